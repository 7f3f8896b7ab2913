// Line plans: the short road of a cached method line whose calculation works on integers and
// numbers alone.
//
// A line of the method cache that runs again and again (a loop's body, a small method called in a
// loop) makes, on its second run, the scalar form of its calculation (calc/scalarform.h) when the
// calculation has one and reads only variables of the method, its class and its instance. From
// then on the calculation runs by that form with each variable read where the data manager holds
// it, and a target that is such a variable is assigned in place: the value, the stored form and the
// change marks are those of the usual road, which every other case takes (a variable that holds
// no plain integer or number now, a row calculation in progress, a buffer out of step with its
// row, a division by zero).
//
// The plan lives in the line's bound columns (SEQboundLine), so it goes with the cache entry. The
// buffer of the running call's own variables is kept with the call between its lines, for as long
// as nothing in the variable tables changed (the binding generation) and the transaction is the
// same.
#pragma once

#include <cstdint>

class crb;
struct CALCscalarForm;
class fldval;
class seqnrec;
class methodcall;
class dmtrans;
struct FVALREF;
struct RECREF;

// The variables a line reads and assigns in place, all in the line's context record: the buffer
// of the kind reached last is kept for the next variable of that kind.
struct EXECinPlace {
    dmtrans* t = nullptr;
    const RECREF* ctx = nullptr;
    int32_t kind = -1;
    crb* buffer = nullptr;

    explicit EXECinPlace(const RECREF& context);
    EXECinPlace(const RECREF& context, dmtrans* transaction) : t(transaction), ctx(&context) {}
    // The buffer and column of the variable of the kind and number when it reads and takes plain
    // integers and numbers in place (as EXECplainColumn); null otherwise.
    crb* column(int32_t kind, int16_t number, int& column);
    // The variable's value where it is held, when it may be read there; else null.
    const fldval* value(int32_t kind, int16_t number);
};

// The value of a cached line's calculation (parameter 0) by its plan: true with the value; false,
// nothing done, when the line has no plan (yet) or must be evaluated as usual now.
bool EXECplannedValue(seqnrec& line, EXECinPlace& variables, fldval& value);
// The plan a cached line's calculation has already (made by earlier runs): true with its scalar
// form, or with form null and the variable (kind, number) when the calculation is that variable
// alone; false when it has none (yet).
bool EXECmadePlan(const seqnrec& line, const CALCscalarForm*& form, int32_t& kind, int16_t& number);
// The value of item n (2 and on: the parameters) of a cached line's list parameter by its plan, as
// EXECplannedValue gives a calculation's.
bool EXECplannedItem(seqnrec& line, int n, EXECinPlace& variables, fldval& value);
// The buffer of the running call's own variables as the data manager gives it (kept with the call
// as the lines' plans keep it), or null.
crb* EXECcallBuffer(methodcall& call);
// The buffer and column of a variable that reads and takes plain integers and numbers in place: a
// class, instance or method variable named by kind and number (no notation), whose column is an
// integer or number column of a buffer in step with its row and without calculated columns,
// outside a row calculation. Null otherwise.
crb* EXECplainColumn(dmtrans* t, const FVALREF& ref, int& column);
