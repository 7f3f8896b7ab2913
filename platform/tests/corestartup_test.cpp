// The core's shut-down order, the run-mode switch of the windows, the emergency flush of the
// queues, the standard menus and the welcome command of the start-up.
#include "shell_fixture.h"

#include <algorithm>
#include <map>

#include "core/config.h"
#include "core/queue.h"
#include "core/queuekinds.h"
#include "core/rootapp.h"
#include "core/thread.h"
#include "platform/corestartup.h"
#include "platform/shell.h"

namespace {

using namespace shelltest;

// Replaces the platform's services with callbacks that write their names into one list, then
// compares that list with the sequence the core must keep. The shut-down, the run-mode switch and
// the queue flush are checked this way, and some callbacks also record the state they find, such
// as whether the configuration is still loaded. The start-up tests count the command numbers
// requested instead. Tests that go through several start-ups call TearDown and SetUp between them,
// since each start-up needs a new environment.
class CoreStartup : public ShellTest {
protected:
    std::vector<std::string> order;
    // The callback copies the name but keeps a pointer to the fixture, so it may run only while
    // the fixture exists.
    std::function<void()> note(const std::string& name)
    {
        return [this, name] { order.push_back(name); };
    }
};

// An object of the main queue that notes whether it ran or was deleted.
struct noted : qevent {
    // The log is held by reference and written from the destructor, so the list must outlive the
    // queue's hold on the object.
    explicit noted(std::vector<std::string>& log, std::string name) : qevent(EVTkindCommand), log(log), name(name) {}
    ~noted() override { log.push_back("deleted " + name); }
    std::vector<std::string>& log;
    std::string name;
};

TEST_F(CoreStartup, TheShutDownReleasesInItsOrder)
{
    loadTextModule();
    ASSERT_EQ(BASEstartup(APPshell(), record("")), 0);
    EXPECT_FALSE(BASEshuttingDown());
    // Left in the queue on purpose: the shut-down must delete it, between the frame extras and the
    // contexts.
    EVTmainQueue()->pushHead(new noted(order, "queued"));
    changePlatform([&](PLATservices& p) {
        SHELLcore& c = p.core;
        c.componentsShutDown = note("components told");
        // This callback and the next record BASEshuttingDown() to pin down when it turns true:
        // after the command table is freed and before the icon cache is closed.
        c.freeCommandTable = [&] { order.push_back(BASEshuttingDown() ? "command table (late)" : "command table"); };
        c.closeIconCache = [&] { order.push_back(BASEshuttingDown() ? "icon cache" : "icon cache (early)"); };
        c.closeToolbarManager = note("toolbar manager");
        c.releaseFrameExtras = note("frame extras");
        c.releaseContexts = note("contexts");
        c.closeAllInstances = note("instances");
        c.deleteDeferredLibraries = note("deferred libraries");
        c.freeComponentStore = note("component store");
        c.freeComponentLibraries = note("component libraries");
        c.releaseDataManager = note("data manager");
        // Saving the display settings needs the configuration, so it must still be loaded here and
        // be closed by the time freeIdeTables runs. The texts in brackets appear in the list only
        // if that order is broken.
        c.saveDisplaySettings = [&] {
            order.push_back(CFGisLoaded() ? "display settings" : "display settings (no configuration)");
        };
        c.freeIdeTables = [&] { order.push_back(CFGisLoaded() ? "ide tables (configuration still)" : "ide tables"); };
        c.libraryCleanUp = note("library clean-up");
        p.startup.shutDown = note("library layer");
    });
    BASEshutDown();
    const std::vector<std::string> expected = {
        "components told",     "command table", "icon cache",       "toolbar manager",    "frame extras",
        "deleted queued",      "contexts",      "instances",        "deferred libraries", "component store",
        "component libraries", "data manager",  "display settings", "ide tables",         "library clean-up",
        "library layer"};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(BASEshuttingDown());
    EXPECT_FALSE(CFGisLoaded());
}

// Windows with a mode mask, shown or hidden.
struct fakeWindow {
    // The window belongs to the modes whose bits are in mask: 2 | 4 stays visible in both modes, 2
    // only in the run mode and 4 only in the design mode.
    std::string name;
    int mask;
    bool shown;
};

class RunMode : public CoreStartup {
protected:
    void SetUp() override
    {
        // The base set-up goes first, so that the callbacks below are put on top of the
        // environment it prepares.
        CoreStartup::SetUp();
        changePlatform([&](PLATservices& p) {
            SHELLcore& c = p.core;
            // With hidden false this lists the shown windows, with true the hidden ones. The
            // pointers lead into the vector's own elements, so the vector must not grow during a
            // switch.
            c.windows = [&](bool hidden) {
                std::vector<void*> out;
                for (fakeWindow& w : windows)
                    if (w.shown != hidden)
                        out.push_back(&w);
                return out;
            };
            // Stores the new visibility and returns it, so the next listing already reflects the
            // change.
            c.applyMode = [&](void* window, int mode) {
                auto* w = static_cast<fakeWindow*>(window);
                w->shown = (w->mask & mode) != 0;
                return w->shown;
            };
            c.dropFromOrder = [&](void* w) { order.push_back("drop " + static_cast<fakeWindow*>(w)->name); };
            c.bringToFront = [&](void* w) { order.push_back("front " + static_cast<fakeWindow*>(w)->name); };
            c.refreshOrder = note("order");
            c.removeMenu116 = note("menu 116");
            c.updateToolbars = note("toolbars");
            c.editorRunMode = [&](bool run) { order.push_back(run ? "editor run" : "editor design"); };
            c.refreshMenuCommands = note("commands");
            // Records whether the menus-follow flag is on during the rebuild. The tests expect the
            // plain text even after the flag was set, because the switch turns it off for this
            // step and restores it afterwards.
            c.rebuildMenuBar = [&] { order.push_back(BASEmenusFollowMode() ? "menu bar (following)" : "menu bar"); };
        });
    }
    std::vector<fakeWindow> windows;
};

TEST_F(RunMode, TheRunModeSwitchesWindowsFirstAndTheDesignModeLast)
{
    windows = {{"A", 2 | 4, true}, {"B", 4, true}, {"C", 2, false}, {"D", 2, false}};
    BASEsetMenusFollowMode(true);
    BASEsetRunMode(BASEmodeRun);
    // A carries both bits and is neither dropped nor raised. B lacks bit 2 and is dropped before C
    // and D come to the front, and all of this precedes the toolbars and the editor.
    EXPECT_EQ(order, (std::vector<std::string>{"menu 116", "drop B", "front C", "front D", "order", "toolbars",
                                               "editor run", "commands", "menu bar"}));
    EXPECT_EQ(BASErunMode(), BASEmodeRun);
    EXPECT_TRUE(BASEmenusFollowMode()) << "the flag comes back after the menu bar";

    order.clear();
    BASEsetRunMode(BASEmodeDesign);
    // The way back handles the windows after the editor and the commands: C and D are dropped,
    // then B comes to the front, and the menu bar is still last.
    EXPECT_EQ(order, (std::vector<std::string>{"menu 116", "toolbars", "editor design", "commands", "drop C", "drop D",
                                               "front B", "order", "menu bar"}));
    EXPECT_TRUE(windows[0].shown && windows[1].shown && !windows[2].shown && !windows[3].shown);
    BASEsetMenusFollowMode(false);
}

TEST_F(RunMode, AWindowThatNeverSettlesDoesNotKeepTheWalkGoing)
{
    windows = {{"A", 2, true}, {"B", 2, true}};
    changePlatform([&](PLATservices& p) {
        // Takes the place of the mask rule from SetUp. As the answer changes at each call, a walk
        // that repeated until nothing changed would never end.
        p.core.applyMode = [](void* window, int) {
            auto* w = static_cast<fakeWindow*>(window);
            w->shown = !w->shown;  // flips at every look
            return w->shown;
        };
    });
    BASEsetRunMode(BASEmodeDesign);
    // The bound leaves room for the fixed steps and a few window moves, while the last entry shows
    // that the switch still ran to its end.
    EXPECT_LT(order.size(), 20u);
    EXPECT_EQ(order.back(), "menu bar");
}

TEST_F(RunMode, TheModeFollowsTheMenusOnlyWhenAsked)
{
    // A mode already in the set is kept; otherwise the mode becomes 4 if the set holds it, and
    // stays as it is if not. With mode 2, the set 4 | 1 = 5 gives 4, not 5.
    struct {
        bool follow;
        int current;
        int set;
        int expected;
    } cases[] = {
        {true, 2, 4, 4},      // outside the set, the set holds 4
        {true, 2, 4 | 1, 4},  // the same with another mode in the set
        {true, 2, 2 | 4, 2},  // the current mode is in the set
        {true, 2, 1, 2},      // the set lacks 4
        {false, 2, 4, 2},     // not following the menus
    };
    for (const auto& c : cases) {
        BASEsetRunMode(c.current);
        BASEsetMenusFollowMode(c.follow);
        BASEsetRunModeIfNeeded(c.set);
        EXPECT_EQ(BASErunMode(), c.expected) << c.follow << " " << c.current << " " << c.set;
    }
    // The flag is kept outside the fixture, so it is cleared here for the tests that follow.
    BASEsetMenusFollowMode(false);
}

TEST_F(CoreStartup, TheQueuesAreEmptiedWithoutRunning)
{
    ASSERT_EQ(THRinit(), 0);
    // The queue may exist already, and it is created only if it does not.
    if (!EVTmainQueue())
        EVTcreateMainQueue();
    // pushHead puts an object in front of the others, so the one pushed last is the first to be
    // deleted.
    EVTmainQueue()->pushHead(new noted(order, "second"));
    EVTmainQueue()->pushHead(new noted(order, "first"));
    changePlatform([&](PLATservices& p) {
        p.core.flushContexts = [&] {
            // Looks at the main queue from inside the flush of the contexts, which proves that the
            // contexts come first.
            order.push_back(EVTmainQueue()->head() ? "contexts, main queue still full" : "contexts");
        };
    });
    BASEflushQueues();
    EXPECT_EQ(order, (std::vector<std::string>{"contexts, main queue still full", "deleted first", "deleted second"}));
    EXPECT_EQ(EVTmainQueue()->head(), nullptr);
}

TEST_F(CoreStartup, TheStandardMenusAndTheirPlaces)
{
    std::vector<std::pair<int, int>> installed;
    changePlatform([&](PLATservices& p) {
        p.core.installMenu = [&](int menu, int position) { installed.push_back({menu, position}); };
        // The redraw is logged as {0, 0}, which no menu uses, so the list also shows that it
        // happens once, after the last menu.
        p.core.redrawMenuBar = [&] { installed.push_back({0, 0}); };
    });
    BASEinstallMenus();
    EXPECT_EQ(installed,
              (std::vector<std::pair<int, int>>{
                  {103, 0}, {105, 0}, {102, 0}, {104, 0}, {106, 0}, {115, 0}, {113, 499}, {117, 500}, {0, 0}}));
}

TEST_F(CoreStartup, TheWelcomeCommandUnlessTheOptionAndTheSettingSayNo)
{
    // The command is left out only when the option is on and the stored setting is 0; a setting
    // that is not stored counts like 1.
    struct {
        bool option;
        int setting;  // -1: not stored
        bool queued;
    } cases[] = {{false, -1, true}, {false, 0, true}, {true, 1, true}, {true, -1, true}, {true, 0, false}};
    bool first = true;
    for (const auto& c : cases) {
        if (!first) {
            // The framework prepares the fixture once per test, so the later rows renew it by
            // hand.
            TearDown();
            SetUp();
        }
        first = false;
        ASSERT_EQ(CFGload(), 0);
        if (c.setting >= 0)
            CFGsetValue(27, 1000, c.setting);
        // Saved and closed again, so that BASEstartup has to load the setting itself.
        ASSERT_EQ(CFGsave(), 0);
        CFGclose();
        std::vector<int32_t> made;
        changeKernel([&](SVCservices& s) {
            s.commands.make = [&](int32_t id) -> qevent* {
                made.push_back(id);
                return new qevent(EVTkindCommand);
            };
        });
        // A copy, so that the callback does not depend on the loop's row.
        bool option = c.option;
        changePlatform([option](PLATservices& p) { p.libraries.optionFlag = [option] { return option; }; });
        loadTextModule();
        ASSERT_EQ(BASEstartup(APPshell(), record("")), 0);
        EXPECT_EQ(std::count(made.begin(), made.end(), 1500), c.queued ? 1 : 0) << c.option << " " << c.setting;
        BASEshutDown();
    }
}

// A program started as a server, or with a library or report to run, opens no class browser.
TEST_F(CoreStartup, AServerOrAProgramGivenItsFileQueuesNoClassBrowser)
{
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // its path is used.
    std::ofstream(programFolder / "run.lbs") << "x";
    const std::string lines[] = {"/SVR", (programFolder / "run.lbs").string()};
    bool first = true;
    for (const std::string& line : lines) {
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        std::vector<int32_t> made;
        changeKernel([&](SVCservices& s) {
            s.commands.make = [&](int32_t id) -> qevent* {
                made.push_back(id);
                return new qevent(EVTkindCommand);
            };
        });
        loadTextModule();
        ASSERT_EQ(BASEstartup(APPshell(), record(line)), 0);
        // 1500 is the same command number that the welcome test counts.
        EXPECT_EQ(std::count(made.begin(), made.end(), 1500), 0) << line;
        BASEshutDown();
    }
}

TEST_F(CoreStartup, TheCursorChangesUnlessBusyOrHeldOverNoWindow)
{
    // Being busy blocks the change unless changesWhileBusy is set, and holding blocks it while no
    // window is on top, even when the program is not busy.
    struct caseRow {
        bool busy, changesWhileBusy, hold;
        uint8_t answer;
    };
    const caseRow rows[] = {
        {false, false, false, 1},
        {true, false, false, 0},
        {true, true, false, 1},
        {false, false, true, 0},  // held, and no window is on top
    };
    for (const caseRow& r : rows) {
        APPshell().busy = r.busy;
        RTapp().cursorChangesWhileBusy = r.changesWhileBusy;
        RTapp().cursorHold = r.hold;
        EXPECT_EQ(BASEcanSetCursor(), r.answer) << r.busy << r.changesWhileBusy << r.hold;
    }
    // These fields belong to shared objects and not to the fixture, so the last row's hold would
    // otherwise remain set.
    APPshell().busy = false;
    RTapp().cursorChangesWhileBusy = 0;
    RTapp().cursorHold = false;
}

}  // namespace
