// The component with a real Java machine: the search for beans, their description, bean windows
// with properties, methods, saved state and events, and the natives the Java side calls.
//
// A Java machine catches its own faults through signals, which the address checker would take
// for crashes, and it cannot be unloaded. So these tests run in a child process of the test
// program, started with the checker told to leave those signals alone; the parent test passes
// when every child test passed. Without a Java machine on the computer they are skipped.
#include <gtest/gtest.h>
#include <jni.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <sstream>

#include "core/strings.h"
#include "core/threadrec.h"
#include "external/compproto.h"
#include "external/compstore.h"
#include "javabean/jbmembers.h"
#include "javabean/jbsupport.h"
#include "javabean/tests/jbtest.h"
#include "os/bitmap.h"
#include "os/dynlib.h"
#include "os/surface.h"
#include "os/input.h"
#include "platform/appinit.h"
#include "platform/gdi.h"
#include "platform/gdicolours.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"
#include "os/display.h"
#include "os/embed.h"
#include "os/message.h"
#include "os/tests/xvfb.h"
#include "os/window.h"
#include "platform/shell.h"
#include "values/fldval.h"
#include "windows/messageboxes.h"

namespace fs = std::filesystem;

namespace {

// Both sides run the same program, and this tells them apart: the JavaMachine tests skip in the
// child, and the WithJava tests skip in the parent.
bool inChild() { return std::getenv("ZV_JB_CHILD") != nullptr; }

// An empty text means that there is no machine at the configured place, which the parent tests
// turn into a skip.
std::string jvmLibrary()
{
    std::string path = std::string(ZV_JB_JAVA_HOME) + "/lib/server/libjvm.so";
    return fs::exists(path) ? path : std::string();
}

// Runs the child tests of a filter with more settings in its environment; its output.
void runChild(const std::string& filter, const std::string& environment)
{
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    // readlink writes no terminator, which is why one byte of the buffer was held back.
    self[n] = '\0';
    const char* base = std::getenv("ZV_TEST_TMP");
    // The process number in both names keeps test programs that run at the same time apart.
    std::string out = std::string(base ? base : "/tmp") + "/javabean-child-" + std::to_string(::getpid()) + ".txt";
    const std::string program = std::string(base ? base : "/tmp") + "/javabean-program-" + std::to_string(::getpid());
    // The given environment comes first because it may be a command: "env -u DISPLAY" takes the
    // assignments after it as its own arguments, while "DISPLAY=..." simply joins them. The
    // checker's options leave segmentation faults to the Java machine's handler and switch off the
    // leak report.
    std::string cmd = environment + " ZV_JB_CHILD=1 ZV_JB_PROGRAM='" + program + "' ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0 '" +
                      std::string(self) + "' --gtest_filter='" + filter + "' > '" + out + "' 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    // The output is already in memory, so the files can go before the checks, whatever those find.
    fs::remove(out);
    fs::remove_all(program);
    EXPECT_EQ(rc, 0) << text.str();
    // The exit code is not enough: the test program also ends with 0 when its tests were skipped.
    EXPECT_EQ(text.str().find("SKIPPED"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("[  PASSED  ]"), std::string::npos) << text.str();
}

TEST(JavaMachine, BeansWorkWithARealMachineInAChildProcess)
{
    if (inChild())
        GTEST_SKIP() << "this is the child";
    if (jvmLibrary().empty())
        GTEST_SKIP() << "no Java machine here";
    // The machine of these tests never sees a display.
    runChild("WithJava.*", "env -u DISPLAY");
}

// On a private X server the machine's toolkit shows a bean inside its field's window.
TEST(JavaMachine, ABeanShowsInsideItsFieldOnAPrivateDisplay)
{
    if (inChild())
        GTEST_SKIP() << "this is the child";
    if (jvmLibrary().empty())
        GTEST_SKIP() << "no Java machine here";
    // The server lives until the end of this test, and runChild waits for its child, so the child
    // has its display throughout.
    xtest::PrivateXServer server;
    std::string why;
    if (!server.start(800, 600, why))
        GTEST_SKIP() << why;
    runChild("OnDisplay.*", "DISPLAY='" + server.display() + "' ZARVO_DISPLAY=x11");
}

// ---- in the child ------------------------------------------------------------------------------

// What the host window of a bean saw: the events delivered to it.
struct hostWindow {
    // The answer to the component's design mode query.
    bool design = false;
    struct event {
        int32_t id;
        std::vector<std::string> params;
    };
    std::vector<event> events;
};
// Written by hostProc and read by the tests. The key is the host window, and an entry lasts until
// TearDown, even when its bean is destroyed earlier.
std::map<os::Win, hostWindow> windows;
// The frame all host windows are made in; set once, by the first SetUp that gets that far.
os::Win testFrame = 0;

std::string textOf(void* value)
{
    str255 s;
    static_cast<fldval*>(value)->getChar(s);
    s.convertCharset(STRtagOs);
    return EXTTtextOf(s);
}

struct hostProc : WNDprocClass {
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wParam, intptr_t lParam, uint32_t) override;
};

intptr_t hostProc::eventProc(os::Win win, uint32_t message, uintptr_t wParam, intptr_t lParam, uint32_t)
{
    // The component asks this while a bean window is constructed and keeps the answer, so a test
    // must set the flag before it sends the construct message.
    if (message == 1025 && wParam == 30002)
        return windows[win].design ? 1 : 0;
    if (message == 9216 && wParam == 1 && lParam) {
        auto* record = reinterpret_cast<EXTCompInfo*>(lParam);
        // In an event message the record's hostLibrary field carries the event's id as a plain
        // integer, not a pointer.
        hostWindow::event e{int32_t(reinterpret_cast<intptr_t>(record->hostLibrary)), {}};
        // Collects the parameters by number, 1, 2 and so on, wherever they stand in the chain, and
        // ends at the first number that is missing. A parameter without a value is kept as an
        // empty text, so positions stay right.
        for (int n = 1;; ++n) {
            EXTParamInfo* p = record->params;
            while (p && p->number != n)
                p = p->next;
            if (!p)
                break;
            e.params.push_back(p->value ? textOf(p->value) : "");
        }
        windows[win].events.push_back(e);
        return 1;
    }
    return 0;
}

// This and the two functions below make values with new for sendValues, whose record takes them
// over; a test does not delete them.
fldval* chars(const std::string& s)
{
    auto* v = new fldval;
    v->setCharData(STRtagOs, s.data(), int32_t(s.size()), 0);
    return v;
}

fldval* number(int32_t n)
{
    auto* v = new fldval;
    v->setLong(n);
    return v;
}

fldval* binary(const std::string& bytes)
{
    auto* v = new fldval;
    v->setData(fftBinary, bytes.data(), int32_t(bytes.size()), 0);
    return v;
}

class WithJava : public BeanTest {
protected:
    void SetUp() override
    {
        if (!inChild())
            GTEST_SKIP() << "runs in the child only";
        BeanTest::SetUp();
        // Set only once the base fixture is set up. TearDown runs after a skip as well, and must
        // then leave everything alone.
        active = true;
        // One program folder for the whole child: the machine keeps the class path it started with.
        const char* given = std::getenv("ZV_JB_PROGRAM");
        const char* base = std::getenv("ZV_TEST_TMP");
        program = given ? std::string(given) + "/"
                        : std::string(base ? base : "/tmp") + "/javabean-program-" + std::to_string(::getpid()) + "/";
        fs::create_directories(program + "xcomp/java/classes");
        fs::create_directories(program + "xcomp/java/jars");
        // Later tests of the same child find the jars in place and keep them: the machine, once
        // started, goes on using those files.
        fs::copy_file(std::string(ZV_JB_CLASSES) + "/zarvobeans.jar", program + "xcomp/java/classes/zarvobeans.jar",
                      fs::copy_options::skip_existing);
        fs::copy_file(std::string(ZV_JB_TESTJARS) + "/gauges.jar", program + "xcomp/java/jars/gauges.jar",
                      fs::copy_options::skip_existing);
        // Replaces the path that BeanTest::SetUp has just set, so it has to come after that call.
        APPshell().programPath = program + "zarvo";
        ::setenv("ZARVOJVM", jvmLibrary().c_str(), 1);
        // The window layer on the headless display, once: host windows are its windows.
        static const os::Win frame = testFrame = [] {
            // Runs for the first test only; the frame and the window layer then serve all tests of
            // the child.
            appshell shell;
            APPregisterClasses(shell);
            os::ClassInfo c;
            c.name = "JBtestFrame";
            c.proc = os::winDefProc;
            os::classRegister(c);
            os::CreateInfo ci;
            ci.className = "JBtestFrame";
            ci.style = os::ws::popup | os::ws::visible;
            ci.width = 800;
            ci.height = 600;
            os::Win f = os::winCreate(ci);
            os::activeSet(f);
            GDI_init(nullptr, nullptr, 0, nullptr);
            WND_init(nullptr, nullptr, f);
            return f;
        }();
        ASSERT_NE(frame, 0u);
        THRVsetSlots(nullptr, &thread, nullptr);
    }
    void TearDown() override
    {
        if (!active)
            return;
        // Host windows go while the component is still loaded. The map is cleared after the loop,
        // so a message sent during destruction still finds its entry and adds none.
        for (auto& [win, w] : windows)
            WNDdestroyWindow(win);
        windows.clear();
        // The slots point to a member of this fixture, which ends with the test, so they may not
        // outlive it.
        THRVsetSlots(nullptr, nullptr, nullptr);
        ::unsetenv("ZARVOJVM");
        BeanTest::TearDown();
    }

