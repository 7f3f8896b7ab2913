// Worker contexts and the baton schedule: see workers.h.
#include "server/workers.h"

#include <atomic>

#include "core/config.h"
#include "core/services.h"
#include "core/thread.h"
#include "core/ticks.h"
#include "exec/methodcall.h"
#include "exec/tasks.h"

namespace {

srvworker* first = nullptr;
srvworker* last = nullptr;
int workerCount = 0;
srvworker* lastGiven = nullptr;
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
srvworker* nextWithWork(srvworker* after, bool orItself)
{
    if (!first)
        return nullptr;
    srvworker* w = after && after->nextWorker ? after->nextWorker : first;
    for (int i = 0; i < workerCount; ++i) {
        if (!w->suspended && w->wantsBaton() && (w != after || orItself))
            return w;
        w = w->nextWorker ? w->nextWorker : first;
    }
    return nullptr;
}

}  // namespace

srvworker::srvworker(int& error)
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

srvworker::~srvworker()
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

bool srvworker::wantsBaton()
{
    qlockGuard lock;
    return hasWork || head() != nullptr;
}

uint32_t srvworker::threadId()
{
    qosthread* t = thread_.load();
    return t ? t->threadId() : 0;
}

void srvworker::wake()
{
    if (qosthread* t = thread_.load())
        t->setWaiting(false);
}

void srvworker::sleepUntilBaton()
{
    qosthread* thread = thread_.load();
    while (thread && CTXcurrent() != this && !thread->stopRequested())
        thread->setWaiting(true);
}

void srvworker::loop()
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

bool srvworker::giveUpSlice(bool force)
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
        else if (first && (force || ticksSince(lastGivenTicks) >= uint32_t(slice)))
            to = nextWithWork(this, false);
        if (!to)
            return false;
        CTXgiveBaton(to);
    }
    // Until the baton comes back (or the thread is to stop).
    sleepUntilBaton();
    return true;
}

void srvworker::wait(bool flag)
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
            lastGiven = static_cast<srvworker*>(context);
            lastGivenTicks = TIMEticks();
        }
    }
    if (context == CTXmain())
        CTXwakeMainLoop();
    else
        static_cast<srvworker*>(context)->wake();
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
        auto* w = new srvworker(error);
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

void CTXworkerLoop(void* worker) { static_cast<srvworker*>(worker)->loop(); }

qcontext* CTXworkerOfThread(uint32_t threadId)
{
    qlockGuard lock;
    for (srvworker* w = first; w; w = w->nextWorker)
        if (w->threadId() == threadId)
            return w;
    return nullptr;
}
int32_t CTXtimeSlice() { return slice; }
srvworker* CTXfirstWorker() { return first; }

qcontext* CTXnextWorker(qcontext* cursor)
{
    qlockGuard lock;
    if (!cursor)
        return first;
    for (srvworker* w = first; w; w = w->nextWorker)
        if (w == cursor)
            return w->nextWorker;
    return nullptr;
}

qcontext* CTXqueueOnWorker(qevent* object, bool pickIdlest, bool allowMain)
{
    qlockGuard lock;
    srvworker* chosen = nullptr;
    for (srvworker* w = first; w && !chosen; w = w->nextWorker)
        if (!w->head() && !w->hasWork)
            chosen = w;
    if (!chosen && pickIdlest)
        for (srvworker* w = first; w; w = w->nextWorker)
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

void CTXscheduleWorkers(bool force)
{
    srvworker* to = nullptr;
    {
        qlockGuard lock;
        if (!first)
            return;
        qcontext* holder = CTXcurrent();
        bool holderIdle = !holder || (holder == CTXmain() ? !holder->isReady() : !static_cast<srvworker*>(holder)->wantsBaton());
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
    uint8_t had = main ? main->hasWork : 0;
    if (main)
        main->hasWork = 0;
    for (;;) {
        bool busy = false;
        {
            qlockGuard lock;
            for (srvworker* w = first; w && !busy; w = w->nextWorker)
                busy = w->wantsBaton() || CTXcurrent() == w;
        }
        if (!busy)
            break;
        CTXscheduleWorkers(false);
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
    auto* w = static_cast<srvworker*>(holder);
    if (w->suspendRequested && ticksSince(w->record.lastBatonTicks) >= uint32_t(slice)) {
        w->suspended = 1;
        w->hasWork = 0;
        w->suspendRequested = 0;
        lock.release();
        CTXscheduleWorkers(true);
    }
}
