// Creating the library's windows and components, the layout of components on their parent's
// edges, moving components along their strips, and the small window operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "guilib/borders.h"
#include "guilib/gdi.h"
#include "guilib/library.h"
#include "guilib/wndcreate.h"
#include "guilib/wndpaint.h"
#include "os/display.h"
#include "os/scrollbar.h"
#include "os/update.h"
#include "os/window.h"

using namespace klpw;

namespace {

class Quiet : public WNDprocClass {
public:
    std::int32_t proc(GUIwindow, std::uint32_t, std::uintptr_t, std::intptr_t, int) override { return 0; }
};

struct Layout : ::testing::Test {
    int module = 0;
    Quiet proc;
    GUIwindow host = 0, parent = 0;
    void SetUp() override
    {
        GDI_init(nullptr, &module, 0, nullptr);
        WND_init(&module, &module, 0);
        os::CreateInfo ci;
        ci.className = WNDchildClassName;
        ci.style = os::ws::popup | os::ws::visible;
        ci.width = 300;
        ci.height = 200;
        host = os::winCreate(ci);
        qrect r{0, 0, 199, 99};
        parent = WNDcreateWindow(host, os::ws::child | os::ws::visible, 0, &proc, &r, nullptr);
    }
    void TearDown() override
    {
        os::winDestroy(host);
        WND_term();
        GDI_term();
    }
    GUIwindow add(std::uint32_t id, std::int32_t size)
    {
        return WNDaddWindowComponent(parent, id, os::ws::child | os::ws::visible, 0, &proc, size, nullptr);
    }
    static os::Rect placeOf(GUIwindow w)
    {
        os::Rect r;
        os::winRectInParent(w, r);
        return r;
    }
};

}  // namespace

TEST_F(Layout, ChildWindowsAndTheirRecords)
{
    ASSERT_NE(parent, 0u);
    qrect client;
    WNDgetClientRect(parent, &client);
    EXPECT_EQ(client.right, 199);  // the rectangle 0 to 199 by 0 to 99: 200 by 100
    EXPECT_EQ(client.bottom, 99);
    WNDwindowRecord* r = WND_recordOf(parent);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->componentId, WNDordinaryChild);
    EXPECT_TRUE(r->flags & eWNDreceives);
    EXPECT_EQ(WNDgetProcInst(parent), &proc);
    EXPECT_EQ(WNDgetParent(parent), 0u);  // the host is no window of the layer's
    qrect small{5, 6, 104, 55};
    GUIwindow child = WNDcreateWindow(parent, os::ws::child, eWNDcompLeft | eWNDtransparent, &proc, &small, nullptr);
    EXPECT_EQ(WND_recordOf(child)->componentId, WNDordinaryChild);  // a plain child whatever its flags say
    EXPECT_EQ(WND_recordOf(parent)->transparentChildren, 1);
    EXPECT_EQ(WNDgetParent(child), parent);
    os::Rect at = placeOf(child);
    EXPECT_EQ(at, (os::Rect{5, 6, 105, 56}));
    WNDsetFloat(child, 0x6);
    EXPECT_EQ(WNDgetFloat(child), 0x6u);
    EXPECT_TRUE(WNDdestroyWindow(child));
    EXPECT_EQ(WND_recordOf(parent)->transparentChildren, 0);

    std::uint32_t size = 0;
    EXPECT_TRUE(WNDgetOS(parent, 0x50000, &size));
    EXPECT_EQ(size >> 16, std::uint32_t(os::sysMetric(os::sm::cxCursor)) | 0x8000);
    EXPECT_FALSE(WNDgetOS(parent, 0x60000, &size));
    WNDdelay(0);
    WNDdelay(-5);
}

