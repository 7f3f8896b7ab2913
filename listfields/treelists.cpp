// The tree list's node lists: path lists and level lists that build nodes and that the nodes are
// written into (see tree.h).
//
// A path list has one character column per level; a row holds the texts of a node's path from
// the top, its own text last. A level list adds attribute columns after the level columns: icon
// id, ident, editable, flags (bit 0 expandable, bit 1 expanded), colour and, on reading only, a
// tag text.
#include <algorithm>
#include <unordered_map>

#include "core/strings.h"
#include "listfields/gridvalues.h"
#include "listfields/tree.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Builds nodes from lists and writes nodes back into lists. Both readers hold the rows while they
// add nodes, so that the tree is refreshed once at the end: the path reader merges rows that share
// a path, the level reader makes a node per row and places it by the node made before it. Both
// writers start with beginExport, which gathers the nodes and defines the list's columns, and then
// add a row for each node with addPathRow. Writer and reader of a level list must agree on the
// order of the attribute columns. A node's column values travel as tab-separated text or as a
// one-row list.
constexpr int32_t levelTextLength = 255;

// Reads the cell as text. A cell without data gives an empty string, which the readers take as no
// text at that level. The characters are copied, because the data pointer comes from the local
// value.
std::string cellText(qlist& list, int32_t row, int col)
{
    fldval cell;
    list.getColVal(row, col, fftChar, 0, cell);
    const unsigned char* data = nullptr;
    int32_t length = 0;
    cell.getCharData(STRtagOs, data, length);
    return data && length > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(length)) : std::string();
}

void putText(qlist& list, int32_t row, int col, const std::string& text)
{
    fldval v;
    v.setCharData(STRtagOs, text.data(), int32_t(text.size()), 0);
    list.putColVal(row, col, v);
}

void putLong(qlist& list, int32_t row, int col, int32_t n)
{
    fldval v;
    v.setLong(n);
    list.putColVal(row, col, v);
}

// The nodes below start (every node with no start) in tree order, parents before children.
void collect(const TREEnode* node, std::vector<TREEnode*>& out)
{
    // Each child is followed at once by everything below it. The level reader relies on this
    // order, since it places a row by the one before.
    for (TREEnode* c : node->children) {
        out.push_back(c);
        collect(c, out);
    }
}

// start itself is not part of the result, only what lies below it.
std::vector<TREEnode*> nodesBelow(fldtree& tree, TREEnode* start)
{
    std::vector<TREEnode*> out;
    if (start) {
        collect(start, out);
        return out;
    }
    // Rows of nodes with a parent are passed over, because collect reaches them from their
    // top-level node, including those hidden under a collapsed one.
    for (int32_t r = 1; r <= tree.listLineCount(); ++r)
        if (TREEnode* n = tree.nodeOfRow(r); n && !n->parent) {
            out.push_back(n);
            collect(n, out);
        }
    return out;
}

// Writes a node's path (from below start) into the first columns of a new row; the row.
int32_t addPathRow(qlist& list, const TREEnode* node, const TREEnode* start)
{
    int32_t row = 0;
    list.addRow(&row);
    // Columns count from start: below a start of level 2, a node of level 4 writes its text into
    // column 2 and its parent's into column 1, and the walk stops at start. Without a start, the
    // level is the column.
    const int16_t base = start ? start->level : 0;
    for (const TREEnode* n = node; n && n != start; n = n->parent)
        putText(list, row, n->level - base, n->text);
    return row;
}

