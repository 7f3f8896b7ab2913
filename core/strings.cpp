// Strings: strxxx operations, qbinbuf, decimal and hexadecimal text.
#include "core/strings.h"

#include <algorithm>
#include <cstring>

#include "core/charmap.h"
#include "core/locale.h"
#include "core/memory.h"
#include "core/services.h"

namespace {

// Text to be added to a string: bytes, count and tag.
struct textRef {
    const unsigned char* p;
    int n;
    int tag;
};

textRef refOf(const strxxx& s) { return {s.chars(), s.length(), s.tag()}; }

textRef refOf(const char* text, int tag)
{
    return {reinterpret_cast<const unsigned char*>(text), static_cast<int>(ZVstrlen(text)), tag};
}

// Rule R: how text b is added to a string of tag aTag and length aLength.
// Gives the bytes to add (converted into tmp when needed) and the tag the
// string has afterwards; false when b cannot be converted.
bool reconcile(int aTag, int aLength, textRef b, str255& tmp, textRef& out, int& newTag)
{
    out = b;
    newTag = aTag;
    if (aTag == b.tag)
        return true;
    if (aLength == 0 || aTag == STRtagNeutral) {
        newTag = b.tag;
        return true;
    }
    tmp.set(b.p, std::min(b.n, 255), b.tag);
    if (!tmp.convertCharset(aTag))
        return false;
    out = {tmp.chars(), tmp.length(), aTag};
    return true;
}

// Bytes that lie inside the string itself must be copied before it moves.
textRef detach(const strxxx& s, textRef r, str255& tmp)
{
    const unsigned char* begin = s.chars();
    if (r.p >= begin && r.p < begin + s.capacity() + 1 && r.p != tmp.chars()) {
        tmp.set(r.p, r.n, r.tag);
        r.p = tmp.chars();
    }
    return r;
}

int findBytes(const unsigned char* hay, int hayLength, const unsigned char* needle, int n, int from = 0)
{
    if (n <= 0)
        return -1;
    int i = from;
    while (i <= hayLength - n) {
        i += MEMscan(true, hayLength - n + 1 - i, needle[0], hay + i);
        if (i > hayLength - n)
            break;
        if (std::memcmp(hay + i, needle, static_cast<std::size_t>(n)) == 0)
            return i;
        ++i;
    }
    return -1;
}

// The locale's, "," until it loads its own.
unsigned char thousandsSeparator() { return LOCchars.thousands; }

bool concatRef(strxxx& a, textRef b)
{
    if (b.n <= 0)
        return true;
    str255 tmp;
    textRef r;
    int newTag;
    if (!reconcile(a.tag(), a.length(), b, tmp, r, newTag))
        return false;
    int k = std::min(r.n, a.capacity() - a.length());
    std::memmove(a.chars() + a.length(), r.p, static_cast<std::size_t>(k));
    a.setLength(a.length() + k);
    a.setTag(newTag);
    return k == r.n;
}

int posRef(const strxxx& a, textRef b)
{
    if (a.length() == 0 || b.n <= 0)
        return 0;
    str255 tmp;
    if (b.tag != a.tag()) {
        tmp.set(b.p, std::min(b.n, 255), b.tag);
        if (!tmp.convertCharset(a.tag()))
            return 0;
        b = refOf(tmp);
    }
    return findBytes(a.chars(), a.length(), b.p, b.n) + 1;
}

// Takes the leading and/or trailing spaces out of the n bytes at p, moving what
// is left to the front; answers its length.
int trimSpaces(unsigned char* p, int n, bool leading, bool trailing)
{
    if (trailing)
        while (n > 0 && p[n - 1] == ' ')
            --n;
    int k = 0;
    if (leading)
        while (k < n && p[k] == ' ')
            ++k;
    std::memmove(p, p + k, static_cast<std::size_t>(n - k));
    return n - k;
}

}  // namespace


// ---- setting --------------------------------------------------------------------

void strxxx::assign(const strxxx& other)
{
    if (&other == this)
        return;
    set(other.chars(), other.length(), other.tag());
}

void strxxx::set(const void* text, int length, int tag)
{
    if (length < 0 || length > cap_)
        length = cap_;
    if (!text)
        length = 0;
    if (length > 0)
        std::memmove(chars(), text, static_cast<std::size_t>(length));
    len_ = static_cast<std::uint8_t>(length);
    tag_ = static_cast<std::uint8_t>(tag);
}

void strxxx::set(const char* text, int tag)
{
    int n = 0;
    if (text)
        while (n < cap_ && text[n])
            ++n;
    set(text, n, tag);
}

void strxxx::set(char ch, int tag) { set(&ch, 1, tag); }

