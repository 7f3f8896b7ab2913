// The commands on the current list as the executor runs them: the nine selection modes, the
// search with its options when every line matches, the errors of line counts and of a missing
// list, a full list that only clears the flag, and a user break in a long loop.
#include "exec/tests/support.h"

#include "core/services.h"
#include "core/threadrec.h"
#include "datafile/dmforwards.h"
#include "exec/errnums.h"
#include "exec/listcommands.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

constexpr int16_t builtInList = 231;

class ListCommands : public ExecTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        list = makeList(4);
    }
    void TearDown() override
    {
        DMsetCurrentListRef(nullptr);
        setKernelShell(SVCshell{});
        ExecTest::TearDown();
    }
    static void setKernelShell(SVCshell shell)
    {
        SVCservices s = SVCserviceTable();
        s.shell = std::move(shell);
        SVCsetServices(std::move(s));
    }
    // #L1 with one integer column and n lines holding 1 to n, made the current list.
    qlist* makeList(int32_t n)
    {
        FVALREF ref(REFkindHash, builtInList);
        fldval* v = nullptr;
        DMgetFieldValRef(ref, v, true);
        qlist* l = v->getList(false, false, true);
        l->redefine(LSTstandard);
        fftdesc type;
        type.type = fftInteger;
        l->addColumn(nullptr, type);
        l->setMaxRows(1000);
        for (int32_t i = 1; i <= n; ++i) {
            int32_t row = 0;
            l->addRow(&row);
            fldvalbuf cell;
            cell.setLong(i);
            l->putColVal(row, 1, cell);
        }
        DMsetCurrentListRef(&ref);
        return l;
    }
    int run(L line)
    {
        main->record.flag = 7;
        methodcall* c = callOf({line});
        int r = c->run(*main, nullptr);
        delete c;
        return r == EXECended ? 0 : r;
    }
    int flag() const { return main->record.flag; }
    // The selection and saved bits of the lines, as "1100/1010".
    std::string bits()
    {
        std::string s, saved;
        for (int32_t n = 1; n <= list->rowCount(); ++n) {
            s += list->getRowFlag(n, 0) ? '1' : '0';
            saved += list->getRowFlag(n, 1) ? '1' : '0';
        }
        return s + "/" + saved;
    }
    void setBits(const std::string& s, const std::string& saved)
    {
        for (int32_t n = 1; n <= list->rowCount(); ++n) {
            list->setRowFlag(n, s[size_t(n - 1)] == '1', 0);
            list->setRowFlag(n, saved[size_t(n - 1)] == '1', 1);
        }
    }
    qlist* list = nullptr;
};

TEST_F(ListCommands, SelectionModesOnEveryLineAndOnOne)
{
    const std::pair<int, std::string> modes[] = {
        {MCMDselectListLine, "1111/1010"},      {MCMDdeselectListLine, "0000/1010"},
        {MCMDinvertListLine, "0011/1010"},      {MCMDsaveLineSelection, "1100/1100"},
        {MCMDrestoreLineSelection, "1010/1010"}, {MCMDswapLineSelection, "1010/1100"},
        {MCMDandLineSelection, "1000/1010"},    {MCMDorLineSelection, "1110/1010"},
        {MCMDxorLineSelection, "0110/1010"},
    };
    for (const auto& [command, wanted] : modes) {
        setBits("1100", "1010");
        EXPECT_EQ(run({.command = uint16_t(command), .options = 1}), 0) << command;
        EXPECT_EQ(bits(), wanted) << command;
        EXPECT_EQ(flag(), 1) << command;
    }
    setBits("0000", "0000");
    EXPECT_EQ(run({.command = MCMDselectListLine, .calc = "3"}), 0);
    EXPECT_EQ(bits(), "0010/0000");
    EXPECT_EQ(run({.command = MCMDselectListLine, .calc = "5"}), 0);
    EXPECT_EQ(flag(), 0) << "a line beyond the last";
    list->setCurRow(0);
    EXPECT_EQ(run({.command = MCMDselectListLine, .calc = "0"}), 0);
    EXPECT_EQ(flag(), 0) << "no current line";
    EXPECT_EQ(run({.command = MCMDtestLineSelected, .calc = "3"}), 0);
    EXPECT_EQ(flag(), 1);
    EXPECT_EQ(run({.command = MCMDtestLineSelected, .calc = "2"}), 0);
    EXPECT_EQ(flag(), 0);
}

TEST_F(ListCommands, SearchOptionsWhenEveryLineMatches)
{
    struct Case {
        uint32_t options;
        int32_t current;
        std::string before, after;
        int32_t currentAfter;
        int flag;
    } cases[] = {
        {1, 3, "0000", "0000", 1, 1},        // from line 1
        {0, 2, "0000", "0000", 3, 1},        // after the current line
        {0, 4, "0000", "0000", 0, 0},        // none after the last: no current line
        {1 | 2, 0, "0010", "0010", 3, 1},    // among selected lines only
        {4, 0, "0101", "1111", 0, 1},        // option 3 alone: unselected lines are selected
        {1 | 4, 0, "1111", "1111", 0, 0},    // nothing left to select: no change
        {1 | 8, 0, "0110", "0110", 0, 0},    // option 4 alone: every selected line matches
        {1 | 2 | 4, 0, "0000", "0000", 0, 0},  // options 2 and 3: no line is tested
    };
    for (const Case& c : cases) {
        setBits(c.before, "0000");
        list->setCurRow(c.current);
        EXPECT_EQ(run({.command = MCMDsearchList, .options = c.options | 16}), 0);
        EXPECT_EQ(bits(), c.after + "/0000") << c.options;
        if (!(c.options & (4 | 8))) {
            EXPECT_EQ(list->curRow(), c.currentAfter) << c.options;
        }
        EXPECT_EQ(flag(), c.flag) << c.options;
    }
}

