// Event messages and the event manager: the handler search and what handlers do to it, default
// actions, completion, parameters and the record pool. The layers that find and run handlers are
// fakes: each handler is a small script of event-layer commands run by a fake method executor.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/eventmessage.h"
#include "core/queue.h"
#include "core/queuekinds.h"
#include "core/services.h"
#include "core/tests/kernelservices.h"
#include "core/threadrec.h"

namespace {

// A line of a handler method: an event-selection line (257 with codes, 258), a quit (259 with its
// options), process-now (1833), or something the handler does itself.
struct Line {
    // The order of the fields matters, because the tests build lines by position: {257, {5}} is a
    // selection line with one code, {259, {}, true, false} a quit with discard set and passOn
    // clear.
    int command = 0;
    std::vector<int32_t> codes{};
    bool discard = false, passOn = false;
    // When this is set, run() calls it and goes straight to the next line, so command and codes
    // are then ignored.
    std::function<void()> action{};
};

using Method = std::vector<Line>;

// What a method executor would tell the event layer about the running method and its line.
class FakeLine : public EVTmethodLine {
public:
    // The method is held by reference and the event by pointer, so both must outlive this object.
    // A null event represents a method that runs outside an event.
    FakeLine(const Method& m, evtmessage* e) : method(m), event(e) {}
    evtmessage* callEvent() override { return event; }
    bool inNestedBlock() override { return nested; }
    bool selectionMatched() override { return matched; }
    void setSelectionMatched() override { matched = true; }
    // Answers for the line at the current index alone. The text argument is ignored, so a match
    // depends on the numeric code.
    bool listHas(int32_t code, const strxxx&) override
    {
        for (int32_t c : method[at].codes)
            if (c == code)
                return true;
        return false;
    }
    bool nextSelectionLine(bool& other) override
    {
        for (size_t i = at + 1; i < method.size(); ++i)
            if (method[i].command == 257 || method[i].command == 258) {
                at = i;
                other = method[i].command == 258;
                return true;
            }
        return false;
    }
    // Option 1 is discard; every other number is answered with passOn.
    bool hasOption(int n) override { return n == 1 ? method[at].discard : method[at].passOn; }
    void setReturnValue(int32_t v) override { returnValue = v; }

    // Runs the method from its first line: its return value.
    int32_t run()
    {
        // The index is a member and not a local, because the event layer reads and moves it
        // through listHas, hasOption and nextSelectionLine while a command runs.
        for (at = 0; at < method.size(); ++at) {
            const Line& l = method[at];
            if (l.action) {
                l.action();
                continue;
            }
            int r = EVTcommand(*this, l.command);
            // Tested before the check for errors, otherwise a method that leaves in the ordinary
            // way would be recorded as failed. Zero falls through both tests and goes on with the
            // next line.
            if (r == EVTleaveMethod)
                break;
            if (r != 0) {
                error = r;
                break;
            }
        }
        return returnValue;
    }

    const Method& method;
    evtmessage* event;
    size_t at = 0;
    bool nested = false, matched = false;
    int32_t returnValue = 0;
    int error = 0;
};

// Gives a distinct address to use as a field, a container or an instance. The fakes ignore what is
// behind the pointer; what counts is the address and its registry entry.
struct FakeField {
    char bytes[8] = {};
};

class EventTest : public ::testing::Test {
protected:
    // The services as they were before the test. TearDown puts them back, because the fakes
    // capture this fixture and must not be called after it is gone.
    SVCservices saved;
    qeventqueue* context = nullptr;
    FakeField field, container;
    // The stage of the search is the index into this list, so handlers[n] is reported as n in ran.
    std::vector<Method> handlers;  // the handlers the search finds, in order
    std::vector<int> ran;          // the handlers that ran
    std::vector<std::string> actions;

