// Toolbar windows and their controls: sizes and layout by options and orientation, built-in
// control texts, radio groups, presses and what a click does.
#include <algorithm>
#include <functional>

#include "menus/services.h"
#include "menus/tests/toolsupport.h"

namespace tooltest {
namespace {

// The first option shows labels, the second enlarges the icons and the third moves the labels to
// the right. These functions give a size before any label is measured, so labels to the right
// leave a horizontal button at the plain 24 x 23. A vertical bar ignores the third option and
// gives 48 x 35, the size with labels below.
TEST(ToolSizes, ButtonSizesFollowTheDisplayOptions)
{
    struct {
        TOOLoptions o;
        bool vertical;
        int32_t w, h;
    } cases[] = {
        {{false, false, false}, false, 24, 23}, {{false, true, false}, false, 40, 37},
        {{true, false, false}, false, 48, 35},  {{true, true, false}, false, 56, 49},
        {{true, false, true}, false, 24, 23},   {{true, false, true}, true, 48, 35},
    };
    for (auto& c : cases) {
        EXPECT_EQ(TOOLbuttonWidth(c.o, c.vertical), c.w);
        EXPECT_EQ(TOOLbuttonHeight(c.o, c.vertical), c.h);
    }
}

TEST_F(Toolbars, TheGripShiftsTheFirstControlOnlyWhileDocked)
{
    toolwindow& t = buttons(3);
    TOOLoptions o;
    // The two flags after the options say vertical and floating. Docked and horizontal, the grip
    // takes 9 and the margin 3, so the first button starts at 12 and the next at 12 + 24 = 36.
    t.TOOLWINlayoutControls(t.TOOLWINhorizontalLength(o, false), 27, o, false, false, true);
    EXPECT_EQ(t.controls[0]->rect.left, 12);
    EXPECT_EQ(t.controls[1]->rect.left, 36);
    // Floating drops the grip and leaves the margin of 3, although the last argument is unchanged.
    t.TOOLWINlayoutControls(200, 27, o, false, true, true);
    EXPECT_EQ(t.controls[0]->rect.left, 3);
    // Vertically the grip lies above the controls: it moves the top to 9 + 1 = 10 and leaves the
    // left at 3. The second button follows one button height lower, at 10 + 23 = 33.
    t.TOOLWINlayoutControls(27, 200, o, true, false, true);
    EXPECT_EQ(t.controls[0]->rect.left, 3);
    EXPECT_EQ(t.controls[0]->rect.top, 10);
    EXPECT_EQ(t.controls[1]->rect.top, 33);
    // Lengths: grip 9 + 2 + the widths; vertically grip 9 + the heights.
    EXPECT_EQ(t.TOOLWINhorizontalLength(o, false), 9 + 2 + 3 * 24);
    // The vertical length adds 4 to the grip and the heights, where the horizontal one adds 2: 4 +
    // 9 + 69 = 82 against 9 + 2 + 72 = 83.
    EXPECT_EQ(t.TOOLWINverticalLength(o, true), 4 + 9 + 3 * 23);
}

TEST_F(Toolbars, AFloatingToolbarWrapsIntoRows)
{
    toolwindow& t = buttons(4, false);
    TOOLoptions o;
    // Room for two buttons per row: 3 + 24 + 24 = 51.
    t.TOOLWINlayoutControls(55, 60, o, false, true, true);
    EXPECT_EQ(t.controls[1]->rect.top, 1);
    // A third button would end at 3 + 3 * 24 = 75, past the width of 55, so it wraps. The new row
    // starts at 1 rather than at the first row's 3, and its top is 1 + 23 = 24.
    EXPECT_EQ(t.controls[2]->rect.left, 1);
    EXPECT_EQ(t.controls[2]->rect.top, 24);
    EXPECT_EQ(t.controls[3]->rect.top, 24);
}

TEST_F(Toolbars, ADropListBecomesAListButtonVerticallyAndBack)
{
    toolwindow t;
    auto box = std::make_unique<toolcontainer>(TOOLkindDropList);
    box->width = 90;
    box->content = "One+Two+Three";
    t.TOOLWINinsertControl(std::move(box), 1);
    TOOLoptions o;
    // A vertical layout puts an object of another class into the control's slot, so a pointer
    // taken before a change of orientation no longer stands for the control. The test reads the
    // slot again after both layouts.
    t.TOOLWINlayoutControls(27, 100, o, true, false, true);
    auto* list = dynamic_cast<toollistbutton*>(t.controls[0].get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->kind, TOOLrtVerticalList);
    // The content is split at the plus signs, one line for each part.
    EXPECT_EQ(list->lines.size(), 3u);
    t.TOOLWINlayoutControls(200, 27, o, false, false, true);
    auto* again = dynamic_cast<toolcontainer*>(t.controls[0].get());
    ASSERT_NE(again, nullptr);
    // Width and content have to survive the way through the list button and back, or turning a
    // toolbar would lose the user's settings.
    EXPECT_EQ(again->width, 90);
    EXPECT_EQ(again->content, "One+Two+Three");
    // The right edge belongs to the rectangle, hence the + 1.
    EXPECT_EQ(again->rect.right - again->rect.left + 1, 90);
    // A combo box cannot be shown vertically.
    t.TOOLWINinsertControl(std::make_unique<toolcontainer>(TOOLkindComboBox), 2);
    EXPECT_FALSE(t.canBeVertical());
}

TEST_F(Toolbars, LabelsToTheRightWidenOnlyTheControlsThatShowThem)
{
    toolwindow t;
    auto a = std::make_unique<toolbutton>();
    a->label = "Tools~Save";  // shows "Save": 4 x 7 + 10
    auto b = std::make_unique<toolbutton>();
    b->label = "Open";
    b->labelFlags = 10;  // bit 0 clear: no label to the right
    t.TOOLWINinsertControl(std::move(a), 1);
    t.TOOLWINinsertControl(std::move(b), 2);
    TOOLoptions o{true, false, true};
    int32_t w = 0, h = 0;
    t.controls[0]->sizeFor(o, false, w, h);
    // The label's width is added to the plain button: 24 + 4 * 7 + 10 = 62. The part up to the
    // tilde is not measured.
    EXPECT_EQ(w, 24 + 28 + 10);
    t.controls[1]->sizeFor(o, false, w, h);
    // Flags 10 are binary 1010, so the label stays hidden and the button keeps its plain width
    // even with labels switched on.
    EXPECT_EQ(w, 24);
    // Vertical layouts put labels below the icons.
    t.controls[0]->sizeFor(o, true, w, h);
    EXPECT_EQ(w, 48);
    EXPECT_EQ(h, 35);
}

TEST_F(Toolbars, BuiltInControlTexts)
{
    // The text reads: tooltip, kind letter in brackets, label with optional flags after "!", then
    // icon, command and help separated by commas. Here "w" gives label flags 1, the number before
    // "%" becomes the icon, and the star before the command sets builtinMenu without becoming part
    // of the number.
    std::unique_ptr<toolobject> c = toolwindow::controlFromText("Save the file[P]Save!w,1610%1611,*105,save_help");
    auto* b = dynamic_cast<toolbutton*>(c.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->label, "Save");
    EXPECT_EQ(b->labelFlags, 1);
    EXPECT_EQ(b->icon, 1610);
    EXPECT_EQ(b->command, 105);
    EXPECT_TRUE(b->builtinMenu);
    EXPECT_EQ(b->help, "save_help");
    EXPECT_EQ(b->tooltipText, "Save the file");
    // Without "!" flags the label flags are 10.
    c = toolwindow::controlFromText("Bold[T]B,1620,300,");
    ASSERT_NE(dynamic_cast<toolcheck*>(c.get()), nullptr);
    EXPECT_EQ(c->labelFlags, 10);
    EXPECT_EQ(toolwindow::controlFromText("Gap[S]2")->kind, TOOLrtSeparator);
    EXPECT_EQ(toolwindow::controlFromText("Pen[l],0,0,")->kind, TOOLrtLine);
    // An unknown kind letter and a text without brackets both yield null, so a caller has to test
    // the result before using it.
    EXPECT_EQ(toolwindow::controlFromText("Odd[Z]x"), nullptr);
    EXPECT_EQ(toolwindow::controlFromText("no brackets"), nullptr);
}

TEST_F(Toolbars, BuiltInButtonsWithoutAnIconAreAsWideAsTheirWholeLabel)
{
    // Labels measure 7 pixels a character here; with no label option set they still show.
    struct {
        const char* text;
        bool textOnly;
        int32_t width;
    } cases[] = {
        {"Small icons[R]1,0,1201,", true, 24},  // narrower than a button: a button's width
        {"The whole picture[R]Picture,0,1210,", true, 7 * 7 + TOOLtextButtonMargin},
        {"Show the ids[T]Ids,0,1204,", true, 3 * 7 + TOOLtextButtonMargin},
        {"Go[P]Forward,0,5,", true, 7 * 7 + TOOLtextButtonMargin},
        {"Bold[T]B,1620,300,", false, 24},                           // an icon: the label waits for the options
        {"Plain[P],0,5,", false, 24},                                // neither icon nor label
    };
    // All label options are off, so a width above 24 can come only from the textOnly rule. That
    // rule needs an icon of 0 together with a label that is not empty.
    const TOOLoptions none{false, false, false};
    for (const auto& c : cases) {
        std::unique_ptr<toolobject> made = toolwindow::controlFromText(c.text);
        auto* b = dynamic_cast<toolbutton*>(made.get());
        ASSERT_NE(b, nullptr) << c.text;
        EXPECT_EQ(b->textOnly, c.textOnly) << c.text;
        int32_t w = 0, h = 0;
        b->sizeFor(none, false, w, h);
        EXPECT_EQ(w, c.width) << c.text;
        // A long label widens the button but never makes it taller than the plain 23.
        EXPECT_EQ(h, 23) << c.text;
    }
}

TEST_F(Toolbars, RadioButtonsFormGroupsAndAClickOnTheSelectedOneDoesNothing)
{
    toolwindow t;
    // Radio buttons inserted side by side join one group, which takes a single slot in controls.
    // The first one in becomes the selected member without being checked by the test.
    for (int i = 0; i < 3; ++i) {
        auto r = std::make_unique<toolradio>();
        r->command = int16_t(10 + i);
        r->label = i == 0 ? "Tools~Pointer" : "Pen";
        t.TOOLWINinsertControl(std::move(r), i + 1);
    }
    ASSERT_EQ(t.controls.size(), 1u);
    auto* g = dynamic_cast<toolgroup*>(t.controls[0].get());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->members.size(), 3u);
    EXPECT_EQ(g->selected, g->members[0].get());
    EXPECT_EQ(g->members[0]->shownLabel(), "Pointer");
    // The text before the tilde in a member's label names the group, and the rest is what the
    // button shows.
    EXPECT_EQ(g->label, "Tools");
    TOOLoptions o;
    t.TOOLWINlayoutControls(200, 27, o, false, true, true);
    // The rectangles are set by the layout, so the points to click can be worked out only after
    // it.
    qpoint first{g->members[0]->rect.left + 2, 5}, third{g->members[2]->rect.left + 2, 5};
    t.mouseDown(first);
    t.mouseUp(first);
    EXPECT_TRUE(commands.empty());
    t.mouseDown(third);
    t.mouseUp(third);
    EXPECT_EQ(g->selected, g->members[2].get());
    EXPECT_FALSE(g->members[0]->checked);
    // Selecting the third member unchecks the first and executes the new member's command, 10 + 2
    // = 12. The earlier click on the selected member added nothing.
    EXPECT_EQ(commands, std::vector<int32_t>{12});
    // A button between members splits the group.
    t.TOOLWINinsertControl(std::make_unique<toolbutton>(), 2);
    // Place 2 lies between the first and second members, leaving a group of one, the button and a
    // group of two. That makes three slots, while allControls counts the four controls and leaves
    // out the groups themselves.
    ASSERT_EQ(t.controls.size(), 3u);
    EXPECT_EQ(dynamic_cast<toolgroup*>(t.controls[0].get())->members.size(), 1u);
    EXPECT_EQ(dynamic_cast<toolgroup*>(t.controls[2].get())->members.size(), 2u);
    EXPECT_EQ(t.allControls().size(), 4u);
}

TEST_F(Toolbars, RemovingControlsTakesAGroupWithItsLastMemberAndMovesTheSelection)
{
    toolwindow t;
    auto add = [&](std::unique_ptr<toolobject> c, int32_t id) {
        c->id = id;
        // Places count group members singly, so the end is the size of allControls plus 1. The
        // size of controls would be too small once a group holds two members.
        t.TOOLWINinsertControl(std::move(c), int(t.allControls().size()) + 1);
    };
    add(std::make_unique<toolbutton>(), 1);
    add(std::make_unique<toolradio>(), 2);
    add(std::make_unique<toolradio>(), 3);
    add(std::make_unique<toolbutton>(), 4);
    ASSERT_EQ(t.controls.size(), 3u);
    auto* g = dynamic_cast<toolgroup*>(t.controls[1].get());
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->selected, g->members[0].get());
    auto ids = [&] {
        std::vector<int32_t> out;
        for (toolobject* c : t.allControls())
            out.push_back(c->id);
        return out;
    };
    EXPECT_FALSE(t.TOOLWINremoveControl(9)) << "no control has the id";
    EXPECT_EQ(ids(), (std::vector<int32_t>{1, 2, 3, 4}));
    // The selected member goes: the one left is selected.
    ASSERT_TRUE(t.TOOLWINremoveControl(2));
    EXPECT_EQ(ids(), (std::vector<int32_t>{1, 3, 4}));
    // The group object outlives the removal of a member as long as another is left, so g is still
    // valid here. It must not be used after the next removal.
    ASSERT_EQ(g->members.size(), 1u);
    EXPECT_EQ(g->selected, g->members[0].get());
    EXPECT_TRUE(g->members[0]->checked);
    // The last member takes its group with it; a plain button goes alone.
    ASSERT_TRUE(t.TOOLWINremoveControl(3));
    EXPECT_EQ(t.controls.size(), 2u) << "the empty group is gone";
    ASSERT_TRUE(t.TOOLWINremoveControl(1));
    EXPECT_EQ(ids(), (std::vector<int32_t>{4}));
}

