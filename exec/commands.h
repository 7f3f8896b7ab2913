// The command table: the one table of 700 handlers through which the executor runs every method
// line, and the command-number sets with which the flow commands find the lines that continue or
// close a block.
//
// Slots: a command below 1800 has its own number as slot, 1800 to 1999 the number minus 1301, 2000
// and above slot 329. The table serves commands 0 to 499 (slot = number) and 1801 to 1999 (slots
// 500 to 698). Numbers from 500 to 1800 have no slot of their own: they run the invalid-command
// handler, except 510, the stored number of an external command line, which is the slot that
// serves command 1811. Slot 329 is the invalid-command handler whatever command 329 would be;
// commands with no handler run CMDunknown, which does nothing and does not count as a line run.
//
// Subsystems contribute their handlers with CMDsetHandler before the table is first built (or
// call CMDfreeTable so that the next run builds it again). Built once, read by the thread that
// holds the baton.
#pragma once

#include <cstdint>

#include "exec/errnums.h"

class seqnrec;
struct RECREF;
class qcontext;

// A command handler: 0 go on, 11 end of method, 12 quit the context's methods, 14 the call was
// removed from its queue, 3 a user interruption was seen; anything else is an error number.
using CMDhandler = int (*)(seqnrec& line, RECREF& ctx, qcontext& context);

inline constexpr int CMDslotCount = 700;
inline constexpr int CMDslotInvalid = 329;

int CMDgetTableSlot(uint16_t command);
// The handler of a slot (builds the table when it does not exist).
CMDhandler CMDslotHandler(int slot);
// The handler the table runs for a command number.
inline CMDhandler CMDhandlerOf(uint16_t command) { return CMDslotHandler(CMDgetTableSlot(command)); }
void CMDbuildTable();
void CMDfreeTable();
bool CMDtableBuilt();

// Contributes the handler of a command (0 to 499, 1801 to 1999); null takes it back. False for a
// number that no slot serves. The table is rebuilt on its next use.
bool CMDsetHandler(int command, CMDhandler handler);

// Does nothing: the line is not counted as run.
int CMDunknown(seqnrec& line, RECREF& ctx, qcontext& context);
// A command number that no slot serves: not counted, error 8244.
int CMDinvalid(seqnrec& line, RECREF& ctx, qcontext& context);

// The command-number sets of the flow commands.
enum class CMDset {
    openers,
    closers,
    continuations,
    conditionalEnd,
    loopEnds,
    whileEnd,
    countedEnd,
    caseNext,
    caseEnd,
    caseDefault
};
bool CMDinSet(CMDset set, int command);
// Whether a command is one the block scan looks at (14 to 38, 169 to 177).
inline bool CMDisFlowCommand(int command)
{
    return (command >= MCMDuntilBreak && command <= MCMDifCanceled) || (command >= MCMDfor && command <= MCMDendSwitch);
}
