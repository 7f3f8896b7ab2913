// menus/helpmenu: the Help menu, built-in menu 117, which stays last in the menu bar. Outside
// design mode it starts with the context-help line and, after it, one line per open library
// that has a help title (commands 29080 on, at most 100 lines), then the program's help lines
// between separators; it ends with the about line. UI thread only.
#pragma once

#include "menus/menu.h"

// Makes sure menu 117 exists and puts it in the bar at position 500.
void WNDinstallHelpMenu();
// Fills the Help menu (its lines are removed before).
void WNDbuildHelpMenu(qmenuref menu);
