// os/update: update regions, paint messages, window contexts and scrolling.
#include "os/update.h"

#include <algorithm>

#include "os/display.h"
#include "os/driver.h"
#include "os/window.h"
#include "os/wmstate.h"

namespace os {
namespace detail {

namespace {

Rect clientLocal(const WinRec* r) { return Rect{0, 0, r->client.width(), r->client.height()}; }

// The client rectangle is kept in window coordinates, so a window has a frame exactly when that
// rectangle differs from 0, 0, width, height.
bool hasNonClient(const WinRec* r)
{
    return r->client.left != 0 || r->client.top != 0 || r->client.right != r->rect.width() ||
           r->client.bottom != r->rect.height();
}

Rect screenRect(const WinRec* r)
{
    Point o = windowOrigin(r);
    return Rect{o.x, o.y, o.x + r->rect.width(), o.y + r->rect.height()};
}

Rect screenClient(const WinRec* r)
{
    Point o = clientOrigin(r);
    return Rect{o.x, o.y, o.x + r->client.width(), o.y + r->client.height()};
}

bool cuts(const WinRec* w) { return (w->style & ws::visible) && !(w->exStyle & wsx::transparent); }

}  // namespace

bool needsPaint(const WinRec* r)
{
    return r->created != 2 && effVisible(r) && (!r->update.empty() || r->internalPaint || r->ncPaint);
}

namespace {
// A hidden window ends the search of its whole branch. Thread and filter are tested window by
// window, so the children of a visible window that fails them are still visited.
WinRec* visitPaint(WinRec* r, ThreadQ* q, Win filter)
{
    if (!(r->style & ws::visible))
        return nullptr;
    if (r->thread == q && (filter == 0 || r->handle == filter) && needsPaint(r))
        return r;
    for (auto it = r->children.rbegin(); it != r->children.rend(); ++it)
        if (WinRec* f = visitPaint(*it, q, filter))
            return f;
    return nullptr;
}
}  // namespace

WinRec* findPaint(ThreadQ* q, Win filter)
{
    for (WinRec* t : st().top)
        if (WinRec* f = visitPaint(t, q, filter))
            return f;
    return nullptr;
}

// Invalidation runs before validation, so with both flags given validation has the last word on
// the update region. The caller holds the state lock; the method calls itself for the children,
// with rgn shifted to each child's coordinates.
void invalidateLocked(WinRec* r, const Region* rgn, uint32_t flags)
{
    Rect cl = clientLocal(r);
    Region area = rgn ? *rgn : Region(cl);
    area.intersect(cl);
    bool visible = effVisible(r);
    if ((flags & redraw::invalidate) && visible) {
        // An empty area adds nothing to the update region but may still mark the frame below,
        // which redrawFrameOnly relies on.
        if (!area.empty()) {
            r->update.unite(area);
            if (flags & redraw::erase)
                r->erase = true;
        }
        if ((flags & redraw::frame) && hasNonClient(r))
            r->ncPaint = true;
        if (r->thread)
            wake(r->thread);
    }
    if (flags & redraw::validate) {
        if (rgn)
            r->update.subtract(area);
        else
            r->update.clear();
        if (r->update.empty())
            r->erase = false;
        // A partial validation keeps the pending frame paint unless frame is given; a whole one
        // drops it unless noFrame is given without frame.
        if ((flags & redraw::frame) || (!rgn && !(flags & redraw::noFrame)))
            r->ncPaint = false;
    }
    if ((flags & redraw::internalPaint) && visible)
        r->internalPaint = true;
    if (flags & redraw::noInternalPaint)
        r->internalPaint = false;
    if (flags & redraw::noErase)
        r->erase = false;
    // allChildren wins over both noChildren and the clip-children style. Each level decides anew
    // from its own style, so without allChildren the descent stops at a clip-children window.
    bool children = (flags & redraw::allChildren) || (!(flags & redraw::noChildren) && !(r->style & ws::clipChildren));
    if (!children)
        return;
    Region src = rgn ? *rgn : Region(cl);
    for (WinRec* c : r->children) {
        if (c->created == 2)
            continue;
        // The child's client origin in this window's client coordinates: with rect.left 10 and
        // client.left 2, ox is 12, so x = 15 here becomes 3 in the child.
        int32_t ox = c->rect.left + c->client.left, oy = c->rect.top + c->client.top;
        Region cr = src;
        cr.offset(-ox, -oy);
        // The child's full rectangle in its own client coordinates; a frame on the left or top
        // lies at negative values (client.left 2 gives a left edge of -2).
        Rect whole{-c->client.left, -c->client.top, c->rect.width() - c->client.left, c->rect.height() - c->client.top};
        if (!cr.intersects(whole))
            continue;
        uint32_t f = flags;
        Region inWin = cr;
        inWin.intersect(whole);
        // A piece reaching outside the child's client area touches its frame. Testing the bounding
        // box is enough, as the client area is a single rectangle.
        if (!Region(clientLocal(c)).containsRect(inWin.box()) || !rgn)
            f |= redraw::frame;
        if (!rgn)
            invalidateLocked(c, nullptr, f);
        else
            invalidateLocked(c, &cr, f);
    }
}

// Takes area in the top-level window's coordinates and cuts the sum to the window's present size,
// so damage left from a larger size goes too. Without a driver nothing gathers.
void addDamage(WinRec* root, const Region& area)
{
    if (!displayHasDriver() || area.empty())
        return;
    root->damage.unite(area);
    root->damage.intersect(Rect{0, 0, root->rect.width(), root->rect.height()});
    wake(root->thread);
}

void ensureSurface(WinRec* r)
{
    int32_t w = r->rect.width(), h = r->rect.height();
    if (r->surface && r->surface->width() == w && r->surface->height() == h)
        return;
    addDamage(r, Region(Rect{0, 0, w, h}));
    auto s = std::make_shared<Surface>(w, h, 32, toPixel(sysColor(sys::window)));
    if (r->surface) {
        // Just the overlap carries over: going from 100x50 to 80x60, 80x50 pixels are copied and
        // the bottom ten rows keep the window colour.
        int32_t cw = std::min(w, r->surface->width()), ch = std::min(h, r->surface->height());
        for (int32_t y = 0; y < ch; y++)
            std::copy_n(r->surface->row(y), cw, s->row(y));
    }
    r->surface = s;
}

// Visible region of a window in its client (or window) coordinates; lock held.
Region visibleLocked(const WinRec* r, bool clientArea)
{
    if (!effVisible(r))
        return Region();
    Rect own = clientArea ? screenClient(r) : screenRect(r);
    Region v(own);
    // Walks up to the top-level window. At each level the parent's client area clips, and cur's
    // own clip-siblings style decides whether the siblings in front of it cut. The loop ends where
    // there is no parent, so other top-level windows do not cut.
    for (const WinRec* cur = r; cur->parent; cur = cur->parent) {
        const WinRec* p = cur->parent;
        v.intersect(screenClient(p));
        if (cur->style & ws::clipSiblings) {
            for (const WinRec* s : p->children) {
                // Children are listed front to back, so those after cur lie behind it and cannot
                // cover it.
                if (s == cur)
                    break;
                if (cuts(s))
                    v.subtract(screenRect(s));
            }
        }
    }
    v.intersect(screenRect(rootOf(const_cast<WinRec*>(r))));
    // Children show only within the client area: where one reaches into the frame (scrolled
    // past the client's edge), the frame is still the window's to paint.
    if (r->style & ws::clipChildren)
        for (const WinRec* c : r->children)
            if (cuts(c))
                v.subtract(intersect(screenRect(c), screenClient(r)));
    v.offset(-own.left, -own.top);
    return v;
}

}  // namespace detail

using namespace detail;

namespace {

// A context handed out; what it may draw on (its top-level window's
// coordinates) becomes damage when it is given back.
struct DcEntry {
    Win win;
    std::unique_ptr<Dc> dc;
    Win root = 0;
    Region area;
};
// The list is never destroyed, so it stays usable while the program exits. makeDc, winFromDc and
// winReleaseDc touch it under the state lock; dropDcsOf takes no lock itself and needs its caller
// to hold it.
std::vector<DcEntry>& dcs()
{
    static auto* v = new std::vector<DcEntry>;
    return *v;
}

// A context on the window's pixels; clip (client or window coordinates) narrows it.
Dc* makeDc(Win win, bool clientArea, const Region* clip)
{
    if (win == 0) {
        SurfaceRef screen = displayCompose();
        auto dc = Dc::onSurface(screen, Point{0, 0}, screen->width(), screen->height(), clip);
        Dc* p = dc.get();
        Lock l(st().mu);
        dcs().push_back(DcEntry{0, std::move(dc), 0, Region()});
        return p;
    }
    Lock l(st().mu);
    WinRec* r = liveRec(win);
    if (!r)
        return nullptr;
    WinRec* root = rootOf(r);
    ensureSurface(root);
    // The context draws on the top-level window's surface, so its origin there is the difference
    // of two screen positions: a window at 130 in a top-level window at 100 gives 30.
    Point ro = windowOrigin(root);
    Point o = clientArea ? clientOrigin(r) : windowOrigin(r);
    int32_t w = clientArea ? r->client.width() : r->rect.width();
    int32_t h = clientArea ? r->client.height() : r->rect.height();
    Region vis = visibleLocked(r, clientArea);
    if (clip)
        vis.intersect(*clip);
    auto dc = Dc::onSurface(root->surface, Point{o.x - ro.x, o.y - ro.y}, w, h, &vis);
    Dc* p = dc.get();
    DcEntry e{win, std::move(dc), 0, Region()};
    if (displayHasDriver()) {
        e.root = root->handle;
        e.area = vis;
        // The whole visible, clipped area counts as drawn on, whatever the caller really draws. It
        // is shifted to top-level coordinates, as addDamage expects.
        e.area.offset(o.x - ro.x, o.y - ro.y);
    }
    dcs().push_back(std::move(e));
    return p;
}

void dropDcsOf(Win win)
{
    auto& v = dcs();
    v.erase(std::remove_if(v.begin(), v.end(), [&](const DcEntry& e) { return e.win == win; }), v.end());
}

// Works in stages: state and child handles are read under the lock, messages are sent without it.
// A handler may change or destroy windows, so handles are kept instead of record pointers and
// looked up again at each stage.
void updateTree(Win win, uint32_t flags)
{
    bool paint = false, eraseOnly = !(flags & redraw::updateNow), children = false;
    std::vector<Win> kids;
    {
        Lock l(st().mu);
        WinRec* r = liveRec(win);
        if (!r)
            return;
        paint = needsPaint(r);
        children = (flags & redraw::allChildren) || (!(flags & redraw::noChildren) && !(r->style & ws::clipChildren));
        if (children)
            for (auto it = r->children.rbegin(); it != r->children.rend(); ++it)
                kids.push_back((*it)->handle);
    }
    if (paint) {
        if (eraseOnly) {
            bool nc, er;
            {
                Lock l(st().mu);
                WinRec* r = liveRec(win);
                if (!r)
                    return;
                nc = r->ncPaint;
                er = r->erase;
                // Cleared before anything is sent, so that an invalidation made by a handler sets
                // the flags afresh and is not lost.
                r->ncPaint = false;
                r->erase = false;
            }
            if (nc)
                msgSend(win, msg::ncPaint, 1, 0);
            if (er) {
                Region upd;
                winUpdateRgn(win, upd, false);
                Dc* dc = makeDc(win, true, &upd);
                msgSend(win, msg::eraseBkgnd, reinterpret_cast<uintptr_t>(dc), 0);
                winReleaseDc(win, dc);
            }
        } else {
            msgSend(win, msg::paint, 0, 0);
        }
    }
    for (Win k : kids)
        updateTree(k, flags);
}

}  // namespace

bool winRedraw(Win win, const Rect* r, const Region* rgn, uint32_t flags)
{
    {
        Lock l(st().mu);
        WinRec* w = liveRec(win);
        if (!w)
            return false;
        Region area;
        const Region* p = nullptr;
        if (rgn) {
            area = *rgn;
            p = &area;
        } else if (r) {
            area = Region(*r);
            p = &area;
        }
        invalidateLocked(w, p, flags);
    }
    if (flags & (redraw::updateNow | redraw::eraseNow))
        updateTree(win, flags);
    return true;
}

bool winInvalidateRect(Win win, const Rect* r, bool erase)
{
    return winRedraw(win, r, nullptr, redraw::invalidate | (erase ? redraw::erase : 0));
}

bool winInvalidateRgn(Win win, const Region* rgn, bool erase)
{
    return winRedraw(win, nullptr, rgn, redraw::invalidate | (erase ? redraw::erase : 0));
}

bool winValidateRect(Win win, const Rect* r)
{
    return winRedraw(win, r, nullptr, redraw::validate | redraw::noChildren);
}

bool winValidateRgn(Win win, const Region* rgn)
{
    return winRedraw(win, nullptr, rgn, redraw::validate | redraw::noChildren);
}

// Unlike winRedraw with updateNow, this sends to the one window and not to its children. True says
// that the window is alive, not that it painted.
bool winUpdate(Win win)
{
    bool paint;
    {
        Lock l(st().mu);
        WinRec* r = liveRec(win);
        if (!r)
            return false;
        paint = needsPaint(r);
    }
    if (paint)
        msgSend(win, msg::paint, 0, 0);
    return true;
}

bool winUpdateRect(Win win, Rect* out, bool erase)
{
    Region rgn;
    winUpdateRgn(win, rgn, erase);
    if (out)
        *out = rgn.box();
    return !rgn.empty();
}

// The update region stays pending; just the erase flag is used up, when it is set and the region
// is not empty, so a later paintBegin does not erase the same area again.
int winUpdateRgn(Win win, Region& out, bool erase)
{
    bool doErase = false;
    {
        Lock l(st().mu);
        WinRec* r = liveRec(win);
        if (!r) {
            out.clear();
            return RegionError;
        }
        out = r->update;
        doErase = erase && r->erase && !out.empty();
        if (doErase)
            r->erase = false;
    }
    if (doErase) {
        Dc* dc = makeDc(win, true, &out);
        msgSend(win, msg::eraseBkgnd, reinterpret_cast<uintptr_t>(dc), 0);
        winReleaseDc(win, dc);
    }
    return out.kind();
}

Dc* paintBegin(Win win, PaintInfo& info)
{
    Region upd;
    bool nc, er;
    {
        Lock l(st().mu);
        WinRec* r = liveRec(win);
        if (!r)
            return nullptr;
        upd = r->update;
        nc = r->ncPaint;
        er = r->erase;
        // The update state is taken and reset before a message goes out: what a handler
        // invalidates during the frame or erase message gathers for the next paint instead of
        // being wiped.
        r->update.clear();
        r->erase = r->ncPaint = r->internalPaint = false;
    }
    if (nc)
        msgSend(win, msg::ncPaint, 1, 0);
    // This is null when the window died during the frame message, hence the test of dc before
    // erasing. After an internal paint alone upd is empty, and the context is clipped to nothing.
    Dc* dc = makeDc(win, true, &upd);
    info.dc = dc;
    info.rect = upd.box();
    info.erase = false;
    if (er && dc)
        info.erase = msgSend(win, msg::eraseBkgnd, reinterpret_cast<uintptr_t>(dc), 0) == 0;
    return dc;
}

bool paintEnd(Win win, PaintInfo& info)
{
    bool ok = winReleaseDc(win, info.dc);
    info.dc = nullptr;
    return ok;
}

Dc* winGetDc(Win win) { return makeDc(win, true, nullptr); }

Dc* winGetWindowDc(Win win) { return makeDc(win, false, nullptr); }

Win winFromDc(const Dc* dc)
{
    if (!dc)
        return 0;
    Lock l(st().mu);
    for (const DcEntry& e : dcs())
        if (e.dc.get() == dc)
            return e.win;
    return 0;
}

// Finds the context by its pointer alone; the window argument is not used. A pointer that is not
// in the list gives false.
bool winReleaseDc(Win, Dc* dc)
{
    if (!dc)
        return false;
    Lock l(st().mu);
    auto& v = dcs();
    auto it = std::find_if(v.begin(), v.end(), [&](const DcEntry& e) { return e.dc.get() == dc; });
    if (it == v.end())
        return false;
    // The top-level window may be gone by now, so it is looked up by handle; the context is
    // dropped either way.
    if (WinRec* root = it->root ? liveRec(it->root) : nullptr)
        addDamage(root, it->area);
    v.erase(it);
    return true;
}

Region winVisibleRegion(Win win, bool clientArea)
{
    Lock l(st().mu);
    WinRec* r = liveRec(win);
    return r ? visibleLocked(r, clientArea) : Region();
}

namespace detail {
void releaseDcsOf(Win win) { dropDcsOf(win); }

void redrawFrameOnly(Win win)
{
    Region none;
    // The region must be empty, not null: null would mean the whole client area and mark all of it
    // for repainting.
    winRedraw(win, nullptr, &none, redraw::frame | redraw::invalidate | redraw::noChildren);
}
}  // namespace detail

int winScroll(Win win, int32_t dx, int32_t dy, const Rect* r, const Rect* clip, Region* updateOut, Rect* updateRectOut,
              uint32_t flags)
{
    Region invalid;
    std::vector<Win> moveKids;
    {
        Lock l(st().mu);
        WinRec* w = liveRec(win);
        if (!w)
            return RegionError;
        Rect cl = clientLocal(w);
        Rect src = r ? intersect(*r, cl) : cl;
        Rect clipR = clip ? intersect(*clip, cl) : cl;
        Region vis = visibleLocked(w, true);
        Region affected(intersect(src, clipR));
        // Follows the pixels: the visible ones of src are shifted, then kept where they land
        // inside src and clip and on a visible place. With a fully visible client 100 wide and dx
        // = 10, moved spans 10 to 100 and invalid 0 to 10.
        Region moved(src);
        moved.intersect(vis);
        moved.offset(dx, dy);
        moved.intersect(affected);
        moved.intersect(vis);
        WinRec* root = rootOf(w);
        if (root->surface && !moved.empty()) {
            Point ro = windowOrigin(root), co = clientOrigin(w);
            int32_t bx = co.x - ro.x, by = co.y - ro.y;
            Surface& s = *root->surface;
            for (const Rect& m : moved.rects()) {
                int32_t width = m.width();
                std::vector<Pixel> tmp(size_t(width) * size_t(m.height()));
                for (int32_t y = m.top; y < m.bottom; y++)
                    for (int32_t x = m.left; x < m.right; x++)
                        tmp[size_t(y - m.top) * size_t(width) + size_t(x - m.left)] = s.get(bx + x - dx, by + y - dy);
                for (int32_t y = m.top; y < m.bottom; y++)
                    for (int32_t x = m.left; x < m.right; x++)
                        s.set(bx + x, by + y, tmp[size_t(y - m.top) * size_t(width) + size_t(x - m.left)]);
            }
            Region shown = moved;
            shown.offset(bx, by);
            addDamage(root, shown);
        }
        // Besides the uncovered strip this holds the places whose source pixels were hidden, since
        // there was nothing to copy for them.
        invalid = affected;
        invalid.subtract(moved);
        // Pending updates inside the scrolled area move with the pixels.
        if (!w->update.empty()) {
            Region inside = w->update;
            inside.intersect(src);
            w->update.subtract(src);
            inside.offset(dx, dy);
            inside.intersect(clipR);
            w->update.unite(inside);
        }
        // Has to follow the shift of the pending updates, or the new strip would be moved along
        // with them.
        if (flags & scroll::invalidate)
            invalidateLocked(w, &invalid,
                             redraw::invalidate | ((flags & scroll::erase) ? redraw::erase : 0) | redraw::noChildren);
        // Without r every child moves, with r just those that touch src. The moves happen after
        // the lock is released, so handles are gathered here, not records.
        if (flags & scroll::children)
            for (WinRec* c : w->children)
                if (!r || !intersect(c->rect, src).empty())
                    moveKids.push_back(c->handle);
    }
    for (Win k : moveKids) {
        Rect kr;
        if (!winRectInParent(k, kr))
            continue;
        winSetPos(k, 0, kr.left + dx, kr.top + dy, 0, 0, swp::noSize | swp::noZOrder | swp::noActivate | swp::noRedraw);
        winRedraw(k, nullptr, nullptr, redraw::invalidate | redraw::erase | redraw::frame | redraw::allChildren);
    }
    if (updateOut)
        *updateOut = invalid;
    if (updateRectOut)
        *updateRectOut = invalid.box();
    return invalid.kind();
}

// Hidden windows drop out inside invalidateLocked, and allChildren carries the request past
// clip-children styles.
void winRedrawAll()
{
    Lock l(st().mu);
    for (WinRec* t : st().top)
        invalidateLocked(t, nullptr, redraw::invalidate | redraw::erase | redraw::frame | redraw::allChildren);
}

}  // namespace os
