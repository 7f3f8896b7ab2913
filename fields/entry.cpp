// The entry field: editing, keys, mouse, clipboard, undo, painting and dropped text; see entry.h.
#include "fields/entry.h"

#include <algorithm>
#include <cstring>

#include "core/clipboard.h"
#include "core/dde.h"
#include "core/errors.h"
#include "core/keys.h"
#include "core/locale.h"
#include "core/texts.h"
#include "core/ticks.h"
#include "datafile/dmforwards.h"
#include "fields/contextmenu.h"
#include "fields/drag.h"
#include "fields/fieldevent.h"
#include "fields/paint.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "os/caret.h"
#include "os/scrollbar.h"
#include "os/window.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "platform/shell.h"
#include "platform/wndpaint.h"
#include "values/fldval.h"

namespace {

// The width scroll range of a field with a horizontal bar, in pixels.
constexpr int32_t scrollPixels = 30000;
// The longest run GDI draws or measures at once.
constexpr int32_t runLimit = 65535;
// The system colours of the usual window and text, and of a disabled field's face and text.
constexpr uint32_t usualWindow = 0x80000005u, usualText = 0x80000008u, disabledWindow = 0x8000000Fu,
                   disabledText = 0x80000011u;

// low is tested first, so it wins if the limits ever cross. Text positions run from 0 to the
// length, and the position equal to the length, behind the last character, is valid.
int32_t clampTo(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

// After a copy the field's data item is offered as a link to other programs: beside the copied
// text, or alone when nothing was selected. A field that shows no data item offers none.
void offerLink(const FVALREF& ref, bool besideCopied)
{
    // Runs after the copy and needs the name in the system's character set; an item whose name
    // comes out empty is not offered.
    if (ref.isNull())
        return;
    fldval name;
    DMgetRefValue(ref, 1, name);
    str255 text;
    name.getChar(text);
    text.convertCharset(STRtagOs);
    if (text.length())
        DDElinkCommand(besideCopied ? DDElinkCopy : DDElinkCopyReplacing,
                       std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length())), false);
}

qfnt measuringFont(const fldbasic* f)
{
    qfnt q = FLDfontOf(f);
    return q;
}

int32_t widthOf(const fldbasic* f, const char* data, int32_t count)
{
    if (count <= 0)
        return 0;
    qfnt q = measuringFont(f);
    // The count is passed in 16 bits, so longer text is measured up to runLimit; without the cap
    // 65536 would wrap to 0.
    return GDItextWidth(data, uint16_t(std::min(count, runLimit)), &q);
}

unsigned char upperOf(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return uint8_t(c - 32);
    // Windows-1252 letters with their capitals 32 below (but not the division sign).
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return uint8_t(c - 32);
    return c;
}

}  // namespace

// ---- words

bool EDisWordBreak(unsigned char ch)
{
    // The system's word-break set: spaces and punctuation that end a word, and the tab.
    static const char breaks[] = " \t\r\n.,;:!?\"'()[]{}<>/\\|+-*=&%$#@^~`";
    // The underscore is not in the set, so "a_b" counts as one word. strchr also finds the closing
    // zero of the string; the test for 0 states that result openly.
    return ch == 0 || std::strchr(breaks, ch) != nullptr;
}

int32_t EDwordStartBefore(const std::string& t, int32_t p)
{
    // Steps back over breaks first and then over the word before them. In "one two", position 7
    // goes to 4, and position 4 skips the space and goes to 0.
    p = clampTo(p, 0, int32_t(t.size()));
    while (p > 0 && EDisWordBreak(uint8_t(t[size_t(p - 1)])))
        --p;
    while (p > 0 && !EDisWordBreak(uint8_t(t[size_t(p - 1)])))
        --p;
    return p;
}

int32_t EDwordEndAfter(const std::string& t, int32_t p)
{
    // The mirror of EDwordStartBefore: it stops at the end of a word, not at the start of the
    // next. In "one two", position 3 skips the space and ends at 7.
    int32_t n = int32_t(t.size());
    p = clampTo(p, 0, n);
    while (p < n && EDisWordBreak(uint8_t(t[size_t(p)])))
        ++p;
    while (p < n && !EDisWordBreak(uint8_t(t[size_t(p)])))
        ++p;
    return p;
}

std::string EDcleanPastedText(const std::string& in, bool keepControls)
{
    // Characters are replaced and not removed, so the length stays the same. With keepControls
    // just the escape that starts a style mark is blanked; without it the control characters other
    // than tab and carriage return are.
    std::string out = in;
    for (char& c : out) {
        auto u = uint8_t(c);
        if (keepControls) {
            if (u == 27)
                c = ' ';
        } else if (u != '\t' && u != '\r' && u < 32) {
            c = ' ';
        }
    }
    return out;
}

// dynamic_cast has to read the object, so FLDisField is asked about the pointer first.
flded* FLDasEntry(fldbasic* f) { return FLDisField(f) ? dynamic_cast<flded*>(f) : nullptr; }

// ---- construction

flded::flded(const FLDCREATE* record) : fldbasic(record)
{
    // A record that names a more specific kind keeps it; an entry is assumed when the record is
    // missing or names none or the plain one.
    if (!record || record->kind == 0 || record->kind == FLDkindPlain)
        kind = FLDkindEntry;
    if (record && record->border.kind != 0)
        inset = 1;
}

flded::~flded()
{
    // The system has one caret for the thread's windows. It is destroyed only when this field's
    // window owns it, or another field would lose its caret.
    if (hasWindow() && os::caretOwner() == FLDgetHwnd(this))
        WNDdestroyCaret();
}

void flded::setDefaults()
{
    fldbasic::setDefaults();
    textSpec.style = 0;
    textSpec.colour = FLDcolourText;
    foreground = FLDcolourText;
    background = FLDcolourWindow;
    pattern = 0;
    justification = 0;
}

