// The notation of string grids (its names are texts 26000 + id): counts, fixed counts, default
// sizes, column widths, the current cell, colours, scroll tips, append rows, read-only columns and
// the data name. What is not the grid's own goes to the properties every field has.
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fields/attributes.h"
#include "fields/fldnums.h"
#include "listfields/gridvalues.h"
#include "notation/params.h"
#include "listfields/celleditors.h"
#include "listfields/stringgrid.h"

namespace {

// The sizes in use are stored before loadSizes runs for the counts as they now stand, so a caller
// sets its new count or default size first and calls this last.
void relayout(fldstrgrid& g)
{
    g.storeSizes();
    g.loadSizes(g.columnCount, g.rowCount);
    g.layoutPanes();
    g.updateScrollRanges();
    g.redrawAll(false);
}

// Joins the widths with commas and no spaces, in the form setWidths reads back: widths of 40, 60
// and 40 give "40,60,40", and a grid without columns gives an empty text.
std::string widthsText(fldstrgrid& g)
{
    std::string out;
    for (int32_t c = 0; c < g.columnCount; ++c)
        out += (c ? "," : "") + std::to_string(g.columnWidth(c));
    return out;
}

// The parts of the text go to the columns in order, and an empty or blank part means the default
// width: with a default of 40, "50,,70" sets 50, 40 and 70. A part without a leading number counts
// as 0, as strtol reads it. Columns past the end of the text keep their widths.
void setWidths(fldstrgrid& g, fldval& value)
{
    str255 t;
    value.getChar(t);
    std::stringstream parts(std::string(t.cstring(STRtagOs), size_t(t.length())));
    std::string part;
    for (int32_t c = 0; std::getline(parts, part, ','); ++c) {
        // Sizes are 16-bit: a larger width would wrap to a negative one.
        const long width = part.find_first_not_of(' ') == std::string::npos ? g.defaultColumnWidth
                                                                              : std::strtol(part.c_str(), nullptr, 10);
        // The clamp works on the long before it is narrowed: 40000 becomes 32767 and -5 becomes 0.
        // A new layout is asked for with the grid's last column, so a full list of widths does not
        // lay out once per column.
        g.setColumnWidth(c, int32_t(std::clamp(width, 0L, long(GRIDmostSize))), c == g.columnCount - 1);
    }
    g.storeSizes();
}

// A boolean member: get, set, can assign.
bool flag(bool& member, int op, fldval* value, fldval& result, bool assignable = true)
{
    if (op == FLDopGet)
        return GRIDyes(result, member);
    if (op == FLDopCanAssign)
        return GRIDyes(result, assignable);
    int32_t n = 0;
    // The number has to be read before the member is touched, so a refused or unreadable value
    // leaves the setting as it was.
    if (op != FLDopAssign || !assignable || !GRIDnumberOf(value, n))
        return GRIDyes(result, false);
    member = n != 0;
    return GRIDyes(result, true);
}


// The colour travels as a signed number with its bits unchanged: 0x80000031 is read as
// -2147483599, and assigning that number gives 0x80000031 again.
bool colour(uint32_t& member, fldstrgrid& g, int op, fldval* value, fldval& result)
{
    return GRIDwholeAttribute(int32_t(member), op, value, result, true, [&](int32_t n) {
        member = uint32_t(n);
        g.redrawAll(false);
        return true;
    });
}

// Method 965: with a column, whether it takes input; with a column and a flag, sets it.
bool columnEditable(fldstrgrid& g, notationparams& params, fldval& result)
{
    fldval given, flagValue;
    int32_t column = 0;
    // The column is checked here because it indexes readOnlyColumns below.
    if (params.count() < 1 || !params.get(1, given) || !GRIDnumberOf(&given, column) || column < 1 || column > 255)
        return GRIDyes(result, false);
    if (params.count() == 1)
        return GRIDyes(result, g.columnEditable(column));
    int32_t on = 0;
    params.get(2, flagValue);
    GRIDnumberOf(&flagValue, on);
    // The flag is stored inverted: parameters 3 and 0 mark column 3 as read-only, 3 and 1 open it
    // for input.
    g.readOnlyColumns[size_t(column)] = on == 0;
    // The editor belongs to the current cell, so a change to another column does not concern it.
    if (column == g.currentColumn)
        g.updateEditorState();
    return GRIDyes(result, true);
}

bool defaultSize(fldstrgrid& g, bool rows, int op, fldval* value, fldval& result)
{
    return GRIDwholeAttribute(rows ? g.defaultRowHeight : g.defaultColumnWidth, op, value, result, true, [&](int32_t n) {
        // Zero and negative sizes are refused, while sizes that are too large are cut to
        // GRIDmostSize, which keeps the 16-bit casts below from wrapping.
        if (n <= 0)
            return false;
        n = std::min(n, GRIDmostSize);
        // Sizes kept apart from the default take the new default too.
        if (rows && !g.uniformRows)
            for (gridsize& s : g.rowItems)
                s.size = int16_t(n);
        if (!rows && !g.uniformColumns)
            for (gridsize& s : g.columnItems)
                s.size = int16_t(n);
        (rows ? g.defaultRowHeight : g.defaultColumnWidth) = n;
        // The scroll unit of the changed direction follows the new default; the other direction
        // keeps its own.
        if (rows)
            g.setScrollUnits(g.hUnit, n);
        else
            g.setScrollUnits(n, g.vUnit);
        relayout(g);
        return true;
    });
}

}  // namespace

