// The notation browser's tree: making a node's children from its item, paths, the live check and
// the root; see notationtree.h.
#include "ide/notationbrowser/notationtree.h"

#include <algorithm>

#include "calc/valueref.h"
#include "core/strings.h"
#include "datafile/services.h"
#include "fields/field.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "platform/wndcursor.h"
#include "platform/wndpaint.h"
#include "windows/winfields.h"
#include "windows/winst.h"
#include "ide/notationbrowser/notationbrowser.h"
#include "ide/notationbrowser/notationfilter.h"
#include "library/openlibs.h"
#include "notation/childlists.h"
#include "notation/item.h"
#include "notation/params.h"
#include "notation/pathparser.h"
#include "values/fldval.h"

namespace {

// Ids of the notation used here: a member's name, the first and next member of a group, the id
// a kind's child list skips, the task variables (listed after every kind's own children), the
// property that leaves a member out, and the ids whose children are head nodes.
constexpr int treeIdName = 1, treeIdDescription = 2, treeIdFullName = 3, treeIdFirst = 42, treeIdNext = 47, treeIdSkipped = 257, treeIdAlwaysLast = 106,
              treeIdLeftOut = 37;
// The root, the open windows' group and a window's fields group.
constexpr int treeIdRoot = NBidRoot, treeIdInstanceWindows = 70, treeIdObjects = 151;
constexpr int treeHeadIds[] = {65, 76, 80, 83};
// A group that answers more members than this is cut off.
constexpr int treeMaxMembers = 5000;

std::string treeInternal(const strxxx& s)
{
    str255 t;
    t = s;
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

std::string treeIdText(int id)
{
    str255 t;
    NOTgetItemName(id, t);
    return treeInternal(t);
}

RECREF treeContext()
{
    RECREF ctx;
    ctx.init(APPlibFirst(false));
    return ctx;
}

void treeProperty(notationitem* item, int id, fldvalbuf& out)
{
    item->invoke(id, 0, 0, treeContext(), 127, 255, nullptr, NOTnoParams, out, false);
}

std::string treePropertyText(notationitem* item, int id)
{
    fldvalbuf value;
    treeProperty(item, id, value);
    str255 s;
    value.getChar(s);
    return treeInternal(s);
}

bool treeHoldsChild(uint16_t* children, int id)
{
    for (int k = 1; k <= NOTchildCount(children); ++k)
        if (NOTchildAt(children, k) == id)
            return true;
    return false;
}

// A group of its owner's members: an item of no kind of its own that lists them from $first.
// (Items of a kind, the root among them, may answer $first too; they are item nodes.)
bool treeIsGroup(notationitem* item)
{
    return item->kind() == NOTkindPlain && treeHoldsChild(item->children(), treeIdFirst);
}

}  // namespace

std::unique_ptr<notationitem> NBitemFromText(const std::string& path)
{
    if (path.empty() || path[0] != '$')
        return nullptr;
    notationitem* found = nullptr;
    int32_t stop = int32_t(path.size()), errorStart = 0, errorEnd = 0;
    const int error = NOTevaluateText(nullptr, found, treeContext(), STRtagInternal,
                                      reinterpret_cast<const uint8_t*>(path.data()), 0, stop, nullptr, errorStart,
                                      errorEnd, false);
    std::unique_ptr<notationitem> item(found);
    // A path read only in part, or not at all, names nothing.
    if (error != 0 || stop < int32_t(path.size()) || !item || item->isEmptyPlain())
        return nullptr;
    return item;
}

bool NBitemIsLive(notationitem* item)
{
    for (notationitem* it = item; it; it = it->parent()) {
        RECREF ctx;
        if (it->contextOf(ctx) == 2)
            return false;  // a library that was closed
        if (it->acceptsAnyChild()) {
            void* instance = nullptr;
            if (it->getObjectRef(&instance, nullptr, false) && !instance)
                return false;  // an object whose instance has gone
        }
    }
    return true;
}

// ---- the tree

notationtree::notationtree(const FLDCREATE* record, notationbrowser* owner) : fldtree(record), owner(owner) {}

notationtree::~notationtree() = default;

NBnode* notationtree::dataOf(const TREEnode* node)
{
    if (!node)
        return nullptr;
    auto it = nodes.find(node->serial);
    return it == nodes.end() ? nullptr : &it->second;
}

std::vector<std::string> notationtree::namesUpward(const TREEnode* node) const
{
    std::vector<std::string> names;
    for (const TREEnode* n = node; n; n = n->parent)
        names.push_back(n->text);
    return names;
}

std::string notationtree::plainPathOf(const TREEnode* node) const { return NBnodePath(namesUpward(node), true, false); }

std::string notationtree::pathOf(const TREEnode* node)
{
    const NBnode* d = dataOf(node);
    const bool group = d && d->group;
    return NBnodePath(namesUpward(node), d && d->item && NBitemIsLive(d->item.get()), group);
}

TREEnode* notationtree::addItemNode(TREEnode* parent, const std::string& text, std::unique_ptr<notationitem> item,
                                    int32_t group, int32_t head)
{
    TREEnode* node = addNode(text, 0, 0, false, parent, 0, nullptr, nullptr, true);
    if (!node)
        return nullptr;
    node->state |= TREEnExpandable;
    NBnode& d = nodes[node->serial];
    d.item = std::move(item);
    d.group = group;
    d.head = head;
    return node;
}

void notationtree::expand(TREEnode* node)
{
    NBnode* data = dataOf(node);
    if (!data || data->made || !data->item || !NBitemIsLive(data->item.get()))
        return;
    data->made = true;
    notationitem* item = data->item.get();
    const bool groupNode = data->group != 0;  // the map may grow while children are added
    const std::string path = plainPathOf(node);
    const char separator = char(NOTseparatorChar());
    struct waitcursor {
        waitcursor() { DMcursor(true); }
        ~waitcursor() { DMcursor(false); }
    } wait;
    if (groupNode) {
        fldvalbuf member;
        treeProperty(item, treeIdFirst, member);
        for (int n = 0; n < treeMaxMembers; ++n) {
            std::unique_ptr<notationitem> it(member.getItemRef(true, true));
            if (!it || it->isEmptyPlain())
                break;
            bool shown = true;
            if (n > 0) {
                fldvalbuf leftOut;
                treeProperty(it.get(), treeIdLeftOut, leftOut);
                shown = leftOut.getLong() == 0;
            }
            if (shown) {
                const std::string name = treePropertyText(it.get(), treeIdName);
                // The path evaluated again gives the item its place under the group's owner.
                std::unique_ptr<notationitem> child = NBitemFromText(path + separator + name);
                if (!name.empty())
                    addItemNode(node, name, child ? std::move(child) : std::move(it), 0, 0);
            }
            fldval* one[1] = {&member};
            fldvalbuf next;
            data = dataOf(node);
            if (!data)
                return;
            data->item->invoke(treeIdNext, 0, 0, treeContext(), 127, 255, one, -1, next, false);
            member.take(next);
        }
        return;
    }
    std::vector<int> ids;
    uint16_t* children = item->children();
    for (int k = 1; k <= NOTchildCount(children); ++k)
        ids.push_back(NOTchildAt(children, k));
    ids.push_back(treeIdAlwaysLast);
    for (int id : ids) {
        if (id <= 0 || id == treeIdSkipped || !NOTisChildAllowed(dataOf(node)->item.get(), id))
            continue;
        const std::string name = treeIdText(id);
        if (name.empty())
            continue;
        std::unique_ptr<notationitem> child = NBitemFromText(path + separator + name);
        if (!child)
            continue;
        const bool group = id == NBidVariableGroup || treeIsGroup(child.get());
        // A child without a kind is a property or method, not a node of the tree.
        if (!group && child->kind() == NOTkindPlain)
            continue;
        const bool head = std::find(std::begin(treeHeadIds), std::end(treeHeadIds), id) != std::end(treeHeadIds);
        addItemNode(node, name, std::move(child), group ? id : 0, head ? id : 0);
    }
}

bool notationtree::describe(FLDtipRequest& request)
{
    if (request.ready)
        return false;
    const int32_t row = lineAtPoint(qpoint{int16_t(request.x), int16_t(request.y)});
    TREEnode* node = nodeOfRow(row);
    const NBnode* d = dataOf(node);
    if (!d || !d->item)
        return false;
    const qrect r = textRect(row, node);
    if (request.x < r.left || request.x >= r.right)
        return false;
    // A group or head node is described by its id; an item by its own description.
    std::string text;
    if (d->group || d->head) {
        str255 t;
        NOTgetItemDescription(d->group ? d->group : d->head, t);
        text = treeInternal(t);
    } else {
        fldvalbuf value;
        treeProperty(d->item.get(), treeIdDescription, value);
        if (value.getItemRef(false, true))
            return false;  // an item reference is no description
        str255 t;
        value.getChar(t);
        text = treeInternal(t);
        if (text.empty()) {
            NOTgetItemDescription(d->item->id(), t);
            text = treeInternal(t);
        }
    }
    if (text.empty())
        return false;
    request.give(text, r.left, r.top, r.right, r.bottom, r.top + lineHeight);
    return true;
}

void notationtree::clearTree()
{
    clearAll();
    nodes.clear();
}

intptr_t notationtree::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == TREEmOwner && TREEnode::isValid(reinterpret_cast<void*>(lp))) {
        auto* node = reinterpret_cast<TREEnode*>(lp);
        switch (wp) {
        case TREEaskExpand: expand(node); return 1;
        case TREEaskCollapse: return 1;
        case TREEaskForget: nodes.erase(node->serial); break;
        default: break;
        }
    }
    if (message == FLDmTooltip && wp == FLDtipAsked && lp && win == FLDgetHwnd(this) && owner && owner->tooltips &&
        describe(*reinterpret_cast<FLDtipRequest*>(lp)))
        return 0;
    if (message == FLDmContextMenu && lp && owner) {
        const qpoint at = *reinterpret_cast<const qpoint*>(lp);
        const int32_t command = owner->trackMenu(at.x, at.y, FLDgetHwnd(this));
        if (command && owner)
            owner->command(command);
        return 1;
    }
    if ((message == NBmsgCommand || message == NBmsgEditStates || message == NBmsgEditCommand) && owner)
        return owner->eventProc(win, message, wp, lp, flag);
    return fldtree::eventProc(win, message, wp, lp, flag);
}

