// print/reportdestcommands: destinations, the printer's several jobs, a report's record source
// and print files.
#include "print/reportdestcommands.h"

#include <string>

#include "calc/valueref.h"
#include "core/threadrec.h"
#include "datafile/dmforwards.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/datacommands.h"
#include "exec/linereader.h"
#include "print/destination.h"
#include "print/filecommands.h"
#include "print/job.h"
#include "print/printapi.h"
#include "print/prinums.h"
#include "print/reportcommands.h"
#include "print/reportprinter.h"
#include "values/fldval.h"

namespace {

void setFlag(qcontext& context, bool on) { context.record.flag = on ? 1 : 0; }

bool printerPrepared() { return PRDcheckPrepared(PRDprinter) == 0; }

int makeCurrent(qcontext& context, int destination)
{
    PRDselect(destination);
    setFlag(context, true);
    return 0;
}

// A file class named by the line's text: the main file of the next report (none for no name).
int setMainFile(seqnrec& line, RECREF& ctx, qcontext& context)
{
    str255 name;
    if (int e = line.getParamText(ctx, name))
        return e;
    name.convertCharset(STRtagInternal);
    name.trim(true, true);
    repprintparams& p = REPthreadParams();
    if (name.length() == 0) {
        p.mainFile = FVALREF();
        setFlag(context, true);
        return 0;
    }
    // A file class is named as the data commands name it.
    FVALREF ref;
    if (!DATAfileByName(ctx, name, ref) || !REFisFileClassKind(ref.getKind()))
        return REPerrBadFileName;
    p.mainFile = ref;
    setFlag(context, true);
    return 0;
}

// The list the next report prints from (none: print from a list with the list not yet given).
int setList(seqnrec& line, RECREF& ctx, qcontext& context)
{
    FVALREF ref;
    line.readRefA(ctx, ref);
    repprintparams& p = REPthreadParams();
    if (!ref.isNull()) {
        fldval* v = nullptr;
        DMgetFieldValRef(ref, v, false);
        if (!v || v->type() != fftList) {
            // The method's error is taken from the thread's current one for this number: set it,
            // so that an earlier error does not stand in for it.
            RTsetErrCode(REPerrNotAListRef + 100000, nullptr);
            return REPerrNotAListRef;
        }
    }
    p.fromList = true;
    p.list = ref;
    setFlag(context, true);
    return 0;
}

}  // namespace

int REPdestinationCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    // The printer keeps its preparation for several jobs only while it stays the destination.
    if (printerPrepared()) {
        setFlag(context, false);
        PRDunprepare(PRDprinter);
        return REPerrJobsRunning;
    }
    if (int e = REPnoteDestinationReversal(ctx, line.command()))
        return e;
    switch (line.command()) {
    case REPcmdPrinterCurrent: return makeCurrent(context, PRDprinter);
    case REPcmdClipboardCurrent: return makeCurrent(context, PRDclipboard);
    case REPcmdDdeCurrent: return makeCurrent(context, PRDdde);
    case REPcmdPreviewCurrent:
    case REPcmdWindowCurrent:
    case REPcmdScreenCurrent:
    case REPcmdScreenFieldCurrent: return REPwindowDestinationCommand(line, ctx, context);
    case REPcmdPromptDestination:
    case REPcmdDestinationText: return REPdialogCommand(line, ctx, context);
    default: return REPcharDestinationCommand(line, ctx, context);
    }
}

int REPjobsCommand(seqnrec& line, RECREF&, qcontext& context)
{
    const bool prepared = printerPrepared();
    if (line.command() == REPcmdBeginJobs) {
        if (prepared)
            return REPerrJobsBegun;
        PRIsettings printer = PRIthreadSettings();
        printer.destination = PRDprinter;
        const int e = PRIOUTopenDest(printer);
        setFlag(context, e == 0);
        PRDselect(PRDprinter);
        return e >= 100 ? e : 0;
    }
    if (!prepared)
        return REPerrJobsNotBegun;
    PRDunprepare(PRDprinter);
    PRDselect(PRDprinter);
    setFlag(context, true);
    return 0;
}

int REPsourceCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    return line.command() == REPcmdMainFile ? setMainFile(line, ctx, context) : setList(line, ctx, context);
}

int REPprintFileCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    fldvalbuf data;
    std::string name;
    if (line.command() == REPcmdPrintFileData) {
        FVALREF ref;
        line.readRefA(ctx, ref);
        fldval* v = nullptr;
        if (ref.isNull() || (DMgetFieldValRef(ref, v, false), !v))
            return REPerrNoValue;
        data.assign(*v);
    } else if (int e = line.appendParamText(ctx, name)) {
        return e;
    }
    if (int e = PRIgetJob()) {
        setFlag(context, false);
        return PRIerrorNumber(e);
    }
    PRIsettings settings = PRIthreadSettings();
    int e = PRDcheckSettings(settings);
    PRIdocRequest request;
    request.settings = &settings;
    if (REPdocumentName().length() > 0)
        request.name = &REPdocumentName();
    if (e == 0 && line.command() == REPcmdPrintFileData) {
        e = PRIprintFileData(request, data);
    } else if (e == 0) {
        str255 file;
        file.set(name.data(), int(name.size() > 255 ? 255 : name.size()), STRtagInternal);
        file.convertCharset(STRtagOs);
        e = PRIprintFile(request, file);
    }
    // A document read from a file outlives the command only while a destination keeps it.
    if (e == 0 && PRIdocIsValid(request.document))
        PRIdocClose(request.document, false);
    PRIreleaseJob();
    if (e == 0)
        return 0;
    setFlag(context, false);
    return PRIerrorNumber(e);
}

void REPregisterDestinationCommands()
{
    for (int c : {PRIcmdTextFileCurrent, PRIcmdPortCurrent, REPcmdPrinterCurrent, REPcmdClipboardCurrent,
                  REPcmdDdeCurrent})
        CMDsetHandler(c, REPdestinationCommand);
    for (int c : {REPcmdPromptDestination, REPcmdPreviewCurrent, REPcmdWindowCurrent, REPcmdDestinationText,
                  REPcmdScreenCurrent, REPcmdScreenFieldCurrent})
        CMDsetHandler(c, REPdestinationCommand);
    CMDsetHandler(REPcmdPromptPageSetup, REPdialogCommand);
    CMDsetHandler(REPcmdBeginJobs, REPjobsCommand);
    CMDsetHandler(REPcmdEndJobs, REPjobsCommand);
    CMDsetHandler(REPcmdPrepareFromList, REPsourceCommand);
    CMDsetHandler(REPcmdMainFile, REPsourceCommand);
    CMDsetHandler(REPcmdPrintFile, REPprintFileCommand);
    CMDsetHandler(REPcmdPrintFileData, REPprintFileCommand);
}
