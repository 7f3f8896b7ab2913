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
class fldtreeentry;
class TREEnode;
class wrfmt;
struct FLDtipRequest;

inline constexpr int32_t FLDkindTree = 1039;
inline constexpr uint32_t TREEtag = 0x4E4F4445u;  // "NODE"

// The owner questions a tree sends itself (message 1025, the code in wParam, the node in lParam).
enum : uint32_t { TREEmOwner = 1025 };
enum : uintptr_t {
    TREEaskExpand = 3,    // event 54, refusable
    TREEaskCollapse = 4,  // event 55, refusable
    TREEaskForget = 5,    // a node goes: forget it as the hot and last clicked node
    TREEaskToggled = 6,   // event 59
    TREEaskIconClick = 7,  // event 60
    TREEaskEndEdit = 2,   // the editor would end: asks with 8 or 18, and closes it when agreed
    TREEaskRename = 8,    // event 61, refusable
    TREEaskRenamed = 9,   // event 62
    TREEaskColumnEdit = 16,    // event 78, refusable
    TREEaskColumnChanged = 17,  // event 80
    TREEaskColumnEnd = 18,     // event 79, refusable
};
// The column hit test (message 1041 with code 7; the answer in the value lParam points to).
inline constexpr uintptr_t TREEhitColumn = 7;
// Field events of a tree.
enum : int32_t {
    TREEevExpand = 54,
    TREEevCollapse = 55,
    TREEevToggled = 59,
    TREEevIconClick = 60,
    TREEevRename = 61,
    TREEevRenamed = 62,
    TREEevColumnEdit = 78,
    TREEevColumnEnd = 79,
    TREEevColumnChanged = 80,
};
// Event parameters of tree events: the node (an item reference), the edited text and the column.
enum : int { TREEparNode = 14, TREEparText = 22, TREEparColumn = 23 };
// Margins and spacings are window distances: kept within 16 bits so that sums of them stay in range.
inline constexpr int32_t TREEmostSpacing = 32767;
// Columns: at most 30, headings of at most 80 characters, dividers found within 3 pixels, a column
// at least 4 wide while it is dragged; default widths 5 to 500 (100 when first needed).
inline constexpr int32_t TREEmostColumns = 30, TREEheadingMost = 80, TREEwidthMost = 32767, TREEdividerSlop = 3, TREEresizeMinimum = 4;
inline constexpr int32_t TREEleastDefaultWidth = 5, TREEmostDefaultWidth = 500, TREEfirstDefaultWidth = 100;
inline constexpr int32_t TREEheaderPadding = 6;
// Column alignments: 15 is the field's own justification.
inline constexpr uint8_t TREEalignOwn = 15;
// An empty entry of the editor is this wide; a text gets its width and this much more.
inline constexpr int32_t TREEeditorSlack = 6;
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
// The texts of the nodes an empty tree shows in a design window.
enum : int { TREEtextSampleNode = 14383, TREEtextSampleExpanded = 14384, TREEtextSampleChild = 14386 };
inline constexpr uint32_t TREEdefaultColour = 0x80000031u;
inline constexpr uint32_t TREEunreadableColour = 0x80000008u;
inline constexpr int32_t TREEboxIcon = 613, TREEdefaultIcon = 620;
inline constexpr int32_t TREEdefaultMargin = 8, TREEdefaultIndent = 12;
// The timer that expands the collapsed node a drag rests over, and how long it waits.
inline constexpr uintptr_t TREEexpandTimer = 1000;
inline constexpr uint32_t TREEexpandDelayMs = 750;
inline constexpr uint32_t TREEheadingColour = 0x80000033u, TREEhotColour = 0x8000001au, TREElineColour = 0x80000034u;

// A column's heading: its text, its width in pixels and whether it is drawn pressed.
struct treeheading {
    std::string text;
    int16_t width = 0;
    bool pressed = false;
};

