// Smart lists: the partner and its map, row statuses, commit and undo, status selection,
// filters, turning smart off, copies and the stored form.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "rows/keydesc.h"
#include "rows/smartlist.h"
#include "rows/tests/listfixture.h"

namespace {

// Checks that a smart list remembers, for its rows, what was inserted, changed, deleted or
// filtered, and can commit or undo it. The helpers build a list, write and read it through visible
// row numbers, and settle statuses through the partner, which keeps hidden rows too. A typical
// test makes a list, edits it, applies a commit or undo, and compares the visible integers with an
// expected sequence. Tests that store lists also install row services, which turn filters into
// text and back.
class SmartList : public ListTest {
protected:
    // A smart list of (integer, character) columns with rows 1..n holding i and "t<i>".
    static qlist* make(int n, int kind = LSTstandard)
    {
        // The caller owns the returned list and deletes it. The rows go in while the list is still
        // ordinary, so they later start as LSTrowNormal; added after the switch they would be
        // LSTrowInserted.
        auto* l = new qlist(kind);
        l->setRecordDefinition(makeDef({{fftInteger, 0, 0, "id"}, {fftChar, 0, 10, "name"}}), true, false);
        for (int i = 1; i <= n; ++i) {
            std::int32_t row = 0;
            l->addRow(&row);
            put(*l, row, i);
        }
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns a pointer.
        EXPECT_EQ(l->setSmart(true), 0);
        return l;
    }
    // The row is a visible number, so after a deletion or a sort it can name another row of the
    // partner than before. Both columns are written and the row is then unloaded, so the tests
    // look at a finished row. For i = 20 the row holds 20 and "t20".
    static void put(qlist& l, std::int32_t row, int i)
    {
        fldvalbuf v;
        v.setLong(i);
        l.putColVal(row, 1, v);
        std::string t = "t" + std::to_string(i);
        v.setCharData(STRtagInternal, t.data(), static_cast<std::int32_t>(t.size()), 0);
        l.putColVal(row, 2, v);
        l.unloadRow();
    }
    // The loop runs to rowCount(), which leaves out deleted and filtered rows, so one comparison
    // checks which rows show, their order and their values.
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
    static std::string text(qlist& l, std::int32_t row)
    {
        fldvalbuf v;
        l.getColVal(row, 2, fftChar, 0, v);
        return cellText(v);
    }
    // The status change works on the partner; the map must then be rebuilt before visible row
    // numbers agree with it again. A failed ASSERT leaves this helper only, and the calling test
    // goes on.
    static void apply(qlist& l, int method)
    {
        bool changed = false;
        l.partner()->applyStatusChange(method, changed, 0);
        ASSERT_EQ(l.partner()->rebuildMap(true), 0);
    }
    // Takes a visible row number. The partner's rowStatus(0, n), used elsewhere, takes the
    // partner's own number and so reaches hidden rows as well.
    static int status(qlist& l, std::int32_t visible) { return l.getRowStatus(visible); }
};

TEST_F(SmartList, StoringTheValueACellHoldsLeavesAnUnchangedRowUnchanged)
{
    // The column limits matter here: four characters for the name and two decimals for the price
    // decide which of the given values count as equal.
    auto* l = new qlist(LSTstandard);
    l->setRecordDefinition(makeDef({{fftInteger, 0, 0, "id"}, {fftChar, 0, 4, "name"}, {fftNumber, 2, 0, "price"}}),
                           true, false);
    std::int32_t row = 0;
    l->addRow(&row);
    fldvalbuf v;
    v.setLong(7);
    l->putColVal(row, 1, v);
    v.setCharData(STRtagInternal, "abcd", 4, 0);
    l->putColVal(row, 2, v);
    v.setNum(2.5, 2);
    l->putColVal(row, 3, v);
    l->unloadRow();
    ASSERT_EQ(l->setSmart(true), 0);
    // The cases run in order on one row and build on each other, since committing keeps what the
    // case before stored. The price 2.501 equals the stored 2.50 at two decimals, but "abcde"
    // counts as a change although the column is four wide, and letter case counts too. The NULL
    // case must stay last, because the check after the loop needs column 1 to be NULL.
    struct {
        int column;
        const char* text;  // given as text; null for NULL
        bool changes;
    } cases[] = {
        {1, "7", false},     {3, "2.50", false}, {3, "2.501", false}, {2, "abcd", false},
        {2, "abcde", true},  {2, "ABCD", true},  {3, "2.51", true},   {1, nullptr, true},
    };
    for (const auto& c : cases) {
        // Puts the row back to LSTrowNormal without restoring its contents; otherwise the first
        // case that changes it would leave later cases reading LSTrowChanged.
        apply(*l, LSTcommitAll);
        fldvalbuf given;
        if (c.text)
            given.setCharData(STRtagInternal, c.text, static_cast<std::int32_t>(std::strlen(c.text)), 0);
        else
            given.setNull(fftChar, 0);
        l->putColVal(1, c.column, given);
        l->unloadRow();
        EXPECT_EQ(status(*l, 1), c.changes ? LSTrowChanged : LSTrowNormal) << c.column << " given " << (c.text ? c.text : "NULL");
    }
    // A whole number kept as an integer in the number column equals the number given for it.
    apply(*l, LSTcommitAll);
    // Going from 2.51 to the integer 3 is itself a change, so it is committed before the put under
    // test. The floating 3.0 must then compare equal by value, not by how the number is kept.
    v.setLong(3);
    l->putColVal(1, 3, v);
    l->unloadRow();
    apply(*l, LSTcommitAll);
    v.setNum(3.0, FVALfloating);
    l->putColVal(1, 3, v);
    l->unloadRow();
    EXPECT_EQ(status(*l, 1), LSTrowNormal);
    // A NULL given to a NULL cell changes nothing; a changed row stays changed whatever it is given.
    apply(*l, LSTcommitAll);
    // Column 1 is NULL here because the last case of the table stored it and the commits kept it.
    fldvalbuf null;
    null.setNull(fftChar, 0);
    l->putColVal(1, 1, null);
    EXPECT_EQ(status(*l, 1), LSTrowNormal);
    // NULL to 8 marks the row changed. Giving 8 again is an equal value, yet it must not turn the
    // status back to normal.
    v.setLong(8);
    l->putColVal(1, 1, v);
    v.setLong(8);
    l->putColVal(1, 1, v);
    l->unloadRow();
    EXPECT_EQ(status(*l, 1), LSTrowChanged);
    // Once the row is changed, a differing value must still be stored: 7 replaces 8, as the check
    // of the integers confirms.
    v.setLong(7);
    l->putColVal(1, 1, v);
    l->unloadRow();
    EXPECT_EQ(status(*l, 1), LSTrowChanged);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{7})) << "a changed row takes every value";
    delete l;
}

