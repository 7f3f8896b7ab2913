// The menu bar of a window: its installed menus list (standard menus by name or number, names
// that name nothing skipped, the same list twice changing nothing), titles disabled one by one
// through removals and moves, the titles laid out from their whole text, and no tab stop.
#include "menus/windowmenubar.h"

#include "fields/services.h"
#include "fields/tests/fixture.h"
#include "menus/tests/fixture.h"
#include "menus/toolbarfield.h"
#include "platform/wndcomponents.h"
#include "platform/gdifonts.h"
#include "platform/wnd.h"

namespace {

class WindowMenuBar : public menutest::Menus, public fldtest::FieldHelpers {
protected:
    void SetUp() override
    {
        Menus::SetUp();
        savedCore = SVCserviceTable();
        savedPlatform = PLATserviceTable();
        FLDprovideServices();
        fldtest::startDisplay();
        GDIreadSystemFonts();
        window = openWindow(qrect{10, 10, 409, 209});
        bar = static_cast<fldwindowmenubar*>(MENUnewWindowMenuBar(window, FLDbarLineSingle, ""));
        ASSERT_NE(bar, nullptr);
    }
    void TearDown() override
    {
        windows.clear();
        fldtest::stopDisplay();
        SVCsetServices(savedCore);
        PLATsetServices(savedPlatform);
        Menus::TearDown();
    }
    SVCservices savedCore;
    PLATservices savedPlatform;
    fldtest::RecWindow* window = nullptr;
    fldwindowmenubar* bar = nullptr;
};

}  // namespace

