// A debugging session as a developer runs it in the method editor, with the mouse where a
// developer would use it: a breakpoint set in the line list's margin before anything runs, the
// method run from the editor's own menu, stepped over a line and into a call while the values
// pane follows a variable, and the trace log opened from the debugger's options.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> pricesClass = {
    {"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                    "  Send to trace log {prices opened}\n"
                    "  Do $clib.$classes.cPrices.$methods.$findname('$total').$showmethod(1)\n"},
    {"cPrices.cls", R"(class cPrices
kind code
method $withTax
parameter pNet number 2dp
local lGross number 2dp
  Calculate lGross as pNet*1.2
  Quit method lGross
method $total
local lNet number 2dp
local lGross number 2dp
  Calculate lNet as 10
  Calculate lNet as lNet+5
  Do method $withTax (lNet) Returns lGross
  OK message {[lGross]}
)"}};

// Places in the editor, from the left end and the top of its caption: the line list's rows (16
// pixels apart), the top strip's view buttons, the pane bar's titles in the debugger's view, the
// values pane's first value.
constexpr int rowTop = 53, rowHeight = 16, linesLeft = 157, linesRight = 548;
constexpr int viewButtonsTop = 34, debuggerViewButton = 54, barTop = 185;
constexpr int debugTitle = linesLeft + 20, methodsTitle = linesLeft + 215;
constexpr uint32_t keyShift = 0xFFE1;

TEST_F(ScreenTest, ABreakpointSetWithTheMouseHaltsTheMethodRunFromTheEditorWhichStepsOverAndIntoACall)
{
    ASSERT_TRUE(run(pricesClass));
    Rect caption;
    const auto lineRow = [&](const Shot& s, int n) {
        const int y = caption.top + rowTop + rowHeight * (n - 1);
        return s.inked(Rect{caption.left + linesLeft, y - 6, caption.left + linesRight, y + 6});
    };
    // A line is current when its row is drawn on the selection's face past its text.
    const auto lineCurrent = [&](const Shot& s, int n) {
        const int y = caption.top + rowTop + rowHeight * (n - 1);
        return s.all(Rect{caption.left + linesLeft + 320, y - 5, caption.left + linesRight, y + 5}, face);
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && lineRow(s, 4) > 10;
    })) << "no method editor: " << keep("noeditor") << program->errors();
    keep("editor");
    // A menu that came up at a point, and a click on its n-th line.
    const auto menuAt = [&](int x, int y, const char* name) {
        Rect menu;
        EXPECT_TRUE(waitUntil([&](const Shot& s) {
            for (const Rect& r : display->popups())
                if (std::abs(r.left - x) <= 40 && r.top >= y - 4 && r.top < y + 24 && s.dark(r) > 30)
                    menu = r;
            return !menu.empty();
        })) << "no menu: " << keep(name);
        keep(name);
        return menu;
    };
    const auto chooseLine = [&](const Rect& menu, int n) { display->click(menu.left + 30, menu.top + 10 + 21 * (n - 1)); };

    // The margin of the second line, right-clicked: the line's menu; its first line sets a
    // breakpoint there, whose mark (a red disc) the margin shows.
    const auto redIn = [&](const Shot& s, int n) {
        const int y = caption.top + rowTop + rowHeight * (n - 1);
        return s.count(Rect{caption.left + linesLeft - 2, y - 6, caption.left + linesLeft + 13, y + 7}, 0xCC0000);
    };
    {
        const int x = caption.left + linesLeft + 4, y = caption.top + rowTop + rowHeight;
        display->rightClick(x, y);
        const Rect menu = menuAt(x, y, "linemenu");
        ASSERT_FALSE(menu.empty());
        chooseLine(menu, 1);
    }
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return redIn(s, 2) > 10; }))
        << "no breakpoint mark: " << keep("nomark");
    EXPECT_EQ(redIn(shot, 1), 0) << keep("marked");
    EXPECT_EQ(redIn(shot, 3), 0) << keep("marked");
    keep("marked");

    // The top strip's third button shows the debugger's view: the pane bar with its menus.
    const Rect barTitles{caption.left + linesLeft, caption.top + barTop - 6, caption.left + linesRight,
                         caption.top + barTop + 6};
    // The button of the shown view is drawn pressed: the commands' button lets go, the debugger's
    // goes down.
    const auto button = [&](int n) {
        const int left = caption.left + debuggerViewButton - 20 * (3 - n) - 9;
        return Rect{left, caption.top + viewButtonsTop - 9, left + 18, caption.top + viewButtonsTop + 9};
    };
    const Shot commandsView = shot;
    const auto changed = [&](const Shot& s, const Rect& r) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (s.at(x, y) != commandsView.at(x, y))
                    return true;
        return false;
    };
    display->click(caption.left + debuggerViewButton, caption.top + viewButtonsTop);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(barTitles) > 100; }))
        << "the debugger's view did not show: " << keep("noview");
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return changed(s, button(2)) && changed(s, button(3)); }))
        << "the view buttons were not drawn again: " << keep("buttons");
    EXPECT_FALSE(changed(shot, button(1))) << keep("buttons");
    keep("debuggerview");
    // Methods, first line: Run method. The method halts at the breakpoint, its line current.
    {
        const int x = caption.left + methodsTitle, y = caption.top + barTop;
        display->click(x, y);
        const Rect menu = menuAt(x - 30, y + 8, "methodsmenu");
        ASSERT_FALSE(menu.empty());
        chooseLine(menu, 1);
    }
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return lineCurrent(s, 2) && !lineCurrent(s, 1); }))
        << "the run did not halt at the breakpoint: " << keep("nohalt") << program->errors();
    keep("halted");
    // The values pane shows lNet's value beside its name.
    const Rect value{caption.left + 482, caption.top + 436, caption.left + 568, caption.top + 448};
    const auto inked = [&](const Shot& s) {
        int n = 0;
        for (int y = value.top; y < value.bottom; ++y)
            for (int x = value.left; x < value.right; ++x)
                n += s.at(x, y) != 0xFFFFFFu;
        return n;
    };
    ASSERT_GT(inked(shot), 10) << "no value shown: " << keep("halted");
    const Shot before = shot;
    // Step over (Ctrl+Shift+V): the line ran, the next one is current and the value changed.
    display->keyWith2(keyControl, keyShift, 'v');
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        bool changed = false;
        for (int y = value.top; y < value.bottom && !changed; ++y)
            for (int x = value.left; x < value.right && !changed; ++x)
                changed = s.at(x, y) != before.at(x, y);
        return changed && lineCurrent(s, 3) && !lineCurrent(s, 2);
    })) << "the step over did not change the value: " << keep("steppedover");
    keep("steppedover");
    // Step into (Ctrl+Shift+S) the call: the editor shows the called method's two lines, the
    // first current.
    display->keyWith2(keyControl, keyShift, 's');
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        return lineCurrent(s, 1) && lineRow(s, 2) > 10 && lineRow(s, 3) == 0;
    })) << "the step into did not reach the called method: " << keep("steppedinto");
    keep("steppedinto");

    // Debug, Debugger options, Trace log: the trace log window with the row the task sent.
    {
        const int x = caption.left + debugTitle, y = caption.top + barTop;
        display->click(x, y);
        const Rect menu = menuAt(x - 30, y + 8, "debugmenu");
        ASSERT_FALSE(menu.empty());
        // The line above the last (Shortcut keys...).
        display->click(menu.left + 30, menu.bottom - 10 - 21);
        Rect sub;
        ASSERT_TRUE(waitUntil([&](const Shot& s) {
            for (const Rect& r : display->popups())
                if (r.left > menu.left + 60 && s.dark(r) > 30)
                    sub = r;
            return !sub.empty();
        })) << "no options menu: " << keep("nooptions");
        keep("options");
        chooseLine(sub, 1);
    }
    Rect trace;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        trace = innerCaption(s);
        return !trace.empty() && trace.width() != caption.width() &&
               s.dark(Rect{trace.left + 4, trace.bottom + 41, trace.left + 200, trace.bottom + 53}) > 10;
    })) << "no trace log window: " << keep("notrace");
    keep("trace");
}

