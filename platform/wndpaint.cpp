// platform/wndpaint: painting, child paints, invalidation and redraw, the
// layer's mouse and key capture and the caret.
#include "platform/wndpaint.h"

#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "os/caret.h"
#include "os/input.h"
#include "os/timer.h"
#include "os/update.h"
#include "platform/errnums.h"
#include "platform/gdistate.h"
#include "platform/wndstate.h"

namespace {
// Goes to ERRreport with the line number, so a report names the place in this module that raised
// it.
constexpr const char* moduleTag = "WNDPAINT";
}  // namespace

uint8_t WNDdrawingFlag = 0;
int16_t FLDtableDrawingCount = 0;

namespace {

using os::Win;

// A qrect includes its right and bottom pixels while an os::Rect ends one past them, so each qrect
// passes through here before it is intersected or handed to the system.
os::Rect exclusive(const qrect& r) { return GDI_exclusive(r); }

// A window without a layer record counts as opaque.
bool isTransparent(const WNDrecord* rec) { return rec && (rec->flags & WNDflagTransparent); }

// A window's rectangle in its parent's client coordinates.
os::Rect rectInParent(Win win)
{
    os::Rect r;
    os::winRectInParent(win, r);
    return r;
}

// Invalidates the transparent children of a window where they meet area
// (the window's client coordinates; null: whole), bottom first, stopping
// once all the counted ones are done; with meets, only children whose
// rectangle meets that region.
void invalidateTransparentChildren(Win win, const WNDrecord& rec, const os::Rect* area,
                                   const os::Region* meets = nullptr)
{
    // The record's count lets the loop end early. A child uses up its share as soon as it is found
    // transparent, even when it turns out not to meet the area.
    int left = rec.transparentChildren;
    for (Win child : WND_childrenBottomUp(win)) {
        if (left <= 0)
            break;
        if (!isTransparent(WND_record(child)))
            continue;
        left--;
        if (!area) {
            os::winInvalidateRect(child, nullptr, true);
            continue;
        }
        os::Rect place = rectInParent(child);
        if (meets && !meets->intersects(place))
            continue;
        os::Rect overlap = os::intersect(place, *area);
        if (overlap.empty())
            continue;
        // Shifts the overlap into the child's own coordinates. A child at 30,40 to 80,90 and an
        // area of 50,50 to 200,60 overlap in 50,50 to 80,60, which is 20,10 to 50,20 in the child.
        os::Rect local{overlap.left - place.left, overlap.top - place.top, overlap.right - place.left,
                       overlap.bottom - place.top};
        // Must be the system call and not WNDinvalidateRect, which would send a transparent
        // child's area back to the parent and recurse without end.
        os::winInvalidateRect(child, &local, true);
    }
}

void detach(WNDchildPaint* ctx)
{
    // The record may already point to a newer context for the same child; that one must stay.
    if (WNDrecord* rec = WND_record(ctx->child); rec && rec->childPaint == ctx)
        rec->childPaint = nullptr;
    ctx->child = 0;
}

}  // namespace

std::vector<Win> WND_childrenBottomUp(Win parent)
{
    // The list is complete before a caller acts on it, so callers do not change windows in the
    // middle of the system's enumeration.
    std::vector<Win> kids;
    os::winEnumChildren(parent, [&](Win w) {
        kids.push_back(w);
        return true;
    });
    return std::vector<Win>(kids.rbegin(), kids.rend());
}

// ---- painting ----

WNDprocClass* WNDbeginPaint(Win win, WNDpaintStruct* ps)
{
    WNDmodule& m = WND_state();
    WNDrecord* rec = WND_record(win);
    // A child paint opens no system paint: the procedure draws straight into the other window's
    // device context. This branch comes before the nesting check because it normally runs inside
    // that window's paint, where m.painting is already true.
    if (WNDchildPaint* ctx = rec ? rec->childPaint : nullptr) {
        os::Dc* dc = ctx->target;
        os::Point vp = dc->viewportOrigin();
        ps->dc = dc;
        ps->erase = 1;
        ps->rect = qrect{ctx->clip.left - vp.x, ctx->clip.top - vp.y, ctx->clip.right - vp.x, ctx->clip.bottom - vp.y};
        // The clip has to be in place before the background is erased, or the erase would reach
        // beyond the child's visible part. A transparent child skips the erase, so what lies
        // beneath it stays.
        GDI_selectClipLogical(*dc, *ctx->region);
        if (!isTransparent(rec))
            WND_genericProc(win, os::msg::eraseBkgnd, reinterpret_cast<uintptr_t>(dc), 0);
        return rec->proc;
    }
    if (m.painting)
        ERRreport(moduleTag, __LINE__, true, WNDerrPaintNested);
    os::PaintInfo info;
    os::paintBegin(win, info);
    // Saved here and put back by WNDendPaint, so a flag that was already set before this paint
    // survives it.
    m.savedDrawing = WNDdrawingFlag;
    WNDdrawingFlag = 1;
    m.painting = true;
    ps->dc = info.dc;
    ps->erase = info.erase;
    ps->rect = qrect{info.rect.left, info.rect.top, info.rect.right, info.rect.bottom};
    ps->restore = 0;
    ps->incUpdate = 0;
    return rec ? rec->proc : nullptr;
}

