// The settings store as the shell names it: keys per installation, the saved frame placement,
// the single-instance flag, a stale "HWND", and the hand-over of a file to the running program
// with its checks.
#include "shell_fixture.h"

#include <atomic>
#include <thread>

#include "os/atom.h"
#include "platform/appinit.h"

namespace {

using namespace shelltest;

class SettingsStoreTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        loadTextModule();
        // The other end of the hand-over channel is a thread that waits in real time.
        os::clockUseTest(false);
    }

    os::Win makeFrame()
    {
        EXPECT_EQ(APPregisterClasses(APPshell()), 0);
        os::CreateInfo ci;
        ci.className = "J4";
        ci.style = os::ws::overlappedWindow;
        ci.x = 10;
        ci.y = 20;
        ci.width = 300;
        ci.height = 200;
        os::Win w = os::winCreate(ci);
        APPshell().frame = w;
        return w;
    }

    // Sends from another thread while this one waits for messages, as the running program does.
    template <class F>
    auto whileWaiting(F f)
    {
        std::atomic<bool> done{false};
        decltype(f()) result{};
        std::thread t([&] {
            result = f();
            done = true;
        });
        for (int i = 0; i < 500 && !done; ++i)
            os::msgWait(10);
        t.join();
        return result;
    }
};

TEST_F(SettingsStoreTest, KeysNameTheProductVersionAndInstallationFolder)
{
    std::string folder = programFolder.string();
    for (char& c : folder)
        if (c == '/')
            c = '.';
    EXPECT_EQ(INIkeyPath(false), "Software\\Zarvo\\Zarvo V4\\");
    EXPECT_EQ(INIkeyPath(true), "Software\\Zarvo\\Zarvo V4\\" + folder + "\\");
    INIputString(INIhelp, "Topic", "x", true);
    std::string v;
    EXPECT_TRUE(os::settingsRead("Software\\Zarvo\\Zarvo V4\\" + folder + "\\Help", "Topic", v));
    EXPECT_EQ(v, "x");

    // Another installation folder keeps its own values.
    INIputString(INIgeneral, "WindowPos", "1,2,3,4", true);
    FILEsetProgramFolder((root / "second").string());
    INIresetCache();
    EXPECT_EQ(setting("WindowPos"), "(none)");
    INIputString(INIgeneral, "WindowPos", "5,6,7,8", true);
    FILEsetProgramFolder(programFolder.string());
    INIresetCache();
    EXPECT_EQ(setting("WindowPos"), "1,2,3,4");

    EXPECT_EQ(INIgetString(INIgeneral, "WindowPos", v, 4, true), 3);  // at most size - 1 bytes
    EXPECT_EQ(v, "1,2");
}

TEST_F(SettingsStoreTest, TheFramePlacementIsSavedOnTheScreen)
{
    os::Win frame = makeFrame();
    struct Case {
        int32_t x, y, w, h;
        const char* saved;
    } cases[] = {
        {10, 20, 300, 200, "10,20,310,220"},
        {-8, 30, 300, 200, "0,30,300,230"},  // left edge off the screen: 0, and right 8 further
        {40, -5, 100, 100, "40,0,140,100"},
    };
    for (const Case& c : cases) {
        os::winShow(frame, os::show::normal);
        os::winMove(frame, c.x, c.y, c.w, c.h, false);
        APPsaveWindowPos(frame);
        EXPECT_EQ(setting("WindowPos"), c.saved);
    }
    os::winShow(frame, os::show::maximize);
    APPsaveWindowPos(frame);
    EXPECT_EQ(setting("WindowPos"), "max");
    INIputString(INIgeneral, "WindowPos", "1,1,2,2", true);
    os::winShow(frame, os::show::minimize);
    APPsaveWindowPos(frame);
    EXPECT_EQ(setting("WindowPos"), "1,1,2,2");  // a minimised frame saves nothing
}

TEST_F(SettingsStoreTest, TheSavedPlacementIsRestoredWhenItMakesSense)
{
    os::Win frame = makeFrame();
    struct Case {
        const char* value;
        bool moves;
        os::Rect expect;
        int show;
    } cases[] = {
        {"20,30,220,130", true, {20, 30, 220, 130}, os::show::normal},
        {"MaX", false, {}, os::show::maximize},
        {"20,30,10,130", false, {}, os::show::normal},  // right left of left
        {"-5,30,220,130", false, {}, os::show::normal},
        {"20,30", false, {}, os::show::normal},  // bottom and right unread
        {"1,2,3", false, {}, os::show::normal},
        {"-0,0,5,5", true, {0, 0, 5, 5}, os::show::normal},
        {"2-0,0,5,5", false, {}, os::show::normal},         // "-" negates the whole number: -20
        {"4294967295,0,1,1", false, {}, os::show::normal},  // wraps below zero
        {"", false, {}, os::show::normal},
    };
    for (const Case& c : cases) {
        os::winMove(frame, 100, 100, 50, 50, false);
        INIputString(INIgeneral, "WindowPos", c.value, true);
        int show = os::show::normal;
        APPrestoreWindowPos(frame, show);
        os::Rect r;
        os::winRect(frame, r);
        if (c.moves) {
            EXPECT_EQ(r.left, c.expect.left) << c.value;
            EXPECT_EQ(r.top, c.expect.top) << c.value;
            EXPECT_EQ(r.right, c.expect.right) << c.value;
            EXPECT_EQ(r.bottom, c.expect.bottom) << c.value;
        } else {
            EXPECT_EQ(r.left, 100) << c.value;
            EXPECT_EQ(r.right, 150) << c.value;
        }
        EXPECT_EQ(show, c.show) << c.value;
    }
}

