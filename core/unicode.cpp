// Unicode: tables of the internal set and the conversion objects.
#include "core/unicode.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/charmap.h"
#include "core/errors.h"
#include "core/strings.h"
#include "core/unicodemap.h"

namespace {

constexpr const char* moduleTag = "UNICODE";

constexpr char32_t unicodeOf(int code)
{
    return code < 128 ? static_cast<char32_t>(code) : CHRunicodeHighCodes[code - 128];
}

constexpr unsigned char noCode = 0xC0;  // the inverted question mark

// Code points 0..255: the highest code wins; 0 means none (except for U+0000).
constexpr std::array<unsigned char, 256> buildLowReverse()
{
    std::array<unsigned char, 256> t{};
    for (int code = 0; code < 256; ++code)
        if (unicodeOf(code) < 256)
            t[unicodeOf(code)] = static_cast<unsigned char>(code);
    return t;
}
constexpr auto lowReverse = buildLowReverse();

struct highPair {
    char32_t codePoint;
    unsigned char code;
};

constexpr int highPairCount()
{
    int n = 0;
    for (int code = 128; code < 256; ++code)
        n += unicodeOf(code) >= 256;
    return n;
}

// Code points above 255, sorted for a binary search that finds what a search
// from the start of the code-ordered list would: the lowest code wins.
constexpr std::array<highPair, highPairCount()> buildHighReverse()
{
    std::array<highPair, highPairCount()> t{};
    int n = 0;
    for (int code = 128; code < 256; ++code)
        if (unicodeOf(code) >= 256)
            t[n++] = {unicodeOf(code), static_cast<unsigned char>(code)};
    for (int i = 1; i < n; ++i)  // insertion sort: stable, so equal code points keep code order
        for (int j = i; j > 0 && t[j].codePoint < t[j - 1].codePoint; --j)
            std::swap(t[j], t[j - 1]);
    return t;
}
constexpr auto highReverse = buildHighReverse();

constexpr unsigned char searchHigh(char32_t cp)
{
    auto it = std::lower_bound(highReverse.begin(), highReverse.end(), cp,
                               [](const highPair& p, char32_t v) { return p.codePoint < v; });
    return it != highReverse.end() && it->codePoint == cp ? it->code : noCode;
}

// Every code point a one- or two-byte UTF-8 sequence can carry, looked up directly.
constexpr std::array<unsigned char, 0x800> buildTwoByteReverse()
{
    std::array<unsigned char, 0x800> t{};
    for (char32_t cp = 0; cp < 0x800; ++cp)
        t[cp] = cp < 256 ? (cp == 0 || lowReverse[cp] ? lowReverse[cp] : noCode) : searchHigh(cp);
    return t;
}
constexpr auto twoByteReverse = buildTwoByteReverse();

// UTF-8 of each internal code: every code point of the set is below U+10000.
struct utf8Form {
    unsigned char length;
    unsigned char bytes[3];
};
constexpr std::array<utf8Form, 256> buildUtf8Forms()
{
    std::array<utf8Form, 256> t{};
    for (int code = 0; code < 256; ++code) {
        char32_t cp = unicodeOf(code);
        if (cp < 0x80)
            t[code] = {1, {static_cast<unsigned char>(cp), 0, 0}};
        else if (cp < 0x800)
            t[code] = {
                2, {static_cast<unsigned char>(0xC0 | (cp >> 6)), static_cast<unsigned char>(0x80 | (cp & 0x3F)), 0}};
        else
            t[code] = {3,
                       {static_cast<unsigned char>(0xE0 | (cp >> 12)),
                        static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)),
                        static_cast<unsigned char>(0x80 | (cp & 0x3F))}};
    }
    return t;
}
constexpr auto utf8Forms = buildUtf8Forms();

// The OS code page (Windows-1252) as UTF-16; bytes it leaves undefined stand
// for the control code of their own value.
constexpr char16_t osHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::atomic<bool> encodingModeOn{false};

constexpr char32_t replacement = 0xFFFD;

enum class seq { ok, cut, bad };

