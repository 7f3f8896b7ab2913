// Unicode meaning of the internal set and the conversion objects, including
// malformed input from outside.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/strings.h"
#include "core/unicode.h"

namespace {

using bytes = std::string;

// Returns the raw bytes of a result. len() counts units, so it is multiplied by the unit size: two
// UTF-16 units give four bytes. Passing the length keeps embedded nuls.
template <class C>
bytes out(const C& c)
{
    return bytes(reinterpret_cast<const char*>(c.dataPtr()), c.len() * sizeof(*c.dataPtr()));
}

bytes decodeToInternal(const bytes& utf8, int* error = nullptr)
{
    CHRconvFromOs c(true, utf8.data(), static_cast<std::int32_t>(utf8.size()), STRtagInternal);
    if (error)
        *error = c.error();
    return out(c);
}

TEST(Unicode, InternalCodesRoundTripThroughUtf8)
{
    // Internal code 0xDB stands for U+20AC, which takes three bytes in UTF-8.
    CHRconvToOs euro(true, "\xDB", 1, STRtagInternal);
    EXPECT_EQ(out(euro), "\xE2\x82\xAC");
    EXPECT_EQ(decodeToInternal("\xE2\x82\xAC"), "\xDB");
    EXPECT_EQ(decodeToInternal("\xE4\xB8\xAD"), "\xC0");  // U+4E2D is not in the set

    // Every code comes back, except those whose code point another code shares:
    // below U+0100 the highest code wins, above it the lowest.
    std::set<int> lost;
    // Sends each code to UTF-8 and back. A code is lost when its character is read back as a
    // different code, which can happen only when two codes share one code point.
    for (int c = 0; c < 256; ++c) {
        unsigned char code = static_cast<unsigned char>(c);
        CHRconvToOs utf8(true, &code, 1, STRtagInternal);
        bytes back = decodeToInternal(out(utf8));
        if (back != bytes(1, static_cast<char>(code)))
            lost.insert(c);
    }
    EXPECT_EQ(lost, (std::set<int>{0xC8, 0xFA, 0xFD, 0xFF}));
    EXPECT_EQ(CHRunicode::fromUnicode(0x00BB), 0xF9);
    EXPECT_EQ(CHRunicode::fromUnicode(0x0153), 0xCF);
    EXPECT_EQ(CHRunicode::fromUnicode(0x2122), 0xAA);
    EXPECT_EQ(CHRunicode::fromUnicode(0), 0);
    EXPECT_EQ(CHRunicode::fromUnicode(0x01), 0x01);
    EXPECT_EQ(CHRunicode::fromUnicode(0x80), 0xC0);
    EXPECT_EQ(CHRunicode::toUnicode(0xFB), 0x009Cu);
}

TEST(Unicode, TextOfOtherTagsPassesThroughTheInternalSet)
{
    // Two steps: OS byte 0x80 becomes internal 0xDB, and that becomes UTF-8. With false as first
    // argument the second step is left out, as the next case shows.
    CHRconvToOs fromOsText(true, "\x80", 1, STRtagOs);  // the euro sign of the OS page
    EXPECT_EQ(out(fromOsText), "\xE2\x82\xAC");
    CHRconvToOs plain(false, "\x80", 1, STRtagOs);
    EXPECT_EQ(out(plain), "\xDB");
    CHRconvFromOs toOsText(true, "\xE2\x82\xAC", 3, STRtagOs);
    EXPECT_EQ(out(toOsText), "\x80");
    CHRconvFromOs copy(false, "\xDB", 1, STRtagInternal);
    EXPECT_EQ(out(copy), "\xDB");

    // With the mode on, even a false first argument gives UTF-8. The mode is shared by all
    // conversions, so it is switched off again right away; the result was already produced in the
    // constructor.
    CHRunicode::setEncodingMode(true);
    CHRconvToOs moded(false, "\xDB", 1, STRtagInternal);
    CHRunicode::setEncodingMode(false);
    EXPECT_EQ(out(moded), "\xE2\x82\xAC");
}

TEST(Unicode, CutSequenceGivesACountedNul)
{
    int error = 0;
    // The lead byte E2 needs two continuation bytes and only one is there. The cut sequence
    // becomes a nul that counts towards the length, so the expected text needs an explicit length
    // of 2.
    EXPECT_EQ(decodeToInternal("\x41\xE2\x82", &error), bytes("A\0", 2));
    EXPECT_EQ(error, 25247);

    const unsigned char s[] = {0x41, 0xE2, 0x82, 0xAC, 0x42};
    // The sequence occupies indexes 1 to 3. The reader leaves pos at 3, so a loop must add one to
    // reach 0x42 at index 4.
    std::int32_t pos = 1;
    EXPECT_EQ(CHRunicode::getUtf8EncodedChar(s, 5, pos, true), 0x20ACu);
    EXPECT_EQ(pos, 3);  // on the last byte read
    pos = 1;
    EXPECT_EQ(CHRunicode::getUtf8EncodedChar(s, 5, pos, false), 0xDBu);
    pos = 1;
    // A length of 3 ends the input before 0xAC, so the sequence is cut and the reader returns 0.
    EXPECT_EQ(CHRunicode::getUtf8EncodedChar(s, 3, pos, true), 0u);
    unsigned char codes[8];
    // The last argument limits the output to two codes: 0x41 and the euro fill it, and 0x42 is not
    // converted.
    EXPECT_EQ(CHRunicode::utf8ToChar(s, 5, codes, 2), 2);
    EXPECT_EQ(codes[1], 0xDB);
    EXPECT_EQ(CHRunicode::utf8ToChar(s, 0, codes, 0), 0);
}

// Malformed UTF-8 from outside is replaced (0xC0), never swallows the bytes
// after it, and is reported through error().
TEST(Unicode, MalformedUtf8IsReplaced)
{
    struct bad {
        bytes in;
        bytes internal;
        int error;
    };
    const bad cases[] = {
        {"\xC3\x41",
         "\xC0"
         "A",
         25248},  // lead without its continuation
        {"\x80"
         "A",
         "\xC0"
         "A",
         25248},                              // stray continuation byte
        {"\xC0\xAF", "\xC0", 25248},          // overlong "/"
        {"\xE0\x80\xAF", "\xC0", 25248},      // overlong, 3 bytes
        {"\xED\xA0\x80", "\xC0", 25248},      // an encoded surrogate
        {"\xF4\x90\x80\x80", "\xC0", 25246},  // beyond U+10FFFF
        {"\xF8"
         "A",
         "\xC0"
         "A",
         25248},  // bytes that start no sequence
        {"\xFB\xBF\xBF\xBF\xBF", "\xC0\xC0\xC0\xC0\xC0", 25248},
        {"\xFF\xFE"
         "A",
         "\xC0\xC0"
         "A",
         25248},
        {"\xC3\xA9", "\x8E", 0},  // sound input: e-acute
    };
    for (const bad& c : cases) {
        // Starts at a value no case expects, so the 0 for sound input must have been written by
        // the conversion.
        int error = -1;
        EXPECT_EQ(decodeToInternal(c.in, &error), c.internal) << testing::PrintToString(c.in);
        EXPECT_EQ(error, c.error) << testing::PrintToString(c.in);
    }

    // The single-character reader and the UTF-16 conversion treat a byte that
    // starts no sequence the same way.
    const unsigned char f8[] = {0xF8, 0x41};
    std::int32_t pos = 0;
    EXPECT_EQ(CHRunicode::getUtf8EncodedChar(f8, 2, pos, true), 0xFFFDu);
    // Only the byte 0xF8 itself was consumed, so pos stays on it and the next read begins at "A".
    EXPECT_EQ(pos, 0);
    CHRconvToUtf16 units(f8, 2, false, false);
    EXPECT_EQ(out(units), bytes("\xFD\xFF\x41\x00", 4));
    EXPECT_EQ(units.error(), 25248);
}

TEST(Unicode, EncodesWithByteOrderMarks)
{
    struct enc {
        int encoding;
        bool bom;
        bytes result;
    };
    // The byte results contain nuls and therefore carry their lengths. The last two encodings
    // return the text unchanged and write no mark, although one is asked for.
    const enc cases[] = {
        {1501, true,
         "\xEF\xBB\xBF"
         "A"},
        {1501, false, "A"},
        {1502, true, bytes("\xFE\xFF\x00\x41", 4)},
        {1503, true, bytes("\xFF\xFE\x41\x00", 4)},
        {1504, false, bytes("\x41\x00", 2)},
        {1505, true, bytes("\x00\x00\xFE\xFF\x00\x00\x00\x41", 8)},
        {1506, true, bytes("\xFF\xFE\x00\x00\x41\x00\x00\x00", 8)},
        {1507, false, bytes("\x41\x00\x00\x00", 4)},
        {1508, true, "A"},
        {42, true, "A"},
    };
    for (const enc& c : cases) {
        CHRconvToUnicodeEncoding e(c.encoding, "A", 1, c.bom);
        EXPECT_EQ(out(e), c.result) << c.encoding;
    }
    CHRconvToUnicodeEncoding euro(1502, "\xDB", 1, false);
    EXPECT_EQ(out(euro), "\x20\xAC");
    CHRconvToUnicodeEncoding empty(1506, "", 0, false);
    EXPECT_EQ(empty.len(), 0);
}

TEST(Unicode, DetectsAndDecodesEncodings)
{
    struct dec {
        int encoding;
        bytes in;
        int read;
        bytes text;
        int cset;
    };
    // FF FE 00 00 begins with the same two bytes as the shorter mark FF FE, so the four-byte mark
    // has to be recognised first or this case would read as 1503. Without a complete mark, 1500
    // settles on 1508 and passes the bytes through, with a set of 2 instead of 1. In the last case
    // 00 01 04 37 is U+10437, which the internal set lacks, hence 0xC0.
    const dec cases[] = {
        {1500, bytes("\xFF\xFE\x41\x00", 4), 1503, "A", 1},
        {1500, "AB", 1508, "AB", 2},
        {1500, "\xEF\xBB\xBF\xE2\x82\xAC", 1501, "\xDB", 1},
        {1500, bytes("\xFE\xFF\x00\x41", 4), 1502, "A", 1},
        {1500, bytes("\xFF\xFE\x00\x00\x41\x00\x00\x00", 8), 1506, "A", 1},
        {1500, bytes("\x00\x00\xFE\xFF\x00\x00\x20\xAC", 8), 1505, "\xDB", 1},
        {1500, "", 1508, "", 2},
        {1500, "\xFF", 1508, "\xFF", 2},
        {1501, "\xEF\xBB\xBF", 1501, "", 1},
        {1503, bytes("\xFE\xFF\x41\x00\x42", 5), 1503, "A", 1},  // either mark skipped, odd byte dropped
        {1505, bytes("\x00\x01\x04\x37", 4), 1505, "\xC0", 1},
    };
    for (const dec& c : cases) {
        CHRconvFromUnicodeEncoding d(c.encoding, c.in.data(), static_cast<std::int32_t>(c.in.size()));
        EXPECT_EQ(d.encoding(), c.read) << testing::PrintToString(c.in);
        EXPECT_EQ(out(d), c.text) << testing::PrintToString(c.in);
        EXPECT_TRUE(d.isChar());
        EXPECT_EQ(d.getCset(), c.cset) << testing::PrintToString(c.in);
    }
    // An encoding number it does not know leaves the bytes as they are, and isChar() reports that
    // they are not character text.
    CHRconvFromUnicodeEncoding other(77, "xy", 2);
    EXPECT_FALSE(other.isChar());
    EXPECT_EQ(out(other), "xy");
}

TEST(Unicode, SurrogatePairs)
{
    // The input is U+10437. Less 0x10000 that leaves 0x437: its upper part 1 gives D801 and its
    // low ten bits 0x37 give DC37. Each unit is then written low byte first.
    CHRconvToUtf16 le("\xF0\x90\x90\xB7", 4, false, false);
    EXPECT_EQ(out(le), bytes("\x01\xD8\x37\xDC", 4));
    CHRconvToUtf16 be("\xF0\x90\x90\xB7", 4, true, true);
    EXPECT_EQ(out(be), bytes("\xFE\xFF\xD8\x01\xDC\x37", 6));
    // The length counts 16-bit units, so four bytes are passed as 2. The temporary string ends
    // with this statement, so the result must not point into it.
    CHRconvFromUtf16 back(bytes("\xD8\x01\xDC\x37", 4).data(), 2, true);
    EXPECT_EQ(out(back), "\xF0\x90\x90\xB7");
    EXPECT_EQ(back.error(), 0);
}

// Broken UTF-16 and code points beyond U+10FFFF from outside become U+FFFD.
TEST(Unicode, MalformedUtf16IsReplaced)
{
    struct bad {
        bytes unitsLE;
        bytes utf8;
        int error;
    };
    // A high surrogate at the end of the input is reported as cut (25247), while one followed by
    // an ordinary unit, or a low one alone, is malformed (25248). The unit after a lone high
    // surrogate is kept.
    const bad cases[] = {
        {bytes("\x41\x00\x01\xD8", 4), "A\xEF\xBF\xBD", 25247},  // high surrogate last
        {bytes("\x01\xD8\x41\x00", 4),
         "\xEF\xBF\xBD"
         "A",
         25248},  // high without low
        {bytes("\x37\xDC\x41\x00", 4),
         "\xEF\xBF\xBD"
         "A",
         25248},  // low alone
    };
    for (const bad& c : cases) {
        CHRconvFromUtf16 u(c.unitsLE.data(), static_cast<std::int32_t>(c.unitsLE.size() / 2), false);
        EXPECT_EQ(out(u), c.utf8);
        EXPECT_EQ(u.error(), c.error);
    }
    // F4 90 80 80 encodes U+110000, one past the last code point. It becomes the single unit FFFD,
    // and the "A" after it is converted as usual.
    CHRconvToUtf16 tooHigh("\xF4\x90\x80\x80"
                           "A",
                           5, false, false);
    EXPECT_EQ(out(tooHigh), bytes("\xFD\xFF\x41\x00", 4));
    EXPECT_EQ(tooHigh.error(), 25246);

    // The same cut surrogate behind a byte order mark. U+FFFD is not in the internal set, so it
    // ends as 0xC0, and the error code still reaches the outer object.
    CHRconvFromUnicodeEncoding file(1500, bytes("\xFF\xFE\x41\x00\x01\xD8", 6).data(), 6);
    EXPECT_EQ(out(file), "A\xC0");
    EXPECT_EQ(file.error(), 25247);
}

TEST(Unicode, Utf32AndOsPage)
{
    CHRconvToUtf32 words("A\xDB", 2, true, false);
    EXPECT_EQ(out(words), bytes("\x00\x00\x00\x41\x00\x00\x20\xAC", 8));
    CHRconvFromUtf32 text(bytes("\xAC\x20\x00\x00\x00\x00\x11\x00", 8).data(), 2, false);
    EXPECT_EQ(out(text), "\xDB\xC0");

    CHRconvToUniChar wide("\x80"
                          "A\x81\xE9",
                          4);
    ASSERT_EQ(wide.len(), 4);
    EXPECT_EQ(wide.dataPtr()[0], 0x20AC);
    EXPECT_EQ(wide.dataPtr()[1], 0x41);
    EXPECT_EQ(wide.dataPtr()[2], 0x81);
    EXPECT_EQ(wide.dataPtr()[3], 0xE9);
    // A terminating zero follows the four characters and is not counted in len().
    EXPECT_EQ(wide.dataPtr()[4], 0);

    CHRconvToBytes raw("ab", 2);
    EXPECT_EQ(out(raw), "ab");
}

TEST(Unicode, EncodesCharacters)
{
    struct one {
        char32_t cp;
        bytes utf8;
    };
    // 0x7FF and 0xFFFF are the last values that fit two and three bytes. 0x1FFFFF fills the 21
    // bits of the four-byte form and is still encoded, though it is beyond U+10FFFF. Above that,
    // with false as third argument, the four bytes "!BAD" are written instead.
    const one cases[] = {{0x41, "A"},
                         {0x7FF, "\xDF\xBF"},
                         {0xFFFF, "\xEF\xBF\xBF"},
                         {0x10437, "\xF0\x90\x90\xB7"},
                         {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
                         {0x200000, "!BAD"}};
    for (const one& c : cases) {
        unsigned char buf[4];
        int n = CHRunicode::utf8EncodeChar(c.cp, buf, false);
        EXPECT_EQ(bytes(reinterpret_cast<char*>(buf), n), c.utf8);
    }
    // These codes are not of the internal set: 0xE9 here is e-acute, which has the internal code
    // 0x8E.
    unsigned char codes[] = {'a', 0xE9};
    unsigned char buf[8];
    EXPECT_EQ(CHRunicode::charToUtf8(codes, 2, buf), 3);
    EXPECT_EQ(bytes(reinterpret_cast<char*>(buf), 3), "a\xC3\xA9");
}

TEST(UnicodeDeathTest, UnencodableCodePointFromTheProgramIsFatal)
{
    // This style runs the test program again for the child process, so the child does not inherit
    // threads from the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    unsigned char buf[4];
    // With true as third argument the same value that gave "!BAD" above ends the process, with
    // status 255 and the number 25249 in its error output.
    EXPECT_EXIT(CHRunicode::utf8EncodeChar(0x200000, buf, true), testing::ExitedWithCode(255), "25249");
}

// Long texts leave the inline buffers and still convert through every form.
TEST(Unicode, LongMixedTextRoundTrips)
{
    bytes internal;
    // Odd positions give letters and even ones codes from 0x80 to 0xC6. That stays below 0xC8, the
    // lowest code that does not survive a round trip.
    for (int i = 0; i < 3000; ++i)
        internal += static_cast<char>(i % 2 ? 'a' + i % 26 : 0x80 + i % 72);  // codes without shared code points
    for (int encoding : {1501, 1502, 1503, 1505, 1506}) {
        // The mark is required, because the decoder is told only 1500 and must find the encoding
        // from it. The object e owns the bytes and has to live until d is built.
        CHRconvToUnicodeEncoding e(encoding, internal.data(), static_cast<std::int32_t>(internal.size()), true);
        CHRconvFromUnicodeEncoding d(1500, e.dataPtr(), e.len());
        EXPECT_EQ(d.encoding(), encoding);
        EXPECT_EQ(out(d), internal) << encoding;
        EXPECT_EQ(d.error(), 0);
    }
}

}  // namespace

// Text from outside names the first character the internal set lacks, so that it can be refused
// instead of stored as the stand-in: the stand-in's own character (the inverted question mark) is
// held, every internal code read back from UTF-8 is held, and a malformed sequence is not.
TEST(Unicode, TheFirstCharacterTheSetLacksIsFound)
{
    // A result of 0 with position -1 means that every character is held. Otherwise the position is
    // a byte offset: in the third case it is 2, and the later character that is also missing goes
    // unreported. Malformed and cut sequences are named as U+FFFD.
    const struct {
        bytes text;
        char32_t unheld;
        std::int32_t at;
    } cases[] = {
        {"plain", 0, -1},
        {"caf\xC3\xA9 \xE2\x82\xAC \xC2\xBF", 0, -1},      // é, €, ¿
        {"ab\xE4\xB8\xAD" "c\xF0\x9F\x98\x80", 0x4E2D, 2},  // 中 before 😀
        {"x\xF0\x9F\x98\x80", 0x1F600, 1},
        {"x\xFF y", 0xFFFD, 1},
        {"x\xE2\x82", 0xFFFD, 1},
    };
    for (const auto& c : cases) {
        std::int32_t at = 99;
        EXPECT_EQ(CHRunicode::firstUnheld(reinterpret_cast<const unsigned char*>(c.text.data()),
                                          std::int32_t(c.text.size()), &at),
                  c.unheld)
            << c.text;
        EXPECT_EQ(at, c.at) << c.text;
    }
    // Code 0 is left out, since a result of 0 already means that nothing is missing. Codes that
    // share a code point pass as well: the character only has to be held, not to return as the
    // same code.
    for (int code = 1; code < 256; ++code) {
        unsigned char u[4];
        int n = CHRunicode::utf8EncodeChar(CHRunicode::toUnicode(static_cast<unsigned char>(code)), u, false);
        EXPECT_EQ(CHRunicode::firstUnheld(u, n), 0u) << code;
    }
    // The position is the byte offset where the bad sequence starts, not where it breaks off: the
    // cut sequence after "xy" is reported at 2.
    const struct {
        bytes text;
        std::int32_t at;
    } malformed[] = {{"ok \xC3\xA9", -1}, {"ab\xC0\xAF", 2}, {"\xED\xA0\x80", 0}, {"xy\xE2\x82", 2}, {"\x80", 0}};
    for (const auto& m : malformed)
        EXPECT_EQ(CHRunicode::firstMalformed(reinterpret_cast<const unsigned char*>(m.text.data()),
                                             std::int32_t(m.text.size())),
                  m.at)
            << m.text;
    EXPECT_EQ(CHRunicode::describe(0x4E2D), "U+4E2D (\xE4\xB8\xAD)");
    // The number has at least four hex digits. A control character and U+FFFD are given without
    // the character in brackets.
    EXPECT_EQ(CHRunicode::describe(0x7), "U+0007");
    EXPECT_EQ(CHRunicode::describe(0xFFFD), "U+FFFD");
}
