// Threads, semaphores and the global lock: see thread.h.
#include "core/thread.h"

#include <system_error>

#include "core/services.h"

namespace {

std::recursive_mutex globalLock;
std::atomic<bool> poolSwitch{false};
std::atomic<bool> pollingSwitch{false};
// How often this thread holds the global lock, so that an unmatched leave never unlocks.
thread_local int lockDepth = 0;

std::atomic<uint32_t> nextThreadId{1};
thread_local uint32_t myThreadId = 0;
std::atomic<uint32_t> mainThreadId{0};

std::atomic<int> failStarts{0};

uint32_t takeThreadId()
{
    uint32_t id = nextThreadId.fetch_add(1);
    if (id == 0)  // after a wrap: 0 means "no thread"
        id = nextThreadId.fetch_add(1);
    return id;
}

}  // namespace

int THRinit()
{
    mainThreadId = THRcurrentThreadId();
    return 0;
}

void THRterm()
{
    // The lock is a static object that lives as long as the process; nothing to free.
}

bool THRlockEnabled()
{
    return poolSwitch.load(std::memory_order_acquire) || pollingSwitch.load(std::memory_order_acquire);
}

void THRenableLock(THRlockSwitch which)
{
    (which == THRlockSwitch::pool ? poolSwitch : pollingSwitch).store(true, std::memory_order_release);
}

void THRdisableLock(THRlockSwitch which)
{
    (which == THRlockSwitch::pool ? poolSwitch : pollingSwitch).store(false, std::memory_order_release);
}

bool THRlockEnter()
{
    if (!THRlockEnabled())
        return false;
    globalLock.lock();
    ++lockDepth;
    return true;
}

void THRlockLeave()
{
    // Decided by what this thread holds, not by the switch: a switch turned off while the lock is
    // held must not leave it held for ever.
    if (lockDepth == 0)
        return;
    --lockDepth;
    globalLock.unlock();
}

void THRyield() { std::this_thread::yield(); }

uint32_t THRcurrentThreadId()
{
    if (myThreadId == 0)
        myThreadId = takeThreadId();
    return myThreadId;
}

bool THRisMainThread() { return mainThreadId.load() != 0 && THRcurrentThreadId() == mainThreadId.load(); }

qcontext* THRcurrentContext()
{
    const SVCthreads& d = SVCserviceTable().threads;
    if (THRisMainThread())
        return d.mainContext ? d.mainContext() : nullptr;
    return d.workerOfThread ? d.workerOfThread(THRcurrentThreadId()) : nullptr;
}

qcontext* THRmainContext()
{
    const SVCthreads& d = SVCserviceTable().threads;
    return d.mainContext ? d.mainContext() : nullptr;
}

// ---- qsemaphore

qsemaphore::qsemaphore(int initial, int maximum)
{
    if (maximum > 0 && initial >= 0 && initial <= maximum) {
        count_ = initial;
        max_ = maximum;
        open_ = true;
    }
}

void qsemaphore::close()
{
    std::lock_guard<std::mutex> g(m_);
    open_ = false;
    cv_.notify_all();
}

void qsemaphore::wait()
{
    std::unique_lock<std::mutex> g(m_);
    cv_.wait(g, [this] { return !open_ || count_ > 0; });
    if (open_)
        --count_;
}

bool qsemaphore::signal()
{
    std::lock_guard<std::mutex> g(m_);
    if (!open_ || count_ >= max_)
        return false;
    ++count_;
    cv_.notify_one();
    return true;
}

// ---- qosthread

void THRfailThreadStarts(int n) { failStarts = n; }

qosthread::qosthread(THRstartKind kind, void* parameter, int& error)
{
    sem_ = std::make_unique<qsemaphore>(0, 1);
    const SVCthreads& loops = SVCserviceTable().threads;
    std::function<void(void*)> loop = kind == THRstartKind::polling      ? loops.pollingLoop
                                      : kind == THRstartKind::dispatcher ? loops.dispatcherLoop
                                                                         : loops.workerLoop;
    bool refused = false;
    for (int n = failStarts.load(); n > 0 && !refused;)
        refused = failStarts.compare_exchange_weak(n, n - 1);
    if (!loop || refused) {
        error = THRerrNoThread;
        return;
    }
    uint32_t id = takeThreadId();
    try {
        thread_ = std::thread([loop, parameter, id] {
            myThreadId = id;
            loop(parameter);
        });
    } catch (const std::system_error&) {
        error = THRerrNoThread;
        return;
    }
    id_ = id;
    started_ = true;
}

qosthread::~qosthread()
{
    if (started_) {
        stop_ = true;
        // Signalled whether or not the thread sleeps yet: a thread that is just about to sleep
        // then finds the count and wakes at once instead of sleeping for ever.
        if (sem_)
            sem_->signal();
        if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
            thread_.join();
        else if (thread_.joinable())
            thread_.detach();
    }
    sem_.reset();
}

void qosthread::setWaiting(bool wait)
{
    if (!started_ || !sem_)
        return;
    waiting_ = wait;
    if (wait) {
        sem_->wait();
        waiting_ = false;
    } else {
        sem_->signal();
    }
}
