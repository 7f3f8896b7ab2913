// The scalar form of a calculation: for a token-form calculation whose every value is an integer or
// a number (literals, variables, arithmetic, comparisons, & and |, the unary minus), the steps that
// compute it without the calculation stack, kept by a caller that evaluates the same calculation
// again and again (a cached method line) and reads its variables where they are held.
//
// A form depends only on the calculation's bytes, never on a context, so it serves every run of
// the line that holds them. The thread's token cache makes the program on a calculation's second
// sighting: CALCmakeScalarForm gives null before that, and for a calculation that has no scalar
// form at all (CALCscalarFormRefused tells the two apart).
#pragma once

#include <cstdint>

class fldval;

struct CALCscalarForm;
namespace calcform {
struct scalar;
}

// The form of a whole token-form calculation (kind 1), or null (none yet, or none at all).
CALCscalarForm* CALCmakeScalarForm(const uint8_t* tokens, int32_t length, bool& refused);
void CALCfreeScalarForm(CALCscalarForm* form);
// Whether every variable the form reads is of a kind that accept takes.
bool CALCscalarFormReads(const CALCscalarForm& form, bool (*accept)(int32_t kind));

// Reads a variable for a scalar form: its value where it is held, or null when it is not to be
// read in place (the run then ends unfinished).
using CALCplainRead = const fldval* (*)(void* source, int32_t kind, int16_t number);
// Runs the form: true with the result (an integer or a number); false, nothing done, when a
// variable is no plain integer or number where it is held, or a division by zero is met: the
// calculation must then be evaluated as usual.
bool CALCrunScalarForm(const CALCscalarForm& form, CALCplainRead read, void* source, fldval& result);

// The variables the form reads, in the order it reads them (one read twice is there twice): how
// many, and the kind and number of the k-th (from 0).
int CALCscalarFormReadCount(const CALCscalarForm& form);
void CALCscalarFormRead(const CALCscalarForm& form, int k, int32_t& kind, int16_t& number);
// Runs the form on values held by the caller: operands[k] is the k-th variable it reads. False,
// as CALCrunScalarForm, on a division by zero.
bool CALCrunScalarFormOn(const CALCscalarForm& form, const calcform::scalar* const* operands,
                         calcform::scalar& result);
