// The debugger's shortcut keys window: see debugshortcuts.h.
#include "ide/debugger/debugshortcuts.h"

#include <algorithm>

#include "core/config.h"
#include "core/ticks.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "ide/debugger/debugpanes.h"
#include "ide/dialogbuttons.h"
#include "ide/idenums.h"
#include "ide/methodeditor/methodeditor.h"
#include "menus/menu.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"

namespace {

// Lets the user edit the debugger's shortcut keys in a dialog. A key press goes from
// DBGshortcutField::keyEvent to typed, which asks DBGshortcutTyped for a verdict and changes the
// window's keys. Those are a working copy: confirm stores them, while cancel loads the stored ones
// again. Keys are compared as 16-bit values, the code in the low byte plus flag bits, so both
// sides of a comparison must have gone through storedForm.
const FLDCREATE* windowRecord()
{
    static FLDCREATE r = [] {
        FLDCREATE c;
        c.kind = DBGshortcutWindowId;
        return c;
    }();
    return &r;
}

// Virtual keys that keep their usual meaning in a key field (Tab, Return, keypad Enter, Escape),
// and those that clear it (Backspace and the code after it).
bool passesThrough(uint8_t code) { return code == VCHtab || code == VCHenter || code == VCHkeypadEnter || code == VCHescape; }
bool clears(uint8_t code) { return code == VCHbackspace || code == VCHbackspace + 1; }

// A key as stored, its letter upper-cased so that the keys compare as the editor matches them.
uint16_t storedForm(const qkey& key)
{
    uint16_t v = DBGshortcutOf(key);
    const uint8_t c = uint8_t(v);
    // Only character keys are folded; in a virtual key the same low byte is a key code, not a
    // letter. A typed 'a' (0x61) becomes 'A' (0x41) with its flag bits unchanged.
    if (!(v & DBGkeyVirtual) && c >= 'a' && c <= 'z')
        v = uint16_t((v & 0xFF00) | (c - ('a' - 'A')));
    return v;
}

}  // namespace

qkey DBGkeyOfShortcut(uint16_t value)
{
    const bool shift = value & DBGkeyShift, alt = value & DBGkeyAlt, ctrl = value & DBGkeyCtrl;
    const uint8_t code = uint8_t(value);
    return value & DBGkeyVirtual ? qkey::qkeyVirtual(code, shift, alt, ctrl) : qkey::qkeyChar(code, shift, alt, ctrl);
}

std::string DBGshortcutName(uint16_t value)
{
    // A zero code means no key, whatever flag bits are set.
    if (uint8_t(value) == 0)
        return {};
    // When the menu code has no display text for the key, its code byte is shown as a single
    // character.
    const std::string name = MENUshortcutDisplay(DBGkeyOfShortcut(value));
    return name.empty() ? std::string(1, char(uint8_t(value))) : name;
}

DBGshortcutTyping DBGshortcutTyped(const DBGshortcutKeys& keys, int index, const qkey& key,
                                   const std::vector<uint16_t>& menuKeys)
{
    if (key.code == 0)
        return DBGshortcutTyping::pass;  // a modifier alone
    // Shift is not tested, so Shift+Tab passes as Tab does. With Ctrl or Alt held, these keys go
    // on to the conflict checks and can be taken.
    if (key.isVirtual() && !key.isCtrl() && !key.isAlt()) {
        if (passesThrough(key.code))
            return DBGshortcutTyping::pass;
        if (clears(key.code))
            return DBGshortcutTyping::clear;
    }
    if (!key.isVirtual() && key.code == ' ' && !key.isCtrl() && !key.isAlt())
        return DBGshortcutTyping::pass;
    const uint16_t v = storedForm(key);
    // The field's own key is skipped, so typing the key it already holds is no conflict.
    for (int i = 0; i < DBGshortcutCount; ++i)
        if (i != index && keys.keys[i] == v)
            return DBGshortcutTyping::refuse;
    if (std::find(menuKeys.begin(), menuKeys.end(), v) != menuKeys.end())
        return DBGshortcutTyping::refuse;
    return DBGshortcutTyping::take;
}

bool DBGshortcutField::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (message != FLDmKeyDown || !window)
        return flded::keyEvent(win, message, key, flag);
    // True from typed stops the event here, so the base field does not also enter the character as
    // text.
    return window->typed(index, key) || flded::keyEvent(win, message, key, flag);
}

DBGshortcutKeysWindow::DBGshortcutKeysWindow() : fldDialogWindow(windowRecord()) {}

