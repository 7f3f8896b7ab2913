// Helpers for window-system tests: a window class whose procedure records
// every message it gets (and lets a test answer some itself), a fixture that
// runs on the test clock and clears the window system after each test, and
// the queue and window clearing steps, which the window layer's tests share.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "os/clock.h"
#include "os/input.h"
#include "os/message.h"
#include "os/update.h"
#include "os/window.h"

namespace wmtest {

struct Rec {
    os::Win win;
    uint32_t id;
    uintptr_t wp;
    intptr_t lp;
};

using Hook = std::function<std::optional<intptr_t>(os::Win, uint32_t, uintptr_t, intptr_t)>;

struct Journal {
    std::mutex mu;
    std::vector<Rec> recs;
    Hook hook;
};

inline Journal& journal()
{
    static Journal j;
    return j;
}

inline intptr_t recordingProc(os::Win w, uint32_t id, uintptr_t wp, intptr_t lp)
{
    Journal& j = journal();
    Hook hook;
    {
        std::lock_guard<std::mutex> g(j.mu);
        j.recs.push_back(Rec{w, id, wp, lp});
        hook = j.hook;
    }
    if (hook)
        if (auto r = hook(w, id, wp, lp))
            return *r;
    return os::winDefProc(w, id, wp, lp);
}

// Removes everything the queue holds, running nothing.
inline void drainQueue()
{
    os::Msg m;
    for (int i = 0; i < 10000 && os::msgPeek(m); i++)
        if (m.id == os::msg::paint)
            os::winValidateRect(m.win, nullptr);
}

// Runs every message the queue holds; answers how many ran.
inline int pumpQueue()
{
    os::Msg m;
    int n = 0;
    while (n < 10000 && os::msgPeek(m)) {
        os::msgDispatch(m);
        n++;
    }
    return n;
}

// Destroys every top-level window, and with them their children.
inline void destroyTopWindows()
{
    std::vector<os::Win> tops;
    os::winEnumTop([&](os::Win w) {
        tops.push_back(w);
        return true;
    });
    for (os::Win w : tops)
        os::winDestroy(w);
}

// Background of the test classes: system colour 5 (window) + 1.
constexpr intptr_t kWindowBackground = 6;

inline void registerClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    os::ClassInfo c;
    c.name = "TestWin";
    c.style = os::cs::dblClks;
    c.proc = recordingProc;
    c.windowExtra = 16;
    c.classExtra = 8;
    c.background = kWindowBackground;
    c.cursor = 1234;
    os::classRegister(c);
    c.name = "TestPlain";
    c.style = 0;
    os::classRegister(c);
}

class WmTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerClasses(); }

    void SetUp() override
    {
        os::clockUseTest(true);
        clearJournal();
        journal().hook = nullptr;
    }

    void TearDown() override
    {
        journal().hook = nullptr;
        os::captureRelease();
        os::inputFlush();
        destroyTopWindows();
        os::cursorSetClip(nullptr);
        os::inputMouseMove(os::Point{0, 0});
        releaseKeys();
        drain();
        os::clockUseTest(false);
    }

    static void releaseKeys()
    {
        for (int k = 1; k < 256; k++)
            if (os::keyAsyncState(k) & 0x8000) {
                if (k <= os::vk::mButton)
                    continue;
                os::inputKey(k, false);
            }
        for (int b = 0; b < 3; b++)
            if (os::keyAsyncState(b == 0 ? os::vk::lButton : b == 1 ? os::vk::rButton : os::vk::mButton) & 0x8000)
                os::inputMouseButton(b, false);
        os::inputFlush();
    }

    static void drain() { drainQueue(); }
    static int pump() { return pumpQueue(); }

    static void clearJournal()
    {
        std::lock_guard<std::mutex> g(journal().mu);
        journal().recs.clear();
    }

    static std::vector<Rec> records()
    {
        std::lock_guard<std::mutex> g(journal().mu);
        return journal().recs;
    }

    // The message numbers a window got, in order, limited to those in only (empty: all).
    static std::vector<uint32_t> ids(os::Win w, std::vector<uint32_t> only = {})
    {
        std::vector<uint32_t> out;
        for (const Rec& r : records())
            if (r.win == w && (only.empty() || std::find(only.begin(), only.end(), r.id) != only.end()))
                out.push_back(r.id);
        return out;
    }

    static std::vector<Rec> recsOf(os::Win w, uint32_t id)
    {
        std::vector<Rec> out;
        for (const Rec& r : records())
            if (r.win == w && r.id == id)
                out.push_back(r);
        return out;
    }

    static void setHook(Hook h)
    {
        std::lock_guard<std::mutex> g(journal().mu);
        journal().hook = std::move(h);
    }

    static os::Win make(os::Win parent, uint32_t style, os::Rect r, uint32_t ex = 0, const char* cls = "TestWin",
                        intptr_t id = 0)
    {
        os::CreateInfo ci;
        ci.className = cls;
        ci.style = style;
        ci.exStyle = ex;
        ci.x = r.left;
        ci.y = r.top;
        ci.width = r.width();
        ci.height = r.height();
        ci.parent = parent;
        ci.id = id;
        return os::winCreate(ci);
    }

    // A visible top-level popup without frame, and a visible child.
    static os::Win top(os::Rect r, uint32_t extra = 0) { return make(0, os::ws::popup | os::ws::visible | extra, r); }
    static os::Win child(os::Win parent, os::Rect r, uint32_t extra = 0, uint32_t ex = 0)
    {
        return make(parent, os::ws::child | os::ws::visible | extra, r, ex);
    }
};

}  // namespace wmtest
