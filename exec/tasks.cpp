// Tasks: see tasks.h.
#include "exec/tasks.h"

#include "exec/errnums.h"
#include "exec/taskitems.h"
#include "notation/errnums.h"
#include "notation/item.h"

#include <random>

#include "core/command.h"
#include "core/errors.h"
#include "core/queue.h"
#include "core/rootapp.h"
#include "core/services.h"
#include "core/texts.h"
#include "core/thread.h"
#include "core/threadrec.h"
#include "core/ticks.h"
#include "exec/methodcall.h"
#include "exec/services.h"
#include "exec/taskfmt.h"
#include "library/idetable.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "values/fldval.h"

namespace {

taskinst* defaultTask = nullptr;
taskinst* activeTask = nullptr;
uint32_t activeSerial = 0;
taskinst* hookTask = nullptr;
uint32_t hookSerial = 0;
// The current task of a thread without a thread record (start-up, tests).
taskinst* bareCurrent = nullptr;

struct pendingError {
    bool set = false;
    str255 text;
};
thread_local pendingError threadError;

const EXECtasks& services() { return EXECserviceTable().tasks; }

bool isTaskKind(int kind) { return kind == INSTkindTask || kind == INSTkindRemoteTask; }

bool alive(const appinst* task, uint32_t serial) { return task && INSTisValid(task, serial); }

// A live instance of a task kind as a task. Liveness is asked of the address alone: a pointer
// kept to an instance that has gone (a worker's current task at shut-down) must not be read.
taskinst* asTask(appinst* instance)
{
    if (!instance || !INSTisValid(instance, 0) || !isTaskKind(instance->kind))
        return nullptr;
    return dynamic_cast<taskinst*>(instance);
}

void countSwitch()
{
    if (qthreadrec* r = THRVrecord())
        ++r->taskSwitches;
}

void setCurrent(taskinst* task)
{
    if (qthreadrec* r = THRVrecord())
        r->currentTask = static_cast<appinst*>(task);
    else
        bareCurrent = task;
}

// Runs one of the task's switch or show methods under a guard byte, clearing the guard only while
// the task is still alive.
void guardedCall(taskinst* task, uint8_t taskinst::*guard, int method, bool onlyTasks)
{
    INSTwatcher watch(task);
    task->*guard = 1;
    if (!onlyTasks || task->kind == INSTkindTask)
        task->callMethodById(method);
    if (watch.alive())
        task->*guard = 0;
}

bool quietPair(const taskinst* a, const taskinst* b) { return a && b && a->sharing && b->sharing; }

// Deactivates the current task until it is the target (true) or the switch may go on (false).
bool deactivateCurrent(taskinst* target, bool quiet)
{
    taskinst* cur = TASKcurrent();
    while (cur) {
        if (!cur->switchGuard) {
            countSwitch();
            if (!quiet)
                guardedCall(cur, &taskinst::switchGuard, TASKmethodDeactivate, true);
        }
        taskinst* now = TASKcurrent();
        if (now == cur)
            return false;
        if (now == target)
            return true;
        cur = now;
    }
    return false;
}

void loadText(int number, strxxx& out) { RESloadString(number, out); }

// A class's time in minutes as ticks: a negative time is none, one beyond the tick range the
// longest (a damaged or hostile class record never wraps to a short time).
uint32_t minutesToTicks(int32_t minutes)
{
    constexpr uint32_t ticksPerMinute = 3600u;
    if (minutes <= 0)
        return 0;
    return uint32_t(
        std::min<uint64_t>(uint64_t(minutes) * ticksPerMinute, UINT32_MAX / ticksPerMinute * ticksPerMinute));
}

}  // namespace

// ---- task instances

taskinst::taskinst(const CLASSREF* cls, const strxxx* name, int k)
    : appinst(cls, name, isTaskKind(k) ? k : INSTkindTask, this)
{
    task = this;
    linkedTask = this;
    linkedSerial = serial;
    resetControl();
}

