// The frame window: its control message, its timers, keys and menu commands as application
// events, the close and session-end requests, and how the command line shapes it.
#include "shell_fixture.h"

#include <unistd.h>

#include <cctype>
#include <cstring>

#include "core/file.h"
#include "core/memory.h"
#include "os/atom.h"
#include "os/timer.h"
#include "platform/appinit.h"
#include "platform/frame.h"

namespace {

using namespace shelltest;

// Starts the platform with a given command line and replaces the library services with fakes that
// note each call in order. A test can so check both the frame's answer and which services it
// reached on the way.
class FrameTest : public ShellTest {
protected:
    // Set by init and valid until the next init or until the frame is destroyed.
    os::Win frame = 0;
    std::vector<std::string> calls;

    // The platform initialisation with a command line: the frame and its classes.
    int init(const std::string& commandLine, int show = os::show::normal)
    {
        appshell& shell = APPshell();
        shell.programPath = programPath().string();
        loadTextModule();
        APPstartupRecord r = record(commandLine);
        r.showCommand = show;
        // The record goes in before the initialisation, which shapes the frame from it.
        APPsetStartupRecord(r);
        int error = APPplatformInit(shell, r);
        frame = shell.frame;
        return error;
    }

    // The answer of a control command is the result of the message. Strings and records travel as
    // plain addresses in the argument, so they must stay alive until the call returns.
    intptr_t control(uintptr_t code, intptr_t arg) { return os::msgSend(frame, APPcontrolMessage, code, arg); }

