// The field event procedure and input: see eventproc.h.
#include "fields/eventproc.h"

#include <algorithm>

#include "fields/contextmenu.h"

#include "core/keys.h"
#include "core/services.h"
#include "fields/container.h"
#include "fields/contextmenu.h"
#include "fields/drag.h"
#include "fields/fieldevent.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "os/input.h"
#include "os/scrollbar.h"
#include "os/window.h"
#include "platform/wnd.h"
#include "platform/wndtheme.h"
#include "platform/xwnd.h"

namespace {

qpoint pointOf(intptr_t lp)
{
    os::Point p = os::pointFromLong(lp);
    return qpoint{p.x, p.y};
}

qpoint toScreen(os::Win w, qpoint p)
{
    WNDmapWindowPoint(w, 0, &p);
    return p;
}

bool hasBar(os::Win w, int which)
{
    uint32_t style = w ? WNDgetWindowLong(w, -16) : 0;
    return style & (which == os::bar::vert ? os::ws::vScroll : os::ws::hScroll);
}

// Mouse messages: the field events of a click, the drag engine and the field's mouse operation.
intptr_t mouseMessage(fldbasic* f, os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    FLDglobalState& g = FLDglobals();
    qkey key = qkey::fromModifiers();
    qpoint point = pointOf(lp);
    g.lastMouse = message == FLDmNcLeftDown ? point : toScreen(win, point);
    if (WNDhasCapture(win, 1) && f->dragDrop(win, message, wp, lp, flag))
        return 0;
    uint32_t serial = f->serialNumber;
    switch (message) {
    case FLDmNcLeftDown:
        return EVsendFieldEvent(FLDevActivateFocus, f, &point, &key, win, flag == 0, nullptr, message, false, 0);
    case FLDmMouseMove:
        if (!WNDgetCapture(1))
            FLDsetMouseOver(f);
        if (FLDisSame(f, serial) || WNDgetCapture(1))
            f->mouseEvent(win, message, key, point, flag == 0);
        return 0;
    case FLDmLeftDown:
    case FLDmRightDown:
        if (g.sendDirectly) {
            EVsendFieldEvent(FLDevActivateFocus, f, &point, &key, win, flag == 0, nullptr, message, false, 0);
        } else {
            g.lastClickedSerial = f->serialNumber;
            g.lastClicked = f;
            EVpostFieldEvent(FLDevActivateFocus, f, &point, &key, win, flag == 0, nullptr, message, false);
        }
        return 1;
    case FLDmLeftUp: {
        bool handled = EVsendFieldEvent(FLDevMouseUp, f, &point, &key, win, flag == 0, nullptr, message, false, 0);
        if (!handled && FLDisSame(f, serial) && WNDhasCapture(win, 1))
            f->mouseEvent(win, message, key, point, flag == 0);
        return 0;
    }
    case FLDmLeftDouble:
    case FLDmRightUp:
    case FLDmRightDouble: {
        // A double click in a design opens the clicked field's methods.
        if (message == FLDmLeftDouble && f->inDesign())
            if (const auto& s = FLDserviceTable(); s.designMouseDown && s.designMouseDown(f, 0, FLDmLeftDouble))
                return 1;
        int32_t code = message == FLDmLeftDouble ? FLDevMouseDouble
                       : message == FLDmRightUp  ? FLDevRightUp
                                                 : FLDevRightDouble;
        bool handled = EVsendFieldEventToMethods(code, f, &key, nullptr, &point, win);
        if (!FLDisSame(f, serial))
            return 0;
        if (!handled && !WNDhasCapture(win, 1) && message != FLDmLeftDouble)
            return 0;
        // A double click on the field that got the last button-down is a further press first.
        if (message == FLDmLeftDouble && g.lastClickedSerial == f->serialNumber &&
            f->getWindowObject() == XWNDtopWindow()) {
            ++g.doubleClickNesting;
            f->mouseEvent(win, FLDmLeftDown, key, point, flag == 0);
            if (FLDisSame(f, serial))
                f->mouseEvent(win, FLDmLeftUp, key, point, flag == 0);
            --g.doubleClickNesting;
        }
        if (FLDisSame(f, serial))
            return f->mouseEvent(win, message, key, point, flag == 0) ? 1 : 0;
        return 0;
    }
    default: return 0;
    }
}

}  // namespace

