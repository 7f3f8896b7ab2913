// Device contexts: targets, clipping, mapping, state, object selection.
#include "os/dc.h"

#include <gtest/gtest.h>

#include "draw_fixture.h"
#include "os/bitmap.h"

using namespace drawtest;
using os::Point;
using os::Rect;
using os::Region;

TEST(Dc, WindowContextDrawsOnlyInsideItsVisiblePart)
{
    // A 10 x 10 window at (5, 5) of a 20 x 20 surface whose top-left quarter
    // is covered by another window.
    auto surface = std::make_shared<os::Surface>(20, 20, 32, os::kWhitePixel);
    Region visible(Rect{0, 0, 10, 10});
    visible.subtract(Rect{0, 0, 5, 5});
    auto dc = os::Dc::onSurface(surface, Point{5, 5}, 10, 10, &visible);
    dc->fillRect(Rect{-5, -5, 30, 30}, os::stockObject(os::StockBlackBrush));
    EXPECT_EQ(art(*surface, Rect{3, 3, 17, 17}), "..............\n"
                                                 "..............\n"
                                                 ".......#####..\n"
                                                 ".......#####..\n"
                                                 ".......#####..\n"
                                                 ".......#####..\n"
                                                 ".......#####..\n"
                                                 "..##########..\n"
                                                 "..##########..\n"
                                                 "..##########..\n"
                                                 "..##########..\n"
                                                 "..##########..\n"
                                                 "..............\n"
                                                 "..............\n");
    // Moving the window's origin moves what it draws; device coordinates follow.
    dc->setSurface(surface, Point{0, 0}, 3, 3);
    dc->setVisible(nullptr);
    dc->setPixel(0, 0, kRed);
    EXPECT_EQ(dc->getPixel(0, 0), kRed);
    EXPECT_EQ(dc->getPixel(3, 0), os::kInvalidColor);  // outside the device area
    EXPECT_EQ(surface->get(0, 0) & 0xFFFFFF, 0xFF0000u);
}

TEST(Dc, ClipFunctions)
{
    Canvas c(20, 20);
    os::Dc& dc = *c.dc;
    Region none;
    EXPECT_FALSE(dc.getClip(none));
    Rect box;
    EXPECT_EQ(dc.clipBox(box), os::RegionSimple);
    EXPECT_EQ(box, (Rect{0, 0, 20, 20}));

    EXPECT_EQ(dc.intersectClip(Rect{2, 2, 12, 12}), os::RegionSimple);
    EXPECT_EQ(dc.excludeClip(Rect{2, 2, 7, 7}), os::RegionComplex);  // an L
    dc.clipBox(box);
    EXPECT_EQ(box, (Rect{2, 2, 12, 12}));
    EXPECT_FALSE(dc.ptVisible(3, 3));
    EXPECT_TRUE(dc.ptVisible(8, 3));
    EXPECT_TRUE(dc.rectVisible(Rect{0, 0, 3, 8}));
    EXPECT_FALSE(dc.rectVisible(Rect{0, 0, 7, 7}));

    Region got;
    ASSERT_TRUE(dc.getClip(got));
    EXPECT_EQ(got.rectCount(), 2u);
    dc.offsetClip(5, 0);
    dc.clipBox(box);
    EXPECT_EQ(box, (Rect{7, 2, 17, 12}));

    // The clip region is in device coordinates; the logical rectangles of the
    // other functions go through the viewport origin.
    dc.selectClip(nullptr);
    dc.setViewportOrigin(Point{10, 10});
    dc.intersectClip(Rect{0, 0, 2, 2});
    ASSERT_TRUE(dc.getClip(got));
    EXPECT_EQ(got, Region(Rect{10, 10, 12, 12}));
    dc.clipBox(box);
    EXPECT_EQ(box, (Rect{0, 0, 2, 2}));
    dc.fillRect(Rect{-10, -10, 10, 10}, os::stockObject(os::StockBlackBrush));
    EXPECT_EQ(c.art(Rect{9, 9, 13, 13}), "....\n.##.\n.##.\n....\n");

    // Combining with no clip starts from the whole device.
    dc.selectClip(nullptr);
    dc.setViewportOrigin(Point{0, 0});
    EXPECT_EQ(dc.combineClip(Region(Rect{0, 0, 5, 5}), os::CombineDiff), os::RegionComplex);
    EXPECT_FALSE(dc.ptVisible(1, 1));
    EXPECT_TRUE(dc.ptVisible(19, 19));
}

