// The frame's help services: the help engine calls that have no engine behind them, the help
// file name, context-help mode as the frame's mouse messages drive it, and full screen.
#include "shell_fixture.h"

#include <map>

#include "core/command.h"
#include "os/display.h"
#include "platform/appinit.h"
#include "platform/help.h"
#include "platform/wndcursor.h"

namespace {

using namespace shelltest;

constexpr uint32_t helpCursor = 18;

struct Seen {
    uint32_t message;
    uintptr_t wp;
    intptr_t lp;
};
// Lives outside the fixture because recordingProc is a plain function with no fixture to reach. It
// outlasts a single test, so SetUp clears it, and tests clear it again just before the step whose
// messages they count.
std::map<os::Win, std::vector<Seen>>& seen()
{
    static std::map<os::Win, std::vector<Seen>> s;
    return s;
}

intptr_t recordingProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    // Only these three messages are kept, so mouse moves and painting cannot upset the checks on
    // how many a window received. Kept or not, the message still goes on to the default procedure.
    if (message == os::msg::ncActivate || message == os::msg::lButtonDown || message == os::msg::rButtonDown)
        seen()[win].push_back(Seen{message, wp, lp});
    return os::winDefProc(win, message, wp, lp);
}

// Made-up addresses, 0x1000 for 1 and 0x2000 for 2, with no object behind them. They may be
// compared and handed around but must not be dereferenced, which is why SetUp replaces the field
// services that would be asked about them.
fldbasic* fakeField(int n) { return reinterpret_cast<fldbasic*>(uintptr_t(0x1000 * n)); }

class HelpTest : public ShellTest {
protected:
    os::Win frame = 0, first = 0, second = 0;  // two windows with a field each, over the frame
    // The frame is left out on purpose: a window missing here has no field, and that is how a
    // click on the frame differs from one on first or second.
    std::map<os::Win, fldbasic*> fieldOf;
    std::vector<std::pair<os::Win, os::Point>> helpShown;

    void SetUp() override
    {
        ShellTest::SetUp();
        appshell& shell = APPshell();
        loadTextModule();
        APPstartupRecord r = record("");
        APPsetStartupRecord(r);
        ASSERT_EQ(APPplatformInit(shell, r), 0);
        frame = shell.frame;
        // A fixed place keeps the geometry predictable. The two windows cover 100 to 300 and 400
        // to 600 across and end at 250 down, so the lower part of the frame stays free for
        // onFrameClient.
        os::winSetPos(frame, 0, 20, 20, 700, 500, os::swp::noZOrder);
        os::winShow(frame, os::show::normal);
        seen().clear();
        os::ClassInfo c;
        c.name = "ZvHelpTestWindow";
        c.proc = recordingProc;
        os::classRegister(c);
        first = window(100, 100);
        second = window(400, 100);
        fieldOf = {{first, fakeField(1)}, {second, fakeField(2)}};
        // The lambdas hold this fixture's address and look into fieldOf when called, so they are
        // valid only as long as the fixture lives.
        changePlatform([this](PLATservices& p) {
            p.fields.fieldOfWindow = [this](os::Win w) {
                auto it = fieldOf.find(w);
                return it == fieldOf.end() ? nullptr : it->second;
            };
            p.fields.windowOf = [this](fldbasic* f) {
                for (const auto& [w, field] : fieldOf)
                    if (field == f)
                        return w;
                return os::Win(0);
            };
            p.fields.kind = [](fldbasic*) { return 1; };
            p.fields.showHelpForPoint = [this](os::Win w, os::Point p) { helpShown.emplace_back(w, p); };
        });
        // A known starting cursor, so that a change to the help cursor shows and the tests can
        // tell that the arrow came back.
        WNDsetCursorType(WNDcursorArrow);
    }
    void TearDown() override
    {
        // A failed ASSERT can leave a test with the mode or full screen still on, so both are
        // ended here, while the frame still exists.
        WNDendContextHelp();
        WNDsetFullScreen(false);
        ShellTest::TearDown();
    }
    os::Win window(int x, int y)
    {
        os::CreateInfo ci;
        ci.className = "ZvHelpTestWindow";
        ci.style = os::ws::popup | os::ws::visible;
        ci.x = x;
        ci.y = y;
        ci.width = 200;
        ci.height = 150;
        ci.parent = frame;  // the owner of a top-level window
        return os::winCreate(ci);
    }
    // A mouse message to the frame at a screen point, as the capture delivers it.
    void mouse(uint32_t message, os::Point screen)
    {
        // The point is packed in the frame's client coordinates even when it lies over another
        // window. The message is sent, not posted, so tests can check the outcome on the next
        // line.
        os::msgSend(frame, message, 0, os::longFromPoint(os::winScreenToClient(frame, screen)));
    }
    os::Point inside(os::Win w)
    {
        os::Rect r;
        os::winRect(w, r);
        return os::Point{r.left + 10, r.top + 10};
    }
    // The frame starts at 20, 20, so client point 600, 400 lies at least 420 down the screen, well
    // below both field windows.
    os::Point onFrameClient() { return os::winClientToScreen(frame, os::Point{600, 400}); }
};

}  // namespace

