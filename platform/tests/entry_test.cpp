// The program entry: a normal run from start to quit, start-up failures and their messages and
// exit codes, the environment, and the order of the core start-up.
#include "shell_fixture.h"

#include <algorithm>

#include "core/config.h"
#include "core/eventlog.h"
#include "core/queuekinds.h"
#include "core/texts.h"
#include "os/pathmap.h"
#include "platform/corestartup.h"

namespace {

using namespace shelltest;

// The tests drive the program through its own entry points, either the whole run with APPwinMain
// or one stage of it with APPsetEnvironment or BASEstartup. They then read back the message boxes,
// events, settings and queue the run left behind. Steps under test are swapped in the service
// tables with changePlatform and changeKernel before the call, because the start-up picks them up
// while it runs.
class EntryTest : public ShellTest {};

TEST_F(EntryTest, ANormalRunSendsStartAndShutDownOnceAndSavesItsState)
{
    // This has to come before APPwinMain, which returns only after its message loop has ended. The
    // message waits until the loop fetches it.
    os::msgPost(0, APPquitSignalMessage(), 0, 0);  // asks to quit as soon as the loop runs
    int rc = APPwinMain(record("/SVR"));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(count(APPEVstartUp), 1);
    EXPECT_EQ(count(APPEVshutDown), 1);
    // The order check needs the two counts above. If the shut-down event were missing, find would
    // give the end position, and the start would still compare as earlier.
    EXPECT_LT(std::find(events.begin(), events.end(), APPEVstartUp) - events.begin(),
              std::find(events.begin(), events.end(), APPEVshutDown) - events.begin());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(APPshell().frame, 0u);  // destroyed at the end of the loop
    EXPECT_NE(setting("WindowPos"), "(none)");
    EXPECT_EQ(setting("HWND"), "0");
    EXPECT_TRUE(fs::exists(programFolder / "zarvo.cfg"));
    EXPECT_FALSE(CFGisLoaded());  // saved and freed by the shut-down
}

TEST_F(EntryTest, SingleInstanceStoresTheFrameWhileRunning)
{
    INIputString(INIgeneral, "SingleInstance", "1", true);
    std::string during;
    // The lambda is called on the spot. It copies the current event table, wraps one handler and
    // hands the copy to setAppEvents.
    setAppEvents([&] {
        SVCappEvents h = SVCserviceTable().appEvents;
        auto inner = h.shellEvent;
        // The old handler is captured by value because h is gone once the outer lambda returns,
        // while this handler runs later, inside APPwinMain.
        h.shellEvent = [&, inner](qappevent& e, qevent*& r) {
            // The stored frame can only be seen during the run, since the setting is back at "0"
            // when APPwinMain returns. The start-up event is the moment to read it.
            if (e.code == APPEVstartUp)
                during = setting("HWND");
            // The event still goes on to the handler that was there before, so the wrapper only
            // observes.
            inner(e, r);
        };
        return h;
    }());
    os::msgPost(0, APPquitSignalMessage(), 0, 0);
    ASSERT_EQ(APPwinMain(record("/SVR")), 0);
    EXPECT_NE(during, "0");
    EXPECT_NE(during, "(none)");
    EXPECT_EQ(setting("HWND"), "0");
    EXPECT_FALSE(os::instanceIsListening());
}

TEST_F(EntryTest, AMissingTextModuleIsNamedOnceAndEndsWithOne)
{
    fs::remove(programFolder / "zarvodat.so");
    int rc = APPwinMain(record(""));
    EXPECT_EQ(rc, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Could not find DLL:\n" + (programFolder / "zarvodat.so").string());
    // The caption is empty here, while a failure after the text module has loaded, as with the
    // damaged configuration below, shows "Zarvo".
    EXPECT_EQ(boxes[0].caption, "");
    EXPECT_EQ(boxes[0].icon, 48);
    EXPECT_TRUE(events.empty());
}

TEST_F(EntryTest, ATextModuleThatCannotBeLoadedGivesItsSystemError)
{
    fs::remove(programFolder / "zarvodat.so");
    // The file exists again, so the search for it succeeds and the load itself fails. The
    // temporary stream closes at the end of the statement, so the content is on disk before the
    // run.
    std::ofstream(programFolder / "zarvodat.so") << "not a library";
    EXPECT_EQ(APPwinMain(record("")), 1);
    ASSERT_EQ(boxes.size(), 1u);
    // With position 0, rfind tests for a prefix. What follows the path and the space is the
    // system's own wording, which differs between machines, so it is left open.
    EXPECT_EQ(boxes[0].text.rfind("Error loading DLL:\n" + (programFolder / "zarvodat.so").string() + " ", 0), 0u)
        << boxes[0].text;
}

TEST_F(EntryTest, StartUpErrorsFromHundredAreShownOnceAndAllBecomeTheExitCode)
{
    std::ofstream(programFolder / "zarvo.cfg") << "damaged";
    int rc = APPwinMain(record(""));
    EXPECT_EQ(rc, CFGerrNotAList);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot initialize: The configuration file is damaged: it does not hold a list.");
    EXPECT_EQ(boxes[0].caption, "Zarvo");
    EXPECT_EQ(boxes[0].icon, 16);
    EXPECT_EQ(count(APPEVstartUp) + count(APPEVshutDown), 0);
    EXPECT_EQ(setting("HWND"), "0");

    // A failing step below 100 has told the user itself: nothing more is shown.
    TearDown();
    // A fresh fixture drops the box recorded above, which the empty check below depends on. The
    // framework calls TearDown once more at the end, so the extra one needs this SetUp to pair
    // with.
    SetUp();
    changePlatform([](PLATservices& p) { p.startup.taskStartup = [] { return 42; }; });
    EXPECT_EQ(APPwinMain(record("")), 42);
    // The text after << is evaluated only when the check fails, so boxes[0] is not touched while
    // the list is empty.
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
    EXPECT_EQ(count(APPEVstartUp) + count(APPEVshutDown), 0);
}

TEST_F(EntryTest, TheEnvironmentNamesTheCurrentFolderFirst)
{
    // APPsetEnvironment returns what baseInit returns, so a fixed 0 leaves only the environment
    // work to be judged. The 1117 at the end shows a failure code being passed on unchanged.
    changeKernel([](SVCservices& s) { s.root.baseInit = [] { return 0; }; });
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ::unsetenv("ZARVO");
    EXPECT_EQ(APPsetEnvironment(), 0);
    EXPECT_EQ(std::string(std::getenv("ZARVO")), cwd);
    ::setenv("ZARVO", "/old/one;/old/two", 1);
    // The overwrite flag in the line above replaces the folder stored by the first call, so it
    // does not appear twice. Started in /tmp/x, the result is "/tmp/x;/old/one;/old/two", while an
    // unset variable gives the folder alone, without a semicolon.
    EXPECT_EQ(APPsetEnvironment(), 0);
    EXPECT_EQ(std::string(std::getenv("ZARVO")), std::string(cwd) + ";/old/one;/old/two");
    changeKernel([](SVCservices& s) { s.root.baseInit = [] { return 1117; }; });
    EXPECT_EQ(APPsetEnvironment(), 1117);
}

// The start keeps the folder it began in for the system function, and the branded version text
// only while the branding option is on (a start without it clears one kept before).
TEST_F(EntryTest, TheEnvironmentKeepsTheStartFolderAndTheBrandedVersionText)
{
    changeKernel([](SVCservices& s) { s.root.baseInit = [] { return 0; }; });
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    const std::string expected = os::pathFromSystem(cwd);
    str255 branded;
    RESloadString(22552, branded);
    // The order matters: true first leaves a text behind, so the length of 0 in the second pass
    // proves that it was cleared and not merely never set.
    for (bool option : {true, false}) {
        changePlatform([option](PLATservices& p) { p.libraries.optionFlag = [option] { return option; }; });
        EXPECT_EQ(APPsetEnvironment(), 0);
        const RTapplication& a = RTapp();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.startFolder.chars()), size_t(a.startFolder.length())),
                  expected);
        EXPECT_EQ(a.brandedVersion.length(), option ? branded.length() : 0) << option;
    }
}

