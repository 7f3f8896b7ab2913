// The notation of lists: the list's properties and methods, and the column, row and cell items.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "notation/errnums.h"
#include "notation/childlists.h"
#include "notation/listitems.h"
#include "notation/params.h"
#include "notation/stepitems.h"
#include "notation/tests/support.h"
#include "rows/recdef.h"
#include "rows/smartlist.h"

namespace {

RECREF noContext;

// Builds a definition whose columns are numbered from 1 in the order given. The callers pass the
// result straight to setRecordDefinition and do not free it.
recdef* defOf(std::initializer_list<std::pair<int32_t, const char*>> columns)
{
    int error = 0;
    recdef* def = RECDEFinit(error);
    int n = 0;
    for (auto [type, name] : columns) {
        ++n;
        RECDEFsetColumnType(*def, n, fftdesc{type, 0, 0});
        RECDEFsetColumnName(*def, n, str255(name));
    }
    return def;
}

void setText(fldval& v, const std::string& s)
{
    v.setCharData(STRtagInternal, s.data(), static_cast<int32_t>(s.size()), 0);
}

// A list of (name, id) rows, held in a value that a value item reaches by reference.
struct heldList {
    // The list is put into value by the constructor, and the destructor deletes root alone. Tests
    // keep using this pointer to set up rows and to check what a call through the notation did.
    qlist* list = new qlist(LSTstandard);
    fldvalbuf value;
    // Must come after value, whose address it takes. root is built from the address of this
    // pointer, so the object must not be copied or moved.
    fldval* cell = &value;
    notationitem* root = nullptr;

    explicit heldList(const std::vector<std::string>& names)
    {
        list->setRecordDefinition(defOf({{fftChar, "name"}, {fftInteger, "id"}}), true, false);
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::int32_t row = 0;
            list->addRow(&row);
            fldvalbuf v;
            setText(v, names[i]);
            list->putColVal(row, 1, v);
            // The id records a row's first position. After rows are removed, the ids that are left
            // tell which ones went.
            v.setLong(static_cast<int32_t>(i + 1));
            list->putColVal(row, 2, v);
        }
        list->unloadRow();
        value.setList(list, true, false);
        root = NOTnewValueRefItem(&cell, false);
    }
    ~heldList() { delete root; }

    // Calls the list with evaluated parameters.
    int call(int m1, int m2, std::vector<fldval*> params, fldval& result)
    {
        // Evaluated values are passed with a negative count, so one parameter gives -1. Minus zero
        // is plain 0, hence the separate constant for an empty vector.
        notationparams p(root, &noContext, params.data(), -static_cast<int32_t>(params.size()));
        if (params.empty())
            p.countField = NOTnoParams;
        // The return value is the handler's own: the tests expect 1 where the list answered and 0
        // where it left the id alone.
        return LSTlistAttribute(root, *list, m1, m2, 0, p, result);
    }
    // Reads column 1 of the rows the list counts at this moment, so rows that a smart list has
    // filtered out do not appear.
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (std::int32_t r = 1; r <= list->rowCount(); ++r) {
            fldvalbuf v;
            list->getColVal(r, 1, fftChar, 0, v);
            out.push_back(textOf(v));
        }
        return out;
    }
};

// Goes through the item's virtual call, so the item first has to find its list through its
// parents. That search is what many of the tests below are about.
int callItem(notationitem* item, int m1, std::vector<fldval*> params, fldval& result, int m2 = 0)
{
    notationparams p(item, &noContext, params.data(), -static_cast<int32_t>(params.size()));
    if (params.empty())
        p.countField = NOTnoParams;
    return item->callMethod(m1, m2, 0, p, result);
}

TEST(ListNotation, CellNames)
{
    struct cellcase {
        const char* text;
        bool ok;
        int column;
        int32_t row;
    };
    // A name needs a column from 1 to 400, in either letter case. The row part may stand before or
    // after it or be left out, which gives row 0. Repeated parts, blanks, a letter without digits
    // and a number too large to hold are refused.
    const cellcase cases[] = {
        {"C2R5", true, 2, 5},   {"r5c2", true, 2, 5},          {"c2", true, 2, 0},    {"C400R0", true, 400, 0},
        {"R5", false, 0, 0},    {"C0R1", false, 0, 0},         {"C401", false, 0, 0}, {"C2R", false, 0, 0},
        {"C2C3", false, 0, 0},  {"C2R5R6", false, 0, 0},       {"X1", false, 0, 0},   {"", false, 0, 0},
        {"C2 R5", false, 0, 0}, {"C99999999999", false, 0, 0},
    };
    for (const auto& c : cases) {
        int column = -1;
        int32_t row = -1;
        const bool ok =
            LSTparseCellName(reinterpret_cast<const unsigned char*>(c.text), int32_t(strlen(c.text)), column, row);
        EXPECT_EQ(ok, c.ok) << c.text;
        // After a refusal the column and row are not checked, so nothing is promised about them.
        if (c.ok) {
            EXPECT_EQ(column, c.column) << c.text;
            EXPECT_EQ(row, c.row) << c.text;
        }
    }
}