// A row filled from its column variables: variables that hold what the row holds leave it
// unchanged; one that differs marks it changed, and the old contents are those before.
TEST_F(SmartList, FillingARowFromItsVariablesChangesItOnlyWhenAValueDiffers)
{
    // The two values are the storage behind the fake references. The list reads them when it is
    // filled, so assigning to id or name is enough to change what the next variablesToRow brings.
    fldvalbuf id, name;
    fakeref rid{126, 1, "id", true, &id}, rname{126, 2, "name", true, &name};
    setRowServices(&ROWservices::sources, fakeRefServices());
    auto* l = new qlist(LSTstandard);
    // Zero asks for a new column and the call writes its number back into the variable, which is
    // why it is set to zero again before the second definition.
    int column = 0;
    const fftdesc intType{fftInteger, 0, 0}, charType{fftChar, 0, 10};
    ASSERT_EQ(l->defineColumn(column, asRef(rid), &intType, nullptr, nullptr, false), 0);
    column = 0;
    ASSERT_EQ(l->defineColumn(column, asRef(rname), &charType, nullptr, nullptr, false), 0);
    std::int32_t row = 0;
    l->addRow(&row);
    put(*l, row, 4);
    ASSERT_EQ(l->setSmart(true), 0);
    apply(*l, LSTcommitAll);

    id.setLong(4);
    name.setCharData(STRtagInternal, "t4", 2, 0);
    EXPECT_EQ(l->variablesToRow(nullptr, 1, nullptr, 0, 0), 0);
    l->unloadRow();
    EXPECT_EQ(status(*l, 1), LSTrowNormal) << "the same values";

    // The integer variable still holds 4, so the fill meets an equal value first and a differing
    // one second. The original must be saved whole at that point, as the undo below shows by
    // bringing back "t4".
    name.setCharData(STRtagInternal, "t5", 2, 0);
    EXPECT_EQ(l->variablesToRow(nullptr, 1, nullptr, 0, 0), 0);
    l->unloadRow();
    EXPECT_EQ(status(*l, 1), LSTrowChanged) << "the second column differs";
    EXPECT_EQ(text(*l, 1), "t5");
    apply(*l, LSTundoChanges);
    EXPECT_EQ(text(*l, 1), "t4") << "the old contents are those before the fill";
    delete l;
}

// A refused switch returns 1, while asking a smart list to become smart again is no error and
// returns 0.
TEST_F(SmartList, MakingSmartKeepsTheRowsAndRefusesRows)
{
    qlist* l = make(3);
    EXPECT_EQ(l->getKind(), LSTsmart);
    EXPECT_TRUE(l->isSmart());
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(text(*l, 3), "t3");
    EXPECT_EQ(status(*l, 1), LSTrowNormal);
    EXPECT_EQ(l->setSmart(true), 0) << "already smart";
    // The row variable gets a column and is of the standard kind, so that being a row is what
    // makes the switch fail.
    qlist row(LSTstandard);
    row.setRecordDefinition(makeDef({{fftInteger}}), true, false);
    row.setIsRow(true);
    EXPECT_EQ(row.setSmart(true), 1) << "a row variable cannot be smart";
    qlist textList(LSTtext);
    EXPECT_EQ(textList.setSmart(true), 1);
    delete l;
}

