// ide/classbrowser/fieldlist: the field list window of class design (see fieldlist.h). The tree's nodes carry
// what they stand for in a side table by node serial, so a node that goes takes nothing with it
// and a field that went is found out through the registry, never by reading it.
#include "ide/classbrowser/fieldlist.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/config.h"
#include "core/keys.h"
#include "core/strings.h"
#include "core/texts.h"
#include "fields/attributes.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/names.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/treedialog.h"
#include "library/libfile.h"
#include "library/classref.h"
#include "listfields/tabpane.h"
#include "library/idetable.h"
#include "notation/classitem.h"
#include "print/printapi.h"
#include "print/textprint.h"
#include "os/input.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/windesign.h"
#include "windows/windesignmove.h"
#include "windows/windesignsel.h"

namespace {

// The one list window of the program, or null. openList sets it once the window has opened and the
// destructor clears it; the pointer itself owns nothing.
wndfieldlist*& windowList()
{
    static wndfieldlist* list = nullptr;
    return list;
}


// An escape is always 11 characters: the escape character, the code, eight hex digits and "#".
// Code 3 with 32 gives the digits 00000020. The length is passed explicitly, so a code of 0 would
// not cut the string short.
std::string escape(int code, uint32_t number)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "\x1b%c%08X#", char(code), number);
    return std::string(buf, 11);
}

bool isDesignKind(const fldwindesign* w)
{
    return w && (w->kind == WNDFLdesignWindow || w->kind == WNDFLdesignForm);
}

// The list showing this design window, or null.
wndfieldlist* listOf(const fldwindesign* window)
{
    // The comparison goes through design(), so a window that has gone never matches, even if its
    // address is still stored.
    wndfieldlist* list = WNDFLwindowList();
    return list && window && list->design() == window ? list : nullptr;
}

// Fields of the kinds that get nodes of their own elsewhere (menus, toolbars) are left out here.
bool takesFieldNode(const fldbasic* f)
{
    return f->isClassField() && f->kind != WNDFLkindMenuBar && f->kind != WNDFLkindToolbarTop &&
           f->kind != WNDFLkindToolbarOther;
}

// A field on a page of a tab or paged pane is shown first: each such page becomes current, the
// outermost first.
void showPagesOf(fldbasic* field, fldwindesign* w)
{
    // The walk up from the field collects the innermost pane first, hence the reversed loop below.
    std::vector<fldbasic*> panes;
    for (fldbasic* at = field->parent; at && at != w; at = at->parent)
        if ((at->kind == FLDkindTabPane || at->kind == FLDkindPagedPane) && TPANEof(at))
            panes.push_back(at);
    for (auto it = panes.rbegin(); it != panes.rend(); ++it) {
        fldtpane* pane = TPANEof(*it);
        // A tab of 0 means the pane has no page for the field. A page already current is not
        // selected again.
        const int tab = pane ? pane->fieldTab(field) : 0;
        if (tab > 0 && tab != pane->currentAbsolute())
            pane->selectTab(tab, nullptr);
    }
}

std::string titleOf(const fldwindesign* w)
{
    if (!w)
        return REStext(WNDFLtextTitle);
    str255 name;
    CLASSREF::fullName(w->cls, name);
    return REStext(WNDFLtextTitleOf) + " " +
           std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
}

void setTitle(wndfieldlist& list)
{
    if (xwnd* o = list.getWindowObject()) {
        const std::string t = titleOf(list.design());
        str255 s;
        // A str255 holds 255 characters at most, so a longer title is cut.
        s.set(t.data(), int(std::min<size_t>(t.size(), 255)), STRtagInternal);
        XWNDsetTitle(o, s);
    }
}

