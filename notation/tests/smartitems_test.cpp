// The notation of smart lists: the groups of all rows (350) and of filter levels (354), their row
// and filter items, the column items of a row's old and current contents, and the inspector.
#include <memory>
#include <string>
#include <vector>

#include "notation/tests/listfixture.h"
#include "rows/services.h"
#include "rows/smartlist.h"

namespace {

// Drives lists through their numbered methods and checks the item references that come back. A
// list method such as 350 or 354 answers a value; itemOf takes the item out of it, or null when
// the value is no item reference, and callListItem then calls methods on that item. The items name
// a row or a filter level and look at the list when they are called, so a later change to the list
// shows in an item obtained before it.
notationitem* itemOf(fldval& v) { return v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr; }

TEST(SmartItems, TheRowGroupReachesHiddenRowsToo)
{
    // Declared ahead of the registered services, because the callback holds a reference to it and
    // must not outlive it.
    std::vector<int> told;
    NOTservices s = NOTserviceTable();
    s.propertyChanged = [&](int id, bool) { told.push_back(id); };
    scopedNotationServices registered(s);
    notedList h({"a", "b", "c"});
    ASSERT_EQ(h.list->setSmart(true), 0);
    fldvalbuf two, result;
    numberValue(two, 2);
    // Method 49 with 2 hides the second row: rowCount falls from 3 to 2, while the group 350 still
    // counts 3.
    h.call(49, 0, {&two}, result);
    ASSERT_EQ(h.list->rowCount(), 2);

    fldvalbuf count;
    ASSERT_EQ(h.call(350, 53, {}, count), 1);
    EXPECT_EQ(count.getLong(), 3) << "hidden rows count";
    fldvalbuf first, next, byNumber;
    h.call(350, 42, {}, first);
    auto* r1 = dynamic_cast<LSTsmartRowItem*>(itemOf(first));
    ASSERT_NE(r1, nullptr);
    EXPECT_EQ(r1->row(), 1);
    // 47 takes a row item and answers the one after it, here the hidden row 2, so a walk through
    // the group does not skip hidden rows.
    h.call(350, 47, {&first}, next);
    auto* r2 = dynamic_cast<LSTsmartRowItem*>(itemOf(next));
    ASSERT_NE(r2, nullptr);
    EXPECT_EQ(r2->row(), 2);
    fldvalbuf three, four;
    numberValue(three, 3);
    numberValue(four, 4);
    h.call(350, 41, {&four}, byNumber);
    EXPECT_EQ(itemOf(byNumber), nullptr) << "no fourth row";
    h.call(350, 41, {&three}, byNumber);
    fldvalbuf after;
    h.call(350, 47, {&byNumber}, after);
    EXPECT_EQ(itemOf(after), nullptr) << "nothing after the last row";

    // The hidden row answers its row methods.
    fldvalbuf name, status, visible, number;
    callListItem(r2, 1, {}, name);
    EXPECT_EQ(textOf(name), "2");
    callListItem(r2, 356, {}, status);
    bool ok = false;
    EXPECT_EQ(status.getConstValue(720, 724, ok), LSTrowDeleted);
    callListItem(r2, 358, {}, number);
    EXPECT_EQ(number.getLong(), 0) << "hidden: no visible number";
    fldvalbuf yes;
    yes.setBool(fvbYes, 0);
    // The 9 makes the call an assignment: yes shows the row again, so rowCount is back at 3 and
    // the row gets visible number 2.
    ASSERT_EQ(callListItem(r2, 357, {&yes}, result, 9), 1);
    EXPECT_EQ(h.list->rowCount(), 3);
    callListItem(r2, 358, {}, number);
    EXPECT_EQ(number.getLong(), 2);
    // A single entry: neither making the list smart nor hiding the row through 49 was reported.
    EXPECT_EQ(told, (std::vector<int>{358})) << "the inspector hears of the visible row number";
    // Method 0 of a row item answers a reference to an item for the same row.
    callListItem(r1, 0, {}, visible);
    auto* again = dynamic_cast<LSTsmartRowItem*>(itemOf(visible));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->row(), 1);
}

