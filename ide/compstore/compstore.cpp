// ide/compstore/compstore: the catalogue's lists, the open libraries' templates and the lookups.
#include "ide/compstore/compstore.h"

#include <cctype>
#include <cstdlib>

#include "core/strings.h"
#include "core/texts.h"

namespace {

constexpr int kListKinds[CSTkindListCount] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 32, 33};
// The class kinds whose store-flagged classes of open libraries become class templates.
constexpr int kLibraryKinds[] = {2, 3, 5, 6, 8, 10, 11, 32, 33};

bool sameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool isLibraryKind(int kind)
{
    for (int k : kLibraryKinds)
        if (k == kind) return true;
    return false;
}

}  // namespace

tcstore::tcstore(CSTenvironment e, CSTlibrary* componentLibrary) : env(std::move(e)), library(componentLibrary) {}

tcstore::~tcstore() { release(); }

void tcstore::release() { freeContent(); }

std::string tcstore::text(int id) const { return env.text ? env.text(id) : std::string(); }

void tcstore::freeContent()
{
    for (int32_t b : bitmaps)
        if (env.deleteBitmap) env.deleteBitmap(b);
    bitmaps.clear();
    for (int k = 0; k < CSTgroupKinds; ++k) {
        groups[k].clear();
        groupDefined[k] = false;
    }
    componentsPresent = false;
    for (auto& l : kindLists) l.reset();
    for (auto& n : named) n = CSTnamedGroup{};
    namedCount = 0;
    hiddenType20.clear();
    hiddenType20Row = 0;
}

std::string CSTtextFromModule(int id)
{
    str255 text;
    RESloadString(id, text);
    return std::string(reinterpret_cast<const char*>(text.chars()), static_cast<size_t>(text.length()));
}

int CSTkindIndex(int kind)
{
    for (int i = 0; i < CSTkindListCount; ++i)
        if (kListKinds[i] == kind) return i;
    return -1;
}

void CSTsplitNameText(const std::string& text, std::string& name, std::string& description)
{
    size_t colon = text.find(':');
    if (colon == std::string::npos) {
        name = text;
        description.clear();
    } else {
        name = text.substr(0, colon);
        description = text.substr(colon + 1);
    }
}

std::string CSTstripGroupPrefix(const std::string& description)
{
    size_t tilde = description.find('~');
    return tilde == std::string::npos ? description : description.substr(tilde + 1);
}

static CSTentryList* namedGroupList(tcstore& store, const std::string& description)
{
    size_t tilde = description.find('~');
    std::string name = description.substr(0, tilde);
    bool hasNumber = false;
    int32_t number = 0;
    size_t slash = name.find('/');
    if (slash != std::string::npos) {
        hasNumber = true;
        number = static_cast<int32_t>(std::strtol(name.c_str() + slash + 1, nullptr, 10));
        name.resize(slash);
    }
    if (name.empty()) return nullptr;
    for (int i = 0; i < store.namedCount; ++i) {
        if (!sameNoCase(store.named[i].name, name)) continue;
        if (hasNumber) store.named[i].icon = number;
        return store.named[i].entries.get();
    }
    if (store.namedCount >= CSTmaxNamedGroups) return nullptr;
    CSTnamedGroup& g = store.named[store.namedCount++];
    g.entries = std::make_shared<CSTentryList>();
    g.name = name;
    g.icon = hasNumber ? number : 0;
    return g.entries.get();
}

CSTentryList* CSTkindList(tcstore& store, int kind, const CSTclassInfo* cls)
{
    // A description that opens with "~" names no group: the class stays in its kind's list.
    size_t tilde = cls ? cls->description.find('~') : std::string::npos;
    if (tilde != std::string::npos && tilde > 0) return namedGroupList(store, cls->description);
    int i = CSTkindIndex(kind);
    return i < 0 ? nullptr : store.kindLists[i].get();
}

static CSTgroup* subwindowGroup(tcstore& store)
{
    auto& g = store.groups[2];
    return g.empty() ? nullptr : &g.front();
}

// Defined in compstorebuild.cpp: the class-template entry of a class.
CSTentry CSTclassTemplateEntry(const CSTclassInfo& cls, CSTlibrary* owner);
bool CSTtemplateGoesFirst(const CSTclassInfo& cls);

void CSTaddLibrary(tcstore& store, CSTlibrary& library, bool redrawMenu)
{
    if (store.editing || library.boundToTask()) return;
    bool added = false;
    for (const CSTclassInfo& cls : library.classes()) {
        if ((cls.flags & CSTflagStoreTemplate) && isLibraryKind(cls.kind)) {
            if (CSTentryList* list = CSTkindList(store, cls.kind, nullptr)) {
                list->push_back(CSTclassTemplateEntry(cls, &library));
                added = true;
            }
        }
        CSTgroup* sub = subwindowGroup(store);
        if (cls.kind == CSTkindWindow && (cls.flags & CSTflagStoreSubwindow) && sub) {
            CSTentry e;
            e.mask = eCSTmaskSubwindows;
            e.type = CSTkindSubwindowType;
            e.name = cls.name;
            e.description = cls.description;
            e.icon = cls.icon ? cls.icon : 1821;
            e.owner = &library;
            e.newField = true;
            sub->entries->push_back(e);
            added = true;
        }
    }
    if (!added) return;
    if (store.env.redrawWindows) store.env.redrawWindows();
    if (redrawMenu && store.env.rebuildNewClassMenu) store.env.rebuildNewClassMenu();
}

