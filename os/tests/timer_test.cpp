// Timers on the test clock, and the wait: file descriptors and clock steps
// wake a blocked message wait.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "os/timer.h"
#include "os/wait.h"
#include "wm_fixture.h"

using namespace os;
using wmtest::WmTest;

namespace {

// Adds nothing to the shared window fixture; it only gives these tests a group name of their own.
class TimerTest : public WmTest {};

// Takes each timer message waiting for w off the queue, whatever its id, and counts those with the
// given id. A second call at the same clock reading therefore finds nothing, and messages of the
// window's other timers are lost to later checks.
int timerMessages(Win w, uintptr_t id)
{
    Msg m;
    int n = 0;
    while (msgPeek(m, w, msg::timer, msg::timer))
        if (m.wp == id)
            n++;
    return n;
}

TEST_F(TimerTest, TimerComesDueOncePerPeriodWithoutBacklog)
{
    Win a = top(Rect{0, 0, 20, 20});
    drain();
    ASSERT_EQ(timerSet(a, 5, 100), 5u);
    clockAdvance(99);
    EXPECT_EQ(timerMessages(a, 5), 0);
    clockAdvance(1);
    EXPECT_EQ(timerMessages(a, 5), 1);
    EXPECT_EQ(timerMessages(a, 5), 0);
    // The clock goes from 100 to 450, past the due times 200, 300 and 400. The checks below then
    // find silence at 549 and a message at 550, so the new period counts from the late delivery
    // and not from the old grid, which would give 500.
    clockAdvance(350);  // three periods late: still one message, then the next a period later
    EXPECT_EQ(timerMessages(a, 5), 1);
    clockAdvance(99);
    EXPECT_EQ(timerMessages(a, 5), 0);
    clockAdvance(1);
    EXPECT_EQ(timerMessages(a, 5), 1);
}

TEST_F(TimerTest, ResettingKillingAndDestroyingStopTimers)
{
    Win a = top(Rect{0, 0, 20, 20});
    drain();
    timerSet(a, 1, 50);
    clockAdvance(40);
    timerSet(a, 1, 50);  // restarts the period
    // The clock now stands 80 after the first set, past its due time of 50. The second set at 40
    // moved that to 90, which the next step of 10 reaches.
    clockAdvance(40);
    EXPECT_EQ(timerMessages(a, 1), 0);
    clockAdvance(10);
    EXPECT_EQ(timerMessages(a, 1), 1);
    EXPECT_TRUE(timerKill(a, 1));
    EXPECT_FALSE(timerKill(a, 1));
    clockAdvance(100);
    EXPECT_EQ(timerMessages(a, 1), 0);
    timerSet(a, 2, 10);
    winDestroy(a);
    clockAdvance(100);
    Msg m;
    // Looks through the whole thread's queue, since the window that owned timer 2 is gone.
    EXPECT_FALSE(msgPeek(m, 0, msg::timer, msg::timer));
    EXPECT_EQ(timerSet(a, 3, 10), 0u);
}

TEST_F(TimerTest, TimersOfOneWindowComeEarliestFirstAndThreadTimersGetOwnIds)
{
    Win a = top(Rect{0, 0, 20, 20});
    drain();
    timerSet(a, 1, 30);
    timerSet(a, 2, 20);
    // Without a window the id passed in is not used; the call picks one and returns it, and both
    // timers run side by side.
    uintptr_t t1 = timerSet(0, 0, 25), t2 = timerSet(0, 0, 25);
    EXPECT_NE(t1, 0u);
    EXPECT_NE(t1, t2);
    // One step makes all four due together, so the order below can come only from their due times
    // 20, 25, 25 and 30, not from the order they were set in.
    clockAdvance(30);
    Msg m;
    std::vector<std::pair<Win, uintptr_t>> got;
    while (msgPeek(m, 0, msg::timer, msg::timer))
        got.push_back({m.win, m.wp});
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], std::make_pair(a, uintptr_t(2)));
    // The two thread timers are due at the same moment, so which of them comes first is left open.
    EXPECT_EQ(got[1].first, 0u);
    EXPECT_EQ(got[3], std::make_pair(a, uintptr_t(1)));
    timerKill(0, t1);
    timerKill(0, t2);
}

