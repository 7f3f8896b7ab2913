// The data grid's notation (names: texts 26000 + id): header texts, null and binary display, drop
// lines, automatic row heights and the line limit, column definitions and the attributes of the
// design column. What is not its own is the string grid's.
#include <algorithm>
#include <string>

#include "fields/attributes.h"
#include "fields/fldnums.h"
#include "listfields/datagrid.h"
#include "listfields/gridvalues.h"
#include "notation/params.h"

namespace {

// A whole-number property whose setter always takes the number.
bool wholeNumber(int32_t member, int op, fldval* value, fldval& result, bool assignable, const auto& set)
{
    return GRIDwholeAttribute(member, op, value, result, assignable, [&](int32_t n) {
        set(n);
        return true;
    });
}

// A flag that redraws everything with erase when it changed.
bool displayFlag(flddatagrid& g, bool& member, int op, fldval* value, fldval& result)
{
    if (op == FLDopGet)
        return GRIDyes(result, member);
    if (op == FLDopCanAssign)
        return GRIDyes(result, true);
    int32_t n = 0;
    if (op != FLDopAssign || !GRIDnumberOf(value, n))
        return GRIDyes(result, false);
    if (member != (n != 0)) {
        member = n != 0;
        g.redrawAll(true);
        g.loadEditor();
    }
    return GRIDyes(result, true);
}


// The attributes of the design column (998 ... 1046 but 1004 and 1005): set only with column
// definitions on; the record is kept in the size list.
bool isDesignAttribute(int id)
{
    switch (id) {
    case DGRIDpropColumnAlignment:
    case DGRIDpropColumnEditorKind:
    case DGRIDpropColumnChoices:
    case DGRIDpropColumnEnterable:
    case DGRIDpropColumnBackColour:
    case DGRIDpropColumnTextColour:
    case DGRIDpropColumnListColumn:
    case DGRIDpropColumnComponent:
    case DGRIDpropColumnHeaderBack:
    case DGRIDpropColumnHeaderText:
    case DGRIDpropColumnEnabled: return true;
    default: return false;
    }
}

bool designAttribute(flddatagrid& g, int id, int op, fldval* value, fldval& result)
{
    // Every other id is the string grid's or the field's: leave it to them.
    if (!isDesignAttribute(id))
        return false;
    if (op == FLDopCanAssign)
        return GRIDyes(result, g.columnDefinitions);
    if (op != FLDopGet && op != FLDopAssign)
        return false;
    if (op == FLDopAssign && (!g.columnDefinitions || !value))
        return GRIDyes(result, false);
    gridsize& s = g.designRecord();
    int32_t n = 0;
    const bool numeric = GRIDnumberOf(value, n);
    const bool get = op == FLDopGet;
    auto number = [&](auto& member) {
        if (get)
            result.setLong(int32_t(member));
        else
            member = static_cast<std::remove_reference_t<decltype(member)>>(n);
        return get || numeric;
    };
    auto boolean = [&](bool& member) {
        if (get)
            GRIDyes(result, member);
        else
            member = n == 1;
        return get || numeric;
    };
    auto text = [&](std::string& member, size_t most) {
        if (get)
            GRIDsetText(result, member);
        else
            member = GRIDtextOf(*value).substr(0, most);
        return true;
    };
    bool taken = false;
    switch (id) {
    case DGRIDpropColumnAlignment: taken = number(s.alignment); break;
    case DGRIDpropColumnEditorKind: taken = number(s.editorKind); break;
    case DGRIDpropColumnChoices: taken = text(s.text, 255); break;
    case DGRIDpropColumnEnterable: taken = boolean(s.editable); break;
    case DGRIDpropColumnBackColour: taken = number(s.backColour); break;
    case DGRIDpropColumnTextColour: taken = number(s.textColour); break;
    case DGRIDpropColumnListColumn: taken = number(s.listColumn); break;
    case DGRIDpropColumnComponent: taken = text(s.component, DGRIDmostComponentName); break;
    case DGRIDpropColumnHeaderBack: taken = number(s.headerBackColour); break;
    case DGRIDpropColumnHeaderText: taken = number(s.headerTextColour); break;
    case DGRIDpropColumnEnabled: taken = boolean(s.enabled); break;
    default: return false;
    }
    if (get)
        return true;
    if (!taken)
        return GRIDyes(result, false);
    g.storeSizes();
    g.redrawAll(false);
    if (id == DGRIDpropColumnListColumn || g.designColumn == g.currentColumn - 1) {
        g.loadEditor();
        g.updateEditorState();
    }
    return GRIDyes(result, true);
}

// After automatic row heights or the line limit changed: the rows fitted again (outside design
// mode), the editor told whether it wraps, and everything drawn again.
void rowHeightsChanged(flddatagrid& g, bool changed)
{
    if (changed && !g.inDesign()) {
        if (!g.autoRowHeights) {
            g.rowItems.clear();
            g.uniformRows = true;
        }
        g.fitRowHeights();
        g.layoutPanes();
        g.updateScrollRanges();
    }
    g.setEditorWraps();
    g.redrawAll(false);
}

}  // namespace

