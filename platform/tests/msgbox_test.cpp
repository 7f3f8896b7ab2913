// The message box: its buttons fitted to their words, the message's line ends, where a box goes
// when it cannot be shown (while a window paints, in server mode), and the box window answered
// by keys and by a click on the headless display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/command.h"
#include "core/errnums.h"
#include "core/eventlog.h"
#include "core/queue.h"
#include "core/services.h"
#include "core/tests/kernelservices.h"
#include "core/textmodule.h"
#include "core/texts.h"
#include "os/input.h"
#include "os/message.h"
#include "os/timer.h"
#include "os/window.h"
#include "platform/gdi.h"
#include "platform/gdifonts.h"
#include "platform/msgbox.h"
#include "platform/shell.h"
#include "platform/wndpaint.h"

namespace fs = std::filesystem;

namespace {

// Goes by the stored length and does not look for a terminating zero.
std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        int err = 0;
        module = RESopenModule(ZV_TEXT_MODULE, err);
        ASSERT_NE(module, nullptr);
        // The tests load texts by number and compare them with what the box code produced, so the
        // module has to be in place before they run.
        RESsetTextModule(module);
        GDI_init(nullptr, nullptr, 0, nullptr);
        GDIreadSystemFonts();
        // A copy of the whole table, so that TearDown can undo whatever single services a test
        // replaces.
        saved = SVCserviceTable();
    }
    void TearDown() override
    {
        // A test's replacement service may refer to that test's local variables, which are gone by
        // now, so the saved table comes back before anything else is shut down.
        SVCsetServices(saved);
        APPswitchState().serverMode = false;
        // Together with serverMode this is program-wide state. Left set, it would keep the boxes
        // of later tests from being shown.
        FLDtableDrawingCount = 0;
        GDI_term();
        // Unset before it is closed, so that no text lookup can reach a closed module.
        RESsetTextModule(nullptr);
        RESclose(module);
    }
    REStextModule* module = nullptr;
    SVCservices saved;
};

// Runs a function from inside the box's wait, through a timer of a window of its own.
struct Later {
    // Static because the window procedure is a lambda without captures and can reach nothing else.
    // As a result only one Later may exist at a time.
    static inline std::function<void()> job;
    os::Win win = 0;
    explicit Later(std::function<void()> f)
    {
        job = std::move(f);
        os::ClassInfo existing;
        // The window class outlasts the object, so a second Later finds it registered and uses it
        // again.
        if (!os::classFind("zarvoTestLater", existing)) {
            os::ClassInfo info;
            info.name = "zarvoTestLater";
            info.proc = [](os::Win w, uint32_t id, uintptr_t wp, intptr_t lp) -> intptr_t {
                if (id == os::msg::timer) {
                    // Stopped before the job runs, because the job may itself wait for messages
                    // and the timer could then start it a second time.
                    os::timerKill(w, 1);
                    if (job)
                        job();
                    return 0;
                }
                return os::winDefProc(w, id, wp, lp);
            };
            os::classRegister(info);
        }
        os::CreateInfo ci;
        ci.className = "zarvoTestLater";
        ci.style = os::ws::popup;
        win = os::winCreate(ci);
        // The 30 milliseconds only have to end after the box has opened. The timer message is
        // handled by the box's own message loop, as the test is blocked in the call by then.
        os::timerSet(win, 1, 30);
    }
    ~Later()
    {
        os::winDestroy(win);
        job = nullptr;
    }
};

// Button rectangles are relative to the box's client area, so this works only while a box is open.
os::Point centreOf(const WNDboxButton& b)
{
    return os::winClientToScreen(WNDmessageBoxWindow(),
                                 os::Point{(b.rect.left + b.rect.right) / 2, (b.rect.top + b.rect.bottom) / 2});
}

}  // namespace

