// The drawing layer's set-up, device contexts, clipping, regions and rounding.
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include "platform/gdicolours.h"
#include "platform/gdistate.h"
#include "platform/tests/gdi_fixture.h"

using gditest::Canvas;
using gditest::Gdi;

namespace {

// Looked up on each call rather than kept, because stock handles die with the last GDI_term, as
// the set-up test checks.
os::Handle blackBrush() { return GDIgetStockBrush(4); }

// Fills the whole canvas with black through the current clip.
void fillAll(Canvas& c)
{
    // Reaches far beyond the largest canvas here (30 x 30), even with the origin moved by 5, so
    // only the clip and the canvas edges limit what is painted and painted() measures the clip.
    qrect all{-100, -100, 100, 100};
    GDIfillRect(c.get(), &all, blackBrush());
}

bool rectEq(const qrect& r, int32_t l, int32_t t, int32_t rt, int32_t b)
{
    return r.left == l && r.top == t && r.right == rt && r.bottom == b;
}

}  // namespace

// Uses TEST rather than the Gdi fixture, whose SetUp would add a start of its own and upset the
// count.
TEST(GdiSetUp, NestedStartsNeedAsManyEnds)
{
    GDI_term();  // not started: nothing happens
    EXPECT_EQ(GDIinfoContext(), nullptr);
    GDI_init(nullptr, nullptr, 0, nullptr);
    os::Dc* info = GDIinfoContext();
    os::Handle stock = GDIgetStockBrush(0);
    ASSERT_NE(info, nullptr);
    GDI_init(nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(GDIinfoContext(), info);
    EXPECT_EQ(GDIgetStockBrush(0), stock);
    GDI_term();
    // Two starts and one end leave one use open, so the same info context and stock brush must
    // still be there.
    EXPECT_EQ(GDIinfoContext(), info);
    EXPECT_EQ(os::objectKind(stock), os::ObjBrush);
    GDI_term();
    EXPECT_EQ(GDIinfoContext(), nullptr);
    // The last end destroys the stock objects, so a handle kept from before no longer names a
    // brush.
    EXPECT_EQ(os::objectKind(stock), os::ObjNone);
}

TEST_F(Gdi, ScreenContextsAndDrawingMode)
{
    os::Dc* dc = nullptr;
    // 77 is only a marker: finding it unchanged after the call shows that the palette argument was
    // not written.
    os::Handle pal = 77;
    GDIcreateScreenDC(dc, pal);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(pal, 77u);  // true colour: no palette handed back
    // Returns the mode it replaces. A new screen context starts in 13, so setting 10 gives 13, and
    // setting 13 gives 10 and puts the first mode back.
    EXPECT_EQ(GDIsetDrawingMode(dc, 10), 13);
    EXPECT_EQ(GDIsetDrawingMode(dc, 13), 10);
    GDIdeleteScreenDC(dc, pal);
}

TEST_F(Gdi, DeviceDpiFollowsTheMapping)
{
    Canvas c;
    int32_t h = 0, v = 0;
    // An origin away from zero must not leak into the result, which is a distance and not a
    // position.
    c->setViewportOrigin(os::Point{30, 40});
    GDIgetDeviceDPI(c.get(), h, v);
    EXPECT_EQ(h, 96);
    EXPECT_EQ(v, 96);
    c->setMapMode(os::MapAnisotropic);
    // Two logical units now share one device pixel, so an inch of 96 pixels holds 96 * 2 / 1 = 192
    // units.
    c->setWindowExtent(os::Size{2, 2});
    c->setViewportExtent(os::Size{1, 1});
    GDIgetDeviceDPI(c.get(), h, v);
    EXPECT_EQ(h, 192);
    EXPECT_EQ(v, 192);
    EXPECT_EQ(c->viewportOrigin(), (os::Point{30, 40}));
}

TEST_F(Gdi, ClipRectComesBackOnePastTheLastPixel)
{
    Canvas c(30, 30);
    // The edges passed in are inclusive: 10..19 is ten pixels each way, hence 100 painted. The
    // rectangle read back has exclusive right and bottom edges (20), so passing it straight to
    // GDIsetClipRect would grow the clip by one pixel each way.
    qrect r{10, 10, 19, 19}, got;
    GDIsetClipRect(c.get(), &r);
    GDIgetClipRect(c.get(), &got);
    EXPECT_TRUE(rectEq(got, 10, 10, 20, 20));
    fillAll(c);
    EXPECT_EQ(c.painted(), 100);

    // No rectangle takes the clip away again (outside code may pass none).
    GDIsetClipRect(c.get(), nullptr);
    fillAll(c);
    EXPECT_EQ(c.painted(), 900);
}

TEST_F(Gdi, ClipLandsWhereDrawingLandsUnderAViewportOrigin)
{
    Canvas c;
    c->setViewportOrigin(os::Point{5, 5});
    // Both the rectangle set and the one read back are in logical units. The pixels 0..1 land on
    // device pixels 5..6, so the clip has to move with the origin just as the fill does.
    qrect r{0, 0, 1, 1}, got;
    GDIsetClipRect(c.get(), &r);
    GDIgetClipRect(c.get(), &got);
    EXPECT_TRUE(rectEq(got, 0, 0, 2, 2));
    fillAll(c);
    EXPECT_EQ(c.painted(), 4);
    EXPECT_EQ(c.px(5, 5), gditest::kBlack);
    EXPECT_EQ(c.px(6, 6), gditest::kBlack);
}

TEST_F(Gdi, ExcludeAndIntersectClipRect)
{
    Canvas c;
    // Keeping 0..4 leaves 5 x 5 = 25 pixels, and the hole 2..3 lies wholly inside them and takes
    // away 2 x 2 = 4.
    qrect all{0, 0, 9, 9}, hole{2, 2, 3, 3}, keep{0, 0, 4, 4};
    GDIsetClipRect(c.get(), &all);
    GDIexcludeClipRect(c.get(), &hole);
    GDIintersectClipRect(c.get(), &keep);
    fillAll(c);
    EXPECT_EQ(c.painted(), 25 - 4);
    EXPECT_EQ(c.px(2, 2), gditest::kWhite);
}

// An L of two strips: the left column (0..1, 0..7) and the bottom row (0..7, 6..7).
qrgn* lShape()
{
    // The vertices lie on pixel corners, so x from 0 to 2 covers columns 0 and 1. The shape holds
    // 28 of the 64 pixels of its box, which lets a test tell the two apart. The caller deletes the
    // region.
    qpoint pts[] = {{0, 0}, {2, 0}, {2, 6}, {8, 6}, {8, 8}, {0, 8}};
    return GDIcreatePolyRgn(pts, 6);
}

TEST_F(Gdi, UnionWithAnLShapedClipUsesItsBox)
{
    Canvas c(12, 12);
    qrgn* l = lShape();
    GDIsetClipRgn(c.get(), l);
    qrect extra{10, 10, 10, 10}, got;
    GDIunionClipRect(c.get(), &extra);
    GDIgetClipRect(c.get(), &got);
    EXPECT_TRUE(rectEq(got, 0, 0, 11, 11));
    fillAll(c);
    EXPECT_EQ(c.painted(), 64 + 1);  // the box of the L filled in, and the extra pixel
    // This pixel is inside the box but outside the L, so it would stay white if the union kept the
    // true shape.
    EXPECT_EQ(c.px(5, 2), gditest::kBlack);
    GDIdeleteRgn(l);
}

// The square does not touch the L at all, so the counts show which shape was used: with the L
// itself they would be 0, 28 and 28 + 16 = 44 instead of 16, 48 and 64.
TEST_F(Gdi, RegionClipsCombineWithTheBoxOfTheClip)
{
    struct Case {
        const char* name;
        void (*op)(os::Dc*, const qrgn*);
        int painted;
    } cases[] = {
        // The L's box is 8 x 8; the region is the 4 x 4 square at (4, 0).
        {"intersect", GDIintersectClipRgn, 16},
        {"exclude", GDIexcludeClipRgn, 64 - 16},
        {"union", GDIunionClipRgn, 64},
    };
    // Each case needs a fresh canvas, since painted pixels and the clip would carry over to the
    // next one.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c(12, 12);
        qrgn* l = lShape();
        GDIsetClipRgn(c.get(), l);
        // Corners of size 0 give a plain rectangle, and here right and bottom are exclusive:
        // columns 4..7 and rows 0..3.
        qrgn* square = GDIcreateRoundRectRgn(4, 0, 8, 4, 0, 0);
        k.op(c.get(), square);
        fillAll(c);
        EXPECT_EQ(c.painted(), k.painted);
        GDIdeleteRgn(square);
        GDIdeleteRgn(l);
    }
}

