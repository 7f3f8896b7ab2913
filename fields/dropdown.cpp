// Placement and size of drop-downs. See dropdown.h.
#include "fields/dropdown.h"

#include <algorithm>
#include <numeric>

#include "core/keys.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "os/window.h"
#include "platform/gdifonts.h"
#include "platform/gdiscreen.h"
#include "platform/gditext.h"
#include "platform/shell.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"

// With a work area of 0..799 by 0..599 and height 80, an owner at x 10..109, y 560..580 would
// reach down to 660, so y becomes 560 - 80 - 1 = 479, directly above it. When there is no room
// above either, it stays under the owner.
DROPplacement DROPplace(const qrect& owner, int32_t minWidth, int32_t height, const qrect& work)
{
    DROPplacement p;
    p.width = std::max(minWidth, owner.right - owner.left + 1);
    p.x = owner.left;
    p.y = owner.bottom;
    const int32_t right = p.x + p.width - 1, bottom = p.y + height;
    if (p.x >= work.left && p.y >= work.top && right <= work.right && bottom <= work.bottom)
        return p;
    if (p.x < work.left)
        p.x = work.left;
    if (right > work.right)
        p.x = work.right - p.width;
    if (bottom > work.bottom && owner.top - height - 1 >= work.top)
        p.y = owner.top - height - 1;
    return p;
}

// For 12 lines, 5 shown at most and a line height of 15: 5 rows of 16 and the margin of 2 give a
// height of 82, with a scroll bar. An empty list gives 0 rows and height 2.
DROPsize DROPmeasure(int32_t listRows, int32_t mostShown, int32_t lineHeight)
{
    DROPsize s;
    s.rows = std::max<int32_t>(0, std::min(listRows, mostShown));
    const int32_t line = lineHeight + (lineHeight & 1);
    s.height = s.rows * line + DROPheightMargin;
    s.scrollBar = listRows > mostShown;
    return s;
}

// Widths 300, 400 and 200 make 900, so they become 200, 300 and 300: past the limit the measured
// widths are dropped altogether, not scaled. Up to 800 they stay untouched, and an empty vector
// answers 0.
int32_t DROPfitColumns(std::vector<int32_t>& widths)
{
    const int32_t total = std::accumulate(widths.begin(), widths.end(), int32_t(0));
    if (total <= DROPmaxColumnsWidth || widths.empty())
        return total;
    if (widths.size() == 1) {
        widths[0] = DROPmaxColumnsWidth;
        return DROPmaxColumnsWidth;
    }
    const auto others = int32_t(widths.size() - 1);
    widths[0] = DROPfirstColumnShare;
    for (size_t i = 1; i < widths.size(); ++i)
        widths[i] = (DROPmaxColumnsWidth - DROPfirstColumnShare) / others;
    return DROPmaxColumnsWidth;
}

// ---- the drop-down window and its controllers

namespace {

// The drop-down open now, and its owner's field serial.
fldpopuplines* openPopup = nullptr;

// The length is capped at 65535 before it is narrowed to 16 bits; without the cap a text of 65536
// bytes would be measured as length 0.
int32_t widestOf(fldbasic* owner, const std::vector<std::string>& lines)
{
    qfnt font = FLDfontOf(owner);
    int32_t widest = 0;
    for (const std::string& text : lines)
        widest = std::max(widest, GDItextWidth(text.data(), uint16_t(std::min<size_t>(text.size(), 65535)), &font));
    return widest;
}

// Rows count from 1. An owner without a list gives no lines, and the width then comes from the
// margins alone.
std::vector<std::string> linesOf(flddropowner* owner)
{
    std::vector<std::string> lines;
    qlist* l = owner->dropList();
    for (int32_t n = 1; l && n <= l->rowCount(); ++n)
        lines.push_back(owner->dropLineText(n));
    return lines;
}

// An ancestor of the field is a table field.
bool insideTable(fldbasic* field)
{
    for (fldbasic* p = field ? field->parent : nullptr; p; p = p->parent)
        if (p->kind == FLDkindTable)
            return true;
    return false;
}

}  // namespace

fldpopuplines* DROPopenPopup() { return openPopup; }

// Uses the variant that doesn't tell the field: closeDropDown would call dropField, which is pure
// virtual here once the derived part of the object is gone.
flddropowner::~flddropowner() { closeDropDownWindow(); }

