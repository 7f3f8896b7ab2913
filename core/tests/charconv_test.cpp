// The internal set's reverse lookup and its small UTF-8 conversions.
#include <gtest/gtest.h>

#include <string>

#include "core/charconv.h"
#include "core/unicode.h"

// Code points without a place in the internal set, such as U+00A4 or U+4E2D, come back as 0xC0.
// U+0000 and U+0041 keep their values.
TEST(CharConv, ReverseLookupKeepsTheRuleForCodePointsThatOccurTwice)
{
    struct Case {
        char32_t codePoint;
        unsigned char code;
    };
    const Case cases[] = {
        {0x00BB, 0xF9},  // at 0xC8 and 0xF9: below U+0100 the later code
        {0x0153, 0xCF},  // above it the earlier one
        {0x0178, 0xD9}, {0x2122, 0xAA}, {0x20AC, 0xDB}, {0x00B7, 0xDE},
        {0x00A4, 0xC0}, {0x00A6, 0xC0}, {0x00AD, 0xC0}, {0x00AF, 0xC0}, {0x00B2, 0xC0},
        {0x00B3, 0xC0}, {0x00F0, 0xC0}, {0x0080, 0xC0}, {0x009F, 0xC0}, {0x009C, 0xFB},
        {0x4E2D, 0xC0}, {0x0000, 0x00}, {0x0041, 0x41},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CHRunicode::fromUnicode(c.codePoint), c.code) << std::hex << unsigned(c.codePoint);
}

// Copying a text onto itself must leave it whole and still report its length. The zeros in other
// supply the terminator after the three copied bytes. In the length-prefixed form byte 0 holds the
// count, so a text of 400 is cut to 255.
TEST(CharConv, CopiesAndLengthPrefixedTexts)
{
    char text[] = "abcdef";
    EXPECT_EQ(CHRcopyIfDifferent(text, 6, text), 6);
    EXPECT_STREQ(text, "abcdef");
    char other[7] = {};
    EXPECT_EQ(CHRcopyIfDifferent(other, 3, text), 3);
    EXPECT_STREQ(other, "abc");
    unsigned char pascal[300];
    CHRtoPascal("xyz", 3, pascal);
    EXPECT_EQ(pascal[0], 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pascal + 1), 3), "xyz");
    std::string longText(400, 'q');
    CHRtoPascal(longText.data(), 400, pascal);
    EXPECT_EQ(pascal[0], 255);
}

// The way back isn't an exact inverse: 0xFF goes out as the trade mark sign but returns as 0xAA,
// the earlier of its two codes.
TEST(CharConv, Utf8FormsFollowTheSettingUnlessForced)
{
    const unsigned char internal[] = {'A', 0xDB, 0xFF};  // A, euro sign, trade mark
    unsigned char out[16];
    std::int32_t n = CHRtoUTF8(true, internal, 3, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(n)), "A\xE2\x82\xAC\xE2\x84\xA2");
    EXPECT_EQ(CHRtoUTF8(false, internal, 3, out), 3);  // the setting is off: a plain copy
    EXPECT_EQ(out[1], 0xDB);

    const unsigned char utf8[] = "A\xE2\x82\xAC\xE2\x84\xA2\xE4\xB8\xAD";
    unsigned char back[16];
    // Ten bytes hold four characters, the last one unknown and so 0xC0. The final argument limits
    // the output, 2 stopping after two characters, while 0 sets no limit here.
    EXPECT_EQ(CHRfromUTF8(true, utf8, 10, back, 0), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 4), "A\xDB\xAA\xC0");
    EXPECT_EQ(CHRfromUTF8(true, utf8, 10, back, 2), 2);
    EXPECT_EQ(CHRfromUTF8(false, utf8, 10, back, 5), 5);

    // 0xE9 is taken as U+00E9 and becomes C3 A9, so two bytes grow to three.
    const unsigned char bytes[] = {0x41, 0xE9};
    EXPECT_EQ(CHRbytesToUtf8(bytes, 2, out), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "A\xC3\xA9");
}
