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
// the design environment's session name and library; the component store; the file named on the
// command line; last the start-up-complete flag. The steps of later layers are the members of
// SHELLstartupSteps (services.h), each skipped while its layer is missing.
#pragma once

struct appshell;
struct APPstartupRecord;

int BASEstartup(appshell& shell, const APPstartupRecord& record);
// The core's part of the shut-down (run by the root object's shut-down event): the layers' own
// shut-down, then the configuration saved and freed and the locale closed.
void BASEshutDown();
