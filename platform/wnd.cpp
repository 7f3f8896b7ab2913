// platform/wnd: the window class and records of layer windows, start-up and
// shut-down, creation, geometry, parents and children, and window values.
#include "platform/wnd.h"

#include <atomic>
#include <new>

#include "core/errors.h"
#include "os/clock.h"
#include "os/display.h"
#include "os/update.h"
#include "platform/wndcomponents.h"
#include "platform/wndstate.h"
#include "platform/wndtheme.h"

namespace {

// Owns the records behind the layer's child windows and keeps them in step with the os windows.
// WNDcreateChildWindow builds a record and ties it to the window's extra bytes; nearly all other
// functions fetch it again through WND_record. Geometry, visibility and parent changes go to the
// os and also start the component layout where a size or an edge component is involved. Start
// count, next window id and the record under creation sit in the one WNDmodule, so WND_init has to
// register the window class before a window is created.
constexpr const char* moduleTag = "XHWND";

constexpr const char* kClassName = "ZARVO_CHILD";

constexpr uint32_t kSysStyleMask = 0x5E301000;
namespace swp = os::swp;
namespace wsx = os::wsx;

// Null when the parent is no layer window, so callers test the result before touching the counter
// of transparent children.
WNDrecord* parentRecord(os::Win win) { return WND_record(os::winParent(win)); }

bool resizeRepaints(os::Win win, const WNDrecord* rec)
{
    // The own-background query comes last because it calls into the theme code; the two record
    // tests settle many cases without it.
    return rec && ((rec->flags & WNDflagInvalidateOnSize) || rec->transparentChildren || WND_hasOwnBackground(win));
}

void recalcFrame(os::Win win)
{
    // The no-size, no-move and no-order flags make the zeros meaningless. What remains is the
    // frame change, which makes the system work out the non-client area again.
    os::winSetPos(win, 0, 0, 0, 0, 0, swp::noSize | swp::noMove | swp::noZOrder | swp::frameChanged | swp::deferErase);
}

uint32_t exStyleFor(uint32_t flags)
{
    // Used at creation and again in setFlags, so both derive the same two extended style bits from
    // the record flags.
    return (flags & WNDflagTransparent ? wsx::transparent : 0) |
           (flags & WNDflagScrollBarsLeft ? wsx::leftScrollBar : 0);
}

// Size change of a window against its current rectangle.
void sizeDelta(os::Win win, int32_t width, int32_t height, int32_t& dw, int32_t& dh)
{
    os::Rect old;
    // Only width and height are compared, so it does not matter that the rectangle is in screen
    // coordinates and the new position in those of the parent. Call this before the window is
    // resized; afterwards both differences would be 0.
    os::winRect(win, old);
    dw = width - old.width();
    dh = height - old.height();
}

}  // namespace

WNDmodule& WND_state()
{
    // Built on the first call, so use from other static initialisers does not depend on link
    // order.
    static WNDmodule state;
    return state;
}

// Read through the class rather than the window's liveness, so that a window
// handling its destroy message is still known as a layer window.
bool WND_isLayerWindow(os::Win win)
{
    return win && os::classGetLong(win, os::cl::proc) == reinterpret_cast<intptr_t>(&WND_genericProc);
}

WNDrecord* WND_record(os::Win win)
{
    // The class test has to come first: in a foreign window the extra bytes, if there are any,
    // hold something other than a record.
    if (!WND_isLayerWindow(win))
        return nullptr;
    if (auto* rec = reinterpret_cast<WNDrecord*>(os::winGetLong(win, 0)))
        return rec;
    // The slot is still 0 while os::winCreate runs, yet messages already arrive then. They find
    // their record here; outside creation this is null.
    return WND_state().creating;
}

// With no device context and no rectangle this is a pure query and nothing is painted.
bool WND_hasOwnBackground(os::Win win) { return WNDdrawThemeBackground(win, nullptr, nullptr, WNDqueryOwnBackground); }

bool WND_layoutDependsOn(const WNDrecord& rec, int32_t dw, int32_t dh)
{
    // A left component that grows from 20 to 25 wide takes space from its neighbours, so dw 5 asks
    // for a new layout; a change of its height alone does not. Top and bottom components work the
    // other way round.
    switch (rec.kind) {
    case WNDcompLeft:
    case WNDcompRight:
    case WNDcompVertRuler: return dw != 0;  // side components
    case WNDcompMenuBar:
    case WNDcompTop:
    case WNDcompTopBar:
    case WNDcompHorzRuler:
    case WNDcompBottom:
    case WNDcompStatus: return dh != 0;  // top and bottom
    default: return false;     // plain windows, corner box, main pane
    }
}

