// On a real display: a person clicks a menu bar title (through the XTEST extension of a private X
// server), moves through the menu with the arrow keys and chooses a line with Return; the line's
// command runs. Skipped where Xvfb is not installed.
#include <cstdlib>
#include <memory>

#include "menus/tests/popup_fixture.h"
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
    MENUstateHooks().statusBar = [&](const std::string&) {
        shown = shown || (MENUpopupLevels() == 1 && os::x11WindowOf(MENUpopupWindow(0)) != 0);
    };
    person->clickAt(int16_t(title.left + 6), int16_t(title.top + 6));
    for (uint32_t key : {keyDown, keyDown, keyReturn})
        ASSERT_TRUE(person->press(key)) << "no key for " << key;
    ASSERT_TRUE(runUntil([&] { return !ran.empty(); }));
    EXPECT_EQ(ran, (std::vector<int32_t>{13}));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(MENUpopupShown());
}

}  // namespace
