// The block and loop commands: conditions, the four kinds of loop, case blocks, leaving and
// continuing, and their errors.
#include "exec/tests/support.h"

#include "calc/vartable.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Runs short lists of command lines through a methodcall and checks both the code returned and the
// trace the lines leave in recorded. The fixture adds commands 43 and 44 to the recording command
// 40; they share #31 and the flag on the main context, which is also what the flag conditions and
// loop tests read. The helpers build single lines, run() executes a list of them, and a test
// compares the trace with the path it expects. The trace, #31 and the flag carry over from one run
// to the next, so a test with several runs resets what it depends on. ListLoop adds a current list
// for the loop over list lines.
class Flow : public ExecTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        // The handlers below capture nothing and reach the fixture through this pointer, so it has
        // to be set before a line with 43 or 44 runs.
        flowTest = this;
        recordWith40();
        // 43 records #31; 44 counts in #31 and sets the flag while the count is below number A.
        CMDsetHandler(43, [](seqnrec&, RECREF&, qcontext&) {
            flowTest->recorded.push_back(int32_t(flowTest->hashValue(31)));
            return 0;
        });
        CMDsetHandler(44, [](seqnrec& l, RECREF& r, qcontext& c) {
            double n = flowTest->hashValue(31) + 1;
            flowTest->setHash(31, n);
            // The comparison is strict, so the flag clears on the pass that reaches the limit:
            // with limit 3 it is set at 1 and 2 and clear at 3, which gives a flag-tested loop
            // exactly three passes.
            c.record.flag = n < l.getParamLong(r);
            return 0;
        });
        setHash(31, 0);
    }
    void TearDown() override
    {
        // flowTest keeps its address after the fixture is gone, so the handlers that go through it
        // must not stay registered.
        CMDsetHandler(43, nullptr);
        CMDsetHandler(44, nullptr);
        ExecTest::TearDown();
    }
    // Runs the lines directly on the main context instead of queueing them, so the result is the
    // run's own code: EXECended at the end of the method, or the error that stopped it. The call
    // stays owned here and is deleted after the run.
    int run(const std::vector<L>& lines)
    {
        methodcall* c = callOf(lines);
        int r = c->run(*main, nullptr);
        delete c;
        return r;
    }
    static Flow* flowTest;
};
Flow* Flow::flowTest = nullptr;

L rec(int32_t n) { return {.command = 40, .number = n}; }
// The number is the limit that #31 is compared with, not a value to record.
L counter(int32_t limit) { return {.command = 44, .number = limit}; }
L cmd(uint16_t c) { return {.command = c}; }
L calc(uint16_t c, const std::string& text) { return {.command = c, .calc = text}; }
L values(uint16_t c, std::vector<std::string> items) { return {.command = c, .items = std::move(items)}; }
// The items are the start, the end and an optional step. Kind 100 with number 31 makes #31 the
// loop variable, so command 43 in the body records the value of the current pass.
L forLoop(std::vector<std::string> items)
{
    return {.command = 169, .items = std::move(items), .refKind = 100, .refNumber = 31};
}

// The 4 after the end line shows that the run goes on behind the block whichever branch was taken.
// In the first case both conditions are true and still just the first branch runs.
TEST_F(Flow, ConditionsTakeOneBranch)
{
    struct Case {
        std::string first, second;
        std::vector<int32_t> taken;
    } cases[] = {{"1", "1", {1}}, {"0", "1", {2}}, {"0", "0", {3}}};
    for (const Case& c : cases) {
        recorded.clear();
        EXPECT_EQ(run({calc(22, c.first), rec(1), calc(25, c.second), rec(2), cmd(26), rec(3), cmd(27), rec(4)}),
                  EXECended);
        std::vector<int32_t> expected = c.taken;
        expected.push_back(4);
        EXPECT_EQ(recorded, expected) << c.first << c.second;
    }
}

// The search for the outer block's continuation has to count nested blocks. If it stopped at the
// inner 26, 8 would be recorded; it must pass the inner 27 and reach the outer 26, which records
// 3.
TEST_F(Flow, ASkippedBranchSkipsTheBlocksInsideIt)
{
    EXPECT_EQ(run({calc(22, "0"), calc(22, "1"), rec(9), cmd(26), rec(8), cmd(27), cmd(26), rec(3), cmd(27)}),
              EXECended);
    EXPECT_EQ(recorded, (std::vector<int32_t>{3}));
}