TEST_F(Gdi, GetClipRgnGivesTheBox)
{
    Canvas c(12, 12);
    qrgn* l = lShape();
    GDIsetClipRgn(c.get(), l);
    qrgn got;
    GDIgetClipRgn(c.get(), &got);
    EXPECT_EQ(got.rgn->box(), (os::Rect{0, 0, 8, 8}));
    // A simple region is a single rectangle, so the L's own outline is not what comes back.
    EXPECT_EQ(got.rgn->kind(), os::RegionSimple);
    GDIsetClipRgn(c.get(), nullptr);  // no region: no clip
    fillAll(c);
    EXPECT_EQ(c.painted(), 144);
    GDIdeleteRgn(l);
}

TEST_F(Gdi, ChildPaintCutsEveryClip)
{
    Canvas c(12, 12);
    os::Region child(os::Rect{0, 0, 4, 4});
    GDI_setChildPaintClip(&child);
    // The child covers pixels 0..3 (os::Rect excludes its right and bottom) and the clip covers
    // 2..9, so they share 2..3 each way: 4 pixels.
    qrect r{2, 2, 9, 9};
    GDIsetClipRect(c.get(), &r);
    fillAll(c);
    EXPECT_EQ(c.painted(), 4);
    GDIsetClipRgn(c.get(), nullptr);  // the whole of the child's part, no more
    fillAll(c);
    EXPECT_EQ(c.painted(), 16);
    // The setting names no context, so it is not tied to this canvas and has to be taken away
    // before the local region ends.
    GDI_setChildPaintClip(nullptr);
}