TEST_F(Toolbars, APressReleasedOutsideDoesNotExecute)
{
    toolwindow t;
    auto check = std::make_unique<toolcheck>();
    check->command = 77;
    t.TOOLWINinsertControl(std::move(check), 1);
    t.TOOLWINinsertControl(std::make_unique<toolbutton>(), 2);
    TOOLoptions o;
    // The check button covers x from 3 to 26 and the plain button the 24 pixels after it, so x =
    // 60 lies outside both.
    t.TOOLWINlayoutControls(100, 27, o, false, true, true);
    auto* c = static_cast<toolcheck*>(t.controls[0].get());
    t.mouseDown({5, 5});
    EXPECT_TRUE(c->pressed);
    // Leaving the button while the mouse is down lifts it, and the release out there neither
    // checks it nor runs its command.
    t.mouseMove({60, 5});
    EXPECT_FALSE(c->pressed);
    t.mouseUp({60, 5});
    EXPECT_FALSE(c->checked);
    EXPECT_TRUE(commands.empty());
    t.mouseDown({5, 5});
    // The release need not hit the same pixel as the press; the same control is enough.
    t.mouseUp({6, 6});
    EXPECT_TRUE(c->checked);
    EXPECT_EQ(commands, std::vector<int32_t>{77});
    // While a dialog holds the application modal, no toolbar takes a press.
    bool modal = true;
    // The service refers to the local variable modal, so changing that variable switches the state
    // at once. The service has to be taken out again before the test returns, or it would refer to
    // a variable that is gone.
    menutest::changeServices([&](MNUservices& s) { s.modal = [&] { return modal; }; });
    t.mouseDown({5, 5});
    t.mouseUp({5, 5});
    EXPECT_EQ(commands.size(), 1u);
    // Being able to take a press and being drawn enabled are separate answers. A modal dialog
    // changes the first alone, while disabling the control or its toolbar changes the drawing too.
    EXPECT_FALSE(c->TOOLCTLenabledNow());
    // Yet it is drawn enabled, unless it or its toolbar is disabled.
    EXPECT_TRUE(c->TOOLCTLdrawnEnabled());
    c->enabled = false;
    EXPECT_FALSE(c->TOOLCTLdrawnEnabled());
    c->enabled = true;
    t.flags &= uint8_t(~TOOLWINenabled);
    EXPECT_FALSE(c->TOOLCTLdrawnEnabled());
    t.flags |= TOOLWINenabled;
    modal = false;
    EXPECT_TRUE(c->TOOLCTLenabledNow());
    EXPECT_TRUE(c->TOOLCTLdrawnEnabled());
    menutest::changeServices([](MNUservices& s) { s.modal = nullptr; });
    // A disabled control, or a disabled toolbar, takes no press.
    c->enabled = false;
    t.mouseDown({5, 5});
    t.mouseUp({5, 5});
    EXPECT_EQ(commands.size(), 1u);
}

