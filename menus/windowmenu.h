// The built-in Window menu (menu 113): its fixed lines (texts 154, 155, ... up to the first empty
// one), then one line for each of the first nine windows the menu offers (windows/windowlist.h):
// "&", its place, a blank and its title, the front window's checked. The menu is built again each
// time it opens, and is disabled while no titled window is open. While the application is modal
// only its first fixed line stays enabled.
#pragma once

#include <cstdint>

#include "menus/menu.h"

// Text numbers of the menu's first fixed line, of the line that opens the window list (its
// command is always 8509) and of its window lines' help.
inline constexpr int32_t WINMENUfirstFixedText = 154;
inline constexpr int32_t WINMENUlistLineText = 162;
inline constexpr uint16_t WINMENUwindowHelpText = 15497;

// Adds the menu's lines (nothing with countOnly); true when no titled window is open.
bool WINMENUbuild(qmenuref menu, bool countOnly);
// Enables the Window menu when a titled window is open, disables it otherwise (when the menu is
// in use).
void WINMENUupdate();
// The menus that other layers fill (MENUhost::fillBuiltin): the Window menu; false for the others,
// which nothing fills.
bool WINMENUfillBuiltin(qmenuref menu, int32_t builtin);

struct xwnd;
// The window list (window 6004): its list field 1 holds the title of every window the Window
// menu offers, filled again whenever the window becomes active; it closes when it stops being
// active, and a click on line n closes it and brings the n-th window to the front. It cannot be
// made smaller than it opened. Null when its template is missing.
xwnd* WINLISTopen();
// The same, for the window layer: false when it could not open.
bool WINMENUopenList();
