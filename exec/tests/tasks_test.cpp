// Tasks: the default task, switching the current and the active task with their methods, closing
// and destroying tasks, the table of connected remote tasks, connection ids and the properties.
#include <set>

#include "calc/tokens.h"
#include "core/command.h"
#include "core/queue.h"
#include "core/services.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "exec/classnames.h"
#include "exec/taskfmt.h"
#include "exec/tasks.h"
#include "exec/tests/tasksupport.h"
#include "library/idetable.h"
#include "values/fldval.h"

namespace {

// The counter runs on for the whole thread, so tests read it before and after a step and compare
// the difference.
uint32_t switches() { return THRVrecord() ? THRVrecord()->taskSwitches : 0; }

using Ran = std::vector<std::pair<std::string, int>>;

// A 255 line whose parameter is a name followed by calculations in parentheses (kind 4).
L openLine(const std::string& name, const std::vector<std::string>& calculations)
{
    // The name becomes the first item of the list and each calculation follows as its own item of
    // tokens. The bytes are then copied behind the kind byte 4, so the returned line no longer
    // needs the local list or handle.
    handle h;
    tokbuf list;
    list.h = &h;
    TOKappendItem(16, name.data(), int32_t(name.size()), list);
    for (const std::string& c : calculations) {
        auto t = calcTokens(c);
        TOKappendItem(1, t.data(), int32_t(t.size()), list);
    }
    L l{.command = 255};
    l.raw = {4};
    l.raw.insert(l.raw.end(), list.data(), list.data() + list.length());
    return l;
}

}  // namespace

TEST_F(TaskTest, DefaultTaskIsCurrentAndActiveAndRefusesToClose)
{
    EXPECT_FALSE(TASKseveralTasks());
    taskinst* d = TASKdefault();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(textOf(d->name), "defaulttask");
    EXPECT_EQ(d->foreground, 0);
    EXPECT_EQ(TASKcurrent(), d);
    EXPECT_EQ(TASKactive(), d);
    // The default task must outlive a close request, because destroyed tasks hand their instances
    // and their place as current task to it. The last check makes sure that the refusal left the
    // same object in place.
    EXPECT_FALSE(d->requestClose(true, false));
    EXPECT_FALSE(d->isUsableFrom(false, d, true));
    EXPECT_EQ(TASKdefault(), d);
}

TEST_F(TaskTest, OpeningMakesTheTaskCurrentAndNamesAreUnique)
{
    int32_t cls = makeClass("Orders", INSTkindTask);
    // Starting at -1 makes the later 0 proof that opening wrote a result.
    int r = -1;
    taskinst* a = open(cls, "Orders", &r);
    ASSERT_EQ(r, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->task, a);
    EXPECT_EQ(TASKcurrent(), a);
    // 304 comes before 302, so the constructor already runs with its own task current. The default
    // task stops being current here too, but it has no class to run a 305 and so leaves no record.
    EXPECT_EQ(ran, (Ran{{"Orders", 304}, {"Orders", 302}}));
    EXPECT_EQ(TASKfindByName(text("ORDERS")), a);
    EXPECT_TRUE(TASKseveralTasks());
    // Names are compared without regard to case: "orders" collides with the open "Orders", so no
    // task is returned and the reason goes to r.
    EXPECT_EQ(open(cls, "orders", &r), nullptr);
    EXPECT_EQ(r, TASKerrNameInUse);
}

TEST_F(TaskTest, SwitchingToTheCurrentTaskSendsNothing)
{
    taskinst* a = open(makeClass("A", INSTkindTask), "A");
    ran.clear();
    uint32_t before = switches();
    // The false result tells the caller that no switch took place. The records were cleared after
    // opening, since opening itself leaves a 304 and a 302.
    EXPECT_FALSE(TASKsetCurrentTask(a, false));
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(switches(), before);
}

TEST_F(TaskTest, SwitchingSendsDeactivateThenActivateAndCountsTwice)
{
    taskinst* a = open(makeClass("A", INSTkindTask), "A");
    taskinst* b = open(makeClass("B", INSTkindTask), "B");
    ASSERT_EQ(TASKcurrent(), b);
    ran.clear();
    uint32_t before = switches();
    EXPECT_TRUE(TASKsetCurrentTask(a, false));
    EXPECT_EQ(TASKcurrent(), a);
    // The task that is left hears of it first, then the one that takes over. Leaving and arriving
    // count one each, which is why the counter rises by 2 for a single switch.
    EXPECT_EQ(ran, (Ran{{"B", 305}, {"A", 304}}));
    EXPECT_EQ(switches(), before + 2);
    // An instance makes its owning task current.
    CLASSREF none;
    auto* window = new appinst(&none, nullptr, INSTkindWindow, b);
    ran.clear();
    EXPECT_TRUE(TASKsetCurrentTask(window, false));
    EXPECT_EQ(TASKcurrent(), b);
    // Quiet: the new task gets no 304.
    ran.clear();
    EXPECT_TRUE(TASKsetCurrentTask(a, true));
    EXPECT_EQ(ran, (Ran{{"B", 305}}));
    window->close(false);
}