TEST(SmartItems, OldAndCurrentColumnsOfARow)
{
    notedList h({"a", "b"});
    ASSERT_EQ(h.list->setSmart(true), 0);
    fldvalbuf z;
    textValue(z, "z");
    // The row was made with b, which stays its old content; this changes its current content to z.
    h.list->putColVal(2, 1, z);
    h.list->unloadRow();
    fldvalbuf two, row;
    numberValue(two, 2);
    h.call(350, 41, {&two}, row);
    notationitem* r = itemOf(row);
    ASSERT_NE(r, nullptr);
    fldvalbuf byName, old, now, value, name, number, rowNumber;
    // The column is given by name here and by number further down, where 9 is beyond the last
    // column.
    textValue(byName, "name");
    ASSERT_EQ(callListItem(r, 360, {&byName}, old), 1);
    ASSERT_EQ(callListItem(r, 361, {&byName}, now), 1);
    ASSERT_NE(itemOf(old), nullptr);
    callListItem(itemOf(old), 0, {}, value);
    EXPECT_EQ(textOf(value), "b");
    callListItem(itemOf(now), 0, {}, value);
    EXPECT_EQ(textOf(value), "z");
    callListItem(itemOf(now), 1, {}, name);
    EXPECT_EQ(textOf(name), "name");
    // 25 answers the column's number and 622 the number of the row it belongs to.
    callListItem(itemOf(now), 25, {}, number);
    EXPECT_EQ(number.getLong(), 1);
    callListItem(itemOf(now), 622, {}, rowNumber);
    EXPECT_EQ(rowNumber.getLong(), 2);
    fldvalbuf nine, none;
    numberValue(nine, 9);
    EXPECT_EQ(callListItem(r, 360, {&nine}, none), 1) << "no column 9: the base answers";
    EXPECT_EQ(itemOf(none), nullptr);
}

TEST(SmartItems, TheFilterGroupAndItsTexts)
{
    const ROWservices saved = ROWserviceTable();
    // The notation's smart services are added to a copy of the table, and saved is registered
    // again at the end of the test.
    ROWservices rows = saved;
    rows.smart = LSTnotationSmartServices();
    ROWsetServices(rows);
    notedList h({"a", "b", "c"});
    ASSERT_EQ(h.list->setSmart(true), 0);
    fldvalbuf first, result;
    h.call(354, 42, {}, first);
    EXPECT_EQ(itemOf(first), nullptr) << "no filter yet";
    fldvalbuf calc, other;
    // Both calculations are true whatever a row holds, so the two levels differ in nothing but
    // their text and are told apart by it.
    textValue(calc, "2>1");
    textValue(other, "3>1");
    h.call(351, 0, {&calc}, result);
    h.call(351, 0, {&other}, result);
    fldvalbuf count;
    h.call(354, 53, {}, count);
    EXPECT_EQ(count.getLong(), 2);
    h.call(354, 42, {}, first);
    auto* level1 = dynamic_cast<LSTfilterItem*>(itemOf(first));
    ASSERT_NE(level1, nullptr);
    fldvalbuf text, name, next;
    callListItem(level1, 355, {}, text);
    EXPECT_EQ(textOf(text), "2>1");
    callListItem(level1, 1, {}, name);
    EXPECT_EQ(textOf(name), "1");
    h.call(354, 47, {&first}, next);
    auto* level2 = dynamic_cast<LSTfilterItem*>(itemOf(next));
    ASSERT_NE(level2, nullptr);
    callListItem(level2, 355, {}, text);
    EXPECT_EQ(textOf(text), "3>1");
    fldvalbuf zero;
    numberValue(zero, 0);
    // 0 leaves no filter level, so the item level2 still exists but names a level that is gone.
    h.call(352, 0, {&zero}, result);
    fldvalbuf gone;
    EXPECT_EQ(callListItem(level2, 355, {}, gone), 1) << "a removed level answers as the base";
    EXPECT_NE(textOf(gone), "3>1");
    ROWsetServices(saved);
}

}  // namespace

// The filter methods of a list that is not smart answered an empty text, as if nobody had them.
// Adding a filter is refused (no row hidden, the list stays as it is and is not made smart),
// removing levels names a level the list does not have (false), applying them hides nothing.
TEST(SmartItems, TheFilterMethodsOfAListThatIsNotSmart)
{
    notedList h({"a", "b", "c"});
    fldvalbuf calc, zero;
    textValue(calc, "2>1");
    numberValue(zero, 0);
    // One call and what it must answer. For an fftBool entry the answer field is not compared,
    // since the result must be fvbNo.
    struct call {
        int id;
        std::vector<fldval*> params;
        ffttype type;
        std::int32_t answer;
    };
    const call calls[] = {
        {351, {&calc}, fftInteger, 0},
        {352, {}, fftBool, 0},
        {352, {&zero}, fftBool, 0},
        {353, {}, fftInteger, 0},
    };
    for (const call& c : calls) {
        SCOPED_TRACE(c.id);
        fldvalbuf result;
        ASSERT_EQ(h.call(c.id, 0, c.params, result), 1);
        EXPECT_EQ(result.type(), c.type);
        if (c.type == fftBool)
            EXPECT_EQ(result.getBool(), fvbNo);
        else
            EXPECT_EQ(result.getLong(), c.answer);
        // Checked after each call, so a method that makes the list smart or hides a row is caught
        // at the call that did it.
        EXPECT_FALSE(h.list->isSmart());
        EXPECT_EQ(h.names(), (std::vector<std::string>{"a", "b", "c"}));
    }
}