TEST(ListNotation, CellsByNameAndNumber)
{
    heldList h({"a", "b", "c", "d", "e"});
    // The current line differs from the row named next, so a cell that ignored its row part would
    // give 3 and not 5.
    h.list->setCurRow(3);
    fldvalbuf text, result;
    setText(text, "C2R5");
    ASSERT_EQ(h.call(40, 0, {&text}, result), 1);
    ASSERT_EQ(result.type(), fftItemRef);
    notationitem* cell = result.getItemRef(false, true);
    ASSERT_NE(dynamic_cast<LSTcellItem*>(cell), nullptr);
    // The chain is cell, then row, then the list's item. Code that walks the parents depends on
    // this row step.
    ASSERT_NE(dynamic_cast<LSTrowItem*>(cell->parent()), nullptr) << "a row item comes between";
    fldvalbuf v;
    ASSERT_EQ(callItem(cell, 0, {}, v), 1);
    EXPECT_EQ(v.getLong(), 5);

    setText(text, "c2");
    ASSERT_EQ(h.call(40, 0, {&text}, result), 1);
    callItem(result.getItemRef(false, true), 0, {}, v);
    EXPECT_EQ(v.getLong(), 3) << "no row part: the current line";
    // result is not fetched again: the same cell item is asked once more after the current line
    // moved from 3 to 4, so a missing row is kept as "current" and not as a number.
    h.list->setCurRow(4);
    callItem(result.getItemRef(false, true), 0, {}, v);
    EXPECT_EQ(v.getLong(), 4) << "taken at the time of use";

    setText(text, "R5");
    EXPECT_EQ(h.call(40, 0, {&text}, result), 0) << "a row alone names no cell";
    // Text that does not parse as a cell name is tried as a column name, again on the current
    // line, which is now 4.
    setText(text, "name");
    ASSERT_EQ(h.call(40, 0, {&text}, result), 1);
    callItem(result.getItemRef(false, true), 0, {}, v);
    EXPECT_EQ(textOf(v), "d");

    fldvalbuf n;
    // Row 0 is stored as it is and stands for the current line, just as in a cell name without a
    // row part.
    n.setLong(0);
    ASSERT_EQ(h.call(41, 0, {&n}, result), 1);
    auto* row = dynamic_cast<LSTrowItem*>(result.getItemRef(false, true));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->row(), 0);
    // The list has two columns, yet column 3 gives an item: making the item does not check the
    // number against the list.
    n.setLong(3);
    fldvalbuf cellRef;
    ASSERT_EQ(callItem(row, 41, {&n}, cellRef), 1) << "a row's 41 gives a cell";
    auto* c = dynamic_cast<LSTcellItem*>(cellRef.getItemRef(false, true));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->column(), 3);
    fldvalbuf assigned, ok;
    assigned.setLong(77);
    n.setLong(2);
    callItem(row, 41, {&n}, cellRef);
    ASSERT_EQ(callItem(cellRef.getItemRef(false, true), 9, {&assigned}, ok), 1);
    EXPECT_EQ(ok.getLong(), 1);
    fldvalbuf back;
    h.list->getColVal(4, 2, fftInteger, 0, back);
    EXPECT_EQ(back.getLong(), 77) << "assigned through the cell of the current line";
}

TEST(ListNotation, RemoveRowsAndAllSelected)
{
    heldList h({"a", "b", "c", "d"});
    fldvalbuf k, result;
    // This constant, passed in place of a row number, removes the selected rows.
    k.setConst(1065);
    ASSERT_EQ(h.call(49, 0, {&k}, result), 1);
    EXPECT_EQ(result.getBool(), fvbYes) << "no selected rows: nothing to delete, all succeeded";
    EXPECT_EQ(h.list->rowCount(), 4);
    h.list->setRowFlag(2, true, 0);
    h.list->setRowFlag(4, true, 0);
    // Rows 2 and 4 go in one call. Row 4 has moved up to 3 once row 2 is gone, so the removal must
    // not lose track of it.
    ASSERT_EQ(h.call(49, 0, {&k}, result), 1);
    EXPECT_EQ(h.names(), (std::vector<std::string>{"a", "c"}));
    fldvalbuf n;
    // Two rows are left, so row 7 does not exist. The call reports No and must leave the rows as
    // they are, which the next removal relies on.
    n.setLong(7);
    h.call(49, 0, {&n}, result);
    EXPECT_EQ(result.getBool(), fvbNo);
    n.setLong(1);
    h.call(49, 0, {&n}, result);
    EXPECT_EQ(h.names(), (std::vector<std::string>{"c"}));
}

