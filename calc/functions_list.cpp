// Built-in functions on lists: a cell, a column total, the total of a calculation over the rows
// of a list, rows and lists built from values, and the locale settings as a list. See
// functions.h.
//
// A list is named by a reference, by the numbers 1 to 8 (the built-in lists, hash variables 231
// to 238), or, when it is not named, it is the thread's current list. The totalling function
// (79) reads its calculation again once per row: between passes it keeps a row context of the
// list standing on the row (rowcontext.h), recorded in the evaluation's temporaries so that the
// end of the evaluation takes it down whatever happens.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calc/functions.h"
#include "calc/rowcontext.h"
#include "calc/services.h"
#include "core/locale.h"
#include "core/strings.h"
#include "core/textutils.h"
#include "rows/cellview.h"
#include "rows/qlist.h"
#include "rows/recdef.h"

// The temporaries of one evaluation: the totalling passes in progress, by operator index. The
// list value read at the first pass is kept, so the list the row context stands on lives as long
// as the pass.
struct calctemps {
    // The current line of the list a total names, where the list is held: it follows the rows,
    // so that a path through the list's current line reads each row, and is put back when the
    // total ends, however it ends. Nothing is touched once the list is gone.
    struct NamedLine {
        qlist* list = nullptr;
        uint32_t serial = 0;
        int32_t saved = 0;
        NamedLine() = default;
        NamedLine(const NamedLine&) = delete;
        NamedLine& operator=(const NamedLine&) = delete;
        ~NamedLine()
        {
            if (valid())
                list->setCurRow(saved);
        }
        void hold(qlist* l)
        {
            list = l;
            serial = l ? l->serial() : 0;
            saved = l ? l->curRow() : 0;
        }
        void move(int32_t row)
        {
            if (valid())
                list->setCurRow(row);
        }
        bool valid() const { return list && qlist::isValid(list) && list->serial() == serial; }
    };
    struct Total {
        int index = 0;
        fldvalbuf list;
        std::unique_ptr<DMvarIter> rows;
        int32_t row = 0;
        NamedLine line;
    };
    std::vector<std::unique_ptr<Total>> totals;
};

