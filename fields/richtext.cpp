// Styled text and the rich-text entry field; see richtext.h.
#include "fields/richtext.h"

#include <algorithm>
#include <cstring>

#include "core/keys.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"

namespace {

// Keeps colours, styles and objects inside the text itself, as marks of an escape byte, a kind
// byte, eight hex digits and a '#'. A colour or style mark holds until the next of its kind, so
// what is in force at a position comes from scanning the text before it. The field overrides the
// base editor's stepping, deleting, line breaking, measuring and drawing so that marks stay whole
// and take no width. A style chosen without a selection waits in the pending fields until
// replaceRange inserts text. Edits store the text first, then lay it out, then place the caret.
constexpr char hexDigits[] = "0123456789ABCDEF";
// The colour convertOldStyles writes when a lookup is absent or finds nothing.
constexpr uint32_t defaultTextColour = 0x80000008u;
// Makes one conversion fail; convertOldStyles clears it as it reads it.
bool failNext = false;

// Takes upper case alone, as RTmark writes it. A lower-case digit gives -1, and RTmarkAt then sees
// no mark.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Any kind but an object counts as a style mark here, colours and unknown kinds included. The
// caret passes over these, while an object is a step of its own.
bool isStyleMark(const std::string& t, int32_t at)
{
    int kind = 0;
    return RTmarkAt(t, at, &kind) && kind != RTkindObject;
}

bool isObjectMark(const std::string& t, int32_t at)
{
    int kind = 0;
    return RTmarkAt(t, at, &kind) && kind == RTkindObject;
}

}  // namespace

std::string RTmark(int kind, uint32_t value)
{
    std::string m(size_t(RTmarkLength), '\0');
    m[0] = char(RTescape);
    m[1] = char(kind);
    // The highest digit goes first, so 0x1F is written as 0000001F. The fixed width lets every
    // scan pass a mark by adding RTmarkLength.
    for (int i = 0; i < 8; ++i)
        m[size_t(2 + i)] = hexDigits[(value >> (28 - 4 * i)) & 0xF];
    m[10] = '#';
    return m;
}

// The bounds are tested before a byte is read, so a negative position or one too near the end
// gives false. kind and value may be null and are written only on a match. The kind byte is not
// checked, so callers compare it themselves.
bool RTmarkAt(const std::string& t, int32_t at, int* kind, uint32_t* value)
{
    if (at < 0 || size_t(at) + RTmarkLength > t.size() || uint8_t(t[size_t(at)]) != RTescape ||
        t[size_t(at) + 10] != '#')
        return false;
    uint32_t v = 0;
    for (int i = 0; i < 8; ++i) {
        int d = hexValue(t[size_t(at + 2 + i)]);
        if (d < 0)
            return false;
        v = (v << 4) | uint32_t(d);
    }
    if (kind)
        *kind = uint8_t(t[size_t(at) + 1]);
    if (value)
        *value = v;
    return true;
}

// Finds the mark that has the position inside it, or gives -1. A mark starting or ending exactly
// there does not count: with an 11-byte mark at 20, positions 21 to 30 give 20, while 20 and 31
// give -1.
int32_t RTmarkCovering(const std::string& t, int32_t position)
{
    for (int32_t p = std::max(position - RTmarkLength + 1, 0); p < position; ++p)
        if (RTmarkAt(t, p))
            return p;
    return -1;
}

// Takes out marks of every kind, objects too. Bytes that only resemble the start of a mark are
// copied as text.
std::string fldedrch::stripMarks(const std::string& t)
{
    std::string out;
    out.reserve(t.size());
    for (int32_t at = 0; at < int32_t(t.size());) {
        if (RTmarkAt(t, at)) {
            at += RTmarkLength;
            continue;
        }
        out += t[size_t(at++)];
    }
    return out;
}

// Works in place, which is possible because the text can only shrink. Without marks, or with an
// empty handle, it returns before the data is written.
void fldedrch::stripMarks(handle& h)
{
    std::string t = h.hasData() ? std::string(reinterpret_cast<const char*>(h.data()), size_t(h.length())) : "";
    std::string plain = fldedrch::stripMarks(t);
    if (plain.size() == t.size())
        return;
    std::memcpy(h.data(), plain.data(), plain.size());
    h.setLength(int32_t(plain.size()));
}

