// The combo box, its inner entry and the window-class combo box. See combo.h.
#include "fields/combo.h"

#include <algorithm>
#include <cctype>

#include "core/keys.h"
#include "core/queue.h"
#include "fields/dropdown.h"
#include "fields/droplist.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/popuplist.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "os/window.h"
#include "platform/gdibutton.h"
#include "platform/gdiscreen.h"
#include "platform/gditext.h"
#include "platform/shell.h"
#include "platform/wndpaint.h"
#include "rows/qlist.h"
#include "rows/recdef.h"

namespace {

// The extended style bit of a combo box's window (it holds child windows).
constexpr uint32_t comboExStyle = 0x40000;

// The one open drop-down of all combo boxes, and its field's serial.
fldcombo* openCombo = nullptr;

// Works byte by byte. The lambda takes unsigned char because std::toupper is undefined for the
// negative values a plain char can have.
std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

// A prefix longer than the text does not match, and an empty prefix matches every text.
bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

// The pointer is checked to be a field before dropped is read through it. It can be set while
// nothing is dropped, because dropDown sets it before the list is shown.
bool COMBOanyDropped() { return openCombo && FLDisField(openCombo) && openCombo->dropped; }

// A value out of range gives the default and is not clamped to the nearest limit: 0 and
// COMBOmostLines + 1 both give COMBOdefaultLines.
int32_t COMBOlinesShown(int32_t value) { return value < 1 || value > COMBOmostLines ? COMBOdefaultLines : value; }

fldcombo* FLDasCombo(fldbasic* field) { return dynamic_cast<fldcombo*>(field); }

// ---- the inner entry

fldcomboentry::fldcomboentry(const FLDCREATE* record, fldcombo* comboOwner)
    : flded(record), owner(comboOwner), ownerSerial_(comboOwner ? comboOwner->serialNumber : 0)
{
    // It is reached through its combo box, never as a stop of the focus order of its own.
    windowFlags |= FLDwNoFocus;
}

fldcomboentry::~fldcomboentry() = default;

// The entry's methods reach the combo box through this check, so a stale owner pointer counts as
// no owner and they fall back to what a plain entry does.
fldcombo* fldcomboentry::liveOwner() const { return owner && FLDisSame(owner, ownerSerial_) ? owner : nullptr; }

intptr_t fldcomboentry::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == FLDmRectToShow)
        return 0;
    // A press in the entry gives the focus to the combo box (the previous field is left as for
    // any click), then places the caret: the entry itself never becomes the focus field.
    if (message == FLDmLeftDown || message == FLDmLeftDouble) {
        fldcombo* c = liveOwner();
        if (c && !inDesign()) {
            // Taken before the focus event, whose methods may delete this entry; nothing of the
            // object may be touched afterwards until the serial is found unchanged.
            const uint32_t serial = serialNumber;
            qkey key = qkey::fromModifiers();
            if (FLDglobals().focus != c && !FLDisDisabled(c))
                EVsendFieldEvent(FLDevFocusOnly, c, nullptr, &key, FLDgetHwnd(c), true, nullptr, 0, false, 0);
            if (!FLDisSame(this, serial))
                return 0;
            // The caret is placed only if the focus really arrived. If the previous field refused
            // to be left, or the box is disabled and not in focus, the press is swallowed without
            // effect.
            if (FLDglobals().focus == c) {
                const os::Point p = os::pointFromLong(lp);
                mouseEvent(win, message, key, qpoint{p.x, p.y}, true);
            }
            return 0;
        }
    }
    if (message == FLDmTooltip)
        if (fldcombo* c = liveOwner()) {
            // The combo box answers for its entry, in its own window's coordinates.
            auto* asked = wp == FLDtipAsked ? reinterpret_cast<FLDtipRequest*>(lp) : nullptr;
            const os::Win own = FLDgetHwnd(c);
            // The request exists only for FLDtipAsked; with other values of wp, lp is passed on
            // untouched and nothing is converted.
            if (asked) {
                qpoint p{asked->x, asked->y};
                WNDmapWindowPoint(win, own, &p);
                asked->x = p.x;
                asked->y = p.y;
            }
            const intptr_t answer = c->eventProc(own, message, wp, lp, flag);
            if (asked) {
                // The answer is in the box's coordinates, so rectangle and point are mapped back
                // to the entry's window for the caller. A negative pointY is left unmapped.
                qpoint a{asked->left, asked->top}, b{asked->right, asked->bottom}, p{asked->x, asked->y};
                WNDmapWindowPoint(own, win, &a);
                WNDmapWindowPoint(own, win, &b);
                WNDmapWindowPoint(own, win, &p);
                asked->left = a.x, asked->top = a.y, asked->right = b.x, asked->bottom = b.y;
                asked->x = p.x, asked->y = p.y;
                if (asked->pointY >= 0) {
                    qpoint y{0, asked->pointY};
                    WNDmapWindowPoint(own, win, &y);
                    asked->pointY = y.y;
                }
            }
            return answer;
        }
    return flded::eventProc(win, message, wp, lp, flag);
}

