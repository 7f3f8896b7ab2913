// Background objects: lines that remember their direction, frames and fills, tiled pictures, the
// shown rule of design windows, floating edges on a resize, the depth of inherited objects, the
// notation properties and the field record, and field objects that give click events.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "fields/attributes.h"
#include "fields/bobj.h"
#include "fields/richtext.h"
#include "fields/tests/fixture.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gdipixmap.h"
#include "platform/sharedpict.h"

namespace {

// Draws background objects into the window of a real field and reads single pixels back, and also
// checks the same objects through their rectangles, flags, property calls and records. The fixture
// opens a window with one plain field of 200 by 200 pixels, keeps a drawing context on it for the
// length of a test and paints it white, so a pixel that is not white was put there by the object
// under test. Tests that draw several variants clear the area between them. Property tests go
// through one call with an operation code, whose return value says whether the object has the
// property, while the result value says whether the given value was taken. Colours hold red in
// their low byte and blue in their third.
constexpr uint32_t red = 0x0000FF, blue = 0xFF0000, white = 0xFFFFFF;
// Palette indexes for the 8 bit test picture. The tiled drawing test expects them to come out as
// the red and blue above.
constexpr uint8_t paletteRed = 12, paletteBlue = 9;

class Bobj : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        window = openWindow(qrect{10, 10, 309, 309});
        // Rectangles include their right and bottom edges, so 0 to 199 is 200 pixels. The host
        // field starts at the window's origin, and the tests draw in the host's own coordinates.
        host = addField(window, 1, qrect{0, 0, 199, 199}, FLDkindPlain);
        win = FLDgetHwnd(host);
        dc = WNDstartDraw(win);
        clear();
    }
    void TearDown() override
    {
        // The drawing has to end while the host's window still exists, so this comes before the
        // base class takes its part down.
        endDrawing();
        Fields::TearDown();
    }
    void endDrawing()
    {
        if (dc)
            WNDendDraw(win, dc);
        // Clearing the pointer makes a second call do nothing. A test may end the drawing early
        // and TearDown will still call this again.
        dc = nullptr;
    }
    // Paints the whole host white. Text and background colour are both set to white first, so the
    // result is white whichever of the two the brush's pattern picks for a pixel.
    void clear()
    {
        qrect all{0, 0, 199, 199};
        GDIsetBkColor(dc, white);
        GDIsetTextColor(dc, white);
        os::Handle brush = GDIcreateBrush(0);
        GDIfillRect(dc, &all, brush);
        GDIdeleteObject(brush);
    }
    // Masks off the top byte, so the result compares directly with the three byte colour
    // constants.
    uint32_t at(int32_t x, int32_t y) { return GDIgetPixel(dc, x, y) & 0xFFFFFF; }
    // An object of a kind in one colour: fore, back and pen.
    static void paintWith(fldbobj& o, int16_t kind, uint32_t colour)
    {
        // The defaults come first, because setting them afterwards could undo the kind and colours
        // given here. Pattern 0 is a fill, as opposed to BOBJnoPattern. The text colour is not set
        // here, so tests that look at the colour of text set it themselves.
        o.setDefaults();
        o.kind = kind;
        o.fore = o.back = o.border.pen.colour = colour;
        o.pattern = 0;
    }
    fldtest::RecWindow* window = nullptr;
    fldbasic* host = nullptr;
    os::Win win = 0;
    os::Dc* dc = nullptr;
};

// A picture of 10 x 10: its left half red, its right half blue.
std::vector<uint8_t> halves()
{
    HPIXMAP pix = GDIcreateHPIXMAP(10, 10, 8, 1);
    uint8_t* top = GDIlockHPIXMAP(pix);
    // The locked pointer is the top row and later rows lie at lower addresses, so row y is at top
    // - y * stride. The stride is kept as a signed type for that subtraction.
    auto stride = ptrdiff_t(GDIdibStride(10, 8));
    for (int32_t y = 0; y < 10; y++) {
        std::memset(top - y * stride, paletteRed, 5);
        std::memset(top - y * stride + 5, paletteBlue, 5);
    }
    handle pict;
    EXPECT_TRUE(GDIpixmapToColorShared(pix, pict, 0));
    GDIdeleteHPIXMAP(pix);
    return std::vector<uint8_t>(pict.data(), pict.data() + pict.length());
}

// setRect takes the start and end of a line and stores an ordered rectangle, with flags for the
// sides it had to swap. Here 60, 50 to 10, 10 is stored as 10, 10, 60, 50 with both flips set, and
// unflip applies the flags to give the ends back in their first order.
TEST_F(Bobj, ALineDrawnBackwardsKeepsItsDirection)
{
    fldbobj line;
    paintWith(line, BOBJkindLine, red);
    line.border.kind = 0;
    line.setRect(qrect{60, 50, 10, 10});  // from the bottom right to the top left
    EXPECT_EQ(line.flags & (BOBJflipH | BOBJflipV), BOBJflipH | BOBJflipV);
    EXPECT_EQ(line.rect.left, 10);
    EXPECT_EQ(line.rect.bottom, 50);
    qrect ends = line.unflip();
    EXPECT_EQ(std::vector<int32_t>({ends.left, ends.top, ends.right, ends.bottom}), (std::vector<int32_t>{60, 50, 10, 10}));
    line.draw(dc, nullptr);
    EXPECT_EQ(at(60, 50), red);
    // The middle of the line: 10 + 50 / 2 = 35 across and 10 + 40 / 2 = 30 down. The corner at 60,
    // 10 is off this diagonal, and would be coloured if just one of the two flips were applied in
    // drawing.
    EXPECT_EQ(at(35, 30), red);
    EXPECT_EQ(at(60, 10), white);
}

