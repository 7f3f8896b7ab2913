// os/timer: timers of windows and threads. A due timer becomes a timer
// message (word parameter: the timer id) when its thread's queue has nothing
// else to give; it then comes due again one period later, so a slow thread
// sees one timer message per look, never a backlog. Time is os::clockMs().
#pragma once
#include <cstdint>

#include "os/message.h"

namespace os {

// Starts or restarts timer id of a window (id must not be 0), or, for window 0,
// a new timer of the calling thread with an id of its own. Periods below 1 ms
// count as 1 ms. Answers the timer id; 0 for a dead window.
uintptr_t timerSet(Win win, uintptr_t id, uint32_t periodMs);

// Stops a timer; false when there was none. Pending timer messages are not recalled.
bool timerKill(Win win, uintptr_t id);

}  // namespace os
