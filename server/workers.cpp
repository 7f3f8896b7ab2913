// Worker contexts and the baton schedule: see workers.h.
#include "server/workers.h"

#include <atomic>

#include "core/config.h"
#include "core/rootapp.h"
#include "core/services.h"
#include "core/thread.h"
#include "core/ticks.h"
#include "datafile/threadctx.h"
#include "exec/methodcall.h"
#include "exec/tasks.h"
#include "library/instance.h"
#include "server/pool.h"
#include "server/server.h"
#include "values/fldval.h"

namespace {

qthreadContext* first = nullptr;
qthreadContext* last = nullptr;
int workerCount = 0;
qthreadContext* lastGiven = nullptr;
uint32_t lastGivenTicks = 0;
int32_t slice = WRKdefaultSlice;
void (*idleNotice)() = nullptr;

uint32_t ticksSince(uint32_t then)
{
    uint32_t now = TIMEticks();
    return now >= then ? now - then : UINT32_MAX;  // the counter went back: the slice is over
}

// The next worker after the one (wrapping; the one itself last when it may be chosen) that has
// work and is not suspended; null when none has.
qthreadContext* nextWithWork(qthreadContext* after, bool orItself)
{
    if (!first)
        return nullptr;
    qthreadContext* w = after && after->nextWorker ? after->nextWorker : first;
    for (int i = 0; i < workerCount; ++i) {
        if (!w->suspended && w->wantsBaton() && (w != after || orItself))
            return w;
        w = w->nextWorker ? w->nextWorker : first;
    }
    return nullptr;
}

// Remote tasks that timed out, waiting for their close events (the flag spares the main loop's
// every turn the lock when there are none).
std::vector<std::pair<void*, uint32_t>> tasksToClose;
std::atomic<bool> closesWaiting{false};

// Closes a task when it is still the one it was.
class qclosetaskevent : public qevent {
public:
    qclosetaskevent(void* task, uint32_t serial) : qevent(WRKkindCloseTask), task_(task), serial_(serial) {}
    void run() override
    {
        if (INSTisValid(task_, serial_))
            static_cast<appinst*>(task_)->requestClose(true, false);
        dispose();
    }

private:
    void* task_;
    uint32_t serial_;
};

// A method started on a worker for a task: the task becomes current, the method runs to its end
// with the given values, and the worker serves the request's key meanwhile.
class methodrequest : public qevent {
public:
    methodrequest(const RTmethodRecord& method, std::vector<std::unique_ptr<fldval>>& parameters, void* task,
                  uint32_t key)
        : qevent(WRKkindRemoteRequest), method_(method), parameters_(std::move(parameters)), task_(task),
          taskSerial_(task ? static_cast<appinst*>(task)->serial : 0), key_(key)
    {
    }
    void run() override
    {
        auto* worker = static_cast<qthreadContext*>(CTXthreadContext());
        bool live = task_ && INSTisValid(task_, taskSerial_);
        {
            qlockGuard lock;
            started_ = true;
            worker->connectionKey = key_;
            worker->servingTask = task_;
        }
        TASKsetCurrentTask(live ? static_cast<appinst*>(task_) : nullptr, true);
        auto* call = new methodcall(nullptr, method_.classRef.library, method_.classRef.classNumber, method_.methodId,
                                    method_.methodId, method_.line);
        if (!parameters_.empty()) {
            std::vector<fldval*> values;
            for (auto& v : parameters_)
                values.push_back(v.get());
            call->assignParameters(int(values.size()), values.data());
        }
        worker->pushHead(call);
        int error = 0;
        str255 text;
        worker->dispatchEvents(call, nullptr, error, text);
        TASKsetCurrentTask(nullptr, true);
        {
            qlockGuard lock;
            worker->connectionKey = 0;
            worker->servingTask = nullptr;
            worker->stopRequested = 0;
            // Requests queued behind this one are no part of its work: a quit that ended its
            // methods (a stop request among them) must not take them along.
            for (qevent* e = next; e; e = e->next)
                if (e->kind == WRKkindRemoteRequest) {
                    auto* r = dynamic_cast<methodrequest*>(e);
                    if (!r || !r->dropped)
                        e->cancelled = 0;
                }
        }
        dispose();
    }
    void* task() const { return task_; }
    bool started() const { return started_; }
    bool dropped = false;  // cancelled by a drain

private:
    RTmethodRecord method_;
    std::vector<std::unique_ptr<fldval>> parameters_;
    void* task_;
    uint32_t taskSerial_;
    uint32_t key_;
    bool started_ = false;
};

}  // namespace

