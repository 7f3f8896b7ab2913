// Window objects: the geometry of window kinds and of objects, titles, icons, showing, minimising,
// maximising and restoring, redrawing, the window-level events and the frame's notices. See
// xwnd.h; creation, the lists and their order are in xwnd.cpp.
#include "platform/xwnd.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/appevent.h"
#include "core/queue.h"
#include "core/services.h"
#include "os/display.h"
#include "os/input.h"
#include "os/update.h"
#include "platform/displaysettings.h"
#include "platform/framebar.h"
#include "platform/services.h"
#include "platform/shell.h"
#include "platform/wndpaint.h"
#include "platform/wobproc.h"

namespace {

const PLATservices& plat() { return PLATserviceTable(); }

os::Win frameWindow() { return APPshell().frame; }

int frameKind(uint16_t kind) { return kind & 0xF; }

bool isPalette(uint16_t kind) { return frameKind(kind) == 4 || frameKind(kind) == 6; }

void listChanged()
{
    WNDwindowBar::the().rebuild(true);  // the window bar follows the window list
    SVCtell(plat().windows.listChanged);
}

int32_t rootKind(const xwnd* o) { return o->rootField && plat().fields.kind ? plat().fields.kind(o->rootField) : 0; }

qrect toQ(const os::Rect& r) { return qrect{r.left, r.top, r.right, r.bottom}; }

// A kind 1 window with caption and sizing frame leaves the sizing border out of its frame.
bool givesBackSizingFrame(uint16_t kind)
{
    return frameKind(kind) == 1 && (kind & XWNDcaption) && (kind & XWNDsizable);
}

// The frame of a kind: how far the window rectangle reaches beyond the client rectangle.
os::Rect frameOf(uint16_t kind)
{
    os::Rect probe{0, 0, 100, 100};
    os::Rect w = os::winRectForClient(probe, XWNDstyleOfKind(kind, false), XWNDstyleOfKind(kind, true));
    if (givesBackSizingFrame(kind)) {
        w.right -= os::sysMetric(os::sm::cxFrame);
        w.bottom -= os::sysMetric(os::sm::cyFrame);
    }
    return os::Rect{probe.left - w.left, probe.top - w.top, w.right - probe.right, w.bottom - probe.bottom};
}

bool live(const xwnd* o) { return XWNDisObject(o) && o->window; }

}  // namespace

// ---- geometry of kinds

uint32_t XWNDstyleOfKind(uint16_t kind, bool extended)
{
    int frame = frameKind(kind);
    if (extended) {
        uint32_t ex = 0;
        if (frame == 0)
            ex |= os::wsx::windowEdge;
        if (isPalette(kind))
            ex |= os::wsx::toolWindow;
        if (kind & XWNDcontextHelp)
            ex |= os::wsx::contextHelp;
        return ex;
    }
    uint32_t style = os::ws::child | os::ws::clipSiblings | os::ws::clipChildren;
    switch (frame) {
    case 0: style |= os::ws::caption; break;
    case 1: style |= (kind & XWNDcaption) ? os::ws::caption : os::ws::dlgFrame; break;
    case 2: style |= os::ws::border; break;
    case 4:
    case 6: style |= (kind & XWNDcaption) ? os::ws::caption : os::ws::border; break;
    default: break;
    }
    if (kind & XWNDsysMenu)
        style |= os::ws::sysMenu;
    if (kind & XWNDsizable)
        style |= os::ws::thickFrame;
    if (kind & XWNDmaxBox)
        style |= os::ws::maximizeBox;
    if (kind & XWNDminBox)
        style |= os::ws::minimizeBox;
    return style;
}

qrect XWNDwindowRectFromClient(uint16_t kind, const qrect& client)
{
    os::Rect f = frameOf(kind);
    return qrect{client.left - f.left, client.top - f.top, client.right + f.right, client.bottom + f.bottom};
}

qrect XWNDclientRectFromWindow(uint16_t kind, const qrect& window)
{
    os::Rect f = frameOf(kind);
    return qrect{window.left + f.left, window.top + f.top, window.right - f.right, window.bottom - f.bottom};
}

