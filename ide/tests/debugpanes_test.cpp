// The debugger's panes: the stack list's rows at a halt (newest first, the viewed call current),
// the breakpoint and watch list's rows (icons by kind, one row per kind of break), and that list's
// context menu: its states by row and what its commands do to breakpoints and watches; the Debug,
// Breakpoints and Stack menus of the pane bar.
#include <gtest/gtest.h>

#include <cstring>

#include "datafile/dmforwards.h"
#include "ide/debugger/debugpanes.h"
#include "ide/debugger/debugwatch.h"
#include "ide/idenums.h"
#include "ide/tests/debugfixture.h"
#include "library/instance.h"
#include "menus/menu.h"
#include "windows/messageboxes.h"

namespace {

class DebuggerPanes : public DebuggerTest {
protected:
    std::vector<uint8_t> tokens(const char* calculation)
    {
        RECREF ctx;
        ctx.initLibClass(&lib, classNumber);
        handle out;
        int32_t es = 0, ee = 0;
        const auto* text = reinterpret_cast<const uint8_t*>(calculation);
        EXPECT_EQ(DMtokenize(ctx, 1, text, int32_t(std::strlen(calculation)), 0, out, es, ee), 0);
        return std::vector<uint8_t>(out.data(), out.data() + out.length());
    }
    // The method a row names ("Code/inner" and the line's text after it).
    static bool names(const DBGpaneRow& row, const std::string& method)
    {
        return row.text.find("Code/" + method + "\t") != std::string::npos;
    }
    int rowOf(const std::vector<DBGpaneRow>& rows, int64_t value)
    {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].value == value)
                return int(i) + 1;
        return 0;
    }
};

TEST_F(DebuggerPanes, TheStackListsTheHaltedCallsNewestFirstWithTheViewedOneCurrent)
{
    int current = -1;
    EXPECT_TRUE(DBGstackRows(current).empty()) << "nothing runs: no stack";
    EXPECT_EQ(current, 0);

    ASSERT_TRUE(DBGaddBreakpoint(at("inner", 2), false, false));
    queueMethod("top");
    dispatch();
    ASSERT_TRUE(halted());
    std::vector<DBGpaneRow> rows = DBGstackRows(current);
    ASSERT_EQ(rows.size(), 3u);
    const struct {
        const char* method;
        int32_t icon;
    } expected[] = {{"inner", 1750}, {"outer", 1761}, {"top", 1761}};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_TRUE(names(rows[i], expected[i].method)) << i << ": " << rows[i].text;
        EXPECT_EQ(rows[i].icon, expected[i].icon) << i;
        EXPECT_EQ(rows[i].value, 3346 + int64_t(i)) << i;
        EXPECT_NE(rows[i].call.get(), nullptr) << i;
    }
    EXPECT_EQ(current, 1) << "the halted call is the viewed one";
    // The text names the line the call stands at: the halted line, the callers' call lines.
    EXPECT_NE(rows[0].text.find("cN+10"), std::string::npos) << rows[0].text;
    EXPECT_NE(rows[1].text.find("Do method inner"), std::string::npos) << rows[1].text;

    // Up the stack: the caller is viewed, and its row is current.
    DBGcommand(DBGstackUp, 0, false, false);
    DBGstackRows(current);
    EXPECT_EQ(current, 2);
    DBGcommand(DBGgo, 0, false, false);
    dispatch();
    EXPECT_TRUE(DBGstackRows(current).empty()) << "the calls ended";
}

