// The toolbar and menu class editors as a developer meets them, opened for design by a start-up
// task. In the toolbar editor a click selects a control (a frame in the highlight colour goes
// round it), Right steps to the next control and a control dragged past the last one moves to
// the end, still selected (a marker shows the place while it is dragged). The menu editor shows the menu's title selected in its bar and its lines
// under it; Return on a line adds one, and the list grows. A context menu opens where the right
// button went down, and its Add a control line adds a control of the kind chosen there, at the
// place where the menu was opened; its Show the controls submenu's large icons make the row taller. Opened by a double click in the class browser (itself opened
// from the frame's Tools menu), both editors change the class: closed and opened again, the menu
// editor shows the line typed and the toolbar editor the control added.
#include <cstdlib>
#include <filesystem>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

constexpr uint32_t keyRight = 0xFF53, keyUp = 0xFF52, keyReturn = 0xFF0D, keyEscape = 0xFF1B;
constexpr uint32_t highlight = activeCaption;  // the selection frame's and the chosen title's colour

std::string startupOpening(const std::string& cls)
{
    return "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {" + cls + "}\n";
}

const std::string toolbarClass = "class tNav\nkind toolbar\ntitle Navigate\ncontrol button bBack\ntext Back\n"
                                 "control button bNext\ntext Next\ncontrol button bHome\ntext Home\n";
const std::string menuClass = "class mTools\nkind menu\ntitle &Tools\nline Options\ntext &Options\nline Sort\ntext &Sort\n";

class ClassEditors : public ScreenTest {
protected:
    // The leftmost column of the selection frame in the toolbar's row, -1 when none is drawn.
    int frameLeft(const Shot& s) const
    {
        for (int x = row.left; x < row.right; ++x)
            for (int y = row.top; y < row.bottom; ++y)
                if (s.at(x, y) == highlight)
                    return x;
        return -1;
    }
    Rect row;
};

TEST_F(ClassEditors, TheToolbarEditorSelectsStepsAndMovesControls)
{
    ASSERT_TRUE(run({{"Startup.cls", startupOpening("tNav")}, {"tNav.cls", toolbarClass}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && s.dark(Rect{caption.left, caption.bottom + 4, caption.right, caption.bottom + 30}) > 30;
    })) << "no toolbar editor came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    row = Rect{area.left, area.top, area.right, area.top + 26};
    // The controls' labels, left to right: the middle of the second one.
    ASSERT_EQ(frameLeft(shot), -1) << keep("selected-at-start");
    display->click(area.left + 101, area.top + 12);
    int second = -1;
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return (second = frameLeft(s)) > area.left + 40; }))
        << "a click selects nothing: " << keep("click");
    display->key(keyRight);
    int third = -1;
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return (third = frameLeft(s)) > second + 20; }))
        << "Right does not step: " << keep("right");
    // The first control pressed becomes the selection; dragged past the last control, it moves to
    // the end and stays selected.
    display->press(area.left + 42, area.top + 12);
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        const int left = frameLeft(s);
        return left >= 0 && left < second - 20;
    })) << "a press selects nothing: " << keep("press");
    display->moveTo(area.left + 60, area.top + 12);
    display->moveTo(third + 120, area.top + 12);
    // While it is dragged, a marker stands where it would drop: after the last control, a dark
    // line longer than any stroke of a label.
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        for (int x = third + 40; x < third + 110; ++x) {
            int run = 0;
            for (int y = row.top; y < row.bottom && run < 16; ++y)
                run = s.dark(Rect{x, y, x + 1, y + 1}) ? run + 1 : 0;
            if (run >= 16)
                return true;
        }
        return false;
    })) << "no marker where the control would drop: " << keep("marker");
    display->release();
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return frameLeft(s) > second + 20; }))
        << "the dragged control did not move: " << keep("dragged");
}

