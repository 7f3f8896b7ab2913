// Class templates leaving the store: new-class lines and values, the chooser's tabs and checks.
#include <gtest/gtest.h>

#include <map>

#include "ide/compstore/templates.h"

namespace {

// In-memory library for the store to read. Classes are handed out as a copy, so a later add()
// leaves a list already returned unchanged; fields() is empty for any class.
class FakeLibrary : public CSTlibrary {
public:
    std::vector<CSTclassInfo> list;
    std::vector<CSTclassInfo> classes() override { return list; }
    std::vector<CSTfieldInfo> fields(int32_t, int) override { return {}; }
    bool boundToTask() override { return false; }
    void add(int32_t number, const std::string& name, int kind, int32_t flags, const std::string& description = "")
    {
        CSTclassInfo c;
        c.number = number;
        c.name = name;
        c.kind = kind;
        c.flags = flags;
        c.description = description;
        list.push_back(c);
    }
};

// The store built here keeps working with compLib, texts and option of the fixture, so it must not
// outlive the test object. Tests add their classes to compLib before calling build().
struct Templates : ::testing::Test {
    std::map<int, std::string> texts = {{15211, "!Makes a window~New &window\\cW 12"}, {15212, "New &menu"},
                                        {15214, "New &report"}};
    FakeLibrary compLib;
    bool option = false;

    std::unique_ptr<tcstore> build(bool allKinds)
    {
        CSTenvironment e;
        // An id without an entry gives an empty text: 15213, for example, is not in the map.
        e.text = [this](int id) {
            auto it = texts.find(id);
            return it == texts.end() ? std::string() : it->second;
        };
        // Captured through this, so the flag is read when the callback runs and not when the
        // environment is filled.
        e.libOptionFlag = [this] { return option; };
        auto store = std::make_unique<tcstore>(std::move(e), &compLib);
        CSTbuildStore(*store, true);
        // Set after the store is built, which is enough: the first test flips it on a finished
        // store and gets more lines.
        store->allKinds = allKinds;
        return store;
    }
};

std::vector<int32_t> valuesOf(const std::vector<CSTnewClassLine>& lines)
{
    std::vector<int32_t> out;
    for (const auto& l : lines) out.push_back(l.value);
    return out;
}

TEST_F(Templates, NewClassLinesNeedTwoTemplatesAndTheAllKindsFlagForMostKinds)
{
    compLib.add(1, "W1", 2, 0x200);
    compLib.add(2, "W2", 2, 0x200);
    compLib.add(3, "M1", 5, 0x200);  // one template: no line
    compLib.add(4, "R1", 3, 0x200);
    compLib.add(5, "R2", 3, 0x200);
    // The part before "~" names a group, so these four classes form four named groups of one class
    // and do not join the lines of kind 2.
    for (int i = 0; i < 4; ++i) compLib.add(10 + i, "G" + std::to_string(i), 2, 0x200, "Group" + std::to_string(i) + "~");
    auto store = build(false);
    auto lines = CSTnewClassLines(*store);
    EXPECT_EQ(valuesOf(lines), (std::vector<int32_t>{24002}));
    // Taken from "!Makes a window~New &window\cW 12": the part after "~" up to "\c", with "..."
    // added. The list text also drops the "&".
    EXPECT_EQ(lines[0].menuText, "New &window...");
    EXPECT_EQ(lines[0].listText, "New window...");

    store->allKinds = true;
    lines = CSTnewClassLines(*store);
    // A kind's value is 24000 plus the kind, and named groups count down from 24500 in order of
    // appearance, so Group3 is 24500 - 3 = 24497. Kind 5 has a single template and gets no line,
    // while a named group gets one even with a single class.
    EXPECT_EQ(valuesOf(lines), (std::vector<int32_t>{24002, 24003, 24500, 24499, 24498, 24497}));
    EXPECT_EQ(lines[1].listText, "New report...");
    EXPECT_EQ(lines[5].listText, "Group3...");

    // Values name named groups only within the groups that exist.
    EXPECT_TRUE(CSTvalueIsNamedGroup(*store, 24497));
    EXPECT_FALSE(CSTvalueIsNamedGroup(*store, 24496));
    EXPECT_EQ(CSTvalueList(*store, 24499)->front().name, "G1");
    // Kind 5 has no line, yet its list can still be reached by value.
    EXPECT_EQ(CSTvalueList(*store, 24005)->front().name, "M1");
    EXPECT_EQ(CSTvalueList(*store, 24013), nullptr);

    tcstore empty(CSTenvironment{}, nullptr);
    CSTbuildStore(empty, true);
    EXPECT_TRUE(CSTnewClassLines(empty).empty());
}

bool showsOnlyWindows(int kind, void*) { return kind == 2; }

TEST_F(Templates, ChooserSortsTemplatesIntoTabsAndChecksTheName)
{
    compLib.add(1, "_Window", 2, 0x80, "Std~the standard window");
    compLib.add(2, "Dialog", 2, 0x100, "Dlg~a dialog");
    compLib.add(3, "Plain", 2, 0x100, "plain");
    // Declared before the store and so destroyed after it; rows sorted from this library point
    // back to it.
    FakeLibrary open;
    open.add(7, "Mine", 2, 0x10, "Keep~as is");
    auto store = build(true);
    CSTaddLibrary(*store, open, false);
    int32_t value = 24002;
    // "Keep~as is" from the open library starts no named group, and its description stays whole
    // below.
    ASSERT_EQ(store->namedCount, 2);  // Std (24500) and Dlg (24499)

    CSTchooserLists lists = CSTchooserSort(*store, value, showsOnlyWindows, nullptr);
    EXPECT_TRUE(lists.lists[0].empty());
    ASSERT_EQ(lists.lists[1].size(), 1u);  // "Plain"; the others went to named groups
    EXPECT_EQ(lists.lists[1][0].name, "Plain");
    ASSERT_EQ(lists.lists[2].size(), 1u);
    EXPECT_EQ(lists.lists[2][0].description, "Keep~as is");
    EXPECT_EQ(lists.lists[2][0].library, &open);
    EXPECT_EQ(lists.tabOf[0], 0);
    EXPECT_EQ(lists.tabOf[1], 1);
    EXPECT_EQ(lists.tabOf[2], 2);

    // The named group's templates lose their prefix in the description.
    CSTchooserLists grp = CSTchooserSort(*store, 24499, showsOnlyWindows, nullptr);
    ASSERT_EQ(grp.lists[1].size(), 1u);
    EXPECT_EQ(grp.lists[1][0].description, "a dialog");
    EXPECT_EQ(grp.lists[1][0].row, 1);
    EXPECT_EQ(CSTtemplateList(*store, 24499, 3).size(), 1u);
    EXPECT_TRUE(CSTtemplateList(*store, 24499, 2).empty());
    // The same value sorted into two rows above, Plain and Mine; with 1 as the last argument only
    // one is returned.
    EXPECT_EQ(CSTtemplateList(*store, value, 1).size(), 1u);

    // A standard template (flag 0x80 only) is offered only with the design option on.
    EXPECT_TRUE(CSTtemplateList(*store, 24500, 3).empty());
    option = true;
    auto withOption = build(true);
    CSTchooserLists std = CSTchooserSort(*withOption, 24500, nullptr, nullptr);
    ASSERT_EQ(std.lists[1].size(), 1u);
    EXPECT_EQ(std.lists[1][0].name, "_Window");

    CSTtemplateRow hidden;
    hidden.shown = 0;
    CSTtemplateRow shown;
    // Each refused case breaks a single rule, so the order of the checks is not fixed here. An
    // answer of 0 accepts, and a null row is accepted too.
    struct Case {
        const char* name;
        bool exists;
        const CSTtemplateRow* row;
        int answer;
    } cases[] = {{"", false, &shown, 15109}, {"Taken", true, &shown, 15108}, {"New", false, &hidden, 15137},
                 {"New", false, &shown, 0},  {"New", false, nullptr, 0}};
    for (const Case& c : cases) EXPECT_EQ(CSTchooserCheck(c.name, c.exists, c.row), c.answer) << c.name;
}

}  // namespace

