// The window commands of the method language (the command table's handlers): open a window
// instance (its name may end in position suffixes), close one by name or the top one, close all,
// and test whether one is open. Each sets the method's flag.
#pragma once

// Command numbers (their names are texts 2000 + n).
enum : int {
    WINcmdCloseAll = 12,
    WINcmdOpen = 184,
    WINcmdClose = 185,
    WINcmdCloseTop = 186,
    WINcmdTestOpen = 249,
};

// Errors of the commands.
inline constexpr int WINcmdErrNoWindowClass = 8114;
inline constexpr int WINcmdErrNotMainContext = 25171;

// Contributes the handlers to the command table.
void WINregisterCommands();
