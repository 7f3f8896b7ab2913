// The list notation's define methods, table instance and property object calls, the column
// item's type, source and position properties, and what a cell answers by what it holds.
#include <memory>
#include <string>
#include <vector>

#include "datafile/services.h"
#include "notation/tests/listfixture.h"
#include "rows/services.h"

namespace {

int fakeInstance = 0;

TEST(ListDefine, DefineFromParametersAndFromAnotherList)
{
    notedList h({"a", "b"});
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
    source.setList(other.list, false, false);
    ASSERT_EQ(h.call(629, 0, {&source}, result), 1);
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_EQ(h.list->getKind(), LSTfixedLayout);
    EXPECT_EQ(h.columnName(1), "name");
    EXPECT_EQ(h.columnName(2), "id");
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(h.list->getOwner(), &fakeInstance);
    h.list->setOwner(nullptr);
    other.list->setOwner(nullptr);
    ROWsetServices(saved);

    fldvalbuf self;
    self.setList(h.list, false, false);
    ASSERT_EQ(h.call(629, 0, {&self}, result), 1);
    EXPECT_EQ(result.getBool(), fvbYes) << "from itself: nothing to do";
    EXPECT_EQ(h.list->colCnt(), 2);
    fldvalbuf none;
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
        defined = textOf(cls) == "lib.orders" && first == 2 && params.count() == 2;
        return defined;
    };
    scopedNotationServices registered(s);
    notedList h({"a", "b", "c"});
    fldvalbuf result;
    h.call(620, 0, {}, result);
    EXPECT_EQ(result.getLong(), 3) << "no table instance: the list answers";
    EXPECT_EQ(h.call(20, 0, {}, result), 0) << "20 and 28 belong to the table instance";
    EXPECT_TRUE(calls.empty());

    h.list->setOwner(&fakeInstance);
    h.call(620, 0, {}, result);
    EXPECT_EQ(result.getLong(), 77);
    EXPECT_EQ(h.call(20, 0, {}, result), 1);
    EXPECT_EQ(h.call(28, 0, {}, result), 0);
    h.call(623, 0, {}, result);
    EXPECT_EQ(result.getLong(), 2) << "an id the instance does not answer goes on to the list";
    fldvalbuf unknown;
    textValue(unknown, "nosuch");
    EXPECT_EQ(h.call(40, 0, {&unknown}, result), 1) << "a name no column has goes to the instance";
    EXPECT_EQ(result.getLong(), 77);
    LSTcolumnItem column(2, h.root->clone());
    callListItem(&column, 911, {}, result);
    EXPECT_EQ(result.getLong(), 77);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().column, 2) << "column attributes name their column";
    fldvalbuf moveTo;
    numberValue(moveTo, 1);
    callListItem(&column, 25, {&moveTo}, result, 9);
    EXPECT_EQ(result.getBool(), fvbNo) << "columns of a table instance's list do not move";
    h.list->setOwner(nullptr);

    fldvalbuf cls, param;
    textValue(cls, "lib.orders");
    numberValue(param, 5);
    ASSERT_EQ(h.call(628, 0, {&cls, &param}, result), 1);
    EXPECT_TRUE(defined);
    EXPECT_EQ(result.getBool(), fvbYes);
}

TEST(ListDefine, PropertyObjectTakesTenAndUnknownIdsWhenAsked)
{
    std::vector<std::pair<int, std::int32_t>> calls;
    const DMservices saved = DMserviceTable();
    DMservices dm = saved;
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
    notationitem* second = row.getItemRef(false, true);
    ASSERT_EQ(callListItem(second, 610, {&p}, result), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, 610);
    EXPECT_EQ(calls[0].second, 2) << "the row is current while the object runs";
    EXPECT_EQ(result.getLong(), 1);
    EXPECT_EQ(h.list->curRow(), 0) << "and the current line comes back";
    EXPECT_EQ(callListItem(second, 4321, {}, result), 1) << "unknown ids go to the base";
    EXPECT_EQ(calls.size(), 1u) << "only when the list asks for its property object";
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
    ASSERT_EQ(callListItem(row.getItemRef(false, true), 637, {&name, &id}, result), 1);
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_EQ(h.names(), (std::vector<std::string>{"a", "z"}));
    fldvalbuf v;
    h.list->getColVal(2, 2, fftInteger, 0, v);
    EXPECT_EQ(v.getLong(), 42);
    h.call(41, 0, {&five}, row);
    EXPECT_EQ(callListItem(row.getItemRef(false, true), 637, {&name}, result), 1) << "beyond the rows: the base";
    EXPECT_EQ(h.list->rowCount(), 2);
}

TEST(ListDefine, ColumnTypesAssignAndTellTheInspector)
{
    std::vector<int> told;
    bool refreshOff = false;
    NOTservices s = NOTserviceTable();
    s.propertyChanged = [&](int id, bool) { told.push_back(id); };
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
        EXPECT_EQ(result.type() == fftConstant ? result.getConstValue(30, 49, ok) : result.getLong(), c.want)
            << c.property;
    }
    callListItem(&id, 632, {}, result, 11);
    EXPECT_EQ(result.getLong(), 1) << "may be assigned";

    fldvalbuf character;
    numberValue(character, fftChar);
    ASSERT_EQ(callListItem(&id, 630, {&character}, result, 9), 1);
    EXPECT_EQ(result.getBool(), fvbYes);
    fftdesc type;
    h.list->getColumnType(2, type);
    EXPECT_EQ(type.type, fftChar);
    EXPECT_EQ(told, (std::vector<int>{441, 600, 601, 631, 632})) << "the other five properties";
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
    EXPECT_EQ(byName.column(), 1) << "an item not made by number follows its column";
    EXPECT_EQ(byNumber.column(), 2);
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
    std::unique_ptr<notationitem> cell(LSTnewCellItem(*h.list, 1, 1, h.root));
    fldvalbuf result;
    ASSERT_EQ(callListItem(cell.get(), 1083, {}, result), 1);
    EXPECT_EQ(result.getBool(), fvbNo);
    void* instance = &fakeInstance;
    EXPECT_FALSE(cell->getObjectRef(&instance, nullptr, false)) << "a text cell stands for no instance";
    EXPECT_FALSE(cell->getObjectRef(nullptr, nullptr, false));
}

}  // namespace
