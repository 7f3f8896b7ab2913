// guilib/wndcreate: see wndcreate.h.
#include "guilib/wndcreate.h"

#include <algorithm>
#include <climits>
#include <new>
#include <utility>
#include <vector>

#include "guilib/gdi.h"
#include "guilib/themes.h"
#include "os/clock.h"
#include "os/display.h"
#include "os/update.h"
#include "os/window.h"

namespace klpw {

namespace {

constexpr std::uint32_t styleMask = 0x5E301000;
constexpr std::uint32_t exTransparent = 0x20, exLeftScrollBar = 0x4000;
constexpr std::uint32_t ordinaryFlagsCleared = 0xFFE0;  // bits 5-15
constexpr std::uint32_t componentIdBits = 0xFFF0;       // bits 4-15
constexpr std::int32_t cornerWidth = 49;
constexpr std::uint16_t lastChildId = 65535;
constexpr std::uint32_t cursorSizeFirst = 0x50000, cursorSizeLast = 0x5FFFF;
constexpr std::uint32_t widthMark = 0x8000;

std::uint16_t childIds = 0;

// The layout's order of the component ids.
constexpr std::uint32_t layoutOrder[] = {eWNDcompTop32,    eWNDcompTop,       eWNDcompBottom128, eWNDcompBottom,
                                         eWNDcompLeft,     eWNDcompRight,     eWNDcompTop2048,   eWNDcompHScrolled,
                                         eWNDcompVScrolled, eWNDcompCorner,   eWNDcompClient};

bool isComponentId(std::uint32_t id)
{
    for (std::uint32_t c : layoutOrder)
        if (c == id)
            return true;
    return false;
}

std::uint16_t nextChildId()
{
    childIds = childIds == lastChildId ? 1 : std::uint16_t(childIds + 1);
    return childIds;
}

GUIwindow childWithId(GUIwindow parent, std::uint32_t id)
{
    for (GUIwindow w = os::winRelated(parent, os::rel::child); w; w = os::winRelated(w, os::rel::next)) {
        WNDwindowRecord* r = WND_recordOf(w);
        if (r && r->componentId == id)
            return w;
    }
    return 0;
}

bool stripComponent(const WNDwindowRecord* r)
{
    return r && r->componentId != WNDordinaryChild && r->componentId != eWNDcompCorner &&
           r->componentId != eWNDcompClient;
}

os::Rect outerInParent(GUIwindow w)
{
    os::Rect r;
    os::winRectInParent(w, r);
    return r;
}

}  // namespace

GUIwindow childWithIdOf(GUIwindow parent, std::uint32_t id) { return parent ? childWithId(parent, id) : 0; }

std::int32_t WNDcomponentDefaultSize(std::uint32_t id)
{
    switch (id) {
    case eWNDcompTop: case eWNDcompBottom: case eWNDcompLeft: case eWNDcompRight: return 30;
    case eWNDcompBottom128: case eWNDcompTop2048: case eWNDcompHScrolled: case eWNDcompVScrolled:
    case eWNDcompCorner: return 20;
    case eWNDcompClient: return 50;
    default: return 0;  // 32: a size must be given
    }
}

GUIwindow WNDcreateChildWindow(GUIwindow parent, std::uint32_t style, std::uint32_t flags, WNDprocClass* proc,
                               const qrect* r, const WNDborderStruct* border)
{
    auto* rec = new (std::nothrow) WNDwindowRecord();
    if (!rec || !r)
        return delete rec, GUIwindow(0);
    rec->procClass = proc;
    if (border)
        rec->border = *border;
    rec->flags = flags & (0xFFFF0000u | eWNDfloatEdges);
    rec->componentId = flags & componentIdBits;
    os::CreateInfo ci;
    ci.className = WNDchildClassName;
    ci.style = style & styleMask;
    ci.exStyle = (flags & eWNDtransparent ? exTransparent : 0) | (flags & eWNDleftScrollBar ? exLeftScrollBar : 0);
    ci.x = r->left;
    ci.y = r->top;
    ci.width = r->right - r->left + 1;
    ci.height = r->bottom - r->top + 1;
    ci.parent = parent;
    ci.id = nextChildId();
    WND_setCreatingRecord(rec);
    GUIwindow win = os::winCreate(ci);
    if (!win) {
        WND_setCreatingRecord(nullptr);
        delete rec;
        return 0;
    }
    os::winSetPos(win, os::swp::top, 0, 0, 0, 0, os::swp::noMove | os::swp::noSize);
    WND_attachRecord(win, rec);
    WND_setCreatingRecord(nullptr);
    rec->flags |= eWNDreceives;
    if (rec->flags & eWNDtransparent)
        if (WNDwindowRecord* pr = WND_recordOf(parent))
            ++pr->transparentChildren;
    if (style & os::ws::visible)
        os::winInvalidateRect(win, nullptr, true);
    return win;
}

GUIwindow WNDcreateWindow(GUIwindow parent, std::uint32_t style, std::uint32_t flags, WNDprocClass* proc,
                          const qrect* r, const WNDborderStruct* border)
{
    return WNDcreateChildWindow(parent, style, (flags & ~ordinaryFlagsCleared) | WNDordinaryChild, proc, r, border);
}

bool WNDdestroyWindow(GUIwindow win) { return os::winDestroy(win); }

GUIwindow WNDaddWindowComponent(GUIwindow parent, std::uint32_t id, std::uint32_t style, std::uint32_t flags,
                                WNDprocClass* proc, std::int32_t size, const WNDborderStruct* border)
{
    if (size <= 0)
        size = WNDcomponentDefaultSize(id);
    qrect r{0, 0, size - 1, size - 1};
    return WNDaddWindowComponent(parent, id, style, flags, proc, &r, border);
}

GUIwindow WNDaddWindowComponent(GUIwindow parent, std::uint32_t id, std::uint32_t style, std::uint32_t flags,
                                WNDprocClass* proc, const qrect* r, const WNDborderStruct* border)
{
    WNDwindowRecord* pr = WND_recordOf(parent);
    if (!pr || !isComponentId(id) || (pr->flags & id) || !r)
        return 0;
    qrect box = *r;
    std::int32_t size = WNDcomponentDefaultSize(id);
    if (box.right < box.left)
        box.right = box.left + size - 1;
    if (box.bottom < box.top)
        box.bottom = box.top + size - 1;
    GUIwindow win = WNDcreateChildWindow(parent, style, (flags & ~componentIdBits) | id, proc, &box, border);
    if (!win)
        return 0;
    pr->flags |= id;
    WNDlayoutComponents(parent);
    return win;
}

void WNDremoveWindowComponents(GUIwindow parent, std::uint32_t ids)
{
    WNDwindowRecord* pr = WND_recordOf(parent);
    if (!pr)
        return;
    for (std::uint32_t id : layoutOrder) {
        if (!(ids & id))
            continue;
        if (GUIwindow w = childWithId(parent, id))
            os::winDestroy(w);
        pr->flags &= ~id;
    }
    WNDlayoutComponents(parent);
}

GUIwindow WNDnextWindowComponent(GUIwindow parent, GUIwindow after, std::uint32_t ids)
{
    GUIwindow w = after ? os::winRelated(after, os::rel::next) : os::winRelated(parent, os::rel::child);
    for (; w; w = os::winRelated(w, os::rel::next)) {
        WNDwindowRecord* r = WND_recordOf(w);
        if (r && (r->componentId & ids))
            return w;
    }
    return 0;
}

namespace {

// The components that may hold the grow box, in the order they are offered it.
constexpr std::uint32_t growBoxHolders[] = {eWNDcompBottom128, eWNDcompBottom, eWNDcompRight, eWNDcompClient};
constexpr std::intptr_t growBoxGranted = 1;
constexpr std::uint32_t bothScrollBars = 0x00300000;

GUIwindow outermostOf(GUIwindow win)
{
    for (GUIwindow p = WNDgetParent(win); p; p = WNDgetParent(win))
        win = p;
    return win;
}

// The grow-box flag comes off the holders and off their own holders, depth first.
void clearGrowBox(GUIwindow win)
{
    for (std::uint32_t id : growBoxHolders) {
        GUIwindow c = childWithId(win, id);
        if (!c)
            continue;
        clearGrowBox(c);
        if (WNDwindowRecord* r = WND_recordOf(c))
            r->flags &= ~std::uint32_t(eWNDwantsGrowBox);
    }
}

// The first visible holder decides: a grant among its own holders (when it passes the grow box
// on), else the holder itself when it shows both scroll bars or its object answers 1. Answers
// whether the grow box was granted.
bool grantGrowBox(GUIwindow win)
{
    for (std::uint32_t id : growBoxHolders) {
        GUIwindow c = childWithId(win, id);
        if (!c || !os::winIsVisible(c))
            continue;
        WNDwindowRecord* r = WND_recordOf(c);
        if ((r->flags & eWNDgrowBoxToComponents) && grantGrowBox(c))
            return true;
        bool granted = (std::uint32_t(WNDgetWindowLong(c, eWNDlongStyle)) & bothScrollBars) == bothScrollBars ||
                       (r->procClass && r->procClass->proc(c, eWNDmsgGrowBox, 0, 0, 0) == growBoxGranted);
        if (granted)
            r->flags |= eWNDwantsGrowBox;
        return granted;
    }
    return false;
}

}  // namespace

void WNDlayoutComponents(GUIwindow win)
{
    WNDwindowRecord* rec = WND_recordOf(win);
    if (!rec || !(rec->flags & eWNDreceives) || (rec->flags & eWNDlayoutHeld))
        return;
    const GUIwindow top = outermostOf(win);
    if (GDIisVersion4())
        clearGrowBox(top);
    os::Rect rest;
    os::winClientRect(win, rest);
    struct Placed {
        GUIwindow win = 0;
        os::Rect r;
    };
    Placed placed[std::size(layoutOrder)];
    os::Rect hBand{}, vBand{};
    bool hTaken = false, vTaken = false;
    for (std::size_t i = 0; i < std::size(layoutOrder); ++i) {
        std::uint32_t id = layoutOrder[i];
        if (!(rec->flags & id))
            continue;
        GUIwindow c = childWithId(win, id);
        if (!c || (!os::winIsVisible(c) && id != eWNDcompClient))
            continue;
        os::Rect outer = outerInParent(c);
        os::Rect r = rest;
        switch (id) {
        case eWNDcompTop32: case eWNDcompTop: case eWNDcompTop2048: case eWNDcompHScrolled:
            r.bottom = r.top + outer.height();
            rest.top = r.bottom;
            if (id == eWNDcompHScrolled)
                hBand = r, hTaken = true;
            break;
        case eWNDcompBottom128: case eWNDcompBottom:
            r.top = r.bottom - outer.height();
            rest.bottom = r.top;
            break;
        case eWNDcompLeft: case eWNDcompVScrolled:
            r.right = r.left + outer.width();
            rest.left = r.right;
            if (id == eWNDcompVScrolled)
                vBand = r, vTaken = true;
            break;
        case eWNDcompRight:
            r.left = r.right - outer.width();
            rest.right = r.left;
            break;
        case eWNDcompCorner:
            // The corner takes nothing from the rest: it sits where the two scrolled strips meet.
            r = hTaken ? hBand : rest;
            r.right = vTaken ? vBand.right : r.left + cornerWidth;
            break;
        default: r = rest; break;
        }
        placed[i] = Placed{c, r};
    }
    std::size_t hIndex = 7, cornerIndex = 9, clientIndex = 10;
    if (placed[cornerIndex].win && placed[hIndex].win)
        placed[hIndex].r.left = placed[cornerIndex].r.right;
    if (placed[clientIndex].win && placed[hIndex].win)
        placed[hIndex].r.left = placed[clientIndex].r.left;
    for (const Placed& p : placed) {
        if (!p.win)
            continue;
        WNDwindowRecord* cr = WND_recordOf(p.win);
        if (!(cr->flags & eWNDreceives)) {
            // Still being made: placed quietly, and from now on it hears its messages.
            os::WinPos pos{p.win, 0, p.r.left, p.r.top, p.r.width(), p.r.height(),
                           os::swp::noZOrder | os::swp::noRedraw};
            WNDsetWindowPosEx(&pos);
            cr->flags |= eWNDreceives;
            continue;
        }
        // A component the layout resizes floats its own children by the change once it is placed.
        os::Rect now = outerInParent(p.win);
        std::int32_t dx = p.r.width() - now.width(), dy = p.r.height() - now.height();
        if (dx || dy) {
            cr->floatPending = true;
            cr->floatDx = dx;
            cr->floatDy = std::int16_t(dy);
        }
        os::winSetPos(p.win, 0, p.r.left, p.r.top, p.r.width(), p.r.height(),
                      os::swp::noZOrder | os::swp::noActivate | os::swp::deferErase);
        if ((dx || dy) && ((cr->flags & eWNDrepaintOnSize) ||
                           WNDdrawThemeBackground(p.win, nullptr, nullptr, eWNDbackQueryDraws) ||
                           cr->transparentChildren))
            os::winInvalidateRect(p.win, nullptr, true);
    }
    WNDwindowRecord* tr = WND_recordOf(top);
    if (GDIisVersion4() && tr && (tr->flags & eWNDgrowBoxToComponents))
        grantGrowBox(top);
}

bool WNDchangeComponentId(GUIwindow win, std::uint32_t id)
{
    WNDwindowRecord* r = WND_recordOf(win);
    GUIwindow parent = os::winParent(win);
    WNDwindowRecord* pr = WND_recordOf(parent);
    if (!r || (id != WNDordinaryChild && !isComponentId(id)))
        return false;
    if (r->componentId == id)
        return true;
    if (id != WNDordinaryChild) {
        if (!pr || childWithId(parent, id))
            return false;
        if (id == eWNDcompCorner && !childWithId(parent, eWNDcompHScrolled) && !childWithId(parent, eWNDcompVScrolled))
            return false;
    }
    if (pr && r->componentId != WNDordinaryChild)
        pr->flags &= ~r->componentId;
    r->componentId = id;
    r->flags &= ~std::uint32_t(eWNDwantsGrowBox);
    if (pr && id != WNDordinaryChild)
        pr->flags |= id;
    WNDlayoutComponents(parent);
    return true;
}

namespace {

constexpr std::uint32_t msgGetMinMaxInfo = 36;
constexpr std::uint32_t vScrollStyle = 0x00200000, hScrollStyle = 0x00100000;
constexpr std::int32_t scrollAllowance = 16, plainMinimum = 4;
constexpr std::uint32_t floatAxisMask = 3, rightFloats = 2, bottomFloats = 8;
bool inMinMax = false;

os::Point minimumOf(GUIwindow win, GUIwindow leaveOut)
{
    std::uint32_t style = std::uint32_t(WNDgetWindowLong(win, eWNDlongStyle));
    os::Rect outer, client;
    os::winRect(win, outer);
    os::winClientRect(win, client);
    std::int32_t w = (style & vScrollStyle ? scrollAllowance : 0) + plainMinimum + outer.width() - client.width();
    std::int32_t h = (style & hScrollStyle ? scrollAllowance : 0) + plainMinimum + outer.height() - client.height();
    std::int32_t widest = 0, tallest = 0, needW = 0, needH = 0;
    for (GUIwindow c = os::winRelated(win, os::rel::child); c; c = os::winRelated(c, os::rel::next)) {
        WNDwindowRecord* cr = WND_recordOf(c);
        if (c == leaveOut || !cr || !os::winIsVisible(c))
            continue;
        WNDminMaxInfo mm{};
        if ((cr->flags & eWNDreceives) && cr->procClass)
            WNDgenericProc(c, msgGetMinMaxInfo, 0, reinterpret_cast<std::intptr_t>(&mm));
        os::Rect at = outerInParent(c);
        switch (cr->componentId) {
        case WNDordinaryChild:
            if ((cr->flags & floatAxisMask) == rightFloats)
                needW = std::max(needW, at.left + mm.minTrack.x + client.width() - at.right);
            if ((cr->flags & (floatAxisMask << 2)) == bottomFloats)
                needH = std::max(needH, at.top + mm.minTrack.y + client.height() - at.bottom);
            break;
        case eWNDcompLeft: case eWNDcompRight: case eWNDcompVScrolled:
            w += at.width();
            tallest = std::max(tallest, mm.minTrack.y);
            break;
        case eWNDcompCorner: break;
        case eWNDcompClient:
            widest = std::max(widest, mm.minTrack.x);
            tallest = std::max(tallest, mm.minTrack.y);
            break;
        default:
            widest = std::max(widest, mm.minTrack.x);
            h += at.height();
            break;
        }
    }
    return os::Point{std::max(w + widest, needW), std::max(h + tallest, needH)};
}

}  // namespace

void WNDgetMinMaxInfo(GUIwindow win, WNDminMaxInfo* info)
{
    if (!info)
        return;
    bool nested = inMinMax;
    inMinMax = true;
    info->minTrack = minimumOf(win, 0);
    GUIwindow parent = WNDgetParent(win);
    if (!parent || nested) {
        info->maxTrack = os::Point{WNDmaxTrackSize, WNDmaxTrackSize};
    } else {
        os::Rect pc;
        os::winClientRect(parent, pc);
        os::Point pm = minimumOf(parent, win);
        info->maxTrack = os::Point{pc.width() - pm.x, pc.height() - pm.y};
    }
    inMinMax = nested;
}

bool WNDshowWindow(GUIwindow win, int command)
{
    bool was = os::winShow(win, command);
    if (stripComponent(WND_recordOf(win)))
        WNDlayoutComponents(os::winParent(win));
    return was;
}

namespace {

struct Fitted {
    bool widthCounts = false, heightCounts = false;
};

// A component keeps its place along its edge and changes only its thickness.
Fitted fitToStrip(const WNDwindowRecord* r, const os::Rect& now, std::int32_t& x, std::int32_t& y,
                  std::int32_t& width, std::int32_t& height)
{
    Fitted f;
    if (!r)
        return f;
    switch (r->componentId) {
    case eWNDcompTop32: case eWNDcompTop: case eWNDcompTop2048: case eWNDcompHScrolled:
        x = now.left, y = now.top, width = now.width(), f.heightCounts = true;
        break;
    case eWNDcompBottom128: case eWNDcompBottom:
        x = now.left, width = now.width(), f.heightCounts = true;
        if (height == now.height())
            y = now.top;
        break;
    case eWNDcompLeft: case eWNDcompVScrolled:
        x = now.left, y = now.top, height = now.height(), f.widthCounts = true;
        break;
    case eWNDcompRight:
        y = now.top, height = now.height(), f.widthCounts = true;
        if (width == now.width())
            x = now.left;
        break;
    case eWNDcompCorner: case eWNDcompClient:
        x = now.left, y = now.top, width = now.width(), height = now.height();
        break;
    default: break;
    }
    return f;
}

}  // namespace

namespace {

// While a window that keeps its children in place is laid out, no window floats its children.
bool floatingHeld = false;

// Whether a change of size repaints the window whole: it asks for it, shows a skin, or has
// transparent children painted with it.
bool repaintsWhole(const WNDwindowRecord& r)
{
    return (r.flags & eWNDrepaintOnSize) || r.skinBitmap || r.transparentChildren;
}

constexpr std::uint32_t floatRight = 1, floatRightToo = 2, floatAcross = 3, floatBottom = 4, floatBottomToo = 8,
                        floatDown = 12, floatHorizontal = 3, floatVertical = 12;

void floatOne(GUIwindow child, std::int32_t dx, std::int32_t dy)
{
    WNDwindowRecord* r = WND_recordOf(child);
    if (!r || (r->flags & eWNDneverFloats) || r->componentId != WNDordinaryChild || !(r->flags & eWNDfloatEdges))
        return;
    os::Rect at = outerInParent(child), to = at;
    std::uint32_t h = r->flags & floatHorizontal, v = r->flags & floatVertical;
    if (h == floatRight || h == floatRightToo)
        to.right += dx;
    else if (h == floatAcross)
        to.left += dx, to.right += dx;
    if (v == floatBottom || v == floatBottomToo)
        to.bottom += dy;
    else if (v == floatDown)
        to.top += dy, to.bottom += dy;
    bool moved = to.left != at.left || to.top != at.top;
    bool sized = to.width() != at.width() || to.height() != at.height();
    if (!moved && !sized)
        return;
    if (sized) {
        r->floatPending = true;
        r->floatDx = to.width() - at.width();
        r->floatDy = std::int16_t(to.height() - at.height());
    }
    if (!(r->flags & eWNDtransparent))
        os::winRedraw(child, nullptr, nullptr, os::redraw::updateNow | os::redraw::allChildren);
    std::uint32_t flags = os::swp::noZOrder | os::swp::deferErase | (moved ? 0 : os::swp::noMove) |
                          (sized ? 0 : os::swp::noSize);
    os::winSetPos(child, 0, to.left, to.top, to.width(), to.height(), flags);
    if (sized && repaintsWhole(*r))
        os::winInvalidateRect(child, nullptr, true);
}

}  // namespace

void WNDfloatChildren(GUIwindow win, std::int32_t dx, std::int32_t dy)
{
    WNDwindowRecord* r = WND_recordOf(win);
    if (!r || (r->flags & eWNDneverFloats))
        return;
    if (r->flags & eWNDchildrenNotFloated) {
        bool was = std::exchange(floatingHeld, true);
        WNDlayoutComponents(win);
        floatingHeld = was;
        return;
    }
    WNDlayoutComponents(win);
    if (floatingHeld)
        return;
    std::vector<GUIwindow> children;
    for (GUIwindow c = os::winRelated(win, os::rel::child); c; c = os::winRelated(c, os::rel::next))
        children.push_back(c);
    for (GUIwindow c : children)
        floatOne(c, dx, dy);
}

bool WNDmoveWindow(GUIwindow win, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                   bool repaint)
{
    WNDwindowRecord* r = WND_recordOf(win);
    os::Rect now = outerInParent(win);
    bool sized = width != now.width() || height != now.height();
    if (r && (r->skinBitmap || (sized && ((r->flags & eWNDrepaintOnSize) || r->transparentChildren))))
        os::winInvalidateRect(win, nullptr, true);
    Fitted f = fitToStrip(r, now, x, y, width, height);
    bool ok = os::winMove(win, x, y, width, height, repaint);
    if ((f.widthCounts && width != now.width()) || (f.heightCounts && height != now.height()))
        WNDlayoutComponents(os::winParent(win));
    if (r && (width != now.width() || height != now.height()))
        WNDfloatChildren(win, width - now.width(), height - now.height());
    return ok;
}

bool WNDsetWindowPos(GUIwindow win, GUIwindow after, std::int32_t x, std::int32_t y, std::int32_t width,
                     std::int32_t height, std::uint32_t flags)
{
    WNDwindowRecord* r = WND_recordOf(win);
    os::Rect now = outerInParent(win);
    bool sized = false;
    if (!(flags & os::swp::noSize)) {
        std::int32_t fx = flags & os::swp::noMove ? now.left : x, fy = flags & os::swp::noMove ? now.top : y;
        Fitted f = fitToStrip(r, now, fx, fy, width, height);
        if (!(flags & os::swp::noMove))
            x = fx, y = fy;
        sized = width != now.width() || height != now.height();
        if (r && sized) {
            // Carried out when the window has been placed (its position-changed message).
            if ((f.widthCounts && width != now.width()) || (f.heightCounts && height != now.height())) {
                r->layoutPending = true;
                r->layoutParent = os::winParent(win);
            }
            r->floatPending = true;
            r->floatDx = width - now.width();
            r->floatDy = std::int16_t(height - now.height());
        }
    }
    if (r && !sized && (flags & (os::swp::showWindow | os::swp::hideWindow)) && stripComponent(r)) {
        r->layoutPending = true;
        r->layoutParent = os::winParent(win);
    }
    bool ok = os::winSetPos(win, after, x, y, width, height, flags | os::swp::deferErase);
    if (r && !(flags & os::swp::noSize) && !(flags & os::swp::noRedraw) &&
        repaintsWhole(*r))
        os::winInvalidateRect(win, nullptr, true);
    return ok;
}

bool WNDsetWindowPosEx(os::WinPos* pos)
{
    return pos && WNDsetWindowPos(pos->win, pos->after, pos->x, pos->y, pos->width, pos->height, pos->flags);
}

void WND_runPendingLayout(GUIwindow win)
{
    WNDwindowRecord* r = WND_recordOf(win);
    if (!r)
        return;
    if (r->layoutPending) {
        r->layoutPending = false;
        WNDlayoutComponents(r->layoutParent);
    }
    if (r->floatPending) {
        std::int32_t dx = r->floatDx, dy = r->floatDy;
        r->floatPending = false;
        r->floatDx = r->floatDy = 0;
        WNDfloatChildren(win, dx, dy);
    }
}

std::uint32_t WNDgetFloat(GUIwindow win)
{
    WNDwindowRecord* r = WND_recordOf(win);
    return r ? r->flags & eWNDfloatEdges : 0;
}

void WNDsetFloat(GUIwindow win, std::uint32_t bits)
{
    if (WNDwindowRecord* r = WND_recordOf(win))
        r->flags = (r->flags & ~std::uint32_t(eWNDfloatEdges)) | (bits & eWNDfloatEdges);
}

void WNDsetTopLevelParent(GUIwindow win, GUIwindow parent)
{
    if (parent)
        os::winSetParent(win, parent);
}

GUIwindow WNDgetParent(GUIwindow win)
{
    GUIwindow p = os::winParent(win);
    return WND_recordOf(p) ? p : 0;
}

GUIwindow WNDgetWindow(GUIwindow win, int relation) { return os::winRelated(win, relation); }

GUIwindow WNDsetParent(GUIwindow win, GUIwindow parent)
{
    WNDwindowRecord* r = WND_recordOf(win);
    GUIwindow old = os::winParent(win);
    std::uint32_t id = r ? r->componentId : WNDordinaryChild;
    if (r && id != WNDordinaryChild) {
        WNDchangeComponentId(win, WNDordinaryChild);  // frees the id and lays the old parent out
    }
    GUIwindow previous = os::winSetParent(win, parent);
    if (r && (r->flags & eWNDtransparent)) {
        if (WNDwindowRecord* o = WND_recordOf(old))
            --o->transparentChildren;
        if (WNDwindowRecord* n = WND_recordOf(parent))
            ++n->transparentChildren;
    }
    if (r && id != WNDordinaryChild)
        WNDchangeComponentId(win, id);
    return previous;
}

bool WNDenumChildWindows(GUIwindow win, WNDenumProc callback, std::intptr_t value)
{
    if (!callback)
        return false;
    return os::winEnumChildren(win, [&](GUIwindow c) { return callback(c, value); }, true);
}

void WNDgetWindowOrg(os::Dc* dc, std::int32_t* x, std::int32_t* y)
{
    os::Point p = dc ? dc->windowOrigin() : os::Point{};
    if (x)
        *x = p.x;
    if (y)
        *y = p.y;
}

namespace {
GUIwindow realWindow(GUIwindow w) { return w == WNDhostWindowValue ? WNDlayer().hostWindow : w; }
}  // namespace

void WNDmapWindowPoint(GUIwindow from, GUIwindow to, qpoint* p)
{
    if (!p)
        return;
    os::Point pt{p->x, p->y};
    os::winMapPoints(realWindow(from), realWindow(to), &pt, 1);
    *p = qpoint{pt.x, pt.y};
}

void WNDmapWindowRect(GUIwindow from, GUIwindow to, qrect* r)
{
    if (!r)
        return;
    os::Point pts[2] = {{r->left, r->top}, {r->right, r->bottom}};
    os::winMapPoints(realWindow(from), realWindow(to), pts, 2);
    *r = qrect{pts[0].x, pts[0].y, pts[1].x, pts[1].y};
}

void WNDgetWindowRect(GUIwindow win, qrect* r)
{
    os::Rect o;
    if (r && os::winRect(win, o))
        *r = qrect{o.left, o.top, o.right - 1, o.bottom - 1};
}

void WNDgetClientRect(GUIwindow win, qrect* r)
{
    os::Rect o;
    if (r && os::winClientRect(win, o))
        *r = qrect{o.left, o.top, o.right - 1, o.bottom - 1};
}

bool WNDisWindowVisible(GUIwindow win) { return os::winIsVisible(win); }

bool WNDbringWindowToTop(GUIwindow win) { return os::winBringToTop(win); }

void WNDdelay(std::int32_t ms)
{
    if (ms <= 0)
        return;
    std::uint32_t start = os::tickCount();
    if (std::uint64_t(start) + std::uint64_t(ms) > UINT32_MAX)
        return;
    while (os::tickCount() - start < std::uint32_t(ms)) {
    }
}

bool WNDgetOS(GUIwindow, std::uint32_t code, std::uint32_t* out)
{
    if (!out || code < cursorSizeFirst || code > cursorSizeLast)
        return false;
    std::uint32_t cx = std::uint32_t(os::sysMetric(os::sm::cxCursor)), cy = std::uint32_t(os::sysMetric(os::sm::cyCursor));
    *out = (cx | widthMark) << 16 | (cy & 0xFFFF);
    return true;
}

}  // namespace klpw
