// print/reportcommands: the report commands of methods.
#include "print/reportcommands.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/strings.h"
#include "core/threadrec.h"
#include "exec/classnames.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/datacommands.h"
#include "exec/linereader.h"
#include "exec/methodcall.h"
#include "print/job.h"
#include "print/destination.h"
#include "print/printapi.h"
#include "print/repinherit.h"
#include "print/reportrun.h"
#include "windows/wrfmt.h"
#include "print/prinums.h"
#include "print/repinherit.h"
#include "print/repinst.h"
#include "print/reportprinter.h"
#include "print/reportrun.h"
#include "print/threadprint.h"
#include "print/units.h"
#include "windows/wrfmt.h"

namespace {

// The flag is separate from the error number a handler returns: several handlers return 0 with the
// flag off, so that a method can test the outcome without an error being raised.
void setFlag(qcontext& context, bool on) { context.record.flag = on ? 1 : 0; }

// The instance name of a command's parameter (it may be empty).
int nameParam(seqnrec& line, RECREF& ctx, str255& out)
{
    int error = 0;
    const std::string name = REPparamText(line, ctx, error);
    out.set(name.data(), int(name.size()), STRtagInternal);
    return error;
}

// The instance a record command names: by name, else the newest.
repinst* namedInstance(seqnrec& line, RECREF& ctx, int& error)
{
    const std::string name = REPparamText(line, ctx, error);
    if (error)
        return nullptr;
    if (!name.empty()) {
        str255 n;
        n.set(name.data(), int(name.size()), STRtagInternal);
        return REPfindInstance(n);
    }
    repinst* newest = nullptr;
    return REPnextInstance(newest, false) ? newest : nullptr;
}

int setReportName(seqnrec& line, RECREF& ctx, qcontext& context)
{
    SEQclassQuery query;
    void* library = nullptr;
    std::int32_t number = 0;
    ctx.getClass(library, number);
    // The class the method runs in is the default for resolving the name, and the query asks for
    // report classes.
    query.defaultClass = CLASSREF{static_cast<tqappfile*>(library), number};
    query.kinds[0] = WRclassReport;
    CLASSREF found;
    int16_t method = -1;
    const int r = SEQresolveLineClass(line, true, ctx, query, found, method);
    // A name that names no class is the report command's own error; other faults of the name
    // keep theirs.
    if (r == SEQnameNone || (r == SEQnameResolved && !found.library) ||
        (r == SEQnameError && ERRcomposedNumber() == SEQerrNoClass))
        return REPerrNoSuchReport;
    if (r != SEQnameResolved)
        return r;
    // The reversal is recorded before the class changes, so if it can't be added the command fails
    // with the current class untouched. The class travels as raw bytes, and REPcommandReversal
    // checks their size before copying them back.
    if (methodcall* call = EXECcallOf(ctx); call && call->reversible) {
        // The class that was current comes back when the block is undone.
        const CLASSREF was = REPcurrentReportClass();
        std::uint8_t saved[sizeof was];
        std::memcpy(saved, &was, sizeof was);
        if (int e = call->addExitAction(REPcommandReversal, REPcmdSetReportName, 0, saved, std::int32_t(sizeof saved), false))
            return e;
    }
    REPsetCurrentReportClass(found);
    setFlag(context, true);
    return 0;
}

int preparePrint(seqnrec& line, RECREF& ctx, qcontext& context)
{
    const CLASSREF cls = REPcurrentReportClass();
    if (!cls.library)
        return REPerrNoReport;
    PRIsettings& settings = PRIthreadSettings();
    // The destination is checked before other prints are ended, so a failure here leaves the
    // running reports alone.
    if (int e = PRDcheckIfNeeded(settings.destination))
        return e;
    if (!line.hasOption(3))
        REPendAllPrints();
    str255 n;
    int error = nameParam(line, ctx, n);
    if (error)
        return error;
    std::unique_ptr<wrfmt> format = REPopenRunFormat(cls, error);
    if (error)
        return error;
    // A copy, so setting the class for this run does not write to the thread's parameters, which
    // later commands go on changing.
    repprintparams params = REPthreadParams();
    params.cls = cls;
    repinst* instance = nullptr;
    const int e = REPopenInstance(std::move(format), settings, params, nullptr, &n, instance, true);
    setFlag(context, e == 0);
    // Numbers from 100 up go back as errors; anything lower is told by the flag alone. A result of
    // 5 returns 0 with the flag off, while 120 returns 120 with the flag off.
    return e >= 100 ? e : 0;
}

// The page setup stored with the current report class becomes the global job's.
int useClassPageSetup(RECREF& ctx, qcontext& context)
{
    // Cleared first, so each early return below leaves the flag off. Having no current report
    // class, or a class without stored settings, is not an error here, unlike in preparePrint.
    setFlag(context, false);
    const CLASSREF cls = REPcurrentReportClass();
    if (!cls.library)
        return 0;
    int error = 0;
    wrfmt format(cls.library, cls.number, true, &error);
    if (error)
        return error;
    std::unique_ptr<PRIjob> job;
    if (!WRFMTgetPrintSettings(format, job))
        return 0;
    // The global job lives inside the print system: entered for the length of the command.
    if (int e = PRIgetJob())
        return PRIerrorNumber(e);
    if (methodcall* call = EXECcallOf(ctx); call && call->reversible) {
        std::unique_ptr<PRIjob> saved;
        if (PRIgetJobCopy(saved) == 0) {
            // The saved job passes to the exit action as a bare pointer, and REPcommandReversal
            // takes ownership of it again. If the action can't be added, nobody else holds the
            // pointer, so it is deleted here, and the print system is released before returning.
            PRIjob* held = saved.release();
            if (int e = call->addExitAction(REPcommandReversal, REPcmdClassPageSetup, reinterpret_cast<intptr_t>(held), nullptr, 0, false)) {
                delete held;
                PRIreleaseJob();
                return e;
            }
        }
    }
    // The job is set while the print system is still entered; the release that follows pairs with
    // the PRIgetJob above, as the one on the failing path does.
    setFlag(context, PRIsetGlobalJob(job.get()) == 0);
    PRIreleaseJob();
    return 0;
}

int printReport(seqnrec& line, RECREF& ctx, qcontext& context)
{
    REPrunRequest request;
    request.cls = REPcurrentReportClass();
    if (!request.cls.library)
        return REPerrNoReport;
    str255 n;
    if (int error = nameParam(line, ctx, n))
        return error;
    // The request keeps a pointer to this local name, so the name must outlive the call to
    // REPprintReport.
    request.name = &n;
    // Option 3 keeps other prints running, as in preparePrint, but here the ending of the others
    // is left to REPprintReport through the request.
    request.endOthers = !line.hasOption(3);
    request.selectionOnly = line.hasOption(2);
    request.showDialog = line.hasOption(1);
    request.methodMainFile = DATAstateOf(context).mainFile;
    const int e = REPprintReport(request);
    setFlag(context, e == 0);
    return e >= 100 ? e : 0;
}

}  // namespace