    // A first run, a search, and the run after it, which finds the bean libraries.
    std::vector<std::string> searched()
    {
        start();
        JBreply r = command("ENUMBEANS");
        EXPECT_EQ(r.number, 3) << "beans in the catalogue";
        // The first column, 4096, is the library number by which the tests address the gauges
        // beans.
        EXPECT_EQ(r.lists, (std::vector<std::vector<std::string>>{{"4096", "1", "1"}}));
        return start();
    }

    os::Win hostWindowOf(int32_t width, int32_t height, bool design, uint32_t style = 0)
    {
        // Static, because the windows go on calling it long after this function has returned.
        static hostProc proc;
        // The rectangle includes its last pixels: a width of 100 gives 0 to 99.
        qrect r{0, 0, width - 1, height - 1};
        os::Win win = WNDcreateWindow(frameWindow(), style, 0, &proc, &r, nullptr);
        windows[win].design = design;
        return win;
    }
    static os::Win frameWindow() { return testFrame; }

    // A bean window for a bean of the gauges library, set up as a host field sets it up.
    os::Win field(int32_t bean, fldval* state = nullptr, bool design = false, int32_t width = 100,
                  int32_t height = 50, uint32_t style = 0)
    {
        // The order is that of a real field: construct, then the saved state if there is one, then
        // the announcement that set-up is complete. The last step makes the bean and uses up the
        // held state, so a state sent later would come too late.
        os::Win win = hostWindowOf(width, height, design, style);
        EXPECT_EQ(send(eECOmessConstruct, 4096, bean, 0, 0, {}, win).answer, 1);
        if (state) {
            EXPECT_EQ(sendValues(eECOmessSaveRestore, 4096, bean, 3, 0, {state}, win).answer, 1);
        }
        send(eECOmessLoadingProperties, 4096, bean, 1, 0, {}, win);
        return win;
    }

