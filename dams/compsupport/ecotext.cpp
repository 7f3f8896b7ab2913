// The component support library's text operations (see ecotext.h).
#include "dams/compsupport/ecotext.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/unicodemap.h"

namespace eco {

namespace {

char decimalChar = '.';
char thousandChar = ',';

// Both tables stay empty until their first use. The lock covers building and freeing, but callers
// read the returned table after the lock is released.
std::unique_ptr<uint8_t[]> upperCase, lowerCase;
std::mutex caseLock;

// Entry k is 10 to the power -k. REALscale indexes this with 1 to 14, so its range test and this
// list must change together.
constexpr double tenths[] = {1, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14};
// As a places value this marks a floating number: TEXTtoReal reports it for text with an exponent,
// and REALtoText leaves its fixed form from this value upwards.
constexpr int floatingPlaces = 24;
constexpr int maxSignificant = 15;
constexpr int maxExponent = 100;
constexpr uint8_t unmapped = 192;

}  // namespace

void strxxx::assign(const strxxx& other)
{
    if (&other == this)
        return;
    int n = std::min(other.length(), capacity());
    // The tag is set to OS bytes whatever tag the source carries; the characters themselves are
    // not converted.
    std::memmove(chars(), other.chars(), size_t(n));
    length_ = uint8_t(n);
    tag_ = tagOs;
}

void strxxx::assign(const char* text)
{
    int n = 0;
    // The capacity bound also ends the scan, so no more than capacity characters are taken from a
    // longer text. Null gives an empty string.
    while (text && text[n] && n < capacity())
        ++n;
    std::memcpy(chars(), text ? text : "", size_t(n));
    length_ = uint8_t(n);
    tag_ = tagOs;
}

void strxxx::assign(const std::string& text)
{
    int n = std::min(int(text.size()), capacity());
    std::memcpy(chars(), text.data(), size_t(n));
    length_ = uint8_t(n);
    tag_ = tagOs;
}

void strxxx::concat(const strxxx& other)
{
    // The count is fixed before the length changes, so a string can be appended to itself: "abc"
    // becomes "abcabc" where there is room.
    int n = std::min(other.length(), capacity() - length());
    std::memmove(chars() + length(), other.chars(), size_t(n));
    length_ = uint8_t(length_ + n);
}

void strxxx::concat(char ch)
{
    if (length() < capacity())
        chars()[length_++] = ch;
}

void strxxx::deleet(int position, int count)
{
    if (position < 1 || position > length() || count <= 0)
        return;
    // With length 5, position 4 and count 10, only 2 characters are left to remove, so count
    // becomes 2.
    count = std::min(count, length() - position + 1);
    std::memmove(chars() + position - 1, chars() + position - 1 + count, size_t(length() - position + 1 - count));
    length_ = uint8_t(length_ - count);
}

void strxxx::insert(const strxxx& other, int position)
{
    if (position < 1 || position > length() + 1)
        return;
    // The tail must be copied out first, because appending the inserted text overwrites its bytes.
    // When room runs out the tail is cut before the inserted text is. Position length + 1 leaves
    // the tail empty and simply appends.
    str255 tail;
    tail.mid(*this, position, length() - position + 1);
    length_ = uint8_t(position - 1);
    concat(other);
    concat(tail);
}

void strxxx::insert(char ch, int position)
{
    // A full string would pass the length test at capacity + 1; the last test stops that write
    // beyond the characters.
    if (position < 1 || position > length() + 1 || position > capacity())
        return;
    // In a full string the last character gives way.
    const int kept = std::min(length(), capacity() - 1);
    std::memmove(chars() + position, chars() + position - 1, size_t(kept - position + 1));
    chars()[position - 1] = ch;
    length_ = uint8_t(kept + 1);
}

void strxxx::mid(const strxxx& source, int start, int count)
{
    if (start < 1 || count <= 0 || start > source.length()) {
        length_ = 0;
        return;
    }
    // The count is held to what the source has from start and to the room here. The memmove that
    // follows lets source be this same string.
    count = std::min({count, source.length() - start + 1, capacity()});
    std::memmove(chars(), source.chars() + start - 1, size_t(count));
    length_ = uint8_t(count);
    tag_ = tagOs;
}

int strxxx::compare(const strxxx& other) const
{
    int n = std::min(length(), other.length());
    // memcmp compares unsigned bytes, so characters from 128 up sort after ASCII. "ab" against
    // "abc" ties over two bytes and the length then gives -1.
    int c = std::memcmp(chars(), other.chars(), size_t(n));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return length() == other.length() ? 0 : length() < other.length() ? -1 : 1;
}

// The terminator is not counted in the length, and later changes to the string may overwrite it,
// so call this again after a change.
const char* strxxx::cstring()
{
    // The string's own room has one byte behind its capacity for the terminator.
    chars()[length()] = 0;
    return chars();
}

int strxxx::pos(const strxxx& other) const
{
    if (other.length() == 0 || length() == 0 || other.length() > length())
        return 0;
    for (int i = 0; i + other.length() <= length(); ++i)
        if (std::memcmp(chars() + i, other.chars(), size_t(other.length())) == 0)
            return i + 1;
    return 0;
}

int strxxx::pos(char ch) const
{
    for (int i = 0; i < length(); ++i)
        if (chars()[i] == ch)
            return i + 1;
    return 0;
}

void strxxx::convcase(bool toUpper)
{
    // The table is fetched once, so the lock is taken once per call and not for each character.
    const uint8_t* table = toUpper ? upperTable() : lowerTable();
    for (int i = 0; i < length(); ++i)
        chars()[i] = char(table[uint8_t(chars()[i])]);
}

void setSeparators(char decimal, char thousand)
{
    // A zero character keeps the current separator, so either one can be changed alone.
    if (decimal)
        decimalChar = decimal;
    if (thousand)
        thousandChar = thousand;
}

char decimalSeparator() { return decimalChar; }
char thousandSeparator() { return thousandChar; }

void stri(int32_t value, strxxx& out)
{
    out.assign(std::to_string(value));
}

bool vali(const strxxx& text, int32_t& value)
{
    value = 0;
    bool negative = false;
    int digits = 0;
    int64_t v = 0;
    for (int i = 0; i < text.length(); ++i) {
        char ch = text.chars()[i];
        // One minus is accepted at any place, so "12-" reads as -12.
        if (ch == '-') {
            if (negative)
                return value = 0, false;
            negative = true;
            continue;
        }
        // Blanks, control characters, plus signs and thousand separators are skipped: "1,234"
        // gives 1234 with a comma as separator. The cast keeps bytes above 127 from counting as
        // negative and being skipped here.
        if (uint8_t(ch) < '!' || ch == '+' || ch == thousandChar)
            continue;
        if (ch < '0' || ch > '9')
            return value = 0, false;
        // Leading zeros count as digits too. Ten digits reach at most 9999999999, which the 64-bit
        // sum holds until the range test below.
        if (++digits > 10)
            return value = 0, false;
        v = v * 10 + (ch - '0');
        if (digits == 10 && v > 2147483647)
            return value = 0, false;
    }
    value = int32_t(negative ? -v : v);
    return true;
}

void REALtoText(double value, int places, int significant, strxxx& out)
{
    char text[400];
    if (places < floatingPlaces) {
        // Below this limit and with at most 23 places, the fixed form takes no more than 125
        // characters, well within the buffer.
        if (std::fabs(value) >= 1e100) {
            out.assign("?");
            return;
        }
        std::snprintf(text, sizeof text, "%.*f", std::max(places, 0), value);
    } else if (significant < 0) {
        // A negative significant asks for exponent form with that many digits: -3 prints 1234.5 as
        // 1.23e+03.
        std::snprintf(text, sizeof text, "%.*e", -significant - 1, value);
    } else {
        int digits = significant > 0 ? std::min(significant, maxSignificant) : maxSignificant;
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        // Exponent forms of numbers that fit the digits are written out.
        if (char* e = std::strchr(text, 'e')) {
            // With 15 digits, 0.00001234 first prints as 1.234e-05. Exponent -5 leads to 19
            // places, and trimming the zeros leaves 0.00001234. A value such as 1e20 keeps its
            // exponent.
            int exponent = std::atoi(e + 1);
            if (exponent >= -1 && exponent < digits)
                std::snprintf(text, sizeof text, "%.*f", std::max(0, digits - 1 - exponent), value);
            else if (exponent < -1 && -exponent < digits)
                std::snprintf(text, sizeof text, "%.*f", digits - 1 - exponent, value);
            // Texts still holding an exponent must not be trimmed, or 1.5e+20 would lose its last
            // zero and become 1.5e+2.
            if (std::strchr(text, '.') && !std::strchr(text, 'e')) {
                size_t n = std::strlen(text);
                while (n > 0 && text[n - 1] == '0')
                    text[--n] = 0;
                if (n > 0 && text[n - 1] == '.')
                    text[--n] = 0;
            }
        }
        // Numbers below one are written from the point.
        if (text[0] == '0' && text[1] == '.')
            std::memmove(text, text + 1, std::strlen(text));
        else if (text[0] == '-' && text[1] == '0' && text[2] == '.')
            std::memmove(text + 1, text + 2, std::strlen(text + 1));
    }
    // The separator is replaced last because the steps above look for a point.
    if (decimalChar != '.')
        if (char* dot = std::strchr(text, '.'))
            *dot = decimalChar;
    out.assign(text);
}

bool TEXTtoReal(const strxxx& text, double& value, int& places)
{
    value = 0;
    places = 0;
    const char* p = text.chars();
    int n = text.length();
    // A single character must be a digit, so a lone sign or point fails. Empty text passes through
    // the loop untouched and gives 0 with success.
    if (n == 1) {
        if (p[0] < '0' || p[0] > '9')
            return false;
        value = p[0] - '0';
        return true;
    }
    long double mantissa = 0;
    bool negative = false, fraction = false, exponent = false, exponentNegative = false;
    int exponentValue = 0;
    for (int i = 0; i < n; ++i) {
        char ch = p[i];
        if (exponent) {
            if (ch == '-') {
                exponentNegative = true;
                continue;
            }
            if (ch < '0' || ch > '9')
                return value = 0, false;
            exponentValue = exponentValue * 10 + (ch - '0');
            // Testing after each digit also keeps a long exponent from overflowing the int.
            if (exponentValue > maxExponent)
                return value = 0, false;
            continue;
        }
        if (ch >= '0' && ch <= '9') {
            mantissa = mantissa * 10 + (ch - '0');
            if (fraction)
                ++places;
            continue;
        }
        // A point is accepted beside the set decimal separator unless it separates thousands. This
        // test must precede the skipping of separators below.
        if ((ch == '.' && thousandChar != '.') || ch == decimalChar) {
            if (fraction)
                return value = 0, false;
            fraction = true;
            continue;
        }
        if (ch == '-') {
            negative = true;
            continue;
        }
        if (ch == 'E' || ch == 'e') {
            exponent = true;
            continue;
        }
        if (uint8_t(ch) < '!' || ch == '+' || ch == thousandChar)
            continue;
        return value = 0, false;
    }
    double v = double(mantissa);
    if (exponent) {
        // The mantissa holds the digits without their point. "1.25e3" gives 125 with 2 places, so
        // the power is 3 - 2 = 1 and the result 1250.
        int e = (exponentNegative ? -exponentValue : exponentValue) - places;
        v *= std::pow(10.0, e);
        places = floatingPlaces;
    } else {
        // "1.25" arrives as 125 with 2 places and is scaled by 0.01.
        REALscale(v, 0, places);
    }
    value = negative ? -v : v;
    return true;
}

void REALscale(double& value, int from, int to)
{
    if (value == 0 || from == to)
        return;
    int d = from - to;
    if (d <= -1 && d >= -14)
        value *= tenths[-d];
    else
        value *= std::pow(10.0, d);
}

const uint8_t* upperTable()
{
    std::lock_guard<std::mutex> guard(caseLock);
    if (!upperCase) {
        upperCase = std::make_unique<uint8_t[]>(256);
        upperCase[0] = 0;
        // Latin-1 small letters lie 32 above their capitals. 0xF7 is the division sign and stays,
        // as does 0xFF, whose capital is outside Latin-1.
        for (int i = 1; i < 256; ++i)
            upperCase[i] = uint8_t(i >= 'a' && i <= 'z' ? i - 32 : (i >= 0xE0 && i <= 0xFE && i != 0xF7) ? i - 32 : i);
    }
    return upperCase.get();
}

const uint8_t* lowerTable()
{
    std::lock_guard<std::mutex> guard(caseLock);
    if (!lowerCase) {
        lowerCase = std::make_unique<uint8_t[]>(256);
        // 0xD7, the multiplication sign, stays unchanged; 0xDF lies just beyond the range and
        // stays too.
        for (int i = 0; i < 256; ++i)
            lowerCase[i] = uint8_t(i >= 'A' && i <= 'Z' ? i + 32 : (i >= 0xC0 && i <= 0xDE && i != 0xD7) ? i + 32 : i);
    }
    return lowerCase.get();
}

void freeCaseTables()
{
    // Table pointers handed out earlier are invalid after this; the next request builds a new
    // table.
    std::lock_guard<std::mutex> guard(caseLock);
    upperCase.reset();
    lowerCase.reset();
}

uint32_t internalToUnicode(uint8_t byte) { return byte < 128 ? byte : CHRunicodeHighCodes[byte - 128]; }

uint8_t unicodeToInternal(uint32_t codePoint)
{
    if (codePoint < 128)
        return uint8_t(codePoint);
    // The search goes upwards, so the lowest byte wins if a code point occurs twice.
    for (int i = 0; i < 128; ++i)
        if (CHRunicodeHighCodes[i] == codePoint)
            return uint8_t(128 + i);
    return unmapped;
}

std::string CHRconvToUnicodeEncoding(const std::string& bytes, int kind, int encoding, bool signature)
{
    enum { utf8 = 1501, utf16be = 1502, utf16le = 1503, utf16le2 = 1504, utf32be = 1505, utf32le = 1506, utf32le2 = 1507 };
    // This return comes before the signature is written, so an unknown encoding adds nothing to
    // the bytes.
    if (encoding < utf8 || encoding > utf32le2)
        return bytes;
    std::string out;
    auto put16 = [&](uint32_t u, bool big) {
        char a = char((u >> 8) & 0xFF), b = char(u & 0xFF);
        out += big ? a : b;
        out += big ? b : a;
    };
    auto put32 = [&](uint32_t u, bool big) {
        for (int k = 0; k < 4; ++k)
            out += char((u >> (big ? 24 - 8 * k : 8 * k)) & 0xFF);
    };
    auto putCode = [&](uint32_t u) {
        switch (encoding) {
        case utf8:
            if (u < 0x80)
                out += char(u);
            else if (u < 0x800) {
                // 0xE9 becomes the two bytes 0xC3 0xA9.
                out += char(0xC0 | (u >> 6));
                out += char(0x80 | (u & 0x3F));
            } else {
                out += char(0xE0 | (u >> 12));
                out += char(0x80 | ((u >> 6) & 0x3F));
                out += char(0x80 | (u & 0x3F));
            }
            break;
        case utf16be: put16(u, true); break;
        case utf16le:
        case utf16le2: put16(u, false); break;
        case utf32be: put32(u, true); break;
        default: put32(u, false); break;
        }
    };
    // The mark goes through the same encoder as the text, which gives it the right byte order: EF
    // BB BF in UTF-8, FF FE in UTF-16 little-endian.
    if (signature)
        putCode(0xFEFF);
    for (char ch : bytes)
        putCode(kind == 1 ? internalToUnicode(uint8_t(ch)) : uint8_t(ch));
    return out;
}

}  // namespace eco
