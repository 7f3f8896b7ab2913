// Test support for the application shell: a program folder of its own (with the text module
// linked in), per-test settings, state and log folders, the real layers registered, and message
// boxes, events and commands recorded.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "core/appevent.h"
#include "core/errors.h"
#include "core/eventlog.h"
#include "core/file.h"
#include "core/queue.h"
#include "core/rootapp.h"
#include "core/services.h"
#include "core/textmodule.h"
#include "os/clock.h"
#include "os/input.h"
#include "os/instance.h"
#include "os/settingsfile.h"
#include "os/tests/wm_fixture.h"
#include "os/window.h"
#include "platform/entry.h"
#include "platform/frame.h"
#include "platform/mainloop.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "platform/shell.h"

namespace shelltest {

namespace fs = std::filesystem;

inline std::string text(const strxxx& s)
{
    // The result is built from the C string before the local copy goes away, so it does not depend
    // on the copy or on s.
    str255 copy(s);
    return copy.cstring(STRtagOs);
}

struct Box {
    std::string text, caption;
    int kind, icon;
};

class ShellTest : public ::testing::Test {
protected:
    fs::path root, programFolder;
    std::vector<Box> boxes;
    std::vector<int> events;  // application events the shell saw
    // Earlier values of four environment variables, in the order of the name lists in SetUp and
    // TearDown, which must agree. The string "\x01" stands for a variable that was not set, as
    // distinct from one set to nothing.
    std::vector<std::string> saved;
    // Opened by SetUp and closed by TearDown; separate from the module that loadTextModule puts
    // into the shell.
    REStextModule* module = nullptr;

    fs::path programPath() const { return programFolder / "zarvo"; }

    void SetUp() override
    {
        const char* t = std::getenv("ZV_TEST_TMP");
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        root = fs::path(t ? t : "/tmp") / ("shell-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left; the symbolic link
        // below could not be made over an existing one.
        fs::remove_all(root);
        programFolder = root / "program";
        fs::create_directories(programFolder);
        fs::create_directories(root / "run");
        // The XDG rules ask for a runtime folder that only its owner can use.
        fs::permissions(root / "run", fs::perms::owner_all);
        fs::create_symlink(ZV_TEXT_MODULE, programFolder / "zarvodat.so");
        saved.clear();
        boxes.clear();
        events.clear();
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "ZARVO"})
            saved.push_back(std::getenv(name) ? std::getenv(name) : std::string("\x01"));
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
        os::clockUseTest(true);
        wmtest::drainQueue();
        APPregisterLayers();
        // The shell's own handling, seen on the way.
        SVCappEvents hooks = SVCserviceTable().appEvents;
        // Only this hook of the registered layers is replaced. It notes the code first and then
        // passes the event on, so the shell behaves as usual. It captures this, so TearDown must
        // remove it.
        hooks.shellEvent = [this](qappevent& e, qevent*& result) {
            events.push_back(e.code);
            APPshellEvent(e, result);
        };
        setAppEvents(hooks);
        // Starts from an empty table, so just the message box is provided; a test adds other
        // services through changePlatform.
        PLATservices p;
        p.boxes.messageBox = [this](const strxxx& t, const strxxx& c, int kind, int icon) {
            boxes.push_back(Box{text(t), text(c), kind, icon});
            return false;
        };
        PLATsetServices(p);
        // A fatal error becomes a C++ exception carrying its number, which a test can catch.
        ERRsetFatalHandler([](int n) { throw n; });
        APPsetStartupError(0);
        RTconstruct();
        FILEsetProgramFolder(programFolder.string());
        // The texts the settings' keys are made of, as the program has them once it runs.
        int err = 0;
        module = RESopenModule(ZV_TEXT_MODULE, err);
        // When this fails, gtest skips the test body but still runs TearDown.
        ASSERT_NE(module, nullptr);
        RESsetTextModule(module);
        APPshell().programPath = programPath().string();
        APPsetStartupRecord(record(""));
        // The key path depends on the program folder, so a cached one from an earlier test has to
        // go before it is built anew.
        INIresetCache();
        INIkeyPath(true);
    }

    void TearDown() override
    {
        // Goes first, so that an error in the steps below cannot leave TearDown as a thrown int.
        ERRsetFatalHandler({});
        EVLOGclose();
        os::instanceStopListening();
        wmtest::destroyTopWindows();
        // Runs after the windows are destroyed, to take out messages left by that too.
        wmtest::drainQueue();
        RTdestroy();
        EVTdeleteMainQueue();
        APPplatformTerm(APPshell());
        // The shell is reset only after APPplatformTerm has worked on its old state.
        APPshell() = appshell{};
        FRMshared() = FRMstate{};
        APPswitchState() = APPswitches{};
        APPresetLoopState();
        FRMperiodicTimer(false);
        // Repeats until the count is zero, as one call may not stop them all.
        while (FRMremoteTaskTimerCount() > 0)
            FRMstopRemoteTaskTimers();
        // This table and the next hold lambdas that capture the fixture, so both are emptied
        // before it is destroyed.
        PLATsetServices(PLATservices{});
        SVCsetServices(SVCservices{});
        FILEsetProgramFolder("");
        os::inputFlush();
        os::clockUseTest(false);
        const char* names[] = {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "ZARVO"};
        // Goes by what was saved, so a SetUp that stopped early restores no more than it recorded.
        for (size_t i = 0; i < saved.size(); ++i)
            if (saved[i] == "\x01")
                ::unsetenv(names[i]);
            else
                ::setenv(names[i], saved[i].c_str(), 1);
        // The module is taken out of use before it is closed.
        RESsetTextModule(nullptr);
        RESclose(module);
        fs::remove_all(root);
    }

    // The shell's own text module (as the entry loads it).
    void loadTextModule()
    {
        // From here on texts come from the shell's module; the one SetUp opened stays open until
        // TearDown.
        APPshell().textModule = APPloadTextModule(true);
        RESsetTextModule(APPshell().textModule);
    }

    static void setAppEvents(SVCappEvents hooks)
    {
        // Copies the whole table, changes one group and sets it again, so the other services stay
        // registered.
        SVCservices s = SVCserviceTable();
        s.appEvents = std::move(hooks);
        SVCsetServices(std::move(s));
    }
    template <class F>
    static void changePlatform(F change)
    {
        PLATservices p = PLATserviceTable();
        // change must take its argument by reference, or its edits are lost and the old table is
        // set again.
        change(p);
        PLATsetServices(std::move(p));
    }
    template <class F>
    static void changeKernel(F change)
    {
        SVCservices s = SVCserviceTable();
        change(s);
        SVCsetServices(std::move(s));
    }

    APPstartupRecord record(const std::string& commandLine = "/SVR") const
    {
        APPstartupRecord r;
        r.programPath = programPath().string();
        r.commandLine = commandLine;
        r.version = "4.0.0";
        return r;
    }

    // The value of a setting of this installation's section General, or "(none)".
    static std::string setting(const char* name)
    {
        std::string value;
        // The call returns a length, so a setting stored as an empty string also reads as
        // "(none)". At most 255 bytes are read.
        return INIgetString(INIgeneral, name, value, 256, true) ? value : "(none)";
    }

    int count(int code) const { return int(std::count(events.begin(), events.end(), code)); }
};

}  // namespace shelltest
