// The notation of lists: the column, row and cell items (see listitems.h).
#include "notation/listitems.h"
#include "notation/listinternal.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "calc/calcbuf.h"
#include "calc/listhold.h"
#include "calc/services.h"
#include "calc/tokenizer.h"
#include "calc/valueref.h"
#include "core/errors.h"
#include "library/instance.h"
#include "library/objects.h"
#include "notation/childlists.h"
#include "notation/dispatch.h"
#include "notation/errnums.h"
#include "notation/instanceitem.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/resolve.h"
#include "notation/services.h"
#include "notation/stepitems.h"
#include "notation/tokenwriter.h"
#include "rows/keydesc.h"
#include "rows/listsort.h"
#include "rows/lsthandle.h"
#include "rows/recdef.h"
#include "rows/smartlist.h"
#include "values/packedcodes.h"

using namespace LSTN;

// ---- the column item ---------------------------------------------------------------------------------------

LSTcolumnItem::LSTcolumnItem(int16_t column, notationitem* parent, bool byNumber)
    : notationitem(LSTcolumnItemId, parent, LSTcolumnItemId, columnChildren()), column_(column),
      byNumber_(byNumber ? 1 : 0)
{}

notationitem* LSTcolumnItem::duplicate(uint32_t* serialOut)
{
    auto* d = new LSTcolumnItem(column_, nullptr, byNumber_ != 0);
    giveFlagsTo(*d);
    if (serialOut)
        *serialOut = d->serial();
    return d;
}

bool LSTcolumnItem::isSameItem(const RECREF&, notationitem* other)
{
    auto* o = dynamic_cast<LSTcolumnItem*>(other);
    return o && o->column_ == column_ && LSTlistOfItem(o, false) == LSTlistOfItem(this, false);
}

bool LSTcolumnItem::writeTokens(const RECREF&, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    qlist* list = LSTlistOfItem(this, false);
    if (list && list->getOwner())
        return NOTputIdToken(capacity, buffer, used, 3, static_cast<uint32_t>(column_), implicit(), byValue());
    str255 name;
    if (list)
        list->getColumnName(column_, 0, name);
    if (name.isEmpty()) {
        std::string c = "C" + std::to_string(column_);
        name.set(c.c_str(), STRtagInternal);
    }
    return NOTputToken(capacity, buffer, used, NOTtokenName, name.chars(), name.length(), implicit(), byValue());
}

namespace {

void columnName(qlist& list, int column, fldval& result)
{
    str255 name;
    list.getColumnName(column, 0, name);
    if (name.isEmpty()) {
        std::string c = "C" + std::to_string(column);
        name.set(c.c_str(), STRtagInternal);
    }
    result.setChar(name, 0);
}

// Count, total, average, smallest and largest of a column's non-NULL cells.
void aggregate(qlist& list, int column, int id, bool onlySelected, fldval& result)
{
    tally t;
    for (std::int32_t r = 1; r <= (list.isRow() ? 1 : list.rowCount()); ++r) {
        if (onlySelected && !list.getRowFlag(r, 0))
            continue;
        fldvalbuf v;
        list.getColVal(r, column, 127, 0, v);
        t.add(v);
    }
    fftdesc type;
    list.getColumnType(column, type);
    t.answer(id, type.type == fftNumber && type.subtype < 20 ? type.subtype : 255, result);
}

// Deletes each row whose cell equals the one above it (from the last row up): the rows deleted.
std::int32_t removeDuplicates(qlist& list, int column, bool sortFirst, bool upperCase)
{
    if (sortFirst) {
        DMkeyDesc key;
        const int columns[1] = {column};
        const bool ci[1] = {upperCase};
        key.fromSortColumns(list, 1, columns, nullptr, ci);
        list.sort(key, true);
    }
    // Deleting a row leaves the rows above it where they are, so the rows to go can all be
    // found first and then dropped in one pass.
    std::vector<bool> same(static_cast<std::size_t>(list.rowCount()) + 1, false);
    for (std::int32_t r = list.rowCount(); r >= 2; --r) {
        fldvalbuf a, b;
        list.getColVal(r, column, 127, 0, a);
        list.getColVal(r - 1, column, 127, 0, b);
        same[static_cast<std::size_t>(r)] =
            upperCase && a.type() == fftChar && b.type() == fftChar ? a.compareChars(b, 1) == 0 : a.compare(b) == 0;
    }
    return list.deleteMarkedRows(same);
}

}  // namespace