TEST(Dc, MappingModes)
{
    Canvas c(50, 50);
    os::Dc& dc = *c.dc;
    dc.setDpi(100, 100);
    struct Case {
        int mode;
        Point logical, device;
    } cases[] = {
        {os::MapText, {7, 9}, {7, 9}},
        {os::MapLoEnglish, {100, -100}, {100, 100}},  // hundredths of an inch, y up
        {os::MapHiEnglish, {1000, -500}, {100, 50}},
        {os::MapLoMetric, {254, -127}, {100, 50}},
        {os::MapTwips, {1440, -720}, {100, 50}},
    };
    for (const Case& k : cases) {
        dc.setMapMode(k.mode);
        EXPECT_EQ(dc.toDevice(k.logical), k.device) << "mode " << k.mode;
        EXPECT_EQ(dc.toLogical(k.device), k.logical) << "mode " << k.mode;
    }

    // Anisotropic: independent scales; isotropic keeps units square, taking
    // the smaller scale.
    dc.setMapMode(os::MapAnisotropic);
    dc.setWindowExtent(os::Size{100, 100});
    dc.setViewportExtent(os::Size{50, 25});
    EXPECT_EQ(dc.toDevice(Point{10, 10}), (Point{5, 3}));  // 2.5 rounds away from zero
    dc.setMapMode(os::MapIsotropic);
    dc.setWindowExtent(os::Size{100, 100});
    dc.setViewportExtent(os::Size{50, 25});
    EXPECT_EQ(dc.viewportExtent(), (os::Size{25, 25}));
    // Extents are refused outside the scaling modes, and a zero extent always.
    dc.setMapMode(os::MapText);
    dc.setWindowExtent(os::Size{5, 5});
    EXPECT_EQ(dc.windowExtent(), (os::Size{1, 1}));

    // Origins: device = logical - window origin + viewport origin.
    dc.setWindowOrigin(Point{10, 0});
    dc.setViewportOrigin(Point{0, 20});
    EXPECT_EQ(dc.toDevice(Point{10, 0}), (Point{0, 20}));
    // A rectangle in a flipped mode comes out normalised.
    dc.setWindowOrigin(Point{});
    dc.setViewportOrigin(Point{});
    dc.setMapMode(os::MapLoEnglish);
    EXPECT_EQ(dc.toDevice(Rect{0, 0, 10, -20}), (Rect{0, 0, 10, 20}));
    // Shapes scale with the mapping: a 0.1 inch square at 100 dpi is 10 pixels.
    dc.fillRect(Rect{0, 0, 10, -10}, os::stockObject(os::StockBlackBrush));
    EXPECT_EQ(c.px(9, 9), 0u);
    EXPECT_EQ(c.px(10, 9), 0xFFFFFFu);
}

TEST(Dc, StateStack)
{
    Canvas c;
    os::Dc& dc = *c.dc;
    dc.setTextColor(kRed);
    EXPECT_EQ(dc.saveState(), 1);
    dc.setTextColor(kBlue);
    dc.setViewportOrigin(Point{3, 3});
    dc.intersectClip(Rect{0, 0, 1, 1});
    os::Handle pen = os::createPen(os::PenSolid, 1, kRed);
    dc.selectObject(pen);
    EXPECT_EQ(dc.saveState(), 2);
    dc.setTextColor(kBlack);
    EXPECT_TRUE(dc.restoreState(-1));  // back to the second save
    EXPECT_EQ(dc.textColor(), kBlue);
    EXPECT_TRUE(dc.restoreState(1));
    EXPECT_EQ(dc.textColor(), kRed);
    EXPECT_EQ(dc.viewportOrigin(), (Point{0, 0}));
    Region r;
    EXPECT_FALSE(dc.getClip(r));
    EXPECT_EQ(dc.currentObject(os::ObjPen), os::stockObject(os::StockBlackPen));
    EXPECT_FALSE(dc.restoreState(1));  // nothing left
    os::deleteObject(pen);
}

TEST(Dc, ObjectHandles)
{
    Canvas c;
    os::Dc& dc = *c.dc;
    os::Handle brush = os::createSolidBrush(kRed);
    EXPECT_EQ(os::objectKind(brush), os::ObjBrush);
    os::Handle old = dc.selectObject(brush);
    EXPECT_EQ(old, os::stockObject(os::StockWhiteBrush));
    // Deleting a selected brush takes the handle away but the context keeps
    // drawing with it until it selects another.
    EXPECT_TRUE(os::deleteObject(brush));
    EXPECT_EQ(os::objectKind(brush), os::ObjNone);
    EXPECT_FALSE(os::deleteObject(brush));
    dc.setRop2(os::R2CopyPen);
    dc.selectObject(os::stockObject(os::StockNullPen));
    dc.rectangle(Rect{0, 0, 2, 2});
    EXPECT_EQ(c.px(1, 1), 0xFF0000u);
    EXPECT_EQ(dc.selectObject(old), 0u);    // the previous one is gone
    EXPECT_EQ(dc.selectObject(brush), 0u);  // a stale handle selects nothing

    // Stock objects ignore deletion; unknown stock numbers give none.
    EXPECT_TRUE(os::deleteObject(os::stockObject(os::StockBlackPen)));
    EXPECT_EQ(os::objectKind(os::stockObject(os::StockBlackPen)), os::ObjPen);
    EXPECT_EQ(os::stockObject(9), 0u);
    EXPECT_EQ(os::objectKind(os::stockObject(os::StockSystemFont)), os::ObjFont);

    // A bitmap is selected into one context at a time.
    auto other = os::Dc::memory();
    EXPECT_EQ(other->selectObject(c.bitmap), 0u);
    EXPECT_EQ(dc.selectObject(os::stockObject(os::StockBlackPen)), os::stockObject(os::StockNullPen));
    // Window contexts take no bitmaps.
    auto surface = std::make_shared<os::Surface>(4, 4);
    auto win = os::Dc::onSurface(surface, Point{}, 4, 4);
    os::Handle bm = os::createBitmap(2, 2, 32);
    EXPECT_EQ(win->selectObject(bm), 0u);
    os::deleteObject(bm);
}
