// The screen tests' harness: see screen.h.
#include "tests/screens/screen.h"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "os/tests/xvfb.h"

namespace screens {

namespace fs = std::filesystem;

namespace {

constexpr int screenWidth = 1024, screenHeight = 768;
constexpr int pollMs = 60;
constexpr int stopMs = 5000;
// Idle that long after the quit signal, or not ended that long after it: the program did not
// take it (its quit takes a tenth of a second, a second on a loaded machine).
constexpr int idleQuitMs = 300, busyQuitMs = 2000;
constexpr uint32_t keyAltL = 0xFFE9, keyShiftL = 0xFFE1;

uint64_t nowMs()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

bool isDark(uint32_t c) { return ((c >> 16) & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60; }

xcb_connection_t* conn(void* c) { return static_cast<xcb_connection_t*>(c); }

xcb_window_t rootOf(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// Runs a program and waits for it, with the given variables set; its exit code, or -1 when it
// could not run.
int runAndWait(const std::vector<std::string>& args, const std::string& output,
               const std::vector<std::pair<std::string, std::string>>& environment = {})
{
    pid_t pid = fork();
    if (pid == 0) {
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// ---- shots

int Shot::count(const Rect& r, uint32_t colour) const
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += at(x, y) == colour;
    return n;
}

int Shot::inked(const Rect& r) const
{
    constexpr uint32_t highlight = 0x0A246A;
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const uint32_t c = at(x, y) & 0xFFFFFFu;
            n += c != white && c != face && c != highlight;
        }
    return n;
}

int Shot::dark(const Rect& r) const
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += isDark(at(x, y));
    return n;
}

bool Shot::writePng(const std::string& path, Rect r, int scale) const
{
    if (r.empty())
        r = Rect{0, 0, width, height};
    scale = std::max(scale, 1);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(r.width() * scale), png_uint_32(r.height() * scale), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(r.width() * scale) * 3);
    for (int y = 0; y < r.height() * scale; ++y) {
        for (int x = 0; x < r.width() * scale; ++x) {
            uint32_t c = at(r.left + x / scale, r.top + y / scale);
            row[size_t(x) * 3] = png_byte(c >> 16);
            row[size_t(x) * 3 + 1] = png_byte(c >> 8);
            row[size_t(x) * 3 + 2] = png_byte(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

Rect findRun(const Shot& s, uint32_t colour, int minLength, int fromY, int toY, int fromX)
{
    for (int y = std::max(fromY, 0); y < std::min(toY, s.height); ++y) {
        int start = -1;
        for (int x = std::max(fromX, 0); x <= s.width; ++x) {
            bool in = x < s.width && s.at(x, y) == colour;
            if (in && start < 0)
                start = x;
            if (!in && start >= 0) {
                if (x - start >= minLength)
                    return Rect{start, y, x, y + 1};
                start = -1;
            }
        }
    }
    return {};
}

Rect innerCaption(const Shot& s)
{
    // The frame's own caption and menu bar are the top 60 rows of the frame; the first long run
    // of caption colour below them is an inner window's.
    Rect first = findRun(s, activeCaption, 60, 0);
    if (first.empty())
        return {};
    Rect run = findRun(s, activeCaption, 60, first.top + 30);
    if (run.empty())
        return {};
    // The caption's rows: as long as the run's left end keeps the colour.
    int bottom = run.top;
    while (s.at(run.left, bottom) == activeCaption)
        ++bottom;
    return Rect{run.left, run.top, run.right, bottom};
}

// ---- the display

Display* Display::get(std::string& why)
{
    static Display* display = nullptr;
    static std::string failed;
    if (display || !failed.empty()) {
        why = failed;
        return display;
    }
    auto* server = new xtest::PrivateXServer;
    if (!server->start(screenWidth, screenHeight, failed)) {
        delete server;
        why = failed.empty() ? (failed = "no X server") : failed;
        return nullptr;
    }
    xcb_connection_t* c = xcb_connect(server->display().c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        failed = why = "cannot connect to the private X server";
        xcb_disconnect(c);
        delete server;
        return nullptr;
    }
    display = new Display;
    display->name_ = server->display();
    display->server_ = server;
    display->connection_ = c;
    return display;
}

Shot Display::shot() const
{
    xcb_connection_t* c = conn(connection_);
    Shot s;
    auto* r = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, rootOf(c), 0, 0, screenWidth, screenHeight, ~0u), nullptr);
    if (!r)
        return s;
    const uint8_t* d = xcb_get_image_data(r);
    if (xcb_get_image_data_length(r) >= screenWidth * screenHeight * 4) {
        s.width = screenWidth;
        s.height = screenHeight;
        const size_t n = size_t(screenWidth) * screenHeight;
        s.pixels.resize(n);
        uint32_t* out = s.pixels.data();
        for (size_t i = 0; i < n; ++i, d += 4)
            out[i] = uint32_t(d[2]) << 16 | uint32_t(d[1]) << 8 | d[0];
    }
    free(r);
    return s;
}

void Display::fake(uint8_t type, uint8_t detail, int16_t x, int16_t y) const
{
    xcb_connection_t* c = conn(connection_);
    xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, rootOf(c), x, y, 0);
    xcb_flush(c);
}

uint8_t Display::keycodeOf(uint32_t sym) const
{
    xcb_connection_t* c = conn(connection_);
    const xcb_setup_t* s = xcb_get_setup(c);
    uint8_t n = uint8_t(s->max_keycode - s->min_keycode + 1);
    auto* r = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, s->min_keycode, n), nullptr);
    uint8_t found = 0;
    if (r) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
        for (int k = 0; k < n && !found; k++)
            if (syms[k * r->keysyms_per_keycode] == sym)
                found = uint8_t(s->min_keycode + k);
    }
    free(r);
    return found;
}

