// A fixture for the style table tests: the layers registered, a folder of its own with the class
// sources of a small library, and libraries built from them and opened by name.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "core/locale.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "libbuild/libsource.h"
#include "library/libfile.h"
#include "library/openlibs.h"

class StyleLibraries : public ::testing::Test {
protected:
    void SetUp() override
    {
        APPregisterLayers();
        LOCloadChars();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        const char* t = std::getenv("ZV_TEST_TMP");
        root = std::filesystem::path(t ? t : "/tmp") / ("styles-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "src");
        std::ofstream(root / "src" / "wOne.cls", std::ios::binary) << "class wOne\nkind window\n";
    }
    void TearDown() override
    {
        APPcloseAllLibraries(true, true);
        DMstop();
        CTXdeleteMain();
        std::filesystem::remove_all(root);
    }
    // A library built from the sources, opened.
    tqappfile* make(const std::string& name)
    {
        std::vector<LSclass> classes;
        LSerror error;
        EXPECT_TRUE(LSreadFolder((root / "src").string(), classes, error)) << error.text();
        EXPECT_EQ(LSbuildLibrary(classes, (root / name).string(), error), 0) << error.text();
        return open(name);
    }
    tqappfile* open(const std::string& name)
    {
        tqappfile* library = nullptr;
        LIBopenOptions options;
        EXPECT_EQ(APPopenLibrary(library, str255((root / name).c_str(), STRtagOs), FILEfolder(), options), 0);
        return library;
    }
    void close(tqappfile*& library)
    {
        APPcloseLibrary(library, false);
        library = nullptr;
    }
    std::filesystem::path root;
};
