// Rectangles, points and regions, the clip area, lines, frames and fills, colours, the screen
// area, scaling, placing pictures and rounding.
#include <gtest/gtest.h>

#include <memory>

#include "guilib/colours.h"
#include "guilib/gdi.h"
#include "guilib/regions.h"
#include "guilib/shapes.h"
#include "os/bitmap.h"

using namespace klpw;

namespace {

// Checks the drawing helpers against tables of expected results and against pixels read back from
// a small bitmap. Tests that draw share the Canvas fixture, which starts the drawing layer,
// selects a white 20 x 20 bitmap into a memory context and tears both down again. A qrect mostly
// names its last pixel, so {0, 0, 9, 9} is 10 wide, while os::Rect and os::Region end one past
// theirs. Clip, child paint, option-click mode and screen restriction are state that outlasts a
// call, so a test or the fixture has to put it back.
constexpr os::Color white = 0xFFFFFF, black = 0x000000;

// A started drawing layer and a 20 x 20 white canvas in a memory context.
struct Canvas : ::testing::Test {
    int module = 0;
    std::unique_ptr<os::Dc> dc;
    os::Handle bitmap = 0;
    os::Handle brush = 0;
    void SetUp() override
    {
        // The layer is started before anything else; TearDown ends it last, after the context and
        // objects are gone.
        GDI_init(nullptr, &module, 0, nullptr);
        dc = os::Dc::memory();
        bitmap = os::createBitmap(20, 20, 32);
        dc->selectObject(bitmap);
        dc->fillRect(os::Rect{0, 0, 20, 20}, os::stockObject(os::StockWhiteBrush));
        brush = os::createSolidBrush(black);
    }
    void TearDown() override
    {
        // The context goes first because it still has the bitmap selected.
        dc.reset();
        os::deleteObject(bitmap);
        os::deleteObject(brush);
        // The frames test switches this mode on and leaves it on, so it is reset here.
        GDIsetOptionClick(nullptr, false);
        GDI_term();
    }
    // The canvas's pixel, whatever the context's origin.
    os::Color at(std::int32_t x, std::int32_t y) const { return os::toColor(os::bitmapSurface(bitmap)->get(x, y)); }
    void clear() { dc->fillRect(os::Rect{0, 0, 20, 20}, os::stockObject(os::StockWhiteBrush)); }
};

}  // namespace

