// ide/notationbrowser/notationtree: the notation browser window (1503): a tree of the notation
// from a root item, each node carrying its item, and a status line with the current node's path.
// Several browsers can be open, each numbered (notationbrowser.h chooses the number); the tree's
// rules apart from the window are in notationbrowser.h.
//
// Invariants:
// - Each node's record (its item, group id and head id) lives in the tree's map by node serial and
//   goes, item and all, when the node goes.
// - A node's children are made when it is first expanded, never again; a node whose item is no
//   longer live is not expanded.
// - UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "listfields/tree.h"
#include "windows/dialogfields.h"

class fldval;
class notationitem;

inline constexpr int32_t NBwindowId = 1503;
inline constexpr uint32_t NBwindowTemplate = 1503;
// The template's fields: the field above the tree, the tree's place and the status line.
enum : int32_t { NBfieldTop = 2, NBfieldTree = 3, NBfieldStatus = 4 };
// Settings: the group and its ids (the window rectangle is the group's own).
inline constexpr int NBsettingsGroup = 14;
enum : int { NBkeyPaneFlags = 3, NBkeyReuse = 1000, NBkeyTooltips = 1001 };
// The commands of the window.
enum : int {
    NBcmdNewRoot = 1000,
    NBcmdRootAtCurrent = 1001,
    NBcmdSaveSettings = 1006,
    NBcmdPick = 1008,
    NBcmdUp = 1009,
};
// The window's menu (its context menu): its number and the text of its first line.
inline constexpr int32_t NBmenu = 21018;
inline constexpr int32_t NBmenuFirstLine = 14331;
// The window messages it answers: menu commands, edit states and edit commands.
enum : uint32_t { NBmsgCommand = 1031, NBmsgEditStates = 1038, NBmsgEditCommand = 1039 };
// The root without a reference, the group that every node of it is marked as, and the ids whose
// children are head nodes.
inline constexpr int16_t NBidRoot = 60;
inline constexpr int NBidVariableGroup = 491;
// The tree's background colour.
inline constexpr uint32_t NBtreeColour = 0x80000011u;
// The cursors of a pick: over a notation item, elsewhere.
inline constexpr uint32_t NBcursorOverItem = 19, NBcursorPicking = 17;
// A plain placeholder item of this id stands for no item under the cursor.
inline constexpr int16_t NBidPlaceholder = 118;
// A browser opened beside another is moved this far right and down from it.
inline constexpr int16_t NBcascadeStep = 20;

// What a node stands for: its item (owned), the group it lists (0 for an item node) and the head
// id of a head node.
struct NBnode {
    std::unique_ptr<notationitem> item;
    int32_t group = 0;
    int32_t head = 0;
    bool made = false;  // its children were made
};

class notationbrowser;

class notationtree : public fldtree {
public:
    notationtree(const FLDCREATE* record, notationbrowser* owner);
    ~notationtree() override;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void currentLineChanged(int32_t now, int32_t before) override;
    // While picking, the mouse and keys belong to the pick (see notationbrowser::pick).
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;

    // Makes the node's children once: a group node's members, an item node's child items and
    // groups; nothing for a node whose item is not live.
    void expand(TREEnode* node);
    NBnode* dataOf(const TREEnode* node);
    // The node's path (notationbrowser.h's NBnodePath) and the names from it to the root.
    std::string pathOf(const TREEnode* node);
    std::vector<std::string> namesUpward(const TREEnode* node) const;
    // The node's path as the notation reads it (no mark of a closed item).
    std::string plainPathOf(const TREEnode* node) const;
    TREEnode* currentNode() { return nodeOfRow(listCurrentLine()); }
    // The tooltip over a node's text: its item's description (a group's or head's by its id).
    bool describe(FLDtipRequest& request);
    // Empties the tree.
    void clearTree();

    notationbrowser* owner = nullptr;
    std::map<uint32_t, NBnode> nodes;  // by node serial
    bool picking = false;  // the tree's window holds the mouse for a pick

private:
    TREEnode* addItemNode(TREEnode* parent, const std::string& text, std::unique_ptr<notationitem> item,
                          int32_t group, int32_t head);
};

class notationbrowser : public fldDialogWindow {
public:
    explicit notationbrowser(const FLDCREATE* record);
    ~notationbrowser() override;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;

    // Runs a command of the window; false for one it does not know.
    bool command(int command);
    // The pane flags shown: field 2 and the status line.
    void applyPanes();
    void setStatus(const std::string& text);
    // Pick mode: the tree's window takes the mouse; the next release re-roots the tree at the
    // item under the cursor (when there is one), a key ends it.
    void pick();
    void endPick(bool take);
    // Shows the context menu at a point of a window and answers the command chosen (0: none).
    int32_t trackMenu(int32_t x, int32_t y, os::Win win);
    // Whether the current node's parent path names an item to re-root at.
    bool canGoUp();
    // Puts the current node's path on the clipboard as text; false when no line is current.
    bool copyPath();
    // Shows the current node's item in the property inspector (opening it), unless it shows it
    // already and again is not set.
    void inspectCurrent(bool again);

    int16_t number = 0;
    notationtree* tree = nullptr;
    int32_t paneFlags = 7;
    bool tooltips = false;
    std::string statusText;
    uint32_t inspectedSerial = 0;  // the node last shown in the inspector
    uint32_t cursorBefore = 0;     // the cursor a pick gives back
};

// Makes the root of a browser's tree: the item of the path text, or without one (or one that does
// not evaluate) the plain root item. A text naming a group of its owner makes a group node.
void NBsetRoot(notationbrowser& browser, const std::string& path);
// Adds the root node for an item, shows it, makes line 1 current.
void NBaddRootNode(notationtree& tree, const std::string& text, std::unique_ptr<notationitem> item, int32_t group);
// The item a path text evaluates to (owned), or null when the notation cannot read it.
std::unique_ptr<notationitem> NBitemFromText(const std::string& path);
// Whether the item and every owner above it still stand for something: no closed library and no
// object whose instance has gone.
bool NBitemIsLive(notationitem* item);

// The path of an item from $root, as the notation writes it.
std::string NBitemPath(notationitem* item);
// The notation item under the mouse (a field of a window instance), as an item reference in out;
// an empty reference when there is none. False when nothing is there.
bool NBitemAtCursor(fldval& out);

// Opens a browser rooted at the path (empty: the root of the notation). With the reuse flag set
// and a browser open, that browser is emptied, re-rooted and brought to the front. Null when no
// window could be made.
notationbrowser* NBopen(const std::string& path);
// The current node's path of the frontmost browser, and whether its item is live; empty when no
// browser is open.
std::string NBcurrentPath(bool* live = nullptr);
// The open browsers, first opened first.
std::vector<notationbrowser*> NBbrowsers();
// The reuse flag all browsers share.
bool& NBreuse();
// Application command 1503 opens a browser at the root: 1 when the command is another one.
int NBapplicationCommand(int32_t command);
