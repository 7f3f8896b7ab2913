// The headed list's rubber band (headedlist.h): with a name column in a multiple-selection list,
// a press beside a line's name draws it; every line whose name it spans is selected while it is
// dragged, the list scrolling when the pointer leaves it, and the release tells the methods. The
// drags of the list's lines keep out of the band's way and of an armed cell edit.
#include "listfields/headedlist.h"

#include <algorithm>

#include "fields/drag.h"
#include "fields/fldnums.h"
#include "os/scrollbar.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"

namespace {

qrect spanning(qpoint a, qpoint b)
{
    return qrect{std::min<int32_t>(a.x, b.x), std::min<int32_t>(a.y, b.y), std::max<int32_t>(a.x, b.x),
                 std::max<int32_t>(a.y, b.y)};
}

bool same(const qrect& a, const qrect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// How far into a line the band must reach to take it.
constexpr int32_t reachIntoLine = 2;

}  // namespace

qpoint fldhlist::toContent(qpoint p)
{
    return qpoint{int16_t(p.x + scrollOffset()),
                  int16_t(p.y - topMargin() + (std::max(firstVisibleLine(), 1) - 1) * lineHeight)};
}

int32_t fldhlist::lineAtContentY(int32_t y)
{
    return std::clamp<int32_t>(y / std::max<int32_t>(lineHeight, 1) + 1, 1, std::max(getLineCount(), 1));
}

bool fldhlist::isLineInMarquee(const qrect& r, int32_t line)
{
    const qrect name = nameTextRect(line, qrect{0, 0, 0, 0});
    if (r.left > name.left || r.right < name.right)
        return false;
    const int32_t top = (line - 1) * lineHeight, bottom = top + lineHeight - 1;
    return (r.top <= top && r.bottom >= bottom) || (r.top <= top && r.bottom >= top + reachIntoLine) ||
           (r.top <= bottom - reachIntoLine && r.bottom >= bottom);
}

void fldhlist::startMarquee(os::Win win, qpoint point)
{
    marqueeActive = marqueeFresh = true;
    marqueeAnchor = toContent(point);
    marqueeRect = qrect{marqueeAnchor.x, marqueeAnchor.y, marqueeAnchor.x, marqueeAnchor.y};
    WNDsetCapture(win, 1);
    selectAll(false);
    invalidateRect(nullptr);
    WNDupdateWindow(win);
}

void fldhlist::trackMarquee(os::Win win, qpoint point)
{
    qrect client{};
    WNDgetClientRect(win, &client);
    const int32_t top = client.top + topMargin();
    // Above or below the lines the list scrolls towards the pointer, a line at a time or more.
    int32_t down = 0;
    if (point.y < top)
        down = -std::max(1, (top - point.y) / std::max<int32_t>(lineHeight, 1));
    else if (point.y > client.bottom)
        down = std::max(1, (point.y - client.bottom) / std::max<int32_t>(lineHeight, 1));
    if (down) {
        const int32_t at = std::max(firstVisibleLine(), 1);
        const int32_t to = std::clamp(at + down, 1, std::max(getLineCount(), 1));
        if (to != at)
            fldcontainer::scroll(win, FLDmVScroll, int(os::sb::thumbPosition), to, false);
        point.y = int16_t(down < 0 ? top - 1 : client.bottom + 1);
    }
    const qrect now = spanning(marqueeAnchor, toContent(point));
    if (same(now, marqueeRect) && !marqueeFresh) {
        if (down)
            WNDupdateWindow(win);
        return;
    }
    // The lines under both bands: a line leaves the selection or joins it.
    const int32_t from = lineAtContentY(std::min(now.top, marqueeRect.top));
    const int32_t to = lineAtContentY(std::max(now.bottom, marqueeRect.bottom));
    int32_t last = 0;
    for (int32_t n = from; n <= to && n <= getLineCount(); ++n) {
        const bool in = isLineInMarquee(now, n);
        setLineSelectedRedraw(n, in, true);
        if (in)
            last = n;
    }
    if (last && last != current)
        setCurrentLineCore(last, false, false);
    marqueeRect = now;
    marqueeFresh = false;
    invalidateRect(nullptr);
    WNDupdateWindow(win);
}

void fldhlist::endMarquee(os::Win win)
{
    marqueeActive = marqueeFresh = false;
    if (WNDhasCapture(win, 1))
        WNDreleaseCapture(1);
    invalidateRect(nullptr);
    WNDupdateWindow(win);
    sendLineEvent(FLDevClick, current);
}

void fldhlist::drawMarquee(os::Dc* dc)
{
    if (!marqueeActive || same(marqueeRect, qrect{marqueeAnchor.x, marqueeAnchor.y, marqueeAnchor.x, marqueeAnchor.y}))
        return;
    drawBand(dc, marqueeRect, toContent(qpoint{0, 0}));
}

bool fldhlist::marqueeMouse(os::Win win, uint32_t message, const qkey& key, qpoint point)
{
    if (marqueeActive) {
        if (!WNDhasCapture(win, 1)) {
            marqueeActive = marqueeFresh = false;
            invalidateRect(nullptr);
            return false;
        }
        if (message == FLDmMouseMove || message == os::msg::null) {
            trackMarquee(win, point);
            return true;
        }
        if (message == FLDmLeftUp) {
            endMarquee(win);
            return true;
        }
        return true;
    }
    if (message != FLDmLeftDown || nameColumn < 1 || nameColumn > columnCount() || !multiple() ||
        FLDisDisabled(this) || key.isShift() || key.isCtrl())
        return false;
    // Beside the name of the line under the press (or below every line): the band starts.
    const int32_t n = lineAtPoint(point);
    if (n && !isOutsideHotArea(n, point))
        return false;
    cancelPendingEdit();
    startMarquee(win, point);
    return true;
}

intptr_t fldhlist::dragDrop(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message != FLDmDragDrop || dragMode == 3 || dragMode == 4)
        return fldboundlist::dragDrop(win, message, wp, lp, flag);
    switch (int(wp)) {
    case FLDdragBuildImage:
        // The press that starts a drag arms no cell edit.
        pendingEditLine = pendingEditColumn = 0;
        break;
    case FLDdragStartMoved:
        // No drag while the band is drawn or a second click waits to open a cell's editor.
        if (win != FLDgetHwnd(this) || marqueeActive || pendingClickTime)
            return 0;
        break;
    default: break;
    }
    return fldboundlist::dragDrop(win, message, wp, lp, flag);
}
