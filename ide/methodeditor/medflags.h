// ide/methodeditor/medflags: what the method list shows of each method beside its name: its
// colour (inherited, restricted or plain), its status icon (the method's publication kind while
// the list's status icons are on), and the two flags a method carries: restricted execution (a
// remote form's method that runs on the client) and the method flag of a remote task's method
// (0 to 3, its publication kind), with the submenu that sets it.
// UI thread only.
#pragma once

#include <cstdint>

#include "menus/menu.h"
#include "platform/gdi.h"

class methodeditor;

inline constexpr int MEDkindRemoteTask = 32;

// Colours of method rows, from the design environment's settings (group 0).
inline constexpr int MEDinheritedColourSetting = 1010, MEDrestrictedColourSetting = 1011;
// A row drawn in the list's own text colour.
inline constexpr int32_t MEDplainColour = -1;
// The status icon column: the icon of a method without one, and the icons' column width.
inline constexpr int32_t MEDdefaultStatusIcon = 2001, MEDstatusIconWidth = 8;
// The method flag submenu: its line (and, disabled, the line of a method that cannot carry a
// flag), the four flag lines, the texts of flags 1 to 3.
enum : int32_t {
    MEDcmdFlagMenu = 8018,
    MEDcmdFlagNone = 8019,
    MEDcmdFlagLast = 8022,
    MEDtextFlagMenu = 22375,
    MEDtextNoFlag = 19818,
    MEDtextFlagNames = 22381,  // + the flag (0 to 3)
    MEDcmdRestricted = 8007,
    MEDtextRestricted = 22345,
    MEDtextRestrictedLine = 25182,
};

bool MEDisRemoteFormClass(const methodeditor& editor);
// The restricted-execution flag of a method table row (an own method's; false for others).
bool MEDgetRestricted(const methodeditor& editor, int row);
// Sets or clears it. Setting it checks every line of the method first: a line with a command
// that may not run there shows why, and nothing changes. False when nothing changed.
bool MEDsetRestricted(methodeditor& editor, int row, bool on);
// The current method's restricted state as the editor shows it (its colour, the lines that may
// be restored from comments).
void MEDshowRestricted(methodeditor& editor, bool on);
// Whether an own method's lines may all run restricted: the message of the first that may not.
bool MEDlinesAllowed(methodeditor& editor, int row, std::string& message);

// The row's colour: inherited, restricted, else MEDplainColour.
int32_t MEDmethodColour(const methodeditor& editor, int row);
// Whether a row carries the colour of inherited methods.
bool MEDisMethodInheritColour(const methodeditor& editor, int row);
// The row's status icon: 0 without status icons, else the method's (its defining class's for an
// inherited one), MEDdefaultStatusIcon when it has none.
int32_t MEDstatusIcon(const methodeditor& editor, int row);
void MEDsetNodeStatusIcon(methodeditor& editor, int listRow, int32_t icon);
// Switches the status icon column and shows the rows again.
void MEDsetStatusIcons(methodeditor& editor, bool on);
// The method rows of the editor's group take the table's names, colours and status icons again
// (missing rows added, surplus ones removed): whether anything changed.
bool MEDrefreshMethodRows(methodeditor& editor);

// The method flag of a row (0 to 3), and whether the method can carry one.
int MEDmethodFlag(const methodeditor& editor, int row, bool* canCarry);
// Adds the method flag submenu (line 8018) to a menu for a method table row.
void MEDbuildMethodFlagMenu(methodeditor& editor, qmenuref& menu, int row);
// A line of that submenu chosen: the current method's flag (8020 to 8022 flags 1 to 3, any
// other 0).
void MEDsetMethodFlag(methodeditor& editor, int32_t command);

// The method list's context menu at a point of the list (in the client of win), for the row
// there (0: none): 1 when it showed, 2 after a beep for a selection it cannot take, 0 when the
// editor offers none (the class's own methods alone, a locked class).
int MEDmethodListMenu(methodeditor& editor, int32_t listRow, qpoint at, os::Win win);
// A line of that menu chosen.
void MEDmethodListCommand(methodeditor& editor, int32_t command);
