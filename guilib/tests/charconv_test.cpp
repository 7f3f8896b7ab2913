// The conversion classes: UTF-16 both ways with their buffers, lenient UTF-8, the native set.
#include "guilib/charconv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace klpw;

namespace {

// Copies exactly len() units, so a terminator behind the text is not compared. A null result of
// length 0 becomes an empty vector.
std::vector<std::uint16_t> units(const CHRconvResult<std::uint16_t>& r)
{
    return std::vector<std::uint16_t>(r.dataPtr(), r.dataPtr() + r.len());
}

template <class T>
std::vector<qchar> chars(const CHRconvResult<T>& r)
{
    return std::vector<qchar>(r.dataPtr(), r.dataPtr() + r.len());
}

std::vector<unsigned char> bytes(const CHRconvResult<unsigned char>& r)
{
    return std::vector<unsigned char>(r.dataPtr(), r.dataPtr() + r.len());
}

}  // namespace

TEST(CharConvUtf16, CharactersToUnits)
{
    qchar smile[] = {0x1F600};
    // 0x1F600 - 0x10000 = 0xF600. Its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200,
    // give 0xDE00.
    EXPECT_EQ(units(CHRconvToOs(smile, 1)), (std::vector<std::uint16_t>{0xD83D, 0xDE00}));
    qchar beyond[] = {0x110000, 0xD800, 'A'};
    // A value above 0x10FFFF has no surrogate pair and takes the single unit 0x0001; a lone
    // surrogate passes through unchanged.
    EXPECT_EQ(units(CHRconvToOs(beyond, 3)), (std::vector<std::uint16_t>{0x0001, 0xD800, 'A'}));
    qchar z[] = {'h', 'i', 0};
    // Without a count the text runs up to its zero. The result is terminated as well, but len()
    // leaves that zero out.
    CHRconvToOs term(z);
    EXPECT_EQ(units(term), (std::vector<std::uint16_t>{'h', 'i'}));
    EXPECT_EQ(term.dataPtr()[2], 0);
    CHRconvToOs empty(z, 0);
    // An explicit count of 0 gives no buffer at all, so callers must look at len() before reading.
    // CHRconvToUniChar differs: its empty result is a readable zero.
    EXPECT_EQ(empty.dataPtr(), nullptr);
    EXPECT_EQ(empty.len(), 0);
}

TEST(CharConvUtf16, AstralTextsOutgrowTheInlineBuffer)
{
    // Each character here needs two units, so the output is twice the input count, and a buffer
    // sized by characters alone would be too small.
    std::vector<qchar> text(1025, 0x10400);
    CHRconvToOs fits(text.data(), 1000);
    EXPECT_TRUE(fits.onHeap());  // 2000 units: moved to the heap as it grew
    EXPECT_EQ(fits.len(), 2000);
    CHRconvToOs full(text.data(), 1024);
    EXPECT_EQ(full.len(), 2048);
    CHRconvToOs large(text.data(), 1025);
    EXPECT_EQ(large.len(), 2050);
    // The last pair lies just past 2048 units. 0x10400 - 0x10000 = 0x400 splits into 1 and 0,
    // hence 0xD801 and 0xDC00.
    EXPECT_EQ(large.dataPtr()[2048], 0xD801);
    EXPECT_EQ(large.dataPtr()[2049], 0xDC00);
    CHRconvToOs small(text.data(), 3);
    EXPECT_FALSE(small.onHeap());
}

