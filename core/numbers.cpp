// Numbers to and from text: see numbers.h.
#include "core/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/strings.h"

namespace {

NUMlocale& localeHooks()
{
    static NUMlocale* l = new NUMlocale;
    return *l;
}

std::string printfLong(const char* format, int precision, long double v)
{
    char buf[512];
    int n = std::snprintf(buf, sizeof buf, format, precision, v);
    return n < 0 ? std::string() : std::string(buf, size_t(n) < sizeof buf ? size_t(n) : sizeof buf - 1);
}

// Powers of ten as long doubles: exact up to 10^27, whose factor 5^27 still fits the 64-bit
// mantissa, and so equal to what pow gives for them.
constexpr int exactPowers = 28;
struct powersOfTen {
    long double v[exactPowers];
    constexpr powersOfTen() : v{}
    {
        long double p = 1;
        for (int i = 0; i < exactPowers; ++i, p *= 10)
            v[i] = p;
    }
};
constexpr powersOfTen tens;

long double tenTo(int n) { return n >= 0 && n < exactPowers ? tens.v[n] : std::pow(10.0L, n); }

// Texts are built in a buffer large enough for every form (100 digits before the point at most,
// 23 after it).
constexpr int textSize = 160;

int copyOut(const std::string& s, char* out)
{
    int n = int(s.size() < size_t(textSize) ? s.size() : size_t(textSize));
    std::memcpy(out, s.data(), size_t(n));
    return n;
}

// The magnitude of a value in units of its last decimal place, rounded half away from zero; a
// hair of 1e-12 comes first below 10 decimals, so that 0.575 (0.57499999... in binary) rounds
// up as its decimal form says.
long double roundedUnits(double value, int decimals, long double scale)
{
    constexpr int nudgedBelow = 10;
    long double mag = std::fabs(static_cast<long double>(value));
    if (decimals < nudgedBelow)
        mag += 1e-12L;
    return std::floor(mag * scale + 0.5L);
}

// Fixed decimals: rounded half away from zero, printed plainly. The rounding works on long doubles
// as it always has; the rounded count of units of the last place then prints as an integer with
// the point put in, which is what printf makes of it while the count is below 2^62 (its
// quotient by the scale is within a quarter unit of the last place).
int fixedForm(double value, int decimals, char* out)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e100) {
        out[0] = '?';
        return 1;
    }
    long double scale = tenTo(decimals);
    long double units = roundedUnits(value, decimals, scale);
    if (units >= 0x1p62L) {
        long double rounded = units / scale;
        return copyOut(printfLong("%-.*Lf", decimals, value < 0 ? -rounded : rounded), out);
    }
    char digits[24];
    auto k = static_cast<std::uint64_t>(units);
    int n = int(std::to_chars(digits, digits + sizeof digits, k).ptr - digits);
    char* o = out;
    if (value < 0 && k != 0)
        *o++ = '-';  // no "-0.00"
    int whole = n - decimals;
    if (whole > 0) {
        std::memcpy(o, digits, size_t(whole));
        o += whole;
    } else {
        *o++ = '0';
    }
    if (decimals > 0) {
        *o++ = '.';
        for (int i = whole; i < 0; ++i)
            *o++ = '0';
        int from = whole > 0 ? whole : 0;
        std::memcpy(o, digits + from, size_t(n - from));
        o += n - from;
    }
    return int(o - out);
}

// printf scientific with a three-digit exponent: 1.23e+003.
std::string scientificForm(double value, int digits)
{
    if (!std::isfinite(value))
        return "?";
    std::string s = printfLong("%-.*Le", -digits - 1, value);
    size_t e = s.find('e');
    if (e == std::string::npos || e + 2 > s.size())
        return s;
    std::string exp = s.substr(e + 2);
    while (exp.size() < 3)
        exp.insert(exp.begin(), '0');
    return s.substr(0, e + 2) + exp;
}

