// platform/smallcaption: small-caption frames and the decimal scaling.
#include "platform/smallcaption.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/texts.h"
#include "os/dc.h"
#include "os/display.h"
#include "os/input.h"
#include "os/message.h"
#include "os/update.h"
#include "os/objects.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "platform/services.h"
#include "platform/wobproc.h"
#include "platform/xwnd.h"

namespace {

// Replaces the system's non-client handling for windows with a low caption: SCFnonClientMessage
// reserves the caption's space, repaints it when activation or title changes, and opens the small
// menu. Layout, hit test and painting take their measures from the same three system metrics, so a
// change to one of them must be matched in the others. A menu choice travels as a command message
// back to the window, which posts it on as a system command. Sizable windows leave their sizing
// frame to the default procedure, called with the dialog-frame style bit off. The decimal scaling
// stands apart from all this.
constexpr uint8_t faceSize = 7, swissVariable = 34;
constexpr uint16_t linePenPattern = 20;
constexpr uint32_t lineColour = GDIcolourNumber(6);

// Lives at file scope because it links two separate calls: SCFnonClientMessage sets it when the
// command arrives, and SCFshowMenu clears it before and after the menu.
bool chosen = false;  // a command of the small menu was chosen

int32_t captionHeight() { return os::sysMetric(os::sm::cySmCaption); }
// At least 1, so that the border hit test and the outline keep a pixel to work with even if the
// metric is 0.
int32_t borderWidth() { return std::max(1, os::sysMetric(os::sm::cxBorder)); }
int32_t frameWidth() { return os::sysMetric(os::sm::cxFrame); }

bool thick(os::Win win) { return os::winStyle(win) & os::ws::thickFrame; }
bool closeBoxOf(const xwnd* o) { return o && (o->kind & XWNDsysMenu); }

std::string textOf(int number, const char* fallback)
{
    str255 t;
    const int n = RESloadString(number, t);
    // An empty or missing text gives the fallback, so menu lines and the font name are not left
    // blank.
    return n > 0 ? std::string(reinterpret_cast<const char*>(t.chars()), size_t(n)) : fallback;
}

// Runs the default handling with the dialog-frame bit off, so that the system draws no caption of
// its own over the small one.
intptr_t withoutDialogFrame(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    // The full style is saved and written back after the default handling; a window without the
    // bit has its style left alone.
    const uint32_t style = os::winStyle(win);
    if (style & os::ws::dlgFrame)
        os::winSetLong32(win, os::wl::style, style & ~os::ws::dlgFrame);
    const intptr_t answer = os::winDefProc(win, message, wp, lp);
    if (style & os::ws::dlgFrame)
        os::winSetLong32(win, os::wl::style, style);
    return answer;
}

void paint(os::Win win)
{
    xwnd* o = WOBobjectOfWindow(win, false);
    // The caption lies outside the client area, so the context of the whole window is needed, and
    // it has to be released on the same path.
    os::Dc* dc = os::winGetWindowDc(win);
    if (!dc)
        return;
    SCFpaintCaption(win, *dc, o && o->captionActive, thick(win));
    os::winReleaseDc(win, dc);
}

}  // namespace

os::Rect SCFclientRect(const os::Rect& w, bool thickFrame, int32_t captionHeight, int32_t border, int32_t frame)
{
    // With caption 18, border 1 and frame 4, the window (100,100,300,200) gives the client
    // (104,122,296,196) when sizable and (101,119,299,199) otherwise.
    if (thickFrame)
        return os::Rect{w.left + frame, w.top + frame + captionHeight, w.right - frame, w.bottom - frame};
    return os::Rect{w.left + border, w.top + captionHeight + border, w.right - border, w.bottom - border};
}

int SCFhitTest(const os::Rect& w, os::Point p, bool thickFrame, bool closeBox, int32_t captionHeight, int32_t border,
               int32_t frame)
{
    const int32_t inset = thickFrame ? frame : border;
    const int32_t top = w.top + inset;
    // The caption band is tested before anything else, for both window types. With left 100,
    // border 1 and caption height 18, the close box takes x from 101 to 118 and the caption begins
    // at 119.
    if (p.y >= top && p.y < top + captionHeight && p.x >= w.left + inset && p.x < w.right) {
        if (closeBox && p.x < w.left + inset + captionHeight)
            return os::hit::sysMenu;
        return os::hit::caption;
    }
    if (thickFrame)
        return -1;
    // Must come before the edge test, whose comparisons are also true for points outside the
    // window.
    if (!w.contains(p.x, p.y))
        return os::hit::nowhere;
    const bool edge = p.x < w.left + border || p.x >= w.right - border || p.y < w.top + border ||
                      p.y >= w.bottom - border;
    return edge ? os::hit::border : os::hit::client;
}

double SCFscaleDecimals(double value, int a, int b)
{
    // The common steps down come from a table; the rest are computed.
    static const double down[15] = {1,    1e-1, 1e-2,  1e-3,  1e-4,  1e-5,  1e-6, 1e-7,
                                    1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14};
    if (value == 0 || a == b)
        return value;
    // A positive d moves the point left: 5.0 with a 0 and b 2 gives 5.0 * down[2] = 0.05. With a 3
    // and b 0, d is -3 and the power gives a factor of 1000. d is not 0 here, so down[0] only
    // keeps index and exponent equal.
    const int d = b - a;
    if (d >= 1 && d <= 14)
        return value * down[d];
    return value * std::pow(10.0, double(a - b));
}

