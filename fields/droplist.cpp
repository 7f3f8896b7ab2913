// The drop list and the window-class drop list. See droplist.h.
#include "fields/droplist.h"

#include <algorithm>
#include <cctype>

#include "core/keys.h"
#include "datafile/dmforwards.h"
#include "fields/attributes.h"
#include "fields/dropdown.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/paint.h"
#include "fields/popuplist.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "os/window.h"
#include "platform/gdibutton.h"
#include "platform/gdicolours.h"
#include "platform/gdiscreen.h"
#include "platform/gditext.h"
#include "platform/shell.h"
#include "platform/wndpaint.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "notation/item.h"
#include "values/fldval.h"

namespace {

// Draws the closed box of a drop list, moves its current line by key or typed text, and opens and
// ends the drop-down from which another line is chosen. The list itself holds the current line;
// the field moves it and then sends the click through report. Opening runs from dropDown to
// showDropDown, and the end arrives in eventProc as DLISTmClosed and goes on to dropClosed.
// openedLine carries the line to go back to from opening to closing, and openDropList keeps a
// second drop-down from opening. In the bound class, refetch makes getList resolve the list
// variable again, and the property functions at the end serve both classes.
constexpr char ellipsis[] = "...";

// The one drop-down of all drop lists.
flddlist* openDropList = nullptr;

std::string upper(std::string s)
{
    // toupper is undefined for negative values, so the lambda takes each character as unsigned
    // char; letters above 127 would otherwise be passed as negative numbers where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

std::string trimmed(const std::string& s)
{
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    // Only spaces count, not tabs. "  ab " gives a = 2 and b = 3, so substr(2, 2) is "ab"; a text
    // of spaces alone has no first position and gives an empty string.
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// A styled line's text without its style marks (escape 27 up to and including the next "#").
std::string withoutMarks(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == 27) {
            size_t end = s.find('#', i);
            // A mark that no "#" ends swallows the rest of the line.
            if (end == std::string::npos)
                break;
            // Leaves i on the "#"; the loop's own step then moves past it. With escape 27 written
            // as ESC, "aESCx#b" becomes "ab".
            i = end;
            continue;
        }
        out += s[i];
    }
    return out;
}

}  // namespace

flddlist::flddlist(const FLDCREATE* record) : fldbasic(record)
{
    kind = FLDkindDropList;
    linesShown = DLISTdefaultLines;
    // owns starts as true in the class, but there is no list yet. Clearing it first keeps setList,
    // which newOwnList calls, from freeing a list that was never made.
    owns = false;
    newOwnList();
}

flddlist::~flddlist()
{
    // The drop-down reads its lines from this field, so its window goes before the list is freed.
    // No dropClosed runs on this path, which is why openDropList is cleared here; left set, it
    // would keep other drop lists from opening.
    closeDropDownWindow();
    if (openDropList == this)
        openDropList = nullptr;
    if (owns)
        list.free();
}

flddlist* FLDasDropList(fldbasic* field) { return dynamic_cast<flddlist*>(field); }

std::string DLISTwithoutMarks(const std::string& text) { return withoutMarks(text); }

// An out-of-range value falls back to the default instead of the nearest limit: 50 stays 50, but
// 51 and 0 both become 5.
int32_t DLISTlinesShown(int32_t value) { return value < 1 || value > DLISTmostLines ? DLISTdefaultLines : value; }

void flddlist::newOwnList()
{
    // Gives up the former list and marks the coming one as owned, so that the destructor or the
    // next setList frees it.
    setList(nullptr, true);
    list.define(LSTstandard);
    list.addCol(nullptr, fftdesc{fftChar, 0, 255});
}

void flddlist::setList(qlist* other, bool owned)
{
    // The old list is freed while the handle still refers to it and owns still describes it; after
    // the next two lines both speak of the new list. A list that belongs to a variable has owns
    // false and is left alone.
    if (owns)
        list.free();
    list.setList(other);
    owns = owned;
}