qthreadContext::qthreadContext(int& error)
{
    error = 0;
    if (last) {
        last->nextWorker = this;
        prevWorker = last;
    } else {
        first = this;
    }
    last = this;
    ++workerCount;
    thread_.store(new qosthread(THRstartKind::worker, this, error));
}

qthreadContext::~qthreadContext()
{
    {
        qlockGuard lock;
        if (CTXcurrent() == this)
            CTXsetBaton(CTXmain());
    }
    // Stops and joins the thread (woken first when it sleeps).
    // (The thread may not have looked at its object yet: it must still find it whole.)
    delete thread_.load();
    thread_.store(nullptr);
    qlockGuard lock;
    if (prevWorker)
        prevWorker->nextWorker = nextWorker;
    else
        first = nextWorker;
    if (nextWorker)
        nextWorker->prevWorker = prevWorker;
    else
        last = prevWorker;
    if (lastGiven == this)
        lastGiven = nullptr;
    --workerCount;
}

bool qthreadContext::wantsBaton()
{
    qlockGuard lock;
    return hasWork || head() != nullptr;
}

uint32_t qthreadContext::threadId()
{
    qosthread* t = thread_.load();
    return t ? t->threadId() : 0;
}

void qthreadContext::wake()
{
    if (qosthread* t = thread_.load())
        t->setWaiting(false);
}

void qthreadContext::sleepUntilBaton()
{
    qosthread* thread = thread_.load();
    while (thread && CTXcurrent() != this && !thread->stopRequested())
        thread->setWaiting(true);
}

void qthreadContext::loop()
{
    // The thread starts while the constructor still runs: its object is whole once the lock
    // that the start holds is free.
    while (!thread_.load())
        THRyield();
    CTXsetThreadSlots(this);
    qosthread* thread = thread_.load();
    while (!thread->stopRequested()) {
        if (CTXcurrent() != this) {
            thread->setWaiting(true);
            continue;
        }
        // The worker's data manager record gets its transactions once, while the worker holds the
        // baton: without them the variables of the methods it runs could not be written.
        DMthreadEnsure();
        bool worked = isReady();
        if (worked)
            process();
        // A worker that ran out of work may take a request that waited for one.
        if (worked && !wantsBaton() && idleNotice)
            idleNotice();
        giveUpSlice(true);
        qlockGuard lock;
        if (CTXcurrent() == this && !isReady()) {
            hasWork = head() != nullptr;
            lock.release();
            CTXgiveBaton(CTXmain());
        }
    }
    TASKsetCurrentTask(nullptr, true);
    CTXsetThreadSlots(nullptr);
}

bool qthreadContext::giveUpSlice(bool force)
{
    qcontext* main = CTXmain();
    if (!force && !(main && main->hasWork) && ticksSince(record.lastBatonTicks) < uint32_t(slice))
        return false;
    qcontext* to = nullptr;
    {
        qlockGuard lock;
        if (CTXcurrent() != this || CTXmustKeepRunning(this))
            return false;
        if (main && main->hasWork)
            to = main;
        else if (first && (force || ticksSince(lastGivenTicks) >= uint32_t(slice))) {
            to = nextWithWork(this, false);
            // The server's waiting requests go to free workers only now: until then this
            // worker took them itself.
            if (!to && POOLhandWaiting())
                to = nextWithWork(this, false);
        }
        if (!to)
            return false;
        CTXgiveBaton(to);
    }
    // Until the baton comes back (or the thread is to stop).
    sleepUntilBaton();
    return true;
}

void qthreadContext::wait(bool flag)
{
    if (flag) {
        sleepUntilBaton();
    } else {
        wake();
    }
}

void CTXgiveBaton(qcontext* context)
{
    if (!context)
        return;
    {
        qlockGuard lock;
        CTXsetBaton(context);
        if (context != CTXmain()) {
            lastGiven = static_cast<qthreadContext*>(context);
            lastGivenTicks = TIMEticks();
        }
    }
    if (context == CTXmain())
        CTXwakeMainLoop();
    else
        static_cast<qthreadContext*>(context)->wake();
}

bool CTXmustKeepRunning(qcontext* context)
{
    if (!context)
        return false;
    qlockGuard lock;
    if (!context->mayPass)
        return true;
    for (qevent* e = context->head(); e; e = e->next)
        if (e->kind == EVTkindMethodCall && static_cast<methodcall*>(e)->criticalDepth > 0)
            return true;
    return false;
}