qrect XWNDwindowRectOf(os::Win window, bool relative, bool caption)
{
    os::Rect r;
    if (relative && os::winParent(window))
        os::winRectInParent(window, r);
    else if (os::winRect(window, r))
        r = os::Rect{0, 0, r.width(), r.height()};
    qrect q = toQ(r);
    if (caption) {
        int32_t shift = os::sysMetric(os::sm::cyCaption) - os::sysMetric(os::sm::cySmCaption);
        q.top += shift;
        q.bottom += shift;
    }
    return q;
}

int XWNDgetWindowText(os::Win window, strxxx& out)
{
    std::string text = os::winText(window);
    if (text.size() > 256)
        text.resize(256);
    out.set(text.data(), int(text.size()), STRtagOs);
    return out.length();
}

os::Win XWNDactiveHwnd() { return APPswitchState().embedded ? frameWindow() : os::activeGet(); }

bool XWNDactiveIsOther() { return XWNDactiveHwnd() != frameWindow(); }

// ---- geometry of objects

void XWNDsetRectEx(xwnd* o, const qrect* r, uint8_t repaint)
{
    if (!live(o) || !r)
        return;
    if (!o->minimised && !o->sizeFrozen) {
        o->normalWidth = r->right - r->left;
        o->normalHeight = r->bottom - r->top;
    }
    os::winMove(o->window, r->left, r->top, r->right - r->left, r->bottom - r->top, repaint != 0);
    if (o->minimised)
        XWNDupdateCaptions();
}

void XWNDsetRect(xwnd* o, const qrect* r) { XWNDsetRectEx(o, r, 0); }

void XWNDsetClientRect(xwnd* o, const qrect* r)
{
    if (!live(o) || !r)
        return;
    qrect want = XWNDwindowRectFromClient(o->kind, *r), now;
    XWNDgetWindowRect(o, now);
    if (std::memcmp(&want, &now, sizeof want) != 0)
        XWNDsetRectEx(o, &want, 1);
}

void XWNDgetWindowRect(xwnd* o, qrect& out)
{
    os::Rect r;
    out = live(o) && os::winRectInParent(o->window, r) ? toQ(r) : qrect{};
}

void XWNDgetClientRect(xwnd* o, qrect& out)
{
    XWNDgetWindowRect(o, out);
    if (live(o) && !o->minimised)
        out = XWNDclientRectFromWindow(o->kind, out);
}

void XWNDgetNormalRect(xwnd* o, qrect& out)
{
    os::Placement p;
    if (live(o) && o->minimised && os::winGetPlacement(o->window, p))
        out = toQ(p.normal);
    else
        XWNDgetWindowRect(o, out);
}

void XWNDgetNormalClientRect(xwnd* o, qrect& out)
{
    XWNDgetNormalRect(o, out);
    if (live(o))
        out = XWNDclientRectFromWindow(o->kind, out);
}

void XWNDcascadeRect(xwnd* o, const qrect& area, qrect& out)
{
    int32_t step = os::sysMetric(os::sm::cyCaption);
    if (o && (o->kind & XWNDsizable))
        step += os::sysMetric(os::sm::cyFrame);
    step = std::max(step, 1);
    int32_t slots = std::clamp((area.bottom - area.top) / 3 / step, 6, 20);
    int32_t band = (slots + 1) * step;
    // Bands from one band left of the area; the first free slot of the first band that has one.
    for (int32_t start = area.left - band;; start += band) {
        std::vector<bool> used(size_t(slots + 1), false);
        for (xwnd* w = nullptr; XWNDnextWindow(w);) {
            qrect r;
            if (w == o)
                continue;
            XWNDgetWindowRect(w, r);
            bool meets = r.left < area.right && r.right > area.left && r.top < area.bottom && r.bottom > area.top;
            if (!meets || r.left < start + 2 - step || r.left > start + band)
                continue;
            int32_t slot = (r.top - area.top) / step;
            if (slot >= 0 && slot <= slots)
                used[size_t(slot)] = true;
        }
        for (int32_t slot = 0; slot <= slots; ++slot)
            if (!used[size_t(slot)]) {
                out = qrect{area.left + slot * step, area.top + slot * step, area.right - (slots - slot) * 12,
                            area.bottom - (slots - slot) * 12};
                out.right = std::max(out.right, out.left + 1);
                out.bottom = std::max(out.bottom, out.top + 1);
                return;
            }
        if (start > area.right + 64 * band) {  // every band taken: the area itself
            out = area;
            return;
        }
    }
}