bool notationtree::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (!picking || !owner)
        return fldtree::mouseEvent(win, message, key, point, flag);
    switch (message) {
    case FLDmMouseMove: {
        fldvalbuf under;
        WNDsetCursorType(NBitemAtCursor(under) ? NBcursorOverItem : NBcursorPicking);
        return true;
    }
    case FLDmLeftUp: owner->endPick(true); return true;
    default: return true;  // the pick's own click goes nowhere else
    }
}

bool notationtree::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (picking && owner && message == FLDmKeyDown) {
        owner->endPick(false);
        return true;
    }
    return fldtree::keyEvent(win, message, key, flag);
}

void notationtree::currentLineChanged(int32_t now, int32_t before)
{
    fldtree::currentLineChanged(now, before);
    if (!owner)
        return;
    owner->setStatus(pathOf(currentNode()));
    if (now != before)
        owner->inspectCurrent(false);
}

void NBaddRootNode(notationtree& tree, const std::string& text, std::unique_ptr<notationitem> item, int32_t group)
{
    TREEnode* node = tree.addNode(text, 0, 0, false, nullptr, 0, nullptr, nullptr, false);
    if (!node)
        return;
    node->state |= TREEnExpandable;
    NBnode& d = tree.nodes[node->serial];
    d.item = std::move(item);
    d.group = group;
    FLDshowWindow(&tree, true);
    tree.setCurrentLine(1, true);
    if (tree.owner)
        tree.owner->setStatus(tree.pathOf(node));
}