// A toolbar class built on another shows the controls it inherits before its own; they are
// selected like its own, but Delete leaves them where they are.
TEST_F(ClassEditors, TheToolbarEditorShowsInheritedControlsAndDeletesNoneOfThem)
{
    const std::string sub = "class tNavMore\nkind toolbar\nsuperclass tNav\ntitle More\ncontrol button bFind\ntext Find\n";
    ASSERT_TRUE(run({{"Startup.cls", startupOpening("tNavMore")}, {"tNav.cls", toolbarClass}, {"tNavMore.cls", sub}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && s.dark(Rect{caption.left, caption.bottom + 4, caption.right, caption.bottom + 30}) > 30;
    })) << "no toolbar editor came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    row = Rect{area.left, area.top, area.right, area.top + 26};
    // Four labels in a row, not the one of the class's own control: the fourth's place holds text.
    const Rect fourth{area.left + 130, area.top + 2, area.left + 230, area.top + 24};
    ASSERT_GT(shot.dark(fourth), 20) << "the inherited controls do not show: " << keep("inherited");
    const int labels = shot.dark(Rect{area.left, area.top + 2, area.left + 260, area.top + 24});
    display->click(area.left + 20, area.top + 12);
    int first = -1;
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return (first = frameLeft(s)) >= 0; }))
        << "an inherited control is not selected: " << keep("click");
    display->key(0xFFFF);  // Delete
    display->key(keyRight);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return frameLeft(s) > first + 20; })) << keep("right");
    EXPECT_GE(shot.dark(Rect{area.left, area.top + 2, area.left + 260, area.top + 24}), labels - 10)
        << "Delete took an inherited control away: " << keep("deleted");
}

TEST_F(ClassEditors, TheMenuEditorShowsTheTitleAndLinesAndReturnAddsALine)
{
    ASSERT_TRUE(run({{"Startup.cls", startupOpening("mTools")}, {"mTools.cls", menuClass}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && s.count(Rect{caption.left, caption.bottom + 2, caption.left + 80, caption.bottom + 22}, highlight) > 100;
    })) << "no menu editor with its title chosen: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const Rect lines{area.left, area.top + 20, area.left + 140, area.top + 120};
    const int before = shot.dark(lines);
    ASSERT_GT(before, 30) << "no lines under the title: " << keep("lines");
    display->click(area.left + 40, area.top + 30);
    display->key(keyReturn);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(lines) > before + 20; }))
        << "Return added no line: " << keep("return");
}

// A menu class built on another lists the lines it inherits before its own, drawn grey as the
// design environment draws what a class inherits (its inherited title too); typing on one changes nothing, and Return there
// adds a line of the class after them.
TEST_F(ClassEditors, TheMenuEditorShowsInheritedLinesGreyAndTypingLeavesThemAsTheyAre)
{
    const std::string sub = "class mToolsMore\nkind menu\nsuperclass mTools\nline Find\ntext &Find\n";
    ASSERT_TRUE(run({{"Startup.cls", startupOpening("mToolsMore")}, {"mTools.cls", menuClass}, {"mToolsMore.cls", sub}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && s.count(Rect{caption.left, caption.bottom + 2, caption.left + 80, caption.bottom + 22}, highlight) > 100;
    })) << "no menu editor: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    // Lines are 22 pixels high under the 20-pixel bar: Options, Sort, then Find.
    // (The text of each, clear of the list's border.)
    const auto lineRow = [&](int n) {
        return Rect{area.left + 24, area.top + 23 + 22 * (n - 1), area.left + 110, area.top + 16 + 22 * n};
    };
    const Rect options = lineRow(1), sort = lineRow(2), find = lineRow(3);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(find) > 15; }))
        << "the class's own line is not under the inherited ones: " << keep("lines");
    EXPECT_GT(shot.count(options, shadow), 15) << "the first inherited line is not grey: " << keep("lines");
    EXPECT_GT(shot.count(sort, shadow), 15) << "the second inherited line is not grey: " << keep("lines");
    EXPECT_LT(shot.dark(options), 3) << keep("lines");
    EXPECT_LT(shot.count(find, shadow), 3) << keep("lines");
    // Its title is the superclass's too, grey on the chosen title's colour.
    EXPECT_GT(shot.count(Rect{area.left + 2, area.top + 2, area.left + 60, area.top + 18}, shadow), 15) << keep("lines");
    keep("lines");
    const int optionsGrey = shot.count(options, shadow);
    // Typed on, the inherited line keeps its text.
    display->click(area.left + 60, options.top + 11);
    display->type("Zebra");
    const auto changed = [&](const Shot& s) { return s.count(options, shadow) != optionsGrey || s.dark(options) > 3; };
    shot = program->waitFor(*display, changed, 800, true);
    EXPECT_FALSE(changed(shot)) << "typing changed an inherited line: " << keep("typed");
    keep("typed");
    // Return on the last inherited line: a line of the class's own comes in before Find.
    display->click(area.left + 60, sort.top + 11);
    display->key(keyReturn);
    display->type("Go");
    const Rect fourth = lineRow(4);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(fourth) > 15 && s.count(lineRow(3), white) > 15; }))
        << "Return added no own line after the inherited ones: " << keep("added");
    EXPECT_GT(shot.count(sort, shadow), 15) << keep("added");
    keep("added");
}

