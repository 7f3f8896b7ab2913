// The notation of smart lists: their list methods, row methods, the groups of rows (350) and
// filter levels (354) and their items (see listitems.h).
#include <cstring>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "core/errors.h"
#include "notation/listinternal.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/services.h"
#include "notation/typenames.h"
#include "rows/recdef.h"
#include "rows/smartlist.h"
#include "values/fldval.h"

using namespace LSTN;

namespace {

// A partner row answers the row methods of its row; a filter level its calculation's text.
uint16_t* smartRowChildren()
{
    static std::vector<uint16_t> list;
    // The vector is static, so that its storage outlives the call and one list serves the row
    // items.
    return NOTownChildList(list, {NOTidCommitDeletes, NOTidCommitInserts, NOTidCommitChanges, NOTidCommitAll,
                                  NOTidUndoDeletes, NOTidUndoInserts, NOTidUndoChanges, NOTidUndoAll, NOTidRowStatus,
                                  NOTidIsVisible, NOTidVisibleLine, NOTidFilterLevel, NOTidOldContents,
                                  NOTidNewContents, NOTidStatusNumber, NOTidStatusValue, NOTidStatusNumber2,
                                  NOTidStatusValue2});
}

uint16_t* filterChildren()
{
    static std::vector<uint16_t> list;
    return NOTownChildList(list, {NOTidFilterText});
}

constexpr const char* tag = "DMLSTN";

// Commits or undoes (341 to 348) for one partner row or all (0), and shows the result.
void commitOrUndo(smartlist& p, int id, std::int32_t partnerRow, fldval& result)
{
    bool changed = false;
    // partnerRow 0 means every row. The map of visible rows is rebuilt only when changed comes
    // back true, and the result is true either way: it says that the call was carried out, not
    // that a row changed.
    p.applyStatusChange(id, changed, partnerRow);
    if (changed && p.rebuildMap(true) != 0)
        ERRoutOfMemory(tag, __LINE__);
    NOTsetBool(result, true);
}

// The parent of a column item of a row's old or new contents: the contents step (360 or 361)
// below the item the row was reached by, so that the column's path reads as it was written
// (lList.1.$oldcontents.lQty, lList.$allrows.2.$newcontents.lQty).
notationitem* contentsStepFor(notationitem* item, int id)
{
    // The step gets a clone as its parent, so the item that the method was called on is not itself
    // tied into the new path.
    return NOTnewPlainItem(static_cast<int16_t>(id), cloneOf(item));
}

bool isContentsStep(const notationitem* at)
{
    // The kind alone is not enough: the group steps are plain items too, and so may be others at
    // which the climb in smartListOf must stop.
    return at->kind() == NOTkindPlain && (at->id() == idOldContents || at->id() == idNewContents);
}

// The list of a smart list item: found above the smart list items and the group items.
qlist* smartListOf(notationitem* item)
{
    // Climbs from the item to the first one that is none of the smart list's own. From a column of
    // $allrows.2.$newcontents it passes the column, the contents step, the row and the group step.
    // An item without a parent, such as a fresh duplicate, runs out at null and has no list, which
    // the callers must test for.
    notationitem* at = item;
    while (at && (at->kind() == LSTsmartRowKind || at->kind() == LSTsmartColumnKind || at->kind() == LSTfilterKind ||
                  isContentsStep(at) ||
                  (at->kind() == NOTkindPlain && (at->id() == idRowGroup || at->id() == idFilterGroup))))
        at = at->parent();
    // A smart list held in a cell: the cell's own list, not the list that holds the cell.
    if (dynamic_cast<LSTcellItem*>(at))
        return listInCell(at);
    return at ? LSTlistOfItem(at, false) : nullptr;
}

// Names are text and numbers are longs: for row 12 idName answers the characters 12 through here,
// while idNumber answers the long 12.
void setNumberText(fldval& result, std::int32_t n)
{
    const std::string t = std::to_string(n);
    result.setCharData(STRtagInternal, t.data(), static_cast<int32_t>(t.size()), 0);
}

// Serves both ways to a row: LSTsmartRowItem holds a partner row already, and smartRowMethod maps
// a list row to one first. partnerRow counts from 1 and includes hidden rows. The return value 1
// means that result is set; 0 means that the method is not answered here and the caller goes on.
// Only idRowVisible and the four status values look at op.
int partnerRowMethod(notationitem* item, qlist& list, std::int32_t partnerRow, int id, int op, notationparams& params,
                     fldval& result)
{
    smartlist* p = list.partner();
    if (!p || partnerRow < 1 || partnerRow > p->rowCount())
        return 0;
    // A write still in the loaded row counts: the row's status and contents are those after it.
    list.unloadRow();
    // The row's number among the visible ones, taken after the unload; hideRow needs it beside the
    // partner row.
    const std::int32_t row = p->findVisible(partnerRow, false);
    fldvalbuf p1;
    switch (id) {
    case LSTcommitDeletes:
    case LSTcommitInserts:
    case LSTcommitChanges:
    case LSTcommitAll:
    case LSTundoDeletes:
    case LSTundoInserts:
    case LSTundoChanges:
    case LSTundoAll: commitOrUndo(*p, id, partnerRow, result); return 1;
    case idRowStatus: {
        const int status = p->rowStatus(0, partnerRow);
        bool found = false;
        // Each constant from 720 to 724 is asked for its value, and the one whose value equals the
        // status becomes the result, so that the caller gets a constant and not a bare number. A
        // status that matches none of them is answered as a long.
        for (int c = 720; c <= 724 && !found; ++c) {
            bool ok = false;
            fldvalbuf k;
            k.setConst(static_cast<int16_t>(c));
            if (k.getConstValue(720, 724, ok) == status && ok) {
                result.setConst(static_cast<int16_t>(c));
                found = true;
            }
        }
        if (!found)
            result.setLong(status);
        return 1;
    }
    case idRowVisible:
        if (op == idAssign) {
            params.get(1, p1);
            // Only fvbYes shows the row; whatever else getBool answers hides it.
            if (p1.getBool() == fvbYes)
                p->showRow(partnerRow, true);
            else
                p->hideRow(row, partnerRow, 0, true);
            // The service may be unset. The notice names the visible line, not idRowVisible, and
            // is sent even when the row was already in the state asked for.
            if (const auto& changed = NOTserviceTable().propertyChanged)
                changed(idRowVisibleNumber, false);
            NOTsetBool(result, true);
        } else if (op == idMayAssign) {
            result.setLong(1);
        } else {
            NOTsetBool(result, p->isVisible(partnerRow));
        }
        return 1;
    case idRowVisibleNumber: result.setLong(p->findVisible(partnerRow, false)); return 1;
    case idOldContents:
    case idNewContents: {
        // A column named by number or name: its item.
        if (params.count() >= 1) {
            params.get(1, p1);
            // The number counts only when the parameter is not text. Text is looked up as a column
            // name, so the text 2 means a column named 2 and not the second column.
            int column = static_cast<int>(p1.getLong());
            if (p1.type() == fftChar) {
                str255 name;
                p1.getChar(name);
                column = list.findColumnByName(name);
            }
            // Refuses a name or number that gives no column of this list. The upper bound of 400
            // also means that the cast to int16_t below loses nothing.
            if (column < 1 || column > 400 || column > list.colCnt())
                return 0;
            // No value is read yet: the item keeps the side, column and row, and fetches the value
            // when idValue is asked of it. The contents step as parent lets smartListOf find the
            // list again from there.
            itemRef(result, new LSTsmartColumnItem(id == idOldContents, static_cast<int16_t>(column), partnerRow,
                                                   contentsStepFor(item, id)));
            return 1;
        }
        // Without one, a one-row list with the list's columns, filled from the row.
        auto* copy = new qlist(LSTstandard);
        if (list.definition())
            copy->setRecordDefinition(list.definition(), false, true);
        copy->setIsRow(true);
        for (int c = 1; c <= list.colCnt(); ++c) {
            fldvalbuf v;
            // The first argument picks the side: true for the old contents, false for the new
            // ones.
            p->rowValue(id == idOldContents, 0, partnerRow, c, v);
            copy->putColVal(1, c, v);
        }
        // The values were put into the loaded row; unloading stores them before the list is handed
        // out.
        copy->unloadRow();
        result.setList(copy, true, true);
        return 1;
    }
    // The level sits among the row's other status flags; the mask drops those, and no shift
    // follows.
    case idRowFilterLevel: result.setLong(p->statusFlags(partnerRow) & LSTstatusLevel); return 1;
    case idRowInt2:
    case idRowValue3:
    case idRowInt4:
    case idRowValue5: {
        // Turns the id into the status column, for example idRowInt4 into 4. The last arm takes
        // whatever is left, so a new case label above needs its own arm here or it would read and
        // write column 5.
        const int column = id == idRowInt2 ? 2 : id == idRowValue3 ? 3 : id == idRowInt4 ? 4 : 5;
        if (op == idAssign) {
            params.get(1, p1);
            // setStatusValue answers 0 for success, hence the comparison: the caller gets true
            // when the value was stored.
            NOTsetBool(result, p->setStatusValue(partnerRow, column, p1) == 0);
        } else if (op == idMayAssign) {
            result.setLong(1);
        } else {
            p->getStatusValue(partnerRow, column, result);
        }
        return 1;
    }
    default: return 0;
    }
}

// Copies the flags of an item into its duplicate.
template <class T>
notationitem* withFlags(const notationitem& from, T* copy, uint32_t* serialOut)
{
    // The constructors do not take these two flags, so a duplicate made without this step would
    // lose them. The serial is handed out only when the caller passes a place for it.
    copy->setImplicit(from.implicit());
    copy->setByValue(from.byValue());
    if (serialOut)
        *serialOut = copy->serial();
    return copy;
}

}  // namespace

