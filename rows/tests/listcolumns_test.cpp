// List columns and their sources, the list handle, and the list-building steps.
#include <functional>
#include <string>
#include <vector>

#include "rows/lsthandle.h"
#include "rows/tests/listfixture.h"

namespace {

class ListColumns : public ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        setRowServices(&ROWservices::sources, fakeRefServices());
    }
    // Folds two results into one number: the column that was defined, or the error code negated.
    // Passing column 0 lets defineColumn choose, either the column that already has this source or
    // a new one at the end.
    static int define(qlist& l, fftdesc t, const FVALREF* ref = nullptr, bool keepRows = false, int column = 0)
    {
        int e = l.defineColumn(column, ref, &t, nullptr, nullptr, keepRows);
        return e == 0 ? column : -e;
    }
};

TEST_F(ListColumns, FourHundredColumnsAtMost)
{
    qlist l;
    for (int c = 1; c <= 400; ++c)
        ASSERT_EQ(define(l, fftdesc{fftInteger, 0, 0}), c);
    // The rows are made after the last column, since each definition above clears them. Finding 3
    // afterwards shows that the refused column was turned away before any clearing.
    l.setRowCount(3, false);
    EXPECT_EQ(define(l, fftdesc{fftInteger, 0, 0}), -1) << "the 401st is refused";
    EXPECT_EQ(l.colCnt(), 400);
    EXPECT_EQ(l.rowCount(), 3) << "a refused column changes nothing";
    fftdesc t;
    l.getColumnType(401, t);
    EXPECT_EQ(t.type, fftNumber) << "pseudo-columns read as numbers";
    l.getColumnType(406, t);
    EXPECT_EQ(t.type, fftEmpty);
    lsthandle h(&l);
    // Through the handle a refused column answers 0, which is no column number, and not a negative
    // error.
    EXPECT_EQ(h.addCol(nullptr, fftdesc{fftChar, 0, 10}), 0);
}

TEST_F(ListColumns, TypeRules)
{
    qlist standard;
    define(standard, fftdesc{fftSequence, 0, 0});
    fftdesc t;
    standard.getColumnType(1, t);
    EXPECT_EQ(t.type, fftInteger) << "a sequence column becomes an integer column";

    // A fixed list limits what its columns can hold: text is cut to 255, a list column turns into
    // text of length 0, and a binary column of 100 keeps its length.
    qlist fixed(LSTfixed);
    define(fixed, fftdesc{fftChar, 0, 300});
    define(fixed, fftdesc{fftList, 0, 0});
    define(fixed, fftdesc{fftBinary, 0, 100});
    fixed.getColumnType(1, t);
    EXPECT_EQ(t.length, 255);
    fixed.getColumnType(2, t);
    EXPECT_EQ(t.type, fftChar);
    EXPECT_EQ(t.length, 0);
    fixed.getColumnType(3, t);
    EXPECT_EQ(t.length, 100);

    // Turning a standard list fixed applies the same rule.
    qlist later;
    define(later, fftdesc{fftPicture, 0, 0});
    define(later, fftdesc{fftChar, 0, 1000});
    // The columns were defined under the standard rules, so the change of kind has to go back over
    // them.
    later.setKind(LSTfixedLayout);
    later.getColumnType(1, t);
    EXPECT_EQ(t.type, fftChar);
    later.getColumnType(2, t);
    EXPECT_EQ(t.length, 255);
}

TEST_F(ListColumns, DefiningClearsRowsUnlessKept)
{
    qlist l;
    define(l, fftdesc{fftInteger, 0, 0});
    l.setRowCount(3, false);
    // The last argument keeps the rows, so the three existing rows gain the new column.
    define(l, fftdesc{fftChar, 0, 0}, nullptr, true);
    EXPECT_EQ(l.rowCount(), 3);
    EXPECT_EQ(l.colCnt(), 2);
    define(l, fftdesc{fftChar, 0, 0});
    EXPECT_EQ(l.rowCount(), 0);
    l.setRowCount(2, false);
    EXPECT_EQ(l.removeColumn(1), 0);
    EXPECT_EQ(l.rowCount(), 0) << "removing a column clears the rows";
    EXPECT_EQ(l.colCnt(), 2);
    // Two columns are left, so there is no column 5, and the answer is 1 for failure.
    EXPECT_EQ(l.removeColumn(5), 1);
}

