// The main loop: modal loops and the quit request, the idle event once per wait, the quit
// message, close-down, the busy state's type-ahead and the modal pump's breaks.
#include "shell_fixture.h"

#include "platform/appinit.h"

namespace {

using namespace shelltest;

// A queued object that stands for an application command; runs what the test says.
class FakeCommand : public qevent {
public:
    FakeCommand(int32_t id, std::function<void(int32_t)> fn) : qevent(EVTkindCommand), id_(id), fn_(std::move(fn)) {}
    void run() override
    {
        fn_(id_);
        dispose();
    }
    int32_t commandId() const override { return id_; }

private:
    int32_t id_;
    std::function<void(int32_t)> fn_;
};

class LoopTest : public ShellTest {
protected:
    std::vector<int32_t> commands;

    void SetUp() override
    {
        ShellTest::SetUp();
        EVTcreateMainQueue();
        changeKernel([this](SVCservices& s) {
            s.commands.make = [this](int32_t id) -> qevent* {
                return new FakeCommand(id, [this](int32_t n) {
                    commands.push_back(n);
                    if (n == 19)
                        APPcloseDown();
                });
            };
        });
    }
};

TEST_F(LoopTest, AModalLoopWhoseObjectAlreadyRanReturnsAtOnce)
{
    qevent object(EVTkindMethodCall);
    int asked = 0;
    changePlatform([&](PLATservices& p) {
        p.exec.mainContextContains = [&](const qevent* o) {
            ++asked;
            return o != &object;
        };
    });
    os::msgPost(0, os::msg::user + 5, 0, 0);
    EXPECT_EQ(APPmainLoop(&object), -1);
    EXPECT_EQ(asked, 1);
    os::Msg m;
    EXPECT_TRUE(os::msgPeek(m));  // nothing was taken
    EXPECT_TRUE(events.empty());
}

TEST_F(LoopTest, AQuitRequestEndsTheModalLoopAndTheMainLoopQueuesCommand19)
{
    qevent object(EVTkindMethodCall);
    changePlatform([&](PLATservices& p) { p.exec.mainContextContains = [](const qevent*) { return true; }; });
    APPsetQuitRequest(true);
    EXPECT_EQ(APPmainLoop(&object), -1);
    EXPECT_TRUE(APPquitRequested());  // left for the main loop
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(APPmainLoop(nullptr), -1);  // closed down through command 19; no frame to wait for
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 19), 1);  // the idle work also queues 21
    EXPECT_FALSE(APPquitRequested());
    EXPECT_TRUE(APPclosingDown());
}

TEST_F(LoopTest, TheLoopRunsItsWorkFirstAndIdlesOncePerWait)
{
    std::vector<std::string> order;
    int deferred = 2;
    changePlatform([&](PLATservices& p) {
        p.windows.freeDeferred = [&] {
            if (deferred == 0)
                return false;
            order.push_back("free");
            return --deferred >= 0;
        };
    });
    // Each idle event lets something arrive for the wait that follows it; the third asks to quit.
    setAppEvents([&] {
        SVCappEvents h = SVCserviceTable().appEvents;
        auto inner = h.shellEvent;
        h.shellEvent = [&, inner](qappevent& e, qevent*& r) {
            inner(e, r);
            if (e.code != APPEVidle)
                return;
            order.push_back("idle");
            if (count(APPEVidle) < 3)
                os::msgPost(0, os::msg::user + 1, 0, 0);
            else
                os::msgPostQuit(0);
        };
        return h;
    }());
    EVTmainQueue()->pushHead(new FakeCommand(5, [&](int32_t) { order.push_back("command"); }));
    os::msgPost(0, os::msg::user + 2, 0, 0);
    EXPECT_EQ(APPmainLoop(nullptr), 0);  // the quit message was taken
    EXPECT_EQ(order, (std::vector<std::string>{"free", "free", "command", "idle", "idle", "idle"}));
}

TEST_F(LoopTest, APeekedQuitMessageEndsTheLoopWithoutBeingDispatched)
{
    os::msgPostQuit(0);
    EXPECT_EQ(APPmainLoop(nullptr), 0);
    EXPECT_TRUE(APPquitFlag());
    EXPECT_EQ(count(APPEVidle), 0);
    EXPECT_EQ(APPmainLoop(nullptr), 0);  // stays ended
}

TEST_F(LoopTest, CloseDownStopsWhenALibraryRefuses)
{
    bool agree = false;
    changePlatform([&](PLATservices& p) { p.libraries.closeAll = [&](bool, bool) { return agree; }; });
    EXPECT_EQ(APPcloseDown(), 1583);
    EXPECT_FALSE(APPclosingDown());
    agree = true;
    EXPECT_EQ(APPcloseDown(), 0);
    EXPECT_TRUE(APPclosingDown());
}