// ---- the items ---------------------------------------------------------------------------------------------

LSTsmartRowItem::LSTsmartRowItem(int32_t partnerRow, notationitem* parent)
    : notationitem(LSTsmartRowKind, parent, 0, smartRowChildren()), row_(partnerRow)
{}

// The copy starts without a parent, so it finds no list, and its methods go to the base, until it
// is placed below an item.
notationitem* LSTsmartRowItem::duplicate(uint32_t* serialOut)
{
    return withFlags(*this, new LSTsmartRowItem(row_, nullptr), serialOut);
}

// The row number and the list decide, not the path: two items for partner row 2 of one list are
// the same even when they were reached by different steps.
bool LSTsmartRowItem::isSameItem(const RECREF&, notationitem* other)
{
    auto* o = dynamic_cast<LSTsmartRowItem*>(other);
    return o && o->row_ == row_ && smartListOf(o) == smartListOf(this);
}

int LSTsmartRowItem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    qlist* list = smartListOf(this);
    // The list is looked up again on each call, since the item holds only a row number. Without a
    // list or partner, or with a third method in the chain, the base answers.
    if (!list || !list->partner() || m3 != 0)
        return notationitem::callMethod(m1, m2, m3, params, result);
    // These answers are for a plain read only. With an operation in m2 they are skipped, and since
    // partnerRowMethod does not know these ids, the base gets the call.
    if (m2 == 0) {
        switch (m1) {
        case idValue:
        // A new item below a clone of the parent, so that the reference keeps the steps by which
        // this row was reached.
        case idItem: itemRef(result, new LSTsmartRowItem(row_, cloneOf(parent()))); return 1;
        case idName: setNumberText(result, row_); return 1;
        case idNumber: result.setLong(row_); return 1;
        default: break;
        }
    }
    // Here m1 is the row's method and m2 the operation on it, such as idAssign.
    if (partnerRowMethod(this, *list, row_, m1, m2, params, result))
        return 1;
    return notationitem::callMethod(m1, m2, m3, params, result);
}

