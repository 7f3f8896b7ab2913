// The program as a process: "zarvo /SVR" runs until a signal asks it to end and then ends as a
// quit would; a second start hands its file to the running program and ends at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <xcb/xcb.h>

#include "app/startup.h"
#include "core/file.h"
#include "core/strings.h"
#include "core/textmodule.h"
#include "datafile/datafile.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/transaction.h"
#include "os/clock.h"
#include "os/instance.h"
#include "os/message.h"
#include "os/tests/xvfb.h"
#include "os/window.h"
#include "platform/appinit.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "platform/shell.h"
#include "values/fldval.h"

// Runs the built program as a child process in a scratch folder and judges it from outside: by its
// exit status, the settings it leaves behind, its data file and its windows on an X server. The
// base fixture points both this process and the child at that folder, so settings written by one
// can be read by the other; a derived fixture adds a private X server. A typical test writes
// settings, starts the child, polls until the stored "HWND" shows it is up, sends a signal or
// message, and waits for the exit. The environment has to be set before a start, because the child
// gets its copy then.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each test gets a fresh folder and its own child processes. A test that calls start() must also
// collect that process, through waitExit() or waitpid(), before TearDown removes the folder.
class ProgramTest : public ::testing::Test {
protected:
    // The process number in root keeps test binaries running at the same time apart. Tests within
    // one binary reuse the same path one after the other.
    fs::path root, folder;
    // One entry per setEnv() call, with the value the variable had just before it; "\x01" stands
    // for a variable that was not set, which differs from one set to an empty text.
    std::vector<std::pair<std::string, std::string>> savedEnv;

    void SetUp() override
    {
        const char* t = std::getenv("ZV_TEST_TMP");
        root = fs::path(t ? t : "/tmp") / ("program-" + std::to_string(::getpid()));
        // Process numbers come round again, so a run that was cut short may have left a folder of
        // this name.
        fs::remove_all(root);
        folder = root / "program";
        fs::create_directories(folder);
        fs::create_directories(root / "run");
        // Mode 0700, which the XDG base directory rules require of a runtime directory.
        fs::permissions(root / "run", fs::perms::owner_all);
        // The program in a folder of its own (its configuration file goes there), with its texts.
        std::error_code linkError;
        // A link cannot cross file systems, for example when the temporary folder is a mount of
        // its own. The error code keeps that from throwing, and the copy takes over.
        fs::create_hard_link(ZV_PROGRAM, folder / "zarvo", linkError);
        if (linkError)
            fs::copy_file(ZV_PROGRAM, folder / "zarvo");
        fs::create_symlink(ZV_TEXT_MODULE, folder / "zarvodat.so");
        setEnv("XDG_CONFIG_HOME", (root / "config").string());
        setEnv("XDG_STATE_HOME", (root / "state").string());
        setEnv("XDG_RUNTIME_DIR", (root / "run").string());
        setEnv("ZARVO_DISPLAY", "headless");
        APPregisterLayers();
        int err = 0;
        module = RESopenModule(ZV_TEXT_MODULE, err);
        // When this fails, gtest skips the test's body but still runs TearDown.
        ASSERT_NE(module, nullptr);
        RESsetTextModule(module);
        FILEsetProgramFolder(folder.string());
        APPstartupRecord r;
        r.programPath = (folder / "zarvo").string();
        r.version = ZARVO_VERSION;
        APPsetStartupRecord(r);
        // The folder path is the same for each test while its content is new, so settings
        // remembered from the test before must not be used.
        INIresetCache();
    }
    void TearDown() override
    {
        os::instanceStopListening();
        // Unset before the close, so that the text functions are not left with a pointer to a
        // closed module.
        RESsetTextModule(nullptr);
        RESclose(module);
        FILEsetProgramFolder("");
        for (auto& [name, value] : savedEnv)
            if (value == "\x01")
                ::unsetenv(name.c_str());
            else
                ::setenv(name.c_str(), value.c_str(), 1);
        fs::remove_all(root);
    }

    // Changes this process's environment, which start() passes on; a child that is already running
    // does not see the change.
    void setEnv(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        // The old value is copied before setenv() runs, since that call may invalidate the pointer
        // getenv() gave.
        savedEnv.emplace_back(name, old ? old : "\x01");
        ::setenv(name, value.c_str(), 1);
    }