bool GRIDdataGridAttribute(flddatagrid& g, int id, int op, fldval* value, fldval& result, notationparams* params)
{
    if (params && params->count() > 0)
        return false;  // calls with a subscript are the string grid's
    g.syncFromList(false);
    switch (id) {
    case DGRIDpropHeaderTexts:
        if (op == FLDopGet) {
            GRIDsetText(result, g.getHeaderTexts());
            return true;
        }
        if (op == FLDopCanAssign)
            return GRIDyes(result, true);
        if (op != FLDopAssign || !value)
            return GRIDyes(result, false);
        g.setHeaderTexts(GRIDtextOf(*value));
        g.redrawAll(false);
        return GRIDyes(result, true);
    case DGRIDpropShowEmptyText: return displayFlag(g, g.showEmptyText, op, value, result);
    case DGRIDpropBinaryAsText: return displayFlag(g, g.binaryText, op, value, result);
    case DGRIDpropAutoRowHeights:
        if (op != FLDopAssign)
            return displayFlag(g, g.autoRowHeights, op, value, result);
        {
            int32_t n = 0;
            if (!GRIDnumberOf(value, n))
                return GRIDyes(result, false);
            const bool changed = g.autoRowHeights != (n != 0);
            g.autoRowHeights = n != 0;
            rowHeightsChanged(g, changed);
            return GRIDyes(result, true);
        }
    case DGRIDpropLineLimit:
        return wholeNumber(g.lineLimit, op, value, result, true, [&g](int32_t n) {
            const uint8_t limit = uint8_t(std::clamp(n, 2, 100));
            const bool changed = limit != g.lineLimit;
            g.lineLimit = limit;
            rowHeightsChanged(g, changed);
        });
    case DGRIDpropSingleRecord:
        // A method: the one-line list shown down the grid.
        if (op == FLDopCanAssign || op == FLDopAssign)
            return GRIDyes(result, false);
        if (!g.enterSingleRecord(true))
            return GRIDyes(result, false);
        g.refreshData(true);
        return GRIDyes(result, true);
    case DGRIDpropDropLines:
        return wholeNumber(g.dropLines, op, value, result, true, [&g](int32_t n) {
            g.dropLines = int16_t(n >= DGRIDleastDropLines && n <= DGRIDmostDropLines ? n : DGRIDdefaultDropLines);
        });
    case DGRIDpropColumnDefinitions:
        if (op == FLDopGet)
            return GRIDyes(result, g.columnDefinitions);
        // A record's rows are the list's columns: they carry no column attributes.
        if (op == FLDopCanAssign)
            return GRIDyes(result, !g.singleRecord);
        {
            int32_t n = 0;
            if (op != FLDopAssign || g.singleRecord || !GRIDnumberOf(value, n))
                return GRIDyes(result, false);
            g.columnDefinitions = n == 1;
            if (!g.columnDefinitions)
                g.designColumn = 0;
            g.redrawAll(true);
            g.updateEditorState();
            return GRIDyes(result, true);
        }
    case DGRIDpropDesignColumn:
        return wholeNumber(g.designColumn + 1, op, value, result, true, [&g](int32_t n) {
            int32_t column = std::max(n - 1, 0);
            if (g.columnCount > 0)
                column = std::min(column, g.columnCount - 1);
            g.designColumn = int16_t(column);
            g.redrawAll(true);
        });
    case DGRIDpropDesignColumnWidth:
        return wholeNumber(g.columnWidth(g.designColumn), op, value, result, true, [&g](int32_t n) {
            g.setColumnWidth(g.designColumn, std::max(n, 0), true);
            g.storeSizes();
        });
    default: return designAttribute(g, id, op, value, result);
    }
}