TEST_F(Toolbars, APaletteButtonTakesTheValueChosenInItsPaletteAndExecutes)
{
    // The toolbar is held by pointer so that the test can destroy it while a palette's answer is
    // still outstanding.
    auto t = std::make_unique<toolwindow>();
    std::unique_ptr<toolobject> made = toolwindow::controlFromText("Pen[l],0,0,");
    ASSERT_NE(made, nullptr);
    made->command = 78;
    t->TOOLWINinsertControl(std::move(made), 1);
    TOOLoptions o;
    t->TOOLWINlayoutControls(100, 27, o, false, true, true);
    auto* pen = dynamic_cast<toolpalettebutton*>(t->controls[0].get());
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->value, 1) << "a line button starts with line style 1";

    struct asked {
        int kind;
        qpoint at;
        int32_t value;
    };
    std::vector<asked> opened;
    std::function<void(int32_t)> answer;
    const MNUservices saved = MNUserviceTable();
    // Working on a copy of the table replaces one service and leaves the others as the fixture set
    // them.
    MNUservices palettes = saved;
    palettes.openPalette = [&](int kind, qpoint at, int32_t value, tqappfile*, std::function<void(int32_t)> chosen) {
        opened.push_back({kind, at, value});
        // The callback is kept instead of called, which lets the test answer after the mouse is
        // up, as a user choosing from an open palette would.
        answer = std::move(chosen);
        return true;
    };
    MNUsetServices(palettes);
    // The press opens the palette below the button and executes nothing yet.
    t->mouseDown({5, 5});
    t->mouseUp({5, 5});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].kind, TOOLrtLine);
    EXPECT_EQ(opened[0].value, 1);
    EXPECT_EQ(opened[0].at.x, pen->rect.left);
    // The bottom row still belongs to the button, so the palette starts one pixel lower.
    EXPECT_EQ(opened[0].at.y, pen->rect.bottom + 1);
    EXPECT_TRUE(commands.empty());
    // The choice becomes the value and the button executes.
    answer(4);
    EXPECT_EQ(pen->value, 4);
    EXPECT_EQ(commands, std::vector<int32_t>{78});
    // An answer after the toolbar went is dropped.
    t->mouseDown({5, 5});
    t->mouseUp({5, 5});
    // This destroys the button as well, and pen dangles from here on. The callback kept from the
    // second press must notice that its button is gone, so the count of commands stays at 1.
    t.reset();
    answer(6);
    EXPECT_EQ(commands.size(), 1u);
    // The replaced service holds references to opened and answer, so the saved table goes back
    // before they end.
    MNUsetServices(saved);
}

