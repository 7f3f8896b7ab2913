// Built-in functions on texts: length, positions, joining, parts, case, character codes, ranges
// of characters, replacing, trimming, style escapes, scrambling and UTF-8. See functions.h.
//
// Texts are worked on in the internal character set unless a function says otherwise (43 and 44
// work in the OS set, style escapes are neutral).
#include <cstring>
#include <string>
#include <string_view>

#include "calc/builtins.h"
#include "calc/constants.h"
#include "calc/functions.h"
#include "core/charmap.h"
#include "core/locale.h"
#include "core/strings.h"
#include "core/unicode.h"

namespace {

// The text of argument k (an empty text when the call has no such argument).
const std::string& argText(CALCcall& c, int k, int scratch)
{
    std::string& s = CALCscratch(scratch);
    s.clear();
    if (c.has(k))
        CALCvalueText(c.arg(k), s);
    return s;
}

// The bytes of argument k when the entry holds them as its own text, not in the OS set: read in
// place, as CALCvalueText would give them. False for anything else.
bool ownArgText(CALCcall& c, int k, const unsigned char*& data, int32_t& length)
{
    if (!c.has(k))
        return false;
    fldvalbuf& v = c.arg(k);
    return v.getEncoding() != STRtagOs && v.ownText(data, length);
}

int32_t argInteger(CALCcall& c, int k, int32_t otherwise) { return c.has(k) ? CALCintegerOf(c.arg(k)) : otherwise; }

// 17: the length of the text.
int length(CALCcall& c)
{
    fldvalbuf& first = c.result();
    if (first.type() != fftChar)
        first.convToChar(FVALdefaultSubtype, false);
    const unsigned char* data;
    int32_t n;
    int enc;
    first.getCharPtr(data, n, enc);
    first.setLong(n > 0 ? n : 0);
    return 0;
}

// 18: the 1-based position of the first text in the second; 0 when absent or empty.
int position(CALCcall& c)
{
    const unsigned char *f, *t;
    int32_t fn, tn;
    if (ownArgText(c, 0, f, fn) && ownArgText(c, 1, t, tn)) {
        // Both texts in their entries: searched where they are.
        std::string_view in(reinterpret_cast<const char*>(t), size_t(tn));
        size_t at =
            fn == 0 ? std::string_view::npos : in.find(std::string_view(reinterpret_cast<const char*>(f), size_t(fn)));
        c.result().setLong(at == std::string_view::npos ? 0 : int32_t(at + 1));
        return 0;
    }
    const std::string& find = argText(c, 0, 0);
    const std::string& in = argText(c, 1, 1);
    size_t at = find.empty() ? std::string::npos : in.find(find);
    c.result().setLong(at == std::string::npos ? 0 : int32_t(at + 1));
    return 0;
}

// 189: the position of the last occurrence of find in the text, comparing bytes.
int lastPosition(CALCcall& c)
{
    const std::string& find = argText(c, 0, 0);
    const std::string& in = argText(c, 1, 1);
    size_t at = find.empty() || find.size() > in.size() ? std::string::npos : in.rfind(find);
    c.result().setLong(at == std::string::npos ? 0 : int32_t(at + 1));
    return 0;
}

// join's common case: the first argument and every later one held as their entries' own texts,
// none in the OS set, together at most 255 bytes; the later ones appended to the first in place.
bool joinOwnTexts(CALCcall& c)
{
    fldvalbuf& first = c.result();
    const unsigned char* data;
    int32_t total, n;
    if (first.getEncoding() == STRtagOs || !first.ownText(data, total))
        return false;
    for (int k = 1; c.has(k); ++k) {
        if (!ownArgText(c, k, data, n))
            return false;
        total += n;
    }
    if (total > 255)
        return false;
    for (int k = 1; c.has(k); ++k) {
        ownArgText(c, k, data, n);
        first.appendOwnText(data, n);
    }
    return true;
}

// 21: the first argument made character, then each later argument's text appended.
int join(CALCcall& c)
{
    fldvalbuf& first = c.result();
    if (c.op.argState == -1) {
        if (first.type() == fftConstant) {
            // Its text as the later arguments give theirs.
            std::string& text = CALCscratch(1);
            text.clear();
            CALCvalueText(first, text);
            CALCsetText(first, text);
        } else if (first.type() != fftChar)
            first.convToChar(FVALdefaultSubtype, false);
        c.op.argState = 1;
    }
    if (!c.has(1))
        return 0;
    if (joinOwnTexts(c))
        return 0;
    std::string& acc = CALCscratch(0);
    CALCtextOf(first, acc);
    for (int k = 1; c.has(k); ++k)
        CALCvalueText(c.arg(k), acc);
    CALCsetText(first, acc);
    return 0;
}

// 22: whether each character of the text lies between those of low and high at its place.
int inRange(CALCcall& c)
{
    fldvalbuf& first = c.result();
    fldvalbuf empty;
    empty.setEmptyChar(0);
    fldval& low = c.has(1) ? static_cast<fldval&>(c.arg(1)) : empty;
    fldval& high = c.has(2) ? static_cast<fldval&>(c.arg(2)) : empty;
    bool in = first.boundTest(high, 0) && first.boundTest(low, 1);
    first.setLong(in ? 1 : 0);
    return 0;
}

// 24: count characters from start (the rest without a count); start below 1 gives empty.
int middle(CALCcall& c)
{
    fldvalbuf& first = c.result();
    int32_t start = argInteger(c, 1, 0);
    int32_t count = argInteger(c, 2, INT32_MAX);
    if (first.type() != fftChar)
        first.convToChar(FVALdefaultSubtype, false);
    if (start < 1 || count < 1) {
        first.setEmptyChar(0);
        return 0;
    }
    first.setMid(start, count);
    return 0;
}

// 174, 175: the first or the last n characters.
int leftRight(CALCcall& c)
{
    fldvalbuf& first = c.result();
    int32_t n = argInteger(c, 1, 0);
    if (first.type() != fftChar)
        first.convToChar(FVALdefaultSubtype, false);
    const unsigned char* data;
    int32_t length;
    int enc;
    first.getCharPtr(data, length, enc);
    if (n <= 0) {
        first.setEmptyChar(0);
        return 0;
    }
    if (n >= length)
        return 0;
    first.setMid(c.id() == 174 ? 1 : length - n + 1, n);
    return 0;
}

// 26, 72: upper and lower case; a NULL value stays.
int changeCase(CALCcall& c)
{
    fldvalbuf& first = c.result();
    if (first.isNull())
        return 0;
    int32_t n;
    unsigned char* own = first.getEncoding() == STRtagOs ? nullptr : first.changeOwnText(n);
    if (own) {
        CHRSETconvertCase(STRtagInternal, own, n, c.id() == 26);
        return 0;
    }
    std::string& text = CALCscratch(0);
    CALCtextOf(first, text);
    CHRSETconvertCase(STRtagInternal, text.data(), int32_t(text.size()), c.id() == 26);
    CALCsetText(first, text);
    return 0;
}

bool startsWord(unsigned char previous)
{
    bool inWord = (previous >= 'a' && previous <= 'z') || (previous >= 'A' && previous <= 'Z') ||
                  (previous >= '0' && previous <= '9') || previous == '_' || previous == '\'' || previous >= 128;
    return !inWord;
}

// 76: each word with a capital first letter and the rest in lower case.
int capitalize(CALCcall& c)
{
    std::string& text = CALCscratch(0);
    CALCtextOf(c.result(), text);
    unsigned char previous = ' ';
    for (char& ch : text) {
        unsigned char b = uint8_t(ch);
        CHRSETconvertCase(STRtagInternal, &ch, 1, startsWord(previous));
        previous = b;
    }
    CALCsetText(c.result(), text);
    return 0;
}

// 43: the OS characters with these codes; codes outside 0 to 255 are skipped.
int characters(CALCcall& c)
{
    fldvalbuf& first = c.result();
    std::string& acc = CALCscratch(0);
    acc.clear();
    int from = 0;
    if (c.op.argState != -1) {
        const unsigned char* data;
        int32_t n;
        int enc;
        first.getCharPtr(data, n, enc);
        acc.assign(reinterpret_cast<const char*>(data), size_t(n > 0 ? n : 0));
        from = 1;
    }
    c.op.argState = 1;
    for (int k = from; c.has(k); ++k) {
        int32_t code = CALCintegerOf(c.arg(k));
        if (code >= 0 && code <= 255)
            acc += char(code);
    }
    CALCsetText(first, acc, STRtagOs);
    return 0;
}

// 44: the OS code of the character at position (default 1); -1 outside the text.
int characterCode(CALCcall& c)
{
    fldvalbuf& first = c.result();
    int32_t at = argInteger(c, 1, 1);
    if (first.type() != fftChar)
        first.convToChar(FVALdefaultSubtype, false);
    first.convCharset(STRtagOs);
    const unsigned char* data;
    int32_t n;
    int enc;
    first.getCharPtr(data, n, enc);
    first.setLong(at >= 1 && at <= n ? data[at - 1] : -1);
    return 0;
}

// 152: the two texts in the locale's order.
int compareTexts(CALCcall& c)
{
    const std::string& a = argText(c, 0, 0);
    const std::string& b = argText(c, 1, 1);
    c.result().setLong(LOCcompareBytes(a.data(), int32_t(a.size()), b.data(), int32_t(b.size())));
    return 0;
}

// 154, 155: every occurrence replaced; 155 does not search the replacements again.
int replace(CALCcall& c)
{
    fldvalbuf& first = c.result();
    if (first.type() != fftChar)
        first.convToChar(FVALdefaultSubtype, false);
    if (!c.has(2))
        return 0;
    first.replaceAll(c.arg(1), c.arg(2), c.id() == 155);
    return 0;
}

// 162: leading and trailing runs of a character (a space by default) removed.
int trim(CALCcall& c)
{
    std::string& text = CALCscratch(0);
    CALCtextOf(c.result(), text);
    bool leading = argInteger(c, 1, 1) != 0;
    bool trailing = argInteger(c, 2, 1) != 0;
    char ch = ' ';
    if (c.has(3)) {
        const std::string& t = argText(c, 3, 1);
        if (!t.empty())
            ch = t[0];
    }
    size_t from = 0, to = text.size();
    if (leading)
        while (from < to && text[from] == ch)
            ++from;
    if (trailing)
        while (to > from && text[to - 1] == ch)
            --to;
    CALCsetText(c.result(), text.data() + from, int32_t(to - from));
    return 0;
}

// 159: a style escape: ESC, the style code, the values as eight hexadecimal digits and "#".
int styleEscape(CALCcall& c)
{
    fldvalbuf& style = c.result();
    int32_t code = -1;
    if (style.type() == fftConstant) {
        bool ok = false;
        int id = style.getConst(850, 861, ok);
        if (ok)
            code = CALCconstValue(id);
    } else
        code = CALCintegerOf(style);
    if (!((code >= 1 && code <= 8) || code == 11 || code == 12)) {
        style.setEmptyChar(0);
        return 0;
    }
    char text[2 + 9 + 9];
    int n = 0;
    text[n++] = 27;
    text[n++] = char(code);
    n += CALClongToHex(uint32_t(argInteger(c, 1, 0)), text + n);
    if (code == 12)
        n += CALClongToHex(uint32_t(argInteger(c, 2, 0)), text + n);
    CALCsetText(style, text, n, STRtagNeutral);
    return 0;
}

// The key of 102 and 103: the second argument (cut to 15 characters), else the setting.
void scrambleKeyOf(CALCcall& c, std::string& key)
{
    if (c.has(1)) {
        key = argText(c, 1, 1);
        if (key.size() > 15)
            key.resize(15);
        return;
    }
    str15 setting;
    CALCscrambleKey(setting);
    key.assign(reinterpret_cast<const char*>(setting.chars()), size_t(setting.length()));
}

// 102: each byte plus the next key byte, as two lower-case hexadecimal digits.
int scramble(CALCcall& c)
{
    std::string key;
    scrambleKeyOf(c, key);
    std::string& text = CALCscratch(0);
    CALCtextOf(c.result(), text);
    if (key.empty()) {
        c.result().setEmptyChar(0);
        return 0;
    }
    std::string& out = CALCscratch(2);
    out.clear();
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < text.size(); ++i) {
        uint8_t b = uint8_t(uint8_t(text[i]) + uint8_t(key[i % key.size()]));
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    CALCsetText(c.result(), out);
    return 0;
}

int lowerHexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    return -1;
}

