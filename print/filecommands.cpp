// The file destination commands: see filecommands.h.
#include "print/filecommands.h"

#include <string>
#include <vector>

#include "core/command.h"
#include "core/errors.h"
#include "core/queue.h"
#include "core/file.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/linereader.h"
#include "exec/methodcall.h"
#include "print/chardest.h"
#include "print/printapi.h"
#include "print/prinums.h"
#include "print/reportcommands.h"
#include "print/reportprinter.h"
#include "print/services.h"

namespace {

int exportFormat = 0;

void setFlag(qcontext& context, bool on) { context.record.flag = on ? 1 : 0; }

int paramText(seqnrec& line, RECREF& ctx, str255& out)
{
    std::string text;
    if (int e = line.appendParamText(ctx, text))
        return e;
    out.set(text.data(), int(text.size() > 255 ? 255 : text.size()), STRtagInternal);
    out.trim(true, true);
    return 0;
}

// A file or port name from the line, as the system's text.
int nameParam(seqnrec& line, RECREF& ctx, str255& out)
{
    if (int e = paramText(line, ctx, out))
        return e;
    out.convertCharset(STRtagOs);
    return 0;
}

// The import file closes; the import that reads it ends first.
void closeImportFile()
{
    qfile& file = IMPfiles().importFile;
    if (!file.isOpen())
        return;
    if (const auto& end = PRIserviceTable().endImportFrom)
        end(file);
    file.close();
}

// The application command of a dialog, queued for the running method's task.
int queueDialog(int command, RECREF& ctx, qcontext& context)
{
    if (&context != CTXmain())
        return PRIerrMainOnly;
    setFlag(context, false);
    auto* event = new qcmdevent(command);
    if (methodcall* call = EXECcallOf(ctx)) {
        event->classRef = call->classRef;
        call->pushOnContext(event);
    } else if (qeventqueue* queue = EVTmainQueue()) {
        queue->pushHead(event);
    } else {
        delete event;
    }
    return 0;
}

// Errors below 100 only clear the flag; the others become the method's error.
int flagOrError(qcontext& context, int e)
{
    setFlag(context, e == 0);
    return e >= 100 ? e : 0;
}

// A port the file commands open takes the task's line settings, profile and time-out, as the
// preferences and the destination dialog leave them; the commands give only its name.
void takeTaskPortSettings()
{
    PRIsettings& file = PRIfileSettings();
    const PRIsettings& task = PRIthreadSettings();
    const str255 name = file.port.text1;
    const std::int32_t position = file.port.value1;
    file.port = task.port;
    file.port.text1 = name;
    file.port.value1 = position;
    file.portTimeout = task.portTimeout;
}

int setPort(seqnrec& line, RECREF& ctx, qcontext& context)
{
    PRDunprepare(PRIdestPort);
    str255 name;
    if (int e = nameParam(line, ctx, name))
        return e;
    int number = -1;
    if (int e = PRIportNumber(name, number)) {
        setFlag(context, false);
        return e;
    }
    takeTaskPortSettings();
    PRIfileSettings().port.text1 = name;
    PRIfileSettings().port.value1 = number;
    return flagOrError(context, PRDprepare(PRIdestPort));
}

int setExportFile(seqnrec& line, RECREF& ctx, qcontext& context)
{
    PRDunprepare(PRIdestTextFile);
    str255 name;
    if (int e = nameParam(line, ctx, name))
        return e;
    PRIfileSettings().textFile = name;
    return flagOrError(context, PRDprepare(PRIdestTextFile));
}

int setImportFile(seqnrec& line, RECREF& ctx, qcontext& context)
{
    closeImportFile();
    str255 name;
    if (int e = nameParam(line, ctx, name))
        return e;
    int e = REPopenImportFile(name);
    setFlag(context, e == 0);
    if (e) {
        FILEerrorText(e, name, false, true);
        RTsetErrCode(e, nullptr);
    }
    return 0;
}

// A file's bytes to the port, in blocks.
int sendFileToPort(seqnrec& line, RECREF& ctx, qcontext& context)
{
    setFlag(context, false);
    if (PRDcheckPrepared(PRIdestPort))
        return PRIerrPortNotReady;
    str255 name;
    if (int e = paramText(line, ctx, name))
        return e;
    int comma = name.pos(",", STRtagNeutral);
    if (comma > 0)
        name.setLength(comma - 1);
    name.trim(true, true);
    name.convertCharset(STRtagOs);
    qfile file;
    if (file.openResolvingLink(name, FILEfolder(), true, false) != 0)
        return PRIerrNotSent;
    int e = 0;
    unsigned char block[4096];
    for (int32_t at = 0;;) {
        int32_t count = 0;
        if (file.readAvailable(block, at, int32_t(sizeof block), count) != 0) {
            e = PRIerrNotSent;
            break;
        }
        if (count <= 0)
            break;
        if (PRDsendData(PRIdestPort, block, count) != 0) {
            e = PRIerrNotSent;
            break;
        }
        at += count;
    }
    file.close();
    if (e)
        return e;
    setFlag(context, true);
    return 0;
}

// Undoes a file command at the end of a reversible block: the port, the export file or the import
// file that it opened closes again.
void reverseFileCommand(const RECREF&, qcontext*, intptr_t command, intptr_t, const std::vector<uint8_t>&)
{
    switch (command) {
    case PRIcmdSetPort:
    case PRIcmdPromptPort: PRDunprepare(PRIdestPort); break;
    case PRIcmdSetExportFile:
    case PRIcmdPromptExportFile: PRDunprepare(PRIdestTextFile); break;
    default: closeImportFile(); break;
    }
}

// Inside a reversible block the command's reversal is noted first.
int noteReversal(int command, RECREF& ctx)
{
    methodcall* call = EXECcallOf(ctx);
    return call ? call->addExitAction(reverseFileCommand, command, 0, nullptr, 0, false) : 0;
}

}  // namespace