// The children of each parent met while a path list is read, by their texts (the last of equal
// texts), made once per parent: a long list is then read in one pass, however many nodes its
// parents hold already.
class childrenByText {
public:
    explicit childrenByText(fldtree& tree) : tree(tree) {}
    TREEnode* find(TREEnode* parent, const std::string& text)
    {
        auto& texts = of(parent);
        const auto it = texts.find(text);
        return it == texts.end() ? nullptr : it->second;
    }
    // Must follow each node added during the read: the texts of a parent are gathered only once,
    // so a node not entered here would be added again by the next row with the same path.
    void add(TREEnode* parent, TREEnode* child) { of(parent)[child->text] = child; }

private:
    std::unordered_map<std::string, TREEnode*>& of(TREEnode* parent)
    {
        // A null parent is a key like any other and stands for the top level, whose nodes are
        // found through the rows instead of a children list.
        auto [it, fresh] = parents.try_emplace(parent);
        if (fresh) {
            if (parent)
                for (TREEnode* child : parent->children)
                    it->second[child->text] = child;
            else
                for (int32_t r = 1; r <= tree.listLineCount(); ++r)
                    if (TREEnode* n = tree.nodeOfRow(r); n && !n->parent)
                        it->second[n->text] = n;
        }
        return it->second;
    }
    fldtree& tree;
    std::unordered_map<TREEnode*, std::unordered_map<std::string, TREEnode*>> parents;
};

// What a level list row says of its node apart from its place. value counts only when hasValue is
// set.
struct treerowattrs {
    bool expandable = false, expanded = false, editable = false;
    int32_t icon = 0, ident = 0;
    uint32_t colour = TREEdefaultColour;
    std::string text;
    fldval value;
    bool hasValue = false;
    std::string tagText;
};

// An empty or null cell is a valid 0; ok turns false only when a value is there that can't be
// converted.
int32_t cellLong(qlist& list, int32_t row, int col, bool& ok)
{
    fldval* cell = list.getColValRef(row, col, false);
    ok = true;
    if (!cell || cell->isNull() || cell->isEmpty())
        return 0;
    return cell->getLongConv(ok);
}

bool cellBool(qlist& list, int32_t row, int col)
{
    fldval* cell = list.getColValRef(row, col, false);
    if (!cell || cell->isNull() || cell->isEmpty())
        return false;
    bool ok = true;
    return cell->getBool(ok) == fvbYes;  // kFalse is a value too: only yes sets a flag
}

void readAttributes(qlist& list, int32_t row, int attributes, int valuesColumn, treerowattrs& a)
{
    // The attributes are the last columns, whatever stands before them. With 8 columns and 5
    // attributes the base is 3: icon in column 4, ident in 5, editable in 6, flags in 7, colour in
    // 8.
    const int base = list.colCnt() - attributes;
    bool ok = true;
    a.icon = cellLong(list, row, base + 1, ok);
    a.ident = cellLong(list, row, base + 2, ok);
    a.editable = cellBool(list, row, base + 3);
    const int32_t flags = cellLong(list, row, base + 4, ok);
    // Flags of 3 set both, 1 is an expandable node that is closed.
    a.expandable = flags & 1;
    a.expanded = flags & 2;
    const int32_t colour = cellLong(list, row, base + 5, ok);
    // Each call sets ok anew, so only the colour's own conversion is judged here. An empty colour
    // cell gives colour 0, not the unreadable one.
    a.colour = ok ? uint32_t(colour) : TREEunreadableColour;
    if (attributes >= 6)
        a.tagText = cellText(list, row, base + 6);
    if (valuesColumn > 0) {
        list.getColVal(row, valuesColumn, fftList, 0, a.value);
        // A cell that doesn't come back as a list is ignored, and the node gets no values from it.
        a.hasValue = a.value.type() == fftList;
    }
}

