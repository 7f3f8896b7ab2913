// Input masks: compiling the mask language and mapping between text and mask places.
//
// Compiled form: elements of two bytes (code, argument), except a character
// class: "C", its placeholder, the number of ranges, then the lowest and
// highest character of each range. Literal elements have the code "\" and the
// literal as argument; the two separator literals have the codes "*" and ",".
#include "values/inputmask.h"

#include <cstring>

#include "core/charmap.h"
#include "core/numbers.h"
#include "core/texts.h"
#include "values/errnums.h"

namespace {

// Elements may not pass byte 159 of the 160-byte buffer.
constexpr int capacity = 159;

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Letters are judged in the STRtagOs character set, the one MASKcompile converts the mask to, so
// characters tested against a mask must be in that set too.
bool isLetter(unsigned char c) { return CHRSETisLetter(c, STRtagOs); }

// A letter counts as a capital when upper-casing leaves it unchanged, which also admits a letter
// without a separate capital.
bool isUpperLetter(unsigned char c) { return isLetter(c) && CHRSETupperChar(c, STRtagOs) == c; }

// Tells input places from literals by the code byte alone. A literal "#" written as \# has the
// code "\" and "#" only as its argument, so it is not counted as input.
bool isInputCode(unsigned char code)
{
    return code == '#' || code == '@' || code == 'A' || code == 'a' || code == 'N' || code == 'n' || code == 'C';
}

// Walks over the elements must step by this size, because a class can be longer than a pair:
// "a-fA-F0-9" has three ranges and takes 3 + 2 * 3 = 9 bytes. Byte 2 is a range count only when
// the code is "C".
int elementSize(const unsigned char* e) { return e[0] == 'C' ? 3 + 2 * e[2] : 2; }

// Ends compilation and returns false so that add can pass the result straight on. Elements
// gathered so far stay in the mask; valid is what tells callers not to use them.
bool fail(inputmask& m, int error, unsigned char ch)
{
    m.error = error;
    m.errorChar = ch;
    m.valid = false;
    m.compiling = false;
    return false;
}

bool add(inputmask& m, const unsigned char* bytes, int n)
{
    // Tested before copying, so an element that does not fit leaves elements and length untouched.
    // Of two-byte elements 79 fit (158 bytes); one more would need 160.
    if (m.length + n > capacity) {
        m.overflow = true;
        return fail(m, MASKerrCompiledTooLong, 0);
    }
    std::memcpy(m.elements + m.length, bytes, static_cast<std::size_t>(n));
    m.length += n;
    return true;
}

// The offset of input place n, walking the elements.
int inputOffset(const inputmask& m, int n)
{
    // For the mask (#) the elements start at 0, 2 and 4, so input place 0 is found at offset 2. A
    // negative n, or one past the last input place, gives -1.
    int input = 0;
    for (int off = 0; off < m.length; off += elementSize(m.elements + off)) {
        if (!isInputCode(m.elements[off]))
            continue;
        if (input++ == n)
            return off;
    }
    return -1;
}

// A code and its argument.
bool addPair(inputmask& m, unsigned char code, unsigned char argument)
{
    const unsigned char e[2] = {code, argument};
    return add(m, e, 2);
}

// The placeholder an input place shows: the one ">" set, "0" in a signed mask, "#" for a digit
// place and "@" for others after ">>", else "_".
unsigned char shownPlaceholder(const inputmask& m, unsigned char placeholder, unsigned char code)
{
    // The order decides: a placeholder given with ">" wins over the "0" of a signed mask, which
    // wins over the symbols of ">>".
    if (placeholder)
        return placeholder;
    if (m.isSigned)
        return '0';
    if (m.symbolPlaceholders)
        return code == '#' ? '#' : '@';
    return '_';
}

// A double-quoted character class, p[i] being its opening quote; i ends on the closing quote.
// An empty class adds nothing. False when the elements are full.
bool addClass(inputmask& m, const unsigned char* p, int n, int& i, unsigned char placeholder)
{
    // MASKcompile accepts at most 80 characters and each range uses up at least one, so 80 ranges
    // bound this buffer.
    unsigned char e[3 + 2 * 80];
    int ranges = 0;
    for (++i; i < n && p[i] != '"'; ++i) {
        unsigned char lo = p[i], hi = p[i];
        // A hyphen joins two characters only if something other than the closing quote follows:
        // a-f is one range, while in "a-" both characters stand for themselves, each stored as a
        // range with equal ends.
        if (i + 2 < n && p[i + 1] == '-' && p[i + 2] != '"') {
            hi = p[i + 2];
            i += 2;
        }
        e[3 + 2 * ranges] = lo;
        e[4 + 2 * ranges] = hi;
        ++ranges;
    }
    if (ranges == 0)
        return true;
    e[0] = 'C';
    e[1] = shownPlaceholder(m, placeholder, 'C');
    e[2] = static_cast<unsigned char>(ranges);
    if (!add(m, e, 3 + 2 * ranges))
        return false;
    ++m.inputs;
    return true;
}

}  // namespace

