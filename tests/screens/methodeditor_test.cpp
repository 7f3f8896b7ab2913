// The method editor as a developer meets it: opened at a method by the notation, its method list
// names the class's methods, its line list shows the lines of the chosen method, its variable
// pane is drawn on the window's face; a click on another method shows that method's lines.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

// A code class of three methods (the last calls the first), and a start-up task that shows the
// first.
const std::map<std::string, std::string> codeClass = {
    {"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                    "  Do $clib.$classes.cPrices.$methods.$findname('$withTax').$showmethod(1)\n"},
    {"cPrices.cls", R"(class cPrices
kind code
method $withTax
parameter pNet number 2dp
local lGross number 2dp
  Calculate lGross as pNet*1.2
  Quit method lGross
method $discount
parameter pNet number 2dp
local lNet number 2dp
  Calculate lNet as pNet*0.9
  Calculate lNet as lNet-1
  Calculate lNet as lNet-2
  Calculate lNet as lNet-3
  Quit method lNet
method $call
local lNet number 2dp
  Do method $withTax (10) Returns lNet
)"}};

// Places in the editor, from the left end and the top of its caption: the text of the method
// list's rows and of the line list's rows (16 pixels apart), the empty end of the variable tab
// strip and the headers of the two variable panes.
constexpr int rowTop = 53, rowHeight = 16;
constexpr int methodsLeft = 4, methodsRight = 128, linesLeft = 157, linesRight = 548;
constexpr int stripTop = 418, stripBottom = 430, stripEmptyLeft = 249, stripEmptyRight = 374;
constexpr int valuesHeaderLeft = 384, definitionsHeaderTop = 438;
// The first row of the command pane's choice list (below the line's parameters).
constexpr int paneListTop = 345;

TEST_F(ScreenTest, TheMethodEditorListsTheMethodsAndTheLinesOfTheChosenOne)
{
    ASSERT_TRUE(run(codeClass));
    Rect caption;
    // A row's ink: the pixels unlike its background at its left end, so that the selected row
    // of the focused list (light text on the highlight) counts as well as dark text.
    const auto row = [&](const Shot& s, int left, int right, int n) {
        const int y = caption.top + rowTop + rowHeight * (n - 1);
        const uint32_t back = s.at(caption.left + left, y);
        const Rect r{caption.left + left, y - 6, caption.left + right, y + 6};
        return r.width() * r.height() - s.count(r, back);
    };
    const auto methodRow = [&](const Shot& s, int n) { return row(s, methodsLeft, methodsRight, n); };
    const auto lineRow = [&](const Shot& s, int n) { return row(s, linesLeft, linesRight, n); };
    // The class's row and its two methods; the first method's two lines.
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && methodRow(s, 3) > 10 && lineRow(s, 2) > 10;
    })) << "the lists show no methods or lines: " << keep("nolists") << program->errors();
    for (int n = 1; n <= 4; ++n)
        EXPECT_GT(methodRow(shot, n), 10) << "method list row " << n << ": " << keep("methods");
    EXPECT_EQ(methodRow(shot, 5), 0) << keep("methods");
    EXPECT_EQ(lineRow(shot, 3), 0) << "the first method has two lines: " << keep("lines");
    // The variable panes are drawn on the face: the tab strip beyond its tabs, the headers of
    // the definitions and the values.
    EXPECT_TRUE(shot.all(Rect{caption.left + stripEmptyLeft, caption.top + stripTop, caption.left + stripEmptyRight,
                              caption.top + stripBottom},
                         face))
        << "the tab strip is not drawn on the face: " << keep("strip");
    // The second tab's caption ("Class") is in the window's text colour, not the grey of
    // disabled text.
    EXPECT_GT(shot.dark(Rect{caption.left + 55, caption.top + stripTop, caption.left + 80, caption.top + stripTop + 8}),
              20)
        << "the tabs' captions are not in the text colour: " << keep("tabs");
    // The tab shown (Task, the first) stands out in the window's colour; the others are on the
    // face, not in the same white.
    const Rect shownTab{caption.left + 14, caption.top + stripTop, caption.left + 36, caption.top + stripTop + 8};
    const Rect otherTab{caption.left + 56, caption.top + stripTop, caption.left + 78, caption.top + stripTop + 8};
    EXPECT_GT(shot.count(shownTab, white), shownTab.width() * shownTab.height() / 2) << keep("tabs");
    EXPECT_EQ(shot.count(otherTab, white), 0) << "the other tabs look like the one shown: " << keep("tabs");
    EXPECT_GT(shot.count(otherTab, face), otherTab.width() * otherTab.height() / 2) << keep("tabs");
    EXPECT_GT(shot.dark(Rect{caption.left + valuesHeaderLeft, caption.top + stripTop, caption.right - 4,
                             caption.top + stripBottom}),
              10)
        << "the values pane has no header: " << keep("values");
    EXPECT_GT(shot.dark(Rect{caption.left + 4, caption.top + definitionsHeaderTop, caption.left + 300,
                             caption.top + definitionsHeaderTop + 12}),
              10)
        << "the definitions pane has no header: " << keep("definitions");
    keep("editor");

    // A click on the second method shows its five lines.
    display->click(caption.left + methodsLeft + 40, caption.top + rowTop + 2 * rowHeight);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return lineRow(s, 5) > 10; }))
        << "the clicked method's lines are not shown: " << keep("second");
    EXPECT_EQ(lineRow(shot, 6), 0) << keep("second");
    EXPECT_GT(lineRow(shot, 3), 10) << keep("second");
    keep("second");

    // The third method calls another: the command pane lists the class's methods to choose from.
    display->click(caption.left + methodsLeft + 40, caption.top + rowTop + 3 * rowHeight);
    const auto paneRow = [&](const Shot& s, int n) {
        const int y = caption.top + paneListTop + rowHeight * (n - 1);
        return s.inked(Rect{caption.left + linesLeft, y - 6, caption.left + linesRight, y + 6});
    };
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return lineRow(s, 1) > 10 && lineRow(s, 2) == 0 && paneRow(s, 4) > 10; }))
        << "the pane lists no methods: " << keep("third");
    for (int n = 1; n <= 4; ++n)
        EXPECT_GT(paneRow(shot, n), 10) << "pane list row " << n << ": " << keep("third");
}