void DBGshortcutKeysWindow::build(const std::vector<uint16_t>& keysOfMenus)
{
    menuKeys = keysOfMenus;
    for (int i = 0; i < DBGshortcutCount; ++i) {
        FLDCREATE rec;
        rec.initFromParent(this, nullptr);
        rec.number = DBGshortcutFirstField + i;
        // The rectangle moves down 18 per key: index 2 passes {100, 42, 220, 54}.
        rec.rect = WNDretireStandIn(this, rec.number, qrect{100, 6 + 18 * i, 220, 18 + 18 * i});
        auto* field = new DBGshortcutField(&rec, this, i);
        field->setDefaults();
        field->createWindow(rec);
    }
    IDEmakeOkAndCancel(this);
    // Must follow the loop, since show finds the fields by number.
    show(DBGloadShortcuts(false));
}

void DBGshortcutKeysWindow::show(const DBGshortcutKeys& shown)
{
    keys = shown;
    for (int i = 0; i < DBGshortcutCount; ++i)
        if (fldbasic* f = WNDfieldByNumber(this, DBGshortcutFirstField + i)) {
            const std::string name = DBGshortcutName(keys.keys[i]);
            FLDsetText(f, STRtagInternal, name.data(), int32_t(name.size()), true);
        }
}

bool DBGshortcutKeysWindow::typed(int index, const qkey& key)
{
    if (index < 0 || index >= DBGshortcutCount)
        return false;
    switch (DBGshortcutTyped(keys, index, key, menuKeys)) {
    case DBGshortcutTyping::pass: return false;
    // The refused key still counts as used, and keys stays as it was.
    case DBGshortcutTyping::refuse: SYSbeep(); return true;
    case DBGshortcutTyping::clear: keys.keys[index] = 0; break;
    case DBGshortcutTyping::take: keys.keys[index] = storedForm(key); break;
    }
    show(keys);
    return true;
}

void DBGshortcutKeysWindow::confirm()
{
    DBGsaveShortcuts(keys);
    CFGsave();
    if (windowObject)
        XWNDclose(windowObject, 1, 0);
}

void DBGshortcutKeysWindow::cancel()
{
    // Drops the edits, so keys matches the stored set again.
    keys = DBGloadShortcuts(false);
    if (windowObject)
        XWNDclose(windowObject, 1, 0);
}

void DBGshortcutKeysWindow::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    // Defaults changes only the working copy and the fields; nothing is stored until OK.
    if (child && event.code == FLDevClick && child->number == DBGshortcutDefaultsButton) {
        show(DBGdefaultShortcuts());
        result = &EVTemptyEvent;
        return;
    }
    if (event.code == FLDevOk) {
        confirm();
        result = &EVTemptyEvent;
        return;
    }
    if (event.code == FLDevCancel || event.code == FLDevClose) {
        cancel();
        result = &EVTemptyEvent;
        return;
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

std::vector<uint16_t> DBGeditorMenuKeys(methodeditor* editor)
{
    std::vector<uint16_t> out;
    // Without an editor or its pane bar the list stays empty, and only the nine fields can
    // conflict with each other.
    auto* bar = editor ? dynamic_cast<DBGpaneBar*>(WNDfieldByNumber(editor, DBGfieldPaneBar)) : nullptr;
    if (!bar)
        return out;
    for (qmenuref ref : bar->menus())
        for (int line = 1; line <= MENUgetLineCount(ref); ++line) {
            const int32_t command = MENUcommandOfLine(ref, line);
            // The nine commands' own lines are left out; otherwise a key would be refused because
            // its own command already shows it in a menu.
            if (!command || std::find(std::begin(DBGshortcutCommands), std::end(DBGshortcutCommands), command) !=
                                std::end(DBGshortcutCommands))
                continue;
            const qkey key = MENUgetKey(ref, command);
            if (key.code)
                out.push_back(storedForm(key));
        }
    return out;
}

DBGshortcutKeysWindow* DBGopenShortcutWindow(methodeditor* editor)
{
    // A window already open is reused with the menu keys collected when it was built; the editor
    // passed now is not read.
    if (xwnd* o = XWNDfindById(DBGshortcutWindowId)) {
        XWNDbringToFront(o, 1, 0);
        return dynamic_cast<DBGshortcutKeysWindow*>(o->rootField);
    }
    auto* w = new DBGshortcutKeysWindow();
    xwnd* o = WNDopenDialog(w, uint32_t(DBGshortcutWindowId));
    if (!o)
        return nullptr;
    // This id is what XWNDfindById looks for on the next call, which keeps a second window from
    // opening.
    o->id = DBGshortcutWindowId;
    w->build(DBGeditorMenuKeys(editor));
    WNDcenterOnWorkArea(o);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    return w;
}
