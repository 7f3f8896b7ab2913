// The notation of lists: see listitems.h.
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
#include "notation/childlists.h"
#include "notation/dispatch.h"
#include "notation/errnums.h"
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

namespace {

constexpr const char* tag = "DMLSTN";

}  // namespace

namespace LSTN {

static_assert(std::is_trivially_copyable_v<RECREF>, "a filter keeps its context as bytes");

const RECREF& contextOf(const notationparams& params)
{
    static const RECREF none;
    return params.context ? *params.context : none;
}

// A new item reference to the item (owned by the value).
void itemRef(fldval& result, notationitem* item)
{
    if (item)
        result.setItemRef(item, true);
    else
        result.setEmpty(fftItemRef, 0);
}

notationitem* cloneOf(notationitem* item) { return item ? item->clone() : nullptr; }

std::int32_t rowOf(qlist& list, std::int32_t row)
{
    if (list.isRow())
        return 1;
    return row == 0 ? list.curRow() : row;
}

// The value of parameter n as a number, or the row of a row item of this list.
bool rowParam(qlist& list, notationparams& params, int n, std::int32_t& row)
{
    fldvalbuf v;
    if (!params.get(n, v))
        return false;
    if (v.type() == fftItemRef) {
        notationitem* it = v.getItemRef(false, true);
        auto* r = dynamic_cast<LSTrowItem*>(it);
        if (!r || LSTlistOfItem(r, false) != &list)
            return false;
        row = rowOf(list, r->row());
        return true;
    }
    row = v.getLong();
    return true;
}

int rowCalculation::evaluate(qlist& list, std::int32_t row, fldval& out)
{
    if (!rows || rows->list() != &list)
        rows = std::make_unique<CALCrowContext>(list, calc.context);
    CALCrowScope scope(*rows, nullptr, row);
    return calc.evaluate(nullptr, out);
}

// A test of one row from a calculation given in the context (its tokens copied); the row is the
// list's current line while it runs, and the calculation reads the row's columns.
qlist::rowTest calculationTest(const RECREF& ctx, int kind, const unsigned char* tokens, std::int32_t length)
{
    auto calc = std::make_shared<rowCalculation>();
    calc->calc.set(ctx, static_cast<int16_t>(kind), tokens, length, 0, 0, 0);
    return [calc](qlist& list, std::int32_t row) -> int {
        if (!calc->calc.tokens || calc->calc.length <= 0)
            return 0;
        fldvalbuf r;
        if (int e = calc->evaluate(list, row, r))
            return e < 2 ? 100 + e : e;
        return r.getBool() == fvbYes ? 0 : 1;
    };
}

// The calculation of parameter n as a row test; false when the parameter has none.
bool calculationParam(const notationparams& params, int n, qlist::rowTest& out, handle& tokens, int& kind)
{
    if (n > params.count())
        return false;
    if (!params.getTokens(n, tokens, kind) || tokens.length() <= 0) {
        // An evaluated value: its text is the calculation.
        fldvalbuf v;
        params.get(n, v);
        str255 text;
        v.getChar(text);
        if (text.isEmpty())
            return false;
        handle h;
        tokbuf buffer{&h, 0};
        int32_t es = 0, ee = 0;
        if (TOKtokenizeItem(contextOf(params), 1, text.chars(), text.length(), es, ee, buffer) != 0)
            return false;
        tokens.copyFrom(h);
        kind = 1;
    }
    out = calculationTest(contextOf(params), kind, tokens.data(), tokens.length());
    return true;
}

// What may follow a column, a row and a cell in a path: the ids their handlers answer (a cell
// that holds a list or an object takes any id, as a variable does).
uint16_t* columnChildren()
{
    static std::vector<uint16_t> list;
    return NOTownChildList(list, {idColumnType, idSourceText, idColumnSubtype, idColumnLength, idTotal, idAverage,
                                  idMinimum, idMaximum, idClear, idType, idSubtype, idLength, idRemoveDuplicates,
                                  idTableColumnFirst, idTableColumnSecond, idTableColumnThird, idSourceTextDesign});
}

uint16_t* rowChildren()
{
    static std::vector<uint16_t> list;
    return NOTownChildList(list, {idRowNumber, idSelected, idAssignRow, idClear, idRowToVariables, idVariablesToRow,
                                  idPropertyObject, idRowStatus, idRowVisible, idRowVisibleNumber, idRowFilterLevel,
                                  idOldContents, idNewContents, idRowInt2, idRowValue3, idRowInt4, idRowValue5});
}

uint16_t* cellChildren()
{
    static std::vector<uint16_t> list;
    return NOTownChildList(list, {idTotal, idAverage, idMinimum, idMaximum});
}

}  // namespace LSTN

using namespace LSTN;

namespace {

// ---- finding the list of an item ------------------------------------------------------------------------

bool isListItem(notationitem* item)
{
    return dynamic_cast<LSTcellItem*>(item) || dynamic_cast<LSTrowItem*>(item) || dynamic_cast<LSTcolumnItem*>(item);
}

qlist* rootList(notationitem* root)
{
    if (!root)
        return nullptr;
    if (auto* v = dynamic_cast<valueitem*>(root)) {
        fldval& held = v->value();
        return held.type() == fftList ? held.getList(false, true, false) : nullptr;
    }
    RECREF ctx;
    int32_t kind = 0;
    int16_t number = 0;
    if (!root->getVariableRef(false, false, false, ctx, kind, number))
        return nullptr;
    FVALREF ref(kind, number);
    ref.context = ctx;
    lsthandle h;
    h.defineFromRef(ref, nullptr);
    return h.list();
}

}  // namespace

