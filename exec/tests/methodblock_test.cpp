// One method's lines in memory: storing, inserting, deleting and trimming lines, indentation, and
// the check of flow-control nesting.
#include "exec/methodblock.h"

#include "exec/linereader.h"
#include "exec/methodline.h"
#include "exec/tests/support.h"

namespace {

// Builds blocks of method lines one put at a time and checks that the block's bytes, the table of
// line starts and the value, flag and indent kept per line still agree after each change. Line
// numbers count from 1, and a start of 0 means that nothing is stored for that number. The tests
// read lines back through commandOf and close with expectSound where bytes have moved. The last
// two tests need only the commands of the lines, for indents and for nesting faults.
class MethodBlock : public ExecTest {
protected:
    // Stores a line of command c (number A gives its size) as line n.
    bool put(seqnrecbuf& b, int n, uint16_t c, int32_t number = 0, const std::string& calc = "")
    {
        handle src = methodOf({L{.command = c, .calc = calc, .number = number}});
        seqnrec line(src, 1);
        return b.putLine(n, line);
    }
    // Gives 0 both for a line that cannot be read and for a stored line whose command is 0, so a
    // test that must tell them apart also looks at lineStart.
    uint16_t commandOf(const seqnrecbuf& b, int n)
    {
        seqnrec r;
        return b.getLine(n, r) ? r.command() : 0;
    }
    // Every stored line still reads whole from its start.
    void expectSound(const seqnrecbuf& b)
    {
        // Counts the lines by walking the bytes alone; the count is then held against the table of
        // starts, so a line lost from either side shows up as a difference.
        int32_t p = 0, count = 0;
        while (SEQnextLine(b.block, p))
            ++count;
        int32_t starts = 0;
        for (int n = 1; n <= SEQmaxLines; ++n)
            if (b.lineStart(n)) {
                ++starts;
                EXPECT_GT(SEQlineSize(b.block, b.lineStart(n)), 0) << n;
            }
        EXPECT_EQ(starts, count);
    }
};

TEST_F(MethodBlock, LineFiveIntoAnEmptyMethodThenTrim)
{
    seqnrecbuf b;
    EXPECT_TRUE(b.isEmpty());
    put(b, 5, 40, 7);
    EXPECT_EQ(b.lineCount(), 5);
    EXPECT_EQ(b.lineStart(5), 1);
    EXPECT_EQ(b.block.size(), 1 + SEQlineSize(b.block, 1));
    EXPECT_TRUE(b.changed);
    b.trim();
    EXPECT_EQ(b.lineCount(), 5);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_NE(b.lineStart(n), 0) << n;
        EXPECT_EQ(commandOf(b, n), 0) << n;
    }
    EXPECT_EQ(commandOf(b, 5), 40);
    expectSound(b);
    seqnrecbuf copy;
    copy.block.copyFrom(b.block);
    copy.indexLines();
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(copy.lineStart(n), b.lineStart(n)) << n;
    // The offset just past the last byte belongs to no stored line and gives one more than the
    // last number, 5 + 1.
    EXPECT_EQ(b.lineAtOffset(b.block.size()), 6);
    EXPECT_EQ(b.lineAtOffset(b.lineStart(3)), 3);
}

TEST_F(MethodBlock, ALongerLineMovesTheLinesAfterIt)
{
    seqnrecbuf b;
    for (int n = 1; n <= 3; ++n)
        put(b, n, 40, n);
    int32_t start2 = b.lineStart(2), start3 = b.lineStart(3);
    int32_t old = SEQlineSize(b.block, start2);
    put(b, 2, 40, 0, "1+2+3+4+5+6+7+8+9");
    int32_t now = SEQlineSize(b.block, start2);
    EXPECT_GT(now, old);
    EXPECT_EQ(b.lineStart(2), start2);
    EXPECT_EQ(b.lineStart(3), start3 + now - old);
    put(b, 2, 40, 2);  // and back
    EXPECT_EQ(b.lineStart(3), start3);
    expectSound(b);
    seqnrec r;
    ASSERT_TRUE(b.getLine(3, r));
    RECREF ctx;
    EXPECT_EQ(r.getParamLong(ctx), 3);
}

TEST_F(MethodBlock, InsertAndDeleteCarryValuesAndFlags)
{
    seqnrecbuf b;
    for (int n = 1; n <= 3; ++n) {
        put(b, n, 40, n);
        b.value(n) = int16_t(10 * n);
        b.flag(n) = uint8_t(n);
    }
    ASSERT_EQ(b.insertLine(2), 0);
    EXPECT_EQ(b.lineStart(2), 0);
    EXPECT_EQ(b.value(3), 20);
    EXPECT_EQ(b.flag(4), 3);
    EXPECT_EQ(b.lineCount(), 4);
    b.deleteLine(3);  // the old line 2
    EXPECT_EQ(b.lineCount(), 3);
    EXPECT_EQ(b.value(3), 30);
    seqnrec r;
    RECREF ctx;
    ASSERT_TRUE(b.getLine(3, r));
    EXPECT_EQ(r.getParamLong(ctx), 3);
    expectSound(b);
}

