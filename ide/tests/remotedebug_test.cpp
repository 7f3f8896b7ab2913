// The remote debugging editor: client positions and the methods they name, the rows the client
// keeps of the debugger, the stack's frames walked by the editor's commands, and the modal wait
// ended by the developer's choice or by quitting.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "exec/tasks.h"
#include "fields/tree.h"
#include "ide/debugger/debugger.h"
#include "ide/debugger/debugoptions.h"
#include "ide/idenums.h"
#include "ide/debugger/debugpanes.h"
#include "ide/debugger/remotedebug.h"
#include "menus/menu.h"
#include "ide/tests/idefixture.h"
#include "core/errnums.h"
#include "library/libfile.h"
#include "calc/valueref.h"
#include "core/queue.h"
#include "datafile/dmforwards.h"
#include "menus/fieldcommands.h"
#include "os/message.h"
#include "platform/mainloop.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "server/formrequests.h"
#include "server/rtrequest.h"
#include "server/remoteform.h"
#include "values/fldval.h"
#include "windows/prompt.h"

namespace {

const char* taskClass = R"(class rtShop
kind remotetask
)";

const char* baseClass = R"(class rfBase
kind remoteform
taskclass rtShop
method $first
  Calculate #1 as 1
method $work
  Calculate #1 as 2
  Calculate #1 as 3
)";

const char* orderClass = R"(class rfOrder
kind remoteform
superclass rfBase
taskclass rtShop
method $clicked
local lCount integer
local lName character
  Calculate lCount as 4
  Calculate lName as 'x'
)";

const char* codeClass = R"(class Code
kind code
method $run
  Calculate #1 as 6
)";

// The application's quit command as the command layer hands it to the design environment.
struct quitCommand : qevent {
    quitCommand() : qevent(EVTkindSendMessage) {}
    void run() override
    {
        caught = RDEcatchQuit();
        dispose();
    }
    qevent* clone() const override { return new quitCommand; }
    static inline bool caught = false;
};

// Reads the editor's status line while the editor waits.
struct statusRead : qevent {
    explicit statusRead(remotedebugeditor& e) : qevent(EVTkindSendMessage), editor(e) {}
    void run() override
    {
        seen = editor.statusText;
        dispose();
    }
    qevent* clone() const override { return new statusRead(editor); }
    remotedebugeditor& editor;
    static inline std::string seen;
};

int32_t cell(qlist& list, int32_t row, int col)
{
    fldvalbuf v;
    list.getColVal(row, col, 127, 0, v);
    bool ok = false;
    return v.getLongConv(ok);
}

std::vector<int32_t> kinds(qlist& list)
{
    std::vector<int32_t> out;
    for (int32_t r = 1; r <= list.rowCount(); ++r)
        out.push_back(cell(list, r, 1));
    return out;
}

class RemoteDebugTest : public idetest::IdeFixture {
protected:
    RemoteDebugTest()
        : IdeFixture("ide-rdebug", {.mainContext = true, .display = true, .messages = true, .editors = true})
    {
    }

    void setUpTest() override
    {
        ASSERT_NO_FATAL_FAILURE(openLibraryFile(lib, dir.string() + "/rdebug.lbs",
                                                {{"rtShop.cls", taskClass},
                                                 {"rfBase.cls", baseClass},
                                                 {"rfOrder.cls", orderClass},
                                                 {"Code.cls", codeClass}}));
        base = find("rfBase");
        order = find("rfOrder");
        code = find("Code");
        CLASSREF taskRef = find("rtShop");
        task = new remotetaskinst(&taskRef, nullptr);
        ASSERT_TRUE(task->construct(task->variables, nullptr, 0, nullptr, false));
        ASSERT_EQ(RTopenForm(*task, nullptr, nullptr, order, form), 0);
        ASSERT_NE(form, nullptr);
        debuggerWasOn = DBGisActive();
        DBGstartup();
        DBGclearBreakpoints();
    }

    void tearDownTest() override
    {
        DBGclearBreakpoints();
        if (task) {
            RDEremoteTaskEnds(*task);
            FORMcloseAll(*task);
            task->close(true);
        }
        if (!debuggerWasOn)
            DBGshutdown();
        MISCsetInteractive(-1);
    }

