// The program entry: see entry.h.
#include "platform/entry.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "core/appevent.h"
#include "core/charmap.h"
#include "core/errors.h"
#include "core/eventlog.h"
#include "core/file.h"
#include "core/queue.h"
#include "core/rootapp.h"
#include "core/services.h"
#include "core/textcatalog.h"
#include "core/textmodule.h"
#include "core/texts.h"
#include "os/display.h"
#include "os/eventlog.h"
#include "os/pathmap.h"
#include "os/quitsignal.h"
#include "os/window.h"
#include "platform/appinit.h"
#include "platform/displaysettings.h"
#include "platform/frame.h"
#include "platform/help.h"
#include "platform/gdi.h"
#include "platform/mainloop.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"

namespace {

constexpr int textBrandedVersion = 22552;

// Zero lets start-up go on; a non-zero value makes APPwinMain skip the stages still ahead. One set
// before APPwinMain is called skips the whole start and becomes the exit code.
int16_t startupError = 0;
int runFailure = 0;
// Lines gather here until APPlogFlush finds the event log open.
std::string pendingLog;  // OS text

std::string osOf(const strxxx& s)
{
    // Converted in a copy, because convertCharset changes the string it is called on and the
    // caller's is const.
    str255 copy(s);
    copy.convertCharset(STRtagOs);
    return std::string(reinterpret_cast<const char*>(copy.chars()), size_t(copy.length()));
}

std::string folderOf(const std::string& path)
{
    // The slash stays on the folder: "/opt/z/app" gives "/opt/z/", and a path without a slash
    // gives an empty string.
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The single-instance hand-over (step 7): true when the work went to a running instance.
bool handedOver(appshell& shell)
{
    if (!SIsetSingleInstance())
        return false;
    os::Win running = SIfindInstance(0, true);
    if (!running)
        return false;
    str255 name;
    int position = 0;
    if (APPcommandLineFile(shell, name, position, nullptr))
        SIhandOver(running, name);
    // A running instance is enough to end this process. When the command line names no file,
    // nothing is handed over, yet the answer is still true.
    return true;
}

void runStartedProgram(int& result)
{
    appshell& shell = APPshell();
    if (SIsetSingleInstance())
        SIfindInstance(shell.frame, false);
    APPEVrunNow(APPEVstartUp, nullptr, true);
    // Set only after the start-up event has run, so code running inside that event still reads it
    // as unset.
    FRMshared().startupEventDone = true;
    os::cursorSetShape(1);
    SVCtell(PLATserviceTable().frame.showDocks);
    // The result is stored before the shut-down event runs. That event can still change the exit
    // code through APPsetRunFailure, which APPwinMain reads afterwards.
    result = APPmainLoop(nullptr);
    os::cursorSetShape(3);
    APPEVrunNow(APPEVshutDown);
}

}  // namespace

int16_t APPstartupError() { return startupError; }
void APPsetStartupError(int error) { startupError = int16_t(error); }

int APPrunFailure() { return runFailure; }
void APPsetRunFailure(int error)
{
    // Setting 5 and then 7 leaves 5; setting 5, 0 and then 7 leaves 7.
    if (runFailure == 0 || error == 0)
        runFailure = error;
}

REStextModule* APPloadTextModule(bool load)
{
    if (!load)
        return nullptr;
    std::string path = RESmodulePathFor(APPshell().programPath);
    int error = 0;
    REStextModule* module = RESopenModule(path, error);
    if (module)
        return module;
    str255 text;
    // The text module is what failed to load, so the wording comes from RESloadOwnString instead.
    // Errors 2 and 3 take string 1 and show only the path; another error, say 13, takes string 2
    // and has " 13" added after the path.
    RESloadOwnString(error == 2 || error == 3 ? 1 : 2, text);
    std::string osPath = os::pathFromSystem(path);
    text.concat(osPath.data(), int(osPath.size()), STRtagOs);
    if (error != 2 && error != 3) {
        str15 number;
        stri(error, number);
        text.concat(' ', STRtagOs);
        text.concat(number);
    }
    APPmessageBox(text, str15("", STRtagOs), 0, 48);
    return nullptr;
}

int APPsetEnvironment()
{
    char cwd[521];
    // A folder too long for the buffer makes getcwd fail and counts as empty. With "/a" as the
    // folder and "/b" as the old value the result is "/a;/b"; at most 520 bytes of the old value
    // are kept.
    std::string value = ::getcwd(cwd, sizeof cwd) ? cwd : "";
    if (const char* old = std::getenv("ZARVO")) {
        value += ";";
        value += std::string(old).substr(0, 520);
    }
    ::setenv("ZARVO", value.c_str(), 1);
    // Kept for the system values 1 and 117: the folder as it was when the program began.
    RTapplication& app = RTapp();
    const std::string folder = ::getcwd(cwd, sizeof cwd) ? os::pathFromSystem(cwd) : "";
    // Cut to 255 bytes, the most a str255 holds.
    app.startFolder.set(folder.c_str(), int(std::min<size_t>(folder.size(), 255)), STRtagOs);
    // Emptied first, so it stays empty when the option is off.
    app.brandedVersion.set("", 0, STRtagInternal);
    if (SVCask(PLATserviceTable().libraries.optionFlag, false))
        RESloadString(textBrandedVersion, app.brandedVersion);
    // Must come last: the core start-up run from here may read the variable and the application
    // fields set above.
    return RTinit();
}

void APPregisterEventSource() { EVLOGopen(); }

int APPreportEvent(uint16_t type, uint16_t category, uint32_t eventId, const strxxx* t1, const strxxx* t2,
                   const strxxx* t3, const strxxx* t4)
{
    return EVLOGisOpen() ? EVLOGreport(type, category, eventId, t1, t2, t3, t4) : 0;
}

bool APPlogAppend(const strxxx* head, const strxxx& text)
{
    // Head "Load" with text "failed" adds "Load: failed" and a line end; without a head only the
    // text is added.
    if (head && !head->isEmpty()) {
        pendingLog += osOf(*head);
        pendingLog += ": ";
    }
    pendingLog += osOf(text);
    pendingLog += "\r\n";
    return true;
}

int APPlogFlush()
{
    // While the log is closed the text is kept, so a later flush can still write it.
    if (pendingLog.empty() || !EVLOGisOpen())
        return 0;
    bool written = os::eventLogWrite(1, 2, 0xC0000069u, {TXTosToUtf8(pendingLog)});
    // Cleared even when the write failed, so the same text is not tried twice.
    pendingLog.clear();
    return written ? 1 : 0;
}

bool APPfatalReported() { return ERRfatalReported(); }

void APPfreeGlobals()
{
    const SHELLglobals& g = PLATserviceTable().globals;
    SVCtell(g.freeValueGlobals);
    SVCtell(g.freeClassGlobals);
    SVCtell(g.freeDataGlobals);
}

void APPplatformTerm(appshell& shell)
{
    const SHELLglobals& g = PLATserviceTable().globals;
    WNDhelpQuitIfUsed();
    XWNDdestroyAll();  // the window objects still open, with their system windows
    // The frame gives its icons back while the cache still knows them; the next call then destroys
    // whatever is kept.
    ICNreleaseFrameIcons(shell);
    ICNclearWindowIcons();
    SVCtell(g.menusTerm);
    SVCtell(g.printTerm);
    // Clearing the flag afterwards keeps a second call from ending the layers twice.
    if (shell.layersStarted) {
        WND_term();
        GDI_term();
        shell.layersStarted = false;
    }
    SVCtell(g.externalHostDestroy);
    if (shell.textModule) {
        // The shared module is unset before it is closed, so that no text is looked up in a closed
        // module.
        RESsetTextModule(nullptr);
        RESclose(shell.textModule);
        shell.textModule = nullptr;
    }
    shell.commandLine.clear();
    shell.iniPath.clear();
}

void APPshowStartupError(int error)
{
    str255 text("Cannot initialize: ", STRtagOs), message;
    if (APPshell().textModule)
        RESloadString(error, message);
    // Without a module or a text the bare number is shown, as in "Cannot initialize: 1100".
    if (message.isEmpty())
        stri(error, message);
    text.concat(message);
    str255 caption;
    RESloadOwnString(70, caption);
    std::string c = osOf(caption);
    // The string may have the form of a settings key: "Software\Name\" is cut down to "Name" for
    // the caption.
    if (c.compare(0, 9, "Software\\") == 0)
        c = c.substr(9);
    if (!c.empty() && c.back() == '\\')
        c.pop_back();
    APPmessageBox(text, str80(c.c_str(), STRtagOs), 0, 16);
}

int APPwinMain(const APPstartupRecord& record)
{
    os::cursorSetShape(21);
    appshell& shell = APPshell();
    int result = 0;
    if (startupError == 0) {
        APPsetStartupRecord(record);
        shell.programPath = record.programPath;
        shell.commandLine = record.commandLine;
        std::string folder = folderOf(record.programPath);
        FILEsetProgramFolder(folder);
        CHRSETsetProgramFolder(folder);
        INIresetCache();
        shell.textModule = APPloadTextModule(true);
        RESsetTextModule(shell.textModule);
        startupError = int16_t(CHRSETloadMaps());
        // Asked before the result of the character maps is looked at, so a hand-over ends with 0
        // even when the maps failed to load.
        if (handedOver(shell)) {
            APPfreeGlobals();
            return 0;
        }
        if (startupError == 0) {
            // The log is opened before APPsetEnvironment, so the core start-up run from there can
            // already write to it.
            APPregisterEventSource();
            startupError = int16_t(APPsetEnvironment());
        }
        if (startupError == 0) {
            runStartedProgram(result);
            SIfindInstance(0, false);
            APPfreeGlobals();
            EVLOGclose();
            // A run failure wins over the main loop's result: failure 1583 with result 0 exits
            // with 1583.
            return runFailure != 0 ? runFailure : result;
        }
    }
    if (startupError >= 100)
        APPshowStartupError(startupError);
    SIfindInstance(0, false);
    APPfreeGlobals();
    return startupError;
}

int APPrunProgram(const APPstartupRecord& record)
{
    // Before anything can start a thread: the quit signals become messages to the loop.
    os::quitSignalWatch([](int) {
        os::quitSignalRelease();  // a second signal ends the process at once
        APPnoteQuitSignal();
    });
    os::displayStart(APPcommandLineHasServerSwitch(record.commandLine));
    RTconstruct();
    int result = APPwinMain(record);
    RTdestroy();
    EVTdeleteMainQueue();
    // Runs however APPwinMain returned, including after a hand-over, so each step must cope with
    // parts that never started.
    APPplatformTerm(APPshell());
    // Released last: a first quit signal during the clean-up is only noted and does not cut it
    // short.
    os::quitSignalRelease();
    return result;
}