// The loop lines after the condition are not executed: 14 on its own gives EXECerrLoopEnd, while
// here the missing continuation is what gets reported.
TEST_F(Flow, AFalseConditionWithoutElseOrEndIsAnError)
{
    main->record.flag = 0;
    EXPECT_EQ(run({cmd(20), rec(1), cmd(28), cmd(14)}), EXECerrNoContinuation);
    EXPECT_TRUE(recorded.empty());
}

// In both runs the opening condition fails and the second one is taken. With the flag clear 20 is
// passed over and 24 accepts, recording 2; with it set 21 is passed over and 23 accepts, recording
// 4.
TEST_F(Flow, TheFlagAndItsNegation)
{
    main->record.flag = 0;
    EXPECT_EQ(run({cmd(20), rec(1), cmd(24), rec(2), cmd(27)}), EXECended);
    main->record.flag = 1;
    EXPECT_EQ(run({cmd(21), rec(3), cmd(23), rec(4), cmd(27)}), EXECended);
    EXPECT_EQ(recorded, (std::vector<int32_t>{2, 4}));
}

TEST_F(Flow, FlowLinesDoNotCountAsLinesRun)
{
    main->linesRun = 0;
    EXPECT_EQ(run({calc(22, "1"), rec(1), cmd(26), rec(2), cmd(27)}), EXECended);
    EXPECT_EQ(main->linesRun, 1);
    // Every kind of block and loop line, each run many times: only the lines between count.
    const std::pair<std::vector<L>, int> cases[] = {
        {{cmd(28), counter(3), cmd(30)}, 3},
        {{cmd(32), counter(3), cmd(35)}, 3},
        {{forLoop({"1", "4"}), rec(1), cmd(172)}, 4},
        {{calc(174, "2"), values(175, {"1"}), rec(1), values(175, {"2"}), rec(2), cmd(176), rec(3), cmd(177)}, 1},
        {{calc(174, "7"), values(175, {"1"}), rec(1), cmd(176), rec(3), cmd(177)}, 1},
        {{cmd(28), counter(3), cmd(37), rec(1), cmd(30)}, 3},
        {{cmd(28), counter(5), cmd(36), cmd(30), rec(0)}, 2},
        {{cmd(28), counter(2), calc(174, "1"), values(175, {"1"}), cmd(178), rec(5), cmd(177), cmd(30)}, 2},
    };
    for (const auto& [lines, counted] : cases) {
        // A program must not inherit the state of the one before: counter() goes on from #31, and
        // the loop opened by 32 is not entered with a clear flag.
        setHash(31, 0);
        main->record.flag = 1;
        main->linesRun = 0;
        EXPECT_EQ(run(lines), EXECended) << "first command " << lines[0].command;
        EXPECT_EQ(main->linesRun, counted) << "first command " << lines[0].command << ", " << lines.size() << " lines";
    }
}

TEST_F(Flow, LoopsRunUntilTheirTest)
{
    main->record.flag = 1;
    // The test stands at the end of the loop, so the body runs before the flag is first looked at.
    EXPECT_EQ(run({cmd(28), counter(3), cmd(43), cmd(30)}), EXECended);  // until the flag is clear
    EXPECT_EQ(recorded, (std::vector<int32_t>{1, 2, 3}));
    recorded.clear();
    setHash(31, 0);
    main->record.flag = 1;
    EXPECT_EQ(run({cmd(32), counter(3), cmd(43), cmd(35), rec(0)}), EXECended);  // while the flag is set
    EXPECT_EQ(recorded, (std::vector<int32_t>{1, 2, 3, 0}));
    recorded.clear();
    main->record.flag = 0;
    EXPECT_EQ(run({cmd(32), rec(1), cmd(35), rec(2)}), EXECended);  // a false test skips the body
    EXPECT_EQ(recorded, (std::vector<int32_t>{2}));
}