bool flddropowner::dropOwnerEvent(fldevent& event, qevent*& result, bool& answer)
{
    fldbasic* field = dropField();
    switch (event.code) {
    case FLDevFocused: field->refreshData(true); return false;
    case FLDevDisabled:
        if (dropped) {
            // Set before dropDown(false), so that the closing code already finds the drop-down
            // cancelled.
            cancelled = true;
            dropDown(false);
        }
        return false;
    case FLDevQueuedClick:
        if (FLDisDisabled(field))
            return false;
        {
            // Read before dropDown, which can run code that destroys the field; the answer
            // afterwards compares this serial instead of reading the field.
            const uint32_t serial = field->serialNumber;
            dropDown(true);
            // The drop-down reports its own choice: the queued click itself makes none.
            EVTassignOwned(result, &EVTemptyEvent);
            answer = FLDisSame(field, serial);
        }
        return true;
    case DROPevQueuedClickWithLine:
        if (FLDisDisabled(field))
            return false;
        // No window opens here. The fields are set as if a drop-down had been open on the current
        // row, and dropClosed then takes the line. A line outside 1..rowCount chooses nothing, yet
        // the event still counts as taken.
        if (qlist* l = dropList(); l && event.value >= 1 && event.value <= l->rowCount()) {
            cancelled = noEvent = false;
            openedLine = l->curRow();
            dropped = true;
            dropClosed(event.value);
        }
        answer = true;
        return true;
    default: return false;
    }
}

bool flddropowner::openDropDown(bool headed)
{
    if (!FLDserviceTable().makeDropDownList)
        return false;
    // The controller is the field's drop-down from its construction on: its list may end it at once.
    fldpopuplines* p = headed ? static_cast<fldpopuplines*>(new fldpopupheaded(this)) : new fldpopuplist(this);
    // The constructor has already tried to open the window. Without a field window, a list or a
    // created window these stay null, and deleting the controller also takes it out of the owner's
    // popup and openPopup.
    if (!p->popupField || !p->window) {
        delete p;
        return false;
    }
    return true;
}

bool flddropowner::showDropDown(bool headed, os::Win win)
{
    // Marked before opening, because the list may end the drop-down while it is still being
    // opened, and closeDropDown ignores a field that isn't marked.
    dropped = true;
    if (!openDropDown(headed)) {
        dropped = false;
        return false;
    }
    dropField()->invalidateRect(nullptr);
    WNDupdateWindow(win);
    return true;
}

void flddropowner::closeDropDown()
{
    if (!dropped)
        return;
    fldbasic* field = dropField();
    const os::Win win = FLDgetHwnd(field);
    closeDropDownWindow();
    field->eventProc(win, DROPmClosed, 0, 0, 0);
}

void flddropowner::closeDropDownWindow()
{
    fldpopup* p = popup;
    popup = nullptr;
    if (!p)
        return;
    // The owner link is cut before close, so a close event of the window finds no owner and sends
    // no second end message. The controller itself lives on until its window field is deleted.
    if (auto* lines = dynamic_cast<fldpopuplines*>(p))
        lines->owner = nullptr;
    if (openPopup == p)
        openPopup = nullptr;
    p->close();
}

bool flddropowner::forwardDropKey(const qkey& key)
{
    auto* p = dynamic_cast<fldpopuplines*>(popup);
    if (!p || !p->popupList || !FLDisField(p->popupList))
        return false;
    return p->popupList->keyEvent(FLDgetHwnd(p->popupList), FLDmKeyDown, key, true);
}

fldpopup::fldpopup() = default;

// Window field and controller point at each other. Whichever is destroyed first clears the other's
// pointer, so the controller isn't deleted twice.
fldpopup::~fldpopup()
{
    if (popupField && FLDisField(popupField))
        popupField->controller = nullptr;
}

void fldpopup::fill(fldpopupwindow*) {}