// Column and row are kept as numbers, and the list is not kept at all: smartListOf finds it
// through the parents at each call.
LSTsmartColumnItem::LSTsmartColumnItem(bool old, int16_t column, int32_t partnerRow, notationitem* parent)
    : notationitem(LSTsmartColumnKind, parent, 0), old_(old), column_(column), row_(partnerRow)
{}

notationitem* LSTsmartColumnItem::duplicate(uint32_t* serialOut)
{
    return withFlags(*this, new LSTsmartColumnItem(old_, column_, row_, nullptr), serialOut);
}

// All three numbers and the list must agree; old_ is among them because the old and new contents
// of one cell are different items.
bool LSTsmartColumnItem::isSameItem(const RECREF&, notationitem* other)
{
    auto* o = dynamic_cast<LSTsmartColumnItem*>(other);
    return o && o->old_ == old_ && o->column_ == column_ && o->row_ == row_ && smartListOf(o) == smartListOf(this);
}

int LSTsmartColumnItem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    qlist* list = smartListOf(this);
    smartlist* p = list ? list->partner() : nullptr;
    // The column is checked again here, because the list may have fewer columns now than when the
    // item was made.
    if (!p || m2 != 0 || m3 != 0 || column_ < 1 || column_ > list->colCnt())
        return notationitem::callMethod(m1, m2, m3, params, result);
    switch (m1) {
    // Reads the cell at the moment of the call, so a change made after the item was created is
    // seen.
    case idValue: p->rowValue(old_, 0, row_, column_, result); return 1;
    case idItem: itemRef(result, new LSTsmartColumnItem(old_, column_, row_, cloneOf(parent()))); return 1;
    case idName: {
        str255 name;
        list->getColumnName(column_, 0, name);
        // A column without a name still needs one to be shown by: the third answers C3.
        if (name.isEmpty())
            name.set(("C" + std::to_string(column_)).c_str(), STRtagInternal);
        result.setChar(name, 0);
        return 1;
    }
    // One call serves all three questions: m1 tells NOTcolumnTypeConstant which one was asked, and
    // type and class are fetched for each.
    case NOTidType:
    case NOTidSubType:
    case NOTidLength: {
        fftdesc type;
        list->getColumnType(column_, type);
        str255 cls;
        list->getColumnClass(column_, cls);
        NOTcolumnTypeConstant(m1, type, cls, result);
        return 1;
    }
    case idNumber: result.setLong(column_); return 1;
    case idRowNumber: result.setLong(row_); return 1;
    default: return notationitem::callMethod(m1, m2, m3, params, result);
    }
}

