// Update locks kept between transactions: see keptlock.h.
#include "datafile/keptlock.h"
#include "datafile/journal.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "datafile/datafile.h"

namespace {

// How often the keeper looks; how long a lock this process does not use stays kept; how long one
// is held without a break at most; how long a file whose lock another process waited for keeps
// none.
constexpr auto lookEvery = std::chrono::milliseconds(2);
constexpr int64_t idleMs = 10;
constexpr int64_t holdMs = 100;
constexpr int64_t contendedMs = 500;

// The coarse clock: a lock is kept for milliseconds, and it is read at every transaction's end.
int64_t nowMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Made once and never freed: the keeper thread may still look at it while the process exits.
struct keeperState {
    std::mutex lock;
    std::vector<dmdatafile*> kept;  // every file whose lock was kept, until it closes
    std::atomic<bool> running{false};
    std::atomic<bool> enabled{true};
    bool exiting = false;  // the process exits: the keeper looks no more
};

keeperState& state()
{
    static keeperState* s = new keeperState;
    return *s;
}

// Unlocks a kept lock the caller claimed (or found idle under the mutex).
void unlockKept(dmdatafile& f)
{
    // The commits batched under the lock reach the file before another process can take it.
    if (f.journal)
        f.journal->applyBatch();
    f.segments[1].unlock(0, 1);
    f.lockKept.store(DMkeptNot, std::memory_order_release);
}

// Claims an idle kept lock for the holder of the mutex: false while a transaction holds it.
bool claimIdle(dmdatafile& f)
{
    uint8_t idle = DMkeptIdle;
    return f.lockKept.compare_exchange_strong(idle, DMkeptLooked, std::memory_order_acquire);
}

// Takes the file off the keeper's list (the mutex held).
void unlist(keeperState& s, dmdatafile& f)
{
    s.kept.erase(std::remove(s.kept.begin(), s.kept.end(), &f), s.kept.end());
    f.keptListed.store(false, std::memory_order_release);
}

// Unlocks every idle kept lock and takes every file off the list (the mutex held). A lock a
// transaction holds now is given back by its end, which finds the file off the list.
void unlockAll(keeperState& s)
{
    for (dmdatafile* f : s.kept) {
        if (claimIdle(*f))
            unlockKept(*f);
        f->keptListed.store(false, std::memory_order_release);
    }
    s.kept.clear();
}

// Another process marks its wait with a shared lock: an exclusive one of ours is then refused.
bool someoneWaits(dmdatafile& f)
{
    if (!f.segments[1].lock(DMwaitByte, 1))
        return true;
    f.segments[1].unlock(DMwaitByte, 1);
    return false;
}

void keeperLoop()
{
    keeperState& s = state();
    for (;;) {
        std::this_thread::sleep_for(lookEvery);
        std::lock_guard<std::mutex> g(s.lock);
        if (s.exiting)
            return;
        const int64_t now = nowMs();
        for (size_t i = 0; i < s.kept.size();) {
            dmdatafile& f = *s.kept[i];
            // A lock a transaction holds (or nobody) is not looked at: its file's objects are the
            // transaction's.
            if (!claimIdle(f)) {
                ++i;
                continue;
            }
            const bool waited = someoneWaits(f);
            if (waited)
                f.contendedUntil = now + contendedMs;
            if (waited || now - f.keptAt >= idleMs || now - f.heldSince >= holdMs) {
                unlockKept(f);
                f.keptListed.store(false, std::memory_order_release);
                s.kept.erase(s.kept.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                f.lockKept.store(DMkeptIdle, std::memory_order_release);
                ++i;
            }
        }
    }
}

// A forked child shares the open file descriptions of its parent, and so their locks: a lock
// kept across the fork would be held for both, and one that a child using the inherited file
// gave back would be given back for the parent too. Kept locks are therefore unlocked before
// every fork (they were only kept), and the child, which has no keeper thread, starts one of its
// own when it keeps a lock. The mutex is held across the fork, so that the keeper is never
// caught halfway.
void beforeFork()
{
    keeperState& s = state();
    s.lock.lock();
    unlockAll(s);
}
void afterForkInParent() { state().lock.unlock(); }

// At exit the keeper stops before the objects it looks at (files, and the lock records of the
// file layer) are destroyed: this runs before the destructors of everything made before the
// keeper started. The locks kept go with the process.
void stopAtExit()
{
    keeperState& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    // A batch of commits under a kept lock reaches the file: a process that holds it open
    // would not look in the journal for it.
    for (dmdatafile* f : s.kept) {
        if (claimIdle(*f)) {
            if (f->journal)
                f->journal->applyBatch();
            f->lockKept.store(DMkeptNot, std::memory_order_release);
        }
        f->keptListed.store(false, std::memory_order_release);
    }
    s.kept.clear();
    s.enabled = false;
    s.exiting = true;
}
void afterForkInChild()
{
    keeperState& s = state();
    s.running.store(false, std::memory_order_release);
    s.lock.unlock();
}

}  // namespace

bool DMkeepUpdateLock(dmdatafile& f)
{
    if (!f.shared || f.readOnly || !f.segments[1].isOpen() || f.segments[1].remoteConnection())
        return false;
    keeperState& s = state();
    // The lock is this transaction's (not kept): a file on the list with the keeper running is
    // kept again with a store, which the keeper sees at its next look.
    const int64_t now = nowMs();
    if (!s.enabled.load(std::memory_order_acquire) || now < f.contendedUntil)
        return false;
    auto keep = [&] {
        f.keptAt = now;
        if (f.heldSince == 0)
            f.heldSince = now;
        f.lockKept.store(DMkeptIdle, std::memory_order_release);
        return true;
    };
    if (f.keptListed.load(std::memory_order_acquire) && s.running.load(std::memory_order_acquire))
        return keep();
    std::lock_guard<std::mutex> g(s.lock);
    if (!s.enabled.load(std::memory_order_relaxed) || s.exiting)
        return false;
    if (!s.running.load(std::memory_order_relaxed)) {
        static std::once_flag forkHandlers;
        std::call_once(forkHandlers, [] {
            pthread_atfork(beforeFork, afterForkInParent, afterForkInChild);
            std::atexit(stopAtExit);
        });
        try {
            std::thread(keeperLoop).detach();
        } catch (...) {
            return false;
        }
        s.running.store(true, std::memory_order_release);
    }
    if (!f.keptListed.load(std::memory_order_relaxed)) {
        s.kept.push_back(&f);
        f.keptListed.store(true, std::memory_order_release);
    }
    return keep();
}

bool DMresumeKeptLock(dmdatafile& f)
{
    // The keeper looks at a kept lock for two system calls at most: the taker waits that out.
    for (;;) {
        uint8_t idle = DMkeptIdle;
        if (f.lockKept.compare_exchange_weak(idle, DMkeptNot, std::memory_order_acquire))
            return true;
        if (idle == DMkeptNot)
            return false;
        if (idle == DMkeptLooked)
            std::this_thread::yield();
    }
}

void DMdropKeptLock(dmdatafile& f)
{
    if (!f.keptListed.load(std::memory_order_acquire) && f.lockKept.load(std::memory_order_acquire) == DMkeptNot)
        return;
    keeperState& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    // Under the mutex the keeper does not look: a kept lock is idle here.
    if (f.lockKept.load(std::memory_order_acquire) == DMkeptIdle)
        unlockKept(f);
    unlist(s, f);
}

bool DMlockIsKept(const dmdatafile& f) { return f.lockKept.load(std::memory_order_acquire) != DMkeptNot; }

bool DMmarkWaiting(dmdatafile& f, bool on)
{
    if (!f.presence.isOpen())
        return false;
    if (on)
        return f.presence.lock(DMwaitByte, 1);
    f.presence.unlock(DMwaitByte, 1);
    return false;
}

void DMsetKeepLocks(bool on)
{
    keeperState& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.enabled.store(on, std::memory_order_release);
    if (!on)
        unlockAll(s);
}
