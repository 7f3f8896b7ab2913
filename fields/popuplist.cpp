// The popup list field and the window-class popup list. See popuplist.h.
#include "fields/popuplist.h"

#include <algorithm>
#include <cctype>

#include "calc/services.h"
#include "core/ticks.h"
#include "datafile/dmforwards.h"
#include "fields/attributes.h"
#include "fields/buttons.h"
#include "fields/entry.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/popupmenu.h"
#include "fields/tree.h"
#include "notation/item.h"
#include "os/display.h"
#include "os/window.h"
#include "platform/gdibutton.h"
#include "platform/gdicolours.h"
#include "platform/gditext.h"
#include "platform/wndborder.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

constexpr int16_t systemLook = 255;  // the border kind of the system popup button look
constexpr uint32_t greyText = 0x80000011u;
constexpr int32_t textInset = 3;
constexpr int32_t queuedClickWithValues = 112;  // a queued click that carries a line

// The system gives milliseconds and TIMEticks counts sixtieths of a second: 500 ms becomes 500 *
// 60 / 1000 = 30 ticks. The division rounds down.
uint32_t doubleClickTicks() { return uint32_t(os::doubleClickTime()) * 60u / 1000u; }

}  // namespace

// Read from the window, not from the field, so a field whose window is not made yet answers 0 and
// never counts as having the system look.
int16_t FLDwindowBorderKind(const fldbasic* f)
{
    WNDborderStruct border;
    if (!f->fieldWindow)
        return 0;
    WNDgetBorderSpec(f->fieldWindow, &border);
    return border.kind;
}

// The search starts at the parent: the field's own colours count only when it has no parent. The
// climb stops at the first field that is not transparent, or at the topmost one even if that is
// transparent, so there is always a field to ask.
uint32_t FLDsystemLookColour(fldbasic* f)
{
    fldbasic* at = f->parent;
    while (at && (at->windowFlags & FLDwTransparent) && at->parent)
        at = at->parent;
    if (!at)
        at = f;
    uint32_t fore = 0, back = 0;
    uint16_t pattern = 0;
    at->getColours(fore, back, pattern);
    return pattern == 1 ? fore : back;
}

fldplistbase::fldplistbase(const FLDCREATE* record) : fldbasic(record)
{
    kind = FLDkindPopupList;
    // This list is the field's own. plFlags starts with PLISTowns set, which is what makes the
    // destructor and setList free it.
    list.define(LSTstandard);
    windowFlags |= FLDwNoFocus | FLDwInactive;
}

fldplistbase::~fldplistbase()
{
    if (plFlags & PLISTowns)
        list.free();
}

// An owned list is freed before the handle takes the new one, so pointers got earlier from getList
// are dead after this call. With owns, the list handed in becomes the field's to free; with
// neither a list nor owns, the field is left with no list at all and getList answers null.
void fldplistbase::setList(qlist* other, bool owns)
{
    if (plFlags & PLISTowns)
        list.free();
    list.setList(other);
    if (!other && owns)
        list.define(LSTstandard);
    plFlags = uint8_t(owns ? plFlags | PLISTowns : plFlags & ~PLISTowns);
}

// The flag is not cleared here, so a field that carries it fetches its list again at each use.
// That keeps a bound field in step with a variable that may have been given another list in the
// meantime.
void fldplistbase::fetchIfFlagged()
{
    if (plFlags & PLISTrefetch)
        refreshList();
}

// Null is a normal answer (a field bound to nothing), so callers test it. The pointer is good only
// until the next fetch or setList.
qlist* fldplistbase::getList()
{
    fetchIfFlagged();
    return list.list();
}

intptr_t fldplistbase::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // The focus flags depend on whether the field accepts input, and the text colour on whether it
    // is disabled, so both the style and the picture are renewed before the base class handles the
    // message.
    if (message == FLDmEnabled || message == FLDmDisabled) {
        setDefaultStyle();
        invalidateRect(nullptr);
    }
    return fldbasic::eventProc(win, message, wp, lp, flag);
}

void fldplistbase::createWindow(FLDCREATE& record)
{
    fetchIfFlagged();
    fldbasic::createWindow(record);
}

void fldplistbase::setDefaults()
{
    fldbasic::setDefaults();
    textSpec.style = 0;
    background = 0x80000005u;
    foreground = 0x80000008u;
    textSpec.colour = 0x80000008u;
    pattern = 0;
}