LSTfilterItem::LSTfilterItem(int level, notationitem* parent)
    : notationitem(LSTfilterKind, parent, 0, filterChildren()), level_(level)
{}

notationitem* LSTfilterItem::duplicate(uint32_t* serialOut)
{
    return withFlags(*this, new LSTfilterItem(level_, nullptr), serialOut);
}

// As with rows, the level's number within the same list makes two items the same; the filter's
// calculation is not compared.
bool LSTfilterItem::isSameItem(const RECREF&, notationitem* other)
{
    auto* o = dynamic_cast<LSTfilterItem*>(other);
    return o && o->level_ == level_ && smartListOf(o) == smartListOf(this);
}

int LSTfilterItem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    qlist* list = smartListOf(this);
    smartlist* p = list ? list->partner() : nullptr;
    // Null when there is no such level, for instance after it was removed while this item lived
    // on; the base then answers.
    const LSTfilter* filter = p ? p->getFilter(level_) : nullptr;
    if (!filter || m2 != 0 || m3 != 0)
        return notationitem::callMethod(m1, m2, m3, params, result);
    switch (m1) {
    case idValue:
    case idItem: itemRef(result, new LSTfilterItem(level_, cloneOf(parent()))); return 1;
    case idName: setNumberText(result, level_); return 1;
    case idNumber: result.setLong(level_); return 1;
    case idFilterText: {
        std::string text;
        const auto& toText = LSTsmartServicesGet().filterText;
        // The service may be unset or may fail after writing part of the text; either way the
        // answer is an empty text, not half a calculation.
        if (!toText || !toText(*filter, text))
            text.clear();
        result.setCharData(STRtagInternal, text.data(), static_cast<int32_t>(text.size()), 0);
        return 1;
    }
    default: return notationitem::callMethod(m1, m2, m3, params, result);
    }
}