qlist* flddlist::getList()
{
    // refetch is not cleared here, so a bound field resolves its data name at each call. A qlist
    // pointer taken earlier should therefore not be kept across other methods of the field; fetch
    // it again, as droppedKey does after a key.
    if (refetch)
        refreshList();
    return list.list();
}

void flddlist::setDefaults()
{
    // The base class sets its defaults first; the lines below then replace some of them.
    fldbasic::setDefaults();
    foreground = textSpec.colour = FLDcolourText;
    background = 0x80000005u;
    pattern = 0;
}

void flddlist::addLine(const std::string& text)
{
    str255 t(int(text.size()), text.data(), STRtagOs);
    list.insertRow(0, &t, 0);
}

std::string flddlist::lineText(int32_t line) { return FLDlineFirstColumn(list.list(), line); }

int32_t flddlist::currentLineText(std::string& text)
{
    qlist* l = getList();
    const int32_t now = l ? l->curRow() : 0;
    // Lines count from 1. A current line of 0, or one beyond the end after the list has shrunk, is
    // treated as no line: the text is emptied and 0 returned.
    if (now < 1 || now > (l ? l->rowCount() : 0)) {
        text.clear();
        return 0;
    }
    text = lineText(now);
    return now;
}

void flddlist::setCurrentLine(int32_t line)
{
    // The number goes to the list unchecked; callers that compute a line, such as moveLine, bring
    // it into range first. No click is sent from here, so properties can move the line silently.
    if (qlist* l = getList())
        l->setCurRow(line);
    invalidateRect(nullptr);
}

int32_t flddlist::findLine(const std::string& text)
{
    qlist* l = getList();
    const std::string wanted = upper(text);
    // Compares whole lines, without style marks on the list's side. The first match wins, so of
    // two equal lines the lower number is returned.
    for (int32_t n = 1; l && n <= l->rowCount(); ++n)
        if (upper(withoutMarks(lineText(n))) == wanted)
            return n;
    return 0;
}

void flddlist::report(int32_t line)
{
    // The click's methods may delete this field, so a caller either does nothing to the field
    // after report or checks it with FLDisSame first.
    EVsendFieldEvent(FLDevClick, this, nullptr, nullptr, FLDgetHwnd(this), true, nullptr, 0, false, line);
}

bool flddlist::moveLine(int32_t delta)
{
    qlist* l = getList();
    // An empty list has to leave here, because the clamp below needs an upper bound of at least 1.
    if (!l || !l->rowCount())
        return false;
    const int32_t now = l->curRow();
    // With no current line Down takes line 1 and Up nothing.
    const int32_t next = now < 1 ? (delta > 0 ? 1 : 0) : std::clamp(now + delta, 1, l->rowCount());
    if (next < 1 || next == now)
        return false;
    setCurrentLine(next);
    cancelled = false;
    // Keeps openedLine in step with the line just reported, before the click is sent; nothing
    // touches the field after report.
    openedLine = next;
    report(next);
    return true;
}

bool flddlist::typeAhead(char c)
{
    qlist* l = getList();
    typed += char(std::toupper(static_cast<unsigned char>(c)));
    for (int32_t n = 1; l && n <= l->rowCount(); ++n) {
        if (upper(trimmed(withoutMarks(lineText(n)))).rfind(typed, 0) != 0)
            continue;
        // A further character that still fits the current line is kept in typed but sends no
        // second click.
        if (n != l->curRow()) {
            setCurrentLine(n);
            openedLine = n;
            report(n);
        }
        return true;
    }
    typed.pop_back();  // nothing starts so: the character is dropped
    return false;
}

std::string flddlist::dropLineText(int32_t line) { return withoutMarks(lineText(line)); }

std::string flddlist::dropShownText()
{
    std::string text;
    currentLineText(text);
    return withoutMarks(text);
}

