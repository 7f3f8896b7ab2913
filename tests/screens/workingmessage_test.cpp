// The working message as a person sees it: its text beside an animated icon from the program's
// own icon file, the icon going round while the message stays open; with a maximum, a bar that
// fills as the work goes on.
#include <unistd.h>

#include <functional>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

// A button whose method does long work under a working message, and closes it at the end.
const std::map<std::string, std::string> copying = {
    {"Startup.cls", startup("wForm")},
    {"wForm.cls", R"(class wForm
kind window
title Form
property 403 200
property 404 400
field button bCopy 80 230 24 100
text Copy
method $event
local lI integer
  On evClick
  For lI from 1 to 300000 step 1
    Working message Copying/1,8;6 {Copying the files}
  End For
  Close working message
)"}};

// The same work with a maximum as large as the count: the bar's filled part grows with it.
const std::map<std::string, std::string> counted = {
    {"Startup.cls", startup("wForm")},
    {"wForm.cls", R"(class wForm
kind window
title Form
property 403 200
property 404 400
field button bCopy 80 230 24 100
text Copy
method $event
local lI integer
  On evClick
  For lI from 1 to 300000 step 1
    Working message Copying/1,8;6;300000 {Copying the files}
  End For
  Close working message
)"}};

constexpr uint32_t barFill = 0x000080;

// The leading dot of the ring the working message's first animation runs round.
constexpr uint32_t leadingDot = 0x1F4E9A;

// The box around every pixel of a colour (empty when there is none).
Rect boxOf(const Shot& s, uint32_t colour)
{
    Rect box{s.width, s.height, 0, 0};
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.at(x, y) == colour) {
                box.left = std::min(box.left, x), box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

TEST_F(ScreenTest, TheWorkingMessageShowsItsTextBesideAnIconThatGoesRound)
{
    movingScreen = true;  // the icon turns by itself
    ASSERT_TRUE(run(copying));
    Rect caption = waitForWindow();
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    display->click(area.left + 280, area.top + 92);
    ASSERT_TRUE(waitUntil([](const Shot& s) { return !boxOf(s, leadingDot).empty(); }))
        << "no icon in the working message: " << keep("no-icon");
    // One dot leads: a few pixels, in the icon area left of the message, which has dark text.
    const Rect first = boxOf(shot, leadingDot);
    EXPECT_LE(first.width(), 5) << keep("icon");
    EXPECT_LE(first.height(), 5) << keep("icon");
    const Rect message{first.right + 10, first.top - 10, first.right + 200, first.top + 20};
    EXPECT_GT(shot.dark(message), 30) << "no message beside the icon: " << keep("icon");
    const Rect icon{first.left - 10, first.top - 10, first.right + 10, first.bottom + 10};
    // The other dots of the ring stand out from the window's face as well.
    EXPECT_GT(icon.width() * icon.height() - shot.count(icon, face), 40) << "only the leading dot shows: " << keep("icon");
    shot.writePng(program->folder() + "/icon-large.png", icon, 8);
    keep("working");
    // The icon moves on by itself: the leading dot goes round.
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        const Rect now = boxOf(s, leadingDot);
        return !now.empty() && (now.left != first.left || now.top != first.top);
    })) << "the icon stands still: " << keep("still");
    shot.writePng(program->folder() + "/icon-later.png", icon, 8);
    // The work done, the message closes and takes the icon with it.
    EXPECT_TRUE(waitUntil([](const Shot& s) { return boxOf(s, leadingDot).empty(); })) << keep("closed");
}

TEST_F(ScreenTest, AWorkingMessageWithAMaximumFillsItsBarAsTheWorkGoesOn)
{
    // Shots until one meets the condition (kept in shot): the growing bar never holds the screen
    // still, which the fixture's wait asks for.
    auto watch = [&](const std::function<bool(const Shot&)>& ready, int ms = 20000) {
        for (int waited = 0; waited < ms; waited += 50) {
            shot = display->shot();
            if (ready(shot))
                return true;
            usleep(50000);
        }
        return false;
    };
    ASSERT_TRUE(run(counted));
    Rect caption = waitForWindow();
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    display->click(area.left + 280, area.top + 92);
    Rect first;
    ASSERT_TRUE(watch([&](const Shot& s) { return !(first = boxOf(s, barFill)).empty(); }))
        << "no bar in the working message: " << keep("no-bar");
    // A bar, not a dot: a strip some pixels high, beneath the message's text.
    EXPECT_GE(first.height(), 6) << keep("bar");
    EXPECT_GT(shot.dark(Rect{first.left, first.top - 50, first.left + 200, first.top - 10}), 30)
        << "no message above the bar: " << keep("bar");
    EXPECT_TRUE(watch([&](const Shot& s) {
        const Rect now = boxOf(s, barFill);
        return now.left == first.left && now.width() >= first.width() + 20;
    })) << "the bar does not fill: " << keep("stuck");
    EXPECT_TRUE(watch([](const Shot& s) { return boxOf(s, barFill).empty(); }, 60000)) << keep("closed");
}

}  // namespace
}  // namespace screens