TEST_F(HelpTest, NoHelpEngineAnswersAndTheOpenedBitStaysClear)
{
    str255 file;
    // The flag chooses between the bare file name and the full path in the help folder under the
    // program folder.
    WNDhelpFileName(file, false);
    EXPECT_EQ(text(file), "ZARVO.HLP");
    WNDhelpFileName(file, true);
    EXPECT_EQ(text(file), (programFolder / "help\\ZARVO.HLP").string());
    EXPECT_FALSE(WNDhelpContext(file, 12));
    EXPECT_FALSE(WNDhelpPopup(file, 12));
    EXPECT_FALSE(WNDhelpIndex(file));
    // Checked after the refused calls and again after the quit call, since none of them may set
    // the bit.
    EXPECT_EQ(WNDhelpFlags() & WNDhelpOpened, 0);
    WNDhelpQuitIfUsed();
    EXPECT_EQ(WNDhelpFlags() & WNDhelpOpened, 0);
}

TEST_F(HelpTest, ApplicationCommandStartsTheModeAndAClickOnAFieldAsksForItsHelp)
{
    qcmdevent start(ACMDcontextHelp);
    APPplatformCommand(start);
    ASSERT_TRUE(WNDinContextHelp());
    // With the capture the frame gets the mouse messages even over the other windows, which the
    // mode relies on to follow the pointer.
    EXPECT_EQ(os::captureGet(), frame);
    EXPECT_EQ(WNDgetCursorType(), helpCursor);

    // Over the frame nothing changes; over a field the help cursor shows.
    mouse(os::msg::mouseMove, onFrameClient());
    EXPECT_TRUE(WNDinContextHelp());
    // The mode has already set the help cursor, so the arrow is put back by hand. Otherwise the
    // next check would pass even if the move over the field did nothing.
    WNDsetCursorType(WNDcursorArrow);
    mouse(os::msg::mouseMove, inside(second));
    EXPECT_EQ(WNDgetCursorType(), helpCursor);

    const os::Point at = inside(second);
    mouse(os::msg::lButtonDown, at);
    EXPECT_FALSE(WNDinContextHelp());
    EXPECT_NE(os::captureGet(), frame);
    EXPECT_EQ(WNDgetCursorType(), WNDcursorArrow) << "the cursor from before the mode comes back";
    ASSERT_EQ(helpShown.size(), 1u);
    EXPECT_EQ(helpShown[0].first, second);
    // The help service receives the point in screen coordinates, although the click arrived in the
    // frame's.
    EXPECT_EQ(helpShown[0].second, at);
    EXPECT_EQ(WNDhelpFlags() & WNDhelpPassedOn, 0);
}

TEST_F(HelpTest, RightClicksEndTheModeAndGoOnOnlyToFields)
{
    WNDstartContextHelp(nullptr);
    mouse(os::msg::rButtonDown, onFrameClient());
    EXPECT_FALSE(WNDinContextHelp());
    EXPECT_EQ(WNDhelpFlags() & WNDhelpPassedOn, 0);

    WNDstartContextHelp(nullptr);
    const os::Point at = inside(first);
    // Starting and ending modes can leave messages behind. Both the queue and the record are
    // emptied so that the single entry expected below can only come from this click.
    wmtest::drainQueue();
    seen().clear();
    mouse(os::msg::rButtonDown, at);
    EXPECT_FALSE(WNDinContextHelp());
    EXPECT_EQ(WNDhelpFlags() & WNDhelpPassedOn, WNDhelpPassedOn);
    // The passed-on click is looked for only after pumping, because it reaches the field's window
    // through the queue.
    wmtest::pumpQueue();
    ASSERT_EQ(seen()[first].size(), 1u);
    EXPECT_EQ(seen()[first][0].message, os::msg::rButtonDown);
    // The position must be converted on the way: it came in the frame's client coordinates and has
    // to arrive in those of the window that gets it.
    EXPECT_EQ(os::pointFromLong(seen()[first][0].lp), os::winScreenToClient(first, at));
    EXPECT_TRUE(helpShown.empty());

    // A left click on the frame's client area just ends the mode.
    WNDstartContextHelp(nullptr);
    EXPECT_EQ(WNDhelpFlags() & WNDhelpPassedOn, 0) << "a new mode forgets the last pass-on";
    mouse(os::msg::lButtonDown, onFrameClient());
    EXPECT_FALSE(WNDinContextHelp());
    EXPECT_TRUE(helpShown.empty());
}

