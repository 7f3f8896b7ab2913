// guilib/wndsmall: see wndsmall.h.
#include "guilib/wndsmall.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "guilib/wndproc.h"

#include "guilib/wndcreate.h"
#include "os/input.h"
#include "os/timer.h"
#include "os/update.h"
#include "os/window.h"

namespace klpw {

namespace {

constexpr std::uint32_t ordinaryFlagsCleared = 0xFFE0;  // bits 5-15: the component ids

struct TimerEntry {
    GUIwindow win = 0;
    std::uintptr_t id = 0;
    WNDtimerProc proc = nullptr;
};
std::vector<TimerEntry> timers;
bool borderHover = false;
bool sizingDrag = false;

constexpr std::uint32_t msgMouseMove = 0x200, msgLButtonDown = 0x201, msgLButtonUp = 0x202, msgMouseLast = 0x209,
                        msgNcMouseMove = 0xA0, msgNcLButtonDown = 0xA1, msgNcLButtonUp = 0xA2, msgNcMouseLast = 0xA9;

// The outermost of the layer's windows holding win.
GUIwindow outermost(GUIwindow win)
{
    GUIwindow w = win;
    for (GUIwindow p = os::winParent(w); p && WND_recordOf(p); p = os::winParent(p))
        w = p;
    return w;
}

std::uint32_t idOf(GUIwindow win)
{
    WNDwindowRecord* r = WND_recordOf(win);
    return r ? r->componentId : 0;
}

bool resizable(GUIwindow win)
{
    WNDwindowRecord* r = WND_recordOf(win);
    return r && (r->flags & eWNDsizingBorder);
}

// The first visible child of the parent with each id in turn; 0 when none is.
GUIwindow walk(GUIwindow parent, std::initializer_list<std::uint32_t> ids)
{
    for (std::uint32_t id : ids)
        if (GUIwindow c = childWithIdOf(parent, id); c && os::winIsVisible(c))
            return c;
    return 0;
}

}  // namespace

GUIwindow WNDcreateWindow(GUIwindow parent, std::uint32_t, std::uint32_t style, std::uint32_t flags,
                          WNDprocClass* proc, const qrect* r, const WNDborderStruct* border)
{
    return WNDcreateChildWindow(parent, style, (flags & ~ordinaryFlagsCleared) | WNDordinaryChild, proc, r, border);
}

GUIwindow WNDgetWindowComponent(GUIwindow win, std::uint32_t id) { return WNDnextWindowComponent(win, 0, id); }

void WNDgetCursorPos(qpoint* p)
{
    if (!p)
        return;
    os::Point c = os::cursorPos();
    *p = qpoint{c.x, c.y};
}

void WNDsetCursorPos(const qpoint* p)
{
    if (p)
        os::cursorSetPos(os::Point{p->x, p->y});
}

void WNDclipCursor(const qrect* r)
{
    if (!r) {
        os::cursorSetClip(nullptr);
        return;
    }
    os::Rect inside = GDIexclusive(*r);
    os::cursorSetClip(&inside);
}

std::uintptr_t WNDsetTimer(GUIwindow win, std::uintptr_t id, std::uint32_t ms, WNDtimerProc proc)
{
    std::uintptr_t got = os::timerSet(win, id, ms);
    if (!got)
        return 0;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [&](const TimerEntry& e) { return e.win == win && e.id == got; }),
                 timers.end());
    if (proc)
        timers.push_back(TimerEntry{win, got, proc});
    return got;
}

bool WNDkillTimer(GUIwindow win, std::uintptr_t id)
{
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [&](const TimerEntry& e) { return e.win == win && e.id == id; }),
                 timers.end());
    return os::timerKill(win, id);
}

WNDtimerProc WND_timerProcOf(GUIwindow win, std::uintptr_t id)
{
    for (const TimerEntry& e : timers)
        if (e.win == win && e.id == id)
            return e.proc;
    return nullptr;
}