// A line's mnemonic is underlined as in the running menu (no "&" drawn); the Escape that closes
// a menu of the program's bar does not reach the editor; and the context menu's second line puts
// the menu into the program's bar to try it, then takes it out again.
TEST_F(ClassEditors, TheMenuEditorUnderlinesMnemonicsAndTestsTheMenuInTheProgramsBar)
{
    ASSERT_TRUE(run({{"Startup.cls", startupOpening("mTools")}, {"mTools.cls", menuClass}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && s.count(Rect{caption.left, caption.bottom + 2, caption.left + 80, caption.bottom + 22}, highlight) > 100;
    })) << "no menu editor: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    // The underline: a dark run under the first letter longer than any stroke of a letter.
    const auto underlined = [&](const Shot& s) {
        for (int y = area.top + 30; y < area.top + 40; ++y) {
            int run = 0;
            for (int x = area.left + 20; x < area.left + 45 && run < 9; ++x)
                run = s.dark(Rect{x, y, x + 1, y + 1}) ? run + 1 : 0;
            if (run >= 9)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(waitUntil(underlined)) << "the mnemonic of the first line is not underlined: " << keep("mnemonic");
    const Rect frame = display->frame();
    const Rect bar{frame.left + 4, frame.top + 25, frame.left + 500, frame.top + 40};
    const int titles = shot.dark(bar);
    // Escape closes a menu of the program's bar and nothing else: the editor stays open.
    display->click(frame.left + 217, frame.top + 33);
    ASSERT_TRUE(waitUntil([&](const Shot&) { return !display->popups().empty(); })) << "no Help menu: " << keep("help");
    display->key(keyEscape);
    ASSERT_TRUE(waitUntil([&](const Shot&) { return display->popups().empty(); })) << "Escape left the menu: " << keep("help");
    // Test the menu, the context menu's second line: a title more in the program's bar.
    const auto chooseTest = [&](const char* step) {
        display->rightClick(area.left + 40, area.top + 30);
        Rect menu;
        if (!waitUntil([&](const Shot&) {
                const std::vector<Rect> shown = display->popups();
                return shown.size() == 1 && (menu = shown.front()).height() > 60;
            }))
            return ADD_FAILURE() << "no context menu: " << keep(step), false;
        display->click(menu.left + 30, menu.top + 31);
        return true;
    };
    ASSERT_TRUE(chooseTest("test"));
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return display->popups().empty() && s.dark(bar) > titles + 40; }))
        << "the menu did not come into the bar: " << keep("tested") << program->errors();
    // (An editor closed by the Escape above would have put up no context menu.)
    EXPECT_EQ(innerCaption(shot).top, caption.top) << "the editor is gone: " << keep("tested");
    keep("tested");
    ASSERT_TRUE(chooseTest("remove"));
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return display->popups().empty() && s.dark(bar) == titles; }))
        << "the tested menu stayed in the bar: " << keep("removed");
}

