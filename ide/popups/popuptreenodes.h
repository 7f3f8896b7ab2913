// ide/popups/popuptreenodes: the design-time editor of a tree list's initial nodes (property 753).
//
// The popup of that property is a window of its own: a tree in which the developer adds, renames
// and deletes nodes, and sets a node's expandable and editable flags, colour, icon and ident
// through its context menu. Closing the window writes the nodes back as a level list with five
// attribute columns; Escape leaves the property as it was.
//
// Inside the editor every node is expanded and editable, so that all of them can be seen and
// renamed; the editable flag the class keeps is the node's stored-editable bit, which the menu
// toggles and the saved list carries.
//
// The window keeps its own copy of the launch's edit record: the colour and icon popups it opens
// for a node are launches of their own.
#pragma once

#include <cstdint>
#include <string>

#include "ide/popups/popupeditors.h"
#include "listfields/tree.h"
#include "menus/menu.h"
#include "windows/dialogfields.h"

class treenodeswindow;

inline constexpr uint32_t TREEDnodesTemplate = 667, TREEDidentTemplate = 668;
// The fields of the editor's template: the tree's place and its buttons; the ident's entry.
enum : int32_t {
    TREEDfieldTree = 1,
    TREEDfieldAddTop = 2,
    TREEDfieldAddSibling = 3,
    TREEDfieldAddChild = 4,
    TREEDfieldDelete = 5,
    TREEDfieldDeleteAll = 6,
    TREEDfieldIdent = 10,
};
// The texts of new nodes and of the question before all go.
enum : int32_t {
    TREEDtxtNewNode = 14380,
    TREEDtxtNewSibling = 14381,
    TREEDtxtNewChild = 14382,
    TREEDtxtDeleteAll = 14385,
};
// The node's context menu (its title is text 15700, its lines the texts after it) and its commands.
inline constexpr int32_t TREEDmenu = 15700;
enum : int32_t {
    TREEDcmdExpandable = 1201,
    TREEDcmdEditable = 1202,
    TREEDcmdColour = 1203,
    TREEDcmdDefaultColour = 1204,
    TREEDcmdIcon = 1205,
    TREEDcmdClearIcon = 1206,
    TREEDcmdIdent = 1207,
    TREEDcmdClearIdent = 1208,
};
// The window's own events that save and close (besides the close box), and the detail an OK
// from the keys is reported with.
inline constexpr int32_t TREEDeventEnds = 42, TREEDdetailOk = 6;
// The level list's attribute columns (icon, ident, editable, state, colour).
inline constexpr int TREEDattributeColumns = 5;
// The editor window is kept this far inside the work area.
inline constexpr int16_t TREEDworkAreaInset = 5;

// The tree inside the editor: the node of the open context menu and what its commands do.
class fldtreedesign : public fldtree {
public:
    using fldtree::fldtree;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;

    // The context menu of a node: its title and lines, the flags ticked and the icon id and ident
    // in the texts of their clearing lines.
    void buildMenu(qmenuref& ref, const TREEnode& node);
    // A menu command on the menu node (1201 to 1208); false for another command or without one.
    bool command(int32_t id);
    // The colour or icon picked for the menu node; the menu node is cleared either way.
    void colourChosen(uint32_t colour);
    void iconChosen(int32_t icon);
    // The node whose menu or picker is open (null: none).
    TREEnode* menuNode() const;
    void setMenuNode(TREEnode* node, qpoint screenAt);

    treenodeswindow* window = nullptr;

private:
    void redrawAndForget();

    TREEnode* menuNode_ = nullptr;
    uint32_t menuSerial_ = 0;
    qpoint menuAt_{};
};

class treenodeswindow : public fldDialogWindow {
public:
    // The editor of the current edit's value, to be opened at a screen point.
    treenodeswindow(int16_t x, int16_t y);
    ~treenodeswindow() override;
    // Opens the window, builds its tree from the value and shows it; false when it could not.
    bool open();
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    // Writes the nodes back into the property and closes.
    void save();
    // Closes without writing.
    void cancel();

    // Adds a node as the buttons do (field 2, 3 or 4): null when there is no place for it.
    TREEnode* addNode(int32_t button);
    // Deletes the current node (field 5); all nodes once the user agreed (field 6).
    void deleteCurrent();
    void deleteAll(bool asked);

    fldtreedesign* tree = nullptr;
    // The launch that opened the editor: where the saved value goes.
    qpropedit edit;

private:
    bool closingEvent(const fldevent& event);
    void close();

    int16_t x_ = 0, y_ = 0;
    bool closing_ = false;
};

// The small window in which a node's ident is typed.
class treeidentwindow : public fldDialogWindow {
public:
    treeidentwindow(fldtreedesign* tree, TREEnode* node, int16_t x, int16_t y);
    bool open();
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    // Takes the typed number as the node's ident (a text that is no number leaves it) and closes.
    void commit();

private:
    void close();

    fldtreedesign* tree_ = nullptr;
    uint32_t treeSerial_ = 0;
    TREEnode* node_ = nullptr;
    uint32_t nodeSerial_ = 0;
    int16_t x_ = 0, y_ = 0;
    bool closing_ = false;
};

// A rectangle kept within the work area shrunk by inset on every side: moved left by what passes
// its right edge, moved up to meet its bottom edge unless its top would then leave it.
qrect TREEDkeepInside(const qrect& r, const qrect& area, int16_t inset);

// The popup of property 753: the editor window at the edit's corner.
intptr_t POPtreeNodesFactory(qpropedit& record);
// The editor window open now (null: none).
treenodeswindow* TREEDopenEditor();
