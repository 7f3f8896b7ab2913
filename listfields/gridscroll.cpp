// What moves in a grid: scrolling by whole rows and columns, scroll tips while a thumb is dragged
// (event 73), clicks in the header panes (event 84) and on cells, border drags, and scrolling the
// current cell into view; see grid.h.
//
// While a thumb is dragged on a bar that shows tips, only the thumb moves: the cells follow when
// the drag ends, from the position where it began. One drag and one tip at a time, for all grids.
#include <algorithm>
#include <cstdlib>

#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "listfields/grid.h"
#include "listfields/services.h"
#include "os/input.h"
#include "os/scrollbar.h"
#include "platform/wnd.h"
#include "platform/wndcursor.h"
#include "platform/wndpaint.h"

namespace {

// The thumb drag of a bar with tips: its bar (0: none), the position it began at.
struct thumbDrag {
    fldgrid* grid = nullptr;
    uint32_t bar = 0;
    int32_t start = 0;
};
// Set by the first thumb message of a bar with tips and cleared by endScroll in scrollBar. In
// between, the bar's own position runs ahead of the cells, and start tells where the cells still
// stand.
thumbDrag drag;

// The border being dragged: its pane, whether rows are sized, the 0-based index and where the
// row or column starts in the pane.
struct borderDrag {
    fldgrid* grid = nullptr;
    os::Win pane = 0;
    bool rows = false;
    int32_t index = 0;
    int32_t start = 0;
};
// Filled by dragResize and emptied by finishResize. mouseEvent takes a drag as running when this
// names the grid and resizing is set too.
borderDrag sizing;

int whichBar(bool vertical) { return vertical ? os::bar::vert : os::bar::horz; }

// Where the scroll tip hangs from the window's edge: in from its right edge (vertical bar) or up
// from its bottom (horizontal bar), and above the pointer on a vertical bar.
constexpr int32_t tipInset = 20, tipAbovePointer = 8;

// The tip window shows the text, or hides for an empty one.
void showTip(os::Win win, const std::string& text, bool vertical)
{
    // The service is optional: without it, scrolling works and no tip appears.
    const auto& show = LSTserviceTable().showTipAt;
    if (!show)
        return;
    if (text.empty() || !win) {
        show(std::string{}, 0, 0, vertical);
        return;
    }
    qrect r;
    WNDgetWindowRect(win, &r);
    const os::Point pointer = os::cursorPos();
    // One coordinate is tied to the window and the other follows the pointer. On a vertical bar, a
    // right edge at 500 and a pointer at y 300 put the tip at (480, 292).
    if (vertical)
        show(text, r.right - tipInset, pointer.y - tipAbovePointer, true);
    else
        show(text, pointer.x, r.bottom - tipInset, false);
}

// Reads the window's style bits, so the answer follows the bar the window has at the moment. No
// window means no bar.
bool hasBar(os::Win w, bool vertical)
{
    const uint32_t style = w ? WNDgetWindowLong(w, -16) : 0;
    return style & (vertical ? uint32_t(os::ws::vScroll) : uint32_t(os::ws::hScroll));
}

}  // namespace

// The state is built on the first call and shared by all grids; scrollBar and showScrollTip write
// it.
GRIDtipState& GRIDtips()
{
    static GRIDtipState state;
    return state;
}

// During a drag with tips the cells have not moved yet, so geometry has to use the place where the
// drag began. With a thumb dragged from 3 to 10 this answers 3 until the drag ends, then 10.
int32_t fldgrid::scrollPos(bool vertical) const
{
    if (!fieldWindow)
        return 0;
    const uint32_t bar = vertical ? FLDmVScroll : FLDmHScroll;
    if (drag.grid == this && drag.bar == bar)
        return drag.start;
    return os::scrollGetPos(fieldWindow, whichBar(vertical));
}

bool fldgrid::scroll(os::Win win, uint32_t message, int code, int32_t position, bool report)
{
    if (win != fieldWindow || (message != FLDmVScroll && message != FLDmHScroll))
        return fldbasic::scroll(win, message, code, position, report);
    return scrollBar(win, message == FLDmVScroll, code, position, report);
}