void flded::createWindow(FLDCREATE& record)
{
    // A second call on a field that already has a window leaves its selection and scroll position
    // alone.
    if (hasWindow())
        return;
    anchor = caret = 0;
    if (record.border.kind != 0)
        inset = 1;
    fldbasic::createWindow(record);
    // Comes before resetScrollRange, because it sets the scroll units from the font and the range
    // is counted in those units.
    fontChanged();
    resetScrollRange();
}

// Limits later insertions; a text that is already longer is not shortened.
void flded::setMaxLength(int32_t n) { maxLength = clampTo(n, 1, EDmaxLength); }

std::string flded::str() const
{
    return text.hasData() ? std::string(reinterpret_cast<const char*>(text.data()), size_t(text.length()))
                          : std::string();
}

void flded::putText(const std::string& s)
{
    // The new text is built in a handle of its own and moved in when complete. Changes to the text
    // by deleteChars, insertChars and undo all pass through here.
    handle fresh;
    if (!fresh.setSize(int32_t(s.size()) + 100))
        ERRoutOfMemory("FLDED", __LINE__);
    if (!s.empty())
        std::memcpy(fresh.data(), s.data(), s.size());
    fresh.setLength(int32_t(s.size()));
    text = std::move(fresh);
    int32_t n = int32_t(s.size());
    // Shorter text may leave the selection beyond its end. Both ends are brought back here, so
    // code that runs after putText can index with them.
    anchor = clampTo(anchor, 0, n);
    caret = clampTo(caret, 0, n);
}

std::string flded::displayed() const
{
    if (!passwordChar)
        return str();
    // Shown as many password characters as the text has; the text itself stays whole.
    return std::string(size_t(length()), char(passwordChar));
}

bool flded::canEditNow() const
{
    // Answers whether the keyboard belongs to this field, not whether it is enabled; callers test
    // FLDisDisabled themselves.
    if (stateFlags & FLDsHot)
        return true;
    // Under the never-shown frame of server mode no field is hot, yet the keys that methods queue
    // go to the focus field as typed keys would.
    const bool server = APPserverMode();
    if (server && FLDglobals().focus == this)
        return true;
    // The entry of a combo box edits while its box is hot, or is the focus field in server mode.
    return parent && (parent->kind == FLDkindCombo || parent->kind == 1084 || parent->kind == 1085) &&
           ((parent->stateFlags & FLDsHot) || (server && FLDglobals().focus == parent));
}

bool flded::numericAccepts(unsigned char ch) const
{
    if (!has(EDoNumeric))
        return true;
    // Judges a single character, not whether the whole text reads as a number. Control characters
    // pass so that editing keys are not refused.
    if (ch < 32 || (ch >= '0' && ch <= '9') || ch == ' ')
        return true;
    if (ch == '-' && has(EDoMinus))
        return true;
    // The decimal sign is the one of the current locale, so a comma is accepted where the locale
    // uses it.
    if (ch == LOCchars.decimal && has(EDoDecimals))
        return true;
    if ((ch == 'e' || ch == 'E') && has(EDoExponent))
        return true;
    return false;
}

// ---- the symbol password font

void flded::useSymbolFont(bool on)
{
    // Makes a repeated call harmless: a second switch-on would otherwise store the Symbol font in
    // savedSpec, and the real one could not be restored.
    if (on == has(EDoSymbolFont))
        return;
    if (on) {
        savedSpec = textSpec;
        qfnt q = FLDfontOf(this);
        GDIsetFontName(&q, "Symbol", 6);
        textSpec.font = q.number;
        // Sizes below 12 are raised: 9 becomes 12, while 14 stays.
        textSpec.size = std::max<uint16_t>(q.size, 12);
        passwordChar = EDsymbolBullet;
        options |= EDoSymbolFont;
    } else {
        textSpec = savedSpec;
        passwordChar = '*';
        options &= ~uint32_t(EDoSymbolFont);
    }
    fontChanged();
    invalidateRect(nullptr);
}

void flded::passwordChanged()
{
    // Any other password character was chosen on purpose and keeps the field's font. After the
    // switch passwordChar is no longer '*', so calling this again changes nothing.
    if (passwordChar == '*' && FLDglobals().visualStyles)
        useSymbolFont(true);
}

// ---- the added operations

void flded::invalidateRange(int32_t, int32_t) { invalidateRect(nullptr); }

int32_t flded::textWidth()
{
    std::string shown = displayed();
    return widthOf(this, shown.data(), int32_t(shown.size()));
}

int32_t flded::textOrigin(bool, int32_t width)
{
    qrect client;
    WNDgetClientRect(FLDgetHwnd(this), &client);
    // The result is the x of the first character after scrolling. In a client area from 0 to 99
    // with inset 1, a text 40 wide starts at 2 when left-aligned, at 58 when right-aligned and at
    // 30 when centred.
    int32_t x = client.left + inset + 1;
    bool right = justification == 1 || has(EDoRightToLeft);
    if (right)
        x = client.right - inset - width;
    else if (justification == 2)
        x = client.left + (client.right - client.left + 1 - width) / 2;
    // Scrolling counts in units of hUnit pixels; a unit of 0 is taken as 1, as in the other places
    // that use it.
    return x - hScroll * std::max<int32_t>(hUnit, 1);
}

