// Method calls and the executor: results, pending errors, interruption, resuming, removal,
// exit actions and liveness.
#include "exec/tests/support.h"

#include <thread>

#include "core/errors.h"
#include "core/services.h"
#include "core/ticks.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "notation/params.h"
#include "values/fldval.h"

namespace {

class MethodCall : public ExecTest {};

// Command 40 does what the test's action says for each line.
std::function<int(seqnrec&, RECREF&, qcontext&)> action;
// Makes command 40 call whatever action holds at the time a line runs, so a test may set or change
// action after this. It must be set before a line runs, because calling an empty std::function
// throws. It is global and often captures a test's local variables, so a test must not run lines
// with the action of an earlier one.
void act()
{
    CMDsetHandler(40, [](seqnrec& l, RECREF& r, qcontext& c) { return action(l, r, c); });
}

TEST_F(MethodCall, AnEmptyMethodEndsAtOnceWithoutTouchingTheReturnTarget)
{
    // The value 5 is there to be kept: an ended call that stored an empty result would overwrite
    // it.
    setHash(31, 5);
    methodcall* c = methodcall::initForClass(nullptr, 0, 1, 0);
    c->setLines(methodOf({}));
    c->returnTarget = std::make_unique<FVALREF>(hash(31));
    EXPECT_EQ(c->run(*main, nullptr), EXECended);
    EXPECT_EQ(hashValue(31), 5);
    EXPECT_EQ(c->position, 0);
    delete c;
}

TEST_F(MethodCall, ACallWithoutLinesFromTheLibraryIsEmpty)
{
    // There is a class here, but no lines come from the library for it; the call ends like an
    // empty method and not with an error.
    methodcall* c = methodcall::initForClass(reinterpret_cast<void*>(0x10), 3, 1, 0);
    EXPECT_EQ(c->run(*main, nullptr), EXECended);
    delete c;
    c = methodcall::initForClass(nullptr, 0, 1, 0);  // no class at all
    // prepare answers 1 here and not 0, yet it leaves a block of one byte, which is a method
    // without lines.
    EXPECT_EQ(c->prepare(), 1);
    EXPECT_EQ(c->lines()->size(), 1);
    // Drops that block, so the run below has to prepare the call again by itself.
    c->unprepare();
    EXPECT_EQ(c->run(*main, nullptr), EXECended);
    delete c;
}

TEST_F(MethodCall, PendingErrorsEndTheCall)
{
    // Above 100000 the result is the pending number less 100000, so 108105 gives 8105. Anything
    // else that is pending, such as 5 or exactly 100000, gives 99.
    const std::pair<int32_t, int> cases[] = {
        {100001, 1}, {100000 + 32767, 32767}, {100000 + 8105, 8105}, {5, 99}, {100000, 99}};
    act();
    for (auto [pending, result] : cases) {
        action = [pending = pending](seqnrec&, RECREF&, qcontext& c) {
            c.pendingError() = pending;
            // The handler itself reports success, so only the pending error can end the call.
            return 0;
        };
        methodcall* c = callOf({{.command = 40}, {.command = 40}});
        EXPECT_EQ(c->run(*main, nullptr), result) << pending;
        EXPECT_EQ(c->lineNumber, 1);
        // The run takes the error off the context; left there, it would end the next call as well.
        EXPECT_EQ(main->pendingError(), 0);
        delete c;
    }
}

TEST_F(MethodCall, AReturnedErrorEndsTheCallAtItsLine)
{
    act();
    // A line's number is its result: the first line has none and gives 0, so the call goes on; the
    // second ends it with 1234 and the third does not run.
    action = [](seqnrec& l, RECREF& r, qcontext&) { return l.getParamLong(r); };
    methodcall* c = callOf({{.command = 40}, {.command = 40, .number = 1234}, {.command = 40}});
    EXPECT_EQ(c->run(*main, nullptr), 1234);
    EXPECT_EQ(c->lineNumber, 2);
    delete c;
}

TEST_F(MethodCall, AnInterruptionQuitsOnlyWhenTheFlagIsSet)
{
    act();
    int lines = 0;
    // Only the first line reports an interruption, so the count of lines shows whether the call
    // went on after it.
    action = [&](seqnrec&, RECREF&, qcontext&) {
        ++lines;
        return lines == 1 ? EXECinterrupted : 0;
    };
    SYSsetBreakSeen(false);
    // With the option at 0 the interruption does not end the call: the second line runs, and the
    // break is only noted for SYSbreakSeen.
    main->record.options[0] = 0;
    methodcall* c = callOf({{.command = 40}, {.command = 40}});
    EXPECT_EQ(c->run(*main, nullptr), EXECended);
    EXPECT_EQ(lines, 2);
    EXPECT_TRUE(SYSbreakSeen());
    SYSsetBreakSeen(false);
    delete c;

    lines = 0;
    // With the option at 1 the same interruption ends the call after its first line.
    main->record.options[0] = 1;
    c = callOf({{.command = 40}, {.command = 40}});
    EXPECT_EQ(c->run(*main, nullptr), EXECquit);
    EXPECT_EQ(lines, 1);
    delete c;
    // The option belongs to the context and not to the call, so deleting the call does not put it
    // back.
    main->record.options[0] = 0;
}

TEST_F(MethodCall, AQuitCancelsEveryCallQueuedOnTheContext)
{
    act();
    int ran = 0;
    action = [&](seqnrec& l, RECREF& r, qcontext&) {
        ++ran;
        // Only the first queued call has a number and so interrupts; the two others would run
        // normally if they were reached.
        return l.getParamLong(r) ? EXECinterrupted : 0;
    };
    main->record.options[0] = 1;
    queue({{.command = 40, .number = 1}});
    queue({{.command = 40}});
    queue({{.command = 40}});
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(ran, 1);
    int cancelled = 0;
    // The first dispatch only flags the calls and leaves them in the queue, so they can be counted
    // here. The second dispatch deletes them.
    for (qevent* e = main->head(); e; e = e->next)
        cancelled += e->cancelled;
    EXPECT_EQ(cancelled, 3) << "the quitting call with the others";
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(ran, 1) << "the cancelled calls are deleted, not run";
    EXPECT_EQ(main->head(), nullptr);
    main->record.options[0] = 0;
}

TEST_F(MethodCall, AResumedCallGoesOnAfterItsLastLine)
{
    act();
    std::vector<int16_t> numbers;
    action = [&](seqnrec& l, RECREF& r, qcontext& c) {
        numbers.push_back(EXECcallOf(r)->lineNumber);
        // A changed count of task switches makes the run return EXECgoOn once the current line is
        // done.
        if (l.getParamLong(r))
            ++c.record.taskSwitches;  // the call gives way after this line
        return 0;
    };
    methodcall* c = callOf({{.command = 40}, {.command = 40, .number = 1}, {.command = 40}, {.command = 40}});
    main->insertAfter(c, nullptr);
    EXPECT_EQ(c->run(*main, nullptr), EXECgoOn);
    EXPECT_EQ(numbers, (std::vector<int16_t>{1, 2}));
    EXPECT_EQ(c->run(*main, nullptr), EXECended);
    EXPECT_EQ(numbers, (std::vector<int16_t>{1, 2, 3, 4}));
    delete c;
}

TEST_F(MethodCall, ACommandThatDeletesItsCallGives14)
{
    act();
    action = [](seqnrec&, RECREF& r, qcontext&) {
        // Deletes the call whose line is running. After this the executor must not touch the call
        // again, not even to store the line number.
        delete EXECcallOf(r);
        return 0;
    };
    // The call is queued and not just made, so that the test can also see the deletion take it out
    // of the context's queue.
    methodcall* c = queue({{.command = 40}, {.command = 40}});
    EXPECT_TRUE(methodcall::isValid(c));
    EXPECT_EQ(c->run(*main, nullptr), EXECremoved);
    // c points at a deleted call here, so isValid has to answer without reading through the
    // pointer.
    EXPECT_FALSE(methodcall::isValid(c));
    EXPECT_EQ(main->head(), nullptr);
}

TEST_F(MethodCall, ACallCancelledByAnotherIsDeletedNotRun)
{
    act();
    int ran = 0;
    methodcall* second = nullptr;
    action = [&](seqnrec&, RECREF&, qcontext&) {
        ++ran;
        // second is set before the dispatch, so the first call's only line flags it while it still
        // waits in the queue.
        if (second)
            second->cancelled = 1;
        return 0;
    };
    queue({{.command = 40}});
    second = queue({{.command = 40}});
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(methodcall::isValid(second));
}

TEST_F(MethodCall, IdsFromTheNameRangeResolveThroughTheLibrary)
{
    EXECservices s;
    // The answer 0 means that no method was found.
    s.library.resolveMethodId = [](void*, const THRVclassRef&, int16_t id) -> int16_t { return id == 9001 ? 7 : 0; };
    EXECsetServices(s);
    methodcall* found = methodcall::initForClass(nullptr, 0, 9001, 0);
    methodcall* missing = methodcall::initForClass(nullptr, 0, 9000, 0);
    // The id found by the library replaces the stored one, 9001 becoming 7. For 9000 the library
    // finds nothing, so the call keeps the id it was asked for.
    EXPECT_EQ(found->storedId, 7);
    EXPECT_EQ(missing->storedId, 9000);
    EXPECT_EQ(missing->requestedId, 9000);
    delete found;
    delete missing;
}

TEST_F(MethodCall, LinesComeFromTheLibraryUnderTheStoredId)
{
    EXECservices s;
    std::vector<int> asked;
    s.library.readLines = [&](const THRVclassRef& cls, int16_t id, int16_t index, handle& out) {
        // Notes the class number, id and index in the order they are compared below.
        asked = {cls.classNumber, id, index};
        // The reader fills the caller's handle and returns true; the number 8 marks the line, so
        // its run can be recognised.
        out = methodOf({{.command = 40, .number = 8}});
        return true;
    };
    EXECsetServices(s);
    recordWith40();
    methodcall* c = methodcall::initForClass(reinterpret_cast<void*>(0x10), 3, 12, 2);
    EXPECT_EQ(c->run(*main, nullptr), EXECended);
    EXPECT_EQ(asked, (std::vector<int>{3, 12, 2}));
    EXPECT_EQ(recorded, (std::vector<int32_t>{8}));
    delete c;
}

TEST_F(MethodCall, ExitActionsRunNewestFirstOnlyInsideAReversibleBlock)
{
    // Static, so the routine can reach it without a capture.
    static std::vector<int> order;
    order.clear();
    auto routine = [](const RECREF&, qcontext*, intptr_t a1, intptr_t, const std::vector<uint8_t>& data) {
        // Packs both facts into one number: argument 2 with one byte of data gives 21.
        order.push_back(int(a1) * 10 + int(data.size()));
    };
    methodcall* c = callOf({});
    uint8_t bytes[3] = {1, 2, 3};
    // The result is 0 although the action is dropped, so a caller cannot tell the two cases apart
    // by it.
    EXPECT_EQ(c->addExitAction(routine, 1, 0, bytes, 3, false), 0);  // outside: dropped
    c->reversible = 1;
    c->addExitAction(routine, 2, 0, bytes, 1, false);
    c->addExitAction(routine, 3, 0, nullptr, 0, false);
    c->reversible = 0;
    // The last argument forces the action in although the reversible block has ended.
    c->addExitAction(routine, 4, 0, bytes, 2, true);  // forced
    delete c;
    // Deleting the call runs them from the last to the first; there is no 13, as the first one was
    // dropped.
    EXPECT_EQ(order, (std::vector<int>{42, 30, 21}));
}

TEST_F(MethodCall, AHandoverThatTakesTheExitActionsRunsThemWhenItChoosesAndOnlyOnce)
{
    static std::vector<int> order;
    order.clear();
    auto routine = [](const RECREF&, qcontext*, intptr_t a1, intptr_t, const std::vector<uint8_t>&) {
        order.push_back(int(a1));
    };
    // A handover that keeps the run function if it takes the actions. Its answer tells the call
    // whether it must still run them itself.
    struct taker : EXEChandover {
        bool takes = true;
        intptr_t key = 0;
        std::function<void()> held;
        bool acceptExitActions(intptr_t k, std::function<void()> run) override
        {
            // The key is the number given to setHandover, which lets one receiver tell its calls
            // apart.
            key = k;
            if (takes)
                held = std::move(run);
            return takes;
        }
    };
    for (bool takes : {true, false}) {
        SCOPED_TRACE(takes ? "taken" : "refused");
        order.clear();
        taker h;
        h.takes = takes;
        methodcall* c = callOf({});
        c->setHandover(&h, 77);
        c->reversible = 1;
        c->addExitAction(routine, 1, 0, nullptr, 0, false);
        c->addExitAction(routine, 2, 0, nullptr, 0, false);
        // The offer is made while the call is being deleted, so the handover must still exist at
        // this point.
        delete c;
        EXPECT_EQ(h.key, 77);
        if (!takes) {
            EXPECT_EQ(order, (std::vector<int>{2, 1})) << "a refusal leaves them to run at the end";
            continue;
        }
        EXPECT_TRUE(order.empty()) << "taken: nothing runs with the call";
        // The call is gone by now, so the function must hold the actions itself. Running it a
        // second time does nothing.
        h.held();
        h.held();
        EXPECT_EQ(order, (std::vector<int>{2, 1}));
    }
}

TEST_F(MethodCall, TheDebuggerCanStopTheMainContextBeforeALine)
{
    SVCservices core = SVCserviceTable();
    core.debugger.isActive = [] { return true; };
    SVCsetServices(core);
    EXECservices s;
    int asked = 0;
    // Asked before the first run and before each line: the third time, line 1 has run.
    s.debugger.lineHook = [&](methodcall& call) { return ++asked == 3 && call.lineNumber == 1; };
    EXECsetServices(s);
    recordWith40();
    methodcall* c = callOf({{.command = 40, .number = 1}, {.command = 40, .number = 2}});
    EXPECT_EQ(c->run(*main, nullptr), EXECdebugStop);
    EXPECT_EQ(recorded, (std::vector<int32_t>{1}));
    EXPECT_EQ(c->run(*main, nullptr), EXECended);
    EXPECT_EQ(recorded, (std::vector<int32_t>{1, 2}));
    delete c;
    // The core services are global, so the test takes its active debugger out again.
    core.debugger.isActive = nullptr;
    SVCsetServices(core);
}

}  // namespace