qlist* LSTlistOfItem(notationitem* item, bool forUpdate)
{
    std::vector<std::pair<int16_t, int32_t>> cells;
    notationitem* at = item;
    while (at && isListItem(at)) {
        if (auto* c = dynamic_cast<LSTcellItem*>(at)) {
            if (static_cast<int>(cells.size()) >= LSTmaxCellDepth)
                return nullptr;
            cells.emplace_back(c->column(), c->row());
        }
        at = at->parent();
    }
    // A group step between a column and its list (the columns group, 624) names no list itself.
    while (at && at->kind() == 0 && at->id() == idColumns)
        at = at->parent();
    qlist* list = rootList(at);
    for (auto it = cells.rbegin(); list && it != cells.rend(); ++it) {
        // The innermost cell is the item's own: its list is the one that holds it.
        if (it + 1 == cells.rend() && dynamic_cast<LSTcellItem*>(item))
            break;
        fldval* v = list->getColValRef(rowOf(*list, it->second), it->first, forUpdate);
        list = v && v->type() == fftList ? v->getList(false, true, false) : nullptr;
    }
    return list;
}

bool LSTboundCell(notationitem* chain, const RECREF& ctx, RECREF& holder, int32_t& kind, int16_t& number, qlist*& list,
                  int& column)
{
    list = nullptr;
    column = 0;
    if (!chain || chain->isChainValid(false))
        return false;
    notationitem* resolved = nullptr;
    if (NOTresolveChain(chain, ctx, resolved, false) && resolved) {
        auto* cell = dynamic_cast<LSTcellItem*>(resolved);
        // Row items between the cell and its list name no list of their own.
        notationitem* root = cell ? cell->parent() : nullptr;
        while (root && dynamic_cast<LSTrowItem*>(root))
            root = root->parent();
        if (cell && cell->row() == 0 && root && !isListItem(root) &&
            root->getVariableRef(false, false, false, holder, kind, number)) {
            qlist* l = LSTlistOfItem(cell, false);
            if (l && l == rootList(root) && !l->getOwner() && !l->isSmart()) {
                list = l;
                column = cell->column();
            }
        }
    }
    delete resolved;
    return list != nullptr;
}

bool LSTparseCellName(const unsigned char* text, int32_t length, int& column, int32_t& row)
{
    column = 0;
    row = 0;
    bool seenC = false, seenR = false;
    int32_t i = 0;
    while (i < length) {
        const unsigned char c = text[i] | 0x20;
        if (c != 'c' && c != 'r')
            return false;
        if ((c == 'c' && seenC) || (c == 'r' && seenR))
            return false;
        ++i;
        int64_t n = 0;
        int32_t digits = 0;
        while (i < length && text[i] >= '0' && text[i] <= '9') {
            n = n * 10 + (text[i] - '0');
            if (n > 2000000000)
                return false;
            ++i;
            ++digits;
        }
        if (digits == 0)
            return false;
        if (c == 'c') {
            if (n > 400)
                return false;
            column = static_cast<int>(n);
            seenC = true;
        } else {
            row = static_cast<int32_t>(n);
            seenR = true;
        }
    }
    return seenC && column > 0;
}

notationitem* LSTnewCellItem(qlist& list, int16_t column, int32_t row, notationitem* parent)
{
    notationitem* above = cloneOf(parent);
    if (!list.isRow() && !dynamic_cast<LSTrowItem*>(above)) {
        above = new LSTrowItem(row, above);
        if (row == 0)
            above->setImplicit(true);
    }
    return new LSTcellItem(column, row, above);
}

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

// The count, total, smallest and largest of the values added (NULL values left out), and the
// most decimal places they had; the answer for one of the aggregate ids.
struct tally {
    std::int32_t n = 0;
    int places = 0;
    double sum = 0, low = 0, high = 0;

    void add(fldval& v)
    {
        if (v.isNull())
            return;
        int p = 0;
        bool ok = true;
        const double x = v.getNum(p, ok);
        places = std::max(places, p);
        if (n == 0 || x < low)
            low = x;
        if (n == 0 || x > high)
            high = x;
        sum += x;
        ++n;
    }
    // The average is floating; the other numbers have the places given.
    void answer(int id, int resultPlaces, fldval& result) const
    {
        switch (id) {
        case idCount: result.setLong(n); break;
        case idAverage: result.setNum(n ? sum / n : 0, FVALfloating); break;
        case idMinimum: result.setNum(low, resultPlaces); break;
        case idMaximum: result.setNum(high, resultPlaces); break;
        default: result.setNum(sum, resultPlaces); break;
        }
    }
};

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
    std::int32_t deleted = 0;
    for (std::int32_t r = list.rowCount(); r >= 2; --r) {
        fldvalbuf a, b;
        list.getColVal(r, column, 127, 0, a);
        list.getColVal(r - 1, column, 127, 0, b);
        const bool same =
            upperCase && a.type() == fftChar && b.type() == fftChar ? a.compareChars(b, 1) == 0 : a.compare(b) == 0;
        if (same && list.deleteRow(r) == 0)
            ++deleted;
    }
    return deleted;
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

// A hold on a list nested in a cell of another list: besides what every hold keeps, the cells
// (column, row) that lead to it from the variable, with the rows as they were when it was taken.
struct pathHold : LSThold {
    std::vector<std::pair<int16_t, int32_t>> cells;
};

// The list the variable's cells lead to; stopAbove leaves the last cell out (the list that holds
// it). Null when a step finds none.
qlist* followCells(const FVALREF& ref, const std::vector<std::pair<int16_t, int32_t>>& cells, bool stopAbove)
{
    const CALCdata& data = CALCdataOps();
    if (!data.read)
        return nullptr;
    fldvalbuf v;
    data.read(ref.context.getTransaction(), ref, v);
    qlist* list = v.type() == fftList ? v.getList(false, true, false) : nullptr;
    const std::size_t steps = stopAbove && !cells.empty() ? cells.size() - 1 : cells.size();
    for (std::size_t i = 0; list && i < steps; ++i) {
        fldval* cell = list->getColValRef(rowOf(*list, cells[i].second), cells[i].first, false);
        list = cell && cell->type() == fftList ? cell->getList(false, true, false) : nullptr;
    }
    return list;
}

