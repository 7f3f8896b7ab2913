// Update regions, paint messages, window contexts, scrolling and pictures of
// windows.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "os/display.h"
#include "os/objects.h"
#include "os/surface.h"
#include "wm_fixture.h"

using namespace os;
using wmtest::WmTest;

namespace {

// Painting is stepped by hand here, one paint message per call, and results are read from the
// top-level window's surface, so a test sees pixels of child windows through their parent.
class UpdateTest : public WmTest {
protected:
    // Paints one paint message if any; answers its window (0: none).
    static Win paintOne()
    {
        // The filter's lower and upper bounds are both msg::paint, so other queued messages are
        // not picked up. The 0 answer ends loops of the form while (paintOne()), which relies on
        // each handled paint clearing its update region.
        Msg m;
        if (!msgPeek(m, 0, msg::paint, msg::paint))
            return 0;
        msgDispatch(m);
        return m.win;
    }
    static void fillClient(Win w, Color c)
    {
        // The fill goes through the window's own context, in client coordinates, so whatever that
        // context clips away keeps its old pixels. The brush and the context are both given back
        // before returning.
        Dc* dc = winGetDc(w);
        Handle b = createSolidBrush(c);
        Rect r;
        winClientRect(w, r);
        dc->fillRect(r, b);
        deleteObject(b);
        winReleaseDc(w, dc);
    }
    static Color pixelAt(Win topLevel, int32_t x, int32_t y)
    {
        // The coordinates are those of the top-level surface, not of a child: with a frameless
        // parent, pixel (5, 5) of a child placed at (10, 10) is read at (15, 15).
        return toColor(displayWindowSurface(topLevel)->get(x, y));
    }
};

constexpr Color kRed = rgb(255, 0, 0), kBlue = rgb(0, 0, 255), kGreen = rgb(0, 255, 0);

TEST_F(UpdateTest, InvalidatedAreaIsPaintedOnceWithEraseAndBox)
{
    Win w = top(Rect{0, 0, 100, 100});
    drain();
    // The two areas do not touch, so the box must span both: left min(10, 30) = 10, top min(10, 5)
    // = 5, right max(20, 40) = 40, bottom max(20, 15) = 20. The second call passes false for
    // erase, which must not cancel the first call's request.
    Rect r1{10, 10, 20, 20}, r2{30, 5, 40, 15};
    winInvalidateRect(w, &r1, true);
    winInvalidateRect(w, &r2, false);
    Rect box;
    EXPECT_TRUE(winUpdateRect(w, &box, false));
    EXPECT_EQ(box, (Rect{10, 5, 40, 20}));
    PaintInfo seen;
    Region clip;
    setHook([&](Win x, uint32_t id, uintptr_t, intptr_t) -> std::optional<intptr_t> {
        if (x == w && id == msg::paint) {
            PaintInfo pi;
            paintBegin(x, pi);
            // The values are copied out between paintBegin and paintEnd, while the paint is in
            // progress, and are checked after the dispatch has returned.
            seen = pi;
            pi.dc->getClip(clip);
            paintEnd(x, pi);
            return 0;
        }
        if (x == w && id == msg::eraseBkgnd)
            return 0;  // leaves the erasing to the painter
        return std::nullopt;
    });
    clearJournal();
    EXPECT_EQ(paintOne(), w);
    // The erase message is recorded after paint because it is sent while the paint message is
    // being handled. As the hook answers it with 0, the erase flag stays set for the painter.
    EXPECT_EQ(ids(w, {msg::paint, msg::eraseBkgnd}), (std::vector<uint32_t>{msg::paint, msg::eraseBkgnd}));
    EXPECT_TRUE(seen.erase);
    EXPECT_EQ(seen.rect, (Rect{10, 5, 40, 20}));
    EXPECT_EQ(paintOne(), 0u);
    EXPECT_FALSE(winUpdateRect(w, nullptr, false));
}

TEST_F(UpdateTest, ValidatingAndHidingLeaveNothingToPaint)
{
    Win w = top(Rect{0, 0, 100, 100});
    drain();
    Rect r{0, 0, 50, 50};
    // A null rectangle stands for the whole client area. Taking the 50 by 50 corner out of 100 by
    // 100 leaves an L, which is why the region counts as complex and holds (60, 10) but not (10,
    // 10).
    winInvalidateRect(w, nullptr, true);
    winValidateRect(w, &r);
    Region u;
    EXPECT_EQ(winUpdateRgn(w, u, false), RegionComplex);
    EXPECT_FALSE(u.contains(10, 10));
    EXPECT_TRUE(u.contains(60, 10));
    winValidateRect(w, nullptr);
    EXPECT_EQ(paintOne(), 0u);
    // The window is hidden before it is invalidated, so this checks that an invalidation made
    // while hidden brings no paint message.
    winShow(w, show::hide);
    winInvalidateRect(w, nullptr, true);
    EXPECT_EQ(paintOne(), 0u);
    winShow(w, show::showNA);  // shown again: painted whole
    EXPECT_TRUE(winUpdateRect(w, &r, false));
    EXPECT_EQ(r, (Rect{0, 0, 100, 100}));
}

TEST_F(UpdateTest, ChildrenShareTheParentsUpdateUnlessItClipsThem)
{
    // Without clipChildren a child receives the part of the update that falls on it. With that
    // style it needs allChildren, and noChildren withholds the update even from a child that is
    // not clipped.
    struct Case {
        uint32_t parentStyle, flags;
        bool childGetsIt;
    } cases[] = {
        {0, redraw::invalidate, true},
        {ws::clipChildren, redraw::invalidate, false},
        {ws::clipChildren, redraw::invalidate | redraw::allChildren, true},
        {0, redraw::invalidate | redraw::noChildren, false},
    };
    for (const Case& c : cases) {
        Win p = top(Rect{0, 0, 100, 100}, c.parentStyle);
        Win ch = child(p, Rect{20, 20, 60, 60}, ws::border);
        Win far = child(p, Rect{80, 80, 90, 90});
        drain();
        // The area ends at 30, so it overlaps the first child, which begins at 20, and stops short
        // of the far one at 80. The child's share is therefore 30 - 21 = 9 pixels each way.
        Rect r{0, 0, 30, 30};
        winRedraw(p, &r, nullptr, c.flags);
        Region u;
        winUpdateRgn(ch, u, false);
        EXPECT_EQ(!u.empty(), c.childGetsIt) << c.parentStyle << " " << c.flags;
        if (c.childGetsIt) {
            EXPECT_EQ(u.box(), (Rect{0, 0, 9, 9}));  // the child's client area starts at (21, 21)
        }
        EXPECT_FALSE(winUpdateRect(far, nullptr, false));
        // The tree is destroyed and the queue emptied before the next case, so no pending paint or
        // window carries over.
        winDestroy(p);
        drain();
    }
}

TEST_F(UpdateTest, FrameOnlyUpdatesPaintTheFrameWithoutAPaintMessage)
{
    Win w = top(Rect{0, 0, 100, 100}, ws::border);
    drain();
    clearJournal();
    // An empty region is not the same as a null one: empty means no part of the client area, so
    // the frame alone is painted, while null means all of it.
    Region none;
    winRedraw(w, nullptr, &none, redraw::invalidate | redraw::frame);
    pump();
    EXPECT_EQ(ids(w, {msg::paint, msg::ncPaint}), (std::vector<uint32_t>{msg::ncPaint}));
    clearJournal();
    winRedraw(w, nullptr, nullptr, redraw::invalidate | redraw::frame);  // no region: the client too
    pump();
    EXPECT_EQ(ids(w, {msg::paint, msg::ncPaint}), (std::vector<uint32_t>{msg::paint, msg::ncPaint}));
}

TEST_F(UpdateTest, ParentsPaintBeforeChildrenAndSiblingsFromTheBack)
{
    // Later children lie in front of earlier ones, so painting from the back follows creation
    // order here: the parent, then back, then front.
    Win p = top(Rect{0, 0, 100, 100});
    Win back = child(p, Rect{0, 0, 50, 50});
    Win front = child(p, Rect{10, 10, 60, 60});
    drain();
    winRedraw(p, nullptr, nullptr, redraw::invalidate | redraw::allChildren);
    std::vector<Win> order;
    while (Win w = paintOne())
        order.push_back(w);
    EXPECT_EQ(order, (std::vector<Win>{p, back, front}));
}

TEST_F(UpdateTest, UpdateNowPaintsBeforeReturningAndEraseNowOnlyErases)
{
    Win p = top(Rect{0, 0, 100, 100});
    Win c = child(p, Rect{0, 0, 50, 50});
    drain();
    clearJournal();
    // With updateNow the paint messages of parent and child are handled inside the call. The
    // journal already holds one for each before any message is fetched, and nothing is left for
    // paintOne.
    winRedraw(p, nullptr, nullptr, redraw::invalidate | redraw::erase | redraw::allChildren | redraw::updateNow);
    EXPECT_EQ(ids(p, {msg::paint}).size(), 1u);
    EXPECT_EQ(ids(c, {msg::paint}).size(), 1u);
    EXPECT_EQ(paintOne(), 0u);
    clearJournal();
    // With eraseNow the background is erased inside the call, but the client area stays invalid,
    // so the paint message is still due afterwards.
    winRedraw(c, nullptr, nullptr, redraw::invalidate | redraw::erase | redraw::eraseNow);
    EXPECT_EQ(ids(c, {msg::paint, msg::eraseBkgnd}), (std::vector<uint32_t>{msg::eraseBkgnd}));
    EXPECT_EQ(paintOne(), c);  // the paint itself still comes
}

TEST_F(UpdateTest, MovingAChildUncoversItsOldPlaceInTheParent)
{
    Win p = top(Rect{0, 0, 100, 100});
    Win c = child(p, Rect{0, 0, 20, 20});
    drain();
    // The child leaves (0, 0, 20, 20) for (50, 50), so the parent has to repaint the old place,
    // tested at (5, 5).
    winMove(c, 50, 50, 20, 20, true);
    Rect r;
    EXPECT_TRUE(winUpdateRect(p, &r, false));
    EXPECT_TRUE(r.contains(5, 5));
    // The update from the first move must be painted away here, or it would still be pending when
    // the move without repaint is checked.
    drain();
    winMove(c, 60, 60, 20, 20, false);  // without repaint nothing is invalidated
    EXPECT_FALSE(winUpdateRect(p, nullptr, false));
    EXPECT_FALSE(winUpdateRect(c, nullptr, false));
}

TEST_F(UpdateTest, ContextsDrawAtTheWindowsPlaceWithinItsVisibleRegion)
{
    Win p = top(Rect{0, 0, 100, 100}, ws::clipChildren);
    Win a = child(p, Rect{10, 10, 50, 50}, ws::clipSiblings);
    Win b = child(p, Rect{30, 30, 70, 70}, ws::clipSiblings);  // in front of a
    drain();
    fillClient(p, kBlue);
    fillClient(a, kRed);
    fillClient(b, kGreen);
    EXPECT_EQ(pixelAt(p, 5, 5), kBlue);
    EXPECT_EQ(pixelAt(p, 15, 15), kRed);    // the parent left its children alone
    EXPECT_EQ(pixelAt(p, 40, 40), kGreen);  // b lies in front of a
    EXPECT_EQ(pixelAt(p, 60, 60), kGreen);
    // The two children overlap from 30 to 50. Filling a once more after b shows that the result
    // comes from clipping to siblings and not from the order of drawing.
    fillClient(a, kRed);
    EXPECT_EQ(pixelAt(p, 40, 40), kGreen);  // a's drawing never covers b
    // The region is in a's client coordinates: (25, 25) is (35, 35) in the parent and lies under
    // b, while (5, 5) is (15, 15) and lies clear of it. Hiding b gives the covered part back.
    Region v = winVisibleRegion(a, true);
    EXPECT_TRUE(v.contains(5, 5));
    EXPECT_FALSE(v.contains(25, 25));
    winShow(b, show::hide);
    v = winVisibleRegion(a, true);
    EXPECT_TRUE(v.contains(25, 25));
}

TEST_F(UpdateTest, DefaultEraseFillsWithTheClassBackground)
{
    Win w = top(Rect{0, 0, 40, 40});
    drain();
    // The red fill makes the erase visible: without it the pixel could hold the background colour
    // already from the earlier drain.
    fillClient(w, kRed);
    winInvalidateRect(w, nullptr, true);
    while (paintOne()) {}
    EXPECT_EQ(pixelAt(w, 20, 20), sysColor(sys::window));
}

TEST_F(UpdateTest, ScrollingMovesPixelsAndPendingUpdateAndReportsTheUncoveredStrip)
{
    Win w = top(Rect{0, 0, 40, 40});
    Win c = child(w, Rect{5, 30, 15, 35});
    drain();
    fillClient(w, rgb(255, 255, 255));
    Dc* dc = winGetDc(w);
    Handle red = createSolidBrush(kRed);
    // The red stripe covers rows 10 and 11. Scrolled by -5 it fills rows 5 and 6, so row 5 is red
    // and row 10 takes the white of row 15.
    dc->fillRect(Rect{0, 10, 40, 12}, red);
    deleteObject(red);
    winReleaseDc(w, dc);
    // These rows, 20 to 25, are pending before the scroll and must become 15 to 20: afterwards row
    // 17 is inside the update region and row 22 outside.
    Rect pending{0, 20, 5, 25};
    winInvalidateRect(w, &pending, false);
    Region uncovered;
    // Moving 40 rows up by 5 leaves rows 35 to 40 without source pixels, and that strip is
    // reported. The children flag also moves the child window, from top 30 to top 25.
    int kind = winScroll(w, 0, -5, nullptr, nullptr, &uncovered, nullptr, scroll::invalidate | scroll::children);
    EXPECT_EQ(kind, RegionSimple);
    EXPECT_EQ(uncovered.box(), (Rect{0, 35, 40, 40}));
    EXPECT_EQ(pixelAt(w, 20, 5), kRed);
    EXPECT_NE(pixelAt(w, 20, 10), kRed);
    Region u;
    winUpdateRgn(w, u, false);
    EXPECT_TRUE(u.contains(2, 17));   // the pending area moved up with the pixels
    EXPECT_TRUE(u.contains(20, 37));  // and the uncovered strip joined it
    EXPECT_FALSE(u.contains(2, 22));
    Rect cr;
    winRectInParent(c, cr);
    EXPECT_EQ(cr, (Rect{5, 25, 15, 30}));
}

TEST_F(UpdateTest, AResizedTopLevelWindowRepaintsOnlyWhatBecameVisibleUnlessItsClassAsks)
{
    ClassInfo c;
    c.proc = wmtest::recordingProc;
    c.name = "TestRedrawH";
    c.style = cs::hRedraw;
    classRegister(c);
    c.name = "TestRedrawV";
    c.style = cs::vRedraw;
    classRegister(c);
    Region lShape(Rect{0, 0, 60, 50});
    // Growing from 40 by 30 to 60 by 50 leaves the old pixels valid, so the expected update is the
    // new area less the old one.
    lShape.subtract(Rect{0, 0, 40, 30});
    Region rightStrip(Rect{40, 0, 60, 30});
    struct Case {
        const char* cls;
        Rect to;          // new window rectangle (the window starts at 0, 0, 40, 30)
        Region expected;  // update region after the change
    } cases[] = {
        {"TestWin", Rect{0, 0, 60, 50}, lShape},
        {"TestWin", Rect{0, 0, 60, 30}, rightStrip},
        {"TestWin", Rect{0, 0, 20, 20}, Region()},  // shrinking uncovers nothing
        {"TestWin", Rect{5, 5, 65, 55}, lShape},    // moving keeps the pixels too
        {"TestRedrawH", Rect{0, 0, 60, 30}, Region(Rect{0, 0, 60, 30})},
        {"TestRedrawH", Rect{0, 0, 40, 50}, Region(Rect{0, 30, 40, 50})},  // it grew only downwards
        {"TestRedrawV", Rect{0, 0, 40, 50}, Region(Rect{0, 0, 40, 50})},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.cls) + " to " + std::to_string(k.to.right));
        Win w = make(0, ws::popup | ws::visible, Rect{0, 0, 40, 30}, 0, k.cls);
        drain();
        winMove(w, k.to.left, k.to.top, k.to.width(), k.to.height(), true);
        Region u;
        winUpdateRgn(w, u, false);
        // The regions are compared exactly, since the box is not enough: the L has the box (0, 0,
        // 60, 50), the same as a full repaint.
        EXPECT_TRUE(u == k.expected) << "update box " << u.box().left << "," << u.box().top << "," << u.box().right
                                     << "," << u.box().bottom;
        winDestroy(w);
    }
    // A framed window repaints its frame as well, and its client area keeps its place.
    Win f = make(0, ws::overlappedWindow | ws::visible, Rect{0, 0, 200, 150});
    drain();
    Rect before;
    winClientRect(f, before);
    // The window widens from 200 to 230 at the same height, so the client area gains 30 columns at
    // its old right edge and nothing below.
    winMove(f, 0, 0, 230, 150, true);
    Region u;
    winUpdateRgn(f, u, false);
    Region strip(Rect{before.right, 0, before.right + 30, before.bottom});
    EXPECT_TRUE(u == strip);
    clearJournal();
    pump();
    EXPECT_EQ(recsOf(f, msg::ncPaint).size(), 1u);
}