void flddlist::dropDown(bool open)
{
    if (!open) {
        closeDropDown();
        return;
    }
    os::Win win = FLDgetHwnd(this);
    // Does nothing when this drop-down is already open, when another drop list has the shared one,
    // or when the field has no window.
    if (dropped || openDropList || !win)
        return;
    qlist* l = getList();
    if (!l || !l->rowCount())
        return;
    cancelled = false;
    // The line to restore on Escape has to be noted before the popup can move it.
    openedLine = l->curRow();
    // Claimed before the popup is shown and given back if showing fails; otherwise a failed
    // opening would lock out the other drop lists.
    openDropList = this;
    if (!showDropDown(true, win))
        openDropList = nullptr;
}

void flddlist::dropClosed(int32_t chosen)
{
    // dropped is cleared before the window is closed, so an end message that comes again, or comes
    // during the closing, stops here and the choice is not reported twice.
    if (!dropped)
        return;
    dropped = false;
    pressedLook = false;
    closeDropDownWindow();
    if (openDropList == this)
        openDropList = nullptr;
    qlist* l = getList();
    if (!l)
        return;
    // A cancelled drop-down, or a field that has lost its window, goes back to openedLine.
    // Otherwise a line from 1 to the row count becomes current, and 0 leaves the list where it
    // stands.
    if (cancelled || !FLDgetHwnd(this))
        l->setCurRow(openedLine);
    else if (chosen >= 1 && chosen <= l->rowCount())
        l->setCurRow(chosen);
    invalidateRect(nullptr);
    // The report comes last because its methods may delete the field.
    if (!cancelled && FLDgetHwnd(this))
        report(l->curRow());
}

intptr_t flddlist::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == DLISTmClosed) {
        // wp carries the chosen line, 0 when there was none.
        dropClosed(int32_t(wp));
        return 1;
    }
    if (message == FLDmEnabled || message == FLDmDisabled)
        invalidateRect(nullptr);
    return fldbasic::eventProc(win, message, wp, lp, flag);
}

bool flddlist::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    if (refetch)
        refreshList();
    fldbasic::eraseBackground(win, ps.dc);
    qrect client;
    WNDgetClientRect(win, &client);
    // Rectangles here include their right and bottom edges, hence the + 1. In a client area from 0
    // to 99 the button covers 85 to 99, which is 15 pixels, and the box below ends at 83, leaving
    // pixel 84 as the gap.
    qrect button{client.right - DLISTbuttonWidth + 1, client.top, client.right, client.bottom};
    GDIdrawComboButton(ps.dc, &button,
                       (pressedLook ? GDIbuttonPressed : 0u) | (FLDisDisabled(this) && !inDesign() ? GDIbuttonDisabled : 0u));
    qrect box{client.left + 1, client.top + 1, button.left - DLISTbuttonGap - 1, client.bottom - 1};
    if (inDesign())
        return fldbasic::paint(win, ps);
    // While the drop-down is open the highlight belongs to the popup's line, so the box is drawn
    // plain even though the field is hot.
    const bool highlighted = (stateFlags & FLDsHot) && !dropped;
    if (highlighted)
        FLDfillHighlight(this, ps.dc, box);
    std::string text;
    if (!currentLineText(text))
        return true;
    if (styled)
        text = withoutMarks(text);
    qfnt font = FLDfontOf(this);
    const auto width = [&](const std::string& s) {
        // The length is passed in 16 bits; without the cap a text of 65536 characters would be
        // measured as empty.
        return GDItextWidth(s.data(), uint16_t(std::min<size_t>(s.size(), 65535)), &font);
    };
    // A styled line too wide for the box is cut so that "..." fits after it.
    const int32_t room = box.right - box.left;
    // Shortening applies to styled lists; a plain line that is too wide is cut off by the clip
    // rectangle. Room leaves out one pixel because the text is drawn from box.left + 1.
    if (styled && width(text) > room) {
        while (!text.empty() && width(text + ellipsis) > room)
            text.pop_back();
        text += ellipsis;
    }
    os::Handle handle = GDIcreateFont(&font, textSpec.style);
    os::Handle old = ps.dc->selectObject(handle);
    ps.dc->setBkMode(os::BkTransparent);
    GDIsetTextColor(ps.dc, highlighted ? FLDcolourHighlightText : FLDisDisabled(this) ? 0x80000011u : textSpec.colour);
    qrect clip;
    GDIgetClipRect(ps.dc, &clip);
    GDIintersectClipRect(ps.dc, &box);
    // Centres the text line in the box: with a box from 1 to 18 and a font 13 high, (18 - 13) / 2
    // is 2, so the text starts at 3.
    const int32_t y = box.top + (box.bottom - box.top + 1 - GDIfontHeight(&font)) / 2;
    GDIdrawText(ps.dc, box.left + 1, y, text.data(), uint16_t(std::min<size_t>(text.size(), 65535)), 0);
    GDIsetClipRect(ps.dc, &clip);
    // GDI does not delete a font that is still selected into a device context, so the old one goes
    // back first.
    ps.dc->selectObject(old);
    GDIdeleteObject(handle);
    if (highlighted)
        GDIdrawFocusRect(ps.dc, &box);
    shownText = text;
    return true;
}

