// Lines, shapes, brushes, raster modes and pixels.
#include <gtest/gtest.h>

#include "draw_fixture.h"
#include "os/objects.h"

using namespace drawtest;
using os::Point;
using os::Rect;

TEST(Lines, EndPointLeftOutInEveryDirection)
{
    struct Case {
        Point a, b;
        int pixels;
    } cases[] = {
        {{0, 0}, {5, 0}, 5}, {{5, 2}, {0, 2}, 5}, {{1, 0}, {1, 6}, 6},
        {{3, 3}, {0, 0}, 3}, {{0, 0}, {6, 3}, 6}, {{2, 2}, {2, 2}, 0},
    };
    for (const Case& k : cases) {
        Canvas c;
        c.dc->moveTo(k.a.x, k.a.y);
        c.dc->lineTo(k.b.x, k.b.y);
        int n = 0;
        for (int y = 0; y < 12; y++)
            for (int x = 0; x < 12; x++)
                n += c.px(x, y) == 0;
        EXPECT_EQ(n, k.pixels) << k.a.x << "," << k.a.y << " -> " << k.b.x << "," << k.b.y;
        EXPECT_EQ(c.dc->currentPosition(), k.b);
        if (k.pixels) {
            EXPECT_EQ(c.px(k.a.x, k.a.y), 0u);
            EXPECT_EQ(c.px(k.b.x, k.b.y), 0xFFFFFFu);
        }
    }
    Canvas c;
    c.dc->moveTo(0, 0);
    c.dc->lineTo(6, 3);
    EXPECT_EQ(c.art(Rect{0, 0, 7, 4}), "##.....\n..##...\n....##.\n.......\n");
}

TEST(Lines, PenStylesAndWidths)
{
    Canvas c(30, 8);
    os::Dc& dc = *c.dc;
    {
        Use pen(dc, os::createPen(os::PenDot, 1, kBlack));
        dc.setBkMode(os::BkTransparent);
        dc.moveTo(0, 0);
        dc.lineTo(12, 0);
        dc.setBkMode(os::BkOpaque);
        dc.setBkColor(kRed);
        dc.moveTo(0, 1);
        dc.lineTo(12, 1);
    }
    EXPECT_EQ(c.art(Rect{0, 0, 13, 2}), "###...###....\n###rrr###rrr.\n");
    {
        Use pen(dc, os::createPen(os::PenNull, 1, kBlack));
        dc.moveTo(0, 3);
        dc.lineTo(12, 3);
    }
    EXPECT_EQ(c.art(Rect{0, 3, 13, 4}), ".............\n");
    {
        // A wide pen covers its width across the line and rounds its ends.
        Use pen(dc, os::createPen(os::PenSolid, 3, kBlack));
        dc.moveTo(20, 4);
        dc.lineTo(25, 4);
    }
    EXPECT_EQ(c.art(Rect{18, 2, 28, 7}), "..........\n"
                                         ".########.\n"
                                         ".########.\n"
                                         ".########.\n"
                                         "..........\n");
}

TEST(Shapes, RectangleFrameAndInside)
{
    Canvas c;
    os::Dc& dc = *c.dc;
    Use brush(dc, os::createSolidBrush(kRed));
    dc.rectangle(Rect{0, 0, 10, 10});
    EXPECT_EQ(c.art(Rect{0, 0, 11, 11}),
              "##########.\n#rrrrrrrr#.\n#rrrrrrrr#.\n#rrrrrrrr#.\n#rrrrrrrr#.\n"
              "#rrrrrrrr#.\n#rrrrrrrr#.\n#rrrrrrrr#.\n#rrrrrrrr#.\n##########.\n...........\n");
    // Without a pen the brush fills the whole rectangle; with the null brush
    // only the frame is drawn.
    Canvas d;
    {
        Use b(*d.dc, os::createSolidBrush(kBlue));
        d.dc->selectObject(os::stockObject(os::StockNullPen));
        d.dc->rectangle(Rect{1, 1, 3, 3});
        d.dc->selectObject(os::stockObject(os::StockBlackPen));
    }
    d.dc->selectObject(os::stockObject(os::StockNullBrush));
    d.dc->rectangle(Rect{4, 0, 8, 4});
    EXPECT_EQ(d.art(Rect{0, 0, 9, 5}), "....####.\n.bb.#..#.\n.bb.#..#.\n....####.\n.........\n");
}

