// ide/popups/popupkey: the popup that catches a menu line's shortcut key. Pressing a key that can be a
// shortcut (F1 to F15, or a character with Ctrl or Alt) shows its name in the entry; Delete
// empties it, as the clear button does; any other key only beeps. OK assigns the name shown (a
// refused one keeps the popup open).
#pragma once

#include <cstdint>
#include <string>

#include "core/keys.h"
#include "fields/entry.h"
#include "ide/popups/popupeditors.h"
#include "windows/dialogfields.h"

inline constexpr uint32_t POPkeyTemplate = 416;
// The key of platform 0, whose modifiers have names of their own.
inline constexpr int POPkeyModeProperty = 900;

// Whether a key can be a shortcut; the key's name (its modifiers, then the key), with the names
// of platform 0 in key mode where the texts give them.
bool POPkeyIsShortcut(const qkey& key, bool keyMode);
std::string POPkeyName(const qkey& key, bool keyMode);

class wndkeypopup;

// The entry of the popup, which catches the keys pressed.
class fldkeyentry : public flded {
public:
    fldkeyentry(const FLDCREATE* record, wndkeypopup* popup) : flded(record), popup(popup) {}
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;

    wndkeypopup* popup;
};

class wndkeypopup : public fldDialogWindow {
public:
    using fldDialogWindow::fldDialogWindow;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    // Assigns the entry's text; false (the window stays) when it was refused.
    bool commit();
    void clear();

    bool keyMode = false;
    fldkeyentry* entry = nullptr;
};

intptr_t POPkeyFactory(qpropedit& record);
