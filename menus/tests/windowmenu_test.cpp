// The Window menu over window objects of the headless display: a line for each of the first nine
// titled visible windows (front first, the front one checked), the fixed lines of its texts
// before them, everything but the first fixed line disabled while the application is modal, the
// menu disabled without a titled window, a chosen line bringing its window to the front, and the
// last line opening the list of every window.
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
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "listfields/listbase.h"
#include "platform/wndcomponents.h"
#include "windows/dialogfields.h"
#include "windows/services.h"
#include "windows/windowlist.h"

namespace {

class WindowMenu : public menutest::Menus, public fldtest::FieldHelpers {
protected:
    void SetUp() override
    {
        Menus::SetUp();
        fldtest::startDisplay();
        // Each test gives the fixed lines it needs; the text module's own are looked at once.
        texts[WINMENUfirstFixedText] = "";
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
    EXPECT_EQ(lines(menu), (std::vector<std::string>{"&1 Customers *", "&2 Orders", "&More windows..."}));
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
    ASSERT_EQ(got.size(), 12u);
    EXPECT_EQ(got[0], "&Arrange");
    EXPECT_EQ(got[2], "&1 W12 *");
    EXPECT_EQ(got[10], "&9 W4");
    EXPECT_EQ(got[11], "&More windows...");
}

TEST_F(WindowMenu, WhileModalOnlyTheFirstFixedLineStaysEnabled)
{
    texts[WINMENUfirstFixedText] = "&Arrange 21";
    texts[WINMENUfirstFixedText + 1] = "&Close 42";
    texts[WINMENUfirstFixedText + 2] = "";
    titled("Orders");
    modal = true;
    qmenuref menu = make(MENUwindow);
    WINMENUbuild(menu, false);
    EXPECT_EQ(lines(menu), (std::vector<std::string>{"&Arrange", "&Close -", "&1 Orders * -", "&More windows... -"}));
}

TEST_F(WindowMenu, ItsOwnFixedLinesCloseWindowsAndPlaceTheWindowBar)
{
    texts.erase(WINMENUfirstFixedText);
    titled("Orders");
    qmenuref menu = make(MENUwindow);
    WINMENUbuild(menu, false);
    std::vector<int32_t> commands;
    for (int32_t command = 0; MENUnextCommand(menu, command);)
        commands.push_back(command);
    EXPECT_EQ(commands, (std::vector<int32_t>{47, 48, 681, 682, 683, WINMENUfirstCommand, WINMENUlistCommand}));
    EXPECT_EQ(MENUgetText(menu, 48), "Close &all windows");
    // A separator parts the fixed lines from the windows.
    EXPECT_EQ(MENUgetLineCount(menu), 9);
    EXPECT_EQ(MENUcommandOfLine(menu, 7), 0);
}

TEST_F(WindowMenu, IsDisabledWithoutATitledWindowAndFollowsTheWindows)
{
    menutest::changeServices([&](MNUservices& s) { s.fillBuiltin = WINMENUfillBuiltin; });
    qmenuref menu;
    MENUloadBuiltin(menu, MENUwindow, 0);
    EXPECT_TRUE(WINMENUbuild(menu, true));
    EXPECT_FALSE(MENUisCommandEnabled(menu, 0));
    titled("Orders");
    WINMENUupdate();
    EXPECT_TRUE(MENUisCommandEnabled(menu, 0));
    MENUrebuild(menu);
    EXPECT_EQ(lines(menu), (std::vector<std::string>{"&1 Orders *", "&More windows..."}));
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
    EXPECT_EQ(WINMENUselect(WINMENUfirstCommand - 1, true), 1);
    EXPECT_EQ(os::displayBeepCount(), beeps + 2);
    EXPECT_EQ(XWNDtopWindow(), orders);
}

TEST_F(WindowMenu, ItsLastLineOpensTheListOfAllWindowsWhoseTenthLineBringsTheTenthForward)
{
    std::vector<xwnd*> opened;
    for (int n = 1; n <= 12; ++n)
        opened.push_back(titled("W" + std::to_string(n)));
    qmenuref menu = make(MENUwindow);
    WINMENUbuild(menu, false);
    std::vector<std::string> got = lines(menu);
    ASSERT_EQ(got.size(), 10u);
    EXPECT_TRUE(MENUisCommandEnabled(menu, WINMENUlistCommand));

    const WINservices saved = WINserviceTable();
    WINservices s = saved;
    s.openWindowList = WINMENUopenList;
    WINsetServices(s);
    EXPECT_EQ(WINMENUselect(WINMENUlistCommand, false), 0);
    xwnd* list = XWNDtopWindow();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->id, WINLISTwindowId);
    fldlist* l = LSTasList(WNDfieldByNumber(list->rootField, 1));
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->getLineCount(), 12);
    EXPECT_EQ(l->getLineText(1), "W12");
    EXPECT_EQ(l->getLineText(10), "W3");
    EXPECT_EQ(l->getCurrentLine(), 1);
    // It cannot be made smaller than it opened.
    const qrect opening = XWNDwindowRectOf(list->window, false, true);
    WNDminMaxInfo info{};
    list->rootField->eventProc(list->window, os::msg::getMinMaxInfo, 0, reinterpret_cast<intptr_t>(&info), 0);
    EXPECT_EQ(info.minTrackSize.x, opening.right - opening.left);
    EXPECT_EQ(info.minTrackSize.y, opening.bottom - opening.top);

    l->setCurrentLine(10, true);
    fldevent click(FLDevClick, l, nullptr, nullptr, FLDgetHwnd(l), true, 0, nullptr);
    qevent* out = nullptr;
    list->rootField->handleChildEvent(l, click, out);
    EXPECT_EQ(XWNDtopWindow(), opened[2]);
    bool listed = false;
    for (xwnd* o = nullptr; XWNDnextWindow(o);)
        listed = listed || (o->id == WINLISTwindowId && XWNDisVisible(o));
    EXPECT_FALSE(listed);
    WINsetServices(saved);
}

}  // namespace