// ---- start and stop ----

void WND_init(void* instance, void* resourceModule, os::Win mainWindow)
{
    WNDmodule& m = WND_state();
    // Calls are counted and only the first one registers the class. Later calls leave instance,
    // resource module and main window as the first call set them.
    if (m.startCount++ > 0)
        return;
    os::ClassInfo info;
    info.name = kClassName;
    info.style = os::cs::dblClks;
    info.proc = &WND_genericProc;
    // Room for one pointer, the window's record, kept at index 0.
    info.windowExtra = int(sizeof(void*));
    info.cursor = os::cur::arrow;
    info.background = 5 + 1;  // the system window colour
    os::classRegister(info);
    m.instance = instance;
    m.resourceModule = resourceModule;
    m.mainWindow = mainWindow;
}

void WND_term()
{
    WNDmodule& m = WND_state();
    // A surplus call is ignored rather than driving the count below 0. With a count of 2 the first
    // call just lowers it to 1, and the second one shuts down.
    if (m.startCount == 0 || --m.startCount > 0)
        return;
    os::classUnregister(kClassName);
    WNDreleaseCapture(1 | 2);
    m.mainWindow = 0;
    m.instance = m.resourceModule = nullptr;
}

// ---- creation and destruction ----

os::Win WNDcreateChildWindow(os::Win parent, uint32_t style, uint32_t flags, WNDprocClass* proc, const qrect* r,
                             const WNDborderStruct* border)
{
    WNDmodule& m = WND_state();
    auto* rec = new (std::nothrow) WNDrecord();
    if (!rec)
        ERRoutOfMemory(moduleTag, __LINE__);
    rec->proc = proc;
    rec->style = style;
    // The flags argument carries two things: bits 4 to 15 become the kind, the rest the record
    // flags. 0x20013 splits into kind 0x10 and flags 0x20003.
    rec->flags = flags & ~WNDflagComponentKinds;
    rec->kind = flags & WNDflagComponentKinds;
    if (border)
        rec->border = *border;
    rec->scrollMax[0] = rec->scrollMax[1] = 100;

    os::CreateInfo ci;
    ci.exStyle = exStyleFor(flags);
    ci.className = kClassName;
    // The os sees only the masked style bits, while the record keeps the style as the caller gave
    // it.
    ci.style = style & kSysStyleMask;
    ci.x = r->left;
    ci.y = r->top;
    // The rectangle is inclusive, so left 10 and right 19 make a width of 10.
    ci.width = r->right - r->left + 1;
    ci.height = r->bottom - r->top + 1;
    ci.parent = parent;
    ci.id = m.nextId++;
    // When the counter wraps to 0 it goes on at 1, so the wrap hands out no id 0.
    if (m.nextId == 0)
        m.nextId = 1;

    // Must be set before os::winCreate, because WND_record depends on it for the messages sent
    // during creation. It is cleared only once the slot is filled or the creation has failed.
    m.creating = rec;
    os::Win win = os::winCreate(ci);
    if (win) {
        os::winSetPos(win, 0, 0, 0, 0, 0,
                      swp::noSize | swp::noMove | swp::noZOrder | swp::noActivate | swp::deferErase);
        os::winSetLong(win, 0, reinterpret_cast<intptr_t>(rec));
        rec->flags |= WNDflagCreated;
        // The parent counts its transparent children; resizeRepaints reads that count to decide
        // whether a size change repaints the whole parent. WNDsetParent and setFlags keep the same
        // count.
        if (rec->flags & WNDflagTransparent)
            if (WNDrecord* p = parentRecord(win))
                p->transparentChildren++;
    } else {
        delete rec;
    }
    m.creating = nullptr;
    if (win && (style & os::ws::visible))
        os::winInvalidateRect(win, nullptr, true);
    return win;
}

os::Win WNDcreateWindow(os::Win parent, uint32_t style, uint32_t flags, WNDprocClass* proc, const qrect* r,
                        const WNDborderStruct* border)
{
    // Keeps the float bits and the high flags, drops the other kind bits and sets 0x10: flags
    // 0x20043 become 0x20013.
    return WNDcreateChildWindow(parent, style, (flags & 0x1F) | 0x10 | (flags & 0xFFFF0000), proc, r, border);
}