namespace {

TEST_F(MethodCall, AReportedErrorEndsTheMethodARecordedOneDoesNot)
{
    act();
    action = [](seqnrec& l, RECREF& r, qcontext&) {
        if (l.getParamLong(r) == 1)
            RTsetErrCode(1028, nullptr);  // seen only through the error variables
        else if (l.getParamLong(r) == 2)
            ERRreportNoLocation(false, 8244);
        return 0;
    };
    methodcall* c = callOf({{.command = 40, .number = 1}, {.command = 40, .number = 2}, {.command = 40}});
    EXPECT_EQ(c->run(*main, nullptr), EXECerrInvalidCommand);
    EXPECT_EQ(c->lineNumber, 2);
    delete c;
}

}  // namespace

namespace {

TEST_F(MethodCall, ADeferredAssignmentPutsTheValueBackAtTheEnd)
{
    setHash(34, 1);
    methodcall* c = callOf({});
    c->addDeferredAssignment(hash(34));  // outside a reversible block: nothing
    c->reversible = 1;
    // The value is taken now, while it is 1; the later change to 5 is undone when the call is
    // deleted.
    EXPECT_EQ(c->addDeferredAssignment(hash(34)), 0);
    setHash(34, 5);
    delete c;
    EXPECT_EQ(hashValue(34), 1);
}

}  // namespace