TEST_F(Layout, ComponentsTakeTheirEdges)
{
    GUIwindow h = add(eWNDcompHScrolled, 20), v = add(eWNDcompVScrolled, 30), corner = add(eWNDcompCorner, 0),
              client = add(eWNDcompClient, 0);
    ASSERT_TRUE(h && v && corner && client);
    EXPECT_EQ(add(eWNDcompVScrolled, 0), 0u);  // the id is taken
    EXPECT_EQ(add(77, 10), 0u);                // no component id
    EXPECT_EQ(placeOf(corner), (os::Rect{0, 0, 30, 20}));
    EXPECT_EQ(placeOf(h), (os::Rect{30, 0, 200, 20}));
    EXPECT_EQ(placeOf(v), (os::Rect{0, 20, 30, 100}));
    EXPECT_EQ(placeOf(client), (os::Rect{30, 20, 200, 100}));
    EXPECT_EQ(WNDnextWindowComponent(parent, 0, eWNDcompCorner), corner);
    EXPECT_EQ(WNDnextWindowComponent(parent, corner, eWNDcompCorner), 0u);

    // A strip moves only its thickness; the rest follows.
    WNDmoveWindow(h, 77, 40, 10, 35, true);
    EXPECT_EQ(placeOf(h), (os::Rect{30, 0, 200, 35}));
    EXPECT_EQ(placeOf(client).top, 35);

    // Without the 8192 strip the corner is 49 pixels wide.
    WNDremoveWindowComponents(parent, eWNDcompVScrolled);
    EXPECT_FALSE(WND_recordOf(parent)->flags & eWNDcompVScrolled);
    EXPECT_EQ(placeOf(corner), (os::Rect{0, 0, 49, 35}));
    EXPECT_EQ(placeOf(client), (os::Rect{0, 35, 200, 100}));

    // Hiding a strip gives its room back.
    GUIwindow bottom = add(eWNDcompBottom, 0);
    EXPECT_EQ(placeOf(client).bottom, 70);
    WNDshowWindow(bottom, 0);
    EXPECT_EQ(placeOf(client).bottom, 100);

    // A destroyed strip gives its id and its room back.
    WNDshowWindow(bottom, 5);
    EXPECT_EQ(placeOf(client).bottom, 70);
    EXPECT_TRUE(WNDdestroyWindow(bottom));
    EXPECT_FALSE(WND_recordOf(parent)->flags & eWNDcompBottom);
    EXPECT_EQ(placeOf(client).bottom, 100);
    EXPECT_NE(add(eWNDcompBottom, 0), 0u);
}

namespace {

class ScrollSeen : public WNDprocClass {
public:
    std::uint32_t message = 0;
    std::uintptr_t code = 0;
    std::intptr_t position = -1;
    int placed = 0;  // position-changed messages heard
    std::int32_t proc(GUIwindow, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp, int) override
    {
        if (m == 276 || m == 277)
            message = m, code = wp, position = lp;
        placed += m == 71;
        return 0;
    }
};

bool waiting(GUIwindow w)
{
    os::Rect r;
    return os::winUpdateRect(w, &r, false);
}

}  // namespace