void fldplistbase::setDefaultStyle()
{
    fldbasic::setDefaultStyle();
    // The box never takes the focus: a press opens the popup.
    if (FLDacceptsInput(this))
        windowFlags |= FLDwNoFocus | FLDwInactive;
}

std::string FLDlineFirstColumn(qlist* l, int32_t line)
{
    if (!l || line < 1 || line > l->rowCount())
        return {};
    fldval cell;
    l->getColVal(line, 1, fftChar, 0, cell);
    const unsigned char* data = nullptr;
    int32_t length = 0;
    cell.getCharData(STRtagOs, data, length);
    return data && length > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(length)) : std::string();
}

std::string fldplistbase::lineText(int32_t line) { return FLDlineFirstColumn(list.list(), line); }

std::vector<FLDpopupLine> fldplistbase::buildLines(int32_t& current)
{
    std::vector<FLDpopupLine> lines;
    current = 0;
    qlist* l = list.list();
    if (!l)
        return lines;
    // Taken once, ahead of the lineText calls: in a derived class these may evaluate a calculation
    // with another line as the current one.
    const int32_t now = l->curRow();
    const int32_t count = std::min(l->rowCount(), PLISTmaxLines);
    for (int32_t n = 1; n <= count; ++n) {
        // With multiple selection the check marks follow the row flags and the current line gets
        // none of its own; otherwise only the current line is checked.
        bool checked = multiple ? l->getRowFlag(n, 0) : n == now;
        lines.push_back(FLDpopupLine{lineText(n), checked});
    }
    current = now >= 1 && now <= count ? now : 0;
    return lines;
}

// Compares the list with what paint last recorded in shownLine and PLISTshownSelected. It only
// invalidates; the record changes when paint draws the line.
void fldplistbase::checkChanged()
{
    if (!fieldWindow)
        return;
    qlist* l = getList();
    if (!l)
        return;
    const int32_t now = l->curRow();
    const bool selected = multiple && now >= 1 && l->getRowFlag(now, 0);
    if (now == shownLine && (!multiple || selected == bool(plFlags & PLISTshownSelected)))
        return;
    invalidateRect(nullptr);
}

bool fldplistbase::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    fetchIfFlagged();
    if (inDesign())
        return fldbasic::paint(win, ps);
    qrect area;
    WNDgetClientRect(win, &area);
    if (FLDwindowBorderKind(this) == systemLook) {
        // A tracked pointer counts as hot as well as the state flag, so the hover look holds for
        // as long as trackHover keeps the mouse.
        uint32_t state = (FLDisDisabled(this) ? GDIbuttonDisabled : 0) | (stateFlags & FLDsHot || windowFlags & FLDwTracking ? GDIbuttonHot : 0) |
                         (plFlags & PLISTpressed ? GDIbuttonPressed : 0);
        GDIdrawSystemPopup(ps.dc, &area, FLDsystemLookColour(this), state);
    } else if (plFlags & PLISTpressed) {
        // Done before the text is drawn, so the text lies in its normal colour on the inverted
        // box.
        GDIinvertRect(ps.dc, &area);
    }
    qlist* l = list.list();
    const int32_t now = l ? l->curRow() : 0;
    // Covers a missing list, an empty one and a list without a current line: the box stays bare.
    if (now < 1 || now > (l ? l->rowCount() : 0))
        return true;
    const std::string text = lineText(now);
    // The record that checkChanged compares with. It has to be set wherever a line is drawn, or
    // changes would be missed or redrawn for nothing.
    shownLine = now;
    plFlags = uint8_t(multiple && l->getRowFlag(now, 0) ? plFlags | PLISTshownSelected : plFlags & ~PLISTshownSelected);
    qfnt font = FLDfontOf(this);
    os::Handle handle = GDIcreateFont(&font, textSpec.style);
    os::Handle old = ps.dc->selectObject(handle);
    ps.dc->setBkMode(os::BkTransparent);
    GDIsetTextColor(ps.dc, FLDisDisabled(this) ? greyText : textSpec.colour);
    // The old clip is kept and put back below, since the narrowing to the client area is meant for
    // this text alone.
    qrect clip;
    GDIgetClipRect(ps.dc, &clip);
    GDIintersectClipRect(ps.dc, &area);
    // Centres the text. The rectangle includes its last pixel, hence the 1: top 0, bottom 19 and a
    // font height of 14 give (19 - 0 + 1 - 14) / 2 = 3.
    const int32_t y = area.top + (area.bottom - area.top + 1 - GDIfontHeight(&font)) / 2;
    GDIdrawText(ps.dc, area.left + textInset, y, text.data(), uint16_t(std::min<size_t>(text.size(), 65535)), 0);
    GDIsetClipRect(ps.dc, &clip);
    // The old font goes back first: GDI does not delete a font that is still selected into a
    // device context.
    ps.dc->selectObject(old);
    GDIdeleteObject(handle);
    return true;
}

