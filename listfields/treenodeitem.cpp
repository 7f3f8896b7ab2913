// The node item of a tree list: see treenodeitem.h.
#include "listfields/treenodeitem.h"

#include <memory>
#include <new>

#include "core/byteorder.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/strings.h"
#include "fields/attributes.h"
#include "fields/field.h"
#include "fields/tree.h"
#include "library/instance.h"
#include "listfields/tree.h"
#include "notation/childlists.h"
#include "notation/instanceitem.h"
#include "notation/libraryitem.h"
#include "notation/item.h"
#include "notation/params.h"
#include "notation/tokenwriter.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/subwinfield.h"
#include "windows/winfields.h"
#include "windows/winnums.h"

namespace {

// The numbers by which callMethod receives a node's members. A new member needs its number here,
// in nodeChildren, and in the switches of request and, if it can be assigned, of assignNode.
enum : int {
    idText = 1,
    idPath = 3,
    idIdent = 25,
    idFindText = 40,
    idFindIdent = 41,
    idFirst = 42,
    idAdd = 44,
    idInsertBefore = 45,
    idInsertAfter = 46,
    idRemove = 49,
    idCount = 53,
    idIcon = 250,
    idSelected = 463,
    idSelectedToo = 507,
    idColour = 721,
    idRemoveAll = 755,
    idExpandable = 756,
    idParent = 762,
    idExpand = 763,
    idCollapse = 764,
    idExpanded = 765,
    idSerial = 766,
    idLevel = 768,
    idEditable = 474,
    idOpenImage = 571,
    idValues = 1008,
    idTag = 1032,
    idDisabled = 1033,
};

uint16_t* nodeChildren()
{
    // Static because the list is handed to the base class of each node item and so has to outlive
    // this call.
    static std::vector<uint16_t> store;
    return NOTownChildList(store, {1, 3, 40, 41, 250, 756, 721, 25, 755, 44, 49, 766, 762, 765, 763, 764, 768, 571,
                                   474, 42, 53, 45, 46, 1008, 1032, 1033, 463, 507});
}

std::string paramText(notationparams& params, int n)
{
    fldval v;
    // A missing parameter reads as empty text, so a caller cannot tell it from an empty one given.
    if (!params.get(n, v))
        return {};
    const unsigned char* data = nullptr;
    int32_t length = 0;
    v.getCharData(STRtagOs, data, length);
    // Copied by length into a string of its own, because v ends with this function.
    return data && length > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(length)) : std::string();
}

// A missing parameter reads as 0, the same as a 0 that was given.
int32_t paramLong(notationparams& params, int n)
{
    fldval v;
    return params.get(n, v) ? v.getLong() : 0;
}

void setText(fldval& result, const std::string& text)
{
    result.setCharData(STRtagOs, text.data(), int32_t(text.size()), 0);
}

// The 1 returned says that the member has been dealt with. When a helper here returns 0 instead,
// request passes it on and callMethod turns to the base class.
int answered(fldval& result, int32_t n)
{
    result.setLong(n);
    return 1;
}

void redraw(fldtree& tree) { tree.invalidateRect(nullptr); }
// Only the node's own line is drawn again for a change to the node alone.
void redrawNode(TREEnode& node) { node.tree->redrawNode(&node); }

// A state bit of a node read or assigned (1 sets it), redrawn when asked.
int stateBit(TREEnode* node, uint8_t bit, bool assign, bool redrawn, notationparams& params, fldval& result)
{
    // Reading without a node answers 0; assigning without one changes nothing but still counts as
    // done.
    if (!assign)
        return answered(result, node && (node->state & bit) ? 1 : 0);
    if (node) {
        // Only a value of exactly 1 sets the bit; 0, 2 or a missing parameter clears it.
        node->state = uint8_t(paramLong(params, 1) == 1 ? node->state | bit : node->state & ~bit);
        if (redrawn)
            redrawNode(*node);
    }
    return answered(result, 1);
}