TEST_F(ClassEditors, TheToolbarEditorsContextMenuOpensWhereTheButtonWentDown)
{
    ASSERT_TRUE(run({{"Startup.cls", startupOpening("tNav")}, {"tNav.cls", toolbarClass}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && s.dark(Rect{caption.left, caption.bottom + 4, caption.right, caption.bottom + 30}) > 30;
    })) << "no toolbar editor came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const int x = area.left + 101, y = area.top + 12;
    display->rightClick(x, y);
    ASSERT_TRUE(waitUntil([&](const Shot&) { return !display->popups().empty(); })) << "no menu: " << keep("nomenu");
    const Rect menu = display->popups().front();
    EXPECT_LE(std::abs(menu.left - x), 4) << keep("menu");
    EXPECT_LE(std::abs(menu.top - y), 4) << keep("menu");
    display->key(keyEscape);
    EXPECT_TRUE(waitUntil([&](const Shot&) { return display->popups().empty(); })) << keep("still");
    // Show the controls (the last line), With large icons: the row grows, the labels go lower.
    const auto lowestInk = [&](const Shot& s) {
        int lowest = -1;
        for (int yy = area.top; yy < area.top + 70; ++yy)
            if (s.dark(Rect{area.left + 10, yy, area.left + 200, yy + 1}) > 0)
                lowest = yy;
        return lowest;
    };
    const int before = lowestInk(shot);
    display->click(x, y);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(Rect{area.left, area.top, area.right, area.top + 26}, highlight) > 20; }))
        << keep("unselected");
    display->rightClick(x, y);
    Rect again;
    ASSERT_TRUE(waitUntil([&](const Shot&) {
        const std::vector<Rect> shown = display->popups();
        return shown.size() == 1 && (again = shown.front()).height() > 60;
    })) << keep("nomenu2");
    display->moveTo(again.left + 30, again.bottom - 11);
    Rect options;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        for (const Rect& r : display->popups())
            if (r.left >= again.right - 8 && s.dark(r) > 30)
                return (options = r), true;
        return false;
    })) << "Show the controls opened nothing: " << keep("nooptions");
    display->moveTo(options.left + 20, again.bottom - 11);
    display->moveTo(options.left + 20, options.top + 1 + 21 + 10);
    display->click(options.left + 20, options.top + 1 + 21 + 10);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return display->popups().empty() && lowestInk(s) > before + 6; }))
        << "large icons did not grow the row: " << keep("large");
}

TEST_F(ClassEditors, TheToolbarEditorsContextMenuAddsAControlWhereItWasOpened)
{
    ASSERT_TRUE(run({{"Startup.cls", startupOpening("tNav")}, {"tNav.cls", toolbarClass}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && s.dark(Rect{caption.left, caption.bottom + 4, caption.right, caption.bottom + 30}) > 30;
    })) << "no toolbar editor came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    row = Rect{area.left, area.top, area.right, area.top + 26};
    // The third control's frame, to know where the controls end.
    display->click(area.left + 101, area.top + 12);
    display->key(keyRight);
    int third = -1;
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return (third = frameLeft(s)) > area.left + 100; }))
        << "no third control: " << keep("third");
    // Opened past the last control, Add a control (the line above the menu's last), then Button.
    display->rightClick(third + 120, area.top + 12);
    Rect menu;
    ASSERT_TRUE(waitUntil([&](const Shot&) {
        const std::vector<Rect> shown = display->popups();
        return shown.size() == 1 && (menu = shown.front()).height() > 60;
    })) << "no context menu: " << keep("nomenu");
    const int addLine = menu.bottom - 11 - 21;
    display->moveTo(menu.left + 30, addLine);
    Rect kinds;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        for (const Rect& r : display->popups())
            if (r.left >= menu.right - 8 && s.dark(r) > 30 && r.height() > 200)  // the thirteen kinds
                return (kinds = r), true;
        return false;
    })) << "Add a control opened no kinds: " << keep("nokinds");
    keep("kinds");
    display->moveTo(kinds.left + 20, addLine);
    display->moveTo(kinds.left + 20, kinds.top + 1 + 21 + 10);
    display->click(kinds.left + 20, kinds.top + 1 + 21 + 10);
    // The new button stands after the last control, selected.
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return display->popups().empty() && frameLeft(s) > third + 20; }))
        << "no control was added at the end: " << keep("added") << program->errors();
    keep("added");
}

