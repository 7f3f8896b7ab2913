// The list notation's define methods, table instance and property object calls, the column
// item's type, source and position properties, and what a cell answers by what it holds.
#include <memory>
#include <string>
#include <vector>

#include "calc/calcbuf.h"
#include "calc/services.h"
#include "datafile/services.h"
#include "notation/tests/listfixture.h"
#include "notation/variableitem.h"
#include "rows/services.h"

namespace {

// Just its address is used, as a recognisable stand for a table instance; the number in it is
// never read.
int fakeInstance = 0;

TEST(ListDefine, DefineFromParametersAndFromAnotherList)
{
    notedList h({"a", "b"});
    // Made smart first, so that the define has something to undo: it must leave an ordinary list
    // without rows.
    h.list->setSmart(true);
    fldvalbuf first, second, result;
    textValue(first, "first");
    textValue(second, "second");
    ASSERT_EQ(h.call(626, 0, {&first, &second}, result), 1);
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_FALSE(h.list->isSmart());
    EXPECT_EQ(h.list->rowCount(), 0) << "the rows go with the old definition";
    ASSERT_EQ(h.list->colCnt(), 2);
    EXPECT_EQ(h.columnName(1), "first");
    fftdesc type;
    h.list->getColumnType(2, type);
    EXPECT_EQ(type.type, fftChar);
    EXPECT_EQ(type.length, RECDEFmaxLength);

    // 629: kind, columns and names of the other list, and a copy of its table instance.
    notedList other({"x"});
    other.list->setKind(LSTfixedLayout);
    int copies = 0;
    // The stub counts its calls and returns the same fake address, so the test can see both that a
    // copy was asked for once and that its result became the new owner.
    LSTinstanceServices is;
    is.copyTableInstance = [&](qlist&, void*) -> void* {
        ++copies;
        return &fakeInstance;
    };
    const ROWservices saved = ROWserviceTable();
    ROWservices rows = saved;
    rows.instances = is;
    ROWsetServices(rows);
    other.list->setOwner(&fakeInstance);
    fldvalbuf source;
    // The list is lent, not given: with false the value does not own it, and other still frees it.
    source.setList(other.list, false, false);
    ASSERT_EQ(h.call(629, 0, {&source}, result), 1);
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_EQ(h.list->getKind(), LSTfixedLayout);
    // The first define had renamed the columns to first and second, so these names can only have
    // come from the other list.
    EXPECT_EQ(h.columnName(1), "name");
    EXPECT_EQ(h.columnName(2), "id");
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(h.list->getOwner(), &fakeInstance);
    // Both lists let go of the fake owner while the stub services are still registered, so neither
    // is destroyed holding an address that is no real instance.
    h.list->setOwner(nullptr);
    other.list->setOwner(nullptr);
    ROWsetServices(saved);

    fldvalbuf self;
    // Source and target are the same list here, so clearing the target first would also lose what
    // is to be copied.
    self.setList(h.list, false, false);
    ASSERT_EQ(h.call(629, 0, {&self}, result), 1);
    EXPECT_EQ(result.getBool(), fvbYes) << "from itself: nothing to do";
    EXPECT_EQ(h.list->colCnt(), 2);
    fldvalbuf none;
    // A refused parameter must leave the existing definition alone, hence the column count after
    // it.
    numberValue(none, 3);
    h.call(629, 0, {&none}, result);
    EXPECT_EQ(result.getBool(), fvbNo) << "a number is no list";
    EXPECT_EQ(h.list->colCnt(), 2);
}

TEST(ListDefine, TableInstanceAnswersItsIdsFirst)
{
    struct asked {
        int column, m1, m2;
    };
    std::vector<asked> calls;
    NOTservices s = NOTserviceTable();
    // Records each call before deciding, so calls that are not answered are seen as well. It
    // answers four ids with 77, a number the list itself would not give here, and leaves the
    // others by returning false.
    s.tableInstanceCall = [&](void* instance, qlist&, int column, int m1, int m2, int, notationparams&,
                              fldval& result) {
        EXPECT_EQ(instance, &fakeInstance);
        calls.push_back({column, m1, m2});
        if (m1 == 620 || m1 == 20 || m1 == 911 || m1 == 40) {
            result.setLong(77);
            return true;
        }
        return false;
    };
    bool defined = false;
    s.defineFromTableClass = [&](qlist&, const RECREF&, fldval& cls, notationparams& params, int first) {
        // Parameter 1 is the class name, so the class's own parameters start at 2, while the count
        // still covers both.
        defined = textOf(cls) == "lib.orders" && first == 2 && params.count() == 2;
        return defined;
    };
    scopedNotationServices registered(s);
    notedList h({"a", "b", "c"});
    fldvalbuf result;
    // Without an owner the stub must not be reached at all; the empty record further down confirms
    // it for 620 and 20 alike.
    h.call(620, 0, {}, result);
    EXPECT_EQ(result.getLong(), 3) << "no table instance: the list answers";
    EXPECT_EQ(h.call(20, 0, {}, result), 0) << "20 and 28 belong to the table instance";
    EXPECT_TRUE(calls.empty());

    h.list->setOwner(&fakeInstance);
    h.call(620, 0, {}, result);
    EXPECT_EQ(result.getLong(), 77);
    EXPECT_EQ(h.call(20, 0, {}, result), 1);
    // The instance declines 28 and the list does not take it over, so the answer is 0. Compare
    // 623, which the instance also declines but the list then answers with its two columns.
    EXPECT_EQ(h.call(28, 0, {}, result), 0);
    h.call(623, 0, {}, result);
    EXPECT_EQ(result.getLong(), 2) << "an id the instance does not answer goes on to the list";
    fldvalbuf unknown;
    textValue(unknown, "nosuch");
    // A name that matches no column is passed on under the same id 40, which the stub answers; a
    // known column name would not show this.
    EXPECT_EQ(h.call(40, 0, {&unknown}, result), 1) << "a name no column has goes to the instance";
    EXPECT_EQ(result.getLong(), 77);
    LSTcolumnItem column(2, h.root->clone());
    callListItem(&column, 911, {}, result);
    EXPECT_EQ(result.getLong(), 77);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().column, 2) << "column attributes name their column";
    fldvalbuf moveTo;
    numberValue(moveTo, 1);
    // The closing 9 makes the call an assignment to property 25, the column's position. The owner
    // is still set at this point, and that alone is why the move is refused.
    callListItem(&column, 25, {&moveTo}, result, 9);
    EXPECT_EQ(result.getBool(), fvbNo) << "columns of a table instance's list do not move";
    h.list->setOwner(nullptr);

