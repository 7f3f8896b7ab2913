// The progress component: the bar it paints in its window for a value in a range, horizontal and
// vertical, solid and in blocks; its properties; and carryOn, sent each time $sendcarryon is
// assigned true.
#include "webcomponents/tests/hostfixture.h"

namespace {

using webtest::firedEvent;
using webtest::WebHost;

constexpr uint32_t barColour = 0x0000FF, backColour = 0xFFFF00;

class Progress : public WebHost {
protected:
    void SetUp() override
    {
        WebHost::SetUp();
        lib = load("progress");
    }
    // A field whose client is width x height, with the test's colours and range 0 to 100.
    extcompfld* bar(int32_t width, int32_t height, bool vertical, bool blocks, int32_t value)
    {
        extcompfld* f = place(lib, qrect{0, 0, width - 1, height - 1});
        EXPECT_TRUE(f->instance);
        assign(f, 1, int32_t(barColour));
        assign(f, 2, int32_t(backColour));
        assign(f, 3, vertical);
        assign(f, 4, blocks);
        assign(f, 5, 0);
        assign(f, 6, 100);
        assign(f, 7, value);
        WNDinvalidateRect(f->fieldWindow, nullptr);
        return f;
    }
    extcomplib* lib = nullptr;
};

TEST_F(Progress, AHorizontalBarGrowsFromTheLeftOfTheInnerRectangle)
{
    // Client 102 pixels wide: the inner rectangle 1 to 100 is 100 long, so the value is the right.
    extcompfld* f = bar(102, 20, false, false, 50);
    EXPECT_EQ(pixel(f->fieldWindow, 1, 10), barColour);
    EXPECT_EQ(pixel(f->fieldWindow, 50, 10), barColour);
    EXPECT_EQ(pixel(f->fieldWindow, 51, 10), backColour);
    EXPECT_EQ(pixel(f->fieldWindow, 0, 10), backColour);
    EXPECT_EQ(pixel(f->fieldWindow, 25, 0), backColour);
}

TEST_F(Progress, TheRangeAndTheValueDecideTheFill)
{
    struct {
        int32_t minimum, maximum, value;
        bool at25, at99;  // bar colour at x = 25 and x = 99
    } cases[] = {
        {0, 100, 100, true, true},    {0, 100, 0, false, false},
        {50, 50, 50, false, false},   // no range counts as a range of 1
        {50, 50, 51, true, true},     {20, 100, 10, false, false},  // below the minimum: empty
        {0, 100, 400, true, true},    // the value is not clamped: the bar stops at the edge
        {-2147483647 - 1, 2147483647, 0, true, false},  // the widest range: half full
    };
    extcompfld* f = bar(102, 20, false, false, 0);
    for (const auto& c : cases) {
        assign(f, 5, c.minimum);
        assign(f, 6, c.maximum);
        assign(f, 7, c.value);
        WNDinvalidateRect(f->fieldWindow, nullptr);
        EXPECT_EQ(pixel(f->fieldWindow, 25, 10) == barColour, c.at25) << c.minimum << " " << c.maximum << " " << c.value;
        EXPECT_EQ(pixel(f->fieldWindow, 99, 10) == barColour, c.at99) << c.minimum << " " << c.maximum << " " << c.value;
        EXPECT_EQ(get(f, 7).second, c.value);
    }
}

TEST_F(Progress, BlocksAreNinePixelsEveryElevenFromWhereTheBarStarts)
{
    extcompfld* h = bar(102, 20, false, true, 100);
    for (int32_t x : {1, 9, 12, 20, 100})
        EXPECT_EQ(pixel(h->fieldWindow, x, 10), barColour) << x;
    for (int32_t x : {10, 11, 21, 22})
        EXPECT_EQ(pixel(h->fieldWindow, x, 10), backColour) << x;

    // Vertical: from the bottom up, and a quarter fills the lowest quarter.
    extcompfld* v = bar(20, 102, true, true, 100);
    for (int32_t y : {100, 92, 89, 81, 1})
        EXPECT_EQ(pixel(v->fieldWindow, 10, y), barColour) << y;
    for (int32_t y : {91, 90, 80})
        EXPECT_EQ(pixel(v->fieldWindow, 10, y), backColour) << y;
    extcompfld* q = bar(20, 102, true, false, 25);
    EXPECT_EQ(pixel(q->fieldWindow, 10, 100), barColour);
    EXPECT_EQ(pixel(q->fieldWindow, 10, 76), barColour);
    EXPECT_EQ(pixel(q->fieldWindow, 10, 70), backColour);
}

TEST_F(Progress, AssigningTrueToSendCarryOnSendsTheEventEachTime)
{
    extcompfld* f = bar(50, 10, false, false, 0);
    EXPECT_EQ(assign(f, 8, 0), 1);
    EXPECT_TRUE(events.empty());
    // The event's method asks for the next step twice.
    onEvent = [&](const firedEvent&) {
        if (events.size() < 3)
            assign(f, 8, 1);
    };
    EXPECT_EQ(assign(f, 8, 1), 1);
    EXPECT_EQ(events, (std::vector<firedEvent>(3, firedEvent{100, {}})));
    EXPECT_EQ(get(f, 8).second, 0);
    EXPECT_EQ(canAssign(f, 8), 1);
}

TEST_F(Progress, ItsTablesAndPropertiesAreAsTheHostReadsThem)
{
    extcompentry* e = lib->firstEntry;
    EXPECT_EQ(e->last[EXTmemberProperties] - e->first[EXTmemberProperties] + 1, 10);
    EXPECT_EQ(e->last[EXTmemberEvents] - e->first[EXTmemberEvents] + 1, 1);
    extcompfld* f = place(lib, qrect{0, 0, 49, 9});
    EXPECT_EQ(WNDgetWindowLong(f->fieldWindow, -20) & 0x40000, 0x40000u);
    EXPECT_EQ(get(f, 3).second, 1);  // vertical by default
    EXPECT_EQ(getStoredBool(f, 3), fvbYes) << "kTrue, as the program reads it";
    EXPECT_EQ(get(f, 6).second, 100);
    EXPECT_EQ(assign(f, 3, 0x100), 1);  // a boolean keeps the low byte
    EXPECT_EQ(get(f, 3).second, 0);
    EXPECT_EQ(getStoredBool(f, 3), fvbNo);
    EXPECT_EQ(assign(f, 42, 1), 0);
    EXPECT_EQ(get(f, 42).first, false);
    EXPECT_EQ(send(f, 20), 1);
}

}  // namespace
