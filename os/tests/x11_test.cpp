// The X11 display driver, against a private Xvfb: pixels on the X server
// match the headless pictures, a person's keys and clicks (sent through the
// XTEST extension) arrive as the same messages as injected input, the
// desktop's resizes and close requests reach the windows, and a display that
// cannot be reached or goes away leaves the headless display in charge.
// Without Xvfb the tests that need it are skipped.
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>

#include "os/caret.h"
#include "os/clipboard.h"
#include "os/display.h"
#include "os/objects.h"
#include "os/png.h"
#include "os/x11display.h"
#include "os/x11driver.h"
#include "wm_fixture.h"
#include "xvfb.h"

using namespace os;
using wmtest::WmTest;

namespace {

// One server serves every test of X11Test. It stays null when none could be started; SetUp then
// skips the test with the reason kept in g_why, and TearDown does nothing.
xtest::PrivateXServer* g_server = nullptr;
std::string g_why;

// The test's own connection: it plays the person and the window manager.
class Peer {
public:
    explicit Peer(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr))
    {
        // The root window of the first screen. Faked pointer positions are counted from its
        // corner, so they are screen coordinates.
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~Peer() { xcb_disconnect(c_); }
    bool ok() const { return !xcb_connection_has_error(c_); }
    xcb_connection_t* c() const { return c_; }

    // Waits until the server has handled what this connection sent.
    void settle() { free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    // Answers the X window that has the keyboard, or 0 when no reply comes. The reply is a heap
    // block that belongs to the caller, here as in the other queries, hence the free.
    xcb_window_t focus()
    {
        auto* r = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
        xcb_window_t f = r ? r->focus : 0;
        free(r);
        return f;
    }

    // The 0 passed to the request lets the server create a name nobody has used yet, so this also
    // works on a bare server where no desktop has registered its atoms.
    xcb_atom_t atom(const char* name)
    {
        auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(strlen(name)), name), nullptr);
        xcb_atom_t a = r ? r->atom : 0;
        free(r);
        return a;
    }

    // The key code whose first keysym is sym (0: none), and its keysyms.
    uint8_t keycodeOf(uint32_t sym)
    {
        const xcb_setup_t* s = xcb_get_setup(c_);
        // Both ends of the range count. Codes 8 to 255, for example, make 248.
        uint8_t n = uint8_t(s->max_keycode - s->min_keycode + 1);
        auto* r = xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, s->min_keycode, n), nullptr);
        uint8_t found = 0;
        if (r) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
            // The reply is one flat array with keysyms_per_keycode entries per key, and the first
            // entry of each group is the unshifted symbol. With 7 entries per key and a lowest
            // code of 8, k = 30 reads entry 210 and stands for code 38. Shifted symbols are not
            // looked at, so a letter must be asked for in lower case.
            for (int k = 0; k < n && !found; k++)
                if (syms[k * r->keysyms_per_keycode] == sym)
                    found = uint8_t(s->min_keycode + k);
        }
        free(r);
        return found;
    }

    // Presses and releases are separate calls so that a test can hold Shift while it types another
    // key.
    void key(uint8_t code, bool down) { fake(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, 0, 0); }
    void button(uint8_t b, bool down) { fake(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, b, 0, 0); }
    // A detail of 0 makes the motion absolute; x and y are then a place on the root window and not
    // a step from the last one.
    void motion(int16_t x, int16_t y) { fake(XCB_MOTION_NOTIFY, 0, x, y); }
    void click(uint8_t b)
    {
        button(b, true);
        button(b, false);
    }

    // The size is set from outside, as a desktop would do it, and settle makes sure the server has
    // applied it on return. Our side still learns of it later, from an event, so callers go on to
    // wait with runUntil.
    void resize(xcb_window_t w, uint32_t width, uint32_t height)
    {
        // The values must stand in the order of the mask bits, width before height.
        uint32_t v[] = {width, height};
        xcb_configure_window(c_, w, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, v);
        settle();
    }

    // What a window manager sends when the user closes a window.
    void askToClose(xcb_window_t w)
    {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = atom("WM_PROTOCOLS");
        ev.data.data32[0] = atom("WM_DELETE_WINDOW");
        // With an empty event mask the server hands the event to the client that created the
        // window, which is the display driver.
        xcb_send_event(c_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
        settle();
    }

    // For a window that is gone the server answers with an error, and the reply is null. This asks
    // the server itself, not our side's idea of the window.
    bool exists(xcb_window_t w)
    {
        auto* r = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        bool there = r != nullptr;
        free(r);
        return there;
    }

private:
    // All faked input passes through here. The position matters for motion only; keys and buttons
    // act where the focus and the pointer are. The flush sends the request off but does not wait
    // for its effect, so a test has to wait for the resulting messages.
    void fake(uint8_t type, uint8_t detail, int16_t x, int16_t y)
    {
        xcb_test_fake_input(c_, type, detail, XCB_CURRENT_TIME, root_, x, y, 0);
        xcb_flush(c_);
    }

    // Owned: opened by the constructor, closed by the destructor.
    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
};

// The input messages a window got, as (number, word, long).
std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>> inputOf(const std::vector<wmtest::Rec>& recs, Win w)
{
    // The order of arrival is kept, so comparing two of these lists also compares the sequence.
    // Paint, focus and other messages are left out because they may differ between two displays
    // without the input being different.
    std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>> out;
    for (const auto& r : recs)
        if (r.win == w &&
            ((r.id >= msg::mouseFirst && r.id <= msg::mouseLast) || (r.id >= msg::keyFirst && r.id <= msg::keyLast)))
            out.emplace_back(r.id, r.wp, r.lp);
    return out;
}