namespace {

TEST_F(MethodCall, NotationParametersAreAssignedOnTheFirstRun)
{
    EXECservices s;
    std::vector<std::string> assigned;
    s.library.assignParameters = [&](methodcall&, int count, fldval* const* values) {
        for (int i = 0; i < count; ++i) {
            str255 t;
            // Read as text, so the number 7 and the character value can be compared in one list.
            values[i]->getChar(t);
            assigned.push_back(textOf(t));
        }
        return 0;
    };
    s.library.assignPackedParameters = [&](methodcall&, const uint8_t*, int32_t length) {
        assigned.push_back("packed " + std::to_string(length));
        // Fails for the three packed bytes used below, which tests that the error reaches the
        // result of the run.
        return length == 3 ? 8129 : 0;
    };
    EXECsetServices(s);
    fldval a, b;
    a.setLong(7);
    b.setChar(str255("x", STRtagInternal), 0);
    fldval* values[2] = {&a, &b};
    // The count of -2 stands for two values and arrives in assignParameters as 2. The packed form
    // further down gives its length in bytes as a positive number.
    notationparams given(nullptr, nullptr, values, -2);
    methodcall* c = callOf({{.command = 27}});
    // The call only gets a pointer, so the parameters must live until its first run has assigned
    // them.
    c->setParameterSource(&given);
    EXPECT_EQ(c->run(*main, nullptr), EXECended);
    EXPECT_EQ(assigned, (std::vector<std::string>{"7", "x"}));
    delete c;

    assigned.clear();
    uint8_t packed[3] = {1, 2, 3};
    notationparams tokens(nullptr, nullptr, packed, 3);
    c = callOf({{.command = 27}});
    c->setParameterSource(&tokens);
    EXPECT_EQ(c->run(*main, nullptr), EXECerrExitBuffer) << "an error of assigning ends the call";
    EXPECT_EQ(assigned, (std::vector<std::string>{"packed 3"}));
    delete c;
}

}  // namespace

