// Numbers to and from text, rounding and sign.
//
// Text forms: with fewer than 24 decimals a number is written with exactly that many decimals,
// rounded half away from zero; with 24 "decimals" (floating) it is written with a number of
// significant digits, in plain form while that is exact enough and in a short scientific form
// ("1.5e12", "2e-7") otherwise. Reading accepts the locale's decimal character and thousands
// separator, a "-" anywhere and an exponent. The locale registers its two characters; until it
// does they are "." and ",".
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class strxxx;

constexpr int NUMfloating = 24;

struct NUMlocale {
    std::function<char()> decimalChar{};
    std::function<char()> thousandsSeparator{};
};
void NUMsetLocale(NUMlocale locale);
char NUMdecimalChar();
char NUMthousandsSeparator();

// The text form of a number with the locale's decimal character (see above). digits only counts
// for floating decimals: below 0, a printf-style scientific form with -digits - 1 decimals and a
// three-digit exponent; otherwise the significant digits (at most 15).
std::string NUMformat(double value, int decimals, int digits);
// NUMformat into a string: tag 2 for the fixed and the printf-style forms, else tag 3.
void NUMtoText(double value, int decimals, strxxx& out, int digits);

// Reads a number; decimals out is the count of digits after the point, or 24 with an exponent.
// False on a character that cannot belong to a number, a second point, or a bad exponent.
bool NUMparse(std::string_view text, double& value, int& decimals);
// NUMparse of a string (converted to tag 2 first when its tag is not 1 to 3).
bool NUMfromText(const strxxx& text, double& value, int& decimals);

// -1, 0 or 1; with decimals up to 9, values within 1e-12 of 0 count as 0. Inline: comparisons in
// calculations call it for every pair of numbers.
inline int NUMsign(double value, int decimals)
{
    if (decimals <= 9 && std::fabs(value) <= 1e-12)
        return 0;
    return value > 0 ? 1 : value < 0 ? -1 : 0;
}
// The value rounded to a number of decimals as its fixed text form rounds it (halves away from
// zero, a hair of 1e-12 added first below 10 decimals), so that a number stored with its places
// holds what it shows: 0.575 to 2 places is 0.58 whichever way its binary form leans. Floating
// decimals, infinities and NaN stay as they are.
double NUMround(double value, int decimals);
// Nearest integer, halves away from zero, clamped to -2147483647..2147483647 (NaN gives 0).
int32_t MATHtoLong(double value);
double MATHtrunc(double value);
double MATHfloor(double value);
double MATHceil(double value);

// Prints one value with a printf format holding exactly one conversion (e, E, f, g or G, with
// optional flags, width, "*" or a number as precision, and an optional "L") and any plain text.
// With precision <= 15 and a magnitude below 1e15 the "L" is dropped first. A format outside
// that shape gives an empty text.
std::string NUMprintf(std::string_view format, long double value, int precision);
void NUMprintf(strxxx& out, const char* format, long double value, int precision);
