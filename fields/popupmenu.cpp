// The popup menu field and the window-class popup menu. See popupmenu.h.
#include "fields/popupmenu.h"

#include "core/queue.h"
#include "core/ticks.h"
#include "fields/attributes.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "library/instance.h"
#include "notation/instanceitem.h"
#include "notation/item.h"
#include "notation/rootitem.h"
#include "os/display.h"
#include "os/window.h"
#include "core/keys.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "platform/wndpaint.h"
#include "values/fldval.h"

namespace {

uint32_t lastClosed = 0;
constexpr int propMenuText = FLDpropMenuText, propText = 444, propMenuInstance = FLDpropMenuInstance;

// The double-click time in ticks (sixtieths of a second).
uint32_t doubleClickTicks() { return uint32_t(os::doubleClickTime()) * 60u / 1000u; }

// The mnemonic of a text: the upper-cased character after its first "&", 0 when none.
char mnemonicOf(const std::string& text)
{
    size_t amp = text.find('&');
    if (amp == std::string::npos || amp + 1 >= text.size())
        return 0;
    char c = text[amp + 1];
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
    if (showsChoice)
        invalidateRect(nullptr);
}

void fldpopmenu::setPopped(bool on)
{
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
    std::string text = shownText();
    // The first "&" marks the mnemonic; it is not drawn.
    if (size_t amp = text.find('&'); amp != std::string::npos)
        text.erase(amp, 1);
    int32_t y = client.top + 2 + (popped ? 1 : 0);
    GDIdrawText(ps.dc, client.left + 5 + (popped ? 1 : 0), y, text.data(), uint16_t(text.size()), 0);
    if (popped)
        ps.dc->invertRect(os::Rect{client.left, client.top, client.right + 1, client.bottom + 1});
    return true;
}

uint32_t fldpopmenu::openMenu()
{
    const auto& s = FLDserviceTable();
    os::Win win = FLDgetHwnd(this);
    if (!menu || !s.trackPopupMenu || !win)
        return 0;
    qrect client;
    WNDgetClientRect(win, &client);
    os::Point topLeft = os::winClientToScreen(win, os::Point{client.left, client.top});
    os::Point bottomRight = os::winClientToScreen(win, os::Point{client.right, client.bottom});
    setPopped(true);
    uint32_t serialBefore = serialNumber;
    fldbasic* self = this;
    qevent* chosen = s.trackPopupMenu(menu, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y + 1);
    const uint32_t closed = TIMEticks();
    // The line's event may close the window: the field is looked at only while it is still there.
    if (FLDisSame(self, serialBefore))
        setPopped(false);
    if (chosen)
        chosen->run();
    if (FLDisSame(self, serialBefore))
        invalidateRect(nullptr);
    return closed ? closed : 1;
}

bool fldpopmenu::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (message == FLDmLeftDown && !FLDisDisabled(this) && !inDesign()) {
        // The click that closed a popup over the field does not open it again.
        if (TIMEticks() - lastClosed > doubleClickTicks()) {
            if (uint32_t closed = openMenu()) {
                lastClosed = closed;
                return true;
            }
        }
        return true;
    }
    return fldbasic::mouseEvent(win, message, key, point, flag);
}

bool fldpopmenu::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (message != FLDmKeyDown || FLDisDisabled(this) || inDesign())
        return fldbasic::keyEvent(win, message, key, flag);
    char mnemonic = mnemonicOf(shownText());
    if (mnemonic && key.isAlt() && key.isCharacter()) {
        uint32_t c = key.getChar();
        char typed = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : char(c);
        if (typed == mnemonic) {
            if (uint32_t closed = openMenu()) {
                lastClosed = closed;
                return true;
            }
        }
    }
    const auto& s = FLDserviceTable();
    if (menu && s.popupMenuKey)
        if (qevent* command = s.popupMenuKey(menu, key)) {
            command->run();
            return true;
        }
    return fldbasic::keyEvent(win, message, key, flag);
}

// ---- the window-class popup menu ----

fldwinpopmenu::~fldwinpopmenu()
{
    const auto& s = FLDserviceTable();
    if (menu && s.releasePopupMenu)
        s.releasePopupMenu(menu);
}

bool fldwinpopmenu::setMenuName(const std::string& name)
{
    const auto& s = FLDserviceTable();
    std::string trimmedName = name;
    while (!trimmedName.empty() && trimmedName.back() == ' ')
        trimmedName.pop_back();
    while (!trimmedName.empty() && trimmedName.front() == ' ')
        trimmedName.erase(0, 1);
    if (inDesign()) {
        menuName_ = trimmedName;
        return true;
    }
    int16_t made = 0;
    const std::string instance = trimmedName + "_5_" + std::to_string(serialNumber);
    if (trimmedName.empty() || !s.openPopupMenu || !s.openPopupMenu(this, trimmedName, instance, made))
        return false;
    if (menu && s.releasePopupMenu)
        s.releasePopupMenu(menu);
    menu = made;
    menuName_ = trimmedName;
    invalidateRect(nullptr);
    return true;
}

bool FLDpopupReferenceAttribute(fldbasic* field, int id)
{
    return id == propMenuInstance && dynamic_cast<fldwinpopmenu*>(field);
}

bool FLDpopupMenuAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result)
{
    auto* p = dynamic_cast<fldwinpopmenu*>(field);
    if (!p || (id != propText && id != propMenuText && id != propMenuInstance))
        return false;
    if (id == propMenuInstance) {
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
    switch (op) {
    case FLDopGet:
        result.setChar(str255(p->menuName().c_str(), STRtagInternal), 0);
        result.makeOwnCopy();
        return true;
    case FLDopCanAssign: NOTsetBool(result, true); return true;
    case FLDopAssign: {
        str255 text;
        if (value)
            value->getChar(text);
        text.convertCharset(STRtagInternal);
        NOTsetBool(result, value && p->setMenuName(std::string(text.cstring(STRtagInternal), size_t(text.length()))));
        return true;
    }
    default: return false;
    }
}
