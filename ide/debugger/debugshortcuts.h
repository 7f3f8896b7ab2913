// ide/debugger/debugshortcuts: the window of the debugger's nine shortcut keys (window 230, opened
// by debugger command 3422). Each of its nine key fields shows the name of one key; a key typed
// into a field becomes that key, unless another of the nine fields or a line of the debugging
// editor's menus uses it already (a beep). Tab, Return and Escape keep their usual meaning, and
// Backspace clears the field. Defaults puts the built-in keys in the fields; OK stores them and
// the editors take them at once; Cancel and closing keep the stored keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/keys.h"
#include "fields/entry.h"
#include "ide/debugger/debugoptions.h"
#include "windows/dialogfields.h"

class methodeditor;

inline constexpr int32_t DBGshortcutWindowId = 230;
inline constexpr int32_t DBGshortcutFirstField = 100;  // to 108, in the order of the nine keys
inline constexpr int32_t DBGshortcutDefaultsButton = 120;

// The key a stored 16-bit value stands for, and the name it shows (empty for none).
qkey DBGkeyOfShortcut(uint16_t value);
std::string DBGshortcutName(uint16_t value);
// What a key typed into a key field does: taken as the field's key, cleared, refused with a beep,
// or passed on with its usual meaning.
enum class DBGshortcutTyping { take, clear, refuse, pass };
// For field index (0 to 8): refused when another field holds the same key, or one of menuKeys
// (the keys of the editor's menu lines) is that key; a key with no code is refused too.
DBGshortcutTyping DBGshortcutTyped(const DBGshortcutKeys& keys, int index, const qkey& key,
                                   const std::vector<uint16_t>& menuKeys);

class DBGshortcutKeysWindow;

// A key field: catches the keys typed into it.
class DBGshortcutField : public flded {
public:
    DBGshortcutField(const FLDCREATE* record, DBGshortcutKeysWindow* window, int index)
        : flded(record), window(window), index(index) {}
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    DBGshortcutKeysWindow* window;
    int index;
};

class DBGshortcutKeysWindow : public fldDialogWindow {
public:
    DBGshortcutKeysWindow();
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    // The key fields in place of the template's, filled with the stored keys.
    void build(const std::vector<uint16_t>& menuKeys);
    // Shows the keys in the fields.
    void show(const DBGshortcutKeys& shown);
    // A key typed into field index: true when it was used (taken, cleared or refused).
    bool typed(int index, const qkey& key);
    void confirm();
    void cancel();

    DBGshortcutKeys keys;
    std::vector<uint16_t> menuKeys;
};

// The keys of an editor's debugger menu lines other than the nine keys' own commands.
std::vector<uint16_t> DBGeditorMenuKeys(methodeditor* editor);
// Brings window 230 to the front, or opens it for an editor (or none).
DBGshortcutKeysWindow* DBGopenShortcutWindow(methodeditor* editor);
