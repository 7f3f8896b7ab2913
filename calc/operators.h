// The operators of a calculation on stack entries, shared by the stack machine (evaluator.cpp),
// the compiler of prepared calculations (compiled.cpp) and the runner of their programs
// (program.cpp): which pending codes an incoming code reduces, the binary operators and the unary
// minus. Internal to the calculation layer.
//
// Binary operators: NULL in gives NULL out; + and - keep integers while the result fits 32 bits
// and otherwise give numbers with the larger number of places; * and / give floating numbers
// clamped to +-1e100; a division by zero is error 8080 unless the library asks for the limit.
#pragma once

#include <cstdint>

#include "calc/errnums.h"
#include "calc/evaluator.h"
#include "calc/tokens.h"

namespace calcform {

inline constexpr uint32_t bit(int c) { return 1u << c; }
inline constexpr uint32_t additive = bit(1) | bit(2) | bit(3) | bit(4) | bit(25);
inline constexpr uint32_t multiplicative = bit(3) | bit(4) | bit(25);
inline constexpr uint32_t comparisons =
    bit(1) | bit(2) | bit(3) | bit(4) | bit(7) | bit(8) | bit(9) | bit(10) | bit(11) | bit(12) | bit(25);
inline constexpr uint32_t logical = comparisons | bit(13) | bit(14);

// The stacked codes an incoming code reduces: all for 0 and 6, none for "(" and the unary minus.
inline constexpr uint32_t all = 0xffffffffu;
inline constexpr uint32_t reduceSets[26] = {all,
                                            additive,
                                            additive,
                                            multiplicative,
                                            multiplicative,
                                            0,
                                            all,
                                            comparisons,
                                            comparisons,
                                            comparisons,
                                            comparisons,
                                            comparisons,
                                            comparisons,
                                            logical,
                                            logical,
                                            0,
                                            0,
                                            0,
                                            0,
                                            logical,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0};

inline bool reduces(int incoming, int stacked)
{
    if (incoming > 25)
        return false;
    uint32_t set = reduceSets[incoming];
    return set == all || (stacked >= 0 && stacked <= 31 && (set & bit(stacked)));
}

inline bool isFunctionCode(int code) { return code > TOKor && code != TOKsep && code != TOKneg; }
inline double clampLimit(double v) { return v > 1e100 ? 1e100 : v < -1e100 ? -1e100 : v; }

// Whether a division by zero gives the limit 1e100 (the library raises no calculation errors).
bool divisionGivesLimit(const RECREF& ctx);

// Integers and numbers held inline, the common case, without the value's generic conversions.
[[gnu::always_inline]] inline bool fastBinary(const RECREF& ctx, int code, calcentry& l, calcentry& r, int& err)
{
    int32_t a, b;
    if (l.inlineInteger(a) && r.inlineInteger(b)) {
        int64_t v;
        switch (code) {
        case TOKadd: v = int64_t(a) + b; break;
        case TOKsub: v = int64_t(a) - b; break;
        case TOKgt: l.putLong(a > b); return true;
        case TOKlt: l.putLong(a < b); return true;
        case TOKne: l.putLong(a != b); return true;
        case TOKeq: l.putLong(a == b); return true;
        case TOKge: l.putLong(a >= b); return true;
        case TOKle: l.putLong(a <= b); return true;
        case TOKand: l.putLong(a && b); return true;
        case TOKor: l.putLong(a || b); return true;
        default: v = 0; break;
        }
        if (code <= TOKsub) {
            if (v >= INT32_MIN && v <= INT32_MAX)
                l.putLong(int32_t(v));
            else
                l.putNum(double(v), 0);
            return true;
        }
    }
    double x = 0, y = 0;
    int px = 0, py = 0;
    bool lx = l.inlineNumber(x, px) || (l.inlineInteger(a) && ((x = a), true));
    bool ry = r.inlineNumber(y, py) || (r.inlineInteger(b) && ((y = b), true));
    if (!lx || !ry || code > TOKdiv)
        return false;
    switch (code) {
    case TOKadd: l.putNum(x + y, px > py ? px : py); return true;
    case TOKsub: l.putNum(x - y, px > py ? px : py); return true;
    case TOKmul: l.putNum(clampLimit(x * y), FVALfloating); return true;
    default:
        if (y == 0) {
            if (!divisionGivesLimit(ctx)) {
                err = CALCerrDivisionByZero;
                return true;
            }
            l.putNum(1e100, FVALfloating);
            return true;
        }
        l.putNum(clampLimit(x / y), FVALfloating);
        return true;
    }
}

// A binary operator into l: 0 or an error.
int binary(const RECREF& ctx, int code, calcentry& l, calcentry& r);
// The unary minus: integers stay integers (but for the smallest), NULL stays NULL.
void negate(fldval& e);

// The operator as the machine applies it: the inline fast path, else the whole operator.
inline int applyOperator(const RECREF& ctx, int code, calcentry& l, calcentry& r)
{
    int err = 0;
    if (!fastBinary(ctx, code, l, r, err))
        err = binary(ctx, code, l, r);
    return err;
}

}  // namespace calcform