void WNDendPaint(Win win, WNDpaintStruct* ps)
{
    WNDmodule& m = WND_state();
    WNDrecord* rec = WND_record(win);
    // A child paint began no system paint, so there is none to end. The context must therefore
    // still be attached at this point: call WNDchildPaintEnd only after the child's procedure has
    // finished its paint.
    if (rec && rec->childPaint)
        return;
    os::PaintInfo info;
    info.dc = ps->dc;
    info.erase = ps->erase;
    os::paintEnd(win, info);
    m.painting = false;
    WNDdrawingFlag = m.savedDrawing;
}

os::Dc* WNDstartDraw(Win win)
{
    WNDmodule& m = WND_state();
    // Direct drawing shares the painting flag with system paints, so neither may start inside the
    // other. Unlike WNDbeginPaint, this leaves WNDdrawingFlag alone.
    if (m.painting)
        ERRreport(moduleTag, __LINE__, true, WNDerrDrawNested);
    m.painting = true;
    return os::winGetDc(WND_real(win));
}

void WNDendDraw(Win win, os::Dc* dc)
{
    // A null device context is accepted and the painting flag is still cleared, so a failed
    // WNDstartDraw can be closed the same way.
    if (dc)
        os::winReleaseDc(WND_real(win), dc);
    WND_state().painting = false;
}

uint8_t WNDinPaint() { return WND_state().painting || FLDtableDrawingCount != 0; }

WNDchildPaint* WNDchildPaintBegin(WNDchildPaint* ctx, void* owner, os::Dc* target, Win child, const qrect* childRect,
                                  const qrect* clipRect)
{
    WNDmodule& m = WND_state();
    // The client part of the child rectangle, when the child has a border.
    os::Rect window, client;
    os::winRect(child, window);
    os::winClientRect(child, client);
    os::Point corner = os::winClientToScreen(child, os::Point{0, 0});
    // The frame's thickness on each side, scroll bars included. A window 100 wide with a 2 pixel
    // border and a 16 pixel scroll bar at the right has an 80 wide client, so inL is 2 and inR is
    // 18; a childRect from 10 to 109 then gives a client part from 12 to 91.
    int32_t inL = corner.x - window.left, inT = corner.y - window.top;
    int32_t inR = window.right - (corner.x + client.width()), inB = window.bottom - (corner.y + client.height());
    bool framed = inL || inT || inR || inB;
    qrect clientPart{childRect->left + inL, childRect->top + inT, childRect->right - inR, childRect->bottom - inB};

    os::Rect visible = os::intersect(exclusive(*childRect), exclusive(*clipRect));
    if (visible.empty())
        return nullptr;
    bool made = !ctx;
    if (ctx) {
        // A reused context first undoes its last child. The viewport origin must be back before it
        // is read again below, or the offsets of successive children on one target would add up.
        if (ctx->child) {
            detach(ctx);
            ctx->target->setViewportOrigin(os::Point{ctx->originX, ctx->originY});
        }
        // Its region goes: the drawing layer must not cut clips to it any
        // more, even when this context finds nothing to paint.
        if (m.childPaint == ctx) {
            m.childPaint = nullptr;
            GDI_setChildPaintClip(nullptr);
        }
        delete ctx->region;
    } else {
        ctx = ZVnew<WNDchildPaint>();
    }
    os::Point origin = target->viewportOrigin();
    ctx->owner = owner;
    ctx->target = target;
    ctx->originX = origin.x;
    ctx->originY = origin.y;
    ctx->region = new os::Region(exclusive(*clipRect));
    ctx->child = child;
    ctx->left = childRect->left;
    ctx->top = childRect->top;
    ctx->right = childRect->right;
    ctx->bottom = childRect->bottom;
    ctx->clip = *clipRect;
    // From here on WNDbeginPaint for this child takes the child paint branch.
    if (WNDrecord* rec = WND_record(child))
        rec->childPaint = ctx;

    if (framed) {
        // The border and scroll bars are the border module's to paint; the
        // child's own drawing covers its client part only.
        os::Rect clientVisible = os::intersect(exclusive(clientPart), exclusive(*clipRect));
        // Only the frame shows, so the child has nothing to draw. A context made by this call is
        // freed; one passed in stays the caller's, without child or region, and can be used again.
        if (clientVisible.empty()) {
            target->selectClip(nullptr);
            detach(ctx);
            delete ctx->region;
            ctx->region = nullptr;
            if (made)
                ZVdelete(ctx);
            return nullptr;
        }
        ctx->left = clientPart.left;
        ctx->top = clientPart.top;
        ctx->right = clientPart.right;
        ctx->bottom = clientPart.bottom;
        visible = clientVisible;
    }

    // Moves the target's origin so that the child's 0,0 falls on its place, and shifts the region
    // to match: with the child at 12 and the visible part starting at 20, the region starts at 8.
    target->setViewportOrigin(os::Point{ctx->left + origin.x, ctx->top + origin.y});
    *ctx->region = os::Region(visible);
    ctx->region->offset(-ctx->left, -ctx->top);
    target->selectClip(nullptr);
    m.childPaint = ctx;
    GDI_setChildPaintClip(ctx->region);
    return ctx;
}