    void SetUp() override
    {
        saved = SVCserviceTable();
        // The queue and the context are one object seen under two types: its pointer is cast to
        // qcontext here, and queueOf below casts it back.
        context = new qeventqueue(true);
        auto* ctx = reinterpret_cast<qcontext*>(context);
        THRVsetSlots(nullptr, nullptr, ctx);
        REGenter(&field, FLDtag, 7001);
        REGenter(&container, FLDtag, 7002);
        setKernelServices(&SVCservices::exec, [this] {
            // The group in use is copied and one member replaced, so its other members keep
            // working as the table had them.
            SVCexec e = SVCserviceTable().exec;
            e.queueOf = [](qcontext* c) { return reinterpret_cast<qeventqueue*>(c); };
            return e;
        }());
        setKernelServices(&SVCservices::threads, [ctx] {
            SVCthreads t = SVCserviceTable().threads;
            // Makes this context the main one, which the process-now command depends on.
            t.mainContext = [ctx] { return ctx; };
            return t;
        }());
        setKernelServices(&SVCservices::events, fakes());
    }

    void TearDown() override
    {
        // The registry entries refer to members of this fixture, so they are taken out before it
        // goes away.
        REGleave(&field);
        REGleave(&container);
        // The slots hold the context's address and are therefore emptied before it is deleted.
        THRVsetSlots(nullptr, nullptr, nullptr);
        delete context;
        SVCsetServices(saved);
    }

    // Builds a new set of event services over this fixture. A test that needs other behaviour
    // calls this again, replaces a member or two and installs the result, so the remaining members
    // behave as they do here.
    SVCevents fakes()
    {
        SVCevents ev;
        ev.hasContainer = [](fldbasic*) { return true; };
        ev.fieldHandler = [this](evtmessage&, EVThandler& out, int16_t& stage) {
            if (stage >= int16_t(handlers.size())) {
                stage = 6;
                return false;
            }
            out.methodId = 300;
            out.line = stage;
            ++stage;
            return true;
        };
        ev.instanceHandler = [this](void*, int32_t, int16_t, EVThandler& out, int16_t& stage) {
            if (stage >= int16_t(handlers.size())) {
                stage = 6;
                return false;
            }
            out.line = stage++;
            return true;
        };
        // The method call is a plain queued object; the fake executor runs the handler's script,
        // then the call leaves the context (it finished).
        ev.makeHandlerCall = [](const EVThandler& h, evtmessage&) -> qevent* {
            auto* call = new qevent(9);
            // The queued call has no place for the handler's index, so it is kept beside the call
            // under its address until runUntilDone looks it up.
            callLine()[call] = h.line;
            return call;
        };
        ev.runUntilDone = [this](qeventqueue*, qevent* call, int& error, strxxx&, int32_t& returnValue) {
            int index = callLine()[call];
            callLine().erase(call);
            // Noted before the script runs, so a handler that fails or deletes its field still
            // counts as run.
            ran.push_back(index);
            // The event comes from EVTcurrentMessage, so the message being sent must already be at
            // the head of the context when its handler starts.
            FakeLine line(handlers[size_t(index)], EVTcurrentMessage());
            returnValue = line.run();
            error = line.error;
            // Deleting the call is the sign that the handler has finished. A call that stays alive
            // makes the message wait.
            delete call;
        };
        ev.closeWindowOf = [this](fldbasic*, bool confirm) { actions.push_back(confirm ? "close asking" : "close"); };
        ev.fieldEventNow = [this](int32_t code, fldbasic*) {
            actions.push_back("field event " + std::to_string(code));
        };
        ev.finishOpenRequest = [this](qeventqueue*, bool open) { actions.push_back(open ? "open" : "cancel"); };
        return ev;
    }

    // Static, so that makeHandlerCall, which captures nothing, can reach it.
    static std::map<qevent*, int>& callLine()
    {
        static std::map<qevent*, int> m;
        return m;
    }

