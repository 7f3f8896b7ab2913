// The method list of the method editor: its group rows from the group table, the method rows of
// the shown group from the method table, selection counts and the in-place renaming of a method.
//
// The nodes are kept in display order: each group row followed by its method rows when they are
// filled. A method row's id is its row in the method table, so the list is refreshed after every
// change of that table.
#include <algorithm>
#include <cctype>

#include "core/ticks.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/methodeditor/medflags.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "windows/messageboxes.h"

namespace {

// The wide indentation applies when status icons are on or a listed group carries groupFlagWide.
// MEDfillGroups starts from one of these two values on each run, so the width can also shrink
// back.
constexpr int indentPlain = 8;
constexpr int indentWide = 18;
constexpr int32_t iconComponentEvents = 2106;
constexpr int32_t iconUnknown = 1799;
constexpr int32_t iconMenuGroup = 1812;
constexpr int kindMenu = 5;
constexpr uint32_t groupFlagWide = 1;
constexpr uint32_t groupFlagHidden = 2;


// Method rows are skipped because their ids overlap with group numbers: group 3 and the third
// method both have id 3. Gives a 0-based node index, -1 when the group has no row.
int groupNode(const methodeditor& e, int32_t group)
{
    for (size_t i = 0; i < e.tree.nodes.size(); ++i)
        if (!e.tree.nodes[i].child && e.tree.nodes[i].id == group)
            return int(i);
    return -1;
}

// The index just past a group node's method rows.
size_t childrenEnd(const methodeditor& e, size_t node)
{
    // Relies on display order: a group's method rows follow it without a gap. For a group that
    // isn't filled, the result is node + 1, an empty range.
    size_t end = node + 1;
    while (end < e.tree.nodes.size() && e.tree.nodes[end].child)
        ++end;
    return end;
}

bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a holds.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter for characters above 127: tolower is undefined for a negative
               // value other than EOF.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Kinds 1 to 13 index the table from 1, so kind 5 gives icons[4], 1703. A kind without an icon
// gives 0, unlike MEDfieldKindIcon, which falls back to iconUnknown.
int32_t MEDclassKindIcon(int kind)
{
    static const int32_t icons[] = {1702, 1704, 1707, 1708, 1703, 1706, 1709, 1705, 1700, 1701, 1712, 1716, 1710};
    if (kind >= 1 && kind <= 13)
        return icons[kind - 1];
    if (kind == 32)
        return 1718;
    if (kind == 33)
        return 1719;
    return 0;
}

int32_t MEDfieldKindIcon(int kind)
{
    // Each table covers one unbroken run of kinds and is indexed by kind minus the run's first:
    // kind 12 gives mid[1], 1810, and kind 70 gives controls[2], 303. A table and its range test
    // must change together.
    static const int32_t low[] = {1803, 1806, 1807, 1822, 1823, 1808, 1818, 1812, 1814, 1813};
    static const int32_t mid[] = {1815, 1810, 1821};
    static const int32_t high[] = {1834, 1802, 1811, 1833, 1849, 1817, 1809, 1835,
                                   1816, 1836, 1837, 1839, 1838, 1840, 1841, 1847};
    static const int32_t controls[] = {300, 301, 303, 304, 1818, 306, 305};
    int32_t icon = 0;
    if (kind >= 0 && kind <= 9)
        icon = low[kind];
    else if (kind >= 11 && kind <= 13)
        icon = mid[kind - 11];
    else if (kind >= 15 && kind <= 30)
        icon = high[kind - 15];
    else if (kind == 32)
        icon = 1860;
    else if (kind == 64)
        icon = 302;
    else if (kind >= 68 && kind <= 74)
        icon = controls[kind - 68];
    else if (kind == 80)
        icon = 1824;
    // Kinds in the gaps between the runs, such as 10, 14 and 31, leave icon at 0 and get
    // iconUnknown.
    return icon ? icon : iconUnknown;
}

// groupRow is a 0-based index into the group table, not a group number and not a 1-based list row.
int32_t MEDgroupIcon(const methodeditor& e, int groupRow)
{
    if (groupRow < 0 || size_t(groupRow) >= e.groupTable.size())
        return 0;
    if (e.groupTable[size_t(groupRow)].group == MEDgroupNone)
        return MEDclassKindIcon(e.classKind);
    if (e.classKind == kindMenu)
        return iconMenuGroup;
    // The kind of a field is the window layer's; without it a field group shows the unknown icon.
    return iconUnknown;
}

// Updates the group rows in place instead of rebuilding them, so selection and filled method rows
// survive a refresh. New groups are appended at the end, behind the last group's method rows.
void MEDfillGroups(methodeditor& e)
{
    methodtree& t = e.tree;
    t.indentation = e.methodStatusIcons ? indentWide : indentPlain;
    // Callers force a full rebuild by resetting cachedClass, as MEDgoTo does when the class
    // changes.
    if (!MEDsameClass(t.cachedClass, e.cls)) {
        t.nodes.clear();
        t.currentNode = -1;
        t.cachedClass = e.cls;
    }
    for (size_t i = 0; i < e.groupTable.size(); ++i) {
        const MEDgroupRow& g = e.groupTable[i];
        // Skipped before the wide test, so a hidden group has no influence on the indentation.
        if (g.flags & groupFlagHidden)
            continue;
        if (g.flags & groupFlagWide)
            t.indentation = indentWide;
        // A group that already has a row gets just its name refreshed; its icon, place and
        // selection stay.
        if (const int at = groupNode(e, g.group); at >= 0) {
            t.nodes[size_t(at)].text = g.name;
            continue;
        }
        MEDtreeNode node;
        node.text = g.name;
        node.id = g.group;
        node.icon = (g.flags & groupFlagWide) ? iconComponentEvents : MEDgroupIcon(e, int(i));
        node.inheritedColour = g.group > MEDgroupInheritedBase - 1;
        t.nodes.push_back(node);
    }
    // Groups the class no longer has go, with their method rows.
    for (size_t i = 0; i < t.nodes.size();) {
        const MEDtreeNode& n = t.nodes[i];
        // A method row counts as known here because it leaves together with its group row below.
        const bool known = n.child || std::any_of(e.groupTable.begin(), e.groupTable.end(),
                                                  [&](const MEDgroupRow& g) { return g.group == n.id; });
        if (known) {
            ++i;
            continue;
        }
        // i isn't advanced, since the next group slides into its place: a group at index 2 with
        // three method rows loses indexes 2 to 5, and the old index 6 becomes 2.
        t.nodes.erase(t.nodes.begin() + long(i), t.nodes.begin() + long(childrenEnd(e, i)));
        // Indexes behind the erased range have shifted, so the old current node can't be kept.
        // MEDrefreshMethodList sets it again from the current method.
        t.currentNode = -1;
    }
}

// Puts the method table's rows under the group's row. Without keep, a group that already has rows
// is left alone; with keep, they are rebuilt and the selection and current row carried over by
// method row number. Nothing happens when the group has no row, so MEDfillGroups must run first.
void MEDfillMethods(methodeditor& e, int16_t group, bool keep)
{
    methodtree& t = e.tree;
    // The list of MEDgroupOwn hangs under the row of group 0; MEDgoToSelectedNode uses the same
    // mapping.
    const int32_t treeGroup = group == MEDgroupOwn ? 0 : group;
    const int at = groupNode(e, treeGroup);
    if (at < 0)
        return;
    const size_t first = size_t(at) + 1, end = childrenEnd(e, size_t(at));
    if (end > first && !keep)
        return;
    int current = -1;
    std::vector<int32_t> selected;
    for (size_t i = first; i < end; ++i) {
        if (int(i) == t.currentNode)
            current = t.nodes[i].id;
        if (t.nodes[i].selected)
            selected.push_back(t.nodes[i].id);
    }
    // Only the shown group keeps method rows: the table holds that group's methods alone.
    for (size_t i = 0; i < t.nodes.size();)
        if (t.nodes[i].child)
            t.nodes.erase(t.nodes.begin() + long(i));
        else
            ++i;
    // Looked up again because erasing rows moves the groups behind them: with four method rows
    // under index 0, the next group moves from index 5 to 1.
    const int node = groupNode(e, treeGroup);
    std::vector<MEDtreeNode> rows;
    for (size_t i = 0; i < e.methodTable.size(); ++i) {
        MEDtreeNode n;
        n.text = e.methodTable[i].name;
        // Method rows count from 1, so 0 and -1 are free to mean "none".
        n.id = int32_t(i) + 1;
        n.child = true;
        n.group = treeGroup;
        n.inheritedColour = e.methodTable[i].inherited;
        n.colour = MEDmethodColour(e, n.id);
        n.statusIcon = MEDstatusIcon(e, n.id);
        n.selected = std::find(selected.begin(), selected.end(), n.id) != selected.end();
        rows.push_back(n);
    }
    t.nodes.insert(t.nodes.begin() + node + 1, rows.begin(), rows.end());
    t.currentNode = -1;
    // The remembered method may be gone from the table; then no node is current.
    if (current >= 1)
        if (const int row = MEDrowOfMethod(e, current); row >= 1)
            t.currentNode = row - 1;
}

// Groups come before methods because MEDfillMethods needs the group's row to insert behind.
void MEDrefreshMethodList(methodeditor& e)
{
    MEDfillGroups(e);
    MEDfillMethods(e, e.group, true);
    MEDrefreshMethodRows(e);
    if (e.currentMethod >= 1)
        if (const int row = MEDrowOfMethod(e, e.currentMethod); row >= 1)
            e.tree.currentNode = row - 1;
    // While the editor is still being constructed nothing is drawn; construct draws the lists
    // itself before it sets built.
    if (e.built)
        MEDdrawLists(e);
}

// Turns a method row into a list row, both counted from 1. With group rows at indexes 0 and 1 and
// the second one filled, method row 2 sits at index 3 and gives list row 4. 0 means it isn't
// listed.
int MEDrowOfMethod(const methodeditor& e, int methodRow)
{
    for (size_t i = 0; i < e.tree.nodes.size(); ++i)
        if (e.tree.nodes[i].child && e.tree.nodes[i].id == methodRow)
            return int(i) + 1;
    return 0;
}

// The pointer goes into the node vector, so it is valid only until rows are added or removed.
const MEDtreeNode* MEDnodeOfRow(const methodeditor& e, int listRow)
{
    return listRow >= 1 && size_t(listRow) <= e.tree.nodes.size() ? &e.tree.nodes[size_t(listRow - 1)] : nullptr;
}

bool MEDisMethodRowSelected(const methodeditor& e, int listRow)
{
    const MEDtreeNode* n = MEDnodeOfRow(e, listRow);
    return n && n->selected && n->child;
}

int MEDmethodOfRow(const methodeditor& e, int listRow)
{
    const MEDtreeNode* n = MEDnodeOfRow(e, listRow);
    return n && n->child ? n->id : -1;
}

int MEDsingleSelectedRow(const methodeditor& e)
{
    int found = 0;
    for (size_t i = 0; i < e.tree.nodes.size(); ++i)
        if (e.tree.nodes[i].selected) {
            if (found)
                return 0;
            found = int(i) + 1;
        }
    // Also covers the empty selection: row 0 has no node, so the result is 0, as it is for a lone
    // group row.
    return MEDisMethodRowSelected(e, found) ? found : 0;
}

bool MEDselectMethodRow(methodeditor& e, int methodRow)
{
    // The rows may not be filled yet, so one refill is tried. If the method is still missing, the
    // selection stays as it was.
    if (!MEDrowOfMethod(e, methodRow))
        MEDfillMethods(e, e.group, true);
    const int row = MEDrowOfMethod(e, methodRow);
    if (!row)
        return false;
    for (MEDtreeNode& n : e.tree.nodes)
        n.selected = false;
    e.tree.nodes[size_t(row - 1)].selected = true;
    e.tree.currentNode = row - 1;
    return true;
}

MEDselectionCounts MEDcountSelection(const methodeditor& e)
{
    MEDselectionCounts c;
    int32_t methodGroup = -1;
    for (size_t i = 0; i < e.tree.nodes.size(); ++i) {
        const MEDtreeNode& n = e.tree.nodes[i];
        if (!n.selected)
            continue;
        if (!n.child) {
            ++c.groups;
            c.lastGroupNode = int(i);
            continue;
        }
        ++c.methods;
        ++(n.inheritedColour ? c.inherited : c.own);
        if (methodGroup >= 0 && methodGroup != n.group)
            c.mixed = true;
        methodGroup = n.group;
        c.methodGroupNode = groupNode(e, n.group);
    }
    if (c.groups > 1)
        c.mixed = true;
    // A group row selected along with its own methods is not mixed; group 3 selected with methods
    // of group 5 is.
    if (c.groups == 1 && c.methods && e.tree.nodes[size_t(c.lastGroupNode)].id != methodGroup)
        c.mixed = true;
    return c;
}

// Returns the number of the message shown, or 0. 0 covers success as well as silent refusals, so
// it doesn't prove that the name changed.
int MEDrenameMethodRow(methodeditor& e, int listRow, const std::string& text)
{
    if (e.locked || FLDisDisabled(&e) || e.group == MEDgroupOwn)
        return 0;
    const int row = MEDmethodOfRow(e, listRow);
    int16_t item = 0, method = 0;
    // The lookup gives no values for an inherited method, so such a row can't be renamed here.
    if (row < 1 || !MEDgroupLookup(e, row, item, method))
        return 0;
    MEDmethodRow& r = e.methodTable[size_t(row - 1)];
    int error = 0;
    if (text.empty()) {
        // Only the last method may lose its name: that removes it.
        if (size_t(row) != e.methodTable.size()) {
            MSGokText(MEDtextEmptyName, true);
            return MEDtextEmptyName;
        }
        INSTFMT format(e.cls.library, e.cls.number, error);
        if (error || !MEDremoveMethod(e, row, format))
            return 0;
        MEDloadMethodTable(e, -1);
        // Selects the method before the removed one: removing row 4 selects row 3, removing row 1
        // passes -1.
        MEDselectMethod(e, row - 1 >= 1 ? row - 1 : -1, 1, 0);
        return 0;
    }
    if (text == r.name)
        return 0;
    // Names must differ by more than case, but a method may change the case of its own name.
    for (size_t i = 0; i < e.methodTable.size(); ++i)
        if (int(i) + 1 != row && sameIgnoringCase(e.methodTable[i].name, text) && !sameIgnoringCase(r.name, text)) {
            MSGokText(MEDtextNameTaken, true);
            return MEDtextNameTaken;
        }
    MEDstoreLines(e);
    INSTFMT format(e.cls.library, e.cls.number, error);
    if (error || !format.hasRecord())
        return 0;
    format.setPosition(item, method);
    if (format.setMethodName(MEDstr(text)) != 0)
        return 0;
    e.cls.library->setClassChanged(e.cls.number, true);
    // The refresh takes row texts from the method table without reloading it, so the new name has
    // to be there first.
    r.name = text;
    MEDrefreshMethodList(e);
    // The broadcast may make editors reload their method tables, so r must not be used after it.
    // The copy keeps the reference passed along independent of this editor's cls.
    const CLASSREF cls = e.cls;
    MEDbroadcastClassChange(cls, 1, method);
    return 0;
}

std::string MEDrowTextOf(const methodeditor& e, int listRow, bool forDrawing)
{
    if (listRow < 1 || size_t(listRow) > e.tree.nodes.size())
        return std::string();
    const MEDtreeNode& n = e.tree.nodes[size_t(listRow - 1)];
    // The plain name comes without the id; it is empty for a locked class and for the row being
    // edited.
    if (!forDrawing)
        return e.locked || e.tree.editedRow == listRow ? std::string() : n.text;
    if (!n.child || n.inheritedColour || !MEDshared().methodIds || size_t(n.id) > e.methodTable.size())
        return n.text;
    const MEDmethodRow& r = e.methodTable[size_t(n.id - 1)];
    int error = 0;
    INSTFMT format(r.cls.library, r.cls.number, error);
    if (error || !format.hasRecord())
        return n.text;
    return n.text + " (" + std::to_string(format.getMethodId(r.group, r.method)) + ")";
}

void MEDgoToSelectedNode(methodeditor& e)
{
    // Goes by the current node, not by the selected flags.
    if (e.tree.currentNode < 0 || size_t(e.tree.currentNode) >= e.tree.nodes.size())
        return;
    const MEDtreeNode& n = e.tree.nodes[size_t(e.tree.currentNode)];
    const int32_t group = n.child ? n.group : n.id;
    const int32_t shown = e.group == MEDgroupOwn ? 0 : e.group;
    // Moves only when the group differs from the shown one. Method -1 makes MEDgoTo choose the
    // first editable method, and the context instance is passed on unchanged.
    if (group != shown)
        MEDgoTo(e, e.cls.library, e.cls.number, int16_t(group), -1, 0, e.contextInstance, true, nullptr, false, true);
}