// Draws a little of everything: frame and caption by default, then shapes and text.
void paintSample(Win w)
{
    // Must run while the window handles its paint message, since paintBegin and paintEnd bracket
    // the drawing. The same calls run on both displays, which is what makes the pictures
    // comparable.
    PaintInfo pi;
    Dc* dc = paintBegin(w, pi);
    Rect c;
    winClientRect(w, c);
    Handle bg = createSolidBrush(rgb(240, 230, 200)), fg = createSolidBrush(rgb(20, 90, 160));
    Handle pen = createPen(0, 3, rgb(200, 30, 30));
    dc->fillRect(c, bg);
    dc->selectObject(fg);
    dc->selectObject(pen);
    dc->ellipse(Rect{10, 10, 120, 80});
    // The line runs from the lower left to the upper right corner, so it crosses every row of the
    // client area and a row that is lost or shifted shows up.
    dc->moveTo(0, c.bottom - 1);
    dc->lineTo(c.right, 0);
    dc->setTextColor(rgb(0, 0, 0));
    dc->textOut(20, 100, U"Zarvo X11 \u00e4\u00df");
    paintEnd(w, pi);
    // Deleted after paintEnd, because fg and pen are still selected in the dc until then.
    deleteObject(bg);
    deleteObject(fg);
    deleteObject(pen);
}

// Fixture for tests against a real X server. The server lives as long as the suite, while the
// display connection and the peer belong to a single test: a test calls openX itself, at the point
// where it wants to leave the headless display, and TearDown returns to headless.
class X11Test : public WmTest {
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the one of the base class, so the base has to be called by
        // hand; without it the window classes that make uses would not be registered.
        WmTest::SetUpTestSuite();
        g_server = new xtest::PrivateXServer;
        if (!g_server->start(1280, 1024, g_why)) {
            delete g_server;
            g_server = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        // The driver lets go of the server before the server is ended, so that this does not look
        // like a lost connection.
        displayStop();
        delete g_server;
        g_server = nullptr;
    }

    // Does not call WmTest::SetUp, which would switch to the test clock; it repeats the clearing
    // steps of that function instead.
    void SetUp() override
    {
        if (!g_server)
            GTEST_SKIP() << "no private X server: " << g_why;
        // Real time: the waits below end when the X server's events arrive.
        clearJournal();
        setHook(nullptr);
        peer = std::make_unique<Peer>(g_server->display());
        // A failure here keeps the test body from running, but TearDown still runs.
        ASSERT_TRUE(peer->ok());
    }

    void TearDown() override
    {
        // TearDown runs after a skipped SetUp too, and then there is nothing to clear.
        if (!g_server)
            return;
        // The order matters: the base class first drops the hook and destroys the windows while
        // the display is still connected, then the driver stops, and the test's own connection
        // goes last.
        WmTest::TearDown();
        displayStop();
        peer.reset();
    }

    // Assertions that return need a void function, which is why this answers nothing. A failure
    // ends just this helper and marks the test as failed.
    static void openX()
    {
        std::string why;
        ASSERT_TRUE(x11Open(g_server->display().c_str(), why)) << why;
        ASSERT_EQ(displayDriverName(), "x11");
    }

    // Runs messages as a program's loop does (keys translated) until done
    // answers true; false when that takes more than a few seconds.
    template <class Done>
    static bool runUntil(Done done, uint32_t ms = 5000)
    {
        // The limit counts on real time, which SetUp leaves in force.
        uint64_t end = clockMs() + ms;
        for (;;) {
            Msg m;
            // The queue is emptied before done is asked, so done sees the journal with everything
            // that has arrived so far. Unlike pump, this loop translates keys, so tests that
            // expect character messages have to use it.
            while (msgPeek(m)) {
                msgTranslate(m);
                msgDispatch(m);
            }
            if (done())
                return true;
            // Checked after done, so the condition is asked at least once, even with a limit of 0.
            if (clockMs() >= end)
                return false;
            // The wait is short because a condition may come true on the server, such as a change
            // of focus, without putting a message in our queue.
            msgWait(50);
        }
    }

    // Runs what is queued, then lets the display catch up and the X server
    // take it all.
    static void settle()
    {
        // Painting has to come first: the pixels must be drawn before the display can pass them
        // on, and the round trip then makes sure the server has them before a test reads its
        // picture.
        pump();
        Msg m;
        msgPeek(m, 0, 0, 0, peek::keep);  // every look at the queue brings the display up to date
        x11RoundTrip();
    }

    // A window shown on the X display, and the server's focus on it.
    static Win shownWindow(Peer& p, uint32_t style, Rect r)
    {
        Win w = make(0, style | ws::visible, r);
        // Waits for the focus as well as for the X window, because faked keys go to whichever
        // window has the focus. The peer must be connected to the server the display was opened
        // on, or the focus never matches.
        bool up = runUntil([&] { return x11WindowOf(w) && p.focus() == x11WindowOf(w); });
        EXPECT_TRUE(up) << "the X window did not show";
        settle();
        return w;
    }
    Win shownWindow(uint32_t style, Rect r) { return shownWindow(*peer, style, r); }

