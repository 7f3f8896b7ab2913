// Styled text: escapes for colour and position, tab columns with clipping
// and cutting, malformed sequences, and measuring by the same pass.
#include <gtest/gtest.h>

#include <string>

#include "platform/gdistyled.h"
#include "platform/tests/gdi_fixture.h"

using gditest::Canvas;
using gditest::Gdi;

namespace {

GDItextSpec spec()
{
    GDItextSpec s;
    GDIsetFontName(&s.font, "Arial", 5);
    s.font.size = 12;
    return s;
}

// Columns holding a pixel of the colour (any colour but white when colour is 0).
int firstColumnWith(const Canvas& c, os::Color colour, int32_t from = 0)
{
    const os::Surface& s = c.surface();
    for (int32_t x = from; x < s.width(); x++)
        for (int32_t y = 0; y < s.height(); y++) {
            os::Color px = os::toColor(s.get(x, y));
            if (colour ? px == colour : px != 0xFFFFFF)
                return x;
        }
    return -1;
}

int lastColumnWith(const Canvas& c)
{
    const os::Surface& s = c.surface();
    for (int32_t x = s.width() - 1; x >= 0; x--)
        for (int32_t y = 0; y < s.height(); y++)
            if (os::toColor(s.get(x, y)) != 0xFFFFFF)
                return x;
    return -1;
}

}  // namespace

TEST_F(Gdi, MalformedEscapesEndTheDrawingWithFalse)
{
    GDItextSpec s = spec();
    struct Case {
        const char* name;
        std::string text;
        uint8_t flags;
        bool ok;
    };
    const Case cases[] = {
        {"plain text", "Hello", 0, true},
        {"ends right after ESC and code 2", std::string("Hi\x1b\x02", 4), 0, false},
        {"ends right after ESC", std::string("Hi\x1b", 3), 0, false},
        {"an unknown code", std::string("Hi\x1b\x63", 4), 0, false},
        {"a colour cut short", std::string("Hi\x1b\x01\x01\x02", 6), 0, false},
        {"a hexadecimal colour without its end", std::string("Hi\x1b\x01" "FF", 6), GDIstyledHex, false},
        {"a hexadecimal colour", std::string("Hi\x1b\x01" "FF#", 7), GDIstyledHex, true},
    };
    for (const auto& c : cases) {
        Canvas canvas(120, 30);
        GDIdrawTextStruct b;
        b.init(canvas.get(), 2, 2, c.text.data(), int32_t(c.text.size()), &s, nullptr, 0, c.flags, 0, nullptr, nullptr);
        EXPECT_EQ(GDIdrawTextJst(b), c.ok) << c.name;
        EXPECT_GT(canvas.painted(), 0) << c.name;  // what came before the fault stays
    }
}

TEST_F(Gdi, ColourEscapesColourTheRunsAfterThem)
{
    GDItextSpec s = spec();
    std::string text = std::string("AA\x1b\x01", 4) + std::string("\xFF\x00\x00\x00", 4) + "BB";
    Canvas c(120, 30);
    GDIdrawTextStruct b;
    b.init(c.get(), 2, 2, text.data(), int32_t(text.size()), &s);
    ASSERT_TRUE(GDIdrawTextJst(b));
    int red = firstColumnWith(c, os::rgb(255, 0, 0));
    int any = firstColumnWith(c, 0);
    ASSERT_GT(red, 0);
    EXPECT_LT(any, red);  // the black runs come first
    GDIdrawTextStruct m;
    m.init(c.get(), 2, 2, text.data(), int32_t(text.size()), &s);
    EXPECT_EQ(GDItextWidthJst(m), b.x);  // measuring reaches where drawing ended
}

TEST_F(Gdi, ColumnsPastTheLastOneStopOrRunOn)
{
    GDItextSpec s = spec();
    const int16_t columns[] = {0, 40};
    std::string text = "A\tB\tCCCC";
    Canvas stopped(200, 30), ran(200, 30);
    GDIdrawTextStruct b;
    b.init(stopped.get(), 0, 2, text.data(), int32_t(text.size()), &s, columns, -2, 0, 0, nullptr, nullptr);
    EXPECT_TRUE(GDIdrawTextJst(b));
    int lastStopped = lastColumnWith(stopped);
    EXPECT_GE(lastStopped, 40);
    EXPECT_LT(lastStopped, 60);  // "B" only, no "CCCC"
    b.init(ran.get(), 0, 2, text.data(), int32_t(text.size()), &s, columns, 2, 0, 0, nullptr, nullptr);
    EXPECT_TRUE(GDIdrawTextJst(b));
    EXPECT_GT(lastColumnWith(ran), lastStopped + 8);

    // A text too wide for its column is cut with "..." when the count is negative.
    const int16_t narrow[] = {0, 30, 200};
    std::string wide = "Wonderfully long\tX";
    Canvas cut(220, 30);
    b.init(cut.get(), 0, 2, wide.data(), int32_t(wide.size()), &s, narrow, -3, 0, 0, nullptr, nullptr);
    EXPECT_TRUE(GDIdrawTextJst(b));
    int32_t firstColumnEnd = -1;
    for (int32_t x = 0; x < 30; x++)
        for (int32_t y = 0; y < 30; y++)
            if (os::toColor(cut.surface().get(x, y)) != 0xFFFFFF)
                firstColumnEnd = x;
    EXPECT_LE(firstColumnEnd, 25);
    EXPECT_GE(firstColumnWith(cut, 0, 26), 30);  // nothing between the cut text and the next column
}

TEST_F(Gdi, PositionEscapesMoveTheRuns)
{
    GDItextSpec s = spec();
    std::string text = std::string("\x1b\x03", 2) + std::string("\x50\x00\x00\x00", 4) + "X";
    Canvas c(200, 30);
    GDIdrawTextStruct b;
    b.init(c.get(), 10, 2, text.data(), int32_t(text.size()), &s);
    ASSERT_TRUE(GDIdrawTextJst(b));
    EXPECT_GE(firstColumnWith(c, 0), 90);
    std::string moved = std::string("\x1b\x0c", 2) + std::string("\x05\x00\x07\x00", 4) + "Y";
    GDIdrawTextStruct m;
    m.init(nullptr, 0, 0, moved.data(), int32_t(moved.size()), &s);
    int32_t y = m.y;
    EXPECT_GT(GDItextWidthJst(m), 5);
    EXPECT_EQ(m.y, y + 7);
}
