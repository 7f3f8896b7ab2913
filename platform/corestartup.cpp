// The order of the core start-up and shut-down: see corestartup.h.
#include "platform/corestartup.h"

#include "core/config.h"
#include "core/errnums.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/queue.h"
#include "core/queuekinds.h"
#include "core/rootapp.h"
#include "core/services.h"
#include "core/thread.h"
#include "platform/appinit.h"
#include "platform/displaysettings.h"
#include "platform/errnums.h"
#include "platform/frame.h"
#include "platform/framebar.h"
#include "platform/mainloop.h"
#include "platform/services.h"
#include "platform/shell.h"
#include "platform/wndcursor.h"
#include "platform/xwnd.h"

namespace {

const SHELLstartupSteps& steps() { return PLATserviceTable().startup; }
const SHELLcore& core() { return PLATserviceTable().core; }

constexpr const char* moduleTag = "CORESTART";

struct coreState {
    int runMode = 0;
    bool menusFollowMode = false;
    bool shuttingDown = false;
};

coreState& state()
{
    static coreState s;
    return s;
}

// Walks the windows of one kind (shown or hidden) applying the mode; a window whose visibility
// changed leaves or takes the front and the walk starts again. The walk ends at the latest when
// every window changed once.
void switchWindows(int mode, bool hidden)
{
    const SHELLcore& c = core();
    if (!c.windows || !c.applyMode)
        return;
    size_t restarts = c.windows(hidden).size() + 1;
    for (size_t pass = 0; pass <= restarts; ++pass) {
        bool changed = false;
        for (void* window : c.windows(hidden)) {
            bool shown = c.applyMode(window, mode);
            if (!hidden && !shown) {
                SVCtell(c.dropFromOrder, window);
                changed = true;
                break;
            }
            if (hidden && shown) {
                SVCtell(c.bringToFront, window);
                changed = true;
                break;
            }
        }
        if (!changed)
            break;
    }
}

void switchOpenWindows(int mode)
{
    switchWindows(mode, false);
    switchWindows(mode, true);
    SVCtell(core().refreshOrder);
}

// Puts an object behind what the main event queue holds.
void queue(qevent* object)
{
    if (qeventqueue* q = EVTmainQueue(); q && object)
        q->insertAfterPending(object);
    else
        delete object;
}

qevent* command(int32_t id) { return SVCask(SVCserviceTable().commands.make, (qevent*)nullptr, id); }

// The class browser's command, unless the option flag is set and the configuration (27/1000) says 0,
// or the command line names a file (a program started with its library, or a report, runs it, and
// the design environment's first window would stand over the application's own), or the program
// runs as a server (its frame is never shown).
void queueWelcomeCommand(appshell& shell)
{
    str255 named;
    int position = 0;
    if (APPserverMode() || APPcommandLineFile(shell, named, position, nullptr))
        return;
    int32_t setting = 0;
    CFGget(27, 1000, setting, 1);
    if (SVCask(PLATserviceTable().libraries.optionFlag, false) && setting == 0)
        return;
    if (qevent* welcome = command(ACMDclassBrowser))
        queue(welcome);
}

// The start-up opens: queued by the core start-up, run once by the main loop, after the start-up
// event, so that the library's start-up task runs in the main loop like every later method.
class qstartupopens : public qevent {
public:
    explicit qstartupopens(const strxxx& library) : qevent(EVTkindEmpty), library_(library) {}
    void run() override
    {
        SVCtell(steps().startupOpens, library_);
        dispose();
    }
    qevent* clone() const override { return new qstartupopens(library_); }

private:
    str255 library_;
};

// The file named on the command line: a report file is printed (then, with "/PP", the program
// quits); any other file is the library the start-up opens.
void queueCommandLineFile(appshell& shell)
{
    str255 name;
    int position = 0;
    bool print = false;
    if (APPcommandLineFile(shell, name, position, &print)) {
        queue(new qprintevent(name, print));
        if (print) {
            if (qevent* quit = command(ACMDquit))
                queue(quit);
        }
        name.set("", STRtagOs);
    } else if (!APPcommandLineFile(shell, name, position, nullptr)) {
        name.set("", STRtagOs);
    }
    queue(new qstartupopens(name));
}

}  // namespace

uint8_t BASEcanSetCursor()
{
    if (RTapp().cursorHold) {
        xwnd* top = XWNDtopWindow();
        if (!top)
            return 0;
        // The design environment's own windows keep the cursor their tracking gave them.
        if (WNDisLiveTopWindow(top))
            for (int32_t id : {700, 800, 3000, 10151})
                if (top->id == id)
                    return 0;
    }
    return !APPisBusy() || RTapp().cursorChangesWhileBusy;
}

