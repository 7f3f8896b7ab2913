// The list field's input: the mouse (clicks, ranges, toggles, dragging a range and double clicks),
// the keys (moving the current line, extending the selection, Space and Return), type-ahead, the
// field messages and the events of its children. See listbase.h.
#include <algorithm>
#include <cctype>

#include "core/keys.h"
#include "core/ticks.h"
#include "fields/drag.h"
#include "fields/eventproc.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "listfields/listbase.h"
#include "os/scrollbar.h"
#include "os/window.h"
#include "platform/mainloop.h"
#include "platform/wnd.h"
#include "platform/wndcursor.h"
#include "platform/wndpaint.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// The one type-ahead text of the program and the field it belongs to.
struct typeAheadState {
    std::string text;
    uint32_t owner = 0;
};
typeAheadState& typing()
{
    static typeAheadState state;
    return state;
}

void tell(LSTtypeAheadSink* sink)
{
    if (sink)
        sink->typeAheadChanged(typing().text);
}

std::string trimmedUpper(const std::string& s)
{
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    std::string out = a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return out;
}

bool inClient(os::Win win, qpoint p)
{
    qrect c;
    WNDgetClientRect(win, &c);
    return p.x >= c.left && p.x <= c.right && p.y >= c.top && p.y <= c.bottom;
}

constexpr int32_t dragSlop = 3;

}  // namespace

// ---- type-ahead

const std::string& fldlist::getTypeAheadText() { return typing().text; }
uint32_t FLDtypeAheadOwner() { return typing().owner; }

void fldlist::setTypeAheadText(const std::string& text)
{
    typing().text = text.substr(0, LSTtypeAheadMost);
    typing().owner = serialNumber;
    tell(typeAheadSink);
}

void fldlist::enableScrolling(bool scrollNow)
{
    if (drawingFlags & LSTdrawScrolling)
        return;
    drawingFlags |= LSTdrawScrolling;
    if (scrollNow)
        scrollToLine(current, false);
}

void FLDclearTypeAhead(bool all, LSTtypeAheadSink* sink)
{
    std::string& text = typing().text;
    if (all)
        text.clear();
    else if (!text.empty())
        text.pop_back();
    tell(sink);
}

void FLDclearTypeAheadOf(fldbasic* field)
{
    if (field && typing().owner == field->serialNumber)
        typing().text.clear();
}

std::vector<std::string> FLDtypeAheadTerms(const std::string& text)
{
    std::vector<std::string> terms;
    size_t start = 0;
    while (terms.size() < LSTtermsMost) {
        const size_t star = text.find('*', start);
        std::string term = text.substr(start, star == std::string::npos ? std::string::npos : star - start);
        terms.push_back(term.substr(0, LSTtermMost));
        if (star == std::string::npos)
            break;
        start = star + 1;
    }
    return terms;
}

bool FLDmatchTerms(const std::string& text, const std::vector<std::string>& terms)
{
    const std::string line = trimmedUpper(text);
    for (size_t i = 0; i < terms.size(); ++i) {
        if (terms[i].empty())
            continue;
        if (i == 0 ? line.rfind(terms[i], 0) != 0 : line.find(terms[i]) == std::string::npos)
            return false;
    }
    return true;
}

bool FLDtypeAhead(fldlist* f, uint32_t c)
{
    typeAheadState& t = typing();
    if (t.owner != f->serialNumber)
        f->setTypeAheadText({});
    if (c < 32 || c > 255 || t.text.size() >= LSTtypeAheadMost)
        return false;
    const bool again = c == '+' || c == '-';
    if (again && t.text.empty()) {
        SYSbeep();
        return false;
    }
    if (!again)
        f->setTypeAheadText(t.text + char(std::toupper(int(c))));
    const std::vector<std::string> terms = FLDtypeAheadTerms(t.text);
    if (std::all_of(terms.begin(), terms.end(), [](const std::string& s) { return s.empty(); }))
        return false;
    const uint32_t serial = f->serialNumber;
    int32_t found = 0;
    const bool ok = f->searchLines(terms, c == '-', again, found);
    if (!FLDisSame(f, serial))
        return ok;
    WNDsetCursorType(1);
    if (!ok) {
        if (!again) {
            t.text.pop_back();
            tell(f->typeAheadSink);
        }
        SYSbeep();
    }
    return ok;
}

