// The working message: see working.h.
#include "windows/working.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cmath>
#include <cstdlib>

#include "core/errors.h"
#include "core/locale.h"
#include "core/texts.h"
#include "core/thread.h"
#include "core/ticks.h"
#include "exec/context.h"
#include "fields/tree.h"
#include "library/icons.h"
#include "os/display.h"
#include "platform/gdicolours.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"

namespace {

// The one working window, shared by the functions below. construct sets the window once its dialog
// is open; PRGclose, or the window's destructor, takes it out again. The opener's serial is reset
// with it, so a serial never outlives the window it belongs to.
struct State {
    prgwindow* window = nullptr;
    uint32_t openedBy = 0;
    // True while PRGclose runs. Closing can take the activation from the window, and activate
    // would then call PRGclose a second time.
    bool closing = false;
};

State& state()
{
    static State s;
    return s;
}

// Only the main context's thread may touch the window.
bool onMain()
{
    // A thread that has a context is judged by that context alone; the thread itself is asked
    // about when it has none.
    if (qcontext* c = CTXthreadContext())
        return c == CTXmain();
    return THRisMainThread();
}

std::string loadText(int n)
{
    str255 s;
    RESloadString(n, s);
    return std::string(s.cstring(STRtagOs), size_t(s.length()));
}

std::string textOf(const strxxx& t)
{
    str255 copy(t);
    return std::string(copy.cstring(STRtagOs), size_t(copy.length()));
}

std::string trim(const std::string& s)
{
    // Blanks only: a tab stays and makes number refuse the text. A string of nothing but blanks
    // gives an empty one.
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// A whole number written in s (blanks around it allowed); false when s holds anything else.
bool number(const std::string& s, int32_t& out)
{
    // On false, out keeps the value it had; on true it lies between -2147483647 and 2147483647.
    std::string t = trim(s);
    if (t.empty())
        return false;
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (i == t.size())
        return false;
    long long v = 0;
    for (; i < t.size(); ++i) {
        // The cast matters: isdigit is undefined for negative values, which a plain char above 127
        // may be.
        if (!std::isdigit(uint8_t(t[i])))
            return false;
        // Capped at each digit, so that v * 10 can't overflow however long the text is:
        // "99999999999" gives 2147483647.
        v = std::min<long long>(v * 10 + (t[i] - '0'), 0x7FFFFFFF);
    }
    out = int32_t(t[0] == '-' ? -v : v);
    return true;
}

// Text that is missing or no number reads as 0. For an icon number that is the value
// PRGcheckIconRange refuses, so bad text there ends as an error and not as a wrong icon.
int32_t numberOr0(const std::string& s)
{
    int32_t v = 0;
    return number(s, v) ? v : 0;
}

void setError(PRGspec& s, int e)
{
    // The first error wins: a later one that merely follows from it doesn't hide the cause.
    if (!s.error)
        s.error = e;
}

void releaseIcons(prgwindow& w)
{
    for (void* e : w.icons)
        ICNrelease(static_cast<ICNentry*>(e));
    // Emptied after the release, so that a reload followed by the destructor doesn't release an
    // entry twice.
    w.icons.clear();
}


// Places a field (inclusive rectangle in its parent).
void place(fldbasic* f, const qrect& r)
{
    // The rectangle includes its last pixel, hence the + 1: left to left + 72 makes a field 73
    // wide.
    if (f && f->fieldWindow)
        WNDmoveWindow(f->fieldWindow, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, 1);
}

void showMessage(prgwindow& w)
{
    if (!w.messageField)
        return;
    FLDsetText(w.messageField, STRtagOs, w.message.data(), int32_t(w.message.size()), true);
}

// Shows the window once its delay has run out; false while it still waits.
bool tryShow(prgwindow& w)
{
    if (w.shown)
        return true;
    // No timer is set here: the window appears at the first call that tries after the delay has
    // passed. A delay of 0 shows it at the try that ends construct.
    if (int64_t(TIMEticks() - w.openTick) < w.delay)
        return false;
    // Set before the window is shown, because paint leaves out the bar and the icon until it is
    // set.
    w.shown = true;
    if (xwnd* o = w.windowObject) {
        XWNDshow(o, 1);
        XWNDbringToFront(o, 0, 0);
    }
    // The message was only stored while the window waited; this is where it first reaches its
    // field.
    showMessage(w);
    w.invalidateRect(nullptr);
    return true;
}

void layOut(prgwindow& w, bool withCancel, bool withCounter)
{
    // Example with the small icon, Cancel and no counter: the icon ends at 28, the message spans
    // 36 to 236, the button column starts at 244 and the client area is 324 wide. Its height is
    // max(40, 46) + 8 = 54 without a progress bar.
    const int32_t iconEdge = w.sizeKind == 2 || w.sizeKind == 3 ? 60 : 28;
    w.iconArea = qrect{8, 8, iconEdge, iconEdge};
    qrect message{iconEdge + 8, 8, iconEdge + 208, std::max(iconEdge, 40)};
    if (w.messageField)
        place(w.messageField, message);
    int32_t right = message.right + 8;
    if (withCancel || withCounter) {
        const int32_t left = right;
        right = left + 80;
        if (w.counterField) {
            // Counter and button share one column. With both, the counter (13 to 31) stands above
            // the button (38 to 62); one alone sits near the middle of the message's height.
            const qrect r = withCancel ? qrect{left, 13, left + 72, 31} : qrect{left, 23, left + 72, 41};
            place(w.counterField, r);
        }
        if (w.cancelButton) {
            const qrect r = withCounter ? qrect{left, 38, left + 72, 62} : qrect{left, 22, left + 72, 46};
            place(w.cancelButton, r);
        }
    }
    // 62 is the lower edge of a button below a counter, 46 that of a button alone; a taller
    // message, beside a large icon, counts instead when it reaches lower than 46.
    int32_t bottom = std::max(message.bottom, withCancel && withCounter ? 62 : 46) + 8;
    if (w.maximum > 0) {
        w.progressArea = qrect{8, bottom, right - 8, bottom + 14};
        bottom = w.progressArea.bottom + 8;
    } else {
        // An empty area is what PRGdrawProgressBar and redrawArea test for to draw nothing.
        w.progressArea = qrect{};
    }
    if (xwnd* o = w.windowObject) {
        qrect client{0, 0, right, bottom};
        XWNDsetClientRect(o, &client);
        if (w.offScreen) {
            qrect r;
            // Read after the client size is set, so that the move keeps the final outer size,
            // frame included.
            XWNDgetWindowRect(o, r);
            qrect moved{-2000, -2000, -2000 + (r.right - r.left), -2000 + (r.bottom - r.top)};
            XWNDsetRect(o, &moved);
        } else {
            WNDcenterOnWorkArea(o);
        }
    }
}

// Opening's common part: the icon text is parsed (or the default animation taken) first.
prgwindow* construct(fldbasic* owner, bool withCancel, bool withCounter, int textNumber, const strxxx* text,
                     const std::string& spec, libfile* iconLibrary)
{
    FLDCREATE rec;
    rec.kind = PRGwindowKind;
    auto* w = new prgwindow(&rec);
    w->openTick = TIMEticks();
    // Must be set before PRGloadIcons, which looks the icons up in this library.
    w->iconLibrary = iconLibrary;
    PRGspec parsed;
    if (!spec.empty()) {
        const bool ok = PRGparseIconSpec(spec, parsed);
        // Taken over even when parsing failed: the window still opens, with what could be read,
        // and the error goes back to the caller through PRGupdate or PRGcommand.
        w->title = parsed.title;
        w->period = parsed.period;
        w->maximum = parsed.maximum;
        w->delay = parsed.delay;
        w->error = parsed.error;
        // Text without a "/" and a number after it parses well but names no icons: it is all
        // title, and the default animation runs under it.
        if (ok && parsed.hasTitleEnd) {
            PRGloadIcons(*w, PRGiconRange(parsed.first, parsed.last));
        } else {
            // Parsing can fail without an error number of its own, as for "Title/5", which has no
            // comma. The caller must still get one.
            if (!ok && !w->error)
                w->error = PRGerrUnusable;
            PRGloadIcons(*w, PRGdefaultAnimation());
        }
    } else {
        PRGloadIcons(*w, PRGdefaultAnimation());
    }
    xwnd* o = WNDopenDialog(w, w->title.empty() ? PRGtemplatePlain : PRGtemplateTitled);
    if (!o)
        return nullptr;
    state().window = w;
    if (!w->title.empty()) {
        str255 t;
        // At most 255 bytes of the title are handed on.
        t.set(w->title.data(), int(std::min<size_t>(w->title.size(), 255)), STRtagOs);
        XWNDsetTitle(o, t);
    }
    w->messageField = WNDfieldByNumber(w, PRGfieldMessage);
    w->cancelButton = WNDfieldByNumber(w, PRGfieldCancel);
    w->counterField = WNDfieldByNumber(w, PRGfieldCounter);
    if (fldbasic* progress = WNDfieldByNumber(w, PRGfieldProgress))
        FLDshowWindow(progress, false);  // the bar is drawn by the window itself
    if (w->cancelButton) {
        if (withCancel) {
            str255 word;
            LOCgetItem(WNDwordCancel, word, STRtagOs, false);
            // Without a word for Cancel in the locale, the button keeps the text it has.
            if (!word.isEmpty())
                FLDsetText(w->cancelButton, STRtagOs, word.chars(), word.length(), false);
        } else {
            FLDshowWindow(w->cancelButton, false);
            // A hidden field is also forgotten. The rest of the code tests the pointer: layOut
            // places no button, and PRGcancelButton answers null.
            w->cancelButton = nullptr;
        }
    }
    if (w->counterField && !withCounter) {
        FLDshowWindow(w->counterField, false);
        // With the pointer null, PRGupdate leaves the counter alone and still steps the progress.
        w->counterField = nullptr;
    }
    str255 message;
    ERRgetText(textNumber, text, message);
    w->message = textOf(message);
    // The bytes 1 and 2 in front of a message are a mark, not text: they are cut off and the
    // window is laid out beyond the screen's edge.
    if (w->message.size() >= 2 && w->message[0] == 1 && w->message[1] == 2) {
        w->message.erase(0, 2);
        w->offScreen = true;
    }
    // Comes after the icons, the maximum, the fields and the off-screen mark are settled, since
    // the layout depends on all of them.
    layOut(*w, withCancel, withCounter);
    if (owner)
        XWNDsetOwner(o, owner, 0);
    w->enabled = true;
    w->shown = false;
    tryShow(*w);
    return w;
}

}  // namespace

// ---- parsing

bool PRGparseIconSpec(const std::string& spec, PRGspec& out)
{
    // Example: "Copying/100,110;5;200;30" gives the title "Copying", icons 100 to 110, period 5,
    // maximum 200 and delay 30. All but the two icon numbers may be left out.
    out = PRGspec{};
    std::string s = spec;
    // The title ends at the last "/" that a number follows (up to the next ",").
    size_t titleEnd = std::string::npos;
    // Searched from the end, so a title may hold slashes itself: in "Part 1/2/100,110" the last
    // one counts and the title is "Part 1/2". A slash at position 0 ends the search, since p - 1
    // would wrap round and start again from the end.
    for (size_t p = s.rfind('/'); p != std::string::npos; p = p ? s.rfind('/', p - 1) : std::string::npos) {
        size_t comma = s.find(',', p + 1);
        int32_t v = 0;
        if (number(s.substr(p + 1, comma == std::string::npos ? std::string::npos : comma - p - 1), v)) {
            titleEnd = p;
            break;
        }
        if (!p)
            break;
    }
    if (titleEnd == std::string::npos) {
        if (s.empty())
            return false;
        out.title = s;
        return true;
    }
    out.hasTitleEnd = true;
    out.title = s.substr(0, titleEnd);
    s.erase(0, titleEnd + 1);
    // An opening bracket is an error, but reading goes on so that the other values are still
    // filled in. Without one, stray closing brackets are dropped, as they would turn a number into
    // 0.
    if (s.find('[') != std::string::npos)
        setError(out, PRGerrBracket);
    else
        s.erase(std::remove(s.begin(), s.end(), ']'), s.end());
    size_t comma = s.find(',');
    if (comma == std::string::npos)
        return false;
    out.first = numberOr0(s.substr(0, comma));
    s.erase(0, comma + 1);
    size_t semi = s.find(';');
    // With no semicolon, semi is npos and the whole rest is the last icon's number.
    out.last = numberOr0(s.substr(0, semi));
    s = semi == std::string::npos ? std::string() : s.substr(semi + 1);
    // Two forms follow: "period;maximum" with an optional ";delay", or a lone period. An empty
    // period in the first form stays 0, which lets PRGanimate change the icon at each call; in the
    // second it becomes 1.
    if (size_t p = s.find(';'); p != std::string::npos) {
        out.period = numberOr0(s.substr(0, p));
        s.erase(0, p + 1);
        if (size_t q = s.find(';'); !s.empty() && q != std::string::npos) {
            out.delay = numberOr0(s.substr(q + 1));
            s.erase(q);
        }
        out.maximum = std::max(numberOr0(s), 0);
    } else {
        if (!trim(s).empty())
            out.period = numberOr0(s);
        if (out.period <= 0)
            out.period = 1;
    }
    return PRGcheckIconRange(out.first, out.last, out.error);
}

bool PRGcheckIconRange(int32_t first, int32_t last, int& error)
{
    // Widened to 64 bits, since the distance between two far numbers of opposite sign doesn't fit
    // in 32. A distance of exactly PRGmaxIconsApart is still allowed.
    const int found = !first || !last ? PRGerrZeroIcon
                      : std::abs(int64_t(first) - int64_t(last)) > PRGmaxIconsApart ? PRGerrIconsApart
                                                                                      : 0;
    // An error already noted stays, but the result is false all the same.
    if (found && !error)
        error = found;
    return !found;
}

void PRGloadIcons(prgwindow& w, const std::vector<uint32_t>& ids)
{
    // The old icons go first: the window owns one reference for each entry in its list, and the
    // list is filled anew below.
    releaseIcons(w);
    w.iconIds = ids;
    w.currentIcon = 0;
    for (uint32_t id : ids)
        w.icons.push_back(ICNgetIcon(id, 0, w.iconLibrary));
    // The first icon's size kind stands for the whole animation; the layout and the drawing both
    // use it.
    w.sizeKind = ids.empty() ? 0 : ICNsizeKindOfId(ids.front());
}

std::vector<uint32_t> PRGiconRange(int32_t first, int32_t last)
{
    std::vector<uint32_t> ids;
    const int32_t step = last < first ? -1 : 1;
    // Counts down when last is the smaller: 5 and 3 give 5, 4, 3. Both ends are included. The
    // 64-bit counter can step past the largest 32-bit number, and PRGmaxIcons ends a range that is
    // too long.
    for (int64_t id = first; int(ids.size()) < PRGmaxIcons; id += step) {
        ids.push_back(uint32_t(id));
        if (id == last)
            break;
    }
    return ids;
}

std::string PRGanimationSpec(int n)
{
    // The list pairs animation numbers with text numbers: in "1:20,2:21", animation 2 is text 21.
    const std::string list = loadText(PRGanimationsText);
    auto entryText = [&](int wanted) -> std::string {
        for (size_t start = 0; start < list.size();) {
            size_t end = list.find(',', start);
            if (end == std::string::npos)
                end = list.size();
            std::string entry = list.substr(start, end - start);
            size_t colon = entry.find(':');
            int32_t k = 0, t = 0;
            if (colon != std::string::npos && number(entry.substr(0, colon), k) && k == wanted &&
                number(entry.substr(colon + 1), t) && t >= 1) {
                std::string spec = loadText(t);
                // An entry whose text is empty is passed over, and a later one with the same
                // number may still answer.
                if (!spec.empty())
                    return spec;
            }
            start = end + 1;
        }
        return {};
    };
    std::string spec = entryText(n);
    // An unknown animation falls back to number 1; when that is missing too, the result is empty.
    if (spec.empty() && n != 1)
        spec = entryText(1);
    // What stands before the first semicolon isn't part of the icon text: "a;T/1,4;5" gives
    // "T/1,4;5".
    size_t semi = spec.find(';');
    return semi == std::string::npos ? spec : spec.substr(semi + 1);
}

std::vector<uint32_t> PRGdefaultAnimation()
{
    std::string s = PRGanimationSpec(1);
    size_t slash = s.find('/');
    if (slash != std::string::npos)
        s.erase(0, slash + 1);
    size_t comma = s.find(',');
    if (comma == std::string::npos)
        return {};
    const int32_t first = numberOr0(s.substr(0, comma));
    std::string rest = s.substr(comma + 1);
    const int32_t last = numberOr0(rest.substr(0, rest.find(';')));
    // An empty list is a valid answer: the window then opens without an icon, and PRGdrawIcon and
    // PRGanimate do nothing for it.
    if (!first || !last)
        return {};
    // The default animation's range has no limit of its own: the icon list holds 65.
    return PRGiconRange(first, last);
}

int32_t PRGprogressFill(int32_t count, int32_t maximum, int32_t width)
{
    if (maximum <= 0 || width <= 0)
        return 0;
    // Example: 50 of 200 on a width of 101 is 25.25, so 25 pixels. A count above the maximum fills
    // the width, a negative one nothing.
    const double each = double(width) / double(maximum);
    return int32_t(std::min<double>(double(width), std::floor(each * double(std::max(count, 0)))));
}

std::string PRGcounterText(int32_t value)
{
    // The result is nine characters wide for every value: 42 has seven blanks before it, 0 is all
    // blanks, and 1234567890 keeps its last nine digits, "234567890".
    if (!value)
        return std::string(9, ' ');
    std::string digits = std::to_string(value);
    if (digits.size() > 9)
        digits = digits.substr(digits.size() - 9);
    return std::string(9 - digits.size(), ' ') + digits;
}

// ---- the window

prgwindow::prgwindow(const FLDCREATE* record) : fldDialogWindow(record) {}

prgwindow::~prgwindow()
{
    releaseIcons(*this);
    // Covers a window destroyed by some other way than PRGclose, which would leave the shared
    // pointer dangling.
    if (state().window == this) {
        state().window = nullptr;
        state().openedBy = 0;
    }
}

bool prgwindow::paint(os::Win win, WNDpaintStruct& ps)
{
    // The base paints first, so that the bar and the icon lie on top of its background.
    fldDialogWindow::paint(win, ps);
    if (!ps.dc || !shown)
        return true;
    PRGdrawProgressBar(*this, ps.dc);
    PRGdrawIcon(*this, ps.dc);
    return true;
}

void PRGdrawProgressBar(prgwindow& w, os::Dc* dc)
{
    const qrect& a = w.progressArea;
    if (!dc || w.maximum <= 0 || a.right <= a.left)
        return;
    os::Handle frame = os::createSolidBrush(GDIgetRealColor(GDIcolourNumber(16)));
    dc->fillRect(os::Rect{a.left, a.top, a.right, a.bottom}, frame);
    os::deleteObject(frame);
    // One pixel in on each side: what stays of the first fill is the frame.
    const os::Rect inner{a.left + 1, a.top + 1, a.right - 1, a.bottom - 1};
    os::Handle back = os::createSolidBrush(GDIgetRealColor(0x80000033u));
    dc->fillRect(inner, back);
    os::deleteObject(back);
    const int32_t fill = PRGprogressFill(w.progress, w.maximum, inner.right - inner.left);
    // Remembered for redrawBar, which asks for a new drawing only when the length differs from
    // this one.
    w.drawnFill = fill;
    if (fill > 0) {
        os::Handle bar = os::createSolidBrush(GDIgetRealColor(0x8000001fu));
        dc->fillRect(os::Rect{inner.left, inner.top, inner.left + fill, inner.bottom}, bar);
        os::deleteObject(bar);
    }
}

void PRGdrawIcon(prgwindow& w, os::Dc* dc)
{
    if (!dc || w.icons.empty())
        return;
    const ICNentry* e = static_cast<const ICNentry*>(w.icons[size_t(w.currentIcon) % w.icons.size()]);
    ICNdraw(e, dc, w.iconArea, w.sizeKind, 0, false, 0, 0, -1, false);
}

// Empty: clicks on the button are not handled here. PRGcancelButton and PRGcancelHit let callers
// find the button themselves.
void prgwindow::handleChildEvent(fldbasic*, fldevent&, qevent*&) {}

void prgwindow::activate(bool on)
{
    // The base call must come first: PRGclose can destroy this object, so nothing may use it
    // afterwards.
    fldDialogWindow::activate(on);
    // Another window taking the activation ends the working message.
    if (!on && state().window == this && !state().closing)
        PRGclose();
}

// ---- opening and closing

prgwindow* PRGopenWithText(fldbasic* owner, bool withCancel, bool withCounter, int textNumber, const strxxx* text,
                           int animation, bool noTitle, const strxxx* title)
{
    if (!onMain())
        return nullptr;
    // There is one working message at a time: a new one replaces the old.
    PRGclose();
    std::string spec;
    if (animation) {
        spec = PRGanimationSpec(animation);
        if (title && !title->isEmpty()) {
            size_t slash = spec.find('/');
            // Only the title is exchanged: "Wait/100,110;5" with the title "Load" becomes
            // "Load/100,110;5". A text without a slash gets one, so that its icons are still
            // found.
            spec = textOf(*title) + (slash == std::string::npos ? "/" + spec : spec.substr(slash));
        }
        if (noTitle) {
            size_t slash = spec.find('/');
            if (slash != std::string::npos)
                spec.erase(0, slash + 1);
        }
    } else if (title) {
        // Without an animation the title is parsed as a whole icon text, so it can bring its own
        // icons; a plain title gets the default ones.
        spec = textOf(*title);
    }
    return construct(owner, withCancel, withCounter, textNumber, text, spec, nullptr);
}

prgwindow* PRGopenEx(fldbasic* owner, bool withCancel, bool withCounter, int textNumber, const strxxx* text,
                     const strxxx* spec, libfile* iconLibrary)
{
    if (!onMain())
        return nullptr;
    PRGclose();
    return construct(owner, withCancel, withCounter, textNumber, text, spec ? textOf(*spec) : std::string(),
                     iconLibrary);
}

prgwindow* PRGopen(fldbasic* owner, bool withCancel, bool withCounter, int textNumber, const strxxx* text)
{
    return PRGopenEx(owner, withCancel, withCounter, textNumber, text, nullptr, nullptr);
}

bool PRGisActive() { return onMain() && state().window != nullptr; }

prgwindow* PRGwindow() { return state().window; }

void PRGclose()
{
    State& s = state();
    // Harmless to call at any time: with no window, on another thread or during a close it does
    // nothing.
    if (!onMain() || !s.window || s.closing)
        return;
    s.closing = true;
    prgwindow* w = s.window;
    // Cleared before the window goes, so that whatever runs during the close, such as activate or
    // the destructor, no longer finds it as the current one.
    s.window = nullptr;
    s.openedBy = 0;
    // A window object that still exists is closed through its own close; without one, the field is
    // deleted directly.
    if (xwnd* o = w->windowObject; o && XWNDisObject(o))
        XWNDclose(o, 1, 0);
    else
        delete w;
    s.closing = false;
    XWNDredrawAll();
}

void PRGsetText(const strxxx& text)
{
    prgwindow* w = state().window;
    // During the delay the new text is dropped, not kept: the window will first appear with the
    // message it was opened with.
    if (!onMain() || !w || !tryShow(*w))
        return;
    w->message = textOf(text);
    // The new message carries no count, so PRGshowCount must not cut it to an old length.
    w->savedLength = -1;
    showMessage(*w);
}

void PRGsetTextById(int textNumber, const strxxx* text)
{
    str255 message;
    ERRgetText(textNumber, text, message);
    PRGsetText(message);
}

void PRGsetTextAndTitle(int textNumber, const strxxx* text, int titleNumber, const strxxx* title)
{
    prgwindow* w = state().window;
    if (!onMain() || !w || !tryShow(*w))
        return;
    PRGsetTextById(textNumber, text);
    str255 t;
    ERRgetText(titleNumber, title, t);
    const std::string shown = textOf(t);
    if (shown != w->title && w->windowObject) {
        w->title = shown;
        XWNDsetTitle(w->windowObject, t);
    }
}

void PRGshowCount(int32_t a, int32_t b, const strxxx& name)
{
    prgwindow* w = state().window;
    if (!onMain() || !w || !tryShow(*w))
        return;
    bool changed = false;
    // Example: "Reading" with 3, 10 and "file" shows "Reading (file 3/10)" and saves the length 7.
    // The next call cuts back to 7 bytes before adding its own count, so counts don't pile up. A b
    // of 0 just removes the count.
    if (w->savedLength >= 0) {
        w->message.resize(size_t(w->savedLength));
        w->savedLength = -1;
        changed = true;
    }
    if (b != 0) {
        w->savedLength = int32_t(w->message.size());
        w->message += " (" + textOf(name) + " " + std::to_string(a) + "/" + std::to_string(b) + ")";
        changed = true;
    }
    if (changed)
        showMessage(*w);
}

namespace {

// Only the part that changed is drawn again (a pixel more each way: the rectangle may end on its
// last pixel or one past it).
void redrawArea(prgwindow& w, const qrect& area)
{
    if (area.right <= area.left || area.bottom <= area.top)
        return;
    const qrect grown{area.left, area.top, area.right + 1, area.bottom + 1};
    w.invalidateRect(&grown);
}

// The bar is drawn again only when its filled length changes: a long count moves it by a pixel
// every so many steps, and drawing it at each step keeps the display from catching up.
void redrawBar(prgwindow& w)
{
    // Must equal the inner width in PRGdrawProgressBar, or the two fills would differ and cause
    // needless drawing. With 100 pixels and a maximum of 1000, the bar is drawn again every 10
    // steps.
    const int32_t inner = w.progressArea.right - w.progressArea.left - 2;
    // Not drawn yet: the window's first painting draws the whole bar.
    if (w.maximum > 0 && w.drawnFill >= 0 && PRGprogressFill(w.progress, w.maximum, inner) != w.drawnFill)
        redrawArea(w, w.progressArea);
}

}  // namespace

int PRGupdate(int32_t value, bool add, bool step)
{
    prgwindow* w = state().window;
    if (!onMain() || !w)
        return 0;
    // Progress counts even while the window still waits, so the bar is right when it first shows;
    // the counter below does not.
    if (step && w->progress < w->maximum) {
        ++w->progress;
        if (w->shown)
            redrawBar(*w);
    }
    if (!tryShow(*w) || !w->counterField)
        return w->error;
    w->counter = add ? w->counter + value : value;
    const uint32_t now = TIMEticks();
    // The text changes at most once in more than 10 ticks, but the count itself goes on: a skipped
    // value is caught up by a later call. PRGforceUpdate lets the next call through at once.
    if (w->counterShown && !w->forceCounter && now - w->counterTick <= 10)
        return w->error;
    w->counterShown = true;
    w->forceCounter = false;
    w->counterTick = now;
    w->counterText = PRGcounterText(w->counter);
    FLDsetText(w->counterField, STRtagOs, w->counterText.data(), int32_t(w->counterText.size()), true);
    return w->error;
}

void PRGsetMaximum(int32_t maximum)
{
    if (prgwindow* w = state().window)
        w->maximum = std::max(maximum, 0);
}

void PRGanimate()
{
    prgwindow* w = state().window;
    if (!onMain() || !w || !tryShow(*w))
        return;
    // Stands before the icon's period test, so the bar is kept up to date even when no new frame
    // is due.
    redrawBar(*w);
    const uint32_t now = TIMEticks();
    if (w->icons.empty() || int64_t(now - w->lastFrame) < w->period)
        return;
    w->lastFrame = now;
    // Wraps to the first icon after the last: with three icons the order is 0, 1, 2, 0.
    w->currentIcon = (w->currentIcon + 1) % int32_t(w->icons.size());
    ++w->animateCalls;
    redrawArea(*w, w->iconArea);
}

fldbasic* PRGcancelButton()
{
    prgwindow* w = state().window;
    return onMain() && w ? w->cancelButton : nullptr;
}

void PRGforceUpdate()
{
    if (prgwindow* w = state().window; w && onMain())
        w->forceCounter = true;
}

uint32_t PRGopenedBy() { return state().openedBy; }
void PRGsetOpenedBy(uint32_t serial) { state().openedBy = serial; }

bool PRGisWorkingWindow(os::Win win)
{
    prgwindow* w = state().window;
    // True for the window itself and for any window inside it, so its fields count as well.
    return w && w->windowObject && win && (win == w->windowObject->window || os::winIsChild(w->windowObject->window, win));
}

bool PRGcancelHit(os::Point screen)
{
    fldbasic* b = PRGcancelButton();
    if (!b || !b->fieldWindow)
        return false;
    os::Rect r;
    os::winRect(b->fieldWindow, r);
    return r.contains(screen.x, screen.y);
}

int PRGcommand(const strxxx& spec, const strxxx& text, uint32_t options, uint32_t caller)
{
    if (!onMain())
        return 0;
    State& s = state();
    // A further call by the same caller is a step: counter and progress both go up by one. Another
    // caller, or the number 0, closes the window and opens a new one.
    if (s.window && caller && s.openedBy == caller)
        return PRGupdate(1, true, true);
    // Bit 1 of the options asks for the Cancel button and bit 2 for the counter, so 3 gives both.
    prgwindow* w = PRGopenEx(nullptr, (options & 1) != 0, (options & 2) != 0, 0, &text,
                             spec.isEmpty() ? nullptr : &spec, nullptr);
    if (!w)
        return 0;
    // Set after opening, because PRGopenEx closes the window before it, and that resets the serial
    // to 0.
    s.openedBy = caller;
    return w->error;
}

// ---- the lower layers' services

namespace {
// Kept outside the window, so it can still be asked after the window has closed. PRGopenText and
// PRGopenTextNumber reset it; the other ways of opening leave it as it is.
bool cancelPressed = false;
}

bool PRGopenText(const strxxx& text)
{
    // Unlike PRGopen, this never replaces an open window: false leaves the one there in place,
    // with its cancel flag untouched.
    if (!onMain() || state().window)
        return false;
    cancelPressed = false;
    return PRGopen(nullptr, false, false, 0, &text) != nullptr;
}

void PRGopenTextOnly(const strxxx& text) { PRGopenText(text); }

bool PRGopenTextNumber(int textNumber)
{
    if (!onMain() || state().window)
        return false;
    cancelPressed = false;
    return PRGopen(nullptr, false, false, textNumber, nullptr) != nullptr;
}

void PRGadvance(int32_t steps)
{
    prgwindow* w = state().window;
    if (!onMain() || !w || steps <= 0)
        return;
    // Stops at the maximum: 5 steps from 8 of 10 give 10. Without a maximum there is nothing to
    // advance to.
    w->progress = w->maximum > 0 ? std::min(w->maximum, w->progress + steps) : w->progress;
    if (w->shown && w->maximum > 0)
        w->invalidateRect(nullptr);
}

bool PRGshowProgress(unsigned done, unsigned total)
{
    prgwindow* w = state().window;
    // Answers even without a window, so a caller still learns of a cancel noted elsewhere.
    if (!onMain() || !w)
        return !cancelPressed;
    w->maximum = int32_t(std::min<unsigned>(total, 0x7FFFFFFF));
    // More done than the total counts as the total: 12 of 10 shows a full bar.
    w->progress = int32_t(std::min(done, total));
    if (w->shown)
        w->invalidateRect(nullptr);
    return !cancelPressed;
}

void PRGnoteCancelled() { cancelPressed = true; }
bool PRGcancelPressed() { return cancelPressed; }