    fldvalbuf cls, param;
    textValue(cls, "lib.orders");
    numberValue(param, 5);
    // Runs after the owner is gone, so the definition comes through the class service and not from
    // the instance.
    ASSERT_EQ(h.call(628, 0, {&cls, &param}, result), 1);
    EXPECT_TRUE(defined);
    EXPECT_EQ(result.getBool(), fvbYes);
}

TEST(ListDefine, PropertyObjectTakesTenAndUnknownIdsWhenAsked)
{
    std::vector<std::pair<int, std::int32_t>> calls;
    const DMservices saved = DMserviceTable();
    DMservices dm = saved;
    // Notes the list's current line at the moment of the call, which is the one way to see that
    // the row was made current just for that time. Returning 0 reports success, and the result
    // carries the parameter count.
    dm.listPropertyCall = [&](qlist& list, int method, fldval*, int count, fldval& result) {
        calls.emplace_back(method, list.curRow());
        result.setLong(count);
        return 0;
    };
    DMsetServices(dm);
    notedList h({"a", "b", "c"});
    fldvalbuf row, result, p, two;
    numberValue(p, 1);
    numberValue(two, 2);
    h.call(41, 0, {&two}, row);
    // The item belongs to the value row, so row must not be filled again while second is in use.
    notationitem* second = row.getItemRef(false, true);
    ASSERT_EQ(callListItem(second, 610, {&p}, result), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, 610);
    EXPECT_EQ(calls[0].second, 2) << "the row is current while the object runs";
    EXPECT_EQ(result.getLong(), 1);
    EXPECT_EQ(h.list->curRow(), 0) << "and the current line comes back";
    // The base answers 1 with the flag off, so the return value cannot tell the two paths apart;
    // the number of recorded calls does.
    EXPECT_EQ(callListItem(second, 4321, {}, result), 1) << "unknown ids go to the base";
    EXPECT_EQ(calls.size(), 1u) << "only when the list asks for its property object";
    // The same id on the same item now reaches the object, so the flag alone makes the difference.
    h.list->setPropertyObjectFlag(true);
    callListItem(second, 4321, {}, result);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].first, 4321);
    DMsetServices(saved);
}