int LSTcolumnItem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    qlist* list = LSTlistOfItem(this, m1 == idAssign);
    if (!list || column_ < 1 || column_ > list->colCnt() || m3 != 0 ||
        (m1 != 0 && m2 != 0 && m2 != idAssign && m2 != idMayAssign))
        return notationitem::callMethod(m1, m2, m3, params, result);
    if (columnProperty(*this, *list, m1, m2, params, result))
        return 1;
    if (m2 == idMayAssign) {
        if (m1 != idName)
            return notationitem::callMethod(m1, m2, m3, params, result);
        result.setLong(1);
        return 1;
    }
    fldvalbuf p1;
    switch (m1) {
    case idValue:
    case idItem: itemRef(result, new LSTcolumnItem(column_, cloneOf(parent()), byNumber_ != 0)); return 1;
    case idName:
        if (m2 == idAssign) {
            params.get(1, p1);
            str255 name;
            p1.getChar(name);
            NOTsetBool(result, list->setColumnTypeAndName(column_, nullptr, &name) == 0);
        } else {
            columnName(*list, column_, result);
        }
        return 1;
    case idNumber: result.setLong(column_); return 1;
    case idCount:
    case idTotal:
    case idAverage:
    case idMinimum:
    case idMaximum:
        params.get(1, p1);
        aggregate(*list, column_, m1, params.count() >= 1 && p1.getBool() == fvbYes, result);
        return 1;
    case idClear: {
        fftdesc type;
        list->getColumnType(column_, type);
        for (std::int32_t r = 1; r <= list->rowCount(); ++r) {
            fldvalbuf empty;
            empty.setEmpty(type.type, type.subtype);
            list->putColVal(r, column_, empty);
        }
        NOTsetBool(result, true);
        return 1;
    }
    case idRemoveDuplicates: {
        fldvalbuf p2;
        params.get(1, p1);
        params.get(2, p2);
        result.setLong(removeDuplicates(*list, column_, params.count() >= 1 && p1.getBool() == fvbYes,
                                        params.count() >= 2 && p2.getBool() == fvbYes));
        return 1;
    }
    default: return notationitem::callMethod(m1, m2, m3, params, result);
    }
}

// ---- the row item ---------------------------------------------------------------------------------------------

LSTrowItem::LSTrowItem(int32_t row, notationitem* parent)
    : notationitem(LSTrowItemId, parent, LSTrowItemId, rowChildren()), row_(row)
{}

notationitem* LSTrowItem::duplicate(uint32_t* serialOut)
{
    auto* d = new LSTrowItem(row_, nullptr);
    giveFlagsTo(*d);
    if (serialOut)
        *serialOut = d->serial();
    return d;
}

bool LSTrowItem::isSameItem(const RECREF&, notationitem* other)
{
    auto* o = dynamic_cast<LSTrowItem*>(other);
    return o && o->row_ == row_ && LSTlistOfItem(o, false) == LSTlistOfItem(this, false);
}

bool LSTrowItem::writeTokens(const RECREF&, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    return NOTputIdToken(capacity, buffer, used, 3, static_cast<uint32_t>(row_), implicit(), byValue());
}

qlist* LSTrowItem::listLineOf(int32_t& line)
{
    qlist* list = LSTlistOfItem(this, false);
    line = list ? rowOf(*list, row_) : 0;
    return list;
}

