// The frame of the program started with no library of its own: its standard menus offer the
// commands a developer starts with, and a chosen line does what it says.
#include <filesystem>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

namespace fs = std::filesystem;

// The titles of the frame's bar, from the frame's left edge, and the height of a line and of a
// separator in an open menu.
constexpr int fileTitle = 25, toolsTitle = 111, windowTitle = 170, barRow = 33;
constexpr int lineHeight = 21, separatorHeight = 8, firstLine = 10;

class StandardMenus : public ScreenTest {
protected:
    // The program alone, with its design library beside it; it opens the class browser.
    bool startAlone()
    {
        if (!startWithoutLibrary())
            return false;
        if (!waitUntil([&](const Shot& s) { return !innerCaption(s).empty(); })) {
            ADD_FAILURE() << "no class browser at start: " << keep("start") << program->errors();
            return false;
        }
        frame = display->frame();
        return true;
    }
    // Opens the menu of the title at dx from the frame's left edge: its popup (empty when none).
    Rect openMenu(int dx)
    {
        display->click(frame.left + dx, frame.top + barRow);
        std::vector<Rect> popups;
        waitUntil([&](const Shot&) {
            popups = display->popups();
            return !popups.empty();
        });
        return popups.empty() ? Rect{} : popups.front();
    }
    void closeMenu()
    {
        display->key(keyEscape);
        waitUntil([&](const Shot&) { return display->popups().empty(); });
    }
    // The text row of line n (from 0) of a popup, after the separators above it.
    static Rect lineRow(const Rect& popup, int n, int separators)
    {
        const int top = popup.top + firstLine + n * lineHeight + separators * separatorHeight - 7;
        return Rect{popup.left + 20, top, popup.right - 20, top + 14};
    }
    static int middle(const Rect& r) { return (r.top + r.bottom) / 2; }
    Rect frame;
};

TEST_F(StandardMenus, EachMenuShowsItsLinesWholeAndTheCommandsThatCannotRunGreyed)
{
    ASSERT_TRUE(startAlone());
    struct Menu {
        const char* name;
        int title, lines, separators;
    } menus[] = {{"file", fileTitle, 6, 3}, {"edit", 65, 9, 3}, {"tools", toolsTitle, 5, 2}, {"window", windowTitle, 7, 2}};
    for (const Menu& m : menus) {
        const Rect popup = openMenu(m.title);
        ASSERT_FALSE(popup.empty()) << m.name << " opened nothing: " << keep(m.name);
        EXPECT_GE(popup.height(), m.lines * lineHeight + m.separators * separatorHeight) << m.name << ": " << keep(m.name);
        EXPECT_GE(popup.width(), 120) << m.name << ": " << keep(m.name);
        // Every line has its text, in the dark of a line that can be chosen or the grey of one
        // that cannot.
        EXPECT_GT(shot.dark(lineRow(popup, 0, 0)), 40) << m.name << ": " << keep(m.name);
        closeMenu();
    }
    // With no library open, "Close libraries" cannot be chosen: it is greyed, its neighbours not.
    const Rect file = openMenu(fileTitle);
    ASSERT_FALSE(file.empty()) << keep("file");
    EXPECT_GT(shot.dark(lineRow(file, 1, 0)), 40) << keep("file");
    EXPECT_EQ(shot.dark(lineRow(file, 2, 0)), 0) << keep("file");
    EXPECT_GT(shot.count(lineRow(file, 2, 0), shadow), 20) << keep("file");
    EXPECT_GT(shot.dark(lineRow(file, 5, 3)), 15) << "no Quit line: " << keep("file");
    closeMenu();
}

TEST_F(StandardMenus, TheWindowMenuClosesTheWindowsAndTheFileMenuOpensTheClassBrowserAgain)
{
    ASSERT_TRUE(startAlone());
    // Window, "Close all windows": the class browser goes.
    const Rect window = openMenu(windowTitle);
    ASSERT_FALSE(window.empty()) << keep("window");
    display->click(window.left + 40, middle(lineRow(window, 1, 0)));
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return innerCaption(s).empty() && display->popups().empty(); }))
        << "the class browser is still open: " << keep("closed");
    // File, "Class browser": it comes back.
    const Rect file = openMenu(fileTitle);
    ASSERT_FALSE(file.empty()) << keep("file");
    display->click(file.left + 40, middle(lineRow(file, 3, 1)));
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return !innerCaption(s).empty(); }))
        << "File, Class browser opened nothing: " << keep("reopened");
    // Tools, "Class browser" with it open brings it to the front and opens no second one.
    const Rect tools = openMenu(toolsTitle);
    ASSERT_FALSE(tools.empty()) << keep("tools");
    display->click(tools.left + 40, middle(lineRow(tools, 0, 0)));
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return !innerCaption(s).empty() && display->popups().empty(); }))
        << keep("tools");
    const Rect menu = openMenu(windowTitle);
    ASSERT_FALSE(menu.empty()) << keep("window2");
    // The fixed lines, a separator, one window line and "More windows...": one window listed.
    EXPECT_GT(shot.dark(lineRow(menu, 5, 2)), 15) << keep("window2");
    EXPECT_EQ(shot.dark(Rect{menu.left + 20, menu.bottom - 3, menu.right - 20, menu.bottom - 1}), 0) << keep("window2");
    EXPECT_LT(menu.height(), 7 * lineHeight + 2 * separatorHeight + 10) << "a second class browser: " << keep("window2");
    closeMenu();
}

