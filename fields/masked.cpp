// The masked entry field; see masked.h.
#include "fields/masked.h"

#include <algorithm>

#include "core/errors.h"
#include "core/keys.h"
#include "core/locale.h"
#include "core/queue.h"
#include "core/ticks.h"
#include "fields/attributes.h"
#include "fields/fieldevent.h"
#include "fields/tree.h"
#include "platform/gdifonts.h"
#include "platform/wndpaint.h"
#include "values/displayformat.h"
#include "values/fldval.h"

namespace {

// Width in pixels of the first count bytes of s in the field's font. The count is cut to the
// length of s, so a caller may pass a place past the end; zero or less gives 0 without a
// measurement.
int32_t widthOf(const fldbasic* f, const std::string& s, int32_t count)
{
    count = std::min<int32_t>(count, int32_t(s.size()));
    if (count <= 0)
        return 0;
    qfnt q = FLDfontOf(f);
    return GDItextWidth(s.data(), uint16_t(std::min<int32_t>(count, 65535)), &q);
}

}  // namespace

fldedmsk* FLDasMasked(fldbasic* f) { return FLDisField(f) ? dynamic_cast<fldedmsk*>(f) : nullptr; }

fldedmsk::fldedmsk(const FLDCREATE* record) : flded(record)
{
    kind = FLDkindMasked;
    maxLength = 255;
}

// The text may carry a date part between tildes: "99/99~D~" gives the source "99/99" and the date
// part "D". An empty source takes the mask off and leaves the field's text as it is. A mask that
// does not compile also takes off the one before it, is reported, and answers false.
bool fldedmsk::setMask(const std::string& textIn, bool keepText, std::string* error)
{
    std::string source = textIn, date;
    if (size_t tilde = textIn.find('~'); tilde != std::string::npos) {
        size_t second = textIn.find('~', tilde + 1);
        if (second != std::string::npos) {
            source = textIn.substr(0, tilde);
            date = textIn.substr(tilde + 1, second - tilde - 1);
        } else {
            date = textIn.substr(tilde + 1);
        }
    }
    if (source.empty()) {
        mask.reset();
        maskSource.clear();
        datePart.clear();
        maxLength = 255;
        buildDisplay();
        return true;
    }
    // MASKcompile is told whether the field is numeric, so that option has to be set before the
    // mask is.
    auto m = std::make_unique<inputmask>();
    MASKcompile(*m, str255(int(source.size()), source.data(), STRtagOs), has(EDoNumeric));
    if (!m->valid) {
        // The message names the character at fault.
        str255 t;
        MASKerrorText(*m, t);
        if (error)
            error->assign(t.cstring(STRtagOs), size_t(t.length()));
        mask.reset();
        maskSource.clear();
        ERRreportNoLocation(false, m->error, &t);
        return false;
    }
    mask = std::move(m);
    maskSource = source;
    datePart = date;
    // From here the text holds one character per input of the mask, not the mask's own characters,
    // so the length limit is the count of inputs, at least 1 for a mask without inputs.
    maxLength = std::max(mask->inputs, 1);
    if (justification != 1)
        options |= EDoOverwrite;
    // A '\0' in the text stands for a place not typed yet; a new mask starts with all its places
    // empty. A kept text is padded or cut to the places by fit below.
    if (!keepText)
        putText(std::string(size_t(mask->inputs), '\0'));
    anchor = caret = 0;
    fit(false, true);
    return true;
}

// Puts the parts together again in the form setMask splits, so the result can be given back to it.
std::string fldedmsk::maskText() const
{
    if (!mask)
        return {};
    return datePart.empty() ? maskSource : maskSource + "~" + datePart + "~";
}

// True for a text of no characters as well as for one made only of empty places.
bool fldedmsk::nothingTyped() const
{
    std::string s = str();
    return std::all_of(s.begin(), s.end(), [](char c) { return c == '\0'; });
}