    CLASSREF find(const char* name)
    {
        CLASSREF ref;
        ref.library = &lib;
        int kind = 0;
        EXPECT_TRUE(lib.findClassByName(str255(name, STRtagInternal), ref.number, kind, true, true)) << name;
        return ref;
    }

    // The task's editor, showing the first method of the form's class.
    remotedebugeditor* openEditor()
    {
        RDEclientPosition top;
        top.instanceId = form->formId;
        top.method = 1;
        top.line = 1;
        DBGposition first;
        return RDEfindMethod(*task, top, first) ? RDEcreate(*task, first) : nullptr;
    }

    // A stack of frames, each a position of the form: {depth, item, method, line}.
    std::unique_ptr<qlist> stackOf(const std::vector<std::vector<int32_t>>& frames)
    {
        auto stack = std::make_unique<qlist>();
        for (int c = 1; c <= RDEcolFramePosition + 6; ++c) {
            fftdesc type{c <= RDEcolFrameEvent ? fftList : fftInteger, 0, 0};
            int column = 0;
            stack->defineColumn(column, nullptr, &type, nullptr, nullptr, true);
        }
        for (const auto& f : frames) {
            int32_t r = 0;
            stack->addRow(&r);
            const int32_t values[] = {form->formId, 0, f[2], 0, f[3], f[0], f[1]};
            for (int i = 0; i < 7; ++i) {
                fldvalbuf v;
                v.setLong(values[i]);
                stack->putColVal(r, RDEcolFramePosition + i, v);
            }
        }
        return stack;
    }

    // A frame's values row: lCount and lName of rfOrder's $clicked.
    static void putValues(qlist& stack, int32_t frame, int32_t count, const char* name)
    {
        auto row = std::make_unique<qlist>();
        fftdesc integer{fftInteger, 0, 0}, character{fftChar, 0, 100};
        int first = 0, second = 0;
        row->defineColumn(first, nullptr, &integer, nullptr, nullptr, true);
        row->defineColumn(second, nullptr, &character, nullptr, nullptr, true);
        row->addRow();
        fldvalbuf a, b;
        a.setLong(count);
        b.setChar(str255(name, STRtagInternal), 0);
        row->putColVal(1, 1, a);
        row->putColVal(1, 2, b);
        fldvalbuf cellValue;
        cellValue.setList(row.release(), true, true);
        stack.putColVal(frame, RDEcolFrameLocals, cellValue);
    }
    // The value of the editor's variable n as text.
    static std::string shown(remotedebugeditor& e, const char* name)
    {
        FVALREF ref;
        if (!DMresolveName(e.context, str255(name, STRtagInternal), ref, false))
            return "(none)";
        fldvalbuf v;
        DMgetFieldVal(ref, 0, 0, v);
        str255 t;
        v.getChar(t);
        return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    }
    static std::string frameValue(qlist& stack, int32_t frame, int col)
    {
        fldvalbuf c;
        stack.getColVal(frame, RDEcolFrameLocals, 127, 0, c);
        std::unique_ptr<qlist> row(c.type() == fftList ? c.getList(true, true, false) : nullptr);
        if (!row)
            return "(none)";
        fldvalbuf v;
        row->getColVal(1, col, 127, 0, v);
        str255 t;
        v.getChar(t);
        return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    }

    tqappfile lib;
    CLASSREF base, order, code;
    remotetaskinst* task = nullptr;
    forminst* form = nullptr;
    bool debuggerWasOn = false;
};

