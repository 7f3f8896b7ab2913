// The working message's animation dialog: see animdialog.h.
#include "windows/animdialog.h"

#include <algorithm>
#include <cstdlib>

#include "core/errors.h"
#include "core/texts.h"
#include "core/ticks.h"
#include "fields/buttons.h"
#include "fields/droplist.h"
#include "fields/entry.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "library/icons.h"
#include "os/dc.h"
#include "os/message.h"
#include "os/window.h"
#include "platform/gdicolours.h"
#include "platform/mainloop.h"
#include "platform/msgbox.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"
#include "windows/messageboxes.h"
#include "windows/prompt.h"
#include "windows/services.h"
#include "windows/working.h"

namespace {

// Runs the dialog that edits an animation definition, a text such as "Clock/12,15;100;3;0" holding
// a name, a first and last icon and three numbers. WINSTeditAnimation opens the dialog and loops
// until finish() sets its done flag. A list row or the caller's text goes through
// WINSTparseAnimation into the dialog's members, and showValues copies those to the fields. On the
// way back takeEntries reads the fields and definition() joins the members into a text, which
// testOrAccept either plays or stores for the caller. The open dialog is remembered with its
// serial number, so that code running after a nested message loop can tell whether it still
// exists.
std::string textOf(int number)
{
    str255 t;
    RESloadString(number, t);
    return std::string(t.cstring(STRtagOs), size_t(t.length()));
}

std::string textOf(const strxxx& s)
{
    str255 copy(s);
    return std::string(copy.cstring(STRtagOs), size_t(copy.length()));
}

// A whole number as written (a sign, then digits; anything after them ends it), 0 for none.
int32_t numberOf(const std::string& s)
{
    return int32_t(std::strtol(s.c_str(), nullptr, 10));
}

// Whether the text from p up to the next "," is a number other than 0 that a "," follows.
bool nonZeroBeforeComma(const std::string& s, size_t p)
{
    // With "Clock/12,15" and p at 6 the comma is at 8 and the piece tested is "12". An empty piece
    // fails at once.
    const size_t comma = s.find(',', p);
    if (comma == std::string::npos || comma == p)
        return false;
    const std::string digits = s.substr(p, comma - p);
    char* end = nullptr;
    const long v = std::strtol(digits.c_str(), &end, 10);
    // The whole piece has to be a number: strtol stops at the "a" of "12a", so *end is not 0 and
    // the piece is refused.
    return end && *end == 0 && v != 0;
}

// The serial goes with the pointer because an address alone cannot tell a live dialog from one
// that has been deleted.
struct openDialog {
    fldanimdialog* dialog = nullptr;
    uint32_t serial = 0;
};
openDialog& current()
{
    static openDialog d;
    return d;
}

// The base class constructor needs the record before any member of the dialog exists, so it is
// kept in a static built on first use.
const FLDCREATE* dialogRecord()
{
    static FLDCREATE record = [] {
        FLDCREATE r;
        r.kind = int32_t(WINSTanimTemplate);
        return r;
    }();
    return &record;
}

// The place and caption of the template's field of a number, which goes: a real field comes
// in its place.
bool takeStandIn(fldbasic* window, int32_t number, FLDCREATE& record, std::string& caption)
{
    fldbasic* old = WNDfieldByNumber(window, number);
    if (!old)
        return false;
    record.initFromParent(window, nullptr);
    // The new field keeps the old number, so later lookups by number find it in the template
    // field's place.
    record.number = number;
    FLDgetRectInParent(old, record.rect);
    str255 text;
    FLDgetText(old, text);
    caption = textOf(text);
    // Place and caption have to be read before this, as they come from the field being deleted.
    delete old;
    return true;
}

// A null field is passed over, so callers can hand in the result of a lookup unchecked.
void setText(fldbasic* field, const std::string& text)
{
    if (field)
        FLDsetText(field, STRtagOs, text.data(), int32_t(text.size()), true);
}

std::string fieldText(fldbasic* field)
{
    str255 t;
    return field && FLDgetText(field, t) ? textOf(t) : std::string();
}

// One of the two icons: it draws the icon of its id from the dialog's library and the icon files,
// centred, with the id below; a click opens the icon picker at it.
class fldanimicon : public fldbasic {
public:
    fldanimicon(const FLDCREATE* record, fldanimdialog* dialog) : fldbasic(record), dialog(dialog) {}
    bool paint(os::Win win, WNDpaintStruct& ps) override
    {
        fldbasic::paint(win, ps);
        if (!ps.dc)
            return true;
        qrect c;
        WNDgetClientRect(FLDgetHwnd(this), &c);
        os::Handle frame = os::createSolidBrush(GDIgetRealColor(GDIcolourNumber(16)));
        // The client rectangle includes its right and bottom edges while os::Rect leaves them out,
        // hence the + 1 on both.
        ps.dc->frameRect(os::Rect{c.left, c.top, c.right + 1, c.bottom + 1}, frame);
        os::deleteObject(frame);
        // Id 0 stands for no icon and leaves just the frame.
        if (iconId)
            ICNdrawScaled(ps.dc, iconId, qrect{int16_t(c.left + 2), int16_t(c.top + 2), int16_t(c.right - 1), int16_t(c.bottom - 1)},
                          2 | (2 << 2), 0, dialog->library, nullptr);
        return true;
    }
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override
    {
        if (message == os::msg::lButtonUp) {
            // The picker runs its own message loop and the dialog may be gone when it returns, so
            // nothing of this field is touched after the call.
            dialog->pickIcon(number == WINSTanimFirstIcon);
            return true;
        }
        // The press is consumed here and the release does the work.
        if (message == os::msg::lButtonDown)
            return true;
        return fldbasic::mouseEvent(win, message, key, point, flag);
    }
    void show(int32_t id)
    {
        iconId = uint32_t(id);
        redraw(true);
    }
    fldanimdialog* dialog;
    uint32_t iconId = 0;
};

fldanimicon* iconField(fldanimdialog& d, int32_t number)
{
    // The cast gives null both when the field is missing and when it is still the template's own
    // kind, so callers test the result.
    return dynamic_cast<fldanimicon*>(WNDfieldByNumber(&d, number));
}

// The template's list and icons become fields that take input (its entries and push buttons are
// the field layer's already).
void makeFields(fldanimdialog& d)
{
    FLDCREATE rec;
    std::string caption;
    // The labels lie on the window's face.
    for (int32_t label = WINSTanimFirstLabel; label <= WINSTanimLastLabel; ++label)
        if (fldbasic* f = WNDfieldByNumber(&d, label)) {
            f->background = d.background;
            f->pattern = d.pattern;
        }
    if (takeStandIn(&d, WINSTanimList, rec, caption)) {
        rec.kind = FLDkindDropList;
        d.list = new flddlist(&rec);
        d.list->setDefaults();
        d.list->createWindow(rec);
    }
    for (int32_t number : {WINSTanimFirstIcon, WINSTanimLastIcon})
        if (takeStandIn(&d, number, rec, caption)) {
            rec.kind = FLDkindPlain;
            auto* icon = new fldanimicon(&rec, &d);
            icon->setDefaults();
            icon->createWindow(rec);
        }
}

// Whether a message is the key or click that ends the test.
bool endsTest(const os::Msg& m)
{
    return m.id == os::msg::keyDown || m.id == os::msg::lButtonDown || m.id == os::msg::rButtonDown;
}

}  // namespace

