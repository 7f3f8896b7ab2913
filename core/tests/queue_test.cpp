// Queued objects, event queues, the main event queue and the small queued kinds.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "core/queue.h"
#include "core/queuekinds.h"
#include "core/services.h"
#include "core/tests/kernelservices.h"
#include "core/thread.h"
#include "core/threadrec.h"

namespace {

// Runs the queue classes against probe objects that write their names to two shared logs, one
// entry when a probe runs and one when it is destroyed. A test fills a queue, calls process or
// another queue operation, then compares the logs and the names still linked with the expected
// order. The fixture gives each test an empty main queue, no redirect target and reset services.
// Tests that need windows, fields, printing or a debugger install lambdas as services, and these
// capture locals of the test body.
std::vector<std::string> runLog;
// Filled by the destructor, so it also records probes that live on the stack or are deleted with
// their queue, whether or not they ever ran.
std::vector<std::string> deleteLog;

// A queued object that notes when it runs and when it is deleted.
class probe : public qevent {
public:
    explicit probe(std::string name, int32_t k = 99) : qevent(k), name(std::move(name)) {}
    ~probe() override { deleteLog.push_back(name); }
    void run() override
    {
        // Logged before the callback, so whatever onRun queues or runs appears later in the log
        // than this probe.
        runLog.push_back(name);
        if (onRun)
            onRun();
        // Must stay the last step: for a probe made with new this ends in deletion, and then
        // neither onRun nor any other member may be touched.
        dispose();
    }
    bool isReady() override { return ready; }
    qevent* clone() const override
    {
        // The added apostrophe tells a copy from its source in the logs. Only name, kind and ready
        // carry over; command, value, record, the flags and onRun start at their defaults.
        auto* c = new probe(name + "'", kind);
        c->ready = ready;
        return c;
    }
    bool isStartedCall() const override { return started; }
    int32_t commandId() const override { return command; }
    int32_t threadValue() const override { return value; }
    bool isDeliveryPending() const override { return pending; }
    // Ignores both arguments and only clears the flag, so a second search for a pending delivery
    // passes this probe by.
    void finishDelivery(bool, int32_t) override { pending = false; }
    qeventrecord* eventRecord() override { return record; }

    std::string name;
    bool ready = true;
    bool started = false;
    bool pending = false;
    int32_t command = 0;
    int32_t value = 0;
    qeventrecord* record = nullptr;
    // Optional hook called in the middle of run, while the probe still exists; it lets a test
    // change the queue during process.
    std::function<void()> onRun;
};

// Lists the entries from head to tail. Apart from wait events the queue may hold only probes,
// because the cast is unchecked; a nested queue or a redirect guard would be read as the wrong
// type.
std::vector<std::string> names(const qeventqueue& q)
{
    std::vector<std::string> out;
    for (qevent* e = q.head(); e; e = e->next)
        out.push_back(e->kind == EVTkindWait ? "wait" : static_cast<probe*>(e)->name);
    return out;
}

using V = std::vector<std::string>;

class Queues : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The logs are globals, and probes destroyed as the previous test ended have still written
        // to them.
        runLog.clear();
        deleteLog.clear();
        SVCsetServices({});
        EVTsetRedirectTarget(nullptr);
        EVTcreateMainQueue();
    }
    void TearDown() override
    {
        SVCsetServices({});  // the fakes point at locals of the test body
        // The target can still be a queue from the test's stack: the redirect test ends with its
        // local context installed.
        EVTsetRedirectTarget(nullptr);
        // Comes after the services are reset, since deleting leftover entries consults the
        // debugger service, whose lambdas would refer to locals that no longer exist.
        EVTdeleteMainQueue();
    }
};

TEST_F(Queues, PushHeadIsLastInFirstOutAndRunDisposes)
{
    // With true the queue stays after process. With false it disposes of itself after a pass, so a
    // queue on the stack that gets processed has to be built with true.
    qeventqueue q(true);
    for (auto n : {"a", "b", "c"})
        q.pushHead(new probe(n));
    EXPECT_EQ(names(q), (V{"c", "b", "a"}));
    EXPECT_TRUE(q.readyCache());
    q.process();
    EXPECT_EQ(runLog, (V{"c", "b", "a"}));
    EXPECT_EQ(deleteLog, (V{"c", "b", "a"}));
    EXPECT_EQ(q.head(), nullptr);
    EXPECT_FALSE(q.readyCache());
}