// Asks the parent, checks the time since the last popup closed, shows the field pressed while the
// popup is up, then applies the choice. The answer is the closing time for the caller to store,
// which is why 0 is kept for "did not open".
uint32_t fldplistbase::openPopup(bool fromMouse)
{
    const auto& s = FLDserviceTable();
    os::Win win = FLDgetHwnd(this);
    fetchIfFlagged();
    int32_t current = 0;
    std::vector<FLDpopupLine> lines = buildLines(current);
    if (!win || lines.empty() || !s.trackPopupLines)
        return 0;
    // The parent may keep the popup shut (message 1030 with the number, the line count and
    // whether the press came from the mouse).
    if (parent && !parent->eventProc(win, FLDmMenuSetup, uintptr_t(number), intptr_t(lines.size()), fromMouse ? 1 : 0))
        return 0;
    // The subtraction is unsigned, so it stays right when the tick counter wraps. With a
    // double-click time of 30 ticks, a press 30 ticks after the closing is refused and one after
    // 31 opens.
    if (TIMEticks() - FLDpopupLastClosed() <= doubleClickTicks())
        return 0;
    qrect client;
    WNDgetClientRect(win, &client);
    os::Point topLeft = os::winClientToScreen(win, os::Point{client.left, client.top});
    os::Point bottomRight = os::winClientToScreen(win, os::Point{client.right, client.bottom});
    plFlags |= PLISTpressed;
    invalidateRect(nullptr);
    // The popup handles messages while it is up, and one of them may delete this field. The serial
    // number is copied now so that the test afterwards can tell.
    const uint32_t serial = serialNumber;
    const int32_t chosen = s.trackPopupLines(lines, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y + 1);
    const uint32_t closed = TIMEticks();
    // The field is gone: no member may be touched any more, and the line chosen is dropped. A
    // closing time of 0 is answered as 1, since 0 would mean that nothing opened.
    if (!FLDisSame(this, serial))
        return closed ? closed : 1;
    plFlags &= uint8_t(~PLISTpressed);
    invalidateRect(nullptr);
    // Any number outside the lines offered, such as 0, counts as no choice.
    if (chosen >= 1 && chosen <= int32_t(lines.size()))
        chooseLine(chosen);
    // Made from a local value only, because the click that chooseLine sends may have run code that
    // removed the field.
    return closed ? closed : 1;
}

bool fldplistbase::chooseLine(int32_t line)
{
    qlist* l = getList();
    if (!l || line < 1 || line > std::min(l->rowCount(), PLISTmaxLines))
        return false;
    // Must be read before setCurRow, or the test for a changed line below would always find them
    // equal.
    const int32_t before = l->curRow();
    l->setCurRow(line);
    if (multiple)
        l->setRowFlag(line, !l->getRowFlag(line, 0), 0);
    checkChanged();
    if (line != before || multiple)
        EVsendFieldEvent(FLDevClick, this, nullptr, nullptr, FLDgetHwnd(this), true, nullptr, 0, false, line);
    return true;
}

// Does nothing unless this field is tracking, so it may be called at any time, as the mouse press
// does.
void fldplistbase::endHover()
{
    if (!(windowFlags & FLDwTracking))
        return;
    windowFlags &= uint8_t(~FLDwTracking);
    // Let go only if this window still holds the mouse; another window may have taken it since,
    // and its hold must not be broken.
    if (os::Win win = FLDgetHwnd(this); win && WNDhasCapture(win, 1))
        WNDreleaseCapture(1);
    invalidateRect(nullptr);
}