    JBreply get(os::Win win, int32_t id) { return sendValues(eECOmessGetProperty, 4096, 1, 0, 0, {}, win, id); }
    JBreply set(os::Win win, int32_t id, fldval* v)
    {
        // v passes to the message's record and is deleted with it.
        return sendValues(eECOmessSetProperty, 4096, 1, 0, 0, {v}, win, id);
    }
    JBreply call(os::Win win, int32_t id, const std::vector<fldval*>& params)
    {
        return sendValues(eECOmessMethodCall, 4096, 1, 0, 0, params, win, id);
    }

    // The id of a member whose text starts with the given text, from the list of its kind.
    int32_t idOf(uint32_t message, const std::string& start)
    {
        // Column 0 of a row is the id and column 1 the text. "$level:" finds "$level: (Java Class
        // int)", and the colon keeps it from matching a longer name. The answer is 0 when nothing
        // matches, so tests check the ids before they use them.
        for (const auto& row : send(message, 4096, 1).rows)
            if (row[1].rfind(start, 0) == 0)
                return std::stoi(row[0]);
        return 0;
    }

    std::string program;
    bool active = false;
    // The thread record that THRVsetSlots is given for the length of one test.
    qthreadrec thread{nullptr, nullptr};
};

TEST_F(WithJava, ASearchFindsTheBeansOfTheJarsAndKeepsThemInTheSettings)
{
    // The file's own library comes first, then one for the jar, named after it.
    EXPECT_EQ(searched(), (std::vector<std::string>{"JavaBean", "JavaBean:gauges"}));
    const std::string jar = program + "xcomp/java/jars/gauges.jar";
    EXPECT_EQ(setting("1"), "'JavaBean:gauges','Gauge','" + jar + "','testbeans.Gauge'");
    EXPECT_EQ(setting("2"), "'JavaBean:gauges','Meter','" + jar + "','testbeans.Meter'");
    EXPECT_EQ(setting("3"), "'JavaBean:gauges','Stuck','" + jar + "','testbeans.Stuck'");
    EXPECT_EQ(command("STARTVM").number, 1);
    // A folder that cannot be read fails the search, which says so and still saves what it found.
    EXPECT_EQ(command("ADDPATH", program + "nowhere").number, 1);
    std::vector<std::string> boxes;
    // Takes the place of the message box, which would wait for a user: it notes the message and
    // answers 1. It refers to the local boxes, so it is removed again right after the search.
    MSGsetAnswerer([&](const MSGbox& box) {
        boxes.push_back(box.message);
        return 1;
    });
    // The unreadable folder adds nothing and takes nothing away: the three beans of the good
    // folder are still counted.
    EXPECT_EQ(command("ENUMBEANS").number, 3);
    MSGsetAnswerer({});
    EXPECT_EQ(boxes, std::vector<std::string>{JBtext(12001)});
    // The settings keep both folders, joined by a semicolon.
    EXPECT_EQ(setting("JarPaths"), program + "xcomp/java/jars;" + program + "nowhere");
}

TEST_F(WithJava, TheMemberTablesComeFromTheBeansDescription)
{
    searched();
    // The gauge's bean information gives it an icon, which becomes a host bitmap; beans without
    // one get the component's default picture.
    JBreply meter = send(eECOmessGetIcon, 4096, 2);
    EXPECT_EQ(meter.answer, 1);
    os::BitmapInfo standard;
    ASSERT_TRUE(os::bitmapInfo(os::Handle(meter.number), standard));
    EXPECT_EQ(standard.width, 16);
    // Pixel (8, 8) is inside the oval and beside the seam, which on the even row 8 stays in column
    // 7, so it has the bean's brown.
    EXPECT_EQ(os::bitmapSurface(os::Handle(meter.number))->get(8, 8) & 0xFFFFFF, 0x6B3A1Eu);
    JBreply icon = send(eECOmessGetIcon, 4096, 1);
    EXPECT_EQ(icon.answer, 1);
    os::BitmapInfo bitmap;
    ASSERT_TRUE(os::bitmapInfo(os::Handle(icon.number), bitmap));
    EXPECT_EQ(bitmap.width, 16);
    EXPECT_EQ(bitmap.height, 16);
    os::SurfaceRef pixels = os::bitmapSurface(os::Handle(icon.number));
    ASSERT_TRUE(pixels);
    // Two neighbouring rows of different colours show that the picture's rows are not swapped and
    // that red and blue keep their places.
    EXPECT_EQ(pixels->get(3, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels->get(3, 1) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(pixels->get(3, 1) >> 24, 0xFFu);  // opaque
    std::vector<std::vector<std::string>> props = send(eECOmessGetProperties, 4096, 1).rows;
    ASSERT_FALSE(props.empty());
    // The component's own property closes the list, after those of the bean.
    EXPECT_EQ(props.back(), (std::vector<std::string>{"16777215", JBtext(13000), "22", "268435456"}));
    std::map<std::string, std::vector<std::string>> byText;
    for (const auto& row : props)
        byText[row[1]] = row;
    EXPECT_EQ(byText["$level: (Java Class int)"][2], "26");
    EXPECT_EQ(byText["$label: (Java Class java.lang.String)"][2], "21");
    EXPECT_EQ(byText["$ratio: (Java Class double)"][2], "25");
    // getClass and hashCode come from java.lang.Object, not from the gauge itself; both rows carry
    // the same value in this column.
    EXPECT_EQ(byText["$class: (Java Class java.lang.Class)"][3], "8192");

    std::vector<std::vector<std::string>> methods = send(eECOmessGetMethods, 4096, 1).rows;
    int raise = 0;
    for (const auto& row : methods) {
        // Compares the name before the colon without regard to case, so variants such as "$raise"
        // would be counted too.
        raise += JBupper(row[1].substr(0, row[1].find(':'))) == "$RAISE";
        if (row[1].rfind("$hashCode:", 0) == 0) {
            EXPECT_EQ(row[3], "8192") << row[1];
        }
        if (row[1].rfind("$describe:", 0) == 0) {
            EXPECT_EQ(row[1], "$describe:returns character.  (Java Class testbeans.Gauge)");
        }
    }
    EXPECT_EQ(raise, 1);  // three Java methods, one name

    std::vector<std::vector<std::string>> events = send(eECOmessGetEvents, 4096, 1).rows;
    ASSERT_EQ(events.size(), 2u);
    std::vector<std::string> eventTexts{events[0][1], events[1][1]};
    // The order in which the events are listed is not part of the test, so the texts are sorted
    // before they are compared.
    std::sort(eventTexts.begin(), eventTexts.end());
    EXPECT_EQ(eventTexts, (std::vector<std::string>{"Xclick: (Java Class testbeans.LevelListener)",
                                                     "levelChanged: (Java Class testbeans.LevelListener)"}));
    std::vector<std::vector<std::string>> code = send(eECOmessGetDefaultCode, 4096, 1).rows;
    std::vector<std::string> lines;
    for (const auto& row : code)
        lines.push_back(row[0]);
    // A handler's name is made from the event's name, here Xclick, and its parameters are listed
    // in a comment line.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "On evXclick "), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "; Parameters:pLevel,pNote"), lines.end());
}

TEST_F(WithJava, ABeanWindowReadsAndWritesPropertiesAndCallsMethods)
{
    searched();
    // Asking for the icon describes the bean through a temporary window, which fills the member
    // tables that idOf searches.
    send(eECOmessGetIcon, 4096, 1);
    const int32_t level = idOf(eECOmessGetProperties, "$level:");
    const int32_t serial = idOf(eECOmessGetProperties, "$serial:");
    const int32_t describe = idOf(eECOmessGetMethods, "$describe:");
    const int32_t fail = idOf(eECOmessGetMethods, "$fail:");
    ASSERT_TRUE(level && serial && describe && fail);

    // An empty saved state is the same as none: the bean is a fresh one, and its level is 0.
    os::Win win = field(1, binary(""));
    EXPECT_EQ(get(win, level).text, "0");
    EXPECT_EQ(set(win, level, number(5)).answer, 1);
    EXPECT_EQ(get(win, level).text, "5");
    EXPECT_EQ(sendValues(eECOmessCanAssign, 4096, 1, 0, 0, {}, win, level).answer, 1);
    // The serial can be read but not assigned: it lacks the write flag that the level has.
    EXPECT_EQ(sendValues(eECOmessCanAssign, 4096, 1, 0, 0, {}, win, serial).answer, 0);
    // Ids outside the table, below 1 or past its end, are refused without a call to Java.
    EXPECT_EQ(get(win, 0).answer, 0);
    EXPECT_EQ(get(win, 9999).answer, 0);

    JBreply described = call(win, describe, {chars("w"), number(12)});
    EXPECT_EQ(described.answer, 1);
    // The result shows that both parameters arrived, the text first and the number last.
    EXPECT_EQ(described.text, "w:gauge:12");

    JBreply failed = call(win, fail, {});
    EXPECT_EQ(failed.answer, 0);
    int32_t code = 0;
    str255 message;
    RTgetErrCode(code, message);
    // The Java method's failure reaches the host as an error number with its message, while the
    // call itself answers 0.
    EXPECT_EQ(code, 500);
    EXPECT_EQ(EXTTtextOf(message), "the gauge is broken");
    // An id that no method has is refused before Java is called.
    EXPECT_EQ(call(win, 4096 + 999, {}).answer, 0);

    // A colour may name a system colour: the bean gets its RGB value.
    const int32_t tint = idOf(eECOmessGetProperties, "$tint:");
    ASSERT_NE(tint, 0);
    set(win, tint, number(int32_t(0x80000005)));
    // The value read back is the colour looked up, cut to its 24 bits of RGB, and not the system
    // colour's number that was set.
    EXPECT_EQ(std::stoul(get(win, tint).text), GDIgetRealColor(0x80000005) & 0xFFFFFF);
    set(win, tint, number(0x123456));
    // A plain RGB value goes through the same lookup and comes back unchanged.
    EXPECT_EQ(get(win, tint).text, std::to_string(0x123456));

    // $showallmethods belongs to the component, and only 1 sets it.
    const int32_t showAll = 16777215;
    EXPECT_EQ(set(win, showAll, number(1)).answer, 1);
    EXPECT_EQ(get(win, showAll).text, "1");
    EXPECT_EQ(setting("ShowAllMethods"), "1");
    // The value 2 is accepted, but stored as 0.
    EXPECT_EQ(set(win, showAll, number(2)).answer, 1);
    EXPECT_EQ(get(win, showAll).text, "0");
}

TEST_F(WithJava, SavedStateRestoresTheBeanAndUnreadableStateMakesAFreshOne)
{
    searched();
    send(eECOmessGetIcon, 4096, 1);
    const int32_t level = idOf(eECOmessGetProperties, "$level:");
    os::Win first = field(1);
    set(first, level, number(42));
    // With 2 the message asks for the state; field() sends it with 3 to deliver one.
    JBreply saved = send(eECOmessSaveRestore, 4096, 1, 2, 0, {}, first);
    EXPECT_EQ(saved.answer, 1);
    ASSERT_TRUE(saved.hasValue);

    // The state as the host keeps it: its bytes.
    extcomplib* lib = fileLibrary();
    ASSERT_NE(lib, nullptr);
    // The record is built by hand here because a JBreply keeps a returned value as text, and the
    // state's bytes would not survive that conversion.
    EXTCompInfo info;
    ECIinit(info, lib, nullptr, nullptr, 1);
    info.libraryId = 4096;
    EXTCOMPsendMessage(*lib, first, eECOmessSaveRestore, 2, 0, info);
    // The value still belongs to the record, so its bytes are copied out before ECIfree.
    fldval* state = ECIreturnedValue(info);
    ASSERT_NE(state, nullptr);
    std::string bytes(size_t(state->getDataSize()), '\0');
    int32_t got = 0;
    state->getBinary(int32_t(bytes.size()), bytes.data(), got);
    ECIfree(info);
    ASSERT_GT(got, 0);

    os::Win restored = field(1, binary(bytes));
    EXPECT_EQ(get(restored, level).text, "42");
    // Java cannot load these bytes, so the window falls back on a new bean with the level at 0,
    // not on an error.
    os::Win fresh = field(1, binary("not a saved bean"));
    EXPECT_EQ(get(fresh, level).text, "0");
    // A second set-up announcement changes nothing: the bean exists.
    send(eECOmessLoadingProperties, 4096, 1, 1, 0, {}, restored);
    EXPECT_EQ(get(restored, level).text, "42");
}

TEST_F(WithJava, EventsReachTheHostWindowWithTheirParametersInRunModeOnly)
{
    searched();
    send(eECOmessGetIcon, 4096, 1);
    const int32_t raise = idOf(eECOmessGetMethods, "$RAISE:");
    const int32_t click = idOf(eECOmessGetMethods, "$click:");
    const int32_t changed = idOf(eECOmessGetEvents, "levelChanged:");
    const int32_t clicked = idOf(eECOmessGetEvents, "Xclick:");
    ASSERT_TRUE(raise && click && changed && clicked);
    os::Win run = field(1);
    EXPECT_EQ(call(run, raise, {chars("3")}).text, "3");
    call(run, click, {});
    // The events are sent while the method runs on this same thread, so they are all here once the
    // calls have returned.
    ASSERT_EQ(windows[run].events.size(), 2u);
    EXPECT_EQ(windows[run].events[0].id, changed);
    EXPECT_EQ(windows[run].events[0].params, (std::vector<std::string>{"3", "gauge"}));
    EXPECT_EQ(windows[run].events[1].id, clicked);
    // The click reports level 3, the one the earlier call had set.
    EXPECT_EQ(windows[run].events[1].params, (std::vector<std::string>{"3", "clicked"}));

    os::Win design = field(1, nullptr, true);
    call(design, raise, {chars("1")});
    // The method itself runs in design mode too, but no listener was attached to the bean, so
    // nothing is sent.
    EXPECT_TRUE(windows[design].events.empty());

    // After its window is gone a bean's events reach nobody.
    send(eECOmessDestruct, 4096, 1, 0, 0, {}, run);
    // The host window is still there, but no bean window belongs to it any longer, so the message
    // is refused.
    EXPECT_EQ(get(run, 1).answer, 0);
}

TEST_F(WithJava, AnEventRaisedOnAJavaThreadIsDeliveredOnTheWindowsThread)
{
    searched();
    send(eECOmessGetIcon, 4096, 1);
    const int32_t later = idOf(eECOmessGetMethods, "$raiseLater:");
    const int32_t changed = idOf(eECOmessGetEvents, "levelChanged:");
    ASSERT_TRUE(later && changed);
    os::Win win = field(1);
    // The call answers at once; the event comes later, from another thread.
    EXPECT_EQ(call(win, later, {number(4)}).answer, 1);
    // The Java thread waits in its send until this thread takes the message.
    for (int i = 0; i < 600 && windows[win].events.empty(); ++i) {
        // Waits at most 600 times 50 milliseconds, about 30 seconds, so a lost event fails the
        // test instead of hanging it.
        os::msgWait(50);
        os::Msg m;
        while (os::msgPeek(m))
            os::msgDispatch(m);
    }
    // Exactly one event: taking the message twice would fail here as well.
    ASSERT_EQ(windows[win].events.size(), 1u);
    EXPECT_EQ(windows[win].events[0].id, changed);
    EXPECT_EQ(windows[win].events[0].params, (std::vector<std::string>{"4", "gauge"}));
}

TEST_F(WithJava, AFieldTakesTheBeansPreferredSizeWhenSizedButNotWhenMoved)
{
    searched();
    send(eECOmessGetIcon, 4096, 2);
    os::Win meter = field(2);
    os::Rect r;
    ASSERT_TRUE(os::winClientRect(meter, r));
    // The field was made 100 by 50 and has taken the meter's own 120 by 40. Here right and bottom
    // lie one past the last pixel, so the difference is the width itself.
    EXPECT_EQ(r.right - r.left, 120);
    EXPECT_EQ(r.bottom - r.top, 40);

    os::Win gauge = field(1);  // no preferred size: the field keeps its own
    ASSERT_TRUE(os::winClientRect(gauge, r));
    EXPECT_EQ(r.right - r.left, 100);
    EXPECT_EQ(r.bottom - r.top, 50);

    os::winSetPos(meter, 0, 0, 0, 90, 30, 6);
    send(3, 4096, 2, 0, 0, {}, meter);
    ASSERT_TRUE(os::winClientRect(meter, r));
    // Only a size message makes JBresize ask for the preferred size. After this one the field
    // stays at the 90 it was given and does not jump back to 120.
    EXPECT_EQ(r.right - r.left, 90);
}

TEST_F(WithJava, ABeanThatCannotBeMadeSaysWhyInDesignModeOnly)
{
    searched();
    // Bean 3 is the one that cannot be made. Its window is kept all the same, in both modes.
    for (bool design : {true, false}) {
        os::Win win = field(3, nullptr, design);
        // Even the component's own property, which needs no bean, is refused by a window that has
        // failed.
        EXPECT_EQ(get(win, 16777215).answer, 0) << design;
        EXPECT_EQ(call(win, 4097, {}).answer, 0) << design;
        WNDpaintStruct ps;
        WNDbeginPaint(win, &ps);
        WNDendPaint(win, &ps);
        // In design mode the component handles this message itself and answers 1; in run mode it
        // leaves it to the host.
        EXPECT_EQ(send(15, 4096, 3, 0, 0, {}, win).answer, design ? 1 : 0) << design;
    }
}

TEST_F(WithJava, TheMachineIsTakenFromTheNamedLibraryOnlyWhenItExists)
{
    start();
    // Kept and put back at the end, because the later tests of the child share its environment.
    const char* home = std::getenv("JAVA_HOME");
    const std::string savedHome = home ? home : "";
    ::setenv("ZARVOJVM", (program + "missing/libjvm.so").c_str(), 1);
    ::setenv("JAVA_HOME", ZV_JB_JAVA_HOME, 1);
    // A named library that is missing fails the start, although JAVA_HOME points to a good
    // machine: there is no falling back from a name.
    EXPECT_EQ(command("STARTVM").number, 0);
    // A name too long for its buffer counts as no name.
    ::setenv("ZARVOJVM", ("/" + std::string(600, 'j')).c_str(), 1);
    // The name of 601 characters is passed over, so this time JAVA_HOME is used and the start
    // succeeds.
    EXPECT_EQ(command("STARTVM").number, 1);
    if (home)
        ::setenv("JAVA_HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("JAVA_HOME");
}

TEST_F(WithJava, TheNativesRefuseNumbersTheyDidNotGive)
{
    // The search has started the machine, which the calls below look up instead of creating one.
    searched();
    int error = 0;
    os::Library* jvm = os::loadLibrary(jvmLibrary(), error);
    ASSERT_NE(jvm, nullptr);
    auto created = reinterpret_cast<jint (*)(JavaVM**, jsize, jsize*)>(os::findSymbol(jvm, "JNI_GetCreatedJavaVMs"));
    ASSERT_NE(created, nullptr);
    JavaVM* vm = nullptr;
    jsize count = 0;
    // Asks for the machines already running in this process; the next check wants exactly one, the
    // component's.
    ASSERT_EQ(created(&vm, 1, &count), JNI_OK);
    ASSERT_EQ(count, 1);
    JNIEnv* env = nullptr;
    // Attaching a thread that is already attached changes nothing and simply gives its
    // environment.
    ASSERT_EQ(vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr), JNI_OK);
    jclass values = env->FindClass("ZARVObeans/EXTfldVal");
    jclass listener = env->FindClass("ZARVObeans/ZARVOEventListener");
    jclass lists = env->FindClass("ZARVObeans/EXTqlist");
    ASSERT_TRUE(values && listener && lists);
    // Calls a static Java method that returns an int, found by its name and signature, with the
    // remaining arguments passed on.
    auto staticInt = [&](jclass c, const char* name, const char* sig, auto... args) {
        return env->CallStaticIntMethod(c, env->GetStaticMethodID(c, name, sig), args...);
    };
    jint v = staticInt(values, "fvAlloc", "()I");
    ASSERT_NE(v, 0);
    jmethodID getBinary = env->GetStaticMethodID(values, "fvGetBinary", "(I)[B");
    // A value that was never filled gives null, not an array of length 0.
    EXPECT_EQ(env->CallStaticObjectMethod(values, getBinary, v), nullptr);
    jbyteArray ten = env->NewByteArray(10);
    // The first argument is the type to store: it is read back as 28 below, together with the
    // length of 10.
    env->CallStaticVoidMethod(values, env->GetStaticMethodID(values, "fvSetBinary", "(I[BII)V"), 28, ten, 10, v);
    auto array = static_cast<jbyteArray>(env->CallStaticObjectMethod(values, getBinary, v));
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(env->GetArrayLength(array), 10);
    EXPECT_EQ(staticInt(values, "fvGetType", "(I)I", v), 28);
    env->CallStaticVoidMethod(values, env->GetStaticMethodID(values, "fvSetFont", "(Ljava/lang/String;IIII)V"),
                              env->NewStringUTF("No Such Font"), 10, 0, 0, v);
    // A font name that is not known is accepted, and the value then reads as 1.
    EXPECT_EQ(staticInt(values, "fvGetLong", "(I)I", v), 1);
    // Numbers nobody gave, and numbers of the wrong kind, find nothing.
    EXPECT_EQ(staticInt(values, "fvGetLong", "(I)I", 987654), 0);
    // The number v is a good one, but it names a value and not a list, so the list call finds
    // nothing and answers -1.
    EXPECT_EQ(staticInt(lists, "fqInsertRow", "(ILjava/lang/String;II)I", 1, nullptr, 0, v), -1);
    // No window has this number, so no event is sent. The expected answer equals the first
    // argument: 77 here, and 0 in the next call, where v is of the wrong kind.
    EXPECT_EQ(staticInt(listener, "sendZarvoEvent", "(IIZIII)I", 77, 0, JNI_TRUE, 0, 0, 987654), 77);
    EXPECT_EQ(staticInt(listener, "sendZarvoEvent", "(IIZIII)I", 0, 0, JNI_FALSE, 0, 0, v), 0);
    jclass beans = env->FindClass("ZARVObeans/ZARVOjavaBeans");
    ASSERT_NE(beans, nullptr);
    EXPECT_EQ(staticInt(beans, "genCacheFile", "(ZLjava/lang/String;I)I", JNI_FALSE, env->NewStringUTF("x"), 0), 1);
    // All refusals come as return values; none leaves a Java exception behind.
    EXPECT_FALSE(env->ExceptionCheck());
}

// ---- on a display, in the child --------------------------------------------------------------------

// The child of the test on a private display: the window layer shows its windows there.
class OnDisplay : public WithJava {
protected:
    // The display has to be started first, since WithJava::SetUp makes the frame window. In the
    // parent nothing is started: the base class skips the test there.
    void SetUp() override
    {
        if (inChild())
            os::displayStart(false);
        WithJava::SetUp();
    }
};

// The window the machine's toolkit made inside the embedding site, once it is shown (0 until then).
xcb_window_t shownClient(xcb_connection_t* c, xcb_window_t site, uint16_t width, uint16_t height)
{
    xcb_window_t found = 0;
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, site), nullptr);
    if (!tree)
        return 0;
    // The array of children is part of the tree reply, so that reply is freed only after the loop.
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int k = 0; k < xcb_query_tree_children_length(tree) && !found; ++k) {
        auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[k]), nullptr);
        auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[k]), nullptr);
        // Must be visible and of exactly the size asked for, so a window that is still hidden or
        // has its old size does not count yet.
        if (a && g && a->map_state == XCB_MAP_STATE_VIEWABLE && g->width == width && g->height == height)
            found = children[k];
        // XCB leaves replies to the caller to free; a reply that failed is null, which free
        // accepts.
        free(a);
        free(g);
    }
    free(tree);
    return found;
}