    void SetUp() override
    {
        ShellTest::SetUp();
        changePlatform([this](PLATservices& p) {
            p.libraries.open = [this](const strxxx& path, bool startup) {
                calls.push_back("open " + text(path) + (startup ? " with start-up" : " without start-up"));
                return 0;
            };
            // The fixture's own address serves as the library found. The fakes test it for null at
            // most and never read through it.
            p.libraries.find = [this](const strxxx& name) -> void* {
                calls.push_back("find " + text(name));
                return text(name) == "SALES" ? reinterpret_cast<void*>(this) : nullptr;
            };
            p.libraries.closeByName = [this](const strxxx& name) {
                calls.push_back("close " + text(name));
                return text(name) == "SALES";
            };
            // A result other than 0 or 1, so the test can see that the method's own value is
            // passed back.
            p.libraries.runMethod = [this](void*, const strxxx& method) {
                calls.push_back("run " + text(method));
                return 7;
            };
            p.libraries.evaluate = [this](const std::string& e, void* library, std::string& result) {
                calls.push_back("evaluate " + e + (library ? " in library" : ""));
                result = "42";
                return true;
            };
            p.exec.closeTimedOutTasks = [this] { calls.push_back("time-outs"); };
        });
    }
};

TEST_F(FrameTest, ControlMessageCodes)
{
    ASSERT_EQ(init("/SVR"), 0);
    EXPECT_EQ(control(FRMcloseLibrary, reinterpret_cast<intptr_t>("NOSUCH")), 0);
    EXPECT_EQ(control(FRMcloseLibrary, reinterpret_cast<intptr_t>("SALES")), 1);
    // A null name gives 0 without reaching the service: the list of calls below has no entry for
    // it.
    EXPECT_EQ(control(FRMcloseLibrary, 0), 0);

    // The argument is two texts, each ended by a NUL: the library, then the method. Here the
    // method is empty, so the library is looked up but nothing is run.
    const char emptyMethod[] = "SALES\0\0";
    EXPECT_EQ(control(FRMrunMethod, reinterpret_cast<intptr_t>(emptyMethod)), 0);
    const char method[] = "SALES\0$cinst.$go(1)\0";
    EXPECT_EQ(control(FRMrunMethod, reinterpret_cast<intptr_t>(method)), 7);
    const char noLibrary[] = "OTHER\0$x()\0";
    EXPECT_EQ(control(FRMrunMethod, reinterpret_cast<intptr_t>(noLibrary)), 0);
    // "find SALES" stands twice, once for the empty method and once for the real one. For "OTHER"
    // the search fails and no run follows.
    EXPECT_EQ(calls, (std::vector<std::string>{"close NOSUCH", "close SALES", "find SALES", "find SALES",
                                               "run $cinst.$go(1)", "find OTHER"}));

    EXPECT_EQ(control(FRMprocessId, 0), ::getpid());
    // The block comes back filled with zeros and belongs to the caller until it is handed to
    // FRMfree.
    auto* block = reinterpret_cast<unsigned char*>(control(FRMallocate, 64));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(block[i], 0);
    EXPECT_EQ(control(FRMfree, reinterpret_cast<intptr_t>(block)), 1);

    // The record carries the expression and library in and the result out. The result is a new
    // block the caller must free, and its length counts the final NUL: "42" gives 3.
    FRMevaluateRecord r{"1+41", "SALES", nullptr, nullptr, 0};
    EXPECT_EQ(control(FRMevaluate, reinterpret_cast<intptr_t>(&r)), 1);
    ASSERT_NE(r.result, nullptr);
    EXPECT_STREQ(r.result, "42");
    EXPECT_EQ(r.resultLength, 3);
    control(FRMfree, reinterpret_cast<intptr_t>(r.result));

    // Waking is answered with 1 only once the start-up is complete.
    RTapp().startupComplete = false;
    EXPECT_EQ(control(FRMwake, 0), 0);
    RTapp().startupComplete = true;
    EXPECT_EQ(control(FRMwake, 0), 1);
    // Codes without an action here answer 0, whatever the argument.
    for (uintptr_t other : {uintptr_t(8), uintptr_t(9), uintptr_t(11), uintptr_t(99)})
        EXPECT_EQ(control(other, 5), 0);
    EXPECT_EQ(control(FRMbackground, 0x123456), 1);
    EXPECT_EQ(FRMshared().background, 0x123456u);
}

TEST_F(FrameTest, AFileHandedOverOpensWithItsStartUpUnlessAltOrCtrlIsHeld)
{
    ASSERT_EQ(init("/SVR"), 0);
    // The sender adds the atom and the frame deletes it after reading, so the sender must not
    // delete it as well.
    uint16_t atom = os::atomAdd("/data/sales.lbs");
    EXPECT_EQ(control(FRMopenAtom, atom), 0);
    EXPECT_EQ(os::atomName(atom), "");  // read and deleted
    // The key has to be down while the message is handled, since the choice of start-up is made
    // then. It is let go again before the next case, so that Ctrl is tested by itself.
    os::inputKey(os::vk::alt, true);
    atom = os::atomAdd("/data/other.lbs");
    control(FRMopenAtom, atom);
    os::inputKey(os::vk::alt, false);
    os::inputKey(os::vk::control, true);
    control(FRMopenAtom, os::atomAdd("/data/third.lbs"));
    os::inputKey(os::vk::control, false);
    EXPECT_EQ(control(FRMopenAtom, 0xC123), 0);  // no such atom: nothing opens
    EXPECT_EQ(calls,
              (std::vector<std::string>{"open /data/sales.lbs with start-up", "open /data/other.lbs without start-up",
                                        "open /data/third.lbs without start-up"}));
    const char path[] = "/data/direct.lbs";
    control(FRMopenLibrary, reinterpret_cast<intptr_t>(path));
    EXPECT_EQ(calls.back(), "open /data/direct.lbs with start-up");
}

// Starts and stops are counted, so the timer runs as long as one start has not been matched by a
// stop.
TEST_F(FrameTest, RemoteTaskTimersRunWhileOneRemoteTaskRuns)
{
    ASSERT_EQ(init("/SVR"), 0);
    // Moves the test clock on by 30 seconds, delivers the timer messages, and returns how many
    // checks for timed-out tasks ran. The list is cleared so that the next call counts from 0.
    auto timeOuts = [&] {
        os::clockAdvance(30000);
        wmtest::pumpQueue();
        int n = int(std::count(calls.begin(), calls.end(), "time-outs"));
        calls.clear();
        return n;
    };
    FRMstartRemoteTaskTimers();
    FRMstartRemoteTaskTimers();
    FRMstopRemoteTaskTimers();
    EXPECT_EQ(timeOuts(), 1);  // two starts and one stop: still running
    FRMstopRemoteTaskTimers();
    EXPECT_EQ(timeOuts(), 0);
    // The count does not go below 0; otherwise a surplus stop would swallow the next start.
    FRMstopRemoteTaskTimers();  // at 0: nothing
    EXPECT_EQ(FRMremoteTaskTimerCount(), 0);
}

// Unlike the remote task timers this one is not counted: after two starts there is one event per
// 500 ms, and a single stop ends it.
TEST_F(FrameTest, ThePeriodicTimerRunsEvent51UnlessHeld)
{
    ASSERT_EQ(init("/SVR"), 0);
    FRMperiodicTimer(true);
    FRMperiodicTimer(true);
    os::clockAdvance(500);
    wmtest::pumpQueue();
    EXPECT_EQ(count(APPEVperiodic), 1);
    // While held, a due timer yields no event, and the count stays at 1.
    FRMholdPeriodic(true);
    os::clockAdvance(500);
    wmtest::pumpQueue();
    EXPECT_EQ(count(APPEVperiodic), 1);
    FRMholdPeriodic(false);
    FRMperiodicTimer(false);
    EXPECT_FALSE(FRMperiodicTimerRunning());
    os::clockAdvance(500);
    wmtest::pumpQueue();
    EXPECT_EQ(count(APPEVperiodic), 1);
}

TEST_F(FrameTest, KeysAndMenuCommandsBecomeApplicationEvents)
{
    ASSERT_EQ(init("/SVR"), 0);
    std::vector<std::pair<int, uint32_t>> seen;
    // The new table is a copy of the current one with two handlers replaced, so the other handlers
    // go on working.
    setAppEvents([&] {
        SVCappEvents h = SVCserviceTable().appEvents;
        h.fieldEvent = [&](qappevent& e, int32_t, bool) { seen.push_back({e.code, e.keyCode}); };
        // The earlier handler is kept and called after noting a menu command, since shell events
        // still need their usual treatment.
        auto inner = h.shellEvent;
        h.shellEvent = [&, inner](qappevent& e, qevent*& r) {
            if (e.code == APPEVmenuCommand)
                seen.push_back({e.code, e.commandId});
            inner(e, r);
        };
        return h;
    }());
    os::msgSend(frame, os::msg::keyDown, os::vk::f1, 0);
    os::msgSend(frame, os::msg::character, 'x', 0);
    // Adds nothing to the list, which ends at three entries. The character message that follows a
    // real key press would bring the event, so reporting both would double it.
    os::msgSend(frame, os::msg::keyDown, 'Q', 0);  // maps to no key of its own: arrives as a character
    os::msgSend(frame, os::msg::command, 512, 0);
    // A second argument other than 0 marks a message from a control, which is no menu command even
    // if its number looks like one.
    os::msgSend(frame, os::msg::command, 513, 77);  // a control's notification
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, APPEVkey);
    // The low byte of the key code holds the key itself; the rest is masked off.
    EXPECT_EQ(seen[0].second & 0xFF, 1u);  // vchar 1: F1
    EXPECT_EQ(seen[1].first, APPEVkey);
    // Compared in upper case, so the test does not depend on the case in which the letter is
    // stored.
    EXPECT_EQ(std::toupper(int(seen[1].second & 0xFF)), 'X');
    EXPECT_EQ(seen[2], std::make_pair(int(APPEVmenuCommand), 512u));