TEST_F(HelpTest, ARememberedFieldShowsHelpOnlyOverItsOwnWindow)
{
    WNDstartContextHelp(fieldOf[first]);
    wmtest::drainQueue();
    seen().clear();
    EXPECT_EQ(WNDcontextHelpField(), fieldOf[first]);
    // The second window has a field too, but not the remembered one, so the arrow replaces the
    // help cursor. Without a remembered field the same move would show the help cursor.
    mouse(os::msg::mouseMove, inside(second));
    EXPECT_EQ(WNDgetCursorType(), WNDcursorArrow);
    mouse(os::msg::mouseMove, inside(first));
    EXPECT_EQ(WNDgetCursorType(), helpCursor);
    mouse(os::msg::mouseMove, onFrameClient());
    EXPECT_EQ(WNDgetCursorType(), WNDcursorArrow);

    mouse(os::msg::lButtonDown, inside(second));
    EXPECT_FALSE(WNDinContextHelp());
    EXPECT_EQ(WNDcontextHelpField(), nullptr);
    EXPECT_TRUE(helpShown.empty()) << "a click outside the remembered field shows nothing";
    ASSERT_EQ(seen()[first].size(), 1u) << "the remembered field's window is activated again";
    EXPECT_EQ(seen()[first][0].message, os::msg::ncActivate);
    // A value of 1 asks for the active look. Being the only entry, it also shows that the click
    // itself was not handed to the first window.
    EXPECT_EQ(seen()[first][0].wp, 1u);
}

TEST_F(HelpTest, LosingTheCaptureEndsTheMode)
{
    WNDstartContextHelp(nullptr);
    os::captureSet(first);
    wmtest::drainQueue();
    EXPECT_FALSE(WNDinContextHelp());
    // The test gave the capture to the first window itself, so it also has to let it go.
    os::captureRelease();
}

TEST_F(HelpTest, FullScreenMaximisesAndPutsTheFrameBack)
{
    ASSERT_FALSE(os::winIsZoomed(frame));
    WNDsetFullScreen(true);
    EXPECT_TRUE(WNDisFullScreen());
    EXPECT_TRUE(os::winIsZoomed(frame));
    WNDsetFullScreen(false);
    EXPECT_FALSE(WNDisFullScreen());
    EXPECT_FALSE(os::winIsZoomed(frame));
    EXPECT_FALSE(os::winIsIconic(frame));

    // Already maximised: the client area moves to the screen's corner and stays there.
    os::winShow(frame, os::show::maximize);
    os::Point before = os::winClientToScreen(frame, os::Point{0, 0});
    // If the maximised client area already began at the corner, the checks that follow would prove
    // nothing.
    ASSERT_NE(before, (os::Point{0, 0}));
    WNDsetFullScreen(true);
    EXPECT_EQ(os::winClientToScreen(frame, os::Point{0, 0}), (os::Point{0, 0}));
    // The size of 0 by 0 is ignored because of noSize; only the move to 30, 30 is asked for, and
    // full screen has to withstand it.
    os::winSetPos(frame, 0, 30, 30, 0, 0, os::swp::noSize | os::swp::noZOrder);
    EXPECT_EQ(os::winClientToScreen(frame, os::Point{0, 0}), (os::Point{0, 0})) << "the frame keeps its place";
    // Switching on twice must not overwrite what is needed to go back: one switch off still has to
    // return to the maximised frame, not to a normal one.
    WNDsetFullScreen(true);
    EXPECT_EQ(os::winClientToScreen(frame, os::Point{0, 0}), (os::Point{0, 0}));
    WNDsetFullScreen(false);
    EXPECT_TRUE(os::winIsZoomed(frame));
    EXPECT_FALSE(os::winIsIconic(frame));
    EXPECT_GT(os::winClientToScreen(frame, os::Point{0, 0}).y, 0) << "the caption is back on the screen";
}