TEST(ListNotation, ColumnRemovesDuplicatesAndAggregates)
{
    heldList h({"a", "a", "b", "a"});
    fldvalbuf n, ref, result;
    n.setLong(1);
    // The item gets a clone because it deletes its parent with itself, while h deletes root.
    auto* column = new LSTcolumnItem(1, h.root->clone());
    std::unique_ptr<notationitem> own(column);
    fldvalbuf noSort, upper;
    noSort.setBool(fvbNo, 0);
    upper.setBool(fvbNo, 0);
    // Without sorting, only neighbours are compared: a, a, b, a loses one row and keeps the last
    // a, which b separates from the first.
    ASSERT_EQ(callItem(column, 639, {&noSort, &upper}, result), 1);
    EXPECT_EQ(result.getLong(), 1);
    EXPECT_EQ(h.names(), (std::vector<std::string>{"a", "b", "a"}));

    auto* ids = new LSTcolumnItem(2, h.root->clone());
    std::unique_ptr<notationitem> ownIds(ids);
    callItem(ids, 615, {}, result);
    // The ids left are 1, 3 and 4, so the later of the two equal rows was removed. Had the first
    // one gone, the sum would be 2 + 3 + 4 = 9.
    EXPECT_EQ(result.getNum(), 1 + 3 + 4);
    callItem(ids, 617, {}, result);
    EXPECT_EQ(result.getNum(), 1);
    callItem(ids, 53, {}, result);
    EXPECT_EQ(result.getLong(), 3);
    callItem(ids, 1, {}, result);
    EXPECT_EQ(textOf(result), "id");
    callItem(ids, 25, {}, result);
    EXPECT_EQ(result.getLong(), 2);

    fldvalbuf sortFirst;
    sortFirst.setBool(fvbYes, 0);
    // Sorting first turns a, b, a into a, a, b. The equal rows are now neighbours, so one more is
    // removed.
    callItem(column, 639, {&sortFirst, &upper}, result);
    EXPECT_EQ(result.getLong(), 1);
    EXPECT_EQ(h.names(), (std::vector<std::string>{"a", "b"}));
}

TEST(ListNotation, ACellHoldingAListAnswersAsThatList)
{
    heldList h({"x", "y"});
    auto* inner = new qlist(LSTstandard);
    inner->setRecordDefinition(defOf({{fftInteger, "n"}}), true, false);
    inner->setRowCount(6, false);
    // The new definition replaces the name and id columns by a single list column. Only row 2 gets
    // a list, and row 1 keeps an empty cell for the second half of the test.
    h.list->setRecordDefinition(defOf({{fftList, "inner"}}), true, false);
    h.list->setRowCount(2, false);
    fldvalbuf v;
    v.setList(inner, true, false);
    h.list->putColVal(2, 1, v);
    h.list->unloadRow();
    LSTcellItem* cell = nullptr;
    // The arguments are column 1, then row 2. root is passed without a clone and is still deleted
    // by h, unlike the parent given to an item's constructor. chain owns the item; cell only keeps
    // its exact type.
    std::unique_ptr<notationitem> chain(cell = static_cast<LSTcellItem*>(LSTnewCellItem(*h.list, 1, 2, h.root)));
    fldvalbuf result;
    ASSERT_EQ(callItem(cell, 620, {}, result), 1);
    // The outer list has 2 rows, so 6 can only come from the inner list.
    EXPECT_EQ(result.getLong(), 6);
    std::unique_ptr<notationitem> empty(LSTnewCellItem(*h.list, 1, 1, h.root));
    EXPECT_EQ(callItem(empty.get(), 620, {}, result), 1) << "an empty cell goes to the base";
}

// What a list held in a cell leaves to the item (the count of its columns group) is answered as
// for a list variable, not dropped.
TEST(ListNotation, AListInACellCountsItsColumnsGroup)
{
    heldList h({"x"});
    heldList innerHeld({"a", "b", "c"});
    // A list of its own is filled by copying, because the one in innerHeld stays in that object's
    // value.
    auto* inner = new qlist(LSTstandard);
    ASSERT_EQ(inner->copyFrom(*innerHeld.list), 0);
    h.list->setRecordDefinition(defOf({{fftList, "inner"}}), true, false);
    h.list->setRowCount(1, false);
    fldvalbuf v;
    v.setList(inner, true, false);
    h.list->putColVal(1, 1, v);
    h.list->unloadRow();
    std::unique_ptr<notationitem> cell(LSTnewCellItem(*h.list, 1, 1, h.root));
    // Builds the path cell, columns group, count, as a caller would have resolved it. The
    // parameters name the last step, while the call itself goes to the cell with the two ids.
    std::unique_ptr<notationitem> step(NOTnewPlainItem(NOTidCount, NOTnewPlainItem(624, cell->clone())));
    notationparams p(step.get(), &noContext, nullptr, NOTnoParams);
    fldvalbuf result;
    ASSERT_EQ(cell->callMethod(624, NOTidCount, 0, p, result), 1);
    // The outer list has one column, so an answer from the wrong list would show as 1.
    EXPECT_EQ(result.getLong(), 2) << "the inner list's two columns";
}

