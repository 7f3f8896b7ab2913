// ide/compstore/compstorecomponents: builder 5, the groups of the loaded component libraries' components,
// one collection for window and remote-form designs and one for report designs. Both are made
// afresh on every run; entries point at the store's own copy of their library's description.
#include <algorithm>

#include "ide/compstore/compstore.h"

namespace {

struct Pass {
    int32_t flag;
    int collection;  // index into tcstore::groups
    int32_t mask;
    int templateText;  // the component template class of ordinary libraries
    int templateKind;
};
constexpr Pass kPasses[] = {
    {CSTcompWindows, 3, eCSTmaskWindowComponents, CSTtxtWindowComponentClass, CSTkindWindow},
    {CSTcompReports, 4, eCSTmaskReportComponents, CSTtxtReportComponentClass, CSTkindReport},
};

// The fields of a component template class, or none when the class is missing or of another kind.
std::vector<CSTfieldInfo> templateFields(tcstore& store, int textId, int kind, int32_t& classNumber)
{
    // Cleared first so that each early return reports no class. The first class with the name
    // decides: if its kind is wrong, the search ends instead of trying a later one.
    classNumber = 0;
    if (!store.library) return {};
    std::string name = store.text(textId);
    for (const CSTclassInfo& cls : store.library->classes()) {
        if (cls.name != name) continue;
        if (cls.kind != kind) return {};
        classNumber = cls.number;
        return store.library->fields(cls.number, kind);
    }
    return {};
}

// Both arrays share one index. Slot 2 serves libraries with `secondFolder` set, in whichever
// collection their components are listed.
struct Templates {
    std::vector<CSTfieldInfo> fields[3];  // window, report, remote form
    int32_t classes[3] = {};
};

// The library's own group name wins, then the parent's group name, then the parent's internal
// name, and last a general text. Libraries that arrive at the same name share one group, so two
// children of a parent "Charts" without group names of their own appear together.
std::string groupNameOf(tcstore& store, const CSTcomplib& lib)
{
    if (!lib.groupName.empty()) return lib.groupName;
    if (!lib.parentGroupName.empty()) return lib.parentGroupName;
    if (!lib.parentInternalName.empty()) return lib.parentInternalName;
    std::string name;
    if (lib.flags & CSTlibBackground) name = store.text(CSTtxtBackgroundComponents);
    // Also catches a background library whose own text is missing.
    if (name.empty()) name = store.text(lib.secondFolder ? CSTtxtRemoteComponents : CSTtxtComponents);
    return name;
}

// Returns an index because a reference into the vector would not survive the next push_back.
// `created` is only ever set to true, so the caller must clear it before the call.
size_t groupNamed(tcstore& store, int collection, const std::string& name, const CSTcomplib& lib, int32_t mask,
                  bool& created)
{
    auto& groups = store.groups[collection];
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].name == name) return i;
    created = true;
    CSTgroup g;
    g.name = name;
    g.mask = mask;
    // Icon, bitmap and class kind come from the library that creates the group; later libraries
    // that join by name do not change them.
    g.classKind = lib.secondFolder ? CSTclassKindSecondFolder : 0;
    int32_t bitmap = lib.bitmap ? lib.bitmap : lib.parentBitmap;
    if (bitmap) {
        // `icon` holds a bitmap number instead of an icon number when `ownBitmap` is set.
        g.icon = bitmap;
        g.ownBitmap = true;
    } else {
        g.icon = (lib.flags & CSTlibBackground) ? 1848 : 1652;
    }
    g.entries = std::make_shared<CSTentryList>();
    groups.push_back(g);
    return groups.size() - 1;
}

void setTemplateField(CSTentry& e, const CSTcomplib& lib, const std::vector<CSTfieldInfo>& fields, int32_t cls)
{
    // Needs the entry's name to be set already. Both component and library name must match,
    // because two libraries may use the same component name. The loop runs on after a match, so
    // the last matching field wins; without one both numbers stay 0.
    for (const CSTfieldInfo& f : fields) {
        if (f.componentName != e.name || f.componentLibrary != lib.internalName) continue;
        e.fieldNumber = f.number;
        e.classNumber = cls;
    }
}

// One of the two built-in entries that the first remote-form component group carries.
CSTentry remoteExtra(tcstore& store, int textId, bool withDescription, int32_t type, int icon, const Templates& t)
{
    CSTentry e;
    std::string description;
    CSTsplitNameText(store.text(textId), e.name, description);
    if (withDescription) e.description = description;
    e.type = type;
    e.mask = eCSTmaskWindowComponents;
    e.newField = true;
    e.component = true;
    e.drawFlags = 3;
    e.bitmap = store.env.makeBitmap ? store.env.makeBitmap(icon, 0xCC00) : 0;
    // Recording the bitmap here is what lets the next run of CSTbuildComponents delete it. A 0
    // means none was made and is not recorded.
    if (e.bitmap) store.bitmaps.push_back(e.bitmap);
    // These entries belong to no component library, so the field is found by type alone, and the
    // first one of the type is taken.
    for (const CSTfieldInfo& f : t.fields[2]) {
        if (f.type != type) continue;
        e.fieldNumber = f.number;
        e.classNumber = t.classes[2];
        break;
    }
    return e;
}

}  // namespace