// ---- the definition text

int WINSTanimationCount()
{
    // The list text starts with its count, followed by row and text number pairs: "2,1:700,2:701"
    // gives 2. The count is read, not worked out from the pairs, and a negative one becomes 0.
    const std::string list = textOf(WINSTanimListText);
    return std::max(0, numberOf(list.substr(0, list.find(','))));
}

bool WINSTreadyAnimation(int row, std::string& displayName, std::string& definition)
{
    const std::string list = textOf(WINSTanimListText);
    auto entryText = [&](int wanted) -> std::string {
        // The colon belongs to the key so that row 1 does not match an entry such as "11:700".
        const std::string key = std::to_string(wanted) + ":";
        for (size_t start = list.find(',');
             start != std::string::npos && start < list.size();) {
            ++start;
            size_t end = list.find(',', start);
            const std::string entry = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (entry.compare(0, key.size(), key) == 0)
                if (const int32_t t = numberOf(entry.substr(key.size())); t > 0)
                    return textOf(t);
            // This leaves start on the comma, which the increment at the top steps over; after the
            // last entry it is npos and ends the loop.
            start = end;
        }
        return {};
    };
    std::string text = entryText(row);
    // A row without a text borrows that of row 1; the function fails only when that is empty too.
    if (text.empty() && row != 1)
        text = entryText(1);
    if (text.empty())
        return false;
    // The first ";" divides the two parts: "Clock;Clock/12,15;100" shows as "Clock" and defines
    // "Clock/12,15;100". Later semicolons stay in the definition.
    const size_t semi = text.find(';');
    displayName = text.substr(0, semi);
    definition = semi == std::string::npos ? std::string() : text.substr(semi + 1);
    return true;
}

