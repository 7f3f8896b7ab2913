// The debugger's core: breakpoints, stepping through a chain of methods, the halts of errors and
// of the Breakpoint command, the first line after a resume, libraries excluded from debugging,
// and the halted wait in the main loop driven by queued commands.
#include <gtest/gtest.h>

#include <functional>

#include "core/queue.h"
#include "core/services.h"
#include "core/texts.h"
#include "exec/context.h"
#include "ide/debugger/debugoptions.h"
#include "os/message.h"
#include "os/input.h"
#include "ide/idenums.h"
#include "ide/tests/debugfixture.h"
#include "server/tracelog.h"

namespace {

std::string text(int number)
{
    str255 t;
    RESloadStringConv(number, t, STRtagInternal);
    return DBGtestText(t);
}

// A queued command that notes where the debugger halted and gives the command, as a developer
// at the debugger's menu would; it queues the next one for the next halt.
class haltRecorder : public qevent {
public:
    haltRecorder(std::function<std::string()> where, std::vector<std::string>& halts, int command, int left)
        : qevent(EVTkindCommand), where_(std::move(where)), halts_(halts), command_(command), left_(left)
    {
    }
    // It waits in the queue for the next halt.
    bool isReady() override { return DBGglobal().halted; }
    void run() override
    {
        halts_.push_back(where_());
        // A run that does not end within the limit is stopped rather than left waiting.
        DBGcommand(left_ > 0 ? command_ : DBGstop, 0, false, false);
        EVTmainQueue()->insertAfterPending(new haltRecorder(where_, halts_, command_, left_ - 1));
        dispose();
    }

private:
    std::function<std::string()> where_;
    std::vector<std::string>& halts_;
    int command_;
    int left_;
};

class Debugger : public DebuggerTest {
protected:
    // Runs the method; every halt, also one inside a method called from a line (which waits in a
    // nested main loop), is answered by the command through the main queue.
    std::vector<std::string> run(const char* method, int command, bool withStatus = false)
    {
        std::vector<std::string> halts;
        queueMethod(method);
        auto note = [this, withStatus] { return withStatus ? where() + " " + status() : where(); };
        EVTmainQueue()->insertAfterPending(new haltRecorder(note, halts, command, 20));
        for (int turns = 0; turns < 20; ++turns) {
            dispatch();
            if (!halted())
                break;
            EVTmainQueue()->process();
        }
        // The recorder still waiting holds this run's list.
        EVTmainQueue()->clear();
        return halts;
    }
};

TEST_F(Debugger, ABreakpointHaltsBeforeItsLineAndGoRunsPastIt)
{
    ASSERT_TRUE(DBGaddBreakpoint(at("outer", 3), false, false));
    queueMethod("outer");
    dispatch();
    ASSERT_TRUE(halted());
    EXPECT_EQ(where(), "outer/3");
    EXPECT_EQ(status(), text(DBGtextBreakpointHalt));
    EXPECT_DOUBLE_EQ(classValue("cN"), 21) << "the line of the breakpoint has not run";
    DBGcommand(DBGgo, 0, false, false);
    dispatch();
    EXPECT_FALSE(halted());
    EXPECT_DOUBLE_EQ(classValue("cN"), 22) << "every line ran once";
    // The breakpoint stays: the next run halts there again.
    EXPECT_EQ(run("outer", DBGgo), (std::vector<std::string>{"outer/3"}));
}

TEST_F(Debugger, OneTimeDisabledAndPermanentBreakpoints)
{
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 2), true, false));
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 3), false, true));
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 4), false, false));
    EXPECT_EQ(run("count", DBGgo), (std::vector<std::string>{"count/2", "count/4"}));
    ASSERT_EQ(DBGgetBreakpoints().size(), 2u) << "the one-time breakpoint went when it halted";
    EXPECT_EQ(run("count", DBGgo), (std::vector<std::string>{"count/4"}));
}