// Brings the text to the place form: exactly one character per input, '\0' where a place is empty.
// With normalise, a numeric text without '\0' is read as a written number first. False when the
// mask refused a character, whose place is then emptied while the others stay.
bool fldedmsk::fit(bool normalise, bool updateDisplay)
{
    if (!mask)
        return true;
    // A field that may be blank keeps its empty text as it is, without padding, and the display is
    // not rebuilt on this path; a caller that needs it new calls buildDisplay itself, as becomeHot
    // does.
    if (blankWhenEmpty && nothingTyped())
        return true;
    std::string s = str();
    const int32_t n = mask->inputs;
    bool inputForm = s.find('\0') != std::string::npos;
    if (normalise && !inputForm && has(EDoNumeric)) {
        // A number's text: its integer part right-aligned before the decimal place, its
        // fraction after it.
        int place = MASKdecimalPlace(*mask);
        int32_t whole = place >= 0 ? MASKinputsBefore(*mask, place) : n;
        size_t dot = s.find(char(LOCchars.decimal));
        std::string integer = s.substr(0, dot), fraction = dot == std::string::npos ? "" : s.substr(dot + 1);
        integer.erase(std::remove(integer.begin(), integer.end(), ' '), integer.end());
        // With 3 inputs before the decimal place and 2 after it, "12.50" becomes '\0', '1', '2',
        // '5', '0': the decimal character is dropped because the mask shows its own. An integer
        // part too long for its places leaves the text unchanged for the cut below.
        if (int32_t(integer.size()) <= whole)
            s = std::string(size_t(whole - int32_t(integer.size())), '\0') + integer + fraction;
    }
    bool valid = true;
    bool right = justification == 1;
    // Right-justified text gains and loses characters on its left. For 4 inputs "12" becomes two
    // empty places and "12" there, else "12" and two empty places; "12345" keeps "2345" there,
    // else "1234".
    if (int32_t(s.size()) < n)
        s = right ? std::string(size_t(n - int32_t(s.size())), '\0') + s : s + std::string(size_t(n - int32_t(s.size())), '\0');
    if (int32_t(s.size()) > n)
        s = right ? s.substr(s.size() - size_t(n)) : s.substr(0, size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        auto c = uint8_t(s[size_t(i)]);
        if (c == 0)
            continue;
        if (!MASKtestChar(*mask, i, c)) {
            s[size_t(i)] = '\0';
            valid = false;
        } else {
            s[size_t(i)] = char(c);
        }
    }
    if (s != str())
        putText(s);
    if (updateDisplay) {
        // The display comes first, because caretRect measures it to place the caret.
        buildDisplay();
        updateCaret();
    }
    return valid;
}

void fldedmsk::setDisplayFormat(int kind, const std::string& text)
{
    // The kind is kept within 0 to 3, as it indexes EDMSKkindTypes. The display is rebuilt only
    // when the field is not being edited, since buildDisplay ignores the format during an edit.
    formatKind = std::clamp(kind, 0, 3);
    displayFormat = text.substr(0, 255);
    if (!canEditNow())
        buildDisplay();
}

// Derives display, the characters that are painted, from the text without changing the text. A
// field not being edited shows its formatted value, if it has a format, no password character and
// no empty place under a mask. Otherwise a mask under edit or with empty places shows its own
// characters around the typed ones. What remains shows the plain text or a run of password
// characters.
void fldedmsk::buildDisplay()
{
    std::string s = str();
    // Zero means the field's own colour; clearing it first keeps a colour from an earlier format
    // from staying on.
    displayColour = 0;
    if (!canEditNow() && !displayFormat.empty() && !passwordChar && (!mask || s.find('\0') == std::string::npos)) {
        // The value itself where the field shows one, else its text read as the kind's type.
        fldval v;
        if (!valueToShow(v, false)) {
            v.setCharData(STRtagOs, s.data(), int32_t(s.size()), 0);
            // A text that does not convert to the kind's type is set again as characters, so the
            // format is still tried on the text itself.
            if (formatKind != FMTkindChar && !s.empty() && !v.conv(FMTtypeFromKind(formatKind), 0))
                v.setCharData(STRtagOs, s.data(), int32_t(s.size()), 0);
        }
        str255 out;
        bool applied = false;
        int32_t colour = 0;
        bool ok = false;
        int places = 0;
        if (formatKind == FMTkindNumber && has(EDoZeroEmpty) && !v.isNull() && v.getNum(places, ok) == 0 && ok) {
            // An empty character text is shown as it is, without the format, but a null value goes
            // to the format even then.
            display.clear();  // zero as empty is never formatted
        } else if (!(formatKind == FMTkindChar && s.empty()) || v.isNull()) {
            FMTformatValue(v, out, str255(int(displayFormat.size()), displayFormat.data(), STRtagOs), formatKind,
                           applied, colour, false);
            out.convertCharset(STRtagOs);
            display = applied ? std::string(out.cstring(STRtagOs), size_t(out.length())) : s;
            displayColour = applied ? colour : 0;
        } else {
            display = s;
        }
    } else if (mask && (canEditNow() || s.find('\0') != std::string::npos)) {
        unsigned char out[512];
        int length = 0;
        if (MASKshowText(*mask, reinterpret_cast<const unsigned char*>(s.data()), int(s.size()), out, length, 255))
            display.assign(reinterpret_cast<const char*>(out), size_t(length));
        else
            display = s;
    } else {
        display = passwordChar ? std::string(s.size(), char(passwordChar)) : s;
    }
    invalidateRect(nullptr);
}