TEST_F(RemoteDebugTest, AClientPositionGoesIntoARowAndBackAndNamesTheMethodOfItsClassLevel)
{
    RDEclientPosition p;
    p.instanceId = form->formId;
    p.overallItem = 9;
    p.method = 2;
    p.extra = 77;
    p.line = 3;
    p.depth = 1;
    p.item = 4;
    auto reply = FORMnewReplyList();
    ASSERT_EQ(RDEwritePosition(p, *reply, 101), 0);
    EXPECT_EQ(cell(*reply, 1, 1), 101);
    EXPECT_EQ(cell(*reply, 1, 7), (1 << 16) | 4) << "the depth and the item share column 7";
    RDEclientPosition back;
    ASSERT_TRUE(RDEreadPosition(back, *reply, 1));
    EXPECT_EQ(back.extra, 77);
    EXPECT_EQ(back.depth, 1);
    EXPECT_EQ(back.item, 4);
    EXPECT_FALSE(RDEreadPosition(back, *reply, 2));

    struct Case {
        const char* what;
        int32_t formId;
        int16_t depth;
        int32_t method;
        const CLASSREF* cls;  // null: no method
    } cases[] = {
        {"the form's own class", form->formId, 0, 1, &order},
        {"its superclass", form->formId, 1, 2, &base},
        {"above its last superclass", form->formId, 2, 1, nullptr},
        {"a form the task does not have", form->formId + 1000, 0, 1, nullptr},
        {"no method number", form->formId, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        RDEclientPosition at;
        at.instanceId = c.formId;
        at.depth = c.depth;
        at.method = c.method;
        at.line = 2;
        DBGposition found;
        appinst* instance = RDEfindMethod(*task, at, found);
        if (!c.cls) {
            EXPECT_EQ(instance, nullptr) << c.what;
            EXPECT_TRUE(found.isEmpty()) << c.what;
            continue;
        }
        EXPECT_EQ(instance, form) << c.what;
        EXPECT_EQ(found.classNumber, c.cls->number) << c.what;
        EXPECT_EQ(found.method, c.method - 1) << c.what;
        EXPECT_EQ(found.line, 2) << c.what;
    }
}

// The client learns of the breakpoints that lie in its forms' methods, counted from the form's
// class up, and of the two debugger windows' states last.
TEST_F(RemoteDebugTest, TheClientGetsTheBreakpointsOfItsFormsMethodsOnly)
{
    auto at = [&](const CLASSREF& cls, int16_t method, int32_t line) {
        DBGposition p;
        p.library = cls.library;
        p.classNumber = cls.number;
        p.method = method;
        p.line = line;
        return p;
    };
    ASSERT_TRUE(DBGaddBreakpoint(at(base, 1, 2), false, false));
    ASSERT_TRUE(DBGaddBreakpoint(at(order, 0, 1), true, false));
    ASSERT_TRUE(DBGaddBreakpoint(at(order, 0, 2), false, true));  // disabled
    ASSERT_TRUE(DBGaddBreakpoint(at(code, 0, 1), false, false));  // not in a remote form
    auto reply = FORMnewReplyList();
    ASSERT_EQ(RDEsendState(nullptr, *task, *reply, nullptr), 0);
    ASSERT_EQ(kinds(*reply), (std::vector<int32_t>{102, 103, 105}));
    // The superclass's method: depth 1, its number from 1, the line as set.
    EXPECT_EQ(cell(*reply, 1, 2), form->formId);
    EXPECT_EQ(cell(*reply, 1, 4), 2);
    EXPECT_EQ(cell(*reply, 1, 5), 0);
    EXPECT_EQ(cell(*reply, 1, 6), 2);
    EXPECT_EQ(cell(*reply, 1, 7), 1 << 16);
    EXPECT_EQ(cell(*reply, 2, 4), 1);
    EXPECT_EQ(cell(*reply, 2, 7), 0);
}

// The editor walks the client's stack: the next and previous frame stop at the ends, a frame
// chosen by number is shown, the caller becomes the place to run to, and the choices that end
// the wait give their results.
TEST_F(RemoteDebugTest, TheEditorsCommandsWalkTheStackAndGiveTheClientsResults)
{
    remotedebugeditor* e = openEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->remoteDebugging);
    EXPECT_EQ(RDEeditorOf(*task), e);
    // The client stopped at a one-time breakpoint: it goes.
    DBGposition once;
    once.library = order.library;
    once.classNumber = order.number;
    once.method = 0;
    once.line = 2;
    ASSERT_TRUE(DBGaddBreakpoint(once, true, false));
    auto stack = stackOf({{0, 0, 1, 2}, {1, 0, 2, 1}, {1, 0, 1, 1}});
    RDEsetStack(*e, stack.get());
    EXPECT_EQ(e->selectedFrame, 1);
    EXPECT_EQ(DBGfindBreakpoint(once), -1);
    ASSERT_TRUE(e->executionPointValid);
    EXPECT_EQ(e->executionPoint.line, 2);

    struct Step {
        int command;
        int frame;   // the selected frame after it
        int result;  // what the wait ends with (0: it goes on)
    } steps[] = {
        {3343, 1, 0},  // no frame before the first
        {3342, 2, 0}, {3342, 3, 0},
        {3342, 3, 0},  // none after the last
        {3347, 2, 0},  // frame 2 by number
        {3345 + 9, 2, 0},  // a frame the stack does not have
        {3001, 2, RDEresultGo}, {3002, 2, RDEresultStepInto}, {3003, 2, RDEresultStepOver},
        {3004, 2, RDEresultTrace}, {3341, 2, RDEresultStopMethod}, {3419, 2, RDEresultStop},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(RDEcommand(*e, s.command), s.result) << s.command;
        EXPECT_EQ(e->selectedFrame, s.frame) << s.command;
    }
    // The execution point stays where the client stopped while frames are looked at.
    EXPECT_EQ(e->executionPoint.line, 2);
    EXPECT_EQ(e->framePosition.method, 2);

    // Run to the caller: the frame after the selected one goes to the client first, once.
    EXPECT_EQ(RDEcommand(*e, 3161), RDEresultGo);
    ASSERT_TRUE(e->runToValid);
    auto reply = FORMnewReplyList();
    ASSERT_EQ(RDEsendState(e, *task, *reply, nullptr), 0);
    ASSERT_EQ(kinds(*reply), (std::vector<int32_t>{104, 105}));
    EXPECT_EQ(cell(*reply, 1, 4), 1);
    EXPECT_EQ(cell(*reply, 1, 7), 1 << 16);
    reply = FORMnewReplyList();
    ASSERT_EQ(RDEsendState(e, *task, *reply, nullptr), 0);
    EXPECT_EQ(kinds(*reply), (std::vector<int32_t>{105}));
    // From the last frame there is no caller to run to.
    RDEcommand(*e, 3348);
    EXPECT_EQ(RDEcommand(*e, 3161), RDEresultGo);
    EXPECT_FALSE(e->runToValid);

    RDEsetStack(*e, nullptr);
    EXPECT_EQ(e->selectedFrame, 0);
    EXPECT_EQ(e->stack, nullptr);
}

