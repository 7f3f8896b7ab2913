// ide/classbrowser/fieldlist: the field list window of class design. A small tool window with a tree of the
// fields of the active window or remote form design window: the class as the root, each field
// (containers with their children) below it, in field number order. Selecting a node selects the
// field in the design window; the design window's selection shows as the nodes' selected bits.
//
// Invariants:
// - At most one list window exists; its destruction clears the global that names it.
// - The attached design window is held as (pointer, serial) and asked for through the registry,
//   so a design window that went is never touched; a node's field likewise.
// - Every notification does nothing while no list exists or the list shows another window.
// - UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "listfields/tree.h"
#include "windows/dialogfields.h"

class fldwindesign;
class fldbasic;
struct CLASSREF;

inline constexpr int32_t WNDFLkindWindowList = 402;
inline constexpr uint32_t WNDFLwindowTemplate = 402;
inline constexpr int32_t WNDFLtreeField = 1;
// The settings store section of the window list and its keys.
inline constexpr int WNDFLsettingsWindowList = 21;
enum : int { WNDFLkeyIcons = 1000, WNDFLkeyWidths = 1001, WNDFLkeyFullMode = 1002 };
enum : int {
    WNDFLtextTitle = 14750,      // no design window attached
    WNDFLtextTitleOf = 14751,    // followed by the design window's library and class name
    WNDFLtextStatusBar = 14752,  // the node of a window's status bar
};
// The kinds of the design windows a window list follows, and of fields named apart.
enum : int32_t {
    WNDFLdesignWindow = 400,
    WNDFLdesignForm = 401,
    WNDFLkindStatusBar = 1067,
    WNDFLkindMenuBar = 1045,
    WNDFLkindToolbarTop = 1054,
    WNDFLkindToolbarOther = 1055,
    WNDFLkindReportField = 1072,
};
// Field types of the type icon table run from 0 to this.
inline constexpr int WNDFLlastFieldType = 80;
// Icons of the root node and of the inherited field's mark.
enum : int32_t {
    WNDFLiconWindowClass = 1668,
    WNDFLiconFormClass = 1669,
    WNDFLiconInherited = 2194,
    WNDFLiconStatusBar = 1610,
    WNDFLiconReportField = 1824,
};
// The escape that marks an inherited field after its name.
inline constexpr int WNDFLescapeMark = 8;
// Mode bits of the tree.
enum : uint8_t { WNDFLmodeIcons = 0x01, WNDFLmodeFull = 0x02, WNDFLmodeFrozen = 0x04 };
// Flags of a node's data.
enum : uint8_t { WNDFLnodeSelectable = 0x01, WNDFLnodeSelected = 0x10 };
// The commands of the window's menu and context menu.
enum : int {
    WNDFLcmdProperties = 997,
    WNDFLcmdIcons = 998,
    WNDFLcmdSaveSettings = 1000,
    WNDFLcmdExpandAll = 1001,
    WNDFLcmdFullMode = 1002,
    WNDFLcmdPrint = 1003,
    WNDFLcmdMethods = 999,
};
// The design environment's notification that the properties of a node's object are asked for,
// and the receiver it goes to.
inline constexpr const char* WNDFLeventModifyField = "$eb_modifyfld";
inline constexpr int WNDFLideReceiver = 8;
// The printed tree: its title and sub-title ("$": the class), and the indentation of a level.
enum : int { WNDFLtextPrintTitle = 14347, WNDFLtextPrintSubtitle = 14348 };
inline constexpr uint32_t WNDFLprintIndent = 20;

// What a node stands for: the field (none for the root), its kind (0: a field) and its flags.
struct WNDFLnode {
    fldbasic* field = nullptr;
    uint32_t serial = 0;
    int kind = 0;
    uint8_t flags = 0;
};

class wndfieldlist;

