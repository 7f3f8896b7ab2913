// Window components: adding and laying out, changing kinds, floating children, tracking sizes,
// the size grip and dragging the edge between two components.
#include "platform/wndcomponents.h"

#include <gtest/gtest.h>

#include "os/input.h"
#include "platform/tests/wnd_fixture.h"
#include "platform/wndcursor.h"

using wndtest::Recorder;
using wndtest::Wnd;

namespace {

struct Box {
    int32_t l, t, r, b;  // inclusive, in the parent's client coordinates
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Box& b)
{
    return o << "{" << b.l << "," << b.t << "," << b.r << "," << b.b << "}";
}

Box inParent(os::Win w)
{
    os::Rect r;
    os::winRectInParent(w, r);
    return Box{r.left, r.top, r.right - 1, r.bottom - 1};
}

constexpr uint32_t kVisibleChild = os::ws::child | os::ws::visible;

}  // namespace

class Components : public Wnd {
protected:
    // A layer window 100 x 70 at the host's top left.
    os::Win frame(uint32_t flags = 0)
    {
        return make(host, &newObj(), qrect{0, 0, 99, 69}, flags);
    }
    os::Win add(os::Win w, uint32_t kind, int32_t thickness = 0, uint32_t flags = 0, Recorder* obj = nullptr)
    {
        return WNDaddWindowComponent(w, kind, kVisibleChild, flags, obj ? obj : &newObj(), thickness, nullptr);
    }
};

TEST_F(Components, BarsAndPaneShareTheClientAreaAndHiddenBarsGiveTheirRoomBack)
{
    os::Win w = frame();
    os::Win bar = add(w, WNDcompTop, 30);
    os::Win pane = add(w, WNDcompMainPane);
    os::Win status = add(w, WNDcompStatus);  // default thickness 30
    os::Win left = add(w, WNDcompLeft, 10);
    ASSERT_TRUE(bar && pane && status && left);
    EXPECT_EQ(inParent(bar), (Box{0, 0, 99, 29}));
    EXPECT_EQ(inParent(status), (Box{0, 40, 99, 69}));
    EXPECT_EQ(inParent(left), (Box{0, 30, 9, 39}));
    EXPECT_EQ(inParent(pane), (Box{10, 30, 99, 39}));
    EXPECT_EQ(WNDgetWindowLong(bar, WNDvalKind), uint32_t(WNDcompTop));

    // One component of a kind: the second is refused and nothing is made.
    EXPECT_EQ(add(w, WNDcompTop), 0u);
    EXPECT_EQ(add(w, 48), 0u);  // two kinds at once are no kind
    int children = 0;
    for (os::Win c = WNDnextWindowComponent(w, 0, 0xFFF0); c; c = WNDnextWindowComponent(w, c, 0xFFF0))
        ++children;
    EXPECT_EQ(children, 4);

    WNDshowWindow(status, os::show::hide);
    WNDshowWindow(left, os::show::hide);
    EXPECT_EQ(inParent(pane), (Box{0, 30, 99, 69}));
    WNDshowWindow(bar, os::show::hide);
    EXPECT_EQ(inParent(pane), (Box{0, 0, 99, 69}));

    // Removing a kind destroys its component and frees the kind for a new one.
    WNDremoveWindowComponents(w, WNDcompTop | WNDcompStatus);
    EXPECT_EQ(WNDnextWindowComponent(w, 0, WNDcompTop | WNDcompStatus), 0u);
    EXPECT_NE(add(w, WNDcompTop, 5), 0u);
    EXPECT_EQ(inParent(pane), (Box{0, 5, 99, 69}));
}

TEST_F(Components, RulersMeetInTheCornerBoxAndTheHorizontalRulerStartsAtThePane)
{
    os::Win w = frame();
    os::Win h = add(w, WNDcompHorzRuler);  // 20 high
    os::Win v = add(w, WNDcompVertRuler);  // 20 wide
    os::Win pane = add(w, WNDcompMainPane);
    os::Win box = add(w, WNDcompCornerBox);
    EXPECT_EQ(inParent(box), (Box{0, 0, 19, 19}));
    EXPECT_EQ(inParent(h), (Box{20, 0, 99, 19}));
    EXPECT_EQ(inParent(v), (Box{0, 20, 19, 69}));
    EXPECT_EQ(inParent(pane), (Box{20, 20, 99, 69}));
}

