// print/printdialogs: the page setup window and the destination dialog.
#include "print/printdialogs.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/texts.h"
#include "fields/buttons.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "os/dc.h"
#include "os/input.h"
#include "os/message.h"
#include "os/printers.h"
#include "os/update.h"
#include "os/window.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "platform/msgbox.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"
#include "platform/xwnd.h"
#include "core/ports.h"
#include "print/chardest.h"
#include "print/destination.h"
#include "print/job.h"
#include "print/printapi.h"
#include "print/printers.h"
#include "print/priobj.h"
#include "print/prinums.h"
#include "windows/prompt.h"

namespace {

// The row height is shared by paint, which places row i at 1 + i * 18 below the top, and lineAt,
// which divides by it. Both must use the same value, or a click picks another row than the one
// drawn.
constexpr std::int32_t lineHeight = 18;
constexpr std::int32_t textInset = 4;
constexpr std::uint32_t chosenColour = 0x80000000u | 13;  // the system's highlight
constexpr std::uint32_t windowColour = 0x80000005u;
constexpr int maximumCopies = 9999;
constexpr std::int32_t optionBox = 13;

// Whether the last dialog to close was confirmed (the window is gone when its loop ends).
bool& lastConfirmed()
{
    // There is one answer for all dialogs: finish writes it, and the run functions clear it before
    // the loop and read it after. A dialog destroyed without finish therefore counts as cancelled.
    static bool confirmed = false;
    return confirmed;
}

fldprintdialog*& openDialog()
{
    // This is the dialog whose loop runs innermost, or null. runDialog sets it, the dialog's
    // destructor clears it, and runNested puts the opener back after a nested window.
    static fldprintdialog* d = nullptr;
    return d;
}

std::string textOf(int number)
{
    str255 t;
    RESloadString(number, t);
    return std::string(reinterpret_cast<const char*>(t.chars()), std::size_t(t.length()));
}

std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), std::size_t(s.length())); }

// The length goes out as 16 bits, so the text is cut at 255 bytes before the cast; an empty text
// draws nothing.
void drawLine(os::Dc* dc, std::int32_t x, std::int32_t y, const std::string& text)
{
    if (!text.empty())
        GDIdrawText(dc, x, y, text.data(), std::uint16_t(std::min<std::size_t>(text.size(), 255)), 0);
}

void frame(os::Dc* dc, const qrect& c, bool focused)
{
    const os::Handle pen = os::createSolidBrush(focused ? os::rgb(0, 0, 0) : os::rgb(128, 128, 128));
    // A qrect's right and bottom still belong to the field, while an os::Rect ends one past them,
    // hence the + 1 here and in the paint methods: 0 to 99 becomes 0 to 100.
    dc->frameRect(os::Rect{c.left, c.top, c.right + 1, c.bottom + 1}, pen);
    os::deleteObject(pen);
}

// A field in place of a template's stand-in: a list or an entry of this file.
template <class Field>
Field* replace(fldprintdialog& w, std::int32_t number)
{
    const qrect r = WNDretireStandIn(&w, number, qrect{0, 0, 99, 19});
    FLDCREATE rec;
    rec.initFromParent(&w, nullptr);
    rec.number = number;
    rec.rect = r;
    auto* f = new Field(&rec);
    f->setDefaults();
    f->createWindow(rec);
    return f;
}

// The template's labels on the dialog's own face: a static text field starts with the colours
// of an entry's background.
void faceLabels(fldprintdialog& w, std::initializer_list<std::int32_t> numbers)
{
    std::uint32_t fore = 0, back = 0;
    std::uint16_t pattern = 0;
    // Pattern and background come from the dialog, but each label keeps its own text colour. A
    // number without a field is passed over.
    w.getColours(fore, back, pattern);
    for (std::int32_t n : numbers)
        if (fldbasic* label = WNDfieldByNumber(&w, n))
            FLDsetColours(label, pattern, back, label->foreground);
}

// The template's push buttons made push buttons of the field layer, with their captions.
void realButtons(fldprintdialog& w, std::initializer_list<std::int32_t> numbers)
{
    for (std::int32_t n : numbers) {
        fldbasic* old = WNDfieldByNumber(&w, n);
        if (!old)
            continue;
        // Caption and rectangle have to be read before the old field is deleted below. The new
        // button gets the same number, which is what handleChildEvent compares to tell one button
        // from another.
        str255 caption;
        FLDgetText(old, caption);
        qrect r;
        FLDgetRectInParent(old, r);
        delete old;
        FLDCREATE rec;
        rec.initFromParent(&w, nullptr);
        rec.number = n;
        rec.rect = r;
        auto* b = new fldpush(&rec, 0, 1);
        b->setDefaults();
        b->createWindow(rec);
        FLDsetText(b, STRtagOs, caption.cstring(STRtagOs), caption.length(), true);
    }
}

// Runs a dialog modally until it closes; false when nobody can answer or a quit ended it.
bool runDialog(fldprintdialog* w)
{
    xwnd* o = w->getWindowObject();
    // Without a window nothing has been set up yet: neither the open dialog nor the flag has
    // changed when this returns.
    if (!o || !o->window)
        return false;
    WNDcenterOnWorkArea(o);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    bool done = false;
    w->doneFlag = &done;
    openDialog() = w;
    const os::Win top = o->window;
    WNDmodalLoop(
        top, done,
        [&](const os::Msg& m) {
            // The dialog sees each of these messages first. One that key answers with true goes no
            // further; the others are dispatched to their window as usual.
            if (!done && w->key(m))
                return;
            os::msgDispatch(m);
        },
        [&](const os::Msg& m) {
            // The high word of lp is the y position in the window clicked, read as a signed 16-bit
            // number: 0x0025000A gives 37, which lineAt turns into row (37 - 1) / 18 = 2. The
            // message is dispatched afterwards all the same, so that buttons still get their
            // click.
            if (m.id == os::msg::lButtonDown && !done)
                w->click(m.win, std::int16_t(std::uint32_t(m.lp) >> 16));
            os::msgDispatch(m);
        });
    // The dialog's destructor sets the flag too, so a flag that is still false means that w exists
    // and its window has to be closed from here.
    if (!done) {
        w->doneFlag = nullptr;
        if (XWNDisObject(o))
            XWNDclose(o, 1, 0);
    }
    return true;
}

}  // namespace

// ---- the fields ----