// A frame needs both a pen width above 0 and a pen pattern. When either is lacking, the fill has
// to reach the corner pixel instead of leaving a gap where the frame would have been.
TEST_F(Bobj, ARectangleWithoutAPenIsNotFramedAndFillsAll)
{
    struct Case {
        int32_t width;
        uint16_t penPattern;
        uint32_t corner;
    } cases[] = {{1, 0, red}, {0, 0, blue}, {1, BOBJnoPattern, blue}};
    for (const Case& c : cases) {
        clear();
        fldbobj r;
        paintWith(r, BOBJkindRect, blue);
        // Replaces the pen that paintWith coloured blue, so that a frame in red can be told from
        // the fill.
        r.border.pen = qpen{c.width, c.penPattern, red};
        r.setRect(qrect{20, 20, 59, 49});
        r.draw(dc, nullptr);
        EXPECT_EQ(at(20, 20), c.corner) << c.width << "/" << c.penPattern;
        EXPECT_EQ(at(40, 35), blue);
        // One pixel past the corner at 59, 49, which is the last one that belongs to the
        // rectangle.
        EXPECT_EQ(at(60, 50), white);
    }
    // No fill: the frame alone.
    clear();
    fldbobj hollow;
    paintWith(hollow, BOBJkindRect, blue);
    hollow.pattern = BOBJnoPattern;
    hollow.border.pen = qpen{1, 0, red};
    hollow.setRect(qrect{20, 20, 59, 49});
    hollow.draw(dc, nullptr);
    EXPECT_EQ(at(20, 20), red);
    EXPECT_EQ(at(40, 35), white);
}

TEST_F(Bobj, ATiledPictureDrawsWholeTilesClippedAtItsEdges)
{
    std::vector<uint8_t> picture = halves();
    fldbobj p;
    p.setDefaults();
    p.kind = BOBJkindPicture;
    // A picture object keeps its picture as raw bytes in the same content string that a text
    // object uses for its text, so the size is given and zero bytes inside survive.
    p.content.assign(reinterpret_cast<const char*>(picture.data()), picture.size());
    p.moreFlags |= BOBJtiled;
    // 25 pixels each way over tiles of 10, so tiles start at 0, 10 and 20 and the last is cut to 5
    // pixels. Column 7 is in a blue half, column 12 is column 2 of the second tile and red, and
    // column 24 is column 4 of the third, the last red one.
    p.setRect(qrect{0, 0, 24, 24});
    p.draw(dc, nullptr);
    EXPECT_EQ(at(0, 0), red);
    EXPECT_EQ(at(7, 3), blue);
    EXPECT_EQ(at(12, 13), red);   // the second tile starts red again
    EXPECT_EQ(at(24, 24), red);   // the third tile, cut after its red half
    EXPECT_EQ(at(25, 5), white);  // nothing past the right edge
    EXPECT_EQ(at(5, 25), white);  // nor past the bottom
}

TEST_F(Bobj, AHiddenObjectShowsOnlyInADesignWindowAndAnUnfilledTextHasNoBackground)
{
    fldbobj r;
    paintWith(r, BOBJkindRect, blue);
    r.setRect(qrect{10, 10, 29, 29});
    r.moreFlags |= BOBJhidden;
    r.draw(dc, nullptr);
    EXPECT_EQ(at(20, 20), white);
    // The hidden bit stays set; the design bit alone makes the object show. The two bits live in
    // different members, flags and moreFlags.
    r.flags |= BOBJinDesign;
    r.draw(dc, nullptr);
    EXPECT_EQ(at(20, 20), blue);

    for (auto [pattern, inside] : {std::pair{BOBJnoPattern, white}, std::pair{uint16_t(0), blue}}) {
        clear();
        fldbobj t;
        paintWith(t, BOBJkindText, blue);
        t.pattern = pattern;
        t.content = "x";
        t.setRect(qrect{50, 50, 149, 79});
        t.draw(dc, nullptr);
        // The point is near the bottom right corner, far from the single letter at the left, so it
        // shows the background and not the text.
        EXPECT_EQ(at(140, 75), inside) << pattern;
    }
}

// A floating edge moves by the growth of the window. With 30 more pixels, an object from 10 to 49
// ends at 10 to 79 if its right edge floats, at 40 to 79 if both do, and stays put if neither
// does.
TEST_F(Bobj, WideningAWindowMovesTheFloatingEdges)
{
    BOBJarray objects;
    struct Case {
        int32_t floating;
        int32_t left, right;
    } cases[] = {{BOBJfloatRight, 10, 79}, {BOBJfloatLeft | BOBJfloatRight, 40, 79}, {0, 10, 49}};
    for (const Case& c : cases) {
        // An index of -1 appends, which is why objects[i] can be matched with cases[i] below.
        fldbobj* o = BOBJinsert(-1, objects);
        // Objects are picked by the window they belong to, so this must be set for the resize to
        // reach them.
        o->window = win;
        o->floating = c.floating;
        o->setRect(qrect{10, 10, 49, 29});
    }
    fldbobj* elsewhere = BOBJinsert(-1, objects);
    elsewhere->floating = BOBJfloatRight;
    elsewhere->setRect(qrect{10, 10, 49, 29});  // drawn in no window: it stays
    BOBJfollowResize(win, 30, 0, objects);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(objects[i]->rect.left, cases[i].left) << i;
        EXPECT_EQ(objects[i]->rect.right, cases[i].right) << i;
    }
    EXPECT_EQ(elsewhere->rect.right, 49);
    BOBJremove(0, objects);
    EXPECT_EQ(objects.size(), 3u);
    BOBJfreeAll(objects);
    EXPECT_TRUE(objects.empty());
}

// A class with one rectangle on the window's background and one inside field 2, under a chain of
// superclasses.
class Chain : public BOBJsource {
public:
    // Builds the whole chain by recursion: each class owns the one above it, and the class made
    // with 1 level has none, which ends the walk up. Chain(3) has two superclasses.
    explicit Chain(int levels) : above(levels > 1 ? std::make_unique<Chain>(levels - 1) : nullptr) {}
    int count() override { return 2; }
    BOBJrecord record(int) override
    {
        BOBJrecord r;
        // Columns that are not in the map read as 0, as in the other records of these tests. The
        // map is made inside the function, so the record does not depend on this object's
        // lifetime.
        r.number = [](int column) {
            std::map<int, int32_t> columns{{BOBJcolKind, BOBJkindRect}, {BOBJcolWidth, 10}, {BOBJcolHeight, 10},
                                           {BOBJcolBack, int32_t(BOBJdefaultColour)}};
            return columns.count(column) ? columns[column] : 0;
        };
        return r;
    }
    // Object 1 lies on the background, container 0, and object 2 in container 2. A build for one
    // container therefore finds one object per class, and the number of objects equals the number
    // of classes used.
    int32_t containerOf(int n) override { return n == 1 ? 0 : 2; }
    BOBJsource* superclass() override { return above.get(); }
    std::unique_ptr<Chain> above;
};