TEST_F(Queues, InsertAfterPendingKeepsOrderAndGoesAheadOfStartedCalls)
{
    qeventqueue q(true);
    q.insertAfterPending(new probe("x"));
    q.insertAfterPending(new probe("y"));
    EXPECT_EQ(names(q), (V{"x", "y"}));

    auto* call = new probe("call", EVTkindMethodCall);
    call->started = true;
    auto* window = new probe("win", EVTkindWindowRequest);
    auto* fresh = new probe("fresh", EVTkindMethodCall);  // not started: no stop
    qeventqueue r(true);
    r.pushHead(window);
    r.pushHead(call);
    r.pushHead(fresh);
    // n1 passes fresh, a call not yet started, and stops in front of the started call. n2 passes
    // fresh and n1 and stops at the same place, so repeated inserts keep their order.
    r.insertAfterPending(new probe("n1"));
    r.insertAfterPending(new probe("n2"));
    EXPECT_EQ(names(r), (V{"fresh", "n1", "n2", "call", "win"}));

    // A window request stops the walk as well, with no started call in front of it, so n lands
    // ahead of win2.
    qeventqueue s(true);
    s.pushHead(new probe("win2", EVTkindWindowRequest));
    s.insertAfterPending(new probe("n"));
    EXPECT_EQ(names(s), (V{"n", "win2"}));
}

TEST_F(Queues, ANotReadyHeadHoldsBackEverythingBehindIt)
{
    qeventqueue q(true);
    auto* gate = new probe("gate");
    gate->ready = false;
    q.insertAfterPending(gate);
    q.insertAfterPending(new probe("behind"));
    EXPECT_FALSE(q.isReady());
    q.process();
    EXPECT_TRUE(runLog.empty());
    EXPECT_EQ(names(q), (V{"gate", "behind"}));
    EXPECT_FALSE(q.readyCache());

    // The probe's own ready flag stays false; the cancel mark alone lets it through. process still
    // calls run on it, which is why gate appears in the log ahead of behind.
    gate->cancelled = 1;  // a cancelled head counts as ready
    EXPECT_TRUE(q.isReady());
    q.process();
    EXPECT_EQ(runLog, (V{"gate", "behind"}));
}

TEST_F(Queues, EntriesPushedWhileRunningAreSeenInTheSamePass)
{
    qeventqueue q(true);
    auto* first = new probe("first");
    // The new entry becomes the head while first is still running. process has to look at the head
    // again after each entry, or pushed would be missed or come after second.
    first->onRun = [&] { q.pushHead(new probe("pushed")); };
    q.insertAfterPending(first);
    q.insertAfterPending(new probe("second"));
    q.process();
    EXPECT_EQ(runLog, (V{"first", "pushed", "second"}));
}

TEST_F(Queues, EmptyAndTransientQueues)
{
    qeventqueue q(true);
    q.process();
    EXPECT_FALSE(q.readyCache());
    EXPECT_FALSE(q.isReady());

    // A transient queue disposes of itself after one pass, even when empty.
    auto* transient = new qeventqueue(false);
    // Read before process, because the object is gone afterwards. The liveness check then needs
    // only the address, the tag and this serial, so a new object at the same address would not
    // pass for the old one.
    uint32_t serial = transient->serial;
    transient->process();
    EXPECT_FALSE(REGisLive(transient, REGtag("QEVT"), serial));

    // Queued inside another queue, it runs its entries and then disposes of itself.
    auto* inner = new qeventqueue(false);
    inner->insertAfterPending(new probe("i1"));
    inner->insertAfterPending(new probe("i2"));
    // The nested queue is an entry like any other: i1 and i2 run when it is reached, before o, and
    // it leaves no trace in q.
    q.insertAfterPending(inner);
    q.insertAfterPending(new probe("o"));
    q.process();
    EXPECT_EQ(runLog, (V{"i1", "i2", "o"}));
    EXPECT_EQ(q.head(), nullptr);

    // An empty one (a separator) is ready, so it holds back nothing queued behind it.
    runLog.clear();
    auto* separator = new qeventqueue(false);
    EXPECT_TRUE(separator->isReady());
    q.insertAfterPending(new probe("a"));
    q.insertAfterPending(separator);
    q.insertAfterPending(new probe("b"));
    q.process();
    EXPECT_EQ(runLog, (V{"a", "b"}));
    EXPECT_EQ(q.head(), nullptr);
}