void fldcomboentry::setDefaultStyle()
{
    // It takes input, and is disabled, exactly as its combo box.
    if (fldcombo* c = liveOwner())
        FLDsetDisabled(this, FLDisDisabled(c));
    flded::setDefaultStyle();
    // Set again after the base call, so that the entry stays out of the focus order whatever flags
    // the base style leaves.
    windowFlags |= FLDwNoFocus;
}

bool fldcomboentry::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    // Keys go to the combo box first, which handles arrows, Escape and Enter for its list and
    // hands the rest back through entryKey. Calling keyEvent from there instead would come back
    // here without end.
    fldcombo* c = liveOwner();
    return c ? c->keyEvent(FLDgetHwnd(c), message, key, flag) : flded::keyEvent(win, message, key, flag);
}

void fldcomboentry::becomeHot()
{
    // The combo box becomes hot in the entry's place and calls entryBecomeHot on it in turn;
    // loseHot pairs with entryLoseHot in the same way.
    if (fldcombo* c = liveOwner())
        c->becomeHot();
    else
        flded::becomeHot();
}

void fldcomboentry::loseHot()
{
    if (fldcombo* c = liveOwner())
        c->loseHot();
    else
        flded::loseHot();
}

void fldcomboentry::updateState()
{
    if (fldcombo* c = liveOwner(); c && !inDesign())
        FLDsetDisabled(this, FLDisDisabled(c));
}

bool fldcomboentry::sendEventToOwner(fldevent& event, qevent*& result)
{
    fldcombo* c = liveOwner();
    // These two events are handled by the combo box as its own, which on FLDevForward calls the
    // entry's entryEvent. Other events take the plain entry's path.
    if (c && (event.code == FLDevFocused || event.code == FLDevForward))
        return c->sendEventToOwner(event, result);
    return flded::sendEventToOwner(event, result);
}

// ---- the combo box

fldcombo::fldcombo(const FLDCREATE* record) : fldbasic(record)
{
    kind = FLDkindCombo;
    linesShown = COMBOdefaultLines;
    // Must be false before the first setList, which frees the current list when owns is set; no
    // list has been made yet.
    owns = false;
    // Gives the box an empty list of its own with one column. The entry does not exist yet, which
    // does no harm as an empty list has no current line to show.
    setLinesFromStrings({});
    FLDCREATE inner;
    inner.initFromParent(this, nullptr);
    inner.kind = FLDkindEntry;
    entry = new fldcomboentry(&inner, this);
    entry->setDefaults();
}

fldcombo::~fldcombo()
{
    // The drop-down window goes first, while the list is still there; then openCombo is released
    // so that it does not name a deleted box.
    closeDropDownWindow();
    if (openCombo == this)
        openCombo = nullptr;
    dropped = false;
    if (owns)
        list.free();
    // The entry goes with the field base's children; it must not call back into this box then.
    if (entry && FLDisField(entry))
        entry->owner = nullptr;
}

void fldcombo::setList(qlist* other, bool owned)
{
    // An owned list is freed before the new one is set, so the list passed in must not be the one
    // the box already owns. With owned false the caller keeps the list and has to free it.
    if (owns)
        list.free();
    list.setList(other);
    owns = owned;
    // The values belong to the lines of the old list, so a caller that has values for the new one
    // must set them after this call.
    lineValues.clear();
}

void fldcombo::setLinesFromStrings(const std::vector<std::string>& lines, const std::vector<int32_t>& values)
{
    setList(nullptr, true);
    list.define(LSTstandard);
    list.addCol(nullptr, fftdesc{fftChar, 0, 255});
    for (size_t n = 0; n < lines.size(); ++n) {
        // Longer lines are cut to 255 bytes, the length of the column defined above.
        str255 t(int(std::min<size_t>(lines[n].size(), 255)), lines[n].data(), STRtagOs);
        list.insertRow(0, &t, 0);
    }
    lineValues = values;
    showCurrentLine(false);
}

