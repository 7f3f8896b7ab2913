// guilib/encodings: see encodings.h.
//
// The OS code page is the one every part of the platform layer converts through (os/codepage);
// the ten built-in pages are fixed tables of this library. Reverse tables of the built-in pages
// are built once per page, guarded, and kept for the life of the library.
#include "guilib/encodings.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "guilib/codepagetables.h"
#include "os/codepage.h"

namespace klpw {

namespace {

// Converts byte blocks in a numbered encoding to 32-bit characters and back, each conversion
// running in a constructor whose object then owns one malloc block with the result. Decoding
// settles the encoding first, from the byte-order mark if asked, and then every route ends in
// setChar or setBinary; encoding picks a route by number and ends in the byte form of setData.
// UTF-8 and UTF-16 go through the charconv classes, UTF-32 is copied word by word, and the
// built-in pages use a forward table or a reverse table built on first use. An empty input or a
// failed allocation shows as a null pointer with length 0.
constexpr unsigned char noByte = 0x2E;    // "." for a character a built-in page lacks
constexpr unsigned char osDefault = 0xBF;  // the OS code page's default character

bool isPage(int n) { return n >= CHRencPageFirst && n <= CHRencPageLast; }

// Reverses the four bytes: 0x0000FEFF becomes 0xFFFE0000, which a little-endian machine stores as
// 00 00 FE FF, the big-endian mark.
std::uint32_t swap32(std::uint32_t w)
{
    return (w >> 24) | ((w >> 8) & 0xFF00) | ((w << 8) & 0xFF0000) | (w << 24);
}

// The count is tested first, so a block shorter than the prefix, or a null one with count 0, is
// never read.
bool startsWith(const unsigned char* bytes, std::int32_t count, const unsigned char* prefix, std::int32_t n)
{
    return count >= n && std::memcmp(bytes, prefix, static_cast<std::size_t>(n)) == 0;
}

const unsigned char bomUtf8[3] = {0xEF, 0xBB, 0xBF};
const unsigned char bomBE16[2] = {0xFE, 0xFF};
const unsigned char bomLE16[2] = {0xFF, 0xFE};
const unsigned char bomBE32[4] = {0x00, 0x00, 0xFE, 0xFF};
const unsigned char bomLE32[4] = {0xFF, 0xFE, 0x00, 0x00};

unsigned char* copyBlock(const void* bytes, std::int32_t count)
{
    if (count <= 0)
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(count)));
    if (block && bytes)
        std::memcpy(block, bytes, static_cast<std::size_t>(count));
    return block;
}

}  // namespace

int CHRencodingClamp(int encoding)
{
    if (encoding == CHRencUtf16LEAlias)
        return CHRencUtf16LE;
    if (encoding == CHRencUtf32LEAlias)
        return CHRencUtf32LE;
    return encoding;
}

// ---- decoding -----------------------------------------------------------------------------------

CHRconvFromUnicodeEncoding::CHRconvFromUnicodeEncoding(int encoding, const unsigned char* bytes, std::int32_t count)
{
    if (!bytes || count < 0)
        count = 0;
    encoding = CHRencodingClamp(encoding);
    if (encoding != CHRencDetect) {
        decode(encoding, bytes, count);
        return;
    }
    // The filler 1 occurs in no mark, so a short block cannot match by accident. The two bytes FF
    // FE alone give the probe FF FE 01 01 and count as UTF-16; a filler of 0 would turn them into
    // a UTF-32 mark.
    unsigned char probe[4] = {1, 1, 1, 1};
    std::memcpy(probe, bytes, static_cast<std::size_t>(count < 4 ? count : 4));
    // The little-endian UTF-32 mark begins with the UTF-16 one, so it has to be tested before it.
    // As a result, UTF-16 text whose first character after the mark is 0 is read as UTF-32. A
    // block without a mark is taken to be in the OS code page.
    if (std::memcmp(probe, bomUtf8, 3) == 0)
        decode(CHRencUtf8, bytes + 3, count - 3);
    else if (std::memcmp(probe, bomBE16, 2) == 0)
        decode(CHRencUtf16BE, bytes + 2, count - 2);
    else if (std::memcmp(probe, bomLE16, 2) == 0 && probe[2] == 0 && probe[3] == 0)
        decode(CHRencUtf32LE, bytes + 4, count - 4);
    else if (std::memcmp(probe, bomLE16, 2) == 0)
        decode(CHRencUtf16LE, bytes + 2, count - 2);
    else if (std::memcmp(probe, bomBE32, 4) == 0)
        decode(CHRencUtf32BE, bytes + 4, count - 4);
    else
        decode(CHRencOsCodePage, bytes, count);
}

