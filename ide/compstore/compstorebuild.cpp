// ide/compstore/compstorebuild: the five builders that fill the component store, in the order they run:
// the component library's field-template classes, its class templates and named groups, the
// built-in field types, the subwindow group and the external components. A later builder never
// adds what an earlier one already gave a group, so a template class can restyle a built-in type.
#include <algorithm>

#include "ide/compstore/compstore.h"

namespace {

struct IconOf {
    int type;
    int icon;
};
// The table is searched by type, so its row order carries no meaning. A type without a row, such
// as 10, 14 or 31, gets icon 0 from fieldIcon.
constexpr IconOf kFieldIcons[] = {
    {0, 1803},  {1, 1806},  {2, 1807},  {3, 1822},  {4, 1823},  {5, 1808},  {6, 1818},  {7, 1812},
    {8, 1814},  {9, 1813},  {11, 1815}, {12, 1810}, {13, 1821}, {15, 1834}, {16, 1802}, {17, 1811},
    {18, 1833}, {19, 1849}, {20, 1817}, {21, 1809}, {22, 1835}, {23, 1816}, {24, 1836}, {25, 1837},
    {26, 1839}, {27, 1838}, {28, 1840}, {29, 1841}, {30, 1847}, {32, 1860}, {64, 302},  {68, 300},
    {69, 301},  {70, 303},  {71, 304},  {72, 1818}, {73, 306},  {74, 305},  {80, 1824}};
// Indexed directly by the toolbar control type, so the position is the key: type 0 gives 1831 and
// type 12 gives 1843. The length must stay in step with the bound of 13 in toolbarIcon.
constexpr int kToolbarIcons[] = {1831, 1825, 1832, 1830, 1829, 1828, 1827, 1826, 1845, 1846, 1842, 1844, 1843};

struct KindIcons {
    int kind;
    int group;
    int templ;
};
// `group` is the icon of a kind's group row and `templ` that of a template whose class has no icon
// of its own. Kind 13 can do with group icon 0 because kGroupKindOrder makes no group for it.
constexpr KindIcons kKindIcons[] = {{1, 1723, 1702},  {2, 1725, 1704},  {3, 1728, 1707},  {4, 1729, 1708},
                                    {5, 1724, 1703},  {6, 1727, 1706},  {7, 1730, 1709},  {8, 1726, 1705},
                                    {9, 1721, 1700},  {10, 1722, 1701}, {11, 1731, 1712}, {12, 1732, 1716},
                                    {13, 0, 1710},    {32, 1733, 1718}, {33, 1734, 1719}};

struct BuiltIn {
    int mask;
    int type;
};
// Row order is visible to the user: builder 3 appends types in this order, and the first row of a
// mask that has no group yet creates that group. Without template classes the field groups
// therefore appear in the mask order 2, 1, 128, 64, 32.
constexpr BuiltIn kBuiltIn[] = {
    {2, 0},    {2, 15},   {2, 16},   {2, 3},    {2, 4},    {2, 2},    {2, 1},   {2, 6},   {2, 19},  {2, 13},
    {2, 7},    {2, 9},    {2, 8},    {2, 11},   {2, 5},    {2, 30},   {2, 26},  {2, 21},  {2, 12},  {2, 22},
    {2, 25},   {2, 20},   {2, 18},   {2, 23},   {2, 27},   {2, 24},   {2, 17},  {2, 28},  {2, 29},  {2, 32},
    {1, 73},   {1, 74},   {1, 70},   {1, 71},   {1, 68},   {1, 69},   {1, 64},  {128, 73}, {128, 74}, {128, 70},
    {128, 71}, {128, 68}, {128, 69}, {128, 64}, {64, 0},   {64, 6},   {64, 80}, {32, 2},  {32, 6},  {32, 7},
    {32, 5},   {32, 4},   {32, 1},   {32, 3},   {32, 8},   {32, 9},   {32, 10}, {32, 11}, {32, 12}, {32, 0}};

// The chooser order of class-template groups.
constexpr int kGroupKindOrder[] = {2, 5, 8, 3, 7, 6, 9, 12, 10, 1, 4, 11, 32, 33};

int fieldIcon(int type)
{
    for (const IconOf& i : kFieldIcons)
        if (i.type == type) return i.icon;
    return 0;
}

int toolbarIcon(int type) { return type >= 0 && type < 13 ? kToolbarIcons[type] : 0; }

const KindIcons* kindIcons(int kind)
{
    for (const KindIcons& k : kKindIcons)
        if (k.kind == kind) return &k;
    return nullptr;
}

// Removes one leading underscore only, so "_Fields" and "Fields" compare equal while "__Fields"
// becomes "_Fields".
std::string withoutUnderscore(const std::string& s) { return !s.empty() && s[0] == '_' ? s.substr(1) : s; }

// The name of a field type in a group of the mask, and its description.
void typeText(tcstore& store, int mask, int type, std::string& name, std::string& description)
{
    // Field texts are numbered by type from one base. Toolbar controls have a base of their own,
    // because their types count from 0 again, and report fields differ from window fields only for
    // types 0 and 6.
    int id = CSTtxtFieldTypes + type;
    if (mask == eCSTmaskToolbarControls)
        id = CSTtxtToolbarControls + type;
    else if (mask == eCSTmaskReportFields && type == 0)
        id = CSTtxtReportField0;
    else if (mask == eCSTmaskReportFields && type == 6)
        id = CSTtxtReportField6;
    std::string t = store.text(id);
    // A missing text still yields a visible name, so the entry does not show as a blank row.
    if (t.empty()) {
        name = "...";
        description.clear();
        return;
    }
    CSTsplitNameText(t, name, description);
}

int titleOfMask(int mask)
{
    switch (mask) {
    case eCSTmaskWindowBackground:
    case eCSTmaskReportBackground: return CSTtxtTitleBackground;
    case eCSTmaskWindowFields: return CSTtxtTitleFields;
    case eCSTmaskSubwindows: return CSTtxtTitleSubwindows;
    case eCSTmaskToolbarControls: return CSTtxtTitleToolbar;
    case eCSTmaskReportFields: return CSTtxtTitleReportFields;
    default: return 0;
    }
}

// The group icon of a field-template class (by its name, else its own icon, else 1704).
int groupIcon(tcstore& store, const std::string& className, int32_t classIcon)
{
    // Parallel to the five texts from CSTtxtStandardClass on, in the order that
    // standardClassOfMask also relies on. Icon 1653 stands twice, for window and for report
    // backgrounds, which is why maskOfIcon needs the class kind as well.
    static constexpr int kIcons[] = {1651, 1653, 1705, 1707, 1653};
    std::string name = withoutUnderscore(className);
    for (int i = 0; i < 5; ++i)
        if (name == withoutUnderscore(store.text(CSTtxtStandardClass + i))) return kIcons[i];
    return classIcon ? classIcon : 1704;
}

int maskOfIcon(int icon, int kind)
{
    // The icon outranks the class kind: a class showing 1705 goes to the toolbar controls whatever
    // its kind. Only an icon outside these four falls through to the kind, so a report class that
    // got 1704 from groupIcon lands in the report fields.
    if (icon == 1651) return eCSTmaskWindowFields;
    if (icon == 1653) return kind == CSTkindReport ? eCSTmaskReportBackground : eCSTmaskWindowBackground;
    if (icon == 1705) return eCSTmaskToolbarControls;
    if (icon == 1707) return eCSTmaskReportFields;
    if (kind == CSTkindReport) return eCSTmaskReportFields;
    if (kind == CSTkindToolbar) return eCSTmaskToolbarControls;
    return eCSTmaskWindowFields;
}

bool isStandardClass(tcstore& store, const std::string& name)
{
    // The comparison is exact, while groupIcon ignores a leading underscore. A class that differs
    // from a standard name only by that underscore thus gets the standard icon and mask but keeps
    // its own group and field names. Gaps among the first five texts are skipped.
    for (int id = CSTtxtStandardClass; id <= CSTtxtStandardClassLast; ++id) {
        std::string t = store.text(id);
        if (t.empty()) {
            if (id >= CSTtxtStandardClass + 5) break;  // the further names end at the first empty one
            continue;
        }
        if (t == name) return true;
    }
    return false;
}

void sortByName(CSTentryList& list)
{
    // Stable, so entries of equal name keep their earlier order. Names compare by character value,
    // which puts "Zoom" before "area".
    std::stable_sort(list.begin(), list.end(), [](const CSTentry& a, const CSTentry& b) { return a.name < b.name; });
}

// Builder 1: groups made of the fields of the component library's field-template classes.
void buildFieldTemplates(tcstore& store)
{
    store.groupDefined[0] = true;
    // The outer loop over kinds fixes the group order: window classes first, then report, then
    // toolbar classes, each in the library's class order. Builder 3 extends the first group of a
    // mask, so this order also decides which group receives the built-in types.
    for (int kind : {CSTkindWindow, CSTkindReport, CSTkindToolbar}) {
        for (const CSTclassInfo& cls : store.library->classes()) {
            if (cls.kind != kind || !(cls.flags & CSTflagFieldTemplates)) continue;
            bool standard = isStandardClass(store, cls.name);
            // The order matters: the name or own icon of the class gives the group icon, and that
            // icon in turn gives the mask that the entries and the group carry.
            int icon = groupIcon(store, cls.name, cls.icon);
            int mask = maskOfIcon(icon, kind);
            auto entries = std::make_shared<CSTentryList>();
            for (const CSTfieldInfo& f : store.library->fields(cls.number, kind)) {
                bool named = false;
                if (f.type == CSTtypeTemplateField) {
                    // A field of the template type counts only with this property value and then
                    // keeps its own name, even in a standard class. Other fields of that type are
                    // dropped.
                    if (f.property22 != CSTtemplateFieldProperty) continue;
                    named = true;
                }
                CSTentry e;
                if (standard && !named)
                    typeText(store, mask, f.type, e.name, e.description);
                else
                    CSTsplitNameText(f.name, e.name, e.description);
                e.mask = mask;
                e.type = f.type;
                e.icon = kind == CSTkindToolbar ? toolbarIcon(f.type) : fieldIcon(f.type);
                e.fieldNumber = f.number;
                e.classNumber = cls.number;
                entries->push_back(e);
            }
            // A class without usable fields leaves no empty tab, and its mask stays free for
            // builder 3 to make a group.
            if (entries->empty()) continue;
            if (store.sortFlag) sortByName(*entries);
            CSTgroup g;
            g.name = standard ? store.text(titleOfMask(mask)) : withoutUnderscore(cls.name);
            g.description = cls.description;
            g.icon = icon;
            g.mask = mask;
            g.entries = entries;
            store.groups[0].push_back(g);
        }
    }
}

// Zero means that the kind has no standard template text, so the name test in buildClassTemplates
// does not apply to it.
int standardTemplateText(int kind)
{
    switch (kind) {
    case CSTkindWindow: return CSTtxtStdWindow;
    case CSTkindReport: return CSTtxtStdReport;
    case CSTkindMenu: return CSTtxtStdMenu;
    case CSTkindToolbar: return CSTtxtStdToolbar;
    case CSTkindRemoteForm: return CSTtxtStdRemoteForm;
    default: return 0;
    }
}

// Declared ahead because the definition needs CSTclassTemplateEntry, which has external linkage
// and so stands outside the unnamed namespace. Both unnamed blocks in this file are the same
// namespace.
void addClassTemplate(CSTentryList& list, const CSTclassInfo& cls, CSTlibrary* owner);

// Builder 2: the class-template lists, their groups and the named groups.
void buildClassTemplates(tcstore& store)
{
    // Fresh lists must exist before the class loop, and the groups below take these same pointers
    // instead of copies. An entry added to a kind's list later therefore shows in its group
    // without further work.
    for (auto& l : store.kindLists) l = std::make_shared<CSTentryList>();
    bool option = store.env.libOptionFlag && store.env.libOptionFlag();
    for (const CSTclassInfo& cls : store.library->classes()) {
        if (cls.kind < 1 || cls.kind > 34) continue;
        if (!(cls.flags & (CSTflagTemplateTab2 | CSTflagTemplateTab3 | CSTflagStandardTemplate))) continue;
        int std = standardTemplateText(cls.kind);
        // With the option off, the standard template of these five kinds is left out when its name
        // equals the text exactly. Other kinds have `std` 0 and pass.
        if (!option && std && cls.name == store.text(std)) continue;
        // A null list means there is nowhere to put the class, and it is left out. The null owner
        // marks the entry as coming from the component library, not from an open library.
        if (CSTentryList* list = CSTkindList(store, cls.kind, &cls)) addClassTemplate(*list, cls, nullptr);
    }
    store.groupDefined[1] = true;
    for (int kind : kGroupKindOrder) {
        // Each kind in kGroupKindOrder must have a list index, since a result of -1 would reach
        // outside kindLists.
        auto& list = store.kindLists[CSTkindIndex(kind)];
        if (list->empty()) continue;
        const KindIcons* icons = kindIcons(kind);
        CSTgroup g;
        std::string kindName = store.env.classKindName ? store.env.classKindName(kind) : std::string();
        // Only the part before a "$" is used: a kind name "Menu$x" gives "Menu" plus the suffix.
        // Without a "$", find returns npos and substr keeps the whole name.
        g.name = kindName.substr(0, kindName.find('$')) + store.text(CSTtxtTemplatesSuffix);
        g.description = g.name;
        g.icon = icons ? icons->group : 0;
        g.mask = eCSTmaskClassTemplates;
        g.classKind = kind;
        // The front entry is the default because addClassTemplate moves a standard template to the
        // front.
        g.defaultTemplate = list->front().name;
        g.entries = list;
        store.groups[1].push_back(g);
    }
    // Named groups follow the kind groups and leave classKind at 0, which keeps them out of the
    // display's group of defaults.
    for (int i = 0; i < store.namedCount; ++i) {
        CSTgroup g;
        g.name = g.description = store.named[i].name;
        g.icon = store.named[i].icon ? store.named[i].icon : 1710;
        g.mask = eCSTmaskClassTemplates;
        g.entries = store.named[i].entries;
        store.groups[1].push_back(g);
    }
}

// Returns the first group with this mask. The pointer is good only until a group is added to that
// collection, so callers must finish with it before pushing another.
CSTgroup* groupOfMask(tcstore& store, int mask)
{
    for (int k : {0, 2})
        for (CSTgroup& g : store.groups[k])
            if (g.mask == mask) return &g;
    return nullptr;
}

int standardClassOfMask(int mask)
{
    switch (mask) {
    case eCSTmaskWindowBackground: return CSTtxtStandardClass + 1;
    case eCSTmaskToolbarControls: return CSTtxtStandardClass + 2;
    case eCSTmaskReportFields: return CSTtxtStandardClass + 3;
    case eCSTmaskReportBackground: return CSTtxtStandardClass + 4;
    default: return CSTtxtStandardClass;
    }
}

// Builder 3: the built-in field types that the groups do not hold yet.
void buildBuiltInTypes(tcstore& store)
{
    for (const BuiltIn& row : kBuiltIn) {
        CSTentry e;
        typeText(store, row.mask, row.type, e.name, e.description);
        e.mask = row.mask;
        e.type = row.type;
        e.icon = row.mask == eCSTmaskToolbarControls ? toolbarIcon(row.type) : fieldIcon(row.type);
        e.newField = true;
        if (CSTgroup* g = groupOfMask(store, row.mask)) {
            // Only the type is compared, and only within this first group. If a template class
            // already holds type 6 under another name, the built-in type 6 is not added.
            auto has = std::any_of(g->entries->begin(), g->entries->end(),
                                   [&](const CSTentry& x) { return x.type == row.type; });
            if (has) continue;
            g->entries->push_back(e);
            if (store.sortFlag) sortByName(*g->entries);
            continue;
        }
        CSTgroup g;
        // A group made here stands for the standard class of its mask and takes that class's icon.
        g.icon = groupIcon(store, store.text(standardClassOfMask(row.mask)), 0);
        g.mask = row.mask;
        g.name = store.text(titleOfMask(row.mask));
        g.entries = std::make_shared<CSTentryList>(CSTentryList{e});
        store.groupDefined[0] = true;
        store.groups[0].push_back(g);
    }
}

// Builder 4: the subwindow group, which the open libraries fill.
void buildSubwindowGroup(tcstore& store)
{
    store.groupDefined[2] = true;
    // The group starts empty but must exist before CSTbuildStore adds the open libraries at its
    // end.
    CSTgroup g;
    g.name = store.text(CSTtxtTitleSubwindows);
    g.description = store.text(CSTtxtSubwindowsDescription);
    g.icon = 1821;
    g.classKind = CSTkindSubwindowGroup;
    g.entries = std::make_shared<CSTentryList>();
    store.groups[2].push_back(g);
}

}  // namespace