int32_t flded::positionFromX(const char* data, int32_t count, int32_t x)
{
    if (count <= 0)
        return 0;
    // Bisection over the positions: the point against the middle of each character.
    int32_t low = 0, high = count;
    while (low < high) {
        // With three characters 10 wide, x = 14 is first held against 20 - 5 = 15 and goes left,
        // then against 5 and goes right, giving position 1; x = 16 gives 2. A point left of the
        // text gives 0 and one right of it gives count.
        int32_t mid = (low + high) / 2;
        int32_t upTo = widthOf(this, data, mid + 1);
        int32_t own = widthOf(this, data + mid, 1);
        if (x >= upTo - own / 2)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

bool flded::positionFromPoint(qpoint p, int32_t& out)
{
    std::string shown = displayed();
    int32_t w = widthOf(this, shown.data(), int32_t(shown.size()));
    // The origin already includes the scroll offset, so the point can be compared in window
    // coordinates. The answer lies between 0 and the length, also for points outside the text.
    int32_t x0 = textOrigin(false, w);
    out = positionFromX(shown.data(), int32_t(shown.size()), p.x - x0);
    return true;
}

void flded::caretRect(qrect& out)
{
    std::string shown = displayed();
    int32_t w = widthOf(this, shown.data(), int32_t(shown.size()));
    int32_t x = textOrigin(has(EDoOverwrite), w) + widthOf(this, shown.data(), caret);
    qrect client;
    WNDgetClientRect(FLDgetHwnd(this), &client);
    qfnt q = measuringFont(this);
    int32_t h = GDIfontHeight(&q);
    int32_t cw = 1;
    // In overwrite mode the caret covers the character it would replace; behind the last character
    // there is none, and it is one pixel wide again.
    if (has(EDoOverwrite) && caret < int32_t(shown.size()))
        cw = std::max<int32_t>(1, widthOf(this, shown.data() + caret, 1));
    // Both edges are inside the rectangle: x = 20 with a width of 8 gives 20 to 27. updateCaret
    // adds the 1 back when it creates the caret.
    out = qrect{x, client.top + inset + textTop, x + cw - 1, client.top + inset + textTop + h - 1};
}

void flded::deleteChars(int32_t from, int32_t to)
{
    std::string s = str();
    int32_t n = int32_t(s.size());
    from = clampTo(from, 0, n);
    // to is the last character deleted, not the one after it. The lower limit of -1 lets an empty
    // text end up with to below from, so that nothing is erased.
    to = clampTo(to, -1, n - 1);
    if (to < from)
        return;
    s.erase(size_t(from), size_t(to - from + 1));
    putText(s);
    // n is still the length before the deletion, so the area the removed characters filled is
    // redrawn too.
    invalidateRange(from, n);
}

void flded::insertChars(int32_t at, const char* data, int32_t count)
{
    if (count <= 0)
        return;
    std::string s = str();
    // Neither moves the caret nor checks the limits of the field; replaceRange does both and is
    // the way for user input.
    at = clampTo(at, 0, int32_t(s.size()));
    s.insert(size_t(at), data, size_t(count));
    putText(s);
    invalidateRange(at, int32_t(s.size()));
}

void flded::replaceRange(const char* data, int32_t count, int32_t from, int32_t to)
{
    bool beep = false, moveOn = false;
    if (from > to)
        std::swap(from, to);
    from = clampTo(from, 0, length());
    to = clampTo(to, 0, length());
    // The old range goes first, so that its characters count as free room below. It is given as a
    // half-open range, while deleteChars wants its last character, hence to - 1.
    if (from != to)
        deleteChars(from, to - 1);
    // data is read after the deletion has replaced the text's handle, so it must not point into
    // the field's own text.
    std::string insert(data ? data : "", size_t(std::max(count, 0)));
    if (!insert.empty()) {
        // With maxLength 10 and 7 characters left after the deletion, "abcde" is cut to "abc" and
        // the user hears a beep; what fits is still inserted.
        int32_t room = maxLength - length();
        if (int32_t(insert.size()) > room) {
            insert.resize(size_t(std::max(room, 0)));
            beep = true;
        }
        if (has(EDoLimitWidth) && !has(EDoHScroll) && hasWindow()) {
            qrect client;
            WNDgetClientRect(FLDgetHwnd(this), &client);
            // The inclusive client width less both insets and one pixel: 0 to 99 with inset 1
            // leaves 97. A password field is measured by its password characters, because those
            // are what has to fit.
            int32_t fits = client.right - client.left + 1 - 2 * inset - 1;
            std::string shownNow = displayed();
            int32_t have = widthOf(this, shownNow.data(), int32_t(shownNow.size()));
            while (!insert.empty()) {
                std::string add = passwordChar ? std::string(insert.size(), char(passwordChar)) : insert;
                if (have + widthOf(this, add.data(), int32_t(add.size())) <= fits)
                    break;
                // Takes characters off the end until the rest fits; this may leave nothing to
                // insert.
                insert.pop_back();
                beep = true;
            }
        }
        // With autoTab 5 and a text of 3, "abc" is cut to "ab" and the field is left. There is no
        // beep, since filling the field is the expected end of typing.
        if (autoTab > 0 && length() + int32_t(insert.size()) >= autoTab) {
            insert.resize(size_t(std::max(autoTab - length(), 0)));
            moveOn = true;
        }
        if (has(EDoUpperCase))
            for (char& c : insert)
                c = char(upperOf(uint8_t(c)));
        insertChars(from, insert.data(), int32_t(insert.size()));
    }
    // The caret goes behind the inserted text, or stays at the start of the range when noAdvance_
    // is set.
    int32_t at = noAdvance_ ? from : from + int32_t(insert.size());
    anchor = caret = at;
    if (beep)
        SYSbeep();
    // Needs the new anchor and caret, and brings them into view before the move to the next field
    // is posted.
    updateCaret();
    if (moveOn) {
        // The next field takes the focus, as Ctrl+Tab moves it.
        qkey tab = qkey::qkeyVirtual(VCHtab, false, false, true);
        EVpostFieldEvent(FLDevTab, this, nullptr, &tab, 0, true, nullptr, 0, false);
    }
}

void flded::typeChar(uint32_t ch)
{
    int32_t start = selStart(), end = selEnd();
    if (!FLDisDisabled(this) && ch != 8 && ch != 5 && !numericAccepts(uint8_t(ch))) {
        SYSbeep();
        return;
    }
    // 8 deletes backwards and 5 forwards. A selection is deleted as a whole by either; without
    // one, 8 at the start and 5 at the end change nothing.
    if (ch == 8 || ch == 5) {
        noAdvance_ = true;
        if (start != end)
            replaceRange(nullptr, 0, start, end);
        else if (ch == 5 && end < length())
            replaceRange(nullptr, 0, end, end + 1);
        else if (ch == 8 && start > 0)
            replaceRange(nullptr, 0, start - 1, start);
        noAdvance_ = false;
        return;
    }
    char c = char(ch);
    // Overwriting is done by widening the empty selection over the next character. At the end of
    // the text there is nothing to replace, and a real selection is replaced as it is.
    if (has(EDoOverwrite) && start == end && start < length())
        end = start + 1;
    replaceRange(&c, 1, start, end);
}

void flded::setSelection(int32_t a, int32_t c)
{
    // a is the fixed end and c the moving one, so a may lie behind c; selStart and selEnd give the
    // ordered pair.
    int32_t n = length();
    a = clampTo(a, 0, n);
    c = clampTo(c, 0, n);
    if (a != anchor || c != caret) {
        anchor = a;
        caret = c;
        invalidateRange(0, n);
    }
    // Runs even when nothing changed, because it also scrolls the caret back into view.
    updateCaret();
}

void flded::scrollToPosition(int32_t, int32_t c, bool)
{
    if (!has(EDoHScroll) || !hasWindow())
        return;
    std::string shown = displayed();
    int32_t w = widthOf(this, shown.data(), int32_t(shown.size()));
    // The origin contains the present scroll, so x is where the position lies in the window now,
    // and the tests below measure how far it is outside.
    int32_t x = textOrigin(false, w) + widthOf(this, shown.data(), c);
    qrect client;
    WNDgetClientRect(FLDgetHwnd(this), &client);
    int32_t unit = std::max<int32_t>(hUnit, 1);
    int32_t was = hScroll;
    // Whole units are scrolled, plus one so that the position ends up inside. With hUnit 10 and a
    // right limit of 98, x = 113 is 15 too far and scrolls 15 / 10 + 1 = 2 units.
    if (x < client.left + inset)
        hScroll -= (client.left + inset - x) / unit + 1;
    else if (x > client.right - inset)
        hScroll += (x - (client.right - inset)) / unit + 1;
    hScroll = std::max(hScroll, 0);
    if (hScroll != was) {
        invalidateRect(nullptr);
        os::scrollSetPos(FLDgetHwnd(this), os::bar::horz, hScroll, true);
    }
}

void flded::updateCaret()
{
    // The clamping is done even without a window, so the selection fits the text before a window
    // exists.
    anchor = clampTo(anchor, 0, length());
    caret = clampTo(caret, 0, length());
    if (!hasWindow())
        return;
    os::Win w = FLDgetHwnd(this);
    // Scrolling comes before caretRect, which places the caret by the scroll position.
    scrollToPosition(anchor, caret, caret < anchor);
    // The caret shows for an empty selection in an enabled field that has the keyboard. In other
    // cases it is taken away, provided it is this window's.
    if (anchor != caret || !canEditNow() || FLDisDisabled(this)) {
        if (os::caretOwner() == w)
            WNDdestroyCaret();
        return;
    }
    qrect r;
    caretRect(r);
    WNDcreateCaret(w, r.right - r.left + 1, r.bottom - r.top + 1);
    qpoint p{r.left, r.top};
    WNDsetCaretPos(&p);
    WNDshowCaret();
}

void flded::saveUndo()
{
    // One step is kept, and it has to be taken before the text changes; callers save first and
    // then edit.
    undoText = str();
    undoAnchor = anchor;
    undoCaret = caret;
    undoScroll = hScroll;
    hasUndo = true;
}

void flded::undo()
{
    if (!hasUndo)
        return;
    std::string now = str();
    // Read before putText, which clamps anchor and caret to the restored text and would spoil the
    // values kept for the way back.
    int32_t a = anchor, c = caret, s = hScroll;
    putText(undoText);
    // The present text takes the place of the saved one, so a second undo brings back what the
    // first one took away.
    undoText = std::move(now);
    hScroll = undoScroll;
    anchor = clampTo(undoAnchor, 0, length());
    caret = clampTo(undoCaret, 0, length());
    undoAnchor = a;
    undoCaret = c;
    undoScroll = s;
    invalidateRect(nullptr);
    updateCaret();
}

void flded::drawTextRun(os::Dc* dc, const qrect& r, const char* data, int32_t count, int32_t from, int32_t to)
{
    count = std::min(count, runLimit);
    qfnt q = measuringFont(this);
    os::Handle font = GDIcreateFont(&q, q.style);
    os::Handle old = dc->selectObject(font);
    dc->setBkMode(os::BkTransparent);
    // A disabled field's text in the usual colour is grey.
    GDIsetTextColor(dc, FLDisDisabled(this) && !inDesign() && textSpec.colour == usualText ? disabledText : textSpec.colour);
    int32_t y = r.top + textTop;
    GDIdrawText(dc, r.left, y, data, uint16_t(std::max(count, 0)), 0);
    // from and to are the selection in either order; equal values draw no highlight, which is how
    // paintForRow asks for plain text.
    if (from > to)
        std::swap(from, to);
    from = clampTo(from, 0, count);
    to = clampTo(to, 0, count);
    if (canEditNow() && !FLDisDisabled(this) && from < to) {
        // The selected part is drawn a second time over a highlight band. The band starts where
        // the text before it ends, and the - 1 is there because qrect includes its right edge.
        int32_t x0 = r.left + widthOf(this, data, from);
        int32_t x1 = r.left + widthOf(this, data, to) - 1;
        qrect band{x0, y, x1, y + GDIfontHeight(&q) - 1};
        FLDfillHighlight(this, dc, band);
        GDIsetTextColor(dc, getHighlightColour());
        GDIdrawText(dc, x0, y, data + from, uint16_t(to - from), 0);
    }
    // The font must be out of the device context before it can be deleted.
    dc->selectObject(old);
    GDIdeleteObject(font);
}

void flded::fontChanged()
{
    qfnt q = measuringFont(this);
    // One horizontal unit is the font's widest character and one vertical unit its line height, so
    // a new font also changes what a scroll position means in pixels.
    setScrollUnits(GDIfontPart(&q, q.style, eGDIfontWidestChar), GDIfontPart(&q, q.style, eGDIfontLineHeight));
    updateCaret();
}

void flded::resetScrollRange()
{
    if (!hasWindow())
        return;
    os::Win w = FLDgetHwnd(this);
    // The range covers scrollPixels whatever the font: with a unit of 12 pixels it is 30000 / 12 =
    // 2500 steps. It is 0 in design mode and without the scroll option.
    int32_t top = has(EDoHScroll) && !inDesign() ? scrollPixels / std::max<int32_t>(hUnit, 1) : 0;
    os::scrollSetRange(w, os::bar::horz, 0, top, false);
    if (!has(EDoHScroll))
        hScroll = 0;
}

// ---- painting

void flded::eraseForPaint(os::Win win, os::Dc* dc)
{
    uint32_t fore = 0, back = 0;
    uint16_t pattern = 0;
    getColours(fore, back, pattern);
    // A disabled field gets the grey face only when it would have had the usual window colour; a
    // colour of its own, a transparent field and design mode keep the normal background.
    if (!dc || !FLDisDisabled(this) || inDesign() || (windowFlags & FLDwTransparent) || back != usualWindow) {
        fldbasic::eraseBackground(win, dc);
        return;
    }
    qrect client;
    WNDgetClientRect(win, &client);
    // os::Rect ends one past its last pixel while qrect includes it, hence the + 1 on both edges.
    GDIfillColour(*dc, os::Rect{client.left, client.top, client.right + 1, client.bottom + 1}, disabledWindow);
}

bool flded::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    eraseForPaint(win, ps.dc);
    if (inDesign())
        return true;
    qrect client;
    WNDgetClientRect(win, &client);
    qrect r{client.left + inset, client.top + inset, client.right - inset, client.bottom - inset};
    std::string shown = displayed();
    int32_t w = widthOf(this, shown.data(), int32_t(shown.size()));
    // The left edge may lie outside the client area once the text is scrolled; drawing still
    // starts with the first character.
    r.left = textOrigin(has(EDoOverwrite), w);
    drawTextRun(ps.dc, r, shown.data(), int32_t(shown.size()), anchor, caret);
    return true;
}

bool flded::paintForRow(os::Win win, int32_t, bool highlight)
{
    if (!win)
        return false;
    FLDhighlightRecord swap;
    // Swapped in before the background is erased and put back after painting ends, so the swap
    // lasts for this row alone.
    if (highlight)
        FLDhighlightSwap(swap, this, win);
    fldval v;
    std::string shown;
    // Takes the row's value and not the edited text; without a value the row is drawn empty.
    if (valueToShow(v, false)) {
        str255 t;
        v.getChar(t, has(EDoZeroEmpty));
        shown.assign(t.cstring(STRtagOs), size_t(t.length()));
    }
    // A password field's row shows the password characters, never the value.
    if (passwordChar)
        shown.assign(shown.size(), char(passwordChar));
    WNDpaintStruct ps;
    WNDbeginPaint(win, &ps);
    if (ps.dc) {
        fldbasic::eraseBackground(win, ps.dc);
        qrect client;
        WNDgetClientRect(win, &client);
        int32_t w = widthOf(this, shown.data(), int32_t(shown.size()));
        // The alignment is worked out here because textOrigin would add the scroll position of the
        // edited text to the row.
        qrect r{client.left + inset + 1, client.top + inset, client.right - inset, client.bottom - inset};
        if (justification == 1)
            r.left = client.right - inset - w;
        else if (justification == 2)
            r.left = client.left + (client.right - client.left + 1 - w) / 2;
        drawTextRun(ps.dc, r, shown.data(), int32_t(shown.size()), 0, 0);
    }
    WNDendPaint(win, &ps);
    if (highlight)
        FLDhighlightRestore(swap);
    return true;
}

void flded::redraw(bool reset)
{
    if (reset) {
        if (FLDisDisabled(this))
            anchor = caret = 0;
        else
            anchor = caret = 0, caret = 0;
    }
    invalidateRect(nullptr);
    updateCaret();
}

// ---- hot

void flded::becomeHot()
{
    fldbasic::becomeHot();
    // Gives the first undo something to go back to, the text as it was on entering; loseHot throws
    // the step away again.
    if (!hasUndo)
        saveUndo();
    updateCaret();
}

void flded::loseHot()
{
    fldbasic::loseHot();
    hasUndo = false;
    undoText.clear();
    if (hasWindow() && os::caretOwner() == FLDgetHwnd(this))
        WNDdestroyCaret();
    invalidateRect(nullptr);
}

// ---- keys

bool flded::moveByKey(uint8_t vchar, bool shift, bool ctrl, bool alt)
{
    // Exchanged before the key is looked up, so the rest of the method can think in text order for
    // both directions.
    if (has(EDoRightToLeft)) {
        if (vchar == VCHleft)
            vchar = VCHright;
        else if (vchar == VCHright)
            vchar = VCHleft;
    }
    enum act { none, oneLeft, oneRight, wordLeft, wordRight, scrollLeft, scrollRight, collapseLeft, collapseRight,
               toStart, toEnd, nothing };
    act a = none;
    bool ca = ctrl && alt;
    switch (vchar) {
    case VCHleft: a = ca ? scrollLeft : ctrl ? wordLeft : oneLeft; break;
    case VCHright: a = ca ? scrollRight : ctrl ? wordRight : oneRight; break;
    case VCHup: a = ctrl ? toStart : collapseLeft; break;
    case VCHdown: a = ca ? nothing : ctrl ? toEnd : collapseRight; break;
    case VCHhome: a = toStart; break;
    case VCHend: a = toEnd; break;
    case VCHpageUp: a = ca ? nothing : collapseLeft; break;
    case VCHpageDown: a = collapseRight; break;
    default: return false;
    }
    std::string s = str();
    int32_t n = int32_t(s.size());
    int32_t c = caret;
    // Tells a plain arrow key apart: with 2 to 5 selected and no Shift, Left goes to 2 and Right
    // to 5 instead of stepping one character.
    bool selected = anchor != caret;
    switch (a) {
    case oneLeft:
        if (!shift && selected)
            c = selStart();
        else
            c = std::max(c - 1, 0);
        break;
    case oneRight:
        if (!shift && selected)
            c = selEnd();
        else
            c = std::min(c + 1, n);
        break;
    case collapseLeft:
        // Up, Down and the page keys have no line to go to, so without a selection the key is used
        // up and nothing moves.
        if (!selected)
            return true;
        c = shift ? std::max(c - 1, 0) : selStart();
        break;
    case collapseRight:
        if (!selected)
            return true;
        c = shift ? std::min(c + 1, n) : selEnd();
        break;
    case wordLeft: c = EDwordStartBefore(s, c); break;
    case wordRight: c = EDwordEndAfter(s, c); break;
    case toStart: c = 0; break;
    case toEnd: c = n; break;
    case scrollLeft:
    case scrollRight:
        // Ctrl+Alt with an arrow scrolls through the same message as the scroll bar and leaves the
        // selection alone; without the scroll option the key is still used up.
        if (has(EDoHScroll))
            eventProc(FLDgetHwnd(this), FLDmHScroll, a == scrollLeft ? 0 : 1, 0, 0);
        return true;
    default: return true;
    }
    // With Shift the anchor stays and the selection grows or shrinks with the caret; without it
    // both ends move to c.
    setSelection(shift ? anchor : c, c);
    return true;
}

namespace {

// The character of Ctrl+A: the letter in either case, or the control code it makes.
bool isSelectAllKey(uint32_t c) { return c == 'a' || c == 'A' || c == EDctrlA; }

}  // namespace

bool flded::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (!canEditNow())
        return fldbasic::keyEvent(win, message, key, flag);
    if (message == FLDmKeyUp) {
            lastKeyTick_ = TIMEticks();
        return true;
    }
    if (message != FLDmKeyDown)
        return fldbasic::keyEvent(win, message, key, flag);
    if (key.isCharacter() && key.isCtrl() && !key.isAlt() && isSelectAllKey(key.getChar()) && !FLDisDisabled(this)) {
        // Ctrl+A selects the whole text, caret at the end.
        setSelection(0, length());
        updateCaret();
        return true;
    }
    if (key.isCharacter() && !key.isCtrl() && !key.isAlt()) {
        // A pause in typing starts a new undo step: more than 30 ticks since the last key was
        // released (or typed, when the display sends no releases).
        if (TIMEsince(lastKeyTick_) > EDundoPause)
            saveUndo();
        lastKeyTick_ = TIMEticks();
        if (FLDisDisabled(this))
            return true;
        typeChar(key.getChar());
        return true;
    }
    if (!key.isVirtual())
        return fldbasic::keyEvent(win, message, key, flag);
    uint8_t v = key.getVChar();
    if (v == VCHbackspace || v == VCHdelete) {
        if (FLDisDisabled(this))
            return true;
        // Deleting saves a step of its own for each key press, without regard to the typing pause.
        saveUndo();
            typeChar(v == VCHbackspace ? 8 : 5);
        return true;
    }
    if (v == VCHinsert) {
        // Switches between inserting and overwriting; updateCaret then gives the caret its new
        // width.
        options ^= EDoOverwrite;
        updateCaret();
        return true;
    }
    if (moveByKey(v, key.isShift(), key.isCtrl(), key.isAlt()))
        return true;
    return fldbasic::keyEvent(win, message, key, flag);
}