int PRIformatByName(const strxxx& name)
{
    str255 wanted;
    wanted = name;
    wanted.convertCharset(STRtagInternal);
    wanted.upper();
    for (int n = 0;; ++n) {
        str255 entry;
        RESloadStringConv(PRItextFormatNames + n, entry, STRtagInternal);
        if (entry.length() == 0)
            return 0;
        entry.upper();
        if (entry.compare(wanted) == 0)
            return n + 1;
    }
}

int REPexportFormat() { return exportFormat; }

int REPfileCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    switch (line.command()) {
    case PRIcmdSetPort:
    case PRIcmdPromptPort:
    case PRIcmdSetExportFile:
    case PRIcmdPromptExportFile:
    case PRIcmdSetImportFile:
    case PRIcmdPromptImportFile:
        if (int e = noteReversal(line.command(), ctx))
            return e;
        break;
    default: break;
    }
    switch (line.command()) {
    case PRIcmdSetPort: return setPort(line, ctx, context);
    case PRIcmdPromptPort:
        PRDunprepare(PRIdestPort);
        takeTaskPortSettings();
        return queueDialog(PRIappPromptPort, ctx, context);
    case PRIcmdClosePort: PRDunprepare(PRIdestPort); return 0;
    case PRIcmdCloseExportFile: PRDunprepare(PRIdestTextFile); return 0;
    case PRIcmdSetExportFile: return setExportFile(line, ctx, context);
    case PRIcmdPromptExportFile:
        PRDunprepare(PRIdestTextFile);
        return queueDialog(PRIappPromptExportFile, ctx, context);
    case PRIcmdSendFileToPort: return sendFileToPort(line, ctx, context);
    case PRIcmdCloseImportFile: closeImportFile(); return 0;
    case PRIcmdSetImportFile: return setImportFile(line, ctx, context);
    case PRIcmdPromptImportFile:
        closeImportFile();
        return queueDialog(PRIappPromptImportFile, ctx, context);
    default: return 0;
    }
}

int REPsendTextCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    const int number = line.command() == PRIcmdSendToPort ? PRIdestPort : PRIdestTextFile;
    if (int e = PRDcheckPrepared(number)) {
        setFlag(context, false);
        return e;
    }
    std::string text;
    if (int e = line.appendParamText(ctx, text))
        return e;
    // The method's text goes out as the system's text.
    str255 chunk;
    std::string os;
    for (size_t at = 0; at < text.size(); at += 255) {
        size_t n = std::min<size_t>(255, text.size() - at);
        chunk.set(text.data() + at, int(n), STRtagInternal);
        chunk.convertCharset(STRtagOs);
        os.append(reinterpret_cast<const char*>(chunk.chars()), size_t(chunk.length()));
    }
    return flagOrError(context, PRIOUTsendText(number, os.data(), int32_t(os.size()), line.hasOption(1), false));
}

int REPexportFormatCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    str255 name;
    if (int e = paramText(line, ctx, name))
        return e;
    repprintparams& report = REPthreadParams();
    if (name.length() == 0) {
        exportFormat = 0;
        report.exportRun = false;
        report.exportFormat = 0;
        setFlag(context, true);
        return 0;
    }
    int format = PRIformatByName(name);
    if (!format) {
        setFlag(context, false);
        return PRIerrBadExportFormat;
    }
    exportFormat = format;
    report.exportRun = true;
    report.exportFormat = format;
    setFlag(context, true);
    return 0;
}

int REPcharDestinationCommand(seqnrec& line, RECREF&, qcontext& context)
{
    const int destination = line.command() == PRIcmdPortCurrent ? PRIdestPort : PRIdestTextFile;
    PRIfileSettings().destination = destination;
    // The thread's output (reports, printed lists) goes there from now on.
    PRDselect(destination);
    setFlag(context, true);
    return 0;
}

void REPregisterFileCommands()
{
    for (int c : {PRIcmdSetPort, PRIcmdPromptPort, PRIcmdCloseExportFile, PRIcmdClosePort, PRIcmdSendFileToPort,
                  PRIcmdSetExportFile, PRIcmdPromptExportFile, PRIcmdSetImportFile, PRIcmdPromptImportFile,
                  PRIcmdCloseImportFile})
        CMDsetHandler(c, REPfileCommand);
    CMDsetHandler(PRIcmdSendToExportFile, REPsendTextCommand);
    CMDsetHandler(PRIcmdSendToPort, REPsendTextCommand);
    CMDsetHandler(PRIcmdExportFormat, REPexportFormatCommand);
    CMDsetHandler(PRIcmdTextFileCurrent, REPcharDestinationCommand);
    CMDsetHandler(PRIcmdPortCurrent, REPcharDestinationCommand);
}

int REPopenImportFile(const strxxx& name)
{
    closeImportFile();
    int e = IMPfiles().importFile.openResolvingLink(name, FILEfolder(), true, false);
    if (e)
        IMPfiles().importFile.close();
    return e;
}