bool FLDhasVerticalScrollBar(uint32_t style) { return style & FLDstyleVScroll; }

void fldbasic::setScrollUnits(int32_t horizontal, int32_t vertical)
{
    hUnit = std::max<int32_t>(1, horizontal);
    vUnit = std::max<int32_t>(1, vertical);
}

int32_t fldbasic::pageUnits(bool vertical)
{
    int32_t unit = vertical ? vUnit : hUnit;
    if (unit == 0)
        return 1;
    qrect r;
    WNDgetClientRect(FLDgetHwnd(this), &r);
    int32_t size = vertical ? r.bottom - r.top : r.right - r.left;
    int32_t n = (size + 1) / unit;
    return n < 1 ? 1 : n;
}

bool fldbasic::scroll(os::Win win, uint32_t message, int code, int32_t position, bool report)
{
    bool vertical = message == FLDmVScroll;
    int which = vertical ? os::bar::vert : os::bar::horz;
    os::ScrollInfo info;
    os::scrollGetInfo(win, which, info);
    int32_t low = info.min, high = info.max, page = info.page;
    if (low < high)
        high = high + 1 - page;
    int32_t now = info.pos, next = 0;
    int32_t units = pageUnits(vertical);
    switch (code) {
    case os::sb::lineUp: next = now - 1; break;
    case os::sb::lineDown: next = now + 1; break;
    case os::sb::pageUp: next = now - units; break;
    case os::sb::pageDown: next = now + units; break;
    case os::sb::thumbPosition:
    case os::sb::thumbTrack: next = position; break;
    case os::sb::top: next = low; break;
    case os::sb::bottom: next = high; break;
    case os::sb::endScroll: return false;
    default: next = 0; break;
    }
    if (next > high)
        next = high;
    if (next < low && code != os::sb::top)
        next = low;
    if (next == now)
        return true;
    os::scrollSetPos(win, which, next, true);
    int32_t unit = vertical ? vUnit : hUnit;
    int32_t delta = (now - next) * unit;
    WNDscrollWindow(win, vertical ? 0 : delta, vertical ? delta : 0);
    if (report && hasWindow() && isClassField() && (optionFlags & FLDoReady))
        EVsendFieldEventToMethods(vertical ? FLDevVScroll : FLDevHScroll, this, nullptr, nullptr, nullptr, 0);
    return true;
}

namespace {

// The position a window's bar takes so that lo..hi lies within its client span first..last, the
// start winning when the span is too short for both; the current one when it lies there already.
int32_t positionToShow(int32_t now, int32_t unit, int32_t lo, int32_t hi, int32_t first, int32_t last)
{
    if (unit <= 0)
        return now;
    if (lo < first)
        return now - (first - lo + unit - 1) / unit;
    if (hi > last) {
        int32_t steps = (hi - last + unit - 1) / unit;
        steps = std::min(steps, (lo - first) / unit);
        return now + steps;
    }
    return now;
}

}  // namespace

