// ide/compstore/templates: new-class lines, template lists and the chooser's sorting and checks.
#include "ide/compstore/templates.h"

namespace {

// New-class order; texts 15211.. follow it. Only the first, second, third and last kinds are
// offered without the all-kinds flag.
constexpr int kNewClassKinds[] = {2, 5, 8, 3, 7, 6, 9, 12, 10, 1, 4, 11, 32, 33};

bool alwaysOffered(int kind)
{
    return kind == CSTkindWindow || kind == CSTkindMenu || kind == CSTkindToolbar || kind == CSTkindRemoteForm;
}

// The visible part of a menu line text ("!help~&Text\cO 12"): no help, mnemonic or shortcut.
std::string menuPart(const std::string& text, bool keepMnemonic)
{
    // Traced for the example: the part up to '~' goes, leaving "&Text\cO 12"; the cut at the
    // backslash leaves "&Text", and without the mnemonic "Text" remains.
    std::string s = text;
    if (!s.empty() && s[0] == '!') {
        size_t tilde = s.find('~');
        s = tilde == std::string::npos ? std::string() : s.substr(tilde + 1);
    }
    size_t cut = s.find_first_of("\\\t");
    if (cut != std::string::npos) s.resize(cut);
    if (keepMnemonic) return s;
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A doubled '&' stands for one real '&': "A&&B" becomes "A&B", while "&New" becomes "New".
        if (s[i] == '&' && i + 1 < s.size() && s[i + 1] == '&') {
            out += '&';
            ++i;
        } else if (s[i] != '&') {
            out += s[i];
        }
    }
    return out;
}

// The result points into the vector passed in, so the caller must keep that vector as long as it
// uses the class.
const CSTclassInfo* findClass(const std::vector<CSTclassInfo>& classes, const std::string& name)
{
    for (const CSTclassInfo& c : classes)
        if (c.name == name) return &c;
    return nullptr;
}

bool standardKind(int kind)
{
    return kind == CSTkindWindow || kind == CSTkindReport || kind == CSTkindMenu || kind == CSTkindToolbar ||
           kind == CSTkindRemoteForm;
}

// Which chooser list (0: flag 0x200, 1: flag 0x100 or standard, 2: open libraries) an entry
// joins, or -1; fills the row's class data.
int classify(tcstore& store, const CSTentry& e, CSTtemplateRow& row, int& kind)
{
    // An entry with an owner comes from an open library and is looked up there; one without is
    // looked up in the component library. A class not found by its exact name gives -1 and the
    // entry is left out.
    if (e.owner) {
        auto classes = e.owner->classes();
        const CSTclassInfo* c = findClass(classes, e.name);
        if (!c) return -1;
        row.description = c->description;
        row.library = e.owner;
        kind = c->kind;
        return 2;
    }
    if (!store.library) return -1;
    auto classes = store.library->classes();
    const CSTclassInfo* c = findClass(classes, e.name);
    if (!c) return -1;
    row.description = CSTstripGroupPrefix(c->description);
    row.library = store.library;
    kind = c->kind;
    // The order decides for a class with several flags: tab flag 0x200 wins over 0x100, and the
    // standard flag is asked last.
    if (c->flags & CSTflagTemplateTab2) return 0;
    if (c->flags & CSTflagTemplateTab3) return 1;
    bool option = store.env.libOptionFlag && store.env.libOptionFlag();
    if (option && standardKind(c->kind) && (c->flags & CSTflagStandardTemplate)) return 1;
    return -1;
}

template <typename Take>
void walkTemplates(tcstore& store, int32_t value, Take take)
{
    CSTentryList* list = CSTvalueList(store, value);
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) {
        qdragitem item;
        int n = static_cast<int>(i) + 1;
        // Entries that cannot be filled and new-class entries are skipped, but n still counts
        // them, so row.row stays the position in the source list.
        if (!CSTfillDragItem(store, *list, n, item) || item.newClass) continue;
        CSTtemplateRow row;
        row.icon = item.icon;
        row.name = item.name;
        row.row = n;
        int kind = 0;
        int which = classify(store, (*list)[i], row, kind);
        if (which >= 0) take(which, kind, row);
    }
}

}  // namespace

