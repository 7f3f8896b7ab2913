// The popup menu field and the window-class popup menu. See popupmenu.h.
#include "fields/popupmenu.h"

#include "core/queue.h"
#include "core/ticks.h"
#include "fields/attributes.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/popuplist.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "library/instance.h"
#include "notation/instanceitem.h"
#include "notation/item.h"
#include "notation/rootitem.h"
#include "os/display.h"
#include "os/window.h"
#include "core/keys.h"
#include "platform/gdibutton.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "platform/wndborder.h"
#include "platform/wndpaint.h"
#include "values/fldval.h"

namespace {

// One time for all popup fields: the popup list reads and sets it too, through the two functions
// below. The press that closes one field's popup may land on another field, so a time kept in each
// field would not do.
uint32_t lastClosed = 0;
constexpr uint32_t greyText = 0x80000011u;
constexpr int32_t textLeft = 5;
constexpr int propMenuText = FLDpropMenuText, propText = 444, propMenuInstance = FLDpropMenuInstance,
              propBorder = FLDpropBorder;

// The double-click time in ticks (sixtieths of a second).
uint32_t doubleClickTicks() { return uint32_t(os::doubleClickTime()) * 60u / 1000u; }

// The mnemonic of a text: the upper-cased character after its first "&", 0 when none.
char mnemonicOf(const std::string& text)
{
    size_t amp = text.find('&');
    // A text without "&", or with one as its last character, has no mnemonic.
    if (amp == std::string::npos || amp + 1 >= text.size())
        return 0;
    char c = text[amp + 1];
    // Only a to z are raised; any other character is taken as it is. "&File" gives F, "E&xit"
    // gives X.
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

}  // namespace

uint32_t FLDpopupLastClosed() { return lastClosed; }
void FLDsetPopupLastClosed(uint32_t ticks) { lastClosed = ticks; }

fldpopmenu::fldpopmenu(const FLDCREATE* record) : fldbasic(record) { kind = FLDkindPopupMenu; }

fldpopmenu::~fldpopmenu()
{
    const auto& s = FLDserviceTable();
    if (menu && s.releasePopupMenu)
        s.releasePopupMenu(menu);
}

void fldpopmenu::setDefaults()
{
    fldbasic::setDefaults();
    background = 0x80000005u;
    foreground = 0x80000008u;
    pattern = 0;
}

// The menu layer makes the text from the menu, the last command chosen and whether the field shows
// its choice. paint draws it and keyEvent takes the mnemonic from it, so the letter that opens the
// menu is the one in the text shown.
std::string fldpopmenu::shownText() const
{
    const auto& s = FLDserviceTable();
    if (!menu || !s.popupMenuText)
        return {};
    return s.popupMenuText(menu, currentCommand, showsChoice);
}

void fldpopmenu::setCurrentCommand(int32_t command)
{
    if (command == currentCommand)
        return;
    currentCommand = command;
    // The command is remembered in any case, but the box looks different only when it shows the
    // choice.
    if (showsChoice)
        invalidateRect(nullptr);
}

void fldpopmenu::setPopped(bool on)
{
    // Asking for the state it already has causes no repaint.
    if (popped == on)
        return;
    popped = on;
    invalidateRect(nullptr);
}

bool fldpopmenu::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    qrect client;
    WNDgetClientRect(win, &client);
    const bool systemLook = FLDwindowBorderKind(this) == FLDsystemBorderKind;
    // In design mode a disabled field is still drawn in its normal colours.
    const bool disabled = FLDisDisabled(this) && !inDesign();
    if (systemLook) {
        qrect face = client;
        // The base class fills the background before the button face is drawn over it; text comes
        // last.
        fldbasic::eraseBackground(win, ps.dc);
        const uint32_t state = (disabled ? GDIbuttonDisabled : 0) |
                               (stateFlags & FLDsHot || windowFlags & FLDwTracking ? GDIbuttonHot : 0) |
                               (popped ? GDIbuttonPressed : 0);
        GDIdrawSystemPopup(ps.dc, &face, FLDsystemLookColour(this), state);
    }
    std::string text = shownText();
    // In design mode the field shows its own text, which refreshData sets to the source of the
    // menu name in the window-class field, and not a text from the menu.
    if (inDesign()) {
        str255 own;
        FLDgetText(this, own);
        own.convertCharset(STRtagOs);
        text.assign(own.cstring(STRtagOs), size_t(own.length()));
    }
    // The first "&" marks the mnemonic; it is not drawn.
    if (size_t amp = text.find('&'); amp != std::string::npos)
        text.erase(amp, 1);
    qfnt font = FLDfontOf(this);
    os::Handle handle = GDIcreateFont(&font, textSpec.style);
    os::Handle old = ps.dc->selectObject(handle);
    ps.dc->setBkMode(os::BkTransparent);
    GDIsetTextColor(ps.dc, disabled ? greyText : textSpec.colour);
    // With the system look the text moves one pixel right and down while the menu is up, as a
    // pressed button's does. Without it, the box is inverted instead.
    const int32_t shift = popped && systemLook ? 1 : 0;
    // Centred with an odd gap rounded up: for top 0 and bottom 19, a font height of 14 gives (20 -
    // 14 + 1) / 2 = 3 and one of 13 gives 8 / 2 = 4, each plus the shift.
    const int32_t y = client.top + (client.bottom - client.top + 1 - GDIfontHeight(&font) + 1) / 2 + shift;
    GDIdrawText(ps.dc, client.left + textLeft + shift, y, text.data(), uint16_t(std::min<size_t>(text.size(), 65535)), 0);
    // The font must be out of the device context before it is deleted.
    ps.dc->selectObject(old);
    GDIdeleteObject(handle);
    // Comes after the text so that the text is inverted with the box. The client rectangle
    // includes its last pixels and os::Rect ends before its own, hence the two additions.
    if (popped && !systemLook)
        ps.dc->invertRect(os::Rect{client.left, client.top, client.right + 1, client.bottom + 1});
    return true;
}

