// Windows of entry fields beside GTK 3, on one private Xvfb. Two jobs are timed on both sides:
//   open    a window of 200 entry fields (8 columns of 25), each bound to a variable the window's
//           construction fills ("Value n", the first left empty), opened by a method and shown
//           until its first paint is on the X server; GTK: a window of 200 GtkEntry in a grid
//           with the same texts, shown until its first paint is on the X server;
//   typing  10,000 key presses (a to z over and over) sent through the XTEST extension of that
//           X server into the window's first field, until the field shows them all and the X
//           server has the pixels.
// The GTK side runs in a child process (bench/windows/gtkpeer.cpp) so that each side's resident
// memory after opening is its own. Opens alternate between the two sides, as do the typing
// turns, so that a busy machine slows both alike; each side keeps its best turn. Prints a table
// and
//     ratio open VALUE, ratio typing VALUE, ratio memory VALUE   (zarvo / GTK)
// Without Xvfb it says so and measures nothing. ZV_BENCH_KEYS sets the number of key presses.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "bench/common.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/queue.h"
#include "core/services.h"
#include "core/textmodule.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "exec/methodcall.h"
#include "fields/entry.h"
#include "fields/field.h"
#include "fields/names.h"
#include "fields/tree.h"
#include "libbuild/libsource.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "os/clock.h"
#include "os/display.h"
#include "os/input.h"
#include "os/message.h"
#include "os/tests/xvfb.h"
#include "os/window.h"
#include "os/x11display.h"
#include "platform/appinit.h"
#include "platform/gdi.h"
#include "platform/mainloop.h"
#include "platform/services.h"
#include "platform/shell.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int fieldCount = 200, columns = 8;
// The GTK entries come out 114 x 34 pixels in the default theme: the fields take the same room.
constexpr int pitchX = 114, pitchY = 34, fieldW = 110, fieldH = 30;
constexpr int openTurns = 10, typingTurns = 3;

using clockType = std::chrono::steady_clock;

double msSince(clockType::time_point start)
{
    return std::chrono::duration<double, std::milli>(clockType::now() - start).count();
}

long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

fs::path scratch;  // the folder of the benchmark's library while it exists

[[noreturn]] void fail(const std::string& why)
{
    if (!scratch.empty()) {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }
    std::fprintf(stderr, "bench_windows: %s\n", why.c_str());
    std::exit(2);
}

// ---- the library: a window class of 200 bound entry fields, and a code class that opens and
// closes it

std::string windowClass()
{
    std::ostringstream s;
    s << "class wBench\nkind window\ntitle Entries\n";
    s << "property 403 " << (fieldCount / columns) * pitchY + 4 << "\n";
    s << "property 404 " << columns * pitchX + 4 << "\n";
    s << "instancevar iV1 character 100000\n";
    for (int i = 2; i <= fieldCount; ++i)
        s << "instancevar iV" << i << " character 30\n";
    s << "method $construct\n";
    for (int i = 2; i <= fieldCount; ++i)
        s << "  Calculate iV" << i << " as 'Value " << i << "'\n";
    for (int i = 0; i < fieldCount; ++i) {
        s << "field 0 eV" << i + 1 << " " << 2 + (i / columns) * pitchY << " " << 2 + (i % columns) * pitchX << " "
          << fieldH << " " << fieldW << "\n";
        s << "data iV" << i + 1 << "\n";
    }
    return s.str();
}

const char* codeClass = R"(class Bench
kind code
method openIt
  Open window wBench/0/0
method closeIt
  Close window wBench
)";

const char* taskClass = R"(class Main
kind task
startup
method $construct
  Quit method
)";

// ---- the program side: its display, its loop and its library

// One step of the program's main loop, without its wait; false when there was nothing to do.
bool loopStep()
{
    const PLATservices& p = PLATserviceTable();
    if (SVCask(p.windows.freeDeferred, false))
        return true;
    if (EVTmainQueue()->isReady()) {
        EVTmainQueue()->process();
        return true;
    }
    if (SVCask(p.exec.mainContextReady, false)) {
        SVCtell(p.exec.runMainContext);
        return true;
    }
    if (SVCask(p.fields.deferredWork, false))
        return true;
    return APPmessageStep(false, false) != nullptr;
}

// Runs the loop until nothing is left to do and what was painted is on the X server.
void settle()
{
    while (loopStep()) {
    }
    os::x11RoundTrip();
    // Events the server sent meanwhile (exposures, focus) get their turn too.
    while (loopStep()) {
    }
}

// Runs the loop (waiting for input when idle) until done() holds; false after the time given.
template <class Done>
bool loopUntil(Done done, int ms)
{
    uint64_t end = os::clockMs() + uint64_t(ms);
    while (!done()) {
        if (os::clockMs() >= end)
            return false;
        if (!loopStep())
            os::msgWait(int32_t(std::min<uint64_t>(end - os::clockMs(), 50)));
    }
    return true;
}