TEST_F(Queues, DiscardDeletesOrCancelsUpToTheStopObject)
{
    // One row of the table: whether the stop object is in the queue, whether entries are cancelled
    // or deleted, and the names expected to remain and to be marked. With stop c, deletion leaves
    // c and d, while cancelling keeps all four linked and marks a and b.
    struct Case {
        bool stopQueued;
        bool cancel;
        V left;
        V cancelledNames;
    };
    for (const Case& c : {Case{true, false, {"c", "d"}, {}}, Case{false, false, {}, {}},
                          Case{true, true, {"a", "b", "c", "d"}, {"a", "b"}},
                          Case{false, true, {"a", "b", "c", "d"}, {"a", "b", "c", "d"}}}) {
        qeventqueue q(true);
        std::vector<probe*> ps;
        for (auto n : {"a", "b", "c", "d"}) {
            ps.push_back(new probe(n));
            q.insertAfterPending(ps.back());
        }
        // Valid but in no queue, so the walk never meets it and reaches the tail: all four entries
        // are deleted or cancelled. It lives on the stack and must not be deleted by discard.
        probe outside("outside");
        q.discard(c.stopQueued ? ps[2] : &outside, nullptr, c.cancel);
        EXPECT_EQ(names(q), c.left) << c.stopQueued << c.cancel;
        V cancelled;
        // Walks the queue instead of ps, because ps still holds pointers to the probes that
        // discard deleted.
        for (qevent* e = q.head(); e; e = e->next)
            if (e->cancelled)
                cancelled.push_back(static_cast<probe*>(e)->name);
        EXPECT_EQ(cancelled, c.cancelledNames);
    }
    qeventqueue q(true);
    q.insertAfterPending(new probe("old"));
    // A null stop object empties the queue. The second argument is queued only after that, so
    // follow survives the sweep that removes old.
    q.discard(nullptr, new probe("follow"), false);
    EXPECT_EQ(names(q), (V{"follow"}));
}

TEST_F(Queues, DeletingALinkedObjectUnlinksIt)
{
    qeventqueue q(true);
    std::vector<probe*> ps;
    for (auto n : {"a", "b", "c", "d"}) {
        ps.push_back(new probe(n));
        q.insertAfterPending(ps.back());
    }
    // The destructor takes the object out of its queue, so the neighbours must be joined again: b
    // becomes the head, and then d follows b directly.
    delete ps[0];  // the head
    delete ps[2];  // in the middle
    EXPECT_EQ(names(q), (V{"b", "d"}));
    delete ps[3];  // the tail
    EXPECT_EQ(names(q), (V{"b"}));
    // ps[3] has been deleted, so only its address is looked for among the linked entries.
    EXPECT_FALSE(q.contains(ps[3]));
    EXPECT_TRUE(q.contains(ps[1]));
}

TEST_F(Queues, DeletingAQueueDeletesItsEntries)
{
    auto* q = new qeventqueue(true);
    q->pushHead(new probe("a"));
    q->pushHead(new probe("b"));
    delete q;
    // b was pushed last and is the head, so it goes first; entries are deleted from the head on,
    // without being run.
    EXPECT_EQ(deleteLog, (V{"b", "a"}));
    EXPECT_TRUE(runLog.empty());
}

