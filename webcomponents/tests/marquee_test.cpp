// The marquee component: its text scrolls by the steps at each tick of timer 101 and wraps at the
// extent, stands at the left edge with no speed, and is never empty.
#include "webcomponents/tests/hostfixture.h"

#include "os/timer.h"

namespace {

using webtest::WebHost;

constexpr uint32_t ink = 0x000000, paper = 0xFFFFFF;

class Marquee : public WebHost {
protected:
    void SetUp() override
    {
        WebHost::SetUp();
        lib = load("marquee");
        field = place(lib, qrect{0, 0, 199, 29});
        ASSERT_TRUE(field->instance);
        assign(field, 3, int32_t(ink));
        assign(field, 4, int32_t(paper));
        assignText(field, 1, "MMMM");
    }
    // The first and last columns that hold ink, -1 when none does.
    std::pair<int32_t, int32_t> inkColumns()
    {
        int32_t first = -1, last = -1;
        for (int32_t x = 0; x < 200; ++x)
            for (int32_t y = 0; y < 30; ++y)
                if (pixel(field->fieldWindow, x, y) == ink) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            send(field, 275, 101);
    }
    extcomplib* lib = nullptr;
    extcompfld* field = nullptr;
};

TEST_F(Marquee, TheTextComesInFromTheRightByTheStepsOfEachTick)
{
    // The scroll starts with the text just past the right edge.
    EXPECT_EQ(inkColumns().first, -1);
    assign(field, 5, 10);
    ticks(5);
    auto [first, last] = inkColumns();
    EXPECT_GE(first, 150);
    EXPECT_LE(first, 153);
    EXPECT_GT(last, first + 20);  // four wide letters
    ticks(5);
    EXPECT_GE(inkColumns().first, 100);
    EXPECT_LE(inkColumns().first, 103);
    // Steps of any size wrap at the extent.
    assign(field, 5, 2147483647);
    ticks(3);
    assign(field, 5, -2147483647 - 1);
    ticks(3);
}

TEST_F(Marquee, NegativeStepsWrapFromTheStartToTheExtentAndScrollRight)
{
    assign(field, 5, -2);
    ticks(1);  // from 0 below 0: the position becomes the extent, the text is just off the left
    EXPECT_EQ(inkColumns().first, -1);
    ticks(10);  // twenty pixels of the text's end show at the left edge
    auto [first, last] = inkColumns();
    EXPECT_GE(first, 0);
    EXPECT_LE(first, 3);
    EXPECT_GE(last, 12);
    EXPECT_LT(last, 20);
}

TEST_F(Marquee, NoSpeedStopsTheTimerAndShowsTheTextAtTheLeftEdge)
{
    EXPECT_EQ(assign(field, 2, 0), 1);
    EXPECT_FALSE(os::timerKill(field->fieldWindow, 101));
    auto [first, last] = inkColumns();
    EXPECT_GE(first, 0);
    EXPECT_LE(first, 3);
    EXPECT_GT(last, first + 10);
    assign(field, 2, 40);
    EXPECT_TRUE(os::timerKill(field->fieldWindow, 101));
}

TEST_F(Marquee, AnEmptyMessageScrollsOneBlankAndPropertiesReadBack)
{
    assignText(field, 1, "");
    assign(field, 2, 0);
    EXPECT_EQ(inkColumns().first, -1);
    fldval got;
    bool gotValue = false;
    field->instance->send(eECOmessGetProperty, 0, 0, {{1, new fldval}}, &got, &gotValue);
    ASSERT_TRUE(gotValue);
    str255 text;
    got.getChar(text);
    EXPECT_EQ(EXTTtextOf(text), " ");
    EXPECT_EQ(get(field, 5).second, 2);
    EXPECT_EQ(assign(field, 99, 1), 0);
    EXPECT_EQ(canAssign(field, 99), 1);
    EXPECT_EQ(send(field, eECOmessConnect), 1);
}

}  // namespace