bool fldlist::searchLines(const std::vector<std::string>& terms, bool backward, bool continuing, int32_t& found)
{
    found = 0;
    int32_t count = getLineCount();
    const int32_t step = backward ? -1 : 1;
    int32_t n = continuing ? current + step : (backward ? count : 1);
    const uint32_t serial = serialNumber;
    for (int32_t walked = 1; n >= 1 && n <= count; n += step, ++walked) {
        if (FLDmatchTerms(getSearchText(n), terms))
            break;
        // A long search lets the screen be painted and the user break it off; what is typed
        // meanwhile waits its turn.
        if (walked % LSTsearchLinesPerTurn == 0) {
            if (APPmodalPump(true, false) || !FLDisSame(this, serial))
                return false;
            count = getLineCount();
        }
    }
    if (n < 1 || n > count)
        return false;
    found = n;
    if (n == current)
        return true;
    if (multiple())
        deselectAllBut(n);
    setCurrentLineCore(n, true, backward);
    sendLineEvent(FLDevClick, n);
    return true;
}

// ---- events to the methods

bool fldlist::sendLineEvent(int32_t code, int32_t line)
{
    const uint32_t serial = serialNumber;
    EVsendFieldEvent(code, this, nullptr, nullptr, FLDgetHwnd(this), true, nullptr, 0, false, line);
    return FLDisSame(this, serial);
}

// ---- the mouse

void fldlist::leftDown(os::Win win, const qkey& key, qpoint point)
{
    if (FLDisDisabled(this))
        return;
    WNDsetCapture(win, 1);
    FLDclearTypeAheadOf(this);
    downPoint = lastMovePoint = point;
    getList();
    const bool shift = key.isShift(), ctrl = key.isCtrl();
    const int32_t n = lineAtPoint(point);
    toggleLine = pendingLine = 0;
    if (!n) {
        if (multiple())
            deselectAllBut(0);
        return;
    }
    if (isLineSelected(n) && (!multiple() || (!shift && !ctrl))) {
        // Decided at button-up, or when a drag starts.
        pendingLine = n;
        if (multiple())
            setCurrentLineCore(n, true, false);
        return;
    }
    if (!multiple() || (!shift && !ctrl)) {
        if (multiple())
            deselectAllBut(0);
        mouseDownLine = dragLine = n;
        setCurrentLineCore(n, true, false);
        if (multiple())
            setLineSelected(n, true);
        else
            rangeAnchor = 0;
        return;
    }
    if (ctrl) {
        toggleLine = rangeAnchor = n;
        return;
    }
    if (!rangeAnchor)
        rangeAnchor = current ? current : n;
    deselectAllBut(0);
    setCurrentLineCore(n, true, false);
    selectRange(rangeAnchor, n, true);
}

void fldlist::leftMove(os::Win win, qpoint point)
{
    if (!(drawingFlags & LSTdrawScrolling) && point.x == lastMovePoint.x && point.y == lastMovePoint.y)
        return;
    lastMovePoint = point;
    const bool moved = std::abs(point.x - downPoint.x) > dragSlop || std::abs(point.y - downPoint.y) > dragSlop;
    if (moved && pendingLine) {
        mouseDownLine = dragLine = pendingLine;
        if (multiple())
            deselectAllBut(pendingLine);
        pendingLine = 0;
    }
    if (moved && toggleLine) {
        setLineSelected(toggleLine, true);
        setCurrentLineCore(toggleLine, true, false);
        mouseDownLine = dragLine = toggleLine;
        toggleLine = 0;
    }
    if (!mouseDownLine)
        return;
    qrect c;
    WNDgetClientRect(win, &c);
    c.top += topMargin();
    if (drawingFlags & LSTdrawScrolling) {
        // Outside above or below: the list scrolls by the lines outside, the point held at the edge.
        if (point.y < c.top || point.y > c.bottom) {
            const int32_t outside = point.y < c.top ? c.top - point.y : point.y - c.bottom;
            const int32_t lines = std::max(outside / lineHeight, 1);
            const int32_t top = firstVisibleLine() + (point.y < c.top ? -lines : lines);
            scroll(win, FLDmVScroll, int(os::sb::thumbPosition), std::max(top, 1), false);
            point.y = point.y < c.top ? c.top : c.bottom;
        }
    }
    int32_t n = lineAtPoint(point);
    if (!n)
        n = point.y < c.top ? std::min(firstVisibleLine(), listLineCount()) : listLineCount();
    if (!n || n == dragLine)
        return;
    dragLine = n;
    if (multiple())
        selectRange(mouseDownLine, n, true);
    setCurrentLineCore(n, true, n < current);
}