// Takes null, so the answer of WNDchildPaintBegin can be passed on unchecked. The context is freed
// here and must not be used afterwards.
void WNDchildPaintEnd(WNDchildPaint* ctx)
{
    if (!ctx)
        return;
    WNDmodule& m = WND_state();
    detach(ctx);
    ctx->target->setViewportOrigin(os::Point{ctx->originX, ctx->originY});
    ctx->target->selectClip(nullptr);
    // The drawing layer holds a pointer to this region, so it must let go before the region is
    // deleted.
    if (m.childPaint == ctx) {
        m.childPaint = nullptr;
        GDI_setChildPaintClip(nullptr);
    }
    delete ctx->region;
    ZVdelete(ctx);
}

// ---- invalidation and redraw ----

void WNDinvalidateRect(Win win, const qrect* r)
{
    WNDrecord* rec = WND_record(win);
    Win parent = WNDgetParent(win);
    if (isTransparent(rec) && parent) {
        // A transparent window is drawn by its parent: invalidate that instead.
        qrect area;
        if (r)
            area = *r;
        else
            WNDgetClientRect(win, &area);
        // The area climbs through transparent parents by recursion until it reaches an opaque
        // window or one without a parent, and is invalidated there.
        WNDmapWindowRect(win, parent, &area);
        WNDinvalidateRect(parent, &area);
        return;
    }
    os::Rect e;
    if (r)
        e = exclusive(*r);
    os::winInvalidateRect(win, r ? &e : nullptr, true);
    if (rec && rec->transparentChildren)
        invalidateTransparentChildren(win, *rec, r ? &e : nullptr);
}

void WNDinvalidateRgn(Win win, const qrgn* rgn)
{
    // Null means nothing here, while in WNDinvalidateRect it means the whole window.
    if (!rgn || !rgn->rgn)
        return;
    WNDrecord* rec = WND_record(win);
    if (isTransparent(rec) && WNDgetParent(win)) {
        os::Rect box = rgn->rgn->box();
        // A transparent window passes on only the region's bounding box. The box ends one past its
        // last pixel, so 10 to 20 becomes the qrect 10 to 19.
        qrect area{box.left, box.top, box.right - 1, box.bottom - 1};
        WNDinvalidateRect(win, &area);
        return;
    }
    os::winInvalidateRgn(win, rgn->rgn, true);
    if (rec && rec->transparentChildren) {
        os::Rect box = rgn->rgn->box();
        invalidateTransparentChildren(win, *rec, &box, rgn->rgn);
    }
}

void WNDinvalidateFrame(Win win) { os::winRedraw(win, nullptr, nullptr, os::redraw::invalidate | os::redraw::frame); }

