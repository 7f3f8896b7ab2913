// Sorting, searching, merging, exchanging and moving the rows of lists, and the row iterator.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/sysinfo.h"
#include "core/ticks.h"
#include "rows/keydesc.h"
#include "rows/listsort.h"
#include "rows/tests/listfixture.h"
#include "values/packedcodes.h"

namespace {

// Fixture with lists whose rows can be traced: column 1 holds a number and column 2 a text that is
// derived from that number by default. After an operation the tests read both columns back in row
// order, so they see where each row went and whether its cells stayed together.
class ListSort : public ListTest {
protected:
    void TearDown() override
    {
        // The break flag belongs to the process, not to a list. An ASSERT that fails leaves the
        // test body before its own reset, and a flag still set would make a later sort or search
        // that tests for the break answer 3.
        SYSsetBreakSeen(false);
        ListTest::TearDown();
    }
    // A list of (integer, character) columns with the given cells.
    static qlist* make(int kind, const std::vector<std::int32_t>& ints, const std::vector<std::string>& texts = {},
                       int textLength = 20)
    {
        // The caller owns the list and deletes it.
        auto* l = new qlist(kind);
        // With textLength 0 the character column gets a much longer key than with 20, which the
        // key block test uses to get past the limit.
        l->setRecordDefinition(makeDef({{fftInteger, 0, 0, "id"}, {fftChar, 0, textLength, "name"}}), true, false);
        for (std::size_t i = 0; i < ints.size(); ++i) {
            std::int32_t row = 0;
            // EXPECT and not ASSERT, because a fatal assertion returns without a value and does
            // not compile in a function that returns a pointer.
            EXPECT_EQ(l->addRow(&row), 0);
            fldvalbuf v;
            v.setLong(ints[i]);
            l->putColVal(row, 1, v);
            // Rows beyond the end of texts get the default: the number 7 gives "t7", -3 gives
            // "t-3". Rows with equal numbers are then equal in both cells, so it does not show in
            // which order a sort leaves them.
            std::string t = i < texts.size() ? texts[i] : "t" + std::to_string(ints[i]);
            v.setCharData(STRtagInternal, t.data(), static_cast<std::int32_t>(t.size()), 0);
            l->putColVal(row, 2, v);
        }
        return l;
    }
    // Reads column 1 as integers, from row 1 to rowCount. It needs nothing else of the list, so
    // the tests use it on followers as well.
    static std::vector<std::int32_t> ints(qlist& l)
    {
        std::vector<std::int32_t> out;
        for (std::int32_t r = 1; r <= l.rowCount(); ++r) {
            fldvalbuf v;
            l.getColVal(r, 1, fftInteger, 0, v);
            out.push_back(v.getLong());
        }
        return out;
    }
    static std::vector<std::string> texts(qlist& l)
    {
        std::vector<std::string> out;
        for (std::int32_t r = 1; r <= l.rowCount(); ++r) {
            fldvalbuf v;
            l.getColVal(r, 2, fftChar, 0, v);
            out.push_back(cellText(v));
        }
        return out;
    }
    // Makes an ascending key without upper case unless told otherwise: vectors shorter than
    // columns leave the remaining flags false. The function returns void because of its ASSERT,
    // which on failure ends this helper but not the test that called it.
    static void keyOn(qlist& l, DMkeyDesc& key, std::vector<int> columns, std::vector<bool> descending = {},
                      std::vector<bool> upper = {})
    {
        // Plain arrays, because a vector<bool> has no bool pointer to hand over. They have nine
        // entries, so neither flag vector may be longer than that.
        bool d[9] = {}, u[9] = {};
        for (std::size_t i = 0; i < descending.size(); ++i)
            d[i] = descending[i];
        for (std::size_t i = 0; i < upper.size(); ++i)
            u[i] = upper[i];
        ASSERT_TRUE(key.fromSortColumns(l, static_cast<int>(columns.size()), columns.data(), d, u));
    }
    // The same seed gives the same numbers on every platform, as the standard fixes the sequence
    // of mt19937. The values run from -range / 2 to range - range / 2 - 1: a range of 50 gives -25
    // to 24, the default -500 to 499.
    static std::vector<std::int32_t> randomInts(std::size_t n, unsigned seed, int range = 1000)
    {
        std::mt19937 g(seed);
        std::vector<std::int32_t> out(n);
        for (auto& x : out)
            x = static_cast<std::int32_t>(g() % static_cast<unsigned>(range)) - range / 2;
        return out;
    }
};

TEST_F(ListSort, SortsEveryKindAndSizeAscendingAndDescending)
{
    for (int kind : {LSTfixed, LSTstandard, LSTfixedLayout}) {
        // Sizes on both sides of the step from ten to eleven rows, where the quicksort begins.
        // With 500 rows and at most 50 different values there are many equal keys too.
        for (std::size_t n : {1u, 2u, 7u, 10u, 11u, 64u, 500u}) {
            for (bool descending : {false, true}) {
                // The seed depends on size and kind but not on the direction, so the ascending and
                // the descending sort start from the same rows.
                std::vector<std::int32_t> data = randomInts(n, static_cast<unsigned>(n * 7 + kind), 50);
                qlist* l = make(kind, data);
                DMkeyDesc key;
                keyOn(*l, key, {1}, {descending});
                ASSERT_EQ(l->sort(key, false), 0);
                // std::sort does not keep equal elements in order, but here they are equal numbers
                // and cannot be told apart, so the expected list is still unique.
                std::vector<std::int32_t> want = data;
                std::sort(want.begin(), want.end());
                if (descending)
                    std::reverse(want.begin(), want.end());
                EXPECT_EQ(ints(*l), want) << "kind " << kind << " n " << n;
                // Each row moved whole: its text still goes with its number.
                auto t = texts(*l);
                auto v = ints(*l);
                for (std::size_t i = 0; i < v.size(); ++i)
                    EXPECT_EQ(t[i], "t" + std::to_string(v[i]));
                // The statistics describe the latest sort, so they are read before the next list
                // is sorted.
                EXPECT_TRUE(LSTlastSortStats().withKeys);
                if (n <= 10)
                    EXPECT_EQ(LSTlastSortStats().quickComparisons, 0) << "ten rows or fewer: insertion only";
                else
                    EXPECT_GT(LSTlastSortStats().quickComparisons, 0);
                delete l;
            }
        }
    }
}

TEST_F(ListSort, RefusalsAndEmptyLists)
{
    qlist* l = make(LSTstandard, {3, 1, 2});
    DMkeyDesc empty;
    EXPECT_EQ(l->sort(empty, false), 1) << "no parts";
    DMkeyDesc key;
    // The key is made from the three-row list and also used on the empty one; that works because
    // make gives both the same columns.
    keyOn(*l, key, {1});
    qlist* none = make(LSTstandard, {});
    EXPECT_EQ(none->sort(key, false), 0) << "no rows";
    // From here on the list counts as a row, which both sort and sortIndex refuse with 1. An empty
    // list is no refusal: it answers 0.
    l->setIsRow(true);
    EXPECT_EQ(l->sort(key, false), 1) << "a row";
    // Four entries for three rows: the index is counted from 1 like the rows, so entry 0 stands
    // before the first position.
    std::int32_t index[4] = {};
    EXPECT_EQ(l->sortIndex(key, index, false), 1);
    EXPECT_EQ(none->sortIndex(key, index, false), 0);
    qlist text(LSTtext);
    str255 s;
    s.set("b", STRtagInternal);
    text.insertRow(0, &s, 0);
    EXPECT_EQ(text.sort(key, false), 1) << "a text list";
    delete l;
    delete none;
}

TEST_F(ListSort, SeveralPartsWithDescendingAndUpperCase)
{
    qlist* l = make(LSTstandard, {2, 1, 2, 1, 2}, {"b", "a", "A", "c", "C"});
    DMkeyDesc key;
    // Column 1 ascending, then column 2 descending in upper case. The rows with 1 hold "a" and
    // "c", those with 2 hold "b", "A" and "C". Without upper case the plain ASCII codes would put
    // "b" (98) ahead of "C" (67), so the place of "C" at position 3 shows that the option works.
    keyOn(*l, key, {1, 2}, {false, true}, {false, true});
    ASSERT_EQ(l->sort(key, false), 0);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{1, 1, 2, 2, 2}));
    auto t = texts(*l);
    EXPECT_EQ(t[0], "c");
    EXPECT_EQ(t[1], "a");
    EXPECT_EQ(t[2], "C") << "upper case: C above b above A, descending";
    EXPECT_EQ(t[3], "b");
    EXPECT_EQ(t[4], "A");
    delete l;
}