bool fldprintchoices::paint(os::Win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return false;
    qrect c;
    WNDgetClientRect(FLDgetHwnd(this), &c);
    GDIfillColour(*ps.dc, os::Rect{c.left, c.top, c.right + 1, c.bottom + 1}, windowColour);
    const os::Handle font = GDIcreateFont(&GDIdialogFont, 0);
    const os::Handle before = ps.dc->selectObject(font);
    ps.dc->setBkMode(os::BkTransparent);
    // Rows are drawn from the first one down with no scrolling, which is why lineAt can work out a
    // row from y alone.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::int32_t top = c.top + 1 + std::int32_t(i) * lineHeight;
        if (std::int32_t(i) == chosen_) {
            GDIfillColour(*ps.dc, os::Rect{c.left + 1, top, c.right, top + lineHeight}, chosenColour);
            ps.dc->setTextColor(os::rgb(255, 255, 255));
        } else {
            ps.dc->setTextColor(os::rgb(0, 0, 0));
        }
        drawLine(ps.dc, c.left + textInset, top + 2, lines_[i]);
    }
    // The former font goes back into the device context before the new one is deleted, because GDI
    // objects must not be deleted while they are selected.
    ps.dc->selectObject(before);
    GDIdeleteObject(font);
    frame(ps.dc, c, focused);
    return true;
}

// Keeps the rule that chosen_ is -1 for an empty list and otherwise a valid row. With three lines
// a chosen of 7 becomes 2 and a chosen of -1 becomes 0.
void fldprintchoices::setLines(std::vector<std::string> lines, std::int32_t chosen)
{
    lines_ = std::move(lines);
    chosen_ = lines_.empty() ? -1 : std::clamp<std::int32_t>(chosen, 0, std::int32_t(lines_.size()) - 1);
    if (fieldWindow)
        os::winInvalidateRect(fieldWindow, nullptr, true);
}

// A row outside the list is ignored rather than clamped. The arrow keys rely on this: up on the
// first row asks for -1 and the choice stays where it was.
void fldprintchoices::choose(std::int32_t line)
{
    if (line < 0 || line >= std::int32_t(lines_.size()))
        return;
    chosen_ = line;
    if (fieldWindow)
        os::winInvalidateRect(fieldWindow, nullptr, true);
}

std::int32_t fldprintchoices::lineAt(std::int32_t y) const
{
    const std::int32_t line = (y - 1) / lineHeight;
    // The test on y is needed because integer division rounds towards zero: y = 0, on the frame,
    // would otherwise count as row 0. Rows run from 1 to 18 for row 0, 19 to 36 for row 1, and so
    // on; below the last line the answer is -1.
    return y >= 1 && line < std::int32_t(lines_.size()) ? line : -1;
}

bool fldprinttyped::paint(os::Win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return false;
    qrect c;
    WNDgetClientRect(FLDgetHwnd(this), &c);
    GDIfillColour(*ps.dc, os::Rect{c.left, c.top, c.right + 1, c.bottom + 1}, windowColour);
    const os::Handle font = GDIcreateFont(&GDIdialogFont, 0);
    const os::Handle before = ps.dc->selectObject(font);
    ps.dc->setBkMode(os::BkTransparent);
    ps.dc->setTextColor(os::rgb(0, 0, 0));
    // The bar drawn behind the text stands for the caret. There is no caret position: type appends
    // at the end and backspace removes from the end.
    drawLine(ps.dc, c.left + textInset, c.top + 2, value_ + (focused ? "|" : ""));
    ps.dc->selectObject(before);
    GDIdeleteObject(font);
    frame(ps.dc, c, focused);
    return true;
}

// Cuts the text at 255 bytes. digitsOnly is not looked at here: it filters what type takes in, not
// what the program sets.
void fldprinttyped::setValue(const std::string& text)
{
    value_ = text.substr(0, 255);
    if (fieldWindow)
        os::winInvalidateRect(fieldWindow, nullptr, true);
}

// Drops a character that is no digit in a digits-only entry, anything beyond 255 bytes and control
// characters. The cast to unsigned matters for bytes of 128 and more, which could be negative as a
// char and would then be taken for control characters.
void fldprinttyped::type(char c)
{
    if ((digitsOnly && (c < '0' || c > '9')) || value_.size() >= 255 || std::uint8_t(c) < 32)
        return;
    setValue(value_ + c);
}

void fldprinttyped::backspace()
{
    if (!value_.empty())
        setValue(value_.substr(0, value_.size() - 1));
}

bool fldprintoption::paint(os::Win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return false;
    qrect c;
    WNDgetClientRect(FLDgetHwnd(this), &c);
    GDIfillColour(*ps.dc, os::Rect{c.left, c.top, c.right + 1, c.bottom + 1}, background);
    const bool grey = FLDisDisabled(this);
    // The round box: a white disc in a dark ring, a dark dot in it when the option is on.
    const std::int32_t d = std::min<std::int32_t>(optionBox, c.bottom - c.top + 1);
    // The disc is centred in the field's height and shrinks when the field is lower than 13. In a
    // field 20 high it starts (20 - 13) / 2 = 3 below the top.
    const std::int32_t top = c.top + (c.bottom - c.top + 1 - d) / 2;
    const os::Handle ring = os::createPen(os::PenSolid, 1, grey ? os::rgb(160, 160, 160) : os::rgb(64, 64, 64));
    const os::Handle white = os::createSolidBrush(os::rgb(255, 255, 255));
    const os::Handle oldPen = ps.dc->selectObject(ring);
    const os::Handle oldBrush = ps.dc->selectObject(white);
    ps.dc->ellipse(os::Rect{c.left, top, c.left + d, top + d});
    if (on_) {
        const os::Handle dot = os::createSolidBrush(grey ? os::rgb(160, 160, 160) : os::rgb(0, 0, 0));
        ps.dc->selectObject(dot);
        ps.dc->ellipse(os::Rect{c.left + 3, top + 3, c.left + d - 3, top + d - 3});
        // The white brush is selected again so that the dot's brush is no longer in use when it is
        // deleted; the context's own brush and pen return further down, before the ring and the
        // white brush go.
        ps.dc->selectObject(white);
        os::deleteObject(dot);
    }
    ps.dc->selectObject(oldBrush);
    ps.dc->selectObject(oldPen);
    os::deleteObject(white);
    os::deleteObject(ring);
    const os::Handle font = GDIcreateFont(&GDIdialogFont, 0);
    const os::Handle before = ps.dc->selectObject(font);
    ps.dc->setBkMode(os::BkTransparent);
    ps.dc->setTextColor(grey ? os::rgb(128, 128, 128) : os::rgb(0, 0, 0));
    drawLine(ps.dc, c.left + d + textInset, c.top + 1, label);
    ps.dc->selectObject(before);
    GDIdeleteObject(font);
    return true;
}