    // Paints a window on the headless display, then on the X display opened
    // by open, and compares the X server's picture of it with the headless
    // one. Answers the window on the X display.
    static Win samePixelsAsHeadless(const std::function<void()>& open, Peer& p, Rect place)
    {
        // The hook captures nothing and stays in force after this function returns, so the window
        // on the X display can repaint itself later in the test. The fixture removes it.
        setHook([](Win w, uint32_t id, uintptr_t, intptr_t) -> std::optional<intptr_t> {
            if (id != msg::paint)
                return std::nullopt;
            paintSample(w);
            return 0;
        });
        Win headless = make(0, ws::overlappedWindow | ws::visible, place);
        pump();
        // Taken by value, because the window it belongs to is destroyed on the next line.
        Surface expected = *displayWindowSurface(headless);
        winDestroy(headless);
        // Opened only now, so that the expected picture was surely drawn by the headless display
        // and its window is gone before the second one appears at the same place.
        open();
        Win w = shownWindow(p, ws::overlappedWindow, place);
        SurfaceRef shown = x11WindowPicture(w);
        // An assertion that returns cannot be used in a function with a result, hence the check
        // and the separate return.
        EXPECT_TRUE(shown);
        if (!shown)
            return w;
        EXPECT_EQ(shown->width(), expected.width());
        EXPECT_EQ(shown->height(), expected.height());
        int wrong = 0;
        // The mask leaves the top byte out, as it holds no colour. The counter goes up for
        // differing pixels only, so the first three are reported one by one and the total is
        // checked at the end; a wholly wrong picture does not flood the log.
        for (int32_t y = 0; y < expected.height(); y++)
            for (int32_t x = 0; x < expected.width(); x++)
                if ((shown->get(x, y) ^ expected.get(x, y)) & 0xFFFFFF && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << shown->get(x, y) << " instead of "
                                  << expected.get(x, y);
        EXPECT_EQ(wrong, 0);
        return w;
    }

    // Null in a skipped test; made in SetUp and dropped at the end of TearDown.
    std::unique_ptr<Peer> peer;
};

TEST_F(X11Test, AWindowShowsTheSamePixelsAsOnTheHeadlessDisplay)
{
    Win w = samePixelsAsHeadless([] { openX(); }, *peer, Rect{40, 50, 340, 250});
    // A caret shows on the X display (inverted), and goes when hidden.
    caretCreate(w, 2, 12);
    caretSetPos(Point{200, 20});
    caretShow(w);
    settle();
    // The caret is placed in client coordinates, but the pictures cover the whole window with its
    // frame. With the window at 40,50 and a client area that began at 44,72, the client point
    // 200,20 would be 244,92 on the screen and 204,42 in the picture.
    Point at = winClientToScreen(w, Point{200, 20});
    Rect wr;
    winRect(w, wr);
    Point local{at.x - wr.left, at.y - wr.top};
    // The window's own surface is expected to stay free of the caret, which appears in the X
    // server's picture alone. A background pixel of 0xF0E6C8 must therefore show there as
    // 0x0F1937, and as itself again once the caret is hidden.
    Pixel under = displayWindowSurface(w)->get(local.x, local.y);
    EXPECT_EQ(x11WindowPicture(w)->get(local.x, local.y) & 0xFFFFFF, (under ^ 0xFFFFFF) & 0xFFFFFF);
    caretHide(w);
    settle();
    EXPECT_EQ(x11WindowPicture(w)->get(local.x, local.y) & 0xFFFFFF, under & 0xFFFFFF);
    caretDestroy();
}

// Arcs, pies and chords as the X server shows them: each shape's part is
// where its rays put it, and the rest of its box is untouched.
TEST_F(X11Test, ArcsPiesAndChordsShowOnTheXDisplay)
{
    setHook([](Win w, uint32_t id, uintptr_t, intptr_t) -> std::optional<intptr_t> {
        if (id != msg::paint)
            return std::nullopt;
        PaintInfo pi;
        Dc* dc = paintBegin(w, pi);
        Rect c;
        winClientRect(w, c);
        Handle white = createSolidBrush(rgb(255, 255, 255)), red = createSolidBrush(rgb(255, 0, 0)),
               blue = createSolidBrush(rgb(0, 0, 255)), pen = createPen(PenSolid, 2, rgb(0, 0, 0));
        dc->fillRect(c, white);
        dc->selectObject(pen);
        dc->selectObject(red);
        // The two points only give directions from the centre of the box, here 60,60, and may lie
        // outside it. The outline runs counterclockwise from the first ray to the second: from
        // east to north.
        dc->pie(Rect{10, 10, 110, 110}, Point{200, 60}, Point{60, -100});  // upper right quarter
        dc->selectObject(blue);
        // From the west point counterclockwise to the east point, which passes through the bottom
        // of the circle around 180,60.
        dc->chord(Rect{130, 10, 230, 110}, Point{130, 60}, Point{230, 60});  // lower half
        // From north counterclockwise to south around 300,60, so by way of the west.
        dc->arc(Rect{250, 10, 350, 110}, Point{300, 0}, Point{300, 120});    // left half, outline only
        // Stock objects take the place of the test's own pen and brush, so that none of the
        // objects deleted below is still selected.
        dc->selectObject(stockObject(StockBlackPen));
        dc->selectObject(stockObject(StockWhiteBrush));
        paintEnd(w, pi);
        deleteObject(white);
        deleteObject(red);
        deleteObject(blue);
        deleteObject(pen);
        return 0;
    });
    openX();
    Win w = shownWindow(ws::overlappedWindow, Rect{60, 60, 460, 260});
    settle();
    SurfaceRef shown = x11WindowPicture(w);
    ASSERT_TRUE(shown);
    Rect wr;
    winRect(w, wr);
    const Point o0 = winClientToScreen(w, Point{0, 0});
    const Point o{o0.x - wr.left, o0.y - wr.top};
    // Takes the client coordinates used in the paint code and adds the offset of the client area
    // within the window picture, so the checks can use the numbers of the drawing calls.
    auto at = [&](int32_t x, int32_t y) { return shown->get(o.x + x, o.y + y) & 0xFFFFFF; };
    // When this variable names a directory, the picture is also written there to be looked at. The
    // result of the test does not depend on it: a failed encoding or a file that cannot be opened
    // is passed over.
    if (const char* dir = std::getenv("ZV_TEST_TMP")) {
        std::vector<uint8_t> rows(size_t(shown->width()) * size_t(shown->height()) * 3), png;
        for (int32_t y = 0; y < shown->height(); y++)
            for (int32_t x = 0; x < shown->width(); x++) {
                Pixel p = shown->get(x, y);
                uint8_t* d = &rows[(size_t(y) * size_t(shown->width()) + size_t(x)) * 3];
                // The low byte is blue, so writing the bytes from the low end up gives the blue,
                // green, red order the encoder is told to expect. Red, 0xFF0000, becomes 0, 0,
                // 255.
                d[0] = uint8_t(p), d[1] = uint8_t(p >> 8), d[2] = uint8_t(p >> 16);
            }
        if (pngEncode(uint32_t(shown->width()), uint32_t(shown->height()), PngBgr24, rows.data(), shown->width() * 3,
                      nullptr, png) == PngOk)
            if (FILE* f = std::fopen((std::string(dir) + "/arcs.png").c_str(), "wb")) {
                std::fwrite(png.data(), 1, png.size(), f);
                std::fclose(f);
            }
    }
    const uint32_t white = 0xFFFFFF, red = 0xFF0000, blue = 0x0000FF, black = 0;
    // The pie: filled in its quarter, outlined along both rays, nothing elsewhere.
    EXPECT_EQ(at(80, 40), red);
    // One point in each of the other three quarters: upper left, lower left and lower right. If
    // the pie ran the other way round, these would be red and the point above white.
    EXPECT_EQ(at(30, 40), white);
    EXPECT_EQ(at(30, 80), white);
    EXPECT_EQ(at(80, 80), white);
    // 25 pixels from the centre, well inside the circle, so it is the straight edge that is hit
    // and not the curve.
    EXPECT_EQ(at(85, 60), black);  // the ray to the east
    EXPECT_EQ(at(60, 30), black);  // the ray to the north
    // The chord: the lower half, closed by the diameter.
    EXPECT_EQ(at(180, 90), blue);
    EXPECT_EQ(at(180, 30), white);
    EXPECT_EQ(at(160, 60), black);
    // The arc: the left half of the outline only.
    EXPECT_EQ(at(250, 60), black);
    // The rightmost column of the box, since its right edge of 350 is not part of it. A full
    // circle would have put the pen here.
    EXPECT_EQ(at(349, 60), white);
    // The centre stays white although the blue brush is still selected: an arc is not filled.
    EXPECT_EQ(at(300, 60), white);
    winDestroy(w);
}

TEST_F(X11Test, WithoutSharedMemoryThePixelsGoInPlainRequests)
{
    // A server that cannot share memory (as one on another machine) and takes
    // only small requests: the pixels go in bands of rows.
    xtest::PrivateXServer plain;
    std::string why;
    // Without BIG-REQUESTS a request ends at 65535 units of 4 bytes, 262,140 bytes. The 700 by 500
    // window below needs 1,400,000 bytes at 4 bytes a pixel, so its picture takes at least six
    // requests.
    ASSERT_TRUE(plain.start(1024, 768, why, {"-extension", "MIT-SHM", "-extension", "BIG-REQUESTS"})) << why;
    Peer p(plain.display());
    samePixelsAsHeadless(
        [&] {
            std::string e;
            ASSERT_TRUE(x11Open(plain.display().c_str(), e)) << e;
        },
        p, Rect{10, 10, 710, 510});
    // Done here and not left to TearDown, because this test's server ends with the function. The
    // windows and the driver must let go of it first.
    wmtest::destroyTopWindows();
    displayStop();
}

TEST_F(X11Test, KeysAndClicksFromThePersonArriveAsInjectedInputDoes)
{
    openX();
    Win w = shownWindow(ws::popup, Rect{100, 100, 300, 260});
    // Looked up and not written as numbers, because key codes depend on the server's keyboard
    // layout.
    uint8_t a = peer->keycodeOf('a'), b = peer->keycodeOf('b'), shift = peer->keycodeOf(0xFFE1);  // Shift_L
    ASSERT_TRUE(a && b && shift);
    clearJournal();
    peer->motion(150, 150);
    peer->click(1);
    peer->key(a, true);
    peer->key(a, false);
    peer->key(shift, true);
    peer->key(b, true);
    peer->key(b, false);
    peer->key(shift, false);
    peer->motion(200, 180);
    peer->click(3);
    peer->click(4);  // the wheel, one notch away from the user
    // The wheel is the last thing sent and events arrive in order, so once it is here all the
    // earlier input is too.
    ASSERT_TRUE(runUntil([&] { return !recsOf(w, msg::mouseWheel).empty(); }));
    auto fromX = inputOf(records(), w);

    // The window itself lives on and is now shown by the headless display, so both halves of the
    // test use the same window at the same place.
    displayStop();
    // Moves the pointer away first, so that the move to 150,150 is a real change as it was on the
    // X display. The messages this causes are cleared before the second recording starts.
    inputMouseMove(Point{0, 0});
    pump();
    clearJournal();
    inputMouseMove(Point{150, 150});
    inputMouseButton(button::left, true);
    inputMouseButton(button::left, false);
    inputKeyPress('A');
    inputKey(vk::shift, true);
    inputKeyPress('B');
    inputKey(vk::shift, false);
    inputMouseMove(Point{200, 180});
    inputMouseButton(button::right, true);
    inputMouseButton(button::right, false);
    inputMouseWheel(120);
    ASSERT_TRUE(runUntil([&] { return !recsOf(w, msg::mouseWheel).empty(); }));
    auto injected = inputOf(records(), w);

    // Compares the parameters as well as the message numbers, so positions, key states and the
    // order must agree too.
    EXPECT_EQ(fromX, injected);
    std::vector<uint32_t> chars;
    for (const auto& [id, wp, lp] : fromX)
        if (id == msg::character)
            chars.push_back(uint32_t(wp));
    EXPECT_EQ(chars, (std::vector<uint32_t>{'a', 'B'}));
}

TEST_F(X11Test, KeysTypeTheCharactersOfTheServersLayoutInTheOsCharacterSet)
{
    // Dead keys compose through the table of the locale's name.
    std::string savedAll = std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "";
    setenv("LC_ALL", "C", 1);
    openX();
    // The variable matters just while the display is opened. It is put back at once so that later
    // tests see the environment they started with; an empty value counts as unset.
    if (savedAll.empty())
        unsetenv("LC_ALL");
    else
        setenv("LC_ALL", savedAll.c_str(), 1);
    Win w = shownWindow(ws::popup, Rect{100, 100, 300, 260});
    uint8_t key = peer->keycodeOf(';'), dead = peer->keycodeOf('\''), e = peer->keycodeOf('e');
    uint8_t shift = peer->keycodeOf(0xFFE1);
    ASSERT_TRUE(key && dead && e && shift);
    // The layout changes while the program runs: one key now gives a-umlaut
    // (shifted: Omega), another is a dead acute accent.
    struct Saved {
        uint8_t code;
        std::vector<xcb_keysym_t> syms;
    };
    // The server is shared by the whole suite, so the old symbols of both keys are kept and put
    // back further down.
    std::vector<Saved> saved;
    for (uint8_t code : {key, dead}) {
        auto* m = xcb_get_keyboard_mapping_reply(peer->c(), xcb_get_keyboard_mapping(peer->c(), code, 1), nullptr);
        ASSERT_TRUE(m);
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(m);
        saved.push_back(Saved{code, std::vector<xcb_keysym_t>(syms, syms + m->keysyms_per_keycode)});
        free(m);
    }
    // Two symbols per key: the plain one, then the one with Shift.
    xcb_keysym_t umlaut[] = {0x00E4, 0x07D9}, acute[] = {0xFE51, 0xFE51};  // adiaeresis, Greek_OMEGA, dead_acute
    xcb_change_keyboard_mapping(peer->c(), 1, key, 2, umlaut);
    xcb_change_keyboard_mapping(peer->c(), 1, dead, 2, acute);
    peer->settle();
    clearJournal();
    for (auto [code, withShift] : {std::pair{key, false}, {key, true}, {dead, false}, {e, false}}) {
        if (withShift)
            peer->key(shift, true);
        peer->key(code, true);
        peer->key(code, false);
        if (withShift)
            peer->key(shift, false);
    }
    // Four strokes, one of them with Shift held, make five releases. Waiting for the last release
    // means every character has been produced.
    bool done = runUntil([&] { return ids(w, {msg::keyUp}).size() >= 5; });
    // Restored before the result is asserted, so that a timeout cannot leave the changed layout to
    // the tests that follow.
    for (Saved& k : saved)
        xcb_change_keyboard_mapping(peer->c(), 1, k.code, uint8_t(k.syms.size()), k.syms.data());
    peer->settle();
    ASSERT_TRUE(done);
    std::vector<uint32_t> chars;
    for (const auto& r : recsOf(w, msg::character))
        chars.push_back(uint32_t(r.wp));
    // Four strokes give three characters: the dead accent types nothing by itself and joins the
    // following e into 0xE9.
    EXPECT_EQ(chars, (std::vector<uint32_t>{0xE4, '?', 0xE9}));  // the code page has no Omega
    auto downs = recsOf(w, msg::keyDown);
    ASSERT_FALSE(downs.empty());
    // The first stroke typed a-umlaut, yet its virtual key is still the one of the semicolon's
    // place.
    EXPECT_EQ(downs[0].wp, uintptr_t(vk::oem1));  // named by where the key sits
}

TEST_F(X11Test, ResizingTheXWindowResizesOursAndRepaintsOnlyWhatBecameVisible)
{
    // The hook refers to this local. That holds because TearDown removes the hook before it does
    // anything that could send a paint message.
    std::vector<Region> painted;
    setHook([&](Win w, uint32_t id, uintptr_t, intptr_t) -> std::optional<intptr_t> {
        if (id != msg::paint)
            return std::nullopt;
        // Read before paintSample, whose paintBegin starts the painting and takes over the update
        // region. The false asks for the region without erasing.
        Region u;
        winUpdateRgn(w, u, false);
        painted.push_back(u);
        paintSample(w);
        return 0;
    });
    openX();
    Win w = shownWindow(ws::popup, Rect{100, 100, 300, 250});
    painted.clear();
    clearJournal();
    peer->resize(x11WindowOf(w), 260, 200);
    ASSERT_TRUE(runUntil([&] { return !painted.empty(); }));
    Rect r;
    winRect(w, r);
    // The position stays and the far corner follows the new size: 100 + 260 and 100 + 200.
    EXPECT_EQ(r, (Rect{100, 100, 360, 300}));
    auto sizes = recsOf(w, msg::size);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].lp, makeLong(260, 200));
    // What is left is an L shape: the strip to the right of 200 and the strip below 150.
    Region fresh(Rect{0, 0, 260, 200});
    fresh.subtract(Rect{0, 0, 200, 150});
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_TRUE(painted[0] == fresh);
    settle();
    SurfaceRef shown = x11WindowPicture(w);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->width(), 260);
    // One point in the newly shown part and one in the old part, which was not repainted and must
    // have kept its pixels.
    EXPECT_EQ(shown->get(250, 190) & 0xFFFFFF, displayWindowSurface(w)->get(250, 190) & 0xFFFFFF);
    EXPECT_EQ(shown->get(5, 5) & 0xFFFFFF, displayWindowSurface(w)->get(5, 5) & 0xFFFFFF);

    // Shrinking uncovers nothing: the window takes the size without painting.
    painted.clear();
    peer->resize(x11WindowOf(w), 150, 100);
    // Two, because the journal still holds the size message of the growth.
    ASSERT_TRUE(runUntil([&] { return recsOf(w, msg::size).size() == 2; }));
    settle();
    winRect(w, r);
    EXPECT_EQ(r, (Rect{100, 100, 250, 200}));
    EXPECT_TRUE(painted.empty());
}

