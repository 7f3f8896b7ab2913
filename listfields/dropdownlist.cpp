// The lists inside drop-downs. See dropdownlist.h.
#include "listfields/dropdownlist.h"

#include "core/keys.h"
#include "core/queue.h"
#include "fields/dropdown.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "os/window.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"
#include "rows/qlist.h"

namespace {

// The last point a move over a popup list was tracked at; (-1, -1) when a drop-down opens.
qpoint lastHover{-1, -1};

bool insideClient(os::Win win, qpoint p)
{
    qrect c;
    WNDgetClientRect(win, &c);
    return p.x >= c.left && p.x <= c.right && p.y >= c.top && p.y <= c.bottom;
}

void endWith(LSTpopupState& s, int32_t line, bool outside)
{
    WNDreleaseCapture(1);
    if (fldpopuplines* c = s.controller) {
        s.controller = nullptr;
        c->finish(line, outside);
    }
}

// The mouse of both popup lists; false when the list's own handling takes it.
template <class L>
bool popupMouse(L& list, LSTpopupState& s, os::Win win, uint32_t message, qpoint point)
{
    const bool held = WNDhasCapture(win, 1);
    const bool inside = insideClient(win, point);
    switch (message) {
    case FLDmMouseMove:
    case os::msg::null:
        if (!held || !inside)
            return false;
        // Hot tracking makes the line under the point current.
        if (s.hotTrack && (point.x != lastHover.x || point.y != lastHover.y)) {
            lastHover = point;
            const int32_t n = list.lineAtPoint(point);
            if (n && n != list.getCurrentLine())
                list.setCurrentLineCore(n, true, false);
        }
        return true;
    case FLDmLeftDown:
    case FLDmLeftDouble:
        if (held && !inside) {
            endWith(s, 0, true);
            return true;
        }
        if (const int32_t n = list.lineAtPoint(point))
            list.setCurrentLineCore(n, true, false);
        s.firstUp = false;
        return true;
    case FLDmLeftUp:
        if (s.firstUp) {
            // The release of the click that opened the drop-down chooses nothing.
            if (!inside)
                return true;
            s.firstUp = false;
        }
        if (!held)
            return true;
        if (!s.hotTrack)
            if (const int32_t n = list.lineAtPoint(point))
                list.setCurrentLineCore(n, true, false);
        endWith(s, list.getCurrentLine(), false);
        return true;
    default: return false;
    }
}

// Return (and, plain, keypad Enter) without Alt or Ctrl choose the current line; true when taken.
bool popupKey(fldlist& list, LSTpopupState& s, const qkey& key, bool headed)
{
    if (!key.isVirtual())
        return false;
    const uint8_t v = key.getVChar();
    const bool choose = headed ? v == VCHenter : (v == VCHenter || v == VCHkeypadEnter) && !key.isAlt() && !key.isCtrl();
    if (choose) {
        endWith(s, list.getCurrentLine(), false);
        return true;
    }
    if (v == VCHescape)
        WNDreleaseCapture(1);
    return false;
}

// A click or double click of the popup list itself goes nowhere. A press on the list neither
// raises the drop-down's window nor moves the focus: the owner keeps both (its window losing the
// activation, or the owner the focus, would close the drop-down before the release chose a line),
// and the list takes the press at once as its own.
bool popupOwnEvent(fldbasic* list, fldevent& event, qevent*& result)
{
    if (result || event.field() != list)
        return false;
    if (event.code == FLDevActivateFocus) {
        if (event.message == FLDmLeftDown && event.window == FLDgetHwnd(list))
            list->mouseEvent(event.window, FLDmLeftDown, event.key, event.point, true);
        EVTassignOwned(result, &EVTemptyEvent);
        return true;
    }
    if (event.code != FLDevClick && event.code != FLDevDoubleClick)
        return false;
    EVTassignOwned(result, &EVTemptyEvent);
    return true;
}

// The dropped list's edge: a plain one-pixel line, so the list stands apart from what lies under it.
constexpr int16_t droppedListFrame = 1;

template <class L>
L* makeIn(fldpopuplines& controller, fldwindow* window)
{
    fldbasic* owner = controller.owner->dropField();
    os::Win frame = FLDgetHwnd(window);
    qrect client;
    WNDgetClientRect(frame, &client);
    FLDCREATE record;
    record.initFromParent(window, nullptr);
    record.rect = client;
    record.border.kind = droppedListFrame;
    if (controller.scrollBar)
        record.style |= os::ws::vScroll;
    auto* l = new L(&record, &controller);
    l->setDefaults();
    l->foreground = owner->foreground;
    l->background = owner->background;
    l->pattern = owner->pattern;
    l->textSpec = owner->textSpec;
    l->createWindow(record);
    l->setList(controller.list, false);
    if (controller.listLine >= 1)
        l->setCurrentLineCore(controller.listLine, true, false);
    l->popup.hotTrack = controller.owner->win4Look;
    controller.popupList = l;
    lastHover = qpoint{-1, -1};
    WNDsetCapture(FLDgetHwnd(l), 1);
    return l;
}

}  // namespace

