// Threads, semaphores and the global lock.
//
// The program is single-threaded by default: one UI thread runs the main loop, every window and
// every method. Extra threads exist only on demand (the polling thread, the pool dispatcher, one
// thread per worker execution context). The global lock is one recursive lock, entered only while
// an extra thread kind is switched on (THRenableLock); until then entering and leaving it cost two
// atomic loads. Once switched on it stays on, except when a thread kind fails to start.
//
// Invariants: a thread leaves the lock only as often as it entered it (THRlockLeave on a thread
// that holds nothing does nothing); a qosthread is never joined by its own thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class qcontext;  // an execution context of the method layer

// Error returned when a thread cannot be started.
constexpr int THRerrNoThread = 25172;

int THRinit();
void THRterm();

bool THRlockEnter();
void THRlockLeave();
bool THRlockEnabled();

// The extra-thread kinds that switch the lock on. The pool and the polling thread set their switch
// before their first thread touches shared data, and clear it only when their start failed.
enum class THRlockSwitch { pool, polling };
void THRenableLock(THRlockSwitch which);
void THRdisableLock(THRlockSwitch which);

void THRyield();
bool THRisMainThread();
// A small number naming the calling thread for the life of the process (never 0).
uint32_t THRcurrentThreadId();

// Which execution context runs on the calling thread. The method layer tells where its main
// context and its worker contexts are (SVCthreads, services.h); until it does, no thread has a
// context.
qcontext* THRcurrentContext();
// The main execution context, from any thread; null until the method layer registers it.
qcontext* THRmainContext();

// Takes the global lock for its lifetime; leaves it on release only when it entered it.
class qlockGuard {
public:
    qlockGuard() : entered_(THRlockEnter()) {}
    ~qlockGuard() { release(); }
    qlockGuard(const qlockGuard&) = delete;
    qlockGuard& operator=(const qlockGuard&) = delete;
    void release()
    {
        if (entered_) {
            entered_ = false;
            THRlockLeave();
        }
    }
    bool entered() const { return entered_; }

private:
    bool entered_;
};

// A counting semaphore with a maximum count. Invalid (as if creation failed) when the counts
// make no sense; waiting on an invalid semaphore returns at once.
class qsemaphore {
public:
    qsemaphore(int initial, int maximum);
    ~qsemaphore() { close(); }
    qsemaphore(const qsemaphore&) = delete;
    qsemaphore& operator=(const qsemaphore&) = delete;

    bool isValid() const { return open_; }
    void close();
    void wait();
    // Releases by one; false (and no change) when already at the maximum or closed.
    bool signal();

private:
    std::mutex m_;
    std::condition_variable cv_;
    int count_ = 0;
    int max_ = 0;
    bool open_ = false;
};

// What a thread started by qosthread runs: the loop its owner registers for the kind (the
// polling record, the pool, worker contexts; SVCthreads, services.h).
enum class THRstartKind { polling, dispatcher, worker };
// Fault injection: the next n thread starts fail as if the system refused them.
void THRfailThreadStarts(int n);

// One extra thread with its own wake-up semaphore. Destroying it asks the thread to stop, wakes it
// when it sleeps on its semaphore and waits for it to end.
class qosthread {
public:
    // error becomes THRerrNoThread when the thread cannot be started; the object is returned
    // either way and its owner destroys it.
    qosthread(THRstartKind kind, void* parameter, int& error);
    ~qosthread();
    qosthread(const qosthread&) = delete;
    qosthread& operator=(const qosthread&) = delete;

    bool isStarted() const { return started_; }
    uint32_t threadId() const { return id_; }
    bool isWaiting() const { return waiting_.load(); }
    bool stopRequested() const { return stop_.load(); }

    // On its own thread, true sleeps on the semaphore until woken; from another thread, false
    // wakes the sleeper. Nothing happens when the thread never started.
    void setWaiting(bool wait);

private:
    std::thread thread_;
    bool started_ = false;
    uint32_t id_ = 0;
    std::atomic<bool> waiting_{false};
    std::atomic<bool> stop_{false};
    std::unique_ptr<qsemaphore> sem_;
};