TEST(Shapes, WidePenFrames)
{
    Canvas c(16, 16);
    os::Dc& dc = *c.dc;
    dc.selectObject(os::stockObject(os::StockNullBrush));
    {
        Use pen(dc, os::createPen(os::PenInsideFrame, 2, kBlack));
        dc.rectangle(Rect{0, 0, 6, 6});  // stays inside the rectangle
    }
    {
        Use pen(dc, os::createPen(os::PenSolid, 3, kRed));
        dc.rectangle(Rect{9, 9, 14, 14});  // centred on the outermost pixels
    }
    EXPECT_EQ(c.art(Rect{0, 0, 16, 16}), "######..........\n"
                                         "######..........\n"
                                         "##..##..........\n"
                                         "##..##..........\n"
                                         "######..........\n"
                                         "######..........\n"
                                         "................\n"
                                         "................\n"
                                         "........rrrrrrr.\n"
                                         "........rrrrrrr.\n"
                                         "........rrrrrrr.\n"
                                         "........rrr.rrr.\n"
                                         "........rrrrrrr.\n"
                                         "........rrrrrrr.\n"
                                         "........rrrrrrr.\n"
                                         "................\n");
}

TEST(Shapes, EllipseRoundRectPolygon)
{
    Canvas c(12, 10);
    os::Dc& dc = *c.dc;
    Use brush(dc, os::createSolidBrush(kRed));
    dc.ellipse(Rect{0, 0, 10, 8});
    EXPECT_EQ(c.art(Rect{0, 0, 10, 8}), "...####...\n"
                                        ".##rrrr##.\n"
                                        "##rrrrrr##\n"
                                        "#rrrrrrrr#\n"
                                        "#rrrrrrrr#\n"
                                        "##rrrrrr##\n"
                                        ".##rrrr##.\n"
                                        "...####...\n");
    Canvas d(12, 10);
    {
        Use b(*d.dc, os::createSolidBrush(kRed));
        d.dc->roundRect(Rect{0, 0, 8, 6}, 4, 4);
    }
    EXPECT_EQ(d.art(Rect{0, 0, 8, 6}), ".######.\n#rrrrrr#\n#rrrrrr#\n#rrrrrr#\n#rrrrrr#\n.######.\n");
    Canvas e(12, 10);
    {
        Use b(*e.dc, os::createSolidBrush(kRed));
        Point tri[] = {{0, 0}, {8, 0}, {0, 8}};
        e.dc->polygon(tri, 3);
    }
    EXPECT_EQ(e.art(Rect{0, 0, 9, 9}),
              "#########\n"
              "#rrrrrr#.\n"
              "#rrrrr#..\n"
              "#rrrr#...\n"
              "#rrr#....\n"
              "#rr#.....\n"
              "#r#......\n"
              "##.......\n"
              "#........\n");  // the inside meets the outline
}

// Shapes far larger than the surface are scanned only where they can be seen:
// they draw their visible part, the same pixels as their whole region.
TEST(Shapes, HugeShapesDrawTheirVisiblePart)
{
    const int32_t far = 2000000000;
    Canvas c(16, 12);
    os::Dc& dc = *c.dc;
    Use brush(dc, os::createSolidBrush(kRed));
    dc.ellipse(Rect{-far, -far, far, far});  // with the outline far outside
    dc.roundRect(Rect{-far, -far, far, far}, far, far);
    for (int32_t y = 0; y < 12; y++)
        for (int32_t x = 0; x < 16; x++)
            ASSERT_EQ(c.px(x, y), 0xFF0000u) << x << "," << y;

    // The edge of a large ellipse crosses the surface: null pen, brush only.
    const Rect big{-100000, -3, 16, 100000};
    Use pen(dc, os::createPen(os::PenNull, 1, kBlack));
    c.surface().fill(os::kWhitePixel);
    dc.ellipse(big);
    os::Region want = os::Region::ellipse(big);
    for (int32_t y = 0; y < 12; y++)
        for (int32_t x = 0; x < 16; x++)
            EXPECT_EQ(c.px(x, y) == 0xFF0000u, want.contains(x, y)) << x << "," << y;
}

