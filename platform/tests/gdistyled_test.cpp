// Styled text: escapes for colour and position, tab columns with clipping
// and cutting, malformed sequences, and measuring by the same pass; text
// states shared by the pieces drawn while a text style is in use; inline
// icons and pictures through the icon layer, strip cells and turned fonts.
#include <gtest/gtest.h>

#include <string>

#include <vector>

#include "platform/gdicolours.h"
#include "platform/gdistyled.h"
#include "platform/services.h"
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
    // Columns are the outer loop, so the first hit is the leftmost one. A canvas without a match
    // gives -1, which callers must rule out before they compare positions.
    for (int32_t x = from; x < s.width(); x++)
        for (int32_t y = 0; y < s.height(); y++) {
            os::Color px = os::toColor(s.get(x, y));
            // Since 0 means any colour but white, black cannot be searched for on its own.
            if (colour ? px == colour : px != 0xFFFFFF)
                return x;
        }
    return -1;
}

int lastColumnWith(const Canvas& c)
{
    const os::Surface& s = c.surface();
    // Walks in from the right edge and gives -1 for a blank canvas.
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
    // Lengths are given because the texts hold control bytes. Literals such as "\x01" "FF" are
    // split so that the compiler does not read the F's as more digits of the \x escape. The plain
    // colour code takes four bytes, so two are too few; with GDIstyledHex the digits run up to a
    // closing '#'.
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
        // The size is passed explicitly, so a text ends where the case says, in the middle of an
        // escape if need be.
        b.init(canvas.get(), 2, 2, c.text.data(), int32_t(c.text.size()), &s, nullptr, 0, c.flags, 0, nullptr, nullptr);
        EXPECT_EQ(GDIdrawTextJst(b), c.ok) << c.name;
        EXPECT_GT(canvas.painted(), 0) << c.name;  // what came before the fault stays
    }
}

TEST_F(Gdi, ColourEscapesColourTheRunsAfterThem)
{
    GDItextSpec s = spec();
    // The colour's four bytes start with red, so FF 00 00 00 is the value os::rgb(255, 0, 0)
    // gives. The length is needed because the zero bytes would otherwise end the string.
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
    // Drawing moves b.x to the end of the text, so measuring needs a struct of its own, set up
    // from the same start. The result is the x reached, with the starting 2 included, and not a
    // bare width.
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
    // The sign of the column count chooses what happens at a tab beyond the last column. With -2
    // the drawing stops there, which still counts as success; with 2 the text goes on after "B".
    b.init(stopped.get(), 0, 2, text.data(), int32_t(text.size()), &s, columns, -2, 0, 0, nullptr, nullptr);
    EXPECT_TRUE(GDIdrawTextJst(b));
    int lastStopped = lastColumnWith(stopped);
    EXPECT_GE(lastStopped, 40);
    EXPECT_LT(lastStopped, 60);  // "B" only, no "CCCC"
    // init is called again because the first drawing moved the struct's position.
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
    // x rises, so the last value stored is the rightmost painted column left of 30. lastColumnWith
    // would find the "X" of the next column instead.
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
    // Code 3 takes a four-byte offset, low byte first: 0x50 is 80. It counts from the starting x,
    // so the "X" begins at 10 + 80 = 90 or later.
    std::string text = std::string("\x1b\x03", 2) + std::string("\x50\x00\x00\x00", 4) + "X";
    Canvas c(200, 30);
    GDIdrawTextStruct b;
    b.init(c.get(), 10, 2, text.data(), int32_t(text.size()), &s);
    ASSERT_TRUE(GDIdrawTextJst(b));
    EXPECT_GE(firstColumnWith(c, 0), 90);
    // Code 12 takes two 16-bit steps, low byte first: 5 to the right and 7 down.
    std::string moved = std::string("\x1b\x0c", 2) + std::string("\x05\x00\x07\x00", 4) + "Y";
    GDIdrawTextStruct m;
    // Measuring works without a context. The y is read after init, so the check below is on the
    // change alone.
    m.init(nullptr, 0, 0, moved.data(), int32_t(moved.size()), &s);
    int32_t y = m.y;
    EXPECT_GT(GDItextWidthJst(m), 5);
    EXPECT_EQ(m.y, y + 7);
}