// Under a mask, from and to count inputs, and nothing shifts: deleting empties places and typing
// writes over them, so later characters keep their places.
void fldedmsk::replaceRange(const char* data, int32_t count, int32_t from, int32_t to)
{
    if (!mask) {
        flded::replaceRange(data, count, from, to);
        buildDisplay();
        return;
    }
    if (from > to)
        std::swap(from, to);
    std::string s = str();
    const int32_t n = mask->inputs;
    from = std::clamp<int32_t>(from, 0, n);
    to = std::clamp<int32_t>(to, 0, n);
    if (count <= 0 || !data) {
        // Deleting empties the places.
        for (int32_t i = from; i < to; ++i)
            s[size_t(i)] = '\0';
        putText(s);
        anchor = caret = from;
    } else {
        int32_t at = from;
        for (int32_t i = 0; i < count; ++i) {
            auto c = uint8_t(data[i]);
            // A longer insertion stops at the first character refused or past the last input and
            // keeps those before it. "12x4" at input 0, where input 2 takes no 'x', stores "12"
            // and leaves the caret at 2.
            if (at >= n || !MASKtestChar(*mask, at, c)) {
                SYSbeep();
                break;
            }
            s[size_t(at++)] = char(c);
        }
        putText(s);
        anchor = caret = at;
    }
    fit(false, true);
}

// Moves the characters typed before the caret up against the decimal place and puts the caret on
// the first input of the fraction. With 5 inputs before the decimal place and "12" typed at the
// left, the text becomes three empty places, then "12", and the caret goes to 5. It needs a mask
// with a decimal place, which keyEvent checks before the call.
void fldedmsk::decimalKey()
{
    int place = MASKdecimalPlace(*mask);
    int32_t whole = MASKinputsBefore(*mask, place);
    std::string s = str(), digits;
    for (int32_t i = 0; i < std::min(caret, whole); ++i)
        if (s[size_t(i)] != '\0')
            digits += s[size_t(i)];
    if (int32_t(digits.size()) > whole) {
        SYSbeep();
        return;
    }
    std::string next = std::string(size_t(whole - int32_t(digits.size())), '\0') + digits + s.substr(size_t(whole));
    for (int32_t i = 0; i < whole; ++i) {
        auto c = uint8_t(next[size_t(i)]);
        // Each input has its own test, so a character accepted at its old place is tested again at
        // the new one. This runs before putText, so a refusal leaves the text untouched.
        if (c && !MASKtestChar(*mask, i, c)) {
            SYSbeep();
            return;
        }
    }
    putText(next);
    // Overwriting is turned on here even for a right-justified field, where becomeHot had turned
    // it off.
    options |= EDoOverwrite;
    anchor = caret = whole;
    fit(false, true);
}

// Turns the place form into the text handed on when the focus leaves. It answers false, with the
// text unchanged, when a mask that is not numeric still has an empty place.
bool fldedmsk::complete()
{
    if (!mask)
        return true;
    std::string s = str();
    if (blankWhenEmpty && nothingTyped()) {
        putText("");
        return true;
    }
    // A number is not refused for empty places: leading ones are dropped, and those further in or
    // in the fraction become '0'. With 3 inputs before the decimal place and 2 after, '\0', '1',
    // '2', '5', '\0' becomes "12.50", with the locale's decimal character.
    if (has(EDoNumeric)) {
        int place = MASKdecimalPlace(*mask);
        int32_t whole = place >= 0 ? MASKinputsBefore(*mask, place) : mask->inputs;
        std::string integer = s.substr(0, size_t(whole)), fraction = s.substr(size_t(whole));
        size_t lead = 0;
        while (lead < integer.size() && integer[lead] == '\0')
            ++lead;
        integer = integer.substr(lead);
        for (char& c : integer)
            if (c == '\0')
                c = '0';
        for (char& c : fraction)
            if (c == '\0')
                c = '0';
        putText(place >= 0 ? integer + char(LOCchars.decimal) + fraction : integer);
        return true;
    }
    if (s.find('\0') != std::string::npos)
        return false;
    // With this set in the mask, the text handed on is the display, including the mask's own
    // characters, so the display is rebuilt just before it is copied.
    if (mask->caret) {
        buildDisplay();
        putText(display);
    }
    return true;
}

