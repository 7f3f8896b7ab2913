// Compiled loops: a counted loop whose body is made of calculations on integers and numbers runs
// as a whole, its variables held as plain values between its lines.
//
// The body of a `For` loop of a cached method (the lines up to its `End For`) is compiled on its
// second run when every line of it is a `Calculate` of a plain variable (method, class or instance
// variable, named without notation) whose calculation has a scalar form (calc/scalarform.h)
// reading such variables only, or a line that does nothing. The compiled loop is kept with the
// method's cache entry, so it goes when the method or its class changes.
//
// Each run of it (a burst) first finds the variables where the data manager holds them; it runs
// only when each is a plain integer or number column there (no row calculation in progress, no
// reversible block, no debugger, no sequence log, no break seen). It then reads them once, runs
// the lines and the loop's steps on the values, and writes every changed variable back, with the
// change marks of the usual road, before anything else can look at them: when the loop ends,
// after a number of rounds (the loop line's look for an interruption follows, and the running call
// then makes the checks of any other line), and when a line needs what this road does not give (a
// division by zero, a value its variable does not take as it is, a cell that holds no plain
// integer or number). The usual road then runs that line, and from the next round on a burst
// starts again. Positions, line numbers and the count of lines run are what the lines run one by
// one leave.
//
// Besides calculations, a body line may set the current line of a list a variable holds
// (`Calculate lList.$currentline as ...`), read a column of a list's current line (a sum with
// `lList.column`), and call a method of the running method's own class that the call line keeps
// (`Do method name (...) Returns lX`) when that method is one line returning a sum of its
// integer and number parameters: such a call runs in the burst as the method would, with no call
// made, as long as the class is unchanged (the call line's memo and the method's cache entry).
// A calculation may likewise call such a method of the running instance once, by name, with sums
// of variables and literals as its values (`Calculate lX as $cinst.$next(lI) * 2`): the method is
// the one the instance's class or its nearest superclass defines, found when each burst starts.
#pragma once

#include <memory>

class methodcall;
class qcontext;
class methodcacheentry;

// Answers of EXECrunCompiledLoop besides a line handler's.
inline constexpr int EXECnoCompiledLoop = -2;  // nothing done: the line runs as usual
inline constexpr int EXECloopLeftHere = -3;    // rounds done; the line at the call's position runs as usual next

// Runs rounds of the counted loop on top of the call's loop stack, whose body starts at line
// first of the entry (the call's position). See the header comment.
int EXECrunCompiledLoop(methodcall& call, qcontext& context, methodcacheentry& entry, int first);

// For tests that set the two roads side by side: whether compiled loops run (on from the start),
// and how many bursts ran and how many of them handed a line to the usual road since the last
// reset.
void EXECsetCompiledLoops(bool on);
struct EXECloopCounts {
    long bursts = 0;
    long linesLeft = 0;
};
EXECloopCounts EXECcompiledLoopCounts(bool reset);

// The compiled loops of a cache entry, by the line their body starts at.
struct EXECloopPlans;
void EXECfreeLoopPlans(EXECloopPlans* plans);