TEST_F(DebuggerPanes, BreakpointsAndEachKindOfWatchHaveTheirRows)
{
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 2), false, false));
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 3), false, true));
    ASSERT_TRUE(DBGaddBreakpoint(at("inner", 2), true, false));
    DBGwatchCommand(DBGwatchOnChange, nullptr, classVar("cN"));
    const std::vector<uint8_t> calc = tokens("cN > 4");
    DBGwatchCommand(DBGwatchOnCalc, nullptr, classVar("cN"));
    DBGwatchCommand(DBGwatchSetCalc, &calc, classVar("cN"));
    DBGwatchCommand(DBGwatchToggleOnce, nullptr, classVar("cM"));
    // A variable whose extremes alone are kept has no row; one with a calculation not yet
    // written says so.
    DBGwatchCommand(DBGwatchOnRange, nullptr, classVar("cL"));
    DBGwatchCommand(DBGwatchOnCalc, nullptr, classVar("cL"));
    const std::vector<DBGpaneRow> rows = DBGbreakRows();
    ASSERT_EQ(rows.size(), 7u);
    const int cN = DBGwatchFind(classVar("cN")), cM = DBGwatchFind(classVar("cM")), cL = DBGwatchFind(classVar("cL"));
    const struct {
        int32_t icon;
        int64_t value;
        const char* text;
    } expected[] = {
        {1758, 3307, "Code/count\t"},
        {2133, 3308, "Code/count\t"},
        {1756, 3309, "Code/inner\t"},
        {1757, cN, "cN"},
        {1757, cN | DBGcalcRowBit, "cN (cN"},
        {1756, cM, "cM"},
        {1757, cL | DBGcalcRowBit, "cL (no calculation)"},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].icon, expected[i].icon) << i;
        EXPECT_EQ(rows[i].value, expected[i].value) << i;
        EXPECT_NE(rows[i].text.find(expected[i].text), std::string::npos) << i << ": " << rows[i].text;
    }
    // The once row shows the watch's own icon after its one-time icon.
    EXPECT_EQ(rows[5].icon2, 1757);
}

TEST_F(DebuggerPanes, TheContextMenuOffersWhatTheCurrentRowCanTake)
{
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 2), false, false));
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 3), false, true));
    DBGwatchCommand(DBGwatchOnChange, nullptr, classVar("cN"));
    DBGwatchCommand(DBGwatchOnCalc, nullptr, classVar("cN"));
    const std::vector<DBGpaneRow> rows = DBGbreakRows();
    ASSERT_EQ(rows.size(), 4u);
    // Show, disable, enable, delete, disable all, enable all, delete all.
    const struct {
        int current;
        std::vector<bool> on;
    } cases[] = {
        {0, {false, false, false, false, true, true, true}},  // no row: only the whole list's lines
        {1, {true, true, false, true, true, true, true}},     // an enabled breakpoint
        {2, {true, false, true, true, true, true, true}},     // a disabled one
        {3, {false, true, false, true, true, true, true}},    // a change row cannot be shown
        {4, {true, true, false, true, true, true, true}},     // a calculation row can
    };
    for (const auto& c : cases) {
        const std::vector<bool> on = DBGbreakMenuStates(rows, c.current);
        EXPECT_EQ(std::vector<bool>(on.begin() + 1, on.end()), c.on) << "row " << c.current;
    }
    EXPECT_EQ(DBGbreakMenuStates({}, 0), std::vector<bool>(8, false)) << "an empty list offers nothing";
}

TEST_F(DebuggerPanes, TheContextMenuDisablesDeletesAndClearsRows)
{
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 2), false, false));
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 3), false, false));
    DBGwatchCommand(DBGwatchOnChange, nullptr, classVar("cN"));
    DBGwatchCommand(DBGwatchOnCalc, nullptr, classVar("cN"));
    const int cN = DBGwatchFind(classVar("cN"));

    // Disabling a breakpoint's row disables it (the marks are out of date); enabling brings it back.
    uint32_t counter = DBGglobal().marksCounter;
    DBGbreakMenuCommand(DBGbreakRows(), 1, DBGbreakMenuDisable);
    EXPECT_TRUE(DBGgetBreakpoints()[0].disabled);
    EXPECT_NE(DBGglobal().marksCounter, counter);
    DBGbreakMenuCommand(DBGbreakRows(), 1, DBGbreakMenuDisable);
    EXPECT_TRUE(DBGgetBreakpoints()[0].disabled) << "a disabled row takes no second disable";
    DBGbreakMenuCommand(DBGbreakRows(), 1, DBGbreakMenuEnable);
    EXPECT_FALSE(DBGgetBreakpoints()[0].disabled);

    // Deleting the calculation row keeps the change row of the same variable.
    std::vector<DBGpaneRow> rows = DBGbreakRows();
    DBGbreakMenuCommand(rows, rowOf(rows, cN | DBGcalcRowBit), DBGbreakMenuDelete);
    rows = DBGbreakRows();
    EXPECT_EQ(rowOf(rows, cN | DBGcalcRowBit), 0);
    ASSERT_NE(rowOf(rows, cN), 0);
    EXPECT_FALSE(DBGwatchAt(cN)->onCalculation);
    // Deleting the second breakpoint's row leaves the first.
    DBGbreakMenuCommand(rows, 2, DBGbreakMenuDelete);
    ASSERT_EQ(DBGgetBreakpoints().size(), 1u);
    EXPECT_EQ(DBGgetBreakpoints()[0].line, 2);

    // Disable all reaches breakpoints and watches; a disabled watch halts no more.
    DBGbreakMenuCommand(DBGbreakRows(), 0, DBGbreakMenuDisableAll);
    EXPECT_TRUE(DBGgetBreakpoints()[0].disabled);
    EXPECT_TRUE(DBGwatchAt(DBGwatchFind(classVar("cN")))->disabled);
    for (const DBGpaneRow& r : DBGbreakRows())
        EXPECT_EQ(r.icon, 2133) << r.text;
    queueMethod("count");
    dispatch();
    EXPECT_FALSE(halted()) << "nothing halts";
    EXPECT_EQ(classValue("cM"), 8);

    // Delete all empties the list.
    DBGbreakMenuCommand(DBGbreakRows(), 0, DBGbreakMenuDeleteAll);
    EXPECT_TRUE(DBGbreakRows().empty());
    EXPECT_TRUE(DBGgetBreakpoints().empty());
}