int CTXstartWorkers()
{
    if (first)
        return 0;
    int32_t wanted = 0, ticks = 0;
    CFGget(WRKcfgGroup, WRKcfgCount, wanted, WRKdefaultCount);
    if (wanted < 1)
        wanted = WRKdefaultCount;
    CFGget(WRKcfgGroup, WRKcfgSlice, ticks, WRKdefaultSlice);
    slice = ticks < WRKminimumSlice ? WRKminimumSlice : ticks;
    // Several threads from here on: the lock is needed before the first one runs.
    THRenableLock(THRlockSwitch::pool);
    for (int32_t i = 0; i < wanted; ++i) {
        int error = 0;
        auto* w = new qthreadContext(error);
        if (error) {
            delete w;
            CTXstopWorkers();
            return error;
        }
    }
    return 0;
}

void CTXstopWorkers()
{
    while (last)
        delete last;
}

int CTXworkerCount() { return workerCount; }

void CTXsetWorkerIdleNotice(void (*notice)()) { idleNotice = notice; }

void CTXworkerLoop(void* worker) { static_cast<qthreadContext*>(worker)->loop(); }

qcontext* CTXworkerOfThread(uint32_t threadId)
{
    qlockGuard lock;
    for (qthreadContext* w = first; w; w = w->nextWorker)
        if (w->threadId() == threadId)
            return w;
    return nullptr;
}
int32_t CTXtimeSlice() { return slice; }
qthreadContext* CTXfirstWorker() { return first; }

qcontext* CTXnextWorker(qcontext* cursor)
{
    qlockGuard lock;
    if (!cursor)
        return first;
    for (qthreadContext* w = first; w; w = w->nextWorker)
        if (w == cursor)
            return w->nextWorker;
    return nullptr;
}

qcontext* CTXqueueOnWorker(qevent* object, bool pickIdlest, bool allowMain)
{
    qlockGuard lock;
    qthreadContext* chosen = nullptr;
    for (qthreadContext* w = first; w && !chosen; w = w->nextWorker)
        if (!w->head() && !w->hasWork)
            chosen = w;
    if (!chosen && pickIdlest)
        for (qthreadContext* w = first; w; w = w->nextWorker)
            if (!chosen || uint32_t(TIMEticks() - w->givenWorkAt) > uint32_t(TIMEticks() - chosen->givenWorkAt))
                chosen = w;
    if (chosen) {
        chosen->givenWorkAt = TIMEticks();
        chosen->insertAfter(object, nullptr);
        chosen->hasWork = 1;
        return chosen;
    }
    if (!first && pickIdlest && allowMain && CTXmain()) {
        CTXmain()->insertAfter(object, nullptr);
        return CTXmain();
    }
    return nullptr;
}

bool CTXmayKeepBaton(qcontext* worker)
{
    qlockGuard lock;
    qcontext* main = CTXmain();
    if (CTXcurrent() != worker || !CTXisWorker(worker) || (main && main->hasWork) ||
        ticksSince(worker->record.lastBatonTicks) >= uint32_t(slice))
        return false;
    return nextWithWork(static_cast<qthreadContext*>(worker), false) == nullptr;
}

bool CTXhasFreeWorker()
{
    qlockGuard lock;
    for (qthreadContext* w = first; w; w = w->nextWorker)
        if (!w->head() && !w->hasWork)
            return true;
    return false;
}

void CTXaddTaskToClose(void* task, uint32_t serial)
{
    qlockGuard lock;
    tasksToClose.emplace_back(task, serial);
    closesWaiting = true;
}

void CTXqueueTaskCloses()
{
    if (!closesWaiting.load())
        return;
    std::vector<std::pair<void*, uint32_t>> tasks;
    {
        qlockGuard lock;
        tasks.swap(tasksToClose);
        closesWaiting = false;
    }
    for (auto& [task, serial] : tasks) {
        auto* event = new qclosetaskevent(task, serial);
        if (!CTXqueueOnWorker(event, true, true))
            delete event;
    }
}

void CTXscheduleWorkers(bool force)
{
    CTXqueueTaskCloses();
    qthreadContext* to = nullptr;
    {
        qlockGuard lock;
        if (!first)
            return;
        qcontext* holder = CTXcurrent();
        bool holderIdle =
            !holder || (holder == CTXmain() ? !holder->isReady() : !static_cast<qthreadContext*>(holder)->wantsBaton());
        if (!force && !holderIdle)
            return;
        to = nextWithWork(lastGiven, true);
        if (!to || to == holder)
            return;
        if (holder != CTXmain() && holder && CTXmustKeepRunning(holder))
            return;
    }
    CTXgiveBaton(to);
}