int32_t fldcombo::lineValue(int32_t line)
{
    return line >= 1 && line <= lineCount() && size_t(line) <= lineValues.size() ? lineValues[size_t(line) - 1] : 0;
}

qlist* fldcombo::getList()
{
    // A pending refetch is carried out on the first access, so a call can replace the lines; line
    // numbers kept from before it may then mean something else.
    if (refetch)
        refreshList();
    return list.list();
}

int32_t fldcombo::lineCount()
{
    qlist* l = getList();
    return l ? l->rowCount() : 0;
}

int32_t fldcombo::currentLine()
{
    qlist* l = getList();
    const int32_t now = l ? l->curRow() : 0;
    // A row number outside the list counts as no current line, so callers get either 0 or a line
    // that exists.
    return now >= 1 && now <= (l ? l->rowCount() : 0) ? now : 0;
}

void fldcombo::setCurrentLine(int32_t line)
{
    if (qlist* l = getList())
        l->setCurRow(line);
}

std::string fldcombo::entryText() const { return entry && FLDisField(entry) ? entry->str() : std::string(); }

// Changes the shown text only: the current line stays as it is and nothing is reported, so a
// caller that wants no line current has to set that too.
void fldcombo::setEntryText(const std::string& text)
{
    if (!entry)
        return;
    entry->putText(text);
    entry->invalidateRect(nullptr);
    entry->updateCaret();
}

std::string fldcombo::lineText(int32_t line, bool keepEscapes)
{
    // Reads the list directly without refetching, so a loop over the lines does not have them
    // replaced halfway. Callers that need fresh lines go through getList first.
    std::string text = FLDlineFirstColumn(list.list(), line);
    return keepEscapes ? text : DLISTwithoutMarks(text);
}

void fldcombo::setDefaults()
{
    fldbasic::setDefaults();
    foreground = textSpec.colour = FLDcolourText;
    background = 0x80000005u;
    pattern = 0;
}

void fldcombo::setDefaultStyle()
{
    fldbasic::setDefaultStyle();
    if (entry)
        entry->setDefaultStyle();
}

qrect fldcombo::buttonRect()
{
    qrect client{};
    if (os::Win w = FLDgetHwnd(this))
        WNDgetClientRect(w, &client);
    // The right edge is inclusive, hence the + 1: with a client right of 99 and a button width of
    // 16 the button runs from 84 to 99.
    return qrect{client.right - COMBObuttonWidth + 1, client.top, client.right, client.bottom};
}

void fldcombo::placeEntry()
{
    os::Win w = FLDgetHwnd(this), inner = entry ? FLDgetHwnd(entry) : 0;
    if (!w || !inner)
        return;
    qrect client;
    WNDgetClientRect(w, &client);
    // Inset by one pixel at left, top and bottom; it ends before the gap and the button.
    const int32_t right = client.right - COMBObuttonWidth - COMBObuttonGap - 1;
    // Sizes are at least 1, so a box narrower than its button still gives the entry a valid size.
    // With an inset of 1, a client from 0 to 19 in height gives 19 - 0 + 1 - 2 = 18 pixels.
    WNDsetWindowPos(inner, 0, client.left + COMBOentryInset, client.top + COMBOentryInset,
                    std::max(1, right - client.left), std::max(1, client.bottom - client.top + 1 - 2 * COMBOentryInset),
                    os::swp::noZOrder);
}

void fldcombo::copyLookToEntry()
{
    if (!entry)
        return;
    entry->pattern = pattern;
    entry->background = background;
    entry->foreground = foreground;
    entry->invalidateRect(nullptr);
}

