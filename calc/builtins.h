// The built-in functions as the rest of the system sees them: the settings they read, the
// arguments external routines read while function 84 runs them, and the scrambling key.
//
// The functions themselves are reached through the evaluator (CALCcallFunction, evaluator.h):
// builtins.cpp holds the calling protocol and the general functions, functions_text.cpp,
// functions_format.cpp, functions_math.cpp, functions_date.cpp, functions_list.cpp,
// functions_binary.cpp and functions_system.cpp the others by subject, bindiff.cpp the binary
// difference and patch (bindiff.h).
#pragma once

#include <cstdint>

class fldval;
class strxxx;
struct FVALREF;

// The radians switch of the trigonometric functions (hash variable 115; off at start: degrees)
// and the fraction that starts the rate search of the financial functions (hash variable 116;
// 0.05 at start). Process-wide, as the data manager's settings are.
void CALCsetRadians(bool on);
bool CALCradians();
void CALCsetFraction(double fraction);
double CALCfraction();

// The key that functions 102 and 103 use when they are given none: four upper-case letters at
// start. The scrambling is obfuscation, not encryption: the key only varies the result. At most
// 15 characters are kept; an empty text restores the start key.
void CALCsetScrambleKey(const strxxx& key);
void CALCscrambleKey(strxxx& out);

// What an external routine run by function 84 reads of its call. code 201: the integer 0; 210:
// the number of arguments after the routine number; 210 + k: argument k (k from 1). With kind
// 240 only the argument's reference is given (null when it has none); otherwise the value is
// copied into out and, for kinds 1, 2 and 16, converted to the OS character set. Code 200, an
// argument out of range, or no routine running give an empty character value.
void CALCgetExternalArg(int code, fldval* out, int kind, const FVALREF** refOut);
// The first argument entry of the call in progress (the routine's result slot); null when none.
fldval* CALCgetExternalArgs();
