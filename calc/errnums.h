// Error numbers of calculations that more than one file reports or tests for. Each is also the
// number of its message text (calc/texts.txt, where it has one); a number that one file alone
// uses stays in that file. Out of memory is ERRnoMemory (core/errnums.h), reported through
// ERRoutOfMemory with the file's module tag.
#pragma once

// A name or number that cannot be read, or a parameter list nothing can tokenize.
inline constexpr int CALCerrBadName = 806;
// The text ends inside a quoted string.
inline constexpr int CALCerrOpenQuote = 810;
inline constexpr int CALCerrOpenBracket = 831;  // a calculation in a text is not closed with "]"
// A name that is not a notation path.
inline constexpr int CALCerrNotNotation = 835;