namespace {

std::string escape(uint8_t code, const std::vector<uint8_t>& params)
{
    // The braces matter: they make a string of two characters, while parentheses would make 27
    // copies of the code. The parameters are added as raw bytes, zeros included, so values of
    // several bytes must be given low byte first.
    std::string e{char(27), char(code)};
    for (uint8_t p : params)
        e += char(p);
    return e;
}


}  // namespace

TEST_F(Gdi, ATextStateCarriesItsEscapesUntilTheTextStyleEnds)
{
    GDItextSpec s = spec();
    // No text follows the escape, so nothing in this piece is red. Red pixels can only come from
    // the colour being carried into the second piece.
    const std::string redThen = "A" + escape(1, {0xFF, 0, 0, 0});  // ends in red
    const std::string plain = "BBBB";
    auto drawBoth = [&](Canvas& c) {
        GDIdrawTextStruct b;
        b.init(c.get(), 2, 2, redThen.data(), int32_t(redThen.size()), &s);
        EXPECT_TRUE(GDIdrawTextJst(b));
        b.init(c.get(), 40, 2, plain.data(), int32_t(plain.size()), &s);
        EXPECT_TRUE(GDIdrawTextJst(b));
    };
    {
        Canvas alone(120, 30);
        drawBoth(alone);
        // Without an open state, the colour set by the first piece is lost when its drawing ends.
        EXPECT_EQ(firstColumnWith(alone, os::rgb(255, 0, 0)), -1) << "each piece starts from the text style";
        EXPECT_EQ(GDIfindTextState(alone.get(), &s, 0, false), nullptr) << "no state outlives its drawing";
    }
    Canvas c(120, 30);
    // Opens a state for this context and text style. The drawing calls in drawBoth are not handed
    // it; they pick it up by the same pair.
    GDItextState* st = GDIbeginTextSpec(c.get(), &s, 0);
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(GDIfindTextState(c.get(), &s, 0, false), st);
    drawBoth(c);
    EXPECT_GE(firstColumnWith(c, os::rgb(255, 0, 0)), 40) << "the second piece goes on in red";

    // The fields read and written; a right justification code moves the next run left of x.
    uint32_t colour = 0;
    // The third argument receives the field and the fourth, when given, holds a new value for it.
    ASSERT_TRUE(GDItextStateField(st, GDIstateColour, &colour, nullptr));
    EXPECT_EQ(colour, 0x0000FFu);
    int16_t code = 0, right = 5;
    // Reads and writes in one call: code gets the old value, 3, while the state takes 5.
    ASSERT_TRUE(GDItextStateField(st, GDIstateJstCode, &code, &right));
    EXPECT_EQ(code, 3);
    Canvas moved(120, 30);
    GDItextState* other = GDIbeginTextSpec(moved.get(), &s, 0);
    ASSERT_NE(other, st) << "another context has a state of its own";
    // A null third argument writes without reading. With code 5 in force the run ends left of its
    // x, so nothing is painted at column 100 or beyond.
    GDItextStateField(other, GDIstateJstCode, nullptr, &right);
    GDIdrawTextStruct b;
    b.init(moved.get(), 100, 2, plain.data(), int32_t(plain.size()), &s);
    EXPECT_TRUE(GDIdrawTextJst(b));
    EXPECT_LT(lastColumnWith(moved), 100);
    GDIendTextSpec(moved.get(), &s);
    // 6 is not a field that can be reached this way, so the call reports false.
    EXPECT_FALSE(GDItextStateField(st, 6, &code, nullptr));

    // A nested use of the same text style leaves the state to the outer one; the last end
    // puts the font back.
    EXPECT_EQ(GDIbeginTextSpec(c.get(), &s, 0), st);
    GDIendTextSpec(c.get(), &s);
    EXPECT_EQ(GDIfindTextState(c.get(), &s, 0, false), st);
    os::Handle before = 0;
    // Has to be read while the state still exists, as the next end removes it.
    GDItextStateField(st, GDIstatePreviousFont, &before, nullptr);
    ASSERT_NE(before, 0u);
    GDIendTextSpec(c.get(), &s);
    EXPECT_EQ(GDIfindTextState(c.get(), &s, 0, false), nullptr);
    // Selecting returns the object that was selected before, so getting the same handle back shows
    // it was already in place.
    EXPECT_EQ(GDIselectObject(c.get(), before), before) << "the font from before the state is selected again";

    // A key finds its state whatever text style is given.
    GDItextSpec t = spec();
    // Begun with s but found and ended with t: once a key is given, the key decides and the text
    // style does not.
    GDItextState* keyed = GDIbeginTextSpec(c.get(), &s, 77);
    EXPECT_EQ(GDIfindTextState(c.get(), &t, 77, false), keyed);
    GDIendTextSpec(c.get(), &t, 77);
    EXPECT_EQ(GDIfindTextState(c.get(), &s, 77, false), nullptr);
}

