// windows/windesigngrid: snapping and resizing field rectangles in a design window.
#include "windows/windesigngrid.h"

#include <algorithm>
#include <cstdlib>

#include "fields/container.h"
#include "fields/field.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "os/message.h"
#include "os/scrollbar.h"
#include "platform/wndcomponents.h"

namespace {

// The phase is how far the scrolled origin lies past a grid line, 0 without a window, a positive
// grid or scroll data. The early return for a grid of 0 also keeps the modulo below from dividing
// by zero. With position 3, minimum 0, unit 8 and grid 10 it is 24 % 10 = 4.
int32_t phaseOf(os::Win window, int which, int32_t unit, int32_t grid)
{
    if (!window || grid <= 0)
        return 0;
    os::ScrollInfo info;
    info.mask = os::sif::all;
    if (!os::scrollGetInfo(window, which, info))
        return 0;
    // Multiplied in 64 bits, since position times unit can pass the 32-bit range before the modulo
    // reduces it.
    return int32_t((int64_t(info.pos - info.min) * unit) % grid);
}

// The field's window rectangle in the coordinates of the platform window (inclusive edges).
qrect rectIn(fldbasic* field, os::Win window)
{
    qrect out;
    os::Win own = FLDgetHwnd(field);
    os::Rect r;
    if (!own || !os::winRect(own, r))
        return out;
    os::Point a{r.left, r.top}, b{r.right, r.bottom};
    if (window) {
        a = os::winScreenToClient(window, a);
        b = os::winScreenToClient(window, b);
    }
    return qrect{a.x, a.y, b.x - 1, b.y - 1};
}

// Calls the field's event procedure directly and hands back its answer; a question that changes
// data, such as DSGaskAdjustRect, gets the address of the caller's variable as its argument.
intptr_t ask(fldbasic* field, uintptr_t question, intptr_t argument)
{
    return field->eventProc(FLDgetHwnd(field), FLDmDesign, question, argument, 0);
}

// Handles 0, 2, 3 and 5 are the corners top left, top right, bottom left and bottom right; 1, 4, 6
// and 7 are the top, bottom, left and right edges. No handle moves two opposite edges.
bool movesLeft(int h) { return h == 0 || h == 3 || h == 6; }
bool movesTop(int h) { return h == 0 || h == 1 || h == 2; }
bool movesRight(int h) { return h == 2 || h == 5 || h == 7; }
bool movesBottom(int h) { return h == 3 || h == 4 || h == 5; }

}  // namespace

qrect& DSGsharedRect()
{
    static qrect shared;
    return shared;
}

void DSGnormaliseRect(qrect& r)
{
    if (r.right < r.left)
        std::swap(r.left, r.right);
    if (r.bottom < r.top)
        std::swap(r.top, r.bottom);
}

void DSGgridPhase(const fldwindow* design, os::Win window, int32_t& x, int32_t& y)
{
    x = y = 0;
    if (!design)
        return;
    x = phaseOf(window, os::bar::horz, design->hUnit, design->gridX);
    y = phaseOf(window, os::bar::vert, design->vUnit, design->gridY);
}

// The result r satisfies (r + phase) % grid == 0. With v 17, grid 10 and phase 4 the remainder is
// 11, reduced to 1, which gives 16. A tie such as 15 at phase 0 gives 10, and -5 gives -10.
int32_t DSGsnapCoordinate(int32_t v, int32_t grid, int32_t phase)
{
    if (grid <= 0)
        return v;
    const int32_t half = grid / 2;
    int32_t r = v % grid + phase;
    while (r > half)
        r -= grid;
    // Below the line the remainder is negative: the same nearest line, ties still going down.
    while (r <= -half && r + grid <= half)
        r += grid;
    return v - r;
}

qpoint DSGminimumSize(fldbasic* field, os::Win window)
{
    // Zeroed first, so a field that leaves the record alone reports a minimum of 0.
    WNDminMaxInfo info{};
    field->eventProc(window ? window : FLDgetHwnd(field), os::msg::getMinMaxInfo, 0, reinterpret_cast<intptr_t>(&info),
                     0);
    return qpoint{std::max<int32_t>(0, info.minTrackSize.x), std::max<int32_t>(0, info.minTrackSize.y)};
}

