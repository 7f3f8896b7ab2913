/*
 * Converts text between the ANSI page 1252 and the OEM page 850 and checks the result byte by
 * byte. The two helpers wrap the in-place conversions with a stated length, so tests can work with
 * string values. Fixed pairs, a round trip and the system's iconv cover the characters that both
 * pages share; later tests cover the plain substitutes for the rest and the forms that take a C
 * string or a counted buffer.
 */
#include "core/oemtext.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

std::string toAnsi(std::string s)
{
    CHRoemToAnsiLen(s.data(), static_cast<int32_t>(s.size()));
    return s;
}
std::string toOem(std::string s)
{
    CHRansiToOemLen(s.data(), static_cast<int32_t>(s.size()));
    return s;
}

TEST(OemText, ConvertsSharedCharactersBothWays)
{
    // ANSI / OEM pairs: Ä é ß £ ƒ NBSP ÿ
    const std::pair<const char*, const char*> cases[] = {
        {"\xC4", "\x8E"}, {"\xE9", "\x82"}, {"\xDF", "\xE1"}, {"\xA3", "\x9C"},
        {"\x83", "\x9F"}, {"\xA0", "\xFF"}, {"\xFF", "\x98"},
    };
    for (auto [ansi, oem] : cases) {
        EXPECT_EQ(toOem(ansi), oem);
        EXPECT_EQ(toAnsi(oem), ansi);
    }
    // The trip starts on the ANSI side because from 0xA0 up each character has an OEM partner.
    // Starting from OEM would fail, as several box characters fall together on one plain
    // character.
    for (int c = 0xA0; c <= 0xFF; ++c) {
        std::string s(1, static_cast<char>(c));
        EXPECT_EQ(toAnsi(toOem(s)), s) << c;
    }
}

TEST(OemText, AgreesWithTheSystemConverterWhereBothPagesHaveTheCharacter)
{
    iconv_t cd = iconv_open("CP1252", "CP850");
    if (cd == reinterpret_cast<iconv_t>(-1))
        GTEST_SKIP() << "no CP850 converter here";
    for (int c = 0x80; c <= 0xFF; ++c) {
        char in = static_cast<char>(c), out = 0;
        char* ip = &in;
        char* op = &out;
        size_t il = 1, ol = 1;
        // A return of 0 with the output byte used means an exact conversion. Characters absent
        // from the target page fail here and are left out of the comparison.
        if (iconv(cd, &ip, &il, &op, &ol) == 0 && ol == 0) {
            EXPECT_EQ(toAnsi(std::string(1, in)), std::string(1, out)) << c;
        }
        // A call without buffers puts the converter back into its initial state after a failed
        // character.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
}

TEST(OemText, OtherCharactersBecomePlainOnes)
{
    EXPECT_EQ(toAnsi("\xC9\xCD\xBB\xBA\xB3\xC4\xDB"), "+-+||-#");  // box drawing, block
    // Curly quotes and the dash have plain lookalikes; the euro sign and the unassigned 0x81 have
    // none and become question marks.
    EXPECT_EQ(toOem("\x93quote\x94 \x96 \x80 \x81"), "\"quote\" - ? ?");
    std::string ascii;
    for (int c = 1; c < 128; ++c)
        ascii += static_cast<char>(c);
    EXPECT_EQ(toAnsi(ascii), ascii);
    EXPECT_EQ(toOem(ascii), ascii);
}

TEST(OemText, TextAndBufferForms)
{
    char text[] = "\x8E\x82";
    CHRoemToAnsi(text);
    EXPECT_STREQ(text, "\xC4\xE9");
    CHRansiToOem(text);
    EXPECT_STREQ(text, "\x8E\x82");
    CHRoemToAnsi(nullptr);

    // The count is 2, so the terminator lands on the third byte and the fourth must stay. A
    // caller's buffer therefore needs one byte more than it counts.
    char bytes[] = {'\x8E', 'x', '!', '!'};
    qcountedBuf buf{2, bytes};
    CHRoemToAnsiBuf(buf);
    EXPECT_EQ(std::string(bytes, 4), std::string("\xC4x\0!", 4));  // NUL written behind the counted bytes
    CHRansiToOemBuf(buf);
    EXPECT_EQ(std::string(bytes, 3), std::string("\x8Ex\0", 3));
    // With a count of zero nothing is written, not even the terminator, which would otherwise have
    // cleared bytes[0].
    qcountedBuf empty{0, bytes};
    CHRansiToOemBuf(empty);
    EXPECT_EQ(bytes[0], '\x8E');
}

}  // namespace
