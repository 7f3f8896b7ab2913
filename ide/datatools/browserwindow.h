// The data file browser (window 1400): the open data files, the two slot groups of one data file
// and the slots of one group, in a list that a double click (or the list's Return) takes down a
// level and the Up button (or virtual key 30) up again. It follows the data files that open and
// close while it is open.
#pragma once

#include <cstdint>

inline constexpr int32_t DXMbrowserWindowId = 1400;
// The window's fields: the two views of the lines (in the place of the template's stand-in), the
// list's heading (window field 2), the status line, the menu bar and the tool bar.
inline constexpr int32_t DXMbrowserFieldList = 1, DXMbrowserFieldHeading = 2, DXMbrowserFieldStatus = 4,
                         DXMbrowserFieldMenuBar = 13, DXMbrowserFieldToolbar = 14;

// Opens the browser: an open one with the same restricted flag comes to the front, one with the
// other flag is closed and a new one made.
void DXMopenBrowser(bool restricted);
bool DXMbrowserOpen();
// The open browser reads the data files again (a data file opened or closed: null, or the file).
void DXMbrowserDataFileChanged(void* dataFile);