// One UTF-8 character at b[pos]: pos is left on its last byte. A malformed
// sequence gives U+FFFD with pos left on the lead byte, so the bytes after it
// are read again; a sequence cut by the end of the input gives 0.
char32_t decodeOne(const unsigned char* b, std::int32_t n, std::int32_t& pos, seq& status)
{
    status = seq::ok;
    unsigned char lead = b[pos];
    if (lead < 0x80)
        return lead;
    int extra;
    char32_t cp;
    char32_t least;
    if (lead < 0xC0 || lead > 0xF7) {
        // A continuation byte where a character should start, or a byte that
        // starts no UTF-8 sequence at all (0xF8 to 0xFF).
        status = seq::bad;
        return replacement;
    } else if (lead <= 0xDF) {
        extra = 1, cp = lead & 0x1F, least = 0x80;
    } else if (lead <= 0xEF) {
        extra = 2, cp = lead & 0x0F, least = 0x800;
    } else {
        extra = 3, cp = lead & 0x07, least = 0x10000;
    }
    std::int32_t available = std::min<std::int32_t>(extra, n - pos - 1);
    for (std::int32_t i = 1; i <= available; ++i) {
        unsigned char c = b[pos + i];
        if ((c & 0xC0) != 0x80) {
            status = seq::bad;
            return replacement;
        }
        cp = cp << 6 | (c & 0x3F);
    }
    if (available < extra) {
        pos = n - 1;
        status = seq::cut;
        return 0;
    }
    pos += extra;
    // Overlong forms and encoded surrogates would smuggle characters past checks made on the bytes.
    if (cp < least || (cp >= 0xD800 && cp <= 0xDFFF)) {
        status = seq::bad;
        return replacement;
    }
    return cp;
}

int errorOf(seq status) { return status == seq::cut ? CHRerrCut : (status == seq::bad ? CHRerrBadSequence : 0); }

void put16(std::uint16_t* unit, char16_t value, bool bigEndian)
{
    unsigned char* b = reinterpret_cast<unsigned char*>(unit);
    b[bigEndian ? 0 : 1] = static_cast<unsigned char>(value >> 8);
    b[bigEndian ? 1 : 0] = static_cast<unsigned char>(value);
}

std::uint16_t get16(const unsigned char* b, bool bigEndian)
{
    return static_cast<std::uint16_t>(bigEndian ? (b[0] << 8 | b[1]) : (b[1] << 8 | b[0]));
}

void put32(std::uint32_t* word, char32_t value, bool bigEndian)
{
    unsigned char* b = reinterpret_cast<unsigned char*>(word);
    for (int i = 0; i < 4; ++i)
        b[bigEndian ? 3 - i : i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t get32(const unsigned char* b, bool bigEndian)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(b[bigEndian ? 3 - i : i]) << (8 * i);
    return v;
}

}  // namespace

// ---- CHRunicode -------------------------------------------------------------------

char32_t CHRunicode::toUnicode(unsigned char code) { return unicodeOf(code); }

unsigned char CHRunicode::fromUnicode(char32_t cp)
{
    if (cp < twoByteReverse.size())
        return twoByteReverse[cp];
    return searchHigh(cp);
}