TEST(ListDefine, VariablesToRowFillsTheRowsColumns)
{
    notedList h({"a", "b"});
    fldvalbuf row, result, name, id, two, five;
    textValue(name, "z");
    numberValue(id, 42);
    numberValue(two, 2);
    numberValue(five, 5);
    h.call(41, 0, {&two}, row);
    // Parameters go to columns by position: the first, "z", to the name column and the second, 42,
    // to the id column. Row 1 must stay as it was.
    ASSERT_EQ(callListItem(row.getItemRef(false, true), 637, {&name, &id}, result), 1);
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_EQ(h.names(), (std::vector<std::string>{"a", "z"}));
    fldvalbuf v;
    h.list->getColVal(2, 2, fftInteger, 0, v);
    EXPECT_EQ(v.getLong(), 42);
    // An item can be made for row 5 of a two-row list; using it must not add rows to reach that
    // number.
    h.call(41, 0, {&five}, row);
    EXPECT_EQ(callListItem(row.getItemRef(false, true), 637, {&name}, result), 1) << "beyond the rows: the base";
    EXPECT_EQ(h.list->rowCount(), 2);
}

// Without parameters a row goes to, and comes from, the variables its columns are named after.
TEST(ListDefine, RowTransfersWithoutParametersUseTheColumnsVariables)
{
    notedList h({"a", "b"});
    fldvalbuf nameVar, idVar;
    const ROWservices saved = ROWserviceTable();
    ROWservices rows = saved;
    // Gives a new reference for the two known names, numbered 1 and 2, and null for others. The
    // free service below deletes what is made here, so the two must stay a pair.
    rows.sources.findMethodVariable = [](void*, const strxxx& name) -> FVALREF* {
        const std::string n(reinterpret_cast<const char*>(name.chars()), static_cast<std::size_t>(name.length()));
        return n == "name" ? new FVALREF(1, 1) : n == "id" ? new FVALREF(1, 2) : nullptr;
    };
    rows.sources.free = [](FVALREF* ref) { delete ref; };
    // Both transfer services use this one mapping, so a reference means the same variable in
    // either direction.
    auto variable = [&](const FVALREF& ref) -> fldval& { return ref.number == 1 ? nameVar : idVar; };
    // The variable makes its own copy after the assignment, so it does not depend on the storage
    // behind the value passed in, which may change with the row.
    rows.sources.assign = [&](const FVALREF& ref, void*, fldval& v) {
        variable(ref).assign(v);
        variable(ref).makeOwnCopy();
        return true;
    };
    rows.sources.read = [&](const FVALREF& ref, void*, fldval& out) {
        out.assign(variable(ref));
        out.makeOwnCopy();
        return true;
    };
    ROWsetServices(rows);

    fldvalbuf row, result, two, five;
    numberValue(two, 2);
    numberValue(five, 5);
    h.call(41, 0, {&two}, row);
    ASSERT_EQ(callListItem(row.getItemRef(false, true), 636, {}, result), 1);
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_EQ(textOf(nameVar), "b");
    EXPECT_EQ(idVar.getLong(), 2);

    // The variables get new contents before the opposite transfer, so the row can show "c" only if
    // it was filled from them and not left over from 636.
    textValue(nameVar, "c");
    numberValue(idVar, 30);
    ASSERT_EQ(callListItem(row.getItemRef(false, true), 637, {}, result), 1);
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_EQ(h.names(), (std::vector<std::string>{"a", "c"}));

    // Through the list itself the current line is the row; without one nothing moves.
    h.list->setCurRow(1);
    ASSERT_EQ(h.call(636, 0, {}, result), 1);
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_EQ(textOf(nameVar), "a");
    // The name variable still holds "a" from the call before, so finding it unchanged shows that
    // row 5 assigned nothing.
    h.call(41, 0, {&five}, row);
    callListItem(row.getItemRef(false, true), 636, {}, result);
    EXPECT_EQ(textOf(nameVar), "a") << "a row beyond the rows gives nothing";
    ROWsetServices(saved);
}