// An insertion outranks a later change, so the row keeps one status until it is committed.
// Afterwards it is like a row that was read: asking for its old value gives the present one, 30.
TEST_F(SmartList, InsertedThenChangedIsInsertedUntilCommitted)
{
    qlist* l = make(2);
    std::int32_t row = 0;
    ASSERT_EQ(l->addRow(&row), 0);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(status(*l, 3), LSTrowInserted);
    put(*l, 3, 30);
    EXPECT_EQ(status(*l, 3), LSTrowInserted) << "inserted then changed: still 8";
    apply(*l, LSTcommitInserts);
    EXPECT_EQ(status(*l, 3), LSTrowNormal);
    fldvalbuf old;
    l->partner()->rowValue(true, 3, 0, 1, old);
    EXPECT_EQ(old.getLong(), 30) << "no saved contents after committing";
    // The new row goes in before row 1 with no contents, and its integer reads as 0. Undoing
    // insertions removes it but leaves the row with 30, whose insertion was already committed.
    ASSERT_EQ(l->insertRow(1, nullptr, 0, &row), 0);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{0, 1, 2, 30}));
    EXPECT_EQ(status(*l, 1), LSTrowInserted);
    apply(*l, LSTundoInserts);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{1, 2, 30}));
    delete l;
}

// Row 1 is changed and row 4 inserted, then only insertions are committed. The undo that follows
// must turn 10 back into 1 and keep 40, which shows that the saved contents of row 1 outlived the
// commit.
TEST_F(SmartList, CommittingInsertionsLeavesTheChangesOfOtherRows)
{
    qlist* l = make(3);
    put(*l, 1, 10);
    std::int32_t row = 0;
    ASSERT_EQ(l->addRow(&row), 0);
    put(*l, row, 40);
    apply(*l, LSTcommitInserts);
    EXPECT_EQ(status(*l, 4), LSTrowNormal);
    EXPECT_EQ(status(*l, 1), LSTrowChanged) << "a changed row that was read is still to be saved";
    apply(*l, LSTundoChanges);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{1, 2, 3, 40}));
    delete l;
}

// The original is saved at the first change only. Going 2, 20, 200 must leave 2 as the old value;
// saving again at the second change would make undo stop at 20.
TEST_F(SmartList, ChangedTwiceRestoresTheFirstOriginal)
{
    qlist* l = make(3);
    // The row is selected before it is changed, so that the end of the test can tell whether undo
    // touches the selection along with the contents.
    l->setRowFlag(2, true, 0);
    put(*l, 2, 20);
    EXPECT_EQ(status(*l, 2), LSTrowChanged);
    put(*l, 2, 200);
    fldvalbuf old, now;
    l->partner()->rowValue(true, 2, 0, 1, old);
    l->partner()->rowValue(false, 2, 0, 1, now);
    EXPECT_EQ(old.getLong(), 2);
    EXPECT_EQ(now.getLong(), 200);
    l->partner()->rowValue(true, 9, 0, 1, old);
    EXPECT_EQ(old.type(), fftChar) << "outside: an empty character value";
    apply(*l, LSTundoChanges);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(text(*l, 2), "t2");
    EXPECT_EQ(status(*l, 2), LSTrowNormal);
    EXPECT_TRUE(l->getRowFlag(2, 0)) << "the selection stays";
    // The opposite path: committing keeps the new value 10 and only clears the status.
    put(*l, 1, 10);
    apply(*l, LSTcommitChanges);
    EXPECT_EQ(status(*l, 1), LSTrowNormal);
    EXPECT_EQ(ints(*l)[0], 10);
    delete l;
}

// Deleting hides a row and keeps it in the partner with its status, so it can return. With the
// current row at 4, hiding row 2 moves the current row to 3, which is still the row holding 4.
TEST_F(SmartList, DeletedRowsHideComeBackAndGo)
{
    qlist* l = make(5);
    l->setCurRow(4);
    ASSERT_EQ(l->deleteRow(2), 0);
    EXPECT_EQ(l->rowCount(), 4);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{1, 3, 4, 5}));
    EXPECT_EQ(l->curRow(), 3) << "the current line follows its row";
    EXPECT_EQ(l->partner()->rowStatus(0, 2), LSTrowDeleted);
    apply(*l, LSTundoDeletes);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{1, 2, 3, 4, 5})) << "shown again at its old place";
    // Committing the deletion removes the row from the partner and its entry from the status list.
    // Both counts fall from 5 to 4 together, since the two lists must match row for row.
    l->deleteRow(2);
    apply(*l, LSTcommitDeletes);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{1, 3, 4, 5}));
    EXPECT_EQ(l->partner()->rowCount(), 4) << "removed for good";
    EXPECT_EQ(l->partner()->statusList()->rowCount(), 4);
    delete l;
}

// All three kinds of edit are pending at once. Undo shows row 1 again, restores 2 and drops the
// added row; the same edits committed give 20, 3, 4 and 0, the last being the empty added row.
TEST_F(SmartList, CommitAllAndUndoAll)
{
    qlist* l = make(4);
    l->deleteRow(1);
    put(*l, 1, 20);  // row 2 of the partner, now visible row 1
    l->addRow();
    apply(*l, LSTundoAll);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{1, 2, 3, 4}));
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(status(*l, r), LSTrowNormal);
    l->deleteRow(1);
    put(*l, 1, 20);
    l->addRow();
    apply(*l, LSTcommitAll);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{20, 3, 4, 0}));
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(status(*l, r), LSTrowNormal);
    delete l;
}

