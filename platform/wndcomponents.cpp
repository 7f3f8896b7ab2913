// platform/wndcomponents: components, floating, the size grip, tracking sizes and edge drags.
#include "platform/wndcomponents.h"

#include <algorithm>
#include <vector>

#include "os/display.h"
#include "os/input.h"
#include "os/objects.h"
#include "os/update.h"
#include "os/window.h"
#include "platform/gdicolours.h"
#include "platform/wndborder.h"
#include "platform/wndcursor.h"
#include "platform/wndstate.h"

namespace {

namespace swp = os::swp;

// The order in which components are laid out.
constexpr uint32_t kLayoutOrder[] = {WNDcompMenuBar,   WNDcompTop,       WNDcompBottom,    WNDcompStatus,
                                     WNDcompLeft,      WNDcompRight,     WNDcompTopBar,    WNDcompHorzRuler,
                                     WNDcompVertRuler, WNDcompCornerBox, WNDcompMainPane};
// The kinds a component can have. isKind tests against this mask, and WNDremoveWindowComponents
// applies it so that its final clearing of kind bits cannot touch other flags of the parent.
constexpr uint32_t kAllKinds = WNDcompMenuBar | WNDcompTop | WNDcompBottom | WNDcompStatus | WNDcompLeft |
                               WNDcompRight | WNDcompTopBar | WNDcompHorzRuler | WNDcompVertRuler | WNDcompCornerBox |
                               WNDcompMainPane;
// These masks decide from which side of the remaining area a component is cut and which of its
// sizes counts as its thickness: the height for top and bottom kinds, the width for left kinds.
constexpr uint32_t kTopKinds = WNDcompMenuBar | WNDcompTop | WNDcompTopBar | WNDcompHorzRuler;
constexpr uint32_t kBottomKinds = WNDcompBottom | WNDcompStatus;
constexpr uint32_t kLeftKinds = WNDcompLeft | WNDcompVertRuler;
// Kinds that can carry the size grip. clearGrips walks this mask and placeGrip tries the same four
// kinds, so a flag set by one is found by the other.
constexpr uint32_t kGripKinds = WNDcompBottom | WNDcompStatus | WNDcompRight | WNDcompMainPane;

// The largest size reported in both directions when there is no parent to measure against, or when
// minMaxOf runs inside another minMaxOf.
constexpr int32_t kMaxTrack = 15000;

// True for exactly one known bit. kind & (kind - 1) drops the lowest set bit, so a single bit
// leaves 0 while 0x6 & 0x5 leaves 0x4 and is refused; zero is refused first.
bool isKind(uint32_t kind) { return kind && (kind & kAllKinds) == kind && (kind & (kind - 1)) == 0; }
// A kind of 0 and WNDcompPlain both mean an ordinary child, which floats with its parent instead
// of being laid out.
bool isComponent(const WNDrecord& rec) { return rec.kind != 0 && rec.kind != WNDcompPlain; }

// The thickness used when the caller gives none: a height for bars across the window, a width for
// those at its sides.
int32_t defaultThickness(uint32_t kind)
{
    switch (kind) {
    case WNDcompMenuBar: return os::sysMetric(os::sm::cyMenu) + 2;
    case WNDcompTop:
    case WNDcompStatus:
    case WNDcompLeft:
    case WNDcompRight: return 30;
    case WNDcompMainPane: return 50;
    default: return 20;
    }
}

// The float bits a kind takes when a window becomes that component: bars follow the parent
// across their length.
uint32_t defaultFloat(uint32_t kind)
{
    if (kind & (kTopKinds | kBottomKinds))
        return 0x1;
    if (kind & (kLeftKinds | WNDcompRight))
        return 0x4;
    if (kind == WNDcompMainPane)
        return 0x5;
    return 0;
}

bool created(const WNDrecord& rec) { return rec.flags & WNDflagCreated; }

// Whether a change of size must invalidate the whole window, as opposed to leaving the repaint to
// what the move itself uncovers.
bool resizeRepaints(os::Win win, const WNDrecord& rec)
{
    return (rec.flags & WNDflagInvalidateOnSize) || rec.transparentChildren || WND_hasOwnBackground(win);
}

// Exclusive rectangles in the parent's client coordinates.
struct Box {
    // Right and bottom lie one past the last pixel, so the width is simply r - l. A qrect includes
    // its last pixel, hence the + 1 and - 1 wherever the two are converted.
    int32_t l = 0, t = 0, r = 0, b = 0;
    int32_t w() const { return r - l; }
    int32_t h() const { return b - t; }
};

Box boxInParent(os::Win win)
{
    os::Rect r;
    // On failure the result is an empty box at 0, 0, so callers that compare sizes see a width and
    // height of 0.
    if (!os::winRectInParent(win, r))
        return {};
    return {r.left, r.top, r.right, r.bottom};
}

os::Win topmostLayerAncestor(os::Win win)
{
    // Follows WNDgetParent upwards; a window with no such parent is its own topmost ancestor.
    os::Win top = win;
    for (os::Win up = WNDgetParent(win); up; up = WNDgetParent(up))
        top = up;
    return top;
}

// The top-level system window above a window's chain of layer windows.
os::Win systemParentOf(os::Win win)
{
    os::Win up = os::winParent(win);
    while (up && WND_isLayerWindow(up))
        up = os::winParent(up);
    return up;
}

// With both bars shown the corner between them is outside the client area, so the grip can go
// there without asking the object.
bool bothScrollBars(os::Win win)
{
    uint32_t s = os::winStyle(win);
    return (s & os::ws::hScroll) && (s & os::ws::vScroll);
}

// ---- size grip ----

// Clears the grip-shown flag in the grip-holding components of win, and in theirs, noting
// which windows had it.
void clearGrips(os::Win win, std::vector<os::Win>& had)
{
    // win's own flag is left alone; only components below it are cleared, depth first. Callers
    // start at the topmost ancestor to cover the whole tree.
    for (os::Win c = WNDnextWindowComponent(win, 0, kGripKinds); c; c = WNDnextWindowComponent(win, c, kGripKinds)) {
        if (WNDrecord* r = WND_record(c)) {
            if (r->flags & WNDflagDrawsSizeGrip) {
                had.push_back(c);
                r->flags &= ~WNDflagDrawsSizeGrip;
            }
            clearGrips(c, had);
        }
    }
}

// Places the grip of a window that wants one in the first visible of its bottom, right and main
// components that decides. True when the search ended (placed, or placed by the object itself,
// or refused).
bool placeGrip(os::Win win)
{
    WNDrecord* rec = WND_record(win);
    if (!rec || !(rec->flags & WNDflagSizeGrip))
        return false;
    // The order is the preference: a bottom bar wins over a status bar, then the right bar, then
    // the main pane. Only the first component of each kind is looked at, and a hidden one passes
    // the search on to the next kind.
    for (uint32_t kind : {WNDcompBottom, WNDcompStatus, WNDcompRight, WNDcompMainPane}) {
        os::Win c = WNDnextWindowComponent(win, 0, kind);
        WNDrecord* cr = WND_record(c);
        if (!cr || !os::winIsVisible(c))
            continue;
        // A component that wants a grip itself tries its own components first. If none of them
        // decides, the search falls back to this component.
        if ((cr->flags & WNDflagSizeGrip) && placeGrip(c))
            return true;
        if (!bothScrollBars(c)) {
            intptr_t answer = WNDsendMessage(c, WNDmSizeGrip, 0, 0);
            if (answer != 1)
                return true;  // 2: the object placed it itself; anything else: no grip
        }
        cr->flags |= WNDflagDrawsSizeGrip;
        return true;
    }
    return false;
}

// Places the grip anew and tells only the windows whose state changed. If A had the grip and B
// gets it, both receive WNDmSizeGrip with 2; a window in both lists receives nothing.
void placeGripsFrom(os::Win top)
{
    std::vector<os::Win> had;
    clearGrips(top, had);
    placeGrip(top);
    std::vector<os::Win> now;
    // clearGrips is the only walk that lists the flagged windows, and it removes the flags as it
    // goes, so the loop below has to put them back.
    clearGrips(top, now);  // read the placement back ...
    for (os::Win w : now)  // ... and keep it
        WND_record(w)->flags |= WNDflagDrawsSizeGrip;
    // Tell the objects whose grip came or went.
    for (os::Win w : had)
        if (std::find(now.begin(), now.end(), w) == now.end())
            WNDsendMessage(w, WNDmSizeGrip, 2, 0);
    for (os::Win w : now)
        if (std::find(had.begin(), had.end(), w) == had.end())
            WNDsendMessage(w, WNDmSizeGrip, 2, 0);
}

// The grip rectangle in screen coordinates, and whether it lies in the client area.
bool gripRect(os::Win win, qrect& out, bool& client)
{
    WNDrecord* rec = WND_record(win);
    if (!rec || !created(*rec) || !(rec->flags & WNDflagDrawsSizeGrip))
        return false;
    qrect r;
    WNDgetWindowRect(win, &r);
    // The grip sits inside the border, so the border is taken off before the corner is measured.
    WNDborderInsets in = WNDborderThickness(win, rec->border);
    r.left += in.left;
    r.top += in.top;
    r.right -= in.right;
    r.bottom -= in.bottom;
    // Anchored to the bottom right corner. With a box width of 16 the left becomes right - 13,
    // which is 14 columns as both ends are included; WND_paintSizeGrip shifts its glyph by the
    // same 3.
    r.left = r.right - WNDsizeBoxWidth + 3;
    r.top = r.bottom - WNDsizeBoxHeight + 3;
    client = false;
    // The object gets the address of r, and r is copied to out afterwards, so a rectangle it
    // changes is the one used. An answer of 1 puts the grip in the client area; with both scroll
    // bars it is not asked.
    if (!bothScrollBars(win))
        client = WNDsendMessage(win, WNDmSizeGrip, 1, reinterpret_cast<intptr_t>(&r)) == 1;
    out = r;
    return true;
}

bool systemParentMaximised(os::Win win)
{
    // Looks past the whole chain of layer windows, since it is the system window above them whose
    // maximised state switches the grip off.
    os::Win top = systemParentOf(win);
    return top && os::winIsZoomed(top);
}

// Both ends belong to the rectangle, as in other qrects.
bool contains(const qrect& r, os::Point p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

// ---- floating ----

void floatChild(os::Win child, int32_t dx, int32_t dy)
{
    WNDrecord* rec = WND_record(child);
    // Components are placed by WNDlayoutComponents, and floating them as well would move them
    // twice.
    if (!rec || (rec->flags & WNDflagFixed) || isComponent(*rec))
        return;
    uint32_t bits = rec->flags & WNDflagFloatBits;
    if (!bits)
        return;
    Box old = boxInParent(child);
    Box r = old;
    // The low two bits rule the horizontal direction, the next two the vertical. For a child from
    // 10 to 50 and dx 5, bits 0x1 or 0x2 stretch it to 10..55, while 0x3 moves both sides to
    // 15..55.
    uint32_t h = bits & 0x3, v = bits & 0xC;
    if (h)
        r.r += dx;
    if (h == 0x3)
        r.l += dx;
    if (v)
        r.b += dy;
    if (v == 0xC)
        r.t += dy;
    // A child whose two sides both moved has a difference of 0 here, so it counts as moved and not
    // as resized.
    int32_t dw = r.w() - old.w(), dh = r.h() - old.h();
    bool moved = r.l != old.l || r.t != old.t;
    if (!dw && !dh && !moved)
        return;
    // The differences go into the record before winSetPos, so they are there when the messages of
    // that call arrive. The vertical one is kept in 16 bits.
    if (dw || dh) {
        rec->pending |= 2;
        rec->pendingDx = dw;
        rec->pendingDy = int16_t(dh);
    }
    // Paints what is still outstanding first, so the pixels carried along by the move are up to
    // date.
    if (!(rec->flags & WNDflagTransparent))
        os::winRedraw(child, nullptr, nullptr, os::redraw::updateNow | os::redraw::allChildren);
    uint32_t flags = swp::noZOrder | swp::noActivate | swp::deferErase;
    if (!dw && !dh)
        flags |= swp::noSize;
    if (!moved)
        flags |= swp::noMove;
    os::winSetPos(child, 0, r.l, r.t, r.w(), r.h(), flags);
    if ((dw || dh) && resizeRepaints(child, *rec))
        os::winInvalidateRect(child, nullptr, true);
}

// ---- tracking sizes ----

void minMaxOf(os::Win win, os::Win leaveOut, WNDminMaxInfo& info)
{
    // Works out the minimum of win from its visible children, then the maximum from the room its
    // parent can spare. leaveOut is a child not to be counted, which is how a parent is measured
    // without the window being asked about.
    WNDmodule& m = WND_state();
    os::Rect wr, cr;
    os::winRect(win, wr);
    os::winClientRect(win, cr);
    uint32_t style = os::winStyle(win);
    // One average bar size serves both directions. With metrics of 17 and 17, a vertical scroll
    // bar adds 17 + 4 to the minimum width on top of the 4 and the frame.
    int32_t bar = (os::sysMetric(os::sm::cxVScroll) + os::sysMetric(os::sm::cyHScroll)) / 2;
    int32_t minW = 4 + ((style & os::ws::vScroll) ? bar + 4 : 0) + (wr.width() - cr.width());
    int32_t minH = 4 + ((style & os::ws::hScroll) ? bar + 4 : 0) + (wr.height() - cr.height());
    int32_t widest = 0, highest = 0, floatW = 0, floatH = 0;

    // While this is set, a minMaxOf reached through a child's message stops at kMaxTrack instead
    // of climbing to the parent, which would ask the child again without end. The old value is
    // restored because the calls nest.
    bool wasNested = m.minMaxNested;
    m.minMaxNested = true;
    for (os::Win c = os::winRelated(win, os::rel::child); c; c = os::winRelated(c, os::rel::next)) {
        if (c == leaveOut || !os::winIsVisible(c))
            continue;
        // Starts at zero, so a child that leaves the structure alone asks for no minimum.
        os::MinMax mm{};
        if (WND_isLayerWindow(c))
            WNDsendMessage(c, os::msg::getMinMaxInfo, 0, reinterpret_cast<intptr_t>(&mm));
        else
            os::msgSend(c, os::msg::getMinMaxInfo, 0, reinterpret_cast<intptr_t>(&mm));
        WNDrecord* rec = WND_record(c);
        uint32_t kind = rec ? rec->kind : 0;
        Box b = boxInParent(c);
        // Ordinary children matter only if they stretch with the window, bits 0x2 or 0x8. In a
        // window 300 wide, a child 100 wide with a minimum of 40 needs 40 + 300 - 100 = 240, the
        // width at which it has shrunk to its minimum.
        if (kind == 0 || kind == WNDcompPlain) {
            uint32_t bits = rec ? rec->flags & WNDflagFloatBits : 0;
            if ((bits & 0x3) == 0x2)
                floatW = std::max(floatW, mm.minTrack.x + wr.width() - b.w());
            if ((bits & 0xC) == 0x8)
                floatH = std::max(floatH, mm.minTrack.y + wr.height() - b.h());
        } else if (kind & (kLeftKinds | WNDcompRight)) {
            // Bars at the sides stand next to each other, so their present widths add up, while
            // for the height the most demanding one counts. The corner box adds nothing.
            minW += b.w();
            highest = std::max(highest, mm.minTrack.y);
        } else if (kind == WNDcompCornerBox) {
        } else if (kind == WNDcompMainPane) {
            widest = std::max(widest, mm.minTrack.x);
            highest = std::max(highest, mm.minTrack.y);
        } else {
            // Bars across the window are stacked: the heights add up and the widest minimum
            // counts.
            widest = std::max(widest, mm.minTrack.x);
            minH += b.h();
        }
    }
    m.minMaxNested = wasNested;

    // The laid-out components and the floating children are separate demands, so the larger of the
    // two wins in each direction.
    info.minTrackSize.x = std::max(widest + minW, floatW);
    info.minTrackSize.y = std::max(highest + minH, floatH);
    os::Win parent = WNDgetParent(win);
    if (!parent || wasNested) {
        info.maxTrackSize = qpoint{kMaxTrack, kMaxTrack};
        return;
    }
    // Measures the parent without this window; what is left of its client area is the maximum.
    // With a client 400 wide and 150 needed by the rest, the maximum is 250. It can fall below the
    // minimum, which dragEdge allows for.
    WNDminMaxInfo own{};
    m.minMaxNested = true;
    minMaxOf(parent, win, own);
    m.minMaxNested = wasNested;
    qrect pc;
    WNDgetClientRect(parent, &pc);
    info.maxTrackSize.x = pc.right - pc.left + 1 - own.minTrackSize.x;
    info.maxTrackSize.y = pc.bottom - pc.top + 1 - own.minTrackSize.y;
}

// ---- edge drags ----

// The neighbour of the main pane or the corner box across one of its edges: the nearest
// visible component of the kinds, in the order the layout places them from the pane outwards.
os::Win visibleNeighbour(os::Win parent, std::initializer_list<uint32_t> kinds)
{
    // The order of kinds carries the meaning: the first visible one is returned, so callers list
    // the kind nearest the pane first.
    for (uint32_t k : kinds)
        if (os::Win c = WNDnextWindowComponent(parent, 0, k); c && os::winIsVisible(c))
            return c;
    return 0;
}

// Runs its own message loop until the button is released, resizing win at each mouse move. leading
// means the left or top edge, otherwise the right or bottom one.
void dragEdge(os::Win win, bool horizontal, bool leading)
{
    WNDminMaxInfo limits{};
    WNDgetMinMaxInfo(win, &limits);
    WNDsetCursorLock(true);
    Box start = boxInParent(win);
    // Start box and start point stay fixed, and each step is computed from them. Movement beyond a
    // limit is therefore not summed up: the edge follows again once the mouse is back within
    // range.
    os::Point from = os::msgPos();
    auto apply = [&](os::Point p) {
        int32_t d = horizontal ? p.x - from.x : p.y - from.y;
        int32_t size = horizontal ? start.w() : start.h();
        // Moving right or down shrinks a window held by its leading edge. With a size of 200 and a
        // movement of 30, that gives 170, and 230 for the other edge.
        int32_t want = leading ? size - d : size + d;
        int32_t lo = horizontal ? limits.minTrackSize.x : limits.minTrackSize.y;
        int32_t hi = horizontal ? limits.maxTrackSize.x : limits.maxTrackSize.y;
        // The upper limit is raised to lo when it is smaller, since std::clamp needs its bounds in
        // order; the minimum then wins.
        want = std::clamp(want, lo, std::max(lo, hi));
        Box r = start;
        if (horizontal)
            leading ? (r.l = r.r - want) : (r.r = r.l + want);
        else
            leading ? (r.t = r.b - want) : (r.b = r.t + want);
        // Compared with the actual box rather than the last request, so a move that changes
        // nothing causes no layout or repaint.
        Box now = boxInParent(win);
        if (r.l == now.l && r.t == now.t && r.w() == now.w() && r.h() == now.h())
            return;
        os::WinPos pos;
        pos.win = win;
        pos.x = r.l;
        pos.y = r.t;
        pos.width = r.w();
        pos.height = r.h();
        // A leading edge changes the position as well as the size, so the move is suppressed only
        // for the other edges.
        pos.flags = swp::noZOrder | swp::noActivate | (leading ? 0 : swp::noMove);
        WNDsetWindowPosEx(&pos);
        // Starts at the topmost ancestor because a new size also shifts the neighbours, which
        // should be redrawn within the same step.
        os::winRedraw(topmostLayerAncestor(win), nullptr, nullptr, os::redraw::updateNow | os::redraw::allChildren);
        WNDsendMessage(win, WNDmEdgeResized, horizontal ? 1 : 0, 0);
    };
    for (;;) {
        os::Msg m;
        if (os::msgPeek(m, 0, 0, 0, os::peek::remove)) {
            // The release that ends the drag is removed from the queue and not dispatched, so no
            // window handles it as a click.
            if (m.id == os::msg::lButtonUp || m.id == os::msg::ncLButtonUp)
                break;
            if (m.id == os::msg::mouseMove || m.id == os::msg::ncMouseMove) {
                apply(m.pt);
                continue;
            }
            if (m.id >= os::msg::mouseFirst && m.id <= os::msg::mouseLast)
                continue;  // the drag owns the mouse
            os::msgDispatch(m);
            continue;
        }
        // Reached when the queue is empty. It ends the drag if the button is already up but no
        // release message came through this loop.
        if (!(os::keyMouseState() & os::mk::lButton))
            break;
        os::msgWait(20);
    }
    WNDsetCursorLock(false);
}

}  // namespace

// ---- components ----

os::Win WNDaddWindowComponent(os::Win win, uint32_t kind, uint32_t style, uint32_t flags, WNDprocClass* proc,
                              int32_t thickness, const WNDborderStruct* border)
{
    if (thickness < 1)
        thickness = defaultThickness(kind);
    // Inclusive coordinates: a thickness of 30 gives 1..30, which is 30 pixels both ways. The
    // layout keeps the size that is the thickness and replaces the other.
    qrect r{1, 1, thickness, thickness};
    return WNDaddWindowComponent(win, kind, style, flags, proc, &r, border);
}

os::Win WNDaddWindowComponent(os::Win win, uint32_t kind, uint32_t style, uint32_t flags, WNDprocClass* proc,
                              const qrect* r, const WNDborderStruct* border)
{
    WNDrecord* rec = WND_record(win);
    // A parent holds at most one component of a kind, recorded as the kind's bit in its flags. A
    // second one, or a value that is not a single kind, gives 0.
    if (!rec || !isKind(kind) || (rec->flags & kind))
        return 0;
    qrect box = *r;
    // A side turned the wrong way round asks for the default. With left 5, right 4 and a default
    // of 20, right becomes 24, 20 pixels with both ends included.
    if (box.right < box.left)
        box.right = box.left + defaultThickness(kind) - 1;
    if (box.bottom < box.top)
        box.bottom = box.top + defaultThickness(kind) - 1;
    // Kind bits passed by the caller are replaced by the one kind, and the grip flag is dropped.
    uint32_t f = (flags & ~(WNDflagSizeGrip | WNDflagComponentKinds)) | kind;
    os::Win c = WNDcreateChildWindow(win, style, f, proc, &box, border);
    if (c) {
        // The record is looked up again because creating a child runs other code. The bit has to
        // be set before the layout, which skips kinds whose bit is missing in the parent.
        if (WNDrecord* now = WND_record(win)) {
            now->flags |= kind;
            WNDlayoutComponents(win);
        }
    }
    return c;
}

void WNDremoveWindowComponents(os::Win win, uint32_t kinds)
{
    WNDrecord* rec = WND_record(win);
    if (!rec)
        return;
    kinds &= kAllKinds;
    // The search starts afresh each time, since a destroyed window cannot serve as the starting
    // point. A failed destroy has to end the loop, or the same component would be found for ever.
    while (os::Win c = WNDnextWindowComponent(win, 0, kinds))
        if (!WNDdestroyWindow(c))
            break;
    if ((rec = WND_record(win)) != nullptr) {
        rec->flags &= ~kinds;
        WNDlayoutComponents(win);
    }
}

os::Win WNDnextWindowComponent(os::Win win, os::Win after, uint32_t kinds)
{
    // With after 0 the search begins at the first child, otherwise behind after. kinds may hold
    // several bits, and hidden components are returned too; callers test visibility themselves.
    os::Win c = after ? os::winRelated(after, os::rel::next) : os::winRelated(win, os::rel::child);
    for (; c; c = os::winRelated(c, os::rel::next))
        if (WNDrecord* r = WND_record(c); r && isComponent(*r) && (r->kind & kinds))
            return c;
    return 0;
}

uint8_t WNDchangeComponentId(os::Win win, uint32_t kind)
{
    WNDrecord* rec = WND_record(win);
    if (!rec)
        return false;
    os::Win parent = WNDgetParent(win);
    WNDrecord* p = WND_record(parent);
    // Without a layer parent there is nobody to keep the kind's bit or do the layout, so only the
    // grip flag is cleared and the call counts as done.
    if (!p) {
        rec->flags &= ~WNDflagDrawsSizeGrip;
        return true;
    }
    uint32_t old = rec->kind;
    if (kind == WNDcompPlain) {
        // Gives the old kind back to the parent, so another window can take it.
        if (old != 0 && old != WNDcompPlain)
            p->flags &= ~old;
        rec->flags &= ~WNDflagFloatBits;
        rec->kind = WNDcompPlain;
    } else {
        if (!isKind(kind))
            return false;
        // The kind is taken. That is a success only if win itself holds it, and nothing is changed
        // either way.
        if (p->flags & kind)
            return WNDnextWindowComponent(parent, 0, kind) == win;
        // The corner box gets its place from the rulers, so at least one of them must be there.
        if (kind == WNDcompCornerBox && !(p->flags & (WNDcompHorzRuler | WNDcompVertRuler)))
            return false;
        if (old != 0 && old != WNDcompPlain)
            p->flags &= ~old;
        p->flags |= kind;
        rec->kind = kind;
        // Float bits set earlier are replaced by the kind's own: a main pane, for example, gets
        // 0x5 and so follows the parent in both directions.
        rec->flags = (rec->flags & ~WNDflagFloatBits) | defaultFloat(kind);
    }
    rec->flags &= ~WNDflagDrawsSizeGrip;
    WNDlayoutComponents(parent);
    return true;
}

namespace {

// The procedure of component hosts: a new size lays the components and the client out again;
// the host itself is covered by them and draws nothing.
class componentHostProc : public WNDprocClass {
public:
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t) override
    {
        if (message == os::msg::eraseBkgnd)
            return 1;
        if (message == os::msg::size)
            WNDlayoutComponents(win);
        return os::winDefProc(win, message, wp, lp);
    }
};

componentHostProc& hostProc()
{
    // One object serves all hosts, and isHost recognises a host by its address, so there must be
    // only this instance.
    static componentHostProc proc;
    return proc;
}

bool isHost(os::Win win) { return win && WNDgetProcInst(win) == &hostProc(); }

}  // namespace