void fldlist::leftUp(os::Win win)
{
    if (WNDhasCapture(win, 1))
        WNDreleaseCapture(1);
    mouseDownLine = dragLine = 0;
    if (toggleLine) {
        const int32_t n = toggleLine;
        toggleLine = 0;
        if (!isLineSelected(n))
            setCurrentLineCore(n, true, false);
        if (multiple())
            setLineSelected(n, !isLineSelected(n));
    }
    if (pendingLine) {
        const int32_t n = pendingLine;
        pendingLine = 0;
        if (multiple())
            deselectAllBut(n);
        setCurrentLineCore(n, true, false);
    }
    enableScrolling(false);
    sendLineEvent(FLDevClick, current);
}

bool fldlist::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (win != FLDgetHwnd(this) || inDesign())
        return fldcontainer::mouseEvent(win, message, key, point, flag);
    switch (message) {
    case FLDmLeftDown: leftDown(win, key, point); return true;
    case FLDmMouseMove:
        if (!WNDhasCapture(win, 1))
            break;
        leftMove(win, point);
        return true;
    case os::msg::null:
        if (WNDhasCapture(win, 1) && !inClient(win, point)) {
            leftMove(win, point);
            return true;
        }
        break;
    case FLDmLeftUp:
        if (!WNDhasCapture(win, 1))
            break;
        leftUp(win);
        return true;
    case FLDmLeftDouble: {
        const int32_t n = inClient(win, point) ? lineAtPoint(point) : 0;
        if (!n || FLDisDisabled(this))
            return true;
        if (multiple())
            deselectAllBut(n);
        sendLineEvent(FLDevDoubleClick, n);
        return true;
    }
    // The right button opens the context menu (the field base): the list's part of its request
    // is the context click on the line under the point.
    default: break;
    }
    return fldcontainer::mouseEvent(win, message, key, point, flag);
}

void fldlist::contextClick(os::Win win, qpoint point)
{
    getList();
    if (point.x == -1 && point.y == -1) {
        // From the keyboard: the current line, brought into view.
        scrollToLine(current, false);
        const qrect r = lineRect(current);
        point = current ? qpoint{int16_t(r.left + textIndent), int16_t(r.top)} : qpoint{0, 0};
    }
    const int32_t n = inClient(win, point) ? lineAtPoint(point) : 0;
    if (FLDisDisabled(this))
        return;
    if (!n || isOutsideHotArea(n, point)) {
        if (multiple() && !(optionsD & LSTdRightClickKeeps)) {
            selectAll(false);
            sendLineEvent(FLDevClick, 0);
        }
        return;
    }
    if (multiple() ? isLineSelected(n) : n == current)
        return;
    if (multiple())
        deselectAllBut(n);
    setCurrentLineCore(n, true, false);
    sendLineEvent(FLDevClick, n);
}

void fldlist::applyClick(int32_t n, const qkey& key)
{
    getList();
    if (n < 1 || n > listLineCount() || FLDisDisabled(this))
        return;
    if (key.isCharacter() && key.getChar() == LSTdeselectKey) {
        if (isLineSelected(n))
            setLineSelected(n, false);
        sendLineEvent(FLDevClick, current);
        return;
    }
    if (multiple() && key.isShift()) {
        const int32_t from = current ? current : n;
        setCurrentLineCore(n, true, false);
        selectRange(from, n, false);
    } else if (multiple() && key.isCtrl()) {
        setLineSelected(n, !isLineSelected(n));
        setCurrentLineCore(n, true, false);
    } else {
        if (multiple())
            deselectAllBut(n);
        setCurrentLineCore(n, true, false);
    }
    sendLineEvent(FLDevClick, current);
}

