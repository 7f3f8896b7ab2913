// The debugger's method commands: a breakpoint with a message, trace on and off, text sent to the
// trace log, variable watches, a break calculation, and opening, clearing and printing the trace
// log. They run only on the main context (sending to the trace log runs on any) and do nothing
// while the debugger's method commands are switched off. Those that steer the debugger do
// nothing while no debugger is active.
#pragma once

class seqnrec;
struct RECREF;
class qcontext;

int DBGmethodCommand(seqnrec& line, RECREF& ctx, qcontext& context);
// Enters the commands in the executor's table.
void DBGcontributeCommands();
