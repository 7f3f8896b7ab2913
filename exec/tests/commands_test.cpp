// The command table: slots, the invalid and unknown commands, and what contributed handlers reach.
#include "exec/tests/support.h"

#include "exec/errnums.h"
#include "exec/linereader.h"

namespace {

TEST(CommandTable, SlotsOfCommandNumbers)
{
    // Numbers up to 510 serve as their own slot, except 500. From 1801 to 1999 the slot is the
    // number less 1301, so 1811 gives 510, the same slot as command 510. The other numbers tried
    // fall to 329.
    const std::pair<int, int> cases[] = {
        {0, 0},      {27, 27},    {329, 329},  {499, 499},  {500, 329},   {510, 510},
        {511, 329},  {699, 329},  {700, 329},  {1799, 329}, {1800, 329},  {1801, 500},
        {1811, 510}, {1999, 698}, {2000, 329}, {2500, 329}, {65535, 329},
    };
    for (auto [command, slot] : cases)
        EXPECT_EQ(CMDgetTableSlot(uint16_t(command)), slot) << command;
}

TEST(CommandTable, SetsOfTheFlowCommands)
{
    // Except for the openers, each set is tried with a member and a number outside it, so one that
    // accepts everything fails.
    EXPECT_TRUE(CMDinSet(CMDset::openers, 174));
    EXPECT_TRUE(CMDinSet(CMDset::closers, 27));
    EXPECT_FALSE(CMDinSet(CMDset::closers, 23));
    EXPECT_TRUE(CMDinSet(CMDset::caseNext, 177));
    EXPECT_FALSE(CMDinSet(CMDset::caseNext, 176));
    EXPECT_TRUE(CMDinSet(CMDset::loopEnds, 31));
    EXPECT_FALSE(CMDinSet(CMDset::loopEnds, 35));
}

TEST(CommandTable, ContributionsOnlyWhereASlotServesTheNumber)
{
    auto h = [](seqnrec&, RECREF&, qcontext&) { return 0; };
    // 329 is the slot that numbers without their own share, so neither it nor a number that falls
    // to it takes a handler.
    EXPECT_FALSE(CMDsetHandler(329, h));
    EXPECT_FALSE(CMDsetHandler(600, h));
    EXPECT_FALSE(CMDsetHandler(2000, h));
    EXPECT_FALSE(CMDsetHandler(-1, h));
}

class Commands : public ExecTest {};

TEST_F(Commands, InvalidNumbersEndTheMethodWith8244AndDoNotCount)
{
    for (uint16_t command : {329, 2500, 700, 1800}) {
        methodcall* c = callOf({{.command = 40}, {.command = command}, {.command = 40}});
        main->linesRun = 0;
        EXPECT_EQ(c->run(*main, nullptr), EXECerrInvalidCommand) << command;
        EXPECT_EQ(main->linesRun, 0) << "neither the no-op nor the invalid line counts";
        // The call stays at the line that failed, and the third line is never reached.
        EXPECT_EQ(c->lineNumber, 2);
        delete c;
    }
}

TEST_F(Commands, UnknownCommandsAreNoOps)
{
    methodcall* c = callOf({{.command = 27}, {.command = 0}, {.command = 145}, {.command = 1810}, {.command = 1999}});
    main->linesRun = 0;
    EXPECT_EQ(c->run(*main, nullptr), EXECended);
    EXPECT_EQ(main->linesRun, 0);
    EXPECT_EQ(c->lineNumber, 5);
    delete c;
}

TEST_F(Commands, ExternalCommandLinesReachTheHandlerOf1811)
{
    // Static, so the lambda can use it without a capture.
    static std::vector<int> seen;
    seen.clear();
    ASSERT_TRUE(CMDsetHandler(1811, [](seqnrec& line, RECREF&, qcontext&) {
        seen.push_back(line.command());
        return 0;
    }));
    methodcall* c = callOf({{.command = 510}, {.command = 1811}});
    main->linesRun = 0;
    EXPECT_EQ(c->run(*main, nullptr), EXECended);
    // Both lines share slot 510, yet each keeps its own command number. Unlike the no-ops, lines
    // with a handler count.
    EXPECT_EQ(seen, (std::vector<int>{510, 1811}));
    EXPECT_EQ(main->linesRun, 2);
    delete c;
    CMDsetHandler(1811, nullptr);
}

}  // namespace
