// print/repposition: report print positions in list rows.
#include "print/repposition.h"

#include <memory>

#include "core/errors.h"

#include "library/instance.h"
#include "notation/instanceitem.h"
#include "notation/item.h"
#include "print/document.h"
#include "print/positionconvert.h"
#include "print/prinums.h"
#include "print/repinst.h"
#include "print/repinstnotation.h"
#include "print/reportprinter.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// REPpositionListCall returns this when the row holds no position or the id is not one that can be
// read; the result is then left as it came.
constexpr int layerAbsent = 1;
// Highest mode a list row may hold. REPareaFromParams also takes the page rectangle modes above
// it, but converts them and then checks against this limit again.
constexpr std::int32_t lastMode = PRImodeArea;

// The running report an item reference value stands for; null when none.
repprintobj* printerOfValue(fldval& v)
{
    // Each step guards the next: a value of another type gives no item, and an item that fails
    // NOTisItem is not looked up as an instance.
    notationitem* item = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    instlevel* level = item && NOTisItem(item) ? INSTgetFromObject(item) : nullptr;
    return level ? REPprinterOfLevel(level) : nullptr;
}

// Methods speak in measurements while PRIposition is kept in whole micrometres; measurements
// coming in pass through here and those going out through setMeasure.
std::int32_t microns(fldval& v)
{
    const double m = v.getNum();
    std::int32_t out = 0;
    PRImeasureToMicrons(&m, out);
    return out;
}

void setMeasure(fldval& result, std::int32_t value)
{
    double m = 0;
    PRImicronsToMeasure(value, m);
    result.setNum(m, 4);
}

void giveInstance(fldval& result, repprintobj* p)
{
    // An area can outlive its report, so REPisActivePrinter has to be asked before p->instance is
    // read. A report that has ended gives an empty reference.
    if (p && REPisActivePrinter(p) && p->instance)
        result.setItemRef(INSTnewItemRef(p->instance, nullptr, 0), true);
    else
        NOTsetEmptyRef(result);
}

// One reference and eight integers make the nine columns of REPposColumns, in the order
// REPareaFromRow and REPareaToRow use. The fftEmpty entry ends the table and is not a column.
const LSTcolumnDesc positionColumns[] = {{fftItemRef, 0, 0, 0}, {fftInteger, 0, 0, 0}, {fftInteger, 0, 0, 0},
                                         {fftInteger, 0, 0, 0}, {fftInteger, 0, 0, 0}, {fftInteger, 0, 0, 0},
                                         {fftInteger, 0, 0, 0}, {fftInteger, 0, 0, 0}, {fftInteger, 0, 0, 0},
                                         {fftEmpty, 0, 0, 0}};

qlist* newPositionList()
{
    qlist* list = qlist::newFromDef(positionColumns);
    if (!list)
        ERRoutOfMemory("Repprin2", 228);
    return list;
}

}  // namespace

bool REPareaFromRow(qlist& list, std::int32_t row, repprintarea& out)
{
    // The columns up to the left (column 7) are required; height and width may be missing.
    if (list.rowCount() < 1 || row < 1 || row > list.rowCount() || list.colCnt() <= 6)
        return false;
    // One element more than there are columns, so that v[c] is column c; v[0] stays unused.
    fldvalbuf v[REPposColumns + 1];
    for (int c = 1; c <= REPposColumns && c <= list.colCnt(); ++c)
        list.getColVal(row, c, 127, 0, v[c]);
    const std::int32_t mode = v[2].getLong();
    if (mode < 0 || mode > lastMode)
        return false;
    repprintarea a;
    // A row without a running report is still a position: the printer is then null, and whatever
    // needs a document has to test for it.
    a.printer = printerOfValue(v[1]);
    a.pos.mode = mode;
    a.pos.areaId = std::uint32_t(v[3].getLong());
    a.pos.page = std::int16_t(v[4].getLong());
    a.pos.hpart = std::int16_t(v[5].getLong());
    a.pos.top = v[6].getLong();
    a.pos.left = v[7].getLong();
    // A missing height or width column counts as 0.
    const std::int32_t height = list.colCnt() > 7 ? v[8].getLong() : 0;
    const std::int32_t width = list.colCnt() > 8 ? v[9].getLong() : 0;
    // Bottom and right are inclusive. Top 1000 with height 500 gives bottom 1499, and height 0
    // gives a bottom one less than the top.
    a.pos.bottom = a.pos.top + height - 1;
    a.pos.right = a.pos.left + width - 1;
    // The caller's area is written only here, so a refused row leaves it as it was.
    out = a;
    return true;
}