bool flddlist::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if ((message == FLDmLeftDown || message == FLDmLeftDouble) && win == FLDgetHwnd(this) && !FLDisDisabled(this) &&
        !inDesign()) {
        // A click starts a new search text, so characters typed before it do not join those typed
        // after it.
        typed.clear();
        dropDown(true);
        return true;
    }
    return fldbasic::mouseEvent(win, message, key, point, flag);
}

bool flddlist::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    // Asked before the other tests, so that while the list is down Ctrl keys and characters go to
    // the popup and not to the type-ahead.
    if (message == FLDmKeyDown && dropped && !inDesign())
        return droppedKey(key);
    if (message != FLDmKeyDown || FLDisDisabled(this) || inDesign() || key.isCtrl())
        return fldbasic::keyEvent(win, message, key, flag);
    if (key.isCharacter() && !key.isAlt()) {
        const uint32_t c = key.getChar();
        if (c >= ' ' && c < 256) {
            // The character is used up even when no line matches; it does not go on to the base
            // class.
            typeAhead(char(c));
            return true;
        }
    }
    if (!key.isVirtual())
        return fldbasic::keyEvent(win, message, key, flag);
    switch (key.getVChar()) {
    case VCHdown:
        if (key.isAlt())
            dropDown(true);
        else
            moveLine(1);
        return true;
    case VCHup:
        if (!key.isAlt())
            moveLine(-1);
        return true;
    // Forgets the typed text and still lets the base class see the key.
    case VCHbackspace: typed.clear(); break;
    default: break;
    }
    return fldbasic::keyEvent(win, message, key, flag);
}

bool flddlist::droppedKey(const qkey& key)
{
    const uint8_t v = key.isVirtual() ? key.getVChar() : 0;
    if (v == VCHleft || v == VCHright)
        return true;
    if (v == VCHescape) {
        // Set before the closing starts, because dropClosed reads it to decide between restoring
        // the old line and reporting the new one.
        cancelled = true;
        dropDown(false);
        return true;
    }
    // Every other key is the drop-down list's; a line it moved to is shown and reported at once.
    const uint32_t serial = serialNumber;
    const int32_t before = openedLine;
    const bool handled = forwardDropKey(key);
    // The forwarded key may have ended the drop-down, and the click sent on that way may have
    // deleted the field. The serial number is compared before a member is read; the order of the
    // three tests matters.
    if (!FLDisSame(this, serial) || !handled || !dropped)
        return true;
    invalidateRect(nullptr);
    WNDupdateWindow(FLDgetHwnd(this));
    qlist* l = getList();
    openedLine = l ? l->curRow() : 0;
    // openedLine moves along with the reported line, so a later Escape goes back to the last line
    // reported here, not to the one current at opening.
    if (openedLine != before)
        report(openedLine);
    return true;
}