// A cell or a column shown in a path (an error's text names the path) shows its column's name.
TEST(ListNotation, ACellOrAColumnInAPathShowsItsColumnsName)
{
    heldList h({"a", "b"});
    std::unique_ptr<notationitem> cell(LSTnewCellItem(*h.list, 2, 1, h.root));
    fldvalbuf path;
    cell->fullPath(noContext, path, true, false, true);
    const std::string text = textOf(path);
    // Guards the substr below: with a shorter text the unsigned subtraction would wrap round and
    // substr would throw.
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(text.size() - 3), ".id") << text;
    // Here the group's step is given as the parent, so the path has to show it in front of the
    // column's name.
    std::unique_ptr<notationitem> column(new LSTcolumnItem(1, NOTnewPlainItem(624, h.root->clone())));
    column->fullPath(noContext, path, true, false, true);
    const std::string columnText = textOf(path);
    ASSERT_GE(columnText.size(), 11u);
    EXPECT_EQ(columnText.substr(columnText.size() - 11), ".$cols.name") << columnText;
    // A column the group gives by name shows the group's step once, reached either way.
    fldvalbuf name, found;
    setText(name, "id");
    // The handler is called with the list's own item, so there is no group step yet and the
    // column's path must gain one.
    ASSERT_EQ(h.call(624, 40, {&name}, found), 1);
    found.getItemRef(false, true)->fullPath(noContext, path, true, false, true);
    const std::string byName = textOf(path);
    ASSERT_GE(byName.size(), 9u);
    EXPECT_EQ(byName.substr(byName.size() - 9), ".$cols.id") << byName;
    // As a call names it ($cols.$findname(...)): its own step below the group's.
    std::unique_ptr<notationitem> step(NOTnewPlainItem(40, NOTnewPlainItem(624, h.root->clone())));
    notationparams p(step.get(), &noContext, nullptr, NOTnoParams);
    fldval* one[] = {&name};
    // The parameters were built empty, so the single value is put in afterwards, and -1 marks it
    // as one evaluated value.
    p.data = one;
    p.countField = -1;
    ASSERT_EQ(LSTlistAttribute(step.get(), *h.list, 624, 40, 0, p, found), 1);
    found.getItemRef(false, true)->fullPath(noContext, path, true, false, true);
    const std::string fromStep = textOf(path);
    // The chain already holds a group step here. Comparing whole paths also catches a call step
    // left in the middle.
    EXPECT_EQ(fromStep, byName) << "no second $cols";
}

// The rows of a smart list held in a cell are that list's rows, not the rows of the list that
// holds the cell.
TEST(ListNotation, TheRowsOfASmartListInACellAnswerForThatList)
{
    heldList h({"x"});
    heldList innerHeld({"a", "b"});
    auto* inner = new qlist(LSTstandard);
    ASSERT_EQ(inner->copyFrom(*innerHeld.list), 0);
    // The list must be smart before the row is deleted. From then on a deleted row stays on record
    // and can still be asked for its status.
    ASSERT_EQ(inner->setSmart(true), 0);
    ASSERT_EQ(inner->deleteRow(1), 0);
    h.list->setRecordDefinition(defOf({{fftList, "inner"}}), true, false);
    h.list->setRowCount(1, false);
    fldvalbuf v;
    v.setList(inner, true, false);
    h.list->putColVal(1, 1, v);
    h.list->unloadRow();
    std::unique_ptr<notationitem> cell(LSTnewCellItem(*h.list, 1, 1, h.root));
    // Row 1 is counted among the smart list's own rows, below step 350, so it still names the
    // deleted row. The outer list is not smart and could not give this answer.
    LSTsmartRowItem first(1, NOTnewPlainItem(350, cell->clone()));
    fldvalbuf status, visible;
    ASSERT_EQ(callItem(&first, 356, {}, status), 1);
    bool ok = false;
    // The constant is turned into its place in the range 720 to 724, which is then compared with
    // the row status.
    EXPECT_EQ(status.getConstValue(720, 724, ok), LSTrowDeleted);
    ASSERT_EQ(callItem(&first, 357, {}, visible), 1);
    EXPECT_EQ(visible.getBool(), fvbNo);
}

// Lists nested depth levels deep, each holding the next in row 1, column 1; the last has 7 rows.
TEST(ListNotation, ChainsOfMoreThanTwentyCellsFindNoList)
{
    // 20 is the last depth that is still followed and 21 the first that is not; 1 shows the plain
    // case.
    for (int depth : {1, 20, 21}) {
        auto* deepest = new qlist(LSTstandard);
        deepest->setRecordDefinition(defOf({{fftInteger, "n"}}), true, false);
        deepest->setRowCount(7, false);
        qlist* current = deepest;
        // Works from the inside out: each pass wraps the list made so far in a new one, so current
        // ends as the outermost list.
        for (int i = 0; i < depth; ++i) {
            auto* outer = new qlist(LSTstandard);
            outer->setRecordDefinition(defOf({{fftList, "inner"}}), true, false);
            outer->setRowCount(1, false);
            fldvalbuf v;
            v.setList(current, true, false);
            outer->putColVal(1, 1, v);
            outer->unloadRow();
            current = outer;
        }
        fldvalbuf value;
        value.setList(current, true, false);
        fldval* cell = &value;
        notationitem* chain = NOTnewValueRefItem(&cell, false);
        // Each level adds a row item and a cell item. For depth 1 the chain is value item, row 1,
        // cell (1, 1), and the row item added after the loop then stands in the list held by that
        // cell.
        for (int i = 0; i < depth; ++i)
            chain = new LSTcellItem(1, 1, new LSTrowItem(1, chain));
        auto* top = new LSTrowItem(3, chain);
        qlist* found = LSTlistOfItem(top, false);
        if (depth <= LSTmaxCellDepth) {
            ASSERT_NE(found, nullptr) << depth;
            EXPECT_EQ(found->rowCount(), 7) << depth;
        } else {
            // Beyond the limit the search gives nullptr and not the list of some level on the way.
            EXPECT_EQ(found, nullptr) << depth;
        }
        // Each item deletes its parent, so this frees the whole chain. It runs while value and
        // cell, which the lowest item refers to, are still alive.
        delete top;
    }
}

