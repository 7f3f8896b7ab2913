// Ticks (1/60 second), the poll of the user interface during long work, and the beep.
//
// The tick counter is 32 bits and wraps; TIMEsince is right across the wrap. Long loops call
// SYSpollEvents between steps: it runs the shell's modal pump at most once per interval, or at
// once after the user asked to break off (the break-seen flag, which whoever sees the break sets
// and opening a working message clears).
#pragma once

#include <cstdint>
#include <functional>

uint32_t TIMEticks();
uint32_t TIMEsince(uint32_t start);
uint32_t TIMEdoubleClickTicks();
// Tests: replace the clock (milliseconds since start); an empty function restores it.
void TIMEsetClock(std::function<uint64_t()> milliseconds);

void SYSsetBreakSeen(bool seen);
bool SYSbreakSeen();
// True when the user asked to break off; false without pumping when called again within
// interval ticks (or when interval is negative).
bool SYSpollEvents(bool interruptible, int32_t interval, bool noRedraw);
// The user-break check of long data and list work under the name that work knows it by.
inline bool TIMEdelay(bool interruptible, int32_t interval, bool noRedraw)
{
    return SYSpollEvents(interruptible, interval, noRedraw);
}
void SYSbeep();
