// The line marks record: the go point, breakpoints and stack lines of a class as the line pane
// draws them, and the record given back after an edit moving breakpoints and halted calls.
#include <gtest/gtest.h>

#include "exec/context.h"
#include "ide/debugger/debugmarks.h"
#include "ide/debugger/debugwatch.h"
#include "ide/idenums.h"
#include "ide/tests/debugfixture.h"

namespace {

class LineMarks : public DebuggerTest {
protected:
    // Runs the method up to its first halt.
    void haltIn(const char* method, const std::vector<int>& parameters = {})
    {
        queueMethod(method, parameters);
        dispatch();
        ASSERT_TRUE(halted());
    }
    uint16_t flags(const DBGlineMarks& m, const char* method, int32_t line)
    {
        return m.flagsAt(0, methodIndex(method), line);
    }
};

TEST_F(LineMarks, TheGoPointBreakpointsAndStackOfAHalt)
{
    ASSERT_TRUE(DBGaddBreakpoint(at("inner", 2), false, false));
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 3), false, true));
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 4), true, false));
    haltIn("top");
    DBGlineMarks m;
    DBGbuildLineMarks(&lib, classNumber, m);
    EXPECT_EQ(m.counter, DBGglobal().marksCounter);
    // The newest call stands at the go point: stack number 1; its callers 2 and 3.
    EXPECT_EQ(flags(m, "inner", 2),
              DBGmarkGoPoint | DBGmarkBreakpoint | DBGmarkCurrent | DBGmarkNewestAtGo | 1);
    EXPECT_EQ(flags(m, "outer", 2), 2);
    EXPECT_EQ(flags(m, "top", 1), 3);
    EXPECT_EQ(flags(m, "count", 3), DBGmarkDisabled | DBGmarkBreakpoint);
    EXPECT_EQ(flags(m, "count", 4), DBGmarkOneTime);
    EXPECT_EQ(m.marks.size(), 5u);
    ASSERT_EQ(m.stack.size(), 3u);
}

TEST_F(LineMarks, ARecursiveMethodShowsOneStackNumberPerPosition)
{
    ASSERT_TRUE(DBGaddBreakpoint(at("deep", 4), false, false));
    haltIn("deep", {40});
    DBGlineMarks m;
    DBGbuildLineMarks(&lib, classNumber, m);
    // 41 calls: the halted one at line 4, the forty callers all in line 2.
    ASSERT_EQ(m.stack.size(), 2u);
    EXPECT_EQ(flags(m, "deep", 2), 2);
    EXPECT_EQ(flags(m, "deep", 4) & DBGmarkStackMask, 1);
}

TEST_F(LineMarks, BreakpointsAndHaltedCallsFollowTheirLines)
{
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 2), false, false));
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 4), true, false));
    haltIn("count");
    DBGlineMarks m;
    DBGbuildLineMarks(&lib, classNumber, m);
    // The editor put a line above line 2: every mark of line 2 and below moves down by one.
    for (DBGmark& mark : m.marks)
        if (mark.line >= 2)
            ++mark.line;
    DBGapplyLineMarks(m);
    ASSERT_EQ(DBGgetBreakpoints().size(), 2u);
    EXPECT_EQ(DBGfindBreakpoint(at("count", 3)), 0);
    EXPECT_TRUE(DBGgetBreakpoints()[1].oneTime);
    EXPECT_EQ(DBGgetBreakpoints()[1].line, 5);
    EXPECT_EQ(where(), "count/3") << "the go point moved with its line";
    EXPECT_EQ(DBGcurrentLine(*static_cast<methodcall*>(main->head())), 3) << "and the halted call with it";
}

TEST_F(LineMarks, ARecordFilledBeforeTheLastChangeIsIgnored)
{
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 2), false, false));
    haltIn("count");
    DBGlineMarks m;
    DBGbuildLineMarks(&lib, classNumber, m);
    for (DBGmark& mark : m.marks)
        ++mark.line;
    const DBGposition line4 = at("count", 4);
    DBGcommand(DBGbreakpointHere, 0, true, false, &line4);
    DBGapplyLineMarks(m);
    EXPECT_EQ(DBGfindBreakpoint(at("count", 2)), 0);
    EXPECT_EQ(DBGfindBreakpoint(at("count", 3)), -1);
}

TEST_F(LineMarks, ACallWhoseLineWasDeletedIsCancelled)
{
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 2), false, false));
    haltIn("count");
    DBGlineMarks m;
    DBGbuildLineMarks(&lib, classNumber, m);
    // Line 2 went, and with it the mark that carried the call's stack number.
    std::erase_if(m.marks, [](const DBGmark& mark) { return mark.line == 2; });
    DBGapplyLineMarks(m);
    ASSERT_NE(main->head(), nullptr);
    EXPECT_TRUE(main->head()->cancelled);
    EXPECT_TRUE(DBGgetBreakpoints().empty());
}

}  // namespace

namespace {

TEST_F(LineMarks, ALibraryThatClosesTakesItsBreakpointsAndWatchesWithIt)
{
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 2), false, false));
    DBGwatchCommand(DBGwatchOnChange, nullptr, classVar("cN"));
    const DBGposition line3 = at("count", 3);
    DBGsetSelection(line3, nullptr);
    DBGlibraryClosing(&lib);
    EXPECT_TRUE(DBGgetBreakpoints().empty());
    EXPECT_EQ(DBGwatchCount(), 0);
    EXPECT_TRUE(DBGglobal().selection.isEmpty());
}

}  // namespace