TEST_F(Layout, InvalidationAndPainting)
{
    qrect at{10, 10, 39, 39};
    GUIwindow glass = WNDcreateWindow(parent, os::ws::child | os::ws::visible, eWNDtransparent, &proc, &at, nullptr);
    qrect beside{100, 10, 129, 39};
    GUIwindow clear = WNDcreateWindow(parent, os::ws::child | os::ws::visible, eWNDtransparent, &proc, &beside, nullptr);
    // The objects here paint nothing: what waits is validated by hand.
    for (GUIwindow w : {parent, glass, clear})
        os::winValidateRect(w, nullptr);
    ASSERT_FALSE(waiting(parent));

    // A transparent window is repainted with its parent; transparent children under the area too.
    qrect part{0, 0, 4, 4};
    WNDinvalidateRect(glass, &part);
    os::Rect box;
    ASSERT_TRUE(os::winUpdateRect(parent, &box, false));
    EXPECT_EQ(box, (os::Rect{10, 10, 15, 15}));
    EXPECT_TRUE(waiting(glass));
    EXPECT_FALSE(waiting(clear));
    qrgn* u = GDIcreateRgn();
    WNDgetUpdateRgn(parent, u);
    EXPECT_TRUE(GDIptInRegion(u, 12, 12));
    GDIdeleteRgn(u);

    WNDpaintStruct ps;
    EXPECT_EQ(WNDbeginPaint(parent, &ps), &proc);
    EXPECT_TRUE(WNDpaintInProgress());
    ASSERT_NE(ps.dc, nullptr);
    EXPECT_EQ(ps.rect.left, 10);
    WNDendPaint(parent, &ps);
    EXPECT_FALSE(WNDpaintInProgress());
    EXPECT_FALSE(waiting(parent));

    WNDredrawWindow(clear, nullptr, nullptr, eWNDredrawLater);
    EXPECT_TRUE(waiting(clear));
    os::winValidateRect(clear, nullptr);
    WNDredrawWindow(clear, nullptr, nullptr, eWNDredrawFrameNow);  // the frame alone: nothing waits
    EXPECT_FALSE(waiting(clear));

    os::Dc* dc = WNDstartDraw(parent);
    ASSERT_NE(dc, nullptr);
    WNDendDraw(parent, dc);
}

TEST_F(Layout, ScrollRangesAndPositions)
{
    ScrollSeen seen;
    GUIwindow client = WNDaddWindowComponent(parent, eWNDcompClient, os::ws::child | os::ws::visible | 0x00200000, 0,
                                             &seen, 0, nullptr);
    GUIwindow heading = add(eWNDcompHScrolled, 20);
    ASSERT_TRUE(client && heading);
    WNDsetScrollRange(client, 1, 0, 100, 10, false);
    WNDsetScrollPos(client, 1, 95, false);
    std::int32_t pos = 0;
    WNDgetScrollPos(client, 1, pos);
    EXPECT_EQ(pos, 91);  // clamped by the page
    // A smaller range first brings the position into it, through the window's own scroll message.
    WNDsetScrollRange(client, 1, 0, 50, 10, false);
    EXPECT_EQ(seen.message, 277u);
    EXPECT_EQ(seen.code, std::uintptr_t(os::sb::thumbPosition));
    EXPECT_EQ(seen.position, 41);

    // The heading strip answers for the client component, and only along its own edge. The
    // horizontal bar the style does not show stays hidden, and its object hears nothing of it.
    const int placedBefore = seen.placed;
    WNDsetScrollRange(client, 0, 0, 300, 50, false);
    EXPECT_EQ(seen.placed, placedBefore);
    EXPECT_FALSE(os::winStyle(client) & os::ws::hScroll);
    std::int32_t min = -1, max = -1, page = -1;
    WNDgetScrollRange(heading, 0, min, max, page);
    EXPECT_EQ(max, 300);
    EXPECT_EQ(page, 50);
    WNDgetScrollRange(heading, 1, min, max, page);
    EXPECT_EQ(max, min);
    WNDsetScrollRange(heading, 0, 0, 10, 1, false);  // no bars of its own: nothing
    WNDgetScrollRange(heading, 0, min, max, page);
    EXPECT_EQ(max, 300);
    WNDscrollWindow(client, 5, 0);
    // The window's own size changes still reach its object.
    WNDmoveWindow(parent, 0, 0, 220, 110, true);
    EXPECT_GT(seen.placed, placedBefore);
    WNDdestroyWindow(client);  // before its object goes
}