// A line of a list taken as a row value is a row of that line alone; taken as a list it is the
// whole list with that line current.
TEST(ListNotation, ALineTakenAsARowHoldsThatLineAlone)
{
    heldList h({"a", "b", "c"});
    for (int asRow : {1, 0}) {
        // Fetched anew in each pass, since conv replaces the item reference in line by a list.
        fldvalbuf two, line;
        two.setLong(2);
        h.call(41, 0, {&two}, line);
        ASSERT_EQ(line.type(), fftItemRef);
        line.conv(fftList, asRow);
        qlist* got = line.getList(false, true, false);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->isRow(), asRow == 1);
        EXPECT_EQ(got->rowCount(), asRow ? 1 : 3);
        // The copied line is row 1 of its one-row list. Taken as a list it keeps its number, 2.
        // Reading at the list's own current row therefore gives "b" both times.
        EXPECT_EQ(got->curRow(), asRow ? 1 : 2);
        fldvalbuf name;
        got->getColVal(got->curRow(), 1, fftChar, 0, name);
        EXPECT_EQ(textOf(name), "b") << asRow;
    }
    EXPECT_EQ(h.list->rowCount(), 3) << "the list itself is left as it was";
}

TEST(ListNotation, PropertiesAddingAndWalkingRows)
{
    heldList h({"a", "b", "c"});
    fldvalbuf result, one, text;
    h.call(620, 0, {}, result);
    EXPECT_EQ(result.getLong(), 3);
    h.call(623, 0, {}, result);
    EXPECT_EQ(result.getLong(), 2);
    // A setting takes assignments, asked through the list's own question (11) or $canassign (10).
    for (int ask : {11, 10}) {
        h.call(622, ask, {}, result);
        EXPECT_EQ(result.getLong(), 1) << ask;
    }
    one.setLong(2);
    // Assigning to 622 moves the current line.
    h.call(622, 9, {&one}, result);
    EXPECT_EQ(h.list->curRow(), 2);
    setText(text, "z");
    fldvalbuf id;
    id.setLong(9);
    ASSERT_EQ(h.call(44, 0, {&text, &id}, result), 1);
    EXPECT_EQ(h.names(), (std::vector<std::string>{"a", "b", "c", "z"}));
    // 45 puts the new row before the one given. Only the first column gets a value here, where 44
    // above was given one for both.
    one.setLong(1);
    ASSERT_EQ(h.call(45, 0, {&one, &text}, result), 1);
    EXPECT_EQ(h.names(), (std::vector<std::string>{"z", "a", "b", "c", "z"}));
    // Row 3 is "b" after the insertion. It is the only selected row, so the search for the next
    // one after it must find nothing.
    h.list->setRowFlag(3, true, 0);
    fldvalbuf yes;
    yes.setBool(fvbYes, 0);
    // With Yes, 42 looks among the selected rows only, and it also makes the row it finds current.
    ASSERT_EQ(h.call(42, 0, {&yes}, result), 1);
    EXPECT_EQ(h.list->curRow(), 3) << "the first selected row";
    fldvalbuf from;
    from.setLong(3);
    h.call(47, 0, {&from, &yes}, result);
    EXPECT_EQ(h.list->curRow(), 0) << "no selected row after it";
    // The result is still an item reference, but an empty one. A loop has to test the item and not
    // the type.
    EXPECT_EQ(result.type(), fftItemRef);
    EXPECT_EQ(result.getItemRef(false, true), nullptr) << "no member: a walk over the rows ends";
    // The list still holds five rows; marked as a row, it answers 1 whatever it holds.
    h.list->setIsRow(true);
    h.call(620, 0, {}, result);
    EXPECT_EQ(result.getLong(), 1) << "a row has one row";
}