taskinst::~taskinst()
{
    if (hookTask == this)
        hookTask = nullptr;
    BASEunregisterTask(this);
    SVCtell(services().taskGoing, static_cast<void*>(this));
    if (this == defaultTask) {
        defaultTask = nullptr;
        if (activeTask == this)
            activeTask = nullptr;
        if (TASKcurrent() == this)
            setCurrent(nullptr);
        return;
    }
    if (TASKcurrent() == this)
        setCurrent(defaultTask);
    if (activeTask == this) {
        activeTask = defaultTask;
        activeSerial = defaultTask ? defaultTask->serial : 0;
    }
    for (appinst* i = INSTfirst(); i; i = i->nextInstance)
        if (i != this && i->task == this)
            i->task = defaultTask;
    for (libfile* l = nullptr; APPlibNext(l, false, nullptr);)
        if (l->startupTask == this)
            l->startupTask = nullptr;
    // Every library the task owns closes; the chain changes with each close, so the scan starts
    // again after it.
    for (bool again = true; again;) {
        again = false;
        for (libfile* l = nullptr; APPlibNext(l, false, nullptr);)
            if (l->owningTask == this) {
                l->owningTask = nullptr;
                APPcloseLibrary(l, false);
                again = true;
                break;
            }
    }
    if (freeExtra)
        freeExtra();
}

bool taskinst::isDefault() const { return this == defaultTask; }

appinst* taskinst::instancesOwner() { return alive(linkedTask, linkedSerial) ? linkedTask : this; }

void taskinst::resolveMethod(int line, instlevel*& levelOut, int& lineOut, bool create)
{
    if (line != 0 || !hasClass()) {
        appinst::resolveMethod(line, levelOut, lineOut, create);
        return;
    }
    if (ownMethodId < 0) {
        instlevel* level = nullptr;
        int id = 0;
        appinst::resolveMethod(0, level, id, false);
        ownMethodId = id;
    }
    levelOut = this;
    lineOut = ownMethodId;
}

bool taskinst::isUsableFrom(bool ask, appinst* asking, bool force)
{
    if (isDefault())
        return false;
    if (!appinst::isUsableFrom(ask, asking, force))
        return false;
    for (appinst* i = INSTfirst(); i;) {
        appinst* next = i->nextInstance;
        if (i != this && i->task == this) {
            INSTwatcher watch(next);
            if (!i->isUsableFrom(ask, asking, force))
                return false;
            if (next && !watch.alive())
                next = INSTfirst();
        }
        i = next;
    }
    return true;
}

bool taskinst::requestClose(bool runDestruct, bool check)
{
    if (isDefault())
        return false;
    return appinst::requestClose(runDestruct, check);
}

void taskinst::close(bool runDestruct)
{
    if (closingTask)
        return;
    closingTask = 1;
    INSTwatcher watch(this);
    if (runDestruct)
        destruct((flags & INSTlinesToo) != 0);
    if (!watch.alive())
        return;
    INSTcloseTask(this, runDestruct, false);
    if (watch.alive())
        appinst::close(false);
}

// ---- the control method

namespace {

// The index among the class's own methods of the method with the notation number, or -1.
int methodIndexOf(const CLASSREF& cls, int number)
{
    if (!CLASSREF::exists(cls))
        return -1;
    str255 name;
    const auto& s = LIBserviceTable();
    if (!s.notationName)
        return -1;
    s.notationName(number, name);
    int error = 0;
    INSTFMT format(cls.library, cls.number, error);
    if (error || name.isEmpty())
        return -1;
    int32_t index = format.findMethodByName(0, name);
    return index >= 0 ? int(index) : -1;
}

}  // namespace

void taskinst::resetControl()
{
    control = TASKmethodRef{};
    controlInstance = nullptr;
    for (const methodHit& hit : findMethod(0, INSTmethodControl, false)) {
        control.cls = hit.cls;
        control.line = hit.line;
        control.method = methodIndexOf(hit.cls, INSTmethodControl);
        if (control.method < 0)
            control.method = 0;
    }
    rebuildEventSet();
}

