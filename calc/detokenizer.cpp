// The detokenizer: see detokenizer.h.
#include "calc/detokenizer.h"

#include <cstring>

#include "calc/calctexts.h"
#include "calc/services.h"
#include "calc/tokenizer.h"
#include "calc/valueref.h"
#include "core/byteorder.h"
#include "core/strings.h"

namespace {

// May be null, so each use tests it: showItemList then emits the list's bytes without text, and
// TOKdetokenizeItem answers false.
const TOKparamListShower& listShower = CALCserviceTable().paramListShower;

// Takes bytes up to a control byte, a space, "]" or an apostrophe, and puts the locale's
// separators in place of "." and ",": with a decimal comma, 1.5 shows as 1,5. Characters beyond
// the buffer are not shown, but p still passes them, so the count given to emit covers the whole
// number.
void showNumber(const uint8_t* s, int32_t& p, int32_t end, const CALClocaleChars& loc, CALCtextOut& out)
{
    int32_t from = p;
    char buf[256];
    int n = 0;
    while (p < end && s[p] > 0x20 && s[p] != ']' && s[p] != 0x27) {
        char c = char(s[p++]);
        if (c == '.')
            c = loc.decimal;
        else if (c == ',')
            c = loc.thousands;
        if (n < int(sizeof buf))
            buf[n++] = c;
    }
    out.emit(p - from, 1, buf, n);
}

// A byte 1 after the opening quote marks a string to be shown in double quotes. Stored apostrophes
// are always doubled, so the shown form depends on the quotes: it''s appears as "it's" or as
// 'it''s'. A double quote inside double quotes is doubled in its turn. A string cut off by end
// gets no closing quote.
void showString(const uint8_t* s, int32_t& p, int32_t end, CALCtextOut& out)
{
    bool dq = p + 1 < end && s[p + 1] == 1;
    char q = dq ? '"' : '\'';
    out.emit(dq ? 2 : 1, 5, q);
    p += dq ? 2 : 1;
    while (p < end) {
        uint8_t c = s[p];
        if (c == 0x27) {
            // The pair has to be looked for before a single apostrophe is taken as the end of the
            // string.
            if (p + 1 < end && s[p + 1] == 0x27) {
                out.emit(2, 1, "''", dq ? 1 : 2);
                p += 2;
                continue;
            }
            out.emit(1, 5, q);
            ++p;
            return;
        }
        if (dq && c == '"')
            out.emit(1, 1, "\"\"", 2);
        else
            out.emit(1, 1, char(c));
        ++p;
    }
}

// A name stored as text: 0x7B or 0x7C, a length byte, the characters (cut at the stream's end).
void showStoredName(const uint8_t* s, int32_t& p, int32_t end, CALCtextOut& out)
{
    int32_t head = p + 1 < end ? 2 : 1;
    int32_t n = head == 2 ? s[p + 1] : 0;
    if (p + head + n > end)
        n = end - p - head;
    // The marker and length byte are reported with no text of their own, so the name's characters
    // map one to one onto their bytes.
    out.emit(head, 5, nullptr, 0);
    out.emit(n, 16, s + p + head, n);
    p += head + n;
}

void showReference(const RECREF& ctx, const uint8_t* s, int32_t& p, int32_t end, CALCtextOut& out)
{
    FVALREF ref;
    int32_t length = end;
    int32_t from = p;
    str255 name;
    // length goes in as the stream's end and comes back as the position just after the reference.
    if (ref.readTokens(ctx, s, p, length)) {
        p = length;
        const CALCresolver& r = CALCresolverOps();
        const REFservices& svc = REFserviceTable();
        bool qualify = svc.qualifyNames && svc.qualifyNames(ctx.owner);
        if (r.getRefName)
            r.getRefName(ref, qualify, false, name);
    } else {
        p = s[p] == TOKlongRef ? from + 7 : from + 2;
        if (p > end)
            p = end;
    }
    if (name.isEmpty())
        name.set("#???", STRtagNeutral);
    name.convertCharset(STRtagInternal);
    out.emit(p - from, 2, name.chars(), name.length());
}

void showPath(const RECREF& ctx, const uint8_t* s, int32_t& p, int32_t end, CALCtextOut& out)
{
    int32_t stop = end;
    // An answer that did not move past p is not accepted: TOKdetokenize would meet the same byte
    // again and never finish.
    if (CALCnotationOps().pathText(out.isMap(), ctx, s, p, stop, out) && stop > p) {
        p = stop;
        return;
    }
    int32_t size = TOKpathSize(s, p, end);
    // A path whose size cannot be told takes up the rest of the stream.
    if (!size)
        size = end - p;
    out.emit(size, 12, "#???", 4);
    p += size;
}

void showFunction(int id, int32_t tokenBytes, CALCtextOut& out)
{
    str80 name;
    if (id >= 0 && id < 500) {
        str255 n;
        TOKfunctionName(id, n, false);
        name = n;
    }
    // A map records only the bytes the token occupies, 1 or 3; the name and the opening bracket
    // are written only when real text is made. An id outside 0 to 499 shows as a bare "(".
    if (out.isMap()) {
        out.emit(1, 4, nullptr, 0);
        if (tokenBytes > 1)
            out.emit(tokenBytes - 1, 5, nullptr, 0);
        return;
    }
    out.text(name.chars(), name.length());
    out.text("(", 1);
}

void showExternal(const uint8_t* s, int32_t& p, int32_t end, CALCtextOut& out)
{
    out.emit(1, 4, nullptr, 0);
    ++p;
    int32_t from = p;
    char digits[16];
    int n = 0;
    while (p < end && s[p] != TOKsep && s[p] != TOKclose) {
        // Digits after the fifteenth are skipped but still counted in the bytes emitted.
        if (n < 15)
            digits[n++] = char(s[p]);
        ++p;
    }
    str255 name;
    str15 d;
    d.set(digits, n, STRtagNeutral);
    int32_t number = 0;
    if (vali(d, number)) {
        const CALCexternal& ext = CALCexternalOps();
        if (ext.functionName)
            ext.functionName(number, name, 2);
    }
    // Without a name from the external functions, the number itself is shown: 42 becomes "X42".
    if (name.isEmpty()) {
        name.set("X", STRtagNeutral);
        name.concat(d);
    }
    name.convertCharset(STRtagInternal);
    out.emit(p - from, 1, name.chars(), name.length());
    if (!out.isMap())
        out.text("(", 1);
    // The separator between the number and the first argument is consumed without text, since the
    // "(" already stands there. A closing code is left for the caller's loop.
    if (p < end && s[p] == TOKsep) {
        out.emit(1, 5, nullptr, 0);
        ++p;
    }
}

void showItemList(const RECREF& ctx, int id, const uint8_t* s, int32_t& p, int32_t end, CALCtextOut& out)
{
    int32_t size = TOKitemListSize(s, p, end);
    // Keeps a list whose stated size runs past the stream within it.
    if (p + size > end)
        size = end - p;
    if (listShower)
        listShower(ctx, 3, s + p, size, out);
    else
        out.emit(size, 13, nullptr, 0);
    (void)id;
    p += size;
    if (p < end && s[p] == TOKclose) {
        out.emit(1, 6, ')');
        ++p;
    }
}

}  // namespace

