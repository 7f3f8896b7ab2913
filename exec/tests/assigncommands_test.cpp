// Assignments, reversible blocks, quitting, calling methods and the user-facing commands, run
// through the executor with a stand-in library of methods.
#include <map>

#include "calc/tokens.h"
#include "core/command.h"
#include "core/handlers.h"
#include "core/rootapp.h"
#include "core/services.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "datafile/dmforwards.h"
#include "exec/assigncommands.h"
#include "exec/errnums.h"
#include "exec/failures.h"
#include "exec/handlercommands.h"
#include "exec/linereader.h"
#include "exec/methodcache.h"
#include "exec/tests/support.h"
#include "exec/usercommands.h"
#include "platform/services.h"
#include "values/fldval.h"

namespace {

// Checks the assignment, call, quit, error-handler and user-event commands by building method
// lines in memory and running them. The helpers make lines, and the Assign fixture answers the
// executor's service calls from its own map of methods while it records the parameters, events and
// ties it is given. Most tests go through runMethod, which queues a method and dispatches it to
// its end. Others call run on a single methodcall, to look at the queue or the result code before
// anything else is carried out; these set running themselves where the call sits in the queue, and
// clear or delete what is left.
int fakeLibrary;  // the library the stand-in classes belong to
// The class number given to each method found by name; the methods differ by their line number
// alone.
constexpr int32_t taskClass = 7;

L cmd(uint16_t c) { return {.command = c}; }
L assignTo(int hashNumber, const std::string& calc)
{
    return {.command = 1, .calc = calc, .refKind = 100, .refNumber = hashNumber};
}
// A call line: parameter 0 is a name with its parameters (kind 4), reference A the return field.
L call(uint16_t c, const std::string& name, std::vector<std::string> params = {}, int returnHash = 0)
{
    L l{.command = c, .refKind = returnHash ? 100 : 0, .refNumber = returnHash};
    handle h;
    tokbuf list;
    list.h = &h;
    TOKappendItem(16, reinterpret_cast<const uint8_t*>(name.data()), int32_t(name.size()), list);
    for (const std::string& p : params) {
        auto t = calcTokens(p);
        TOKappendItem(1, t.data(), int32_t(t.size()), list);
    }
    l.raw = {4};
    l.raw.insert(l.raw.end(), list.data(), list.data() + list.length());
    return l;
}
// A notation call: a kind-65 head of a root prefix id and a method name.
L notationCall(int prefix, const std::string& name)
{
    std::vector<uint8_t> head{uint8_t(prefix >> 8), uint8_t(prefix), 0, 0};
    head.insert(head.end(), name.begin(), name.end());
    L l{.command = 496};
    l.raw = {65, 1, 44, uint8_t(head.size())};
    l.raw.insert(l.raw.end(), head.begin(), head.end());
    return l;
}

// Plays the library, field and event services for the executor. A method's number is its place in
// the sorted map plus 1, so adding a name can renumber the methods behind it.
class Assign : public ExecTest {
protected:
    void SetUp() override
    {
        changeServices = [this](EXECservices& s) {
            s.library.methodReference = [this](seqnrec& line, const RECREF&, RTmethodRecord& out) {
                int kind;
                const uint8_t* d;
                int32_t n;
                line.readParam(0, kind, d, n);
                int itemKind;
                int32_t off, len;
                if (!d || !TOKgetItem(1, d, n, false, false, itemKind, off, len))
                    return 1;
                std::string name(reinterpret_cast<const char*>(d + off), size_t(len));
                if (name.empty())
                    return 1;
                // A name that starts with a digit is a bare method number: out.line is set and the
                // class stays unset. The call errors and the application commands from 11000 rely
                // on this.
                if (std::isdigit(static_cast<unsigned char>(name[0]))) {
                    out.line = int16_t(std::stoi(name));
                    return 0;
                }
                if (!methods.count(name))
                    return 1;
                out.classRef = THRVclassRef{&fakeLibrary, taskClass};
                // With "inner" and "outer" in the map they are numbers 1 and 2; readLines takes
                // the 1 off again to find the lines.
                out.line = int16_t(std::distance(methods.begin(), methods.find(name)) + 1);
                return 0;
            };
            s.library.readLines = [this](const THRVclassRef&, int16_t, int16_t index, handle& block) {
                auto it = methods.begin();
                std::advance(it, index - 1);
                block = methodOf(it->second);
                return true;
            };
            s.library.assignParameters = [this](methodcall&, int count, fldval* const* values) {
                // Keeps the numeric value, so texts need another recorder, as in the handler test.
                for (int i = 0; i < count; ++i)
                    parameters.push_back(values[i]->getNum());
                return 0;
            };
            s.library.classKind = [this](const THRVclassRef&) { return classKind; };
            s.fields.makeEvent = [this](int code, void* field, int key, int, int32_t v1, int32_t) -> qevent* {
                auto* e = new qevent(EVTkindFieldEvent);
                // events and serials grow together, so an index into one fits the other. The new
                // event belongs to the caller.
                events.push_back({code, key, v1, field != nullptr});
                serials.push_back(e->serial);
                return e;
            };
            s.fields.tieToSetCurrent = [this](qevent* setCurrent, qevent* click) {
                ties.emplace_back(setCurrent->serial, click->serial);
            };
            s.fields.findField = [](const strxxx& name, bool) -> void* {
                // The address only has to be non-null; it is no real field, and makeEvent looks at
                // nothing else.
                return textOf(name) == "known" ? &fakeLibrary : nullptr;
            };
        };
        ExecTest::SetUp();
        ASSIGNcontribute();
        USERcontribute();
        HANDLERcontribute();
        recordWith40();
    }
    void TearDown() override
    {
        // A test may have set platform services that refer to its own local variables, which are
        // gone by now, so they are dropped first.
        PLATsetServices({});
        if (EVTmainQueue())
            EVTmainQueue()->clear();
        ExecTest::TearDown();
    }
    // Runs a method on the main context to its end (or error).
    int runMethod(const std::vector<L>& lines, std::string* text = nullptr)
    {
        queue(lines);
        return dispatch(text);
    }

public:
    std::map<std::string, std::vector<L>> methods;
    std::vector<double> parameters;
    int classKind = 0;
    // The arguments of one makeEvent call, kept apart from the event itself so that a test can
    // read them after the queue is cleared.
    struct Event {
        int code, key;
        int32_t value;
        bool onField;
    };
    std::vector<Event> events;
    std::vector<uint32_t> serials;
    std::vector<std::pair<uint32_t, uint32_t>> ties;
};

// Command 11 ends the block without undoing anything: #1 goes back from 10 to 1 only with the end
// of the method, while #2 was set after the block.
TEST_F(Assign, ReversibleAssignmentsAreUndoneWhenTheMethodEnds)
{
    setHash(1, 1);
    setHash(2, 2);
    EXPECT_EQ(runMethod({cmd(10), assignTo(1, "10"), cmd(11), assignTo(2, "20"), {.command = 40, .number = 0}}), 0);
    EXPECT_EQ(recorded.size(), 1u);
    EXPECT_EQ(hashValue(1), 1);   // undone at the end
    EXPECT_EQ(hashValue(2), 20);  // outside the block: stays
}

TEST_F(Assign, AnAssignmentKeepsItsValueWhileTheMethodRuns)
{
    setHash(1, 1);
    // The call is not queued, so the test owns it and can read #1 between the end of the run and
    // the deletion.
    methodcall* c = callOf({cmd(10), assignTo(1, "7+1"), cmd(11)});
    EXPECT_EQ(c->run(*main, nullptr), EXECended);
    EXPECT_EQ(hashValue(1), 8);
    delete c;  // the exit actions run as the call goes
    EXPECT_EQ(hashValue(1), 1);
}

TEST_F(Assign, AnEvaluatedTargetThatNamesNothingFails)
{
    // Without a reference the line has only its calculation to name a target, and 1 names none.
    // With reference #3 the calculation is the value, 4*2 = 8.
    EXPECT_EQ(runMethod({{.command = 421, .calc = "1"}}), ASSIGNerrAssignFailed);
    setHash(3, 0);
    EXPECT_EQ(runMethod({{.command = 421, .calc = "4*2", .refKind = 100, .refNumber = 3}}), 0);
    EXPECT_EQ(hashValue(3), 8);
}

TEST_F(Assign, QuitWithAValueFillsTheCallersReturnField)
{
    methods["inner"] = {{.command = 41, .calc = "5+1"}, {.command = 40, .number = 99}};
    // #4 starts at 0, so the 6 can only come from the 5+1 that inner quits with.
    setHash(4, 0);
    EXPECT_EQ(runMethod({call(76, "inner", {}, 4), {.command = 40, .number = 1}}), 0);
    EXPECT_EQ(hashValue(4), 6);
    EXPECT_EQ(recorded, (std::vector<int32_t>{1}));  // 41 ended the inner method
}

TEST_F(Assign, TheReturnValueCommandLetsTheMethodGoOn)
{
    // Unlike 41, command 77 sets the value and does not end inner, so its next line still records
    // 2.
    methods["inner"] = {{.command = 77, .calc = "3"}, {.command = 40, .number = 2}};
    setHash(4, 0);
    EXPECT_EQ(runMethod({call(76, "inner", {}, 4), {.command = 40, .number = 1}}), 0);
    EXPECT_EQ(hashValue(4), 3);
    EXPECT_EQ(recorded, (std::vector<int32_t>{2, 1}));  // the callee ran before the caller went on
}

TEST_F(Assign, ACachedCallLineFindsItsMethodAgainOnlyAfterAClassChanges)
{
    methods["inner"] = {{.command = 40, .number = 1}};
    methods["outer"] = {call(76, "inner"), {.command = 40, .number = 2}};
    EXECservices s = EXECserviceTable();
    int lookups = 0;
    // The former function is copied before it is replaced, so that the counting one can pass each
    // lookup on to it.
    auto find = s.library.methodReference;
    s.library.methodReference = [&lookups, find](seqnrec& line, const RECREF& ctx, RTmethodRecord& out) {
        ++lookups;
        return find(line, ctx, out);
    };
    EXECsetServices(s);
    EXPECT_EQ(runMethod({call(76, "outer"), call(76, "outer")}), 0);
    EXPECT_EQ(recorded, (std::vector<int32_t>{1, 2, 1, 2}));
    EXPECT_EQ(lookups, 3) << "the two uncached lines, and the stored line of outer once";
    // The class changes: a method sorted first moves inner and outer to the next numbers, and
    // the line must not call what now has inner's old number.
    methods["early"] = {{.command = 40, .number = 3}};
    MCACHEdiscardClass(THRVclassRef{&fakeLibrary, taskClass});
    recorded.clear();
    lookups = 0;
    EXPECT_EQ(runMethod({call(76, "outer")}), 0);
    EXPECT_EQ(recorded, (std::vector<int32_t>{1, 2}));
    // One lookup for the uncached line that calls outer and one for the line in outer, whose
    // stored method was discarded.
    EXPECT_EQ(lookups, 2);
    // Empties the cache, so that no method stored here is found by a later test.
    MCACHEfreeAll();
}

TEST_F(Assign, ARunawayRecursionEndsAtTheCallDepthLimit)
{
    // Every level runs its first line, then calls itself: the call past the limit fails, and
    // the whole chain goes with it.
    methods["again"] = {{.command = 40, .number = 1}, call(76, "again")};
    EXPECT_EQ(runMethod({call(76, "again")}), EXECerrNestedTooDeep);
    // The method that makes the first call takes one level itself, so again runs its first line
    // once less than the limit.
    EXPECT_EQ(recorded.size(), size_t(EXECmaxCallDepth - 1));
    EXPECT_EQ(main->callDepth, 0);
    EXPECT_EQ(main->head(), nullptr);
}

TEST_F(Assign, ACallPassesItsParametersFromTheSecondOn)
{
    methods["inner"] = {{.command = 40, .number = 5}};
    setHash(5, 10);
    // With #5 at 10 the first parameter arrives as 10 + 1 = 11: the parameters are calculated
    // before the call, and the name is not among them.
    EXPECT_EQ(runMethod({call(1834, "inner", {"#5+1", "2"})}), 0);
    EXPECT_EQ(parameters, (std::vector<double>{11, 2}));
    EXPECT_EQ(recorded, (std::vector<int32_t>{5}));
}

TEST_F(Assign, CallErrors)
{
    struct Case {
        L line;
        int expected;
    } cases[] = {
        {call(76, "nothing"), 0},                     // names nothing: nothing to call
        {call(497, "11003"), ASSIGNerrCallRange},     // 497 needs a class and a number below 11000
        {call(1846, "12000"), ASSIGNerrWorkerClass},  // 1846 likewise
        {call(1846, "inner"), ASSIGNerrWorkerClass},  // not a remote task class
    };
    // The method is added after the lines are built, which works because a line holds only the
    // name and looks it up when it runs. classKind is still 0, so inner is refused as a worker
    // class.
    methods["inner"] = {cmd(40)};
    for (const Case& c : cases)
        EXPECT_EQ(runMethod({c.line}), c.expected);
}

TEST_F(Assign, AMethodNumberFrom11000QueuesAnApplicationCommand)
{
    methodcall* c = callOf({call(76, "11005"), {.command = 40, .number = 1}});
    main->insertAfter(c, nullptr);
    // The test runs the call itself instead of dispatching, so it marks it as running.
    c->running = 1;
    EXPECT_EQ(c->run(*main, nullptr), 0);
    qevent* head = main->head();
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(head->kind, EVTkindCommand);
    // The command is the method number less 11000: 11005 gives 5.
    EXPECT_EQ(static_cast<qcmdevent*>(head)->command, 5);
    EXPECT_EQ(static_cast<qcmdevent*>(head)->classRef.library, c->classRef.library) << "for the method's task";
    EXPECT_TRUE(recorded.empty());  // the caller waits behind it
}

TEST_F(Assign, MainContextCommandsRefuseAWorker)
{
    // A second context on the same thread is enough: the refusal depends on the context a call
    // runs on.
    qthreadContext worker;
    for (L line : {call(76, "11005"), cmd(47), cmd(140), cmd(143), {.command = 1847, .calc = "\"x\""}}) {
        methodcall* c = callOf({line});
        EXPECT_EQ(c->run(worker, nullptr), ASSIGNerrMainOnly) << line.command;
        delete c;
    }
}

TEST_F(Assign, StartingOnAWorkerNeedsThePoolOrTheDebugger)
{
    methods["remote"] = {cmd(40)};
    // Makes the class pass the check that refuses inner in CallErrors, so the errors below are
    // about the pool and the worker.
    classKind = ASSIGNremoteTaskKind;
    EXPECT_EQ(runMethod({call(1846, "remote", {}, 6)}), ASSIGNerrNoPool);
    EXECservices s = EXECserviceTable();
    s.calls.poolRunning = [] { return true; };
    EXECsetServices(s);
    // The pool runs now, but there is still no function that hands a method to a worker.
    EXPECT_EQ(runMethod({call(1846, "remote", {}, 6)}), ASSIGNerrNoWorker);
    s.calls.queueOnWorker = [](const RTmethodRecord& m, std::vector<std::unique_ptr<fldval>>& p, void*,
                               int32_t& number) {
        // Puts the method's line and the number of parameters into the answer: 40 + 1 + 2 = 43
        // reaches #6, the return field.
        number = 40 + m.line + int32_t(p.size());
        return 0;
    };
    EXECsetServices(s);
    EXPECT_EQ(runMethod({call(1846, "remote", {"1", "2"}, 6)}), 0);
    EXPECT_EQ(hashValue(6), 43);
    EXPECT_TRUE(recorded.empty());  // the method did not run here
}

// The first and third lines differ only by the "$": without it the error is about the name, so the
// name is checked before the missing instance is noticed.
TEST_F(Assign, NotationCallErrors)
{
    EXPECT_EQ(runMethod({notationCall(77, "doIt")}), ASSIGNerrNotNotation);
    EXPECT_EQ(runMethod({notationCall(12, "$doIt")}), ASSIGNerrNoTarget);
    EXPECT_EQ(runMethod({notationCall(77, "$doIt")}), ASSIGNerrNoTarget);   // a class method has no instance
    EXPECT_EQ(runMethod({notationCall(0, "$doIt")}), ASSIGNerrCallFailed);  // no such method
    EXPECT_EQ(runMethod({{.command = 496}}), ASSIGNerrNoTarget);
}

TEST_F(Assign, DamagedCallLinesAreErrorsOrNothing)
{
    // Heads cut short, sizes beyond the line, a name id of no text, lists without items: each
    // line fails with an error of its command or calls nothing; none reads past its bytes.
    const std::vector<std::vector<uint8_t>> heads = {
        {65},
        {65, 1},
        {65, 1, 44, 2, 0, 77},
        {65, 1, 44, 200, 0, 77, 0, 0, '$'},
        {65, 1, 44, 4, 0, 77, 0, 0},
        {65, 1, 44, 4, 0, 77, 0x7f, 0xff},
        {65, 3, 44, 5, 0, 77, 0, 0, '$'},
        {65, 0xff, 0xff, 0xff, 0xff, 0xff},
        {4, 1, 16, 0},
        {4, 9, 16, 3, 'a', 'b'},
        {5, 2, 1, 250, 1},
    };
    for (const auto& raw : heads)
        for (uint16_t command : {496, 76, 497, 1834, 1846}) {
            // The reference to #1 gives each line a return field as well, so that a damaged call
            // cannot end early for lack of one.
            L line{.command = command, .refKind = 100, .refNumber = 1};
            line.raw = raw;
            EXPECT_GE(runMethod({line}), 0) << command;
        }
}

TEST_F(Assign, ByReferenceAssignmentBecomesTheReturnTargetOfTheCallAhead)
{
    methodcall* ahead = callOf({cmd(40)});
    methodcall* caller = callOf({{.command = 1827, .calc = "2", .refKind = 100, .refNumber = 7}});
    main->insertAfter(ahead, nullptr);
    // The caller stands behind the other call. Its run assigns 2 to #7 and also leaves #7 with the
    // call ahead, as the place for that call's own return value.
    main->insertAfter(caller, ahead);
    EXPECT_EQ(caller->run(*main, nullptr), 0);
    EXPECT_EQ(hashValue(7), 2);
    ASSERT_TRUE(ahead->returnTarget);
    EXPECT_TRUE(ahead->returnTarget->equals(hash(7), false));
    EXPECT_EQ(ahead->returnByReference, 1);
}

TEST_F(Assign, QuitCommands)
{
    EXPECT_EQ(runMethod({cmd(44), {.command = 40, .number = 1}}), 0);
    EXPECT_TRUE(recorded.empty());
    main->clear();
    queue({{.command = 40, .number = 2}});
    queue({cmd(48), {.command = 40, .number = 3}});
    queue({{.command = 40, .number = 4}});
    // 48 at the head cancels what follows it, and its method goes on.
    main->head()->cancelled = 1;
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(recorded, (std::vector<int32_t>{3}));
}

TEST_F(Assign, QuittingTheProgramCancelsEverythingQueued)
{
    // Option 1 quits at once (19); without it the libraries are asked first (none is open here
    // to refuse), then the quit (9) follows.
    struct {
        uint32_t options;
        int32_t command;
    } cases[] = {{1, 19}, {0, 9}};
    for (auto k : cases) {
        methodcall* later = queue({{.command = 40, .number = 1}});
        methodcall* c = callOf({{.command = 47, .options = k.options}});
        // Put ahead of the call queued before it, so that later still waits when 47 runs.
        main->pushHead(c);
        c->running = 1;
        // Set to 0 first, so that the 1 below has to come from the command.
        main->record.flag = 0;
        EXPECT_EQ(c->run(*main, nullptr), 0);
        EXPECT_EQ(main->record.flag, 1);
        ASSERT_EQ(main->head()->kind, EVTkindCommand);
        EXPECT_EQ(static_cast<qcmdevent*>(main->head())->command, k.command);
        EXPECT_EQ(c->cancelled, 1);
        EXPECT_EQ(later->cancelled, 1);
        // Nothing is dispatched here: the quit command and both cancelled calls would otherwise
        // still be queued in the next round.
        main->clear();
    }
}

TEST_F(Assign, TheCacheSwitchGoesBackAtTheEndOfAReversibleBlock)
{
    std::vector<bool> switches;
    EXECservices s = EXECserviceTable();
    // The cache counts as on when the last switch turned it on, so an empty list means off.
    s.calls.usesCache = [&](methodcall&) { return !switches.empty() && switches.back(); };
    s.calls.setCached = [&](methodcall&, bool on) { switches.push_back(on); };
    EXECsetServices(s);
    EXPECT_EQ(runMethod({cmd(226), cmd(226)}), 0);  // the second finds it switched
    EXPECT_EQ(switches, (std::vector<bool>{true}));
    switches.clear();
    EXPECT_EQ(runMethod({cmd(10), cmd(226), cmd(11)}), 0);
    // Only the block makes the difference: a 226 outside one leaves the cache switched on, as the
    // single entry above shows.
    EXPECT_EQ(switches, (std::vector<bool>{true, false}));
}

TEST_F(Assign, MessageBoxesSetTheFlagFromTheAnswer)
{
    std::vector<std::string> shown;
    bool answer = false;
    PLATservices p;
    p.boxes.messageBox = [&](const strxxx& text, const strxxx&, int kind, int) {
        shown.push_back(std::to_string(kind) + ":" + textOf(text));
        // A box of kind 0 has no answer to give and returns false; command 140 must set the flag
        // to 1 all the same.
        return kind != 0 && answer;
    };
    PLATsetServices(p);
    struct Case {
        uint16_t command;
        bool answer;
        uint8_t flag;
    } cases[] = {{140, false, 1}, {141, true, 1}, {141, false, 0}, {142, true, 1}, {142, false, 0}};
    for (const Case& c : cases) {
        answer = c.answer;
        // 2 is neither result, so a command that leaves the flag alone fails the test.
        main->record.flag = 2;
        EXPECT_EQ(runMethod({{.command = c.command, .calc = "\"Sure?\""}}), 0);
        EXPECT_EQ(main->record.flag, c.flag) << c.command;
    }
    EXPECT_EQ(shown.front(), "0:Sure?");
    EXPECT_EQ(shown.size(), 5u);
}

TEST_F(Assign, QueuedUserEventsFollowThePendingEntries)
{
    // Keys as a line stores them (its kind, the head byte, 0, then code and flags): a, the Escape
    // character, b, the Escape key.
    std::vector<uint8_t> keys{21, 21, 0, 'a', 0, 27, 0, 'b', 0, VCHescape, qkeyCode::virtualKey};
    L typed{.command = 403};
    typed.raw = keys;
    methodcall* c = queue({typed, cmd(407), {.command = 40, .number = 1}});
    // Queued before c runs, so it stands behind c as an entry that was waiting already; the new
    // events have to come after it.
    methodcall* pending = queue({{.command = 40, .number = 2}});
    c->running = 1;
    // run carries out c alone. The events stay queued and can be counted below.
    EXPECT_EQ(c->run(*main, nullptr), EXECended);
    // Four keys and the close. The separators are not made by makeEvent, so they show only in the
    // queue.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].key, USERkeyOf('a', 0));
    EXPECT_EQ(events[1].key, USERkeyOf(27, 0));
    EXPECT_EQ(events[2].key, USERkeyOf('b', 0));
    EXPECT_EQ(events[3].key, USERkeyOf(VCHescape, qkeyCode::virtualKey));
    EXPECT_EQ(events[4].code, USERcodeClose);
    EXPECT_EQ(events[4].value, 9);
    // Behind the pending call: a, Escape, a separator, b, Escape, a separator, the close.
    std::vector<int32_t> kinds;
    for (qevent* e = pending->next; e; e = e->next)
        kinds.push_back(e->kind);
    // A separator follows Escape both as character 27 and as the virtual key; a and b have none.
    EXPECT_EQ(kinds, (std::vector<int32_t>{EVTkindFieldEvent, EVTkindFieldEvent, EVTkindQueue, EVTkindFieldEvent,
                                           EVTkindFieldEvent, EVTkindQueue, EVTkindFieldEvent}));
    main->clear();
}

TEST_F(Assign, TypedKeysComeFromTheKeysOrTheCalculationOfTheLine)
{
    // The third byte tells the two forms apart: 0 is followed by pairs of code and flags, 1 by the
    // tokens of a calculation.
    auto withCalculation = [](const std::string& calc) {
        std::vector<uint8_t> raw{21, 21, 1};
        for (uint8_t b : calcTokens(calc))
            raw.push_back(b);
        return raw;
    };
    struct Case {
        std::vector<uint8_t> raw;
        std::vector<int> keys;
    } cases[] = {
        {{21, 21, 0, 'q', 0}, {USERkeyOf('q', 0)}},
        {{21, 21, 0, VCHtab, qkeyCode::virtualKey | qkeyCode::shift, 'z', 0},
         {USERkeyOf(VCHtab, qkeyCode::virtualKey | qkeyCode::shift), USERkeyOf('z', 0)}},
        {withCalculation("\"Ann\""), {USERkeyOf('A', 0), USERkeyOf('n', 0), USERkeyOf('n', 0)}},
        {withCalculation("12*3"), {USERkeyOf('3', 0), USERkeyOf('6', 0)}},
        {withCalculation("\"\""), {}},
        {{21, 21, 0}, {}},  // no keys at all
    };
    for (const Case& c : cases) {
        events.clear();
        L typed{.command = 403};
        typed.raw = c.raw;
        methodcall* m = queue({typed});
        m->running = 1;
        EXPECT_EQ(m->run(*main, nullptr), EXECended);
        std::vector<int> keys;
        for (const Event& e : events)
            keys.push_back(e.key);
        EXPECT_EQ(keys, c.keys) << int(c.raw.size());
        main->clear();
    }
}

TEST_F(Assign, FieldEventsNeedAFieldOfTheCurrentWindow)
{
    // A field that is not found makes no event and is no error either: the method ends with 0.
    EXPECT_EQ(runMethod({{.command = 400, .calc = "\"unknown\""}}), 0);
    EXPECT_TRUE(events.empty());
    methodcall* c = queue({{.command = 400, .calc = "\"known\""}});
    c->running = 1;
    // Run without dispatching, so that the two events, which have no real field behind them, are
    // cleared and not carried out.
    EXPECT_EQ(c->run(*main, nullptr), EXECended);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].code, USERcodeSetCurrent);
    EXPECT_EQ(events[1].code, USERcodeEnter);
    EXPECT_TRUE(events[0].onField);
    main->clear();
}