TEST_F(Queues, OwningSlotsNeverDeleteTheEmptyEvent)
{
    // A slot owns what it holds, and assigning deletes the former object. The shared empty event
    // is the exception: it is a global that was not made with new, so it may sit in a slot but is
    // never deleted.
    qevent* slot = nullptr;
    auto* a = new probe("a");
    EXPECT_EQ(EVTassignOwned(slot, a), a);
    EVTassignOwned(slot, &EVTemptyEvent);  // deletes the owned object
    EXPECT_EQ(deleteLog, (V{"a"}));
    EXPECT_EQ(slot, &EVTemptyEvent);
    auto* b = new probe("b");
    EVTassignOwned(slot, b);  // the empty event is not deleted
    EXPECT_EQ(deleteLog, (V{"a"}));
    EVTassignOwned(slot, nullptr);
    EXPECT_EQ(deleteLog, (V{"a", "b"}));
    EVTemptyEvent.run();  // running the empty event never deletes it
    EVTemptyMenuEvent.run();
    EXPECT_EQ(EVTemptyEvent.kind, EVTkindEmpty);
    EXPECT_TRUE(REGisLive(&EVTemptyEvent, REGtag("QEVT")));
}

TEST_F(Queues, SerialsGrowAndCloneCopiesTheChain)
{
    probe a("a"), b("b");
    EXPECT_GT(b.serial, a.serial);
    // A transient queue may live on the stack here only because it is never processed; it would
    // otherwise dispose of itself.
    qeventqueue q(false);
    q.insertAfterPending(new probe("x"));
    q.insertAfterPending(new probe("y"));
    auto* c = static_cast<qeventqueue*>(q.clone());
    EXPECT_EQ(names(*c), (V{"x'", "y'"}));
    EXPECT_FALSE(c->keeps());
    // The copied entries must name the copy as owner, not q; unlinking and deletion depend on the
    // right queue.
    EXPECT_EQ(c->head()->owner, c);
    delete c;
}

TEST_F(Queues, RedirectTargetTakesWhatIsPushedOnTheMainQueue)
{
    qeventqueue context(true);
    qeventqueue other(true);
    EVTsetRedirectTarget(&context);
    EVTmainQueue()->pushHead(new probe("p"));
    EVTmainQueue()->insertAfterPending(new probe("i"));
    other.pushHead(new probe("o"));  // only the main queue is redirected
    EXPECT_EQ(EVTmainQueue()->head(), nullptr);
    EXPECT_EQ(names(context), (V{"p", "i"}));
    EXPECT_EQ(names(other), (V{"o"}));

    // A redirect guard keeps work on the main queue while it exists, and restores the target
    // when it runs once the guarded object's windows are gone.
    int guarded = 0;
    bool windowsOpen = true;
    setKernelServices(&SVCservices::windows,
                      {.hasWindowsOf = [&](const void* o) { return o == &guarded && windowsOpen; }});
    // Constructing the guard already has an effect: it saves the current target, context, and
    // clears the redirect, so the next two pushes stay on the main queue.
    auto* guard = new qredirectevent(&guarded);
    EXPECT_EQ(EVTredirectTarget(), nullptr);
    EXPECT_EQ(guard->savedTarget(), &context);
    EVTmainQueue()->pushHead(guard);
    EVTmainQueue()->insertAfterPending(new probe("stays"));
    EXPECT_EQ(EVTmainQueue()->count(), 2);
    // The guard is not ready while windowsOpen is true, and being the head it also holds back
    // stays.
    EVTmainQueue()->process();
    EXPECT_EQ(EVTredirectTarget(), nullptr) << "a guard waits while the object has windows";
    windowsOpen = false;
    // Now the guard runs and puts context back as target. stays still runs from the main queue,
    // since redirection affects pushes and not entries already linked.
    EVTmainQueue()->process();
    EXPECT_EQ(runLog, (V{"stays"}));
    EXPECT_EQ(EVTredirectTarget(), &context);
}