int LSTrowItem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    qlist* list = LSTlistOfItem(this, m2 == idAssign);
    if (!list || m3 != 0)
        return notationitem::callMethod(m1, m2, m3, params, result);
    const std::int32_t row = rowOf(*list, row_);
    fldvalbuf p1;
    switch (m1) {
    case idValue:
    case idItem: itemRef(result, new LSTrowItem(row_, cloneOf(parent()))); return 1;
    case idName: {
        std::string t = std::to_string(row);
        result.setCharData(STRtagInternal, t.data(), static_cast<int32_t>(t.size()), 0);
        return 1;
    }
    case idNumber:
    case idCurRow: result.setLong(row); return 1;
    case idByName: {
        params.get(1, p1);
        str255 text;
        p1.getChar(text);
        int column = 0;
        int32_t r = 0;
        if (!LSTparseCellName(text.chars(), text.length(), column, r) || r != 0)
            column = list->findColumnByName(text);
        if (column < 1 || column > list->colCnt())
            return notationitem::callMethod(m1, m2, m3, params, result);
        itemRef(result, new LSTcellItem(static_cast<int16_t>(column), row_, cloneOf(this)));
        return 1;
    }
    case idByNumber: {
        params.get(1, p1);
        const std::int32_t column = p1.getLong();
        if (column < 1 || column > 400)
            return notationitem::callMethod(m1, m2, m3, params, result);
        itemRef(result, new LSTcellItem(static_cast<int16_t>(column), row_, cloneOf(this)));
        return 1;
    }
    case idSelected:
        if (m2 == idAssign) {
            params.get(1, p1);
            NOTsetBool(result, list->setRowFlag(row, p1.getBool() == fvbYes, 0) == 0);
        } else if (m2 == idMayAssign) {
            result.setLong(1);
        } else {
            NOTsetBool(result, list->getRowFlag(row, 0));
        }
        return 1;
    default:
        if (LSTrowMethod(this, *list, row_, m1, m2, params, result))
            return 1;
        return notationitem::callMethod(m1, m2, m3, params, result);
    }
}

// ---- the cell item -------------------------------------------------------------------------------------------------

namespace {

void releaseHold(void*& holdPointer)
{
    auto* h = static_cast<LSThold*>(holdPointer);
    holdPointer = nullptr;
    if (h)
        h->release();
}

// Takes a hold on the list that holds the cell, reached from the variable at the top of the
// chain; none when the top item names no variable.
void* takeHold(notationitem* cell, qlist* list)
{
    std::vector<LSTholdCell> cells;
    notationitem* at = cell->parent();
    while (at && isListItem(at)) {
        if (auto* c = dynamic_cast<LSTcellItem*>(at))
            cells.push_back(LSTholdCell{c->column(), c->row()});
        at = at->parent();
    }
    RECREF ctx;
    int32_t kind = 0;
    int16_t number = 0;
    if (!list || !at || !at->getVariableRef(false, false, false, ctx, kind, number))
        return nullptr;
    FVALREF ref(kind, number);
    ref.context = ctx;
    std::reverse(cells.begin(), cells.end());
    bool created = false;
    LSTholdHandle handle;
    if (!LSTholdByPath(ref, cells, created, handle))
        return nullptr;
    if (handle.list != list) {
        handle.drop();
        return nullptr;
    }
    return handle.hold;
}

}  // namespace

LSTcellItem::LSTcellItem(int16_t column, int32_t row, notationitem* parent)
    : notationitem(LSTcellItemId, parent, LSTcellItemId, cellChildren()), column_(column), row_(row)
{
    if (parent)
        refreshHold();
}

LSTcellItem::~LSTcellItem() { releaseHold(hold_); }

qlist* LSTcellItem::heldList() const
{
    auto* h = static_cast<LSThold*>(hold_);
    return h && qlist::isValid(h->list) && h->list->serial() == h->serial ? h->list : nullptr;
}

void LSTcellItem::refreshHold()
{
    qlist* list = LSTlistOfItem(this, false);
    if (list && list == heldList())
        return;
    releaseHold(hold_);
    hold_ = takeHold(this, list);
}

notationitem* LSTcellItem::duplicate(uint32_t* serialOut)
{
    auto* d = new LSTcellItem(column_, row_, nullptr);
    giveFlagsTo(*d);
    if (serialOut)
        *serialOut = d->serial();
    return d;
}

