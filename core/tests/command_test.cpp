// Application commands: the dispatcher's own work, the hand-over to the layers that own commands,
// the quit, and the command states. The owners, the shell's message box and the beep are fakes
// that record what reached them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/command.h"
#include "core/errors.h"
#include "core/rootapp.h"
#include "core/services.h"
#include "core/tests/kernelservices.h"
#include "core/textmodule.h"
#include "core/texts.h"

namespace {

// Runs commands against fakes that record, then compares the log, the message boxes and the beeps
// with what each command should cause. The service table and the application record are global:
// the fixture saves the table before it installs a fake and restores it afterwards, and resets the
// record at both ends. A test that needs another answer takes a fresh set of fakes, replaces
// single functions and installs the set before it runs the command. Since the log keeps the order
// of calls, comparing it whole also proves that nothing else was called.
std::string text(const strxxx& s)
{
    str255 copy(s);
    return copy.cstring(STRtagOs);
}

// Looks the text up in the module SetUp made current, so expectations follow the resource and not
// a wording repeated here.
std::string numbered(int n)
{
    str255 t;
    RESloadString(n, t);
    return text(t);
}

class CommandTest : public ::testing::Test {
protected:
    SVCservices saved;
    std::vector<std::string> log;
    std::vector<std::string> boxes;
    int beeps = 0;
    bool answerYes = false;
    REStextModule* module = nullptr;

    void SetUp() override
    {
        int err = 0;
        module = RESopenModule(ZV_TEXT_MODULE, err);
        ASSERT_NE(module, nullptr);
        RESsetTextModule(module);
        // Must come before the first setKernelServices, or TearDown would restore fakes bound to a
        // fixture that is gone.
        saved = SVCserviceTable();
        RTapp() = RTapplication{};
        // Starts from the current shell services and replaces the beep alone; the lambda is called
        // on the spot and its result installed.
        setKernelServices(&SVCservices::shell, [this] {
            SVCshell s = SVCserviceTable().shell;
            s.beep = [this] { ++beeps; };
            return s;
        }());
        setKernelServices(&SVCservices::commands, fakes());
    }

    void TearDown() override
    {
        SVCsetServices(saved);
        RTapp() = RTapplication{};
        // The module stops being the current one before it is closed, so no text lookup can reach
        // a closed module.
        RESsetTextModule(nullptr);
        RESclose(module);
    }

    SVCcommands fakes()
    {
        // Functions not assigned below stay unset, among them libraryOpen, librariesAgree and
        // runningCalls. Tests rely on this: without libraryOpen, command 52 reports that there is
        // no library.
        SVCcommands c;
        // An entry is the box kind, a colon and the text, so a question of kind 2 starts with 2:
        // and an error with 0:. The answer is no unless the test sets answerYes.
        c.messageBox = [this](const strxxx& t, int kind, int) {
            boxes.push_back(std::to_string(kind) + ":" + text(t));
            return answerYes;
        };
        // Makes one fake for each owner. The name is captured by value because the inner function
        // outlives this call; the result 0 means no error, so no box follows.
        auto owner = [this](const char* name) {
            return [this, name](qcmdevent& cmd) {
                log.push_back(std::string(name) + " " + std::to_string(cmd.command));
                return 0;
            };
        };
        c.windows = owner("windows");
        c.classes = owner("classes");
        c.ide = owner("ide");
        c.dataTools = owner("data");
        c.print = owner("print");
        c.external = owner("external");
        c.dde = owner("dde");
        c.dialogs = owner("dialogs");
        c.debugger = owner("debugger");
        c.methods = owner("methods");
        c.fields = owner("fields");
        c.platform = owner("platform");
        c.webRequest = owner("web");
        // Each flag adds a word only when set: both give "close all all skip", neither gives
        // "close all".
        c.closeAll = [this](bool all, bool skip) {
            log.push_back(std::string("close all") + (all ? " all" : "") + (skip ? " skip" : ""));
            return true;
        };
        c.closeLibrary = [this](void*, bool) {
            log.push_back("close library");
            return true;
        };
        c.fieldEvent = [this](int32_t code, fldbasic* f) {
            log.push_back("field event " + std::to_string(code) + (f ? " field" : ""));
        };
        c.setQuitRequest = [this] { log.push_back("quit request"); };
        c.closeDown = [this] {
            log.push_back("close down");
            return 0;
        };
        c.closeWindowsForQuit = [this] { log.push_back("close windows"); };
        return c;
    }

