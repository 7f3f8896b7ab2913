// The root application object and application events: the timer method, the mode, the events
// of libraries opening and closing, named data files, the commands on the main context only, the
// print settings kept across runs, and the order in which an application event is offered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "core/appevent.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/file.h"
#include "core/queue.h"
#include "core/rootapp.h"
#include "core/textmodule.h"
#include "core/threadrec.h"
#include "core/thread.h"
#include "core/ticks.h"
#include "kernelservices.h"

namespace {

namespace fs = std::filesystem;

// A queued object that stands for a method call; runs onEnd when it goes.
class FakeCall : public qevent {
public:
    // The event takes over the callback, so deleting the event is how a test says that the call
    // has finished.
    explicit FakeCall(std::function<void()> end) : qevent(EVTkindMethodCall), onEnd(std::move(end)) {}
    ~FakeCall() override
    {
        // An empty std::function throws when called, and a destructor must not throw.
        if (onEnd)
            onEnd();
    }
    std::function<void()> onEnd;
};

// A method line whose parameters a test gives.
class Line : public RTlineReader {
public:
    std::vector<std::string> params;
    RTmethodRecord method;
    int methodResult = 0;
    int32_t number = 0;
    std::string assigned;

    void evalText(int n, strxxx& out) override
    {
        // Parameters count from 1. A number outside the list gives an empty text, so a test can
        // leave trailing parameters out.
        out.set(n >= 1 && n <= int(params.size()) ? params[size_t(n - 1)].c_str() : "", STRtagOs);
    }
    int32_t evalLong(int n) override
    {
        str255 t;
        evalText(n, t);
        int32_t v = 0;
        vali(t, v);
        return v;
    }
    bool evalBool(int n) override { return evalLong(n) != 0; }
    void paramText(int n, strxxx& out) override { evalText(n, out); }
    int methodReference(RTmethodRecord& out) override
    {
        // The record is copied out even when methodResult reports that there is no reference, so
        // the result has to be looked at first.
        out = method;
        return methodResult;
    }
    int32_t numberParam() override { return number; }
    void assignText(int, const strxxx& text) override
    {
        str255 t(text);
        assigned = t.cstring(STRtagOs);
    }
};

// Builds a root object for each test around a clock the test moves, a thread record of its own and
// services that write to log in place of acting. Tests read log to see what the root asked for and
// in which order. Events the root queues are collected in queued and do not run.
class RootTest : public ::testing::Test {
protected:
    uint64_t nowMs = 1000000;
    std::vector<std::string> log;
    // Owned by the fixture: finishCalls or TearDown deletes them, which also runs their end
    // callbacks.
    std::vector<qevent*> queued;
    // Its address serves as the main context and is compared, not used as a real qcontext.
    int contextMarker = 0;
    qthreadrec* record = nullptr;

    void SetUp() override
    {
        THRinit();
        // The clock is set before the root is constructed, so a time taken from here on comes from
        // nowMs.
        TIMEsetClock([this] { return nowMs; });
        RTconstruct();
        record = new qthreadrec(nullptr, nullptr);
        // The current context and the one mainContext returns are the same address, which makes
        // the test's own thread count as the main context. Without this the commands that change
        // the program would refuse.
        THRVsetSlots(nullptr, record, reinterpret_cast<qcontext*>(&contextMarker));
        SVCthreads threads;
        threads.mainContext = [this] { return reinterpret_cast<qcontext*>(&contextMarker); };
        setKernelServices(&SVCservices::threads, threads);
        setKernelServices(&SVCservices::root, rootFakes());
        // TearDown leaves the main queue in place, so it is made for the first test that runs and
        // found again by later ones.
        if (!EVTmainQueue())
            EVTcreateMainQueue();
    }
    void TearDown() override
    {
        // Deleting a call runs the callback the root gave it, so this comes while the root and its
        // services still exist.
        for (qevent* e : queued)
            delete e;
        // The fakes capture this fixture. They are replaced by empty services before the fixture
        // goes, so nothing can call into it later.
        setKernelServices(&SVCservices::root, SVCroot{});
        setKernelServices(&SVCservices::threads, SVCthreads{});
        setKernelServices(&SVCservices::appEvents, SVCappEvents{});
        THRVsetSlots(nullptr, nullptr, nullptr);
        delete record;
        RTdestroy();
        TIMEsetClock({});
    }