void fldcombo::createWindow(FLDCREATE& record)
{
    if (hasWindow())
        return;
    // The style bit must be in the record before the base class creates the window from it.
    record.exStyle |= comboExStyle;
    fldbasic::createWindow(record);
    if (!entry)
        return;
    // A fresh record is filled here because the one used in the constructor was made before the
    // box had a window.
    FLDCREATE inner;
    inner.initFromParent(this, nullptr);
    inner.kind = FLDkindEntry;
    inner.design = record.design;
    qrect client;
    WNDgetClientRect(fieldWindow, &client);
    const int32_t right = client.right - COMBObuttonWidth - COMBObuttonGap - 1;
    inner.rect = qrect{client.left + COMBOentryInset, client.top + COMBOentryInset,
                       std::max(client.left + COMBOentryInset, right),
                       std::max(client.top + COMBOentryInset, client.bottom - COMBOentryInset)};
    inner.border = WNDborderStruct{};
    entry->createWindow(inner);
    copyLookToEntry();
    FLDsetTextSpec(entry, textSpec);
    // In design mode the box's design label shows in its place.
    if (inDesign())
        WNDshowWindow(FLDgetHwnd(entry), os::show::hide);
}

bool fldcombo::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    // The box paints its background and button; the text is left to the entry, which has a window
    // of its own. The base class paints only in design mode, when that window is hidden.
    fldbasic::eraseBackground(win, ps.dc);
    qrect button = buttonRect();
    GDIdrawComboButton(ps.dc, &button,
                       (pressedLook ? GDIbuttonPressed : 0u) | (FLDisDisabled(this) && !inDesign() ? GDIbuttonDisabled : 0u));
    if (inDesign())
        return fldbasic::paint(win, ps);
    return true;
}

bool fldcombo::report(int32_t line)
{
    // The click's methods may delete the box. False means it is gone, and the caller must then
    // return without touching a member.
    const uint32_t serial = serialNumber;
    EVsendFieldEvent(FLDevClick, this, nullptr, nullptr, FLDgetHwnd(this), true, nullptr, 0, false, line);
    return FLDisSame(this, serial);
}

void fldcombo::showCurrentLine(bool updateNow)
{
    // Without a current line the entry keeps its text, so typed text that matches no line is not
    // wiped.
    const int32_t line = currentLine();
    if (!line || !entry)
        return;
    const std::string text = lineText(line, false);
    // The undo state is saved before the text is replaced, and the old selection is dropped so
    // that it cannot reach past the end of a shorter text. The new text ends up fully selected.
    entry->saveUndo();
    entry->setSelection(0, 0);
    entry->putText(text);
    entry->setSelection(0, entry->length());
    entry->invalidateRect(nullptr);
    if (updateNow)
        entry->updateCaret();
}

int32_t fldcombo::lineForText(const std::string& text)
{
    qlist* l = getList();
    if (!l)
        return 0;
    const std::string wanted = upper(text);
    // Remembers the first line that begins with the text. With the lines Newton, New and Newark,
    // "new" gives 2, "newa" gives 3 and "ne" gives 1. An empty text matches the first line unless
    // a line is itself empty.
    int32_t prefix = 0;
    for (int32_t n = 1; n <= l->rowCount(); ++n) {
        const std::string line = upper(lineText(n, false));
        if (line == wanted)
            return n;  // the whole text wins over an earlier line that only begins with it
        if (!prefix && startsWith(line, wanted))
            prefix = n;
    }
    return prefix;
}

void fldcombo::matchEntryText(bool update)
{
    qlist* l = getList();
    if (!l)
        return;
    const std::string typed = entryText();
    const int32_t now = currentLine();
    // A text that already is the current line's keeps that line, even if an equal one comes
    // earlier in the list. An empty entry with no current line also stops here, so no line gets
    // chosen for it.
    if (upper(now ? lineText(now, false) : std::string()) == upper(typed))
        return;
    const int32_t winner = lineForText(typed);
    // A winner of 0 leaves no line current, and showCurrentLine then keeps the typed text.
    l->setCurRow(winner);
    if (update)
        showCurrentLine(true);
}

bool fldcombo::moveLine(int32_t delta)
{
    const int32_t count = lineCount();
    if (!count)
        return false;
    const int32_t now = currentLine();
    // With no current line Down takes line 1 and Up nothing.
    const int32_t next = now < 1 ? (delta > 0 ? 1 : 0) : std::clamp(now + delta, 1, count);
    if (next < 1 || next == now)
        return false;
    setCurrentLine(next);
    showCurrentLine(true);
    report(next);
    return true;
}