// Floating numbers sort by their value both ways, whole ones among fractions (2 between 1.5 and
// 2.5, a fraction below one, nought) and negative ones below them.
TEST_F(ListSort, FloatingNumbersSortByTheirValue)
{
    const std::vector<double> cells{1.5, 2, 0, 2.5, 0.6, -1.25, 100, -3};
    for (int kind : {LSTfixed, LSTstandard, LSTfixedLayout}) {
        for (bool descending : {false, true}) {
            auto* l = new qlist(kind);
            l->setRecordDefinition(makeDef({{fftNumber, FVALfloating, 0, "amount"}}), true, false);
            for (double x : cells) {
                std::int32_t row = 0;
                ASSERT_EQ(l->addRow(&row), 0);
                fldvalbuf v;
                v.setNum(x, FVALfloating);
                l->putColVal(row, 1, v);
            }
            DMkeyDesc key;
            keyOn(*l, key, {1}, {descending});
            ASSERT_EQ(l->sort(key, false), 0);
            std::vector<double> want = cells, got;
            std::sort(want.begin(), want.end());
            if (descending)
                std::reverse(want.begin(), want.end());
            for (std::int32_t r = 1; r <= l->rowCount(); ++r) {
                fldvalbuf v;
                l->getColVal(r, 1, fftNumber, FVALfloating, v);
                got.push_back(v.getNum());
            }
            // The doubles are compared exactly, so a value such as 0.6 must come back from the
            // cell unchanged and not merely close to it.
            EXPECT_EQ(got, want) << "kind " << kind << (descending ? " descending" : " ascending");
            delete l;
        }
    }
}