TEST_F(EntryTest, ThePendingLogTextIsWrittenAsOneRecord)
{
    str80 head("Library", STRtagOs), line1("first line", STRtagOs), line2("second line", STRtagOs);
    EXPECT_TRUE(APPlogAppend(&head, line1));
    // Without a heading the line joins the pending text under the one given before.
    EXPECT_TRUE(APPlogAppend(nullptr, line2));
    // The result is the number of records written. A flush without an open source must not drop
    // the text, or the flush after registering would have nothing to write.
    EXPECT_EQ(APPlogFlush(), 0);  // no source open yet: kept
    APPregisterEventSource();
    EXPECT_EQ(APPlogFlush(), 1);
    EXPECT_EQ(APPlogFlush(), 0);  // nothing pending
    EXPECT_EQ(APPreportEvent(4, 1, 77, &head, nullptr, &line1), 1);
    EVLOGclose();
    // After the close the report returns 0 and adds no line, which the count of two below
    // confirms.
    EXPECT_EQ(APPreportEvent(4, 1, 77, &head), 0);
    std::ifstream in(root / "state" / "zarvo" / "events.log");
    std::vector<std::string> lines;
    // A line without a tab would be kept whole, because npos + 1 wraps to 0.
    for (std::string l; std::getline(in, l);)
        lines.push_back(l.substr(l.find('\t') + 1));  // after the time
    ASSERT_EQ(lines.size(), 2u);
    // The heading is followed by a colon and a space, and each appended line by two spaces,
    // including the last.
    EXPECT_EQ(lines[0], "1\t2\t3221225577\tLibrary: first line  second line  ");
    // The null second text keeps its place as an empty field, hence the two tabs in a row.
    EXPECT_EQ(lines[1], "4\t1\t77\tLibrary\t\tfirst line");
}