namespace LSTN {

// Answers the members of both groups through one path: count is the number of rows or of filter
// levels, and make turns a number into the matching item. It returns 0 for a list that is not
// smart or for a member it does not know.
int smartGroup(notationitem* item, qlist& list, int group, int member, notationparams& params, fldval& result)
{
    smartlist* p = list.partner();
    if (!p)
        return 0;
    const std::int32_t count = group == idRowGroup ? p->rowCount() : p->filterCount();
    // A number outside 1 to count gives an empty reference and still counts as answered. That ends
    // a walk: in a group of 3, idNext after the third calls make(4) and gets the empty reference.
    auto make = [&](std::int32_t n) {
        if (n < 1 || n > count)
            NOTsetEmptyRef(result);
        // The group's step stays above its member, so that a path names the member as it was
        // reached ($allrows.2 is not the second visible row).
        else if (group == idRowGroup)
            itemRef(result, new LSTsmartRowItem(n, underGroupStep(item, idRowGroup)));
        else
            itemRef(result, new LSTfilterItem(static_cast<int>(n), underGroupStep(item, idFilterGroup)));
        return 1;
    };
    fldvalbuf p1;
    switch (member) {
    case idByNumber: params.get(1, p1); return make(p1.getLong());
    case idFirst: return make(1);
    // The parameter is the item to go on from. Its type must fit the group: a filter item given to
    // the row group, or a value that is no item reference, leaves at on 0 and gives an empty
    // reference.
    case idNext: {
        params.getItem(1, p1);
        std::int32_t at = 0;
        notationitem* it = p1.type() == fftItemRef ? p1.getItemRef(false, true) : nullptr;
        if (auto* r = dynamic_cast<LSTsmartRowItem*>(it); r && group == idRowGroup)
            at = r->row();
        else if (auto* f = dynamic_cast<LSTfilterItem*>(it); f && group == idFilterGroup)
            at = f->level();
        if (at < 1) {
            NOTsetEmptyRef(result);
            return 1;
        }
        return make(at + 1);
    }
    case idCount: result.setLong(count); return 1;
    // Every row counted, hidden ones too: what a user asks of $allrows as of any list.
    case idRowCount:
        // Filter levels are not rows, so their group leaves this member unanswered.
        if (group != idRowGroup)
            return 0;
        result.setLong(count);
        return 1;
    default: return 0;
    }
}

namespace {

// The filter methods of a list that is not smart: it has no filter levels and hides no row, so
// adding one is refused (the filter call answers 1 for such a list) and answers 0 rows hidden,
// removing levels names a level that is not below the count (false), and applying them again
// hides nothing. Left to the base they would answer an empty text instead of the count or the
// false that a caller tests.
int plainListFilterMethod(int id, fldval& result)
{
    switch (id) {
    case idAddFilter:
    case idReapplyFilters: result.setLong(0); return 1;
    case idRemoveFilters: NOTsetBool(result, false); return 1;
    default: return 0;
    }
}

}  // namespace

// Answers the methods of the list itself, as partnerRowMethod does for one row. A list without a
// partner gets only the fixed answers of the filter methods.
int smartMethod(notationitem* item, qlist& list, int id, notationparams& params, fldval& result)
{
    smartlist* p = list.partner();
    if (!p)
        return plainListFilterMethod(id, result);
    fldvalbuf p1;
    switch (id) {
    case LSTcommitDeletes:
    case LSTcommitInserts:
    case LSTcommitChanges:
    case LSTcommitAll:
    case LSTundoDeletes:
    case LSTundoInserts:
    case LSTundoChanges:
    case LSTundoAll: commitOrUndo(*p, id, 0, result); return 1;
    case idStatusSelect:
        params.get(1, p1);
        // Any answer but 0 is reported as lack of memory.
        if (p->selectByStatus(static_cast<int>(p1.getLong())) != 0)
            ERRoutOfMemory(tag, __LINE__);
        NOTsetBool(result, true);
        return 1;
    case idAddFilter: {
        handle tokens;
        int kind = 0;
        qlist::rowTest test;
        LSTfilter filter;
        // One call yields two forms of the calculation: test, used at once below, and tokens with
        // kind, which are stored for a later reapply. A parameter that is no calculation, or a
        // list already at LSTmaxFilters, answers 0 and adds nothing.
        if (!calculationParam(params, 1, test, tokens, kind) || p->filterCount() >= LSTmaxFilters) {
            result.setLong(0);
            return 1;
        }
        const RECREF& ctx = contextOf(params);
        // The filter keeps its context as plain bytes; idReapplyFilters copies them back into a
        // RECREF of the same size.
        filter.context.assign(reinterpret_cast<const unsigned char*>(&ctx),
                              reinterpret_cast<const unsigned char*>(&ctx) + sizeof ctx);
        filter.kind = static_cast<int16_t>(kind);
        filter.tokens.assign(tokens.data(), tokens.data() + tokens.length());
        // The filter is moved away here, so it must be complete by now and not be used afterwards;
        // test is a separate object and stays usable for applyFilter.
        const int level = p->addFilter(std::move(filter));
        std::int32_t hidden = 0;
        // Level 0 means that the filter was not added; applyFilter is then skipped and e set to 1,
        // so that the answer is 0. A caller gets the same 0 when the filter hid no row.
        const int e = level ? p->applyFilter(level, test, hidden) : 1;
        result.setLong(e == 0 ? hidden : 0);
        return 1;
    }
    case idRemoveFilters: {
        // Without a parameter only the last level goes: with 3 levels this is 2, and the levels
        // above 2 are removed.
        int level = p->filterCount() - 1;
        if (params.count() >= 1) {
            params.get(1, p1);
            level = static_cast<int>(p1.getLong());
        }
        const std::int32_t shown = p->removeFiltersAbove(level);
        // The answer has two types: false for a level that is refused, otherwise the count as a
        // long, so that 0 rows can be told from a refusal.
        if (shown < 0)
            NOTsetBool(result, false);
        else
            result.setLong(shown);
        return 1;
    }
    case idReapplyFilters: {
        // The list has only the stored form of each filter, so it is given this function to build
        // a row test from the context, kind and tokens kept by idAddFilter.
        const std::int32_t hidden = p->reapplyFilters([](const LSTfilter& f) {
            RECREF ctx;
            // Bytes of another size are not copied; the test then runs with the context as RECREF
            // constructs it.
            if (f.context.size() == sizeof ctx)
                std::memcpy(static_cast<void*>(&ctx), f.context.data(), sizeof ctx);
            return calculationTest(ctx, f.kind, f.tokens.data(), static_cast<std::int32_t>(f.tokens.size()));
        });
        // A negative count stands for failure and is answered as 0.
        result.setLong(hidden < 0 ? 0 : hidden);
        return 1;
    }
    case idRowGroup:
    // Only the group step is made here; its members are answered by smartGroup, and smartListOf
    // climbs past it to the list.
    case idFilterGroup: itemRef(result, NOTnewPlainItem(static_cast<int16_t>(id), cloneOf(item))); return 1;
    default: return 0;
    }
}

// Here row counts the list's own rows, which leave out the hidden ones. If partner row 2 is
// hidden, list row 2 maps to partner row 3, and that number is what partnerRowMethod works with
// and checks again.
int smartRowMethod(notationitem* item, qlist& list, std::int32_t row, int id, int op, notationparams& params,
                   fldval& result)
{
    smartlist* p = list.partner();
    if (!p || row < 1 || row > list.rowCount())
        return 0;
    return partnerRowMethod(item, list, p->mapRow(row), id, op, params, result);
}

}  // namespace LSTN
