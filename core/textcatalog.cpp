// Text catalogues: see textcatalog.h.
#include "core/textcatalog.h"

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 marks the five unused codes. The rest of 0xA0 to 0xFF equals
// U+00A0 to U+00FF.
constexpr uint16_t cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The first test takes the codes whose byte equals the code point; the loop searches the table for
// the rest. On false, out keeps whatever it held before.
bool osByteOf(uint32_t cp, char& out)
{
    // U+0080 to U+009F fall through on purpose: their bytes mean other characters in Windows-1252,
    // and since the table holds none of these code points they end as unmappable.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        out = char(cp);
        return true;
    }
    for (int i = 0; i < 32; ++i)
        if (cp1252High[i] != 0 && cp1252High[i] == cp) {
            // The table index is the distance from byte 0x80: U+2122 stands at index 25 and gives
            // 0x99.
            out = char(0x80 + i);
            return true;
        }
    return false;
}

// Reads one UTF-8 sequence at s[i]; false when malformed (overlong, surrogate, too large, cut).
bool nextCodePoint(std::string_view s, size_t& i, uint32_t& cp)
{
    // The caller must pass i below s.size(), as this byte is read without a check.
    auto b = uint8_t(s[i]);
    // The lead byte tells how many continuation bytes follow. A continuation byte in lead
    // position, or 0xF8 and above, gives -1.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // The sign is tested first because adding -1 to an unsigned index would not give a usable
    // bound. The second test makes sure that the last continuation byte exists.
    if (extra < 0 || i + extra >= s.size())
        return false;
    // The mask keeps the payload bits of the lead byte: 0x1F for one following byte, 0x0F for two,
    // 0x07 for three.
    cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        auto c = uint8_t(s[i + k]);
        if ((c & 0xC0) != 0x80)
            return false;
        cp = cp << 6 | (c & 0x3F);
    }
    // Indexed by the number of continuation bytes: the smallest code point that needs that length.
    // C0 80 decodes to 0, is below 0x80 and is refused as overlong.
    static constexpr uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    // The index moves on success alone, so after a failure it still points at the bad sequence.
    i += extra + 1;
    return true;
}

}  // namespace

bool TXTutf8ToOs(std::string_view utf8, std::string& out)
{
    // The result is built up character by character, so after a failure out holds the part
    // converted so far and not its old content.
    out.clear();
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp;
        char c;
        if (!nextCodePoint(utf8, i, cp) || !osByteOf(cp, c))
            return false;
        out.push_back(c);
    }
    return true;
}

std::string TXTosToUtf8(std::string_view os)
{
    std::string out;
    for (char c : os) {
        auto b = uint8_t(c);
        // Each byte becomes a code point of at most U+FFFD, so three UTF-8 bytes are enough and no
        // four-byte branch is needed. Byte 0x80 becomes U+20AC and leaves as E2 82 AC.
        uint32_t cp = b < 0x80 || b >= 0xA0 ? b : cp1252High[b - 0x80] ? cp1252High[b - 0x80] : 0xFFFD;
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | cp >> 6);
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xE0 | cp >> 12);
            out += char(0x80 | (cp >> 6 & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

bool TXTaddCatalog(RESbundleWriter& bundle, std::map<uint32_t, std::string>& origin, std::string_view source,
                   const std::string& fileName, std::vector<std::string>& errors)
{
    // The caller may pass a list that already holds errors of earlier catalogues; the result
    // compares sizes so that it speaks for this source alone.
    size_t errorsBefore = errors.size();
    int lineNo = 0;
    for (size_t pos = 0; pos < source.size();) {
        size_t end = source.find('\n', pos);
        if (end == std::string_view::npos)
            end = source.size();
        std::string_view line = source.substr(pos, end - pos);
        // For a last line without a newline this lands one past the size, which ends the loop.
        pos = end + 1;
        ++lineNo;
        // Drops the CR of a CRLF line end, which would otherwise become part of the text or make a
        // blank line look filled.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;
        std::string where = fileName + ":" + std::to_string(lineNo);
        size_t tab = line.find('\t');
        std::string_view number = line.substr(0, tab);
        uint64_t id = 0;
        // Ten digits are enough for 4294967295, and the largest ten-digit number, 9999999999, fits
        // 64 bits. The range test below can therefore trust id whenever good is still set.
        bool good = tab != std::string_view::npos && !number.empty() && number.size() <= 10;
        for (char c : number) {
            good = good && c >= '0' && c <= '9';
            id = id * 10 + uint64_t(c - '0');
        }
        if (!good || id > 0xFFFFFFFFu) {
            errors.push_back(where + ": expected a number, a TAB and the text");
            continue;
        }
        std::string text;
        // Nothing after the TAB is valid and defines an empty text.
        if (!TXTutf8ToOs(line.substr(tab + 1), text)) {
            errors.push_back(where + ": text " + std::to_string(id) +
                             " is not UTF-8 or holds a character the OS character set lacks");
            continue;
        }
        // emplace leaves an existing entry alone, so origin keeps the first place and a repeated
        // number never reaches the bundle. Lines refused above have not claimed their number.
        auto [it, fresh] = origin.emplace(uint32_t(id), where);
        if (!fresh || !bundle.add(RESBtext, uint32_t(id), text)) {
            errors.push_back(where + ": text " + std::to_string(id) + " is already defined at " + it->second);
            continue;
        }
    }
    return errors.size() == errorsBefore;
}