TEST_F(TaskTest, TwoSharingTasksCountTheSwitchTwiceButCallNeither)
{
    taskinst* a = open(makeClass("A", INSTkindTask), "A");
    taskinst* b = open(makeClass("B", INSTkindTask), "B");
    // The 305 and 304 are dropped just when both sides share; the counter still rises by 2, so it
    // cannot be used to tell how many methods ran.
    a->sharing = b->sharing = 1;
    ran.clear();
    uint32_t before = switches();
    EXPECT_TRUE(TASKsetCurrentTask(a, false));
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(switches(), before + 2);
    EXPECT_EQ(TASKkindCode(a), 5);
    // Only one side sharing: both methods run.
    b->sharing = 0;
    ran.clear();
    TASKsetCurrentTask(b, false);
    EXPECT_EQ(ran, (Ran{{"A", 305}, {"B", 304}}));
}

TEST_F(TaskTest, ADeactivateMethodThatSwitchesToTheTargetEndsTheOuterSwitch)
{
    taskinst* a = open(makeClass("A", INSTkindTask), "A");
    taskinst* b = open(makeClass("B", INSTkindTask), "B");
    taskinst* c = open(makeClass("C", INSTkindTask), "C");
    (void)b;
    // C's 305 switches to A; A's 304 runs once, from the inner switch.
    onRun = [&](appinst& i, int number) {
        if (&i == c && number == TASKmethodDeactivate)
            TASKsetCurrentTask(a, false);
    };
    ran.clear();
    // The inner switch has already made A current when the 305 of C returns. The outer switch has
    // to notice this, or A would get a second 304. It still returns true, since the current task
    // did change from C to A.
    EXPECT_TRUE(TASKsetCurrentTask(a, false));
    EXPECT_EQ(TASKcurrent(), a);
    EXPECT_EQ(ran, (Ran{{"C", 305}, {"A", 304}}));
}

TEST_F(TaskTest, DestroyingATaskHandsItsInstancesAndCurrencyToTheDefaultTask)
{
    taskinst* a = open(makeClass("A", INSTkindTask), "A");
    CLASSREF none;
    auto* window = new appinst(&none, nullptr, INSTkindWindow, a);
    // The serial is kept because an address alone does not prove that the window survived: a new
    // instance could occupy the same memory.
    uint32_t windowSerial = window->serial;
    TASKsetActiveTask(a, false);
    ASSERT_EQ(TASKactive(), a);
    // Deleting a task directly differs from asking it to close: the window it owns stays alive and
    // moves to the default task, which also becomes both current and active. The test must
    // therefore close the window itself at the end.
    delete a;
    ASSERT_TRUE(INSTisValid(window, windowSerial));
    EXPECT_EQ(window->task, TASKdefault());
    EXPECT_EQ(TASKcurrent(), TASKdefault());
    EXPECT_EQ(TASKactive(), TASKdefault());
    window->close(false);
}

TEST_F(TaskTest, ClosingATaskClosesWhatItOwns)
{
    taskinst* a = open(makeClass("A", INSTkindTask), "A");
    CLASSREF none;
    auto* window = new appinst(&none, nullptr, INSTkindWindow, a);
    // Both serials are read before the close, because afterwards the two objects are gone and
    // their fields must not be touched.
    uint32_t windowSerial = window->serial, taskSerial = a->serial;
    EXPECT_TRUE(a->requestClose(true, true));
    EXPECT_FALSE(INSTisValid(window, windowSerial));
    EXPECT_FALSE(INSTisValid(a, taskSerial));
    // The task's destructor method, 303, is the last one recorded. Compare close(false), which in
    // the test of sending to all tasks leaves no 303 behind.
    EXPECT_EQ(ran.back(), (std::pair<std::string, int>{"A", 303}));
}

TEST_F(TaskTest, ActiveTaskHidesTheOldAndShowsTheNew)
{
    taskinst* a = open(makeClass("A", INSTkindTask), "A");
    taskinst* b = open(makeClass("B", INSTkindTask), "B");
    ASSERT_TRUE(TASKsetActiveTask(a, false));
    ran.clear();
    // Making the active task active again is no change, so the result is false and neither 307 nor
    // 306 is sent.
    EXPECT_FALSE(TASKsetActiveTask(a, false));
    // With the second argument true a task whose foreground is 0 is refused and nothing is sent;
    // with false the same task becomes active all the same.
    b->foreground = 0;
    EXPECT_FALSE(TASKsetActiveTask(b, true));
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(TASKsetActiveTask(b, false));
    EXPECT_EQ(TASKactive(), b);
    EXPECT_EQ(ran, (Ran{{"A", 307}, {"B", 306}}));
}

