// Built-in numeric functions: the zero test, absolute and whole values, rounding to text, the
// mathematical functions of the numeric library (core/mathfuncs.h), the financial calculation
// and colour values. See functions.h.
//
// Mathematical results are clamped to -1e100..1e100 and floating; angles are degrees unless the
// radians setting (builtins.h) is on.
#include <cmath>
#include <string>

#include "calc/builtins.h"
#include "calc/functions.h"
#include "core/mathfuncs.h"
#include "core/numbers.h"
#include "core/strings.h"

namespace {

constexpr double pi = 3.141592653589793;

// 15: 1 when the number is zero; NULL stays.
int isZero(CALCcall& c)
{
    fldvalbuf& first = c.result();
    if (first.isNull())
        return 0;
    int places = 0;
    double x = CALCnumberOf(first, places);
    bool zero = places > 9 ? x == 0 : std::fabs(x) <= 1e-12;
    first.setLong(zero ? 1 : 0);
    return 0;
}

// 16: the absolute value; integers stay integers, numbers keep their places; NULL stays.
int absolute(CALCcall& c)
{
    fldvalbuf& first = c.result();
    if (first.isNull())
        return 0;
    if (CALCisInteger(first)) {
        int32_t v = first.getLong();
        if (v == INT32_MIN)
            first.setNum(-double(v), 0);
        else
            first.setLong(v < 0 ? -v : v);
        return 0;
    }
    int places = 0;
    double x = CALCnumberOf(first, places);
    first.setNum(std::fabs(x), places);
    return 0;
}

// 23: the whole part, truncated towards zero; integers stay; NULL stays.
int wholePart(CALCcall& c)
{
    fldvalbuf& first = c.result();
    if (first.isNull() || CALCisInteger(first))
        return 0;
    first.setNum(std::trunc(CALCnumberOf(first)), 0);
    return 0;
}

// 37: x rounded to 0 to 15 places, halves away from zero, as text; NULL stays.
int roundText(CALCcall& c)
{
    fldvalbuf& first = c.result();
    if (first.isNull())
        return 0;
    double x = CALCnumberOf(first);
    int32_t places = c.has(1) ? CALCintegerOf(c.arg(1)) : 0;
    places = places < 0 ? 0 : places > 15 ? 15 : places;
    if (places < 10 && x != 0)
        x += x > 0 ? 1e-12 : -1e-12;
    double scale = std::pow(10.0, places);
    double r = std::floor(std::fabs(x) * scale + 0.5) / scale;
    if (std::isfinite(r))
        x = x < 0 ? -r : r;
    str255 text;
    NUMtoText(x, places, text, 12);
    text.convertCharset(STRtagInternal);
    first.setChar(text, 0);
    return 0;
}

// 30 to 32, 58 to 68, 74.
int mathematical(CALCcall& c)
{
    calcentry& first = c.result();
    if (first.isNull())
        return 0;
    int id = c.id();
    double y = 0;
    if (c.has(1)) {
        if (c.arg(1).isNull()) {
            first.setNull(fftChar, 0);
            return 0;
        }
        y = CALCnumberOf(c.arg(1));
    }
    double x = CALCnumberOf(first);
    bool degrees = !CALCradians();
    if (degrees && id >= 61 && id <= 63)
        x = x * pi / 180;
    if (id == 74)
        x = std::round(x);
    double r = MATHapplyDouble(id, x, y);
    if (degrees && id >= 64 && id <= 67)
        r = r * 180 / pi;
    CALCsetClampedNumber(first, r);
    return 0;
}

// ---- the financial calculation (77, 78) --------------------------------------------------------

struct Plan {
    double rate = 0, periods = 0, payment = 0, present = 0, future = 0, period = 0;
    bool atStart = false;
};

double annuity(const Plan& p, double r, double w) { return (w - 1) / r * (p.atStart ? 1 + r : 1); }

double futureValue(const Plan& p)
{
    double r = p.rate, n = p.periods;
    if (r == 0)
        return -(p.present + p.payment * n);
    if (r <= -1)
        return 0;
    double w = std::pow(1 + r, n);
    return -(p.present * w + p.payment * annuity(p, r, w));
}

double presentValue(const Plan& p)
{
    double r = p.rate, n = p.periods;
    if (r == 0)
        return -(p.future + p.payment * n);
    if (r <= -1)
        return -p.future * 1e100;
    double w = std::pow(1 + r, n);
    return -(p.future + p.payment * annuity(p, r, w)) / w;
}

double paymentOf(const Plan& p)
{
    double r = p.rate, n = p.periods;
    if (r == 0)
        return -(p.present + p.future) / n;
    if (r <= -1)
        return -p.future * 1e100;
    double w = std::pow(1 + r, n);
    double pay = -((w * p.present + p.future) / (w - 1)) * r;
    return p.atStart ? pay / (1 + r) : pay;
}

// The amount owed after j periods with payment pay.
double balance(const Plan& p, double pay, double j)
{
    double r = p.rate;
    if (r == 0)
        return p.present + pay * j;
    double w = std::pow(1 + r, j);
    return p.present * w + pay * annuity(p, r, w);
}

// The interest part of the payment of the plan's period (its sign is the payment's).
double interestPart(const Plan& p, double pay)
{
    double r = p.rate, k = p.period;
    if (r == 0 || r <= -1)
        return 0;
    if (!p.atStart)
        return -r * balance(p, pay, k - 1);
    if (k <= 1)
        return 0;
    return -r * (balance(p, pay, k - 2) + pay);
}

double periodCount(const Plan& p)
{
    double r = p.rate, n;
    if (r <= -1)
        return 0;
    if (r == 0) {
        double numerator = -(p.present + p.future);
        n = p.payment == 0 ? numerator * 1e100 : numerator / p.payment;
    } else {
        double q = p.payment / r * (p.atStart ? 1 + r : 1);
        double numerator = q - p.future;
        if (q + p.present == 0)
            n = numerator * 1e100;
        else {
            double ratio = numerator / (q + p.present);
            n = ratio > 0 ? std::log(ratio) / std::log(1 + r) : 0;
        }
    }
    n = std::round(n);
    return n > 0 && std::isfinite(n) ? n : n > 0 ? 1e100 : 0;
}

double balanceAt(const Plan& p, double r)
{
    Plan q = p;
    q.rate = r;
    return -futureValue(q) + p.future;
}

// The rate that makes the balance zero, by the secant method from the fraction setting.
double rateOf(const Plan& p)
{
    double current = CALCfraction(), previous = current * 1.1;
    for (int step = 0; step < 40; ++step) {
        double second = current + (previous - current) / 10;
        double g1 = balanceAt(p, current), g2 = balanceAt(p, second);
        if (g2 == g1 || !std::isfinite(g1) || !std::isfinite(g2))
            break;
        double next = current - g1 * (second - current) / (g2 - g1);
        if (!std::isfinite(next))
            break;
        if (next <= -1)
            next = -0.999999;
        bool done = std::fabs(next - current) < 1e-8;
        previous = current;
        current = next;
        if (done)
            break;
    }
    return current;
}

// The question mark that chooses what is computed: 1 to 5, and 6 or 7 for ?? or ??? at the
// payment; 0 when there is none.
int unknownOf(CALCcall& c)
{
    for (int k = 0; k < 5 && c.has(k); ++k) {
        fldvalbuf& a = c.arg(k);
        if (a.type() != fftChar)
            continue;
        std::string& t = CALCscratch(0);
        CALCtextOf(a, t);
        if (t == "?")
            return k + 1;
        if (k == 2 && t == "??")
            return 6;
        if (k == 2 && t == "???")
            return 7;
    }
    return 0;
}

int finance(CALCcall& c)
{
    int unknown = unknownOf(c);
    Plan p;
    p.atStart = c.id() == 78;
    double* fields[] = {&p.rate, &p.periods, &p.payment, &p.present, &p.future, &p.period};
    for (int k = 0; k < 6; ++k) {
        bool isUnknown = k + 1 == unknown || (k == 2 && unknown >= 6);
        *fields[k] = c.has(k) && !isUnknown ? CALCnumberOf(c.arg(k)) : 0;
    }
    p.periods = std::round(p.periods);
    p.periods = p.periods < 1 ? 1 : p.periods > 30000 ? 30000 : p.periods;
    p.period = std::round(p.period);
    p.period = p.period < 1 ? 1 : p.period > p.periods ? p.periods : p.period;
    double r = 0;
    switch (unknown) {
    case 1: r = rateOf(p); break;
    case 2: r = periodCount(p); break;
    case 3: r = paymentOf(p); break;
    case 4: r = presentValue(p); break;
    case 5: r = futureValue(p); break;
    case 6: r = interestPart(p, paymentOf(p)); break;
    case 7: {
        double pay = paymentOf(p);
        r = pay - interestPart(p, pay);
        break;
    }
    default: break;
    }
    CALCsetClampedNumber(c.result(), r);
    return 0;
}

// 101: the colour r + 256 g + 65536 b, each component modulo 256.
int colour(CALCcall& c)
{
    int32_t rgb = 0;
    for (int k = 0; k < 3; ++k)
        if (c.has(k))
            rgb |= (CALCintegerOf(c.arg(k)) & 255) << (8 * k);
    c.result().setLong(rgb);
    return 0;
}

}  // namespace

void CALCaddMathFunctions(CALCfunction* t)
{
    t[15] = isZero;
    t[16] = absolute;
    t[23] = wholePart;
    t[37] = roundText;
    for (int id : {30, 31, 32, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 74})
        t[id] = mathematical;
    t[77] = finance;
    t[78] = finance;
    t[101] = colour;
}