// 103: the reverse of 102; an odd digit count, or a character that is no lower-case hexadecimal
// digit, gives an empty text.
int unscramble(CALCcall& c)
{
    std::string key;
    scrambleKeyOf(c, key);
    std::string& hex = CALCscratch(0);
    CALCtextOf(c.result(), hex);
    if (key.empty() || hex.size() % 2) {
        c.result().setEmptyChar(0);
        return 0;
    }
    std::string& out = CALCscratch(2);
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = lowerHexDigit(hex[i]), lo = lowerHexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            c.result().setEmptyChar(0);
            return 0;
        }
        out += char(uint8_t(hi * 16 + lo - uint8_t(key[(i / 2) % key.size()])));
    }
    CALCsetText(c.result(), out);
    return 0;
}

// 176: the text as UTF-8 bytes; an empty binary for an empty or non-character value.
int toUtf8(CALCcall& c)
{
    fldvalbuf& first = c.result();
    const unsigned char* data = nullptr;
    int32_t n = 0;
    int enc = 1;
    if (first.type() == fftChar)
        first.getCharPtr(data, n, enc);
    if (n <= 0) {
        first.setData(fftBinary, nullptr, 0, 0);
        return 0;
    }
    CHRconvToOs utf8(true, data, n, enc ? enc : STRtagInternal);
    first.setData(fftBinary, utf8.dataPtr(), utf8.len(), 0);
    return 0;
}