TEST_F(X11Test, TheWindowManagersCloseRequestSendsTheCloseMessage)
{
    // While this is true the hook answers the close message itself, so the window survives the
    // request and can be asked again.
    bool keep = true;
    setHook([&](Win, uint32_t id, uintptr_t, intptr_t) -> std::optional<intptr_t> {
        if (id == msg::close && keep)
            return 0;
        return std::nullopt;
    });
    openX();
    Win w = shownWindow(ws::overlappedWindow, Rect{60, 60, 360, 260});
    xcb_window_t xw = x11WindowOf(w);
    clearJournal();
    peer->askToClose(xw);
    ASSERT_TRUE(runUntil([&] { return !recsOf(w, msg::close).empty(); }));
    // The request comes in as the system command for closing, and the default handling of that
    // command sends the close message. A program can thus step in at either point.
    EXPECT_EQ(ids(w, {msg::sysCommand, msg::close}), (std::vector<uint32_t>{msg::sysCommand, msg::close}));
    EXPECT_EQ(recsOf(w, msg::sysCommand)[0].wp, sc::close);

    // Behind a modal window (disabled) the request waits for that one.
    winEnable(w, false);
    clearJournal();
    peer->askToClose(xw);
    x11RoundTrip();  // the request is read before the answer to this
    settle();
    EXPECT_TRUE(recsOf(w, msg::close).empty());

    // Taken as it comes, the request ends the window, and its X window goes.
    winEnable(w, true);
    // The hook now lets the message through to the default procedure, which destroys the window.
    keep = false;
    peer->askToClose(xw);
    ASSERT_TRUE(runUntil([&] { return !winIsWindow(w); }));
    // Lets the driver pass the destruction on before the server is asked about the X window.
    settle();
    EXPECT_FALSE(peer->exists(xw));
}

