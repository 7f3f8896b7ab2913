// What a test of the design environment sets up and takes down again: its own folder under
// ZV_TEST_TMP, a thread record (or the main context) and the data manager, and, where the test
// asks for them, the headless display, the class browser's state, the configuration in the test's
// folder and the message boxes answered by the test. The libraries the test opens are closed
// before the display goes, and everything is put back in the reverse order it was taken.
// DisplayOver puts the headless display over a fixture of its own (the data file maintenance one,
// the inspector's, the debugger's), with hooks for what a test does around it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/config.h"
#include "core/file.h"
#include "core/services.h"
#include "core/threadrec.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "exec/methodcache.h"
#include "fields/services.h"
#include "fields/tests/fixture.h"
#include "ide/tests/displayteardown.h"
#include "ide/classbrowser/browser.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/testfolder.h"
#include "libbuild/libsource.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "platform/xwnd.h"
#include "windows/messageboxes.h"

namespace idetest {

class IdeFixture : public ::testing::Test {
protected:
    // What the test takes beyond its folder, its thread's slots and the data manager.
    struct Needs {
        bool mainContext = false;     // the main execution context rather than a bare thread record
        bool display = false;         // the fields' headless display and frame, the services saved
        bool classBrowser = false;    // the class browser's state reset before and after
        bool config = false;          // the configuration file, in the test's folder
        bool messages = false;        // message boxes answered with `answer`, their texts kept in `boxes`
        bool commandMessages = false; // the same for the boxes the commands ask through the services
        bool editors = false;         // every window closed and the method cache freed at the end
    };

    IdeFixture(const char* folderName, Needs needs) : folderName_(folderName), needs_(needs) {}

    static void SetUpTestSuite() { DXMtestEnvironment(); }

    void SetUp() override
    {
        dir = makeTestFolder(folderName_);
        ASSERT_FALSE(dir.empty()) << folderName_;
        if (needs_.mainContext)
            main = CTXcreateMain();
        else
            THRVsetSlots(nullptr, &threadRecord(), nullptr);
        ASSERT_EQ(DMstart(), 0);
        if (needs_.display) {
            savedFields = FLDserviceTable();
            savedCore = SVCserviceTable();
            fldtest::startDisplay();
        }
        if (needs_.classBrowser)
            CBRresetForTests();
        if (needs_.config) {
            // The configuration file lives in the program's folder: the test's own folder here.
            FILEsetProgramFolder(dir.string());
            ASSERT_EQ(CFGload(), 0);
        }
        if (needs_.messages)
            MSGsetAnswerer([this](const MSGbox& box) {
                boxes.push_back(box.message);
                return answer;
            });
        if (needs_.commandMessages) {
            SVCservices core = SVCserviceTable();
            core.commands.messageBox = [this](const strxxx& text, int, int) {
                boxes.push_back(textOf(text));
                return answer == 6;
            };
            SVCsetServices(std::move(core));
        }
        setUpTest();
    }

