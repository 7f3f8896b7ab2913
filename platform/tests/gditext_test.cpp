// Boxed and justified text, scaling by a design resolution, escape lengths
// and the percent escape.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gdicolours.h"
#include "platform/gditext.h"
#include "platform/tests/gdi_fixture.h"

using gditest::Canvas;
using gditest::Gdi;

namespace {

// Keeps a size 10 Arial selected in the context for as long as the object lives, so that widths
// measured by a test match what GDItextBox draws.
struct FontIn {
    os::Dc* dc;
    os::Handle font, old;
    explicit FontIn(os::Dc* d) : dc(d)
    {
        qfnt f;
        GDIsetFontName(&f, "Arial", 5);
        f.size = 10;
        font = GDIcreateDcFont(&f, 0, dc);
        old = GDIselectObject(dc, font);
    }
    ~FontIn()
    {
        // The old font goes back first, so that the one being deleted is no longer selected.
        GDIselectObject(dc, old);
        GDIdeleteObject(font);
    }
};

}  // namespace

TEST_F(Gdi, TextBoxesKeepFittingTextAndCutTheRestWithDots)
{
    Canvas c(200, 30);
    // Declared after the canvas and so destroyed before it, while the context still exists.
    FontIn font(c.get());
    char text[32] = "Hello";
    int16_t length = 5;
    int32_t width = GDItextWidthDC(c.get(), text, 5);
    qrect r{10, 2, 150, 20};
    // Returns the number of characters kept and shrinks the rectangle to the text.
    EXPECT_EQ(GDItextBox(c.get(), &r, text, length, 32, 0, 1), 5);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 10 + width);
    EXPECT_GT(c.painted(), 0);

    qrect centred{0, 0, 99, 10};
    length = 5;
    GDItextBox(c.get(), &centred, text, length, 32, 2, 0);
    // The box 0..99 is 100 wide, and an odd remainder is rounded up: a width of 25 would start at
    // 38.
    EXPECT_EQ(centred.left, (100 - width + 1) / 2);
    qrect right{0, 0, 99, 10};
    GDItextBox(c.get(), &right, text, length, 32, 1, 0);
    EXPECT_EQ(right.left, 99 - width);

    // Too wide: cut one character at a time until the rest and "..." fit.
    std::strcpy(text, "Wonderful things");
    length = 16;
    int32_t box = GDItextWidthDC(c.get(), "Wonder...", 9);
    // The right edge is inclusive, so this box is exactly as wide as "Wonder..." and seven letters
    // with the dots do not fit.
    qrect narrow{0, 0, box - 1, 10};
    int16_t kept = GDItextBox(c.get(), &narrow, text, length, 32, 0, 0);
    EXPECT_EQ(kept, 6);
    // The length comes back with the dots counted, 6 + 3 = 9, while the result counts only the
    // kept letters.
    EXPECT_EQ(std::string(text, size_t(length)), "Wonder...");

    // A buffer one character larger than the kept text gets a single dot.
    std::strcpy(text, "Wonderful things");
    length = 16;
    kept = GDItextBox(c.get(), &narrow, text, length, 7, 0, 0);
    EXPECT_EQ(kept, 6);
    EXPECT_EQ(std::string(text, size_t(length)), "Wonder.");
}

TEST_F(Gdi, ScaleWordsScaleByTheDesignResolution)
{
    // Bit 14 turns scaling on and the low bits hold the design resolution, set against 96: 96 / 48
    // = 2 and 96 / 192 = 0.5.
    const int16_t twice = 0x4000 | 48, half = 0x4000 | 192;
    EXPECT_DOUBLE_EQ(GDIscaleFactor(twice), 2.0);
    // Enlarging takes one off: 100 * 2 - 1 = 199, and the font below goes from 12 to 23.
    EXPECT_EQ(GDIscale(100, twice), 199);
    // A negative word turns the factor round, so 2 becomes 0.5.
    EXPECT_EQ(GDIscale(100, int16_t(-(0x4000 | 48))), 51);  // factor 0.5, plus one
    EXPECT_EQ(GDIscale(100, 48), 100);                       // bit 14 clear
    EXPECT_EQ(GDIscale(100, 0x4000 | 96), 100);              // factor 1
    EXPECT_EQ(GDIscale(100, 0x6000 | 48), 199);              // bit 13 is not part of the resolution
    qrect r{3, 5, 10, 21};
    // Rectangle edges are scaled without that correction: 3 becomes 6 and not 5.
    GDIscaleRect(&r, twice);
    EXPECT_EQ(r.left, 6);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right, 20);
    EXPECT_EQ(r.bottom, 42);
    GDIscaleRect(&r, half);
    EXPECT_EQ(r.right, 10);
    qfnt f;
    f.size = 12;
    EXPECT_EQ(GDIscaleFont(&f, twice)->size, 23);
}

TEST(TextEscapes, LengthsAndPercentEscapes)
{
    struct Case {
        std::string text;
        bool hex;
        int32_t length;
    };
    // The length counts ESC, the code and the parameters, and in hexadecimal form the closing '#'
    // too: 2 + 4 + 1 = 7, leaving out "rest". Anything incomplete, unknown or not an escape gives
    // 0.
    const Case cases[] = {
        {std::string("\x1b\x02\x01", 3), false, 3},
        {std::string("\x1b\x02", 2), false, 0},  // cut short after the code
        {std::string("\x1b\x06" "123456", 8), false, 8},
        {std::string("\x1b\x63" "1234", 6), false, 0},  // no such code
        {std::string("\x1b\x01" "FF00#rest", 11), true, 7},
        {std::string("\x1b\x01" "FF00", 6), true, 0},
        {"plain", false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GDIescapeLength(c.text.data(), int32_t(c.text.size()), c.hex), c.length) << c.text;

    // Room for the three characters and an end mark, zeroed beforehand so that the string
    // comparisons stop there.
    char out[4] = {};
    EXPECT_EQ(URLescapeByte(out, 10), 3);
    EXPECT_STREQ(out, "%0A");
    URLescapeByte(out, 34);
    EXPECT_STREQ(out, "%22");
    URLescapeByte(out, 0xFE);
    EXPECT_STREQ(out, "%FE");
}
