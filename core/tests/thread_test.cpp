// Threads, semaphores and the global lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/tests/kernelservices.h"
#include "core/thread.h"

namespace {

// Turns the pool switch on for one scope. The destructor turns it off even when a failed ASSERT
// returns early, so a later test that expects THRlockEnabled() to be false still starts from that
// state.
struct LockOn {
    LockOn() { THRenableLock(THRlockSwitch::pool); }
    ~LockOn() { THRdisableLock(THRlockSwitch::pool); }
};

TEST(GlobalLock, IsFreeWhileNoExtraThreadKindExists)
{
    ASSERT_FALSE(THRlockEnabled());
    EXPECT_FALSE(THRlockEnter());
    // With every switch off the guard takes nothing, so entered() is false and release() has
    // nothing to give back.
    qlockGuard g;
    EXPECT_FALSE(g.entered());
    g.release();
    THRlockLeave();  // unmatched: must do nothing
}

TEST(GlobalLock, IsRecursiveAndExcludesOtherThreads)
{
    // Declared before the guards, so it is destroyed after them and the lock is still enabled when
    // they let go.
    LockOn on;
    std::atomic<bool> otherIn{false};
    qlockGuard outer;
    ASSERT_TRUE(outer.entered());
    {
        qlockGuard inner;  // the same thread takes it again
        EXPECT_TRUE(inner.entered());
    }
    std::thread other([&] {
        qlockGuard g;
        otherIn = true;
    });
    // Gives the other thread time to reach its guard. If that thread starts late, the check below
    // still passes, so a slow machine cannot make it fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(otherIn.load()) << "another thread got in while the lock was held";
    // Must come before the join: the other thread is blocked in its guard, and joining it while
    // the lock is held would wait forever.
    outer.release();
    outer.release();  // a released guard releases nothing a second time
    other.join();
    EXPECT_TRUE(otherIn.load());
}

TEST(GlobalLock, SwitchingOffWhileHeldStillLetsTheHolderLeave)
{
    THRenableLock(THRlockSwitch::polling);
    ASSERT_TRUE(THRlockEnter());
    // The switch goes off between enter and leave. THRlockLeave must still give up the hold,
    // although a new enter at this point would take nothing.
    THRdisableLock(THRlockSwitch::polling);  // a failed start turns the switch off again
    THRlockLeave();
    // Switched on again because a guard reports entered() as false while no switch is on, so the
    // check at the end needs an enabled lock.
    THRenableLock(THRlockSwitch::polling);
    std::atomic<bool> got{false};
    std::thread other([&] {
        qlockGuard g;
        got = g.entered();
    });
    other.join();
    EXPECT_TRUE(got.load()) << "the lock stayed held";
    THRdisableLock(THRlockSwitch::polling);
}

TEST(Threads, MainThreadAndCurrentContext)
{
    THRinit();
    EXPECT_TRUE(THRisMainThread());
    // Made-up addresses that are only compared, never dereferenced here.
    auto* mainCtx = reinterpret_cast<qcontext*>(0x1000);
    auto* workerCtx = reinterpret_cast<qcontext*>(0x2000);
    std::atomic<uint32_t> workerId{0};
    // The second function looks up a context by thread id. It reads workerId at call time, so the
    // worker below can register itself after the services are installed.
    setKernelServices(
        &SVCservices::threads,
        {[=] { return mainCtx; }, [&](uint32_t id) { return id == workerId.load() ? workerCtx : nullptr; }});
    EXPECT_EQ(THRcurrentContext(), mainCtx);

    qcontext* seenOnStranger = mainCtx;
    bool strangerIsMain = true;
    std::thread stranger([&] {
        seenOnStranger = THRcurrentContext();
        strangerIsMain = THRisMainThread();
    });
    stranger.join();
    EXPECT_EQ(seenOnStranger, nullptr);
    EXPECT_FALSE(strangerIsMain);

    qcontext* seenOnWorker = nullptr;
    std::thread worker([&] {
        workerId = THRcurrentThreadId();
        seenOnWorker = THRcurrentContext();
    });
    worker.join();
    EXPECT_EQ(seenOnWorker, workerCtx);
    // The installed lookup holds a reference to the local workerId and must be gone before this
    // test returns.
    setKernelServices(&SVCservices::threads, {});
    THRyield();
}

TEST(Semaphore, CountsUpToItsMaximum)
{
    qsemaphore s(0, 2);
    ASSERT_TRUE(s.isValid());
    EXPECT_TRUE(s.signal());
    EXPECT_TRUE(s.signal());
    EXPECT_FALSE(s.signal()) << "released past its maximum";
    // The two accepted signals left a count of 2. These waits bring it back to 0, so the wait in
    // the thread blocks until the next signal.
    s.wait();
    s.wait();
    std::atomic<bool> woke{false};
    std::thread t([&] {
        s.wait();
        woke = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(woke.load());
    s.signal();
    t.join();
    EXPECT_TRUE(woke.load());

    // Three invalid pairs: a maximum of zero, a start above the maximum and a negative start.
    for (auto [initial, maximum] : {std::pair{0, 0}, {2, 1}, {-1, 3}}) {
        qsemaphore bad(initial, maximum);
        EXPECT_FALSE(bad.isValid()) << initial << "/" << maximum;
        bad.wait();  // returns at once
        EXPECT_FALSE(bad.signal());
    }
}

// The served object of a test thread: the loop sleeps on its own qosthread until told to stop.
struct Sleeper {
    std::atomic<qosthread*> self{nullptr};
    std::atomic<int> wakes{0};
    std::atomic<bool> ended{false};
};

void sleeperLoop(void* p)
{
    auto* s = static_cast<Sleeper*>(p);
    // The thread may run before the constructor has returned to the test, so it yields until the
    // test has stored the pointer in self.
    while (!s->self.load())
        THRyield();
    while (!s->self.load()->stopRequested()) {
        // Called by the thread itself, this sleeps until another thread calls setWaiting(false) or
        // the object is destroyed. The counter therefore moves only after a wake-up.
        s->self.load()->setWaiting(true);
        ++s->wakes;
    }
    s->ended = true;
}

TEST(OsThread, DestroyingWakesTheSleepingThreadAndJoinsIt)
{
    setKernelServices(&SVCservices::threads, {.workerLoop = sleeperLoop});
    Sleeper s;
    int error = 0;
    auto* t = new qosthread(THRstartKind::worker, &s, error);
    ASSERT_EQ(error, 0);
    ASSERT_TRUE(t->isStarted());
    EXPECT_NE(t->threadId(), 0u);
    s.self = t;
    // Waits until the thread reports itself asleep, so that the wake-up below has a sleeper to
    // reach.
    while (!t->isWaiting())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    t->setWaiting(false);  // another thread wakes the sleeper
    while (s.wakes.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The destructor returns only after the join, so ended is already set when it is read next,
    // and s must outlive this call.
    delete t;  // asleep again (or about to be): must wake, end and be joined
    EXPECT_TRUE(s.ended.load());
}

TEST(OsThread, AFailedStartReportsItsErrorAndNeedsNoJoin)
{
    setKernelServices(&SVCservices::threads, {.pollingLoop = sleeperLoop});
    // Makes the next thread start fail, so sleeperLoop is never entered and self can stay null.
    THRfailThreadStarts(1);
    Sleeper s;
    int error = 0;
    auto* t = new qosthread(THRstartKind::polling, &s, error);
    EXPECT_EQ(error, THRerrNoThread);
    EXPECT_FALSE(t->isStarted());
    t->setWaiting(true);  // no thread: must not block
    delete t;

    setKernelServices(&SVCservices::threads, {});  // nothing to run is a failed start too
    error = 0;
    qosthread none(THRstartKind::dispatcher, &s, error);
    EXPECT_EQ(error, THRerrNoThread);
}

}  // namespace
