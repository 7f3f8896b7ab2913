// platform/corestartup: the order of the core start-up and shut-down.
//
// BASEstartup runs once, from the root object's initialisation, after the text module, the
// character maps and the single-instance hand-over. Its steps, in order (a failing step ends the
// start-up with its error): the locale object; the platform initialisation (appinit.h); the
// global lock; the required files; the data file manager; the configuration file; the debugger's
// setting and the main event queue; the icon cache; the library layer's display settings; the
// locale's settings; the notation lists; the toolbar manager; the frame's extras; the started
// flag; the task start-up; the start-up prompt and file hook and the web client server's automatic
// start (a quit asked meanwhile answers 1); application command 21 and the standard menus; the
// method editor's tools; application command 11; the message windows; the component libraries;
// the design environment's session name and library; the component store; the design toolbars
// (not in server mode); the file named on the command line; last the start-up-complete flag. The
// steps of later layers are the members of SHELLstartupSteps (services.h), each skipped while its
// layer is missing.
#pragma once
#include <cstdint>

struct appshell;
struct APPstartupRecord;

int BASEstartup(appshell& shell, const APPstartupRecord& record);
// The core start-up of the program's shell and start-up record (the root object's base
// initialisation).
int APPbaseInit();
// The core's part of the shut-down (run by the root object's shut-down event), in this order: the
// component libraries told and the command table freed; the shutting-down flag set, the icon
// cache and the toolbar manager destroyed; the frame's extras released; the main event queue
// emptied, then the contexts' queues, and the contexts released; every instance closed and the
// libraries whose close waited deleted; the component store, the component libraries, the locale
// and the data manager's globals freed; the display settings saved, the configuration released,
// the design environment's tables emptied; last the library layer's clean-up.
void BASEshutDown();
bool BASEshuttingDown();
// Whether the cursor may change now (the window layer's veto, installed by the start-up): not
// while the cursor is held with no window on top or with one of the design environment's own
// windows (ids 700, 800, 3000 and 10151) on top; not while the program is busy, unless fields may
// change it then.
uint8_t BASEcanSetCursor();

// Run modes of the windows: 1, 2 (run) and 4 (design).
enum : int { BASEmodeOne = 1, BASEmodeRun = 2, BASEmodeDesign = 4 };
// Switches the windows to a mode: a window is shown when its mode mask holds the mode. Menu 116
// leaves the menu bar; for the run mode the windows switch first and then the toolbars, the method
// editor and the menu commands follow, for the others the other way round; last the menu bar is
// rebuilt with the menu-follow flag cleared for the while.
void BASEsetRunMode(int mode);
int BASErunMode();
// The root initialisation's start mode: the run mode when it is set, else design.
void BASEapplyStartMode(int startMode);
// With the menu-follow flag set, a current mode outside the set switches to mode 4 when the set
// holds it.
void BASEsetRunModeIfNeeded(int modeSet);
void BASEsetMenusFollowMode(bool on);
bool BASEmenusFollowMode();
// After the platform's emergency clean-up: every context's queue and then the main event queue
// are emptied without running their entries, under the global lock.
void BASEflushQueues();
// The standard menus 103, 105, 102, 104, 106 and 115, menu 113 at 499 and 117 at 500; then the
// menu bar is redrawn.
void BASEinstallMenus();