void XWNDframeRectToClient(xwnd* o, qrect& r)
{
    if (!live(o))
        return;
    os::Point p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    os::winMapPoints(frameWindow(), o->window, p, 2);
    r = qrect{p[0].x, p[0].y, p[1].x, p[1].y};
}

// ---- title and icon

void XWNDsetTitle(xwnd* o, const strxxx& text)
{
    if (!live(o))
        return;
    str255 title(text);
    if (isPalette(o->kind)) {
        if (o->kind & XWNDcaption) {
            if (!o->title)
                o->title = new str255;
            *o->title = title;
        } else {
            title.set("", STRtagOs);
        }
    }
    os::winSetText(o->window, title.cstring(STRtagOs));
    listChanged();
}

int16_t XWNDgetTitle(xwnd* o, strxxx& out)
{
    out.set("", STRtagOs);
    if (!live(o))
        return 0;
    std::string text = os::winText(o->window);
    if (text.size() > 255)
        text.resize(255);
    out.set(text.data(), int(text.size()), STRtagOs);
    return int16_t(out.length());
}

void XWNDsetIcon(xwnd* o, int32_t iconId)
{
    if (!XWNDisObject(o))
        return;
    if (iconId == 0 && (o->id == 400 || o->id == 401 || o->id == XWNDinstanceWindowId))
        iconId = 2006;
    if (iconId == o->iconId)
        return;
    o->iconId = iconId;
    const SHELLwindows& w = plat().windows;
    void* library = o->rootField && plat().fields.libraryOf ? plat().fields.libraryOf(o->rootField) : nullptr;
    intptr_t previous = o->iconHandle;
    // The window layer's icons when it is there, else the platform's own cache.
    o->iconHandle = w.windowIcon ? w.windowIcon(iconId, library) : intptr_t(ICNwindowIcon(iconId, library, false));
    if (o->window)
        os::msgSend(o->window, os::msg::setIcon, 0, o->iconHandle);
    if (previous && w.windowIcon)
        SVCtell(w.releaseWindowIcon, previous);
    else if (previous)
        ICNreleaseWindowIcon(os::Handle(previous));
}

// ---- showing and states

void XWNDshow(xwnd* o, uint8_t show)
{
    if (!live(o) || os::winIsVisible(o->window) == (show != 0))
        return;
    os::winShow(o->window, show ? os::show::showNA : os::show::hide);
    if (o->rootField && rootKind(o) != XWNDtoolbarKind)
        listChanged();
}

void XWNDshowInactive(xwnd* o)
{
    if (!live(o))
        return;
    os::winShow(o->window, os::show::showNA);
    if (o->rootField && rootKind(o) != XWNDtoolbarKind)
        listChanged();
}

void XWNDshowOnTop(xwnd* o)
{
    if (!live(o))
        return;
    os::winSetPos(o->window, os::swp::top, 0, 0, 0, 0,
                  os::swp::noMove | os::swp::noSize | os::swp::noActivate | os::swp::showWindow);
}

uint8_t XWNDisVisible(xwnd* o) { return live(o) && os::winIsVisible(o->window) ? 1 : 0; }
uint8_t XWNDisZoomed(xwnd* o) { return live(o) && os::winIsZoomed(o->window) ? 1 : 0; }

