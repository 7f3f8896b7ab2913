// The debugger's core: one global state on the user-interface thread, the breakpoint table, and
// the hook the executor calls before every line of a method call on the main context while the
// debugger is on.
//
// A halt leaves the call queued on the main context at the line it stopped before; the debugger
// is then in its halted mode, in which the main context runs nothing (the main loop goes on, and
// with it the debugger's commands), until a resume command leaves the mode and sets the stepping
// state. The first line run after a resume never halts, so Go from a breakpoint goes past it.
//
// Calls of a library marked no-debug are never halted, traced or shown. Method calls are held
// through the object registry, so a stale one is never read; a destroyed call is also forgotten
// through DBGforgetMethodCall.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/registry.h"
#include "core/strings.h"
#include "exec/methodcall.h"
#include "server/tracelog.h"

class qcontext;
class qevent;
class handle;

inline constexpr int DBGmaxBreakpoints = 2000;

// Run modes of a resume.
enum : uint8_t { DBGrunGo = 1, DBGrunStepInto = 2, DBGrunStepOver = 3, DBGrunTrace = 4 };

// A method call held without owning it.
using DBGcallRef = REGref<methodcall>;
DBGcallRef DBGhold(methodcall* call);

struct DBGstate {
    bool active = false;
    std::vector<DBGposition> breakpoints;  // 1-based for the commands: entry n is breakpoints[n - 1]
    DBGposition goPoint;
    DBGcallRef goCall;
    DBGposition selection;
    DBGcallRef selectionCall;
    DBGcallRef viewedCall;
    bool editor = false;  // a method editor window shows halts (none in a headless run)
    uint8_t runMode = DBGrunGo;
    uint8_t modeBeforeHalt = 0;
    bool tracing = false;
    bool stepping = false;
    // The step target: a call, the any-call sentinel, or none.
    DBGcallRef stepTarget;
    bool stepAnyCall = false;
    bool resuming = false;
    bool resumedOnThisLine = false;  // read by the method commands
    bool breakPending = false;
    uint32_t lastPollTime = 0;
    bool commandBreakpoint = false;
    str255 commandMessage;
    bool eventBreakPending = false;
    bool stepNextRequest = false;
    bool errorHalt = false;
    int errorNumber = 0;
    str255 errorText;
    DBGcallRef errorCall;
    bool haltedAtLine = false;
    bool showing = false;
    str255 statusText;
    bool statusShown = false;
    bool watchHalt = false;
    uint32_t marksCounter = 0;
    // The halted mode: nothing runs on the main context while it is on.
    bool halted = false;
    // The calls that stopped at a halt (their halted-here flag) and the position last shown.
    std::vector<DBGcallRef> haltedCalls;
    DBGposition shownPosition;
    int32_t showCount = 0;
};

DBGstate& DBGglobal();

// ---- positions
bool DBGsamePosition(const DBGposition& a, const DBGposition& b);
// The line the call stands at: the one it runs next (0 before its first line), or for a call
// that called newer ones, the line that called them; and the line it ran last.
int32_t DBGcurrentLine(const methodcall& call);
int32_t DBGpreviousLine(const methodcall& call);
DBGposition DBGpositionOf(const methodcall& call);
DBGposition DBGpositionAt(const methodcall& call, int32_t line);

// ---- libraries excluded from debugging (the design environment marks its own)
void DBGsetNoDebug(void* library, bool noDebug);
bool DBGisDebuggable(const void* library);
bool DBGcallIsDebuggable(const methodcall* call);

// ---- on and off
void DBGstartup();
void DBGshutdown();
void DBGclearActive();
bool DBGisActive();

// ---- the breakpoint table: 0-based index, or -1
int DBGfindBreakpoint(const DBGposition& position);
// False when the table is full (2000) and nothing was added.
bool DBGaddBreakpoint(const DBGposition& position, bool oneTime, bool disabled);
void DBGremoveBreakpoint(int index);
void DBGclearBreakpoints();
void DBGgetGoPoint(DBGposition& out);
const std::vector<DBGposition>& DBGgetBreakpoints();