TEST(ListNotation, TheLineOfAListIsItsCurrentLineAndTakesNoValue)
{
    heldList h({"a", "b", "c"});
    fldvalbuf result, one;
    ASSERT_EQ(h.call(NOTidLine, 0, {}, result), 1);
    EXPECT_EQ(result.getLong(), 0) << "no current line yet";
    h.list->setCurRow(2);
    ASSERT_EQ(h.call(NOTidLine, 0, {}, result), 1);
    EXPECT_EQ(result.getLong(), 2);
    // Neither an assignment nor the question whether it takes one is the list's to answer.
    one.setLong(3);
    // The return value 0 means the list did not answer, so it is left to the caller to deal with
    // the id.
    EXPECT_EQ(h.call(NOTidLine, 9, {&one}, result), 0);
    EXPECT_EQ(h.call(NOTidLine, 10, {}, result), 0);
    EXPECT_EQ(h.list->curRow(), 2);
    h.list->setIsRow(true);
    ASSERT_EQ(h.call(NOTidLine, 0, {}, result), 1);
    // The current line is still 2, so the 1 comes from the list being a row.
    EXPECT_EQ(result.getLong(), 1) << "a row is its own line";
}

// A column, a row and a cell take the ids their handlers answer as the next step of a path.
TEST(ListNotation, ColumnsRowsAndCellsTakeTheirOwnIds)
{
    heldList h({"a"});
    // The pointers are borrowed: the unique_ptrs below own the items and outlive the table.
    struct step {
        notationitem* item;
        int id;
        bool taken;
    };
    std::unique_ptr<notationitem> column(new LSTcolumnItem(2, h.root->clone()));
    std::unique_ptr<notationitem> row(new LSTrowItem(1, h.root->clone()));
    std::unique_ptr<notationitem> cell(new LSTcellItem(2, 1, h.root->clone()));
    const step steps[] = {
        {column.get(), 615, true}, {column.get(), 639, true}, {column.get(), 507, false},
        {row.get(), 507, true},    {row.get(), 636, true},    {row.get(), 615, false},
        {cell.get(), 616, true},   {cell.get(), 1, true},
    };
    for (const step& s : steps)
        EXPECT_EQ(NOTchildPosition(s.item->children(), s.id) > 0, s.taken) << s.item->id() << " then " << s.id;
}