void XWNDminimize(xwnd* o, uint8_t command)
{
    if (!live(o))
        return;
    o->minimised = 1;
    // Kept inside the work area (each axis moved by the least amount).
    os::Rect work = os::displayWorkArea(), screen;
    os::winRect(0, screen);
    if (work != screen && frameWindow()) {
        os::Rect r;
        os::winRect(o->window, r);
        int32_t dx = r.left < work.left ? work.left - r.left : r.right > work.right ? work.right - r.right : 0;
        int32_t dy = r.top < work.top ? work.top - r.top : r.bottom > work.bottom ? work.bottom - r.bottom : 0;
        if (dx || dy) {
            os::Rect in;
            os::winRectInParent(o->window, in);
            os::winMove(o->window, in.left + dx, in.top + dy, in.width(), in.height(), true);
        }
    }
    for (xwnd* w = o->next; w; w = w->next)
        if (!w->closed && w->window && os::winIsVisible(w->window) && !w->minimised) {
            XWNDbringToFront(w, 1, 0);
            break;
        }
    XWNDsendToBack(o, 0);
    XWNDupdateCaptions();
    if (command) {
        os::msgSend(o->window, os::msg::sysCommand, os::sc::minimize, 0);
        if (XWNDisObject(o) && o->window && !os::winIsIconic(o->window))
            os::winShow(o->window, os::show::minNoActive);
    }
}

void XWNDmaximize(xwnd* o, uint8_t synchronous)
{
    if (!live(o))
        return;
    o->minimised = 0;
    if (!synchronous) {
        os::msgPost(o->window, os::msg::sysCommand, os::sc::maximize, 0);
        return;
    }
    os::Win capture = WNDgetCapture(1);
    if (capture)
        WNDreleaseCapture(1);
    os::msgSend(o->window, os::msg::sysCommand, os::sc::maximize, 0);
    if (capture && os::winIsWindow(capture))
        WNDsetCapture(capture, 1);
}

void XWNDrestore(xwnd* o, uint8_t command, uint8_t post)
{
    if (!live(o))
        return;
    if (o->minimised) {
        o->minimised = 0;
        XWNDupdateCaptions();
    }
    if (!command)
        return;
    o->restoreRequest = 1;
    if (post)
        os::msgPost(o->window, os::msg::sysCommand, os::sc::restore, 0);
    else
        os::msgSend(o->window, os::msg::sysCommand, os::sc::restore, 0);
}

void XWNDsetSizable(xwnd* o, uint8_t on)
{
    if (!live(o) || !(o->kind & XWNDsizable))
        return;
    auto style = uint32_t(os::winGetLong(o->window, os::wl::style));
    uint32_t want = on ? style | os::ws::thickFrame : style & ~os::ws::thickFrame;
    if (want == style)
        return;
    os::winSetLong(o->window, os::wl::style, intptr_t(want));
    os::winSetPos(o->window, 0, 0, 0, 0, 0,
                  os::swp::noMove | os::swp::noSize | os::swp::noZOrder | os::swp::noActivate | os::swp::frameChanged);
}

void XWNDsetOwner(xwnd* o, fldbasic* owner, uint8_t instanceBound)
{
    if (!XWNDisObject(o))
        return;
    o->owner = owner;
    o->instanceBound = instanceBound;
}

void XWNDredraw(xwnd* o)
{
    if (!live(o))
        return;
    os::winUpdate(o->window);
    os::winEnumChildren(
        o->window, [](os::Win w) { return os::winUpdate(w), true; }, true);
    if (o->rootField)
        SVCtell(plat().fields.doPendingRedraws, o->rootField);
}

void XWNDredrawAll()
{
    XWNDredrawDocks();
    std::vector<std::pair<xwnd*, uint32_t>> all;
    for (xwnd* o = XWNDfloatingHead(); o; o = o->next)
        if (!o->closed)
            all.emplace_back(o, o->serial);
    for (xwnd* o = XWNDnormalHead(); o; o = o->next)
        if (!o->closed)
            all.emplace_back(o, o->serial);
    for (auto [o, serial] : all)
        if (REGisLive(o, XWNDtag, serial))
            XWNDredraw(o);
}

// ---- window-level events

