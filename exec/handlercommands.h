// The error-handler commands of methods: 468 registers (or, with option 1, removes) the method a
// line names as the handler of an error range; 469 names a handler and does nothing of its own;
// 480 makes the line's error code the thread's current error and ends the method with it as
// recorded (18); 481, 482 and 483 end a handling call (15), end it with its error reported (16)
// and run the failing line again (17). What the results then do is the context's
// (CTXhandleResult, failures.h).
#pragma once

inline constexpr int HANDLERerrNoList = 8226;    // no handler list to register in
inline constexpr int HANDLERerrNoMethod = 8123;  // the line names no usable method

// Contributes the handlers to the command table (done by the table's first build).
void HANDLERcontribute();