// Turns tokens into text from start until a closing code or end, and sets end to where it stopped;
// the closing code itself is not consumed. Every branch must move p forward or the loop would not
// end. The last branch treats any byte not claimed by the earlier tests as a function id, so a new
// kind of token needs its test before it.
void TOKdetokenize(const RECREF& ctx, const uint8_t* s, int32_t start, int32_t& end, CALCtextOut& out)
{
    CALClocaleChars loc;
    CALCgetLocaleChars(loc);
    int32_t p = start;
    while (p < end) {
        uint8_t b = s[p];
        if (b == TOKend || b == TOKembedEnd)
            break;
        if (b == '.' || (b >= '0' && b <= '9'))
            showNumber(s, p, end, loc, out);
        else if (b == TOKquote)
            showString(s, p, end, out);
        else if ((b >= TOKadd && b <= TOKor) || b == TOKsep) {
            char t[2];
            int n = TOKoperatorText(b, t, loc.parameter);
            out.emit(1, 5, t, n);
            ++p;
        } else if (b == TOKneg) {
            out.emit(1, 5, '-');
            ++p;
        } else if (b == TOKexternal)
            showExternal(s, p, end, out);
        else if (b == TOKname119 || b == TOKname123)
            showStoredName(s, p, end, out);
        else if (b == TOKlongRef || b >= 0x80)
            showReference(ctx, s, p, end, out);
        else if (b == TOKpath)
            showPath(ctx, s, p, end, out);
        else {
            int id = b;
            int32_t size = 1;
            if (b == TOKfunction16) {
                // A 16-bit function id cut short ends the run; its remaining bytes are passed over
                // without output.
                if (p + 3 > end) {
                    p = end;
                    break;
                }
                id = BYTEgetShortBE(s + p + 1);
                size = 3;
            }
            showFunction(id, size, out);
            p += size;
            // The item list starts right after the function's token, so p must already be past it.
            if (TOKtakesItemList(id))
                showItemList(ctx, id, s, p, end, out);
        }
    }
    end = p;
}