// The debugger's view has the editor's toolbar under its menus, its tools drawn as icons (the
// green Go arrow, the red breakpoint discs); with the second line selected, the breakpoint tool
// sets a breakpoint there, whose mark the margin shows, and a second click takes it away.
constexpr int toolbarTop = barTop + 24;
constexpr uint32_t goGreen = 0x4E9A06, breakpointRed = 0xCC0000;

TEST_F(ScreenTest, TheDebuggerViewsToolbarShowsItsToolsAndSetsABreakpointAtTheSelectedLine)
{
    ASSERT_TRUE(run(pricesClass));
    Rect caption;
    const auto lineRow = [&](const Shot& s, int n) {
        const int y = caption.top + rowTop + rowHeight * (n - 1);
        return s.inked(Rect{caption.left + linesLeft, y - 6, caption.left + linesRight, y + 6});
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && lineRow(s, 4) > 10;
    })) << "no method editor: " << keep("noeditor") << program->errors();
    const Rect toolbar{caption.left + linesLeft - 10, caption.top + toolbarTop - 10, caption.left + linesRight,
                       caption.top + toolbarTop + 10};
    EXPECT_EQ(shot.count(toolbar, goGreen), 0) << "a toolbar in the commands' view: " << keep("commandsview");
    display->click(caption.left + debuggerViewButton, caption.top + viewButtonsTop);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(toolbar, goGreen) > 10; }))
        << "no toolbar with its Go tool: " << keep("notoolbar");
    // The red icons in their order: Stop, the breakpoint and the one-time breakpoint; the
    // breakpoint tool is the middle one.
    std::vector<Rect> reds;
    for (int x = toolbar.left; x < toolbar.right; ++x) {
        int top = -1;
        for (int y = toolbar.top; y < toolbar.bottom && top < 0; ++y)
            if (shot.at(x, y) == breakpointRed)
                top = y;
        if (top < 0)
            continue;
        if (!reds.empty() && reds.back().right >= x - 1)
            reds.back().right = x;
        else
            reds.push_back(Rect{x, top, x, top + 8});
    }
    ASSERT_EQ(reds.size(), 3u) << "the red tools: " << keep("toolbar");
    const Rect tool = reds[1];
    keep("toolbar");

    const auto redIn = [&](const Shot& s, int n) {
        const int y = caption.top + rowTop + rowHeight * (n - 1);
        return s.count(Rect{caption.left + linesLeft - 2, y - 6, caption.left + linesLeft + 13, y + 7}, breakpointRed);
    };
    display->click(caption.left + linesLeft + 60, caption.top + rowTop + rowHeight);
    display->click((tool.left + tool.right) / 2, tool.top + 4);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return redIn(s, 2) > 10; }))
        << "the tool set no breakpoint: " << keep("nomark") << program->errors();
    EXPECT_EQ(redIn(shot, 1), 0) << keep("marked");
    EXPECT_EQ(redIn(shot, 3), 0) << keep("marked");
    keep("marked");
    // The line clicked again between (two clicks on the tool in a row are a double click).
    display->click(caption.left + linesLeft + 60, caption.top + rowTop + rowHeight);
    display->click((tool.left + tool.right) / 2, tool.top + 4);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return redIn(s, 2) == 0; }))
        << "the second click left the breakpoint: " << keep("unmarked");
}

}  // namespace
}  // namespace screens
