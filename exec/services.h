// What the method layer asks of the layers that own what a method call runs for: the library layer
// (a method's stored lines, instances and their classes, parameter variables, tasks), the menus
// layer (built-in menus named in class names), the method editor and debugger, and the shell's main
// loop and the web client server that a worker answers. Each providing folder's provides.cpp fills
// its members (app/startup.cpp calls them in layer order); tests register fakes.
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
//   lineedit.h     seqnrec2: an editable line; reference remapping
//   linetext.h     SEQcommandLayout, lineToText: a stored line shown as text
//   errnums.h      EXECerr*: error numbers and results
//   taskfmt.h      taskfmt: the class format of task classes
//   tasks.h        taskinst, remotetaskinst, TASK*: tasks, task switching, connected tasks
//   methodcache.h  MCACHE*: the shared cache of parsed methods
//   methodcachetable.h  methodcachetable: the cache's keyed index
//   seqlog.h       SEQLOG*: the sequence log of lines run
//   compiler.h     INSTFMT2*: method text compiled to stored lines
//
// Registration happens before other threads start; afterwards the table is only read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/threadrec.h"

class handle;
class fldval;
class strxxx;
class qevent;
class methodcall;
class qlist;
class remotetaskinst;
class appinst;
class seqnrec;
class notationitem;
class recdef;
class FILELISTwindow;
struct RECREF;
class notationitem;
struct RTmethodRecord;
struct CLASSREF;
struct FVALREF;

// The library layer: methods, instances and tasks.
struct EXEClibrary {
    // From exec/
    // Reads the lines of method (class, stored id, index) into the block, its size being the used
    // length. False: the method has no lines.
    std::function<bool(const THRVclassRef& cls, int16_t id, int16_t index, handle& block)> readLines{};
    // The id a requested id of 8192 or more stands for: with an instance, what its class hierarchy
    // provides (negative when none); without, the method of that name found by name (0 when none).
    std::function<int16_t(void* instance, const THRVclassRef& cls, int16_t id)> resolveMethodId{};
    // The serial of a live instance (0 when the pointer names none), and whether the instance
    // is still live with that serial (0: any); its class and its parent instance (null when
    // none). A call keeps the pair, so an instance made again at the same address is not its.
    std::function<uint32_t(void* instance)> instanceSerial{};
    std::function<bool(void* instance, uint32_t serial)> instanceIsLive{};
    std::function<THRVclassRef(void* instance)> instanceClass{};
    std::function<void*(void* instance)> parentInstance{};
    // The parameters and local variables of method (class, stored id, index): a record
    // definition the caller owns; null when the method has none.
    std::function<recdef*(const THRVclassRef& cls, int16_t id, int16_t index)> readVariables{};
    // Assigns values to the running method's parameter variables (count values), or a packed block
    // of parameter values (null data: the parameters get their empty values). 0 or an error.
    std::function<int(methodcall& call, int count, fldval* const* values)> assignParameters{};
    std::function<int(methodcall& call, const uint8_t* data, int32_t length)> assignPackedParameters{};
    // The place of a method for messages: the class's name, "/", the id and "/" when it is not 0,
    // the method's name.
    std::function<void(const THRVclassRef& cls, int16_t id, int16_t index, strxxx& out)> methodPlace{};
    // Makes the call's task current; true when that switched tasks (the call then waits a turn).
    std::function<bool(methodcall& call)> activateTask{};
    // The method a line names (its class and method name or number), resolved from the running
    // method's class: 0, 1 when the line names none, or an error.
    std::function<int(seqnrec& line, const RECREF& ctx, RTmethodRecord& out)> methodReference{};
    // From exec/
    // The running task's own library (a tqappfile; null: none) and whether the task may use the
    // libraries that other tasks opened.
    std::function<void*(void* task)> taskLibrary{};
    // From exec/
    std::function<bool(void* task)> taskShares{};
    // The commands that assign and call (assigncommands.h): the kind of a class (0 when unknown);
    // a method of a class found by name (superclassToo: the superclasses are searched too);
    // whether a library reports the errors of assignments; the instance that notation root id
    // 66 or 89 reaches from the running method's context (null: none); and an instance's method
    // called by its "$" name with values (false when it has none), its result into result.
    std::function<int(const THRVclassRef& cls)> classKind{};
    std::function<bool(const THRVclassRef& cls, const strxxx& name, bool superclassToo, RTmethodRecord& out)>
        methodByName{};
    // Later from library/ (a library's preference). Empty: not reported.
    std::function<bool(void* library)> assignmentErrors{};
    // From exec/
    std::function<void*(const RECREF& ctx, int rootId)> relatedInstance{};
    // refs: the fields the calling line named as the values (null, or a null reference where a
    // value was no single field), which field-reference parameters refer to.
    std::function<bool(void* instance, const strxxx& name, fldval* const* values, int count, const FVALREF* refs,
                       fldval& result)>
        callByName{};
};