// The mask is a union of statuses and replaces the usual choice of visible rows, so deleted rows
// can be shown. Unchanged rows appear only when LSTrowNormal is in the mask: the first selection
// shows row 2 alone, the second all four in the partner's order.
TEST_F(SmartList, StatusSelectionShowsOnlyTheRowsOfTheMask)
{
    qlist* l = make(4);
    l->deleteRow(2);
    put(*l, 1, 10);
    ASSERT_EQ(l->partner()->selectByStatus(LSTrowDeleted), 0);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{2}));
    ASSERT_EQ(l->partner()->selectByStatus(LSTrowDeleted | LSTrowChanged | LSTrowNormal), 0);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{10, 2, 3, 4}));
    delete l;
}

// A row test returns 0 to keep a row and 1 to hide it; other values are passed on as errors. The
// limit is captured by value because the test outlives this call.
qlist::rowTest below(int limit)
{
    return [limit](qlist& l, std::int32_t row) {
        fldvalbuf v;
        l.getColVal(row, 1, fftInteger, 0, v);
        return v.getLong() < limit ? 0 : 1;
    };
}

// The limit is kept as one byte, so it must lie between 0 and 255. Callbacks read tokens[0] to
// build the same test again, and a filter with no tokens cannot be applied.
LSTfilter filterOf(int limit)
{
    LSTfilter f;
    f.kind = 1;
    f.tokens = {static_cast<unsigned char>(limit)};
    return f;
}

// Each filter is a level that works on the rows still visible and remembers which ones it hid. Of
// six rows level 1 hides row 6 and level 2 hides 4 and 5, so dropping level 2 brings back two rows
// and leaves 6 hidden.
TEST_F(SmartList, FiltersStackAndComeOff)
{
    qlist* l = make(6);
    smartlist& p = *l->partner();
    std::int32_t hidden = 0;
    ASSERT_EQ(p.addFilter(filterOf(6)), 1);
    ASSERT_EQ(p.applyFilter(1, below(6), hidden), 0);
    EXPECT_EQ(hidden, 1);
    ASSERT_EQ(p.addFilter(filterOf(4)), 2);
    ASSERT_EQ(p.applyFilter(2, below(4), hidden), 0);
    EXPECT_EQ(hidden, 2);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(p.rowStatus(0, 6), LSTrowNormal) << "filtering is not a status";
    EXPECT_EQ(p.removeFiltersAbove(1), 2) << "only the rows of the last level";
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    // One level is left, so there is nothing above level 1 to remove and the answer is -1, which
    // is distinct from removing a level that had hidden no rows.
    EXPECT_EQ(p.removeFiltersAbove(1), -1) << "not below the number of levels";
    EXPECT_EQ(p.removeFiltersAbove(-1), -1);
    // Level 2 now hides 3, 4 and 5. Removing both levels therefore shows four rows, those three
    // and row 6 from level 1.
    p.addFilter(filterOf(3));
    p.applyFilter(2, below(3), hidden);
    EXPECT_EQ(p.removeFiltersAbove(0), 4) << "every filtered row, both levels";
    EXPECT_EQ(p.filterCount(), 0);
    for (int i = 1; i <= 15; ++i)
        EXPECT_EQ(p.addFilter(filterOf(9)), i);
    EXPECT_EQ(p.addFilter(filterOf(9)), 0) << "a sixteenth filter";
    // The callback makes a test for each stored filter. All fifteen keep values below 9 and the
    // rows hold 1 to 6, so no row is hidden.
    std::int32_t n = p.reapplyFilters([](const LSTfilter& f) { return below(f.tokens[0]); });
    EXPECT_EQ(n, 0);
    LSTfilter empty;
    // All fifteen levels are in use, so they must go before the filter without tokens can be added
    // as level 1.
    p.removeFiltersAbove(0);
    p.addFilter(empty);
    EXPECT_EQ(p.applyFilter(1, below(3), hidden), 1) << "a filter without tokens";
    EXPECT_EQ(p.applyFilter(2, below(3), hidden), 1) << "no such level";
    delete l;
}

TEST_F(SmartList, FilterErrorsStopThePassAndDeletedRowsStayHidden)
{
    qlist* l = make(4);
    smartlist& p = *l->partner();
    l->deleteRow(1);
    // The tokens only have to be present here; the test that decides about the rows is the failing
    // one passed to applyFilter.
    p.addFilter(filterOf(1));
    std::int32_t hidden = 0;
    // The visible rows are 2, 3 and 4. Row 2 gets 1 and is hidden, row 3 gives the error, and row
    // 4 is never tested. The pass does not take back what it did, so one row stays hidden and 3
    // and 4 still show.
    auto failing = [](qlist& list, std::int32_t row) {
        fldvalbuf v;
        list.getColVal(row, 1, fftInteger, 0, v);
        return v.getLong() == 3 ? 1234 : 1;
    };
    EXPECT_EQ(p.applyFilter(1, failing, hidden), 1234);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{3, 4}));
    p.removeFiltersAbove(0);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{2, 3, 4})) << "the deleted row was hidden at level 0";
    std::int32_t count = 0;
    // Of the visible rows 2, 3 and 4, two fail the test, are given the status and disappear from
    // view. An ordinary list has no statuses and answers 1.
    EXPECT_EQ(l->setStatusWhereFalse(below(3), 2, count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{2}));
    qlist plain;
    EXPECT_EQ(plain.setStatusWhereFalse(below(3), 1, count), 1);
    delete l;
}

