// The headed list's header under the mouse (pressing a heading, dragging a divider), its
// properties, and its field record (kind 30). See headedlist.h.
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "core/texts.h"
#include "fields/attributes.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/inplaceedit.h"
#include "fields/tree.h"
#include "listfields/columntexts.h"
#include "listfields/headedlist.h"
#include "listfields/services.h"
#include "notation/item.h"
#include "platform/gdifonts.h"
#include "platform/wnd.h"
#include "platform/wndcursor.h"
#include "platform/wndpaint.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

// The return value says the operation was handled, while the outcome goes into result. A refused
// value therefore still returns true, with no in result, and false stays free to mean that nothing
// was answered.
bool answer(fldval& result, bool yes)
{
    NOTsetBool(result, yes);
    return true;
}

// The text is converted to the platform's character set before its bytes are taken, so the length
// counts converted bytes. The column titles and the comma texts below are then compared and split
// as plain strings.
std::string textOf(fldval& value)
{
    str255 t;
    value.getChar(t);
    t.convertCharset(STRtagOs);
    return std::string(t.cstring(STRtagOs), size_t(t.length()));
}

void setText(fldval& result, const std::string& text) { result.setCharData(STRtagOs, text.data(), int32_t(text.size()), 0); }

}  // namespace

// ---- the header under the mouse

void fldhlist::endResize()
{
    // The distance is measured from where the button went down, not from the divider. A divider
    // grabbed 2 pixels beside its edge therefore doesn't jump, and a release without a move gives
    // 0.
    const int32_t d = resizeX - resizeStartX;
    const int32_t column = pressedColumn;
    if (resizeLinesShown) {
        resizeLinesShown = false;
        invalidateResizeLine(resizeX);
    }
    if (column < 0)
        return;
    // Each edge right of the column moves by the same distance, so the columns after it keep their
    // widths. With edges 0, 50, 120 and column 0 dragged by 10, the edges become 0, 60, 130 and
    // its width 60. Edges and width must change together, as each edge is the one before it plus a
    // width.
    if (d != 0) {
        for (size_t e = size_t(column) + 1; e < edges.size(); ++e)
            edges[e] = int16_t(edges[e] + d);
        columns[size_t(column)]->width = int16_t(columns[size_t(column)]->width + d);
        setScrollRange(true);
        invalidateRect(nullptr);
    }
    // Every finished drag is reported, moved or not.
    EVsendFieldEvent(FLDevColumnResized, this, nullptr, nullptr, FLDgetHwnd(this), true, nullptr, 0, false, column + 1);
}

// Ends a heading press after headerMouse has released the capture. The marks are updated first,
// then the event is sent, and hot tracking resumes last if the field still exists.
void fldhlist::endPress(qpoint point)
{
    if (pressedColumn < 0)
        return;
    // The borders count as inside because pressedRect holds the last pixel of the heading, not the
    // one after it.
    const bool inside = point.x >= pressedRect.left && point.x <= pressedRect.right && point.y >= pressedRect.top &&
                        point.y <= pressedRect.bottom;
    const int32_t column = pressedColumn;
    columns[size_t(column)]->flags &= uint8_t(~HLcolPressed);
    pointerInside = false;
    // One pass sets the last clicked mark on this column and clears it on the others, so a single
    // heading carries it. This happens even when the button is released outside the heading; only
    // the event and the hot state depend on inside.
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i]->flags = uint8_t(int32_t(i) == column ? columns[i]->flags | HLcolLastClicked
                                                          : columns[i]->flags & ~HLcolLastClicked);
    invalidateRect(nullptr);
    // The event runs handlers that may destroy this field. The serial number is read beforehand so
    // that FLDisSame can tell whether members may still be touched.
    const uint32_t serial = serialNumber;
    if (inside && isClassField())
        EVsendFieldEvent(FLDevHeadingClick, this, nullptr, nullptr, FLDgetHwnd(this), true, nullptr, 0, false, column + 1);
    // A finished click leaves the heading hot under the pointer.
    if (inside && FLDisSame(this, serial) && hotTrackingApplies() && FLDgetHwnd(this)) {
        hotColumn = int16_t(column);
        // The capture is taken again because headerMouse gave it up before calling this method.
        // Without it trackHot would not see the pointer leave the header and the heading would
        // stay hot.
        WNDsetCapture(FLDgetHwnd(this), 1);
    }
}

bool fldhlist::hotTrackingApplies() const
{
    return FLDglobals().visualStyles && !inDesign() && (stateFlags & FLDsHotTracks);
}

// Takes the hot state away and does nothing when no heading is hot, so callers need no test of
// their own. The capture is released only if this window holds it, and only the header strip is
// repainted.
void fldhlist::dropHot()
{
    if (hotColumn < 0)
        return;
    hotColumn = -1;
    os::Win w = FLDgetHwnd(this);
    if (!w)
        return;
    if (WNDhasCapture(w, 1))
        WNDreleaseCapture(1);
    qrect header;
    WNDgetClientRect(w, &header);
    header.bottom = header.top + headerHeight - 1;
    invalidateRect(&header);
}

// A hidden header has a top margin of 0 and so no dividers. The scroll offset turns the window x
// into a content x: at x 48 with an offset of 100 the edge at 150 is found, 2 pixels away from
// 148.
bool fldhlist::isOnEdge(qpoint point)
{
    return topMargin() && point.y >= 0 && point.y < headerHeight && edgeAt(point.x + scrollOffset()) > 0;
}