namespace {

const CALCdata& dataOps = CALCdataOps();

// The list a list argument names: its reference, a built-in list for 1 to 8, else the current
// list. False when there is no list.
bool listReference(CALCcall& c, int k, FVALREF& out)
{
    if (c.has(k)) {
        if (const FVALREF* r = c.ref(k)) {
            out = *r;
            return true;
        }
        int32_t n = CALCintegerOf(c.arg(k));
        if (n >= 1 && n <= 8) {
            out.reset(c.context());
            out.kind = REFkindHash;
            out.number = int16_t(230 + n);
            return true;
        }
    }
    return CALCcurrentList(c.transaction(), out);
}

// A column named through the list itself (total(lList, lList.Price)): the list's own column of
// that name; 0 when the reference names another list's column or no column.
int columnNamedThroughList(qlist& list, const FVALREF& listRef, const FVALREF& column)
{
    const LSTrefServices& rs = LSTrefServicesGet();
    if (!rs.name)
        return 0;
    str255 listName, columnName;
    rs.name(listRef, false, listName);
    rs.name(column, false, columnName);
    const int32_t prefix = listName.length();
    if (prefix <= 0 || columnName.length() <= prefix + 1 || columnName.chars()[prefix] != '.')
        return 0;
    const auto text = [](const str255& s, int from, int n) {
        return std::string_view(reinterpret_cast<const char*>(s.chars()) + from, std::size_t(n));
    };
    if (!STRsameNoCase(text(columnName, 0, prefix), text(listName, 0, prefix)))
        return 0;
    str255 tail;
    tail.set(columnName.chars() + prefix + 1, columnName.length() - prefix - 1, columnName.tag());
    return list.findColumnByName(tail);
}

// 40: the cell at (list, row, column); 41: the column's total, or the selected row count.
int listCell(CALCcall& c)
{
    int n = c.count();
    fldvalbuf& first = c.result();
    const FVALREF* column = n > 0 ? c.ref(n - 1) : nullptr;
    bool total = c.id() == 41;
    bool named = total ? n >= 2 : n >= 3;
    FVALREF listRef;
    fldvalbuf holder;
    qlist* list = nullptr;
    if (named ? listReference(c, 0, listRef) : CALCcurrentList(c.transaction(), listRef))
        list = CALCreadList(c.transaction(), listRef, holder);
    int col = list && column ? list->findColumnByRef(*column, true) : 0;
    if (list && column && col <= 0 && named)
        col = columnNamedThroughList(*list, listRef, *column);
    if (!list || col <= 0) {
        first.setLong(0);
        return 0;
    }
    if (!total) {
        int32_t row = n >= 2 ? CALCintegerOf(c.arg(n - 2)) : 0;
        if (row < 1)
            row = list->isRow() ? 1 : list->curRow();
        fldvalbuf cell;
        list->getColVal(row, col, 127, 0, cell);
        cell.makeOwnCopy();
        first.take(cell);
        return 0;
    }
    int32_t rows = list->isRow() ? 1 : list->rowCount();
    if (col == 404) {
        int32_t selected = 0;
        for (int32_t r = 1; r <= rows; ++r)
            selected += list->getRowFlag(r, 0) ? 1 : 0;
        first.setLong(selected);
        return 0;
    }
    fftdesc type;
    list->getColumnType(col, type);
    double sum = 0;
    LSTrowView view;
    LSTcell in;
    for (int32_t r = 1; r <= rows; ++r) {
        // Integers and numbers straight from the row; any other cell as its value.
        if (view.open(*list, r) && view.cell(col, in) &&
            (in.kind == LSTcellKind::integer || in.kind == LSTcellKind::number)) {
            sum += in.kind == LSTcellKind::integer ? double(in.integer) : in.number;
            continue;
        }
        fldvalbuf cell;
        list->getColVal(r, col, 127, 0, cell);
        sum += CALCnumberOf(cell);
    }
    first.setNum(sum, type.type == fftNumber ? type.subtype & 31 : FVALfloating);
    return 0;
}

calctemps::Total* totalOf(calcstate& st, int index, bool create)
{
    if (st.temps)
        for (auto& t : st.temps->totals)
            if (t->index == index)
                return t.get();
    if (!create)
        return nullptr;
    if (!st.temps)
        st.temps = new calctemps;
    st.temps->totals.push_back(std::make_unique<calctemps::Total>());
    st.temps->totals.back()->index = index;
    return st.temps->totals.back().get();
}

void dropTotal(calcstate& st, calctemps::Total* t)
{
    auto& v = st.temps->totals;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].get() == t) {
            v.erase(v.begin() + long(i));
            break;
        }
}

int32_t rowsOf(calctemps::Total& t)
{
    qlist* list = t.rows ? t.rows->list() : nullptr;
    return !list ? 0 : list->isRow() ? 1 : list->rowCount();
}