// As the focus leaves, the text is completed before the base class passes the event on. An
// incomplete text beeps and answers with the empty event, without the base class being called.
bool fldedmsk::sendEventToOwner(fldevent& event, qevent*& result)
{
    if (event.code == FLDevForward && mask) {
        std::string before = str();
        // While this is set, redraw and refreshData do not fit the text, which would force the
        // completed text back into places in the middle of the write-back.
        leaving = true;
        if (!complete()) {
            leaving = false;
            SYSbeep();
            result = &EVTemptyEvent;
            return true;
        }
        bool done = flded::sendEventToOwner(event, result);
        leaving = false;
        if (result == &EVTemptyEvent) {
            putText(before);  // the write-back refused: the places are typed on
            fit(false, true);
        }
        return done;
    }
    return flded::sendEventToOwner(event, result);
}

bool fldedmsk::convertInput(fldval& value, int32_t type, int subtype)
{
    // A text of nothing but empty places means an empty value of the asked type, not a string of
    // '\0' characters.
    if (mask && nothingTyped()) {
        value.setEmpty(type, subtype);
        return true;
    }
    return flded::convertInput(value, type, subtype);
}

void fldedmsk::refreshData(bool reset)
{
    flded::refreshData(reset);
    // Set after the base class's refresh, so that the mask's count of inputs is the limit that
    // holds from here on.
    maxLength = mask ? std::max(mask->inputs, 1) : 255;
    if (canEditNow() && !leaving)
        fit(true, true);
    else
        buildDisplay();
}

void fldedmsk::becomeHot()
{
    flded::becomeHot();
    bool was = has(EDoOverwrite);
    fit(true, true);
    if (mask) {
        if (justification == 1)
            options &= ~uint32_t(EDoOverwrite);
        else
            options |= EDoOverwrite;
    }
    // The caret is a block as wide as a character when overwriting and one pixel wide otherwise,
    // so a change of mode needs a new caret.
    if (was != has(EDoOverwrite))
        updateCaret();
    buildDisplay();  // the typed characters, not the formatted value
}

void fldedmsk::loseHot()
{
    flded::loseHot();
    buildDisplay();
}

void fldedmsk::redraw(bool reset)
{
    // fit would read a completed "12.50" as place characters, not as a number, and so cut or empty
    // some of them.
    if (!leaving)
        fit(false, true);
    flded::redraw(reset);
}

bool fldedmsk::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (mask && canEditNow() && message == FLDmKeyDown && key.isCharacter() && !key.isCtrl() &&
        uint8_t(key.getChar()) == LOCchars.decimal && has(EDoNumeric) && MASKdecimalPlace(*mask) >= 0) {
        decimalKey();
        return true;
    }
    return flded::keyEvent(win, message, key, flag);
}

namespace {

// Turns an input's index into its place in the display. With inputs at places 0, 1, 3 and 4, input
// 2 gives place 3, and the caret after the last input, 4, gives place 5. A mask without inputs
// gives 0, so the last line does not ask for input -1.
int32_t placeOf(const inputmask& m, int32_t input)
{
    if (m.inputs == 0)
        return 0;
    if (input < m.inputs)
        return MASKplaceOfInput(m, input);
    return MASKplaceOfInput(m, m.inputs - 1) + 1;
}

}  // namespace

// The reverse way of caretRect: the point gives a place in the display, and the inputs before that
// place give the position. With inputs at places 0, 1, 3 and 4, a point on the mask's own
// character at place 2 gives input 2, the next one to type.
bool fldedmsk::positionFromPoint(qpoint p, int32_t& out)
{
    if (!mask)
        return flded::positionFromPoint(p, out);
    int32_t w = widthOf(this, display, int32_t(display.size()));
    int32_t place = positionFromX(display.data(), int32_t(display.size()), p.x - textOrigin(false, w));
    out = MASKinputsBefore(*mask, place);
    return true;
}

void fldedmsk::caretRect(qrect& out)
{
    if (!mask) {
        flded::caretRect(out);
        return;
    }
    int32_t place = placeOf(*mask, caret);
    int32_t w = widthOf(this, display, int32_t(display.size()));
    int32_t x = textOrigin(false, w) + widthOf(this, display, place);
    qrect client;
    WNDgetClientRect(FLDgetHwnd(this), &client);
    qfnt q = FLDfontOf(this);
    // When overwriting, the caret covers the character at its place; past the end of the display
    // it is one pixel wide. The rectangle includes its right and bottom edges, hence the - 1 in
    // both.
    int32_t cw = has(EDoOverwrite) && place < int32_t(display.size())
                     ? std::max<int32_t>(1, widthOf(this, display.substr(size_t(place), 1), 1))
                     : 1;
    out = qrect{x, client.top + inset, x + cw - 1, client.top + inset + GDIfontHeight(&q) - 1};
}