// Turning smart off makes the present view final: deleted row 1 and filtered row 5 are gone, and
// changed values stay.
TEST_F(SmartList, SmartOffKeepsOnlyTheVisibleRows)
{
    qlist* l = make(5);
    l->deleteRow(1);
    l->partner()->addFilter(filterOf(5));
    std::int32_t hidden = 0;
    l->partner()->applyFilter(1, below(5), hidden);
    // Visible row 1 is the partner's row 2. A put does not run the filter again, so 22 stays
    // visible although it is not below 5.
    put(*l, 1, 22);
    ASSERT_EQ(l->setSmart(false), 0);
    EXPECT_FALSE(l->isSmart());
    EXPECT_EQ(l->getKind(), LSTstandard);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{22, 3, 4}));
    EXPECT_EQ(l->addRow(), 0);
    EXPECT_EQ(l->rowCount(), 4);
    delete l;
}

// Row 3 is deleted first, so visible and partner numbers differ throughout, and each operation has
// to translate the numbers it is given.
TEST_F(SmartList, SortMovesAndSelectionGoThroughTheMap)
{
    qlist* l = make(5);
    l->deleteRow(3);
    DMkeyDesc key;
    int column = 1;
    bool descending = true;
    key.fromSortColumns(*l, 1, &column, &descending, nullptr);
    ASSERT_EQ(l->sort(key, false), 0);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{5, 4, 2, 1}));
    // Exchanging the ends of 5, 4, 2, 1 gives 1, 4, 2, 5. Moving row 1 to row 3 then shifts 4 and
    // 2 up by one, giving 4, 2, 1, 5.
    l->exchangeRows(1, 4);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{1, 4, 2, 5}));
    l->moveRow(1, 3, true);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{4, 2, 1, 5}));
    l->setRowFlag(2, true, 0);
    EXPECT_TRUE(l->getRowFlag(2, 0));
    EXPECT_FALSE(l->getRowFlag(1, 0));
    apply(*l, LSTundoDeletes);
    EXPECT_EQ(l->rowCount(), 5);
    delete l;
}

// Fixed rows take part in statuses like others. A copy must bring its own statuses, hidden rows
// and saved contents: undoing everything in it gives 1, 2, 3, while the source still shows 7 and
// 3.
TEST_F(SmartList, FixedRowsAndCopies)
{
    qlist* l = make(3, LSTfixedLayout);
    put(*l, 2, 7);
    EXPECT_EQ(status(*l, 2), LSTrowChanged);
    l->deleteRow(1);
    qlist copy;
    ASSERT_EQ(copy.copyFrom(*l), 0);
    EXPECT_TRUE(copy.isSmart());
    EXPECT_EQ(ints(copy), (std::vector<std::int32_t>{7, 3}));
    apply(copy, LSTundoAll);
    EXPECT_EQ(ints(copy), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{7, 3})) << "the copy is its own";
    qlist other;
    // A swap carries the smart state over with the contents, so the rest of the test works on the
    // other list. The first list object still exists and is deleted at the end.
    other.swapContents(*l);
    EXPECT_TRUE(other.isSmart());
    EXPECT_EQ(ints(other), (std::vector<std::int32_t>{7, 3}));
    // Clearing every row ends the smart state: a row added then is no insertion.
    other.clearAllRows();
    EXPECT_EQ(other.rowCount(), 0);
    EXPECT_FALSE(other.isSmart());
    EXPECT_EQ(other.getKind(), LSTfixedLayout) << "the partner's kind";
    EXPECT_EQ(other.addRow(), 0);
    EXPECT_EQ(other.getRowStatus(1), 0);
    delete l;
}

// Status values are addressed by row and column. A row past the last one, or a column outside the
// status columns, is refused with 1 and not stored.
TEST_F(SmartList, StatusValuesAndRedefinition)
{
    qlist* l = make(2);
    smartlist& p = *l->partner();
    fldvalbuf v;
    v.setLong(77);
    EXPECT_EQ(p.setStatusValue(2, 2, v), 0);
    EXPECT_EQ(p.setStatusValue(3, 2, v), 1);
    EXPECT_EQ(p.setStatusValue(1, 6, v), 1);
    fldvalbuf out;
    p.getStatusValue(2, 2, out);
    EXPECT_EQ(out.getLong(), 77);
    l->setRecordDefinition(makeDef({{fftInteger}}), true, false);
    EXPECT_FALSE(l->isSmart()) << "a new definition makes the list ordinary first";
    delete l;
}