void WNDredrawWindow(Win win, const qrect* r, const qrgn* rgn, uint32_t flags)
{
    // Bit 0x20 wins over 0x10 and already brings the frame bit. Flags 0x05 give 0x101, then 0x400
    // and 0x004, so 0x505; flags 0x14 give 0x005, which paints later.
    uint32_t sys = flags & 0x20 ? 0x500 : flags & 0x10 ? 0x001 : 0x101;
    if (flags & 0x01)
        sys |= 0x400;
    if (flags & 0x04)
        sys |= 0x004;
    if (flags & 0x08)
        sys |= 0x080;
    // Only a redraw that updates at once would start a paint inside the current one; with 0x10
    // alone the call is allowed while painting.
    if ((sys & os::redraw::updateNow) && WND_state().painting)
        ERRreport(moduleTag, __LINE__, true, WNDerrUpdateNested);
    os::Rect e;
    if (r)
        e = exclusive(*r);
    os::winRedraw(win, r ? &e : nullptr, rgn ? rgn->rgn : nullptr, sys);
}

void WNDredrawWindowCO(Win win, const qrect* r, const qrgn* rgn, uint32_t flags, uint32_t)
{
    // The rectangle and region go to each component unchanged, so they are read in that
    // component's own coordinates. Plain children (kind 16) are left out.
    for (Win child : WND_childrenBottomUp(win))
        if (WNDrecord* c = WND_record(child); c && c->kind != 16)
            WNDredrawWindow(child, r, rgn, flags);
}

void WNDredrawChildren(Win win, const qrgn* rgn)
{
    if (!win)
        return;
    WNDmodule& m = WND_state();
    if (m.painting)
        ERRreport(moduleTag, __LINE__, true, WNDerrRedrawNested);
    // Set for the whole pass and cleared after the last update, so code run by these paints can
    // see which window's children are being redrawn.
    m.redrawRoot = win;
    os::winRedraw(win, nullptr, rgn ? rgn->rgn : nullptr,
                  os::redraw::invalidate | os::redraw::erase | os::redraw::frame | os::redraw::allChildren);
    // The redraw above marks the window itself as well; validating it leaves only its children to
    // paint.
    os::winValidateRect(win, nullptr);
    std::vector<Win> all;
    os::winEnumChildren(
        win,
        [&](Win w) {
            all.push_back(w);
            return true;
        },
        true);
    // The windows were collected first because each update runs paint code at once.
    for (Win w : all)
        os::winUpdate(w);
    m.redrawRoot = 0;
}

void WNDupdateWindow(Win win) { os::winUpdate(win); }

void WNDupdateWindowCO(Win win, uint32_t kinds)
{
    // The kinds are a bit mask: 64 | 128 updates both of those components.
    for (Win child : WND_childrenBottomUp(win))
        if (WNDrecord* c = WND_record(child); c && (c->kind & kinds))
            os::winUpdate(child);
}

void WNDgetUpdateRgn(Win win, qrgn* rgn)
{
    if (!rgn)
        return;
    // An empty holder gets a new region, which stays in it for the caller; an existing one is
    // refilled.
    if (!rgn->rgn)
        rgn->rgn = new os::Region();
    os::winUpdateRgn(win, *rgn->rgn, false);
}

void WNDsetRedraw(Win win, uint8_t on)
{
    WNDrecord* rec = WND_record(win);
    if (!rec)
        return;
    if (!on) {
        // On Windows, switching redraw back on also makes a window visible, so a window that was
        // hidden is never switched off and a later "on" cannot show it. The state bit remembers
        // that redraw is off. Calls do not nest: one "on" ends any number of "off" calls.
        if (os::winIsVisible(win))
            rec->state |= WNDstateRedrawOff;
        if (rec->state & WNDstateRedrawOff)
            os::msgSend(win, os::msg::setRedraw, 0, 0);
        return;
    }
    if (rec->state & WNDstateRedrawOff)
        os::msgSend(win, os::msg::setRedraw, 1, 0);
    rec->state &= uint8_t(~WNDstateRedrawOff);
}

void WNDscrollWindow(Win win, int32_t dx, int32_t dy)
{
    // Windows whose background needs a full repaint when scrolled belong to
    // the background module; none here do.
    os::winScroll(win, dx, dy, nullptr, nullptr, nullptr, nullptr,
                  os::scroll::children | os::scroll::invalidate | os::scroll::erase);
    os::winUpdate(win);
    WNDrecord* rec = WND_record(win);
    Win parent = WNDgetParent(win);
    // Scrolling the main pane (0x8000) takes its sibling rulers along: the horizontal one by dx
    // only, the vertical one by dy only. A ruler is not a main pane, so the recursion ends there.
    if (!rec || rec->kind != 0x8000 || !parent)
        return;
    for (Win child : WND_childrenBottomUp(parent)) {
        WNDrecord* c = WND_record(child);
        if (c && c->kind == 4096 && dx)
            WNDscrollWindow(child, dx, 0);
        if (c && c->kind == 8192 && dy)
            WNDscrollWindow(child, 0, dy);
    }
}

