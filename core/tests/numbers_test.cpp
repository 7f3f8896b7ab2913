// Numbers to and from text, rounding and sign.
#include <gtest/gtest.h>

#include <cmath>

#include "core/numbers.h"

namespace {

TEST(Numbers, FixedDecimalsRoundHalfAwayFromZero)
{
    // Values at or beyond 1e100 in size, and NaN, give "?". A number that rounds to zero loses its
    // sign, so -0.0001 with two places is "0.00" and not "-0.00".
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    for (const Case& c : {Case{1234.5678, 2, "1234.57"}, Case{0.5, 0, "1"}, Case{-0.5, 0, "-1"},
                          Case{2.675, 2, "2.68"},  // 2.67499999... in binary: the 1e-12 nudge
                          Case{-1.005, 2, "-1.01"}, Case{12, 3, "12.000"}, Case{-0.0001, 2, "0.00"},
                          Case{1e100, 2, "?"}, Case{-1e100, 0, "?"}}) {
        EXPECT_EQ(NUMformat(c.value, c.decimals, 0), c.text) << c.value << " with " << c.decimals;
    }
    std::string big = NUMformat(9.99e99, 0, 0);  // just below the limit: written out in full
    EXPECT_EQ(big.size(), 100u);
    EXPECT_EQ(big.substr(0, 3), "999");
    EXPECT_EQ(NUMformat(std::nan(""), 2, 0), "?");
}

TEST(Numbers, FloatingWithSignificantDigits)
{
    // The digit count decides between plain and exponent form. 1234567 needs seven places before
    // the point, so six digits force 1.23457e6. Leading zeros after the point count as well, which
    // is why 0.000123 is written out with 7 but not with 6. No more than 15 significant digits are
    // given: a third asked for with 20 shows 15 threes.
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    for (const Case& c : {Case{123.456, 6, "123.456"}, Case{1234567, 6, "1.23457e6"}, Case{0.000123, 6, "1.23e-4"},
                          Case{0.000123, 7, ".000123"}, Case{1.5e12, 6, "1.5e12"}, Case{2e-7, 6, "2e-7"},
                          Case{123456, 6, "123456"}, Case{100, 6, "100"}, Case{0.5, 6, ".5"}, Case{0, 6, "0"},
                          Case{-42.25, 6, "-42.25"}, Case{1e17, 20, "100000000000000000"},
                          Case{1.0 / 3, 20, ".333333333333333"}, Case{-0.000123, 6, "-1.23e-4"}}) {
        EXPECT_EQ(NUMformat(c.value, NUMfloating, c.digits), c.text) << c.value << " with " << c.digits;
    }
    // A negative count asks for exponent form with that many significant digits and an exponent of
    // three digits and a sign: -3 turns 1234.5 into 1.23e+003.
    EXPECT_EQ(NUMformat(1234.5, NUMfloating, -3), "1.23e+003");
    EXPECT_EQ(NUMformat(-0.00012346, NUMfloating, -4), "-1.235e-004");
    EXPECT_EQ(NUMformat(INFINITY, NUMfloating, 6), "?");
}

TEST(Numbers, LocaleDecimalCharacter)
{
    // The first function gives the decimal character, the second the thousands separator. Reading
    // skips the separator, so "1.234,5" is 1234.5 with one decimal.
    NUMsetLocale({[] { return ','; }, [] { return '.'; }});
    EXPECT_EQ(NUMformat(1234.5678, 2, 0), "1234,57");
    EXPECT_EQ(NUMformat(0.000123, NUMfloating, 7), ",000123");
    double v;
    int d;
    ASSERT_TRUE(NUMparse("1.234,5", v, d));
    EXPECT_DOUBLE_EQ(v, 1234.5);
    EXPECT_EQ(d, 1);
    // The locale is shared by the whole program. Without this reset, later tests would write and
    // read commas.
    NUMsetLocale({});
}

TEST(Numbers, ReadingText)
{
    // decimals is the count of digits behind the point, or NUMfloating once an exponent appears.
    // Empty text reads as zero, a minus may trail the number, and an exponent above 100 is
    // refused.
    struct Case {
        const char* text;
        bool ok;
        double value;
        int decimals;
    };
    for (const Case& c :
         {Case{"1,234.5", true, 1234.5, 1}, Case{"1e3", true, 1000, NUMfloating}, Case{"1.2.3", false, 0, 0},
          Case{"", true, 0, 0}, Case{"7", true, 7, 0}, Case{"x", false, 0, 0}, Case{"-", false, 0, 0},
          Case{"12-", true, -12, 0}, Case{" +3.50 ", true, 3.5, 2}, Case{"2.5e-2", true, 0.025, NUMfloating},
          Case{"1e", false, 0, 0}, Case{"1e101", false, 0, 0}, Case{"1e100", true, 1e100, NUMfloating},
          Case{"12a", false, 0, 0}, Case{"0.1", true, 0.1, 1}, Case{"1234.5678", true, 1234.5678, 4}}) {
        // Both outputs start at -1, a value no case expects, so an output left unset on success is
        // noticed.
        double v = -1;
        int d = -1;
        EXPECT_EQ(NUMparse(c.text, v, d), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
            EXPECT_EQ(d, c.decimals) << c.text;
        }
    }
}

TEST(Numbers, TextRoundTripsThroughFifteenDigits)
{
    for (double v : {0.1, 1.0 / 3, 123456.789, -9.87654321e-5, 6.02214076e23, 1e-90}) {
        double back;
        int d;
        // Fifteen digits do not always give back the identical double, so the check allows a
        // relative error of 1e-14.
        ASSERT_TRUE(NUMparse(NUMformat(v, NUMfloating, 15), back, d)) << v;
        EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << v;
    }
}

TEST(Numbers, SignAndRounding)
{
    // The second argument is the number of places: 1e-13 counts as zero with 2 places but keeps
    // its sign with 10 or 24.
    EXPECT_EQ(NUMsign(1e-13, 2), 0);
    EXPECT_EQ(NUMsign(1e-13, 10), 1);
    EXPECT_EQ(NUMsign(-1e-13, 24), -1);
    EXPECT_EQ(NUMsign(-0.5, 0), -1);
    EXPECT_EQ(NUMsign(0, 24), 0);

    // Values out of range are held at the limits, and the lower one is -2147483647, one above the
    // smallest 32-bit integer.
    EXPECT_EQ(MATHtoLong(3e9), 2147483647);
    EXPECT_EQ(MATHtoLong(-3e9), -2147483647);
    EXPECT_EQ(MATHtoLong(2.5), 3);
    EXPECT_EQ(MATHtoLong(-2.5), -3);
    // Adding 1e-12 lifts 2.4999999999999 past 2.5, which rounds up; 2.49 is too far away to be
    // lifted.
    EXPECT_EQ(MATHtoLong(2.4999999999999), 3) << "the 1e-12 nudge";
    EXPECT_EQ(MATHtoLong(2.49), 2);
    EXPECT_EQ(MATHtoLong(std::nan("")), 0);
    EXPECT_EQ(MATHtrunc(-2.7), -2);
    EXPECT_EQ(MATHfloor(-2.2), -3);
    EXPECT_EQ(MATHceil(-2.7), -2);
}

TEST(Numbers, RoundingToDecimalsAgreesWithTheFixedText)
{
    // Whatever the places, the rounded number's text is the unrounded number's fixed text.
    for (double v : {0.575, 1.005, -2.675, 0.125, 2.5, -0.5, 0.57499, 1234567.125, 99.995, 1e-13})
        for (int places : {0, 1, 2, 3, 9})
            EXPECT_EQ(NUMformat(NUMround(v, places), places, 0), NUMformat(v, places, 0)) << v << " to " << places;
    EXPECT_DOUBLE_EQ(NUMround(0.575, 2), 0.58);
    EXPECT_DOUBLE_EQ(NUMround(-2.675, 2), -2.68);
    EXPECT_DOUBLE_EQ(NUMround(1.0 / 3, NUMfloating), 1.0 / 3) << "floating keeps every digit";
    EXPECT_TRUE(std::isinf(NUMround(INFINITY, 2)));
    // Scaling 1e300 by 10 to the 20th would exceed the largest double, about 1.8e308, and give
    // infinity.
    EXPECT_DOUBLE_EQ(NUMround(1e300, 20), 1e300) << "no overflow on the way";
}

TEST(Numbers, PrintfWithOneCheckedConversion)
{
    // The last argument feeds the * precision; a format that spells out its precision ignores it.
    EXPECT_EQ(NUMprintf("%-.*Lf", 3.14159L, 2), "3.14");
    EXPECT_EQ(NUMprintf("[%8.3f]", 2.5L, 0), "[   2.500]");
    EXPECT_EQ(NUMprintf("%.*Le", 1e20L, 18), "1.000000000000000000e+20");
    EXPECT_EQ(NUMprintf("100%% %g", 0.5L, 0), "100% 0.5");
    // A format must contain exactly one floating-point conversion, with %% not counted. Any other
    // would make printf read an argument of the wrong type or one never passed, and %n would even
    // write through it.
    for (const char* bad : {"%s", "%d", "%f %f", "no conversion", "%n", "%.*Lx", "%"})
        EXPECT_EQ(NUMprintf(bad, 1.0L, 2), "") << bad;
}

}  // namespace