// The parent is handed the address of menu, not its value, so it can put another menu in place
// before the popup opens. A field without a parent agrees by itself.
bool fldpopmenu::parentAgrees()
{
    return !parent || parent->eventProc(FLDgetHwnd(this), FLDmMenuSetup, uintptr_t(number), intptr_t(&menu), 1) != 0;
}

// Runs the whole popup: the parent is asked, the field is shown pressed, the menu is tracked, and
// only then is the chosen line's event run. Answers the closing time, or 0 when nothing opened.
uint32_t fldpopmenu::openMenu()
{
    const auto& s = FLDserviceTable();
    os::Win win = FLDgetHwnd(this);
    // The order counts: menu is tested after the parent was asked, as the parent may have filled
    // it in.
    if (!win || !parentAgrees() || !menu || !s.trackPopupMenu)
        return 0;
    qrect client;
    WNDgetClientRect(win, &client);
    os::Point topLeft = os::winClientToScreen(win, os::Point{client.left, client.top});
    os::Point bottomRight = os::winClientToScreen(win, os::Point{client.right, client.bottom});
    setPopped(true);
    // The popup handles messages while it is up, so both this field and its top parent may be gone
    // afterwards. Each is known again by a serial number taken beforehand.
    uint32_t serialBefore = serialNumber;
    fldbasic* self = this;
    // The window keeps its status text while the popup shows its own.
    fldbasic* top = FLDgetTopParent(this);
    const uint32_t topSerial = FLDserialOf(top);
    if (top)
        top->eventProc(FLDgetHwnd(top), FLDmTip, FLDtipKeep, 0, 0);
    // Opens one pixel below the field's last row. What comes back is the chosen line's event, not
    // yet run, or null when nothing was chosen.
    qevent* chosen = s.trackPopupMenu(menu, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y + 1);
    // Taken before the event runs: a long-running line must not push the closing time later.
    const uint32_t closed = TIMEticks();
    if (top && FLDisSame(top, topSerial))
        top->eventProc(FLDgetHwnd(top), FLDmTip, FLDtipRestore, 0, 0);
    // The line's event may close the window: the field is looked at only while it is still there.
    if (FLDisSame(self, serialBefore)) {
        // The field is back at rest, and shows the new choice, before the line's event runs, so
        // code run by that event finds it in its final state.
        setPopped(false);
        if (chosen && showsChoice)
            setCurrentCommand(chosen->commandId());
    }
    // Runs even when the field itself is gone: the choice was made and does not depend on the
    // field.
    if (chosen)
        chosen->run();
    // Tested a second time, because the event just run may have removed the field.
    if (FLDisSame(self, serialBefore))
        invalidateRect(nullptr);
    // A tick count of 0 is answered as 1, since callers read 0 as "did not open".
    return closed ? closed : 1;
}

bool fldpopmenu::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (message == FLDmLeftDown && !FLDisDisabled(this) && !inDesign()) {
        // The click that closed a popup over the field does not open it again.
        if (TIMEticks() - lastClosed > doubleClickTicks()) {
            if (uint32_t closed = openMenu()) {
                // Writes to the shared time, not to a member, so it holds even if the menu's event
                // removed this field.
                lastClosed = closed;
                return true;
            }
        }
        // A press that opened nothing is still used up and does not reach the base class.
        return true;
    }
    return fldbasic::mouseEvent(win, message, key, point, flag);
}