TEST_F(DebuggerPanes, TheDebugMenusOfferWhatTheHaltAllows)
{
    qmenuref menu;
    MENUcreateFresh(menu, 0);
    const auto commands = [&] {
        std::vector<int32_t> out;
        for (int line = 1; line <= MENUgetLineCount(menu); ++line)
            if (const int32_t c = MENUcommandOfLine(menu, line))
                out.push_back(c);
        return out;
    };
    // Nothing halted: nothing goes on, nothing steps out.
    DBGmenuSetup(DBGmenuDebug, menu);
    for (int32_t c : {DBGgo, DBGstepOver, DBGstepOut, DBGshowGoPoint})
        EXPECT_FALSE(MENUisCommandEnabled(menu, c)) << c;

    ASSERT_TRUE(DBGaddBreakpoint(at("inner", 2), false, false));
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 1), true, false));
    queueMethod("top");
    dispatch();
    ASSERT_TRUE(halted());
    DBGmenuSetup(DBGmenuDebug, menu);
    for (int32_t c : {DBGgo, DBGstepInto, DBGstepOver, DBGstepOut, DBGshowGoPoint})
        EXPECT_TRUE(MENUisCommandEnabled(menu, c)) << c;
    EXPECT_FALSE(MENUisCommandEnabled(menu, DBGgoPointHere)) << "no line is selected";
    EXPECT_FALSE(MENUisCommandEnabled(menu, DBGmenuFromLine)) << "no line to go on from";

    // With a line selected, its sub-menu goes on from there in each of the four ways.
    DBGsetSelection(at("inner", 1), nullptr);
    DBGmenuSetup(DBGmenuDebug, menu);
    EXPECT_TRUE(MENUisCommandEnabled(menu, DBGmenuFromLine));
    qmenuref from;
    MENUgetSubmenu(menu, DBGmenuFromLine, from);
    std::vector<int32_t> fromLines;
    for (int line = 1; line <= MENUgetLineCount(from); ++line)
        fromLines.push_back(MENUcommandOfLine(from, line));
    EXPECT_EQ(fromLines, (std::vector<int32_t>{DBGgoFromHere, DBGstepIntoFromHere, DBGstepOverFromHere, DBGtraceFromHere}));
    MENUrelease(from);
    DBGclearSelection();

    // The Breakpoints menu lists both, after its own lines; the selection's is ticked.
    DBGsetSelection(at("inner", 2), nullptr);
    DBGmenuSetup(DBGmenuBreakpoints, menu);
    std::vector<int32_t> lines = commands();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<int32_t>(lines.end() - 2, lines.end()), (std::vector<int32_t>{3307, 3308}));
    EXPECT_TRUE(MENUisChecked(menu, DBGbreakpointHere));
    EXPECT_FALSE(MENUisChecked(menu, DBGoneTimeHere));
    // The lines of the shortcut keys show them.
    EXPECT_EQ(MENUgetKey(menu, DBGbreakpointHere).code, 'B');
    EXPECT_TRUE(MENUgetKey(menu, DBGbreakpointHere).isCtrl());
    EXPECT_EQ(MENUgetKey(menu, DBGshowBreakpoint + 1).code, 0) << "a breakpoint's own line has none";

    // The Stack menu: the three calls, the viewed (newest) one ticked; only up is open.
    DBGmenuSetup(DBGmenuStack, menu);
    lines = commands();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<int32_t>(lines.end() - 3, lines.end()), (std::vector<int32_t>{3346, 3347, 3348}));
    EXPECT_TRUE(MENUisChecked(menu, 3346));
    EXPECT_FALSE(MENUisCommandEnabled(menu, DBGstackDown));
    EXPECT_TRUE(MENUisCommandEnabled(menu, DBGstackUp));
    // Its third line shows the oldest call: down is open then, up and stepping out are not.
    DBGmenuCommand(3348);
    DBGmenuSetup(DBGmenuStack, menu);
    EXPECT_TRUE(MENUisChecked(menu, 3348));
    EXPECT_TRUE(MENUisCommandEnabled(menu, DBGstackDown));
    EXPECT_FALSE(MENUisCommandEnabled(menu, DBGstackUp));
    DBGmenuSetup(DBGmenuDebug, menu);
    EXPECT_FALSE(MENUisCommandEnabled(menu, DBGstepOut));
    MENUrelease(menu);
}

