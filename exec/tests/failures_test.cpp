// Method failures: error handlers, the thread's current error, the failure reports of the main
// context and of a worker.
#include "exec/tests/support.h"

#include "core/command.h"
#include "core/queue.h"
#include "core/services.h"
#include "core/texts.h"
#include "exec/errnums.h"
#include "exec/failures.h"
#include "exec/linereader.h"
#include "exec/methodcache.h"
#include "values/fldval.h"

namespace {

// A made-up address that serves as an identity: the tests pass it on inside class references, and
// the hooks below look up by class number and method id without reading through it.
void* const library = reinterpret_cast<void*>(0x20);
constexpr int32_t failingClass = 3, handlerClass = 5;

// Runs small methods built from lines in a map. The service hooks feed those lines to the real
// dispatch and write down what comes back (parameters, trace lines, replies), so a test compares
// these lists after dispatch.
class Failures : public ExecTest {
protected:
    void SetUp() override
    {
        changeServices = [this](EXECservices& s) {
            // Finds a method by class number and id alone. A class and id without an entry answers
            // false, so a call can be queued for a method that has no lines.
            s.library.readLines = [this](const THRVclassRef& cls, int16_t id, int16_t, handle& out) {
                auto it = methods.find({cls.classNumber, id});
                if (it == methods.end())
                    return false;
                out = methodOf(it->second);
                return true;
            };
            // Writes down one string per call: the method's id, a colon, then the values joined by
            // a bar. Handler 7 given 8105 and its text is kept as "7:8105|" followed by that text.
            s.library.assignParameters = [this](methodcall& call, int count, fldval* const* values) {
                std::string p = std::to_string(call.storedId) + ":";
                for (int i = 0; i < count; ++i) {
                    str255 t;
                    values[i]->getChar(t);
                    p += (i ? "|" : "") + textOf(t);
                }
                parameters.push_back(p);
                return 0;
            };
            // Gives each method a predictable place name, such as C3/1/m for class 3, method 1,
            // which the tests then look for in messages to see which method was blamed.
            s.library.methodPlace = [](const THRVclassRef& cls, int16_t id, int16_t, strxxx& out) {
                std::string t = "C" + std::to_string(cls.classNumber) + "/" + std::to_string(id) + "/m";
                out.set(t.data(), int(t.size()), STRtagInternal);
            };
            s.shell.replyRequest = [this](uint32_t key, const strxxx& text) {
                replies.push_back(std::to_string(key) + ":" + textOf(text));
            };
        };
        ExecTest::SetUp();
        failuresTest = this;
        recordWith40();
        // 49 fails with number A; 48 first makes (number B... ) the thread's current error 1234.
        CMDsetHandler(49, [](seqnrec& l, RECREF& r, qcontext&) { return int(l.getParamLong(r)); });
        // The line itself succeeds, since it returns 0, so the method goes on to its next line
        // with 1234 still set as the thread's current error.
        CMDsetHandler(48, [](seqnrec&, RECREF&, qcontext&) {
            str255 t("recorded text", STRtagInternal);
            RTsetErrCode(1234, &t);  // recorded: seen through the error variables only
            return 0;
        });
        SVCservices core = SVCserviceTable();
        // Kept before the trace hook goes in, so that TearDown can put back the table as it was.
        savedCore = core;
        core.debugger.addTraceLine = [this](const strxxx& a, const strxxx& b, bool, bool) {
            trace.push_back(textOf(a) + "|" + textOf(b));
        };
        SVCsetServices(core);
        // Starts each test without a current error. A line that fails with EXECerrFromCurrent
        // gives a different result when an earlier error is still set.
        RTsetErrCode(0, nullptr);
    }
    void TearDown() override
    {
        // The trace hook holds this fixture, and some tests install a showMessage that refers to
        // their own local list. Putting the saved table back drops both before the fixture goes
        // away.
        SVCsetServices(savedCore);
        CMDsetHandler(48, nullptr);
        CMDsetHandler(49, nullptr);
        ExecTest::TearDown();
    }
    methodcall* queueMethod(int32_t cls, int16_t id)
    {
        // The tests give a method new lines as they go; a library would tell the cache so.
        MCACHEdiscardClass(THRVclassRef{library, cls});
        auto* c = methodcall::initForClass(library, cls, id, 0);
        // With nullptr as the place, the call goes behind those already queued: the first method
        // queued runs first, and later ones wait below it.
        main->insertAfter(c, nullptr);
        return c;
    }
    void registerHandler(int16_t id, int32_t first, int32_t last)
    {
        // Both ends of the range belong to it, so 8105 to 8105 takes exactly that error. A failed
        // ASSERT here leaves this helper but not the test that called it.
        ASSERT_TRUE(CTXregisterHandler(*main, nullptr, THRVclassRef{library, handlerClass}, id, 0, first, last));
    }
    // Loads the wording from the resources, so that the expectations follow the texts in use
    // instead of repeating them.
    static std::string text(int number)
    {
        str255 t;
        RESloadString(number, t);
        return textOf(t);
    }