// The clicks of a click that makes its field current first go with that set-current, so that a
// current field that refuses to be left refuses the click once; a click in place has none.
TEST_F(Assign, ClicksAreTiedToTheSetCurrentBeforeThem)
{
    struct Case {
        L line;
        std::vector<int> codes;
        // Serials are known only after the run, so the cases name events by their order: {0, 2}
        // says that the third event is tied to the first.
        std::vector<std::pair<size_t, size_t>> ties;  // indexes of the events made
    } cases[] = {
        {{.command = MCMDqueueClick, .items = {"\"known\""}}, {USERcodeSetCurrent, USERcodeClick}, {{0, 1}}},
        {{.command = MCMDqueueClick402, .items = {"\"known\"", "2"}},
         {USERcodeSetCurrent, USERcodeClick, USERcodeClickValues},
         {{0, 1}, {0, 2}}},
        {{.command = MCMDqueueClickHere, .items = {"\"known\""}}, {USERcodeClick}, {}},
        {{.command = MCMDqueueDoubleClick, .items = {"\"known\""}}, {USERcodeClick, USERcodeDoubleClick}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.command);
        events.clear();
        serials.clear();
        ties.clear();
        methodcall* m = queue({c.line});
        m->running = 1;
        EXPECT_EQ(m->run(*main, nullptr), EXECended);
        std::vector<int> codes;
        for (const Event& e : events)
            codes.push_back(e.code);
        EXPECT_EQ(codes, c.codes);
        std::vector<std::pair<uint32_t, uint32_t>> wanted;
        // at throws for an index beyond the events made, so a missing event shows as a failure and
        // not as a stray read.
        for (auto [from, to] : c.ties)
            wanted.emplace_back(serials.at(from), serials.at(to));
        EXPECT_EQ(ties, wanted);
        main->clear();
    }
}