TEST_F(DebuggerPanes, TheStackMenuStopsListsTheClassInstancesAndClosesTheDebuggedTask)
{
    const CLASSREF cls{&lib, classNumber};
    const auto named = [](const char* n) { return str255(n, STRtagInternal); };
    str255 n1 = named("first"), n2 = named("second"), nt = named("worker");
    appinst* task = new appinst(nullptr, &nt, INSTkindTask, nullptr);
    appinst* first = new appinst(&cls, &n1, INSTkindObject, nullptr);
    appinst* second = new appinst(&cls, &n2, INSTkindObject, task);
    const uint32_t taskSerial = task->serial;
    ASSERT_EQ(DBGclassInstances(cls), (std::vector<appinst*>{first, second}));

    qmenuref menu;
    MENUcreateFresh(menu, 0);
    // No calls, no go point: nothing to stop; the instance without a task of its own offers no close.
    DBGstackMenuSetup(menu, cls, first, false);
    EXPECT_FALSE(MENUisCommandEnabled(menu, DBGstop));
    EXPECT_FALSE(MENUisCommandEnabled(menu, DBGcloseTask));
    EXPECT_TRUE(MENUisChecked(menu, DBGuseInstance + 1));
    EXPECT_FALSE(MENUisChecked(menu, DBGuseInstance + 2));
    EXPECT_EQ(MENUgetText(menu, DBGuseInstance + 2, false), "second");

    // The second line makes the second instance the debugged one; its task can then be closed.
    appinst* debugged = first;
    EXPECT_TRUE(DBGstackMenuCommand(DBGuseInstance + 2, cls, debugged));
    EXPECT_EQ(debugged, second);
    DBGstackMenuSetup(menu, cls, debugged, true);
    EXPECT_TRUE(MENUisCommandEnabled(menu, DBGstop));
    EXPECT_TRUE(MENUisCommandEnabled(menu, DBGcloseTask));
    EXPECT_NE(MENUgetText(menu, DBGcloseTask, false).find("worker"), std::string::npos);
    // A line past the instances (one closed while the menu was open) changes nothing.
    EXPECT_FALSE(DBGstackMenuCommand(DBGuseInstance + 3, cls, debugged));
    EXPECT_EQ(debugged, second);

    // Closing asks first, naming the task: No keeps everything, Yes forgets the instance.
    std::vector<std::string> asked;
    int answer = 7;
    MSGsetAnswerer([&](const MSGbox& box) {
        asked.push_back(box.message);
        return answer;
    });
    EXPECT_FALSE(DBGstackMenuCommand(DBGcloseTask, cls, debugged));
    EXPECT_EQ(debugged, second);
    answer = 6;
    EXPECT_TRUE(DBGstackMenuCommand(DBGcloseTask, cls, debugged));
    MSGsetAnswerer(nullptr);
    EXPECT_EQ(debugged, nullptr);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].find("worker"), std::string::npos) << asked[0];
    MENUrelease(menu);

    for (appinst* i : DBGclassInstances(cls))
        i->close(false);
    if (appinst* t = INSTfindBySerial(taskSerial))
        t->close(false);
}

}  // namespace