fldbasic* FLDscrollIntoView(os::Win win, const qrect& rect)
{
    fldbasic* outer = nullptr;
    qrect r = rect;
    for (os::Win at = win; at;) {
        fldbasic* f = FLDfromHwnd(at);
        if (f)
            outer = f;
        const uint32_t style = os::winStyle(at);
        if (f && !f->inDesign() && (style & (FLDstyleVScroll | FLDstyleHScroll))) {
            qrect client;
            WNDgetClientRect(at, &client);
            struct axis {
                bool on;
                int which;
                uint32_t message;
                int32_t unit, lo, hi, first, last;
            };
            const axis axes[] = {
                {(style & FLDstyleVScroll) != 0, os::bar::vert, FLDmVScroll, f->vUnit, r.top, r.bottom, client.top,
                 client.bottom},
                {(style & FLDstyleHScroll) != 0, os::bar::horz, FLDmHScroll, f->hUnit, r.left, r.right, client.left,
                 client.right},
            };
            for (const axis& a : axes) {
                if (!a.on)
                    continue;
                const int32_t now = os::scrollGetPos(at, a.which);
                const int32_t want = positionToShow(now, a.unit, a.lo, a.hi, a.first, a.last);
                if (want == now || !f->scroll(at, a.message, os::sb::thumbPosition, want, true) || !FLDisField(f))
                    continue;
                // The contents moved by what the bar moved.
                const int32_t moved = (now - os::scrollGetPos(at, a.which)) * a.unit;
                if (a.which == os::bar::vert)
                    r.top += moved, r.bottom += moved;
                else
                    r.left += moved, r.right += moved;
            }
        }
        os::Win up = os::winParent(at);
        if (!up || !FLDfromHwnd(up))
            break;
        WNDmapWindowRect(at, up, &r);
        at = up;
    }
    return outer;
}

bool FLDisTracking(const fldbasic* f)
{
    return f && (f->stateFlags & FLDsHotTracks) &&
           ((f->windowFlags & FLDwTracking) || (f->fieldWindow && WNDhasCapture(f->fieldWindow, 1)));
}

void FLDstopTracking(fldbasic* f)
{
    if (!f || !(f->windowFlags & FLDwTracking) || !f->fieldWindow || !WNDhasCapture(f->fieldWindow, 1))
        return;
    f->windowFlags &= uint8_t(~FLDwTracking);
    WNDreleaseCapture(1);
    f->invalidateRect(nullptr);
}

bool FLDscrollByKey(fldbasic* f, uint8_t keyCode, bool report)
{
    struct row {
        uint8_t key;
        uint32_t message;
        int code;
    };
    static const row table[] = {
        {VCHup, FLDmVScroll, 0},    {VCHdown, FLDmVScroll, 1},   {VCHleft, FLDmHScroll, 0},
        {VCHright, FLDmHScroll, 1}, {VCHpageUp, FLDmVScroll, 2}, {VCHpageDown, FLDmVScroll, 3},
        {VCHpageLeft, FLDmHScroll, 2}, {VCHpageRight, FLDmHScroll, 3},        {VCHhome, FLDmVScroll, 6},
        {VCHend, FLDmVScroll, 7},
    };
    for (const row& r : table)
        if (r.key == keyCode)
            return f->scroll(FLDgetHwnd(f), r.message, r.code, 0, report);
    return false;
}

bool fldbasic::mouseEvent(os::Win win, uint32_t message, const qkey&, qpoint point, bool)
{
    FLDglobalState& g = FLDglobals();
    if (message == FLDmMouseMove) {
        qpoint screen = toScreen(win, point);
        if (screen.x == g.lastMoveSeen.x && screen.y == g.lastMoveSeen.y)
            return true;
        g.lastMoveSeen = screen;
        SVCtell(FLDserviceTable().fieldMouseMove, this, uint32_t(win), point.x, point.y);
    }
    if (message == FLDmRightDown && win == FLDgetHwnd(this))
        FLDopenContextMenu(this, win, point, true);
    return true;
}

