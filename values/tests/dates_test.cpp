// Dates and times: the calendar, date formats, formatting, parsing, date numbers.
#include <gtest/gtest.h>

#include <string>

#include "values/dates.h"
#include "values/services.h"
#include "values/settings.h"
#include "values/tests/support.h"

namespace {

// Adds a time to a date and sets the flag that makes it count. Seconds and hundredths are left to
// the caller, who must set their flags as well.
datestamptype dateTime(int y, int m, int d, int h, int min)
{
    datestamptype s = date(y, m, d);
    s.hour = static_cast<std::uint8_t>(h);
    s.minute = static_cast<std::uint8_t>(min);
    s.hasTime = 1;
    return s;
}

// Formats are used in compiled form, where the letters have been replaced by codes in the same
// string, so the helpers below pass their format text through here first.
str80 compiled(const char* text)
{
    str80 f(text, STRtagInternal);
    DATEcompileFormat(f, false);
    return f;
}

std::string format(const datestamptype& s, const char* fmt)
{
    str255 out;
    DATEformat(s, compiled(fmt), out);
    return textOf(out);
}

// The subtype selects the century for two-digit years; with the default of 0, "05" is 1905.
bool parse(const char* text, const char* fmt, datestamptype& s, int subtype = 0)
{
    return DATEparse(str255(text, STRtagInternal), subtype, compiled(fmt), s);
}

TEST(Calendar, MonthLengthsAndDayNumbers)
{
    // A century year is a leap year only if 400 divides it, so 1900 has 28 days in February and
    // 2000 has 29.
    EXPECT_EQ(DATEmonthLength(1900, 2), 28);
    EXPECT_EQ(DATEmonthLength(2000, 2), 29);
    EXPECT_EQ(DATEmonthLength(2004, 2), 29);
    EXPECT_EQ(DATEmonthLength(2001, 4), 30);
    EXPECT_EQ(DATEdayNumber(date(1901, 1, 1)), 1);
    EXPECT_EQ(DATEdayNumber(date(1900, 12, 31)), 0);
    // Day 1 is 1 January 1901. The 99 years up to 2000 hold 99 * 365 + 24 leap days = 36159 days,
    // which puts 1 January 2000 at 36160. Weekdays run from Monday as 1 to Sunday as 7.
    EXPECT_EQ(DATEdayNumber(date(2000, 1, 1)), 36160);
    EXPECT_EQ(DATEdayOfWeek(36160), 6);  // a Saturday
    EXPECT_EQ(DATEdayOfWeek(1), 2);      // 1901-01-01 was a Tuesday
    // A stamp without a date gives a number one below the lowest day a stamp can hold, so it can't
    // be mistaken for a real day.
    datestamptype noDate = date(2000, 1, 1);
    noDate.hasDate = 0;
    EXPECT_EQ(DATEdayNumber(noDate), -10000000);
}

TEST(Calendar, DayNumbersRoundTrip)
{
    // The step of 997 is no multiple of 7 and no whole number of years, so the samples drift
    // through weekdays and months.
    for (std::int32_t n = -693000; n <= 2958099; n += 997) {  // up to 9999-12-31
        datestamptype s{};
        // The flag is set first because DATEdayNumber gives the no-date number for a stamp without
        // it.
        s.hasDate = 1;
        DATEfromDayNumber(n, s);
        ASSERT_EQ(DATEdayNumber(s), n) << s.year << "-" << int(s.month) << "-" << int(s.day);
    }
    datestamptype s{};
    s.hasDate = 1;
    DATEfromDayNumber(36160, s);
    EXPECT_EQ(s.year, 2000);
    EXPECT_EQ(s.month, 1);
    EXPECT_EQ(s.day, 1);
    // The two ends behave differently: a number past the calendar stops at 31 December 9999, while
    // the no-date number clears the flag and the year.
    DATEfromDayNumber(10000000, s);
    EXPECT_EQ(s.year, 9999);
    EXPECT_EQ(s.month, 12);
    EXPECT_EQ(s.day, 31);
    DATEfromDayNumber(-10000000, s);
    EXPECT_EQ(s.hasDate, 0);
    EXPECT_EQ(s.year, 0);
}

TEST(Calendar, DaysBeforeTheFirstYearAreDaysOfAValidDate)
{
    // Down to the lowest day number a stamp takes, every day is a date of its month, and the
    // next day follows it (no day is skipped or given twice before year 1).
    for (std::int32_t n : {-9999999, -9999998, -5965234, -694326, -694325, -693960, -693959}) {
        // 800 days span more than two years, and steps of 13 days land in each month at least
        // twice.
        for (std::int32_t k = n; k < n + 800 && k <= -693000; k += 13) {
            datestamptype s{};
            s.hasDate = 1;
            DATEfromDayNumber(k, s);
            // The month is checked before it is passed to DATEmonthLength, and these are
            // assertions so that a bad stamp stops the test here.
            ASSERT_GE(s.month, 1) << k;
            ASSERT_LE(s.month, 12) << k;
            ASSERT_GE(s.day, 1) << k;
            ASSERT_LE(s.day, DATEmonthLength(s.year, s.month)) << k << ": " << s.year << "-" << int(s.month);
            ASSERT_EQ(DATEdayNumber(s), k) << s.year << "-" << int(s.month) << "-" << int(s.day);
        }
    }
    datestamptype s{};
    // Divided by the 1440 minutes of a day this is about -5965234.7, which lies next to one of the
    // day numbers tried above. The day has to be rounded down, since the time of day can't be
    // negative.
    DATEfromNumber(-8589937933.0, compiled("Y/M/D H:N"), s);  // minutes of a date about 16,000 years back
    EXPECT_TRUE(s.hasDate);
    EXPECT_LE(s.day, DATEmonthLength(s.year, s.month));
}

TEST(Calendar, DaysAndWeeksOfTheYear)
{
    // 31 days of January, 29 of February in a leap year and 5 of March make 65.
    EXPECT_EQ(DATEdayOfYear(date(2000, 3, 5)), 65);
    EXPECT_EQ(DATEdayOfYear(date(1999, 12, 31)), 365);
    datestamptype s = date(2000, 1, 1);
    // Day 366 is accepted in 2000 and refused in 2001, so the year must be set in the stamp before
    // the call. Day 0 is refused too, because days count from 1.
    EXPECT_TRUE(DATEsetDayOfYear(s, 366));
    EXPECT_EQ(s.month, 12);
    EXPECT_EQ(s.day, 31);
    EXPECT_FALSE(DATEsetDayOfYear(s, 0));
    s.year = 2001;
    EXPECT_FALSE(DATEsetDayOfYear(s, 366));
    EXPECT_EQ(DATEweekOfYear(date(2000, 1, 1)), 1);
    EXPECT_EQ(DATEweekOfYear(date(2000, 1, 8)), 2);
    EXPECT_EQ(DATEweekOfYear(date(2004, 1, 3)), 1);  // a Saturday: the first Sunday starts week 2
    EXPECT_EQ(DATEweekOfYear(date(2004, 1, 4)), 2);
    EXPECT_EQ(DATEweekOfMonth(date(2000, 1, 10)), 3);  // Saturday the 1st, then two Sundays
}

// Over years that begin on each day of the week, leap years among them: the 1st of January is in
// week 1, and the week number goes up by one on each Sunday and on no other day.
TEST(Calendar, EveryWeekBeginsOnASunday)
{
    for (int year : {1900, 2000, 2023, 2024, 2025, 2026, 2027, 2028, 2029}) {
        datestamptype s = date(year, 1, 1);
        ASSERT_EQ(DATEweekOfYear(s), 1) << year;
        int last = 1;
        // Taking the day of the year of 31 December gives 365 or 366, so the loop needs no leap
        // year rule of its own.
        const int days = DATEdayOfYear(date(year, 12, 31));
        // The loop starts at the 2nd because the 1st is in week 1 whatever its weekday. In 2023 it
        // is itself a Sunday and must not start week 2.
        for (int d = 2; d <= days; ++d) {
            ASSERT_TRUE(DATEsetDayOfYear(s, d));
            const bool sunday = DATEdayOfWeek(DATEdayNumber(s)) == 7;
            const int week = DATEweekOfYear(s);
            ASSERT_EQ(week, last + (sunday ? 1 : 0)) << year << " day " << d;
            last = week;
        }
    }
}

TEST(DateFormats, CompileAndExpand)
{
    str80 f = compiled("D/M/Y");
    // The compiled form is two bytes longer than the text. The next line compares just the first
    // five: three codes with the slashes kept between them.
    ASSERT_EQ(f.length(), 7);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(f.chars()), 5), "\x07/\x04/\x02");
    EXPECT_EQ(DATEformatMask(f), 0x70);
    str80 again(f);
    // The second argument gives the direction: false compiles and true turns the codes back into
    // letters. Compiling twice is harmless, so a caller need not know whether a format has been
    // compiled already.
    DATEcompileFormat(again, false);  // already compiled: left alone
    EXPECT_EQ(textOf(again), textOf(f));
    DATEcompileFormat(again, true);
    EXPECT_EQ(textOf(again), "D/M/Y");
    // The mask has one bit for each kind of part. The time codes fill the low four bits and D/M/Y
    // the three above, so one test of the mask tells whether a format has a time.
    EXPECT_EQ(DATEformatMask(compiled("H:N:S.s")), 0x0F);
    // A format too long to keep is cut without an error: 90 characters come out as 72.
    std::string longText(90, '-');
    str80 cut(longText.c_str(), STRtagInternal);
    DATEcompileFormat(cut, false);
    EXPECT_EQ(cut.length(), 72);
}