// Whether a list still lies in the column of some row of the list above it: a nested list that
// does not is no longer owned by any cell.
bool stillInPlace(pathHold& h)
{
    qlist* above = followCells(h.ref, h.cells, true);
    if (!above || h.cells.empty())
        return true;  // nothing to tell by: keep it rather than free what a cell may hold
    const int column = h.cells.back().first;
    for (std::int32_t r = 1; r <= (above->isRow() ? 1 : above->rowCount()); ++r) {
        fldval* cell = above->getColValRef(r, column, false);
        if (cell && cell->type() == fftList && cell->getList(false, true, false) == h.list)
            return true;
    }
    return false;
}

void releaseHold(void*& holdPointer)
{
    auto* h = static_cast<LSThold*>(holdPointer);
    holdPointer = nullptr;
    if (!h)
        return;
    if (h->depth == 0 || h->useCount >= 2) {
        h->release();
        return;
    }
    auto* ph = static_cast<pathHold*>(h);
    const bool alive = qlist::isValid(ph->list) && ph->list->serial() == ph->serial;
    if (alive)
        ph->list->setHold(nullptr);
    if (alive && !stillInPlace(*ph))
        delete ph->list;
    delete ph;
}

// Takes a hold on the list that holds the cell, reached from the variable at the top of the
// chain; none when the top item names no variable.
void* takeHold(notationitem* cell, qlist* list)
{
    std::vector<std::pair<int16_t, int32_t>> cells;
    notationitem* at = cell->parent();
    while (at && isListItem(at)) {
        if (auto* c = dynamic_cast<LSTcellItem*>(at))
            cells.emplace_back(c->column(), c->row());
        at = at->parent();
    }
    RECREF ctx;
    int32_t kind = 0;
    int16_t number = 0;
    if (!list || !at || !at->getVariableRef(false, false, false, ctx, kind, number))
        return nullptr;
    FVALREF ref(kind, number);
    ref.context = ctx;
    if (cells.empty()) {
        bool created = false;
        LSTholdHandle handle;
        if (!LSTholdByRef(ref, created, handle))
            return nullptr;
        if (handle.list != list) {
            handle.drop();
            return nullptr;
        }
        return handle.hold;
    }
    std::reverse(cells.begin(), cells.end());
    if (auto* existing = static_cast<LSThold*>(list->hold())) {
        ++existing->useCount;
        return existing;
    }
    auto* h = new pathHold;
    h->useCount = 1;
    h->list = list;
    h->serial = list->serial();
    h->ref.copy(ref);
    h->depth = static_cast<int16_t>(cells.size());
    // The rows as they are now: the current line may move before the hold goes.
    qlist* level = followCells(ref, {}, false);
    for (auto& c : cells) {
        if (!level)
            break;
        c.second = rowOf(*level, c.second);
        fldval* v = level->getColValRef(c.second, c.first, false);
        level = v && v->type() == fftList ? v->getList(false, true, false) : nullptr;
    }
    h->cells = std::move(cells);
    list->setHold(h);
    return h;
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

// The object reference methods of a cell: 1078 deletes the object its reference names (the cell
// then holds an empty reference), 1082 a new reference to the same object, 1083 whether the cell
// holds a reference. False for other ids and other cells.
bool objectRefMethod(qlist& list, std::int32_t row, int column, fldval& cell, int id, fldval& result)
{
    if (id == 1083) {
        NOTsetBool(result, cell.type() == fftObjRef);
        return true;
    }
    if ((id != 1078 && id != 1082) || cell.type() != fftObjRef)
        return false;
    if (id == 1082) {
        result.assign(cell);
        result.makeOwnCopy();
        return true;
    }
    // The object layer knows who else holds the object: it deletes it.
    const auto& call = NOTserviceTable().objectCall;
    objinst* object = cell.getObjectInst();
    if (object && call) {
        notationparams none(nullptr, nullptr, nullptr, NOTnoParams);
        fldvalbuf ignored;
        call(object, id, 0, 0, none, ignored);
    }
    fldvalbuf empty;
    empty.setEmpty(fftObjRef, 0);
    list.putColVal(row, column, empty);
    result.setLong(1);
    return true;
}

}  // namespace

int LSTcellItem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (!hold_)
        refreshHold();
    qlist* list = LSTlistOfItem(this, m1 == idAssign);
    const std::int32_t row = list ? rowOf(*list, row_) : 0;
    const bool inside =
        list && column_ >= 1 && column_ <= list->colCnt() && row >= 1 && row <= (list->isRow() ? 1 : list->rowCount());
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
            NOTtypeConstantEx(m1, type.type, type.subtype, type.length, cls, result);
            return 1;
        }
        case NOTidParamCount: result.setLong(2); return 1;
        case idAssign: {
            fldvalbuf v;
            params.get(1, v);
            result.setLong(inside && list->putColVal(row, column_, v) == 0 ? 1 : 0);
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
    const NOTservices& s = NOTserviceTable();
    if (v && v->type() == fftList)
        if (qlist* nested = v->getList(false, true, false)) {
            if (nested->getOwner() && s.tableInstanceOf)
                s.tableInstanceOf(*nested, this);
            return LSTlistAttribute(this, *nested, m1, m2, m3, params, result);
        }
    if (v && v->type() == fftItemRef)
        if (notationitem* target = v->getItemRef(false, true))
            return target->callMethod(m1, m2, m3, params, result);
    if (v && (v->type() == fftObject || v->type() == fftObjRef) && s.objectCall)
        if (objinst* object = v->getObjectInst(); object && s.objectCall(object, m1, m2, m3, params, result))
            return 1;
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
    const NOTservices& s = NOTserviceTable();
    void* found = nullptr;
    if (nested && nested->getOwner() && s.tableInstanceOf)
        found = s.tableInstanceOf(*nested, this);
    else if (object && s.objectInstanceOf)
        found = s.objectInstanceOf(object, this);
    *instance = found;
    return found != nullptr;
}