// ---- the executor's hooks
bool DBGlineHook(methodcall* call, const handle* lines);
bool DBGexecLineHook(methodcall& call);
bool DBGerrorBreak(methodcall* call, int errorNumber, const strxxx* errorData);
bool DBGexecTakesError(methodcall& call, int error, const strxxx& text);
bool DBGcoreBreakOnError(int number, const strxxx* objectText);
// Whether the main context must wait: the halted mode.
bool DBGwantsStop();
// A quit asked for while methods are halted: they go as Stop takes them, or the halt would hold
// the program's loop for ever.
void DBGquitEndsHalt();
void DBGrequestEventBreak();
bool DBGisHalting();
bool DBGisErrorHalt();
const strxxx& DBGerrorHaltText();
bool DBGidle(bool checkKey, bool breakKeyDown);
bool DBGrequestBreak();
bool DBGisStepping();
void DBGstepNext(bool on);
bool DBGtraceOrStepOff();
void DBGclassChanged(void* library, int32_t classNumber);
void DBGforgetMethodCall(const void* call);
void DBGforgetQueuedObject(qevent* object);
// The method commands' test: whether execution resumed on the line that runs now.
bool DBGresumedOnThisLine();

// The main loop's looks at messages: a Pause key press is a break request; one taken while the
// loop waits halts at once when a method can be halted.
namespace os { struct Msg; }
class evtmessage;
void DBGpollBreakKey(const os::Msg& m);
bool DBGfirstLook(const os::Msg& m);
// An event reaches an event method: the event break option halts before its first line.
void DBGnoteFirstHandler(evtmessage& message);

// ---- the halted mode (the run-time's mode switch as far as the debugger needs it)
bool DBGmayChangeMode();
bool DBGenterHaltedMode();
bool DBGleaveHaltedMode();
void DBGsetHalted(bool halted);

// ---- shown positions and the selection
void DBGshowPosition(const DBGposition& position, methodcall* call, bool bringToFront, bool newWindow);
void DBGclearSelection();
void DBGsetSelection(const DBGposition& position, methodcall* call);
void DBGsetEditor(bool set);
// Whether a debugging editor shows a status text.
bool DBGstatusShown();
void DBGdebugOptionsForEditor(bool& first, bool& second);
void DBGbringFrameToFront();
void DBGrestoreForeground();
void DBGforgetForeground();
void DBGbroadcast(int code, intptr_t first = 0, intptr_t second = 0);

// ---- the main context's chain, newest first
std::vector<qevent*> DBGchainOf(qcontext* context);
methodcall* DBGnewestCall(qcontext* context);
qcontext* DBGviewedContext();

// ---- application commands 1901 to 1913: the options menu's lines
class qcmdevent;
int DBGapplicationCommand(qcmdevent& command);
void DBGapplicationCommandState(int32_t id, uint8_t& disabled, uint8_t& unavailable, uint8_t& checked);

// ---- resuming (debugresume.cpp)
// The position to go on from; modalWait is set when the newest entry is a modal wait.
bool DBGresumePosition(qcontext* context, DBGposition& out, bool& modalWait);
void DBGresume(uint8_t runMode, bool stepOut, bool bringBack);
// Command 3420: a library closes; its breakpoints, watches, go point and selection go.
void DBGlibraryClosing(void* library);
class libfile;
void DBGlibraryNotice(const char* event, libfile& library);
// Puts the call before a line of a method of its class (reread: its lines changed).
void DBGmoveCallToLine(methodcall& call, int16_t item, int16_t method, int32_t line, bool reread);
// Runs a debugger command (3001 and on; below 3000 they are the method editor's).
void DBGcommand(int commandId, int32_t argument, bool clearSelection, bool newWindow,
                const DBGposition* selection = nullptr, methodcall* selectionCall = nullptr);
void DBGeditorCommand(int commandId, int32_t argument);
void DBGsetGoPoint();
// Command 3345: shows a method call of the stack at its current line.
void DBGshowCall(methodcall* call);
// Queues a command on the main event queue, as a menu or key of the debugger sends it.
void DBGpostCommand(int commandId, int32_t argument);