// Builds the tree of the attached design window (none: an empty tree).
void buildTree(wndfieldlist& list)
{
    // Clears everything first, so it serves for a first build, a rebuild and a detach alike. The
    // root must exist before the field nodes, which hang under it, and it is described after them.
    wndfieldtree& t = *list.tree;
    t.clearTree();
    fldwindesign* w = list.design();
    if (!w)
        return;
    str255 name;
    CLASSREF::fullName(w->cls, name);
    const std::string text(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
    // Full mode only for a class derived from its kind's root class.
    if (!CLASSREF::isDerivedFromKindRoot(w->cls))
        t.mode &= uint8_t(~WNDFLmodeFull);
    int32_t icon = w->isRemoteFormDesign() ? WNDFLiconFormClass : WNDFLiconWindowClass;
    if (!(t.mode & WNDFLmodeFull))
        icon = MEDclassKindIcon(w->cls.library ? w->cls.library->getClassKind(w->cls.number) : 0);
    t.root = t.addNode(text, 0, icon, false, nullptr, 1, nullptr, nullptr, false);
    if (!t.root)
        return;
    // The root's record has no field, so fieldOf gives null for it. Code that takes a node must
    // test for the root before it treats a null field as one that has gone.
    t.nodes[t.root->serial] = WNDFLnode{nullptr, 0, 0, WNDFLnodeSelectable};
    t.addFieldNodes(w, t.root);
    if (!t.root->expanded())
        t.toggleRow(t.rowOfNode(t.root), true);
    t.describe(t.root);
    // The range, the current line and the redraw follow once the whole tree stands.
    t.setScrollRange(true);
    t.setListCurrentLine(1);
    t.invalidateRect(nullptr);
}

}  // namespace

// ---- the tree

wndfieldtree::wndfieldtree(const FLDCREATE* record, wndfieldlist* o) : fldtree(record), owner(o) {}

// While the list is frozen the request is only noted; WNDFLfreeze works the range out when it
// thaws the list, so a run of field changes costs one calculation.
void wndfieldtree::setScrollRange(bool redraw)
{
    if (mode & WNDFLmodeFrozen) {
        rangePending = true;
        return;
    }
    rangePending = false;
    fldtree::setScrollRange(redraw);
}

bool wndfieldtree::scroll(os::Win win, uint32_t message, int code, int32_t position, bool report)
{
    // The range may be out of date while frozen, so scrolling is refused until the thaw.
    if (mode & WNDFLmodeFrozen)
        return false;
    return fldtree::scroll(win, message, code, position, report);
}

bool wndfieldtree::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    fldwindesign* w = owner ? owner->design() : nullptr;
    // Backspace in the tree is handed to the design window, as if it had been pressed there.
    // Without a live design window it stays with the tree.
    if (w && message == FLDmKeyDown && key.isVirtual() && key.getVChar() == VCHbackspace)
        return FLDMODdesignKey(w, message, key);
    return fldtree::keyEvent(win, message, key, flag);
}

// The nodes, their side table and the root pointer go together: a record left behind would answer
// for a serial with no node, and the root would point at a deleted one.
void wndfieldtree::clearTree()
{
    clearAll();
    nodes.clear();
    root = nullptr;
}

// The pointer reaches into the side table, so it must not be kept across clearTree or
// removeFieldNode.
WNDFLnode* wndfieldtree::dataOf(const TREEnode* node)
{
    if (!node)
        return nullptr;
    auto it = nodes.find(node->serial);
    return it == nodes.end() ? nullptr : &it->second;
}

// Gives the field only while it is still the one recorded. The serial is checked along with the
// address, because a new field may be created where an old one was; the old field is never read.
fldbasic* wndfieldtree::fieldOf(const TREEnode* node) const
{
    if (!node)
        return nullptr;
    auto it = nodes.find(node->serial);
    if (it == nodes.end() || !it->second.field || !FLDisSame(it->second.field, it->second.serial))
        return nullptr;
    return it->second.field;
}

// Null and the design window itself both stand for the root, so callers that mean a field must
// test for null beforehand. Other fields are searched for one by one, and a field no longer
// registered is not found.
TREEnode* wndfieldtree::nodeOf(const fldbasic* field) const
{
    if (!field || (owner && field == owner->design()))
        return root;
    for (const auto& [serial, data] : nodes)
        if (data.field == field && FLDisSame(field, data.serial))
            return findNodeBySerial(serial);
    return nullptr;
}

