// Worker contexts and the baton: how many start, the slice, yielding to the main context at the
// next line, round-robin between busy workers, the critical block, and a thread that cannot start.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "core/config.h"
#include "core/queue.h"
#include "core/thread.h"
#include "exec/tests/support.h"
#include "server/tests/support.h"
#include "server/workers.h"

namespace {

// Work for a worker: runs the body on the worker's thread, then leaves the queue.
class workItem : public qevent {
public:
    explicit workItem(std::function<void(qcontext&)> body) : qevent(26), body_(std::move(body)) {}
    void run() override
    {
        body_(*CTXthreadContext());
        dispose();
    }

private:
    std::function<void(qcontext&)> body_;
};

class Workers : public ExecTest {
protected:
    // The settings live in a program folder of the test's own.
    void SetUp() override
    {
        ExecTest::SetUp();
        ASSERT_TRUE(settings.open("workers"));
    }
    void TearDown() override
    {
        waitIdle();
        CTXstopWorkers();
        settings.close();
        ExecTest::TearDown();
    }
    srvtsettings settings;

    bool waitFor(const std::function<bool()>& done, int milliseconds = 10000)
    {
        return SRVTwaitOfferingBaton(done, milliseconds);
    }
    void waitIdle()
    {
        waitFor([] {
            for (qcontext* w = CTXnextWorker(nullptr); w; w = CTXnextWorker(w))
                if (static_cast<qthreadContext*>(w)->wantsBaton() || CTXcurrent() == w)
                    return false;
            return true;
        });
    }
    void start(int count, int slice)
    {
        CFGsetValue(WRKcfgGroup, WRKcfgCount, count);
        CFGsetValue(WRKcfgGroup, WRKcfgSlice, slice);
        ASSERT_EQ(CTXstartWorkers(), 0);
    }

    std::mutex logLock;
    std::vector<qcontext*> log;  // which context ran each step
    void note(qcontext& c)
    {
        std::lock_guard<std::mutex> g(logLock);
        log.push_back(&c);
    }
};

}  // namespace

TEST_F(Workers, CountAndSliceFromTheSettings)
{
    struct Case {
        int count, slice;
        int workers;
        int32_t slices;
    } cases[] = {{0, 1, 5, 2}, {-3, 0, 5, 2}, {3, 30, 3, 30}, {1, 2, 1, 2}};
    for (const auto& c : cases) {
        start(c.count, c.slice);
        EXPECT_EQ(CTXworkerCount(), c.workers) << c.count;
        EXPECT_EQ(CTXtimeSlice(), c.slices) << c.slice;
        CTXstopWorkers();
        EXPECT_EQ(CTXworkerCount(), 0);
    }
}

TEST_F(Workers, AThreadThatCannotStartFailsTheWholeStart)
{
    CFGsetValue(WRKcfgGroup, WRKcfgCount, 4);
    THRfailThreadStarts(1);
    EXPECT_EQ(CTXstartWorkers(), THRerrNoThread);
    EXPECT_EQ(CTXworkerCount(), 0);
    THRfailThreadStarts(0);
}

TEST_F(Workers, WorkRunsOnAWorkerThreadAndTheBatonComesBack)
{
    start(2, 20);
    std::atomic<bool> ran{false};
    std::atomic<bool> onMainThread{true};
    ASSERT_NE(CTXqueueOnWorker(new workItem([&](qcontext& c) {
                  onMainThread = THRisMainThread();
                  note(c);
                  ran = true;
              }),
                                false, false),
              nullptr);
    ASSERT_TRUE(waitFor([&] { return ran.load(); }));
    EXPECT_FALSE(onMainThread);
    EXPECT_TRUE(CTXisWorker(log[0]));
    EXPECT_TRUE(waitFor([] { return CTXcurrent() == CTXmain(); }));
}

TEST_F(Workers, MainContextWorkTakesTheBatonAtTheWorkersNextLine)
{
    start(1, 600);  // a slice of ten seconds: only the main context's work ends it
    std::atomic<int> lines{0};
    std::atomic<bool> stop{false};
    std::atomic<int> linesWhenAsked{-1};
    std::atomic<bool> finished{false};
    CTXqueueOnWorker(new workItem([&](qcontext& c) {
        while (!stop) {
            ++lines;
            c.giveUpSlice(false);  // what the executor does after every line
        }
        finished = true;
    }),
                     false, false);
    ASSERT_TRUE(waitFor([&] { return lines > 5; }));
    {
        qlockGuard lock;
        CTXmain()->hasWork = 1;
        linesWhenAsked = lines.load();
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (CTXcurrent() != CTXmain() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(CTXcurrent(), CTXmain());
    EXPECT_LE(lines - linesWhenAsked, 1);
    // The main context has run; the worker goes on where it stopped.
    int before = lines;
    CTXmain()->hasWork = 0;
    stop = true;
    CTXscheduleWorkers(true);
    EXPECT_TRUE(waitFor([&] { return finished.load(); }));
    EXPECT_GE(lines, before);
}

TEST_F(Workers, TwoBusyWorkersAlternatePerSlice)
{
    start(2, 2);  // two ticks: about 33 ms
    std::atomic<int> finished{0};
    auto busy = [&](qcontext& c) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        while (std::chrono::steady_clock::now() < end) {
            note(c);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            c.giveUpSlice(false);
        }
        ++finished;
    };
    CTXqueueOnWorker(new workItem(busy), false, false);
    CTXqueueOnWorker(new workItem(busy), false, false);
    ASSERT_TRUE(waitFor([&] { return finished == 2; }));
    // Runs of one worker's steps, then the other's, several times over.
    int switches = 0;
    for (size_t i = 1; i < log.size(); ++i)
        if (log[i] != log[i - 1])
            ++switches;
    EXPECT_GE(switches, 4) << log.size() << " steps";
    // Never both at once: each step ran while its worker held the baton.
}

TEST_F(Workers, ACriticalBlockKeepsTheBaton)
{
    start(1, 2);
    std::atomic<int> lines{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> kept{true}, finished{false};
    CTXqueueOnWorker(new workItem([&](qcontext& c) {
        c.mayPass = 0;  // inside a critical block
        while (!stop) {
            ++lines;
            if (c.giveUpSlice(false))
                kept = false;
        }
        c.mayPass = 1;
        finished = true;
    }),
                     false, false);
    ASSERT_TRUE(waitFor([&] { return lines > 5; }));
    {
        qlockGuard lock;
        CTXmain()->hasWork = 1;
    }
    int before = lines;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_GT(lines, before + 5);
    EXPECT_TRUE(kept);
    EXPECT_NE(CTXcurrent(), CTXmain());
    stop = true;
    CTXmain()->hasWork = 0;
    EXPECT_TRUE(waitFor([&] { return finished.load(); }));
}
