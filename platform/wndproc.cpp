// platform/wndproc: the generic window procedure of layer windows. It finds
// the window's record, decides for each message whether the procedure object
// sees it, does the layer's share of the work around it, and otherwise lets
// the system's default procedure answer. Messages above 0x400 always reach
// the object; of the others, most reach it only once the window is created
// (the created flag is set when the creation call returns).
//
// The client area and the non-client paint take the window's border
// (wndborder.h); hit testing, the size grip, tracking sizes and edge dragging
// take the window's components (wndcomponents.h).
#include <vector>

#include "core/errors.h"
#include "os/input.h"
#include "os/update.h"
#include "platform/wndborder.h"
#include "platform/wndcomponents.h"
#include "platform/wndstate.h"
#include "platform/wndtheme.h"

namespace {

using os::Win;

intptr_t defProc(Win win, uint32_t m, uintptr_t wp, intptr_t lp) { return os::winDefProc(win, m, wp, lp); }

// The last argument of eventProc is 0 for each call made here; only the message and its two
// parameters vary.
intptr_t toObject(WNDprocClass* obj, Win win, uint32_t m, uintptr_t wp, intptr_t lp)
{
    return obj->eventProc(win, m, wp, lp, 0);
}

bool created(const WNDrecord& rec) { return rec.flags & WNDflagCreated; }

bool transparent(const WNDrecord& rec) { return rec.flags & WNDflagTransparent; }

// True when the system capture belongs to a hidden window holding the
// layer's mouse capture: the capture is dropped.
bool dropHiddenCapture()
{
    // The three tests run in order: no capture at all, a capture that is not the layer's own, or
    // one whose window is still visible leaves things alone and answers false. Callers treat true
    // as "message used up" and answer 0.
    Win c = os::captureGet();
    if (!c || c != WND_state().mouseCapture || os::winIsVisible(c))
        return false;
    WNDreleaseCapture(1);
    return true;
}

// Teardown runs in a fixed order: module slots first, then the parent's bookkeeping, then the
// object's own destroy handling, and the record last. The object can therefore still use its
// record while it handles the message.
intptr_t onDestroy(Win win, WNDrecord* rec, uintptr_t wp, intptr_t lp)
{
    WND_forgetWindow(win);
    intptr_t result;
    if (rec && created(*rec)) {
        Win parent = WNDgetParent(win);
        if (WNDrecord* p = WND_record(parent)) {
            // Except for 16, the kind doubles as a bit in the parent's flags. It is cleared before
            // the parent is laid out again, so the flags no longer show this component during that
            // layout.
            if (rec->kind != 16) {
                p->flags &= ~rec->kind;
                WND_layoutComponents(parent);
            }
            if (transparent(*rec) && p->transparentChildren)
                p->transparentChildren--;
        }
        result =
            rec->proc ? toObject(rec->proc, win, os::msg::destroy, wp, lp) : defProc(win, os::msg::destroy, wp, lp);
    } else {
        result = defProc(win, os::msg::destroy, wp, lp);
    }
    // A record still under creation belongs to the creation call.
    if (rec && reinterpret_cast<WNDrecord*>(os::winGetLong(win, 0)) == rec) {
        WNDreleaseSkin(win);
        os::winSetLong(win, 0, 0);
        delete rec;
    }
    return result;
}

intptr_t onPosition(Win win, WNDrecord& rec, uint32_t m, uintptr_t wp, intptr_t lp)
{
    // While the guard is set the object hears nothing and pending work stays pending; a later
    // windowPosChanged without the guard picks it up.
    if (rec.scrollBarGuard)
        return defProc(win, m, wp, lp);
    if (m == os::msg::windowPosChanged) {
        // Each pending bit is cleared before its work starts, and the offsets are copied out
        // first, so a position message arriving from inside the layout or the floating does not
        // run the same work twice. With pending at 3 the layout comes first, then the children are
        // floated.
        if (rec.pending & 1) {
            rec.pending &= ~1u;
            WND_layoutComponents(rec.layoutWindow);
        }
        if (rec.pending & 2) {
            int32_t dx = rec.pendingDx, dy = rec.pendingDy;
            rec.pending &= ~2u;
            rec.pendingDx = 0;
            rec.pendingDy = 0;
            WND_floatChildren(win, dx, dy);
        }
    }
    return created(rec) ? toObject(rec.proc, win, m, wp, lp) : defProc(win, m, wp, lp);
}

intptr_t onPositionChanging(Win win, WNDrecord& rec, uintptr_t wp, intptr_t lp)
{
    // The object's answer is dropped: the procedure returns 0 whatever it says, so an object can
    // influence the change only through what lp points to.
    if (created(rec))
        toObject(rec.proc, win, os::msg::windowPosChanging, wp, lp);
    if (os::winExStyle(win) & os::wsx::transparent) {
        // What lay under the window is drawn again by its parent.
        if (Win parent = WNDgetParent(win)) {
            os::Rect r;
            if (os::winRectInParent(win, r))
                os::winRedraw(parent, &r, nullptr,
                              os::redraw::invalidate | os::redraw::erase | os::redraw::allChildren | os::redraw::frame);
        }
        os::winRedraw(win, nullptr, nullptr, os::redraw::invalidate | os::redraw::frame);
    }
    return 0;
}

intptr_t onPaint(Win win, WNDrecord& rec, uintptr_t wp, intptr_t lp)
{
    WNDmodule& m = WND_state();
    if (!created(rec))
        return defProc(win, os::msg::paint, wp, lp);
    // During a redraw on behalf of a root window, the root's object is asked with 3 for a client
    // paint (onNonClientPaint asks with 1). Only the low byte of its answer counts, so 0x100 means
    // no. After a yes the root's object, not the window's own, gets the paint message, still with
    // win as the window.
    if (m.redrawRoot) {
        WNDprocClass* root = WNDgetProcInst(m.redrawRoot);
        if (!root || !(toObject(root, m.redrawRoot, WNDmMayPaint, wp, 3) & 0xFF))
            return defProc(win, os::msg::paint, wp, lp);
        return toObject(root, win, os::msg::paint, wp, lp);
    }
    // The flag is shared by the whole module. A sibling repainted by the loop below comes back
    // through this function, finds the flag set and paints directly here; without it each sibling
    // would start a walk of its own.
    if (!transparent(rec) || m.transparentPaint) {
        intptr_t answer = toObject(rec.proc, win, os::msg::paint, wp, lp);
        WND_paintSizeGrip(win, true);
        return answer;
    }
    // A transparent window and its transparent siblings paint in z-order,
    // bottom first, so each lies over what is beneath it.
    m.transparentPaint = true;
    for (Win sibling : WND_childrenBottomUp(os::winParent(win))) {
        if (sibling == win) {
            toObject(rec.proc, win, os::msg::paint, wp, lp);
            continue;
        }
        WNDrecord* s = WND_record(sibling);
        os::Region update;
        // Siblings with nothing to update are skipped. The others are repainted at once, not
        // queued, because the z-order result depends on each one finishing before the next begins.
        if (s && transparent(*s) && os::winUpdateRgn(sibling, update, false) != os::RegionNull)
            os::winRedraw(sibling, nullptr, &update, os::redraw::updateNow | os::redraw::internalPaint);
    }
    m.transparentPaint = false;
    return 0;
}

intptr_t onEraseBackground(Win win, WNDrecord& rec, uintptr_t wp, intptr_t lp)
{
    if (!created(rec))
        return defProc(win, os::msg::eraseBkgnd, wp, lp);
    // Answering 1 reports the background as erased although nothing was drawn, so what lies
    // beneath a transparent window stays visible.
    if (transparent(rec))
        return 1;
    return toObject(rec.proc, win, os::msg::eraseBkgnd, wp, lp);
}

intptr_t onNonClientPaint(Win win, WNDrecord& rec, uintptr_t wp, intptr_t lp)
{
    WNDmodule& m = WND_state();
    if (rec.state & WNDstateBorderChange)
        return 0;
    if (m.redrawRoot) {
        WNDprocClass* root = WNDgetProcInst(m.redrawRoot);
        if (!root || !(toObject(root, m.redrawRoot, WNDmMayPaint, wp, 1) & 0xFF))
            return 0;
    }
    // The order matters: the default procedure draws first, and the layer's border and size grip
    // go over its result.
    intptr_t answer = defProc(win, os::msg::ncPaint, wp, lp);
    WND_borderPaint(win);
    WND_paintSizeGrip(win, false);
    return answer;
}

intptr_t onKey(Win win, uint32_t m, uintptr_t wp, intptr_t lp)
{
    // A key capture replaces the target for everything that follows, including the record lookup
    // and the walk over the ancestors. This is why WND_genericProc calls this function before it
    // checks the record of the window that received the key.
    if (Win capture = WND_state().keyCapture)
        win = capture;
    WNDrecord* rec = WND_record(win);
    if (!rec || !rec->proc || !created(*rec))
        return defProc(win, m, wp, lp);
    uint32_t preview = m == os::msg::keyDown ? WNDmChildKeyDown : WNDmChildKeyUp;
    // The walk goes from the nearest parent outwards, and each ancestor with the preview flag sees
    // the key before the window does. The first to answer 0 consumes it: ancestors further out and
    // the window itself never see it. Any other answer lets the key go on.
    for (Win up = WNDgetParent(win); up; up = WNDgetParent(up)) {
        WNDrecord* a = WND_record(up);
        if (a && a->proc && (a->flags & WNDflagKeyPreview) && toObject(a->proc, up, preview, wp, lp) == 0)
            return 1;
    }
    return toObject(rec->proc, win, m, wp, lp);
}

intptr_t onTimer(Win win, WNDrecord& rec, uintptr_t wp, intptr_t lp)
{
    // Timer 1 is the layer's own and is not passed on as a timer message; other numbers go to the
    // object once the window is created.
    if (wp != 1)
        return created(rec) ? toObject(rec.proc, win, os::msg::timer, wp, lp) : defProc(win, os::msg::timer, wp, lp);
    if (WND_state().scrollDrag)
        return 0;
    // The capture tick: a null message with the buttons and keys procedure
    // objects know (left, right, shift, control) and the cursor position.
    constexpr uint32_t kTickState = os::mk::lButton | os::mk::rButton | os::mk::shift | os::mk::control;
    os::Point p = os::winScreenToClient(win, os::cursorPos());
    // Sending the null message, not calling the object directly, brings the tick back through
    // WND_genericProc. Its null case tests for a capture held by a hidden window, so such a
    // capture is dropped at the next tick even if the mouse does not move.
    os::msgSend(win, os::msg::null, os::keyMouseState() & kTickState, os::makeLong(p.x, p.y));
    return 0;
}

intptr_t onScroll(Win win, WNDrecord& rec, uint32_t m, uintptr_t wp)
{
    WNDmodule& s = WND_state();
    // The object gets the two halves of wp as separate parameters: wp 0x00320005 arrives as 5 and
    // 50. The message's own lp is not passed on.
    intptr_t answer = toObject(rec.proc, win, m, os::loWord(wp), os::hiWord(wp));
    // Code 8 closes the drag that onMouse started. The system capture was released for that drag,
    // so it is taken back here, but only if the layer's slot still names this window; the object
    // may have given it up while handling the message.
    if (os::loWord(wp) == 8 && s.scrollDrag) {
        s.scrollDrag = false;
        if (s.mouseCapture == win)
            os::captureSet(win);
    }
    return answer;
}

// The top-level system window above a window's chain of layer windows.
Win systemParentOf(Win win)
{
    // Layer windows are skipped until the first window that is not one. The result is 0 when the
    // chain ends without such a window.
    Win up = os::winParent(win);
    while (up && WND_isLayerWindow(up))
        up = os::winParent(up);
    return up;
}

intptr_t onNonClientMouse(Win win, WNDrecord& rec, uint32_t m, uintptr_t wp, intptr_t lp)
{
    if (m != os::msg::ncLButtonDblClk && WND_edgeMouse(win, m, wp, lp))
        return 0;
    // A press on the bottom right corner goes to the system window with the same hit code, so it
    // acts on the outer window and not on the layer window inside it. For other presses the object
    // comes first, and only a 0 from it keeps the default procedure out; moves and double clicks
    // go straight to the default.
    if (m == os::msg::ncLButtonDown) {
        if (wp == uintptr_t(os::hit::bottomRight)) {
            if (Win top = systemParentOf(win))
                os::msgSend(top, m, wp, lp);
            return 0;
        }
        if (created(rec) && toObject(rec.proc, win, m, wp, lp) == 0)
            return 0;
    }
    return defProc(win, m, wp, lp);
}

intptr_t onMouse(Win win, WNDrecord& rec, uint32_t m, uintptr_t wp, intptr_t lp)
{
    if (m != os::msg::lButtonDblClk && WND_edgeMouse(win, m, wp, lp))
        return 0;
    if (Win c = os::captureGet()) {
        if (dropHiddenCapture())
            return 0;
        // With the capture set, a press over the scroll bar arrives as a client message. It is
        // turned back into its non-client form: the point is converted to screen coordinates, hit
        // tested, and sent to the default procedure with the hit code as wp. The capture is
        // released first, and scrollDrag keeps the capture tick quiet until onScroll sees code 8.
        if (c == win && (m == os::msg::lButtonDown || m == os::msg::lButtonDblClk)) {
            // A press on the window's own scroll bar starts a scroll bar drag.
            os::Point screen = os::winClientToScreen(win, os::pointFromLong(lp));
            intptr_t hit = os::msgSend(win, os::msg::ncHitTest, 0, os::longFromPoint(screen));
            if (hit == os::hit::hScroll || hit == os::hit::vScroll) {
                WND_state().scrollDrag = true;
                os::captureRelease();
                uint32_t nc = m == os::msg::lButtonDown ? os::msg::ncLButtonDown : os::msg::ncLButtonDblClk;
                return defProc(win, nc, uintptr_t(hit), os::longFromPoint(screen));
            }
        }
    }
    return created(rec) ? toObject(rec.proc, win, m, wp, lp) : defProc(win, m, wp, lp);
}

}  // namespace

