// The platform commands: see platformcommands.h.
#include "external/platformcommands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>

#include "core/charconv.h"
#include "core/strings.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "datafile/dmforwards.h"
#include "external/extnums.h"
#include "os/input.h"
#include "os/pathmap.h"
#include "os/process.h"
#include "os/window.h"
#include "platform/shell.h"
#include "print/job.h"
#include "print/printers.h"
#include "values/fldval.h"

namespace {

std::atomic<bool> oemOutput{false};

std::string upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Internal text as the operating system's (UTF-8), and back.
std::string toOs(const std::string& internal)
{
    std::string out(internal.size() * 3, '\0');
    out.resize(size_t(CHRtoUTF8(true, reinterpret_cast<const unsigned char*>(internal.data()),
                                int32_t(internal.size()), reinterpret_cast<unsigned char*>(out.data()))));
    return out;
}

std::string fromOs(const std::string& os)
{
    std::string out(os.size(), '\0');
    out.resize(size_t(CHRfromUTF8(true, reinterpret_cast<const unsigned char*>(os.data()), int32_t(os.size()),
                                  reinterpret_cast<unsigned char*>(out.data()), 0)));
    return out;
}

// Parameter 0 evaluated, as the operating system's text.
int commandText(seqnrec& line, RECREF& ctx, std::string& out)
{
    std::string text;
    if (int e = line.appendParamText(ctx, text))
        return e;
    out = toOs(text);
    return 0;
}

// Opens a document with the desktop's program for it.
bool openDocument(const std::string& document)
{
    std::string trimmed = document;
    trimmed.erase(0, trimmed.find_first_not_of(' '));
    if (trimmed.empty())
        return false;
    return os::processStart({"xdg-open", trimmed});
}

bool frameUsable()
{
    const appshell& shell = APPshell();
    return shell.frame && !APPserverMode() && !APPisEmbedded();
}

// ---- the handlers ------------------------------------------------------------------------------

int runProgram(seqnrec& line, RECREF& ctx, qcontext& context)
{
    context.record.flag = 0;
    std::string text;
    if (int e = commandText(line, ctx, text))
        return e;
    FVALREF target;
    if (line.command() == EXTcmdRunProgram)
        line.readRefA(ctx, target);
    const bool capture = line.command() == EXTcmdRunProgram && !target.isNull() &&
                         (target.getKind() != 0 || target.getNumber() != 0 || target.getItem());
    // The text after a comma is a document to open; the program then does nothing else. (A "/" is
    // a path separator here, not the document's mark.)
    if (line.command() == EXTcmdRunProgram) {
        size_t comma = text.find(',');
        if (comma != std::string::npos) {
            openDocument(text.substr(comma + 1));
            return EXECgoOn;
        }
    }
    std::vector<std::string> words = EXTcommandWords(text);
    std::string output;
    bool started = os::processStart(words, capture ? &output : nullptr);
    context.record.flag = started ? 1 : 0;
    if (capture && started) {
        fldval value;
        std::string internal = fromOs(output);
        value.setCharData(STRtagInternal, internal.data(), int32_t(internal.size()), 0);
        DMputFieldVal(target, value);
    }
    return EXECgoOn;
}

// The name is one a user or a stored library writes: it is found as the program's own file
// opening finds it ("\" separators, a drive letter, another case). A folder is no file.
int testFileExists(seqnrec& line, RECREF& ctx, qcontext& context)
{
    context.record.flag = 0;
    std::string text;
    if (int e = line.appendParamText(ctx, text))
        return e;
    if (text.empty())
        return EXTerrEmptyFileName;
    str255 name(int(std::min<size_t>(text.size(), 255)), text.data(), STRtagInternal);
    const std::string path = os::resolvePath(name.cstring(STRtagOs));
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        context.record.flag = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode) ? 1 : 0;
        ::close(fd);
    }
    return EXECgoOn;
}

int testProgramOpen(seqnrec& line, RECREF& ctx, qcontext& context)
{
    context.record.flag = 0;
    std::string name;
    if (int e = commandText(line, ctx, name))
        return e;
    context.record.flag = EXTprogramRunning(name) ? 1 : 0;
    return EXECgoOn;
}

int testInBackground(seqnrec&, RECREF&, qcontext& context)
{
    const appshell& shell = APPshell();
    context.record.flag = !APPisEmbedded() && shell.frame && os::activeGet() != shell.frame ? 1 : 0;
    return EXECgoOn;
}

int setProgramTitle(seqnrec& line, RECREF& ctx, qcontext& context)
{
    context.record.flag = 0;
    std::string text;
    if (int e = line.appendParamText(ctx, text))
        return e;
    // A window's text is in the program's OS character set (the display makes it the desktop's),
    // not UTF-8 as a command line's words are.
    str255 title(int(std::min<size_t>(text.size(), 255)), text.data(), STRtagInternal);
    if (APPshell().frame && !APPisEmbedded())
        os::winSetText(APPshell().frame, title.cstring(STRtagOs));
    return EXECgoOn;
}

