// A window's own toolbar that is longer than the window is wide, as a person meets it: the
// controls that do not fit are not drawn, an overflow button with its chevrons stands at the
// row's right end, a click on it opens a menu of the hidden controls below it, and the line
// chosen there runs that control's method as a click on the control would. Widened, the window
// shows them all again. A list button of the toolbar opens its lines below it.
#include <cstdlib>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> narrow = {
    {"Startup.cls", startup("wNarrow", 40, 160)},
    {"wNarrow.cls", R"(class wNarrow
kind window
title Narrow
property 403 140
property 404 200
property 812 1
property 813 tMany
field button bSeen 10 40 24 170
text none
field button bWide 40 40 24 100
text Wider
method $event
  On evClick
  Calculate $cinst.$width as 600
)"},
    {"tMany.cls", R"(class tMany
kind toolbar
title Many
control list lZoom
text Zoom
property 743 Small+Middle+Large
method $event
  On evClick
  Calculate $windows.wNarrow.$fields.bSeen.$text as join('zoom line ',pLineNumber)
control button bOne
text One
control button bTwo
text Two
control button bThree
text Three
control button bFour
text Four
control button bFive
text Five
control button bSix
text Six
control button bSeven
text Seven
control button bLast
text Last
method $event
  On evClick
  Calculate $windows.wNarrow.$fields.bSeen.$text as join('chosen line ',pLineNumber)
)"}};

class ToolbarOverflow : public ScreenTest {};

TEST_F(ToolbarOverflow, HiddenControlsAreOfferedBehindTheOverflowButtonAndAChosenOneRunsItsMethod)
{
    ASSERT_TRUE(run(narrow));
    const Rect caption = waitForWindow(100, 60);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    // The overflow button: the last 18 pixels of the toolbar's row, with its dark glyph.
    const Rect button{area.right - 18, area.top, area.right, area.top + 24};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(button) >= 12; }))
        << "no overflow button: " << keep("nobutton");
    keep("overflow");
    // The text of the window's button, below the toolbar's row (inside its edges).
    const Rect seen{area.left + 44, area.top + 42, area.left + 190, area.top + 57};
    const int before = shot.dark(seen);
    display->click((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    Rect menu;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        for (const Rect& r : display->popups())
            if (s.dark(r) > 30)
                return (menu = r), true;
        return false;
    })) << "no overflow menu: " << keep("nomenu");
    keep("menu");
    // Below the button, holding a line for each hidden control (21 pixels a line).
    EXPECT_GE(menu.top, button.bottom - 2) << keep("menu");
    EXPECT_LE(std::abs(menu.left - button.left), 4) << keep("menu");
    EXPECT_GE(menu.height(), 2 * 21) << keep("menu");
    // The last line is the last control's: chosen, its method runs with its line.
    display->click(menu.left + 20, menu.bottom - 10);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(seen) > before + 30; }))
        << "the chosen line ran no method (" << before << " to " << shot.dark(seen) << " dark, "
        << display->popups().size() << " popups): " << keep("chosen") << program->errors();
    keep("chosen");
    // Widened by a method, the window has room for every control: the button goes and the last
    // control's label shows in the row.
    const Rect wider{area.left + 44, area.top + 70, area.left + 140, area.top + 90};
    display->click((wider.left + wider.right) / 2, (wider.top + wider.bottom) / 2);
    const Rect rowEnd{area.left + 200, area.top + 2, area.left + 560, area.top + 22};
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(rowEnd) > 60 && s.dark(button) < 12; }))
        << "the hidden controls did not come back: " << keep("widened") << program->errors();
    keep("widened");
}

TEST_F(ToolbarOverflow, AListButtonOpensItsLinesBelowItAndTheChosenLineRunsItsMethod)
{
    ASSERT_TRUE(run(narrow));
    const Rect caption = waitForWindow(100, 60);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const Rect seen{area.left + 44, area.top + 42, area.left + 190, area.top + 57};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(Rect{area.left, area.top, area.left + 60, area.top + 24}) > 20; }))
        << "no list button: " << keep("nolist");
    const int before = shot.dark(seen);
    display->click(area.left + 20, area.top + 12);
    Rect menu;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        for (const Rect& r : display->popups())
            if (s.dark(r) > 30)
                return (menu = r), true;
        return false;
    })) << "the list button opened no lines: " << keep("nolines");
    keep("lines");
    EXPECT_GE(menu.top, area.top + 20) << keep("lines");
    EXPECT_GE(menu.height(), 3 * 21) << keep("lines");
    // The third line, Large.
    display->click(menu.left + 20, menu.top + 1 + 2 * 21 + 10);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(seen) > before + 30; }))
        << "the chosen line ran no method: " << keep("zoomed") << program->errors();
    keep("zoomed");
}

}  // namespace
}  // namespace screens