TEST_F(Assign, ARegisteredHandlerGetsTheRaisedErrorAndItsText)
{
    std::vector<std::string> texts;
    changeServices = nullptr;
    services = EXECserviceTable();
    // Replaces the fixture's recorder, which keeps numbers only: the handler gets the error number
    // and its text, here 5005 and "boom", joined from the two values.
    services.library.assignParameters = [&](methodcall&, int count, fldval* const* values) {
        for (int i = 0; i < count; ++i) {
            str255 t;
            values[i]->getChar(t);
            texts.push_back(textOf(t));
        }
        return 0;
    };
    EXECsetServices(services);
    methods["handler"] = {{.command = 40, .number = 7}, cmd(481), {.command = 40, .number = 8}};
    L raise{.command = 480, .items = {"5005", "\"bo\"", "\"om\""}};
    std::string text;
    EXPECT_EQ(runMethod({call(468, "handler", {"5000", "5010"}), raise, {.command = 40, .number = 1}}, &text), 0);
    EXPECT_EQ(texts, (std::vector<std::string>{"5005", "boom"}));
    // 481 ended the handling call (8 did not run); the failed method went on after its line.
    EXPECT_EQ(recorded, (std::vector<int32_t>{7, 1}));
    // Outside the range the error is reported as the failing command left it.
    recorded.clear();
    // The handler of the first run is still registered. The list and its flag are both reset, so
    // that the second run has only the one it registers itself.
    ERRHclearAll(main->registeredHandlers);
    main->handlersRegistered = 0;
    L other{.command = 480, .items = {"6001", "\"late\""}};
    // 6001 lies outside 5000 to 5010, so the handler does not run and the error ends the method.
    EXPECT_EQ(runMethod({call(468, "handler", {"5000", "5010"}), other}, &text), 6001);
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(runMethod({call(468, "nothing", {"1"})}), HANDLERerrNoMethod);
}

