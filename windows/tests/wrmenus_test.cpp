// Menus, the status bar and icon pages of a window class; the remote form class format; the
// setting up of a new class of a library and its writing back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "exec/tests/support.h"
#include "library/libfile.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/services.h"
#include "windows/wrfmt.h"

namespace {

str255 text(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(s.size()), STRtagInternal);
    return t;
}

// Icon pages by group for the duration of a test.
class IconPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = WINserviceTable();
        WINservices s = saved;
        s.iconPages = [this](wrfmt&, int group, const std::string& library) {
            return pages[group == 3 ? library : std::to_string(group)];
        };
        WINsetServices(s);
    }
    void TearDown() override { WINsetServices(saved); }

    std::map<std::string, std::vector<std::string>> pages;
    WINservices saved;
};

}  // namespace

TEST_F(IconPages, TextOfGroupsAndNamesFoundInThem)
{
    wrfmt f(nullptr, nullptr, false);
    pages["1"] = {"A", "B"};
    WRFMTsetIconPages(f, text(";A,B"));
    str255 out;
    WRFMTgetIconPagesText(f, out);
    EXPECT_EQ(textOf(out), ";A,B;;");

    // ";;name": one row of group 2 when that group has the page, else nothing.
    struct {
        std::vector<std::string> group2;
        std::string read;
    } cases[] = {{{"Tools"}, ";;Tools;"}, {{"Other"}, ";;;"}};
    for (auto& c : cases) {
        pages["2"] = c.group2;
        WRFMTsetIconPages(f, text(";;Tools"));
        WRFMTgetIconPagesText(f, out);
        EXPECT_EQ(textOf(out), c.read);
    }
    // Group 3 names a library and its page; empty names and unknown pages are left out.
    pages["0"] = {"Own"};
    pages["shop"] = {"Carts"};
    WRFMTsetIconPages(f, text("Own,,Missing;;;shop.Carts,shop.Gone,nodot"));
    WRFMTgetIconPagesText(f, out);
    EXPECT_EQ(textOf(out), "Own;;;shop.Carts");
}

TEST(WindowMenus, StatusBarAndMenus)
{
    wrfmt f(nullptr, nullptr, false);
    int32_t font = -9, rows = -9, value = -9;
    WRFMTgetStatusBar(f, font, rows, value);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(value, 1);
    WRFMTsetStatusBar(f, 5, 0, 0);
    EXPECT_EQ(f.mainLong(WRmainStatusValue), -1);
    fldval* panes = f.mainRecord()->getFieldVal(WRmainStatusPanes, false);
    ASSERT_TRUE(panes && panes->type() == fftList);
    EXPECT_EQ(panes->getList(false, true, false)->rowCount(), 0);
    WRFMTsetStatusBar(f, 7, 3, 2);
    WRFMTgetStatusBar(f, font, rows, value);
    EXPECT_EQ(font, 7);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(value, 2);
    qlist* list = f.mainRecord()->getFieldVal(WRmainStatusPanes, false)->getList(false, true, false);
    EXPECT_EQ(list->getColValRef(3, 1, false)->getLong(), 0x40000001);
    EXPECT_EQ(list->getColValRef(3, 2, false)->getLong(), 60);

    std::vector<std::string> names;
    WRFMTgetMenus(f, names);
    EXPECT_TRUE(names.empty());
    WRFMTsetMenusFromText(f, text("File,,Edit,"));
    WRFMTgetMenus(f, names);
    EXPECT_EQ(names, (std::vector<std::string>{"File", "Edit"}));
    EXPECT_TRUE(f.windowFlags() & WRflagMenusValid);
    fldvalbuf result;
    ASSERT_TRUE(f.classAttribute(899, 0, 0, nullptr, result));
    str255 joined;
    result.getChar(joined);
    EXPECT_EQ(textOf(joined), "File,Edit");
}

TEST(WindowMenus, RemoteFormsStampTheirKind)
{
    int error = 0;
    WRFMTremote remote(nullptr, nullptr, &error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(remote.getClassKind(), WRclassRemote);
    // Built over a record of another kind, every construction stamps it again.
    WRFMTremote again(remote.record(), false, nullptr, &error);
    EXPECT_EQ(again.getClassKind(), WRclassRemote);
}

TEST(WindowMenus, ARecordThatCannotBeReachedWritesNothing)
{
    wrfmt f(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(f, 6, true, 0, 0, 10, 10, 0), 0);
    int error = 0;
    EXPECT_EQ(WRFMTselectField(f, 5, true, false, &error), nullptr);
    EXPECT_EQ(error, WRerrNoMemory);
    EXPECT_EQ(WRFMTfieldCount(f), 1);
    ASSERT_NE(WRFMTselectField(f, 5, true, true, &error), nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(WRFMTfieldCount(f), 5);
}

TEST(WindowMenus, NewLibraryClassIsSetUpAndWrittenOnce)
{
    const char* base = std::getenv("ZV_TEST_TMP");
    std::string root = base ? base : "/tmp";
    ::mkdir(root.c_str(), 0777);
    std::string templ = root + "/wincls-XXXXXX";
    std::string dir = ::mkdtemp(templ.data());
    std::string p = dir + "/WINDOWS.LBS";
    str255 path;
    path.set(p.data(), int(p.size()), STRtagOs);
    tqappfile lib;
    LIBopenArgs args;
    args.create = true;
    bool converted = false;
    ASSERT_EQ(lib.open(path, FILEfolder(), args, converted), 0);
    int32_t number = 0;
    ASSERT_EQ(lib.createClass(text("wOrders"), WRclassWindow, number), 0);
    {
        wrfmt f(&lib, number, false);
        EXPECT_FALSE(lib.isClassChanged(number));  // set up and written back at once
        str255 title;
        f.getTitleText(title);
        EXPECT_EQ(textOf(title), "wOrders");
        ASSERT_EQ(WRFMTaddField(f, 6, true, 10, 20, 30, 40, 0), 0);
        WRFMTsetFieldContainer(f, 0, 3);
        f.saveClass(true);
    }
    {
        wrfmt f(&lib, number, false);
        EXPECT_FALSE(lib.isClassChanged(number));
        WRFMTsetCurrentField(f, 1);
        EXPECT_EQ(WRFMTcurrentFieldIdent(f), 1001);
        EXPECT_EQ(f.fieldLong(WRfldWidth), 40);
        int n = 0, pane = 0;
        WRFMTgetFieldContainerAndPane(f, n, pane);
        EXPECT_EQ(pane, 3);
    }
    // A missing class is an error out, or fatal without one.
    int error = 0;
    wrfmt missing(&lib, 999, false, &error);
    EXPECT_NE(error, 0);
    EXPECT_THROW(wrfmt(&lib, 999, false), fatalError);
    lib.close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