// The message box is shown here, so a caller that gets false has only to stop.
bool WINSTcheckIconRange(int32_t first, int32_t last)
{
    int error = 0;
    if (PRGcheckIconRange(first, last, error))
        return true;
    MSGokText(error, false);
    return false;
}

bool WINSTparseAnimation(fldanimdialog& d, const std::string& text)
{
    // The name ends at the last "/" that a non-zero number and a "," follow.
    size_t slash = std::string::npos;
    // Searching from the right lets a name contain slashes: "A/B/12,15" has the name "A/B". In
    // "Clock/12,15/x" the last slash has no number and comma after it, so the one before it is
    // taken.
    for (size_t p = text.rfind('/'); p != std::string::npos; p = p ? text.rfind('/', p - 1) : std::string::npos) {
        if (nonZeroBeforeComma(text, p + 1)) {
            slash = p;
            break;
        }
        if (!p)
            break;
    }
    if (slash == std::string::npos) {
        // A text without numbers is taken as a bare name with default values. An empty text
        // changes nothing and still counts as success.
        if (!text.empty()) {
            d.name.set(text.data(), int(std::min<size_t>(text.size(), 255)), STRtagOs);
            d.first = WINSTanimDefaultFirst;
            d.last = WINSTanimDefaultLast;
            d.n1 = WINSTanimDefaultN1;
            d.n2 = 0;
            d.n3 = 0;
        }
        return true;
    }
    const std::string name = text.substr(0, slash);
    std::string s = text.substr(slash + 1);
    if (s.find('[') != std::string::npos) {
        MSGokText(PRGerrBracket, false);
        return false;
    }
    // This can also remove the comma that the slash search relied on: "12,15]3" becomes "3", which
    // is why the comma is looked for again.
    if (size_t close = s.rfind(']'); close != std::string::npos)
        s.erase(0, close + 1);
    const size_t comma = s.find(',');
    if (comma == std::string::npos) {
        MSGokText(PRGerrUnusable, false);
        return false;
    }
    const int32_t first = numberOf(s.substr(0, comma));
    s.erase(0, comma + 1);
    const size_t semi = s.find(';');
    const int32_t last = numberOf(s.substr(0, semi));
    s = semi == std::string::npos ? std::string() : s.substr(semi + 1);
    // Numbers the text leaves out keep the dialog's present values. Work goes on in locals so that
    // a refused text changes nothing.
    int32_t n1 = d.n1, n2 = d.n2, n3 = d.n3;
    // After the icons, "100;3;0" gives n1 100, n2 3 and n3 0; "100;3" leaves n3 as it was.
    if (const size_t p = s.find(';'); p != std::string::npos) {
        n1 = numberOf(s.substr(0, p));
        s.erase(0, p + 1);
        if (!s.empty()) {
            if (const size_t q = s.find(';'); q != std::string::npos) {
                n3 = numberOf(s.substr(q + 1));
                n2 = numberOf(s.substr(0, q));
            } else {
                n2 = numberOf(s);
            }
            n2 = std::max(n2, 0);
        }
    } else {
        if (!s.empty())
            n1 = numberOf(s);
        // Without a further semicolon the rest is n1 alone, raised to at least 1: "12,15;0" gives
        // 1.
        n1 = std::max(n1, 1);
    }
    // The members are written after this check, so a refused range leaves the previous animation
    // whole.
    if (!WINSTcheckIconRange(first, last))
        return false;
    d.name.set(name.data(), int(std::min<size_t>(name.size(), 255)), STRtagOs);
    d.first = first;
    d.last = last;
    d.n1 = n1;
    d.n2 = n2;
    d.n3 = n3;
    return true;
}