void NBsetRoot(notationbrowser& browser, const std::string& path)
{
    if (!browser.tree)
        return;
    browser.tree->clearTree();
    std::string text = path;
    std::unique_ptr<notationitem> item = NBitemFromText(text);
    if (!item) {
        // The root read as a path carries the root's own children; a bare item of its id only
        // the common ones.
        text = treeIdText(NBidRoot);
        item = NBitemFromText(text);
        if (!item)
            item.reset(NOTnewPlainItem(NBidRoot));
    }
    // A path that ends at a group of its owner roots the tree at that group.
    const int32_t group = treeIsGroup(item.get()) ? item->id() : 0;
    NBaddRootNode(*browser.tree, text, std::move(item), group);
}

std::string NBitemPath(notationitem* item)
{
    // A field of a window instance: the path through the instance's name and its fields.
    if (auto* f = dynamic_cast<winfielditem*>(item); f && f->field()) {
        fldbasic* top = f->field();
        while (top->parent)
            top = top->parent;
        fldwininst* window = WINSTof(top);
        wininst* instance = window ? window->windowInstance() : nullptr;
        const std::string name = treePropertyText(item, treeIdName);
        if (instance && !name.empty() && f->field()->parent == top) {
            str255 t;
            instance->getName(t);
            const char separator = char(NOTseparatorChar());
            const std::string path = treeIdText(treeIdRoot) + separator + treeIdText(treeIdInstanceWindows) + separator +
                                     treeInternal(t) + separator + treeIdText(treeIdObjects) + separator + name;
            if (NBitemFromText(path))
                return path;
        }
    }
    // The item's own full name reaches from $root; the chain's text only from its first step.
    std::string path = treePropertyText(item, treeIdFullName);
    if (path.empty() || path[0] != '$') {
        fldvalbuf text;
        item->fullPath(treeContext(), text, false, false, true);
        str255 t;
        text.getChar(t);
        path = treeInternal(t);
    }
    return path;
}

bool NBitemAtCursor(fldval& out)
{
    fldvalbuf under;
    WINSTmouseInfo(treeContext(), 1, false, nullptr, under);
    std::unique_ptr<notationitem> item(under.getItemRef(true, true));
    if (!item || (item->kind() == NOTkindPlain && item->id() == NBidPlaceholder)) {
        NOTsetEmptyRef(out);
        return false;
    }
    out.setItemRef(item.release(), true);
    return true;
}
