// Execution contexts: the baton, nesting the main loop for a stopped call, cancelling, and calls
// of closing instances and libraries.
#include "exec/tests/support.h"

#include "core/queuekinds.h"
#include "core/rootapp.h"
#include "core/services.h"
#include "core/thread.h"
#include "exec/datacommands.h"
#include "exec/errnums.h"
#include "exec/failures.h"
#include "notation/params.h"
#include "values/fldval.h"

namespace {

class Context : public ExecTest {};

TEST_F(Context, TheBatonStaysWithTheMainContext)
{
    EXPECT_EQ(CTXcurrent(), main);
    EXPECT_EQ(CTXmain(), main);
    EXPECT_FALSE(main->giveUpSlice(true));
    EXPECT_FALSE(main->isWorker());
    EXPECT_EQ(main->kind, EXECkindContext);
    EXPECT_EQ(CTXthreadContext(), main);
}

TEST_F(Context, AStoppedCallNestsTheMainLoopUntilItHasLeft)
{
    SVCservices core = SVCserviceTable(), saved = core;
    bool stops = true;
    core.debugger.isActive = [&] { return stops; };
    SVCsetServices(core);
    EXECservices s;
    s.debugger.lineHook = [&](methodcall&) { return stops; };
    std::vector<int> depths;
    s.shell.nestMainLoop = [&](const qevent* stop) {
        depths.push_back(main->modalDepth);
        EXPECT_TRUE(main->contains(stop));
        stops = false;  // the user goes on: the nested loop runs the call to its end
        CTXrunMain();
    };
    EXECsetServices(s);
    recordWith40();
    queue({{.command = 40, .number = 1}});
    queue({{.command = 40, .number = 2}});
    main->process();
    EXPECT_EQ(depths, (std::vector<int>{1}));
    EXPECT_EQ(recorded, (std::vector<int32_t>{1})) << "the main loop's next turn runs the next call";
    main->process();
    EXPECT_EQ(recorded, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(main->modalDepth, 0);
    SVCsetServices(saved);
}

TEST_F(Context, WithoutAMainLoopAStoppedCallStaysQueued)
{
    SVCservices core = SVCserviceTable(), saved = core;
    core.debugger.isActive = [] { return true; };
    SVCsetServices(core);
    EXECservices s;
    s.debugger.lineHook = [](methodcall&) { return true; };
    EXECsetServices(s);
    methodcall* c = queue({{.command = 40}});
    main->process();
    EXPECT_EQ(main->head(), c);
    SVCsetServices(saved);
}

TEST_F(Context, CancellingUpToAStopOrAWaitingCall)
{
    methodcall* a = queue({{.command = 40}});
    methodcall* b = queue({{.command = 40}, {.command = 40}});
    methodcall* c = queue({{.command = 40}});
    main->cancelUpTo(c, nullptr, false);
    EXPECT_TRUE(a->cancelled && b->cancelled);
    EXPECT_FALSE(c->cancelled);
    a->cancelled = b->cancelled = 0;
    b->position = 1;  // started, waiting, lines left
    b->waiting = 1;
    main->cancelUpTo(nullptr, nullptr, true);
    EXPECT_TRUE(a->cancelled);
    EXPECT_FALSE(b->cancelled || c->cancelled);
}

TEST_F(Context, WaitingCallsHoldBackTheQueue)
{
    recordWith40();
    methodcall* a = queue({{.command = 40, .number = 1}});
    queue({{.command = 40, .number = 2}});
    a->waiting = 1;
    EXPECT_EQ(dispatch(), 0);
    EXPECT_TRUE(recorded.empty());
    a->waiting = 0;
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(recorded, (std::vector<int32_t>{1, 2}));
}

TEST_F(Context, CallsOfAClosingInstanceMoveToItsParentOrGo)
{
    static int instance = 1, parent = 2;
    EXECservices s;
    s.library.instanceIsLive = [](void* i, uint32_t) { return i == &instance || i == &parent; };
    s.library.parentInstance = [](void* i) -> void* { return i == &instance ? &parent : nullptr; };
    EXECsetServices(s);
    auto* plain = new methodcall(&instance, nullptr, 1, 5, 5, 0);
    auto* dynamic = new methodcall(&instance, nullptr, 1, 0x6001, 0x6001, 0);
    auto* other = new methodcall(&parent, nullptr, 1, 5, 5, 0);
    for (methodcall* c : {plain, dynamic, other})
        main->insertAfter(c, nullptr);
    CTXforgetInstance(&instance, false);
    EXPECT_EQ(plain->contextRecord.instance, &parent);
    EXPECT_TRUE(plain->cancelled) << "before the last call that cannot stay";
    EXPECT_TRUE(dynamic->cancelled);
    EXPECT_FALSE(other->cancelled);
    EXPECT_EQ(EXECcallOf(plain->contextRecord), plain);
}

TEST_F(Context, ForgettingALibraryCancelsUpToItsLastCall)
{
    void* lib = reinterpret_cast<void*>(0x30);
    methodcall* a = methodcall::initForClass(nullptr, 1, 1, 0);
    methodcall* b = methodcall::initForClass(lib, 1, 1, 0);
    methodcall* c = methodcall::initForClass(nullptr, 1, 1, 0);
    for (methodcall* x : {a, b, c})
        main->insertAfter(x, nullptr);
    ASSERT_TRUE(CTXregisterHandler(*main, nullptr, THRVclassRef{lib, 2}, 3, 0, 0, 0));
    CTXforgetLibrary(main, lib);
    EXPECT_TRUE(a->cancelled && b->cancelled);
    EXPECT_FALSE(c->cancelled);
    EXPECT_EQ(main->registeredHandlers.count(), 0);
}

}  // namespace

namespace {

TEST_F(Context, InsertingBeforeTheFirstWindowRequest)
{
    methodcall* a = queue({});
    auto* request = new qevent(EVTkindWindowRequest);
    main->insertAfter(request, nullptr);
    methodcall* b = methodcall::initForClass(nullptr, 0, 1, 0);
    main->insertBeforeKind11(b);
    EXPECT_EQ(main->head(), a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, request);
}

}  // namespace

namespace {

TEST_F(Context, RunningUntilACallIsDone)
{
    recordWith40();
    methodcall* first = queue({{.command = 40, .number = 1}});
    queue({{.command = 40, .number = 2}});
    int error = -1;
    int32_t value = -1;
    str255 text;
    CTXrunUntilDone(main, first, error, text, value);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(recorded, (std::vector<int32_t>{1})) << "the calls behind it wait";
    EXPECT_NE(main->head(), nullptr);
}

}  // namespace

namespace {

TEST_F(Context, AWaitOfCondition4EndsTheDispatchAfterItRan)
{
    recordWith40();
    queue({{.command = 40, .number = 1}});
    main->insertAfter(new qwaitevent(4), nullptr);
    queue({{.command = 40, .number = 2}});
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(recorded, (std::vector<int32_t>{1}));
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(recorded, (std::vector<int32_t>{1, 2}));
}

}  // namespace

namespace {

TEST_F(Context, WhatTheKernelAsksOfTheMethodLayer)
{
    const SVCroot& root = SVCserviceTable().root;
    bool ended = false;
    RTmethodRecord m;
    m.classRef = THRVclassRef{reinterpret_cast<void*>(0x40), 3};
    m.methodId = 12;
    qevent* call = root.makeMethodCall(m, [&] { ended = true; });
    ASSERT_TRUE(methodcall::isValid(call));
    EXPECT_EQ(static_cast<methodcall*>(call)->storedId, 12);
    root.queueOnMain(call);
    EXPECT_EQ(main->head(), call);
    EXPECT_FALSE(root.mainContextIdle());
    root.discardMainContext();
    EXPECT_TRUE(call->cancelled);
    EXPECT_EQ(dispatch(), 0);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(root.mainContextIdle());
    EXPECT_EQ(SVCserviceTable().threads.mainContext(), main);
    EXPECT_EQ(THRmainContext(), main);
}

}  // namespace

namespace {

TEST_F(Context, ANestedDispatchNeverRunsTheRunningCallAgain)
{
    static methodcall* inner = nullptr;
    static int depth = 0;
    recordWith40();
    CMDsetHandler(42, [](seqnrec&, RECREF& r, qcontext& c) {
        ++depth;
        inner = methodcall::initForClass(nullptr, 0, 1, 0);
        inner->setLines(methodOf({{.command = 40, .number = 9}}));
        c.insertAfter(inner, EXECcallOf(r));  // behind the running call
        int error;
        int32_t value;
        str255 text;
        CTXrunUntilDone(&c, inner, error, text, value);
        return 0;
    });
    queue({{.command = 42}, {.command = 40, .number = 1}});
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(recorded, (std::vector<int32_t>{1, 9})) << "the inner call ran after the running one";
    CMDsetHandler(42, nullptr);
}

// A method that calls another at once (a nested dispatch) goes on reading its parameters from
// its caller, which waits below it: only calls left queued hold theirs (a held copy of an object
// parameter would be one more instance to destruct).
TEST_F(Context, ANestedDispatchLeavesTheRunningCallReadingItsCaller)
{
    static const notationparams* during = nullptr;
    static const notationparams* behind = nullptr;
    static methodcall* queued = nullptr;
    recordWith40();
    CMDsetHandler(42, [](seqnrec&, RECREF& r, qcontext& c) {
        methodcall* inner = methodcall::initForClass(nullptr, 0, 1, 0);
        inner->setLines(methodOf({{.command = 40, .number = 9}}));
        c.pushHeadToRunNow(inner);
        fldval value;
        int error = 0;
        str255 text;
        c.dispatchEvents(inner, &value, error, text);
        during = EXECcallOf(r)->parameterSource();
        behind = queued->parameterSource();
        return 0;
    });
    fldval a;
    a.setLong(1);
    fldval* values[1] = {&a};
    notationparams block(nullptr, nullptr, values, -1);
    methodcall* running = queue({{.command = 42}});
    running->setParameterSource(&block);
    queued = queue({{.command = 40, .number = 1}});
    queued->setParameterSource(&block);
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(during, &block) << "the running call still reads its caller's block";
    EXPECT_NE(behind, &block) << "a call left queued holds its own";
    EXPECT_EQ(recorded, (std::vector<int32_t>{9, 1}));
    CMDsetHandler(42, nullptr);
}

}  // namespace

namespace {

// The quit asks how many contexts run methods: the main context counts once while a call runs,
// however deep, and not once the calls have ended.
TEST_F(Context, TheQuitCountsTheContextsThatRunMethods)
{
    static std::vector<int> seen;
    seen.clear();
    recordWith40();
    CMDsetHandler(42, [](seqnrec&, RECREF& r, qcontext& c) {
        seen.push_back(SVCserviceTable().commands.runningCalls());
        methodcall* inner = methodcall::initForClass(nullptr, 0, 1, 0);
        inner->setLines(methodOf({{.command = 43}}));
        c.insertAfter(inner, EXECcallOf(r));
        int error;
        int32_t value;
        str255 text;
        CTXrunUntilDone(&c, inner, error, text, value);
        return 0;
    });
    CMDsetHandler(43, [](seqnrec&, RECREF&, qcontext&) {
        seen.push_back(SVCserviceTable().commands.runningCalls());
        return 0;
    });
    ASSERT_TRUE(SVCserviceTable().commands.runningCalls);
    EXPECT_EQ(SVCserviceTable().commands.runningCalls(), 0);
    queue({{.command = 42}});
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(seen, (std::vector<int>{1, 1}));
    EXPECT_EQ(SVCserviceTable().commands.runningCalls(), 0);
    CMDsetHandler(42, nullptr);
    CMDsetHandler(43, nullptr);
}

TEST_F(Context, TheInnermostRunningMethodForTheErrorLog)
{
    static std::string method, line;
    static bool found = false;
    CMDsetHandler(42, [](seqnrec&, RECREF&, qcontext&) {
        str255 m, l;
        found = SVCserviceTable().exec.innermostMethod(m, l);
        method = textOf(m);
        line = textOf(l);
        return 0;
    });
    queue({{.command = 27}, {.command = 42}});
    EXPECT_EQ(dispatch(), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(method, "/1/");
    EXPECT_EQ(line, "2");
    str255 m, l;
    EXPECT_FALSE(SVCserviceTable().exec.innermostMethod(m, l)) << "nothing runs";
    CMDsetHandler(42, nullptr);
}

}  // namespace

namespace {

TEST_F(Context, AWorkerRunsItsWholeQueue)
{
    recordWith40();
    qthreadContext worker;
    EXPECT_TRUE(worker.isWorker());
    EXPECT_TRUE(CTXisWorker(&worker));
    for (int n : {1, 2}) {
        methodcall* c = callOf({{.command = 40, .number = n}});
        worker.insertAfter(c, nullptr);
    }
    CTXsetBaton(&worker);
    CTXsetThreadSlots(&worker);
    worker.process();
    CTXsetThreadSlots(main);
    CTXsetBaton(main);
    EXPECT_EQ(recorded, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(worker.head(), nullptr);
    EXPECT_EQ(worker.hasWork, 0);
}

}  // namespace

namespace {

// A stand-in for the user's queued events and for a data-entry wait.
struct userEvent : qevent {
    userEvent(std::vector<int32_t>& log, int32_t number, std::function<void()> then = {})
        : qevent(EVTkindFieldEvent), log_(log), number_(number), then_(std::move(then))
    {}
    void run() override
    {
        log_.push_back(number_);
        if (then_)
            then_();
        dispose();
    }
    std::vector<int32_t>& log_;
    int32_t number_;
    std::function<void()> then_;
};

struct entryWait : qevent {
    explicit entryWait(bool& open) : qevent(EVTkindWindowRequest), open_(open) {}
    bool isReady() override { return open_; }
    bool& open_;
};

methodcall* started(qcontext* context)
{
    methodcall* c = methodcall::initForClass(nullptr, 0, 1, 0);
    c->position = 1;
    context->insertAfter(c, nullptr);
    return c;
}

TEST_F(Context, TheUserEventsGoBehindTheRunningCallsAndAheadOfWhatWaits)
{
    // The queue as it stands (s a started call, c a call not started, e another entry, w a window
    // request) and the entry the events go in front of (-1: the end).
    struct Case {
        const char* queue;
        int place;
    } cases[] = {
        {"", -1}, {"s", -1}, {"ssce", -1}, {"sesw", 2}, {"ws", 0}, {"wss", 0}, {"sws", 1}, {"secw", 3}, {"csw", 1},
    };
    for (const Case& c : cases) {
        std::vector<qevent*> entries;
        for (const char* p = c.queue; *p; ++p) {
            qevent* e = *p == 's' ? started(main) : nullptr;
            if (*p == 'c')
                main->insertAfter(e = methodcall::initForClass(nullptr, 0, 1, 0), nullptr);
            if (*p == 'e' || *p == 'w')
                main->insertAfter(e = new qevent(*p == 'w' ? EVTkindWindowRequest : EVTkindCommand), nullptr);
            entries.push_back(e);
        }
        EXPECT_EQ(main->userEventPlace(), c.place < 0 ? nullptr : entries[size_t(c.place)]) << c.queue;
        main->clear();
    }
}

TEST_F(Context, ARequestInFrontOfACallTakesTheEventsQueuedBehindItAhead)
{
    // The call and its caller run; behind them an event, a separator, a call queued for later, a
    // second event, then a window request of someone else.
    methodcall* call = started(main);
    methodcall* caller = started(main);
    auto* event = new qevent(EVTkindFieldEvent);
    auto* separator = new qeventqueue(false);
    methodcall* later = methodcall::initForClass(nullptr, 0, 1, 0);
    auto* second = new qevent(EVTkindFieldEvent);
    auto* other = new qevent(EVTkindWindowRequest);
    for (qevent* e : std::initializer_list<qevent*>{event, separator, later, second, other})
        main->insertAfter(e, nullptr);
    auto* request = new qevent(EVTkindWindowRequest);
    main->queueRequestBefore(request, call);
    std::vector<qevent*> order;
    for (qevent* e = main->head(); e; e = e->next)
        order.push_back(e);
    EXPECT_EQ(order, (std::vector<qevent*>{event, separator, second, request, call, caller, later, other}));
    main->clear();

    // Without a call here it goes at the head.
    methodcall* running = started(main);
    auto* step = new qevent(EVTkindWindowRequest);
    main->queueRequestBefore(step, nullptr);
    EXPECT_EQ(main->head(), step);
    EXPECT_EQ(step->next, running);
    main->clear();
}

TEST_F(Context, AWaitInFrontOfItsCallHoldsTheMethodWhileTheUserEventsRun)
{
    // 43 queues a user event whose run queues a second one, which opens the wait; 44 puts the wait
    // in front of the running call, as entering data does.
    static bool open = false;
    static std::vector<int32_t>* log = nullptr;
    open = false;
    recordWith40();
    log = &recorded;
    CMDsetHandler(43, [](seqnrec&, RECREF&, qcontext& c) {
        qevent* first = new userEvent(*log, 100, [&c] {
            qevent* second = new userEvent(*log, 101, [] { open = true; });
            c.queueUserEvents(&second, 1);
        });
        c.queueUserEvents(&first, 1);
        return 0;
    });
    CMDsetHandler(44, [](seqnrec&, RECREF& r, qcontext& c) {
        c.queueRequestBefore(new entryWait(open), EXECcallOf(r));
        return 0;
    });
    queue({{.command = 43}, {.command = 40, .number = 1}, {.command = 44}, {.command = 40, .number = 2}});
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(recorded, (std::vector<int32_t>{1, 100, 101, 2}));
    EXPECT_EQ(main->head(), nullptr);

    // While the wait stays closed the call stays queued behind it, at its next line.
    recorded.clear();
    CMDsetHandler(43, [](seqnrec&, RECREF&, qcontext&) { return 0; });
    open = false;
    methodcall* held = queue({{.command = 44}, {.command = 40, .number = 3}});
    EXPECT_EQ(dispatch(), 0);
    EXPECT_TRUE(recorded.empty());
    ASSERT_NE(main->head(), nullptr);
    EXPECT_EQ(main->head()->kind, EVTkindWindowRequest);
    EXPECT_EQ(main->head()->next, held);
    open = true;
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(recorded, (std::vector<int32_t>{3}));
    CMDsetHandler(43, nullptr);
    CMDsetHandler(44, nullptr);
}

}  // namespace

namespace {

// An event message as the wait of a handler that processed its event now sees it.
class sentEvent : public qevent {
public:
    sentEvent() : qevent(EVTkindEventMessage) {}
    bool isDeliveryPending() const override { return pending; }
    bool pending = true;
};

TEST_F(Context, AHandlerThatProcessedItsEventNowGoesBackToTheSender)
{
    // 45 does what processing the event now does: the wait for the event's delivery goes in at
    // the head, in front of the running call.
    static sentEvent* sent = nullptr;
    sentEvent event;
    sent = &event;
    SVCservices core = SVCserviceTable(), saved = core;
    core.exec.mainContextEventMessage = [](bool) -> qevent* { return sent; };
    SVCsetServices(core);
    int nested = 0;
    EXECservices s;
    s.shell.nestMainLoop = [&](const qevent*) { ++nested; };
    EXECsetServices(s);
    recordWith40();
    CMDsetHandler(45, [](seqnrec&, RECREF&, qcontext& c) {
        c.pushHead(new qwaitevent(EVTwaitEventDelivered));
        return 0;
    });
    methodcall* handler = queue({{.command = 40, .number = 1}, {.command = 45}, {.command = 40, .number = 2}});
    int error = -1;
    int32_t value = -1;
    str255 text;
    CTXrunUntilDone(main, handler, error, text, value);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(nested, 0) << "the sender is not held in a nested loop waiting for its handler";
    EXPECT_EQ(recorded, (std::vector<int32_t>{1}));
    ASSERT_NE(main->head(), nullptr);
    EXPECT_EQ(main->head()->next, handler) << "the handler stays queued, still running";

    // Once the sender has finished the event, the handler goes on with its next line.
    event.pending = false;
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(recorded, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(main->head(), nullptr);
    sent = nullptr;
    SVCsetServices(saved);
}

}  // namespace

namespace {

TEST_F(Context, WhatAUserEventPostsToTheMainQueueRunsBeforeTheNextOne)
{
    // A Tab typed ahead posts its move to the main queue; the key typed after it must find the
    // focus moved, also while a method waits for data entry and the context runs its events itself.
    if (!EVTmainQueue())
        EVTcreateMainQueue();
    EVTmainQueue()->clear();
    static std::vector<int32_t>* log = nullptr;
    log = &recorded;
    qevent* events[] = {new userEvent(recorded, 1,
                                      [] { EVTmainQueue()->pushHead(new userEvent(*log, 10)); }),
                        new userEvent(recorded, 2)};
    main->queueUserEvents(events, 2);
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(recorded, (std::vector<int32_t>{1, 10, 2}));
    EXPECT_EQ(EVTmainQueue()->head(), nullptr);
    log = nullptr;
}

}  // namespace

namespace {

// A stand-in for a data-entry step: it logs its number when it runs.
struct stepEvent : qevent {
    stepEvent(std::vector<int32_t>& log, int32_t number) : qevent(DATAkindStepEvent), log_(log), number_(number) {}
    void run() override
    {
        log_.push_back(number_);
        dispose();
    }
    std::vector<int32_t>& log_;
    int32_t number_;
};

TEST_F(Context, AWaitOfADataEntryStepLetsTheUserEventsQueuedBehindItEndIt)
{
    // The clicks and keys were queued before the step put its wait at the head: they reach the
    // entry in turn (the second one ends it), the step behind the wait runs next, then the rest.
    bool open = false;
    qevent* events[] = {new userEvent(recorded, 1), new qeventqueue(false),
                        new userEvent(recorded, 2, [&open] { open = true; }), new userEvent(recorded, 3)};
    main->queueUserEvents(events, 4);
    main->pushHead(new stepEvent(recorded, 50));
    main->queueRequestBefore(new entryWait(open), nullptr);
    EXPECT_TRUE(main->isReady());
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(recorded, (std::vector<int32_t>{1, 2, 50, 3}));
    EXPECT_EQ(main->head(), nullptr);

    // A wait that holds a method call holds what is queued behind the call.
    recorded.clear();
    open = false;
    methodcall* call = started(main);
    main->queueRequestBefore(new entryWait(open), call);
    main->insertAfter(new userEvent(recorded, 4), nullptr);
    ASSERT_EQ(main->head()->kind, EVTkindWindowRequest);
    EXPECT_FALSE(main->runUserEventBehindWait());
    EXPECT_TRUE(recorded.empty());
    main->clear();
}

}  // namespace
