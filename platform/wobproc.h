// platform/wobproc: the window object procedure.
//
// Every window object (xwnd.h) owns a system window of class "QChild", "J4Palette" or "J4Toolbar";
// their class procedure hands every message to WOBwindowProc. It ties the system window to its
// object (extra word 0), shapes the window's system menu, turns title-bar clicks, moves, sizes,
// minimising and keys into application events (appevent.h), and keeps the cursor clipping and the
// z-order rules of the window lists in step. What it does not take over gets the default handling.
//
// Moves and sizes made by the user in a size-move loop are reported once the loop ends: a move as
// event 27, a size as event 26. The system command that causes a size decides what the size means:
// after a minimise event 45, after a maximise 47, after a restore 48 (46 for a minimised window).
//
// The system menu is kept here as a list of lines per window (the menu layer draws and tracks it
// through SHELLframe::trackSystemMenu; a chosen line becomes a system command).
// UI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/keys.h"
#include "os/window.h"

struct xwnd;

// A line of a system menu: its system command (0 for a separator), its text and whether it can
// be chosen now.
struct WOBmenuLine {
    uint32_t command = 0;
    std::string text;
    bool enabled = true;
    bool checked = false;
};

intptr_t WOBwindowProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp);

// A point packed as two signed 16-bit halves: converted from screen to the window's client
// coordinates in place, and split into two coordinates.
void WOBscreenToClient(os::Win win, intptr_t& packed);
void WOBpackPoint(os::Point& out, intptr_t packed);

// The window object of a system window (extra word 0). Checked: only for a window of one of the
// window-object classes whose parent is the frame window, and only while the object is live.
xwnd* WOBobjectOfWindow(os::Win win, bool checked);
// The same, checked, as the shell asks it.
void* WOBobjectOf(os::Win win);
// The window's topmost child when it has a control id; otherwise the next child below it when that
// one is minimised; else none.
os::Win WOBtopChild(os::Win win);

// A key that no field took: the pending system key gets its default handling on the window that
// received it; F1 without Shift opens help. True when handled.
bool WOBsystemKeyOrHelp(const qkey& key);

// The lines of a window's system menu as its creation shaped them (empty for a window without).
std::vector<WOBmenuLine> WOBsystemMenu(os::Win win);
// The lines as the menu is shown now (what can be chosen depends on the window's state).
std::vector<WOBmenuLine> WOBsystemMenuNow(os::Win win);

// Back to the state before the first message (tests).
void WOBreset();