// The parts of the node that are values: its column values (1008) and its tag (1032), read or assigned.
int nodeValue(int m1, bool assign, TREEnode* node, notationparams& params, fldval& result)
{
    if (m1 == idValues && assign) {
        fldval given;
        // The list still belongs to given and is only read here. If the parameter is not a list,
        // the node keeps the column values it had.
        qlist* list = node && params.get(1, given) ? given.getList(false, false, false) : nullptr;
        if (list) {
            fldval text;
            fldtree::rowToColumnText(*list, text);
            // The node needs data of its own, because text ends with this block.
            node->columnValues = std::make_unique<fldval>();
            node->columnValues->assign(text);
            node->columnValues->makeOwnCopy();
        }
        return answered(result, 1);
    }
    if (m1 == idValues) {
        // A node without column values returns 0, which leaves the answer to the base class; a
        // missing tag is answered below with a null value instead.
        if (!node || !node->columnValues)
            return 0;
        TREEvalueToList(node->columnValuesText(), result);
        return 1;
    }
    if (assign) {
        if (node) {
            fldval given;
            // A missing parameter still replaces the tag, with given as it was constructed.
            params.get(1, given);
            node->tagValue = std::make_unique<fldval>();
            node->tagValue->assign(given);
            node->tagValue->makeOwnCopy();
        }
        return answered(result, 1);
    }
    if (node && node->tagValue) {
        // The result gets its own copy, so that it does not depend on the tag, which a later
        // assignment replaces.
        result.assign(*node->tagValue);
        result.makeOwnCopy();
    } else {
        result.setNull(fftChar, 255);
    }
    return 1;
}

// Adds a child under node (44 at the end, 45 before and 46 after a reference child), or moves a
// node of the same tree there when the text parameter names one.
int addChild(int m1, notationparams& params, fldval& result, TREEnode* node)
{
    // Inserting takes the reference child as parameter 1, so the text moves to 2, with the ident
    // and the value after it at 3 and 4. Adding uses 1, 2 and 3.
    const int first = m1 == idAdd ? 1 : 2;
    int32_t position = 0;
    if (m1 != idAdd) {
        fldval ref;
        TREEnode* child = params.get(1, ref) && node ? fldtree::nodeOfValue(ref, node->tree) : nullptr;
        // Position 0 means the end, so a reference that is missing, or names no child of this
        // node, makes an insert append. With the reference at 2, inserting before asks for
        // position 2 and inserting after for 3.
        position = child ? node->indexOfChild(child) : 0;
        if (position && m1 == idInsertAfter)
            ++position;
    }
    if (!node)
        return answered(result, 0);
    fldtree& tree = *node->tree;
    fldval textValue;
    params.get(first, textValue);
    TREEnode* made = nullptr;
    // The type of the text parameter makes the choice: an item reference moves an existing node,
    // anything else is read as the text of a new one.
    if (textValue.type() == fftItemRef) {
        // Passing the tree makes a node of another tree come back as null, which is refused below
        // along with the node itself and its ancestors.
        TREEnode* moved = fldtree::nodeOfValue(textValue, &tree);
        // A node cannot become its own descendant.
        if (!moved || moved == node || moved->hasDescendant(node))
            return answered(result, 0);
        const bool wasExpanded = moved->expanded();
        // The next line still reads the text, ident and icon from moved, so this call has to leave
        // the node object alive. The expanded state is noted beforehand so that it can be put back
        // after the node is added.
        tree.removeNode(moved, true, true, false);
        made = tree.addNode(moved->text, moved->ident, moved->icon, false, node, position, nullptr, moved, true);
        if (wasExpanded) {
            // Cleared first so that TREEexpandLine starts from a collapsed node and opens its
            // line. A node with no row on show only gets its flag back.
            made->state &= uint8_t(~TREEnExpanded);
            if (const int32_t row = tree.rowOfNode(made))
                TREEexpandLine(tree, row, true);
            else
                made->state |= TREEnExpanded;
        }
    } else {
        fldval value;
        // Kept apart from the value itself, so that a value not given is passed to addNode as null
        // and not as an empty value.
        const bool hasValue = params.get(first + 2, value);
        made = tree.addNode(paramText(params, first), paramLong(params, first + 1), 0, tree.newNodeEditable, node,
                            position, hasValue ? &value : nullptr, nullptr, true);
    }
    TREEsetNodeResult(result, made);
    // The number of lines may have changed, so the scroll range is set before the whole tree is
    // redrawn.
    tree.setScrollRange(true);
    redraw(tree);
    return 1;
}

// The instance of the window or subwindow that holds a tree field, or null.
appinst* holderInstance(fldtree& tree)
{
    // The cast gives null both for no container and for one of another kind, so callers need only
    // test the instance.
    auto* holder = dynamic_cast<subwin*>(FLDgetContainer(&tree, false, false));
    return holder ? holder->liveInstance() : nullptr;
}