TEST_F(Assign, HandlerEndCommandsAnswerTheirResultsInAHandlerOnly)
{
    for (uint16_t c : {481, 482, 483}) {
        methodcall* m = callOf({cmd(c)});
        // Set by hand in place of a real handler call; the second half runs the same commands at
        // depth 0, where each is an error.
        m->handlerDepth = 1;
        EXPECT_EQ(m->run(*main, nullptr), c == 481 ? EXECfinished : c == 482 ? EXECfinishedWithError : EXECrepeatLine);
        delete m;
        m = callOf({cmd(c)});
        EXPECT_EQ(m->run(*main, nullptr), EXECerrNotInHandler) << c << " has no handler to end";
        delete m;
    }
}

TEST_F(Assign, RaisingAnErrorTakesItsNumberAndJoinsItsValues)
{
    struct Case {
        std::vector<std::string> items;
        int32_t number;
        std::string text;
    };
    const Case cases[] = {
        {{"50001", "\"low: \"", "5", "\"!\""}, 50001, "low: 5!"},
        {{"8105"}, 8105, ""},      // no values: the number's own text
        {{"0", "\"x\""}, 1500, "x"},  // no usable number
        {{"100001", "\"y\""}, 1500, "y"},
    };
    for (const Case& c : cases) {
        methodcall* m = callOf({{.command = 480, .items = c.items}});
        // run only answers that an error was recorded; the number and text are read back from
        // RTgetErrCode.
        EXPECT_EQ(m->run(*main, nullptr), EXECrecorded);
        delete m;
        int32_t number;
        str255 text;
        RTgetErrCode(number, text);
        EXPECT_EQ(number, c.number);
        std::string expected = c.text;
        // An empty expectation stands for the number's own text, loaded here so that the test does
        // not depend on its wording.
        if (expected.empty()) {
            str255 own;
            RESloadString(c.number, own);
            expected = textOf(own);
        }
        EXPECT_EQ(textOf(text), expected) << c.number;
    }
}

}  // namespace