namespace {

// Alternates between plain text, copied byte for byte, and calculations opened by the marker.
// Either marker shows as "[". A "[" directly after it means a literal bracket, shown as "[[", and
// plain text continues.
void embeddedText(const RECREF& ctx, const uint8_t* s, int32_t start, int32_t end, CALCtextOut& out, bool flagged)
{
    uint8_t marker = flagged ? 0x1f : '[';
    int32_t p = start;
    while (p < end) {
        int32_t q = p;
        while (q < end && s[q] != marker)
            ++q;
        out.emit(q - p, 1, s + p, q - p);
        if (q >= end)
            return;
        p = q + 1;
        out.emit(1, 5, '[');
        if (p < end && s[p] == '[') {
            out.emit(1, 5, '[');
            ++p;
            continue;
        }
        int32_t stop = end;
        TOKdetokenize(ctx, s, p, stop, out);
        p = stop;
        if (p < end && s[p] == ']') {
            out.emit(1, 5, ']');
            // A calculation without its closing bracket gets one in the text; a map gets nothing,
            // as no byte stands for it.
            ++p;
        } else if (!out.isMap())
            out.text("]", 1);
    }
}

}  // namespace

void TOKdetokenizeText(const RECREF& ctx, const uint8_t* tokens, int32_t start, int32_t end, CALCtextOut& out)
{
    embeddedText(ctx, tokens, start, end, out, false);
}

void TOKdetokenizeFlaggedText(const RECREF& ctx, const uint8_t* tokens, int32_t start, int32_t end, CALCtextOut& out)
{
    // Here 0x1f opens a calculation, so a "[" in the plain text is copied like any other
    // character.
    embeddedText(ctx, tokens, start, end, out, true);
}

// Shows a single name, path or reference and gives the position after it both as the answer and in
// end. If the byte at offset starts none of these, nothing is shown and both equal offset.
int32_t TOKdetokenizeName(const RECREF& ctx, const uint8_t* s, int32_t offset, int32_t& end, CALCtextOut& out)
{
    int32_t p = offset;
    if (p >= end)
        return p;
    uint8_t b = s[p];
    if (b == TOKname119 || b == TOKname123)
        showStoredName(s, p, end, out);
    else if (b == TOKpath)
        showPath(ctx, s, p, end, out);
    else if (b == TOKlongRef || b >= 0x80)
        showReference(ctx, s, p, end, out);
    end = p;
    return p;
}

bool TOKdetokenizeItem(const RECREF& ctx, int kind, const uint8_t* tokens, int32_t length, CALCtextOut& out)
{
    // A local copy, because TOKdetokenize changes its end; where it stopped is not passed on to
    // the caller.
    int32_t end = length;
    switch (kind) {
    case 0: TOKdetokenizeText(ctx, tokens, 0, length, out); return true;
    case 14: TOKdetokenizeFlaggedText(ctx, tokens, 0, length, out); return true;
    case 16: out.emit(length, 1, tokens, length); return true;
    case 1:
    case 2:
    case 28: TOKdetokenize(ctx, tokens, 0, end, out); return true;
    default:
        if (!listShower)
            return false;
        listShower(ctx, kind, tokens, length, out);
        return true;
    }
}