TEST_F(Gdi, MeasuringLeavesTheTextStateAsItWas)
{
    GDItextSpec s = spec();
    Canvas c(200, 30);
    GDItextState* st = GDIbeginTextSpec(c.get(), &s, 0);
    ASSERT_NE(st, nullptr);
    // Changes the style (code 2), the colour (code 1) and the angle (code 11, 90 degrees), so each
    // of them would show if measuring left it behind in the open state.
    const std::string text = "ab" + escape(2, {1}) + escape(1, {0, 0xFF, 0, 0}) + escape(11, {90, 0}) + "cd";
    GDIdrawTextStruct m;
    m.init(c.get(), 0, 2, text.data(), int32_t(text.size()), &s);
    EXPECT_GT(GDItextWidthJst(m), 0);
    uint32_t colour = 1;
    uint8_t style = 9;
    os::Handle created = 0;
    GDItextStateField(st, GDIstateColour, &colour, nullptr);
    GDItextStateField(st, GDIstateStyle, &style, nullptr);
    // This is the font made for the state. It must match the restored style and be selected again,
    // or the next piece would be drawn in the measured text's last font.
    GDItextStateField(st, GDIstateCreatedFont, &created, nullptr);
    EXPECT_EQ(colour, s.colour);
    EXPECT_EQ(style, s.style);
    EXPECT_EQ(st->angle, 0);
    EXPECT_EQ(c.painted(), 0);
    // The font of the restored style is the one selected.
    EXPECT_EQ(GDIselectObject(c.get(), created), created);
    GDIendTextSpec(c.get(), &s);
}

TEST_F(Gdi, InlinePicturesAndIconsAreDrawnByTheIconLayer)
{
    struct Call {
        uint32_t id;
        qrect box;
        int alignment;
        bool draw;
    };
    std::vector<Call> calls;
    // The fake table starts as a copy, so services other than drawInBox keep working as before.
    PLATservices saved = PLATserviceTable();
    PLATservices fake = saved;
    // A 20 x 10 picture: a box of no width takes its size.
    fake.icons.drawInBox = [&](os::Dc*, uint32_t id, qrect& box, int alignment, bool draw) {
        // Recorded before the box is fitted, so the checks see what the layer asked for. The box
        // is passed by reference, and the fitted size goes back to the caller that way.
        calls.push_back({id, box, alignment, draw});
        if (box.right <= box.left) {
            box.right = box.left + 20;
            box.bottom = box.top + 10;
        }
    };
    PLATsetServices(fake);
    // A failed ASSERT returns from the test at once, so the real services are put back by a
    // destructor and not by a last line.
    struct Restore {
        PLATservices s;
        ~Restore() { PLATsetServices(s); }
    } restore{saved};

    GDItextSpec s = spec();
    // Code 8 asks for picture 5 in a box of no width, code 9 for picture 6 in a box of fixed size,
    // and code 6 for icon 7 at x 100.
    const std::string text = escape(8, {5, 0, 0, 0}) + escape(9, {6, 0, 0, 0}) + escape(6, {7, 0, 100, 0, 0, 0});
    Canvas c(200, 40);
    GDIdrawTextStruct b;
    b.init(c.get(), 10, 20, text.data(), int32_t(text.size()), &s);
    ASSERT_TRUE(GDIdrawTextJst(b));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].id, 5u);
    EXPECT_EQ(calls[0].box.left, 10);
    EXPECT_EQ(calls[0].box.top, 20) << "no columns: the picture's top is y";
    EXPECT_EQ(calls[0].alignment, 0);
    EXPECT_EQ(calls[1].id, 6u);
    // The fitted box runs from 10 to 10 + 20 = 30, so the next one starts at 31.
    EXPECT_EQ(calls[1].box.left, 31) << "after the fitted box: its right edge + 1";
    EXPECT_EQ(calls[1].box.right - calls[1].box.left, 31);
    EXPECT_EQ(calls[1].alignment, 2);
    EXPECT_EQ(calls[2].id, 7u);
    // The icon's x counts from the starting 10 and not from the end of the second picture: 10 +
    // 100 = 110. Its box is 15 wide, which leaves x at 125.
    EXPECT_EQ(calls[2].box.left, 110) << "the icon at origin + x";
    EXPECT_EQ(calls[2].box.top, 19);
    EXPECT_EQ(calls[2].box.right - calls[2].box.left, 15);
    EXPECT_EQ(b.x, 125);
    for (const Call& call : calls)
        EXPECT_TRUE(call.draw);

    // Measured, or drawn without pictures, they are placed the same and not drawn.
    for (int how = 0; how < 2; how++) {
        calls.clear();
        GDIdrawTextStruct m;
        m.init(c.get(), 10, 20, text.data(), int32_t(text.size()), &s);
        int32_t reached = 0;
        if (how == 0) {
            reached = GDItextWidthJst(m);
        } else {
            uint16_t icon = 0;
            // The last argument receives the number of the icon met in the text.
            EXPECT_TRUE(GDIdrawTextJstAt(m, 1, 0, &icon));
            EXPECT_EQ(icon, 7);
            reached = m.x;
        }
        EXPECT_EQ(reached, 125) << how;
        ASSERT_EQ(calls.size(), 3u) << how;
        for (const Call& call : calls)
            EXPECT_FALSE(call.draw) << how;
    }
}