namespace {

// Calls are made and dropped by the thousand: the memory of one that ended serves a later one,
// which must start as a new call and must not be taken for the old one by whoever still names it.
TEST_F(MethodCall, ACallMadeWhereAnEndedOneWasStartsFreshAndIsNotTheOldOne)
{
    // More calls alive at once than the memory kept for later ones, ended, then made again.
    std::vector<methodcall*> calls;
    std::vector<REGref<methodcall>> refs;
    for (int i = 0; i < 40; ++i) {
        methodcall* c = methodcall::initForClass(nullptr, 0, 1, 0);
        c->setLines(methodOf({{.command = 40}, {.command = 40}}));
        // These fields are set to values a new call does not have, so anything left over in reused
        // memory would show in the second loop.
        c->position = 5;
        c->loopDepth = 2;
        c->returnTarget = std::make_unique<FVALREF>(hash(31));
        calls.push_back(c);
        // These references do not keep the calls alive; they must find nothing once their call has
        // ended.
        refs.emplace_back(c, EXECcallTag);
    }
    for (methodcall* c : calls)
        delete c;
    for (const REGref<methodcall>& r : refs)
        EXPECT_EQ(r.get(), nullptr);
    for (int i = 0; i < 40; ++i) {
        methodcall* c = methodcall::initForClass(nullptr, 0, 1, 0);
        EXPECT_EQ(c->position, 0);
        EXPECT_EQ(c->loopDepth, 0);
        EXPECT_FALSE(c->returnTarget);
        EXPECT_FALSE(c->variablesCreated());
        EXPECT_TRUE(methodcall::isValid(c));
        // A reference to an ended call at the same place still finds nothing.
        for (const REGref<methodcall>& r : refs)
            ASSERT_EQ(r.get(), nullptr);
        // The old pointers are dead, so they are replaced and the last loop deletes the new calls.
        calls[size_t(i)] = c;
    }
    for (methodcall* c : calls)
        delete c;
}

TEST_F(MethodCall, CallsMadeOnOneThreadAndEndedOnAnotherLeaveBothSound)
{
    std::vector<methodcall*> made;
    // made is filled without a lock, which is enough because this thread does not read it until
    // the join.
    std::thread maker([&] {
        for (int i = 0; i < 20; ++i)
            made.push_back(methodcall::initForClass(nullptr, 0, 1, 0));
        // Ended here, then made again here: the thread's own kept memory.
        for (int i = 0; i < 10; ++i)
            delete made[size_t(i)];
        // Uses the first ten places again, so that made holds twenty live calls when the thread
        // ends.
        for (int i = 0; i < 10; ++i)
            made[size_t(i)] = methodcall::initForClass(nullptr, 0, 1, 0);
    });
    // The thread has ended before its calls are checked, so they must not depend on anything that
    // goes away with it.
    maker.join();
    for (methodcall* c : made) {
        EXPECT_TRUE(methodcall::isValid(c));
        // Here the calls end on a thread that did not make them.
        delete c;
    }
    // A call made right after those deletions may get memory that came from the other thread, and
    // it must run as usual.
    methodcall* c = methodcall::initForClass(nullptr, 0, 1, 0);
    c->setLines(methodOf({}));
    EXPECT_EQ(c->run(*main, nullptr), EXECended);
    delete c;
}

}  // namespace
