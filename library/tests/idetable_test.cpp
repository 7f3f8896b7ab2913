// The design environment's object table, tools and notifications, over fake tasks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/file.h"
#include "core/registry.h"
#include "core/texts.h"
#include "library/idetable.h"
#include "library/instance.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "library/tests/support.h"
#include "values/fldval.h"

namespace {

// Fake tasks enter and leave the registry under this one tag, so entry and leave act on the same
// kind of object.
constexpr uint32_t taskTag = REGtag("TTSK");

// A task as the table sees it: a live object of the registry.
struct fakeTask {
    // The serial comes from the test and differs between tasks alive together. Entering here and
    // leaving in the destructor ties liveness in the registry to the C++ lifetime, so destroying a
    // fake is enough to make its task dead for the table.
    explicit fakeTask(uint32_t serial) { REGenter(this, taskTag, serial); }
    ~fakeTask() { REGleave(this); }
};

// Fixture that stands in for the running program: current plays the task that is calling, and the
// vectors record what the table asks of its services. The table takes the calling task from the
// currentTask service and not from a parameter, so a test chooses the caller by setting current
// first.
class IdeTable : public LibraryTest {
protected:
    // The order matters: the program folder is set before the settings load, and the services go
    // in last, once the base fixture is up.
    void SetUp() override
    {
        LibraryTest::SetUp();
        FILEsetProgramFolder(dir + "/");
        ASSERT_EQ(CFGload(), 0);
        // Works on a copy of the service table, so entries not replaced here keep their values
        // when the copy is installed. The lambdas capture this and therefore hold only as long as
        // the fixture lives.
        LIBservices s = LIBserviceTable();
        s.currentTask = [this] { return current; };
        s.showText = [this](const strxxx& t) { shown.push_back(textOf(t)); };
        s.ideRunAction = [this](void* task, int32_t argument) { actions.push_back({task, argument}); };
        s.ideCallMethod = [this](void* task, const char* method, void* item, const std::vector<fldval*>& values,
                                 fldval*) {
            calls.push_back({task, method, item, values.size()});
        };
        // Folds additions and removals into one number: an added id stays as it is, a removed one
        // becomes -1 - id. Removing 0 gives -1 and removing 9 gives -10, so even id 0 tells the
        // two apart.
        s.ideEntryChanged = [this](int id, bool added, bool) { changes.push_back(added ? id : -1 - id); };
        LIBsetServices(std::move(s));
    }
    // The entries, the notification switch and option 0 are not members of the fixture and would
    // carry over into the next test, so they are reset here before the base fixture goes down.
    void TearDown() override
    {
        BASEfreeIdeTables();
        BASEsetNotificationsOff(false);
        LIBsetOption(0, -1);
        CFGclose();
        FILEsetProgramFolder("");
        LibraryTest::TearDown();
    }
    // Leaves current set to the task afterwards, so a later call in the same test still runs as
    // that task unless it is changed.
    bool registerAs(fakeTask& task, int id, bool hidden = false)
    {
        current = &task;
        return BASEregisterIdeObject(id, str255("Tool", STRtagOs), 0, str255(), hidden);
    }
    // The buffer has room for ten ids, one for each value from 0 to 9; only the first n are filled
    // and copied out.
    std::vector<int> order()
    {
        int ids[10];
        int n = BASEideObjectIds(ids);
        return std::vector<int>(ids, ids + n);
    }
    // Answers what the table answers: a number derived from the tool's settings key, or 0 when the
    // tool is refused. A null task stands for a call without a current task.
    int32_t addTool(fakeTask* task, const std::string& text)
    {
        current = task;
        return BASEaddIdeTool(osText(text), 0, str255());
    }