TEST(DateFormats, EveryCodeShowsItsPart)
{
    // 29 February 2004 is a Sunday and day 31 + 29 = 60, shown as "060". Nine Sundays have passed
    // since 1 January, hence week 10 of the year. February began on a Sunday, so the 29th is in
    // its fifth week.
    datestamptype s = dateTime(2004, 2, 29, 13, 5);
    s.second = 7;
    s.hundredths = 9;
    s.hasSeconds = s.hasHundredths = 1;
    struct {
        const char* format;
        const char* text;
    } cases[] = {
        {"y", "04"},  {"Y", "2004"},    {"C", "20"},   {"M", "02"},          {"m", "Feb"},    {"n", "February"},
        {"D", "29"},  {"D.M", "29.02"}, {"d", "29th"}, {"w", "7"},           {"W", "Sunday"}, {"a", "Sun"},
        {"H", "13"},  {"h", "1"},       {"N", "05"},   {"S", "07"},          {"s", "09"},     {"A", "PM"},
        {"J", "060"}, {"V", "wy-10"},   {"v", "wm-5"}, {"h:N A", "1:05 PM"},
    };
    for (auto& c : cases)
        EXPECT_EQ(format(s, c.format), c.text) << c.format;
    EXPECT_EQ(format(date(2000, 1, 1), "V"), "wy-01");
    // Hour 0 on the twelve-hour clock is 12 AM, not 0 AM.
    EXPECT_EQ(format(dateTime(2000, 1, 1, 0, 0), "h A"), "12 AM");
}