// Adds the whole branch below a container, calling itself for each field added. A field whose node
// could not be made is skipped together with its children.
void wndfieldtree::addFieldNodes(fldbasic* container, TREEnode* under)
{
    std::vector<fldbasic*> fields;
    for (fldbasic* f = container->firstChild; f; f = f->nextSibling)
        if (takesFieldNode(f))
            fields.push_back(f);
    // Nodes follow the field numbers, not the order of the child chain. The stable sort keeps
    // chain order between equal numbers.
    std::stable_sort(fields.begin(), fields.end(), [](fldbasic* a, fldbasic* b) { return a->number < b->number; });
    for (fldbasic* f : fields) {
        TREEnode* node = addNode(WNDFLnodeText(f, mode), f->ident, 0, false, under, under->childCount() + 1, nullptr,
                                 nullptr, false);
        if (!node)
            continue;
        nodes[node->serial] = WNDFLnode{f, FLDserialOf(f), 0, WNDFLnodeSelectable};
        describe(node);
        addFieldNodes(f, node);
    }
}

// Adds one field and its children to a tree already built. A field that has a node gets that node
// back, so calling twice makes no duplicate; a field whose parent has no node is left out and
// gives null.
TREEnode* wndfieldtree::addFieldNode(fldbasic* field)
{
    if (!field || !takesFieldNode(field) || nodeOf(field) != nullptr)
        return nodeOf(field);
    TREEnode* under = nodeOf(field->parent);
    if (!under)
        return nullptr;
    // Its place among the field nodes: after every sibling of a smaller field number.
    int32_t position = 1;
    // Runs through all the children and keeps the last match. With siblings numbered 1, 3 and 5, a
    // field 4 matches at n = 1 and n = 2 and goes to position 3. An equal number also counts, so
    // the new node follows it.
    for (int32_t n = 1; n <= under->childCount(); ++n) {
        const fldbasic* f = fieldOf(under->childAt(n));
        if (f && f->number <= field->number)
            position = n + 1;
    }
    TREEnode* node =
        addNode(WNDFLnodeText(field, mode), field->ident, 0, false, under, position, nullptr, nullptr, false);
    if (!node)
        return nullptr;
    nodes[node->serial] = WNDFLnode{field, FLDserialOf(field), 0, WNDFLnodeSelectable};
    describe(node);
    addFieldNodes(field, node);
    return node;
}

void wndfieldtree::removeFieldNode(TREEnode* node)
{
    if (!node || node == root)
        return;
    // The serials are collected while the nodes still exist, since the branch cannot be walked
    // once it is removed. The walk ends at the first node outside the branch.
    std::vector<uint32_t> going;
    for (TREEnode* at = node; at; at = at->nextNode(true)) {
        if (at != node && !node->hasDescendant(at))
            break;
        going.push_back(at->serial);
    }
    removeNode(node, false, true, false);
    // Without this the side table would keep records for nodes that have gone, and the loops over
    // it would go on looking them up.
    for (uint32_t s : going)
        nodes.erase(s);
}

// Brings one node in line with the design: its text, its selected flag and its row. The root
// counts as selected exactly when no field is, so a change to any field's selection can alter the
// root as well. The root's text is left as buildTree set it.
void wndfieldtree::describe(TREEnode* node)
{
    WNDFLnode* data = dataOf(node);
    if (!data)
        return;
    bool selected = false;
    if (node == root) {
        fldwindesign* w = owner ? owner->design() : nullptr;
        selected = w && FLDMODcountSelected(w) == 0;
    } else if (fldbasic* f = fieldOf(node)) {
        node->text = WNDFLnodeText(f, mode);
        selected = FLDMODisSelected(f);
    }
    // Only the selected bit changes; the selectable bit that WNDFLselectNode asks for is kept.
    data->flags = uint8_t(selected ? data->flags | WNDFLnodeSelected : data->flags & ~WNDFLnodeSelected);
    // Row 0 means the node has no row at the moment, so there is no line to mark; the flag is
    // still kept up to date.
    if (const int32_t row = rowOfNode(node))
        selectLine(row, selected);
    redrawNode(node);
}

// ---- the window

wndfieldlist::wndfieldlist(const FLDCREATE* record) : fldDialogWindow(record) {}

wndfieldlist::~wndfieldlist()
{
    // A list whose opening failed was never registered, so it must not clear the pointer of
    // another.
    if (windowList() == this)
        windowList() = nullptr;
}

// Everything reaches the design window through here. Once the window has gone the answer is null,
// even if nobody called WNDFLdetach.
fldwindesign* wndfieldlist::design() const
{
    return attached && FLDisSame(attached, attachedSerial) ? attached : nullptr;
}