TEST_F(Gdi, RectInRegionTestsInclusivePixels)
{
    qpoint px[] = {{5, 5}, {6, 5}, {6, 6}, {5, 6}};  // exactly pixel (5, 5)
    qrgn* r = GDIcreatePolyRgn(px, 4);
    struct {
        qrect rect;
        bool in;
    } cases[] = {
        {{5, 5, 5, 5}, true},  {{4, 4, 4, 4}, false}, {{6, 5, 6, 5}, false},
        {{0, 0, 4, 4}, false}, {{0, 0, 5, 5}, true},  {{5, 0, 5, 4}, false},
    };
    // The right and bottom edges count: {0, 0, 5, 5} just reaches pixel (5, 5), while {0, 0, 4, 4}
    // stops one short. {5, 0, 5, 4} has the right column but ends a row above.
    for (auto& k : cases)
        EXPECT_EQ(GDIrectInRegion(r, &k.rect), k.in) << k.rect.left << "," << k.rect.top;
    // A null region contains nothing, and deleting one is allowed.
    EXPECT_FALSE(GDIrectInRegion(nullptr, &cases[0].rect));
    GDIdeleteRgn(r);
    GDIdeleteRgn(nullptr);
}

TEST_F(Gdi, SetRegionShapesReplaceTheOldOne)
{
    qrgn* r = GDIcreateRoundRectRgn(0, 0, 10, 10, 0, 0);
    qpoint tri[] = {{20, 20}, {30, 20}, {20, 30}};
    GDIsetPolyRgn(r, tri, 3);
    qrect old{1, 1, 1, 1}, inTri{21, 21, 21, 21};
    EXPECT_FALSE(GDIrectInRegion(r, &old));
    EXPECT_TRUE(GDIrectInRegion(r, &inTri));
    // The returned region is the one r now holds, so it is not deleted on its own; deleting r is
    // enough.
    os::Region* made = GDIsetRoundRectRgn(r, 0, 0, 10, 10, 4, 4);
    EXPECT_EQ(made, r->rgn);
    EXPECT_FALSE(GDIrectInRegion(r, &inTri));
    qrect corner{0, 0, 0, 0}, middle{5, 5, 5, 5};
    EXPECT_FALSE(GDIrectInRegion(r, &corner));  // rounded off
    EXPECT_TRUE(GDIrectInRegion(r, &middle));
    GDIdeleteRgn(r);
}

