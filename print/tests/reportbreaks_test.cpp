// Report sort values: when two values fall into one group under a break criterion.
#include <gtest/gtest.h>

#include "print/reportbreaks.h"
#include "values/fldval.h"
#include "values/tests/support.h"

namespace {

void text(fldval& v, const char* s) { setText(v, s); }
void number(fldval& v, double x) { v.setNum(x, 2); }
void day(fldval& v, int y, int m, int d) { v.setDate(date(y, m, d), 255); }

// The context is taken by value, so whatever REPbreakTest changes in it is lost after the call.
// Table rows can therefore share one context without a reference day from one row reaching the
// next.
bool same(REPcriterion c, std::int32_t type, fldval& a, fldval& b, bool descending = false, bool ignoreCase = false,
          REPbreakContext context = {})
{
    // True means that both values stay in one group; false is the break.
    return REPbreakTest(c, type, descending, ignoreCase, a, b, context);
}

}  // namespace

TEST(ReportBreaks, TextComparesItsLeadingCharacters)
{
    // Amount 3 compares only "ABC" in the first row and finds a match, while amount 4 takes in x
    // against y and breaks. Case counts unless ignoreCase is set, as the two "abc" rows show.
    struct {
        const char *a, *b;
        double amount;
        bool ignoreCase, same;
    } cases[] = {
        {"ABCx", "ABCy", 3, false, true},
        {"ABCx", "ABCy", 4, false, false},
        {"abc", "ABC", 3, true, true},
        {"abc", "ABC", 3, false, false},
        // 0 compares the first 70 characters.
        {"same start", "same start but longer", 0, false, false},
    };
    for (const auto& c : cases) {
        fldvalbuf a, b;
        text(a, c.a);
        text(b, c.b);
        // The criterion's members are, in order, whether it is enabled, the amount and the start
        // of the intervals.
        EXPECT_EQ(same({true, c.amount, 0}, fftChar, a, b, false, c.ignoreCase), c.same) << c.a << " / " << c.b;
    }
}

TEST(ReportBreaks, NumbersGroupByIntervalsFromTheStart)
{
    // Ascending groups round down from the start: with interval 100, 150 and 199 both give 1 and
    // 200 gives 2. With start 50, 40 lies below the start and falls into group -1, 60 into group
    // 0.
    struct {
        double a, b, interval, start;
        bool descending, same;
    } cases[] = {
        {150, 199, 100, 0, false, true},
        {199, 200, 100, 0, false, false},
        {100, 101, 100, 0, false, true},
        // Descending groups round up: 100 is group 1, 101 group 2.
        {100, 101, 100, 0, true, false},
        {40, 60, 100, 50, false, false},
        // Interval 0 is a plain comparison.
        {1, 1.5, 0, 0, false, false},
        {2, 2, 0, 0, false, true},
    };
    for (const auto& c : cases) {
        fldvalbuf a, b;
        number(a, c.a);
        number(b, c.b);
        EXPECT_EQ(same({true, c.interval, c.start}, fftNumber, a, b, c.descending), c.same) << c.a << " " << c.b;
    }
}

TEST(ReportBreaks, DatesGroupByTheirCode)
{
    // Left at its defaults, this context has no library, which the fiscal and library-week rows
    // below rely on.
    REPbreakContext noLibrary;
    REPbreakContext fiscal;
    fiscal.hasLibrary = true;
    fiscal.fiscalMonth = 4;
    fiscal.fiscalDay = 1;
    struct {
        // For dates the criterion's amount holds this code instead of a length or an interval,
        // hence the cast to double in the call.
        int code;
        int a[3], b[3];
        bool same;
        const REPbreakContext* context;
    } cases[] = {
        {12, {2026, 1, 31}, {2026, 2, 1}, false, &noLibrary},
        {12, {2026, 2, 1}, {2026, 2, 28}, true, &noLibrary},
        {13, {2026, 3, 31}, {2026, 4, 1}, false, &noLibrary},
        {13, {2026, 1, 1}, {2026, 3, 31}, true, &noLibrary},
        {15, {2025, 12, 31}, {2026, 1, 1}, false, &noLibrary},
        {7, {2026, 5, 5}, {2026, 5, 5}, true, &noLibrary},
        {7, {2026, 5, 5}, {2026, 5, 6}, false, &noLibrary},
        // Fiscal year from 1 April: 1 April still belongs to the old year, 2 April starts the new.
        {20, {2026, 3, 31}, {2026, 4, 1}, true, &fiscal},
        {20, {2026, 4, 1}, {2026, 4, 2}, false, &fiscal},
        {20, {2026, 4, 2}, {2027, 3, 31}, true, &fiscal},
        // Without a library the fiscal and library-week tests cannot break.
        {20, {2026, 4, 1}, {2026, 9, 2}, true, &noLibrary},
        {10, {2026, 4, 1}, {2026, 9, 2}, true, &noLibrary},
    };
    for (const auto& c : cases) {
        fldvalbuf a, b;
        day(a, c.a[0], c.a[1], c.a[2]);
        day(b, c.b[0], c.b[1], c.b[2]);
        EXPECT_EQ(same({true, double(c.code), 0}, fftDate, a, b, false, false, *c.context), c.same)
            << "code " << c.code << " " << c.a[1] << "/" << c.a[2] << " - " << c.b[1] << "/" << c.b[2];
    }
}