// ---- list items met again in a chain being resolved ---------------------------------------------

namespace {

// The item itself (a copy) under the result so far, which it takes over.
notationitem* standsForItself(notationitem& self, notationitem*& soFar)
{
    notationitem* copy = self.duplicate(nullptr);
    if (!copy)
        ERRoutOfMemory(tag, __LINE__);
    if (soFar) {
        copy->setParent(soFar, true);
        soFar = nullptr;
    }
    return copy;
}

}  // namespace

notationitem* LSTcolumnItem::resolveNext(const RECREF&, notationitem*& soFar, int&, strxxx&)
{
    return standsForItself(*this, soFar);
}

notationitem* LSTrowItem::resolveNext(const RECREF&, notationitem*& soFar, int&, strxxx&)
{
    return standsForItself(*this, soFar);
}

notationitem* LSTcellItem::resolveNext(const RECREF&, notationitem*& soFar, int&, strxxx&)
{
    return standsForItself(*this, soFar);
}

// ---- the list's properties and methods -----------------------------------------------------------------------------

namespace {

// Total, average, smallest or largest of a calculation's values over the rows (only the selected
// ones when asked), each row the current line in turn and the current line put back after. As
// for a column, NULL values are left out; the total, smallest and largest keep the most decimal
// places the values had, the average is floating. An evaluation error ends the walk there.
int calculationAggregate(qlist& list, const RECREF& ctx, int kind, handle& tokens, int id, bool onlySelected,
                         fldval& result)
{
    rowCalculation calc;
    calc.calc.set(ctx, static_cast<int16_t>(kind), tokens.data(), tokens.length(), 0, 0, 0);
    const std::int32_t saved = list.curRow();
    const std::int32_t rows = list.isRow() ? 1 : list.rowCount();
    tally t;
    for (std::int32_t r = 1; r <= rows; ++r) {
        if (onlySelected && !list.isRow() && !list.getRowFlag(r, 0))
            continue;
        list.setCurRow(r);
        fldvalbuf v;
        if (calc.evaluate(list, r, v) != 0)
            break;
        t.add(v);
    }
    list.setCurRow(saved);
    t.answer(id, t.places, result);
    return 1;
}

// The next (or previous) row after `from`, skipping unselected rows when asked; 0 when none.
std::int32_t stepRow(qlist& list, std::int32_t from, bool onlySelected, bool backwards)
{
    const std::int32_t n = list.rowCount();
    for (std::int32_t r = backwards ? from - 1 : from + 1; r >= 1 && r <= n; r += backwards ? -1 : 1)
        if (!onlySelected || list.getRowFlag(r, 0))
            return r;
    return 0;
}

// A key part for a calculation (taken over by the key), of the type of its value for the
// current line: character and date as they are, anything else as a number.
void addCalculationPart(DMkeyDesc& key, rowCalculation* calc, qlist& list, bool upperCase, bool descending)
{
    fldvalbuf first;
    const std::int32_t current = list.curRow();
    if (current >= 1 && current <= (list.isRow() ? 1 : list.rowCount()))
        calc->evaluate(list, current, first);
    else
        calc->calc.evaluate(nullptr, first);
    const int type = first.type() == fftChar || first.type() == fftDate ? first.type() : fftNumber;
    const int subtype = type == fftNumber ? 255 : first.subtype();
    const int index = key.count;
    if (!key.addPart(0, DMpackedCode(type, subtype), 0, 0, 0, upperCase, descending, false)) {
        delete calc;
        return;
    }
    key.parts[index].calculation = calc;
    key.parts[index].freeCalculation = [](void* c) { delete static_cast<rowCalculation*>(c); };
}

// Sort fields: pairs (column reference or calculation, flags); false when a field is neither.
bool sortByParams(qlist& list, notationparams& params, int& error)
{
    DMkeyDesc key(DMkeyListMaximum);
    std::vector<calcbuf*> calcs;
    for (int n = 1; n <= params.count() && key.count < DMkeyMaxParts; n += 2) {
        fldvalbuf flags;
        params.get(n + 1, flags);
        const int f = params.count() >= n + 1 ? static_cast<int>(flags.getLong()) : 0;
        FVALREF ref;
        int column = 0;
        if (params.getRef(n, ref))
            column = list.findColumnByRef(ref, true);
        if (column >= 1 && column <= 400 && column <= list.colCnt()) {
            key.addColumn(list, column, 0, 0, (f & 2) != 0, (f & 1) != 0, false);
            continue;
        }
        handle tokens;
        int kind = 0;
        if (!params.getTokens(n, tokens, kind) || tokens.length() <= 0)
            return false;
        auto* calc = new rowCalculation;
        calc->calc.set(contextOf(params), static_cast<int16_t>(kind), tokens.data(), tokens.length(), 0, 0, 0);
        addCalculationPart(key, calc, list, (f & 2) != 0, (f & 1) != 0);
    }
    error = key.count > 0 ? list.sort(key, true) : 1;
    return true;
}

// The column of parameter n: a column item of this list, or a number.
int columnParam(qlist& list, notationparams& params, int n)
{
    fldvalbuf v;
    if (!params.get(n, v))
        return 0;
    if (v.type() == fftItemRef) {
        auto* c = dynamic_cast<LSTcolumnItem*>(v.getItemRef(false, true));
        return c && LSTlistOfItem(c, false) == &list ? c->column() : 0;
    }
    return static_cast<int>(v.getLong());
}

// Adds a column at the end from parameters (reference or name, type, subtype, length); 0 or
// none.
int addColumnFrom(qlist& list, notationparams& params)
{
    FVALREF ref;
    const bool byRef = params.getRef(1, ref) && !ref.isNull();
    fftdesc type{fftChar, 0, 100000000};
    fldvalbuf part;
    bool typed = false;
    for (int n = 2; n <= 4 && n <= params.count(); ++n) {
        params.get(n, part);
        typed = NOTsetFieldTypePart(n + 2, part, type) || typed;
    }
    str255 name;
    if (!byRef) {
        fldvalbuf v;
        params.get(1, v);
        v.getChar(name);
    }
    int column = 0;
    if (list.defineColumn(column, byRef ? &ref : nullptr, byRef && !typed ? nullptr : &type, nullptr,
                          byRef ? nullptr : &name, true) != 0)
        return 0;
    return column;
}

// The members of the columns group (624), asked with the member id.
int columnsGroup(notationitem* item, qlist& list, int member, notationparams& params, fldval& result)
{
    const int count = list.colCnt();
    auto columnItem = [&](int c) {
        if (c < 1 || c > count)
            itemRef(result, nullptr);
        else
            itemRef(result, new LSTcolumnItem(static_cast<int16_t>(c), cloneOf(item)));
        return 1;
    };
    fldvalbuf p1;
    switch (member) {
    case idByName: {
        FVALREF ref;
        int c = params.getRef(1, ref) ? list.findColumnByRef(ref, true) : 0;
        if (c < 1) {
            params.get(1, p1);
            str255 name;
            p1.getChar(name);
            c = name.isEmpty() ? 0 : list.findColumnByName(name);
        }
        return columnItem(c);
    }
    case idByNumber: return columnItem(columnParam(list, params, 1));
    case idFirst: return columnItem(count >= 1 ? 1 : 0);
    case idNext: return columnItem(columnParam(list, params, 1) + 1);
    case idAdd: return columnItem(addColumnFrom(list, params));
    case idAddBefore:
    case idAddAfter: {
        const int at = columnParam(list, params, 1);
        if (at < 1 || at > count || count >= 400)
            return columnItem(0);
        // The new column is added at the end, then moved into place.
        notationparams rest(params.item, params.context, nullptr, NOTnoParams);
        std::vector<fldvalbuf> values(static_cast<std::size_t>(params.count() > 1 ? params.count() - 1 : 0));
        std::vector<fldval*> pointers;
        for (std::size_t i = 0; i < values.size(); ++i) {
            params.get(static_cast<int>(i) + 2, values[i]);
            pointers.push_back(&values[i]);
        }
        rest.data = pointers.data();
        rest.countField = -static_cast<int32_t>(pointers.size());
        const int added = addColumnFrom(list, rest);
        if (added < 1)
            return columnItem(0);
        const int place = member == idAddBefore ? at : at + 1;
        std::vector<std::int16_t> order;
        for (int c = 1; c <= count; ++c) {
            if (c == place)
                order.push_back(static_cast<std::int16_t>(added));
            order.push_back(static_cast<std::int16_t>(c));
        }
        if (place > count)
            order.push_back(static_cast<std::int16_t>(added));
        if (list.reshapeColumns(static_cast<int>(order.size()), order.data()) != 0)
            return columnItem(0);
        return columnItem(place);
    }
    case idRemove: {
        const int c = columnParam(list, params, 1);
        NOTsetBool(result, c >= 1 && c <= count && !list.getOwner() && list.removeColumn(c) == 0);
        return 1;
    }
    default: return 0;
    }
}

// The list a parameter gives (a list, or the list of a row item) and its row: the row item's row,
// for a list its current line when currentLine is set, else 0.
qlist* sourceList(fldval& source, std::int32_t& row, bool currentLine)
{
    row = 0;
    if (source.type() == fftItemRef) {
        auto* ri = dynamic_cast<LSTrowItem*>(source.getItemRef(false, true));
        qlist* list = ri ? LSTlistOfItem(ri, false) : nullptr;
        if (list)
            row = rowOf(*list, ri->row());
        return list;
    }
    qlist* list = source.type() == fftList ? source.getList(false, true, false) : nullptr;
    if (list && currentLine)
        row = rowOf(*list, 0);
    return list;
}

}  // namespace