TEST(DateFormats, OrdinalSuffixes)
{
    // The suffix follows the last digit, so 21 gives "21st", but 11 and 12 are exceptions and take
    // "th". The two arrays are read by the same index and must stay in step.
    const char* expected[] = {"1st", "2nd", "3rd", "4th", "11th", "12th", "21st", "22nd", "23rd", "30th", "31st"};
    int days[] = {1, 2, 3, 4, 11, 12, 21, 22, 23, 30, 31};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(format(date(2000, 1, days[i]), "d"), expected[i]);
}

TEST(DateFormats, PartsWithoutTheirFlags)
{
    datestamptype timeOnly{};
    timeOnly.hasTime = 1;
    timeOnly.hour = 9;
    timeOnly.minute = 30;
    // A format that prints some part of the stamp shows the missing ones as noughts. If none of
    // its parts is there the result is empty, as on the next line. The day-of-year and week codes
    // are different and show placeholders even for an empty stamp.
    EXPECT_EQ(format(timeOnly, "D m Y H:N"), "00 000 00 09:30");
    EXPECT_EQ(format(timeOnly, "D m Y"), "");  // nothing of the stamp printed
    EXPECT_EQ(format(datestamptype{}, "J V v"), "000 wy-?? wm-?");
    EXPECT_EQ(format(date(2000, 1, 1), "H:N"), "");
    EXPECT_EQ(format(date(1999, 5, 6), "D/M/y 1950"), "06/05/99");  // the century base is not shown
}