// The command list below the line list: its groups of commands, the one of the current line's
// command open. A click on a group opens it; a click on a command gives the current line that
// command.
constexpr int commandsTop = 186;
// The labels before the line's entries, from the left end and the top of the caption.
constexpr int labelsLeft = 155, labelsRight = 186, labelsTop = 244, labelsBottom = 286;

TEST_F(ScreenTest, TheCommandListGivesTheCurrentLineTheChosenCommand)
{
    ASSERT_TRUE(run(codeClass));
    Rect caption;
    const auto row = [&](const Shot& s, int top, int n) {
        const int y = caption.top + top + rowHeight * (n - 1);
        return s.inked(Rect{caption.left + linesLeft, y - 6, caption.left + linesRight, y + 6});
    };
    const auto click = [&](int top, int n) {
        display->click(caption.left + linesLeft + 30, caption.top + top + rowHeight * (n - 1));
    };
    // The first method's first line is a calculation: its group is open under the groups before it.
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && row(s, rowTop, 2) > 10 && row(s, commandsTop, 4) > 10;
    })) << "the command list shows no commands: " << keep("nocommands") << program->errors();
    for (int n = 1; n <= 4; ++n)
        EXPECT_GT(row(shot, commandsTop, n), 10) << "command list row " << n << ": " << keep("commands");
    keep("commands");
    // The labels of the line's parameters ("Parameter", "Field"), drawn whole now: each later
    // line of the same command shows them as they are here.
    const Shot firstLine = shot;
    const auto labelsAsFirst = [&](const Shot& s) {
        for (int y = caption.top + labelsTop; y < caption.top + labelsBottom; ++y)
            for (int x = caption.left + labelsLeft; x < caption.left + labelsRight; ++x)
                if (s.at(x, y) != firstLine.at(x, y))
                    return false;
        return true;
    };

    // The empty line after the method's last: no command, the list shows its groups alone.
    click(rowTop, 3);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return row(s, commandsTop, 3) > 10 && row(s, rowTop, 3) == 0; }))
        << keep("emptyline");
    const Shot groups = shot;
    // A click on the second group opens it: its first commands follow it.
    click(commandsTop, 2);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !(s == groups) && row(s, commandsTop, 4) > 10; }))
        << "the group did not open: " << keep("group");
    EXPECT_EQ(row(shot, rowTop, 3), 0) << "opening a group changed the line: " << keep("group");
    keep("group");
    // A click on a command of it gives the line that command.
    click(commandsTop, 4);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return row(s, rowTop, 3) > 10; }))
        << "the line did not take the command: " << keep("chosen");
    keep("chosen");
    EXPECT_TRUE(labelsAsFirst(shot)) << "the parameters' labels are drawn cut: " << keep("cutlabels");
    // Typed into the list, "ok" finds the OK message command in a group that was closed; Return
    // gives it to the line.
    const Shot chosen = shot;
    const auto lineThree = [&](const Shot& s) {
        const int y = caption.top + rowTop + 2 * rowHeight;
        for (int yy = y - 6; yy < y + 6; ++yy)
            for (int x = caption.left + linesLeft; x < caption.left + linesRight; ++x)
                if (s.at(x, yy) != chosen.at(x, yy))
                    return true;
        return false;
    };
    display->key('o');
    display->key('k');
    display->key(keyReturn);
    EXPECT_TRUE(waitUntil(lineThree)) << "typing found no command for the line: " << keep("typed");
    keep("typed");
}

// A remote form's method restricted to the client from the method list's context menu: its row
// turns the restricted colour (red), which it keeps while selected; the second method's row stays
// as it was.
TEST_F(ScreenTest, TheMethodListsMenuRestrictsARemoteFormsMethodWhoseRowTurnsRed)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                                     "  Do $clib.$classes.rfOrder.$methods.$findname('$clicked').$showmethod(1)\n"},
                     {"rfOrder.cls", "class rfOrder\nkind remoteform\nmethod $clicked\n  Calculate #1 as 1\n"
                                     "method $served\n  Calculate #1 as 2\n"}}));
    Rect caption;
    const auto rowRect = [&](int n) {
        const int y = caption.top + rowTop + rowHeight * (n - 1);
        return Rect{caption.left + methodsLeft, y - 6, caption.left + methodsRight, y + 6};
    };
    const auto reddish = [&](const Shot& s, const Rect& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const uint32_t c = s.at(x, y);
                n += ((c >> 16) & 0xFF) > 0xA0 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60;
            }
        return n;
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && s.dark(rowRect(3)) > 10;
    })) << "no method editor: " << keep("noeditor") << program->errors();
    EXPECT_EQ(reddish(shot, rowRect(2)), 0) << keep("plain");
    const Rect row = rowRect(2);
    display->rightClick(row.left + 30, row.top + 6);
    Rect menu;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        for (const Rect& r : display->popups())
            if (s.dark(r) > 30)
                menu = r;
        return !menu.empty();
    })) << "no context menu: " << keep("nomenu");
    keep("menu");
    // Its last line: restricted execution.
    display->click(menu.left + 30, menu.bottom - 11);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return reddish(s, rowRect(2)) > 10; }))
        << "the row did not turn red: " << keep("notred") << program->errors();
    EXPECT_EQ(reddish(shot, rowRect(3)), 0) << keep("restricted");
    keep("restricted");
}

