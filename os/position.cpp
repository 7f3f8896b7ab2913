// os/position: window geometry, z-order, showing, sizing states, enabling and
// hit testing (the geometric half of os/window.h).
#include <algorithm>

#include "os/display.h"
#include "os/input.h"
#include "os/update.h"
#include "os/window.h"
#include "os/wmstate.h"

namespace os {
namespace detail {

// Starts the client area as the whole window rectangle and lets the window's handler shrink it
// through ncCalcSize. The message goes out with the lock released, so the record is looked up
// again afterwards: the handler may have destroyed the window. A handler that changes nothing
// leaves a client area as large as the window.
void recalcClient(Win w)
{
    Rect r;
    {
        Lock l(st().mu);
        WinRec* wr = rec(w);
        if (!wr)
            return;
        r = wr->rect;
    }
    Rect c = r;
    msgSend(w, msg::ncCalcSize, 0, reinterpret_cast<intptr_t>(&c));
    Lock l(st().mu);
    if (WinRec* wr = rec(w))
        wr->client = clampClient(wr->rect, c);
}

// Turns a client rectangle given in the window's own coordinate space into offsets from the
// window's top left. Left and top are clamped first because they are the lower bounds for right
// and bottom, so an inverted rectangle collapses to empty. With win 100,100,300,250 and c
// 108,130,292,242 the result is 8,30,192,142. win itself must not be inverted, as std::clamp needs
// ordered bounds.
Rect clampClient(const Rect& win, Rect c)
{
    c.left = std::clamp(c.left, win.left, win.right);
    c.top = std::clamp(c.top, win.top, win.bottom);
    c.right = std::clamp(c.right, c.left, win.right);
    c.bottom = std::clamp(c.bottom, c.top, win.bottom);
    return Rect{c.left - win.left, c.top - win.top, c.right - win.left, c.bottom - win.top};
}

namespace {

// Moves r within its siblings per after; answers whether the order changed.
bool placeZ(WinRec* r, Win after)
{
    // The sibling list runs front to back. sib is a reference to the live list, so the copy taken
    // before unlinking is what the final comparison rests on.
    auto& sib = siblings(r);
    std::vector<WinRec*> before = sib;
    unlinkFromSiblings(r);
    bool topLevel = !r->parent;
    if (after == swp::topmost && topLevel)
        r->exStyle |= wsx::topmost;
    if (after == swp::notTopmost && topLevel)
        r->exStyle &= ~wsx::topmost;
    // The frontmost place r may take: a top-level window without the topmost bit goes behind the
    // leading topmost ones. With T1, T2, A in the list, where T1 and T2 are topmost, it lands
    // between T2 and A. The bit must therefore be updated before this runs.
    auto frontOf = [&]() {
        auto it = sib.begin();
        if (topLevel && !(r->exStyle & wsx::topmost))
            while (it != sib.end() && ((*it)->exStyle & wsx::topmost))
                ++it;
        return it;
    };
    if (after == swp::top || after == swp::topmost || after == swp::notTopmost) {
        sib.insert(frontOf(), r);
    } else if (after == swp::bottom) {
        sib.push_back(r);
    } else {
        // Here after is a window handle, and r goes directly behind that window. A handle that is
        // gone or is no sibling falls back to the front place.
        WinRec* a = rec(after);
        auto it = a ? std::find(sib.begin(), sib.end(), a) : sib.end();
        if (it == sib.end())
            sib.insert(frontOf(), r);
        else
            sib.insert(it + 1, r);
    }
    if (topLevel) {
        // Owned windows stay in front of their owner.
        std::vector<WinRec*> owned;
        // Gathers the windows owned by r, then those owned by them, and so on. The search in owned
        // also ends the recursion when owners form a loop. sib is only read here; it is changed
        // once the gathering is finished.
        std::function<void(Win)> collect = [&](Win owner) {
            for (WinRec* t : sib)
                if (t->owner == owner && t != r && std::find(owned.begin(), owned.end(), t) == owned.end()) {
                    owned.push_back(t);
                    collect(t->handle);
                }
        };
        collect(r->handle);
        if (!owned.empty()) {
            // The owned windows are taken out and put back as one block before r: A, r, O1, O2
            // becomes A, O1, O2, r. r is searched for again because erasing invalidates iterators.
            for (WinRec* o : owned)
                sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
            auto it = std::find(sib.begin(), sib.end(), r);
            sib.insert(it, owned.begin(), owned.end());
        }
    }
    // Compares the final order, so moving a window to the place it already had answers false and
    // causes no repaint for z-order. A change of the topmost bit alone does not count.
    return before != sib;
}

// Activates the next window after w went away from the front, if w was active.
void activateNext(Win w)
{
    // The choice is made under the lock, but activeSet is called after its release. When nothing
    // qualifies, next stays 0 and activeSet(0) leaves no window chosen.
    Win next = 0;
    {
        Lock l(st().mu);
        State& s = st();
        if (s.active != w)
            return;
        WinRec* r = rec(w);
        WinRec* o = r ? liveRec(r->owner) : nullptr;
        // A visible, enabled owner is preferred over the window next in z-order, so closing a
        // dialog returns to the window it belongs to.
        if (o && (o->style & ws::visible) && !(o->style & ws::disabled)) {
            next = o->handle;
        } else {
            // The first fit from the front wins. Minimised windows are passed over, and so are
            // those whose created field is not 1.
            for (WinRec* t : s.top)
                if (t->handle != w && (t->style & ws::visible) && !(t->style & ws::disabled) && t->created == 1 &&
                    !(t->style & ws::minimize)) {
                    next = t->handle;
                    break;
                }
        }
    }
    activeSet(next);
}

}  // namespace
}  // namespace detail

using namespace detail;

namespace {
// A rectangle of a window read from its record under the lock; the desktop
// (window 0) answers the display's rectangle for every kind.
template <class Of>
bool rectOf(Win win, Rect& out, Of of)
{
    if (win == 0) {
        out = displayRect();
        return true;
    }
    Lock l(st().mu);
    WinRec* r = rec(win);
    if (!r)
        return false;
    // of runs while the lock is held, so it may follow the record's pointers but must not send
    // messages.
    out = of(r);
    return true;
}
}  // namespace

// A child's stored rectangle is relative to its parent's client area, so only its size is used
// here; the screen position comes from windowOrigin.
bool winRect(Win win, Rect& out)
{
    return rectOf(win, out, [](WinRec* r) {
        Point o = windowOrigin(r);
        return Rect{o.x, o.y, o.x + r->rect.width(), o.y + r->rect.height()};
    });
}

bool winClientRect(Win win, Rect& out)
{
    return rectOf(win, out, [](WinRec* r) { return Rect{0, 0, r->client.width(), r->client.height()}; });
}

// Answers the stored rectangle unchanged: parent client coordinates for a child, screen
// coordinates for a top-level window. Unlike winRect, it has no special case for window 0.
bool winRectInParent(Win win, Rect& out)
{
    Lock l(st().mu);
    WinRec* r = rec(win);
    if (!r)
        return false;
    out = r->rect;
    return true;
}

// Window 0 stands for the screen, whose origin stays 0,0. Each point is shifted by the difference
// of the two client origins: from 108,130 to 50,40, the point 5,5 becomes 63,95. Both windows are
// looked up before the loop, so on failure no point has been changed.
bool winMapPoints(Win from, Win to, Point* pts, int n)
{
    Lock l(st().mu);
    Point a{0, 0}, b{0, 0};
    if (from) {
        WinRec* r = rec(from);
        if (!r)
            return false;
        a = clientOrigin(r);
    }
    if (to) {
        WinRec* r = rec(to);
        if (!r)
            return false;
        b = clientOrigin(r);
    }
    for (int i = 0; i < n; i++) {
        pts[i].x += a.x - b.x;
        pts[i].y += a.y - b.y;
    }
    return true;
}

// The result of winMapPoints is dropped, so for an unknown window the point comes back unchanged.
Point winClientToScreen(Win win, Point p)
{
    winMapPoints(win, 0, &p, 1);
    return p;
}

Point winScreenToClient(Win win, Point p)
{
    winMapPoints(0, win, &p, 1);
    return p;
}

namespace {
// What a move or resize changes, measured under the lock after the changing
// message: the window rectangle before and after, the client rectangle
// before, and whether the window moves, changes size or needs its client
// area computed again; once applied, whether it was shown or hidden and
// whether its client area moved or changed size.
struct PosChange {
    // Both window rectangles are in parent coordinates, while oldClient is relative to the
    // window's top left, as WinRec keeps it.
    Rect oldRect, newRect, oldClient;
    bool sized = false, moved = false, needCalc = false;
    bool shown = false, hidden = false;
    bool clientMoved = false, clientSized = false;
};

// Fills what the flags keep from the window's rectangle, and drops a show or
// hide that would change nothing. False when the window is gone.
bool completePos(Win win, WinPos& pos)
{
    Lock l(st().mu);
    WinRec* r = liveRec(win);
    if (!r)
        return false;
    // Filled in before the changing message, so its handler sees the real geometry and not the
    // zeros that callers such as winBringToTop pass.
    if (pos.flags & swp::noMove)
        pos.x = r->rect.left, pos.y = r->rect.top;
    if (pos.flags & swp::noSize)
        pos.width = r->rect.width(), pos.height = r->rect.height();
    // Looks at the window's own visible bit, not at its parents'. Showing a window that already
    // has the bit thus leaves shown false later, which avoids a full repaint and a second
    // activation.
    bool vis = r->style & ws::visible;
    if (vis)
        pos.flags &= ~swp::showWindow;
    if (!vis)
        pos.flags &= ~swp::hideWindow;
    return true;
}

bool measureChange(Win win, WinPos& pos, PosChange& c)
{
    // The old geometry is read here and not in completePos, because the handler of the changing
    // message may itself have moved or destroyed the window.
    Lock l(st().mu);
    WinRec* r = liveRec(win);
    if (!r)
        return false;
    c.oldRect = r->rect;
    c.oldClient = r->client;
    // The changing message may have added no-move or no-size.
    if (pos.flags & swp::noMove)
        pos.x = c.oldRect.left, pos.y = c.oldRect.top;
    if (pos.flags & swp::noSize)
        pos.width = c.oldRect.width(), pos.height = c.oldRect.height();
    // A negative width or height counts as zero, so newRect is never inverted, which clampClient
    // relies on.
    c.newRect = Rect{pos.x, pos.y, pos.x + std::max(0, pos.width), pos.y + std::max(0, pos.height)};
    c.sized = c.newRect.width() != c.oldRect.width() || c.newRect.height() != c.oldRect.height();
    c.moved = c.newRect.left != c.oldRect.left || c.newRect.top != c.oldRect.top;
    // A plain move needs no new calculation, since the client rectangle is stored relative to the
    // window. frameChanged forces one even at the same size.
    c.needCalc = c.sized || (pos.flags & swp::frameChanged);
    return true;
}

// The window's own answer to where its client area goes in the new rectangle.
bool recalcClient(Win win, WinPos& pos, const PosChange& c)
{
    // The handler gets three rectangles in parent coordinates: the new window, the old window and
    // the old client area. It answers by rewriting the first, which is the only one read back.
    NcCalc nc;
    nc.rect[0] = c.newRect;
    nc.rect[1] = c.oldRect;
    nc.rect[2] = Rect{c.oldRect.left + c.oldClient.left, c.oldRect.top + c.oldClient.top,
                      c.oldRect.left + c.oldClient.right, c.oldRect.top + c.oldClient.bottom};
    nc.pos = &pos;
    msgSend(win, msg::ncCalcSize, 1, reinterpret_cast<intptr_t>(&nc));
    Lock l(st().mu);
    WinRec* r = liveRec(win);
    if (!r)
        return false;
    // Clamped against newRect because the record still holds the old rectangle until applyChange
    // runs.
    r->client = clampClient(c.newRect, nc.rect[0]);
    return true;
}

// A top-level window that only changes size keeps its pixels (its surface
// grows or shrinks at the bottom right), so its client area needs painting
// only where it grew, unless its class asks for a redraw in the direction
// that changed or the client area moved within the window.
bool keepsClientBits(const WinRec* r, const WinPos& pos, const PosChange& c, bool wasVisible)
{
    if (r->parent || !wasVisible || c.shown || !c.sized || (pos.flags & (swp::frameChanged | swp::noCopyBits)))
        return false;
    // r->client is already the new client rectangle here, as recalcClient ran before applyChange;
    // the old one survives only in c.
    if (r->client.left != c.oldClient.left || r->client.top != c.oldClient.top)
        return false;
    uint32_t style = r->cls->info.style;
    // Despite the names, both are true for shrinking as well. A class with only hRedraw that goes
    // from 400x300 to 400x350 keeps its pixels, since only the height changed.
    bool wider = r->client.width() != c.oldClient.width(), taller = r->client.height() != c.oldClient.height();
    return !((style & cs::hRedraw) && wider) && !((style & cs::vRedraw) && taller);
}

void invalidateUncovered(WinRec* r, const PosChange& c)
{
    // What remains after subtracting the old client size is the newly exposed part. Going from
    // 400x300 to 500x320 leaves a strip 100 wide on the right and one 20 high at the bottom;
    // shrinking leaves nothing, so no client area is invalidated.
    Region fresh(Rect{0, 0, r->client.width(), r->client.height()});
    fresh.subtract(Rect{0, 0, c.oldClient.width(), c.oldClient.height()});
    if (!fresh.empty())
        invalidateLocked(r, &fresh, redraw::invalidate | redraw::erase | redraw::allChildren);
    // The frame is repainted after a size change even if no client area was uncovered. The region
    // is empty and not null, because invalidateMoved passes null to mean the whole window.
    Region none;
    invalidateLocked(r, &none, redraw::invalidate | redraw::frame | redraw::noChildren);
}

// Under the lock: what was uncovered in the parent, and the window itself
// where it shows anew, moved, changed size or changed its frame.
void invalidateMoved(WinRec* r, const WinPos& pos, const PosChange& c, bool wasVisible, bool nowVisible, bool zChanged)
{
    // The parent repaints the old rectangle, since siblings or its own background may show through
    // there. A top-level window has no parent record to repaint.
    if (wasVisible && r->parent && (c.moved || c.sized || c.hidden || zChanged)) {
        Region old(c.oldRect);
        invalidateLocked(r->parent, &old, redraw::invalidate | redraw::erase | redraw::allChildren);
    }
    if (nowVisible && (c.shown || c.moved || c.sized || zChanged || (pos.flags & swp::frameChanged))) {
        // A top-level window that only moved or changed z-order is not invalidated, whereas a
        // child is, as it is drawn within its parent.
        bool whole = c.shown || c.sized || (pos.flags & swp::frameChanged) || (r->parent && (c.moved || zChanged));
        if (whole && keepsClientBits(r, pos, c, wasVisible))
            invalidateUncovered(r, c);
        else if (whole)
            invalidateLocked(r, nullptr, redraw::invalidate | redraw::erase | redraw::frame | redraw::allChildren);
    }
}

// Puts the window at its new place, order and visibility.
bool applyChange(Win win, const WinPos& pos, PosChange& c)
{
    Lock l(st().mu);
    WinRec* r = liveRec(win);
    if (!r)
        return false;
    // Taken before the rectangle, order and style change, so that invalidateMoved can compare
    // visibility before and after. effVisible is used because the window's own bit does not tell
    // whether it can be seen.
    bool wasVisible = effVisible(r);
    r->rect = c.newRect;
    // With noZOrder set, the short circuit skips placeZ altogether, so neither the order nor the
    // topmost bit changes.
    bool zChanged = !(pos.flags & swp::noZOrder) && placeZ(r, pos.after);
    if (pos.flags & swp::showWindow)
        r->style |= ws::visible, c.shown = true;
    if (pos.flags & swp::hideWindow)
        r->style &= ~ws::visible, c.hidden = true;
    bool nowVisible = effVisible(r);
    if (!(pos.flags & swp::noRedraw))
        invalidateMoved(r, pos, c, wasVisible, nowVisible, zChanged);
    // Comes after the new rectangle and visible bit are stored, since the surface belongs to the
    // window in its new state. Children get none here.
    if (!r->parent && nowVisible)
        ensureSurface(r);
    // Moving the window moves its client area on the screen, even if its offset within the window
    // is unchanged.
    c.clientMoved = c.moved || r->client.left != c.oldClient.left || r->client.top != c.oldClient.top;
    c.clientSized = r->client.width() != c.oldClient.width() || r->client.height() != c.oldClient.height();
    return true;
}

// A top-level window shown, or brought to the top while visible, becomes
// active (unless the flags say not to); one hidden gives up focus and
// activation.
void activateAfterPos(Win win, Win after, uint32_t flags, const PosChange& c)
{
    // Works with the caller's original flags and after, not with those a handler may have edited
    // in pos. Runs without the lock, because changing activation or focus reaches other windows.
    bool topLevel = winParent(win) == 0;
    if (c.shown && topLevel && !(flags & swp::noActivate))
        activeSet(win);
    if (c.hidden) {
        // A hidden child also gives up focus, but only a hidden top-level window passes activation
        // on, and activateNext does so only if it was the active one.
        loseFocusFrom(win);
        if (topLevel)
            activateNext(win);
    }
    if (topLevel && !(flags & swp::noZOrder) && !(flags & swp::noActivate) && !c.shown && !c.hidden &&
        winIsVisible(win) && after == swp::top)
        activeSet(win);
}
}  // namespace

// The steps run in a fixed order: fill in the request, let the window edit it, measure, compute
// the client area, apply, report, then activate. Messages are sent between locked sections, so
// each locked step looks the window up anew and the call answers false if it is gone. An
// activation change comes last, when geometry and visibility are settled.
bool winSetPos(Win win, Win after, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags)
{
    WinPos pos{win, after, x, y, width, height, flags};
    if (!completePos(win, pos))
        return false;
    if (!(flags & swp::noSendChanging))
        msgSend(win, msg::windowPosChanging, 0, reinterpret_cast<intptr_t>(&pos));
    PosChange change;
    if (!measureChange(win, pos, change))
        return false;
    if (change.needCalc && !recalcClient(win, pos, change))
        return false;
    if (!applyChange(win, pos, change))
        return false;
    // The changed message tells what happened to the client area.
    if (!change.clientMoved)
        pos.flags |= swp::noMove;
    // Here the two flags speak of the client area, not the window. Dragging the bottom right
    // corner usually yields noMove without noSize, so a handler can tell that only the size
    // changed.
    if (!change.clientSized)
        pos.flags |= swp::noSize;
    msgSend(win, msg::windowPosChanged, 0, reinterpret_cast<intptr_t>(&pos));
    activateAfterPos(win, after, flags, change);
    return true;
}

// Keeps z-order and activation. With repaint false, applyChange still moves the window but skips
// the invalidation of both parent and window.
bool winMove(Win win, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint)
{
    return winSetPos(win, 0, x, y, width, height, swp::noZOrder | swp::noActivate | (repaint ? 0 : swp::noRedraw));
}

// The zeros are ignored because of noMove and noSize. As noActivate is absent, a visible top-level
// window also becomes active.
bool winBringToTop(Win win) { return winSetPos(win, swp::top, 0, 0, 0, 0, swp::noMove | swp::noSize); }

// Uses effVisible, whereas winShow and completePos test only the window's own visible bit.
bool winIsVisible(Win win)
{
    Lock l(st().mu);
    WinRec* r = rec(win);
    return r && effVisible(r);
}

bool winIsIconic(Win win) { return winStyle(win) & ws::minimize; }
bool winIsZoomed(Win win) { return winStyle(win) & ws::maximize; }

namespace {

// Minimised windows line up along the bottom of their parent (or the screen),
// left to right, then in rows above.
Point iconSlot(WinRec* r)
{
    Rect area = r->parent ? Rect{0, 0, r->parent->client.width(), r->parent->client.height()} : displayRect();
    int32_t w = sysMetric(sm::cxMinimized), h = sysMetric(sm::cyMinimized);
    std::vector<Rect> used;
    // Needs the lock, as it walks the sibling list. r is left out because doMinimize sets its
    // minimise bit before asking for a slot.
    for (WinRec* s : siblings(r))
        if (s != r && (s->style & ws::minimize))
            used.push_back(s->rect);
    // At least one column, and no division by zero. In an area 1000 wide and 600 high with windows
    // of 160x30 there are 6 per row: slot 0 is at 0,570 and slot 7 at 160,540.
    int32_t perRow = std::max<int32_t>(1, area.width() / std::max<int32_t>(w, 1));
    for (int32_t i = 0;; i++) {
        Point p{area.left + (i % perRow) * w, area.bottom - h - (i / perRow) * h};
        Rect cand{p.x, p.y, p.x + w, p.y + h};
        // Compared with the real rectangles, so a minimised window that was moved blocks whatever
        // slots it overlaps.
        bool taken = std::any_of(used.begin(), used.end(), [&](const Rect& u) { return !intersect(u, cand).empty(); });
        // The bound ends the search when no slot is free; the window then overlaps another.
        if (!taken || i > 4096)
            return p;
    }
}

void saveNormal(WinRec* r)
{
    // Must run before the minimise or maximise bit is set. Going from maximised to minimised
    // therefore keeps the rectangle from before maximising.
    if (!(r->style & (ws::minimize | ws::maximize))) {
        r->normal = r->rect;
        r->hasNormal = true;
    }
}

MinMax defaultMinMax(WinRec* r)
{
    Rect area = r->parent ? Rect{0, 0, r->parent->client.width(), r->parent->client.height()} : displayWorkArea();
    // The frame (not the caption) lies outside the area when maximised.
    int32_t fx = r->client.left, fy = 0;
    // The client rectangle is relative to the window, so what lies beyond its right and bottom
    // edges is the frame. The top takes the bottom's thickness, because client.top also includes
    // the caption.
    int32_t fr = r->rect.width() - r->client.right;
    int32_t fb = r->rect.height() - r->client.bottom;
    fy = fb;
    MinMax mm;
    // With a frame of 8 and a work area of 1920x1040 at 0,0, the size is 1936x1056 at -8,-8: the
    // frame hangs over the edges and the caption stays visible.
    mm.maxSize = Point{area.width() + fx + fr, area.height() + fy + fb};
    mm.maxPosition = Point{area.left - fx, area.top - fy};
    mm.minTrack = Point{sysMetric(sm::cxMinTrack), sysMetric(sm::cyMinTrack)};
    mm.maxTrack = Point{sysMetric(sm::cxMaxTrack), sysMetric(sm::cyMaxTrack)};
    return mm;
}

void doMinimize(Win win, bool activate)
{
    Rect target;
    {
        Lock l(st().mu);
        WinRec* r = liveRec(win);
        if (!r)
            return;
        if (!(r->style & ws::minimize)) {
            saveNormal(r);
            // Minimised and maximised exclude each other. The bit is set before winSetPos, so
            // handlers of its messages already see the new state.
            r->style = (r->style | ws::minimize) & ~ws::maximize;
            Point p = iconSlot(r);
            target = Rect{p.x, p.y, p.x + sysMetric(sm::cxMinimized), p.y + sysMetric(sm::cyMinimized)};
        } else {
            // Minimising again keeps the present slot instead of looking for another.
            target = r->rect;
        }
    }
    loseFocusFrom(win);
    winSetPos(win, 0, target.left, target.top, target.width(), target.height(),
              swp::noZOrder | swp::frameChanged | swp::showWindow | swp::noActivate);
    // Only when activate is false does activation go to another window; winShow passes true just
    // for showMinimized.
    if (!activate && winParent(win) == 0)
        activateNext(win);
}

void doMaximize(Win win)
{
    MinMax mm;
    {
        Lock l(st().mu);
        WinRec* r = liveRec(win);
        if (!r)
            return;
        saveNormal(r);
        mm = defaultMinMax(r);
    }
    // The window may change the defaults; only maxPosition and maxSize are read back. The message
    // is sent before the style changes and without the lock, hence the second lookup.
    msgSend(win, msg::getMinMaxInfo, 0, reinterpret_cast<intptr_t>(&mm));
    {
        Lock l(st().mu);
        WinRec* r = liveRec(win);
        if (!r)
            return;
        r->style = (r->style | ws::maximize) & ~ws::minimize;
    }
    // Neither noZOrder nor noActivate is given, so the window is also restacked, and activated if
    // this call makes it visible.
    winSetPos(win, 0, mm.maxPosition.x, mm.maxPosition.y, mm.maxSize.x, mm.maxSize.y,
              swp::frameChanged | swp::showWindow);
}

void doRestore(Win win)
{
    Rect n;
    {
        Lock l(st().mu);
        WinRec* r = liveRec(win);
        // Does nothing for a window in its normal state. Since doMinimize clears the maximise bit,
        // a window minimised from maximised goes straight back to its normal rectangle.
        if (!r || !(r->style & (ws::minimize | ws::maximize)))
            return;
        n = r->hasNormal ? r->normal : r->rect;
        r->style &= ~(ws::minimize | ws::maximize);
    }
    winSetPos(win, 0, n.left, n.top, n.width(), n.height(), swp::frameChanged | swp::showWindow);
}

}  // namespace

bool winShow(Win win, int cmd)
{
    // Taken before any message, since handlers may change the state. For a live window the answer
    // tells whether it was visible before the call, not whether the command worked.
    bool was, child, iconic, zoomed;
    {
        Lock l(st().mu);
        WinRec* r = liveRec(win);
        if (!r)
            return false;
        was = r->style & ws::visible;
        child = r->parent != nullptr;
        iconic = r->style & ws::minimize;
        zoomed = r->style & ws::maximize;
    }
    uint32_t noAct = child ? swp::noActivate : 0;
    switch (cmd) {
    case show::hide:
        if (!was)
            return false;
        msgSend(win, msg::showWindow, 0, 0);
        winSetPos(win, 0, 0, 0, 0, 0, swp::hideWindow | swp::noMove | swp::noSize | swp::noZOrder | swp::noActivate);
        return true;
    case show::minimize:
    case show::showMinimized:
    case show::minNoActive:
        if (!was)
            msgSend(win, msg::showWindow, 1, 0);
        doMinimize(win, cmd == show::showMinimized);
        return was;
    case show::maximize:
        if (!was)
            msgSend(win, msg::showWindow, 1, 0);
        doMaximize(win);
        return was;
    case show::normal:
    case show::restore:
    case show::showDefault:
        if (!was)
            msgSend(win, msg::showWindow, 1, 0);
        if (iconic || zoomed) {
            doRestore(win);
            // winSetPos activates only a window it has just made visible, so one that was visible
            // but minimised or maximised is activated explicitly.
            if (!child)
                activeSet(win);
            return was;
        }
        winSetPos(win, 0, 0, 0, 0, 0, swp::showWindow | swp::noMove | swp::noSize | noAct | swp::noZOrder);
        if (!child)
            activeSet(win);
        return was;
    case show::show:
    case show::showNA:
    case show::noActivate: {
        if (!was)
            msgSend(win, msg::showWindow, 1, 0);
        uint32_t f = swp::showWindow | swp::noMove | swp::noSize;
        // These two commands leave both z-order and activation alone, while plain show lets placeZ
        // and activateAfterPos act. None of the three restores a minimised window.
        if (cmd != show::show)
            f |= swp::noActivate | swp::noZOrder;
        winSetPos(win, 0, 0, 0, 0, 0, f | noAct);
        return was;
    }
    default: return was;
    }
}

bool winGetPlacement(Win win, Placement& out)
{
    Lock l(st().mu);
    WinRec* r = rec(win);
    if (!r)
        return false;
    // Minimised is tested first, so it wins should both bits be set.
    out.showCmd = (r->style & ws::minimize)   ? show::showMinimized
                  : (r->style & ws::maximize) ? show::maximize
                                              : show::normal;
    // The saved rectangle counts only while minimised or maximised; otherwise the current one is
    // the normal one, and an older saved value is ignored.
    out.normal = (r->style & (ws::minimize | ws::maximize)) && r->hasNormal ? r->normal : r->rect;
    out.minPosition = (r->style & ws::minimize) ? Point{r->rect.left, r->rect.top} : Point{-1, -1};
    out.maxPosition = (r->style & ws::maximize) ? Point{r->rect.left, r->rect.top} : Point{-1, -1};
    return true;
}

bool winSetPlacement(Win win, const Placement& p)
{
    bool special;
    {
        Lock l(st().mu);
        WinRec* r = liveRec(win);
        if (!r)
            return false;
        special = r->style & (ws::minimize | ws::maximize);
        // Stored first, so that a later restore, by this call or another, goes to the new
        // rectangle. A minimised or maximised window is not moved now, since its present rectangle
        // is not the normal one.
        r->normal = p.normal;
        r->hasNormal = true;
    }
    if (!special)
        winSetPos(win, 0, p.normal.left, p.normal.top, p.normal.width(), p.normal.height(),
                  swp::noZOrder | swp::noActivate);
    if (p.showCmd == show::showMinimized || p.showCmd == show::minimize || p.showCmd == show::minNoActive)
        winShow(win, show::minimize);
    else if (p.showCmd == show::maximize)
        winShow(win, show::maximize);
    else if (special)
        doRestore(win);
    return true;
}

// Answers whether the window was disabled before the call. If it already is in the wanted state,
// nothing is sent.
bool winEnable(Win win, bool on)
{
    bool wasDisabled;
    {
        Lock l(st().mu);
        WinRec* r = liveRec(win);
        if (!r)
            return false;
        wasDisabled = r->style & ws::disabled;
        if (wasDisabled == !on)
            return wasDisabled;
        if (on) {
            r->style &= ~ws::disabled;
        } else {
            r->style |= ws::disabled;
        }
    }
    // The disabled bit is already set when these run, so handlers see the final state. Focus is
    // also taken from a descendant, as its input would reach a disabled window; capture is
    // released only if win itself holds it.
    if (!on) {
        msgSend(win, msg::cancelMode, 0, 0);
        Win f = focusGet();
        if (f == win || winIsChild(win, f))
            focusSet(0);
        if (captureGet() == win)
            captureRelease();
    }
    msgSend(win, msg::enable, on ? 1 : 0, 0);
    return wasDisabled;
}

// Tests the window's own bit only; a disabled parent does not show here. A window that is gone
// answers false.
bool winIsEnabled(Win win)
{
    Lock l(st().mu);
    WinRec* r = rec(win);
    return r && !(r->style & ws::disabled);
}

// ---- Hit testing ----

namespace {

bool containsPt(const Rect& r, Point p) { return r.contains(p.x, p.y); }

// The deepest visible window under a screen point, skipping the windows in skip
// (and what lies in them); a disabled child stops the descent at its parent.
WinRec* geometric(Point pt, const std::vector<Win>& skip)
{
    auto skipped = [&](WinRec* r) { return std::find(skip.begin(), skip.end(), r->handle) != skip.end(); };
    WinRec* found = nullptr;
    // The caller must hold the lock. The list runs front to back, so the first window containing
    // the point hides those behind it.
    for (WinRec* t : st().top) {
        if (!(t->style & ws::visible) || skipped(t) || t->created == 0)
            continue;
        Point o = windowOrigin(t);
        if (!containsPt(Rect{o.x, o.y, o.x + t->rect.width(), o.y + t->rect.height()}, pt))
            continue;
        found = t;
        break;
    }
    if (!found)
        return nullptr;
    for (;;) {
        Point co = clientOrigin(found);
        Point local{pt.x - co.x, pt.y - co.y};
        // A point on the frame or caption belongs to the window itself, so its children are not
        // searched.
        if (!containsPt(Rect{0, 0, found->client.width(), found->client.height()}, local))
            return found;
        WinRec* next = nullptr;
        for (WinRec* c : found->children) {
            // Child rectangles are in the parent's client coordinates, so they are compared with
            // local and not with the screen point.
            if (!(c->style & ws::visible) || skipped(c) || !containsPt(c->rect, local))
                continue;
            next = c;
            break;
        }
        if (!next || (next->style & ws::disabled))
            return found;
        found = next;
    }
}

}  // namespace

namespace detail {
// Judges by rectangles alone and sends no messages, so a window that would answer transparent is
// still returned. The caller must hold the lock.
WinRec* geometricAt(Point screen) { return geometric(screen, {}); }

// Asks the window under the point through ncHitTest, and if it answers transparent, adds it to
// skip and searches again behind it. The lock is released around the message because the handler
// may use the window functions. hitOut is written only when a window is found, and after 64
// transparent answers the search gives up with 0.
Win fromPointHit(Point screen, int* hitOut)
{
    std::vector<Win> skip;
    for (int guard = 0; guard < 64; guard++) {
        Win cand;
        {
            Lock l(st().mu);
            WinRec* r = geometric(screen, skip);
            if (!r)
                return 0;
            cand = r->handle;
        }
        intptr_t h = msgSend(cand, msg::ncHitTest, 0, longFromPoint(screen));
        if (h != hit::transparent) {
            if (hitOut)
                *hitOut = int(h);
            return cand;
        }
        skip.push_back(cand);
    }
    return 0;
}
}  // namespace detail

// Handlers of ncHitTest run before this returns, unlike in winChildFromPoint, which only reads
// records.
Win winFromPoint(Point screen) { return fromPointHit(screen, nullptr); }

// Looks one level deep and ignores what windows answer to hit tests. A point outside the parent
// gives 0; one inside it but on no accepted child gives the parent.
Win winChildFromPoint(Win parent, Point client, uint32_t flags)
{
    Lock l(st().mu);
    WinRec* p = rec(parent);
    if (!p)
        return 0;
    // The parent's whole window in its own client coordinates, so its frame counts too. With the
    // client area at 8,30 in a 200x150 window this is -8,-30,192,120.
    Rect whole{-p->client.left, -p->client.top, p->rect.width() - p->client.left, p->rect.height() - p->client.top};
    if (!containsPt(whole, client))
        return 0;
    for (WinRec* c : p->children) {
        if ((flags & cwp::skipInvisible) && !(c->style & ws::visible))
            continue;
        if ((flags & cwp::skipDisabled) && (c->style & ws::disabled))
            continue;
        if ((flags & cwp::skipTransparent) && (c->exStyle & wsx::transparent))
            continue;
        if (containsPt(c->rect, client))
            return c->handle;
    }
    return parent;
}

}  // namespace os
