// On a real display: a person's click (through the XTEST extension of a private X server) reaches
// the field under the cursor as the same field events as on the headless display. Skipped where
// Xvfb is not installed.
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>

#include "fields/tests/fixture.h"
#include "os/clock.h"
#include "os/display.h"
#include "os/tests/xvfb.h"
#include "os/x11display.h"

namespace {

// Stays null when no private server could be started; SetUp and TearDown both test it. The suite
// shares it, while each test opens its own connections to it.
xtest::PrivateXServer* server = nullptr;
std::string why;

class FieldsOnX11 : public fldtest::Fields {
protected:
    static void SetUpTestSuite()
    {
        server = xtest::startSuiteServer(why);
    }
    static void TearDownTestSuite()
    {
        xtest::stopSuiteServer(server);
    }
    void SetUp() override
    {
        // A skip here leaves out the test body, but gtest still runs TearDown, which therefore
        // makes the same check before undoing anything.
        if (!server)
            GTEST_SKIP() << "no private X server: " << why;
        std::string error;
        ASSERT_TRUE(os::x11Open(server->display().c_str(), error)) << error;
        Fields::SetUp();
        os::clockUseTest(false);  // real time: the waits end when the server's events arrive
        // A second connection, apart from the one the display code opened, plays the person at the
        // mouse.
        peer = xcb_connect(server->display().c_str(), nullptr);
        root = xcb_setup_roots_iterator(xcb_get_setup(peer)).data->root;
    }
    void TearDown() override
    {
        if (!server)
            return;
        xcb_disconnect(peer);
        Fields::TearDown();
        os::displayStop();
    }
    void fake(uint8_t type, uint8_t detail, int16_t x, int16_t y)
    {
        // For a motion, detail 0 means that x and y are absolute positions on the root window. For
        // a button, detail is the button number and the position is not used.
        xcb_test_fake_input(peer, type, detail, XCB_CURRENT_TIME, root, x, y, 0);
        // xcb buffers requests, so without the flush the server might not see the input while the
        // test waits for its effect.
        xcb_flush(peer);
    }
    template <class Done>
    static bool runUntil(Done done)
    {
        uint64_t end = os::clockMs() + 5000;
        for (;;) {
            os::Msg m;
            while (os::msgPeek(m)) {
                os::msgTranslate(m);
                os::msgDispatch(m);
            }
            // Asked after the queue is drained and before the deadline is looked at, so a
            // condition met by the last messages still counts.
            if (done())
                return true;
            if (os::clockMs() >= end)
                return false;
            os::msgWait(50);
        }
    }
    xcb_connection_t* peer = nullptr;
    xcb_window_t root = 0;
};

TEST_F(FieldsOnX11, APersonsClickReachesTheFieldUnderTheCursor)
{
    auto* w = openWindow();
    w->eventProperties = FLDwinMouseEvents;
    fldtest::RecField* other = addField(w, 1, qrect{10, 10, 109, 29});
    fldtest::RecField* entry = addField(w, 2, qrect{10, 60, 109, 79});
    ASSERT_TRUE(runUntil([&] { return os::x11WindowOf(frame) != 0; }));
    os::x11RoundTrip();
    settle();
    // The focus starts on the other field, so finding it on the entry afterwards shows that the
    // click moved it.
    ASSERT_EQ(FLDglobals().focus, other);
    seen.clear();
    qpoint p{20, 8};
    // The server wants root coordinates, while the event should report the field's own: (20, 8) is
    // mapped out here and expected back below.
    WNDmapWindowPoint(FLDgetHwnd(entry), 0, &p);
    fake(XCB_MOTION_NOTIFY, 0, int16_t(p.x), int16_t(p.y));
    fake(XCB_BUTTON_PRESS, 1, 0, 0);
    fake(XCB_BUTTON_RELEASE, 1, 0, 0);
    auto has = [&](int32_t code) {
        return std::any_of(seen.begin(), seen.end(), [&](const fldtest::Seen& s) { return s.code == code; });
    };
    // The release comes last, so once it is seen the press has been recorded too.
    ASSERT_TRUE(runUntil([&] { return has(FLDevMouseUp); }));
    EXPECT_EQ(FLDglobals().focus, entry);
    auto down = std::find_if(seen.begin(), seen.end(), [](const fldtest::Seen& s) { return s.code == FLDevMouseDown; });
    ASSERT_NE(down, seen.end());
    EXPECT_EQ(down->field, entry);
    EXPECT_EQ(down->ints[FLDparX], 20);
    EXPECT_EQ(down->ints[FLDparY], 8);
}

}  // namespace