WNDtimerProc WNDmakeTimerProc(WNDtimerProc proc, void*) { return proc; }
void WNDdisposeTimerProc(WNDtimerProc) {}
WNDenumProc WNDmakeEnumWindowsProc(WNDenumProc proc, void*) { return proc; }
void WNDdisposeEnumWindowsProc(WNDenumProc) {}
WNDcanSetCursorProc WNDmakeCanSetCursorProc(WNDcanSetCursorProc proc, void*) { return proc; }
void WNDdisposeCanSetCursorProc(WNDcanSetCursorProc) {}

GUIwindow WNDwindowFromDC(os::Dc* dc) { return os::winFromDc(dc); }

bool WNDisBorderExternal(GUIwindow, std::int16_t) { return false; }

bool WND_borderHover() { return borderHover; }
bool WND_sizingDrag() { return sizingDrag; }
void WND_clearBorderHover() { borderHover = false; }

bool WNDtrackSizingBorder(GUIwindow win, std::uint32_t message, std::int32_t x, std::int32_t y)
{
    WNDwindowRecord* r = WND_recordOf(win);
    // Ordinary children have no border a drag may move (the neighbour test answers no for them):
    // their mouse moves are not measured against a border at all.
    if (!r || !r->procClass || r->componentId == WNDordinaryChild)
        return false;
    qrect inner;
    WNDgetWindowRect(win, &inner);
    WNDdrawBorderStyle(win, &inner, &r->border, false, r->procClass);
    inner.left += 1, inner.top += 1, inner.right -= 2, inner.bottom -= 2;
    if (x >= inner.left && x <= inner.right && y >= inner.top && y <= inner.bottom)
        return false;
    // Above or below the inner rectangle the height changes, beside it the width.
    bool heightEdge = y < inner.top || y > inner.bottom;
    bool nearEdge = heightEdge ? y <= inner.top : x <= inner.left;
    GUIwindow target = win;
    std::uint8_t toggle = nearEdge ? 1 : 0;
    if (!WND_componentNeighbour(target, !heightEdge, toggle) || !target)
        return false;
    nearEdge = toggle == 1;
    WNDsetCursor(heightEdge ? WNDcursorSizeHeight : WNDcursorSizeWidth);
    if (message == msgMouseMove || message == msgNcMouseMove) {
        borderHover = true;
        return true;
    }
    if ((message != msgLButtonDown && message != msgNcLButtonDown) || !borderHover)
        return false;

    WNDminMaxInfo limits;
    WNDgetMinMaxInfo(target, &limits);
    os::Rect start;
    os::winRectInParent(target, start);
    const std::int32_t from = heightEdge ? y : x;
    std::int32_t lastShift = 0;
    WND_setCursorLock(true);
    sizingDrag = true;
    auto follow = [&](std::int32_t at) {
        std::int32_t shift = at - from;
        std::int32_t size = heightEdge ? start.height() : start.width();
        std::int32_t least = heightEdge ? limits.minTrack.y : limits.minTrack.x;
        std::int32_t most = heightEdge ? limits.maxTrack.y : limits.maxTrack.x;
        // The near edge moves with the mouse and the size changes the other way.
        std::int32_t wanted = nearEdge ? size - shift : size + shift;
        wanted = std::max(least, std::min(most, wanted));
        shift = nearEdge ? size - wanted : wanted - size;
        if (shift == lastShift)
            return;
        lastShift = shift;
        os::Rect to = start;
        if (heightEdge)
            (nearEdge ? to.top : to.bottom) += shift;
        else
            (nearEdge ? to.left : to.right) += shift;
        os::WinPos pos;
        pos.win = target;
        pos.x = to.left, pos.y = to.top, pos.width = to.width(), pos.height = to.height();
        pos.flags = os::swp::noZOrder | (nearEdge ? 0 : os::swp::noMove);
        WNDsetWindowPosEx(&pos);
        os::winRedraw(outermost(target), nullptr, nullptr,
                      os::redraw::invalidate | os::redraw::allChildren | os::redraw::updateNow);
        if (WNDprocClass* proc = WNDgetProcInst(target))
            proc->proc(target, WNDmsgSized, 0, 0, 0);
    };
    for (;;) {
        os::Msg m;
        bool got = os::msgPeek(m, 0, msgMouseMove, msgMouseLast) || os::msgPeek(m, 0, msgNcMouseMove, msgNcMouseLast);
        if (got) {
            follow(heightEdge ? m.pt.y : m.pt.x);
            if (m.id == msgLButtonUp || m.id == msgNcLButtonUp)
                break;
            continue;
        }
        if (!(os::keyAsyncState(os::vk::lButton) & 0x8000))
            break;
        os::msgWait();
    }
    WND_setCursorLock(false);
    sizingDrag = false;
    borderHover = false;
    return true;
}