// Works out the wanted position, clamps it, then takes one of three ways: endScroll finishes a
// drag, a thumb message on a bar with tips moves just the thumb and the tip, and other codes move
// bar and cells together.
bool fldgrid::scrollBar(os::Win win, bool vertical, int code, int32_t position, bool report)
{
    const int which = whichBar(vertical);
    const uint32_t bar = vertical ? FLDmVScroll : FLDmHScroll;
    os::ScrollInfo info;
    os::scrollGetInfo(win, which, info);
    // With a page size the last reachable position is lower than the maximum: a range of 0 to 99
    // with a page of 10 ends at 90, where the last page is in view.
    int32_t high = info.max;
    if (info.page > 0)
        high = std::max(info.min, info.max - (info.page - 1));
    const int32_t now = info.pos;
    // The bool factors pick the fixed rows or the fixed columns. With one fixed row and the bar at
    // 4, start is 5, the 0-based index of the first scrolled row in view.
    const int32_t start = fixedRows * vertical + fixedColumns * !vertical + now;
    int32_t next = now;
    switch (code) {
    case os::sb::lineUp: next = now - 1; break;
    case os::sb::lineDown: next = now + 1; break;
    case os::sb::pageUp: next = now - (vertical ? rowsInView(start, false, false) : columnsInView(start, false)); break;
    case os::sb::pageDown: next = now + (vertical ? rowsInView(start, true, false) : columnsInView(start, true)); break;
    case os::sb::thumbPosition:
    case os::sb::thumbTrack: next = position; break;
    case os::sb::top: next = info.min; break;
    case os::sb::bottom: next = high; break;
    default: break;
    }
    // std::clamp requires an upper bound not below the lower one, and without a page size high is
    // the bar's maximum, not yet compared with its minimum.
    next = std::clamp(next, info.min, std::max(info.min, high));
    if (code == os::sb::endScroll) {
        if (drag.grid == this && drag.bar == bar) {
            const int32_t from = drag.start;
            // The drag is cleared before the cells move, so that scrollPos reads the real bar from
            // here on. The bar already stands at its last thumb position, now, and the cells catch
            // up from the saved start.
            drag = thumbDrag{};
            scrollCellsTo(vertical, from, now);
            if (GRIDtips().shown)
                showTip(win, std::string{}, vertical);
            GRIDtips().shown = false;
        }
        return true;
    }
    const bool tips = vertical ? vertTips : horzTips;
    if (tips && (code == os::sb::thumbTrack || code == os::sb::thumbPosition)) {
        // Just the first thumb message records the start; later ones find the drag running and
        // must not overwrite it, or the cells would end up shifted by too little.
        if (drag.grid != this || drag.bar != bar)
            drag = thumbDrag{this, bar, now};
        if (next != now)
            os::scrollSetPos(win, which, next, true);
        showScrollTip(vertical, next);
        return true;
    }
    // A position that did not change, such as lineUp at the top, causes no repaint and no event.
    if (next == now)
        return true;
    os::scrollSetPos(win, which, next, true);
    scrollCellsTo(vertical, now, next);
    if (report && isClassField() && (optionFlags & FLDoReady))
        EVsendFieldEventToMethods(vertical ? FLDevVScroll : FLDevHScroll, this, nullptr, nullptr, nullptr, 0);
    return true;
}

void fldgrid::scrollCellsTo(bool vertical, int32_t from, int32_t to)
{
    if (from == to || !fieldWindow)
        return;
    if (vertical) {
        // The distance is old place minus new place, so scrolling forward moves the content up:
        // from 2 to 5 with rows of 16 gives -48. Taking it from rowTop also covers rows of
        // different heights.
        const int32_t dy = rowTop(fixedRows + from) - rowTop(fixedRows + to);
        WNDscrollWindow(fieldWindow, 0, dy);
        // The header pane is a window of its own that the scroll above does not move, so it is
        // repainted to stay in line with the cells.
        WNDinvalidateRect(leftPane, nullptr);
    } else {
        const int32_t dx = columnLeft(fixedColumns + from) - columnLeft(fixedColumns + to);
        WNDscrollWindow(fieldWindow, dx, 0);
        WNDinvalidateRect(topPane, nullptr);
    }
    // The editor stands on the current cell wherever it now is.
    hideEditor();
    WNDinvalidateRect(fieldWindow, nullptr);
}

void fldgrid::showScrollTip(bool vertical, int32_t position)
{
    GRIDtipRecord record;
    record.bar = vertical ? FLDmVScroll : FLDmHScroll;
    // Bar positions count from 0, the record's position from 1.
    record.position = position + 1;
    GRIDtipState& tip = GRIDtips();
    const bool wasShown = tip.shown;
    // The text is asked for through the virtual eventProc, so a subclass can answer the message; a
    // zero answer means no tip.
    tip.shown = eventProc(fieldWindow, GRIDmScrollTip, 0, reinterpret_cast<intptr_t>(&record), 0) != 0;
    tip.text = tip.shown ? record.text : std::string{};
    tip.vertical = vertical;
    // A tip refused now but shown before still needs this call, as its empty text hides the
    // window.
    if (tip.shown || wasShown)
        showTip(fieldWindow, tip.text, vertical);
}

