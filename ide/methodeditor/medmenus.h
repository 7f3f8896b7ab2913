// ide/methodeditor/medmenus: the method editor's own menus, which its pane bar carries beside the
// debugger's: Methods (1906: running the current method, adding and removing methods and lines,
// the methods' clipboard, saving and reverting the class, its interface and the fonts) and View
// (1907: the panes and views shown, the debugger's margin, syntax colours, and the Options
// sub-menu of the options every editor shares). Each menu is filled afresh as it opens, with the
// states of the editor that opens it. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "menus/menu.h"

class methodeditor;

inline constexpr int32_t MEDmenuMethods = 1906, MEDmenuView = 1907, MEDmenuOptions = 20195;
// The line of the View menu that shows or hides the line list's syntax colours.
inline constexpr int32_t MEDcmdColouring = 3591;
inline constexpr int MEDpaneColouring = 3;

// The menu's title for the editor (the Methods menu's names the class's kind).
std::string MEDmenuTitle(const methodeditor& editor, int32_t menu);
// Builds the lines of a menu (with options, the View menu's sub-menu) and sets their states.
void MEDfillMenu(methodeditor& editor, int32_t menu, qmenuref ref, qmenuref options);
// The check and enable states of the lines of a menu.
void MEDupdateMenus(methodeditor& editor, qmenuref ref);
// Runs a chosen line of the editor's menus.
void MEDmenuCommand(methodeditor& editor, int32_t command);
