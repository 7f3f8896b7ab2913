// The default non-client behaviour: scroll bars, moving and sizing by the
// frame, caption buttons, the menu bar strip; and the caret and cursor clip.
#include "os/caret.h"
#include "os/display.h"
#include "os/driver.h"
#include "os/menubar.h"
#include "os/services.h"
#include "os/objects.h"
#include "os/scrollbar.h"
#include "wm_fixture.h"

using namespace os;
using wmtest::WmTest;

namespace {

// Feeds simulated mouse and key input to windows and checks the frame's behaviour by the messages
// recorded, the resulting rectangles and the pixels of the composed screen. Most tests clear the
// journal, queue a whole gesture (press, moves, release) and then pump, so the tracking code meets
// the events in that order. A hook can answer a message while tracking is still under way, and so
// can feed it time or a release. Positions in input calls are screen coordinates, while the
// caret's are relative to its window.
class NonClientTest : public WmTest {
protected:
    // Scroll codes (and positions) the window got.
    static std::vector<std::pair<uint32_t, int32_t>> scrolls(Win w, uint32_t id = msg::vScroll)
    {
        // The low word of wp is the scroll code and the high word the position, read as signed: a
        // high word of 0xFFFB comes back as -5.
        std::vector<std::pair<uint32_t, int32_t>> out;
        for (const auto& r : recsOf(w, id))
            out.push_back({loWord(r.wp), int16_t(hiWord(r.wp))});
        return out;
    }
    static void press(Point p)
    {
        // The move comes first so that the button goes down at p. The button stays held, so a
        // caller has to queue the release itself, which inputClick does not need.
        inputMouseMove(p);
        inputMouseButton(button::left, true);
    }
};

TEST_F(NonClientTest, ScrollInfoKeepsThePositionWithinRangeAndPage)
{
    Win w = top(Rect{0, 0, 100, 200}, ws::vScroll);
    ScrollInfo si;
    si.min = 0;
    si.max = 100;
    si.page = 20;
    si.pos = 90;
    // The highest position is max - page + 1 = 100 - 20 + 1 = 81, so the 90 asked for is cut to
    // 81.
    EXPECT_EQ(scrollSetInfo(w, bar::vert, si, true), 81);
    // The return value is the position before the call, 81; the new one, -5, is raised to the
    // minimum 0, as the next line reads back.
    EXPECT_EQ(scrollSetPos(w, bar::vert, -5, true), 81);
    EXPECT_EQ(scrollGetPos(w, bar::vert), 0);
    scrollSetRange(w, bar::vert, 10, 5, false);  // a maximum below the minimum becomes the minimum
    ScrollInfo got;
    ASSERT_TRUE(scrollGetInfo(w, bar::vert, got));
    EXPECT_EQ(got.min, 10);
    EXPECT_EQ(got.max, 10);
    // The old position 0 lies below the new range 10..10 and is pulled up to 10. The page of 20
    // shrinks too, as the range now holds a single position.
    EXPECT_EQ(got.pos, 10);
    EXPECT_LE(got.page, 1);
    // Setting a range does not show a bar the style does not have.
    scrollSetRange(w, bar::horz, 0, 50, true);
    EXPECT_FALSE(winStyle(w) & ws::hScroll);
    EXPECT_TRUE(scrollShow(w, bar::horz, true));
    Rect cr;
    winClientRect(w, cr);
    // Each bar takes 16 pixels: 100 - 16 = 84 across for the vertical bar, 200 - 16 = 184 down for
    // the horizontal one just shown.
    EXPECT_EQ(cr, (Rect{0, 0, 84, 184}));
}

TEST_F(NonClientTest, PressingAnArrowScrollsRepeatsWhileHeldAndEnds)
{
    Win w = top(Rect{0, 0, 100, 200}, ws::vScroll);
    scrollSetRange(w, bar::vert, 0, 100, false);
    pump();
    int lines = 0;
    // The hook runs inside the tracking that the press started, so it can steer it. The first two
    // lineDown messages move the clock on to make the next repeat due, and the third releases the
    // button, which ends the tracking. Returning nullopt leaves other messages to their normal
    // handling.
    setHook([&](Win x, uint32_t id, uintptr_t wp, intptr_t) -> std::optional<intptr_t> {
        if (x != w || id != msg::vScroll || loWord(wp) != sb::lineDown)
            return std::nullopt;
        lines++;
        if (lines == 1)
            clockAdvance(kScrollDelayMs);  // held past the first delay
        if (lines == 2)
            clockAdvance(kScrollRepeatMs);  // and one repeat more
        if (lines == 3)
            inputMouseButton(button::left, false);
        return 0;
    });
    clearJournal();
    press(Point{90, 190});  // the lower arrow
    pump();
    EXPECT_EQ(scrolls(w), (std::vector<std::pair<uint32_t, int32_t>>{
                              {sb::lineDown, 0}, {sb::lineDown, 0}, {sb::lineDown, 0}, {sb::endScroll, 0}}));
    // Tracking holds the mouse capture, which must be given back once the button is up.
    EXPECT_EQ(captureGet(), 0u);
    // Clicks in the channel page; a disabled bar (nothing to scroll) does nothing.
    setHook(nullptr);
    clearJournal();
    // With the position at 0 the thumb sits at the top, and the lower arrow starts at 200 - 16 =
    // 184, so y = 150 falls in the channel between them.
    inputClick(Point{90, 150});
    pump();
    EXPECT_EQ(scrolls(w), (std::vector<std::pair<uint32_t, int32_t>>{{sb::pageDown, 0}, {sb::endScroll, 0}}));
    scrollSetRange(w, bar::vert, 0, 0, false);
    clearJournal();
    inputClick(Point{90, 190});
    pump();
    EXPECT_TRUE(scrolls(w).empty());
    // A press made up by a program, with no button held, steps once and ends.
    scrollSetRange(w, bar::vert, 0, 100, false);
    clearJournal();
    // Sent directly and not through the input queue, so the scroll messages are already recorded
    // when the call returns and no pump is needed.
    msgSend(w, msg::ncLButtonDown, uintptr_t(hit::vScroll), longFromPoint(Point{90, 5}));
    EXPECT_EQ(scrolls(w), (std::vector<std::pair<uint32_t, int32_t>>{{sb::lineUp, 0}, {sb::endScroll, 0}}));
}

TEST_F(NonClientTest, DraggingTheThumbTracksAndEndsWithThePosition)
{
    // The two arrows take 16 pixels each: 216 - 32 = 184.
    Win w = top(Rect{0, 0, 100, 216}, ws::vScroll);  // track 184 pixels
    ScrollInfo si;
    si.min = 0;
    si.max = 99;
    si.page = 10;  // a thumb of 18 pixels; 166 pixels for 90 positions
    si.pos = 0;
    scrollSetInfo(w, bar::vert, si, false);
    pump();
    clearJournal();
    // The thumb covers y from 16 to 34 at position 0, so this press takes hold of it 4 pixels
    // below its top.
    press(Point{90, 20});
    inputMouseMove(Point{90, 20 + 83});  // half way
    inputMouseMove(Point{90, 400});      // beyond the end
    inputMouseButton(button::left, false);
    pump();
    auto got = scrolls(w);
    ASSERT_EQ(got.size(), 4u);
    // Positions run from 0 to 99 - 10 + 1 = 90, and 83 of the 166 free pixels give 90 * 83 / 166 =
    // 45. The second move goes past the track and is held at 90.
    EXPECT_EQ(got[0], std::make_pair(sb::thumbTrack, 45));
    EXPECT_EQ(got[1], std::make_pair(sb::thumbTrack, 90));
    EXPECT_EQ(got[2], std::make_pair(sb::thumbPosition, 90));
    EXPECT_EQ(got[3], std::make_pair(sb::endScroll, 0));
    EXPECT_EQ(scrollGetPos(w, bar::vert), 0);  // moving the thumb is the window's business
}

TEST_F(NonClientTest, DraggingTheCaptionMovesAndTheFrameSizesWithinLimits)
{
    Win w = make(0, ws::popup | ws::visible | ws::caption | ws::thickFrame | ws::sysMenu, Rect{100, 100, 300, 250});
    pump();
    clearJournal();
    press(Point{150, 110});  // caption
    inputMouseMove(Point{180, 130});
    inputMouseButton(button::left, false);
    pump();
    Rect r;
    winRect(w, r);
    // The pointer moved by (30, 20), and all four edges moved by the same amount.
    EXPECT_EQ(r, (Rect{130, 120, 330, 270}));
    EXPECT_EQ(ids(w, {msg::enterSizeMove, msg::exitSizeMove}),
              (std::vector<uint32_t>{msg::enterSizeMove, msg::exitSizeMove}));

    // The right and bottom edges are exclusive, so the last pixel inside is one less. From (329,
    // 269) to (349, 279) the drag is (20, 10), which moves 330 to 350 and 270 to 280.
    press(Point{r.right - 1, r.bottom - 1});  // bottom right corner
    inputMouseMove(Point{r.right + 19, r.bottom + 9});
    inputMouseButton(button::left, false);
    pump();
    winRect(w, r);
    EXPECT_EQ(r, (Rect{130, 120, 350, 280}));

    press(Point{r.left, 200});  // left edge, dragged far right: the width stops at the minimum
    inputMouseMove(Point{r.left + 500, 200});
    inputMouseButton(button::left, false);
    pump();
    winRect(w, r);
    EXPECT_EQ(r.width(), sysMetric(sm::cxMinTrack));
    // Only the dragged edge gives way: the right edge stays at 350 although the pointer went
    // beyond it.
    EXPECT_EQ(r.right, 350);

    press(Point{200, 125});  // Escape puts the window back
    inputMouseMove(Point{260, 160});
    inputKeyPress(vk::escape);
    inputMouseButton(button::left, false);
    pump();
    Rect after;
    winRect(w, after);
    EXPECT_EQ(after, r);
}

TEST_F(NonClientTest, CloseButtonClosesOnlyWhenReleasedOverIt)
{
    Win w = make(0, ws::popup | ws::visible | ws::caption | ws::sysMenu, Rect{0, 0, 200, 100});
    pump();
    Rect r;
    winRect(w, r);
    Point closeAt{r.right - 10, r.top + 10};
    // Makes sure the point really is on the close button, as otherwise the window surviving the
    // first release would prove nothing.
    ASSERT_EQ(msgSend(w, msg::ncHitTest, 0, longFromPoint(closeAt)), hit::close);
    press(closeAt);
    inputMouseMove(Point{50, 50});
    inputMouseButton(button::left, false);
    pump();
    EXPECT_TRUE(winIsWindow(w));
    press(closeAt);
    inputMouseButton(button::left, false);
    pump();
    EXPECT_FALSE(winIsWindow(w));
}

TEST_F(NonClientTest, MenuBarStripBelongsToTheMenuLayer)
{
    // The callbacks below refer to these locals, so the default services are put back before the
    // test ends.
    int painted = 0, pressed = 0;
    Point pressedAt;
    Services menus;
    menus.menuBarHeight = [](Win, int32_t) { return 18; };
    menus.paintMenuBar = [&](Win, Dc&, const Rect& bar) {
        painted++;
        EXPECT_EQ(bar.height(), 18);
    };
    menus.pressMenuBar = [&](Win, Point p, uint32_t id) {
        pressed++;
        pressedAt = p;
        EXPECT_EQ(id, msg::ncLButtonDown);
    };
    setServices(menus);
    Win w = make(0, ws::popup | ws::visible | ws::caption | ws::sysMenu, Rect{0, 0, 200, 100});
    EXPECT_TRUE(winSetMenuBar(w, true));
    EXPECT_TRUE(winHasMenuBar(w));
    Point o = winClientToScreen(w, Point{0, 0});
    // The frame is 3 pixels and the caption 20, which makes 23; the strip's 18 pixels come below
    // that. The strip thus covers y from 23 to 41, where the hit test and the click at y = 30
    // land.
    EXPECT_EQ(o, (Point{3, 23 + 18}));
    EXPECT_EQ(msgSend(w, msg::ncHitTest, 0, longFromPoint(Point{50, 30})), hit::menu);
    pump();
    EXPECT_GE(painted, 1);
    inputClick(Point{50, 30});
    pump();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(pressedAt, (Point{50, 30}));
    winSetMenuBar(w, false);
    EXPECT_EQ(winClientToScreen(w, Point{0, 0}), (Point{3, 23}));
    setServices(Services{});
    // A sizing frame adds 4 on each side and the caption 20 more on top: -4 - 20 = -24.
    EXPECT_EQ(winRectForClient(Rect{0, 0, 100, 50}, ws::caption | ws::thickFrame, 0), (Rect{-4, -24, 104, 54}));
    // Border 1 and client edge 2 make 3 on each side; the last argument, the strip's height, goes
    // on top only: -3 - 18 = -21.
    EXPECT_EQ(winRectForClient(Rect{0, 0, 100, 50}, ws::border, wsx::clientEdge, 18), (Rect{-3, -21, 103, 53}));
}

TEST_F(NonClientTest, CaretHidesByCountShowsInScreenPicturesAndGoesWithItsWindow)
{
    Win w = top(Rect{10, 10, 60, 60});
    pump();
    EXPECT_FALSE(caretShow(w));  // no caret yet
    ASSERT_TRUE(caretCreate(w, 2, 10));
    EXPECT_FALSE(caretIsShown());  // a new caret starts hidden
    caretSetPos(Point{5, 5});
    caretShow(w);
    EXPECT_TRUE(caretIsShown());
    // Hides add up: after two of them one show is not enough and the second brings the caret back.
    // Window 0 stands for whichever window owns the caret.
    caretHide(0);
    caretHide(0);
    caretShow(0);
    EXPECT_FALSE(caretIsShown());
    caretShow(0);
    EXPECT_TRUE(caretIsShown());
    Color bg = sysColor(sys::window);
    auto screen = displayCompose();
    // Client (5, 5) is screen (15, 15), and the caret is 2 wide, so x = 18 below is already
    // outside it. The mask drops the high byte that ~ also flips.
    EXPECT_EQ(toColor(screen->get(15, 15)), Color(~bg & 0xFFFFFF));  // inverted at the caret
    EXPECT_EQ(toColor(screen->get(18, 15)), bg);
    EXPECT_EQ(toColor(displayWindowSurface(w)->get(5, 5)), bg);  // never in the window's own pixels
    Point p;
    ASSERT_TRUE(caretGetPos(p));
    EXPECT_EQ(p, (Point{5, 5}));
    Win other = top(Rect{100, 10, 150, 60});
    EXPECT_FALSE(caretHide(other));  // only the owner (or 0) names the caret
    winDestroy(w);
    EXPECT_EQ(caretOwner(), 0u);
    // Destroying the owner has already removed the caret, so there is none left to destroy.
    EXPECT_FALSE(caretDestroy());
}

TEST_F(NonClientTest, AWindowInFrontCoversTheCaretOfOneBehindIt)
{
    Win w = top(Rect{10, 10, 60, 60});
    ASSERT_TRUE(caretCreate(w, 2, 10));
    caretSetPos(Point{5, 5});
    caretShow(w);
    // A popup opened over the caret's place, as a menu is: the caret stays under it.
    Win popup = top(Rect{12, 12, 40, 40});
    // Only the stacking order changes here. The popup covers 12 to 40 both ways and so the whole
    // caret, which spans x 15 to 17 and y 15 to 25.
    winSetPos(popup, 0, 0, 0, 0, 0, swp::noMove | swp::noSize);
    pump();
    const Color bg = sysColor(sys::window);
    auto screen = displayCompose();
    EXPECT_EQ(toColor(screen->get(15, 15)), bg);
    EXPECT_TRUE(detail::caretScreenArea().empty());
    // Moved away, it shows the caret again.
    winSetPos(popup, 0, 100, 100, 0, 0, swp::noSize | swp::noZOrder);
    pump();
    screen = displayCompose();
    EXPECT_EQ(toColor(screen->get(15, 15)), Color(~bg & 0xFFFFFF));
    winDestroy(popup);
    winDestroy(w);
}

TEST_F(NonClientTest, CursorClipHoldsMovesAndScreenContextReadsTheScreen)
{
    Win w = top(Rect{0, 0, 50, 50});
    pump();
    Dc* dc = winGetDc(w);
    Handle red = createSolidBrush(rgb(255, 0, 0));
    dc->fillRect(Rect{0, 0, 10, 10}, red);
    deleteObject(red);
    winReleaseDc(w, dc);
    Dc* screen = winGetDc(0);
    ASSERT_NE(screen, nullptr);
    // Window 0 gives the whole screen: (5, 5) shows the red just drawn in the window, and (60, 60)
    // lies outside the window, on the desktop.
    EXPECT_EQ(screen->getPixel(5, 5), rgb(255, 0, 0));
    EXPECT_EQ(screen->getPixel(60, 60), sysColor(sys::background));
    EXPECT_TRUE(winReleaseDc(0, screen));

    Rect clip{100, 100, 200, 200};
    cursorSetClip(&clip);
    EXPECT_EQ(cursorPos(), (Point{100, 100}));  // brought inside at once
    inputMouseMove(Point{500, 10});
    // Each axis is held by itself, and the right edge is exclusive: x 500 becomes 199, y 10
    // becomes 100.
    EXPECT_EQ(cursorPos(), (Point{199, 100}));
    Rect got;
    EXPECT_TRUE(cursorClip(got));
    cursorSetClip(nullptr);
    EXPECT_FALSE(cursorClip(got));
    inputMouseMove(Point{500, 10});
    EXPECT_EQ(cursorPos(), (Point{500, 10}));
}

}  // namespace