TEST(ListNotation, SmartListMethods)
{
    heldList h({"a", "b", "c", "d", "e"});
    fldvalbuf yes, result, n;
    yes.setBool(fvbYes, 0);
    // Id 9 with 340 assigns the smart state. The handler is called and not setSmart, so the
    // notation's own path is tested.
    ASSERT_EQ(h.call(340, 9, {&yes}, result), 1);
    EXPECT_TRUE(h.list->isSmart());
    // Removes "b". The list counts 4 rows afterwards but keeps the deleted one on record, which
    // the filter below brings back.
    n.setLong(2);
    h.call(49, 0, {&n}, result);
    h.call(620, 0, {}, result);
    EXPECT_EQ(result.getLong(), 4);
    fldvalbuf mask;
    // The mask picks rows by their status: 4 shows the deleted rows alone, and adding 1, 2 and 8
    // further down shows all of them.
    mask.setLong(4);
    h.call(349, 0, {&mask}, result);
    EXPECT_EQ(h.names(), (std::vector<std::string>{"b"}));
    fldvalbuf status;
    n.setLong(1);
    fldvalbuf rowRef;
    // In the filtered list "b" is row 1, so row numbers count the rows shown and not the places
    // they had before.
    h.call(41, 0, {&n}, rowRef);
    callItem(rowRef.getItemRef(false, true), 356, {}, status);
    bool ok = false;
    EXPECT_EQ(status.getConstValue(720, 724, ok), LSTrowDeleted);
    mask.setLong(1 | 2 | 4 | 8);
    h.call(349, 0, {&mask}, result);
    h.call(345, 0, {}, result);
    EXPECT_EQ(h.names(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    // n is still 1, so this removes "a". The list ends as b, c, d, e, which shows that after 345
    // the earlier removal of "b" no longer counts.
    h.call(49, 0, {&n}, result);
    h.call(341, 0, {}, result);
    // Five rows less the one just removed leave 4 in the partner list as well.
    EXPECT_EQ(h.list->partner()->rowCount(), 4);
    fldvalbuf level;
    level.setLong(0);
    h.call(352, 0, {&level}, result);
    EXPECT_EQ(result.getBool(), fvbNo) << "no filter level to keep";
    fldvalbuf no;
    no.setBool(fvbNo, 0);
    // Leaving the smart state keeps the rows as they stand, and the deleted "a" does not come
    // back.
    h.call(340, 9, {&no}, result);
    EXPECT_FALSE(h.list->isSmart());
    EXPECT_EQ(h.names(), (std::vector<std::string>{"b", "c", "d", "e"}));
}

TEST(ListNotation, AColumnReachedThroughTheColumnsGroupStepFindsItsList)
{
    // The path list.$cols.2.$name: the group step stands between the column and the list's item.
    heldList h({"a", "b"});
    std::unique_ptr<notationitem> column(new LSTcolumnItem(2, NOTnewPlainItem(624, h.root->clone())));
    fldvalbuf result;
    ASSERT_EQ(callItem(column.get(), 1, {}, result), 1);
    EXPECT_EQ(textOf(result), "id");
}

// A chain holding a list item is resolved again from its top when a step above was not resolved
// (a call's parameters): the item stands for itself under what the steps above it gave.
TEST(ListNotation, AListItemResolvedAgainStandsForItself)
{
    heldList h({"a", "b"});
    // The step has no parent of its own. It only lends its column number to the item made below.
    LSTcolumnItem step(2, nullptr);
    notationitem* soFar = NOTnewPlainItem(624, h.root->clone());
    int error = 0;
    str255 text;
    // soFar is passed by reference: the new item takes it as its parent and sets it to null, so
    // the test must not delete it.
    std::unique_ptr<notationitem> next(step.resolveNext(noContext, soFar, error, text));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(soFar, nullptr) << "taken over";
    EXPECT_EQ(next->kind(), LSTcolumnItemId) << "not the names group its id also names";
    fldvalbuf result;
    ASSERT_EQ(callItem(next.get(), 1, {}, result), 1);
    EXPECT_EQ(textOf(result), "id");
}

// A call names its own step: list.$first() reaches the handler with a plain item of the id below
// the list's item, list.$cols.$first() with one of the member id below the group's step. The
// items the call makes must still find the list, so that a step after the call can use them.
TEST(ListNotation, ItemsMadeByACallFindTheirListThroughTheCallsStep)
{
    heldList h({"a", "b"});
    fldvalbuf result, two;
    // Takes the step as the base of the call, where heldList::call uses the list's item. result is
    // shared, and each call overwrites it, so an item taken from it is good only until the next
    // call.
    auto callThrough = [&](notationitem* step, int m1, int m2, std::vector<fldval*> params) {
        notationparams p(step, &noContext, params.data(), -static_cast<int32_t>(params.size()));
        if (params.empty())
            p.countField = NOTnoParams;
        return LSTlistAttribute(step, *h.list, m1, m2, 0, p, result);
    };
    std::unique_ptr<notationitem> firstRow(NOTnewPlainItem(42, h.root->clone()));
    ASSERT_EQ(callThrough(firstRow.get(), 42, 0, {}), 1);
    auto* row = dynamic_cast<LSTrowItem*>(result.getItemRef(false, true));
    ASSERT_NE(row, nullptr);
    // The row's parents now include the step for id 42, and the search has to pass over it to
    // reach the list.
    EXPECT_EQ(LSTlistOfItem(row, false), h.list);

    std::unique_ptr<notationitem> member(NOTnewPlainItem(47, NOTnewPlainItem(624, h.root->clone())));
    // 47 gives the member after the one named: after column 1 comes column 2, "id".
    two.setLong(1);
    ASSERT_EQ(callThrough(member.get(), 624, 47, {&two}), 1);
    auto* column = dynamic_cast<LSTcolumnItem*>(result.getItemRef(false, true));
    ASSERT_NE(column, nullptr);
    fldvalbuf name;
    ASSERT_EQ(callItem(column, 1, {}, name), 1);
    EXPECT_EQ(textOf(name), "id");

    std::unique_ptr<notationitem> byName(NOTnewPlainItem(40, h.root->clone()));
    setText(two, "C1R2");
    ASSERT_EQ(callThrough(byName.get(), 40, 0, {&two}), 1);
    notationitem* cell = result.getItemRef(false, true);
    ASSERT_NE(cell, nullptr);
    fldvalbuf value;
    // C1R2 is the name in row 2. Reading it needs the whole chain from the cell, through the
    // call's step, up to the list.
    ASSERT_EQ(callItem(cell, 0, {}, value), 1);
    EXPECT_EQ(textOf(value), "b");
}

TEST(ListNotation, TheColumnsGroup)
{
    heldList h({"a", "b"});
    fldvalbuf result, n, name;
    // In the calls below, 624 is the columns group and the second id is what is asked of it. The
    // ids 42, 47, 44, 45 and 49 work on columns here as they do on rows without the group.
    ASSERT_EQ(h.call(624, 42, {}, result), 1);
    auto* first = dynamic_cast<LSTcolumnItem*>(result.getItemRef(false, true));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->column(), 1);
    n.setLong(1);
    h.call(624, 47, {&n}, result);
    EXPECT_EQ(dynamic_cast<LSTcolumnItem*>(result.getItemRef(false, true))->column(), 2);
    // Column 2 is the last, so the walk ends with an empty item reference, as it does for rows.
    n.setLong(2);
    h.call(624, 47, {&n}, result);
    EXPECT_EQ(result.getItemRef(false, true), nullptr) << "no column after the last";
    setText(name, "id");
    h.call(624, 40, {&name}, result);
    EXPECT_EQ(dynamic_cast<LSTcolumnItem*>(result.getItemRef(false, true))->column(), 2);

    setText(name, "extra");
    ASSERT_EQ(h.call(624, 44, {&name}, result), 1);
    EXPECT_EQ(h.list->colCnt(), 3);
    EXPECT_EQ(h.list->rowCount(), 2) << "the rows stay";
    fldvalbuf before;
    before.setLong(1);
    setText(name, "front");
    // Inserts before column 1. The order is now front, name, id, extra.
    ASSERT_EQ(h.call(624, 45, {&before, &name}, result), 1);
    ASSERT_EQ(h.list->colCnt(), 4);
    str255 text;
    h.list->getColumnName(1, 0, text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length())), "front");
    // Only the number of rows is compared, because column 1 is now "front" and no longer holds the
    // names.
    EXPECT_EQ(h.names().size(), 2u);
    fldvalbuf cell;
    h.list->getColVal(1, 2, fftChar, 0, cell);
    EXPECT_EQ(textOf(cell), "a") << "the other columns moved along with their cells";
    n.setLong(1);
    // Takes "front" out again, so name and id are back at columns 1 and 2 and must still hold "b"
    // and 2 in the second row.
    ASSERT_EQ(h.call(624, 49, {&n}, result), 1);
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_EQ(h.list->colCnt(), 3);
    ASSERT_EQ(h.list->rowCount(), 2) << "removing a column keeps the rows";
    h.list->getColVal(2, 1, fftChar, 0, cell);
    EXPECT_EQ(textOf(cell), "b") << "and the cells of the other columns";
    h.list->getColVal(2, 2, fftInteger, 0, cell);
    EXPECT_EQ(cell.getLong(), 2);
    // Three columns are left, so 9 names none. The call still answers, with No as its result.
    n.setLong(9);
    h.call(624, 49, {&n}, result);
    EXPECT_EQ(result.getBool(), fvbNo);
}