os::Win WNDcomponentHostOf(os::Win client)
{
    // A client without a host is returned as it is, so the result can be used for moving or
    // showing the client in either case.
    os::Win parent = client ? os::winParent(client) : 0;
    return isHost(parent) ? parent : client;
}

os::Win WNDcomponentHost(os::Win client)
{
    if (!WND_record(client))
        return 0;
    // A second call finds the host made by the first and creates nothing.
    os::Win parent = os::winParent(client);
    if (isHost(parent))
        return parent;
    os::Rect at;
    if (!os::winRectInParent(client, at))
        return 0;
    const qrect r{at.left, at.top, at.right - 1, at.bottom - 1};
    // The host takes over the client's visible bit, so a hidden client does not appear as an empty
    // host.
    uint32_t style = os::ws::child | os::ws::clipChildren | os::ws::clipSiblings |
                     (os::winStyle(client) & os::ws::visible);
    os::Win host = WNDcreateChildWindow(parent, style, WNDcompPlain, &hostProc(), &r, nullptr);
    if (!host)
        return 0;
    // The host takes the client's place among its siblings.
    os::winSetPos(host, client, 0, 0, 0, 0, swp::noMove | swp::noSize | swp::noActivate);
    // Only now does the client leave the old parent: the step above needs it as a sibling to place
    // the host behind it.
    WNDsetParent(client, host);
    os::winSetPos(client, 0, 0, 0, at.width(), at.height(), swp::noZOrder | swp::noActivate);
    // Making the client the main pane also lays out the host, so the client fills it, less any
    // bars added later.
    WNDchangeComponentId(client, WNDcompMainPane);
    return host;
}

