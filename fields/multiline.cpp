// The multi-line entry field: line breaking, layout, line-wise keys and painting, the window-class
// variant's find, status line and method 44. See multiline.h.
#include "fields/multiline.h"

#include <algorithm>

#include "core/keys.h"
#include "core/queue.h"
#include "core/ticks.h"
#include "fields/fieldevent.h"
#include "fields/tree.h"
#include "os/scrollbar.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/wndpaint.h"
#include "values/fldval.h"

namespace {

// The low bound is tested first, so it wins when high is below low.
int32_t clampTo(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

// Only ASCII letters change. Bytes from 128 up come back as they are, so a search that ignores
// case still compares accented characters exactly.
unsigned char upper(unsigned char c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; }

// The line feed is left out on purpose of the wrapping: a line ends at a carriage return, and a
// line feed counts as part of the break only directly after one. A line feed on its own is
// measured as part of a word.
bool isBreak(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

fldedmul::fldedmul(const FLDCREATE* record) : flded(record)
{
    kind = FLDkindMultiLine;
    options &= ~uint32_t(EDoTrimSpaces);
    // The table holds one line from the start, because lineOf answers the last index and lineEnd
    // clamps to it, which both need at least one entry.
    lines.push_back(EDline{});
}

// The caller supplies the wrap width here, since the measuring in createWindow needs a window's
// client rectangle.
fldedmul::fldedmul(int32_t width) : flded(nullptr)
{
    kind = FLDkindMultiLine;
    options &= ~uint32_t(EDoTrimSpaces);
    wrapWidth = width;
    lineFlags |= EDMwindowless;
    lines.push_back(EDline{});
}

// The text call takes a 16-bit count. The cap makes a longer run measure as its first 65535 bytes,
// where a bare cast would turn 65536 into 0.
int32_t fldedmul::runWidth(const char* data, int32_t count)
{
    if (count <= 0)
        return 0;
    qfnt q = FLDfontOf(this);
    return GDItextWidth(data, uint16_t(std::min<int32_t>(count, 65535)), &q);
}

// Answers how many bytes the line starting at from takes, including the break or the space that
// ends it, so that layout can add it to the start and reach the next line. The three ways of
// breaking are tried in order: at carriage returns only, at a fixed count of bytes, and by
// measured width. With no wrapping, "ab\r\ncd" from 0 gives 4.
int32_t fldedmul::lineLength(const std::string& t, int32_t from)
{
    int32_t n = int32_t(t.size());
    if (from >= n)
        return 0;
    auto endOfBreak = [&](int32_t at) {  // after a carriage return and a following line feed
        ++at;
        if (at < n && t[size_t(at)] == '\n')
            ++at;
        return at;
    };
    if (lineFlags & EDMnoWrap) {
        for (int32_t at = from; at < n; ++at)
            if (t[size_t(at)] == '\r')
                return endOfBreak(at) - from;
        return n - from;
    }
    // The limit counts bytes, not pixels. With a limit of 10, "hello big world" has spaces at 5
    // and 9 within the first ten bytes, so the line is 10 long and ends after the second space.
    // With no space or tab there it is cut at exactly 10.
    if (fixedLineLength > 0 && n - from > fixedLineLength) {
        int32_t last = -1;
        for (int32_t at = from; at < from + fixedLineLength; ++at) {
            char c = t[size_t(at)];
            if (c == '\r')
                return endOfBreak(at) - from;
            if (c == ' ' || c == '\t')
                last = at;
        }
        return last >= 0 ? last + 1 - from : fixedLineLength;
    }
    const int32_t space = runWidth(" ", 1);
    int32_t width = 0, at = from;
    // Each turn measures one word and then steps over the space or tab behind it. If characters
    // and spaces are 10 wide and wrapWidth is 50, "abc de" reaches 40 after the space; "de" would
    // make 60, so the line ends before it and is 4 long.
    for (;;) {
        if (at >= n)
            return n - from;
        int32_t end = at;
        while (end < n && !isBreak(t[size_t(end)]))
            ++end;
        int32_t w = runWidth(t.data() + at, end - at);
        // The test on end lets an empty word through: where several spaces follow each other, they
        // stay on the line and run past its width instead of starting a new one.
        if (width + w > wrapWidth && end > at) {
            if (at > from)
                return at - from;  // before the word, after the space that precedes it
            // A word too wide alone: cut after the last character that fits, at least one.
            int32_t k = 1;
            // Starting from one character keeps the answer above 0 even when nothing fits, which
            // is what lets layout move forward in a very narrow field.
            while (k < end - at && runWidth(t.data() + at, k + 1) <= wrapWidth)
                ++k;
            return k;
        }
        width += w;
        at = end;
        if (at >= n)
            return n - from;
        char c = t[size_t(at)];
        if (c == '\r')
            return endOfBreak(at) - from;
        if (c == ' ')
            width += space;
        ++at;
    }
}

// Rebuilds the table from the whole text. The lines follow each other without gaps, each starting
// where the one before ends, and lineOf and ensureLayout rely on that.
void fldedmul::layout(bool resetScroll)
{
    std::string t = str();
    int32_t n = int32_t(t.size());
    lines.clear();
    for (int32_t at = 0; at < n;) {
        int32_t len = lineLength(t, at);
        if (len <= 0)
            len = n - at;
        lines.push_back(EDline{at, len});
        at += len;
    }
    // A break at the very end opens an empty line, so that the caret has a place below it: "ab\r"
    // gives a line at 0 of length 3 and one at 3 of length 0. Empty text also gets one empty line.
    bool endsWithBreak = n > 0 && (t[size_t(n - 1)] == '\r' || (n > 1 && t[size_t(n - 1)] == '\n' && t[size_t(n - 2)] == '\r'));
    if (lines.empty() || endsWithBreak)
        lines.push_back(EDline{n, 0});
    if (resetScroll)
        resetScrollRange();
}

// Compares only the end of the table with the text's length. Code that changes the text but keeps
// its length must therefore call layout itself, as setTextFrom does.
void fldedmul::ensureLayout()
{
    // The text may have been set by the field base (a text set, a value shown) since the last
    // layout: the table must cover exactly the text before it is used.
    if (lines.empty() || lines.back().start + lines.back().length != length())
        layout(false);
}

void fldedmul::setTextFrom(const std::string& s)
{
    // The text goes in first, because layout reads it back through str().
    putText(s);
    layout(true);
    invalidateRect(nullptr);
}

// A position on the border of two lines belongs to the later one: with lines of length 4 at 0 and
// at 4, position 4 is on the second. The position after the last character exceeds no line's end
// and falls to the last line.
int32_t fldedmul::lineOf(int32_t position) const
{
    for (int32_t i = 0; i < int32_t(lines.size()); ++i)
        if (lines[size_t(i)].start + lines[size_t(i)].length > position)
            return i;
    return int32_t(lines.size()) - 1;
}

// The end is where the caret may stand at most and where drawing stops, so it leaves out the
// break. For "ab\r\n" the stored length is 4 and the end is 2. The space at which a line was
// wrapped is left out too, but the last line keeps its space, so the caret can follow one just
// typed.
int32_t fldedmul::lineEnd(int32_t line) const
{
    const EDline& l = lines[size_t(clampTo(line, 0, lineCount() - 1))];
    std::string t = str();
    int32_t end = std::min<int32_t>(l.start + l.length, int32_t(t.size()));
    if (end > l.start) {
        char last = t[size_t(end - 1)];
        if (last == '\n' && end - l.start > 1 && t[size_t(end - 2)] == '\r')
            end -= 2;
        else if (last == '\r')
            end -= 1;
        else if (last == ' ' && line < lineCount() - 1)
            end -= 1;
    }
    return end;
}

int32_t fldedmul::lineHeight() const
{
    qfnt q = FLDfontOf(this);
    // The height is used as a divisor, so it must not fall to 0.
    return std::max<int32_t>(1, GDIfontPart(&q, q.style, eGDIfontLineHeight));
}

int32_t fldedmul::visibleLines() const
{
    if (!hasWindow())
        return lineCount();
    qrect client;
    WNDgetClientRect(FLDgetHwnd(this), &client);
    return std::max<int32_t>(1, (client.bottom - client.top + 1 - 2 * inset) / lineHeight());
}

void fldedmul::createWindow(FLDCREATE& record)
{
    if (hasWindow())
        return;
    // With this style bit the field scrolls sideways, so its lines end only at breaks. The flags
    // are set before the base class creates the window and before the first layout reads them.
    bool bar = record.style & 0x100000;
    if (bar) {
        options |= EDoHScroll;
        lineFlags |= EDMnoWrap;
    }
    options &= ~uint32_t(EDoLimitWidth);
    flded::createWindow(record);
    qrect client;
    WNDgetClientRect(FLDgetHwnd(this), &client);
    // Can only be measured once the base class has made the window, and has to be known before
    // layout wraps the text to it.
    wrapWidth = client.right - client.left + 1 - 2 * inset;
    layout(true);
}

void fldedmul::fontChanged()
{
    flded::fontChanged();
    // Both the places where lines wrap and the number that fit depend on the font, so the table
    // and the scroll range are made anew.
    layout(true);
}

void fldedmul::resetScrollRange()
{
    flded::resetScrollRange();
    // The top of the range is the largest first line that still fills the window: 20 lines with 6
    // visible give 14. When all lines fit it is 0.
    if (hasWindow())
        os::scrollSetRange(FLDgetHwnd(this), os::bar::vert, 0, std::max(lineCount() - visibleLines(), 0), false);
}

void fldedmul::deleteChars(int32_t from, int32_t to)
{
    flded::deleteChars(from, to);
    layout(true);
    if (length() == 0)
        anchor = caret = 0;
}

void fldedmul::insertChars(int32_t at, const char* data, int32_t count)
{
    flded::insertChars(at, data, count);
    layout(true);
}

void fldedmul::undo()
{
    flded::undo();
    layout(true);
}

void fldedmul::redraw(bool reset)
{
    if (reset)
        layout(true);
    flded::redraw(reset);
}

bool fldedmul::sendEventToOwner(fldevent& event, qevent*& result)
{
    // Entering a multi-line field does not select its whole text.
    if (event.code == FLDevFocusEntered) {
        result = &EVTemptyEvent;
        return true;
    }
    return flded::sendEventToOwner(event, result);
}

bool fldedmul::positionFromPoint(qpoint p, int32_t& out)
{
    ensureLayout();
    qrect client;
    if (hasWindow())
        WNDgetClientRect(FLDgetHwnd(this), &client);
    int32_t line = firstVisible + (p.y - client.top - inset) / lineHeight();
    if (line >= lineCount()) {
        out = length();
        return true;
    }
    line = std::max(line, 0);
    // The line table is built from str() but measured here on displayed(), so both must have the
    // same number of bytes.
    std::string t = displayed();
    const EDline& l = lines[size_t(line)];
    int32_t end = lineEnd(line);
    // The left edge of the text, moved by the sideways scroll. caretRect, moveByKey and paint use
    // the same sum; change them together, or clicks, caret and drawing no longer agree.
    int32_t x0 = client.left + inset + 1 - hScroll * std::max<int32_t>(hUnit, 1);
    int32_t at = l.start + positionFromX(t.data() + l.start, end - l.start, p.x - x0);
    out = std::min(at, end);
    return true;
}

void fldedmul::caretRect(qrect& out)
{
    ensureLayout();
    int32_t line = lineOf(caret);
    const EDline& l = lines[size_t(line)];
    std::string t = displayed();
    qrect client;
    if (hasWindow())
        WNDgetClientRect(FLDgetHwnd(this), &client);
    int32_t x = client.left + inset + 1 - hScroll * std::max<int32_t>(hUnit, 1) +
                runWidth(t.data() + l.start, caret - l.start);
    int32_t top = client.top + inset + (line - firstVisible) * lineHeight();
    int32_t w = 1;
    // In overwrite mode the caret covers the character it would replace. At the end of a line
    // there is none, so it stays one pixel wide.
    if (has(EDoOverwrite) && caret < lineEnd(line))
        w = std::max<int32_t>(1, runWidth(t.data() + caret, 1));
    out = qrect{x, top, x + w - 1, top + lineHeight() - 1};
    // Asking for the rectangle has this side effect: it sets the x that the up and down keys aim
    // for, which moveByKey has to allow for.
    rememberedX = x;
}

void fldedmul::scrollToPosition(int32_t, int32_t c, bool)
{
    ensureLayout();
    int32_t line = lineOf(c);
    int32_t was = firstVisible;
    if (line < firstVisible)
        firstVisible = line;
    else if (line >= firstVisible + visibleLines())
        firstVisible = line - visibleLines() + 1;
    if (firstVisible != was) {
        invalidateRect(nullptr);
        if (hasWindow())
            os::scrollSetPos(FLDgetHwnd(this), os::bar::vert, firstVisible, true);
    }
    flded::scrollToPosition(c, c, false);
}

bool fldedmul::moveByKey(uint8_t vchar, bool shift, bool ctrl, bool alt)
{
    ensureLayout();
    int32_t n = length();
    int32_t c = caret;
    bool selected = anchor != caret;
    auto columnOn = [&](int32_t line) {
        // The character of the line nearest the remembered x, never past the line's end.
        std::string t = displayed();
        const EDline& l = lines[size_t(line)];
        qrect client;
        if (hasWindow())
            WNDgetClientRect(FLDgetHwnd(this), &client);
        int32_t x0 = client.left + inset + 1 - hScroll * std::max<int32_t>(hUnit, 1);
        int32_t end = lineEnd(line);
        return std::min(l.start + positionFromX(t.data() + l.start, end - l.start, rememberedX - x0), end);
    };
    if (!ctrl && (vchar == VCHhome || vchar == VCHend)) {
        // With a selection, Home works from the line where it starts and End from the line where
        // it ends, whichever of the two holds the caret.
        int32_t line = lineOf(vchar == VCHhome ? selStart() : selEnd());
        c = vchar == VCHhome ? lines[size_t(line)].start : lineEnd(line);
    } else if (!ctrl && (vchar == VCHup || vchar == VCHdown || vchar == VCHpageUp || vchar == VCHpageDown)) {
        if (selected && !shift)
            return flded::moveByKey(vchar, shift, ctrl, alt);
        int32_t step = vchar == VCHpageUp || vchar == VCHpageDown ? visibleLines() : 1;
        int32_t line = lineOf(c) + (vchar == VCHup || vchar == VCHpageUp ? -step : step);
        // Past the first or last line the key is used up without moving the caret. With shift
        // held, the selection is instead extended to the start or end of the text.
        if (line < 0) {
            if (!shift)
                return true;
            c = 0;
        } else if (line >= lineCount()) {
            if (!shift)
                return true;
            c = n;
        } else {
            qrect r;
            // caretRect overwrites rememberedX, so the earlier value is put back before columnOn
            // reads it. A value of 0 counts as not remembered, and the caret's present x is taken.
            int32_t keep = rememberedX;
            caretRect(r);
            rememberedX = keep ? keep : rememberedX;
            c = columnOn(line);
        }
    } else if (ctrl && !alt && (vchar == VCHup || vchar == VCHdown)) {
        std::string t = str();
        if (vchar == VCHup) {
            int32_t at = c;
            while (at > 0 && t[size_t(at - 1)] != '\r' && t[size_t(at - 1)] != '\n')
                --at;
            if (at == c && at > 0) {
                at = std::max(at - 1, 0);
                while (at > 0 && t[size_t(at - 1)] != '\r' && t[size_t(at - 1)] != '\n')
                    --at;
            }
            c = at;
        } else {
            size_t cr = t.find('\r', size_t(c));
            c = cr == std::string::npos ? lines.back().start : int32_t(cr) + 1;
            if (c < n && t[size_t(c)] == '\n')
                ++c;
        }
    } else {
        return flded::moveByKey(vchar, shift, ctrl, alt);
    }
    // Without shift, both ends move together and the selection closes. With shift, the anchor
    // stays and only the caret moves.
    setSelection(shift ? anchor : c, c);
    return true;
}

bool fldedmul::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (canEditNow() && message == FLDmKeyDown && key.isVirtual() && key.getVChar() == VCHenter && !key.isCtrl()) {
        // A disabled field takes no break but still uses up the key, so the base class does not
        // see it. Ctrl with Enter does go on to the base class.
        if (!FLDisDisabled(this)) {
            saveUndo();
            typeChar('\r');
        }
        return true;
    }
    return flded::keyEvent(win, message, key, flag);
}

bool fldedmul::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    ensureLayout();
    eraseForPaint(win, ps.dc);
    if (inDesign())
        return true;
    qrect client;
    WNDgetClientRect(win, &client);
    std::string t = displayed();
    int32_t lh = lineHeight();
    int32_t x0 = client.left + inset + 1 - hScroll * std::max<int32_t>(hUnit, 1);
    for (int32_t i = firstVisible; i < lineCount(); ++i) {
        int32_t y = client.top + inset + (i - firstVisible) * lh;
        if (y > client.bottom)
            break;
        const EDline& l = lines[size_t(i)];
        int32_t end = lineEnd(i);
        qrect r{x0, y, client.right - inset, y + lh - 1};
        // The selection is cut to this line and counted from its start. On a line from 10 to 15, a
        // selection from 12 to 20 gives 2 to 5. On a line it does not touch, from is not below to,
        // and both are set to 0.
        int32_t from = std::max(selStart(), l.start) - l.start, to = std::min(selEnd(), end) - l.start;
        if (from >= to)
            from = to = 0;
        runStart = l.start;
        drawTextRun(ps.dc, r, t.data() + l.start, end - l.start, from, to);
    }
    return true;
}

// ---- the window-class variant

void fldedmulwnd::replaceRange(const char* data, int32_t count, int32_t from, int32_t to)
{
    // In this mode a change that would remove or insert a break is refused as a whole, before the
    // text or the modified flag is touched. The ends may come in either order and may lie outside
    // the text.
    if (singleParagraph) {
        std::string s = str();
        int32_t low = std::min(from, to), high = std::max(from, to);
        bool removesBreak = false;
        for (int32_t i = std::max(low, 0); i < high && i < int32_t(s.size()); ++i)
            removesBreak |= s[size_t(i)] == '\r' || s[size_t(i)] == '\n';
        bool insertsBreak = false;
        for (int32_t i = 0; i < count && data; ++i)
            insertsBreak |= data[i] == '\r' || data[i] == '\n';
        if (removesBreak || insertsBreak) {
            SYSbeep();
            return;
        }
    }
    modified = true;
    fldedmul::replaceRange(data, count, from, to);
}

void fldedmulwnd::setSelection(int32_t a, int32_t c)
{
    // The selection is set first, because the status line is composed from the new anchor and
    // caret.
    fldedmul::setSelection(a, c);
    if (statusLine)
        status = {FLDEDMULstatusLine(*this), FLDEDMULmodeText(*this)};
    if (linked && FLDisSame(linked, linkedSerial) && linked != this) {
        fldedmulwnd* other = linked;
        // Clearing the link for the duration also keeps a nested call on this field from mirroring
        // again. The call below names the base class, so the other field's own override, with its
        // status line, does not run.
        linked = nullptr;  // the linked field's own link is not followed back
        other->fldedmul::setSelection(a, c);
        linked = other;
    }
}

void fldedmulwnd::refreshData(bool reset)
{
    fldedmul::refreshData(reset);
    // Cleared last, so that a change flagged while the data is being reloaded does not leave the
    // field marked as modified.
    modified = false;
}

bool fldedmulwnd::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (canEditNow() && message == FLDmKeyDown) {
        if (key.isVirtual() && key.getVChar() == VCHenter && singleParagraph)
            return true;
        if (key.isVirtual() && key.getVChar() == VCHinsert) {
            // The key is handled first and the status built afterwards, since the mode text
            // depends on the overwrite option as it stands then.
            bool r = fldedmul::keyEvent(win, message, key, flag);
            if (statusLine)
                status = {FLDEDMULstatusLine(*this), FLDEDMULmodeText(*this)};
            return r;
        }
        if (findKeys && key.isCtrl() && !key.isAlt() && key.isCharacter()) {
            unsigned char c = upper(uint8_t(key.getChar()));
            if (c == 'G') {
                FLDEDfindNext(*this, key.isShift());
                return true;
            }
            if (c == 'H') {
                // The selected text becomes the search text, so it must be 1 to 254 bytes long. It
                // goes into the state that all these fields share, and the next find in another
                // field uses it as well.
                int32_t n = selEnd() - selStart();
                if (n <= 0 || n > 254) {
                    SYSbeep();
                    return true;
                }
                FLDEDfind().search = str().substr(size_t(selStart()), size_t(n));
                FLDEDfindNext(*this, key.isShift());
                return true;
            }
        }
    }
    return fldedmul::keyEvent(win, message, key, flag);
}