TEST(MessageBoxFit, ButtonsGrowEvenlyToTheWidestWordAndTheBoxWidensWhenTheyPassItsEdge)
{
    // Builds buttons 75 wide at steps of 81, leaving gaps of 6. Starting at 50 they are 50 to 125,
    // 131 to 206 and 212 to 287.
    auto row = [](int n, int32_t first) {
        std::vector<WNDboxButton> b;
        for (int i = 0; i < n; i++)
            b.push_back({i + 1, os::Rect{first + i * 81, 40, first + i * 81 + 75, 63}, ""});
        return b;
    };
    struct Case {
        const char* name;
        int buttons;
        int32_t first, widest;
        // The left and right edge of each button after fitting, followed by the box's own left
        // edge and width.
        std::vector<std::pair<int32_t, int32_t>> edges;
        int32_t left, width;
    };
    // The numbers fit a button that needs its word's width plus 10. A word of 65 fits in 75, while
    // 70 needs 80, and growing equally on both sides makes that 81. In the last case two buttons
    // of 105 would begin at -20, so the box moves 22 to the left and widens by 44, from 300 to
    // 344, and the first button then begins at 2.
    const Case cases[] = {
        {"fits", 2, 50, 65, {{50, 125}, {131, 206}}, 0, 300},
        {"one grows on both sides", 1, 50, 70, {{47, 128}}, 0, 300},
        {"two grow outwards", 2, 50, 70, {{44, 125}, {131, 212}}, 0, 300},
        {"three grow and spread evenly", 3, 50, 77, {{32, 119}, {125, 212}, {218, 305}}, 0, 300},
        {"past the left edge", 2, 10, 95, {{2, 107}, {113, 218}}, -22, 344},
    };
    for (const auto& c : cases) {
        std::vector<WNDboxButton> b = row(c.buttons, c.first);
        int32_t left = 0, width = 300;
        WNDfitMessageBoxButtons(b, c.widest, left, width);
        ASSERT_EQ(b.size(), c.edges.size()) << c.name;
        for (size_t i = 0; i < b.size(); i++) {
            EXPECT_EQ(b[i].rect.left, c.edges[i].first) << c.name << " " << i;
            EXPECT_EQ(b[i].rect.right, c.edges[i].second) << c.name << " " << i;
        }
        EXPECT_EQ(left, c.left) << c.name;
        EXPECT_EQ(width, c.width) << c.name;
    }
}

TEST(MessageBoxIcons, EachIconNumberHasItsPictureAndOneTakesTheKindsOwn)
{
    struct {
        int icon, kind;
        uint32_t picture;
    } cases[] = {
        {0, WNDboxOk, 0},
        {1, WNDboxOk, WNDiconInformation},
        {1, WNDboxYesNo, WNDiconQuestion},
        {1, WNDboxNoYes, WNDiconQuestion},
        {16, WNDboxOk, WNDiconStop},
        {32, WNDboxOk, WNDiconQuestion},
        {48, WNDboxYesNo, WNDiconWarning},
        {64, WNDboxYesNo, WNDiconInformation},
        {7, WNDboxOk, WNDiconWarning},
    };
    // Only icon 1 depends on the kind of box, and 0 means no picture. The last case shows that a
    // number outside the known ones falls back to the warning.
    for (const auto& c : cases)
        EXPECT_EQ(WNDboxIconId(c.icon, c.kind), c.picture) << c.icon << " in kind " << c.kind;
}

TEST_F(MessageBoxes, LoneCarriageReturnsGetTheirLineFeedAndDoubleSlashesBreakLines)
{
    str255 text, out;
    // Covers a lone return, a return that already has its line feed and must not get a second one,
    // and the double slash.
    text.set("one\rtwo\r\nthree//four", STRtagOs);
    WNDmessageText(0, text, out);
    EXPECT_EQ(textOf(out), "one\r\ntwo\r\nthree\r\nfour");
    // With an empty text the message number supplies the words. Only their presence is checked,
    // because the wording belongs to the text module.
    WNDmessageText(1109, str15("", STRtagOs), out);
    EXPECT_FALSE(textOf(out).empty());  // the text of the number
}