// ---- capture and mouse buttons ----

void WNDsetCapture(Win win, uint32_t which)
{
    WNDmodule& m = WND_state();
    if (which & 1) {
        // When the capture moves to another window, the old window's tick must be stopped here,
        // since m.mouseCapture is its only record.
        if (m.mouseCapture && m.mouseCapture != win && m.captureTimer)
            os::timerKill(m.mouseCapture, 1);
        m.mouseCapture = win;
        os::captureSet(win);
        m.captureTimer = os::timerSet(win, 1, 1) != 0;
    }
    if (which & 2)
        m.keyCapture = win;
}

os::Win WNDgetCapture(uint32_t which)
{
    const WNDmodule& m = WND_state();
    // With both bits set, the mouse capture is answered.
    return which & 1 ? m.mouseCapture : m.keyCapture;
}

void WNDreleaseCapture(uint32_t which)
{
    WNDmodule& m = WND_state();
    if (which & 1) {
        os::captureRelease();
        // The timer belongs to the capturing window, so it is killed before that window is
        // forgotten.
        if (m.mouseCapture && m.captureTimer)
            os::timerKill(m.mouseCapture, 1);
        m.captureTimer = false;
        m.mouseCapture = 0;
    }
    if (which & 2)
        m.keyCapture = 0;
}

uint8_t WNDhasCapture(Win win, uint32_t which)
{
    const WNDmodule& m = WND_state();
    // Bit 1 decides alone when both are given; the key capture is then not looked at.
    if (which & 1)
        return win == m.mouseCapture;
    if (which & 2)
        return win == m.keyCapture;
    return false;
}

uint8_t WNDmouseLeftButtonDown()
{
    // The asynchronous state reports physical buttons, so the keys are exchanged when the user has
    // swapped them. Bit 0x8000 means down at this moment.
    return (os::keyAsyncState(os::inputButtonsSwapped() ? os::vk::rButton : os::vk::lButton) & 0x8000) != 0;
}

uint8_t WNDmouseRightButtonDown()
{
    return (os::keyAsyncState(os::inputButtonsSwapped() ? os::vk::lButton : os::vk::rButton) & 0x8000) != 0;
}

uint8_t WNDmouseTrackLeftButton() { return WNDmouseLeftButtonDown(); }

// ---- caret ----

void WNDcreateCaret(Win win, int32_t width, int32_t height)
{
    // The old caret goes first, whichever window owned it; the layer keeps track of a single
    // owner.
    os::caretDestroy();
    os::caretCreate(win, width, height);
    WND_state().caretOwner = win;
}

void WNDdestroyCaret(Win win)
{
    WNDmodule& m = WND_state();
    // A window that no longer owns the caret must not destroy the one another window has created
    // since.
    if (m.caretOwner != win)
        return;
    os::caretDestroy();
    m.caretOwner = 0;
}

void WNDdestroyCaret()
{
    os::caretDestroy();
    WND_state().caretOwner = 0;
}

void WNDshowCaret() { os::caretShow(WND_state().caretOwner); }

void WNDhideCaret()
{
    if (Win owner = WND_state().caretOwner)
        os::caretHide(owner);
}

void WNDgetCaretPos(qpoint* p)
{
    os::Point pt;
    os::caretGetPos(pt);
    *p = qpoint{pt.x, pt.y};
}

void WNDsetCaretPos(const qpoint* p) { os::caretSetPos(os::Point{p->x, p->y}); }

void WND_forgetWindow(Win win)
{
    // Drops the captures and the caret of a window that goes away, so no later call uses its
    // handle. The mouse capture goes through WNDreleaseCapture because its system capture and
    // timer must end too; the key capture is only a field.
    WNDmodule& m = WND_state();
    if (m.keyCapture == win)
        m.keyCapture = 0;
    if (m.mouseCapture == win)
        WNDreleaseCapture(1);
    if (m.caretOwner == win)
        WNDdestroyCaret();
}
