// The component store catalogue over fake libraries: the builders' groups and entries, named
// groups, open libraries coming and going, component groups and the lookups.
#include <gtest/gtest.h>

#include <map>

#include "ide/compstore/compstore.h"
#include "ide/tests/dfmaintfixture.h"

namespace {

// Feeds the catalogue from in-memory class lists and a number-to-text map, so a build sees just
// what the test put there. A test fills compLib, the texts and the component libraries, takes
// callbacks from env(), makes a tcstore and calls CSTbuildStore; results are read from the store's
// groups, kindLists and named arrays. Later calls add, remove or change fake libraries on the
// built store, and callbacks note redraws and deleted bitmaps in the fixture. The groups array has
// fixed places: 0 fields by mask, 1 class templates, 2 subwindows, 3 window components, 4
// components of mask 256.
class FakeLibrary : public CSTlibrary {
public:
    std::vector<CSTclassInfo> list;
    std::map<int32_t, std::vector<CSTfieldInfo>> fieldsOf;
    bool task = false;
    std::vector<CSTclassInfo> classes() override { return list; }
    // A class with no fields set up gives an empty list, because operator[] inserts one for an
    // unknown number.
    std::vector<CSTfieldInfo> fields(int32_t number, int) override { return fieldsOf[number]; }
    bool boundToTask() override { return task; }
    void add(int32_t number, const std::string& name, int kind, int32_t flags, const std::string& description = "",
             int32_t icon = 0)
    {
        // The aggregate wants icon before description, the reverse of this method's parameters.
        // Classes are reported in the order of the add calls, which the order checks below depend
        // on.
        list.push_back({number, name, kind, flags, icon, description});
    }
};

// The stores made in the tests hold callbacks that capture this fixture, and some hold a pointer
// to compLib. Both stay valid because a store local to a test body is destroyed before the
// fixture.
struct Store : ::testing::Test {
    std::map<int, std::string> texts;
    std::vector<CSTlibrary*> open;
    std::vector<CSTcomplib> complibs;
    std::vector<int32_t> deleted;
    // Counts up with every bitmap made, so no two share a number and a deleted one can be matched
    // to the build that made it.
    int32_t nextBitmap = 500;
    int redraws = 0;
    FakeLibrary compLib;

    void SetUp() override
    {
        // A text holds name and description around a colon: number 15555 is "F5:field 5", which
        // gives an entry named F5 described as "field 5".
        for (int t = 0; t <= 80; ++t) texts[15550 + t] = "F" + std::to_string(t) + ":field " + std::to_string(t);
        for (int t = 0; t <= 12; ++t) texts[15515 + t] = "T" + std::to_string(t) + ":control";
        // Report fields of types 0 and 6 have texts of their own; type 80 in the same group still
        // takes F80 from the loop above.
        texts[15670] = "R0:report entry";
        texts[15671] = "R6:report picture";
        const char* standard[] = {"_WinFields", "_WinBack", "_Toolbar", "_RepFields", "_RepBack"};
        // These are the class names that a library class must bear to count as a standard one,
        // such as _WinFields for the group titled "Fields".
        for (int i = 0; i < 5; ++i) texts[15640 + i] = standard[i];
        texts[15662] = "Fields";
        texts[15663] = "Background";
        texts[15664] = "Subwindows";
        texts[15665] = "Toolbar";
        texts[15666] = "Report fields";
        texts[15543] = " templates";
        texts[15650] = "Components";
        texts[15649] = "Form components";
        texts[15535] = "Background components";
        texts[15651] = "_WinComps";
        texts[15653] = "_FormComps";
        // 15577 and 15581 lie inside the range filled by the first loop (15550 + 27 and 15550 +
        // 31), so these two lines must come after it or "F27" and "F31" would replace them.
        texts[15577] = "Form:pane";
        texts[15581] = "Sub:a subform";
        texts[22545] = "_Window";
    }