// Gives the value of the last mark of the wanted kind that starts before the position, else the
// fallback. It walks from the start of the text and passes marks whole, so the bytes within one
// are not read as text. The cost grows with the position.
uint32_t RTinForce(const std::string& t, int32_t position, int wanted, uint32_t fallback)
{
    uint32_t v = fallback;
    for (int32_t at = 0; at < position && at < int32_t(t.size());) {
        int kind = 0;
        uint32_t value = 0;
        if (RTmarkAt(t, at, &kind, &value)) {
            if (kind == wanted)
                v = value;
            at += RTmarkLength;
        } else {
            ++at;
        }
    }
    return v;
}

// Removes marks that have no effect, in three passes: the leading marks, the trailing ones, then
// the repeats. The order matters, since joining the leading marks can leave a repeat for the last
// pass to find.
std::string RTcompact(const std::string& t)
{
    int32_t n = int32_t(t.size());
    // The leading marks: the last colour and the last style stay.
    int32_t lead = 0, lastColour = -1, lastStyle = -1;
    std::string kept;
    while (lead < n && isStyleMark(t, lead)) {
        int kind = 0;
        RTmarkAt(t, lead, &kind);
        if (kind == RTkindColour)
            lastColour = lead;
        else if (kind == RTkindStyle)
            lastStyle = lead;
        else
            kept += t.substr(size_t(lead), RTmarkLength);
        lead += RTmarkLength;
    }
    // Leading marks of other kinds come first, then one colour, then one style: colour 1, style 2,
    // colour 3 becomes colour 3, style 2.
    std::string body = kept;
    if (lastColour >= 0)
        body += t.substr(size_t(lastColour), RTmarkLength);
    if (lastStyle >= 0)
        body += t.substr(size_t(lastStyle), RTmarkLength);
    body += t.substr(size_t(lead));
    // The trailing colour and style marks go.
    for (;;) {
        // Marks are peeled off the end one at a time until text or another kind stands last. A
        // text of nothing but colour and style marks ends up empty.
        int32_t at = int32_t(body.size()) - RTmarkLength;
        int kind = 0;
        if (at < 0 || !RTmarkAt(body, at, &kind) || (kind != RTkindColour && kind != RTkindStyle))
            break;
        body.resize(size_t(at));
    }
    // Marks that repeat what is in force.
    std::string out;
    // Zero can be a real value, so these flags tell "none seen yet" from 0. The first mark of each
    // kind therefore stays, whatever its value.
    bool haveColour = false, haveStyle = false;
    uint32_t colour = 0, style = 0;
    for (int32_t at = 0; at < int32_t(body.size());) {
        int kind = 0;
        uint32_t value = 0;
        if (RTmarkAt(body, at, &kind, &value)) {
            // Compared before the stored values are updated below; afterwards every mark would
            // look like a repeat.
            bool repeat = (kind == RTkindColour && haveColour && value == colour) ||
                          (kind == RTkindStyle && haveStyle && value == style);
            if (kind == RTkindColour)
                haveColour = true, colour = value;
            if (kind == RTkindStyle)
                haveStyle = true, style = value;
            if (!repeat)
                out += body.substr(size_t(at), RTmarkLength);
            at += RTmarkLength;
        } else {
            out += body[size_t(at++)];
        }
    }
    return out;
}

void RTfailNextConversion() { failNext = true; }

