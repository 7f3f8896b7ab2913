// A window class whose status bar has a font of its own: the bar opens as high as that font needs,
// so a pane's text shows whole in it, larger than the text of the window's buttons.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> tall = {
    {"Startup.cls", R"(class Startup
kind task
startup
method $construct
  Calculate $clib.$windowclasses.wTall.$statusbarobj.$fontsize as 24
  Open window wTall/40/30
)"},
    {"wTall.cls", R"(class wTall
kind window
title Tall
property 403 200
property 404 400
property 804 1
method $construct
local lNote itemref
  Do $cinst.$statusbarobj.$panes.$add(300) Returns lNote
  Calculate lNote.$text as 'Tall'
field button bTall 20 20 24 100
text Tall
)"}};

// Text is drawn in black; the bevels of buttons and panes are grey and white.
bool blackish(uint32_t c) { return (c >> 16) < 0x50 && ((c >> 8) & 0xFF) < 0x50 && (c & 0xFF) < 0x50; }

// The rows of a rectangle that hold black text: from the first to the last, 0 when none.
int textRows(const Shot& s, const Rect& r)
{
    int first = -1, last = -1;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (blackish(s.at(x, y))) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

TEST_F(ScreenTest, AStatusBarWithAFontOfItsOwnIsAsHighAsItsText)
{
    ASSERT_TRUE(run(tall));
    Rect caption = waitForWindow();
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    // The button's text, in the window's own font, and the pane's text along the bottom.
    const Rect button{area.left + 30, area.top + 24, area.left + 110, area.top + 40};
    const Rect bar{area.left + 100, area.top + 100, area.left + 390, area.top + 196};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(bar) > 40 && s.dark(button) > 10; }))
        << "no text in the bar: " << keep("bar") << program->errors();
    keep("bar");
    const int plain = textRows(shot, button);
    const int large = textRows(shot, bar);
    ASSERT_GT(plain, 4) << keep("bar");
    EXPECT_GE(large * 10, plain * 16) << "the bar's text is " << large << " rows, the button's " << plain
                                      << ": " << keep("bar");
}

}  // namespace
}  // namespace screens