// The class itself and at most nine superclasses give objects, so 10, 11 and 12 classes all end
// with 10. Superclass objects come earlier in the array than the class's own.
TEST_F(Bobj, InheritedObjectsAreBuiltBeneathForNineLevels)
{
    for (auto [levels, built] : {std::pair{1, 1}, std::pair{10, 10}, std::pair{11, 10}, std::pair{12, 10}}) {
        Chain chain(levels);
        BOBJarray objects;
        BOBJbuildFromClass(0, chain, 0, host, false, objects);
        EXPECT_EQ(int(objects.size()), built) << levels << " classes";
        // The deepest first; the class's own last.
        EXPECT_EQ(objects.back()->inheritedFrom, 0);
        if (built > 1) {
            // The upper 16 bits of inheritedFrom hold how many classes up the object comes from.
            // With 10 built, the first has 9 there, and the class's own object has 0 in the whole
            // number.
            EXPECT_EQ(objects.front()->inheritedFrom >> 16, built - 1);
        }
        EXPECT_EQ(objects.back()->back, BOBJdefaultBack);  // the default colour kept
    }
    // A container's own objects come from its class only.
    Chain chain(3);
    BOBJarray inside;
    BOBJbuildFromClass(0, chain, 2, host, false, inside);
    EXPECT_EQ(inside.size(), 1u);
}

TEST_F(Bobj, PropertiesKeepTheirLimitsAndDefaults)
{
    fldbobj text;
    text.setDefaults();
    text.kind = BOBJkindText;
    text.setRect(qrect{0, 0, 99, 9});
    qfnt font = GDIsystemFont;
    const int32_t fontHeight = GDIfontHeight(&font);
    fldval v, result;
    // The call must return true even when the value is refused, since the object knows the
    // property. Acceptance is read from result, which is reset first so that a yes from an earlier
    // call cannot be taken for this one's.
    auto set = [&](fldbobj& o, int id, int32_t value) {
        v.setLong(value);
        result.setLong(0);
        EXPECT_TRUE(o.attribute(id, FLDopAssign, &v, result)) << id;
        return result.getBool() == fvbYes;
    };
    auto get = [&](fldbobj& o, int id) {
        EXPECT_TRUE(o.attribute(id, FLDopGet, nullptr, result)) << id;
        return result.getLong();
    };
    // A negative height on a text is a number of lines: -3 gives three font heights. A height of 0
    // is taken too and becomes one line, so a text does not shrink to nothing.
    EXPECT_TRUE(set(text, FLDpropHeight, -3));
    EXPECT_EQ(get(text, FLDpropHeight), 3 * fontHeight);
    EXPECT_TRUE(set(text, FLDpropHeight, 0));
    EXPECT_EQ(get(text, FLDpropHeight), fontHeight);
    EXPECT_FALSE(set(text, 465, 17));
    EXPECT_FALSE(set(text, 465, 0));
    // Without a library there is no font table, so no entry names a font (the font combo tests
    // set fonts from a table).
    EXPECT_FALSE(set(text, 465, 16));

    fldbobj rect;
    rect.setDefaults();
    rect.kind = BOBJkindRect;
    rect.setRect(qrect{0, 0, 99, 99});
    // A width below the minimum is raised, not refused: the assignment answers yes and the width
    // reads back as 4.
    EXPECT_TRUE(set(rect, FLDpropWidth, 2));
    EXPECT_EQ(get(rect, FLDpropWidth), 4);
    // The default colour is a marker that is replaced on assignment, so reading gives the actual
    // default: one for the foreground, another for the background.
    EXPECT_TRUE(set(rect, FLDpropTextColour, int32_t(BOBJdefaultColour)));
    EXPECT_EQ(uint32_t(get(rect, FLDpropTextColour)), BOBJdefaultFore);
    EXPECT_TRUE(set(rect, FLDpropBackColour, int32_t(BOBJdefaultColour)));
    EXPECT_EQ(uint32_t(get(rect, FLDpropBackColour)), BOBJdefaultBack);
    EXPECT_TRUE(rect.flags & BOBJchanged);

    fldbobj line;
    line.setDefaults();
    line.kind = BOBJkindLine;
    line.border.kind = 0;
    line.border.pen.colour = red;
    fldval constant;
    // The constant minus 1401 is the border kind, so 1407 gives kind 6. Taking this kind also
    // drops the red pen colour and puts the default marker in its place.
    constant.setConst(1407);  // border kind 6: a two-tone line
    ASSERT_TRUE(line.attribute(494, FLDopAssign, &constant, result));
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_EQ(line.border.kind, 6);
    EXPECT_EQ(line.border.pen.colour, BOBJdefaultColour);
    // It reads back as the constant that names it; a kind of 0 is 1401, and 1400 (the system
    // look of fields) names no line's border.
    fldval got;
    ASSERT_TRUE(line.attribute(494, FLDopGet, nullptr, got));
    bool ok = false;
    EXPECT_EQ(got.getConst(1401, 1420, ok), 1407);
    constant.setConst(1401);
    ASSERT_TRUE(line.attribute(494, FLDopAssign, &constant, result));
    EXPECT_EQ(line.border.kind, 0);
    constant.setConst(1400);
    ASSERT_TRUE(line.attribute(494, FLDopAssign, &constant, result));
    EXPECT_EQ(result.getBool(), fvbNo);
    EXPECT_EQ(line.border.kind, 0);
}