struct Program {
    tqappfile* library = nullptr;
    int32_t codeNumber = 0;

    void start(const std::string& display)
    {
        std::string why;
        if (!os::x11Open(display.c_str(), why))
            fail("cannot open the X display: " + why);
        if (!EVTmainQueue())
            EVTcreateMainQueue();
        appshell shell;
        if (APPregisterClasses(shell) != 0)
            fail("the window classes do not register");
        os::ClassInfo c;
        c.name = "ZvBenchFrame";
        c.proc = os::winDefProc;
        os::classRegister(c);
        os::CreateInfo ci;
        ci.className = "ZvBenchFrame";
        ci.style = os::ws::popup | os::ws::visible;
        ci.width = columns * pitchX + 40;
        ci.height = (fieldCount / columns) * pitchY + 40;
        os::Win frame = os::winCreate(ci);
        APPshell().frame = frame;
        os::activeSet(frame);
        GDI_init(nullptr, nullptr, 0, nullptr);
        WND_init(nullptr, nullptr, frame);
        FLDresetGlobals();

        scratch = fs::temp_directory_path() / ("zv-bench-windows-" + std::to_string(::getpid()));
        fs::create_directories(scratch);
        std::vector<LSclass> classes(3);
        LSerror error;
        if (!LSparseClass("wBench.cls", windowClass(), classes[0], error) ||
            !LSparseClass("Bench.cls", codeClass, classes[1], error) ||
            !LSparseClass("Main.cls", taskClass, classes[2], error))
            fail("the class sources: " + error.text());
        std::string file = (scratch / "bench.lbs").string();
        if (LSbuildLibrary(classes, file, error) != 0)
            fail("the library: " + error.text());
        LIBopenOptions options;
        if (int e = APPopenLibrary(library, str255(file.c_str(), STRtagOs), FILEfolder(), options))
            fail("the library does not open: error " + std::to_string(e));
        int kind = 0;
        if (!library->findClassByName(str255("Bench", STRtagInternal), codeNumber, kind, true, true))
            fail("no class Bench");
        libfile::start(library, true, 0, nullptr, 0);
        if (!loopUntil([] { return os::x11WindowOf(APPshell().frame) != 0; }, 5000))
            fail("the frame has no X window");
        settle();
    }

    void stop()
    {
        XWNDcloseAll();
        XWNDfreePending();
        APPcloseAllLibraries(true, true);
        os::displayStop();
        fs::remove_all(scratch);
        scratch.clear();
    }

    // Queues a call of a method of the code class at the head of the main context.
    void call(const char* method)
    {
        int error = 0;
        INSTFMT format(library, codeNumber, error);
        bool parens = false;
        if (error || !format.selectMethodByNameValue(0, str255(method, STRtagInternal), 0, &parens))
            fail(std::string("no method ") + method);
        CTXmain()->pushHead(methodcall::initForClass(library, codeNumber, 0, int16_t(format.method())));
    }

    // The entry field of that name in the open window; null when it is not open.
    static flded* entry(const char* name)
    {
        for (xwnd* o = XWNDtopWindow(); o; o = o->next) {
            fldbasic* w = FLDisField(o->rootField) ? o->rootField : nullptr;
            for (fldbasic* f = w ? w->firstChild : nullptr; f; f = f->nextSibling)
                if (FLDgetName(w, f) == name)
                    return FLDasEntry(f);
        }
        return nullptr;
    }

    // Opens the window and shows its first paint: the milliseconds it took.
    double open()
    {
        auto start = clockType::now();
        call("openIt");
        settle();
        double ms = msSince(start);
        if (!entry("eV1") || entry("eV200")->str() != "Value 200")
            fail("the window did not open with its values");
        return ms;
    }

    // What the X server shows of the frame, and whether it is still the same after the loop has
    // had a while more: a first paint that was not yet whole would be timed too short.
    static void checkWhole()
    {
        os::SurfaceRef shown = os::x11WindowPicture(APPshell().frame);
        loopUntil([] { return false; }, 300);
        os::x11RoundTrip();
        os::SurfaceRef later = os::x11WindowPicture(APPshell().frame);
        if (!shown || !later || shown->width() != later->width() || shown->height() != later->height())
            fail("no picture of the window");
        std::vector<os::Pixel> colours;
        for (int32_t y = 0; y < shown->height(); ++y)
            for (int32_t x = 0; x < shown->width(); ++x) {
                if (shown->row(y)[x] != later->row(y)[x])
                    fail("the window was not wholly painted when its first paint was timed");
                if (colours.size() < 3 && std::find(colours.begin(), colours.end(), shown->row(y)[x]) == colours.end())
                    colours.push_back(shown->row(y)[x]);
            }
        if (colours.size() < 3)
            fail("the X server shows an empty window");
    }

