// The file class name case check: a clash keeps names told apart by case and lists each clashing
// name once under one heading; without a clash the setting goes off and the library record with
// it.
#include "ide/classbrowser/namecase.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "ide/search/findresults.h"
#include "ide/idenums.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/testfolder.h"
#include "libbuild/libsource.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "values/fldval.h"

namespace {

// Builds a new library for each test, since the tests add classes and flip the setting. Its file
// classes Stock and Order do not clash until a test adds another spelling.
class NameCase : public ::testing::Test {
protected:
    static void SetUpTestSuite() { DXMtestEnvironment(); }

    void SetUp() override
    {
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        dir = idetest::makeTestFolder("ide-namecase");
        ASSERT_FALSE(dir.empty());
        std::vector<LSclass> classes;
        for (const char* source : {"class Stock\nkind file\ncolumn A character 4\n",
                                   "class Order\nkind file\ncolumn B character 4\n", "class Code\nkind code\n"}) {
            LSclass cls;
            LSerror error;
            ASSERT_TRUE(LSparseClass("x.cls", source, cls, error)) << error.text();
            classes.push_back(cls);
        }
        const std::string path = dir + "/names.lbs";
        LSerror error;
        ASSERT_EQ(LSbuildLibrary(classes, path, error), 0) << error.text();
        LIBopenArgs args;
        bool converted = false;
        ASSERT_EQ(lib.open(str255(path.c_str(), STRtagOs), FILEfolder(), args, converted), 0);
        LIBappendOpenLibrary(&lib);
        ASSERT_EQ(LIBloadSettings(lib, false, 0), 0);
        // The results list lives outside the fixture, so rows left by an earlier test would show
        // up in listed().
        FARfreeResults();
    }

    // gtest calls this even when an ASSERT in SetUp failed. The steps undo SetUp in reverse: the
    // library leaves the open list before it closes, and the folder goes last.
    void TearDown() override
    {
        FARfreeResults();
        LIBremoveOpenLibrary(&lib);
        lib.close();
        DMstop();
        CTXdeleteMain();
        std::error_code ec;
        // The error_code overload reports a failed delete through ec instead of throwing out of
        // TearDown.
        std::filesystem::remove_all(dir, ec);
    }

    // A failed ASSERT leaves just this helper; the test records the failure and runs on.
    void addFileClass(const char* name)
    {
        int32_t number = 0;
        ASSERT_EQ(lib.createClass(str255(name, STRtagInternal), 1, number), 0) << name;
    }
    // No results list and a list without rows both come back as an empty vector.
    std::vector<std::string> listed()
    {
        std::vector<std::string> out;
        if (FARresultsList* l = FARresults())
            for (const FARresultRow& r : l->rows) {
                std::string t = FARstripEscapes(r.text);
                while (!t.empty() && t.back() == ' ')  // a text line ends in the blank before its second text
                    t.pop_back();
                out.push_back(t);
            }
        return out;
    }
    // Reads the setting from the library record, to compare with lib.settings. The sense is
    // reversed: 0 goes with flag6 true, non-zero with flag6 false.
    int32_t slot6()
    {
        fldvalbuf v;
        lib.readLibraryColumn(6, v);
        return v.getLong();
    }

    std::string dir;
    tqappfile lib;
};

TEST_F(NameCase, SwitchingOnNeverChecksAndOffFollowsTheLibraryRecord)
{
    ASSERT_TRUE(lib.settings.flag6);
    EXPECT_TRUE(LIBswitchFileClassNameCase(&lib, false));
    EXPECT_FALSE(lib.settings.flag6);
    EXPECT_NE(slot6(), 0) << "names found in any case from now on";
    addFileClass("ORDER2");
    addFileClass("order2");  // a clash does not stop switching on
    EXPECT_TRUE(LIBswitchFileClassNameCase(&lib, true));
    EXPECT_TRUE(lib.settings.flag6);
    EXPECT_EQ(slot6(), 0);
    EXPECT_TRUE(listed().empty());
}

TEST_F(NameCase, AClashListsEachNameOnceAndKeepsTheSetting)
{
    addFileClass("STOCK");
    addFileClass("stock");
    // Three spellings clash, counting Stock from SetUp, yet the result is 1, so it is not a count
    // of names.
    EXPECT_EQ(LIBcheckFileClassNameCase(&lib, true), 1);
    EXPECT_TRUE(lib.settings.flag6);
    EXPECT_EQ(slot6(), 0);
    const std::string heading = FARtext(IDEtextNameCaseHeading);
    // Names come in the order they were added; plain byte order would put STOCK first. Order has
    // no second spelling and is left out.
    EXPECT_EQ(listed(), (std::vector<std::string>{heading, "Stock", "STOCK", "stock"}));
    EXPECT_FALSE(LIBswitchFileClassNameCase(&lib, false)) << "the setting stayed on";
}

}  // namespace
