// The frame window's own strips as a person sees them: the status line along the frame's bottom
// edge with its size grip and the help of a highlighted menu line, and the window bar above it with
// an entry for the open window, pressed in as the top one, moved above the windows from its own
// menu.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> orders = {
    {"Startup.cls", startup("wOrders", 40, 30,
                            "  Install menu mOrders\n"
                            "  Calculate $root.$prefs.$statusline as kTrue\n"
                            "  Calculate $root.$prefs.$framemode as kFrameBarBottom\n")},
    {"mOrders.cls", R"(class mOrders
kind menu
title &Orders
line Week
text The &week
property 578 Shows the orders of this week
line Month
text The &month
)"},
    {"wOrders.cls", R"(class wOrders
kind window
title Orders of the week
property 403 150
property 404 300
field button bNext 20 20 24 100
text Next
)"}};

class FrameStrips : public ScreenTest {
protected:
    Rect frame;
    int barTop = 0, statusTop = 0, statusBottom = 0;  // the rows where the strips start and end
    // Finds the strips in a column right of the open window: the bar's light edge below the
    // work area, and the status line's light row under the bar.
    bool measure()
    {
        frame = display->frame();
        const int x = frame.left + 420;
        int y = frame.top + 150;
        while (y < frame.bottom && shot.at(x, y) == workspace)
            ++y;
        barTop = y;
        for (y = barTop + 2; y < frame.bottom && shot.at(x, y) != white; ++y) {
        }
        statusTop = y - 1;  // its dividing row, then its light row
        for (y = statusTop + 2; y < frame.bottom && shot.at(x, y) == face; ++y) {
        }
        statusBottom = y;
        return shot.at(x, barTop) == white && statusTop - barTop >= 16 && statusBottom - statusTop >= 12;
    }
    Rect statusText() const { return Rect{frame.left + 6, statusTop + 2, frame.left + 300, statusBottom}; }
};

TEST_F(FrameStrips, TheStatusLineAndTheWindowBarLieBetweenTheWindowsAndTheFramesEdge)
{
    ASSERT_TRUE(run(orders));
    ASSERT_FALSE(waitForWindow(50, 60).empty()) << "no window came: " << keep("none") << program->errors();
    ASSERT_TRUE(measure()) << "no bar and status line at the frame's bottom: " << keep("strips");
    // The status line reaches the frame's border, its grip at the right end.
    EXPECT_LE(frame.bottom - statusBottom, 5) << keep("strips");
    EXPECT_GT(shot.count(Rect{frame.right - 20, statusBottom - 14, frame.right - 4, statusBottom}, shadow), 6)
        << "no size grip: " << keep("strips");
    EXPECT_EQ(shot.dark(statusText()), 0) << "text on an empty status line: " << keep("strips");
    // The window's entry: its title in bold, on the dithered face of the pressed top window.
    const Rect entry{frame.left + 8, barTop + 4, frame.left + 150, statusTop - 3};
    EXPECT_GT(shot.dark(entry), 150) << "no title in the entry: " << keep("strips");
    EXPECT_GT(shot.count(entry, white), 300) << "the top window's entry is not pressed in: " << keep("strips");
    // Beside the entry the bar is bare.
    EXPECT_TRUE(shot.all(Rect{frame.left + 250, barTop + 3, frame.left + 400, statusTop - 2}, face)) << keep("strips");
}

TEST_F(FrameStrips, ARightClickBesideTheEntriesMovesTheBarAboveTheWindows)
{
    ASSERT_TRUE(run(orders));
    ASSERT_FALSE(waitForWindow(50, 60).empty()) << "no window came: " << keep("none") << program->errors();
    ASSERT_TRUE(measure()) << keep("strips");
    const Shot bottomShot = shot;
    display->rightClick(frame.left + 400, barTop + 8);
    std::vector<Rect> popups;
    ASSERT_TRUE(waitUntil([&](const Shot&) {
        popups = display->popups();
        return !popups.empty();
    })) << "the bar offered no places: " << keep("places");
    // Top, Bottom (checked: the bar is there) and Off.
    EXPECT_GE(popups.front().height(), 3 * 16) << keep("places");
    display->click(popups.front().left + 30, popups.front().top + 10);
    const int x = frame.left + 420;
    // The work area now runs down to the status line, and the bar lies above it.
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.at(x, statusTop - 2) == workspace; }))
        << "the bar stayed at the bottom: " << keep("moved");
    // The same entry (as much of its title dark as before) now lies between the menu bar and the
    // windows.
    const int h = statusTop - barTop - 8;
    const Rect was{frame.left + 6, barTop + 4, frame.left + 180, barTop + 4 + h};
    const int title = bottomShot.dark(was);
    int found = -1;
    for (int y = frame.top + 20; y < frame.top + 150 && found < 0; ++y) {
        const int here = shot.dark(Rect{was.left, y, was.right, y + h});
        if (here > title - title / 10 && here < title + title / 10 && shot.dark(Rect{was.left, y, was.right, y + 1}) == 0)
            found = y;
    }
    EXPECT_GT(found, 0) << "no entry above the windows: " << keep("moved");
    EXPECT_EQ(shot.at(x, found + h / 2), face) << "the entry is not in a bar of its own: " << keep("moved");
}

TEST_F(FrameStrips, AHighlightedMenuLineShowsItsHelpInTheStatusLine)
{
    ASSERT_TRUE(run(orders));
    ASSERT_FALSE(waitForWindow(50, 60).empty()) << "no window came: " << keep("none") << program->errors();
    ASSERT_TRUE(measure()) << keep("strips");
    // The installed menu's title is the fourth of the frame's bar (after File, Edit and Tools).
    const Rect frameCaption = findRun(shot, activeCaption, 200, frame.top);
    int menuBar = frameCaption.top;
    while (shot.at((frameCaption.left + frameCaption.right) / 2, menuBar) == activeCaption)
        ++menuBar;
    std::vector<int> starts;
    for (int x = frame.left + 4, last = -100; x < frame.right - 4; ++x)
        if (shot.dark(Rect{x, menuBar + 2, x + 1, menuBar + 18}) > 0) {
            if (x > last + 6)
                starts.push_back(x);
            last = x;
        }
    ASSERT_GE(starts.size(), 4u) << keep("bar");
    display->click(starts[3] + 10, menuBar + 10);
    std::vector<Rect> popups;
    ASSERT_TRUE(waitUntil([&](const Shot&) {
        popups = display->popups();
        return !popups.empty();
    })) << "the title opened nothing: " << keep("popup");
    // The first line has help, the second none.
    display->moveTo(popups.front().left + 30, popups.front().top + 10);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(statusText()) > 40; }))
        << "no help in the status line: " << keep("help");
    display->moveTo(popups.front().left + 30, popups.front().top + 30);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(statusText()) == 0; }))
        << "a line without help keeps the other's: " << keep("nohelp");
    display->key(keyEscape);
    EXPECT_TRUE(waitUntil([&](const Shot&) { return display->popups().empty(); })) << keep("closed");
}

}  // namespace
}  // namespace screens
