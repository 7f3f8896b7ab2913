// guilib/wndpaint: see wndpaint.h.
#include "guilib/wndpaint.h"

#include "guilib/wndcreate.h"
#include "os/message.h"
#include "os/scrollbar.h"
#include "os/update.h"
#include "os/window.h"

namespace klpw {

namespace {

constexpr std::uint32_t msgEraseBackground = 20, msgSetRedraw = 11, msgHScroll = 276, msgVScroll = 277;
constexpr std::uint32_t hScrollStyle = 0x00100000, vScrollStyle = 0x00200000;

// True from WNDbeginPaint's system path until WNDendPaint. A child painted through its parent's
// context leaves it alone, because both functions return before they reach it.
bool painting = false;

bool isTransparent(GUIwindow win)
{
    WNDwindowRecord* r = WND_recordOf(win);
    return r && (r->flags & eWNDtransparent);
}

// Invalidates the area (client coordinates of win, null for all) and every transparent child
// under it.
void invalidateWithChildren(GUIwindow win, const os::Region* area)
{
    GUIwindow target = win;
    os::Region rgn;
    if (area)
        rgn = *area;
    else {
        os::Rect c;
        os::winClientRect(win, c);
        rgn = os::Region(c);
    }
    // A transparent window shows its parent's pixels, so the region is shifted by the window's
    // corner and the parent becomes the target. For a window at (10, 20) the area (0, 0)-(5, 5)
    // becomes (10, 20)-(15, 25) in the parent.
    if (isTransparent(win) && os::winParent(win)) {
        os::Rect at;
        os::winRectInParent(win, at);
        rgn.offset(at.left, at.top);
        target = os::winParent(win);
    }
    os::winInvalidateRgn(target, &rgn, true);
    // These are win's own children, or its siblings when the target has moved up to the parent.
    // rgn is in the target's coordinates by now, which is what the rectangles of the children are
    // compared in.
    for (GUIwindow c = os::winRelated(target, os::rel::child); c; c = os::winRelated(c, os::rel::next)) {
        if (c == win || !isTransparent(c))
            continue;
        os::Rect at;
        os::winRectInParent(c, at);
        if (!rgn.intersects(at))
            continue;
        // Each child gets its own copy, cut to its rectangle and moved to its corner; rgn itself
        // must stay whole for the next child. An area (0, 0)-(100, 100) over a child at (80, 90)
        // leaves (80, 90)-(100, 100), which the child receives as (0, 0)-(20, 10).
        os::Region under = rgn;
        under.intersect(at);
        under.offset(-at.left, -at.top);
        os::winInvalidateRgn(c, &under, true);
    }
}

// True means the record exists, so callers may use it without another null check. The setters
// below ignore such a strip, and the getters read the bars of its parent's client component
// instead.
bool headingStrip(GUIwindow win)
{
    WNDwindowRecord* r = WND_recordOf(win);
    return r && (r->componentId == eWNDcompHScrolled || r->componentId == eWNDcompVScrolled);
}

int osBar(int bar) { return bar == 0 ? os::bar::horz : os::bar::vert; }

}  // namespace

namespace {

WNDchildPaintRecord* currentChildPaint = nullptr;

// Inclusive to exclusive: a rectangle 0 to 9 becomes 0 to 10, ten units wide.
os::Rect exclusiveOf(const qrect& r) { return os::Rect{r.left, r.top, r.right + 1, r.bottom + 1}; }

// Gives the context back as WNDchildPaintBegin found it. Without an earlier clip a null one is
// selected, so that the child's clip does not stay behind and cut off the parent's later drawing.
void restoreContext(WNDchildPaintRecord& rec)
{
    rec.dc->setViewportOrigin(rec.savedOrigin);
    rec.dc->selectClip(rec.hadClip ? &rec.savedClip : nullptr);
}

// The part of the region r (drawing coordinates of dc) that the context may draw on, in device
// coordinates.
void selectDrawingClip(os::Dc* dc, os::Region r)
{
    // The region comes in by value, so shifting it to device coordinates leaves the caller's copy,
    // such as a record's clip, in drawing coordinates.
    os::Point o = dc->viewportOrigin();
    r.offset(o.x, o.y);
    dc->selectClip(&r);
}

}  // namespace

// Paints the child's frame at once and then prepares the context for its client area, which
// WNDbeginPaint picks up through the window's record. A non-null answer must be handed to
// WNDchildPaintEnd, which deletes it, so a record passed in has to come from new.
WNDchildPaintRecord* WNDchildPaintBegin(WNDchildPaintRecord* record, std::uintptr_t word, os::Dc* dc,
                                        GUIwindow child, const qrect* childRect, const qrect* clip)
{
    WNDwindowRecord* cr = WND_recordOf(child);
    if (!dc || !cr || !childRect || !clip)
        return nullptr;
    // The child's outer rectangle: its rectangle widened by its frame.
    os::Rect wr;
    os::winRect(child, wr);
    os::Rect client;
    os::winClientRect(child, client);
    os::Point c0 = os::winClientToScreen(child, os::Point{0, 0});
    // The frame's thickness on each side, measured on the screen. A window from 100 to 200 whose
    // client area starts at 103 and is 94 wide has 3 on the left and 200 - 197 = 3 on the right.
    std::int32_t left = c0.x - wr.left, top = c0.y - wr.top;
    std::int32_t right = wr.right - (c0.x + client.width()), bottom = wr.bottom - (c0.y + client.height());
    os::Rect outer{childRect->left - left, childRect->top - top, childRect->right + 1 + right,
                   childRect->bottom + 1 + bottom};
    os::Rect clipBox = exclusiveOf(*clip);
    if (os::intersect(outer, clipBox).empty())
        return nullptr;
    bool made = !record;
    // Only a record made here takes its origin from the context. One passed in must already carry
    // the parent's origin in savedOrigin, since the context is moved and restored by that value.
    if (made) {
        record = new WNDchildPaintRecord;
        record->savedOrigin = dc->viewportOrigin();
    }
    record->words[0] = word;
    record->dc = dc;
    record->child = child;
    record->childRect = *childRect;
    record->clipRect = *clip;
    record->hadClip = dc->getClip(record->savedClip);
    os::Rect inner = exclusiveOf(*childRect);
    os::Region frame(outer);
    // With the client area taken out, frame painting cannot spill into it. The frame is in the
    // parent's coordinates, hence the parent's origin is set before it is drawn.
    frame.subtract(os::Region(inner));
    frame.intersect(clipBox);
    if (!frame.empty()) {
        dc->setViewportOrigin(record->savedOrigin);
        selectDrawingClip(dc, frame);
        WNDpaintNonClient(child, record);
    }
    os::Rect part = os::intersect(inner, clipBox);
    // Only the frame met the clip, so there is no client area to paint and no WNDchildPaintEnd
    // will follow. The context is restored here; a record passed in stays the caller's.
    if (part.empty()) {
        restoreContext(*record);
        if (made)
            delete record;
        return nullptr;
    }
    // The origin moves by the child's corner and the clip moves back by the same amount, so both
    // name the same pixels. With the saved origin at 5 and childRect.left at 20 the new origin is
    // 25, and a part starting at 30 starts at 10 for the child.
    dc->setViewportOrigin(os::Point{record->savedOrigin.x + childRect->left, record->savedOrigin.y + childRect->top});
    record->clip = os::Region(part);
    record->clip.offset(-childRect->left, -childRect->top);
    // From here the window's record, currentChildPaint and the drawing layer all point into this
    // record, so it must stay alive until WNDchildPaintEnd unlinks it. The clip is not yet
    // selected; WNDbeginPaint does that.
    cr->childPaint = record;
    currentChildPaint = record;
    GDI_setChildPaint(&record->clip);
    return record;
}

void WNDchildPaintEnd(WNDchildPaintRecord* record)
{
    if (!record)
        return;
    if (record->dc)
        restoreContext(*record);
    // The child may have been destroyed while painting, and a later paint may have put its own
    // record in place. Only links that still lead to this record are cleared.
    if (WNDwindowRecord* cr = WND_recordOf(record->child); cr && cr->childPaint == record)
        cr->childPaint = nullptr;
    if (currentChildPaint == record) {
        currentChildPaint = nullptr;
        GDI_setChildPaint(nullptr);
    }
    delete record;
}

WNDprocClass* WNDbeginPaint(GUIwindow win, WNDpaintStruct* ps)
{
    if (!ps)
        return WNDgetProcInst(win);
    // Inside a child paint no system paint is begun. The caller gets the parent's context, already
    // moved to the child's origin, and the bounding box of the clip as its rectangle.
    if (WNDwindowRecord* r = WND_recordOf(win); r && r->childPaint) {
        WNDchildPaintRecord& rec = *r->childPaint;
        os::Rect box = rec.clip.box();
        ps->dc = rec.dc;
        ps->erase = true;
        ps->rect = qrect{box.left, box.top, box.right, box.bottom};
        ps->restore = ps->incUpdate = false;
        selectDrawingClip(rec.dc, rec.clip);
        // This path begins no system paint that could ask for erasing, so the background is erased
        // here. A transparent child is left out, because the parent's drawing has to show through.
        if (!(r->flags & eWNDtransparent))
            WNDgenericProc(win, msgEraseBackground, reinterpret_cast<std::uintptr_t>(rec.dc), 0);
        return r->procClass;
    }
    os::PaintInfo info;
    ps->dc = os::paintBegin(win, info);
    ps->erase = info.erase;
    ps->rect = qrect{info.rect.left, info.rect.top, info.rect.right, info.rect.bottom};
    ps->restore = ps->incUpdate = false;
    painting = true;
    return WNDgetProcInst(win);
}

void WNDendPaint(GUIwindow win, WNDpaintStruct* ps)
{
    if (!ps)
        return;
    // The context belongs to the child paint record, and WNDchildPaintEnd restores it. Ending a
    // system paint here would end one that was never begun.
    if (WNDwindowRecord* r = WND_recordOf(win); r && r->childPaint)
        return;
    // Must come before paintEnd, while the context can still be drawn on.
    WND_drawClientGrowBox(win, ps->dc);
    os::PaintInfo info;
    info.dc = ps->dc;
    info.erase = ps->erase;
    // The rectangle is already exclusive, so one is taken off right and bottom before GDIexclusive
    // adds it again.
    info.rect = GDIexclusive(qrect{ps->rect.left, ps->rect.top, ps->rect.right - 1, ps->rect.bottom - 1});
    os::paintEnd(win, info);
    painting = false;
}

bool WNDpaintInProgress() { return painting; }

os::Dc* WNDstartDraw(GUIwindow win)
{
    return os::winGetDc(win == WNDhostWindowValue ? WNDlayer().hostWindow : win);
}

void WNDendDraw(GUIwindow win, os::Dc* dc)
{
    if (!dc)
        return;
    // The grow box goes over whatever the caller has drawn, before the context is released. The
    // host window has none to draw.
    if (win != WNDhostWindowValue)
        WND_drawClientGrowBox(win, dc);
    if (dc)
        os::winReleaseDc(win == WNDhostWindowValue ? WNDlayer().hostWindow : win, dc);
}

void WNDupdateWindow(GUIwindow win) { os::winUpdate(win); }

void WNDupdateWindowCO(GUIwindow win, std::uint32_t ids)
{
    for (GUIwindow c = os::winRelated(win, os::rel::child); c; c = os::winRelated(c, os::rel::next)) {
        WNDwindowRecord* r = WND_recordOf(c);
        // ids is a mask: 4096 | 8192 updates both scrolled strips in one call.
        if (r && (r->componentId & ids))
            os::winUpdate(c);
    }
}

void WNDredrawWindow(GUIwindow win, const qrect* r, const qrgn* rgn, std::uint32_t flags)
{
    std::uint32_t f;
    // The frame-now flag wins over the later flag: 0x30 gives frame and updateNow without
    // invalidating, while 0x14 gives invalidate and erase, leaving the painting for later.
    if (flags & eWNDredrawFrameNow)
        f = os::redraw::frame | os::redraw::updateNow;
    else if (flags & eWNDredrawLater)
        f = os::redraw::invalidate;
    else
        f = os::redraw::invalidate | os::redraw::updateNow;
    if (flags & eWNDredrawFrameAlso)
        f |= os::redraw::frame;
    if (flags & eWNDredrawErase)
        f |= os::redraw::erase;
    if (flags & eWNDredrawAllChildren)
        f |= os::redraw::allChildren;
    os::Rect box;
    if (r)
        box = GDIexclusive(*r);
    os::winRedraw(win, r ? &box : nullptr, rgn ? rgn->rgn : nullptr, f);
}

void WNDredrawWindowCO(GUIwindow win, const qrect* r, const qrgn* rgn, std::uint32_t flags, std::int32_t)
{
    for (GUIwindow c = os::winRelated(win, os::rel::child); c; c = os::winRelated(c, os::rel::next)) {
        WNDwindowRecord* rec = WND_recordOf(c);
        // Each component gets the same rectangle and region unchanged, so they are read in that
        // component's own coordinates, not the parent's.
        if (rec && rec->componentId != WNDordinaryChild)
            WNDredrawWindow(c, r, rgn, flags);
    }
}

void WNDgetUpdateRgn(GUIwindow win, qrgn* rgn)
{
    if (!rgn)
        return;
    if (!rgn->rgn)
        rgn->rgn = new os::Region;
    os::winUpdateRgn(win, *rgn->rgn, false);
}

void WNDinvalidateRect(GUIwindow win, const qrect* r)
{
    if (!r) {
        invalidateWithChildren(win, nullptr);
        return;
    }
    os::Region area(GDIexclusive(*r));
    invalidateWithChildren(win, &area);
}

void WNDinvalidateRgn(GUIwindow win, const qrgn* rgn) { invalidateWithChildren(win, rgn ? rgn->rgn : nullptr); }

void WNDinvalidateFrame(GUIwindow win) { os::winRedraw(win, nullptr, nullptr, os::redraw::frame | os::redraw::invalidate); }

void WNDsetRedraw(GUIwindow win, bool on)
{
    // Switching off does nothing for a window that is not visible; switching on is sent in any
    // case.
    if (!on && !os::winIsVisible(win))
        return;
    os::msgSend(win, msgSetRedraw, on ? 1 : 0, 0);
}

namespace {

// The bar the system showed for a range or position goes again; the window's object hears
// nothing of the change of its client area.
void hideShownBar(GUIwindow win, int bar)
{
    WNDwindowRecord* r = WND_recordOf(win);
    if (r)
        r->scrollBarsChanging = true;
    os::scrollShow(win, osBar(bar), false);
    // The record is looked up again because hiding the bar sends messages, and the window may be
    // destroyed while they are handled.
    if ((r = WND_recordOf(win)))
        r->scrollBarsChanging = false;
}

}  // namespace

void WNDsetScrollRange(GUIwindow win, int bar, std::int32_t min, std::int32_t max, std::int32_t page, bool redraw)
{
    if (headingStrip(win))
        return;
    std::int32_t pos = os::scrollGetPos(win, osBar(bar));
    // The last position that still fills a page: for 0 to 99 with a page of 10 it is 90, so an old
    // position of 95 is fitted to 90. A page larger than the range leaves just min.
    std::int32_t highest = max - page + 1 < min ? min : max - page + 1;
    std::int32_t fitted = pos < min ? min : pos > highest ? highest : pos;
    // The window hears of the fitted position as if the thumb had been dragged there, before the
    // new range is set, so its contents can follow.
    if (fitted != pos)
        WNDgenericProc(win, bar == 0 ? msgHScroll : msgVScroll, os::sb::thumbPosition | std::uintptr_t(std::uint16_t(fitted)) << 16, 0);
    std::uint32_t styleBefore = os::winStyle(win);
    os::ScrollInfo info;
    info.mask = os::sif::range | os::sif::page | os::sif::disableNoScroll;
    info.min = min;
    info.max = max;
    info.page = page;
    bool shown = styleBefore & (bar == 0 ? hScrollStyle : vScrollStyle);
    os::scrollSetInfo(win, osBar(bar), info, redraw && shown);
    // Whether a bar shows is the style's choice, not the range's.
    if (os::winStyle(win) != styleBefore && !shown)
        hideShownBar(win, bar);
}

void WNDsetScrollPos(GUIwindow win, int bar, std::int32_t pos, bool redraw)
{
    if (headingStrip(win))
        return;
    std::uint32_t styleBefore = os::winStyle(win);
    bool shown = styleBefore & (bar == 0 ? hScrollStyle : vScrollStyle);
    os::ScrollInfo info;
    info.mask = os::sif::pos | os::sif::disableNoScroll;
    info.pos = pos;
    // The mask names the position alone, so range and page stay as they were. Redrawing is asked
    // for only when the style already shows the bar.
    os::scrollSetInfo(win, osBar(bar), info, redraw && shown);
    if (os::winStyle(win) != styleBefore && !shown)
        hideShownBar(win, bar);
}

void WNDgetScrollRange(GUIwindow win, int bar, std::int32_t& min, std::int32_t& max, std::int32_t& page)
{
    GUIwindow source = win;
    WNDwindowRecord* r = WND_recordOf(win);
    bool along = true;
    if (headingStrip(win)) {
        source = childWithIdOf(os::winParent(win), eWNDcompClient);
        // A heading strip scrolls only along its own edge.
        along = (r->componentId == eWNDcompHScrolled) == (bar == 0);
    }
    os::ScrollInfo info;
    info.mask = os::sif::all;
    // A missing client component, a bar across the strip's edge or a failed query all end with a
    // default ScrollInfo. Across the edge max is then set to min and page to 0, so there is
    // nothing to scroll.
    if (!source || !along || !os::scrollGetInfo(source, osBar(bar), info))
        info = os::ScrollInfo{};
    min = info.min;
    max = along ? info.max : info.min;
    page = along ? info.page : 0;
}

void WNDgetScrollPos(GUIwindow win, int bar, std::int32_t& pos)
{
    std::int32_t min = 0, max = 0, page = 0;
    GUIwindow source = win;
    if (headingStrip(win)) {
        WNDwindowRecord* r = WND_recordOf(win);
        source = childWithIdOf(os::winParent(win), eWNDcompClient);
        // Across its own edge a strip stands at the start of its empty range, so position and
        // range agree.
        if ((r->componentId == eWNDcompHScrolled) != (bar == 0)) {
            WNDgetScrollRange(win, bar, min, max, page);
            pos = min;
            return;
        }
    }
    pos = source ? os::scrollGetPos(source, osBar(bar)) : 0;
}

void WNDscrollWindow(GUIwindow win, std::int32_t dx, std::int32_t dy)
{
    os::winScroll(win, dx, dy, nullptr, nullptr, nullptr, nullptr,
                  os::scroll::children | os::scroll::invalidate | os::scroll::erase);
    os::winUpdate(win);
    WNDwindowRecord* r = WND_recordOf(win);
    // The strips follow through a nested call. It goes one level deep, since a strip's id is not
    // the client's, and a strip is left alone when its direction has not moved.
    if (r && r->componentId == eWNDcompClient) {
        GUIwindow parent = os::winParent(win);
        if (GUIwindow h = childWithIdOf(parent, eWNDcompHScrolled); h && dx)
            WNDscrollWindow(h, dx, 0);
        if (GUIwindow v = childWithIdOf(parent, eWNDcompVScrolled); v && dy)
            WNDscrollWindow(v, 0, dy);
    }
}

}  // namespace klpw