// Another definition taken with the rows kept keeps the list smart: rows, statuses and the old
// contents of changed rows are read through the new columns by position; fixed rows cannot
// take it and the list becomes ordinary.
TEST_F(SmartList, DefinitionTakenKeepingTheRowsKeepsStatusesAndOldContents)
{
    qlist* l = make(3);
    put(*l, 1, 10);
    l->deleteRow(3);
    // The last argument asks to keep the rows. The first two columns match the old ones by
    // position, so values and saved originals remain readable, and the third is new to rows that
    // exist.
    ASSERT_EQ(l->setRecordDefinition(makeDef({{fftInteger, 0, 0, "id"}, {fftChar, 0, 10, "name"}, {fftInteger, 0, 0, "n"}}),
                                     true, false, true),
              0);
    ASSERT_TRUE(l->isSmart());
    EXPECT_EQ(l->colCnt(), 3);
    EXPECT_EQ(l->rowCount(), 2) << "the deleted row stays hidden";
    EXPECT_EQ(status(*l, 1), LSTrowChanged);
    EXPECT_EQ(text(*l, 1), "t10");
    fldvalbuf old;
    l->partner()->rowValue(true, 1, 0, 2, old);
    EXPECT_EQ(cellText(old), "t1") << "the old contents are kept";
    fldvalbuf v;
    v.setLong(5);
    l->putColVal(2, 3, v);
    l->unloadRow();
    EXPECT_EQ(status(*l, 2), LSTrowChanged) << "the new column is a column of the rows";
    apply(*l, LSTundoAll);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(text(*l, 1), "t1");
    delete l;

    qlist* fixed = make(2, LSTfixed);
    fixed->setRecordDefinition(makeDef({{fftInteger}, {fftInteger}}), true, false, true);
    EXPECT_FALSE(fixed->isSmart());
    delete fixed;
}

// Reshaping the columns of a smart list keeps it smart: every row, deleted ones too, and the
// saved old contents of changed rows follow the new columns, so undo and old values still work.
TEST_F(SmartList, ReshapedColumnsKeepStatusesDeletedRowsAndOldContents)
{
    qlist* l = make(3);
    put(*l, 1, 10);  // row 1 changed: its old contents are (1, "t1")
    l->deleteRow(2);
    // Each entry names the old column that takes that place, so {2, 1} puts the text first and the
    // integer second.
    const std::int16_t order[2] = {2, 1};
    ASSERT_EQ(l->reshapeColumns(2, order), 0);
    ASSERT_TRUE(l->isSmart());
    EXPECT_EQ(l->rowCount(), 2) << "the deleted row stays hidden";
    EXPECT_EQ(status(*l, 1), LSTrowChanged);
    fldvalbuf now, old;
    l->getColVal(1, 1, fftChar, 0, now);
    EXPECT_EQ(cellText(now), "t10") << "the text column is now the first";
    l->partner()->rowValue(true, 1, 0, 1, old);
    EXPECT_EQ(cellText(old), "t1") << "the old contents follow the columns";
    l->partner()->rowValue(true, 1, 0, 2, old);
    EXPECT_EQ(old.getLong(), 1);
    apply(*l, LSTundoAll);
    ASSERT_EQ(l->rowCount(), 3) << "the deleted row comes back";
    l->getColVal(1, 1, fftChar, 0, now);
    EXPECT_EQ(cellText(now), "t1") << "undo brings back the old contents in the new columns";
    // Row 2 was hidden during the reshape. Finding its integer in column 2 shows that deleted rows
    // are rearranged together with the visible ones.
    l->getColVal(2, 2, fftInteger, 0, now);
    EXPECT_EQ(now.getLong(), 2);
    EXPECT_EQ(status(*l, 1), LSTrowNormal);

    // A column dropped by a reshape leaves the others and the statuses as they were.
    put(*l, 3, 30);
    // The numbers refer to the present order, in which the integers are column 2 after the swap.
    // Keeping that column leaves the saved original of row 3 with the value 3 in column 1.
    const std::int16_t keep[1] = {2};
    ASSERT_EQ(l->reshapeColumns(1, keep), 0);
    ASSERT_TRUE(l->isSmart());
    EXPECT_EQ(l->colCnt(), 1);
    EXPECT_EQ(status(*l, 3), LSTrowChanged);
    l->partner()->rowValue(true, 3, 0, 1, old);
    EXPECT_EQ(old.getLong(), 3);
    apply(*l, LSTundoChanges);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{1, 2, 3}));
    delete l;
}