void Display::moveTo(int x, int y) const { fake(XCB_MOTION_NOTIFY, 0, int16_t(x), int16_t(y)); }

void Display::click(int x, int y) const
{
    press(x, y);
    release();
}

void Display::press(int x, int y) const
{
    moveTo(x, y);
    fake(XCB_BUTTON_PRESS, 1, 0, 0);
}

void Display::release() const { fake(XCB_BUTTON_RELEASE, 1, 0, 0); }

void Display::rightClick(int x, int y) const
{
    moveTo(x, y);
    fake(XCB_BUTTON_PRESS, 3, 0, 0);
    fake(XCB_BUTTON_RELEASE, 3, 0, 0);
}

void Display::key(uint32_t sym) const
{
    uint8_t code = keycodeOf(sym);
    fake(XCB_KEY_PRESS, code, 0, 0);
    fake(XCB_KEY_RELEASE, code, 0, 0);
}

void Display::keyWith(uint32_t modifier, uint32_t sym) const
{
    uint8_t m = keycodeOf(modifier);
    fake(XCB_KEY_PRESS, m, 0, 0);
    key(sym);
    fake(XCB_KEY_RELEASE, m, 0, 0);
}

void Display::keyWith2(uint32_t first, uint32_t second, uint32_t sym) const
{
    uint8_t m = keycodeOf(first);
    fake(XCB_KEY_PRESS, m, 0, 0);
    keyWith(second, sym);
    fake(XCB_KEY_RELEASE, m, 0, 0);
}
void Display::hold(uint32_t sym, bool down) const { fake(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycodeOf(sym), 0, 0); }

void Display::type(const std::string& text) const
{
    for (char ch : text) {
        auto u = static_cast<unsigned char>(ch);
        if (std::isupper(u))
            keyWith(keyShiftL, uint32_t(std::tolower(u)));
        else
            key(u);
    }
}

namespace {

// The top-level windows shown, and whether the program places each itself.
struct shownWindow {
    Rect rect;
    bool placed;  // placed by the program itself (override-redirect)
    xcb_window_t id;
};

std::vector<shownWindow> shownWindowsWithIds(xcb_connection_t* c)
{
    std::vector<shownWindow> out;
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, rootOf(c)), nullptr);
    if (!tree)
        return out;
    const xcb_window_t* kids = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, kids[i]), nullptr);
        auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, kids[i]), nullptr);
        if (a && g && a->map_state == XCB_MAP_STATE_VIEWABLE)
            out.push_back({Rect{g->x, g->y, g->x + g->width, g->y + g->height}, a->override_redirect != 0, kids[i]});
        free(a);
        free(g);
    }
    free(tree);
    return out;
}

std::vector<std::pair<Rect, bool>> shownWindows(xcb_connection_t* c)
{
    std::vector<std::pair<Rect, bool>> out;
    for (const shownWindow& w : shownWindowsWithIds(c))
        out.emplace_back(w.rect, w.placed);
    return out;
}

}  // namespace

std::vector<Rect> Display::popups() const
{
    std::vector<Rect> out;
    for (const auto& [r, placed] : shownWindows(conn(connection_)))
        if (placed)
            out.push_back(r);
    return out;
}