TEST(RasterModes, BinaryModesFollowTheirTruthTable)
{
    // Pen bits 1100 over destination bits 1010 give the mode's table: bit
    // (p << 1 | d) of (mode - 1).
    for (int mode = 1; mode <= 16; mode++) {
        Canvas c(4, 1);
        os::Dc& dc = *c.dc;
        dc.setPixel(0, 0, os::rgb(0x0A, 0x0A, 0x0A));
        Use pen(dc, os::createPen(os::PenSolid, 1, os::rgb(0x0C, 0x0C, 0x0C)));
        dc.setRop2(mode);
        dc.moveTo(0, 0);
        dc.lineTo(1, 0);
        EXPECT_EQ(c.px(0, 0) & 0xF, unsigned(mode - 1)) << "mode " << mode;
    }
}

TEST(RasterModes, XorTwiceRestores)
{
    Canvas c(16, 16);
    os::Dc& dc = *c.dc;
    dc.fillRect(Rect{0, 0, 8, 16}, os::stockObject(os::StockBlackBrush));
    std::string before = c.art();
    for (int round = 0; round < 2; round++) {
        dc.setRop2(os::R2NotXorPen);
        dc.selectObject(os::stockObject(os::StockNullBrush));
        dc.rectangle(Rect{2, 2, 14, 14});
        dc.drawFocusRect(Rect{4, 4, 11, 11});
        dc.drawFocusRect(Rect{6, 6, 7, 10});  // one pixel wide
        dc.invertRect(Rect{1, 1, 3, 3});
    }
    EXPECT_EQ(c.art(), before);
    dc.drawFocusRect(Rect{0, 8, 4, 9});
    EXPECT_EQ(c.art(Rect{0, 8, 5, 9}), ".#.##\n");  // every other pixel inverted
}

TEST(Brushes, PatternsHatchesAndColours)
{
    Canvas c(16, 4);
    os::Dc& dc = *c.dc;
    const uint8_t checker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    os::Handle pat = os::createPatternBrush8x8(checker);
    // Monochrome patterns paint 1 bits in the background colour, 0 bits in the text colour.
    dc.setTextColor(kRed);
    dc.setBkColor(kBlue);
    dc.fillRect(Rect{0, 0, 4, 2}, pat);
    EXPECT_EQ(c.art(Rect{0, 0, 4, 2}), "brbr\nrbrb\n");
    // The brush origin shifts the pattern.
    dc.setBrushOrigin(Point{1, 0});
    dc.fillRect(Rect{4, 0, 8, 1}, pat);
    EXPECT_EQ(c.art(Rect{4, 0, 8, 1}), "rbrb\n");
    os::deleteObject(pat);

    // Hatches: transparent background leaves the destination, opaque paints it.
    os::Handle hatch = os::createHatchBrush(os::HatchVertical, kBlack);
    dc.setBrushOrigin(Point{});
    dc.setBkMode(os::BkTransparent);
    dc.fillRect(Rect{8, 0, 16, 1}, hatch);
    dc.setBkMode(os::BkOpaque);
    dc.fillRect(Rect{8, 1, 16, 2}, hatch);
    EXPECT_EQ(c.art(Rect{8, 0, 16, 2}), "#.......\n#bbbbbbb\n");
    os::deleteObject(hatch);
    EXPECT_EQ(os::createHatchBrush(9, kBlack), 0u);

    // Colours drawn into a monochrome bitmap become black or white.
    Canvas m(4, 1, 1);
    m.dc->setPixel(0, 0, os::rgb(200, 200, 200));
    m.dc->setPixel(1, 0, os::rgb(100, 100, 100));
    EXPECT_EQ(m.art(Rect{0, 0, 2, 1}), ".#\n");
}

TEST(Pixels, FloodFill)
{
    Canvas c(8, 6);
    os::Dc& dc = *c.dc;
    dc.selectObject(os::stockObject(os::StockNullBrush));
    dc.rectangle(Rect{1, 1, 6, 5});
    Use brush(dc, os::createSolidBrush(kRed));
    EXPECT_TRUE(dc.floodFill(3, 3, kWhite, os::FloodSurface));
    EXPECT_EQ(c.art(), "........\n.#####..\n.#rrr#..\n.#rrr#..\n.#####..\n........\n");
    EXPECT_FALSE(dc.floodFill(3, 3, kWhite, os::FloodSurface));  // no longer white there
    // Border mode fills up to the border colour.
    EXPECT_TRUE(dc.floodFill(0, 0, kBlack, os::FloodBorder));
    EXPECT_EQ(c.art(), "rrrrrrrr\nr#####rr\nr#rrr#rr\nr#rrr#rr\nr#####rr\nrrrrrrrr\n");
    EXPECT_FALSE(dc.floodFill(20, 20, kBlack, os::FloodBorder));
}