// A key block beyond the limit is allocated for the sort while the memory available holds it;
// without that memory every comparison builds the keys of its two rows. The order is the same.
TEST_F(ListSort, KeysBeyondTheKeyBlockAreStillBuiltOnceUnlessMemoryIsShort)
{
    const std::size_t n = 1200;  // (512 + 16) x 1202 bytes: beyond the key block
    // Numbers from -50000 to 49999, wide enough that few of them repeat.
    std::vector<std::int32_t> data = randomInts(n, 5, 100000);
    std::vector<std::string> names;
    for (auto x : data)
        names.push_back(std::string(x % 3 == 0 ? "x" : "y") + std::to_string(x + 1000000));
    std::vector<std::string> want = names;
    std::sort(want.begin(), want.end());

    // The same rows with a text column of 20 characters: the keys fit the limit, and the sorted
    // list is the yardstick for both rounds with the long key.
    qlist* small = make(LSTstandard, data, names, 20);
    DMkeyDesc shortKey;
    keyOn(*small, shortKey, {2});
    ASSERT_EQ(small->sort(shortKey, false), 0);
    EXPECT_TRUE(LSTlastSortStats().withKeys);

    for (bool memoryShort : {false, true}) {
        SYSinfoServices system;
        if (memoryShort)
            system.memoryStatus = [](SYSmemoryStatus& m) {
                // Only the total is filled in and the other fields keep their initial values, so
                // the status reports no memory available that could hold the key block.
                m = SYSmemoryStatus{};
                m.totalPhysical = 1e9;
                return true;
            };
        // Installed before the sort, which asks for the memory while it decides how to handle the
        // keys. In the first round the services are left as constructed.
        setKernelServices(&SVCservices::system, system);
        qlist* big = make(LSTstandard, data, names, 0);
        DMkeyDesc key;
        keyOn(*big, key, {2});
        // Guards the test itself: if the limit grew or the keys became shorter, both rounds would
        // take the ordinary way and show nothing. The size counts 16 bytes per row beyond the key
        // and two rows more than the list has, here 1202.
        ASSERT_GT((key.length + 16) * static_cast<std::int64_t>(n + 2), LSTsortKeyLimit);
        ASSERT_EQ(big->sort(key, false), 0);
        // Keys are kept in the round with memory and built per comparison in the other; the two
        // expectations after this one show that the result does not depend on it.
        EXPECT_EQ(LSTlastSortStats().withKeys, !memoryShort);
        EXPECT_EQ(texts(*big), want);
        EXPECT_EQ(ints(*small), ints(*big));
        setKernelServices(&SVCservices::system, {});
        delete big;
    }
    delete small;
}