    // Returns without waiting for the program. An empty workFolder leaves the child in this
    // process's current folder.
    pid_t start(const std::vector<std::string>& args, const fs::path& workFolder = fs::path())
    {
        std::vector<char*> argv;
        std::string program = (folder / "zarvo").string();
        argv.push_back(program.data());
        // The argument array needs writable characters, so it points into these copies. The vector
        // must not change after the pointers are taken.
        std::vector<std::string> copies = args;
        for (std::string& a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        // The change of folder happens in the child alone, so relative paths in this process keep
        // their meaning.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!workFolder.empty())
            posix_spawn_file_actions_addchdir_np(&actions, workFolder.c_str());
        EXPECT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // The exit status, or -1000 when the process did not end within the time.
    static int waitExit(pid_t pid, std::chrono::seconds limit)
    {
        // The steady clock makes the limit independent of changes to the system time.
        auto until = std::chrono::steady_clock::now() + limit;
        for (;;) {
            int status = 0;
            // WNOHANG returns 0 while the child still runs, which lets the loop look at the limit.
            pid_t r = ::waitpid(pid, &status, WNOHANG);
            // An exit gives 0 to 255 and a death by signal 1000 plus its number, so the two cannot
            // be mixed up: a child that SIGTERM (15) killed outright gives 1015, not the 0 of an
            // orderly end.
            if (r == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            // The child is killed and collected, so that it neither runs on into the next test nor
            // stays as a zombie. SIGKILL cannot be caught, so the blocking wait ends.
            if (std::chrono::steady_clock::now() > until) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return -1000;
            }
            std::this_thread::sleep_for(20ms);
        }
    }

    static std::string setting(const char* name)
    {
        // A failed lookup gives "(none)", which keeps it apart from an entry that is there but
        // empty.
        std::string value;
        return INIgetString(INIgeneral, name, value, 256, true) ? value : "(none)";
    }

    // Waits until the running program has stored its frame in "HWND" (its loop is about to run).
    static bool waitRunning(const std::string& notThis = "0")
    {
        // 1500 rounds of 20 ms allow about 30 seconds.
        for (int i = 0; i < 1500; ++i) {
            std::string h = setting("HWND");
            // "(none)" is the state before any start, "0" what an orderly end leaves, and notThis
            // a value the test itself planted. Anything else was stored by the new process.
            if (h != "(none)" && h != "0" && h != notThis)
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    REStextModule* module = nullptr;
};

// The records of the counter example's data file as the data file engine reads them, in the order
// of the run numbers' index: each as "number: note".
std::vector<std::string> counterRecords(const fs::path& file)
{
    // Failures are returned as lines of the list too, so the caller's comparison fails and prints
    // the reason.
    std::vector<std::string> out;
    dmresolver* dm = nullptr;
    if (DMattachDataManager(dm) != 0)
        return {"no data manager"};
    dmdatafile* f = nullptr;
    if (int e = DMopenDataFileObject(dm, f, str255(file.c_str(), STRtagOs), FILEfolder(), false, true, 0, nullptr)) {
        DMdetachDataManager(dm);
        return {"open failed " + std::to_string(e)};
    }
    {
        // The inner block ends the transaction object's life before the file and the data manager
        // it refers to are released.
        dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
        TRANSbegin(t);
        // The class object is made from the data file's class table (nothing is created).
        dmfileclass* runs = DMclassByName(*f, t, str255("Runs", STRtagInternal), true, false);
        dmbuffer* b = runs ? DMmakeClassBuffer(*runs, t) : nullptr;
        if (!runs)
            out.push_back("no file class Runs");
        dmindex* byNumber = nullptr;
        // Column 1 holds the run number. Walking its index gives the records in number order,
        // whatever their order in the file.
        for (dmindex* ix = runs ? runs->indexes : nullptr; ix; ix = ix->next)
            if (ix->column == 1)
                byNumber = ix;
        DMindexEntry* entry = b && byNumber ? b->findIndexEntry(byNumber->number) : nullptr;
        if (runs && !entry)
            out.push_back("no index on the run number");
        // Without an index entry r starts at -1 and the loop is skipped. The limit of ten lines
        // ends the walk even if the search kept finding records.
        for (int r = entry ? DMindexSearch(DMsearchFirst, t, *b, *entry, nullptr, 0, false) : -1;
             r == 0 && out.size() < 10; r = DMindexSearch(DMsearchNext, t, *b, *entry, nullptr, 0, false)) {
            str255 note;
            b->getFieldVal(3, false)->getChar(note);
            out.push_back(std::to_string(b->getLong(1)) + ": " +
                          std::string(reinterpret_cast<const char*>(note.chars()), size_t(note.length())));
        }
        // The buffer was made for this transaction, so it goes before the transaction ends.
        delete b;
        TRANSend(t, false, false, false);
    }
    DMremoveOpenFile(f, false);
    DMdetachDataManager(dm);
    return out;
}

// The way to try the system: the counter example, built by the library builder and run twice in
// one folder, adds one record per run to its data file and ends the program each time.
TEST_F(ProgramTest, TheCounterExampleAddsOneRecordPerRun)
{
    // The blank in the folder's name is why the paths in the build command stand in single quotes.
    fs::path work = root / "counter run";
    fs::create_directories(work);
    std::string build = std::string(ZV_LIBRARY_BUILDER) + " '" + ZV_EXAMPLES + "/counter' '" +
                        (work / "counter.lbs").string() + "' 2>&1";
    ASSERT_EQ(std::system(build.c_str()), 0) << build;
    for (int run = 1; run <= 2; ++run) {
        // The library is named without a folder, so it is found only because the child starts in
        // work; the data file is expected there too.
        pid_t pid = start({"/SVR", "counter.lbs"}, work);
        ASSERT_EQ(waitExit(pid, 120s), 0) << "run " << run;
        ASSERT_TRUE(fs::exists(work / "counter.df1")) << "run " << run;
    }
    // What the runs showed: server mode writes its messages to the event log.
    std::ifstream log(root / "state" / "zarvo" / "events.log");
    std::string shown((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The second note proves that the data file was kept between the runs: a second run that began
    // a new file would leave one record, with 0 earlier runs.
    EXPECT_EQ(counterRecords(work / "counter.df1"),
              (std::vector<std::string>{"1: run 1 after 0 earlier runs", "2: run 2 after 1 earlier runs"}))
        << shown;
}

TEST_F(ProgramTest, ServerModeRunsUntilASignalAndEndsAsAQuitWould)
{
    INIputString(INIgeneral, "SingleInstance", "1", true);
    for (int signal : {SIGTERM, SIGINT}) {
        // Emptied in each round, so that a placement found afterwards was saved by this round's
        // process. "HWND" needs no such reset, as the round before must have left it at "0".
        INIputString(INIgeneral, "WindowPos", "", true);
        pid_t pid = start({"/SVR"});
        ASSERT_TRUE(waitRunning()) << "signal " << signal;
        struct stat before {};
        ASSERT_EQ(::stat((folder / "zarvo.cfg").c_str(), &before), 0);
        // "HWND" is stored shortly before the message loop runs; the pause lets the program get
        // into the loop before the signal comes.
        std::this_thread::sleep_for(200ms);
        ASSERT_EQ(::kill(pid, signal), 0);
        EXPECT_EQ(waitExit(pid, 60s), 0) << "signal " << signal;
        EXPECT_EQ(setting("HWND"), "0");
        EXPECT_NE(setting("WindowPos"), "") << "the placement is saved";
        struct stat after {};
        ASSERT_EQ(::stat((folder / "zarvo.cfg").c_str(), &after), 0);
        // A different inode number means that a new file took the old one's place; writing into
        // the existing file would keep the number and fail here.
        EXPECT_NE(after.st_ino, before.st_ino) << "the configuration is written again at the shut-down";
    }
}

TEST_F(ProgramTest, ASecondStartHandsItsFileToTheRunningProgram)
{
    // This process is the running program: its frame and its hand-over channel.
    os::clockUseTest(false);
    APPshell().programPath = (folder / "zarvo").string();
    ASSERT_EQ(APPregisterClasses(APPshell()), 0);
    os::CreateInfo ci;
    ci.className = "J4";
    ci.style = os::ws::overlappedWindow;
    ci.width = ci.height = 200;
    os::Win frame = os::winCreate(ci);
    APPshell().frame = frame;
    INIputString(INIgeneral, "SingleInstance", "1", true);
    SIfindInstance(frame, false);
    std::vector<std::string> opened;
    PLATservices p;
    // Stands in for opening a library and only notes the call. It refers to the local list opened,
    // so the table has to be replaced before the test returns.
    p.libraries.open = [&](const strxxx& path, bool withStartup) {
        str255 t(path);
        opened.push_back(std::string(t.cstring(STRtagOs)) + (withStartup ? " +start-up" : ""));
        return 0;
    };
    PLATsetServices(p);

    fs::path lib = root / "my data" / "sales.lbs";
    fs::create_directories(lib.parent_path());
    // One character is enough content, because the replaced open function never reads the file.
    std::ofstream(lib) << "x";
    pid_t second = start({"/SVR", lib.string()});
    int status = -1;
    // waitExit() would not do here: this process plays the running program and must go on
    // dispatching messages while the second one hands over its file.
    for (int i = 0; i < 3000 && status == -1; ++i) {
        os::msgWait(10);
        os::Msg m;
        while (os::msgPeek(m))
            os::msgDispatch(m);
        int s = 0;
        if (::waitpid(second, &s, WNOHANG) == second)
            status = WIFEXITED(s) ? WEXITSTATUS(s) : 1000;
    }
    EXPECT_EQ(status, 0);
    for (int i = 0; i < 50 && opened.empty(); ++i) {  // the post may still be queued
        os::Msg m;
        while (os::msgPeek(m))
            os::msgDispatch(m);
        std::this_thread::sleep_for(10ms);
    }
    // Comparing the whole list also proves that the file came once only, with its path unbroken at
    // the blank and with the start-up flag set.
    EXPECT_EQ(opened, std::vector<std::string>{lib.string() + " +start-up"});
    EXPECT_EQ(setting("HWND"), std::to_string(frame));  // the second start left it alone

    // A report file is not handed over: the second start still ends at once.
    fs::path report = root / "my data" / "sales.rep";
    std::ofstream(report) << "x";
    pid_t third = start({"/SVR", report.string()});
    status = -1;
    for (int i = 0; i < 3000 && status == -1; ++i) {
        os::msgWait(10);
        os::Msg m;
        while (os::msgPeek(m))
            os::msgDispatch(m);
        int s = 0;
        if (::waitpid(third, &s, WNOHANG) == third)
            status = WIFEXITED(s) ? WEXITSTATUS(s) : 1000;
    }
    EXPECT_EQ(status, 0);
    // The count is still the one from the library, so the report added nothing.
    EXPECT_EQ(opened.size(), 1u);

    SIfindInstance(0, false);
    os::winDestroy(frame);
    PLATsetServices(PLATservices{});
    os::Msg m;
    // Takes out what is still queued without dispatching it, so that the next test does not meet
    // messages for the destroyed frame.
    while (os::msgPeek(m))
        ;
}

TEST_F(ProgramTest, AStaleHwndDoesNotStopAStart)
{
    INIputString(INIgeneral, "SingleInstance", "1", true);
    INIputString(INIgeneral, "HWND", "12345", true);
    pid_t pid = start({"/SVR"});
    // Without the planted value as an argument the wait would succeed at once on "12345", before
    // the program had stored its own frame.
    ASSERT_TRUE(waitRunning("12345"));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(waitExit(pid, 60s), 0);
    EXPECT_EQ(setting("HWND"), "0");
}

// A library whose start-up task quits the program from a method it calls: the server-mode
// program, which otherwise runs until a signal, ends by itself, having closed down as a quit does.
TEST_F(ProgramTest, AStartUpTaskThatQuitsTheProgramEndsTheProcess)
{
    fs::path sources = root / "quitting";
    fs::create_directories(sources);
    std::ofstream(sources / "Startup.cls") << "class Startup\nkind task\nstartup\ntaskvar tRan integer\n"
                                              "method $construct\n  Calculate tRan as 1\n  Call method finish\n"
                                              "method finish\n  Quit program\n";
    fs::path library = root / "quitting.lbs";
    pid_t builder = 0;
    // Named variables, because the argument array points into their characters until the spawn. No
    // shell is involved, so the paths need no quoting.
    std::string tool = ZV_LIBRARY_BUILDER, from = sources.string(), to = library.string();
    char* builderArgs[] = {tool.data(), from.data(), to.data(), nullptr};
    ASSERT_EQ(::posix_spawn(&builder, tool.c_str(), nullptr, nullptr, builderArgs, environ), 0);
    ASSERT_EQ(waitExit(builder, 120s), 0);

    INIputString(INIgeneral, "WindowPos", "", true);
    pid_t pid = start({"/SVR", library.string()});
    // No signal is sent: if the quit did not work, the wait would run out and give -1000.
    EXPECT_EQ(waitExit(pid, 60s), 0) << "the program did not end by itself";
    EXPECT_EQ(setting("HWND"), "0");
    EXPECT_NE(setting("WindowPos"), "") << "the shut-down saved the placement";
}

// The program on an X display: its frame shows where it was last, the desktop's close request
// quits it as a quit would, and in server mode nothing shows.
class DisplayTest : public ProgramTest {
protected:
    xtest::PrivateXServer server;
    // Stays null when SetUp stops before connecting, which TearDown checks.
    xcb_connection_t* c = nullptr;
    // Hides the base fixture's folder of the same name in this class and its tests; the base's own
    // methods still use the folder.
    xcb_window_t root = 0;

    void SetUp() override
    {
        // Must come first, since it sets the display to "headless", which is replaced below.
        ProgramTest::SetUp();
        std::string why;
        // The skip leaves SetUp at once; TearDown still runs and cleans up what the base has made.
        if (!server.start(800, 600, why))
            GTEST_SKIP() << "no private X server: " << why;
        setEnv("DISPLAY", server.display());
        setEnv("ZARVO_DISPLAY", "x11");
        // xcb_connect() does not return null on failure; the error state of the connection has to
        // be asked for.
        c = xcb_connect(server.display().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(c));
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        INIputString(INIgeneral, "SingleInstance", "1", true);
    }
    void TearDown() override
    {
        // The connection is closed while its server still runs.
        if (c)
            xcb_disconnect(c);
        server.stop();
        ProgramTest::TearDown();
    }

    // The mapped top-level X window titled title, or 0.
    xcb_window_t findWindow(const std::string& title)
    {
        // Only direct children of the root are looked at, so the frame is found as long as no
        // window manager has put it inside a window of its own.
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
        xcb_window_t found = 0;
        if (!tree)
            return 0;
        xcb_window_t* kids = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            // The length counts units of four bytes, so up to 256 bytes of title are read. A title
            // stored with a type other than STRING comes back empty and does not match.
            auto* name = xcb_get_property_reply(
                c, xcb_get_property(c, 0, kids[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 64), nullptr);
            // A window may vanish after the list was taken. Its replies are then null, which the
            // test below allows for.
            auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, kids[i]), nullptr);
            if (name && attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                std::string(static_cast<const char*>(xcb_get_property_value(name)),
                            size_t(xcb_get_property_value_length(name))) == title)
                found = kids[i];
            // Replies belong to the caller and are released with free(), which accepts null.
            free(name);
            free(attributes);
        }
        // Released only now, because kids points into this reply.
        free(tree);
        return found;
    }

    xcb_window_t waitForWindow(const std::string& title)
    {
        // 500 rounds of 20 ms, about 10 seconds.
        for (int i = 0; i < 500; ++i) {
            if (xcb_window_t w = findWindow(title))
                return w;
            std::this_thread::sleep_for(20ms);
        }
        return 0;
    }

    xcb_atom_t atom(const char* name)
    {
        // The 0 asks the server to create the atom if it does not exist yet.
        auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        xcb_atom_t a = r ? r->atom : 0;
        free(r);
        return a;
    }
};

TEST_F(DisplayTest, TheFrameShowsWhereItWasAndTheDesktopsCloseRequestQuits)
{
    // The four numbers are left, top, right and bottom: the frame must appear at 100,80 with a
    // width of 600 - 100 = 500 and a height of 480 - 80 = 400.
    INIputString(INIgeneral, "WindowPos", "100,80,600,480", true);
    pid_t pid = start({});
    ASSERT_TRUE(waitRunning());
    // A stored "HWND" does not yet mean that the window is on the screen, so that is waited for
    // separately.
    xcb_window_t w = waitForWindow("Zarvo");
    ASSERT_NE(w, 0u);
    auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->x, 100);
    EXPECT_EQ(g->y, 80);
    EXPECT_EQ(g->width, 500);
    EXPECT_EQ(g->height, 400);
    free(g);

    // The message a window manager sends when the user closes a window: type WM_PROTOCOLS, with
    // WM_DELETE_WINDOW as the first of its 32-bit values.
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = atom("WM_PROTOCOLS");
    ev.data.data32[0] = atom("WM_DELETE_WINDOW");
    // With an empty event mask the server delivers the event to the client that created the
    // window, here the program.
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    // xcb keeps requests in a buffer; without the flush the event could stay there while
    // waitExit() runs out.
    xcb_flush(c);
    EXPECT_EQ(waitExit(pid, 60s), 0);
    // The frame was not moved, so the saved placement must equal the one it was given, with no
    // drift from one start to the next.
    EXPECT_EQ(setting("WindowPos"), "100,80,600,480");
    EXPECT_EQ(setting("HWND"), "0");
}

TEST_F(DisplayTest, InServerModeNothingShows)
{
    pid_t pid = start({"/SVR"});
    ASSERT_TRUE(waitRunning());
    // Gives a frame that is wrongly shown the time to appear; looking at once could miss it.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(findWindow("Zarvo"), 0u);
    ::kill(pid, SIGTERM);
    EXPECT_EQ(waitExit(pid, 60s), 0);
}

}  // namespace
