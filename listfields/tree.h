// listfields/tree: the tree list, a list field that shows a hierarchy of nodes.
//
// The rows of the list base are the nodes now visible, in display order, each row nothing but the
// node. Top-level nodes are always rows; the children of an expanded node follow it directly,
// recursively. Expanding inserts rows, collapsing removes them, so the current line, the
// selection and the scrolling are those of the list base and a row number names a visible node.
//
// Invariants:
// - A node has a row exactly when it is top level or all its ancestors are expanded; the rows of
//   its shown descendants follow its row, depth first.
// - A node's level is its parent's level + 1 (1 at the top level), also after a move.
// - An expanded node may have no children (an expandable node whose expand event gave none); a
//   collapsed node has no descendant rows.
// - Node pointers that come from outside are used only after TREEnode::isValid.
// - UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "listfields/listbase.h"

class fldtree;
class fldval;
class wrfmt;

inline constexpr int32_t FLDkindTree = 1039;
inline constexpr uint32_t TREEtag = 0x4E4F4445u;  // "NODE"

// The owner questions a tree sends itself (message 1025, the code in wParam, the node in lParam).
enum : uint32_t { TREEmOwner = 1025 };
enum : uintptr_t {
    TREEaskExpand = 3,    // event 54, refusable
    TREEaskCollapse = 4,  // event 55, refusable
    TREEaskForget = 5,    // a node goes: forget it as the hot and last clicked node
    TREEaskToggled = 6,   // event 59
};
// Field events of a tree.
enum : int32_t {
    TREEevExpand = 54,
    TREEevCollapse = 55,
    TREEevToggled = 59,
};
// Node state flags.
enum : uint8_t {
    TREEnExpandable = 0x01,
    TREEnExpanded = 0x02,
    TREEnEditable = 0x04,
    TREEnOpenImage = 0x10,
    TREEnSecondState = 0x20,
};
// Node extra flags.
enum : uint8_t { TREExDisabled = 0x01, TREExStoredEditable = 0x02 };
// Directions of fldtree::topLevelRow.
enum : int { TREEbackward = 45, TREEforward = 46 };
inline constexpr uint32_t TREEdefaultColour = 0x80000031u;
inline constexpr uint32_t TREEunreadableColour = 0x80000008u;
inline constexpr int32_t TREEboxIcon = 613, TREEdefaultIcon = 620;

class TREEnode {
public:
    TREEnode(fldtree* tree, const std::string& text, int32_t ident, int32_t icon, bool expandable,
             const fldval* columnValues);
    ~TREEnode();
    TREEnode(const TREEnode&) = delete;
    TREEnode& operator=(const TREEnode&) = delete;

    // Whether a pointer from outside is a live node.
    static bool isValid(const void* pointer);

    int32_t childCount() const { return int32_t(children.size()); }
    TREEnode* childAt(int32_t n) const;
    TREEnode* firstChild() const { return childAt(1); }
    TREEnode* lastChild() const { return childAt(childCount()); }
    int32_t indexOfChild(const TREEnode* node) const;
    TREEnode* rootAncestor() const;
    bool hasDescendant(const TREEnode* node) const;
    void insertChild(TREEnode* child, int32_t position);
    void removeChild(TREEnode* child, bool keep);
    void deleteChildren();
    void setSubtreeLevels();
    void maxLevel(bool recursive, int16_t& most) const;
    // Part n (from 1) of the tab-separated column values; empty when there are fewer parts.
    std::string columnText(int32_t n) const;
    void setColumnText(const std::string& text, int32_t n);
    // Tree order: the node after (with enter, a node's first child comes next; without, its
    // subtree is passed over only among siblings), the node before (with toParent, a first
    // child's parent), and the next node after this one's subtree. Null at either end.
    TREEnode* nextNode(bool enter) const;
    TREEnode* prevNode(bool toParent) const;
    TREEnode* nextAfter() const;
    // The column values as one text (empty when there are none).
    std::string columnValuesText() const;

    bool expanded() const { return state & TREEnExpanded; }
    bool canExpand() const { return !children.empty() || (state & TREEnExpandable); }

    uint32_t tag = TREEtag;
    fldtree* tree = nullptr;
    int32_t ident = 0;
    TREEnode* parent = nullptr;
    int32_t icon = 0;
    std::string text;
    std::unique_ptr<fldval> columnValues;
    std::unique_ptr<fldval> tagValue;
    std::vector<TREEnode*> children;  // owned
    int16_t level = 1;
    uint8_t state = 0;
    int32_t cellIndex = 0;
    uint8_t extra = 0;
    uint32_t colour = TREEdefaultColour;
    uint32_t serial = 0;
};

