// The built-in functions' view of one call, for the files that hold the functions (builtins.h
// lists them). Not an interface for other folders.
//
// A call works on the calculation stack entries from its value index up to the top: entry 0 is
// the first argument and the result slot. A function leaves its result in entry 0; afterwards the
// evaluator's top is entry 0 again (function 38 may keep one more). Every argument entry carries
// the reference it was read from when it was a plain variable, column or notation reference.
#pragma once

#include <cstdint>
#include <string>

#include "calc/evaluator.h"

class qlist;

struct CALCcall {
    calcstate& st;
    calcop& op;
    calcstack& s;
    bool final;
    int32_t* position;
    bool keepTop = false;  // the top stays one above entry 0

    int id() const { return op.code; }
    // The number of argument entries (0 when the call has none; entry 0 then holds an empty
    // character value).
    int count() const { return s.top >= op.valueIndex ? s.top - op.valueIndex + 1 : 0; }
    bool has(int k) const { return k >= 0 && op.valueIndex + k <= s.top; }
    calcentry& arg(int k) const { return s.entries[op.valueIndex + k]; }
    calcentry& result() const { return s.entries[op.valueIndex]; }
    // The reference argument k was read from; null for a computed value.
    const FVALREF* ref(int k) const { return has(k) ? s.refPtrs[op.valueIndex + k] : nullptr; }
    dmtrans* transaction() const { return st.transaction; }
    const RECREF& context() const { return st.context; }
    // Entry 0 keeps the reference that entry k was read from (k 0: its own).
    void keepReferenceOf(int k);
};

// A function: 0, an error number that stops the evaluation, or -1 (continue reading at
// *position, function 79).
using CALCfunction = int (*)(CALCcall&);

// Each file puts its functions into the table (ids 0 to 499).
void CALCaddGeneralFunctions(CALCfunction* table);
void CALCaddTextFunctions(CALCfunction* table);
void CALCaddFormatFunctions(CALCfunction* table);
void CALCaddMathFunctions(CALCfunction* table);
void CALCaddDateFunctions(CALCfunction* table);
void CALCaddListFunctions(CALCfunction* table);
void CALCaddBinaryFunctions(CALCfunction* table);
void CALCaddSystemFunctions(CALCfunction* table);
void CALCaddDifferenceFunctions(CALCfunction* table);

// ---- helpers ------------------------------------------------------------------------------------
// A per-thread text buffer (n 0 to 3) for building results without allocating each time.
std::string& CALCscratch(int n);
// The value's text in the internal set, replacing out (the value may become character).
void CALCtextOf(fldval& v, std::string& out);
void CALCsetText(fldval& v, const std::string& text, int tag = 1);
void CALCsetText(fldval& v, const void* text, int32_t length, int tag = 1);
bool CALCisInteger(const fldval& v);
// A value as a number (its decimal places too), or as an integer (rounded).
double CALCnumberOf(fldval& v);
double CALCnumberOf(fldval& v, int& places);
int32_t CALCintegerOf(fldval& v);
// Results of the numeric functions: clamped to -1e100..1e100 (NaN as 0), floating.
inline double CALCclamped(double x) { return x != x ? 0 : x > 1e100 ? 1e100 : x < -1e100 ? -1e100 : x; }
void CALCsetClampedNumber(fldval& v, double x);
// The same for stack entries: an integer or number held inline is read and written in place.
inline double CALCnumberOf(calcentry& v, int& places)
{
    int32_t i;
    if (v.inlineInteger(i)) {
        places = 0;
        return i;
    }
    double d;
    if (v.inlineNumber(d, places))
        return d;
    return CALCnumberOf(static_cast<fldval&>(v), places);
}
inline double CALCnumberOf(calcentry& v)
{
    int places;
    return CALCnumberOf(v, places);
}
inline int32_t CALCintegerOf(calcentry& v)
{
    int32_t i;
    return v.inlineInteger(i) ? i : CALCintegerOf(static_cast<fldval&>(v));
}
inline void CALCsetClampedNumber(calcentry& v, double x) { v.putNum(CALCclamped(x), FVALfloating); }

// Reads the variable that argument k names through the data manager into out, as a value of its
// own; false (out untouched) when the argument is a computed value.
bool CALCreadVariable(CALCcall& c, int k, fldval& out);
// Assigns a value to the variable that argument k names; 0 or the data manager's error.
int CALCassignVariable(CALCcall& c, int k, fldval& value);
// The list a value holds (a list or row value), or null.
qlist* CALClistOf(fldval& v);
// Reads the list a reference names into holder; null when it names none.
qlist* CALCreadList(dmtrans* t, const FVALREF& ref, fldval& holder);
// The thread's current list as a reference; false when there is none.
bool CALCcurrentList(dmtrans* t, FVALREF& out);

// Reports through the thread's error variables (code and text) and success flag, as the
// functions that never stop the calculation do: 0 clears the error and raises the flag.
void CALCsetThreadError(int error);
