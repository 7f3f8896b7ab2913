// The grid base: sizes, geometry, its three windows, painting, the current cell and its list;
// see grid.h. Scrolling, tips, clicks and border drags are in gridscroll.cpp.
#include "listfields/grid.h"

#include <algorithm>

#include "core/errors.h"
#include "core/eventmessage.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/paint.h"
#include "fields/tree.h"
#include "os/scrollbar.h"
#include "platform/gdicolours.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"

// Static, so it holds for all grids at once. Code that clears it to change the cell without
// scrolling must put the old value back, as the context menu case in eventProc does.
bool fldgrid::scrollToCurrent = true;
// Above zero while setCurrentCell has a cell-changed question out. It is a depth and not a flag
// because answering the question may change the cell again.
int fldgrid::cellChangeDepth = 0;
// Set inside paintCells when the current cell was painted, and taken back there once the painting
// has ended.
bool fldgrid::placeEditorAfterPaint = false;
bool fldgrid::resizing = false;
fldval fldgrid::scrollTipValue;

// ---- size chains

gridsize* GRIDspecFind(gridsizes& chain, int32_t index)
{
    // The search is binary, so a chain must stay sorted by index with one entry per index.
    // GRIDspecInsert keeps it so; an entry pushed in any other way would be missed here.
    auto at = std::lower_bound(chain.begin(), chain.end(), index,
                               [](const gridsize& s, int32_t i) { return s.index < i; });
    return at != chain.end() && at->index == index ? &*at : nullptr;
}

// The size counts only for a new entry: one already in the chain comes back with its old size.
// Callers that mean to resize therefore assign the size of the result again, as setRowHeight does.
gridsize& GRIDspecInsert(gridsizes& chain, int32_t index, int32_t size)
{
    auto at = std::lower_bound(chain.begin(), chain.end(), index,
                               [](const gridsize& s, int32_t i) { return s.index < i; });
    if (at != chain.end() && at->index == index)
        return *at;
    gridsize made;
    made.index = index;
    made.size = int16_t(size);
    return *chain.insert(at, made);
}

// Sums the entries that lie before index and adds their number to count, which the caller must
// start at zero. The loop can stop at the first entry not before index because the chain is
// sorted.
int32_t GRIDspecSumBefore(const gridsizes& chain, int32_t index, int32_t& count)
{
    int32_t sum = 0;
    for (const gridsize& s : chain) {
        if (s.index >= index)
            break;
        sum += s.size;
        ++count;
    }
    return sum;
}

