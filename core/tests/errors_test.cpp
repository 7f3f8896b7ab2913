// Numbered texts, the error reporter, run-time errors, error-handler lists and the error
// variables of the per-thread record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "core/charmap.h"
#include "core/errors.h"
#include "core/eventlog.h"
#include "core/queue.h"
#include "core/services.h"
#include "core/sysinfo.h"
#include "core/tests/kernelservices.h"
#include "core/textmodule.h"
#include "core/texts.h"
#include "core/threadrec.h"

namespace {

std::string text(const strxxx& s)
{
    str255 os(s);
    os.convertCharset(STRtagOs);
    return std::string(reinterpret_cast<const char*>(os.chars()), size_t(os.length()));
}

std::string textOf(int id)
{
    str255 s;
    RESloadString(id, s);
    return text(s);
}

// The text of id with its first "$" replaced.
std::string filled(int id, const std::string& value)
{
    std::string t = textOf(id);
    size_t dollar = t.find('$');
    return dollar == std::string::npos ? t : t.replace(dollar, 1, value);
}

// Start-up switches as the platform would register them.
struct Switches {
    bool x = false, svr = false;
    // The lambdas read the flags through this at each call, so the Switches object has to outlive
    // the registered services.
    SYSinfoServices services()
    {
        SYSinfoServices s;
        s.embedded = [this] { return x; };
        s.serverMode = [this] { return svr; };
        return s;
    }
};

// Thrown by the fixture's fatal handler in place of ending the process, so a test can see the
// number and go on.
struct FatalEnd : std::runtime_error {
    int number;
    explicit FatalEnd(int n) : std::runtime_error("fatal"), number(n) {}
};

std::string tempDir()
{
    const char* base = std::getenv("ZV_TEST_TMP");
    std::string root = base ? base : "/tmp";
    std::system(("mkdir -p '" + root + "'").c_str());
    std::string templ = root + "/errors-XXXXXX";
    return mkdtemp(templ.data());
}

// Loads the built text module, gives the thread a record and records what is shown.
class Errors : public ::testing::Test {
protected:
    // Opened once for the whole suite; SetUp selects it again for each test because TearDown, and
    // some tests, deselect it.
    static REStextModule* module;
    static void SetUpTestSuite()
    {
        int err = 0;
        module = RESopenModule(ZV_TEXT_MODULE, err);
        ASSERT_NE(module, nullptr) << err;
    }
    static void TearDownTestSuite() { RESclose(module); }

    // Just the address of an int: it identifies a context, but there is no qcontext behind it to
    // read.
    qcontext* context = reinterpret_cast<qcontext*>(&contextStorage);
    int contextStorage = 0;
    qthreadrec* record = nullptr;
    std::vector<std::string> shown;

    void SetUp() override
    {
        RESsetTextModule(module);
        // Clears what an earlier test registered. It has to come before showMessage is set below,
        // which it would otherwise remove.
        SVCsetServices({});
        record = new qthreadrec(context, nullptr);
        THRVsetSlots(nullptr, record, context);
        setKernelServices(&SVCservices::windows,
                          {.showMessage = [this](const strxxx& t) { shown.push_back(text(t)); }});
        ERRsetFatalHandler([](int n) { throw FatalEnd(n); });
    }
    // Server mode with an event log in a folder of its own.
    Switches serverSwitches{false, true};
    // The state folder and server mode are set before EVLOGopen, so that both are in force when
    // the log opens.
    bool logInServerMode()
    {
        std::string dir = tempDir();
        setenv("XDG_STATE_HOME", dir.c_str(), 1);
        setKernelServices(&SVCservices::system, serverSwitches.services());
        return EVLOGopen();
    }
    void stopLogging()
    {
        EVLOGclose();
        setKernelServices(&SVCservices::system, {});
        unsetenv("XDG_STATE_HOME");
    }