int CHRunicode::utf8EncodeChar(char32_t cp, unsigned char* out, bool reportBad)
{
    if (cp < 0x80) {
        out[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 3;
    }
    if (cp < 0x200000) {
        out[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
        out[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        out[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 4;
    }
    if (reportBad)
        ERRreport(moduleTag, __LINE__, true, CHRerrUnencodable);
    std::memcpy(out, "!BAD", 4);
    return 4;
}

char32_t CHRunicode::getUtf8EncodedChar(const unsigned char* bytes, std::int32_t n, std::int32_t& position, bool raw)
{
    if (!bytes || position < 0 || position >= n)
        return 0;
    seq status;
    char32_t cp = decodeOne(bytes, n, position, status);
    return raw ? cp : fromUnicode(cp);
}

std::int32_t CHRunicode::utf8ToChar(const unsigned char* bytes, std::int32_t n, unsigned char* out, std::int32_t max,
                                    int* error)
{
    if (error)
        *error = 0;
    if (!bytes || n < 1)
        return 0;
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < n && (max == 0 || count < max); ++i) {
        unsigned char b = bytes[i];
        if (b < 0x80) {
            out[count++] = b;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF && i + 1 < n && (bytes[i + 1] & 0xC0) == 0x80) {
            out[count++] = twoByteReverse[(b & 0x1F) << 6 | (bytes[i + 1] & 0x3F)];
            ++i;
            continue;
        }
        seq status;
        char32_t cp = decodeOne(bytes, n, i, status);
        out[count++] = fromUnicode(cp);
        if (error && !*error)
            *error = cp > 0x10FFFF ? CHRerrBeyondRange : errorOf(status);
    }
    return count;
}

char32_t CHRunicode::firstUnheld(const unsigned char* bytes, std::int32_t n, std::int32_t* offset)
{
    for (std::int32_t i = 0; bytes && i < n; ++i) {
        if (bytes[i] < 0x80)
            continue;
        const std::int32_t at = i;
        seq status;
        char32_t cp = decodeOne(bytes, n, i, status);
        if (status != seq::ok)
            cp = replacement;
        if (fromUnicode(cp) == noCode && cp != unicodeOf(noCode)) {
            if (offset)
                *offset = at;
            return cp;
        }
    }
    if (offset)
        *offset = -1;
    return 0;
}

std::int32_t CHRunicode::firstMalformed(const unsigned char* bytes, std::int32_t n)
{
    for (std::int32_t i = 0; bytes && i < n; ++i) {
        if (bytes[i] < 0x80)
            continue;
        const std::int32_t at = i;
        seq status;
        decodeOne(bytes, n, i, status);
        if (status != seq::ok)
            return at;
    }
    return -1;
}

std::string CHRunicode::describe(char32_t cp)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", unsigned(cp));
    std::string out = text;
    if (cp >= 0xA0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) && cp != replacement) {
        unsigned char bytes[4];
        out += " (";
        out.append(reinterpret_cast<const char*>(bytes), size_t(utf8EncodeChar(cp, bytes, false)));
        out += ")";
    }
    return out;
}

std::int32_t CHRunicode::charToUtf8(const unsigned char* codes, std::int32_t n, unsigned char* out)
{
    std::int32_t k = 0;
    for (std::int32_t i = 0; i < n; ++i)
        k += utf8EncodeChar(codes[i], out + k, false);
    return k;
}

void CHRunicode::setEncodingMode(bool on) { encodingModeOn.store(on, std::memory_order_relaxed); }

bool CHRunicode::encodingMode() { return encodingModeOn.load(std::memory_order_relaxed); }

// ---- conversion objects ---------------------------------------------------------------

namespace {

// Internal codes to UTF-8. Each code writes 3 bytes and keeps as many as its
// form has, so out needs room for 3 bytes a code.
std::int32_t internalToUtf8(const unsigned char* text, std::int32_t n, unsigned char* out)
{
    unsigned char* p = out;
    for (std::int32_t i = 0; i < n; ++i) {
        const utf8Form& f = utf8Forms[text[i]];
        p[0] = f.bytes[0];
        p[1] = f.bytes[1];
        p[2] = f.bytes[2];
        p += f.length;
    }
    return static_cast<std::int32_t>(p - out);
}

}  // namespace

CHRconvToOs::CHRconvToOs(bool utf8, const void* text, std::int32_t n, int tag)
{
    n = text ? std::max(n, 0) : 0;
    CHRSETscratch scratch;
    unsigned char* internal;
    std::int32_t k;
    if (!CHRSETconvert(tag, text, n, STRtagInternal, internal, k, scratch, false))
        internal = static_cast<unsigned char*>(const_cast<void*>(text));
    if (utf8 || CHRunicode::encodingMode()) {
        len_ = internalToUtf8(internal, n, reserve(4 * n));
    } else {
        if (n > 0)
            std::memcpy(reserve(n), internal, static_cast<std::size_t>(n));
        len_ = n;
    }
}

CHRconvFromOs::CHRconvFromOs(bool utf8, const void* bytes, std::int32_t n, int tag)
{
    n = bytes ? std::max(n, 0) : 0;
    auto* in = static_cast<const unsigned char*>(bytes);
    unsigned char* out = reserve(n);
    if (utf8 || CHRunicode::encodingMode()) {
        int e = 0;
        len_ = CHRunicode::utf8ToChar(in, n, out, n, &e);
        noteError(e);
    } else {
        if (n > 0)
            std::memcpy(out, in, static_cast<std::size_t>(n));
        len_ = n;
    }
    if (tag != STRtagInternal) {
        CHRSETscratch scratch;
        unsigned char* converted;
        std::int32_t k;
        CHRSETconvert(STRtagInternal, out, len_, tag, converted, k, scratch, true);
    }
}

CHRconvToUtf16::CHRconvToUtf16(const void* utf8, std::int32_t n, bool bigEndian, bool bom)
{
    n = utf8 ? std::max(n, 0) : 0;
    auto* in = static_cast<const unsigned char*>(utf8);
    std::uint16_t* out = reserve(n + (bom ? 1 : 0));
    std::int32_t k = 0;
    if (bom)
        put16(&out[k++], 0xFEFF, bigEndian);
    for (std::int32_t i = 0; i < n; ++i) {
        char32_t cp = in[i];
        if (cp >= 0x80) {
            seq status;
            cp = decodeOne(in, n, i, status);
            noteError(errorOf(status));
        }
        if (cp > 0x10FFFF) {
            noteError(CHRerrBeyondRange);
            cp = replacement;
        }
        if (cp > 0xFFFF) {
            put16(&out[k++], static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)), bigEndian);
            put16(&out[k++], static_cast<char16_t>(0xDC00 + (cp & 0x3FF)), bigEndian);
        } else {
            put16(&out[k++], static_cast<char16_t>(cp), bigEndian);
        }
    }
    len_ = k;
}