// ---- the dialog

fldanimdialog::fldanimdialog(std::string& text, libfile* lib, bool& acceptedFlag)
    : fldDialogWindow(dialogRecord()), callersText(text), accepted(acceptedFlag), library(lib)
{
    // The caller's flag is cleared at the start, and finish(true) is the one place that sets it.
    accepted = false;
}

// Needs the window object, so it runs after WNDopenDialog has succeeded.
void fldanimdialog::fill()
{
    xwnd* o = getWindowObject();
    o->id = int32_t(WINSTanimTemplate);
    current() = openDialog{this, serialNumber};
    // Comes before the list is filled and values are shown, since both need the fields made here.
    makeFields(*this);
    readyCount = WINSTanimationCount();
    if (list) {
        for (int row = 1; row <= readyCount; ++row) {
            std::string shown, definitionText;
            WINSTreadyAnimation(row, shown, definitionText);
            list->addLine(shown);
        }
        // The caller's own text gets the row after the ready ones and is selected first: with
        // three ready animations it is row 4.
        if (!callersText.empty()) {
            list->addLine(textOf(WINSTanimOwnRowText));
            hasOwnRow = true;
        }
        list->setCurrentLine(hasOwnRow ? readyCount + 1 : 1);
    }
    // The starting values are shown first because loadCurrentRow shows nothing when the row's text
    // is refused.
    showValues();
    loadCurrentRow();
    WNDcenterOnWorkArea(o);
}

fldanimdialog::~fldanimdialog()
{
    // finish() has normally cleared this already; the check covers a dialog destroyed by another
    // route and spares an entry that belongs to another dialog.
    if (current().dialog == this)
        current() = openDialog{};
}

void fldanimdialog::loadCurrentRow()
{
    std::string rowText;
    const int32_t row = list ? list->currentLineText(rowText) : 0;
    std::string text;
    if (hasOwnRow && row == readyCount + 1) {
        text = callersText;
    } else if (row >= firstReadyRow) {
        std::string shown;
        WINSTreadyAnimation(row - firstReadyRow + 1, shown, text);
    }
    // After a refusal the user has seen the message, and both members and fields keep their
    // previous values.
    if (WINSTparseAnimation(*this, text))
        showValues();
}

void fldanimdialog::showValues()
{
    setText(WNDfieldByNumber(this, WINSTanimName), textOf(name));
    setText(WNDfieldByNumber(this, WINSTanimN1), std::to_string(n1));
    setText(WNDfieldByNumber(this, WINSTanimN2), std::to_string(n2));
    setText(WNDfieldByNumber(this, WINSTanimN3), std::to_string(n3));
    if (fldanimicon* f = iconField(*this, WINSTanimFirstIcon))
        f->show(first);
    if (fldanimicon* f = iconField(*this, WINSTanimLastIcon))
        f->show(last);
}