    SVCroot rootFakes()
    {
        SVCroot r;
        r.makeMethodCall = [this](const RTmethodRecord& m, std::function<void()> onEnd) -> qevent* {
            log.push_back("call " + std::to_string(m.methodId));
            return new FakeCall(std::move(onEnd));
        };
        r.queueOnMain = [this](qevent* e) { queued.push_back(e); };
        r.periodicTimer = [this](bool on) { log.push_back(on ? "timer on" : "timer off"); };
        r.notifyFieldsOfMode = [this](int mode) { log.push_back("fields mode " + std::to_string(mode)); };
        r.closeModeOneWindows = [this] { log.push_back("close mode-1 windows"); };
        r.discardMainContext = [this] { log.push_back("discard main"); };
        r.closeDataContext = [this](void* c) { log.push_back("close context " + std::to_string(uintptr_t(c))); };
        r.openDataFile = [this](const strxxx& path, int32_t segment, bool readOnly, void*& context) {
            str255 p(path);
            log.push_back(std::string("open ") + p.cstring(STRtagOs) + " " + std::to_string(segment) +
                          (readOnly ? " ro" : " rw"));
            // Set even when the open fails. The value is made from the segment, so segment 400
            // gives context 1100.
            context = reinterpret_cast<void*>(uintptr_t(700 + segment));
            return readOnly ? 0 : 1205;  // the first mode fails: the other is tried
        };
        return r;
    }

    // Moves the clock by at least the given number of 60ths of a second. The division rounds down
    // and the extra millisecond makes up for it: 29 ticks are 483 + 1 = 484 ms.
    void tick(uint32_t ticks) { nowMs += uint64_t(ticks) * 1000 / 60 + 1; }

    void finishCalls()
    {
        // Deleting an event runs its onEnd, which tells the root that the call is over and lets a
        // due timer start again.
        for (qevent* e : queued)
            delete e;
        queued.clear();
    }