// Rename from the method list's context menu: a name editor over the row takes what is typed;
// Return renames the method, whose row then shows the new name.
TEST_F(ScreenTest, TheMethodListsMenuRenamesAMethodInPlace)
{
    ASSERT_TRUE(run(codeClass));
    Rect caption;
    const auto rowRect = [&](int n) {
        const int y = caption.top + rowTop + rowHeight * (n - 1);
        return Rect{caption.left + methodsLeft, y - 6, caption.left + methodsRight, y + 6};
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && s.dark(rowRect(4)) > 10;
    })) << "no method editor: " << keep("noeditor") << program->errors();
    // The third row ($discount) before.
    const Shot before = shot;
    const Rect row = rowRect(3);
    const auto rowChanged = [&](const Shot& s) {
        for (int y = row.top; y < row.bottom; ++y)
            for (int x = row.left; x < row.right; ++x)
                if (s.at(x, y) != before.at(x, y))
                    return true;
        return false;
    };
    display->rightClick(row.left + 30, row.top + 6);
    Rect menu;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        for (const Rect& r : display->popups())
            if (s.dark(r) > 30)
                menu = r;
        return !menu.empty();
    })) << "no context menu: " << keep("nomenu");
    keep("menu");
    // New method, Delete methods, a separator, Rename.
    display->click(menu.left + 30, menu.top + 60);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return display->popups().empty() && rowChanged(s); }))
        << "no name editor: " << keep("noeditor");
    keep("editing");
    display->key('z');
    display->key(keyReturn);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        // The row shows the short new name: its right part is one colour again (the selection's).
        const Rect rest{row.left + 40, row.top, row.right, row.bottom};
        return !s.all(Rect{row.left, row.top, row.left + 40, row.bottom}, s.at(rest.left, rest.top)) &&
               s.all(rest, s.at(rest.left, rest.top)) && rowChanged(s);
    })) << "the row does not show the new name: " << keep("renamed");
    keep("renamed");
}

// The trace log window, opened by a method after it sent two texts: its rows, the last current;
// Clear empties it.
TEST_F(ScreenTest, TheTraceLogWindowShowsTheRowsSentToItAndClearEmptiesIt)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                                     "  Send to trace log {first row}\n  Send to trace log {second row}\n"
                                     "  Open trace log\n"}}));
    Rect caption;
    const auto row = [&](const Shot& s, int n) {
        const int y = caption.bottom + 47 + rowHeight * (n - 1);
        return s.dark(Rect{caption.left + 4, y - 6, caption.left + 200, y + 6});
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && row(s, 2) > 10;
    })) << "no trace log window: " << keep("notrace") << program->errors();
    EXPECT_GT(row(shot, 1), 10) << keep("trace");
    EXPECT_EQ(row(shot, 3), 0) << keep("trace");
    keep("trace");
    // The Clear button at the top left.
    display->click(caption.left + 38, caption.bottom + 21);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return row(s, 1) == 0 && row(s, 2) == 0; }))
        << "the rows stayed: " << keep("cleared");
}

// The trace log's context menu, right-clicked on its rows: its first line clears the rows.
TEST_F(ScreenTest, TheTraceLogsContextMenuClearsItsRows)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                                     "  Send to trace log {first row}\n  Send to trace log {second row}\n"
                                     "  Open trace log\n"}}));
    Rect caption;
    const auto row = [&](const Shot& s, int n) {
        const int y = caption.bottom + 47 + rowHeight * (n - 1);
        return s.dark(Rect{caption.left + 4, y - 6, caption.left + 200, y + 6});
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && row(s, 2) > 10;
    })) << "no trace log window: " << keep("notrace") << program->errors();
    const int x = caption.left + 60, y = caption.bottom + 47;
    display->rightClick(x, y);
    Rect menu;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        for (const Rect& r : display->popups())
            if (s.dark(r) > 30)
                menu = r;
        return !menu.empty();
    })) << "no context menu: " << keep("nomenu");
    keep("menu");
    display->click(menu.left + 30, menu.top + 10);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return display->popups().empty() && row(s, 1) == 0 && row(s, 2) == 0; }))
        << "the rows stayed: " << keep("notcleared");
    keep("cleared");
}