TEST_F(MethodBlock, AFullMethodRefusesAnInsertAndKeepsItsLastLine)
{
    seqnrecbuf b;
    put(b, SEQmaxLines, 40, 9);
    put(b, 1, 40, 1);
    // The refusal must come before anything is moved: both the first and the last line still read
    // as command 40.
    EXPECT_EQ(b.insertLine(1), SEQerrMethodFull);
    EXPECT_EQ(commandOf(b, SEQmaxLines), 40);
    EXPECT_EQ(commandOf(b, 1), 40);
    put(b, SEQmaxLines, 0);  // an empty last line may go
    EXPECT_EQ(b.insertLine(1), 0);
    EXPECT_EQ(b.lineStart(1), 0);
    EXPECT_EQ(commandOf(b, 2), 40);
    expectSound(b);
}

TEST_F(MethodBlock, TrimDropsEmptyLinesAtTheEnd)
{
    seqnrecbuf b;
    put(b, 1, 40);
    put(b, 2, 0);
    put(b, 4, 0);
    b.trim();
    EXPECT_EQ(b.lineCount(), 1);
    EXPECT_EQ(b.block.size(), 1 + SEQlineSize(b.block, 1));
    seqnrecbuf empty;
    put(empty, 1, 0);
    put(empty, 3, 0);
    empty.trim();
    // A block without lines keeps its one leading byte, so isEmpty holds at size 1, not 0.
    EXPECT_EQ(empty.block.size(), 1);
    EXPECT_EQ(empty.lineCount(), 0);
    EXPECT_TRUE(empty.isEmpty());
}

TEST_F(MethodBlock, Indentation)
{
    struct Case {
        std::vector<uint16_t> commands;
        std::vector<int> levels;
    };
    // In the first case 175 stands one level inside 174 and the lines after it two, so 177 has to
    // close two levels at once. With no 175, as in the second case, it closes only one.
    const Case cases[] = {
        {{174, 175, 40, 175, 40, 177}, {0, 1, 2, 1, 2, 0}},  // a switch with two cases
        {{174, 177, 40}, {0, 0, 0}},                         // a switch without cases
        {{10, 40, 23, 40, 11, 40}, {0, 1, 0, 1, 0, 0}},      // if, else, end if
        {{11, 11, 40, 27, 10}, {0, 0, 0, 0, 0}},             // never below 0
        {{10, 257, 40, 10, 258}, {0, 0, 1, 1, 0}},           // section lines reset
    };
    for (const Case& c : cases) {
        seqnrecbuf b;
        for (size_t i = 0; i < c.commands.size(); ++i)
            put(b, int(i + 1), c.commands[i]);
        b.computeIndents();
        for (size_t i = 0; i < c.levels.size(); ++i)
            EXPECT_EQ(b.indent(int(i + 1)), c.levels[i]) << "case of " << c.commands.size() << " line " << i + 1;
    }
    seqnrecbuf deep;
    for (int n = 1; n <= 60; ++n)
        put(deep, n, 10);
    deep.computeIndents();
    EXPECT_EQ(deep.indent(52), SEQmaxIndent);
    EXPECT_EQ(deep.indent(60), SEQmaxIndent);
    EXPECT_FALSE(deep.computeIndents());  // nothing changed the second time
}

TEST_F(MethodBlock, NestingFaults)
{
    struct Case {
        std::vector<uint16_t> commands;
        std::vector<int> codes;  // per line, then the finish
    };
    const Case cases[] = {
        {{10, 11}, {0, 0, 0}},
        {{10}, {0, 13}},  // if still open
        {{11}, {11, 0}},  // end if without if (flagged: no finish fault)
        {{20, 23, 26, 27}, {0, 0, 0, 0, 0}},
        {{20, 26, 23}, {0, 0, 5, 9}},  // else-if after else; the block stays open
        {{28, 36}, {0, 0, 8}},
        {{36}, {14, 0}},
        {{174, 177}, {0, 24, 0}},
        {{174, 175, 177}, {0, 0, 0, 0}},
        {{178}, {22, 0}},
        {{10, 257}, {0, 25, 0}},
        {{32, 30}, {0, 7, 0}},
    };
    for (const Case& c : cases) {
        // The state is carried from call to call: one call to start, one per line in order, and
        // one to finish, which reports a block still open.
        SEQnesting s;
        SEQcheckNesting(s, true, false, 145);
        std::vector<int> got;
        for (uint16_t command : c.commands) {
            int r = SEQcheckNesting(s, false, false, command);
            // Codes are kept relative to 2950 with 0 left as no fault, so an open if at the
            // finish, 2963, is listed as 13.
            got.push_back(r ? r - 2950 : 0);
        }
        int r = SEQcheckNesting(s, false, true, 0);
        got.push_back(r ? r - 2950 : 0);
        EXPECT_EQ(got, c.codes) << "first command " << c.commands[0];
    }
}

}  // namespace