// The full name of a node: its tree field's full name, then the texts of the node and its
// parents, top first, each after the name separator. 0 when the field is in no window instance
// (the base answers then).
int nodePath(TREEnode* node, notationparams& params, fldval& result)
{
    // Without a node the call counts as answered and the result is left as it was.
    if (!node)
        return 1;
    fldtree& tree = *node->tree;
    fldbasic* window = FLDgetEnclosingWindow(&tree, true);
    appinst* instance = window ? holderInstance(tree) : nullptr;
    if (!instance)
        return 0;
    // The field as a member of its instance's fields, so that its full name starts at the root.
    notationitem* fields = NOTnewPlainItem(WINgroupFields, INSTnewItemRef(instance, nullptr, 0));
    std::unique_ptr<notationitem> field(fields ? new fielditem(&tree, fields, 0) : nullptr);
    if (!field)
        return 1;
    // The field's full name is written into result first, then read back from it and lengthened
    // with the node texts.
    field->fullPath(NOTcallContext(params), result, true, true, true);
    const unsigned char* chars = nullptr;
    int32_t length = 0;
    result.getCharData(STRtagOs, chars, length);
    if (!chars || length <= 0)
        return 1;
    // Copied out because setText writes over result, the value these characters were read from.
    std::string whole(reinterpret_cast<const char*>(chars), size_t(length));
    std::string names;
    // Climbs from the node upwards, putting each text in front of those gathered so far and a
    // separator before each node that has a parent. For c under b under a, with a at the top,
    // names goes from .c to .b.c to a.b.c (with a dot as separator). An empty text ends the climb.
    for (TREEnode* n = node; n && !n->text.empty(); n = n->parent) {
        names.insert(0, n->text);
        if (n->parent)
            names.insert(names.begin(), char(LOCchars.nameSeparator));
    }
    if (names.empty())
        return 1;
    whole += char(LOCchars.nameSeparator);
    whole += names;
    setText(result, whole);
    return 1;
}

// Expands (or collapses) a node: its row when it is shown, else only its flag.
void toggle(TREEnode& node, bool expand)
{
    // A row of 0 means the node has no line on show, so there is nothing on screen to open or
    // close.
    fldtree& tree = *node.tree;
    if (const int32_t row = tree.rowOfNode(&node)) {
        TREEexpandLine(tree, row, expand);
    } else {
        node.state = uint8_t(expand ? node.state | TREEnExpanded : node.state & ~TREEnExpanded);
    }
}

// An assignment to a node (none: taken and ignored).
int assignNode(int m1, TREEnode* node, notationparams& params, fldval& result)
{
    // Each case returns 1 even when the node has gone, so the assignment does not go on to the
    // base class. Only an unknown member returns 0.
    switch (m1) {
    case idText:
        if (node) {
            // Cut to 255 bytes, and an absent parameter empties the text.
            node->text = paramText(params, 1).substr(0, 255);
            redrawNode(*node);
        }
        return answered(result, 1);
    case idIdent:
        if (node)
            node->ident = paramLong(params, 1);
        return answered(result, 1);
    case idIcon:
        // Assigning the icon the node already has skips the redraw.
        if (node && node->icon != paramLong(params, 1)) {
            node->icon = paramLong(params, 1);
            redrawNode(*node);
        }
        return answered(result, 1);
    case idColour:
        if (node) {
            node->colour = uint32_t(paramLong(params, 1));
            redrawNode(*node);
        }
        return answered(result, 1);
    // Like the other state bits, this is set only by a value of exactly 1. The line is not redrawn
    // here.
    case idExpandable:
        if (node)
            node->state = uint8_t(paramLong(params, 1) == 1 ? node->state | TREEnExpandable
                                                           : node->state & ~TREEnExpandable);
        return answered(result, 1);
    case idSelected:
    case idSelectedToo:
        // Selects the node's row whatever the value.
        if (node)
            if (const int32_t row = node->tree->rowOfNode(node))
                node->tree->selectLine(row, true);
        return answered(result, 1);
    case idEditable: return stateBit(node, TREEnEditable, true, false, params, result);
    case idOpenImage: return stateBit(node, TREEnOpenImage, true, true, params, result);
    case idValues:
    case idTag: return nodeValue(m1, true, node, params, result);
    case idDisabled: {
        // Any value but 0 disables the node, unlike the state bits, which want exactly 1. The flag
        // lives in extra, not in state, and the line is redrawn only when it changes.
        const bool on = paramLong(params, 1) != 0;
        if (node && bool(node->extra & TREExDisabled) != on) {
            node->extra = uint8_t(on ? node->extra | TREExDisabled : node->extra & ~TREExDisabled);
            redrawNode(*node);
        }
        return answered(result, 1);
    }
    default: return 0;
    }
}

}  // namespace