TEST_F(ListColumns, SourcesFindTheirColumns)
{
    fldvalbuf a, b;
    a.setLong(10);
    b.setChar(str255("bee"), 0);
    // The flag after the name says whether the reference lasts. The third one does not, and its
    // name has a '?' in it; both have an effect below.
    fakeref ra{126, 1, "alpha", true, &a}, rb{126, 2, "beta", true, &b}, notLasting{127, 5, "tmp?", false, &a};
    qlist l;
    EXPECT_EQ(define(l, fftdesc{fftInteger, 0, 0}, asRef(ra)), 1);
    EXPECT_EQ(define(l, fftdesc{fftChar, 0, 0}, asRef(rb)), 2);
    EXPECT_EQ(define(l, fftdesc{fftInteger, 0, 0}, asRef(notLasting)), 3);
    str255 name;
    l.getColumnName(1, 0, name);
    EXPECT_EQ(name.length(), 5);
    l.getColumnName(3, 0, name);
    EXPECT_TRUE(name.isEmpty()) << "a produced name with '?' gives an unnamed column";
    EXPECT_EQ(l.findColumnByRef(*asRef(rb), false), 2);
    EXPECT_EQ(l.findColumnByRef(*asRef(notLasting), false), 0) << "a passing reference is no source";
    // The source already belongs to column 2, so that column changes from text to number and no
    // fourth one is added.
    EXPECT_EQ(define(l, fftdesc{fftNumber, 24, 0}, asRef(rb)), 2) << "an existing source's column is redefined";
    EXPECT_EQ(l.colCnt(), 3);
    // "#L" names the current line, which is answered by the first pseudo-column after the 400 real
    // ones.
    fakeref line{100, 102, "#L"};
    EXPECT_EQ(l.findColumnByRef(*asRef(line), false), 401);

    // Rows to variables and back.
    l.setRowCount(2, false);
    fldvalbuf v;
    v.setLong(77);
    l.putColVal(2, 1, v);
    EXPECT_EQ(l.rowToVariables(nullptr, 2, nullptr, 0, 0), 0);
    EXPECT_EQ(a.getLong(), 77);
    // Row 0 is no row: the call answers 1 and still has an effect, because the variables are
    // emptied.
    EXPECT_EQ(l.rowToVariables(nullptr, 0, nullptr, 0, 0), 1);
    EXPECT_TRUE(a.isEmpty()) << "row 0 empties the variables";
    a.setLong(5);
    // The variable behind column 2 now holds a number, matching the column's new type, and 2.5
    // comes back unrounded.
    b.setNum(2.5, 255);
    EXPECT_EQ(l.variablesToRow(nullptr, 1, nullptr, 0, 0), 0);
    l.getColVal(1, 2, fftNumber, 24, v);
    EXPECT_EQ(v.getNum(), 2.5);
    // The list has two rows. Unlike a column, a missing row is not added, and the call answers 1.
    EXPECT_EQ(l.variablesToRow(nullptr, 3, nullptr, 0, 0), 1);
}