// A method's Breakpoint line halts it in the design environment: the method editor opens at the
// method with the breakpoint's line current, and the lines after it wait (no message shows); the
// debugger's shortcut keys step over a line (the values pane follows the halted call's variable)
// and go on.
TEST_F(ScreenTest, ABreakpointLineHaltsTheMethodInTheMethodEditorWhoseKeysStepAndGoOn)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                                     "  Do method halts\n"
                                     "method halts\nlocal lNet number 2dp\n"
                                     "  Calculate lNet as 10\n  Breakpoint\n  Calculate lNet as lNet*2\n  OK message {after}\n"}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && s.inked(Rect{caption.left + linesLeft, caption.top + rowTop - 6,
                                               caption.left + linesRight, caption.top + rowTop + 6}) > 10;
    })) << "no method editor at the halt: " << keep("nohalt") << program->errors();
    // The breakpoint's line (the second) is current: its row drawn on the selection's face.
    const Rect second{caption.left + linesLeft + 200, caption.top + rowTop + rowHeight - 5, caption.left + linesRight - 60,
                      caption.top + rowTop + rowHeight + 5};
    EXPECT_TRUE(shot.all(second, face)) << "the breakpoint's line is not current: " << keep("halted");
    EXPECT_FALSE(shot.all(Rect{second.left, second.top - rowHeight, second.right, second.bottom - rowHeight}, face))
        << keep("halted");
    keep("halted");
    // Ctrl+Shift+V steps over the breakpoint's line: the next line is current, nothing else ran.
    constexpr uint32_t keyShift = 0xFFE1;
    const Rect third{second.left, second.top + rowHeight, second.right, second.bottom + rowHeight};
    display->keyWith2(keyControl, keyShift, 'v');
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.all(third, face) && !s.all(second, face); }))
        << "the step did not go to the next line: " << keep("stepped");
    keep("stepped");
    // The values pane shows the halted call's variable: after one more step its value changed
    // (the doubling line ran) and the last line is current.
    // (A value that changed at the last step is drawn in red: any ink counts.)
    const Rect value{caption.left + 482, caption.top + 436, caption.left + 568, caption.top + 448};
    const auto inked = [&](const Shot& s, const Rect& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += s.at(x, y) != 0xFFFFFFu;
        return n;
    };
    ASSERT_GT(inked(shot, value), 10) << "no value shown: " << keep("stepped");
    EXPECT_GT(shot.dark(Rect{value.left - 96, value.top, value.left - 4, value.bottom}), 10)
        << "the value has no name beside it: " << keep("stepped");
    const Shot before = shot;
    const Rect fourth{third.left, third.top + rowHeight, third.right, third.bottom + rowHeight};
    display->keyWith2(keyControl, keyShift, 'v');
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        bool changed = false;
        for (int y = value.top; y < value.bottom && !changed; ++y)
            for (int x = value.left; x < value.right && !changed; ++x)
                changed = s.at(x, y) != before.at(x, y);
        return changed && s.all(fourth, face);
    })) << "the value did not change with the step: " << keep("changed");
    keep("changed");
    // Ctrl+Shift+G goes on: the method runs to its end and shows its message in a box of its own
    // (an active caption below the editor's).
    display->keyWith2(keyControl, keyShift, 'g');
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return !findRun(s, activeCaption, 50, caption.bottom + 150).empty(); }))
        << "the method did not go on: " << keep("went");
    keep("went");
}

// With tracing on, the lines a method runs go to the trace log; a double click on a traced line in
// the trace log window opens the method editor at that line.
TEST_F(ScreenTest, ATracedLineDoubleClickedInTheTraceLogOpensItsMethod)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                                     "  Trace on\n  Do method tally\n  Trace off\n  Open trace log\n"
                                     "method tally\nlocal lSum number 2dp\n"
                                     "  Calculate lSum as 1\n  Calculate lSum as lSum+2\n"}}));
    Rect caption;
    const auto row = [&](const Shot& s, int n) {
        const int y = caption.bottom + 47 + rowHeight * (n - 1);
        return s.dark(Rect{caption.left + 4, y - 6, caption.left + 300, y + 6});
    };
    // Trace on, the call, the method's two lines, trace off.
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && row(s, 5) > 10;
    })) << "no traced lines: " << keep("notrace") << program->errors();
    EXPECT_EQ(row(shot, 6), 0) << keep("traced");
    keep("traced");
    // A double click on the third row, the method's first line: the editor opens with it current.
    const int y = caption.bottom + 47 + rowHeight * 2;
    display->click(caption.left + 60, y);
    display->click(caption.left + 60, y);
    Rect editor;
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        editor = innerCaption(s);
        return !editor.empty() && editor.width() != caption.width() &&
               s.all(Rect{editor.left + linesLeft + 200, editor.top + rowTop - 5, editor.left + linesRight - 60,
                          editor.top + rowTop + 5},
                     face);
    })) << "no method editor at the line: " << keep("opened");
    keep("opened");
}