TEST(CharConvUtf16, UnitsToCharactersStopAtABrokenSurrogate)
{
    struct Case {
        std::vector<std::uint16_t> in;
        std::vector<qchar> out;
    };
    // A surrogate without its partner ends the conversion: what came before is kept, and the 'B'
    // after it is lost. Nothing is put in its place.
    const Case cases[] = {
        {{'A', 0xDC00, 'B'}, {'A'}},
        {{'A', 0xD800}, {'A'}},
        {{'A', 0xD800, 'B'}, {'A'}},
        {{0xD83D, 0xDE00, 'x'}, {0x1F600, 'x'}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        CHRconvFromOs r(c.in.data(), std::int32_t(c.in.size()));
        EXPECT_EQ(chars(r), c.out);
    }
    std::uint16_t in[] = {'a', 'b', 'c', 'd'};
    qchar out[4] = {};
    // The last argument caps the output in characters, so the other two units are left
    // unconverted.
    EXPECT_EQ(CHRconvFromOs::convFromOs(in, 4, out, 2), 2);
    // Element 0 holds the count and the text starts at element 1. The limit of 3 covers the text
    // only, so the array needs one element more.
    qchar pascal[4] = {};
    EXPECT_EQ(CHRconvFromOs::pascalStringFromOs(in, 4, pascal, 3), 3);
    EXPECT_EQ(pascal[0], 3u);
    EXPECT_EQ(pascal[3], qchar('c'));
    std::uint16_t z[] = {'o', 'k', 0};
    EXPECT_EQ(chars(CHRconvFromOs(z)), (std::vector<qchar>{'o', 'k'}));
}

TEST(CharConvUtf16, UniCharIsZeroTerminated)
{
    qchar text[] = {'a', 0x1F600};
    CHRconvToUniChar r(text, 2);
    // 'a' takes one unit and U+1F600 two; the zero follows at index 3, outside the length.
    EXPECT_EQ(r.len(), 3);
    EXPECT_EQ(r.dataPtr()[3], 0);
    CHRconvToUniChar empty(text, 0);
    ASSERT_NE(empty.dataPtr(), nullptr);
    EXPECT_EQ(empty.len(), 0);
    EXPECT_EQ(empty.dataPtr()[0], 0);
}

TEST(CharConvUtf8, EncodeAndLenientDecode)
{
    unsigned char out[4];
    // Four UTF-8 bytes carry 21 bits, at most 0x1FFFFF. The first value beyond that yields a
    // four-byte marker, with no terminator, instead of an encoding.
    EXPECT_EQ(CHRunicode::utf8EncodeChar(0x200000, out), 4);
    EXPECT_EQ(std::memcmp(out, "!BAD", 4), 0);
    EXPECT_EQ(CHRunicode::utf8EncodeChar(0xE9, out), 2);

    struct Case {
        std::vector<unsigned char> in;
        std::vector<qchar> out;
    };
    // The second byte of a pair is not checked: 0x80 gives 0 from its low five bits and 0x41 gives
    // 1 from its low six, so the result is 0x01. A cut sequence becomes one zero character,
    // however many of its bytes are present.
    const Case cases[] = {
        {{0xE2, 0x82}, {0}},                // cut three-byte sequence
        {{0xFF}, {0xFF}},                   // a byte that starts nothing stands for itself
        {{0x80, 0x41}, {0x01}},             // a stray continuation byte starts a pair
        {{0xC0, 0x81}, {0x01}},             // overlong forms are taken
        {{0xE2, 0x82, 0xAC, 'x'}, {0x20AC, 'x'}},
        {{0xF0, 0x9F, 0x98, 0x80}, {0x1F600}},
        {{'a', 0xF0, 0x9F}, {'a', 0}},
    };
    for (const auto& c : cases) {
        CHRconvFromBytes r(c.in.data(), std::int32_t(c.in.size()));
        EXPECT_EQ(chars(r), c.out);
    }
    qchar text[] = {'A', 0xE9, 0x20AC, 0};
    CHRconvToBytes z(text);
    EXPECT_EQ(bytes(z), (std::vector<unsigned char>{'A', 0xC3, 0xA9, 0xE2, 0x82, 0xAC}));
    EXPECT_EQ(z.dataPtr()[z.len()], 0);
    CHRconvFromBytes back("A\xC3\xA9");
    EXPECT_EQ(chars(back), (std::vector<qchar>{'A', 0xE9}));
}

TEST(CharConvUtf8, LongTextsMoveToTheHeapWhole)
{
    std::vector<qchar> text(600, 0x20AC);  // 1800 bytes
    CHRconvToBytes r(text.data(), 600);
    EXPECT_TRUE(r.onHeap());
    ASSERT_EQ(r.len(), 1800);
    // U+20AC is E2 82 AC, so each third byte must be E2. A byte lost or doubled while the buffer
    // moved would shift the pattern.
    for (int i = 0; i < 1800; i += 3)
        ASSERT_EQ(r.dataPtr()[i], 0xE2) << i;
}

TEST(CharConvUtf16, Utf8ToUtf16AndBack)
{
    const unsigned char a[] = {'A'};
    CHRconvToUtf16 be(a, 1, 1, 1);
    ASSERT_EQ(be.len(), 2);
    // Read as bytes because the units are stored in the requested order, not the host's. The mark
    // counts as one of the two units.
    const auto* b = reinterpret_cast<const unsigned char*>(be.dataPtr());
    EXPECT_EQ(std::vector<unsigned char>(b, b + 4), (std::vector<unsigned char>{0xFE, 0xFF, 0x00, 0x41}));
    CHRconvToUtf16 le(a, 1, 0, 0);
    EXPECT_EQ(units(le), (std::vector<std::uint16_t>{0x41}));
    const unsigned char astral[] = {0xF0, 0x9F, 0x98, 0x80, 0xF4, 0x90, 0x80, 0x80};  // U+1F600, U+110000
    // The second sequence decodes to 0x110000, which UTF-16 cannot hold. It is dropped here,
    // whereas CHRconvToOs writes a unit for it.
    EXPECT_EQ(units(CHRconvToUtf16(astral, 8, 0, 0)), (std::vector<std::uint16_t>{0xD83D, 0xDE00}));

    std::uint16_t pair[] = {0xD83D, 0xDE00};
    EXPECT_EQ(bytes(CHRconvFromUtf16(pair, 2, 0)), (std::vector<unsigned char>{0xF0, 0x9F, 0x98, 0x80}));
    // The last argument asks for the units to be swapped first: 0x4100 becomes 0x0041.
    std::uint16_t swapped[] = {0x4100};
    EXPECT_EQ(bytes(CHRconvFromUtf16(swapped, 1, 1)), (std::vector<unsigned char>{'A'}));
    // A trailing high surrogate is written alone; nothing past the count is read.
    std::uint16_t trailing[] = {'a', 0xD800};
    EXPECT_EQ(bytes(CHRconvFromUtf16(trailing, 2, 0)), (std::vector<unsigned char>{'a', 0xED, 0xA0, 0x80}));
}

TEST(CharConvNative, TableAndReverseMap)
{
    struct Case {
        qchar c;
        unsigned char b;
    };
    // The count governs, not a terminator: character 0 is converted to one byte like the rest.
    const Case cases[] = {{0xBB, 0xF9}, {0x2122, 0xAA}, {0x0153, 0xCF}, {0x0178, 0xD9},
                          {0x4E00, 0xC0}, {0x20AC, 0xDB}, {'A', 'A'},   {0, 0}};
    for (const auto& c : cases) {
        CHRconvToZarvo r(&c.c, 1);
        ASSERT_EQ(r.len(), 1);
        EXPECT_EQ(r.dataPtr()[0], c.b) << std::hex << c.c;
    }
    // The two directions are not exact inverses. Byte 0xC8 gives U+00BB, which encodes to 0xF9,
    // and 0xFF gives U+2122, which encodes to 0xAA, so native bytes may change on a round trip.
    const unsigned char native[] = {0xDE, 0xFF, 0xFB, 0xC8, 0xDB};
    EXPECT_EQ(chars(CHRconvFromZarvo(native, 5)), (std::vector<qchar>{0xB7, 0x2122, 0x9C, 0xBB, 0x20AC}));
    CHRconvToZarvo empty(nullptr, 0);
    EXPECT_NE(empty.dataPtr(), nullptr);
    EXPECT_EQ(empty.len(), 0);
}

TEST(CharConvEncoded, FlagAndModeChooseUtf8)
{
    qchar text[] = {0xE9};
    EXPECT_EQ(bytes(CHRconvToEncodedCharacters(0, text, 1)), (std::vector<unsigned char>{0x8E}));
    EXPECT_EQ(bytes(CHRconvToEncodedCharacters(1, text, 1)), (std::vector<unsigned char>{0xC3, 0xA9}));
    // The mode is static and overrides a flag of 0 in both directions. It is switched back below,
    // or later conversions in the same run would take UTF-8 too.
    CHRunicode::setEncodingMode(true);
    EXPECT_EQ(bytes(CHRconvToEncodedCharacters(0, text, 1)), (std::vector<unsigned char>{0xC3, 0xA9}));
    EXPECT_EQ(chars(CHRconvFromEncodedCharacters(0, "\xC3\xA9")), (std::vector<qchar>{0xE9}));
    CHRunicode::setEncodingMode(false);
    EXPECT_EQ(chars(CHRconvFromEncodedCharacters(0, "\x8E")), (std::vector<qchar>{0xE9}));
}

TEST(CharConv, CompareIsUnsigned)
{
    // Read as signed, 0x80000000 would be negative and sort below 1.
    qchar a[] = {0x80000000, 5};
    qchar b[] = {1, 5};
    EXPECT_EQ(charCompare(a, b, 2), 1);
    EXPECT_EQ(charCompare(b, a, 2), -1);
    EXPECT_EQ(charCompare(a, a, 2), 0);
    EXPECT_EQ(charCompare(a, b, 0), 0);
    EXPECT_FALSE(CHRunicode::isBigEndian());
}
