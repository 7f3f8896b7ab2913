// A text drawn behind the fields of an open window takes a new font size, style and alignment from
// a method: a click on a button makes the heading larger, bold and right-aligned, and it is drawn
// so at once. A text's calculation shows its value, and a method gives the text new words.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> sources = {
    {"Startup.cls", startup("wSign", 5, 0)},
    {"wSign.cls", R"(class wSign
kind window
title Sign
property 403 200
property 404 400
field label tHeading 10 10 40 380
text Open
field button bLouder 150 10 24 100
text Louder
method $event
  On evClick
  Calculate $cinst.$backgroundfields.tHeading.$fontsize as 22
  Calculate $cinst.$backgroundfields.tHeading.$textstyle as kBold
  Calculate $cinst.$backgroundfields.tHeading.$textalign as kRightJst
)"}};

TEST_F(ScreenTest, ABackgroundTextRestyledByAMethodIsDrawnLargerBoldAndAtTheRight)
{
    ASSERT_TRUE(run(sources));
    const Rect caption = waitForWindow(350, 120);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    // The heading's place, split into its left and right halves.
    const Rect left{area.left + 10, area.top + 10, area.left + 200, area.top + 50};
    const Rect right{area.left + 200, area.top + 10, area.left + 390, area.top + 50};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(left) > 20; }))
        << "the heading is not drawn: " << keep("before") << program->errors();
    const int plain = shot.dark(left);
    EXPECT_EQ(shot.dark(right), 0) << keep("before");

    display->click(area.left + 60, area.top + 162);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(left) == 0 && s.dark(right) > 0; }))
        << "the heading did not move to the right: " << keep("after") << program->errors();
    // Larger and bold: the same word covers far more of the window than before.
    EXPECT_GT(shot.dark(right), plain * 3) << keep("after");
    keep("after");
}

const std::map<std::string, std::string> retitled = {
    {"Startup.cls", startup("wTally", 5, 0)},
    {"wTally.cls", R"(class wTally
kind window
title Tally
property 403 200
property 404 400
field label tCount 10 10 30 380
text [1000+1000]
field button bRetitle 150 10 24 100
text Retitle
method $event
  On evClick
  Calculate $cinst.$backgroundfields.tCount.$text as 'Counted again after closing time'
)"}};

TEST_F(ScreenTest, ABackgroundTextShowsItsCalculationsValueAndAMethodGivesItNewWords)
{
    ASSERT_TRUE(run(retitled));
    const Rect caption = waitForWindow(350, 120);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    // "2000" fits in the first 50 pixels; the calculation as written, or the new words, reach past them.
    const Rect value{area.left + 10, area.top + 10, area.left + 60, area.top + 40};
    const Rect beyond{area.left + 60, area.top + 10, area.left + 390, area.top + 40};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(value) > 10; }))
        << "the text is not drawn: " << keep("before") << program->errors();
    EXPECT_EQ(shot.dark(beyond), 0) << "the calculation is shown as written: " << keep("before");

    display->click(area.left + 60, area.top + 162);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(beyond) > 40; }))
        << "the new words are not drawn: " << keep("after") << program->errors();
    keep("after");
}

}  // namespace
}  // namespace screens