    // The services go early, since their lambdas can point into this fixture or a finished test.
    // The slots are cleared before the record is deleted, so the thread is not left with a
    // dangling pointer.
    void TearDown() override
    {
        ERRsetFatalHandler({});
        SVCsetServices({});
        THRVsetSlots(nullptr, nullptr, nullptr);
        delete record;
        RESsetTextModule(nullptr);
        EVTsetRedirectTarget(nullptr);
    }
};
REStextModule* Errors::module = nullptr;

TEST_F(Errors, TextsComeFromTheModuleOrTheProgramsOwnTable)
{
    str255 s;
    EXPECT_GT(RESloadString(234, s), 0);
    EXPECT_EQ(s.tag(), STRtagOs);
    EXPECT_EQ(RESloadString(64999, s), 0) << "a missing text is empty";
    EXPECT_TRUE(s.isEmpty());
    strcap<4> small;
    EXPECT_EQ(RESloadString(1, small), 3) << "at most capacity - 1 characters";
    EXPECT_EQ(text(small), "Zar");
    RESloadStringConv(1, s, STRtagInternal);
    EXPECT_EQ(s.tag(), STRtagInternal);
    // Reads the program's own table even though a module is set; 7 is the length of "General".
    EXPECT_EQ(RESloadOwnString(60, s), 7);
    EXPECT_EQ(text(s), "General");
    // The module wins while it is set: number 1 began with "Zar" above and now comes from the
    // program's own table.
    RESsetTextModule(nullptr);
    RESloadString(1, s);
    EXPECT_EQ(text(s), "Could not find DLL:\n") << "without a module: the program's own texts";
}

TEST_F(Errors, MessageOfAnErrorNumber)
{
    str255 composed("composed $ here", STRtagNeutral);
    ERRsetComposed(composed, 1202);
    str80 object("x", STRtagNeutral), empty;
    struct Case {
        int number;
        const strxxx* object;
        std::string expected;
    };
    // Numbers above 100000 lose that offset first, so 100008 is looked up as 8. 101 stands for the
    // composed text, a number without a text is put into text 1499, and 0 gives nothing. A
    // non-empty object replaces the text; an empty one is ignored.
    for (const Case& c : {Case{100101, nullptr, "composed $ here"}, Case{101, nullptr, "composed $ here"},
                          Case{50, nullptr, filled(1499, "50")}, Case{100008, nullptr, filled(1499, "8")},
                          Case{70000, nullptr, filled(1499, "70000")}, Case{-3, nullptr, filled(1499, "-3")},
                          Case{0, nullptr, ""}, Case{1109, nullptr, textOf(1109)}, Case{101109, nullptr, textOf(1109)},
                          Case{1109, &object, "x"}, Case{1109, &empty, textOf(1109)}}) {
        str255 out;
        ERRgetText(c.number, c.object, out);
        EXPECT_EQ(text(out), c.expected) << c.number;
    }
    EXPECT_EQ(ERRcomposedNumber(), 1202);
}

TEST_F(Errors, OkBoxShowsTheMessageOfANumber)
{
    MSGokTextIcon(1109, MSGiconWarning);  // no shell: nothing to show, nothing breaks
    struct Box {
        std::string text;
        int kind = -1, icon = -1;
    } box;
    setKernelServices(&SVCservices::commands, {.messageBox = [&box](const strxxx& t, int kind, int icon) {
        box = {text(t), kind, icon};
        return false;
    }});
    MSGokTextIcon(1109, MSGiconWarning);
    EXPECT_EQ(box.text, textOf(1109));
    EXPECT_EQ(box.kind, 0) << "an OK box";
    EXPECT_EQ(box.icon, MSGiconWarning);
}

TEST_F(Errors, NoYesQuestionIsTrueOnlyForYes)
{
    str80 question("Move it?", STRtagNeutral);
    EXPECT_FALSE(MSGnoYesIcon(question, MSGiconQuestion)) << "no shell: the default answer, No";
    for (bool yes : {false, true}) {
        int kind = -1, icon = -1;
        setKernelServices(&SVCservices::commands, {.messageBox = [&, yes](const strxxx& t, int k, int i) {
            EXPECT_EQ(text(t), "Move it?");
            kind = k;
            icon = i;
            return yes;
        }});
        EXPECT_EQ(MSGnoYesIcon(question, MSGiconQuestion), yes);
        EXPECT_EQ(kind, 2) << "a No/Yes box";
        EXPECT_EQ(icon, MSGiconQuestion);
    }
}

TEST_F(Errors, NonFatalReportShowsItsTextAndStoresTheCode)
{
    // The returned and stored code is 100000 + 1109.
    EXPECT_EQ(ERRreport("FILE", 1, false, 1109), 101109);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], textOf(1109));
    int32_t code;
    str255 t;
    RTgetErrCode(code, t);
    EXPECT_EQ(code, 101109);
    EXPECT_EQ(text(t), textOf(1109));

    str80 x("x", STRtagNeutral);
    EXPECT_EQ(ERRreportNoLocation(false, 1202, &x), 101202);
    EXPECT_EQ(shown.back(), "x");
    RTgetErrCode(code, t);
    EXPECT_EQ(text(t), "x");
    EXPECT_EQ(ERRreport("", 0, false, 100500), 100500) << "numbers above 100000 stay as they are";
    EXPECT_FALSE(ERRfatalReported());
}

