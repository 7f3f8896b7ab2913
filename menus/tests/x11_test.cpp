// On a real display: a person clicks a menu bar title (through the XTEST extension of a private X
// server), moves through the menu with the arrow keys and chooses a line with Return; the line's
// command runs. Skipped where Xvfb is not installed.
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

#include "menus/tests/popup_fixture.h"
#include "os/tests/xvfb.h"
#include "os/x11display.h"

namespace {

xtest::PrivateXServer* server = nullptr;
std::string why;

class MenusOnX11 : public menutest::Shown {
protected:
    static void SetUpTestSuite()
    {
        server = new xtest::PrivateXServer;
        if (!server->start(1024, 768, why)) {
            delete server;
            server = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        os::displayStop();
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        if (!server)
            GTEST_SKIP() << "no private X server: " << why;
        std::string error;
        ASSERT_TRUE(os::x11Open(server->display().c_str(), error)) << error;
        Shown::SetUp();
        peer = xcb_connect(server->display().c_str(), nullptr);
        root = xcb_setup_roots_iterator(xcb_get_setup(peer)).data->root;
    }
    void TearDown() override
    {
        if (!server)
            return;
        xcb_disconnect(peer);
        Shown::TearDown();
        os::displayStop();
    }
    void fake(uint8_t type, uint8_t detail, int16_t x, int16_t y)
    {
        xcb_test_fake_input(peer, type, detail, XCB_CURRENT_TIME, root, x, y, 0);
        xcb_flush(peer);
    }
    void press(uint32_t keysym)
    {
        uint8_t code = keycodeOf(keysym);
        ASSERT_NE(code, 0) << "no key for " << keysym;
        fake(XCB_KEY_PRESS, code, 0, 0);
        fake(XCB_KEY_RELEASE, code, 0, 0);
    }
    uint8_t keycodeOf(uint32_t sym)
    {
        const xcb_setup_t* s = xcb_get_setup(peer);
        uint8_t n = uint8_t(s->max_keycode - s->min_keycode + 1);
        auto* r = xcb_get_keyboard_mapping_reply(peer, xcb_get_keyboard_mapping(peer, s->min_keycode, n), nullptr);
        uint8_t found = 0;
        if (r) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
            for (int k = 0; k < n && !found; k++)
                if (syms[k * r->keysyms_per_keycode] == sym)
                    found = uint8_t(s->min_keycode + k);
        }
        free(r);
        return found;
    }
    xcb_connection_t* peer = nullptr;
    xcb_window_t root = 0;
};

constexpr uint32_t keyDown = 0xFF54, keyReturn = 0xFF0D;

TEST_F(MenusOnX11, AClickOnABarTitleOpensItsMenuAndTheKeysRunALine)
{
    openFrame();
    os::Rect title;
    ASSERT_TRUE(runUntil([&] { return os::x11WindowOf(frame) != 0 && MENUbarTitleRect(frame, 0, title); }));
    os::x11RoundTrip();
    runUntil([] { return false; }, 100);
    // Opened by the click, the menu shows as a window of its own on the X server.
    bool shown = false;
    MENUstateHooks().statusBar = [&](const std::string&) {
        shown = shown || (MENUpopupLevels() == 1 && os::x11WindowOf(MENUpopupWindow(0)) != 0);
    };
    fake(XCB_MOTION_NOTIFY, 0, int16_t(title.left + 6), int16_t(title.top + 6));
    fake(XCB_BUTTON_PRESS, 1, 0, 0);
    fake(XCB_BUTTON_RELEASE, 1, 0, 0);
    press(keyDown);
    press(keyDown);
    press(keyReturn);
    ASSERT_TRUE(runUntil([&] { return !ran.empty(); }));
    EXPECT_EQ(ran, (std::vector<int32_t>{13}));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(MENUpopupShown());
}

}  // namespace