// A column defined with the rows kept keeps the list smart; one defined with the rows cleared
// (or added to fixed rows, which have no room for it) ends the smart state with the rows.
TEST_F(SmartList, ColumnsDefinedKeepingTheRowsKeepTheListSmart)
{
    qlist* l = make(3);
    l->deleteRow(3);
    put(*l, 2, 20);
    int column = 0;
    fftdesc type{fftInteger, 0, 0};
    // The last argument keeps the rows. The new column comes after the existing two and its
    // number, 3, is written back.
    ASSERT_EQ(l->defineColumn(column, nullptr, &type, nullptr, nullptr, true), 0);
    EXPECT_EQ(column, 3);
    ASSERT_TRUE(l->isSmart());
    EXPECT_EQ(l->rowCount(), 2);
    EXPECT_EQ(status(*l, 2), LSTrowChanged);
    fldvalbuf v;
    v.setLong(99);
    l->putColVal(1, 3, v);
    l->unloadRow();
    l->getColVal(1, 3, fftInteger, 0, v);
    EXPECT_EQ(v.getLong(), 99) << "the new column holds values";
    EXPECT_EQ(status(*l, 1), LSTrowChanged);
    apply(*l, LSTundoAll);
    EXPECT_EQ(ints(*l), (std::vector<std::int32_t>{1, 2, 3}));
    l->getColVal(1, 3, fftInteger, 0, v);
    EXPECT_EQ(v.getLong(), 0) << "the old contents had no such column";

    // addColumn clears the rows, and the statuses have nothing left to describe, so the list is
    // ordinary again.
    EXPECT_EQ(l->addColumn(nullptr, type), 4) << "the new column's number";
    EXPECT_FALSE(l->isSmart()) << "a column added with the rows cleared";
    EXPECT_EQ(l->rowCount(), 0);
    delete l;

    // The definition succeeds on fixed rows too; what is lost is the smart state, so the return
    // value alone does not tell a caller that the statuses are gone.
    qlist* fixed = make(2, LSTfixed);
    column = 0;
    ASSERT_EQ(fixed->defineColumn(column, nullptr, &type, nullptr, nullptr, true), 0);
    EXPECT_FALSE(fixed->isSmart());
    delete fixed;
}

// The stored form keeps rows, statuses and filter texts; texts become calculations again only
// from trusted bytes.
TEST_F(SmartList, StoredFormKeepsStatusesAndFilterTexts)
{
    std::vector<std::string> tokenized;
    LSTsmartServices s;
    // The two services must be inverses. The text is "below " and the limit, and reading it back
    // skips those six characters, so "below 5" becomes the token 5 again.
    s.filterText = [](const LSTfilter& f, std::string& text) {
        text = "below " + std::to_string(f.tokens.empty() ? 0 : f.tokens[0]);
        return true;
    };
    s.tokenizeFilter = [&](void*, const std::string& text, LSTfilter& out) {
        tokenized.push_back(text);
        out.tokens = {static_cast<unsigned char>(std::stoi(text.substr(6)))};
        return true;
    };
    setRowServices(&ROWservices::smart, s);
    // Each kind of state is stored at once: row 1 is deleted, row 2 is changed from 2 to 0, and
    // row 5 is filtered out, which leaves 0, 3 and 4 visible with the second as current row.
    qlist* l = make(5);
    l->deleteRow(1);
    put(*l, 1, 0);
    std::int32_t hidden = 0;
    l->partner()->addFilter(filterOf(5));
    l->partner()->applyFilter(1, below(5), hidden);
    l->setCurRow(2);
    const std::int32_t size = l->packedSize(false);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    l->packInto(bytes.data(), false);
    EXPECT_EQ(bytes[1], LSTsmart);

    for (bool trusted : {true, false}) {
        tokenized.clear();
        int error = -1;
        std::unique_ptr<qlist> back(qlist::qlistFromData(bytes.data(), size, false, nullptr, error, trusted));
        ASSERT_EQ(error, 0);
        ASSERT_TRUE(back->isSmart());
        EXPECT_EQ(ints(*back), (std::vector<std::int32_t>{0, 3, 4})) << "hidden rows stay hidden";
        EXPECT_EQ(back->curRow(), 2);
        EXPECT_EQ(back->partner()->rowStatus(0, 1), LSTrowDeleted);
        EXPECT_EQ(back->partner()->rowStatus(0, 2), LSTrowChanged);
        // The row given is a visible number: with row 1 deleted, visible row 1 is the partner's
        // row 2, whose original value was 2.
        fldvalbuf old;
        back->partner()->rowValue(true, 1, 0, 1, old);
        EXPECT_EQ(old.getLong(), 2) << "the original came along";
        ASSERT_EQ(back->partner()->filterCount(), 1);
        if (trusted) {
            EXPECT_EQ(tokenized, std::vector<std::string>{"below 5"});
            std::int32_t n = back->partner()->reapplyFilters([](const LSTfilter& f) { return below(f.tokens[0]); });
            EXPECT_EQ(n, 1) << "the text came back as the same filter";
        } else {
            EXPECT_TRUE(tokenized.empty()) << "untrusted filter texts are never tokenized";
            EXPECT_TRUE(back->partner()->getFilter(1)->tokens.empty());
            EXPECT_EQ(back->partner()->getFilter(1)->text, "below 5") << "the text is kept as a text";
            // Stored again, the text is still there, and trusted bytes make it a calculation.
            const std::int32_t againSize = back->packedSize(false);
            std::vector<unsigned char> again(static_cast<std::size_t>(againSize));
            back->packInto(again.data(), false);
            // Nothing has been tokenized so far in this pass, so the single entry found afterwards
            // comes from this trusted reading. The text therefore survived being stored a second
            // time without ever becoming tokens.
            std::unique_ptr<qlist> twice(qlist::qlistFromData(again.data(), againSize, false, nullptr, error, true));
            ASSERT_EQ(error, 0);
            EXPECT_EQ(tokenized, std::vector<std::string>{"below 5"});
            EXPECT_EQ(back->partner()->removeFiltersAbove(0), 1) << "the level can still be removed";
        }
        bool changed = false;
        back->partner()->applyStatusChange(LSTundoAll, changed, 0);
        back->partner()->rebuildMap(true);
        // Undo brings back row 1 and the value 2. In the trusted pass the filter is still in place
        // and hides row 5, which gives 4; in the other pass the level was removed above, which
        // gives 5.
        EXPECT_EQ(back->rowCount(), trusted ? 4 : 5);
    }
    // The services hold a reference to the local vector, so they are replaced before it goes out
    // of scope.
    setRowServices(&ROWservices::smart, LSTsmartServices{});
    delete l;
}

