// A window's status bar line as a person sees it: the line a method gives the bar runs along the
// bar's edge that faces the window.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> notes = {
    {"Startup.cls", startup("wNotes")},
    {"wNotes.cls", R"(class wNotes
kind window
title Notes
property 403 200
property 404 400
property 804 1
field button bLine 20 20 24 100
text Line
method $event
  On evClick
  Calculate $cinst.$statusbarline as kBorderRing
)"}};

// The row of the client area's dark bottom edge above the status bar, in a column of the window.
int clientBottom(const Shot& s, int x, int from, int to)
{
    for (int y = from; y < to; ++y)
        if (s.at(x, y) == 0x404040)
            return y;
    return -1;
}

TEST_F(ScreenTest, TheStatusBarDrawsTheLineAMethodGivesIt)
{
    ASSERT_TRUE(run(notes));
    Rect caption = waitForWindow();
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const int x = area.left + 220;
    const int edge = clientBottom(shot, x, area.top + 150, area.top + 260);
    ASSERT_GT(edge, 0) << "no client edge above the status bar: " << keep("before");
    // No line at first: the bar's face comes straight after the client's edge (the row under it
    // is the top of the bar's one pane, which runs across the bar), and no light row follows.
    EXPECT_EQ(shot.at(x, edge + 1), face) << keep("before");
    EXPECT_NE(shot.at(x, edge + 2), white) << keep("before");
    display->click(area.left + 70, area.top + 32);
    // The ring: a dark line and a light one under it, the width of the bar.
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.at(x, edge + 1) == shadow && s.at(x, edge + 2) == white; }))
        << "no line along the bar: " << keep("after");
    const Rect line{area.left + 10, edge + 1, area.left + 380, edge + 2};
    EXPECT_EQ(shot.count(line, shadow), line.width()) << keep("after");
}

}  // namespace
}  // namespace screens