std::vector<CSTnewClassLine> CSTnewClassLines(tcstore& store)
{
    std::vector<CSTnewClassLine> out;
    if (!store.library) return out;
    for (size_t i = 0; i < std::size(kNewClassKinds); ++i) {
        int kind = kNewClassKinds[i];
        if (!store.allKinds && !alwaysOffered(kind)) continue;
        const auto& list = store.kindLists[CSTkindIndex(kind)];
        if (!list || list->size() <= 1) continue;
        // The text goes by the position in kNewClassKinds, not by the kind: kind 8 stands at index
        // 2 and takes the third text. Reordering the table means reordering the texts.
        std::string text = store.text(CSTtxtNewClassLines + static_cast<int>(i));
        out.push_back({CSTcmdKindBase + kind, menuPart(text, true) + "...", menuPart(text, false) + "..."});
    }
    if (!store.allKinds) return out;
    for (int n = 0; n < store.namedCount; ++n) {
        const std::string& name = store.named[n].name;
        // Values count down, the first group getting the base itself; CSTvalueIsNamedGroup and
        // CSTvalueList undo this.
        out.push_back({CSTcmdNamedBase - n, name + "...", menuPart(name, false) + "..."});
    }
    return out;
}

bool CSTvalueIsNamedGroup(const tcstore& store, int32_t value)
{
    // With base 24500 and three groups, 24500, 24499 and 24498 are groups and 24497 is not; with
    // no groups nothing qualifies.
    return value <= CSTcmdNamedBase && value > CSTcmdNamedBase - store.namedCount;
}

CSTentryList* CSTvalueList(tcstore& store, int32_t value)
{
    if (CSTvalueIsNamedGroup(store, value)) return store.named[CSTcmdNamedBase - value].entries.get();
    return CSTkindList(store, value - CSTcmdKindBase, nullptr);
}

std::vector<CSTtemplateRow> CSTtemplateList(tcstore& store, int32_t value, int tab)
{
    // Tab 1 is the open libraries' list, tabs 2 and 3 the component library's.
    int wanted = tab == 1 ? 2 : tab == 2 ? 0 : tab == 3 ? 1 : -1;
    std::vector<CSTtemplateRow> out;
    // An unknown tab makes wanted -1, which matches nothing, as walkTemplates passes on lists 0 to
    // 2 only.
    walkTemplates(store, value, [&](int which, int, const CSTtemplateRow& row) {
        if (which == wanted) out.push_back(row);
    });
    return out;
}

CSTchooserLists CSTchooserSort(tcstore& store, int32_t value, bool (*shownKind)(int kind, void* ctx), void* ctx)
{
    CSTchooserLists out;
    walkTemplates(store, value, [&](int which, int kind, CSTtemplateRow row) {
        // A template of a kind the browser does not show stays in the list; CSTchooserCheck
        // refuses it later. Without a callback every row counts as shown.
        row.shown = shownKind ? (shownKind(kind, ctx) ? 1 : 0) : 1;
        out.lists[which].push_back(row);
    });
    int tabs = 0;
    // Numbers only the lists with rows: sizes 4, 0 and 2 give tabOf {1, 0, 2}.
    for (int i = 0; i < 3; ++i) out.tabOf[i] = out.lists[i].empty() ? 0 : ++tabs;
    return out;
}

bool CSTgetDefaultTemplate(tcstore& store, int kind, qdragitem& out)
{
    if (!((kind >= 1 && kind <= 13) || (kind >= 32 && kind <= 34)))
        return false;
    for (const CSTgroup& g : store.groups[1]) {
        if (g.classKind != kind || !g.entries)
            continue;
        // A group whose default is not among its entries does not end the search; a later group of
        // the same kind may still have it.
        for (size_t i = 0; i < g.entries->size(); ++i)
            if ((*g.entries)[i].name == g.defaultTemplate)
                return CSTfillDragItem(store, *g.entries, static_cast<int>(i) + 1, out);
    }
    return false;
}

int CSTchooserCheck(const std::string& name, bool nameExists, const CSTtemplateRow* current)
{
    if (name.empty()) return CSTtxtNameEmpty;
    if (nameExists) return CSTtxtNameExists;
    if (current && current->shown == 0) return CSTtxtKindNotShown;
    return 0;
}