TEST_F(MessageBoxes, WhileAWindowPaintsTheMessageGoesToTheTraceLogAndTheLogIsToldOnce)
{
    std::vector<std::string> traced;
    setKernelServices(&SVCservices::debugger, {.addTraceLine = [&](const strxxx& head, const strxxx& text, bool, bool) {
                          traced.push_back(textOf(head) + "|" + textOf(text));
                      }});
    EVTcreateMainQueue();
    // Any count above zero means a table is being drawn, so the calls below return at once without
    // opening a box.
    FLDtableDrawingCount = 1;
    str255 text;
    text.set("Saved", STRtagOs);
    const str15 caption("", STRtagOs);
    // With nobody to ask, the answer is the default of the kind: yes for WNDboxYesNo, no for
    // WNDboxNoYes. When cancelling is allowed, the third call reports no and cancelled instead.
    EXPECT_TRUE(WNDmessageBox(WNDboxYesNo, caption, 0, text, 0, 0, 0));
    EXPECT_FALSE(WNDmessageBox(WNDboxNoYes, caption, 0, text, 0, 0, 0));
    EXPECT_FALSE(WNDmessageBoxCancelled());
    EXPECT_FALSE(WNDmessageBox(WNDboxYesNo, caption, 0, text, 0, 0, 1));
    EXPECT_TRUE(WNDmessageBoxCancelled());
    FLDtableDrawingCount = 0;
    ASSERT_EQ(traced.size(), 3u);
    str255 head;
    RESloadString(1075, head);
    // The caption was empty, so text 1075 serves as the heading of the trace line.
    EXPECT_EQ(traced[0], textOf(head) + "|Saved");
    qeventqueue* q = EVTmainQueue();
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->hasCommand(ACMDreopenTraceLog));
    // Three messages were traced, yet the queue holds one command: a request that is already
    // waiting is not added again.
    EXPECT_EQ(q->count(), 1);
    EVTdeleteMainQueue();
}