TEST_F(OnDisplay, ABeanIsShownInsideItsFieldsWindowAndFollowsItsSize)
{
    // Makes sure that the test is really on the private X server, as its parent asked through the
    // environment.
    ASSERT_EQ(os::displayDriverName(), "x11");
    searched();
    send(eECOmessGetIcon, 4096, 2);
    // A shown child of the frame, as a field's window is; the meter takes its preferred 120 by 40.
    os::Win meter = field(2, nullptr, false, 100, 50, os::ws::child | os::ws::visible);
    // Moved away from the frame's corner, so that a site placed without the field's offset would
    // be noticed below. The zero sizes are ignored because of noSize.
    os::winSetPos(meter, 0, 30, 20, 0, 0, os::swp::noSize | os::swp::noZOrder);
    const uint32_t site = os::winEmbedSite(meter);
    ASSERT_NE(site, 0u);
    // A connection of the test's own, so that it sees what the server holds and not what the
    // window layer believes.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    auto pumpUntil = [&](uint16_t width, uint16_t height) {
        xcb_window_t client = 0;
        // Up to 200 rounds of 25 milliseconds, about 5 seconds. The messages must be taken
        // meanwhile, or this thread's part of showing the frame would not get done; 0 means that
        // the window did not appear in time.
        for (int i = 0; i < 200 && !client; ++i) {
            os::msgWait(25);
            // The host window paints nothing, so its paint message stays: a bounded round.
            os::Msg m;
            for (int k = 0; k < 50 && os::msgPeek(m); ++k)
                os::msgDispatch(m);
            client = shownClient(c, site, width, height);
        }
        return client;
    };
    const xcb_window_t client = pumpUntil(120, 40);
    EXPECT_NE(client, 0u) << "the bean's frame is not shown in the site";
    // The site lies over the field's client area on the screen.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Turns the site's corner into screen coordinates, to be compared with the corner of the
    // field's client area.
    auto* at = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, site, root, 0, 0), nullptr);
    ASSERT_NE(at, nullptr);
    const os::Point origin = os::winClientToScreen(meter, os::Point{0, 0});
    EXPECT_EQ(at->dst_x, origin.x);
    EXPECT_EQ(at->dst_y, origin.y);
    free(at);
    // On the screen the bean's frame paints the field's area in its own background, not the
    // host's white around it.
    auto pixel = [&](int x, int y) {
        auto* image = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(x), int16_t(y), 1, 1, ~0u), nullptr);
        uint32_t value = 0;
        // A failed or short reply leaves the value at 0 instead of reading past its end.
        if (image && xcb_get_image_data_length(image) >= 4)
            std::memcpy(&value, xcb_get_image_data(image), 4);
        free(image);
        // The top byte carries no colour and is masked out.
        return value & 0xFFFFFF;
    };
    // The first point is the middle of the 120 by 40 area, the second lies 80 pixels beyond its
    // right edge.
    const uint32_t inside = pixel(origin.x + 60, origin.y + 20), outside = pixel(origin.x + 200, origin.y + 20);
    EXPECT_NE(inside, outside);
    // These two points lie two pixels in from opposite corners, so the frame must fill the area
    // and not just its middle.
    EXPECT_EQ(pixel(origin.x + 2, origin.y + 2), inside);
    EXPECT_EQ(pixel(origin.x + 117, origin.y + 37), inside);
    // Sized, the field takes the bean's frame along.
    os::winSetPos(meter, 0, 0, 0, 90, 30, os::swp::noMove | os::swp::noZOrder);
    // This message does not ask for the preferred size, so the frame has to follow the field to 90
    // by 30 and stay there.
    send(3, 4096, 2, 0, 0, {}, meter);
    EXPECT_NE(pumpUntil(90, 30), 0u) << "the bean's frame did not follow the field's size";
    xcb_disconnect(c);
}

}  // namespace
