// The error-handler commands of methods: 468 registers (or, with option 1, removes) the method a
// line names as the handler of an error range; 469 names a handler and does nothing of its own;
// 480 makes the line's error number (item 1) and text (items 2 to 4 joined) the thread's current
// error and ends the method with it as recorded (18); 481, 482 and 483 end the error handler that
// runs them (15), end it with its error reported (16) and end it so that the failing line runs
// again (17), and are an error outside an error handler. What the results then do is the
// context's (CTXhandleResult, failures.h).
#pragma once

inline constexpr int HANDLERerrNoList = 8226;    // no handler list to register in
inline constexpr int HANDLERerrNoMethod = 8123;  // the line names no usable method

// Contributes the handlers to the command table (done by the table's first build).
void HANDLERcontribute();
