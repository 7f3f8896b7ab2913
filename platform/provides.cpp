// What the platform layer provides: the shell's answers to the kernel (message boxes, the quit,
// the modal pump, keys, the start-up switches, the settings store, the core start-up and the run
// modes), and the window objects as the kernel and the shell ask them.
#include "core/services.h"
#include "os/display.h"
#include "platform/appinit.h"
#include "platform/corestartup.h"
#include "platform/frame.h"
#include "platform/mainloop.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "platform/shell.h"
#include "platform/wobproc.h"
#include "platform/xwnd.h"

// Fills two service tables with the platform's functions, one through which the core calls upwards
// and one for the platform layer's own use. Each table is copied, changed and handed back whole,
// so entries not named here keep what they held before. This has to run before anything calls
// through those entries. An assignment added for a table must stand before its hand-over, because
// the local copy is moved from there.
void PLATprovideServices()
{
    SVCservices core = SVCserviceTable();
    core.commands.messageBox = APPcommandMessageBox;
    core.commands.setQuitRequest = APPrequestQuit;
    core.commands.closeDown = APPcloseDown;
    core.commands.windowOpen = XWNDisOpen;
    core.commands.redrawAll = XWNDredrawAll;
    core.commands.topWindowField = XWNDtopWindowField;
    core.commands.closeWindowsForQuit = XWNDcloseForQuit;
    // The same function also goes into the platform table as windows.freeDeferred, as
    // XWNDredrawAll does in both; replacing one means changing both places.
    core.runtime.freeDeferredWindows = XWNDfreeDeferred;
    core.runtime.nextWindowObject = XWNDnextObject;
    core.runtime.windowId = XWNDobjectId;
    core.runtime.rootField = XWNDobjectRoot;
    core.commands.platform = APPplatformCommand;
    core.root.baseInit = APPbaseInit;
    core.root.freeManagers = BASEshutDown;
    core.root.periodicTimer = FRMperiodicTimer;
    core.root.setApplicationMode = BASEapplyStartMode;
    core.root.switchWindowModes = BASEsetRunMode;
    core.appEvents.shellEvent = APPshellEvent;
    // This check and the next come from different modules, and each has its own entry: one asks
    // for a live top window, the other for a top window.
    core.appEvents.isLiveTopWindow = WNDisLiveTopWindow;
    core.appEvents.isTopWindow = XWNDisTopWindow;
    core.appEvents.windowEvent = XWNDhandleAppEvent;
    core.shell.modalPump = APPmodalPump;
    core.shell.beep = os::displayBeep;
    core.shell.doubleClickTime = APPdoubleClickTime;
    core.shell.isKeyDown = APPisKeyDown;
    core.keys.ctrlCharacter = APPctrlCharacter;
    core.keys.ctrlShortcuts = APPctrlShortcuts;
    core.system.embedded = APPisEmbedded;
    core.system.serverMode = APPserverMode;
    core.system.commandLine = APPcommandLine;
    // Reader and writer of the same setting; they belong together, so that what one stores the
    // other can read.
    core.locale.readSetting = INIreadOrderingLine;
    core.locale.writeSetting = INIwriteOrderingLine;
    core.library.emergencyCleanUp = BASEflushQueues;
    SVCsetServices(std::move(core));

    // Begun after the core table is in place; from here on the entries are for callers inside the
    // platform layer, mostly questions about window objects.
    PLATservices platform = PLATserviceTable();
    platform.windows.objectProc = WOBwindowProc;
    platform.windows.freeDeferred = XWNDfreeDeferred;
    platform.windows.topObject = XWNDtopObject;
    platform.windows.objectOf = WOBobjectOf;
    platform.windows.isMinimised = XWNDisMinimisedObject;
    platform.windows.windowOf = XWNDwindowOfObject;
    platform.windows.sizeMaximised = XWNDframeSized;
    platform.windows.restoredOrMaximised = XWNDframeRestored;
    platform.windows.frameFocus = XWNDframeFocus;
    platform.windows.redrawAll = XWNDredrawAll;
    platform.startup.installMenus = BASEinstallMenus;
    PLATsetServices(std::move(platform));
}