TEST_F(Queues, WalkQueries)
{
    qeventqueue q(true);
    auto* cmd = new probe("cmd", EVTkindCommand);
    cmd->command = 42;
    auto* thr = new probe("thr", EVTkindThreadRequest);
    thr->value = 7;
    auto* msg = new probe("msg", EVTkindEventMessage);
    auto* pend = new probe("pend", EVTkindEventMessage);
    pend->pending = true;
    auto* rec = new probe("rec");
    // A made-up address that is only compared, never dereferenced.
    rec->record = reinterpret_cast<qeventrecord*>(0x10);
    for (probe* p : {cmd, thr, msg, pend, rec})
        q.insertAfterPending(p);
    EXPECT_TRUE(q.hasCommand(42));
    EXPECT_FALSE(q.hasCommand(43));
    EXPECT_EQ(q.firstThreadValue(), 7);
    EXPECT_EQ(q.firstEventMessage(false), msg);
    // Asking for pending ones skips msg, whose flag is false, and finds pend further back.
    EXPECT_EQ(q.firstEventMessage(true), pend);
    EXPECT_EQ(q.eventRecord(), reinterpret_cast<qeventrecord*>(0x10));

    // Completes the delivery of pend and puts a wait event at the head, so everything else in the
    // queue now stands behind that wait.
    EXPECT_TRUE(q.finishWaitingEvents(false, 0));
    EXPECT_FALSE(pend->pending);
    EXPECT_EQ(names(q).front(), "wait");
    EXPECT_EQ(static_cast<qwaitevent*>(q.head())->condition(), 6);
    EXPECT_FALSE(q.finishWaitingEvents(false, 0)) << "nothing left to complete";
}

TEST_F(Queues, RedirectGuardAtTheHeadFindsTheWindowsPendingMessage)
{
    int guarded = 0;
    // Never queued and not marked pending; the queue returns what the service hands it for the
    // guarded object.
    probe held("held", EVTkindEventMessage);
    setKernelServices(&SVCservices::windows, {.pendingEventMessageOf = [&](const void* o) -> qevent* {
        return o == &guarded ? &held : nullptr;
    }});
    qeventqueue q(true);
    q.pushHead(new qredirectevent(&guarded));
    EXPECT_EQ(q.firstEventMessage(true), &held);
}

TEST_F(Queues, WaitConditions)
{
    uint32_t nextWindow = 5;
    bool haveTop = false;
    uint32_t top = 0;
    setKernelServices(&SVCservices::windows, {.creationNumber = [&] { return nextWindow; },
                                              .topWindow =
                                                  [&](uint32_t& n) {
                                                      n = top;
                                                      return haveTop;
                                                  }});
    bool focus = false;
    uint32_t focusSerial = 0;
    setKernelServices(&SVCservices::fields, {.focusFieldSerial = [&](uint32_t& s) {
        s = focusSerial;
        return focus;
    }});
    bool transfer = false;
    qevent* mainMsg = nullptr;
    setKernelServices(&SVCservices::exec,
                      {.mainContextEventMessage = [&](bool pendingOnly) -> qevent* {
                           return mainMsg && (!pendingOnly || mainMsg->isDeliveryPending()) ? mainMsg : nullptr;
                       },
                       .dataTransferActive = [&] { return transfer; }});

    for (int code : {0, 4})
        EXPECT_TRUE(qwaitevent(code).isReady());
    // These codes never become ready by themselves; only the cancel mark, set below, releases such
    // a wait.
    for (int code : {7, -1, 100})
        EXPECT_FALSE(qwaitevent(code).isReady());
    qwaitevent never(7);
    never.cancelled = 1;
    EXPECT_TRUE(never.isReady());

    // 1: the focus must move to another field.
    qwaitevent f(1);
    EXPECT_TRUE(f.isReady()) << "no focus at all";
    focus = true;
    focusSerial = 11;
    qwaitevent g(1);
    EXPECT_FALSE(g.isReady());
    // Asking twice shows that a query does not re-arm the wait: it still compares with serial 11
    // and is released only when the focus serial becomes 12.
    EXPECT_FALSE(g.isReady());
    focusSerial = 12;
    EXPECT_TRUE(g.isReady());

    // 2: made while window 5 is next; a window opened later (6) keeps it waiting until it closes.
    qwaitevent w(2);
    EXPECT_EQ(w.remembered(), 5);
    EXPECT_TRUE(w.isReady()) << "no top window";
    haveTop = true;
    top = 4;
    EXPECT_TRUE(w.isReady()) << "only older windows are open";
    top = 6;
    EXPECT_FALSE(w.isReady());
    // The boundary case: a top window equal to the remembered 5 does not hold the wait, only a
    // larger number such as 6 does.
    top = 5;
    EXPECT_TRUE(w.isReady());

    // 3: while a data transfer runs.
    EXPECT_FALSE(qwaitevent(3).isReady());
    transfer = true;
    EXPECT_TRUE(qwaitevent(3).isReady());

    // 5 and 6: the main context's event messages.
    EXPECT_TRUE(qwaitevent(5).isReady());
    EXPECT_TRUE(qwaitevent(6).isReady());
    probe m("m", EVTkindEventMessage);
    m.pending = true;
    mainMsg = &m;
    EXPECT_FALSE(qwaitevent(5).isReady());
    EXPECT_FALSE(qwaitevent(6).isReady());
    // The service still returns m when asked for messages of either state, yet both waits are
    // released, so what counts is the pending delivery and not the message's presence.
    m.pending = false;
    EXPECT_TRUE(qwaitevent(5).isReady());
    EXPECT_TRUE(qwaitevent(6).isReady());
}

