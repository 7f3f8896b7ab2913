// Number texts against the former implementation (formatted through printf, read with powl), kept
// here as the reference: the faster forms must give the same text and the same double for every
// number, so a generated sweep of values, decimals and digit counts compares both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/numbers.h"

namespace {

namespace reference {

// The format must take its precision through .* and its value as a long double. Text that does not
// fit is cut to 511 characters. Fixed forms stay below 1e100, so at most 100 digits stand before
// the point.
std::string printfLong(const char* format, int precision, long double v)
{
    char buf[512];
    int n = std::snprintf(buf, sizeof buf, format, precision, v);
    return n < 0 ? std::string() : std::string(buf, size_t(n) < sizeof buf ? size_t(n) : sizeof buf - 1);
}

std::string fixedForm(double value, int decimals)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e100)
        return "?";
    long double scale = std::pow(10.0L, decimals);
    long double mag = std::fabs(static_cast<long double>(value));
    // The nudge lifts decimal halves that binary stores slightly too low. For 2.675 with two
    // places, 2.675000000001 times 100 plus 0.5 is just over 268, the floor is 268, and the result
    // is 2.68.
    if (decimals < 10)
        mag += 1e-12L;
    long double rounded = std::floor(mag * scale + 0.5L) / scale;
    // Clearing value removes its sign as well, so the test below cannot produce "-0.00".
    if (rounded == 0)
        value = 0;
    return printfLong("%-.*Lf", decimals, value < 0 ? -rounded : rounded);
}

std::string significantForm(double value, int digits)
{
    if (!std::isfinite(value))
        return "?";
    // Only the digits taken from printf are limited to 1 through 15. The unlimited digits still
    // steers the layout below, so 1e17 with 20 digits is written out, with three zeros added to
    // its 15 digits.
    int n = digits < 15 ? digits : 15;
    if (n < 1)
        n = 1;
    // The + flag forces a sign, so s[0] is a sign for every number and the digits start at index
    // 1.
    std::string s = printfLong("%-+#.*Le", n - 1, value);
    size_t e = s.find('e');
    if (e == std::string::npos)
        return "?";
    bool negative = s[0] == '-';
    std::string mantissa;
    for (size_t i = 1; i < e; ++i)
        if (s[i] != '.')
            mantissa += s[i];
    int exponent = std::atoi(s.c_str() + e + 1);
    // p is the number of digits before the decimal point: 123.456 prints as 1.23456e+02, which
    // gives p = 3. It is zero for 0.5 and negative when zeros follow the point.
    int p = exponent + 1;
    std::string out;
    if (p >= 0 && p <= digits) {
        if (p < int(mantissa.size())) {
            out = mantissa.substr(0, size_t(p)) + "." + mantissa.substr(size_t(p));
            // The point was just inserted, so this loop stops there at the latest and never eats
            // the digits of the whole part.
            while (out.back() == '0')
                out.pop_back();
            if (out.back() == '.')
                out.pop_back();
        } else {
            out = mantissa + std::string(size_t(p) - mantissa.size(), '0');
        }
    } else {
        while (mantissa.size() > 1 && mantissa.back() == '0')
            mantissa.pop_back();
        // The zeros behind the point and the digits together must stay below the digit count. With
        // 6 digits, 0.05 has p = -1 and needs 2, giving ".05"; 2e-7 has p = -6 and needs 7, giving
        // "2e-7".
        if (p < 0 && int(mantissa.size()) - p < digits) {
            out = "." + std::string(size_t(-p), '0') + mantissa;
        } else {
            out = mantissa.substr(0, 1);
            if (mantissa.size() > 1)
                out += "." + mantissa.substr(1);
            // to_string writes neither a plus sign nor leading zeros, hence e6 and not printf's
            // e+06.
            out += "e" + std::to_string(exponent);
        }
    }
    if (out.empty())
        out = "0";
    // Negative zero arrives here with a minus sign and must still read "0".
    return negative && out != "0" ? "-" + out : out;
}