intptr_t fldgrid::tipText(GRIDtipRecord* record)
{
    if (!record)
        return 0;
    const bool vertical = record->bar == FLDmVScroll;
    if (!(vertical ? vertTips : horzTips))
        return 0;
    fldval text;
    // The tip is the first column's text of the row that would come to the top: with one fixed row
    // and position 5, that is row 6. A horizontal bar takes the text from row 1 instead.
    if (vertical)
        getCellText(fixedRows + record->position, 1, text);
    else
        getCellText(1, fixedColumns + record->position, text);
    str255 chars;
    text.getChar(chars);
    record->text.assign(chars.cstring(STRtagOs), size_t(chars.length()));
    // Outside a running window no event is sent, and the cell's text stands as the tip.
    if (!isLive())
        return 1;
    // The value is shared by all grids, so it is emptied first; otherwise the text of an earlier
    // tip could pass for this one's.
    scrollTipValue.setEmptyChar(0);
    fldval bar, at;
    bar.setBool(vertical ? fvbYes : fvbNo, 0);
    at.setLong(record->position);
    if (!FLDsendEventWithParams(this, GRIDevScrollTip,
                       {{GRIDparVertical, &bar}, {GRIDparPosition, &at}, {GRIDparTipText, &scrollTipValue, true}}))
        return 0;
    str255 given;
    scrollTipValue.getChar(given);
    // A text given by the method replaces the cell's text; an empty one leaves it in place.
    if (given.length() > 0)
        record->text.assign(given.cstring(STRtagOs), size_t(given.length()));
    return 1;
}

// ---- borders

int32_t fldgrid::borderAt(bool inLeftPane, int32_t coordinate)
{
    if (inLeftPane) {
        // The pane coordinate is moved into the plane, where rowTop gives its positions.
        const int32_t y = coordinate + scrolledTop();
        // The border of row n is its last pixel: with rows of 16, row 2 ends at 47 and is hit from
        // 45 to 49. The loop stops short of the last row, so its border cannot be dragged. Where
        // borders lie close together, the lowest index wins.
        for (int32_t n = fixedRows; n < rowCount - 1; ++n)
            if (std::abs(y - (rowTop(n + 1) - 1)) <= GRIDborderSlack)
                return n;
        return -1;
    }
    const int32_t x = coordinate + scrolledLeft();
    for (int32_t n = fixedColumns; n < columnCount - 1; ++n)
        if (std::abs(x - (columnLeft(n + 1) - 1)) <= GRIDborderSlack)
            return n;
    return -1;
}

// On a hit just one of row and column is set, 0-based, and the other stays -1. Whether the user
// may size anything is left to the callers.
bool fldgrid::hitResizeBorder(os::Win pane, qpoint point, int32_t& row, int32_t& column, bool setCursor)
{
    row = column = -1;
    if (pane != topPane && pane != leftPane)
        return false;
    const bool rows = pane == leftPane;
    const int32_t at = borderAt(rows, rows ? point.y : point.x);
    if (at < 0)
        return false;
    (rows ? row : column) = at;
    if (setCursor)
        WNDsetCursorType(rows ? GRIDcursorRows : GRIDcursorColumns);
    return true;
}

bool fldgrid::setsSizingCursor(os::Win win)
{
    // In design mode columns can be sized whatever userSizesColumns says; rows have no such
    // exception. mouseEvent applies the same rule before it starts a drag.
    const bool allowed = (win == leftPane && userSizesRows) || (win == topPane && (userSizesColumns || inDesign()));
    if (!allowed)
        return false;
    const os::Point screen = os::cursorPos();
    qpoint p{screen.x, screen.y};
    WNDmapWindowPoint(0, win, &p);
    int32_t row = 0, column = 0;
    return hitResizeBorder(win, p, row, column, true);
}

void fldgrid::dragResize(os::Win pane, qpoint point, int32_t row, int32_t column)
{
    (void)point;
    const bool rows = pane == leftPane;
    const int32_t index = rows ? row : column;
    // The start is kept in pane coordinates, so later moves need just the pointer's position and
    // no new geometry.
    sizing = borderDrag{this, pane, rows, index, rows ? rowTop(index) - scrolledTop() : columnLeft(index) - scrolledLeft()};
    hideEditor();
    resizing = true;
    // The capture keeps moves and the button's release coming to the pane when the pointer leaves
    // it.
    WNDsetCapture(pane, 1);
}

namespace {

// sizesDragged runs first so that a subclass keeps the new sizes before the layout is redone.
// resizing stays set through the redraw and is cleared before the current cell is repainted.
void finishResize(fldgrid& g)
{
    WNDreleaseCapture(1);
    sizing = borderDrag{};
    g.sizesDragged();
    g.layoutPanes();
    g.updateScrollRanges();
    g.redrawAll(false);
    fldgrid::resizing = false;
    g.repaintCell(g.currentRow, g.currentColumn);
}

}  // namespace

