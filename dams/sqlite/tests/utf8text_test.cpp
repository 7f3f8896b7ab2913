// The SQLite module's texts: the internal set to UTF-8 and back, as the program itself converts.
#include <gtest/gtest.h>

#include <string>

#include "core/strings.h"
#include "core/unicode.h"
#include "dams/sqlite/utf8text.h"

namespace {

using sqlitedam::internalFromUtf8;
using sqlitedam::standIn;
using sqlitedam::utf8FromInternal;

std::string allCodes()
{
    std::string codes;
    for (int c = 0; c < 256; ++c)
        codes += char(c);
    return codes;
}

TEST(SqliteTexts, EveryCodeGoesOutAsTheProgramsOwnUtf8AndComesBackAsTheProgramReadsIt)
{
    const std::string codes = allCodes();
    const std::string utf8 = utf8FromInternal(codes);
    CHRconvToOs own(true, codes.data(), int32_t(codes.size()), STRtagInternal);
    ASSERT_EQ(utf8, std::string(reinterpret_cast<const char*>(own.dataPtr()), size_t(own.len())));

    CHRconvFromOs back(true, utf8.data(), int32_t(utf8.size()), STRtagInternal);
    EXPECT_EQ(internalFromUtf8(utf8), std::string(reinterpret_cast<const char*>(back.dataPtr()), size_t(back.len())));
}

TEST(SqliteTexts, AccentedWordsAreTheirUtf8Bytes)
{
    // 'Café' and 'Zürich' in the internal set, and as any other program writes them.
    EXPECT_EQ(utf8FromInternal(std::string("Caf\x8E")), "Caf\xC3\xA9");
    EXPECT_EQ(utf8FromInternal(std::string("Z\x9Frich")), "Z\xC3\xBCrich");
    EXPECT_EQ(internalFromUtf8(std::string("Caf\xC3\xA9")), "Caf\x8E");
    EXPECT_EQ(internalFromUtf8(std::string("\xE2\x82\xAC 5")), "\xDB 5");  // the euro sign
    EXPECT_EQ(utf8FromInternal(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(SqliteTexts, WhatTheSetLacksAndMalformedBytesBecomeOneStandInEach)
{
    const std::string q(1, char(standIn));
    struct row {
        const char* why;
        std::string in, out;
    };
    const row rows[] = {
        {"a code point the set lacks", "x\xE4\xB8\xADy", "x" + q + "y"},
        {"beyond the basic plane", "\xF0\x9F\x98\x80", q},
        {"a stray continuation byte", "a\x80" "b", "a" + q + "b"},
        {"a sequence cut off at the end", "ab\xC3", "ab" + q},
        {"a lead byte before a plain one", "\xC3" "A", q + "A"},
        {"an overlong form", "\xC0\xAF", q + q},
        {"a surrogate", "\xED\xA0\x80", q + q + q},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", q + q + q + q},
    };
    for (const row& r : rows)
        EXPECT_EQ(internalFromUtf8(r.in), r.out) << r.why;
}

}  // namespace

namespace {

// The first character a value read may not be stored with: one the set lacks, or a malformed
// sequence (as U+FFFD); the stand-in's own character and every character the set has pass.
TEST(SqliteTexts, TheFirstCharacterTheSetLacksIsNamed)
{
    const struct {
        std::string in;
        char32_t unheld;
    } rows[] = {
        {"Zo\xC3\xAB \xE2\x82\xAC \xC2\xBF", 0},
        {"Wang \xE4\xB8\xAD and \xF0\x9F\x98\x80", 0x4E2D},
        {"x\xF0\x9F\x98\x80", 0x1F600},
        {"a\x80" "b", 0xFFFD},
    };
    for (const auto& r : rows)
        EXPECT_EQ(sqlitedam::firstUnheld(r.in.data(), r.in.size()), r.unheld) << r.in;
}

}  // namespace