TEST_F(Debugger, TheTableHoldsTwoThousandBreakpoints)
{
    for (int i = 1; i <= DBGmaxBreakpoints; ++i)
        ASSERT_TRUE(DBGaddBreakpoint(at("count", i), false, false));
    EXPECT_FALSE(DBGaddBreakpoint(at("count", 1), false, false));
    EXPECT_EQ(DBGgetBreakpoints().size(), size_t(DBGmaxBreakpoints));
}

TEST_F(Debugger, BreakpointCommandsAtTheSelection)
{
    const DBGposition line2 = at("count", 2);
    auto flagsAt = [&]() -> std::string {
        int i = DBGfindBreakpoint(line2);
        return i < 0 ? "none" : DBGgetBreakpoints()[size_t(i)].oneTime ? "once" : "always";
    };
    struct {
        int command;
        const char* after;
    } steps[] = {
        {DBGbreakpointHere, "always"}, {DBGoneTimeHere, "once"},   {DBGbreakpointHere, "always"},
        {DBGbreakpointHere, "none"},   {DBGoneTimeHere, "once"},   {DBGoneTimeHere, "none"},
    };
    for (const auto& step : steps) {
        DBGcommand(step.command, 0, true, false, &line2);
        EXPECT_EQ(flagsAt(), step.after) << "after " << step.command;
    }
    // A position is the same whatever its flags: one entry per line.
    DBGcommand(DBGbreakpointHere, 0, true, false, &line2);
    DBGcommand(DBGoneTimeHere, 0, true, false, &line2);
    EXPECT_EQ(DBGgetBreakpoints().size(), 1u);
    DBGcommand(DBGclearAllBreakpoints, 0, false, false);
    EXPECT_TRUE(DBGgetBreakpoints().empty());
}

TEST_F(Debugger, StepIntoHaltsAtEveryLineThatDoesSomething)
{
    ASSERT_TRUE(DBGaddBreakpoint(at("top", 1), false, false));
    // inner's line 1 does nothing: the step halts at its line 2.
    EXPECT_EQ(run("top", DBGstepInto),
              (std::vector<std::string>{"top/1", "outer/1", "outer/2", "inner/2", "inner/3", "outer/3", "top/2"}));
    EXPECT_DOUBLE_EQ(classValue("cN"), 122);
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 1), false, false));
    queueMethod("count");
    dispatch();
    DBGcommand(DBGstepInto, 0, false, false);
    dispatch();
    EXPECT_EQ(where(), "count/2");
    EXPECT_EQ(status(), text(DBGtextStepHalt));
}

TEST_F(Debugger, StepOverStaysInTheMethodOrItsCaller)
{
    ASSERT_TRUE(DBGaddBreakpoint(at("outer", 1), false, false));
    EXPECT_EQ(run("top", DBGstepOver), (std::vector<std::string>{"outer/1", "outer/2", "outer/3", "top/2"}));
}

TEST_F(Debugger, StepOutHaltsInTheCaller)
{
    ASSERT_TRUE(DBGaddBreakpoint(at("inner", 2), false, false));
    // A step out is not a step: its halts are those of a breakpoint.
    const std::string reason = " " + text(DBGtextBreakpointHalt);
    EXPECT_EQ(run("top", DBGstepOut, true),
              (std::vector<std::string>{"inner/2" + reason, "outer/3" + reason, "top/2" + reason}));
}

TEST_F(Debugger, ABreakpointOnALineThatDoesNothingHalts)
{
    ASSERT_TRUE(DBGaddBreakpoint(at("inner", 1), false, false));
    EXPECT_EQ(run("outer", DBGgo), (std::vector<std::string>{"inner/1"}));
}

TEST_F(Debugger, TraceWritesEveryLineRunToTheTraceLog)
{
    DBGtraceFlush();
    ASSERT_TRUE(DBGaddBreakpoint(at("outer", 1), false, false));
    EXPECT_EQ(run("outer", DBGtrace), (std::vector<std::string>{"outer/1"}));
    // The resumed line, then every line of inner and outer's last.
    std::vector<std::pair<int16_t, int32_t>> traced;
    for (int32_t row = 1; row <= DBGtraceRowCount(); ++row) {
        DBGposition p;
        if (DBGtraceRowPosition(row, p))
            traced.emplace_back(p.method, p.line);
    }
    const int16_t outer = methodIndex("outer"), inner = methodIndex("inner");
    EXPECT_EQ(traced, (std::vector<std::pair<int16_t, int32_t>>{
                          {outer, 1}, {outer, 2}, {inner, 1}, {inner, 2}, {inner, 3}, {outer, 3}}));
}