// Makes the entry without placing it in a list. The class's own icon wins over the kind's template
// icon; kind 34 has no row in the table and ends up with 0.
CSTentry CSTclassTemplateEntry(const CSTclassInfo& cls, CSTlibrary* owner)
{
    CSTentry e;
    e.mask = eCSTmaskClassTemplates;
    e.type = cls.kind;
    e.name = cls.name;
    e.description = CSTstripGroupPrefix(cls.description);
    // The test follows the stripping on purpose: a description such as "Forms~" holds only a group
    // prefix and becomes empty, and then the class name stands in.
    if (e.description.empty()) e.description = cls.name;
    const KindIcons* icons = kindIcons(cls.kind);
    e.icon = cls.icon ? cls.icon : (icons ? icons->templ : 0);
    e.owner = owner;
    return e;
}

namespace {
void addClassTemplate(CSTentryList& list, const CSTclassInfo& cls, CSTlibrary* owner)
{
    CSTentry e = CSTclassTemplateEntry(cls, owner);
    // A standard template goes to the front and so becomes the default, unless it is also flagged
    // as a store template or subwindow. Of several such classes the one added last ends up first.
    bool first = (cls.flags & CSTflagStandardTemplate) && !(cls.flags & (CSTflagStoreTemplate | CSTflagStoreSubwindow));
    if (first)
        list.insert(list.begin(), e);
    else
        list.push_back(e);
}
}  // namespace

