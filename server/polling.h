// The polling thread: keeps the connections of the remote data file client alive. It starts with
// the first remote connection, then every two seconds lets the client send the keep-alive packets
// whose time has come (under the global lock), also while no connection is left. The client is
// reached through its services; without one a pass has nothing to do.
//
// The thread ends at shut-down: the stop wakes it from its sleep, and the shut-down waits for it,
// so no thread outlives the run-time.
#pragma once

#include <cstdint>

inline constexpr int32_t POLLdefaultInterval = 2000;

// Starts the thread unless it runs: 0, or 25172 when it could not start (nothing is left then).
int POLLstart();
// Asks the thread to stop and waits until it has ended.
void POLLstop();
// Asks the loop to end at its next wake, without waiting for it.
void POLLrequestStop();
bool POLLisRunning();
// The passes made since the thread started.
uint32_t POLLpassCount();
// What the thread runs (the polling record is its parameter).
void POLLloop(void* record);