uint8_t WNDdestroyWindow(os::Win win) { return os::winDestroy(win); }

uint8_t WNDshowWindow(os::Win win, int32_t command)
{
    bool was = os::winShow(win, command);
    WNDrecord* rec = WND_record(win);
    // The layout runs only if the visibility really changed; hiding a hidden window costs nothing.
    // Passing 1, 1 pretends that both sizes changed, so the answer is true for whatever kind sits
    // at an edge.
    if (rec && was != os::winIsVisible(win) && WND_layoutDependsOn(*rec, 1, 1))
        WND_layoutComponents(os::winParent(win));
    return was;
}

uint8_t WNDisWindowVisible(os::Win win) { return os::winIsVisible(win); }

uint8_t WNDbringWindowToTop(os::Win win) { return os::winBringToTop(win); }

// ---- geometry ----

uint8_t WNDmoveWindow(os::Win win, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t repaint)
{
    WNDrecord* rec = WND_record(win);
    WND_componentFixedSides(win, x, y, width, height);
    int32_t dw = 0, dh = 0;
    // Measured before os::winSetPos, while the window still has its old size.
    sizeDelta(win, width, height, dw, dh);
    if ((dw || dh) && resizeRepaints(win, rec))
        os::winInvalidateRect(win, nullptr, true);
    bool ok = os::winSetPos(win, 0, x, y, width, height,
                            swp::noZOrder | swp::noActivate | swp::deferErase | (repaint ? 0 : swp::noRedraw));
    if (rec && (dw || dh)) {
        // The parent's components are laid out first, then this window's own children float by the
        // size difference. Both happen before the function returns, unlike in WNDsetWindowPos.
        if (WND_layoutDependsOn(*rec, dw, dh))
            WND_layoutComponents(os::winParent(win));
        WND_floatChildren(win, dw, dh);
    }
    return ok;
}

uint8_t WNDsetWindowPos(os::Win win, os::Win after, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags)
{
    WNDrecord* rec = WND_record(win);
    WND_componentFixedSides(win, x, y, width, height);
    if (rec && !(flags & swp::noSize)) {
        int32_t dw = 0, dh = 0;
        sizeDelta(win, width, height, dw, dh);
        if (dw || dh) {
            if (WND_layoutDependsOn(*rec, dw, dh)) {
                // Nothing is laid out here. Bit 1 with layoutWindow notes a layout of the parent,
                // bit 2 with the two differences a floating of the children. The notes must be in
                // the record before os::winSetPos, whose messages may arrive during that call.
                rec->pending |= 1;
                rec->layoutWindow = os::winParent(win);
            }
            rec->pending |= 2;
            rec->pendingDx = dw;
            rec->pendingDy = int16_t(dh);
        }
    }
    bool ok = os::winSetPos(win, after, x, y, width, height, flags | swp::deferErase);
    // Asks for a repaint whenever the caller allowed sizing and redrawing, even if the size stayed
    // the same; WNDmoveWindow does so only for a real difference.
    if (!(flags & (swp::noSize | swp::noRedraw)) && resizeRepaints(win, rec))
        os::winInvalidateRect(win, nullptr, true);
    return ok;
}

uint8_t WNDsetWindowPosEx(const os::WinPos* pos)
{
    return WNDsetWindowPos(pos->win, pos->after, pos->x, pos->y, pos->width, pos->height, pos->flags);
}

void WNDgetWindowRect(os::Win win, qrect* r)
{
    // The os rectangle excludes its right and bottom edge and qrect includes them: 0 to 100 comes
    // out as 0 to 99. If the query fails, a default rectangle is converted instead.
    os::Rect s;
    if (!os::winRect(win, s))
        s = os::Rect{};
    *r = qrect{s.left, s.top, s.right - 1, s.bottom - 1};
}

void WNDgetClientRect(os::Win win, qrect* r)
{
    os::Rect s;
    if (!os::winClientRect(win, s))
        s = os::Rect{};
    *r = qrect{s.left, s.top, s.right - 1, s.bottom - 1};
}

void WNDmapWindowPoint(os::Win from, os::Win to, qpoint* p)
{
    os::Point pt{p->x, p->y};
    os::winMapPoints(WND_real(from), WND_real(to), &pt, 1);
    *p = qpoint{pt.x, pt.y};
}