// Only spaces are trimmed, not tabs. "  Sales  " has its first letter at 2 and its last at 6, so 5
// characters are kept; blank text finds no first letter and gives an empty string. The error is
// handed to the caller and does not stop the trimming.
std::string REPparamText(seqnrec& line, RECREF& ctx, int& error)
{
    std::string text;
    error = line.appendParamText(ctx, text);
    const std::size_t a = text.find_first_not_of(' '), b = text.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
}

// The context's record holds it, so that the notation's current report is the same class and a
// library that closes takes it away.
CLASSREF REPcurrentReportClass()
{
    if (qthreadrec* record = THRVrecord())
        return CLASSREF{static_cast<tqappfile*>(record->reportClass.library), record->reportClass.classNumber};
    return PRIthreadState().reportClass;
}

// A reference to the thread's own parameters: what the settings commands write stays for later
// runs until a report class is named again.
repprintparams& REPthreadParams() { return PRIthreadState().report; }

// Naming a report class starts its print parameters afresh from the settings kept with the class;
// the commands after it change them for the run.
void REPsetCurrentReportClass(const CLASSREF& cls)
{
    if (qthreadrec* record = THRVrecord())
        THRVsetReportClass(record, THRVclassRef{cls.library, cls.number});
    else
        PRIthreadState().reportClass = cls;
    repprintparams& p = REPthreadParams();
    // These two choices survive the reset because they are read before the parameters are
    // replaced. Margins, columns, copies and spacing set by earlier commands do not. The same
    // happens when a reversal restores a class, since it comes through here too.
    const bool horizontal = p.horizontalPages, fromPaper = p.bodyFromPaper;
    p = repprintparams();
    p.horizontalPages = horizontal;
    p.bodyFromPaper = fromPaper;
    p.cls = cls;
    int error = 0;
    // A class that can't be opened is not reported from here: the parameters then keep their
    // defaults, the two saved choices and the class.
    if (std::unique_ptr<wrfmt> format = REPopenRunFormat(cls, error); format && !error)
        REPparamsFromClass(*format, p);
}

int REPcommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    switch (line.command()) {
    case REPcmdSetReportName: return setReportName(line, ctx, context);
    case REPcmdPrepareForPrint: return preparePrint(line, ctx, context);
    case REPcmdPrintReport: return printReport(line, ctx, context);
    case REPcmdClassPageSetup: return useClassPageSetup(ctx, context);
    case REPcmdPrintRecord:
    case REPcmdEndPrint: {
        int error = 0;
        repinst* instance = namedInstance(line, ctx, error);
        if (error)
            return error;
        repprintobj* printer = instance ? instance->printer : nullptr;
        // An instance can be found without a printer that is still active, so both are tested
        // before the printer is used. Printing a record or ending a print then does nothing but
        // turn the flag off.
        if (!printer || !REPisActivePrinter(printer)) {
            setFlag(context, false);
            return 0;
        }
        if (line.command() == REPcmdPrintRecord) {
            // The flag carries the outcome of the record, whereas ending a print sets it whatever
            // happens.
            setFlag(context, printer->printRecord(true));
        } else {
            printer->endPrint(true);
            setFlag(context, true);
        }
        return 0;
    }
    default: return 0;
    }
}

// The whole text must be a number: "12a" stops before its end, and an empty text leaves end at the
// start, so both fail. Both limits are allowed, and out changes only on success.
bool REPwholeNumber(const char* text, int low, int high, int& out)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || v < low || v > high)
        return false;
    out = int(v);
    return true;
}

int REPsettingsCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    int error = 0;
    const std::string text = REPparamText(line, ctx, error);
    if (error)
        return error;
    repprintparams& p = REPthreadParams();
    const int command = line.command();
    if (command == REPcmdRecordCopies || command == REPcmdColumns) {
        int n = 0;
        if (!REPwholeNumber(text.c_str(), 0, command == REPcmdColumns ? REPmaxColumns : REPmaxCopies, n))
            return REPerrBadNumber;
        if (command == REPcmdColumns) {
            // Zero columns switches column mode off again, so the count and the mode must be set
            // together.
            p.columns = n;
            p.columnMode = n > 0;
        } else {
            p.recordCopies = n;
        }
        setFlag(context, true);
        return 0;
    }
    if (command == REPcmdLinesPerPage || command == REPcmdCharsPerLine) {
        // The page of character output: option 1 of the lines also asks for a form feed per page.
        int n = 0;
        if (!REPwholeNumber(text.c_str(), 0, REPmaxPageChars, n))
            return REPerrBadNumber;
        // These go into the thread's print settings, not the report parameters, so the reset in
        // REPsetCurrentReportClass does not touch them. The casts to 16 bits rely on
        // REPmaxPageChars fitting in them.
        PRIsettings& settings = PRIthreadSettings();
        if (command == REPcmdLinesPerPage) {
            settings.pageLength = std::uint16_t(n);
            // A length of 0 clears the form feed even with option 1, and a later command without
            // the option clears it too.
            const bool feed = n > 0 && line.hasOption(1);
            settings.flags1 = std::uint8_t(feed ? settings.flags1 | PRIflagFormFeed : settings.flags1 & ~PRIflagFormFeed);
        } else {
            settings.pageWidth = std::uint16_t(n);
        }
        setFlag(context, true);
        return 0;
    }
    // A measurement: centimetres with option 1, else inches.
    const bool metric = PRIisMetric();
    PRIsetMetric(line.hasOption(1));
    // Text with no number in it reads as 0, so an empty parameter sets the measurement to 0.
    const double measure = std::strtod(text.c_str(), nullptr);
    std::int32_t microns = 0;
    PRImeasureToMicrons(&measure, microns);
    PRIsetMetric(metric);
    switch (command) {
    case REPcmdLeftMargin: p.leftMargin = microns; break;
    case REPcmdTopMargin: p.topMargin = microns; break;
    case REPcmdRightMargin: p.rightMargin = microns; break;
    case REPcmdBottomMargin: p.bottomMargin = microns; break;
    case REPcmdColumnWidth: p.columnWidth = microns; break;
    case REPcmdRowSpacing: p.recordSpacing = microns; break;
    default: return 0;
    }
    setFlag(context, true);
    return 0;
}