void MASKcompile(inputmask& m, const strxxx& source, bool isSigned)
{
    // Clears what an earlier compilation left, including its error. This happens before source is
    // read, so source must not be the mask's own source field.
    m = inputmask();
    m.isSigned = isSigned;
    m.compiling = true;
    str255 text(source);
    text.convertCharset(STRtagOs);
    if (text.length() > 80) {
        fail(m, MASKerrTooLong, 0);
        return;
    }
    m.source = text;
    const unsigned char* p = text.chars();
    int n = text.length();
    unsigned char placeholder = 0;  // set by ">"
    for (int i = 0; i < n; ++i) {
        // Stays at the start of the element being read, so it shows where a failure arose: ##0
        // stops with readPosition 2 and errorChar "0".
        m.readPosition = i;
        unsigned char c = p[i];
        bool added = true;
        switch (c) {
        case '#':
        case '@':
        case 'A':
        case 'a':
        case 'N':
        case 'n':
            added = addPair(m, c, shownPlaceholder(m, placeholder, c));
            if (added)
                ++m.inputs;
            break;
        case '"': added = addClass(m, p, n, i, placeholder); break;
        case '*':
        case ',':
            m.numericSeparators = true;
            added = addPair(m, c, c);
            break;
        case '\\':
            // Consuming the next character here lets even "0" or "[" through as a literal. A
            // backslash at the very end adds nothing.
            if (i + 1 < n)
                added = addPair(m, '\\', p[++i]);
            break;
        case '>':
            // After the first input place ">>" is no longer special: the second ">" simply becomes
            // the placeholder. A placeholder holds until the next ">", so >*## shows "*" in both
            // places.
            if (m.inputs == 0 && i + 1 < n && p[i + 1] == '>') {
                m.symbolPlaceholders = true;
                ++i;
            } else if (i + 1 < n) {
                placeholder = p[++i];
            }
            break;
        case '^': m.caret = true; break;
        case '0':
        case '9':
        case '[':
        case ']':
        case '{':
        case '}': fail(m, MASKerrBadChar, c); return;
        default: added = addPair(m, '\\', c); break;
        }
        if (!added)
            return;
    }
    m.compiling = false;
    m.valid = true;
}

bool MASKerrorText(const inputmask& m, strxxx& out)
{
    out.set("", STRtagOs);
    if (m.valid)
        return true;
    str255 text;
    RESloadString(m.error, text);
    // The length errors set errorChar to 0, and then the message stands alone.
    if (m.errorChar)
        text.concat(static_cast<char>(m.errorChar), STRtagOs);
    out = text;
    return false;
}

int MASKoffsetOfInput(const inputmask& m, int n) { return inputOffset(m, n); }

int MASKplaceOfInput(const inputmask& m, int n)
{
    int place = 0, input = 0;
    // The input counter advances only on input places, place on every element. In (##) input place
    // 1 is shown place 2.
    for (int off = 0; off < m.length; off += elementSize(m.elements + off), ++place)
        if (isInputCode(m.elements[off]) && input++ == n)
            return place;
    return -1;
}