void WNDmapWindowRect(os::Win from, os::Win to, qrect* r)
{
    // Both corners are real pixels of the inclusive rectangle, so they are mapped as points and
    // need no correction by 1.
    os::Point pts[2] = {{r->left, r->top}, {r->right, r->bottom}};
    os::winMapPoints(WND_real(from), WND_real(to), pts, 2);
    *r = qrect{pts[0].x, pts[0].y, pts[1].x, pts[1].y};
}

uint8_t WNDgetWindowFromPt(os::Win& win, int16_t& hit, const qpoint* screen)
{
    os::Point pt{screen->x, screen->y};
    os::Win found = os::winFromPoint(pt);
    if (found && !WND_isLayerWindow(found)) {
        // A foreign window counts only inside an external component field.
        os::Win up = os::winParent(found);
        // Climbs from the foreign window to its nearest layer window, however deep it is nested.
        // That one is the answer only if its procedure object is a component field; otherwise the
        // point counts as a miss.
        while (up && !WND_isLayerWindow(up))
            up = os::winParent(up);
        WNDprocClass* proc = up ? WNDgetProcInst(up) : nullptr;
        found = proc && proc->kind == WNDkindComponentField ? up : 0;
    }
    // On a miss win and hit keep the caller's values.
    if (!found)
        return false;
    win = found;
    // The hit code comes from the default procedure, so the procedure object is not asked.
    hit = int16_t(os::winDefProc(found, os::msg::ncHitTest, 0, os::longFromPoint(pt)));
    return true;
}

void WNDgetWindowOrg(os::Dc* dc, int32_t& x, int32_t& y)
{
    os::Point o = dc->windowOrigin();
    x = o.x;
    y = o.y;
}

// ---- parents and children ----

os::Win WNDgetParent(os::Win win)
{
    os::Win p = os::winParent(win);
    return WND_isLayerWindow(p) ? p : 0;
}

os::Win WNDsetParent(os::Win win, os::Win parent)
{
    os::Win current = WNDgetParent(win);
    // Setting the same parent again changes nothing and answers 0, not the parent.
    if (parent == current)
        return 0;
    WNDrecord* rec = WND_record(win);
    bool component = rec && rec->kind != WNDcompPlain;
    if (WNDrecord* old = WND_record(current); old && rec) {
        if (rec->flags & WNDflagTransparent)
            old->transparentChildren--;
        if (component) {
            // The kind's bits leave the old parent's flags before its components are laid out
            // again. The record's kind is needed for this, so it turns plain only after the move
            // below.
            old->flags &= ~rec->kind;
            WND_layoutComponents(current);
        }
    }
    os::Win previous = os::winSetParent(win, parent);
    if (component)
        rec->kind = WNDcompPlain;
    // Together with the decrement above this moves the count from the old parent to the new one. A
    // parent outside the layer has no record and no count.
    if (rec && (rec->flags & WNDflagTransparent))
        if (WNDrecord* now = WND_record(parent))
            now->transparentChildren++;
    return previous;
}

void WNDsetTopLevelParent(os::Win win, os::Win parent)
{
    // A null parent is ignored and the window stays where it is.
    if (parent)
        os::winSetParent(win, parent);
}

os::Win WNDgetWindow(os::Win win, int relation) { return os::winRelated(win, relation); }

uint8_t WNDenumChildWindows(os::Win win, WNDenumProc proc, uint32_t value)
{
    // Without children the answer is true and proc is not called.
    if (!os::winRelated(win, os::rel::child))
        return true;
    WNDmodule& m = WND_state();
    m.enumProc = proc;
    // The callback is read from the module state on each step, so it has to stay set until the
    // walk ends.
    bool all = os::winEnumChildren(
        win, [&](os::Win w) { return WND_state().enumProc(w, value) != 0; }, true);
    m.enumProc = nullptr;
    return all;
}

// ---- window values ----

uint32_t WNDgetWindowLong(os::Win win, int index)
{
    WNDrecord* rec = WND_record(win);
    if (!rec)
        return 0;
    switch (index) {
    case WNDvalStyle: return os::winStyle(win);
    // Kind bits are masked out here; the kind has an index of its own.
    case WNDvalFlags: return rec->flags & ~WNDflagComponentKinds;
    case WNDvalKind: return rec->kind;
    case WNDvalBackground: return rec->background;
    case WNDvalSkinMode: return rec->skinMode;
    case WNDvalNoNonClient: return rec->state & WNDstateNoNonClient ? 1 : 0;
    default: return 0;  // the quiet background, the custom colour and the skin number read 0
    }
}