// The end value is included, as 1 to 7 by 3 gives 1, 4, 7. The sign of the step decides the
// direction: 5 to 1 has no passes with the default step of 1 and five with -1. #31 needs no reset,
// since the loop sets it.
TEST_F(Flow, CountedLoops)
{
    EXPECT_EQ(run({forLoop({"5", "1"}), cmd(43), cmd(172), rec(0)}), EXECended);
    EXPECT_EQ(recorded, (std::vector<int32_t>{0})) << "from 5 to 1 with step 1 does not run";
    recorded.clear();
    EXPECT_EQ(run({forLoop({"5", "1", "-1"}), cmd(43), cmd(172), rec(0)}), EXECended);
    EXPECT_EQ(recorded, (std::vector<int32_t>{5, 4, 3, 2, 1, 0}));
    recorded.clear();
    EXPECT_EQ(run({forLoop({"1", "7", "3"}), cmd(43), cmd(172)}), EXECended);
    EXPECT_EQ(recorded, (std::vector<int32_t>{1, 4, 7}));
}

// One 175 line can hold several values, so 2 and 3 take the same branch. A branch ends at the next
// 175 or 176 and does not run on into it: value 1 records 1 and then the 0 behind the block.
TEST_F(Flow, CaseBlocks)
{
    struct Case {
        std::string value;
        std::vector<int32_t> taken;
    } cases[] = {{"2", {2, 0}}, {"3", {2, 0}}, {"1", {1, 0}}, {"7", {9, 0}}};
    for (const Case& c : cases) {
        recorded.clear();
        EXPECT_EQ(run({calc(174, c.value), values(175, {"1"}), rec(1), values(175, {"2", "3"}), rec(2), cmd(176),
                       rec(9), cmd(177), rec(0)}),
                  EXECended);
        EXPECT_EQ(recorded, c.taken) << c.value;
    }
    recorded.clear();
    EXPECT_EQ(run({calc(174, "7"), values(175, {"1"}), rec(1), cmd(177), rec(0)}), EXECended);
    EXPECT_EQ(recorded, (std::vector<int32_t>{0})) << "no match and no default";
}

TEST_F(Flow, ADefaultBeforeTheCasesRunsOnlyWhenNoCaseMatches)
{
    // After the default the run goes to the block's end, not into the case that follows it;
    // otherwise 1 would appear between 9 and 0.
    EXPECT_EQ(run({calc(174, "7"), cmd(176), rec(9), values(175, {"1"}), rec(1), cmd(177), rec(0)}), EXECended);
    EXPECT_EQ(recorded, (std::vector<int32_t>{9, 0}));
}

// Inside a case 36 jumps behind 177, so 5 is skipped and 6 is recorded in both passes. Had it left
// the loop, nothing would be recorded.
TEST_F(Flow, LeavingACaseInsideALoopLeavesOnlyTheCase)
{
    EXPECT_EQ(
        run({cmd(28), counter(2), calc(174, "1"), values(175, {"1"}), cmd(36), rec(5), cmd(177), rec(6), cmd(30)}),
        EXECended);
    EXPECT_EQ(recorded, (std::vector<int32_t>{6, 6}));
}

TEST_F(Flow, LeavingAndContinuingLoops)
{
    // 37 goes to the loop's end line and its test, not straight back to the top, so the counter
    // can still end the loop after three passes.
    EXPECT_EQ(run({cmd(28), counter(3), cmd(37), rec(1), cmd(30), rec(0)}), EXECended);
    EXPECT_EQ(recorded, (std::vector<int32_t>{0})) << "the loop's end ran three times";
    EXPECT_EQ(hashValue(31), 3);
    recorded.clear();
    setHash(31, 0);
    // The innermost block around 36 is a condition, which is not something to leave, so the loop
    // itself ends. #31 at 1 proves there was a single pass.
    EXPECT_EQ(run({cmd(28), counter(5), calc(22, "1"), cmd(36), cmd(27), rec(1), cmd(30), rec(0)}), EXECended);
    EXPECT_EQ(recorded, (std::vector<int32_t>{0}));
    EXPECT_EQ(hashValue(31), 1);
    recorded.clear();
    setHash(31, 0);
    main->record.flag = 1;
    EXPECT_EQ(run({cmd(32), counter(3), calc(174, "1"), values(175, {"1"}), cmd(37), rec(1), cmd(177), cmd(35)}),
              EXECended);
    EXPECT_EQ(recorded, (std::vector<int32_t>{})) << "continue inside a case goes to the while line";
    EXPECT_EQ(hashValue(31), 3);
    recorded.clear();
    // Continuing still steps the variable. After the loop it holds 3, the last value visited, and
    // not the 4 that would follow.
    EXPECT_EQ(run({forLoop({"1", "3"}), cmd(37), rec(1), cmd(172), cmd(43)}), EXECended);
    EXPECT_EQ(recorded, (std::vector<int32_t>{3}));
}