TEST(ListDefine, ColumnTypesAssignAndTellTheInspector)
{
    std::vector<int> told;
    bool refreshOff = false;
    NOTservices s = NOTserviceTable();
    s.propertyChanged = [&](int id, bool) { told.push_back(id); };
    // Reads the flag through a reference, so the test can switch refreshing off later without
    // registering the services again.
    s.refreshOff = [&] { return refreshOff; };
    scopedNotationServices registered(s);
    notedList h({"a", "b"});
    LSTcolumnItem id(2, h.root->clone());
    fldvalbuf result;
    struct readcase {
        int property;
        std::int32_t want;
    };
    // An integer column: type 26 stands for the integer type, its subtype 0.
    for (const readcase& c : {readcase{441, fftInteger}, readcase{630, fftInteger}}) {
        callListItem(&id, c.property, {}, result);
        bool ok = false;
        // The property may come back as a constant from the range 30 to 49 or as a plain number;
        // both are accepted if they mean the integer type.
        EXPECT_EQ(result.type() == fftConstant ? result.getConstValue(30, 49, ok) : result.getLong(), c.want)
            << c.property;
    }
    // The last argument chooses the kind of call: 11 asks whether the property can be assigned,
    // and 9, used below, assigns it.
    callListItem(&id, 632, {}, result, 11);
    EXPECT_EQ(result.getLong(), 1) << "may be assigned";

    fldvalbuf character;
    numberValue(character, fftChar);
    ASSERT_EQ(callListItem(&id, 630, {&character}, result, 9), 1);
    EXPECT_EQ(result.getBool(), fvbYes);
    fftdesc type;
    h.list->getColumnType(2, type);
    EXPECT_EQ(type.type, fftChar);
    // The assigned property 630 is not in the list itself: the notices are for the properties that
    // change along with it, in this order.
    EXPECT_EQ(told, (std::vector<int>{441, 600, 601, 631, 632})) << "the other five properties";
    // Emptied so that the last check sees just the notices of the next assignment. With refreshing
    // off the length must still change to 12, and the notices alone stay away.
    told.clear();
    refreshOff = true;
    fldvalbuf length;
    numberValue(length, 12);
    callListItem(&id, 601, {&length}, result, 9);
    h.list->getColumnType(2, type);
    EXPECT_EQ(type.length, 12);
    EXPECT_TRUE(told.empty()) << "refresh switched off";
}

TEST(ListDefine, MovingAColumnByItsNumber)
{
    notedList h({"a", "b"});
    // Both items start on column 2 and differ in the last argument, which decides what happens to
    // an item when its column moves.
    LSTcolumnItem byName(2, h.root->clone(), false), byNumber(2, h.root->clone(), true);
    fldvalbuf result, to;
    numberValue(to, 1);
    ASSERT_EQ(callListItem(&byName, 25, {&to}, result, 9), 1);
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_EQ(h.columnName(1), "id");
    EXPECT_EQ(h.columnName(2), "name");
    EXPECT_EQ(h.names().size(), 2u);
    fldvalbuf cell;
    h.list->getColVal(2, 2, fftChar, 0, cell);
    EXPECT_EQ(textOf(cell), "b") << "cells move with their column";
    // After the move, id is column 1 and name is column 2: the first item goes along with id, and
    // the second keeps number 2 and so now stands for name.
    EXPECT_EQ(byName.column(), 1) << "an item not made by number follows its column";
    EXPECT_EQ(byNumber.column(), 2);
    // The two numbers just outside the valid range 1 to 2.
    for (std::int32_t bad : {0, 3}) {
        fldvalbuf n;
        numberValue(n, bad);
        callListItem(&byNumber, 25, {&n}, result, 9);
        EXPECT_EQ(result.getBool(), fvbNo) << bad;
    }
}