// The editor's Stack menu lists the client's frames (at most 40), the one looked at ticked, and
// a chosen line runs as the editor's command; Debug offers the step out only below a caller.
TEST_F(RemoteDebugTest, TheStackMenuListsTheClientsFramesAndItsLinesAreTheEditorsCommands)
{
    remotedebugeditor* e = openEditor();
    ASSERT_NE(e, nullptr);
    std::vector<std::vector<int32_t>> frames(45, {1, 0, 2, 1});
    frames[0] = {0, 0, 1, 2};
    auto stack = stackOf(frames);
    RDEsetStack(*e, stack.get());

    auto line = [](qmenuref ref, int32_t command) -> const qmenuline* {
        const qmenu* m = MENUfromRef(ref);
        const int n = m ? MENUlineOfCommand(*m, command) : 0;
        return n ? &m->lines[size_t(n)] : nullptr;
    };
    qmenuref menu;
    MENUcreate(menu, DBGmenuStack, "");
    RDEmenuSetup(*e, DBGmenuStack, menu);
    for (int32_t frame : {1, 2, 40})
        ASSERT_NE(line(menu, 3345 + frame), nullptr) << frame;
    EXPECT_EQ(line(menu, 3345 + 41), nullptr) << "40 frames at most";
    EXPECT_TRUE(line(menu, 3346)->checked);
    EXPECT_FALSE(line(menu, 3347)->checked);
    EXPECT_NE(MENUgetText(menu, 3346).find("rfOrder"), std::string::npos) << MENUgetText(menu, 3346);
    // The third frame's line, chosen: the editor looks at that frame.
    qevent* chosen = MENUfromRef(menu)->factory->makeCommand(3348);
    ASSERT_NE(chosen, nullptr);
    chosen->run();
    EXPECT_EQ(e->selectedFrame, 3);
    MENUrelease(menu);

    qmenuref debug;
    MENUcreate(debug, DBGmenuDebug, "");
    DBGmenuSetup(DBGmenuDebug, debug);
    RDEmenuSetup(*e, DBGmenuDebug, debug);
    ASSERT_NE(line(debug, 3001), nullptr);
    EXPECT_FALSE(line(debug, 3001)->disabled);
    EXPECT_FALSE(line(debug, 3161)->disabled);
    EXPECT_EQ(RDEcommand(*e, 3345 + 45), 0);
    EXPECT_EQ(e->selectedFrame, 3) << "a frame past the menu's 40 has no command";
    RDEselectFrame(*e, 45, false, true);
    RDEmenuSetup(*e, DBGmenuDebug, debug);
    EXPECT_TRUE(line(debug, 3161)->disabled) << "the last frame has no caller";
    MENUrelease(debug);
    RDEsetStack(*e, nullptr);
}

