// platform/framebar: the frame window's own furniture, drawn in its non-client area so that the
// client area where the application's windows live is not disturbed: the status line (one line
// of text in the status font, with a size grip at its right end) below the client area, and the
// window bar (an entry with icon and title per open window, which brings that window to the
// front when clicked) above or below it. From top to bottom under the menu bar: a top bar, the
// client area, a bottom bar, the status line.
// UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/strings.h"
#include "os/region.h"
#include "os/window.h"

namespace os {
class Dc;
}

struct xwnd;

class fldbasic;

// The frame's program-wide furniture state, one object for the whole run: the status line (its
// shown flag, font, height and text) and the help state (its flags, and the field highlighted
// while context-help mode lasts; platform/help keeps these).
struct WNDframeExtras {
    bool statusShown = false;
    bool explicitFont = false;  // a font was set by name: the system's status font no longer replaces it
    std::string fontName = "Liberation Sans";
    uint8_t fontSize = 8, pitchFamily = 34;
    int32_t statusHeight = 0;  // 0 until first measured
    std::string statusText;
    uint8_t helpFlags = 0;
    fldbasic* helpField = nullptr;
    static WNDframeExtras& the();
};

// ---- the status line ----
void WNDshowStatusLine();
void WNDhideStatusLine();
bool WNDstatusLineVisible();  // shown and the frame not iconic
void WNDsetStatusText(const strxxx& text);
void WNDclearStatusText();
const std::string& WNDstatusText();
// A font by name and size (its pitch and family from the screen fonts, 34 when not installed),
// or with useSystem the system's status font unless one was set by name.
void WNDsetStatusFont(const strxxx& name, uint8_t size, bool useSystem);
// The default font from text 29000 ("name;size", size 8 without ";"), and shown as given.
void WNDresetStatusLine(bool shown);
// The font as its name, ";" and its size.
void WNDstatusFontText(strxxx& out);
uint8_t WNDstatusFontPitchFamily();
int32_t WNDstatusLineHeight();
// The status line's rectangle (right and bottom exclusive) in screen coordinates, or relative to
// the frame window's top-left corner; empty when not visible.
os::Rect WNDstatusLineRect(bool screen);

// ---- the window bar ----
enum : int { WNDbarOff = 0, WNDbarBottom = 1, WNDbarTop = 2 };
struct WNDbarEntry {
    int32_t id = 0;
    std::string title;
    int32_t icon = 0;
    xwnd* object = nullptr;
    int32_t flags = 0;  // 1 the top window, 2 the title was cut when last drawn
};

// The window bar: where it is, how high, and one entry per open window.
class WNDwindowBar {
public:
    static WNDwindowBar& the();
    // Reads the position from the configuration (group 29, id 1000) and measures the height.
    void init();
    // The height again from the menu font (after the system fonts changed), the frame laid out
    // again when the bar is shown.
    void measure();
    int position() const { return position_; }
    int32_t height() const { return height_; }
    // Stores, writes and saves the position, and lays the frame out again; the same position
    // changes nothing and writes nothing.
    void setPosition(int position);
    // The entries of the open windows that are visible or minimised and have a title, by window
    // id; the list is replaced only when something in it changed.
    void rebuild(bool repaint);
    const std::vector<WNDbarEntry>& entries() const { return entries_; }
    // Draws the bar into the frame's window context (off-screen first, copied in one step).
    void draw(os::Dc& windowDc);
    // The entry under a screen point (from 1), 0 when none.
    int entryAt(os::Point screen, os::Rect* rect) const;
    // The rectangle of entry i (from 1) of width w, in the bar or in screen coordinates.
    os::Rect entryRect(int index, int32_t width, bool screen) const;
    // The width of an entry in a bar of that rectangle: 150, or the bar shared out, at most 150.
    int32_t entryWidth(const os::Rect& bar) const;
    // The screen rectangle of a window's entry; false when it has none.
    bool windowEntryRect(xwnd* object, os::Rect& out) const;
    // Where a minimised window goes while the bar is there: at its entry's left edge, just
    // beyond the frame's client area on the bar's side (its entry stands for it). Nothing
    // without a bar or an entry.
    void placeMinimised(xwnd* object, os::WinPos& pos) const;
    // The pointer over the frame's non-client area (the hit code and a screen point): over an
    // entry whose title was cut, the entry offers its whole title as a tip; elsewhere a tip goes.
    void ncMouseMove(os::Win frame, int hit, os::Point screen);
    // A press of the left or right button on the frame's non-client area; false when it is not
    // the bar's (answer untouched).
    bool ncButtonDown(os::Win frame, uint32_t message, uintptr_t hit, intptr_t lp, intptr_t& answer);

private:
    int position_ = WNDbarOff;
    int32_t height_ = 0;
    std::vector<WNDbarEntry> entries_;
    bool seen_ = false;   // a pointer point over the bar was seen
    os::Point lastPoint_;  // the last one (screen)
};

// The bar's rectangle (as WNDstatusLineRect); empty without a bar.
os::Rect WNDgetBarStripRect(bool screen);

// ---- the frame's non-client area ----
// The frame window procedure's handling of its non-client calculation, hit test, painting and
// the button presses on the bar; false when the message is not one of them (answer untouched).
bool WNDframeNonClientProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, intptr_t& answer);
// Draws the status line and the bar where they are; with a region (screen coordinates) only the
// strips it meets.
void WNDpaintFrameExtras(os::Win win, const os::Region* only = nullptr);
// Repaints the frame's non-client area: all of it, or with whole a region of the window's
// rectangle, or with barOnly just the window bar's.
void WNDrepaintFrameNonClient(os::Win win, bool whole, bool barOnly);