Rect Display::frame() const
{
    // The frame is the largest window shown that the desktop manages.
    Rect best;
    for (const auto& [r, placed] : shownWindows(conn(connection_)))
        if (!placed && r.width() * r.height() > best.width() * best.height())
            best = r;
    return best;
}

namespace {

// The frame: the largest window shown that the desktop manages; 0 while none is mapped.
uint32_t frameId(xcb_connection_t* c)
{
    const shownWindow* best = nullptr;
    const std::vector<shownWindow> shown = shownWindowsWithIds(c);
    for (const shownWindow& w : shown)
        if (!w.placed && (!best || w.rect.width() * w.rect.height() > best->rect.width() * best->rect.height()))
            best = &w;
    return best ? best->id : 0;
}

}  // namespace

std::vector<Icon> Display::frameIcons() const
{
    xcb_connection_t* c = conn(connection_);
    const uint32_t frame = frameId(c);
    if (!frame)
        return {};
    const char name[] = "_NET_WM_ICON";
    auto* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    const xcb_atom_t atom = a ? a->atom : 0;
    free(a);
    auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, frame, atom, XCB_ATOM_CARDINAL, 0, 1u << 20), nullptr);
    std::vector<Icon> icons;
    if (r && r->format == 32) {
        // Each picture: its width, its height, then its ARGB pixels row by row.
        const uint32_t* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        const size_t n = size_t(xcb_get_property_value_length(r)) / 4;
        for (size_t i = 0; i + 2 <= n;) {
            Icon icon;
            icon.width = int(v[i]);
            icon.height = int(v[i + 1]);
            const size_t count = size_t(icon.width) * size_t(icon.height);
            if (icon.width <= 0 || icon.height <= 0 || i + 2 + count > n)
                break;
            icon.pixels.assign(v + i + 2, v + i + 2 + count);
            icons.push_back(std::move(icon));
            i += 2 + count;
        }
    }
    free(r);
    return icons;
}

std::string Display::frameTitle() const
{
    xcb_connection_t* c = conn(connection_);
    const uint32_t frame = frameId(c);
    if (!frame)
        return {};
    auto* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, frame, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    std::string title;
    if (r)
        title.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
    free(r);
    return title;
}

// ---- the program

std::string pictureFolder()
{
    const char* tmp = std::getenv("ZV_TEST_TMP");
    std::string folder = std::string(tmp ? tmp : "/tmp") + "/pictures";
    fs::create_directories(folder);
    return folder;
}

Program::Program(const std::string& name)
{
    const char* tmp = std::getenv("ZV_TEST_TMP");
    work_ = std::string(tmp ? tmp : "/tmp") + "/" + name;
    std::error_code e;
    fs::remove_all(work_, e);
    for (const char* sub : {"bin", "config", "state", "run", "classes"})
        fs::create_directories(work_ + "/" + sub);
    chmod((work_ + "/run").c_str(), 0700);
    // The program in a folder of its own, with its text module beside it: its configuration
    // file goes there.
    if (link(ZV_PROGRAM, (work_ + "/bin/zarvo").c_str()) != 0)
        fs::copy_file(ZV_PROGRAM, work_ + "/bin/zarvo", fs::copy_options::overwrite_existing, e);
    fs::create_symlink(ZV_TEXT_MODULE, work_ + "/bin/zarvodat.so", e);
    // The program's two icon files and the component store's templates, copied: the program opens them.
    for (const char* name : {"RIZURUVI.DF1", "USERPIC.DF1", "templates.zlb"}) {
        const fs::path icons = fs::path(ZV_PROGRAM).parent_path() / name;
        if (fs::exists(icons, e))
            fs::copy_file(icons, work_ + "/bin/" + name, fs::copy_options::overwrite_existing, e);
    }
}

Program::~Program()
{
    stop();
    // The program's link goes: once the program is built anew, a link would keep the old one.
    std::error_code e;
    fs::remove(work_ + "/bin/zarvo", e);
}

bool Program::build(const std::map<std::string, std::string>& sources, std::string& why)
{
    for (const auto& [file, text] : sources) {
        std::ofstream out(work_ + "/classes/" + file);
        out << text;
    }
    return buildFolder(work_ + "/classes", why);
}

bool Program::buildFolder(const std::string& folder, std::string& why)
{
    const std::string out = work_ + "/build.txt";
    // The builder keeps its settings in the test's folder, as the program does, not in the
    // user's file that every other run adds to (and that it would read whole for each setting).
    if (runAndWait({ZV_BUILDER, folder, work_ + "/app.lbs"}, out,
                   {{"XDG_CONFIG_HOME", work_ + "/config"}, {"XDG_STATE_HOME", work_ + "/state"}}) != 0) {
        why = readFile(out);
        return false;
    }
    return true;
}

