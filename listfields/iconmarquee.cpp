// The icon array's selection rectangle (iconarray.h): drawn from a press beside the items, it
// selects the items it takes in while it is dragged, scrolling when the pointer leaves the field.
#include "listfields/iconarray.h"

#include <algorithm>

#include "fields/fldnums.h"
#include "os/scrollbar.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"

namespace {

// Selects items by a rectangle that is dragged out while the mouse is captured. startMarquee fixes
// the anchor, trackMarquee scrolls, rebuilds the rectangle and adjusts the selection, and
// endMarquee drops the rectangle and reports a click for a class field. The anchor and the
// rectangle are kept in content coordinates, so scrolling during the drag does not shift them
// against the items. marqueeRect holds the last rectangle applied, which lets each move look only
// at cells that it or the new one touches.
qrect spanning(qpoint a, qpoint b)
{
    return qrect{std::min<int32_t>(a.x, b.x), std::min<int32_t>(a.y, b.y), std::max<int32_t>(a.x, b.x),
                 std::max<int32_t>(a.y, b.y)};
}

// The step of a scroll position for a pointer outside [low, high] by units; 0 inside.
int32_t stepOutside(int32_t at, int32_t low, int32_t high, int32_t unit)
{
    // Any distance outside moves at least one item. With high 100 and unit 28, a pointer at 110
    // gives 10 / 28 = 0, raised to 1, and one at 170 gives 2.
    if (at < low)
        return -std::max(1, (low - at) / unit);
    if (at > high)
        return std::max(1, (at - high) / unit);
    return 0;
}

}  // namespace

// Adds the size of the items scrolled out of view: with row 3 first and items 28 high, y grows by
// 56. Without a window the range is all 0, and the lower bound of 1 makes the offset 0.
qpoint fldicons::toContent(qpoint p)
{
    int32_t firstCol = 1, lastCol = 0, firstRow = 1, lastRow = 0;
    visibleRange(firstCol, lastCol, firstRow, lastRow);
    return qpoint{int16_t(p.x + (std::max(firstCol, 1) - 1) * itemWidth),
                  int16_t(p.y + (std::max(firstRow, 1) - 1) * itemHeight)};
}

// An item need not be enclosed entirely. In small mode the label is ignored: the rectangle must
// cross the icon's middle height, start no further right than its centre and reach its right edge.
// For an icon from x 10 to 25 (width 16, edges included), left may be at most 18 and right at
// least 25. In large mode it must run from the icon's left third to the label's right third and
// down to half the label's height.
bool fldicons::isItemInMarquee(const qrect& r, int32_t row, int32_t col)
{
    qrect item{}, icon{}, text{};
    itemRects(row, col, item, icon, text);
    const int32_t iconWidth = icon.right - icon.left + 1, iconHeight = icon.bottom - icon.top + 1;
    if (small())
        return r.left <= icon.left + iconWidth / 2 && r.top <= icon.bottom - iconHeight / 2 && r.right >= icon.right &&
               r.bottom >= icon.bottom - iconHeight / 2;
    const int32_t textWidth = text.right - text.left + 1, textHeight = text.bottom - text.top + 1;
    return r.left <= icon.left + iconWidth / 3 && r.top <= icon.bottom && r.right >= text.right - textWidth / 3 &&
           r.bottom >= text.bottom - textHeight / 2;
}

void fldicons::startMarquee(os::Win win, qpoint point)
{
    marqueeActive = true;
    marqueeAnchor = toContent(point);
    // Starts as a single point, which drawMarquee does not draw. Clearing the selection next means
    // that trackMarquee only has to add and remove what the rectangle changes.
    marqueeRect = qrect{marqueeAnchor.x, marqueeAnchor.y, marqueeAnchor.x, marqueeAnchor.y};
    selectAll(false);
    WNDsetCapture(win, 1);
    invalidateRect(nullptr);
    WNDupdateWindow(win);
}

