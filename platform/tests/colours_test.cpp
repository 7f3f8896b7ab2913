// Colours, patterns, pens, brushes and shapes of the drawing layer.
#include "platform/gdicolours.h"

#include <gtest/gtest.h>

#include "os/font.h"
#include "platform/gdifonts.h"
#include "platform/gdistate.h"
#include "platform/tests/gdi_fixture.h"

using gditest::Canvas;
using gditest::Gdi;
using gditest::kBlack;
using gditest::kRed;
using gditest::kWhite;

namespace {

// Red sits in the low byte of a colour value, unlike in a surface pixel.
const uint32_t kRedValue = 0x0000FF;

// Selects a new pen for the life of the object and deletes it afterwards.
struct PenIn {
    os::Dc* dc;
    // Members are initialised in the order of their declaration. The pen must stand before old,
    // because old is the result of selecting that pen.
    os::Handle pen, old;
    PenIn(os::Dc* d, int32_t width, uint32_t colour, uint16_t style)
        : dc(d), pen(GDIcreatePenStyle(width, colour, style)), old(GDIselectObject(d, pen))
    {}
    ~PenIn()
    {
        // The old pen goes back first, so that the new one is no longer selected when it is
        // deleted. Declare a PenIn after its Canvas: it is then destroyed first, while the context
        // still exists.
        GDIselectObject(dc, old);
        GDIdeleteObject(pen);
    }
};

}  // namespace

TEST_F(Gdi, RealColours)
{
    // Inputs are either RGB values or colour numbers. A number out of range falls back to an entry
    // instead of failing: 57 reads entry 30, which is black. In the last case the low 16 bits of
    // 0x80010021 are 0x21, number 33.
    struct {
        uint32_t in, out;
    } cases[] = {
        {0x00FF0000, 0x02FF0000},  // RGB: palette-relative
        {GDIcolourNumber(57), 0},  // above 56: entry 30
        {GDIcolourNumber(30), 0},
        {GDIcolourNumber(31), os::rgb(0, 0, 128)},
        {GDIcolourNumber(45), os::rgb(255, 255, 255)},
        {GDIcolourNumber(44), os::rgb(192, 192, 192)},
        {GDIcolourNumber(28), 0},                 // never filled
        {GDIcolourNumber(13), GDI_sysColor(13)},  // system colours as they are
        {GDIcolourNumber(51), GDI_sysColor(15)},
        {GDIcolourNumber(55), GDI_sysColor(20)},
        {GDIcolourNumber(56), GDI_sysColor(13)},
        {0x80010021, os::rgb(0, 128, 128)},  // only the low 16 bits count
    };
    for (auto& k : cases)
        EXPECT_EQ(GDIgetRealColor(k.in), k.out) << std::hex << k.in;
}

TEST_F(Gdi, ContextColoursGoThroughTheTable)
{
    Canvas c;
    // The number is resolved when it is set, so the getter answers the table's red and not the
    // number 41.
    GDIsetTextColor(c.get(), GDIcolourNumber(41));
    GDIsetBkColor(c.get(), 0x00123456);
    EXPECT_EQ(GDIgetTextColor(c.get()), os::rgb(255, 0, 0));
    EXPECT_EQ(GDIgetBkColor(c.get()), 0x02123456u);
    GDIsetPixel(c.get(), 3, 4, kRedValue);
    EXPECT_EQ(GDIgetPixel(c.get(), 3, 4), kRed);
}