void WNDlayoutComponents(os::Win win)
{
    WNDrecord* rec = WND_record(win);
    // Until the window is created, or while its layout is suspended, nothing is placed; a later
    // call has to do it.
    if (!rec || !created(*rec) || (rec->flags & WNDflagLayoutSuspended))
        return;
    qrect cr;
    WNDgetClientRect(win, &cr);
    Box area{cr.left, cr.top, cr.right + 1, cr.bottom + 1};
    struct Placed {
        os::Win win = 0;
        Box box;
    };
    // The boxes are all worked out before a window is moved, because the corner box and the main
    // pane still change the box of the horizontal ruler. A slot has the same index as its kind in
    // kLayoutOrder.
    Placed placed[std::size(kLayoutOrder)];
    int hRuler = -1, vRuler = -1;
    for (size_t i = 0; i < std::size(kLayoutOrder); ++i) {
        uint32_t kind = kLayoutOrder[i];
        if (!(rec->flags & kind))
            continue;
        os::Win c = WNDnextWindowComponent(win, 0, kind);
        WNDrecord* cr2 = WND_record(c);
        // Hidden bars give up their space. The main pane is placed even when hidden.
        if (!cr2 || (kind != WNDcompMainPane && !(os::winStyle(c) & os::ws::visible)))
            continue;
        // Marks the window as being placed by the layout; WND_componentFixedSides leaves such a
        // window alone.
        cr2->layoutFlag = 1;
        Box cur = boxInParent(c);
        Box& b = placed[i].box;
        placed[i].win = c;
        // Each bar is cut from what is left. From 400 by 300, a menu bar of 22 takes rows 0..22, a
        // status bar of 30 rows 270..300, and a left bar of 50 columns 0..50 between them; 50..400
        // by 22..270 remains.
        if (kind & kTopKinds) {
            b = {area.l, area.t, area.r, area.t + cur.h()};
            area.t = b.b;
        } else if (kind & kBottomKinds) {
            b = {area.l, area.b - cur.h(), area.r, area.b};
            area.b = b.t;
        } else if (kind & kLeftKinds) {
            b = {area.l, area.t, area.l + cur.w(), area.b};
            area.l = b.r;
        } else if (kind == WNDcompRight) {
            b = {area.r - cur.w(), area.t, area.r, area.b};
            area.r = b.l;
        } else if (kind == WNDcompCornerBox) {
            // The box is cut from the left end of the horizontal ruler, as wide as the vertical
            // one. With the ruler at 50..400 and a vertical ruler at 50..70, the box gets 50..70
            // and the ruler 70..400. Without a horizontal ruler the box is empty.
            if (hRuler >= 0) {
                b = placed[hRuler].box;
                b.r = vRuler >= 0 ? placed[vRuler].box.r : b.l + 49;
                placed[hRuler].box.l = b.r;
            } else {
                b = {area.l, area.t, area.l, area.t};
            }
        } else {
            // The main pane comes last and takes the rest. The horizontal ruler is made to start
            // at the pane's left side, so the two line up beside a vertical ruler.
            b = area;
            if (hRuler >= 0)
                placed[hRuler].box.l = b.l;
        }
        if (kind == WNDcompHorzRuler)
            hRuler = int(i);
        if (kind == WNDcompVertRuler)
            vRuler = int(i);
    }

    for (const Placed& p : placed) {
        // Looked up again because moving one component runs its code, which may have destroyed
        // another or laid it out in a nested call; in both cases it is skipped.
        WNDrecord* c = WND_record(p.win);
        if (!c || !c->layoutFlag)
            continue;
        const Box& b = p.box;
        Box cur = boxInParent(p.win);
        int32_t dw = b.w() - cur.w(), dh = b.h() - cur.h();
        if (created(*c)) {
            c->layoutFlag = 0;
            // As in floatChild, the change of size is in the record before the window is moved.
            if (dw || dh) {
                c->pending |= 2;
                c->pendingDx = dw;
                c->pendingDy = int16_t(dh);
            }
            os::winSetPos(p.win, 0, b.l, b.t, b.w(), b.h(), swp::noZOrder | swp::noActivate | swp::deferErase);
            if ((dw || dh) && resizeRepaints(p.win, *c))
                os::winInvalidateRect(p.win, nullptr, true);
        } else {
            os::WinPos pos;
            pos.win = p.win;
            pos.x = b.l;
            pos.y = b.t;
            pos.width = b.w();
            pos.height = b.h();
            pos.flags = swp::noZOrder | swp::noRedraw | swp::noActivate;
            WNDsetWindowPosEx(&pos);  // the layout flag still set: the kind's fixed sides do not apply
            // The record is fetched again after the call. From here on the window counts as
            // created, and later layouts take the branch above.
            if ((c = WND_record(p.win)) != nullptr) {
                c->layoutFlag = 0;
                c->flags |= WNDflagCreated;
            }
        }
    }
    // The grip moves to wherever the new layout puts it: cleared everywhere below the topmost
    // ancestor, then placed again from there.
    if (GDIisNewLook())
        placeGripsFrom(topmostLayerAncestor(win));
}