// Serves both the hovering cursor and a real drag. A button down sets up the drag and its limits,
// moves shift the line, and endResize applies the result; no column width changes here.
bool fldhlist::trackResize(os::Win win, uint32_t message, const qkey& key, qpoint point, bool hoverOnly)
{
    const int32_t offset = scrollOffset();
    const int32_t x = point.x + offset;
    // A move counts as a drag only while resizing is set, a column is held and this window has the
    // capture. Other moves are treated as hovering, so a drag whose capture was lost stops moving
    // the line.
    if (hoverOnly || (message == FLDmMouseMove && !(resizing && pressedColumn >= 0 && WNDhasCapture(win, 1)))) {
        // Over a divider that can be dragged the resize cursor, elsewhere the window's own again.
        const bool wasSet = cursorSet;
        // The old value is kept so that the window's own cursor is restored once, on the first
        // move off a divider. Later moves elsewhere leave the cursor alone.
        cursorSet = false;
        if ((userResizes || inDesign()) && isOnEdge(point)) {
            WNDsetCursorType(HLresizeCursor);
            cursorSet = true;
        } else if (wasSet) {
            WNDsetCursorForType(win, 1);
        }
        return cursorSet;
    }
    if (message == FLDmLeftDown || message == FLDmLeftDouble) {
        const int32_t e = edgeAt(x);
        if (e <= 0)
            return false;
        // The nearest column that has a width: at or left of the divider, with Shift right of it.
        int32_t c = key.isShift() ? e : e - 1;
        // Edge e lies between the 0-based columns e - 1 and e. With widths 50, 0, 40 and e = 2, c
        // starts at column 1, which is hidden, and steps back to column 0; with Shift it starts at
        // column 2 and stays there.
        while (c >= 0 && c < columnCount() && columns[size_t(c)]->width == 0)
            c += key.isShift() ? 1 : -1;
        // The search ran off the end, as with Shift on the last divider, where c equals the column
        // count. There is nothing to resize on that side, so no drag starts.
        if (c < 0 || c >= columnCount())
            return false;
        qrect client;
        WNDgetClientRect(win, &client);
        resizing = true;
        pressedColumn = int16_t(c);
        // The limits are content coordinates like x: the column's left edge plus 4 pixels, and the
        // right side of the window plus the scroll offset. They are fixed for the whole drag.
        resizeMinX = edges[size_t(c)] + HLresizeMinimum;
        resizeMaxX = client.right + offset;
        resizeStartX = resizeX = x;
        resizeLinesShown = true;
        invalidateResizeLine(resizeX);
        return true;
    }
    // Reached only during a real drag, because the test at the top already sent the other moves to
    // the hovering branch.
    if (message == FLDmMouseMove) {
        moveResizeLine(resizeX, x, resizeMinX, resizeMaxX);
        return true;
    }
    return false;
}

// Starts a press on a button down and follows it on moves. The heading's rectangle is fixed at the
// press, and endPress later tests the release point against the same rectangle.
bool fldhlist::trackPress(os::Win win, uint32_t message, const qkey&, qpoint point)
{
    if (message == FLDmLeftDown || message == FLDmLeftDouble) {
        const int32_t offset = scrollOffset();
        const int32_t c = columnAt(point.x + offset);
        if (c < 0)
            return false;
        qrect client;
        WNDgetClientRect(win, &client);
        resizing = false;
        pressedColumn = int16_t(c);
        // The edges are content coordinates and the rectangle is in window coordinates, with its
        // right and bottom as the last pixels. Edges 50 and 120 with an offset of 20 give left 30
        // and right 99.
        pressedRect = qrect{edges[size_t(c)] - offset, client.top, edges[size_t(c) + 1] - offset - 1,
                            client.top + headerHeight - 1};
        // The last visible heading fills the header to the window's right side, so the empty space
        // beyond the columns belongs to its press too.
        if (c == lastVisibleColumn())
            pressedRect.right = std::max(pressedRect.right, client.right);
        pointerInside = true;
        columns[size_t(c)]->flags |= HLcolPressed;
        invalidateRect(nullptr);
        return true;
    }
    if (message != FLDmMouseMove || pressedColumn < 0)
        return false;
    const bool in = point.x >= pressedRect.left && point.x <= pressedRect.right && point.y >= pressedRect.top &&
                    point.y <= pressedRect.bottom;
    hlcolumn& c = *columns[size_t(pressedColumn)];
    // The header is repainted only when the pointer crosses the heading's border, not on each
    // move. The move is used up in both cases, because the press lasts until the button is
    // released.
    if (in != bool(c.flags & HLcolPressed)) {
        c.flags = uint8_t(in ? c.flags | HLcolPressed : c.flags & ~HLcolPressed);
        invalidateRect(nullptr);
    }
    pointerInside = in;
    return true;
}

// Keeps hotColumn in step with the pointer. The first heading entered takes the capture, further
// moves change or drop the hot heading, and dropHot gives the capture back.
void fldhlist::trackHot(os::Win win, qpoint point)
{
    qrect client;
    WNDgetClientRect(win, &client);
    const bool inHeader = topMargin() && point.x >= client.left && point.x <= client.right && point.y >= client.top &&
                          point.y < client.top + headerHeight;
    const int32_t column = columnAt(point.x + scrollOffset());
    const qrect header{client.left, client.top, client.right, client.top + headerHeight - 1};
    // While a heading is hot the capture brings in moves from outside the window too, which is how
    // leaving the header is noticed. Only a change of heading repaints the strip.
    if (hotColumn >= 0 && WNDhasCapture(win, 1)) {
        if (!inHeader || column < 0) {
            dropHot();
        } else if (column != hotColumn) {
            hotColumn = int16_t(column);
            invalidateRect(&header);
        }
        return;
    }
    if (!(userResizes || inDesign()) || !hotTrackingApplies() || !clickable || !inHeader || column < 0)
        return;
    // A click on a cell may have armed an edit that waits for the double-click time. It is dropped
    // before the header takes the capture, so no editor opens while the header tracks the pointer.
    cancelPendingEdit();
    WNDsetCapture(win, 1);
    hotColumn = int16_t(column);
    invalidateRect(&header);
}