// At a halt the editor shows the debugger's panes where the command pane was: the stack of
// method calls (the halted one first) and the breakpoints. A breakpoint set on a clicked line with
// the debugger's key gets its row and its mark in the line list's margin; one set with the mouse
// through the margin's menu too; a click on the caller's row of the stack shows the caller's
// lines.
TEST_F(ScreenTest, TheDebuggerPanesListTheStackAndTheBreakpointsOfAHalt)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                                     "  Do method halts\n"
                                     "method halts\nlocal lNet number 2dp\n"
                                     "  Calculate lNet as 10\n  Breakpoint\n  Calculate lNet as lNet*2\n  OK message {after}\n"}}));
    Rect caption;
    // The panes' first rows, under the debugger view's menus and toolbar.
    constexpr int panesTop = 255, stackLeft = 157, stackRight = 270, breaksLeft = 298, breaksRight = 550;
    const auto row = [&](const Shot& s, int left, int right, int top, int n) {
        const int y = caption.top + top + rowHeight * (n - 1);
        return s.dark(Rect{caption.left + left, y - 6, caption.left + right, y + 6});
    };
    const auto stackRow = [&](const Shot& s, int n) { return row(s, stackLeft, stackRight, panesTop, n); };
    const auto breakRow = [&](const Shot& s, int n) { return row(s, breaksLeft, breaksRight, panesTop, n); };
    const auto lineRow = [&](const Shot& s, int n) { return row(s, linesLeft, linesRight, rowTop, n); };
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && stackRow(s, 2) > 10;
    })) << "no stack at the halt: " << keep("nostack") << program->errors();
    EXPECT_GT(stackRow(shot, 1), 10) << keep("stack");
    EXPECT_EQ(stackRow(shot, 3), 0) << "two calls are on the stack: " << keep("stack");
    EXPECT_EQ(breakRow(shot, 1), 0) << "no breakpoint was set: " << keep("stack");
    keep("stack");

    // The third line clicked, Ctrl+Shift+B sets a breakpoint there: the list shows it.
    constexpr uint32_t keyShift = 0xFFE1;
    display->click(caption.left + linesLeft + 40, caption.top + rowTop + 2 * rowHeight);
    display->keyWith2(keyControl, keyShift, 'b');
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return breakRow(s, 1) > 10; }))
        << "the breakpoint has no row: " << keep("breakpoint");
    EXPECT_EQ(breakRow(shot, 2), 0) << keep("breakpoint");
    keep("breakpoint");
    // The margin shows the breakpoint's mark beside its line (a red disc) and the halted line's
    // (an orange arrow).
    const auto markIn = [&](const Shot& s, int n, int left, uint32_t colour) {
        const int y = caption.top + rowTop + rowHeight * (n - 1);
        int count = 0;
        for (int yy = y - 6; yy <= y + 6; ++yy)
            for (int x = caption.left + linesLeft - 2 + left; x < caption.left + linesLeft - 2 + left + 15; ++x)
                count += s.at(x, yy) == colour;
        return count;
    };
    constexpr uint32_t red = 0xCC0000, orange = 0xF57900;
    EXPECT_GT(markIn(shot, 3, 0, red), 10) << "no breakpoint mark: " << keep("breakpoint");
    EXPECT_GT(markIn(shot, 2, 5, orange), 10) << "no mark of the halted line: " << keep("breakpoint");
    EXPECT_EQ(markIn(shot, 4, 0, red), 0) << keep("breakpoint");

    // A right click in the margin of the last line opens the line's menu; its first line sets a
    // breakpoint there.
    const int mx = caption.left + linesLeft + 4, my = caption.top + rowTop + 3 * rowHeight;
    display->rightClick(mx, my);
    Rect menu;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        for (const Rect& r : display->popups())
            if (std::abs(r.left - mx) <= 4 && std::abs(r.top - my) <= 4 && s.dark(r) > 30)
                menu = r;
        return !menu.empty();
    })) << "no line menu: " << keep("linemenu");
    keep("linemenu");
    display->click(menu.left + 30, menu.top + 10);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return breakRow(s, 2) > 10 && markIn(s, 4, 0, red) > 10; }))
        << "the margin's menu set no breakpoint: " << keep("margin");
    keep("margin");

    // The caller's row: the editor shows its one line.
    display->click(caption.left + stackLeft + 30, caption.top + panesTop + rowHeight);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return lineRow(s, 1) > 10 && lineRow(s, 2) == 0; }))
        << "the caller's lines are not shown: " << keep("caller");
    keep("caller");

    // The stack list's own menu: its first line stops the halted method; the stack empties.
    const int sx = caption.left + stackLeft + 30, sy = caption.top + panesTop;
    display->rightClick(sx, sy);
    Rect stackMenu;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        for (const Rect& r : display->popups())
            if (std::abs(r.left - sx) <= 4 && std::abs(r.top - sy) <= 4 && s.dark(r) > 30)
                stackMenu = r;
        return !stackMenu.empty();
    })) << "no menu on the stack list: " << keep("stackmenu");
    keep("stackmenu");
    display->click(stackMenu.left + 30, stackMenu.top + 10);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return stackRow(s, 1) == 0 && stackRow(s, 2) == 0; }))
        << "Stop left the calls on the stack: " << keep("stopped");
}

