// The web client on the screen: the example shop's order form served by `zarvo /SVR`, shown by
// the host program through the plug-in on a private X server, with a web component among its
// fields. Typing goes into the entry fields,
// a click on the button goes to the server as an event with the typed values, and the server's
// answer shows in the form's fields.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "os/socket.h"
#include "tests/screens/screen.h"

namespace fs = std::filesystem;
using namespace screens;

namespace {

// The order form's fields as its class places them (left, top, width, height), from its origin.
struct place {
    int left, top, width, height;
};
constexpr place item{20, 10, 200, 24}, quantity{20, 44, 80, 24}, price{120, 44, 100, 24}, note{20, 78, 300, 24},
    total{20, 112, 100, 24}, slider{140, 112, 180, 30}, wash{240, 10, 100, 24};

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// A port nothing listens on, below the range the system gives outgoing connections (a port from
// there can be taken by a client before the server listens on it).
int freePort()
{
    constexpr int first = 20000, range = 12000;
    std::srand(unsigned(getpid()));
    for (int tries = 0; tries < 50; ++tries) {
        int port = first + std::rand() % range;
        int error = 0;
        int fd = os::sockCreate(error);
        bool taken = fd < 0 || os::sockBind(fd, 0, std::uint16_t(port)) != 0;
        if (fd >= 0)
            os::sockClose(fd, false);
        if (!taken)
            return port;
    }
    return 0;
}

// A process started in a folder with the environment the test gives it; stderr and stdout go to
// a file of the folder.
pid_t start(const std::string& folder, const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::string& log)
{
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        for (const std::string& e : env)
            putenv(strdup(e.c_str()));
        FILE* out = std::freopen(log.c_str(), "w", stdout);
        if (out)
            dup2(fileno(stdout), 2);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void stop(pid_t& pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

class WebHostScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = Display::get(why);
        if (!display)
            GTEST_SKIP() << "no private X server: " << why;
        const char* tmp = std::getenv("ZV_TEST_TMP");
        work = std::string(tmp ? tmp : "/tmp") + "/webhost";
        std::error_code e;
        fs::remove_all(work, e);
        fs::create_directories(work + "/config/zarvo");
        fs::create_directories(work + "/state");
        // The program keeps its configuration beside itself: a copy of its own in the folder,
        // with its text module beside it, so that no run changes the build's.
        fs::create_directories(work + "/bin");
        program = work + "/bin/zarvo";
        if (link(ZV_PROGRAM, program.c_str()) != 0)
            fs::copy_file(ZV_PROGRAM, program, fs::copy_options::overwrite_existing, e);
        fs::create_symlink(ZV_TEXT_MODULE, work + "/bin/zarvodat.so", e);
        // The server reads a web component's property names from its library beside the program.
        fs::create_directory_symlink(fs::path(ZV_WEBHOST).parent_path() / "webcomponents", work + "/bin/webcomponents", e);
        port = freePort();
        std::ofstream(work + "/port.txt") << port << "\n";
        // The plug-in speaks only to the local ports its setting lists.
        std::ofstream(work + "/config/zarvo/settings.ini") << "[Plugin]\nLocalPorts=" << port << "\n";
        std::ofstream(work + "/order.html")
            << "<html><body><embed type=\"application/Zarvo-KPC-plugin\" width=\"360\" height=\"160\"\n"
               "  ZarvoServer=\"127.0.0.1:"
            << port << "\" ZarvoLibrary=\"webform\" ZarvoClass=\"Order\"></body></html>\n";
        env = {"XDG_CONFIG_HOME=" + work + "/config", "XDG_STATE_HOME=" + work + "/state",
               "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:halt_on_error=1"};
    }
    void TearDown() override
    {
        stop(host);
        stop(server);
    }

    // Builds the example, starts its server and the host on the page.
    bool open()
    {
        int status = 0;
        pid_t builder = start(work, {ZV_BUILDER, ZV_EXAMPLE, work + "/webform.lbs"}, env, work + "/build.txt");
        waitpid(builder, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ADD_FAILURE() << "the example does not build: " << readFile(work + "/build.txt");
            return false;
        }
        std::vector<std::string> serverEnv = env;
        serverEnv.push_back("ZARVO_DISPLAY=headless");
        server = start(work, {program, "/SVR", work + "/webform.lbs"}, serverEnv, work + "/server.txt");
        // The server listens once its start-up task has run.
        for (int i = 0; i < 400; ++i) {
            if (readFile(work + "/state/zarvo/events.log").find("Listening on port") != std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::vector<std::string> hostEnv = env;
        hostEnv.push_back("DISPLAY=" + display->name());
        host = start(work, {ZV_WEBHOST, work + "/order.html"}, hostEnv, work + "/host.txt");
        return true;
    }

    // Waits for the form: its first entry is the first long white run below the host window's
    // caption; answers the form's origin on the screen.
    bool waitForForm(int& x, int& y)
    {
        shot = waitFor([&](const Shot& s) {
            Rect caption = findRun(s, activeCaption, 100, 0);
            if (caption.empty())
                return false;
            Rect run = findRun(s, white, item.width - 4, caption.bottom);
            if (run.empty())
                return false;
            x = run.left - 1 - item.left;
            y = run.top - 1 - item.top;
            // The note the form's construct set is drawn.
            return s.dark(at(note, x, y)) > 0;
        });
        return shot.dark(at(note, x, y)) > 0;
    }

    Shot waitFor(const std::function<bool(const Shot&)>& ready, int ms = 30000)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        Shot s = display->shot();
        while (!ready(s) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            s = display->shot();
        }
        return s;
    }

    // The middle column of the slider's thumb (the slider lies across), which is drawn in the
    // face colour below the track; -1 when none shows.
    static int thumbColumn(const Shot& shot, const Rect& s)
    {
        const int row = s.top + s.height() / 2;
        int sum = 0, n = 0;
        for (int px = s.left; px < s.right; ++px)
            if (shot.all(Rect{px, row + 2, px + 1, row + 5}, face)) {
                sum += px;
                ++n;
            }
        return n ? sum / n : -1;
    }

    // The thumb's size: its face-coloured columns below the track, and its face-coloured rows
    // in the column given (the track's own edge is face-coloured too, so one row of it counts).
    static int thumbWidth(const Shot& shot, const Rect& s)
    {
        const int row = s.top + s.height() / 2;
        int n = 0;
        for (int px = s.left; px < s.right; ++px)
            n += shot.all(Rect{px, row + 2, px + 1, row + 5}, face) ? 1 : 0;
        return n;
    }
    static int thumbHeight(const Shot& shot, const Rect& s, int column)
    {
        int n = 0;
        for (int py = s.top; py < s.bottom; ++py)
            n += shot.at(column, py) == face ? 1 : 0;
        return n;
    }

    // The rightmost column of the area that holds a dark pixel (-1 when none).
    static int inkRight(const Shot& shot, const Rect& r)
    {
        for (int px = r.right - 1; px >= r.left; --px)
            if (shot.dark(Rect{px, r.top, px + 1, r.bottom}) > 0)
                return px;
        return -1;
    }

    // The inside of a field (its edges left out).
    static Rect at(const place& p, int x, int y)
    {
        return Rect{x + p.left + 2, y + p.top + 2, x + p.left + p.width - 2, y + p.top + p.height - 2};
    }

    std::string failure() const
    {
        return "host: " + readFile(work + "/host.txt") + "\nserver: " + readFile(work + "/server.txt") +
               "\nevents: " + readFile(work + "/state/zarvo/events.log");
    }

    Display* display = nullptr;
    std::string why, work, program;
    std::vector<std::string> env;
    int port = 0;
    pid_t server = -1, host = -1;
    Shot shot;
};

TEST_F(WebHostScreen, TheOrderFormTakesTypingAndShowsTheServersAnswer)
{
    ASSERT_TRUE(open());
    int x = 0, y = 0;
    ASSERT_TRUE(waitForForm(x, y)) << failure();
    shot.writePng(pictureFolder() + "/webhost-form.png");
    // The fields of the class: entries white inside, the button in the face colour with its
    // label, the item empty, the quantity and the total showing their numbers' 0.
    EXPECT_TRUE(shot.all(at(item, x, y), white));
    EXPECT_GT(shot.dark(at(quantity, x, y)), 0) << failure();
    EXPECT_GT(shot.dark(at(total, x, y)), 0) << failure();
    const int darkOfZero = shot.dark(at(total, x, y)), rightOfZero = inkRight(shot, at(total, x, y));
    EXPECT_GT(shot.count(at(price, x, y), face), at(price, x, y).width() * at(price, x, y).height() / 2);
    EXPECT_GT(shot.dark(at(price, x, y)), 0);
    // The web component draws itself in its place: the slider's white ground (where the form
    // shows its face colour) with its thumb about the middle of its range of 1 to 10. Its class
    // lays it across ($vertical kFalse): the thumb stands upright on a track that runs from
    // left to right, so it is taller than it is wide.
    const Rect s = at(slider, x, y);
    shot = waitFor([&](const Shot& now) { return thumbColumn(now, s) > 0; });
    EXPECT_GT(shot.count(s, white), s.width() * s.height() / 2) << failure();
    const int thumb = thumbColumn(shot, s);
    EXPECT_NEAR(thumb, s.left + s.width() / 2, s.width() / 6) << failure();
    EXPECT_GT(thumbHeight(shot, s, thumb), thumbWidth(shot, s)) << failure();
    EXPECT_LT(thumbWidth(shot, s), s.width() / 8);
    const Shot before = shot;

    // Typing goes into the entry clicked, and only there.
    display->click(x + item.left + 10, y + item.top + 12);
    display->type("tea");
    display->click(x + quantity.left + 10, y + quantity.top + 12);
    display->key(0xFF08);  // backspace: the 0 goes
    display->type("2");
    shot = waitFor([&](const Shot& s) { return s.dark(at(quantity, x, y)) > 0 && s.dark(at(item, x, y)) > 0; });
    ASSERT_GT(shot.dark(at(item, x, y)), 0) << failure();
    ASSERT_GT(shot.dark(at(quantity, x, y)), 0) << failure();
    EXPECT_EQ(shot.dark(at(total, x, y)), darkOfZero);

    // The click reaches the server with the typed values: its answer, 2 x 2.50, fills the total
    // and replaces the note; the method also gives the button a longer label.
    const int darkOfPrice = shot.dark(at(price, x, y));
    display->click(x + price.left + 50, y + price.top + 12);
    shot = waitFor([&](const Shot& s) {
        return s.dark(at(total, x, y)) != darkOfZero && s.dark(at(price, x, y)) > darkOfPrice;
    });
    EXPECT_GT(shot.dark(at(price, x, y)), darkOfPrice) << failure();
    shot.writePng(pictureFolder() + "/webhost-answer.png");
    ASSERT_GT(shot.dark(at(total, x, y)), 0) << failure();
    // The total keeps its two decimal places: "5.00" reaches as far right as "0.00" did.
    EXPECT_NEAR(inkRight(shot, at(total, x, y)), rightOfZero, 1) << failure();
    // The method set the slider's own value to the quantity, 2 of its range of 1 to 10: the thumb
    // leaves the middle for the left end.
    shot = waitFor([&](const Shot& now) { return thumbColumn(now, s) > 0 && thumbColumn(now, s) < thumb - 20; });
    EXPECT_LT(thumbColumn(shot, s), s.left + s.width() / 4) << failure();
    bool noteChanged = false;
    const Rect n = at(note, x, y);
    for (int py = n.top; py < n.bottom && !noteChanged; ++py)
        for (int px = n.left; px < n.right && !noteChanged; ++px)
            noteChanged = shot.at(px, py) != before.at(px, py);
    EXPECT_TRUE(noteChanged) << failure();

    // An order of a thousand or more stops the button's method with an error: its text shows at
    // the foot of the form in the error colour, and the total stays as it was.
    const int darkOfFive = shot.dark(at(total, x, y));
    const Rect foot{x, y + slider.top + slider.height, x + 360, y + 160};
    auto errorPixels = [&](const Shot& now) {
        int count = 0;
        for (int py = foot.top; py < foot.bottom; ++py)
            for (int px = foot.left; px < foot.right; ++px) {
                const uint32_t p = now.at(px, py);
                count += (p >> 16 & 0xFF) >= 0x80 && (p >> 8 & 0xFF) < 0x40 && (p & 0xFF) < 0x40 ? 1 : 0;
            }
        return count;
    };
    EXPECT_EQ(errorPixels(shot), 0);
    display->click(x + quantity.left + 10, y + quantity.top + 12);
    display->type("000");
    display->click(x + price.left + 50, y + price.top + 12);
    shot = waitFor([&](const Shot& s) { return errorPixels(s) > 20; });
    shot.writePng(pictureFolder() + "/webhost-method-error.png");
    EXPECT_GT(errorPixels(shot), 20) << failure();
    EXPECT_EQ(shot.dark(at(total, x, y)), darkOfFive) << failure();

    // Another item the shop does not have: the total goes back to 0, a narrower text than 5, and
    // the quantity shows greyed, as the server made its field disabled; the error text goes.
    display->click(x + quantity.left + 10, y + quantity.top + 12);
    for (int i = 0; i < 3; ++i)
        display->key(0xFF08);  // backspace: 2000 becomes 2
    display->click(x + item.left + 10, y + item.top + 12);
    for (int i = 0; i < 3; ++i)
        display->key(0xFF08);  // backspace
    display->type("soup");
    display->click(x + price.left + 50, y + price.top + 12);
    shot = waitFor([&](const Shot& s) { return s.dark(at(total, x, y)) != darkOfFive; });
    EXPECT_NE(shot.dark(at(total, x, y)), darkOfFive) << failure();
    // The 0 shows as the same text it began with, not as an empty entry.
    EXPECT_EQ(shot.dark(at(total, x, y)), darkOfZero) << failure();
    shot = waitFor([&](const Shot& s) { return s.dark(at(quantity, x, y)) == 0; });
    shot.writePng(pictureFolder() + "/webhost-greyed.png");
    EXPECT_EQ(shot.dark(at(quantity, x, y)), 0) << failure();
    EXPECT_FALSE(shot.all(at(quantity, x, y), white)) << failure();
    EXPECT_EQ(errorPixels(shot), 0) << failure();
}

// The form's web components: the colour wash, a background object, is drawn under the fields as
// one band of colour a pixel row, from its start colour at the top to its end colour at the
// bottom; the slider follows a drag, and letting go of it sends its event by name to the server,
// whose answer replaces the note and hides the wash.
TEST_F(WebHostScreen, TheWebComponentsDrawAndTheSlidersEventReachesTheServer)
{
    ASSERT_TRUE(open());
    int x = 0, y = 0;
    ASSERT_TRUE(waitForForm(x, y)) << failure();
    const Rect w{x + wash.left, y + wash.top, x + wash.left + wash.width, y + wash.top + wash.height};
    shot = waitFor([&](const Shot& s) { return s.at(w.left, w.top) != s.at(w.left, w.bottom - 1); });
    shot.writePng(pictureFolder() + "/webhost-components.png");
    EXPECT_NE(shot.at(w.left, w.top), shot.at(w.left, w.bottom - 1)) << failure();
    EXPECT_EQ(shot.count(w, face), 0);
    for (int py = w.top; py < w.bottom; ++py)
        EXPECT_TRUE(shot.all(Rect{w.left, py, w.right, py + 1}, shot.at(w.left, py))) << "row " << py - w.top;
    // The rows change colour steadily: no row of the upper half is the bottom row's colour.
    for (int py = w.top; py < w.top + wash.height / 2; ++py)
        EXPECT_NE(shot.at(w.left, py), shot.at(w.left, w.bottom - 1)) << "row " << py - w.top;

    // The thumb, about the middle at first, follows a drag to the slider's right end.
    const Rect s = at(slider, x, y);
    shot = waitFor([&](const Shot& now) { return thumbColumn(now, s) > 0; });
    const int row = s.top + s.height() / 2, middle = thumbColumn(shot, s);
    ASSERT_GT(middle, 0);
    const Shot before = shot;
    display->press(middle, row);
    for (int px = middle; px <= s.right - 8; px += 10)
        display->moveTo(px, row);
    display->moveTo(s.right - 8, row);
    display->release();
    const Rect n = at(note, x, y);
    auto noteChanged = [&](const Shot& now) {
        for (int py = n.top; py < n.bottom; ++py)
            for (int px = n.left; px < n.right; ++px)
                if (now.at(px, py) != before.at(px, py))
                    return true;
        return false;
    };
    shot = waitFor([&](const Shot& now) { return noteChanged(now); });
    shot.writePng(pictureFolder() + "/webhost-slider.png");
    EXPECT_TRUE(noteChanged(shot)) << failure();
    EXPECT_GT(thumbColumn(shot, s), s.right - s.width() / 6);
    shot = waitFor([&](const Shot& now) { return now.all(w, face); });
    EXPECT_TRUE(shot.all(w, face)) << failure();
    // The longer thank-you text reaches further right than the first note did.
    const Rect farRight{n.left + n.width() * 2 / 3, n.top, n.right, n.bottom};
    EXPECT_GT(shot.dark(farRight), before.dark(farRight));
}

// A server that takes the connection but has not answered after a second: the plug-in shows its
// waiting strip at the foot of the plug-in window, framed, with a fill that runs along it.
TEST_F(WebHostScreen, AServerSlowToAnswerShowsTheWaitingStrip)
{
    int error = 0;
    int listener = os::sockCreate(error);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(os::sockBind(listener, 0, std::uint16_t(port)), 0);
    ASSERT_EQ(os::sockListen(listener, 4), 0);
    // The connection is taken and held, and nothing is answered.
    std::vector<int> held;
    std::thread taker([&] {
        std::uint32_t peer = 0;
        int e = 0;
        if (os::sockWait(listener, false, 10000, e) <= 0)
            return;
        int fd = os::sockAccept(listener, peer, e);
        if (fd >= 0)
            held.push_back(fd);
    });
    std::vector<std::string> hostEnv = env;
    hostEnv.push_back("DISPLAY=" + display->name());
    host = start(work, {ZV_WEBHOST, work + "/order.html"}, hostEnv, work + "/host.txt");
    // The strip's frame: a run of the shadow colour as wide as the box, low in the window.
    auto strip = [&](const Shot& now) {
        Rect caption = findRun(now, activeCaption, 100, 0);
        // Inside the window, clear of its edges.
        return caption.empty() ? Rect{}
                               : findRun(now, shadow, 60, caption.bottom, caption.bottom + 150, caption.left + 2);
    };
    shot = waitFor([&](const Shot& now) { return !strip(now).empty(); }, 10000);
    shot.writePng(pictureFolder() + "/webhost-waiting.png");
    const Rect frame = strip(shot);
    const Shot waiting = shot;
    // The fill runs: later shots show more of the strip in the done colour.
    auto done = [&](const Shot& now) {
        return now.count(Rect{frame.left, frame.top, frame.right, frame.top + 12}, activeCaption);
    };
    if (!frame.empty())
        shot = waitFor([&](const Shot& now) { return done(now) > done(waiting); }, 3000);
    taker.join();
    for (int fd : held)
        os::sockClose(fd, false);
    os::sockClose(listener, false);
    ASSERT_FALSE(frame.empty()) << failure();
    EXPECT_GE(frame.width(), 60);
    EXPECT_LE(frame.width(), 70);
    EXPECT_GT(done(shot), done(waiting));
}

// A page that names a port the user did not allow: the plug-in refuses to connect, and the form
// area says why in the error colour instead of showing a form.
TEST_F(WebHostScreen, APortTheUserDidNotAllowIsRefusedOnTheScreen)
{
    std::ofstream(work + "/config/zarvo/settings.ini") << "[Plugin]\nLocalPorts=" << port + 1 << "\n";
    ASSERT_TRUE(open());
    auto reddish = [](uint32_t p) { return (p >> 16 & 0xFF) >= 0x80 && (p >> 8 & 0xFF) < 0x40 && (p & 0xFF) < 0x40; };
    auto errorPixels = [&](const Shot& s) {
        Rect caption = findRun(s, activeCaption, 100, 0);
        int n = 0;
        for (int y = caption.bottom; !caption.empty() && y < caption.bottom + 240; ++y)
            for (int x = caption.left; x < caption.right; ++x)
                n += reddish(s.at(x, y)) ? 1 : 0;
        return n;
    };
    shot = waitFor([&](const Shot& s) { return errorPixels(s) > 20; });
    shot.writePng(pictureFolder() + "/webhost-refused.png");
    EXPECT_GT(errorPixels(shot), 20) << failure();
    // No form came: no entry field is drawn.
    Rect caption = findRun(shot, activeCaption, 100, 0);
    EXPECT_TRUE(findRun(shot, white, item.width - 4, caption.bottom, caption.bottom + 240).empty());
}

}  // namespace