os::Rect SCFwindowRect(os::Win win, bool thickFrame, bool screen)
{
    os::Rect r;
    if (!os::winRect(win, r))
        return {};
    // A window context has its origin at the window's own corner, so painting needs the rectangle
    // moved to 0,0.
    if (!screen)
        r = os::Rect{0, 0, r.width(), r.height()};
    if (thickFrame)
        r = os::inset(r, frameWidth());
    return r;
}

void SCFpaintCaption(os::Win win, os::Dc& dc, bool active, bool thickFrame)
{
    const xwnd* o = WOBobjectOfWindow(win, false);
    const os::Rect w = SCFwindowRect(win, thickFrame, false);
    const int32_t b = borderWidth(), h = captionHeight();
    const os::Rect band{w.left + b, w.top + b, w.right - b, w.top + b + h};
    const uint32_t face = active ? os::sysColor(os::sys::activeCaption) : os::sysColor(os::sys::inactiveCaption);
    os::Handle fill = os::createSolidBrush(face);
    dc.fillRect(band, fill);
    os::deleteObject(fill);
    int32_t titleLeft = band.left;
    if (closeBoxOf(o)) {
        // The close box: a light grey square with a white bar and its grey shadow.
        const os::Rect box{band.left - 1, band.top - 1, band.left + h, band.bottom};
        os::Handle pen = os::stockObject(os::StockBlackPen), light = os::stockObject(os::StockLightGrayBrush);
        os::Handle oldPen = dc.selectObject(pen), oldBrush = dc.selectObject(light);
        dc.rectangle(box);
        // For h = 18 the box is 19 pixels square and third is 7, which leaves a bar 5 high and 11
        // wide. A very low caption can leave no bar, hence the test before it is drawn.
        const int32_t third = h / 3 + 1;
        const os::Rect bar{box.left + 4, box.top + third, box.right - 4, box.bottom - third};
        dc.selectObject(os::stockObject(os::StockWhiteBrush));
        if (!bar.empty())
            dc.rectangle(bar);
        os::Handle grey = os::stockObject(os::StockGrayBrush);
        // One column at the right and one row below, both shifted by a pixel, look like the bar's
        // shadow cast down and to the right.
        dc.fillRect(os::Rect{bar.right, bar.top + 1, bar.right + 1, bar.bottom + 1}, grey);
        dc.fillRect(os::Rect{bar.left + 1, bar.bottom, bar.right + 1, bar.bottom + 1}, grey);
        // Only the brush found at the start is restored; the light and white ones are stock
        // objects and are not deleted.
        dc.selectObject(oldBrush);
        dc.selectObject(oldPen);
        titleLeft = box.right;
    }
    str255 title;
    // Without a window object the title stays empty, and the band is painted without text.
    if (o)
        XWNDgetTitle(const_cast<xwnd*>(o), title);
    if (title.length() > 0 && titleLeft < band.right) {
        qfnt f;
        const std::string faceName = textOf(SCFfaceText, "Liberation Sans");
        GDIsetFontName(&f, faceName.data(), uint16_t(faceName.size()));
        f.size = faceSize;
        f.pitchAndFamily = swissVariable;
        os::Handle font = GDIcreateFont(&f, 0);
        os::Handle old = dc.selectObject(font);
        dc.setBkColor(face);
        dc.setBkMode(os::BkTransparent);
        dc.setTextColor(os::sysColor(active ? os::sys::captionText : os::sys::inactiveCaptionText));
        // Centred in the band's height, cut at its right edge.
        const int32_t top = band.top + (h - GDIfontPart(&f, 0, eGDIfontHeight)) / 2;
        // The clip is confined to this save and restore, where -1 means the latest saved state.
        // The font was selected before the save, so it is put back separately, and before it is
        // deleted.
        dc.saveState();
        dc.intersectClip(os::Rect{titleLeft, band.top, band.right, band.bottom});
        GDIdrawText(&dc, titleLeft + 2, top, reinterpret_cast<const char*>(title.chars()),
                    uint16_t(title.length()), 0);
        dc.restoreState(-1);
        dc.selectObject(old);
        GDIdeleteObject(font);
    }
    // The line under the band, and for a window without a sizing frame its outline.
    const int32_t pw = (b % 2) ? b : b + 1;
    os::Handle pen = GDIcreatePenStyle(pw, lineColour, linePenPattern);
    os::Handle oldPen = dc.selectObject(pen);
    if (!thickFrame) {
        // Right and bottom are exclusive, so the last visible pixels are at -1; the fifth point
        // closes the outline.
        const os::Point outline[5] = {{w.left, w.top}, {w.right - 1, w.top}, {w.right - 1, w.bottom - 1},
                                      {w.left, w.bottom - 1}, {w.left, w.top}};
        dc.polyline(outline, 5);
    }
    // Keeps the whole line inside the band: width 1 puts it at bottom - 1, width 3 at bottom - 2,
    // covering the band's last three rows.
    const int32_t y = band.bottom - (pw + 1) / 2;
    dc.moveTo(band.left, y);
    dc.lineTo(band.right, y);
    dc.selectObject(oldPen);
    GDIdeleteObject(pen);
}