void strxxx::setFromOs(const void* bytes, int n)
{
    set(bytes, std::min(std::max(n, 0), static_cast<int>(cap_)), STRtagOs);
}

// ---- adding and removing ---------------------------------------------------------

bool strxxx::concat(const strxxx& other) { return concatRef(*this, refOf(other)); }

bool strxxx::concat(const void* text, int length, int tag)
{
    return concatRef(*this, {static_cast<const unsigned char*>(text), text ? length : 0, tag});
}

bool strxxx::concat(char ch, int tag)
{
    if (len_ >= cap_)
        return false;
    unsigned char c = static_cast<unsigned char>(ch);
    if (tag != STRtagNeutral && tag != tag_) {
        if (len_ == 0 || tag_ == STRtagNeutral) {
            tag_ = static_cast<std::uint8_t>(tag);
        } else {
            CHRSETscratch scratch;
            unsigned char* out;
            std::int32_t n;
            if (!CHRSETconvert(tag, &c, 1, tag_, out, n, scratch, true))
                return false;
        }
    }
    chars()[len_++] = c;
    return true;
}

bool strxxx::insert(const strxxx& other, int position)
{
    if (position < 1 || position > len_ + 1)
        return false;
    if (other.length() == 0)
        return true;
    str255 tmp;
    textRef r;
    int newTag;
    if (!reconcile(tag_, len_, refOf(other), tmp, r, newTag))
        return false;
    r = detach(*this, r, tmp);
    int k = std::min(r.n, cap_ - len_);
    unsigned char* at = chars() + position - 1;
    std::memmove(at + k, at, static_cast<std::size_t>(len_ - position + 1));
    std::memcpy(at, r.p, static_cast<std::size_t>(k));
    len_ = static_cast<std::uint8_t>(len_ + k);
    tag_ = static_cast<std::uint8_t>(newTag);
    return k == r.n;
}

bool strxxx::insert(char ch, int position, int tag)
{
    if (len_ >= cap_ || position < 1 || position > len_ + 1)
        return false;
    strcap<1> one(1, &ch, tag);  // a NUL is a character too (markers for insertstrNul)
    return insert(one, position);
}

void strxxx::deleet(int position, int n)
{
    if (position < 1 || position > len_ || n <= 0)
        return;
    n = std::min(n, len_ - position + 1);
    std::memmove(chars() + position - 1, chars() + position - 1 + n, static_cast<std::size_t>(len_ - position + 1 - n));
    len_ = static_cast<std::uint8_t>(len_ - n);
}

void strxxx::mid(const strxxx& source, int position, int n)
{
    int sourceLength = source.length();
    tag_ = static_cast<std::uint8_t>(source.tag());
    if (position < 1 || position > sourceLength || n <= 0) {
        len_ = 0;
        return;
    }
    n = std::min({n, sourceLength - position + 1, static_cast<int>(cap_)});
    std::memmove(chars(), source.chars() + position - 1, static_cast<std::size_t>(n));
    len_ = static_cast<std::uint8_t>(n);
}

// ---- searching and comparing -------------------------------------------------------

int strxxx::pos(const strxxx& other) const { return posRef(*this, refOf(other)); }

int strxxx::pos(const void* text, int length, int tag) const
{
    return posRef(*this, {static_cast<const unsigned char*>(text), text ? length : 0, tag});
}

int strxxx::pos(const char* text, int tag) const { return posRef(*this, refOf(text, tag)); }

int strxxx::pos(char ch, int tag) const
{
    unsigned char c = static_cast<unsigned char>(ch);
    if (tag != STRtagNeutral && tag != tag_) {
        CHRSETscratch scratch;
        unsigned char* out;
        std::int32_t n;
        if (!CHRSETconvert(tag, &c, 1, tag_, out, n, scratch, true))
            return 0;
    }
    int i = MEMscan(true, len_, c, chars());
    return i < len_ ? i + 1 : 0;
}

int strxxx::compare(const strxxx& other) const
{
    return CHRSETcompare(tag_, chars(), len_, other.tag(), other.chars(), other.length(), false);
}

int strxxx::compare(const strxxx& other, bool ignoreCase) const
{
    return CHRSETcompare(tag_, chars(), len_, other.tag(), other.chars(), other.length(), ignoreCase);
}

int strxxx::compare(const char* text, int tag) const { return compare(text, tag, false); }

int strxxx::compare(const char* text, int tag, bool ignoreCase) const
{
    textRef b = refOf(text, tag);
    return CHRSETcompare(tag_, chars(), len_, b.tag, b.p, b.n, ignoreCase);
}