TEST_F(Layout, ChangingComponentIdsAndParents)
{
    GUIwindow top = add(eWNDcompTop, 20);
    qrect r1{5, 5, 24, 24};
    GUIwindow child = WNDcreateWindow(parent, os::ws::child | os::ws::visible, eWNDwantsGrowBox, &proc, &r1, nullptr);
    struct Case {
        std::uint32_t id;
        bool ok;
    };
    const Case cases[] = {
        {eWNDcompTop, false},        // taken by another child
        {eWNDcompCorner, false},     // neither scrolled strip exists
        {7, false},                  // no component id
        {eWNDcompLeft, true},
        {WNDordinaryChild, true},
        {eWNDcompBottom, true},
    };
    for (const Case& c : cases) {
        std::uint32_t before = std::uint32_t(WNDgetWindowLong(child, eWNDlongComponent));
        EXPECT_EQ(WNDchangeComponentId(child, c.id), c.ok) << c.id;
        EXPECT_EQ(std::uint32_t(WNDgetWindowLong(child, eWNDlongComponent)), c.ok ? c.id : before) << c.id;
    }
    EXPECT_EQ(WNDgetWindowLong(child, eWNDlongFlags) & eWNDwantsGrowBox, 0);
    // The parent's occupied ids are among its layer flags.
    std::uint32_t flags = WND_recordOf(parent)->flags;
    EXPECT_TRUE(flags & eWNDcompBottom);
    EXPECT_FALSE(flags & eWNDcompLeft) << "the id left behind is freed";
    EXPECT_EQ(placeOf(child).bottom, 100) << "the parent is laid out again";
    // The corner needs a scrolled strip.
    add(eWNDcompHScrolled, 10);
    EXPECT_TRUE(WNDchangeComponentId(top, eWNDcompCorner));

    // A component moved to another parent keeps its id there, and its id is free in the old one.
    qrect r2{0, 0, 99, 99};
    GUIwindow other = WNDcreateWindow(host, os::ws::child | os::ws::visible, 0, &proc, &r2, nullptr);
    EXPECT_EQ(WNDsetParent(child, other), parent);
    EXPECT_EQ(std::uint32_t(WNDgetWindowLong(child, eWNDlongComponent)), std::uint32_t(eWNDcompBottom));
    EXPECT_FALSE(WND_recordOf(parent)->flags & eWNDcompBottom);
    EXPECT_TRUE(WND_recordOf(other)->flags & eWNDcompBottom);
    // A transparent window's count goes with it.
    qrect r3{0, 0, 9, 9};
    GUIwindow clear = WNDcreateWindow(parent, os::ws::child | os::ws::visible, eWNDtransparent, &proc, &r3, nullptr);
    ASSERT_EQ(WND_recordOf(parent)->transparentChildren, 1);
    WNDsetParent(clear, other);
    EXPECT_EQ(WND_recordOf(parent)->transparentChildren, 0);
    EXPECT_EQ(WND_recordOf(other)->transparentChildren, 1);
}

TEST_F(Layout, EnumeratingChildrenAndTheWindowOrigin)
{
    GUIwindow a = add(eWNDcompTop, 20);
    qrect r{0, 0, 9, 9};
    WNDcreateWindow(a, os::ws::child | os::ws::visible, 0, &proc, &r, nullptr);
    add(eWNDcompLeft, 20);
    struct Count {
        static bool all(GUIwindow, std::intptr_t v) { return ++*reinterpret_cast<int*>(v), true; }
        static bool first(GUIwindow, std::intptr_t v) { return ++*reinterpret_cast<int*>(v), false; }
    };
    int n = 0;
    WNDenumChildWindows(parent, &Count::all, reinterpret_cast<std::intptr_t>(&n));
    EXPECT_EQ(n, 3) << "grandchildren too";
    n = 0;
    WNDenumChildWindows(parent, &Count::first, reinterpret_cast<std::intptr_t>(&n));
    EXPECT_EQ(n, 1) << "stops when the callback says so";

    auto dc = os::Dc::memory();
    dc->setWindowOrigin(os::Point{7, -3});
    std::int32_t x = 0, y = 0;
    WNDgetWindowOrg(dc.get(), &x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, -3);
}

