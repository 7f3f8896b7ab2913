// Mathematical functions of the calculation language, chosen by function
// number. Angles are in radians (the evaluator converts degrees). Functions
// that guard their domain give the fixed answers listed in mathfuncs.cpp.
#pragma once

// Function number -> result for x (and y where the function takes two).
// decimals is the caller's precision; no function here depends on it.
long double MATHapply(int decimals, int function, long double x, long double y);
// The same for doubles, rounded to double: the same results, without handing long doubles over
// in memory (the square root and the remainder are worked out here without a call).
double MATHapplyDouble(int function, double x, double y);

long double MATHpow(long double x, long double y);  // x to the power y
long double MATHln(long double x);                  // natural logarithm
