// Task items: the root's task items, the item's properties (its task's first, then its own),
// the active-task item taking a task, the linked task, and the task groups of the root.
#include "exec/taskitems.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "exec/services.h"

#include "exec/tests/tasksupport.h"
#include "library/services.h"
#include "notation/classitem.h"
#include "notation/errnums.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "values/fldval.h"

namespace {

class TaskItems : public TaskTest {
protected:
    // Calls the item with no parameters (count -1 with one value when a value is given).
    int call(notationitem* item, int m1, int m2, fldval& result, fldval* value = nullptr, int m3 = 0)
    {
        RECREF ctx;
        fldval* values[1] = {value};
        notationparams params(item, &ctx, value ? values : nullptr, value ? -1 : NOTnoParams);
        return item->callMethod(m1, m2, m3, params, result);
    }
    static notationitem* itemIn(fldval& v) { return v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr; }
};

}  // namespace

TEST_F(TaskItems, RootItemsStandForTheCurrentActiveAndDefaultTasks)
{
    taskinst* a = open(makeClass("A", INSTkindTask), "A");
    RECREF ctx;
    std::unique_ptr<notationitem> current(TASKrootChild(TASKcurrentItemKind, ctx));
    std::unique_ptr<notationitem> fallback(TASKrootChild(TASKdefaultItemKind, ctx));
    ASSERT_TRUE(current && fallback);
    EXPECT_EQ(TASKofItem(current.get()), a);
    EXPECT_EQ(TASKofItem(fallback.get()), TASKdefault());
    EXPECT_EQ(TASKrootChild(12, ctx), nullptr);
    // Id 0 gives a new task item (kind 55) for the same task; a copy keeps the task.
    fldvalbuf out;
    ASSERT_EQ(call(current.get(), 0, 0, out), 1);
    notationitem* made = itemIn(out);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->kind(), TASKitemKind);
    EXPECT_EQ(TASKofItem(made), a);
    std::unique_ptr<notationitem> copy(made->duplicate(nullptr));
    EXPECT_EQ(TASKofItem(copy.get()), a);
    // A closed task leaves an item that stands for nothing.
    std::unique_ptr<notationitem> held(TASKnewTaskItem(a, nullptr, 0));
    ASSERT_TRUE(a->requestClose(false, false));
    EXPECT_EQ(TASKofItem(held.get()), nullptr);
}

TEST_F(TaskItems, TheActiveTaskItemTakesATaskItemAsItsValue)
{
    taskinst* a = open(makeClass("A", INSTkindTask), "A");
    open(makeClass("B", INSTkindTask), "B");
    RECREF ctx;
    std::unique_ptr<notationitem> active(TASKrootChild(TASKactiveItemKind, ctx));
    fldvalbuf out, value;
    ASSERT_EQ(call(active.get(), 0, 10, out), 1);
    EXPECT_NE(out.getLong(), 0);
    value.setItemRef(TASKnewTaskItem(a, nullptr, 0), true);
    ASSERT_EQ(call(active.get(), 0, 9, out, &value), 1);
    EXPECT_NE(out.getLong(), 0);
    EXPECT_EQ(TASKactive(), a);
    // Anything but a task item is refused and changes nothing.
    value.setLong(5);
    ASSERT_EQ(call(active.get(), 0, 9, out, &value), 1);
    EXPECT_EQ(out.getLong(), 0);
    EXPECT_EQ(TASKactive(), a);
}

TEST_F(TaskItems, TheLinkedTaskIsSetOnlyOnTheCurrentOrDefaultTask)
{
    taskinst* a = open(makeClass("A", INSTkindTask), "A");
    taskinst* b = open(makeClass("B", INSTkindTask), "B");
    ASSERT_EQ(TASKcurrent(), b);
    fldvalbuf value, out;
    value.setItemRef(TASKnewTaskItem(a, nullptr, 0), true);
    ASSERT_TRUE(a->attribute(325, 9, {&value}, out));
    EXPECT_EQ(out.getLong(), 0);  // a is not current
    ASSERT_TRUE(b->attribute(325, 9, {&value}, out));
    EXPECT_EQ(out.getLong(), 1);
    ASSERT_TRUE(b->attribute(325, 0, {}, out));
    EXPECT_EQ(TASKofItem(itemIn(out)), a);
    value.setLong(1);
    ASSERT_TRUE(b->attribute(325, 9, {&value}, out));
    EXPECT_EQ(out.getLong(), 0);
    // Without a window layer the first window is no item.
    ASSERT_TRUE(b->attribute(76, 0, {}, out));
    EXPECT_EQ(itemIn(out), nullptr);
    // Through the item, the task's own properties come first.
    std::unique_ptr<notationitem> item(TASKnewTaskItem(b, nullptr, 0));
    ASSERT_EQ(call(item.get(), 325, 0, out), 1);
    EXPECT_EQ(TASKofItem(itemIn(out)), a);
}