TEST_F(ListCommands, LineCountsOutOfRangeAndAMissingListAreErrors)
{
    EXPECT_EQ(run({.command = MCMDsetLineCount, .calc = "-1"}), LISTerrLineCount);
    EXPECT_EQ(run({.command = MCMDsetLineCount, .calc = "2000000000"}), LISTerrLineCount);
    EXPECT_EQ(list->rowCount(), 4);
    EXPECT_EQ(run({.command = MCMDsetLineCount, .calc = "6"}), 0);
    EXPECT_EQ(list->rowCount(), 6);
    EXPECT_EQ(run({.command = MCMDcutListFromLine, .calc = "3"}), 0);
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_EQ(run({.command = MCMDdeleteListLine, .calc = "9"}), 0);
    EXPECT_EQ(flag(), 0);
    DMsetCurrentListRef(nullptr);
    for (uint16_t command : {MCMDsetLineCount, MCMDselectListLine, MCMDsearchList, MCMDaddListLine, MCMDsortList})
        EXPECT_EQ(run({.command = command, .calc = "1"}), EXECerrNoList) << command;
}

// "Not a list" is made the thread's current error, so that the executor, which takes the
// method's error for this number from the current one, does not report an older error instead.
TEST_F(ListCommands, ANameThatIsNoListIsTheCurrentErrorNotAnOlderOne)
{
    RTsetErrCode(8908, nullptr);
    EXPECT_EQ(run({.command = MCMDsetCurrentList, .refKind = REFkindHash, .refNumber = 1}), LISTerrNotAList);
    int32_t number = 0;
    str255 text;
    RTgetErrCode(number, text);
    EXPECT_EQ(number, LISTerrNotAList + 100000);
}

// Without sort fields the sort keeps the lines in their order and still reports success.
TEST_F(ListCommands, SortingWithoutSortFieldsKeepsTheOrder)
{
    list->setCurRow(3);
    EXPECT_EQ(run({.command = MCMDsortList}), 0);
    EXPECT_EQ(flag(), 1);
    ASSERT_EQ(list->rowCount(), 4);
    for (int32_t row = 1; row <= 4; ++row) {
        fldval* cell = list->getColValRef(row, 1, false);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->getLong(), row);
    }
}

TEST_F(ListCommands, AFullListOnlyClearsTheFlag)
{
    list->setMaxRows(4);
    EXPECT_EQ(run({.command = MCMDaddListLine, .calc = "0"}), 0);
    EXPECT_EQ(flag(), 0);
    EXPECT_EQ(run({.command = MCMDinsertListLine, .calc = "1"}), 0);
    EXPECT_EQ(flag(), 0);
    EXPECT_EQ(list->rowCount(), 4);
    EXPECT_EQ(run({.command = MCMDsetLineCount, .calc = "5"}), 0);
    EXPECT_EQ(flag(), 0);
    EXPECT_EQ(list->rowCount(), 4);
}

// Line 0 stands for the current line, except when appending, where it means the end.
TEST_F(ListCommands, InsertingAtLineZeroNeedsACurrentLine)
{
    list->setCurRow(0);
    EXPECT_EQ(run({.command = MCMDinsertListLine, .calc = "0"}), 0);
    EXPECT_EQ(flag(), 0);
    EXPECT_EQ(list->rowCount(), 4) << "nothing is inserted without a current line";
    EXPECT_EQ(run({.command = MCMDaddListLine, .calc = "0"}), 0);
    EXPECT_EQ(flag(), 1);
    EXPECT_EQ(list->rowCount(), 5) << "appending needs none";
    list->setCurRow(2);
    EXPECT_EQ(run({.command = MCMDinsertListLine, .calc = "0"}), 0);
    EXPECT_EQ(flag(), 1);
    ASSERT_EQ(list->rowCount(), 6);
    fldvalbuf cell;
    list->getColVal(3, 1, fftInteger, 0, cell);
    EXPECT_EQ(cell.getLong(), 2) << "the new line stands before the current one";
    list->getColVal(2, 1, fftInteger, 0, cell);
    EXPECT_EQ(cell.getLong(), 0);
}

TEST_F(ListCommands, AUserBreakStopsALoopOverLines)
{
    list = makeList(100);
    setBits(std::string(100, '1'), std::string(100, '0'));
    int pumps = 0;
    setKernelShell({.modalPump = [&](bool, bool) { return ++pumps == 2; }});
    // The command answers 3; with the context's break option on, the executor quits the methods.
    EXPECT_EQ(run({.command = MCMDdeleteSelectedLines}), EXECquit);
    EXPECT_EQ(list->rowCount(), 100 - 63) << "lines are removed from the last, as far as it got";
}

}  // namespace
