// The data grid's list levels and single-record mode. A list value held in a cell is opened in the
// same grid (a level, at most four below the grid's own list) and left again by a click on the
// corner cell; while a level is shown the grid's data name is set aside, so reloading from the
// variable does not replace the level's list, and grid column 1 is a header column of its own. In
// single-record mode a one-line list is shown down the grid: each row is a list column, its name
// in the fixed column and its value beside it; the mode lasts for the grid's life.
#include <algorithm>

#include "fields/attributes.h"
#include "fields/fldnums.h"
#include "listfields/celleditors.h"
#include "listfields/datagrid.h"
#include "listfields/gridnums.h"
#include "notation/services.h"
#include "os/input.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/wnd.h"
#include "rows/qlist.h"
#include "rows/recdef.h"

namespace {

// Level lists show wider columns than the grid's default; the header column is this text's width.
constexpr int32_t levelColumnWidth = 100, levelRowRoom = 5;
constexpr const char* headerColumnText = "WWWWW";

std::string dataRefText(flddatagrid& g, const FVALREF& ref)
{
    if (ref.isNull())
        return {};
    fldval name;
    FLDdataNameAttribute(g.context, ref, FLDopGet, nullptr, name, [](const FVALREF&) {});
    str255 t;
    name.getChar(t);
    t.convertCharset(STRtagOs);
    return std::string(t.cstring(STRtagOs), size_t(t.length()));
}

}  // namespace

void flddatagrid::showLevel(qlist* shown)
{
    rebuilding = true;
    gridlevel& entry = levels[size_t(level)];
    entry.list = shown;
    if (level == 0)
        entry.caption = dataRefText(*this, topDataRef.isNull() ? dataRef : topDataRef);
    // The levels' lists live inside the cells of the grid's own list, so that list is kept (and
    // still owned) until the grid returns to it.
    ownsList = false;
    list.setList(shown);
    columnOffset = 1;
    columnItems.clear();
    rowItems.clear();
    if (singleRecord) {
        rowCount = list.list() ? list.colCnt() : 0;
        columnCount = 2;
    } else {
        columnCount = (list.list() ? list.colCnt() : 0) + 1;
        rowCount = (list.list() ? list.rowCnt() : 0) + 1;
    }
    currentRow = singleRecord ? 1 : 2;
    currentColumn = 2;
    defaultColumnWidth = levelColumnWidth;
    const qfnt font = FLDfontOf(this);
    textHeight = GDIfontHeight(&font);
    defaultRowHeight = textHeight + levelRowRoom;
    const int32_t nameWidth = GDItextWidth(headerColumnText, uint16_t(5), &font);
    setColumnWidth(0, singleRecord && nameColumnWidth > 0 ? nameColumnWidth : nameWidth, false);
    fitRowHeights();
    layoutPanes();
    if (singleRecord || rowCount > fixedRows) {
        fldgrid::setCurrentCell(currentRow, currentColumn, true, true);
        loadEditor();
        updateEditorState();
    } else {
        hideEditor();
    }
    updateScrollRanges();
    redrawAll(false);
    listLevelChanged();
    rebuilding = false;
}

bool flddatagrid::openLevel()
{
    if (singleRecord || level >= DGRIDmostLevel || cellType(currentRow, currentColumn) != fftList)
        return false;
    fldval* v = cellValueAt(currentRow, currentColumn);
    qlist* inner = v ? v->getList(false, true, false) : nullptr;
    if (!inner)
        return false;
    gridlevel& here = levels[size_t(level)];
    here.list = list.list();
    here.returnLine = list.rowCnt() > 0 ? currentRow - fixedRows : -1;
    const std::string caption = headerText(currentColumn);
    if (level == 0) {
        // The grid's own data name waits while the levels are shown.
        topDataRef = dataRef;
        dataRef = FVALREF();
        topColumnWidth = defaultColumnWidth;
        topRowHeight = defaultRowHeight;
        topOwnsList = ownsList;
    }
    ++level;
    levels[size_t(level)].caption = caption;
    showLevel(inner);
    return true;
}

bool flddatagrid::leaveLevel()
{
    if (level <= 0 || singleRecord)
        return false;
    --level;
    if (level > 0) {
        showLevel(levels[size_t(level)].list);
        return true;
    }
    // Back at the grid's own list: its data name, sizes and header column as they were.
    dataRef = topDataRef;
    topDataRef = FVALREF();
    list.setList(levels[0].list);
    ownsList = topOwnsList;
    levels[0].list = nullptr;
    columnOffset = 0;
    defaultColumnWidth = topColumnWidth;
    defaultRowHeight = topRowHeight;
    columnItems.clear();
    rowItems.clear();
    currentRow = fixedRows + 1;
    currentColumn = fixedColumns + 1;
    refreshData(true);
    listLevelChanged();
    return true;
}