TEST(ReportBreaks, CalendarWeeksBeginOnTheLibrarysFirstDayAndFiscalPeriodsDefaultToTheCalendar)
{
    REPbreakContext sunday, monday, calendar;
    // Without hasLibrary, codes 10 and 20 would find every pair equal, and the rows that expect a
    // break would fail.
    sunday.hasLibrary = monday.hasLibrary = calendar.hasLibrary = true;
    // Day 0 is Sunday and 1 is Monday, so 10 and 11 May share a week here but not under the other
    // context.
    sunday.firstDayOfWeek = 0;
    monday.firstDayOfWeek = 1;
    // 9 May 2026 is a Saturday, 10 May a Sunday, 11 May a Monday.
    struct {
        int code;
        int a[3], b[3];
        bool same;
        const REPbreakContext* context;
    } cases[] = {
        {10, {2026, 5, 9}, {2026, 5, 10}, false, &sunday},
        {10, {2026, 5, 10}, {2026, 5, 16}, true, &sunday},
        {10, {2026, 5, 10}, {2026, 5, 11}, false, &monday},
        {10, {2026, 5, 11}, {2026, 5, 17}, true, &monday},
        {20, {2025, 12, 31}, {2026, 1, 1}, false, &calendar},
        {20, {2026, 1, 1}, {2026, 12, 31}, true, &calendar},
        {18, {2026, 3, 31}, {2026, 4, 1}, false, &calendar},
        {18, {2026, 4, 1}, {2026, 6, 30}, true, &calendar},
    };
    for (const auto& c : cases) {
        fldvalbuf a, b;
        day(a, c.a[0], c.a[1], c.a[2]);
        day(b, c.b[0], c.b[1], c.b[2]);
        EXPECT_EQ(same({true, double(c.code), 0}, fftDate, a, b, false, false, *c.context), c.same)
            << "code " << c.code << " " << c.a[1] << "/" << c.a[2] << " - " << c.b[1] << "/" << c.b[2];
    }
}

TEST(ReportBreaks, WeeksCountFromTheFirstDayTestedInTheRun)
{
    // All calls below use this one context directly, because the reference day has to survive from
    // call to call.
    REPbreakContext run;
    // Wednesday 6 May 2026 is the reference; the next Tuesday is still in its week.
    fldvalbuf first, tuesday, wednesday;
    day(first, 2026, 5, 6);
    day(tuesday, 2026, 5, 12);
    day(wednesday, 2026, 5, 13);
    // This call must come first: it stores 6 May as the reference and clears captureReference.
    // Passing the same day twice leaves no doubt about which value is kept.
    EXPECT_TRUE(REPbreakTest({true, 8, 0}, fftDate, false, false, first, first, run));
    EXPECT_FALSE(run.captureReference);
    EXPECT_TRUE(REPbreakTest({true, 8, 0}, fftDate, false, false, first, tuesday, run));
    // Counted from 6 May, the 12th is day 6 and the 13th day 7, so whole weeks give 0 and 1.
    EXPECT_FALSE(REPbreakTest({true, 8, 0}, fftDate, false, false, tuesday, wednesday, run));
    // The same pair stays together under code 9, whose groups span more than one week.
    EXPECT_TRUE(REPbreakTest({true, 9, 0}, fftDate, false, false, tuesday, wednesday, run));
}

TEST(ReportBreaks, SlotsOfTheDayNeedTheSameDay)
{
    REPbreakContext run;
    datestamptype a = date(2026, 5, 6), b = date(2026, 5, 6);
    a.hasTime = b.hasTime = 1;
    a.hour = 10, a.minute = 14;
    b.hour = 10, b.minute = 16;
    EXPECT_FALSE(REPdateGroupEqual(3, a, b, run));  // quarter hours 40 and 41
    EXPECT_TRUE(REPdateGroupEqual(5, a, b, run));   // the same hour
    // The hour is still 10 on both sides, so only the differing day can separate them.
    b.day = 7;
    EXPECT_FALSE(REPdateGroupEqual(5, a, b, run));
}

TEST(ReportBreaks, DisabledCriterionAndUnreadableValuesNeverBreak)
{
    fldvalbuf a, b, t, u;
    number(a, 1);
    number(b, 500);
    text(t, "abc");
    text(u, "xyz");
    // With interval 100 these values would fall into groups 0 and 5; only the disabled criterion
    // keeps them together.
    EXPECT_TRUE(same({false, 100, 0}, fftNumber, a, b));
    // One value that cannot be read as the field's type is enough to prevent a break.
    EXPECT_TRUE(same({true, 100, 0}, fftNumber, a, t));
    EXPECT_TRUE(same({true, 12, 0}, fftDate, t, u));
}

TEST(ReportBreaks, GroupHelpers)
{
    std::int64_t g = 0;
    // An interval of 0 has no groups, so the helper reports failure rather than dividing; the
    // plain comparison is left to REPbreakTest.
    EXPECT_FALSE(REPgroupIndex(5, 0, 0, false, g));
    ASSERT_TRUE(REPgroupIndex(-1, 100, 0, false, g));
    // Rounding goes down, not towards zero, otherwise -1 and 1 would share group 0.
    EXPECT_EQ(g, -1);
    // Each pair is a date code and its group's length in months; 0 marks codes that do not group
    // by months. Code 20 gives 12 just as 15 does, so a fiscal year's shifted start is not part of
    // the size.
    const int sizes[][2] = {{12, 1}, {13, 3}, {14, 6}, {15, 12}, {16, 1200}, {17, 1}, {20, 12}, {11, 0}, {21, 0}};
    for (const auto& s : sizes)
        EXPECT_EQ(REPmonthGroupSize(s[0]), s[1]) << s[0];
}