// Rewrites the older control bytes as marks: 15 and a byte for a colour, 14 and a byte for a
// style, 16 and two bytes for an entry of the colour map. The result is built apart from the
// handle and moved in at the end, so a failure returns 1109 with the old text untouched. Success
// returns 0.
int fldedrch::convertOldStyles(handle& h, const RToldStyleLookup& lookup)
{
    std::string t = h.hasData() ? std::string(reinterpret_cast<const char*>(h.data()), size_t(h.length())) : "";
    std::string out;
    int32_t n = int32_t(t.size());
    for (int32_t at = 0; at < n;) {
        auto b = uint8_t(t[size_t(at)]);
        if (b == 15 || b == 14) {
            // A control byte without its argument at the end of the text is dropped, and the
            // conversion stops there.
            if (at + 1 >= n)
                break;
            // References are stored one higher than the lookup counts them: a byte of 1 asks for
            // reference 0.
            int ref = uint8_t(t[size_t(at + 1)]) - 1;
            uint32_t v = 0;
            if (b == 15) {
                if (!lookup.colourRef || !lookup.colourRef(ref, v))
                    v = defaultTextColour;
                out += RTmark(RTkindColour, v);
            } else {
                if (!lookup.styleRef || !lookup.styleRef(ref, v))
                    v = 0;
                out += RTmark(RTkindStyle, v);
            }
            at += 2;
        } else if (b == 16) {
            if (at + 2 >= n)
                break;
            // The high byte comes first and the entries start at 17: bytes 1 and 4 make 260, which
            // is entry 243.
            int entry = (uint8_t(t[size_t(at + 1)]) << 8 | uint8_t(t[size_t(at + 2)])) - 17;
            uint32_t v = 0;
            if (!lookup.colourMap || !lookup.colourMap(entry, v))
                v = defaultTextColour;
            out += RTmark(RTkindColour, v);
            at += 3;
        } else {
            out += char(b);
            ++at;
        }
    }
    handle fresh;
    // Read and cleared before the test, so the forced failure hits one call and the next runs
    // normally.
    bool refuse = failNext;
    failNext = false;
    if (refuse || !fresh.setSize(int32_t(out.size()) + 1))
        return 1109;  // the text stays as it was
    // The extra byte asked for keeps the size above zero when the result is empty; the length set
    // below leaves it out.
    if (!out.empty())
        std::memcpy(fresh.data(), out.data(), out.size());
    fresh.setLength(int32_t(out.size()));
    h = std::move(fresh);
    return 0;
}

// ---- the field

fldedrch::fldedrch(const FLDCREATE* record) : fldedmul(record)
{
    kind = FLDkindRichText;
    options |= EDoKeepControls;
}

fldedrch::fldedrch(int32_t wrapWidth) : fldedmul(wrapWidth)
{
    kind = FLDkindRichText;
    options |= EDoKeepControls;
}

void fldedrch::createWindow(FLDCREATE& record)
{
    // Cleared before the base class makes the window from the record. The caller's record is
    // changed with it.
    record.style &= ~uint32_t(0x100000);  // rich text always wraps
    fldedmul::createWindow(record);
}

// One caret step to the left: past any style marks that end here, then over an object as a whole
// or one byte of text. At the start of the text it stays at 0.
int32_t fldedrch::stepLeft(const std::string& t, int32_t at) const
{
    while (at >= RTmarkLength && isStyleMark(t, at - RTmarkLength))
        at -= RTmarkLength;
    if (at >= RTmarkLength && isObjectMark(t, at - RTmarkLength))
        return at - RTmarkLength;
    return at > 0 ? at - 1 : 0;
}

// The mirror of stepLeft, so an object is crossed in one step. When nothing but style marks is
// left, the step ends at the text's length.
int32_t fldedrch::stepRight(const std::string& t, int32_t at) const
{
    int32_t n = int32_t(t.size());
    while (isStyleMark(t, at))
        at += RTmarkLength;
    if (isObjectMark(t, at))
        return at + RTmarkLength;
    return at < n ? at + 1 : n;
}

bool fldedrch::moveByKey(uint8_t vchar, bool shift, bool ctrl, bool alt)
{
    if ((vchar == VCHleft || vchar == VCHright) && !ctrl) {
        std::string t = str();
        // In right-to-left text the keys swap: the left arrow then moves towards the end of the
        // text.
        bool left = (vchar == VCHleft) != has(EDoRightToLeft);
        int32_t c = caret;
        // Without Shift, a selection first collapses to its edge on that side, and the caret takes
        // no step beyond it.
        if (!shift && anchor != caret)
            c = left ? selStart() : selEnd();
        else
            c = left ? stepLeft(t, c) : stepRight(t, c);
        setSelection(shift ? anchor : c, c);
        return true;
    }
    return fldedmul::moveByKey(vchar, shift, ctrl, alt);
}

bool fldedrch::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    // There is no overwrite mode.
    if (canEditNow() && message == FLDmKeyDown && key.isVirtual() && key.getVChar() == VCHinsert)
        return true;
    return fldedmul::keyEvent(win, message, key, flag);
}

// Handles two codes itself: 8 deletes to the left and 5 to the right. With no selection the step
// functions choose the range, so an object goes whole. At either end of the text the range can
// stay empty, and nothing happens.
void fldedrch::typeChar(uint32_t ch)
{
    if (ch != 8 && ch != 5) {
        fldedmul::typeChar(ch);
        return;
    }
    std::string t = str();
    int32_t from = selStart(), to = selEnd();
    if (from == to) {
        if (ch == 8)
            from = stepLeft(t, from);
        else
            to = stepRight(t, to);
    }
    if (from != to)
        replaceRange(nullptr, 0, from, to);
}

