// The picture file catalogue over a fake icon data file layer.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "library/picturecatalog.h"
#include "library/services.h"
#include "library/tests/support.h"

namespace {

using rows = std::vector<std::vector<std::string>>;

// The fixture puts the in-memory map `classes` in place of the icon data file. `catalogueOpen`
// hands out the map's address as the handle and `catalogueRows` copies rows from it by class name.
// `opened` goes up at an open and down at a close, so a value other than 0 at the end of a test
// shows a handle that was not given back.
class PictureCatalogue : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        LIBservices s = LIBserviceTable();
        s.showText = [this](const strxxx& t) { shown.push_back(textOf(t)); };
        s.catalogueOpen = [this](const strxxx& path, int mode) -> void* {
            modes.push_back(mode);
            std::string p = textOf(path);
            // "missing.df1" fails in every mode, "plain.df1" only in mode 0, so the latter opens
            // only for a caller that tries again with another mode.
            if (p == "missing.df1" || (p == "plain.df1" && mode == 0))
                return nullptr;
            ++opened;
            return &classes;
        };
        s.catalogueClose = [this](void*) { --opened; };
        s.catalogueRows = [this](void*, const strxxx& name, rows& out) {
            auto it = classes.find(textOf(name));
            // An unknown class answers false and leaves `out` as it was, which is how the fake
            // stands for a file that lacks the class.
            if (it == classes.end())
                return false;
            out = it->second;
            return true;
        };
        LIBsetServices(std::move(s));
        // After three good icons come the rows a reader has to skip: an id that is not a number,
        // an id of 0, a row without columns, and an id too large for 32 bits.
        classes["ICONNAMES"] = {{"1701", "Save", "file"},       {"1702", "Open", "file"}, {"1800", "Print", "print"},
                                {"x12", "Damaged id", "file"},  {"0", "Zero", "file"},    {},
                                {"99999999999", "Huge", "file"}};
        // Size numbers 1 to 4 are valid, so the rows with 5 and 0 must not count. The row of 1800
        // ends after its id, and 4242 has no row in ICONNAMES.
        classes["ICONSIZES"] = {{"1701", "1", "16x16"},    {"1701", "3", "32x32"},    {"1702", "2", "24x24"},
                                {"1702", "5", "bad size"}, {"1702", "0", "bad size"}, {"1800"},
                                {"4242", "1", "no icon"}};
    }
    std::map<std::string, rows> classes;
    std::vector<int> modes;
    std::vector<std::string> shown;
    int opened = 0;
};

TEST_F(PictureCatalogue, SizesNamesAndSelections)
{
    ICNpictureCatalogue c;
    ASSERT_TRUE(c.open(osText("icons.df1"), false));
    std::array<std::string, 4> names;
    EXPECT_EQ(c.sizeNames(1701, names), 2);
    // Size number n lands in element n - 1: the sizes 1 and 3 of icon 1701 fill elements 0 and 2,
    // and the places between and after come back empty.
    EXPECT_EQ(names, (std::array<std::string, 4>{"16x16", "", "32x32", ""}));
    EXPECT_EQ(c.sizeNames(0x20000000 | 1702, names), 1) << "the size bits are not part of the id";
    EXPECT_EQ(c.sizeNames(4242, names), 0) << "sizes of an icon the names class lacks";
    std::string size, icon;
    EXPECT_TRUE(c.sizeName(1701, 3, size, icon));
    EXPECT_EQ(size + "/" + icon, "32x32/Save");
    // 0, 5 and -1 lie outside 1 to 4, while 2 is in range but icon 1701 has no row for it.
    for (int bad : {0, 2, 5, -1})
        EXPECT_FALSE(c.sizeName(1701, bad, size, icon)) << bad;

    auto files = c.list("file", false);
    ASSERT_EQ(files.size(), 2u) << "rows with ids that cannot be read are left out";
    EXPECT_EQ(files[0], (std::pair<uint32_t, std::string>{1701, "Save"}));
    // With an empty group and true, both groups are listed: 1701 and 1702 of "file" and 1800 of
    // "print".
    EXPECT_EQ(c.list("", true).size(), 3u);
    EXPECT_TRUE(c.list("none", false).empty());
    c.close();
    EXPECT_EQ(opened, 0);
    // The fake still holds the rows here, so the 0 comes from the catalogue being closed.
    EXPECT_EQ(c.sizeNames(1701, names), 0);
}

TEST_F(PictureCatalogue, OpenModesAndFailures)
{
    ICNpictureCatalogue c;
    ASSERT_TRUE(c.open(osText("plain.df1"), false));
    EXPECT_EQ(modes, (std::vector<int>{0, 1})) << "the default mode first, the plain one second";
    EXPECT_TRUE(shown.empty());
    // The catalogue is still open on "plain.df1" at this point, so this call has to give up that
    // handle even though the new file fails.
    EXPECT_FALSE(c.open(osText("missing.df1"), false));
    EXPECT_EQ(opened, 0) << "the file open before is closed";
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "The icon data file cannot be opened: missing.df1");
    EXPECT_FALSE(c.open(osText("missing.df1"), true));
    EXPECT_EQ(shown.size(), 1u) << "quiet: no message";
    EXPECT_FALSE(c.isOpen());

    // With the map empty, `catalogueRows` answers false for both class names, while
    // `catalogueOpen` still succeeds.
    classes.clear();
    ASSERT_TRUE(c.open(osText("icons.df1"), false)) << "a file without the two classes opens empty";
    EXPECT_TRUE(c.list("", true).empty());
}

}  // namespace