// The values of the frame shown are the editor's variables; what the developer changes there
// goes back into the frame when another frame is chosen, for the client to go on with.
TEST_F(RemoteDebugTest, AFramesValuesAreShownAndWhatTheDeveloperChangesGoesBackToTheFrame)
{
    remotedebugeditor* e = openEditor();
    ASSERT_NE(e, nullptr);
    auto stack = stackOf({{0, 0, 1, 2}, {1, 0, 2, 1}});
    putValues(*stack, 1, 41, "Ann");
    ASSERT_EQ(frameValue(*stack, 1, 2), "Ann");
    RDEsetStack(*e, stack.get());
    ASSERT_EQ(e->selectedFrame, 1);
    EXPECT_EQ(shown(*e, "lCount"), "41");
    EXPECT_EQ(shown(*e, "lName"), "Ann");
    FVALREF ref;
    ASSERT_TRUE(DMresolveName(e->context, str255("lCount", STRtagInternal), ref, false));
    fldvalbuf changed;
    changed.setLong(42);
    DMputFieldVal(ref, changed);
    RDEcommand(*e, 3342);
    EXPECT_EQ(e->selectedFrame, 2);
    EXPECT_EQ(frameValue(*stack, 1, 1), "42");
    EXPECT_EQ(frameValue(*stack, 1, 2), "Ann");
    RDEsetStack(*e, nullptr);
}