// ---- mouse

bool flded::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (FLDisDisabled(this)) {
        if (message == FLDmLeftDown || message == FLDmLeftDouble)
            EVsendFieldEvent(message == FLDmLeftDown ? FLDevClick : FLDevDoubleClick, this, &point, &key, win, true,
                             nullptr, message, false, 0);
        return fldbasic::mouseEvent(win, message, key, point, flag);
    }
    int32_t at = 0;
    switch (message) {
    case FLDmLeftDown:
        if (!positionFromPoint(point, at))
            return true;
        // Shift keeps the old anchor and so extends the selection to the pressed point; a plain
        // press puts both ends there.
        setSelection(key.isShift() ? anchor : at, at);
        WNDsetCapture(win, 1);
        capturing = true;
        wordDrag_ = false;
        if (parent && parent->kind == FLDkindTable)
            tableClick = true;
        return true;
    case FLDmMouseMove:
        if (!capturing || !WNDhasCapture(win, 1))
            return fldbasic::mouseEvent(win, message, key, point, flag);
        // The release may have gone unseen; the state of the button itself then ends the drag.
        if (!WNDmouseLeftButtonDown()) {
            WNDreleaseCapture(1);
            capturing = false;
            return true;
        }
        if (positionFromPoint(point, at)) {
            if (wordDrag_) {
                std::string s = str();
                // After a double click the moving end goes by whole words: to the end of the word
                // when right of the anchor, to its start when left of it.
                at = at > anchor ? EDwordEndAfter(s, at) : EDwordStartBefore(s, at);
            }
            if (at != caret)
                setSelection(anchor, at);
        }
        return true;
    case FLDmLeftUp:
        if (capturing)
            WNDreleaseCapture(1);
        capturing = false;
        return true;
    case FLDmLeftDouble: {
        if (key.isShift() || !positionFromPoint(point, at))
            return true;
        std::string s = str();
        // In "one two" a double click at position 5 grows in both directions to 4 and 7. On a
        // break no word is selected, but dragging by words still starts.
        if (at < int32_t(s.size()) && !EDisWordBreak(uint8_t(s[size_t(at)]))) {
            int32_t from = at, to = at;
            while (from > 0 && !EDisWordBreak(uint8_t(s[size_t(from - 1)])))
                --from;
            while (to < int32_t(s.size()) && !EDisWordBreak(uint8_t(s[size_t(to)])))
                ++to;
            setSelection(from, to);
        }
        WNDsetCapture(win, 1);
        capturing = true;
        wordDrag_ = true;
        if (has(EDoDoubleClickEvent))
            EVsendFieldEvent(FLDevDoubleClick, this, &point, &key, win, true, nullptr, message, false, 0);
        return true;
    }
    default: return fldbasic::mouseEvent(win, message, key, point, flag);
    }
}

