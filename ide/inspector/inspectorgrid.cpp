// ide/inspector/inspectorgrid: entries, property lists, rows and tabs of the property inspector.
//
// Adding an entry chooses its property list; rebuilding walks the first entry's list into rows
// (a property whose value is an item with properties of its own becomes the rows of that item,
// each owned by the expanding property), drops the rows another entry does not offer, and makes
// one tab per tab group in the order the groups first occur. The lines of a tab are its rows'
// names, sorted by name unless option 1208 is off.
#include "ide/inspector/inspectorgrid.h"

#include <algorithm>

#include "core/command.h"
#include "core/errnums.h"
#include "core/queue.h"
#include "core/texts.h"
#include "external/compfield.h"
#include "external/compinspector.h"
#include "ide/inspector/inspectorcell.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "notation/classitem.h"
#include "notation/datafileitems.h"
#include "notation/item.h"
#include "notation/memberitems.h"
#include "fields/field.h"
#include "fields/tree.h"
#include "windows/windesign.h"
#include "windows/winfields.h"

namespace {

// Properties with rules of their own.
constexpr int propEvents = 956;
constexpr int propDataName = 443;
constexpr int propLibOption = 1041;
// Class kinds whose classes show 956 only when derived from their kind's root.
bool rootedKind(int kind) { return kind == 2 || kind == 3 || kind == 5 || kind == 8; }

bool entryClass(const PRPentry& e, CLASSREF& out) { return PRPfindClass(e, out); }

// Whether property 956 shows for the first entry: not for a running object, nor for a class of
// the rooted kinds that does not descend from its kind's root.
bool showsEvents(const PRPgrid& grid)
{
    if (grid.entries.empty() || grid.runtime)
        return !grid.runtime;
    CLASSREF cls;
    if (!entryClass(grid.entries.front(), cls) || !CLASSREF::exists(cls))
        return true;
    const int kind = cls.library->getClassKind(cls.number);
    return !rootedKind(kind) || CLASSREF::isDerivedFromKindRoot(cls);
}

bool derivedDesignObject(const PRPgrid& grid)
{
    CLASSREF cls;
    return !grid.runtime && !grid.entries.empty() && entryClass(grid.entries.front(), cls) &&
           CLASSREF::isDerivedFromKindRoot(cls);
}

// The component host behind an entry's field, when the field hosts a component.
extcomphost* componentHostOf(const PRPentry& entry)
{
    return entry.field ? dynamic_cast<extcomphost*>(static_cast<fldbasic*>(entry.field)) : nullptr;
}

// Whether an object class and the mode let a row show.
bool passesFilters(const PRPgrid& grid, const PRPinfo& info)
{
    if (grid.objectClass == PRPclassDesign && info.has(PRPattrRuntime) && (!grid.showRuntime || grid.runtime))
        return false;
    if (grid.objectClass == PRPclassLive && info.has(PRPattrDesignOnly))
        return false;
    if (!grid.runtime && info.has(PRPattrHiddenInDesign))
        return false;
    if (grid.runtime && info.has(PRPattrHiddenAtRuntime))
        return false;
    return true;
}

void PRPappendRows(PRPgrid& grid, const std::vector<int16_t>& list, int16_t owner)
{
    for (int16_t id : list) {
        if (id == 0)
            break;
        const PRPinfo info = grid.info(id);
        // An id nothing describes has no row; a field that died describes none (PRPpropertyInfo).
        if (!info.exists())
            continue;
        if ((info.flags & PRPflagExpands) && owner == 0) {
            if (grid.runtime || !grid.entries.front().item)
                continue;
            std::unique_ptr<notationitem> child(grid.entries.front().item->makeChild(grid.entries.front().context, id));
            if (child)
                PRPappendRows(grid, PRPpropertyListOfKind(child.get(), grid.runtime), id);
            continue;
        }
        if (!passesFilters(grid, info))
            continue;
        if (id == propEvents && !showsEvents(grid))
            continue;
        if (id == propLibOption && !APPlibOptionFlag())
            continue;
        grid.rows.push_back(PRProw{id, owner});
    }
}

// Whether an entry after the first offers a row's property.
bool offers(const PRPgrid& grid, const PRPentry& e, const PRProw& row)
{
    if (row.owner == 0)
        return PRPlistContains(e.ids, row.id);
    if (!PRPlistContains(e.ids, row.owner) || !e.item)
        return false;
    std::unique_ptr<notationitem> child(e.item->makeChild(e.context, row.owner));
    return child && PRPlistContains(PRPpropertyListOfKind(child.get(), grid.runtime), row.id);
}

bool PRPisCommonProperty(const PRPgrid& grid, const PRProw& row)
{
    if (row.id < 0 || row.id == propEvents || (row.id == propDataName && derivedDesignObject(grid)))
        return false;
    for (std::size_t i = 1; i < grid.entries.size(); ++i)
        if (!offers(grid, grid.entries[i], row))
            return false;
    return true;
}

void PRPfilterCommonRows(PRPgrid& grid)
{
    for (std::size_t r = 0; r < grid.rows.size(); ++r) {
        PRProw& row = grid.rows[r];
        if (row.id == 0 || PRPisCommonProperty(grid, row))
            continue;
        const int16_t owner = row.owner;
        row.id = 0;
        // An owner another object lacks takes every later row it owns with it.
        if (owner != 0)
            for (std::size_t later = r + 1; later < grid.rows.size(); ++later)
                if (grid.rows[later].owner == owner)
                    grid.rows[later].id = 0;
    }
}

}  // namespace