TEST(Regions, FillFrameInvertAndPaint)
{
    Canvas c(8, 6);
    os::Dc& dc = *c.dc;
    os::Region l(Rect{1, 1, 7, 5});
    l.subtract(Rect{4, 1, 7, 3});  // an L
    os::Handle black = os::stockObject(os::StockBlackBrush);
    dc.frameRegion(l, black, 1, 1);
    EXPECT_EQ(c.art(), "........\n.###....\n.#.#....\n.#..###.\n.######.\n........\n");
    dc.invertRegion(l);
    dc.invertRegion(l);
    EXPECT_EQ(c.art(), "........\n.###....\n.#.#....\n.#..###.\n.######.\n........\n");
    // Regions are in device coordinates: the viewport origin does not move them.
    dc.setViewportOrigin(Point{3, 3});
    dc.fillRegion(os::Region(Rect{0, 0, 1, 1}), black);
    EXPECT_EQ(c.px(0, 0), 0u);
    // Painting with the current brush follows the raster mode.
    dc.setViewportOrigin(Point{});
    dc.selectObject(black);
    dc.setRop2(os::R2Not);
    dc.paintRegion(os::Region(Rect{1, 1, 3, 2}));
    EXPECT_EQ(c.art(Rect{0, 1, 5, 2}), "...#.\n");  // the frame's pixels turned white
}

// The quarter from the right (start ray east) to the top (end ray north) of a
// circle: counter-clockwise on the screen, so the upper right quarter.
TEST(Shapes, ArcsPiesAndChordsTakeTheQuarterCounterClockwiseFromStartToEnd)
{
    const Rect box{0, 0, 11, 11};
    const Point east{20, 5}, north{5, -20};
    Canvas a;
    a.dc->arc(box, east, north);
    // Only the upper right quarter of the circle's outline is drawn, both ends included.
    EXPECT_EQ(a.px(10, 5), 0u);
    EXPECT_EQ(a.px(5, 0), 0u);
    EXPECT_EQ(a.px(0, 5), 0xFFFFFFu);
    EXPECT_EQ(a.px(5, 10), 0xFFFFFFu);
    EXPECT_EQ(a.px(5, 5), 0xFFFFFFu);  // no line to the centre

    Canvas p;
    {
        Use brush(*p.dc, os::createSolidBrush(kRed));
        p.dc->pie(box, east, north);
    }
    EXPECT_EQ(p.art(box), ".....###...\n"
                          ".....#rr#..\n"
                          ".....#rrr#.\n"
                          ".....#rrrr#\n"
                          ".....#rrrr#\n"
                          ".....######\n"
                          "...........\n"
                          "...........\n"
                          "...........\n"
                          "...........\n"
                          "...........\n");

    Canvas c;
    {
        Use brush(*c.dc, os::createSolidBrush(kRed));
        c.dc->chord(box, east, north);
    }
    // The chord's straight side runs from the top to the right.
    EXPECT_EQ(c.art(Rect{0, 0, 11, 6}), ".....###...\n"
                                         "......#r#..\n"
                                         ".......#r#.\n"
                                         "........#r#\n"
                                         ".........##\n"
                                         "..........#\n");
}

TEST(Shapes, ArcWithEqualRaysIsTheWholeEllipseAndEndsSwappedTakeTheRest)
{
    const Rect box{0, 0, 12, 8};
    Canvas whole, ellipse;
    whole.dc->arc(box, Point{20, 4}, Point{20, 4});
    {
        Use brush(*ellipse.dc, os::stockObject(os::StockNullBrush));
        ellipse.dc->ellipse(box);
    }
    int differ = 0;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 12; x++)
            differ += whole.px(x, y) != ellipse.px(x, y);
    EXPECT_LE(differ, 4) << whole.art(box) << "\n" << ellipse.art(box);

    // Start north, end east: three quarters, leaving the upper right out.
    Canvas rest;
    {
        Use brush(*rest.dc, os::createSolidBrush(kRed));
        rest.dc->pie(Rect{0, 0, 11, 11}, Point{5, -20}, Point{20, 5});
    }
    EXPECT_EQ(rest.px(8, 2), 0xFFFFFFu);
    EXPECT_EQ(rest.px(2, 2), 0xFF0000u);
    EXPECT_EQ(rest.px(2, 8), 0xFF0000u);
    EXPECT_EQ(rest.px(8, 8), 0xFF0000u);
}
