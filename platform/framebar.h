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
#include "os/window.h"

struct xwnd;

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
// Reads the position from the configuration (group 29, id 1000) and measures the height.
void WNDbarInit();
int WNDbarPosition();
int32_t WNDbarHeight();
// Stores, writes and saves the position, and lays the frame out again; the same position changes
// nothing and writes nothing.
void WNDbarSetPosition(int position);
// The entries of the open windows that are visible or minimised and have a title, by window id;
// the list is replaced only when something in it changed.
void WNDbarRebuild(bool repaint);
const std::vector<WNDbarEntry>& WNDbarEntries();
// The bar's rectangle (as WNDstatusLineRect); empty without a bar.
os::Rect WNDgetBarStripRect(bool screen);
// The width of an entry in a bar of that rectangle: 150, or the bar shared out, at most 150.
int32_t WNDbarEntryWidth(const os::Rect& bar);
// The rectangle of entry i (from 1) of width w, in the bar or in screen coordinates.
os::Rect WNDbarEntryRect(int index, int32_t width, bool screen);
// The entry under a screen point (from 1), 0 when none.
int WNDbarEntryAt(os::Point screen, os::Rect* rect);
// Where a minimised window goes while the bar is there: at its entry's left edge, just beyond
// the frame's client area on the bar's side (its entry stands for it). Nothing without a bar or
// an entry.
void WNDbarPlaceMinimised(xwnd* object, os::WinPos& pos);

// ---- the frame's non-client area ----
// The frame window procedure's handling of its non-client calculation, hit test, painting and
// the button presses on the bar; false when the message is not one of them (answer untouched).
// The pointer over the frame's non-client area (the hit code and a screen point): over an entry
// whose title was cut, the entry offers its whole title as a tip; elsewhere a tip goes.
void WNDbarMouseMove(os::Win frame, int hit, os::Point screen);
bool WNDframeNonClientProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, intptr_t& answer);
void WNDpaintFrameExtras(os::Win win);