TEST_F(Debugger, TraceOnAndTraceOffInAMethod)
{
    DBGtraceFlush();
    EXPECT_TRUE(run("traced", DBGgo).empty());
    // Trace on traces its own line; the lines up to Trace off follow, the line after it does not.
    std::vector<int32_t> lines;
    for (int32_t row = 1; row <= DBGtraceRowCount(); ++row) {
        DBGposition p;
        if (DBGtraceRowPosition(row, p) && p.method == methodIndex("traced"))
            lines.push_back(p.line);
    }
    EXPECT_EQ(lines, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_FALSE(DBGglobal().tracing);
    // Tracing always, Trace off leaves it on.
    DBGoptionCommand(nullptr, DBGoptTraceAlways);
    EXPECT_TRUE(DBGglobal().tracing);
    run("traced", DBGgo);
    EXPECT_TRUE(DBGglobal().tracing);
    DBGoptionCommand(nullptr, DBGoptTraceAlways);
}

TEST_F(Debugger, TracedLinesShowTheirVariablesByName)
{
    DBGtraceFlush();
    EXPECT_TRUE(run("tracedNames", DBGgo).empty());
    std::vector<std::string> texts;
    for (int32_t row = 1; row <= DBGtraceRowCount(); ++row) {
        DBGposition p;
        if (DBGtraceRowPosition(row, p) && p.method == methodIndex("tracedNames"))
            texts.push_back(DBGtraceRowText(row));
    }
    ASSERT_EQ(texts.size(), 4u);
    // Parameters, locals and class variables alike, never the lost-name mark.
    EXPECT_NE(texts[1].find("Calculate lW as pV"), std::string::npos) << texts[1];
    EXPECT_NE(texts[2].find("Calculate cM as lW"), std::string::npos) << texts[2];
    for (const std::string& t : texts)
        EXPECT_EQ(t.find("#???"), std::string::npos) << t;
}

TEST_F(Debugger, TheBreakpointCommandHaltsWithItsMessage)
{
    struct {
        const char* method;
        std::string status;
    } cases[] = {
        {"marked", text(DBGtextCommandHalt) + "  {Look here}"},
        {"quiet", text(DBGtextCommandHalt)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.method, DBGgo, true), (std::vector<std::string>{std::string(c.method) + "/2 " + c.status}));
        EXPECT_DOUBLE_EQ(classValue("cN"), 2) << "Go ran the Breakpoint line again without halting";
    }
    DBGoptionCommand(nullptr, DBGoptIgnoreCommands);
    EXPECT_TRUE(run("marked", DBGgo).empty()) << "the debugger's method commands are off";
    DBGoptionCommand(nullptr, DBGoptIgnoreCommands);
}

TEST_F(Debugger, AnErrorHaltsAtTheFailingLine)
{
    SVCservices core = SVCserviceTable(), saved = core;
    std::vector<std::string> shown;
    core.windows.showMessage = [&](const strxxx& t) { shown.push_back(DBGtestText(t)); };
    SVCsetServices(core);
    queueMethod("fails");
    main->process();
    ASSERT_TRUE(halted());
    EXPECT_EQ(where(), "fails/2");
    EXPECT_TRUE(shown.empty()) << "the debugger shows the error";
    const std::string s = status();
    EXPECT_NE(s.find("50030"), std::string::npos) << s;
    EXPECT_NE(s.find("Account is closed"), std::string::npos) << s;
    for (char c : s)
        EXPECT_GE(static_cast<unsigned char>(c), 32u);
    // Stop ends the halt and the failed method with it.
    DBGcommand(DBGstop, 0, false, false);
    EXPECT_FALSE(halted());
    dispatch();
    EXPECT_EQ(main->head(), nullptr);
    EXPECT_DOUBLE_EQ(classValue("cN"), 1);

    // With errors ignored, the error is reported as usual.
    DBGoptionCommand(nullptr, DBGoptIgnoreErrors);
    queueMethod("fails");
    main->process();
    EXPECT_FALSE(halted());
    EXPECT_EQ(shown.size(), 1u);
    DBGoptionCommand(nullptr, DBGoptIgnoreErrors);
    SVCsetServices(saved);
}

