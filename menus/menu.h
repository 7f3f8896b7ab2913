// menus/menu: menu objects and the menu table.
//
// Every menu (a bar menu, a cascading submenu, a popup, a menu of a menu class) is a qmenu in one
// table of 199 slots, numbered from 1. Nobody keeps a pointer to a menu: callers hold a qmenuref,
// the slot number, and pass it to the MENU operations. A non-zero reference counts as one
// reference on its menu; MENUrelease gives it back. A menu whose last reference went is not
// destroyed at once: it becomes collectable when nothing else keeps it (not in the bar, no
// requested bar position, no line cascading to it, its instance not held), and the idle event or
// a full table collects it.
//
// A menu keeps its lines in order; line 0 stands for the menu itself (disabling it disables the
// whole menu). A line is shown in the menu's item list (what a popup shows) unless it is hidden;
// its item identifier is slot * 256 + its place in that list counted from 1, 0 when hidden.
//
// Built-in menus fill themselves from consecutive numbered texts in the menu line syntax
// (MENUparseLineText): "!help~&Text\cO 12" is a line with help text, visible text with the
// mnemonic O... and command 12, Ctrl+O as its shortcut key.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/bitset.h"
#include "core/keys.h"
#include "menus/menunums.h"

class qevent;
struct qmenu;

struct qmenuref {
    int16_t slot = 0;
    bool operator==(const qmenuref&) const = default;
};

// Where a popup opens: a point on the screen and the corner of the popup that goes there (its
// top-left; with alignRight its right edge is at the point, with alignBottom its bottom edge).
struct MENUplace {
    int32_t x = 0, y = 0;
    bool alignRight = false, alignBottom = false;
};

// Makes the command object of a chosen line: the menu's command factory, or the object attached
// to one line (which knows its command already).
class menumaker {
public:
    virtual ~menumaker() = default;
    virtual qevent* makeCommand(int32_t command) = 0;
};

struct qmenuline {
    qmenu* owner = nullptr;
    uint16_t itemId = 0;  // low byte: place in the item list from 1 (0: hidden); high byte: slot
    int32_t command = 0;
    qkey key;
    int16_t submenu = 0;
    uint16_t textNumber = 0;  // the numbered text the line came from (menu help)
    std::unique_ptr<menumaker> attached;
    uint8_t checked = 0, disabled = 0, unavailable = 0, separator = 0, disabledByField = 0;
    uint32_t icon = 0;
    std::string text;  // visible text, then TAB and the shortcut display
    uint16_t mnemonic = 0;
    int32_t textWidth = 0, shortcutWidth = 0;
    uint8_t style = 0;  // 1 bold, 2 italic, 4 underline

    uint8_t place() const { return uint8_t(itemId & 0xFF); }
    bool enabled() const { return !disabled && !disabledByField && !unavailable; }
};

struct qmenu {
    uint16_t ownId = 0;  // slot * 256
    int32_t builtin = 0;
    int32_t adopted = 0;
    void* instance = nullptr;
    int32_t baseText = 0;
    std::string title;
    int32_t barPosition = 0, requestedPosition = 0;
    int16_t refCount = 1, cascadeCount = 0;
    int16_t nextInBar = 0, prevInBar = 0;
    int16_t separatorCount = 0;
    std::unique_ptr<menumaker> factory;
    uint8_t builtinFilled = 0, closing = 0;
    uint16_t barState = 0, modeBits = 0;
    bitset submenus = bitset::bitset256();
    int32_t widestText = 0, widestShortcut = 0;
    uint8_t titleMnemonic = 0;
    std::vector<qmenuline> lines;  // lines[0] is line 0
    int lineRoom = MENUfirstLineRoom;  // lines the block holds besides line 0

    int16_t slot() const { return int16_t(ownId >> 8); }
    int lineCount() const { return int(lines.size()) - 1; }
    int itemCount() const;  // lines in the item list
};

// The menu layer's own answers for its services (menus/services.h): a numbered text (OS
// characters, empty when there is none) and the application command-state query.
std::string MENUsystemText(int id);
void MENUsystemCommandState(int32_t command, bool& disabled, bool& hidden, bool& checked);
// The width of a menu text in the menu font with a style (the running system's measure).
int32_t MENUmeasureText(const std::string& text, uint8_t style);

// ---- the table ----
// A new menu object with room for line 0 and the first lines (MENUfirstLineRoom); it is in no slot.
qmenu* MENUallocBlock();
qmenu* MENUfromRef(qmenuref ref);
qmenu* MENUinSlot(int slot);
int MENUtableCount();
bool MENUcollectPending();
// Collects unused menus (idle, a full table): answers how many were destroyed.
int MENUfreeUnused();
// Destroys one menu whatever holds it (menus adopted from other code).
void MENUdestroy(int slot);
// Destroys every menu (tests and shut-down): every menu with no cascade first, in passes.
void MENUdestroyAll();
// The last rebuild nesting, and the shut-down pass.
void MENUshutDown();
// The menus go, then the docking manager with its areas and floating toolbars.
void MENUandToolbarsShutDown();