void fldicons::trackMarquee(os::Win win, qpoint point)
{
    qrect client{};
    WNDgetClientRect(win, &client);
    // Beyond the client area the items scroll towards the pointer, whole items at a time.
    const int32_t across = stepOutside(point.x, client.left, client.right, itemWidth);
    const int32_t down = stepOutside(point.y, client.top, client.bottom, itemHeight);
    if (across) {
        const int32_t at = std::max(os::scrollGetPos(win, os::bar::horz), 1);
        const int32_t to = std::clamp(at + across, 1, std::max<int32_t>(columns, 1));
        if (to != at)
            fldcontainer::scroll(win, FLDmHScroll, int(os::sb::thumbPosition), to, false);
        // The scroll comes first, so that toContent below uses the new position; the point is then
        // pulled to one pixel beyond the edge. With the right edge at 200, items 28 wide and the
        // pointer at 290, the view asks for 3 more columns and x becomes 201.
        point.x = int16_t(across < 0 ? client.left - 1 : client.right + 1);
    }
    if (down) {
        const int32_t at = std::max(os::scrollGetPos(win, os::bar::vert), 1);
        const int32_t to = std::clamp(at + down, 1, std::max(rowCount(), 1));
        if (to != at)
            fldcontainer::scroll(win, FLDmVScroll, int(os::sb::thumbPosition), to, false);
        point.y = int16_t(down < 0 ? client.top - 1 : client.bottom + 1);
    }
    const qrect now = spanning(marqueeAnchor, toContent(point));
    if (now.left == marqueeRect.left && now.top == marqueeRect.top && now.right == marqueeRect.right &&
        now.bottom == marqueeRect.bottom) {
        // The rectangle can stay the same while the pointer is outside, so what a scroll left to
        // be painted is still brought up to date.
        if (across || down)
            WNDupdateWindow(win);
        return;
    }
    // The cells under both rectangles: an item leaves the selection or joins it.
    const int32_t rows = rowCount(), count = getLineCount();
    const int32_t top = std::clamp<int32_t>(std::min(now.top, marqueeRect.top) / itemHeight, 0, std::max(rows - 1, 0));
    const int32_t bottom = std::clamp<int32_t>(std::max(now.bottom, marqueeRect.bottom) / itemHeight, 0, std::max(rows - 1, 0));
    const int32_t left = std::clamp<int32_t>(std::min(now.left, marqueeRect.left) / itemWidth, 0, columns - 1);
    const int32_t right = std::clamp<int32_t>(std::max(now.right, marqueeRect.right) / itemWidth, 0, columns - 1);
    for (int32_t row = top; row <= bottom; ++row)
        for (int32_t col = left; col <= right; ++col) {
            const int32_t line = row * columns + col + 1;
            if (line > count)
                break;
            const bool in = isItemInMarquee(now, row, col);
            if (in != isLineSelected(line))
                setLineSelected(line, in);
        }
    marqueeRect = now;
    invalidateRect(nullptr);
    WNDupdateWindow(win);
}

void fldicons::endMarquee(os::Win win)
{
    // Cleared before the repaint below, so that drawMarquee leaves the rectangle out. The click
    // event goes last, since its handler may do anything to the field and nothing here uses the
    // field afterwards.
    marqueeActive = false;
    if (WNDhasCapture(win, 1))
        WNDreleaseCapture(1);
    invalidateRect(nullptr);
    WNDupdateWindow(win);
    if (isClassField())
        sendLineEvent(FLDevClick, current);
}

void fldicons::drawMarquee(os::Dc* dc)
{
    // Only a single point is skipped; a rectangle without width but with height is still drawn.
    // The content position of the client's corner goes along as the scroll offset.
    if (!marqueeActive || (marqueeRect.left == marqueeRect.right && marqueeRect.top == marqueeRect.bottom))
        return;
    drawBand(dc, marqueeRect, toContent(qpoint{0, 0}));
}
