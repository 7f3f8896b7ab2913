// os/clock: the one time source of the window system. Millisecond ticks from
// a monotonic clock, or from a test clock that only moves when a test steps
// it, so timers, double clicks and waits can be tested without sleeping.
// Stepping the test clock wakes every thread blocked in a message wait.
#pragma once
#include <cstdint>

namespace os {

// Milliseconds since an arbitrary start; never goes back.
uint64_t clockMs();

// The same, cut to 32 bits (wraps after about 49 days).
uint32_t tickCount();

// Switches the test clock on (starting at startMs) or back to the real clock.
void clockUseTest(bool on, uint64_t startMs = 1000000);
bool clockIsTest();

// Moves the test clock forward and wakes waiting threads; no effect on the real clock.
void clockAdvance(uint64_t ms);

// Waits ms milliseconds: sleeps on the real clock, steps the test clock.
void delay(uint32_t ms);

}  // namespace os