    fldbasic* fieldPtr() { return reinterpret_cast<fldbasic*>(&field); }
};

// Turns a number into a pointer that may be compared but not followed, so it suits only parameters
// that are stored without a copy.
fldval* fakeValue(intptr_t n) { return reinterpret_cast<fldval*>(n); }

TEST_F(EventTest, TheTwentyFirstParameterChangesNothing)
{
    evtmessage m(5, fieldPtr());
    // Slot 0 is already in use in a new message, so the first call returns 2 and the nineteenth
    // returns 20, which fills the list.
    for (int i = 1; i < EVTmaxParameters; ++i)
        EXPECT_EQ(EVTaddParameter(m, i, fakeValue(0x1000 + i), false), i + 1);
    // A full list is not reported as an error: the count comes back as 20 again, and the last slot
    // keeps kind 19 instead of taking 40.
    EXPECT_EQ(EVTaddParameter(m, 40, fakeValue(0x9000), false), 20);
    EXPECT_EQ(m.paramCount, 20);
    EXPECT_EQ(m.params[19], fakeValue(0x1000 + 19));
    EXPECT_EQ(m.paramKind[19], 19);
    for (int i = 1; i < 20; ++i)
        EXPECT_FALSE(m.owned[i]);  // stored as given
}

TEST_F(EventTest, CopiedParametersAreOwnedAndFreedWithTheMessage)
{
    int copies = 0, freed = 0;
    SVCevents ev = fakes();
    // Each copy is a real heap int, so freeValue can delete it and the two counters can be
    // compared.
    ev.copyValue = [&](const fldval&) { return reinterpret_cast<fldval*>(new int(++copies)); };
    ev.freeValue = [&](fldval* v) {
        ++freed;
        delete reinterpret_cast<int*>(v);
    };
    setKernelServices(&SVCservices::events, ev);
    int outside = 0;
    {
        // The message lives in an inner block, so its destructor has run, and its frees are
        // counted, before the totals are checked.
        evtmessage m(5, fieldPtr());
        EVTaddParameter(m, 3, reinterpret_cast<fldval*>(&outside), true);
        EVTaddParameter(m, 4, reinterpret_cast<fldval*>(&outside), false);
        EXPECT_TRUE(m.owned[1]);
        EXPECT_FALSE(m.owned[2]);
        // Only the borrowed parameter is copied now. Slot 1 already belongs to the message, so the
        // total is 2 copies and not 3.
        EVTownParameters(m);  // the message outlives its sender: every parameter its own
        EXPECT_TRUE(m.owned[2]);
        EXPECT_NE(m.params[2], reinterpret_cast<fldval*>(&outside));
    }
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(freed, 2);
}

// Which handlers run, and whether the default action may go ahead, by what the handlers do.
TEST_F(EventTest, HandlersPassTheEventOnUnlessASelectionLineMatches)
{
    Line match{257, {5}}, otherCodes{257, {7, 8}}, every{258};
    Line quitDiscard{259, {}, true, false}, quitPassOn{259, {}, false, true};
    struct Case {
        const char* what;
        std::vector<Method> handlers;
        std::vector<int> ran;
        bool goAhead;
    };
    // The messages below carry code 5. Without a match the search goes on to the next handler; a
    // match ends it after the current one, unless a quit sets passOn. For otherCodes followed by
    // match, the first line fails, the second succeeds, and handler 1 is not run.
    const Case cases[] = {
        {"no selection lines: every handler", {{}, {}, {}}, {0, 1, 2}, true},
        {"a matching list stops the search", {{}, {match}, {}}, {0, 1}, true},
        {"a list without the code passes on", {{otherCodes}, {}}, {0, 1}, true},
        {"a later line of the method matches", {{otherCodes, match}, {}}, {0}, true},
        {"the line for every other event", {{otherCodes, every}, {}}, {0}, true},
        {"quit with discard", {{match, quitDiscard}, {}}, {0}, false},
        {"quit passing on", {{match, quitPassOn}, {}}, {0, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        handlers = c.handlers;
        ran.clear();
        evtmessage m(5, fieldPtr());
        // Both outputs start with values that send has to change, so the checks below prove that
        // it wrote them.
        bool still = true;
        int error = -1;
        str255 text;
        EXPECT_EQ(m.send(still, error, text), c.goAhead);
        EXPECT_EQ(ran, c.ran);
        EXPECT_FALSE(still);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(m.result == EVTresultDiscarded, !c.goAhead);
        EXPECT_EQ(m.owner, context);  // put at the head of the context for its handlers
        EXPECT_FALSE(m.inSearch);
    }
}

TEST_F(EventTest, QuittingWithDiscardSetsTheReturnValueAndOutsideAnEventEndsTheMethod)
{
    handlers = {{Line{259, {}, true, false}}};
    evtmessage m(5, fieldPtr());
    // The commands are given one at a time without run(), so that the return code of each can be
    // seen.
    FakeLine line(handlers[0], &m);
    EXPECT_EQ(EVTcommand(line, 259), EVTleaveMethod);
    EXPECT_EQ(line.returnValue, 2);
    EXPECT_EQ(m.result, EVTresultDiscarded);
    EXPECT_EQ(m.passOn, 0);

    Method select{Line{257, {5}}, Line{257, {5}}};
    FakeLine none(select, nullptr);
    EXPECT_EQ(EVTcommand(none, 257), EVTleaveMethod);  // no event
    // Nothing differs between the two calls except the match that the first one recorded in this
    // line object.
    FakeLine twice(select, &m);
    EXPECT_EQ(EVTcommand(twice, 257), 0);
    EXPECT_EQ(EVTcommand(twice, 257), EVTleaveMethod);  // a second selection line ends the method
    FakeLine nested(select, &m);
    nested.nested = true;
    EXPECT_EQ(EVTcommand(nested, 257), EVTerrNestedSelection);
}

TEST_F(EventTest, AFieldDeletedWhileAHandlerRunsEndsTheSearch)
{
    Line deleteField;
    // Only the registry entry goes; the field's memory is a fixture member and stays valid. The
    // search must therefore consult the registry after a handler returns.
    deleteField.action = [this] { REGleave(&field); };
    handlers = {{deleteField}, {}, {}};
    evtmessage m(5, fieldPtr());
    bool still;
    int error;
    str255 text;
    m.send(still, error, text);
    EXPECT_EQ(ran, std::vector<int>{0});
    // Entered again because TearDown takes the field out of the registry itself.
    REGenter(&field, FLDtag, 7001);
}

TEST_F(EventTest, AHandlerErrorDiscardsTheEvent)
{
    handlers = {{}, {}};
    evtmessage m(5, fieldPtr());
    SVCevents ev = fakes();
    // The handlers' scripts are not run here. The two empty handlers merely give the search
    // something to find, and the error set here must reach the sender unchanged.
    ev.runUntilDone = [](qeventqueue*, qevent* call, int& error, strxxx&, int32_t&) {
        error = 2975;
        delete call;
    };
    setKernelServices(&SVCservices::events, ev);
    bool still;
    int error;
    str255 text;
    EXPECT_FALSE(m.send(still, error, text));
    EXPECT_EQ(error, 2975);
    EXPECT_EQ(m.result, EVTresultDiscarded);
}

// A queued message performs its default action once its handlers are done, unless one discarded it.
TEST_F(EventTest, DefaultActionsRunOnlyForEventsNotDiscarded)
{
    struct Case {
        int32_t code;
        std::vector<Method> handlers;
        std::vector<std::string> actions;
    };
    Line discard{259, {}, true, false};
    // Codes 23 and 42 both close the window, but only 23 asks first, and code 5 turns into field
    // event 116. Codes 23 and 5 appear once with a discard and once without, so the discard alone
    // accounts for the difference.
    const Case cases[] = {
        {23, {}, {"close asking"}},
        {23, {{Line{257, {23}}, discard}}, {}},
        {42, {{}}, {"close"}},
        {5, {}, {"field event 116"}},
        {5, {{Line{258}, discard}}, {}},
        {24, {}, {"open"}},
        {25, {}, {"cancel"}},
        {6, {}, {}},  // no default action
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        handlers = c.handlers;
        actions.clear();
        auto* m = new evtmessage(c.code, fieldPtr());
        context->pushHead(m);
        // Nothing is sent by hand: process takes the message from the head, runs its handlers and
        // then its default action.
        context->process();
        EXPECT_EQ(actions, c.actions);
    }
}

TEST_F(EventTest, ProcessNowCompletesTheEventAndQueuesAWaitForDeliveries)
{
    evtmessage m(23, fieldPtr());
    context->pushHead(&m);
    Method now{Line{1833, {}, false, false}};
    FakeLine line(now, &m);
    EXPECT_EQ(EVTcommand(line, 1833), 0);  // goes on with the next line
    // The message is complete although send has not been called: the command did this on the spot.
    EXPECT_TRUE(m.finished);
    EXPECT_EQ(m.result, EVTresultHandled);
    EXPECT_EQ(m.completionValue, 1);
    ASSERT_NE(context->head(), nullptr);
    // Asserted instead of expected, because the cast that follows is valid only for a wait event.
    ASSERT_EQ(context->head()->kind, EVTkindWait);
    EXPECT_EQ(static_cast<qwaitevent*>(context->head())->condition(), 5);
    // Nothing processes the queue in this test, so the wait event is removed by hand.
    delete context->head();

    // Sent again after the completion: it answers at once without a search.
    handlers = {{}};
    bool still;
    int error;
    str255 text;
    EXPECT_TRUE(m.send(still, error, text));
    EXPECT_TRUE(ran.empty());

    // Off the main context the command does nothing.
    evtmessage other(23, fieldPtr());
    setKernelServices(&SVCservices::threads, SVCthreads{});
    FakeLine off(now, &other);
    EXPECT_EQ(EVTcommand(off, 1833), 0);
    EXPECT_FALSE(other.finished);
}

TEST_F(EventTest, AnEventWaitingForARunningHandlerPerformsItsDefaultActionWhenItFinishes)
{
    // The handler's call stays in the context: it waits in a modal operation.
    SVCevents ev = fakes();
    std::vector<qevent*> calls;
    ev.runUntilDone = [&](qeventqueue*, qevent* call, int&, strxxx&, int32_t&) { calls.push_back(call); };
    setKernelServices(&SVCservices::events, ev);
    handlers = {{}};
    evtmessage m(23, fieldPtr());
    bool still;
    int error;
    str255 text;
    // False with still set means that the outcome is open. A discarded event also answers false,
    // but with still cleared.
    EXPECT_FALSE(m.send(still, error, text));  // waits
    EXPECT_TRUE(still);
    EXPECT_TRUE(m.waiting);
    EXPECT_FALSE(m.deliveryPending);
    EXPECT_TRUE(actions.empty());

    ASSERT_EQ(calls.size(), 1u);
    delete calls[0];  // the handler has finished
    handlers.clear();
    // The same message carries on from its wait. With no handler left to find, it performs the
    // default action that the first send held back.
    m.send(still, error, text);
    EXPECT_FALSE(still);
    EXPECT_EQ(actions, std::vector<std::string>{"close asking"});
    EXPECT_FALSE(m.waiting);
}

TEST_F(EventTest, InstanceEventsNeedALiveInstance)
{
    FakeField instance;
    handlers = {{}, {}};
    REGenter(&instance, EVTinstanceTag, 31);
    {
        // The last argument is a set of modifier bits: 1 is Shift and 4 is Alt, so 1 | 4 sets
        // these two and leaves Ctrl clear.
        evtmessage m(12, &instance, 4, nullptr, 1 | 4);
        EXPECT_TRUE(m.record.key.isShift());
        EXPECT_TRUE(m.record.key.isAlt());
        EXPECT_FALSE(m.record.key.isCtrl());
        EXPECT_FALSE(m.deliveryPending);
        bool still;
        int error;
        str255 text;
        m.send(still, error, text);
        EXPECT_EQ(ran, (std::vector<int>{0, 1}));
    }
    REGleave(&instance);
    ran.clear();
    // The instance is still in memory but no longer registered, and that counts as gone: send lets
    // the event go ahead without running either of the two handlers.
    evtmessage gone(12, &instance, 4, nullptr, 0);
    bool still;
    int error;
    str255 text;
    EXPECT_TRUE(gone.send(still, error, text));
    EXPECT_TRUE(ran.empty());
}

TEST_F(EventTest, ParametersOfTheRunningEvent)
{
    std::vector<int32_t> readTypes;
    int empties = 0;
    SVCevents ev = fakes();
    // Records the requested type and converts nothing, so readTypes lists exactly the reads that
    // came this way.
    ev.readValue = [&](fldval&, fldval&, int32_t type, int) { readTypes.push_back(type); };
    ev.emptyText = [&](fldval&) { ++empties; };
    ev.tableCellValue = [](fldbasic*, fldval&) { return true; };
    setKernelServices(&SVCservices::events, ev);
    int value = 0;
    auto* out = reinterpret_cast<fldval*>(&value);

    EXPECT_EQ(EVTgetParameter(3, *out, 1, 0), EVTerrNoParameter);  // no event at all
    // A parameter that cannot be found still sets the output to empty text, once for each failure.
    EXPECT_EQ(empties, 1);

    evtmessage m(5, fieldPtr());
    int p3 = 0;
    EVTaddParameter(m, 3, reinterpret_cast<fldval*>(&p3), false);
    // EVTgetParameter is given no message. It works on the current one, which is m once it is at
    // the head of the context.
    context->pushHead(&m);
    EXPECT_EQ(EVTcurrentMessage(), &m);
    EXPECT_EQ(EVTgetParameter(3, *out, 1, 0), 0);
    EXPECT_EQ(EVTgetParameter(4, *out, 1, 0), EVTerrNoParameter);
    EXPECT_EQ(empties, 2);
    EXPECT_EQ(EVTgetParameter(18, *out, 127, 0), 0);  // a table's current cell, unconverted
    // Parameter 18 came from tableCellValue and did not pass through readValue, so the single
    // entry is from parameter 3.
    EXPECT_EQ(readTypes, std::vector<int32_t>{1});
    EXPECT_EQ(EVTsetParameter(0, *out, false), EVTerrNoParameter);  // read-only
    EXPECT_EQ(EVTsetParameter(1, *out, false), EVTerrNoParameter);
}

TEST_F(EventTest, EventMessagesAreKnownByTheRegistry)
{
    auto* m = new evtmessage(5, fieldPtr());
    qevent other(1);
    EXPECT_TRUE(EVTisEventMessage(m));
    EXPECT_FALSE(EVTisEventMessage(&other));
    EXPECT_FALSE(EVTisEventMessage(nullptr));
    delete m;
    // Only the address is left after the delete, so the answer has to come from the registry and
    // not from the object.
    EXPECT_FALSE(EVTisEventMessage(m));
}

TEST(EventRecordPool, RecordsAreCopiedInAndIndexesReused)
{
    EVTrecordPool small(8, 2);
    EXPECT_EQ(small.blockCount(), 1048 / 8 + 1);  // raised for small records
    EVTrecordPool pool(400, 2);
    // The block size is 1048 / 400 + 1 = 3 records, more than the 2 asked for. For the 8-byte
    // records above the same sum gives 132.
    EXPECT_EQ(pool.blockCount(), 3);
    char rec[400];
    std::vector<int32_t> got;
    // Seven records at three to a block fill two blocks and begin a third. Index 5 is the last
    // record of the second, filled with 'a' + 5 = 'f'; reading its byte 399 shows that the whole
    // record was copied.
    for (int i = 0; i < 7; ++i) {
        std::memset(rec, 'a' + i, sizeof rec);
        got.push_back(pool.allocate(rec));
    }
    EXPECT_EQ(got, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(static_cast<char*>(pool.address(5))[399], 'f');  // in the second block
    pool.release(2);
    EXPECT_EQ(static_cast<char*>(pool.address(2))[0], 0);  // cleared
    pool.release(2);                                       // twice: kept once
    // If the double release had kept index 2 twice, both allocations here would return it. The
    // second one gets the new index 7 instead.
    EXPECT_EQ(pool.allocate(rec), 2);
    EXPECT_EQ(pool.allocate(rec), 7);
    // The third block has room for index 8, but that index has not been handed out and so has no
    // address.
    EXPECT_EQ(pool.address(8), nullptr);
    EXPECT_EQ(pool.address(-1), nullptr);
    str15 loc(EVTlocText);
    EXPECT_STREQ(loc.cstring(STRtagNeutral), "___loc");
}

}  // namespace