TEST_F(Debugger, TheBreakKeyAndTheEventBreakHaltAtTheNextLine)
{
    struct {
        const char* what;
        std::function<void()> request;
        std::string halt;  // "" none
    } cases[] = {
        {"break key", [] { DBGrequestBreak(); }, "count/1 " + text(DBGtextBreakKeyHalt)},
        {"event, option off", [] { DBGrequestEventBreak(); }, ""},
        {"event, option on",
         [] {
             DBGoptionCommand(nullptr, DBGoptEventBreak);
             DBGrequestEventBreak();
             DBGoptionCommand(nullptr, DBGoptEventBreak);
         },
         "count/1 " + text(DBGtextEventHalt)},
    };
    for (const auto& c : cases) {
        // Asked for while methods run (leaving a halt forgets such a request).
        c.request();
        queueMethod("count");
        dispatch();
        EXPECT_EQ(halted() ? where() + " " + status() : "", c.halt) << c.what;
        if (halted()) {
            DBGcommand(DBGgo, 0, false, false);
            dispatch();
        }
        EXPECT_FALSE(halted()) << c.what;
    }
}

TEST_F(Debugger, TheMarksCounterCountsChangesOfBreakpointsAndHalts)
{
    uint32_t before = DBGglobal().marksCounter;
    const DBGposition line2 = at("count", 2);
    DBGcommand(DBGbreakpointHere, 0, true, false, &line2);
    EXPECT_GT(DBGglobal().marksCounter, before);
    before = DBGglobal().marksCounter;
    queueMethod("count");
    dispatch();
    EXPECT_GT(DBGglobal().marksCounter, before) << "a halt moves the go point";
    before = DBGglobal().marksCounter;
    DBGcommand(DBGgoPointHere, 0, true, false, &line2);
    EXPECT_EQ(DBGglobal().marksCounter, before) << "the go point is there already";
    DBGcommand(DBGgo, 0, false, false);
    dispatch();
}

TEST_F(Debugger, MethodsOfANoDebugLibraryNeverHalt)
{
    DBGsetNoDebug(&lib, true);
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 2), false, false));
    EXPECT_TRUE(run("count", DBGgo).empty());
    EXPECT_TRUE(run("marked", DBGgo).empty());
    EXPECT_DOUBLE_EQ(classValue("cN"), 2);
}

// The Pause key asks for a break, except while the newest method belongs to a library that may
// not be debugged, or while the break key is switched off.
TEST_F(Debugger, ThePauseKeyAsksForABreakOnlyWhereAMethodMayHalt)
{
    os::Msg pause;
    pause.id = os::msg::keyDown;
    pause.wp = uintptr_t(os::vk::pause);
    queueMethod("count");
    DBGsetNoDebug(&lib, true);
    DBGpollBreakKey(pause);
    EXPECT_FALSE(DBGglobal().breakPending);
    DBGsetNoDebug(&lib, false);
    DBGoptions().breakKeyOff = true;
    DBGpollBreakKey(pause);
    EXPECT_FALSE(DBGglobal().breakPending);
    DBGoptions().breakKeyOff = false;
    DBGpollBreakKey(pause);
    EXPECT_TRUE(DBGglobal().breakPending);
    DBGglobal().breakPending = false;
}

TEST_F(Debugger, OffTheDebuggerNothingHalts)
{
    DBGshutdown();
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 2), false, false));
    EXPECT_TRUE(run("marked", DBGgo).empty());
    EXPECT_TRUE(run("count", DBGgo).empty());
}