void fldcombo::dropDown(bool open)
{
    if (!open) {
        closeDropDown();
        return;
    }
    os::Win win = FLDgetHwnd(this);
    // One drop-down may be open among all combo boxes, so this does nothing while another box has
    // its own open.
    if (dropped || COMBOanyDropped() || !win)
        return;
    if (refetch)
        refreshList();
    matchEntryText(true);
    qlist* l = list.list();
    if (!l || !l->rowCount())
        return;
    cancelled = noEvent = false;
    // Recorded after the typed text was matched, so a cancel goes back to the matched line and not
    // to the one current before it.
    openedLine = currentLine();
    // Claimed before the call and given back if the list could not be shown.
    openCombo = this;
    if (!showDropDown(false, win))
        openCombo = nullptr;
}

void fldcombo::dropClosed(int32_t chosen)
{
    if (!dropped)
        return;
    // The flags are cleared before the window is closed, so a second closing message that arrives
    // meanwhile ends at the test above.
    dropped = pressing = pressedLook = false;
    closeDropDownWindow();
    if (openCombo == this)
        openCombo = nullptr;
    const bool live = FLDgetHwnd(this) != 0;
    if (qlist* l = getList()) {
        if (cancelled || !live) {
            // Put back the line of the opening; one that opened on no line empties the entry.
            if (!openedLine && currentLine()) {
                setEntryText(std::string());
                l->setCurRow(0);
            } else {
                l->setCurRow(openedLine);
            }
        } else if (chosen >= 1 && chosen <= l->rowCount()) {
            // A chosen line outside the list, such as 0, leaves the current line where the arrow
            // keys moved it.
            l->setCurRow(chosen);
        }
    }
    invalidateRect(nullptr);
    if (live) {
        showCurrentLine(true);
        // Escape is reported too, with the line that was put back, since it sets cancelled but not
        // noEvent. If the report deletes the box, nothing more may be done here.
        if (!noEvent && !report(currentLine()))
            return;
    }
    EVsendFieldEvent(FLDevEditMenu, nullptr, nullptr, nullptr, 0, false, nullptr, 0, false, 0);
}

intptr_t fldcombo::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    switch (message) {
    case COMBOmClosed: dropClosed(int32_t(wp)); return 1;
    case FLDmEnabled:
    case FLDmDisabled: {
        qrect button = buttonRect();
        invalidateRect(&button);
        break;
    }
    case FLDmColours: copyLookToEntry(); break;
    case FLDmTextSpec:
        if (entry)
            FLDsetTextSpec(entry, textSpec);
        break;
    case FLDmCommandState:
    case FLDmEditCommand:
        // The edit commands are the entry's; one that changed its text leaves no line current.
        if (entry && ((entry->stateFlags & FLDsHot) || (stateFlags & FLDsHot))) {
            const std::string before = entry->str();
            const uint32_t serial = serialNumber;
            const intptr_t taken = entry->eventProc(FLDgetHwnd(entry), message, wp, lp, flag);
            // The serial is tested first: a command that deleted the box took its entry along, and
            // the entry's text could no longer be read.
            if (FLDisSame(this, serial) && message == FLDmEditCommand && entry->str() != before)
                setCurrentLine(0);
            return taken;
        }
        break;
    case FLDmPositionChanged: placeEntry(); break;
    case FLDmRectToShow:
        if (dropped)
            return 0;
        break;
    default: break;
    }
    return fldbasic::eventProc(win, message, wp, lp, flag);
}

bool fldcombo::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    // Under the never-shown frame of server mode no field is hot: the focus field takes the keys.
    const bool hot = (stateFlags & FLDsHot) || (entry && (entry->stateFlags & FLDsHot)) ||
                     (APPserverMode() && FLDglobals().focus == this);
    if (message != FLDmKeyDown || FLDisDisabled(this) || inDesign() || !hot || !entry)
        return fldbasic::keyEvent(win, message, key, flag);
    const uint8_t v = key.isVirtual() ? key.getVChar() : 0;
    // Tab goes to the base class even while the list is open, so it is neither typed into the
    // entry nor taken by the list.
    if (v == VCHtab)
        return fldbasic::keyEvent(win, message, key, flag);
    if (dropped) {
        if (v == VCHescape) {
            // Set before closing, because dropClosed reads it to decide between restoring the
            // opening line and keeping the choice.
            cancelled = true;
            dropDown(false);
            return true;
        }
        if ((v == VCHup || v == VCHdown || v == VCHenter || v == VCHkeypadEnter) && popup)
            return droppedKey(key);
    } else if (v == VCHup || v == VCHdown) {
        // Alt+Down opens the list and Alt+Up does nothing, while with Ctrl held as well the arrows
        // move the line as usual. In each case the key counts as handled.
        if (key.isAlt() && !key.isCtrl()) {
            if (v == VCHdown)
                dropDown(true);
        } else if (list.list()) {
            moveLine(v == VCHdown ? 1 : -1);
        }
        return true;
    }
    // Everything else edits the entry; a change of its text leaves no line current.
    const std::string before = entry->str();
    const uint32_t serial = serialNumber;
    const bool handled = entry->entryKey(FLDgetHwnd(entry), message, key, flag);
    if (handled && FLDisSame(this, serial) && entry->str() != before)
        setCurrentLine(0);
    return handled;
}