uint32_t WNDgetFloat(os::Win win)
{
    WNDrecord* rec = WND_record(win);
    return rec ? rec->flags & WNDflagFloatBits : 0;
}

void WNDsetFloat(os::Win win, uint32_t bits)
{
    // Stores the bits only; they take effect the next time the parent's children are floated. Bits
    // outside the float mask are dropped.
    if (WNDrecord* rec = WND_record(win))
        rec->flags = (rec->flags & ~WNDflagFloatBits) | (bits & WNDflagFloatBits);
}

void WNDfloatChildren(os::Win win, int32_t dx, int32_t dy)
{
    WNDrecord* rec = WND_record(win);
    if (!rec || (rec->flags & WNDflagFixed))
        return;
    WNDmodule& m = WND_state();
    // Below a barrier only components are laid out. The guard makes nested calls of this method
    // stop after their own layout, so ordinary children further down do not float either. The old
    // value is restored because barriers can be nested.
    if (rec->flags & WNDflagLayoutBarrier) {
        bool was = m.floatGuard;
        m.floatGuard = true;
        WNDlayoutComponents(win);
        m.floatGuard = was;
        return;
    }
    // The layout runs even when both differences are 0; only the floating needs an actual change.
    WNDlayoutComponents(win);
    if (m.floatGuard || (!dx && !dy))
        return;
    // Collected first, since moving a child runs its code and can change the order of siblings. A
    // child destroyed meanwhile has no record, and floatChild skips it.
    std::vector<os::Win> children;
    for (os::Win c = os::winRelated(win, os::rel::child); c; c = os::winRelated(c, os::rel::next))
        children.push_back(c);
    for (os::Win c : children)
        floatChild(c, dx, dy);
}