TEST_F(MessageBoxes, InServerModeTheEventLogTakesTheMessageWithTheAnswerNobodyGave)
{
    const char* t = std::getenv("ZV_TEST_TMP");
    // The process number keeps test runs at the same time apart, and the directory has to be named
    // in the environment before the log is opened.
    fs::path dir = fs::path(t ? t : "/tmp") / ("msgbox-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    ::setenv("XDG_STATE_HOME", dir.c_str(), 1);
    ASSERT_TRUE(EVLOGopen());
    APPswitchState().serverMode = true;
    str255 text;
    text.set("Delete it?", STRtagOs);
    const str15 caption("", STRtagOs);
    struct Case {
        int kind;
        uint8_t cancel;
        bool answer, cancelled;
        const char* event;
    };
    // The order matters, since log line i is compared with case i. The event number follows the
    // kind alone: the last case allows Cancel and still expects the number of the second.
    const Case cases[] = {
        {WNDboxOk, 0, false, false, "3221225572"},    {WNDboxYesNo, 0, true, false, "3221225573"},
        {WNDboxNoYes, 0, false, false, "3221225574"}, {WNDboxYesNo, 1, false, true, "3221225573"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WNDmessageBox(c.kind, caption, 0, text, 0, 0, c.cancel), c.answer) << c.kind;
        EXPECT_EQ(WNDmessageBoxCancelled(), c.cancelled) << c.kind;
    }
    std::ifstream log(EVLOGpath());
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    EVLOGclose();
    ::unsetenv("XDG_STATE_HOME");
    // Removed before the checks on the lines, so a failed ASSERT does not leave the directory
    // behind.
    fs::remove_all(dir);
    ASSERT_EQ(lines.size(), 4u);
    str255 yes, no;
    RESloadString(3269, yes);
    RESloadString(3268, no);
    for (size_t i = 0; i < lines.size(); i++)
        EXPECT_NE(lines[i].find(cases[i].event), std::string::npos) << lines[i];
    // The answer follows the message after a tab, in the words of the text module, so yes and no
    // are loaded from there and not spelled out.
    EXPECT_NE(lines[1].find("Delete it?\t" + textOf(yes)), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("Delete it?\t" + textOf(no)), std::string::npos) << lines[2];
}

TEST_F(MessageBoxes, TheBoxAnswersItsKeysAndTheDefaultButtonOfItsKind)
{
    struct Case {
        const char* name;
        int kind;
        bool cancel;
        std::vector<int> keys;
        int answer;
    };
    // In the Tab case the buttons are Yes, No and Cancel: two tabs lead from Yes to Cancel and the
    // space bar presses it. In the last case Escape is ignored, the right arrow moves from Yes to
    // No, and Enter takes No.
    const Case cases[] = {
        {"Enter on OK", WNDboxOk, false, {os::vk::enter}, WNDidOk},
        {"Escape in an OK box", WNDboxOk, false, {os::vk::escape}, WNDidOk},
        {"Escape cancels", WNDboxOk, true, {os::vk::escape}, WNDidCancel},
        {"Yes is the default", WNDboxYesNo, false, {os::vk::enter}, WNDidYes},
        {"No is the default", WNDboxNoYes, false, {os::vk::enter}, WNDidNo},
        {"Tab moves on", WNDboxYesNo, true, {os::vk::tab, os::vk::tab, os::vk::space}, WNDidCancel},
        {"Escape does nothing without Cancel", WNDboxYesNo, false, {os::vk::escape, os::vk::right, os::vk::enter},
         WNDidNo},
    };
    for (const auto& c : cases) {
        // The keys are queued before the box opens, because the call does not return until the box
        // has been answered.
        for (int k : c.keys)
            os::inputKeyPress(k);
        EXPECT_EQ(WNDshowMessageBox(c.kind, false, c.cancel, "Go on?", "Orders"), c.answer) << c.name;
        EXPECT_EQ(WNDmessageBoxWindow(), 0u) << c.name;
    }
    // The letter alone answers the box, with no Enter after it.
    os::inputChar('n');
    EXPECT_EQ(WNDshowMessageBox(WNDboxYesNo, false, false, "Go on?", "Orders"), WNDidNo) << "the first letter";
}

TEST_F(MessageBoxes, AClickChoosesTheButtonItWasPressedAndReleasedOn)
{
    std::vector<WNDboxButton> seen;
    // Starts at -1, a value the refused box does not return, so the later check for 0 also proves
    // that the job ran.
    int nested = -1;
    Later later([&] {
        // A copy, because the checks at the end look at the buttons after the box has closed.
        seen = WNDmessageBoxButtons();
        // Called while the outer box is waiting. It must return 0 at once, without waiting for an
        // answer and without disturbing the box already open.
        nested = WNDshowMessageBox(WNDboxOk, false, false, "again", "");  // one box at a time
        ASSERT_EQ(seen.size(), 3u);
        // Aims at the middle button, No, which is neither the default nor Cancel, so the answer
        // can only come from the click.
        os::inputClick(centreOf(seen[1]));
    });
    EXPECT_EQ(WNDshowMessageBox(WNDboxYesNo, false, true, "Save the changes?//They are lost otherwise.", "Orders"),
              WNDidNo);
    EXPECT_EQ(nested, 0);
    // The buttons carry the locale's words, laid out left to right below the text.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].id, WNDidYes);
    EXPECT_EQ(seen[2].id, WNDidCancel);
    EXPECT_LT(seen[0].rect.right, seen[1].rect.left);
    EXPECT_LT(seen[1].rect.right, seen[2].rect.left);
    // All buttons share the width the widest word needs, even though their words differ in length.
    EXPECT_EQ(seen[0].rect.width(), seen[2].rect.width());
}