TEST_F(Toolbars, ListButtonsShowAtMost64LinesAndContainersClampTheirWidth)
{
    toollistbutton list;
    for (int i = 0; i < 100; ++i)
        list.lines.push_back("Line " + std::to_string(i + 1));
    EXPECT_EQ(list.menuLines().size(), 64u);
    toolcontainer box(TOOLkindComboBox);
    fldvalbuf v, r;
    // Widths are kept within 40 to 450: 20 rises to 40, 1000 falls to 450 and 120 passes
    // unchanged.
    for (auto [given, kept] : {std::pair{20, 40}, {1000, 450}, {120, 120}}) {
        v.setLong(given);
        ASSERT_TRUE(box.attribute(TOOLpropWidth, 9, &v, r));
        EXPECT_EQ(box.width, kept);
    }
    ASSERT_TRUE(box.attribute(TOOLpropKind, 0, nullptr, r));
    bool ok = false;
    EXPECT_EQ(r.getLongConv(ok), 8);  // a combo box: type code 7 + 1
}

TEST_F(Toolbars, ModeMasksHideToolbars)
{
    toolwindow& t = buttons(1);
    // Mask 5 is 4 + 1, so the toolbar shows in modes 4 and 1 and hides in mode 2.
    t.modeMask = 5;
    EXPECT_TRUE(t.TOOLWINupdateMode(2));
    EXPECT_TRUE(t.flags & TOOLWINhidden);
    // The result tells whether the visibility changed, not whether the toolbar is shown: a second
    // call with mode 2 finds it already hidden and returns false.
    EXPECT_FALSE(t.TOOLWINupdateMode(2));
    EXPECT_TRUE(t.TOOLWINupdateMode(4));
    EXPECT_FALSE(t.flags & TOOLWINhidden);
    EXPECT_FALSE(t.TOOLWINupdateMode(1));
}