TEST_F(Errors, FatalReportShowsTheSourceAndEndsTheProcess)
{
    bool cleaned = false;
    std::vector<int> errorEvents;
    // Both the clean-up and the error event have to happen before the fatal handler is called, as
    // that call does not return.
    setKernelServices(&SVCservices::library, {.emergencyCleanUp = [&] { cleaned = true; }});
    setKernelServices(&SVCservices::events,
                      {.sendErrorEvent = [&](int n, const strxxx&) { errorEvents.push_back(n); }});
    try {
        ERRreport("src/alloc/XNEW", 106, true, 1109);
        FAIL() << "a fatal report returned";
    } catch (const FatalEnd& e) {
        EXPECT_EQ(e.number, 1109);
    }
    ASSERT_EQ(shown.size(), 1u);
    // Just the last part of the source path is shown, followed by the line: src/alloc/XNEW and 106
    // give XNEW:106.
    EXPECT_EQ(shown[0], filled(234, textOf(1109)) + "//XNEW:106");
    EXPECT_TRUE(cleaned);
    EXPECT_EQ(errorEvents, std::vector<int>{1109});
    EXPECT_TRUE(ERRfatalReported());

    // 1496 is shown without the frame of text 234.
    shown.clear();
    EXPECT_THROW(ERRreport("X", 1, true, 1496), FatalEnd);
    EXPECT_EQ(shown, std::vector<std::string>{textOf(1496)});
}