class fldtree : public fldlist {
public:
    explicit fldtree(const FLDCREATE* record);
    ~fldtree() override;

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void setDefaults() override;

    // ---- the rows (the list base's lines)
    std::string getLineText(int32_t n) override;
    std::string getSearchText(int32_t n) override;
    int32_t listLineCount() override { return int32_t(rows.size()); }
    int32_t listCurrentLine() override { return rowCurrent; }
    void setListCurrentLine(int32_t n) override;
    bool isLineSelected(int32_t n) override;
    void selectLine(int32_t n, bool on) override;
    TREEnode* nodeOfRow(int32_t row) const;
    // The top-level node on a row after (or before) a top-level node's row, or null.
    TREEnode* topLevelSibling(const TREEnode* node, bool after) const;

    // ---- structure
    TREEnode* addNode(const std::string& text, int32_t ident, int32_t icon, bool editable, TREEnode* parent,
                      int32_t position, const fldval* value, TREEnode* existing, bool keepCurrent);
    void attachNode(TREEnode* node, TREEnode* parent, int32_t position, TREEnode* moved);
    void removeNode(TREEnode* node, bool keepNode, bool keepCurrent, bool selectNeighbour);
    int32_t toggleRow(int32_t row, bool doNotAsk);
    void expandAll(bool expand);
    void clearAll();
    void deleteChildren(TREEnode* node);
    int32_t rowOfNode(const TREEnode* node) const;
    int16_t topLevelCount() const;
    TREEnode* lastTopNode() const;
    int32_t topLevelRow(int direction, const TREEnode* node) const;
    int16_t depthBelow(const TREEnode* node, bool recursive) const;
    int32_t countShownDescendants(const TREEnode* node) const;
    void recomputeLastTop();
    // Field event 5 for a row.
    void sendClick(int32_t row);
    TREEnode* findNodeByText(TREEnode* parent, const std::string& text, bool recursive, bool ignoreCase) const;
    TREEnode* findNodeByIdent(TREEnode* parent, int32_t ident, bool recursive) const;
    TREEnode* findNodeByTag(TREEnode* parent, fldval& value, bool recursive) const;
    TREEnode* findNodeBySerial(uint32_t serial) const;

    // ---- node lists
    void buildFromPathList(TREEnode* parent, qlist& list);
    void buildFromLevelList(TREEnode* base, qlist& list, int levels, int attributes, bool force, int valuesColumn);
    void rebuildFromList(qlist& list);
    void exportPathList(TREEnode* start, qlist& list);
    void exportLevelList(TREEnode* start, qlist& list, bool storedEditable, bool withColumnValues);
    static void rowToColumnText(qlist& row, fldval& out);
    static void columnTextToRow(const std::string& values, fldval& out);

    bool sortChildren = false, sortIgnoresCase = false;
    bool newNodeEditable = false;
    int32_t newNodeIdent = 0;
    int32_t boxIcon = TREEboxIcon, defaultIcon = TREEdefaultIcon;
    int16_t indent = 0;
    int32_t boxesAtLevel = 0;
    int32_t marginLeft = 0;
    int32_t openImageMode = 0;
    uint32_t disabledColour = 0x80000011u;
    uint32_t serialCounter = 1;
    bool expanding = false;
    TREEnode* lastTop = nullptr;
    TREEnode* eventNode = nullptr;
    TREEnode* hotNode = nullptr;
    TREEnode* lastClicked = nullptr;
    int32_t widestRow = 0;

protected:
    // Asks the event procedure (message 1025) about a node; true when it agrees.
    bool askOwner(uintptr_t code, TREEnode* node);
    void insertRow(int32_t at, TREEnode* node);
    void removeRows(int32_t from, int32_t count);
    // Inserts the rows of a node's children and their shown descendants after row at; the count.
    int32_t insertShownDescendants(TREEnode* node, int32_t at);
    // Removes the rows of a node's shown descendants (its row is row); the count.
    int32_t collapseRows(TREEnode* node, int32_t row);
    void rowsChanged();

private:
    std::vector<TREEnode*> rows;
    std::vector<uint8_t> rowSelected;
    int32_t rowCurrent = 0;
};

// The tree list a field is, or null.
fldtree* TREEasTree(fldbasic* field);
// The tree list of the current field record of a class format: the list field's settings (its
// multiple selection and drops) and no nodes; a program gives them by its methods.
fldtree* TREEmakeField(wrfmt& format, FLDCREATE& record, fldbasic* container);