TEST_F(TaskTest, SendToAllSurvivesATaskThatClosesTheNext)
{
    taskinst* a = open(makeClass("A", INSTkindTask), "A");
    taskinst* b = open(makeClass("B", INSTkindTask), "B");
    open(makeClass("C", INSTkindTask), "C");
    (void)a;
    // The first receiver destroys the task that comes next in the walk. TASKsendToAll must not
    // step onto the closed task, yet must still reach C behind it, so a saved pointer to the next
    // task would not be enough.
    onRun = [&](appinst& i, int number) {
        if (number == 308 && textOf(i.name) == "A")
            b->close(false);
    };
    ran.clear();
    TASKsendToAll(308, nullptr, 0);
    EXPECT_EQ(ran, (Ran{{"A", 308}, {"C", 308}}));
}

// ---- remote tasks

TEST_F(TaskTest, AClassWithMaximumTwoRefusesTheThirdConnection)
{
    int32_t cls = makeClass("Shop", INSTkindRemoteTask);
    setColumn(cls, TASKcolMaximum, 2);
    int r = -1;
    auto* first = dynamic_cast<remotetaskinst*>(open(cls, "s1", &r));
    auto* second = dynamic_cast<remotetaskinst*>(open(cls, "s2", &r));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The two connections fill slots 0 and 1 of the class's entry, which is all that a maximum of
    // 2 allows.
    EXPECT_EQ(first->taskId, 0);
    EXPECT_EQ(second->taskId, 1);
    EXPECT_EQ(TASKregisteredCount(), 2);
    // Clearing the pending error first makes sure that the text read below comes from this
    // refusal. It is the class-full text with the class's name appended.
    TASKclearErrorFlag();
    EXPECT_EQ(open(cls, "s3", &r), nullptr);
    EXPECT_EQ(r, 1);
    str255 message;
    ASSERT_TRUE(TASKerrorText(message));
    str255 expected;
    RESloadString(TASKtextClassFull, expected);
    expected.concat(text("Shop"));
    EXPECT_EQ(textOf(message), textOf(expected));
    EXPECT_EQ(TASKregisteredCount(), 2);

    // An event handler that supplies a reply text replaces the message.
    EXECservices s = EXECserviceTable();
    // The handler answers just the refusal event and returns false for the others, so they count
    // as not handled. Its text is placed in the task's replyText, from where the refusal takes it
    // in place of the standard message.
    s.tasks.sendEvent = [](void* task, int code, const strxxx&, fldval*, fldval*) {
        if (code != TASKeventRefused)
            return false;
        static_cast<remotetaskinst*>(static_cast<appinst*>(task))->replyText.set("Busy, try later", STRtagInternal);
        return true;
    };
    EXECsetServices(s);
    EXPECT_EQ(open(cls, "s4", &r), nullptr);
    TASKerrorText(message);
    EXPECT_EQ(textOf(message), "Busy, try later");

    // A slot that becomes free is used again.
    second->close(false);
    EXPECT_EQ(TASKregisteredCount(), 1);
    auto* again = dynamic_cast<remotetaskinst*>(open(cls, "s5", &r));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->taskId, 1);
}

