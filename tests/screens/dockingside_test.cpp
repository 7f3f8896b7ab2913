// A window's docking area as a person sees it when a method moves it: the toolbar goes from the
// window's top to its left side.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> tools = {
    {"Startup.cls", startup("wTools")},
    {"tSort.cls", R"(class tSort
kind toolbar
title Sort
control button bSort
text Sort
)"},
    {"wTools.cls", R"(class wTools
kind window
title Tools
property 403 200
property 404 400
property 812 1
property 813 tSort
field button bLeft 60 200 24 100
text Left
method $event
  On evClick
  Calculate $cinst.$dockingside as kDockLeft
field button bLine 100 200 24 100
text Line
method $event
  On evClick
  Calculate $cinst.$dockingline as kBorderLine
)"}};

// The first white pixel (the client area's light edge) from a point on, down a column or along a
// row; -1 when none comes within the distance.
int firstWhiteDown(const Shot& s, int x, int y, int distance)
{
    for (int d = 0; d < distance; ++d)
        if (s.at(x, y + d) == white)
            return y + d;
    return -1;
}
int firstWhiteRight(const Shot& s, int x, int y, int distance)
{
    for (int d = 0; d < distance; ++d)
        if (s.at(x + d, y) == white)
            return x + d;
    return -1;
}

TEST_F(ScreenTest, ADockingAreaMovedByAMethodTakesItsToolbarToTheNewSide)
{
    ASSERT_TRUE(run(tools));
    Rect caption = waitForWindow(300, 150);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    // At the top: the toolbar's band lies over the client area, whose edge starts below it, and
    // the toolbar's label is dark on the band.
    const int clientTop = firstWhiteDown(shot, area.left + 220, area.top, 60);
    EXPECT_GE(clientTop, area.top + 20) << keep("top");
    EXPECT_GT(shot.dark(Rect{area.left + 2, area.top + 2, area.left + 60, clientTop}), 10) << keep("top");
    display->click(area.left + 250, area.top + 98);
    // On the left: the client area starts right under the caption and beside the band.
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        const int top = firstWhiteDown(s, area.left + 220, area.top - 2, 60);
        return top >= 0 && top <= area.top + 3;
    })) << "the area did not leave the top: " << keep("left");
    const int clientLeft = firstWhiteRight(shot, area.left + 2, area.top + 90, 120);
    EXPECT_GE(clientLeft, area.left + 30) << keep("left");
    EXPECT_LE(clientLeft, area.left + 90) << keep("left");
    EXPECT_GT(shot.dark(Rect{area.left + 2, area.top + 2, clientLeft, area.top + 30}), 10)
        << "no label in the band on the left: " << keep("left");

    // A line along the band's edge that faces the window: the band grows by it, a dark column
    // just left of the client area, the whole height of the band.
    const int buttonTop = area.top + 100 + 3, buttonLeft = clientLeft + 200;
    display->click(buttonLeft + 50, buttonTop + 12);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return firstWhiteRight(s, area.left + 2, area.top + 90, 120) == clientLeft + 1; }))
        << "the band did not grow by the line: " << keep("line");
    const Rect line{clientLeft, area.top + 10, clientLeft + 1, area.top + 180};
    EXPECT_EQ(shot.count(line, shadow), line.height()) << keep("line");
}

}  // namespace
}  // namespace screens