// Leads a press or a drag from button down to button up. A return of true means the message was
// used up, even if the click started nothing.
bool fldhlist::headerMouse(os::Win win, uint32_t message, const qkey& key, qpoint point)
{
    if (message == FLDmLeftDown || message == FLDmLeftDouble) {
        // Earlier states are cleared first: a waiting cell edit, the hot heading with its capture,
        // and a column left from an earlier press. The new press then starts with pressedColumn at
        // -1, which also marks the case where nothing starts.
        cancelPendingEdit();
        dropHot();
        pressedColumn = -1;
        const bool onEdge = (userResizes || inDesign()) && isOnEdge(point);
        // A divider wins over the heading beneath it, but only where columns may be resized;
        // elsewhere those pixels press the heading. If neither starts, the click ends here without
        // taking the capture.
        if (onEdge ? !trackResize(win, message, key, point, false) : !clickable || !trackPress(win, message, key, point))
            return true;
        WNDsetCapture(win, 1);
        return true;
    }
    if (pressedColumn < 0 || !WNDhasCapture(win, 1))
        return false;
    if (message == FLDmMouseMove)
        return resizing ? trackResize(win, message, key, point, false) : trackPress(win, message, key, point);
    if (message == FLDmLeftUp) {
        // The capture is released before the end handlers run, because endPress may take it again
        // for hot tracking. Released afterwards, that new capture would be lost.
        WNDreleaseCapture(1);
        const uint32_t serial = serialNumber;
        if (resizing)
            endResize();
        else
            endPress(point);
        // Both end handlers send events that may destroy the field, so the members are reset only
        // if it is still the same one. The reset must come after the handlers, which still read
        // pressedColumn.
        if (FLDisSame(this, serial)) {
            resizing = false;
            pressedColumn = -1;
            // The pointer rests on the divider it moved: the cursor stays the resize one.
            trackResize(win, FLDmMouseMove, key, point, true);
        }
        return true;
    }
    return false;
}

// ---- the column menu

bool fldhlist::columnMenu(std::string& title, std::vector<LSTmenuLine>& lines) const
{
    // Without a column the user may hide there is no menu, and title and lines are left as the
    // caller passed them.
    const bool anyHideable =
        std::any_of(columns.begin(), columns.end(), [](const auto& c) { return c->flags & HLcolMayHide; });
    if (!anyHideable)
        return false;
    str255 text;
    RESloadString(HLtextColumnMenu, text);
    text.convertCharset(STRtagOs);
    title.assign(text.cstring(STRtagOs), size_t(text.length()));
    lines.clear();
    // Columns without a title are left out, but the ids stay column numbers. Titles "A", "" and
    // "C" give two lines with ids 1 and 3, so the chosen id can go straight to toggleColumn.
    for (size_t i = 0; i < columns.size(); ++i) {
        const hlcolumn& c = *columns[i];
        if (!c.getTitle().empty())
            lines.push_back(LSTmenuLine{int32_t(i) + 1, LSTwithoutStyleMarks(c.getTitle()), bool(c.flags & HLcolMayHide),
                                        c.visible()});
    }
    return true;
}

void fldhlist::toggleColumn(int32_t column)
{
    // The number arrives through a command message, so it is checked before it is used as an
    // index.
    if (column < 1 || column > columnCount())
        return;
    hlcolumn& c = *columns[size_t(column) - 1];
    c.setVisible(!c.visible());
    relayoutColumns();
}

// Shows the menu and turns the choice into a command message to this field. Nothing opens when no
// menu service is set or no column may be hidden.
void fldhlist::openColumnMenu(os::Win win, qpoint point)
{
    std::string title;
    std::vector<LSTmenuLine> lines;
    const auto& track = LSTserviceTable().trackMenuLines;
    if (!track || !columnMenu(title, lines))
        return;
    const os::Point at = os::winClientToScreen(win, os::Point{point.x, point.y});
    // Other events can run while the menu is open and may destroy the field. The choice is applied
    // only if the field is still the same; 0 means that nothing was chosen.
    const uint32_t serial = serialNumber;
    const int32_t chosen = track(title, lines, at.x, at.y);
    if (!chosen || !FLDisSame(this, serial))
        return;
    // eventProc reads the column from the first number only. Sending the choice as a command lets
    // a menu choice and a command from elsewhere take the same path to toggleColumn.
    intptr_t values[3] = {chosen, 0, 0};
    eventProc(win, FLDmCommand, 0, reinterpret_cast<intptr_t>(values), 0);
}

