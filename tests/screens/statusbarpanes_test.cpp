// A window's status bar panes as a person sees them: a pane whose method gives it a progress
// display shows a bar filled in its colour as far as the value goes, and a pane given a colour and
// the right alignment shows its text in that colour at its right edge. The window's bar has a pane
// of its own already: the two the method adds come after it.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

constexpr uint32_t green = 0x008000;

// A pixel of red text: the letters are smoothed, so few of their pixels are pure red.
bool reddish(uint32_t c) { return (c >> 16) > 0xC0 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60; }

int reddishIn(const Shot& s, const Rect& r)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += reddish(s.at(x, y)) ? 1 : 0;
    return n;
}

const std::map<std::string, std::string> panes = {
    {"Startup.cls", startup("wPanes")},
    {"wPanes.cls", R"(class wPanes
kind window
title Panes
property 403 200
property 404 400
property 804 1
field button bFill 20 20 24 100
text Fill
method $event
local lBar itemref
local lNote itemref
  On evClick
  Do $cinst.$statusbarobj.$panes.$add(200) Returns lBar
  Do $cinst.$statusbarobj.$panes.$add(150) Returns lNote
  Calculate lBar.$progress as kTrue
  Calculate lBar.$progressmax as 200
  Calculate lBar.$progressvalue as 50
  Calculate lBar.$text as ''
  Calculate lBar.$forecolor as rgb(0, 128, 0)
  Calculate lNote.$text as 'Saved'
  Calculate lNote.$forecolor as rgb(255, 0, 0)
  Calculate lNote.$textalign as kRightJst
)"}};

// The columns of a row that hold a colour, from the left.
std::vector<int> columnsOf(const Shot& s, int y, int left, int right, uint32_t colour)
{
    std::vector<int> xs;
    for (int x = left; x < right; ++x)
        if (s.at(x, y) == colour)
            xs.push_back(x);
    return xs;
}

TEST_F(ScreenTest, StatusBarPanesShowTheirProgressAndTheirTextInTheirColours)
{
    ASSERT_TRUE(run(panes));
    Rect caption = waitForWindow();
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    display->click(area.left + 70, area.top + 32);
    // The bar lies along the window's bottom: look for the green of the progress there.
    const Rect bar{area.left, area.top + 150, area.left + 400, area.top + 240};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(bar, green) > 100 && reddishIn(s, bar) > 5; }))
        << "no progress or no coloured text in the bar: " << keep("panes") << program->errors();
    keep("panes");
    // A green row of the bar: the filled part of the progress pane runs about a
    // quarter of the pane (50 of 200), not the whole pane.
    int row = -1;
    for (int y = bar.top; y < bar.bottom && row < 0; ++y)
        if (columnsOf(shot, y, bar.left, bar.right, green).size() > 20)
            row = y;
    ASSERT_GE(row, 0) << keep("panes");
    const std::vector<int> filled = columnsOf(shot, row, bar.left, bar.right, green);
    const int width = filled.back() - filled.front() + 1;
    EXPECT_EQ(int(filled.size()), width) << "the filled part has gaps: " << keep("panes");
    EXPECT_GE(width, 40) << keep("panes");
    EXPECT_LE(width, 56) << "more than a quarter of the 200-pixel pane is filled: " << keep("panes");
    // The red text stands at the right of the last pane: its last letter within a few pixels of
    // the window's right edge, its first well past the progress pane.
    const Rect note{filled.back() + 1, bar.top, area.right, bar.bottom};
    int lastRed = -1, firstRed = 1 << 20;
    for (int y = note.top; y < note.bottom; ++y)
        for (int x = note.left; x < note.right; ++x)
            if (reddish(shot.at(x, y))) {
                lastRed = std::max(lastRed, x);
                firstRed = std::min(firstRed, x);
            }
    ASSERT_GE(lastRed, 0) << "no red text in the last pane: " << keep("panes");
    EXPECT_GT(lastRed, area.right - 16) << "the text is not at the pane's right: " << keep("panes");
    EXPECT_GT(firstRed, filled.back() + 200) << "the text is not at the right of its pane: " << keep("panes");
}

}  // namespace
}  // namespace screens
