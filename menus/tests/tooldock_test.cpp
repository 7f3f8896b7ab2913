// Docking areas and toolbar fields: thickness from the display options, placement, drops that push
// and wrap, removing the last toolbar, the area at a point, floating shapes and the toggle.
#include <cstdlib>
#include <filesystem>

#include "app/startup.h"
#include "core/config.h"
#include "core/file.h"
#include "menus/tests/fixture.h"
#include "menus/tests/toolsupport.h"

namespace tooltest {
namespace {

TEST_F(Toolbars, TheDefaultTopAreaIsOneRowOf27PixelsAndItsEdge)
{
    toolbarfld* top = TOOLDOCKfield(TOOLposTop);
    ASSERT_NE(top, nullptr);
    // The default options (3003): labels to the right of small icons.
    EXPECT_TRUE(top->options.showLabels);
    EXPECT_TRUE(top->options.labelsRight);
    EXPECT_FALSE(top->options.largeIcons);
    EXPECT_EQ(top->TOOLFLDrowSize(), 27);
    EXPECT_EQ(top->TOOLFLDedgeSize(), 2);
    EXPECT_EQ(top->TOOLFLDthickness(), 29);
    EXPECT_EQ(top->edgeFlags, TOOLedgeBottom);
    // Vertical areas never show labels to the right.
    EXPECT_FALSE(TOOLDOCKfield(TOOLposLeft)->options.labelsRight);
    // Areas start hidden and reserve nothing.
    EXPECT_FALSE(top->visible);
    EXPECT_EQ(GDIgetScreenRestriction(1), margins[1]);
}

TEST_F(Toolbars, AToolbarDockingInAnAreaShowsItAndReservesItsSide)
{
    toolbarfld* top = TOOLDOCKfield(TOOLposTop);
    toolwindow& t = buttons(2);
    ASSERT_TRUE(top->TOOLFLDdock(t, nullptr, nullptr, false));
    EXPECT_TRUE(top->visible);
    EXPECT_EQ(GDIgetScreenRestriction(1), 29);
    EXPECT_EQ(t.rect.left, 0);
    EXPECT_EQ(t.rect.top, 0);
    EXPECT_EQ(t.controls[0]->rect.left, 12);
    qrect r;
    EXPECT_EQ(TOOLDOCKareaRect(TOOLposTop, r), 29);
    EXPECT_EQ(r.bottom, 28);
    // The left area now starts below the top area.
    TOOLDOCKareaRect(TOOLposLeft, r);
    EXPECT_EQ(r.top, 29);
    // The only toolbar leaving hides the area and gives the side back.
    top->TOOLFLDremove(t, nullptr, nullptr, false);
    EXPECT_FALSE(top->visible);
    EXPECT_EQ(GDIgetScreenRestriction(1), 0);
    TOOLDOCKareaRect(TOOLposLeft, r);
    EXPECT_EQ(r.top, 0);
}

TEST_F(Toolbars, FirstFitPlacesToolbarsAlongTheRowThenInANewRow)
{
    client = qrect{0, 0, 199, 599};
    EXPECT_FALSE(TOOLDOCKhasToolbars());
    TOOLDOCKframeLayout(200, 600);
    toolbarfld* top = TOOLDOCKfield(TOOLposTop);
    toolwindow& a = buttons(3);  // 9 + 2 + 72 = 83 long
    toolwindow& b = buttons(3);
    toolwindow& c = buttons(3);
    top->TOOLFLDdock(a, nullptr, nullptr, false);
    EXPECT_TRUE(TOOLDOCKhasToolbars());
    top->TOOLFLDdock(b, nullptr, nullptr, false);
    EXPECT_EQ(b.rect.left, a.rect.right + 1);
    EXPECT_EQ(b.rect.top, 0);
    top->TOOLFLDdock(c, nullptr, nullptr, false);
    // No room left in row 0 of a 200-pixel area: a second row.
    EXPECT_EQ(top->rows, 2);
    EXPECT_EQ(c.rect.top, 27);
    EXPECT_EQ(c.rect.left, 0);
    EXPECT_EQ(GDIgetScreenRestriction(1), 2 * 27 + 2);
    // Moving c back would leave row 1 empty: the row goes.
    top->TOOLFLDremove(c, nullptr, nullptr, false);
    EXPECT_EQ(top->rows, 1);
    EXPECT_EQ(GDIgetScreenRestriction(1), 29);
}

TEST_F(Toolbars, AContainerMadeWiderMovesTheControlsAfterItAndPushesTheNextToolbar)
{
    toolbarfld* top = TOOLDOCKfield(TOOLposTop);
    toolwindow& a = buttons(1);
    a.TOOLWINinsertControl(std::make_unique<toolcontainer>(TOOLkindDropList), 2);
    a.TOOLWINinsertControl(std::make_unique<toolbutton>(), 3);
    toolwindow& b = buttons(2);
    ASSERT_TRUE(top->TOOLFLDdock(a, nullptr, nullptr, false));
    ASSERT_TRUE(top->TOOLFLDdock(b, nullptr, nullptr, false));
    ASSERT_EQ(b.rect.left, a.rect.right + 1);
    const int32_t right = a.rect.right, after = a.controls[2]->rect.left;
    fldval wider, result;
    wider.setLong(TOOLdefaultFieldWidth + 80);
    ASSERT_TRUE(a.controls[1]->attribute(TOOLpropWidth, 9, &wider, result));
    EXPECT_EQ(a.controls[2]->rect.left, after + 80) << "the button after the list stays under it";
    EXPECT_EQ(a.rect.right, right + 80);
    EXPECT_EQ(b.rect.left, a.rect.right + 1) << "the next toolbar is pushed on";
    // Narrower again: the toolbar shrinks in its place and the next one stays where it is.
    wider.setLong(TOOLdefaultFieldWidth);
    const int32_t bLeft = b.rect.left;
    ASSERT_TRUE(a.controls[1]->attribute(TOOLpropWidth, 9, &wider, result));
    EXPECT_EQ(a.rect.right, right);
    EXPECT_EQ(a.controls[2]->rect.left, after);
    EXPECT_EQ(b.rect.left, bLeft);
}

TEST_F(Toolbars, ADropThatOverlapsPushesNeighboursAndWrapsAtTheEnd)
{
    client = qrect{0, 0, 199, 599};
    TOOLDOCKframeResized();
    toolbarfld* top = TOOLDOCKfield(TOOLposTop);
    toolwindow& a = buttons(3);  // 83 long
    toolwindow& b = buttons(3);
    top->TOOLFLDdock(a, nullptr, nullptr, false);
    top->TOOLFLDdock(b, nullptr, nullptr, false);
    ASSERT_EQ(b.rect.left, 83);
    // Dropped over a's right half: a is pushed back towards the row start (it has no room there),
    // the dropped one moves right, and b is pushed on.
    toolwindow& d = buttons(3);
    int32_t w = 0, h = 0;
    d.sizeInField(*top, w, h);
    top->TOOLFLDdropAt(d, qrect{40, 0, 40 + w - 1, h - 1});
    EXPECT_EQ(a.rect.left, 0);
    EXPECT_EQ(d.rect.left, a.rect.right + 1);
    // b, pushed on, would end beyond 199: it wraps into a new row.
    EXPECT_EQ(top->rows, 2);
    EXPECT_EQ(b.rect.top, 27);
    EXPECT_EQ(b.rect.left, 0);
    ASSERT_EQ(top->shown.size(), 3u);
    EXPECT_EQ(top->shown[0], &a);
    EXPECT_EQ(top->shown[1], &d);
    EXPECT_EQ(top->shown[2], &b);
}

TEST_F(Toolbars, ADropWithFreeRoomBeforeItMovesTheLeftNeighboursBack)
{
    toolbarfld* top = TOOLDOCKfield(TOOLposTop);
    toolwindow& a = buttons(1);  // 35 long
    top->TOOLFLDdock(a, nullptr, nullptr, false);
    top->TOOLFLDdropAt(a, qrect{100, 0, 134, 26});
    toolwindow& d = buttons(1);
    top->TOOLFLDdropAt(d, qrect{120, 0, 154, 26});
    // 15 pixels overlap: a goes back by 15, d stays.
    EXPECT_EQ(a.rect.left, 85);
    EXPECT_EQ(d.rect.left, 120);
}

TEST_F(Toolbars, TheAreaAtAPoint)
{
    // The middle of the frame is nobody's: the floating holder.
    EXPECT_EQ(TOOLDOCKareaAtPoint({400, 300}), TOOLDOCKfield(TOOLposFloating));
    // The left edge finds the left area even while it is hidden, and a point outside is clamped.
    EXPECT_EQ(TOOLDOCKareaAtPoint({2, 300}), TOOLDOCKfield(TOOLposLeft));
    EXPECT_EQ(TOOLDOCKareaAtPoint({-50, 300}), TOOLDOCKfield(TOOLposLeft));
    EXPECT_EQ(TOOLDOCKareaAtPoint({400, 598}), TOOLDOCKfield(TOOLposBottom));
    EXPECT_EQ(TOOLDOCKareaAtPoint({400, 1}), TOOLDOCKfield(TOOLposTop));
    // An area that takes no toolbars is passed over.
    TOOLDOCKfield(TOOLposLeft)->areaFlags &= uint8_t(~TOOLareaAccepts);
    EXPECT_EQ(TOOLDOCKareaAtPoint({2, 300}), TOOLDOCKfield(TOOLposFloating));
}

TEST_F(Toolbars, AVerticalAreaRefusesAToolbarWithAComboBox)
{
    toolwindow& t = buttons(1);
    t.TOOLWINinsertControl(std::make_unique<toolcontainer>(TOOLkindComboBox), 2);
    EXPECT_FALSE(TOOLDOCKfield(TOOLposLeft)->TOOLFLDdock(t, nullptr, nullptr, false));
    EXPECT_FALSE(TOOLDOCKfield(TOOLposLeft)->visible);
    EXPECT_TRUE(TOOLDOCKfield(TOOLposRight)->TOOLFLDdock(buttons(2), nullptr, nullptr, false));
    EXPECT_EQ(GDIgetScreenRestriction(4), TOOLDOCKfield(TOOLposRight)->TOOLFLDthickness());
}

TEST_F(Toolbars, OptionsRelayTheAreaOut)
{
    toolbarfld* top = TOOLDOCKfield(TOOLposTop);
    toolwindow& t = buttons(2);
    top->TOOLFLDdock(t, nullptr, nullptr, false);
    top->TOOLFLDsetOptions(true, true, false, true);  // labels below large icons: 49 + 4
    EXPECT_EQ(top->TOOLFLDrowSize(), 53);
    EXPECT_EQ(GDIgetScreenRestriction(1), 55);
    EXPECT_EQ(t.rect.bottom - t.rect.top + 1, 53);
    // Labels to the right do nothing on a vertical area.
    toolbarfld* left = TOOLDOCKfield(TOOLposLeft);
    left->TOOLFLDsetOptions(false, false, true, true);
    EXPECT_FALSE(left->options.labelsRight);
}

TEST_F(Toolbars, FloatingShapes)
{
    toolwindow& six = buttons(6);
    TOOLoptions o;
    std::vector<qrect> shapes = TOOLFLOATcomputeShapes(six, o);
    // 6, 3, 2 and 1 per row: one row 144 wide first, one column last.
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_EQ(shapes[0].right - shapes[0].left + 1, 6 * 24 + 8);
    EXPECT_EQ(shapes[0].bottom - shapes[0].top + 1, 23 + 8);
    EXPECT_EQ(shapes[1].right - shapes[1].left + 1, 3 * 24 + 8);
    EXPECT_EQ(shapes[2].right - shapes[2].left + 1, 2 * 24 + 8);
    EXPECT_EQ(shapes[3].bottom - shapes[3].top + 1, 6 * 23 + 8);
    // A combo box: no one-column shape.
    six.TOOLWINinsertControl(std::make_unique<toolcontainer>(TOOLkindComboBox), 7);
    for (const qrect& s : TOOLFLOATcomputeShapes(six, o))
        EXPECT_GT(s.right - s.left + 1, 24 + 8);
}

TEST_F(Toolbars, ADoubleClickTogglesDockedAndFloating)
{
    toolbarfld* top = TOOLDOCKfield(TOOLposTop);
    toolwindow& t = buttons(2);
    top->TOOLFLDdock(t, nullptr, nullptr, false);
    qpoint p{300, 200};
    TOOLFLOATdock(t, &p);
    top->TOOLFLDremove(t, nullptr, nullptr, false);
    EXPECT_TRUE(t.isFloating());
    EXPECT_EQ(t.floatingRect.left, 300);
    EXPECT_EQ(t.floatingRect.top, 200);
    EXPECT_FALSE(top->visible);
    TOOLFLOATtoggle(t);
    EXPECT_EQ(t.field, top);
    EXPECT_TRUE(top->visible);
    TOOLFLOATtoggle(t);
    EXPECT_TRUE(t.isFloating());
    // A floating toolbar is kept clear of the visible areas and the frame's edges.
    toolbarfld* bottom = TOOLDOCKfield(TOOLposBottom);
    bottom->TOOLFLDdock(buttons(1), nullptr, nullptr, false);
    qpoint low{700, 590};
    TOOLFLOATdock(t, &low);
    EXPECT_LT(t.floatingRect.bottom, bottom->rect.top);
    EXPECT_LE(t.floatingRect.right, 799);
}

TEST_F(Toolbars, ClosingAFloatingBuiltInToolbarRecordsItAsNotShown)
{
    // A configuration of the test's own.
    std::string dir = std::string(std::getenv("ZV_TEST_TMP") ? std::getenv("ZV_TEST_TMP") : "/tmp") + "/toolcfg-XXXXXX";
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    // The file's name is a text, its list a list of the rows layer.
    ASSERT_NE(menutest::textModule(), nullptr);
    static bool registered = (APPregisterLayers(), true);
    (void)registered;
    menutest::changeServices([this](MNUservices& s) {
        s.measure = [](const std::string& text, uint8_t) { return int32_t(text.size()) * 7; };
        s.frameClient = [this] { return client; };
    });
    bool wasLoaded = CFGisLoaded();
    if (wasLoaded)
        CFGclose();
    FILEsetProgramFolder(dir);
    ASSERT_EQ(CFGload(), 0);
    toolwindow& t = buttons(2);
    t.builtin = 19115;
    CFGsetValue(TOOLcfgShownGroup, 1001, 1);
    CFGsetValue(TOOLcfgShownGroup, 1002, 1);
    qpoint p{100, 100};
    TOOLFLOATdock(t, &p);
    ASSERT_TRUE(t.isFloating());
    TOOLFLOATclose(t);
    int32_t value = -1;
    CFGget(TOOLcfgShownGroup, 1001, value, -1);
    EXPECT_EQ(value, 0);
    CFGget(TOOLcfgShownGroup, 1002, value, -1);
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(TOOLDOCKfield(TOOLposFloating)->shown.empty());
    CFGclose();
    FILEsetProgramFolder("");
    if (wasLoaded)
        CFGload();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST_F(Toolbars, HideAllRemembersWhichAreasWereShown)
{
    TOOLDOCKfield(TOOLposTop)->TOOLFLDdock(buttons(1), nullptr, nullptr, false);
    TOOLDOCKhideAll(true);
    EXPECT_FALSE(TOOLDOCKfield(TOOLposTop)->visible);
    EXPECT_EQ(GDIgetScreenRestriction(1), 0);
    TOOLDOCKhideAll(false);
    EXPECT_TRUE(TOOLDOCKfield(TOOLposTop)->visible);
    EXPECT_FALSE(TOOLDOCKfield(TOOLposBottom)->visible);
}

// A switch of the application's mode hides the toolbars of other modes (an area left with none
// gives its side back) and shows them again when their mode comes back.
TEST_F(Toolbars, AModeSwitchHidesTheToolbarsOfOtherModesAndShowsThemAgain)
{
    uint16_t mode = MENUmodeDesign;
    menutest::changeServices([&](MNUservices& s) { s.mode = [&] { return mode; }; });
    toolbarfld* top = TOOLDOCKfield(TOOLposTop);
    toolbarfld* left = TOOLDOCKfield(TOOLposLeft);
    toolwindow& design = buttons(1);  // design and one-window modes, as made
    toolwindow& everywhere = buttons(1);
    everywhere.modeMask = MENUmodeOne | MENUmodeRun | MENUmodeDesign;
    ASSERT_TRUE(top->TOOLFLDdock(design, nullptr, nullptr, false));
    ASSERT_TRUE(left->TOOLFLDdock(everywhere, nullptr, nullptr, false));
    struct Case {
        uint16_t mode;
        bool designShown;
    } cases[] = {{MENUmodeRun, false}, {MENUmodeDesign, true}, {MENUmodeOne, true}, {MENUmodeRun, false}};
    for (const Case& c : cases) {
        mode = c.mode;
        TOOLDOCKfollowMode();
        EXPECT_EQ((design.flags & TOOLWINhidden) == 0, c.designShown) << "mode " << c.mode;
        EXPECT_EQ(top->visible, c.designShown) << "mode " << c.mode;
        EXPECT_EQ(GDIgetScreenRestriction(1), c.designShown ? top->TOOLFLDthickness() : 0) << "mode " << c.mode;
        EXPECT_FALSE(everywhere.flags & TOOLWINhidden) << "mode " << c.mode;
        EXPECT_TRUE(left->visible) << "mode " << c.mode;
    }
}

// A control of a field is checked or enabled by its command: a check button takes the state, a
// radio button becomes its group's selection, and a command no control has changes nothing.
TEST_F(Toolbars, AFieldsControlsAreCheckedAndEnabledByTheirCommand)
{
    toolwindow& t = buttons(0);
    auto box = std::make_unique<toolcheck>();
    box->command = 5;
    t.TOOLWINinsertControl(std::move(box), 1);
    for (int i = 0; i < 2; ++i) {
        auto r = std::make_unique<toolradio>();
        r->command = int16_t(10 + i);
        r->label = "Pen";
        t.TOOLWINinsertControl(std::move(r), i + 2);
    }
    toolbarfld* top = TOOLDOCKfield(TOOLposTop);
    top->TOOLFLDdock(t, nullptr, nullptr, false);
    auto* check = dynamic_cast<toolcheck*>(top->TOOLFLDfindControlById(5));
    auto* first = dynamic_cast<toolradio*>(top->TOOLFLDfindControlById(10));
    auto* second = dynamic_cast<toolradio*>(top->TOOLFLDfindControlById(11));
    ASSERT_TRUE(check && first && second && second->group);
    EXPECT_TRUE(top->TOOLFLDsetControlChecked(5, true));
    EXPECT_TRUE(check->checked);
    EXPECT_TRUE(top->TOOLFLDsetControlChecked(11, true));
    EXPECT_EQ(second->group->selected, second);
    EXPECT_FALSE(first->checked);
    EXPECT_TRUE(top->TOOLFLDsetControlChecked(5, false));
    EXPECT_FALSE(check->checked);
    EXPECT_TRUE(top->TOOLFLDsetControlEnabled(11, false));
    EXPECT_FALSE(second->enabled);
    EXPECT_FALSE(top->TOOLFLDsetControlChecked(99, true));
    EXPECT_FALSE(top->TOOLFLDsetControlEnabled(99, false));
}

TEST_F(Toolbars, ADockingAreaGoingAwayLeavesNoSlotOfTheManagerNamingIt)
{
    tooldock* dock = TOOLDOCK();
    ASSERT_NE(dock, nullptr);
    toolbarfld* kept = dock->areas[TOOLposBottom];
    {
        toolbarfld gone(TOOLposBottom, TOOLedgeTop, TOOLFLDkindArea);
        dock->areas[TOOLposBottom] = &gone;
    }
    EXPECT_EQ(TOOLDOCKfield(TOOLposBottom), nullptr);
    dock->areas[TOOLposBottom] = kept;
    // A window's toolbar field is none of the manager's: the areas stay.
    {
        toolbarfld ofWindow(TOOLposTop, 0, TOOLFLDkindWindow);
    }
    EXPECT_EQ(TOOLDOCKfield(TOOLposBottom), kept);
    EXPECT_NE(TOOLDOCKfield(TOOLposTop), nullptr);
}

}  // namespace
}  // namespace tooltest