TEST_F(X11Test, TheDesktopSeesTitlesAndMinimumSizesAndItsMinimisingAndFocusReachTheWindow)
{
    setHook([](Win, uint32_t id, uintptr_t, intptr_t lp) -> std::optional<intptr_t> {
        if (id != msg::getMinMaxInfo)
            return std::nullopt;
        // Only the minimum size is changed; the other fields keep what the sender filled in.
        reinterpret_cast<MinMax*>(lp)->minTrack = Point{240, 130};
        return 0;
    });
    openX();
    Win w = shownWindow(ws::overlappedWindow, Rect{60, 60, 400, 300});
    xcb_window_t xw = x11WindowOf(w);
    // Reads at most 64 units of 4 bytes, 256 bytes. A property that is not there gives an empty
    // string, so the comparison fails instead of the test crashing.
    auto property = [&](xcb_atom_t name, xcb_atom_t type) {
        auto* r = xcb_get_property_reply(peer->c(), xcb_get_property(peer->c(), 0, xw, name, type, 0, 64), nullptr);
        std::string v;
        if (r)
            v.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
        free(r);
        return v;
    };
    winSetText(w, "Caf\xE9 \x80 1");
    settle();
    // The title is set in the OS character set, where 0xE9 is e-acute and 0x80 the euro sign, and
    // must reach the desktop as UTF-8.
    EXPECT_EQ(property(peer->atom("_NET_WM_NAME"), peer->atom("UTF8_STRING")), "Caf\u00e9 \u20ac 1");
    std::string hints = property(XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
    // The property is an array of 32-bit words: flags, x, y, width and height come first, then the
    // minimum width and height as words 5 and 6. Seven words must be there before those two are
    // read.
    ASSERT_GE(hints.size(), 7 * 4u);
    uint32_t minSize[2];
    memcpy(minSize, hints.data() + 5 * 4, 8);
    EXPECT_EQ(minSize[0], 240u);
    EXPECT_EQ(minSize[1], 130u);

    // The desktop minimises the window and restores it (as its WM_STATE says).
    auto setState = [&](uint32_t state) {
        // The property is a pair: the state and an icon window, here none.
        uint32_t v[2] = {state, 0};
        xcb_atom_t wmState = peer->atom("WM_STATE");
        xcb_change_property(peer->c(), XCB_PROP_MODE_REPLACE, xw, wmState, wmState, 32, 2, v);
        peer->settle();
    };
    // State 3 is iconic and state 1 is normal. There is no window manager on this server, so the
    // test writes the property in its place.
    setState(3);
    ASSERT_TRUE(runUntil([&] { return winIsIconic(w); }));
    setState(1);
    ASSERT_TRUE(runUntil([&] { return !winIsIconic(w); }));
    Rect r;
    winRect(w, r);
    EXPECT_EQ(r, (Rect{60, 60, 400, 300}));

    // Minimised by the program without a window manager to take it, the
    // window leaves the screen; restored, it comes back where it was.
    auto mapState = [&] {
        auto* a = xcb_get_window_attributes_reply(peer->c(), xcb_get_window_attributes(peer->c(), xw), nullptr);
        uint8_t s = a ? a->map_state : 0;
        free(a);
        return s;
    };
    winShow(w, show::minimize);
    settle();
    EXPECT_EQ(mapState(), XCB_MAP_STATE_UNMAPPED);
    winShow(w, show::restore);
    settle();
    EXPECT_EQ(mapState(), XCB_MAP_STATE_VIEWABLE);

    // The keyboard taken away from us deactivates the program; given back, it activates the window.
    ASSERT_TRUE(runUntil([&] { return peer->focus() == xw && appIsActive(); }));
    // With the focus on no window at all, keys go nowhere, as when the desktop has taken the
    // keyboard away.
    xcb_set_input_focus(peer->c(), XCB_INPUT_FOCUS_NONE, XCB_NONE, XCB_CURRENT_TIME);
    peer->settle();
    ASSERT_TRUE(runUntil([&] { return !appIsActive(); }));
    EXPECT_EQ(activeGet(), 0u);
    xcb_set_input_focus(peer->c(), XCB_INPUT_FOCUS_NONE, xw, XCB_CURRENT_TIME);
    peer->settle();
    ASSERT_TRUE(runUntil([&] { return appIsActive() && activeGet() == w; }));
}

TEST_F(X11Test, AMaximisedWindowFillsTheWorkAreaTheDesktopLeavesFree)
{
    openX();
    Win w = shownWindow(ws::overlappedWindow, Rect{60, 60, 400, 300});
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(peer->c())).data->root;
    // Given as x, y, width and height, while our rectangles hold edges: 30 + 994 gives the bottom
    // edge 1024, the full height of the server's screen.
    uint32_t area[4] = {0, 30, 1280, 994};  // a panel along the top
    xcb_atom_t workArea = peer->atom("_NET_WORKAREA");
    xcb_change_property(peer->c(), XCB_PROP_MODE_REPLACE, root, workArea, XCB_ATOM_CARDINAL, 32, 4, area);
    peer->settle();
    bool seen = runUntil([] { return displayWorkArea() == Rect{0, 30, 1280, 1024}; });
    // Removed before the assertion, so that a failure does not leave a panel behind on the server
    // the other tests share.
    xcb_delete_property(peer->c(), root, workArea);
    peer->settle();
    ASSERT_TRUE(seen);
    Rect r, c;
    winRect(w, r);
    winClientRect(w, c);
    Point co = winClientToScreen(w, Point{0, 0});
    // The frame widths are measured on the normal window, as the distance between window edge and
    // client edge, so the test does not depend on particular metrics. The top is not measured
    // because the caption is part of it.
    int32_t left = co.x - r.left, right = r.right - co.x - c.right, bottom = r.bottom - co.y - c.bottom;
    winShow(w, show::maximize);
    settle();
    winRect(w, r);
    // With a frame of 4 pixels on these sides the window would be -4, 26, 1284, 1028: the borders
    // hang over the edges and the caption begins at the top of the work area.
    EXPECT_EQ(r, (Rect{-left, 30 - bottom, 1280 + right, 1024 + bottom}));  // the frame lies outside
    auto* g = xcb_get_geometry_reply(peer->c(), xcb_get_geometry(peer->c(), x11WindowOf(w)), nullptr);
    ASSERT_TRUE(g);
    EXPECT_EQ((Rect{g->x, g->y, g->x + g->width, g->y + g->height}), r);
    free(g);
}

