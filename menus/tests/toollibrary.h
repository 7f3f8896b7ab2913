// Test support for toolbar classes and instances: a library in a folder of its own, opened with
// every layer registered, holding one toolbar class "Tools"; fatal errors are thrown.
#pragma once
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/startup.h"
#include "core/errors.h"
#include "core/textmodule.h"
#include "core/texts.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "menus/tests/fixture.h"
#include "menus/menu.h"
#include "menus/toolfmt.h"
#include "menus/toolinst.h"
#include "platform/gdiscreen.h"
#include "rows/crb.h"
#include "values/fldval.h"

namespace toollib {

struct Fatal {
    int number;
};

inline std::string textOf(fldval& v)
{
    str255 s;
    v.getChar(s);
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

class ToolLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Libraries need every layer's services (data files, class formats, notation).
        static bool registered = (APPregisterLayers(), true);
        (void)registered;
        ASSERT_NE(menutest::textModule(), nullptr);
        ERRsetFatalHandler([](int number) { throw Fatal{number}; });
        saved = LIBserviceTable();
        const char* base = std::getenv("ZV_TEST_TMP");
        std::string root = base ? base : "/tmp";
        ::mkdir(root.c_str(), 0777);
        std::string templ = root + "/toolfmt-XXXXXX";
        dir = ::mkdtemp(templ.data());
        std::string p = dir + "/TOOLS.LBS";
        str255 path;
        path.set(p.data(), int(p.size()), STRtagOs);
        LIBopenArgs args;
        args.create = true;
        bool converted = false;
        ASSERT_EQ(lib.open(path, FILEfolder(), args, converted), 0);
        str255 name;
        name.set("Tools", STRtagInternal);
        ASSERT_EQ(lib.createClass(name, TOOLclassKind, cls), 0);
    }
    void TearDown() override
    {
        lib.close();
        LIBsetServices(saved);
        ERRsetFatalHandler({});
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Reads a line property through the notation protocol (null parameters: the value is the item).
    std::string get(toolfmt& f, int line, int id)
    {
        fldvalbuf r;
        EXPECT_TRUE(f.lineProperty(nullptr, line, id, 0, 0, nullptr, r)) << id;
        return textOf(r);
    }
    bool set(toolfmt& f, int line, int id, fldval& value)
    {
        fldvalbuf r;
        if (!f.lineProperty(&value, line, id, 9, 0, nullptr, r))
            return false;
        bool ok = false;
        return r.getLongConv(ok) != 0;
    }
    bool set(toolfmt& f, int line, int id, int32_t n)
    {
        fldvalbuf v;
        v.setLong(n);
        return set(f, line, id, v);
    }
    bool setText(toolfmt& f, int line, int id, const char* text)
    {
        fldvalbuf v;
        str255 s;
        s.set(text, STRtagInternal);
        v.setChar(s, 0);
        return set(f, line, id, v);
    }
    bool canAssign(toolfmt& f, int line, int id)
    {
        fldvalbuf r;
        if (!f.lineProperty(nullptr, line, id, 10, 0, nullptr, r))
            return false;
        bool ok = false;
        return r.getLongConv(ok) != 0;
    }

    LIBservices saved;
    std::string dir;
    tqappfile lib;
    int32_t cls = 0;
};

// The library with the frame's docking areas made afresh, a frame client of 800 by 600, labels
// measured at 7 a character, and the screen margins put back afterwards; every toolbar left open
// is closed.
class DockedToolLibrary : public ToolLibrary {
protected:
    void SetUp() override
    {
        ToolLibrary::SetUp();
        for (int i = 1; i <= 4; ++i)
            margins[i] = GDIgetScreenRestriction(i);
        menutest::changeServices([](MNUservices& s) {
            s.frameClient = [] { return qrect{0, 0, 799, 599}; };
            s.measure = [](const std::string& text, uint8_t) { return int32_t(text.size()) * 7; };
        });
        TOOLDOCKdestroy();
        TOOLDOCKcreate();
    }
    void TearDown() override
    {
        for (toolinst* t = TOOLnextInstance(nullptr); t; t = TOOLnextInstance(nullptr))
            t->close(false);
        TOOLDOCKdestroy();
        menutest::realServices();
        for (int i = 1; i <= 4; ++i)
            GDIrestrictScreenRect(i, margins[i]);
        ToolLibrary::TearDown();
    }
    int32_t margins[5] = {};
};

}  // namespace toollib