TEST(GdiRects, RectanglesAndPoints)
{
    struct Case {
        qrect a, b;
        bool meet;
        // Checked when the rectangles do not meet as well: the result still receives the larger
        // left and top and the smaller right and bottom, so 0..9 against 11..19 gives left 11,
        // right 9.
        qrect cut;
    };
    const Case cases[] = {
        {{0, 0, 9, 9}, {9, 0, 19, 9}, true, {9, 0, 9, 9}},     // touching at one column: one pixel wide
        {{0, 0, 9, 9}, {11, 0, 19, 9}, false, {11, 0, 9, 9}},  // one pixel apart
        {{0, 0, 9, 9}, {2, 3, 4, 5}, true, {2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        qrect out;
        EXPECT_EQ(GDIintersectRect(&out, &c.a, &c.b), c.meet) << c.b.left;
        EXPECT_TRUE(GDIequalRect(&out, &c.cut)) << c.b.left;
    }
    qrect u, a{0, 0, 4, 4}, b{10, 2, 12, 20};
    EXPECT_TRUE(GDIunionRect(&u, &a, &b));
    EXPECT_EQ(u.right, 12);
    EXPECT_EQ(u.bottom, 20);

    qrect r{0, 0, 9, 9};
    EXPECT_FALSE(GDIptInRect(&r, qpoint{9, 9}));  // the system's test: right and bottom are outside
    EXPECT_TRUE(GDIptInRect(&r, qpoint{8, 8}));
    // Left equal to right counts as empty here, although the intersection above treats such a
    // rectangle as one pixel wide.
    qrect thin{3, 0, 3, 9};
    EXPECT_TRUE(GDIisRectEmpty(&thin));
    EXPECT_FALSE(GDIisRectEmpty(&r));
    GDIsetRectEmpty(&r);
    EXPECT_EQ(r.right, 0);

    qpoint p;
    // The low word is x and the high word is y, both signed: 0x0005 gives 5 and 0xFFFF gives -1.
    WNDmakePoint(std::int32_t(0xFFFF0005), &p);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, -1);
    // Packing and unpacking must keep the sign: -3 travels as the low word 0xFFFD and must not
    // disturb the 700 in the high word.
    WNDmakePoint(WNDmakeLong(qpoint{-3, 700}), &p);
    EXPECT_EQ(p.x, -3);
    EXPECT_EQ(p.y, 700);
}

TEST(GdiRects, Regions)
{
    qrgn* a = GDIcreateRgn();
    qrgn* b = GDIcreateRgn();
    qrgn* out = GDIcreateRgn();
    GDIsetRectRgn(a, 0, 0, 9, 9);
    qrect box;
    GDIgetRgnBox(a, &box);
    EXPECT_TRUE((box.left == 0 && box.top == 0 && box.right == 9 && box.bottom == 9));
    qrect second{5, 5, 14, 14};
    GDIsetRectRgn(b, &second);

    struct Case {
        void (*op)(qrgn*, const qrgn*, const qrgn*);
        // With a covering 0..9 and b 5..14, 2 lies only in a, 7 in both and 12 only in b, so three
        // points tell the four operations apart.
        bool at2, at7, at12;  // whether (n, n) is inside the result
    };
    const Case cases[] = {
        {GDIrgnAnd, false, true, false},
        {GDIrgnOr, true, true, true},
        {GDIrgnXor, true, false, true},
        {GDIrgnDiff, true, false, false},
    };
    for (const Case& c : cases) {
        c.op(out, a, b);
        EXPECT_EQ(GDIptInRegion(out, 2, 2), c.at2);
        EXPECT_EQ(GDIptInRegion(out, qpoint{7, 7}), c.at7);
        EXPECT_EQ(GDIptInRegion(out, 12, 12), c.at12);
    }
    qrect corner{9, 9, 20, 20};
    EXPECT_TRUE(GDIrectInRegion(a, &corner));  // its one pixel (9, 9) is inside
    qrect beyond{10, 10, 20, 20};
    EXPECT_FALSE(GDIrectInRegion(a, &beyond));
    GDIrgnCopy(out, a);
    EXPECT_TRUE(GDIequalRgn(out, a));
    // The columns 0..9 become 10..19, so (19, 0) is in the last column.
    GDIoffsetRgn(out, 10, 0);
    EXPECT_FALSE(GDIequalRgn(out, a));
    EXPECT_TRUE(GDIptInRegion(out, 19, 0));

    // The slanted side runs along x + y = 10: (1, 1) sums to 2 and is inside, (8, 8) sums to 16
    // and is outside.
    const qpoint triangle[] = {{0, 0}, {10, 0}, {0, 10}};
    qrgn* poly = GDIcreatePolyRgn(triangle, 3);
    EXPECT_TRUE(GDIptInRegion(poly, 1, 1));
    EXPECT_FALSE(GDIptInRegion(poly, 8, 8));
    qrgn* round = GDIcreateRoundRectRgn(0, 0, 10, 10, 6, 6);
    EXPECT_FALSE(GDIptInRegion(round, 0, 0));  // the corner is cut off
    EXPECT_TRUE(GDIptInRegion(round, 5, 0));
    EXPECT_FALSE(GDIptInRegion(round, 5, 10));  // the coordinates end one past
    for (qrgn* r : {a, b, out, poly, round})
        GDIdeleteRgn(r);
    GDIdeleteRgn(nullptr);
}

TEST_F(Canvas, ClipFollowsTheViewportOriginAndTheChildPaint)
{
    dc->setViewportOrigin(os::Point{5, 5});
    // With the origin at (5, 5), all covers the canvas pixels 0..19, so a pixel that stays white
    // was held back by the clip and not missed by the fill.
    qrect clip{0, 0, 4, 4}, all{-5, -5, 14, 14};
    GDIsetClipRect(dc.get(), &clip);
    GDIfillRect(dc.get(), &all, brush);
    EXPECT_EQ(at(5, 5), black);  // drawing's (0, 0)
    EXPECT_EQ(at(9, 9), black);
    EXPECT_EQ(at(10, 10), white);
    qrect got;
    GDIgetClipRect(dc.get(), &got);
    // The clip was set with its last pixel, 4, but is read back with the edge one past it, 5.
    EXPECT_TRUE((got.left == 0 && got.top == 0 && got.right == 5 && got.bottom == 5));

    clear();
    // Pixels 6 and 7 of the canvas. The hole is taken out of the clip already set, so (5, 5) is
    // still drawn.
    qrect hole{1, 1, 2, 2};
    GDIexcludeClipRect(dc.get(), &hole);
    GDIfillRect(dc.get(), &all, brush);
    EXPECT_EQ(at(6, 6), white);
    EXPECT_EQ(at(5, 5), black);

    clear();
    qrgn* rgn = GDIcreateRgn();
    GDIsetRectRgn(rgn, 2, 2, 12, 12);
    // Replaces the earlier clip, hole included: (7, 7) lay in the hole and is black below. The
    // intersection then leaves 2..4, canvas pixels 7..9.
    GDIsetClipRgn(dc.get(), rgn);
    GDIintersectClipRect(dc.get(), &clip);  // 2..4
    GDIfillRect(dc.get(), &all, brush);
    EXPECT_EQ(at(6, 6), white);
    EXPECT_EQ(at(7, 7), black);
    EXPECT_EQ(at(10, 10), white);

    // While a child is painted every clip set is cut to the child's region.
    clear();
    // Covers 0..2, since the region ends before 3. Cut with the clip region's 2..12 that leaves
    // only 2, which is canvas pixel 7; 8 stays white.
    os::Region childArea(0, 0, 3, 3);
    GDI_setChildPaint(&childArea);
    GDIsetClipRgn(dc.get(), rgn);
    GDIfillRect(dc.get(), &all, brush);
    // Must come before the clip is removed below, since a clip set during a child's paint is cut
    // to the child, and before childArea goes out of scope.
    GDI_setChildPaint(nullptr);
    EXPECT_EQ(at(7, 7), black);
    EXPECT_EQ(at(8, 8), white);
    // A null region lifts the clip, so the fill reaches the far corner.
    GDIsetClipRgn(dc.get(), nullptr);
    GDIfillRect(dc.get(), &all, brush);
    EXPECT_EQ(at(19, 19), black);
    GDIdeleteRgn(rgn);
}

TEST_F(Canvas, FramesLinesAndTheOptionClickMode)
{
    struct Case {
        std::int32_t width;
        os::Point in, out;  // a pixel the frame covers and one it leaves
    };
    // A pen of width n covers the n outermost pixels of each side. On 0..9, width 3 takes 0..2 and
    // 7..9, and width 4 takes 0..3 and 6..9, leaving 4 and 5 white.
    const Case frames[] = {
        {1, {9, 9}, {10, 10}},
        {1, {0, 5}, {1, 5}},
        {3, {9, 9}, {10, 10}},  // drawn inside the rectangle: the system's 1, 1, 9, 9
        {3, {2, 5}, {3, 5}},
        {2, {0, 5}, {2, 5}},  // an even pen starts at the edge too
        {2, {8, 5}, {7, 5}},
        {4, {0, 0}, {4, 5}},
        {4, {9, 9}, {5, 5}},
    };
    qrect r{0, 0, 9, 9};
    for (const Case& c : frames) {
        clear();
        os::Handle pen = GDIcreatePen(c.width, black, 0);
        os::Handle old = dc->selectObject(pen);
        GDIframeRect(dc.get(), &r);
        // The old pen goes back first so that the new one is no longer selected when it is
        // deleted.
        dc->selectObject(old);
        GDIdeleteObject(pen);
        EXPECT_EQ(at(c.in.x, c.in.y), black) << c.width;
        EXPECT_EQ(at(c.out.x, c.out.y), white) << c.width;
    }

    // A patterned pen of kind 21 draws four dots on, four off.
    clear();
    os::Handle dots = GDIcreatePen(1, black, 21);
    os::Handle old = dc->selectObject(dots);
    dc->moveTo(0, 0);
    // Pixels 0..3 are on, 4..7 off, and the pattern starts again at 8, so the end point 9 is on.
    GDIlineTo(dc.get(), 9, 0);
    EXPECT_EQ(at(0, 0), black);
    EXPECT_EQ(at(3, 0), black);
    EXPECT_EQ(at(4, 0), white);
    EXPECT_EQ(at(7, 0), white);
    EXPECT_EQ(at(9, 0), black);  // the end point follows the mask too
    EXPECT_EQ(dc->currentPosition(), (os::Point{9, 0}));
    // Its frame is the band inside the rectangle, dotted.
    clear();
    qrect band{2, 2, 17, 17};
    GDIframeRect(dc.get(), &band);
    EXPECT_EQ(at(5, 5), white);
    // The top edge has 16 pixels, 2..17. Some but not all must be set, which proves a pattern
    // without fixing where it starts.
    int set = 0;
    for (int x = 2; x <= 17; ++x)
        set += at(x, 2) == black;
    EXPECT_GT(set, 0);
    EXPECT_LT(set, 16);
    dc->selectObject(old);
    GDIdeleteObject(dots);

    // A plain line of width 1 sets its end pixel.
    clear();
    os::Handle pen = GDIcreatePen(1, black, 0);
    old = dc->selectObject(pen);
    dc->moveTo(0, 5);
    GDIlineTo(dc.get(), 6, 5);
    EXPECT_EQ(at(6, 5), black);

    // In option-click mode nothing is drawn, but a region is still inverted.
    clear();
    GDIsetOptionClick(nullptr, true);
    qrect all{0, 0, 19, 19};
    GDIfillRect(dc.get(), &all, brush);
    GDIlineTo(dc.get(), 0, 19);
    GDIframeRect(dc.get(), &all);
    // (10, 10) would show the fill and (0, 10) the left side of the frame.
    EXPECT_EQ(at(10, 10), white);
    EXPECT_EQ(at(0, 10), white);
    qrgn* rgn = GDIcreateRgn();
    GDIsetRectRgn(rgn, 0, 0, 1, 1);
    GDIinvertRgn(dc.get(), rgn);
    GDIhiliteRgn(dc.get(), rgn);  // nothing: it stays inverted
    EXPECT_EQ(at(1, 1), black);
    GDIdeleteRgn(rgn);
    dc->selectObject(old);
    GDIdeleteObject(pen);
}

TEST_F(Canvas, ColoursAndPixels)
{
    // The colour is given as a table entry but read back resolved. Blue is the high byte of the
    // three, hence 0xFF0000, and red is 0x0000FF.
    GDIsetTextColor(dc.get(), 0x80000026);  // the system table's blue
    EXPECT_EQ(GDIgetTextColor(dc.get()) & 0xFFFFFF, 0xFF0000u);
    GDIsetBkColor(dc.get(), 0x00FF00);
    EXPECT_EQ(GDIgetBkColor(dc.get()) & 0xFFFFFF, 0x00FF00u);
    GDIsetPixel(dc.get(), 3, 3, 0x80000029);  // red
    EXPECT_EQ(GDIgetPixel(dc.get(), 3, 3) & 0xFFFFFF, 0x0000FFu);
    // The area of the given colour around the point takes the selected brush.
    os::Handle old = dc->selectObject(brush);
    GDIfloodFill(dc.get(), 10, 10, 0x8000002D);  // white
    dc->selectObject(old);
    EXPECT_EQ(at(0, 19), black);
    EXPECT_EQ(at(3, 3), 0x0000FFu);  // another colour: the fill leaves it
    qrect hi{0, 0, 4, 4};
    GDIhiliteRect(dc.get(), &hi);
    // The flood fill had made this pixel black, so the colour seen here comes from the highlight.
    EXPECT_EQ(at(1, 1), GDIgetRealColor(0x8000000D) & 0xFFFFFF);
    EXPECT_EQ(GDIgetTextColor(dc.get()) & 0xFFFFFF, 0xFF0000u);  // restored
    qrect bounds;
    os::Handle bmp = os::createBitmap(8, 6, 32);
    GDIgetBitmapBounds(bmp, &bounds);
    EXPECT_TRUE((bounds.right == 7 && bounds.bottom == 5));
    os::deleteObject(bmp);
}

TEST_F(Canvas, ScreenAreaAndScaling)
{
    // Each call returns the value it replaces: first 0, then the 30 set just before.
    EXPECT_EQ(GDIrestrictScreenRect(1, 30), 0);
    EXPECT_EQ(GDIrestrictScreenRect(1, 20), 30);
    EXPECT_EQ(GDIrestrictScreenRect(5, 9), 0);
    EXPECT_EQ(GDIgetScreenRestriction(1), 20);
    EXPECT_EQ(GDIgetScreenRestriction(0), 0);
    qrect whole, cut;
    GDIgetScreenRect(0, &whole);
    GDIgetScreenRect(eGDIscreenTop, &cut);
    EXPECT_EQ(cut.top, whole.top + 20);
    EXPECT_EQ(cut.bottom, whole.bottom);
    // The restriction of 20 takes a strip off the top; 10 pixels down is inside that strip, so the
    // point counts only for the whole screen.
    EXPECT_FALSE(GDIptInScreen(eGDIscreenTop, qpoint{whole.left, whole.top + 10}));
    EXPECT_TRUE(GDIptInScreen(0, qpoint{whole.left, whole.top + 10}));
    // The restriction is kept between calls, so it is cleared for whatever runs next.
    GDIrestrictScreenRect(1, 0);

    std::int32_t rx = 0, ry = 0;
    GDIgetScreenResolution(rx, ry);
    ASSERT_EQ(rx, 96);  // the cases below are for a 96-pixel-per-inch display
    struct Case {
        std::int32_t value;
        std::int16_t scale;
        std::int32_t scaled;
    };
    // A plain 72 changes nothing, the flagged 72 scales by 96 / 72, a negative scale goes the
    // other way, and a flagged 96 equals the display and keeps 100. The results are not rounded
    // quotients: 133.3 gives 132 and -133.3 gives -134, so a change in rounding shows here.
    const Case cases[] = {
        {100, 0x4000 + 72, 132},   {100, -(0x4000 + 72), 76}, {100, 72, 100},
        {100, 0x4000 + 96, 100},   {100, 0x6000 + 72, 132},   {-100, 0x4000 + 72, -134},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GDIscale(c.value, c.scale), c.scaled) << c.value << " " << c.scale;
    qrect r{72, 0, 144, 36};
    // 72, 144 and 36 times 96 / 72 come out exactly as 96, 192 and 48.
    GDIscaleRect(&r, 0x4000 + 72);
    EXPECT_TRUE((r.left == 96 && r.right == 192 && r.bottom == 48));
    qfnt f{0, GDIpackFont(9, 0, 0, 0x22), 0};
    GDIscaleFont(&f, 0x4000 + 72);
    // The font size 9 is expected to become 11, not the 12 that 9 * 96 / 72 gives.
    EXPECT_EQ(GDIfontGetSize(&f), 11);
}

TEST(GdiPlacing, AlignPictureAndRoundReals)
{
    struct Case {
        qrect dst;
        std::int16_t alignment;
        bool scale, keep, noH, noV;
        // False goes with a destination left as it was, as in the last case.
        bool result;
        qrect placed;
    };
    const qrect pic{0, 0, 9, 9};  // 10 x 10
    // The spare room is 15 - 10 = 5 pixels: centring moves by 5 / 2 = 2, right or bottom by the
    // full 5. Scaling with the aspect kept fits the square picture to the shorter side, so 40 x 20
    // becomes 20 x 20.
    const Case cases[] = {
        {{0, 0, 14, 14}, 0x11, false, false, false, false, true, {2, 2, 11, 11}},  // centred: moved by 2
        {{0, 0, 14, 14}, 0x22, false, false, false, false, true, {5, 5, 14, 14}},  // right and bottom
        {{0, 0, 14, 14}, 0x22, false, false, true, false, true, {0, 5, 9, 14}},    // not horizontally
        {{0, 0, 14, 14}, 0x00, false, false, false, false, true, {0, 0, 9, 9}},
        {{0, 0, 39, 19}, 0, true, true, false, false, true, {0, 0, 19, 19}},  // the wider side shrinks
        {{0, 0, 19, 39}, 0, true, true, false, false, true, {0, 0, 19, 19}},
        {{0, 0, 39, 19}, 0, true, false, false, false, false, {0, 0, 39, 19}},  // no aspect to keep
    };
    for (const Case& c : cases) {
        // A copy, because the call places the rectangle in place.
        qrect d = c.dst;
        EXPECT_EQ(GDIalignPicture(&d, &pic, c.alignment, c.scale, c.keep, c.noH, c.noV), c.result) << c.alignment;
        EXPECT_TRUE(GDIequalRect(&d, &c.placed)) << c.alignment << ": " << d.left << "," << d.top << ","
                                                  << d.right << "," << d.bottom;
    }
    // Bottom -1 makes the height 0, so there is no aspect to work with and the call must refuse.
    qrect flat{0, 0, 9, -1};
    qrect d{0, 0, 9, 9};
    EXPECT_FALSE(GDIalignPicture(&d, &flat, 0, true, true, false, false));

    struct Real {
        double in;
        std::int16_t places;
        double out;
    };
    // Halves go away from zero: 0.5 to 1 and -0.125 to -0.13. A negative number of places rounds
    // to whole numbers, not tens. As a double 1.005 is slightly less than written, so plain
    // scaling and rounding could give 1.00 where 1.01 is wanted.
    const Real reals[] = {{2.345, 2, 2.35}, {-2.5, -1, -3.0}, {1.005, 2, 1.01}, {0.5, 0, 1.0}, {-0.125, 2, -0.13}};
    for (const Real& c : reals)
        EXPECT_DOUBLE_EQ(GDIroundReal(c.in, c.places), c.out) << c.in;
    double v = 1.5;
    // The second argument less the third is the power of ten: 2 - 0 multiplies by 100, and 0 - 2
    // below divides it back to 1.5.
    GDInormReal(v, 2, 0);
    EXPECT_DOUBLE_EQ(v, 150.0);
    GDInormReal(v, 0, 2);
    EXPECT_DOUBLE_EQ(v, 1.5);
    double zero = 0;
    GDInormReal(zero, 5, 0);
    EXPECT_EQ(zero, 0.0);
}
