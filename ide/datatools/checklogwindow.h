// ide/datatools/checklogwindow: the check log window (1260): the log's lines in a headed list of two columns
// (the state and the finding), which follows the log as lines come, change and go; Repair (10)
// has the pending findings of the open data files repaired after a question, Clear (11) empties
// the log, Print (12) prints it and Close (13) closes the window.
#pragma once

#include <cstdint>

inline constexpr int32_t DXMlogWindowId = 1260;
inline constexpr int32_t DXMlogFieldList = 1, DXMlogFieldRepair = 10, DXMlogFieldClear = 11, DXMlogFieldPrint = 12,
                         DXMlogFieldClose = 13;

// Brings the window to the front, or opens it.
void DXMopenLogWindow(bool attach);
void DXMcloseLogWindow();
bool DXMlogWindowOpen();
// The log changed: an open window shows its lines again.
void DXMlogWindowChanged();
// The log's line current in the open window is written again from its event, and the window
// shows the log again.
void DXMrefreshLogWindow();
// Button 10: repairs the pending findings of every open data file once asked (0 when nothing is
// pending, after message 12506), then says whether findings are left (12507) or not (12508).
// The first error of a repair is shown and ends it.
void DXMrepairFromLog();