// The menus layer: a built-in menu named by its "*" name, as a class reference.
struct EXECmenus {
    std::function<bool(const strxxx& name, CLASSREF& out)> findBuiltIn{};
};

// Catalogues of what other layers keep (commands 275, 276 and 330), one row of texts each. Empty:
// the catalogue has no lines.
struct EXECcatalogues {
    // A row of the run-time windows list.
    struct shownWindow {
        std::string title;
        void* instance = nullptr;
        bool isInstance = false;
    };
    // From menus/
    // The installed menu instances (ids above 200) the running task may see: the instance's name
    // and its class's description.
    std::function<std::vector<std::vector<std::string>>()> installedMenus{};
    // From windows/
    // The open window instances the running task may see: the instance's name, then the left,
    // top, right and bottom of its window rectangle.
    std::function<std::vector<std::vector<std::string>>()> openWindows{};
    // From external/
    // The component libraries the host has loaded, as the host gives them.
    std::function<std::vector<std::vector<std::string>>()> componentLibraries{};
    // From windows/
    // The visible, titled windows from the top (the run-time windows list): the title, the
    // instance of an instance or design window (null: none), and whether it is an instance window.
    std::function<std::vector<shownWindow>()> shownWindows{};
    // From windows/
    // The items of the fields selected in the top design window (the run-time design items list),
    // each new and handed to the caller; none when the top window is no design window.
    std::function<std::vector<notationitem*>()> designItems{};
};

// The method editor and debugger.
struct EXECdebugger {
    // Before a line of the main context runs: true stops the method.
    // From ide/ (the debugger)
    std::function<bool(methodcall& call)> lineHook{};
    // Whether the debugger takes a failed call's error (it then shows the method).
    // From ide/ (the debugger)
    std::function<bool(methodcall& call, int error, const strxxx& text)> takesError{};
    // Whether it asks the main context to stop dispatching.
    // From ide/ (the debugger)
    std::function<bool()> wantsStop{};
    // From ide/
    // Whether the trace log window is open.
    std::function<bool()> traceWindowOpen{};
    // From ide/
    // The open trace log window reads the rows again (a row was added on the main thread).
    // Empty: the window shows the rows it had.
    std::function<void()> traceWindowReload{};
    // From ide/ (the remote debugging editor)
    // A web client stopped in a method of one of the task's forms (a row 113 of the message, its
    // stack list in column 8): the developer debugs it and chooses how the client goes on (0 to
    // 6; 6 stops the task); but for 6 the position to go on from is added to the reply as a row
    // 101. Empty (no design environment): the client goes on.
    std::function<int(remotetaskinst& task, qlist& message, int32_t row, qlist& reply)> remoteStop{};
    // The client reports where it stands (a row 112): the position is shown and added to the
    // reply as a row 101; 2 when the break key is down, else 0.
    std::function<int(remotetaskinst& task, qlist& message, int32_t row, qlist& reply)> remoteShow{};
    // Adds the debugger's rows for the task (104, 102 and 103, 105): 0 or the list's error.
    std::function<int(remotetaskinst& task, qlist& reply, appinst* form)> remoteState{};
    // Trace log requests of a client: 108 switches tracing, 109 also opens the trace log, 110
    // closes it.
    std::function<void(int request, bool on)> remoteTrace{};
    // The task ends: its debugging editor closes.
    std::function<void(remotetaskinst& task)> remoteTaskEnds{};
    // Asks the debugger to stop at the next method line that runs (a web client stepped into the
    // server), or withdraws the request.
    std::function<void(bool on)> stepNext{};
};

// The shell and the web client server.
struct EXECshell {
    // From exec/
    // Runs the main loop nested until the object has left the main context.
    std::function<void(const qevent* stop)> nestMainLoop{};
    // From server/
    // Answers the remote request of a connection key with a text.
    std::function<void(uint32_t connectionKey, const strxxx& text)> replyRequest{};
    // From exec/
    // In server mode with event logging: writes a worker's failure to the event log and answers
    // true; false leaves it to the trace log.
    std::function<bool(const strxxx& title, const strxxx& text, const strxxx& place)> logFailure{};
};

