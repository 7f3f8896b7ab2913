// The operands of a calculation as the evaluator (evaluator.cpp), the prepared form (prepared.cpp)
// and compiled programs (program.cpp) read them: one operand of the token form scanned without
// evaluating it, number literals, the host-order fields of the prepared form, and variables read
// through the data manager. Internal to the calculation layer.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#include "calc/evaluator.h"
#include "calc/services.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "values/fldval.h"

namespace calcform {

// A parameter of one or two bytes that is one short reference.
inline bool isShortReference(const uint8_t* d, int32_t n) { return n <= 2 && n > 0 && d[0] >= 126; }

// Fields of the prepared form, in host order (it lives in memory only).
template <class T>
inline T readHost(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T>
inline void appendHost(tokbuf& out, T v)
{
    out.append(&v, int32_t(sizeof v));
}

// Prepared calculations hold addresses, so one read from anywhere else (a damaged or forged
// stored parameter) must never be taken for one: each prepared stream ends, after its closing
// code, with the address of its compiled program (compiled.h; null when there is none) and this
// process's own random key (prepared.cpp), and a stream without the key is refused.
extern const uint64_t preparedKey;
// The closing code, the program, the key.
inline constexpr int32_t preparedTrailer = int32_t(1 + sizeof(void*) + sizeof(uint64_t));

// Whether a kind-37 parameter is a prepared form this process made.
inline bool isPrepared(const uint8_t* d, int32_t n)
{
    if (!d || n < preparedTrailer || d[n - preparedTrailer] != 0)
        return false;
    uint64_t k;
    std::memcpy(&k, d + n - 8, sizeof k);
    return k == preparedKey;
}

struct cprogram;
// The compiled program of a prepared form this process made, or null.
inline cprogram* programOf(const uint8_t* d, int32_t n)
{
    return isPrepared(d, n) ? readHost<cprogram*>(d + n - preparedTrailer + 1) : nullptr;
}

// Setting a literal's value: the stack's entries take their fast paths.
inline void putLong(fldval& v, int32_t x) { v.setLong(x); }
inline void putNum(fldval& v, double x, int places) { v.setNum(x, places); }
inline void putLong(calcentry& v, int32_t x) { v.putLong(x); }
inline void putNum(calcentry& v, double x, int places) { v.putNum(x, places); }
inline bool takeShortText(fldval&, const fldval&) { return false; }
inline bool takeShortText(calcentry& e, const fldval& v) { return e.takeShortText(v); }

// A number literal in the stored (neutral) form: a whole number that fits 32 bits is an integer,
// anything else a floating number.
template <class V>
void setNumberLiteral(V& e, const char* s, size_t n)
{
    if (n == 1 && s[0] >= '0' && s[0] <= '9') {
        putLong(e, s[0] - '0');
        return;
    }
    char buf[260];
    size_t k = 0;
    bool whole = n > 0;
    for (size_t i = 0; i < n && k < sizeof buf - 1; ++i) {
        if (s[i] == ',')
            continue;
        if (s[i] < '0' || s[i] > '9')
            whole = false;
        buf[k++] = s[i];
    }
    buf[k] = 0;
    if (k == 0) {
        putLong(e, 0);
        return;
    }
    if (whole && k <= 10) {
        int64_t v = 0;
        for (size_t i = 0; i < k; ++i)
            v = v * 10 + (buf[i] - '0');
        if (v <= INT32_MAX) {
            putLong(e, int32_t(v));
            return;
        }
    }
    double v = 0;
    std::from_chars(buf, buf + k, v);
    putNum(e, v, FVALfloating);
}

// A copy of a value that outlives the one it came from: data held outside the value is copied.
inline void assignOwned(fldval& to, const fldval& from)
{
    if (to.assignInline(from))
        return;
    to.assign(from);
    if (to.storage() > 3)
        to.makeOwnCopy();
}

// A value the data manager's peek gave, into an entry: an integer or number it holds as a plain
// value is taken as such, a short text into the entry's own text (as setting it would put it
// there), anything else read as stored and owned.
template <class V>
void readPeeked(const fldval& v, V& e)
{
    int32_t i;
    double d;
    int subtype;
    if (v.plainInteger(i))
        putLong(e, i);
    else if (v.plainNumber(d, subtype))
        putNum(e, d, subtype);
    else if (!takeShortText(e, v)) {
        e.assign(v);
        if (e.storage() > 3 && !e.owns())
            e.makeOwnCopy();
    }
}

// What the data manager reads for a reference, into an entry, as stored and owned.
template <class V>
void readStored(dmtrans* t, const FVALREF& ref, V& e)
{
    const CALCdata& dataOps = CALCdataOps();
    if (dataOps.read) {
        dataOps.read(t, ref, e);
        if (e.storage() > 3 && !e.owns())
            e.makeOwnCopy();
    } else
        e.setEmptyChar(0);
}

// The value a reference reads, into an entry: what the data manager's peek gives when it offers
// the value in place, else what it reads, as stored and owned.
template <class V>
void readReference(dmtrans* t, const FVALREF& ref, V& e)
{
    // A notation path that names no variable or column reads as what the notation answers.
    if (ref.itemValid()) {
        RECREF c;
        int32_t k = 0, x = 0;
        int16_t n = 0;
        ref.getTarget(c, k, n, x);
        fldvalbuf answer;
        if (k == 0 && CALCnotationOps().chainValue(ref.getItem(), ref.context, answer)) {
            // An answer that owns what it holds (an object a method made) moves into the entry.
            if (answer.storage() > 3 && answer.owns())
                e.take(answer);
            else
                readPeeked(answer, e);
            return;
        }
    }
    const CALCdata& dataOps = CALCdataOps();
    if (dataOps.peek)
        if (const fldval* v = dataOps.peek(t, ref)) {
            readPeeked(*v, e);
            return;
        }
    readStored(t, ref, e);
}

// What one operand of the token form holds, without evaluating it.
struct Scan {
    std::string* text;
    bool quoted = false;
    int32_t refPos = -1, refEnd = -1;   // a reference token
    int32_t nameKind = 0, namePos = 0;  // a stored name ('{' or '|')
    int nameLength = 0;
    bool stopped = false;  // a name with no definition: reading stops
    int code = 0;
    int32_t codePos = 0;  // where the code byte lies
};

// Scans one operand of the token form from p, and the code after it (evaluator.cpp, beside the
// stack machine that reads most operands).
void scanOperand(const uint8_t* d, int32_t& p, int32_t end, bool rawNext, Scan& sc);

}  // namespace calcform
