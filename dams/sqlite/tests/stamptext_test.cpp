/*
 * Checks readStamp through a wrapper that takes C strings: which fields and flags each form of
 * text fills, and which impossible dates and times are refused.
 */
#include "dams/sqlite/stamptext.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

bool read(const char* text, DAMdateStamp& out) { return sqlitedam::readStamp(text, int(std::strlen(text)), out); }

TEST(SqliteStampText, ReadsDatesTimesAndBoth)
{
    DAMdateStamp d;
    ASSERT_TRUE(read("2024-02-29", d));
    EXPECT_EQ(d.year, 2024);
    EXPECT_EQ(d.month, 2);
    EXPECT_EQ(d.day, 29);
    EXPECT_TRUE(d.hasDate);
    EXPECT_FALSE(d.hasTime);

    ASSERT_TRUE(read("1999-12-31T23:59:58.5", d));
    EXPECT_EQ(d.day, 31);
    EXPECT_EQ(d.hour, 23);
    EXPECT_EQ(d.second, 58);
    // A single fraction digit counts as tenths, so .5 is 50 hundredths.
    EXPECT_EQ(d.hundredths, 50);
    EXPECT_TRUE(d.hasDate && d.hasTime && d.hasSeconds && d.hasHundredths);

    // The same d still holds the last date here, so hasDate turning false shows that readStamp
    // resets the record first.
    ASSERT_TRUE(read("07:05", d));
    EXPECT_FALSE(d.hasDate);
    EXPECT_EQ(d.minute, 5);
}

// A day past the end of its month is no date: the column reads as NULL rather than as an
// impossible day.
TEST(SqliteStampText, RefusesDaysTheMonthDoesNotHave)
{
    struct Case {
        const char* text;
        bool ok;
    };
    // 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2000 has one.
    const Case cases[] = {
        {"2024-02-29", true},  {"2023-02-29", false}, {"2000-02-29", true},          {"1900-02-29", false},
        {"2024-02-30", false}, {"2024-04-30", true},  {"2024-04-31", false},         {"2024-12-31", true},
        {"2024-06-31 10:00", false}, {"2024-13-01", false}, {"2024-00-10", false},   {"2024-01-00", false},
        {"2024/02/29", false}, {"garbage", false},    {"2024-02-29 25:00", false},
    };
    for (const Case& c : cases) {
        DAMdateStamp d;
        EXPECT_EQ(read(c.text, d), c.ok) << c.text;
    }
}

}  // namespace
