// The slider component: the consistency rules of its range and value, its tick marks, the value
// a point gives, and the events of a drag.
#include "webcomponents/tests/hostfixture.h"

namespace {

using webtest::firedEvent;
using webtest::WebHost;

constexpr uint32_t markColour = 0x0000FF;

class Slider : public WebHost {
protected:
    void SetUp() override
    {
        WebHost::SetUp();
        lib = load("slider");
        // Horizontal, client 120 x 40: the range inside its border runs from x = 12 to 107, so
        // value v (1 to 10) lies at 12 + (v - 1) x 96 / 9.
        field = place(lib, qrect{0, 0, 119, 39});
        ASSERT_TRUE(field->instance);
        assign(field, 6, 0);
    }
    static intptr_t at(int32_t x, int32_t y = 20) { return intptr_t(uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16); }
    static int32_t xOf(int32_t v) { return 12 + int32_t(double(v - 1) * 96.0 / 9.0 + 0.5); }
    extcomplib* lib = nullptr;
    extcompfld* field = nullptr;
};

TEST_F(Slider, TheRangeNeverSpansMoreThan32000AndTheValueStaysInIt)
{
    struct {
        int32_t id, value;
        int32_t minimum, maximum, val;
    } steps[] = {
        {2, 50000, 1, 32001, 5},   // the maximum is held 32000 above the minimum
        {1, -40000, 1, 32001, 5},     // and the minimum 32000 below the maximum
        {1, 40000, 32001, 32001, 32001},  // a minimum above the maximum becomes it, the value follows
        {2, 10, 32001, 32001, 32001},     // a maximum below the minimum becomes it
        {1, 1, 1, 32001, 32001},
        {3, 0, 1, 32001, 1},
        {3, 99999, 1, 32001, 32001},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(assign(field, s.id, s.value), 1);
        EXPECT_EQ(get(field, 1).second, s.minimum) << s.id << " " << s.value;
        EXPECT_EQ(get(field, 2).second, s.maximum) << s.id << " " << s.value;
        EXPECT_EQ(get(field, 3).second, s.val) << s.id << " " << s.value;
    }
    EXPECT_EQ(assign(field, 40, 1), 1);
    EXPECT_EQ(canAssign(field, 40), 1);
}

TEST_F(Slider, AMarkFrequencyOfThreeTicksEveryThirdValueAndTheRangeEnd)
{
    // The thumb (value 5, x 49 to 59) keeps clear of the ticks looked at.
    assign(field, 8, 3);
    assign(field, 13, int32_t(markColour));
    WNDinvalidateRect(field->fieldWindow, nullptr);
    // Ticks run from y = 23 to 28 below the range (its inner bottom is 20), at 12 + (v - 1) x
    // 96 / 9 as the steps add up: the pixel there or just before it.
    auto tickNear = [&](int32_t v) {
        const int32_t x = 12 + (v - 1) * 96 / 9;
        return pixel(field->fieldWindow, x, 25) == markColour || pixel(field->fieldWindow, x - 1, 25) == markColour;
    };
    for (int32_t v : {1, 4, 7, 10})
        EXPECT_TRUE(tickNear(v)) << v;
    EXPECT_EQ(pixel(field->fieldWindow, 108, 25), markColour);  // the range's end
    for (int32_t v : {2, 3, 6, 8, 9})
        EXPECT_FALSE(tickNear(v)) << v;
    assign(field, 8, 1);
    WNDinvalidateRect(field->fieldWindow, nullptr);
    for (int32_t v : {1, 2, 3, 4, 7, 8, 9, 10})
        EXPECT_TRUE(tickNear(v)) << v;
}

TEST_F(Slider, AClickThatKeepsTheValueStillReportsTheWholeDrag)
{
    extcompentry* e = lib->firstEntry;
    ASSERT_EQ(e->last[EXTmemberEvents] - e->first[EXTmemberEvents] + 1, 3);
    EXPECT_EQ(EXTCOMPparamCount(*lib, e->first[EXTmemberEvents], false), 1);
    EXPECT_EQ(itemText(*lib, e->first[EXTmemberEvents]), "evStartSlider:Sent when the user starts to move the slider");
    send(field, 513, 0, at(xOf(5)));
    EXPECT_TRUE(WNDhasCapture(field->fieldWindow, 1));
    send(field, 514, 0, at(xOf(5)));
    EXPECT_FALSE(WNDhasCapture(field->fieldWindow, 1));
    EXPECT_EQ(events, (std::vector<firedEvent>{{1, {5}}, {3, {5}}, {2, {5}}}));
}

TEST_F(Slider, ADragSendsEachNewValueOnceAndTheEndWithTheLast)
{
    send(field, 513, 0, at(xOf(3)));
    EXPECT_EQ(get(field, 3).second, 3);
    send(field, 512, 0, at(xOf(7)));
    send(field, 512, 0, at(xOf(7)));
    send(field, 512, 0, at(0));
    send(field, 512, 0, at(400));
    send(field, 514, 0, at(400));
    EXPECT_EQ(events, (std::vector<firedEvent>{{1, {3}}, {3, {7}}, {3, {1}}, {3, {10}}, {2, {10}}}));
    EXPECT_EQ(get(field, 3).second, 10);
    // Without the capture the mouse moves nothing.
    events.clear();
    send(field, 512, 0, at(xOf(2)));
    EXPECT_EQ(get(field, 3).second, 10);
    EXPECT_TRUE(events.empty());
}

TEST_F(Slider, AVerticalSliderMeasuresDownwardsAndARangeOfOneValueGivesTheMinimum)
{
    extcompfld* v = place(lib, qrect{150, 0, 189, 119});
    assign(v, 1, 0);
    assign(v, 2, 100);
    // The inner range runs from y = 12 to 107: 96 pixels for 100 values.
    send(v, 513, 0, at(20, 12 + 48));
    EXPECT_EQ(get(v, 3).second, 50);
    send(v, 514, 0, at(20, 60));
    assign(v, 2, 0);
    send(v, 513, 0, at(20, 90));
    EXPECT_EQ(get(v, 3).second, 0);
    send(v, 514, 0, at(20, 90));
}

}  // namespace