    void TearDown() override
    {
        if (needs_.messages)
            MSGsetAnswerer({});
        closeWindows();
        if (needs_.editors)
            XWNDcloseAll();
        if (needs_.display)
            XWNDfreePending();
        if (needs_.editors)
            MCACHEfreeAll();
        if (needs_.config) {
            CFGclose();
            FILEsetProgramFolder("");
        }
        for (tqappfile* l : held) {
            LIBremoveOpenLibrary(l);
            l->close();
        }
        held.clear();
        for (tqappfile* l : libraries) {
            LIBremoveOpenLibrary(l);
            l->close();
            delete l;
        }
        libraries.clear();
        tearDownTest();
        if (needs_.display) {
            fldtest::stopDisplay();
            FLDsetServices(savedFields);
            SVCsetServices(savedCore);
        }
        if (needs_.classBrowser)
            CBRresetForTests();
        DMstop();
        if (needs_.mainContext) {
            CTXdeleteMain();
        } else {
            THRVsetSlots(nullptr, nullptr, nullptr);
            DMdestroy();
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The test's own set-up, after the common one; a fatal failure there skips it.
    virtual void setUpTest() {}
    // The test's windows, closed before the configuration and the libraries go.
    virtual void closeWindows() {}
    // The test's own tear-down, once its windows and libraries are gone and while the display
    // and the data manager are still there.
    virtual void tearDownTest() {}

    // A library built from class sources in the test's folder, opened and known as `name`;
    // the fixture closes it. It stops at the first step that fails (a set-up with it, under
    // ASSERT_NO_FATAL_FAILURE); `into` is set whatever happens.
    void openLibraryInto(const std::string& name, const std::vector<std::pair<std::string, std::string>>& sources,
                         tqappfile*& into)
    {
        into = new tqappfile();
        libraries.push_back(into);
        std::filesystem::path src = dir / (name + "-src");
        std::filesystem::create_directories(src);
        for (const auto& [file, text] : sources)
            std::ofstream(src / file, std::ios::binary) << text;
        std::vector<LSclass> classes;
        LSerror error;
        std::filesystem::path file = dir / (name + ".lbs");
        ASSERT_TRUE(LSreadFolder(src.string(), classes, error)) << error.text();
        ASSERT_EQ(LSbuildLibrary(classes, file.string(), error), 0) << error.text();
        LIBopenArgs args;
        bool converted = false;
        ASSERT_EQ(into->open(str255(file.c_str(), STRtagOs), FILEfolder(), args, converted), 0);
        into->internalName.set(name.c_str(), STRtagInternal);
        ASSERT_EQ(LIBloadSettings(*into, true, 0), 0);
        LIBappendOpenLibrary(into);
    }

    tqappfile* openLibrary(const std::string& name, const std::vector<std::pair<std::string, std::string>>& sources)
    {
        tqappfile* lib = nullptr;
        openLibraryInto(name, sources, lib);
        return lib;
    }

    // A library of the test's own built at `path` from class texts by file name and opened into
    // `into` at the access a library opened without a password is granted; the fixture closes it.
    void openLibraryFile(tqappfile& into, const std::string& path,
                         const std::vector<std::pair<const char*, const char*>>& sources)
    {
        std::vector<LSclass> classes;
        LSerror error;
        for (const auto& [name, text] : sources) {
            LSclass cls;
            ASSERT_TRUE(LSparseClass(name, text, cls, error)) << error.text();
            classes.push_back(cls);
        }
        ASSERT_EQ(LSbuildLibrary(classes, path, error), 0) << error.text();
        LIBopenArgs args;
        bool converted = false;
        ASSERT_EQ(into.open(str255(path.c_str(), STRtagOs), FILEfolder(), args, converted), 0);
        LIBappendOpenLibrary(&into);
        held.push_back(&into);
        into.accessLevel = 0;
    }

    std::filesystem::path dir;
    qcontext* main = nullptr;  // with `mainContext`
    FLDservices savedFields;
    SVCservices savedCore;
    std::vector<tqappfile*> libraries;  // closed and deleted by the tear-down
    std::vector<tqappfile*> held;       // the test's own, closed by the tear-down
    std::vector<std::string> boxes;
    int answer = 6;  // Yes

private:
    static qthreadrec& threadRecord()
    {
        static qthreadrec record{nullptr, nullptr};
        return record;
    }

    const char* folderName_;
    Needs needs_;
};

// A fixture of the design environment's tests (the data file maintenance one, or one built on it)
// with the headless display over it and, where the test sets `answersBoxes`, message boxes
// answered with `boxAnswer`.
template <class Base>
class DisplayOver : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        setUpBeforeDisplay();
        if (::testing::Test::HasFatalFailure())
            return;
        madeQueue = !EVTmainQueue();
        frame = fldtest::startDisplay();
        if (answersBoxes)
            MSGsetAnswerer([this](const MSGbox&) { return boxAnswer; });
        setUpTest();
    }

    void TearDown() override
    {
        closeWindows();
        MSGsetAnswerer(nullptr);
        idetest::stopDisplay(madeQueue, closeAllWindows);
        releaseAfterDisplay();
        Base::TearDown();
    }

    // What the test sets up over its base fixture before the display starts; a fatal failure
    // there leaves the display down.
    virtual void setUpBeforeDisplay() {}
    // The test's own set-up, once the display is up.
    virtual void setUpTest() {}
    // The test's windows and what uses them, closed while the display is still there.
    virtual void closeWindows() {}
    // What the test holds beyond the display (libraries, components), let go once it is down.
    virtual void releaseAfterDisplay() {}

    bool answersBoxes = false;
    int boxAnswer = 1;  // named apart from the base fixtures' own answers
    bool closeAllWindows = true;  // false: the test has closed its windows itself
    os::Win frame{};
    bool madeQueue = false;
};

using DataMaintDisplayTest = DisplayOver<DataMaintTest>;

}  // namespace idetest