// ---- drag and drop

intptr_t fldlist::dragDrop(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // Drag modes 3 and 4 belong to the field base.
    if (message != FLDmDragDrop || dragMode == 3 || dragMode == 4)
        return fldcontainer::dragDrop(win, message, wp, lp, flag);
    auto* record = reinterpret_cast<FLDdragRecord*>(lp);
    const bool valid = record && FLDisDragRecord(record);
    getList();
    switch (int(wp)) {
    case FLDdragBuildImage: {
        if (!valid)
            return 0;
        // The line under the press; of several, the first selected one when that line is not selected.
        int32_t n = lineAtPoint(record->startInSource);
        std::vector<int32_t> chosen = selectedLines();
        if (multiple() && !isLineSelected(n) && !chosen.empty())
            n = chosen.front();
        if (!FLDmakeDragImage(this, win, *record, getLineText(n)))
            record->state &= uint8_t(~FLDdragHasImage);
        return 1;
    }
    case FLDdragStartNow: return 0;
    case FLDdragStartMoved: {
        // Only from a line (with several, a selected one), by a field that takes input and drags.
        if (!FLDacceptsInput(this) || !dragMode)
            return 0;
        // Asked before the drag has a record: the press is the field's own.
        const int32_t n = lineAtPoint(valid ? record->startInSource : downPoint);
        return n && (!multiple() || isLineSelected(n));
    }
    case FLDdragNotField: return (optionsB & LSTbAcceptsDrops) != 0;
    case FLDdragZone:
        // A drag resting over a header (the strip above the lines) or over a scroll bar scrolls.
        if (auto* zone = reinterpret_cast<qrect*>(lp); zone && FLDgetHwnd(this)) {
            const os::Win w = FLDgetHwnd(this);
            qrect client{};
            WNDgetClientRect(w, &client);
            qpoint low{int16_t(client.right), int16_t(client.bottom)};
            WNDmapWindowPoint(w, 0, &low);
            const uint32_t style = WNDgetWindowLong(w, -16);
            zone->left += LSTdragZoneMargin;
            zone->top += topMargin() ? topMargin() + 1 : LSTdragZoneMargin;
            zone->right = (style & os::ws::vScroll) ? low.x : zone->right - LSTdragZoneMargin;
            zone->bottom = (style & os::ws::hScroll) ? low.y : zone->bottom - LSTdragZoneMargin;
            return 1;
        }
        return fldcontainer::dragDrop(win, message, wp, lp, flag);
    case FLDdragKindAsk: {
        fldcontainer::dragDrop(win, message, wp, lp, flag);
        // Drag mode 1 drags the list itself.
        if (valid && dragMode == 1 && list.list()) {
            auto* copy = new qlist(LSTstandard);
            copy->copyFrom(*list.list());
            record->dragValue->setList(copy, true, false);
        }
        return 1;
    }
    case FLDdragMayDrop: {
        // $acceptsdrops decides. A list that takes drops but names no kinds of field to take them
        // from (nothing a method or a class names them with) takes them from every kind.
        if (!(optionsB & LSTbAcceptsDrops))
            return 0;
        if (!dropOptions)
            dropOptions = LSTdropsFromAnyKind;
        const intptr_t answer = fldcontainer::dragDrop(win, message, wp, lp, flag);
        // The line under the pointer (between lines, the insertion line) is the drag's part of
        // the field: moving to another one renews the feedback, which so follows the pointer.
        if (answer && valid && (optionsB & LSTbAcceptsDrops)) {
            qpoint p = record->current;
            WNDmapWindowPoint(0, win, &p);
            record->newTargetPart = (optionsB & LSTbDropsBetween) ? insertionLineAtPoint(p) : lineAtPoint(p);
        }
        return answer;
    }
    case FLDdragEnter:
    case FLDdragLeave:
        if (!(optionsB & LSTbAcceptsDrops) || !valid)
            return 1;
        if (wp == FLDdragEnter) {
            qpoint p = record->current;
            WNDmapWindowPoint(0, win, &p);
            dropLine = (optionsB & LSTbDropsBetween) ? insertionLineAtPoint(p) : 0;
            dropTarget = (optionsB & LSTbDropsBetween) ? 0 : lineAtPoint(p);
            optionsC = uint8_t((optionsB & LSTbDropsBetween) ? optionsC : optionsC | LSTcCurrentCounts);
        } else {
            dropLine = dropTarget = 0;
            optionsC &= uint8_t(~LSTcCurrentCounts);
        }
        invalidateRect(nullptr);
        return 1;
    default: return fldcontainer::dragDrop(win, message, wp, lp, flag);
    }
}