// Offers each message in a fixed order: a running rubber band, cursor and hot tracking, header
// presses, the column menu, then the rubber band and cell clicks on the lines, and last the base
// list. A step that uses the message up ends the search.
bool fldhlist::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    // A running rubber band takes the mouse wherever it goes, over the header too.
    if (marqueeActive && win == FLDgetHwnd(this) && marqueeMouse(win, message, key, point))
        return true;
    const bool inHeader = win == FLDgetHwnd(this) && topMargin() && point.y < topMargin();
    const bool tracking = pressedColumn >= 0 && WNDhasCapture(win, 1);
    // The test of cursorSet lets one more move through after the pointer has left the header for
    // the lines. That move restores the window's own cursor.
    if (win == FLDgetHwnd(this) && !tracking && message == FLDmMouseMove && (inHeader || cursorSet))
        trackResize(win, message, key, point, true);
    // The pointer over the headings, or held for hot tracking: no press or drag runs.
    if (win == FLDgetHwnd(this) && !tracking && (message == FLDmMouseMove || message == os::msg::null) &&
        (hotColumn >= 0 ? WNDhasCapture(win, 1) : inHeader && !WNDhasCapture(win, 1))) {
        trackHot(win, point);
        // If trackHot dropped the heading, the move goes on to the steps below, so the lines can
        // react to it at once.
        if (hotColumn >= 0)
            return true;
    }
    // Hot tracking holds the capture, so it is given up before a right click or a press on the
    // lines is handled by the code that follows.
    if (message == FLDmRightDown || (hotColumn >= 0 && !inHeader && message == FLDmLeftDown))
        dropHot();
    // During a press or drag a null message is passed on as a move, so the state follows the
    // pointer even without a real move message.
    if ((inHeader && (message == FLDmLeftDown || message == FLDmLeftDouble)) ||
        (tracking && (message == FLDmMouseMove || message == FLDmLeftUp || message == os::msg::null)))
        if (headerMouse(win, message == os::msg::null ? FLDmMouseMove : message, key, point))
            return true;
    if (inHeader && message == FLDmRightDown && !inDesign()) {
        openColumnMenu(win, point);
        return true;
    }
    // Other clicks on the header stop here, so the base list doesn't take them for clicks on a
    // line. Moves go on to the code below.
    if (inHeader && message != FLDmMouseMove)
        return true;
    if (win == FLDgetHwnd(this) && !inDesign()) {
        // Either handler may run events that destroy the field. When that happens the message
        // counts as used, because neither the next handler nor the base class may touch the object
        // any more.
        const uint32_t serial = serialNumber;
        if (marqueeMouse(win, message, key, point) || !FLDisSame(this, serial))
            return true;
        if (cellMouse(win, message, key, point) || !FLDisSame(this, serial))
            return true;
    }
    return fldboundlist::mouseEvent(win, message, key, point, flag);
}

// Fills the request only when the pointer is over a cell whose text is cut off. In other cases it
// returns false and eventProc passes the question on to the base class.
bool fldhlist::cellTip(FLDtipRequest& request)
{
    const qpoint p{int16_t(request.x), int16_t(request.y)};
    const int32_t line = lineAtPoint(p);
    const int32_t column = columnAt(request.x + scrollOffset());
    if (!line || column < 0)
        return false;
    // The escape sequences are kept here because the tip gets the styled text. The width is
    // measured on a copy without them, as they take no room when drawn.
    const std::string text = getCellText(line, column + 1, false);
    if (text.empty())
        return false;
    qfnt font = FLDfontOf(this);
    const std::string shown = LSTwithoutStyleMarks(text);
    const int32_t width = GDItextWidth(shown.data(), uint16_t(std::min<size_t>(shown.size(), 65535)), &font);
    qrect client;
    WNDgetClientRect(FLDgetHwnd(this), &client);
    const qrect r = lineRect(line);
    // The cell's span in window coordinates: edges 100 and 150 with an offset of 20 give 80 and
    // 130. With 5 pixels held back for that span, a text 44 pixels wide gets no tip and one of 45
    // does.
    int32_t left = edges[size_t(column)] - scrollOffset(), right = edges[size_t(column) + 1] - scrollOffset();
    // The last visible column runs on to the window's right side, and a column that passes that
    // side is cut there. The width that can really be seen decides whether the text fits.
    if (column == lastVisibleColumn() || right > client.right)
        right = client.right;
    // Only a text that does not fit its column shows in the tip.
    if (width < right - left - 5)
        return false;
    request.text = text;
    request.left = left;
    request.top = r.top;
    request.right = right;
    request.bottom = r.bottom;
    request.ready = true;
    return true;
}

intptr_t fldhlist::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == FLDmTooltip && wp == FLDtipAsked && lp && (!noCellTips || tipsForced) &&
        cellTip(*reinterpret_cast<FLDtipRequest*>(lp)))
        return 0;
    // The header's height depends on the field's font, so it is measured again before the base
    // class handles the same message below.
    if (message == FLDmTextSpec)
        measureHeader();
    if (message == FLDmInPlaceOwner)
        return answerOwner(wp, lp);
    if (message == FLDmCommand && wp == 0 && lp) {
        toggleColumn(int32_t(reinterpret_cast<const intptr_t*>(lp)[0]));
        return 1;
    }
    return fldboundlist::eventProc(win, message, wp, lp, flag);
}

// ---- columns by the notation

void fldhlist::setColumnCount(int32_t count)
{
    // New columns are added at the end without a title. Shrinking drops columns from the end,
    // together with their edges and heading styles.
    while (columnCount() < count)
        addColumn("", defaultWidth);
    if (columnCount() > count) {
        columns.resize(size_t(count));
        // There is one edge more than there are columns, since edge 0 is the left side of the
        // first one.
        edges.resize(size_t(count) + 1);
        // The style table may be shorter than the column list, and the minimum keeps it from
        // growing here. With a new count of 3, five styles become three, while two stay two.
        headingStyles.resize(std::min(headingStyles.size(), size_t(count)));
    }
    syncColumnWidths();
    setScrollRange(true);
    invalidateRect(nullptr);
}

std::string fldhlist::titlesText() const
{
    return LSTtitlesText(columns, [](const hlcolumn& c) { return c.getTitle(); });
}

void fldhlist::setTitles(const std::string& text)
{
    LSTassignTitles(columns, text, HLtitleMost, [](hlcolumn& c, const std::string& title) { c.setTitle(title); });
    invalidateRect(nullptr);
}