TEST_F(WindowMenuBar, StandardMenusAreInstalledByNameOrNumberAndTheListReadsBackByName)
{
    EXPECT_EQ(bar->number, FLDwindowMenuBarNumber);
    EXPECT_EQ(bar->kind, FLDkindMenuBar);
    // Across the top of its window, as high as a menu bar.
    qrect r, client;
    FLDgetRectInParent(bar, r);
    // Its window stands beside the fields' window, in the host that lays both out.
    WNDgetClientRect(WNDcomponentHostOf(FLDgetHwnd(window)), &client);
    EXPECT_EQ(std::vector<int32_t>({r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1}),
              std::vector<int32_t>({0, 0, client.right - client.left + 1, GDImenuBarHeight}));
    struct Case {
        const char* list;
        const char* reads;
    } cases[] = {
        {"*File", "*File"},
        {"*file , *Help", "*File,*Help"},
        {"*102,*117", "*File,*Help"},
        // Twice the same, a menu class that has no instance, a standard menu that a window may not
        // install (103), a number out of range and an empty name: all skipped.
        {"*Edit,*Edit,SomeClass,*103,*99,,*Window", "*Edit,*Window"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(bar->setMenuList(c.list)) << c.list;
        EXPECT_EQ(bar->buildList(), c.reads) << c.list;
        EXPECT_EQ(bar->menuList(), c.list);
    }
    EXPECT_EQ(MENUbuiltinFlags(103), 2);
    EXPECT_EQ(MENUbuiltinFlags(107), 6);
    EXPECT_EQ(MENUbuiltinFlags(108), 5);
}

TEST(BuiltinMenuFlags, EveryRowOfTheTableAndTheModeToolbarsAll)
{
    const struct {
        int32_t menu, flags;
    } rows[] = {{101, 0x7fff}, {113, 0x7fff}, {117, 0x7fff}, {19130, 0x7fff}, {103, 2}, {105, 2},
                {107, 6},      {6000, 6},     {102, 5},      {19115, 5},      {0, 5}};
    for (const auto& r : rows)
        EXPECT_EQ(MENUbuiltinFlags(r.menu), r.flags) << r.menu;
}

TEST_F(WindowMenuBar, TheSameListAgainChangesNothing)
{
    bar->setMenuList("*File,*Edit");
    const int32_t first = bar->titleRef(1);
    bar->setTitleEnabled(2, false, false);
    bar->setMenuList("*File,*Edit");
    EXPECT_EQ(bar->titleCount(), 2);
    EXPECT_EQ(bar->titleRef(1), first);
    EXPECT_FALSE(bar->isTitleEnabled(2));  // not made again
    bar->setMenuList("*Edit");
    EXPECT_EQ(bar->titleCount(), 1);
    EXPECT_TRUE(bar->isTitleEnabled(1));  // a new list starts with every title enabled
}

TEST_F(WindowMenuBar, DisabledBitsFollowTheirTitlesThroughRemovalsAndMoves)
{
    bar->setMenuList("*File,*Edit,*Help");
    bar->setTitleEnabled(3, false, false);
    bar->removeTitle(2);
    ASSERT_EQ(bar->titleCount(), 2);
    EXPECT_TRUE(bar->isTitleEnabled(1));
    EXPECT_FALSE(bar->isTitleEnabled(2));
    EXPECT_EQ(bar->buildList(), "*File,*Help");

    bar->setMenuList("*File,*Edit,*Help");  // the held list followed the removal: this is new
    EXPECT_EQ(bar->titleCount(), 3);
    bar->setTitleEnabled(1, false, false);
    bar->moveTitle(3, 1, true);
    EXPECT_EQ(bar->buildList(), "*Help,*File,*Edit");
    EXPECT_TRUE(bar->isTitleEnabled(1));
    EXPECT_FALSE(bar->isTitleEnabled(2));
    EXPECT_TRUE(bar->isTitleEnabled(3));
    bar->moveTitle(0, 99, true);  // clamped: the first title moves to the end
    EXPECT_EQ(bar->buildList(), "*File,*Edit,*Help");
    EXPECT_FALSE(bar->isTitleEnabled(1));
    EXPECT_FALSE(bar->isTitleEnabled(0));
    EXPECT_FALSE(bar->isTitleEnabled(4));
    EXPECT_FALSE(bar->setTitleEnabled(4, false, false));
}

TEST_F(WindowMenuBar, TitlesAreLaidOutFromTheirWholeTextAndAreAtMostTwentyFour)
{
    bar->setMenuList("*File,*Help");
    // The whole title is measured, the "&" too.
    EXPECT_EQ(bar->titleEdges(1), std::make_pair(2, 2 + MENUmeasureText("&File", 0) + 12));
    EXPECT_EQ(bar->titleEdges(2).first, bar->titleEdges(1).second);
    EXPECT_EQ(bar->titleText(2), "&Help");
    bar->setTitleText(2, "&Hilfe und mehr", true);
    EXPECT_EQ(bar->titleEdges(2).second - bar->titleEdges(2).first, MENUmeasureText("&Hilfe und mehr", 0) + 12);
    // A full bar takes no 25th title.
    for (int i = bar->titleCount(); i < FLDmenuBarTitles; ++i) {
        qmenuref m = make(7000 + i, {{100 + i, "&Line"}});
        EXPECT_TRUE(bar->addMenu(m));
        MENUrelease(m);
    }
    qmenuref extra = make(7100, {{1, "&Extra"}});
    EXPECT_FALSE(bar->addMenu(extra));
    MENUrelease(extra);
    EXPECT_EQ(bar->titleCount(), FLDmenuBarTitles);
    EXPECT_EQ(fldwindowmenubar::bottomMargin(FLDbarLineSingle, 5), 1);
    EXPECT_EQ(fldwindowmenubar::bottomMargin(FLDbarLineLightDark, 5), 2);
    EXPECT_EQ(fldwindowmenubar::bottomMargin(FLDbarLineNone, 5), 5);
}

TEST_F(WindowMenuBar, NeitherTheBarNorADockingAreaIsATabStop)
{
    // Tab walks the window's own fields; the bar and the toolbars stay reachable by the mouse.
    EXPECT_FALSE(bar->canDoCommand(FLDevTab));
    EXPECT_TRUE(bar->canDoCommand(FLDevMouseDown) || !FLDgetHwnd(bar));
    fldbasic* area = TOOLnewDockingArea(window, 0, "", nullptr);
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->canDoCommand(FLDevTab));
}