// A column made from a local variable stands for that variable only while its method call runs;
// in any other call (one it was handed to, or after its call ended) the running call's local of
// the source's name stands in, and the other call's variable is never touched.
TEST_F(ListColumns, LocalSourcesBelongToTheirMethodCall)
{
    // The trailing number in each name is the method call the variable belongs to; shared belongs
    // to none.
    fldvalbuf name7, qty7, shared, name9, other9;
    fakeref n7{127, 1, "lName", true, &name7, 7}, q7{127, 2, "lQty", true, &qty7, 7};
    fakeref iv{126, 1, "iShared", true, &shared};
    // Call 9's locals have the same numbers, 1 and 2, as those of call 7, but the second has
    // another name. Matching by number would put the quantity into lOther, which the test checks
    // stays empty.
    std::vector<fakeref> locals9{{127, 1, "lName", true, &name9, 9}, {127, 2, "lOther", true, &other9, 9}};
    LSTrefServices rs = fakeRefServices();
    // Looks a name up among the locals of the running call. The context points to a call number,
    // and any call but 9, or none at all, finds nothing. What it returns is a new copy, so the
    // entries in the vector stay as they are.
    rs.findMethodVariable = [&locals9](void* context, const strxxx& name) -> FVALREF* {
        if (!context || *static_cast<std::uint32_t*>(context) != 9)
            return nullptr;
        for (fakeref& r : locals9)
            if (name.compare(str255(r.name.c_str()), true) == 0)
                return asRef(*new fakeref(r));
        return nullptr;
    };
    setRowServices(&ROWservices::sources, rs);

    qlist l;
    ASSERT_EQ(define(l, fftdesc{fftChar, 0, 30}, asRef(n7)), 1);
    ASSERT_EQ(define(l, fftdesc{fftInteger, 0, 0}, asRef(q7)), 2);
    ASSERT_EQ(define(l, fftdesc{fftInteger, 0, 0}, asRef(iv)), 3);
    for (int c = 1; c <= 3; ++c)
        l.setColumnSource(c, asRef(c == 1 ? n7 : c == 2 ? q7 : iv), false);
    l.setRowCount(1, false);
    fldvalbuf v;
    v.setChar(str255("Widget"), 0);
    l.putColVal(1, 1, v);
    v.setLong(3);
    l.putColVal(1, 2, v);
    v.setLong(8);
    l.putColVal(1, 3, v);

    // The call numbers are variables because the context is passed as a pointer to one.
    std::uint32_t call7 = 7, call9 = 9, call11 = 11;
    // Call 7 is the call the sources came from, so its own variables are filled directly.
    EXPECT_EQ(l.rowToVariables(&call7, 1, nullptr, 0, 0), 0);
    EXPECT_EQ(cellText(name7), "Widget");
    EXPECT_EQ(qty7.getLong(), 3);
    EXPECT_TRUE(name9.isEmpty());

    // Marker values, different from what the row holds, so that a write to call 7's variables
    // would show.
    name7.setChar(str255("mine"), 0);
    qty7.setLong(-1);
    shared.setLong(0);
    // The copy takes over the column sources and the call they belong to, so it must behave
    // exactly as the original does.
    qlist copy;
    ASSERT_EQ(copy.copyFrom(l), 0);
    for (qlist* list : {&l, &copy}) {
        // Emptied on every pass; otherwise the second list would pass on the value the first one
        // wrote.
        name9.setEmpty(fftChar, 0);
        EXPECT_EQ(list->rowToVariables(&call9, 1, nullptr, 0, 0), 0);
        EXPECT_EQ(cellText(name9), "Widget") << "the running call's local of that name";
        EXPECT_TRUE(other9.isEmpty()) << "a local of another name is not a column";
        EXPECT_EQ(cellText(name7), "mine") << "the defining call's variable is left alone";
        EXPECT_EQ(qty7.getLong(), -1);
        EXPECT_EQ(shared.getLong(), 8) << "a variable that outlives calls stays the source";
    }

    // Back from the running call's variables: a column it has no variable for becomes empty.
    name9.setChar(str255("Sprocket"), 0);
    // Column 2 comes from lQty, which call 9 does not have. The column is emptied, not left at 3,
    // and an empty integer reads as 0.
    EXPECT_EQ(l.variablesToRow(&call9, 1, nullptr, 0, 0), 0);
    l.getColVal(1, 1, fftChar, 0, v);
    EXPECT_EQ(cellText(v), "Sprocket");
    l.getColVal(1, 2, fftInteger, 0, v);
    EXPECT_EQ(v.getLong(), 0);

    // A call without a variable of the name (or no call at all) copies nothing for that column.
    name7.setChar(str255("mine"), 0);
    // Call 11 has no variables to offer and the null context stands for no call. Both copies
    // succeed and leave "mine" in place.
    EXPECT_EQ(l.rowToVariables(&call11, 1, nullptr, 0, 0), 0);
    EXPECT_EQ(l.rowToVariables(nullptr, 1, nullptr, 0, 0), 0);
    EXPECT_EQ(cellText(name7), "mine");
}

