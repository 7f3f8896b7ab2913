// Numbers to and from text: see numbers.h.
#include "core/numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// Fixed decimals: rounded half away from zero, printed plainly.
std::string fixedForm(double value, int decimals)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e100)
        return "?";
    long double scale = std::pow(10.0L, decimals);
    long double mag = std::fabs(static_cast<long double>(value));
    if (decimals < 10)
        mag += 1e-12L;
    long double rounded = std::floor(mag * scale + 0.5L) / scale;
    if (rounded == 0)
        value = 0;  // no "-0.00"
    return printfLong("%-.*Lf", decimals, value < 0 ? -rounded : rounded);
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

// Significant digits, plain while the number fits in digits places, else short scientific.
std::string significantForm(double value, int digits)
{
    if (!std::isfinite(value))
        return "?";
    int n = digits < 15 ? digits : 15;
    if (n < 1)
        n = 1;
    std::string s = printfLong("%-+#.*Le", n - 1, value);  // "+d.ddde+xx"
    size_t e = s.find('e');
    if (e == std::string::npos)
        return "?";
    bool negative = s[0] == '-';
    std::string mantissa;
    for (size_t i = 1; i < e; ++i)
        if (s[i] != '.')
            mantissa += s[i];
    int exponent = std::atoi(s.c_str() + e + 1);
    int p = exponent + 1;
    std::string out;
    if (p >= 0 && p <= digits) {
        if (p < int(mantissa.size())) {
            out = mantissa.substr(0, size_t(p)) + "." + mantissa.substr(size_t(p));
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
        if (p < 0 && int(mantissa.size()) - p < digits) {
            out = "." + std::string(size_t(-p), '0') + mantissa;
        } else {
            out = mantissa.substr(0, 1);
            if (mantissa.size() > 1)
                out += "." + mantissa.substr(1);
            out += "e" + std::to_string(exponent);
        }
    }
    if (out.empty())
        out = "0";
    return negative && out != "0" ? "-" + out : out;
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
    std::string s = decimals < NUMfloating ? fixedForm(value, decimals < 0 ? 0 : decimals)
                    : digits < 0           ? scientificForm(value, digits)
                                           : significantForm(value, digits);
    char point = NUMdecimalChar();
    if (point != '.') {
        size_t dot = s.find('.');
        if (dot != std::string::npos)
            s[dot] = point;
    }
    return s;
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
    long double v = scale < 0 ? mantissa / std::pow(10.0L, -scale) : mantissa * std::pow(10.0L, scale);
    value = double(negative ? -v : v);
    if (inExponent)
        decimals = NUMfloating;
    return true;
}

int NUMsign(double value, int decimals)
{
    if (decimals <= 9 && std::fabs(value) <= 1e-12)
        return 0;
    return value > 0 ? 1 : value < 0 ? -1 : 0;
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
    std::string s = NUMformat(value, decimals, digits);
    bool osForm = decimals < NUMfloating || digits < 0;
    out.set(s.data(), int(s.size()), osForm ? STRtagOs : STRtagNeutral);
}

bool NUMfromText(const strxxx& text, double& value, int& decimals)
{
    str255 copy(text);
    if (copy.tag() < 1 || copy.tag() > 3)
        copy.setTag(STRtagOs);  // no set to convert from: the bytes are taken as OS text
    return NUMparse(std::string_view(reinterpret_cast<const char*>(copy.chars()), size_t(copy.length())), value,
                    decimals);
}

void NUMprintf(strxxx& out, const char* format, long double value, int precision)
{
    std::string s = NUMprintf(std::string_view(format ? format : ""), value, precision);
    out.set(s.data(), int(s.size()), STRtagOs);
}