bool REPareaToRow(const repprintarea& a, qlist& list, std::int32_t row)
{
    // A list without rows and without the columns of a position gets them.
    if (list.colCnt() < REPposColumns && (list.isRow() || list.rowCount() == 0)) {
        // Within this block the name hides the row number parameter. It keeps whether the list was
        // a row, which is put back after the columns are taken over.
        const bool row = list.isRow();
        std::unique_ptr<qlist> fresh(newPositionList());
        if (list.copyFrom(*fresh) != 0)
            return false;
        list.setIsRow(row);
    }
    // A list that has rows but too few columns is not restructured above, and is refused here with
    // its contents untouched.
    if (list.colCnt() < REPposColumns || row < 1)
        return false;
    // A plain list grows until the row exists: with 2 rows, writing row 5 adds three. A row
    // variable has its single row already and is never grown.
    while (!list.isRow() && list.rowCount() < row)
        if (list.addRow() != 0)
            return false;
    fldvalbuf v;
    giveInstance(v, a.printer);
    bool ok = list.putColVal(row, 1, v) == 0;
    // The sizes are worked back from the inclusive edges: top 1000 and bottom 1499 give height
    // 500, the value REPareaFromRow started from.
    const std::int32_t numbers[] = {a.pos.mode, std::int32_t(a.pos.areaId), a.pos.page, a.pos.hpart, a.pos.top,
                                    a.pos.left, a.pos.bottom - a.pos.top + 1, a.pos.right - a.pos.left + 1};
    // Column 1 took the instance, so numbers[0] belongs to column 2. The first failed write ends
    // the loop, and columns written before it keep their new values.
    for (int c = 2; ok && c <= REPposColumns; ++c) {
        fldvalbuf n;
        n.setLong(numbers[c - 2]);
        ok = list.putColVal(row, c, n) == 0;
    }
    return ok;
}

qlist* REPareaToList(const repprintarea& area)
{
    // The pointer owns the list until release, so a row that cannot be written frees it and the
    // caller gets null.
    std::unique_ptr<qlist> list(newPositionList());
    if (!REPareaToRow(area, *list, 1))
        return nullptr;
    // It answers the position's parts, as a row made a position by its own method does.
    list->setPropertyObjectFlag(true);
    return list.release();
}

bool REPareaFromParams(fldval* const* values, int count, repprintarea& out)
{
    if (count < 1 || !values[0])
        return false;
    // Stricter than REPareaFromRow: the first parameter has to be a running report, or there is no
    // position.
    repprintobj* p = printerOfValue(*values[0]);
    if (!p)
        return false;
    // Indexed by parameter number, with n[0] unused. Parameters 1 to 4 are plain whole numbers, 5
    // to 8 are measurements turned into micrometres, and a missing or null one stays 0.
    std::int32_t n[9] = {};
    for (int k = 1; k < count && k <= 8; ++k)
        if (values[k])
            n[k] = k <= 4 ? values[k]->getLong() : microns(*values[k]);
    repprintarea a;
    a.printer = p;
    a.pos.mode = n[1];
    a.pos.areaId = std::uint32_t(n[2]);
    a.pos.page = std::int16_t(n[3]);
    a.pos.hpart = std::int16_t(n[4]);
    a.pos.top = n[5];
    a.pos.left = n[6];
    a.pos.bottom = n[5] + n[7] - 1;
    a.pos.right = n[6] + n[8] - 1;
    // A page's rectangle (modes 7 to 12) is the page's own, from the printer's document.
    if (a.pos.mode > lastMode && a.pos.mode <= PRImodePageRects) {
        // The page and part name the page: a place on its paper until then.
        const std::int32_t rectangle = a.pos.mode;
        a.pos.mode = PRImodePaper;
        // The document is asked for only while the report is running; a page rectangle cannot be
        // found without one.
        PRIdocument* d = REPisActivePrinter(p) ? p->document() : nullptr;
        if (!d || PRIconvertPosition(*d, a.pos, rectangle) != 0)
            return false;
    }
    const PRIposition& q = a.pos;
    // A flow position may leave page and part at 0, while every other mode needs both from 1 up.
    // The test comes after the conversion, so it also judges a converted rectangle.
    if (q.mode < 0 || q.mode > lastMode || q.page < 0 || q.hpart < 0 || (q.mode != PRImodeFlow && (q.page < 1 || q.hpart < 1)))
        return false;
    out = a;
    return true;
}