// 79: the total of the calculation over the rows of a list. Over no rows the calculation is not
// evaluated at all (a method it calls would run, an object variable it names would be made): the
// total is 0.
int totalOver(CALCcall& c)
{
    int index = int(&c.op - c.st.ops);
    fldvalbuf& result = c.result();
    calctemps::Total* t = totalOf(c.st, index, false);
    if (c.op.argState == -1) {
        c.op.argState = 1;
        FVALREF list;
        bool found;
        if (!c.final) {
            c.op.position = *c.position;
            found = listReference(c, 0, list);
        } else
            found = CALCcurrentList(c.transaction(), list);
        if (t)
            dropTotal(c.st, t);
        t = nullptr;
        fldvalbuf holder;
        qlist* rows = found ? CALCreadList(c.transaction(), list, holder) : nullptr;
        if (rows) {
            t = totalOf(c.st, index, true);
            t->list.take(holder);
            rows = CALClistOf(t->list);
        }
        if (rows) {
            t->rows = std::make_unique<DMvarIter>(*rows, c.context());
            if (!c.final && dataOps.listInPlace)
                t->line.hold(dataOps.listInPlace(list));
        }
        result.setLong(0);
        if (!c.final) {
            // The calculation's first pass is on the first row: a pass that read the variables
            // themselves would fail where only a row holds what it needs (an object to call).
            // Over no rows it is skipped; a form that cannot be skipped reads the variables once
            // and counts nothing.
            if (t && t->rows && rowsOf(*t) >= 1) {
                t->row = 1;
                t->line.move(1);
                t->rows->attach(c.transaction(), 1);
            } else {
                CALCskipToClose(c.st, c.position);
            }
            return 0;
        }
    } else if (t && t->row >= 1 && c.has(1)) {
        int pt = 0, pv = 0;
        double total = CALCnumberOf(result, pt);
        double value = CALCnumberOf(c.arg(1), pv);
        result.setNum(total + value, pt > pv ? pt : pv);
    }
    if (!t)
        return 0;
    int32_t next = t->row + 1;
    if (t->rows && next <= rowsOf(*t)) {
        t->row = next;
        t->line.move(next);
        t->rows->attach(c.transaction(), next);
        *c.position = c.op.position;
        return -1;
    }
    dropTotal(c.st, t);
    return 0;
}

// 157: a row with one column per argument.
int rowOf(CALCcall& c)
{
    fldvalbuf& first = c.result();
    if (c.op.argState == -1) {
        c.op.argState = 1;
        fldvalbuf value;
        value.assign(first);
        value.makeOwnCopy();
        qlist::appendValueColumn(first, value, c.ref(0), true, false);
    }
    if (c.has(1))
        qlist::appendValueColumn(first, c.arg(1), c.ref(1), false, false);
    if (c.final)
        if (qlist* l = CALClistOf(first))
            l->unloadRow();
    return 0;
}

// 158: the first argument as a list with the rows of the later ones appended.
int listOf(CALCcall& c)
{
    fldvalbuf& first = c.result();
    if (c.op.argState == -1) {
        c.op.argState = 1;
        if (first.type() != fftList) {
            fldvalbuf value;
            value.assign(first);
            value.makeOwnCopy();
            qlist::appendValueColumn(first, value, c.ref(0), true, false);
        }
        qlist::appendRowsFrom(first, first, true);
    }
    if (!c.has(1))
        return 0;
    int err = qlist::appendRowsFrom(first, c.arg(1), false);
    return err == 1 ? 0 : err;
}

// 153: the variable's list filled with the locale settings, one row each.
int localeList(CALCcall& c)
{
    if (!c.ref(0)) {
        c.result().setLong(0);
        return 0;
    }
    static const LSTcolumnDesc columns[] = {{fftChar, 0, 255, 25292}, {fftEmpty, 0, 0, 0}};
    qlist* list = qlist::newFromDef(columns);
    std::vector<std::string> lines;
    LOCdescribe(lines);
    for (const std::string& line : lines) {
        int32_t row = 0;
        if (list->addRow(&row))
            break;
        fldvalbuf cell;
        CALCsetText(cell, line);
        list->putColVal(row, 1, cell);
    }
    fldvalbuf value;
    value.setList(list, true, false);
    int err = CALCassignVariable(c, 0, value);
    c.result().setLong(err ? 0 : 1);
    return 0;
}

}  // namespace

void CALCreleaseTemporaries(calcstate& st)
{
    delete st.temps;
    st.temps = nullptr;
}

void CALCaddListFunctions(CALCfunction* t)
{
    t[40] = listCell;
    t[41] = listCell;
    t[79] = totalOver;
    t[153] = localeList;
    t[157] = rowOf;
    t[158] = listOf;
}
