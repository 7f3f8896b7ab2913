// The list work of the service operations: values merged from one list into another, lists
// copied column by column name, and the property list of an object. See designsvc.h.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>


#include "calc/valueref.h"
#include "core/strings.h"
#include "core/texts.h"
#include "notation/designcalls.h"
#include "notation/designsvc.h"
#include "notation/designsvcops.h"
#include "notation/errnums.h"
#include "notation/params.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Column types that hold lists, rows or objects: they are copied by their own columns' names.
constexpr int32_t typeRow = 36;
// These types also need the subtype and class check in sameDefinition, and their contents are
// merged column by column instead of being put as one value.
bool isNested(int32_t type) { return type == fftList || type == typeRow || type == fftObject; }

// The list or row a cell holds; null when it holds none.
qlist* cellList(qlist& list, int32_t row, int column)
{
    fldval* cell = list.getColValRef(row, column, true);
    if (!cell || cell->type() != fftList)
        return nullptr;
    return cell->getList(false, true, false);
}

// Plain columns match on type alone, so two character columns of different lengths count as the
// same. Nested ones must also agree in subtype and class name, because their inner columns are
// copied too.
bool sameDefinition(qlist& a, int ca, qlist& b, int cb)
{
    fftdesc ta, tb;
    a.getColumnType(ca, ta);
    b.getColumnType(cb, tb);
    if (ta.type != tb.type)
        return false;
    if (!isNested(ta.type))
        return true;
    if (ta.subtype != tb.subtype)
        return false;
    str255 classA, classB;
    a.getColumnClass(ca, classA);
    b.getColumnClass(cb, classB);
    return classA.compare(classB, true) == 0;
}

// A row counts as a list of one line, so the loops below can treat both alike.
int32_t rowCountOf(qlist& list) { return list.isRow() ? 1 : list.rowCount(); }

}  // namespace

// Appends the source's rows to a target list, or writes them into a target row, using only columns
// whose name and definition match. Target columns without a partner are not written. Returns 0, or
// the error that stopped the copy; rows added before it stay in the target.
int NOTcopyListByNames(qlist& source, qlist& target)
{
    struct pair {
        int from, to;
        bool nested;
    };
    // The column matching does not depend on the row, so it is done once here and reused for every
    // row.
    std::vector<pair> pairs;
    for (int c = 1; c <= source.colCount(); ++c) {
        str255 name;
        source.getColumnName(c, 0, name);
        // Columns count from 1, so 0 marks an unnamed column and the test below drops it.
        const int t = name.length() ? target.findColumnByName(name) : 0;
        if (t <= 0 || !sameDefinition(source, c, target, t))
            continue;
        fftdesc type;
        source.getColumnType(c, type);
        pairs.push_back({c, t, isNested(type.type)});
    }
    const int32_t rows = rowCountOf(source);
    for (int32_t r = 1; r <= rows; ++r) {
        int32_t row = 1;
        if (!target.isRow()) {
            // A row that cannot be added, or lands elsewhere, stops the copy with its error.
            const int error = target.addRow(&row);
            if (error || row != target.rowCount())
                return error ? error : 1;
        }
        for (const pair& p : pairs) {
            if (p.nested) {
                qlist* from = cellList(source, r, p.from);
                qlist* to = cellList(target, row, p.to);
                // The recursion adds to the list already in the target cell. If either cell holds
                // no list, the column is passed over without an error.
                if (from && to)
                    if (int error = NOTcopyListByNames(*from, *to))
                        return error;
                continue;
            }
            fldvalbuf value;
            source.getColVal(r, p.from, 127, 0, value);
            value.makeOwnCopy();
            target.putColVal(row, p.to, value);
        }
    }
    return 0;
}

// Pairs rows by equal values in column 1, then copies the first line of the list in column 2 of
// the source row over that of the target row. Columns pair by position here, not by name.
void NOTmergeListValues(qlist& source, qlist& target)
{
    // The last target row matched; the search only moves forward from it. With source keys A, B
    // and target keys B, A, A matches row 2 and B then finds nothing. A key without a match leaves
    // this unchanged, so later keys can still match.
    int32_t after = 0;
    for (int32_t s = 1; s <= rowCountOf(source); ++s) {
        fldvalbuf key;
        source.getColVal(s, 1, 127, 0, key);
        for (int32_t t = after + 1; t <= rowCountOf(target); ++t) {
            fldvalbuf other;
            target.getColVal(t, 1, 127, 0, other);
            if (key.compare(other) != 0)
                continue;
            after = t;
            qlist* from = cellList(source, s, 2);
            qlist* to = cellList(target, t, 2);
            // The target row is already used up at this point, even though nothing is copied into
            // it.
            if (!from || !to)
                break;
            // With 5 columns against 3, only the first 3 are considered.
            const int columns = std::min<int>(from->colCount(), to->colCount());
            for (int c = 1; c <= columns; ++c) {
                if (!sameDefinition(*from, c, *to, c))
                    continue;
                fftdesc type;
                from->getColumnType(c, type);
                if (isNested(type.type)) {
                    str255 a, b;
                    from->getColumnName(c, 0, a);
                    to->getColumnName(c, 0, b);
                    qlist* inner = cellList(*from, 1, c);
                    qlist* outer = cellList(*to, 1, c);
                    // Nested columns must also agree in name, unlike plain ones. Their rows are
                    // appended, so merging twice adds them twice.
                    if (a.compare(b, true) == 0 && inner && outer)
                        NOTcopyListByNames(*inner, *outer);
                    continue;
                }
                fldvalbuf value;
                from->getColVal(1, c, 127, 0, value);
                value.makeOwnCopy();
                to->putColVal(1, c, value);
            }
            break;
        }
    }
}

void NOTobjectPropertyList(fldval& result)
{
    const LSTcolumnDesc columns[] = {{fftChar, 0, 255, NOTtextPropertyName},
                                     {fftChar, 0, RECDEFmaxLength, NOTtextPropertyValue},
                                     {fftBool, 0, 0, NOTtextPropertyAssignable},
                                     {20, 0, 0, 0}};
    qlist* list = qlist::newFromDef(columns);
    // Without the defined list the caller still receives a list, just one without these columns.
    if (!list) {
        result.setList(new qlist(LSTstandard), true, false);
        return;
    }
    // Only objects of external components list properties; no such object is made here, so the
    // list keeps its columns and no rows.
    result.setList(list, true, false);
}

bool NOTdesignListOp(int32_t op, notationparams& params, fldval& result)
{
    switch (op) {
    case 108: NOTobjectPropertyList(result); return true;
    case 134: {
        fldvalbuf sourceValue;
        params.get(3, sourceValue);
        qlist* source = sourceValue.type() == fftList ? sourceValue.getList(false, true, false) : nullptr;
        FVALREF ref;
        fldvalbuf holder;
        qlist* target = NOTparamListRef(params, 4, ref, holder);
        // Parameter 4 is written back only after a merge; if either parameter gives no list, it is
        // left alone.
        if (source && target) {
            NOTmergeListValues(*source, *target);
            NOTputParam(params, 4, holder);
        }
        // The answer is 1 whether or not anything was merged.
        result.setLong(1);
        return true;
    }
    // The result is left untouched, so the caller can tell that the operation was not handled
    // here.
    default: return false;
    }
}