TEST_F(TimerTest, BlockedGetWakesWhenTheTestClockReachesATimer)
{
    Win a = top(Rect{0, 0, 20, 20});
    drain();
    timerSet(a, 4, 500);
    // The short real sleep lets the main thread block in msgGet first. Should the step win the
    // race, the timer is already due and the get returns at once.
    std::thread stepper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        clockAdvance(500);
    });
    Msg m;
    ASSERT_EQ(msgGet(m), 1);
    EXPECT_EQ(m.id, msg::timer);
    EXPECT_EQ(m.wp, 4u);
    stepper.join();
}

TEST_F(TimerTest, RealClockTimerWakesABlockedGet)
{
    // Nothing in this test steps the clock, so time has to pass by itself.
    clockUseTest(false);
    Win a = top(Rect{0, 0, 20, 20});
    drain();
    timerSet(a, 6, 3);
    uint64_t start = clockMs();
    Msg m;
    ASSERT_EQ(msgGet(m, 0, msg::timer, msg::timer), 1);
    EXPECT_EQ(m.wp, 6u);
    // One less than the period of 3, because start is read after the timer was set and a
    // millisecond may have ticked over in between.
    EXPECT_GE(clockMs() - start, 2u);
    timerKill(a, 6);
    EXPECT_FALSE(msgWait(2));  // nothing else arrives: the wait times out
}

struct Pipe {
    int fd[2];
    Pipe() { EXPECT_EQ(pipe2(fd, O_NONBLOCK | O_CLOEXEC), 0); }
    ~Pipe()
    {
        close(fd[0]);
        close(fd[1]);
    }
    void put() { EXPECT_EQ(write(fd[1], "x", 1), 1); }
    // Empties the pipe. The read end is non-blocking, so the read after the last byte fails and
    // ends the loop instead of hanging.
    void take()
    {
        char c;
        while (read(fd[0], &c, 1) == 1) {}
    }
};

TEST_F(TimerTest, ReadyDescriptorPostsOneMessageUntilRearmed)
{
    Win a = top(Rect{0, 0, 20, 20});
    drain();
    Pipe p;
    uint32_t w = fdWatchPost(p.fd[0], io::read, a, 0x460);
    ASSERT_NE(w, 0u);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        p.put();
    });
    Msg m;
    ASSERT_EQ(msgGet(m), 1);  // the blocked wait wakes for the descriptor
    writer.join();
    EXPECT_EQ(m.win, a);
    EXPECT_EQ(m.id, 0x460u);
    EXPECT_EQ(int(m.wp), p.fd[0]);
    EXPECT_TRUE(m.lp & io::read);
    EXPECT_FALSE(msgPeek(m, 0, 0x460, 0x460));  // still readable, but the watch rests
    // The byte was never read, so re-arming alone brings a second message without another write.
    EXPECT_TRUE(fdRearm(w));
    EXPECT_TRUE(msgPeek(m, 0, 0x460, 0x460));
    p.take();
    fdRearm(w);
    EXPECT_FALSE(msgPeek(m, 0, 0x460, 0x460));
    EXPECT_TRUE(fdUnwatch(w));
    EXPECT_FALSE(fdRearm(w));
}