void fldplistbase::trackHover(os::Win win, qpoint point)
{
    if (FLDwindowBorderKind(this) != systemLook || inDesign() || win != FLDgetHwnd(this))
        return;
    qrect client;
    WNDgetClientRect(win, &client);
    // All four edges belong to the box, as the client rectangle includes its right and bottom
    // pixels.
    const bool in = point.x >= client.left && point.x <= client.right && point.y >= client.top && point.y <= client.bottom;
    // The mouse is taken only when nobody holds it, so a drag going on elsewhere is not cut off.
    // Without the hold, moves outside the window would not arrive here and the hot look would stay
    // on.
    if (in && !WNDgetCapture(1) && !FLDisDisabled(this)) {
        // The pointer came in: hold the mouse until it leaves, so the look can follow it out.
        WNDsetCapture(win, 1);
        windowFlags |= FLDwTracking;
        invalidateRect(nullptr);
    } else if (!in && (windowFlags & FLDwTracking) && WNDhasCapture(win, 1)) {
        endHover();
    }
}

bool fldplistbase::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (message == FLDmMouseMove)
        trackHover(win, point);
    if (message == FLDmLeftDown && !FLDisDisabled(this) && !inDesign()) {
        // The hold on the mouse ends before the popup starts, which needs the mouse for itself.
        endHover();
        // Stored only when a popup really opened: a refused press must not lengthen the time
        // during which presses are refused. The press counts as handled either way.
        if (uint32_t closed = openPopup(true))
            FLDsetPopupLastClosed(closed);
        return true;
    }
    return fldbasic::mouseEvent(win, message, key, point, flag);
}

// ---- the window-class popup list

fldplist::fldplist(const FLDCREATE* record) : fldplistbase(record)
{
    // Its list is the data name's: the own one goes.
    setList(nullptr, false);
    // The constructor's own list was freed just above and PLISTowns is now off, so the destructor
    // leaves the variable's list alone. This flag has the list fetched from the variable at each
    // use.
    plFlags |= PLISTrefetch;
    calc.kind = 1;
}

void fldplist::setDataRef(const FVALREF& ref)
{
    dataRef = ref;
    plFlags |= PLISTrefetch;
    // The handle is emptied at once, so no line of the former variable can be shown; the next use
    // fetches from the new reference.
    list.setList(nullptr);
    invalidateRect(nullptr);
}

bool fldplist::setCalculation(const std::string& text) { return calc.setOrClear(context, text); }

void fldplist::refreshList()
{
    // Without a data name there is nothing to fetch, and a list left from an earlier binding must
    // not stay.
    if (dataRef.isNull()) {
        list.setList(nullptr);
        return;
    }
    list.defineFromRef(dataRef, nullptr);
}

std::string fldplist::lineText(int32_t line)
{
    // Without a calculation a line shows its first column.
    if (calc.tokens.empty())
        return fldplistbase::lineText(line);
    // The calculation reads the line as the list's current line.
    return calc.evaluateOnLine(list.list(), line);
}

void fldplist::refreshData(bool redraw)
{
    if (!inDesign()) {
        refreshList();
        // The list is fetched before the comparison, so a new current line in the variable is what
        // gets compared with the line last drawn.
        if (redraw)
            checkChanged();
    }
    fldplistbase::refreshData(redraw);
}