int LSTrowMethod(notationitem* item, qlist& list, int32_t row, int m1, int m2, notationparams& params, fldval& result)
{
    const std::int32_t r = rowOf(list, row);
    if (r < 1 || r > (list.isRow() ? 1 : list.rowCount()))
        return 0;
    switch (m1) {
    case idAssign:
    case idAssignRow: {
        if (m2 != 0)
            return 0;
        fldvalbuf source, byName;
        params.get(1, source);
        params.get(2, byName);
        std::int32_t fromRow = 0;
        qlist* from = sourceList(source, fromRow, true);
        NOTsetBool(result, from && list.assignRowFrom(byName.getBool() == fvbYes, r, *from, fromRow) == 0);
        return 1;
    }
    case idClear:
        if (!list.isRow())
            return 0;
        NOTsetBool(result, list.blankRow(1) == 0);
        return 1;
    case NOTidRowToVariables:
    case NOTidRowFromCalculations:
    case NOTidListPropertyObject:
        if (m2 != 0)
            return 0;
        return m1 == 610 ? propertyObjectCall(list, r, m1, params, result) : rowTransfer(list, r, m1, params, result);
    default:
        if (smartRowMethod(item, list, r, m1, m2, params, result))
            return 1;
        // Ids nobody answered go to the list property object when the list asks for it.
        return m2 == 0 ? propertyObjectCall(list, r, m1, params, result) : 0;
    }
}