// A list variable of a halted method, double clicked in the values pane, opens the value viewer,
// which shows the list's lines in a grid under headings (not the list as one text).
TEST_F(ScreenTest, TheValueViewerShowsAListVariableAsAGridOfItsLines)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                                     "  Do method halts\n"
                                     "method halts\nlocal lJobs list\nlocal lJob character 20\n"
                                     "  Do lJobs.$definewith(lJob)\n  Do lJobs.$add('sweep')\n  Do lJobs.$add('dust')\n"
                                     "  Breakpoint\n  Do lJobs.$add('mop')\n"}}));
    Rect caption;
    const Rect value{482, 436, 568, 448};
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && s.dark(Rect{caption.left + value.left - 96, caption.top + value.top,
                                               caption.left + value.left - 4, caption.top + value.bottom}) > 10;
    })) << "the values pane names no list: " << keep("novalues") << program->errors();
    keep("halted");
    // A double click on its name.
    const int x = caption.left + value.left - 60, y = caption.top + value.top + 6;
    display->click(x, y);
    display->click(x, y);
    Rect viewer;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        viewer = innerCaption(s);
        return !viewer.empty() && viewer.width() != caption.width();
    })) << "no value viewer: " << keep("noviewer");
    // Two lines, each its number and its text; nothing below them.
    constexpr int gridTop = 72;
    const auto gridRow = [&](const Shot& s, int n) {
        const int yy = viewer.top + gridTop + rowHeight * (n - 1);
        return s.dark(Rect{viewer.left + 8, yy - 6, viewer.left + 300, yy + 6});
    };
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return gridRow(s, 1) > 10 && gridRow(s, 2) > 10; }))
        << "the list's lines are not in a grid: " << keep("viewer");
    EXPECT_EQ(gridRow(shot, 3), 0) << keep("viewer");
    keep("viewer");

    // A double click on the first line's text edits it in place: "mop" and Return replace
    // "sweep", so the end of the longer word is gone and the line keeps its text.
    const int cellY = viewer.top + gridTop + 2;
    const Rect wordEnd{viewer.left + 96, cellY - 6, viewer.left + 112, cellY + 6};
    const Rect wordStart{viewer.left + 65, cellY - 6, viewer.left + 90, cellY + 6};
    ASSERT_GT(shot.dark(wordEnd), 5) << "no long first word: " << keep("viewer");
    display->click(viewer.left + 80, cellY);
    display->click(viewer.left + 80, cellY);
    display->type("mop");
    display->key(keyReturn);
    // The edited line is the current one: the word is drawn light on the highlight.
    constexpr uint32_t highlight = 0x0A246A;
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        return s.all(wordEnd, highlight) && s.count(wordStart, highlight) < wordStart.width() * wordStart.height() - 10;
    })) << "the typed cell was not taken: " << keep("typed");
    keep("typed");
}

// An empty binary variable of a halted method, opened in the value viewer, shows one empty row of
// its dump; a click on the first byte and two hexadecimal digits make its first byte, shown as
// digits and as its character.
TEST_F(ScreenTest, TwoDigitsTypedIntoTheValueViewersDumpMakeAByte)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                                     "  Do method halts\n"
                                     "method halts\nlocal lBytes binary\n"
                                     "  Breakpoint\n  Calculate lBytes as lBytes\n"}}));
    Rect caption;
    const Rect value{482, 436, 568, 448};
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && s.dark(Rect{caption.left + value.left - 96, caption.top + value.top,
                                               caption.left + value.left - 4, caption.top + value.bottom}) > 10;
    })) << "the values pane names no binary: " << keep("novalues") << program->errors();
    const int x = caption.left + value.left - 60, y = caption.top + value.top + 6;
    display->click(x, y);
    display->click(x, y);
    Rect viewer;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        viewer = innerCaption(s);
        return !viewer.empty() && viewer.width() != caption.width();
    })) << "no value viewer: " << keep("noviewer");
    // The first byte's cell of the dump's one row: the current one, framed, empty inside.
    const Rect cell{viewer.left + 75, viewer.top + 63, viewer.left + 101, viewer.top + 84};
    const Rect inside{viewer.left + 80, viewer.top + 68, viewer.left + 96, viewer.top + 79};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(cell) > 10 && s.dark(inside) == 0; }))
        << "no empty dump: " << keep("viewer");
    keep("viewer");
    display->click(inside.left + 6, inside.top + 5);
    display->type("41");
    // The row is the current one: the digits are drawn light on the highlight.
    constexpr uint32_t highlight = 0x0A246A;
    const int area = inside.width() * inside.height();
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        const int background = s.count(inside, highlight);
        return background > 50 && background < area - 10;
    }))
        << "the byte typed is not shown: " << keep("typed");
    keep("typed");
}