// The item keeps the tree with its serial and the node's serial, not a pointer to the node,
// because a value can hold the item longer than the node lasts. liveNode finds the node again for
// each use.
treenodeitem::treenodeitem(TREEnode* node, int16_t id, uint32_t* serialOut)
    : notationitem(TREEnodeItemKind, nullptr, id, nodeChildren(), serialOut)
{
    // The validity test comes before node->tree is read, so a pointer to a node that has gone is
    // not followed.
    if (node && TREEnode::isValid(node) && node->tree) {
        tree_ = node->tree;
        treeSerial_ = FLDserialOf(tree_);
        nodeSerial_ = node->serial;
    }
}

treenodeitem::~treenodeitem()
{
    stamp_ = 0;
    forget();
}

namespace {

// These tell ERRoutOfMemory which of the two allocations failed.
constexpr int nodeItemLine = 1685, nodeDuplicateLine = 1027;

// The nothrow form of new gives null instead of throwing, so the failure is reported here, in one
// place for both allocations.
treenodeitem* nodeItemOrFatal(treenodeitem* item, int line)
{
    if (!item)
        ERRoutOfMemory("DMNOTE7", line);
    return item;
}

}  // namespace

treenodeitem* NOTnewTreeNodeItem(const RECREF&, TREEnode* node, int16_t id)
{
    return nodeItemOrFatal(new (std::nothrow) treenodeitem(node, id), nodeItemLine);
}

bool NOTisTreeNodeItem(const notationitem* item)
{
    // The cast also gives null for a null item, so callers may pass one.
    auto* node = dynamic_cast<const treenodeitem*>(item);
    return node && node->stamped();
}

// The serial is checked along with the pointer, because a new field may come to lie at the address
// of a deleted one.
fldtree* treenodeitem::liveTree() const { return tree_ && FLDisSame(tree_, treeSerial_) ? tree_ : nullptr; }

// Looks the node up by serial on each call, so callers should ask again and not keep the pointer
// across changes to the tree. A failed look-up forgets the node for good, and later calls then end
// at the tree test.
TREEnode* treenodeitem::liveNode()
{
    fldtree* tree = liveTree();
    TREEnode* node = tree && nodeSerial_ ? tree->findNodeBySerial(nodeSerial_) : nullptr;
    if (!node)
        forget();
    return node;
}

void treenodeitem::forget()
{
    tree_ = nullptr;
    treeSerial_ = 0;
    nodeSerial_ = 0;
}

notationitem* treenodeitem::duplicate(uint32_t* serialOut)
{
    // Built from the live node, so duplicating an item whose node has gone gives an item without a
    // node.
    auto* d = nodeItemOrFatal(new (std::nothrow) treenodeitem(liveNode(), id(), serialOut), nodeDuplicateLine);
    giveFlagsTo(*d);
    return d;
}

// A node item stands in stored notation for its node by the serials of its window instance and
// tree field and the node's creation number, so that reading it back in the same window finds
// the node again (TREEnodeItemFromStored).
bool treenodeitem::writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    // Only an item for the node itself (id 0) with a live node in a window instance gets this
    // form. Anything else is written as the base class does it.
    TREEnode* node = id() == 0 ? liveNode() : nullptr;
    appinst* instance = node ? holderInstance(*node->tree) : nullptr;
    if (!instance)
        return notationitem::writeTokens(ctx, capacity, buffer, used);
    // Three numbers of four bytes each: the instance at 0, the field at 4, the node at 8. High
    // byte first keeps the stored form the same on any machine; serial 258 becomes 0, 0, 1, 2.
    uint8_t data[12];
    BYTEputLongBE(instance->serial, data);
    BYTEputLongBE(FLDserialOf(node->tree), data + 4);
    BYTEputLongBE(node->serial, data + 8);
    return NOTputToken(capacity, buffer, used, NOTtokenTreeNode, data, int32_t(sizeof data), implicit(), byValue());
}

