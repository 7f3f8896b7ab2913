// What the method layer asks of the layers that own what a method call runs for: the library
// layer (a method's stored lines, instances and their classes, parameter variables, tasks), the
// menus layer (built-in menus named in class names), the method editor and debugger, and the shell's main loop and the
// web client server that a worker answers. app/startup.cpp registers the implementations; tests register fakes.
//
// A member left empty means the layer is not there, and the method layer behaves as a program
// without it: a method has no lines (it ends at once), an instance is not live, an id resolves to
// itself, parameters are not assigned, no task switches, a task has no library of its own and
// sees only its own libraries and those no task owns, no built-in menu is found, the debugger never stops or takes an
// error, the main loop does not nest (a stopped call stays queued), and no request is answered.
//
// exec/ holds method execution:
//   methodline.h   SEQ*: the stored form of method lines and the walk through a block
//   linereader.h   seqnrec: a handler's reader of its line's options and parameters
//   commands.h     CMD*: the command table, its slots and the command-number sets
//   methodcall.h   methodcall: a queued method call and the executor
//   context.h      qcontext, CTX*: execution contexts, the baton, dispatch and nesting
//   failures.h     CTXhandleResult: error handlers and the report of a failed call
//   flow.h         FLOW*: the block and loop commands
//   kernelcommands.h  the kernel's method commands through the command table
//   classnames.h   SEQresolve*: class and method names in a line's first parameter
//   methodblock.h  seqnrecbuf: one method's numbered lines in memory; the nesting check
//   errnums.h      EXECerr*: error numbers and results
//   taskfmt.h      taskfmt: the class format of task classes
//   tasks.h        taskinst, remotetaskinst, TASK*: tasks, task switching, connected tasks
//   methodcache.h  MCACHE*: the shared cache of parsed methods
//   methodcachetable.h  methodcachetable: the cache's keyed index; the method line reset
//   seqlog.h       SEQLOG*: the sequence log of lines run
//
// Registration happens before other threads start; afterwards the table is only read.
#pragma once

#include <cstdint>
#include <functional>

#include "core/threadrec.h"

class handle;
class fldval;
class strxxx;
class qevent;
class methodcall;
class seqnrec;
struct RECREF;
struct RTmethodRecord;
struct CLASSREF;

// The library layer: methods, instances and tasks.
struct EXEClibrary {
    // Reads the lines of method (class, stored id, index) into the block, its size being the used
    // length. False: the method has no lines.
    std::function<bool(const THRVclassRef& cls, int16_t id, int16_t index, handle& block)> readLines{};
    // The id a requested id of 8192 or more stands for: with an instance, what its class hierarchy
    // provides (negative when none); without, the method of that name found by name (0 when none).
    std::function<int16_t(void* instance, const THRVclassRef& cls, int16_t id)> resolveMethodId{};
    // Whether an instance is live, its class and its parent instance (null when none).
    std::function<bool(void* instance)> instanceIsLive{};
    std::function<THRVclassRef(void* instance)> instanceClass{};
    std::function<void*(void* instance)> parentInstance{};
    // Assigns values to the running method's parameter variables (count values), or a packed block
    // of parameter values (null data: the parameters get their empty values). 0 or an error.
    std::function<int(methodcall& call, int count, fldval* const* values)> assignParameters{};
    std::function<int(methodcall& call, const uint8_t* data, int32_t length)> assignPackedParameters{};
    // The place of a method for messages: the class's name, "/", the id and "/" when it is not 0,
    // the method's name.
    std::function<void(const THRVclassRef& cls, int16_t id, int16_t index, strxxx& out)> methodPlace{};
    // A call goes away: the variables it made for itself are released.
    std::function<void(methodcall& call)> callEnded{};
    // Makes the call's task current; true when that switched tasks (the call then waits a turn).
    std::function<bool(methodcall& call)> activateTask{};
    // The method a line names (its class and method name or number), resolved from the running
    // method's class: 0, 1 when the line names none, or an error.
    std::function<int(seqnrec& line, const RECREF& ctx, RTmethodRecord& out)> methodReference{};
    // The running task's own library (a tqappfile; null: none) and whether the task may use the
    // libraries that other tasks opened.
    std::function<void*(void* task)> taskLibrary{};
    std::function<bool(void* task)> taskShares{};
};

// The menus layer: a built-in menu named by its "*" name, as a class reference.
struct EXECmenus {
    std::function<bool(const strxxx& name, CLASSREF& out)> findBuiltIn{};
};

// The method editor and debugger.
struct EXECdebugger {
    // Before a line of the main context runs: true stops the method.
    std::function<bool(methodcall& call)> lineHook{};
    // Whether the debugger takes a failed call's error (it then shows the method).
    std::function<bool(methodcall& call, int error, const strxxx& text)> takesError{};
    // Whether it asks the main context to stop dispatching.
    std::function<bool()> wantsStop{};
    // Whether the trace log window is open.
    std::function<bool()> traceWindowOpen{};
};

// The shell and the web client server.
struct EXECshell {
    // Runs the main loop nested until the object has left the main context.
    std::function<void(const qevent* stop)> nestMainLoop{};
    // Answers the remote request of a connection key with a text.
    std::function<void(uint32_t connectionKey, const strxxx& text)> replyRequest{};
    // In server mode with event logging: writes a worker's failure to the event log and answers
    // true; false leaves it to the trace log.
    std::function<bool(const strxxx& title, const strxxx& text, const strxxx& place)> logFailure{};
};

// Tasks (tasks.h) and what they ask of the layers that show a task's menus and toolbars,
// deliver its events and serve web services.
struct EXECtasks {
    // Delivers a task event (code, the text as event parameter 30, two values as 31 and 32 when
    // given) to the task's control method; true when a handler took it.
    std::function<bool(void* task, int code, const strxxx& text, fldval* value1, fldval* value2)> sendEvent{};
    // Shows or hides one instance a task owns (a menu installed or removed, a toolbar shown or
    // hidden); true when a toolbar changed. layoutDocks lays the toolbar docking areas out again.
    std::function<bool(void* instance, bool show)> showInstance{};
    std::function<void()> layoutDocks{};
    // The window instance item of a task's first window in z-order (null: none).
    std::function<void*(void* task)> firstWindowItem{};
    // A task goes: the menu command mode it switched on is switched off, its Java environment is
    // released, a remote task's window object is closed.
    std::function<void(void* task)> taskGoing{};
    // The frame timers are started with the first connected remote task and released with each
    // unregistration.
    std::function<void(bool start)> frameTimers{};
    // The web-service registry of a library hears that a class's service name changed.
    std::function<void(void* library, const strxxx& oldName, const strxxx& newName)> serviceNameChanged{};
    // The library's web services are announced to the class browser (notification 29).
    std::function<void(void* library)> announceLibrary{};
};

// The method cache asks the debugger whether cached methods may run while it is active.
struct EXECcache {
    std::function<bool()> debuggerAllows{};
};

struct EXECservices {
    EXEClibrary library;
    EXECdebugger debugger;
    EXECshell shell;
    EXECmenus menus;
    EXECtasks tasks;
    EXECcache cache;
};
void EXECsetServices(EXECservices s);
const EXECservices& EXECserviceTable();