TEST_F(TimerTest, CallbackWatchRunsOnTheWaitingThreadEachTimeReady)
{
    Pipe p;
    std::atomic<int> calls{0};
    uint32_t me = msgThreadId(), ranOn = 0;
    // The callback reads one byte per call, which makes the descriptor quiet again; no re-arming
    // is needed between calls.
    uint32_t w = fdWatch(p.fd[0], io::read, [&](int fd, short ready) {
        EXPECT_EQ(fd, p.fd[0]);
        EXPECT_TRUE(ready & io::read);
        ranOn = msgThreadId();
        calls++;
        char c;
        if (read(fd, &c, 1) == 1 && c == 'q')
            msgPost(0, 0x461, 0, 0);
    });
    p.put();
    Msg m;
    // The peek runs the callback, but the byte is an x, so nothing is posted and no message is
    // found. The q below makes the callback post the message that ends msgGet.
    EXPECT_FALSE(msgPeek(m));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ranOn, me);
    EXPECT_EQ(write(p.fd[1], "q", 1), 1);
    ASSERT_EQ(msgGet(m), 1);
    EXPECT_EQ(m.id, 0x461u);
    EXPECT_EQ(calls, 2);
    fdUnwatch(w);
    p.put();
    EXPECT_FALSE(msgWait(0));
    EXPECT_EQ(calls, 2);
}

TEST_F(TimerTest, DelayStepsTheTestClock)
{
    uint64_t t = clockMs();
    delay(250);
    EXPECT_EQ(clockMs(), t + 250);
    // The tick count is the clock cut to 32 bits, so the expected value wraps the same way.
    EXPECT_EQ(tickCount(), uint32_t(t + 250));
}

}  // namespace

TEST_F(TimerTest, WatchesOfManyDescriptorsAndOfOneDescriptorTwice)
{
    Win a = top(Rect{0, 0, 20, 20});
    drain();
    // Descriptors the wait cannot watch are refused with 0.
    EXPECT_EQ(fdWatchPost(-1, io::read, a, 0x462), 0u);
    Pipe closed;
    // A duplicate is closed rather than an end of the pipe, which the destructor would close a
    // second time.
    int gone = dup(closed.fd[0]);
    close(gone);
    EXPECT_EQ(fdWatchPost(gone, io::read, a, 0x462), 0u);

    // Only the ready one of many reports, and a re-armed quiet one stays silent.
    std::vector<std::unique_ptr<Pipe>> pipes;
    std::vector<uint32_t> watches;
    for (int i = 0; i < 100; i++) {
        // Held by pointer, because a copied Pipe would close the same descriptors twice.
        pipes.push_back(std::make_unique<Pipe>());
        watches.push_back(fdWatchPost(pipes.back()->fd[0], io::read, a, 0x463));
        ASSERT_NE(watches.back(), 0u);
    }
    pipes[57]->put();
    Msg m;
    ASSERT_TRUE(msgPeek(m, 0, 0x463, 0x463, peek::remove));
    EXPECT_EQ(int(m.wp), pipes[57]->fd[0]);
    EXPECT_FALSE(msgPeek(m, 0, 0x463, 0x463));
    EXPECT_TRUE(fdRearm(watches[3]));
    EXPECT_FALSE(msgPeek(m, 0, 0x463, 0x463));
    for (uint32_t w : watches)
        EXPECT_TRUE(fdUnwatch(w));

    // A descriptor watched twice reports to the newer watch; unwatching that one gives the
    // registration back to the older, so the descriptor is not lost to the wait.
    Pipe p;
    uint32_t older = fdWatchPost(p.fd[0], io::read, a, 0x464);
    uint32_t newer = fdWatchPost(p.fd[0], io::read, a, 0x465);
    ASSERT_NE(older, 0u);
    ASSERT_NE(newer, 0u);
    p.put();
    // The range lets messages of both watches through, so the id tells which one reported. The
    // byte stays unread, and that is why the older watch reports as soon as the newer is gone.
    ASSERT_TRUE(msgPeek(m, 0, 0x464, 0x465, peek::remove));
    EXPECT_EQ(m.id, 0x465u);
    EXPECT_TRUE(fdUnwatch(newer));
    ASSERT_TRUE(msgPeek(m, 0, 0x464, 0x465, peek::remove));
    EXPECT_EQ(m.id, 0x464u);
    EXPECT_TRUE(fdUnwatch(older));
}