// The parent of a row of level k after the node q made from the row before (see buildFromLevelList).
TREEnode* placeAfter(TREEnode* base, TREEnode* q, size_t k, const std::vector<std::string>& cells)
{
    // The depth of q counted from base, to be compared with k, the number of texts in the new row:
    // an equal depth makes the two siblings.
    const int f = q->level - (base ? base->level : 0);
    if (int(k) == f)
        return q->parent;
    // A deeper row becomes a child of q, even when it skips levels: after a node of depth 2, rows
    // with 3 and with 5 texts both go directly below it.
    if (int(k) > f)
        return q;
    if (k > 1) {
        // For a shallower row, q's ancestors are searched upwards for one whose text stands in the
        // row at that ancestor's level. After A/B/C/D the row A, B, X has k = 3: C differs from X
        // at level 3, B matches at level 2, so X goes under B. The bound level <= k also keeps the
        // index inside cells.
        int level = f - 1;
        for (TREEnode* a = q->parent; a && a != base; a = a->parent, --level)
            if (level <= int(k) && level >= 1 && a->text == cells[size_t(level - 1)])
                return a;
    }
    // A row with a single text, or one that matches no ancestor, starts again directly below base.
    return base;
}

}  // namespace

void fldtree::buildFromPathList(TREEnode* parent, qlist& list)
{
    // Lives for this call only, as its texts would go stale once nodes are changed elsewhere.
    childrenByText known(*this);
    const bool held = holdRows();
    bool added = false;
    for (int32_t row = 1; row <= list.rowCount(); ++row) {
        TREEnode* at = parent;
        for (int col = 1; col <= list.colCnt(); ++col) {
            const std::string text = cellText(list, row, col);
            // An empty cell is skipped without ending the row: A, empty, B puts B directly under
            // A.
            if (text.empty())
                continue;
            // Equal prefixes share their nodes, so that a list read twice adds nothing.
            if (TREEnode* same = known.find(at, text)) {
                // A known node adds nothing; the walk just goes one level down. After the row A, B
                // the row A, C finds A here and adds only C beneath it.
                at = same;
                continue;
            }
            TREEnode* node = addNode(text, newNodeIdent, 0, newNodeEditable, at, 0, nullptr, nullptr, false);
            known.add(at, node);
            at = node;
            added = true;
        }
    }
    // added stays false when every path was known, and the rows are then not refreshed.
    releaseRows(held, added);
}

// Suspends the list while nodes are added and returns whether it was suspended already. The result
// must be given to releaseRows, so that nested holds end with the outermost one.
bool fldtree::holdRows()
{
    const bool held = modeFlags & LSTmSuspended;
    // The invalidate and fixed-list modes are passed back as they are, so that only the suspension
    // changes.
    setModeFlags(modeFlags & LSTmInvalidate, true, modeFlags & LSTmFixedList);
    return held;
}

void fldtree::releaseRows(bool wasHeld, bool changed)
{
    // An outer holder is still at work: the rows stay suspended, and the refresh is left to it.
    if (wasHeld)
        return;
    setModeFlags(modeFlags & LSTmInvalidate, false, modeFlags & LSTmFixedList);
    if (changed)
        rowsChanged();
}

