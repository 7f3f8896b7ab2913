// The menu bar field of a window: at most 24 titles laid out from the left, Left and Right
// walking round them while a menu is open, Right opening a submenu where the line has one, a
// chosen line's command queued, and a title the window refuses ending the menu mode.
#include "menus/menubarfield.h"

#include "core/queue.h"
#include "fields/services.h"
#include "fields/tests/fixture.h"
#include "menus/tests/fixture.h"
#include "os/input.h"
#include "platform/gdifonts.h"

namespace {

class MenuBarField : public menutest::Menus, public fldtest::FieldHelpers {
protected:
    void SetUp() override
    {
        Menus::SetUp();
        savedCore = SVCserviceTable();
        savedPlatform = PLATserviceTable();
        FLDprovideServices();  // the field layer makes the windows' root windows
        fldtest::startDisplay();
        GDIreadSystemFonts();
        menutest::changeServices([&](MNUservices& s) { s.measure = MENUmeasureText; });
        window = openWindow(qrect{10, 10, 409, 209});
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.kind = FLDkindMenuBar;
        rec.number = 1;
        rec.rect = qrect{0, 0, 399, 19};
        bar = new FLDmenuBar(&rec);
        bar->updateFlags |= FLDuClassField;
        bar->setDefaults();
        bar->createWindow(rec);
        bar->notify = [this](int code) { notes.push_back(code); };
    }
    void TearDown() override
    {
        windows.clear();  // the bar goes with its window
        fldtest::stopDisplay();
        SVCsetServices(savedCore);
        PLATsetServices(savedPlatform);
        Menus::TearDown();
    }
    // A title whose menu has one line of command base + title number.
    qmenuref title(int n, int32_t base = 100)
    {
        qmenuref m = make(7000 + n, {{base + n, "&Line"}});
        MENUsetTitle(m, "M&" + std::to_string(n));
        MENUsetItemObject(m, 0, new menutest::Factory(&made));
        EXPECT_TRUE(bar->addMenu(m));
        const qmenuref held = m;  // the bar keeps the menu
        MENUrelease(m);
        return held;
    }
    bool queued(int32_t command) { return EVTmainQueue()->hasCommand(command); }

    SVCservices savedCore;
    PLATservices savedPlatform;
    fldtest::RecWindow* window = nullptr;
    FLDmenuBar* bar = nullptr;
    std::vector<int> notes;
    int made = 0;
};

}  // namespace

TEST_F(MenuBarField, TitlesLieSideBySideAndATwentyFifthIsIgnored)
{
    for (int i = 1; i <= FLDmenuBarTitles; i++)
        title(i);
    qmenuref extra = make(7100, {{1, "&Extra"}});
    EXPECT_FALSE(bar->addMenu(extra));
    EXPECT_EQ(bar->titleCount(), FLDmenuBarTitles);
    EXPECT_EQ(bar->titleEdges(1).first, 2);
    EXPECT_EQ(bar->titleEdges(1).second - bar->titleEdges(1).first, MENUmeasureText("M1", 0) + 12);
    EXPECT_EQ(bar->titleEdges(2).first, bar->titleEdges(1).second);
    EXPECT_EQ(bar->titleAt(qpoint{bar->titleEdges(2).first, 5}), 2);
    EXPECT_EQ(bar->titleAt(qpoint{1, 5}), 0);
}

TEST_F(MenuBarField, LeftAndRightWalkRoundTheTitlesAndAChosenLineIsQueued)
{
    for (int i = 1; i <= 3; i++)
        title(i);
    // Right on the last title's menu opens the first's; Enter chooses its line.
    os::inputKeyPress(os::vk::right);
    os::inputKeyPress(os::vk::enter);
    EXPECT_TRUE(bar->openTitle(3));
    EXPECT_TRUE(queued(101));
    EXPECT_FALSE(bar->inMenuMode());
    EXPECT_EQ(notes, (std::vector<int>{FLDmenuBarEnter, FLDmenuBarLeave}));
    EVTmainQueue()->clear();
    // Left on the first goes to the last.
    os::inputKeyPress(os::vk::left);
    os::inputKeyPress(os::vk::enter);
    EXPECT_TRUE(bar->openTitle(1));
    EXPECT_TRUE(queued(103));
    EVTmainQueue()->clear();
    // Escape leaves the menus with nothing chosen.
    os::inputKeyPress(os::vk::escape);
    EXPECT_FALSE(bar->openTitle(2));
    EXPECT_EQ(EVTmainQueue()->count(), 0);
}

TEST_F(MenuBarField, RightOnALineWithASubmenuOpensItInstead)
{
    qmenuref first = title(1);
    title(2);
    qmenuref sub = make(7200, {{301, "&Inner"}});
    MENUsetItemObject(sub, 0, new menutest::Factory(&made));
    MENUappendLine(first, 150, "&More");
    MENUsetSubmenu(first, 150, sub);
    os::inputKeyPress(os::vk::down);
    os::inputKeyPress(os::vk::down);  // past Line to More
    os::inputKeyPress(os::vk::right);
    os::inputKeyPress(os::vk::enter);
    EXPECT_TRUE(bar->openTitle(1));
    EXPECT_TRUE(queued(301));
    EXPECT_FALSE(queued(102));
}

TEST_F(MenuBarField, ATitleTheWindowRefusesEndsTheMenuMode)
{
    for (int i = 1; i <= 3; i++)
        title(i);
    std::vector<int> asked;
    bar->mayOpen = [&](int t) {
        asked.push_back(t);
        return t != 2;
    };
    os::inputKeyPress(os::vk::right);  // towards the refused title
    os::inputKeyPress(os::vk::enter);
    EXPECT_FALSE(bar->openTitle(1));
    EXPECT_EQ(asked, (std::vector<int>{1, 2}));
    EXPECT_FALSE(bar->inMenuMode());
    EXPECT_EQ(bar->openTitleNumber(), 0);
    EXPECT_EQ(notes, (std::vector<int>{FLDmenuBarEnter, FLDmenuBarLeave}));
    os::inputFlush();
}

TEST_F(MenuBarField, AShortcutOfALineChoosesItUnlessItsTitleIsRefused)
{
    title(1);
    qmenuref second = title(2);
    const qkey ctrlK = qkey::qkeyChar('K', false, false, true);
    MENUappendLine(second, 250, "&Keep", ctrlK);
    EXPECT_EQ(menutest::commandOf(bar->shortcutCommand(ctrlK)), 250);
    EXPECT_EQ(bar->shortcutCommand(qkey::qkeyChar('J', false, false, true)), nullptr);
    // The key down is taken and the line's command queued.
    EXPECT_TRUE(bar->keyEvent(FLDgetHwnd(bar), FLDmKeyDown, ctrlK, true));
    EXPECT_TRUE(queued(250));
    EVTmainQueue()->clear();
    // A title the window refuses keeps its shortcuts to itself.
    bar->mayOpen = [](int t) { return t != 2; };
    EXPECT_EQ(bar->shortcutCommand(ctrlK), nullptr);
    EXPECT_FALSE(bar->keyEvent(FLDgetHwnd(bar), FLDmKeyDown, ctrlK, true));
    EXPECT_EQ(EVTmainQueue()->count(), 0);
}