// Rows assigned by name between lists made from the locals of two calls: the same local numbers
// (what a later call at an ended call's address would also give) are different variables, so the
// columns pair up by their names.
TEST_F(ListColumns, RowsByNameMatchLocalsOfAnotherCallByName)
{
    // The two lists have their columns in opposite order, while local number 1 is column 1 in
    // both. Pairing by number would give "Widget" in column 1 of the target; pairing by name
    // crosses the values over.
    fldvalbuf a, b, c, d;
    fakeref name7{127, 1, "lName", true, &a, 7}, qty7{127, 2, "lQty", true, &b, 7};
    fakeref qty9{127, 1, "lQty", true, &c, 9}, name9{127, 2, "lName", true, &d, 9};
    qlist from, to;
    for (auto [list, refs] : {std::pair{&from, std::pair{&name7, &qty7}}, std::pair{&to, std::pair{&qty9, &name9}}}) {
        ASSERT_EQ(define(*list, fftdesc{fftChar, 0, 30}, asRef(*refs.first)), 1);
        ASSERT_EQ(define(*list, fftdesc{fftChar, 0, 30}, asRef(*refs.second)), 2);
        list->setColumnSource(1, asRef(*refs.first), false);
        list->setColumnSource(2, asRef(*refs.second), false);
        list->setRowCount(1, false);
    }
    fldvalbuf v;
    v.setChar(str255("Widget"), 0);
    from.putColVal(1, 1, v);
    v.setChar(str255("3"), 0);
    from.putColVal(1, 2, v);
    // The first argument asks for matching by name; the numbers are the target row and the source
    // row.
    ASSERT_EQ(to.assignRowFrom(true, 1, from, 1), 0);
    to.getColVal(1, 2, fftChar, 0, v);
    EXPECT_EQ(cellText(v), "Widget");
    to.getColVal(1, 1, fftChar, 0, v);
    EXPECT_EQ(cellText(v), "3");
}

TEST_F(ListColumns, ReshapingMovesCellsWithTheirColumns)
{
    qlist l;
    for (int c = 1; c <= 3; ++c)
        define(l, fftdesc{fftInteger, 0, 0});
    l.setRowCount(4, false);
    for (std::int32_t r = 1; r <= 4; ++r)
        for (int c = 1; c <= 3; ++c) {
            fldvalbuf v;
            // A cell's value tells where it came from: 43 is row 4, column 3.
            v.setLong(r * 10 + c);
            l.putColVal(r, c, v);
        }
    l.setRowFlag(3, true, 0);
    std::int32_t length = 0;
    const unsigned char* before = l.rowImage(2, length);
    // The bytes are copied out because rowImage points into the list; keeping the pointer could
    // end up comparing the row with itself.
    std::string image(reinterpret_cast<const char*>(before), static_cast<std::size_t>(length));
    const std::int16_t same[] = {1, 2, 3};
    EXPECT_EQ(l.reshapeColumns(3, same), 0);
    const unsigned char* after = l.rowImage(2, length);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(after), static_cast<std::size_t>(length)), image)
        << "the same columns in the same order leave the rows alone";

    // Entry n names the old column that becomes column n. Old column 3 comes first, old column 1
    // second, and column 2 is dropped, so row 4 reads 43, 41.
    const std::int16_t swapped[] = {3, 1};
    EXPECT_EQ(l.reshapeColumns(2, swapped), 0);
    EXPECT_EQ(l.colCnt(), 2);
    fldvalbuf v;
    l.getColVal(4, 1, fftInteger, 0, v);
    EXPECT_EQ(v.getLong(), 43);
    l.getColVal(4, 2, fftInteger, 0, v);
    EXPECT_EQ(v.getLong(), 41);
    EXPECT_TRUE(l.getRowFlag(3, 0)) << "flags stay with their rows";
}