TEST_F(ClassEditors, TheToolbarEditorWidensAFieldControlDraggedAtItsRightEdge)
{
    const std::string withList = "class tFind\nkind toolbar\ntitle Find\ncontrol droplist dWhere\ntext Where\n"
                                 "property 404 60\ncontrol button bGo\ntext Go\n";
    ASSERT_TRUE(run({{"Startup.cls", startupOpening("tFind")}, {"tFind.cls", withList}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && s.dark(Rect{caption.left, caption.bottom + 4, caption.right, caption.bottom + 30}) > 10;
    })) << "no toolbar editor came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    row = Rect{area.left, area.top, area.right, area.top + 26};
    // Go's label: the leftmost dark column right of the list.
    const auto goLeft = [&](const Shot& s) {
        for (int x = area.left + 40; x < area.right; ++x)
            for (int y = row.top + 4; y < row.bottom - 4; ++y)
                if (s.dark(Rect{x, y, x + 1, y + 1}))
                    return x;
        return -1;
    };
    // The handle: the list's right edge, 60 pixels from its left (3 in from the area's edge).
    const int handle = area.left + 3 + 60 - 2;
    int before = -1;
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return (before = goLeft(s)) > handle; })) << keep("before");
    keep("before");
    // Pressed on its handle, the list is selected; dragged, it widens.
    display->press(handle, area.top + 12);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return frameLeft(s) >= 0; })) << "the list was not selected: " << keep("select");
    for (int k = 1; k <= 6; ++k)
        display->moveTo(handle + 10 * k, area.top + 12);
    display->release();
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return goLeft(s) >= before + 50; }))
        << "the list did not widen: " << keep("widened") << program->errors();
    keep("widened");
}

}  // namespace
}  // namespace screens

