// Numbered encodings: BOM detection, each Unicode form both ways, the OS and built-in code pages.
#include "guilib/encodings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace klpw;

namespace {

using Bytes = std::vector<unsigned char>;

// An empty result has two meanings, no characters after a mark or data that is not text, and only
// isChar tells them apart. The character pointer is read only when the result is text.
std::vector<qchar> decoded(int encoding, const Bytes& in, int* cset = nullptr, bool* isChar = nullptr)
{
    CHRconvFromUnicodeEncoding r(encoding, in.data(), std::int32_t(in.size()));
    if (cset)
        *cset = r.getCset();
    if (isChar)
        *isChar = r.isChar();
    if (!r.isChar())
        return {};
    return std::vector<qchar>(r.charDataPtr(), r.charDataPtr() + r.charLen());
}

// The converter takes raw bytes, so the characters are passed as memory with a length of four
// bytes each.
Bytes encoded(int encoding, const std::vector<qchar>& text, int bom)
{
    CHRconvToUnicodeEncoding r(encoding, reinterpret_cast<const unsigned char*>(text.data()),
                               std::int32_t(text.size() * 4), bom);
    return Bytes(r.dataPtr(), r.dataPtr() + r.len());
}

}  // namespace

TEST(Encodings, DetectionFromTheByteOrderMark)
{
    struct Case {
        Bytes in;
        std::vector<qchar> out;
        int cset;
    };
    // The UTF-32 little-endian mark begins with the UTF-16 one, FF FE, so the longer mark has to
    // be tried first. Text without a mark falls to the OS code page, where 0x80 is the euro sign,
    // and reports character set 2.
    const Case cases[] = {
        {{0xFF, 0xFE, 0x41, 0x00}, {'A'}, 1},
        {{0xFF, 0xFE, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00}, {'A'}, 1},
        {{0xFF, 0xFE}, {}, 1},
        {{0xFE, 0xFF, 0x00, 0x41}, {'A'}, 1},
        {{0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x41}, {'A'}, 1},
        {{0xEF, 0xBB, 0xBF, 0xC3, 0xA9}, {0xE9}, 1},
        {{'h', 'i', 0x80}, {'h', 'i', 0x20AC}, 2},
    };
    for (const auto& c : cases) {
        // Both start at values no case expects, so a result that was never stored fails.
        int cset = 0;
        bool isChar = false;
        EXPECT_EQ(decoded(CHRencDetect, c.in, &cset, &isChar), c.out);
        EXPECT_TRUE(isChar);
        EXPECT_EQ(cset, c.cset);
    }
}

TEST(Encodings, DecodersStripEitherMark)
{
    // The mark is removed but does not change the byte order: FF FE is the little-endian mark, yet
    // 00 41 is still read as big-endian 'A'.
    EXPECT_EQ(decoded(CHRencUtf16BE, {0xFF, 0xFE, 0x00, 0x41}), (std::vector<qchar>{'A'}));
    // 3D D8 00 DE is the pair D83D DE00. The odd byte 0x42 left over is ignored, as is the ninth
    // byte in the UTF-32 case below.
    EXPECT_EQ(decoded(CHRencUtf16LE, {0x3D, 0xD8, 0x00, 0xDE, 0x42}), (std::vector<qchar>{0x1F600}));
    EXPECT_EQ(decoded(CHRencUtf16LEAlias, {0x41, 0x00}), (std::vector<qchar>{'A'}));
    EXPECT_EQ(decoded(CHRencUtf32BE, {0xFF, 0xFE, 0x00, 0x00, 0x00, 0x00, 0x00, 0x41, 0x00}),
              (std::vector<qchar>{'A'}));
    EXPECT_EQ(decoded(CHRencUtf8, {0xEF, 0xBB, 0xBF, 'x'}), (std::vector<qchar>{'x'}));
    bool isChar = true;
    decoded(CHRencBinary, {1, 2, 3}, nullptr, &isChar);
    EXPECT_FALSE(isChar);
    // A number that names no encoding is treated as binary. The temporary bytes die at the end of
    // this declaration, so only the flag and the length are read afterwards.
    CHRconvFromUnicodeEncoding binary(4711, Bytes{9, 8}.data(), 2);
    EXPECT_FALSE(binary.isChar());
    EXPECT_EQ(binary.len(), 2);
}