// The field and window layers: the user events that method commands queue as if the user had
// acted, and the prompt window.
struct EXECfields {
    // From fields/. The field of the current window that a name names; null when there is none,
    // or when it must accept entry and does not.
    std::function<void*(const strxxx& name, bool mustAcceptEntry)> findField{};
    // A field event of a code for a field (null: the current window): key events carry the key
    // and the modifier bits (0 Shift, 1 Alt, 2 Ctrl), others up to two values. Null when it
    // cannot be made.
    std::function<qevent*(int code, void* field, int key, int modifiers, int32_t value1, int32_t value2)> makeEvent{};
    // From fields/. Ties a click event to the set-current event queued before it: when the
    // current field refuses to be left for the set-current, the click is dropped with it.
    std::function<void(qevent* setCurrent, qevent* click)> tieToSetCurrent{};
    // From fields/. The key a scroll of the field sends for a direction (23 to 26), with the
    // line's option 4.
    std::function<int(void* field, int direction, bool option4)> scrollKey{};
    // From fields/. The focused field of the current window (null: none, as when the layer is
    // absent); whether a field is disabled; the reference a field shows (false: none); a field
    // event sent to a field at once (the clipboard commands hand their work to an enabled field
    // this way: 101 cut and copy, 102 paste, 103 clear).
    std::function<void*()> focusedField{};
    std::function<bool(void* field)> fieldDisabled{};
    std::function<bool(void* field, FVALREF& out)> fieldDataRef{};
    std::function<void(void* field, int code)> sendFieldEvent{};
    // From windows/
    // The box of the message commands (kind 0 OK, 1 Yes/No, 2 No/Yes) with the line's caption
    // (empty: the product name) and text, whose lines are broken already (a "//" left in it is
    // shown as it stands); true for Yes, and for OK unless Cancel was pressed. Empty: the shell's box.
    std::function<bool(int kind, const strxxx& caption, const strxxx& text, bool beep, bool icon, bool withCancel)>
        messageBox{};
    // The request of a prompt window that asks for a text into the target (null: none).
    std::function<qevent*(const strxxx& text, const FVALREF& target, uint32_t options)> promptRequest{};
    // The working message of the method commands, for the call of a serial: opened with the
    // line's animation text (empty: the default animation) and text, option 1 a Cancel button
    // and 2 a counter; or, while that call's one is open, moved on by one. Answers the error of that
    // text (0: none). Empty: the shell's working message with the text alone.
    std::function<int(const strxxx& spec, const strxxx& text, uint32_t options, uint32_t caller)> workingMessage{};
    // The find window of the current window (command 63), its mode refreshed: 0 with the entry
    // that waits for it (already: a find window was waiting, and the line runs again after it);
    // 8147 without a current window, 1109 when the window cannot be made.
    std::function<int(qevent*& wait, bool& already)> findWindow{};
    // The notation item of a live field (the field of the event being handled, `$cfield`); null
    // when it is no field of an open window.
    std::function<notationitem*(void* field)> liveFieldItem{};
    // From fields/
    // Whether a window is open for data entry (the data-entry commands need one).
    std::function<bool()> currentWindow{};
    // Later from fields/
    // Shows the file list window's model (window 5010), or brings it to the front.
    std::function<void(FILELISTwindow& window)> showFileList{};
};

// External code: the registry of external commands and command catalogue 1.
struct EXECexternal {
    // From external/
    // The name of an external command by its number; false when the registry does not know it.
    std::function<bool(int32_t number, strxxx& out)> commandName{};
    // Later from external/
    // Whether catalogue 1 holds the command (its entries up to the first 0). Empty: every
    // command the command table serves counts as held.
    std::function<bool(uint16_t command)> catalogueHas{};
    // From ide/
    // The entries of command catalogue 0 (all commands) or 1 (those lines may hold), ended by 0;
    // empty: none (commandlist.h).
    std::function<void(int which, std::vector<int16_t>& entries)> catalogue{};
    // From external/
    // The number of the external command of a name (upper case); false when none has it.
    std::function<bool(const strxxx& name, int32_t& number)> findCommand{};
};

// The class formats' conversion of method text to stored lines: the text of one or more lines
// into a method line block (its size the used length) of the class. 0, or an error.
struct EXECcompiler {
    std::function<int(const strxxx& text, const CLASSREF& cls, handle& block)> textToLines{};
};