bool treenodeitem::isSameItem(const RECREF&, notationitem* other)
{
    auto* o = dynamic_cast<treenodeitem*>(other);
    // Compares the nodes the two items stand for now, so two separate items made for one node are
    // the same. The member number is not looked at.
    return o && o->liveNode() == liveNode();
}

// The order matters: the bare item answers with a reference to its node, a member behind the
// parent goes to the parent, then request tries the node's own members, and what is left goes to
// the base class.
int treenodeitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    TREEnode* node = liveNode();
    if (m1 == 0 && m3 == 0) {
        TREEsetNodeResult(result, node);
        return 1;
    }
    // A member after the parent node is the parent's own ($parentnode.$name is the parent's name).
    if (m1 == idParent && m2 != 0 && NOTfollowsReference(m2)) {
        fldval parent;
        // A top node, or a node that has gone, gives a null reference here, and that is what
        // NOTcallReferred receives.
        TREEsetNodeResult(parent, node ? node->parent : nullptr);
        return NOTcallReferred(parent, m2, m3, params, result);
    }
    // A call with a third part set skips request, because the members there take only a member and
    // an operation.
    if (m3 == 0 && request(m1, m2, params, result, node))
        return 1;
    return notationitem::callMethod(m1, m2, m3, params, result);
}

// Works in three stages: whether a member can be assigned, the assignment itself, and then reads
// and method calls together in the last switch. It returns 0 for anything the base class should
// answer.
int treenodeitem::request(int m1, int m2, notationparams& params, fldval& result, TREEnode* node)
{
    if (m2 == FLDopCanAssign) {
        switch (m1) {
        case idText: case idIdent: case idIcon: case idSelected: case idSelectedToo: case idColour:
        case idExpandable: case idEditable: case idOpenImage: case idValues: case idTag: case idDisabled:
            return answered(result, 1);
        // The level is refused outright; other members not listed above are left to the base
        // class.
        case idLevel: return answered(result, 0);
        default: return 0;
        }
    }
    if (m2 == FLDopAssign)
        return assignNode(m1, node, params, result);
    // Past this point the operation is a plain get, except that the two find members are let
    // through with any other operation but 2.
    if (m2 != FLDopGet && !(m2 != 2 && (m1 == idFindText || m1 == idFindIdent)))
        return 0;
    switch (m1) {
    case idText:
        if (node)
            setText(result, node->text);
        // Without a node the text is left to the base class, while the ident, count and icon are
        // answered with 0.
        return node ? 1 : 0;
    case idIdent: return answered(result, node ? node->ident : 0);
    case idPath: return nodePath(node, params, result);
    case idFindText:
        // A search that finds nothing still counts as answered, with a null reference as its
        // result.
        TREEsetNodeResult(result, node ? node->tree->findNodeByText(node, paramText(params, 1), false, false) : nullptr);
        return 1;
    case idFindIdent:
        TREEsetNodeResult(result, node ? node->tree->findNodeByIdent(node, paramLong(params, 1), false) : nullptr);
        return 1;
    case idFirst:
        if (!node || !node->firstChild())
            return 0;
        TREEsetNodeResult(result, node->firstChild());
        return 1;
    case idAdd:
    case idInsertBefore:
    case idInsertAfter: return addChild(m1, params, result, node);
    case idRemove: {
        fldval ref;
        // The node to remove is named by the parameter; it is not the node the call was made on.
        TREEnode* gone = params.get(1, ref) ? fldtree::nodeOfValue(ref) : nullptr;
        // The node itself and its ancestors are refused, because removing one of them would take
        // away the node that is still used below.
        if (node && gone && gone != node && !gone->hasDescendant(node)) {
            // The tree is taken from gone beforehand, since gone must not be touched once it has
            // been removed.
            fldtree& tree = *gone->tree;
            tree.removeNode(gone, false, true, paramLong(params, 2) != 0);
            // Makes the item held by ref drop the removed node at once, without waiting for its
            // next look-up to fail.
            TREEforgetNodeOfValue(ref);
        }
        if (node) {
            node->tree->setScrollRange(true);
            redraw(*node->tree);
        }
        return answered(result, 1);
    }
    case idCount: return answered(result, node ? node->childCount() : 0);
    case idIcon: return answered(result, node ? node->icon : 0);
    case idSelected:
    case idSelectedToo: {
        // Selection belongs to a row, so a node with no row on show answers 0.
        const int32_t row = node ? node->tree->rowOfNode(node) : 0;
        return answered(result, row && node->tree->isLineSelected(row) ? 1 : 0);
    }
    case idColour: return answered(result, node ? int32_t(node->colour) : 0);
    case idRemoveAll:
        if (node) {
            node->tree->deleteChildren(node);
            redraw(*node->tree);
        }
        return answered(result, 1);
    case idExpandable: return answered(result, node && (node->state & TREEnExpandable) ? 1 : 0);
    case idParent:
        if (!node || !node->parent)
            return answered(result, 0);
        TREEsetNodeResult(result, node->parent);
        return 1;
    case idExpand:
    case idCollapse:
        // Expanding a node already expanded, or collapsing one already collapsed, changes nothing
        // and is passed on to the base class.
        if (!node || node->expanded() == (m1 == idExpand))
            return 0;
        toggle(*node, m1 == idExpand);
        return 1;
    case idExpanded: return answered(result, node && node->expanded() ? 1 : 0);
    case idSerial: return answered(result, node ? int32_t(node->serial) : 0);
    case idLevel: return answered(result, node ? node->level : 0);
    case idEditable: return stateBit(node, TREEnEditable, false, false, params, result);
    case idOpenImage: return stateBit(node, TREEnOpenImage, false, false, params, result);
    case idValues:
    case idTag: return nodeValue(m1, false, node, params, result);
    case idDisabled:
        if (!node)
            return 0;
        NOTsetBool(result, node->extra & TREExDisabled);
        return 1;
    default: return 0;
    }
}