TEST(ListNotation, OldAndNewContentsOfASmartRow)
{
    heldList h({"a", "b"});
    // Has to come before the change: the smart list then keeps "b" as the old contents when "z" is
    // written.
    ASSERT_EQ(h.list->setSmart(true), 0);
    fldvalbuf v;
    setText(v, "z");
    h.list->putColVal(2, 1, v);
    h.list->unloadRow();
    fldvalbuf n, row, old, now;
    n.setLong(2);
    h.call(41, 0, {&n}, row);
    notationitem* r = row.getItemRef(false, true);
    ASSERT_EQ(callItem(r, 360, {}, old), 1);
    ASSERT_EQ(callItem(r, 361, {}, now), 1);
    // Each answer is a list of its own that holds the one row, so it is read at row 1 although the
    // row asked was 2.
    qlist* o = old.getList(false, true, false);
    qlist* c = now.getList(false, true, false);
    ASSERT_NE(o, nullptr);
    ASSERT_NE(c, nullptr);
    fldvalbuf a, b;
    o->getColVal(1, 1, fftChar, 0, a);
    c->getColVal(1, 1, fftChar, 0, b);
    EXPECT_EQ(textOf(a), "b");
    EXPECT_EQ(textOf(b), "z");
}

// A column of a smart row's old or new contents names the contents step in its path, under the
// row as it was reached, and still reads the right contents and list through it.
TEST(ListNotation, AColumnOfASmartRowsContentsShowsTheContentsStepInItsPath)
{
    heldList h({"a", "b"});
    ASSERT_EQ(h.list->setSmart(true), 0);
    fldvalbuf v;
    setText(v, "z");
    h.list->putColVal(2, 1, v);
    h.list->unloadRow();
    fldvalbuf n, row;
    n.setLong(2);
    h.call(41, 0, {&n}, row);
    // The item belongs to the value row, which must stay alive and unchanged while r is used in
    // the loop below.
    notationitem* r = row.getItemRef(false, true);
    ASSERT_NE(r, nullptr);
    // Taken once as the expected beginning of each path. The contents step must follow the row
    // exactly as it was reached.
    fldvalbuf rowPath;
    r->fullPath(noContext, rowPath, true, false, true);
    struct contentsCase {
        int id;
        const char* column;  // by name, or nullptr for column 1 by number
        const char* step;
        const char* value;
    };
    // The last case asks by number, and its path still shows the column's name.
    const contentsCase cases[] = {
        {360, "name", ".$oldcontents.name", "b"},
        {361, "name", ".$newcontents.name", "z"},
        {361, nullptr, ".$newcontents.name", "z"},
    };
    for (const auto& c : cases) {
        fldvalbuf which, column;
        if (c.column)
            setText(which, c.column);
        else
            which.setLong(1);
        // With a parameter, 360 and 361 give an item for one column. Without one, as in the test
        // before, they give the whole row as a list.
        ASSERT_EQ(callItem(r, c.id, {&which}, column), 1) << c.step;
        notationitem* item = column.getItemRef(false, true);
        ASSERT_NE(item, nullptr) << c.step;
        fldvalbuf path, value;
        item->fullPath(noContext, path, true, false, true);
        EXPECT_EQ(textOf(path), textOf(rowPath) + c.step);
        // Reading the value goes back through the contents step, so a column that lost it would
        // read the current row and give "z" for the old contents too.
        ASSERT_EQ(callItem(item, NOTidValue, {}, value), 1) << c.step;
        EXPECT_EQ(textOf(value), c.value) << c.step;
    }
}

}  // namespace