int showFrame(seqnrec& line, RECREF&, qcontext& context)
{
    context.record.flag = 0;
    // In server mode the frame is never shown.
    if (!frameUsable())
        return EXECgoOn;
    int state = line.command() == EXTcmdMaximiseFrame   ? os::show::maximize
                : line.command() == EXTcmdMinimiseFrame ? os::show::showMinimized
                                                        : os::show::normal;
    os::winShow(APPshell().frame, state);
    return EXECgoOn;
}

int oemSwitch(seqnrec& line, RECREF&, qcontext& context)
{
    context.record.flag = 0;
    oemOutput = line.hasOption(1);
    return EXECgoOn;
}

int noEffect(seqnrec&, RECREF&, qcontext& context)
{
    context.record.flag = 0;
    return EXECgoOn;
}

// The printer of the print system's job becomes the named one (its device: the part before the
// last ","); with the option the printer's own settings are taken, else the job's carry over.
int setPrinter(seqnrec& line, RECREF& ctx, qcontext& context)
{
    context.record.flag = 0;
    std::string name;
    if (int e = commandText(line, ctx, name))
        return e;
    if (const size_t comma = name.rfind(','); comma != std::string::npos)
        name.erase(comma);
    if (name.empty() || PRIgetJob() != 0)
        return EXECgoOn;
    PRIjob* job = PRIcurrentJob();
    if (job && PRIsetPrinterByName(job->printer, name, line.hasOption(1)) == 0) {
        PRIsyncJobFromDevice(*job);
        context.record.flag = 1;
    }
    PRIreleaseJob();
    return EXECgoOn;
}

int stopsHere(seqnrec&, RECREF&, qcontext&) { return EXECdebugStop; }

}  // namespace

std::vector<std::string> EXTcommandWords(const std::string& commandLine)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (size_t i = 0; i < commandLine.size(); ++i) {
        char c = commandLine[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else if (c == '\\' && quote == '"' && i + 1 < commandLine.size() &&
                     (commandLine[i + 1] == '"' || commandLine[i + 1] == '\\'))
                word += commandLine[++i];
            else
                word += c;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\'' || c == '"')
            quote = c;
        else if (c == '\\' && i + 1 < commandLine.size())
            word += commandLine[++i];
        else
            word += c;
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

bool EXTprogramRunning(const std::string& name)
{
    const std::string wanted = upper(name);
    if (wanted.empty())
        return false;
    auto matches = [&](const std::string& candidate) {
        std::string u = upper(candidate);
        if (u.empty())
            return false;
        if (u == wanted)
            return true;
        size_t slash = u.find_last_of('/');
        std::string last = slash == std::string::npos ? u : u.substr(slash + 1);
        return last == wanted || last.substr(0, last.find('.')) == wanted;
    };
    // The name the system keeps, the first word the process was started with, and the full path
    // of its executable, as a process started by a relative name has it too.
    for (const os::processEntry& p : os::processList())
        if (matches(p.firstWord) || matches(p.commandName) || matches(p.executable))
            return true;
    return false;
}

bool EXToemOutput() { return oemOutput; }

void EXTregisterPlatformCommands()
{
    for (int c : {EXTcmdRunProgram, EXTcmdRunNormal, EXTcmdRunMaximised, EXTcmdRunMinimised})
        CMDsetHandler(c, runProgram);
    CMDsetHandler(EXTcmdTestFileExists, testFileExists);
    CMDsetHandler(EXTcmdTestProgramOpen, testProgramOpen);
    CMDsetHandler(EXTcmdTestInBackground, testInBackground);
    CMDsetHandler(EXTcmdSetProgramTitle, setProgramTitle);
    for (int c : {EXTcmdMaximiseFrame, EXTcmdRestoreFrame, EXTcmdMinimiseFrame})
        CMDsetHandler(c, showFrame);
    CMDsetHandler(EXTcmdOemOutput, oemSwitch);
    CMDsetHandler(EXTcmdSetPrinter, setPrinter);
    // Commands that have no effect on this platform.
    for (int c : {EXTcmdNoEffect71, EXTcmdNoEffect293})
        CMDsetHandler(c, noEffect);
    for (int c = 125; c <= 139; ++c)
        if (c != 137)
            CMDsetHandler(c, noEffect);
    for (int c = 148; c <= 150; ++c)
        CMDsetHandler(c, noEffect);
    for (int c : {152, 153, 154, 155, 157, 158, 159, 170})
        CMDsetHandler(c, stopsHere);
}
