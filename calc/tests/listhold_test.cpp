// List holds: shared by every handle on a list, and freeing a list at the last release only when
// its variable no longer holds it.
#include <gtest/gtest.h>

#include "calc/evaluator.h"
#include "calc/listhold.h"
#include "calc/tests/calcfakes.h"
#include "rows/qlist.h"
#include "rows/tests/listfixture.h"

namespace {

class ListHolds : public ListTest {
protected:
    fldval variable;
    void SetUp() override
    {
        ListTest::SetUp();
        CALCdata d;
        d.read = [this](dmtrans*, const FVALREF&, fldval& out) { out.assign(variable); };
        setCalcServices(&CALCservices::data, d);
        variable.setList(new qlist, true, false);
    }
    void TearDown() override
    {
        variable.freeData();
        setCalcServices(&CALCservices::data, {});
        ListTest::TearDown();
    }
};

TEST_F(ListHolds, SharedHoldFreesAnOrphanedList)
{
    FVALREF ref(127, 1);
    LSTholdHandle a, b;
    bool created = false;
    ASSERT_TRUE(a.acquireByRef(ref, created));
    EXPECT_TRUE(created);
    ASSERT_TRUE(b.acquireByRef(ref, created));
    EXPECT_FALSE(created);
    EXPECT_EQ(a.hold, b.hold);
    EXPECT_EQ(a.hold->useCount, 2);
    qlist* held = a.list;
    EXPECT_EQ(held->hold(), a.hold);
    // The variable is given another list; the held one stays while it is held.
    variable.setList(new qlist, true, false);
    EXPECT_TRUE(qlist::isValid(held));
    a.drop();
    EXPECT_TRUE(qlist::isValid(held));
    b.drop();
    EXPECT_FALSE(qlist::isValid(held));
}

TEST_F(ListHolds, ListStillHeldByItsVariableSurvives)
{
    FVALREF ref(127, 1);
    LSTholdHandle h;
    bool created = false;
    ASSERT_TRUE(h.acquireByRef(ref, created));
    qlist* held = h.list;
    h.drop();
    EXPECT_TRUE(qlist::isValid(held));
    EXPECT_EQ(held->hold(), nullptr);
    variable.setEmptyChar(0);  // now the variable holds no list: nothing to hold
    EXPECT_FALSE(h.acquireByRef(ref, created));
}

// The variable holds a list whose second row holds a nested list in its one column; the first
// row holds none.
qlist* nestedOuter()
{
    auto* outer = new qlist(LSTstandard);
    outer->setRecordDefinition(makeDef({{fftList, 0, 0, "inner"}}), true, false);
    outer->setRowCount(2, false);
    auto* inner = new qlist(LSTstandard);
    inner->setRowCount(3, false);
    fldvalbuf v;
    v.setList(inner, true, false);
    outer->putColVal(2, 1, v);
    outer->unloadRow();
    return outer;
}

TEST_F(ListHolds, NestedListIsHeldThroughItsCell)
{
    qlist* outer = nestedOuter();
    variable.freeData();
    variable.setList(outer, true, false);
    FVALREF ref(127, 1);
    bool created = false;
    LSTholdHandle byRow, byCurrent, none;
    // A cell without a list holds nothing (looking loads its row: a list held in another row
    // would go with that row's unloading, so this comes first).
    EXPECT_FALSE(none.acquireByPath(ref, {LSTholdCell{1, 1}}, created));
    EXPECT_EQ(none.list, nullptr);
    ASSERT_TRUE(byRow.acquireByPath(ref, {LSTholdCell{1, 2}}, created));
    EXPECT_TRUE(created);
    ASSERT_NE(byRow.list, outer);
    EXPECT_EQ(byRow.list->rowCount(), 3);
    EXPECT_EQ(byRow.hold->depth, 1);
    // Row 0 is the current row: the same cell, the same hold.
    ASSERT_EQ(outer->setCurRow(2), 0);
    ASSERT_TRUE(byCurrent.acquireByPath(ref, {LSTholdCell{1, 0}}, created));
    EXPECT_FALSE(created);
    EXPECT_EQ(byCurrent.hold, byRow.hold);
    EXPECT_EQ(byRow.hold->useCount, 2);
    ASSERT_TRUE(none.acquireByPath(ref, {}, created));
    EXPECT_EQ(none.list, outer) << "no cells: the variable's own list";
    none.drop();
    // The current line moves before the last release: the hold looks in the row it was found in,
    // where the list still is, and leaves it to its cell.
    qlist* held = byRow.list;
    byRow.drop();
    ASSERT_EQ(outer->setCurRow(1), 0);
    byCurrent.drop();
    ASSERT_TRUE(qlist::isValid(held));
    EXPECT_EQ(held->hold(), nullptr);
    EXPECT_EQ(outer->getColValRef(2, 1, false)->getList(false, true, false), held);
}

}  // namespace
