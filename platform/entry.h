// platform/entry: the program entry. APPwinMain takes the process from its start to the main
// loop and back to the exit code, in a fixed order: the text module, the character maps, the
// single-instance hand-over, the event log, the environment and the core start-up; then the
// start-up event (30), the main loop, the shut-down event (31) and the clean-up.
//
// Everything that can fail before the main loop sets one start-up error, which becomes the exit
// code: numbers 1 to 99 end the program silently (the failing step has told the user already),
// numbers from 100 are shown as "Cannot initialize: " with their text first.
//
// The signals that ask a process to end (SIGTERM, SIGINT, SIGHUP) quit the program as its quit
// command would: the libraries close, the frame's placement is saved, the shut-down event runs
// and the exit code is 0, unless the run failed after start-up: then, however it ends, the exit
// code is that failure's error. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/shell.h"

class strxxx;
class qevent;
struct REStextModule;

// The start-up error (0 while start-up is sound).
int16_t APPstartupError();
void APPsetStartupError(int error);
// The failure of a run that started: a library named to run that could not open or start (0
// while the run is sound). The first one set stays; 0 clears it.
int APPrunFailure();
void APPsetRunFailure(int error);

// The whole run: the main loop's result after a normal run, 0 when the work went to a running
// instance, else the start-up error.
int APPwinMain(const APPstartupRecord& record);
// APPwinMain with the root application object built before and destroyed after it, as the
// program runs it.
int APPrunProgram(const APPstartupRecord& record);

// With true loads the text module (a message box names it when it cannot be loaded); false does
// nothing on this platform. The module, or null.
REStextModule* APPloadTextModule(bool load);
// Sets "ZARVO" to the current folder (followed by ";" and the old value when there was one),
// then runs the root object's initialisation (which runs the core start-up): its error.
int APPsetEnvironment();

// The event log: the source, records, and the pending text written at start-up complete.
void APPregisterEventSource();
int APPreportEvent(uint16_t type, uint16_t category, uint32_t eventId, const strxxx* t1 = nullptr,
                   const strxxx* t2 = nullptr, const strxxx* t3 = nullptr, const strxxx* t4 = nullptr);
bool APPlogAppend(const strxxx* head, const strxxx& text);
int APPlogFlush();

// The error reporter's fatal latch.
bool APPfatalReported();

// Clean-up at shut-down, and the platform's clean-up when the root object goes.
void APPfreeGlobals();
void APPplatformTerm(appshell& shell);

// The message shown for a start-up error of 100 or more.
void APPshowStartupError(int error);