    void close()
    {
        call("closeIt");
        settle();
        if (entry("eV1"))
            fail("the window did not close");
    }
};

// ---- the GTK side: a child process spoken to through two pipes

struct Peer {
    pid_t pid = -1;
    int in = -1, out = -1;  // its stdin, its stdout
    std::string buffered;

    void start(const std::string& display)
    {
        int toPeer[2], fromPeer[2];
        if (pipe2(toPeer, O_CLOEXEC) != 0 || pipe2(fromPeer, O_CLOEXEC) != 0)
            fail("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toPeer[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromPeer[1], 1);
        // The toolkit's own settings in memory and no accessibility bus: there is no desktop
        // session on a private X server, and waiting for one would be timed. In a sanitizer
        // build the font library's caches, which it keeps to the end on purpose, are no leak.
        std::vector<std::string> env = {"DISPLAY=" + display, "GDK_BACKEND=x11", "NO_AT_BRIDGE=1",
                                        "GSETTINGS_BACKEND=memory", "ASAN_OPTIONS=detect_leaks=0"};
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            std::string name = v.substr(0, v.find('=') + 1);
            if (std::none_of(env.begin(), env.end(), [&](const std::string& set) { return set.rfind(name, 0) == 0; }))
                env.push_back(v);
        }
        std::vector<char*> envp;
        for (std::string& v : env)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string program = ZV_GTK_PEER;
        char* argv[] = {program.data(), nullptr};
        int e = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(toPeer[0]);
        ::close(fromPeer[1]);
        if (e != 0)
            fail("the GTK peer " + program + " does not start");
        in = toPeer[1];
        out = fromPeer[0];
    }

    void send(const std::string& line)
    {
        std::string l = line + "\n";
        if (::write(in, l.data(), l.size()) != ssize_t(l.size()))
            fail("the GTK peer does not take commands");
    }

    // The peer's next line; the benchmark ends when none comes within a minute.
    std::string reply()
    {
        uint64_t end = os::clockMs() + 60000;
        for (;;) {
            if (size_t nl = buffered.find('\n'); nl != std::string::npos) {
                std::string line = buffered.substr(0, nl);
                buffered.erase(0, nl + 1);
                return line;
            }
            uint64_t now = os::clockMs();
            pollfd p{out, POLLIN, 0};
            char buf[256];
            ssize_t n = 0;
            if (now >= end || ::poll(&p, 1, int(end - now)) <= 0 || (n = ::read(out, buf, sizeof buf)) <= 0)
                fail("the GTK peer does not answer");
            buffered.append(buf, size_t(n));
        }
    }

    void stop()
    {
        if (pid <= 0)
            return;
        send("quit");
        ::close(in);
        ::close(out);
        int status;
        waitpid(pid, &status, 0);
        pid = -1;
    }
};

// ---- the person at the keyboard: a connection of its own to the X server

struct Keyboard {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    std::vector<uint8_t> letters;  // the key codes of a to z

    void start(const std::string& display)
    {
        c = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(c))
            fail("the keyboard's connection to the X server fails");
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const xcb_setup_t* setup = xcb_get_setup(c);
        uint8_t firstCode = setup->min_keycode;
        uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
        xcb_get_keyboard_mapping_reply_t* map =
            xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, firstCode, count), nullptr);
        if (!map)
            fail("no keyboard mapping");
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        for (uint32_t sym = 'a'; sym <= 'z'; ++sym)
            for (int k = 0; k < count; ++k)
                if (syms[k * map->keysyms_per_keycode] == sym) {
                    letters.push_back(uint8_t(firstCode + k));
                    break;
                }
        free(map);
        if (letters.size() != 26)
            fail("the keyboard has no key for every letter");
    }

    void click(int x, int y)
    {
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(x), int16_t(y), 0);
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
        // There is no desktop to give the clicked window the keyboard: the keys go where the
        // pointer is.
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
        sync();
    }

    // Waits until the X server has taken what was sent.
    void sync() { free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

    // Presses and releases count letter keys, on a thread of its own, as a person types while
    // the program works.
    std::thread type(long count)
    {
        return std::thread([this, count] {
            for (long i = 0; i < count; ++i) {
                uint8_t code = letters[size_t(i) % letters.size()];
                xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, root, 0, 0, 0);
                xcb_test_fake_input(c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, root, 0, 0, 0);
            }
            xcb_flush(c);
        });
    }

    void stop()
    {
        if (c)
            xcb_disconnect(c);
        c = nullptr;
    }
};

