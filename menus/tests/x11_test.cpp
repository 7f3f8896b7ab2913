// On a real display: a person clicks a menu bar title (through the XTEST extension of a private X
// server), moves through the menu with the arrow keys and chooses a line with Return; the line's
// command runs. A pointer resting over a control brings up its tip as a window of its own, and a
// key takes it away. Skipped where Xvfb is not installed.
#include <cstdlib>
#include <memory>

#include "menus/tests/popup_fixture.h"
#include "menus/tooltip.h"
#include "menus/toolwindow.h"
#include "os/tests/xtestperson.h"
#include "os/tests/xvfb.h"
#include "os/x11display.h"

namespace {

xtest::PrivateXServer* server = nullptr;
std::string why;

class MenusOnX11 : public menutest::Shown {
protected:
    static void SetUpTestSuite()
    {
        server = xtest::startSuiteServer(why);
    }
    static void TearDownTestSuite()
    {
        xtest::stopSuiteServer(server);
    }
    void SetUp() override
    {
        if (!server)
            GTEST_SKIP() << "no private X server: " << why;
        std::string error;
        ASSERT_TRUE(os::x11Open(server->display().c_str(), error)) << error;
        Shown::SetUp();
        person = std::make_unique<xtest::Person>(server->display());
    }
    void TearDown() override
    {
        if (!server)
            return;
        person.reset();
        Shown::TearDown();
        os::displayStop();
    }
    std::unique_ptr<xtest::Person> person;
};

constexpr uint32_t keyDown = 0xFF54, keyReturn = 0xFF0D;

TEST_F(MenusOnX11, AClickOnABarTitleOpensItsMenuAndTheKeysRunALine)
{
    openFrame();
    os::Rect title;
    ASSERT_TRUE(runUntil([&] { return os::x11WindowOf(frame) != 0 && MENUbarTitleRect(frame, 0, title); }));
    os::x11RoundTrip();
    runUntil([] { return false; }, 100);
    // Opened by the click, the menu shows as a window of its own on the X server.
    bool shown = false;
    menutest::changeServices([&](MNUservices& s) {
        s.statusBar = [&](const std::string&) {
            shown = shown || (MENUpopupLevels() == 1 && os::x11WindowOf(MENUpopupWindow(0)) != 0);
        };
    });
    person->clickAt(int16_t(title.left + 6), int16_t(title.top + 6));
    for (uint32_t key : {keyDown, keyDown, keyReturn})
        ASSERT_TRUE(person->press(key)) << "no key for " << key;
    ASSERT_TRUE(runUntil([&] { return !ran.empty(); }));
    EXPECT_EQ(ran, (std::vector<int32_t>{13}));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(MENUpopupShown());
}

// A window with one control (client 20,20 to 80,50) that asks for its tip as a field does: on
// every mouse move, in screen coordinates (the test has no frame window).
intptr_t controlProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    if (message == os::msg::mouseMove) {
        os::Point screen = os::winClientToScreen(win, os::Point{int16_t(lp & 0xFFFF), int16_t((lp >> 16) & 0xFFFF)});
        os::Point corner = os::winClientToScreen(win, os::Point{20, 20});
        TOOLTIPrequest r;
        r.hasTooltip = true;
        r.text = "Saves the invoice";
        r.rect = qrect{corner.x, corner.y, corner.x + 60, corner.y + 30};
        r.point = qpoint{corner.x, corner.y + 30 + TOOLTIPgap};
        bool over = screen.x >= r.rect.left && screen.x <= r.rect.right && screen.y >= r.rect.top &&
                    screen.y <= r.rect.bottom;
        TOOLTIPtrack(qpoint{screen.x, screen.y}, over ? &r : nullptr, false, win);
        return 0;
    }
    if (message == os::msg::keyDown)
        TOOLTIPframeInput(message);
    return os::winDefProc(win, message, wp, lp);
}

TEST_F(MenusOnX11, ATipShowsOverARestingPointerAsItsOwnWindowAndAKeyTakesItAway)
{
    os::ClassInfo existing;
    if (!os::classFind("ZvTipTestControl", existing)) {
        os::ClassInfo c;
        c.name = "ZvTipTestControl";
        c.proc = controlProc;
        c.background = 6;
        os::classRegister(c);
    }
    menutest::changeServices([](MNUservices& s) {
        s.frameClient = [] {
            os::Rect d = os::displayRect();
            return qrect{d.left, d.top, d.right - 1, d.bottom - 1};
        };
    });
    os::CreateInfo ci;
    ci.className = "ZvTipTestControl";
    ci.text = "Invoice";
    ci.style = os::ws::overlappedWindow;
    ci.x = 60, ci.y = 60, ci.width = 300, ci.height = 200;
    os::Win win = os::winCreate(ci);
    os::winShow(win, os::show::normal);
    os::focusSet(win);
    os::winUpdate(win);
    ASSERT_TRUE(runUntil([&] { return os::x11WindowOf(win) != 0; }));
    os::x11RoundTrip();
    runUntil([] { return false; }, 200);
    os::Point at = os::winClientToScreen(win, os::Point{40, 30});
    person->fake(XCB_MOTION_NOTIFY, 0, int16_t(at.x - 5), int16_t(at.y));
    person->fake(XCB_MOTION_NOTIFY, 0, int16_t(at.x), int16_t(at.y));
    auto shownOnX = [] {
        os::Win tip = TOOLTIP().tipWindow;
        return TOOLTIP().state == TOOLTIPshown && tip && os::winIsVisible(tip) && os::x11WindowOf(tip) != 0;
    };
    ASSERT_TRUE(runUntil(shownOnX)) << "the tip shows after the pointer rests";
    os::Rect r;
    ASSERT_TRUE(os::winRect(TOOLTIP().tipWindow, r));
    os::Point corner = os::winClientToScreen(win, os::Point{20, 20});
    EXPECT_EQ(r.left, corner.x);
    EXPECT_EQ(r.top, corner.y + 30 + TOOLTIPgap);
    ASSERT_TRUE(person->press(0xFF1B));  // Escape
    EXPECT_TRUE(runUntil([] { return TOOLTIP().state == TOOLTIPidle && !TOOLTIP().tipWindow; }));
    TOOLTIPhide(false);
    menutest::changeServices([](MNUservices& s) { s.frameClient = nullptr; });
    os::winDestroy(win);
}

}  // namespace