class wndfieldtree : public fldtree {
public:
    wndfieldtree(const FLDCREATE* record, wndfieldlist* owner);
    void setScrollRange(bool redraw) override;
    bool scroll(os::Win win, uint32_t message, int code, int32_t position, bool report) override;
    // Backspace goes to the design window as its own key (deleting its selection there).
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;

    // Slot 74: the field nodes of a container under its node.
    void addFieldNodes(fldbasic* container, TREEnode* under);
    // Slot 77: every node goes.
    void clearTree();
    // The node of a field (or of the root for null), or null.
    TREEnode* nodeOf(const fldbasic* field) const;
    WNDFLnode* dataOf(const TREEnode* node);
    // The live field a node stands for, or null.
    fldbasic* fieldOf(const TREEnode* node) const;
    // Adds the node of a field under its container's node at the place of its field number.
    TREEnode* addFieldNode(fldbasic* field);
    void removeFieldNode(TREEnode* node);
    // The node's text and selected bit again from its field.
    void describe(TREEnode* node);

    wndfieldlist* owner = nullptr;
    TREEnode* root = nullptr;
    uint8_t mode = 0;
    // Scroll-range updates asked for while frozen: one is done when the tree thaws.
    bool rangePending = false;
    std::map<uint32_t, WNDFLnode> nodes;  // by node serial
};

class wndfieldlist : public fldDialogWindow {
public:
    explicit wndfieldlist(const FLDCREATE* record);
    ~wndfieldlist() override;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;

    // The attached design window while it lives, else null.
    fldwindesign* design() const;
    wndfieldtree* tree = nullptr;
    int settingsSection = WNDFLsettingsWindowList;
    int32_t listKind = WNDFLkindWindowList;
    fldwindesign* attached = nullptr;
    uint32_t attachedSerial = 0;
    bool attachedFlag = false;
};

// The window list, or null.
wndfieldlist* WNDFLwindowList();
// The text of a field's node: its name part (the status bar's text, the name, else the ident)
// with the inherited mark after it, and in icon mode the escapes in front.
std::string WNDFLnodeText(const fldbasic* field, uint8_t mode);
// The icon of a field's type (0: the table has none).
int32_t WNDFLtypeIcon(const fldbasic* field);

// ---- the notifications design windows call
void WNDFLattach(fldwindesign* window, bool open);
void WNDFLdetach(fldwindesign* window);
void WNDFLfieldChanged(fldwindesign* window, fldbasic* field);
void WNDFLfieldAdded(fldwindesign* window, fldbasic* field);
void WNDFLfieldRemoved(fldwindesign* window, fldbasic* field);
void WNDFLfieldMoved(fldwindesign* window, fldbasic* field);
void WNDFLfieldShown(fldwindesign* window, bool add, fldbasic* field);
void WNDFLclassChanged(const CLASSREF& cls);
void WNDFLfreeze(fldwindesign* window, bool flag);
void WNDFLobjectChanged(fldbasic* field);

// Selecting a node works on the design window's selection: the root clears it; any other node
// clears it unless extending (Shift or Ctrl held), then flips the field's selection.
void WNDFLselectNode(TREEnode* node, bool extend);
// A command of the window's menus: true when it was one of the list's.
bool WNDFLcommand(int command);
// The lines the tree prints: every node's text, depth first, after an indentation escape of its
// level (none for the root).
std::vector<std::string> WNDFLprintLines();
// Prints the tree through the text printer: 0 or the print error (which has been shown).
int WNDFLprint();
// Closes the window list.
void WNDFLclose();

// The window layer's services for the design windows (ide/provides.cpp).
void WNDFLshowFieldTree(void* window);
void WNDFLdesignActivated(void* window);
void WNDFLdesignClosing(void* window);
void WNDFLdesignRebuilt(void* window);
void WNDFLdesignFieldAdded(void* window, void* field);
void WNDFLdesignFieldGoing(void* window, void* field);
void WNDFLdesignSelectionChanged(void* window);
void WNDFLdesignFieldChanged(void* field);