std::string PRPpropertyName(const PRPgrid& grid, int id)
{
    if (id < 0) {
        std::string name;
        if (!grid.entries.empty())
            if (extcomphost* host = componentHostOf(grid.entries.front()))
                EXTCOMPgetNotationName(host->instance, id, name);
        return name;
    }
    str255 t;
    NOTgetItemName(id, t);
    return std::string(reinterpret_cast<const char*>(t.chars()), std::size_t(t.length()));
}

void PRPaddTab(PRPgrid& grid, int group, int16_t id)
{
    PRPtab tab;
    tab.group = uint8_t(group);
    tab.firstId = id;
    std::string text;
    // The component's own tab takes the name its component gives it.
    extcomphost* host = grid.entries.empty() ? nullptr : componentHostOf(grid.entries.front());
    if (group != PRPtabComponent || !host || !EXTFLDgetPropertyTabName(*host, text)) {
        str255 caption;
        PRPtabCaptionText(group, caption);
        text.assign(reinterpret_cast<const char*>(caption.chars()), std::size_t(caption.length()));
    }
    // What follows "~" is a calculation for the tab's second text; the caption is what comes before.
    const std::size_t tilde = text.find('~');
    tab.caption = tilde == std::string::npos ? text : text.substr(0, tilde);
    grid.tabs.push_back(tab);
}

namespace {

void PRPbuildTabs(PRPgrid& grid)
{
    grid.tabs.clear();
    for (const PRProw& row : grid.rows) {
        // A tab only for a property that shows a line (one with a name).
        if (row.id == 0 || PRPpropertyName(grid, row.id).empty())
            continue;
        const int group = grid.info(row.id).tabGroup;
        const bool known = std::any_of(grid.tabs.begin(), grid.tabs.end(),
                                       [group](const PRPtab& t) { return t.group == group; });
        if (!known)
            PRPaddTab(grid, group, row.id);
    }
}

int tabOfGroup(const PRPgrid& grid, int group)
{
    for (std::size_t i = 0; i < grid.tabs.size(); ++i)
        if (grid.tabs[i].group == group)
            return int(i) + 1;
    return grid.tabs.empty() ? 0 : 1;
}

}  // namespace

bool PRPfindClass(const PRPentry& e, CLASSREF& out)
{
    // A field of a design window belongs to the window's class.
    if (e.field && FLDisField(e.field))
        if (fldwindesign* w = WINSTdesignOf(FLDgetTopParent(static_cast<fldbasic*>(e.field)))) {
            out = w->cls;
            return true;
        }
    if (!e.item)
        return false;
    if (e.item->kind() == NOTkindClass) {
        out = static_cast<APPFMTclassItem*>(e.item)->ref();
        return true;
    }
    if (e.item->kind() == NOTkindWindowField || e.item->kind() == NOTkindReportField ||
        e.item->kind() == NOTkindMenuLine || e.item->kind() == NOTkindToolbarControl) {
        out = static_cast<classfielditem*>(e.item)->ref();
        return true;
    }
    return false;
}