// The reverse of showValues for the name and the three numbers. The icon ids are not read back,
// because pickIcon writes them straight into first and last.
void fldanimdialog::takeEntries()
{
    if (fldbasic* f = WNDfieldByNumber(this, WINSTanimName)) {
        const std::string s = fieldText(f);
        name.set(s.data(), int(std::min<size_t>(s.size(), 255)), STRtagOs);
    }
    if (fldbasic* f = WNDfieldByNumber(this, WINSTanimN1))
        n1 = numberOf(fieldText(f));
    if (fldbasic* f = WNDfieldByNumber(this, WINSTanimN2))
        n2 = numberOf(fieldText(f));
    if (fldbasic* f = WNDfieldByNumber(this, WINSTanimN3))
        n3 = numberOf(fieldText(f));
}

// Writes the form WINSTparseAnimation reads, with all the numbers present, so that reading it back
// does not fall back on values the dialog happens to hold.
std::string fldanimdialog::definition() const
{
    return textOf(name) + "/" + std::to_string(first) + "," + std::to_string(last) + ";" + std::to_string(n1) + ";" +
           std::to_string(n2) + ";" + std::to_string(n3);
}

void fldanimdialog::pickIcon(bool firstIcon)
{
    const WINservices& s = WINserviceTable();
    if (!s.pickIcon || closed)
        return;
    // Taken before the picker runs, because afterwards the dialog's own members may no longer be
    // there to read.
    const uint32_t serial = serialNumber;
    const uint32_t id = s.pickIcon(this, library, uint32_t(firstIcon ? first : last));
    // The picker's loop may have seen the dialog go.
    if (!FLDisSame(this, serial) || !id)
        return;
    (firstIcon ? first : last) = int32_t(id);
    if (fldanimicon* f = iconField(*this, firstIcon ? WINSTanimFirstIcon : WINSTanimLastIcon))
        f->show(int32_t(id));
}

void fldanimdialog::testOrAccept(bool accept)
{
    if (closed)
        return;
    // The fields are read again here, so that the text holds what they show at this moment.
    takeEntries();
    const std::string text = definition();
    if (!WINSTcheckIconRange(first, last))
        return;
    // A test leaves the dialog open and the caller's text as it was.
    if (!accept) {
        runTest(text);
        return;
    }
    // The text is stored before finish(), which ends the caller's loop and lets go of its
    // variables.
    callersText = text;
    finish(true);
}

void fldanimdialog::runTest(const std::string& text)
{
    str255 spec;
    // At most 255 bytes go into the test; a longer definition loses its end.
    spec.set(text.data(), int(std::min<size_t>(text.size(), 255)), STRtagOs);
    if (!PRGopenEx(this, false, false, WINSTanimTestText, nullptr, &spec, library))
        return;
    testTurns = 0;
    uint32_t turnStart = TIMEticks();
    // One message a pass (other input is dropped, paints and timers go on), then the turn.
    while (PRGisActive()) {
        os::Msg m;
        const bool got = os::msgPeek(m);
        if (got && APPendsModalLoop(m))  // the loop above ends the program
            break;
        // Checked before dispatching, so the key or click that ends the test does not also act on
        // the dialog.
        if (got && endsTest(m))
            break;
        if (got && (m.id < os::msg::keyFirst || m.id > os::msg::keyLast) &&
            (m.id < os::msg::mouseFirst || m.id > os::msg::mouseLast)) {
            os::msgTranslate(m);
            os::msgDispatch(m);
        }
        PRGanimate();
        if (TIMEticks() - turnStart >= WINSTanimTestTurn) {
            turnStart = TIMEticks();
            PRGsetTextById(WINSTanimTestText, nullptr);
            // The text is set again each turn, but progress advances only for the first n2 turns:
            // with n2 at 3, turns 1 to 3 advance and turn 4 does not.
            if (++testTurns <= n2)
                PRGadvance(1);
        } else if (!got) {
            // Waits only when no message was found and no turn is due. Without it the loop would
            // spin, and waiting after a message would hold up those still queued.
            os::msgWait(1000 / 60);
        }
    }
    PRGclose();
}