void fldpopup::open(int32_t x, int32_t y, int32_t width, int32_t height, bool owned)
{
    (void)owned;  // a subwindow's drop-down is a top-level window here as well
    FLDCREATE record;
    record.init();
    record.kind = FLDkindWindow;
    popupField = new fldpopupwindow(&record, this);
    popupField->setDefaults();
    // Window rectangles reach one past their right and bottom edges.
    rect = qrect{x, y, x + width, y + height};
    window = XWNDcreateAt(new xwnd, popupField, &rect, uint16_t(DROPwindowFrame | (style & 0x7F)), 0);
    if (!window || !window->window) {
        // Cut before the delete: the window field's destructor deletes its controller, which here
        // is this object, still inside its own constructor.
        popupField->controller = nullptr;
        delete popupField;
        popupField = nullptr;
        window = nullptr;
        return;
    }
    window->id = DROPwindowKind;
    XWNDsetRect(window, &rect);
    // The content is made before the window is shown. This is a virtual call that runs during
    // construction of the controller.
    fill(popupField);
    // Its list may have ended it already.
    if (!window || window->closed)
        return;
    if (floating)
        XWNDshowInactive(window);
    else
        XWNDshow(window, 1);
}

DROPplacement fldpopup::place(const qrect& owner, int32_t minWidth, int32_t height)
{
    qrect work;
    GDIgetScreenRect(DROPworkAreaFlags, &work);
    return DROPplace(owner, minWidth, height, work);
}

// Room for the scroll bar is counted even when the list needs none. A widest line of 120 gives 126
// plus the scroll bar's width.
int32_t fldpopup::stringsWidth(fldbasic* owner, const std::vector<std::string>& lines)
{
    return GDIscrollBarWidth + widestOf(owner, lines) + DROPwidthMargin;
}

// Does nothing when the window or its field is already gone. The caller must not delete the
// controller afterwards, as the window field's destructor does that.
void fldpopup::close()
{
    if (!popupField || !FLDisField(popupField) || !window || !XWNDisObject(window))
        return;
    // Hidden at once; the window and this controller go when closed windows are freed.
    if (window->window)
        WNDshowWindow(window->window, os::show::hide);
    XWNDclose(window, 0, 3);
}

// Registers with the owner and as the open drop-down before any window exists; the destructor
// undoes both if opening fails. The serial lets finish recognise whether the owner's field is
// still the same one.
fldpopuplines::fldpopuplines(flddropowner* o) : owner(o)
{
    fldbasic* field = o->dropField();
    ownerSerial = field->serialNumber;
    inTable = insideTable(field);
    list = o->dropList();
    listLine = list ? list->curRow() : 0;
    o->popup = this;
    openPopup = this;
}

// Deletion comes later than closing, so another drop-down may have taken these places by now; the
// comparisons leave its pointers alone.
fldpopuplines::~fldpopuplines()
{
    if (openPopup == this)
        openPopup = nullptr;
    if (owner && owner->popup == this)
        owner->popup = nullptr;
}

void fldpopuplines::openFor(bool isHeaded)
{
    headedList = isHeaded;
    fldbasic* field = owner->dropField();
    os::Win win = FLDgetHwnd(field);
    if (!win || !list)
        return;
    qfnt font = FLDfontOf(field);
    const DROPsize size = DROPmeasure(list->rowCount(), owner->linesShown, GDIfontHeight(&font));
    rows = size.rows;
    scrollBar = size.scrollBar;
    // The field's window rectangle where windows are placed.
    qrect box;
    WNDgetWindowRect(win, &box);
    qpoint origin{0, 0};
    WNDmapWindowPoint(win, 0, &origin);
    const qpoint placed = FLDplacePoint(win, qpoint{0, 0});
    // Subtracting the position of the window's own (0, 0) leaves the offset of its outer edge,
    // which is then added to where that point lies for placing windows. With box.left 100,
    // origin.x 102 and placed.x 40, the left edge is 38.
    const qpoint a{box.left - origin.x + placed.x, box.top - origin.y + placed.y};
    const qpoint b{box.right - origin.x + placed.x, box.bottom - origin.y + placed.y};
    const int32_t width = isHeaded ? fldpopupheaded::headedWidth(owner) : fldpopuplist::listWidth(owner);
    const DROPplacement at = place(qrect{a.x, a.y, b.x, b.y}, width, size.height);
    open(at.x, at.y, at.width, size.height, false);
}

// The line is kept across the change by setting listLine again in the new list; a null list only
// causes a repaint.
void fldpopuplines::listChanged(qlist* other)
{
    list = other;
    if (popupList && FLDisField(popupList)) {
        if (list)
            list->setCurRow(listLine);
        popupList->invalidateRect(nullptr);
    }
}

void fldpopuplines::currentChanged(int32_t line)
{
    if (inTable)
        return;
    listLine = line;
    if (list)
        list->setCurRow(line);
    if (popupList && FLDisField(popupList))
        popupList->invalidateRect(nullptr);
}

