// Tasks: the task instances that own the other instances, the default task, the current task of
// each thread and the program's active task, the switching between them with its events, the
// remote task instances of web client connections with the table of connected tasks, and the
// task commands (72, 73, 255, 256).
//
// Every instance belongs to a task (its owning task, appinst::task; a task owns itself). The
// default task has no class, exists from start-up to shut-down and owns what no other task owns;
// it never closes on request. The current task is per thread (the thread record's): making it
// another sends the old task method 305 and the new one 304, unless both have the sharing flag,
// and counts the thread's task-switch counter (which the executor watches). The active task is
// the one whose menus and toolbars are on show; hiding one sends it 307, showing one 306.
//
// A remote task registers in the table of connected tasks while it lives: its id is the entry
// index times 65536 plus its slot in the entry of its class; a class whose maximum (class column
// 4) is reached refuses another task with text 1699 and the class's name. Its connection id is a
// random 32-character token made on first use and kept; the remote protocol finds the task by it.
//
// Liveness: tasks are instances (instance.h) and are held as (pointer, serial). The switch guards
// keep a task's switch methods from running again while they run. The table of connected tasks
// changes under the global lock; the default, active and hook task change on the UI thread.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/datestamp.h"
#include "core/strings.h"
#include "library/instance.h"

class fldval;
class seqnrec;
struct RECREF;
class qcontext;

// Method ids the tasks run.
enum : int {
    TASKmethodActivate = 304,
    TASKmethodDeactivate = 305,
    TASKmethodShow = 306,
    TASKmethodHide = 307,
};

inline constexpr int TASKerrNameInUse = 1579;
inline constexpr int TASKerrNoClassName = 8114;
inline constexpr int TASKerrBadControl = 8123;
inline constexpr int TASKtextDefaultNotice = 1064;
inline constexpr int TASKtextRefused = 1694;
inline constexpr int TASKtextNotHandled = 1696;
inline constexpr int TASKtextClassFull = 1699;
inline constexpr int TASKtextFormUnusable = 1711;
inline constexpr int TASKeventRefused = 76;
inline constexpr int TASKeventValues = 82;

// A method of a class: the class, the item (0: the class's own methods) and the method's index
// in it. Unset when cls has no library.
struct TASKmethodRef {
    CLASSREF cls;
    int line = 0;
    int method = -1;
    bool isSet() const { return cls.library != nullptr && method >= 0; }
};

class taskinst : public appinst {
public:
    // A task of a class (null: the default task), kind 6 or 32.
    taskinst(const CLASSREF* cls, const strxxx* name, int kind);
    ~taskinst() override;

    // Closing: never the default task; otherwise the base check, and every instance the task
    // owns must agree.
    bool isUsableFrom(bool ask, appinst* asking, bool force) override;
    bool requestClose(bool runDestruct, bool check) override;
    // Once only: the destruction method when asked, the owned instances closed, the task deleted.
    void close(bool runDestruct) override;
    appinst* instancesOwner() override;
    bool isShared() const override { return sharing != 0; }
    // Line 0 is the class's own methods: a task makes no copy of them, even for a change; the id
    // is looked up on first use and kept. Other lines as any instance's.
    void resolveMethod(int line, instlevel*& levelOut, int& lineOut, bool create) override;

    // The task's properties (mode 0 get or call, 9 set, 10 assignable); params are the request's
    // values (for mode 9 the first is the value). False when not answered here.
    virtual bool attribute(int id, int mode, const std::vector<fldval*>& params, fldval& out);

    // The control method: the class levels' method 301 again (resetControl), one a command named,
    // or none; the event set follows it.
    void resetControl();
    void setControl(const TASKmethodRef& method);
    // The class of the control method changed: its event set is read again.
    void classChanged(const CLASSREF& cls);

    bool isDefault() const;

    taskinst* linkedTask = nullptr;
    uint32_t linkedSerial = 0;
    uint8_t foreground = 1;
    uint8_t switchGuard = 0;
    uint8_t foregroundGuard = 0;
    uint8_t sharing = 0;
    uint8_t closingTask = 0;
    TASKmethodRef control;
    appinst* controlInstance = nullptr;
    uint32_t controlSerial = 0;
    std::bitset<256> eventSet;
    std::function<void()> freeExtra;  // the extra object the task owns
    void* javaEnvironment = nullptr;
    int32_t ownMethodId = -1;  // -1 until first used

protected:
    void rebuildEventSet();
};

class remotetaskinst : public taskinst {
public:
    remotetaskinst(const CLASSREF* cls, const strxxx* name);
    ~remotetaskinst() override;

    // Registers the task before the construction method runs; false when the class is full.
    bool construct(void* variables, fldval* values, int count, fldval* result, bool linesToo) override;
    void destruct(bool linesToo) override;
    // A close asked for during a request waits for its end (close-pending).
    bool isUsableFrom(bool ask, appinst* asking, bool force) override;
    bool requestClose(bool runDestruct, bool check) override;
    bool attribute(int id, int mode, const std::vector<fldval*>& params, fldval& out) override;