void fldanimdialog::finish(bool ok)
{
    if (closed)
        return;
    // Set before anything else, so that a call coming back in while the window closes returns at
    // once.
    closed = true;
    if (ok)
        accepted = true;
    if (bool* flag = doneFlag)
        *flag = true;
    // The flag is a local variable of WINSTeditAnimation and must not be written once its loop has
    // ended.
    doneFlag = nullptr;
    // The caller's text and flag are let go: the window goes once its event is over.
    if (current().dialog == this)
        current() = openDialog{};
    if (xwnd* o = getWindowObject(); o && XWNDisObject(o))
        XWNDclose(o, 0, 0);
}

void fldanimdialog::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    // Closing does not delete the dialog at once, so events may still arrive; they are answered
    // with the empty event and go no further.
    if (closed) {
        result = &EVTemptyEvent;
        return;
    }
    const int32_t number = child ? child->number : 0;
    switch (event.code) {
    case FLDevForward:
        // Relies on the entries having consecutive numbers from the name to n3.
        if (number >= WINSTanimName && number <= WINSTanimN3)
            takeEntries();
        break;
    case FLDevClick:
        if (number == WINSTanimList) {
            loadCurrentRow();
        } else if (number == WINSTanimTest || number == WNDitemDefaultButton) {
            // Both buttons skip the base class, since accepting may already have closed the
            // dialog. A click on the list does go on to it.
            testOrAccept(number == WNDitemDefaultButton);
            result = &EVTemptyEvent;
            return;
        } else if (number == WNDitemCancelButton) {
            finish(false);
            result = &EVTemptyEvent;
            return;
        }
        break;
    default: break;
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

bool fldanimdialog::sendEventToOwner(fldevent& event, qevent*& result)
{
    // A second OK or cancel after closing is consumed here and does not reach the base class.
    if (closed && (event.code == FLDevOk || event.code == FLDevCancel)) {
        result = &EVTemptyEvent;
        return true;
    }
    if (event.code == FLDevOk || event.code == FLDevCancel) {
        if (event.code == FLDevOk)
            testOrAccept(true);
        else
            finish(false);
        result = &EVTemptyEvent;
        return true;
    }
    return fldDialogWindow::sendEventToOwner(event, result);
}

fldanimdialog* WINSTanimationDialog()
{
    const openDialog& d = current();
    // The serial check gives null for a remembered dialog that no longer exists.
    return d.dialog && FLDisSame(d.dialog, d.serial) ? d.dialog : nullptr;
}

// Opens and fills the dialog without showing it or waiting. The caller's text and flag have to
// stay alive until the dialog finishes.
fldanimdialog* WINSTopenAnimationDialog(std::string& text, libfile* library, bool& accepted)
{
    auto* w = new fldanimdialog(text, library, accepted);
    if (!WNDopenDialog(w, WINSTanimTemplate))
        return nullptr;  // the dialog went with its window object
    w->fill();
    return w;
}

bool WINSTeditAnimation(std::string& text, libfile* library)
{
    // Refuses a second dialog while one is open, as current() has room for one; the text is then
    // unchanged.
    if (!MISCinteractive() || WINSTanimationDialog())
        return false;
    bool accepted = false, done = false;
    fldanimdialog* w = WINSTopenAnimationDialog(text, library, accepted);
    if (!w)
        return false;
    xwnd* o = w->getWindowObject();
    // Set before the loop starts, as finish() ends the loop through it.
    w->doneFlag = &done;
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    const os::Win top = o->window;
    auto dispatch = [](const os::Msg& m) { os::msgDispatch(m); };
    WNDmodalLoop(top, done, dispatch, dispatch);
    // finish() forgets the dialog, so one still found here means the loop ended for another
    // reason. Its pointer to the local done is cleared first, then it is closed as cancelled.
    if (fldanimdialog* still = WINSTanimationDialog()) {
        still->doneFlag = nullptr;
        still->finish(false);
    }
    return accepted;
}