    // Replaces the whole command table, so c must start from fakes() or the other owners are lost.
    void set(const SVCcommands& c) { setKernelServices(&SVCservices::commands, c); }
};

TEST_F(CommandTest, ACommandNoRowNamesBeepsOnceAndIsDisposedOf)
{
    for (int32_t id : {7, 12345, 40000}) {
        beeps = 0;
        CMDrun(id);
        EXPECT_EQ(beeps, 1) << id;
    }
    EXPECT_TRUE(log.empty());
    beeps = 0;
    CMDrun(7500);  // 7000 to 7999: nothing, not even a beep
    // Command 0 is silent too, although it lies outside that range.
    CMDrun(0);
    EXPECT_EQ(beeps, 0);
}

// Texts 31900 to 32049 name the events (text 32000 names event 100), so the command that tells a
// part of the program is not there shows a text of its own.
TEST_F(CommandTest, TheNotAvailableCommandShowsItsOwnTextNotAnEventName)
{
    CMDrun(ACMDnotAvailable);
    ASSERT_EQ(boxes.size(), 1u);
    // Drops the box kind by cutting after the first colon; later colons in the text stay.
    const std::string shown = boxes[0].substr(boxes[0].find(':') + 1);
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(shown, numbered(ACMDnotAvailableText));
    EXPECT_NE(shown, numbered(ACMDnotAvailable));
}

// Commands handed to their owners, with the owner each reaches.
TEST_F(CommandTest, CommandsGoToTheLayersThatOwnThem)
{
    struct Case {
        int32_t id;
        const char* got;
    };
    const Case cases[] = {
        {10, "windows 10"},       {8510, "windows 8510"},  {52, "classes 52"},     {5990, "classes 5990"},
        {24550, "classes 24550"}, {1500, "ide 1500"},      {29100, "ide 29100"},   {1700, "data 1700"},
        {64, "print 64"},         {131, "external 131"},   {9000, "dde 9000"},     {92, "dialogs 92"},
        {20, "dialogs 20"},       {4015, "debugger 4015"}, {5005, "methods 5005"}, {6007, "fields 6007"},
        {47, "platform 47"},      {683, "platform 683"},   {12000, "web 12000"},   {8010, "classes 8010"},
    };
    SVCcommands c = fakes();
    // Some of these commands, 52 for one, are refused while no library is open.
    c.libraryOpen = [] { return true; };
    set(c);
    for (const Case& k : cases) {
        // Cleared for each command, so the comparison also fails when a second owner is reached.
        log.clear();
        CMDrun(k.id);
        EXPECT_EQ(log, std::vector<std::string>{k.got}) << k.id;
    }
    EXPECT_EQ(beeps, 0);
    log.clear();
    CMDrun(3);  // field events with no field
    CMDrun(21);
    EXPECT_EQ(log, (std::vector<std::string>{"field event 101", "classes 21"}));
}

// 4001 switches the external-call trace off, noted in the trace log; 4000 stays the design
// environment's (the notation root in the inspector) and switches nothing.
TEST_F(CommandTest, Command4001SwitchesTheExternalCallTraceOffAnd4000StaysWithTheDesignEnvironment)
{
    std::vector<std::string> trace;
    // A copy of the current services, so that only the one function changes when it is put back.
    SVCruntime r = SVCserviceTable().runtime;
    r.componentOption = [this](bool on) { log.push_back(on ? "trace on" : "trace off"); };
    setKernelServices(&SVCservices::runtime, r);
    SVCdebugger d = SVCserviceTable().debugger;
    d.addTraceLine = [&](const strxxx& t, const strxxx& detail, bool, bool) {
        trace.push_back(text(t) + " / " + text(detail));
    };
    setKernelServices(&SVCservices::debugger, d);

    CMDrun(ACMDexternalTraceOff);
    EXPECT_EQ(log, std::vector<std::string>{"trace off"});
    EXPECT_EQ(trace, std::vector<std::string>{numbered(24991) + " / " + numbered(781)});
    log.clear();
    CMDrun(ACMDinspectRoot);
    EXPECT_EQ(log, std::vector<std::string>{"debugger 4000"});
    // Still the one line from 4001: command 4000 added nothing to the trace.
    EXPECT_EQ(trace.size(), 1u);
    EXPECT_EQ(beeps, 0);
}

TEST_F(CommandTest, OwnerErrorsAboveNinetyNineAreShownOnceAndSmallerOnesAreSilent)
{
    SVCcommands c = fakes();
    int error = 0;
    // Returns the variable by reference capture, so one installed fake serves for both error
    // numbers.
    c.windows = [&](qcmdevent&) { return error; };
    set(c);
    // The highest error that stays silent; 1580 below gets a box of kind 0 with its text.
    error = 99;
    CMDrun(10);
    EXPECT_TRUE(boxes.empty());
    error = 1580;
    CMDrun(10);
    ASSERT_EQ(boxes.size(), 1u);
    str255 expected;
    ERRgetText(1580, nullptr, expected);
    EXPECT_EQ(boxes[0], "0:" + text(expected));
    boxes.clear();
    CMDrun(67);  // the fixed answer 263
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(CommandTest, ALibraryCommandWithoutALibraryReports22278)
{
    CMDrun(52);
    ASSERT_EQ(boxes.size(), 1u);
    str255 expected;
    ERRgetText(CMDerrNoLibrary, nullptr, expected);
    EXPECT_EQ(boxes[0], "0:" + text(expected));
    EXPECT_TRUE(log.empty());
    // CMDrun takes only a number, so an event that carries more is built by hand. The address of a
    // local int serves as the library, as only its being non-null matters here.
    auto* withLibrary = new qcmdevent(52);
    int library = 0;
    withLibrary->classRef.library = &library;  // the library comes from the class reference
    withLibrary->run();
    EXPECT_EQ(log, std::vector<std::string>{"classes 52"});
}

TEST_F(CommandTest, CloseWithoutALibraryClosesEveryLibrary)
{
    CMDrun(22);
    // Both flags are false here, unlike the quit, which passes both as true.
    EXPECT_EQ(log, std::vector<std::string>{"close all"});
    log.clear();
    auto* one = new qcmdevent(22);
    int library = 0;
    // Set on the event itself this time, not in its class reference; that one library is closed
    // and closeAll is not called.
    one->library = &library;
    one->run();
    EXPECT_EQ(log, std::vector<std::string>{"close library"});

    SVCcommands c = fakes();
    c.closeAll = [](bool, bool) { return false; };
    set(c);
    CMDrun(22);
    str255 failed;
    ERRgetText(CMDerrCloseFailed, nullptr, failed);
    // The boxes were not cleared since the start, so this also shows that the two successful
    // closes said nothing.
    EXPECT_EQ(boxes, std::vector<std::string>{"0:" + text(failed)});
}

// 27 opens each file of the list by the type in its second column; every failure is one message.
TEST_F(CommandTest, OpeningAMixedListOpensEachFileByItsType)
{
    struct Row {
        std::string name, type;
    };
    // The type column decides, not the file name: text 440 or LBS means a library, text 441 a data
    // file. The txt row matches neither and is passed over without a message.
    std::vector<Row> rows = {{"a.lbs", numbered(440)},
                             {"b.df1", numbered(441)},
                             {"bad.lbs", "LBS"},
                             {"bad.df1", numbered(441)},
                             {"other.txt", "txt"}};
    bool freed = false;
    setKernelServices(&SVCservices::lists, [&] {
        SVClists l = SVCserviceTable().lists;
        l.rowCount = [&](void*) { return int32_t(rows.size()); };
        l.getText = [&](void*, int32_t row, int column, strxxx& out) {
            // List rows count from 1 and the vector from 0.
            const Row& r = rows[size_t(row - 1)];
            out.set(column == 1 ? r.name.c_str() : r.type.c_str(), STRtagOs);
        };
        l.destroy = [&](void*) { freed = true; };
        return l;
    }());
    SVCcommands c = fakes();
    c.openLibrary = [this](const strxxx& path, bool startup, void*& library) {
        log.push_back("library " + text(path) + (startup ? " with start-up" : ""));
        // The fixture's own address marks the library, so activateTask can tell whether it was
        // handed the one just opened.
        library = this;
        return text(path).rfind("bad", 0) == 0 ? 1201 : 0;
    };
    c.openDataFile = [this](const strxxx& path) {
        log.push_back("data file " + text(path));
        return text(path).rfind("bad", 0) == 0 ? 1203 : 0;
    };
    c.activateTask = [this](void* library) { log.push_back(library == this ? "task" : "other task"); };
    set(c);
    auto* cmd = new qcmdevent(27);
    int list = 0;
    cmd->data = &list;
    cmd->run();
    // The task is activated only for the library that opened: a.lbs is followed by it, bad.lbs is
    // not. A failure does not stop the rows after it.
    EXPECT_EQ(log, (std::vector<std::string>{"library a.lbs with start-up", "task", "data file b.df1",
                                             "library bad.lbs with start-up", "data file bad.df1"}));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("bad.lbs"), std::string::npos);
    EXPECT_NE(boxes[1].find("bad.df1"), std::string::npos);
    // The command owns the list it is given and destroys it even when some files failed.
    EXPECT_TRUE(freed);
}

TEST_F(CommandTest, QuitWhileMethodsRunAsksAndOnlySetsTheQuitRequest)
{
    SVCcommands c = fakes();
    // One running call is enough to make the quit wait; the windows and libraries are left alone
    // and only the request is set.
    c.runningCalls = [] { return 1; };
    bool agree = true;
    c.librariesAgree = [&agree] { return agree; };
    set(c);
    // Every library agrees to close: nothing to ask, the quit waits for the methods.
    CMDrun(9);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(log, std::vector<std::string>{"quit request"});

    log.clear();
    agree = false;
    answerYes = false;
    CMDrun(9);
    EXPECT_EQ(boxes, std::vector<std::string>{"2:" + numbered(1581)});  // No/Yes, No the default
    // After No even the request is not made, so the running methods carry on undisturbed.
    EXPECT_TRUE(log.empty());

    boxes.clear();
    answerYes = true;
    CMDrun(9);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(log, std::vector<std::string>{"quit request"});

    boxes.clear();
    log.clear();
    CMDrun(19);  // the loop's form does not ask again
    // The libraries still refuse at this point, so the empty list shows that 19 skips the question
    // and not that there was nothing to ask.
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(log, std::vector<std::string>{"quit request"});
}

// In server mode nobody answers the question; the quit goes on as if it were answered yes.
TEST_F(CommandTest, AServerQuitsWithoutAskingWhetherToQuitAnyway)
{
    setKernelServices(&SVCservices::system, [] {
        SYSinfoServices s = SVCserviceTable().system;
        s.serverMode = [] { return true; };
        return s;
    }());
    SVCcommands c = fakes();
    // Captured by reference, so the same fakes cover a quit with a method running and, once this
    // is 0, a full one.
    int running = 1;
    c.runningCalls = [&running] { return running; };
    c.librariesAgree = [] { return false; };
    set(c);
    CMDrun(9);
    EXPECT_EQ(log, std::vector<std::string>{"quit request"});
    log.clear();
    running = 0;
    CMDrun(9);  // a library refuses: it is closed without asking
    // Checked only here, so it covers both quits: answerYes is false, and a question would have
    // stopped them.
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(log, (std::vector<std::string>{"close windows", "close all all skip", "close down"}));
}

TEST_F(CommandTest, QuitClosesWindowsAndLibrariesThenClosesDown)
{
    CMDrun(9);
    // The order matters: windows go before the libraries, and the close-down comes last. With
    // librariesAgree unset no question is asked.
    EXPECT_EQ(log, (std::vector<std::string>{"close windows", "close all all skip", "close down"}));

    // A library refuses: 9 asks, 19 closes them all without asking.
    SVCcommands c = fakes();
    c.librariesAgree = [] { return false; };
    set(c);
    log.clear();
    answerYes = false;
    CMDrun(9);
    EXPECT_EQ(boxes, std::vector<std::string>{"2:" + numbered(1581)});
    // The windows are closed before the question, so No keeps the libraries open and skips the
    // close-down but comes after the windows.
    EXPECT_EQ(log, std::vector<std::string>{"close windows"});
    boxes.clear();
    log.clear();
    CMDrun(19);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(log, (std::vector<std::string>{"close windows", "close all all skip", "close down"}));

    // The debugger refuses; restricted menus refuse 9 without data.
    c = fakes();
    setKernelServices(&SVCservices::debugger, [] {
        SVCdebugger d = SVCserviceTable().debugger;
        return d;
    }());
    // This refusal comes before anything is closed, hence the empty log.
    c.debuggerRefusesQuit = [] { return true; };
    set(c);
    log.clear();
    CMDrun(9);
    EXPECT_TRUE(log.empty());
    c = fakes();
    c.menusRestricted = [] { return true; };
    set(c);
    beeps = 0;
    CMDrun(9);
    // Restricted menus turn the command away with a beep; no window or library is touched.
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(CommandTest, RunModeCommandsSetTheModeAndSwitchTheWindows)
{
    std::vector<int> switched;
    SVCservices k = SVCserviceTable();
    k.root.switchWindowModes = [&](int mode) { switched.push_back(mode); };
    SVCsetServices(k);
    for (int32_t id : {81, 82, 83})
        CMDrun(id);
    // The modes are 1, 2 and 4, not a running count: 83 gives 4. The last command run leaves its
    // mode in the application record.
    EXPECT_EQ(switched, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(RTapp().mode, 4);
    // The function refers to the local vector, so it is taken out before the vector goes.
    k.root.switchWindowModes = nullptr;
    SVCsetServices(k);
}

TEST_F(CommandTest, CommandStatesFollowTheApplicationsFlags)
{
    struct Case {
        int32_t id;
        bool noWrite, shared, libraryOpen;
        uint8_t disabled, unavailable;
    };
    // For 23, noWrite makes it unavailable and wins over shared files, which alone only disable
    // it. 114, 30 and 5005 are disabled without a library, while 23000 is disabled and 1901
    // unavailable even with one. 999 keeps no state although both flags are set.
    const Case cases[] = {
        {23, true, false, true, 0, 1},     {23, true, true, true, 0, 1},      {23, false, true, true, 1, 0},
        {23, false, false, true, 0, 0},    {20, false, true, true, 1, 0},     {61, true, false, true, 0, 1},
        {114, false, false, false, 1, 0},  {114, false, false, true, 0, 0},   {30, false, false, false, 1, 0},
        {5005, false, false, false, 1, 0}, {23000, false, false, true, 1, 0}, {1901, false, false, true, 0, 1},
        {999, true, true, false, 0, 0},
    };
    for (const Case& k : cases) {
        RTapp().noWrite = k.noWrite;
        RTapp().sharedFiles = k.shared;
        SVCcommands c = fakes();
        c.libraryOpen = [&] { return k.libraryOpen; };
        set(c);
        // Preset to 9, which no row expects, so a state that CMDstate fails to write is noticed.
        uint8_t disabled = 9, unavailable = 9, checked = 9;
        EXPECT_EQ(CMDstate(k.id, disabled, unavailable, checked), k.id);
        EXPECT_EQ(disabled, k.disabled) << k.id;
        EXPECT_EQ(unavailable, k.unavailable) << k.id;
        EXPECT_EQ(checked, 0) << k.id;
    }
    // Mode 2 belongs to command 82, so 82 carries the check mark and 81 does not.
    RTapp().mode = 2;
    uint8_t d, u, checked;
    CMDstate(82, d, u, checked);
    EXPECT_EQ(checked, 1);
    CMDstate(81, d, u, checked);
    EXPECT_EQ(checked, 0);
}

TEST_F(CommandTest, ACloneCopiesEveryFieldAndTheCommandCanBeATemplate)
{
    qcmdevent tpl(75);
    int list = 0;
    // Replaces the 75 from the constructor, so a clone that shows 66 was made from the present
    // fields.
    tpl.setCommand(66, &list, 9);
    tpl.setKey(qkey::qkeyVirtual(VCHenter, true, false, false));
    qevent* copy = tpl.clone();
    auto* c = static_cast<qcmdevent*>(copy);
    EXPECT_EQ(c->command, 66);
    // The clone holds the same pointer; the list itself is not copied.
    EXPECT_EQ(c->data, &list);
    EXPECT_EQ(c->value, 9);
    EXPECT_TRUE(c->key.isShift());
    EXPECT_EQ(c->commandId(), 66);
    // The clone was never run, so the test still owns it; the template lives on the stack.
    delete copy;
}

}  // namespace