int MASKinputsBefore(const inputmask& m, int place)
{
    int inputs = 0, at = 0;
    // The element at place itself is not counted: in (##) place 2 has one input before it. A place
    // past the end gives the count for the whole mask.
    for (int off = 0; off < m.length && at < place; off += elementSize(m.elements + off), ++at)
        if (isInputCode(m.elements[off]))
            ++inputs;
    return inputs;
}

int MASKdecimalPlace(const inputmask& m)
{
    unsigned char decimal = static_cast<unsigned char>(NUMdecimalChar());
    int place = 0;
    for (int off = 0; off < m.length; off += elementSize(m.elements + off), ++place) {
        const unsigned char* e = m.elements + off;
        // Once the mask has used "*" or ",", only "*" marks the decimal place; a literal that
        // happens to equal the decimal character no longer counts.
        if (m.numericSeparators ? e[0] == '*' : (e[0] == '\\' && e[1] == decimal))
            return place;
    }
    return -1;
}

bool MASKtestChar(const inputmask& m, int n, unsigned char& ch)
{
    int off = inputOffset(m, n);
    if (off < 0)
        return false;
    const unsigned char* e = m.elements + off;
    bool sign = ch == '+' || ch == '-';
    auto test = [&](unsigned char c) {
        switch (e[0]) {
        // The first input place takes a sign even in an unsigned mask; later digit places take one
        // only in a signed mask.
        case '#': return isDigit(c) || ((m.isSigned || n == 0) && (c == '+' || c == '-'));
        case '@': return (c >= 32 && c <= 126) || c >= 128;
        case 'A': return isUpperLetter(c);
        case 'a': return isLetter(c);
        case 'N': return isDigit(c) || (m.isSigned && sign) || isUpperLetter(c);
        case 'n': return isDigit(c) || (m.isSigned && sign) || isLetter(c);
        case 'C':
            for (int r = 0; r < e[2]; ++r)
                if (c >= e[3 + 2 * r] && c <= e[4 + 2 * r])
                    return true;
            return false;
        default: return false;
        }
    };
    if (test(ch))
        return true;
    if (e[0] == 'A' || e[0] == 'N') {
        unsigned char upper = CHRSETupperChar(ch, STRtagOs);
        // ch is replaced only when its capital fits, so a refused character comes back unchanged.
        // At an "A" place "b" becomes "B".
        if (upper != ch && test(upper)) {
            ch = upper;
            return true;
        }
    }
    return false;
}

int MASKmatch(const inputmask& m, int from, const unsigned char* text, int count)
{
    int fit = 0;
    for (; fit < count; ++fit) {
        // A copy is tested, so the caller's text keeps its small letters even where their capitals
        // were what fitted. Running past the last input place also ends the count.
        unsigned char c = text[fit];
        if (!MASKtestChar(m, from + fit, c))
            break;
    }
    return fit;
}

bool MASKshowText(const inputmask& m, const unsigned char* input, int count, unsigned char* out, int& length, int limit)
{
    length = 0;
    int next = 0;
    for (int off = 0; off < m.length; off += elementSize(m.elements + off)) {
        // Checked before each element, so a text of exactly limit characters succeeds; on false,
        // out already holds the first limit characters.
        if (length >= limit)
            return false;
        const unsigned char* e = m.elements + off;
        unsigned char c;
        if (e[0] == '*')
            c = static_cast<unsigned char>(NUMdecimalChar());
        else if (e[0] == ',')
            c = static_cast<unsigned char>(NUMthousandsSeparator());
        else if (e[0] == '\\')
            c = e[1];
        else {
            // A 0 in the input shows the placeholder but still uses up its place, which keeps
            // later characters aligned. With the mask ##-## and the input 12 the result is 12-__.
            c = next < count && input[next] ? input[next] : e[1];
            ++next;
        }
        out[length++] = c;
    }
    return true;
}