CHRconvFromUnicodeEncoding::~CHRconvFromUnicodeEncoding() { std::free(data_); }

void CHRconvFromUnicodeEncoding::decode(int encoding, const unsigned char* bytes, std::int32_t count)
{
    if (count < 0)
        count = 0;
    switch (encoding) {
    case CHRencUtf8: {
        if (startsWith(bytes, count, bomUtf8, 3))
            bytes += 3, count -= 3;
        CHRconvFromEncodedCharacters text(1, bytes, count, 0);
        setChar(CHRcsetUnicode, text.dataPtr(), text.len());
        return;
    }
    case CHRencUtf16BE:
    case CHRencUtf16LE:
        decodeUtf16(encoding == CHRencUtf16BE, bytes, count);
        return;
    case CHRencUtf32BE:
    case CHRencUtf32LE:
        decodeUtf32(encoding == CHRencUtf32BE, bytes, count);
        return;
    case CHRencOsCodePage: {
        std::vector<std::uint16_t> units(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i)
            units[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(os::cp1252ToUnicode(bytes[i]));
        // Each byte gives one unit and a unit gives at most one character, so count places are
        // enough; n is the number really stored.
        std::vector<qchar> text(static_cast<std::size_t>(count));
        std::int32_t n = CHRconvFromOs::convFromOs(units.data(), count, text.data(), count);
        setChar(CHRcsetOs, text.data(), n);
        return;
    }
    default:
        // The pointer type selects the overload: with bytes, the first argument of setChar is a
        // page number, not a character-set tag. Any number outside 1510 to 1519 that has no case
        // above ends as a binary copy.
        if (isPage(encoding))
            setChar(encoding, bytes, count);
        else
            setBinary(bytes, count);
    }
}

// Goes by way of UTF-8 because CHRconvFromUtf16 keeps a surrogate without a partner and carries
// on, where CHRconvFromOs would stop and lose the rest of the text.
void CHRconvFromUnicodeEncoding::decodeUtf16(bool bigEndian, const unsigned char* bytes, std::int32_t count)
{
    // A mark of either order is skipped, but it does not change the byte order the caller named.
    if (startsWith(bytes, count, bomLE16, 2) || startsWith(bytes, count, bomBE16, 2))
        bytes += 2, count -= 2;
    // An odd last byte is dropped: 5 bytes give 2 units.
    std::int32_t n = count / 2;
    std::vector<std::uint16_t> units(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        const unsigned char* p = bytes + 2 * i;
        // Units are put together from single bytes, so the block may lie at any address and the
        // machine's own byte order plays no part; this is why CHRconvFromUtf16 is called with swap
        // 0.
        units[static_cast<std::size_t>(i)] = bigEndian ? std::uint16_t(p[0] << 8 | p[1]) : std::uint16_t(p[1] << 8 | p[0]);
    }
    CHRconvFromUtf16 utf8(units.data(), n, 0);
    CHRconvFromBytes text(utf8.dataPtr(), utf8.len());
    setChar(CHRcsetUnicode, text.dataPtr(), text.len());
}

void CHRconvFromUnicodeEncoding::decodeUtf32(bool bigEndian, const unsigned char* bytes, std::int32_t count)
{
    if (startsWith(bytes, count, bomLE32, 4) || startsWith(bytes, count, bomBE32, 4))
        bytes += 4, count -= 4;
    // Up to three bytes left over at the end are dropped. The words are not checked, so values
    // above U+10FFFF or in the surrogate range reach the result as they are.
    std::int32_t n = count / 4;
    std::vector<qchar> text(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        std::uint32_t w;
        // Copied rather than read through a cast pointer, since the block need not be aligned for
        // 32-bit access.
        std::memcpy(&w, bytes + 4 * i, 4);
        text[static_cast<std::size_t>(i)] = bigEndian ? swap32(w) : w;
    }
    setChar(CHRcsetUnicode, text.data(), n);
}

// The old block is freed before the copy, so text must not point into data_. The length is kept in
// bytes, four to a character: 3 characters give len() 12 and charLen() 3. An empty text leaves
// data_ null but still counts as characters.
void CHRconvFromUnicodeEncoding::setChar(int cset, const qchar* text, std::int32_t count)
{
    std::free(data_);
    data_ = copyBlock(text, 4 * count);
    len_ = data_ ? 4 * count : 0;
    isChar_ = true;
    cset_ = cset;
}

// The page serves only to find the code points; the result is tagged as Unicode, so the page
// number cannot be had back from the object.
void CHRconvFromUnicodeEncoding::setChar(int codePage, const unsigned char* bytes, std::int32_t count)
{
    CHRconvFromAnsiCodePage text(codePage, bytes, count);
    setChar(CHRcsetUnicode, text.dataPtr(), text.len());
}

// cset_ is left at its default here, so getCset() tells something only when isChar() is true.
void CHRconvFromUnicodeEncoding::setBinary(const unsigned char* bytes, std::int32_t count)
{
    std::free(data_);
    data_ = copyBlock(bytes, count);
    len_ = data_ ? count : 0;
    isChar_ = false;
}

// ---- encoding -----------------------------------------------------------------------------------

CHRconvToUnicodeEncoding::CHRconvToUnicodeEncoding(int encoding, const unsigned char* textBytes,
                                                   std::int32_t byteCount, int bom)
{
    if (!textBytes || byteCount < 0)
        byteCount = 0;
    // Whole characters are copied into a vector because textBytes need not be aligned: 10 bytes
    // give 2 characters, and only the binary copy below still sees the other 2 bytes.
    std::int32_t n = byteCount / 4;
    std::vector<qchar> text(static_cast<std::size_t>(n));
    if (n)
        std::memcpy(text.data(), textBytes, static_cast<std::size_t>(n) * 4);
    switch (CHRencodingClamp(encoding)) {
    case CHRencUtf8: {
        CHRconvToEncodedCharacters utf8(1, text.data(), n);
        setData(utf8.dataPtr(), utf8.len(), bom ? bomUtf8 : nullptr, bom ? 3 : 0);
        return;
    }
    case CHRencUtf16BE:
    case CHRencUtf16LE:
        encodeUtf16(CHRencodingClamp(encoding) == CHRencUtf16BE, text.data(), n, bom);
        return;
    case CHRencUtf32BE:
    case CHRencUtf32LE:
        encodeUtf32(CHRencodingClamp(encoding) == CHRencUtf32BE, text.data(), n, bom);
        return;
    case CHRencOsCodePage:
        encodeOsCodePage(text.data(), n);
        return;
    // CHRencDetect has no case of its own and is no page, so when encoding it gives a plain copy
    // of the input bytes. The bom flag has no effect on the binary, page and OS code page routes.
    default:
        if (isPage(encoding))
            setData(encoding, text.data(), n);
        else
            setData(textBytes, byteCount, nullptr, 0);
    }
}

CHRconvToUnicodeEncoding::~CHRconvToUnicodeEncoding() { std::free(data_); }

void CHRconvToUnicodeEncoding::encodeUtf16(bool bigEndian, const qchar* text, std::int32_t n, int bom)
{
    CHRconvToEncodedCharacters utf8(1, text, n);
    // The units come back already stored in the target byte order, with the mark in front if asked
    // for, so they can be copied out as bytes without a prefix.
    CHRconvToUtf16 units(utf8.dataPtr(), utf8.len(), bigEndian, bom);
    setData(reinterpret_cast<const unsigned char*>(units.dataPtr()), 2 * units.len(), nullptr, 0);
}

void CHRconvToUnicodeEncoding::encodeUtf32(bool bigEndian, const qchar* text, std::int32_t n, int bom)
{
    std::vector<std::uint32_t> words;
    words.reserve(static_cast<std::size_t>(n) + 1);
    // The mark goes in as an ordinary word ahead of the swap, so it gets the same byte order as
    // the text.
    if (bom)
        words.push_back(0xFEFF);
    words.insert(words.end(), text, text + n);
    if (bigEndian)
        for (auto& w : words)
            w = swap32(w);
    setData(reinterpret_cast<const unsigned char*>(words.data()), static_cast<std::int32_t>(words.size()) * 4, nullptr,
            0);
}

void CHRconvToUnicodeEncoding::encodeOsCodePage(const qchar* text, std::int32_t n)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        // The range is checked before the lookup; a character out of range and one the code page
        // lacks both end as -1 or another negative value and become the default byte.
        int b = text[i] <= 0x10FFFF ? os::cp1252FromUnicode(static_cast<char32_t>(text[i])) : -1;
        bytes.push_back(b < 0 ? osDefault : static_cast<unsigned char>(b));
    }
    setData(bytes.data(), static_cast<std::int32_t>(bytes.size()), nullptr, 0);
}