TEST_F(Layout, TrackingSizesFromFrameBarsChildrenAndParent)
{
    // The parent (200 x 100, no frame): 4 by 4, with its left strip's width.
    WNDminMaxInfo mm{};
    WNDgetMinMaxInfo(parent, &mm);
    EXPECT_EQ(mm.minTrack.x, 4);
    EXPECT_EQ(mm.minTrack.y, 4);
    EXPECT_EQ(mm.maxTrack.x, WNDmaxTrackSize) << "no layer parent";
    add(eWNDcompLeft, 30);
    add(eWNDcompTop, 12);
    WNDgetMinMaxInfo(parent, &mm);
    EXPECT_EQ(mm.minTrack.x, 4 + 30);
    EXPECT_EQ(mm.minTrack.y, 4 + 12);

    // A child with a vertical bar and a two-pixel border: the bar's allowance and the frame.
    WNDborderStruct sunken;
    sunken.kind = 2;
    qrect r{100, 50, 149, 89};
    GUIwindow child = WNDcreateWindow(parent, os::ws::child | os::ws::visible | os::ws::vScroll, 0, &proc, &r, &sunken);
    WNDgetMinMaxInfo(child, &mm);
    os::Rect outer, client;
    os::winRect(child, outer);
    os::winClientRect(child, client);
    EXPECT_EQ(mm.minTrack.x, 20 + outer.width() - client.width());
    EXPECT_EQ(mm.minTrack.y, 4 + 4);
    // Its largest size: the parent's client area less what the parent needs without it.
    EXPECT_EQ(mm.maxTrack.x, 200 - (4 + 30));
    EXPECT_EQ(mm.maxTrack.y, 100 - (4 + 12));
}

