// A menu line's help as a person sees it: while the line of a window's own menu is highlighted,
// its help text shows in the window's status bar; once the menu closes the bar shows what it
// showed before.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> sources = {
    {"Startup.cls", startup("wNotes")},
    {"mNotes.cls", R"(class mNotes
kind menu
title Notes
line Save
text Save the note
property 578 Writes the note to the file
line Close
text Close
)"},
    {"wNotes.cls", R"(class wNotes
kind window
title Notes
property 403 200
property 404 400
property 804 1
property $menubar 1
property $windowmenus mNotes
)"}};

// The row of the client area's dark bottom edge above the status bar, in a column of the window.
int clientBottom(const Shot& s, int x, int from, int to)
{
    for (int y = from; y < to; ++y)
        if (s.at(x, y) == 0x404040)
            return y;
    return -1;
}

TEST_F(ScreenTest, AHighlightedMenuLineShowsItsHelpInTheWindowsStatusBar)
{
    ASSERT_TRUE(run(sources));
    Rect caption = waitForWindow();
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const int edge = clientBottom(shot, area.left + 300, area.top + 120, area.top + 260);
    ASSERT_GT(edge, 0) << "no status bar: " << keep("before");
    const Rect pane{area.left + 4, edge + 4, area.left + 300, edge + 18};
    ASSERT_EQ(shot.dark(pane), 0) << keep("before");
    // The window's menu bar: its one title at the left of the client area.
    display->click(area.left + 20, area.top + 9);
    Rect menu;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        for (const Rect& r : display->popups())
            menu = r;
        return !menu.empty() && s.dark(menu) > 30;
    })) << "no menu: " << keep("no-menu");
    display->moveTo(menu.left + 30, menu.top + 10);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(pane) > 60; })) << "no help: " << keep("no-help");
    // The bar's one pane runs across it: the help is not cut after its first words.
    const Rect tail{area.left + 90, pane.top, pane.right, pane.bottom};
    EXPECT_GT(shot.dark(tail), 20) << "the help is cut: " << keep("help");
    display->key(keyEscape);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return display->popups().empty() && s.dark(pane) == 0; }))
        << "the help stays: " << keep("stays");
}

}  // namespace
}  // namespace screens