TEST_F(LoopTest, KeysTypedWhileBusyAreReplayedInOrderAndThe513thIsDropped)
{
    ASSERT_EQ(APPregisterClasses(APPshell()), 0);
    os::CreateInfo ci;
    ci.className = "QChild";
    ci.style = os::ws::popup | os::ws::visible;
    ci.width = ci.height = 50;
    os::Win child = os::winCreate(ci);
    ASSERT_NE(child, 0u);
    wmtest::drainQueue();

    // Long work pumps: keys for the program's windows wait in the type-ahead buffer.
    for (uint32_t i = 0; i < 300; ++i)
        os::msgPost(child, os::msg::keyDown, 'A' + i % 26, i);
    for (int i = 0; i < 300; ++i)
        EXPECT_FALSE(APPmodalPump(true, true));
    EXPECT_TRUE(APPisBusy());
    EXPECT_EQ(APPtypeAheadCount(), 300);
    for (uint32_t i = 300; i < 513; ++i)
        os::msgPost(child, os::msg::character, 'a', i);  // still in the queue when the work ends
    APPsetBusy(false);
    EXPECT_EQ(count(APPEVbusyChanged), 2);
    os::Msg m;
    uint32_t expected = 0;
    while (os::msgPeek(m, child, os::msg::keyDown, os::msg::character)) {
        EXPECT_EQ(m.lp, intptr_t(expected)) << "in order";
        ++expected;
    }
    EXPECT_EQ(expected, 512u);  // the 513th was dropped
    EXPECT_EQ(APPtypeAheadCount(), 0);
}

TEST_F(LoopTest, TheModalPumpReportsBreaksOnlyWhenInterruptible)
{
    os::msgPost(0, os::msg::keyDown, uintptr_t(os::vk::cancel), 0);
    EXPECT_TRUE(APPmodalPump(true, false));
    os::msgPost(0, os::msg::keyDown, uintptr_t(os::vk::cancel), 0);
    EXPECT_FALSE(APPmodalPump(false, false));

    // A worker context answers from its queue head.
    changePlatform([](PLATservices& p) {
        p.exec.workerQueueHead = [](bool& cancelled) {
            cancelled = true;
            return true;
        };
    });
    EXPECT_TRUE(APPmodalPump(false, false));

    // Without a main event queue the pump does nothing.
    changePlatform([](PLATservices& p) { p.exec.workerQueueHead = nullptr; });
    EVTdeleteMainQueue();
    os::msgPost(0, os::msg::keyDown, uintptr_t(os::vk::cancel), 0);
    EXPECT_FALSE(APPmodalPump(true, false));
}

TEST_F(LoopTest, AQuitSignalDuringLongWorkBecomesAQuitRequest)
{
    os::msgPost(0, APPquitSignalMessage(), 0, 0);
    APPmodalPump(true, true);
    EXPECT_TRUE(APPquitRequested());
    EXPECT_FALSE(APPclosingDown());
}

TEST_F(LoopTest, AQuitSignalEndsEveryModalLoopAndQuitsInTheMainLoop)
{
    const uint32_t signal = APPquitSignalMessage(), other = os::msg::user + 3;
    struct Case {
        uint32_t message;
        bool signalled;
        bool ends, postedAgain;
    };
    const Case cases[] = {
        {os::msg::quit, false, true, true},
        {signal, false, true, true},
        {other, false, false, false},
        {other, true, true, false},  // a signal that waits ends the loop whatever it took
    };
    for (const Case& c : cases) {
        APPresetLoopState();
        if (c.signalled) {
            APPnoteQuitSignal();
            os::Msg taken;
            ASSERT_TRUE(os::msgPeek(taken, 0, signal, signal));
        }
        os::Msg m;
        m.id = c.message;
        EXPECT_EQ(APPendsModalLoop(m), c.ends) << c.message;
        os::Msg again;
        EXPECT_EQ(os::msgPeek(again, 0, c.message, c.message), c.postedAgain) << c.message;
        while (os::msgPeek(again)) {
        }
    }

    // A loop that dropped the signal's message: the main loop quits once it has nothing to do.
    APPresetLoopState();
    APPnoteQuitSignal();
    EXPECT_TRUE(APPquitSignalled());
    os::Msg dropped;
    ASSERT_TRUE(os::msgPeek(dropped, 0, signal, signal));
    EXPECT_EQ(APPmainLoop(nullptr), -1);
    EXPECT_TRUE(APPclosingDown());
    EXPECT_FALSE(APPquitSignalled());

    // Taken by the main loop as it comes: the quit, once.
    APPresetLoopState();
    APPnoteQuitSignal();
    EXPECT_EQ(APPmainLoop(nullptr), -1);
    EXPECT_TRUE(APPclosingDown());
    EXPECT_FALSE(APPquitSignalled());
}

}  // namespace
