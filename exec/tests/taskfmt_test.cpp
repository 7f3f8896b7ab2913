// The class format of task classes: the version upgrade, the class properties and the check of
// service names.
#include "exec/taskfmt.h"
#include "exec/tests/tasksupport.h"
#include "library/libfile.h"
#include "values/fldval.h"

// The constructor itself does the upgrade: setColumn leaves the class unchanged, and merely
// opening the format raises the version from 0 to 1 and marks the class changed.
TEST_F(TaskTest, OpeningUpgradesVersionZeroOnce)
{
    int32_t cls = makeClass("T", INSTkindTask);
    setColumn(cls, TASKcolVersion, 0);
    ASSERT_FALSE(lib.isClassChanged(cls));
    {
        taskfmt f(&lib, cls);
        EXPECT_EQ(f.getColumnLong(TASKcolVersion), 1);
        EXPECT_TRUE(lib.isClassChanged(cls));
        // Saving clears the changed mark, so the second opening can show that a class already at
        // version 1 is left alone.
        f.saveClass(true);
    }
    EXPECT_EQ(column(cls, TASKcolVersion), 1);
    ASSERT_FALSE(lib.isClassChanged(cls));
    {
        taskfmt f(&lib, cls);
        EXPECT_FALSE(lib.isClassChanged(cls));
    }
    // The factory of the class format base gives the task format for both task kinds.
    int32_t remote = makeClass("R", INSTkindRemoteTask);
    int error = 0;
    std::unique_ptr<APPFMT> f(APPFMTnewFormatForClass(&lib, remote, error));
    ASSERT_EQ(error, 0);
    EXPECT_NE(dynamic_cast<taskfmt*>(f.get()), nullptr);
}

TEST_F(TaskTest, AFormatThatCannotOpenReportsOrIsFatal)
{
    int error = 0;
    // With an error pointer a failed opening is reported through it; without one the constructor
    // has no way to report and throws fatalError.
    taskfmt f(&lib, 999, &error);
    EXPECT_NE(error, 0);
    EXPECT_THROW(taskfmt(&lib, 999), fatalError);
}

TEST_F(TaskTest, ServiceNames)
{
    // Digits alone are refused, yet "0x" passes because it holds a letter. The reserved five
    // letters count in either case but just at the start: "my_zarvo" passes, and so does the
    // shorter "Zarv".
    struct {
        const char* name;
        bool allowed;
    } cases[] = {
        {"orders_2", true}, {"A", true},    {"_", true},        {"", true},     {"x1", true},
        {"123", false},     {"a-b", false}, {"a b", false},     {"a.b", false}, {"ZARVOshop", false},
        {"zarvo", false},   {"Zarv", true}, {"my_zarvo", true}, {"0x", true},
    };
    for (auto c : cases)
        EXPECT_EQ(taskfmt::serviceNameAllowed(text(c.name)), c.allowed) << c.name;

    int32_t cls = makeClass("Svc", INSTkindRemoteTask);
    taskfmt f(&lib, cls);
    fldvalbuf value, out;
    value.setChar(text("shop"), 0);
    ASSERT_TRUE(f.property(TASKpropServiceName, 9, &value, false, true, out));
    EXPECT_EQ(out.getLong(), 1);
    ASSERT_TRUE(f.property(TASKpropServiceName, 9, &value, false, true, out));  // unchanged: no news
    // A refused name still counts as an answered request, so property returns true and the refusal
    // shows in out as 0. The fifth argument decides whether a message box appears: with true the
    // count becomes 1, with false it stays there. The stored name remains "shop".
    value.setChar(text("9-9"), 0);
    ASSERT_TRUE(f.property(TASKpropServiceName, 9, &value, false, true, out));
    EXPECT_EQ(out.getLong(), 0);
    EXPECT_EQ(boxes.size(), 1u);
    ASSERT_TRUE(f.property(TASKpropServiceName, 9, &value, false, false, out));
    EXPECT_EQ(boxes.size(), 1u);
    str255 stored;
    f.getServiceName(stored);
    EXPECT_EQ(textOf(stored), "shop");
}

TEST_F(TaskTest, ClassProperties)
{
    int32_t cls = makeClass("T", INSTkindRemoteTask);
    taskfmt f(&lib, cls);
    fldvalbuf value, out;
    // The column holds the opposite of the property: setting the property to 1 stores 0 in
    // TASKcolNotExplicit, and reading it turns the 0 back into 1.
    value.setLong(1);
    ASSERT_TRUE(f.property(TASKpropExplicit, 9, &value, false, false, out));
    EXPECT_EQ(f.getColumnLong(TASKcolNotExplicit), 0);
    ASSERT_TRUE(f.property(TASKpropExplicit, 0, nullptr, false, false, out));
    EXPECT_EQ(out.getLong(), 1);
    value.setLong(0);
    f.property(TASKpropExplicit, 9, &value, false, false, out);
    EXPECT_EQ(f.getColumnLong(TASKcolNotExplicit), 1);

    struct {
        int id;
        int column;
    } numbers[] = {{TASKpropLifeTime, 2}, {TASKpropIdleTime, 3}, {TASKpropMaximum, 4}};
    for (auto n : numbers) {
        // The value arrives as text and is stored as a number, so '17' becomes 17. Request 10
        // needs no value and answers 1 for these properties, which can be set; request 11 is left
        // unanswered.
        value.setChar(text("17"), 0);
        ASSERT_TRUE(f.property(n.id, 9, &value, false, false, out)) << n.id;
        EXPECT_EQ(f.getColumnLong(n.column), 17) << n.id;
        ASSERT_TRUE(f.property(n.id, 10, nullptr, false, false, out));
        EXPECT_EQ(out.getLong(), 1);
        // A request with parameters is not this format's.
        EXPECT_FALSE(f.property(n.id, 0, nullptr, true, false, out)) << n.id;
        EXPECT_FALSE(f.property(n.id, 11, nullptr, false, false, out)) << n.id;
    }
    value.setChar(text("icon"), 0);
    ASSERT_TRUE(f.property(TASKpropText, 9, &value, true, false, out));
    str255 t;
    f.getText5(t);
    EXPECT_EQ(textOf(t), "icon");
    EXPECT_FALSE(f.property(4711, 0, nullptr, false, false, out));
    // The base's entry, as inherited values are copied down: the value comes as the item.
    value.setLong(5);
    ASSERT_TRUE(f.classProperty(&value, TASKpropMaximum, 9, 0, nullptr, out));
    EXPECT_EQ(f.getColumnLong(TASKcolMaximum), 5);
}