TEST_F(Layout, PlacingLeavesTheLayoutForThePositionChange)
{
    GUIwindow top = add(eWNDcompTop, 30), left = add(eWNDcompLeft, 20), client = add(eWNDcompClient, 0);
    ASSERT_EQ(placeOf(client), (os::Rect{20, 30, 200, 100}));
    struct Case {
        GUIwindow win;
        os::Rect asked;  // x, y, right, bottom
        std::uint32_t flags;
        os::Rect placed, clientAfter;
    };
    const Case cases[] = {
        // A strip keeps its place and width and changes only its height; the rest follows.
        {top, {50, 50, 60, 90}, os::swp::noZOrder, {0, 0, 200, 40}, {20, 40, 200, 100}},
        // Without a size nothing is fitted and nothing laid out.
        {left, {5, 5, 0, 0}, os::swp::noZOrder | os::swp::noSize, {5, 5, 25, 65}, {20, 40, 200, 100}},
        // A strip hidden with the placement gives its room back.
        {left, {0, 0, 0, 0}, os::swp::noZOrder | os::swp::noSize | os::swp::noMove | os::swp::hideWindow,
         {5, 5, 25, 65}, {0, 40, 200, 100}},
        // The client area keeps the whole of its rectangle.
        {client, {1, 1, 11, 11}, os::swp::noZOrder, {0, 40, 200, 100}, {0, 40, 200, 100}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(WNDsetWindowPos(c.win, 0, c.asked.left, c.asked.top, c.asked.width(), c.asked.height(), c.flags));
        EXPECT_EQ(placeOf(c.win), c.placed) << c.flags;
        EXPECT_EQ(placeOf(client), c.clientAfter) << c.flags;
    }
    // The system's position record does the same.
    os::WinPos pos;
    pos.win = top;
    pos.x = 9, pos.y = 9, pos.width = 1, pos.height = 25;
    pos.flags = os::swp::noZOrder;
    EXPECT_TRUE(WNDsetWindowPosEx(&pos));
    EXPECT_EQ(placeOf(top), (os::Rect{0, 0, 200, 25}));
    EXPECT_EQ(placeOf(client).top, 25);
    EXPECT_FALSE(WNDsetWindowPosEx(nullptr));
}

TEST_F(Layout, ChildrenFloatByTheirEdgesWhenTheirParentChangesSize)
{
    struct Case {
        const char* what;
        std::uint32_t flags;
        os::Rect after;  // in the parent, which grows by 20 x 10
    };
    const Case cases[] = {
        {"no floating edges", 0, {10, 10, 40, 30}},
        {"the right edge", 2, {10, 10, 60, 30}},
        {"the right edge (1)", 1, {10, 10, 60, 30}},
        {"across", 3, {30, 10, 60, 30}},
        {"the bottom edge", 8, {10, 10, 40, 40}},
        {"down", 12, {10, 20, 40, 40}},
        {"right and down", 3 | 12, {30, 20, 60, 40}},
        {"never floats", 2 | eWNDneverFloats, {10, 10, 40, 30}},
    };
    std::vector<GUIwindow> kids;
    for (const Case& c : cases) {
        qrect r{10, 10, 39, 29};
        kids.push_back(WNDcreateWindow(parent, os::ws::child | os::ws::visible, c.flags, &proc, &r, nullptr));
    }
    ASSERT_TRUE(WNDmoveWindow(parent, 0, 0, 220, 110, true));
    for (std::size_t i = 0; i < kids.size(); ++i) {
        os::Rect at = placeOf(kids[i]);
        EXPECT_EQ(at.left, cases[i].after.left) << cases[i].what;
        EXPECT_EQ(at.top, cases[i].after.top) << cases[i].what;
        EXPECT_EQ(at.right, cases[i].after.right) << cases[i].what;
        EXPECT_EQ(at.bottom, cases[i].after.bottom) << cases[i].what;
    }

    // A window that keeps its children in place lays its components out and floats nothing.
    WNDsetWindowLong(parent, eWNDlongFlags, WNDgetWindowLong(parent, eWNDlongFlags) | std::int32_t(eWNDchildrenNotFloated));
    WNDfloatChildren(parent, 20, 10);
    EXPECT_EQ(placeOf(kids[1]).right, 60);
}

TEST_F(Layout, AComponentTheLayoutResizesFloatsItsOwnChildren)
{
    GUIwindow client = add(eWNDcompClient, 0);
    qrect r{10, 10, 39, 29};
    GUIwindow kid = WNDcreateWindow(client, os::ws::child | os::ws::visible, 2, &proc, &r, nullptr);  // right edge
    ASSERT_TRUE(WNDmoveWindow(parent, 0, 0, 220, 110, true));
    EXPECT_EQ(placeOf(client), (os::Rect{0, 0, 220, 110}));
    EXPECT_EQ(placeOf(kid), (os::Rect{10, 10, 60, 30}));
    // A strip added on the left narrows the client, and its child's right edge follows.
    add(eWNDcompLeft, 30);
    EXPECT_EQ(placeOf(client).left, 30);
    EXPECT_EQ(placeOf(kid), (os::Rect{10, 10, 30, 30}));
}

namespace {

// Allows every change of its window's border.
class BorderTaker : public WNDprocClass {
public:
    std::int32_t proc(GUIwindow, std::uint32_t m, std::uintptr_t, std::intptr_t, int) override
    {
        return m == eWNDmsgBorderChanging ? 1 : 0;
    }
};

}  // namespace

TEST_F(Layout, AHeldLayoutWaitsForTheHoldToEndAndABorderChangeHoldsNothing)
{
    auto hold = [&](bool on) {
        std::uint32_t f = std::uint32_t(WNDgetWindowLong(parent, eWNDlongFlags));
        WNDsetWindowLong(parent, eWNDlongFlags, std::int32_t(on ? f | eWNDlayoutHeld : f & ~eWNDlayoutHeld));
    };
    hold(true);
    BorderTaker taker;
    GUIwindow top = WNDaddWindowComponent(parent, eWNDcompTop, os::ws::child | os::ws::visible, 0, &taker, 20, nullptr);
    GUIwindow client = add(eWNDcompClient, 0);
    EXPECT_EQ(placeOf(client), (os::Rect{0, 0, 50, 50})) << "as made: the layout is held";
    hold(false);
    EXPECT_EQ(placeOf(client), (os::Rect{0, 20, 200, 100}));

    // A component's new border lays its parent out again and leaves the layout free after it.
    WNDborderStruct line;
    line.kind = eWNDborderLine;
    line.pen.width = 1;
    WNDsetBorderSpec(top, &line, true);
    EXPECT_FALSE(WND_recordOf(parent)->flags & eWNDlayoutHeld);
    WNDmoveWindow(top, 0, 0, 200, 30, true);
    EXPECT_EQ(placeOf(client).top, 30);
    WNDdestroyWindow(top);  // before its object goes
}

namespace {

// Answers the layout's grow-box question as told, and counts the questions.
class GrowBoxAsked : public WNDprocClass {
public:
    std::int32_t answer = 0;
    int asked = 0;
    std::int32_t proc(GUIwindow, std::uint32_t m, std::uintptr_t wp, std::intptr_t, int) override
    {
        if (m != eWNDmsgGrowBox || wp != 0)
            return 0;
        ++asked;
        return answer;
    }
};

}  // namespace

TEST_F(Layout, TheLayoutGivesTheGrowBoxToTheFirstHolderThatTakesIt)
{
    GrowBoxAsked bottomObj, clientObj, innerObj;
    auto wants = [](GUIwindow w) { return (WND_recordOf(w)->flags & eWNDwantsGrowBox) != 0; };
    auto setFlags = [](GUIwindow w, std::uint32_t on, bool set) {
        std::uint32_t f = std::uint32_t(WNDgetWindowLong(w, eWNDlongFlags));
        WNDsetWindowLong(w, eWNDlongFlags, std::int32_t(set ? f | on : f & ~on));
    };
    const std::uint32_t shown = os::ws::child | os::ws::visible;
    setFlags(parent, eWNDgrowBoxToComponents, true);
    clientObj.answer = 1;
    GUIwindow client = WNDaddWindowComponent(parent, eWNDcompClient, shown, 0, &clientObj, 0, nullptr);
    EXPECT_TRUE(wants(client));

    // The bottom strip comes first; its refusal ends the search, and the client loses its grant.
    bottomObj.answer = 2;
    GUIwindow bottom = WNDaddWindowComponent(parent, eWNDcompBottom, shown, 0, &bottomObj, 20, nullptr);
    const int clientAsked = clientObj.asked;
    EXPECT_FALSE(wants(bottom));
    EXPECT_FALSE(wants(client));
    bottomObj.answer = 1;
    WNDlayoutComponents(parent);
    EXPECT_TRUE(wants(bottom));
    EXPECT_FALSE(wants(client));
    EXPECT_EQ(clientObj.asked, clientAsked);
    // A hidden strip is passed over.
    WNDshowWindow(bottom, 0);
    EXPECT_FALSE(wants(bottom));
    EXPECT_TRUE(wants(client));

    // A holder that passes the grow box on offers it to its own holders first; one with both
    // scroll bars takes it unasked.
    setFlags(client, eWNDgrowBoxToComponents, true);
    GUIwindow inner = WNDaddWindowComponent(client, eWNDcompBottom128, shown | os::ws::hScroll | os::ws::vScroll, 0,
                                            &innerObj, 20, nullptr);
    WNDlayoutComponents(parent);
    EXPECT_TRUE(wants(inner));
    EXPECT_FALSE(wants(client));
    EXPECT_EQ(innerObj.asked, 0);

    // Without the flag on the outermost window nothing is given out.
    setFlags(parent, eWNDgrowBoxToComponents, false);
    WNDlayoutComponents(parent);
    EXPECT_FALSE(wants(inner));
    EXPECT_FALSE(wants(client));
    WNDdestroyWindow(client);  // before the objects go
    WNDdestroyWindow(bottom);
}

namespace {

// The redraw root: counts the paints it is asked about and those it makes for its descendants.
class Root : public WNDprocClass {
public:
    bool allow = true;
    int asked = 0;
    std::vector<GUIwindow> painted;
    std::int32_t proc(GUIwindow win, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp, int) override
    {
        if (m == 28674) {
            ++asked;
            return allow;
        }
        if (m == 15) {
            painted.push_back(win);
            os::PaintInfo info;
            os::paintBegin(win, info);
            os::paintEnd(win, info);
            return 0;
        }
        return std::int32_t(os::winDefProc(win, m, wp, lp));
    }
};

class Counted : public WNDprocClass {
public:
    int paints = 0;
    std::int32_t proc(GUIwindow win, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp, int) override
    {
        if (m == 15)
            ++paints;
        return std::int32_t(os::winDefProc(win, m, wp, lp));
    }
};

}  // namespace

TEST_F(Layout, RedrawingChildrenLetsTheRootPaintThemOrRefuse)
{
    Root root;
    Counted kid;
    qrect r{0, 0, 99, 49}, k{10, 10, 29, 29};
    GUIwindow top = WNDcreateWindow(parent, os::ws::child | os::ws::visible, 0, &root, &r, nullptr);
    GUIwindow child = WNDcreateWindow(top, os::ws::child | os::ws::visible, 0, &kid, &k, nullptr);
    os::winValidateRect(top, nullptr);
    os::winValidateRect(child, nullptr);
    WNDredrawChildren(top, nullptr);
    EXPECT_EQ(WND_redrawRoot(), 0u);  // only while it runs
    EXPECT_GE(root.asked, 2);
    EXPECT_NE(std::find(root.painted.begin(), root.painted.end(), child), root.painted.end());
    EXPECT_NE(std::find(root.painted.begin(), root.painted.end(), top), root.painted.end());
    EXPECT_EQ(kid.paints, 0);  // the root painted for it
    root.allow = false;
    root.painted.clear();
    WNDredrawChildren(top, nullptr);
    EXPECT_TRUE(root.painted.empty());
    EXPECT_EQ(kid.paints, 0);
    // Outside a redraw of children each window paints for itself.
    os::winRedraw(child, nullptr, nullptr, os::redraw::invalidate | os::redraw::updateNow);
    EXPECT_EQ(kid.paints, 1);
    WNDdestroyWindow(top);  // before its objects go
}

TEST_F(Layout, ATransparentWindowsPaintPaintsItsTransparentSiblingsFromTheBottomUp)
{
    static std::vector<GUIwindow> order;
    class Painted : public WNDprocClass {
    public:
        std::int32_t proc(GUIwindow win, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp, int) override
        {
            if (m != 15)
                return std::int32_t(os::winDefProc(win, m, wp, lp));
            order.push_back(win);
            os::PaintInfo info;
            os::paintBegin(win, info);
            os::paintEnd(win, info);
            return 0;
        }
    };
    Painted a, b, c;
    qrect r{0, 0, 49, 49};
    // Made first, so lowest in the z-order: a, then b, then c on top; b is not transparent.
    GUIwindow wa = WNDcreateWindow(parent, os::ws::child | os::ws::visible, eWNDtransparent, &a, &r, nullptr);
    GUIwindow wb = WNDcreateWindow(parent, os::ws::child | os::ws::visible, 0, &b, &r, nullptr);
    GUIwindow wc = WNDcreateWindow(parent, os::ws::child | os::ws::visible, eWNDtransparent, &c, &r, nullptr);
    for (GUIwindow w : {parent, wa, wb, wc})
        os::winValidateRect(w, nullptr);
    os::winInvalidateRect(wa, nullptr, false);
    os::winInvalidateRect(wb, nullptr, false);
    os::winInvalidateRect(wc, nullptr, false);
    order.clear();
    os::msgSend(wc, 15, 0, 0);  // the top one paints: the transparent ones go in z-order
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], wa);
    EXPECT_EQ(order[1], wc);
    order.clear();
    os::msgSend(wb, 15, 0, 0);  // an opaque window paints itself alone
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0], wb);
    for (GUIwindow w : {wa, wb, wc})
        WNDdestroyWindow(w);
}