PRPgrid::PRPgrid() = default;

PRPgrid::~PRPgrid() { PRPclearEntries(*this); }

PRPinfo PRPgrid::info(int id) const
{
    const PRPentry* first = entries.empty() ? nullptr : &entries.front();
    return PRPpropertyInfo(*this, first ? first->field : nullptr, id, first ? first->item : nullptr);
}

PRPinfo PRPpropertyInfo(const PRPgrid& grid, void* field, int id, notationitem* item)
{
    (void)grid, (void)item;
    if (id >= 0)
        return NOTpropertyInfo(id);
    // A component property is described by its component; one it does not describe has no record.
    PRPinfo out;
    PRPentry probe;
    probe.field = field;
    EXTpropertyInfo component;
    if (extcomphost* host = componentHostOf(probe); host && EXTFLDgetPropertyInfo(*host, id, component)) {
        out.tabGroup = component.descriptor.tab;
        out.valueKind = component.descriptor.editor;
        out.flags = component.descriptor.flags;
        out.attributes = component.descriptor.flagsWord;
    }
    return out;
}

std::string PRPcomponentDescription(const PRPgrid& grid, int id)
{
    std::string text;
    if (id < 0 && !grid.entries.empty())
        if (extcomphost* host = componentHostOf(grid.entries.front()))
            EXTCOMPgetNotationDescription(host->instance, id, text);
    return text;
}

notationitem* PRPgrid::targetItem(const PRPentry& entry, int owner, std::unique_ptr<notationitem>& child) const
{
    if (!entry.item || owner == 0)
        return entry.item;
    child.reset(entry.item->makeChild(entry.context, int16_t(owner)));
    return child.get();
}

void PRPclearEntries(PRPgrid& grid)
{
    for (PRPentry& e : grid.entries)
        delete e.item;
    grid.entries.clear();
    grid.tabs.clear();
}

void PRPaddEntry(PRPgrid& grid, const RECREF& context, int32_t owner, notationitem* item, void* field, bool replace,
                 bool notify)
{
    if (grid.frozen) {
        delete item;
        return;
    }
    // An open expanded editor closes first, without committing its text.
    if (grid.cell && grid.cell->expanded)
        grid.cell->expanded.reset();
    grid.objectClass = PRPclassNone;
    int group = 0;
    if (!grid.held) {
        if (grid.currentTab > 0 && grid.currentTab <= int(grid.tabs.size()))
            group = grid.tabs[std::size_t(grid.currentTab - 1)].group;
        else if (grid.tabs.empty())
            group = grid.detachedGroup;  // an object shown again after a detach keeps its tab
        if (replace)
            PRPclearEntries(grid);
    }
    // A field item stands for its field.
    if (!field && item && item->kind() == WINkindFieldItem)
        field = static_cast<fielditem*>(item)->field();
    PRPentry e;
    e.item = item;
    e.field = field;
    e.owner = owner;
    e.notify = notify ? 1 : 0;
    e.context.copy(context);
    int objectClass = PRPclassNone;
    if (field && FLDisField(field))
        e.ids = PRPpropertyListOfField(static_cast<fldbasic*>(field), objectClass);
    else if (item)
        e.ids = PRPpropertyListOfItem(item, objectClass, grid.runtime);
    grid.objectClass = objectClass;
    grid.entries.push_back(std::move(e));
    if (!grid.held)
        PRPrebuildRows(grid, group);
}

void PRPholdRows(PRPgrid& grid, bool clear)
{
    if (grid.frozen)
        return;
    grid.heldGroup = grid.currentTab > 0 && grid.currentTab <= int(grid.tabs.size())
                         ? grid.tabs[std::size_t(grid.currentTab - 1)].group
                         : 0;
    grid.held = true;
    if (clear)
        PRPclearEntries(grid);
}