    int count(const std::string& entry) const { return int(std::count(log.begin(), log.end(), entry)); }
};

TEST_F(RootTest, TimerMethodRunsEveryIntervalAndNeverTwiceAtOnce)
{
    RTmethodRecord timer;
    timer.classRef.library = this;
    timer.classRef.classNumber = 4;
    timer.methodId = 7;
    // The interval is in seconds: 10 means 600 ticks. Twenty steps of 29 ticks stay below that,
    // and the 25 ticks after them pass it.
    timer.interval = 10;
    RTsetTimerMethod(timer);
    EXPECT_EQ(count("timer on"), 1);
    uint32_t start = RTapp().lastTimerStart;

    for (int i = 0; i < 20; ++i) {  // 580 ticks of periodic events: not due yet
        tick(29);
        APPEVrunNow(APPEVperiodic);
    }
    EXPECT_EQ(count("call 7"), 0);
    tick(25);
    APPEVrunNow(APPEVperiodic);
    EXPECT_EQ(count("call 7"), 1);
    EXPECT_NE(RTapp().lastTimerStart, start);

    // While the call has not finished, a due timer does not start another.
    tick(700);
    APPEVrunNow(APPEVidle);
    APPEVrunNow(APPEVperiodic);
    EXPECT_EQ(count("call 7"), 1);
    // 700 ticks have gone by since the last start, more than the 600 needed, so the next periodic
    // event starts the call without a further wait.
    finishCalls();
    APPEVrunNow(APPEVperiodic);
    EXPECT_EQ(count("call 7"), 2);
    finishCalls();

    // The same method with a new interval keeps its last start; another method starts afresh.
    uint32_t last = RTapp().lastTimerStart;
    // Time has to move here, or a fresh start would equal the old one and the comparisons below
    // could not tell them apart.
    tick(30);
    timer.interval = 1;
    RTsetTimerMethod(timer);
    EXPECT_EQ(RTapp().lastTimerStart, last);
    EXPECT_EQ(RTapp().timerMethod.interval, 1);
    timer.methodId = 8;
    RTsetTimerMethod(timer);
    EXPECT_NE(RTapp().lastTimerStart, last);
    // An empty record clears the timer: the last start returns to 0 and the periodic timer is
    // switched off.
    RTsetTimerMethod(RTmethodRecord{});
    EXPECT_EQ(RTapp().lastTimerStart, 0u);
    EXPECT_EQ(log.back(), "timer off");
}

TEST_F(RootTest, SettingTheCurrentModeDoesNothing)
{
    RTapp().mode = 1;
    EXPECT_EQ(RTsetMode(1, true, false), 1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(RTsetMode(0, true, false), 0);
    // The order is part of the check: fields hear of the new mode first, then the main context is
    // discarded, then the windows are closed.
    EXPECT_EQ(log, (std::vector<std::string>{"fields mode 0", "discard main", "close mode-1 windows"}));

    // The debugger may take the change over.
    setKernelServices(&SVCservices::root, [this] {
        SVCroot r = rootFakes();
        r.debuggerOverridesMode = [](int) { return 4; };
        return r;
    }());
    // The debugger's answer is returned as it is and the mode stays 0. With the last argument true
    // the debugger is not asked, so the change to 1 goes through.
    EXPECT_EQ(RTsetMode(1, false, false), 4);
    EXPECT_EQ(RTapp().mode, 0);
    EXPECT_EQ(RTsetMode(1, false, true), 1);  // from the debugger itself
}

TEST_F(RootTest, NamedDataFilesTakeTheLowestFreeSlot)
{
    str15 a("A", STRtagOs), b("B", STRtagOs), c("C", STRtagOs);
    // The addresses of these two serve as the libraries that own the files; the values do not
    // matter.
    int libraryOne = 0, libraryTwo = 0;
    ASSERT_EQ(RTaddDataFile(&libraryOne, reinterpret_cast<void*>(1), a, nullptr, 1), 0);
    ASSERT_EQ(RTaddDataFile(&libraryTwo, reinterpret_cast<void*>(2), b, nullptr, 1), 0);
    ASSERT_EQ(RTaddDataFile(&libraryOne, reinterpret_cast<void*>(3), c, nullptr, 2), 0);
    // Slots count up from 0x3FFFF000, so A, B and C get offsets 0, 1 and 2, whichever library they
    // belong to.
    EXPECT_EQ(RTfindDataFile(a)->slot, 0x3FFFF000);
    EXPECT_EQ(RTfindDataFile(c)->slot, 0x3FFFF002);
    EXPECT_EQ(RTremoveDataFile(str15("b", STRtagOs)), 0);  // names ignore case
    // The result is 0 when a file was removed and 1 when there was none of that name; B went in
    // the line above.
    EXPECT_EQ(RTremoveDataFile(b), 1);
    ASSERT_EQ(RTaddDataFile(&libraryTwo, reinterpret_cast<void*>(4), b, nullptr, 1), 0);
    // B's old slot, offset 1, is free again and is taken before offset 3.
    EXPECT_EQ(RTfindDataFile(b)->slot, 0x3FFFF001);
    EXPECT_EQ(RTfindDataFile(str15("", STRtagOs)), RTfindDataFile(a));  // empty: the first
    str255 value;
    EXPECT_EQ(RTgetDataFileValue(str15("none", STRtagOs), nullptr, 1, value), RTerrNoSuchFile);

    // Removes the files of this library and closes their contexts, 1 and 3. B belongs to the other
    // library and stays.
    RTremoveLibraryDataFiles(&libraryOne);
    EXPECT_EQ(RTfindDataFile(a), nullptr);
    EXPECT_EQ(RTfindDataFile(c), nullptr);
    EXPECT_NE(RTfindDataFile(b), nullptr);
    EXPECT_EQ(count("close context 1"), 1);
    EXPECT_EQ(count("close context 3"), 1);

    // Every slot in use: 2888.
    RTremoveLibraryDataFiles(nullptr);
    // The range holds 0xFFF = 4095 slots. The null library above removed the remaining files
    // whatever their owner; if B were still there, the last add of this loop would fail.
    for (int i = 0; i < 0x3FFFFFFE - 0x3FFFF000 + 1; ++i) {
        str15 name;
        stri(i, name);
        ASSERT_EQ(RTaddDataFile(nullptr, nullptr, name, nullptr, 1), 0);
    }
    // No number made by stri can equal the name A, so the refusal comes from the full table and
    // not from a name already in use.
    EXPECT_EQ(RTaddDataFile(nullptr, nullptr, a, nullptr, 1), RTerrNoSlot);
}

TEST_F(RootTest, CommandOpeningANamedDataFileChecksItsParameters)
{
    Line line;
    // The text is name, path and segment. The cases cover a missing or blank name, and a segment
    // that is too high, too low or not a number; 400, used further down, is accepted.
    struct Case {
        const char* text;
        int error;
    } cases[] = {
        {",\\data\\x.df1", RTerrEmptyName},       {"  ,\\data\\x.df1,2", RTerrEmptyName},
        {"N,\\data\\x.df1,401", RTerrBadSegment}, {"N,\\data\\x.df1,0", RTerrBadSegment},
        {"N,\\data\\x.df1,two", RTerrBadSegment},
    };
    for (const Case& c : cases) {
        line.params = {c.text};
        // Cleared before each case, so a refused command that set the flag would be noticed.
        record->flag = 0;
        EXPECT_EQ(RTcommand(line, 167), c.error) << c.text;
        EXPECT_EQ(record->flag, 0) << c.text;
    }
    EXPECT_EQ(log, std::vector<std::string>{});  // nothing was opened

    line.params = {"cust/x.df1/400"};  // "/" stands for a comma
    ASSERT_EQ(RTcommand(line, 167), 0);
    EXPECT_EQ(record->flag, 1);
    // The fake refuses read-write with 1205, so the command tries again read-only and succeeds.
    // The file name reaches the service in capitals.
    EXPECT_EQ(log, (std::vector<std::string>{"open X.DF1 400 rw", "open X.DF1 400 ro"}));
    RTnamedDataFile* f = RTfindDataFile(str15("CUST", STRtagOs));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->segment, 400);

    line.params = {"Cust"};
    ASSERT_EQ(RTcommand(line, 168), 0);
    // Command 168 returns 0 whether or not the file existed; the flag is what tells the two apart.
    EXPECT_EQ(record->flag, 1);
    EXPECT_EQ(RTcommand(line, 168), 0);
    EXPECT_EQ(record->flag, 0);  // no longer there

    // Off the main context the commands that change the program refuse.
    int results[3] = {};
    // A new thread does not have the main context in its slots, so the check refuses before the
    // parameters matter. The results are collected and compared after join, on the test's own
    // thread.
    std::thread worker([&] {
        Line l;
        l.params = {"N,/data/x.df1"};
        results[0] = RTcommand(l, 167);
        results[1] = RTcommand(l, 168);
        results[2] = RTcommand(l, 57);
    });
    worker.join();
    for (int r : results)
        EXPECT_EQ(r, RTerrNotMainContext);
}

TEST_F(RootTest, TimerCommandsAndTheContextTextBlock)
{
    Line line;
    // Command 92 sets the timer method. A nonzero result from methodReference is not an error
    // here: it returns 0 and leaves the timer empty.
    line.methodResult = 1;  // no method reference: clears
    line.number = 5;
    EXPECT_EQ(RTcommand(line, 92), 0);
    EXPECT_TRUE(RTapp().timerMethod.isEmpty());
    line.methodResult = 0;
    line.method.classRef.library = this;
    line.method.methodId = -1;
    EXPECT_EQ(RTcommand(line, 92), RTerrBadMethod);
    line.method.methodId = 3;
    EXPECT_EQ(RTcommand(line, 92), 0);
    // The interval comes from the line's number parameter, 5, not from the method record.
    EXPECT_EQ(RTapp().timerMethod.interval, 5);
    EXPECT_EQ(RTcommand(line, 93), 0);
    EXPECT_TRUE(RTapp().timerMethod.isEmpty());

    line.params = {"ab", "1", "0", "1"};
    EXPECT_EQ(RTcommand(line, 488), 0);
    line.params = {"c", "0", "1", "0"};
    EXPECT_EQ(RTcommand(line, 488), 0);
    EXPECT_EQ(RTcommand(line, 489), 0);
    // The parameters after the text are switches for line ends. The first call adds ab, then a CR
    // for its first switch and a CR LF for its third; the second adds c and an LF for its middle
    // switch. That makes 5 + 2 = 7 characters.
    EXPECT_EQ(line.assigned, "ab\r\r\nc\n");
    line.params = {"1"};
    RTcommand(line, 229);  // true keeps the block
    EXPECT_EQ(record->text.length(), 7);
    line.params = {"0"};
    RTcommand(line, 229);
    EXPECT_EQ(record->text.length(), 0);

    EXPECT_EQ(RTcommand(line, 99), 0);
    EXPECT_EQ(record->options[2], 1);
    EXPECT_EQ(RTcommand(line, 294), 0);
    EXPECT_EQ(record->options[0], 0);
    EXPECT_EQ(RTcommand(line, 289), 0);
    EXPECT_TRUE(RTapp().programOption);
    // A number that is no command gives -1, which a caller can tell from the 0 of a command that
    // was carried out.
    EXPECT_EQ(RTcommand(line, 12345), -1);
}

TEST_F(RootTest, OpeningAndClosingALibraryResetTheState)
{
    RTmethodRecord timer;
    timer.classRef.library = this;
    timer.methodId = 2;
    timer.interval = 1;
    RTsetTimerMethod(timer);
    RTaddDataFile(nullptr, reinterpret_cast<void*>(9), str15("D", STRtagOs), nullptr, 1);
    // Options, mode, timer and data file are all given values first, so that a reset shows.
    RTapp().options[4] = 1;
    RTapp().mode = 1;
    APPEVrunNow(APPEVlibraryOpened);
    EXPECT_EQ(RTapp().mode, 0);
    EXPECT_EQ(RTapp().options[4], 0);
    EXPECT_EQ(RTapp().firstDataFile, nullptr);
    EXPECT_EQ(count("close context 9"), 1);  // its data manager context ended with it
    // Opening a library keeps the timer method; closing one drops it and puts the mode at 1.
    EXPECT_FALSE(RTapp().timerMethod.isEmpty());
    APPEVrunNow(APPEVlibraryClosed);
    EXPECT_TRUE(RTapp().timerMethod.isEmpty());
    EXPECT_EQ(RTapp().mode, 1);
}

// A reported error runs the error event at once: the root object drops the work under way and
// the timer method, so a timer method that fails is not started again. Another report while one
// is shown sends no second event.
TEST_F(RootTest, AReportedErrorDropsTheWorkAndTheTimerMethod)
{
    // Joins error reporting to the application events. Without it the report would not reach the
    // root, which is what drops the work.
    setKernelServices(&SVCservices::events, SVCevents{.sendErrorEvent = APPEVsendErrorEvent});
    int nested = 0;
    // Reports a second error while the first is being shown. The nested report must return without
    // showing a message, or this callback would call itself without end; nested ends at 1 because
    // it was entered once.
    setKernelServices(&SVCservices::windows, SVCwindows{.showMessage = [&](const strxxx&) {
                          ERRreportNoLocation(false, 1202);
                          ++nested;
                      }});
    RTmethodRecord timer;
    timer.classRef.library = this;
    timer.methodId = 7;
    timer.interval = 1;
    RTsetTimerMethod(timer);
    // An interval of 1 is 60 ticks, so 61 make the timer due.
    tick(61);
    APPEVrunNow(APPEVperiodic);
    ASSERT_EQ(count("call 7"), 1);
    // The first call must be over, or the root would hold back the next one for that reason and
    // the last count would prove nothing about the dropped method.
    finishCalls();

    EXPECT_EQ(ERRreportNoLocation(false, 1202), 101202) << "the error is still the method's";
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(count("discard main"), 1);
    EXPECT_TRUE(RTapp().timerMethod.isEmpty());
    EXPECT_EQ(log.back(), "timer off");
    tick(700);
    APPEVrunNow(APPEVperiodic);
    EXPECT_EQ(count("call 7"), 1);
    // TearDown does not reset these two services, and showMessage refers to a local of this test,
    // so they are emptied here.
    setKernelServices(&SVCservices::events, SVCevents{});
    setKernelServices(&SVCservices::windows, SVCwindows{});
    RTsetErrCode(0, nullptr);
}

TEST_F(RootTest, AnApplicationEventGoesToTheShellAndTheRootInItsOrder)
{
    std::vector<std::string> order;
    SVCappEvents hooks;
    // Windows are plain numbers in this test: 1 is live, and anything else is not.
    hooks.isLiveTopWindow = [](void* w) { return w == reinterpret_cast<void*>(1); };
    hooks.windowEvent = [&](qappevent&, qevent*&) { order.push_back("window"); };
    hooks.menuEvent = [&](qappevent&, qevent*&) { order.push_back("menu"); };
    // Code 60 leaves a follow-up event in result. It has code 61, for which the shell leaves
    // nothing, so the chain ends after one step.
    hooks.shellEvent = [&](qappevent& e, qevent*& result) {
        order.push_back("shell " + std::to_string(e.code));
        if (e.code == 60)
            EVTassignOwned(result, new qappevent(61, nullptr));
    };
    hooks.fieldEvent = [&](qappevent& e, int32_t, bool) { order.push_back("field " + std::to_string(e.code)); };
    setKernelServices(&SVCservices::appEvents, hooks);
    setKernelServices(&SVCservices::root, [this, &order] {
        SVCroot r = rootFakes();
        r.setLibraryOption = [&](int32_t) {};
        r.resetStandardMenus = [&] { order.push_back("root"); };  // what the root does at code 36
        return r;
    }());

    auto* first = new qappevent(36, reinterpret_cast<void*>(1));
    first->run();
    EXPECT_EQ(order, (std::vector<std::string>{"window", "menu", "root", "shell 36"}));
    order.clear();
    auto* shellFirst = new qappevent(36, nullptr);
    // With this set the shell comes before the root. The event has no window, so the window hook
    // is not called either.
    shellFirst->shellFirst = 1;
    shellFirst->run();
    EXPECT_EQ(order, (std::vector<std::string>{"menu", "shell 36", "root"}));
    order.clear();
    (new qappevent(36, reinterpret_cast<void*>(2)))->run();  // not a live top window
    (new qappevent(0, nullptr))->run();
    // Neither event reaches a hook: the first names a window that is not live, and the second has
    // code 0.
    EXPECT_TRUE(order.empty());
    (new qappevent(APPEVkey, nullptr))->run();
    // A key event goes to the field hook and passes by the window, menu and shell.
    EXPECT_EQ(order, (std::vector<std::string>{"field 3"}));
    order.clear();
    (new qappevent(60, nullptr))->run();  // a follow-up left by the shell runs next
    EXPECT_EQ(order, (std::vector<std::string>{"menu", "shell 60", "menu", "shell 61"}));
}

TEST(RootPrint, DestinationRowsFollowTheirNames)
{
    // The arguments are the old names, the old rows and the new names. Each new name takes the row
    // its old position held: File was third, so f comes first. Clipboard had no row and gets an
    // empty one, and the row of Gone is dropped.
    std::vector<std::string> rows = RTrealignRows({"Printer", "Screen", "File", "Gone"}, {"p", "s", "f", "g"},
                                                  {"File", "Printer", "Clipboard", "Screen"});
    EXPECT_EQ(rows, (std::vector<std::string>{"f", "p", "", "s"}));
}

TEST(RootPrint, PrintSettingsSurviveARunWithDestinationsInAnotherOrder)
{
    APPregisterLayers();
    int err = 0;
    REStextModule* module = RESopenModule(ZV_TEXT_MODULE, err);
    ASSERT_NE(module, nullptr);
    RESsetTextModule(module);
    const char* t = std::getenv("ZV_TEST_TMP");
    // The process id in the name keeps test programs that run at the same time out of each other's
    // folder.
    fs::path folder = fs::path(t ? t : "/tmp") / ("rootprint-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    FILEsetProgramFolder(folder.string());

    // Plays the settings held by the print layer. The services below refer to it and to names, so
    // a later assignment to either is what the root then sees.
    RTprintSettings current;
    std::vector<std::string> names = {"Printer", "Screen", "File"};
    SVCprint print;
    print.getSettings = [&](RTprintSettings& out) { out = current; };
    print.setSettings = [&](const RTprintSettings& s) { current = s; };
    print.destinationNames = [&] { return names; };
    setKernelServices(&SVCservices::print, print);

    ASSERT_EQ(CFGload(), 0);
    current.value1001 = 12;
    current.value1003 = -2;
    current.flags = 4 | 1;
    current.rows = {"printer row", "screen row", "file row"};
    current.text1013.set("header", STRtagOs);
    RTsavePrintSettings();
    CFGclose();

    // Emptied between the two runs, so the values found below must have come from the saved
    // configuration.
    current = RTprintSettings{};
    names = {"File", "Printer", "Screen"};  // registered in another order in the next run
    ASSERT_EQ(CFGload(), 0);
    RTloadPrintSettings();
    EXPECT_EQ(current.value1001, 12);
    EXPECT_EQ(current.value1003, -2);
    EXPECT_EQ(current.flags, 4);  // bit 2 is what is kept
    // Rows were saved with the names of their destinations and are matched by name on loading. By
    // position, the printer's row would have gone to File.
    EXPECT_EQ(current.rows, (std::vector<std::string>{"file row", "printer row", "screen row"}));
    EXPECT_EQ(current.text1013.compare("header", STRtagOs), 0);
    CFGclose();

    // The print services refer to locals of this test, so they must be gone before it returns.
    SVCsetServices(SVCservices{});  // the other tests see no layer above the kernel
    FILEsetProgramFolder("");
    fs::remove_all(folder);
    // The module is taken out of use before it is closed, so no text is looked up in a closed
    // module.
    RESsetTextModule(nullptr);
    RESclose(module);
}

}  // namespace
