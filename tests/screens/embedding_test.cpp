// The program shown inside another program's window: started with "/X" and that window's number,
// its frame becomes a child of the window, fills it, shows the program's windows there and
// follows the window's size.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> sources = {{"Startup.cls", startup("wInside", 20, 20)},
                                                    {"wInside.cls", R"(class wInside
kind window
title Inside
property 403 120
property 404 240
field button bOk 20 20 24 100
text OK
)"}};

// The other program: its own connection and the window it gives the program to live in.
class Embedder {
public:
    Embedder(const std::string& display, const Rect& place) : c_(xcb_connect(display.c_str(), nullptr))
    {
        if (xcb_connection_has_error(c_))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        win = xcb_generate_id(c_);
        const uint32_t values[] = {screen->black_pixel, 1, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, win, screen->root, int16_t(place.left), int16_t(place.top),
                          uint16_t(place.width()), uint16_t(place.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                          values);
        xcb_map_window(c_, win);
        free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));  // made before the program looks
    }
    ~Embedder()
    {
        if (c_)
            xcb_disconnect(c_);
    }
    Embedder(const Embedder&) = delete;
    Embedder& operator=(const Embedder&) = delete;

    // The size of the window's one child, once it has one; empty while it has none.
    Rect child() const
    {
        Rect r;
        auto* t = xcb_query_tree_reply(c_, xcb_query_tree(c_, win), nullptr);
        if (t && xcb_query_tree_children_length(t) == 1) {
            auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, xcb_query_tree_children(t)[0]), nullptr);
            if (g)
                r = Rect{g->x, g->y, g->x + g->width, g->y + g->height};
            free(g);
        }
        free(t);
        return r;
    }
    void resize(int width, int height)
    {
        const uint32_t size[] = {uint32_t(width), uint32_t(height)};
        xcb_configure_window(c_, win, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_flush(c_);
    }

    xcb_window_t win = 0;

private:
    xcb_connection_t* c_ = nullptr;
};

// Polls until the embedder's child has the size; the last size seen.
Rect childOfSize(const Embedder& host, int width, int height)
{
    Rect r;
    for (int i = 0; i < 300; ++i) {
        r = host.child();
        if (r.width() == width && r.height() == height)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return r;
}

TEST_F(ScreenTest, TheProgramStartedInsideAnotherProgramsWindowFillsItAndFollowsItsSize)
{
    const Rect place{60, 50, 60 + 520, 50 + 380};
    Embedder host(display->name(), place);
    ASSERT_NE(host.win, 0u) << "the embedder did not connect";
    program = std::make_unique<Program>(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(program->build(sources, why)) << why;
    char number[16];
    std::snprintf(number, sizeof number, "/X%x", host.win);
    ASSERT_TRUE(program->start(*display, why, true, {number})) << why;

    const Rect frame = childOfSize(host, 520, 380);
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 0);
    ASSERT_EQ(frame.width(), 520) << "the frame does not fill the window: " << program->errors();
    ASSERT_EQ(frame.height(), 380);

    // The program's own window shows inside the embedder's, where its frame now is: its caption
    // below the frame's menu bar and toolbar, its button's face below that.
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = findRun(s, activeCaption, 150, place.top, place.bottom, place.left);
        return !caption.empty() && s.count(Rect{caption.left, caption.top + 30, caption.left + 200, caption.top + 60},
                                           face) > 1000;
    })) << keep("inside") << program->errors();
    EXPECT_LT(caption.left, place.left + 60) << keep("inside");
    EXPECT_GT(caption.top, place.top + 40);
    EXPECT_LT(caption.top, place.top + 120);
    EXPECT_LT(caption.right, place.right);

    host.resize(600, 420);
    const Rect grown = childOfSize(host, 600, 420);
    EXPECT_EQ(grown.width(), 600) << "the frame stays " << grown.width() << " wide";
    EXPECT_EQ(grown.height(), 420);
    // And it draws all of it: the workspace reaches the window's new bottom right corner.
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.at(place.left + 595, place.top + 415) == workspace; }))
        << keep("grown");
}

}  // namespace
}  // namespace screens
