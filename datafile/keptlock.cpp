// Update locks kept between transactions: see keptlock.h.
#include "datafile/keptlock.h"
#include "datafile/journal.h"

#include <pthread.h>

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

int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Made once and never freed: the keeper thread may still look at it while the process exits.
struct keeperState {
    std::mutex lock;
    std::vector<dmdatafile*> kept;
    bool running = false;
    bool enabled = true;
    bool exiting = false;  // the process exits: the keeper looks no more
};

keeperState& state()
{
    static keeperState* s = new keeperState;
    return *s;
}

void unlockKept(dmdatafile& f)
{
    // The commits batched under the lock reach the file before another process can take it.
    if (f.journal)
        f.journal->applyBatch();
    f.segments[1].unlock(0, 1);
    f.lockKept.store(false, std::memory_order_relaxed);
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
            const bool waited = someoneWaits(f);
            if (waited)
                f.contendedUntil = now + contendedMs;
            if (waited || now - f.keptAt >= idleMs || now - f.heldSince >= holdMs) {
                unlockKept(f);
                s.kept.erase(s.kept.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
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
    for (dmdatafile* f : s.kept)
        unlockKept(*f);
    s.kept.clear();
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
        if (f->journal)
            f->journal->applyBatch();
        f->lockKept.store(false, std::memory_order_relaxed);
    }
    s.kept.clear();
    s.enabled = false;
    s.exiting = true;
}
void afterForkInChild()
{
    keeperState& s = state();
    s.running = false;
    s.lock.unlock();
}

}  // namespace

bool DMkeepUpdateLock(dmdatafile& f)
{
    if (!f.shared || f.readOnly || !f.segments[1].isOpen() || f.segments[1].remoteConnection())
        return false;
    keeperState& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    const int64_t now = nowMs();
    if (!s.enabled || now < f.contendedUntil || f.lockKept.load(std::memory_order_relaxed))
        return false;
    if (!s.running) {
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
        s.running = true;
    }
    f.keptAt = now;
    if (f.heldSince == 0)
        f.heldSince = now;
    f.lockKept.store(true, std::memory_order_relaxed);
    s.kept.push_back(&f);
    return true;
}

bool DMresumeKeptLock(dmdatafile& f)
{
    if (!f.lockKept.load(std::memory_order_relaxed))
        return false;
    keeperState& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    if (!f.lockKept.load(std::memory_order_relaxed))
        return false;
    f.lockKept.store(false, std::memory_order_relaxed);
    s.kept.erase(std::remove(s.kept.begin(), s.kept.end(), &f), s.kept.end());
    return true;
}

void DMdropKeptLock(dmdatafile& f)
{
    if (!f.lockKept.load(std::memory_order_relaxed))
        return;
    keeperState& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    if (!f.lockKept.load(std::memory_order_relaxed))
        return;
    unlockKept(f);
    s.kept.erase(std::remove(s.kept.begin(), s.kept.end(), &f), s.kept.end());
}

bool DMlockIsKept(const dmdatafile& f) { return f.lockKept.load(std::memory_order_relaxed); }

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
    s.enabled = on;
    if (on)
        return;
    for (dmdatafile* f : s.kept)
        unlockKept(*f);
    s.kept.clear();
}