// Every edit with marks in play comes through here. It first removes the range, then inserts the
// new text at its start; null data or a count of 0 makes it a plain deletion. The range may come
// reversed or beyond the text, and its ends are widened to take in whole marks.
void fldedrch::replaceRange(const char* data, int32_t count, int32_t from, int32_t to)
{
    if (from > to)
        std::swap(from, to);
    std::string t = str();
    from = std::clamp<int32_t>(from, 0, int32_t(t.size()));
    to = std::clamp<int32_t>(to, 0, int32_t(t.size()));
    // Never inside a mark.
    if (int32_t m = RTmarkCovering(t, from); m >= 0)
        from = m;
    if (int32_t m = RTmarkCovering(t, to); m >= 0)
        to = m + RTmarkLength;
    uint32_t fallback = textSpec.colour;
    if (from != to) {
        // What followed the range keeps its colour and style.
        uint32_t colourStart = RTinForce(t, from, RTkindColour, fallback), colourEnd = RTinForce(t, to, RTkindColour, fallback);
        uint32_t styleStart = RTinForce(t, from, RTkindStyle, 0), styleEnd = RTinForce(t, to, RTkindStyle, 0);
        std::string keep;
        // Deleting can remove the mark that coloured the text after it. In "ab", a red mark, "c",
        // removing from 1 to 13 takes the mark along, so a new red mark is put before "c".
        if (colourEnd != colourStart)
            keep += RTmark(RTkindColour, colourEnd);
        if (styleEnd != styleStart)
            keep += RTmark(RTkindStyle, styleEnd);
        t = t.substr(0, size_t(from)) + keep + t.substr(size_t(to));
        putText(t);
        colourPending = stylePending = false;
        layout(true);
        // The caret goes before the kept marks, so text inserted next takes the style from the
        // start of the old range, not the one that followed it.
        anchor = caret = from;
        invalidateRect(nullptr);
    }
    if (count <= 0 || !data) {
        anchor = caret = from;
        updateCaret();
        return;
    }
    std::string prefix, suffix;
    uint32_t colour = RTinForce(t, from, RTkindColour, fallback);
    uint32_t style = RTinForce(t, from, RTkindStyle, 0);
    // A mark is written only if the pending colour differs from the one in force. Typing "x" in
    // red within black text inserts a red mark, "x" and a black mark; at the end of the text
    // nothing follows, so the black mark is left out.
    if (colourPending && pendingColour != colour) {
        prefix += RTmark(RTkindColour, pendingColour);
        if (from < int32_t(t.size()))
            suffix = RTmark(RTkindColour, colour);
    }
    if (stylePending && pendingStyle != style)
        prefix += RTmark(RTkindStyle, pendingStyle);
    colourPending = stylePending = false;
    std::string insert = prefix + std::string(data, size_t(count)) + suffix;
    // The range is already gone, so the base class gets an empty one and only inserts.
    fldedmul::replaceRange(insert.data(), int32_t(insert.size()), from, from);
    // The caret stands after the typed text, before the mark that gives the old colour back.
    if (!suffix.empty() && caret >= int32_t(suffix.size()))
        anchor = caret = caret - int32_t(suffix.size());
    updateCaret();
}

// Takes the base class's break and moves it so that no mark is split between two lines.
int32_t fldedrch::lineLength(const std::string& t, int32_t from)
{
    // The words are measured in the styles their marks give.
    const char* keepBase = measureBase;
    const int32_t keepSize = measureSize;
    measureWithin(t.data(), int32_t(t.size()));
    int32_t n = fldedmul::lineLength(t, from);
    measureWithin(keepBase, keepSize);
    // With a mark at 10 and a break at 15, a line from 0 ends at 10. A line that itself starts at
    // 10 takes the whole mark, because ending at 10 would leave it empty.
    int32_t end = from + n;
    // A break never falls inside a mark; a mark followed by the line's end stays with the line.
    if (int32_t m = RTmarkCovering(t, end); m >= 0)
        end = m > from ? m : m + RTmarkLength;
    // Marks after a carriage return start the next line: pulled onto this one they would stand
    // after its return, which would then count as a visible character of the line.
    const bool endsWithReturn = end > from && (t[size_t(end - 1)] == '\r' || t[size_t(end - 1)] == '\n');
    while (!endsWithReturn && isStyleMark(t, end))
        end += RTmarkLength;
    // While text remains, a line takes at least one byte, so a loop over the lines moves on
    // however narrow the field is. At the end of the text the length is 0.
    return std::max<int32_t>(end - from, std::min<int32_t>(1, int32_t(t.size()) - from));
}