// Significant digits, plain while the number fits in digits places, else short scientific. The
// digits are the shortest-exact scientific digits of the double, rounded to n places.
int significantForm(double value, int digits, char* out)
{
    if (!std::isfinite(value)) {
        out[0] = '?';
        return 1;
    }
    int n = digits < 15 ? digits : 15;
    if (n < 1)
        n = 1;
    char s[48];
    char* end = std::to_chars(s, s + sizeof s, value, std::chars_format::scientific, n - 1).ptr;
    char* e = std::find(s, end, 'e');
    if (e == end) {
        out[0] = '?';
        return 1;
    }
    bool negative = s[0] == '-';
    char mantissa[24];
    int m = 0;
    for (char* c = s + (negative ? 1 : 0); c < e; ++c)
        if (*c != '.')
            mantissa[m++] = *c;
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    int p = exponent + 1;
    char* o = out;
    if (negative)
        *o++ = '-';
    char* body = o;
    if (p >= 0 && p <= digits) {
        if (p < m) {
            std::memcpy(o, mantissa, size_t(p));
            o += p;
            *o++ = '.';
            std::memcpy(o, mantissa + p, size_t(m - p));
            o += m - p;
            while (o > body && o[-1] == '0')
                --o;
            if (o > body && o[-1] == '.')
                --o;
        } else {
            std::memcpy(o, mantissa, size_t(m));
            o += m;
            for (int i = m; i < p; ++i)
                *o++ = '0';
        }
    } else {
        while (m > 1 && mantissa[m - 1] == '0')
            --m;
        if (p < 0 && m - p < digits) {
            *o++ = '.';
            for (int i = 0; i < -p; ++i)
                *o++ = '0';
            std::memcpy(o, mantissa, size_t(m));
            o += m;
        } else {
            *o++ = mantissa[0];
            if (m > 1) {
                *o++ = '.';
                std::memcpy(o, mantissa + 1, size_t(m - 1));
                o += m - 1;
            }
            *o++ = 'e';
            o = std::to_chars(o, out + textSize, exponent).ptr;
        }
    }
    if (o == body)
        *o++ = '0';
    if (negative && o - body == 1 && *body == '0') {
        out[0] = '0';  // no "-0"
        return 1;
    }
    return int(o - out);
}

// The text form into out (textSize bytes); its length.
int formatInto(double value, int decimals, int digits, char* out)
{
    int n = decimals < NUMfloating ? fixedForm(value, decimals < 0 ? 0 : decimals, out)
            : digits < 0           ? copyOut(scientificForm(value, digits), out)
                                   : significantForm(value, digits, out);
    char point = NUMdecimalChar();
    if (point != '.')
        if (char* dot = static_cast<char*>(std::memchr(out, '.', size_t(n))))
            *dot = point;
    return n;
}

}  // namespace

void NUMsetLocale(NUMlocale l) { localeHooks() = std::move(l); }

char NUMdecimalChar()
{
    const NUMlocale& l = localeHooks();
    return l.decimalChar ? l.decimalChar() : '.';
}

char NUMthousandsSeparator()
{
    const NUMlocale& l = localeHooks();
    return l.thousandsSeparator ? l.thousandsSeparator() : ',';
}

std::string NUMformat(double value, int decimals, int digits)
{
    char text[textSize];
    return std::string(text, size_t(formatInto(value, decimals, digits, text)));
}

bool NUMparse(std::string_view text, double& value, int& decimals)
{
    value = 0;
    decimals = 0;
    if (text.size() == 1) {
        if (text[0] < '0' || text[0] > '9')
            return false;
        value = text[0] - '0';
        return true;
    }
    const char point = NUMdecimalChar();
    const char thousands = NUMthousandsSeparator();
    long double mantissa = 0;
    bool negative = false, seenPoint = false, inExponent = false, exponentDigits = false;
    bool exponentNegative = false;
    int exponent = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (inExponent) {
                exponent = exponent * 10 + (c - '0');
                exponentDigits = true;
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
            continue;
        } else {
            return false;
        }
    }
    if (inExponent && !exponentDigits)
        return false;
    int scale = (inExponent ? (exponentNegative ? -exponent : exponent) : 0) - decimals;
    long double v = scale < 0 ? mantissa / tenTo(-scale) : mantissa * tenTo(scale);
    value = double(negative ? -v : v);
    if (inExponent)
        decimals = NUMfloating;
    return true;
}