namespace {

uint32_t setFlags(os::Win win, WNDrecord& rec, uint32_t value)
{
    // Only these bits can be changed from outside. WNDflagCreated (0x2000000) is not among them,
    // so it survives whatever value the caller passes.
    constexpr uint32_t mask = 0x25FF0000;
    bool plain = rec.kind == WNDcompPlain;
    uint32_t old = rec.flags;
    uint32_t flags = (old & ~mask) | (value & mask);
    // The float bits are taken over for plain windows only; a component keeps the ones it has.
    if (plain)
        flags = (flags & ~WNDflagFloatBits) | (value & WNDflagFloatBits);
    rec.flags = flags;
    // Exactly the bits that differ: 0x20000 replaced by 0x40000 gives 0x60000. The steps below act
    // on a change, so setting the same flags twice does not count a transparent child twice.
    uint32_t changed = old ^ flags;
    os::winSetLong(win, os::wl::exStyle,
                   intptr_t((os::winExStyle(win) & ~(wsx::transparent | wsx::leftScrollBar)) | exStyleFor(flags)));
    if (changed & WNDflagTransparent)
        if (WNDrecord* p = parentRecord(win))
            flags& WNDflagTransparent ? p->transparentChildren++ : p->transparentChildren--;
    // Only lifting the suspension lays the components out; setting it does nothing at once.
    if ((changed & WNDflagLayoutSuspended) && !(flags & WNDflagLayoutSuspended))
        WND_layoutComponents(win);
    if (changed & WNDflagDrawsSizeGrip)
        WNDsendMessage(win, WNDmSizeGrip, 2, 0);
    // Components answer 0 here, not their old flags.
    return plain ? old & ~WNDflagComponentKinds : 0;
}

}  // namespace

uint32_t WNDsetWindowLong(os::Win win, int index, uint32_t value)
{
    WNDrecord* rec = WND_record(win);
    if (!rec)
        return 0;
    uint32_t old = 0;
    switch (index) {
    case WNDvalStyle:
        old = os::winStyle(win);
        os::winSetLong(win, os::wl::style, intptr_t(value));
        return old;
    case WNDvalFlags: return setFlags(win, *rec, value);
    case WNDvalBackground:
        old = rec->background;
        rec->background = value;
        // An unchanged colour causes no repaint. WNDvalBackgroundQuiet below stores the same field
        // and leaves repainting to the caller.
        if (old != value)
            WNDinvalidateRect(win, nullptr);
        return old;
    case WNDvalBackgroundQuiet:
        old = rec->background;
        rec->background = value;
        return old;
    case WNDvalSkinMode: rec->skinMode = uint8_t(value); return 0;
    case WNDvalCustomColour:
        old = rec->customColour;
        rec->customColour = value;
        return old;
    case WNDvalNoNonClient: {
        old = rec->state & WNDstateNoNonClient ? 1 : 0;
        // Any value other than 0 sets the bit. The frame is worked out again only on a real
        // change, since WND_borderCalcSize reads this bit to decide whether the border takes
        // space.
        uint8_t state = value ? uint8_t(rec->state | WNDstateNoNonClient) : uint8_t(rec->state & ~WNDstateNoNonClient);
        if (state != rec->state) {
            rec->state = state;
            recalcFrame(win);
        }
        return old;
    }
    default: return 0;
    }
}

// ---- procedure objects ----

WNDprocClass* WNDgetProcInst(os::Win win)
{
    WNDrecord* rec = WND_record(win);
    return rec ? rec->proc : nullptr;
}

void WNDsetProcInst(os::Win win, WNDprocClass* proc)
{
    // Only the pointer is replaced; the former object is neither told nor deleted.
    if (WNDrecord* rec = WND_record(win))
        rec->proc = proc;
}

intptr_t WNDsendMessage(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    return WND_genericProc(win, message, wp, lp);
}

void WNDdelay(int32_t milliseconds)
{
    // A negative value must not reach the cast: -1 would become a wait of 4294967295 milliseconds.
    if (milliseconds > 0)
        os::delay(uint32_t(milliseconds));
}

// ---- the once-only flag ----

namespace {

// Atomic, so a read on one thread while another raises the flag is well defined.
std::atomic<bool> onceFlag{false};

}  // namespace

void WNDsetOnceFlag() { onceFlag = true; }
bool WNDonceFlag() { return onceFlag; }
