// The windows example (examples/windows) run inside the test: its start-up task opens, moves and
// sizes the notes window, then a click on the window's close box closes it, on the headless
// display and on a private X server (a real click through the XTEST extension; skipped where Xvfb
// is not installed). The messages its methods show are the log.
#include <gtest/gtest.h>

#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/locale.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/tests/fixture.h"
#include "fields/tests/program.h"
#include "libbuild/libsource.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "os/clock.h"
#include "os/display.h"
#include "os/tests/xvfb.h"
#include "os/wmstate.h"
#include "os/x11display.h"
#include "platform/services.h"
#include "platform/xwnd.h"
#include "windows/winst.h"

namespace {


class WindowsExample : public ::testing::Test, public fldtest::Program {
protected:
    void start() { Program::start(ZV_EXAMPLES "/windows", "windows"); }
    void TearDown() override { stop(); }
    // Runs the start-up task: the notes window opens, moved and sized.
    fldwininst* runStartup()
    {
        libfile::start(library, true, 0, nullptr, 0);
        return WINSTfindByName(str255("wNotes", STRtagInternal));
    }
    // The middle of the window's close box on the screen.
    static os::Point closeBox(fldwininst* w)
    {
        os::detail::NcLayout L;
        os::Rect r;
        EXPECT_TRUE(os::detail::ncLayoutOf(w->frame()->window, L));
        EXPECT_TRUE(os::winRect(w->frame()->window, r));
        return os::Point{r.left + (L.closeBox.left + L.closeBox.right) / 2, r.top + (L.closeBox.top + L.closeBox.bottom) / 2};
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
            EVTmainQueue()->process();
            // The methods the events started run on the main context.
            int error = 0;
            str255 text;
            CTXmain()->dispatchEvents(nullptr, nullptr, error, text);
            if (done())
                return true;
            if (os::clockMs() >= end)
                return false;
            os::msgWait(20);
        }
    }
    static bool noWindow() { return !WINSTfindByName(str255("wNotes", STRtagInternal)); }

    const std::vector<std::string> opened{"The note field is made", "The notes window opens",
                                          "Notes placed at 60, 30, 320 by 180"};
    const std::vector<std::string> closed{"The notes window closes", "The note field goes"};

};

TEST_F(WindowsExample, TheCloseBoxClosesTheWindowOnTheHeadlessDisplay)
{
    start();
    fldwininst* w = runStartup();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(log, opened);
    log.clear();
    os::inputClick(closeBox(w));
    ASSERT_TRUE(runUntil(noWindow));
    EXPECT_EQ(log, closed);
}

xtest::PrivateXServer* server = nullptr;
std::string why;

class WindowsExampleOnX11 : public WindowsExample {
protected:
    static void SetUpTestSuite()
    {
        server = xtest::startSuiteServer(why);
    }
    static void TearDownTestSuite()
    {
        xtest::stopSuiteServer(server);
    }
    void TearDown() override
    {
        if (!server)
            return;
        if (peer)
            xcb_disconnect(peer);
        WindowsExample::TearDown();
        os::displayStop();
    }
    xcb_connection_t* peer = nullptr;
};

TEST_F(WindowsExampleOnX11, AClickOnTheCloseBoxClosesTheWindow)
{
    if (!server)
        GTEST_SKIP() << "no private X server: " << why;
    std::string error;
    ASSERT_TRUE(os::x11Open(server->display().c_str(), error)) << error;
    start();
    peer = xcb_connect(server->display().c_str(), nullptr);
    xcb_window_t rootWindow = xcb_setup_roots_iterator(xcb_get_setup(peer)).data->root;
    fldwininst* w = runStartup();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(log, opened);
    ASSERT_TRUE(runUntil([&] { return os::x11WindowOf(APPshell().frame) != 0; }));
    os::x11RoundTrip();
    log.clear();
    os::Point p = closeBox(w);
    auto fake = [&](uint8_t type, uint8_t detail, int16_t x, int16_t y) {
        xcb_test_fake_input(peer, type, detail, XCB_CURRENT_TIME, rootWindow, x, y, 0);
        xcb_flush(peer);
    };
    fake(XCB_MOTION_NOTIFY, 0, int16_t(p.x), int16_t(p.y));
    fake(XCB_BUTTON_PRESS, 1, 0, 0);
    fake(XCB_BUTTON_RELEASE, 1, 0, 0);
    ASSERT_TRUE(runUntil(noWindow));
    EXPECT_EQ(log, closed);
}

}  // namespace