bool REPareaFromList(qlist& list, repprintarea& out)
{
    // A list with no current line reports a row below 1; its first row is used then.
    return REPareaFromRow(list, list.curRow() < 1 ? 1 : list.curRow(), out);
}

bool REPareaNormalise(const repprintarea& area, PRIposition& out)
{
    PRIdocument* d = area.printer && REPisActivePrinter(area.printer) ? area.printer->document() : nullptr;
    if (!d)
        return false;
    // Both steps work on a copy, so a failure in either leaves the caller's out unchanged.
    PRIposition p = area.pos;
    if (PRIresolvePosition(*d, p) != 0)
        return false;
    // The target mode is chosen from the mode the position has once resolved, so the resolving
    // must come first.
    if (PRIconvertPosition(*d, p, p.mode == PRImodeFlow ? PRImodeBody : PRImodePrintable) != 0)
        return false;
    out = p;
    return true;
}

bool REPareaAttribute(repprintarea& a, int id, int operation, fldval* value, fldval* second, fldval& result,
                      bool& changed)
{
    // Cleared before anything else, so that every early return reports an unchanged position.
    changed = false;
    PRIposition& p = a.pos;
    if (operation == REPopCanAssign) {
        // The whole position, the making from parameters and the move fall outside these ranges.
        // For them the call goes unanswered instead of giving a false result.
        const bool assignable = id == REPidPosInstance || (id >= REPidPosMode && id <= REPidPosObject) ||
                                (id >= REPidPosTop && id <= REPidPosWidth) ||
                                (id >= REPidPosNormalPage && id <= REPidPosNormalTop);
        if (!assignable)
            return false;
        NOTsetBool(result, true);
        return true;
    }
    if (operation == REPopGet) {
        switch (id) {
        case REPidPosWhole: result.setList(REPareaToList(a), true, true); return true;
        case REPidPosInstance: giveInstance(result, a.printer); return true;
        case REPidPosMode: result.setLong(p.mode); return true;
        case REPidPosPart: result.setLong(p.hpart); return true;
        case REPidPosPage: result.setLong(p.page); return true;
        case REPidPosObject: result.setLong(std::int32_t(p.areaId)); return true;
        case REPidPosTop: setMeasure(result, p.top); return true;
        case REPidPosLeft: setMeasure(result, p.left); return true;
        case REPidPosHeight: setMeasure(result, p.bottom - p.top + 1); return true;
        case REPidPosWidth: setMeasure(result, p.right - p.left + 1); return true;
        case REPidPosNormalPage:
        case REPidPosNormalLeft:
        case REPidPosNormalTop: {
            // The three ids share one normalisation, and n is read only when it succeeded;
            // otherwise the answer is 0.
            PRIposition n;
            const bool ok = REPareaNormalise(a, n);
            if (id == REPidPosNormalPage)
                result.setLong(ok ? n.page : 0);
            else
                setMeasure(result, !ok ? 0 : id == REPidPosNormalLeft ? n.left : n.top);
            return true;
        }
        case REPidPosMove: {
            // The move arrives as a get because it is a method call with two arguments, across and
            // down. It is refused unless the report is running with a document.
            const bool ok = value && second && a.printer && REPisActivePrinter(a.printer) && a.printer->document();
            if (ok) {
                const std::int32_t dx = microns(*value), dy = microns(*second);
                // Opposite edges shift by the same amount, so the size stays: left 2000 and right
                // 2999 moved by 500 become 2500 and 3499, still 1000 wide.
                p.left += dx;
                p.right += dx;
                p.top += dy;
                p.bottom += dy;
                // Tells the caller to store the position although the operation was a get;
                // REPpositionListCall writes the row back because of it.
                changed = true;
            }
            NOTsetBool(result, ok);
            return true;
        }
        default: return false;
        }
    }
    if (operation != REPopAssign || !value)
        return false;
    bool ok = true;
    switch (id) {
    case REPidPosInstance: {
        repprintobj* printer = printerOfValue(*value);
        ok = printer != nullptr;
        // Only the report changes; the numbers stay as they are and are from now on read against
        // the new report's document.
        if (ok)
            a.printer = printer;
        break;
    }
    case REPidPosMode: {
        // The same place in another mode, through the printer's document.
        PRIdocument* d = a.printer && REPisActivePrinter(a.printer) ? a.printer->document() : nullptr;
        const std::int32_t mode = value->getLong();
        // The conversion runs on a copy, so a mode that cannot be reached leaves the position as
        // it was.
        PRIposition q = p;
        ok = d && mode >= PRImodeFlow && mode <= PRImodePageRects && PRIconvertPosition(*d, q, mode) == 0;
        if (ok)
            p = q;
        break;
    }
    case REPidPosNormalPage:
    case REPidPosNormalLeft:
    case REPidPosNormalTop: {
        // The normalised position with the part changed.
        PRIposition n;
        ok = REPareaNormalise(a, n);
        if (ok && id == REPidPosNormalPage) {
            const std::int32_t page = value->getLong();
            // Going to another page restarts at its first horizontal part; a number below 1 does
            // not change the page.
            if (page > 0)
                n.page = std::int16_t(page), n.hpart = 1;
        } else if (ok) {
            (id == REPidPosNormalLeft ? n.left : n.top) = microns(*value);
        }
        // The whole normalised position replaces the old one, its mode included, not just the part
        // that was assigned.
        if (ok)
            p = n;
        break;
    }
    case REPidPosPart: p.hpart = std::int16_t(value->getLong()); break;
    case REPidPosPage: p.page = std::int16_t(value->getLong()); break;
    case REPidPosObject: p.areaId = std::uint32_t(value->getLong()); break;
    case REPidPosTop: {
        const std::int32_t top = microns(*value);
        // The bottom has to be moved while p.top still holds the old value. With top 1000 and
        // bottom 1499, a new top of 3000 adds 2000 and gives 3499, so the height stays 500.
        p.bottom += top - p.top;
        p.top = top;
        break;
    }
    case REPidPosLeft: {
        const std::int32_t left = microns(*value);
        p.right += left - p.left;
        p.left = left;
        break;
    }
    // Sizing keeps the top and moves the bottom: top 1000 with a height of 250 gives 1249.
    case REPidPosHeight: p.bottom = p.top + microns(*value) - 1; break;
    case REPidPosWidth: p.right = p.left + microns(*value) - 1; break;
    default: return false;
    }
    // From here the id counts as answered, so the function returns true even for a failed
    // assignment; the result value carries the success.
    changed = ok;
    NOTsetBool(result, ok);
    return true;
}