// The pane bar above the debugger's lists holds its menus: Debug's Step over takes the halted
// method one line on; Breakpoints' first line sets a breakpoint on the current line.
TEST_F(ScreenTest, TheDebuggersMenusStepAndSetBreakpointsFromThePaneBar)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                                     "  Do method halts\n"
                                     "method halts\nlocal lNet number 2dp\n"
                                     "  Breakpoint\n  Calculate lNet as 1\n  Calculate lNet as 2\n  OK message {after}\n"}}));
    Rect caption;
    // The pane bar, and the panes' first rows under the bar and the debugger view's toolbar.
    constexpr int barTop = 185, stackTop = 255, breaksLeft = 298, breaksRight = 550;
    const auto lineCurrent = [&](const Shot& s, int n) {
        const int y = caption.top + rowTop + rowHeight * (n - 1);
        return s.all(Rect{caption.left + linesLeft + 200, y - 5, caption.left + linesRight - 60, y + 5}, face);
    };
    const auto breakRow = [&](const Shot& s, int n) {
        const int y = caption.top + stackTop + rowHeight * (n - 1);
        return s.dark(Rect{caption.left + breaksLeft, y - 6, caption.left + breaksRight, y + 6});
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && lineCurrent(s, 1) &&
               s.dark(Rect{caption.left + linesLeft, caption.top + barTop - 6, caption.left + linesLeft + 120,
                           caption.top + barTop + 6}) > 10;
    })) << "no pane bar at the halt: " << keep("nobar") << program->errors();
    keep("bar");
    const auto choose = [&](int titleX, int line, const char* name) {
        const int x = caption.left + titleX, y = caption.top + barTop;
        display->click(x, y);
        Rect menu;
        EXPECT_TRUE(waitUntil([&](const Shot& s) {
            for (const Rect& r : display->popups())
                if (std::abs(r.left - (x - 30)) <= 40 && r.top > y && r.top < y + 20 && s.dark(r) > 30)
                    menu = r;
            return !menu.empty();
        })) << "no menu: " << keep(name);
        keep(name);
        display->click(menu.left + 30, menu.top + 10 + 21 * (line - 1));
    };
    // Debug, third line: Step over.
    choose(linesLeft + 20, 3, "debugmenu");
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return lineCurrent(s, 2) && !lineCurrent(s, 1); }))
        << "the step did not go on: " << keep("stepped");
    // Breakpoints, first line: a breakpoint on the current line.
    choose(linesLeft + 70, 1, "breakmenu");
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return breakRow(s, 1) > 10; }))
        << "no breakpoint was set: " << keep("breakpoint");
    keep("breakpoint");

    // The third line clicked, Debug's sub-menu "From this line" steps over it: the method halts
    // on the fourth line.
    display->click(caption.left + linesLeft + 40, caption.top + rowTop + 2 * rowHeight);
    choose(linesLeft + 20, 8, "frommenu");
    Rect sub;
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        for (const Rect& r : display->popups())
            if (r.left > caption.left + linesLeft + 60 && s.dark(r) > 30)
                sub = r;
        return !sub.empty();
    })) << "no sub-menu: " << keep("fromsub");
    keep("fromsub");
    display->click(sub.left + 30, sub.top + 10 + 21 * 2);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return lineCurrent(s, 4) && !lineCurrent(s, 2); }))
        << "the step from the third line did not halt on the fourth: " << keep("fromline");
}

// The Debug menu's last line opens the window of the debugger's shortcut keys: a key typed into
// a field shows its name there, Backspace empties a field.
TEST_F(ScreenTest, TheShortcutKeysWindowTakesATypedKeyAndBackspaceClearsAField)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                                     "  Do method halts\n"
                                     "method halts\n  Breakpoint\n  OK message {after}\n"}}));
    Rect caption;
    constexpr int barTop = 185;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && s.dark(Rect{caption.left + linesLeft, caption.top + barTop - 6,
                                               caption.left + linesLeft + 120, caption.top + barTop + 6}) > 10;
    })) << "no pane bar at the halt: " << keep("nobar") << program->errors();
    const Rect editorCaption = caption;
    const int x = caption.left + linesLeft + 20, y = caption.top + barTop;
    display->click(x, y);
    Rect menu;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        for (const Rect& r : display->popups())
            if (r.top > y && r.top < y + 20 && s.dark(r) > 30)
                menu = r;
        return !menu.empty();
    })) << "no Debug menu: " << keep("debugmenu");
    display->click(menu.left + 30, menu.bottom - 10);
    // The window's caption: the first long run of the caption colour below the editor's.
    Rect window;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        window = findRun(s, activeCaption, 200, editorCaption.bottom + 20);
        return !window.empty();
    })) << "no shortcut keys window: " << keep("nowindow");
    keep("keys");
    // The key fields, one under the other (Go first, then the go point's), right of their names.
    const auto field = [&](int n) {
        const int top = window.top + 32 + 29 * n;
        return Rect{window.left + 156, top, window.left + 340, top + 14};
    };
    EXPECT_GT(shot.dark(field(0)), 10) << "Go shows no key: " << keep("keys");
    EXPECT_EQ(shot.dark(field(1)), 0) << "the go point has a key: " << keep("keys");
    // The names stand on the window's face, not in white boxes.
    const Rect name{window.left + 14, field(0).top, window.left + 148, field(0).bottom};
    EXPECT_GT(shot.dark(name), 10) << "no name: " << keep("keys");
    EXPECT_EQ(shot.count(name, white), 0) << "the name stands in a box: " << keep("keys");

    display->click(window.left + 250, field(1).top + 7);
    display->keyWith(keyControl, 'j');
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(field(1)) > 10; }))
        << "the typed key is not shown: " << keep("typed");
    display->click(window.left + 250, field(0).top + 7);
    display->key(0xFF08);  // Backspace
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(field(0)) == 0; }))
        << "Backspace left the key: " << keep("cleared");
    keep("cleared");
    display->key(0xFF1B);  // Escape: closed, nothing stored
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return findRun(s, activeCaption, 200, editorCaption.bottom + 20).empty(); }))
        << "Escape left the window: " << keep("escape");
}

