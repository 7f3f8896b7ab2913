#include "dams/sqlite/utf8text.h"

#include <array>
#include <cstdint>

#include "core/unicodemap.h"

namespace sqlitedam {
namespace {

constexpr char32_t codePointOf(int code) { return code < 128 ? char32_t(code) : CHRunicodeHighCodes[code - 128]; }

// The program's own choice where two codes share a code point: below U+0100 the higher code,
// above it the lower, so that texts read here equal texts the program converts itself.
constexpr std::array<unsigned char, 256> buildLow()
{
    std::array<unsigned char, 256> t{};
    for (auto& e : t)
        e = standIn;
    t[0] = 0;
    for (int code = 1; code < 256; ++code)
        if (codePointOf(code) < 256)
            t[codePointOf(code)] = static_cast<unsigned char>(code);
    return t;
}
constexpr auto lowCodes = buildLow();

unsigned char codeOf(char32_t cp)
{
    if (cp < 256)
        return lowCodes[cp];
    for (int code = 128; code < 256; ++code)
        if (codePointOf(code) == cp)
            return static_cast<unsigned char>(code);
    return standIn;
}

// The code point of the sequence at text[at], and how many bytes it takes; a malformed
// sequence (a stray or missing continuation, an overlong form, a surrogate, beyond U+10FFFF)
// takes one byte and has no code point.
bool decode(const unsigned char* text, size_t n, size_t at, char32_t& cp, size_t& used)
{
    unsigned char lead = text[at];
    used = 1;
    if (lead < 0x80) {
        cp = lead;
        return true;
    }
    size_t extra = lead >= 0xC2 && lead <= 0xDF   ? 1
                   : lead >= 0xE0 && lead <= 0xEF ? 2
                   : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                  : 0;
    if (extra == 0 || at + extra >= n)
        return false;
    char32_t v = lead & (0x3F >> extra);
    for (size_t k = 1; k <= extra; ++k) {
        if ((text[at + k] & 0xC0) != 0x80)
            return false;
        v = (v << 6) | (text[at + k] & 0x3F);
    }
    static constexpr char32_t lowest[4] = {0, 0x80, 0x800, 0x10000};
    if (v < lowest[extra] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return false;
    cp = v;
    used = extra + 1;
    return true;
}

}  // namespace

std::string utf8FromInternal(const char* text, size_t n)
{
    std::string out;
    out.reserve(n + n / 4);
    for (size_t i = 0; i < n; ++i) {
        char32_t cp = codePointOf(static_cast<unsigned char>(text[i]));
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string internalFromUtf8(const char* text, size_t n)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::string out;
    out.reserve(n);
    for (size_t at = 0; at < n;) {
        char32_t cp = 0;
        size_t used = 1;
        out += char(decode(bytes, n, at, cp, used) ? codeOf(cp) : standIn);
        at += used;
    }
    return out;
}

char32_t firstUnheld(const char* text, size_t n)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (size_t at = 0; at < n;) {
        char32_t cp = 0;
        size_t used = 1;
        if (!decode(bytes, n, at, cp, used))
            return 0xFFFD;
        if (codeOf(cp) == standIn && cp != codePointOf(standIn))
            return cp;
        at += used;
    }
    return 0;
}

}  // namespace sqlitedam