void wndfieldlist::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    if (child == tree && event.code == FLDevClick) {
        // Shift and Control do the same here: either one adds to the selection or takes from it,
        // with no range from one row to another.
        const bool extend = (os::keyState(os::vk::shift) & 0x8000) || (os::keyState(os::vk::control) & 0x8000);
        WNDFLselectNode(tree->nodeOfRow(tree->listCurrentLine()), extend);
        return;
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

wndfieldlist* WNDFLwindowList() { return windowList(); }

int32_t WNDFLtypeIcon(const fldbasic* field)
{
    if (!field)
        return 0;
    // These two kinds have icons of their own and are settled before the kind is turned into a
    // field type.
    if (field->kind == WNDFLkindStatusBar)
        return WNDFLiconStatusBar;
    if (field->kind == WNDFLkindReportField)
        return WNDFLiconReportField;
    const int type = FLDkindToType(field->kind);
    return type >= 0 && type <= WNDFLlastFieldType ? MEDfieldKindIcon(type) : 0;
}

// The text holds its escapes inline, so it must be made again when the field or the icon mode
// changes; describe does that.
std::string WNDFLnodeText(const fldbasic* field, uint8_t mode)
{
    if (!field)
        return std::string();
    std::string name;
    if (field->kind == WNDFLkindStatusBar)
        name = REStext(WNDFLtextStatusBar);
    else if (field->parent)
        name = FLDgetName(field->parent, const_cast<fldbasic*>(field));
    // A field without a name, or without a parent to ask for one, shows its ident instead.
    if (name.empty())
        name = std::to_string(field->ident);
    if (field->updateFlags & FLDuInherited)
        name += " " + escape(WNDFLescapeMark, uint32_t(WNDFLiconInherited));
    // Each escape goes in at the very beginning: the icon escape ends up first.
    if (mode & WNDFLmodeIcons) {
        // For a field "Name" the result is the code 9 escape with the icon, the code 3 escape with
        // 32, then "Name".
        name = escape(3, 32) + name;
        name = escape(9, uint32_t(WNDFLtypeIcon(field))) + name;
    }
    return name;
}

namespace {

wndfieldlist* openList()
{
    if (wndfieldlist* list = windowList())
        return list;
    FLDCREATE rec;
    auto* root = new wndfieldlist(&rec);
    // The template's field 1 gives the tree's place.
    xwnd* o = IDEopenTreeDialog<wndfieldtree>(root, WNDFLwindowTemplate, WNDFLkindWindowList, WNDFLtreeField,
                                              qrect{0, 0, 200, 300});
    if (!o)
        return nullptr;
    wndfieldtree* tree = root->tree;
    // With nothing stored yet the list starts without icons and in full mode.
    int32_t icons = 0, full = WNDFLmodeFull;
    CFGget(WNDFLsettingsWindowList, WNDFLkeyIcons, icons, 0);
    CFGget(WNDFLsettingsWindowList, WNDFLkeyFullMode, full, 1);
    tree->mode = uint8_t((icons ? WNDFLmodeIcons : 0) | (full ? WNDFLmodeFull : 0));
    CFGrect stored;
    CFGgetRect(WNDFLsettingsWindowList, stored);
    // An empty or reversed rectangle counts as not stored, and the window stays where it opened.
    if (stored.right > stored.left && stored.bottom > stored.top) {
        const qrect r{stored.left, stored.top, stored.right, stored.bottom};
        XWNDsetRect(o, &r);
    }
    // Registered only after the window has opened, so a failure leaves the pointer null and the
    // next call can try again.
    windowList() = root;
    setTitle(*root);
    XWNDshow(o, 1);
    return root;
}

}  // namespace

// With open set it makes the list if needed and brings it to the front; otherwise it only moves a
// list already open to the window. Windows that are not designs leave the list as it is.
void WNDFLattach(fldwindesign* window, bool open)
{
    if (window && !isDesignKind(window))
        return;
    wndfieldlist* list = windowList();
    if (!list && open)
        list = openList();
    if (!list)
        return;
    // The same window attached again costs no rebuild, so the tree keeps its state. A new list has
    // nothing attached yet and is titled and built even for a null window.
    if (list->design() != window || !list->attachedFlag) {
        list->attached = window;
        // Taken while the window is alive; design() compares it later to tell whether the window
        // still is.
        list->attachedSerial = FLDserialOf(window);
        list->attachedFlag = window != nullptr;
        setTitle(*list);
        buildTree(*list);
    }
    if (open)
        if (xwnd* o = list->getWindowObject())
            XWNDbringToFront(o, 1, 0);
}

// Must be called while the window is still registered, because listOf recognises only a live one.
// A list that shows another window is left alone.
void WNDFLdetach(fldwindesign* window)
{
    wndfieldlist* list = listOf(window);
    if (!list)
        return;
    list->attached = nullptr;
    list->attachedSerial = 0;
    setTitle(*list);
    buildTree(*list);
}

void WNDFLfieldChanged(fldwindesign* window, fldbasic* field)
{
    wndfieldlist* list = listOf(window);
    if (!list)
        return;
    // A field without a node yet is added instead, so a change can arrive before the field was
    // reported as added.
    if (TREEnode* node = list->tree->nodeOf(field))
        list->tree->describe(node);
    else
        list->tree->addFieldNode(field);
}

void WNDFLfieldAdded(fldwindesign* window, fldbasic* field)
{
    if (wndfieldlist* list = listOf(window))
        list->tree->addFieldNode(field);
}

// The field must still be registered, or nodeOf does not find its node and nothing is removed.
void WNDFLfieldRemoved(fldwindesign* window, fldbasic* field)
{
    wndfieldlist* list = listOf(window);
    if (!list || !field)
        return;
    TREEnode* node = list->tree->nodeOf(field);
    // The root stands for the design window, so a call that resolves to it removes nothing.
    if (node != list->tree->root)
        list->tree->removeFieldNode(node);
}

// The old branch goes and a new one is built, which finds the new parent and position. The nodes
// get new serials, so node pointers kept from before are no longer good.
void WNDFLfieldMoved(fldwindesign* window, fldbasic* field)
{
    WNDFLfieldRemoved(window, field);
    WNDFLfieldAdded(window, field);
}

void WNDFLfieldShown(fldwindesign* window, bool add, fldbasic* field)
{
    if (add)
        WNDFLfieldAdded(window, field);
    else
        WNDFLfieldRemoved(window, field);
}

// Compares library and class number, so a change to another class, a superclass included, leaves
// the tree as it is.
void WNDFLclassChanged(const CLASSREF& cls)
{
    wndfieldlist* list = windowList();
    fldwindesign* w = list ? list->design() : nullptr;
    if (!w || w->cls.library != cls.library || w->cls.number != cls.number)
        return;
    setTitle(*list);
    buildTree(*list);
}

void WNDFLfreeze(fldwindesign* window, bool flag)
{
    wndfieldlist* list = listOf(window);
    if (!list)
        return;
    wndfieldtree& t = *list->tree;
    if (flag) {
        t.mode |= WNDFLmodeFrozen;
        return;
    }
    // A list that was not frozen has kept its range up to date, so only a real thaw works it out
    // again.
    const bool was = t.mode & WNDFLmodeFrozen;
    t.mode &= uint8_t(~WNDFLmodeFrozen);
    if (was)
        t.setScrollRange(true);
}

// Unlike WNDFLfieldChanged this takes no window and adds no node: a field outside the attached
// design is ignored.
void WNDFLobjectChanged(fldbasic* field)
{
    wndfieldlist* list = windowList();
    fldwindesign* w = list ? list->design() : nullptr;
    if (!w || !field)
        return;
    TREEnode* node = list->tree->nodeOf(field);
    if (!node)
        return;
    list->tree->describe(node);
    // The root's selected state depends on the number of selected fields, so it may have changed
    // along with this one.
    if (node != list->tree->root)
        list->tree->describe(list->tree->root);
}

// The tree never marks the row itself: it changes the selection in the design window, and describe
// carries the result back to the nodes.
void WNDFLselectNode(TREEnode* node, bool extend)
{
    wndfieldlist* list = windowList();
    fldwindesign* w = list ? list->design() : nullptr;
    if (!w || !node || !TREEnode::isValid(node) || node->tree != list->tree)
        return;
    wndfieldtree& t = *list->tree;
    WNDFLnode* data = t.dataOf(node);
    if (!data || !(data->flags & WNDFLnodeSelectable))
        return;
    // Clearing the selection is what selects the root, as describe sees it.
    if (node == t.root) {
        FLDMODselectAll(w, w, false, false);
        FLDMODupdateWindow(w);
        return;
    }
    fldbasic* f = t.fieldOf(node);
    if (!f)
        return;
    // Read before the selection is cleared, because a change reported through
    // WNDFLdesignSelectionChanged rewrites this flag.
    const bool wasSelected = data->flags & WNDFLnodeSelected;
    showPagesOf(f, w);
    if (!extend)
        FLDMODselectAll(w, w, false, false);
    // The node clicked is toggled, with or without extend; extend only spares the other fields.
    FLDMODsend(f, wasSelected ? FLDMODdeselect : FLDMODselect, extend ? 1 : 0);
    FLDMODupdateWindow(w);
}

namespace {

void addPrintLines(const TREEnode* node, std::vector<std::string>& out)
{
    if (!node)
        return;
    // The root and level 1 get no indent; a node at level 3 has depth 2 and is indented by twice
    // WNDFLprintIndent.
    const uint32_t depth = node->level > 1 ? uint32_t(node->level - 1) : 0;
    out.push_back((depth ? escape(3, depth * WNDFLprintIndent) : std::string()) + node->text);
    for (int32_t n = 1; n <= node->childCount(); ++n)
        addPrintLines(node->childAt(n), out);
}

// The properties of the current node's object: the field's, or the class's for the root.
void askForProperties(wndfieldlist& list)
{
    // The root sends a class item and no field, other nodes a field and no class item, and the
    // flag tells the receiver which it is. A node whose field has gone sends nothing.
    wndfieldtree& t = *list.tree;
    fldwindesign* w = list.design();
    TREEnode* node = t.nodeOfRow(t.listCurrentLine());
    if (!w || !node)
        return;
    const bool isRoot = node == t.root;
    fldbasic* field = isRoot ? nullptr : t.fieldOf(node);
    if (!isRoot && !field)
        return;
    std::unique_ptr<APPFMTclassItem> classItem;
    if (isRoot)
        classItem = std::make_unique<APPFMTclassItem>(w->cls.library, w->cls.number,
                                                      w->cls.library->getClassKind(w->cls.number), nullptr, 0);
    fldvalbuf rootFlag;
    rootFlag.setBool(isRoot ? fvbYes : fvbNo, 0);
    BASEsendIdeEvent(WNDFLeventModifyField, nullptr, field, classItem.get(), &rootFlag, nullptr, nullptr, nullptr,
                     WNDFLideReceiver);
}

// The methods of the current node's object: the field's line of the class, or, for the root,
// the class's methods.
void openMethods(wndfieldlist& list)
{
    wndfieldtree& t = *list.tree;
    fldwindesign* w = list.design();
    TREEnode* node = t.nodeOfRow(t.listCurrentLine());
    // The class may have been deleted while its design window is still there, so it is checked
    // before either editor is asked for.
    if (!w || !node || !CLASSREF::exists(w->cls))
        return;
    if (fldbasic* field = node == t.root ? nullptr : t.fieldOf(node)) {
        WINSTopenFieldMethods(*w, field);
        return;
    }
    MEDopenClass(w->cls.library, w->cls.number, nullptr);
}

}  // namespace

std::vector<std::string> WNDFLprintLines()
{
    std::vector<std::string> out;
    if (wndfieldlist* list = windowList())
        addPrintLines(list->tree->root, out);
    return out;
}

int WNDFLprint()
{
    wndfieldlist* list = windowList();
    if (!list)
        return 0;
    // The lines are copied out before printing begins, so later changes to the tree do not reach
    // them.
    const std::vector<std::string> lines = WNDFLprintLines();
    int error = 0;
    auto* printer = new pritextobj(str255(REStext(WNDFLtextPrintTitle).c_str(), STRtagInternal), error, false, true);
    if ((error = printer->openMade(error)) != 0)
        return error;
    std::string subtitle = REStext(WNDFLtextPrintSubtitle);
    if (const size_t dollar = subtitle.find('$'); dollar != std::string::npos && list->tree->root)
        subtitle.replace(dollar, 1, list->tree->root->text);
    printer->setSubtitle(str255(subtitle.c_str(), STRtagInternal));
    printer->setColumns(std::string(), "1:P100", true);
    for (const std::string& line : lines) {
        if (error)
            break;
        error = printer->printCellText(str255(line.c_str(), STRtagInternal), 0, false);
        printer->newLine();
    }
    // Reached after a failed line too, so the printer is closed either way. The line's error goes
    // in and the final one comes out; the printer is not used again.
    error = printer->closeDeleting(error);
    if (error)
        PRIreportError(error);
    return error;
}

// True means the command was taken, even if it found nothing to act on; false, also when no list
// is open, leaves it to others.
bool WNDFLcommand(int command)
{
    wndfieldlist* list = windowList();
    if (!list)
        return false;
    wndfieldtree& t = *list->tree;
    switch (command) {
    case WNDFLcmdSaveSettings:
        CFGsetValue(list->settingsSection, WNDFLkeyIcons, (t.mode & WNDFLmodeIcons) ? 1 : 0);
        CFGsetValue(list->settingsSection, WNDFLkeyFullMode, (t.mode & WNDFLmodeFull) ? 1 : 0);
        if (xwnd* o = list->getWindowObject()) {
            qrect r;
            XWNDgetWindowRect(o, r);
            CFGsetRect(list->settingsSection, CFGrect{r.left, r.top, r.right, r.bottom});
        }
        CFGsave();
        return true;
    case WNDFLcmdExpandAll: t.expandAll(true); return true;
    case WNDFLcmdIcons:
        t.mode ^= WNDFLmodeIcons;
        // Icons are part of each node's text, so changing the mode means describing each node
        // again; the tree's shape stays.
        for (auto& [serial, data] : t.nodes)
            if (TREEnode* node = t.findNodeBySerial(serial))
                t.describe(node);
        t.invalidateRect(nullptr);
        return true;
    case WNDFLcmdFullMode:
        t.mode ^= WNDFLmodeFull;
        // buildTree takes the full mode bit away again when the class is not derived from its
        // kind's root class, so the command has no lasting effect there.
        buildTree(*list);
        return true;
    case WNDFLcmdProperties: askForProperties(*list); return true;
    case WNDFLcmdPrint: WNDFLprint(); return true;
    case WNDFLcmdMethods: openMethods(*list); return true;
    default: return false;
    }
}

void WNDFLclose()
{
    wndfieldlist* list = windowList();
    if (!list)
        return;
    if (xwnd* o = list->getWindowObject())
        XWNDclose(o, 1, 0);
}

// ---- the services of the window layer

void WNDFLshowFieldTree(void* window) { WNDFLattach(WINSTdesignOf(window), true); }

void WNDFLdesignActivated(void* window)
{
    // A window that is no design is ignored, so the list keeps the last design while other windows
    // are active.
    if (fldwindesign* w = WINSTdesignOf(window))
        WNDFLattach(w, false);
}

void WNDFLdesignClosing(void* window) { WNDFLdetach(WINSTdesignOf(window)); }

void WNDFLdesignRebuilt(void* window)
{
    // The list is rebuilt only if it shows this very window; the test comes first because
    // WNDFLclassChanged matches by class alone.
    if (fldwindesign* w = WINSTdesignOf(window))
        if (listOf(w))
            WNDFLclassChanged(w->cls);
}

void WNDFLdesignFieldAdded(void* window, void* field)
{
    WNDFLfieldAdded(WINSTdesignOf(window), static_cast<fldbasic*>(field));
}

void WNDFLdesignFieldGoing(void* window, void* field)
{
    WNDFLfieldRemoved(WINSTdesignOf(window), static_cast<fldbasic*>(field));
}

// Any number of fields may have changed, so each node is described again, the root included.
// describe alters records but adds and removes none, which keeps the loop over the side table
// valid.
void WNDFLdesignSelectionChanged(void* window)
{
    wndfieldlist* list = listOf(WINSTdesignOf(window));
    if (!list)
        return;
    for (auto& [serial, data] : list->tree->nodes)
        if (TREEnode* node = list->tree->findNodeBySerial(serial))
            list->tree->describe(node);
}

void WNDFLdesignFieldChanged(void* field) { WNDFLobjectChanged(static_cast<fldbasic*>(field)); }