// The default template of a kind is the one its group names: a kind with a single template gets
// it as its default (the browser's new class starts from it), and the standard one of a kind goes
// first; kinds without templates and kinds outside 1-13, 32-34 get none.
TEST_F(Templates, TheDefaultTemplateOfAKindIsItsGroupsFirstOrStandardTemplate)
{
    compLib.add(1, "mEdit", 5, 0x200, "An edit menu");
    compLib.add(2, "wPlain", 2, 0x200);
    // Added after wPlain and still the default, although option is off, which keeps such a
    // template out of the chooser's list.
    compLib.add(3, "wStandard", 2, 0x80);
    compLib.add(4, "wGrouped", 2, 0x200, "Starters~Grouped, not a kind's");
    auto store = build(true);
    qdragitem item;
    ASSERT_TRUE(CSTgetDefaultTemplate(*store, 5, item));
    EXPECT_EQ(item.name, "mEdit");
    EXPECT_EQ(item.library, &compLib);
    EXPECT_EQ(item.itemType, 8);
    ASSERT_TRUE(CSTgetDefaultTemplate(*store, 2, item));
    EXPECT_EQ(item.name, "wStandard");
    // Kind 3 has no template here; the others lie just outside the two valid ranges.
    for (int kind : {3, 0, 14, 31, 35})
        EXPECT_FALSE(CSTgetDefaultTemplate(*store, kind, item)) << kind;
    tcstore empty(CSTenvironment{}, nullptr);
    CSTbuildStore(empty, true);
    EXPECT_FALSE(CSTgetDefaultTemplate(empty, 2, item));
}