TEST_F(ListColumns, BuildingListsFromValues)
{
    fldvalbuf target, value;
    value.setChar(str255("abc"), 0);
    // The target starts out empty, and the first value turns it into a row with one column. Later
    // values add columns to that same row.
    EXPECT_EQ(qlist::appendValueColumn(target, value, nullptr, true, false), 0);
    value.setLong(12);
    EXPECT_EQ(qlist::appendValueColumn(target, value, nullptr, false, false), 0);
    qlist* row = target.getList(false, true, false);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isRow());
    EXPECT_EQ(row->colCnt(), 2);
    str255 name;
    // No name was passed, so the column is named after its number.
    row->getColumnName(2, 0, name);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.chars()), name.length()), "C2");
    fftdesc t;
    row->getColumnType(1, t);
    EXPECT_EQ(t.length, RECDEFmaxLength);
    fldvalbuf cell;
    row->getColVal(1, 1, fftChar, 0, cell);
    EXPECT_EQ(cellText(cell), "abc") << "the first value survives the second column";

    fldvalbuf more;
    more.setList(row, false, true);
    // A row joined with a row becomes an ordinary list: one line of its own and one appended, so
    // it no longer counts as a row.
    EXPECT_EQ(qlist::appendRowsFrom(target, more, false), 0);
    qlist* list = target.getList(false, true, false);
    EXPECT_FALSE(list->isRow());
    EXPECT_EQ(list->rowCount(), 2);
    fldvalbuf none;
    EXPECT_EQ(qlist::appendRowsFrom(target, none, false), 0);
    EXPECT_EQ(list->rowCount(), 3) << "a missing list appends one empty row";
}

TEST_F(ListColumns, HandleWithoutAListAnswersQuietly)
{
    lsthandle h;
    EXPECT_EQ(h.rowCnt(), 0);
    EXPECT_EQ(h.getKind(), LSTstandard);
    EXPECT_EQ(h.setCurRow(1), 1);
    // The failure is negative here because a positive answer would be the number of the inserted
    // row.
    EXPECT_EQ(h.insertRow(1, nullptr, 0), -1);
    fldvalbuf v;
    // A failed read still sets the value, as an empty one of the type asked for, so nothing left
    // over from before can be taken for a result.
    h.getColVal(1, 1, fftInteger, 0, v);
    EXPECT_EQ(v.type(), fftInteger);
    EXPECT_TRUE(v.isEmpty());
    EXPECT_EQ(h.packedSize(), 0);

    ASSERT_EQ(h.define(LSTstandard), 0);
    lsthandle other = h;  // copies the pointer
    // Both handles pointed at the same list. The other one is not told, so it has to notice by
    // itself that the list is gone, and answers from then on as if it had none.
    h.free();
    EXPECT_EQ(other.rowCnt(), 0) << "a handle whose list was freed elsewhere";
    EXPECT_EQ(other.deleteRow(1), 1);
    EXPECT_EQ(other.list(), nullptr);
}

TEST_F(ListColumns, HandleForwardsToItsList)
{
    lsthandle h;
    h.define(LSTstandard);
    h.addCol(nullptr, fftdesc{fftInteger, 0, 0});
    // Marked as a row, the list answers as though it had one line, although none has been added.
    h.list()->setIsRow(true);
    EXPECT_EQ(h.rowCnt(), 1) << "a row answers 1 before its row exists";
    EXPECT_EQ(h.maxRows(), 1);
    EXPECT_EQ(h.getCurRow(), 1);
    h.list()->setIsRow(false);
    h.setRowCount(2);
    // Rows count from 1, so both 0 and 3 fall outside a list of two rows and neither call removes
    // anything.
    EXPECT_EQ(h.deleteRow(0), 1);
    EXPECT_EQ(h.deleteRow(3), 1);
    EXPECT_EQ(h.rowCnt(), 2);
    // The limit equals the present row count, so the insertion is refused with an error; with the
    // limit at 5 it goes through and answers the new row's number, 1.
    h.setMaxRows(2);
    EXPECT_EQ(h.insertRow(1, nullptr, 0), -8187);
    h.setMaxRows(5);
    EXPECT_EQ(h.insertRow(1, nullptr, 0), 1);
    EXPECT_TRUE(h.isChanged());
    h.clearChanged();
    EXPECT_FALSE(h.isChanged());

    lsthandle copy;
    EXPECT_EQ(copy.copyFrom(h), 0);
    EXPECT_NE(copy.list(), h.list());
    EXPECT_EQ(copy.rowCnt(), 3);
    // This second handle shares the copy's list, so copyFrom is given its own target as the
    // source. Clearing the target first would lose the rows.
    lsthandle same(copy.list());
    EXPECT_EQ(copy.copyFrom(same), 0);
    EXPECT_EQ(copy.rowCnt(), 3) << "a list copied onto itself keeps its rows";
    EXPECT_EQ(copy.colCnt(), 1);
    lsthandle empty;
    // The contents change places, not the handles: the new list gets the column and three rows,
    // and the old one is left with none.
    EXPECT_EQ(empty.swapContents(copy), 0) << "a missing list is made first";
    EXPECT_EQ(empty.rowCnt(), 3);
    EXPECT_EQ(copy.rowCnt(), 0);
    // Three separate lists are freed, each through one handle. The handle named same shares the
    // list of copy and must not free it again.
    h.free();
    copy.free();
    empty.free();
}