    struct action {
        void* task;
        int32_t argument;
    };
    struct call {
        void* task;
        std::string method;
        void* item;
        // Only the number of values is kept, not the pointers, which need not outlive the call.
        size_t values;
    };
    void* current = nullptr;
    std::vector<std::string> shown;
    std::vector<action> actions;
    std::vector<call> calls;
    std::vector<int> changes;
};

TEST_F(IdeTable, EntriesKeepTheirFixedOrder)
{
    LIBsetOption(0, 1);
    fakeTask a(1), b(2), c(3), d(4);
    EXPECT_TRUE(registerAs(a, 9));
    EXPECT_TRUE(registerAs(b, 0));
    EXPECT_TRUE(registerAs(c, 8));
    // Id 8 comes first and the others ascend, whatever the order of registration, which was 9, 0,
    // 8.
    EXPECT_EQ(order(), (std::vector<int>{8, 0, 9}));
    EXPECT_TRUE(registerAs(d, 3));
    EXPECT_FALSE(registerAs(a, 3)) << "a second registration of an id";
    EXPECT_EQ(BASEfindIdeObject(3), &d) << "keeps the first task";
    for (int id : {-1, 10})
        EXPECT_FALSE(registerAs(a, id)) << id;
    EXPECT_EQ(order(), (std::vector<int>{8, 0, 3, 9}));
    EXPECT_TRUE(BASEisIdeTask(&a));
    // b does hold entry 0, so having an entry is not enough to count here, while a with entry 9
    // does.
    EXPECT_FALSE(BASEisIdeTask(&b));
    // Changes come in the order of registration, not of the table, and the three refused
    // registrations reported nothing.
    EXPECT_EQ(changes, (std::vector<int>{9, 0, 8, 3}));
}

TEST_F(IdeTable, IdEightNeedsTheOptionAndTenEntriesAreTheMost)
{
    LIBsetOption(0, 0);
    fakeTask t(1);
    EXPECT_FALSE(registerAs(t, 8));
    LIBsetOption(0, 1);
    // One task may hold many entries at once; only the ids must differ.
    for (int id : {0, 1, 2, 3, 4, 5, 6, 8, 9})
        EXPECT_TRUE(registerAs(t, id)) << id;
    EXPECT_EQ(order(), (std::vector<int>{8, 0, 1, 2, 3, 4, 5, 6, 9}));
}

TEST_F(IdeTable, AGoneTaskLeavesTheTable)
{
    auto task = std::make_unique<fakeTask>(1);
    fakeTask other(2);
    registerAs(*task, 9);
    registerAs(other, 2);
    EXPECT_GT(addTool(task.get(), "Mine"), 0);
    void* gone = task.get();
    // Takes out both the entry and the tool of this task and leaves the entry of the other one
    // alone.
    BASEunregisterTask(gone);
    EXPECT_EQ(order(), (std::vector<int>{2}));
    EXPECT_EQ(BASEtoolCount(), 0);
    registerAs(*task, 9);
    // Here the task dies without being unregistered, so the lookup itself has to notice that the
    // object left the registry.
    task.reset();
    EXPECT_EQ(BASEfindIdeObject(9), nullptr) << "a destroyed task is no entry's task";
}

TEST_F(IdeTable, ToolsGetCommandsAndSettingsKeys)
{
    fakeTask a(1), b(2), c(3);
    EXPECT_EQ(addTool(nullptr, "None"), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(addTool(&a, "&Beta"), 1000) << "key 1000";
    EXPECT_EQ(addTool(&a, "Again"), 0) << "one tool per task";
    // The answer is key * 200 - 199000: key 1000 gives 1000 and key 1001 gives 1200. The refused
    // "Again" used up no key.
    EXPECT_EQ(addTool(&b, "Alpha"), 1200) << "key 1001";
    // Commands follow the order of adding, from 24501 on, and do not move when the tools are
    // sorted by text.
    EXPECT_EQ(BASEtoolCommandOfTask(&a), 24501);
    EXPECT_EQ(BASEtoolCommandOfTask(&b), 24502);
    int32_t command = 0;
    str80 text;
    // "&" has a lower character code than "A", so a plain comparison would put "&Beta" first; the
    // sorting must not count it.
    ASSERT_TRUE(BASEtoolAt(0, command, text));
    EXPECT_EQ(textOf(text), "Alpha") << "tools are in order of their texts";
    ASSERT_TRUE(BASEtoolAt(1, command, text));
    EXPECT_EQ(textOf(text), "&Beta") << "the \"&\" comes back in the menu line";
    EXPECT_EQ(command, 24501);

    str255 stored, none;
    CFGgetText(34, 1000, stored, none);
    EXPECT_EQ(textOf(stored), "&Beta");
    // Removing the tool frees its command but leaves its text in the settings, which is why the
    // next task with that text gets key 1000 again.
    BASEremoveToolsOfTask(&a);
    EXPECT_EQ(addTool(&c, "&Beta"), 1000) << "a stored text keeps its key";
    EXPECT_EQ(BASEtoolCommandOfTask(&c), 24501) << "the lowest free command";
}

TEST_F(IdeTable, TheHundredthToolIsRefused)
{
    // A task may have one tool, so a hundred tasks are needed, and they must stay alive to the
    // end. Holding them by pointer keeps their addresses fixed while the vector grows.
    std::vector<std::unique_ptr<fakeTask>> tasks;
    for (int i = 0; i < 100; ++i) {
        tasks.push_back(std::make_unique<fakeTask>(uint32_t(i + 1)));
        int32_t got = addTool(tasks.back().get(), "T" + std::to_string(i));
        // The last accepted tool is i = 98 with key 1098, which gives 219600 - 199000 = 20600.
        if (i < 99)
            ASSERT_EQ(got, (1000 + i) * 200 - 199000) << i;
        else
            EXPECT_EQ(got, 0);
    }
    ASSERT_FALSE(shown.empty());
    str255 refused;
    RESloadString(21292, refused);
    EXPECT_EQ(shown.back(), textOf(refused));
    EXPECT_EQ(BASEtoolCount(), 99);
}

TEST_F(IdeTable, CommandsRunTheTasksActions)
{
    fakeTask a(1), b(2);
    registerAs(a, 4);
    addTool(&b, "Tool");
    // Answer 0 means the command belongs to the table, 1 that it does not. 24501 is the first
    // tool, here that of b.
    EXPECT_EQ(BASEideCommand(24501, 7), 0);
    // Entry commands are 5980 plus the id, so 5984 is entry 4 and 5983 below is entry 3.
    EXPECT_EQ(BASEideCommand(5984, 0), 0);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].task, &b);
    EXPECT_EQ(actions[0].argument, 7);
    EXPECT_EQ(actions[1].task, &a);
    EXPECT_TRUE(BASEideToggleState()) << "entry 4 toggles";
    EXPECT_EQ(BASEideCommand(24599, 0), 0) << "an unused tool command is still the table's";
    EXPECT_EQ(BASEideCommand(5983, 0), 1) << "an entry that is not registered";
    EXPECT_EQ(BASEideCommand(1234, 0), 1);
    // Still the two actions from above: 24599 was accepted without running anything.
    EXPECT_EQ(actions.size(), 2u);
}