TEST_F(Queues, AWaitForWindowsHoldsItsQueueAndIsArmedLater)
{
    uint32_t nextWindow = 0;  // no window number known yet
    bool haveTop = true;
    uint32_t top = 3;
    setKernelServices(&SVCservices::windows, {.creationNumber = [&] { return nextWindow; },
                                              .topWindow =
                                                  [&](uint32_t& n) {
                                                      n = top;
                                                      return haveTop;
                                                  }});
    qeventqueue q(true);
    // Made while the window number is still 0, so there is nothing useful to compare with yet.
    // armWindowWaits later stores the current number, 3, and resets the extra value from 9 to 0.
    auto* w = new qwaitevent(2, 9);
    q.insertAfterPending(w);
    q.insertAfterPending(new probe("after"));
    nextWindow = 3;
    q.armWindowWaits();
    EXPECT_EQ(w->remembered(), 3);
    EXPECT_EQ(w->extra(), 0);
    // 4 is above the remembered 3, so the wait at the head is not ready and after stays queued
    // until no top window is left.
    top = 4;  // a window opened after the wait was queued
    q.process();
    EXPECT_TRUE(runLog.empty());
    haveTop = false;  // it closed
    q.process();
    EXPECT_EQ(runLog, (V{"after"}));
}

TEST_F(Queues, SendMessageReachesOnlyALiveField)
{
    std::vector<intptr_t> got;
    setKernelServices(&SVCservices::fields, {.sendMessage = [&](fldbasic* f, uint32_t msg, uintptr_t w, intptr_t l) {
        // The three values given to setCommand arrive as an array behind the last message
        // argument; they are copied out during the call.
        const intptr_t* v = reinterpret_cast<const intptr_t*>(l);
        got = {reinterpret_cast<intptr_t>(f), intptr_t(msg), intptr_t(w), v[0], v[1], v[2]};
    }});
    int fieldStorage = 0;
    // The address of an int serves as the field: it is registered and compared but never
    // dereferenced.
    auto* field = reinterpret_cast<fldbasic*>(&fieldStorage);
    REGenter(field, FLDtag, 1);
    auto* live = new qsendmsgevent(field, 1, 2, 3);
    // Replaces the 1, 2, 3 from the constructor: the field receives message 1031 with 0 and a
    // pointer to 4, 5, 6.
    live->setCommand(4, reinterpret_cast<void*>(5), 6);
    auto* dead = new qsendmsgevent(field, 1, 2, 3);
    live->run();
    EXPECT_EQ(got, (std::vector<intptr_t>{reinterpret_cast<intptr_t>(field), 1031, 0, 4, 5, 6}));
    got.clear();
    REGleave(field);
    // Address and tag match again but the serial is 2, while dead was built when it was 1, so dead
    // sends nothing.
    REGenter(field, FLDtag, 2);  // another field at the same address
    dead->run();
    EXPECT_TRUE(got.empty());
    REGleave(field);
}

