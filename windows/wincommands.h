// The window commands of the method language (the command table's handlers): open a window
// instance (its name may end in position suffixes), close one by name or the top one, close all,
// and test whether one is open. Each sets the method's flag.
#pragma once

#include "windows/winnums.h"

// Contributes the handlers to the command table.
void WINregisterCommands();