void flddlist::loseHot()
{
    // Leaving the field closes an open drop-down cancelled.
    if (dropped) {
        // Done before the base class takes the hot state away; the drop-down then ends without a
        // click.
        cancelled = true;
        dropDown(false);
    }
    fldbasic::loseHot();
    invalidateRect(nullptr);
}

void flddlist::becomeHot()
{
    fldbasic::becomeHot();
    typed.clear();
    invalidateRect(nullptr);
}

bool flddlist::sendEventToOwner(fldevent& event, qevent*& result)
{
    bool answer = false;
    // The popup's answers are tried for this field's own events as long as no result exists; what
    // dropOwnerEvent does not handle goes the usual way.
    if (!result && event.field() == this && dropOwnerEvent(event, result, answer))
        return answer;
    return fldbasic::sendEventToOwner(event, result);
}

// ---- the window-class drop list

flddlistbound::flddlistbound(const FLDCREATE* record) : flddlist(record)
{
    calc.kind = 1;
}

void flddlistbound::setDataRef(const FVALREF& ref)
{
    // Stored first, because refreshList reads dataRef and returns at once while it is null.
    dataRef = ref;
    if (dataRef.isNull()) {
        newOwnList();
        refetch = false;
        return;
    }
    fixedContents.clear();
    // Binding drops the fixed contents and turns on refetching, so the list is looked up again
    // when it is next asked for.
    refetch = true;
    refreshList();
    invalidateRect(nullptr);
}

void flddlistbound::refreshList()
{
    if (dataRef.isNull())
        return;
    // The first binding frees the field's own list here. From then on owns is false, so repeated
    // refreshes let go of the variable's list without freeing it.
    if (owns)
        list.free();
    owns = false;
    list.setList(nullptr);
    list.defineFromRef(dataRef, nullptr);
}

void flddlistbound::setFixedContents(const std::string& text)
{
    if (!dataRef.isNull())
        return;
    fixedContents = text;
    newOwnList();
    // Each carriage return ends a line; what follows the last one is a line when it is not empty.
    size_t start = 0;
    // "a\rb" gives the lines a and b, "a\r" gives a alone, and "a\r\rb" keeps an empty line in the
    // middle.
    for (size_t cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', start)) {
        addLine(text.substr(start, cr - start));
        start = cr + 1;
    }
    if (start < text.size())
        addLine(text.substr(start));
    if (qlist* l = list.list(); l && l->rowCount())
        l->setCurRow(1);
    invalidateRect(nullptr);
}

bool flddlistbound::setCalculation(const std::string& text) { return calc.set(context, text); }

std::string flddlistbound::lineText(int32_t line)
{
    // Without a calculation the plain first column is shown. Searching, type-ahead and painting
    // get their text through this method, so they work on the calculated text, not on the stored
    // one.
    if (calc.tokens.empty())
        return flddlist::lineText(line);
    // The calculation reads the line as the list's current line.
    return calc.evaluateOnLine(list.list(), line);
}

void flddlistbound::refreshData(bool redraw)
{
    if (inDesign())
        return;
    if (refetch)
        refreshList();
    if (redraw)
        invalidateRect(nullptr);
}

// ---- properties