// Ten open loops are accepted, even though the method ends without closing them, and the eleventh
// is refused. Eleven nested case blocks fail with a different code, the one a 174 without a
// following 175 also gives.
TEST_F(Flow, ElevenNestedLoopsAreTooDeep)
{
    std::vector<L> lines(10, cmd(28));
    EXPECT_EQ(run(lines), EXECended);
    lines.push_back(cmd(28));
    EXPECT_EQ(run(lines), EXECerrTooDeep);
    std::vector<L> cases;
    for (int i = 0; i < 11; ++i) {
        cases.push_back(calc(174, "1"));
        cases.push_back(values(175, {"1"}));
    }
    EXPECT_EQ(run(cases), EXECerrCaseNext);
}

TEST_F(Flow, Errors)
{
    const std::pair<std::vector<L>, int> cases[] = {
        {{cmd(21)}, EXECerrNoContinuation},
        {{calc(22, "0"), rec(1)}, EXECerrNoContinuation},
        {{calc(22, "1"), cmd(26)}, EXECerrNoContinuation},
        {{cmd(14)}, EXECerrLoopEnd},
        {{cmd(32), cmd(31)}, EXECerrWhileMismatch},
        {{cmd(35)}, EXECerrWhileEnd},
        {{cmd(28), cmd(35)}, EXECerrNotWhile},
        {{cmd(36)}, EXECerrLeaveOutside},
        {{cmd(37)}, EXECerrContinueOutside},
        {{cmd(28), cmd(178)}, EXECerrBreakOutside},
        {{cmd(28), cmd(36)}, EXECerrNotWhile},
        {{cmd(172)}, EXECerrCountedOutside},
        {{forLoop({"1"})}, EXECerrLoopValues},
        {{forLoop({"3", "1"})}, EXECerrCountedEnd},
        {{calc(174, "1")}, EXECerrCaseNext},
        {{cmd(174), cmd(177)}, EXECerrCaseValue},
        {{calc(174, "1"), values(175, {"1"}), rec(1), values(175, {"2"})}, EXECerrCaseEnd},
        {{cmd(171)}, EXECerrNoList},
    };
    // With the flag set 21 fails and has to look for a continuation, and 32 enters its loop. The
    // flag is set again after each program so that the next one starts the same way.
    main->record.flag = 1;
    for (const auto& [lines, error] : cases) {
        EXPECT_EQ(run(lines), error) << "first command " << lines[0].command;
        main->record.flag = 1;
    }
}

}  // namespace