    // Keyed by class number and method id. Tests replace entries between dispatches, which works
    // because queueMethod discards the cached class first.
    std::map<std::pair<int32_t, int16_t>, std::vector<L>> methods;
    std::vector<std::string> parameters, trace, replies;
    SVCservices savedCore;
    static Failures* failuresTest;
};
Failures* Failures::failuresTest = nullptr;

// A line whose number becomes the result of its command, and so the error the dispatch sees; rec
// below makes a line that leaves its number in recorded, which shows what ran and in which order.
L fail(int32_t n) { return {.command = 49, .number = n}; }
L rec(int32_t n) { return {.command = 40, .number = n}; }

TEST_F(Failures, AHandlerGetsTheErrorNumberAndTextAsItsParameters)
{
    methods[{failingClass, 1}] = {fail(8105), rec(2)};
    methods[{handlerClass, 7}] = {rec(7)};
    registerHandler(7, 8100, 8199);
    queueMethod(failingClass, 1);
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(parameters, (std::vector<std::string>{"7:8105|" + text(8105)}));
    EXPECT_EQ(recorded, (std::vector<int32_t>{7, 2})) << "the handler, then the failed method goes on";
    EXPECT_EQ(main->activeHandlers.count(), 0);
}

TEST_F(Failures, AnErrorOutsideTheRangeIsReported)
{
    methods[{failingClass, 1}] = {fail(8244)};
    methods[{handlerClass, 7}] = {rec(7)};
    // 8244 lies above 8199, so the registered handler is passed over and the error comes back from
    // dispatch with the place of the method that failed.
    registerHandler(7, 8100, 8199);
    queueMethod(failingClass, 1);
    std::string message;
    EXPECT_EQ(dispatch(&message), 8244);
    EXPECT_TRUE(recorded.empty());
    EXPECT_NE(message.find("C3/1/m"), std::string::npos) << message;
    EXPECT_NE(message.find("//" + text(8244)), std::string::npos) << message;
}

TEST_F(Failures, OnlyAnErrorNoHandlerTakesCountsAsAFailureOfTheRun)
{
    methods[{failingClass, 1}] = {fail(8105), rec(2)};
    methods[{failingClass, 2}] = {fail(8244)};
    methods[{handlerClass, 7}] = {rec(7)};
    registerHandler(7, 8100, 8199);
    // The count goes on across dispatches and other tests may have raised it, so the test compares
    // with its value at the start.
    int before = CTXunhandledFailures();
    queueMethod(failingClass, 1);
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(CTXunhandledFailures(), before) << "a handled error";
    queueMethod(failingClass, 2);
    EXPECT_EQ(dispatch(), 8244);
    EXPECT_EQ(CTXunhandledFailures(), before + 1) << "an error outside the handler's range";
}

TEST_F(Failures, AHandlerIsNotStartedAgainForAnErrorInsideItself)
{
    methods[{failingClass, 1}] = {fail(8105)};
    // 8106 is inside the handler's own range of 8100 to 8199. Were the handler started for it
    // again, 7 would be recorded more than once; instead the error is reported at the handler's
    // place, C5/7/m.
    methods[{handlerClass, 7}] = {rec(7), fail(8106)};
    registerHandler(7, 8100, 8199);
    queueMethod(failingClass, 1);
    std::string message;
    EXPECT_EQ(dispatch(&message), 8106);
    EXPECT_EQ(recorded, (std::vector<int32_t>{7}));
    EXPECT_NE(message.find("C5/7/m"), std::string::npos) << message;
    EXPECT_EQ(main->activeHandlers.count(), 0) << "the failed handler is no longer active";
}

TEST_F(Failures, AfterAHandlerEndsTheNextOneForTheErrorStarts)
{
    methods[{failingClass, 1}] = {fail(8105)};
    methods[{handlerClass, 7}] = {rec(7)};
    methods[{handlerClass, 8}] = {rec(8)};
    registerHandler(7, 8105, 8105);
    registerHandler(8, 0, 0);  // every error
    queueMethod(failingClass, 1);
    EXPECT_EQ(dispatch(), 0);
    // The handler registered last comes first: 8 runs, and when it has ended 7 gets the same
    // error.
    EXPECT_EQ(recorded, (std::vector<int32_t>{8, 7}));
    int32_t number;
    str255 t;
    RTgetErrCode(number, t);
    // A reported error is held as its number plus 100000, so 8105 reads as 108105 here, while
    // #ERRCODE gives the plain number.
    EXPECT_EQ(number, 108105) << "the handled error is current again";
}

TEST_F(Failures, AHandlerTakesOffTheRegistrationThatStartedIt)
{
    registerHandler(7, 8100, 8199);
    auto* handler = methodcall::initForClass(library, handlerClass, 7, 0);
    // Set by hand, because no error started this call: the depth makes it count as the handler of
    // the one registration, which is what CTXremoveHandler takes off.
    handler->handlerDepth = 1;
    EXPECT_TRUE(CTXremoveHandler(*main, handler, THRVclassRef{library, handlerClass}, 7, 0));
    EXPECT_FALSE(CTXremoveHandler(*main, handler, THRVclassRef{library, handlerClass}, 7, 0)) << "gone already";
    // The call was never inserted into a context, so the test has to delete it itself.
    delete handler;
    methods[{failingClass, 1}] = {fail(8105)};
    queueMethod(failingClass, 1);
    EXPECT_EQ(dispatch(), 8105) << "no handler is left to take the error";
    EXPECT_TRUE(recorded.empty());
}

TEST_F(Failures, TheErrorVariablesHoldTheHandledErrorInTheHandlerAndAfterIt)
{
    // Makes a line that calculates #ERRCODE into the hash variable of the given number, where
    // hashValue can read it after the dispatch.
    auto copyErrorTo = [](int hashNumber) { return L{.command = 1, .calc = "#ERRCODE", .refKind = 100, .refNumber = hashNumber}; };
    methods[{failingClass, 1}] = {fail(8105), copyErrorTo(2)};
    methods[{handlerClass, 7}] = {copyErrorTo(1)};
    registerHandler(7, 8100, 8199);
    queueMethod(failingClass, 1);
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(hashValue(1), 8105) << "the error's number, not the mark of a reported one";
    EXPECT_EQ(hashValue(2), 8105);
    // Writing them changes what they read.
    methods[{failingClass, 3}] = {{.command = 1, .calc = "17", .refKind = 100, .refNumber = 124}, copyErrorTo(3)};
    queueMethod(failingClass, 3);
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(hashValue(3), 17);
}

TEST_F(Failures, RecordedErrorsReportTheThreadsCurrentError)
{
    // Both results stand for the error that command 48 recorded, so dispatch gives 1234 and its
    // text, not the result the line returned.
    for (int result : {EXECerrAsRecorded, EXECrecorded}) {
        methods[{failingClass, 1}] = {{.command = 48}, fail(result)};
        queueMethod(failingClass, 1);
        std::string message;
        EXPECT_EQ(dispatch(&message), 1234) << result;
        EXPECT_NE(message.find("recorded text"), std::string::npos) << message;
    }
}

TEST_F(Failures, AnErrorTakenFromTheCurrentOneOrItself)
{
    methods[{failingClass, 1}] = {fail(EXECerrFromCurrent)};
    queueMethod(failingClass, 1);
    // With no current error to take, the result is reported as its own number; once command 48 has
    // set one, the same result becomes 1234.
    EXPECT_EQ(dispatch(), EXECerrFromCurrent);
    methods[{failingClass, 1}] = {{.command = 48}, fail(EXECerrFromCurrent)};
    queueMethod(failingClass, 1);
    EXPECT_EQ(dispatch(), 1234);
}

TEST_F(Failures, AnErrorWithoutNumberIsNotReportedButTraced)
{
    methods[{failingClass, 1}] = {fail(99), rec(1)};
    queueMethod(failingClass, 1);
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(trace.size(), 1u);
    EXPECT_EQ(recorded, (std::vector<int32_t>{1}));
}

TEST_F(Failures, AWorkerLogsAnswersAndAsksForTheTraceLog)
{
    if (!EVTmainQueue())
        EVTcreateMainQueue();
    // Events left from earlier would stand at the head, where the test looks for the trace log
    // command.
    EVTmainQueue()->clear();
    qthreadContext worker;
    worker.connectionKey = 77;
    str255 sink;
    worker.errorSink = &sink;
    methods[{failingClass, 1}] = {fail(8244)};
    auto* c = methodcall::initForClass(library, failingClass, 1, 0);
    worker.insertAfter(c, nullptr);
    // The worker has to hold the baton and the thread slots while it dispatches. Both go back to
    // main right afterwards, since the worker is a local object that ends with this test.
    CTXsetBaton(&worker);
    CTXsetThreadSlots(&worker);
    // Starts at a value the test does not expect, so that 0 afterwards shows that dispatchEvents
    // set it.
    int error = -1;
    str255 t;
    worker.dispatchEvents(nullptr, nullptr, error, t);
    CTXsetThreadSlots(main);
    CTXsetBaton(main);
    EXPECT_EQ(error, 0) << "a worker's failure is cleared";
    EXPECT_EQ(worker.head(), nullptr);
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_EQ(trace[0], text(EXECtextWorkerTitle) + "|" + text(8244) + " (C3/1/m, line 1)");
    EXPECT_EQ(textOf(sink), text(8244));
    // The reply goes out under the worker's connection key and carries the general failure text;
    // the error's own text goes to the trace and the sink.
    EXPECT_EQ(replies, (std::vector<std::string>{"77:" + text(EXECtextRequestFailed)}));
    ASSERT_NE(EVTmainQueue()->head(), nullptr);
    EXPECT_EQ(EVTmainQueue()->head()->commandId(), EXECcmdTraceLog);
    EVTmainQueue()->clear();
}

TEST_F(Failures, TheDebuggerMayTakeAnErrorAndStopTheDispatch)
{
    EXECservices s = EXECserviceTable();
    s.debugger.takesError = [](methodcall&, int error, const strxxx&) { return error == 8244; };
    EXECsetServices(s);
    methods[{failingClass, 1}] = {fail(8244)};
    methodcall* c = queueMethod(failingClass, 1);
    queueMethod(failingClass, 2);
    EXPECT_EQ(dispatch(), 8244);
    // The dispatch stops at once: the failed call is not taken off, and the second one stays
    // queued behind it.
    EXPECT_EQ(main->head(), c) << "the call stays where the debugger shows it";
}

}  // namespace

