// platform/mainloop: the main loop, the only place where the user-interface thread waits.
//
// Each turn does the most urgent piece of pending work and starts again: deferred window frees,
// the main event queue, the main execution context, deferred field work, one message without
// waiting, and the idle event (38); only when none of them had anything to do does it wait in
// the os message wait, which also wakes for timers, sockets and other threads. The same loop
// runs modally for an object in the main execution context until the object leaves it, the
// context has work, or a quit is requested (which it leaves for the main loop).
//
// Around it: the quit and close-down flags, the busy state with its type-ahead buffer of up to
// 512 keyboard messages, the modal pump that long operations run between steps, and the shell's
// own handling of the idle event. UI thread only.
#pragma once

#include <cstdint>

#include "os/message.h"

class qevent;
class qappevent;
class qcmdevent;

// Object null: the program's main loop; else the modal loop for that object. 0 when the quit
// message was taken, else -1.
int APPmainLoop(const qevent* object);

// Takes a message (waiting or not): true when one is ready to dispatch.
bool APPgetMessage(os::Msg& m, bool wait);
// Takes and dispatches one message: &EVTemptyEvent when one was dispatched, else null.
qevent* APPmessageStep(bool wait, bool debuggerAfter);
// The last step of the quit command: 0, or 1583 when a library refused to close.
int APPcloseDown();

// The quit request: set by the quit command when methods still run; the main loop turns it into
// application command 19.
void APPsetQuitRequest(bool on);
// The kernel's quit request (sets it).
void APPrequestQuit();
bool APPquitRequested();
bool APPquitFlag();
bool APPclosingDown();
// A quit signal came that the main loop has not taken up yet: every modal loop leaves at once,
// its window answered as cancelled, so that the quit reaches the main loop. The quit signal's
// watch notes it (and wakes the loop).
void APPnoteQuitSignal();
bool APPquitSignalled();
// For a message a modal loop of its own has taken: true when the loop must end now. The quit
// message and the quit signal's are posted again for the loop above; a quit signal that waits
// ends the loop whatever the message.
bool APPendsModalLoop(const os::Msg& m);
// Back to the state before the first loop (tests, and a program that starts again).
void APPresetLoopState();

// Runs an application command at once through the command layer. Without one, the quit (9) and
// its repeat from the loop (19) close the program down as the quit command would end, and other
// commands do nothing.
void APPrunCommand(int32_t id);
// The application commands the platform owns: 43 has the frame print the top window, 47 and 48
// close windows (every other one, every one but the toolbars), 681, 682 and 683 put the window
// bar at the top, at the bottom or away. Answers 0.
int APPplatformCommand(qcmdevent& command);

void APPsetBusy(bool busy);
bool APPisBusy();
// Adds a keyboard message to the type-ahead buffer; dropped when 512 are kept already.
void APPtypeAheadPush(const os::Msg& m);
int APPtypeAheadCount();

// Runs the modal pump once: true when the user asked to break off the running operation.
bool APPmodalPump(bool interruptible, bool noRedraw);
bool APPisPause(const os::Msg& m);
bool APPcheckPause();
bool APPpollBreak(bool interruptible);
void APPflushInput(bool keys, bool mouse);
void APPwaitForMessage(uint32_t id);

// The mouse and the frame.
bool APPmouseButton(bool left);
bool APPmouseButtonAt(bool left, os::Point& framePoint);
os::Point APPcursorPos();
void APPflash();

// The shell's handling of application events (idle 38, event-log text 50).
void APPshellEvent(qappevent& event, qevent*& result);