TEST_F(Components, ChangingAKind)
{
    os::Win w = frame();
    os::Win pane = add(w, WNDcompMainPane);
    os::Win plain = make(w, &newObj(), qrect{5, 5, 14, 14}, 0x3);
    EXPECT_FALSE(WNDchangeComponentId(plain, WNDcompCornerBox));  // no ruler for it to sit between
    EXPECT_FALSE(WNDchangeComponentId(plain, WNDcompMainPane));   // the window has one
    EXPECT_TRUE(WNDchangeComponentId(pane, WNDcompMainPane));     // it is that one: nothing changes

    ASSERT_TRUE(WNDchangeComponentId(plain, WNDcompTop));  // a plain child becomes the top bar
    EXPECT_EQ(WNDnextWindowComponent(w, 0, WNDcompTop), plain);
    EXPECT_EQ(inParent(plain), (Box{0, 0, 99, 9}));
    EXPECT_EQ(inParent(pane), (Box{0, 10, 99, 69}));

    ASSERT_TRUE(WNDchangeComponentId(plain, WNDcompPlain));  // and back: the pane takes its room
    EXPECT_EQ(WNDgetFloat(plain), 0u);
    EXPECT_EQ(WNDnextWindowComponent(w, 0, WNDcompTop), 0u);
    EXPECT_NE(add(w, WNDcompTop), 0u);  // the kind is free again
}

TEST_F(Components, PlainChildrenFloatAsTheirBitsSay)
{
    struct Case {
        uint32_t bits;
        Box after;  // the child starts at {10, 10, 29, 19}; the parent grows by 10 across and 5 down
    };
    const Case cases[] = {
        {0x0, {10, 10, 29, 19}}, {0x1, {10, 10, 39, 19}}, {0x2, {10, 10, 39, 19}}, {0x3, {20, 10, 39, 19}},
        {0x4, {10, 10, 29, 24}}, {0xC, {10, 15, 29, 24}}, {0xF, {20, 15, 39, 24}},
    };
    for (const Case& c : cases) {
        os::Win w = frame();
        os::Win child = make(w, &newObj(), qrect{10, 10, 29, 19}, c.bits);
        EXPECT_EQ(WNDgetFloat(child), c.bits);
        WNDmoveWindow(w, 0, 0, 110, 75, 1);
        drain();
        EXPECT_EQ(inParent(child), c.after) << "bits " << c.bits;
        WNDdestroyWindow(w);
    }

    // A fixed window's children stay where they are, and a component never floats.
    os::Win fixed = frame(WNDflagFixed);
    os::Win child = make(fixed, &newObj(), qrect{10, 10, 29, 19}, 0x3);
    WNDmoveWindow(fixed, 0, 0, 110, 75, 1);
    drain();
    EXPECT_EQ(inParent(child), (Box{10, 10, 29, 19}));
}

TEST_F(Components, GrandchildrenFloatOnceTheirParentHasChangedSize)
{
    os::Win w = frame();
    os::Win child = make(w, &newObj(), qrect{0, 0, 49, 49}, 0x5);
    os::Win grandchild = make(child, &newObj(), qrect{10, 10, 19, 19}, 0x3);
    WNDmoveWindow(w, 0, 0, 110, 70, 1);
    drain();
    EXPECT_EQ(inParent(child), (Box{0, 0, 59, 49}));
    EXPECT_EQ(inParent(grandchild), (Box{20, 10, 29, 19}));
}

