// ide/classbrowser/inherittree: the class inheritance window. A tool window (at most one) with a tree of the
// classes of every open library by superclass: a root, under it one node per class kind that
// takes superclasses, under a kind its classes without a superclass, under a class its
// subclasses from any library; classes derived from an external component object hang under a
// node of that component below their kind. Selecting a class shows it in the property inspector;
// the class browser's notices keep the tree current.
//
// Invariants:
// - A node's children are made when it is first expanded (its record's made flag); a node whose
//   children were never made is brought up to date by making them later, so notices only touch
//   nodes whose children exist.
// - Each node's record lives in the tree's map by node serial and goes when the node goes.
// - Libraries are held as pointers only while open: the library layer's closing notice removes
//   every node of a closing library first.
// - UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "library/classref.h"
#include "listfields/tree.h"
#include "windows/dialogfields.h"

class libfile;
class tqappfile;

inline constexpr int32_t INHwindowId = 1520;
inline constexpr uint32_t INHwindowTemplate = 1520;
// The template's fields: the toolbar, the tree's place and the information line.
enum : int32_t { INHfieldToolbar = 2, INHfieldTree = 3, INHfieldInfo = 4 };
// Settings: the section, the key of the display flags (bit 0 the toolbar, bit 1 the
// information line) and their default.
inline constexpr int INHsettingsSection = 22, INHkeyDisplay = 3;
enum : int32_t { INHshowToolbar = 1, INHshowInfo = 2 };
inline constexpr int32_t INHdisplayDefault = INHshowToolbar | INHshowInfo;
// Texts: the root's; kind names (13040 + kind up to 13, 13022 + kind from 32, before "$").
inline constexpr int INHtextRoot = 14881, INHtextKindFirst = 13040, INHtextKindLater = 13022;
// The icon of an external component node.
inline constexpr int32_t INHiconComponent = 1652;
// A class with more superclasses above it than this is found only where its upper levels were
// expanded before.
inline constexpr int INHfindDepth = 10;
// Commands: of the window (toolbar, information line, save the settings) and of the context
// menu on a class (open it, its methods).
enum : int {
    INHcmdToolbar = 1002,
    INHcmdInfoLine = 1004,
    INHcmdSaveSettings = 1006,
    INHcmdOpenClass = 1102,
    INHcmdMethods = 1103,
};
// Window messages: context menu states, menu commands, edit states, edit commands, the
// information line.
enum : uint32_t {
    INHmsgMenuOpening = 1030,
    INHmsgCommand = 1031,
    INHmsgContextMenu = 1036,
    INHmsgEditStates = 1038,
    INHmsgEditCommand = 1039,
    INHmsgInfo = 1045,
};
// Information line requests: a given text, the window's own, read into the window's own.
enum : uintptr_t { INHinfoGiven = 1, INHinfoOwn = 2, INHinfoRead = 3 };
// Edit states: the request for the answer bits, the bit for a current line; the command that
// brings the inspector forward.
inline constexpr uintptr_t INHeditStatesRequest = 1;
inline constexpr intptr_t INHeditHasLine = 8;
inline constexpr uintptr_t INHeditInspector = 4;

// What a node stands for: the root (no library, number 0), a class kind (no library, the kind),
// a class (library and number) or an external component (its name, under its kind).
struct INHnode {
    tqappfile* library = nullptr;
    int32_t number = 0;
    std::string component;
    bool made = false;  // its children were made
};

// The states of the context menu's two entries.
struct INHmenuStates {
    bool openClass = false;
    bool methods = false;
};

class wndinherit;

class wndinherittree : public fldtree {
public:
    wndinherittree(const FLDCREATE* record, wndinherit* owner);
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void currentLineChanged(int32_t now, int32_t before) override;

    INHnode* dataOf(const TREEnode* node);
    // Makes the node's children once.
    void makeChildren(TREEnode* node);
    // A node for a class under a parent (its children not made yet).
    TREEnode* addClassNode(const CLASSREF& cls, TREEnode* parent);
    // The node of a class, of a kind (no library), or of a component under a kind; null.
    TREEnode* findClass(const CLASSREF& cls) const;
    TREEnode* findKind(int kind) const;
    TREEnode* findComponent(int kind, const std::string& name) const;
    // The class of a node when it is a class node of an existing class.
    bool classOf(const TREEnode* node, CLASSREF& out) const;

    wndinherit* owner = nullptr;
    TREEnode* root = nullptr;
    std::map<uint32_t, INHnode> nodes;  // by node serial
};

class wndinherit : public fldDialogWindow {
public:
    explicit wndinherit(const FLDCREATE* record);
    ~wndinherit() override;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;

    // Shows the current node's class in the property inspector (unless it shows it already).
    void inspectCurrent(bool again);
    void applyDisplay();
    void setInfo(const std::string& text);

    wndinherittree* tree = nullptr;
    int32_t display = INHdisplayDefault;
    std::string info;  // the window's text buffer
    CLASSREF inspected;
};

// The window, or null.
wndinherit* WNDinheritWindow();
// Brings the window forward (making it when there is none); with a class, its node is found
// (expanding the path to it) and made the current line. False when no window could be made.
bool WNDinheritOpen(const CLASSREF* cls);
// Finds a class's node: searches the nodes there are; failing that, with expanding and below the
// depth limit, finds and expands the node of its superclass (or of its kind) and searches again.
TREEnode* WNDinheritFind(const CLASSREF& cls, bool expand, int depth);

// ---- the class browser's notices
void WNDinheritClassChanged(const CLASSREF& cls);
void WNDinheritClassRenamed(const CLASSREF& cls);
void WNDinheritClassMoved(const CLASSREF& cls);
void WNDinheritClassDeleted(const CLASSREF& cls);
// The library layer's broadcasts: 28 a library is closing, 29 one was opened.
void WNDinheritLibraryBroadcast(libfile& library, int code);

// The context menu's entries for the current node, and a command of the window's.
INHmenuStates WNDinheritMenuStates();
bool WNDinheritCommand(int command);
// The classes of a kind that sit at its top (no superclass, or one that no open library has),
// in the tree's order: by library, then by name.
std::vector<CLASSREF> WNDinheritTopClasses(int kind);
// The classes whose superclass is that class, in the same order.
std::vector<CLASSREF> WNDinheritSubclasses(const CLASSREF& cls);
// The app command that opens the window (1520), and the design item's class operation.
int WNDinheritAppCommand();
void CTREEshowClass(const CLASSREF& cls);
