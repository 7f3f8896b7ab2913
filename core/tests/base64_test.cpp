/*
 * Checks B64encode and B64decode against fixed pairs, random bytes and malformed text. Both
 * functions take the length by reference: the size of the input goes in, the size of the result
 * comes out, and a refused decode leaves 0. The encode and decode helpers hide this behind
 * std::string and check the length on the way, so their callers can compare whole strings. Tests
 * of null text, zero length and the bytes behind the result call B64decode directly.
 */
#include "core/base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The strlen check shows that the text is NUL-terminated at exactly the returned length. A block
// is expected for empty input too.
std::string encode(const std::string& bytes)
{
    int32_t len = static_cast<int32_t>(bytes.size());
    auto text = B64encode(reinterpret_cast<const unsigned char*>(bytes.data()), len);
    EXPECT_NE(text, nullptr);
    EXPECT_EQ(len, static_cast<int32_t>(std::strlen(text.get())));
    return text.get();
}

struct Decoded {
    bool ok;
    std::string bytes;
    int error;
};

// The error starts at -1 so that a 0 in the result proves B64decode wrote it.
Decoded decode(const std::string& text)
{
    int32_t len = static_cast<int32_t>(text.size());
    int error = -1;
    auto bytes = B64decode(text.data(), len, &error);
    if (!bytes) {
        EXPECT_EQ(len, 0);
        return {false, "", error};
    }
    return {true, std::string(reinterpret_cast<char*>(bytes.get()), len), error};
}

// In the last pair, FF FE splits into the six-bit groups 63, 63 and 56, the last filled up with
// two zero bits, which gives "//4" and one pad.
TEST(Base64, EncodesWithPadding)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFF\xFE", "//4="},
    };
    for (auto [bytes, text] : cases)
        EXPECT_EQ(encode(bytes), text) << bytes;
}

// The fixed seed makes every run use the same bytes. Lengths start at 1 because decoding an empty
// text gives null, which the helper reports as not ok.
TEST(Base64, RoundTripsEveryLengthAndByte)
{
    std::mt19937 rng(7);
    for (int n = 1; n < 200; ++n) {
        std::string bytes(n, '\0');
        for (char& c : bytes)
            c = static_cast<char>(rng());
        Decoded d = decode(encode(bytes));
        ASSERT_TRUE(d.ok) << n;
        EXPECT_EQ(d.bytes, bytes) << n;
    }
}

TEST(Base64, DecodesPadsWhiteSpaceAndShortInput)
{
    const std::pair<const char*, const char*> cases[] = {
        {"QQ==", "A"},     {"QUI=", "AB"}, {" Q U\r\nJ\tD ", "ABC"}, {"QUJD\nRA==\n", "ABCD"},
        {"QUJDRE", "ABC"},  // no pad: the partial group is not counted
        {"QQ==QUJD", "A"},  // nothing after the pad is decoded or counted
        {"QQ= *", "A"},
    };
    for (auto [text, bytes] : cases) {
        Decoded d = decode(text);
        EXPECT_TRUE(d.ok) << text;
        EXPECT_EQ(d.error, 0) << text;
        EXPECT_EQ(d.bytes, bytes) << text;
    }
}

// A pad is refused after fewer than two characters of a group: "A=" holds only six bits, and in
// "QUJD=" the pad opens a new group. The texts with a NUL inside need the explicit length 4, or
// std::string would stop at the NUL.
TEST(Base64, RejectsMalformedText)
{
    const std::pair<std::string, int> cases[] = {
        {"A=", B64badPad},
        {"=", B64badPad},
        {"QUJD=", B64badPad},
        {"QU*J", B64badChar},
        {"*", B64badChar},
        {"QQ-=", B64badChar},
        {std::string("Q\0Q=", 4), B64badChar},
    };
    for (auto [text, err] : cases) {
        Decoded d = decode(text);
        EXPECT_FALSE(d.ok) << text;
        EXPECT_EQ(d.error, err) << text;
    }
    // Without an error pointer the failure still shows as null and length 0.
    int32_t len = 4;
    EXPECT_EQ(B64decode(std::string("Q\0Q=", 4).data(), len), nullptr);
    EXPECT_EQ(len, 0);
}

// Null alone doesn't mean bad text: with length 0 the error is 0 as well.
TEST(Base64, EmptyOrNullTextGivesNothing)
{
    int32_t len = 0;
    int error = -1;
    EXPECT_EQ(B64decode("QQ==", len, &error), nullptr);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(error, 0);
    len = 4;
    EXPECT_EQ(B64decode(nullptr, len, &error), nullptr);
    EXPECT_EQ(len, 0);
}

TEST(Base64, DecodedBlockHasZeroedRoomBehind)
{
    // Without pad characters a trailing partial group is neither counted nor
    // written: the four bytes behind the counted ones are zero.
    const std::pair<const char*, std::vector<unsigned char>> cases[] = {
        {"QUJDRA", {'A', 'B', 'C', 0, 0, 0, 0}},        {"Zm9vYg", {'f', 'o', 'o', 0, 0, 0, 0}},
        {"Zm9vYmF", {'f', 'o', 'o', 0, 0, 0, 0}},       {"QQ==", {'A', 0, 0, 0, 0}},
        {"Zm9vYg==", {'f', 'o', 'o', 'b', 0, 0, 0, 0}},
    };
    // The comparison reads four bytes past the returned length, so it relies on the block being
    // that much larger. For "QQ==" that is one counted byte and four zeros.
    for (const auto& [text, block] : cases) {
        int32_t len = static_cast<int32_t>(std::strlen(text));
        auto bytes = B64decode(text, len);
        ASSERT_NE(bytes, nullptr) << text;
        EXPECT_EQ(len + 4, static_cast<int32_t>(block.size())) << text;
        EXPECT_EQ(std::vector<unsigned char>(bytes.get(), bytes.get() + block.size()), block) << text;
    }
}

}  // namespace