TEST_F(Toolbars, AControlsPlaceCountsGroupMembersOneByOneAndAMovedControlKeepsItself)
{
    toolwindow t;
    auto add = [&](std::unique_ptr<toolobject> c, int32_t id) {
        c->id = id;
        t.TOOLWINinsertControl(std::move(c), int(t.allControls().size()) + 1);
    };
    add(std::make_unique<toolbutton>(), 1);
    add(std::make_unique<toolradio>(), 2);
    add(std::make_unique<toolradio>(), 3);
    add(std::make_unique<toolbutton>(), 4);
    auto ids = [&] {
        std::vector<int32_t> out;
        for (toolobject* c : t.allControls())
            out.push_back(c->id);
        return out;
    };
    // The ids were given in order of insertion, so they equal the places even for the two radio
    // buttons inside one group.
    for (int32_t id = 1; id <= 4; ++id)
        EXPECT_EQ(t.findControl(id, true)->TOOLCTLposition(), id);
    toolbutton loose;
    EXPECT_EQ(loose.TOOLCTLposition(), 0);
    EXPECT_FALSE(loose.TOOLCTLmoveTo(1)) << "in no toolbar";
    struct Case {
        int32_t id;
        int to;
        std::vector<int32_t> after;
    } cases[] = {
        {4, 1, {4, 1, 2, 3}},  // to the front
        {4, 9, {1, 2, 3, 4}},  // past the last: at the end
        {1, 2, {2, 1, 3, 4}},  // between the group's members: it splits the group
    };
    for (const Case& c : cases) {
        toolobject* moved = t.findControl(c.id, true);
        ASSERT_TRUE(moved->TOOLCTLmoveTo(c.to)) << c.id;
        EXPECT_EQ(ids(), c.after) << c.id << " to " << c.to;
        EXPECT_EQ(t.findControl(c.id, true), moved) << "the same control, not a copy";
        EXPECT_EQ(moved->toolbar, &t);
        // The control is taken out before the place is counted. Moving 1 to place 2 counts among
        // 2, 3, 4 and gives 2, 1, 3, 4; a place of 9 ends as 4.
        EXPECT_EQ(moved->TOOLCTLposition(), std::min(c.to, 4)) << "the place is counted without the control";
    }
    // The slots are now a group with 2, the button 1, a group with 3 and the button 4, where there
    // were three before the moves.
    EXPECT_EQ(t.controls.size(), 4u) << "the button between the radio buttons split their group";
}

}  // namespace
}  // namespace tooltest