void fldpopuplines::finish(int32_t line, bool outside)
{
    flddropowner* o = owner;
    const bool live = o && FLDisSame(o->dropField(), ownerSerial);
    close();
    if (openPopup == this)
        openPopup = nullptr;
    if (!live)
        return;
    // Both links are cut before the message is sent, so the owner's handler sees no open popup and
    // the later destruction of this controller leaves the owner alone.
    o->popup = nullptr;
    owner = nullptr;
    if (outside || line < 1)
        o->cancelled = true;
    fldbasic* field = o->dropField();
    field->eventProc(FLDgetHwnd(field), DROPmClosed, uintptr_t(outside ? 0 : std::max(line, 0)), 0, 0);
}

// openFor must be called from this constructor, not from the base one: it reaches the virtual
// fill, which during base construction would still be the empty fldpopup version.
fldpopupheaded::fldpopupheaded(flddropowner* o) : fldpopuplines(o) { openFor(true); }

void fldpopupheaded::fill(fldpopupwindow* w)
{
    if (!owner || !FLDserviceTable().makeDropDownList(*this, w, true))
        return;
    if (popupList && FLDisField(popupList)) {
        // Starts on the list's current line.
        popupList->invalidateRect(nullptr);
        WNDupdateWindow(FLDgetHwnd(popupList));
    }
}

int32_t fldpopupheaded::headedWidth(flddropowner* o) { return stringsWidth(o->dropField(), linesOf(o)); }

fldpopuplist::fldpopuplist(flddropowner* o) : fldpopuplines(o)
{
    // It starts on the current line only when that line's text is the text the field shows.
    if (list && listLine >= 1 && o->dropLineText(listLine) != o->dropShownText())
        listLine = 0;
    // Comes after listLine is settled, since fill runs inside it and makes that line current; 0
    // stands for no line.
    openFor(false);
}

void fldpopuplist::fill(fldpopupwindow* w)
{
    if (!owner)
        return;
    if (list)
        list->setCurRow(listLine);
    if (!FLDserviceTable().makeDropDownList(*this, w, false))
        return;
    if (popupList && FLDisField(popupList)) {
        popupList->invalidateRect(nullptr);
        WNDupdateWindow(FLDgetHwnd(popupList));
    }
}

int32_t fldpopuplist::listWidth(flddropowner* o) { return stringsWidth(o->dropField(), linesOf(o)); }

bool fldpopuplist::forwardKey(const qkey& key)
{
    return popupList && FLDisField(popupList) && popupList->keyEvent(FLDgetHwnd(popupList), FLDmKeyDown, key, true);
}

fldpopupwindow::fldpopupwindow(const FLDCREATE* record, fldpopup* c) : fldwindow(record), controller(c) {}

// The controller's pointers are cleared before it is deleted, so its destructor doesn't reach back
// into this half-destroyed field.
fldpopupwindow::~fldpopupwindow()
{
    fldpopup* c = controller;
    controller = nullptr;
    if (c) {
        c->popupField = nullptr;
        c->window = nullptr;
        delete c;
    }
}

// Escape is handled before the passKeys test, so it closes the drop-down whether or not keys are
// passed on. Messages other than key-down always go on to fldwindow.
bool fldpopupwindow::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (message == FLDmKeyDown && key.isVirtual() && key.getVChar() == VCHescape) {
        if (auto* c = dynamic_cast<fldpopuplines*>(controller))
            c->finish(0, false);
        return true;
    }
    if (message == FLDmKeyDown && !passKeys)
        return true;
    return fldwindow::keyEvent(win, message, key, flag);
}

bool fldpopupwindow::sendEventToOwner(fldevent& event, qevent*& result)
{
    // It ends when it closes or another window takes the activation, not when it is activated
    // itself.
    const bool ends = event.code == FLDevClose ||
                      (event.code == FLDevWindowActivate &&
                       !(controller && controller->window && XWNDactiveHwnd() == controller->window->window));
    // An event that already has a result doesn't end the drop-down. The owner test skips a
    // controller that has already let go of its owner, so the end isn't reported again.
    if (!result && ends)
        if (auto* c = dynamic_cast<fldpopuplines*>(controller); c && c->owner)
            c->finish(0, true);
    return fldwindow::sendEventToOwner(event, result);
}