bool parse(std::string_view text, double& value, int& decimals)
{
    value = 0;
    decimals = 0;
    // A single character has to be a digit. This is what refuses "-", which the loop below would
    // accept as zero; empty text skips the test and is a valid zero.
    if (text.size() == 1) {
        if (text[0] < '0' || text[0] > '9')
            return false;
        value = text[0] - '0';
        return true;
    }
    const char point = '.';
    const char thousands = ',';
    long double mantissa = 0;
    // A minus counts wherever it stands, so "12-" is -12. After the E it applies to the exponent
    // instead.
    bool negative = false, seenPoint = false, inExponent = false, exponentDigits = false;
    bool exponentNegative = false;
    int exponent = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (inExponent) {
                exponent = exponent * 10 + (c - '0');
                exponentDigits = true;
                // Testing after each digit refuses 1e101 and also keeps a long row of exponent
                // digits from overflowing the int.
                if (exponent > 100)
                    return false;
            } else {
                mantissa = mantissa * 10 + (c - '0');
                if (seenPoint)
                    ++decimals;
            }
        } else if (!inExponent && (c == point || (c == '.' && thousands != '.'))) {
            if (seenPoint)
                return false;
            seenPoint = true;
        } else if (c == '-') {
            (inExponent ? exponentNegative : negative) = true;
        } else if ((c == 'E' || c == 'e') && !inExponent) {
            inExponent = true;
        } else if (c == ' ' || uint8_t(c) < 32 || c == '+' || c == thousands) {
            // Blanks, control characters, plus signs and thousands separators are skipped at any
            // position, without checking that the groups have three digits.
            continue;
        } else {
            return false;
        }
    }
    if (inExponent && !exponentDigits)
        return false;
    // The digits were gathered as one whole number, so the places behind the point come off the
    // exponent. "2.5e-2" has mantissa 25 and one decimal: the scale is -2 - 1 = -3, and 25 / 1000
    // is 0.025.
    int scale = (inExponent ? (exponentNegative ? -exponent : exponent) : 0) - decimals;
    // Negative scales divide by a positive power because 1000 is exact in binary and 0.001 is not.
    long double v = scale < 0 ? mantissa / std::pow(10.0L, -scale) : mantissa * std::pow(10.0L, scale);
    value = double(negative ? -v : v);
    // This must follow the scaling above, which still needs the counted decimals.
    if (inExponent)
        decimals = NUMfloating;
    return true;
}

}  // namespace reference

// Values of every size and shape: random doubles over many magnitudes, exact decimal fractions
// (whose halves test the rounding), integers near the powers of ten, and the usual suspects.
std::vector<double> sampleValues()
{
    std::vector<double> v = {
        0.0,   -0.0,  0.5,    -0.5,     1.5,    2.5,  0.125, 0.375,   2.675,    -1.005, 1.005,
        1e-12, 5e-13, 1e-300, 4.9e-324, 1e15,   1e16, 1e17,  9.99e99, -9.99e99, 1e99,   123456789012345678.0,
        0.1,   0.2,   0.3,    1.0 / 3,  2.0 / 3};
    // A fixed seed lets a failing value be met again on the next run.
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 6000; ++i) {
        // The magnitudes run from 1e-15 to 1e24.
        double magnitude = std::pow(10.0, int(random() % 40) - 15);
        double x = unit(random) * magnitude;
        v.push_back(random() % 2 ? -x : x);
    }
    for (int i = 0; i < 3000; ++i) {
        // Decimal texts with up to 6 places, as typed or computed with fixed places.
        double cents = double(int64_t(random() % 200000000) - 100000000);
        v.push_back(cents / std::pow(10.0, int(random() % 7)));
    }
    // Around a power of ten the number of digits changes, and rounding can carry into a new one:
    // 999.5 without decimals becomes 1000.
    for (int p = 0; p < 22; ++p) {
        double t = std::pow(10.0, p);
        for (double d : {t - 1, t, t + 1, t - 0.5, t + 0.5, t * 0.95, t * 1.05})
            v.push_back(d);
    }
    return v;
}

TEST(NumberTextReference, FixedDecimalsAsBefore)
{
    for (double x : sampleValues())
        for (int decimals = 0; decimals < NUMfloating; ++decimals)
            ASSERT_EQ(NUMformat(x, decimals, 0), reference::fixedForm(x, decimals)) << x << " with " << decimals;
}

TEST(NumberTextReference, SignificantDigitsAsBefore)
{
    // 0 lies below the range of 1 to 15 digits that are really printed, and 16, 20 and 30 lie
    // above it, so both limits are compared too.
    for (double x : sampleValues())
        for (int digits : {0, 1, 2, 3, 5, 6, 7, 10, 12, 14, 15, 16, 20, 30})
            ASSERT_EQ(NUMformat(x, NUMfloating, digits), reference::significantForm(x, digits))
                << x << " with " << digits;
}

TEST(NumberTextReference, ReadingAsBefore)
{
    // An ASSERT inside the lambda leaves just the lambda, so the remaining texts are still
    // compared after a failure.
    auto same = [](const std::string& text) {
        double a = -1, b = -1;
        int da = -1, db = -1;
        bool oa = NUMparse(text, a, da), ob = reference::parse(text, b, db);
        ASSERT_EQ(oa, ob) << text;
        if (!oa)
            return;
        // Bit for bit: a changed rounding would show as a different double.
        ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << text << ": " << a << " against " << b;
        ASSERT_EQ(da, db) << text;
    };
    // The reference texts serve as input here. With 23 places many of them have more digits than a
    // long double can hold, so both readers must also lose precision in the same way.
    for (double x : sampleValues()) {
        for (int decimals : {0, 2, 5, 9, 15, 23})
            same(reference::fixedForm(x, decimals));
        for (int digits : {6, 15})
            same(reference::significantForm(x, digits));
    }
    for (const char* text : {"",
                             "7",
                             "x",
                             "-",
                             "12-",
                             " +3.50 ",
                             "1,234.5",
                             "1.2.3",
                             "1e3",
                             "2.5e-2",
                             "1e",
                             "1e101",
                             "1e100",
                             "12a",
                             "0.1",
                             ".5",
                             "5.",
                             "99999999999999999999.5",
                             "123456789012345678901234567890",
                             "0.000000000000000000000000001",
                             "-0",
                             "00012.3400"})
        same(text);
}

}  // namespace