CHRconvFromUtf16::CHRconvFromUtf16(const void* units, std::int32_t count, bool bigEndian)
{
    count = units ? std::max(count, 0) : 0;
    auto* in = static_cast<const unsigned char*>(units);
    unsigned char* out = reserve(4 * count);
    std::int32_t k = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        char32_t cp = get16(in + 2 * i, bigEndian);
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (cp <= 0xDBFF && i + 1 < count) {
                char32_t low = get16(in + 2 * (i + 1), bigEndian);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    cp = ((cp & 0x3FF) + 0x40) << 10 | (low & 0x3FF);
                    ++i;
                } else {
                    noteError(CHRerrBadSequence);
                    cp = replacement;
                }
            } else {
                noteError(cp <= 0xDBFF ? CHRerrCut : CHRerrBadSequence);
                cp = replacement;
            }
        }
        k += CHRunicode::utf8EncodeChar(cp, out + k, true);
    }
    len_ = k;
}

CHRconvToUtf32::CHRconvToUtf32(const void* text, std::int32_t n, bool bigEndian, bool bom)
{
    n = text ? std::max(n, 0) : 0;
    auto* in = static_cast<const unsigned char*>(text);
    std::uint32_t* out = reserve(n + (bom ? 1 : 0));
    std::int32_t k = 0;
    if (bom)
        put32(&out[k++], 0xFEFF, bigEndian);
    for (std::int32_t i = 0; i < n; ++i)
        put32(&out[k++], unicodeOf(in[i]), bigEndian);
    len_ = k;
}

CHRconvFromUtf32::CHRconvFromUtf32(const void* words, std::int32_t count, bool bigEndian)
{
    count = words ? std::max(count, 0) : 0;
    auto* in = static_cast<const unsigned char*>(words);
    unsigned char* out = reserve(count);
    for (std::int32_t i = 0; i < count; ++i)
        out[i] = CHRunicode::fromUnicode(get32(in + 4 * i, bigEndian));
    len_ = count;
}

CHRconvToUniChar::CHRconvToUniChar(const void* text, std::int32_t n)
{
    n = text ? std::max(n, 0) : 0;
    auto* in = static_cast<const unsigned char*>(text);
    std::uint16_t* out = reserve(n + 1);
    for (std::int32_t i = 0; i < n; ++i)
        out[i] = in[i] >= 0x80 && in[i] < 0xA0 ? osHigh[in[i] - 0x80] : in[i];
    out[n] = 0;
    len_ = n;
}

namespace {

int canonical(int encoding) { return encoding == 1504 ? CHRencUtf16LE : (encoding == 1507 ? CHRencUtf32LE : encoding); }

}  // namespace