TEST_F(Bobj, ATextTakesItsFontSizeStyleAndJustificationAndOtherObjectsHaveNone)
{
    fldbobj text, box, printed;
    for (fldbobj* o : {&text, &box, &printed})
        o->setDefaults();
    text.kind = BOBJkindText;
    box.kind = BOBJkindRect;
    printed.kind = BOBJkindRect;
    printed.flags |= BOBJreport;
    fldval v, result;
    // Folds two failures into one false: the object lacks the property, as a box has no font size,
    // or it has the property and refuses the value.
    auto assign = [&](fldbobj& o, int id, fldval& given) {
        result.setLong(0);
        return o.attribute(id, FLDopAssign, &given, result) && result.getBool() == fvbYes;
    };
    // This and the next helper fill the same v and return a reference to it, so the result is good
    // until either is called again. The loop below calls one of them per case.
    auto number = [&](int32_t n) -> fldval& {
        v.setLong(n);
        return v;
    };
    auto constant = [&](int c) -> fldval& {
        v.setConst(int16_t(c));
        return v;
    };
    struct Case {
        const char* what;
        fldbobj* object;
        int id;
        bool byConstant;
        int32_t given;
        bool taken;
    };
    // The order matters, as the cases share the text object. The refused sizes must leave 18 in
    // place, and style 5 replaces the italic set before it; if the bits were merged, the style
    // would end as 7.
    const Case cases[] = {
        {"a size", &text, FLDpropFontSize, false, 18, true},
        {"no size", &text, FLDpropFontSize, false, 0, false},
        {"a size too big", &text, FLDpropFontSize, false, 900, false},
        {"italic", &text, FLDpropFontStyle, true, FLDfirstStyleConstant + 2, true},
        {"style bits", &text, FLDpropFontStyle, false, 5, true},
        {"style bits out of range", &text, FLDpropFontStyle, false, 32, false},
        {"centred", &text, FLDpropJustification, true, FLDfirstJustConstant + 2, true},
        {"a justification out of range", &text, FLDpropJustification, false, 12, false},
        {"a box's size", &box, FLDpropFontSize, false, 18, false},
        {"a report box's justification", &printed, FLDpropJustification, true, FLDfirstJustConstant + 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(assign(*c.object, c.id, c.byConstant ? constant(c.given) : number(c.given)), c.taken) << c.what;
    EXPECT_EQ(text.font.size, 18);
    EXPECT_EQ(text.font.style, 5);
    EXPECT_FALSE(box.attribute(FLDpropFontSize, FLDopGet, nullptr, result));
    // Justified text lines up left outside reports, and reads back as the constant of its value.
    EXPECT_TRUE(assign(text, FLDpropJustification, number(BOBJjustified)));
    // The value is accepted but stored as 0, left, for the text outside a report. The report
    // object keeps it as given.
    EXPECT_EQ(text.justification, 0u);
    EXPECT_TRUE(assign(printed, FLDpropJustification, number(BOBJjustified)));
    EXPECT_EQ(printed.justification, uint32_t(BOBJjustified));
    ASSERT_TRUE(text.attribute(FLDpropJustification, FLDopGet, nullptr, result));
    bool ok = false;
    EXPECT_EQ(result.getConstValue(FLDfirstJustConstant, FLDlastJustConstant, ok), 0);
    EXPECT_TRUE(ok);
}

// exchangeProperty works by mode: 1 reads the value and its constant range, 2 checks a new value
// without setting it, and 3 swaps the given value with the object's own. Because 3 leaves the old
// value in the argument, the same call serves for undo and for redo.
TEST_F(Bobj, AnUndoneChangeGivesBackTheValueItReplacedAndAnotherExchangePutsItBack)
{
    fldbobj text;
    text.setDefaults();
    text.kind = BOBJkindText;
    text.fore = 0x112233;
    text.pattern = 2;
    text.font.size = 10;
    text.justification = 0;
    struct Case {
        int id;
        int32_t given;
        int32_t kept;  // what the object keeps, read back through mode 3 again
    };
    const Case cases[] = {
        {FLDpropTextColour, 0x445566, 0x445566},
        {FLDpropPattern, 7, 7},
        {466, 24, 24},
        {468, 1, 1},
        // The font goes by a library's font table, which this object has not: its exchange is
        // tested beside the font combo boxes, over a table.
        {FLDpropLineStyle, 0x0302, 0x0302},
    };
    for (const Case& c : cases) {
        fldval before;
        // low decides below how the value is read, and it starts at -1, not 0. A call that left it
        // alone would send a plain number down the constant branch, so mode 1 has to write 0 for
        // properties that are no constants.
        int32_t low = -1, high = -1;
        ASSERT_TRUE(text.exchangeProperty(1, c.id, before, &low, &high)) << c.id;
        fldval value;
        value.setLong(c.given);
        // Checks the value only. If this stored it, the first swap below would hand back the new
        // value as the old one.
        ASSERT_TRUE(text.exchangeProperty(2, c.id, value)) << c.id;
        ASSERT_TRUE(text.exchangeProperty(3, c.id, value)) << c.id;
        // value now holds the old value: exchanging it puts it back and gives the new one.
        ASSERT_TRUE(text.exchangeProperty(3, c.id, value)) << c.id;
        bool ok = false;
        const int32_t back = low ? value.getConstValue(low, high, ok) : value.getLongConv(ok);
        EXPECT_EQ(back, c.kept) << c.id;
    }
    // After two swaps per property the object is back where it began, although each new value was
    // in it for a while.
    EXPECT_EQ(text.fore, 0x112233u);
    EXPECT_EQ(text.pattern, 2);
    EXPECT_EQ(text.font.size, 10);

    // The constant properties give their range; out of range and unknown properties are refused.
    fldval value;
    int32_t low = 0, high = 0;
    EXPECT_TRUE(text.exchangeProperty(1, 467, value, &low, &high));
    EXPECT_EQ(std::pair(low, high), std::pair(160, 163));
    EXPECT_TRUE(text.exchangeProperty(1, FLDpropBorder, value, &low, &high));
    EXPECT_EQ(std::pair(low, high), std::pair(1401, 1420));
    value.setLong(16);
    // The checking mode and the swapping mode both refuse a pattern of 16, so a caller that skips
    // the check cannot store it. The object keeps its pattern of 2.
    EXPECT_FALSE(text.exchangeProperty(2, FLDpropPattern, value));
    EXPECT_FALSE(text.exchangeProperty(3, FLDpropPattern, value));
    EXPECT_EQ(text.pattern, 2);
    // An object's place is not among the exchangeable properties, and a mode past 3 is refused
    // even for a property that is.
    EXPECT_FALSE(text.exchangeProperty(1, FLDpropTop, value));
    EXPECT_FALSE(text.exchangeProperty(4, FLDpropPattern, value));
}

TEST_F(Bobj, AFieldRecordOfTypeNineteenIsAFieldObject)
{
    // With the field object type in the kind column, the object's real kind is taken from a second
    // column and the object is marked as a field object. Left 5 with width 30 gives a right edge
    // of 5 + 30 - 1 = 34, and top 6 with height 20 gives 25.
    std::map<int, int32_t> columns{{BOBJcolKind, BOBJfieldObjectType}, {BOBJcolObjectKind, BOBJkindRect},
                                   {BOBJcolLeft, 5},  {BOBJcolTop, 6}, {BOBJcolWidth, 30}, {BOBJcolHeight, 20},
                                   {BOBJcolPattern, 3}, {BOBJcolFlags, 1}, {BOBJcolFore, int32_t(BOBJdefaultColour)}};
    BOBJrecord record;
    // Looks the columns up by reference, so assigning a new map further down changes what this
    // same record answers.
    record.number = [&](int c) { return columns.count(c) ? columns[c] : 0; };
    fldbobj o;
    o.setDefaults();
    o.readFromRecord(record);
    EXPECT_EQ(o.kind, BOBJkindRect);
    EXPECT_TRUE(o.flags & BOBJfieldObject);
    EXPECT_EQ(std::vector<int32_t>({o.rect.left, o.rect.top, o.rect.right, o.rect.bottom}),
              (std::vector<int32_t>{5, 6, 34, 25}));
    EXPECT_EQ(o.pattern, 3);
    EXPECT_TRUE(o.moreFlags & BOBJhidden);
    EXPECT_EQ(o.fore, BOBJdefaultFore);

    // A line's columns 6 and 7 hold its end point; without bit 10 of word 13 its border kind goes.
    columns = {{BOBJcolKind, BOBJkindLine}, {BOBJcolLeft, 40}, {BOBJcolTop, 30}, {BOBJcolWidth, 10},
               {BOBJcolHeight, 5}, {BOBJcolBorderKind, 6}, {BOBJcolLineStyle, 2}};
    fldbobj l;
    l.setDefaults();
    l.readFromRecord(record);
    qrect ends = l.unflip();
    EXPECT_EQ(std::vector<int32_t>({ends.left, ends.top, ends.right, ends.bottom}), (std::vector<int32_t>{40, 30, 10, 5}));
    EXPECT_EQ(l.border.kind, 0);
    EXPECT_EQ(l.border.pen.width, 2);
}

// A damaged record or a method's value at the ends of the number range gives an object held
// within the window's reach, its size read back without overflowing.
TEST_F(Bobj, ExtremePlacesAndSizesAreHeldWithinReach)
{
    constexpr int32_t most = INT32_MAX, least = INT32_MIN, reach = BOBJlargestCoordinate;
    // Left and width are both at the top of the range, so left + width - 1 would overflow if
    // worked out in 32 bits before being limited.
    std::map<int, int32_t> columns{{BOBJcolKind, BOBJkindText}, {BOBJcolLeft, most}, {BOBJcolTop, least},
                                   {BOBJcolWidth, most}, {BOBJcolHeight, least}};
    BOBJrecord record;
    record.number = [&](int c) { return columns.count(c) ? columns[c] : 0; };
    fldbobj text;
    text.setDefaults();
    text.readFromRecord(record);
    for (int32_t edge : {text.rect.left, text.rect.top, text.rect.right, text.rect.bottom}) {
        EXPECT_LE(edge, reach);
        EXPECT_GE(edge, -reach);
    }
    EXPECT_GT(text.rect.bottom, text.rect.top);  // the most lines a text counts

    fldval v, result;
    struct Case {
        int id;
        // The cases run one after the other on the same object, so each extreme value meets a
        // rectangle already pushed to a limit by those before it.
        int32_t value;
    } cases[] = {{FLDpropHeight, least}, {FLDpropHeight, most}, {FLDpropTop, most},
                 {FLDpropLeft, least}, {FLDpropWidth, most}, {FLDpropTop, least}};
    for (const Case& c : cases) {
        v.setLong(c.value);
        ASSERT_TRUE(text.attribute(c.id, FLDopAssign, &v, result)) << c.id;
        for (int id : {FLDpropHeight, FLDpropWidth, FLDpropTop, FLDpropLeft}) {
            ASSERT_TRUE(text.attribute(id, FLDopGet, nullptr, result));
            // Edges from -reach to reach, both included, span at most 2 * reach + 1 pixels. The
            // value is widened to 64 bits first because the absolute value of INT32_MIN does not
            // fit in 32.
            EXPECT_LE(std::abs(int64_t(result.getLong())), int64_t(2) * reach + 1) << c.id << " " << id;
        }
    }
    fldbobj line;
    line.setDefaults();
    line.kind = BOBJkindLine;
    // Left and bottom are at the low end, top and right at the high end. Limiting must keep the
    // line's direction, so it still starts at -reach across and reach down.
    line.setRect(qrect{least, most, most, least});
    EXPECT_EQ(line.unflip().left, -reach);
    EXPECT_EQ(line.unflip().top, reach);
}

TEST_F(Bobj, AFieldObjectGivesClicksAndAnUnfilledOneErasesNothing)
{
    // The fixture's drawing on the host is ended first, as this test works on the window of a
    // field of its own and opens a separate drawing there.
    endDrawing();
    FLDCREATE rec;
    rec.initFromParent(window, nullptr);
    rec.number = 2;
    rec.rect = qrect{100, 100, 149, 139};
    auto* f = new fldbobjfield(&rec, true);
    f->updateFlags |= FLDuClassField;
    f->setDefaults();
    f->object.kind = BOBJkindRect;
    // Kind and pattern are set before the window is made, since the transparent window flag
    // checked below follows from an object without a fill.
    f->object.pattern = BOBJnoPattern;
    f->createWindow(rec);
    EXPECT_TRUE(f->object.isTransparent());
    EXPECT_TRUE(f->windowFlags & FLDwTransparent);
    // The erase leaves what lies under it.
    os::Win w = FLDgetHwnd(f);
    os::Dc* own = WNDstartDraw(w);
    GDIsetPixel(own, 5, 5, red);
    // Returns true, meaning the erase was dealt with, while the pixel set just before stays. A
    // false here would leave the background to someone else.
    EXPECT_TRUE(f->eraseBackground(w, own));
    EXPECT_EQ(GDIgetPixel(own, 5, 5) & 0xFFFFFF, red);
    WNDendDraw(w, own);

    // (The window's first events, activated and focused, may come with the first click.)
    auto clicks = [&] {
        std::vector<int32_t> out;
        for (const fldtest::Seen& s : seen)
            if (s.code == FLDevClick || s.code == FLDevDoubleClick)
                out.push_back(s.code);
        return out;
    };
    qkey none;
    f->mouseEvent(w, FLDmLeftDown, none, qpoint{5, 5}, true);
    f->mouseEvent(w, FLDmLeftUp, none, qpoint{5, 5}, true);
    EXPECT_EQ(clicks(), std::vector<int32_t>{FLDevClick});
    seen.clear();
    // A double press followed by a release must give one double click and no plain click after it.
    // The record was cleared, so the earlier click cannot hide a wrong one.
    f->mouseEvent(w, FLDmLeftDouble, none, qpoint{5, 5}, true);
    f->mouseEvent(w, FLDmLeftUp, none, qpoint{5, 5}, true);
    EXPECT_EQ(clicks(), std::vector<int32_t>{FLDevDoubleClick});

    // Its properties reach the object; its name and place stay the field's.
    fldval v, result;
    v.setLong(4);
    // Goes through the general field call, not the object's own, to show that the field passes the
    // property on. With a pattern set, the object is no longer transparent.
    ASSERT_TRUE(FLDattribute(f, FLDpropPattern, FLDopAssign, &v, result));
    EXPECT_EQ(f->object.pattern, 4);
    EXPECT_FALSE(f->object.isTransparent());
}

}  // namespace

namespace {

// The rightmost column left of a limit that is not white in a band of rows, -1 when none.
int32_t rightmostInk(os::Dc* dc, int32_t before, int32_t top, int32_t bottom)
{
    for (int32_t x = before - 1; x >= 0; --x)
        for (int32_t y = top; y <= bottom; ++y)
            if ((GDIgetPixel(dc, x, y) & 0xFFFFFF) != white)
                return x;
    return -1;
}

TEST_F(Bobj, ATextObjectShowsItsCalculationsEvaluatedOutsideDesign)
{
    const std::string source = "[2000+2000]";
    const int32_t left = 10;
    qfnt font = GDIsystemFont;
    const int32_t valueWidth = GDItextWidth("4000", 4, &font);
    const int32_t sourceWidth = GDItextWidth(source.data(), uint16_t(source.size()), &font);
    // The test tells value from source by width alone, so it has no meaning unless the source is
    // clearly wider. This stops it early in a font where that fails.
    ASSERT_GT(sourceWidth, valueWidth + 4);
    for (bool design : {false, true}) {
        clear();
        fldbobj t;
        paintWith(t, BOBJkindText, blue);
        t.textColour = blue;
        t.pattern = BOBJnoPattern;
        t.content = source;
        // Assigning content directly does not prepare the calculation, so it is set separately
        // from the same source.
        ASSERT_TRUE(t.textCalc.set(RECREF{}, source));
        if (design)
            t.flags |= BOBJinDesign;
        t.setRect(qrect{left, 40, 189, 69});
        t.draw(dc, nullptr);
        // Inside the design outline.
        int32_t ink = rightmostInk(dc, 188, 41, 68);
        // In design the source shows; otherwise its value.
        if (design) {
            EXPECT_GT(ink, left + valueWidth + 1);
        } else {
            EXPECT_GE(ink, left);
            EXPECT_LE(ink, left + valueWidth);
        }
    }
}

// A method reads and replaces a text's text and a picture's picture; a text with calculations
// keeps calculating with the new one, and one that does not tokenize is refused.
TEST_F(Bobj, ATextsTextAndAPicturesPictureAreReadAndReplaced)
{
    auto textOf = [](fldval& v) {
        str255 t;
        v.getChar(t);
        return std::string(t.cstring(STRtagOs), size_t(t.length()));
    };
    fldval v, result;
    auto assign = [&](fldbobj& o, int id, fldval& given) {
        result.setLong(0);
        return o.attribute(id, FLDopAssign, &given, result) && result.getBool() == fvbYes;
    };
    auto text = [&](const char* t) -> fldval& {
        // Shares v with the rest of the test, so each call replaces the value handed out by the
        // one before.
        v.setCharData(STRtagOs, t, int32_t(std::strlen(t)), 0);
        return v;
    };
    fldbobj label, summed, picture, box;
    for (fldbobj* o : {&label, &summed, &picture, &box})
        o->setDefaults();
    label.kind = BOBJkindText;
    label.content = "Closed";
    summed.kind = BOBJkindStyledText;
    summed.content = "[1+1]";
    ASSERT_TRUE(summed.textCalc.set(RECREF{}, summed.content));
    picture.kind = BOBJkindPicture;
    box.kind = BOBJkindRect;

    ASSERT_TRUE(label.attribute(BOBJpropText, FLDopGet, nullptr, result));
    EXPECT_EQ(textOf(result), "Closed");
    EXPECT_TRUE(assign(label, BOBJpropText, text("Open on Tuesday")));
    EXPECT_EQ(label.content, "Open on Tuesday");
    v.setLong(42);  // a number is taken as its text
    EXPECT_TRUE(assign(label, BOBJpropText, v));
    EXPECT_EQ(label.content, "42");

    EXPECT_TRUE(assign(summed, BOBJpropText, text("Sum [2+3]")));
    EXPECT_EQ(summed.textCalc.evaluate(), "Sum 5");
    // The bracket is never closed, so the calculation cannot be tokenized. The refusal must leave
    // both the source and the prepared calculation as they were; changing one alone would make the
    // text shown differ from the text read back.
    EXPECT_FALSE(assign(summed, BOBJpropText, text("Sum [2+")));
    EXPECT_EQ(summed.content, "Sum [2+3]");
    EXPECT_EQ(summed.textCalc.evaluate(), "Sum 5");

    const std::vector<uint8_t> pict = halves();
    v.setData(fftPicture, pict.data(), int32_t(pict.size()), 0);
    EXPECT_TRUE(assign(picture, BOBJpropPicture, v));
    ASSERT_TRUE(picture.attribute(BOBJpropPicture, FLDopGet, nullptr, result));
    EXPECT_EQ(result.type(), fftPicture);
    EXPECT_EQ(result.getDataSize(), int32_t(pict.size()));
    // Character data is refused by its type and the stored picture stays. Binary data is accepted
    // without a look at its content, which is why drawing must cope with bytes that are no
    // picture.
    EXPECT_FALSE(assign(picture, BOBJpropPicture, text("no picture")));
    EXPECT_EQ(picture.content.size(), pict.size());
    // Bytes that are no picture are kept as given and draw nothing.
    const uint8_t junk[] = {0x01, 0x02, 0xFF, 0x00, 0x7F, 0x10, 0x20, 0x30, 0x40};
    v.setData(fftBinary, junk, int32_t(sizeof junk), 0);
    EXPECT_TRUE(assign(picture, BOBJpropPicture, v));
    picture.setRect(qrect{10, 10, 59, 59});
    picture.draw(dc, nullptr);
    EXPECT_EQ(at(30, 30), white);

    // A box has neither.
    EXPECT_FALSE(box.attribute(BOBJpropText, FLDopGet, nullptr, result));
    EXPECT_FALSE(box.attribute(BOBJpropPicture, FLDopGet, nullptr, result));
    EXPECT_FALSE(label.attribute(BOBJpropPicture, FLDopGet, nullptr, result));
}

TEST_F(Bobj, FloatingEdgesAreTheValuesOfTheirConstants)
{
    // Stored edge bits and the constant value each stands for; the others are refused.
    struct Case {
        int32_t value;
        int32_t stored;
    } cases[] = {{0, 0}, {1, 2}, {2, 3}, {4, 8}, {5, 10}, {6, 11}, {8, 12}, {9, 14}, {10, 15}};
    fldbobj o;
    o.setDefaults();
    o.kind = BOBJkindRect;
    fldval v, result;
    for (const Case& c : cases) {
        EXPECT_EQ(FLDedgesToConstantValue(uint32_t(c.stored)), c.value);
        EXPECT_EQ(FLDedgesFromConstantValue(c.value), uint32_t(c.stored));
        v.setLong(c.value);
        ASSERT_TRUE(o.attribute(FLDpropFloatingEdges, FLDopAssign, &v, result));
        EXPECT_EQ(result.getBool(), fvbYes) << c.value;
        EXPECT_EQ(o.floating, c.stored);
        // What it reads back assigns the same edges.
        fldval got;
        ASSERT_TRUE(o.attribute(FLDpropFloatingEdges, FLDopGet, nullptr, got));
        // Wiped so that the edges found afterwards can come from the value read back and from
        // nothing else.
        o.floating = 0;
        ASSERT_TRUE(o.attribute(FLDpropFloatingEdges, FLDopAssign, &got, result));
        EXPECT_EQ(o.floating, c.stored) << c.value;
    }
    for (int32_t refused : {3, 7, 11, 16, -1}) {
        // Starts with all the edge bits set, so a refused value that still cleared or changed some
        // would be seen.
        o.floating = 15;
        v.setLong(refused);
        ASSERT_TRUE(o.attribute(FLDpropFloatingEdges, FLDopAssign, &v, result));
        EXPECT_EQ(result.getBool(), fvbNo) << refused;
        EXPECT_EQ(o.floating, 15);
    }
}

}  // namespace

namespace {

TEST_F(Bobj, AStyledTextWrapsItsWordsAndTakesItsColourMarks)
{
    qfnt font = GDIsystemFont;
    const int32_t line = GDIfontHeight(&font);
    const std::string words = "alpha beta gamma delta";
    // Two pixels wider than the first two words, so "gamma" has no room on the first line and must
    // wrap if the text wraps at all.
    const int32_t width = GDItextWidth("alpha beta", 10, &font) + 2;
    // The band of rows of the second line: some ink there or none.
    auto secondLineInk = [&](int32_t top) {
        for (int32_t y = top + line; y < top + 2 * line; ++y)
            for (int32_t x = 10; x < 10 + width; ++x)
                if (at(x, y) != white)
                    return true;
        return false;
    };
    // Wrapping takes both a styled kind and an owner field: the same styled text without an owner
    // stays on one line, and so does a plain text that has one.
    struct Case {
        int16_t kind;
        bool owned;
        bool wraps;
    } cases[] = {{BOBJkindStyledText, true, true}, {BOBJkindStyledText, false, false}, {BOBJkindText, true, false}};
    for (const Case& c : cases) {
        clear();
        fldbobj t;
        paintWith(t, c.kind, blue);
        t.pattern = BOBJnoPattern;
        t.textColour = 0;
        t.content = RTmark(RTkindColour, red) + words;
        if (c.owned) {
            // The owner goes together with its serial number; an object given an owner in these
            // tests gets both.
            t.owner = host;
            t.ownerSerial = host->serialNumber;
        }
        t.setRect(qrect{10, 20, 10 + width - 1, 20 + 4 * line});
        t.draw(dc, nullptr);
        EXPECT_EQ(secondLineInk(20), c.wraps) << c.kind << " owned " << c.owned;
        if (c.wraps) {
            // The mark's colour: the ink is red, not the object's black.
            bool red = false, black = false;
            for (int32_t y = 20; y < 20 + line; ++y)
                for (int32_t x = 10; x < 10 + width; ++x) {
                    uint32_t p = at(x, y);
                    // Pixels at the edge of a letter may be blends, so a range is tested: strong
                    // red with little green. White does not pass, as its green is full.
                    red = red || ((p & 0xFF) > 0x80 && ((p >> 8) & 0xFF) < 0x40);
                    black = black || p == 0;
                }
            EXPECT_TRUE(red);
            EXPECT_FALSE(black);
        }
    }
}

}  // namespace

namespace {

TEST_F(Bobj, AStyledTextShowsItsStyleMarksOnEveryLineAfterThem)
{
    qfnt font = GDIsystemFont;
    const int32_t line = GDIfontHeight(&font);
    // The second line's pixels: a mark at the text's start holds there too.
    auto secondLine = [&]() {
        std::vector<uint32_t> pixels;
        for (int32_t y = 20 + line; y < 20 + 2 * line; ++y)
            for (int32_t x = 10; x < 210; ++x)
                pixels.push_back(at(x, y));
        return pixels;
    };
    auto inkOf = [&](const std::vector<uint32_t>& pixels) {
        return std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != white; });
    };
    // Draws the same two lines after the given marks and returns the pixels of the second. The
    // marks stand before the first line, so a difference there shows that a style lasts past the
    // line break.
    auto drawn = [&](const std::string& marks) {
        clear();
        fldbobj t;
        paintWith(t, BOBJkindStyledText, blue);
        t.pattern = BOBJnoPattern;
        t.textColour = 0;
        t.content = marks + "alpha beta\rgamma delta";
        t.owner = host;
        t.ownerSerial = host->serialNumber;
        t.setRect(qrect{10, 20, 209, 20 + 4 * line});
        t.draw(dc, nullptr);
        return secondLine();
    };
    const auto plain = drawn("");
    const auto bold = drawn(RTmark(RTkindStyle, 1));
    const auto italic = drawn(RTmark(RTkindStyle, 2));
    const auto red = drawn(RTmark(RTkindColour, 0x0000FF));
    ASSERT_GT(inkOf(plain), 0);
    // Bold is judged by having more ink. Italic may have about as much as plain, so its pixels are
    // compared one by one instead.
    EXPECT_GT(inkOf(bold), inkOf(plain));
    EXPECT_NE(italic, plain);
    EXPECT_NE(italic, bold);
    bool reddish = std::any_of(red.begin(), red.end(),
                               [](uint32_t p) { return (p & 0xFF) > 0x80 && ((p >> 8) & 0xFF) < 0x40; });
    EXPECT_TRUE(reddish);
    // In a face whose bold is wider, text after a bold run starts further right than after the
    // same run plain, and a run measured within its text takes the style of the marks before it.
    fldedrch layout(400);
    qfnt sans = GDIsystemFont;
    // Naming the face fills in the font's number, and that number is what the layout is given, so
    // the name has to be set before it is copied.
    GDIsetFontName(&sans, "Arial", 5);
    sans.size = 14;
    layout.textSpec.font = sans.number;
    layout.textSpec.size = sans.size;
    const std::string boldRun = RTmark(RTkindStyle, 1) + "nnnn" + RTmark(RTkindStyle, 0) + "x";
    const int32_t plainWidth = layout.runWidth("nnnnx", 5);
    EXPECT_GT(layout.runWidth(boldRun.data(), int32_t(boldRun.size())), plainWidth);
    const std::string text = RTmark(RTkindStyle, 1) + "nnnnx";
    // Gives the layout the text that surrounds the run. The run measured next starts after the
    // mark, RTmarkLength bytes into the same buffer, so it can be bold only if the layout looks at
    // what stands before it.
    layout.measureWithin(text.data(), int32_t(text.size()));
    EXPECT_GT(layout.runWidth(text.data() + RTmarkLength, 5), plainWidth);
}

}  // namespace