void CTXwaitWorkersIdle()
{
    qcontext* main = CTXmain();
    uint8_t had = main ? main->hasWork.load() : uint8_t(0);
    if (main)
        main->hasWork = 0;
    for (;;) {
        bool busy = false;
        {
            qlockGuard lock;
            for (qthreadContext* w = first; w && !busy; w = w->nextWorker)
                busy = w->wantsBaton() || CTXcurrent() == w;
        }
        if (!busy)
            break;
        // The main context waits here rather than running: it may hand the baton on although
        // the method that waits is still on its queue.
        CTXscheduleWorkers(CTXcurrent() == CTXmain());
        THRyield();
    }
    if (main)
        main->hasWork = had;
}

void CTXsliceTimer()
{
    qlockGuard lock;
    qcontext* holder = CTXcurrent();
    if (!holder || holder == CTXmain())
        return;
    auto* w = static_cast<qthreadContext*>(holder);
    if (w->suspendRequested && ticksSince(w->record.lastBatonTicks) >= uint32_t(slice)) {
        w->suspended = 1;
        w->hasWork = 0;
        w->suspendRequested = 0;
        lock.release();
        CTXscheduleWorkers(true);
    }
}

bool CTXrequestStop(uint32_t key)
{
    if (!key)
        return false;
    qlockGuard lock;
    for (qcontext* c = CTXmain(); c; c = c == CTXmain() ? first : static_cast<qthreadContext*>(c)->nextWorker)
        if (c->connectionKey == key) {
            c->stopRequested = 1;
            return true;
        }
    return false;
}

int CTXcountRequests()
{
    qlockGuard lock;
    int n = 0;
    for (qthreadContext* w = first; w; w = w->nextWorker)
        for (qevent* e = w->head(); e; e = e->next)
            if (auto* r = dynamic_cast<methodrequest*>(e); r && !r->started() && !e->cancelled)
                ++n;
    return n;
}

void CTXdrainRequests(void* task)
{
    qcontext* self = CTXthreadContext();
    std::vector<qthreadContext*> serving;
    {
        qlockGuard lock;
        for (qthreadContext* w = first; w; w = w->nextWorker) {
            for (qevent* e = w->head(); e; e = e->next)
                if (auto* r = dynamic_cast<methodrequest*>(e); r && !r->started() && (!task || r->task() == task)) {
                    r->dropped = true;
                    e->cancelled = 1;
                }
            if (task && w != self && w->servingTask == task && w->connectionKey) {
                w->stopRequested = 1;
                serving.push_back(w);
            }
        }
    }
    // Until each has moved on: the baton goes to it whenever this context can let it go.
    for (qthreadContext* w : serving) {
        for (;;) {
            {
                qlockGuard lock;
                if (w->servingTask != task)
                    break;
            }
            if (self && self != CTXmain())
                self->giveUpSlice(true);
            else
                CTXscheduleWorkers(true);
            THRyield();
        }
    }
}

int CTXqueueMethodRequest(const RTmethodRecord& method, std::vector<std::unique_ptr<fldval>>& parameters, void* task,
                          int32_t& number)
{
    uint32_t key = SRVnewRequestKey();
    auto* request = new methodrequest(method, parameters, task, key);
    if (!CTXqueueOnWorker(request, true, false)) {
        delete request;
        return WRKerrNoWorker;
    }
    number = int32_t(key);
    return 0;
}

int CTXrequestStopNamed(const strxxx& connection, bool& stopped)
{
    std::string digits(reinterpret_cast<const char*>(connection.chars()), size_t(connection.length()));
    uint32_t key = 0;
    for (char c : digits) {
        if (c < '0' || c > '9' || key > (UINT32_MAX - 9) / 10)
            return WRKerrNoConnection;
        key = key * 10 + uint32_t(c - '0');
    }
    stopped = CTXrequestStop(key);
    return stopped ? 0 : WRKerrNoConnection;
}

void CTXmainTurn()
{
    if (CTXworkerCount() == 0)
        CTXqueueTaskCloses();
    CTXrunMain();
    if (CTXworkerCount() > 0)
        CTXscheduleWorkers(false);
}
