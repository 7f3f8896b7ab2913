// The menu bar of a window: its installed menus list (standard menus by name or number, names
// that name nothing skipped, the same list twice changing nothing), titles disabled one by one
// through removals and moves, the titles laid out from their whole text, and no tab stop; a
// built-in toolbar in a window's own toolbar field, whose controls send their commands to that
// window.
#include "menus/windowmenubar.h"

#include "core/queue.h"
#include "core/queuekinds.h"
#include "fields/services.h"
#include "fields/tests/fixture.h"
#include "menus/tests/fixture.h"
#include "menus/services.h"
#include "menus/toolbarfield.h"
#include "platform/wndcomponents.h"
#include "platform/gdifonts.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"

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

namespace {

// A window that notes the commands sent to it (message 1031), and answers that it took them
// when it takes commands.
class CommandWindow : public fldtest::RecWindow {
public:
    using RecWindow::RecWindow;
    std::vector<intptr_t> commands;
    bool takes = true;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        if (message == qsendmsgevent::message && lp) {
            commands.push_back(reinterpret_cast<const intptr_t*>(lp)[0]);
            if (takes)
                return 1;
        }
        return RecWindow::eventProc(win, message, wp, lp, flag);
    }
};

class WindowToolbar : public WindowMenuBar {
protected:
    CommandWindow* commandWindow(qrect r)
    {
        FLDCREATE rec;
        rec.kind = FLDkindWindow;
        windows.push_back(std::make_unique<CommandWindow>(&rec));
        auto* w = static_cast<CommandWindow*>(windows.back().get());
        w->setDefaults();
        xwnd* o = XWNDcreateAt(new xwnd, w, &r, 0x100, 0);
        XWNDshow(o, 1);
        XWNDbringToFront(o, 1, 0);
        return w;
    }
    // A click on the control as the mouse gives it: pressed and released over its middle.
    static void click(toolobject& c)
    {
        const qpoint p{(c.rect.left + c.rect.right) / 2, (c.rect.top + c.rect.bottom) / 2};
        c.toolbar->mouseDown(p, false);
        c.toolbar->mouseUp(p);
    }
};

// The text editor's toolbar as the field layer builds it: bold, italic, underline, then the
// three justifications (commands 6 to 8).
constexpr int32_t editorToolbar = 14270;

TEST_F(WindowToolbar, ABuiltInControlSendsItsCommandToTheWindowItSitsInNotToTheFrontOne)
{
    CommandWindow* mine = commandWindow(qrect{20, 20, 419, 219});
    auto* area = dynamic_cast<fldtoolbar*>(TOOLnewBuiltinToolbar(mine, editorToolbar, false));
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->area.shown.size(), 1u);
    CommandWindow* front = commandWindow(qrect{30, 30, 429, 229});
    std::vector<int32_t> application;
    MNUservices h = MNUserviceTable();
    h.toolbarCommand = [&](int32_t command) { application.push_back(command); };
    MNUsetServices(h);

    toolobject* bold = area->area.TOOLFLDfindControlById(1);
    toolobject* centre = area->area.TOOLFLDfindControlById(7);
    ASSERT_NE(bold, nullptr);
    ASSERT_NE(centre, nullptr);
    click(*bold);
    click(*centre);  // a radio button: through its group
    // Queued: the window hears them once the mouse is done.
    EXPECT_TRUE(mine->commands.empty());
    EVTmainQueue()->process();
    EXPECT_EQ(mine->commands, (std::vector<intptr_t>{1, 7}));
    EXPECT_TRUE(front->commands.empty());
    EXPECT_TRUE(application.empty());

    // A window that does not take it lets it go on as the application command it is.
    mine->takes = false;
    click(*bold);
    EXPECT_TRUE(application.empty());
    EVTmainQueue()->process();
    EXPECT_EQ(mine->commands, (std::vector<intptr_t>{1, 7, 1}));
    EXPECT_EQ(application, (std::vector<int32_t>{1}));
    application.clear();

    // A built-in toolbar of the frame's docking area still sends application commands.
    std::unique_ptr<toolwindow> held;  // goes after the area that holds it
    toolbarfld frameArea(TOOLposTop, 0, TOOLFLDkindArea);
    toolwindow* t = frameArea.TOOLFLDcreateToolbar(TOOLWINrecord{&frameArea, nullptr, nullptr, editorToolbar}, held,
                                                   nullptr, nullptr, false);
    ASSERT_NE(t, nullptr);
    t->TOOLCTLsendClickEvent(*t->TOOLWINcontrolById(2));
    EXPECT_EQ(application, (std::vector<int32_t>{2}));
    EVTmainQueue()->process();
    EXPECT_TRUE(front->commands.empty());
    EXPECT_EQ(mine->commands.size(), 3u);
}

TEST_F(WindowToolbar, TheWindowShowsItsStateOnTheControlsByCommand)
{
    CommandWindow* mine = commandWindow(qrect{20, 20, 419, 219});
    fldbasic* area = TOOLnewBuiltinToolbar(mine, editorToolbar, true);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(TOOLdockingSide(area), TOOLposBottom);
    auto* italic = dynamic_cast<toolcheck*>(static_cast<fldtoolbar*>(area)->area.TOOLFLDfindControlById(2));
    auto* right = dynamic_cast<toolradio*>(static_cast<fldtoolbar*>(area)->area.TOOLFLDfindControlById(8));
    auto* left = dynamic_cast<toolradio*>(static_cast<fldtoolbar*>(area)->area.TOOLFLDfindControlById(6));
    ASSERT_TRUE(italic && right && left);
    EXPECT_TRUE(TOOLsetWindowControl(area, 2, 1));
    EXPECT_TRUE(italic->checked);
    EXPECT_TRUE(TOOLsetWindowControl(area, 2, 0));
    EXPECT_FALSE(italic->checked);
    EXPECT_TRUE(TOOLsetWindowControl(area, 8, 1));
    EXPECT_TRUE(right->checked);
    EXPECT_TRUE(TOOLsetWindowControl(area, 6, 1));
    EXPECT_TRUE(left->checked);
    EXPECT_FALSE(right->checked);  // one justification at a time
    EXPECT_FALSE(TOOLsetWindowControl(area, 99, 1));
    EXPECT_FALSE(TOOLsetWindowControl(nullptr, 2, 1));
}

}  // namespace