int strxxx::comparePrefix(const strxxx& other, int n, bool ignoreCase) const
{
    n = std::max(n, 0);
    int a = std::min(static_cast<int>(len_), n);
    int b = std::min(other.length(), n);
    int m = std::min(a, b);
    int r = CHRSETcompare(tag_, chars(), m, other.tag(), other.chars(), m, ignoreCase);
    if (r != 0)
        return r;
    return a == b ? 0 : (a < b ? -1 : 1);
}

// ---- conversion and case ---------------------------------------------------------------

bool strxxx::convertCharset(int tag)
{
    CHRSETscratch scratch;
    unsigned char* out;
    std::int32_t n;
    if (!CHRSETconvert(tag_, chars(), len_, tag, out, n, scratch, true))
        return false;
    tag_ = static_cast<std::uint8_t>(tag);
    return true;
}

bool strxxx::convcase(bool upper) { return CHRSETconvertCase(tag_, chars(), len_, upper); }

char* strxxx::cstring(int tag)
{
    convertCharset(tag);
    chars()[len_] = 0;
    return reinterpret_cast<char*>(chars());
}

unsigned char* strxxx::pstring(int tag)
{
    convertCharset(tag);
    chars()[len_] = 0;
    return reinterpret_cast<unsigned char*>(this) + 2;
}

// ---- placeholders ------------------------------------------------------------------------

bool strxxx::replaceMarker(unsigned char marker, const strxxx& other)
{
    str255 tmp;
    textRef r;
    int newTag;
    if (!reconcile(tag_, len_, refOf(other), tmp, r, newTag))
        return false;
    int at = MEMscan(true, len_, marker, chars());
    if (at >= len_)
        return false;
    if (r.n == 0) {
        deleet(at + 1, 1);
    } else {
        if (len_ + r.n > cap_)
            return false;
        r = detach(*this, r, tmp);
        unsigned char* p = chars() + at;
        std::memmove(p + r.n, p + 1, static_cast<std::size_t>(len_ - at - 1));
        std::memcpy(p, r.p, static_cast<std::size_t>(r.n));
        len_ = static_cast<std::uint8_t>(len_ + r.n - 1);
    }
    tag_ = static_cast<std::uint8_t>(newTag);
    return true;
}

bool strxxx::insertstr(const strxxx& other) { return replaceMarker('$', other); }

bool strxxx::insertstrNul(const strxxx& other) { return replaceMarker(0, other); }

void strxxx::markersToNul()
{
    unsigned char* p = chars();
    for (int i = 0; i < len_; ++i)
        if (p[i] == '$')
            p[i] = 0;
}

// ---- layout ------------------------------------------------------------------------------------

void strxxx::trim(bool leading, bool trailing)
{
    len_ = static_cast<std::uint8_t>(trimSpaces(chars(), len_, leading, trailing));
}

void strxxx::blankTabs()
{
    unsigned char* p = chars();
    for (int i = 0; i < len_; ++i) {
        if (p[i] != '\t')
            continue;
        p[i] = ' ';
        if (i + 1 < len_)
            p[++i] = ' ';
        if (i + 1 < len_ && p[i + 1] == 1)
            p[++i] = ' ';
    }
}

void strxxx::placeAt(const strxxx& other, int column, bool alignRight, bool asEscape, bool escapeAsText)
{
    if (asEscape) {
        unsigned char escape[11];
        int k = 0;
        escape[k++] = 27;
        escape[k++] = alignRight ? 5 : 3;
        std::uint32_t at = static_cast<std::uint32_t>(column) * 8u;
        if (escapeAsText) {
            for (int shift = 28; shift >= 0; shift -= 4)
                escape[k++] = static_cast<unsigned char>("0123456789ABCDEF"[(at >> shift) & 15]);
            escape[k++] = '#';
        } else {
            for (int i = 0; i < 4; ++i)
                escape[k++] = static_cast<unsigned char>(at >> (8 * i));
        }
        // A cut escape would be misread by the layout code: it goes in whole or not at all.
        if (len_ + k > cap_)
            return;
        concat(escape, k, STRtagNeutral);
        concat(other);
        return;
    }
    if (other.length() == 0)
        return;
    str255 tmp;
    textRef r;
    int newTag;
    if (!reconcile(tag_, len_, refOf(other), tmp, r, newTag))
        return;
    r = detach(*this, r, tmp);
    int n = std::min(r.n, cap_ - column);
    if (n < 1)
        return;
    int start = std::max(alignRight ? column - n : column, 1);
    n = std::min(n, cap_ - start + 1);  // a column below 1 must not carry the text past the end
    int end = start + n - 1;
    if (len_ < end) {
        std::memset(chars() + len_, ' ', static_cast<std::size_t>(end - len_));
        len_ = static_cast<std::uint8_t>(end);
    }
    std::memmove(chars() + start - 1, r.p, static_cast<std::size_t>(n));
    tag_ = static_cast<std::uint8_t>(newTag);
}