TEST_F(UpdateTest, WindowsAndTheScreenSaveAsPng)
{
    Win w = top(Rect{10, 20, 30, 40});
    Win c = child(w, Rect{5, 5, 10, 10});
    drain();
    fillClient(w, kBlue);
    fillClient(c, kRed);
    std::string dir = std::getenv("ZV_TEST_TMP") ? std::getenv("ZV_TEST_TMP") : "/tmp";
    std::system(("mkdir -p '" + dir + "'").c_str());
    std::string whole = dir + "/wm_window.png", part = dir + "/wm_child.png", screen = dir + "/wm_screen.png";
    // An empty rectangle saves the whole window: 20 by 20 for the parent and 5 by 5 for the child.
    ASSERT_EQ(displaySavePng(w, Rect{}, whole), 0);
    ASSERT_EQ(displaySavePng(c, Rect{}, part), 0);
    ASSERT_EQ(displaySavePng(0, Rect{0, 0, 50, 50}, screen), 0);
    auto a = Surface::loadPng(whole), b = Surface::loadPng(part), s = Surface::loadPng(screen);
    // The checks after this line dereference all three surfaces, so the test has to stop here if
    // one did not load.
    ASSERT_TRUE(a && b && s);
    EXPECT_EQ(a->width(), 20);
    EXPECT_EQ(toColor(a->get(1, 1)), kBlue);
    EXPECT_EQ(toColor(a->get(6, 6)), kRed);
    EXPECT_EQ(b->width(), 5);
    EXPECT_EQ(toColor(b->get(0, 0)), kRed);
    // The saved part starts at the screen's origin, so image and screen coordinates agree. The
    // window begins at (10, 20) and its child at (10 + 5, 20 + 5) = (15, 25), while (2, 2) lies
    // outside both.
    EXPECT_EQ(toColor(s->get(11, 21)), kBlue);
    EXPECT_EQ(toColor(s->get(16, 26)), kRed);
    EXPECT_EQ(toColor(s->get(2, 2)), sysColor(sys::background));
    std::remove(whole.c_str());
    std::remove(part.c_str());
    std::remove(screen.c_str());
}

}  // namespace