void fldtree::buildFromLevelList(TREEnode* base, qlist& list, int levels, int attributes, bool force,
                                 int valuesColumn)
{
    // A list without rows, or too narrow for the levels and attributes asked for, leaves the tree
    // untouched.
    if (list.rowCount() < 1 || list.colCnt() < levels + attributes || levels < 0)
        return;
    // A base that is no longer a valid node is treated as none, and the nodes go to the top level.
    if (base && !TREEnode::isValid(base))
        base = nullptr;
    TREEnode* q = nullptr;
    const bool held = holdRows();
    for (int32_t row = 1; row <= list.rowCount(); ++row) {
        treerowattrs a;
        readAttributes(list, row, attributes, valuesColumn, a);
        std::vector<std::string> cells;
        for (int col = 1; col <= levels; ++col)
            if (std::string t = cellText(list, row, col); !t.empty())
                cells.push_back(std::move(t));
        // The node's own text is the last one that isn't empty, and the number of such texts is
        // the row's depth.
        a.text = cells.empty() ? std::string() : cells.back();
        TREEnode* under = base;
        // The first row has no node before it and goes directly under base, however many texts it
        // has, even none. A later row without texts is skipped, and q stays the node the next row
        // is placed by.
        if (q) {
            if (cells.empty())
                continue;
            under = placeAfter(base, q, cells.size(), cells);
        }
        TREEnode* node = addNode(a.text, a.ident, a.icon, a.editable, under, 0, a.hasValue ? &a.value : nullptr,
                                 nullptr, false);
        node->colour = a.colour;
        // Both bits are replaced, not added to, so that the list alone decides them whatever state
        // addNode gave the node.
        node->state = uint8_t((node->state & ~(TREEnExpandable | TREEnExpanded)) |
                              (a.expandable ? TREEnExpandable : 0) | (a.expanded ? TREEnExpanded : 0));
        // The list's editable value is kept apart in extra, because force makes the node editable
        // below and would otherwise lose it. exportLevelList can write this stored value back.
        if (inDesign() || force)
            node->extra = uint8_t((node->extra & ~TREExStoredEditable) | (a.editable ? TREExStoredEditable : 0));
        if (force)
            node->state |= TREEnExpanded | TREEnEditable;
        // The tag text is taken only when the list has the sixth attribute, no values column is
        // read, and the node has no tag value yet.
        if (attributes >= 6 && valuesColumn <= 0 && !a.tagText.empty() && !node->tagValue) {
            node->tagValue = std::make_unique<fldval>();
            node->tagValue->setCharData(STRtagOs, a.tagText.data(), int32_t(a.tagText.size()), 0);
        }
        q = node;
    }
    // q is set as soon as one node was made, so it also tells whether the rows changed.
    releaseRows(held, q != nullptr);
}

void fldtree::rebuildFromList(qlist& list)
{
    // Checked before clearing: an empty list keeps the present tree.
    if (list.rowCount() < 1)
        return;
    clearAll();
    // The last five columns are the attributes and all before them are levels, so a list of 8
    // columns has 3 levels.
    buildFromLevelList(nullptr, list, list.colCnt() - 5, 5, false, 0);
    invalidateRect(nullptr);
}

void fldtree::buildDesignSample()
{
    // The sample is only for a tree in design that has no nodes of its own; it never mixes with
    // real ones.
    if (!inDesign() || topLevelCount() > 0)
        return;
    const auto text = [](int id) { return GRIDloadedText(id); };
    const auto node = [&](int id, int32_t ident, TREEnode* parent, uint8_t state) {
        TREEnode* n = addNode(text(id), ident, 0, false, parent, 0, nullptr, nullptr, false);
        // The state is added to what addNode set, unlike in the level reader, which replaces it.
        n->state = uint8_t(n->state | state);
        return n;
    };
    node(TREEtextSampleNode, 1, nullptr, TREEnExpandable);
    TREEnode* open = node(TREEtextSampleExpanded, 2, nullptr, TREEnExpandable | TREEnExpanded);
    // Of the four children only the third is expandable, so the sample shows both kinds below an
    // open node.
    for (int child = 1; child <= 4; ++child)
        node(TREEtextSampleChild, 2, open, child == 3 ? TREEnExpandable : 0);
    node(TREEtextSampleNode, 3, nullptr, TREEnExpandable);
    invalidateRect(nullptr);
}

namespace {

// The nodes to write below start; when there are any, the list is defined afresh with one
// character column per level below start (depth gets their count). An empty result leaves the
// list as it was.
std::vector<TREEnode*> beginExport(fldtree& tree, TREEnode*& start, qlist& list, int16_t& depth)
{
    // start is a reference: the caller's pointer becomes null too, and addPathRow then counts the
    // columns from the top, in step with the nodes gathered here.
    if (start && !TREEnode::isValid(start))
        start = nullptr;
    std::vector<TREEnode*> nodes = nodesBelow(tree, start);
    if (nodes.empty())
        return nodes;
    depth = tree.depthBelow(start, true);
    // The old definition goes only once there are nodes to write.
    list.clearDefinition();
    for (int n = 0; n < depth; ++n)
        list.addColumn(nullptr, fftdesc{fftChar, 0, levelTextLength});
    return nodes;
}

}  // namespace