// A hidden column gives the width it will get back instead of its current 0. A visible column of
// 50 and a hidden one saved at 80 read as 50 and 80.
std::string fldhlist::widthsText() const
{
    return LSTnumbersText(columns, [](const hlcolumn& c) { return c.visible() ? c.width : c.savedWidth; });
}

void fldhlist::setWidths(const std::string& text)
{
    if (text == widthsText())
        return;
    const std::vector<std::string> parts = LSTsplitText(text, ',');
    // The loop runs over the columns, so a short text still sets each of them. A hidden column
    // takes the number as its saved width and stays hidden, since its width remains 0.
    for (size_t i = 0; i < columns.size(); ++i)
        (columns[i]->visible() ? columns[i]->width : columns[i]->savedWidth) =
            int16_t(LSTwidthPart(parts, i, defaultWidth, HLwidthMost));
    relayoutColumns();
}

std::string fldhlist::visibilityText() const
{
    return LSTnumbersText(columns, [](const hlcolumn& c) { return c.visible() ? 1 : 0; });
}

namespace {

// Cuts spaces at both ends, but not tabs. A text of spaces alone finds no first character and
// gives an empty one.
std::string trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

bool fldhlist::setVisibility(const std::string& text)
{
    if (text == visibilityText())
        return true;
    bool changed = false, ok = true;
    // An empty text shows all columns. In a text with parts, an empty part leaves its column as it
    // is, as do missing parts at the end; parts beyond the last column are ignored.
    if (text.empty()) {
        for (auto& c : columns) {
            changed = changed || !c->visible();
            c->setVisible(true);
        }
    } else {
        const std::vector<std::string> parts = LSTsplitText(text, ',');
        for (size_t i = 0; i < parts.size() && i < columns.size(); ++i) {
            const std::string part = trimmed(parts[i]);
            if (part.empty())
                continue;
            if (part != "1" && part != "0") {
                // Reading stops at the first bad part. With "0,x,1" column 1 is hidden, columns 2
                // and 3 stay as they were, and the answer is false.
                ok = false;
                break;
            }
            if ((part == "1") != columns[i]->visible()) {
                columns[i]->setVisible(part == "1");
                changed = true;
            }
        }
    }
    // The layout also runs after a bad part, because columns changed before it already have new
    // widths that the edges must follow.
    if (changed)
        relayoutColumns();
    return ok;
}

std::string fldhlist::hideableText() const
{
    std::string text;
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i]->flags & HLcolMayHide)
            text += (text.empty() ? "" : ",") + std::to_string(i + 1);
    return text;
}

bool fldhlist::setHideable(const std::string& text)
{
    if (text == hideableText())
        return true;
    // Each mark moves to the saved bit and is cleared, so the new text starts from no marks. Flags
    // 0x0C (visible, may hide) become 0x14 (visible, saved). An old saved bit is cleared too, or a
    // later failure would restore it.
    for (auto& c : columns)
        c->flags = uint8_t((c->flags & HLcolMayHide ? c->flags | HLcolSavedMayHide : c->flags & ~HLcolSavedMayHide) &
                           ~HLcolMayHide);
    if (text.empty())
        return true;
    for (const std::string& part : LSTsplitText(text, ',')) {
        const std::string t = trimmed(part);
        // An empty part counts as 0 and is refused like a number out of range, unlike in
        // setVisibility, where it is skipped. One refused part brings back the marks of all
        // columns.
        const int32_t n = t.empty() ? 0 : std::atoi(t.c_str());
        if (n < 1 || n > columnCount() || columns[size_t(n - 1)]->title.empty()) {
            // The marks as they were.
            for (auto& c : columns)
                c->flags = uint8_t(c->flags & HLcolSavedMayHide ? c->flags | HLcolMayHide : c->flags & ~HLcolMayHide);
            return false;
        }
        columns[size_t(n - 1)]->flags |= HLcolMayHide;
    }
    return true;
}

namespace {

// Differs from textProperty in that take can refuse the text, and its answer becomes the result.
// An assignment without a value returns false, so it counts as not handled.
bool commaProperty(const std::string& now, int op, fldval* value, fldval& result,
                   const std::function<bool(const std::string&)>& take)
{
    switch (op) {
    case FLDopGet: setText(result, now); return true;
    case FLDopCanAssign: return answer(result, true);
    case FLDopAssign: return value && answer(result, take(textOf(*value)));
    default: return false;
    }
}

// Works on the caller's flag by reference. On assignment only fvbYes sets it; any other state of
// the value clears it.
bool flagProperty(fldhlist* h, bool& flag, int op, fldval* value, fldval& result)
{
    switch (op) {
    case FLDopGet: return answer(result, flag);
    case FLDopCanAssign: return answer(result, true);
    case FLDopAssign:
        if (!value)
            return false;
        flag = value->getBool() == fvbYes;
        h->invalidateRect(nullptr);
        return answer(result, true);
    default: return false;
    }
}

// A bit cannot be passed by reference, so flagProperty works on a local copy, which is written
// back only after a successful assignment. The separators go through setSeparatorLines instead of
// a plain change of the bit.
bool optionProperty(fldhlist* h, uint8_t bit, int op, fldval* value, fldval& result)
{
    bool on = h->optionsC & bit;
    if (!flagProperty(h, on, op, value, result))
        return false;
    if (op == FLDopAssign) {
        if (bit == LSTcSeparators)
            h->setSeparatorLines(on);
        else
            h->optionsC = uint8_t(on ? h->optionsC | bit : h->optionsC & ~bit);
    }
    return true;
}

// Both bounds are allowed values. A number outside them is answered with no and take is not
// called, so the property keeps its old value.
bool numberProperty(int32_t now, int op, fldval* value, fldval& result, int32_t low, int32_t high,
                    const std::function<void(int32_t)>& take)
{
    switch (op) {
    case FLDopGet: result.setLong(now); return true;
    case FLDopCanAssign: return answer(result, true);
    case FLDopAssign: {
        if (!value)
            return false;
        const int32_t n = value->getLong();
        if (n < low || n > high)
            return answer(result, false);
        take(n);
        return answer(result, true);
    }
    default: return false;
    }
}

bool textProperty(const std::string& now, int op, fldval* value, fldval& result,
                  const std::function<void(const std::string&)>& take)
{
    switch (op) {
    case FLDopGet: setText(result, now); return true;
    case FLDopCanAssign: return answer(result, true);
    case FLDopAssign:
        if (!value)
            return false;
        take(textOf(*value));
        return answer(result, true);
    default: return false;
    }
}

}  // namespace