bool fldpopmenu::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (message != FLDmKeyDown || FLDisDisabled(this) || inDesign())
        return fldbasic::keyEvent(win, message, key, flag);
    // Taken from the text as the menu gives it, with its "&" still in place; paint removes that
    // only from its own copy.
    char mnemonic = mnemonicOf(shownText());
    if (mnemonic && key.isAlt() && key.isCharacter()) {
        uint32_t c = key.getChar();
        // Raised in the same way as the mnemonic, so Alt with f or F opens "&File".
        char typed = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : char(c);
        if (typed == mnemonic) {
            // The keyboard has no waiting time after a closing, as no stray press can follow. If
            // the menu does not open, the key goes on to the shortcuts below.
            if (uint32_t closed = openMenu()) {
                lastClosed = closed;
                return true;
            }
        }
    }
    const auto& s = FLDserviceTable();
    // A shortcut of the menu runs its line after what is already waiting.
    if (menu && s.popupMenuKey)
        if (qevent* command = s.popupMenuKey(menu, key)) {
            // Queued so that events already waiting are handled first; without a main queue the
            // command runs at once.
            if (qeventqueue* queue = EVTmainQueue())
                queue->insertAfterPending(command);
            else
                command->run();
            return true;
        }
    return fldbasic::keyEvent(win, message, key, flag);
}

fldbasic* fldpopmenu::findKeyHandler(const qkey& key, bool flag)
{
    (void)flag;
    const auto& s = FLDserviceTable();
    // A field that is disabled, hidden, in design mode or without a menu never claims a key.
    if (!menu || !s.popupMenuKey || inDesign() || !FLDacceptsInput(this) || FLDisDisabled(this) ||
        !FLDisShown(this, true))
        return nullptr;
    // The command the menu would make tells; it is not run here.
    qevent* command = s.popupMenuKey(menu, key);
    if (!command)
        return nullptr;
    // Asking made a real event, which has to be let go again. Keeping or running it here would
    // make the shortcut act twice.
    EVTassignOwned(command, nullptr);
    return this;
}

bool fldpopmenu::sendEventToOwner(fldevent& event, qevent*& result)
{
    const auto& s = FLDserviceTable();
    // A result made earlier is left alone, and the parent can refuse here just as it can refuse
    // the popup. The command is handed back as the result and not run here.
    if (!result && event.code == FLDevKey && !FLDisDisabled(this) && menu && s.popupMenuKey && parentAgrees())
        if (qevent* command = s.popupMenuKey(menu, event.key))
            EVTassignOwned(result, command);
    return fldbasic::sendEventToOwner(event, result);
}

// ---- the window-class popup menu ----

fldwinpopmenu::~fldwinpopmenu()
{
    const auto& s = FLDserviceTable();
    if (menu && s.releasePopupMenu)
        s.releasePopupMenu(menu);
}