bool fldbasic::keyEvent(os::Win, uint32_t message, const qkey& key, bool)
{
    if (message != FLDmKeyDown)
        return false;
    FLDglobalState& g = FLDglobals();
    int32_t code = 0;
    uint8_t vchar = key.isVirtual() ? key.getVChar() : 0;
    if (vchar == VCHcontextMenu && !inDesign()) {
        // The context-menu key opens the focus field's menu at no point.
        FLDopenContextMenu(this, FLDgetHwnd(this), qpoint{-1, -1}, true);
        return true;
    }
    if (vchar == VCHtab) {
        if (key.isCtrl() && (g.focus != this || !parent || !parent->eventProc(FLDgetHwnd(parent), 1057, 0, 0, 0)))
            return false;
        code = key.isShift() ? FLDevShiftTab : FLDevTab;
    } else if (vchar == VCHenter || vchar == VCHkeypadEnter || vchar == VCHescape) {
        fldbasic* top = FLDgetTopParent(this);
        bool cancel = vchar == VCHescape;
        fldbasic* button = getSpecialButton(cancel ? FLDbuttonCancel : FLDbuttonFocus);
        if (!cancel && (!button || button->getWindowObject() != getWindowObject() || !FLDisShown(button, false)))
            button = getSpecialButton(FLDbuttonDefault);
        if (button && !FLDisShown(button, false))
            button = nullptr;
        if (button && FLDisDisabled(button) && top && (top->optionFlags & FLDoStopKeys))
            return false;
        if (button && button->takesKeysItself()) {
            // A button that takes its keys as clicks gets a Space, while it is hot.
            if (!(button->stateFlags & FLDsHot))
                return false;
            qkey space = qkey::qkeyChar(' ', false, false, false);
            EVpostFieldEvent(FLDevKey, button, nullptr, &space, 0, true, nullptr, 0, false);
            return true;
        }
        if (button) {
            // The button is pressed: a click on it, which takes the focus first.
            EVpostFieldEvent(FLDevClickWithFocus, button, nullptr, &key, 0, true, nullptr, 0, false);
            return true;
        }
        code = cancel ? FLDevCancel : FLDevOk;
    } else if (vchar == 31) {
        code = FLDevClear;
    } else {
        return false;
    }
    EVpostFieldEvent(code, this, nullptr, &key, 0, true, nullptr, 0, false);
    return true;
}

bool FLDkeyToOwner(fldevent& record, fldbasic* f, os::Win win, uint32_t message)
{
    uint32_t serial = f->serialNumber;
    if (f->keyEvent(win, message, record.key, true))
        return true;
    if (!FLDisSame(f, serial))
        return true;
    fldbasic* top = FLDgetTopParent(f);
    // The field below the top that holds the focus field comes next: a tab pane takes Ctrl+Tab
    // for the fields on its pages.
    fldbasic* outer = f;
    while (outer && outer->parent && outer->parent != top)
        outer = outer->parent;
    if (top && outer && outer != f && outer->parent == top && FLDgetHwnd(outer)) {
        const uint32_t outerSerial = outer->serialNumber;
        if (outer->keyEvent(FLDgetHwnd(outer), message, record.key, true) || !FLDisSame(outer, outerSerial))
            return true;
    }
    if (top && top != f)
        return top->keyEvent(FLDgetHwnd(top), message, record.key, true);
    return false;
}

bool fldbasic::canDoCommand(int command)
{
    bool inactive = windowFlags & FLDwInactive;
    bool noFocus = windowFlags & FLDwNoFocus;
    os::Win w = FLDgetHwnd(this);
    bool visible = w && FLDcanBeSeen(w);
    if ((command == FLDevMouseDown || command == FLDevRightDown) && firstChild && firstChild->isClassField())
        return false;
    switch (command) {
    case 0: return !(noFocus && inactive);
    case FLDevMouseDown:
    case FLDevRightDown:
    case FLDevMouseDownVariant: return visible && !inactive;
    case FLDevTab: return visible && !noFocus;
    case FLDevFocusOnly:
    case FLDevFocusOnlyVariant: return visible && (!noFocus || !inactive);
    default: return !inactive;
    }
}