CHRconvToUnicodeEncoding::CHRconvToUnicodeEncoding(int encoding, const void* text, std::int32_t n, bool bom)
{
    n = text ? std::max(n, 0) : 0;
    auto* in = static_cast<const unsigned char*>(text);
    switch (canonical(encoding)) {
    case CHRencUtf8: {
        unsigned char* out = reserve(3 * n + 3, true);
        std::int32_t k = 0;
        if (bom) {
            std::memcpy(out, "\xEF\xBB\xBF", 3);
            k = 3;
        }
        len_ = k + internalToUtf8(in, n, out + k);
        break;
    }
    case CHRencUtf16BE:
    case CHRencUtf16LE: {
        CHRconvToOs utf8(true, in, n, STRtagInternal);
        CHRconvToUtf16 units(utf8.dataPtr(), utf8.len(), canonical(encoding) == CHRencUtf16BE, bom);
        len_ = 2 * units.len();
        std::memcpy(reserve(len_, true), units.dataPtr(), static_cast<std::size_t>(len_));
        break;
    }
    case CHRencUtf32BE:
    case CHRencUtf32LE: {
        CHRconvToUtf32 words(in, n, canonical(encoding) == CHRencUtf32BE, bom);
        len_ = 4 * words.len();
        std::memcpy(reserve(len_, true), words.dataPtr(), static_cast<std::size_t>(len_));
        break;
    }
    default:
        len_ = n;
        if (n > 0)
            std::memcpy(reserve(n, true), in, static_cast<std::size_t>(n));
        else
            reserve(0, true);
        break;
    }
}

namespace {

// The encoding a byte-order mark names and the mark's length; the bytes
// missing from a short input count as 0x01, which no mark contains.
int detect(const unsigned char* b, std::int32_t n, std::int32_t& skip)
{
    unsigned char f[4];
    for (int i = 0; i < 4; ++i)
        f[i] = i < n ? b[i] : 0x01;
    skip = 0;
    if (f[0] == 0xEF && f[1] == 0xBB && f[2] == 0xBF)
        return skip = 3, CHRencUtf8;
    if (f[0] == 0xFE && f[1] == 0xFF)
        return skip = 2, CHRencUtf16BE;
    if (f[0] == 0xFF && f[1] == 0xFE)
        return f[2] == 0 && f[3] == 0 ? (skip = 4, CHRencUtf32LE) : (skip = 2, CHRencUtf16LE);
    if (f[0] == 0 && f[1] == 0 && f[2] == 0xFE && f[3] == 0xFF)
        return skip = 4, CHRencUtf32BE;
    return CHRencOsBytes;
}

bool startsWith(const unsigned char* b, std::int32_t n, const char* mark, std::int32_t k)
{
    return n >= k && std::memcmp(b, mark, static_cast<std::size_t>(k)) == 0;
}

}  // namespace

CHRconvFromUnicodeEncoding::CHRconvFromUnicodeEncoding(int encoding, const void* bytes, std::int32_t n)
{
    n = bytes ? std::max(n, 0) : 0;
    auto* in = static_cast<const unsigned char*>(bytes);
    encoding = canonical(encoding);
    if (encoding == CHRencDetect) {
        std::int32_t skip;
        encoding = detect(in, n, skip);
        in += skip;
        n -= skip;
    }
    encoding_ = encoding;
    isChar_ = true;
    cset_ = STRtagInternal;
    switch (encoding) {
    case CHRencUtf8: {
        if (n > 2 && startsWith(in, n, "\xEF\xBB\xBF", 3))
            in += 3, n -= 3;
        int e = 0;
        len_ = CHRunicode::utf8ToChar(in, n, reserve(n, true), 0, &e);
        noteError(e);
        break;
    }
    case CHRencUtf16BE:
    case CHRencUtf16LE: {
        if (startsWith(in, n, "\xFE\xFF", 2) || startsWith(in, n, "\xFF\xFE", 2))
            in += 2, n -= 2;
        CHRconvFromUtf16 utf8(in, n / 2, encoding == CHRencUtf16BE);
        noteError(utf8.error());
        int e = 0;
        len_ = CHRunicode::utf8ToChar(utf8.dataPtr(), utf8.len(), reserve(utf8.len(), true), 0, &e);
        noteError(e);
        break;
    }
    case CHRencUtf32BE:
    case CHRencUtf32LE: {
        if (startsWith(in, n, "\x00\x00\xFE\xFF", 4) || startsWith(in, n, "\xFF\xFE\x00\x00", 4))
            in += 4, n -= 4;
        CHRconvFromUtf32 text(in, n / 4, encoding == CHRencUtf32BE);
        len_ = text.len();
        std::memcpy(reserve(len_, true), text.dataPtr(), static_cast<std::size_t>(len_));
        break;
    }
    default:
        isChar_ = encoding == CHRencOsBytes;
        cset_ = isChar_ ? STRtagOs : 0;
        len_ = n;
        unsigned char* out = reserve(n, true);
        if (n > 0)
            std::memcpy(out, in, static_cast<std::size_t>(n));
        break;
    }
}