bool flddatagrid::enterSingleRecord(bool automaticHeights)
{
    syncFromList(false);
    if (list.list() && list.rowCnt() != 1)
        return false;
    singleRecord = true;
    columnDefinitions = false;
    fixedColumns = 1;
    fixedRows = 0;
    appendRows = false;
    if (automaticHeights) {
        autoRowHeights = true;
        setEditorWraps();
    }
    columnOffset = 1;
    // The record's first value becomes current.
    currentRow = 1;
    currentColumn = 2;
    return true;
}

bool flddatagrid::cornerClicked(qpoint point)
{
    if (level <= 0 || singleRecord)
        return false;
    qrect corner;
    cellRect(corner, 0, 0, cellClient());
    if (point.x < corner.left || point.x > corner.right || point.y < corner.top || point.y > corner.bottom)
        return false;
    return leaveLevel();
}

bool flddatagrid::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (!inDesign()) {
        if (message == FLDmLeftDown && win == clientWindow && cornerClicked(point))
            return true;
        if (message == FLDmLeftDouble && win == fieldWindow) {
            int32_t row = 0, column = 0;
            if (cellAt(point, column, row) && row == currentRow && column == currentColumn && openLevel())
                return true;
        }
    }
    return fldstrgrid::mouseEvent(win, message, key, point, flag);
}

void flddatagrid::sizesDragged()
{
    fldstrgrid::sizesDragged();
    // The names' column of a record keeps the width the user gave it across reloads and levels.
    if (singleRecord && !rebuilding)
        nameColumnWidth = int16_t(columnWidth(0));
}

// ---- the design column

int32_t flddatagrid::designColumnAt(os::Win win, qpoint point)
{
    if (win == leftPane && leftPane)
        return 0;
    if (win == topPane && topPane)
        return headerCellAt(topPane, point) - 1;
    int32_t column = 0, row = 0;
    if (win == fieldWindow && cellAt(point, column, row))
        return column - 1;
    return -1;
}

bool flddatagrid::chooseDesignColumnAtPointer()
{
    // The pane (or the cells) the pointer is over, and the point in it.
    const os::Point screen = os::cursorPos();
    for (os::Win win : {topPane, leftPane, fieldWindow}) {
        if (!win || !WNDisWindowVisible(win))
            continue;
        qpoint p{int16_t(screen.x), int16_t(screen.y)};
        WNDmapWindowPoint(0, win, &p);
        qrect client;
        WNDgetClientRect(win, &client);
        if (p.x < client.left || p.x > client.right || p.y < client.top || p.y > client.bottom)
            continue;
        const int32_t column = designColumnAt(win, p);
        if (column < 0 || column == designColumn)
            return false;
        designColumn = int16_t(column);
        redrawAll(true);
        // The inspector shows the new column's width and number.
        if (const auto& s = NOTserviceTable().propertyChanged) {
            s(DGRIDpropDesignColumnWidth, false);
            s(DGRIDpropDesignColumn, false);
        }
        return true;
    }
    return false;
}

void flddatagrid::paintDesignColumnFrame(os::Win win, os::Dc* dc)
{
    if (!dc || !win || !inDesign() || !columnDefinitions || !rowCount || designColumn >= columnCount)
        return;
    qrect client;
    WNDgetClientRect(win, &client);
    int32_t left = client.left, right = client.right;
    if (designColumn < fixedColumns) {
        // The header column stands in the left pane.
        if (win != leftPane)
            return;
    } else {
        if (win != topPane && win != fieldWindow)
            return;
        // The other columns scroll with the cells, which start after the header column.
        qrect cell;
        cellRect(cell, 0, designColumn, cellClient());
        left = cell.left - scrolledLeft();
        right = cell.right - 1 - scrolledLeft();
        if (right < client.left || left > client.right)
            return;
    }
    // From the top of the pane down to the bottom of the window: the pane's frame stays open at
    // the bottom, the cells' at the top, so that the two read as one frame.
    const int32_t bottom = client.bottom;
    const bool topShown = topPane && WNDisWindowVisible(topPane);
    GDIfillColour(*dc, os::Rect{left, client.top, left + 1, bottom + 1}, DGRIDdesignFrameColour);
    GDIfillColour(*dc, os::Rect{right, client.top, right + 1, bottom + 1}, DGRIDdesignFrameColour);
    if (win == topPane || !topShown)
        GDIfillColour(*dc, os::Rect{left, client.top, right + 1, client.top + 1}, DGRIDdesignFrameColour);
    if (win != topPane)
        GDIfillColour(*dc, os::Rect{left, bottom, right + 1, bottom + 1}, DGRIDdesignFrameColour);
}