void FLDstatusEvent(fldbasic* f, os::Win win, uint32_t message, uintptr_t wp, intptr_t, bool send)
{
    if (message == FLDmDisabled && (f->windowFlags & FLDwInactive)) {
        if (FLDglobals().hot == f)
            FLDsetHotField(nullptr);
        if (FLDglobals().focus == f)
            FLDsetFocusField(nullptr);
    }
    if (!send || !f->isClassField() || (win != f->fieldWindow && win != f->clientWindow))
        return;
    if (!FLDeventsOn(f, 4) && !(f->optionFlags & FLDoStatusEvents))
        return;
    int32_t code = message == FLDmShowWindow ? (wp ? FLDevShown : FLDevHidden)
                   : message == FLDmEnabled  ? FLDevEnabled
                                             : FLDevDisabled;
    EVinsertFieldEvent(code, f, nullptr, nullptr, win, true, nullptr, 0);
}

namespace {

// A key goes to the focus field (or the top field when none has the focus) as a field event,
// sent at once or posted.
intptr_t keyToFocus(fldbasic* f, uint32_t message, uintptr_t wp)
{
    FLDglobalState& g = FLDglobals();
    qkey key = qkey::fromVChar(KEYvirtualToVChar(int(wp)), true);
    fldbasic* target = g.focus ? g.focus : FLDgetTopParent(f);
    int32_t code = message == FLDmKeyDown ? FLDevKey : FLDevKeyUp;
    if (g.sendDirectly)
        return EVsendFieldEvent(code, target, nullptr, &key, 0, true, nullptr, 0, false, 0) ? 1 : 0;
    EVpostFieldEvent(code, target, nullptr, &key, 0, true, nullptr, 0, false);
    return 0;
}

// A wheel turn scrolls the field, or the field of its parent window, by one line.
intptr_t wheelTurn(fldbasic* f, int16_t turn)
{
    int code = turn < 0 ? 1 : 0;
    os::Win w = FLDgetHwnd(f);
    if (hasBar(w, os::bar::vert))
        f->eventProc(w, FLDmVScroll, uintptr_t(code), 0, 0);
    else if (fldbasic* up = f->parent; up && hasBar(FLDgetHwnd(up), os::bar::vert))
        up->eventProc(FLDgetHwnd(up), FLDmVScroll, uintptr_t(code), 0, 0);
    return 1;
}

// Several typed characters go to the focus field (or the top field) as one event.
intptr_t charactersToFocus(fldbasic* f, const std::string* block)
{
    FLDglobalState& g = FLDglobals();
    fldbasic* target = g.focus ? g.focus : FLDgetTopParent(f);
    std::string chars = block ? *block : std::string();
    return EVsendFieldEventChars(FLDevCharacters, target, chars, nullptr) ? 0 : 1;
}

}  // namespace