std::string typedText(long count)
{
    std::string s;
    for (long i = 0; i < count; ++i)
        s += char('a' + i % 26);
    return s;
}

}  // namespace

int main()
{
    const char* keysSetting = std::getenv("ZV_BENCH_KEYS");
    const long keys = keysSetting && std::atol(keysSetting) > 0 ? std::atol(keysSetting) : 10000;

    xtest::PrivateXServer server;
    std::string why;
    if (!server.start(1920, 1080, why)) {
        std::printf("no private X server (%s): nothing to measure\n", why.c_str());
        return 0;
    }
    int error = 0;
    REStextModule* module = RESopenModule(ZV_TEXT_MODULE, error);
    if (!module)
        fail("the text module " + std::string(ZV_TEXT_MODULE) + " cannot be opened");
    RESsetTextModule(module);
    LOCloadChars();
    ERRsetFatalHandler([](int number) {
        std::fprintf(stderr, "fatal error %d\n", number);
        std::_Exit(2);
    });
    APPregisterLayers();
    CTXcreateMain();
    if (DMstart() != 0)
        fail("the data manager cannot start");

    Keyboard keyboard;
    keyboard.start(server.display());
    Program program;
    program.start(server.display());
    Peer peer;
    peer.start(server.display());

    // Opening, in alternating turns; each side's memory is read after its first open.
    double openOurs = 1e300, openPeer = 1e300, firstOurs = 0, firstPeer = 0;
    long memoryOurs = 0, memoryPeer = 0;
    int peerX = 0, peerY = 0;
    for (int turn = 0; turn < openTurns; ++turn) {
        double ms = program.open();
        openOurs = std::min(openOurs, ms);
        if (turn == 0) {
            firstOurs = ms;
            memoryOurs = residentKb();
            Program::checkWhole();
        }
        program.close();
        peer.send("open");
        std::istringstream answer(peer.reply());
        std::string word;
        long us = 0, kb = 0;
        answer >> word >> us >> kb >> peerX >> peerY;
        if (word != "opened")
            fail("the GTK peer did not open its window");
        openPeer = std::min(openPeer, us / 1000.0);
        if (turn == 0) {
            memoryPeer = kb;
            firstPeer = us / 1000.0;
        }
        peer.send("close");
        if (peer.reply() != "closed")
            fail("the GTK peer did not close its window");
    }

    // Typing, in alternating turns, each into a window just opened.
    double typingOurs = 1e300, typingPeer = 1e300;
    const std::string expected = typedText(keys);
    for (int turn = 0; turn < typingTurns; ++turn) {
        program.open();
        flded* field = Program::entry("eV1");
        qpoint p{fieldW / 2, fieldH / 2};
        WNDmapWindowPoint(FLDgetHwnd(field), 0, &p);
        keyboard.click(p.x, p.y);
        if (!loopUntil([&] { return FLDglobals().focus == field; }, 5000))
            fail("the first field does not take the focus");
        settle();
        auto start = clockType::now();
        std::thread typist = keyboard.type(keys);
        bool done = loopUntil([&] { return field->length() >= keys; }, 120000);
        settle();
        double ms = msSince(start);
        typist.join();
        if (!done || field->str() != expected)
            fail("the field holds " + std::to_string(field->str().size()) + " characters, not the " +
                 std::to_string(keys) + " typed");
        typingOurs = std::min(typingOurs, ms);
        program.close();

        peer.send("open");
        peer.reply();
        keyboard.click(peerX, peerY);
        peer.send("type " + std::to_string(keys));
        if (peer.reply() != "ready")
            fail("the GTK entry does not take the focus");
        start = clockType::now();
        typist = keyboard.type(keys);
        std::string typed = peer.reply();
        ms = msSince(start);
        typist.join();
        if (typed != "typed " + std::to_string(keys))
            fail("the GTK entry answers \"" + typed + "\"");
        typingPeer = std::min(typingPeer, ms);
        peer.send("close");
        peer.reply();
    }

    std::string typingLabel = std::to_string(keys) + " key presses until painted (ms)";
    bench::printFigures("200 bound entry fields on one Xvfb",
                        {{"open the window, first paint (ms)", "open", openOurs, openPeer},
                         {typingLabel.c_str(), "typing", typingOurs, typingPeer},
                         {"resident memory after opening (MB)", "memory", memoryOurs / 1024.0, memoryPeer / 1024.0}});
    std::printf("(the first open of each side, caches cold: zarvo %.1f ms, GTK %.1f ms)\n", firstOurs, firstPeer);

    peer.stop();
    keyboard.stop();
    program.stop();
    DMstop();
    CTXdeleteMain();
    RESsetTextModule(nullptr);
    RESclose(module);
    return 0;
}