bool fldedmsk::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    eraseForPaint(win, ps.dc);
    if (inDesign())
        return true;
    qrect client;
    WNDgetClientRect(win, &client);
    int32_t w = widthOf(this, display, int32_t(display.size()));
    qrect r{textOrigin(false, w), client.top + inset, client.right - inset, client.bottom - inset};
    // The selection counts inputs while the run is drawn from the display, so under a mask both
    // ends are translated to places.
    int32_t from = mask ? placeOf(*mask, selStart()) : selStart();
    int32_t to = mask ? placeOf(*mask, selEnd()) : selEnd();
    // The format's colour stands in textSpec only while the text is drawn; the field's own is put
    // back afterwards, so a later paint or reader does not find the format's.
    uint32_t own = textSpec.colour;
    if (displayColour)
        textSpec.colour = uint32_t(displayColour);
    drawTextRun(ps.dc, r, display.data(), int32_t(display.size()), from, to);
    textSpec.colour = own;
    return true;
}

// ---- the properties of the masked field

namespace {

std::string textOfValue(fldval* value)
{
    if (!value)
        return {};
    str255 t;
    value->getChar(t);
    t.convertCharset(STRtagOs);
    return std::string(t.cstring(STRtagOs), size_t(t.length()));
}

void setText(fldval& result, const std::string& text) { result.setCharData(STRtagOs, text.data(), int32_t(text.size()), 0); }

void setYes(fldval& result, bool on) { result.setBool(on ? fvbYes : fvbNo, 0); }

}  // namespace

// An empty format and a date format are accepted without a test; the other known kinds are
// accepted when their parser reports no error, and an unknown kind is refused.
bool FLDisDisplayFormat(int kind, const std::string& text)
{
    if (text.empty() || kind == FMTkindDate)
        return true;
    str255 f(int(text.size()), text.data(), STRtagOs);
    switch (kind) {
    case FMTkindNumber: return FMTnumberFormat(f).error() == 0;
    case FMTkindBool: return FMTboolFormat(f).error() == 0;
    case FMTkindChar: return FMTcharFormat(f).error() == 0;
    default: return false;
    }
}

// The return value tells whether the property and operation were handled here; whether an assigned
// value was accepted is in result. A refused format is thus handled, answers no, and leaves the
// old format in place.
bool FLDmaskedAttribute(fldedmsk* f, int id, int op, fldval* value, fldval& result)
{
    if (id != EDMSKpropFormat && id != EDMSKpropMask && id != EDMSKpropFormatKind && id != EDMSKpropBlank)
        return false;
    if (op == FLDopCanAssign) {
        setYes(result, true);
        return true;
    }
    if (op == FLDopGet) {
        switch (id) {
        case EDMSKpropFormat: setText(result, f->displayFormat); break;
        case EDMSKpropMask: setText(result, f->maskText()); break;
        case EDMSKpropFormatKind: result.setLong(EDMSKkindTypes[std::clamp(f->formatKind, 0, 3)]); break;
        default: setYes(result, f->blankWhenEmpty); break;
        }
        return true;
    }
    if (op != FLDopAssign || !value)
        return false;
    bool done = true;
    switch (id) {
    case EDMSKpropFormat: {
        std::string text = textOfValue(value);
        done = text.size() <= 255 && FLDisDisplayFormat(f->formatKind, text);
        if (done)
            f->setDisplayFormat(f->formatKind, text);
        break;
    }
    case EDMSKpropMask: {
        // Assigning a mask does not keep the typed text: with a mask that compiles, the places
        // start empty.
        done = f->setMask(textOfValue(value), false);
        f->setSelection(0, 0);
        f->fit(false, true);
        break;
    }
    case EDMSKpropFormatKind: {
        bool ok = false;
        int32_t type = value->getLongConv(ok);
        const int32_t* at = std::find(std::begin(EDMSKkindTypes), std::end(EDMSKkindTypes), type);
        done = ok && at != std::end(EDMSKkindTypes);
        if (done) {
            // The kind is the position of the given type in EDMSKkindTypes, the same table the get
            // operation reads, so the two convert both ways.
            int kind = int(at - std::begin(EDMSKkindTypes));
            // In design a format of another kind is dropped: it would not read as this one.
            f->setDisplayFormat(kind, kind == f->formatKind || !f->inDesign() ? f->displayFormat : std::string());
        }
        break;
    }
    default: {
        bool ok = false;
        f->blankWhenEmpty = value->getLongConv(ok) != 0;
        break;
    }
    }
    f->invalidateRect(nullptr);
    setYes(result, done);
    return true;
}