namespace {

TEST_F(Failures, TheMainContextShowsAFailureWithItsLineAndItsCallers)
{
    SVCservices core = SVCserviceTable();
    std::vector<std::string> shown;
    core.windows.showMessage = [&](const strxxx& t) { shown.push_back(textOf(t)); };
    SVCsetServices(core);
    methods[{failingClass, 1}] = {rec(1), rec(2), fail(8244), rec(3)};
    // Two callers that wait below it, each at the line of its call, and a call only queued.
    auto waiting = [&](int16_t id, int16_t line) {
        auto* c = queueMethod(failingClass, id);
        // A position and line number make the call look as if it had already started and waits for
        // the one above. Method 6, queued without them, is therefore not named among the callers.
        c->position = 10;
        c->lineNumber = line;
    };
    queueMethod(failingClass, 1);
    waiting(4, 7);
    waiting(5, 2);
    queueMethod(failingClass, 6);
    main->process();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "An error occurred in C3/1/m, line 3//" + text(8244) +
                            "//called from C3/4/m, line 7//called from C3/5/m, line 2");
    EXPECT_EQ(recorded, (std::vector<int32_t>{1, 2}));
}

TEST_F(Failures, AVeryDeepStackLeavesOutTheCallersThatDoNotFit)
{
    SVCservices core = SVCserviceTable();
    std::vector<std::string> shown;
    core.windows.showMessage = [&](const strxxx& t) { shown.push_back(textOf(t)); };
    SVCsetServices(core);
    methods[{failingClass, 1}] = {fail(8244)};
    queueMethod(failingClass, 1);
    for (int16_t i = 0; i < 40; ++i) {
        auto* c = queueMethod(failingClass, 2);
        c->position = 10;
        c->lineNumber = 9;
    }
    main->process();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_LE(shown[0].size(), 255u);
    const std::string last = "//called from C3/2/m, line 9";
    // The message has to end with a complete caller line, which shows that callers are left out
    // whole and none is cut in the middle.
    EXPECT_EQ(shown[0].substr(shown[0].size() - last.size()), last) << "whole lines only: " << shown[0];
}

TEST_F(Failures, ACallRunOnItsOwnReportsItsErrorWithoutEndingTheProgram)
{
    SVCservices core = SVCserviceTable();
    std::vector<std::string> shown;
    core.windows.showMessage = [&](const strxxx& t) { shown.push_back(textOf(t)); };
    SVCsetServices(core);
    methods[{failingClass, 1}] = {fail(8244)};
    auto* c = methodcall::initForClass(library, failingClass, 1, 0);
    EXPECT_NO_THROW(c->run());
    // The call is gone once run returns, so the test must not delete it. Its message is the
    // error's text alone, without the place or callers that process adds.
    EXPECT_FALSE(methodcall::isValid(c));
    EXPECT_EQ(shown, (std::vector<std::string>{text(8244)}));
}

}  // namespace