// Puts prefix and bytes together in a new block. The mark counts towards the total, so an empty
// text with a UTF-8 mark gives 3 bytes, while a total of 0 leaves a null pointer. The old block is
// freed first, so bytes must not point into it.
void CHRconvToUnicodeEncoding::setData(const unsigned char* bytes, std::int32_t count, const unsigned char* prefix,
                                       std::int32_t prefixCount)
{
    std::free(data_);
    data_ = nullptr;
    len_ = 0;
    std::int32_t total = count + prefixCount;
    if (total <= 0)
        return;
    data_ = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(total)));
    if (!data_)
        return;
    if (prefixCount)
        std::memcpy(data_, prefix, static_cast<std::size_t>(prefixCount));
    if (count)
        std::memcpy(data_ + prefixCount, bytes, static_cast<std::size_t>(count));
    len_ = total;
}

void CHRconvToUnicodeEncoding::setData(int codePage, const qchar* text, std::int32_t count)
{
    CHRconvToAnsiCodePage bytes(codePage, text, count);
    setData(bytes.dataPtr(), bytes.len(), nullptr, 0);
}

// ---- built-in code pages ------------------------------------------------------------------------

const std::uint16_t* CHRconvFromAnsiCodePage::getCodePage(int codePage)
{
    return isPage(codePage) ? CHRcodePageTables[codePage - CHRencPageFirst] : nullptr;
}