    // The frame fills in the smallest size a user can drag it to: 150 wide and 400 high.
    os::MinMax mm;
    os::msgSend(frame, os::msg::getMinMaxInfo, 0, reinterpret_cast<intptr_t>(&mm));
    EXPECT_EQ(mm.minTrack.x, 150);
    EXPECT_EQ(mm.minTrack.y, 400);
}

TEST_F(FrameTest, ClosingTheFrameQuitsAndTheSessionEndKeepsIt)
{
    ASSERT_EQ(init(""), 0);
    // The queue is made before the close request is sent.
    EVTcreateMainQueue();
    os::msgSend(frame, os::msg::close, 0, 0);
    EXPECT_TRUE(APPclosingDown());  // without a command layer, as the quit command ends
    EXPECT_TRUE(os::winIsWindow(frame));

    // Clears the closing state left by the first half, so that the last check proves the session
    // end sets it again.
    APPresetLoopState();
    // 1 agrees to the end of the session. The refusal flag and a busy shell each turn the answer
    // to 0, and the flag also shows a box.
    EXPECT_EQ(os::msgSend(frame, os::msg::queryEndSession, 0, 0), 1);
    APPflagState().refuseSessionEnd = true;
    EXPECT_EQ(os::msgSend(frame, os::msg::queryEndSession, 0, 0), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, 48);
    APPflagState().refuseSessionEnd = false;
    APPshell().busy = true;
    EXPECT_EQ(os::msgSend(frame, os::msg::queryEndSession, 0, 0), 0);
    APPshell().busy = false;
    // The argument 1 says that the session is really ending. The frame is then marked to be kept
    // while the program closes down.
    os::msgSend(frame, os::msg::endSession, 1, 0);
    EXPECT_TRUE(FRMshared().keepFrame);
    EXPECT_TRUE(APPclosingDown());
}