// A stop waits in the editor until the developer chooses: the choice and the position the client
// goes on from are the answer; quitting meanwhile answers stop and the quit comes after.
TEST_F(RemoteDebugTest, AStopWaitsForTheDevelopersChoiceAndQuittingStopsTheTask)
{
    remotedebugeditor* e = openEditor();
    ASSERT_NE(e, nullptr);

    // The stop's row: the position and the stack.
    auto message = FORMnewReplyList();
    RDEclientPosition top;
    top.instanceId = form->formId;
    top.method = 1;
    top.line = 2;
    ASSERT_EQ(RDEwritePosition(top, *message, 113), 0);
    {
        fldvalbuf v;
        v.setList(stackOf({{0, 0, 1, 2}, {1, 0, 2, 1}}).release(), true, false);
        message->putColVal(1, RDEcolStopStack, v);
    }
    // Nobody at the screen: the client goes on at once, no editor waits.
    auto reply = FORMnewReplyList();
    EXPECT_EQ(RDEremoteStop(*task, *message, 1, *reply), RDEresultGo);
    ASSERT_EQ(kinds(*reply), (std::vector<int32_t>{101}));
    MISCsetInteractive(1);
    // Step over, as the editor's menu queues it.
    EVTmainQueue()->insertAfterPending(MNUfieldCommandMaker(e).makeCommand(3003));
    reply = FORMnewReplyList();
    EXPECT_EQ(RDEremoteStop(*task, *message, 1, *reply), RDEresultStepOver);
    ASSERT_EQ(kinds(*reply), (std::vector<int32_t>{101}));
    EXPECT_EQ(cell(*reply, 1, 2), form->formId);
    EXPECT_EQ(cell(*reply, 1, 6), 2);
    EXPECT_FALSE(e->inModalLoop);
    EXPECT_EQ(e->stack, nullptr) << "the stack is the stop's";
    EXPECT_NE(e->title.find("rfOrder"), std::string::npos) << e->title;
    // The next stop comes after that step, and the status line says so while it waits.
    EVTmainQueue()->insertAfterPending(new statusRead(*e));
    EVTmainQueue()->insertAfterPending(MNUfieldCommandMaker(e).makeCommand(3001));
    reply = FORMnewReplyList();
    EXPECT_EQ(RDEremoteStop(*task, *message, 1, *reply), RDEresultGo);
    EXPECT_EQ(statusRead::seen, "Halted after a step");

    // Quitting during the wait: stop, and the quit is there again for the loop above.
    ASSERT_TRUE(os::msgPost(0, os::msg::quit, 0, 0));
    reply = FORMnewReplyList();
    EXPECT_EQ(RDEremoteStop(*task, *message, 1, *reply), RDEresultStop);
    EXPECT_EQ(reply->rowCount(), 0);
    EXPECT_TRUE(APPquitFlag()) << "the program quits after the answer";
    APPresetLoopState();

    // The quit command while the editor waits: held back, and queued again once the wait ended.
    EXPECT_FALSE(RDEcatchQuit()) << "nothing waits";
    EVTmainQueue()->insertAfterPending(new quitCommand);
    reply = FORMnewReplyList();
    EXPECT_EQ(RDEremoteStop(*task, *message, 1, *reply), RDEresultStop);
    EXPECT_TRUE(quitCommand::caught);
    EXPECT_TRUE(EVTmainQueue()->hasCommand(9)) << "the quit waits at the head of the queue";
    EVTmainQueue()->clear();
    MISCsetInteractive(-1);
}

}  // namespace

// The client's trace rows: 109 and 110 open and close the trace-always window (1901), which the
// client is told of in the second column of row 105; 108 switches tracing alone. A wish that the
// window already meets leaves it as it is.
TEST_F(RemoteDebugTest, TheClientOpensAndClosesTheTraceAlwaysWindowAndIsToldOfIt)
{
    DBGresetOptions();
    DBGeventBreak() = false;
    struct step {
        int request;
        bool on;
        bool windowOpen, tracing;
    };
    const step steps[] = {
        {108, true, false, true},  {109, true, true, true},  {109, true, true, true},
        {108, false, true, false}, {110, false, false, false}, {110, false, false, false},
        {109, false, true, false},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(testing::Message() << "request " << s.request << " on " << s.on);
        RDEremoteTrace(s.request, s.on);
        EXPECT_EQ(DBGwindowIsOpen(DBGoptTraceAlways), s.windowOpen);
        EXPECT_EQ(DBGglobal().tracing, s.tracing);
        auto reply = FORMnewReplyList();
        ASSERT_EQ(RDEsendState(nullptr, *task, *reply, nullptr), 0);
        ASSERT_EQ(kinds(*reply), (std::vector<int32_t>{105}));
        EXPECT_EQ(cell(*reply, 1, 2), 0);
        EXPECT_EQ(cell(*reply, 1, 3), s.windowOpen ? 1 : 0);
    }
    // The event break window answers its option; any other id is never open and does not toggle.
    DBGtoggleWindow(DBGoptEventBreak);
    EXPECT_TRUE(DBGwindowIsOpen(DBGoptEventBreak));
    DBGtoggleWindow(DBGoptEventBreak);
    EXPECT_FALSE(DBGwindowIsOpen(DBGoptEventBreak));
    const bool ignoring = DBGoptions().ignoreErrors;
    DBGtoggleWindow(DBGoptIgnoreErrors);
    EXPECT_EQ(DBGoptions().ignoreErrors, ignoring);
    EXPECT_FALSE(DBGwindowIsOpen(DBGoptIgnoreErrors));
    DBGresetOptions();
    DBGglobal().tracing = false;
}