double NUMround(double value, int decimals)
{
    if (!std::isfinite(value) || decimals == NUMfloating)
        return value;
    long double scale = tenTo(decimals);
    long double rounded = roundedUnits(value, decimals, scale) / scale;
    double out = double(value < 0 ? -rounded : rounded);
    return std::isfinite(out) ? out : value;
}

int32_t MATHtoLong(double value)
{
    if (std::isnan(value))
        return 0;
    double r = std::floor(std::fabs(value) + 1e-12 + 0.5);
    if (r > 2147483647.0)
        r = 2147483647.0;
    return int32_t(value < 0 ? -r : r);
}

double MATHtrunc(double value) { return std::trunc(value); }
double MATHfloor(double value) { return std::floor(value); }
double MATHceil(double value) { return std::ceil(value); }

std::string NUMprintf(std::string_view format, long double value, int precision)
{
    // Check the shape so that the format can never ask printf for a missing argument.
    std::string f;
    int conversions = 0;
    bool star = false;
    size_t lAt = std::string::npos;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        f += c;
        if (c != '%')
            continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            f += format[++i];
            continue;
        }
        if (++conversions > 1)
            return {};
        size_t j = i + 1;
        while (j < format.size() && std::string_view("-+ #0").find(format[j]) != std::string_view::npos)
            f += format[j++];
        while (j < format.size() && format[j] >= '0' && format[j] <= '9')
            f += format[j++];
        if (j < format.size() && format[j] == '.') {
            f += format[j++];
            if (j < format.size() && format[j] == '*') {
                star = true;
                f += format[j++];
            } else {
                while (j < format.size() && format[j] >= '0' && format[j] <= '9')
                    f += format[j++];
            }
        }
        if (j < format.size() && format[j] == 'L') {
            lAt = f.size();
            f += format[j++];
        }
        if (j >= format.size() || std::string_view("eEfgG").find(format[j]) == std::string_view::npos)
            return {};
        f += format[j];
        i = j;
    }
    if (conversions != 1)
        return {};
    bool asDouble = lAt == std::string::npos;
    if (!asDouble && precision <= 15 && std::fabs(value) < 1e15L) {
        f.erase(lAt, 1);
        asDouble = true;
    }
    char buf[512];
    int n;
    if (asDouble)
        n = star ? std::snprintf(buf, sizeof buf, f.c_str(), precision, double(value))
                 : std::snprintf(buf, sizeof buf, f.c_str(), double(value));
    else
        n = star ? std::snprintf(buf, sizeof buf, f.c_str(), precision, value)
                 : std::snprintf(buf, sizeof buf, f.c_str(), value);
    if (n < 0)
        return {};
    return std::string(buf, size_t(n) < sizeof buf ? size_t(n) : sizeof buf - 1);
}

void NUMtoText(double value, int decimals, strxxx& out, int digits)
{
    char text[textSize];
    int n = formatInto(value, decimals, digits, text);
    bool osForm = decimals < NUMfloating || digits < 0;
    out.set(text, n, osForm ? STRtagOs : STRtagNeutral);
}

bool NUMfromText(const strxxx& text, double& value, int& decimals)
{
    // The tag only says which set the bytes are in; reading takes them as they stand.
    return NUMparse(std::string_view(reinterpret_cast<const char*>(text.chars()), size_t(text.length())), value,
                    decimals);
}

void NUMprintf(strxxx& out, const char* format, long double value, int precision)
{
    std::string s = NUMprintf(std::string_view(format ? format : ""), value, precision);
    out.set(s.data(), int(s.size()), STRtagOs);
}