// ---- clipboard and edit commands

void flded::commandStates(EDcommandStates& out) const
{
    const bool enabled = !FLDisDisabled(this);
    const bool selected = selStart() != selEnd();
    out = EDcommandStates{};
    // Undo is offered only when it would change something.
    out.enabled[ACMDundo] = enabled && hasUndo && undoText != str();
    // Cut and copy are held back for password fields. Copy stays available in a disabled field,
    // because it does not change the text.
    out.enabled[ACMDcut] = enabled && selected && !passwordChar;
    out.enabled[ACMDcopy] = selected && !passwordChar;
    out.enabled[ACMDpaste] = enabled && CLIPhasText(has(EDoKeepControls));
    out.enabled[ACMDclear] = enabled && selected;
    // Offered while it would still change something: not for an empty text and not when everything
    // is already selected.
    out.enabled[ACMDselectAll] = length() > 0 && !(selStart() == 0 && selEnd() == length());
}

bool flded::openEditMenu(qpoint point)
{
    const auto& track = FLDserviceTable().trackPopupLines;
    os::Win win = FLDgetHwnd(this);
    if (!track || !win)
        return false;
    EDcommandStates states;
    commandStates(states);
    std::vector<FLDpopupLine> lines;
    for (int n = 1; n <= EDeditMenuLines; ++n) {
        str255 t;
        // Menu lines count from 1 while their strings follow each other from EDtextEditMenu, hence
        // n - 1; line n is also the command number used for states and editCommand.
        RESloadString(EDtextEditMenu + n - 1, t);
        FLDpopupLine line;
        line.text.assign(t.cstring(STRtagOs), size_t(t.length()));
        line.disabled = !states.enabled[n];
        lines.push_back(std::move(line));
    }
    // A point of -1, -1 names no place, so the menu opens at the field's own origin.
    if (point.x == -1 && point.y == -1)
        point = qpoint{0, 0};
    qpoint screen = point;
    WNDmapWindowPoint(win, 0, &screen);
    const uint32_t serial = serialNumber;
    const int32_t chosen = track(lines, screen.x, screen.y, screen.x, screen.y);
    // The field may have gone while the menu was open, so the serial number is checked before
    // editCommand touches it. Closing the menu without a choice still returns true: it was shown.
    if (chosen >= 1 && chosen <= EDeditMenuLines && FLDisSame(this, serial) && states.enabled[chosen])
        editCommand(chosen);
    return true;
}