TEST(ListDefine, ACellAnswersObjectReferenceQuestions)
{
    notedList h({"a"});
    // The root is passed without a clone, since the cell does not take it over and the fixture
    // still deletes it. The constructors of row, column and cell items do take their parent, which
    // is why those get a clone.
    std::unique_ptr<notationitem> cell(LSTnewCellItem(*h.list, 1, 1, h.root));
    fldvalbuf result;
    ASSERT_EQ(callListItem(cell.get(), 1083, {}, result), 1);
    EXPECT_EQ(result.getBool(), fvbNo);
    void* instance = &fakeInstance;
    EXPECT_FALSE(cell->getObjectRef(&instance, nullptr, false)) << "a text cell stands for no instance";
    // A null place for the instance must be accepted and answered with false as well.
    EXPECT_FALSE(cell->getObjectRef(nullptr, nullptr, false));
}

}  // namespace

namespace {

// A list variable the test keeps: the variable table's read and the list sources both reach it.
struct listVariable {
    fldvalbuf value;
    // Both tables are copied as members, before the constructor body changes them, so the
    // destructor can put back just what was there.
    CALCservices savedCalc = CALCserviceTable();
    ROWservices savedRows = ROWserviceTable();

    // Takes the list over. The registered services keep a pointer to this object, so it must stay
    // at its address until the destructor has replaced them.
    explicit listVariable(qlist* list)
    {
        value.setList(list, true, false);
        CALCservices calc = savedCalc;
        // Hands out the list without giving it away: the variable stays the owner, and an empty
        // variable leaves out untouched.
        calc.data.read = [this](dmtrans*, const FVALREF&, fldval& out) {
            if (qlist* l = value.getList(false, true, false))
                out.setList(l, false, false);
        };
        CALCsetServices(calc);
        ROWservices rows = savedRows;
        // Returns the value itself and not a copy, so a list put into it later is seen at once by
        // both routes.
        rows.sources.valueOf = [this](const FVALREF&, void*) -> fldval* { return &value; };
        ROWsetServices(rows);
    }
    // The services go back first; the value, and the list it may still own, is destroyed after
    // this body.
    ~listVariable()
    {
        CALCsetServices(savedCalc);
        ROWsetServices(savedRows);
    }
};

// A list of one list column whose row 1 holds a one-row integer list.
qlist* nestingList(qlist*& inner)
{
    int error = 0;
    inner = new qlist(LSTstandard);
    recdef* d = RECDEFinit(error);
    RECDEFsetColumnType(*d, 1, fftdesc{fftInteger, 0, 0});
    inner->setRecordDefinition(d, true, false);
    inner->setRowCount(1, false);
    auto* outer = new qlist(LSTstandard);
    recdef* o = RECDEFinit(error);
    RECDEFsetColumnType(*o, 1, fftdesc{fftList, 0, 0});
    outer->setRecordDefinition(o, true, false);
    outer->setRowCount(1, false);
    fldvalbuf v;
    // The value owns the first inner list and takes it along when the function ends, so the
    // pointer given back to the caller has to be fetched again from the cell.
    v.setList(inner, true, false);
    outer->putColVal(1, 1, v);
    outer->unloadRow();
    // The cell keeps its own copy.
    inner = outer->getColValRef(1, 1, false)->getList(false, true, false);
    // The caller takes over the outer list; the inner one belongs to the cell in it and is not to
    // be freed separately.
    return outer;
}

}  // namespace