TEST_F(Queues, DebuggerForgetsDeletedObjectsOnlyWhileActive)
{
    std::vector<uintptr_t> forgotten;
    bool active = false;
    setKernelServices(&SVCservices::debugger,
                      {.isActive = [&] { return active; },
                       .forgetObject = [&](qevent* e) { forgotten.push_back(reinterpret_cast<uintptr_t>(e)); }});
    delete new probe("quiet");
    EXPECT_TRUE(forgotten.empty());
    active = true;
    auto* p = new probe("watched");
    // Taken as an integer before the delete, so that no pointer to a destroyed object is used in
    // the comparison.
    auto address = reinterpret_cast<uintptr_t>(p);
    delete p;
    EXPECT_EQ(forgotten, std::vector<uintptr_t>{address});
}

TEST_F(Queues, ReportPrintRequestPrintsAndReportsRealErrors)
{
    std::vector<std::string> log;
    int jobError = 0, printError = 0;
    setKernelServices(&SVCservices::print,
                      {.getJob =
                           [&] {
                               log.push_back("job");
                               return jobError;
                           },
                       .releaseJob = [&] { log.push_back("release"); },
                       .setDestination =
                           [&](int d) {
                               log.push_back("dest " + std::to_string(d));
                               // Stands for the destination that was set before; the event has to
                               // hand it back after printing, which shows up as "dest 7" at the
                               // end of the log.
                               return 7;
                           },
                       .printReportFile =
                           [&](const strxxx& f) {
                               log.push_back(std::string(reinterpret_cast<const char*>(f.chars()), size_t(f.length())));
                               return printError;
                           }});
    std::vector<std::string> shown;
    setKernelServices(&SVCservices::windows, {.showMessage = [&](const strxxx&) { shown.push_back("shown"); }});
    int ctx = 0;
    qthreadrec rec(reinterpret_cast<qcontext*>(&ctx), nullptr);
    // Makes rec the current thread record, where the reported error codes are read from below.
    THRVsetSlots(nullptr, &rec, reinterpret_cast<qcontext*>(&ctx));

    str80 name("REPORT.REP", STRtagOs);
    (new qprintevent(name, true))->run();
    EXPECT_EQ(log, (V{"job", "dest 1", "REPORT.REP", "release", "dest 7"}));
    EXPECT_TRUE(shown.empty());

    log.clear();
    printError = 23;  // stopped by the user: not an error to report
    // The source is a temporary that is gone after this statement, so the copy has to carry its
    // own file name and flag; false selects destination 3, true selects 1.
    auto* copy = qprintevent(name, false).clone();
    copy->run();
    EXPECT_EQ(log[1], "dest 3");
    EXPECT_TRUE(shown.empty());

    printError = 1109;
    (new qprintevent(name, false))->run();
    EXPECT_EQ(shown.size(), 1u);
    // The reported code is the print error plus 100000: 1109 becomes 101109.
    EXPECT_EQ(rec.errorCode, 101109);

    log.clear();
    jobError = 1126;
    (new qprintevent(name, false))->run();
    // Without a job nothing may be set, printed or released, but the error is still reported, as
    // 101126.
    EXPECT_EQ(log, (V{"job"})) << "no job, no print";
    EXPECT_EQ(rec.errorCode, 101126);
    // rec and ctx are locals, so the slots must not keep pointing at them.
    THRVsetSlots(nullptr, nullptr, nullptr);
}

TEST_F(Queues, ManyThreadsPushUnderTheLock)
{
    THRenableLock(THRlockSwitch::pool);
    qeventqueue q(true);
    std::vector<std::thread> ts;
    for (int i = 0; i < 4; ++i)
        ts.emplace_back([&] {
            // Odd steps push at the head and even ones insert, so both ways of linking compete for
            // the same queue. Four threads of 500 make 2000; a smaller count would mean that links
            // were lost.
            for (int k = 0; k < 500; ++k)
                (k % 2 ? q.pushHead(new qevent(50)) : q.insertAfterPending(new qevent(50)));
        });
    // The threads use q by reference, so all must have ended before it is counted and cleared.
    for (auto& t : ts)
        t.join();
    EXPECT_EQ(q.count(), 2000);
    q.clear();
    // The switch outlives the test, so it is turned off again for those that follow.
    THRdisableLock(THRlockSwitch::pool);
}

}  // namespace