namespace {

// The font style of the last style mark before a position of a text, else the fallback.
uint8_t styleBefore(const char* text, int32_t position, uint8_t fallback)
{
    // Searches backwards, so the nearest style mark is met first and the scan can stop there.
    // Starting one mark's length back means that only marks complete before the position count.
    for (int32_t at = position - RTmarkLength; at >= 0; --at) {
        if (static_cast<unsigned char>(text[at]) != RTescape)
            continue;
        int kind = 0;
        uint32_t value = 0;
        if (RTmarkAt(std::string(text + at, RTmarkLength), 0, &kind, &value) && kind == RTkindStyle)
            return uint8_t(value);
    }
    return fallback;
}

// Walks the text of a run between its marks: each piece (start, length) with the colour and the
// font style that the marks before it give.
template <class Each>
void forEachSegment(const char* data, int32_t count, uint32_t colour, uint8_t style, Each each)
{
    std::string t(data, size_t(std::max(count, 0)));
    for (int32_t at = 0; at < count;) {
        int kind = 0;
        uint32_t value = 0;
        if (RTmarkAt(t, at, &kind, &value)) {
            if (kind == RTkindColour)
                colour = value;
            else if (kind == RTkindStyle)
                style = uint8_t(value);
            at += RTmarkLength;
            continue;
        }
        int32_t end = at;
        while (end < count && !RTmarkAt(t, end))
            ++end;
        each(at, uint16_t(std::min<int32_t>(end - at, 65535)), colour, style);
        at = end;
    }
}

// A font in a style of the marks (0: the plain face).
qfnt styled(qfnt q, uint8_t style)
{
    q.style = style;
    return q;
}

}  // namespace

// Names the text that runWidth may look back into for the style at a run's start. Only the pointer
// is kept. Null sets the size to 0, and runs are then measured from textSpec.style.
void fldedrch::measureWithin(const char* text, int32_t size)
{
    measureBase = text;
    measureSize = text ? size : 0;
}

// Adds up the pieces between the marks, each measured in its own style, because a bold piece is
// wider than a plain one. The marks add nothing. Colour does not affect width, so 0 is passed for
// it.
int32_t fldedrch::styledWidth(const char* data, int32_t count, uint8_t style)
{
    const qfnt q = FLDfontOf(this);
    int32_t width = 0;
    forEachSegment(data, count, 0, style, [&](int32_t at, uint16_t length, uint32_t, uint8_t inForce) {
        const qfnt f = styled(q, inForce);
        width += GDItextWidth(data + at, length, &f);
    });
    return width;
}

int32_t fldedrch::runWidth(const char* data, int32_t count)
{
    if (count <= 0)
        return 0;
    uint8_t style = textSpec.style;
    // A run that points into the named text starts in the style its earlier marks left. Any other
    // pointer, such as one into a copy, starts in the field's own style.
    if (measureBase && data >= measureBase && data < measureBase + measureSize)
        style = styleBefore(measureBase, int32_t(data - measureBase), style);
    return styledWidth(data, count, style);
}

// Finds the caret position nearest to x, which is counted from the run's start. It moves by
// stepRight, so the answer does not fall inside a mark.
int32_t fldedrch::positionFromX(const char* data, int32_t count, int32_t x)
{
    std::string t(data, size_t(std::max(count, 0)));
    int32_t at = 0, width = 0;
    while (at < count) {
        int32_t next = stepRight(t, at);
        int32_t w = runWidth(data + at, next - at);
        // The middle of a character decides: for one 10 wide at the start, x of 4 gives the
        // position before it and x of 5 goes on to the next.
        if (width + w / 2 > x)
            return at;
        width += w;
        at = next;
    }
    return count;
}