TEST_F(EntryTest, TheCoreStartUpRunsItsStepsInOrder)
{
    std::vector<std::string> order;
    auto step = [&](const char* name) { return [&order, name] { order.push_back(name); }; };
    // Despite the name nothing fails here: these steps return a code, and 0 lets the start-up go
    // on, where the 42 in the test above ended it.
    auto failing = [&](const char* name) {
        return [&order, name] {
            order.push_back(name);
            return 0;
        };
    };
    changePlatform([&](PLATservices& p) {
        SHELLstartupSteps& s = p.startup;
        s.requiredFiles = failing("required files");
        s.dataManagerInit = failing("data manager");
        s.debuggerSetting = step("debugger setting");
        s.iconCache = step("icon cache");
        s.displaySettings = step("display settings");
        s.sortNotation = step("notation lists");
        s.toolbarManager = step("toolbars");
        s.frameExtras = step("frame extras");
        s.taskStartup = failing("tasks");
        s.startupFileHook = step("file hook");
        s.webServerAutoStart = step("web server");
        s.installMenus = step("menus");
        s.editorTools = step("editor tools");
        s.messageWindows = step("message windows");
        s.components = step("components");
        s.ideSessionName = step("session name");
        s.ideLibrary = step("design library");
        s.componentStore = [&] {
            order.push_back("component store");
            return true;
        };
        s.startupOpens = [&](const strxxx& f) { order.push_back("open " + text(f)); };
        s.messageLoopTest = [&] {
            // The flag is read when the step runs, so the recorded name shows whether the start-up
            // was already marked complete by then.
            order.push_back(RTapp().startupComplete ? "complete before loop test" : "loop test");
        };
    });
    changeKernel(
        [&](SVCservices& s) { s.commands.run = [&](int32_t id) { order.push_back("run " + std::to_string(id)); }; });
    appshell& shell = APPshell();
    // BASEstartup is called directly, without APPwinMain around it, so the test loads the text
    // module itself.
    loadTextModule();
    std::ofstream(programFolder / "lib.lbs") << "x";
    APPstartupRecord r = record("/SVR " + (programFolder / "lib.lbs").string());
    APPsetStartupRecord(r);
    ASSERT_EQ(BASEstartup(shell, r), 0);
    EXPECT_TRUE(CFGisLoaded());
    EXPECT_NE(EVTmainQueue(), nullptr);
    EXPECT_TRUE(RTapp().started && RTapp().startupComplete);
    const std::vector<std::string> expected = {"required files",
                                               "data manager",
                                               "debugger setting",
                                               "icon cache",
                                               "display settings",
                                               "notation lists",
                                               "toolbars",
                                               "frame extras",
                                               "tasks",
                                               "file hook",
                                               "web server",
                                               "menus",
                                               "editor tools",
                                               "run 11",
                                               "message windows",
                                               "components",
                                               "session name",
                                               "design library",
                                               "component store",
                                               "complete before loop test"};
    // Comparing the whole list also catches a step that is missing, doubled or added. It holds no
    // "open" entry, so the library was not opened during the start-up itself.
    EXPECT_EQ(order, expected);
    // The library the command line names opens from the main loop, after the start-up: the
    // start-up opens wait last on the main queue.
    EVTmainQueue()->process();
    EXPECT_EQ(order.back(), "open " + (programFolder / "lib.lbs").string());
    BASEshutDown();
    EXPECT_FALSE(CFGisLoaded());
}

TEST_F(EntryTest, AReportFileOnTheCommandLineIsPrintedAndWithPrintTheProgramQuits)
{
    std::vector<int32_t> made;
    changeKernel([&](SVCservices& s) {
        // The events made here end up linked in the main queue, where the checks below find them.
        s.commands.make = [&](int32_t id) -> qevent* {
            made.push_back(id);
            return new qevent(EVTkindCommand);
        };
    });
    appshell& shell = APPshell();
    loadTextModule();
    std::ofstream(programFolder / "sales.rep") << "x";
    APPstartupRecord r = record("/SVR /PP " + (programFolder / "sales.rep").string());
    ASSERT_EQ(BASEstartup(shell, r), 0);
    // No class browser (1500): the program runs as a server and prints the file it was given.
    EXPECT_EQ(made, (std::vector<int32_t>{21, 9}));
    // The queue: command 21 at the head, then the print request, then the quit.
    qevent* e = EVTmainQueue()->head();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, EVTkindCommand);
    ASSERT_NE(e->next, nullptr);
    // The kind must be certain before the static_casts below, which do not check the type
    // themselves.
    ASSERT_EQ(e->next->kind, EVTkindPrint);
    EXPECT_NE(text(static_cast<qprintevent*>(e->next)->fileName).find("sales.rep"), std::string::npos);
    EXPECT_EQ(static_cast<qprintevent*>(e->next)->toPrinter, 1);
    ASSERT_NE(e->next->next, nullptr);
    // Commands 21 and 9 both give this kind, so the queue alone cannot tell them apart. The order
    // in made does that: 21 was made first, 9 second.
    EXPECT_EQ(e->next->next->kind, EVTkindCommand);
    // Then the start-up opens, with no library to open.
    ASSERT_NE(e->next->next->next, nullptr);
    // The chain is command 21, print, command 9, start-up opens, and nothing after it.
    EXPECT_EQ(e->next->next->next->next, nullptr);
    BASEshutDown();
}

}  // namespace