TEST_F(StandardMenus, ToolsIconEditorOpensTheIconEditor)
{
    ASSERT_TRUE(startAlone());
    const Rect browser = innerCaption(shot);
    const Rect tools = openMenu(toolsTitle);
    ASSERT_FALSE(tools.empty()) << keep("tools");
    // After the trace log and a second separator: "Icon editor".
    EXPECT_GT(shot.dark(lineRow(tools, 4, 2)), 30) << "no Icon editor line: " << keep("tools");
    display->click(tools.left + 40, middle(lineRow(tools, 4, 2)));
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        const Rect c = innerCaption(s);
        return display->popups().empty() && !c.empty() && (c.top != browser.top || c.left != browser.left);
    })) << "the icon editor did not open: " << keep("editor");
    keep("editor");
    // Its menu bar holds the page, icon, view and file menus; the page menu opens with its lines,
    // every one greyed while no icon file is open.
    const Rect editor = innerCaption(shot);
    const Rect bar{editor.left + 4, editor.bottom + 3, editor.left + 200, editor.bottom + 18};
    EXPECT_GT(shot.dark(bar), 60) << "no menu bar: " << keep("editor");
    // Below it the toolbar's tools, the pencil chosen (its button drawn pressed, a white edge
    // round it); a click on the line tool chooses that one instead.
    const Rect toolRow{editor.left + 4, editor.bottom + 24, editor.left + 520, editor.bottom + 46};
    EXPECT_GT(shot.dark(toolRow), 300) << "no toolbar: " << keep("editor");
    const Rect pencil{editor.left + 34, editor.bottom + 24, editor.left + 70, editor.bottom + 50};
    const Rect lineTool{editor.left + 172, editor.bottom + 24, editor.left + 210, editor.bottom + 50};
    EXPECT_GT(shot.count(pencil, white), 20) << keep("editor");
    EXPECT_LT(shot.count(lineTool, white), 5) << keep("editor");
    display->click(editor.left + 191, editor.bottom + 37);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(lineTool, white) > 20 && s.count(pencil, white) < 5; }))
        << "the line tool was not chosen: " << keep("line-tool");
    display->click(editor.left + 22, editor.bottom + 10);
    std::vector<Rect> popups;
    EXPECT_TRUE(waitUntil([&](const Shot&) {
        popups = display->popups();
        return !popups.empty();
    })) << "the page menu does not open: " << keep("page-menu");
    if (!popups.empty()) {
        EXPECT_GE(popups.front().height(), 12 * lineHeight) << keep("page-menu");
        for (const auto& [line, separators] : {std::pair{0, 0}, std::pair{4, 1}, std::pair{8, 2}}) {
            EXPECT_GT(shot.count(lineRow(popups.front(), line, separators), shadow), 30) << line << ": " << keep("page-menu");
            EXPECT_EQ(shot.dark(lineRow(popups.front(), line, separators)), 0) << line << ": " << keep("page-menu");
        }
    }
    keep("page-menu");
    closeMenu();
    // The file menu offers a new icon file, but no file to close.
    display->click(editor.left + 146, editor.bottom + 10);
    ASSERT_TRUE(waitUntil([&](const Shot&) {
        popups = display->popups();
        return !popups.empty();
    })) << "the file menu does not open: " << keep("file-menu");
    EXPECT_GT(shot.dark(lineRow(popups.front(), 0, 0)), 30) << keep("file-menu");
    EXPECT_EQ(shot.dark(lineRow(popups.front(), 2, 0)), 0) << keep("file-menu");
    EXPECT_GT(shot.count(lineRow(popups.front(), 2, 0), shadow), 30) << keep("file-menu");
    closeMenu();
}

}  // namespace
}  // namespace screens
