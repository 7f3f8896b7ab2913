// Helpers for window-layer tests: a procedure object that records what it
// gets and lets a test answer, and a fixture with the drawing and window
// layers started on the test clock under one visible top-level host window.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "core/errors.h"
#include "os/clock.h"
#include "os/input.h"
#include "os/tests/wm_fixture.h"
#include "os/update.h"
#include "os/window.h"
#include "platform/gdi.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"
#include "platform/wndstate.h"

namespace wndtest {

struct Got {
    os::Win win;
    uint32_t message;
    uintptr_t wp;
    intptr_t lp;
};

// Records every message; a hook may answer (else 0 for the layer's own
// messages and the default procedure's answer for the rest).
class Recorder : public WNDprocClass {
public:
    std::vector<Got> got;
    std::function<std::optional<intptr_t>(os::Win, uint32_t, uintptr_t, intptr_t)> hook;

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t) override
    {
        got.push_back(Got{win, message, wp, lp});
        if (hook)
            if (auto r = hook(win, message, wp, lp))
                return *r;
        if (message >= 0x7000 && message < 0x7100)
            return 0;
        return os::winDefProc(win, message, wp, lp);
    }
    int count(uint32_t message) const
    {
        return int(std::count_if(got.begin(), got.end(), [&](const Got& g) { return g.message == message; }));
    }
    int count(os::Win win, uint32_t message) const
    {
        return int(
            std::count_if(got.begin(), got.end(), [&](const Got& g) { return g.win == win && g.message == message; }));
    }
};

struct Fatal {
    int number;
};

class Wnd : public ::testing::Test {
protected:
    os::Win host = 0;
    std::deque<Recorder> objects;  // outlive the windows, which go in TearDown

    Recorder& newObj() { return objects.emplace_back(); }

    void SetUp() override
    {
        os::clockUseTest(true);
        static bool registered = false;
        if (!registered) {
            os::ClassInfo c;
            c.name = "ZvTestHost";
            c.proc = os::winDefProc;
            c.background = 6;
            os::classRegister(c);
            registered = true;
        }
        GDI_init(nullptr, nullptr, 0, nullptr);
        os::CreateInfo ci;
        ci.className = "ZvTestHost";
        ci.style = os::ws::popup | os::ws::visible | os::ws::clipChildren;
        ci.x = 100;
        ci.y = 50;
        ci.width = 120;
        ci.height = 80;
        host = os::winCreate(ci);
        WND_init(nullptr, nullptr, host);
        ERRsetFatalHandler([](int n) { throw Fatal{n}; });
    }

    void TearDown() override
    {
        ERRsetFatalHandler({});
        WNDmodule& m = WND_state();
        m.painting = false;
        m.redrawRoot = 0;
        os::captureRelease();
        os::inputFlush();
        wmtest::destroyTopWindows();
        drain();
        WND_term();
        GDI_term();
        os::clockUseTest(false);
    }

    static void drain() { wmtest::drainQueue(); }
    static int pump() { return wmtest::pumpQueue(); }

    // A visible layer window of the given inclusive rectangle.
    os::Win make(os::Win parent, WNDprocClass* obj, qrect r, uint32_t flags = 0, uint32_t style = 0)
    {
        return WNDcreateWindow(parent, os::ws::child | os::ws::visible | style, flags, obj, &r, nullptr);
    }

    static os::Rect updateBox(os::Win w)
    {
        os::Region r;
        os::winUpdateRgn(w, r, false);
        return r.box();
    }

    static void validateAll(os::Win w)
    {
        os::winValidateRect(w, nullptr);
        os::winEnumChildren(
            w,
            [](os::Win c) {
                os::winValidateRect(c, nullptr);
                return true;
            },
            true);
    }
};

}  // namespace wndtest
