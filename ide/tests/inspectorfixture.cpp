/*
 * Each test gets the real layers started, a library created in a folder of its own and ctx pointed
 * at that library; the helpers then make classes in it and items over them. Teardown runs the
 * other way: window, libraries, data manager, and last the folder they used.
 */
#include "ide/tests/inspectorfixture.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "app/startup.h"
#include "core/file.h"
#include "datafile/threadctx.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/tests/testfolder.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "notation/classitem.h"
#include "values/fldval.h"

void InspectorTest::SetUp()
{
    APPregisterLayers();
    ASSERT_EQ(DMstart(), 0);
    dir = idetest::makeTestFolder("inspector");
    const std::string p = dir + "/shop.lbs";
    str255 file;
    file.set(p.data(), int(p.size()), STRtagOs);
    LIBopenOptions o;
    o.create = true;
    ASSERT_EQ(APPopenLibrary(lib, file, FILEfolder(), o), 0);
    ASSERT_NE(lib, nullptr);
    ctx.init(lib);
}

void InspectorTest::TearDown()
{
    PRPcloseWindow();
    APPcloseAllLibraries(true, true);
    DMstop();
    std::error_code ec;
    // With an error_code a failed removal does not throw.
    std::filesystem::remove_all(dir, ec);
}

int32_t InspectorTest::makeClass(const std::string& name, int kind)
{
    int32_t number = 0;
    // EXPECT rather than ASSERT, because ASSERT needs a void function; after a failure the caller
    // gets 0 unless createClass changed number.
    EXPECT_EQ(lib->createClass(internal(name), kind, number), 0) << name;
    return number;
}

notationitem* InspectorTest::classItem(int32_t number, int kind)
{
    return new APPFMTclassItem(lib, number, kind, nullptr, 0);
}

str255 InspectorTest::internal(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(s.size()), STRtagInternal);
    return t;
}

std::string InspectorTest::text(fldval& v)
{
    str255 t;
    v.getChar(t);
    return std::string(reinterpret_cast<const char*>(t.chars()), std::size_t(t.length()));
}