// Tasks (tasks.h) and what they ask of the layers that show a task's menus and toolbars,
// deliver its events and serve web services.
struct EXECtasks {
    // From exec/ (the task's control method, run at once). Empty: no handler takes it.
    // Delivers a task event (code, the text as event parameter 30, two values as 31 and 32 when
    // given) to the task's control method; true when a handler took it.
    std::function<bool(void* task, int code, const strxxx& text, fldval* value1, fldval* value2)> sendEvent{};
    // From menus/ (a task's menus and toolbars). Empty: nothing is shown or laid out.
    // Shows or hides one instance a task owns (a menu installed or removed, a toolbar shown or
    // hidden); true when a toolbar changed. layoutDocks lays the toolbar docking areas out again.
    std::function<bool(void* instance, bool show)> showInstance{};
    std::function<void()> layoutDocks{};
    // From windows/
    // The window instance item of a task's first window in z-order (null: none).
    std::function<void*(void* task)> firstWindowItem{};
    // Later from menus/ (the menu command mode a task switched on). Empty: nothing to undo.
    // A task goes: the menu command mode it switched on is switched off, its Java environment is
    // released, a remote task's window object is closed.
    std::function<void(void* task)> taskGoing{};
    // From server/
    // The frame timers are started with the first connected remote task and released with each
    // unregistration.
    std::function<void(bool start)> frameTimers{};
    // Later from ide/
    // The library's web services are announced to the class browser (notification 29).
    std::function<void(void* library)> announceLibrary{};
    // From windows/
    // Brings the task's first window in z-order to the front (the active-task item's assignment).
    std::function<void(void* task)> frontWindow{};
};

// The method cache asks the debugger whether cached methods may run while it is active.
struct EXECcache {
    // From ide/ (the debugger)
    std::function<bool()> debuggerAllows{};
};

// The neighbours of the data file commands: the report layer, the remote data file client's
// existence check. Empty: no print state is kept, and no remote data file is there.
struct EXECdata {
    // Later from print/
    // The report layer's print state call, made before a data file opens (unless option 1).
    std::function<void()> printState{};
    // From windows/ (the file dialog). Empty: cancelled.
    // The system's file dialog for a data file (save: the dialog that names a new file), starting
    // from the given name: false when the user cancels.
    std::function<bool(const strxxx& start, bool save, strxxx& out)> chooseDataFile{};
    // From windows/ (the file dialog). Empty: cancelled.
    // The system's file dialog for a library to open, starting from the given name: false when
    // the user cancels.
    std::function<bool(const strxxx& start, strxxx& out)> chooseLibraryFile{};
    // From sql/ (sql/keywordrequests.h)
    // One request to the current SQL session (command 473): SQL text added to the session's
    // statement, or a keyword in angle brackets and its argument: 0 done, 1 done without a
    // result, or an error. Empty: there is no session to send it to (8907).
    std::function<int(const RECREF& ctx, const std::string& request)> sqlRequest{};
};

// What the commands that act on the running call (assigncommands.h) and the sequence log ask of
// their neighbours.
struct EXECcalls {
    // Tests only: the call's own flag serves (methodcall::setCached); tests watch the switch.
    // The method cache: whether the call runs from a cache entry, and the switch to (true) or
    // back from (false) it. Empty: the call's own (methodcall::setCached).
    std::function<bool(methodcall& call)> usesCache{};
    std::function<void(methodcall& call, bool cached)> setCached{};
    // From server/
    // The server thread pool: whether it runs; queues a method start on the idlest worker (0 with
    // the request's number, or 25274 when no worker takes it); asks the worker serving a
    // connection to stop (0 with the answer, or 25278 when none serves it). Empty: no pool runs,
    // no worker takes a method or a stop request.
    std::function<bool()> poolRunning{};
    std::function<int(const RTmethodRecord& method, std::vector<std::unique_ptr<fldval>>& parameters, void* task,
                      int32_t& requestNumber)>
        queueOnWorker{};
    std::function<int(const strxxx& connection, bool& stopped)> requestStop{};
    // Later from library/ (an instance's flag). Empty: none is.
    // Whether an instance is flagged as excluded from the sequence log: the lines run on the
    // instances below it are not logged (unless every line is). Empty: none is.
    std::function<bool(void* instance)> excludedFromLog{};
};

struct EXECservices {
    EXEClibrary library;
    // Later from ide/
    EXECdebugger debugger;
    EXECshell shell;
    // From menus/
    EXECmenus menus;
    // Later from menus/, windows/ and external/
    EXECcatalogues catalogues;
    // Later from fields/
    EXECfields fields;
    // Later from external/
    EXECexternal external;
    // From exec/
    EXECcompiler compiler;
    EXECtasks tasks;
    // Later from ide/
    EXECcache cache;
    EXECdata data;
    EXECcalls calls;
};
void EXECsetServices(EXECservices s);
const EXECservices& EXECserviceTable();
// Fills the members the method layer provides, in the lower layers' tables and its own
// (exec/provides.cpp).
void EXECprovideServices();