void flded::editCommand(int command)
{
    bool enabled = !FLDisDisabled(this);
    int32_t from = selStart(), to = selEnd();
    switch (command) {
    case ACMDundo:
        if (enabled)
            undo();
        return;
    case ACMDcut:
    case ACMDcopy:
        // A password field's text never goes to the clipboard.
        if (passwordChar || from == to)
            return;
        {
            std::string s = str().substr(size_t(from), size_t(to - from));
            int type = has(EDoKeepControls) ? CLIPtypeStyledText : CLIPtypeText;
            // When the clipboard does not take the text, the method ends before the deletion, so a
            // failed cut loses nothing.
            if (CLIPputData(type, s.data(), int32_t(s.size()), true) != 0) {
                ERRreportNoLocation(false, EDerrCopyFailed);
                return;
            }
        }
        // In a disabled field a cut does no more than copy.
        if (command == ACMDcut && enabled) {
            saveUndo();
            replaceRange(nullptr, 0, from, to);
        }
        return;
    case ACMDpaste: {
        if (!enabled)
            return;
        bool ownStyled = has(EDoKeepControls) && CLIPhasText(true);
        handle got;
        if (CLIPget(ownStyled ? CLIPtypeStyledText : CLIPtypeText, got) != 0)
            return;
        std::string s = got.hasData() ? std::string(reinterpret_cast<const char*>(got.data()), size_t(got.length()))
                                      : std::string();
        while (!s.empty() && s.back() == '\0')
            s.pop_back();
        // Marks are kept only in text of our own styled form; outside text loses them.
        if (!ownStyled)
            s = EDcleanPastedText(s, has(EDoKeepControls));
        // One character that is not accepted refuses the whole text. The check comes before
        // saveUndo, so a refused paste leaves the undo step as it was.
        if (has(EDoNumeric))
            for (char c : s)
                if (!numericAccepts(uint8_t(c))) {
                    SYSbeep();
                    return;
                }
        saveUndo();
        // Comes back through broadcast, which puts the text in place of the selection. The pointer
        // is to a local string and holds for the length of the call.
        broadcast(8, intptr_t(&s), 0);
        return;
    }
    case ACMDclear:
        if (!enabled)
            return;
        saveUndo();
        if (from != to)
            replaceRange(nullptr, 0, from, to);
        return;
    case ACMDselectAll: setSelection(0, length()); return;
    default: return;
    }
}