    // The 32-character connection id, made once.
    const str80& connectionId();

    void* connection = nullptr;  // the connection of the request being served
    int32_t taskId = -1;
    int32_t registeredId = -1;
    uint32_t lifeTime = 0;  // ticks; 0 no limit
    uint32_t idleTime = 0;
    uint32_t createdTicks = 0;
    uint32_t lastRequestTicks = 0;
    int32_t counters[8] = {};
    // Counted up for each remote form the task opens: a form's id holds it, so an id of a form
    // that closed never names a later one.
    uint32_t formSequence = 0;
    datestamptype connectedAt{};  // local time at construction, and at the last request
    datestamptype lastRequestAt{};
    str80 clientAddress;
    str255 replyText;
    str255 secondReplyText;
    uint8_t busy = 0;
    uint8_t inRequest = 0;
    uint8_t closePending = 0;
    uint8_t clientFlag = 0;
    uint8_t explicitMode = 0;
    uint8_t formShown = 0;
    uint8_t closeRequest = 0;

private:
    str80 connectionId_;
};

// ---- the default task
void TASKmakeDefault();
void TASKfreeDefault();
taskinst* TASKdefault();
void TASKdefaultNotice();

// ---- opening
// 0 with the task, 1 when its construction failed, or an error (1579 name in use). With a
// library, the task becomes its startup task (and its owner when the default task owned it).
int TASKopen(const CLASSREF& cls, const strxxx* name, fldval* values, int count, libfile* library,
                     taskinst*& out);

// The task's control method when its event set holds the code: the instance it runs on (the
// control instance while it lives, else the task) and the method.
bool TASKfindControl(taskinst& task, int code, appinst*& instance, TASKmethodRef& method);

// ---- the current task of the calling thread
taskinst* TASKcurrent();
// Makes the owning task of the instance (the default task when none) current, with the switch
// events; false when it was current already.
bool TASKsetCurrentTask(appinst* instance, bool quiet);
// Whether a call on the level would leave the current task current (no switch to make).
bool TASKcallKeepsTask(instlevel& level);
// Sets the current task without events or counting; answers the previous one.
taskinst* TASKswapCurrentTask(taskinst* task);
// The library's startup task (else the default task) becomes current; no method 304 runs.
void TASKsetDefaultTask(libfile* library);
// Makes the task of a method call current (the nearest call with an instance down its queue,
// else its library's startup task): true when that switched tasks.
bool TASKactivateForCall(void* call);

// ---- the active task
taskinst* TASKactive();
bool TASKsetActiveTask(taskinst* task, bool onlyIfAllowed);
void TASKshowTask(taskinst* task, bool show);

// ---- tasks as a group
// Cursor null starts; false after the last task (instance kind 6).
bool TASKnextTask(taskinst*& cursor);
bool TASKnextTaskOfLibrary(taskinst*& cursor, const libfile* library);
bool TASKnextTaskOfClass(taskinst*& cursor, const CLASSREF& cls);
taskinst* TASKfindByName(const strxxx& name);
// Calls the method on every task (kind 6) with the values; a walk survives tasks that close.
void TASKsendToAll(int method, fldval* values, int count);
void TASKsendValueToAll(int method, fldval& value);
// Posts application command 28 (a task notification: its number, its argument) behind what the
// main event queue holds; nothing when there is no main queue or the program is closing.
void TASKpostCommand(int32_t notification, int32_t argument);
// 5 for a sharing task, else 6.
int TASKkindCode(const taskinst* task);
// The hook task of web services (null: none).
taskinst* TASKhookTask();

// ---- events and the pending error text of the thread
bool TASKsendEvent(taskinst* task, int code, strxxx& text, bool withText);
bool TASKsendEvent2(taskinst* task, fldval& value1, fldval& value2, strxxx& text);
void TASKsetErrorText(const strxxx& text);
bool TASKerrorText(strxxx& out);
void TASKclearErrorFlag();
// A remote form cannot be used: the pending error text 1711, the program's error 101711, the
// thread's command flag cleared.
void TASKformError();

// ---- the table of connected tasks
int32_t TASKregister(const CLASSREF& cls, remotetaskinst* task, uint8_t flag);
void TASKunregister(int32_t id, uint32_t serial);
remotetaskinst* TASKfindById(int32_t id, uint32_t serial);
remotetaskinst* TASKfindByConnectionId(const strxxx& id);
void TASKrelease(remotetaskinst* task, uint32_t serial);
// Cursor -1 starts; null after the last.
remotetaskinst* TASKnextRegistered(int32_t& cursor);
int TASKregisteredCount();
// Whether tasks other than the default task are open.
bool TASKseveralTasks();
void TASKfreeTable();

// ---- the task commands and the method layer's seams
void TASKregisterCommands();