TEST(Encodings, EncodersWriteTheirMarks)
{
    EXPECT_EQ(encoded(CHRencUtf32LE, {'A'}, 1), (Bytes{0xFF, 0xFE, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00}));
    EXPECT_EQ(encoded(CHRencUtf32BE, {'A'}, 1), (Bytes{0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x41}));
    EXPECT_EQ(encoded(CHRencUtf16BE, {'A', 0x1F600}, 1), (Bytes{0xFE, 0xFF, 0x00, 0x41, 0xD8, 0x3D, 0xDE, 0x00}));
    // U+110000 does not fit UTF-16 and leaves no bytes behind.
    EXPECT_EQ(encoded(CHRencUtf16LE, {'A', 0x110000}, 0), (Bytes{0x41, 0x00}));
    EXPECT_EQ(encoded(CHRencUtf8, {0xE9}, 1), (Bytes{0xEF, 0xBB, 0xBF, 0xC3, 0xA9}));
    // U+0416 is not in this code page and becomes 0xBF; the built-in pages below use 0x2E instead.
    EXPECT_EQ(encoded(CHRencOsCodePage, {'a', 0x20AC, 0x0416}, 0), (Bytes{'a', 0x80, 0xBF}));
    // Binary numbers copy every input byte, a remainder beyond whole characters included.
    const unsigned char raw[] = {1, 2, 3, 4, 5};
    // The mark asked for by the last argument is not written for these numbers.
    for (int n : {CHRencDetect, CHRencBinary, 999}) {
        CHRconvToUnicodeEncoding r(n, raw, 5, 1);
        EXPECT_EQ(Bytes(r.dataPtr(), r.dataPtr() + r.len()), (Bytes{1, 2, 3, 4, 5}));
    }
}

TEST(Encodings, BuiltInCodePages)
{
    EXPECT_EQ(encoded(1513, {0x20AC, 0x0416, 'A'}, 0), (Bytes{0x80, 0x2E, 'A'}));
    EXPECT_EQ(encoded(1510, {0xBF}, 0), (Bytes{0xFF}));  // undefined bytes give U+00BF; the highest wins
    EXPECT_EQ(decoded(1513, {0x81, 0x80}), (std::vector<qchar>{0xBF, 0x20AC}));
    EXPECT_EQ(decoded(1512, {0xC0}), (std::vector<qchar>{0x0410}));
    EXPECT_EQ(decoded(1517, {0xFF}), (std::vector<qchar>{0x06D2}));  // 1256 defines every byte

    // 1500 and 1520 have no built-in table. Callers learn this from codePageOk() or a null
    // pointer, not from a replacement text.
    CHRconvFromAnsiCodePage none(1500, Bytes{1}.data(), 1);
    EXPECT_FALSE(none.codePageOk());
    EXPECT_EQ(none.dataPtr(), nullptr);
    EXPECT_EQ(CHRconvFromAnsiCodePage::getCodePage(1520), nullptr);
    const unsigned char* reverse = CHRconvToAnsiCodePage::getCodePage(1513);
    ASSERT_NE(reverse, nullptr);
    EXPECT_EQ(reverse, CHRconvToAnsiCodePage::getCodePage(1513));  // built once
    std::int32_t size;
    // The table opens with a four-byte entry count, copied out because the pointer is to plain
    // bytes. U+2122 is the highest character this page maps, so indexes 0 to 0x2122 need 0x2123
    // entries.
    std::memcpy(&size, reverse, 4);
    EXPECT_EQ(size, 0x2122 + 1);
    // Characters past the end of the reverse table must get the replacement byte rather than index
    // it. The code page itself still counts as found.
    qchar big = 0x10000000;
    CHRconvToAnsiCodePage beyond(1513, &big, 1);
    EXPECT_TRUE(beyond.codePageOk());
    ASSERT_EQ(beyond.len(), 1);
    EXPECT_EQ(beyond.dataPtr()[0], 0x2E);
}