intptr_t WND_genericProc(Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    namespace msg = os::msg;
    // The first tests stand ahead of the record check because they must also work without a usable
    // record: the border code looks after itself, onDestroy accepts a null record, and onKey may
    // switch to another window.
    if (message == msg::ncCalcSize)
        return WND_borderCalcSize(win, wp, lp);
    WNDrecord* rec = WND_record(win);
    if (message == msg::destroy)
        return onDestroy(win, rec, wp, lp);
    if (message == msg::keyDown || message == msg::keyUp)
        return onKey(win, message, wp, lp);
    if (!rec || !rec->proc)
        return defProc(win, message, wp, lp);
    WNDprocClass* obj = rec->proc;
    // The comparison is strict: 0x401 goes to the object even before the window is created, while
    // 0x400 itself falls through to the switch and its default case.
    if (message > msg::user)
        return toObject(obj, win, message, wp, lp);
    switch (message) {
    case msg::null:
    case msg::lButtonUp:
    case msg::rButtonDown:
    case msg::rButtonUp:
    case msg::rButtonDblClk:
        if (!created(*rec))
            return defProc(win, message, wp, lp);
        return dropHiddenCapture() ? 0 : toObject(obj, win, message, wp, lp);
    case msg::create:
    // These two reach the object without the created test, since they can arrive while the
    // creation call is still running.
    case msg::showWindow: return toObject(obj, win, message, wp, lp);
    case msg::getMinMaxInfo:
        // The layer fills in the sizes first, so the object sees them and can still change them
        // through the same pointer.
        WND_fillMinMax(win, reinterpret_cast<os::MinMax*>(lp));
        return created(*rec) ? toObject(obj, win, message, wp, lp) : 0;
    case msg::drawItem:
    case msg::measureItem:
    case msg::command:
    case msg::menuSelect:
    case msg::menuChar:
    case msg::enterIdle:
    case msg::mouseWheel:
    case msg::objectQuery:
    case msg::setCursor: return created(*rec) ? toObject(obj, win, message, wp, lp) : defProc(win, message, wp, lp);
    case msg::move:
    case msg::size:
    case msg::windowPosChanged: return onPosition(win, *rec, message, wp, lp);
    case msg::windowPosChanging: return onPositionChanging(win, *rec, wp, lp);
    case msg::paint: return onPaint(win, *rec, wp, lp);
    case msg::eraseBkgnd: return onEraseBackground(win, *rec, wp, lp);
    case msg::ncPaint: return onNonClientPaint(win, *rec, wp, lp);
    case msg::ncHitTest: return WND_componentHitTest(win, lp);
    // A zero lp marks a drop from the display, whose number is in wp; any other lp is left to the
    // default procedure.
    case msg::dropFiles: return lp ? defProc(win, message, wp, lp) : WNDdesktopDrop(win, wp);
    case msg::timer: return onTimer(win, *rec, wp, lp);
    case msg::hScroll:
    case msg::vScroll: return onScroll(win, *rec, message, wp);
    case msg::ncMouseMove:
    case msg::ncLButtonDown:
    case msg::ncLButtonDblClk: return onNonClientMouse(win, *rec, message, wp, lp);
    case msg::mouseMove:
    case msg::lButtonDown:
    case msg::lButtonDblClk: return onMouse(win, *rec, message, wp, lp);
    default:
        if (created(*rec) && (rec->flags & WNDflagAllMessages))
            return toObject(obj, win, message, wp, lp);
        return defProc(win, message, wp, lp);
    }
}