TEST_F(ListSort, BreakAnswersThreeAndKeepsEveryRow)
{
    std::vector<std::int32_t> data = randomInts(2000, 9);
    qlist* l = make(LSTstandard, data);
    DMkeyDesc key;
    keyOn(*l, key, {1});
    // The flag is set before the sort starts, so the sort stops at the first place where it looks
    // for a break. The second argument of sort says whether it looks at all.
    SYSsetBreakSeen(true);
    EXPECT_EQ(l->sort(key, true), 3);
    // How far the sort got is left open, so both sides are sorted before they are compared: a row
    // lost or doubled shows, its position does not.
    std::vector<std::int32_t> got = ints(*l), want = data;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << "the rows stay complete in the order reached";
    // One entry more than there are rows, as positions count from 1.
    std::vector<std::int32_t> index(2001);
    EXPECT_EQ(l->sortIndex(key, index.data(), true), 3);
    // The flag is still set here; the sort runs to its end because it was told not to look.
    EXPECT_EQ(l->sort(key, false), 0) << "without the break test the sort ends";
    SYSsetBreakSeen(false);
    delete l;

    // A list long enough for the break to come while its keys are built: no row has moved.
    data = randomInts(9000, 10);
    l = make(LSTstandard, data);
    keyOn(*l, key, {1});
    SYSsetBreakSeen(true);
    EXPECT_EQ(l->sort(key, true), 3);
    SYSsetBreakSeen(false);
    // The sort before this one ran to its end over 2000 rows and did make quicksort comparisons,
    // so nought here also shows that the counters start afresh with each sort.
    EXPECT_EQ(LSTlastSortStats().quickComparisons, 0);
    EXPECT_EQ(ints(*l), data);
    delete l;
}

TEST_F(ListSort, IndexSortLeavesRowsAndFollowersInPlace)
{
    qlist* l = make(LSTstandard, {30, 10, 20});
    DMkeyDesc key;
    keyOn(*l, key, {1});
    std::int32_t index[4] = {};
    ASSERT_EQ(l->sortIndex(key, index, false), 0);
    // Entry i holds the number of the row that belongs at position i: the smallest cell, 10, is in
    // row 2, then 20 in row 3 and 30 in row 1. The list itself keeps its order.
    EXPECT_EQ(index[1], 2);
    EXPECT_EQ(index[2], 3);
    EXPECT_EQ(index[3], 1);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{30, 10, 20}));
    delete l;
}

TEST_F(ListSort, SelectionAndFollowersMoveWithTheirRows)
{
    for (int kind : {LSTstandard, LSTfixed}) {
        qlist* l = make(kind, {3, 1, 2});
        qfollower f(LSTstandard);
        f.setRecordDefinition(makeDef({{fftInteger}}), true, false);
        // No row is added to f itself: it has the three rows of l once it follows it, so the cells
        // below can be put straight away.
        l->addFollower(f);
        for (std::int32_t r = 1; r <= 3; ++r) {
            fldvalbuf v;
            v.setLong(r * 100);
            f.putColVal(r, 1, v);
        }
        // Selects the row whose cell is 3, which the sort then takes from the first to the last
        // position.
        l->setRowFlag(1, true, 0);
        DMkeyDesc key;
        keyOn(*l, key, {1});
        ASSERT_EQ(l->sort(key, false), 0);
        EXPECT_TRUE(l->getRowFlag(3, 0)) << "the selected row 3 is now last";
        EXPECT_FALSE(l->getRowFlag(1, 0));
        // The follower held 100, 200, 300 beside 3, 1, 2. Sorting l brings its rows 2, 3, 1 to the
        // front in that order, and the follower must do the same although its own cells play no
        // part in the key.
        EXPECT_EQ(ints(f), (std::vector<std::int32_t>{200, 300, 100})) << kind;
        l->exchangeRows(1, 3);
        EXPECT_EQ(ints(f), (std::vector<std::int32_t>{100, 300, 200}));
        // Row 1 goes to position 3 and the two rows below it move up. In l this turns 3, 2, 1 into
        // 2, 1, 3, in the follower 100, 300, 200 into 300, 200, 100.
        l->moveRow(1, 3, true);
        EXPECT_EQ(ints(f), (std::vector<std::int32_t>{300, 200, 100}));
        EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{2, 1, 3}));
        // The follower lives until the end of the loop body and so outlasts l, which is deleted
        // next. The link is taken away while both still exist.
        l->removeFollower(f);
        delete l;
    }
}

