// A line dragged from one list onto another, as a person does it: while the pointer moves over
// the list that takes drops between its lines, the line showing where the drop goes follows it
// (under the last line, then the boundary nearer the pointer); at the release the list's method
// hears the drop with that line and inserts a line there.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

// Two lists, the second taking drops between its lines (between) or onto them.
std::map<std::string, std::string> shelves(bool between)
{
    std::string window = R"(class wShelves
kind window
title Shelves
property 403 200
property 404 360
instancevar iFrom list
instancevar iTo list
instancevar iName character 40
method $construct
  Do iFrom.$definewith(iName)
  Do iFrom.$add('Apples')
  Do iFrom.$add('Pears')
  Do iTo.$definewith(iName)
  Do iTo.$add('Figs')
  Do iTo.$add('Dates')
  Do iTo.$add('Limes')
  Do iTo.$add('Plums')
  Calculate $cinst.$fields.lFrom.$dragmode as 1
  Calculate $cinst.$fields.lTo.$acceptsdrops as kTrue
  Calculate $cinst.$fields.lTo.$dropoption as kBETWEEN
field list lFrom 10 10 150 120
data iFrom
field list lTo 10 170 150 160
data iTo
method $event
  On evDrop
  Use list iTo
  Insert list line pLineNumber ('Dropped')
  Do $cinst.$redraw()
)";
    window.replace(window.find("kBETWEEN"), 8, between ? "kTrue" : "kFalse");
    return {{"Startup.cls", startup("wShelves")}, {"wShelves.cls", window}};
}

constexpr int lineHeight = 16, edge = 2, scrollBarWidth = 16;

class ListDrops : public ScreenTest {
protected:
    Rect from, to;  // the insides of the two lists on the screen
    bool open(bool between)
    {
        if (!run(shelves(between)))
            return false;
        const Rect caption = waitForWindow(340, 100);
        if (caption.empty()) {
            ADD_FAILURE() << "no window came: " << keep("none") << program->errors();
            return false;
        }
        const Rect area = fieldArea(caption);
        from = Rect{area.left + 10 + edge, area.top + 10 + edge, area.left + 130 - edge, area.top + 160 - edge};
        to = Rect{area.left + 170 + edge, area.top + 10 + edge, area.left + 330 - edge, area.top + 160 - edge};
        return true;
    }
    // The top of the first row of the target list, from beside its texts to its scroll bar,
    // that is dark across: the drop line; -1 for none.
    int dropLineAt(const Shot& s) const
    {
        const int left = to.left + 70, right = to.right - scrollBarWidth - 4;
        for (int y = to.top; y < to.bottom; ++y)
            if (s.dark(Rect{left, y, right, y + 1}) >= (right - left) * 9 / 10)
                return y;
        return -1;
    }
    void moveSlowlyTo(int& x, int& y, int toX, int toY)
    {
        for (int step = 1; step <= 5; ++step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            display->moveTo(x + (toX - x) * step / 5, y + (toY - y) * step / 5);
        }
        x = toX;
        y = toY;
    }
};

TEST_F(ListDrops, TheDropLineFollowsThePointerBetweenTheLinesAndTheDropReachesTheMethod)
{
    ASSERT_TRUE(open(true));
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        return s.dark(Rect{to.left, to.top + 3 * lineHeight, to.left + 40, to.top + 4 * lineHeight}) > 5;
    })) << keep("lines");
    EXPECT_EQ(dropLineAt(shot), -1) << keep("before");
    int x = from.left + 20, y = from.top + lineHeight / 2;
    display->moveTo(x, y);
    display->press(x, y);
    // Below the last line of the other list: the line under it.
    moveSlowlyTo(x, y, to.left + 100, to.top + 6 * lineHeight);
    const int under = to.top + 4 * lineHeight;
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return std::abs(dropLineAt(s) - under) <= 1; }))
        << "no line under the last line: " << dropLineAt(shot) << " " << keep("under");
    keep("under");
    // Back up into the lower half of line 2: the line moves between lines 2 and 3.
    moveSlowlyTo(x, y, to.left + 100, to.top + 2 * lineHeight - 3);
    const int between = to.top + 2 * lineHeight;
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return std::abs(dropLineAt(s) - between) <= 1; }))
        << "no line between lines 2 and 3: " << dropLineAt(shot) << " " << keep("between");
    keep("between");
    display->release();
    // The method inserted its line where the line showed: "Dropped" (wider than "Limes") is line
    // 3, "Plums" line 5; the drop line is gone.
    const Rect wideOnThree{to.left + 38, to.top + 2 * lineHeight + 3, to.left + 52, to.top + 3 * lineHeight - 3};
    const Rect fifth{to.left + 2, to.top + 4 * lineHeight + 3, to.left + 30, to.top + 5 * lineHeight - 3};
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        return s.dark(wideOnThree) > 3 && s.dark(fifth) > 5 && dropLineAt(s) == -1;
    })) << "the drop did not reach the method at its line: "
        << keep("dropped");
    keep("dropped");
}

// Onto the lines: the line under the pointer shows chosen while the drag is over it, and the
// method inserts the dropped line before it.
TEST_F(ListDrops, TheLineUnderTheDragShowsChosenAndTheDropGoesBeforeIt)
{
    ASSERT_TRUE(open(false));
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        return s.dark(Rect{to.left, to.top + 3 * lineHeight, to.left + 40, to.top + 4 * lineHeight}) > 5;
    })) << keep("lines");
    // The chosen look beside a line's text: the highlight, lit or (the list has not the focus)
    // in the face colour.
    const auto chosen = [&](const Shot& s, int n) {
        const Rect r{to.left + 60, to.top + (n - 1) * lineHeight + 2, to.left + 100, to.top + n * lineHeight - 2};
        return s.count(r, activeCaption) + s.count(r, face);
    };
    int x = from.left + 20, y = from.top + lineHeight / 2;
    display->moveTo(x, y);
    display->press(x, y);
    moveSlowlyTo(x, y, to.left + 100, to.top + lineHeight + lineHeight / 2);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return chosen(s, 2) > 80; }))
        << "line 2 does not show chosen: " << keep("onto2");
    moveSlowlyTo(x, y, to.left + 100, to.top + 3 * lineHeight + lineHeight / 2);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return chosen(s, 4) > 80 && chosen(s, 2) == 0; }))
        << "the chosen look does not follow the pointer to line 4: " << keep("onto4");
    keep("onto4");
    display->release();
    // "Dropped" (wider than "Plums") stands on line 4, "Plums" on line 5; nothing shows chosen.
    const Rect wideOnFour{to.left + 38, to.top + 3 * lineHeight + 3, to.left + 52, to.top + 4 * lineHeight - 3};
    const Rect fifth{to.left + 2, to.top + 4 * lineHeight + 3, to.left + 30, to.top + 5 * lineHeight - 3};
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        return s.dark(wideOnFour) > 3 && s.dark(fifth) > 5 && chosen(s, 4) == 0;
    })) << "the drop did not reach the method at its line: "
        << keep("dropped");
    keep("dropped");
}

}  // namespace
}  // namespace screens