void WNDgetMinMaxInfo(os::Win win, WNDminMaxInfo* info)
{
    if (!info || !WND_record(win))
        return;
    minMaxOf(win, 0, *info);
}

uint8_t WNDgetGrowBoxRect(os::Win win, qrect* r)
{
    // The result tells whether the grip is in the client area, not whether there is one: r is
    // filled for a grip outside it too, and left untouched when there is none.
    qrect g;
    bool client = false;
    if (!gripRect(win, g, client))
        return false;
    qpoint a{g.left, g.top}, b{g.right, g.bottom};
    WNDmapWindowPoint(0, win, &a);
    WNDmapWindowPoint(0, win, &b);
    if (r)
        *r = qrect{a.x, a.y, b.x, b.y};
    return client;
}

uint8_t WNDfindResizeEdge(os::Win& win, uint8_t horizontal, uint8_t& leading)
{
    // Finds which window is resized when an edge of win is dragged. win and leading are changed to
    // that window and its edge, and win becomes 0 if nobody owns the edge; the result tells
    // whether the owner may be resized.
    WNDrecord* rec = WND_record(win);
    os::Win parent = WNDgetParent(win);
    uint32_t kind = rec ? rec->kind : 0;
    os::Win to = 0;
    bool reverse = false;
    if (kind & kTopKinds) {
        to = !horizontal && !leading ? win : 0;  // the bottom edge
    } else if (kind & kBottomKinds) {
        to = !horizontal && leading ? win : 0;  // the top edge
    } else if (kind & kLeftKinds) {
        to = horizontal && !leading ? win : 0;  // the right edge
    } else if (kind == WNDcompRight) {
        to = horizontal && leading ? win : 0;  // the left edge
    } else if (kind == WNDcompMainPane) {
        // Each edge of the pane belongs to the bar beside it.
        reverse = true;
        // The lists run from the pane outwards. The neighbour is held by its opposite edge: the
        // pane's right edge is the left, leading edge of the right bar, which is why leading is
        // turned round below.
        if (!horizontal)
            to = leading ? visibleNeighbour(parent, {WNDcompHorzRuler, WNDcompTopBar, WNDcompTop, WNDcompMenuBar})
                         : visibleNeighbour(parent, {WNDcompStatus, WNDcompBottom});
        else
            to = leading ? visibleNeighbour(parent, {WNDcompVertRuler, WNDcompLeft})
                         : visibleNeighbour(parent, {WNDcompRight});
    } else if (kind == WNDcompCornerBox) {
        // The box's bottom is the horizontal ruler's, its right the vertical ruler's; past them
        // lies the main pane.
        if (!horizontal && !leading)
            to = visibleNeighbour(parent, {WNDcompHorzRuler});
        else if (horizontal && !leading)
            to = visibleNeighbour(parent, {WNDcompVertRuler});
        if (!to && !leading) {
            to = visibleNeighbour(parent, {WNDcompMainPane});
            reverse = true;
        }
        if (to && WND_record(to)->kind == WNDcompMainPane)
            to = 0;  // the pane has no edge of its own
    }
    win = to;
    if (!to)
        return false;
    if (reverse)
        leading = !leading;
    return (WNDgetWindowLong(to, WNDvalFlags) & WNDflagEdgeResizable) != 0;
}