// At start-up this reads the settings and fills an empty store. Later calls keep the settings and
// must free the old content first, because builders 1 to 4 append to the groups.
void CSTbuildStore(tcstore& store, bool atStartUp)
{
    if (atStartUp) {
        auto setting = [&](int id, int32_t def) { return store.env.setting ? store.env.setting(id, def) : def; };
        store.sortFlag = setting(CSTcfgSort, 0) != 0;
        bool option = store.env.libOptionFlag && store.env.libOptionFlag();
        // With the option off the stored setting is not consulted and all kinds show. With it on,
        // a missing setting means that they do not.
        store.allKinds = option ? setting(CSTcfgAllKinds, 0) != 0 : true;
    } else {
        store.freeContent();
    }
    store.componentsPresent = false;
    store.namedCount = 0;
    for (int& c : store.cursor) c = 1;
    // Without a component library, or while it is being edited, the catalogue consists of what the
    // built-in tables and the later builders supply.
    if (store.library && !store.editing) {
        buildFieldTemplates(store);
        buildClassTemplates(store);
    }
    buildBuiltInTypes(store);
    buildSubwindowGroup(store);
    CSTbuildComponents(store);
    // Open libraries come last because their entries join groups made above. The menu redraw is
    // suppressed for each of them, as the menu is rebuilt once at the end.
    if (!atStartUp && !store.editing && store.env.openLibraries)
        for (CSTlibrary* lib : store.env.openLibraries()) CSTaddLibrary(store, *lib, false);
    if (store.env.rebuildNewClassMenu) store.env.rebuildNewClassMenu();
}