// ---- creation and references ----
bool MENUcreate(qmenuref& ref, int32_t builtin, const std::string& title);
bool MENUselect(qmenuref& ref, int32_t builtin);
void MENUloadBuiltin(qmenuref& ref, int32_t builtin, int32_t textNumber);
void MENUcreateFresh(qmenuref& ref, int32_t builtin);
void MENUopenInstanceMenu(qmenuref& ref, void* instance);
bool MENUfindByInstance(qmenuref& ref, void* instance);
bool MENUfindCommandMenu(qmenuref& ref, int32_t command);
void MENUassignRef(qmenuref& ref, qmenuref other);
void MENUrelease(qmenuref& ref, bool rebuild = false, bool keep = false);
bool MENUsameMenu(qmenuref ref, qmenuref other);
void* MENUgetInstance(qmenuref ref);
void MENUcloseInstanceMenu(qmenuref ref);

// ---- lines ----
int MENUappendLine(qmenuref ref, int32_t command, const std::string& text, const qkey& key = {}, bool enabled = true,
                   bool checked = false, bool hidden = false, uint32_t icon = 0);
int MENUinsertLine(qmenuref ref, int32_t afterCommand, int32_t command, const std::string& text, const qkey& key = {},
                   bool enabled = true, bool checked = false, bool hidden = false);
void MENUdeleteCommand(qmenuref ref, int32_t command);
void MENUclear(qmenuref ref);
int MENUgetLineCount(qmenuref ref, bool fromItems = false);
int32_t MENUcommandOfLine(qmenuref ref, int line);
bool MENUnextCommand(qmenuref ref, int32_t& command);
std::string MENUgetText(qmenuref ref, int32_t command, bool stored = true);
void MENUsetText(qmenuref ref, int32_t command, const std::string& text, bool isTitle = false);
void MENUsetTitle(qmenuref ref, const std::string& text);
void MENUsetCommand(qmenuref ref, int32_t command, int32_t newCommand);
void MENUsetLineTextNumber(qmenuref ref, int32_t command, uint16_t textNumber);
void MENUsetIcon(qmenuref ref, int32_t command, uint32_t icon);
void MENUsetLineStyle(qmenuref ref, int line, int32_t command, uint8_t style);
uint8_t MENUgetStyle(qmenuref ref, int32_t command);
qkey MENUgetKey(qmenuref ref, int32_t command);
void MENUsetKey(qmenuref ref, int32_t command, const qkey& key);
menumaker* MENUgetItemObject(qmenuref ref, int32_t command);
void MENUsetItemObject(qmenuref ref, int32_t command, menumaker* object);
void MENUgetSubmenu(qmenuref ref, int32_t command, qmenuref& out);
void MENUsetSubmenu(qmenuref ref, int32_t command, qmenuref submenu);
void MENUsetLineState(qmenuref ref, int line, bool checked, bool disabled, bool available);
void MENUenableCommand(qmenuref ref, int32_t command, bool enable);
void MENUcheckCommand(qmenuref ref, int32_t command, bool check);
bool MENUisCommandEnabled(qmenuref ref, int32_t command);
bool MENUisChecked(qmenuref ref, int32_t command);
uint16_t MENUgetModeBits(qmenuref ref);
void MENUsetModeBits(qmenuref ref, uint16_t bits);
// The line (from 1) that carries a command, 0 when none.
int MENUlineOfCommand(const qmenu& m, int32_t command);

// ---- building ----
void MENUrebuild(qmenuref ref);
// A built-in menu that exists takes its lines again (the Help menu after a library's help title
// changed); nothing when the menu was never made.
void MENUreinstallBuiltin(int menu);
void MENUbuildFromTexts(qmenuref ref, int32_t firstText, bool askStates);
void MENUrebuildSubmenuSet(qmenu& m);
int32_t MENUbuiltinTextBase(int32_t builtin);
// The line text syntax: text is rewritten to what the line shows. The submenu result is read
// only when submenu is given; help receives the help part of the prefix.
struct MENUparsed {
    int16_t command = 0;
    qkey key;
    uint8_t style = 0;
    int16_t iconCommand = 0;
    int32_t submenu = 0;
    std::string help;
};
void MENUparseLineText(bool parseNumber, std::string& text, MENUparsed& out, bool wantSubmenu = true);
// The shortcut display of a key ("Ctrl+O"), empty for an empty key.
std::string MENUshortcutDisplay(const qkey& key);
// The shortcut notation of a key as menu line texts write it: a backslash, then "c", "s" and "a"
// for Ctrl, Shift and Alt held, then the upper-cased character or "F" and a function key's number
// (1 to 16). A character without modifiers is the character alone; any other key gives nothing.
std::string MENUshortcutText(const qkey& key);
