// Calls of one-line methods run in place: a method of an instance called by name whose only line
// is `Quit method` with a calculation of its integer and number parameters (pN + 1, pA * pB - 2)
// is worked out where it is called, without a call being made, once the method has run the usual
// way and its cache entry holds the line's plan (lineplans.h).
//
// Such a call gives what the call would give, and so it runs in place only when nothing else a
// call does could show: each parameter is passed as a variable or an integer literal (read again
// harmlessly when the usual road takes over), and holds a plain value of its parameter's own type
// as it is; the method's calculation reads its parameters only; no debugger, sequence log, row
// calculation, pending or shown failure, no task to switch to, and room for one more call on the
// context. Anything else, and a calculation that fails (a division by zero), runs as a call.
#pragma once

class instlevel;
class notationparams;
class fldval;
class methodcacheentry;
struct EXECinPlaceCallPlan;

// Runs the method (its line item and index in the level's class) of the call in place with the
// parameters; true with the value given to result (when given); false, nothing done, when the
// call must be made.
bool EXECcallInPlace(instlevel& level, int line, int method, const notationparams& params, fldval* result);

// For tests that set the two roads side by side: whether calls run in place (on from the start),
// and how many did since the last reset.
void EXECsetCallsInPlace(bool on);
long EXECcallsInPlaceCount(bool reset);

void EXECfreeInPlaceCallPlan(EXECinPlaceCallPlan* plan);