// A smart list stored in a record buffer's column: its filter comes back as a calculation only
// from a buffer whose row is trusted (the program's own classes), also after copying the buffer.
TEST_F(SmartList, BuffersOfTrustedRowsReadTheirFiltersAsCalculations)
{
    int tokenized = 0;
    LSTsmartServices s;
    s.filterText = [](const LSTfilter&, std::string& text) {
        text = "below 5";
        return true;
    };
    s.tokenizeFilter = [&](void*, const std::string&, LSTfilter& out) {
        ++tokenized;
        out.tokens = {5};
        return true;
    };
    setRowServices(&ROWservices::smart, s);
    qlist* l = make(3);
    l->partner()->addFilter(filterOf(5));
    buffer source({{fftList, 0, 0, "rows"}});
    fldvalbuf v;
    v.setList(l, true, false);
    source.b.assignCol(1, v, false, false, false);
    // The buffer is packed once, and the same bytes serve all cases below, so only the trust
    // setting and the copying can make the results differ.
    source.b.packRow(false, true);
    struct readcase {
        bool trusted;
        bool copied;
    };
    // The third case sets the trust on the first row only and reads from the copy, so it passes
    // only if copying carries the setting along.
    for (const readcase& c : {readcase{false, false}, readcase{true, false}, readcase{true, true}}) {
        tokenized = 0;
        int error = 0;
        crb row(error);
        // The setting is in place before the bytes arrive and before the list is read from the
        // column, since that reading decides whether the filter text is tokenized.
        row.setTrustedSource(c.trusted);
        row.setRowBytes(source.b.rowBytes(), source.b.packedLength());
        std::unique_ptr<crb> copy(c.copied ? crb::crbCopy(row, error) : nullptr);
        fldval* held = (copy ? *copy : row).getFieldVal(1, false);
        ASSERT_NE(held, nullptr);
        qlist* back = held->getList(false, true, false);
        ASSERT_NE(back, nullptr);
        ASSERT_TRUE(back->isSmart());
        ASSERT_EQ(back->partner()->filterCount(), 1);
        EXPECT_EQ(tokenized, c.trusted ? 1 : 0) << "trusted " << c.trusted << ", copied " << c.copied;
        EXPECT_EQ(back->partner()->getFilter(1)->tokens.empty(), !c.trusted);
    }
    setRowServices(&ROWservices::smart, LSTsmartServices{});
}

TEST_F(SmartList, DamagedStoredFormsGiveAnOrdinaryList)
{
    qlist* l = make(3);
    l->deleteRow(2);
    const std::int32_t size = l->packedSize(false);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    l->packInto(bytes.data(), false);
    // The head of the stored form holds the offset of the rows part as a big-endian number at byte
    // 4. Damage starts there, so the head stays intact.
    const std::int32_t rowsAt = static_cast<std::int32_t>(BYTEgetLongBE(bytes.data() + 4));
    // Every cut and every flipped byte of the rows part reads without harm.
    for (std::int32_t cut = rowsAt; cut < size; cut += 7) {
        int error = 0;
        std::unique_ptr<qlist> back(qlist::qlistFromData(bytes.data(), cut, false, nullptr, error));
        if (error == 0) {
            // A shortened form that is still accepted must not report more rows than the three
            // that were stored, counting the deleted one.
            EXPECT_LE(back->rowCount(), 3);
        }
    }
    for (std::int32_t at = rowsAt; at < size; ++at) {
        std::vector<unsigned char> bad = bytes;
        // Each round damages one byte of a fresh copy. The mask is not zero, so the byte really
        // differs from the stored one.
        bad[static_cast<std::size_t>(at)] ^= 0x5A;
        int error = 0;
        std::unique_ptr<qlist> back(qlist::qlistFromData(bad.data(), size, false, nullptr, error));
        // A failed reading still returns a list, which must be an ordinary one and not half smart.
        if (error != 0) {
            EXPECT_FALSE(back->isSmart());
            EXPECT_EQ(back->getKind(), LSTstandard);
        }
        // The rows are read whether or not there was an error, because a damaged status or row
        // number might show itself only when a row is fetched.
        for (std::int32_t r = 1; r <= back->rowCount(); ++r) {
            fldvalbuf v;
            back->getColVal(r, 1, 127, 0, v);
        }
    }
    delete l;
}

}  // namespace