int BASEstartup(appshell& shell, const APPstartupRecord& record)
{
    const SHELLstartupSteps& s = steps();
    state().shuttingDown = false;
    LOCcreate();
    if (int error = APPplatformInit(shell, record))
        return error;
    if (int error = THRinit())
        return error;
    if (int error = SVCask(s.requiredFiles, 0))
        return error;
    if (int error = SVCask(s.dataManagerInit, 0))
        return error;
    if (int error = CFGload())
        return error;
    SVCtell(s.debuggerSetting);
    if (!EVTmainQueue())
        EVTcreateMainQueue();
    SVCtell(s.iconCache);
    ICNsetFrameIcons(shell, shell.frameIconNumber);
    SVCtell(s.displaySettings);
    LOCload();
    SVCtell(s.sortNotation);
    SVCtell(s.toolbarManager);
    // The frame's own furniture: the window bar where the configuration puts it, the status line
    // hidden until the preference shows it.
    WNDwindowBar::the().init();
    WNDresetStatusLine(false);
    WNDsetCanSetCursorProc(BASEcanSetCursor);
    SVCtell(s.frameExtras);
    RTapp().started = true;
    RTapp().serverMode = APPserverMode();
    // The design environment's debugger is on before the first library's methods run, but not in
    // server mode, where nothing may halt.
    if (!RTapp().serverMode)
        SVCtell(SVCserviceTable().root.debuggerStartStep);
    if (int error = SVCask(s.taskStartup, 0))
        return error;
    RTstartupPrompt();
    SVCtell(s.startupFileHook);
    SVCtell(s.webServerAutoStart);
    if (APPquitRequested() || FRMshared().closeRequested)
        return 1;
    if (qevent* refresh = command(ACMDredrawAll))
        EVTmainQueue()->pushHead(refresh);
    SVCtell(s.installMenus);
    SVCtell(s.editorTools);
    SVCtell(SVCserviceTable().commands.run, ACMDsplash);
    SVCtell(s.messageWindows);
    SVCtell(s.components);
    SVCtell(s.ideSessionName);
    SVCtell(s.ideLibrary);
    queueWelcomeCommand(shell);
    if (!SVCask(s.componentStore, true))
        ERRreport(moduleTag, __LINE__, true, 0);
    // The frame is never shown in server mode: the design toolbars would only take its room.
    if (!APPserverMode())
        SVCtell(s.ideToolbars);
    queueCommandLineFile(shell);
    RTapp().startupComplete = true;
    SVCtell(s.messageLoopTest);
    return 0;
}

void BASEshutDown()
{
    const SHELLcore& c = core();
    SVCtell(c.componentsShutDown);
    SVCtell(c.freeCommandTable);
    state().shuttingDown = true;
    SVCtell(c.closeIconCache);
    SVCtell(c.closeToolbarManager);
    SVCtell(c.releaseFrameExtras);
    if (qeventqueue* q = EVTmainQueue())
        q->clear();
    SVCtell(c.releaseContexts);
    SVCtell(c.closeAllInstances);
    SVCtell(c.deleteDeferredLibraries);
    SVCtell(c.freeComponentStore);
    SVCtell(c.freeComponentLibraries);
    LOCclose();
    LOCdestroy();
    SVCtell(c.releaseDataManager);
    SVCtell(c.saveDisplaySettings);
    CFGclose();
    SVCtell(c.freeIdeTables);
    SVCtell(c.libraryCleanUp);
    SVCtell(steps().shutDown);
}

bool BASEshuttingDown() { return state().shuttingDown; }

int APPbaseInit() { return BASEstartup(APPshell(), APPstartup()); }

void BASEapplyStartMode(int startMode) { BASEsetRunMode(startMode ? BASEmodeRun : BASEmodeDesign); }

void BASEsetRunMode(int mode)
{
    const SHELLcore& c = core();
    state().runMode = mode;
    SVCtell(c.removeMenu116);
    if (mode == BASEmodeRun)
        switchOpenWindows(mode);
    SVCtell(c.updateToolbars);
    SVCtell(c.editorRunMode, mode == BASEmodeRun);
    if (!APPserverMode())
        SVCtell(c.modeToolbar);
    SVCtell(c.refreshMenuCommands);
    if (mode != BASEmodeRun)
        switchOpenWindows(mode);
    bool follow = state().menusFollowMode;
    state().menusFollowMode = false;
    SVCtell(c.rebuildMenuBar);
    state().menusFollowMode = follow;
}

int BASErunMode() { return state().runMode; }

void BASEsetRunModeIfNeeded(int modeSet)
{
    if (state().menusFollowMode && !(state().runMode & modeSet) && (modeSet & BASEmodeDesign))
        BASEsetRunMode(BASEmodeDesign);
}

void BASEsetMenusFollowMode(bool on) { state().menusFollowMode = on; }
bool BASEmenusFollowMode() { return state().menusFollowMode; }

void BASEflushQueues()
{
    qlockGuard guard;
    SVCtell(core().flushContexts);
    if (qeventqueue* q = EVTmainQueue())
        q->clear();
}

void BASEinstallMenus()
{
    const SHELLcore& c = core();
    for (int menu : {103, 105, 102, 104, 106, 115})
        SVCtell(c.installMenu, menu, 0);
    SVCtell(c.installMenu, 113, 499);
    SVCtell(c.installMenu, 117, 500);
    SVCtell(c.redrawMenuBar);
}