namespace {

TEST_F(Bobj, AComponentObjectKeepsItsComponentsNamesAndWithoutTheComponentLayerDrawsNothing)
{
    std::map<int, int32_t> numbers{{BOBJcolKind, BOBJkindComponent}, {BOBJcolLeft, 10}, {BOBJcolTop, 10},
                                   {BOBJcolWidth, 40}, {BOBJcolHeight, 30}, {BOBJcolPattern, 1}};
    std::map<int, std::string> texts{{BOBJcolComponentLibrary, "charts"}, {BOBJcolComponentName, "pie"}};
    BOBJrecord record;
    record.number = [&](int c) { return numbers.count(c) ? numbers[c] : 0; };
    // Text columns come through a second function of the record, and columns without a text answer
    // an empty string.
    record.bytes = [&](int c) { return texts.count(c) ? texts[c] : std::string(); };
    fldbobj o;
    o.setDefaults();
    o.readFromRecord(record);
    fldval r;
    ASSERT_TRUE(o.attribute(BOBJpropComponentLibrary, FLDopGet, nullptr, r));
    str255 t;
    r.getChar(t);
    EXPECT_EQ(std::string(t.cstring(STRtagOs), size_t(t.length())), "charts");
    ASSERT_TRUE(o.attribute(BOBJpropComponentName, FLDopGet, nullptr, r));
    r.getChar(t);
    EXPECT_EQ(std::string(t.cstring(STRtagOs), size_t(t.length())), "pie");
    // The names are read only, and not answered in a design window.
    fldval v;
    v.setCharData(STRtagOs, "bar", 3, 0);
    // The call itself returns false here, unlike a property that exists but turns down a value,
    // where the call returns true and the result says no.
    EXPECT_FALSE(o.attribute(BOBJpropComponentName, FLDopAssign, &v, r));
    o.flags |= BOBJinDesign;
    EXPECT_FALSE(o.attribute(BOBJpropComponentName, FLDopGet, nullptr, r));
    o.flags &= uint8_t(~BOBJinDesign);
    // Its area stays as it was: the component would draw it.
    o.draw(dc, nullptr);
    // Samples the area in steps of 5. Left 10 with width 40 ends at 49 and top 10 with height 30
    // ends at 39, so the loops stay inside the object.
    for (int32_t y = 10; y < 40; y += 5)
        for (int32_t x = 10; x < 50; x += 5)
            EXPECT_EQ(at(x, y), white) << x << "," << y;
}

// The extra value keeps whatever a method gives it, a copy of its own; an empty value frees it, and
// without one the object answers an empty text.
TEST_F(Bobj, TheExtraValueKeepsACopyUntilAnEmptyValueFreesIt)
{
    fldbobj o;
    fldval result, got;
    auto text = [](fldval& v) {
        str255 t;
        v.getChar(t);
        return std::string(t.cstring(STRtagInternal));
    };
    ASSERT_TRUE(o.attribute(BOBJpropExtraValue, FLDopGet, nullptr, got));
    EXPECT_EQ(got.type(), fftChar);
    EXPECT_EQ(text(got), "");
    // Asks whether the property can be assigned, which needs no value, so none is passed.
    ASSERT_TRUE(o.attribute(BOBJpropExtraValue, FLDopCanAssign, nullptr, result));
    EXPECT_EQ(result.getBool(), fvbYes);
    {
        fldval given;
        given.setCharData(STRtagInternal, "note", 4, 0);
        ASSERT_TRUE(o.attribute(BOBJpropExtraValue, FLDopAssign, &given, result));
    }
    fldval again;
    ASSERT_TRUE(o.attribute(BOBJpropExtraValue, FLDopGet, nullptr, again));
    EXPECT_EQ(text(again), "note") << "kept after the given value went";
    fldval number;
    number.setLong(42);
    // Replaces the text with a number. It comes back as the number 42, so the object does not turn
    // its extra value into text.
    o.setExtraValue(number);
    fldval n;
    o.getExtraValue(n);
    EXPECT_EQ(n.getLong(), 42);
    fldval empty;
    empty.setCharData(STRtagInternal, "", 0, 0);
    o.setExtraValue(empty);
    // An empty text and no value read the same through the property, so the member itself is
    // checked to see that the storage was let go.
    EXPECT_FALSE(o.extra);
}

}  // namespace