// Returning false means the property is not served here, so the caller can try elsewhere. The same
// entry handles get, assign and can-assign, told apart by op.
bool GRIDstringGridAttribute(fldstrgrid& g, int id, int op, fldval* value, fldval& result, notationparams* params)
{
    const bool transposed = g.isTransposed();
    // Counts and the current cell answer for the list as it is now.
    g.syncFromList(false);
    switch (id) {
    case GRIDpropUserSizesColumns: return flag(g.userSizesColumns, op, value, result);
    case GRIDpropHorzScrollBar:
        // A transposed grid answers this property itself: 0 for a get, a refusal for the rest.
        // Other grids leave it to the properties of every field.
        if (!transposed)
            return false;
        if (op == FLDopGet)
            result.setLong(0);
        else
            GRIDyes(result, false);
        return true;
    case GRIDpropDataName:
        return FLDdataNameAttribute(g.context, g.dataRef, op, value, result, [&g](const FVALREF& ref) {
            g.dataRef = ref;
            g.refreshData(true);
        });
    case GRIDpropAppendRows: return flag(g.appendRows, op, value, result, !transposed);
    case GRIDpropColumnWidths:
        if (op == FLDopGet) {
            const std::string text = widthsText(g);
            result.setCharData(STRtagOs, text.data(), int32_t(text.size()), 0);
            return true;
        }
        if (op == FLDopCanAssign)
            return GRIDyes(result, !g.inDesign());
        // Widths can be read in design mode but not assigned there, in line with the can-assign
        // answer above.
        if (op != FLDopAssign || g.inDesign() || !value)
            return GRIDyes(result, false);
        setWidths(g, *value);
        return GRIDyes(result, true);
    case GRIDpropCurrentColumn:
        return GRIDwholeAttribute(g.currentColumn, op, value, result, true, [&g](int32_t n) {
            // A number past the column count is refused before setCurrentCell is asked, and
            // setCurrentCell can still refuse the move itself. The current row is kept.
            return n <= g.columnCount && g.setCurrentCell(g.currentRow, n, true, false);
        });
    case GRIDpropCurrentRow:
        return GRIDwholeAttribute(g.currentRow, op, value, result, true, [&g](int32_t n) {
            return n <= g.rowCount && g.setCurrentCell(n, g.currentColumn, true, false);
        });
    case GRIDpropFixedColumns:
        return GRIDwholeAttribute(g.fixedColumns, op, value, result, !transposed, [&g](int32_t n) {
            g.fixedColumns = std::clamp(n, 0, GRIDmostColumns);
            relayout(g);
            return true;
        });
    case GRIDpropFixedRows:
        return GRIDwholeAttribute(g.fixedRows, op, value, result, !transposed, [&g](int32_t n) {
            g.fixedRows = std::clamp(n, 0, GRIDmostRows);
            relayout(g);
            return true;
        });
    case GRIDpropColumnWidth: return defaultSize(g, false, op, value, result);
    case GRIDpropRowHeight: return defaultSize(g, true, op, value, result);
    case GRIDpropRowCount:
        return GRIDwholeAttribute(g.rowCount, op, value, result, true, [&g](int32_t n) {
            // At least one row remains: assigning 0 gives a row count of 1.
            g.rowCount = std::clamp(n, 1, GRIDmostRows);
            relayout(g);
            return true;
        });
    case GRIDpropColumnCount:
        return GRIDwholeAttribute(g.columnCount, op, value, result, true, [&g](int32_t n) {
            g.columnCount = std::clamp(n, 1, GRIDmostColumns);
            relayout(g);
            return true;
        });
    // This and the next property report the same counts as the two above, but refuse assignment.
    case GRIDpropColumns: return GRIDwholeAttribute(g.columnCount, op, value, result, false, [](int32_t) { return false; });
    case GRIDpropRows: return GRIDwholeAttribute(g.rowCount, op, value, result, false, [](int32_t) { return false; });
    case GRIDpropLineColour: return colour(g.gridLineColour, g, op, value, result);
    case GRIDpropBackColour: return colour(g.gridBackColour, g, op, value, result);
    case GRIDpropHorzTips:
    case GRIDpropVertTips: {
        const bool served = flag(id == GRIDpropHorzTips ? g.horzTips : g.vertTips, op, value, result);
        if (op == FLDopAssign)
            g.updateScrollRanges();
        return served;
    }
    case GRIDpropColumnEditable:
        // The method arrives as a get whether it reads or sets; columnEditable tells the two apart
        // by the number of parameters.
        if (op != FLDopGet || !params)
            return false;
        return columnEditable(g, *params, result);
    case GRIDpropEntryOption:
        if (!flag(g.entryOption, op, value, result))
            return false;
        // An editor that already exists takes the new setting at once. One bit is changed and its
        // other options stay as they are.
        if (op == FLDopAssign && g.editor)
            g.editor->options = g.entryOption ? g.editor->options | EDoNoEditMenu : g.editor->options & ~uint32_t(EDoNoEditMenu);
        return true;
    default: return false;
    }
}
