// windows/wincatalogues: the run-time lists of the open windows: the catalogue of the window
// instances the running task may see (command 276) and the visible, titled windows from the top
// (the system function's windows list).
#pragma once

#include <string>
#include <vector>

#include "exec/services.h"

// One row per instance: its name, then the left, top, right and bottom of its window rectangle.
std::vector<std::vector<std::string>> WINopenWindowRows();
std::vector<EXECcatalogues::shownWindow> WINshownWindows();