bool Program::start(const Display& display, std::string& why, bool withLibrary, const std::vector<std::string>& more)
{
    stop();
    pid_ = fork();
    if (pid_ == 0) {
        if (chdir(work_.c_str()) != 0)
            _exit(126);
        int fd = open((work_ + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        setenv("DISPLAY", display.name().c_str(), 1);
        setenv("ZARVO_DISPLAY", "x11", 1);
        setenv("XDG_CONFIG_HOME", (work_ + "/config").c_str(), 1);
        setenv("XDG_STATE_HOME", (work_ + "/state").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (work_ + "/run").c_str(), 1);
        // What the program leaks at its end is the other suites' business; a leak report only
        // slows the stop down here.
        setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0:halt_on_error=1", 1);
        const std::string program = work_ + "/bin/zarvo", library = work_ + "/app.lbs";
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : more)
            argv.push_back(const_cast<char*>(a.c_str()));
        if (withLibrary)
            argv.push_back(const_cast<char*>(library.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (pid_ < 0) {
        why = "the program did not start";
        return false;
    }
    return true;
}

namespace {

// The CPU time the process has used, in clock ticks, and whether it sleeps (its main thread in
// an interruptible wait); false once it cannot be read.
bool cpuAndSleeping(pid_t pid, unsigned long long& ticks, bool& sleeping)
{
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t name = stat.rfind(')');  // the command name may hold blanks and parentheses
    if (name == std::string::npos)
        return false;
    std::istringstream fields(stat.substr(name + 1));
    std::string state, skip;
    unsigned long long user = 0, system = 0;
    fields >> state;
    for (int i = 0; i < 10; ++i)  // ppid .. cmajflt
        fields >> skip;
    if (!(fields >> user >> system))
        return false;
    ticks = user + system;
    sleeping = state == "S";
    return true;
}

}  // namespace

void Program::stop()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    // A program that quits works (or waits on its disk) and ends within a second or so. One that
    // sits idle after the signal, or is still running long after it, is held in a loop of its own
    // (a message box, a halted method, a menu being tracked) that does not take the quit: the
    // second signal ends it at once, as it does for a person's second interrupt, instead of the
    // stop waiting out its limit for each such test.
    const uint64_t end = nowMs() + stopMs, second = nowMs() + busyQuitMs;
    uint64_t idleSince = nowMs();
    unsigned long long lastTicks = ~0ull;
    bool secondSent = false;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        const uint64_t now = nowMs();
        if (now >= end) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        unsigned long long ticks = 0;
        bool sleeping = false;
        if (!cpuAndSleeping(pid_, ticks, sleeping) || !sleeping || ticks != lastTicks)
            idleSince = now;
        lastTicks = ticks;
        if (!secondSent && (now - idleSince >= idleQuitMs || now >= second)) {
            kill(pid_, SIGTERM);
            secondSent = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
}

bool Program::quitBySignal(int ms, int& exitCode, int& cpuMs)
{
    if (pid_ <= 0)
        return false;
    unsigned long long before = 0, ticks = 0;
    bool sleeping = false;
    cpuAndSleeping(pid_, before, sleeping);
    kill(pid_, SIGTERM);
    const uint64_t end = nowMs() + uint64_t(ms);
    int status = 0;
    bool ended = false;
    while (!ended) {
        // The last reading before the process is gone holds what it used to the end.
        cpuAndSleeping(pid_, ticks, sleeping);
        ended = waitpid(pid_, &status, WNOHANG) == pid_;
        if (!ended && nowMs() >= end)
            break;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    cpuMs = int((ticks - before) * 1000 / uint64_t(sysconf(_SC_CLK_TCK)));
    if (!ended)
        return false;
    pid_ = -1;
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

Shot Program::waitFor(const Display& display, const std::function<bool(const Shot&)>& ready, int ms,
                      bool twoPolls) const
{
    uint64_t end = nowMs() + uint64_t(ms);
    Shot last = display.shot(), now;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
        now = display.shot();
        // Held still over two polls, not one: a loaded machine can pause for a poll between two
        // fields of a window it is still drawing.
        if (now == last && ready(now)) {
            if (!twoPolls)
                return now;
            std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
            Shot again = display.shot();
            if (again == now)
                return now;
            now = std::move(again);
        }
        if (nowMs() >= end)
            return now;
        last = std::move(now);
    }
}

std::string Program::errors() const { return readFile(work_ + "/stderr.txt"); }

}  // namespace screens
