// The library layer's steps of the core start-up.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/file.h"
#include "core/textmodule.h"
#include "library/basestart.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/tests/support.h"

namespace {

class BaseStart : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        FILEsetProgramFolder(dir + "/");
    }
    void TearDown() override
    {
        BASEshutDownLibraryLayer();
        FILEsetProgramFolder("");
        LibraryTest::TearDown();
    }
};

TEST_F(BaseStart, TheTextModuleMustBeThisProducts)
{
    EXPECT_EQ(BASEcheckRequiredFiles(), 0) << "no required files named, and the module's text 652 names the product";
    REStextModule* module = REStextModuleHandle();
    RESsetTextModule(nullptr);
    int withoutModule = BASEcheckRequiredFiles();
    RESsetTextModule(module);
    EXPECT_EQ(withoutModule, 1117) << "texts without the product word";
}

TEST_F(BaseStart, TheDesignLibraryOpensWhenItIsThere)
{
    BASEopenIdeLibrary();
    EXPECT_EQ(BASEideLibrary(), nullptr) << "a missing library is no error";

    std::filesystem::create_directory(path("tanvel"));
    makeLibrary("tanvel/v40.lbs");
    BASEopenIdeLibrary();
    libfile* library = BASEideLibrary();
    ASSERT_NE(library, nullptr);
    APPcloseLibrary(library, false);
    EXPECT_EQ(BASEideLibrary(), nullptr) << "a closed library is no longer the design library";
}

TEST_F(BaseStart, TheSessionName)
{
    BASEloadIdeSessionName();
    str80 name;
    BASEideSessionName(name);
    EXPECT_FALSE(name.isEmpty());
}

}  // namespace