TEST_F(Components, TrackingSizes)
{
    os::Win w = frame();
    WNDminMaxInfo mm{};
    WNDgetMinMaxInfo(w, &mm);
    // Directly under the host, which is no layer window.
    EXPECT_EQ(mm.maxTrackSize.x, 15000);
    EXPECT_EQ(mm.maxTrackSize.y, 15000);
    EXPECT_EQ(mm.minTrackSize.x, 4);
    EXPECT_EQ(mm.minTrackSize.y, 4);

    // Side bars add their width, top and bottom bars their height.
    add(w, WNDcompLeft, 30);
    add(w, WNDcompTop, 20);
    add(w, WNDcompMainPane);
    WNDgetMinMaxInfo(w, &mm);
    EXPECT_EQ(mm.minTrackSize.x, 4 + 30 + 4);  // the pane's own minimum is 4 as well
    EXPECT_EQ(mm.minTrackSize.y, 4 + 20 + 4);

    // A child that floats with bit 2 holds up its parent's minimum width.
    os::Win holder = frame();
    make(holder, &newObj(), qrect{0, 0, 59, 9}, 0x2);  // 60 wide in a 100-wide parent
    WNDgetMinMaxInfo(holder, &mm);
    EXPECT_EQ(mm.minTrackSize.x, 4 + 100 - 60);

    // Inside a layer parent: the parent's client less the parent's own minimum without it (the
    // bars' own minimum of 4 still counts, through the top bar across and the side bar down).
    os::Win pane = WNDnextWindowComponent(w, 0, WNDcompMainPane);
    WNDgetMinMaxInfo(pane, &mm);
    EXPECT_EQ(mm.maxTrackSize.x, 100 - (4 + 4 + 30));
    EXPECT_EQ(mm.maxTrackSize.y, 70 - (4 + 4 + 20));
}

TEST_F(Components, TheSizeGripGoesToTheFirstComponentThatTakesIt)
{
    Recorder& statusObj = newObj();
    intptr_t answer = 1;
    qrect asked{};
    statusObj.hook = [&](os::Win, uint32_t m, uintptr_t wp, intptr_t lp) -> std::optional<intptr_t> {
        if (m != WNDmSizeGrip)
            return std::nullopt;
        if (wp == 1) {
            asked = *reinterpret_cast<qrect*>(lp);
            return 1;  // in the client area
        }
        return wp == 0 ? answer : 0;
    };
    os::Win w = frame(WNDflagSizeGrip);
    os::Win pane = add(w, WNDcompMainPane);
    os::Win status = add(w, WNDcompStatus, 20, 0, &statusObj);
    EXPECT_TRUE(WNDgetWindowLong(status, WNDvalFlags) & WNDflagDrawsSizeGrip);
    EXPECT_FALSE(WNDgetWindowLong(pane, WNDvalFlags) & WNDflagDrawsSizeGrip);
    EXPECT_GE(statusObj.count(status, WNDmSizeGrip), 1);

    qrect g;
    ASSERT_TRUE(WNDgetGrowBoxRect(status, &g));
    EXPECT_EQ(g.right, 99);  // the status bar is 100 x 20, at the bottom right of its client
    EXPECT_EQ(g.bottom, 19);
    EXPECT_EQ(g.left, 99 - WNDsizeBoxWidth + 3);
    EXPECT_EQ(g.top, 19 - WNDsizeBoxHeight + 3);
    EXPECT_EQ(asked.right, 100 + 99);  // asked in screen coordinates

    // The grip's point hits as the grow box; elsewhere nowhere reads as the border.
    qpoint p{g.left + 1, g.top + 1};
    WNDmapWindowPoint(status, 0, &p);
    EXPECT_EQ(WNDsendMessage(status, os::msg::ncHitTest, 0, os::longFromPoint(os::Point{p.x, p.y})),
              os::hit::bottomRight);

    // An object that refuses ends the search: no grip anywhere.
    answer = 0;
    WNDlayoutComponents(w);
    EXPECT_FALSE(WNDgetWindowLong(status, WNDvalFlags) & WNDflagDrawsSizeGrip);
    EXPECT_FALSE(WNDgetWindowLong(pane, WNDvalFlags) & WNDflagDrawsSizeGrip);
    EXPECT_FALSE(WNDgetGrowBoxRect(status, &g));

    // Hidden, the bar is passed over and the pane, with both scroll bars, takes it unasked.
    WNDshowWindow(status, os::show::hide);
    os::winSetLong(pane, os::wl::style, intptr_t(os::winStyle(pane) | os::ws::hScroll | os::ws::vScroll));
    WNDlayoutComponents(w);
    EXPECT_TRUE(WNDgetWindowLong(pane, WNDvalFlags) & WNDflagDrawsSizeGrip);
    EXPECT_FALSE(WNDgetGrowBoxRect(pane, &g));  // between the scroll bars, outside the client
}

