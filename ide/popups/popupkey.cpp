// The shortcut key popup; see popupkey.h.
#include "ide/popups/popupkey.h"

#include <cctype>

#include "core/queue.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/ticks.h"
#include "fields/attributes.h"
#include "fields/buttons.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/standins.h"

namespace {

// Turns a key press into the text of a menu shortcut and hands that text to the property being
// edited. POPkeyFactory builds the window, places the entry that catches keys and loads the
// current value into it. From then on the entry's text is the pending choice: an accepted key or a
// clear replaces it, and the property is left alone until OK runs commit. The other closing events
// handled here cancel instead.
constexpr int32_t entryField = 2, clearField = 3;
constexpr int32_t eventPopupEnds = 42;
// The modifier names: of platform 0 (key mode), and of this platform.
constexpr int textAlt0 = 28, textCtrl0 = 29, textAlt = 30, textCtrl = 31, textShift = 32;
// A menu line's key text names function keys F1 to F15 only: a higher one would be kept as "F".
constexpr uint8_t lastFunctionKey = 15;

const FLDCREATE* popupRecord()
{
    static FLDCREATE r = [] {
        FLDCREATE c;
        c.kind = int32_t(POPkeyTemplate);
        return c;
    }();
    return &r;
}


// A modifier's name; in key mode the platform's own when the text module has one.
std::string modifierName(int keyModeText, int text, bool keyMode)
{
    // An empty key mode text falls through to the ordinary name, so the modifier still shows up in
    // the result.
    if (keyMode)
        if (std::string own = REStext(keyModeText); !own.empty())
            return own;
    return REStext(text);
}

}  // namespace

bool POPkeyIsShortcut(const qkey& key, bool)
{
    if (key.isVirtual())
        return key.code >= 1 && key.code <= lastFunctionKey;
    // isgraph turns away the space and control characters, and Shift alone does not qualify:
    // Shift+A is refused, Ctrl+Shift+A is accepted.
    return key.isCharacter() && std::isgraph(key.code) && (key.isCtrl() || key.isAlt());
}

// Expects a key POPkeyIsShortcut has accepted, as any virtual code is written as "F" and its
// number. The modifiers come in the fixed order Ctrl, Shift, Alt with no separator added: virtual
// code 5 with Ctrl gives the Ctrl name and "F5", and a plain "s" with Ctrl ends in "S".
std::string POPkeyName(const qkey& key, bool keyMode)
{
    std::string out;
    if (key.isCtrl())
        out += modifierName(textCtrl0, textCtrl, keyMode);
    if (key.isShift())
        out += REStext(textShift);
    if (key.isAlt())
        out += modifierName(textAlt0, textAlt, keyMode);
    if (key.isVirtual())
        return out + "F" + std::to_string(key.code);
    return out + char(std::toupper(key.code));
}

bool fldkeyentry::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (message != FLDmKeyDown || !popup)
        return flded::keyEvent(win, message, key, flag);
    if (POPkeyIsShortcut(key, popup->keyMode)) {
        const std::string name = POPkeyName(key, popup->keyMode);
        FLDsetText(this, STRtagInternal, name.data(), int32_t(name.size()), true);
        // The base class does not see this key down, so the entry holds just the name set here.
        return true;
    }
    if (key.isVirtual()) {
        // Return and Escape end the popup as usual.
        if (key.code == VCHenter || key.code == VCHkeypadEnter || key.code == VCHescape)
            return flded::keyEvent(win, message, key, flag);
        if (key.code == VCHdelete) {
            popup->clear();
            return true;
        }
    }
    SYSbeep();
    return true;
}

// Empties the entry without touching the property; a following OK then delivers the empty text.
void wndkeypopup::clear()
{
    if (entry)
        FLDsetText(entry, STRtagInternal, "", 0, true);
}

bool wndkeypopup::commit()
{
    fldval value;
    FLDsetResultText(value, entry ? entry->str() : std::string());
    return POPdeliverValue(&value);
}

void wndkeypopup::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    switch (event.code) {
    case FLDevClick:
        if (event.field() && event.field()->number == clearField) {
            clear();
            result = &EVTemptyEvent;
            return;
        }
        break;
    case FLDevOk:
        // A refused key keeps the window and refuses the event.
        commit();
        result = &EVTemptyEvent;
        return;
    case FLDevWindowActivate:
    case FLDevClose:
    case FLDevCancel:
    case FLDevQueued:
    case FLDevCommand:
    case eventPopupEnds:
        POPcancel();
        result = &EVTemptyEvent;
        return;
    default: break;
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

intptr_t POPkeyFactory(qpropedit& record)
{
    auto* w = new wndkeypopup(popupRecord());
    xwnd* o = POPopenPopupDialog(w, POPkeyTemplate);
    if (!o)
        return 0;
    w->keyMode = record.propertyId == POPkeyModeProperty;
    auto* entry = WNDmakeInPlaceOf<fldkeyentry>(w, entryField, qrect{2, 3, 121, 14}, 0, w);
    w->entry = entry;
    if (fldbasic* standIn = WNDfieldByNumber(w, clearField)) {
        str255 caption;
        FLDgetText(standIn, caption);
        caption.convertCharset(STRtagInternal);
        FLDCREATE button;
        button.initFromParent(w, nullptr);
        button.number = clearField;
        button.rect = WNDretireStandIn(w, clearField, qrect{124, 2, 157, 15});
        auto* clear = new fldpush(&button, 0, PUSHstyleSystem);
        clear->setDefaults();
        FLDsetText(clear, STRtagInternal, reinterpret_cast<const char*>(caption.chars()), caption.length(), false);
        clear->createWindow(button);
    }
    const qpropedit& edit = POPcurrentEdit();
    if (edit.value) {
        const std::string shown = FLDvalueText(*edit.value);
        FLDsetText(entry, STRtagInternal, shown.data(), int32_t(shown.size()), false);
    }
    if (fldbasic* active = FLDglobals().activeWindow)
        XWNDsetOwner(o, active, 0);
    POPshowAtEdit(o, record);
    FLDsetFocusField(entry);
    return reinterpret_cast<intptr_t>(w);
}