TEST_F(TaskItems, ATaskAnswersItsClassThroughEachOfItsItems)
{
    int32_t cls = makeClass("Shop", INSTkindTask);
    taskinst* a = open(cls, "corner");
    RECREF ctx;
    std::unique_ptr<notationitem> current(TASKrootChild(TASKcurrentItemKind, ctx));
    std::unique_ptr<notationitem> member(TASKnewTaskItem(a, nullptr, 0));
    for (notationitem* item : {current.get(), member.get()}) {
        fldvalbuf out;
        ASSERT_EQ(call(item, NOTidClass, 0, out), 1);
        notationitem* named = itemIn(out);
        ASSERT_TRUE(named && named->kind() == NOTkindClass);
        const CLASSREF& ref = static_cast<APPFMTclassItem*>(named)->ref();
        EXPECT_EQ(ref.library, &lib);
        EXPECT_EQ(ref.number, cls);
    }
    // The default task has no class to give.
    std::unique_ptr<notationitem> fallback(TASKrootChild(TASKdefaultItemKind, ctx));
    fldvalbuf out;
    call(fallback.get(), NOTidClass, 0, out);
    notationitem* none = itemIn(out);
    EXPECT_TRUE(!none || none->kind() != NOTkindClass);
}

TEST_F(TaskItems, RootGroupsListOpenAndCloseTasks)
{
    int32_t cls = makeClass("Worker", INSTkindTask);
    taskinst* a = open(cls, "one");
    taskinst* b = open(cls, "two");
    std::unique_ptr<notationitem> root(NOTnewItem());
    RECREF ctx;
    ctx.init(&lib);  // class names are found in the caller's library
    auto group = [&](int m2, fldval* value, fldval& out) {
        fldval* values[1] = {value};
        notationparams params(root.get(), &ctx, value ? values : nullptr, value ? -1 : NOTnoParams);
        return TASKrootGroup(root.get(), TASKgroupId, m2, 0, params, out);
    };
    fldvalbuf out, name;
    name.setChar(text("two"), 0);
    ASSERT_TRUE(group(40, &name, out));
    EXPECT_EQ(TASKofItem(itemIn(out)), b);
    // First and next walk the visible tasks in order, ending with an empty reference.
    std::vector<taskinst*> seen;
    ASSERT_TRUE(group(42, nullptr, out));
    for (int guard = 0; guard < 10 && itemIn(out); ++guard) {
        seen.push_back(TASKofItem(itemIn(out)));
        fldvalbuf previous;
        previous.assign(out);
        ASSERT_TRUE(group(47, &previous, out));
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), a), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), b), seen.end());
    // Remove asks the task to close; the default task never closes.
    fldvalbuf member;
    member.setItemRef(TASKnewTaskItem(a, nullptr, 0), true);
    ASSERT_TRUE(group(49, &member, out));
    EXPECT_EQ(out.getLong(), 1);
    member.setItemRef(TASKnewTaskItem(TASKdefault(), nullptr, 0), true);
    ASSERT_TRUE(group(49, &member, out));
    EXPECT_EQ(out.getLong(), 0);
    // Add opens a task of a task class under the name given, which becomes a recently edited
    // class (design and methods); a class of another kind opens none.
    std::vector<std::pair<int, int32_t>> recent;
    LIBservices keep = LIBserviceTable(), s = keep;
    s.classMenuUpdate = [&](int operation, libfile*, int32_t number) { recent.emplace_back(operation, number); };
    LIBsetServices(s);
    fldvalbuf className, instanceName;
    className.setChar(text("Worker"), 0);
    instanceName.setChar(text("three"), 0);
    fldval* openWith[2] = {&className, &instanceName};
    notationparams adding(root.get(), &ctx, openWith, -2);
    ASSERT_TRUE(TASKrootGroup(root.get(), TASKgroupId, 44, 0, adding, out));
    taskinst* made = TASKofItem(itemIn(out));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(textOf(made->name), "three");
    makeClass("Screen", INSTkindWindow);
    className.setChar(text("Screen"), 0);
    ASSERT_TRUE(TASKrootGroup(root.get(), TASKgroupId, 44, 0, adding, out));
    EXPECT_EQ(itemIn(out), nullptr);
    EXPECT_EQ(recent, (std::vector<std::pair<int, int32_t>>{{1, cls}, {2, cls}}));
    LIBsetServices(keep);
    // The remote tasks group holds no local task and opens nothing.
    fldvalbuf none;
    fldval* values[1] = {&name};
    notationparams params(root.get(), &ctx, values, -1);
    ASSERT_TRUE(TASKrootGroup(root.get(), TASKremoteGroupId, 40, 0, params, none));
    EXPECT_EQ(itemIn(none), nullptr);
    EXPECT_FALSE(TASKrootGroup(root.get(), 70, 40, 0, params, none));
}

