// The operators of a calculation on stack entries: see operators.h.
#include "calc/operators.h"

#include <cmath>

#include "calc/errnums.h"
#include "calc/services.h"
#include "values/dates.h"

namespace calcform {

namespace {

// Applies binary operators and the unary minus to stack entries, leaving the result in the left or
// sole operand. binary tries the inline fast path first, then the comparison of two own texts,
// then NULL, and after that sends the operands to date arithmetic, number arithmetic, logic or a
// general comparison. The helpers convert operands in place, so both entries may have changed type
// when an operator returns, even with an error.
bool isInteger(const fldval& v) { return v.type() == fftInteger || v.type() == fftSequence; }

// Integers stay integers here, which lets arithmetic add and subtract them exactly.
void toNumber(fldval& v)
{
    if (!isInteger(v) && v.type() != fftNumber)
        v.convToNumber(FVALdefaultSubtype);
}

double numberOf(fldval& v, int& places)
{
    if (isInteger(v)) {
        places = 0;
        return v.getLong();
    }
    bool ok;
    return v.getNum(places, ok);
}

int arithmetic(const RECREF& ctx, int code, fldval& l, fldval& r)
{
    toNumber(l);
    toNumber(r);
    if (isInteger(l) && isInteger(r) && (code == TOKadd || code == TOKsub)) {
        // The 64-bit sum cannot overflow, so the range test sees the true result: 2147483647 + 1
        // becomes the number 2147483648 with 0 places.
        int64_t a = l.getLong(), b = r.getLong();
        int64_t v = code == TOKadd ? a + b : a - b;
        if (v >= INT32_MIN && v <= INT32_MAX) {
            l.setLong(int32_t(v));
            return 0;
        }
        l.setNum(double(v), 0);
        return 0;
    }
    int pl = 0, pr = 0;
    double a = numberOf(l, pl), b = numberOf(r, pr);
    switch (code) {
    case TOKadd: l.setNum(a + b, pl > pr ? pl : pr); return 0;
    case TOKsub: l.setNum(a - b, pl > pr ? pl : pr); return 0;
    case TOKmul: l.setNum(clampLimit(a * b), FVALfloating); return 0;
    default:
        if (b == 0) {
            if (!divisionGivesLimit(ctx))
                return CALCerrDivisionByZero;
            l.setNum(1e100, FVALfloating);
            return 0;
        }
        l.setNum(clampLimit(a / b), FVALfloating);
        return 0;
    }
}

bool nonZero(fldval& v)
{
    if (isInteger(v))
        return v.getLong() != 0;
    int places = 0;
    double d = numberOf(v, places);
    // Up to 9 places, a value within 1e-12 of zero counts as zero, so a rounding remainder is not
    // true; with a larger places value the test is exact.
    return places > 9 ? d != 0 : std::fabs(d) > 1e-12;
}

// At least one operand must be a date. The result takes its subtype and format from l when l is a
// date, else from r.
void dateArithmetic(int code, fldvalbuf& l, fldvalbuf& r)
{
    bool ld = l.type() == fftDate, rd = r.type() == fftDate;
    str80 format, other;
    int subtype = ld ? l.subtype() : r.subtype();
    if (ld)
        l.getDateFormat(format, l.subtype());
    else
        r.getDateFormat(format, r.subtype());
    if (ld && rd) {
        r.getDateFormat(other, r.subtype());
        if (format.length() && other.length())
            format.chars()[format.length() - 1] |= other.chars()[other.length() - 1];
    }
    auto asNumber = [&](fldvalbuf& v) {
        if (v.type() != fftDate) {
            int places;
            toNumber(v);
            return numberOf(v, places);
        }
        datestamptype stamp;
        bool ok;
        v.getDate(stamp, v.subtype(), ok);
        return DATEtoNumber(stamp, format);
    };
    double a = asNumber(l), b = asNumber(r);
    double v = code == TOKadd ? b + a : a - b;
    if (ld && l.subtype() == 6) {
        // The difference of two subtype 6 values is a plain number, not a date.
        if (rd && r.subtype() == 6 && code == TOKsub) {
            l.setNum(v, 0);
            return;
        }
        if (!rd) {
            // Into one day by an exact remainder: stepping a day at a time never ends for a
            // number far from the day (or for an infinite one, which stays not a number).
            v = std::fmod(v, 1440.0);
            // fmod keeps the sign, so a negative remainder is lifted into the day: 10 - 20 gives
            // -10, then 1430.
            if (v < 0)
                v += 1440;
            // A tiny negative remainder plus 1440 can round to exactly 1440, which has to become
            // 0.
            if (v >= 1440)
                v -= 1440;
        }
    }
    datestamptype stamp;
    DATEfromNumber(v, format, stamp);
    l.setDate(stamp, subtype);
    l.setDateFormat(format);
}

}  // namespace

bool divisionGivesLimit(const RECREF& ctx)
{
    // Both conditions are needed: the owner is open, and its error flag service is absent or
    // answers false. With a closed owner, a division by zero is an error.
    const REFservices& s = REFserviceTable();
    return ctx.ownerIsOpen() && !(s.calcErrorFlag && s.calcErrorFlag(ctx.owner));
}

namespace {

// A comparison (TOKgt to TOKle) of values in the given order: 1 when it holds, else 0.
int compared(int code, int order)
{
    switch (code) {
    case TOKgt: return order > 0;
    case TOKlt: return order < 0;
    case TOKne: return order != 0;
    case TOKeq: return order == 0;
    case TOKge: return order >= 0;
    case TOKle: return order <= 0;
    default: return 0;
    }
}

}  // namespace

void negate(fldval& e)
{
    if (e.isNull())
        return;
    toNumber(e);
    if (isInteger(e)) {
        int32_t v = e.getLong();
        // The smallest 32-bit integer has no positive counterpart, so -(-2147483648) becomes the
        // number 2147483648 with 0 places.
        if (v == INT32_MIN)
            e.setNum(-double(v), 0);
        else
            e.setLong(-v);
        return;
    }
    int places = 0;
    double v = numberOf(e, places);
    e.setNum(-v, places);
}

int binary(const RECREF& ctx, int code, calcentry& l, calcentry& r)
{
    int err = 0;
    if (fastBinary(ctx, code, l, r, err))
        return err;
    int order;
    // The range test relies on the comparison codes being consecutive from TOKgt to TOKle.
    if (code >= TOKgt && code <= TOKle && l.compareOwnTexts(r, order)) {
        l.setLong(compared(code, order));
        return 0;
    }
    // This comes before the switch, so a comparison with NULL that gets here gives NULL too, not 0
    // or 1.
    if (l.isNull() || r.isNull()) {
        l.setNull(fftChar, 0);
        return 0;
    }
    switch (code) {
    case TOKadd:
    case TOKsub:
        if (l.type() == fftDate || r.type() == fftDate) {
            dateArithmetic(code, l, r);
            return 0;
        }
        return arithmetic(ctx, code, l, r);
    case TOKmul:
    case TOKdiv: return arithmetic(ctx, code, l, r);
    case TOKand:
    case TOKor: {
        // Both sides are converted whatever the left one holds: there is no short circuit.
        toNumber(l);
        toNumber(r);
        bool a = nonZero(l), b = nonZero(r);
        l.setLong(code == TOKand ? (a && b) : (a || b));
        return 0;
    }
    default: l.setLong(compared(code, l.compare(r))); return 0;
    }
}

}  // namespace calcform