// ---- the generic procedure's share ----

intptr_t WND_componentHitTest(os::Win win, intptr_t lp)
{
    // Screen coordinates, the same as those of gripRect, so the two can be compared directly.
    os::Point p = os::pointFromLong(lp);
    qrect g;
    bool client = false;
    if (gripRect(win, g, client) && contains(g, p) && !systemParentMaximised(win))
        return os::hit::bottomRight;
    intptr_t hit = os::winDefProc(win, os::msg::ncHitTest, 0, lp);
    // The default's own bottom right answer is turned into plain border, so that code is returned
    // for the layer's grip and nothing else.
    if (hit == os::hit::nowhere || hit == os::hit::bottomRight)
        return os::hit::border;
    return hit;
}

void WND_paintSizeGrip(os::Win win, bool client)
{
    qrect g;
    bool inClient = false;
    // Painting is called separately for the client area and for the frame, and the grip is drawn
    // only in the pass for the area it lies in.
    if (!gripRect(win, g, inClient) || inClient != client || systemParentMaximised(win))
        return;
    os::Dc* dc = client ? os::winGetDc(win) : os::winGetWindowDc(win);
    if (!dc)
        return;
    // Into the context's coordinates: the client's or the whole window's.
    qrect w;
    WNDgetWindowRect(win, &w);
    qpoint origin{w.left, w.top};
    // A client context starts at the client's corner, a window context at the window's, so the
    // amount to subtract from the screen coordinates differs.
    if (client) {
        origin = qpoint{0, 0};
        WNDmapWindowPoint(win, 0, &origin);
    }
    int32_t l = g.left - origin.x, t = g.top - origin.y, r = g.right - origin.x + 1, b = g.bottom - origin.y + 1;
    // Fills a rectangle cut to the grip, so the ridges below may run past its edges without
    // painting over neighbouring pixels.
    auto fill = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, os::Color c) {
        x0 = std::max(x0, l), y0 = std::max(y0, t), x1 = std::min(x1, r), y1 = std::min(y1, b);
        if (x1 <= x0 || y1 <= y0)
            return;
        os::Handle brush = os::createSolidBrush(c);
        dc->fillRect(os::Rect{x0, y0, x1, y1}, brush);
        os::deleteObject(brush);
    };
    fill(l, t, r, b, GDIgetRealColor(0x80000033) & 0xFFFFFF);
    // The size-box glyph from its point 3, 3: three diagonal ridges towards the bottom right
    // corner, each a light line over a shadow line.
    os::Color light = GDIgetRealColor(0x80000014) & 0xFFFFFF, shadow = GDIgetRealColor(0x80000010) & 0xFFFFFF;
    // Point 3, 3 of the glyph falls on the grip's top left corner, matching the 3 pixels gripRect
    // takes off.
    int32_t gx = l - 3, gy = t - 3;  // where the glyph's origin falls
    for (int ridge = 0; ridge < 3; ++ridge) {
        int32_t start = 4 + ridge * 4;  // the ridge's first column in the glyph
        // Goes one column right and one row up at a time. With a box width of 16 the ridges start
        // at columns 4, 8 and 12 and are 12, 8 and 4 steps long. One light and two shadow pixels
        // of each four leave a column of the background between ridges.
        for (int32_t k = 0; k + start < WNDsizeBoxWidth; ++k) {
            int32_t x = gx + start + k, y = gy + WNDsizeBoxHeight - 1 - k;
            fill(x, y, x + 1, y + 1, light);
            fill(x + 1, y, x + 2, y + 1, shadow);
            fill(x + 2, y, x + 3, y + 1, shadow);
        }
    }
    os::winReleaseDc(win, dc);
}