TEST_F(ListColumns, BindingToAVariablesList)
{
    fldvalbuf variable;
    variable.setEmpty(fftList, 0);
    fakeref listVar{126, 3, "lv", true, &variable};
    fakeref task{125, 2, "none"};
    lsthandle h;
    // The list is made inside the variable, and the handle points to that very object, so changes
    // through the handle are changes to the variable's value.
    h.defineFromRef(*asRef(listVar), nullptr);
    ASSERT_NE(h.list(), nullptr) << "a list value without a list gets one";
    EXPECT_EQ(variable.getList(false, true, false), h.list());
    // This reference has no value behind it, so the handle lets go of its list and ends up with
    // none.
    h.defineFromRef(*asRef(task), nullptr);
    EXPECT_EQ(h.list(), nullptr);
}

}  // namespace

// Whoever keeps a column number found by name (a calculation bound to a cell) asks whether the
// columns changed since: every change of the columns says so, and cells and rows do not.
TEST_F(ListColumns, EveryChangeOfTheColumnsIsCountedAndNothingElse)
{
    auto fresh = [this](qlist& l) {
        l.clearDefinition();
        define(l, fftdesc{fftInteger, 0, 0});
        define(l, fftdesc{fftInteger, 0, 0});
        l.setRowCount(2, false);
    };
    const str255 renamed("other", STRtagInternal);
    const std::int16_t swapped[] = {2, 1};
    struct change {
        const char* what;
        std::function<void(qlist&)> make;
        bool counted;
    };
    const change changes[] = {
        {"a column added", [&](qlist& l) { define(l, fftdesc{fftChar, 0, 10}); }, true},
        {"a column removed", [](qlist& l) { l.removeColumn(1); }, true},
        {"the columns reordered", [&](qlist& l) { l.reshapeColumns(2, swapped); }, true},
        {"a column renamed", [&](qlist& l) { l.setColumnTypeAndName(1, nullptr, &renamed); }, true},
        {"the definition cleared", [](qlist& l) { l.clearDefinition(); }, true},
        {"a new definition", [](qlist& l) { l.setRecordDefinition(makeDef({{fftInteger}}), true, false); }, true},
        {"defined again", [](qlist& l) { l.redefine(LSTstandard); }, true},
        {"copied from another list",
         [](qlist& l) {
             // The other list ends with this function, so what is copied must not depend on it
             // afterwards.
             qlist other;
             other.setRecordDefinition(makeDef({{fftNumber, 24}}), true, false);
             l.copyFrom(other);
         },
         true},
        {"a cell written",
         [](qlist& l) {
             fldvalbuf v;
             v.setLong(7);
             l.putColVal(1, 2, v);
         },
         false},
        {"a row added", [](qlist& l) { l.addRow(); }, false},
        {"the current line moved", [](qlist& l) { l.setCurRow(2); }, false},
        {"the rows cleared", [](qlist& l) { l.clearAllRows(); }, false},
    };
    for (const change& c : changes) {
        qlist l;
        fresh(l);
        // Read after the setup, which itself changes the columns and would otherwise make every
        // case look counted.
        const std::uint32_t before = l.definitionChanges();
        c.make(l);
        // The check is that the number differs, not by how much, so a change may count more than
        // once.
        EXPECT_EQ(l.definitionChanges() != before, c.counted) << c.what;
    }
}