TEST(DateParsing, NumbersInFormatOrder)
{
    datestamptype s;
    ASSERT_TRUE(parse("31/12/1999", "D/M/Y", s));
    EXPECT_EQ(s.year, 1999);
    EXPECT_EQ(s.month, 12);
    EXPECT_EQ(s.day, 31);
    EXPECT_TRUE(s.hasDate);
    EXPECT_FALSE(s.hasTime);
    // Digits without separators are split by the format into 31, 12 and 99.
    ASSERT_TRUE(parse("311299", "D/M/y", s));
    EXPECT_EQ(s.year, 1999);
    EXPECT_EQ(s.month, 12);
    EXPECT_EQ(s.day, 31);
    ASSERT_TRUE(parse("1999-12-31", "Y-M-D", s));
    EXPECT_EQ(s.day, 31);
    // An empty text is a success that gives no date, so callers must look at hasDate as well as
    // the result. The stamp still held a date from the parse before, which has to be cleared.
    EXPECT_TRUE(parse("", "D/M/Y", s));
    EXPECT_FALSE(s.hasDate);
}

TEST(DateParsing, TwoDigitYearsFollowTheCenturyBase)
{
    // Two digits fall in the hundred years that start at a base. With 1950 written in the format,
    // 51 is 1951 and 49 moves on to 2049. Without it the subtype chooses the base, so "05" is 1905
    // for kind 0 and 2005 for kind 2. Four digits are taken as they are.
    struct {
        const char* text;
        int subtype;
        const char* format;
        int year;
    } cases[] = {
        {"79", 1, "y", 2079},      {"85", 1, "y", 1985},      {"05", 0, "y", 1905},   {"05", 2, "y", 2005},
        {"49", 4, "y 1950", 2049}, {"51", 4, "y 1950", 1951}, {"2079", 1, "Y", 2079},
    };
    for (auto& c : cases) {
        datestamptype s;
        ASSERT_TRUE(parse(c.text, c.format, s, c.subtype)) << c.text;
        EXPECT_EQ(s.year, c.year) << c.text << " kind " << c.subtype;
    }
}

TEST(DateParsing, AFourDigitYearFirstIsReadAsYearMonthDay)
{
    // Four digits at the start override the order of the format, so "2026-08-03" is 3 August even
    // under "m D y". When two digits come first the format decides, which is why 03/08/2026 and
    // 08/03/2026 can give the same day. In "03/08/26 1230" the four digits come after the date and
    // are not taken as a year.
    struct {
        const char* text;
        const char* format;
        int year, month, day;
    } cases[] = {
        {"2026-08-03", "m D y", 2026, 8, 3},   {"2026-08-03", "D m y", 2026, 8, 3},
        {"2026/8/3", "D/M/Y", 2026, 8, 3},     {"1999-12-31", "M/D/y", 1999, 12, 31},
        {"2026 Aug 03", "D m y", 2026, 8, 3},  {"2026-08-03 10:15", "D m y H:N", 2026, 8, 3},
        {"03/08/2026", "D/M/Y", 2026, 8, 3},   {"08/03/2026", "M/D/Y", 2026, 8, 3},
        {"03/08/26 1230", "D/M/y H:N", 1926, 8, 3},  // two digits on the base of kind 0
    };
    for (auto& c : cases) {
        datestamptype s;
        ASSERT_TRUE(parse(c.text, c.format, s, 0)) << c.text << " as " << c.format;
        EXPECT_EQ(s.year, c.year) << c.text << " as " << c.format;
        EXPECT_EQ(s.month, c.month) << c.text << " as " << c.format;
        EXPECT_EQ(s.day, c.day) << c.text << " as " << c.format;
    }
    // Six digits and four digits alone stay two-digit groups on a day and month format.
    datestamptype s;
    // The digits split into 20, 08 and 26, the 20th of August. Reading the first four as a year
    // would give 2008.
    ASSERT_TRUE(parse("200826", "D/M/y", s, 0));
    EXPECT_EQ(s.year, 1926);
    EXPECT_EQ(s.month, 8);
    EXPECT_EQ(s.day, 20);
    datestamptype t;
    // The time is still read by the format after the date has been read in its own order.
    ASSERT_TRUE(parse("2026-08-03 10:15", "D m y H:N", t, 0));
    EXPECT_EQ(t.hour, 10);
    EXPECT_EQ(t.minute, 15);
}

