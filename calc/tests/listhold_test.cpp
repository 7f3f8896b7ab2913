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

}  // namespace
