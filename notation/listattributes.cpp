// The notation of lists: the list's properties and methods, and sorting by sort fields (see
// listitems.h).
#include "notation/listitems.h"
#include "notation/listinternal.h"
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
#include "notation/childlists.h"
#include "notation/dispatch.h"
#include "notation/errnums.h"
#include "notation/instanceitem.h"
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
// current line: character and date as they are, anything else as a floating number. A list without a
// current line (one just filled) takes the type from its first row, made the current line while
// it is read as the sort makes each row (a path through the list's current line, such as
// lList.lQty, reads that row): read with no row, a column is empty text, and numbers would sort
// as text. An empty list has no row to ask and nothing to sort: its calculation is not run (a
// call it makes on a column's object would fail).
void addCalculationPart(DMkeyDesc& key, rowCalculation* calc, qlist& list, bool upperCase, bool descending)
{
    fldvalbuf first;
    const std::int32_t current = list.curRow();
    const std::int32_t rows = list.isRow() ? 1 : list.rowCount();
    if (current >= 1 && current <= rows) {
        calc->evaluate(list, current, first);
    } else if (rows >= 1) {
        list.setCurRow(1);
        calc->evaluate(list, 1, first);
        list.setCurRow(current);
    }
    const int type = first.type() == fftChar || first.type() == fftDate ? first.type() : fftNumber;
    // A floating number: a number subtype of whole or fixed places would key 1.5 and 2 alike.
    const int subtype = type == fftNumber ? FVALfloating : first.subtype();
    const int index = key.count;
    if (!key.addPart(0, DMpackedCode(type, subtype), 0, 0, 0, upperCase, descending, false)) {
        delete calc;
        return;
    }
    key.parts[index].calculation = calc;
    key.parts[index].freeCalculation = [](void* c) { delete static_cast<rowCalculation*>(c); };
}

// Sort fields: pairs (column reference or calculation, flags); false when a field is neither.
// They are handed to the list as its sort fields: at most nine.
bool sortByParams(qlist& list, notationparams& params, int& error)
{
    sortfieldlist fields;
    for (int n = 1; n <= params.count() && fields.count < DMkeyMaxParts; n += 2) {
        fldvalbuf flags;
        params.get(n + 1, flags);
        const int f = params.count() >= n + 1 ? static_cast<int>(flags.getLong()) : 0;
        sortfield& field = fields.entries[fields.count + 1];
        field.descending = (f & 1) != 0 ? 1 : 0;
        field.upperCase = (f & 2) != 0 ? 1 : 0;
        FVALREF ref;
        if (params.getRef(n, ref)) {
            const int column = list.findColumnByRef(ref, true);
            if (column >= 1 && column <= 400 && column <= list.colCnt()) {
                field.ref.copy(ref);
                ++fields.count;
                continue;
            }
        }
        handle tokens;
        int kind = 0;
        if (!params.getTokens(n, tokens, kind) || tokens.length() <= 0)
            return false;
        auto* calc = new calcbuf;
        calc->set(contextOf(params), static_cast<int16_t>(kind), tokens.data(), tokens.length(), 0, 0, 0);
        field.setCalc(calc, true);
        ++fields.count;
    }
    error = list.sortByColumns(fields, true);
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
            // Below the group's step, as the path reached it ($cols.2 is not a cell of the
            // current line).
            itemRef(result, new LSTcolumnItem(static_cast<int16_t>(c), underGroupStep(item, idColumns)));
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
        // Reshaped, not removed outright: the rows keep the values of the other columns.
        const int c = columnParam(list, params, 1);
        std::vector<std::int16_t> order;
        for (int k = 1; k <= count; ++k)
            if (k != c)
                order.push_back(static_cast<std::int16_t>(k));
        NOTsetBool(result, c >= 1 && c <= count && !list.getOwner() &&
                               list.reshapeColumns(static_cast<int>(order.size()), order.data()) == 0);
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
        return m1 == NOTidListPropertyObject ? propertyObjectCall(list, r, m1, params, result)
                                             : rowTransfer(list, r, m1, params, result);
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
        list.putColVal(row, c, v, true);  // v is this cell's own copy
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
        list.deleteRowsBySelection(which == constAllSelected);
        NOTsetBool(result, true);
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
    // A call may name its own step (a plain item of the id, or of the member id below the
    // columns group): the list, or the group, is the item above it, and the row, column and cell
    // items made here hang below that, so that a step after the call finds their list.
    if (item && item->kind() == NOTkindPlain && item->parent() &&
        (item->id() == m1 || (m1 == idColumns && m2 != 0 && item->id() == m2)))
        item = item->parent();
    // An attached table instance answers first for its own ids (and alone for its class and
    // instance).
    const bool instanceOnly = m1 == NOTidClass || m1 == NOTidInst;
    if (m1 >= NOTidRoot || instanceOnly) {
        // The table class's own method numbered like the id replaces the built-in one; either
        // sees the list as the instance.
        notationitem* listItem = item;
        void* owner = list.getOwner();
        instrootscope scope(owner, listItem);
        if (owner && INSTisValid(owner, 0) && static_cast<appinst*>(owner)->kind == INSTkindTable &&
            INSTrunOverride(*static_cast<appinst*>(owner), listItem, m1, m2, m3, params, result))
            return 1;
        if (tableInstanceCall(list, 0, m1, m2, m3, params, result))
            return 1;
    }
    if (instanceOnly)
        return 0;
    const NOTidRow<listSetting>* setting = NOTfindRow(listSettings, m1);
    // Asked either way ($canassign, or the list's own question), a setting takes assignments.
    if ((m2 == idMayAssign || m2 == NOTidCanAssign) && setting) {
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
    // A list's line is its current line, read only: what a user reads after a search or in a
    // loop over the list (every other item answers 0 for it).
    if (m1 == NOTidLine) {
        result.setLong(ofList(list, list.curRow()));
        return 1;
    }
    if (const NOTidRow<listMethodFn>* method = NOTfindRow(listMethods, m1))
        return method->handler(item, list, m1, params, result);
    if (smartMethod(item, list, m1, params, result))
        return 1;
    return LSTrowMethod(item, list, 0, m1, m2, params, result);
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

