// The block and loop commands: conditions (20 to 27, 38), loops with a test at the end (28, 14,
// 29 to 31), while loops (32 to 35), counted loops (169, 171, 172), case blocks (174 to 177),
// leaving (36, 178) and continuing (37) a loop.
//
// They steer the running call (reached through the context record): they move its position and
// line number, push and pop its loop stack (at most 10 levels), and find the lines that continue
// or close a block with the command-number sets of commands.h, skipping nested blocks. Flow lines
// do not count as lines run. Errors are returned as numbers (errnums.h).
#pragma once

#include <functional>

#include "exec/commands.h"

// Contributes the handlers to the command table (done by the table's first build).
void FLOWcontribute();

// From the line after the call's current one, the next line of the set at nesting depth 0: the
// call's position moves behind it, its start becomes the current line's and the line number
// counts the lines passed. False (nothing moved) when there is none.
class methodcall;
bool CMDfindBlockLine(methodcall& call, CMDset set, uint16_t& found);
// The same for any line the test wants (at the call's own level, nested blocks skipped).
bool CMDfindLevelLine(methodcall& call, const std::function<bool(uint16_t)>& wanted, uint16_t& found);
// A user interruption seen by a loop line (every few lines the clock is read): 12 when the
// interruption flag is set, else 1.
class qcontext;
int FLOWcheckInterruption(qcontext& context);
// Opens a level of the call's loop stack as the loop lines do; false when the stack is full.
bool FLOWpushLevel(methodcall& call, int16_t command, int32_t position, int16_t lineNumber);