intptr_t flded::broadcast(int notification, intptr_t first, intptr_t second)
{
    // first is the address of a std::string for both notifications. 44 also writes the value back,
    // after the insertion, so that the new text is what gets stored; the base class then sees
    // both.
    if ((notification == 8 || notification == 44) && first) {
        const auto* s = reinterpret_cast<const std::string*>(first);
        replaceRange(s->data(), int32_t(s->size()), selStart(), selEnd());
        if (notification == 44)
            writeBack(false);
    }
    return fldbasic::broadcast(notification, first, second);
}

// ---- drag and drop

intptr_t flded::dragDrop(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    auto* drag = reinterpret_cast<FLDdragRecord*>(lp);
    switch (int(wp)) {
    case FLDdragKindAsk:
        // The dragged value: the selection (a disabled field's whole text); never a password.
        if (drag && !passwordChar) {
            if (!drag->dragValue)
                drag->dragValue = std::make_unique<fldval>();
            std::string s = str();
            // A disabled field shows no selection, so it offers its whole text.
            if (!FLDisDisabled(this))
                s = s.substr(size_t(selStart()), size_t(selEnd() - selStart()));
            drag->dragValue->setCharData(STRtagOs, s.data(), int32_t(s.size()), 0);
            return 1;
        }
        // A password field claims the question without supplying a value, which keeps the base
        // class from supplying one.
        return passwordChar ? 1 : fldbasic::dragDrop(win, message, wp, lp, flag);
    case FLDdragStartNow:
    case FLDdragStartMoved:
        if (passwordChar)
            return 0;
        if (dragMode == 1 && !FLDisDisabled(this) && !capturing && canEditNow()) {
            int32_t at = 0;
            qpoint p = drag ? drag->startInSource : qpoint{};
            // Dragging begins inside the selection: with 2 to 5 selected, positions 2 to 4 start
            // it. An empty selection has no such position, so the press is left for selecting
            // text.
            if (!positionFromPoint(p, at) || at < selStart() || at >= selEnd())
                return 0;
        }
        return fldbasic::dragDrop(win, message, wp, lp, flag);
    default: return fldbasic::dragDrop(win, message, wp, lp, flag);
    }
}