bool fldhlist::attribute(int id, int op, fldval* value, fldval& result, notationparams* params)
{
    switch (id) {
    case HLpropColumnLines: return optionProperty(this, LSTcPaintsAll, op, value, result);
    case HLpropSeparators: return optionProperty(this, LSTcSeparators, op, value, result);
    case HLpropUserResizes: return flagProperty(this, userResizes, op, value, result);
    case HLpropBoldHeader: return flagProperty(this, boldHeader, op, value, result);
    case HLpropClickable: return flagProperty(this, clickable, op, value, result);
    case HLpropHeaderHidden:
        if (!flagProperty(this, headerHidden, op, value, result))
            return false;
        // Hiding the header changes the top margin to 0 and showing it brings the height back, so
        // the room for lines and the scroll range must be worked out again.
        if (op == FLDopAssign)
            setScrollRange(true);
        return true;
    case HLpropNoCellTips: return flagProperty(this, noCellTips, op, value, result);
    case HLpropEditLength:
        // Any number is accepted and then held within 0 to 255, so 300 becomes 255 and -5 becomes
        // 0. The default width below refuses numbers out of range instead.
        return numberProperty(editLength, op, value, result, INT32_MIN, INT32_MAX,
                              [this](int32_t n) { editLength = int16_t(std::clamp(n, 0, 255)); });
    case HLpropDefaultWidth:
        return numberProperty(defaultWidth, op, value, result, 5, 500, [this](int32_t n) { defaultWidth = int16_t(n); });
    case HLpropColumnCount:
        return numberProperty(columnCount(), op, value, result, 1, HLmostColumns, [this](int32_t n) { setColumnCount(n); });
    case HLpropNameColumn:
        // The column count is read at each call, so the name column can only be set to an existing
        // column; 0 means there is none.
        return numberProperty(nameColumn, op, value, result, 0, columnCount(), [this](int32_t n) {
            nameColumn = int16_t(n);
            invalidateRect(nullptr);
        });
    case HLpropHeaderColour:
    case HLpropHeaderTextColour: {
        // The lambda keeps a reference to a member and is called before this method returns, so
        // the reference stays valid. The whole signed range is allowed because colours such as
        // 0x80000033 are negative as signed numbers.
        uint32_t& colour = id == HLpropHeaderColour ? headerColour : headerTextColour;
        return numberProperty(int32_t(colour), op, value, result, INT32_MIN, INT32_MAX, [this, &colour](int32_t n) {
            colour = uint32_t(n);
            invalidateRect(nullptr);
        });
    }
    case HLpropTitles: return textProperty(titlesText(), op, value, result, [this](const std::string& t) { setTitles(t); });
    case HLpropWidths:
        if (inDesign())
            break;
        return textProperty(widthsText(), op, value, result, [this](const std::string& t) { setWidths(t); });
    case HLpropVisibility:
        if (inDesign())
            break;
        return commaProperty(visibilityText(), op, value, result, [this](const std::string& t) { return setVisibility(t); });
    case HLpropHideable:
        if (inDesign())
            break;
        return commaProperty(hideableText(), op, value, result, [this](const std::string& t) { return setHideable(t); });
    case HLpropAlignMode: {
        if (inDesign())
            break;
        if (op == FLDopGet) {
            result.setConstOrLong(HLfirstModeConstant, HLlastModeConstant, alignMode);
            return true;
        }
        if (op == FLDopCanAssign)
            return answer(result, true);
        if (op != FLDopAssign || !value)
            return false;
        bool ok = false;
        const int32_t mode = value->getConstValue(HLfirstModeConstant, HLlastModeConstant, ok);
        // Choosing the current mode again is answered with yes but repaints nothing. A value that
        // is no mode constant leaves the mode unchanged and is answered with no.
        if (ok && mode != alignMode) {
            alignMode = int16_t(mode);
            invalidateRect(nullptr);
        }
        return answer(result, ok);
    }
    case HLpropDesignColumnCount:
        if (op == FLDopCanAssign)
            return answer(result, inDesign());
        if (op == FLDopAssign && !inDesign())
            break;
        return numberProperty(columnCount(), op, value, result, 1, HLmostColumns, [this](int32_t n) { setColumnCount(n); });
    default: break;
    }
    return fldboundlist::attribute(id, op, value, result, params);
}