bool DSGsnapDrag(fldbasic* field, os::Win window, DSGdrag& drag)
{
    fldwindow* w = drag.window;
    if (!field || !w)
        return false;
    const bool resize = drag.flags & DSGresize;
    if (!(w->gridBits & (resize ? FLDgridSnapSize : FLDgridSnapMove)))
        return false;
    const int32_t gw = w->gridX, gh = w->gridY;
    int32_t px = 0, py = 0;
    DSGgridPhase(w, window, px, py);
    qrect r = rectIn(field, window);
    ask(field, DSGaskAdjustRect, reinterpret_cast<intptr_t>(&r));
    int32_t* d = drag.deltas;
    // A move snaps the left and top edges only and corrects the opposite edges by the same amount,
    // so the size stays. With left 12, delta 5, grid 10 and phase 0, 17 snaps to 20 and both
    // horizontal deltas grow by 3.
    if (!resize) {
        const int32_t left = r.left + d[0], top = r.top + d[1];
        const int32_t dx = left - DSGsnapCoordinate(left, gw, px), dy = top - DSGsnapCoordinate(top, gh, py);
        d[0] -= dx, d[2] -= dx;
        d[1] -= dy, d[3] -= dy;
        return true;
    }
    // A box's right and bottom edges lie one past its last pixel; a line's end points are the points.
    const int32_t extra = ask(field, DSGaskExclusiveEdges, 0) ? 0 : 1;
    const qpoint minimum = DSGminimumSize(field, window);
    const int32_t right0 = r.right + extra, bottom0 = r.bottom + extra;
    const int h = drag.handle;
    if (movesLeft(h)) {
        int32_t v = DSGsnapCoordinate(r.left + d[0], gw, px);
        // Steps outward by whole grid units, so the edge stays on a grid line while reaching the
        // minimum. With the right edge at 100, grid 10 and minimum 25, a left edge snapped to 90
        // goes on to 70.
        while (gw > 0 && right0 + d[2] - v < minimum.x)
            v -= gw;
        d[0] = v - r.left;
    }
    if (movesTop(h)) {
        int32_t v = DSGsnapCoordinate(r.top + d[1], gh, py);
        while (gh > 0 && bottom0 + d[3] - v < minimum.y)
            v -= gh;
        d[1] = v - r.top;
    }
    if (movesRight(h)) {
        int32_t v = DSGsnapCoordinate(right0 + d[2], gw, px);
        while (gw > 0 && v - (r.left + d[0]) < minimum.x)
            v += gw;
        // Both values count the edge the same way, so the delta also fits the inclusive edge.
        d[2] = v - right0;
    }
    if (movesBottom(h)) {
        int32_t v = DSGsnapCoordinate(bottom0 + d[3], gh, py);
        while (gh > 0 && v - (r.top + d[1]) < minimum.y)
            v += gh;
        d[3] = v - bottom0;
    }
    return true;
}

void DSGapplyResize(fldbasic* field, os::Win window, qrect& rect, const int32_t deltas[4], bool square)
{
    const qpoint minimum = field ? DSGminimumSize(field, window) : qpoint{};
    int32_t dl = deltas[0], dt = deltas[1], dr = deltas[2], db = deltas[3];
    // A mirrored rectangle takes the deltas on its opposite edges.
    if (rect.right < rect.left)
        std::swap(dl, dr);
    if (rect.bottom < rect.top)
        std::swap(dt, db);
    rect.left += dl, rect.right += dr;
    rect.top += dt, rect.bottom += db;
    // Equal deltas are a plain move and skip the minimum. Otherwise the right edge gives way if it
    // moved, else the left; the sign keeps a mirrored rectangle mirrored. Left 0, right 50, delta
    // -45 and minimum 20 end with right at 20.
    if (dl != dr && std::abs(rect.right - rect.left) < minimum.x) {
        const int32_t sign = rect.right < rect.left ? -1 : 1;
        if (dr != 0)
            rect.right = rect.left + sign * minimum.x;
        else
            rect.left = rect.right - sign * minimum.x;
    }
    if (dt != db && std::abs(rect.bottom - rect.top) < minimum.y) {
        const int32_t sign = rect.bottom < rect.top ? -1 : 1;
        if (db != 0)
            rect.bottom = rect.top + sign * minimum.y;
        else
            rect.top = rect.bottom - sign * minimum.y;
    }
    // Comes after the minimum and only enlarges the smaller side, so the minimum still holds. Left
    // and top stay put: a 30 by 20 rectangle gets its bottom at top + 30, or top - 30 when
    // mirrored.
    if (square) {
        const int32_t width = std::abs(rect.right - rect.left), height = std::abs(rect.bottom - rect.top);
        if (height < width)
            rect.bottom = rect.top + (rect.bottom < rect.top ? -width : width);
        else if (width < height)
            rect.right = rect.left + (rect.right < rect.left ? -height : height);
    }
}