TEST_F(TaskTest, TaskIdsNameEntryAndSlotAndNeedTheSerial)
{
    int32_t shop = makeClass("Shop", INSTkindRemoteTask);
    int32_t desk = makeClass("Desk", INSTkindRemoteTask);
    auto* a = dynamic_cast<remotetaskinst*>(open(shop, "a"));
    auto* b = dynamic_cast<remotetaskinst*>(open(desk, "b"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // An id is the class's entry times 65536 plus the slot in that entry. Shop is entry 0, so its
    // first task has 0 * 65536 + 0 = 0; Desk is entry 1, so its first task has 65536.
    EXPECT_EQ(a->taskId, 0);
    EXPECT_EQ(b->taskId, 65536);
    // A successful find also marks the task busy, so it has to be paired with TASKrelease for the
    // same task and serial. The serial must match as well: one off finds nothing.
    EXPECT_EQ(TASKfindById(b->taskId, b->serial), b);
    EXPECT_EQ(b->busy, 1);
    TASKrelease(b, b->serial);
    EXPECT_EQ(b->busy, 0);
    EXPECT_EQ(TASKfindById(b->taskId, b->serial + 1), nullptr);
    // These ids cover a negative number, an unused slot of the first entry (2), an unused slot of
    // the second (65537 is entry 1, slot 1), and entries that do not exist (3 << 16 is entry 3).
    // Each has to give null and not read past the table.
    for (int32_t bad : {-1, 2, 65537, 3 << 16, INT32_MAX})
        EXPECT_EQ(TASKfindById(bad, a->serial), nullptr) << bad;
    std::set<remotetaskinst*> seen;
    // The cursor starts at -1 and is moved on by each call, until null ends the walk. Collecting
    // into a set leaves the order of the walk open.
    int32_t cursor = -1;
    while (remotetaskinst* t = TASKnextRegistered(cursor))
        seen.insert(t);
    EXPECT_EQ(seen, (std::set<remotetaskinst*>{a, b}));
    // The registered id stays after the task leaves the table.
    int32_t id = a->taskId;
    a->destruct(false);
    EXPECT_EQ(a->taskId, -1);
    EXPECT_EQ(a->registeredId, id);
    EXPECT_EQ(TASKfindById(id, a->serial), nullptr);
}

TEST_F(TaskTest, ConnectionIdIsThirtyTwoCharactersStableAndUnguessable)
{
    int32_t cls = makeClass("Shop", INSTkindRemoteTask);
    auto* a = dynamic_cast<remotetaskinst*>(open(cls, "a"));
    auto* b = dynamic_cast<remotetaskinst*>(open(cls, "b"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::string first = textOf(a->connectionId());
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // The id stays the same for the life of a task, since later requests are matched against it,
    // while a second task of the same class gets another one.
    EXPECT_EQ(textOf(a->connectionId()), first);
    EXPECT_NE(textOf(b->connectionId()), first);
    EXPECT_EQ(TASKfindByConnectionId(a->connectionId()), a);
    // The whole id has to match: the first 31 characters of a real id find nothing, and neither
    // does a well-formed id that belongs to no task.
    EXPECT_EQ(TASKfindByConnectionId(text(first.substr(0, 31))), nullptr);
    EXPECT_EQ(TASKfindByConnectionId(text(std::string(32, '0'))), nullptr);
    fldvalbuf out;
    ASSERT_TRUE(a->attribute(1011, 0, {}, out));
    str255 shown;
    out.getChar(shown);
    EXPECT_EQ(textOf(shown), first);
}

TEST_F(TaskTest, RemoteTaskReadsItsClassAndAnswersItsProperties)
{
    int32_t cls = makeClass("Shop", INSTkindRemoteTask);
    setColumn(cls, TASKcolLifeTime, 2);
    setColumn(cls, TASKcolIdleTime, 1);
    auto* t = dynamic_cast<remotetaskinst*>(open(cls, "a"));
    ASSERT_NE(t, nullptr);
    // The class stores minutes and the task keeps ticks, 3600 to the minute: 2 minutes give 7200
    // and 1 minute gives 3600. The column for not explicit was left alone, so explicitMode is 1.
    EXPECT_EQ(t->lifeTime, 7200u);
    EXPECT_EQ(t->idleTime, 3600u);
    EXPECT_EQ(t->explicitMode, 1);
    fldvalbuf out, value;
    ASSERT_TRUE(t->attribute(440, 0, {}, out));
    // The property counts from one while the registered id counts from zero, so the first
    // connection, with id 0, shows as 1.
    EXPECT_EQ(out.getLong(), t->registeredId + 1);
    struct {
        int32_t minutes;
        bool taken;
    } cases[] = {{0, true}, {32000, true}, {32001, false}, {-1, false}};
    // Both ends of the range 0 to 32000 are accepted. Out of range values still make attribute
    // return true, as the request was answered, but out is 0 and the old value stays: after 32001
    // and -1 the property still reads 32000.
    for (auto c : cases) {
        value.setLong(c.minutes);
        ASSERT_TRUE(t->attribute(946, 9, {&value}, out));
        EXPECT_EQ(out.getLong() != 0, c.taken) << c.minutes;
    }
    ASSERT_TRUE(t->attribute(946, 0, {}, out));
    EXPECT_EQ(out.getLong(), 32000);
    // Request 10 asks whether a property can be assigned. The first group answers 0 and the second
    // 1; 946, assigned above, belongs to the second.
    for (int id : {25, 440, 942, 943, 944, 1011, 1161}) {
        ASSERT_TRUE(t->attribute(id, 10, {}, out));
        EXPECT_EQ(out.getLong(), 0) << id;
    }
    for (int id : {945, 946, 991}) {
        ASSERT_TRUE(t->attribute(id, 10, {}, out));
        EXPECT_EQ(out.getLong(), 1) << id;
    }
    ASSERT_TRUE(t->attribute(943, 0, {}, out));
    datestamptype stamp{};
    bool ok = false;
    out.getDate(stamp, 255, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(stamp.year, t->connectedAt.year);
    // The lower bound catches a stamp that was never filled in, which the comparison with
    // connectedAt alone would let through.
    EXPECT_GE(stamp.year, 2024);
    value.setChar(text("done"), 0);
    ASSERT_TRUE(t->attribute(960, 0, {&value}, out));
    EXPECT_EQ(textOf(t->replyText), "done");
}

TEST_F(TaskTest, SharingAndForegroundAreSetOnlyWhereAllowed)
{
    taskinst* a = open(makeClass("A", INSTkindTask), "A");
    taskinst* b = open(makeClass("B", INSTkindTask), "B");
    ASSERT_EQ(TASKcurrent(), b);
    fldvalbuf on, out;
    on.setLong(1);
    // The request returns true although the assignment is refused, so callers have to look at out.
    // Task a is not current and keeps sharing at 0, while the current task b accepts the same
    // value.
    ASSERT_TRUE(a->attribute(328, 9, {&on}, out));
    EXPECT_EQ(out.getLong(), 0);
    EXPECT_EQ(a->sharing, 0);
    ASSERT_TRUE(b->attribute(328, 9, {&on}, out));
    EXPECT_EQ(b->sharing, 1);
    ASSERT_TRUE(TASKdefault()->attribute(328, 9, {&on}, out));
    EXPECT_EQ(TASKdefault()->sharing, 0);
    // The default task refuses sharing but accepts foreground. TASKdefaultNotice then sets
    // foreground back to 0 and shows one box; a second call finds it at 0 and shows none.
    ASSERT_TRUE(TASKdefault()->attribute(326, 9, {&on}, out));
    EXPECT_EQ(TASKdefault()->foreground, 1);
    TASKdefaultNotice();
    EXPECT_EQ(TASKdefault()->foreground, 0);
    EXPECT_EQ(boxes.size(), 1u);
    TASKdefaultNotice();
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(TaskTest, TheFormErrorSetsTextErrorAndFlag)
{
    // The flag is set to 1 beforehand so that the 0 found at the end must have been written by
    // TASKformError.
    THRVrecord()->flag = 1;
    TASKclearErrorFlag();
    TASKformError();
    str255 pending, expected;
    ASSERT_TRUE(TASKerrorText(pending));
    RESloadString(TASKtextFormUnusable, expected);
    EXPECT_EQ(textOf(pending), textOf(expected));
    EXPECT_EQ(THRVrecord()->flag, 0);
    int32_t number = 0;
    str255 errorText;
    RTgetErrCode(number, errorText);
    EXPECT_EQ(number, 101711);
}

TEST_F(TaskTest, CommandsOpenCloseAndSetTheControlMethod)
{
    int32_t orders = makeClass("Orders", INSTkindTask);
    int32_t code = makeClass("Code", 11);
    // Each run puts a class method holding the given lines on the stack and executes it. The flag
    // is set to 7, a value no command here leaves, so a later 0 or 1 shows that the command wrote
    // it. The result is the error number, 0 for none.
    auto run = [&](const std::vector<L>& lines) {
        auto* c = methodcall::initForClass(&lib, code, 1, 0);
        c->setLines(methodOf(lines));
        main->insertAfter(c, nullptr);
        main->record.flag = 7;
        return dispatch();
    };
    EXPECT_EQ(run({{.command = 255, .calc = "'Orders/o1'"}}), 0);
    taskinst* o1 = TASKfindByName(text("o1"));
    ASSERT_NE(o1, nullptr);
    EXPECT_EQ(main->record.flag, 1);
    // Without an instance name the class's name is used; "//" stands for "/" in the class name.
    EXPECT_EQ(run({{.command = 255, .calc = "'Orders'"}}), 0);
    EXPECT_NE(TASKfindByName(text("Orders")), nullptr);
    EXPECT_EQ(run({{.command = 255, .calc = "''"}}), TASKerrNoClassName);
    // A class that is not there is the resolver's error, its text composed with the name.
    EXPECT_EQ(run({{.command = 255, .calc = "'Nothing//x'"}}), SEQnameError);

    // 72 names a method of a class; an empty name is 73.
    TASKsetCurrentTask(o1, true);
    EXPECT_EQ(run({{.command = 72, .calc = "'Orders/0'"}}), 0);
    EXPECT_TRUE(o1->control.isSet());
    EXPECT_EQ(o1->control.cls.number, orders);
    TASKsetCurrentTask(o1, true);
    EXPECT_EQ(run({{.command = 73}}), 0);
    EXPECT_FALSE(o1->control.isSet());

    // 256 closes by name, or by the class's name; the default task and unknown names are refused.
    uint32_t serial = o1->serial;
    EXPECT_EQ(run({{.command = 256, .calc = "'o1'"}}), 0);
    EXPECT_EQ(main->record.flag, 1);
    EXPECT_FALSE(INSTisValid(o1, serial));
    EXPECT_EQ(run({{.command = 256, .calc = "'Orders'"}}), 0);
    EXPECT_EQ(main->record.flag, 1);
    EXPECT_EQ(TASKfindByName(text("Orders")), nullptr);
    // A refused close is not an error: the command still ends with 0, and just the flag, 0 in
    // place of 1, tells the method that nothing was closed.
    EXPECT_EQ(run({{.command = 256, .calc = "'defaulttask'"}}), 0);
    EXPECT_EQ(main->record.flag, 0);
    EXPECT_EQ(run({{.command = 256, .calc = "'nobody'"}}), 0);
    EXPECT_EQ(main->record.flag, 0);
}

TEST_F(TaskTest, ACallMakesItsTaskCurrentAndALibraryItsStartupTask)
{
    taskinst* a = open(makeClass("A", INSTkindTask), "A");
    taskinst* b = open(makeClass("B", INSTkindTask), "B");
    int32_t code = makeClass("Code", 11);
    CLASSREF none;
    auto* window = new appinst(&none, nullptr, INSTkindWindow, a);
    EXECservices s = EXECserviceTable();
    // Checking the serial along with the address keeps a new instance at a reused address from
    // passing for the old one.
    s.library.instanceIsLive = [](void* i, uint32_t serial) { return INSTisValid(static_cast<appinst*>(i), serial); };
    EXECsetServices(s);
    auto* call = new methodcall(window, &lib, code, 1, 1, 0);
    ASSERT_EQ(TASKcurrent(), b);
    // The call runs on a window owned by a, so a takes over from b. The second activation finds
    // its task current already and returns false.
    EXPECT_TRUE(TASKactivateForCall(call));
    EXPECT_EQ(TASKcurrent(), a);
    EXPECT_FALSE(TASKactivateForCall(call));
    // These calls were never put on a stack, so the test still owns them and deletes them itself.
    delete call;
    // A class method of a library with a startup task runs in that task.
    lib.startupTask = static_cast<appinst*>(b);
    auto* classCall = methodcall::initForClass(&lib, code, 1, 0);
    EXPECT_TRUE(TASKactivateForCall(classCall));
    EXPECT_EQ(TASKcurrent(), b);
    delete classCall;
    // Making the library's startup task current sends no 304; the old task gets its 305.
    TASKsetCurrentTask(a, true);
    ran.clear();
    TASKsetDefaultTask(&lib);
    EXPECT_EQ(TASKcurrent(), b);
    EXPECT_EQ(ran, (Ran{{"A", 305}}));
    // Without a startup task the same function falls back to the default task. Clearing the field
    // also stops the library from pointing at a task that may be closed later.
    lib.startupTask = nullptr;
    TASKsetDefaultTask(&lib);
    EXPECT_EQ(TASKcurrent(), TASKdefault());
    window->close(false);
}

TEST_F(TaskTest, OpeningByCommandHandsTheLineValuesToTheConstruction)
{
    int32_t orders = makeClass("Orders", INSTkindTask);
    int32_t code = makeClass("Code", 11);
    auto run = [&](const L& line) {
        auto* c = methodcall::initForClass(&lib, code, 1, 0);
        c->setLines(methodOf({line}));
        main->insertAfter(c, nullptr);
        main->record.flag = 7;
        return dispatch();
    };
    struct {
        const char* name;
        std::vector<std::string> calculations;
        const char* task;
        std::vector<std::string> values;
    } cases[] = {
        {"Orders/o1", {"2+3", "'x'"}, "o1", {"5", "x"}},
        {"Orders/o2", {}, "o2", {}},
        {"Orders", {"7"}, "Orders", {"7"}},
    };
    for (const auto& c : cases) {
        ran.clear();
        // The stale entry shows that construction replaces the recorded values: the second case
        // passes no calculations and must end with an empty list. Calculations are worked out
        // before they are handed over, so 2+3 arrives as 5.
        values = {"stale"};
        EXPECT_EQ(run(openLine(c.name, c.calculations)), 0) << c.name;
        EXPECT_EQ(main->record.flag, 1) << c.name;
        taskinst* t = TASKfindByName(text(c.task));
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->cls.number, orders);
        ASSERT_FALSE(ran.empty());
        EXPECT_EQ(ran.back(), (std::pair<std::string, int>{c.task, INSTmethodConstruct})) << c.name;
        EXPECT_EQ(values, c.values) << c.name;
    }
    // A name in use is the error; nothing more opens.
    EXPECT_EQ(run(openLine("Orders/o1", {"1"})), TASKerrNameInUse);
    // An instance name alone is not enough: with nothing before the slash there is no class to
    // open, so the command fails and no task named o3 appears.
    EXPECT_EQ(run(openLine("/o3", {})), TASKerrNoClassName);
    EXPECT_EQ(TASKfindByName(text("o3")), nullptr);
}

TEST_F(TaskTest, AControlMethodNameThatResolvesToNoMethodIsRefused)
{
    taskinst* t = open(makeClass("Orders", INSTkindTask), "o1");
    int32_t code = makeClass("Code", 11);
    // A class that is not there, or a class without a method, is this command's error.
    for (const char* name : {"'Nothing/0'", "'Orders'", "'Nothing'"}) {
        auto* c = methodcall::initForClass(&lib, code, 1, 0);
        c->setLines(methodOf({{.command = 72, .calc = name}}));
        main->insertAfter(c, nullptr);
        TASKsetCurrentTask(t, true);
        EXPECT_EQ(dispatch(), TASKerrBadControl) << name;
        EXPECT_FALSE(t->control.isSet()) << name;
    }
}

TEST_F(TaskTest, TheClassMethodsOfATaskAreNeverCopied)
{
    int32_t cls = makeClass("Orders", INSTkindTask);
    taskinst* t = open(cls, "o1");
    CLASSREF plainClass = ref(makeClass("Code", 11));
    auto* plain = new appinst(&plainClass, nullptr, 11, t);
    // Asking for a change twice in a row would reveal a copy made by the first request, since the
    // second would then find it. Level and line start with impossible values, so a call that
    // leaves them untouched fails.
    for (bool create : {false, true, true}) {
        instlevel* level = nullptr;
        int line = -1;
        t->resolveMethod(0, level, line, create);
        EXPECT_EQ(level, t);
        EXPECT_EQ(line, 0) << create;
    }
    // Any other instance resolving its class methods for a change gets a copy of them.
    instlevel* level = nullptr;
    int line = -1;
    plain->resolveMethod(0, level, line, true);
    // A line number from INSTfirstDynamicId upwards marks a method that belongs to the instance's
    // own copy, not to the class.
    EXPECT_GE(line, INSTfirstDynamicId);
    plain->close(false);
}

TEST_F(TaskTest, NoticesQueueCommandTwentyEightAndReachEveryTask)
{
    taskinst* a = open(makeClass("A", INSTkindTask), "A");
    taskinst* b = open(makeClass("B", INSTkindTask), "B");
    (void)a, (void)b;
    // A main queue that already exists is borrowed and left in place; one created here is deleted
    // again, so that other tests find the state they started from.
    bool hadQueue = EVTmainQueue() != nullptr;
    if (!hadQueue)
        EVTcreateMainQueue();
    qeventqueue* q = EVTmainQueue();
    q->clear();
    TASKpostCommand(1126, 0);
    TASKpostCommand(1131, 1033);
    ASSERT_EQ(q->count(), 2);
    auto* first = dynamic_cast<qcmdevent*>(q->head());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->command, 28);
    // The notice number travels in the data pointer itself as an integer, not as an address, so it
    // must not be followed or freed. The second argument travels in value.
    EXPECT_EQ(reinterpret_cast<intptr_t>(first->data), 1126);
    auto* second = dynamic_cast<qcmdevent*>(first->next);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(reinterpret_cast<intptr_t>(second->data), 1131);
    EXPECT_EQ(second->value, 1033);
    q->clear();
    if (!hadQueue)
        EVTdeleteMainQueue();
    // Without a main queue nothing is posted (and nothing breaks).
    if (!hadQueue)
        TASKpostCommand(1125, 0);

    // The notice goes to every task as a method of its number (the default task has no class to
    // run it); 1131's value comes as text.
    ran.clear();
    fldvalbuf value;
    value.setLong(1033);
    TASKsendValueToAll(1131, value);
    EXPECT_EQ(ran, (Ran{{"A", 1131}, {"B", 1131}}));
    // Both tasks ran the method, yet there is one entry, because values holds the parameters of
    // the latest run and not of all runs.
    EXPECT_EQ(values, std::vector<std::string>{"1033"});
}

TEST_F(TaskTest, OnlyTheRefusalEventTakesTheHandlersReplyText)
{
    int32_t cls = makeClass("Shop", INSTkindRemoteTask);
    auto* t = dynamic_cast<remotetaskinst*>(open(cls, "s1"));
    ASSERT_NE(t, nullptr);
    EXECservices s = EXECserviceTable();
    s.tasks.sendEvent = [](void* task, int, const strxxx&, fldval*, fldval*) {
        static_cast<remotetaskinst*>(static_cast<appinst*>(task))->replyText.set("reply", STRtagInternal);
        return true;
    };
    EXECsetServices(s);
    str255 given = text("given");
    // The same handler answers both events and sets the same reply, so the event code alone
    // decides: event 5 leaves the caller's text as it was, the refusal event replaces it.
    EXPECT_TRUE(TASKsendEvent(t, 5, given, true));
    EXPECT_EQ(textOf(given), "given");
    EXPECT_TRUE(TASKsendEvent(t, TASKeventRefused, given, true));
    EXPECT_EQ(textOf(given), "reply");
    // Not handled: an empty text becomes text 1696.
    s.tasks.sendEvent = nullptr;
    EXECsetServices(s);
    str255 empty, expected;
    RESloadString(TASKtextNotHandled, expected);
    EXPECT_FALSE(TASKsendEvent(t, 5, empty, true));
    EXPECT_EQ(textOf(empty), textOf(expected));
    // Event 82 carries two values; unhandled, it gives text 1696 as well.
    std::vector<int32_t> seen;
    s.tasks.sendEvent = [&](void*, int code, const strxxx&, fldval* v1, fldval* v2) {
        // A null value would be recorded as -1, so 1 and 2 prove that both values reached the
        // handler, and in the right order.
        seen = {code, v1 ? v1->getLong() : -1, v2 ? v2->getLong() : -1};
        return false;
    };
    EXECsetServices(s);
    fldvalbuf one, two;
    one.setLong(1);
    two.setLong(2);
    str255 none;
    EXPECT_FALSE(TASKsendEvent2(t, one, two, none));
    EXPECT_EQ(seen, (std::vector<int32_t>{TASKeventValues, 1, 2}));
    EXPECT_EQ(textOf(none), textOf(expected));
    // The handler refers to a local variable of this test, so it has to be removed from the
    // service table before the test returns.
    s.tasks.sendEvent = nullptr;
    EXECsetServices(s);
}

TEST_F(TaskTest, HugeTimesInADamagedClassNeverWrapToShortOnes)
{
    int32_t cls = makeClass("Shop", INSTkindRemoteTask);
    // Ticks are kept in 32 unsigned bits, which hold at most 1193046 whole minutes of 3600 ticks.
    // Without that limit 2000000 minutes would be 7200000000 ticks and wrap to 2905032704, a much
    // shorter time. Negative minutes become 0.
    struct {
        int32_t minutes;
        uint32_t ticks;
    } cases[] = {{-5, 0},
                 {0, 0},
                 {1, 3600},
                 {32000, 32000u * 3600u},
                 {2000000, 1193046u * 3600u},
                 {INT32_MAX, 1193046u * 3600u}};
    int n = 0;
    for (auto c : cases) {
        setColumn(cls, TASKcolLifeTime, c.minutes);
        setColumn(cls, TASKcolIdleTime, c.minutes);
        auto* t = dynamic_cast<remotetaskinst*>(open(cls, "s" + std::to_string(++n)));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->lifeTime, c.ticks) << c.minutes;
        EXPECT_EQ(t->idleTime, c.ticks) << c.minutes;
        t->close(false);
    }
}

TEST_F(TaskTest, AnInvalidCurrentTaskIsReportedAndTheStartupTaskStillTakesOver)
{
    taskinst* a = open(makeClass("A", INSTkindTask), "A");
    CLASSREF none;
    auto* window = new appinst(&none, nullptr, INSTkindWindow, a);
    std::vector<std::string> traced;
    SVCservices core = SVCserviceTable();
    // The old trace function is kept and put back at the end, because the new one writes to a
    // local vector that is gone once the test returns.
    auto savedTrace = core.debugger.addTraceLine;
    core.debugger.addTraceLine = [&](const strxxx&, const strxxx& detail, bool, bool) {
        traced.push_back(textOf(detail));
    };
    SVCsetServices(core);
    // Something that is no task stands as the thread's current task.
    ASSERT_NE(THRVrecord(), nullptr);
    // The window is a valid instance but no task, so the switch cannot treat it as the task being
    // left. The startup task still takes over, and one trace line reports the problem.
    THRVrecord()->currentTask = window;
    lib.startupTask = static_cast<appinst*>(a);
    ran.clear();
    uint32_t before = switches();
    TASKsetDefaultTask(&lib);
    EXPECT_EQ(TASKcurrent(), a);
    // The counter rises by 1 and not by the usual 2, because there is no real task to leave and
    // just the arrival counts.
    EXPECT_EQ(switches(), before + 1);
    EXPECT_EQ(traced, std::vector<std::string>{"taskinst::setdefaulttask"});
    EXPECT_TRUE(ran.empty());  // no 305 for a non-task, and no 304 here
    lib.startupTask = nullptr;
    core.debugger.addTraceLine = savedTrace;
    SVCsetServices(core);
    window->close(false);
}