bool fldhlist::callMethod(int id, fldval* params, int count, fldval& result)
{
    // Parameters left out take the fallback, so the methods below can be called with fewer than
    // they know.
    const auto number = [&](int n, int32_t fallback) { return n < count ? params[n].getLong() : fallback; };
    if (id == HLpropCellText) {
        // The cell (line, column, strip): empty outside the lines or the shown columns.
        const int32_t line = number(0, getCurrentLine()), column = number(1, 1);
        const bool strip = count < 3 || params[2].getBool() == fvbYes;
        std::string text;
        // With no visible column lastVisibleColumn gives -1, the upper bound becomes 0 and each
        // cell is empty. A hidden column before the last visible one can still be read.
        if (line >= 1 && line <= getLineCount() && column >= 1 && column <= lastVisibleColumn() + 1)
            text = getCellText(line, column, strip);
        // Cut to the edit length for an editor; a list that edits nothing (length 0) keeps its texts.
        if (strip && editLength > 0 && text.size() > size_t(editLength))
            text.resize(size_t(editLength));
        setText(result, text);
        return true;
    }
    if (id == HLmethodEditText) {
        fldval focus;
        const bool first = count >= 2 && params[1].getBool() == fvbYes;
        NOTsetBool(result, editCellOfCurrentLine(number(0, 1), first));
        return true;
    }
    if (id == HLpropSortIndicator) {
        // The sort indicator (column, descending): column 0 takes it away.
        const int32_t column = number(0, 0);
        if (column < 0 || column > columnCount()) {
            result.setLong(0);
            return true;
        }
        // The caller counts columns from 1 and the field from 0, so column 3 is stored as 2, and
        // column 0 becomes -1, which stands for no indicator. The option bit below follows the
        // same test.
        sortColumn = int16_t(column - 1);
        sortDescending = column != 0 && count > 1 && params[1].getBool() == fvbYes;
        optionsC = uint8_t(sortColumn >= 0 ? optionsC | LSTcPaintInDesign : optionsC & ~LSTcPaintInDesign);
        invalidateRect(nullptr);
        result.setLong(1);
        return true;
    }
    if (id == HLpropColumnAlign || id == HLpropSetColumnAlign) {
        // A column's code of table A as an alignment constant (the field's own for 15); 599 sets it.
        const int32_t column = number(0, 0);
        const bool inRange = count >= 1 && column >= 1 && column <= columnCount();
        if (id == HLpropColumnAlign) {
            // A column out of range reads as left aligned rather than failing. Code 15 is replaced
            // by the field's own justification, because it has no constant among the three.
            uint8_t code = inRange ? alignA[size_t(column - 1)] : HLalignLeft;
            if (code == HLalignOwn)
                code = ownAlignment();
            result.setConstOrLong(HLfirstAlignConstant, HLlastAlignConstant, code);
            return true;
        }
        bool ok = false;
        // Without a second parameter ok stays false, so nothing is stored and the answer is no.
        const int32_t code = count >= 2 ? params[1].getConstValue(HLfirstAlignConstant, HLlastAlignConstant, ok) : 0;
        if (inRange && ok) {
            alignA[size_t(column - 1)] = uint8_t(code);
            invalidateRect(nullptr);
        }
        NOTsetBool(result, inRange && ok);
        return true;
    }
    if (id == HLpropHeadingStyle) {
        // The style bits of a column's heading (column, style): set with two parameters.
        const int32_t column = number(0, 0);
        // The table is brought to the column count first, new entries being 0, so that the index
        // below is valid for each existing column.
        headingStyles.resize(columns.size(), 0);
        if (count < 1 || column < 1 || column > columnCount()) {
            result.setLong(0);
            return true;
        }
        if (count > 1) {
            // Only the three lowest bits are kept: a style of 13 is stored as 5.
            headingStyles[size_t(column - 1)] = uint8_t(params[1].getLong() & 7);
            invalidateRect(nullptr);
            result.setLong(1);
        } else {
            result.setLong(headingStyles[size_t(column - 1)]);
        }
        return true;
    }
    return fldboundlist::callMethod(id, params, count, result);
}

// ---- the field record

namespace {

// Column numbers in the field record's own row. The reader and the writer below share them, so
// changing a number would make records already stored read wrongly.
enum : int {
    subCount = 1,
    subDefaultWidth = 2,
    subFlags = 3,
    subEdges = 4,
    subTitles = 5,
    subEditLength = 6,
    subHeaderColour = 7,
    subHeaderTextColour = 8,
    subSpacing = 9,
};
enum : uint32_t {
    recClickable = 0x01,
    recColumnLines = 0x02,
    recUserResizes = 0x04,
    recBoldHeader = 0x08,
    recHeaderColour = 0x10,
    recHeaderTextColour = 0x20,
    recHeaderHidden = 0x40,
    recSeparators = 0x80,
    recNoCellTips = 0x100,
};

// Gives null for a missing row, a missing cell or a cell of another type, so callers need a single
// test before they read the list.
qlist* subList(crb* row, int column)
{
    fldval* v = row ? row->getFieldVal(column, false) : nullptr;
    return v && v->type() == fftList ? v->getList(false, false, true) : nullptr;
}

}  // namespace