// Can run on its own after the catalogue is built, since it replaces only collections 3 and 4 and
// what belongs to them.
void CSTbuildComponents(tcstore& store)
{
    // The store's own bitmaps are those of the remote-form entries made here; dropping them with
    // the groups keeps repeated rebuilds from piling up bitmaps.
    for (int32_t b : store.bitmaps)
        if (store.env.deleteBitmap) store.env.deleteBitmap(b);
    store.bitmaps.clear();
    store.groups[3].clear();
    store.groups[4].clear();
    store.groupDefined[3] = store.groupDefined[4] = true;
    store.componentsPresent = true;
    // Entries hold raw pointers into `complibs`, so these copies may go only together with the
    // groups that were cleared above.
    store.complibs.clear();
    // In edit mode both collections count as defined but stay empty.
    if (store.editing) return;
    Templates t;
    t.fields[0] = templateFields(store, CSTtxtWindowComponentClass, CSTkindWindow, t.classes[0]);
    t.fields[1] = templateFields(store, CSTtxtReportComponentClass, CSTkindReport, t.classes[1]);
    t.fields[2] = templateFields(store, CSTtxtRemoteComponentClass, CSTkindRemoteForm, t.classes[2]);
    int remoteCollection = -1;
    size_t remoteGroup = 0;
    std::vector<CSTcomplib> libs = store.env.componentLibraries ? store.env.componentLibraries() : std::vector<CSTcomplib>{};
    for (CSTcomplib& source : libs) {
        if ((source.flags & (CSTlibSkipA | CSTlibSkipB)) || !(source.flags & CSTlibActive)) continue;
        // Each copy has its own allocation, so the pointers kept in entries stay valid while the
        // vector grows. `source` is moved from here and must not be read afterwards.
        store.complibs.push_back(std::make_unique<CSTcomplib>(std::move(source)));
        const CSTcomplib& lib = *store.complibs.back();
        std::string groupName = groupNameOf(store, lib);
        for (const CSTcomponent& c : lib.components) {
            // A component flagged for both windows and reports gets a separate entry in each
            // collection. Groups are made per entry, so a library without a matching component
            // leaves no empty group.
            for (const Pass& p : kPasses) {
                if (!(c.flags & p.flag)) continue;
                CSTentry e;
                e.name = e.description = c.name;
                e.type = (lib.flags & CSTlibBackground) ? CSTtypeBackgroundComponent : CSTtypeComponent;
                e.mask = p.mask;
                e.component = true;
                e.componentLibrary = &lib;
                if (c.hasPicture) {
                    e.bitmap = c.bitmap;
                    e.icon = c.icon;
                }
                e.drawFlags = 1;
                // Collections 3 and 4 map to template slots 0 and 1; a library with `secondFolder`
                // set uses slot 2 in both passes.
                int which = lib.secondFolder ? 2 : p.collection - 3;
                setTemplateField(e, lib, t.fields[which], t.classes[which]);
                bool created = false;
                size_t g = groupNamed(store, p.collection, groupName, lib, p.mask, created);
                store.groups[p.collection][g].entries->push_back(e);
                // Remembers only the first group that an ordinary component of such a library
                // created. Joining an existing group does not count, and neither does a background
                // component.
                if (created && remoteCollection < 0 && lib.secondFolder && e.type == CSTtypeComponent) {
                    remoteCollection = p.collection;
                    remoteGroup = g;
                }
            }
        }
    }
    // Added after the loop so that the two extras follow every component of the group, and only
    // once. The stored index is still right because groups are only appended.
    if (remoteCollection >= 0) {
        auto& entries = *store.groups[remoteCollection][remoteGroup].entries;
        entries.push_back(remoteExtra(store, CSTtxtRemoteExtraA, false, 27, 1838, t));
        entries.push_back(remoteExtra(store, CSTtxtRemoteExtraB, true, 13, 1821, t));
    }
    // Sorting waits until the extras are in, so they too take their place by name.
    if (store.sortFlag)
        for (int k : {3, 4})
            for (CSTgroup& g : store.groups[k])
                std::stable_sort(g.entries->begin(), g.entries->end(),
                                 [](const CSTentry& a, const CSTentry& b) { return a.name < b.name; });
}