TEST(DefaultColourTable, NamedColoursFirstAsRgbWithRedLowAndTheRestCleared)
{
    GDIcolourTable table;
    // A wrong count and a filler in every slot ensure that the function has to write all it
    // promises; a slot it skipped would still hold the filler.
    table.count = 7;
    for (uint32_t& c : table.colours)
        c = 0xDEADBEEF;  // whatever the caller's table held before
    GDIdefaultColourTable(table);
    EXPECT_EQ(table.count, GDIcolourTableCount);
    struct Case {
        int slot;
        os::Color colour;
    };
    // Slot 14 is the last named colour checked; slot 15 and the very last slot stand for the
    // cleared rest.
    const Case cases[] = {
        {0, os::rgb(0, 0, 128)},  {3, os::rgb(128, 0, 0)},  {7, os::rgb(192, 192, 192)},
        {8, os::rgb(0, 0, 255)},  {11, os::rgb(255, 0, 0)}, {13, os::rgb(255, 255, 0)},
        {14, os::rgb(255, 255, 255)}, {15, 0},               {GDIcolourTableSlots - 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.colours[c.slot], c.colour) << "slot " << c.slot;
}

// Every pattern, filled with black text on white: the pixels are its bits.
TEST_F(Gdi, PatternsAreBitExact)
{
    // One line entry per pattern, indexed by the pattern number; each byte is a pixel row from top
    // to bottom.
    static const uint8_t rows[32][8] = {
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0, 0, 0, 0, 0, 0},
        {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0xFF},
        {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
        {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF}, {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88},
        {0xEE, 0xFF, 0xBB, 0xFF, 0xEE, 0xFF, 0xBB, 0xFF}, {0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB},
        {0xEE, 0x55, 0xBB, 0x55, 0xEE, 0x55, 0xBB, 0x55}, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
        {0xAA, 0x44, 0xAA, 0x11, 0xAA, 0x44, 0xAA, 0x11}, {0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11},
        {0x44, 0x00, 0x11, 0x00, 0x44, 0x00, 0x11, 0x00}, {0, 0, 0, 0, 0, 0, 0, 0},
        {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}, {0x40, 0x04, 0x40, 0x04, 0x40, 0x04, 0x40, 0x04},
        {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33},
        {0x77, 0xEE, 0xDD, 0xBB, 0x77, 0xEE, 0xDD, 0xBB}, {0x0F, 0x1E, 0x3C, 0x78, 0xF0, 0xE1, 0xC3, 0x87},
        {0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99, 0x33, 0x66}, {0x4E, 0x9C, 0x39, 0x74, 0xE4, 0xC9, 0x93, 0x47},
        {0xAE, 0x5D, 0xBC, 0x75, 0xEA, 0xD5, 0xCB, 0x57}, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
        {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}, {0x55, 0x55, 0xAA, 0xAA, 0x55, 0x55, 0xAA, 0xAA},
        {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}, {0x0F, 0x1E, 0x3C, 0x78, 0xF0, 0xE1, 0xC3, 0x87},
        {0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F},
    };
    Canvas c(8, 8);
    GDIsetTextColor(c.get(), 0);
    GDIsetBkColor(c.get(), 0xFFFFFF);
    // Edges are inclusive, so 0..7 covers exactly one 8 x 8 tile. Each fill paints both the set
    // and the clear bits, so the canvas needs no clearing between patterns.
    qrect all{0, 0, 7, 7};
    for (int n = 0; n < 32; n++) {
        os::Handle brush = GDIcreateBrush(uint16_t(n));
        GDIfillRect(c.get(), &all, brush);
        GDIdeleteObject(brush);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                // The top bit is the leftmost pixel: x = 0 shifts by 7 and x = 7 by 0. A reversed
                // bit order would mirror the slanted patterns.
                bool on = (rows[n][y] >> (7 - x)) & 1;
                // ASSERT stops at the first wrong pixel; otherwise one misplaced pattern could
                // report up to 64 failures.
                ASSERT_EQ(c.px(x, y), on ? kBlack : kWhite) << "pattern " << n << " at " << x << "," << y;
            }
    }
}