bool SCFhitTest(os::Win win, int32_t x, int32_t y, bool thickFrame, int& code)
{
    os::Rect w;
    if (!os::winRect(win, w))
        return false;
    const int hit = SCFhitTest(w, os::Point{x, y}, thickFrame, closeBoxOf(WOBobjectOfWindow(win, false)),
                               captionHeight(), borderWidth(), frameWidth());
    // A negative code means that the system decides; the caller's code is then left unchanged.
    if (hit < 0)
        return false;
    code = hit;
    return true;
}

bool SCFmenuChosen() { return chosen; }

void SCFshowMenu(os::Win win)
{
    const xwnd* o = WOBobjectOfWindow(win, false);
    std::vector<WOBmenuLine> lines;
    auto add = [&](uint32_t command, int text, const char* fallback) {
        WOBmenuLine line;
        line.command = command;
        // Command 0 makes a line without text. The test also keeps its null fallback from reaching
        // a std::string, which must not be built from a null pointer.
        line.text = command ? textOf(text, fallback) : std::string();
        lines.push_back(line);
    };
    add(os::sc::move, SCFmoveText, "&Move");
    if (thick(win) || (o && (o->kind & XWNDsizable)))
        add(os::sc::size, SCFsizeText, "&Size");
    add(0, 0, nullptr);
    add(os::sc::close, SCFcloseText, "&Close");
    const auto& track = PLATserviceTable().frame.trackSystemMenu;
    if (!track)
        return;
    const os::Point origin = os::winClientToScreen(win, os::Point{0, 0});
    chosen = false;
    // Two rounds at most: a command ends the loop at once, and so does a pointer that is no longer
    // on the close box.
    for (int shown = 0; shown < 2; ++shown) {
        const uint32_t command = track(win, lines, origin);
        if (command) {
            os::msgSend(win, os::msg::command, command, 0);
            break;
        }
        // Closed without a choice while the pointer rests on the close box: once more.
        int hit = 0;
        const os::Point at = os::cursorPos();
        // The order matters: the second round stops without a hit test, and hit is read only after
        // SCFhitTest has filled it.
        if (shown || !SCFhitTest(win, at.x, at.y, thick(win), hit) || hit != os::hit::sysMenu)
            break;
    }
    chosen = false;
}

intptr_t SCFnonClientMessage(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    const bool sizable = thick(win);
    xwnd* o = WOBobjectOfWindow(win, false);
    // Handled before the object test because it needs only the style and the rectangle, so a
    // window without an object gets the same layout.
    if (message == os::msg::ncCalcSize) {
        // With wp set, lp points to the larger structure whose first rectangle is the one to
        // change; otherwise lp is the rectangle itself.
        os::Rect* r = wp ? &reinterpret_cast<os::NcCalc*>(lp)->rect[0] : reinterpret_cast<os::Rect*>(lp);
        if (!r)
            return 0;
        if (!sizable) {
            *r = SCFclientRect(*r, false, captionHeight(), borderWidth(), frameWidth());
            return 0;
        }
        // Only the caption is taken off here; the default handling then takes off the sizing
        // frame, without adding a caption of its own.
        r->top += captionHeight();
        return withoutDialogFrame(win, message, wp, lp);
    }
    if (!o)
        return os::winDefProc(win, message, wp, lp);
    switch (message) {
    case os::msg::ncActivate:
        // Stored before the fall-through, because paint reads it to choose the colours.
        o->captionActive = wp != 0;
        [[fallthrough]];
    case os::msg::ncPaint:
    case os::msg::setText: {
        // Default handling runs before paint, so the small caption ends up on top of what the
        // system draws. A window without a sizing frame needs none for activation and painting.
        const intptr_t answer = message == os::msg::setText ? os::winDefProc(win, message, wp, lp)
                                : sizable                   ? withoutDialogFrame(win, os::msg::ncPaint, 1, 0)
                                                            : 0;
        paint(win);
        return message == os::msg::ncActivate ? 1 : answer;
    }
    case os::msg::ncLButtonDown:
    case os::msg::sysChar: SCFshowMenu(win); return 0;
    case os::msg::command:
        // Windows uses the low four bits of a system command itself, so they are masked off for
        // the comparison: 0xF012 counts as 0xF010, move. The full value is what gets posted.
        switch (uint32_t(wp) & 0xFFF0) {
        case os::sc::size:
        case os::sc::move:
        case os::sc::minimize:
        case os::sc::maximize:
        case os::sc::close:
        case os::sc::restore:
            chosen = true;
            // Posted, not sent, so the system command runs from the message queue after this call
            // has returned.
            os::msgPost(win, os::msg::sysCommand, wp, 0);
            return 1;
        default: return 0;
        }
    default: return os::winDefProc(win, message, wp, lp);
    }
}