// Draws in two passes: first all the text in its marked styles, then the selected part again on a
// highlight band. from and to count from the start of the run, as data does.
void fldedrch::drawTextRun(os::Dc* dc, const qrect& r, const char* data, int32_t count, int32_t from, int32_t to)
{
    // Segments between marks, each in the colour and font style in force there (the marks of the
    // lines before count); the selection over it.
    std::string t(data, size_t(std::max(count, 0)));
    const qfnt q = FLDfontOf(this);
    const std::string whole = str();
    // The run's place in the whole text, needed because the marks that set its first colour and
    // style may stand on earlier lines.
    const int32_t start = std::clamp<int32_t>(runStart, 0, int32_t(whole.size()));
    const uint32_t colour = RTinForce(whole, start, RTkindColour, textSpec.colour);
    const uint8_t firstStyle = styleBefore(whole.data(), start, textSpec.style);
    dc->setBkMode(os::BkTransparent);
    int32_t x = r.left;
    forEachSegment(data, count, colour, firstStyle, [&](int32_t at, uint16_t length, uint32_t inColour, uint8_t inStyle) {
        const qfnt f = styled(q, inStyle);
        os::Handle font = GDIcreateFont(&f, inStyle);
        os::Handle old = dc->selectObject(font);
        GDIsetTextColor(dc, inColour);
        GDIdrawText(dc, x, r.top + textTop, data + at, length, 0);
        x += GDItextWidth(data + at, length, &f);
        // The old font goes back before the new one is deleted, since GDI must not delete a font
        // that is still selected.
        dc->selectObject(old);
        GDIdeleteObject(font);
    });
    if (canEditNow() && from < to) {
        // A selection can begin before this run or end after it: with 10 bytes, -3 to 14 becomes 0
        // to 10.
        const int32_t a = std::clamp(from, 0, count), b = std::clamp(to, 0, count);
        // The band starts where the styled text before it ends; the selected text shows plain.
        const int32_t x0 = r.left + styledWidth(data, a, firstStyle);
        // The piece is drawn in one call, so its marks have to go first or they would show as
        // characters.
        const std::string selected = fldedrch::stripMarks(t.substr(size_t(a), size_t(b - a)));
        // The band's right edge is its last pixel: from 20 up to a styled width of 50 it covers 20
        // to 49.
        const int32_t x1 = r.left + styledWidth(data, b, firstStyle) - 1;
        qrect band{x0, r.top + textTop, x1, r.top + textTop + GDIfontHeight(&q) - 1};
        os::Handle font = GDIcreateFont(&q, q.style);
        os::Handle old = dc->selectObject(font);
        uint32_t keep = GDIgetTextColor(dc);
        GDIsetTextColor(dc, FLDcolourHighlight);
        GDIfillRect(dc, &band, GDIgetStockBrush(4));
        GDIsetTextColor(dc, FLDcolourHighlightText);
        GDIdrawText(dc, x0, r.top + textTop, selected.data(), uint16_t(selected.size()), 0);
        GDIsetTextColor(dc, keep);
        dc->selectObject(old);
        GDIdeleteObject(font);
    }
}