TEST_F(X11Test, TheDisplayIsChosenAtStartAndAFailedConnectionFallsBackToHeadless)
{
    // A display number from 4000 to 4999, picked by process id, where no server is expected to
    // listen.
    std::string good = g_server->display(), bad = ":" + std::to_string(4000 + getpid() % 1000);
    // The words good and bad stand for the two display names above, which are known only at run
    // time; any other text is used as it is.
    struct Case {
        const char* display;  // null: unset
        const char* force;    // ZARVO_DISPLAY; null: unset
        bool server;
        const char* driver;
        const char* says;  // a word of the one line on stderr; null: silence
    } cases[] = {
        {"good", nullptr, false, "x11", nullptr},
        {"good", nullptr, true, "headless", nullptr},  // server mode
        {"good", "headless", false, "headless", nullptr},
        {"good", "X11", false, "x11", nullptr},
        {nullptr, nullptr, false, "headless", nullptr},
        {"", nullptr, false, "headless", nullptr},
        {nullptr, "x11", false, "headless", "DISPLAY is not set"},
        {"bad", nullptr, false, "headless", "no X server answers"},
        {"bad", "x11", false, "headless", "headless display"},
        {"good", "sideways", false, "x11", "sideways"},
    };
    std::string savedDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    bool hadDisplay = std::getenv("DISPLAY") != nullptr;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.display ? k.display : "(unset)") + " / " + (k.force ? k.force : "(unset)"));
        if (!k.display)
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY",
                   std::string(k.display) == "good"  ? good.c_str()
                   : std::string(k.display) == "bad" ? bad.c_str()
                                                     : k.display,
                   1);
        if (k.force)
            setenv("ZARVO_DISPLAY", k.force, 1);
        else
            unsetenv("ZARVO_DISPLAY");
        // Captured around the start alone, so the output checked below is that of the choice and
        // nothing else.
        testing::internal::CaptureStderr();
        std::string got = displayStart(k.server);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(got, k.driver);
        EXPECT_EQ(displayDriverName(), k.driver);
        if (k.says) {
            EXPECT_NE(said.find(k.says), std::string::npos) << said;
            // One line break means the user gets a single line of explanation, however many
            // reasons there were.
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        } else {
            EXPECT_EQ(said, "");
        }
        // Each case must start from a stopped display, or the next one would find the driver of
        // this one in place.
        displayStop();
    }
    unsetenv("ZARVO_DISPLAY");
    if (hadDisplay)
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