namespace {

// A list property that can be assigned: read answers it, assign sets it from the value (false when
// the list refuses).
struct listSetting {
    void (*read)(qlist& list, fldval& result);
    bool (*assign)(qlist& list, fldval& value);
};

// A row and column list (not a row list) answers with its own figures; a row list with 1.
std::int32_t ofList(qlist& list, std::int32_t figure) { return list.isRow() ? 1 : figure; }

const NOTidRow<listSetting> listSettings[] = {
    {idSmart,
     {[](qlist& list, fldval& result) { NOTsetBool(result, list.isSmart()); },
      [](qlist& list, fldval& v) { return list.setSmart(v.getBool() == fvbYes) == 0; }}},
    {idRowCount,
     {[](qlist& list, fldval& result) { result.setLong(ofList(list, list.rowCount())); },
      [](qlist& list, fldval& v) { return list.setRowCount(v.getLong(), false) == 0; }}},
    {idMaxRows,
     {[](qlist& list, fldval& result) { result.setLong(ofList(list, list.maxRows())); },
      [](qlist& list, fldval& v) { return list.setMaxRows(v.getLong()) == 0; }}},
    {idCurRow,
     {[](qlist& list, fldval& result) { result.setLong(ofList(list, list.curRow())); },
      [](qlist& list, fldval& v) { return list.setCurRow(v.getLong()) == 0; }}},
    {idNotStandard,
     {[](qlist& list, fldval& result) { NOTsetBool(result, list.getKind() != LSTstandard); },
      [](qlist& list, fldval& v) {
          list.setKind(v.getBool() == fvbYes ? LSTfixedLayout : LSTstandard);
          return true;
      }}},
};

// The methods of a list asked with second id 0: 1 when handled, 0 to leave the id to the base.
using listMethodFn = int (*)(notationitem* item, qlist& list, int id, notationparams& params, fldval& result);

// The cell at a column (a number or a name) and a row.
int cellMethod(notationitem* item, qlist& list, int, notationparams& params, fldval& result)
{
    if (list.isRow() || params.count() != 2)
        return 0;
    fldvalbuf p1, p2;
    params.get(1, p1);
    params.get(2, p2);
    int column = static_cast<int>(p1.getLong());
    if (p1.type() == fftChar) {
        str255 name;
        p1.getChar(name);
        column = list.findColumnByName(name);
    }
    if (column < 1 || column > 400 || p2.getLong() < 1)
        return 0;
    itemRef(result, LSTnewCellItem(list, static_cast<int16_t>(column), p2.getLong(), item));
    return 1;
}

// The cell a name designates: a column variable, a cell name ("C2R5"), or a column name.
int byNameMethod(notationitem* item, qlist& list, int id, notationparams& params, fldval& result)
{
    FVALREF ref;
    int column = 0;
    std::int32_t row = 0;
    if (params.getRef(1, ref))
        column = list.findColumnByRef(ref, true);
    if (column < 1) {
        fldvalbuf p1;
        params.get(1, p1);
        str255 text;
        p1.getChar(text);
        if (!LSTparseCellName(text.chars(), text.length(), column, row)) {
            row = 0;
            column = text.isEmpty() ? 0 : list.findColumnByName(text);
        }
    }
    if (column < 1 || column > 400)
        return tableInstanceCall(list, 0, id, 0, 0, params, result) ? 1 : 0;
    itemRef(result, LSTnewCellItem(list, static_cast<int16_t>(column), row, item));
    return 1;
}

// A row of a list, a cell of a row list.
int byNumberMethod(notationitem* item, qlist& list, int, notationparams& params, fldval& result)
{
    fldvalbuf p1;
    params.get(1, p1);
    if (!list.isRow()) {
        if (p1.getLong() < 0)
            return 0;
        itemRef(result, new LSTrowItem(p1.getLong(), cloneOf(item)));
    } else {
        if (p1.getLong() < 1 || p1.getLong() > 400)
            return 0;
        itemRef(result, LSTnewCellItem(list, static_cast<int16_t>(p1.getLong()), 1, item));
    }
    return 1;
}

// The first row, or the row after one, optionally only selected ones and backwards.
int walkMethod(notationitem* item, qlist& list, int id, notationparams& params, fldval& result)
{
    if (list.isRow())
        return 0;
    const int at = id == idNext ? 2 : 1;
    std::int32_t from = 0;
    if (id == idNext && !rowParam(list, params, 1, from))
        from = 0;
    if (id == idNext && from == 0)
        from = list.curRow();
    fldvalbuf p1, p2;
    params.get(at, p1);
    params.get(at + 1, p2);
    const bool onlySelected = params.count() >= at && p1.getBool() == fvbYes;
    const bool backwards = params.count() >= at + 1 && p2.getBool() == fvbYes;
    if (id == idFirst)
        from = backwards ? list.rowCount() + 1 : 0;
    const std::int32_t row = stepRow(list, from, onlySelected, backwards);
    list.setCurRow(row);
    // Past the last row there is no member: an empty reference ends a walk over the rows (a row
    // item for row 0 would stand for the current line, and start it again).
    itemRef(result, row >= 1 ? new LSTrowItem(row, cloneOf(item)) : nullptr);
    return 1;
}

// A new row at the end, before or after a row, its columns from the parameters that follow.
int addRowMethod(notationitem* item, qlist& list, int id, notationparams& params, fldval& result)
{
    if (list.isRow())
        return 0;
    std::int32_t at = list.rowCount() + 1;
    int first = 1;
    if (id != idAdd) {
        std::int32_t n = 0;
        if (!rowParam(list, params, 1, n))
            return 0;
        at = id == idAddBefore ? n : n + 1;
        first = 2;
    }
    std::int32_t row = 0;
    if (list.insertRow(at, nullptr, 0, &row) != 0) {
        itemRef(result, nullptr);
        return 1;
    }
    for (int n = first, c = 1; n <= params.count() && c <= list.colCnt(); ++n, ++c) {
        fldvalbuf v;
        params.get(n, v);
        list.putColVal(row, c, v);
    }
    list.unloadRow();
    if (smartlist* p = list.partner())
        p->clearChanged(row, 0);
    itemRef(result, new LSTrowItem(row, cloneOf(item)));
    return 1;
}

// Removes a row, or all selected or all unselected rows.
int removeMethod(notationitem*, qlist& list, int, notationparams& params, fldval& result)
{
    if (list.isRow())
        return 0;
    fldvalbuf p1;
    params.get(1, p1);
    bool ok = false;
    const int which = p1.type() == fftConstant ? p1.getConst(constAllSelected, constAllUnselected, ok) : 0;
    if (ok) {
        bool all = true;
        for (std::int32_t r = list.rowCount(); r >= 1; --r)
            if (list.getRowFlag(r, 0) == (which == constAllSelected))
                all = list.deleteRow(r) == 0 && all;
        NOTsetBool(result, all);
        return 1;
    }
    std::int32_t row = 0;
    NOTsetBool(result, rowParam(list, params, 1, row) && list.deleteRow(row) == 0);
    return 1;
}

int colCountMethod(notationitem*, qlist& list, int, notationparams&, fldval& result)
{
    result.setLong(list.colCnt());
    return 1;
}

int columnsMethod(notationitem* item, qlist&, int, notationparams&, fldval& result)
{
    itemRef(result, NOTnewPlainItem(idColumns, cloneOf(item)));
    return 1;
}

// A row list clears its row like a row does.
int clearMethod(notationitem* item, qlist& list, int id, notationparams& params, fldval& result)
{
    if (list.isRow())
        return LSTrowMethod(item, list, 1, id, 0, params, result);
    list.clearAllRows();
    NOTsetBool(result, true);
    return 1;
}

// The first row a calculation is true for, selecting (and deselecting) rows as asked.
int searchMethod(notationitem*, qlist& list, int, notationparams& params, fldval& result)
{
    handle tokens;
    int kind = 0;
    qlist::rowTest test;
    calculationParam(params, 1, test, tokens, kind);
    auto flag = [&](int n, bool otherwise) {
        fldvalbuf v;
        return params.count() >= n && params.get(n, v) ? v.getBool() == fvbYes : otherwise;
    };
    const bool fromStart = flag(2, true), onlySelected = flag(3, false);
    const bool select = flag(4, true), deselect = flag(5, true);
    std::int32_t found = 0;
    const int e = list.searchByCalculation(test, fromStart, onlySelected, select, deselect, found);
    if (e != 0)
        found = 0;
    if (!select && !deselect) {
        list.setCurRow(found);
        list.notifyChange(LSTchangeSelection);
    }
    result.setLong(found);
    return 1;
}

int sortMethod(notationitem*, qlist& list, int, notationparams& params, fldval& result)
{
    int error = 0;
    NOTsetBool(result, sortByParams(list, params, error) && error == 0);
    return 1;
}

// Merges the rows of another list (or the one row of a row item) into the list.
int mergeMethod(notationitem*, qlist& list, int, notationparams& params, fldval& result)
{
    fldvalbuf p1, p2, p3, p4;
    params.get(1, p1);
    params.get(2, p2);
    params.get(3, p3);
    params.get(4, p4);
    std::int32_t single = 0;
    qlist* source = sourceList(p1, single, false);
    NOTsetBool(result, source && list.merge(p2.getBool() == fvbYes, p3.getBool() == fvbYes, *source, single,
                                            p4.getBool() == fvbYes) == 0);
    return 1;
}

// The column's aggregates asked of the list itself: of a calculation over its rows.
int aggregateMethod(notationitem*, qlist& list, int id, notationparams& params, fldval& result)
{
    handle tokens;
    int kind = 0;
    qlist::rowTest test;
    if (!calculationParam(params, 1, test, tokens, kind))
        return 0;
    fldvalbuf selected;
    const bool onlySelected =
        id != idListTotal && params.count() >= 2 && params.get(2, selected) && selected.getBool() == fvbYes;
    return calculationAggregate(list, contextOf(params), kind, tokens, id, onlySelected, result);
}

const NOTidRow<listMethodFn> listMethods[] = {
    {idValue, cellMethod},
    {idByName, byNameMethod},
    {idNewSources, defineMethod},
    {idDefine, defineMethod},
    {idDefineFromClass, defineMethod},
    {idDefineFromList, defineMethod},
    {idByNumber, byNumberMethod},
    {idFirst, walkMethod},
    {idNext, walkMethod},
    {idAdd, addRowMethod},
    {idAddBefore, addRowMethod},
    {idAddAfter, addRowMethod},
    {idRemove, removeMethod},
    {idColCount, colCountMethod},
    {idColumns, columnsMethod},
    {idClear, clearMethod},
    {idSearch, searchMethod},
    {idSort, sortMethod},
    {idMerge, mergeMethod},
    {idListTotal, aggregateMethod},
    {idTotal, aggregateMethod},
    {idAverage, aggregateMethod},
    {idMinimum, aggregateMethod},
    {idMaximum, aggregateMethod},
};

}  // namespace

