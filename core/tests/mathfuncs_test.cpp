/*
 * Checks the numbered math functions behind MATHapply, each test calling them through the small
 * apply wrapper with long double arguments. The named tests pin chosen results, above all the
 * fixed values given where the mathematics has no real answer, so a caller gets a finite number
 * instead of NaN. The last test is a sweep that runs MATHapply and MATHapplyDouble on the same
 * arguments and demands the same double from both, so a change to one form has to be matched in
 * the other.
 */
#include "core/mathfuncs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// y defaults to zero so the functions of one argument can be called with x alone.
long double apply(int f, long double x, long double y = 0) { return MATHapply(2, f, x, y); }

TEST(MathFuncs, PowerRefusesFractionalExponentsOfNegativeBases)
{
    // The real cube root of -8 is -2, yet a negative base with a fractional exponent gives 0.
    // Whole exponents keep working: -8 to the third is -512, and -2 to the -2 is 0.25.
    EXPECT_EQ(apply(30, -8, 1.0L / 3), 0);
    EXPECT_EQ(apply(30, -8, 3), -512);
    EXPECT_EQ(apply(30, 2, 0.5), std::sqrt(2.0L));
    EXPECT_EQ(apply(30, -2, -2), 0.25);
    // x is a percentage and y the number of periods: (1 + 10/100) squared is 1.21.
    EXPECT_EQ(apply(32, 10, 2), 1.21L);  // growth: 10 % over two periods
    EXPECT_EQ(MATHpow(2, 10), 1024);
}

TEST(MathFuncs, LogarithmsAndRoots)
{
    // Logarithms of zero and of negative numbers give the finite -1e100, not minus infinity or
    // NaN.
    EXPECT_EQ(apply(59, 0), -1e100L);
    EXPECT_EQ(apply(60, -5), -1e100L);
    EXPECT_NEAR(static_cast<double>(apply(59, std::exp(1.0L))), 1.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(apply(60, 1000)), 3.0, 1e-15);
    // The root is taken of the magnitude, so -16 gives 4.
    EXPECT_EQ(apply(31, -16), 4);
    EXPECT_EQ(apply(58, 0), 1);
    EXPECT_EQ(MATHln(1), 0);
}

TEST(MathFuncs, Trigonometry)
{
    EXPECT_NEAR(static_cast<double>(apply(61, M_PI / 2)), 1.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(apply(62, M_PI)), -1.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(apply(63, M_PI / 4)), 1.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(apply(64, 1)), M_PI / 2, 1e-15);
    // Outside -1 to 1 the inverse functions give 0 where the library functions would give NaN.
    EXPECT_EQ(apply(64, 1.5), 0);
    EXPECT_EQ(apply(65, -1.01), 0);
    EXPECT_NEAR(static_cast<double>(apply(66, 1)), M_PI / 4, 1e-15);
}

TEST(MathFuncs, AngleOfTwoCoordinates)
{
    // The angle is that of atan2(x, y), so {1, -1} lies at 3π/4. A zero in either coordinate gives
    // 0 instead: atan2(5, 0) would be π/2 and atan2(0, -1) would be π.
    struct {
        long double x, y, want;
    } cases[] = {
        {1, 1, M_PI / 4}, {1, -1, 3 * M_PI / 4}, {-1, -1, -3 * M_PI / 4}, {-1, 1, -M_PI / 4}, {5, 0, 0}, {0, -1, 0},
    };
    for (auto c : cases)
        EXPECT_NEAR(static_cast<double>(apply(67, c.x, c.y)), static_cast<double>(c.want), 1e-15) << c.x << "," << c.y;
}

TEST(MathFuncs, Remainder)
{
    EXPECT_EQ(apply(68, 7, 3), 1);
    EXPECT_EQ(apply(68, -7, 3), -1);  // sign of x
    EXPECT_EQ(apply(68, 7, 0), 0);
    // As doubles, three times 0.1 is slightly more than 0.3, so a plain fmod leaves almost the
    // whole 0.1.
    EXPECT_EQ(apply(68, 0.3, 0.1), 0);  // a remainder a rounding error away from y
}

TEST(MathFuncs, Factorial)
{
    long double f100 = 1;
    for (int i = 2; i <= 100; ++i)
        f100 *= i;
    // Arguments above 100 are held at 100, so 170 gives the same product as 100.
    EXPECT_EQ(apply(74, 170), f100);
    EXPECT_EQ(apply(74, 100), f100);
    EXPECT_EQ(apply(74, 5), 120);
    EXPECT_EQ(apply(74, 4.5), 120);  // rounded to 5
    EXPECT_EQ(apply(74, 1), 1);
    EXPECT_EQ(apply(74, -3), 1);
    EXPECT_EQ(apply(74, NAN), 1);
}

TEST(MathFuncs, UnknownFunctionGivesArgumentBack)
{
    EXPECT_EQ(apply(29, 12.5), 12.5);
    EXPECT_EQ(apply(0, -3), -3);
}

}  // namespace

// The double form gives, bit for bit, what the long double form gives rounded to double: over
// every function number with arguments of every size and sign, near multiples of each other, and
// zeros, infinities and NaN.
TEST(MathFuncs, DoubleFormGivesTheLongDoubleResults)
{
    std::mt19937_64 random(60);
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1,
                                  -1,
                                  0.5,
                                  3,
                                  7,
                                  -7,
                                  0.3,
                                  0.1,
                                  1e-300,
                                  5e-324,
                                  1e300,
                                  -1e300,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    for (int i = 0; i < 3000; ++i) {
        double x;
        const std::uint64_t bits = random();
        std::memcpy(&x, &bits, sizeof x);
        // Random bit patterns reach every exponent, but also infinities and NaN, which the fixed
        // list already holds.
        if (std::isfinite(x))
            values.push_back(x);
        values.push_back(
            std::ldexp(static_cast<double>(random() % 2000000) - 1000000, static_cast<int>(random() % 40) - 20));
    }
    // Comparing bytes tells 0.0 from -0.0, which == would not. Two NaNs count as equal whatever
    // their bits.
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b); };
    for (int f : {30, 31, 32, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 74, 99}) {
        int differ = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            // The stride of 7 pairs x with a value from elsewhere in the list, while x / 3 below
            // gives the near multiples that strain the remainder.
            const double x = values[i], y = values[(i * 7 + 3) % values.size()];
            for (double b : {y, x / 3, 5.0}) {
                const double want = static_cast<double>(MATHapply(0, f, x, b));
                const double got = MATHapplyDouble(f, x, b);
                // At most three differences are printed for each function number, so one broken
                // function cannot flood the log.
                if (!same(got, want) && ++differ <= 3)
                    ADD_FAILURE() << "function " << f << " of " << x << ", " << b << ": " << got << " for " << want;
            }
        }
    }
}