bool WND_edgeMouse(os::Win win, uint32_t message, uintptr_t, intptr_t lp)
{
    WNDmodule& m = WND_state();
    // While another window or a scroll drag owns the mouse, edges are ignored.
    if (os::captureGet() || m.scrollDrag)
        return false;
    WNDrecord* rec = WND_record(win);
    if (!rec)
        return false;
    // Where the cursor was when the message was queued: the drag follows the queue.
    os::Point p = os::msgPos();
    qrect in;
    WNDgetWindowRect(win, &in);
    WNDborderInsets b = WNDborderThickness(win, rec->border);
    // The sensitive strip is the border plus a little more. With a border of 2 and a window at
    // 100..299, the inside is 103..295, so 3 columns count at the left and 4 at the right.
    in.left += b.left + 1;
    in.top += b.top + 1;
    in.right -= b.right + 2;
    in.bottom -= b.bottom + 2;
    if (contains(in, p)) {
        if (message == os::msg::mouseMove || message == os::msg::ncMouseMove)
            m.edgeArmed = false;
        return false;
    }
    // Points above or below the inside belong to the top or bottom edge even in the corners; left
    // and right apply only between them.
    uint8_t horizontal = !(p.y < in.top || p.y > in.bottom);
    uint8_t leading = horizontal ? p.x < in.left : p.y < in.top;
    os::Win target = win;
    if (!WNDfindResizeEdge(target, horizontal, leading)) {
        m.edgeArmed = false;
        return false;
    }
    WNDsetCursorType(horizontal ? 16 : 15);
    if (message == os::msg::mouseMove || message == os::msg::ncMouseMove) {
        // A press starts a drag only after a move over a usable edge has armed it. Moving back
        // inside or onto an edge that cannot be dragged disarms it.
        m.edgeArmed = true;
        return true;
    }
    if (!m.edgeArmed)
        return false;
    m.edgeArmed = false;
    // A press in the client area is first offered to the object as a non-client press, in screen
    // coordinates as that message expects. An answer of 0 prevents the drag.
    if (message == os::msg::lButtonDown && rec->proc && (rec->flags & WNDflagCreated)) {
        os::Point screen = os::winClientToScreen(win, os::pointFromLong(lp));
        if (rec->proc->eventProc(win, os::msg::ncLButtonDown, 0, os::longFromPoint(screen), 0) == 0)
            return false;
    }
    // target can be a neighbour of win. The call returns when the button is up, so true is
    // reported after the whole drag.
    dragEdge(target, horizontal, leading);
    return true;
}