// A cell item holds the list that holds the cell: a list its variable gave up stays until the
// item goes, and then goes too; a list still in place is only let go.
TEST(ListHolds, CellsHoldTheirListUntilTheyGo)
{
    qlist* inner = nullptr;
    qlist* outer = nestingList(inner);
    listVariable variable(outer);
    RECREF ctx;
    auto* root = NOTnewVariableItem(ctx, REFkindLocal, 1, nullptr, 0);
    auto* outerCell = static_cast<LSTcellItem*>(LSTnewCellItem(*outer, 1, 1, root));
    // The root may go at once, since the cell item keeps its own way to the variable. What keeps
    // the list from here on is the hold, not this item.
    delete root;
    EXPECT_EQ(outerCell->heldList(), outer);
    EXPECT_NE(outer->hold(), nullptr);
    // The outer cell serves as parent but stays with the test: it is used again below and deleted
    // separately.
    auto* innerCell = static_cast<LSTcellItem*>(LSTnewCellItem(*inner, 1, 1, outerCell));
    EXPECT_EQ(innerCell->heldList(), inner) << "a nested list is held through its cell";
    fldvalbuf count;
    ASSERT_EQ(callListItem(outerCell, 620, {}, count), 1);
    // Asked through the cell, 620 counts the rows of the list inside it, which has one row.
    EXPECT_EQ(count.getLong(), 1);

    // The nested list leaves its cell while held: it stays until the item goes.
    fldvalbuf other;
    other.setList(new qlist(LSTstandard), true, false);
    // Replacing the cell's content would normally end the nested list; the hold of the inner cell
    // item puts that off until the item is deleted.
    outer->putColVal(1, 1, other);
    outer->unloadRow();
    EXPECT_TRUE(qlist::isValid(inner));
    delete innerCell;
    EXPECT_FALSE(qlist::isValid(inner)) << "no cell holds it any more";

    // The variable gets another list: the held one goes with the last item.
    qlist* replaced = nullptr;
    // The new list is built first, then the variable drops the old one. At that moment the outer
    // cell item is the last thing keeping the old list, so deleting the item must free it.
    variable.value.setList(nestingList(replaced), true, false);
    EXPECT_TRUE(qlist::isValid(outer));
    delete outerCell;
    EXPECT_FALSE(qlist::isValid(outer));

    // A list still in place is let go, not freed.
    auto* again = NOTnewVariableItem(ctx, REFkindLocal, 1, nullptr, 0);
    qlist* current = variable.value.getList(false, true, false);
    auto* cell = LSTnewCellItem(*current, 1, 1, again);
    delete again;
    // The other half of the rule: here both lists stay where they are, so deleting the items, the
    // inner one first, must end the holds and leave the lists valid.
    auto* nested = LSTnewCellItem(*replaced, 1, 1, cell);
    EXPECT_NE(replaced->hold(), nullptr);
    delete nested;
    delete cell;
    EXPECT_TRUE(qlist::isValid(current));
    EXPECT_TRUE(qlist::isValid(replaced));
    EXPECT_EQ(replaced->hold(), nullptr);
    EXPECT_EQ(current->hold(), nullptr);
}