TEST_F(Gdi, StockSlots)
{
    for (int slot : {0, 1, 2, 3, 4})
        EXPECT_EQ(os::objectKind(GDIgetStockBrush(slot)), os::ObjBrush) << slot;
    for (int slot : {6, 7})
        EXPECT_EQ(os::objectKind(GDIgetStockPen(slot)), os::ObjPen) << slot;
    // Slots that hold no pen, and numbers outside the table such as -1 and 10, answer 0.
    for (int slot : {5, 8, 9, -1, 10})
        EXPECT_EQ(GDIgetStockPen(slot), 0u) << slot;
    os::PenInfo white;
    ASSERT_TRUE(os::penInfo(GDIgetStockPen(6), white));
    EXPECT_EQ(white.color & 0xFFFFFF, kWhite);
    // Slot 4 is all foreground, slot 0 all background.
    Canvas c(4, 4);
    // Red text tells the two brushes apart: slot 4 takes the text colour for columns 0 and 1, slot
    // 0 the background colour for columns 2 and 3.
    GDIsetTextColor(c.get(), kRedValue);
    qrect r{0, 0, 1, 3};
    GDIfillRect(c.get(), &r, GDIgetStockBrush(4));
    qrect s{2, 0, 3, 3};
    GDIfillRect(c.get(), &s, GDIgetStockBrush(0));
    EXPECT_EQ(c.px(0, 0), kRed);
    EXPECT_EQ(c.px(3, 3), kWhite);
}

TEST_F(Gdi, LineWithSolidPenPaintsBothEnds)
{
    Canvas c(8, 3);
    c->moveTo(0, 1);
    // A plain line-to of the platform leaves out the end point. GDIlineTo paints it too, so 0 to 5
    // gives six pixels, and the position still ends at 5 and not one further.
    GDIlineTo(c.get(), 5, 1);
    EXPECT_EQ(c.art(), "........\n"
                       "######..\n"
                       "........\n");
    EXPECT_EQ(c->currentPosition(), (os::Point{5, 1}));
}

TEST_F(Gdi, PenStyles)
{
    // 15: nothing; 16: light grey whatever the colour; 19: dotted.
    {
        Canvas c(8, 1);
        PenIn pen(c.get(), 1, kRedValue, 15);
        c->moveTo(0, 0);
        GDIlineTo(c.get(), 7, 0);
        EXPECT_EQ(c.painted(), 0);
    }
    {
        Canvas c(8, 1);
        PenIn pen(c.get(), 1, kRedValue, 16);
        c->moveTo(0, 0);
        GDIlineTo(c.get(), 7, 0);
        EXPECT_EQ(c.art(), "gggggggg\n");
    }
    {
        Canvas c(12, 1);
        PenIn pen(c.get(), 5, 0, 19);  // width forced to 1
        // With a transparent background the gaps stay unpainted, so painted() counts the dots
        // alone. The line covers 11 pixels: fewer than 11 proves there are gaps, more than 2 that
        // it is not just its ends.
        c->setBkMode(os::BkTransparent);
        c->moveTo(0, 0);
        GDIlineTo(c.get(), 10, 0);
        int on = c.painted();
        EXPECT_GT(on, 2);
        EXPECT_LT(on, 11);
        os::PenInfo info;
        os::penInfo(pen.pen, info);
        EXPECT_EQ(info.width, 1);
    }
}

TEST_F(Gdi, PatternedPenLinesFollowTheMask)
{
    // Each row is the 8 bit mask read from its top bit and repeated. Thirteen pixels are enough to
    // show the restart: x = 12 uses bit position 12 - 8 = 4 from the left, which is clear in F0,
    // so that row ends in a gap.
    struct {
        uint16_t style;
        const char* row;
    } cases[] = {
        {18, "#.#.#.#.#.#.#"},  // AA, restarting at the top bit after 8 pixels
        {20, "###.###.###.#"},  // EE
        {21, "####....####."},  // F0
        {26, "#...#...#...#"},  // 88
    };
    for (auto& k : cases) {
        Canvas c(13, 1);
        PenIn pen(c.get(), 1, 0, k.style);
        c->moveTo(0, 0);
        GDIlineTo(c.get(), 12, 0);
        EXPECT_EQ(c.art(), std::string(k.row) + "\n") << "style " << k.style;
        EXPECT_EQ(c->currentPosition(), (os::Point{12, 0}));
    }
}