int LSTlistAttribute(notationitem* item, qlist& list, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m3 != 0)
        return 0;
    // An attached table instance answers first for its own ids (and alone for its class and
    // instance).
    const bool instanceOnly = m1 == NOTidClass || m1 == NOTidInst;
    if ((m1 >= NOTidRoot || instanceOnly) && tableInstanceCall(list, 0, m1, m2, m3, params, result))
        return 1;
    if (instanceOnly)
        return 0;
    const NOTidRow<listSetting>* setting = NOTfindRow(listSettings, m1);
    if (m2 == idMayAssign && setting) {
        result.setLong(1);
        return 1;
    }
    if (m2 == idAssign) {
        if (!setting)
            return 0;
        fldvalbuf value;
        params.get(1, value);
        NOTsetBool(result, setting->handler.assign(list, value));
        return 1;
    }
    if (m1 == idColumns && m2 != 0)
        return columnsGroup(item, list, m2, params, result);
    if ((m1 == idRowGroup || m1 == idFilterGroup) && m2 != 0)
        return smartGroup(item, list, m1, m2, params, result);
    if (m2 != 0)
        return 0;
    if (setting) {
        setting->handler.read(list, result);
        return 1;
    }
    if (const NOTidRow<listMethodFn>* method = NOTfindRow(listMethods, m1))
        return method->handler(item, list, m1, params, result);
    if (smartMethod(item, list, m1, params, result))
        return 1;
    return LSTrowMethod(item, list, 0, m1, m2, params, result);
}

