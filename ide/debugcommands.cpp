// The debugger's method commands: see debugcommands.h.
#include "ide/debugcommands.h"

#include <memory>

#include "core/config.h"
#include "core/errnums.h"
#include "core/command.h"
#include "core/queue.h"
#include "core/services.h"
#include "core/thread.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/linereader.h"
#include "exec/services.h"
#include "ide/debugoptions.h"
#include "ide/idenums.h"
#include "print/textprint.h"
#include "rows/qlist.h"
#include "server/tracelog.h"

namespace {

// Without a debugger the commands that steer it have nothing to steer.
bool debuggerActive() { return SVCask(SVCdebuggerServices().isActive, false); }

bool showsDiagnostics()
{
    std::int32_t on = 0;
    CFGget(DBGcfgTraceGroup, DBGcfgShowDiagnostics, on, 0);
    return on != 0;
}

int sendToTraceLog(seqnrec& line, RECREF& ctx, qcontext& context)
{
    if (line.hasOption(1) && !showsDiagnostics())
        return 0;
    str255 text;
    if (int e = line.getParamText(ctx, text))
        return e;
    text.convertCharset(STRtagInternal);
    DBGaddTraceLine(nullptr, &text, false, false);
    // A worker's row must wake the main loop, which shows it.
    if (&context != CTXmain())
        CTXwakeMainLoop();
    return 0;
}

void showTraceLog()
{
    if (SVCask(EXECserviceTable().debugger.traceWindowOpen, false))
        return;
    if (qeventqueue* q = EVTmainQueue())
        q->pushHead(new qcmdevent(ACMDtraceLog));
}

void clearTraceLog()
{
    DBGtraceFlush();
    DBGtraceRefresh(0, true);
}

void printTraceLog()
{
    // The rows are copied under the lock: printing may take long and runs without it.
    qlist rows;
    if (DBGtraceCopyList(rows) != 0)
        return;
    PRIprintListTexts(rows, DBGtextTracePrint, false, false, false);
}

}  // namespace

int DBGmethodCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    const int command = line.command();
    if ((command != DBGcmdSendToTraceLog && &context != CTXmain()) || DBGoptions().ignoreCommands)
        return 0;
    switch (command) {
    case DBGcmdSendToTraceLog: return sendToTraceLog(line, ctx, context);
    case DBGcmdOpenTraceLog:
        if (line.hasOption(1))
            clearTraceLog();
        showTraceLog();
        return 0;
    case DBGcmdClearTraceLog: clearTraceLog(); return 0;
    case DBGcmdPrintTraceLog: printTraceLog(); return 0;
    case DBGcmdTraceOn:
        if (debuggerActive() && line.hasOption(1))
            clearTraceLog();
        return 0;
    default:
        // Breakpoints, trace off, watches and break calculations act on a running debugger only,
        // and there is none here.
        return 0;
    }
}

void DBGcontributeCommands()
{
    for (int command : {DBGcmdBreakpoint, DBGcmdTraceOn, DBGcmdTraceOff, DBGcmdSendToTraceLog, DBGcmdWatchVariables,
                        DBGcmdBreakCalculation, DBGcmdOpenTraceLog, DBGcmdClearTraceLog, DBGcmdPrintTraceLog})
        CMDsetHandler(command, DBGmethodCommand);
}
