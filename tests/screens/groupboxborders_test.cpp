// A group box draws the border of its kind, and another when a method changes its $align: the
// two-tone ring it has by default, a one-pixel line after a click on a button, and no border at all
// after a second click, the caption staying where it stands. Two boxes beside it have the line and
// no border from their class.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> sources = {
    {"Startup.cls", startup("wFramed", 5, 0)},
    {"wFramed.cls", R"(class wFramed
kind window
title Framed
property 403 200
property 404 520
field groupbox gFrame 10 10 100 300
text Delivery
field groupbox gLined 10 330 100 80
text Lined
property $align kBorderLine
field groupbox gBare 10 430 100 80
text Bare
property $align kBorderNone
field button bNext 150 10 24 100
text Next
method $event
  On evClick
  If $cinst.$fields.gFrame.$align=kBorderRing
    Calculate $cinst.$fields.gFrame.$align as kBorderLine
  Else
    Calculate $cinst.$fields.gFrame.$align as kBorderNone
  End If
)"}};

TEST_F(ScreenTest, AGroupBoxDrawsTheBorderItsClassAndItsMethodsGiveIt)
{
    ASSERT_TRUE(run(sources));
    const Rect caption = waitForWindow(350, 120);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    // The box's left and bottom edges, a pixel wide, away from the caption.
    const int left = area.left + 10, bottom = area.top + 10 + 99, middle = area.top + 10 + 60;
    const Rect leftEdge{left, middle - 20, left + 1, middle + 20};
    const Rect bottomEdge{left + 50, bottom, left + 250, bottom + 1};
    const Rect words{left + 8, area.top + 10, left + 48, area.top + 10 + 16};  // within the caption
    const Rect besideLeft{left + 1, middle - 20, left + 2, middle + 20};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(words) > 10 && s.all(leftEdge, shadow); }))
        << "the ring is not drawn round the box: " << keep("ring") << program->errors();
    EXPECT_TRUE(shot.all(besideLeft, white)) << keep("ring");
    // The boxes whose class gave them a line and no border.
    const Rect linedEdge{left + 320, middle - 20, left + 321, middle + 20};
    const Rect besideLined{left + 321, middle - 20, left + 322, middle + 20};
    const Rect bareEdges{left + 420, middle - 20, left + 422, middle + 20};
    const Rect bareBottom{left + 430, bottom - 1, left + 480, bottom + 1};
    EXPECT_TRUE(!shot.all(linedEdge, face) && !shot.all(linedEdge, shadow) && shot.all(besideLined, face))
        << "the class's line is not drawn: " << keep("ring");
    EXPECT_TRUE(shot.all(bareEdges, face) && shot.all(bareBottom, face)) << "a border is drawn round the bare box: " << keep("ring");
    const int captionInk = shot.dark(words);
    keep("ring");

    // A line: one pixel in the line colour, the face beside it.
    display->click(area.left + 60, area.top + 162);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        return !s.all(leftEdge, shadow) && !s.all(leftEdge, face) && s.all(besideLeft, face);
    })) << "the ring did not become a line: " << keep("line") << program->errors();
    EXPECT_EQ(shot.count(bottomEdge, shot.at(left, middle)), bottomEdge.width()) << keep("line");
    EXPECT_EQ(shot.dark(words), captionInk) << keep("line");
    keep("line");

    display->click(area.left + 60, area.top + 162);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.all(leftEdge, face) && s.all(bottomEdge, face); }))
        << "the border stays: " << keep("none") << program->errors();
    EXPECT_EQ(shot.dark(words), captionInk) << keep("none");
    keep("none");
}

}  // namespace
}  // namespace screens
