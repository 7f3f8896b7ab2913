// platform/frame: the frame window (class "J4"), the program's top-level window and the parent
// of every window object. Its procedure turns messages into the program's own events (keys and
// menu commands become application events), passes activation and size changes on to the window
// objects and toolbars, runs three timers (the remote tasks' time-outs, the execution contexts'
// time slice, the periodic event) and answers the control message 1424.
//
// Control message 1424 (first parameter the code, second the argument) comes from this process
// only: a second start of the program reaches it through the per-user hand-over channel
// (settings.h), which checks its peer and the file before it posts code 14, and the execution
// contexts post code 13 to wake the main loop. So the codes that pass addresses (5, 6, 10) never
// take one from another process.
//
// Timers on the frame: 3 (30 s, remote-task time-outs) and 4 (17 ms, the time slice, only while
// the server thread pool exists) run while at least one remote task runs; 31 (500 ms, the
// periodic event 51) runs while the root object's timer method is set; 2 belongs to the toolbar
// tips. UI thread only.
#pragma once

#include <cstdint>

#include "os/message.h"

class qevent;
struct appshell;

// Codes of the control message.
enum : uintptr_t {
    FRMopenLibrary = 1,
    FRMcloseLibrary = 2,
    FRMbackground = 3,
    FRMrunMethod = 4,
    FRMallocate = 5,
    FRMfree = 6,
    FRMprocessId = 7,
    FRMframeCreated = 8,  // sent to the host
    FRMhostText = 9,      // sent to the host
    FRMevaluate = 10,
    FRMframeDestroyed = 11,  // sent to the host
    FRMfatal = 12,
    FRMwake = 13,
    FRMopenAtom = 14,
};

// The record of code 10, shared with the embedding host: the result is a new zero-terminated text
// (freed with code 6) and its length with the zero.
struct FRMevaluateRecord {
    const char* expression;
    const char* library;
    char* result;
    void* reserved;
    int32_t resultLength;
};

// The frame's default background colour when embedded (the system colour constant).
constexpr uint32_t FRMdefaultBackground = 0x80000031;

// The window class's procedure: forwards every message to FRMwindowProc with the shell.
intptr_t FRMclassProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp);
// The frame's answer to a power broadcast: a suspend query is agreed to (1) unless a file, or
// the program itself, lies on a network drive; then it is refused, with a message when the query
// lets the program ask the user. Anything else goes to the default handling.
inline constexpr uintptr_t APPpowerSuspendQuery = 0;
inline constexpr intptr_t APPpowerQueryInteractive = 1;  // bit of the query's second parameter
inline constexpr intptr_t APPpowerRefuse = 0x424D5144;
intptr_t APPpowerBroadcast(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp);
intptr_t FRMwindowProc(appshell& shell, os::Win win, uint32_t message, uintptr_t wp, intptr_t lp);
// The frame's answer to the set-cursor message.
intptr_t FRMsetCursor(int cursorType, os::Win win, uint32_t message, uintptr_t wp, intptr_t lp);
// A menu command as an application event of code 41 with the current modifier keys; null for a
// control notification or when the menu-command recorder took it.
qevent* FRMcommandEvent(uint16_t command, intptr_t control);

void FRMstartRemoteTaskTimers();
void FRMstopRemoteTaskTimers();
int FRMremoteTaskTimerCount();
void FRMperiodicTimer(bool on);
bool FRMperiodicTimerRunning();
// Field and dialog code hold the periodic event while they track the mouse.
void FRMholdPeriodic(bool hold);

// State the main loop and the frame share.
struct FRMstate {
    bool keepFrame = false;  // the session ends: the frame stays after the loop
    bool sessionEnding = false;
    bool closeRequested = false;  // "ZARVO_CLOSEMSG" came
    bool inMenuLoop = false;
    bool inactive = false;
    bool startupEventDone = false;
    uint32_t background = FRMdefaultBackground;
};
FRMstate& FRMshared();
