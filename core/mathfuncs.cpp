// Numeric functions by number:
//   30 power (0 for a negative base with a fractional exponent)
//   31 square root of |x|          32 growth (1 + x/100)^y
//   58 e^x   59 ln x   60 log10 x  (x <= 0 gives -1e100)
//   61-63 sin, cos, tan   64, 65 asin, acos (0 outside [-1, 1])   66 atan
//   67 angle of (y, x)    68 remainder of x/y with the sign of x
//   74 factorial of x (0 to 100)   any other number: x unchanged
#include "core/mathfuncs.h"

#include <cmath>

#include "core/numbers.h"

namespace {

constexpr long double kPi = 3.141592653589793L;
constexpr long double kLog10e = 0.4342944819032518L;
constexpr long double kNoLog = -1e100L;

long double power(long double x, long double y)
{
    if (x < 0 && y != std::trunc(y))
        return 0;
    return MATHpow(x, y);
}

long double angle(long double x, long double y)
{
    if (y == 0)
        return 0;
    long double a = std::atan(x / y);
    if (x > 0 && a < 0)
        return a + kPi;
    if (x <= 0 && a > 0)
        return a - kPi;
    return a;
}

// The remainder is exact, so the doubles' own remainder is the one of their long doubles.
template <class T>
long double remainderOf(T x, T y)
{
    if (y == 0)
        return 0;
    long double r = std::fmod(x, y);
    return std::fabs(r - y) < 1e-12L ? 0 : r;
}

long double factorial(long double x)
{
    long n = x > 100 ? 100 : x >= 0 ? MATHtoLong(static_cast<double>(x)) : 0;  // NaN counts as negative
    long double f = 1;
    for (long i = 2; i <= n; ++i)
        f *= i;
    return f;
}

}  // namespace

long double MATHpow(long double x, long double y) { return std::pow(x, y); }
long double MATHln(long double x) { return std::log(x); }

long double MATHapply(int, int function, long double x, long double y)
{
    switch (function) {
    case 30: return power(x, y);
    case 31: return std::sqrt(std::fabs(x));
    case 32: return MATHpow(1 + x / 100, y);
    case 58: return std::exp(x);
    case 59: return x <= 0 ? kNoLog : MATHln(x);
    case 60: return x <= 0 ? kNoLog : MATHln(x) * kLog10e;
    case 61: return std::sin(x);
    case 62: return std::cos(x);
    case 63: return std::tan(x);
    case 64: return x >= -1 && x <= 1 ? std::asin(x) : 0;
    case 65: return x >= -1 && x <= 1 ? std::acos(x) : 0;
    case 66: return std::atan(x);
    case 67: return angle(x, y);
    case 68: return remainderOf(x, y);
    case 74: return factorial(x);
    default: return x;
    }
}

double MATHapplyDouble(int function, double x, double y)
{
    switch (function) {
    case 31: return static_cast<double>(std::sqrt(std::fabs(static_cast<long double>(x))));
    case 68: return static_cast<double>(remainderOf(x, y));
    default: return static_cast<double>(MATHapply(0, function, x, y));
    }
}