// Makes a new item on each call; a null node sets a null reference.
void TREEsetNodeResult(fldval& result, TREEnode* node)
{
    result.setItemRef(node ? NOTnewTreeNodeItem(RECREF{}, node, 0) : nullptr, true);
}

TREEnode* fldtree::nodeOfValue(fldval& value, const fldtree* tree)
{
    // The type is tested first, as the value can be anything a caller passed.
    if (value.type() != fftItemRef)
        return nullptr;
    notationitem* held = value.getItemRef(false, true);
    auto* item = NOTisTreeNodeItem(held) ? static_cast<treenodeitem*>(held) : nullptr;
    TREEnode* node = item ? item->liveNode() : nullptr;
    // With no tree given, a node of any tree will do; otherwise a node of another tree counts as
    // none.
    return node && (!tree || node->tree == tree) ? node : nullptr;
}

// Other types, and references to other kinds of item, are left alone.
void TREEforgetNodeOfValue(fldval& value)
{
    if (value.type() != fftItemRef)
        return;
    if (auto* item = dynamic_cast<treenodeitem*>(value.getItemRef(false, true)))
        item->forget();
}

namespace {

// The field with a serial at or below a field, subwindows included; null for none.
fldbasic* fieldOfSerial(fldbasic* field, uint32_t serial)
{
    // Depth first: the field itself, then each child with all that lies below it. The field must
    // not be null, since its children are read from it.
    if (FLDserialOf(field) == serial)
        return field;
    for (fldbasic* c = field->firstChild; c; c = c->nextSibling)
        if (fldbasic* found = fieldOfSerial(c, serial))
            return found;
    return nullptr;
}

}  // namespace

// The reverse of writeTokens: it takes the three serials stored there and gives an item for the
// node, or null when a part can no longer be found.
notationitem* TREEnodeItemFromStored(uint32_t instanceSerial, uint32_t fieldSerial, uint32_t nodeNumber)
{
    appinst* instance = INSTfindBySerial(instanceSerial);
    // A serial of 0 stands for none, so it is refused before any window is searched.
    if (!instance || !fieldSerial || !nodeNumber)
        return nullptr;
    xwnd* window = nullptr;
    // Starting from null, each call moves window on to the next one, until there are no more.
    while (XWNDnextWindow(window)) {
        fldbasic* root = window->rootField;
        fldbasic* found = FLDisField(root) ? fieldOfSerial(root, fieldSerial) : nullptr;
        if (!found)
            continue;
        // The first field with the serial settles the search: if it is not a tree, sits in another
        // instance or lacks the node, the answer is null and no further window is tried.
        auto* tree = dynamic_cast<fldtree*>(found);
        TREEnode* node = tree && holderInstance(*tree) == instance ? tree->findNodeBySerial(nodeNumber) : nullptr;
        return node ? NOTnewTreeNodeItem(RECREF{}, node, 0) : nullptr;
    }
    return nullptr;
}