// A slanted patterned line steps through the pixels a plain pen's line takes
// (##....., ..##..., ....##.), every other one here, and then its end point.
TEST_F(Gdi, PatternedSlantedLineTakesThePlainLinesPixels)
{
    Canvas c(7, 4);
    PenIn pen(c.get(), 1, 0, 18);
    // The mask advances once per pixel of the line, not per unit of length. Of the steps 0 to 6
    // the even ones are set, which gives (0, 0), (2, 1), (4, 2) and (6, 3).
    c->moveTo(0, 0);
    GDIlineTo(c.get(), 6, 3);
    EXPECT_EQ(c.art(), "#......\n..#....\n....#..\n......#\n");
}

TEST_F(Gdi, NinthPatternedPenDrawsSolid)
{
    Canvas c(8, 1);
    os::Handle pens[9];
    // All nine pens exist at once, and patterns are recorded for eight at most. The ninth creation
    // still answers a usable pen, but its line comes out solid.
    for (os::Handle& p : pens)
        p = GDIcreatePenStyle(1, 0, 18);
    os::Handle old = GDIselectObject(c.get(), pens[8]);
    c->moveTo(0, 0);
    GDIlineTo(c.get(), 7, 0);
    EXPECT_EQ(c.art(), "########\n");
    // Once a row is free again, a new patterned pen is recorded.
    GDIdeleteObject(pens[0]);
    // This pen can take the row that deleting pens[0] has just freed, so its line is patterned
    // again.
    os::Handle again = GDIcreatePenStyle(1, 0, 18);
    GDIselectObject(c.get(), again);
    // The solid line from before would hide the gaps of the new one.
    c.surface().fill(os::kWhitePixel);
    c->moveTo(0, 0);
    GDIlineTo(c.get(), 7, 0);
    EXPECT_EQ(c.art(), "#.#.#.#.\n");
    // The original pen is selected again before the others are deleted. The loop below starts at 1
    // because pens[0] is already gone.
    GDIselectObject(c.get(), old);
    GDIdeleteObject(again);
    for (int i = 1; i < 9; i++)
        GDIdeleteObject(pens[i]);
}

TEST_F(Gdi, FrameRectPaintsOnlyTheOutermostPixels)
{
    Canvas c(10, 10);
    qrect r{0, 0, 9, 9};
    GDIframeRect(c.get(), &r);
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++) {
            // Both 0 and 9 are part of the rectangle. Checking every pixel also proves that the
            // inside stays unfilled.
            bool edge = x == 0 || x == 9 || y == 0 || y == 9;
            ASSERT_EQ(c.px(x, y), edge ? kBlack : kWhite) << x << "," << y;
        }
}

TEST_F(Gdi, WideFramesCoverTheOutermostPixels)
{
    // The frame grows inwards. For width 3 the white core is 4..7, and the rows and columns 0 and
    // 11 outside the rectangle stay white; a pen centred on the outline would spill into them.
    for (int32_t w : {2, 3, 4}) {
        Canvas c(12, 12);
        PenIn pen(c.get(), w, 0, 0);
        qrect r{1, 1, 10, 10};
        GDIframeRect(c.get(), &r);
        for (int y = 0; y < 12; y++)
            for (int x = 0; x < 12; x++) {
                bool inside = x >= 1 && x <= 10 && y >= 1 && y <= 10;
                bool core = x >= 1 + w && x <= 10 - w && y >= 1 + w && y <= 10 - w;
                ASSERT_EQ(c.px(x, y), inside && !core ? kBlack : kWhite) << "width " << w << " at " << x << "," << y;
            }
    }
}

TEST_F(Gdi, PatternedFrameShowsThePatternInThePenColour)
{
    Canvas c(8, 8);
    PenIn pen(c.get(), 1, kRedValue, 18);
    // A blue background makes the clear bits visible, so the frame shows the pen colour where x +
    // y is even and the background colour elsewhere. The inside stays white.
    c->setBkColor(os::rgb(0, 0, 255));
    qrect r{0, 0, 7, 7};
    GDIframeRect(c.get(), &r);
    EXPECT_EQ(c.art(), "rbrbrbrb\n"
                       "b......r\n"
                       "r......b\n"
                       "b......r\n"
                       "r......b\n"
                       "b......r\n"
                       "r......b\n"
                       "brbrbrbr\n");
    EXPECT_EQ(c->textColor(), 0u);  // restored
}