TEST_F(ListSort, ExchangeAndMove)
{
    struct movecase {
        std::int32_t a, b;
        bool forward;
        std::vector<std::int32_t> want;
    };
    // The flag and not the order of the two numbers decides which row moves: forward takes the
    // lower position to the higher, so (2, 5) and (5, 2) both give 1, 3, 4, 5, 2. Otherwise the
    // higher one goes to the lower, and (2, 5) gives 1, 5, 2, 3, 4. Equal positions and positions
    // outside 1 to 5 leave the list as it is.
    const std::vector<movecase> moves = {
        {2, 5, true, {1, 3, 4, 5, 2}},  {5, 2, true, {1, 3, 4, 5, 2}}, {2, 5, false, {1, 5, 2, 3, 4}},
        {1, 1, true, {1, 2, 3, 4, 5}},  {0, 3, true, {1, 2, 3, 4, 5}}, {2, 6, false, {1, 2, 3, 4, 5}},
        {1, 5, false, {5, 1, 2, 3, 4}},
    };
    for (int kind : {LSTstandard, LSTfixed, LSTfixedLayout}) {
        for (const auto& m : moves) {
            qlist* l = make(kind, {1, 2, 3, 4, 5});
            l->moveRow(m.a, m.b, m.forward);
            EXPECT_EQ(ints(*l), m.want) << kind << " " << m.a << "->" << m.b;
            delete l;
        }
        qlist* l = make(kind, {1, 2, 3});
        l->exchangeRows(1, 3);
        EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{3, 2, 1}));
        for (auto [a, b] : {std::pair{2, 2}, {0, 1}, {1, 4}})
            l->exchangeRows(a, b);
        EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{3, 2, 1})) << "equal or outside: nothing";
        EXPECT_EQ(texts(*l)[0], "t3");
        delete l;
    }
}

// A test of the first column: holds when the cell is in the set; 500 is an error.
// A search makes the row current while it is tested; the iterator leaves the current line.
qlist::rowTest holdsFor(std::vector<std::int32_t> values, std::vector<std::int32_t>* seen = nullptr,
                        bool rowIsCurrent = true)
{
    // The values are copied into the function, so a temporary set will do. The vector behind seen
    // is only pointed to and must outlive every search that uses the function.
    return [values, seen, rowIsCurrent](qlist& l, std::int32_t row) {
        if (rowIsCurrent) {
            EXPECT_EQ(l.curRow(), row) << "the row is current while it is tested";
        }
        // Noted before the cell is looked at, so the row that raises the error is among those
        // seen.
        if (seen)
            seen->push_back(row);
        fldvalbuf v;
        l.getColVal(row, 1, fftInteger, 0, v);
        if (v.getLong() == 500)
            return 1500;
        // 0 means that the row holds and 1 that it does not; another number, such as the 1500
        // above, is an error that the search or the iterator hands back.
        return std::find(values.begin(), values.end(), v.getLong()) != values.end() ? 0 : 1;
    };
}

// Row flag 0 is the selection. The rows come out in ascending order, so the result compares
// directly with a list of row numbers.
std::vector<std::int32_t> selectedRows(qlist& l)
{
    std::vector<std::int32_t> out;
    for (std::int32_t r = 1; r <= l.rowCount(); ++r)
        if (l.getRowFlag(r, 0))
            out.push_back(r);
    return out;
}

TEST_F(ListSort, SearchFindsSelectsAndDeselects)
{
    struct searchcase {
        const char* what;
        std::vector<std::int32_t> selectedBefore;
        bool fromStart, onlySelected, select, deselect;
        // When finding, the first row that holds. When selecting or deselecting, the first row
        // whose selection changed, or 0 if none did: with every row selected beforehand, selecting
        // the matches changes nothing and gives 0, though rows 2, 4 and 5 hold.
        std::int32_t found;
        std::vector<std::int32_t> selectedAfter;
    };
    // Cells 1..6; the test holds for 2, 4 and 5.
    const std::vector<searchcase> cases = {
        {"find the first", {}, true, false, false, false, 2, {}},
        {"find among selected", {1, 4}, true, true, false, false, 4, {1, 4}},
        {"find after the current line", {}, false, false, false, false, 4, {}},
        {"select matches", {1}, true, false, true, false, 2, {1, 2, 4, 5}},
        {"select matches, all selected", {1, 2, 3, 4, 5, 6}, true, false, true, false, 0, {1, 2, 3, 4, 5, 6}},
        {"select matches among selected", {2}, true, true, true, false, 0, {2}},
        {"deselect non-matches", {1, 2, 6}, true, false, false, true, 1, {2}},
        {"both", {3, 4}, true, false, true, true, 2, {2, 4, 5}},
    };
    for (const auto& c : cases) {
        qlist* l = make(LSTstandard, {1, 2, 3, 4, 5, 6});
        for (auto r : c.selectedBefore)
            l->setRowFlag(r, true, 0);
        l->setCurRow(3);
        // Starts at a value that no search gives, so a result of 0 has to be written by the call.
        std::int32_t found = -1;
        EXPECT_EQ(l->searchByCalculation(holdsFor({2, 4, 5}), c.fromStart, c.onlySelected, c.select, c.deselect, found),
                  0)
            << c.what;
        EXPECT_EQ(found, c.found) << c.what;
        EXPECT_EQ(selectedRows(*l), c.selectedAfter) << c.what;
        const bool finding = !c.select && !c.deselect;
        // A successful find moves the current line to its row. Selecting and deselecting leave it
        // at 3, whatever row they report in found.
        EXPECT_EQ(l->curRow(), finding && found ? found : 3) << c.what;
        delete l;
    }
}