namespace {

// The data name of a field that shows a value of its own (an entry field or a bound button).
const FVALREF* dataRefOf(fldbasic* f)
{
    if (auto* e = dynamic_cast<flded*>(f))
        return &e->dataRef;
    if (auto* r = dynamic_cast<fldwinradio*>(f))
        return &r->dataRef;
    // Any other field counts as showing no value, which also ends the run in
    // FLDrefreshLineFollowers.
    return nullptr;
}

// The name of a reference without its group: a column of a list variable names the variable's
// group ("$instvars.") where the variable alone does not.
std::string refName(const FVALREF& ref)
{
    const auto& ops = CALCresolverOps();
    str255 name;
    if (!ref.isNull() && ops.getRefName)
        ops.getRefName(ref, false, false, name);
    std::string text(name.cstring(STRtagInternal), size_t(name.length()));
    // Cuts the group only where the name starts with "$": "$instvars.iList.Name" becomes
    // "iList.Name", while "iList.Name" keeps its dot, which FLDshowsLineOf needs.
    if (size_t dot = text.find('.'); !text.empty() && text[0] == '$' && dot != std::string::npos)
        text.erase(0, dot + 1);
    return text;
}

bool sameLetters(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts are needed: tolower is undefined for a negative char, which a character
               // above 127 can be.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

bool FLDshowsLineOf(fldbasic* field, const std::string& listName)
{
    const FVALREF* ref = field ? dataRefOf(field) : nullptr;
    if (!ref || listName.empty())
        return false;
    const std::string name = refName(*ref);
    // For the list "iList", "iList.Name" matches: 10 characters are more than 6, and the one at
    // index 5 is the dot. "iList" alone, "iList." and "iListing.Name" do not match.
    return name.size() > listName.size() + 1 && name[listName.size()] == '.' &&
           sameLetters(name.substr(0, listName.size()), listName);
}

int FLDrefreshLineFollowers(fldbasic* field, const std::string& listName)
{
    int refreshed = 0;
    // The first field that is no follower ends the run, even if later ones would match: with
    // iList.A, iList.B, a field without a data name and iList.C after the list, two are refreshed.
    for (fldbasic* f = field ? field->nextSibling : nullptr; f && FLDshowsLineOf(f, listName); f = f->nextSibling) {
        f->refreshData(true);
        ++refreshed;
    }
    return refreshed;
}

bool fldplist::sendEventToOwner(fldevent& event, qevent*& result)
{
    if (!result && event.code == queuedClickWithValues && event.field() == this && !FLDisDisabled(this)) {
        // The click was queued earlier, so the list may have changed since; it is fetched anew and
        // chooseLine then checks the line against its present length.
        refreshList();
        chooseLine(event.value);
        return true;
    }
    // A line chosen: the fields after this one that show the list's current line show the new one.
    if (event.code == FLDevClick && event.field() == this && !inDesign())
        FLDrefreshLineFollowers(this, refName(dataRef));
    // The followers have been refreshed by now, so whatever the base class passes the click on to
    // finds them showing the new line.
    return fldplistbase::sendEventToOwner(event, result);
}

fldplistbase* FLDasPopupList(fldbasic* field) { return dynamic_cast<fldplistbase*>(field); }

namespace {

bool multipleProperty(fldplistbase* p, int op, fldval* value, fldval& result)
{
    switch (op) {
    case FLDopGet: NOTsetBool(result, p->multiple); return true;
    case FLDopCanAssign: NOTsetBool(result, true); return true;
    case FLDopAssign:
        // An assignment without a value is not handled at all, unlike one that answers true with
        // its outcome in the result.
        if (!value)
            return false;
        // Anything but a clear yes turns multiple selection off. Setting the value it already has
        // neither fetches nor redraws.
        if (bool on = value->getBool() == fvbYes; on != p->multiple) {
            p->multiple = on;
            p->refreshData(true);
            p->invalidateRect(nullptr);
        }
        NOTsetBool(result, true);
        return true;
    default: return false;
    }
}

// Property 500: a copy of the list, read only.
bool listProperty(fldplistbase* p, int op, fldval& result)
{
    if (op == FLDopCanAssign) {
        NOTsetBool(result, false);
        return true;
    }
    if (op != FLDopGet)
        return false;
    qlist* l = p->getList();
    // The caller gets a list of its own, so changing it leaves the field's lines alone. A field
    // without a list answers an empty list, not a failure.
    auto* copy = new qlist(LSTstandard);
    if (l)
        copy->copyFrom(*l);
    result.setList(copy, true, false);
    return true;
}

}  // namespace

bool FLDpopupListAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result)
{
    fldplistbase* p = FLDasPopupList(field);
    if (!p)
        return false;
    // Null for a popup list that holds its own list: the calculation and data name properties then
    // answer false, while the others work for both kinds.
    auto* bound = dynamic_cast<fldplist*>(p);
    switch (id) {
    case PLISTpropMultiple: return multipleProperty(p, op, value, result);
    case PLISTpropList: return listProperty(p, op, result);
    case PLISTpropCalc:
    case PLISTpropText:
        // The context the class gave it; an empty text takes the calculation away.
        return bound && FLDcalcProperty(bound->calc, bound->context, op, value, result, [bound] {
                   // In design mode paint leaves the box to the base class and draws no line text,
                   // so a new calculation changes nothing there.
                   if (!bound->inDesign())
                       bound->invalidateRect(nullptr);
               });
    case PLISTpropDataName:
        return bound && FLDdataNameAttribute(bound->context, bound->dataRef, op, value, result, [bound](const FVALREF& ref) {
                   // The order matters: setDataRef drops the old list first, then refreshData
                   // fetches from the new reference.
                   bound->setDataRef(ref);
                   bound->refreshData(true);
               });
    case FLDpropBorder: return POPMborderProperty(p, op, value, result);
    default: return false;
    }
}