// ---- the event procedure

intptr_t flded::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    switch (message) {
    case FLDmPositionChanged:
        if (hasWindow())
            updateCaret();
        return fldbasic::eventProc(win, message, wp, lp, flag);
    case FLDmEnabled:
    case FLDmDisabled:
        // A field disabled in the middle of a mouse selection has to let go of the mouse, or the
        // capture would stay with a field that no longer takes part.
        if (message == FLDmDisabled && capturing) {
            WNDreleaseCapture(1);
            capturing = false;
        }
        updateCaret();
        return fldbasic::eventProc(win, message, wp, lp, flag);
    case FLDmTextSpec:
        // A new font changes both the scroll units and the caret's height, which fontChanged sees
        // to before the redraw.
        fontChanged();
        invalidateRect(nullptr);
        return 1;
    case FLDmCommand: editCommand(int(wp)); return 1;
    case FLDmCommandState:
        if (wp == EDcommandStatesAsked && lp) {
            commandStates(*reinterpret_cast<EDcommandStates*>(lp));
            return 1;
        }
        return fldbasic::eventProc(win, message, wp, lp, flag);
    case FLDmContextMenu: {
        // The base class is asked first; the edit menu appears only when its answer would pass the
        // request on to the parent and the field is enabled and has not given up its menu.
        const intptr_t answer = fldbasic::eventProc(win, message, wp, lp, flag);
        if (answer != FLDcontextAskParent || wp != FLDcontextAsked || !lp || inDesign() || FLDisDisabled(this) ||
            has(EDoNoEditMenu))
            return answer;
        const qpoint at = reinterpret_cast<FLDcontextRequest*>(lp)->point;
        return openEditMenu(at) ? FLDcontextShow : answer;
    }
    case FLDmEditCommand: {
        // The menu's numbering: 3 paste and 4 copy; 7 is the multi-line field's.
        static const int edit[] = {0, 1, 2, 4, 3, 5, 6};
        // lp indexes the table, so it is checked first. lp = 3 is looked up as command 4 and lp =
        // 4 as command 3; the others keep their number.
        if (wp != 2 || lp < 1 || lp > 6)
            return 0;
        // Both are noted before the command runs; offerLink then goes beside the copied text if
        // there was a selection, or alone if not.
        const bool copy = edit[lp] == 3 && !passwordChar, selected = selStart() != selEnd();
        editCommand(edit[lp]);
        if (copy)
            offerLink(dataRef, selected);
        return 1;
    }
    case FLDmHitTest:
        if (wp == 2 && lp) {
            auto* p = reinterpret_cast<qpoint*>(lp);
            int32_t at = 0;
            // Positions are returned one higher, so that 0 can mean that there is none; the place
            // before the first character comes back as 1.
            return positionFromPoint(*p, at) ? at + 1 : 0;
        }
        return 0;
    case FLDmRefreshAll:
        resetScrollRange();
        invalidateRect(nullptr);
        return 1;
    case FLDmRefresh: {
        bool entering = wp == 0;
        // The new value has to be in place before the selection is set, since the whole-text
        // selection below uses its length.
        refreshData(entering);
        resetScrollRange();
        if (entering) {
            // Entering a single-line field selects its whole text, so that typing replaces it.
            // Multi-line and rich text, and a table cell entered by a click, put the caret at the
            // start instead.
            if (kind == FLDkindMultiLine || kind == FLDkindRichText || tableClick)
                anchor = caret = 0;
            else
                anchor = 0, caret = length();
            // Holds for one entry; the next one without a click selects the text again.
            tableClick = false;
        }
        invalidateRect(nullptr);
        updateCaret();
        return 1;
    }
    default: return fldbasic::eventProc(win, message, wp, lp, flag);
    }
}