TEST_F(Components, WhoseEdgeTheCursorIsOn)
{
    os::Win w = frame();
    os::Win top = add(w, WNDcompTop, 20, WNDflagEdgeResizable);
    os::Win status = add(w, WNDcompStatus, 20);  // not resizable by dragging
    os::Win pane = add(w, WNDcompMainPane);
    os::Win plain = make(w, &newObj(), qrect{5, 5, 14, 14});
    struct Case {
        os::Win from;
        uint8_t horizontal, leading;
        bool ok;
        os::Win to;
        uint8_t leadingAfter;
    };
    const Case cases[] = {
        {top, 0, 0, true, top, 0},      // the top bar's bottom edge
        {top, 0, 1, false, 0, 1},       // its top edge is the window's
        {pane, 0, 1, true, top, 0},     // the pane's top edge belongs to the bar above it
        {pane, 0, 0, false, status, 1}, // its bottom edge to the status bar, which may not be dragged
        {pane, 1, 1, false, 0, 1},      // nothing at its left
        {plain, 0, 0, false, 0, 0},     // plain windows have no edges to drag
    };
    for (const Case& c : cases) {
        os::Win win = c.from;
        uint8_t leading = c.leading;
        EXPECT_EQ(bool(WNDfindResizeEdge(win, c.horizontal, leading)), c.ok);
        EXPECT_EQ(win, c.to);
        EXPECT_EQ(leading, c.leadingAfter);
    }
}

TEST_F(Components, DraggingTheEdgeBetweenTheStatusBarAndThePaneResizesTheBar)
{
    os::Win w = frame();
    Recorder& paneObj = newObj();
    Recorder& statusObj = newObj();
    os::Win pane = add(w, WNDcompMainPane, 0, 0, &paneObj);
    os::Win status = add(w, WNDcompStatus, 20, WNDflagEdgeResizable, &statusObj);
    ASSERT_EQ(inParent(status), (Box{0, 50, 99, 69}));
    drain();
    paneObj.got.clear();
    // The object is asked first, as for a press on its frame; 0 would cancel the drag.
    paneObj.hook = [](os::Win, uint32_t m, uintptr_t, intptr_t) -> std::optional<intptr_t> {
        if (m == os::msg::ncLButtonDown)
            return 1;
        return std::nullopt;
    };

    // The pane's last row lies on the edge: the sizing cursor, and the pane never sees the move.
    os::Point edge{100 + 50, 50 + 49};
    os::inputMouseMove(edge);
    pump();
    EXPECT_EQ(WNDgetCursorType(), 15u);
    EXPECT_EQ(paneObj.count(os::msg::mouseMove), 0);

    // Press, drag 10 pixels up, release: the bar grows by 10 and is told.
    os::inputMouseButton(os::button::left, true);
    os::inputMouseMove(os::Point{edge.x, edge.y - 10});
    os::inputMouseButton(os::button::left, false);
    pump();
    EXPECT_EQ(inParent(status), (Box{0, 40, 99, 69}));
    EXPECT_EQ(inParent(pane), (Box{0, 0, 99, 39}));
    EXPECT_EQ(statusObj.count(status, WNDmEdgeResized), 1);
    EXPECT_FALSE(WNDcursorLocked());
    EXPECT_EQ(paneObj.count(os::msg::lButtonDown), 0);
}

TEST_F(Components, CallersKeepTheSidesAKindHoldsFixed)
{
    os::Win w = frame();
    os::Win top = add(w, WNDcompTop, 20);
    os::Win left = add(w, WNDcompLeft, 20);
    add(w, WNDcompMainPane);
    WNDmoveWindow(top, 30, 5, 10, 25, 1);  // only the height is the caller's
    EXPECT_EQ(inParent(top), (Box{0, 0, 99, 24}));
    WNDmoveWindow(left, 7, 7, 35, 7, 1);  // only the width
    EXPECT_EQ(inParent(left), (Box{0, 25, 34, 69}));
}
