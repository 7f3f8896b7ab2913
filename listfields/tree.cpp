// The tree list's nodes and structure: see tree.h.
#include "listfields/tree.h"

#include <algorithm>
#include <cctype>

#include "core/registry.h"
#include "core/strings.h"
#include "os/scrollbar.h"
#include "rows/qlist.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "values/fldval.h"

namespace {

constexpr uint32_t nodeTag = REGtag("NODE");

std::string upper(std::string s)
{
    // toupper is undefined for negative values other than EOF, so bytes above 127 are made
    // unsigned first where char is signed. The change goes byte by byte.
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The result is brought to -1, 0 or 1, as the string's compare promises no more than a sign.
// Sorting in insertChild and the text search share this order.
int compareTexts(const std::string& a, const std::string& b, bool ignoreCase)
{
    const int order = ignoreCase ? upper(a).compare(upper(b)) : a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// A null pointer or a length of zero or less gives the empty string, so callers need not tell a
// missing text from an empty one.
std::string charText(fldval& v)
{
    const unsigned char* data = nullptr;
    int32_t length = 0;
    v.getCharData(STRtagOs, data, length);
    return data && length > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(length)) : std::string();
}

}  // namespace

// ---- nodes

TREEnode::TREEnode(fldtree* owner, const std::string& t, int32_t id, int32_t iconId, bool expandable,
                   const fldval* values)
    : tree(owner), ident(id), icon(iconId), text(t.substr(0, 255))
{
    state = expandable ? TREEnExpandable : 0;
    if (values) {
        columnValues = std::make_unique<fldval>();
        columnValues->assign(*values);
        columnValues->makeOwnCopy();
    }
    // The registry entry is what lets isValid recognise this node later; the destructor takes it
    // out again.
    REGenter(this, nodeTag, 0);
}

// Neither the node's row nor its entry in the parent's child list is taken away here. Whoever
// deletes a node removes both first, as removeNode and clearAll do, or the lists would keep a
// dangling pointer.
TREEnode::~TREEnode()
{
    // The forget message goes out first, while the node and its children are still whole, and only
    // if the tree has a window. Each child sends its own when it is deleted below.
    if (tree && FLDgetHwnd(tree))
        tree->eventProc(FLDgetHwnd(tree), TREEmOwner, TREEaskForget, reinterpret_cast<intptr_t>(this), 0);
    deleteChildren();
    REGleave(this);
    tag = 0;
}

bool TREEnode::isValid(const void* pointer)
{
    // The order matters: the registry compares the address without reading through it, and the tag
    // is read only once the node is known to be live.
    return pointer && REGisLive(pointer, nodeTag) && static_cast<const TREEnode*>(pointer)->tag == TREEtag;
}

// Positions count from 1. Anything out of range gives null, which is how firstChild and lastChild
// answer for a node without children.
TREEnode* TREEnode::childAt(int32_t n) const
{
    return n >= 1 && n <= childCount() ? children[size_t(n - 1)] : nullptr;
}

// Answers the position from 1, or 0 when the node is not a direct child.
int32_t TREEnode::indexOfChild(const TREEnode* node) const
{
    for (int32_t n = childCount(); n >= 1; --n)
        if (children[size_t(n - 1)] == node)
            return n;
    return 0;
}

// A top-level node has no ancestor and gets null, not itself.
TREEnode* TREEnode::rootAncestor() const
{
    if (!parent)
        return nullptr;
    TREEnode* n = parent;
    while (n->parent)
        n = n->parent;
    return n;
}

// Searches the whole subtree, collapsed parts included. The node it is called on does not count as
// its own descendant.
bool TREEnode::hasDescendant(const TREEnode* node) const
{
    for (const TREEnode* c : children)
        if (c == node || c->hasDescendant(node))
            return true;
    return false;
}

// This changes only the child list; attachNode sets the child's parent and level and gives it a
// row. While the tree sorts its children, the position passed in is ignored. With "a" and "c"
// present, "b" stops at "c", gets position 2 and lands between them.
void TREEnode::insertChild(TREEnode* child, int32_t position)
{
    if (tree && tree->sortChildren) {
        // An equal text goes before the child that has it.
        position = 0;
        for (int32_t n = 1; n <= childCount(); ++n)
            if (compareTexts(children[size_t(n - 1)]->text, child->text, tree->sortIgnoresCase) >= 0) {
                position = n;
                break;
            }
    }
    // A position names the child to insert before, so with three children 3 puts the new one
    // before the last, while 4 or 0 appends it. A sorted insert that found no place also arrives
    // here with 0.
    if (position < 1 || position > childCount())
        children.push_back(child);
    else
        children.insert(children.begin() + (position - 1), child);
}

// With keep the node is only unlinked and the caller becomes its owner; otherwise it is deleted
// with its subtree. A node that is not a child here is left alone.
void TREEnode::removeChild(TREEnode* child, bool keep)
{
    const int32_t n = indexOfChild(child);
    if (!n)
        return;
    children.erase(children.begin() + (n - 1));
    if (!keep)
        delete child;
}

void TREEnode::deleteChildren()
{
    while (!children.empty()) {
        TREEnode* last = children.back();
        // The entry leaves the list before its node dies, so whatever the forget message sets off
        // finds no half-destroyed child in it.
        children.pop_back();
        delete last;
    }
}

// The node's own level must be right beforehand, as each generation is counted from the one above
// it.
void TREEnode::setSubtreeLevels()
{
    for (TREEnode* c : children) {
        c->level = int16_t(level + 1);
        c->setSubtreeLevels();
    }
}

// The caller sets the starting value of most, and it is only ever raised. Without recursive just
// the direct children are looked at.
void TREEnode::maxLevel(bool recursive, int16_t& most) const
{
    for (const TREEnode* c : children) {
        most = std::max(most, c->level);
        if (recursive)
            c->maxLevel(true, most);
    }
}

TREEnode* TREEnode::nextNode(bool enter) const
{
    if (enter && !children.empty())
        return children.front();
    // Top-level nodes are in no child list; their order is that of their rows, so the tree has to
    // answer.
    if (!parent)
        return tree ? tree->topLevelSibling(this, true) : nullptr;
    if (const int32_t at = parent->indexOfChild(this); at < parent->childCount())
        return parent->childAt(at + 1);
    return enter ? parent->nextAfter() : nullptr;
}

// The node before is the previous sibling itself, even when that sibling has a subtree of its own.
TREEnode* TREEnode::prevNode(bool toParent) const
{
    if (!parent)
        return tree ? tree->topLevelSibling(this, false) : nullptr;
    if (const int32_t at = parent->indexOfChild(this); at > 1)
        return parent->childAt(at - 1);
    return toParent ? parent : nullptr;
}

// Climbs until the node or one of its ancestors has a later sibling. For the last child of A,
// where B follows A at the top level, the first step finds no sibling, the second reaches A and
// the answer is B.
TREEnode* TREEnode::nextAfter() const
{
    for (const TREEnode* n = this; n; n = n->parent) {
        if (!n->parent)
            return tree ? tree->topLevelSibling(n, true) : nullptr;
        if (const int32_t at = n->parent->indexOfChild(n); at < n->parent->childCount())
            return n->parent->childAt(at + 1);
    }
    return nullptr;
}

std::string TREEnode::columnValuesText() const { return columnValues ? charText(*columnValues) : std::string(); }

// Skips n - 1 tabs and cuts at the next one. For "a", "b" and "c" joined by tabs and n = 2, start
// becomes 2 and the tab found at 3 ends the part, giving "b". An n below 1 reads the first part.
std::string TREEnode::columnText(int32_t n) const
{
    const std::string all = columnValuesText();
    size_t start = 0;
    for (int32_t part = 1; part < n; ++part) {
        const size_t tab = all.find('\t', start);
        if (tab == std::string::npos)
            return {};
        start = tab + 1;
    }
    const size_t end = all.find('\t', start);
    return all.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The whole text is split, changed and joined again, so the other columns keep their values.
// Setting column 3 to "x" where only "a" is stored pads the parts to three and gives "a", an empty
// part and "x".
void TREEnode::setColumnText(const std::string& value, int32_t n)
{
    if (n < 1)
        return;
    std::vector<std::string> parts;
    const std::string all = columnValuesText();
    size_t start = 0;
    // An empty text still yields one empty part, so parts has at least one entry after the loop.
    for (;;) {
        const size_t tab = all.find('\t', start);
        parts.push_back(all.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    if (int32_t(parts.size()) < n)
        parts.resize(size_t(n));
    parts[size_t(n - 1)] = value;
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i)
        joined += (i ? "\t" : "") + parts[i];
    if (!columnValues)
        columnValues = std::make_unique<fldval>();
    columnValues->setCharData(STRtagOs, joined.data(), int32_t(joined.size()), 0);
}

// ---- the tree field

fldtree::fldtree(const FLDCREATE* record) : fldlist(record)
{
    kind = FLDkindTree;
    textIndent = 6;
}

fldtree::~fldtree()
{
    // The editor refers to a node, so it is closed before the nodes are deleted. The rows are
    // plain pointers, which is why clearAll has to delete the nodes explicitly.
    endEdit();
    clearAll();
}

fldtree* TREEasTree(fldbasic* field) { return dynamic_cast<fldtree*>(field); }

namespace {

// The serial is kept beside the pointer because the tree may be destroyed in the meantime; the
// pointer is handed out only while FLDisSame still matches the two.
struct designlistsource {
    fldtree* tree = nullptr;
    uint32_t serial = 0;
};
designlistsource& designListSource()
{
    static designlistsource s;
    return s;
}

}  // namespace

fldtree* TREEdesignListSource()
{
    const designlistsource& s = designListSource();
    return s.tree && FLDisSame(s.tree, s.serial) ? s.tree : nullptr;
}

void TREErememberDesignListSource(fldtree* tree) { designListSource() = designlistsource{tree, FLDserialOf(tree)}; }

void fldtree::setDefaults()
{
    // The base's defaults may overwrite both values, so they are saved before the call and put
    // back when the field record has already supplied them.
    const int32_t margin = textIndent, spacing = extraSpacing;
    fldlist::setDefaults();
    if (settingsRead) {
        textIndent = margin;
        extraSpacing = spacing;
        return;
    }
    textIndent = TREEdefaultMargin;
    indent = TREEdefaultIndent;
    extraSpacing = 0;
}

// A nonzero answer means agreement. The call can run the owner's methods, which may change the
// rows or destroy the tree, so toggleRow checks the serial again after it.
bool fldtree::askOwner(uintptr_t code, TREEnode* node)
{
    return eventProc(FLDgetHwnd(this), TREEmOwner, code, reinterpret_cast<intptr_t>(node), 0) != 0;
}

// ---- rows

TREEnode* fldtree::nodeOfRow(int32_t row) const
{
    return row >= 1 && row <= int32_t(rows.size()) ? rows[size_t(row - 1)] : nullptr;
}

std::string fldtree::getLineText(int32_t n)
{
    const TREEnode* node = nodeOfRow(n);
    return node ? node->text : std::string();
}

std::string fldtree::getSearchText(int32_t n) { return getLineText(n); }

// Row 0 stands for no current row, and it is the only value left when the list is empty.
void fldtree::setListCurrentLine(int32_t n) { rowCurrent = std::clamp(n, 0, listLineCount()); }

bool fldtree::isLineSelected(int32_t n)
{
    return n >= 1 && n <= listLineCount() && rowSelected[size_t(n - 1)];
}

void fldtree::selectLine(int32_t n, bool on)
{
    if (n >= 1 && n <= listLineCount())
        rowSelected[size_t(n - 1)] = on;
}

// While the list is suspended nothing is measured or drawn, so whoever suspends it has to see to
// both afterwards.
void fldtree::rowsChanged()
{
    if (modeFlags & LSTmSuspended)
        return;
    setScrollRange(true);
    invalidateRect(nullptr);
}

// The rows and their selection marks are parallel lists and must change together. The current row
// number is not shifted here: toggleRow adds the inserted count itself, and addNode finds the
// remembered node again.
void fldtree::insertRow(int32_t at, TREEnode* node)
{
    at = std::clamp(at, 1, listLineCount() + 1);
    rows.insert(rows.begin() + (at - 1), node);
    rowSelected.insert(rowSelected.begin() + (at - 1), 0);
}

// A count reaching past the end is cut: with 5 rows, removing 9 from row 4 removes 2. Current rows
// are only pulled back to the last row, not shifted when rows above them go, so callers correct
// them.
void fldtree::removeRows(int32_t from, int32_t count)
{
    if (count <= 0 || from < 1 || from > listLineCount())
        return;
    count = std::min(count, listLineCount() - from + 1);
    rows.erase(rows.begin() + (from - 1), rows.begin() + (from - 1 + count));
    rowSelected.erase(rowSelected.begin() + (from - 1), rowSelected.begin() + (from - 1 + count));
    if (rowCurrent > listLineCount())
        rowCurrent = listLineCount();
    if (current > listLineCount())
        current = lineCopy = keyAnchor = rowCurrent;
}

// Compares pointers without reading through them. The answer is 0 for null and for a node hidden
// below a collapsed ancestor.
int32_t fldtree::rowOfNode(const TREEnode* node) const
{
    if (!node)
        return 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == node)
            return int32_t(i + 1);
    return 0;
}

// Counts from the nodes and their expanded flags, not from the rows, so it must run before the
// flag is cleared or the children are deleted. An expanded node with two children, the first
// showing three of its own, gives (1 + 3) + 1 = 5.
int32_t fldtree::countShownDescendants(const TREEnode* node) const
{
    if (!node || !node->expanded())
        return 0;
    int32_t count = 0;
    for (const TREEnode* c : node->children)
        count += 1 + countShownDescendants(c);
    return count;
}

// The node's own flag is not checked, as toggleRow sets it only after this call. With the node on
// row 4, an expanded child A with one child A1, and a child B, A goes to row 5, A1 to 6 and B to 4
// + 1 + 2 = 7.
int32_t fldtree::insertShownDescendants(TREEnode* node, int32_t at)
{
    int32_t count = 0;
    for (TREEnode* c : node->children) {
        insertRow(at + 1 + count, c);
        ++count;
        if (c->expanded())
            count += insertShownDescendants(c, at + count);
    }
    return count;
}

// The expanded flag is left as it is, because the count depends on it; clearing it afterwards is
// up to the caller.
int32_t fldtree::collapseRows(TREEnode* node, int32_t row)
{
    const int32_t count = countShownDescendants(node);
    removeRows(row + 1, count);
    return count;
}

void fldtree::recomputeLastTop() { lastTop = lastTopNode(); }

void fldtree::sendClick(int32_t row) { sendLineEvent(FLDevClick, row); }

TREEnode* fldtree::topLevelSibling(const TREEnode* node, bool after) const
{
    const int32_t row = rowOfNode(node);
    if (!row)
        return nullptr;
    const int32_t step = after ? 1 : -1;
    for (int32_t r = row + step; r >= 1 && r <= int32_t(rows.size()); r += step)
        if (!nodeOfRow(r)->parent)
            return nodeOfRow(r);
    return nullptr;
}

int16_t fldtree::topLevelCount() const
{
    int16_t count = 0;
    for (const TREEnode* n : rows)
        if (!n->parent)
            ++count;
    return count;
}

TREEnode* fldtree::lastTopNode() const
{
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (!(*it)->parent)
            return *it;
    return nullptr;
}

// Backward starts at the node's own row, so a top-level node finds itself; forward starts one row
// below. A node without a row, or another direction, gives 0.
int32_t fldtree::topLevelRow(int direction, const TREEnode* node) const
{
    const int32_t row = rowOfNode(node);
    if (!row)
        return 0;
    if (direction == TREEbackward) {
        for (int32_t r = row; r >= 1; --r)
            if (nodeOfRow(r)->level == 1)
                return r;
    } else if (direction == TREEforward) {
        for (int32_t r = row + 1; r <= int32_t(rows.size()); ++r)
            if (nodeOfRow(r)->level == 1)
                return r;
    }
    return 0;
}

// For a node the answer is relative, for null it is the deepest level of the whole tree. A node at
// level 2 whose deepest descendant is at level 5 gives 3, while null gives at least 5 for the same
// tree.
int16_t fldtree::depthBelow(const TREEnode* node, bool recursive) const
{
    if (node) {
        int16_t most = node->level;
        node->maxLevel(recursive, most);
        return int16_t(most - node->level);
    }
    int16_t most = 0;
    for (const TREEnode* n : rows)
        if (!n->parent) {
            most = std::max(most, n->level);
            n->maxLevel(recursive, most);
        }
    return most;
}

// ---- adding, attaching and removing

TREEnode* fldtree::addNode(const std::string& text, int32_t ident, int32_t icon, bool editable, TREEnode* parent,
                           int32_t position, const fldval* value, TREEnode* existing, bool keepCurrent)
{
    // Declared out here because values may point to it until the node has been constructed.
    fldval columns;
    const fldval* values = value;
    if (value && value->type() == fftList) {
        qlist* l = const_cast<fldval*>(value)->getList(false, false, false);
        if (l) {
            rowToColumnText(*l, columns);
            values = &columns;
        }
    }
    TREEnode* node = existing;
    if (!node) {
        node = new TREEnode(this, text, ident, icon, false, values);
        // The counter starts at 1 and is raised first, so numbers given here begin at 2 and 0 is
        // free to mean no node in toggleRow.
        node->serial = ++serialCounter;
        if (editable)
            node->state |= TREEnEditable;
    }
    // The node is remembered rather than its row number, because the insertion may push it down.
    TREEnode* remembered = keepCurrent ? nodeOfRow(rowCurrent) : nullptr;
    attachNode(node, parent, position, existing);
    if (remembered)
        if (const int32_t row = rowOfNode(remembered))
            setCurrentLine(row, false);
    return node;
}

// The node must already be out of its old place. A non-null moved only says that it may bring a
// subtree, whose levels then need renewing. Just the node's own row is inserted, which fits
// removeNode collapsing a shown node before it takes it out.
void fldtree::attachNode(TREEnode* node, TREEnode* parent, int32_t position, TREEnode* moved)
{
    int32_t row = 0;
    if (parent) {
        parent->insertChild(node, position);
        node->parent = parent;
        node->level = int16_t(parent->level + 1);
        if (moved)
            node->setSubtreeLevels();
        // A collapsed parent's children have no rows: its own row is not looked for.
        const int32_t parentRow = parent->expanded() ? rowOfNode(parent) : 0;
        if (parentRow) {
            // Where it landed (sorting may have chosen the place): after the rows of the siblings before it.
            int32_t before = 0;
            const int32_t at = parent->indexOfChild(node);
            // Each earlier sibling takes its own row and those of its shown descendants. With the
            // parent on row 3 and one earlier sibling showing two descendants, before is 3 and the
            // node goes to row 3 + 1 + 3 = 7.
            for (int32_t n = 1; n < at; ++n)
                before += 1 + countShownDescendants(parent->childAt(n));
            row = parentRow + 1 + before;
        }
    } else {
        node->parent = nullptr;
        node->level = 1;
        if (moved)
            node->setSubtreeLevels();
        // At the top level the position is a row number, not a count of top-level nodes. With rows
        // A, A1, A2 and B, position 2 moves down past A1 and A2 and the node lands on row 4,
        // before B.
        row = position >= 1 && position <= listLineCount() ? position : listLineCount() + 1;
        // A row inside a node's shown descendants would split them from their node: the new
        // node goes before the next top-level row instead.
        while (row <= listLineCount() && nodeOfRow(row)->parent)
            ++row;
    }
    // Row 0 means the parent is collapsed or hidden: the node is linked but gets its row when its
    // ancestors are expanded.
    if (row) {
        insertRow(row, node);
        rowsChanged();
    }
    if (!parent)
        recomputeLastTop();
}

void fldtree::removeNode(TREEnode* node, bool keepNode, bool keepCurrent, bool selectNeighbour)
{
    if (!TREEnode::isValid(node))
        return;
    TREEnode* parent = node->parent;
    if (const int32_t row = rowOfNode(node)) {
        const int32_t currentRow = rowCurrent;
        TREEnode* remembered = keepCurrent ? nodeOfRow(currentRow) : nullptr;
        bool moved = false;
        int32_t movedTo = currentRow;
        // The current node lies in the subtree that is going, so it cannot be made current again
        // afterwards.
        if (remembered && node->hasDescendant(remembered)) {
            remembered = nullptr;
            moved = true;
        }
        if (node->expanded() && !node->children.empty()) {
            // The rows go first, as their number is counted through the flag cleared on the next
            // line.
            collapseRows(node, row);
            node->state &= uint8_t(~TREEnExpanded);
        }
        // The neighbour is chosen while the node is still in its parent's list: the next sibling,
        // else the previous one, else the parent.
        TREEnode* neighbour = nullptr;
        if (selectNeighbour && parent) {
            const int32_t at = parent->indexOfChild(node);
            neighbour = at < parent->childCount() ? parent->childAt(at + 1)
                        : at > 1                  ? parent->childAt(at - 1)
                                                  : parent;
        } else if (row == currentRow) {
            moved = true;
            movedTo = row - 1;
        }
        removeRows(row, 1);
        if (neighbour)
            setCurrentLine(rowOfNode(neighbour), false);
        else if (moved)
            setCurrentLine(movedTo, false);
        rowsChanged();
        if (moved && !neighbour) {
            // The click can run code that destroys the tree, so no member is touched after it
            // unless the serial still matches.
            const uint32_t serial = serialNumber;
            sendClick(rowCurrent);
            if (!FLDisSame(this, serial))
                return;
        } else if (remembered && remembered != node) {
            setCurrentLine(rowOfNode(remembered), false);
        }
    }
    // A parent's child list owns its nodes, so removeChild does the deleting; a top-level node is
    // in no such list and is deleted here.
    if (parent)
        parent->removeChild(node, keepNode);
    else if (!keepNode)
        delete node;
    if (lastTop == node || !parent)
        recomputeLastTop();
}

void fldtree::deleteChildren(TREEnode* node)
{
    if (!TREEnode::isValid(node))
        return;
    // The shown rows are counted through the children, so they have to go before the children do.
    if (const int32_t row = rowOfNode(node))
        collapseRows(node, row);
    node->deleteChildren();
    rowsChanged();
}

void fldtree::clearAll()
{
    while (!rows.empty()) {
        // The first row is a top-level node each time, because the rows of its shown descendants
        // are removed together with it. The rows go before the delete, which makes the count
        // possible and leaves no row pointing to a dead node.
        TREEnode* top = rows.front();
        removeRows(1, 1 + countShownDescendants(top));
        delete top;
    }
    lastTop = nullptr;
    if (FLDgetHwnd(this)) {
        rowCurrent = 0;
        current = lineCopy = keyAnchor = 0;
        widestRow = 0;
        setScrollRange(true);
    }
}

// ---- expanding and collapsing

int32_t TREEexpandLine(fldtree& tree, int32_t line, bool expand)
{
    TREEnode* node = tree.nodeOfRow(line);
    if (!node || node->expanded() == expand)
        return 0;
    return tree.toggleRow(line, true);
}

int32_t fldtree::toggleRow(int32_t row, bool doNotAsk)
{
    TREEnode* node = nodeOfRow(row);
    if (!node || !node->canExpand() || (node->extra & TREExDisabled))
        return 0;
    const TREEnode* remembered = nodeOfRow(rowCurrent);
    // The serial is what survives the questions to the owner; the pointer may be stale after them.
    const uint32_t rememberedSerial = remembered ? remembered->serial : 0;
    const uint8_t savedDisplay = drawingFlags & LSTdrawTabStops;
    drawingFlags &= uint8_t(~LSTdrawTabStops);
    expanding = true;
    const uint32_t serial = serialNumber;
    bool changed = false, collapsed = false;
    int32_t adjusted = rowCurrent, inserted = 0;
    // The owner's methods may remove the node, empty it or change the rows before they answer: the
    // node is found again by its number and its rows counted after they do.
    const uint32_t nodeSerial = node->serial;
    if (node->expanded()) {
        const bool agreed = askOwner(TREEaskCollapse, node);
        if (!FLDisSame(this, serial))
            return 0;
        node = findNodeBySerial(nodeSerial);
        row = node ? rowOfNode(node) : 0;
        // The owner agreed but the node has lost its row meanwhile, so there are no rows to remove
        // and only the flag changes.
        if (agreed && node && !row)
            node->state &= uint8_t(~TREEnExpanded);
        if (agreed && row && node->expanded()) {
            const int32_t count = countShownDescendants(node);
            adjusted = rowCurrent;
            removeRows(row + 1, count);
            node->state &= uint8_t(~TREEnExpanded);
            // A current row inside the collapsed part moves to the node, and one below it moves
            // up. With the node on row 3 and four rows removed, current row 5 becomes 3 and
            // current row 9 becomes 5.
            if (adjusted > row && adjusted <= row + count)
                adjusted = row;
            else if (adjusted > row + count)
                adjusted -= count;
            changed = collapsed = true;
        }
    } else {
        expanding = false;
        const bool agreed = doNotAsk || askOwner(TREEaskExpand, node);
        if (!FLDisSame(this, serial))
            return 0;
        expanding = true;
        node = findNodeBySerial(nodeSerial);
        if (agreed && node) {
            row = rowOfNode(node);
            // Children that the owner added while it was asked got no rows, since the node was
            // still collapsed; they all get them here. A node that is itself hidden only takes the
            // flag.
            if (row)
                inserted = insertShownDescendants(node, row);
            node->state |= TREEnExpanded;
            if (row && rowCurrent > row)
                setCurrentLine(rowCurrent + inserted, false);
            changed = true;
        }
    }
    expanding = false;
    drawingFlags |= savedDisplay;
    if (!changed)
        return 0;
    bool usedAdjusted = false;
    // The node that was current is preferred, found again by its serial. If it no longer has a
    // row, the adjusted number is used, and then a click is reported because another node has
    // become current.
    if (collapsed && rememberedSerial) {
        if (const int32_t again = rowOfNode(findNodeBySerial(rememberedSerial)))
            setCurrentLine(again, false);
        else {
            setCurrentLine(adjusted, false);
            usedAdjusted = true;
        }
    }
    rowsChanged();
    if (usedAdjusted) {
        sendClick(rowCurrent);
        if (!FLDisSame(this, serial) || !(node = findNodeBySerial(nodeSerial)))
            return 0;
    }
    askOwner(TREEaskToggled, node);
    if (!FLDisSame(this, serial))
        return 0;
    if (!collapsed && row && inserted) {
        // Show the new rows as far as the page allows, the node's row at the top at most.
        int32_t first = 0, last = 0;
        visibleLineRange(first, last);
        if (row + inserted > last - 1 && FLDgetHwnd(this)) {
            // With a page of 8 lines and the node on row 10, 5 new rows give max(15 - 7, 1) = 8 as
            // the top row. 20 new rows would give 23, which is held at 10 so that the node stays
            // in view.
            const int32_t top = std::min(row, std::max(row + inserted - (pageLines() - 1), 1));
            scroll(FLDgetHwnd(this), FLDmVScroll, int(os::sb::thumbPosition), top, false);
        }
    }
    return collapsed ? 0 : inserted;
}

void fldtree::expandAll(bool expand)
{
    if (expand) {
        // Each expansion starts the scan again at row 1, since the new rows may hold further nodes
        // to expand.
        for (bool found = true; found;) {
            found = false;
            for (int32_t r = 1; r <= listLineCount(); ++r) {
                TREEnode* n = nodeOfRow(r);
                if (!n->expanded() && n->canExpand() && !(n->extra & TREExDisabled)) {
                    toggleRow(r, false);
                    // A refused or disabled node stays collapsed: do not ask it again.
                    found = nodeOfRow(r) == n && n->expanded();
                    break;
                }
            }
        }
        return;
    }
    // Going from the bottom up collapses inner nodes before their ancestors, so they are still
    // collapsed when the ancestor is opened again, and the rows yet to be visited keep their
    // numbers.
    for (int32_t r = listLineCount(); r >= 1; --r) {
        // A collapse and the owner's answer to it may shorten the list by more than the loop has
        // counted down.
        if (r > listLineCount())
            continue;
        if (nodeOfRow(r)->expanded())
            toggleRow(r, false);
    }
}

// ---- searching

namespace {

// Depth first in child order, and the first match wins. The parent itself is not tested, and
// children of collapsed nodes are searched too, because this follows the nodes and not the rows.
template <typename Match>
TREEnode* searchChildren(const TREEnode* parent, bool recursive, const Match& match)
{
    for (TREEnode* c : parent->children) {
        if (match(c))
            return c;
        if (recursive)
            if (TREEnode* found = searchChildren(c, true, match))
                return found;
    }
    return nullptr;
}

}  // namespace

// A null parent means the whole tree. A parent that is no longer live finds nothing instead of
// widening the search to the whole tree.
template <typename Match>
static TREEnode* searchTree(const std::vector<TREEnode*>& rows, TREEnode* parent, bool recursive, const Match& match)
{
    if (parent)
        return TREEnode::isValid(parent) ? searchChildren(parent, recursive, match) : nullptr;
    for (TREEnode* n : rows) {
        // Rows of child nodes are passed over: a recursive search reaches them through their
        // top-level node, and a plain one is meant for the top level alone.
        if (n->parent)
            continue;
        if (match(n))
            return n;
        if (recursive)
            if (TREEnode* found = searchChildren(n, true, match))
                return found;
    }
    return nullptr;
}

TREEnode* fldtree::findNodeByText(TREEnode* parent, const std::string& text, bool recursive, bool ignoreCase) const
{
    return searchTree(rows, parent, recursive,
                      [&](const TREEnode* n) { return compareTexts(n->text, text, ignoreCase) == 0; });
}

TREEnode* fldtree::findNodeByIdent(TREEnode* parent, int32_t ident, bool recursive) const
{
    return searchTree(rows, parent, recursive, [&](const TREEnode* n) { return n->ident == ident; });
}

TREEnode* fldtree::findNodeByTag(TREEnode* parent, fldval& value, bool recursive) const
{
    // A node without a tag value does not match, whatever value is asked for.
    return searchTree(rows, parent, recursive,
                      [&](const TREEnode* n) { return n->tagValue && n->tagValue->compare(value) == 0; });
}

// Used to find a node again after the owner's code has run, when its old pointer may no longer be
// read. Null means the node is no longer in this tree.
TREEnode* fldtree::findNodeBySerial(uint32_t serial) const
{
    return searchTree(rows, nullptr, true, [&](const TREEnode* n) { return n->serial == serial; });
}