// ---- the keys

bool fldlist::moveKey(uint8_t vchar, bool shift)
{
    const int32_t count = listLineCount();
    const bool moves = vchar == VCHup || vchar == VCHdown || vchar == VCHpageUp || vchar == VCHpageDown ||
                       vchar == VCHhome || vchar == VCHend;
    if (!moves || !count)
        return moves;
    const int32_t page = pageLines();
    const int32_t old = current;
    int32_t target = old;
    switch (vchar) {
    case VCHup: target = old - 1; break;
    case VCHdown: target = old + 1; break;
    case VCHpageUp: target = old - page; break;
    case VCHpageDown: target = old + page; break;
    case VCHhome: target = 1; break;
    case VCHend: target = count; break;
    default: return false;
    }
    target = std::clamp(target, 1, count);
    const bool upward = vchar == VCHup || vchar == VCHpageUp || vchar == VCHhome;
    if (multiple()) {
        const int32_t anchor = keyAnchor;
        if (shift)
            selectRange(old ? old : target, target, false);
        else
            deselectAllBut(target);
        setCurrentLineCore(target, true, upward);
        if (shift)
            keyAnchor = anchor;
    } else {
        setCurrentLineCore(target, true, upward);
    }
    if (target != old) {
        FLDclearTypeAheadOf(this);
        sendLineEvent(FLDevClick, target);
    }
    return true;
}

bool fldlist::listKey(os::Win win, const qkey& key)
{
    getList();
    if (FLDisDisabled(this))
        return key.isVirtual() && FLDscrollByKey(this, key.getVChar(), true);
    if (key.isCharacter()) {
        const uint32_t c = key.getChar();
        if (c == ' ' && getTypeAheadText().empty()) {
            const int32_t n = current ? current : 1;
            if (n > listLineCount())
                return true;
            if (!multiple() && n == listCurrentLine() && n == current)
                return true;
            if (multiple())
                deselectAllBut(n);
            setCurrentLineCore(n, true, false);
            sendLineEvent(FLDevClick, n);
            return true;
        }
        FLDtypeAhead(this, c);
        return true;
    }
    if (!key.isVirtual())
        return false;
    const uint8_t v = key.getVChar();
    if (v == VCHenter || v == VCHbackspace) {
        if (v == VCHenter && !sendLineEvent(FLDevDoubleClick, current))
            return true;
        FLDclearTypeAhead(v == VCHenter ? (optionsB & LSTbReturnClearsTyping) != 0 : false, typeAheadSink);
        return true;
    }
    if (moveKey(v, key.isShift()))
        return true;
    (void)win;
    return false;
}