TEST_F(ListSort, SearchWithoutMatchErrorsAndBreaks)
{
    qlist* l = make(LSTstandard, {1, 2, 500, 4});
    l->setCurRow(2);
    std::int32_t found = -1;
    std::vector<std::int32_t> seen;
    EXPECT_EQ(l->searchByCalculation(holdsFor({9}, &seen), true, false, false, false, found), 1500);
    EXPECT_EQ(found, 0);
    // Row 3 holds the 500. Row 4 is never tested, and the current line returns to 2 although rows
    // 1 to 3 were each made current for the test.
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2, 3})) << "the error ends the search";
    EXPECT_EQ(l->curRow(), 2);
    delete l;

    l = make(LSTstandard, {1, 2, 3});
    l->setCurRow(2);
    EXPECT_EQ(l->searchByCalculation(holdsFor({9}), true, false, false, false, found), 0);
    EXPECT_EQ(found, 0) << "no match: row 0";
    EXPECT_EQ(l->curRow(), 2) << "and the current line stays";
    EXPECT_EQ(l->searchByCalculation(nullptr, true, false, false, false, found), 0);
    EXPECT_EQ(found, 1) << "an empty calculation holds for every row";
    l->setIsRow(true);
    EXPECT_EQ(l->searchByCalculation(nullptr, true, false, false, false, found), 1);
    delete l;

    std::vector<std::int32_t> many(200, 1);
    l = make(LSTstandard, many);
    SYSsetBreakSeen(true);
    // Selecting and deselecting look for the break as well and answer 3, the same number as an
    // interrupted sort.
    EXPECT_EQ(l->searchByCalculation(holdsFor({}), true, false, true, true, found), 3);
    SYSsetBreakSeen(false);
    delete l;
}

TEST_F(ListSort, MergeByPositionAndByName)
{
    qlist* target = make(LSTstandard, {1});
    auto* source = new qlist(LSTstandard);
    // The columns stand in another order than in the target, which has id and then name. By name,
    // column 3 goes to column 1 and column 1 to column 2; by position, the text in column 1 meets
    // the integer column.
    source->setRecordDefinition(
        makeDef({{fftChar, 0, 10, "name"}, {fftChar, 0, 10, "other"}, {fftNumber, 24, 0, "id"}}), true, false);
    for (int r = 1; r <= 3; ++r) {
        source->addRow();
        fldvalbuf v;
        std::string t = "s" + std::to_string(r);
        v.setCharData(STRtagInternal, t.data(), 2, 0);
        source->putColVal(r, 1, v);
        source->putColVal(r, 2, v);
        v.setNum(r * 10, 255);
        source->putColVal(r, 3, v);
    }
    source->setRowFlag(2, true, 0);
    // The first argument chooses between names and positions, the second clears the target first,
    // the fourth is a single source row or 0 for all, and the last restricts the merge to selected
    // rows.
    ASSERT_EQ(target->merge(true, false, *source, 0, false), 0);
    EXPECT_EQ(ints(*target), (std::vector<std::int32_t>{1, 10, 20, 30})) << "number converted to integer";
    EXPECT_EQ(texts(*target)[3], "s3") << "by name; the column without a match is skipped";
    ASSERT_EQ(target->merge(true, true, *source, 0, true), 0);
    EXPECT_EQ(ints(*target), (std::vector<std::int32_t>{20})) << "cleared first, then only the selected row";
    // Adds row 3 alone to the one row that is there. Both text columns of the source hold "s3", so
    // the second column gets the same text by position as it would by name, while the first has no
    // number to take and becomes 0.
    ASSERT_EQ(target->merge(false, false, *source, 3, false), 0);
    EXPECT_EQ(target->rowCount(), 2);
    EXPECT_EQ(ints(*target)[1], 0) << "by position: the text \"s3\" into the integer column";
    EXPECT_EQ(texts(*target)[1], "s3");
    // Not an error: the merge answers 0 and the target keeps its two rows.
    EXPECT_EQ(target->merge(false, false, *source, 9, false), 0) << "a single row that does not exist";
    EXPECT_EQ(target->rowCount(), 2);
    source->setIsRow(true);
    ASSERT_EQ(target->merge(true, false, *source, 0, false), 0);
    EXPECT_EQ(target->rowCount(), 3) << "a row merges its one row";
    target->setIsRow(true);
    EXPECT_EQ(target->merge(true, false, *source, 0, false), 1) << "into a row: refused";
    delete target;
    delete source;
}