fldpopuphlist::fldpopuphlist(const FLDCREATE* record, fldpopuplines* c) : fldhlist(record)
{
    popup.controller = c;
    popup.ownerField = c && c->owner ? c->owner->dropField() : nullptr;
    headerHidden = true;
    userResizes = clickable = false;
}

std::string fldpopuphlist::getLineText(int32_t n)
{
    fldpopuplines* c = popup.controller;
    return c && c->owner ? c->owner->dropLineText(n) : fldhlist::getLineText(n);
}

bool fldpopuphlist::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (win == FLDgetHwnd(this) && popupMouse(*this, popup, win, message, point))
        return true;
    return fldhlist::mouseEvent(win, message, key, point, flag);
}

bool fldpopuphlist::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (message == FLDmKeyDown && popupKey(*this, popup, key, true))
        return true;
    return fldhlist::keyEvent(win, message, key, flag);
}

fldpopuplistfield::fldpopuplistfield(const FLDCREATE* record, fldpopuplines* c) : fldlist(record)
{
    popup.controller = c;
    popup.ownerField = c && c->owner ? c->owner->dropField() : nullptr;
}

std::string fldpopuplistfield::getLineText(int32_t n)
{
    fldpopuplines* c = popup.controller;
    return c && c->owner ? c->owner->dropLineText(n) : fldlist::getLineText(n);
}

bool fldpopuplistfield::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (win == FLDgetHwnd(this) && popupMouse(*this, popup, win, message, point))
        return true;
    return fldlist::mouseEvent(win, message, key, point, flag);
}

bool fldpopuplistfield::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (message == FLDmKeyDown && popupKey(*this, popup, key, false))
        return true;
    return fldlist::keyEvent(win, message, key, flag);
}

bool fldpopuphlist::sendEventToOwner(fldevent& event, qevent*& result)
{
    if (popupOwnEvent(this, event, result))
        return true;
    return fldhlist::sendEventToOwner(event, result);
}

bool fldpopuplistfield::sendEventToOwner(fldevent& event, qevent*& result)
{
    if (popupOwnEvent(this, event, result))
        return true;
    return fldlist::sendEventToOwner(event, result);
}

bool LSTmakeDropDownList(fldpopuplines& controller, fldwindow* window, bool headed)
{
    if (!window || !controller.owner || !FLDgetHwnd(window))
        return false;
    if (headed) {
        // One column across the list, its text the owner's line.
        fldpopuphlist* h = makeIn<fldpopuphlist>(controller, window);
        h->textFromLineText = true;
        h->setColumnCount(1);
    } else
        makeIn<fldpopuplistfield>(controller, window);
    return true;
}