// codePageOk() speaks only of the page number: it stays true when the input is empty or no room
// could be had, and len() is then 0.
CHRconvFromAnsiCodePage::CHRconvFromAnsiCodePage(int codePage, const unsigned char* bytes, std::int32_t count)
{
    const std::uint16_t* table = getCodePage(codePage);
    ok_ = table != nullptr;
    if (!table || !bytes || count <= 0 || !room(count, false))
        return;
    for (std::int32_t i = 0; i < count; ++i)
        ptr_[i] = table[bytes[i]];
    len_ = count;
}

// The caller must have checked the page number, as the table is used without a null test. A page
// whose largest code point is 0x2122 gets size 0x2123, or 8483, and a block of 8487 bytes with the
// 4-byte size in front. Entries that no byte maps to keep the filler.
const unsigned char* CHRconvToAnsiCodePage::reverseCodePage(int codePage)
{
    const std::uint16_t* table = CHRconvFromAnsiCodePage::getCodePage(codePage);
    std::int32_t size = 0;
    for (int b = 0; b < 256; ++b)
        if (table[b] + 1 > size)
            size = table[b] + 1;
    auto* block = static_cast<unsigned char*>(std::malloc(4 + static_cast<std::size_t>(size)));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, 4);
    std::memset(block + 4, noByte, static_cast<std::size_t>(size));
    // Upward, so that where two bytes give one code point the higher byte wins.
    for (int b = 0; b < 256; ++b)
        block[4 + table[b]] = static_cast<unsigned char>(b);
    return block;
}

// Each page has its own flag, so threads asking for the same page wait for one build and other
// pages are not held up. The slot keeps what that build gave, null included, and the table is
// never freed, so the pointer stays valid.
const unsigned char* CHRconvToAnsiCodePage::getCodePage(int codePage)
{
    static std::once_flag built[CHRcodePageCount];
    static const unsigned char* tables[CHRcodePageCount];
    if (!isPage(codePage))
        return nullptr;
    int slot = codePage - CHRencPageFirst;
    std::call_once(built[slot], [&] { tables[slot] = reverseCodePage(codePage); });
    return tables[slot];
}

// Unlike in the decoding class, codePageOk() is also false here when the reverse table could not
// be allocated.
CHRconvToAnsiCodePage::CHRconvToAnsiCodePage(int codePage, const qchar* text, std::int32_t count)
{
    const unsigned char* table = getCodePage(codePage);
    ok_ = table != nullptr;
    if (!table || !text || count <= 0 || !room(count, false))
        return;
    std::int32_t size;
    std::memcpy(&size, table, 4);
    // The table ends at the page's largest code point, so the size test has to come before the
    // lookup. With a size of 8483, character 0x3042 (12354) lies beyond the end and becomes "."
    // without a read.
    for (std::int32_t i = 0; i < count; ++i)
        ptr_[i] = text[i] < static_cast<qchar>(size) ? table[4 + text[i]] : noByte;
    len_ = count;
}

}  // namespace klpw