bool LSTcellItem::isSameItem(const RECREF&, notationitem* other)
{
    auto* o = dynamic_cast<LSTcellItem*>(other);
    return o && o->column_ == column_ && o->row_ == row_ && LSTlistOfItem(o, false) == LSTlistOfItem(this, false);
}

bool LSTcellItem::writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    LSTcolumnItem column(column_, cloneOf(parent()));
    return column.writeTokens(ctx, capacity, buffer, used);
}

namespace {

// A column or a cell shows in a path as its column's name.
void columnNameValue(notationitem* item, int32_t column, fldval& result, bool& separator, bool& quote)
{
    separator = true;
    quote = true;
    if (qlist* list = LSTlistOfItem(item, false))
        columnName(*list, column, result);
    else
        result.setEmptyChar(0);
}

}  // namespace

void LSTcolumnItem::getValue(const RECREF&, fldval& result, bool& separator, bool& quote, bool)
{
    columnNameValue(this, column_, result, separator, quote);
}

void LSTcellItem::getValue(const RECREF&, fldval& result, bool& separator, bool& quote, bool)
{
    columnNameValue(this, column_, result, separator, quote);
}

namespace {

// An object or a list a cell holds is kept in its row in its byte form, and what a row loaded
// only for reading holds is dropped when another row loads: a call that may change it works on
// the row loaded for update (every level of the chain), an object's row marked changed (a list
// tells by itself that it changed), so that it is written back.
fldval* cellForChange(notationitem* item, std::int32_t rowItem, int column, bool markChanged)
{
    qlist* list = LSTlistOfItem(item, true);
    const std::int32_t row = list ? rowOf(*list, rowItem) : 0;
    if (!list || column < 1 || column > list->colCnt() || row < 1 || row > (list->isRow() ? 1 : list->rowCount()))
        return nullptr;
    fldval* v = list->getColValRef(row, column, true);
    return v && markChanged ? list->getFieldVal(column, true) : v;
}

fldval* objectForCall(notationitem* item, std::int32_t rowItem, int column)
{
    return cellForChange(item, rowItem, column, true);
}

// An object kept in a row is made again from the row's bytes and so belongs to no task yet: as an
// object held by a variable does, it takes the task of the instance whose variable holds the list.
void bindToListHolder(notationitem* item, objinst* object)
{
    RECREF ctx;
    int32_t kind = 0;
    if (!object || !INSTisValid(object, 0) || !LSTrootVariable(item, ctx, kind))
        return;
    auto* holder = static_cast<instlevel*>(ctx.getInstance());
    OBJbindToHolder(*object, kind, holder && INSTisValid(holder, 0) ? holder->instance : nullptr);
}

// The object reference methods of a cell: 1078 deletes the object its reference names (the cell
// then holds an empty reference), 1082 a new reference to the same object, 1083 whether the cell
// holds a reference to an object that is still there. False for other ids and other cells.
bool objectRefMethod(qlist& list, std::int32_t row, int column, fldval& cell, int id, fldval& result)
{
    if (id == 1083) {
        objref* ref = cell.type() == fftObjRef ? cell.getObjRef(false) : nullptr;
        objinst* object = ref ? ref->instance() : nullptr;
        NOTsetBool(result, object && INSTisValid(object, 0));
        return true;
    }
    if ((id != 1078 && id != 1082) || cell.type() != fftObjRef)
        return false;
    if (id == 1082) {
        result.assign(cell);
        result.makeOwnCopy();
        return true;
    }
    // The object layer knows who else holds the object: it deletes it unless one still does.
    objref* ref = cell.getObjRef(false);
    if (objinst* object = ref ? ref->instance() : nullptr; object && INSTisValid(object, 0))
        OBJrelease(object);
    fldvalbuf empty;
    empty.setEmpty(fftObjRef, 0);
    list.putColVal(row, column, empty);
    result.setLong(1);
    return true;
}

// A member of the item a cell's reference refers to: the member's ids are put below a copy of
// that item and the path is resolved and called as if written out, so that a reference kept in
// its stored form (a path not yet resolved) reaches its item as well. An assignment or its
// question is the call's operation, not a step of the path.
int callReferredItem(notationitem& target, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    int ids[3] = {m1, m2, m3};
    int operation = 0;
    for (int i = 2; i >= 1; --i)
        if (ids[i] != 0) {
            if (ids[i] == idAssign || ids[i] == idMayAssign) {
                operation = ids[i];
                ids[i] = 0;
            }
            break;
        }
    const RECREF& ctx = NOTcallContext(params);
    notationitem* chain = target.clone();
    for (int id : ids) {
        if (!chain || id == 0)
            continue;
        notationitem* child = chain->createChild(ctx, int16_t(id), true);
        if (!child)
            delete chain;
        chain = child;
    }
    notationitem* resolved = nullptr;
    if (chain && !chain->isChainValid(false) && !NOTresolveChain(chain, ctx, resolved, true)) {
        delete resolved;
        resolved = nullptr;
        delete chain;
        chain = nullptr;
    }
    if (!chain) {
        result.setEmptyChar(0);
        return 1;
    }
    notationitem* at = resolved ? resolved : chain;
    const int status = at->invoke(operation, 0, 0, ctx, params.resultType, params.resultSubtype, params.data,
                                  params.countField, result, params.request);
    delete resolved;
    delete chain;
    if (params.resultType != 127)
        result.conv(params.resultType, params.resultSubtype);
    return status;
}

}  // namespace

