// ide/compstore/compstoredisplay: which groups of the catalogue the component store shows for a mask, and
// the texts of its status line. See compstorewindow.h.
#include <algorithm>

#include "ide/compstore/compstorewindow.h"
#include "ide/idenums.h"

namespace {

// The kinds are not contiguous: 14 to 31 are absent. Kind 0, which named groups and field groups
// carry, is absent too, so such groups give nothing to the group of defaults.
constexpr int kFirstClassKinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 32, 33, 34};
// The kinds whose default template shows in the group of defaults without the all-kinds flag.
constexpr int kDefaultKinds[] = {CSTkindWindow, CSTkindReport, CSTkindMenu, CSTkindToolbar, CSTkindRemoteForm};

bool validClassKind(int kind)
{
    return std::find(std::begin(kFirstClassKinds), std::end(kFirstClassKinds), kind) != std::end(kFirstClassKinds);
}

bool defaultKind(int kind)
{
    return std::find(std::begin(kDefaultKinds), std::end(kDefaultKinds), kind) != std::end(kDefaultKinds);
}

bool isComponentMask(int32_t mask) { return mask == eCSTmaskWindowComponents || mask == eCSTmaskReportComponents; }

// A null list accepts every group. Otherwise the group's mask must be both requested and listed:
// with mask 3 and a listed 2 the result is 2, so a group of mask 2 matches and one of mask 32 does
// not. The test for 0 matters because a listed bit that was not requested also gives 0.
bool maskMatches(int32_t groupMask, int32_t mask, const int32_t* masks, int count)
{
    if (!masks)
        return true;
    for (int i = 0; i < count; ++i)
        if (groupMask != 0 && groupMask == (mask & masks[i]))
            return true;
    return false;
}

// The first entry of the name wins. The pointer refers into the list and ends with its next
// change.
const CSTentry* entryNamed(const CSTentryList& list, const std::string& name)
{
    for (const CSTentry& e : list)
        if (e.name == name)
            return &e;
    return nullptr;
}

}  // namespace

void CSTaddPointerEntry(tcstore& store, CSTgroup& group)
{
    if (!group.entries)
        group.entries = std::make_shared<CSTentryList>();
    // Lists live in the store and outlast a single display, so this check keeps repeated calls
    // from stacking up pointer entries.
    for (const CSTentry& e : *group.entries)
        if (e.pointer)
            return;
    CSTentry p;
    p.name = store.text(CSTtxtPointerName);
    p.description = store.text(CSTtxtPointerDescription);
    p.type = CSTtypePointer;
    p.mask = group.classKind;
    p.icon = CSTiconPointer;
    p.bitmap = CSTiconPointer;
    p.pointer = true;
    // At the front the pointer becomes row 1 and moves each template down by one row.
    group.entries->insert(group.entries->begin(), p);
}

void tcstoredisplay::addGroups(tcstore& store, int groupKind, int32_t mask, const int32_t* masks, int maskCount,
                               int32_t targetKind)
{
    // `groupKind` counts from 1 and the collections from 0. The group rows are copied into the
    // display, but each copy still shares its entry list with the store.
    for (const CSTgroup& g : store.groups[groupKind - 1]) {
        // Only collection 1 mixes several masks; the others are shown or left out as a whole.
        if (groupKind == 1 && !maskMatches(g.mask, mask, masks, maskCount))
            continue;
        // A form's design shows only the form components, a window's none of them.
        if (g.mask == eCSTmaskWindowComponents) {
            if (targetKind == CSTformDesignKind && g.classKind != CSTclassKindSecondFolder)
                continue;
            if (targetKind == CSTdesignWindowKind && g.classKind == CSTclassKindSecondFolder)
                continue;
        }
        groups.push_back(g);
    }
}

void tcstoredisplay::addPointers(tcstore& store, int groupKind, int32_t mask, const int32_t* masks, int maskCount)
{
    // Works on the store's groups, not on the shown ones. It runs before addGroups because a group
    // without a list gets one here, and a copy taken earlier would not have it.
    for (CSTgroup& g : store.groups[groupKind - 1]) {
        if (groupKind == 1 && !maskMatches(g.mask, mask, masks, maskCount))
            continue;
        CSTaddPointerEntry(store, g);
    }
    // The shown copies share the lists: they see the pointer entries too.
}

void tcstoredisplay::addDefaultsGroup(tcstore& store)
{
    auto list = std::make_shared<CSTentryList>();
    for (const CSTgroup& g : groups) {
        // Goes through the groups already shown, so the class-template groups must have been added
        // before this call.
        if (!g.entries || g.entries->empty() || !validClassKind(g.classKind))
            continue;
        if (!store.allKinds && !defaultKind(g.classKind))
            continue;
        const std::string& name = g.defaultTemplate.empty() ? g.entries->front().name : g.defaultTemplate;
        // If the default template is no longer in its list, the kind contributes no entry.
        if (const CSTentry* e = entryNamed(*g.entries, name)) {
            // The flag bits are cleared on a copy, because the original entry is shared with the
            // store.
            CSTentry copy = *e;
            copy.icon &= ~CSTdefaultFlagBits;
            list->push_back(copy);
        }
    }
    CSTgroup d;
    d.name = store.text(CSTtxtDefaultsName);
    d.description = store.text(CSTtxtDefaultsDescription);
    d.icon = CSTiconDefaults;
    d.defaultsGroup = true;
    d.entries = list;
    defaults = list;
    // Goes to the front, which showMask relies on when it cuts the list down to this one group.
    groups.insert(groups.begin(), d);
}