namespace {

bool meets(const qrect& a, const qrect& b)
{
    // Both rectangles include their right and bottom pixels, so two that share a single pixel
    // column or row do meet.
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

void fill(os::Dc* dc, const qrect& r, uint32_t colour)
{
    // Inclusive edges make right < left the empty case. Callers rely on this: they pass whatever
    // is left over beside or below the cells, and nothing is painted when nothing is left.
    if (!dc || r.right < r.left || r.bottom < r.top)
        return;
    GDIfillColour(*dc, os::Rect{r.left, r.top, r.right + 1, r.bottom + 1}, colour);
}

// The paint rectangle of a paint record, inclusive.
qrect painted(const WNDpaintStruct& ps) { return qrect{ps.rect.left, ps.rect.top, ps.rect.right - 1, ps.rect.bottom - 1}; }

}  // namespace

// ---- construction

fldgrid::fldgrid(const FLDCREATE* record) : fldbasic(record)
{
    kind = FLDkindGridBase;
    settingFlags &= uint8_t(~0x10);
    newOwnList();
}

// The row is a zero-based index. A row without an entry gets one at the default height of this
// moment, which from then on is its own height in rowHeight and rowTop.
void fldgrid::setRowState(int32_t row, bool shown, uint32_t colour)
{
    gridsize& s = GRIDspecInsert(rowItems, row, defaultRowHeight);
    s.editable = s.enabled = shown;
    s.textColour = colour;
}

bool fldgrid::rowEnabled(int32_t row)
{
    // Only rows that differ have an entry, so a missing one means enabled.
    const gridsize* s = GRIDspecFind(rowItems, row);
    return !s || s->editable;
}

fldgrid::~fldgrid()
{
    // The panes are the grid's windows too: they leave the grid before the client window goes.
    for (os::Win pane : {topPane, leftPane})
        if (pane) {
            // Cut off from the grid first, so that what the pane receives while it is destroyed
            // does not reach an object already in its destructor.
            WNDsetProcInst(pane, nullptr);
            WNDdestroyWindow(pane);
        }
    topPane = leftPane = 0;
    if (ownsList)
        list.free();
}

// Frees the old list only if the grid owns it; a list taken from dataRef belongs elsewhere. The
// pointer is dropped before the new definition, so that define does not start from a freed list.
void fldgrid::newOwnList()
{
    if (ownsList)
        list.free();
    list.setList(nullptr);
    list.define(1);
    ownsList = true;
}

void fldgrid::setDefaults()
{
    foreground = 0x80000008u;
    background = 0x80000005u;
    pattern = 0;
    textSpec = FLDtextSpec{};
    textSpec.colour = 0x80000008u;
}

// Null for a null field and for a field that is no grid, so callers must test the result.
fldgrid* GRIDof(fldbasic* field) { return dynamic_cast<fldgrid*>(field); }

// ---- windows

void fldgrid::createWindow(FLDCREATE& record)
{
    if (hasWindow())
        return;
    // While this flag is clear, eventProc skips the redraw and the scroll ranges on a position
    // change; moves during creation would otherwise work on a half-made grid.
    optionFlags &= uint8_t(~FLDoReady);
    clientWindow = WNDcreateChildWindow(record.parentWindow, GRIDclientStyle | (record.style & FLDstyleVisible),
                                        record.componentKind, this, &record.rect, &record.border);
    if (!clientWindow)
        ERRreport("FLDGRID", 1, true, FLDerrNoWindow);
    const qrect none{0, 0, 0, 0};
    // The panes start empty and are children of the client window; layoutPanes gives them their
    // places once the row and column counts are known.
    topPane = WNDcreateWindow(clientWindow, GRIDpaneStyle, 0, this, &none, nullptr);
    leftPane = WNDcreateWindow(clientWindow, GRIDpaneStyle, 0, this, &none, nullptr);
    if (!topPane || !leftPane)
        ERRreport("FLDGRID", 2, true, FLDerrNoWindow);
    qrect client;
    WNDgetClientRect(clientWindow, &client);
    // The cells window is made by the base class from a changed copy of the record: it fills the
    // client window, has no border because the client window already carries it, and alone takes
    // the scroll bar styles. It is created visible, so whether it is seen depends on the client
    // window.
    FLDCREATE cells = record;
    cells.parentWindow = clientWindow;
    cells.rect = client;
    cells.border = WNDborderStruct{};
    cells.componentKind = 0;
    cells.insertAfter = nullptr;
    cells.style = GRIDclientStyle | FLDstyleVisible | (record.style & FLDstyleScrollBars);
    fldbasic::createWindow(cells);
    // The order matters: the counts read from the list decide which panes layoutPanes shows, and
    // the scroll ranges need the same counts.
    refreshFromList();
    layoutPanes();
    setScrollUnits(defaultColumnWidth, defaultRowHeight);
    updateScrollRanges();
}

bool fldgrid::paneShown(bool top) const
{
    return top ? fixedRows > 0 && rowCount > 0 : fixedColumns > 0 && columnCount > 0;
}

// Splits the client window into header panes and cells. With one fixed row 20 high, one fixed
// column 60 wide and a client of 300 by 200, the top pane is 240 by 20 at (60, 0), the left pane
// 60 by 180 at (0, 20) and the cells 240 by 180 at (60, 20). The 60 by 20 corner stays uncovered
// and is painted through the client window.
void fldgrid::layoutPanes()
{
    if (!windowExists())
        return;
    qrect client;
    WNDgetClientRect(clientWindow, &client);
    const int32_t width = client.right + 1, height = client.bottom + 1;
    const bool showTop = paneShown(true), showLeft = paneShown(false);
    const int32_t top = showTop ? std::min(rowTop(fixedRows), height) : 0;
    const int32_t left = showLeft ? std::min(columnLeft(fixedColumns), width) : 0;
    WNDmoveWindow(topPane, left, 0, std::max(width - left, 0), top, 1);
    WNDmoveWindow(leftPane, 0, top, left, std::max(height - top, 0), 1);
    WNDshowWindow(topPane, showTop ? os::show::showNA : os::show::hide);
    WNDshowWindow(leftPane, showLeft ? os::show::showNA : os::show::hide);
    // The cells window keeps at least one pixel each way, even when the headers take up the whole
    // client area.
    WNDmoveWindow(fieldWindow, left, top, std::max(width - left, 1), std::max(height - top, 1), 1);
}

void fldgrid::placeWindows() { layoutPanes(); }

qrect fldgrid::cellClient() const
{
    // With no cells window the result is an inclusive rectangle of no size, which gives a width
    // and height of 0 once callers add 1.
    qrect r{0, 0, -1, -1};
    if (fieldWindow)
        WNDgetClientRect(fieldWindow, &r);
    return r;
}

void fldgrid::redrawAll(bool erase)
{
    (void)erase;
    if (!windowExists())
        return;
    WNDinvalidateRect(fieldWindow, nullptr);
    WNDinvalidateRect(topPane, nullptr);
    WNDinvalidateRect(leftPane, nullptr);
    // Only with both panes shown does the client window have a corner of its own to repaint.
    if (paneShown(true) && paneShown(false))
        WNDinvalidateRect(clientWindow, nullptr);
    WNDupdateWindow(clientWindow);
}

// Scroll positions count whole rows and columns after the fixed ones. With 100 rows, one of them
// fixed, the maximum is 98; in a client 200 high with uniform rows of 20 the page is 10 - 1 = 9.
// With mixed sizes no single page fits, so it is 0. The mask leaves out the position, which this
// call therefore does not set.
void fldgrid::updateScrollRanges()
{
    if (!fieldWindow)
        return;
    qrect client;
    WNDgetClientRect(clientWindow, &client);
    os::ScrollInfo v;
    v.mask = os::sif::range | os::sif::page;
    v.min = 0;
    v.max = std::max(rowCount - fixedRows - 1, 0);
    v.page = uniformRows && defaultRowHeight > 0 ? std::max((client.bottom + 1) / defaultRowHeight - fixedRows, 0) : 0;
    os::scrollSetInfo(fieldWindow, os::bar::vert, v, true);
    os::ScrollInfo h;
    h.mask = os::sif::range | os::sif::page;
    h.min = 0;
    h.max = std::max(columnCount - fixedColumns - 1, 0);
    h.page = uniformColumns && defaultColumnWidth > 0
                 ? std::max((client.right + 1) / defaultColumnWidth - fixedColumns, 0)
                 : 0;
    os::scrollSetInfo(fieldWindow, os::bar::horz, h, true);
}

// ---- sizes and geometry

void fldgrid::setRowHeight(int32_t index, int32_t height, bool relayout)
{
    // As long as all rows are uniform, the default height needs no entry. Once another height has
    // been set, every height is stored, so a row can also be put back to the default.
    if (uniformRows && height == defaultRowHeight)
        return;
    uniformRows = false;
    GRIDspecInsert(rowItems, index, height).size = int16_t(height);
    // Pass false while setting several heights and true for the last, so that the windows are laid
    // out and redrawn once.
    if (relayout) {
        layoutPanes();
        updateScrollRanges();
        redrawAll(false);
    }
}

void fldgrid::setColumnWidth(int32_t index, int32_t width, bool relayout)
{
    GRIDspecInsert(columnItems, index, width).size = int16_t(width);
    if (relayout) {
        layoutPanes();
        updateScrollRanges();
        redrawAll(false);
    }
}

int32_t fldgrid::rowHeight(int32_t index) const
{
    // The cast serves only to call GRIDspecFind, which takes a changeable chain; nothing is
    // changed here.
    auto& chain = const_cast<gridsizes&>(rowItems);
    const gridsize* s = GRIDspecFind(chain, index);
    return s ? s->size : defaultRowHeight;
}

int32_t fldgrid::columnWidth(int32_t index) const
{
    auto& chain = const_cast<gridsizes&>(columnItems);
    const gridsize* s = GRIDspecFind(chain, index);
    return s ? s->size : defaultColumnWidth;
}

int32_t GRIDplaneSpan(int32_t sized, int32_t others, int32_t size)
{
    // The plane of a grid of very many rows reaches no further than this, so that sums of
    // positions and window sizes stay in range.
    const int64_t span = int64_t(sized) + int64_t(others) * size;
    // The product is taken in 64 bits: 3,000,000 rows of 1,000 pixels make 3,000,000,000, too much
    // for an int32_t, and are cut to GRIDmostPixels before the narrowing.
    return int32_t(std::clamp<int64_t>(span, -GRIDmostPixels, GRIDmostPixels));
}

// Distance from the top of the plane to zero-based row n, which is also the bottom of row n - 1.
// Stored heights are summed and the other rows counted at the default: with a default of 20 and
// row 2 set to 30, rowTop(4) is 30 + 3 * 20 = 90.
int32_t fldgrid::rowTop(int32_t n) const
{
    if (n <= 0)
        return 0;
    int32_t count = 0;
    const int32_t sum = GRIDspecSumBefore(rowItems, n, count);
    return GRIDplaneSpan(sum, n - count, defaultRowHeight);
}

int32_t fldgrid::columnLeft(int32_t n) const
{
    if (n <= 0)
        return 0;
    int32_t count = 0;
    const int32_t sum = GRIDspecSumBefore(columnItems, n, count);
    return GRIDplaneSpan(sum, n - count, defaultColumnWidth);
}

// Takes zero-based indexes and gives plane coordinates, before any scrolling, with right and
// bottom just outside the cell. Callers subtract scrolledLeft and scrolledTop to reach window
// coordinates, and 1 more from right and bottom where they need inclusive edges.
void fldgrid::cellRect(qrect& out, int32_t row, int32_t column, const qrect& client)
{
    out.left = columnLeft(column);
    out.top = rowTop(row);
    if (rowCount == 0)
        out.bottom = client.bottom + 1;
    else if (row >= rowCount)
        out.bottom = out.top + defaultRowHeight;
    else
        out.bottom = rowTop(row + 1);
    // The last column is stretched to fill the window. With five columns of 60, one of them fixed,
    // and client.right 399, column 4 ends at max(60 + 399 + 2, 300) = 461. Unscrolled, that is
    // inclusive pixel 400 in the cells window, one past its last visible pixel.
    const int32_t stretchFrom = fixedColumns ? columnCount - fixedColumns : columnCount - 1;
    if (columnCount == 0)
        out.right = client.right + 1;
    else if (column >= stretchFrom)
        out.right = std::max(columnLeft(fixedColumns) + client.right + 2, columnLeft(column + 1));
    else
        out.right = columnLeft(column + 1);
    // Measured from the scrolled position and not from the plane's start, so this column reaches
    // the window's right edge at every scroll position.
    if (isTransposed() && column == 1)
        out.right = columnLeft(scrollPos(false) + fixedColumns) + client.right + 2;
}

// Plane position of the first row below the fixed ones that is in view. The left pane starts at
// the same height as the cells window and the top pane at the same left edge, so one offset each
// way serves the cells and their headers.
int32_t fldgrid::scrolledTop() const { return rowTop(fixedRows + scrollPos(true)); }
int32_t fldgrid::scrolledLeft() const { return columnLeft(fixedColumns + scrollPos(false)); }

int32_t fldgrid::rowsInView(int32_t start, bool forward, bool assumeUniform)
{
    const qrect client = cellClient();
    const int32_t height = client.bottom + 1;
    // The extra one stands for a row cut off at the window's edge. This count ignores how many
    // rows there are, so callers limit it to rowCount themselves.
    if ((uniformRows || assumeUniform) && defaultRowHeight > 0)
        return height / defaultRowHeight + 1;
    int32_t n = 0;
    const int32_t from = rowTop(start);
    if (forward) {
        for (int32_t r = start; r < rowCount && rowTop(r) - from <= height; ++r)
            ++n;
    } else {
        // Backwards, the start row counts too, and so does each row above it whose top is no more
        // than a window height away.
        for (int32_t r = start; r >= 0 && from - rowTop(r) <= height; --r)
            ++n;
    }
    return n;
}

int32_t fldgrid::columnsInView(int32_t start, bool forward)
{
    const qrect client = cellClient();
    const int32_t width = client.right + 1;
    if (uniformColumns && defaultColumnWidth > 0)
        return width / defaultColumnWidth + 1;
    int32_t n = 0;
    const int32_t from = columnLeft(start);
    if (forward) {
        for (int32_t c = start; c < columnCount && columnLeft(c) - from <= width; ++c)
            ++n;
    } else {
        for (int32_t c = start; c >= 0 && from - columnLeft(c) <= width; --c)
            ++n;
    }
    return n;
}

// ---- cells

void fldgrid::currentCellRect(qrect& out)
{
    cellRect(out, currentRow - 1, currentColumn - 1, cellClient());
    const int32_t dx = scrolledLeft(), dy = scrolledTop();
    out = qrect{out.left - dx, out.top - dy, out.right - dx, out.bottom - dy};
}

// Row and column count from 1. The result is true only if part of the cell is in view and was
// invalidated. A fixed row gives false: with one fixed row of 20 and no scrolling, row 1 lands at
// pixels -20 to -1, above the window.
bool fldgrid::invalidateCell(int32_t row, int32_t column, bool now)
{
    if (!windowExists() || row < 1 || column < 1)
        return false;
    const qrect client = cellClient();
    qrect r;
    cellRect(r, row - 1, column - 1, client);
    os::Win win = fieldWindow;
    if (column == 1 && fixedColumns > 0) {
        // The header column lies in the left pane, across its whole width.
        win = leftPane;
        qrect pane;
        WNDgetClientRect(leftPane, &pane);
        const int32_t dy = scrolledTop();
        r = qrect{0, r.top - dy, pane.right, r.bottom - 1 - dy};
        if (!meets(r, pane))
            return false;
    } else {
        const int32_t dx = scrolledLeft(), dy = scrolledTop();
        r = qrect{r.left - dx, r.top - dy, r.right - 1 - dx, r.bottom - 1 - dy};
        if (!meets(r, client))
            return false;
    }
    // The tests above use inclusive edges, while the invalidation takes right and bottom just past
    // the area; without the added 1 the last pixel row and column would stay stale.
    qrect exclusive{r.left, r.top, r.right + 1, r.bottom + 1};
    WNDinvalidateRect(win, &exclusive);
    if (now)
        WNDupdateWindow(win);
    return true;
}

bool fldgrid::invalidateRowCells(int32_t row, bool now)
{
    bool any = false;
    // The call stands before the "or" on purpose: the other way round, the first visible cell
    // would stop the remaining ones from being invalidated.
    for (int32_t c = 1; c <= columnCount; ++c)
        any = invalidateCell(row, c, now) || any;
    return any;
}

// Covers the cells window only. The row's header is in the left pane and has to be invalidated
// separately, as appendRow does.
void fldgrid::invalidateRow(int32_t row, bool now)
{
    if (!fieldWindow || row < 1)
        return;
    const qrect client = cellClient();
    const int32_t dy = scrolledTop();
    qrect band{client.left, rowTop(row - 1) - dy, client.right + 1, rowTop(row) - dy};
    WNDinvalidateRect(fieldWindow, &band);
    if (now)
        WNDupdateWindow(fieldWindow);
}

void fldgrid::repaintCell(int32_t row, int32_t column)
{
    if (row <= fixedRows || column <= fixedColumns || !fieldWindow)
        return;
    // The current cell is shown by its editor, so its rectangle is worked out anew and the editor
    // placed there; other cells are invalidated and painted at once.
    if (row == currentRow && column == currentColumn) {
        currentCellRect(currentRect);
        placeEditor(currentRect, row, column, nullptr);
        return;
    }
    invalidateCell(row, column, true);
}

// Takes a point of the cells window and gives numbers counted from 1, leaving both untouched when
// it returns false. With rows of 20, one fixed and one scrolled away, y 25 becomes 25 + 40 = 65 on
// the plane, which is in index 3 (60 to 79), so row 4.
bool fldgrid::cellAt(qpoint point, int32_t& column, int32_t& row)
{
    if (!rowCount || !columnCount)
        return false;
    const qrect client = cellClient();
    const int32_t x = point.x + scrolledLeft(), y = point.y + scrolledTop();
    int32_t foundRow = -1, foundColumn = -1;
    qrect r;
    for (int32_t n = fixedRows; n < rowCount && foundRow < 0; ++n) {
        cellRect(r, n, fixedColumns, client);
        // The bottom is excluded, so a point on a shared edge belongs to the next row only. Tops
        // never decrease from row to row, so a top beyond the point ends the search.
        if (y >= r.top && y < r.bottom)
            foundRow = n;
        else if (r.top > y)
            break;
    }
    for (int32_t n = fixedColumns; n < columnCount && foundColumn < 0; ++n) {
        cellRect(r, fixedRows, n, client);
        if (x >= r.left && x < r.right)
            foundColumn = n;
        else if (r.left > x)
            break;
    }
    if (foundRow < 0 || foundColumn < 0)
        return false;
    row = foundRow + 1;
    column = foundColumn + 1;
    return true;
}

// The meaning of the result depends on the pane: a column number for the top pane, a row number
// for the left one, each counted from 1. Zero means no header was hit.
int32_t fldgrid::headerCellAt(os::Win pane, qpoint point)
{
    if (!rowCount || !columnCount)
        return 0;
    const qrect client = cellClient();
    qrect r;
    if (pane == topPane) {
        const int32_t x = point.x + scrolledLeft();
        for (int32_t n = fixedColumns; n < columnCount; ++n) {
            cellRect(r, 0, n, client);
            if (x >= r.left && x < r.right)
                return n + 1;
        }
        return 0;
    }
    const int32_t y = point.y + scrolledTop();
    for (int32_t n = fixedRows; n < rowCount; ++n) {
        cellRect(r, n, 0, client);
        if (y >= r.top && y < r.bottom)
            return n + 1;
    }
    return 0;
}

bool fldgrid::cellClickable(int32_t row, int32_t column)
{
    (void)row;
    // Clickability is kept per column only; a column without an entry is clickable.
    const gridsize* s = GRIDspecFind(columnItems, column - 1);
    return !s || s->enabled;
}

// ---- the current cell

intptr_t fldgrid::ask(int code, void* record)
{
    // The question goes through the grid's own event procedure as GRIDmOwner, the code in wp and
    // the record's address in lp. The switch there has no case for it, so it passes on to the base
    // class.
    return eventProc(FLDgetHwnd(this), GRIDmOwner, uintptr_t(code), reinterpret_cast<intptr_t>(record), 0);
}

bool fldgrid::setCurrentCell(int32_t row, int32_t column, bool redraw, bool force)
{
    // The counts are brought up to date first, so the range test is made against the list as it is
    // now. A cell out of range leaves the current cell as it was and still returns true.
    syncFromList(false);
    if (!rowCount || !columnCount || row < 1 || column < 1 || row > rowCount || column > columnCount)
        return true;
    if (row == currentRow && column == currentColumn && !force)
        return true;
    const int32_t oldRow = currentRow, oldColumn = currentColumn;
    // The new cell is in place before the question goes out, so whoever answers it finds the grid
    // already on that cell.
    currentRow = row;
    currentColumn = column;
    ++cellChangeDepth;
    ask(GRIDaskCellChanged);
    --cellChangeDepth;
    if (redraw) {
        // The old cell needs painting too, since it loses its look as the current one. repaintCell
        // then places the editor if the new cell is still current after the question.
        invalidateCell(oldRow, oldColumn, false);
        invalidateCell(row, column, false);
        repaintCell(row, column);
    }
    if (scrollToCurrent)
        scrollCellIntoView();
    return true;
}

// ---- the list

int32_t fldgrid::listColumnCount() { return list.colCnt(); }
int32_t fldgrid::listRowCount() { return list.rowCnt(); }

void fldgrid::getCellText(int32_t row, int32_t column, fldval& out)
{
    // No list gives an empty character value, so callers need no test of their own.
    if (!list.list()) {
        out.setEmptyChar(0);
        return;
    }
    list.getColVal(row, column, fftChar, 0, out);
    str255 text;
    out.getChar(text);
    out.setChar(text, 0);
}

void fldgrid::syncFromList(bool keep)
{
    (void)keep;
    // A live grid with a data reference defines its list anew on each call. Its own list is freed
    // first, and ownsList is cleared so that neither the destructor nor newOwnList frees the list
    // behind the reference.
    if (isLive() && !dataRef.isNull()) {
        if (ownsList)
            list.free();
        ownsList = false;
        list.setList(nullptr);
        list.defineFromRef(dataRef, nullptr);
    }
    // In design mode, and without a list, the counts stay as they were set.
    if (list.list() && !inDesign()) {
        rowCount = listRowCount();
        columnCount = listColumnCount();
    }
}

void fldgrid::refreshFromList()
{
    // Zeroed first because syncFromList leaves the counts alone when the reference yields no list;
    // the grid would otherwise keep showing rows of the earlier one.
    if (isLive() && !dataRef.isNull())
        rowCount = columnCount = 0;
    syncFromList(false);
    if (topPane)
        WNDinvalidateRect(topPane, nullptr);
    if (leftPane)
        WNDinvalidateRect(leftPane, nullptr);
}

bool fldgrid::appendRow(const qkey* key, bool sendEvent)
{
    (void)key;
    // Seen as server mode sees it too: its frame is never shown, yet its grids take rows.
    if (!fieldWindow || !FLDcanBeSeen(fieldWindow) || !list.list())
        return false;
    const int32_t line = list.insertRow(list.rowCnt() + 1, nullptr, 0);
    if (line <= 0)
        return false;
    // Made current before the event, so its handler finds the list standing on the new row.
    list.setCurRow(line);
    if (sendEvent) {
        fldval number;
        number.setLong(line);
        // The handler may destroy the grid. The serial number is taken beforehand and checked
        // before any member is touched again.
        const uint32_t serial = serialNumber;
        const bool accepted = FLDsendEventWithParams(this, GRIDevRowAppended, {{GRIDparLine, &number}});
        if (!FLDisSame(this, serial))
            return false;
        // A refused row is taken out again, and the count is read back from the list, because the
        // handler may have changed that too.
        if (!accepted) {
            list.deleteRow(line);
            rowCount = listRowCount();
            return false;
        }
    }
    rowCount = listRowCount();
    updateScrollRanges();
    // With the first row the whole area stops being empty background, so everything is redrawn;
    // later rows need only their own band.
    if (rowCount == 1)
        redrawAll(false);
    else
        invalidateRow(rowCount, false);
    if (leftPane)
        WNDinvalidateRect(leftPane, nullptr);
    return true;
}

uint32_t fldgrid::backgroundColour() const
{
    // GRIDdefaultColour marks a colour nobody has set; only then does the look of the system
    // decide.
    if (gridBackColour != GRIDdefaultColour)
        return gridBackColour;
    return FLDglobals().visualStyles ? GRIDshadowColour : GRIDfaceColour;
}

uint32_t fldgrid::lineColour() const { return gridLineColour != GRIDdefaultColour ? gridLineColour : GRIDfaceColour; }

int32_t fldgrid::rowHeightFor(int32_t, bool) { return defaultRowHeight; }

void fldgrid::becomeHot()
{
    // The counts are refreshed before the base class does its part, so that it already works with
    // the current list.
    refreshFromList();
    fldbasic::becomeHot();
}

// ---- painting

void fldgrid::paintHeaderCell(os::Win, os::Dc*, const qrect&, int32_t, int32_t) {}
// The base draws no cells. paintCells calls this with a rectangle in window coordinates that
// includes its right and bottom pixels, with numbers counted from 1, and with the flag true for
// the current cell.
void fldgrid::paintCell(os::Dc*, const qrect&, int32_t, int32_t, bool) {}
void fldgrid::placeEditor(const qrect&, int32_t, int32_t, const qrect*) {}
void fldgrid::paintCorner(os::Win, WNDpaintStruct&) {}

bool fldgrid::paint(os::Win win, WNDpaintStruct& ps)
{
    if (win == topPane || win == leftPane) {
        paintPane(win, ps);
    } else if (win == clientWindow) {
        // The panes and the cells window cover the rest of the client window, so this background
        // matters in the corner.
        fill(ps.dc, painted(ps), backgroundColour());
        if (paneShown(true) && paneShown(false)) {
            beginCellPaint(ps.dc);
            paintCorner(win, ps);
            endCellPaint(ps.dc);
        }
    } else if (win == fieldWindow) {
        paintCells(win, ps);
    }
    return true;
}

void fldgrid::paintCells(os::Win win, WNDpaintStruct& ps)
{
    syncFromList(false);
    qrect client;
    WNDgetClientRect(win, &client);
    if (!rowCount || !columnCount) {
        fill(ps.dc, client, backgroundColour());
        return;
    }
    beginCellPaint(ps.dc);
    const qrect update = painted(ps);
    const int32_t firstColumn = fixedColumns + scrollPos(false), firstRow = fixedRows + scrollPos(true);
    // The two extra columns are a margin over the estimate; the minimum keeps the loop inside the
    // list.
    const int32_t lastColumn = std::min(columnCount, firstColumn + columnsInView(firstColumn, true) + 2);
    const int32_t lastRow = std::min(rowCount, firstRow + rowsInView(firstRow, true, false) + 2);
    const int32_t dx = scrolledLeft(), dy = scrolledTop();
    // These follow the furthest pixel that cells have reached, so that the background can be
    // filled beyond them. They start one pixel before the window, meaning nothing covered yet.
    int32_t right = client.left - 1, bottom = client.top - 1;
    int32_t from = firstColumn, to = lastColumn;
    for (int32_t r = firstRow; r < lastRow; ++r) {
        int32_t met = -1, lastMet = -1;
        for (int32_t c = from; c < to; ++c) {
            qrect cell;
            cellRect(cell, r, c, client);
            cell = qrect{cell.left - dx, cell.top - dy, cell.right - 1 - dx, cell.bottom - 1 - dy};
            // Noted before the test against the update area: cells that are not painted still
            // occupy their place, and the background must not be filled over them.
            right = std::max(right, cell.right);
            bottom = std::max(bottom, cell.bottom);
            if (!meets(cell, update))
                continue;
            met = met < 0 ? c : met;
            lastMet = c;
            if (r + 1 == currentRow && c + 1 == currentColumn && !inDesign()) {
                // The editor is not placed here in the middle of painting; the rectangle is kept
                // and the flag makes the code after the loop do it.
                currentRect = cell;
                placeEditorAfterPaint = true;
                paintCell(ps.dc, cell, r + 1, c + 1, true);
                continue;
            }
            paintCell(ps.dc, cell, r + 1, c + 1, false);
        }
        // Columns the update area does not reach are left out of the rows that follow.
        if (met >= 0) {
            from = met;
            to = lastMet + 1;
        }
    }
    // Background shows below the cells only if the loop reached the last row; fill does nothing
    // when the rows run past the window.
    if (lastRow == rowCount)
        fill(ps.dc, qrect{client.left, bottom + 1, client.right, client.bottom}, backgroundColour());
    fill(ps.dc, qrect{right + 1, client.top, client.right, std::min(bottom, client.bottom)}, backgroundColour());
    endCellPaint(ps.dc);
    if (placeEditorAfterPaint) {
        // Cleared before the call, so that a paint set off by placing the editor starts with the
        // flag down.
        placeEditorAfterPaint = false;
        qrect screen = update;
        qpoint a{screen.left, screen.top}, b{screen.right, screen.bottom};
        WNDmapWindowPoint(win, 0, &a);
        WNDmapWindowPoint(win, 0, &b);
        screen = qrect{a.x, a.y, b.x, b.y};
        placeEditor(currentRect, currentRow, currentColumn, &screen);
    }
}

void fldgrid::paintPane(os::Win pane, WNDpaintStruct& ps)
{
    syncFromList(false);
    qrect client;
    WNDgetClientRect(pane, &client);
    fill(ps.dc, client, backgroundColour());
    if (!rowCount || !columnCount)
        return;
    beginCellPaint(ps.dc);
    const qrect cells = cellClient(), update = painted(ps);
    qrect r;
    if (pane == leftPane) {
        const int32_t first = fixedRows + scrollPos(true), dy = scrolledTop();
        const int32_t last = std::min(rowCount, first + rowsInView(first, true, false) + 2);
        // Headers use the same first row and vertical offset as paintCells, which keeps each
        // header level with its row. Each one spans the whole pane, whatever the number of fixed
        // columns.
        for (int32_t n = first; n < last; ++n) {
            cellRect(r, n, 0, cells);
            r = qrect{0, r.top - dy, client.right, r.bottom - 1 - dy};
            // When extendLastRowHeader() asks for it, the last header runs on to 8000 pixels below
            // its top, so that it also covers the pane beneath the rows.
            if (n == rowCount - 1 && (rowCount == fixedRows || extendLastRowHeader()))
                r.bottom = r.top + 8000;
            if (meets(r, update) || n == last - 1)
                paintHeaderCell(pane, ps.dc, r, n + 1, 1);
        }
    } else {
        const int32_t first = fixedColumns + scrollPos(false), dx = scrolledLeft();
        const int32_t last = std::min(columnCount, first + columnsInView(first, true) + 2);
        for (int32_t n = first; n < last; ++n) {
            cellRect(r, 0, n, cells);
            r = qrect{r.left - dx, 0, r.right - 1 - dx, client.bottom};
            if (columnCount == fixedColumns)
                r.right = r.left + 30000;
            if (meets(r, update) || n == last - 1)
                paintHeaderCell(pane, ps.dc, r, 1, n + 1);
        }
    }
    endCellPaint(ps.dc);
}

// ---- the event procedure

intptr_t fldgrid::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    switch (message) {
    case FLDmPositionChanged:
        // Only the cells window counts, and only once the grid is ready; moves of the panes call
        // for no new scroll ranges.
        if (win == fieldWindow && (optionFlags & FLDoReady)) {
            invalidateRect(nullptr);
            updateScrollRanges();
        }
        break;
    case GRIDmContextMenu:
        if (FLDglobals().hot == this) {
            // The current cell is set again by force, so the cell-changed question goes out even
            // though the cell is the same. Scrolling is held off meanwhile, so the cells do not
            // move under the menu.
            const bool kept = scrollToCurrent;
            scrollToCurrent = false;
            const bool ok = setCurrentCell(currentRow, currentColumn, false, true);
            scrollToCurrent = kept;
            if (!ok)
                return 2;
        }
        break;
    case GRIDmHitTest:
        if (wp == GRIDhitTestRow && lp) {
            auto* query = reinterpret_cast<GRIDhitRecord*>(lp);
            int32_t column = 0, row = 0;
            // The value is written only when the point is on a cell; otherwise it keeps what the
            // sender put in, and the answer is 1 either way.
            if (cellAt(query->point, column, row) && query->value)
                query->value->setLong(row);
            return 1;
        }
        break;
    case GRIDmKeepTab: return 1;
    case FLDmDestroy: {
        // A window of the grid that goes is forgotten, so that no handle outlives its window.
        const intptr_t done = fldbasic::eventProc(win, message, wp, lp, flag);
        if (win == topPane)
            topPane = 0;
        else if (win == leftPane)
            leftPane = 0;
        else if (win == clientWindow)
            clientWindow = 0;
        return done;
    }
    case GRIDmScrollTip: return tipText(reinterpret_cast<GRIDtipRecord*>(lp));
    // Answered here only when a sizing cursor was set; otherwise the base class chooses the
    // cursor.
    case FLDmSetCursor:
        if (setsSizingCursor(win))
            return 1;
        break;
    default: break;
    }
    return fldbasic::eventProc(win, message, wp, lp, flag);
}