bool fldgrid::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (sizing.grid == this && resizing) {
        if (message == FLDmMouseMove) {
            // No row or column gets smaller than the least size.
            const int32_t size = std::max((sizing.rows ? point.y : point.x) - sizing.start + 1, GRIDleastSize);
            // With a start of 32, a pointer at 60 gives a size of 29, and one at 20 gives the
            // least size, 4. No new layout is asked for during the drag; finishResize does that
            // once.
            if (sizing.rows)
                setRowHeight(sizing.index, size, false);
            else
                setColumnWidth(sizing.index, size, false);
            WNDinvalidateRect(fieldWindow, nullptr);
            WNDinvalidateRect(sizing.pane, nullptr);
            return true;
        }
        if (message == FLDmLeftUp) {
            finishResize(*this);
            return true;
        }
    }
    if (message != FLDmLeftDown)
        return fldbasic::mouseEvent(win, message, key, point, flag);
    if (win == topPane || win == leftPane) {
        const bool rows = win == leftPane;
        const bool allowed = rows ? userSizesRows : userSizesColumns || inDesign();
        int32_t row = 0, column = 0;
        // A press on a border does not count as a header click, even when sizing is not allowed.
        if (hitResizeBorder(win, point, row, column, false)) {
            if (allowed) {
                WNDsetCursorType(rows ? GRIDcursorRows : GRIDcursorColumns);
                dragResize(win, point, row, column);
            }
            return true;
        }
        if (rowCount && columnCount) {
            // A grid with nothing but fixed rows has no header cell to report, so both numbers in
            // the event are 0.
            const int32_t header = rowCount == fixedRows ? 0 : headerCellAt(win, point);
            fldval c, r;
            c.setLong(rows ? 0 : header);
            r.setLong(rows ? header : 0);
            // The event's method may remove the field, so its serial number is taken beforehand
            // and compared before going on.
            const uint32_t serial = serialNumber;
            FLDsendEventWithParams(this, GRIDevHeaderClick, {{GRIDparColumn, &c}, {GRIDparRow, &r}});
            if (FLDisSame(this, serial) && allowed)
                WNDsetCursorType(GRIDcursorArrow);
        }
        return true;
    }
    if (win == clientWindow)
        return true;
    if (win == fieldWindow) {
        int32_t column = 0, row = 0;
        // cellAt fills column before row, while cellClickable and setCurrentCell take row first.
        if (cellAt(point, column, row) && cellClickable(row, column))
            setCurrentCell(row, column, true, false);
        return true;
    }
    return fldbasic::mouseEvent(win, message, key, point, flag);
}

// ---- the current cell into view

void fldgrid::scrollCellIntoView()
{
    if (!fieldWindow || currentRow < 1 || currentColumn < 1)
        return;
    const qrect client = cellClient();
    qrect cell;
    currentCellRect(cell);
    const int32_t row = currentRow - 1, column = currentColumn - 1;
    // Fixed rows are in view without scrolling and are left out. The bottom may overhang by one
    // pixel: with client.bottom at 199, a cell bottom of 200 stays and 201 scrolls.
    if (hasBar(fieldWindow, true) && row >= fixedRows && (cell.top < 0 || cell.bottom - 1 > client.bottom)) {
        int32_t top = row;
        // A cell above the view becomes the top row. For one below, the top is moved up while rows
        // still fit: 64 pixels and rows of 16 show row index 9 with index 6 on top. A row taller
        // than the window ends up on top itself.
        if (cell.top >= 0) {
            // Below: the rows above the cell that fit with it.
            int32_t used = rowHeight(row);
            while (top - 1 >= fixedRows && used + rowHeight(top - 1) <= client.bottom + 1)
                used += rowHeight(--top);
        }
        // Tips are switched off for the call, since scrollBar would otherwise treat thumbPosition
        // as a drag and leave the cells where they are.
        const bool kept = vertTips;
        vertTips = false;
        scrollBar(fieldWindow, true, os::sb::thumbPosition, top - fixedRows, false);
        vertTips = kept;
    }
    // Columns tolerate more overhang than rows: with client.right at 199, a right edge of 203
    // stays and 204 scrolls. The test on cell.left catches a narrow column that lies wholly past
    // the edge.
    if (hasBar(fieldWindow, false) && column >= fixedColumns &&
        (cell.left < 0 || cell.left > client.right || cell.right - 1 > client.right + 3)) {
        int32_t left = column;
        if (cell.left >= 0) {
            int32_t used = columnWidth(column);
            while (left - 1 >= fixedColumns && used + columnWidth(left - 1) <= client.right + 1)
                used += columnWidth(--left);
        }
        const bool kept = horzTips;
        horzTips = false;
        scrollBar(fieldWindow, false, os::sb::thumbPosition, left - fixedColumns, false);
        horzTips = kept;
    }
}