void PRPresumeRows(PRPgrid& grid)
{
    if (grid.frozen)
        return;
    PRPrebuildRows(grid, grid.heldGroup);
    grid.held = false;
}

void PRPbuildRowList(PRPgrid& grid)
{
    grid.rows.clear();
    grid.tabs.clear();
    grid.currentTab = 0;
    if (grid.entries.empty())
        return;
    // A running field that went away has no properties: the inspector lets go of it soon.
    if (grid.runtime && grid.entries.front().field && !FLDisField(grid.entries.front().field)) {
        if (qeventqueue* q = EVTmainQueue())
            if (!q->hasCommand(ACMDdetachInspector))
                q->insertAfterPending(new qcmdevent(ACMDdetachInspector));
        return;
    }
    const std::size_t n = grid.entries.front().ids.size();
    grid.rowRoom = int(std::max<std::size_t>(300, n + 50));
    grid.rows.reserve(std::size_t(grid.rowRoom));
    PRPappendRows(grid, grid.entries.front().ids, 0);
    if (grid.entries.size() > 1)
        PRPfilterCommonRows(grid);
    PRPbuildTabs(grid);
}

void PRPrebuildRows(PRPgrid& grid, int tabGroup)
{
    PRPbuildRowList(grid);
    const int tab = tabOfGroup(grid, tabGroup);
    grid.currentTab = 0;
    PRPfillTabLines(grid, tab);
}

void PRPfillTabLines(PRPgrid& grid, int tab)
{
    grid.refresh = true;
    grid.lines.clear();
    grid.currentLine = 0;
    if (tab < 1 || tab > int(grid.tabs.size()))
        return;
    if (tab != grid.currentTab) {
        const int group = grid.tabs[std::size_t(tab - 1)].group;
        for (std::size_t r = 0; r < grid.rows.size(); ++r) {
            const PRProw& row = grid.rows[r];
            if (row.id == 0 || grid.info(row.id).tabGroup != group)
                continue;
            PRPline line{PRPpropertyName(grid, row.id), int(r)};
            // A property without a name (a component's it cannot name, or an id the notation
            // gives no name) has no line: a blank name could be neither read nor typed.
            if (line.name.empty())
                continue;
            auto at = grid.lines.end();
            if (grid.sorted)
                at = std::upper_bound(grid.lines.begin(), grid.lines.end(), line,
                                      [](const PRPline& a, const PRPline& b) { return a.name < b.name; });
            grid.lines.insert(at, line);
        }
    }
    grid.currentTab = tab;
    grid.currentLine = grid.lines.empty() ? 0 : 1;
}

void PRPselectRow(PRPgrid& grid, int id)
{
    const int group = grid.info(id).tabGroup;
    const bool sameTab = grid.currentTab > 0 && grid.currentTab <= int(grid.tabs.size()) &&
                         grid.tabs[std::size_t(grid.currentTab - 1)].group == group;
    if (!sameTab)
        PRPrebuildRows(grid, group);
    for (std::size_t i = 0; i < grid.lines.size(); ++i)
        if (grid.rows[std::size_t(grid.lines[i].row)].id == id) {
            grid.currentLine = int(i) + 1;
            grid.refresh = true;
            return;
        }
}

const PRProw* PRPlineRow(const PRPgrid& grid, int line)
{
    if (line < 1 || line > int(grid.lines.size()))
        return nullptr;
    return &grid.rows[std::size_t(grid.lines[std::size_t(line - 1)].row)];
}

// ---- property lists