// Applies a colour, or sets or clears one style bit, over the selection. A mark in front starts
// the change, and a mark behind brings back what was in force there. With no selection the text
// stays as it is, and the choice waits for replaceRange.
void fldedrch::applyStyle(int kind, uint32_t bit, uint32_t colour, bool set)
{
    int32_t s = selStart(), e = selEnd();
    if (s == e) {
        if (kind == RTkindColour) {
            pendingColour = colour;
            colourPending = true;
        } else {
            uint32_t now = RTinForce(str(), s, RTkindStyle, 0);
            pendingStyle = uint8_t(set ? now | bit : now & ~bit);
            stylePending = true;
        }
        return;
    }
    std::string t = str();
    uint32_t fallback = textSpec.colour;
    std::string inside;
    // Marks of the same kind inside would end the change early. Colours are dropped, as one
    // replaces them all; styles are rewritten bit by bit to keep the rest, so setting bit 2 on a
    // style of 1 gives 3.
    for (int32_t at = s; at < e;) {
        int k = 0;
        uint32_t v = 0;
        if (RTmarkAt(t, at, &k, &v) && (k == kind)) {
            if (kind == RTkindStyle)
                inside += RTmark(RTkindStyle, set ? v | bit : v & ~bit);
            at += RTmarkLength;
            continue;
        }
        inside += t[size_t(at++)];
    }
    std::string head, tail;
    if (kind == RTkindColour) {
        // Read from the text before the change, so what follows the selection looks as it did.
        tail = RTmark(RTkindColour, RTinForce(t, e, RTkindColour, fallback));
        head = RTmark(RTkindColour, colour);
    } else {
        tail = RTmark(RTkindStyle, RTinForce(t, e, RTkindStyle, 0));
        uint32_t start = RTinForce(t, s, RTkindStyle, 0);
        head = RTmark(RTkindStyle, set ? start | bit : start & ~bit);
    }
    std::string result = t.substr(0, size_t(s)) + head + inside + tail + t.substr(size_t(e));
    if (kind == RTkindStyle) {
        // A style mark that directly follows another goes: the later one wins.
        std::string cleaned;
        // Of several style marks in a row the last stays. The pass runs over the whole text, not
        // just the selection.
        for (int32_t at = 0; at < int32_t(result.size());) {
            int k = 0;
            if (RTmarkAt(result, at, &k) && k == RTkindStyle) {
                int k2 = 0;
                if (RTmarkAt(result, at + RTmarkLength, &k2) && k2 == RTkindStyle) {
                    at += RTmarkLength;
                    continue;
                }
            }
            cleaned += result[size_t(at++)];
        }
        result = cleaned;
    }
    // The end of the selection moves with the marks added or dropped. Colouring plain text adds
    // two marks, 22 bytes; if three old colour marks go at the same time, the text shrinks by 11.
    int32_t grown = int32_t(result.size()) - int32_t(t.size());
    putText(result);
    layout(true);
    anchor = s;
    caret = e + grown;
    invalidateRect(nullptr);
    updateCaret();
}

// Starts from what is in force at the selection's start and compares each mark inside with it. A
// differing mark turns the colour to -1 or the style to 255, meaning mixed. colour is 64 bits wide
// so that -1 cannot be taken for a 32-bit colour.
void fldedrch::styleOfSelection(int64_t& colour, int& style)
{
    std::string t = str();
    int32_t s = selStart(), e = selEnd();
    colour = RTinForce(t, s, RTkindColour, textSpec.colour);
    style = int(RTinForce(t, s, RTkindStyle, 0));
    for (int32_t at = s; at < e; ++at) {
        int k = 0;
        uint32_t v = 0;
        if (!RTmarkAt(t, at, &k, &v))
            continue;
        if (k == RTkindColour && int64_t(v) != colour)
            colour = -1;
        if (k == RTkindStyle && int(v) != style)
            style = 255;
    }
}

// An object is a mark of its own kind and goes in like typed text, replacing the selection. A
// pending colour or style is written out before it.
void fldedrch::insertObject(uint32_t value)
{
    std::string m = RTmark(RTkindObject, value);
    replaceRange(m.data(), int32_t(m.size()), selStart(), selEnd());
}

void fldedrch::compact()
{
    // Dropping marks shifts every later position, so the lines are laid out again at once.
    putText(RTcompact(str()));
    layout(true);
    invalidateRect(nullptr);
}

// Reports where a line lies in the text and how it begins. A line number out of range returns
// false and leaves the outputs unset. The length counts the bytes of the marks too.
bool fldedrch::lineText(int32_t line, int32_t& start, int32_t& length, uint32_t& colour, uint8_t& style)
{
    if (line < 0 || line >= lineCount())
        return false;
    const std::string t = str();
    start = lines[size_t(line)].start;
    length = lineEnd(line) - start;
    // The marks the line starts with are in force on it.
    int32_t at = start;
    while (at < start + length && RTmarkAt(t, at))
        at += RTmarkLength;
    colour = RTinForce(t, at, RTkindColour, textSpec.colour);
    style = uint8_t(RTinForce(t, at, RTkindStyle, textSpec.style));
    return true;
}

// The size the whole text needs: its widest line as runWidth measures it, by the number of lines
// times the line height. The text is named first, so that a line starting in a style set further
// up is measured in that style.
void fldedrch::extent(qrect& out)
{
    const std::string t = str();
    measureWithin(t.data(), int32_t(t.size()));
    int32_t widest = 0;
    for (int32_t i = 0; i < lineCount(); ++i) {
        const int32_t start = lines[size_t(i)].start;
        runStart = start;
        widest = std::max(widest, runWidth(t.data() + start, lineEnd(i) - start));
    }
    out = qrect{0, 0, widest, lineCount() * lineHeight()};
}
