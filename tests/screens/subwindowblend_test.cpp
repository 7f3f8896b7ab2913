// Subwindows as a person sees them: one that blends with its window shows the window's own colour
// around the fields of the class it shows and no frame, one that does not shows its class's
// background inside its frame; a subwindow told to blend by a method takes the window's colour
// and loses its frame at once.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

constexpr uint32_t red = 0xFF0000;

const char* const desk = R"(class wDesk
kind window
title Desk
property $width 460
property $height 240
property $backcolor kRed
field subwindow sPlain 10 10 60 200
property $fieldclass wNote
field subwindow sBlend 90 10 60 200
property $fieldclass wNote
property $blend kTrue
field button bBlend 170 10 24 120
text Blend
method $event
  On evClick
  Calculate $cinst.$fields.sPlain.$blend as kTrue
)";

const char* const note = R"(class wNote
kind window
field button bNote 10 10 24 120
text Note
)";

TEST_F(ScreenTest, ABlendedSubwindowShowsItsWindowsColourAroundItsFields)
{
    ASSERT_TRUE(run({{"Startup.cls", startup("wDesk")}, {"wDesk.cls", desk}, {"wNote.cls", note}}));
    Rect caption = waitForWindow(300, 220, red);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    // Right of each subwindow's button, inside the subwindow.
    const auto beside = [&](int top) { return Rect{area.left + 145, area.top + top + 15, area.left + 195, area.top + top + 50}; };
    const auto button = [&](int top) { return Rect{area.left + 30, area.top + top + 14, area.left + 110, area.top + top + 30}; };
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(button(10)) > 15 && s.dark(button(90)) > 15; }))
        << "the subwindows' buttons do not show: " << keep("buttons");
    EXPECT_TRUE(shot.all(beside(10), white)) << "the plain subwindow is not its class's colour: " << keep("plain");
    EXPECT_TRUE(shot.all(beside(90), red)) << "the blended subwindow is not the window's colour: " << keep("blend");
    // Its frame: the plain one has an edge down its left side, the blended one none.
    const auto edge = [&](int top) { return Rect{area.left + 10, area.top + top + 5, area.left + 13, area.top + top + 55}; };
    EXPECT_FALSE(shot.all(edge(10), red)) << "the plain subwindow has no frame: " << keep("frames");
    EXPECT_TRUE(shot.all(edge(90), red)) << "the blended subwindow has a frame: " << keep("frames");
    keep("desk");
    // Told to blend by a method, the plain one turns red too; its button stays.
    display->click(area.left + 60, area.top + 170 + 12);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.all(beside(10), red); }))
        << "the subwindow did not blend: " << keep("blended");
    EXPECT_TRUE(shot.all(edge(10), red)) << "the frame stayed: " << keep("blended");
    EXPECT_GT(shot.dark(button(10)), 15) << keep("blended");
    keep("blended");
}

const char* const ledger = R"(class wLedger
kind window
title Ledger
property $width 400
property $height 240
property $backcolor kRed
field subwindow sBars 10 10 120 220
property $fieldclass wNote
property $horzscroll kTrue
property $vertscroll kTrue
field button bBlend 150 10 24 120
text Blend
method $event
  On evClick
  Calculate $cinst.$fields.sBars.$blend as kTrue
)";

// A subwindow whose class gives it scroll bars shows them until a method tells it to blend in:
// then the window's colour shows where the bars were.
TEST_F(ScreenTest, ASubwindowBlendedByAMethodLosesItsScrollBars)
{
    ASSERT_TRUE(run({{"Startup.cls", startup("wLedger")}, {"wLedger.cls", ledger}, {"wNote.cls", note}}));
    Rect caption = waitForWindow(300, 220, red);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    // The strip along the subwindow's right edge, where the vertical bar goes, and the one along
    // its bottom, where the horizontal bar goes.
    const Rect rightBar{area.left + 10 + 220 - 14, area.top + 20, area.left + 10 + 220 - 4, area.top + 10 + 120 - 24};
    const Rect bottomBar{area.left + 20, area.top + 10 + 120 - 14, area.left + 10 + 220 - 24, area.top + 10 + 120 - 4};
    const auto button = Rect{area.left + 30, area.top + 24, area.left + 110, area.top + 40};
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(button) > 15; }))
        << "the subwindow's button does not show: " << keep("ledger");
    EXPECT_FALSE(shot.all(rightBar, red) || shot.all(rightBar, white)) << "no vertical bar: " << keep("bars");
    EXPECT_FALSE(shot.all(bottomBar, red) || shot.all(bottomBar, white)) << "no horizontal bar: " << keep("bars");
    keep("bars");
    display->click(area.left + 60, area.top + 150 + 12);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.all(rightBar, red) && s.all(bottomBar, red); }))
        << "the scroll bars stayed: " << keep("blended");
    EXPECT_GT(shot.dark(button), 15) << keep("blended");
    keep("blended");
}

}  // namespace
}  // namespace screens