// A file class "orders" of three columns, the second unnamed, as the resolver knows it: its
// columns give the list's columns (626) or the sources of the list's columns (609).
TEST(ListDefine, FileClassNamesGiveColumnsAndSources)
{
    const CALCservices savedCalc = CALCserviceTable();
    const ROWservices savedRows = ROWserviceTable();
    CALCservices calc = savedCalc;
    constexpr int32_t fileKind = 7;
    // Knows a file class by the length of its name alone: "orders" has six characters and is
    // accepted, while "extra" has five and becomes an ordinary column. "orders/s" has eight, so
    // its ending must be taken off before the name gets here.
    calc.resolver.resolveName = [](const RECREF&, const strxxx& name, FVALREF& ref, bool flag, bool) {
        if (!flag || name.length() != 6)
            return false;
        ref.kind = fileKind;
        ref.number = 0;
        return true;
    };
    // Builds a new definition on each call and sets owned, which leaves it to the caller to free.
    // The empty second name is what separates skipping unnamed columns from taking them all.
    calc.resolver.findRefTarget = [](const RECREF&, int32_t kind, bool& owned) -> recdef* {
        if (kind != fileKind)
            return nullptr;
        int error = 0;
        recdef* def = RECDEFinit(error);
        const char* names[] = {"code", "", "total"};
        for (int c = 1; c <= 3; ++c) {
            RECDEFsetColumnType(*def, c, fftdesc{fftInteger, 0, 0});
            RECDEFsetColumnName(*def, c, str255(names[c - 1]));
        }
        owned = true;
        return def;
    };
    calc.resolver.getRefName = [](const FVALREF& ref, bool, bool, strxxx& out) {
        out.set(("c" + std::to_string(ref.number)).c_str(), STRtagInternal);
    };
    // Answers integer for each reference, so a list column that takes its type from the file class
    // can be told from a text column made from a plain name.
    calc.resolver.getRefType = [](const FVALREF&, int32_t& type, int& subtype, int32_t& length) {
        type = fftInteger;
        subtype = 0;
        length = 0;
        return true;
    };
    CALCsetServices(calc);
    ROWservices rows = savedRows;
    // The real source services are used here, running on the stub resolver above, so references
    // are made and read as they are outside the test.
    rows.sources = REFlistSourceServices();
    ROWsetServices(rows);
    // Gives the file class column behind list column n, or -1 when there is no source or it is of
    // another kind. The reference is handed over to the caller, hence the delete.
    auto sourceOf = [](qlist& list, int n) {
        FVALREF* ref = list.getColumnSource(n);
        const int16_t number = ref && ref->kind == fileKind ? ref->number : -1;
        delete ref;
        return number;
    };
    {
        notedList h({"a"});
        fldvalbuf skipping, extra, result;
        textValue(skipping, "orders/s");
        textValue(extra, "extra");
        ASSERT_EQ(h.call(626, 0, {&skipping, &extra}, result), 1);
        EXPECT_EQ(result.getBool(), fvbYes);
        // The ending /s leaves out the unnamed column 2, so the list columns come from file
        // columns 1 and 3, and "extra" follows as the third without a source.
        ASSERT_EQ(h.list->colCnt(), 3) << "two named columns of the file class and one more";
        EXPECT_EQ(sourceOf(*h.list, 1), 1);
        EXPECT_EQ(sourceOf(*h.list, 2), 3);
        EXPECT_EQ(sourceOf(*h.list, 3), -1);
        EXPECT_EQ(h.columnName(3), "extra");
        fftdesc type;
        h.list->getColumnType(1, type);
        EXPECT_EQ(type.type, fftInteger) << "the file class column's type";

        // 609: every column of the file class, in order, as the new sources.
        h.list->setTableClassName(str255("lib.orders"));
        fldvalbuf all;
        // Without /s the unnamed column counts too, so list column 2 changes its source from file
        // column 3 to 2, and the third gets a source for the first time.
        textValue(all, "orders");
        ASSERT_EQ(h.call(609, 0, {&all}, result), 1);
        EXPECT_EQ(result.getBool(), fvbYes);
        EXPECT_EQ(sourceOf(*h.list, 1), 1);
        EXPECT_EQ(sourceOf(*h.list, 2), 2);
        EXPECT_EQ(sourceOf(*h.list, 3), 3);
        str255 tableClass;
        h.list->getTableClassName(tableClass);
        EXPECT_TRUE(tableClass.isEmpty()) << "the table class is forgotten";
        ASSERT_EQ(h.call(609, 0, {}, result), 1);
        EXPECT_EQ(result.getBool(), fvbNo) << "called without parameters";
    }
    {
        // The file class named in a method line ($definewith(orders)) is stored as the reference
        // to its whole group: every column of the class, the unnamed one too.
        FVALREF group(fileKind, 0);
        uint8_t reference[16];
        int32_t length = 0;
        ASSERT_TRUE(group.writeTokens(sizeof reference, reference, length));
        // The third byte is the length of the reference that follows. It always fits in one byte
        // because the buffer written to holds 16.
        std::vector<uint8_t> tokens = {1, 2, uint8_t(length)};
        tokens.insert(tokens.end(), reference, reference + length);
        notedList h({"a"});
        // A positive count makes the block read the data as stored token bytes and not as an array
        // of values, so the vector must stay alive until the call is done.
        notationparams p(h.root, &listTestContext(), tokens.data(), int32_t(tokens.size()));
        fldvalbuf result;
        ASSERT_EQ(LSTlistAttribute(h.root, *h.list, 626, 0, 0, p, result), 1);
        EXPECT_EQ(result.getBool(), fvbYes);
        ASSERT_EQ(h.list->colCnt(), 3);
        // Source numbers equal list column numbers just when no column was skipped: leaving out
        // the unnamed one would give 1 and 3, as in the first part.
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(sourceOf(*h.list, c), c);
    }
    // Restored after both inner blocks, so the lists made there are already gone and were
    // destroyed with the services they were built with.
    CALCsetServices(savedCalc);
    ROWsetServices(savedRows);
}