// The open in-place editor of a tree: the node and the column it edits and its entry field, a
// child of the tree's window placed over the text.
struct treeeditor {
    fldtree* tree = nullptr;
    TREEnode* node = nullptr;
    uint32_t nodeSerial = 0;
    int16_t column = 1;
    fldtreeentry* entry = nullptr;
    uint32_t entrySerial = 0;
    // Resizes the entry to its text (6 pixels for none and this much more).
    void fitToText();
};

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
    // A drag resting over a collapsed node expands it once its timer runs out.
    intptr_t dragDrop(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    // The timer of a drag over a collapsed node ran out: that node is expanded, the current row kept.
    void expandDragRow();
    void setDefaults() override;
    void createWindow(FLDCREATE& record) override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool scroll(os::Win win, uint32_t message, int code, int32_t position, bool report) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    void drawLineContent(os::Dc* dc, const qrect& r, int32_t n, bool highlighted) override;
    void setScrollRange(bool redraw) override;
    int32_t topMargin() override { return headerHidden ? 0 : headerHeight; }

    // ---- geometry (window coordinates of the rows window)
    int32_t levelPosition(const TREEnode* node);
    int32_t textLeft(const TREEnode* node);
    int32_t nodeTextWidth(const TREEnode* node);
    qrect boxRect(int32_t row, const TREEnode* node);
    // The expand box drawn by hand where no icon file holds its icon: a framed square with a
    // minus while the node is expanded and a plus while it is not.
    void drawPlainBox(os::Dc* dc, const qrect& r, bool expanded);
    qrect iconRect(int32_t row, const TREEnode* node);
    qrect textRect(int32_t row, const TREEnode* node);
    // A move under hot tracking: the node whose text is under the point becomes the hot node.
    void trackHot(os::Win win, qpoint point);
    // A cell (column from 1); with textWidth as wide as the node's column values and 6 more.
    qrect columnRect(int32_t row, const TREEnode* node, int32_t column, bool textWidth);
    void setLineHeight(bool redraw);
    void recalcWidth();
    void redrawNode(const TREEnode* node);

    // ---- columns
    int32_t columnCount() const { return int32_t(headings.size()); }
    void addColumn(const std::string& text, int32_t width);
    void clearColumns();
    void syncColumnWidths();
    // The column positions from the stored position list (one row per position, 0 to the column
    // count; rows beyond the columns add columns), and a new such list of them.
    void loadColumnPositions(qlist& list);
    qlist* storeColumnPositions() const;
    // Replaces the columns from a text of parts that each end at "+": a heading and, after a ",",
    // a width in widths of "W" (without one the default width); text after the last "+" is unused.
    void setColumnsFromText(const std::string& text);
    void setupColumns();
    void setColumnCount(int32_t count);
    // The divider within 3 pixels of x (content coordinates), -1 when none.
    int32_t dividerAt(int32_t x) const;
    // The column under x (window coordinates): points beyond the last position give the last.
    int32_t columnAtX(int32_t x);
    std::string headingsText() const;
    void setHeadings(const std::string& text);
    std::string widthsText() const;
    void setWidths(const std::string& text);
    // The alignment of a column's rows (or its heading): 0 left, 1 right, 2 centred.
    uint8_t alignmentOf(int32_t column, bool heading) const;
    uint8_t ownAlignment() const;
    int32_t defaultWidth();
    void drawHeader(os::Dc* dc, const qrect& client);
    void drawHeading(os::Dc* dc, const qrect& r, int32_t column, int32_t allowance);
    bool headerMouse(os::Win win, uint32_t message, const qkey& key, qpoint point);
    void endResize();
    void setThemeMode(int32_t mode, bool force);
    // Whether a hot node is tracked under the mouse: themed drawing, the field enabled.
    bool mouseOver() const;
    // Hot tracking off: the capture released, the hot node drawn plain again and forgotten.
    void endHotTrack();
    // A tooltip for a text that does not fit: true when answered.
    bool tooltip(FLDtipRequest& request);

    // ---- the in-place editor
    treeeditor* beginEdit(int32_t row, TREEnode* node, int32_t column);
    void endEdit();
    int16_t getEditColumn() const { return editColumn; }
    const std::string& getEditedText() const { return editedText; }
    // Opens the editor on the current row (method 279): column 1 or less the node text of an
    // editable node, a column up to the count when event 78 agrees. True when one opened.
    bool editCurrent(int32_t column, bool focusFirst);
    // Sends a tree event with the node (and the column and text where the event has them).
    bool sendTreeEvent(int32_t code, TREEnode* node);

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
    // The live node a value names: an item reference to a node item whose node still exists; null
    // for anything else. With tree given, a node of another tree is null too.
    static TREEnode* nodeOfValue(fldval& value, const fldtree* tree = nullptr);

    // ---- node lists
    void buildFromPathList(TREEnode* parent, qlist& list);
    void buildFromLevelList(TREEnode* base, qlist& list, int levels, int attributes, bool force, int valuesColumn);
    void rebuildFromList(qlist& list);
    // In design mode an empty tree holds a few placeholder nodes, for a design window that shows
    // its lines; they are never stored (the class keeps the initial nodes apart).
    void buildDesignSample();
    void exportPathList(TREEnode* start, qlist& list);
    void exportLevelList(TREEnode* start, qlist& list, bool storedEditable, bool withColumnValues);
    static void rowToColumnText(qlist& row, fldval& out);

    bool sortChildren = false, sortIgnoresCase = false;
    bool newNodeEditable = false;
    int32_t newNodeIdent = 0;
    int32_t boxIcon = TREEboxIcon, defaultIcon = TREEdefaultIcon;
    int16_t indent = 0;
    int32_t boxesAtLevel = 1;
    int32_t openImageMode = 0;
    bool horizontalLines = true, verticalLines = true, showIcons = true;
    int16_t lineExtension = 0;
    // Columns: their headings, the positions of their edges (position n is the right edge of
    // column n; position 0 is 0) and how they are drawn.
    std::vector<std::unique_ptr<treeheading>> headings;
    std::vector<int16_t> positions = std::vector<int16_t>(TREEmostColumns + 1, 0);
    bool headerHidden = true, columnsResizable = true, boldHeadings = false, fullRowHighlight = true;
    bool columnsSetUp = false;
    uint32_t headingColour = TREEheadingColour, headingTextColour = TREEdefaultColour;
    int16_t defaultColumnWidth = 0;
    int16_t alignTarget = 0;
    std::vector<uint8_t> columnAlign = std::vector<uint8_t>(TREEmostColumns, TREEalignOwn);
    std::vector<uint8_t> defaultAlign = std::vector<uint8_t>(TREEmostColumns, TREEalignOwn);
    int32_t headerHeight = 0;
    int32_t themeMode = 0;
    bool themed = false;
    // A column resize drag: the column (0-based), its limits and the pointer's start and now.
    bool resizing = false;
    int16_t resizeColumn = -1;
    int32_t resizeMinX = 0, resizeMaxX = 0, resizeStartX = 0, resizeX = 0;
    // The editor and what its end leaves for the events that follow.
    treeeditor* editor = nullptr;
    fldtreeentry* entry = nullptr;
    uint32_t entrySerial = 0;
    int16_t editColumn = 0;
    TREEnode* editedNode = nullptr;
    std::string editedText;
    // The initial nodes as the class keeps them (a level list with five attribute columns).
    std::unique_ptr<qlist> designList;
    // Set once the field record's settings are read: the defaults set after that keep them.
    bool settingsRead = false;
    uint32_t disabledColour = 0x80000011u;
    uint32_t serialCounter = 1;
    bool expanding = false;
    TREEnode* lastTop = nullptr;
    TREEnode* eventNode = nullptr;
    TREEnode* hotNode = nullptr;
    bool hotTracking = false;  // the rows window holds the mouse for the hot node
    int32_t dragRow = 0;        // the row a drag is over
    bool expandTimer = false;   // the drag's auto-expand timer runs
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
    // While many nodes go in, the rows are measured and drawn once, after the last: holdRows
    // answers whether they were held already, which releaseRows takes with whether rows changed.
    bool holdRows();
    void releaseRows(bool wasHeld, bool changed);

private:
    std::vector<TREEnode*> rows;
    std::vector<uint8_t> rowSelected;
    int32_t rowCurrent = 0;
};

// Expands (expand true) or collapses the node on a shown line, when it is not so already; the
// owner is asked only before a collapse. Answers the rows added or taken away.
int32_t TREEexpandLine(fldtree& tree, int32_t line, bool expand);

// A node's column values (a tab-separated text, one leading tab dropped) as a one-row list of
// character columns, one per part.
void TREEvalueToList(const std::string& values, fldval& out);

// The tree list a field is, or null.
fldtree* TREEasTree(fldbasic* field);
// The tree whose design list (property 753) was read last, while it lives; null otherwise. The
// design-time node editor takes its display settings.
fldtree* TREEdesignListSource();
void TREErememberDesignListSource(fldtree* tree);
// The tree list of the current field record of a class format: the list field's settings (its
// multiple selection and drops) and no nodes; a program gives them by its methods.
fldtree* TREEmakeField(wrfmt& format, FLDCREATE& record, fldbasic* container);
// Writes the tree's settings into the format's current field record (column 3).
void TREEstoreField(fldtree& tree, wrfmt& format);
// The stored record's side of a tree list's properties: the first one assigned to a record
// without settings starts them from the defaults. Always false: the window layer then stores it.
bool TREErecordAttribute(wrfmt& format, int property, int code, fldval* value, fldval& result);