static bool removeOwned(CSTentryList& list, const CSTlibrary* library)
{
    bool removed = false;
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i].owner != library) continue;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
    }
    return removed;
}

void CSTremoveLibrary(tcstore& store, CSTlibrary& library, bool redrawMenu)
{
    if (store.editing) return;
    bool removed = false;
    for (int kind : kLibraryKinds)
        if (auto& l = store.kindLists[CSTkindIndex(kind)]) removed |= removeOwned(*l, &library);
    if (CSTgroup* sub = subwindowGroup(store)) removed |= removeOwned(*sub->entries, &library);
    if (!removed) return;
    if (store.env.redrawWindows) store.env.redrawWindows();
    if (redrawMenu && store.env.rebuildNewClassMenu) store.env.rebuildNewClassMenu();
}

void CSTclassChanged(tcstore& store, CSTlibrary& library, int32_t classNumber, bool force)
{
    if (!force) {
        bool offered = false;
        for (const CSTclassInfo& cls : library.classes())
            if (cls.number == classNumber)
                offered = (cls.flags & (CSTflagStoreTemplate | CSTflagStoreSubwindow)) != 0;
        if (!offered) return;
    }
    CSTremoveLibrary(store, library, false);
    CSTaddLibrary(store, library, true);
}

void CSTrefreshWindows(tcstore& store)
{
    if (store.editing) return;
    CSTbuildComponents(store);
    if (store.env.redrawWindows) store.env.redrawWindows();
}

bool CSTnextGroup(tcstore& store, int groupKind, CSTgroup& out, bool first)
{
    int k;
    if (groupKind == 1 || groupKind == 32 || groupKind == 64)
        k = 0;
    else if (groupKind >= 2 && groupKind <= 5)
        k = groupKind - 1;
    else
        return false;
    if (first) store.cursor[k] = 1;
    auto& list = store.groups[k];
    if (store.cursor[k] < 1 || store.cursor[k] > static_cast<int>(list.size())) return false;
    out = list[static_cast<size_t>(store.cursor[k] - 1)];
    ++store.cursor[k];
    return true;
}

bool CSTfillDragItem(tcstore& store, const CSTentryList& list, int row, qdragitem& out)
{
    if (list.empty() || row < 1 || row > static_cast<int>(list.size())) return false;
    const CSTentry& e = list[static_cast<size_t>(row - 1)];
    out.kind = static_cast<int16_t>(e.type);
    out.name = e.name;
    out.icon = e.icon;
    out.secondName = e.description;
    out.library = store.library;
    out.itemType = e.mask;
    out.newClass = e.newField ? 1 : 0;
    out.subclassLibrary = e.owner;
    out.bitmap = e.bitmap;
    out.component = e.component ? 1 : 0;
    out.pointer = e.pointer ? 1 : 0;
    out.fieldNumber = e.fieldNumber;
    out.classNumber = e.classNumber;
    out.componentLibrary = e.componentLibrary ? e.componentLibrary->object : nullptr;
    return true;
}

bool CSTfindFieldTemplate(tcstore& store, int32_t mask, int32_t type, qdragitem& out)
{
    for (const CSTgroup& g : store.groups[0]) {
        if (g.mask != mask || !g.entries) continue;
        for (size_t i = 0; i < g.entries->size(); ++i)
            if ((*g.entries)[i].type == type) return CSTfillDragItem(store, *g.entries, static_cast<int>(i) + 1, out);
    }
    return false;
}

bool CSTfindFormFieldComponent(tcstore& store, int32_t type, qdragitem& out)
{
    const char* name = type == 0 ? "Single Line Edit"
                       : type == 1 ? "Check Box"
                       : type == 5 ? "List"
                       : type == 6 ? "Picture"
                                   : nullptr;
    if (!name || !store.componentsPresent) return false;
    for (const CSTgroup& g : store.groups[3]) {
        if (g.mask != eCSTmaskWindowComponents || g.classKind != CSTclassKindSecondFolder || !g.entries) continue;
        for (size_t i = 0; i < g.entries->size(); ++i) {
            const CSTentry& e = (*g.entries)[i];
            const CSTcomplib* lib = e.componentLibrary;
            if (!lib || lib->internalName != "FORMFLDS" || e.name != name) continue;
            return CSTfillDragItem(store, *g.entries, static_cast<int>(i) + 1, out);
        }
    }
    return false;
}
