// The debugger's method commands: see debugcommands.h.
#include "ide/debugger/debugcommands.h"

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
#include "exec/methodcall.h"
#include "calc/paramlists.h"
#include "calc/tokens.h"
#include "ide/debugger/debugger.h"
#include "ide/debugger/debugoptions.h"
#include "ide/debugger/debugwatch.h"
#include "ide/debugger/tracewindow.h"
#include "ide/idenums.h"
#include "print/textprint.h"
#include "rows/qlist.h"
#include "server/tracelog.h"

namespace {

// Without a debugger the commands that steer it have nothing to steer.
bool debuggerActive() { return DBGisActive(); }

int sendToTraceLog(seqnrec& line, RECREF& ctx, qcontext& context)
{
    if (line.hasOption(1) && !DBGshowsDiagnostics())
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


// The position of the line that runs now: the call's previous line.
methodcall* runningCall(RECREF& ctx) { return EXECcallOf(ctx); }

int breakpointCommand(seqnrec& line, RECREF& ctx)
{
    methodcall* call = runningCall(ctx);
    if (!debuggerActive() || DBGresumedOnThisLine() || !call || !DBGcallIsDebuggable(call))
        return 0;
    str255 text;
    if (int e = line.getParamText(ctx, text))
        return e;
    text.convertCharset(STRtagInternal);
    // The call stands again before the line now running: the halt shows it, and the line runs
    // once more after the resume without halting again.
    if (call->lineStart > 0 && call->position > call->lineStart) {
        call->position = call->lineStart;
        --call->lineNumber;
    }
    DBGstate& s = DBGglobal();
    s.commandMessage = text;
    s.commandBreakpoint = true;
    return 0;
}

int traceOn(seqnrec& line, RECREF& ctx)
{
    if (!debuggerActive())
        return 0;
    if (line.hasOption(1))
        clearTraceLog();
    if (methodcall* call = runningCall(ctx); call && DBGcallIsDebuggable(call)) {
        DBGposition here = DBGpositionAt(*call, DBGpreviousLine(*call));
        DBGtraceLine(here, nullptr, false);
        DBGshowPosition(here, call, false, false);
    }
    DBGglobal().tracing = true;
    return 0;
}

// Item n of parameter 0 (a list of variables) as a reference.
bool itemReference(seqnrec& line, const RECREF& ctx, int n, FVALREF& out)
{
    int kind = 0;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    line.readParam(0, kind, data, length);
    if (!data || length <= 0)
        return false;
    int itemKind = 0;
    int32_t offset = 0, itemLength = 0;
    if (!TOKgetItem(n, data, length, false, false, itemKind, offset, itemLength) || offset < 0 ||
        offset + itemLength > length || itemLength <= 0)
        return false;
    return TOKitemReference(ctx, itemKind, data + offset, itemLength, out);
}

int watchCommand(seqnrec& line, RECREF& ctx)
{
    if (!debuggerActive())
        return 0;
    const int command = DBGwatchActionBase + line.getParamLong(ctx);
    int kind = 0;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    line.readParam(0, kind, data, length);
    const int count = data && length > 0 ? TOKitemCount(data, length) : 0;
    if (count > 0) {
        for (int n = 1; n <= count; ++n) {
            FVALREF variable;
            if (itemReference(line, ctx, n, variable))
                DBGwatchCommand(command, nullptr, variable);
        }
        return 0;
    }
    // Without variables the action goes to every watched one, unless it switches something on.
    if (command == DBGwatchOnChange || command == DBGwatchOnCalc || command == DBGwatchOnRange ||
        command == DBGwatchOnListed)
        return 0;
    std::vector<FVALREF> watched;
    FVALREF v;
    for (int i = 0; DBGwatchNext(i, v) && i != 0;)
        watched.push_back(v);
    for (const FVALREF& w : watched)
        DBGwatchCommand(command, nullptr, w);
    return 0;
}

int breakCalculation(seqnrec& line, RECREF& ctx)
{
    if (!debuggerActive())
        return 0;
    FVALREF variable;
    line.readRefA(ctx, variable);
    if (variable.isNull())
        return 0;
    int kind = 0;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    line.readParam(0, kind, data, length);
    std::vector<uint8_t> tokens;
    if (kind == 1 && data && length > 0)
        tokens.assign(data, data + length);
    // The calculation alone would leave an entry without a flag, which goes at once: the command
    // also switches the break on calculation on, as its window does.
    if (!tokens.empty())
        DBGwatchCommand(DBGwatchOnCalc, nullptr, variable);
    DBGwatchCommand(DBGwatchSetCalc, &tokens, variable);
    return 0;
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
    case DBGcmdBreakpoint: return breakpointCommand(line, ctx);
    case DBGcmdTraceOn: return traceOn(line, ctx);
    case DBGcmdTraceOff:
        if (debuggerActive() && !DBGoptions().traceAlways)
            DBGglobal().tracing = false;
        return 0;
    case DBGcmdWatchVariables: return watchCommand(line, ctx);
    case DBGcmdBreakCalculation: return breakCalculation(line, ctx);
    default: return 0;
    }
}

void DBGcontributeCommands()
{
    for (int command : {DBGcmdBreakpoint, DBGcmdTraceOn, DBGcmdTraceOff, DBGcmdSendToTraceLog, DBGcmdWatchVariables,
                        DBGcmdBreakCalculation, DBGcmdOpenTraceLog, DBGcmdClearTraceLog, DBGcmdPrintTraceLog})
        CMDsetHandler(command, DBGmethodCommand);
}
