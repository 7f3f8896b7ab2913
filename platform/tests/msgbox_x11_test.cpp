// On a real display a message box is a window of the program's own that a person answers: a key
// and a click, sent through the XTEST extension of a private X server, choose its buttons.
// Skipped where Xvfb is not installed.
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "core/textmodule.h"
#include "os/display.h"
#include "os/message.h"
#include "os/tests/xvfb.h"
#include "os/timer.h"
#include "os/window.h"
#include "os/x11display.h"
#include "platform/gdi.h"
#include "platform/gdifonts.h"
#include "platform/msgbox.h"

namespace {

xtest::PrivateXServer* server = nullptr;
std::string why;

class MessageBoxOnX11 : public ::testing::Test {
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
        int err = 0;
        module = RESopenModule(ZV_TEXT_MODULE, err);
        ASSERT_NE(module, nullptr);
        RESsetTextModule(module);
        GDI_init(nullptr, nullptr, 0, nullptr);
        GDIreadSystemFonts();
        peer = xcb_connect(server->display().c_str(), nullptr);
        root = xcb_setup_roots_iterator(xcb_get_setup(peer)).data->root;
        registerLater();
    }
    void TearDown() override
    {
        if (!server)
            return;
        xcb_disconnect(peer);
        GDI_term();
        RESsetTextModule(nullptr);
        RESclose(module);
        os::displayStop();
    }
    void fake(uint8_t type, uint8_t detail, int16_t x, int16_t y)
    {
        xcb_test_fake_input(peer, type, detail, XCB_CURRENT_TIME, root, x, y, 0);
        xcb_flush(peer);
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
    // What a person does once the box shows: run from a timer inside the box's wait.
    void whenShown(std::function<void()> act)
    {
        job = std::move(act);
        os::CreateInfo ci;
        ci.className = "zarvoTestPerson";
        ci.style = os::ws::popup;
        person = os::winCreate(ci);
        os::timerSet(person, 1, 50);
    }
    static void registerLater()
    {
        os::ClassInfo existing;
        if (os::classFind("zarvoTestPerson", existing))
            return;
        os::ClassInfo info;
        info.name = "zarvoTestPerson";
        info.proc = [](os::Win w, uint32_t id, uintptr_t wp, intptr_t lp) -> intptr_t {
            // Acts once the box is on the X server, its window mapped.
            if (id == os::msg::timer && WNDmessageBoxWindow() && os::x11WindowOf(WNDmessageBoxWindow())) {
                os::timerKill(w, 1);
                os::x11RoundTrip();
                if (job)
                    job();
                return 0;
            }
            return os::winDefProc(w, id, wp, lp);
        };
        os::classRegister(info);
    }
    static inline std::function<void()> job;
    REStextModule* module = nullptr;
    xcb_connection_t* peer = nullptr;
    xcb_window_t root = 0;
    os::Win person = 0;
};

constexpr uint32_t keyReturn = 0xFF0D;

TEST_F(MessageBoxOnX11, APersonAnswersWithAKeyAndWithAClick)
{
    const str15 caption("Orders", STRtagOs);
    str255 text;
    text.set("Keep the changes?", STRtagOs);
    // Return takes the default button: Yes in a Yes/No box.
    whenShown([this] {
        uint8_t code = keycodeOf(keyReturn);
        fake(XCB_KEY_PRESS, code, 0, 0);
        fake(XCB_KEY_RELEASE, code, 0, 0);
    });
    EXPECT_TRUE(WNDmessageBox(WNDboxYesNo, caption, 0, text, 0, 0, 0));
    EXPECT_FALSE(WNDmessageBoxCancelled());
    os::winDestroy(person);

    // A click on Cancel: the answer is no Yes, and the box says it was cancelled.
    whenShown([this] {
        std::vector<WNDboxButton> b = WNDmessageBoxButtons();
        ASSERT_EQ(b.size(), 2u);
        os::Point p = os::winClientToScreen(WNDmessageBoxWindow(), os::Point{(b[1].rect.left + b[1].rect.right) / 2,
                                                                             (b[1].rect.top + b[1].rect.bottom) / 2});
        fake(XCB_MOTION_NOTIFY, 0, int16_t(p.x), int16_t(p.y));
        fake(XCB_BUTTON_PRESS, 1, 0, 0);
        fake(XCB_BUTTON_RELEASE, 1, 0, 0);
    });
    EXPECT_FALSE(WNDmessageBox(WNDboxOk, caption, 0, text, 0, 0, 1));
    EXPECT_TRUE(WNDmessageBoxCancelled());
    os::winDestroy(person);
    EXPECT_EQ(WNDmessageBoxWindow(), 0u);
}

}  // namespace