TEST(DateParsing, MonthWordsAnywhereInAnyCase)
{
    // The month word is taken out wherever it stands, and the numbers left over fill the day and
    // year in format order: "31 1999 Dec" leaves 31 and 1999.
    const char* texts[] = {"31 dec 1999", "DECEMBER 31 1999", "31 December 1999", "31 1999 Dec"};
    for (const char* t : texts) {
        datestamptype s;
        ASSERT_TRUE(parse(t, "D m Y", s)) << t;
        EXPECT_EQ(s.month, 12) << t;
        EXPECT_EQ(s.day, 31) << t;
        EXPECT_EQ(s.year, 1999) << t;
    }
}

TEST(DateParsing, ClockHoursWithAmAndPm)
{
    // Twelve is the special case: 12 PM stays 12 and 12 AM becomes 0. Other PM hours gain 12, so
    // 1:15 pm is 13:15, and an hour without a mark is kept.
    struct {
        const char* text;
        int hour;
        int minute;
    } cases[] = {{"12:30 PM", 12, 30}, {"12:30 AM", 0, 30}, {"1:15 pm", 13, 15}, {"9:05", 9, 5}};
    for (auto& c : cases) {
        datestamptype s;
        ASSERT_TRUE(parse(c.text, "h:N A", s)) << c.text;
        EXPECT_EQ(s.hour, c.hour) << c.text;
        EXPECT_EQ(s.minute, c.minute) << c.text;
        EXPECT_TRUE(s.hasTime);
    }
}

TEST(DateParsing, InvalidTextsGiveAnEmptyStamp)
{
    struct {
        const char* text;
        const char* format;
    } bad[] = {
        {"31/04/2001", "D/M/Y"}, {"29/02/1900", "D/M/Y"}, {"12/99/77/66", "D/M/Y"},
        // A day of 0 is no day, not a reason to take the year's digits as the day.
        {"0 Mar 2020", "D m Y"}, {"00/03/2020", "D/M/Y"}, {"Mar 0 2020", "m D Y"},
        {"0/3/20", "D/M/y"},     {"2020-03-00", "Y-M-D"}, {"0 Mar 2020 10:15", "D m Y H:N"},
    };
    for (auto& c : bad) {
        // The stamp starts with a date and a year in it, so the checks below show that a failed
        // parse clears what was there.
        datestamptype s = date(1, 1, 1);
        EXPECT_FALSE(parse(c.text, c.format, s)) << c.text;
        EXPECT_EQ(s.hasDate, 0) << c.text;
        EXPECT_EQ(s.year, 0) << c.text;
    }
}

TEST(DateParsing, NoughtsOutsideTheDayStillRead)
{
    // The rule against a day of 0 must not catch noughts elsewhere: those inside 2000 or 2020, an
    // hour of 0, or a format that has no day at all.
    struct {
        const char* text;
        const char* format;
        int year, month, day, hour;
    } cases[] = {
        {"5 Mar 2000", "D m Y", 2000, 3, 5, 0},
        {"10/03/2020 0:05", "D/M/Y H:N", 2020, 3, 10, 0},
        {"Mar 2020", "m Y", 2020, 3, 1, 0},  // no day in the format: the 1st
    };
    for (auto& c : cases) {
        datestamptype s;
        ASSERT_TRUE(parse(c.text, c.format, s)) << c.text;
        EXPECT_EQ(s.year, c.year) << c.text;
        EXPECT_EQ(s.month, c.month) << c.text;
        EXPECT_EQ(s.day, c.day) << c.text;
        EXPECT_EQ(s.hour, c.hour) << c.text;
    }
}

