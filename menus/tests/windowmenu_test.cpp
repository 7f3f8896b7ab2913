// The Window menu over window objects of the headless display: a line for each of the first nine
// titled visible windows (front first, the front one checked), the fixed lines of its texts
// before them, everything but the first fixed line disabled while the application is modal, the
// menu disabled without a titled window, and a chosen line bringing its window to the front.
#include "menus/windowmenu.h"

#include <memory>
#include <string>
#include <vector>

#include "core/strings.h"
#include "fields/tests/fixture.h"
#include "menus/menunums.h"
#include "menus/tests/fixture.h"
#include "os/display.h"
#include "platform/xwnd.h"
#include "windows/windowlist.h"

namespace {

class WindowMenu : public menutest::Menus, public fldtest::FieldHelpers {
protected:
    void SetUp() override
    {
        Menus::SetUp();
        fldtest::startDisplay();
    }
    void TearDown() override
    {
        XWNDcloseAll();
        XWNDfreePending();
        windows.clear();
        fldtest::stopDisplay();
        Menus::TearDown();
    }
    // A shown window with a title, now the front one.
    xwnd* titled(const std::string& title)
    {
        fldbasic* w = openWindow();
        xwnd* o = w->getWindowObject();
        XWNDsetTitle(o, str255(title.c_str(), STRtagOs));
        return o;
    }
    // The texts of the menu's lines and, by command, whether they are enabled and checked.
    std::vector<std::string> lines(qmenuref menu)
    {
        std::vector<std::string> out;
        for (int32_t command = 0; MENUnextCommand(menu, command);)
            out.push_back(MENUgetText(menu, command) + (MENUisChecked(menu, command) ? " *" : "") +
                          (MENUisCommandEnabled(menu, command) ? "" : " -"));
        return out;
    }
};

TEST_F(WindowMenu, ListsTheTitledWindowsFrontFirstWithTheFrontOneChecked)
{
    titled("Orders");
    titled("");
    titled("Customers");
    qmenuref menu = make(MENUwindow);
    EXPECT_FALSE(WINMENUbuild(menu, false));
    EXPECT_EQ(lines(menu), (std::vector<std::string>{"&1 Customers *", "&2 Orders"}));
    EXPECT_FALSE(WINMENUbuild(menu, true));
}

TEST_F(WindowMenu, ShowsNineOfTwelveWindowsAfterTheFixedLines)
{
    texts[WINMENUfirstFixedText] = "&Arrange 21";
    texts[WINMENUfirstFixedText + 1] = "&Close 42";
    texts[WINMENUfirstFixedText + 2] = "";
    for (int n = 1; n <= 12; ++n)
        titled("W" + std::to_string(n));
    qmenuref menu = make(MENUwindow);
    WINMENUbuild(menu, false);
    std::vector<std::string> got = lines(menu);
    ASSERT_EQ(got.size(), 11u);
    EXPECT_EQ(got[0], "&Arrange");
    EXPECT_EQ(got[2], "&1 W12 *");
    EXPECT_EQ(got[10], "&9 W4");
}

TEST_F(WindowMenu, WhileModalOnlyTheFirstFixedLineStaysEnabled)
{
    texts[WINMENUfirstFixedText] = "&Arrange 21";
    texts[WINMENUfirstFixedText + 1] = "&Close 42";
    titled("Orders");
    modal = true;
    qmenuref menu = make(MENUwindow);
    WINMENUbuild(menu, false);
    EXPECT_EQ(lines(menu), (std::vector<std::string>{"&Arrange", "&Close -", "&1 Orders * -"}));
}

TEST_F(WindowMenu, IsDisabledWithoutATitledWindowAndFollowsTheWindows)
{
    MENUhostHooks().fillBuiltin = WINMENUfillBuiltin;
    qmenuref menu;
    MENUloadBuiltin(menu, MENUwindow, 0);
    EXPECT_TRUE(WINMENUbuild(menu, true));
    EXPECT_FALSE(MENUisCommandEnabled(menu, 0));
    titled("Orders");
    WINMENUupdate();
    EXPECT_TRUE(MENUisCommandEnabled(menu, 0));
    MENUrebuild(menu);
    EXPECT_EQ(lines(menu), (std::vector<std::string>{"&1 Orders *"}));
    MENUrelease(menu);
}

TEST_F(WindowMenu, AChosenLineBringsItsWindowToTheFrontAndOneBeyondBeeps)
{
    xwnd* orders = titled("Orders");
    xwnd* customers = titled("Customers");
    ASSERT_EQ(XWNDtopWindow(), customers);
    EXPECT_EQ(WINMENUselect(WINMENUfirstCommand + 1, false), 0);
    EXPECT_EQ(XWNDtopWindow(), orders);
    const uint32_t beeps = os::displayBeepCount();
    EXPECT_EQ(WINMENUselect(WINMENUfirstCommand + 2, false), 1);
    EXPECT_EQ(WINMENUselect(WINMENUlistCommand, false), 1);
    EXPECT_EQ(os::displayBeepCount(), beeps + 2);
    EXPECT_EQ(XWNDtopWindow(), orders);
}

}  // namespace