// Changes this one option. Switching the others of its group off is the work of chooseOption.
void fldprintoption::setOn(bool on)
{
    on_ = on;
    if (fieldWindow)
        os::winInvalidateRect(fieldWindow, nullptr, true);
}

// ---- the dialog window ----

fldprintdialog::~fldprintdialog()
{
    // The test matters after a nested dialog: its window may be destroyed later, when runNested
    // has already put the opener back, and the opener's entry must then stay.
    if (openDialog() == this)
        openDialog() = nullptr;
    if (doneFlag)
        *doneFlag = true;
}

// Answers null when the number belongs to no field or to a field of another kind, so one number
// can be asked for as list, entry or option, and callers test the result. The const_cast is there
// because the lookup takes a pointer that is not const.
fldprintchoices* fldprintdialog::list(std::int32_t number) const
{
    return dynamic_cast<fldprintchoices*>(WNDfieldByNumber(const_cast<fldprintdialog*>(this), number));
}

fldprinttyped* fldprintdialog::entry(std::int32_t number) const
{
    return dynamic_cast<fldprinttyped*>(WNDfieldByNumber(const_cast<fldprintdialog*>(this), number));
}

// The dialog keeps the focus itself: key sends characters to focused_, whichever window the system
// would give them to. The fields in the focus order are all repainted, since the one that loses
// the focus changes its frame as well as the one that gains it.
void fldprintdialog::focus(fldbasic* field)
{
    focused_ = field;
    for (fldbasic* f : focusOrder_) {
        if (auto* l = dynamic_cast<fldprintchoices*>(f))
            l->focused = f == field;
        if (auto* e = dynamic_cast<fldprinttyped*>(f))
            e->focused = f == field;
        if (f->fieldWindow)
            os::winInvalidateRect(f->fieldWindow, nullptr, true);
    }
}

void fldprintdialog::finish(bool ok)
{
    confirmed = ok;
    done = true;
    // The answer is stored outside the dialog because the run functions read it after the loop,
    // when w may no longer be used.
    lastConfirmed() = ok;
    // The modal loop ends now; the window goes at the next turn of the main loop.
    if (doneFlag)
        *doneFlag = true;
    if (xwnd* o = getWindowObject(); o && XWNDisObject(o)) {
        // A dialog opened from another one goes out of sight at once: the opener's loop, not the
        // main loop, turns next.
        if (nested)
            XWNDshow(o, 0);
        // This close does not destroy the window at once, so the methods that called finish can
        // still return through the dialog.
        XWNDclose(o, 0, 0);
    }
}

void fldprintdialog::cancel() { finish(false); }