    CSTenvironment env()
    {
        CSTenvironment e;
        // An unknown number gives an empty text instead of adding an entry to the map.
        e.text = [this](int id) {
            auto it = texts.find(id);
            return it == texts.end() ? std::string() : it->second;
        };
        // The part from the dollar sign on must not reach a title: kind 2 gives "Kind2$plural",
        // and with text 15543 the group is called "Kind2 templates".
        e.classKindName = [](int kind) { return "Kind" + std::to_string(kind) + "$plural"; };
        // The lists are read when the store asks, not when env() runs, so a test may still change
        // open or complibs before a build or a rebuild.
        e.openLibraries = [this] { return open; };
        e.componentLibraries = [this] { return complibs; };
        e.makeBitmap = [this](int, int) { return nextBitmap++; };
        e.deleteBitmap = [this](int32_t b) { deleted.push_back(b); };
        e.redrawWindows = [this] { ++redraws; };
        return e;
    }
};

// The last two arguments tie a component field to its library and component by name; for other
// fields they stay empty.
CSTfieldInfo fld(int32_t number, int type, const std::string& name, int32_t property22 = 0,
                 const std::string& lib = "", const std::string& comp = "")
{
    CSTfieldInfo f;
    f.number = number;
    f.type = type;
    f.name = name;
    f.property22 = property22;
    f.componentLibrary = lib;
    f.componentName = comp;
    return f;
}

std::vector<int32_t> masksOf(const std::vector<CSTgroup>& groups)
{
    std::vector<int32_t> out;
    for (const CSTgroup& g : groups) out.push_back(g.mask);
    return out;
}

std::vector<int32_t> typesOf(const CSTentryList& list)
{
    std::vector<int32_t> out;
    for (const CSTentry& e : list) out.push_back(e.type);
    return out;
}

std::vector<std::string> namesOf(const CSTentryList& list)
{
    std::vector<std::string> out;
    for (const CSTentry& e : list) out.push_back(e.name);
    return out;
}

TEST_F(Store, WithoutComponentLibraryEachMaskGetsItsBuiltInTypesInTableOrder)
{
    tcstore store(env(), nullptr);
    CSTbuildStore(store, true);
    const auto& g = store.groups[0];
    // Groups come in this fixed order of masks, not in numeric order; the indexes used below (3
    // for report fields, 4 for toolbar controls) rest on it.
    ASSERT_EQ(masksOf(g), (std::vector<int32_t>{2, 1, 128, 64, 32}));
    const size_t counts[] = {30, 7, 7, 3, 13};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(g[i].entries->size(), counts[i]) << "group " << i;
    EXPECT_EQ(typesOf(*g[3].entries), (std::vector<int32_t>{0, 6, 80}));
    EXPECT_EQ(namesOf(*g[3].entries), (std::vector<std::string>{"R0", "R6", "F80"}));
    const CSTentry& first = g[0].entries->front();
    EXPECT_EQ(first.name, "F0");
    EXPECT_EQ(first.description, "field 0");
    EXPECT_EQ(first.icon, 1803);
    EXPECT_TRUE(first.newField);
    EXPECT_EQ(g[4].entries->front().icon, 1832);  // toolbar type 2
    // Group icons and titles of the standard classes of each mask.
    EXPECT_EQ(g[0].icon, 1651);
    EXPECT_EQ(g[1].icon, 1653);
    EXPECT_EQ(g[4].icon, 1705);
    EXPECT_EQ(g[1].name, "Background");
    // No class-template groups without the library; the subwindow group exists.
    EXPECT_TRUE(store.groups[1].empty());
    ASSERT_EQ(store.groups[2].size(), 1u);
    EXPECT_EQ(store.groups[2][0].classKind, 24);
    EXPECT_EQ(store.groups[2][0].name, "Subwindows");
}

TEST_F(Store, SortFlagSortsBuiltInsByName)
{
    CSTenvironment e = env();
    // Answers 1 for setting 1100 and hands back the caller's default for any other, so sorting is
    // the one thing that differs from the plain environment.
    e.setting = [](int id, int32_t def) { return id == 1100 ? 1 : def; };
    tcstore store(std::move(e), nullptr);
    CSTbuildStore(store, true);
    auto names = namesOf(*store.groups[0][4].entries);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // Unsorted, the toolbar group starts with type 2, so T0 in front shows that the order really
    // changed. The comparison is by characters, which puts a name like T10 before T2.
    EXPECT_EQ(names.front(), "T0");
}

TEST_F(Store, TemplateClassRestylesTypesAndBuiltInsFillTheRest)
{
    compLib.add(10, "_WinFields", 2, 0x400, "the window fields");
    // Field 1 keeps the built-in name F5 in spite of its own name. Of the two type 80 fields, the
    // one with property22 of 25 is left out and the one with 26 becomes the entry Grid.
    compLib.fieldsOf[10] = {fld(1, 5, "ignored name"), fld(2, 0, "x"), fld(3, 80, "Skip", 25), fld(4, 80, "Grid:a grid", 26)};
    compLib.add(11, "_Extras", 2, 0x400, "extra", 1790);
    compLib.fieldsOf[11] = {fld(1, 0, "Fancy:a fancy edit")};
    // Same kind as the two classes above but without flag 0x400, so its field must not make a
    // group.
    compLib.add(12, "_NoFlag", 2, 0, "");
    compLib.fieldsOf[12] = {fld(1, 0, "nope")};
    tcstore store(env(), &compLib);
    CSTbuildStore(store, true);
    const auto& g = store.groups[0];
    ASSERT_GE(g.size(), 2u);
    EXPECT_EQ(g[0].name, "Fields");
    EXPECT_EQ(g[0].mask, 2);
    const CSTentryList& win = *g[0].entries;
    // Without a library this group has 30 entries. The class supplies types 5 and 0, which leaves
    // 28 built-ins to follow its own three; Grid takes none of them away.
    ASSERT_EQ(win.size(), 3u + 28u);  // types 5, 0 and the template field, then the types it lacks
    EXPECT_EQ(win[0].name, "F5");
    EXPECT_EQ(win[0].fieldNumber, 1);
    EXPECT_EQ(win[0].classNumber, 10);
    EXPECT_FALSE(win[0].newField);
    EXPECT_EQ(win[2].name, "Grid");
    EXPECT_EQ(win[2].description, "a grid");
    EXPECT_EQ(win[3].type, 15);  // first built-in that the class lacks
    EXPECT_TRUE(win[3].newField);
    // A class with its own name makes its own group, titled without "_", its own icon.
    EXPECT_EQ(g[1].name, "Extras");
    EXPECT_EQ(g[1].icon, 1790);
    EXPECT_EQ(g[1].mask, 2);
    EXPECT_EQ((*g[1].entries)[0].name, "Fancy");
    for (const CSTgroup& x : g) EXPECT_NE(x.name, "NoFlag");
}

TEST_F(Store, GroupPrefixesMakeNamedGroups)
{
    // The text before the tilde names the group and may carry an icon after a slash; the rest is
    // the description. Here that gives group Grp, icon 1703 and description "text".
    compLib.add(1, "A", 2, 0x200, "Grp/1703~text");
    compLib.add(2, "B", 2, 0x200, "grp~other");  // same group, case ignored, icon kept
    // With nothing before the tilde there is no named group: the class goes to its kind's list and
    // the tilde is dropped from the description.
    compLib.add(3, "C", 2, 0x200, "~just a description");
    compLib.add(4, "D", 2, 0x200, "plain");
    compLib.add(5, "E", 13, 0x200, "");  // kind 13 has no list
    compLib.add(6, "F", 13, 0x200, "Sub~joins");
    // An icon without a name makes no group either, but unlike C this class does not fall back to
    // the window list, which is checked to hold just C and D.
    compLib.add(7, "G", 2, 0x200, "/5~no name");
    for (int i = 0; i < 9; ++i) compLib.add(20 + i, "N" + std::to_string(i), 5, 0x100, "Named" + std::to_string(i) + "~");
    tcstore store(env(), &compLib);
    CSTbuildStore(store, true);
    ASSERT_EQ(store.namedCount, 10);  // Grp, Sub and eight of the nine: the ninth is the eleventh
    EXPECT_EQ(store.named[0].name, "Grp");
    EXPECT_EQ(store.named[0].icon, 1703);
    EXPECT_EQ(namesOf(*store.named[0].entries), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ((*store.named[0].entries)[0].description, "text");
    EXPECT_EQ(namesOf(*store.named[1].entries), (std::vector<std::string>{"F"}));
    const CSTentryList& windows = *store.kindLists[CSTkindIndex(2)];
    ASSERT_EQ(namesOf(windows), (std::vector<std::string>{"C", "D"}));
    EXPECT_EQ(windows[0].description, "just a description");
    EXPECT_EQ(windows[1].description, "plain");
    EXPECT_EQ(windows[0].icon, 1704);
    // A class whose named group finds no room is dropped, not moved to the list of its kind.
    for (const CSTgroup& g : store.groups[1])
        for (const CSTentry& e : *g.entries) EXPECT_NE(e.name, "N8");
    // Kind groups in chooser order, then named groups in creation order.
    const auto& g = store.groups[1];
    ASSERT_EQ(g.size(), 1u + 10u);  // kind 5's classes all went to named groups
    EXPECT_EQ(g[0].classKind, 2);
    EXPECT_EQ(g[0].name, "Kind2 templates");
    // With no default chosen by the user's side of the environment, the first class of the list
    // serves.
    EXPECT_EQ(g[0].defaultTemplate, "C");
    EXPECT_EQ(g[0].icon, 1725);
    EXPECT_EQ(g[1].name, "Grp");
    EXPECT_EQ(g[1].classKind, 0);
    EXPECT_EQ(g[1].icon, 1703);
    EXPECT_EQ(g[1].defaultTemplate, "");
    EXPECT_EQ(g[2].name, "Sub");
    // Sub gave no icon in its prefix, so it gets the one for named groups.
    EXPECT_EQ(g[2].icon, 1710);
}

TEST_F(Store, StandardTemplatesGoFirstOrStayOutWithoutTheDesignOption)
{
    compLib.add(1, "Other", 2, 0x200, "");
    // Flag 0x80 puts a class ahead of those with 0x200, even though Other was added first.
    compLib.add(2, "Plain", 2, 0x80, "");
    // The name equals text 22545, and that makes the class depend on libOptionFlag; Plain has the
    // same flags and is shown either way.
    compLib.add(3, "_Window", 2, 0x80, "");
    {
        tcstore store(env(), &compLib);
        CSTbuildStore(store, true);
        EXPECT_EQ(namesOf(*store.kindLists[CSTkindIndex(2)]), (std::vector<std::string>{"Plain", "Other"}));
    }
    CSTenvironment e = env();
    e.libOptionFlag = [] { return true; };
    tcstore store(std::move(e), &compLib);
    CSTbuildStore(store, true);
    EXPECT_EQ(namesOf(*store.kindLists[CSTkindIndex(2)]), (std::vector<std::string>{"_Window", "Plain", "Other"}));
}

TEST_F(Store, OpenLibrariesAddAndRemoveExactlyTheirOwnEntries)
{
    compLib.add(1, "Base", 2, 0x200, "");
    FakeLibrary one, two, bound;
    // Flag 0x10 brings the class into its kind's list and 0x08 into the subwindow group, so this
    // one class makes two entries.
    one.add(1, "Same", 2, 0x10 | 0x08, "Shown~as is", 1799);
    one.add(2, "Menu", 5, 0x10, "");
    one.add(3, "Code", 4, 0x10, "");  // not a kind the store takes from libraries
    // Number and name are the same as in the first library, so a removal that matched on either
    // would take out the wrong entry; the owner pointer has to decide.
    two.add(1, "Same", 2, 0x10, "");
    bound.add(1, "Hidden", 2, 0x18, "");
    bound.task = true;
    tcstore store(env(), &compLib);
    CSTbuildStore(store, true);
    CSTaddLibrary(store, one, false);
    CSTaddLibrary(store, two, false);
    CSTaddLibrary(store, bound, false);
    // This and subs below are references into the store's lists, so the checks after
    // CSTremoveLibrary hold only while adding and removing change those lists in place.
    const CSTentryList& windows = *store.kindLists[CSTkindIndex(2)];
    EXPECT_EQ(namesOf(windows), (std::vector<std::string>{"Base", "Same", "Same"}));
    EXPECT_EQ(windows[1].owner, &one);
    EXPECT_EQ(windows[1].description, "as is");  // no named groups for library classes
    EXPECT_EQ(namesOf(*store.kindLists[CSTkindIndex(5)]), (std::vector<std::string>{"Menu"}));
    EXPECT_TRUE(store.kindLists[CSTkindIndex(4)]->empty());
    const CSTentryList& subs = *store.groups[2][0].entries;
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(subs[0].type, 13);
    EXPECT_EQ(subs[0].mask, 4);
    EXPECT_EQ(subs[0].icon, 1799);
    // The subwindow entry keeps the whole text, whereas the class list cuts off the part up to the
    // tilde.
    EXPECT_EQ(subs[0].description, "Shown~as is");
    EXPECT_TRUE(subs[0].newField);
    // One redraw for each library that was added; the one bound to a task is passed over and
    // causes none.
    EXPECT_EQ(redraws, 2);

    CSTremoveLibrary(store, one, false);
    EXPECT_EQ(namesOf(windows), (std::vector<std::string>{"Base", "Same"}));
    EXPECT_EQ(windows[1].owner, &two);
    EXPECT_TRUE(subs.empty());
    EXPECT_TRUE(store.kindLists[CSTkindIndex(5)]->empty());

    // In edit mode library changes are not applied.
    store.editing = true;
    CSTremoveLibrary(store, two, false);
    EXPECT_EQ(windows.size(), 2u);
}

TEST_F(Store, ClassChangedReaddsOnlyForStoreFlaggedClassesOrWhenForced)
{
    compLib.add(1, "Base", 2, 0x200, "");
    FakeLibrary lib;
    lib.add(1, "W", 2, 0x10, "");
    lib.add(2, "X", 2, 0, "");
    tcstore store(env(), &compLib);
    CSTbuildStore(store, true);
    CSTaddLibrary(store, lib, false);
    // The library now reports the new name, but the store holds a copy and shows "W" until it is
    // told of the change.
    lib.list[0].name = "W2";
    // Class 2 has no store flag, so nothing is read again, not even the renamed class 1. Both
    // calls pass false as the last argument, which leaves the decision to the flags.
    CSTclassChanged(store, lib, 2, false);
    EXPECT_EQ(namesOf(*store.kindLists[CSTkindIndex(2)]), (std::vector<std::string>{"Base", "W"}));
    CSTclassChanged(store, lib, 1, false);
    EXPECT_EQ(namesOf(*store.kindLists[CSTkindIndex(2)]), (std::vector<std::string>{"Base", "W2"}));
}

CSTcomplib complib(const std::string& internal, int32_t flags, std::vector<CSTcomponent> comps)
{
    CSTcomplib l;
    l.internalName = internal;
    l.flags = flags;
    l.components = std::move(comps);
    return l;
}

TEST_F(Store, ComponentGroupsByLibraryGroupName)
{
    // Component flag 0x80 puts an entry in the window groups and 0x40 in the group of mask 256, so
    // "Both" with 0xC0 appears in each. Dial also brings bitmap 77 and icon 3.
    CSTcomplib a = complib("ALIB", 0x2, {{"Dial", 0x80, true, 77, 3}, {"Both", 0xC0}});
    a.groupName = "Gauges";
    CSTcomplib b = complib("BLIB", 0x2, {{"Meter", 0x80}});
    b.groupName = "Gauges";
    // Library flag 0x1000 sends its components to the background group with type 75 in place of
    // 14.
    CSTcomplib c = complib("CLIB", 0x2 | 0x1000, {{"Shade", 0x80}});
    // Flag 0x4000 keeps a library out although 0x2 is set, and the next one is out because it
    // lacks 0x2.
    CSTcomplib off = complib("OFF", 0x2 | 0x4000, {{"Never", 0xC0}});
    CSTcomplib idle = complib("IDLE", 0, {{"Never", 0xC0}});
    complibs = {a, b, c, off, idle};
    compLib.add(40, "_WinComps", 2, 0);
    compLib.fieldsOf[40] = {fld(1, 14, "", 0, "ALIB", "Dial"), fld(2, 14, "", 0, "ALIB", "Dial"), fld(3, 14, "", 0, "X", "Meter")};
    tcstore store(env(), &compLib);
    CSTbuildStore(store, true);
    const auto& win = store.groups[3];
    ASSERT_EQ(win.size(), 2u);
    EXPECT_EQ(win[0].name, "Gauges");
    EXPECT_EQ(win[0].icon, 1652);
    // Two libraries with the same group name share one group, filled in library order.
    EXPECT_EQ(namesOf(*win[0].entries), (std::vector<std::string>{"Dial", "Both", "Meter"}));
    const CSTentry& dial = (*win[0].entries)[0];
    EXPECT_EQ(dial.type, 14);
    EXPECT_EQ(dial.bitmap, 77);
    EXPECT_EQ(dial.icon, 3);
    EXPECT_EQ(dial.drawFlags, 1);
    EXPECT_EQ(dial.fieldNumber, 2);  // the last matching template field
    EXPECT_EQ(dial.classNumber, 40);
    EXPECT_EQ((*win[0].entries)[2].fieldNumber, 0);  // library name differs
    EXPECT_EQ(win[1].name, "Background components");
    EXPECT_EQ(win[1].icon, 1848);
    EXPECT_EQ((*win[1].entries)[0].type, 75);
    ASSERT_EQ(store.groups[4].size(), 1u);
    EXPECT_EQ(store.groups[4][0].mask, 256);
    EXPECT_EQ(namesOf(*store.groups[4][0].entries), (std::vector<std::string>{"Both"}));
    qdragitem item;
    // Rows count from 1, so this asks for Dial.
    ASSERT_TRUE(CSTfillDragItem(store, *win[0].entries, 1, item));
    EXPECT_EQ(item.componentLibrary, nullptr);  // the fake libraries carry no object
    EXPECT_EQ(item.component, 1);
    EXPECT_EQ(item.kind, 14);
}

TEST_F(Store, RemoteFormLibrariesGetTheTwoExtraEntriesAndFormFieldLookups)
{
    CSTcomplib forms = complib("FORMFLDS", 0x2, {{"Single Line Edit", 0x80}, {"Check Box", 0x80}, {"Picture", 0x80}});
    forms.secondFolder = true;
    forms.parentInternalName = "FORMPARENT";
    complibs = {forms};
    compLib.add(50, "_FormComps", 33, 0);
    // Fields 2 and 3 both have type 27, and the Form entry takes number 2, the first. Component
    // fields go the other way: for Dial above the last match wins.
    compLib.fieldsOf[50] = {fld(1, 13, "sub"), fld(2, 27, "pane"), fld(3, 27, "pane2")};
    tcstore store(env(), &compLib);
    CSTbuildStore(store, true);
    ASSERT_EQ(store.groups[3].size(), 1u);
    const CSTgroup& g = store.groups[3][0];
    EXPECT_EQ(g.name, "FORMPARENT");
    EXPECT_EQ(g.classKind, -2);
    const CSTentryList& e = *g.entries;
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[3].name, "Form");
    EXPECT_EQ(e[3].description, "");
    EXPECT_EQ(e[3].type, 27);
    EXPECT_EQ(e[3].fieldNumber, 2);
    EXPECT_EQ(e[3].drawFlags, 3);
    EXPECT_EQ(e[4].name, "Sub");
    EXPECT_EQ(e[4].description, "a subform");
    EXPECT_EQ(e[4].fieldNumber, 1);
    // Both extra entries have a bitmap made for them, and the store keeps the numbers so that it
    // can delete them later.
    EXPECT_EQ(store.bitmaps, (std::vector<int32_t>{e[3].bitmap, e[4].bitmap}));

    // The lookup goes from a field type to a component by name; types 5 and 2 find no partner
    // among the three components offered here.
    struct Case {
        int32_t type;
        bool found;
        const char* name;
    } cases[] = {{0, true, "Single Line Edit"}, {1, true, "Check Box"}, {6, true, "Picture"}, {5, false, ""}, {2, false, ""}};
    for (const Case& c : cases) {
        qdragitem item;
        EXPECT_EQ(CSTfindFormFieldComponent(store, c.type, item), c.found) << c.type;
        if (c.found) EXPECT_EQ(item.name, c.name);
    }

    // Rebuilding gives the same groups and deletes the bitmaps of the previous build.
    std::vector<int32_t> before = store.bitmaps;
    // Copied before the rebuild because e refers to a list that the rebuild may replace;
    // afterwards the group is fetched from the store again.
    std::vector<std::string> names = namesOf(e);
    CSTbuildStore(store, false);
    EXPECT_EQ(deleted, before);
    EXPECT_EQ(namesOf(*store.groups[3][0].entries), names);
    CSTrefreshWindows(store);
    // Still two, not four: refreshing does not pile up the bitmaps of earlier builds.
    EXPECT_EQ(store.bitmaps.size(), 2u);
}

TEST_F(Store, FieldTemplateLookupIterationAndRebuild)
{
    // Declared before the store, which keeps raw pointers to open libraries and so must be
    // destroyed first.
    FakeLibrary lib;
    lib.add(1, "Sub", 2, 0x08, "");
    open = {&lib};
    tcstore store(env(), nullptr);
    CSTbuildStore(store, true);
    qdragitem item;
    ASSERT_TRUE(CSTfindFieldTemplate(store, 64, 6, item));
    EXPECT_EQ(item.name, "R6");
    EXPECT_EQ(item.itemType, 64);
    EXPECT_EQ(item.newClass, 1);
    qdragitem untouched;
    untouched.name = "kept";
    // Type 5 is not among the report types 0, 6 and 80. A failed lookup must leave the caller's
    // item as it was.
    EXPECT_FALSE(CSTfindFieldTemplate(store, 64, 5, untouched));
    EXPECT_EQ(untouched.name, "kept");
    EXPECT_FALSE(CSTfillDragItem(store, CSTentryList{}, 1, untouched));

    CSTgroup g;
    std::vector<int32_t> seen;
    // Passing true starts the walk and false continues it. The 32 does not pick out one group: all
    // five are visited, in store order.
    for (bool first = true; CSTnextGroup(store, 32, g, first); first = false) seen.push_back(g.mask);
    EXPECT_EQ(seen, (std::vector<int32_t>{2, 1, 128, 64, 32}));
    EXPECT_FALSE(CSTnextGroup(store, 6, g, true));

    // At start-up open libraries are added by their opening; a rebuild adds them itself.
    EXPECT_TRUE(store.groups[2][0].entries->empty());
    CSTbuildStore(store, false);
    EXPECT_EQ(masksOf(store.groups[0]), (std::vector<int32_t>{2, 1, 128, 64, 32}));
    EXPECT_EQ(namesOf(*store.groups[2][0].entries), (std::vector<std::string>{"Sub"}));
}

TEST(StoreTexts, ShippedTextsNameEveryBuiltInAndKeepTheStandardGroupsApart)
{
    DXMtestEnvironment();
    CSTenvironment e;
    // Uses the program's own texts in place of the fixture's map, so a name missing from them
    // shows up here. The remaining callbacks stay as a new CSTenvironment has them.
    e.text = CSTtextFromModule;
    tcstore store(std::move(e), nullptr);
    CSTbuildStore(store, true);
    ASSERT_EQ(masksOf(store.groups[0]), (std::vector<int32_t>{2, 1, 128, 64, 32}));
    for (const CSTgroup& g : store.groups[0]) {
        EXPECT_FALSE(g.name.empty());
        for (const CSTentry& x : *g.entries) EXPECT_NE(x.name, "...") << "mask " << x.mask << " type " << x.type;
    }
    EXPECT_EQ(store.groups[0][1].icon, 1653);
    EXPECT_EQ(store.groups[0][3].icon, 1707);
}

}  // namespace