std::vector<int16_t> PRPbuildMemberList(int groupId, int ownerKind, int ownerClassKind)
{
    int flags = 0;
    auto in = [groupId](std::initializer_list<int> ids) {
        return std::find(ids.begin(), ids.end(), groupId) != ids.end();
    };
    if (in({68, 69, 70, 78, 81, 85}))
        flags = 5;
    else if (in({71, 72, 73, 87, 106, 146, 155, 156, 183, 211, 491, 653, 1010}))
        flags = 12;
    else if (groupId == 111)
        flags = 12 + (ownerKind == 24 || ownerKind == 9 ? 1 : 2);
    else if (groupId == 118)
        flags = ownerKind == 9 ? 13 : 14;
    else if (groupId == 151)
        flags = ownerKind == 91 ? 12 : (ownerKind == NOTkindClass && ownerClassKind == 12 ? 10 : 14);
    else if (groupId == 624)
        flags = 14;
    else if (groupId == 125)
        flags = ownerKind == 86 ? 4 : 13;
    else if (in({82,  107, 108, 109, 110, 112, 113, 115, 116, 119, 120, 123, 126, 147, 153,
                 157, 158, 184, 492, 581, 582, 801, 886, 954, 955}))
        flags = 13;
    else if (in({27, 159, 234, 319, 850, 857, 858, 859, 950, 951}))
        flags = 4;
    else if (groupId == 152)
        flags = ownerKind == 91 ? 8 : 10;
    else if (in({350, 354, 686, 687, 689, 735, 736, 737, 738}))
        flags = 8;
    else if (in({485, 587, 592}))
        flags = 9;
    else if (groupId == 532)
        flags = 6;
    else if (groupId == 981)
        flags = 20;
    else
        return {};
    std::vector<int16_t> out = {53, 50, 51, 52, 54, 42, 47};
    if (flags & 4)
        out.push_back(40);
    if (flags & 8)
        out.push_back(41);
    if (flags & 1)
        out.insert(out.end(), {44, 49});
    else if (flags & 2)
        out.insert(out.end(), {44, 46, 45, 49});
    else if (flags & 16)
        out.push_back(49);
    if (groupId == 350)
        out.push_back(620);
    return out;
}

std::vector<int16_t> PRPpropertyListOfField(fldbasic* field, int& objectClass)
{
    objectClass = field->inDesign() ? PRPclassDesign : PRPclassLive;
    // A component field shows its host's standard properties and its component's own.
    if (auto* host = dynamic_cast<extcomphost*>(field)) {
        std::vector<int16_t> ids = EXTFLDcomponentPropertyList(*host);
        while (!ids.empty() && ids.back() == 0)
            ids.pop_back();
        return ids;
    }
    // A design window shows its class's properties; a field in it those of window fields.
    if (fldwindesign* w = WINSTdesignOf(field); w && w == field) {
        objectClass = PRPclassDesign;
        return PROPclassKindList(CLASSREF::exists(w->cls) ? w->cls.library->getClassKind(w->cls.number) : 2);
    }
    const std::vector<int16_t>& own = PROPitemKindList(field->kind);
    return own.empty() ? PROPwindowFieldList() : own;
}

std::vector<int16_t> PRPpropertyListOfKind(notationitem* item, bool runtime)
{
    (void)runtime;
    if (!item)
        return {};
    switch (item->kind()) {
    case NOTkindClass: {
        auto* c = static_cast<APPFMTclassItem*>(item);
        return PROPclassKindList(c->classKind());
    }
    case NOTkindFileClass: return PROPclassKindList(1);
    case NOTkindWindowField:
    case NOTkindReportField: return PROPwindowFieldList();
    case NOTkindMenuLine:
    case NOTkindToolbarControl: return PROPitemKindList(1058);
    case NOTkindSchemaColumn:
    case NOTkindQueryColumn: return PROPcolumnList();
    default: return {};
    }
}

std::vector<int16_t> PRPpropertyListOfItem(notationitem* item, int& objectClass, bool runtime)
{
    objectClass = PRPclassNone;
    if (!item)
        return {};
    const int kind = item->kind();
    if (kind == NOTkindPlain && runtime) {
        notationitem* owner = item->parent();
        if (owner) {
            int classKind = 0;
            if (owner->kind() == NOTkindClass)
                classKind = static_cast<APPFMTclassItem*>(owner)->classKind();
            std::vector<int16_t> members = PRPbuildMemberList(item->id(), owner->kind(), classKind);
            if (!members.empty())
                return members;
        }
    }
    if (kind == NOTkindClass || kind == NOTkindLibrary || kind == NOTkindWindowField ||
        kind == NOTkindReportField || kind == NOTkindMenuLine || kind == NOTkindToolbarControl)
        objectClass = PRPclassDesign;
    return PRPpropertyListOfKind(item, runtime);
}