// A suspend is agreed to unless the program lies on a network drive. Other power broadcasts
// change nothing.
TEST_F(FrameTest, ASuspendIsRefusedWhileTheProgramLiesOnANetworkDrive)
{
    ASSERT_EQ(init(""), 0);
    const auto broadcast = [&](uintptr_t event, intptr_t flags) {
        return os::msgSend(frame, os::msg::powerBroadcast, event, flags);
    };
    EXPECT_EQ(broadcast(APPpowerSuspendQuery, APPpowerQueryInteractive), 1);
    // The flag is not part of the fixture, so it is put back at the end for the tests that follow.
    FILEsetProgramOnNetwork(true);
    EXPECT_EQ(broadcast(APPpowerSuspendQuery, 0), APPpowerRefuse);
    EXPECT_NE(broadcast(10, 0), APPpowerRefuse);  // the power status changed
    FILEsetProgramOnNetwork(false);
}

TEST_F(FrameTest, TheCommandLineShapesTheFrame)
{
    // A host window of this process stands for the embedding program.
    os::CreateInfo ci;
    ci.className = "TestPlain";
    wmtest::registerClasses();
    ci.style = os::ws::popup | os::ws::visible;
    ci.width = 300;
    ci.height = 200;
    os::Win host = os::winCreate(ci);
    // The host's handle goes on the command line as hexadecimal digits.
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", host);

    // One command line and what the frame must look like: a child of the host, with both edge
    // bits, visible from the start. The host option works in either case and with or without a
    // space, and /N gives an embedded frame its edges.
    struct Case {
        std::string line;
        bool child, edges, visible;
    } cases[] = {
        {"/X " + std::string(hex) + " /N", true, true, false},  // the host shows it
        {"/x" + std::string(hex), true, false, false},
        {"/SVR", false, true, false},
        {"", false, true, true},
        {"/PP report.rep", false, true, false},
    };
    for (const Case& c : cases) {
        std::vector<os::Msg> toHost;
        ASSERT_EQ(init(c.line), 0) << c.line;
        EXPECT_EQ(os::winParent(frame) == host, c.child) << c.line;
        // Both bits of 0x300 must be set; one alone does not count as having edges.
        EXPECT_EQ((os::winExStyle(frame) & 0x300) == 0x300, c.edges) << c.line;
        EXPECT_EQ((os::winStyle(frame) & os::ws::visible) != 0, c.visible) << c.line;
        EXPECT_EQ(os::winText(frame), "Zarvo") << c.line;
        if (c.child) {
            os::Rect r;
            os::winRect(frame, r);
            EXPECT_EQ(r.width(), 300) << c.line;  // the host's client area
        }
        // The frame, the platform and the shell record are taken down after each case, so the next
        // init starts afresh and inherits nothing from the last command line.
        os::winDestroy(frame);
        APPplatformTerm(APPshell());
        APPshell() = appshell{};
    }
    // A host that is no window: the frame cannot be made.
    EXPECT_EQ(init("/X FFFFFF"), 1100);
}

}  // namespace