void WND_componentFixedSides(os::Win win, int32_t& x, int32_t& y, int32_t& width, int32_t& height)
{
    WNDrecord* rec = WND_record(win);
    // During a layout the flag is set and the requested box passes unchanged. Otherwise a
    // component may change only its thickness, and the rest is put back to the present values.
    if (!rec || !isComponent(*rec) || rec->layoutFlag)
        return;
    Box cur = boxInParent(win);
    uint32_t kind = rec->kind;
    if (kind & kTopKinds) {
        x = cur.l, y = cur.t, width = cur.w();
    } else if (kind & kBottomKinds) {
        x = cur.l, width = cur.w();
        // A bottom bar grows upwards, so y may change together with the height. At y 270 and
        // height 30, a request for 260 and 40 passes, while 260 and 30 is put back to 270.
        if (height == cur.h())
            y = cur.t;
    } else if (kind & kLeftKinds) {
        x = cur.l, y = cur.t, height = cur.h();
    } else if (kind == WNDcompRight) {
        y = cur.t, height = cur.h();
        if (width == cur.w())
            x = cur.l;
    } else {
        // The main pane and the corner box get their size from the bars around them, so no request
        // of their own changes them.
        x = cur.l, y = cur.t, width = cur.w(), height = cur.h();
    }
}

// The window layer's calls into this module.
void WND_layoutComponents(os::Win win) { WNDlayoutComponents(win); }
void WND_floatChildren(os::Win win, int32_t dx, int32_t dy) { WNDfloatChildren(win, dx, dy); }

void WND_fillMinMax(os::Win win, os::MinMax* mm)
{
    if (!mm || !WND_record(win))
        return;
    // Only the two tracking sizes are handed over; the other fields of mm keep what the system put
    // there.
    WNDminMaxInfo info{};
    minMaxOf(win, 0, info);
    mm->minTrack = os::Point{info.minTrackSize.x, info.minTrackSize.y};
    mm->maxTrack = os::Point{info.maxTrackSize.x, info.maxTrackSize.y};
}
