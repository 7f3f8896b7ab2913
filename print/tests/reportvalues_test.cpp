// Report field values: mapping lists, thousands separators, brackets, empty values, and the
// running aggregates of totalled values.
#include <gtest/gtest.h>

#include "print/prinums.h"
#include "print/reportaccum.h"
#include "print/reportcommands.h"
#include "print/reportvalues.h"
#include "values/fldval.h"
#include "values/tests/support.h"

// Whatever stands before the first "/" is the fallback: "None/1=One" gives "None" for 3 but "One"
// for 1. A list that starts with "/" has no fallback, so an unmatched value returns false.
TEST(ReportValues, MappingListsMapValuesToTexts)
{
    struct {
        const char *calc, *value;
        bool mapped;
        const char* text;
    } cases[] = {
        {"/1=One/2=Two", "2", true, "Two"},
        {"/1=One/2=Two", "1", true, "One"},
        // No match and nothing before the first "/": not mapped (the calculation's result stands).
        {"/1=One/2=Two", "3", false, ""},
        {"None/1=One", "3", true, "None"},
        {"None/1=One", "1", true, "One"},
        // An equals sign without a slash is no mapping list.
        {"a=b", "a", false, ""},
        {"/1/2", "1", false, ""},
    };
    // The text is compared only for mapped cases; what a false return leaves in out is not pinned
    // down here.
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(REPmappedText(c.calc, c.value, out), c.mapped) << c.calc << " " << c.value;
        if (c.mapped) {
            EXPECT_EQ(out, c.text) << c.calc << " " << c.value;
        }
    }
}

// Separators go into the whole-number digits alone, so a fraction or an exponent such as "e5"
// passes through unchanged. With brackets on, a negative number swaps its minus sign for
// parentheses, and a positive one gets a trailing character 160 where the closing bracket would
// be.
TEST(ReportValues, NumberRulesSeparateAndBracket)
{
    const std::string nbsp(1, char(160));
    struct {
        const char* text;
        bool thousands, brackets;
        std::string out;
    } cases[] = {
        {"1234567.5", true, false, "1,234,567.5"},
        {"-1234", true, false, "-1,234"},
        {"-123", true, false, "-123"},
        {"123", true, false, "123"},
        {"1234e5", true, false, "1,234e5"},
        {"-1234", true, true, "(1,234)"},
        {"1234", true, true, "1,234" + nbsp},
        {"-5", false, true, "(5)"},
        {"  42 ", true, false, "42"},
        // Texts that are not numbers stay as they are.
        {"12ab", true, true, "12ab"},
        {"", true, true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(REPnumberRules(c.text, c.thousands, c.brackets, '.', ','), c.out) << c.text;
    // The locale's characters are used.
    EXPECT_EQ(REPnumberRules("1234567,25", true, false, ',', '.'), "1.234.567,25");
}

TEST(ReportValues, EmptyValues)
{
    fldvalbuf v;
    // The number of places decides emptiness: at two places 0.004 rounds to 0.00, while 0.006
    // rounds to 0.01.
    v.setNum(0.004, 2);
    EXPECT_TRUE(REPisEmptyValue(v));
    v.setNum(0.006, 2);
    EXPECT_FALSE(REPisEmptyValue(v));
    v.setLong(0);
    EXPECT_TRUE(REPisEmptyValue(v));
    v.setLong(3);
    EXPECT_FALSE(REPisEmptyValue(v));
    v.setNull(fftChar, 0);
    EXPECT_TRUE(REPisEmptyValue(v));
    setText(v, "");
    EXPECT_TRUE(REPisEmptyValue(v));
    setText(v, "x");
    EXPECT_FALSE(REPisEmptyValue(v));
    v.setEmptyData(fftPicture, 0);
    EXPECT_TRUE(REPisEmptyValue(v));
}

TEST(ReportAccumulators, LevelsAddAndRollUp)
{
    REPaccumulator group, totals;
    // The last argument is the value's decimal places, and the level keeps the largest it has
    // seen: 0, 2, then 1 leaves 2.
    REPaccumulate(group, 5, 0);
    REPaccumulate(group, -2, 2);
    REPaccumulate(group, 9, 1);
    fldvalbuf v;
    // Worked from 5, -2 and 9: the sum is 12 and the average 12 / 3 = 4. The aggregate codes share
    // a double array with the results, hence the cast back to int below.
    const double expected[][2] = {{REPaggTotal, 12}, {REPaggAverage, 4}, {REPaggCount, 3},
                                  {REPaggMinimum, -2}, {REPaggMaximum, 9}};
    for (const auto& e : expected) {
        ASSERT_TRUE(REPaggregateValue(group, int(e[0]), v));
        EXPECT_DOUBLE_EQ(v.getNum(), e[1]) << e[0];
    }
    EXPECT_FALSE(REPaggregateValue(group, 6, v));

    // Totals already hold a value of their own, so the roll-up has to merge, not copy: count 1 + 3
    // = 4, sum 20 + 12 = 32, minimum from the group, maximum from the totals.
    REPaccumulate(totals, 20, 0);
    REProllUp(group, totals);
    // Rolling up also clears the group, or its values would be counted again at the next roll-up.
    EXPECT_EQ(group.count, 0);
    EXPECT_EQ(group.sum, 0);
    EXPECT_EQ(group.places, 2);  // places stay with the level
    EXPECT_EQ(totals.count, 4);
    EXPECT_EQ(totals.sum, 32);
    EXPECT_EQ(totals.minimum, -2);
    EXPECT_EQ(totals.maximum, 20);
    EXPECT_EQ(totals.places, 2);

    // An empty level rolled into an empty one leaves its extremes alone; an average of nothing is 0.
    REPaccumulator none, into;
    REProllUp(none, into);
    ASSERT_TRUE(REPaggregateValue(into, REPaggAverage, v));
    EXPECT_EQ(v.getNum(), 0);
}

// Both bounds are inclusive, and the whole text must be a number: "2x" and an empty text are
// refused.
TEST(ReportSettings, WholeNumbersOfTheSettingsCommands)
{
    const struct {
        const char* text;
        int high;
        bool ok;
        int value;
    } cases[] = {
        {"0", REPmaxColumns, true, 0}, {"6", REPmaxColumns, true, 6},   {"7", REPmaxColumns, false, 0},
        {"-1", REPmaxColumns, false, 0}, {"1000", REPmaxCopies, true, 1000}, {"1001", REPmaxCopies, false, 0},
        {"2x", REPmaxCopies, false, 0}, {"", REPmaxCopies, false, 0},
    };
    for (const auto& c : cases) {
        // The start value -5 lies outside the accepted range, so a call that reports success
        // without storing a number fails the check below.
        int n = -5;
        EXPECT_EQ(REPwholeNumber(c.text, 0, c.high, n), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(n, c.value) << c.text;
        }
    }
}