namespace screens {
namespace {

// The class browser over the library, opened from the frame's Tools menu (its first line) with a
// window of the library open, and the library's classes shown by a double click on its icon.
class BrowsedEditors : public ClassEditors {
protected:
    Rect browser;
    bool openBrowser()
    {
        const std::string opening =
            "class Startup\nkind task\nstartup\nmethod $construct\n  Open window wShow/300/300\n";
        const std::string shown = "class wShow\nkind window\ntitle Shown\nproperty 403 60\nproperty 404 120\n";
        program = std::make_unique<Program>(::testing::UnitTest::GetInstance()->current_test_info()->name());
        if (!program->build(
                {{"Startup.cls", opening}, {"mTools.cls", menuClass}, {"tNav.cls", toolbarClass}, {"wShow.cls", shown}},
                why))
            return ADD_FAILURE() << "the library does not build: " << why, false;
        // The browser is the design environment's: its library beside the program.
        std::error_code e;
        const std::filesystem::path design = std::filesystem::path(ZV_PROGRAM).parent_path() / "tanvel" / "v40.lbs";
        std::filesystem::create_directories(program->folder() + "/bin/tanvel", e);
        std::filesystem::create_symlink(design, program->folder() + "/bin/tanvel/v40.lbs", e);
        if (!program->start(*display, why))
            return ADD_FAILURE() << why, false;
        if (!waitUntil([&](const Shot& s) { return !innerCaption(s).empty(); }))
            return ADD_FAILURE() << "no window: " << keep("nowindow") << program->errors(), false;
        const Rect frame = display->frame();
        display->click(frame.left + 111, frame.top + 33);
        if (!waitUntil([&](const Shot&) { return !display->popups().empty(); }))
            return ADD_FAILURE() << "no Tools menu: " << keep("nomenu"), false;
        const Rect tools = display->popups().front();
        display->click(tools.left + 40, tools.top + 12);
        if (!waitUntil([&](const Shot& s) {
                browser = innerCaption(s);
                return display->popups().empty() && !browser.empty() && browser.width() > 300 &&
                       s.dark(Rect{browser.left + 20, browser.top + 90, browser.left + 70, browser.top + 108}) > 10;
            }))
            return ADD_FAILURE() << "no class browser: " << keep("nobrowser"), false;
        doubleClickIcon(0);
        // The classes in name order: mTools, Startup, tNav, wShow.
        if (!waitUntil([&](const Shot& s) { return s.dark(labelOf(3)) > 10; }))
            return ADD_FAILURE() << "the library's classes are not shown: " << keep("noclasses"), false;
        return true;
    }
    Rect labelOf(int n) const
    {
        return Rect{browser.left + 14 + 76 * n, browser.top + 96, browser.left + 70 + 76 * n, browser.top + 108};
    }
    void doubleClickIcon(int n) const
    {
        display->click(browser.left + 41 + 76 * n, browser.top + 67);
        display->click(browser.left + 41 + 76 * n, browser.top + 67);
    }
    // The editor's caption: the inner window in front once it is not the browser.
    bool waitForEditor(Rect& caption, const std::function<bool(const Shot&, const Rect&)>& ready)
    {
        return waitUntil([&](const Shot& s) {
            // The browser's caption stays drawn active above the editor's.
            caption = {};
            for (int y = browser.bottom + 1; caption.empty() && y < s.height; ++y) {
                const Rect run = findRun(s, activeCaption, 150, y);
                if (run.empty())
                    break;
                int bottom = run.top;
                while (s.at(run.left, bottom) == activeCaption)
                    ++bottom;
                if (bottom - run.top >= 14)
                    caption = Rect{run.left, run.top, run.right, bottom};
                y = bottom;
            }
            return !caption.empty() && ready(s, caption);
        });
    }
    // Closed by its close box: its caption goes.
    bool closeEditor(const Rect& caption)
    {
        display->click(caption.right - 11, (caption.top + caption.bottom) / 2);
        const Rect strip{caption.left + 40, caption.top + 2, caption.left + 200, caption.top + 4};
        return waitUntil([&](const Shot& s) { return s.count(strip, activeCaption) < strip.width(); });
    }
};

TEST_F(BrowsedEditors, TheMenuEditorOpensFromTheBrowserAndTheLineAddedIsInTheClassWhenItOpensAgain)
{
    ASSERT_TRUE(openBrowser());
    const auto titleChosen = [](const Shot& s, const Rect& c) {
        return s.count(Rect{c.left, c.bottom + 2, c.left + 80, c.bottom + 22}, highlight) > 100;
    };
    // The text of the third line under the title (the menu has two lines).
    const auto thirdLine = [](const Rect& c) {
        const Rect area = fieldArea(c);
        return Rect{area.left + 20, area.top + 67, area.left + 120, area.top + 80};
    };
    doubleClickIcon(0);
    Rect caption;
    ASSERT_TRUE(waitForEditor(caption, titleChosen)) << "no menu editor: " << keep("none") << program->errors();
    ASSERT_EQ(shot.dark(thirdLine(caption)), 0) << "a third line before one was added: " << keep("lines");
    // Return on the first line adds a line after it; its text is typed, and Up leaves it.
    const Rect area = fieldArea(caption);
    display->click(area.left + 40, area.top + 30);
    display->key(keyReturn);
    display->type("Renumber");
    display->key(keyUp);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(thirdLine(caption)) > 20; }))
        << "the typed line does not show: " << keep("typed");
    keep("typed");
    ASSERT_TRUE(closeEditor(caption)) << "the editor did not close: " << keep("closing");
    // Opened again from the browser, the editor reads the class: the line is there.
    doubleClickIcon(0);
    ASSERT_TRUE(waitForEditor(caption, titleChosen)) << "the menu editor did not open again: " << keep("again");
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(thirdLine(caption)) > 20; }))
        << "the line is not in the class: " << keep("again");
    keep("again");
}