// 177: UTF-8 bytes as text (malformed sequences become the replacement character); a NULL
// character value for no bytes.
int fromUtf8(CALCcall& c)
{
    fldvalbuf& first = c.result();
    unsigned char* data = nullptr;
    int32_t n = 0;
    if (first.type() == fftChar) {
        const unsigned char* p;
        int enc;
        first.getCharPtr(p, n, enc);
        data = const_cast<unsigned char*>(p);
    } else
        first.getRaw(data, n);
    if (n <= 0) {
        first.setNull(fftChar, 0);
        return 0;
    }
    CHRconvFromOs text(true, data, n, STRtagInternal);
    first.setCharData(STRtagInternal, text.dataPtr(), text.len(), 0);
    return 0;
}

// 192, 193: the value as text of at most 255 characters.
int asText(CALCcall& c)
{
    std::string& text = CALCscratch(0);
    CALCtextOf(c.result(), text);
    if (text.size() > 255)
        text.resize(255);
    CALCsetText(c.result(), text);
    return 0;
}

}  // namespace

void CALCaddTextFunctions(CALCfunction* t)
{
    t[17] = length;
    t[18] = position;
    t[21] = join;
    t[22] = inRange;
    t[24] = middle;
    t[26] = changeCase;
    t[43] = characters;
    t[44] = characterCode;
    t[72] = changeCase;
    t[76] = capitalize;
    t[102] = scramble;
    t[103] = unscramble;
    t[152] = compareTexts;
    t[154] = replace;
    t[155] = replace;
    t[159] = styleEscape;
    t[162] = trim;
    t[174] = leftRight;
    t[175] = leftRight;
    t[176] = toUtf8;
    t[177] = fromUtf8;
    t[189] = lastPosition;
    t[192] = asText;
    t[193] = asText;
}