TEST_F(X11Test, ADisplayThatGoesAwayLeavesTheWindowsOnTheHeadlessDisplay)
{
    // A server of its own, because it is killed below and the shared one must survive.
    xtest::PrivateXServer doomed;
    std::string why;
    ASSERT_TRUE(doomed.start(640, 480, why)) << why;
    Rect headless = displayRect();
    ASSERT_TRUE(x11Open(doomed.display().c_str(), why)) << why;
    EXPECT_EQ(displayRect(), (Rect{0, 0, 640, 480}));  // the screen's size
    Win w = make(0, ws::popup | ws::visible, Rect{10, 10, 110, 60});
    ASSERT_TRUE(runUntil([&] { return x11WindowOf(w) != 0; }));
    // Starts before the server is killed, so the message is caught whenever the driver notices the
    // loss. It also ends before the assertion, so a failure does not leave stderr captured.
    testing::internal::CaptureStderr();
    doomed.kill();
    // The loss is noticed while the message loop runs, so the program has to keep looking at its
    // queue to fall back.
    bool back = runUntil([&] { return displayDriverName() == "headless"; });
    std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(back);
    EXPECT_NE(said.find("closed the connection"), std::string::npos) << said;
    EXPECT_EQ(displayRect(), headless);
    // The window outlives its X window, and a fresh paint must work on the headless display.
    winInvalidateRect(w, nullptr, true);
    pump();
    EXPECT_TRUE(winIsWindow(w));
    EXPECT_TRUE(displayWindowSurface(w));
}