TEST_F(BrowsedEditors, TheToolbarEditorOpensFromTheBrowserAndTheControlAddedIsInTheClassWhenItOpensAgain)
{
    ASSERT_TRUE(openBrowser());
    const auto controlsShown = [](const Shot& s, const Rect& c) {
        return s.dark(Rect{c.left, c.bottom + 4, c.right, c.bottom + 30}) > 30;
    };
    doubleClickIcon(2);
    Rect caption;
    ASSERT_TRUE(waitForEditor(caption, controlsShown)) << "no toolbar editor: " << keep("none") << program->errors();
    Rect area = fieldArea(caption);
    row = Rect{area.left, area.top, area.right, area.top + 26};
    // The first control selected, then Right pressed: the frame goes round the control that many
    // places on (or the last).
    const auto stepTo = [&](int steps, const std::function<bool(int)>& ready) {
        display->click(area.left + 42, area.top + 12);
        for (int k = 0; k < steps; ++k)
            display->key(keyRight);
        int left = -1;
        waitUntil([&](const Shot& s) { return ready(left = frameLeft(s)); });
        return left;
    };
    const int third = stepTo(2, [&](int left) { return left > area.left + 100; });
    ASSERT_GT(third, area.left + 100) << "no third control: " << keep("third");
    const Rect firstArea = area;
    // The context menu opened past the last control: Add a control, then Button.
    display->rightClick(third + 120, area.top + 12);
    Rect menu;
    ASSERT_TRUE(waitUntil([&](const Shot&) {
        const std::vector<Rect> shown = display->popups();
        return shown.size() == 1 && (menu = shown.front()).height() > 60;
    })) << "no context menu: "
        << keep("nomenu");
    const int addLine = menu.bottom - 11 - 21;
    display->moveTo(menu.left + 30, addLine);
    Rect kinds;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        for (const Rect& r : display->popups())
            if (r.left >= menu.right - 8 && s.dark(r) > 30 && r.height() > 200)  // the thirteen kinds
                return (kinds = r), true;
        return false;
    })) << "Add a control opened no kinds: "
        << keep("nokinds");
    display->moveTo(kinds.left + 20, addLine);
    display->moveTo(kinds.left + 20, kinds.top + 1 + 21 + 10);
    display->click(kinds.left + 20, kinds.top + 1 + 21 + 10);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return display->popups().empty() && frameLeft(s) > third + 20; }))
        << "no control was added at the end: " << keep("added") << program->errors();
    ASSERT_TRUE(closeEditor(caption)) << "the editor did not close: " << keep("closing");
    // Opened again from the browser, the toolbar has a fourth control after the third.
    doubleClickIcon(2);
    ASSERT_TRUE(waitForEditor(caption, controlsShown)) << "the toolbar editor did not open again: " << keep("again");
    area = fieldArea(caption);
    row = Rect{area.left, area.top, area.right, area.top + 26};
    // The editor may open elsewhere this time (clear of the inspector): the places count from its
    // own left edge.
    const int thirdAfter = area.left + (third - firstArea.left);
    EXPECT_GT(stepTo(3, [&](int left) { return left > thirdAfter + 20; }), thirdAfter + 20)
        << "the control is not in the class: " << keep("again");
    keep("again");
}

}  // namespace
}  // namespace screens