bool WND_componentNeighbour(GUIwindow& slot, bool set, std::uint8_t& toggle)
{
    GUIwindow parent = slot ? os::winParent(slot) : 0;
    std::uint32_t id = idOf(slot);
    auto tested = [&] { return slot && resizable(slot); };
    // The strips across the top (toggle 1 hands the edge to the strip nearer the edge).
    auto top = [&](std::uint32_t of) {
        toggle = 0;
        switch (of) {
        case eWNDcompTop32: slot = 0; break;
        case eWNDcompTop: slot = walk(parent, {eWNDcompTop32}); break;
        case eWNDcompTop2048: slot = walk(parent, {eWNDcompTop, eWNDcompTop32}); break;
        default: slot = walk(parent, {eWNDcompTop2048, eWNDcompTop, eWNDcompTop32}); break;
        }
        return tested();
    };
    auto sides = [&](std::uint32_t of) {
        toggle = 0;
        slot = of == eWNDcompLeft ? 0 : walk(parent, {eWNDcompLeft});
        return tested();
    };
    switch (id) {
    case eWNDcompTop32:
    case eWNDcompTop:
    case eWNDcompTop2048:
    case eWNDcompHScrolled:
        if (set)
            return false;
        return toggle == 0 ? tested() : top(id);
    case eWNDcompBottom128:
    case eWNDcompBottom:
        if (set)
            return false;
        if (toggle == 1)
            return tested();
        toggle = 1;
        slot = id == eWNDcompBottom128 ? 0 : walk(parent, {eWNDcompBottom128});
        return tested();
    case eWNDcompLeft:
    case eWNDcompVScrolled:
        if (!set)
            return false;
        return toggle == 0 ? tested() : sides(id);
    case eWNDcompRight:
        if (!set)
            return false;
        if (toggle == 1)
            return tested();
        toggle = 1;
        slot = 0;
        return false;
    case eWNDcompClient:
        if (!set) {
            if (toggle == 1) {
                toggle = 0;
                slot = walk(parent, {eWNDcompHScrolled, eWNDcompTop2048, eWNDcompTop, eWNDcompTop32});
            } else {
                toggle = 1;
                slot = walk(parent, {eWNDcompBottom, eWNDcompBottom128});
            }
        } else if (toggle == 1) {
            toggle = 0;
            slot = walk(parent, {eWNDcompVScrolled, eWNDcompLeft});
        } else {
            toggle = 1;
            slot = walk(parent, {eWNDcompRight});
        }
        return tested();
    case eWNDcompCorner: {
        // The corner hands the edge to the scrolled strip beside it, or to the client area.
        if (toggle == 1) {
            slot = childWithIdOf(parent, set ? eWNDcompVScrolled : eWNDcompHScrolled);
        } else {
            slot = childWithIdOf(parent, eWNDcompClient);
            toggle = 1;
        }
        if (!slot)
            return false;
        std::uint32_t next = idOf(slot);
        if (set) {
            if (next == eWNDcompLeft || next == eWNDcompVScrolled) {
                if (toggle == 1)
                    sides(next);
            } else if (next == eWNDcompClient && toggle == 1) {
                toggle = 0;
                slot = walk(parent, {eWNDcompVScrolled, eWNDcompLeft});
            }
        } else {
            if (next == eWNDcompTop32 || next == eWNDcompTop || next == eWNDcompTop2048 ||
                next == eWNDcompHScrolled) {
                if (toggle == 1)
                    top(next);
            } else if (next == eWNDcompClient && toggle == 1) {
                toggle = 0;
                slot = walk(parent, {eWNDcompHScrolled, eWNDcompTop2048, eWNDcompTop, eWNDcompTop32});
            }
        }
        return tested();
    }
    default: slot = 0; return false;
    }
}

}  // namespace klpw