void taskinst::setControl(const TASKmethodRef& method)
{
    control = method;
    controlInstance = nullptr;
    rebuildEventSet();
}

void taskinst::rebuildEventSet()
{
    eventSet.reset();
    if (!control.isSet())
        return;
    if (!CLASSREF::exists(control.cls)) {
        eventSet.set();
        return;
    }
    int error = 0;
    INSTFMT format(control.cls.library, control.cls.number, error);
    if (error)
        eventSet.set();
    else
        eventSet = format.getHandledEvents(control.line, control.method);
}

void taskinst::classChanged(const CLASSREF& cls)
{
    if (control.isSet() && control.cls.library == cls.library && control.cls.number == cls.number)
        rebuildEventSet();
}

bool TASKfindControl(taskinst& task, int code, appinst*& instance, TASKmethodRef& method)
{
    if (!task.control.isSet() || code < 0 || code > 255 || !task.eventSet.test(size_t(code)))
        return false;
    instance = alive(task.controlInstance, task.controlSerial) ? task.controlInstance : &task;
    method = task.control;
    return true;
}

// ---- the task's properties

namespace {

bool setOnlyOnCurrentOrDefault(taskinst& t) { return &t == TASKcurrent() || t.isDefault(); }

// The linked task: its item; set only on the current or the default task, from a task item.
bool linkedTaskProperty(taskinst& t, int mode, fldval* value, fldval& out)
{
    switch (mode) {
    case NOTidValue: {
        taskinst* linked =
            t.linkedTask && INSTisLive(t.linkedTask, t.linkedSerial, false, false) ? t.linkedTask : nullptr;
        if (linked)
            out.setItemRef(TASKnewTaskItem(linked, nullptr, 0), true);
        else
            NOTsetEmptyRef(out);
        return true;
    }
    case NOTidAssign: {
        notationitem* it = value && value->type() == fftItemRef ? value->getItemRef(false, true) : nullptr;
        taskinst* chosen = it && NOTisItem(it) && it->kind() == TASKitemKind ? TASKofItem(it) : nullptr;
        bool ok = chosen && setOnlyOnCurrentOrDefault(t);
        if (ok) {
            t.linkedTask = chosen;
            t.linkedSerial = chosen->serial;
        }
        out.setLong(ok ? 1 : 0);
        return true;
    }
    case NOTidCanAssign: out.setLong(1); return true;
    default: return false;
    }
}

// A flag property: read, set where allowed (answering whether it was), assignable.
bool flagProperty(uint8_t& flag, bool settable, int mode, fldval* value, fldval& out)
{
    bool ok = false;
    if (mode == NOTidValue) {
        out.setLong(flag);
    } else if (mode == NOTidAssign) {
        bool may = settable && value;
        if (may)
            flag = value->getLongConv(ok) ? 1 : 0;
        out.setLong(may ? 1 : 0);
    } else if (mode == NOTidCanAssign) {
        out.setLong(1);
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool taskinst::attribute(int id, int mode, const std::vector<fldval*>& params, fldval& out)
{
    fldval* value = params.empty() ? nullptr : params[0];
    switch (id) {
    case NOTidTopWindow: {
        if (mode == NOTidCanAssign) {
            out.setLong(0);
            return true;
        }
        if (mode != NOTidValue)
            return false;
        void* item = SVCask(services().firstWindowItem, nullptr, static_cast<void*>(this));
        if (item)
            out.setItemRef(static_cast<notationitem*>(item), true);
        else
            NOTsetEmptyRef(out);
        return true;
    }
    case TASKpropLinkedTask: return linkedTaskProperty(*this, mode, value, out);
    case TASKpropForeground: return flagProperty(foreground, setOnlyOnCurrentOrDefault(*this), mode, value, out);
    case TASKpropSharing: return flagProperty(sharing, this == TASKcurrent() && !isDefault(), mode, value, out);
    case TASKpropServiceName: {
        if (mode != NOTidValue || !value)
            return false;
        str255 text;
        value->getChar(text);
        if (text.compare("_WSS", STRtagNeutral) == 0 && text.length() == 4) {
            hookTask = this;
            hookSerial = serial;
            for (libfile* l = nullptr; APPlibNext(l, false, nullptr);)
                SVCtell(services().announceLibrary, static_cast<void*>(l));
        }
        out.setLong(1);
        return true;
    }
    default: return false;
    }
}

// ---- remote tasks

remotetaskinst::remotetaskinst(const CLASSREF* cls, const strxxx* name) : taskinst(cls, name, INSTkindRemoteTask)
{
    if (cls && CLASSREF::exists(*cls)) {
        int error = 0;
        taskfmt format(cls->library, cls->number, &error);
        if (!error) {
            lifeTime = minutesToTicks(format.getColumnLong(TASKcolLifeTime));
            idleTime = minutesToTicks(format.getColumnLong(TASKcolIdleTime));
            explicitMode = format.getColumnLong(TASKcolNotExplicit) == 0 ? 1 : 0;
        }
    }
}

remotetaskinst::~remotetaskinst()
{
    if (taskId >= 0)
        TASKunregister(taskId, serial);
    taskId = -1;
    connection = nullptr;
}

bool remotetaskinst::construct(void* variables, fldval* values, int count, fldval* result, bool linesToo)
{
    int32_t id = TASKregister(cls, this, 0);
    if (id < 0)
        return false;
    taskId = registeredId = id;
    DATEnow(connectedAt);
    lastRequestAt = connectedAt;
    INSTwatcher watch(this);
    bool done = taskinst::construct(variables, values, count, result, linesToo);
    if (watch.alive())
        createdTicks = lastRequestTicks = TIMEticks();
    return done;
}

void remotetaskinst::destruct(bool linesToo)
{
    INSTwatcher watch(this);
    taskinst::destruct(linesToo);
    if (watch.alive() && taskId >= 0) {
        TASKunregister(taskId, serial);
        taskId = -1;
    }
}

bool remotetaskinst::isUsableFrom(bool ask, appinst* asking, bool force)
{
    if (!taskinst::isUsableFrom(ask, asking, force))
        return false;
    if (inRequest) {
        closePending = 1;
        return false;
    }
    return true;
}

bool remotetaskinst::requestClose(bool runDestruct, bool check)
{
    if (check && !isUsableFrom(true, TASKcurrent(), false))
        return closePending != 0;
    return taskinst::requestClose(runDestruct, false);
}

const str80& remotetaskinst::connectionId()
{
    if (connectionId_.isEmpty()) {
        // A random token: nothing in it can be guessed from the task, the server or the time.
        static const char digits[] = "0123456789ABCDEF";
        std::random_device source;
        char text[33];
        for (int i = 0; i < 32; i += 8) {
            uint32_t word = source();
            for (int j = 0; j < 8; ++j)
                text[i + j] = digits[(word >> (28 - 4 * j)) & 15];
        }
        text[32] = 0;
        connectionId_.set(text, 32, STRtagNeutral);
    }
    return connectionId_;
}

bool remotetaskinst::attribute(int id, int mode, const std::vector<fldval*>& params, fldval& out)
{
    fldval* value = params.empty() ? nullptr : params[0];
    bool ok = false;
    if (mode == NOTidCanAssign) {
        switch (id) {
        case NOTidIdent:
        case TASKpropRegisteredId:
        case TASKpropClientAddress:
        case TASKpropConnectedAt:
        case TASKpropLastRequestAt:
        case TASKpropConnectionId:
        case TASKpropServiceName: out.setLong(0); return true;
        case TASKpropLifeTime:
        case TASKpropIdleTime:
        case TASKpropClientFlag: out.setLong(1); return true;
        default: return taskinst::attribute(id, mode, params, out);
        }
    }
    switch (id) {
    case NOTidIdent:
        if (mode != NOTidValue)
            return false;
        out.setLong(int32_t(serial));
        return true;
    case TASKmethRequestClose: {
        if (mode != NOTidValue || !connection)
            return false;
        bool reachable = !params.empty() && !INSTisHiddenFromTask(this, true);
        if (reachable)
            closeRequest = 1;
        out.setLong(reachable ? 1 : 0);
        return true;
    }
    case TASKpropRegisteredId:
        if (mode != NOTidValue)
            return false;
        out.setLong(registeredId + 1);
        return true;
    case TASKpropClientAddress:
        if (mode != NOTidValue)
            return false;
        out.setChar(clientAddress, 0);
        return true;
    case TASKpropConnectedAt:
    case TASKpropLastRequestAt:
        if (mode != NOTidValue)
            return false;
        out.setDate(id == TASKpropConnectedAt ? connectedAt : lastRequestAt, 255);
        return true;
    case TASKpropLifeTime:
    case TASKpropIdleTime: {
        uint32_t& ticks = id == TASKpropLifeTime ? lifeTime : idleTime;
        if (mode == NOTidValue) {
            out.setLong(int32_t(ticks / 3600u));
            return true;
        }
        if (mode != NOTidAssign || !value)
            return false;
        int32_t minutes = value->getLongConv(ok);
        bool inRange = minutes >= 0 && minutes <= 32000;
        if (inRange)
            ticks = uint32_t(minutes) * 3600u;
        out.setLong(inRange ? 1 : 0);
        return true;
    }
    case TASKmethReplyText:
        if (mode != NOTidValue || !value)
            return false;
        value->getChar(replyText);
        if (params.size() > 1 && params[1])
            params[1]->getChar(secondReplyText);
        out.setLong(1);
        return true;
    case TASKpropClientFlag: return flagProperty(clientFlag, true, mode, value, out);
    case TASKpropConnectionId:
        if (mode != NOTidValue)
            return false;
        out.setChar(connectionId(), 0);
        return true;
    case TASKpropServiceName: {
        if (mode != NOTidValue || !params.empty())
            break;
        str255 name;
        if (CLASSREF::exists(cls)) {
            int error = 0;
            taskfmt format(cls.library, cls.number, &error);
            if (!error)
                format.getServiceName(name);
        }
        out.setChar(name, 0);
        return true;
    }
    default:
        if (id >= TASKpropCounterFirst && id <= TASKpropCounterLast && mode == NOTidValue) {
            out.setLong(counters[id - TASKpropCounterFirst]);
            return true;
        }
        break;
    }
    return taskinst::attribute(id, mode, params, out);
}

// ---- the default task

void TASKmakeDefault()
{
    if (defaultTask)
        return;
    str255 name;
    loadText(26083, name);
    if (int colon = name.pos(':', STRtagNeutral))
        name.setLength(colon - 1);
    if (!name.isEmpty())
        name.deleet(1, 1);
    defaultTask = new taskinst(nullptr, &name, INSTkindTask);
    defaultTask->foreground = 0;
    activeTask = defaultTask;
    activeSerial = defaultTask->serial;
    if (!TASKcurrent())
        setCurrent(defaultTask);
}

void TASKfreeDefault()
{
    taskinst* d = defaultTask;
    if (!d)
        return;
    // Instances still filed under it keep no pointer to a task that is gone.
    for (appinst* i = INSTfirst(); i; i = i->nextInstance)
        if (i != d && i->task == d)
            i->task = nullptr;
    delete d;
    defaultTask = nullptr;
    activeTask = nullptr;
}

taskinst* TASKdefault() { return defaultTask; }

void TASKdefaultNotice()
{
    if (!defaultTask || !defaultTask->foreground)
        return;
    defaultTask->foreground = 0;
    str255 text;
    loadText(TASKtextDefaultNotice, text);
    if (const auto& box = SVCserviceTable().commands.messageBox)
        box(text, 0, 64);
}

// ---- opening

int TASKopen(const CLASSREF& cls, const strxxx* name, fldval* values, int count, libfile* library,
                     taskinst*& out)
{
    out = nullptr;
    int kind = CLASSREF::exists(cls) ? cls.library->getClassKind(cls.number) : INSTkindTask;
    if (name && !name->isEmpty() && !INSTnameIsFree(*name, 0, nullptr, nullptr)) {
        for (taskinst* t = nullptr; TASKnextTask(t);)
            if (t->name.length() == name->length() && t->name.compare(*name, true) == 0)
                return TASKerrNameInUse;
        for (appinst* i = INSTfirst(); i; i = i->nextInstance)
            if (i->kind == INSTkindRemoteTask && i->name.length() == name->length() &&
                i->name.compare(*name, true) == 0)
                return TASKerrNameInUse;
    }
    taskinst* task = nullptr;
    try {
        task = kind == INSTkindRemoteTask ? new remotetaskinst(&cls, name) : new taskinst(&cls, name, INSTkindTask);
    } catch (const std::bad_alloc&) {
        ERRoutOfMemory("TASKS", __LINE__);
    }
    if (library) {
        library->startupTask = task;
        // A library the default task owns (a private one opened at start-up) passes to its
        // start-up task; any other stays everybody's, so the task that opened it sees it.
        if (library->owningTask && library->owningTask == defaultTask)
            library->owningTask = task;
    }
    INSTwatcher watch(task);
    bool done = task->construct(task->variables, values, count < 0 ? INSTnoParameters : count, nullptr, false);
    if (!watch.alive())
        return 1;
    if (!done) {
        task->close(false);
        return 1;
    }
    out = task;
    return 0;
}

// ---- the current task

taskinst* TASKcurrent()
{
    qthreadrec* r = THRVrecord();
    return r ? asTask(static_cast<appinst*>(r->currentTask)) : bareCurrent;
}

taskinst* TASKswapCurrentTask(taskinst* task)
{
    taskinst* previous = TASKcurrent();
    setCurrent(task);
    return previous;
}

// The task an instance's call makes current: its task's, else the default task.
static taskinst* taskFor(appinst* instance)
{
    taskinst* target = instance && INSTisValid(instance, 0) ? asTask(instance->task) : nullptr;
    return target ? target : defaultTask;
}

bool TASKcallKeepsTask(instlevel& level) { return taskFor(level.instance) == TASKcurrent(); }

bool TASKsetCurrentTask(appinst* instance, bool quiet)
{
    taskinst* target = taskFor(instance);
    if (target == TASKcurrent())
        return false;
    uint32_t targetSerial = target ? target->serial : 0;
    bool pair = quietPair(TASKcurrent(), target);
    if (deactivateCurrent(target, pair))
        return true;
    if (!alive(target, targetSerial)) {
        target = defaultTask;
        pair = quietPair(TASKcurrent(), target);
    }
    setCurrent(target);
    if (!target || quiet || target->switchGuard)
        return true;
    countSwitch();
    if (!pair)
        guardedCall(target, &taskinst::switchGuard, TASKmethodActivate, true);
    return true;
}

void TASKsetDefaultTask(libfile* library)
{
    taskinst* target = library ? asTask(static_cast<appinst*>(library->startupTask)) : nullptr;
    if (!target)
        target = defaultTask;
    taskinst* cur = TASKcurrent();
    if (target == cur)
        return;
    qthreadrec* r = THRVrecord();
    appinst* raw = r ? static_cast<appinst*>(r->currentTask) : bareCurrent;
    if (raw && !cur) {
        countSwitch();
        str80 place("taskinst::setdefaulttask", STRtagNeutral);
        RTreportRuntimeError("TASKS", __LINE__, EXECerrNoErrorNumber, &place);
    } else if (cur && deactivateCurrent(target, quietPair(cur, target))) {
        return;
    }
    setCurrent(target);
}

bool TASKactivateForCall(void* object)
{
    if (!methodcall::isValid(object))
        return false;
    auto* call = static_cast<methodcall*>(object);
    appinst* instance = nullptr;
    for (qevent* e = call; e && !instance; e = e->next)
        if (e->kind == EVTkindMethodCall && (e == call || methodcall::isValid(e)))
            // A call runs on the level whose class holds its method; the task is its instance's.
            if (auto* level = static_cast<instlevel*>(static_cast<methodcall*>(e)->getInstance()))
                instance = level->instance;
    if (!instance) {
        auto* library = static_cast<libfile*>(call->classRef.library);
        if (library && libfile::isRegistered(library))
            instance = asTask(static_cast<appinst*>(library->startupTask));
    }
    return TASKsetCurrentTask(instance, false);
}

// ---- the active task

taskinst* TASKactive() { return alive(activeTask, activeSerial) ? activeTask : nullptr; }

bool TASKsetActiveTask(taskinst* task, bool onlyIfAllowed)
{
    if (!task || (onlyIfAllowed && !task->foreground) || task == TASKactive())
        return false;
    uint32_t serial = task->serial;
    for (taskinst* shown = TASKactive(); shown;) {
        if (!shown->foregroundGuard) {
            INSTwatcher watch(shown);
            shown->foregroundGuard = 1;
            TASKshowTask(shown, false);
            if (watch.alive())
                shown->foregroundGuard = 0;
        }
        taskinst* now = TASKactive();
        if (now == task)
            return true;
        if (now == shown)
            break;
        shown = now;
    }
    taskinst* next = alive(task, serial) ? task : defaultTask;
    activeTask = next;
    activeSerial = next ? next->serial : 0;
    if (next && !next->foregroundGuard) {
        INSTwatcher watch(next);
        next->foregroundGuard = 1;
        TASKshowTask(next, true);
        if (watch.alive())
            next->foregroundGuard = 0;
    }
    return true;
}

void TASKshowTask(taskinst* task, bool show)
{
    if (!task)
        return;
    INSTwatcher watch(task);
    if (show)
        task->callMethodById(TASKmethodShow);
    if (!watch.alive())
        return;
    bool toolbars = false;
    if (services().showInstance) {
        qlockGuard lock;
        for (appinst* i = INSTfirst(); i; i = i->nextInstance)
            if (i != task && i->task == task)
                toolbars = services().showInstance(i, show) || toolbars;
    }
    if (toolbars)
        SVCtell(services().layoutDocks);
    if (!show && watch.alive())
        task->callMethodById(TASKmethodHide);
}

// ---- tasks as a group

namespace {

bool nextTaskWhere(taskinst*& cursor, const std::function<bool(taskinst&)>& wanted)
{
    qlockGuard lock;
    appinst* i = cursor ? cursor->nextInstance : INSTfirst();
    for (; i; i = i->nextInstance)
        if (i->kind == INSTkindTask)
            if (auto* t = dynamic_cast<taskinst*>(i); t && wanted(*t)) {
                cursor = t;
                return true;
            }
    cursor = nullptr;
    return false;
}

}  // namespace

bool TASKnextTask(taskinst*& cursor)
{
    return nextTaskWhere(cursor, [](taskinst&) { return true; });
}

bool TASKnextTaskOfLibrary(taskinst*& cursor, const libfile* library)
{
    return nextTaskWhere(cursor, [&](taskinst& t) { return static_cast<const libfile*>(t.cls.library) == library; });
}

bool TASKnextTaskOfClass(taskinst*& cursor, const CLASSREF& cls)
{
    return nextTaskWhere(cursor,
                         [&](taskinst& t) { return t.cls.library == cls.library && t.cls.number == cls.number; });
}

taskinst* TASKfindByName(const strxxx& name)
{
    qlockGuard lock;
    for (appinst* i = INSTfirst(); i; i = i->nextInstance)
        if (isTaskKind(i->kind) && i->name.length() == name.length() && i->name.compare(name, true) == 0)
            return dynamic_cast<taskinst*>(i);
    return nullptr;
}

void TASKsendToAll(int method, fldval* values, int count)
{
    taskinst* t = nullptr;
    TASKnextTask(t);
    while (t) {
        taskinst* next = t;
        bool more = TASKnextTask(next);
        uint32_t nextSerial = more ? next->serial : 0;
        if (values && count > 0)
            t->callMethod(nullptr, 0, nullptr, method, nullptr, values, count, nullptr);
        else
            t->callMethodById(method);
        if (!more)
            break;
        if (alive(next, nextSerial)) {
            t = next;
            continue;
        }
        // The next task went with the call: go on with the first task of a greater serial.
        t = nullptr;
        while (TASKnextTask(t) && t->serial <= nextSerial) {}
    }
}

void TASKsendValueToAll(int method, fldval& value)
{
    fldvalbuf v;
    if (method == 1131) {
        str255 text;
        value.getChar(text);
        v.setChar(text, 0);
    } else {
        v.assign(value);
    }
    TASKsendToAll(method, &v, 1);
}

bool TASKseveralTasks()
{
    qlockGuard lock;
    for (appinst* i = INSTfirst(); i; i = i->nextInstance)
        if (isTaskKind(i->kind) && i != defaultTask)
            return true;
    return false;
}

void TASKpostCommand(int32_t notification, int32_t argument)
{
    qeventqueue* queue = EVTmainQueue();
    if (!queue || RTapp().closing)
        return;
    auto* command = new qcmdevent(ACMDtaskNotification);
    command->setCommand(ACMDtaskNotification, reinterpret_cast<void*>(intptr_t(notification)), argument);
    queue->insertAfterPending(command);
}

int TASKkindCode(const taskinst* task) { return task && task->sharing ? 5 : 6; }

taskinst* TASKhookTask() { return alive(hookTask, hookSerial) ? hookTask : nullptr; }

// ---- events and the thread's pending error text

bool TASKsendEvent(taskinst* task, int code, strxxx& text, bool withText)
{
    if (!task)
        return false;
    auto* remote = dynamic_cast<remotetaskinst*>(task);
    if (code == TASKeventRefused && remote) {
        remote->replyText.set("", STRtagInternal);
        remote->secondReplyText.set("", STRtagInternal);
    }
    str255 given;
    if (withText)
        given = text;
    INSTwatcher watch(task);
    bool handled = SVCask(services().sendEvent, false, static_cast<void*>(task), code, given, nullptr, nullptr);
    if (code == TASKeventRefused && handled && remote && watch.alive() && !remote->replyText.isEmpty())
        text = remote->replyText;
    if (!handled && text.isEmpty())
        loadText(TASKtextNotHandled, text);
    return handled;
}

bool TASKsendEvent2(taskinst* task, fldval& value1, fldval& value2, strxxx& text)
{
    // Only a failure of this handler may answer for it.
    TASKclearErrorFlag();
    bool handled = task && SVCask(services().sendEvent, false, static_cast<void*>(task), TASKeventValues,
                                  static_cast<const strxxx&>(text), &value1, &value2);
    // A handler that failed answers with its failure's text.
    str255 failure;
    if (!handled && text.isEmpty() && TASKerrorText(failure) && !failure.isEmpty())
        text = failure;
    if (!handled && text.isEmpty())
        loadText(TASKtextNotHandled, text);
    return handled;
}

void TASKsetErrorText(const strxxx& text)
{
    threadError.set = true;
    threadError.text = text;
}

bool TASKerrorText(strxxx& out)
{
    out = threadError.text;
    return threadError.set;
}

void TASKclearErrorFlag() { threadError.set = false; }

void TASKformError()
{
    str255 text;
    loadText(TASKtextFormUnusable, text);
    TASKsetErrorText(text);
    RTsetErrCode(100000 + TASKtextFormUnusable, &text);
    if (qthreadrec* r = THRVrecord())
        r->flag = 0;
}