bool tcstoredisplay::showMask(tcstore& store, int32_t mask, bool force, int32_t targetKind)
{
    if (mask < 1)
        mask = CSTallMasks;
    // Only the mask is compared. A caller that changed the catalogue or the target kind under the
    // same mask has to pass `force`. A false result means that the display was left as it was.
    if (!force && mask == maskShown && defined)
        return false;
    if (!(mask & CSTallMasks))
        return false;
    // Row and entry numbers count from 1, so the selection returns to the first group and its
    // first entry.
    groups.clear();
    currentRow = 1;
    selectedEntry = 1;
    entries.reset();
    if (mask & (eCSTmaskWindowBackground | eCSTmaskWindowFields | eCSTmaskToolbarControls | eCSTmaskReportFields |
                eCSTmaskReportBackground)) {
        // The order within these arrays has no effect on the screen: groups appear in the order
        // the store holds them, and the arrays only decide which ones pass.
        static constexpr int32_t shown[] = {eCSTmaskWindowBackground, eCSTmaskReportBackground, eCSTmaskWindowFields,
                                            eCSTmaskToolbarControls, eCSTmaskReportFields};
        // Toolbar controls are not drawn: they get no pointer.
        static constexpr int32_t pointed[] = {eCSTmaskWindowBackground, eCSTmaskWindowFields, eCSTmaskReportFields,
                                              eCSTmaskReportBackground};
        addPointers(store, 1, mask, pointed, 4);
        addGroups(store, 1, mask, shown, 5, targetKind);
    }
    if (mask & eCSTmaskSubwindows) {
        addPointers(store, 3, mask, nullptr, 0);
        addGroups(store, 3, mask, nullptr, 0, targetKind);
    }
    if (mask & eCSTmaskClassTemplates) {
        // Marks where the template groups start, so that groups added above for other masks get no
        // default template. The names are set on the shown copies only.
        const size_t first = groups.size();
        addGroups(store, 2, mask, nullptr, 0, targetKind);
        for (size_t i = first; i < groups.size(); ++i) {
            CSTgroup& g = groups[i];
            if (g.defaultTemplate.empty() && g.entries && !g.entries->empty())
                g.defaultTemplate = g.entries->front().name;
        }
        addDefaultsGroup(store);
        // Index 0 is the group of defaults, so this keeps it alone and drops whatever was added
        // before it. Component groups are added further down and remain.
        if (!store.allKinds && !groups.empty())
            groups.resize(1);
    }
    if (mask & eCSTmaskReportComponents) {
        addPointers(store, 5, mask, nullptr, 0);
        addGroups(store, 5, mask, nullptr, 0, targetKind);
    }
    if (mask & eCSTmaskWindowComponents) {
        addPointers(store, 4, mask, nullptr, 0);
        addGroups(store, 4, mask, nullptr, 0, targetKind);
    }
    maskShown = mask;
    defined = true;
    // Without groups `entries` stays null from the reset above, and entryOfRow and offersTemplate
    // then answer false.
    if (!groups.empty())
        entries = groups.front().entries;
    return true;
}

bool tcstoredisplay::selectGroup(int row)
{
    // Choosing the current row again also returns false and keeps the selected entry.
    if (row < 1 || row > int(groups.size()) || row == currentRow)
        return false;
    currentRow = row;
    selectedEntry = 1;
    entries = groups[size_t(row - 1)].entries;
    return true;
}

const CSTgroup* tcstoredisplay::currentGroup() const
{
    // Null when no groups are shown. The pointer lasts until showMask rebuilds the groups.
    return currentRow >= 1 && currentRow <= int(groups.size()) ? &groups[size_t(currentRow - 1)] : nullptr;
}

std::string tcstoredisplay::statusText(const tcstore& store) const
{
    const CSTgroup* g = currentGroup();
    if (!g)
        return "  ";
    // The pointer is a tool and not a template, so it is not counted: a pointer and four templates
    // with the text "$ templates" give "4 templates". An empty group uses the plural text as well.
    int count = 0;
    if (g->entries)
        for (const CSTentry& e : *g->entries)
            count += e.pointer ? 0 : 1;
    std::string text;
    if (count == 1) {
        text = store.text(CSTtxtOneEntry);
    } else {
        text = store.text(CSTtxtEntries);
        // Only the first "$" is replaced; a text without one is shown as it stands.
        if (size_t at = text.find('$'); at != std::string::npos)
            text.replace(at, 1, std::to_string(count));
    }
    if (!g->description.empty())
        text += ": " + g->description;
    return text;
}

bool tcstoredisplay::entryOfRow(tcstore& store, int row, qdragitem& out) const
{
    // Rows count the pointer entry too, unlike the number in the status text.
    return entries && CSTfillDragItem(store, *entries, row, out);
}

bool tcstoredisplay::offersTemplate(int row) const
{
    // Tells a template row from the pointer row; rows outside the list and a display without a
    // list answer false.
    return entries && row >= 1 && row <= int(entries->size()) && !(*entries)[size_t(row - 1)].pointer;
}