// What a key gives, from what the layout says of it (no server needed).
TEST_F(X11Test, OurClipboardTextReachesOtherProgramsAndTheirsReachesUs)
{
    openX();
    xcb_connection_t* c = peer->c();
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // An invisible input-only window: the other program needs one to own the clipboard and to
    // receive the text as a property.
    xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_atom_t clipboard = peer->atom("CLIPBOARD"), utf8 = peer->atom("UTF8_STRING"), prop = peer->atom("PEER_TEXT");

    // Our text, in the OS character set, goes out as UTF-8.
    const char ours[] = "Gr\xFC\xDF" "e";
    clipboardEmpty();
    clipboardPut(ClipText, reinterpret_cast<const uint8_t*>(ours), sizeof ours);
    settle();
    xcb_convert_selection(c, w, clipboard, utf8, prop, XCB_CURRENT_TIME);
    xcb_flush(c);
    bool answered = false;
    // Our own message loop has to run while the peer waits, since the driver in this same thread
    // is what answers the request.
    ASSERT_TRUE(runUntil([&] {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            // The mask strips the top bit, which the server sets on events sent by another client,
            // as this answer is. The property is the one asked for on success and none when the
            // text was refused.
            if ((ev->response_type & 0x7F) == XCB_SELECTION_NOTIFY)
                answered = reinterpret_cast<xcb_selection_notify_event_t*>(ev)->property == prop;
            free(ev);
        }
        return answered;
    }));
    auto* r = xcb_get_property_reply(c, xcb_get_property(c, 1, w, prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    ASSERT_TRUE(r);
    EXPECT_EQ(std::string(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r))),
              "Gr\xC3\xBC\xC3\x9F" "e");
    free(r);

    // Another program takes the clipboard: its text is what we read, until we copy again.
    xcb_set_selection_owner(c, w, clipboard, XCB_CURRENT_TIME);
    peer->settle();
    std::atomic<bool> stop{false};
    // The other program needs a thread of its own: clipboardGet below waits for the owner's
    // answer, and this thread could not give it while waiting for it.
    std::thread owner([&] {
        while (!stop) {
            xcb_generic_event_t* ev = xcb_wait_for_event(c);
            if (!ev)
                return;
            if ((ev->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
                auto* q = reinterpret_cast<xcb_selection_request_event_t*>(ev);
                xcb_selection_notify_event_t n{};
                n.response_type = XCB_SELECTION_NOTIFY;
                n.requestor = q->requestor;
                n.selection = q->selection;
                n.target = q->target;
                n.time = q->time;
                // Refuses by default; only a request for UTF-8 text is given a property, and the
                // text is stored there before the notice is sent.
                n.property = XCB_ATOM_NONE;
                if (q->target == utf8) {
                    const char theirs[] = "H\xC3\xA4llo \xE2\x82\xAC \xE4\xB8\xAD";
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, q->requestor, q->property, utf8, 8,
                                        uint32_t(strlen(theirs)), theirs);
                    n.property = q->property;
                }
                xcb_send_event(c, 0, q->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
                xcb_flush(c);
            }
            free(ev);
        }
    });
    // Lets the driver learn that it no longer owns the clipboard before the text is read.
    settle();
    std::vector<uint8_t> text;
    ASSERT_TRUE(clipboardGet(ClipText, text));
    // The a-umlaut and the euro have a place in the OS character set, as 0xE4 and 0x80, and the
    // Chinese character becomes a question mark. The length of 10 is given because the closing
    // zero belongs to the expected text.
    EXPECT_EQ(std::string(text.begin(), text.end()), std::string("H\xE4llo \x80 ?\0", 10));
    EXPECT_TRUE(clipboardHas(ClipText));
    EXPECT_FALSE(clipboardHas(ClipDib));

    // Copying again takes the clipboard back, so the next read must give our own bytes, closing
    // zero included.
    clipboardPut(ClipText, reinterpret_cast<const uint8_t*>(ours), sizeof ours);
    ASSERT_TRUE(clipboardGet(ClipText, text));
    EXPECT_EQ(std::string(text.begin(), text.end()), std::string(ours, sizeof ours));

    // Set before the event is sent: the thread sleeps waiting for an event and looks at the flag
    // after handling one, so the other order could leave it asleep for good.
    stop = true;
    xcb_client_message_event_t wake{};
    wake.response_type = XCB_CLIENT_MESSAGE;
    wake.window = w;
    wake.format = 32;
    // Sent to the peer's own window, so it comes back to the connection the thread waits on.
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&wake));
    xcb_flush(c);
    owner.join();
    clipboardEmpty();
}

TEST(X11Keys, KeysBecomeVirtualKeysAndCharactersOfTheOsCharacterSet)
{
    using os::detail::x11KeyStroke;
    // The modifier bits of an X key event. AltGr is the fifth modifier, 0x80, and the keypad row
    // below uses Num Lock, 0x10.
    constexpr uint16_t shift = 1, ctrl = 4, alt = 8, altGr = 0x80;
    // The first five values are the input: the symbol with modifiers applied, the key's plain
    // symbol, the character, the scan code and the modifier state. The last two are the expected
    // virtual key and character. Letters take their virtual key from the plain symbol, so a on
    // scan code 0x10 is still 'A', while a key such as u-umlaut takes it from its place, 0x1A
    // giving oem4. A character of 0 means that nothing is typed.
    struct Case {
        const char* what;
        uint32_t sym, baseSym, utf32, scan;
        uint16_t state;
        int vk;
        uint32_t ch;
    } cases[] = {
        {"a", 'a', 'a', 'a', 0x1E, 0, 'A', 'a'},
        {"shifted a", 'A', 'a', 'A', 0x1E, shift, 'A', 'A'},
        {"a where q sits (AZERTY)", 'a', 'a', 'a', 0x10, 0, 'A', 'a'},
        {"u-umlaut key", 0xFC, 0xFC, 0xFC, 0x1A, 0, vk::oem4, 0xFC},
        {"euro on AltGr+E", 0x20AC, 'e', 0x20AC, 0x12, altGr, 'E', 0x80},
        {"a letter the code page lacks", 0x7F9, 0x7F9, 0x3C9, 0x2F, 0, 'V', '?'},
        {"Ctrl+A", 'a', 'a', 1, 0x1E, ctrl, 'A', 1},
        {"Ctrl+Alt+A", 'a', 'a', 'a', 0x1E, ctrl | alt, 'A', 0},
        {"Alt+F", 'f', 'f', 'f', 0x21, alt, 'F', 'f'},
        {"Delete", 0xFFFF, 0xFFFF, 0x7F, 0x153, 0, vk::del, 0},
        {"Return", 0xFF0D, 0xFF0D, 0x0D, 0x1C, 0, vk::enter, 13},
        {"keypad 7 with Num Lock", 0xFFB7, 0xFF95, '7', 0x47, 0x10, vk::numpad0 + 7, '7'},
        {"keypad 7 without", 0xFF95, 0xFF95, 0, 0x47, 0, vk::home, 0},
        {"a dead key waiting", 0xFE51, 0xFE51, 0, 0x0D, 0, vk::oemPlus, 0},
        {"F5", 0xFFC2, 0xFFC2, 0, 0x3F, 0, vk::f5, 0},
        {"right Shift", 0xFFE2, 0xFFE2, 0, 0x36, 0, vk::shift, 0},
        {"a key nobody knows", 0x1008FF12, 0x1008FF12, 0, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto s = x11KeyStroke(k.sym, k.baseSym, k.utf32, k.scan, k.state, true);
        EXPECT_EQ(s.vk, k.vk);
        EXPECT_EQ(s.ch, k.ch);
        EXPECT_EQ(s.scan, k.scan);
        EXPECT_EQ(x11KeyStroke(k.sym, k.baseSym, k.utf32, k.scan, k.state, false).ch, 0u);  // releases type nothing
    }
    // The symbol of the AltGr key itself, on the right Alt key's scan code 0x38 with 0x100 marking
    // an extended key. It counts as Alt, and the flag tells it from a plain right Alt.
    auto level3 = x11KeyStroke(0xFE03, 0xFE03, 0, 0x138, 0, true);
    EXPECT_EQ(level3.vk, vk::alt);
    EXPECT_TRUE(level3.altGr);  // sent as Ctrl and Alt, as the windows expect of AltGr
}

}  // namespace
