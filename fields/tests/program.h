// Test support for whole programs in a test binary: a library built from a folder of class
// sources and opened, its message boxes noted instead of shown, the headless display, and the
// loop run for a while (display messages, the main queue, the method contexts, deferred field work).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/locale.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/tests/fixture.h"
#include "libbuild/libsource.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "platform/services.h"
#include "platform/xwnd.h"

namespace fldtest {

class Program {
public:
    // Builds the sources of a folder into a library under the test's folder and opens it.
    void start(const std::string& sources, const std::string& name)
    {
        APPregisterLayers();
        LOCloadChars();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        savedPlatform = PLATserviceTable();
        PLATservices p = savedPlatform;
        p.boxes.messageBox = [this](const strxxx& text, const strxxx&, int, int) {
            str255 copy;
            copy = text;
            log.emplace_back(copy.cstring(STRtagInternal), size_t(copy.length()));
            return true;
        };
        PLATsetServices(p);
        startDisplay();
        const char* t = std::getenv("ZV_TEST_TMP");
        root = std::filesystem::path(t ? t : "/tmp") / (name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        std::vector<LSclass> classes;
        LSerror error;
        ASSERT_TRUE(LSreadFolder(sources, classes, error)) << error.text();
        const std::string file = (root / (name + ".lbs")).string();
        ASSERT_EQ(LSbuildLibrary(classes, file, error), 0) << error.text();
        LIBopenOptions options;
        ASSERT_EQ(APPopenLibrary(library, str255(file.c_str(), STRtagOs), FILEfolder(), options), 0);
        started = true;
    }
    void stop()
    {
        if (!started)
            return;
        XWNDcloseAll();
        XWNDfreePending();
        INSTcloseAll();
        APPcloseAllLibraries(true, true);
        stopDisplay();
        PLATsetServices(savedPlatform);
        DMstop();
        CTXdeleteMain();
        std::filesystem::remove_all(root);
        started = false;
    }
    bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    std::string joined() const
    {
        std::string all;
        for (const std::string& l : log)
            all += l + "\n";
        return all;
    }
    // Runs the loop until done answers true or the time is up.
    template <class Done>
    static bool within(Done done, int ms)
    {
        const uint64_t end = os::clockMs() + uint64_t(ms);
        for (;;) {
            os::Msg m;
            while (os::msgPeek(m)) {
                os::msgTranslate(m);
                os::msgDispatch(m);
            }
            EVTmainQueue()->process();
            int error = 0;
            str255 text;
            CTXmain()->dispatchEvents(nullptr, nullptr, error, text);
            FLDdoDeferredWork(true, false, true);
            if (done())
                return true;
            if (os::clockMs() >= end)
                return false;
            os::msgWait(5);
        }
    }
    static void pumpAWhile() { within([] { return false; }, 50); }

    std::vector<std::string> log;
    std::filesystem::path root;
    tqappfile* library = nullptr;

private:
    PLATservices savedPlatform;
    bool started = false;
};

}  // namespace fldtest