// ---- what the rows layer asks of this layer
// --------------------------------------------------------------------------

LSTsortServices LSTnotationSortServices()
{
    LSTsortServices s;
    s.evalCalculation = [](void* calculation, qlist& list, std::int32_t row, fldval& out) {
        auto* calc = static_cast<rowCalculation*>(calculation);
        const std::int32_t saved = list.curRow();
        list.setCurRow(row);
        if (calc->evaluate(list, row, out) != 0)
            out.setEmpty(fftChar, 0);
        list.setCurRow(saved);
    };
    return s;
}

LSTsmartServices LSTnotationSmartServices()
{
    LSTsmartServices s;
    s.filterText = [](const LSTfilter& f, std::string& text) {
        if (f.tokens.empty() || f.context.size() != sizeof(RECREF))
            return false;
        calcbuf calc;
        std::memcpy(static_cast<void*>(&calc.context), f.context.data(), sizeof(RECREF));
        calc.set(calc.context, f.kind, f.tokens.data(), static_cast<int32_t>(f.tokens.size()), 0, 0, 0);
        fldvalbuf v;
        calc.detokenizeInto(v);
        str255 t;
        v.getChar(t);
        text.assign(reinterpret_cast<const char*>(t.chars()), static_cast<std::size_t>(t.length()));
        return true;
    };
    s.tokenizeFilter = [](void* context, const std::string& text, LSTfilter& out) {
        RECREF ctx;
        if (context)
            ctx = *static_cast<const RECREF*>(context);
        handle h;
        tokbuf buffer{&h, 0};
        int32_t es = 0, ee = 0;
        if (TOKtokenizeItem(ctx, 1, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()),
                            es, ee, buffer) != 0)
            return false;
        out.kind = 1;
        out.context.assign(reinterpret_cast<const unsigned char*>(&ctx),
                           reinterpret_cast<const unsigned char*>(&ctx) + sizeof ctx);
        out.tokens.assign(buffer.data(), buffer.data() + buffer.length());
        return true;
    };
    return s;
}

// ---- sort fields and iterators
// ---------------------------------------------------------------------------------------

bool LSTkeyFromSortFields(qlist& list, const sortfieldlist& fields, DMkeyDesc& key)
{
    key.free();
    key.maximum = DMkeyListMaximum;
    for (int i = 1; i <= fields.count && i <= 9 && key.count < DMkeyMaxParts; ++i) {
        const sortfield& f = fields.entries[i];
        if (f.calc && f.calc->tokens && f.calc->length > 0) {
            auto* calc = new rowCalculation;
            calc->calc.copy(*f.calc);
            addCalculationPart(key, calc, list, f.upperCase != 0, f.descending != 0);
            continue;
        }
        const int column = f.ref.isNull() ? 0 : list.findColumnByRef(f.ref, true);
        if (column >= 1 && column <= 400 && column <= list.colCnt())
            key.addColumn(list, column, 0, 0, f.upperCase != 0, f.descending != 0, false);
    }
    return key.count > 0;
}

int LSTsortByColumns(qlist& list, const sortfieldlist& fields, bool checkBreak)
{
    DMkeyDesc key;
    if (!LSTkeyFromSortFields(list, fields, key))
        return 1;
    return list.sort(key, checkBreak);
}

LSTiterator* LSTnewIterator(qlist& list, const calcbuf* calculation, const sortfieldlist* fields, bool checkBreak,
                            int& error)
{
    qlist::rowTest test;
    if (calculation && calculation->tokens && calculation->length > 0) {
        auto calc = std::make_shared<rowCalculation>();
        calc->calc.copy(*calculation);
        // The row is the variable iterator's; the current line stays.
        test = [calc](qlist& l, std::int32_t row) -> int {
            const std::int32_t saved = l.curRow();
            l.setCurRow(row);
            fldvalbuf r;
            const int e = calc->evaluate(l, row, r);
            l.setCurRow(saved);
            if (e != 0)
                return e < 100 ? 100 + e : e;
            return r.getBool() == fvbYes ? 0 : 1;
        };
    }
    DMkeyDesc key;
    const bool sorted = fields && LSTkeyFromSortFields(list, *fields, key);
    return new LSTiterator(list, std::move(test), sorted ? &key : nullptr, checkBreak, error);
}