TEST_F(SettingsStoreTest, SingleInstanceIsOnOnlyForANonZeroNumber)
{
    struct Case {
        const char* value;
        bool on;
    } cases[] = {{"1", true}, {"2", true}, {"0", false}, {"yes", false}, {"", false}, {"-1", true}};
    EXPECT_FALSE(SIsetSingleInstance());
    for (const Case& c : cases) {
        INIputString(INIgeneral, "SingleInstance", c.value, true);
        EXPECT_EQ(SIsetSingleInstance(), c.on) << c.value;
    }
    os::Win frame = makeFrame();
    SIsetSingleInstance(true);
    EXPECT_EQ(setting("SingleInstance"), "1");
    EXPECT_EQ(setting("HWND"), std::to_string(frame));
    EXPECT_TRUE(os::instanceIsListening());
    SIsetSingleInstance(false);
    EXPECT_EQ(setting("HWND"), "0");
    EXPECT_FALSE(os::instanceIsListening());

    // A flag read through its numbered name.
    INIputString(INIgeneral, "RefuseLogoff", "3", true);
    EXPECT_TRUE(INIgetFlag(22084));
    INIputString(INIgeneral, "RefuseLogoff", "x", true);
    EXPECT_FALSE(INIgetFlag(22084));
}

TEST_F(SettingsStoreTest, AStaleHwndIsOverwrittenAndALiveOneIsFound)
{
    for (const char* stale : {"12345", "-7", "abc", "99999999999"}) {
        INIputString(INIgeneral, "HWND", stale, true);
        EXPECT_EQ(SIfindInstance(0, true), 0u) << stale;
        EXPECT_EQ(setting("HWND"), "0") << stale;
    }
    os::Win frame = makeFrame();
    SIfindInstance(frame, false);
    EXPECT_EQ(whileWaiting([] { return SIfindInstance(0, true); }), frame);

    // The window is alive but is not the frame: the channel says so and the value is stale.
    INIputString(INIgeneral, "HWND", std::to_string(frame + 1), true);
    EXPECT_EQ(whileWaiting([] { return SIfindInstance(0, true); }), 0u);
    EXPECT_EQ(setting("HWND"), "0");
}

TEST_F(SettingsStoreTest, AHandedOverFileIsCheckedBeforeItIsOpened)
{
    os::Win frame = makeFrame();
    SIfindInstance(frame, false);
    fs::path lib = root / "data" / "my lib.lbs";
    fs::create_directories(lib.parent_path());
    std::ofstream(lib) << "x";

    auto handOver = [&](const std::string& name) {
        return whileWaiting([&] { return SIhandOver(frame, str255(name.c_str(), STRtagOs)); });
    };
    EXPECT_FALSE(handOver((root / "data" / "missing.lbs").string()));
    EXPECT_FALSE(handOver((root / "data").string()));  // a folder
    os::Msg m;
    EXPECT_FALSE(os::msgPeek(m, frame, APPcontrolMessage, APPcontrolMessage, os::peek::keep));

    EXPECT_TRUE(handOver(lib.string()));
    ASSERT_TRUE(os::msgPeek(m, frame, APPcontrolMessage, APPcontrolMessage));
    EXPECT_EQ(m.wp, 14u);
    EXPECT_EQ(os::atomName(uint16_t(m.lp)), lib.string());
    os::atomDelete(uint16_t(m.lp));

    // A relative name is made absolute by the sender, against its own folder.
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(lib.parent_path().c_str()), 0);
    EXPECT_TRUE(handOver("my lib.lbs"));
    ASSERT_EQ(::chdir(cwd), 0);
    ASSERT_TRUE(os::msgPeek(m, frame, APPcontrolMessage, APPcontrolMessage));
    EXPECT_EQ(os::atomName(uint16_t(m.lp)), lib.string());
    os::atomDelete(uint16_t(m.lp));

    // Only the frame named by the setting takes files.
    EXPECT_FALSE(whileWaiting([&] { return SIhandOver(frame + 1, str255(lib.c_str(), STRtagOs)); }));
}

}  // namespace
