// The person at a private X server (xvfb.h) for the tests that drive the X11 driver from outside:
// a connection of its own that moves the pointer, presses buttons and keys through the XTEST
// extension, as real input arrives.
#pragma once
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <string>

namespace xtest {

class Person {
public:
    explicit Person(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr))
    {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~Person() { xcb_disconnect(c_); }
    Person(const Person&) = delete;
    Person& operator=(const Person&) = delete;

    void fake(uint8_t type, uint8_t detail, int16_t x, int16_t y)
    {
        xcb_test_fake_input(c_, type, detail, XCB_CURRENT_TIME, root_, x, y, 0);
        xcb_flush(c_);
    }
    // The key code whose first keysym is sym; 0 when the server's layout has none.
    uint8_t keycodeOf(uint32_t sym)
    {
        const xcb_setup_t* s = xcb_get_setup(c_);
        uint8_t n = uint8_t(s->max_keycode - s->min_keycode + 1);
        auto* r = xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, s->min_keycode, n), nullptr);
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
    // Presses and releases the key of a keysym; false when there is none.
    bool press(uint32_t sym)
    {
        uint8_t code = keycodeOf(sym);
        if (!code)
            return false;
        fake(XCB_KEY_PRESS, code, 0, 0);
        fake(XCB_KEY_RELEASE, code, 0, 0);
        return true;
    }
    // Moves the pointer to a screen point and clicks the left button there.
    void clickAt(int16_t x, int16_t y)
    {
        fake(XCB_MOTION_NOTIFY, 0, x, y);
        fake(XCB_BUTTON_PRESS, 1, 0, 0);
        fake(XCB_BUTTON_RELEASE, 1, 0, 0);
    }

private:
    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
};

}  // namespace xtest