// What value and saved hold depends on the command: a job pointer for the page setup, the bytes of
// a class for the report name, and a destination with its flags for the rest. A new reversible
// command of another kind needs its own case, or it would be undone as a destination.
void REPcommandReversal(const RECREF&, qcontext*, intptr_t command, intptr_t value, const std::vector<uint8_t>& saved)
{
    switch (command) {
    case REPcmdClassPageSetup: {
        // Ownership is taken before the print system is entered, so the job is freed even if
        // entering fails.
        std::unique_ptr<PRIjob> job(reinterpret_cast<PRIjob*>(value));
        if (job && PRIgetJob() == 0) {
            PRIsetGlobalJob(job.get());
            PRIreleaseJob();
        }
        break;
    }
    case REPcmdSetReportName: {
        CLASSREF was{};
        if (saved.size() != sizeof was)
            break;
        std::memcpy(&was, saved.data(), sizeof was);
        // A class whose library has closed meanwhile is not brought back.
        if (!was.library || CLASSREF::exists(was))
            REPsetCurrentReportClass(was);
        break;
    }
    default: {
        // A destination command: the destination before it, and for the preview and the screen
        // the two window flags it had.
        PRDselect(int(value));
        // The kept bits come from the saved byte and the others from the settings as they are now,
        // so changes made to the other flags in between survive.
        if ((value == PRDpreview || value == PRDscreen) && !saved.empty())
            PRIthreadSettings().flags2 =
                std::uint8_t((PRIthreadSettings().flags2 & ~REPdestinationFlagsKept) | (saved[0] & REPdestinationFlagsKept));
        break;
    }
    }
}

// This must run before the destination command changes anything, as it saves the destination and
// flags it finds. Outside a reversible block it records nothing and returns 0; otherwise it
// returns the result of adding the action, which the caller must check.
int REPnoteDestinationReversal(RECREF& ctx, int command)
{
    methodcall* call = EXECcallOf(ctx);
    if (!call || !call->reversible)
        return 0;
    const PRIsettings& s = PRIthreadSettings();
    const std::uint8_t flags = s.flags2;
    return call->addExitAction(REPcommandReversal, command, s.destination, &flags, 1, false);
}

void REPregisterReportCommands()
{
    // A command needs both an entry here and a case in its handler. One listed here without a case
    // returns 0 and leaves the flag as it was; one listed below without a case is first read as a
    // measurement and then dropped.
    for (int c : {int(REPcmdSetReportName), int(REPcmdPrepareForPrint), int(REPcmdPrintRecord), int(REPcmdEndPrint),
                  REPcmdPrintReport, int(REPcmdClassPageSetup)})
        CMDsetHandler(c, REPcommand);
    for (int c : {REPcmdLeftMargin, REPcmdTopMargin, REPcmdRightMargin, REPcmdBottomMargin, REPcmdColumnWidth,
                  REPcmdRowSpacing, REPcmdRecordCopies, REPcmdColumns, REPcmdLinesPerPage, REPcmdCharsPerLine})
        CMDsetHandler(c, REPsettingsCommand);
}