int strxxx::breakLines()
{
    static const char* const schemes[] = {"xkb:", "XKB:", "http:", "HTTP:", "https:", "HTTPS:", "ftp:", "FTP:"};
    unsigned char* p = chars();
    int lines = 1;
    for (int i = len_ - 2; i >= 0; --i) {
        if (p[i] != '/' || p[i + 1] != '/')
            continue;
        bool url = false;
        for (const char* s : schemes) {
            int n = static_cast<int>(std::strlen(s));
            url = url || (n <= i && std::memcmp(p + i - n, s, static_cast<std::size_t>(n)) == 0);
        }
        if (!url) {
            p[i] = '\r';
            p[i + 1] = '\n';
            ++lines;
        }
    }
    static const char marker[] = "<___nq>";
    const int markerLength = sizeof marker - 1;
    str255 replacement;
    bool haveReplacement = false;
    int from = 0;
    for (int count = 0; count < 19; ++count) {
        int at = findBytes(chars(), len_, reinterpret_cast<const unsigned char*>(marker), markerLength, from);
        if (at < 0)
            break;
        if (!haveReplacement) {
            if (auto& f = SVCserviceTable().locale.nqText)
                f(replacement);
            haveReplacement = true;
        }
        deleet(at + 1, markerLength);
        int before = len_;
        insert(replacement, at + 1);
        from = at + (len_ - before);
    }
    return lines;
}

// ---- qbinbuf -------------------------------------------------------------------------------------

bool qbinbuf::set(const void* bytes, int n)
{
    if (!bytes || n < 0)
        n = 0;
    int k = std::min(n, 256);
    if (k > 0)
        std::memmove(data, bytes, static_cast<std::size_t>(k));
    length = static_cast<std::int16_t>(k);
    return k == n;
}

bool qbinbuf::setFromHandle(const handle& h)
{
    if (!h.hasData()) {
        length = 0;
        return true;
    }
    return set(h.data(), h.length());
}

bool qbinbuf::differs(const qbinbuf& other) const
{
    return length != other.length ||
           std::memcmp(data, other.data, static_cast<std::size_t>(std::max<int>(length, 0))) != 0;
}

void qbinbuf::trim(bool leading, bool trailing)
{
    length = static_cast<std::int16_t>(trimSpaces(data, std::clamp<int>(length, 0, 256), leading, trailing));
}

int qbinbuf::find(unsigned char b) const
{
    int n = std::clamp<int>(length, 0, 256);
    int i = MEMscan(true, n, b, data);
    return i < n ? i : -1;
}

// ---- decimal and hexadecimal ---------------------------------------------------------------------

void stri(std::int32_t value, strxxx& out)
{
    char digits[12];
    ZVlongToString(digits, value);
    out.set(digits, STRtagNeutral);
}

bool vali(const strxxx& s, std::int32_t& value)
{
    value = 0;
    if (!CHRSETisCharset(s.tag()))
        return false;
    const unsigned char separator = thousandsSeparator();
    const unsigned char* p = s.chars();
    bool negative = false;
    int digits = 0;
    std::int32_t v = 0;
    for (int i = 0; i < s.length(); ++i) {
        unsigned char c = p[i];
        if (c == '-') {
            if (negative) {
                value = v;
                return false;
            }
            negative = true;
        } else if (c >= '0' && c <= '9') {
            int d = c - '0';
            if (digits == 10 || (digits == 9 && (v > 214748364 || v * 10 > 2147483647 - d)))
                return false;
            v = v * 10 + d;
            ++digits;
        } else if (!(c == ' ' || c < 32 || c == 127 || c == '+' || c == separator)) {
            return false;
        }
    }
    value = negative ? -v : v;
    return true;
}

void HEXappendDigits(char* text, std::uint16_t value, int n)
{
    if (!text || n < 1)
        return;
    char* end = text + std::strlen(text);
    for (int k = n - 1; k >= 0; --k)
        *end++ = k < 4 ? "0123456789ABCDEF"[(value >> (4 * k)) & 15] : '0';
    *end = 0;
}

int HEXdigit(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

namespace {

int digitOrZero(char c) { return std::max(HEXdigit(static_cast<unsigned char>(c)), 0); }

}  // namespace

int HEXdecode(unsigned char* out, const char* text)
{
    if (!out || !text)
        return 0;
    int n = 0;
    while (text[0] && text[1]) {
        out[n++] = static_cast<unsigned char>(digitOrZero(text[0]) << 4 | digitOrZero(text[1]));
        text += 2;
    }
    return n;
}