int REPpositionListCall(qlist& list, int method, fldval* arguments, int count, fldval& result)
{
    // A row variable has one row. A list uses its current row, or row 1 when there is none.
    const std::int32_t row = list.isRow() || list.curRow() < 1 ? 1 : list.curRow();
    repprintarea a;
    if (method == REPidPosFromParams) {
        bool ok = false;
        if (count > 0) {
            // Room for the instance and its eight numbers; further arguments are ignored.
            fldval* values[9] = {};
            for (int k = 0; k < count && k < 9; ++k)
                values[k] = &arguments[k];
            // The parameters are read in full before the row is touched, so bad ones leave the
            // list as it was.
            ok = REPareaFromParams(values, count, a) && REPareaToRow(a, list, row);
        } else {
            // Without parameters nothing is written: the call just tests whether the row already
            // holds a position.
            ok = REPareaFromRow(list, row, a);
        }
        // A row that holds a position answers the position's parts from now on.
        if (ok)
            list.setPropertyObjectFlag(true);
        NOTsetBool(result, ok);
        return 0;
    }
    if (!REPareaFromRow(list, row, a))
        return layerAbsent;
    bool changed = false;
    // The position is read from the row afresh for each call. The two arguments matter to the move
    // alone; the other ids ignore them.
    if (!REPareaAttribute(a, method, REPopGet, count > 0 ? &arguments[0] : nullptr, count > 1 ? &arguments[1] : nullptr,
                          result, changed))
        return layerAbsent;
    if (changed)
        REPareaToRow(a, list, row);
    return 0;
}
