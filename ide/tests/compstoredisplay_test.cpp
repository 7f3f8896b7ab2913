// The component store display's choice of groups for a mask, its pointer entries, the group of
// default templates and the status line's text, over a hand-made catalogue.
#include <gtest/gtest.h>

#include <map>

#include "ide/compstore/compstorewindow.h"
#include "ide/idenums.h"

namespace {

// Checks what a tcstoredisplay shows for a mask, over a store whose groups are pushed in by hand
// and never built. showMask picks groups from the store's places by mask and design kind, puts the
// pointer in front of field groups and selects row 1; selectGroup, offersTemplate, entryOfRow and
// statusText then work on that choice. It must therefore be called before the others give anything
// useful. Rows count from 1, both for groups and for entries.
CSTentry entry(const std::string& name, int32_t type, const std::string& description = "")
{
    CSTentry e;
    e.name = name;
    e.type = type;
    e.description = description;
    return e;
}

// The entry list is held by shared pointer, as in a built store, so a display can point at the
// same list as its group. The description made here returns in the status text.
CSTgroup group(const std::string& name, int32_t mask, std::vector<CSTentry> entries, int32_t classKind = 0)
{
    CSTgroup g;
    g.name = name;
    g.mask = mask;
    g.classKind = classKind;
    g.description = name + " group";
    g.entries = std::make_shared<CSTentryList>(std::move(entries));
    return g;
}

struct Display : ::testing::Test {
    // The count replaces the dollar sign, as in "2 templates", while a count of one has a text of
    // its own.
    std::map<int, std::string> texts{{15540, "$ templates"}, {15541, "1 template"}, {15544, "Defaults"},
                                     {15660, "Pointer"},     {15661, "selects"}};
    std::unique_ptr<tcstore> store;

    void SetUp() override
    {
        CSTenvironment e;
        e.text = [this](int id) {
            auto it = texts.find(id);
            return it == texts.end() ? std::string() : it->second;
        };
        store = std::make_unique<tcstore>(std::move(e), nullptr);
        store->allKinds = false;
        auto& fields = store->groups[0];
        // Groups are shown in the order in which they are pushed, so Back stands before Fields in
        // the expected lists.
        fields.push_back(group("Back", eCSTmaskWindowBackground, {entry("Line", 70)}));
        fields.push_back(group("Fields", eCSTmaskWindowFields, {entry("Entry", 0, "types a value"), entry("Button", 2)}));
        fields.push_back(group("Controls", eCSTmaskToolbarControls, {entry("Push", 0)}));
        fields.push_back(group("Report", eCSTmaskReportFields, {entry("Data", 0)}));
        store->groups[2].push_back(group("Subwindows", eCSTmaskSubwindows, {}));
        store->groups[3].push_back(group("Comps", eCSTmaskWindowComponents, {entry("Chart", 14)}));
        // Has the same mask as Comps; the class kind alone tells them apart, so a window design
        // shows Comps and a form design FormComps.
        store->groups[3].push_back(group("FormComps", eCSTmaskWindowComponents, {entry("Map", 14)},
                                         CSTclassKindSecondFolder));
        auto& classes = store->groups[1];
        classes.push_back(group("Windows", eCSTmaskClassTemplates, {entry("Plain", 2), entry("Dialog", 2)}, CSTkindWindow));
        // No default template is set for this group, so its first entry has to stand in.
        classes.push_back(group("Reports", eCSTmaskClassTemplates, {entry("List", 3)}, CSTkindReport));
        classes.push_back(group("Codes", eCSTmaskClassTemplates, {entry("Code", 4)}, 4));
        store->groups[1][0].defaultTemplate = "Dialog";
    }