TEST_F(Errors, AReportRaisedWhileAnotherIsShownIsNotShown)
{
    int calls = 0;
    // Both inner reports start while 1126 is being shown. The counter limits them to the first
    // call, so showing 1100 later does not raise them again.
    setKernelServices(&SVCservices::windows, {.showMessage = [&](const strxxx& t) {
        shown.push_back(text(t));
        if (++calls == 1) {
            EXPECT_EQ(ERRreport("", 0, false, 1109), 101109) << "still stores its code";
            ERRreport("INNER", 5, true, 1109);  // still ends the process
        }
    }});
    // The outer report is not fatal; the exception is the inner one's, passing through showMessage
    // and the outer call.
    EXPECT_THROW(ERRreport("", 0, false, 1126), FatalEnd);
    EXPECT_EQ(shown, std::vector<std::string>{textOf(1126)});
    // The flag is cleared again however the showing ended.
    ERRreport("", 0, false, 1100);
    // 1100 would be missing here if the exception had left the flag set.
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(Errors, NothingIsShownWhenEmbeddedOrWhenTheDebuggerTakesIt)
{
    Switches sw;
    sw.x = true;
    setKernelServices(&SVCservices::system, sw.services());
    EXPECT_EQ(ERRreport("", 0, false, 1109), 101109);
    EXPECT_TRUE(shown.empty());
    // Ends the embedded state, which would hide the next message too and so show nothing about the
    // debugger.
    setKernelServices(&SVCservices::system, {});

    std::vector<int> offered;
    // breakOnError answers true, which means that the debugger has taken the error and no message
    // is due.
    setKernelServices(&SVCservices::debugger, {.isActive = [] { return true; },
                                               .breakOnError =
                                                   [&](int n, const strxxx*) {
                                                       offered.push_back(n);
                                                       return true;
                                                   }});
    EXPECT_EQ(ERRreport("", 0, false, 1126), 101126);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(offered, std::vector<int>{1126});
    EXPECT_THROW(ERRreport("", 0, true, 1109), FatalEnd);
    EXPECT_EQ(offered.size(), 1u) << "a fatal error is not offered to the debugger";
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(Errors, ReportClearsTheRedirectTargetAndCanCleanUpFirst)
{
    qeventqueue target(true);
    EVTcreateMainQueue();
    EVTmainQueue()->pushHead(new qevent(50));
    EVTsetRedirectTarget(&target);
    // The last argument asks for the clean-up before the report; here it removes the event pushed
    // above. The nullptr before it means that no object text is given.
    ERRreport("", 0, false, 1109, nullptr, true);
    EXPECT_EQ(EVTredirectTarget(), nullptr);
    EXPECT_EQ(EVTmainQueue()->head(), nullptr) << "without a library layer the main queue is still emptied";
    EVTdeleteMainQueue();
}

// Runs without the fixture, so no throwing handler is set and the process really ends. gtest runs
// the statement in a child process; an exit status keeps 8 bits, so -1 arrives as 255.
TEST(ErrorsDeath, AFatalReportEndsTheProcessWithMinusOne)
{
    EXPECT_EXIT(ERRreport("XNEW", 106, true, 1109), ::testing::ExitedWithCode(255), "fatal error 1109.*XNEW:106");
}

TEST_F(Errors, ErrorVariables)
{
    str255 composed("composed text", STRtagNeutral);
    ERRsetComposed(composed, 1234);
    str80 given("given", STRtagNeutral);
    struct Case {
        int number;
        const strxxx* t;
        int code;
        std::string text;
    };
    // A given text goes in unchanged. 101 takes number and text from the composed error, and an
    // offset survives: 100101 is stored as 100000 + 1234 = 101234. A number without a text keeps
    // its code, while text 1501 is filled with the number less the offset, 7 for 100007.
    for (const Case& c : {Case{5, &given, 5, "given"}, Case{100234, nullptr, 100234, textOf(234)},
                          Case{7, nullptr, 7, filled(1501, "7")}, Case{101, nullptr, 1234, "composed text"},
                          Case{100101, nullptr, 101234, "composed text"}, Case{0, nullptr, 0, ""},
                          Case{100007, nullptr, 100007, filled(1501, "7")}}) {
        EXPECT_EQ(RTsetErrCode(c.number, c.t), c.code) << c.number;
        int32_t code;
        str255 t;
        RTgetErrCode(code, t);
        EXPECT_EQ(code, c.code) << c.number;
        EXPECT_EQ(text(t), c.text) << c.number;
        EXPECT_EQ(THRVlastErrorCode(record), c.code);
    }
    RTsetErrCode(1109, nullptr);
    // These numbers do not replace the stored error, with or without the offset: 1109 stays. The
    // second value is reset to 0 all the same, which is why each round sets it to 9 first.
    for (int never : {1650, 1681, 101650, 101681}) {
        record->secondErrorValue = 9;
        RTsetErrCode(never, nullptr);
        EXPECT_EQ(record->errorCode, 1109) << never;
        EXPECT_EQ(record->secondErrorValue, 0);
    }
    RTsetErrCode(1649, nullptr);
    EXPECT_EQ(record->errorCode, 1649);

    record->suspendErrorCapture = 1;
    RTsetErrCode(1126, &given);
    EXPECT_EQ(record->errorCode, 1649) << "capture suspended";
}

TEST_F(Errors, RunTimeErrorsInServerModeReachTheEventLogOnce)
{
    ASSERT_TRUE(logInServerMode());
    setKernelServices(&SVCservices::exec, {.innermostMethod = [](strxxx& m, strxxx& l) {
        m.set("$construct", STRtagNeutral);
        l.set("Calculate x as 1", STRtagNeutral);
        return true;
    }});
    str80 detail("bad value", STRtagNeutral);
    RTreportRuntimeError("RTIME", 12, 1109, &detail);
    RTreportRuntimeError("RTIME", 12, 1109, &detail);
    RTreportRuntimeError("RTIME", 13, 1109, &detail);
    std::ifstream f(EVLOGpath());
    std::vector<std::string> lines;
    for (std::string line; std::getline(f, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    // Text 1503 has a second "$", for the source, which is still open in expected. The comparison
    // stops in front of it, and the next check covers RTIME and the fields behind it.
    std::string expected = "\t1\t1\t3221225575\t" + filled(1503, "12");
    EXPECT_NE(lines[0].find(expected.substr(0, expected.find('$'))), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("RTIME\tbad value\t$construct\tCalculate x as 1"), std::string::npos) << lines[0];
    stopLogging();
}

TEST_F(Errors, AReportNobodyCanSeeGoesToStderrAndInServerModeToTheEventLog)
{
    ASSERT_TRUE(logInServerMode());
    // Without showMessage there is no window to show the report in, so it goes to stderr.
    setKernelServices(&SVCservices::windows, {});
    int before = ERRreportCount();
    // "//" separates the parts. On stderr each one becomes a line break; the log keeps a single
    // line, with tabs around the second part and "; " between the callers.
    str255 message("An error occurred in C/$m, line 3//The value is bad//called from C/$a, line 1//called "
                   "from C/$b, line 9",
                   STRtagNeutral);
    testing::internal::CaptureStderr();
    ERRreportNoLocation(false, 8139, &message);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ERRreportCount(), before + 1);
    EXPECT_EQ(err, "zarvo: error 8139: An error occurred in C/$m, line 3\nThe value is bad\ncalled from C/$a, "
                   "line 1\ncalled from C/$b, line 9\n");
    std::ifstream f(EVLOGpath());
    std::string line;
    ASSERT_TRUE(std::getline(f, line));
    EXPECT_NE(line.find("\t1\t1\t3221225572\t" + filled(1498, "8139") +
                        "\tAn error occurred in C/$m, line 3\tThe value is bad\tcalled from C/$a, line 1; "
                        "called from C/$b, line 9"),
              std::string::npos)
        << line;
    stopLogging();
}

TEST_F(Errors, RunTimeErrorsOtherwiseGoToTheTraceLogOrTheErrorFile)
{
    std::vector<std::pair<std::string, std::string>> trace;
    setKernelServices(&SVCservices::debugger,
                      {.addTraceLine = [&](const strxxx& t, const strxxx& d, bool, bool toFile) {
                          EXPECT_TRUE(toFile);
                          trace.emplace_back(text(t), text(d));
                      }});
    RTreportRuntimeError("LIBX", 40, 8224);
    ASSERT_EQ(trace.size(), 1u);
    // The first "$" takes the line number 40, the second the source LIBX.
    std::string message = filled(1503, "40");
    message = message.replace(message.find('$'), 1, "LIBX");
    EXPECT_EQ(trace[0], std::make_pair(message, std::string("8224")));

    // Without a debugger the line goes to INTERROR.TXT, only when that file exists.
    setKernelServices(&SVCservices::debugger, {});
    std::string dir = tempDir();
    CHRSETsetProgramFolder(dir);
    // The file does not exist yet, and the report must not create it.
    RTreportRuntimeError("LIBX", 41, 1109);
    EXPECT_NE(access((dir + "/INTERROR.TXT").c_str(), F_OK), 0);
    std::ofstream(dir + "/INTERROR.TXT").close();
    // 0xE9 in the OS character set is written as the UTF-8 pair C3 A9, and the line ends in CR LF.
    str80 detail("caf\xE9", STRtagOs);
    RTreportRuntimeError("LIBX", 42, 1109, &detail);
    std::ifstream f(dir + "/INTERROR.TXT");
    std::stringstream ss;
    ss << f.rdbuf();
    EXPECT_NE(ss.str().find(": caf\xC3\xA9\r\n"), std::string::npos) << "UTF-8: " << ss.str();
    // Neither SetUp nor TearDown touches the program folder, so the test resets it itself.
    CHRSETsetProgramFolder("");
}

TEST(ErrorHandlers, AddFindAndStep)
{
    ERRhandlerList list;
    ERRowner a{1, 1}, b{2, 1};
    EXPECT_TRUE(list.add(a, 10, 1, false, 100, 200));
    // The shared flag differs from the first call, so it does not count towards equality.
    EXPECT_TRUE(list.add(a, 10, 1, true, 100, 200)) << "an equal entry is dropped";
    EXPECT_EQ(list.count(), 1);
    EXPECT_TRUE(list.add(b, 20, 2, true, 0, 0));     // every error, any owner
    EXPECT_TRUE(list.add(a, 30, 3, false, 150, 0));  // highest 0: only 150
    EXPECT_EQ(list.count(), 3);
    // The newest entry is at the head, so the search order is 30, 20, 10. Its highest error, given
    // as 0, was replaced by the lowest, 150.
    EXPECT_EQ(list.head()->highest, 150);

    ERRowner o;
    uint16_t n1, n2;
    EXPECT_TRUE(list.findFirst(150, a, false, o, n1, n2));
    EXPECT_EQ(std::make_tuple(o, n1, n2), std::make_tuple(a, uint16_t(30), uint16_t(3)));
    EXPECT_TRUE(list.findFirst(160, a, false, o, n1, n2));
    EXPECT_EQ(n1, 20) << "the shared handler comes before the owner's own range entry";
    EXPECT_TRUE(list.findFirst(160, a, true, o, n1, n2));
    EXPECT_EQ(n1, 10) << "an owner that refuses shared handlers";
    // 300 is outside both of the owner's entries, and the shared handler is refused. The results
    // are then cleared rather than left at the last match.
    EXPECT_FALSE(list.findFirst(300, a, true, o, n1, n2));
    EXPECT_EQ(std::make_tuple(o, n1, n2), std::make_tuple(ERRowner{}, uint16_t(0), uint16_t(0)));

    // Goes on behind the given entry and returns the position of the next match, counted from 1:
    // 30 is first, so 20 answers 2 and 10 answers 3. 0 means that none is left.
    EXPECT_EQ(list.findNext(150, a, 30, 3, o, n1, n2), 2);
    EXPECT_EQ(n1, 20);
    EXPECT_EQ(list.findNext(150, a, 20, 2, o, n1, n2), 3);
    EXPECT_EQ(n1, 10);
    EXPECT_EQ(list.findNext(150, a, 10, 1, o, n1, n2), 0);
    EXPECT_TRUE(list.contains(b, 20, 2));
    EXPECT_FALSE(list.contains(b, 20, 3));

    int cursor = 0;
    std::vector<uint16_t> seen;
    // next starts at cursor 0 and puts it back to 0 after the last entry, so the same variable can
    // start another walk.
    while (list.next(o, n1, n2, cursor))
        seen.push_back(n1);
    EXPECT_EQ(seen, (std::vector<uint16_t>{30, 20, 10}));
    EXPECT_EQ(cursor, 0);
}

TEST(ErrorHandlers, SnapshotRestoreAndLimit)
{
    ERRhandlerList list;
    str80 t("handler text", STRtagNeutral);
    // This entry carries a text and the value 42; after clear, the restored entry must still be
    // extended and hold 42.
    list.add({7, 1}, 1, 1, false, 0, 0, &t, 42);
    ERRhandlerSnapshot* snap = list.snapshot();
    list.add({8, 1}, 2, 2, false, 0, 0);
    list.clear();
    EXPECT_EQ(list.count(), 0);
    ASSERT_TRUE(list.restore(snap));
    EXPECT_EQ(list.count(), 1);
    EXPECT_TRUE(list.head()->extended);
    EXPECT_EQ(list.head()->value, 42);
    ERRhandlerList other;
    EXPECT_FALSE(other.restore(snap)) << "a snapshot belongs to its list";
    // restore leaves the snapshot with the caller, who has to free it.
    ERRhandlerList::freeSnapshot(snap);

    ERRhandlerList full;
    // The owners differ, since equal entries would be dropped and the list would not fill.
    for (int i = 0; i < ERRhandlerList::maxEntries; ++i)
        ASSERT_TRUE(full.add({uintptr_t(i), 0}, 0, 0, false, 0, 0));
    EXPECT_FALSE(full.add({99999, 0}, 0, 0, false, 0, 0));
    // Owner 5 is already in the list. Equality is checked before the limit, so a full list does
    // not refuse it.
    EXPECT_TRUE(full.add({5, 0}, 0, 0, false, 0, 0)) << "an equal entry still answers true";
}

}  // namespace