bool fldcombo::droppedKey(const qkey& key)
{
    // The drop-down's list moves (or chooses, closing); a line it moved to is shown and reported.
    const uint32_t serial = serialNumber;
    const int32_t before = currentLine();
    auto* plain = dynamic_cast<fldpopuplist*>(popup);
    const bool handled = plain && plain->forwardKey(key);
    // A key that chose a line has closed the list, and dropClosed has then already shown and
    // reported it, so doing it again here would report twice.
    if (!FLDisSame(this, serial) || !handled || !dropped)
        return true;
    showCurrentLine(true);
    openedLine = currentLine();
    if (openedLine != before)
        report(openedLine);
    return true;
}

bool fldcombo::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if ((message == FLDmLeftDown || message == FLDmLeftDouble) && win == FLDgetHwnd(this) && !inDesign()) {
        // Ignored while any combo box's drop-down is open, and on a disabled box.
        if (FLDisDisabled(this) || COMBOanyDropped())
            return true;
        if (refetch)
            refreshList();
        qrect client;
        WNDgetClientRect(win, &client);
        // The edges are inclusive, so the pixels at client.right and client.bottom still belong to
        // the box.
        if (point.x < client.left || point.x > client.right || point.y < client.top || point.y > client.bottom)
            return true;
        pressedLook = true;
        // Opening the list can run code that deletes the box, so pressedLook is reset only if the
        // serial still matches.
        const uint32_t serial = serialNumber;
        dropDown(true);
        if (FLDisSame(this, serial))
            pressedLook = false;
        return true;
    }
    return fldbasic::mouseEvent(win, message, key, point, flag);
}

void fldcombo::becomeHot()
{
    fldbasic::becomeHot();
    if (entry)
        entry->entryBecomeHot();
}

void fldcombo::loseHot()
{
    // Losing the focus puts the opening line back and reports nothing.
    if (dropped) {
        // Both flags are needed before closing: cancelled makes dropClosed restore the line, and
        // noEvent keeps it from reporting.
        cancelled = noEvent = true;
        dropDown(false);
    }
    fldbasic::loseHot();
    if (entry)
        entry->entryLoseHot();
}

void fldcombo::redraw(bool update)
{
    // A text given to the box itself is the entry's.
    if (text.hasData() && entry) {
        // The text is copied out and the box's own handle emptied, so the next redraw does not put
        // the same text over what the user has typed since.
        const std::string given(reinterpret_cast<const char*>(text.data()), size_t(text.length()));
        text = handle{};
        entry->putText(given);
    }
    if (entry)
        entry->redraw(update);
    fldbasic::redraw(update);
}

bool fldcombo::sendEventToOwner(fldevent& event, qevent*& result)
{
    fldbasic* about = event.field();
    // The box is being left: the entry writes its text back, whichever field the event that
    // takes the focus away names (a click on a button names the button); a refusal keeps the
    // focus here.
    if (!result && event.code == FLDevForward && entry) {
        // The entry refuses by setting result, and the event then goes no further up.
        entry->entryEvent(event, result);
        if (result)
            return true;
        return fldbasic::sendEventToOwner(event, result);
    }
    bool answer = false;
    // Events about the box or its entry are offered to the drop-down's handling first; when that
    // takes one, its answer is returned and the base class does not see the event.
    if (!result && (about == this || (entry && about == entry)) && dropOwnerEvent(event, result, answer))
        return answer;
    return fldbasic::sendEventToOwner(event, result);
}

fldbasic* fldcombo::getNextFocusable(bool, bool forward, int option)
{
    // The box is one stop: its inner entry is never one of its own.
    return fldbasic::getNextFocusable(false, forward, option);
}
