// The tip's own window and its two timers: see tooltip.h.
//
// The window is a borderless, topmost popup that never takes the activation. While only the delay
// runs it exists hidden and carries timer 2, so any field's window can start a delay without
// handling the timer itself; once shown it carries the watch (timer 101). At most one exists, and
// TOOLTIPstate::tipWindow names it; a tip window destroyed by other means is noticed and replaced.
#include <algorithm>

#include "fields/field.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "menus/popup.h"
#include "menus/services.h"
#include "menus/tooltip.h"
#include "menus/toolwindow.h"
#include "os/clock.h"
#include "os/dc.h"
#include "os/input.h"
#include "os/message.h"
#include "os/timer.h"
#include "os/update.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gdiscreen.h"
#include "platform/gditext.h"
#include "platform/shell.h"

namespace {

constexpr const char* tipClass = "ZvTooltip";
// Colour-table entries of the tip: its background, text and edges.
constexpr uint16_t colourBack = 24, colourText = 23, colourLight = 51, colourDark = 21;
// GDIgetScreenRect: the frame's client area, and the same less the docking areas.
constexpr uint32_t screenFrameClient = 128, screenFreeArea = 143;

// A point of the frame's client area on the screen, and back (no frame: the same point).
os::Point toScreen(qpoint p)
{
    os::Win f = APPframeWindow();
    return f ? os::winClientToScreen(f, os::Point{p.x, p.y}) : os::Point{p.x, p.y};
}

qpoint fromScreen(os::Point p)
{
    os::Win f = APPframeWindow();
    os::Point c = f ? os::winScreenToClient(f, p) : p;
    return qpoint{c.x, c.y};
}

bool inside(const qrect& r, qpoint p)
{
    return r.right > r.left && p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

bool alive()
{
    TOOLTIPstate& s = TOOLTIP();
    if (s.tipWindow && !os::winIsWindow(s.tipWindow))
        s.tipWindow = 0;
    return s.tipWindow != 0;
}

// The tip window's own object: the width its text is wrapped to and its line count, taken from the
// tip each time the window shows one (a live window is reused for the next tip).
class tooltipwnd {
public:
    void paint(os::Win win, os::Dc& dc) const;
    int32_t textWidth = 0;
    int lineCount = 1;
};

tooltipwnd& tipObject()
{
    static tooltipwnd object;
    return object;
}

void tooltipwnd::paint(os::Win win, os::Dc& dc) const
{
    const TOOLTIPstate& s = TOOLTIP();
    os::Rect c;
    os::winClientRect(win, c);
    GDIfillColour(dc, c, GDIcolourNumber(colourBack));
    GDIfillColour(dc, os::Rect{c.left, c.top, c.right, c.top + 1}, GDIcolourNumber(colourLight));
    GDIfillColour(dc, os::Rect{c.left, c.top, c.left + 1, c.bottom}, GDIcolourNumber(colourLight));
    GDIfillColour(dc, os::Rect{c.left, c.bottom - 1, c.right, c.bottom}, GDIcolourNumber(colourDark));
    GDIfillColour(dc, os::Rect{c.right - 1, c.top, c.right, c.bottom}, GDIcolourNumber(colourDark));
    std::string text = TOOLTIPtext();
    std::vector<std::string> lines{text};
    if (lineCount > 1)
        lines = TOOLTIPwrap(text, textWidth);
    os::Handle font = GDIcreateFont(&GDImenuFont, GDImenuFontStyle);
    os::Handle old = dc.selectObject(font);
    GDIsetTextColor(&dc, GDIcolourNumber(colourText));
    dc.setBkMode(os::BkTransparent);
    int32_t fontHeight = GDIfontHeight(&GDImenuFont);
    int32_t y = lines.size() > 1 ? 2 : (c.height() - fontHeight) / 2;
    for (const std::string& line : lines) {
        GDIdrawText(&dc, 2, y, line.data(), uint16_t(std::min<size_t>(line.size(), 255)), 0);
        y += s.lineHeight;
    }
    dc.selectObject(old);
    GDIdeleteObject(font);
}

// The watch of a shown tip: the cursor has left the control (not while a menu is tracked).
void watch()
{
    const TOOLTIPstate& s = TOOLTIP();
    if (MENUpopupShown() || s.state != TOOLTIPshown)
        return;
    if (!inside(s.request.rect, fromScreen(os::cursorPos())))
        TOOLTIPhide(false);
}

// A press on the tip ends it and goes to the window under it.
void passPress(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    os::Point screen = os::winClientToScreen(win, os::Point{int16_t(lp & 0xFFFF), int16_t((lp >> 16) & 0xFFFF)});
    TOOLTIPhide(true);
    os::Win under = os::winFromPoint(screen);
    if (!under || TOOLTIPisTipWindow(under))
        return;
    intptr_t screenLp = intptr_t((uint32_t(uint16_t(screen.y)) << 16) | uint16_t(screen.x));
    intptr_t hit = os::msgSend(under, os::msg::ncHitTest, 0, screenLp);
    if (hit == os::hit::client) {
        os::Point p = os::winScreenToClient(under, screen);
        os::msgPost(under, message, wp, intptr_t((uint32_t(uint16_t(p.y)) << 16) | uint16_t(p.x)));
    } else if (message == os::msg::lButtonDown) {
        os::msgPost(under, os::msg::ncLButtonDown, uintptr_t(hit), screenLp);
    }
}

intptr_t tipProc(os::Win win, uint32_t id, uintptr_t wp, intptr_t lp)
{
    switch (id) {
    case os::msg::paint: {
        os::PaintInfo info;
        if (os::Dc* dc = os::paintBegin(win, info)) {
            tipObject().paint(win, *dc);
            os::paintEnd(win, info);
        }
        return 0;
    }
    case os::msg::eraseBkgnd: return 1;
    case os::msg::mouseActivate: return os::ma::noActivate;
    case os::msg::timer:
        if (wp == TOOLTIPdelayTimer)
            TOOLTIPframeTimer();
        else if (wp == TOOLTIPwatchTimer)
            watch();
        return 0;
    case os::msg::lButtonDown:
    case os::msg::rButtonDown: passPress(win, id, wp, lp); return 0;
    default: return os::winDefProc(win, id, wp, lp);
    }
}

// The tip's window, made hidden when there is none.
os::Win tipWindow()
{
    TOOLTIPstate& s = TOOLTIP();
    if (alive())
        return s.tipWindow;
    os::ClassInfo existing;
    if (!os::classFind(tipClass, existing)) {
        os::ClassInfo info;
        info.name = tipClass;
        info.style = os::cs::saveBits;
        info.proc = tipProc;
        os::classRegister(info);
    }
    os::CreateInfo ci;
    ci.className = tipClass;
    ci.style = os::ws::popup;
    ci.exStyle = os::wsx::topmost | os::wsx::toolWindow;
    ci.width = 1, ci.height = 1;
    ci.parent = APPframeWindow();
    s.tipWindow = os::winCreate(ci);
    return s.tipWindow;
}

bool recentlyHidden()
{
    const TOOLTIPstate& s = TOOLTIP();
    return s.hiddenOnce && os::clockMs() - s.hideTime <= TOOLTIPrecentMs;
}

}  // namespace

void TOOLTIPstartDelay(os::Win window)
{
    TOOLTIPcancelDelay();
    TOOLTIPstate& s = TOOLTIP();
    os::Win carrier = tipWindow();
    if (!carrier)
        return;
    os::timerSet(carrier, TOOLTIPdelayTimer, TOOLTIPdelayMs);
    s.delayWindow = window;
    s.topAtDelay = window ? os::winRoot(window) : 0;
    s.delayPending = true;
}

void TOOLTIPcancelDelay()
{
    TOOLTIPstate& s = TOOLTIP();
    if (s.delayPending && alive())
        os::timerKill(s.tipWindow, TOOLTIPdelayTimer);
    s.delayPending = false;
    s.delayWindow = 0;
    s.topAtDelay = 0;
}

bool TOOLTIPshowNow()
{
    qrect client, free;
    if (const auto& frameClient = MNUserviceTable().frameClient) {
        client = free = frameClient();
    } else {
        GDIgetScreenRect(screenFrameClient, &client);
        GDIgetScreenRect(screenFreeArea, &free);
    }
    return TOOLTIPshow(client, free);
}

void TOOLTIPframeTimer()
{
    TOOLTIPstate& s = TOOLTIP();
    os::Win top = s.topAtDelay;
    bool pending = s.delayPending;
    TOOLTIPcancelDelay();
    // The window the delay began over must still be there and on top.
    if (pending && (!top || (os::winIsWindow(top) && os::winIsVisible(top))))
        TOOLTIPshowNow();
}

void TOOLTIPtrack(qpoint mouse, const TOOLTIPrequest* request, bool isToolbar, os::Win window)
{
    TOOLTIPstate& s = TOOLTIP();
    TOOLTIPcancelDelay();
    if (s.state == TOOLTIPshown) {
        if (inside(s.request.rect, mouse))
            return;
        TOOLTIPhide(false);
    }
    if (inside(s.lastRect, mouse))
        return;  // hidden by a key or a press over this control: not again until the mouse leaves
    s.lastRect = qrect{};
    if (!request || !TOOLTIPprepare(*request, isToolbar))
        return;
    if (recentlyHidden())
        TOOLTIPshowNow();
    else
        TOOLTIPstartDelay(window);
}

void TOOLTIPtrackToolbar(toolwindow& toolbar, qpoint local, qpoint origin, os::Win window)
{
    // The toolbar's coordinates, through the window's client area, to the frame's client area.
    auto toFrame = [&](qpoint p) {
        os::Point q{p.x + origin.x, p.y + origin.y};
        os::winMapPoints(window, APPframeWindow(), &q, 1);
        return qpoint{q.x, q.y};
    };
    qpoint mouse = toFrame(local);
    TOOLTIPrequest r;
    if (!TOOLTIPforToolbar(toolbar, local, r)) {
        TOOLTIPtrack(mouse, nullptr, true, window);
        return;
    }
    qpoint topLeft = toFrame(qpoint{r.rect.left, r.rect.top}), bottomRight = toFrame(qpoint{r.rect.right, r.rect.bottom});
    r.rect = qrect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    r.point = toFrame(r.point);
    TOOLTIPtrack(mouse, &r, true, window);
}

void TOOLTIPfieldMove(fldbasic* field, os::Win window, int32_t x, int32_t y)
{
    auto toFrame = [&](int32_t x, int32_t y) {
        os::Point q{x, y};
        os::winMapPoints(window, APPframeWindow(), &q, 1);
        return qpoint{q.x, q.y};
    };
    const qpoint mouse = toFrame(x, y);
    // A field in design mode shows no tips; the others answer the request when they have one.
    FLDtipRequest asked;
    asked.x = x;
    asked.y = y;
    if (field && !field->inDesign())
        field->eventProc(window, FLDmTooltip, FLDtipAsked, reinterpret_cast<intptr_t>(&asked), 0);
    if (!asked.ready) {
        TOOLTIPtrack(mouse, nullptr, false, window);
        return;
    }
    TOOLTIPrequest r;
    r.hasTooltip = true;
    r.text = asked.text;
    const qpoint topLeft = toFrame(asked.left, asked.top), bottomRight = toFrame(asked.right, asked.bottom);
    r.rect = qrect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    r.point = qpoint{mouse.x + TOOLTIPfieldOffset, mouse.y + TOOLTIPfieldOffset};
    if (asked.pointY >= 0)
        r.point = toFrame(x, asked.pointY);
    r.side = TOOLTIPbelow;
    TOOLTIPtrack(mouse, &r, false, window);
}

void TOOLTIPshowAt(const std::string& text, int32_t x, int32_t y, bool left)
{
    if (text.empty()) {
        TOOLTIPhide(false);
        return;
    }
    const qpoint at = fromScreen(os::Point{x, y});
    TOOLTIPrequest r;
    r.hasTooltip = true;
    r.text = text;
    r.point = at;
    r.rect = qrect{at.x, at.y, at.x, at.y};
    r.side = left ? TOOLTIPleft : TOOLTIPabove;
    if (TOOLTIPprepare(r, false))
        TOOLTIPshowNow();
}

void TOOLTIPtrackOff(qpoint point, os::Win window)
{
    os::Point q{point.x, point.y};
    os::winMapPoints(window, APPframeWindow(), &q, 1);
    TOOLTIPtrack(qpoint{q.x, q.y}, nullptr, true, window);
}

void TOOLTIPbarMove(os::Win frame, os::Point point, const std::string* title, const os::Rect& area, os::Point anchor,
                    int side)
{
    if (!title) {
        TOOLTIPtrack(qpoint{point.x, point.y}, nullptr, false, frame);
        return;
    }
    TOOLTIPrequest r;
    r.hasTooltip = true;
    r.text = *title;
    r.rect = qrect{area.left, area.top, area.right - 1, area.bottom - 1};
    r.point = qpoint{anchor.x, anchor.y};
    r.side = side;
    TOOLTIPtrack(qpoint{point.x, point.y}, &r, false, frame);
}

void TOOLTIPframeInput(uint32_t message) { TOOLTIPcancelOn(message); }

bool TOOLTIPisTipWindow(os::Win window) { return window && window == TOOLTIP().tipWindow; }

void TOOLTIPwindowShow()
{
    TOOLTIPstate& s = TOOLTIP();
    os::Win win = tipWindow();
    if (!win)
        return;
    tooltipwnd& object = tipObject();
    object.textWidth = s.window.right - s.window.left - 4;
    object.lineCount = s.lines;
    os::Point at = toScreen(qpoint{s.window.left, s.window.top});
    os::winMove(win, at.x, at.y, s.window.right - s.window.left, s.window.bottom - s.window.top, true);
    os::winShow(win, os::show::showNA);
    os::winInvalidateRect(win, nullptr, false);
    os::timerSet(win, TOOLTIPwatchTimer, TOOLTIPwatchMs);
}

void TOOLTIPwindowClose()
{
    TOOLTIPstate& s = TOOLTIP();
    if (alive()) {
        os::timerKill(s.tipWindow, TOOLTIPwatchTimer);
        os::timerKill(s.tipWindow, TOOLTIPdelayTimer);
        os::winDestroy(s.tipWindow);
    }
    s.tipWindow = 0;
}
