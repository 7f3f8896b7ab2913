// The picker buttons of a window as a person meets them: a click on a colour, line or pattern
// picker opens its palette under the button; it closes again.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> sources = {
    {"Startup.cls", startup("wPick", 5, 0)},
    {"wPick.cls", R"(class wPick
kind window
title Pickers
property 403 300
property 404 420
method $construct
  Calculate $cinst.$fields.bColour.$buttonmode as kButtonColourPicker
  Calculate $cinst.$fields.bLine.$buttonmode as kButtonLinePicker
  Calculate $cinst.$fields.bPattern.$buttonmode as kButtonPatternPicker
field button bColour 10 10 24 40
field button bLine 10 80 24 40
field button bPattern 10 150 24 40
)"}};

class Pickers : public ScreenTest {};

TEST_F(Pickers, EachPickerOpensItsPaletteUnderTheButton)
{
    ASSERT_TRUE(run(sources));
    const Rect caption = waitForWindow(400, 280);
    ASSERT_FALSE(caption.empty()) << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    struct Case {
        const char* name;
        int left;
    } cases[] = {{"colour", 10}, {"line", 80}, {"pattern", 150}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const int x = area.left + k.left + 20, y = area.top + 10 + 12;
        // The palette is a window of the frame hanging under the button: its frame and cells cover
        // the window's plain face there (the line palette itself has the face colour behind its
        // lines).
        const Rect under{area.left + k.left + 4, area.top + 40, area.left + k.left + 60, area.top + 100};
        const auto covered = [&](const Shot& s) { return under.width() * under.height() - s.count(under, face); };
        ASSERT_LT(covered(display->shot()), 10) << keep(std::string(k.name) + "-before");
        display->click(x, y);
        EXPECT_TRUE(waitUntil([&](const Shot& s) { return covered(s) > 150; }))
            << "no palette under the button: " << keep(std::string(k.name) + "-none");
        keep(std::string(k.name) + "-open");
        // A click outside it closes it.
        display->click(area.left + 380, area.top + 250);
        EXPECT_TRUE(waitUntil([&](const Shot& s) { return covered(s) < 10; })) << keep(std::string(k.name) + "-stays");
    }
}

}  // namespace
}  // namespace screens
