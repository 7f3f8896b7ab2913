// The command handler of the data file maintenance commands: the main context, the thread's
// current data file, the flag and the option byte's restore. The work is in datamaint.cpp.
#include "core/threadrec.h"
#include "datafile/dmforwards.h"
#include "datafile/maintops.h"
#include "datafile/threadctx.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/datacommands.h"
#include "exec/linereader.h"
#include "exec/methodcall.h"
#include "ide/datatools/browserwindow.h"
#include "ide/datatools/checklog.h"
#include "ide/datatools/checklogwindow.h"
#include "ide/datatools/datamaint.h"
#include "ide/idenums.h"
#include "platform/xwnd.h"
#include "windows/working.h"

namespace {

// The byte the data file engine reads when a unit of data work ends: set, the data files'
// changes are flushed to the disk as their update locks are let go.
constexpr int optionByte = 1;

void restoreOptionByte(const RECREF&, qcontext* context, intptr_t value, intptr_t, const std::vector<uint8_t>&)
{
    if (context)
        context->record.options[optionByte] = uint8_t(value);
}

int writeSegments()
{
    for (DMfileRef* file = nullptr; (file = DMnextOpenFile(file, false));)
        if (int e = DMdbWriteSegments(file))
            return DMreportError(e);
    return 0;
}

DMfileRef* currentDataFile()
{
    auto* current = static_cast<DMfileRef*>(DMgetCurrentDataFile());
    return current && DMisOpenFile(current) ? current : nullptr;
}

// The flag of a check or repair; 1278 the method sees through its error, others end it.
int flagged(qcontext& context, int error, bool flag)
{
    context.record.flag = error ? 0 : flag;
    if (error == DXMerrNotExclusive) {
        RTsetErrCode(error, nullptr);
        return 0;
    }
    return error ? DMreportError(error) : 0;
}

int slotCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    context.record.flag = 0;
    DXMslotRequest r;
    r.current = currentDataFile();
    // Without a data file there is nothing to work on (and no one to choose one on a server).
    if (!r.current)
        return 0;
    if (int e = line.getParamText(ctx, r.text))
        return e;
    r.text.convertCharset(STRtagInternal);
    r.command = line.command();
    r.options = line.optionWord();
    r.ctx = ctx;
    r.library = DATAthreadLibrary(context);
    bool flag = false;
    int e = DXMrunSlotCommand(r, flag);
    context.record.flag = flag;
    return e;
}

}  // namespace

int DXMsetOptionByte(const RECREF& ctx, qcontext& context, bool set)
{
    const uint8_t wanted = set ? 1 : 0;
    const uint8_t before = context.record.options[optionByte];
    if (methodcall* call = EXECcallOf(ctx))
        if (int e = call->addExitAction(restoreOptionByte, before, 0, nullptr, 0, true))
            return e;
    context.record.options[optionByte] = wanted;
    context.record.flag = before != wanted;
    return 0;
}

bool DXMneedsMainContext(int command)
{
    return command != DXMcmdNoFlush && command != DXMcmdFlush && command != DXMcmdWriteSegments;
}

int DXMcommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    const int command = line.command();
    if (DXMneedsMainContext(command) && &context != CTXmain())
        return DXMerrMainOnly;
    if (command == DXMcmdNoFlush || command == DXMcmdFlush)
        return DXMsetOptionByte(ctx, context, command == DXMcmdFlush);
    if (command == DXMcmdWriteSegments)
        return writeSegments();
    bool flag = false;
    if (command == DXMcmdCheckStructure) {
        DMfileRef* current = currentDataFile();
        int e = current ? DXMcheckStructure(current, line.hasOption(1), flag) : 0;
        return flagged(context, e, flag);
    }
    if (command == DXMcmdOpenBrowser) {
        DXMopenBrowser(true);
        return 0;
    }
    if (command == DXMcmdOpenCheckLog) {
        // A method that shows the log stands back: pop-ups and its working message close.
        if (!line.hasOption(1)) {
            XWNDcloseAll();
            if (PRGisActive())
                PRGclose();
            context.record.flag = 0;
        }
        DXMopenLogWindow(line.hasOption(1));
        return 0;
    }
    if (command == DXMcmdCloseCheckLog) {
        DXMcloseLogWindow();
        return 0;
    }
    if (command == DXMcmdRefreshCheckLog) {
        DXMrefreshLogWindow();
        return 0;
    }
    if (command == DXMcmdPrintCheckLog) {
        DXMprintLog();
        return 0;
    }
    if (command == DXMcmdRepairPending) {
        int e = DXMrepairPending(line.hasOption(1), flag);
        return flagged(context, e, flag);
    }
    return slotCommand(line, ctx, context);
}

void DXMcontributeCommands()
{
    for (int command : {DXMcmdDeleteSlots, DXMcmdRenameSlot, DXMcmdReorganise, DXMcmdReorganiseFully,
                        DXMcmdEmptyIndexes, DXMcmdRebuildIndexes, DXMcmdCheckStructure, DXMcmdCheckSlots,
                        DXMcmdNoFlush, DXMcmdFlush, DXMcmdWriteSegments, DXMcmdRepairPending, DXMcmdPrintCheckLog,
                        DXMcmdOpenCheckLog, DXMcmdCloseCheckLog, DXMcmdRefreshCheckLog,
                        DXMcmdOpenBrowser})
        CMDsetHandler(command, DXMcommand);
}