namespace {

intptr_t hitCursor(int hit)
{
    switch (hit) {
    case os::hit::left:
    case os::hit::right: return os::cur::sizeWE;
    case os::hit::top:
    case os::hit::bottom: return os::cur::sizeNS;
    case os::hit::topLeft:
    case os::hit::bottomRight: return os::cur::sizeNWSE;
    case os::hit::topRight:
    case os::hit::bottomLeft: return os::cur::sizeNESW;
    default: return os::cur::arrow;
    }
}

// A click on the frame of a window object: 8 down, 9 up, 10 double click. Answers whether the
// event counts as handled.
bool frameClick(xwnd* o, qappevent& e)
{
    int hit = int16_t(e.commandId);
    constexpr int32_t noPoint = -32767;
    if (e.code == APPEVframeButtonDown) {
        if (e.x == noPoint && e.y == noPoint)
            return true;
        bool button =
            hit == os::hit::minButton || hit == os::hit::maxButton || hit == os::hit::close || hit == os::hit::help;
        if (!button && !(os::keyState(os::vk::lButton) & 0x8000))
            return true;
    }
    if (hit == os::hit::sysMenu && e.clickFlags[1])
        hit = os::hit::border;
    os::cursorSetShape(hitCursor(hit));
    os::Point screen = os::winClientToScreen(frameWindow(), os::Point{e.x, e.y});
    intptr_t lp = os::longFromPoint(screen);
    if (e.code == APPEVframeButtonDown && hit == os::hit::sysMenu && isPalette(o->kind) &&
        plat().frame.toolFrameButtonDown) {
        plat().frame.toolFrameButtonDown(o->window, uintptr_t(hit), lp);
        return true;
    }
    uint32_t message = e.code == APPEVframeButtonDown ? os::msg::ncLButtonDown
                       : e.code == APPEVframeButtonUp ? os::msg::ncLButtonUp
                                                      : os::msg::ncLButtonDblClk;
    os::winDefProc(o->window, message, uintptr_t(hit), lp);
    XWNDraiseFloating();
    return true;
}

}  // namespace

void XWNDhandleEvent(xwnd* o, qappevent& e, qevent*& slot)
{
    if (!live(o) || o->closed || slot)
        return;
    bool handled = true;
    switch (e.code) {
    case APPEVframeActivated:
    case APPEVframeDeactivated:
        XWNDsetCaptionActive(o, e.code == APPEVframeActivated);
        XWNDupdateCaptions();
        if (e.code == APPEVframeActivated && XWNDisObject(o) && o->window)
            os::focusSet(o->window);
        break;
    case APPEVframeButtonDown:
    case APPEVframeButtonUp:
    case APPEVframeDoubleClick: handled = frameClick(o, e); break;
    case APPEVmouseOverFrame:
    case APPEVframeNotice28:
    case APPEVframeNotice29: break;
    case APPEVwindowRestore:
    case APPEVwindowMaximise: XWNDsetSizable(o, e.code == APPEVwindowRestore); break;
    default: handled = false; break;
    }
    if (handled)
        EVTassignOwned(slot, &EVTemptyEvent);
}

// ---- the frame's notices

void XWNDframeSized(int32_t width, int32_t height)
{
    std::vector<std::pair<xwnd*, uint32_t>> zoomed;
    for (xwnd* o = nullptr; XWNDnextWindow(o);)
        if (o->window && os::winIsZoomed(o->window))
            zoomed.emplace_back(o, o->serial);
    for (auto [o, serial] : zoomed)
        if (REGisLive(o, XWNDtag, serial) && o->window) {
            qrect r = XWNDwindowRectFromClient(o->kind, qrect{0, 0, width, height});
            os::winSetPos(o->window, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                          os::swp::noZOrder | os::swp::noActivate);
        }
}

void XWNDframeRestored()
{
    std::vector<std::pair<xwnd*, uint32_t>> zoomed;
    for (xwnd* o = nullptr; XWNDnextWindow(o);)
        if (o->window && os::winIsZoomed(o->window))
            zoomed.emplace_back(o, o->serial);
    for (auto [o, serial] : zoomed)
        if (REGisLive(o, XWNDtag, serial))
            (new qappevent(APPEVrestoredFromMaximised, o))->run();
}

void XWNDframeFocus(os::Win lostFocus)
{
    xwnd* top = XWNDtopWindow();
    if (!live(top) || top->closed)
        return;
    if (lostFocus && os::winIsChild(top->window, lostFocus)) {
        os::focusSet(lostFocus);
        return;
    }
    XWNDsetFocus(top);
}

// ---- text

char* STRtrimSpacesInPlace(char* text)
{
    while (*text == ' ')
        ++text;
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ')
        text[--n] = 0;
    return text;
}
