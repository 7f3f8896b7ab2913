// ide/datatools/segmentwindow: the segments window (1420) of a data file: one line per segment (at most 20)
// with the size asked for it, the selected segment's size in entry 10 (from its size up to
// 524288 blocks), Add (20) and Remove last (21) while the engine allows them, OK (254) growing
// every segment to the size asked and saying which did not get there, and Cancel (255).
// A new segment goes into the data file's folder.
#pragma once

#include <cstdint>

class DMfileRef;

inline constexpr int32_t DXMsegmentWindowId = 1420;
inline constexpr int32_t DXMsegmentFieldList = 1, DXMsegmentFieldSize = 10, DXMsegmentFieldAdd = 20,
                         DXMsegmentFieldRemove = 21;

// Opens the window for an open data file (an open one for another file closes first).
void DXMopenSegmentWindow(DMfileRef* file);