    std::vector<std::string> shown(const tcstoredisplay& d)
    {
        std::vector<std::string> out;
        for (const CSTgroup& g : d.groups)
            out.push_back(g.name);
        return out;
    }
};

TEST_F(Display, EachDesignMaskShowsItsGroupsInOrder)
{
    const struct {
        int32_t mask, target;
        std::vector<std::string> groups;
    } cases[] = {
        {CSTmaskOfWindowDesign, CSTdesignWindowKind, {"Back", "Fields", "Subwindows", "Comps"}},
        {CSTmaskOfFormDesign, CSTformDesignKind, {"FormComps"}},
        {CSTmaskOfToolbarDesign, CSTtoolbarDesignKind, {"Controls"}},
        {eCSTmaskReportFields, CSTreportDesignKind, {"Report"}},
        {CSTmaskOfBrowser, CSTbrowserKind, {"Defaults"}},
    };
    for (const auto& c : cases) {
        tcstoredisplay d;
        EXPECT_TRUE(d.showMask(*store, c.mask, false, c.target)) << c.mask;
        EXPECT_EQ(shown(d), c.groups) << c.mask;
        EXPECT_EQ(d.maskShown, c.mask);
        EXPECT_EQ(d.currentRow, 1);
    }
}

TEST_F(Display, FieldGroupsLeadWithOnePointerAndToolbarControlsHaveNone)
{
    tcstoredisplay d;
    d.showMask(*store, CSTmaskOfWindowDesign, false, CSTdesignWindowKind);
    // Forced, because an unforced second call with the same mask would return early and prove
    // nothing about the pointer.
    d.showMask(*store, CSTmaskOfWindowDesign, true, CSTdesignWindowKind);  // a second show adds no second pointer
    const CSTentryList& fields = *d.groups[1].entries;
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_TRUE(fields[0].pointer);
    EXPECT_EQ(fields[0].name, "Pointer");
    EXPECT_EQ(fields[0].type, CSTtypePointer);
    EXPECT_EQ(fields[1].name, "Entry");
    // Row 1 is the pointer and row 4 lies past the three entries; neither can be put into a
    // design.
    EXPECT_FALSE(d.offersTemplate(1));
    EXPECT_TRUE(d.offersTemplate(2));
    EXPECT_FALSE(d.offersTemplate(4));

    tcstoredisplay bar;
    bar.showMask(*store, CSTmaskOfToolbarDesign, false, CSTtoolbarDesignKind);
    ASSERT_EQ(bar.entries->size(), 1u);
    EXPECT_FALSE(bar.entries->front().pointer);
}

TEST_F(Display, ReshowingTheSameMaskChangesNothingUnlessForced)
{
    tcstoredisplay d;
    d.showMask(*store, CSTmaskOfWindowDesign, false, CSTdesignWindowKind);
    EXPECT_TRUE(d.selectGroup(2));
    // The result tells whether the selection changed, so choosing the current group again gives
    // false, just like a row that does not exist.
    EXPECT_FALSE(d.selectGroup(2));
    EXPECT_FALSE(d.selectGroup(9));
    EXPECT_FALSE(d.showMask(*store, CSTmaskOfWindowDesign, false, CSTdesignWindowKind));
    EXPECT_EQ(d.currentRow, 2);
    EXPECT_TRUE(d.showMask(*store, CSTmaskOfWindowDesign, true, CSTdesignWindowKind));
    EXPECT_EQ(d.currentRow, 1);
    EXPECT_EQ(d.entries, d.groups[0].entries);
    // No bit of a group: nothing shown changes.
    EXPECT_FALSE(d.showMask(*store, eCSTmaskNoDesign, true, 0));
    EXPECT_EQ(d.maskShown, CSTmaskOfWindowDesign);
}

TEST_F(Display, DefaultsGroupHoldsEachKindsDefaultWithoutItsFlag)
{
    // The flag marks the default inside its own group. The entry in the defaults group must show
    // the bare icon 1704.
    store->groups[1][0].entries->at(1).icon = 1704 | CSTdefaultFlag;
    tcstoredisplay d;
    d.showMask(*store, CSTmaskOfBrowser, false, CSTbrowserKind);
    ASSERT_EQ(d.groups.size(), 1u);
    const CSTentryList& defaults = *d.groups[0].entries;
    ASSERT_EQ(defaults.size(), 2u);  // the code class kind is no default kind
    EXPECT_EQ(defaults[0].name, "Dialog");
    EXPECT_EQ(defaults[0].icon, 1704);
    EXPECT_EQ(defaults[1].name, "List");  // no name set: the group's first

    store->allKinds = true;
    tcstoredisplay all;
    all.showMask(*store, CSTmaskOfBrowser, false, CSTbrowserKind);
    EXPECT_EQ(shown(all), (std::vector<std::string>{"Defaults", "Windows", "Reports", "Codes"}));
    // With allKinds set, the code class joins Dialog and List, and the class groups themselves
    // follow the defaults.
    EXPECT_EQ(all.groups[0].entries->size(), 3u);
}

TEST_F(Display, StatusTextCountsTemplatesButNotThePointer)
{
    tcstoredisplay d;
    // Nothing has been shown yet, so there is no group to count or describe.
    EXPECT_EQ(d.statusText(*store), "  ");
    d.showMask(*store, CSTmaskOfWindowDesign, false, CSTdesignWindowKind);
    EXPECT_EQ(d.statusText(*store), "1 template: Back group");
    d.selectGroup(2);
    // The list holds three entries here, pointer included, and the count is two.
    EXPECT_EQ(d.statusText(*store), "2 templates: Fields group");
    d.selectGroup(3);
    EXPECT_EQ(d.statusText(*store), "0 templates: Subwindows group");
    qdragitem item;
    d.selectGroup(2);
    // The pointer takes row 1 and Entry row 2, which makes Button row 3; row 4 is past the end.
    ASSERT_TRUE(d.entryOfRow(*store, 3, item));
    EXPECT_EQ(item.name, "Button");
    EXPECT_EQ(item.kind, 2);
    EXPECT_FALSE(d.entryOfRow(*store, 4, item));
}

}  // namespace