namespace {

std::string trimmed(std::string text)
{
    // Takes off spaces only; tabs stay. A text of nothing but spaces becomes empty, which
    // setMenuName refuses outside design mode.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

bool fldwinpopmenu::setMenuName(const std::string& name)
{
    const auto& s = FLDserviceTable();
    // Kept because nameCalc is overwritten before it is known whether the new menu can be opened.
    FLDtextCalc before = nameCalc;
    if (!nameCalc.set(nameCalc.context, trimmed(name)))
        return false;
    // While designing, only the name is stored and no menu is opened.
    if (inDesign())
        return true;
    // The calculation's value names the menu class.
    const std::string cls = trimmed(nameCalc.tokens.empty() ? nameCalc.source : nameCalc.evaluate());
    int16_t made = 0;
    // The serial number keeps the instances of two fields with the same menu class apart: class
    // "mFile" in field 17 gives "mFile_5_17".
    const std::string instance = cls + "_5_" + std::to_string(serialNumber);
    // The new menu is opened before the old one is released, so a failure leaves the field with
    // the menu it had.
    if (cls.empty() || !s.openPopupMenu || !s.openPopupMenu(this, cls, instance, made)) {
        nameCalc = before;  // the menu the field shows stays, with its name
        return false;
    }
    if (menu && s.releasePopupMenu)
        s.releasePopupMenu(menu);
    menu = made;
    // The command belonged to the former menu and means nothing in the new one.
    currentCommand = 0;
    invalidateRect(nullptr);
    return true;
}

void fldwinpopmenu::finishFromClass(const RECREF& ctx, const std::string& text)
{
    // Must come before setMenuName, which reads the text in this context.
    nameCalc.context = ctx;
    WNDborderStruct border;
    if (fieldWindow)
        WNDgetBorderSpec(fieldWindow, &border);
    // The border was set with the window, so the choice look is taken from there. This only turns
    // showsChoice on; another border leaves it as it was.
    if (border.kind == POPMchoiceBorder)
        showsChoice = true;
    setMenuName(text);
}

void fldwinpopmenu::refreshData(bool redraw)
{
    const auto& s = FLDserviceTable();
    // While designing, the source of the name becomes the field's text, which paint then shows.
    // Otherwise the menu's lines are built again, so that they follow data that has changed.
    if (inDesign())
        FLDsetText(this, STRtagOs, nameCalc.source.data(), int32_t(nameCalc.source.size()), redraw);
    else if (menu && s.rebuildPopupMenu)
        s.rebuildPopupMenu(menu);
    fldpopmenu::refreshData(redraw);
}

bool FLDpopupReferenceAttribute(fldbasic* field, int id)
{
    return id == propMenuInstance && dynamic_cast<fldwinpopmenu*>(field);
}

namespace {

// Property 572: the installed menu instance as an item (an empty reference when there is none).
bool menuInstanceProperty(fldwinpopmenu* p, int op, fldval& result)
{
    // Read only: an assignment, or the question whether one is possible, is answered as not
    // handled.
    if (op != FLDopGet)
        return false;
    const auto& s = FLDserviceTable();
    void* instance = p->menu && s.popupMenuInstance ? s.popupMenuInstance(p->menu) : nullptr;
    // The item hangs under a step of its own, as the members of the root's groups do.
    notationitem* item = instance ? INSTnewItemRef(static_cast<instlevel*>(instance),
                                                   NOTnewPlainItem(int16_t(propMenuInstance), NOTnewItem()), 0)
                                  : nullptr;
    if (item)
        result.setItemRef(item, true);
    else
        NOTsetEmptyRef(result);
    return true;
}

// Properties 444 and 432: the menu name's calculation.
bool menuNameProperty(fldwinpopmenu* p, int op, fldval* value, fldval& result)
{
    switch (op) {
    case FLDopGet:
        result.setCharData(STRtagOs, p->menuName().data(), int32_t(p->menuName().size()), 0);
        return true;
    case FLDopCanAssign: NOTsetBool(result, true); return true;
    case FLDopAssign: {
        str255 text;
        if (value)
            value->getChar(text);
        text.convertCharset(STRtagOs);
        // A missing value or a name that opens no menu gives false in the result, yet the property
        // still counts as handled.
        bool ok = value && p->setMenuName(std::string(text.cstring(STRtagOs), size_t(text.length())));
        // Refreshed only after success; after a failure the former menu is still in place and
        // needs nothing.
        if (ok)
            p->refreshData(true);
        NOTsetBool(result, ok);
        return true;
    }
    default: return false;
    }
}

// Property 494: the border kind. Kinds 4 and 5 get edges of 2 pixels; kind 8 (the choice look)
// keeps the rest of the border, with a shadow line colour and two edges of 2.
}  // namespace

// Shared by the popup menu and the popup list. An assignment starts from the border the window has
// now and changes only what the new kind needs, so the other settings survive.
bool POPMborderProperty(fldbasic* p, int op, fldval* value, fldval& result)
{
    WNDborderStruct border;
    if (p->fieldWindow)
        WNDgetBorderSpec(p->fieldWindow, &border);
    switch (op) {
    case FLDopGet:
        // A kind that has a named constant is answered as that constant, any other as its plain
        // number.
        if (int constant = FLDborderConstantOf(border.kind))
            result.setConst(int16_t(constant));
        else
            result.setLong(border.kind);
        return true;
    case FLDopCanAssign: NOTsetBool(result, true); return true;
    case FLDopAssign: {
        int16_t kind = 0;
        // An unknown kind leaves the border untouched and puts false in the result.
        if (!value || !FLDborderKindOf(*value, true, kind)) {
            NOTsetBool(result, false);
            return true;
        }
        border.kind = kind;
        if (kind == 4 || kind == 5)
            border.outer = border.middle = border.inner = 2;
        if (kind == POPMchoiceBorder) {
            border.pen.colour = 0x80000034u;
            border.outer = border.middle = 2;
        }
        if (p->fieldWindow)
            WNDsetBorderSpec(p->fieldWindow, &border, 1);
        p->invalidateRect(nullptr);
        NOTsetBool(result, true);
        return true;
    }
    default: return false;
    }
}

bool FLDpopupMenuAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result)
{
    auto* p = dynamic_cast<fldwinpopmenu*>(field);
    // A plain fldpopmenu has none of these properties, as its menu is not opened by a class name;
    // the caller gets false and can look elsewhere.
    if (!p)
        return false;
    switch (id) {
    case propMenuInstance: return menuInstanceProperty(p, op, result);
    case propText:
    case propMenuText: return menuNameProperty(p, op, value, result);
    case propBorder: return POPMborderProperty(p, op, value, result);
    default: return false;
    }
}