namespace {

// A current list of five lines in column 1 of a memory-only group.
class ListLoop : public Flow {
protected:
    void SetUp() override
    {
        Flow::SetUp();
        int error = 0;
        recdef* d = RECDEFinit(error);
        RECDEFsetColumnType(*d, 1, fftdesc{fftList, 0, 0});
        RECDEFsetColumnName(*d, 1, str255("L", STRtagInternal));
        ASSERT_EQ(VARTaddGroup(VARTtableOf(nullptr), nullptr, 5, 0, group), 0);
        group->def = d;
        FVALREF ref(5, 1);
        fldval* v = DMfieldRefPointer(DMcurrentTrans(), ref, true);
        ASSERT_NE(v, nullptr);
        list = new qlist();
        for (int i = 0; i < 5; ++i)
            list->addRow();
        // The tests later set row flags through the list pointer and expect the loop to see them,
        // so the field has to hold this very list and not a copy.
        v->setList(list, true, false);
        DMsetCurrentListRef(&ref);
        // 45 records the current line of the current list.
        CMDsetHandler(45, [](seqnrec&, RECREF&, qcontext&) {
            FVALREF r;
            DMgetCurrentListRef(r);
            fldval* v = DMfieldRefPointer(DMcurrentTrans(), r, false);
            // Lines are numbered from 1, so a -1 in the trace means that the current list
            // reference led to no field.
            flowTest->recorded.push_back(v ? v->getList(false, true, false)->curRow() : -1);
            return 0;
        });
    }
    void TearDown() override
    {
        CMDsetHandler(45, nullptr);
        // The reference names a field of the group, so it is cleared before the group is freed.
        DMsetCurrentListRef(nullptr);
        VARTfreeGroup(VARTtableOf(nullptr), group);
        Flow::TearDown();
    }
    vargroup* group = nullptr;
    qlist* list = nullptr;
};

// The loop moves the list's own current line, which is where command 45 reads it. Option 4
// reverses the order.
TEST_F(ListLoop, VisitsEveryLineForwardOrBackward)
{
    EXPECT_EQ(run({cmd(171), cmd(45), cmd(172)}), EXECended);
    EXPECT_EQ(recorded, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    recorded.clear();
    EXPECT_EQ(run({{.command = 171, .options = 4}, cmd(45), cmd(172)}), EXECended);
    EXPECT_EQ(recorded, (std::vector<int32_t>{5, 4, 3, 2, 1}));
}

TEST_F(ListLoop, ItsVariableFollowsTheLineVisited)
{
    list->setRowFlag(2, true, 0);
    list->setRowFlag(5, true, 0);
    L loop{.command = 171, .refKind = 100, .refNumber = 32};  // #32 follows the line
    // This line takes its number from #32 instead of a constant, so it records what the loop
    // stored in its variable.
    L body{.command = 40, .numberRefKind = 100, .numberRefNumber = 32};
    EXPECT_EQ(run({loop, body, cmd(172)}), EXECended);
    EXPECT_EQ(recorded, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    recorded.clear();
    loop.options = 1 | 4;  // selected lines only, backward
    EXPECT_EQ(run({loop, body, cmd(172)}), EXECended);
    EXPECT_EQ(recorded, (std::vector<int32_t>{5, 2}));
}

TEST_F(ListLoop, OnlySelectedLinesWithTheOption)
{
    // With nothing selected the body is skipped and the run goes on behind 172; an empty selection
    // is not an error.
    EXPECT_EQ(run({{.command = 171, .options = 1}, cmd(45), cmd(172), rec(0)}), EXECended);
    EXPECT_EQ(recorded, (std::vector<int32_t>{0})) << "no line is selected";
    recorded.clear();
    list->setRowFlag(2, true, 0);
    list->setRowFlag(4, true, 0);
    EXPECT_EQ(run({{.command = 171, .options = 1}, cmd(45), cmd(172)}), EXECended);
    EXPECT_EQ(recorded, (std::vector<int32_t>{2, 4}));
}

}  // namespace

namespace {

// The limits are checked on the loop's values before they reach the one-byte column, so an end of
// 256 and a start of -1 are both refused with EXECerrByteRange.
TEST_F(Flow, AOneByteLoopVariableTakesOnly0To255)
{
    int error = 0;
    recdef* d = RECDEFinit(error);
    RECDEFsetColumnType(*d, 1, fftdesc{fftInteger, 0x20, 0});
    RECDEFsetColumnName(*d, 1, str255("B", STRtagInternal));
    vargroup* group = nullptr;
    ASSERT_EQ(VARTaddGroup(VARTtableOf(nullptr), nullptr, 6, 0, group), 0);
    group->def = d;
    L byteLoop = forLoop({"250", "255"});
    byteLoop.refKind = 6;
    byteLoop.refNumber = 1;
    // The last value fits but the next would be 256, so the loop has to finish without reporting a
    // range error for the step past its end.
    EXPECT_EQ(run({byteLoop, cmd(172)}), EXECended);
    byteLoop.items = {"250", "256"};
    EXPECT_EQ(run({byteLoop, cmd(172)}), EXECerrByteRange);
    byteLoop.items = {"-1", "3"};
    EXPECT_EQ(run({byteLoop, cmd(172)}), EXECerrByteRange);
    EXPECT_EQ(run({forLoop({"250", "256"}), cmd(172)}), EXECended) << "another variable takes any value";
    // The group was added by this test and not by the fixture, so it is removed here to leave
    // number 6 free in the shared table.
    VARTfreeGroup(VARTtableOf(nullptr), group);
}

}  // namespace