TEST(DateParsing, DayOfYearAndWeekCodes)
{
    datestamptype s;
    // Day 65 of 2000 is 5 March, so J alone is enough to give month and day once the year is
    // known.
    ASSERT_TRUE(parse("2000 065", "Y J", s));
    EXPECT_EQ(s.year, 2000);
    EXPECT_EQ(s.month, 3);
    EXPECT_EQ(s.day, 5);
    // The week is read over and not used: week 1 doesn't fit 5 October, and the date comes from
    // the year, month and day.
    ASSERT_TRUE(parse("wy-01 2000 10 05", "V Y M D", s));
    EXPECT_EQ(s.year, 2000);
    EXPECT_EQ(s.month, 10);
    EXPECT_EQ(s.day, 5);
}

TEST(DateNumbers, UnitsOfTheFinestPart)
{
    datestamptype s = dateTime(2000, 1, 1, 10, 30);
    // The finest part in the format sets the unit. With minutes the number is days * 1440 plus 10
    // * 60 + 30 = 630, and without a date part just the 630. Months count from 0 in January, so
    // January 2000 is 2000 * 12 and, further down, two more give March.
    EXPECT_DOUBLE_EQ(DATEtoNumber(s, compiled("D/M/Y")), 36160);
    EXPECT_DOUBLE_EQ(DATEtoNumber(s, compiled("D/M/Y H:N")), 36160.0 * 1440 + 630);
    EXPECT_DOUBLE_EQ(DATEtoNumber(s, compiled("H:N")), 630);
    EXPECT_DOUBLE_EQ(DATEtoNumber(s, compiled("M/Y")), 2000 * 12);
    EXPECT_DOUBLE_EQ(DATEtoNumber(s, compiled("Y")), 2000);

    datestamptype back;
    DATEfromNumber(36160.0 * 1440 + 630, compiled("D/M/Y H:N"), back);
    EXPECT_EQ(back.year, 2000);
    EXPECT_EQ(back.day, 1);
    EXPECT_EQ(back.hour, 10);
    EXPECT_EQ(back.minute, 30);
    EXPECT_TRUE(back.hasDate && back.hasTime);
    // Half an hour before midnight is 23:30. A plain remainder of -30 would give a negative
    // minute.
    DATEfromNumber(-30, compiled("H:N"), back);  // carried so the parts stay positive
    EXPECT_EQ(back.hour, 23);
    EXPECT_EQ(back.minute, 30);
    DATEfromNumber(2000 * 12 + 2, compiled("M/Y"), back);
    EXPECT_EQ(back.month, 3);
    EXPECT_EQ(back.year, 2000);
    // Years stop at 9999 too, as day numbers do.
    DATEfromNumber(12000, compiled("Y"), back);
    EXPECT_EQ(back.year, 9999);
}

