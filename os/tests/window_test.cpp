// Windows: creation and destruction, handles, values, family, z-order,
// geometry, showing and sizing states, hit testing.
#include <cstring>

#include "os/display.h"
#include "os/scrollbar.h"
#include "wm_fixture.h"

using namespace os;
using wmtest::WmTest;

namespace {

// Adds nothing to WmTest and serves to group these tests under their own suite name.
class WindowTest : public WmTest {};

TEST_F(WindowTest, CreationSendsItsMessagesInOrderAndVisibleWindowsShowAfterwards)
{
    Win w = make(0, ws::popup | ws::visible, Rect{10, 20, 110, 70});
    ASSERT_NE(w, 0u);
    EXPECT_GT(w, 1u);  // 0 and 1 are never handles
    // Messages outside this list are filtered out, so others may come between them without failing
    // the test. What is fixed is the relative order of these eight.
    std::vector<uint32_t> seq = ids(w, {msg::ncCreate, msg::ncCalcSize, msg::create, msg::size, msg::move,
                                        msg::showWindow, msg::windowPosChanging, msg::windowPosChanged});
    // Stops the test if fewer came, because the next check forms begin() + 8.
    ASSERT_GE(seq.size(), 8u);
    EXPECT_EQ(std::vector<uint32_t>(seq.begin(), seq.begin() + 8),
              (std::vector<uint32_t>{msg::ncCreate, msg::ncCalcSize, msg::create, msg::size, msg::move, msg::showWindow,
                                     msg::windowPosChanging, msg::windowPosChanged}));
    auto size = recsOf(w, msg::size);
    // The size message carries the client size packed in lp: 110 - 10 = 100 wide and 70 - 20 = 50
    // high, the whole window as it has no frame.
    EXPECT_EQ(size.front().lp, makeLong(100, 50));
    EXPECT_TRUE(winIsVisible(w));
    EXPECT_EQ(activeGet(), w);  // a shown top-level window is activated
}

TEST_F(WindowTest, CreationFailsForUnknownClassDeadParentOrRefusingProcedure)
{
    EXPECT_EQ(make(0, ws::popup, Rect{0, 0, 10, 10}, 0, "NoSuchClass"), 0u);
    EXPECT_EQ(make(0x12345, ws::child, Rect{0, 0, 10, 10}), 0u);
    // The hook matches on the message alone, because the window's handle is not known to the test
    // until creation returns. An answer of -1 to the create message makes the creation fail.
    setHook([](Win, uint32_t id, uintptr_t, intptr_t) -> std::optional<intptr_t> {
        if (id == msg::create)
            return -1;
        return std::nullopt;
    });
    Win before = 0;
    EXPECT_EQ(make(0, ws::popup, Rect{0, 0, 10, 10}), before);
    // The refused window went through destruction.
    bool destroyed = false;
    // A refused creation returns 0 and so gives no handle to filter by, which is why the whole
    // journal is searched for the final destruction message.
    for (const auto& r : records())
        destroyed |= r.id == msg::ncDestroy;
    EXPECT_TRUE(destroyed);
}

TEST_F(WindowTest, StaleHandleNeverNamesALaterWindow)
{
    Win a = top(Rect{0, 0, 10, 10});
    ASSERT_TRUE(winDestroy(a));
    // The second window is made right after the first is gone, when its place could be used again.
    // The old handle must still differ, name no window, and be refused by a second winDestroy.
    Win b = top(Rect{0, 0, 10, 10});
    EXPECT_NE(a, b);
    EXPECT_FALSE(winIsWindow(a));
    EXPECT_TRUE(winIsWindow(b));
    EXPECT_FALSE(winDestroy(a));
}

TEST_F(WindowTest, ClassesRegisterOnceAndStayWhileWindowsUseThem)
{
    ClassInfo c;
    c.name = "OnceOnly";
    c.windowExtra = 8;
    EXPECT_NE(classRegister(c), 0);
    c.name = "onceonly";
    EXPECT_EQ(classRegister(c), 0);  // names compare without regard to case
    Win w = make(0, ws::popup, Rect{0, 0, 5, 5}, 0, "ONCEONLY");
    ASSERT_NE(w, 0u);
    // The class is found under another spelling, but its name is reported as it was first
    // registered.
    EXPECT_EQ(className(w), "OnceOnly");
    // Unregistering is refused while a window of the class exists. It works once that window is
    // destroyed, and a second attempt fails because the class is gone.
    EXPECT_FALSE(classUnregister("OnceOnly"));
    winDestroy(w);
    EXPECT_TRUE(classUnregister("OnceOnly"));
    EXPECT_FALSE(classUnregister("OnceOnly"));
}

TEST_F(WindowTest, WindowLongsReadAndWriteExtraBytesAndFields)
{
    Win w = make(0, ws::popup, Rect{0, 0, 5, 5});
    EXPECT_EQ(winGetLong(w, 0), 0);  // extra bytes start zero
    // Setting answers the previous value, here 0 because the extra bytes start out zero.
    EXPECT_EQ(winSetLong(w, 8, intptr_t(0x1122334455667788)), 0);
    EXPECT_EQ(winGetLong(w, 8), intptr_t(0x1122334455667788));
    // The 8-byte value is stored low half first, so the 32-bit read at offset 8 gives 0x55667788
    // and the half at offset 12 is 0x11223344, which the next call answers as the old value.
    EXPECT_EQ(winGetLong32(w, 8), 0x55667788u);
    EXPECT_EQ(winSetLong32(w, 12, 7u), 0x11223344u);
    // An 8-byte access at offset 9 would need bytes 9 to 16, one more than offset 8 needs. The
    // bytes just written there are not zero, so reading 0 shows a refusal and not empty storage.
    EXPECT_EQ(winGetLong(w, 9), 0);  // past the end: refused
    EXPECT_EQ(winSetLong(w, 9, 5), 0);
    // A negative index names a field of the window instead of an extra byte, and one that names no
    // field reads as 0.
    EXPECT_EQ(winGetLong(w, -99), 0);
    EXPECT_EQ(winSetLong(w, wl::userData, 77), 0);
    EXPECT_EQ(winGetLong(w, wl::userData), 77);
    EXPECT_EQ(winGetLong(w, wl::proc), reinterpret_cast<intptr_t>(&wmtest::recordingProc));
    EXPECT_EQ(classGetLong(w, cl::background), wmtest::kWindowBackground);

    clearJournal();
    uint32_t old = uint32_t(winSetLong(w, wl::style, ws::popup | ws::border));
    EXPECT_EQ(old, ws::popup);
    EXPECT_EQ(winStyle(w), ws::popup | ws::border);
    // No filter is given here, so these two are all the messages the window gets: changing the
    // style this way sends no size calculation or paint by itself.
    EXPECT_EQ(ids(w), (std::vector<uint32_t>{msg::styleChanging, msg::styleChanged}));
}

TEST_F(WindowTest, TextGoesThroughTheTextMessages)
{
    Win w = make(0, ws::popup, Rect{0, 0, 5, 5});
    EXPECT_EQ(winText(w), "");
    EXPECT_TRUE(winSetText(w, "Hello"));
    EXPECT_EQ(winText(w), "Hello");
    setHook([&](Win x, uint32_t id, uintptr_t wp, intptr_t lp) -> std::optional<intptr_t> {
        // winText asks for the length first and then for the text, so the hook has to answer both
        // messages consistently.
        if (x == w && id == msg::getTextLength)
            return 3;
        if (x == w && id == msg::getText) {
            // wp is the buffer's size and lp its address. At most 4 bytes are copied, the three
            // letters and the terminating zero, and fewer if the buffer is smaller. The answer 3
            // leaves the terminator out.
            std::memcpy(reinterpret_cast<char*>(lp), "abc", std::min<uintptr_t>(wp, 4));
            return 3;
        }
        return std::nullopt;
    });
    EXPECT_EQ(winText(w), "abc");
}

TEST_F(WindowTest, FamilyRelationsAndZOrder)
{
    Win p = top(Rect{0, 0, 200, 200});
    Win a = child(p, Rect{0, 0, 10, 10}), b = child(p, Rect{0, 0, 10, 10}), c = child(p, Rect{0, 0, 10, 10});
    // New children go to the front.
    EXPECT_EQ(winRelated(p, rel::child), c);
    EXPECT_EQ(winRelated(c, rel::next), b);
    EXPECT_EQ(winRelated(b, rel::next), a);
    EXPECT_EQ(winRelated(a, rel::next), 0u);
    EXPECT_EQ(winRelated(a, rel::prev), b);
    EXPECT_EQ(winRelated(b, rel::first), c);
    EXPECT_EQ(winRelated(b, rel::last), a);
    EXPECT_EQ(winParent(a), p);
    EXPECT_EQ(winRoot(a), p);
    EXPECT_TRUE(winIsChild(p, a));
    EXPECT_FALSE(winIsChild(a, p));

    // The second argument is the window to be placed behind. noMove and noSize make the call
    // ignore the four zeros, so the order changes from c, b, a to b, a, c and the rectangle stays.
    winSetPos(c, a, 0, 0, 0, 0, swp::noMove | swp::noSize);  // behind a
    std::vector<Win> order;
    winEnumChildren(p, [&](Win w) {
        order.push_back(w);
        return true;
    });
    EXPECT_EQ(order, (std::vector<Win>{b, a, c}));
    // From b, a, c, raising c gives c, b, a, and sending b to the bottom then gives c, a, b.
    winBringToTop(c);
    winSetPos(b, swp::bottom, 0, 0, 0, 0, swp::noMove | swp::noSize);
    order.clear();
    winEnumChildren(p, [&](Win w) {
        order.push_back(w);
        return true;
    });
    EXPECT_EQ(order, (std::vector<Win>{c, a, b}));

    Win gc = child(a, Rect{0, 0, 5, 5});
    std::vector<Win> deep;
    // With the last argument true the walk goes into the children's children, visiting a window
    // just before its own children. It stops at gc, so b, which comes after a, is not reached.
    winEnumChildren(
        p,
        [&](Win w) {
            deep.push_back(w);
            return w != gc;  // stopping answers false
        },
        true);
    EXPECT_EQ(deep, (std::vector<Win>{c, a, gc}));
}

TEST_F(WindowTest, OwnedWindowsStayInFrontOfTheirOwnerAndDieWithIt)
{
    Win owner = top(Rect{0, 0, 50, 50});
    // For a popup the parent argument sets the owner. The window remains a top-level one, which is
    // why winEnumTop lists it below.
    Win owned = make(owner, ws::popup | ws::visible, Rect{10, 10, 30, 30});
    Win other = top(Rect{100, 0, 150, 50});
    EXPECT_EQ(winOwner(owned), owner);
    // Raising the owner over the newer window must bring the owned one along and keep it in front,
    // giving owned, owner, other.
    winBringToTop(owner);
    std::vector<Win> order;
    winEnumTop([&](Win w) {
        order.push_back(w);
        return true;
    });
    // The next lines index the first three entries, so a shorter list has to end the test here.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], owned);
    EXPECT_EQ(order[1], owner);
    EXPECT_EQ(order[2], other);
    winDestroy(owner);
    EXPECT_FALSE(winIsWindow(owned));
}

TEST_F(WindowTest, DestroyReachesParentBeforeChildrenAndFreesChildrenFirst)
{
    Win p = top(Rect{0, 0, 100, 100});
    Win a = child(p, Rect{0, 0, 10, 10});
    Win b = child(a, Rect{0, 0, 5, 5});
    clearJournal();
    winDestroy(p);
    std::vector<std::pair<Win, uint32_t>> seq;
    // The destroy message travels down, p, a, b, and the final ncDestroy travels up, b, a, p. A
    // parent can therefore rely on its children still existing when it handles destroy, and on
    // their being gone at ncDestroy.
    for (const auto& r : records())
        if (r.id == msg::destroy || r.id == msg::ncDestroy)
            seq.push_back({r.win, r.id});
    EXPECT_EQ(seq, (std::vector<std::pair<Win, uint32_t>>{{p, msg::destroy},
                                                          {a, msg::destroy},
                                                          {b, msg::destroy},
                                                          {b, msg::ncDestroy},
                                                          {a, msg::ncDestroy},
                                                          {p, msg::ncDestroy}}));
    EXPECT_FALSE(winIsWindow(b));
}

TEST_F(WindowTest, ClientAreaLeavesRoomForFrameCaptionEdgesAndScrollBars)
{
    // The insets add up. A border takes 1 pixel a side and a client edge 2 more, giving 3. A
    // caption has a frame of 3 and 20 rows above the client area, so its top is 23, and a thick
    // frame makes that 4 and 24. Scroll bars take 16: 200 - 16 = 184 and 100 - 16 = 84.
    struct Case {
        uint32_t style, ex;
        Rect client;  // in window coordinates
    } cases[] = {
        {ws::popup, 0, Rect{0, 0, 200, 100}},
        {ws::popup | ws::border, 0, Rect{1, 1, 199, 99}},
        {ws::popup | ws::border, wsx::clientEdge, Rect{3, 3, 197, 97}},
        {ws::popup | ws::caption, 0, Rect{3, 23, 197, 97}},
        {ws::popup | ws::caption | ws::thickFrame, 0, Rect{4, 24, 196, 96}},
        {ws::popup | ws::vScroll | ws::hScroll, 0, Rect{0, 0, 184, 84}},
        {ws::popup | ws::vScroll, wsx::leftScrollBar, Rect{16, 0, 200, 100}},
    };
    for (const Case& c : cases) {
        Win w = make(0, c.style, Rect{50, 60, 250, 160}, c.ex);
        Rect cr, wr;
        winClientRect(w, cr);
        winRect(w, wr);
        // winClientRect gives just a size from zero, so the client origin is mapped to the screen
        // and the window's own corner subtracted. The window stands at (50, 60) so that a result
        // left in screen coordinates would show up as wrong.
        Point o = winClientToScreen(w, Point{0, 0});
        Rect got{o.x - wr.left, o.y - wr.top, o.x - wr.left + cr.width(), o.y - wr.top + cr.height()};
        EXPECT_EQ(got, c.client) << std::hex << c.style << " " << c.ex;
        winDestroy(w);
    }
}

TEST_F(WindowTest, CoordinatesMapThroughParents)
{
    Win p = make(0, ws::popup | ws::border | ws::visible, Rect{100, 50, 300, 250});
    Win c = child(p, Rect{10, 20, 60, 70});
    Rect r;
    winRect(c, r);
    // The parent's border moves its client origin from (100, 50) to (101, 51), and adding the
    // child's (10, 20) gives (111, 71).
    EXPECT_EQ(r, (Rect{111, 71, 161, 121}));
    EXPECT_EQ(winClientToScreen(c, Point{1, 2}), (Point{112, 73}));
    EXPECT_EQ(winScreenToClient(c, Point{112, 73}), (Point{1, 2}));
    Point pts[2] = {{0, 0}, {5, 5}};
    // Mapping between the two client areas adds the child's place alone, (5, 5) to (15, 25). The
    // parent's border plays no part, as it lies outside both.
    winMapPoints(c, p, pts, 2);
    EXPECT_EQ(pts[0], (Point{10, 20}));
    EXPECT_EQ(pts[1], (Point{15, 25}));
    winRectInParent(c, r);
    EXPECT_EQ(r, (Rect{10, 20, 60, 70}));
}

TEST_F(WindowTest, MovingSendsPositionMessagesAndTheChangingOneMayAlterThePlace)
{
    Win w = top(Rect{0, 0, 100, 100});
    setHook([&](Win x, uint32_t id, uintptr_t, intptr_t lp) -> std::optional<intptr_t> {
        if (x == w && id == msg::windowPosChanging) {
            auto* pos = reinterpret_cast<WinPos*>(lp);
            // The width field matters only when the call sets a size, so it is left alone when
            // noSize is given.
            if (!(pos->flags & swp::noSize))
                pos->width = std::min(pos->width, 150);
        }
        return std::nullopt;
    });
    clearJournal();
    // The hook cuts the requested 300 to 150, so the window ends at 10 + 150 = 160 and 20 + 40 =
    // 60. The size message reports the altered width as well.
    winMove(w, 10, 20, 300, 40, true);
    Rect r;
    winRect(w, r);
    EXPECT_EQ(r, (Rect{10, 20, 160, 60}));
    EXPECT_EQ(
        ids(w, {msg::windowPosChanging, msg::ncCalcSize, msg::windowPosChanged, msg::size, msg::move}),
        (std::vector<uint32_t>{msg::windowPosChanging, msg::ncCalcSize, msg::windowPosChanged, msg::size, msg::move}));
    EXPECT_EQ(recsOf(w, msg::size).back().lp, makeLong(150, 40));
    clearJournal();
    winMove(w, 30, 20, 150, 40, true);  // moved only: no size message
    EXPECT_EQ(ids(w, {msg::size, msg::move}), (std::vector<uint32_t>{msg::move}));
    // The changing message can also hold the window in place or keep it hidden.
    setHook([&](Win x, uint32_t id, uintptr_t, intptr_t lp) -> std::optional<intptr_t> {
        if (x == w && id == msg::windowPosChanging)
            reinterpret_cast<WinPos*>(lp)->flags |= swp::noMove;
        return std::nullopt;
    });
    winMove(w, 90, 90, 150, 40, true);
    winRect(w, r);
    EXPECT_EQ(r.left, 30);
    // The window is hidden first so that the next hook can clear showWindow from a real request to
    // show it.
    winShow(w, show::hide);
    setHook([&](Win x, uint32_t id, uintptr_t, intptr_t lp) -> std::optional<intptr_t> {
        if (x == w && id == msg::windowPosChanging)
            reinterpret_cast<WinPos*>(lp)->flags &= ~swp::showWindow;
        return std::nullopt;
    });
    winShow(w, show::showNA);
    EXPECT_FALSE(winIsVisible(w));
}

TEST_F(WindowTest, VisibilityFollowsAncestorsAndHidingGivesUpFocusAndActivation)
{
    Win a = top(Rect{0, 0, 50, 50});
    Win b = top(Rect{100, 0, 150, 50});
    Win c = child(b, Rect{0, 0, 10, 10});
    focusSet(c);
    EXPECT_EQ(activeGet(), b);
    EXPECT_TRUE(winShow(b, show::hide));
    EXPECT_FALSE(winIsVisible(c));
    // The child keeps its own visible bit while its parent is hidden. winIsVisible answers false
    // because it takes the ancestors into account, and the child reappears with the parent without
    // being shown itself.
    EXPECT_TRUE(winStyle(c) & ws::visible);
    EXPECT_EQ(activeGet(), a);  // the next visible window takes over, with the focus
    EXPECT_EQ(focusGet(), a);
    // winShow answers whether the window was visible before, so hiding gave true and this gives
    // false. showNA shows it without activating it, and a stays active.
    EXPECT_FALSE(winShow(b, show::showNA));
    EXPECT_TRUE(winIsVisible(c));
    EXPECT_EQ(activeGet(), a);
}

TEST_F(WindowTest, MinimiseMaximiseAndRestoreKeepTheNormalPlace)
{
    Win p = top(Rect{0, 0, 400, 300});
    Win w = make(p, ws::child | ws::visible | ws::caption | ws::thickFrame | ws::sysMenu, Rect{20, 30, 220, 130});
    clearJournal();
    winShow(w, show::maximize);
    EXPECT_TRUE(winIsZoomed(w));
    Rect r;
    winRectInParent(w, r);
    // The maximised child exceeds the parent's 400 by 300 client area by its 4-pixel frame on
    // every side, from -4 to 404 and 304, so that its frame falls outside.
    EXPECT_EQ(r, (Rect{-4, -4, 404, 304}));  // the frame lies outside the parent's client area
    EXPECT_EQ(recsOf(w, msg::size).back().wp, 2u);
    EXPECT_EQ(ids(w, {msg::getMinMaxInfo}).size(), 1u);

    // Minimising comes straight from the maximised state, yet the stored normal rectangle must
    // still be the original one and not the maximised size.
    winShow(w, show::minimize);
    EXPECT_TRUE(winIsIconic(w));
    EXPECT_FALSE(winIsZoomed(w));
    winRectInParent(w, r);
    // A minimised child sits in the parent's lower left corner, its bottom edge on the parent's
    // bottom at 300.
    EXPECT_EQ(r, (Rect{0, 300 - sysMetric(sm::cyMinimized), sysMetric(sm::cxMinimized), 300}));
    Placement pl;
    winGetPlacement(w, pl);
    EXPECT_EQ(pl.showCmd, show::showMinimized);
    EXPECT_EQ(pl.normal, (Rect{20, 30, 220, 130}));

    winShow(w, show::restore);
    EXPECT_FALSE(winIsIconic(w));
    winRectInParent(w, r);
    EXPECT_EQ(r, (Rect{20, 30, 220, 130}));
    // The size message's wp tells the new state: 2 after maximising and 0 after this return to the
    // normal rectangle.
    EXPECT_EQ(recsOf(w, msg::size).back().wp, 0u);
}

TEST_F(WindowTest, DisablingDropsFocusAndCaptureAndSaysSo)
{
    Win a = top(Rect{0, 0, 50, 50});
    Win c = child(a, Rect{0, 0, 10, 10});
    focusSet(c);
    captureSet(c);
    clearJournal();
    // winEnable answers whether the window was disabled before, so the first call gives false and
    // the later one true.
    EXPECT_FALSE(winEnable(c, false));
    EXPECT_FALSE(winIsEnabled(c));
    // The focus goes to no window at all and does not pass to the parent. Capture and focus are
    // given up before the enable message arrives, so its handler already finds the window without
    // them.
    EXPECT_EQ(focusGet(), 0u);
    EXPECT_EQ(captureGet(), 0u);
    EXPECT_EQ(ids(c, {msg::cancelMode, msg::killFocus, msg::enable}),
              (std::vector<uint32_t>{msg::cancelMode, msg::killFocus, msg::enable}));
    EXPECT_TRUE(winEnable(c, true));
    EXPECT_EQ(recsOf(c, msg::enable).back().wp, 1u);
}

TEST_F(WindowTest, WindowFromPointFindsTheDeepestVisibleEnabledWindow)
{
    Win back = top(Rect{0, 0, 300, 300});
    Win front = top(Rect{200, 200, 400, 400});
    Win a = child(back, Rect{10, 10, 110, 110});
    Win aa = child(a, Rect{10, 10, 50, 50});
    Win hidden = make(back, ws::child, Rect{150, 10, 190, 50});
    Win off = child(back, Rect{150, 60, 190, 100});
    winEnable(off, false);
    Win over = child(back, Rect{10, 150, 110, 190});
    Win under = child(back, Rect{10, 150, 110, 190});  // newer: in front of over
    // The two share one rectangle, and over is raised above the newer window. Its transparent
    // answer is thus met first, and the search has to go on to the sibling behind it.
    winSetPos(over, swp::top, 0, 0, 0, 0, swp::noMove | swp::noSize);
    setHook([&](Win w, uint32_t id, uintptr_t, intptr_t) -> std::optional<intptr_t> {
        if (w == over && id == msg::ncHitTest)
            return hit::transparent;
        return std::nullopt;
    });
    // Nested places add up: aa starts at 10 + 10 = 20, so (25, 25) is in it while (15, 15) is
    // still in a. At (250, 250) the two top-level windows overlap and the front one wins.
    struct Case {
        Point p;
        Win want;
    } cases[] = {
        {{5, 5}, back},      {{15, 15}, a},   {{25, 25}, aa}, {{160, 20}, back},  // hidden child skipped
        {{160, 70}, back},                                                        // disabled child: its parent
        {{50, 160}, under},                                                       // transparent answer passes on
        {{250, 250}, front}, {{500, 500}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(winFromPoint(c.p), c.want) << c.p.x << "," << c.p.y;
    (void)hidden;
    // This search looks at direct children and also finds hidden or disabled ones unless a flag
    // skips them. It answers the window itself where no child is found, and 0 outside it, as at x
    // = 400 in a window 300 wide.
    EXPECT_EQ(winChildFromPoint(back, Point{15, 15}), a);
    EXPECT_EQ(winChildFromPoint(back, Point{160, 20}), hidden);
    EXPECT_EQ(winChildFromPoint(back, Point{160, 20}, cwp::skipInvisible), back);
    EXPECT_EQ(winChildFromPoint(back, Point{160, 70}, cwp::skipDisabled), back);
    EXPECT_EQ(winChildFromPoint(back, Point{400, 20}), 0u);
}

TEST_F(WindowTest, DefaultHitTestNamesEveryPartOfAFramedWindow)
{
    Win w = make(0,
                 ws::popup | ws::visible | ws::caption | ws::thickFrame | ws::sysMenu | ws::minimizeBox |
                     ws::maximizeBox | ws::vScroll | ws::hScroll,
                 Rect{100, 100, 400, 300});
    // Frame 4, caption 20 (buttons 16 wide, 2 apart, from the right), bars 16.
    struct Case {
        // Points are on the screen, with the window from (100, 100) to (400, 300). One at x = 101
        // is inside the 4-pixel left frame, and with y = 101 it is in the corner. (390, 290) lies
        // where the two bars would meet, and counts as the bottom right sizing corner.
        Point p;
        int hitCode;
    } cases[] = {
        {{200, 200}, hit::client},     {{150, 110}, hit::caption},     {{387, 110}, hit::close},
        {{369, 110}, hit::maxButton},  {{353, 110}, hit::minButton},   {{110, 110}, hit::sysMenu},
        {{101, 200}, hit::left},       {{398, 200}, hit::right},       {{200, 101}, hit::top},
        {{200, 298}, hit::bottom},     {{101, 101}, hit::topLeft},     {{398, 298}, hit::bottomRight},
        {{101, 298}, hit::bottomLeft}, {{398, 101}, hit::topRight},    {{390, 200}, hit::vScroll},
        {{200, 290}, hit::hScroll},    {{390, 290}, hit::bottomRight}, {{50, 50}, hit::nowhere},
    };
    for (const Case& c : cases)
        EXPECT_EQ(msgSend(w, msg::ncHitTest, 0, longFromPoint(c.p)), c.hitCode) << c.p.x << "," << c.p.y;
    winShow(w, show::minimize);
    Rect r;
    winRect(w, r);
    // A minimised window has no client part at this point: 30 pixels in and 10 down answers as
    // caption.
    EXPECT_EQ(msgSend(w, msg::ncHitTest, 0, longFromPoint(Point{r.left + 30, r.top + 10})), hit::caption);
}

TEST_F(WindowTest, CaptionStateFollowsActivationAndFlashing)
{
    Win a = make(0, ws::popup | ws::visible | ws::caption, Rect{0, 0, 100, 50});
    Win b = make(0, ws::popup | ws::visible | ws::caption, Rect{0, 100, 100, 150});
    EXPECT_EQ(activeGet(), b);
    // winFlash answers how the caption was drawn before the call. True inverts the real state and
    // false restores it, so for the inactive a the answers run false, true, false, and the active
    // b gives true.
    EXPECT_FALSE(winFlash(a, true));  // was inactive; now drawn active
    EXPECT_TRUE(winFlash(a, false));  // back as it should be: inactive
    EXPECT_FALSE(winFlash(a, false));
    EXPECT_TRUE(winFlash(b, false));
    // Setting an icon answers the previous one, here 0. The icons for wp 0 and 1 are kept apart,
    // so the second is still 0 after the first is set.
    EXPECT_EQ(msgSend(a, msg::setIcon, 0, 77), 0);
    EXPECT_EQ(msgSend(a, msg::getIcon, 0, 0), 77);
    EXPECT_EQ(msgSend(a, msg::getIcon, 1, 0), 0);
}

TEST_F(WindowTest, ReparentingMovesTheWindowAndRefusesLoops)
{
    Win p1 = top(Rect{0, 0, 100, 100}), p2 = top(Rect{200, 0, 300, 100});
    Win c = child(p1, Rect{10, 10, 20, 20});
    EXPECT_EQ(winSetParent(c, p2), p1);
    EXPECT_EQ(winParent(c), p2);
    Rect r;
    winRect(c, r);
    // The child keeps its place relative to the parent, so its left edge is now 200 + 10 = 210 on
    // the screen.
    EXPECT_EQ(r.left, 210);
    EXPECT_EQ(winSetParent(p2, c), 0u);  // a window cannot go inside its own child
    // The 0 above could also mean that p2 had no parent before, so the refusal is confirmed by
    // looking at the parent itself.
    EXPECT_EQ(winParent(p2), 0u);
}

}  // namespace