// An inherited method overridden from the method list's context menu: the subclass's own copy
// shows the superclass's line as it reads there, naming the superclass's class variable.
TEST_F(ScreenTest, AnInheritedMethodOverriddenFromTheMenuShowsTheSuperclassesLine)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                                     "  Do $clib.$classes.SubTally.$methods.$findname('$own').$showmethod(1)\n"},
                     {"Tally.cls", "class Tally\nkind object\nclassvar cCount integer\nmethod $add\n"
                                   "  Calculate cCount as cCount+1\n"},
                     {"SubTally.cls", "class SubTally\nkind object\nsuperclass Tally\nclassvar cOwn integer\n"
                                      "method $own\n  Calculate cOwn as 1\n"}}));
    Rect caption;
    const auto rowRect = [&](int left, int right, int n) {
        const int y = caption.top + rowTop + rowHeight * (n - 1);
        return Rect{caption.left + left, y - 6, caption.left + right, y + 6};
    };
    // The class's row, $own, then the inherited $add (in the inherited rows' grey).
    const auto ink = [](const Shot& s, const Rect& r) { return r.width() * r.height() - s.count(r, 0xFFFFFFu); };
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && ink(s, rowRect(methodsLeft, methodsRight, 3)) > 10 &&
               s.dark(rowRect(linesLeft, linesRight, 1)) > 10;
    })) << "no method editor: " << keep("noeditor") << program->errors();
    keep("before");
    // The own line's command name is in the command names' red.
    const auto reddish = [](const Shot& s, const Rect& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const uint32_t c = s.at(x, y);
                n += ((c >> 16) & 0xFF) > 0xA0 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60;
            }
        return n;
    };
    const Rect commandName = rowRect(linesLeft + 20, linesLeft + 70, 1);
    EXPECT_GT(reddish(shot, commandName), 5) << keep("before");
    // "Calculate cOwn as 1" ends well before where the longer inherited line still has ink.
    const Rect lineEnd = rowRect(linesLeft + 150, linesLeft + 200, 1);
    EXPECT_EQ(shot.dark(lineEnd), 0) << keep("before");
    const Rect row = rowRect(methodsLeft, methodsRight, 3);
    display->rightClick(row.left + 30, row.top + 6);
    Rect menu;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        for (const Rect& r : display->popups())
            if (s.dark(r) > 30)
                menu = r;
        return !menu.empty();
    })) << "no context menu: " << keep("nomenu");
    keep("menu");
    // The inherited line is drawn in the inherited rows' colour, not in the categories' colours.
    EXPECT_EQ(reddish(shot, commandName), 0) << keep("menu");
    // Its last two lines: Override, then opening the defining class.
    display->click(menu.left + 30, menu.bottom - 11 - 21);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return display->popups().empty() && s.dark(lineEnd) > 10; }))
        << "the override's line is not shown: " << keep("notoverridden") << program->errors();
    EXPECT_GT(reddish(shot, commandName), 5) << keep("overridden");
    keep("overridden");
}

// A start-up method that opens a window class for design and then one of its methods: the design
// window, the inspector and the method editor all show.
TEST_F(ScreenTest, ModifyClassThenShowmethodInOneMethodShowsTheDesignTheInspectorAndTheEditor)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {wForm}\n"
                                     "  Do $clib.$classes.wForm.$methods.$findname('$setup').$showmethod(1)\n"},
                     {"wForm.cls", "class wForm\nkind window\ntitle Form\nproperty $width 300\nproperty $height 200\n"
                                   "method $setup\n  Calculate #1 as 1\n"
                                   "field button bSave 20 20 24 120\ntext Save\n"}}));
    // The method editor in front, at the left; right of it the inspector lists the window's
    // properties.
    Rect caption;
    const auto properties = [&](const Shot& s) {
        return s.dark(Rect{caption.right + 8, caption.bottom + 40, caption.right + 100, caption.bottom + 340});
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && properties(s) > 300;
    })) << "no inspector beside the method editor: " << keep("noinspector") << program->errors();
    keep("opened");
    // Closed, the editor leaves the design window with its button in front.
    display->click(caption.right - 9, caption.top + caption.height() / 2);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        const Rect design = innerCaption(s);
        if (design.empty() || design.width() > 320)
            return false;
        const Rect area = fieldArea(design);
        return s.dark(Rect{area.left + 20, area.top + 20, area.left + 140, area.top + 44}) > 20;
    })) << "no design window behind the editor: " << keep("nodesign");
    keep("design");
}

// A path typed into a line's calculation in the method editor drops down, after a pause, the
// names that may follow it: $cinst in a window class's method, the class's properties.
TEST_F(ScreenTest, APathTypedIntoALinesCalculationDropsDownTheNamesThatMayFollow)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                                     "  Do $clib.$classes.wForm.$methods.$findname('$setup').$showmethod(1)\n"},
                     {"wForm.cls", "class wForm\nkind window\ntitle Form\n"
                                   "method $setup\n  Calculate #1 as 1\n"
                                   "field button bSave 20 20 24 120\ntext Save\n"
                                   "field button bSend 50 20 24 120\ntext Send\n"}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && s.dark(Rect{caption.left + linesLeft, caption.top + rowTop - 6,
                                               caption.left + linesRight, caption.top + rowTop + 6}) > 10;
    })) << "no method editor: " << keep("noeditor") << program->errors();
    // The calculation's entry, its "1" taken away.
    constexpr uint32_t keyEnd = 0xFF57, keyBackSpace = 0xFF08;
    display->click(caption.left + 300, caption.top + 254);
    display->key(keyEnd);
    display->key(keyBackSpace);
    const auto dollar = [&] { display->keyWith(keyShift, '4'); };
    dollar();
    display->type("cinst");
    display->key('.');
    dollar();
    display->type("desi");
    // The list drops under the entry, its second name ($designtask) below the Field entry, where
    // only the face was.
    const Rect second{caption.left + 262, caption.top + 290, caption.left + 400, caption.top + 297};
    EXPECT_TRUE(shot.all(second, face)) << keep("before");
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(second, white) > 200 && s.dark(second) > 20; }))
        << "no names dropped down: " << keep("nolist") << program->errors();
    keep("names");
}

}  // namespace
}  // namespace screens
