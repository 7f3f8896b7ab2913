// Test support for the list fields of window classes: a window class built from its source into a
// library of its own (in a scratch folder) and opened as a window instance, its fields found by
// number, and a field of a format made again in the window.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/locale.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/services.h"
#include "fields/tests/fixture.h"
#include "libbuild/libsource.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "platform/xwnd.h"
#include "windows/enterdata.h"
#include "windows/fieldmake.h"
#include "windows/subwin.h"
#include "windows/winst.h"
#include "windows/wrfmt.h"

namespace lsttest {

class ClassWindow : public ::testing::Test, public fldtest::FieldHelpers {
protected:
    // Builds the source into a library in a folder named after the scratch name and opens the
    // window class of that name.
    void openClass(const char* source, const char* className, const char* scratch)
    {
        namespace fs = std::filesystem;
        LOCloadChars();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        frame = fldtest::startDisplay();
        FLDservices fieldServices = FLDserviceTable();
        fieldServices.windowEntryState = WINSTentryStateOf;
        FLDsetServices(fieldServices);
        const char* t = std::getenv("ZV_TEST_TMP");
        root = fs::path(t ? t : "/tmp") / (std::string(scratch) + "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "src");
        std::ofstream(root / "src" / (std::string(className) + ".cls"), std::ios::binary) << source;
        std::vector<LSclass> classes;
        LSerror error;
        ASSERT_TRUE(LSreadFolder((root / "src").string(), classes, error)) << error.text();
        ASSERT_EQ(LSbuildLibrary(classes, (root / "w.lbs").string(), error), 0) << error.text();
        LIBopenOptions options;
        ASSERT_EQ(APPopenLibrary(library, str255((root / "w.lbs").c_str(), STRtagOs), FILEfolder(), options), 0);
        ctx.owner = library;
        CLASSREF cls;
        int kind = 0;
        ASSERT_TRUE(CLASSREF::findByName(cls, str255(className, STRtagInternal), library, false, &kind));
        windowClass = cls.number;
        ASSERT_EQ(WINSTopen(&ctx, WINSTcommandOpen, cls, str255("", STRtagInternal), WINSTposition{}, nullptr,
                            INSTnoParameters, window),
                  0);
    }
    void TearDown() override
    {
        XWNDcloseAll();
        XWNDfreePending();
        INSTcloseAll();
        APPcloseAllLibraries(true, true);
        fldtest::stopDisplay();
        DMstop();
        CTXdeleteMain();
        std::filesystem::remove_all(root);
    }
    fldbasic* fieldOf(int n)
    {
        return static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), window, n, nullptr, 0));
    }
    // The field of a line of a format made again in the window, as field 9.
    fldbasic* remake(wrfmt& format, int line)
    {
        WRFMTsetCurrentField(format, line);
        WRFMTbuild build;
        build.container = window;
        build.number = 9;
        fldbasic* made = nullptr;
        EXPECT_TRUE(WRFMTmakeField(format, made, build));
        return made;
    }

    os::Win frame = 0;
    std::filesystem::path root;
    tqappfile* library = nullptr;
    RECREF ctx;
    int32_t windowClass = 0;
    fldwininst* window = nullptr;
};

}  // namespace lsttest