TEST_F(IdeTable, Notifications)
{
    // With the option on, id 8 could be registered, so its silence below comes from having no
    // receiver.
    LIBsetOption(0, 1);
    fakeTask receiver(1);
    registerAs(receiver, 9);
    fldvalbuf one, three;
    int item = 0;
    // The four value places hold one, nothing, three, nothing. Counting ends at the first gap, so
    // three is dropped although it is given.
    BASEsendIdeEvent("$v4_newclass", nullptr, nullptr, &item, &one, nullptr, &three, nullptr, 9);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "$v4_newclass");
    EXPECT_EQ(calls[0].task, &receiver);
    EXPECT_EQ(calls[0].item, &item);
    EXPECT_EQ(calls[0].values, 1u) << "the values stop at the first missing one";

    BASEsendIdeEvent("$eb_openlibrary", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 8);
    BASEsendIdeEvent("$v4_x", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 3);
    BASEsetNotificationsOff(true);
    BASEsendIdeEvent("$v4_x", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 9);
    EXPECT_EQ(calls.size(), 1u) << "no receiver 8, not a receiver id, notifications off";
}

}  // namespace

namespace {

TEST_F(IdeTable, OnlyTheDesignEnvironmentsTasksRegister)
{
    // No task, or a task instance whose class is not of the design environment's library: refused.
    current = nullptr;
    EXPECT_FALSE(BASEregisterIdeObject(9, str255("Tool", STRtagOs), 0, str255(), false));
    auto* task = new appinst(nullptr, nullptr, INSTkindTask, nullptr);
    // current is a void pointer, so the cast fixes which address is stored: that of the instlevel
    // part, which need not be that of the appinst.
    current = static_cast<instlevel*>(task);
    EXPECT_FALSE(BASEregisterIdeObject(9, str255("Tool", STRtagOs), 0, str255(), false));
    EXPECT_FALSE(BASEregisterIdeObject(0, str255("Tool", STRtagOs), 0, str255(), false));
    EXPECT_EQ(BASEfindIdeObject(9), nullptr);
    EXPECT_TRUE(order().empty());
    // Cleared before the instances are closed, so that current does not keep pointing at one that
    // is gone.
    current = nullptr;
    INSTcloseAll();
}

}  // namespace
