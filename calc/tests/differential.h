// One calculation evaluated in each of its forms, for the tests that compare them: the stack
// machine over the tokens, the program the tokens are compiled to when they are evaluated again
// from the same place (the thread's token cache), and the prepared form's program. Each must give
// the same result, subtype, text, error and final stack top.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "calc/compiled.h"
#include "calc/evaluator.h"
#include "calc/operands.h"
#include "calc/tokenizer.h"

namespace differential {

using Bytes = std::vector<uint8_t>;

struct outcome {
    int error = 0;
    int32_t type = 0;
    int subtype = 0;
    bool null = false;
    std::string text;
    double number = 0;
    int top = 0;
    bool operator==(const outcome& o) const
    {
        return error == o.error && type == o.type && subtype == o.subtype && null == o.null && text == o.text &&
               std::memcmp(&number, &o.number, sizeof number) == 0 && top == o.top;
    }
};

inline std::ostream& operator<<(std::ostream& os, const outcome& o)
{
    return os << "{error " << o.error << ", type " << o.type << "/" << o.subtype << (o.null ? " NULL" : "") << ", \""
              << o.text << "\", " << o.number << ", top " << o.top << "}";
}

// The tokens of a calculation text; empty when it does not tokenize.
inline Bytes tokenize(const RECREF& ctx, const std::string& text)
{
    handle h;
    tokbuf buf{&h, 0};
    int32_t end = int32_t(text.size()), es, ee;
    if (TOKtokenize(ctx, reinterpret_cast<const uint8_t*>(text.data()), 0, end, nullptr, es, ee, buf))
        return {};
    return Bytes(buf.data(), buf.data() + buf.length());
}

// Evaluates with the stack's top at base. Every entry is filled alike for each form first: a
// damaged stream may make the machine use an entry it never wrote (a unary minus with nothing
// after it).
inline outcome evaluate(const RECREF& ctx, int16_t kind, const Bytes& b, int base, int32_t wantedType = CALCasProduced,
                        int wantedSubtype = 0)
{
    calcstack& s = CALCthreadStack();
    for (int i = 0; i < s.capacity; ++i)
        s.entries[i].setLong(1000 + i);
    s.top = int16_t(base);
    fldvalbuf v;
    CALCparam p{&ctx, kind, b.data(), int32_t(b.size())};
    outcome o;
    o.error = CALCevaluate(nullptr, p, wantedType, wantedSubtype, v);
    o.top = s.finalTop - base;
    s.top = -1;
    o.type = v.type();
    o.subtype = v.subtype();
    o.null = v.isNull();
    if (v.type() == fftNumber)
        o.number = v.getNum();
    CALCvalueText(v, o.text);
    return o;
}

// How many calculations ran a program rather than the machine.
struct tally {
    int prepared = 0;  // the prepared form had a program
    int tokens = 0;    // the tokens were compiled
    int scalar = 0;    // the prepared program had scalar steps (integers and numbers only)
};

// Compares every form of a calculation with the machine over its tokens, from the bottom of the
// stack and above live entries.
inline void compareForms(const RECREF& ctx, const Bytes& tokens, const std::string& shown, tally& ran)
{
    handle* prepared = nullptr;
    int16_t kind = 0;
    bool made = CALCprepare(ctx, 1, tokens.data(), int32_t(tokens.size()), kind, prepared, false);
    Bytes fast;
    if (made) {
        fast.assign(prepared->data(), prepared->data() + prepared->length());
        if (const calcform::cprogram* program = calcform::programOf(fast.data(), int32_t(fast.size()))) {
            ++ran.prepared;
            ran.scalar += !program->scalarSteps.empty();
        }
    }
    for (int base : {-1, 4}) {
        calcform::useTokenCache(false);
        outcome machine = evaluate(ctx, 1, tokens, base);
        calcform::useTokenCache(true);
        if (made) {
            ASSERT_EQ(machine, evaluate(ctx, kind, fast, base)) << shown << ": prepared, from " << base;
        }
        // The first time the tokens are only noted, then their program runs.
        for (int time = 1; time <= 2; ++time)
            ASSERT_EQ(machine, evaluate(ctx, 1, tokens, base)) << shown << ": tokens " << time << ", from " << base;
    }
    if (calcform::tokenEntry* e = calcform::holdTokenProgram(tokens.data(), int32_t(tokens.size()))) {
        ++ran.tokens;
        calcform::releaseTokenProgram(e);
    }
    if (made) {
        CALCfreePrepared(kind, prepared->data(), prepared->length(), false);
        delete prepared;
    }
}

}  // namespace differential
