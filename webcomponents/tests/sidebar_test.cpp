// The sidebar component: groups counted from its list, switching groups (sliding or at once),
// picking icons, and the line its method answers.
#include "webcomponents/tests/hostfixture.h"

namespace {

using webtest::firedEvent;
using webtest::WebHost;

constexpr uint32_t fillColour = 0x00FF00;

struct line {
    const char* group;
    int32_t icon;
    const char* label;
};

class Sidebar : public WebHost {
protected:
    void SetUp() override
    {
        WebHost::SetUp();
        lib = load("sidebar");
        field = place(lib, qrect{0, 0, 119, 299});
        ASSERT_TRUE(field->instance);
        assign(field, 1, int32_t(fillColour));
    }
    int32_t setList(const std::vector<line>& lines)
    {
        qlist* list = EXTTlist("cic");
        for (const line& l : lines) {
            int32_t row = EXTTaddRow(*list);
            EXTTput(*list, row, 1, std::string(l.group));
            EXTTput(*list, row, 2, l.icon);
            EXTTput(*list, row, 3, std::string(l.label));
        }
        auto* v = new fldval;
        v->setList(list, true, false);
        return field->instance->send(eECOmessSetData, 0, 0, {{1, v}});
    }
    int32_t currentIconLine()
    {
        fldval got;
        bool gotValue = false;
        field->instance->send(eECOmessMethodCall, 0, 0, {{1, new fldval}}, &got, &gotValue);
        bool ok = false;
        return gotValue ? got.getLongConv(ok) : -1;
    }
    const std::vector<line> three = {{"Mail", 0, ""},  {"Mail", 11, "In"},  {"Mail", 12, "Out"},
                                     {"Files", 0, ""}, {"Files", 21, "Doc"}, {"Web", 0, ""},
                                     {"Web", 31, "Home"}, {"Web", 32, "News"}, {"Web", 33, "Mail"}};
    extcomplib* lib = nullptr;
    extcompfld* field = nullptr;
};

TEST_F(Sidebar, AListWhoseFirstGroupNameIsEmptyShowsNoGroups)
{
    setList({{"", 0, ""}, {"Mail", 11, "In"}});
    WNDinvalidateRect(field->fieldWindow, nullptr);
    for (auto [x, y] : {std::pair{5, 5}, {60, 150}, {119, 250}})
        EXPECT_EQ(pixel(field->fieldWindow, x, y), fillColour) << x << "," << y;
    EXPECT_EQ(assign(field, 9, 2), 1);
    EXPECT_EQ(get(field, 9).second, 1);
}

TEST_F(Sidebar, GroupsSwitchByTheirButtonsAndByCurrentSet)
{
    setList(three);
    EXPECT_EQ(get(field, 9).second, 1);
    EXPECT_EQ(currentIconLine(), 2);  // the first icon of Mail is line 2
    assign(field, 9, 0);              // no group 0
    EXPECT_EQ(get(field, 9).second, 1);
    EXPECT_TRUE(events.empty());
    assign(field, 9, 3);
    EXPECT_EQ(get(field, 9).second, 3);
    EXPECT_EQ(events, (std::vector<firedEvent>{{2, {3}}}));
    EXPECT_EQ(currentIconLine(), 7);
    assign(field, 9, 4);  // beyond the groups: nothing
    EXPECT_EQ(get(field, 9).second, 3);
    assign(field, 9, 1);
    EXPECT_EQ(events.back(), (firedEvent{2, {1}}));
}

TEST_F(Sidebar, ANewGroupSlidesIntoViewOnTheWindowItself)
{
    setList(three);
    pixel(field->fieldWindow, 0, 0);
    validate(field->fieldWindow);
    assign(field, 9, 3);
    EXPECT_FALSE(hasUpdate(field->fieldWindow));
    // Below Web's three items (56 pixels each, under three buttons) the strip shows its fill.
    EXPECT_EQ(pixel(field->fieldWindow, 60, 250), fillColour);
    assign(field, 9, 1);  // and back up: the buttons move down again
    EXPECT_FALSE(hasUpdate(field->fieldWindow));
    EXPECT_EQ(pixel(field->fieldWindow, 60, 200), fillColour);
}

TEST_F(Sidebar, WithFlipSwitchAGroupShowsAtOnceWithoutSliding)
{
    setList(three);
    assign(field, 2, 1);
    validate(field->fieldWindow);
    assign(field, 9, 2);
    EXPECT_TRUE(hasUpdate(field->fieldWindow));
    EXPECT_EQ(get(field, 9).second, 2);
}

TEST_F(Sidebar, ClickingAnIconPicksItAndAGroupOfOneLineHasNone)
{
    setList(three);
    assign(field, 9, 3);
    events.clear();
    assign(field, 8, 3);  // $currenticon picks the third icon of Web
    EXPECT_EQ(currentIconLine(), 9);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), (firedEvent{1, {9}}));
    setList({{"Solo", 0, ""}, {"Other", 0, ""}, {"Other", 5, "x"}});
    EXPECT_EQ(get(field, 8).second, 0);  // group 1 has no icons: the current icon is the smaller
}

TEST_F(Sidebar, LabelsAtTheLeftEndFivePixelsBeforeTheIconBox)
{
    setList(three);
    assign(field, 3, 0x0000FF);  // label colour
    assign(field, 5, 0x0000FF);
    assign(field, 15, 2);
    WNDinvalidateRect(field->fieldWindow, nullptr);
    // Client right is 119: the icon box starts at 65, so no label ink right of 60.
    int32_t rightmost = -1;
    for (int32_t x = 0; x < 120; ++x)
        for (int32_t y = 20; y < 200; ++y)
            if (pixel(field->fieldWindow, x, y) == 0x0000FFu)
                rightmost = x;
    EXPECT_GE(rightmost, 30);
    EXPECT_LE(rightmost, 60);
}

}  // namespace