TEST_F(ListSort, MergeStopsAtTheMaximumAndIntoItself)
{
    qlist* target = make(LSTstandard, {1, 2});
    qlist* source = make(LSTstandard, {7, 8, 9});
    target->setMaxRows(3);
    // The target has two of its three rows, so 7 still fits and 8 is refused. The merge is not
    // undone when it meets the maximum.
    EXPECT_EQ(target->merge(false, false, *source, 0, false), 8187);
    EXPECT_EQ(ints(*target), (std::vector<std::int32_t>{1, 2, 7})) << "the rows that fitted stay";
    target->setMaxRows(100);
    // Each appended row also lengthens the source, so the merge has to stop at the rows that were
    // there when it began: three become six. Otherwise it would run on to the maximum of 100 and
    // answer 8187.
    EXPECT_EQ(target->merge(false, false, *target, 0, false), 0);
    EXPECT_EQ(ints(*target), (std::vector<std::int32_t>{1, 2, 7, 1, 2, 7}));
    delete target;
    delete source;
}

TEST_F(ListSort, IteratorSortedFilteredAndAtItsEnds)
{
    qlist* l = make(LSTstandard, {30, 10, 20, 40});
    int error = -1;
    DMkeyDesc key;
    keyOn(*l, key, {1});
    // The sorting is done by the constructor, which puts its outcome in error; the steps then walk
    // the order that was found. The rows of the list stay where they are.
    LSTiterator sorted(*l, nullptr, &key, false, error);
    ASSERT_EQ(error, 0);
    EXPECT_TRUE(sorted.sorted());
    std::vector<std::int32_t> rows;
    std::int32_t row = 0;
    // Steps give row numbers and not cells. The order 10, 20, 30, 40 is in rows 2, 3, 1, 4, and
    // the step after the last answers 22, which ends the loop.
    for (int e = sorted.step(*l, LSTiterator::first, row); e == 0; e = sorted.step(*l, LSTiterator::next, row))
        rows.push_back(row);
    EXPECT_EQ(rows, (std::vector<std::int32_t>{2, 3, 1, 4}));
    EXPECT_EQ(sorted.step(*l, LSTiterator::next, row), 0) << "after the end a next starts again";
    EXPECT_EQ(row, 2);
    EXPECT_EQ(sorted.step(*l, LSTiterator::previous, row), 22) << "previous at position 1";
    EXPECT_EQ(sorted.step(*l, LSTiterator::last, row), 0);
    EXPECT_EQ(row, 4);
    // A direction that does not exist is answered with 22, just like the end of the walk.
    EXPECT_EQ(sorted.step(*l, 7, row), 22);
    // The iterator still has the order of four rows, and its last entry is row 4. A step checks
    // the row against the list as it is now and does not hand out a row that has gone.
    l->setRowCount(2, false);
    EXPECT_EQ(sorted.step(*l, LSTiterator::last, row), 22) << "a row no longer in the list";
    sorted.free();

    l->setRowCount(0, false);
    delete l;
    l = make(LSTstandard, {1, 2, 3, 4, 5});
    // The iterator does not make a row current while testing it, so the check of the current line
    // in holdsFor is switched off.
    LSTiterator filtered(*l, holdsFor({2, 4}, nullptr, false), nullptr, false, error);
    EXPECT_FALSE(filtered.sorted());
    EXPECT_EQ(filtered.step(*l, LSTiterator::first, row), 0);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(filtered.step(*l, LSTiterator::next, row), 0);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(filtered.step(*l, LSTiterator::next, row), 22);
    EXPECT_EQ(filtered.step(*l, LSTiterator::last, row), 0);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(filtered.step(*l, LSTiterator::previous, row), 0);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(filtered.step(*l, LSTiterator::previous, row), 22);
    l->addRow();
    fldvalbuf v;
    v.setLong(500);
    l->putColVal(6, 1, v);
    // The walk from the end meets the new row 6 first, whose 500 raises the error. A filtered walk
    // without a key reads the list itself, unlike the sorted one, which keeps the order it was
    // built with.
    EXPECT_EQ(filtered.step(*l, LSTiterator::last, row), 1500) << "an unsorted walk sees new rows; errors come back";
    filtered.free();

    // The sort refuses such a key with 1; the iterator takes it as a wish for no sorting and
    // reports no error.
    DMkeyDesc none;
    LSTiterator unsorted(*l, nullptr, &none, false, error);
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(unsorted.sorted()) << "a key without parts leaves the walk unsorted";
    qlist empty(LSTstandard);
    // The list is given with every step, so the same iterator can be asked about another one; an
    // empty list has no first row.
    EXPECT_EQ(unsorted.step(empty, LSTiterator::first, row), 22);
    delete l;
}