fldhlist* LSTmakeHeadedList(wrfmt& format, FLDCREATE& record, fldbasic* container)
{
    LSTlistBoxStyle(format, record);
    auto* h = new fldhlist(&record);
    LSTreadListBox(*h, format, container);
    h->optionsC |= LSTcStyledText;
    h->modeFlags |= LSTmSync;
    crb* row = LSTsubRecord(format, false);
    // A width of 0 counts as not stored and becomes 100, not the 50 a new list starts with.
    h->defaultWidth = int16_t(LSTsubLong(row, subDefaultWidth) ? LSTsubLong(row, subDefaultWidth) : HLstoredDefaultWidth);
    const int32_t length = LSTsubLong(row, subEditLength);
    // A stored length out of range becomes 0, while the property would bring it to the nearest
    // bound: 300 gives 0 here but 255 there.
    h->editLength = int16_t(length < 0 || length > 255 ? 0 : length);
    // A record that keeps no settings of its own (one written from text) keeps the defaults of a
    // new headed list: headings that are clicked and edges the user drags.
    const fldval* stored = row ? row->getFieldVal(subFlags, false) : nullptr;
    const uint32_t flags = stored && !stored->isNull() ? uint32_t(LSTsubLong(row, subFlags))
                                                       : recClickable | recUserResizes | recColumnLines;
    h->clickable = flags & recClickable;
    h->optionsC = uint8_t(flags & recColumnLines ? h->optionsC | LSTcPaintsAll : h->optionsC & ~LSTcPaintsAll);
    h->userResizes = flags & recUserResizes;
    h->boldHeader = flags & recBoldHeader;
    // The colour columns count only when their flag bit is set; otherwise the list keeps the same
    // defaults that a new one has.
    h->headerColour = flags & recHeaderColour ? uint32_t(LSTsubLong(row, subHeaderColour)) : 0x80000033u;
    h->headerTextColour = flags & recHeaderTextColour ? uint32_t(LSTsubLong(row, subHeaderTextColour)) : 0x80000031u;
    h->headerHidden = flags & recHeaderHidden;
    if (flags & recSeparators)
        h->optionsC |= LSTcSeparators;
    h->noCellTips = flags & recNoCellTips;
    h->extraSpacing = LSTsubLong(row, subSpacing);
    // At least one column is made, even when the stored count is 0 or missing. They start at the
    // default width and get their real edges and titles below.
    const int32_t count = std::clamp(LSTsubLong(row, subCount), 1, HLmostColumns);
    for (int32_t i = 0; i < count; ++i)
        h->addColumn("", h->defaultWidth);
    if (qlist* stored = subList(row, subEdges); stored && stored->rowCount()) {
        // Row i holds edge i - 1, so 256 rows at most are read, one more than the 255 columns. The
        // values also go to designEdges, even where the list has no such edge.
        for (int32_t i = 1; i <= stored->rowCount() && i - 1 <= HLmostColumns; ++i) {
            while (i - 1 > h->columnCount() && i < stored->rowCount())
                h->addColumn("", h->defaultWidth);
            fldval v;
            stored->getColVal(i, 1, fftInteger, 0, v);
            h->designEdges.push_back(v.getLong());
            if (size_t(i - 1) < h->edges.size())
                h->edges[size_t(i - 1)] = int16_t(v.getLong());
        }
        // The rows replaced the edges directly, so the column widths must be brought into line
        // with them once all are read.
        h->syncColumnWidths();
    }
    if (qlist* titles = subList(row, subTitles))
        for (int32_t i = 1; i <= std::min(titles->rowCount(), h->columnCount()); ++i) {
            fldval v;
            titles->getColVal(i, 1, fftChar, 0, v);
            h->columns[size_t(i - 1)]->setTitle(textOf(v));
        }
    return h;
}

// Writes what LSTmakeHeadedList reads, using the same column numbers and flag bits. A new setting
// has to be added to both.
void LSTstoreHeadedList(fldhlist& h, wrfmt& format)
{
    h.storeProperties(format);
    crb* row = LSTsubRecord(format, true);
    if (!row)
        return;
    const auto put = [row](int column, int32_t n) { LSTsubPutLong(row, column, n); };
    put(subCount, h.columnCount());
    put(subDefaultWidth, h.defaultWidth);
    // Both colour bits are set in each case because the colours are written below without a
    // condition. Without the bits the reader would ignore them and use the defaults.
    uint32_t flags = recHeaderColour | recHeaderTextColour;
    flags |= (h.clickable ? recClickable : 0) | (h.optionsC & LSTcPaintsAll ? recColumnLines : 0);
    flags |= (h.userResizes ? recUserResizes : 0) | (h.boldHeader ? recBoldHeader : 0);
    flags |= (h.headerHidden ? recHeaderHidden : 0) | (h.optionsC & LSTcSeparators ? recSeparators : 0);
    flags |= h.noCellTips ? recNoCellTips : 0;
    put(subFlags, int32_t(flags));
    put(subEditLength, h.editLength);
    put(subHeaderColour, int32_t(h.headerColour));
    put(subHeaderTextColour, int32_t(h.headerTextColour));
    put(subSpacing, h.extraSpacing);
    auto* edges = new qlist(LSTstandard);
    edges->addColumn(nullptr, fftdesc{fftInteger, 0, 4});
    // All edges are stored, with edge 0 first, so three columns give four rows. A hidden column
    // shows up as two equal edges.
    for (int16_t e : h.edges) {
        int32_t made = 0;
        edges->insertRow(0, nullptr, 0, &made);
        fldval cell;
        cell.setLong(e);
        edges->putColVal(made, 1, cell);
    }
    // The list is handed to the cell if the row has one. Otherwise nothing else refers to it, so
    // it is deleted here; the titles below follow the same rule.
    if (fldval* v = row->getFieldVal(subEdges, true))
        v->setList(edges, true, false);
    else
        delete edges;
    auto* titles = new qlist(LSTstandard);
    titles->addColumn(nullptr, fftdesc{fftChar, 0, HLtitleMost});
    // One row is written per column, with empty titles included, because the reader matches titles
    // to columns by row number alone.
    for (const auto& c : h.columns) {
        str255 t(int(c->title.size()), c->title.data(), STRtagOs);
        titles->insertRow(0, &t, 0);
    }
    if (fldval* v = row->getFieldVal(subTitles, true))
        v->setList(titles, true, false);
    else
        delete titles;
}