TEST(DateNumbers, NumbersBeyondTheCalendarGiveBoundedStamps)
{
    // Every part stays in its range however far the number is; a day number below the
    // calendar gives the empty stamp and one above it the last day.
    const double far[] = {-7.3e298,
                          7.3e298,
                          -1.7976931348623157e308,
                          1e19,
                          1.799487051357736e+23,
                          -1.3517784430501249e+22,
                          -3.5854647983249797e+46,
                          4.5e15 + 1};
    // The formats cover different finest units, so each number is split in hundredths, months,
    // years and days in turn, and the limits must hold for all of them.
    for (const char* fmt : {"D/M/Y H:N:S.s", "H:N:S.s", "M/Y", "Y", "D/M/Y"}) {
        for (double x : far) {
            datestamptype s;
            DATEfromNumber(x, compiled(fmt), s);
            EXPECT_LE(s.month, 12) << fmt << " " << x;
            EXPECT_LE(s.day, 31) << fmt << " " << x;
            EXPECT_LT(s.hour, 24) << fmt << " " << x;
            EXPECT_LT(s.minute, 60) << fmt << " " << x;
            EXPECT_LT(s.second, 60) << fmt << " " << x;
            EXPECT_LT(s.hundredths, 100) << fmt << " " << x;
            EXPECT_LE(s.year, 9999) << fmt << " " << x;
        }
    }
    datestamptype s;
    DATEfromNumber(-7.3e298, compiled("D/M/Y H:N"), s);
    EXPECT_FALSE(s.hasDate || s.hasTime) << "below the calendar: the empty stamp";
    DATEfromNumber(7.3e298, compiled("D/M/Y"), s);
    EXPECT_EQ(s.year, 9999);
    EXPECT_EQ(s.month, 12);
    EXPECT_EQ(s.day, 31);
    // The remainder of 1e17 by 1440 is 640, and taken from the other side 1440 - 640 = 800
    // minutes, which is 13:20. Going through a 32-bit integer first would lose this.
    DATEfromNumber(-1e17, compiled("H:N"), s);  // exact remainders past the 32-bit range
    EXPECT_EQ(s.minute, 20);
    EXPECT_EQ(s.hour, 13);

    // The same through a value: a number read as a date, and shown as one.
    fldvalbuf v;
    v.setNum(-7.3e298, 255);
    datestamptype d;
    bool ok = false;
    v.getDate(d, 4, ok);
    EXPECT_LT(d.hour, 24);
    v.conv(fftDate, 4);
    str255 text;
    v.getChar(text);
}

TEST(DateFormats, AbsentPartsAreCleared)
{
    datestamptype s = dateTime(2000, 5, 6, 7, 8);
    DATEclearAbsentParts(s, compiled("D/M/Y"));
    EXPECT_EQ(s.hour, 0);
    EXPECT_FALSE(s.hasTime);
    EXPECT_EQ(s.day, 6);
    // The stamp is built again because the first call removed the time that this one has to keep.
    s = dateTime(2000, 5, 6, 7, 8);
    DATEclearAbsentParts(s, compiled("H:N"));
    EXPECT_FALSE(s.hasDate);
    EXPECT_EQ(s.year, 0);
    EXPECT_EQ(s.minute, 8);
}

TEST(DateFormats, DefaultFormatsBySubtype)
{
    // Defaults are shared settings, so they are reset before the first check and again at the end;
    // otherwise the result would depend on which tests ran before.
    FVALresetSettings();
    str80 text;
    FVALdefaultDateFormatText(0, text);
    EXPECT_EQ(textOf(text), "m D y");  // the fixed national settings put the month first
    FVALdefaultDateFormatText(1, text);
    EXPECT_EQ(textOf(text), "H:N");
    // The number given here is not a subtype. The "Y" stored under 2 is what subtype 255 reads,
    // and subtype 6 gives the "H:N" that the text call returns for 1.
    FVALsetDefaultDateFormat(2, str80("Y", STRtagInternal));
    str80 f;
    DATEdefaultFormat(255, f);
    EXPECT_EQ(textOf(f), textOf(compiled("Y")));
    DATEdefaultFormat(6, f);
    EXPECT_EQ(textOf(f), textOf(compiled("H:N")));
    // Subtypes of 8 and up name a format of the running method's library.
    setValueServices(&FVALservices::library, {.dateFormat =
                                                  [](int n, strxxx& out) {
                                                      // Subtype 16 arrives here as 2, that is 16 / 8.
                                                      out.set(n == 2 ? "M-D" : "", STRtagInternal);
                                                      return n == 2;
                                                  },
                                              .centuryBase = {}});
    DATEdefaultFormat(16, f);
    EXPECT_EQ(textOf(f), textOf(compiled("M-D")));
    // Subtype 24 asks the library for format 3, which it doesn't have, so the default "Y" is used
    // instead.
    DATEdefaultFormat(24, f);
    EXPECT_EQ(textOf(f), textOf(compiled("Y")));
    setValueServices(&FVALservices::library, {});
    FVALresetSettings();
}

}  // namespace