void fldtree::exportPathList(TREEnode* start, qlist& list)
{
    int16_t depth = 0;
    // beginExport runs once, before the first row, so start is already checked when the loop uses
    // it.
    for (const TREEnode* node : beginExport(*this, start, list, depth))
        addPathRow(list, node, start);
}

void fldtree::exportLevelList(TREEnode* start, qlist& list, bool storedEditable, bool withColumnValues)
{
    int16_t depth = 0;
    const std::vector<TREEnode*> nodes = beginExport(*this, start, list, depth);
    if (nodes.empty())
        return;
    // The values column stands between the levels and the attributes, which leaves the attributes
    // last, where readAttributes looks for them.
    if (withColumnValues)
        list.addColumn(nullptr, fftdesc{fftList, 0, 0});
    // The five columns follow the order of readAttributes: icon, ident, editable, flags, colour. A
    // change here needs the same change there.
    list.addColumn(nullptr, fftdesc{fftNumber, 32, 0});
    list.addColumn(nullptr, fftdesc{fftNumber, 32, 0});
    list.addColumn(nullptr, fftdesc{fftBool, 0, 0});
    list.addColumn(nullptr, fftdesc{fftInteger, 0, 0});
    list.addColumn(nullptr, fftdesc{fftInteger, 0, 0});
    // The number of columns before the attributes: with depth 3 and a values column it is 4, so
    // the icon goes into column 5 and the colour into column 9.
    const int attrs = depth + (withColumnValues ? 1 : 0);
    for (const TREEnode* node : nodes) {
        const int32_t row = addPathRow(list, node, start);
        // A node without column values leaves its cell as addRow made it.
        if (withColumnValues && node->columnValues) {
            fldval values;
            TREEvalueToList(node->columnValuesText(), values);
            list.putColVal(row, depth + 1, values);
        }
        putLong(list, row, attrs + 1, node->icon);
        putLong(list, row, attrs + 2, node->ident);
        fldval editable;
        // The stored value is the one kept by the level reader; otherwise the node's present state
        // is written.
        const bool on = storedEditable ? node->extra & TREExStoredEditable : node->state & TREEnEditable;
        editable.setBool(on ? fvbYes : fvbNo, 0);
        list.putColVal(row, attrs + 3, editable);
        // The bits are written just as they stand in the state, so the two constants must match
        // the 1 and 2 that readAttributes tests.
        putLong(list, row, attrs + 4, node->state & (TREEnExpandable | TREEnExpanded));
        putLong(list, row, attrs + 5, int32_t(node->colour));
    }
}

// Joins the first row's cells with a tab before each, so that a and b become tab, a, tab, b. A
// list without rows gives an empty text; further rows are ignored.
void fldtree::rowToColumnText(qlist& row, fldval& out)
{
    std::string text;
    if (row.rowCount() >= 1)
        for (int col = 1; col <= row.colCnt(); ++col)
            text += "\t" + cellText(row, 1, col);
    out.setCharData(STRtagOs, text.data(), int32_t(text.size()), 0);
}

void TREEvalueToList(const std::string& values, fldval& out)
{
    // One leading tab, as rowToColumnText writes it, is dropped; otherwise the list would start
    // with an empty column.
    std::string rest = !values.empty() && values[0] == '\t' ? values.substr(1) : values;
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t tab = rest.find('\t', start);
        // Empty parts are kept so that later values stay in their columns: a, tab, tab, b gives
        // three parts, the middle one empty. An empty text still gives one part, and so a list of
        // one empty cell.
        parts.push_back(rest.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    auto* l = new qlist(LSTstandard);
    for (size_t i = 0; i < parts.size(); ++i)
        l->addColumn(nullptr, fftdesc{fftChar, 0, levelTextLength});
    int32_t row = 0;
    l->addRow(&row);
    for (size_t i = 0; i < parts.size(); ++i)
        putText(*l, row, int(i) + 1, parts[i]);
    out.setList(l, true, false);
}