TEST_F(Gdi, FillsCoverExactlyTheInclusiveRectangle)
{
    Canvas c(5, 5);
    // Left equals right and top equals bottom, which is still one pixel. With exclusive edges this
    // rectangle would be empty.
    qrect one{2, 2, 2, 2};
    GDIfillRect(c.get(), &one, GDIgetStockBrush(4));
    EXPECT_EQ(c.painted(), 1);
    EXPECT_EQ(c.px(2, 2), kBlack);
    qrect all{0, 0, 4, 4};
    GDIfillEllipse(c.get(), &all, GDIgetStockBrush(4));
    EXPECT_EQ(c.px(2, 0), kBlack);
    EXPECT_EQ(c.px(0, 0), kWhite);
    EXPECT_EQ(c.px(4, 2), kBlack);
    // The ellipse has already blackened the middle of the edges, so without clearing the last two
    // checks would pass even if the round rectangle painted nothing.
    c.surface().fill(os::kWhitePixel);
    GDIfillRoundRect(c.get(), &all, 4, 4, GDIgetStockBrush(4));
    EXPECT_EQ(c.px(0, 0), kWhite);
    EXPECT_EQ(c.px(4, 4), kWhite);
    EXPECT_EQ(c.px(2, 4), kBlack);
    EXPECT_EQ(c.px(4, 2), kBlack);
}

TEST_F(Gdi, FramedShapesLeaveTheInsideAlone)
{
    Canvas c(9, 9);
    c->selectObject(GDIgetStockBrush(4));  // a black current brush must not fill the inside
    qrect r{0, 0, 8, 8};
    GDIframeEllipse(c.get(), &r);
    EXPECT_EQ(c.px(4, 4), kWhite);
    EXPECT_EQ(c.px(4, 0), kBlack);
    EXPECT_EQ(c.px(0, 0), kWhite);
    // Clearing removes the ellipse, whose pixel at the middle of the bottom edge would otherwise
    // satisfy the check at (4, 8).
    c.surface().fill(os::kWhitePixel);
    GDIframeRoundRect(c.get(), &r, 4, 4);
    EXPECT_EQ(c.px(4, 4), kWhite);
    EXPECT_EQ(c.px(4, 8), kBlack);
    EXPECT_EQ(c.px(0, 0), kWhite);
}

TEST_F(Gdi, PolygonsOutlinedOrFilled)
{
    qpoint square[] = {{1, 1}, {6, 1}, {6, 6}, {1, 6}};
    Canvas c(8, 8);
    // GDIfillPoly takes no brush argument and fills with the one selected here, while GDIframePoly
    // must ignore it; the pixel (3, 3) tells the two apart.
    c->selectObject(GDIgetStockBrush(4));
    GDIframePoly(c.get(), square, 4);
    EXPECT_EQ(c.px(1, 1), kBlack);
    EXPECT_EQ(c.px(6, 6), kBlack);
    EXPECT_EQ(c.px(3, 3), kWhite);
    c.surface().fill(os::kWhitePixel);
    GDIfillPoly(c.get(), square, 4);
    EXPECT_EQ(c.px(3, 3), kBlack);
    EXPECT_EQ(c.px(0, 0), kWhite);
}

TEST_F(Gdi, InversionsAndFocusFrames)
{
    Canvas c(8, 8);
    qrect r{1, 1, 6, 6};
    // A red pixel inside serves both parts: the focus frame must not touch it, and the inversion
    // must turn it from (255, 0, 0) into (0, 255, 255).
    GDIsetPixel(c.get(), 3, 3, kRedValue);
    std::string before = c.art();
    GDIdrawFocusRect(c.get(), &r);
    EXPECT_NE(c.art(), before);
    EXPECT_EQ(c.px(3, 3), kRed);
    // Drawing the same frame a second time removes it. A caller has to pass the same rectangle
    // again to get the old pixels back.
    GDIdrawFocusRect(c.get(), &r);
    EXPECT_EQ(c.art(), before);
    GDIinvertRect(c.get(), &r);
    EXPECT_EQ(c.px(1, 1), kBlack);
    EXPECT_EQ(c.px(3, 3), os::rgb(0, 255, 255));
    EXPECT_EQ(c.px(0, 0), kWhite);
}