TEST_F(ListSort, IteratorOpensTheWorkingMessageForItsSort)
{
    std::vector<int> opened;
    int closed = 0;
    LSTsortServices s;
    s.workingShown = [] { return false; };
    // The comma notes the text and then answers true, meaning that the message was opened.
    s.workingOpen = [&](int text) { return opened.push_back(text), true; };
    s.workingClose = [&] { ++closed; };
    setRowServices(&ROWservices::sorting, s);
    qlist* l = make(LSTstandard, {2, 1});
    DMkeyDesc key;
    keyOn(*l, key, {1});
    int error = 0;
    // Opening, sorting and closing all happen within the constructor, so both counts can be
    // checked right after it. No message was shown before, hence the iterator opens its own and
    // closes it once.
    LSTiterator it(*l, nullptr, &key, false, error);
    EXPECT_EQ(opened, std::vector<int>{LSTsortingText});
    EXPECT_EQ(closed, 1);
    // The functions refer to local variables of this test, so they must be taken out before it
    // returns. The other tests that set sorting services do the same.
    setRowServices(&ROWservices::sorting, LSTsortServices{});
    delete l;
}

TEST_F(ListSort, ProgressAdvancesWhenAWorkingMessageWasShown)
{
    std::int64_t steps = 0;
    LSTsortServices s;
    // A message is shown already, so the sort has a progress to advance and needs no function for
    // opening one.
    s.workingShown = [] { return true; };
    s.advanceProgress = [&](std::int32_t n) { steps += n; };
    setRowServices(&ROWservices::sorting, s);
    qlist* l = make(LSTstandard, randomInts(3000, 3));
    DMkeyDesc key;
    keyOn(*l, key, {1});
    ASSERT_EQ(l->sort(key, false), 0);
    const auto& st = LSTlastSortStats();
    EXPECT_GT(steps, 0);
    // At most one step for each full hundred comparisons, quicksort and insertion pass together:
    // 250 comparisons allow two steps.
    EXPECT_LE(steps, (st.quickComparisons + st.insertionComparisons) / 100);
    setRowServices(&ROWservices::sorting, LSTsortServices{});
    delete l;
}

TEST_F(ListSort, CalculationPartsTakeTheirValuePerRow)
{
    qlist* l = make(LSTstandard, {1, 2, 3, 4});
    LSTsortServices s;
    // The calculation: the negated first column.
    s.evalCalculation = [](void*, qlist& list, std::int32_t row, fldval& out) {
        fldvalbuf v;
        list.getColVal(row, 1, fftInteger, 0, v);
        out.setLong(-v.getLong());
    };
    setRowServices(&ROWservices::sorting, s);
    // Serves as an address that is not null, which marks the part as calculated. Nothing reads its
    // value.
    static int marker;
    DMkeyDesc key(DMkeyListMaximum);
    // Column 0, as the value comes from no column. The cells 1 to 4 become -1 to -4, and ascending
    // order of those puts the rows in the order 4, 3, 2, 1.
    ASSERT_TRUE(key.addPart(0, DMpackedCode(fftInteger, 0), 4, 0, 0, false, false, false));
    key.parts[0].calculation = &marker;
    ASSERT_EQ(l->sort(key, false), 0);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{4, 3, 2, 1}));
    // Taken out before the key is destroyed, so that nothing the key does at its end meets the
    // address of a static variable.
    key.parts[0].calculation = nullptr;
    setRowServices(&ROWservices::sorting, LSTsortServices{});
    delete l;
}

}  // namespace