namespace {

bool answer(fldval& result, bool yes)
{
    // The outcome of the operation travels in result, while the returned true says that the
    // property was handled; a refused assignment is therefore "handled, with no".
    NOTsetBool(result, yes);
    return true;
}

bool contentsProperty(flddlist* d, int op, fldval* value, fldval& result)
{
    if (op == FLDopGet) {
        std::string text;
        d->currentLineText(text);
        FLDsetResultText(result, text);
        return true;
    }
    if (op == FLDopCanAssign)
        return answer(result, true);
    if (op != FLDopAssign || !value)
        return false;
    // The first line of that text becomes current; a text no line has changes nothing.
    const int32_t line = d->findLine(FLDvalueText(*value));
    if (line)
        d->setCurrentLine(line);
    return answer(result, line != 0);
}

bool currentLineProperty(flddlist* d, int op, fldval* value, fldval& result)
{
    if (op == FLDopGet) {
        qlist* l = d->getList();
        result.setLong(l ? l->curRow() : 0);
        return true;
    }
    if (op == FLDopCanAssign)
        return answer(result, true);
    if (op != FLDopAssign || !value)
        return false;
    // In design mode the assignment is answered with yes but moves no line.
    if (!d->inDesign())
        d->setCurrentLine(value->getLong());
    return answer(result, true);
}

bool fixedProperty(flddlistbound* d, int op, fldval* value, fldval& result)
{
    if (op == FLDopGet) {
        FLDsetResultText(result, d->dataRef.isNull() ? d->fixedContents : std::string());
        return true;
    }
    // Fixed contents and a data name exclude each other: while the field is bound, they read as
    // empty and cannot be assigned.
    if (op == FLDopCanAssign)
        return answer(result, d->dataRef.isNull());
    if (op != FLDopAssign || !value)
        return false;
    if (!d->dataRef.isNull())
        return answer(result, false);
    const std::string text = FLDvalueText(*value);
    // In design mode the text is only stored for the property; no list lines are built from it.
    if (d->inDesign())
        d->fixedContents = text;
    else
        d->setFixedContents(text);
    return answer(result, true);
}

}  // namespace

bool FLDdropListAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result)
{
    flddlist* d = FLDasDropList(field);
    if (!d)
        return false;
    auto* bound = dynamic_cast<flddlistbound*>(d);
    switch (id) {
    case DLISTpropCalc:
    case DLISTpropText:
        // Both numbers lead to the same calculation. After a change the callback refreshes the
        // field, except in design mode.
        return bound && FLDcalcProperty(bound->calc, bound->context, op, value, result, [bound] {
                   if (!bound->inDesign())
                       bound->refreshData(true);
               });
    case DLISTpropStyled:
        if (op == FLDopGet)
            return answer(result, d->styled);
        if (op == FLDopCanAssign)
            return answer(result, true);
        if (op != FLDopAssign || !value)
            return false;
        d->styled = value->getBool() == fvbYes;
        d->invalidateRect(nullptr);
        return answer(result, true);
    case DLISTpropDataName:
        if (!bound)
            return false;
        if (!FLDdataNameAttribute(bound->context, bound->dataRef, op, value, result,
                                 [bound](const FVALREF& ref) { bound->setDataRef(ref); }))
            return false;
        // A name that names nothing leaves the field bound to nothing.
        if (op == FLDopAssign && result.getBool() != fvbYes)
            bound->setDataRef(FVALREF{});
        return true;
    case DLISTpropContents: return contentsProperty(d, op, value, result);
    case DLISTpropDropped:
        if (op == FLDopGet)
            return answer(result, d->dropped);
        // Can be read but not set: the question whether it can be assigned is answered with no,
        // and an assignment is not handled.
        return op == FLDopCanAssign && answer(result, false);
    case DLISTpropLines:
        if (op == FLDopGet) {
            result.setLong(d->linesShown);
            return true;
        }
        if (op == FLDopCanAssign)
            return answer(result, true);
        if (op != FLDopAssign || !value)
            return false;
        // An out-of-range number is accepted and stored as the default.
        d->linesShown = DLISTlinesShown(value->getLong());
        return answer(result, true);
    case DLISTpropCurrentLine: return currentLineProperty(d, op, value, result);
    case DLISTpropFixed: return bound && fixedProperty(bound, op, value, result);
    default: return false;
    }
}