// ---- status and find

std::string FLDEDMULstatusLine(const fldedmul& f)
{
    const int32_t values[] = {f.lineCount(), f.lineOf(f.anchor) + 1, f.lineOf(f.caret) + 1, f.length(), f.anchor,
                              f.caret};
    std::string pattern = "Lines: $($:$) Chars: $($:$)", out;
    int next = 0;
    for (char c : pattern) {
        if (c == '$' && next < 6)
            out += std::to_string(values[next++]);
        else
            out += c;
    }
    return out;
}

const char* FLDEDMULmodeText(const fldedmul& f) { return f.has(EDoOverwrite) ? "OVR" : "INS"; }

FLDEDfindState& FLDEDfind()
{
    static FLDEDfindState state;
    return state;
}

int32_t FLDEDfindIn(const std::string& t, int32_t from, const std::string& search, bool backwards, bool ignoreCase,
                    bool wrap)
{
    int32_t n = int32_t(t.size()), m = int32_t(search.size());
    // An empty search text never matches, which also ends the replace-all loop at once.
    if (m == 0 || m > n)
        return -1;
    auto matchAt = [&](int32_t at) {
        for (int32_t i = 0; i < m; ++i) {
            unsigned char a = uint8_t(t[size_t(at + i)]), b = uint8_t(search[size_t(i)]);
            if (ignoreCase ? upper(a) != upper(b) : a != b)
                return false;
        }
        return true;
    };
    // Every position once, from the start on, going round only with wrap.
    const int32_t last = n - m;
    const int32_t start = clampTo(from, 0, n);
    // Positions run from 0 to n, and those after last are stepped over without comparing.
    // Searching "abcab" for "ab" from 4 with wrap passes 4 and 5, goes round to 0 and matches
    // there; without wrap it answers -1.
    int32_t at = start;
    for (int32_t steps = 0; steps <= n; ++steps) {
        if (at <= last && matchAt(at))
            return at;
        at += backwards ? -1 : 1;
        if (at < 0 || at > n) {
            if (!wrap)
                return -1;
            at = backwards ? n : 0;
        }
        if (at == start)
            return -1;  // back where it began
    }
    return -1;
}

