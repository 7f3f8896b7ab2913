// The commands on the thread's current list: the one that makes a list current and the search of
// the current list. (The loop over the current list is a flow command, flow.cpp.)
#pragma once

inline constexpr int LISTCMDsetCurrentList = 260;
inline constexpr int LISTCMDsearchList = 279;

// Puts the handlers into the command table.
void LISTCMDcontribute();