intptr_t fldbasic::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    switch (message) {
    case os::msg::null:
    case FLDmNcLeftDown:
    case FLDmMouseMove:
    case FLDmLeftDown:
    case FLDmLeftUp:
    case FLDmLeftDouble:
    case FLDmRightDown:
    case FLDmRightUp:
    case FLDmRightDouble: return mouseMessage(this, win, message, wp, lp, flag);
    case FLDmDestroy:
        if (hasWindow()) {
            if (win == FLDgetHwnd(this))
                windowFlags &= uint8_t(~FLDwHasWindow);
            if (win == fieldWindow)
                fieldWindow = 0;
            if (hotFrame) {
                WNDdestroyWindow(hotFrame);
                hotFrame = 0;
            }
        }
        return os::winDefProc(win, message, wp, lp);
    case FLDmPaint: {
        WNDpaintStruct ps;
        WNDbeginPaint(win, &ps);
        bool done = paint(win, ps);
        // In design mode the editor's marks go over the field's face.
        if (inDesign() && ps.dc && FLDserviceTable().designPaint)
            FLDserviceTable().designPaint(this, ps.dc);
        WNDendPaint(win, &ps);
        return done ? 1 : os::winDefProc(win, message, wp, lp);
    }
    case FLDmEraseBackground:
        return eraseBackground(win, reinterpret_cast<os::Dc*>(wp)) ? 1 : os::winDefProc(win, message, wp, lp);
    case FLDmShowWindow:
        FLDstatusEvent(this, win, message, wp, lp, flag == 0);
        return os::winDefProc(win, message, wp, lp);
    case FLDmKeyDown:
    case FLDmKeyUp: return keyToFocus(this, message, wp);
    case FLDmHScroll:
    case FLDmVScroll:
        // The window layer hands the code in wp and the thumb's position in lp.
        return scroll(win, message, int(os::loWord(wp)), int32_t(lp), flag == 0)
                   ? 1
                   : os::winDefProc(win, message, wp, lp);
    case FLDmWheel: return wheelTurn(this, int16_t(os::hiWord(wp)));
    case FLDmDropFiles:
    case FLDmDropData: {
        // What another program dropped comes from the window layer in its records.
        FLDdropRecord drop;
        if (lp && message == FLDmDropFiles)
            drop = FLDdropRecordOfFiles(*reinterpret_cast<const WNDdropFilesRecord*>(lp));
        else if (lp)
            drop = FLDdropRecordOfData(*reinterpret_cast<const WNDdropList*>(lp));
        return FLDdropData(this, win, message, int(wp), lp ? &drop : nullptr);
    }
    case FLDmEnabled:
    case FLDmDisabled:
        for (fldbasic* c = firstChild; c; c = c->nextSibling)
            c->eventProc(FLDgetHwnd(c), message, wp, lp, flag);
        setDefaultStyle();
        FLDstatusEvent(this, win, message, wp, lp, flag == 0);
        return 1;
    case FLDmColours:
    case FLDmTextSpec: invalidateRect(nullptr); return 1;
    case 1030:
    case 1040:
    case FLDmFrameActivated:
    case FLDmMoved:
    case WNDmBorderChanging: return 1;
    case FLDmDragDrop: return dragDrop(win, message, wp, lp, flag == 0);
    case FLDmTooltip:
        // Asked for its tip, the field gives its own tooltip (the request says whether it did).
        if (wp == FLDtipAsked && lp)
            FLDtooltipText(this, *reinterpret_cast<FLDtipRequest*>(lp));
        return wp == 2 ? 1 : 0;
    case FLDmDesign:
        if (wp >= 1 && wp <= 39 && inDesign() && FLDserviceTable().designCommand)
            return FLDserviceTable().designCommand(this, int(wp), lp);
        return 0;
    case FLDmCommandState:
    case FLDmEditCommand:
    case 1042:
    case FLDmSetText:
    case FLDmGetText:
    case FLDmCompareText:
    case FLDmTextLength:
    case 1057:
    case FLDmRefreshAll:
    case 1060:
    case 1061: return 0;
    case FLDmTip:
        // The status help asks for the field's tip.
        return wp == FLDtipOfField && lp && FLDstatusTip(this, *reinterpret_cast<FLDstatusTipRequest*>(lp)) ? 1 : 0;
    case WNDmPaintBorderFace: return 0;
    case FLDmContextMenu:
        // The field's part of a context menu; other senders give the point alone.
        return wp == FLDcontextAsked && lp ? FLDcontextMenuAnswer(this, *reinterpret_cast<FLDcontextRequest*>(lp)) : 0;
    case FLDmRectToShow: {
        os::Win w = FLDgetHwnd(this);
        if (!w || !os::winParent(w) || !lp)
            return 0;
        FLDgetRectInParent(this, *reinterpret_cast<qrect*>(lp));
        return 1;
    }
    case FLDmRefresh: refreshData(true); return 1;
    case FLDmPaintRow: {
        uint8_t saved = windowFlags & FLDwTracking;
        windowFlags &= uint8_t(~FLDwTracking);
        bool r = paintForRow(win, int32_t(lp), wp != 0);
        windowFlags |= saved;
        return r;
    }
    case FLDmGetTextSpec:
        if (lp)
            *reinterpret_cast<FLDtextSpec*>(lp) = textSpec;
        return 1;
    case FLDmCharacters: return charactersToFocus(this, reinterpret_cast<const std::string*>(lp));
    default: return os::winDefProc(win, message, wp, lp);
    }
}