bool FLDEDfindNext(fldedmul& f, bool backwards)
{
    const FLDEDfindState& s = FLDEDfind();
    // Going forwards, the search starts at the selection's end, so repeating it steps past the
    // match just selected.
    int32_t from = backwards ? (f.selStart() > 0 ? f.selStart() - 1 : f.selEnd()) : f.selEnd();
    int32_t at = FLDEDfindIn(f.str(), from, s.search, backwards, s.ignoreCase, s.wrap);
    if (at < 0) {
        SYSbeep();
        return false;
    }
    f.setSelection(at, at + int32_t(s.search.size()));
    return true;
}

// ---- method 44

namespace {

// These three helpers make trailing parameters optional: one that was not passed reads as empty
// text, false or 0.
std::string textParam(fldval* params, int count, int n)
{
    if (n >= count)
        return {};
    str255 t;
    params[n].getChar(t);
    return std::string(t.cstring(STRtagOs), size_t(t.length()));
}

bool boolParam(fldval* params, int count, int n)
{
    if (n >= count)
        return false;
    bool ok = false;
    int places = 0;
    return params[n].getNum(places, ok) != 0;
}

int32_t intParam(fldval* params, int count, int n) { return n < count ? params[n].getLong() : 0; }

}  // namespace

bool FLDEDMULmethod(fldedmulwnd& f, int sub, fldval* p, int count, fldval& result)
{
    // The answer is 1 unless a case sets another. The return value is separate and says only
    // whether the method number was known.
    result.setLong(1);
    switch (sub) {
    case EDMULsingleParagraph: f.singleParagraph = boolParam(p, count, 0); return true;
    case EDMULfindKeys: f.findKeys = boolParam(p, count, 0); return true;
    case EDMULstatusLine:
        f.statusLine = boolParam(p, count, 0);
        if (f.statusLine)
            f.status = {FLDEDMULstatusLine(f), FLDEDMULmodeText(f)};
        return true;
    case EDMULfindNext:
    case EDMULreplaceNext:
    case EDMULreplaceAll: {
        FLDEDfindState& s = FLDEDfind();
        // The search settings are stored in the shared state before anything is searched, so the
        // find keys later carry on with them.
        s.search = textParam(p, count, 0).substr(0, 255);
        bool backwards = boolParam(p, count, 1);
        s.ignoreCase = boolParam(p, count, 2);
        s.wrap = boolParam(p, count, 3);
        std::string replacement = textParam(p, count, 4);
        if (sub == EDMULfindNext) {
            result.setLong(FLDEDfindNext(f, backwards) ? 1 : 0);
            return true;
        }
        // Saved once before the first replacement, not inside the loop below.
        f.saveUndo();
        if (sub == EDMULreplaceNext) {
            if (!FLDEDfindNext(f, backwards)) {
                result.setLong(0);
                return true;
            }
            // The find has just selected the match, so the selection's ends are the range to
            // replace.
            f.replaceRange(replacement.data(), int32_t(replacement.size()), f.selStart(), f.selEnd());
            return true;
        }
        // Every occurrence, each searched after the replacement before it, so a replacement that
        // holds the search text is never searched again.
        int32_t at = 0, done = 0;
        // Replacing "a" by "aa" in "aaa" finds matches at 0, 2 and 4, moves on to 6, the end of
        // the grown text, and answers 3.
        for (;;) {
            int32_t found = FLDEDfindIn(f.str(), at, s.search, false, s.ignoreCase, false);
            if (found < 0 || found < at)
                break;
            f.replaceRange(replacement.data(), int32_t(replacement.size()), found, found + int32_t(s.search.size()));
            at = found + int32_t(replacement.size());
            ++done;
        }
        result.setLong(done);
        return true;
    }
    case EDMULlineCount: result.setLong(f.lineCount()); return true;
    case EDMULstoredLimit: result.setLong(f.storedLimit); return true;
    case EDMULanchorLine: result.setLong(f.lineOf(f.anchor) + 1); return true;
    case EDMULanchorLineStart: result.setLong(f.lines[size_t(f.lineOf(f.anchor))].start); return true;
    case EDMULanchorLineEnd: result.setLong(f.lineEnd(f.lineOf(f.anchor))); return true;
    case EDMULselectLines: {
        int32_t first = clampTo(intParam(p, count, 0), 1, f.lineCount()) - 1;
        int32_t last = clampTo(intParam(p, count, 1), 1, f.lineCount()) - 1;
        if (last < first)
            last = first;
        const EDline& l = f.lines[size_t(last)];
        f.setSelection(f.lines[size_t(first)].start, l.start + l.length);
        return true;
    }
    case EDMULcaretToLine: {
        int32_t line = clampTo(intParam(p, count, 0), 1, f.lineCount()) - 1;
        int32_t at = f.lines[size_t(line)].start;
        f.setSelection(at, at);
        return true;
    }
    case EDMULtakeFocus: FLDsetFocusField(&f); return true;
    case EDMULoverwriteMode: result.setLong(f.has(EDoOverwrite) ? 1 : 0); return true;
    case EDMULmodified: result.setLong(f.modified ? 1 : 0); return true;
    case EDMULsetModified: f.modified = boolParam(p, count, 0); return true;
    case EDMULacceptDrops:
        if (boolParam(p, count, 0))
            f.options |= EDoAcceptsDrops | EDoShowDropPosition;
        else
            f.options &= ~uint32_t(EDoAcceptsDrops | EDoShowDropPosition);
        return true;
    default: return false;
    }
}