// Handles the two closing buttons for the dialogs in general. A derived dialog deals with its own
// buttons first and passes the rest on to this method.
void fldprintdialog::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    if (event.code == FLDevClick && child) {
        if (child->number == PRIdlgOk) {
            // confirm both checks and stores. When it answers false the dialog stays open, as the
            // destination dialog does after it has reported an error in the settings.
            if (confirm())
                finish(true);
            return;
        }
        if (child->number == PRIdlgCancel) {
            cancel();
            return;
        }
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

void fldprintdialog::click(os::Win target, std::int32_t y)
{
    for (fldprintoption* o : options)
        if (o->fieldWindow == target && !FLDisDisabled(o)) {
            // The option is switched before chosenChanged is called, because overrides read the
            // new state: the text output window enables its form feed option by whether the paged
            // option is now on.
            chooseOption(o->number);
            chosenChanged(o->number);
        }
    for (fldbasic* f : focusOrder_) {
        if (f->fieldWindow != target)
            continue;
        focus(f);
        // A click below the last row moves the focus to the list but leaves its choice alone. A
        // click on the row already chosen still calls chosenChanged.
        if (auto* l = dynamic_cast<fldprintchoices*>(f); l && l->lineAt(y) >= 0) {
            l->choose(l->lineAt(y));
            chosenChanged(f->number);
        }
    }
}

// Answers true when the dialog used the message up and false when the caller should dispatch it.
// Typing arrives as two messages, a key-down and a character: commands act on the first and text
// on the second.
bool fldprintdialog::key(const os::Msg& m)
{


    if (m.id == os::msg::character) {
        auto* e = dynamic_cast<fldprinttyped*>(focused_);
        const char c = char(m.wp);
        if (c == '\r' || c == 27 || c == '\t' || c == '\b')
            return true;  // their key-downs acted
        if (e)
            e->type(c);
        // With a list focused no entry takes the character, so it is passed on.
        return e != nullptr;
    }
    if (m.id != os::msg::keyDown)
        return false;
    const int vk = int(m.wp);
    // Enter confirms whichever field has the focus, under the same condition as the OK button.
    if (vk == os::vk::enter) {
        if (confirm())
            finish(true);
        return true;
    }
    if (vk == os::vk::escape) {
        cancel();
        return true;
    }
    if (vk == os::vk::tab && !focusOrder_.empty()) {
        auto it = std::find(focusOrder_.begin(), focusOrder_.end(), focused_);
        // Tab steps forward and wraps: with four fields, index 3 leads to (3 + 1) % 4 = 0. When
        // the focused field is not in the order, or there is none, the first one is taken. Options
        // are not part of the order.
        const std::size_t at = it == focusOrder_.end() ? 0 : std::size_t(it - focusOrder_.begin() + 1) % focusOrder_.size();
        focus(focusOrder_[at]);
        return true;
    }
    if (auto* l = dynamic_cast<fldprintchoices*>(focused_); l && (vk == os::vk::up || vk == os::vk::down)) {
        // At either end of the list choose ignores the step, but chosenChanged is still called;
        // overrides must therefore cope with being told of an unchanged choice.
        l->choose(l->chosen() + (vk == os::vk::up ? -1 : 1));
        chosenChanged(l->number);
        return true;
    }
    if (auto* e = dynamic_cast<fldprinttyped*>(focused_); e && vk == os::vk::back) {
        e->backspace();
        return true;
    }
    return false;
}

fldprintoption* fldprintdialog::option(std::int32_t number) const
{
    return dynamic_cast<fldprintoption*>(WNDfieldByNumber(const_cast<fldprintdialog*>(this), number));
}

// Works in two ways. An option that is a group of its own (first equals last) is toggled like a
// check box. In a larger group the given option goes on and the others go off, so calling it twice
// with the same number changes nothing more. A number without an option is ignored.
void fldprintdialog::chooseOption(std::int32_t number)
{
    fldprintoption* chosen = option(number);
    if (!chosen)
        return;
    if (chosen->first == chosen->last) {
        chosen->setOn(!chosen->on());
        return;
    }
    for (std::int32_t n = chosen->first; n <= chosen->last; ++n)
        if (fldprintoption* o = option(n))
            o->setOn(n == number);
}

// Answers the number of the first option that is on, or 0 when none is. Readers take 0 as nothing
// chosen, so option numbers must not be 0.
std::int32_t fldprintdialog::chosenOption(std::int32_t first, std::int32_t last) const
{
    for (std::int32_t n = first; n <= last; ++n)
        if (fldprintoption* o = option(n); o && o->on())
            return n;
    return 0;
}

// Null when no dialog runs; while a settings window is open over the destination dialog, it is
// that window.
fldprintdialog* PRIopenPrintDialog() { return openDialog(); }

// ---- the page setup window ----

namespace {

// The paper numbers offered when there is no printer to ask, with the names people know them by.
constexpr std::pair<int, const char*> commonPapers[] = {
    {9, "A4"}, {8, "A3"}, {11, "A5"}, {1, "Letter"}, {5, "Legal"}, {7, "Executive"}, {13, "B5"},
};

// Works on the caller's job directly but writes to it in confirm alone, so cancelling leaves it as
// it was. The job, and the object if there is one, must live until the loop has ended.
class pagesetupwindow final : public fldprintdialog {
public:
    using fldprintdialog::fldprintdialog;
    void build(PRIjob& job, priobj* object)
    {
        job_ = &job;
        object_ = object;
        realButtons(*this, {PRIdlgOk, PRIdlgCancel, PRIpsOrientation, PRIpsAllPages, PRIpsSomePages});
        faceLabels(*this, {PRIpsPrinterLabel, PRIpsPaperLabel, PRIpsCopiesLabel});
        printers_ = replace<fldprintchoices>(*this, PRIpsPrinters);
        papers_ = replace<fldprintchoices>(*this, PRIpsPapers);
        copies_ = replace<fldprinttyped>(*this, PRIpsCopies);
        pages_ = replace<fldprinttyped>(*this, PRIpsPageText);
        copies_->digitsOnly = true;
        focusOrder_ = {printers_, papers_, copies_, pages_};
        std::vector<os::PrinterInfo> all;
        os::printerList(all);
        std::string current;
        PRIgetPrinterPart(&job.printer, current, PRIpartName);
        std::vector<std::string> names;
        std::int32_t chosen = 0;
        // The row is noted before its name is added, so it equals the name's index. If the job's
        // printer is not among those listed, the first row stays chosen.
        for (const os::PrinterInfo& p : all) {
            if (p.name == current)
                chosen = std::int32_t(names.size());
            names.push_back(p.name);
        }
        printers_->setLines(names, chosen);
        landscape_ = job.orientation == 2 || job.orientation == 4;
        // A job with 0 copies is shown as 1.
        copies_->setValue(std::to_string(std::max<int>(1, job.copies)));
        if (object_)
            pages_->setValue(textOf(object_->settings.pageText));
        // Comes after the printer list is filled, because the papers are those of the printer
        // chosen in it.
        fillPapers();
        showOrientation();
        focus(printers_);
    }
    // Fills the paper list for the chosen printer and picks the job's sheet in it. It runs again
    // when another printer is chosen, and each time it starts from the size in the job, not from
    // the row picked before.
    void fillPapers()
    {
        const std::vector<std::string>& names = printers_->lines();
        const std::int32_t i = printers_->chosen();
        os::PrinterInfo p;
        std::string why;
        std::vector<std::string> shown;
        papers.clear();
        std::int32_t chosen = 0;
        std::int32_t w = job_->width, l = job_->length;
        // A job without a usable size gets it from its paper number, with the other bits of that
        // field masked off.
        if (w <= 0 || l <= 0)
            PRIpaperSize(job_->paper & PRIpaperNumberMask, w, l);
        if (i >= 0 && os::printerDetails(names[std::size_t(i)], p, why) && !p.papers.empty()) {
            const int now = os::printerPaperOfSize(p, w, l);
            // When the printer has no sheet of the job's size its default paper is chosen, or the
            // first one if the default is negative.
            chosen = now >= 0 ? now : std::max(0, p.defaultPaper);
            papers = p.papers;
        } else {
            // Without a printer (or one that names no paper) the common sheets are offered, so
            // that pages printed into a file or shown on the screen still have their paper.
            for (const auto& [number, name] : commonPapers) {
                os::PrinterPaper paper;
                paper.displayName = name;
                PRIpaperSize(number, paper.width, paper.length);
                if (std::abs(paper.width - w) <= 1000 && std::abs(paper.length - l) <= 1000)
                    chosen = std::int32_t(papers.size());
                papers.push_back(paper);
            }
        }
        // The rows are made from papers in the same order, so a row of the list is also an index
        // into papers, which confirm depends on.
        for (const os::PrinterPaper& paper : papers)
            shown.push_back(paper.displayName);
        papers_->setLines(shown, chosen);
    }
    void showOrientation()
    {
        if (fldbasic* b = WNDfieldByNumber(this, PRIpsOrientation)) {
            // The button is a switch that shows the present orientation, not the one a click would
            // bring.
            const std::string t = textOf(landscape_ ? PRItextLandscape : PRItextPortrait);
            FLDsetText(b, STRtagOs, t.data(), std::int32_t(t.size()), true);
        }
    }
    void chosenChanged(std::int32_t number) override
    {
        if (number == PRIpsPrinters)
            fillPapers();
    }
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override
    {
        if (event.code == FLDevClick && child) {
            if (child->number == PRIpsOrientation) {
                landscape_ = !landscape_;
                showOrientation();
                return;
            }
            if (child->number == PRIpsAllPages) {
                pages_->setValue("");
                return;
            }
            if (child->number == PRIpsSomePages) {
                // Takes the user to the entry for the page numbers; nothing is stored until the
                // dialog is confirmed.
                focus(pages_);
                return;
            }
        }
        fldprintdialog::handleChildEvent(child, event, result);
    }
    bool confirm() override
    {
        PRIjob& job = *job_;
        const std::int32_t i = printers_->chosen();
        if (i >= 0)
            PRIsetPrinterByName(job.printer, printers_->lines()[std::size_t(i)], false);
        // The order matters: the printer is set, the job is synced from it, then the choices made
        // in the window are written over that, and at the end the device is synced from the
        // finished job. Synced any later, the device's values could replace what the user chose.
        PRIsyncJobFromDevice(job);
        const std::int32_t p = papers_->chosen();
        if (p >= 0 && std::size_t(p) < papers.size()) {
            const os::PrinterPaper& paper = papers[std::size_t(p)];
            job.width = paper.width;
            job.length = paper.length;
            // A standard paper keeps its number; any other size is a custom one.
            std::uint16_t number = PRIpaperCustom;
            // The search stops at the first number whose sheet is within 1000 units in both
            // directions. A paper 400 units off still gets the standard number; one that is 1500
            // off in its width does not.
            for (int n = 1; n <= 255 && number == PRIpaperCustom; ++n) {
                std::int32_t w = 0, l = 0;
                if (PRIpaperSize(n, w, l) && std::abs(w - paper.width) <= 1000 && std::abs(l - paper.length) <= 1000)
                    number = std::uint16_t(n);
            }
            job.paper = number;
        }
        job.orientation = landscape_ ? 2 : 1;
        // An empty entry reads as 0 and leaves the job's copies as they were; 12000 is lowered to
        // 9999, which also keeps the value within 16 bits.
        const long copies = std::strtol(copies_->value().c_str(), nullptr, 10);
        if (copies > 0)
            job.copies = std::uint16_t(std::min<long>(copies, maximumCopies));
        job.flags = 0x7f;
        PRIsyncDeviceFromJob(job);
        // The page text belongs to the print object, so without one the entry is not stored
        // anywhere.
        if (object_)
            object_->settings.pageText.set(pages_->value().c_str(), STRtagOs);
        return true;
    }
    std::vector<os::PrinterPaper> papers;

private:
    PRIjob* job_ = nullptr;
    priobj* object_ = nullptr;
    fldprintchoices* printers_ = nullptr;
    fldprintchoices* papers_ = nullptr;
    fldprinttyped* copies_ = nullptr;
    fldprinttyped* pages_ = nullptr;
    bool landscape_ = false;
};

// ---- the destination dialog ----

class destinationdialog final : public fldprintdialog {
public:
    using fldprintdialog::fldprintdialog;
    void build(PRIsettings& settings)
    {
        caller_ = &settings;
        // The dialog edits a copy. The settings windows opened from it change the copy as well, so
        // cancelling here drops their changes too.
        copy_ = settings;
        realButtons(*this, {PRIdlgOk, PRIdlgCancel, PRIddSettings});
        faceLabels(*this, {PRIddListLabel, PRIddFileLabel});
        list_ = replace<fldprintchoices>(*this, PRIddList);
        file_ = replace<fldprinttyped>(*this, PRIddFileName);
        focusOrder_ = {list_, file_};
        std::vector<std::string> names;
        std::int32_t chosen = 0;
        // numbers_ translates rows into destination numbers, since destinations that are not
        // registered or not offered leave gaps: if 1, 3 and 4 are offered, row 1 stands for
        // destination 3. If the current destination is not in the list, the first row is chosen.
        for (int n = 1; n <= PRDtableSize; ++n) {
            PRDinfo info;
            if (PRDgetInfo(n, info) != 0 || !(info.flags2 & PRDi2Offered))
                continue;
            if (n == settings.destination)
                chosen = std::int32_t(numbers_.size());
            numbers_.push_back(n);
            names.push_back(textOf(info.name));
        }
        list_->setLines(names, chosen);
        showFile();
        focus(list_);
    }
    // The file of the destination chosen: the print file's, the export file's, or for the other
    // destinations the device (for the printer, a PDF file printed into instead of the queue).
    str255& fileOf(int destination)
    {
        // The result is a reference into the copy, so confirm can store the typed name through it.
        return destination == PRDpageFile ? copy_.pageFile : destination == PRDtextFile ? copy_.textFile : copy_.deviceName;
    }
    int chosenNumber() const
    {
        const std::int32_t i = list_->chosen();
        // Without a valid row, as in an empty list, the destination the copy came with is kept.
        return i >= 0 && std::size_t(i) < numbers_.size() ? numbers_[std::size_t(i)] : copy_.destination;
    }
    void showFile()
    {
        // The entry is refilled from the copy when the destination changes. Typed text reaches the
        // copy in confirm, for the destination chosen at that moment.
        file_->setValue(textOf(fileOf(chosenNumber())));
        // The port has its settings window, the clipboard and the text file their text output.
        FLDenable(WNDfieldByNumber(this, PRIddSettings), chosenNumber() == PRDport || takesTextOutput());
    }
    void chosenChanged(std::int32_t number) override
    {
        if (number == PRIddList)
            showFile();
    }
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override
    {
        if (event.code == FLDevClick && child && child->number == PRIddSettings) {
            if (chosenNumber() == PRDport)
                PRIrunPortSettings(copy_.port);
            else if (takesTextOutput())
                PRIrunTextOutputSettings(copy_);
            return;
        }
        fldprintdialog::handleChildEvent(child, event, result);
    }
    bool confirm() override
    {
        copy_.destination = chosenNumber();
        fileOf(copy_.destination).set(file_->value().c_str(), STRtagOs);
        // The check runs on the copy before the caller's settings are touched. On an error the
        // message is shown, the dialog stays open and the caller still has its old settings.
        if (int e = PRDcheckSettings(copy_)) {
            PRIreportError(e);
            return false;
        }
        *caller_ = copy_;
        return true;
    }

private:
    bool takesTextOutput() const
    {
        const int n = chosenNumber();
        return n == PRDclipboard || n == PRDtextFile;
    }
    PRIsettings* caller_ = nullptr;
    PRIsettings copy_;
    std::vector<int> numbers_;
    fldprintchoices* list_ = nullptr;
    fldprinttyped* file_ = nullptr;
};

// ---- the port settings window ----

// The options of a group made in place of the template's stand-ins, each with its caption as its
// label and the dialog's face behind it.
void makeOptions(fldprintdialog& w, std::int32_t first, std::int32_t last)
{
    std::uint32_t fore = 0, back = 0;
    std::uint16_t pattern = 0;
    w.getColours(fore, back, pattern);
    for (std::int32_t n = first; n <= last; ++n) {
        str255 caption;
        if (fldbasic* standIn = WNDfieldByNumber(&w, n))
            FLDgetText(standIn, caption);
        auto* o = replace<fldprintoption>(w, n);
        o->label = textOf(caption);
        // The range makes the group: chooseOption treats first to last as alternatives, and a
        // range of one as a check box.
        o->first = first;
        o->last = last;
        FLDsetColours(o, pattern, back, o->foreground);
        w.options.push_back(o);
    }
}

// Reads consecutive texts up to the first empty one, so the port names must be numbered without a
// gap. The position in the result is the row that the settings store as value1.
std::vector<std::string> portNames()
{
    std::vector<std::string> names;
    for (int n = PRItextPortNames;; ++n) {
        std::string name = textOf(n);
        if (name.empty())
            break;
        names.push_back(std::move(name));
    }
    return names;
}

// A serial port takes the line settings; the others (a parallel port) take none.
bool isSerialPort(const std::string& name)
{
    // The search is case-sensitive and looks anywhere in the name: COM1 and ttyS0 count as serial,
    // LPT1 does not.
    return name.find("COM") != std::string::npos || name.find("tty") != std::string::npos;
}

class portsettingswindow final : public fldprintdialog {
public:
    using fldprintdialog::fldprintdialog;
    void build(PRIportSettings& settings)
    {
        caller_ = &settings;
        copy_ = settings;
        realButtons(*this, {PRIdlgOk, PRIdlgCancel});
        // The fields have to be made before the settings can be shown in them, and list finds the
        // port list only after that.
        PRIOUTinitPortWindow(*this);
        PRIOUTshowPortSettings(*this, copy_);
        focus(list(PRIpwPorts));
    }
    void chosenChanged(std::int32_t number) override
    {
        if (number == PRIpwPorts || number == PRIpwProfiles)
            PRIOUTupdatePortFields(*this);
    }
    bool confirm() override
    {
        // Reading into the copy keeps whatever the window has no field for, and the caller's
        // record is replaced in one step.
        PRIOUTreadPortSettings(*this, copy_);
        *caller_ = copy_;
        return true;
    }

private:
    PRIportSettings* caller_ = nullptr;
    PRIportSettings copy_;
};

}  // namespace

// Takes the rates from a text separated by commas and skips parts that are not positive numbers:
// "300,x,9600" gives 300 and 9600. The list's rows and the later reading both use this function,
// so row and index agree.
std::vector<std::int32_t> PRIportRates()
{
    std::vector<std::int32_t> rates;
    const std::string text = textOf(PRItextPortRates);
    for (std::size_t at = 0; at < text.size();) {
        // After the last comma find answers npos, which min turns into the text's length; at then
        // becomes length + 1 and the loop ends.
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const long rate = std::strtol(text.substr(at, comma - at).c_str(), nullptr, 10);
        if (rate > 0)
            rates.push_back(std::int32_t(rate));
        at = comma + 1;
    }
    return rates;
}

// Expects rising rates and answers the row of the rate itself or of the next lower one. With 300,
// 1200 and 9600, a rate of 2400 stops at 9600 and gives row 1. A rate below the first gives row 0,
// one above the last gives the last row, and an empty list gives 0.
std::int32_t PRIportRateRow(const std::vector<std::int32_t>& rates, std::int32_t rate)
{
    std::int32_t row = 0;
    for (std::size_t i = 0; i < rates.size(); ++i) {
        if (rates[i] == rate)
            return std::int32_t(i);
        if (rates[i] > rate)
            return std::max<std::int32_t>(0, std::int32_t(i) - 1);
        row = std::int32_t(i);
    }
    return row;
}

void PRIOUTinitPortWindow(fldprintdialog& w)
{
    faceLabels(w, {1, 2, 3, 5, 6, 7, 8});
    auto* ports = replace<fldprintchoices>(w, PRIpwPorts);
    auto* rates = replace<fldprintchoices>(w, PRIpwRates);
    auto* profiles = replace<fldprintchoices>(w, PRIpwProfiles);
    // The first row is a placeholder choice: PRIOUTshowPortSettings picks the stored one
    // afterwards.
    ports->setLines(portNames(), 0);
    std::vector<std::string> rateLines;
    for (std::int32_t r : PRIportRates())
        rateLines.push_back(std::to_string(r));
    rates->setLines(rateLines, 0);
    makeOptions(w, PRIpwSevenBits, PRIpwEightBits);
    makeOptions(w, PRIpwOneStop, PRIpwTwoStops);
    makeOptions(w, PRIpwParityNone, PRIpwParityEven);
    makeOptions(w, PRIpwHandshakeNone, PRIpwHandshakeHardware);
    w.setFocusOrder({ports, rates, profiles});
}

void PRIOUTshowPortSettings(fldprintdialog& w, const PRIportSettings& s)
{
    if (fldprintchoices* ports = w.list(PRIpwPorts)) {
        // The port is found by its name first: the rows follow the texts, which may change.
        std::int32_t row = s.value1;
        const std::string name = textOf(s.text1);
        for (std::size_t i = 0; i < ports->lines().size(); ++i)
            if (!name.empty() && ports->lines()[i] == name)
                row = std::int32_t(i);
        // When no row carries the stored name the stored row number is used. If that is outside
        // the list too, choose ignores it and the earlier choice remains.
        ports->choose(row);
    }
    if (fldprintchoices* rates = w.list(PRIpwRates))
        rates->choose(PRIportRateRow(PRIportRates(), s.value2 > 0 ? s.value2 : PRIportDefaultRate));
    // Handshake and parity are stored as offsets from the first option of their group, so the
    // options must be numbered in the order of the stored values.
    w.chooseOption(PRIpwHandshakeNone + std::int32_t(s.field2));
    w.chooseOption(PRIpwParityNone + std::int32_t(s.field1));
    w.chooseOption(s.field3 ? PRIpwEightBits : PRIpwSevenBits);
    w.chooseOption(s.field4 ? PRIpwTwoStops : PRIpwOneStop);
    PRIOUTfillProfileList(w, s);
    // Comes last because it decides by the chosen port and profile, which must both be set by
    // then.
    PRIOUTupdatePortFields(w);
}

void PRIOUTreadPortSettings(fldprintdialog& w, PRIportSettings& s)
{
    if (fldprintchoices* ports = w.list(PRIpwPorts); ports && ports->chosen() >= 0) {
        s.value1 = ports->chosen();
        s.text1.set(ports->lines()[std::size_t(ports->chosen())].c_str(), STRtagOs);
    }
    const std::vector<std::int32_t> rates = PRIportRates();
    // The row is checked against the rates read just now before it is used as an index.
    if (fldprintchoices* list = w.list(PRIpwRates); list && list->chosen() >= 0 && std::size_t(list->chosen()) < rates.size())
        s.value2 = rates[std::size_t(list->chosen())];
    // With no option on, the number is 0 and the stored value stays. The two fields further down
    // differ: they become 0 unless the second option of their group is on.
    if (std::int32_t n = w.chosenOption(PRIpwHandshakeNone, PRIpwHandshakeHardware))
        s.field2 = std::uint32_t(n - PRIpwHandshakeNone);
    if (std::int32_t n = w.chosenOption(PRIpwParityNone, PRIpwParityEven))
        s.field1 = std::uint32_t(n - PRIpwParityNone);
    s.field3 = w.chosenOption(PRIpwSevenBits, PRIpwEightBits) == PRIpwEightBits ? 1 : 0;
    s.field4 = w.chosenOption(PRIpwOneStop, PRIpwTwoStops) == PRIpwTwoStops ? 1 : 0;
    PRIOUTreadProfileName(w, s);
}

void PRIOUTfillProfileList(fldprintdialog& w, const PRIportSettings& s)
{
    fldprintchoices* list = w.list(PRIpwProfiles);
    if (!list)
        return;
    std::vector<std::string> names{textOf(PRItextNoProfile)};
    std::int32_t chosen = 0;
    const std::string stored = textOf(s.text2);
    str255 name;
    // The first call starts the search and the later ones continue it, until an answer other than
    // 0 ends the loop. Skipping a nameless entry still clears first, since the loop header does
    // that.
    for (bool first = true; PORTnextProfile(name, first) == 0; first = false) {
        if (name.isEmpty())
            continue;  // a file of the profiles' pattern that is none
        // Row 0 is already taken by the "no profile" line, so the size before the name is added is
        // its row. A stored profile that is not found leaves row 0 chosen.
        if (!stored.empty() && textOf(name) == stored)
            chosen = std::int32_t(names.size());
        names.push_back(textOf(name));
    }
    list->setLines(names, chosen);
}

void PRIOUTreadProfileName(fldprintdialog& w, PRIportSettings& s)
{
    fldprintchoices* list = w.list(PRIpwProfiles);
    // The first line is "no profile".
    if (!list || list->chosen() <= 0)
        s.text2.set("", STRtagOs);
    else
        s.text2.set(list->lines()[std::size_t(list->chosen())].c_str(), STRtagOs);
}

void PRIOUTupdatePortFields(fldprintdialog& w)
{
    fldprintchoices* ports = w.list(PRIpwPorts);
    fldprintchoices* profiles = w.list(PRIpwProfiles);
    const bool serial = ports && ports->chosen() >= 0 && isSerialPort(ports->lines()[std::size_t(ports->chosen())]);
    // A profile brings its own line settings: the window's are for a port without one.
    const bool own = serial && (!profiles || profiles->chosen() <= 0);
    if (profiles)
        FLDenable(profiles, serial);
    if (fldbasic* rates = w.list(PRIpwRates))
        FLDenable(rates, own);
    for (fldprintoption* o : w.options) {
        FLDenable(o, own);
        // An option draws itself grey by asking whether it is disabled, so it is repainted after
        // the state has changed.
        if (o->fieldWindow)
            os::winInvalidateRect(o->fieldWindow, nullptr, true);
    }
    // The casts give both pointers the same type, which the braced list needs; either of them may
    // be null.
    for (fldbasic* f : {static_cast<fldbasic*>(profiles), static_cast<fldbasic*>(w.list(PRIpwRates))})
        if (f && f->fieldWindow)
            os::winInvalidateRect(f->fieldWindow, nullptr, true);
}


namespace {

// Keeps no copy: confirm writes into the caller's settings directly. Opened from the destination
// dialog, those are that dialog's copy, so its own cancel still undoes them.
class textoutputwindow final : public fldprintdialog {
public:
    using fldprintdialog::fldprintdialog;
    void build(PRIsettings& settings)
    {
        caller_ = &settings;
        realButtons(*this, {PRIdlgOk, PRIdlgCancel});
        faceLabels(*this, {PRItoPageLengthLabel, PRItoPageWidthLabel, PRItoCellWidthLabel, PRItoCellHeightLabel});
        // Each option is a group of its own, which makes the three independent check boxes.
        for (std::int32_t n : {PRItoPaged, PRItoFormFeed, PRItoCutLines})
            makeOptions(*this, n, n);
        length_ = replace<fldprinttyped>(*this, PRItoPageLength);
        width_ = replace<fldprinttyped>(*this, PRItoPageWidth);
        perInch_[0] = replace<fldprinttyped>(*this, PRItoCharsPerInch);
        perInch_[1] = replace<fldprinttyped>(*this, PRItoLinesPerInch);
        length_->digitsOnly = width_->digitsOnly = perInch_[0]->digitsOnly = perInch_[1]->digitsOnly = true;
        setFocusOrder({length_, width_, perInch_[0], perInch_[1]});
        option(PRItoPaged)->setOn(settings.flags1 & PRIflagPaged);
        option(PRItoFormFeed)->setOn(settings.flags1 & PRIflagFormFeed);
        option(PRItoCutLines)->setOn(settings.flags1 & PRIflagCutLines);
        length_->setValue(std::to_string(settings.pageLength));
        width_->setValue(std::to_string(settings.pageWidth));
        // A cell of 0 is measured from the system font: the numbers stay empty then.
        perInch_[0]->setValue(settings.charWidth > 0 ? std::to_string(micronsPerInch / settings.charWidth) : "");
        // Cell sizes are shown as a count per inch, rounded down: a height of 4233 gives 25400 /
        // 4233 = 6, and confirm turns 6 back into 4233.
        perInch_[1]->setValue(settings.lineHeight > 0 ? std::to_string(micronsPerInch / settings.lineHeight) : "");
        showEnabled();
        focus(length_);
    }
    // The form feed goes with paged output; the two numbers may be typed at any time.
    void showEnabled()
    {
        fldprintoption* formFeed = option(PRItoFormFeed);
        // Disabling the form feed option does not switch it off, and confirm stores its state
        // either way.
        FLDenable(formFeed, option(PRItoPaged)->on());
        if (formFeed->fieldWindow)
            os::winInvalidateRect(formFeed->fieldWindow, nullptr, true);
    }
    void chosenChanged(std::int32_t number) override
    {
        if (number == PRItoPaged)
            showEnabled();
    }
    bool confirm() override
    {
        PRIsettings& s = *caller_;
        // Sets or clears the one bit and leaves the other flags alone; the cast is there because
        // the bit operations work in int.
        const auto set = [&](std::uint8_t bit, std::int32_t number) {
            s.flags1 = std::uint8_t(option(number)->on() ? s.flags1 | bit : s.flags1 & ~bit);
        };
        set(PRIflagPaged, PRItoPaged);
        set(PRIflagFormFeed, PRItoFormFeed);
        set(PRIflagCutLines, PRItoCutLines);
        // An empty or too large number keeps what was there.
        const auto number = [](const std::string& text, std::uint16_t& out) {
            // A typed 0 is accepted, while 70000 does not fit 16 bits and leaves the old number in
            // place.
            const long n = std::strtol(text.c_str(), nullptr, 10);
            if (!text.empty() && n >= 0 && n <= 0xFFFF)
                out = std::uint16_t(n);
        };
        number(length_->value(), s.pageLength);
        number(width_->value(), s.pageWidth);
        // So many per inch is a cell of an inch's share; below 1, ten characters and six lines.
        const auto cell = [](const std::string& text, std::int32_t fallback, std::int32_t& out) {
            if (text.empty())
                return;
            const long n = std::strtol(text.c_str(), nullptr, 10);
            // 12 per inch gives 25400 / 12 = 2116. The upper limit keeps the division from ending
            // in 0, so 0 and 30000 both take the fallback. An empty entry has already returned and
            // keeps the old size.
            out = n >= 1 && n <= micronsPerInch ? std::int32_t(micronsPerInch / n) : fallback;
        };
        cell(perInch_[0]->value(), defaultCellWidth, s.charWidth);
        cell(perInch_[1]->value(), defaultCellHeight, s.lineHeight);
        return true;
    }

private:
    static constexpr std::int32_t micronsPerInch = 25400, defaultCellWidth = 2540, defaultCellHeight = 4233;
    PRIsettings* caller_ = nullptr;
    fldprinttyped* length_ = nullptr;
    fldprinttyped* width_ = nullptr;
    fldprinttyped* perInch_[2] = {};
};

}  // namespace

namespace {

// Runs a settings window of a kind opened from the destination dialog, whose loop goes on when
// this one ends: true when the user confirmed.
template <class Window, class Settings>
bool runNested(std::uint32_t kind, Settings& settings)
{
    if (!MISCinteractive())
        return false;
    // Remembered here because runDialog overwrites the open dialog with the new window.
    fldprintdialog* opener = openDialog();
    FLDCREATE rec;
    rec.kind = std::int32_t(kind);
    auto* w = new Window(&rec);
    xwnd* o = WNDopenDialog(w, kind);
    if (!o)
        return false;
    o->id = std::int32_t(kind);
    // Follows the opening of the dialog, since build looks up the template's fields in the window
    // and replaces them.
    w->build(settings);
    lastConfirmed() = false;
    // Must be set before the loop runs: finish reads it to decide whether to hide the window at
    // once.
    w->nested = opener != nullptr;
    runDialog(w);
    const bool confirmed = lastConfirmed();
    // The opener's loop is still running, so it becomes the open dialog again; without an opener
    // this sets null.
    openDialog() = opener;
    // The keys go back to the opener.
    if (xwnd* back = opener ? opener->getWindowObject() : nullptr) {
        XWNDbringToFront(back, 1, 0);
        os::focusSet(back->window);
    }
    // The answer is read above and then cleared, so that a confirmed settings window is not taken
    // for the opener's own confirmation.
    lastConfirmed() = false;
    return confirmed;
}

}  // namespace

bool PRIrunPortSettings(PRIportSettings& settings)
{
    return runNested<portsettingswindow>(PRIwindowPortSettings, settings);
}

bool PRIrunTextOutputSettings(PRIsettings& settings)
{
    return runNested<textoutputwindow>(PRIwindowTextOutput, settings);
}

bool PRIrunPageSetup(PRIjob* given, priobj* object, bool& changed)
{
    changed = false;
    // Without a job of the caller's the current one is edited; without either there is nothing to
    // set up.
    PRIjob* job = given ? given : PRIcurrentJob();
    if (!job || !MISCinteractive())
        return false;
    // There is one top-level dialog at a time. A second request brings the open one to the front
    // and answers false, with changed also false.
    if (fldprintdialog* open = openDialog()) {
        if (xwnd* o = open->getWindowObject())
            XWNDbringToFront(o, 1, 0);
        return false;
    }
    FLDCREATE rec;
    rec.kind = std::int32_t(PRIwindowPageSetup);
    auto* w = new pagesetupwindow(&rec);
    xwnd* o = WNDopenDialog(w, PRIwindowPageSetup);
    if (!o)
        return false;
    o->id = std::int32_t(PRIwindowPageSetup);
    w->build(*job, object);
    lastConfirmed() = false;
    runDialog(w);
    changed = lastConfirmed();
    return changed;
}

bool PRIrunDestinationDialog(PRIsettings& settings, bool)
{
    // Refuses while another print dialog is open, without bringing that one to the front. The
    // settings stay untouched in that case.
    if (!MISCinteractive() || openDialog())
        return false;
    FLDCREATE rec;
    rec.kind = std::int32_t(PRIwindowDestination);
    auto* w = new destinationdialog(&rec);
    xwnd* o = WNDopenDialog(w, PRIwindowDestination);
    if (!o)
        return false;
    o->id = std::int32_t(PRIwindowDestination);
    w->build(settings);
    lastConfirmed() = false;
    runDialog(w);
    return lastConfirmed();
}

// Answers 0 in all cases. A cancelled dialog and one that could not be opened both show as changed
// being false, not as an error.
int PRIpageSetup(PRIjob* job, priobj* object, bool& changed)
{
    PRIrunPageSetup(job, object, changed);
    return 0;
}

int PRIprintSetup(PRIjob* job, bool& changed)
{
    // The printer's own set-up is the page setup window here: there is no dialog of a driver.
    return PRIpageSetup(job, nullptr, changed);
}