TEST_F(TaskItems, AssigningTheActiveTaskShowsItOnceAndBringsItsWindowToTheFront)
{
    taskinst* a = open(makeClass("A", INSTkindTask), "A");
    open(makeClass("B", INSTkindTask), "B");
    std::vector<void*> fronted;
    EXECservices s = EXECserviceTable();
    s.tasks.frontWindow = [&](void* task) { fronted.push_back(task); };
    EXECsetServices(s);
    RECREF ctx;
    std::unique_ptr<notationitem> active(TASKrootChild(TASKactiveItemKind, ctx));
    fldvalbuf out, value;
    value.setItemRef(TASKnewTaskItem(a, nullptr, 0), true);
    ran.clear();
    ASSERT_EQ(call(active.get(), 0, 9, out, &value), 1);
    EXPECT_NE(out.getLong(), 0);
    EXPECT_EQ(std::count(ran.begin(), ran.end(), std::pair<std::string, int>{"A", TASKmethodShow}), 1);
    // Assigning the task that is active already only brings its window to the front again.
    ran.clear();
    ASSERT_EQ(call(active.get(), 0, 9, out, &value), 1);
    EXPECT_NE(out.getLong(), 0);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(fronted, (std::vector<void*>{static_cast<void*>(a), static_cast<void*>(a)}));
    s.tasks.frontWindow = nullptr;
    EXECsetServices(s);
}

// An assignment in a method names the active-task step itself (ids 9 and 10 first) and its value
// may be any item of a task (here the current task's step); a value that is no task changes
// nothing.
TEST_F(TaskItems, TheActiveTaskStepTakesAnyTaskItemAssignedToIt)
{
    taskinst* a = open(makeClass("A", INSTkindTask), "A");
    taskinst* b = open(makeClass("B", INSTkindTask), "B");
    RECREF ctx;
    std::unique_ptr<notationitem> active(TASKrootChild(TASKactiveItemKind, ctx));
    fldvalbuf out, value;
    ASSERT_EQ(call(active.get(), 10, 0, out, nullptr), 1);
    EXPECT_NE(out.getLong(), 0);
    TASKswapCurrentTask(b);
    value.setItemRef(TASKrootChild(TASKcurrentItemKind, ctx), true);
    ASSERT_EQ(call(active.get(), 9, 0, out, &value), 1);
    EXPECT_NE(out.getLong(), 0);
    EXPECT_EQ(TASKactive(), b);
    value.setChar(str255("A", STRtagInternal), 0);
    ASSERT_EQ(call(active.get(), 9, 0, out, &value), 1);
    EXPECT_EQ(out.getLong(), 0);
    EXPECT_EQ(TASKactive(), b);
    value.setItemRef(TASKnewTaskItem(a, nullptr, 0), true);
    ASSERT_EQ(call(active.get(), 9, 0, out, &value), 1);
    EXPECT_EQ(TASKactive(), a);
}