notationitem* LSTN::underGroupStep(notationitem* item, int group)
{
    if (item && item->kind() == NOTkindPlain && item->id() == group)
        return cloneOf(item);
    return NOTnewPlainItem(static_cast<int16_t>(group), cloneOf(item));
}

qlist* LSTN::listInCell(notationitem* item)
{
    auto* cell = dynamic_cast<LSTcellItem*>(item);
    fldval* v = cell ? cellForChange(cell, cell->row(), cell->column(), false) : nullptr;
    return v && v->type() == fftList ? v->getList(false, true, false) : nullptr;
}

int LSTcellItem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (!hold_)
        refreshHold();
    qlist* list = LSTlistOfItem(this, m1 == idAssign);
    const std::int32_t row = list ? rowOf(*list, row_) : 0;
    const bool inside =
        list && column_ >= 1 && column_ <= list->colCnt() && row >= 1 && row <= (list->isRow() ? 1 : list->rowCount());
    // The name of a cell that holds an item reference is the referred item's, as its other
    // members are: a path through the cell reads and names what the reference refers to.
    if (inside && m1 == idName)
        if (fldval* held = list->getColValRef(row, column_, false); held && held->type() == fftItemRef)
            if (notationitem* target = held->getItemRef(false, true);
                target && NOTisItem(target) && !target->isEmptyPlain())
                return callReferredItem(*target, m1, m2, m3, params, result);
    if (m2 == 0 && m3 == 0) {
        switch (m1) {
        case idValue:
            if (!inside)
                result.setEmptyChar(0);
            else
                list->getColVal(row, column_, 127, 0, result);
            return 1;
        case idName:
            if (!inside)
                break;
            columnName(*list, column_, result);
            return 1;
        case NOTidType:
        case NOTidSubType:
        case NOTidLength: {
            if (!inside)
                break;
            fftdesc type;
            list->getColumnType(column_, type);
            str255 cls;
            list->getColumnClass(column_, cls);
            NOTcolumnTypeConstant(m1, type, cls, result);
            return 1;
        }
        case NOTidParamCount: result.setLong(2); return 1;
        case idAssign: {
            // An object or a list the value being assigned owns moves into the cell: a copy would
            // be one more instance to destruct when the value goes.
            fldvalbuf v;
            fldval* given = params.countField < 0 && params.count() >= 1 && params.data
                                ? static_cast<fldval* const*>(params.data)[0]
                                : nullptr;
            if (given && given->owns() && (given->storage() == fvsObject || given->storage() == fvsList))
                v.take(*given);
            else
                params.get(1, v);
            result.setLong(inside && list->putColVal(row, column_, v, true) == 0 ? 1 : 0);
            return 1;
        }
        case NOTidCanAssign: result.setLong(1); return 1;
        case idItem: itemRef(result, new LSTcellItem(column_, row_, cloneOf(parent()))); return 1;
        case idNumber: result.setLong(column_); return 1;
        default: break;
        }
    }
    if (inside && (m1 == idCount || (m1 >= idTotal && m1 <= idMaximum)) && m2 == 0) {
        fldvalbuf p1;
        params.get(1, p1);
        aggregate(*list, column_, m1, params.count() >= 1 && p1.getBool() == fvbYes, result);
        return 1;
    }
    // Anything else goes by what the cell holds.
    fldval* v = inside ? list->getColValRef(row, column_, false) : nullptr;
    if (v && m3 == 0 && m2 == 0 && objectRefMethod(*list, row, column_, *v, m1, result))
        return 1;
    if (v && v->type() == fftObject)
        v = objectForCall(this, row_, column_);
    const NOTservices& s = NOTserviceTable();
    if (v && v->type() == fftList)
        v = cellForChange(this, row_, column_, false);
    if (v && v->type() == fftList)
        if (qlist* nested = v->getList(false, true, false)) {
            if (nested->getOwner() && s.tableInstanceOf)
                s.tableInstanceOf(*nested, this);
            // What the list does not answer itself (the count of its columns group, ...) the
            // item answers as it does for a list variable.
            if (int answered = LSTlistAttribute(this, *nested, m1, m2, m3, params, result))
                return answered;
            return notationitem::callMethod(m1, m2, m3, params, result);
        }
    if (v && v->type() == fftItemRef)
        if (notationitem* target = v->getItemRef(false, true); target && NOTisItem(target))
            return callReferredItem(*target, m1, m2, m3, params, result);
    if (v && (v->type() == fftObject || v->type() == fftObjRef)) {
        objinst* object = v->getObjectInst();
        if (v->type() == fftObject)
            bindToListHolder(this, object);
        if (object && s.objectCall && s.objectCall(object, m1, m2, m3, params, result))
            return 1;
        // The rest the object answers as any instance does: its class's methods, its variables
        // by name.
        if (object && INSTisValid(object, 0))
            if (notationitem* at = INSTnewItemRef(static_cast<instlevel*>(object), nullptr, 0)) {
                int answered = at->callMethod(m1, m2, m3, params, result);
                delete at;
                if (answered)
                    return answered;
            }
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

bool LSTcellItem::getObjectRef(void** instance, CLASSREF* cls, bool flag)
{
    qlist* list = LSTlistOfItem(this, false);
    const std::int32_t row = list ? rowOf(*list, row_) : 0;
    fldval* v =
        list && column_ >= 1 && column_ <= list->colCnt() && row >= 1 && row <= (list->isRow() ? 1 : list->rowCount())
            ? list->getColValRef(row, column_, false)
            : nullptr;
    if (!v)
        return false;
    if (v->type() == fftItemRef) {
        notationitem* target = v->getItemRef(false, true);
        return target && target->getObjectRef(instance, cls, flag);
    }
    qlist* nested = v->type() == fftList ? v->getList(false, true, false) : nullptr;
    objinst* object = v->type() == fftObject || v->type() == fftObjRef ? v->getObjectInst() : nullptr;
    if (!instance)
        return object || (nested && nested->getOwner());
    // The instance is asked for to run its methods: they may change the object.
    if (v->type() == fftObject) {
        v = objectForCall(this, row_, column_);
        object = v && v->type() == fftObject ? v->getObjectInst() : nullptr;
        bindToListHolder(this, object);
    }
    const NOTservices& s = NOTserviceTable();
    void* found = nullptr;
    if (nested && nested->getOwner() && s.tableInstanceOf)
        found = s.tableInstanceOf(*nested, this);
    else if (object && INSTisValid(object, 0))
        found = static_cast<instlevel*>(object);  // the object's own level; made ready where it is used
    *instance = found;
    return found != nullptr;
}