TEST_F(Gdi, StripCellsAreChosenOnceAndTurnedFontsTurnTheText)
{
    // A strip of two 16-pixel cells: red, then blue.
    os::Handle strip = os::createBitmap(32, 16, 32);
    os::Surface& pixels = *os::bitmapSurface(strip);
    // Surface pixels are not in the layer's colour order, so the colours go through os::toPixel.
    pixels.fill(os::Rect{0, 0, 16, 16}, os::toPixel(os::rgb(255, 0, 0)));
    pixels.fill(os::Rect{16, 0, 32, 16}, os::toPixel(os::rgb(0, 0, 255)));
    GDItextSpec s = spec();
    auto handleBytes = [](os::Handle h) {
        // Code 10 carries the bitmap's handle in the text itself, as four bytes with the low one
        // first.
        return std::vector<uint8_t>{uint8_t(h), uint8_t(h >> 8), uint8_t(h >> 16), uint8_t(h >> 24)};
    };
    // Code 13 picks the second cell for the next picture only; the picture after it falls back to
    // the first cell.
    std::string text = escape(13, {1, 0, 0, 0}) + escape(10, handleBytes(strip)) + escape(10, handleBytes(strip));
    Canvas c(100, 40);
    GDIdrawTextStruct b;
    b.init(c.get(), 0, 10, text.data(), int32_t(text.size()), &s);
    ASSERT_TRUE(GDIdrawTextJst(b));
    // Each picture takes 32 units of room though a cell is 16 wide, so x 16 and 48 are the middles
    // of the two boxes, and y is half a cell below the top at 10.
    EXPECT_EQ(c.px(16, 10 + 8), os::rgb(0, 0, 255)) << "cell (0, 1) in the first box";
    EXPECT_EQ(c.px(16 + 32, 10 + 8), os::rgb(255, 0, 0)) << "the next picture: the first cell again";
    EXPECT_EQ(b.x, 64);
    // The text holds only the handle, so the bitmap has to live until the drawing is done.
    os::deleteObject(strip);
    // A handle that is no bitmap draws nothing and keeps the room.
    std::string none = escape(10, {0xEF, 0xBE, 0, 0});
    Canvas n(60, 40);
    b.init(n.get(), 0, 10, none.data(), int32_t(none.size()), &s);
    ASSERT_TRUE(GDIdrawTextJst(b));
    EXPECT_EQ(n.painted(), 0);
    EXPECT_EQ(b.x, 32);

    // Turned by 90 degrees (or -90) the text stands upright: taller than wide.
    for (int16_t angle : {90, -90}) {
        // The angle is a signed 16-bit value, low byte first: -90 is 0xFFA6 and goes in as A6, FF.
        // A row of wide letters makes upright text easy to tell from level text.
        std::string turned = escape(11, {uint8_t(angle), uint8_t(uint16_t(angle) >> 8)}) + "WWWWWW";
        Canvas t(80, 120);
        b.init(t.get(), 30, 100, turned.data(), int32_t(turned.size()), &s);
        ASSERT_TRUE(GDIdrawTextJst(b)) << angle;
        os::Rect box = t.paintedBox();
        EXPECT_GT(box.bottom - box.top, 2 * (box.right - box.left)) << angle;
    }
}
