// What the inspector lists for each kind of object: every class kind and field kind has its own
// list whose ids the attribute table describes (so that none of them is lost when the rows are
// built), and a component field shows its host's standard properties and its component's own,
// named, described and grouped as the component says.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "core/strings.h"
#include "external/compdescribe.h"
#include "external/compfield.h"
#include "external/compinspector.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "external/tests/compfixture.h"
#include "fields/fldnums.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/inspector/inspectorinfo.h"
#include "ide/inspector/inspectortext.h"
#include "rows/qlist.h"

namespace {

// The rows an entry with this list gets: one per described id, in order.
std::vector<int16_t> rowsOf(const std::vector<int16_t>& ids)
{
    PRPgrid grid;
    PRPentry e;
    e.ids = ids;
    grid.entries.push_back(e);
    PRPbuildRowList(grid);
    std::vector<int16_t> out;
    // Rows with id 0 stand for no property; dropping them lets the result be compared directly
    // with a list of ids.
    for (const PRProw& r : grid.rows)
        if (r.id != 0)
            out.push_back(r.id);
    return out;
}

TEST(InspectorKinds, EveryKindListsItsOwnPropertiesAndEachOfThemGetsARow)
{
    // isClass chooses the table that number is looked up in, since class kinds and field kinds are
    // numbered separately. The two sets are samples, not whole lists: an id in neither set is not
    // judged by them.
    struct kind {
        bool isClass;
        int number;
        std::set<int16_t> own;  // ids the kind must offer
        std::set<int16_t> not_;  // ids it must not
    };
    const kind kinds[] = {
        {true, 1, {1, 2, 143}, {400, 805}},
        {true, 2, {1, 400, 805, 1019}, {}},
        {true, 3, {1, 418, 421}, {805}},
        {true, 5, {1, 956}, {805}},
        {true, 8, {1, 416, 956}, {805}},
        {true, 33, {1, 805}, {}},
        {false, FLDkindEntry, {443, 727, 501, 519}, {831, 861}},
        {false, FLDkindMasked, {443, 725}, {727}},
        {false, FLDkindMultiLine, {443, 409, 1016}, {}},
        {false, FLDkindPicture, {443, 462, 987}, {460}},
        {false, FLDkindList, {463, 278, 1085}, {460}},
        {false, FLDkindHeadedList, {366, 266, 657, 1104}, {}},
        {false, FLDkindGrid, {717, 739, 902, 965}, {366}},
        {false, FLDkindPushButton, {460, 456, 538, 250}, {443}},
        {false, FLDkindCheckBox, {443, 444, 250}, {460}},
        {false, FLDkindRadio, {443, 444}, {460}},
        {false, FLDkindDropList, {743, 511, 510}, {}},
        {false, FLDkindCombo, {435, 511, 725}, {}},
        {false, FLDkindIconArray, {274, 212, 1075}, {}},
        {false, FLDkindTabPane, {831, 864, 838}, {463}},
        {false, PRPkindMenuLineList, {506, 574}, {401}},
    };
    for (const kind& k : kinds) {
        SCOPED_TRACE((k.isClass ? "class kind " : "field kind ") + std::to_string(k.number));
        const std::vector<int16_t>& list = k.isClass ? PROPclassKindList(k.number) : PROPitemKindList(k.number);
        // An empty list ends the whole test here, because the loops below would have nothing to
        // check.
        ASSERT_FALSE(list.empty());
        std::set<int16_t> seen;
        for (int16_t id : list) {
            EXPECT_TRUE(NOTpropertyInfo(id).exists()) << "id " << id << " has no attribute record";
            EXPECT_TRUE(seen.insert(id).second) << "id " << id << " listed twice";
        }
        for (int16_t id : k.own)
            EXPECT_TRUE(PRPlistContains(list, id)) << "lacks " << id;
        for (int16_t id : k.not_)
            EXPECT_FALSE(PRPlistContains(list, id)) << "offers " << id;
        // A component's own library and name belong to component fields only.
        EXPECT_FALSE(PRPlistContains(list, 861));
        // Comparing whole vectors catches a lost row, an extra one and a changed order. It also
        // means a kind's list may hold no 0, which rowsOf would leave out.
        EXPECT_EQ(rowsOf(list), list) << "every listed id gets its row, in order";
    }
    // Kinds apart from each other really differ.
    EXPECT_NE(PROPitemKindList(FLDkindEntry), PROPitemKindList(FLDkindPushButton));
    EXPECT_NE(PROPitemKindList(FLDkindGrid), PROPitemKindList(FLDkindHeadedList));
    // These numbers have no list of their own here and must give an empty one, not some default
    // kind's list.
    EXPECT_TRUE(PROPitemKindList(1007).empty());
    EXPECT_TRUE(PROPitemKindList(1198).empty());
}

TEST(InspectorKinds, AnIdNothingDescribesLosesOnlyItsOwnRow)
{
    // 330 has no notation name and no record; what follows it still shows.
    EXPECT_FALSE(NOTpropertyInfo(330).exists());
    // Of the five ids, 330 is skipped and 401 after it survives, but the 0 ends the list: 402, a
    // described property, gets no row because it comes behind it.
    const std::vector<int16_t> rows = rowsOf({1, 330, 401, 0, 402});
    EXPECT_EQ(rows, (std::vector<int16_t>{1, 401}));
}

// Every line of every tab carries a name; the button's second and third icon, which the notation
// does not name, take no line (they were two blank lines at the top of its Appearance tab) while
// its cursor icon beside them keeps its own.
TEST(InspectorKinds, EveryLineOfAKindsTabsHasANameAndUnnamedIdsHaveNone)
{
    for (int kind : {FLDkindPushButton, FLDkindEntry, FLDkindList, FLDkindIconArray}) {
        SCOPED_TRACE(kind);
        PRPgrid grid;
        PRPentry e;
        e.ids = PROPitemKindList(kind);
        grid.entries.push_back(e);
        PRPbuildRowList(grid);
        ASSERT_FALSE(grid.tabs.empty());
        // Gathered over all the tabs of the kind, so an id missing from it at the end is on none
        // of them.
        std::set<int16_t> shown;
        // Tabs are numbered from 1 when filled, whereas line.row is an index from 0 into
        // grid.rows.
        for (int tab = 1; tab <= int(grid.tabs.size()); ++tab) {
            PRPfillTabLines(grid, tab);
            for (const PRPline& line : grid.lines) {
                const int16_t id = grid.rows[std::size_t(line.row)].id;
                EXPECT_FALSE(line.name.empty()) << "id " << id << " on tab " << tab;
                EXPECT_EQ(line.name, PRPpropertyName(grid, id));
                shown.insert(id);
            }
        }
        EXPECT_TRUE(shown.count(880));
        EXPECT_FALSE(shown.count(881));
        EXPECT_FALSE(shown.count(882));
    }
}

// A component with two properties (one replacing the standard top), one hidden, and a method.
qlist* gaugeMembers(uint32_t message, int32_t id)
{
    // Only component 4000 has members. For any other id or message the null result makes the
    // fixture's script answer 0.
    if (id != 4000)
        return nullptr;
    if (message == eECOmessGetProperties) {
        // One letter per column, i for a number and c for a text: seven letters here for the seven
        // values put in each row below. A change to one needs the same change to the other.
        qlist* l = EXTTlist("iciiiii");
        struct p {
            int32_t id;
            const char* text;
            int32_t type, flags;
        };
        // The order counts, as propertyId(k) goes by it: 0 is $needle, 1 $top, 2 $hidden and 3
        // $caption. A text is the name, a colon and the description. The id -401 names the
        // standard property 401 that $top replaces, and the 0x2000 flag keeps $hidden out of the
        // rows.
        for (const p& m : {p{5, "$needle:Where the needle points", 26, 0}, p{-401, "$top:The gauge's own top", 26, 0x800000},
                           p{7, "$hidden", 26, 0x2000}, p{8, "$caption:The text under the dial", 21, 0}}) {
            int32_t r = EXTTaddRow(*l);
            EXTTput(*l, r, 1, m.id);
            EXTTput(*l, r, 2, std::string(m.text));
            EXTTput(*l, r, 3, m.type);
            EXTTput(*l, r, 4, m.flags);
            EXTTput(*l, r, 5, 0);
            EXTTput(*l, r, 6, 0);
            EXTTput(*l, r, 7, 0);
        }
        return l;
    }
    if (message != eECOmessGetMethods)
        return nullptr;
    qlist* l = EXTTlist("iciiil");
    int32_t r = EXTTaddRow(*l);
    EXTTput(*l, r, 1, 21);
    EXTTput(*l, r, 2, std::string("$spin:Turns the needle round"));
    EXTTput(*l, r, 3, 26);
    EXTTput(*l, r, 4, 0);
    return l;
}

class InspectedComponent : public ComponentTest {
protected:
    void SetUp() override
    {
        ComponentTest::SetUp();
        lib = EXTTfakeLibrary("gauges.so");
        lib->flags |= ECOflagAlwaysActive;
        // The script has to be in place before the library is described below, since the answers
        // come from it. It captures this, so it must not outlive the fixture.
        EXTTscript().answer = [this](uint32_t message, intptr_t wParam, EXTCompInfo& info) -> int32_t {
            switch (message) {
            case eECOmessGetLibInfo:
                info.libraryId = 5;
                EXTTreturnText(info, "GAUGES");
                return 1;
            case eECOmessGetCompId:
                // Ids follow from the position asked for: wParam 1 gives 3999 + 1 = 4000, the id
                // that gaugeMembers and the lookup of entry rely on.
                info.componentId = 3999 + int32_t(wParam);
                EXTTreturnText(info, "Dial");
                return 0x41;
            case eECOmessGetPropTabName:
                // Read at the time of the call, so a test can set tabName between two inspections.
                // The 0 says that the component gives no name.
                if (tabName.empty())
                    return 0;
                EXTTreturnText(info, tabName);
                return 1;
            default: break;
            }
            // Messages that the switch leaves alone are tried as requests for members; 1 is
            // returned only when a list was handed over.
            if (qlist* list = gaugeMembers(message, info.componentId)) {
                EXTTreturnList(info, list);
                return 1;
            }
            return 0;
        };
        ASSERT_EQ(EXTCOMPdescribeLibrary(*lib, 0), 0);
        EXTCOMPappendLibrary(lib);
        entry = EXTCOMPgetComponent(*lib, 4000, false, true);
        ASSERT_NE(entry, nullptr);
        host = std::make_unique<extcompfld>(nullptr, EXTbasePlain);
        host->instance = new extcompinst(lib, 4000, entry, host.get());
    }
    void TearDown() override
    {
        // The grid refers to the host, and the host's instance to the library and its entry, so
        // they go in that order. The script is cleared only after the host is gone, so that it can
        // still answer while the instance is being destroyed.
        grid.reset();
        host.reset();
        EXTTscript().answer = nullptr;
        EXTCOMPunlinkLibrary(lib);
        EXTCOMPdestroyLibrary(lib);
        ComponentTest::TearDown();
    }
    void inspect()
    {
        // A new grid each time, so that no rows, tabs or captions of an earlier inspection remain.
        grid = std::make_unique<PRPgrid>();
        PRPaddEntry(*grid, RECREF{}, 0, nullptr, static_cast<fldbasic*>(host.get()), true, false);
    }
    // Component properties go by negative ids, which keeps them apart from the standard ones: if
    // the first member number were 1000, k = 3 would give -1003. The number has to fit in 16 bits
    // to survive the cast.
    int16_t propertyId(int k) const { return int16_t(-(entry->first[EXTmemberProperties] + k)); }
    // The names of the lines of the tab of a group.
    std::vector<std::string> linesOfGroup(int group)
    {
        // Tab t, counted from 1, is element t - 1 of the vector. The tab found stays filled in the
        // grid after the return; with no tab of the group the result is empty and the lines are
        // left as they were.
        for (int t = 1; t <= int(grid->tabs.size()); ++t)
            if (grid->tabs[std::size_t(t - 1)].group == group) {
                PRPfillTabLines(*grid, t);
                std::vector<std::string> names;
                for (const PRPline& l : grid->lines)
                    names.push_back(l.name);
                return names;
            }
        return {};
    }
    extcomplib* lib = nullptr;
    extcompentry* entry = nullptr;
    std::unique_ptr<extcompfld> host;
    std::unique_ptr<PRPgrid> grid;
    std::string tabName;
};

TEST_F(InspectedComponent, TheFieldShowsItsHostsPropertiesAndItsComponentsOwnWithTheirDescriptions)
{
    inspect();
    ASSERT_EQ(grid->entries.size(), 1u);
    std::vector<int16_t> rows;
    for (const PRProw& r : grid->rows)
        if (r.id != 0)
            rows.push_back(r.id);
    auto has = [&](int id) { return std::find(rows.begin(), rows.end(), int16_t(id)) != rows.end(); };
    EXPECT_TRUE(has(1)) << "the host's name";
    EXPECT_TRUE(has(402)) << "the host's left, which nothing replaces";
    EXPECT_FALSE(has(401)) << "the component's own top replaces the standard one";
    EXPECT_TRUE(has(propertyId(0)));
    EXPECT_TRUE(has(propertyId(3)));
    EXPECT_FALSE(has(propertyId(2))) << "a hidden member";

    // The component describes its properties: its tab, and the value kind of a text.
    const PRPinfo needle = grid->info(propertyId(0));
    EXPECT_EQ(needle.tabGroup, PRPtabComponent);
    EXPECT_EQ(grid->info(propertyId(3)).valueKind, PRPkindText);
    // Five past the component's last property number, so the id is negative like its own but
    // belongs to none of them.
    EXPECT_FALSE(grid->info(int16_t(-(entry->last[EXTmemberProperties] + 5))).exists()) << "none of its members";

    // This call also fills the grid with the component's tab, and the tooltip loop below reads
    // those same lines; no other tab may be filled in between.
    const std::vector<std::string> own = linesOfGroup(PRPtabComponent);
    EXPECT_NE(std::find(own.begin(), own.end(), "$needle"), own.end());
    EXPECT_NE(std::find(own.begin(), own.end(), "$caption"), own.end());
    // The line's tooltip is the component's description of the property.
    for (int l = 1; l <= int(grid->lines.size()); ++l)
        if (PRPlineRow(*grid, l)->id == propertyId(0))
            EXPECT_EQ(PRPtooltipText(*grid, l), "Where the needle points");
    // The description is what follows the colon in the member's text. A standard property such as
    // 1 has none from the component and gives an empty text.
    EXPECT_EQ(PRPcomponentDescription(*grid, propertyId(3)), "The text under the dial");
    EXPECT_EQ(PRPcomponentDescription(*grid, 1), "");
}

TEST_F(InspectedComponent, TheComponentsTabTakesTheNameItGivesElseTheTabsOwnCaption)
{
    inspect();
    // Looks the tab up afresh at each call, because inspect() replaces the grid. The text in
    // brackets tells a missing tab from one with an empty caption.
    auto captionOf = [&] {
        for (const PRPtab& t : grid->tabs)
            if (t.group == PRPtabComponent)
                return t.caption;
        return std::string("(no tab)");
    };
    str255 standard;
    PRPtabCaptionText(PRPtabComponent, standard);
    std::string fallback(reinterpret_cast<const char*>(standard.chars()), std::size_t(standard.length()));
    // Only the part before the first '~' is the caption; without one, find gives npos and substr
    // keeps the whole text.
    fallback = fallback.substr(0, fallback.find('~'));
    EXPECT_EQ(captionOf(), fallback);
    tabName = "Dial";
    // Captions are made with the grid, so the new name shows only after inspecting again.
    inspect();
    EXPECT_EQ(captionOf(), "Dial");
}

TEST_F(InspectedComponent, AComponentPropertyIsNeverCommonToTwoObjects)
{
    inspect();
    // The same host goes in a second time, now with false where inspect() passes true, which adds
    // an entry beside the first instead of starting over. Even two entries for one component must
    // not share its properties.
    PRPaddEntry(*grid, RECREF{}, 0, nullptr, static_cast<fldbasic*>(host.get()), false, false);
    ASSERT_EQ(grid->entries.size(), 2u);
    bool standard = false;
    for (const PRProw& r : grid->rows) {
        // The sign alone tells a component property; 0 is allowed because rows without a property
        // are in the list too.
        EXPECT_GE(r.id, 0) << "component property " << r.id << " kept for two objects";
        standard = standard || r.id == 402;
    }
    // Guards against the loop passing merely because the grid had no rows left: the standard left,
    // 402, must still be there.
    EXPECT_TRUE(standard) << "what both offer stays";
}

}  // namespace