TEST_F(Gdi, HiliteRectUsesTheHighlightColour)
{
    Canvas c(4, 4);
    // The text colour differs from the highlight colour, so the test shows that the fill does not
    // use it and that it is unchanged afterwards.
    GDIsetTextColor(c.get(), kRedValue);
    qrect r{0, 0, 1, 1};
    GDIhiliteRect(c.get(), &r);
    EXPECT_EQ(c.px(0, 0), GDI_sysColor(13));
    EXPECT_EQ(c.px(2, 2), kWhite);
    EXPECT_EQ(GDIgetTextColor(c.get()), 0x020000FFu);
}

TEST_F(Gdi, FloodFillTakesTheAreaOfTheColour)
{
    Canvas c(6, 6);
    c->selectObject(GDIgetStockBrush(4));
    // The bar spans the full height of column 3 and splits the white area in two. The fill starts
    // at (0, 0), reaches (2, 5) and stops at the bar, so (4, 0) stays white.
    qrect bar{3, 0, 3, 5};
    GDIfillRect(c.get(), &bar, GDIgetStockBrush(4));
    // The colour names the area to replace, not a border to stop at; the paint comes from the
    // brush selected above.
    GDIfloodFill(c.get(), 0, 0, 0xFFFFFF);
    EXPECT_EQ(c.px(2, 5), kBlack);
    EXPECT_EQ(c.px(4, 0), kWhite);
}

TEST_F(Gdi, PatternFillKeepsItsSizeOnAScaledPrinter)
{
    // A 2 x 2 logical checkerboard on a printer page at twice the scale:
    // every pattern pixel becomes 2 x 2 device pixels.
    auto page = std::make_shared<os::Surface>(8, 8, 32, os::kWhitePixel);
    auto dc = os::Dc::onSurface(page, os::Point{}, 8, 8, nullptr, os::TechRasterPrinter);
    dc->setMapMode(os::MapAnisotropic);
    // One logical unit maps to 2 / 1 = 2 device pixels, so the inclusive rectangle 0..3 covers the
    // whole 8 x 8 page. A brush applied in device pixels would give squares of one pixel instead
    // of two.
    dc->setWindowExtent(os::Size{1, 1});
    dc->setViewportExtent(os::Size{2, 2});
    os::Handle checker = GDIcreateBrush(11);
    qrect r{0, 0, 3, 3};
    GDIfillRectEx(dc.get(), &r, checker);
    GDIdeleteObject(checker);
    std::string rows;
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 8; x++)
            rows += gditest::pixelChar(page->get(x, y));
        rows += '\n';
    }
    EXPECT_EQ(rows, "##..##..\n"
                    "##..##..\n"
                    "..##..##\n"
                    "..##..##\n"
                    "##..##..\n"
                    "##..##..\n"
                    "..##..##\n"
                    "..##..##\n");
}

TEST_F(Gdi, DeleteObjectSendsFontsToTheCache)
{
    os::Handle font = GDIcreateFont(&GDIdialogFont, 0);
    GDIdeleteObject(font);
    EXPECT_EQ(os::objectKind(font), os::ObjFont);  // the default font stays usable
    os::Handle brush = GDIcreateBrush(3);
    GDIdeleteObject(brush);
    EXPECT_EQ(os::objectKind(brush), os::ObjNone);
    // This bitmap is created directly through the os layer, so the drawing layer has no record of
    // it, and it must be destroyed all the same.
    os::Handle bmp = os::createBitmap(2, 2, 32);
    GDIdeleteObject(bmp);  // unknown to the cache: deleted
    EXPECT_EQ(os::objectKind(bmp), os::ObjNone);
    // A zero handle is accepted, so callers need not test for it before deleting.
    GDIdeleteObject(0);
}