TEST_F(Gdi, RegionFramesFillsAndInversions)
{
    Canvas c(6, 6);
    // Covers pixels 1..4 each way. The frame is drawn one pixel thick inside that edge, 12 pixels
    // around a white 2 x 2 middle.
    qrgn* r = GDIcreateRoundRectRgn(1, 1, 5, 5, 0, 0);
    GDIframeRgn(c.get(), r, blackBrush());
    EXPECT_EQ(c.art(), "......\n"
                       ".####.\n"
                       ".#..#.\n"
                       ".#..#.\n"
                       ".####.\n"
                       "......\n");
    // Inverts the whole region: the 12 frame pixels turn white and the 4 in the middle turn black.
    GDIhiliteRgn(c.get(), r);
    EXPECT_EQ(c.art(), "......\n"
                       "......\n"
                       "..##..\n"
                       "..##..\n"
                       "......\n"
                       "......\n");
    GDIfillRgn(c.get(), r, GDIgetStockBrush(0));
    EXPECT_EQ(c.painted(), 0);
    GDIdeleteRgn(r);
}

TEST_F(Gdi, OptionClickModeDrawsNothing)
{
    Canvas c(6, 6);
    qrgn* r = GDIcreateRoundRectRgn(0, 0, 6, 6, 0, 0);
    GDIsetOptionClick(nullptr, 1);
    EXPECT_TRUE(GDIisOptionClick());
    GDIfillRgn(c.get(), r, blackBrush());
    GDIframeRgn(c.get(), r, blackBrush());
    GDIhiliteRgn(c.get(), r);
    qrect all{0, 0, 5, 5};
    GDIfillRect(c.get(), &all, blackBrush());
    GDIinvertRect(c.get(), &all);
    GDIsetPixel(c.get(), 1, 1, 0);
    // Only sets the start of the line, on the context itself; the drawing call under test is
    // GDIlineTo.
    c->moveTo(0, 0);
    GDIlineTo(c.get(), 5, 5);
    EXPECT_EQ(c.painted(), 0);
    GDIoptionClickProc proc = nullptr;
    uint8_t on = 0;
    GDIgetOptionClick(proc, on);
    EXPECT_EQ(on, 1);
    GDIsetOptionClick(nullptr, 0);
    // The same fill now paints 6 x 6 = 36 pixels, so the earlier zero came from the mode and not
    // from a bad region or brush.
    GDIfillRgn(c.get(), r, blackBrush());
    EXPECT_EQ(c.painted(), 36);
    GDIdeleteRgn(r);
}

// A negative number of places rounds as 0 places do: 1234.5 with -1 gives 1235. The double nearest
// to 1.005 is slightly smaller, and times 100 it comes to just under 100.5, so plain scaling and
// rounding would give 1.00 where 1.01 is expected.
TEST(GdiNumbers, RoundRealRoundsHalfAwayFromZero)
{
    struct {
        double in;
        int16_t places;
        double out;
    } cases[] = {
        {2.5, 0, 3},        {-2.5, 0, -3},  {2.4999, 0, 2},   {1.005, 2, 1.01},     {-1.005, 2, -1.01},
        {1234.5, -1, 1235}, {-0.5, -1, -1}, {0.125, 2, 0.13}, {12.3456, 3, 12.346},
    };
    for (auto& k : cases)
        EXPECT_DOUBLE_EQ(GDIroundReal(k.in, k.places), k.out) << k.in << " to " << k.places;
}
