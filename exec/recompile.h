// Recompiling a class: every stored calculation of the class is tokenised again from its text,
// so that its references name what the libraries and variable tables hold now.
//
// The walk runs over a copy of the class record; the class is written back only when every
// calculation compiled. The first error is remembered (the walk goes on to the end) and reported
// as a trace log line: text 25260, the class name and the error's text. Of the system tables only
// #STYLES and #ICONS hold calculations; any other one is written back as it is.
#pragma once

#include <cstdint>

class tqappfile;
struct CLASSREF;

inline constexpr int RECOMPILEtextFailed = 25260;

// The first error met, or 0.
int CLASSREFrecompile(const CLASSREF& ref);
