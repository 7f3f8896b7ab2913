// One window with a field of each list kind over one list of 10,000 rows, as a person uses it:
// every field shows the rows at once, the keys take the headed list to its last row, and a click
// on a heading has the method sort the rows, which every field then shows in the new order.
#include <chrono>
#include <thread>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> big = {
    {"Startup.cls", startup("wBig", 5, 0)},
    {"wBig.cls", R"(class wBig
kind window
title Ten thousand
property 403 420
property 404 640
instancevar iRows list
instancevar iName character 20
instancevar iNum integer
instancevar iIcon integer
method $construct
  Do iRows.$definewith(iName, iNum, iIcon)
  For iNum from 1 to 10000 step 1
    Do iRows.$add(join('Row ',iNum), iNum, 1710)
  End For
  Calculate iRows.$currentline as 1
field 5 lbBig 10 10 150 150
data iRows
field 30 hlBig 10 170 150 260
data iRows
property 758 2
property 366 Name,Number
method $event
  On evHeadingClick
  Do iRows.$sortrows(iNum, kTrue)
  Do $cinst.$fields.hlBig.$sortindicator(2, kTrue)
  Calculate iRows.$currentline as 1
  Redraw fields {lbBig,hlBig,sgBig}
field 21 sgBig 170 10 150 300
data iRows
field 25 iaBig 170 320 150 300
data iRows
property 212 1
property 274 1
)"}};

constexpr int headerHeight = 21, lineHeight = 16, edge = 2;

class BigLists : public ScreenTest {};

TEST_F(BigLists, EveryKindShowsTenThousandRowsScrollsToTheLastAndSortsByItsHeading)
{
    if (!run(big))
        return;
    const Rect caption = waitForWindow(600, 400);
    ASSERT_FALSE(caption.empty()) << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const Rect listBox{area.left + 10 + edge, area.top + 10 + edge, area.left + 160 - edge, area.top + 160 - edge};
    const Rect headed{area.left + 170 + edge, area.top + 10 + edge, area.left + 430 - edge, area.top + 160 - edge};
    const Rect grid{area.left + 10 + edge, area.top + 170 + edge, area.left + 310 - edge, area.top + 320 - edge};
    const Rect icons{area.left + 320 + edge, area.top + 170 + edge, area.left + 620 - edge, area.top + 320 - edge};
    // A line of the headed list (1 on, as shown) in its Number column (the second 100 pixels).
    auto number = [&](int line) {
        const int top = headed.top + headerHeight + (line - 1) * lineHeight;
        return Rect{headed.left + 102, top + 1, headed.left + 198, top + lineHeight - 1};
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        return s.dark(listBox) > 100 && s.dark(headed) > 100 && s.dark(grid) > 100 && s.dark(icons) > 100;
    })) << "a field shows no rows: " << keep("rows");
    keep("rows");
    const int one = shot.dark(number(1));
    ASSERT_GT(one, 3) << keep("rows");
    // A click on the headed list's first line and the End key: the last row, 10000, is current
    // at the bottom of the list (five digits where row 1 has one).
    display->click(headed.left + 30, headed.top + headerHeight + lineHeight / 2);
    display->key(0xff57);  // End
    const int shown = (headed.height() - headerHeight - 16) / lineHeight;
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        for (int line = shown - 1; line <= shown; ++line)
            if (s.count(number(line), activeCaption) > 50)
                return true;
        return false;
    })) << "the last row is not current at the bottom: " << keep("end");
    keep("end");
    // A click on the Number heading: the method sorts the rows descending and marks the heading;
    // row 10000 comes first.
    display->click(headed.left + 150, headed.top + headerHeight / 2);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        const Rect first = number(1);
        // Highlighted, with five digits on it where row 1 had one.
        const int text = first.width() * first.height() - s.count(first, activeCaption);
        return s.count(first, activeCaption) > 50 && text > 3 * one &&
               s.dark(Rect{headed.left + 102, headed.top + 3, headed.left + 198, headed.top + headerHeight - 3}) > 10;
    })) << "the rows are not sorted by the heading: " << keep("sorted");
    keep("sorted");
}

}  // namespace
}  // namespace screens
