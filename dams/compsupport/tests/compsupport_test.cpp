// The parts of the component support library that need no host: number texts at their limits and
// with the host's separators, short strings at their capacity, Unicode encodings of a text, and
// the object registry's keys.
#include <gtest/gtest.h>

#include <string>

#include "dams/compsupport/ecosupport.h"

namespace {

TEST(CompSupportText, IntegerTextsStopAtTheLimitsAndPassOverThousandSeparators)
{
    eco::setSeparators('.', ',');
    struct integerCase {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"2147483647", true, 2147483647},
        {"2147483648", false, 0},
        {"1,234", true, 1234},
        {"-17", true, -17},
    };
    for (const integerCase& c : cases) {
        // Starting at -1 shows that a refused text still writes the result: 2147483648 must leave
        // 0 here, not the old value.
        int32_t value = -1;
        EXPECT_EQ(eco::vali(eco::str255(c.text), value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    eco::str255 out;
    // The lowest int32_t is written as a subtraction because 2147483648 alone does not fit an int.
    eco::stri(-2147483647 - 1, out);
    EXPECT_EQ(out.text(), "-2147483648");
}

TEST(CompSupportText, ANumberTooLargeForItsPlacesIsAQuestionMark)
{
    eco::setSeparators('.', ',');
    eco::str255 out;
    eco::REALtoText(1e100, 2, 0, out);
    EXPECT_EQ(out.text(), "?");
    eco::REALtoText(2.5, 2, 0, out);
    EXPECT_EQ(out.text(), "2.50");
    double value = 0;
    int places = 0;
    ASSERT_TRUE(eco::TEXTtoReal(eco::str255("2.50"), value, places));
    EXPECT_DOUBLE_EQ(value, 2.5);
}

TEST(CompSupportText, ShortStringsKeepWhatFitsTheirCapacity)
{
    eco::str15 s("0123456789");
    // Ten characters are held and ten arrive; the first five fill the capacity of 15 and the rest
    // are dropped.
    s.concat(eco::str15("abcdefghij"));
    EXPECT_EQ(s.text(), "0123456789abcde");
    // Positions count from 1, so this inserts at the front; the string is full, and its last
    // character, e, falls off.
    s.insert('X', 1);
    EXPECT_EQ(s.text(), "X0123456789abcd");
    EXPECT_EQ(s.pos(eco::str15()), 0) << "an empty string is found nowhere";
    // X is at 1 and the digits at 2 to 11, which puts abc at 12.
    EXPECT_EQ(s.pos(eco::str15("abc")), 12);
    EXPECT_EQ(eco::str15().pos('a'), 0);
}

TEST(CompSupportText, TextInTheUnicodeEncodingsOfFiles)
{
    const std::string e = "\xE9";  // é in OS bytes taken as Latin-1
    EXPECT_EQ(eco::CHRconvToUnicodeEncoding(e, 0, 1501, true), "\xEF\xBB\xBF\xC3\xA9");
    // The explicit length is needed because a std::string built from the bare literal would end at
    // the zero byte.
    EXPECT_EQ(eco::CHRconvToUnicodeEncoding(e, 0, 1502, true), std::string("\xFE\xFF\x00\xE9", 4));
    EXPECT_EQ(eco::CHRconvToUnicodeEncoding(e, 0, 1503, false), std::string("\xE9\x00", 2));
    EXPECT_EQ(eco::CHRconvToUnicodeEncoding(e, 0, 1505, false), std::string("\x00\x00\x00\xE9", 4));
    EXPECT_EQ(eco::CHRconvToUnicodeEncoding(e, 0, 9999, true), e) << "an unknown encoding keeps the bytes";
}

TEST(CompSupportRegistry, KeyZeroFindsUnderAnyKeyButRemovesOnlyItsOwn)
{
    int host = 0, data = 0, other = 0;
    ECOinsertObject(5, &host, &data);
    ECOinsertObject(6, &other, &other);
    EXPECT_EQ(ECOfindObject(0, &host), &data);
    EXPECT_EQ(ECOfindObject(6, &host), nullptr);
    // Key 0 acts as a wildcard in the find above, but a removal needs the exact key, so both
    // entries are still registered afterwards.
    EXPECT_EQ(ECOremoveObject(0, &host), nullptr);
    EXPECT_EQ(ECOregisteredObjects().size(), 2u);
    EXPECT_EQ(ECOremoveObject(5, &host), &data);
    EXPECT_EQ(ECOfindObject(0, &host), nullptr);
    // The registry outlives the test, so both entries are taken out again.
    EXPECT_EQ(ECOremoveObject(6, &other), &other);
    EXPECT_TRUE(ECOregisteredObjects().empty());
}

}  // namespace