TEST_F(Debugger, GoFromTheSelectedLineSkipsTheLinesBefore)
{
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 1), false, false));
    queueMethod("count");
    dispatch();
    ASSERT_TRUE(halted());
    // From line 5: cN keeps its value from before the run, and cM takes it.
    setClassVar("cN", 42);
    const DBGposition line5 = at("count", 5);
    DBGcommand(DBGgoFromHere, 0, true, false, &line5);
    dispatch();
    EXPECT_FALSE(halted());
    EXPECT_EQ(main->head(), nullptr);
    EXPECT_DOUBLE_EQ(classValue("cN"), 42);
}

TEST_F(Debugger, GoToTheSelectedLineHaltsThereOnce)
{
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 1), false, false));
    queueMethod("count");
    dispatch();
    ASSERT_TRUE(halted());
    const DBGposition line4 = at("count", 4);
    DBGcommand(DBGgoToHere, 0, true, false, &line4);
    dispatch();
    EXPECT_EQ(where(), "count/4");
    EXPECT_EQ(DBGgetBreakpoints().size(), 1u) << "the one-time breakpoint is gone";
    DBGcommand(DBGgo, 0, false, false);
    dispatch();
    EXPECT_FALSE(halted());
}

TEST_F(Debugger, AResumeWithoutAPositionChangesNothing)
{
    DBGcommand(DBGstepInto, 0, true, false);
    EXPECT_FALSE(DBGglobal().stepping);
    EXPECT_FALSE(DBGglobal().resuming);
}

TEST_F(Debugger, MovingUpAndDownTheStack)
{
    ASSERT_TRUE(DBGaddBreakpoint(at("inner", 2), false, false));
    std::vector<std::string> seen;
    queueMethod("top");
    // At the halt (in a nested main loop) the developer looks up and down the stack, then goes on.
    struct looker : qevent {
        std::vector<std::string>& seen;
        looker(std::vector<std::string>& s) : qevent(EVTkindCommand), seen(s) {}
        bool isReady() override { return DBGglobal().halted; }
        void run() override
        {
            auto shown = [&] { return DBGglobal().shownPosition.line; };
            DBGcommand(DBGstackUp, 0, false, false);
            seen.push_back(std::to_string(shown()));
            DBGcommand(DBGstackUp, 0, false, false);
            seen.push_back(std::to_string(shown()));
            DBGcommand(DBGstackDown, 0, false, false);
            seen.push_back(std::to_string(shown()));
            DBGcommand(DBGgo, 0, false, false);
            dispose();
        }
    };
    EVTmainQueue()->insertAfterPending(new looker(seen));
    dispatch();
    EVTmainQueue()->process();
    dispatch();
    EXPECT_FALSE(halted());
    // outer stands at its line 2 (the call of inner), top at its line 1, then outer again.
    EXPECT_EQ(seen, (std::vector<std::string>{"2", "1", "2"}));
}

// A developer's answers to the halts, one command each, queued on the main queue: each waits
// until the debugger is halted.
class answers : public qevent {
public:
    answers(std::vector<int> commands, int& given) : qevent(EVTkindCommand), commands_(std::move(commands)), given_(given)
    {
    }
    bool isReady() override { return DBGglobal().halted; }
    void run() override
    {
        ++given_;
        DBGcommand(commands_.front(), 0, false, false);
        if (commands_.size() > 1)
            EVTmainQueue()->insertAfterPending(
                new answers(std::vector<int>(commands_.begin() + 1, commands_.end()), given_));
        dispose();
    }

private:
    std::vector<int> commands_;
    int& given_;
};

TEST_F(Debugger, AHaltWaitsInTheMainLoopUntilACommandResumesIt)
{
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 2), false, false));
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 4), false, false));
    // The main loop's turn runs the context; each halt waits in a nested main loop, which runs
    // the queued answers: a step, then Go twice.
    int given = 0;
    EVTmainQueue()->insertAfterPending(new answers({DBGstepOver, DBGgo, DBGgo}, given));
    queueMethod("count");
    main->process();
    EXPECT_FALSE(halted());
    EXPECT_EQ(main->head(), nullptr);
    EXPECT_DOUBLE_EQ(classValue("cM"), 8);
    EXPECT_EQ(given, 3) << "halts at 2 (breakpoint), 3 (step) and 4 (breakpoint)";
}

}  // namespace
