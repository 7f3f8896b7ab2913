// A window's docking area: controls that do not fit go to the overflow menu and come back as the
// window widens, the menu's lines, and the text of a reordered list.
#include "menus/tests/toolsupport.h"
#include "menus/toolbarfield.h"

namespace tooltest {
namespace {

class WindowArea : public Toolbars {
protected:
    // A window field of the width with one toolbar: two buttons, a separator, two buttons (right
    // edges 26, 50, 55, 79, 103: no grip in a window).
    void make(int32_t width)
    {
        field = std::make_unique<fldtoolbar>(nullptr, TOOLposTop);
        field->area.rect = qrect{0, 0, width - 1, 26};
        toolwindow& t = buttons(4, false);
        t.TOOLWINinsertControl(std::make_unique<toolobject>(TOOLrtSeparator), 3);
        ASSERT_TRUE(field->area.TOOLFLDdock(t, nullptr, nullptr, false));
        ASSERT_EQ(t.rect.left, 0);
        ASSERT_FALSE(t.flags & TOOLWINgrip);
        ASSERT_EQ(t.controls[4]->rect.right, 3 + 24 + 24 + 5 + 24 + 24 - 1);
    }
    std::vector<bool> hidden()
    {
        std::vector<bool> out;
        for (auto& c : field->area.shown.front()->controls)
            out.push_back(c->hiddenForRoom());
        return out;
    }
    std::unique_ptr<fldtoolbar> field;
};

TEST_F(WindowArea, ControlsThatDoNotFitGoToTheOverflowMenuAndComeBackOneByOne)
{
    make(90);
    field->TOOLFLDfit();
    // Right edges 26, 50, 55 (separator), 79, 103: the hide limit becomes 90 - 18 = 72.
    EXPECT_EQ(hidden(), (std::vector<bool>{false, false, false, true, true}));
    EXPECT_EQ(field->area.overflowCount, 2);
    EXPECT_TRUE(field->hasOverflowButton());
    std::vector<TOOLoverflowLine> menu = field->overflowLines();
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].text, "Button 3");
    EXPECT_EQ(menu[1].text, "Button 4");
    // Wider: the fourth comes back while the button stays; the last only once it ends left of the
    // right edge itself.
    field->area.rect.right = 98 - 1;
    field->TOOLFLDfit();
    EXPECT_EQ(hidden(), (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(field->area.overflowCount, 1);
    field->area.rect.right = 103 - 1;
    field->TOOLFLDfit();
    EXPECT_EQ(field->area.overflowCount, 1);
    field->area.rect.right = 104 - 1;
    field->TOOLFLDfit();
    EXPECT_EQ(hidden(), (std::vector<bool>{false, false, false, false, false}));
    EXPECT_FALSE(field->hasOverflowButton());
}

TEST_F(WindowArea, AListWidenedByAMethodPushesTheControlsAfterItIntoTheMenuAndNarrowedBringsThemBack)
{
    make(200);
    toolwindow& t = *field->area.shown.front();
    auto box = std::make_unique<toolcontainer>(TOOLkindDropList);
    box->width = 40;
    toolcontainer* list = box.get();
    t.TOOLWINinsertControl(std::move(box), 1);
    t.TOOLWINrefit();
    EXPECT_EQ(field->area.overflowCount, 0);
    fldvalbuf v, r;
    v.setLong(200);
    ASSERT_TRUE(list->attribute(TOOLpropWidth, 9, &v, r));
    // As wide as the field: the list and every button go behind the overflow button; the list,
    // with neither label nor lines, offers no line.
    EXPECT_EQ(field->area.overflowCount, 6);
    EXPECT_EQ(field->overflowLines().size(), 5u);  // four buttons, the separator between them
    v.setLong(40);
    ASSERT_TRUE(list->attribute(TOOLpropWidth, 9, &v, r));
    EXPECT_EQ(field->area.overflowCount, 0);
    EXPECT_TRUE(field->overflowLines().empty());
}

TEST_F(WindowArea, ASeparatorAtTheEndDoesNotEndTheMenu)
{
    make(62);
    field->TOOLFLDfit();
    // The separator and both buttons after it are hidden: the menu neither begins nor ends with
    // the separator.
    std::vector<TOOLoverflowLine> menu = field->overflowLines();
    ASSERT_FALSE(menu.empty());
    EXPECT_FALSE(menu.front().separator);
    EXPECT_FALSE(menu.back().separator);
}

TEST_F(WindowArea, AChosenOverflowLineActsOnItsControlAsAClickWould)
{
    field = std::make_unique<fldtoolbar>(nullptr, TOOLposTop);
    // The choices' commands go to the application here, not to a window.
    field->area.windowField = nullptr;
    field->area.rect = qrect{0, 0, 49, 26};
    toolwindow& t = buttons(1, false);
    auto check = std::make_unique<toolcheck>();
    check->command = 7;
    check->label = "Bold";
    toolcheck* bold = check.get();
    t.TOOLWINinsertControl(std::move(check), 2);
    auto list = std::make_unique<toollistbutton>();
    list->command = 8;
    list->label = "Zoom";
    list->lines = {"50%", "100%", "200%"};
    list->current = 2;
    toollistbutton* zoom = list.get();
    t.TOOLWINinsertControl(std::move(list), 3);
    for (int i = 0; i < 2; ++i) {
        auto r = std::make_unique<toolradio>();
        r->command = int16_t(20 + i);
        r->label = i == 0 ? "Align~Left" : "Align~Right";
        t.TOOLWINinsertControl(std::move(r), 4 + i);
    }
    ASSERT_TRUE(field->area.TOOLFLDdock(t, nullptr, nullptr, false));
    field->TOOLFLDfit();
    const std::vector<TOOLoverflowLine> lines = field->overflowLines();
    // The button fits; the check box, the list and the group (a submenu titled "Align") do not.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "Bold");
    EXPECT_EQ(lines[1].submenu, (std::vector<std::string>{"50%", "100%", "200%"}));
    EXPECT_EQ(lines[1].submenuChecked, 2);
    EXPECT_EQ(lines[2].text, "Align");
    EXPECT_EQ(lines[2].submenu, (std::vector<std::string>{"Left", "Right"}));
    auto* group = dynamic_cast<toolgroup*>(lines[2].control);
    ASSERT_NE(group, nullptr);
    // Line i carries (i + 1) * 100, line n of its submenu that plus n.
    struct Case {
        int32_t command;
        bool taken;
        std::vector<int32_t> sent;
    };
    const Case cases[] = {
        {100, true, {7}},    // the check box flips and executes
        {203, true, {8}},    // the list takes its third line
        {302, true, {21}},   // the group selects its second member
        {302, true, {}},     // the selected member chosen again: nothing
        {200, false, {}},    // the list's own line opens its submenu, it is no choice
        {204, false, {}},    // past the list's lines
        {400, false, {}},    // no such line
        {0, false, {}},
    };
    for (const Case& c : cases) {
        commands.clear();
        EXPECT_EQ(fldtoolbar::chooseOverflowCommand(lines, c.command), c.taken) << c.command;
        EXPECT_EQ(commands, c.sent) << c.command;
    }
    EXPECT_TRUE(bold->checked);
    EXPECT_EQ(zoom->current, 3);
    EXPECT_EQ(group->selected, group->members[1].get());
}

TEST(WindowAreaText, AReorderedList)
{
    std::vector<std::string> names{"A", "B", "C"};
    EXPECT_EQ(TOOLFLDreorderedText(names, 1, 0), "B,A,C");
    EXPECT_EQ(TOOLFLDreorderedText(names, 0, 3), "B,C,A");
    EXPECT_EQ(TOOLFLDreorderedText(names, 1, 1), "A,B,C");  // dropped where it was
    EXPECT_EQ(TOOLFLDreorderedText(names, 1, 2), "A,B,C");
}

TEST_F(WindowArea, TheInsertIndexCountsTheToolbarsBeforeThePoint)
{
    make(400);
    toolwindow& second = buttons(1, false);
    field->area.TOOLFLDdock(second, nullptr, nullptr, false);
    EXPECT_EQ(TOOLFLDinsertIndex(field->area, {0, 5}), 0);
    EXPECT_EQ(TOOLFLDinsertIndex(field->area, {110, 5}), 1);  // on the second toolbar
    EXPECT_EQ(TOOLFLDinsertIndex(field->area, {390, 5}), 2);
}

}  // namespace
}  // namespace tooltest