bool fldlist::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (message != FLDmKeyDown || inDesign())
        return fldcontainer::keyEvent(win, message, key, flag);
    enableScrolling(false);
    const bool enter = key.isVirtual() && key.getVChar() == VCHenter;
    bool isListKey = false;
    if (enter)
        isListKey = !key.isShift() && !key.isAlt() && !key.isCtrl() && (optionsA & LSTaReturnIsListKey);
    else
        isListKey = !key.isCtrl() && !key.isAlt();
    if (key.isCtrl() && key.isCharacter() && (key.getChar() == ']' || key.getChar() == '[')) {
        // Ctrl+] and Ctrl+[ make the font a step larger or smaller.
        FLDtextSpec spec = textSpec;
        const int32_t size = spec.size ? spec.size : FLDfontOf(this).size;
        spec.size = uint16_t(std::clamp(size + (key.getChar() == ']' ? 1 : -1), 2, 255));
        FLDsetTextSpec(this, spec);
        return true;
    }
    if (isListKey && listKey(win, key))
        return true;
    return fldcontainer::keyEvent(win, message, key, flag);
}

// ---- hot and focus

void fldlist::focusChanged()
{
    // The highlight and the focus rectangle follow the focus.
    if (optionsC & LSTcFocusRedrawsAll)
        invalidateRect(nullptr);
    else
        drawLines(1, listLineCount(), true);
    FLDclearTypeAheadOf(this);
}

void fldlist::becomeHot()
{
    fldcontainer::becomeHot();
    focusChanged();
}

void fldlist::loseHot()
{
    fldcontainer::loseHot();
    focusChanged();
}

bool fldlist::sendEventToOwner(fldevent& event, qevent*& result)
{
    if (event.code == FLDevForward)
        FLDclearTypeAheadOf(this);
    // A queued click that a click on a line follows is that click alone: reported now, it would
    // reach the method as a second click, on the line that was current before.
    if (!result && event.code == FLDevQueuedClick && event.value && event.field() == this) {
        EVTassignOwned(result, &EVTemptyEvent);
        return true;
    }
    // Any other queued click or double click is one on the current line, and says so.
    if (!result && (event.code == FLDevQueuedClick || event.code == FLDevQueuedDoubleClick) && event.field() == this &&
        !FLDisDisabled(this)) {
        getList();
        event.code = event.code == FLDevQueuedClick ? FLDevClick : FLDevDoubleClick;
        event.value = current;
    }
    if (!result && event.code == LSTevQueuedClickWithLine && event.field() == this) {
        const uint32_t serial = serialNumber;
        applyClick(event.value, event.key);
        if (!FLDisSame(this, serial))
            return true;
    }
    return fldcontainer::sendEventToOwner(event, result);
}

// ---- field messages

intptr_t fldlist::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    switch (message) {
    case FLDmPositionChanged: {
        const intptr_t r = fldcontainer::eventProc(win, message, wp, lp, flag);
        if (win == FLDgetHwnd(this) && FLDisShown(this, false)) {
            setScrollRange(true);
            invalidateRect(nullptr);
        }
        return r;
    }
    case FLDmColours: invalidateRect(nullptr); break;
    case FLDmContextMenu:
        if (win == FLDgetHwnd(this) && lp) {
            const uint32_t serial = serialNumber;
            contextClick(win, *reinterpret_cast<qpoint*>(lp));
            if (!FLDisSame(this, serial))
                return 1;
        }
        break;
    case FLDmTextSpec:
        measureLineHeight();
        if (FLDisShown(this, false)) {
            setScrollRange(true);
            invalidateRect(nullptr);
        }
        break;
    case LSTmRefreshAll:
        reload();
        redraw(true);
        return 1;
    case LSTmRefreshFromData:
        refreshData(false);
        getList();
        setScrollRange(true);
        setCurrentLineCore(listCurrentLine(), true, false);
        invalidateRect(nullptr);
        return 1;
    case FLDmEditCommand:
        // Select all, for a list of several lines.
        if (wp == LSTeditKind && lp == LSTcommandSelectAll && win == FLDgetHwnd(this) && selectAllLines(true)) {
            sendLineEvent(FLDevClick, current);
            return 1;
        }
        break;
    case LSTmChangeBegins: return 1;
    case LSTmChangeEnds:
        refreshData(false);
        getList();
        setScrollRange(true);
        setCurrentLineCore(listCurrentLine(), false, false);
        invalidateRect(nullptr);
        return 1;
    default: break;
    }
    return fldcontainer::eventProc(win, message, wp, lp, flag);
}
