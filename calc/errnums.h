// Error numbers of calculations that more than one file reports or tests for. Each is also the
// number of its message text (calc/texts.txt, where it has one); a number that one file alone
// uses stays in that file. Out of memory is ERRnoMemory (core/errnums.h), reported through
// ERRoutOfMemory with the file's module tag.
#pragma once

// Memory ran out (fatal).
inline constexpr int CALCerrNoMemory = 1109;

// A name or number that cannot be read, or a parameter list nothing can tokenize.
inline constexpr int CALCerrBadName = 806;
inline constexpr int CALCerrNotValid = CALCerrBadName;  // not a valid number or name; no layer for a syntax
// The text ends inside a quoted string.
inline constexpr int CALCerrOpenQuote = 810;
inline constexpr int CALCerrOpenBracket = 831;  // a calculation in a text is not closed with "]"
// A name that is not a notation path.
inline constexpr int CALCerrNotNotation = 835;

// Errors of tokenizing, each with the span of text it points at.
inline constexpr int CALCerrUnknownOperator = 800;
inline constexpr int CALCerrTooManyArguments = 801;
inline constexpr int CALCerrMissingOperand = 803;   // an operator or an operand is missing
inline constexpr int CALCerrTooManyOpen = 805;      // too many parentheses and calls open at once
inline constexpr int CALCerrNoOpening = 807;        // a closing parenthesis without its opening one
inline constexpr int CALCerrTooFewArguments = 808;  // a function or a difference is missing a value
inline constexpr int CALCerrNotClosed = 809;        // a parenthesis is not closed
inline constexpr int CALCerrFlagCharacter = 811;    // the flag byte 31 inside a text that may not hold it
inline constexpr int CALCerrNotColumn = 815;        // the last argument must name a column
inline constexpr int CALCerrNotPairs = 816;         // the arguments must come in pairs
inline constexpr int CALCerrNotVariable = 817;      // the argument must name a variable

// Errors of evaluating.
inline constexpr int CALCerrTooDeep = 1026;  // the calculation is nested too deeply
inline constexpr int CALCerrDivisionByZero = 8080;
inline constexpr int CALCerrNameUnresolved = 1040;  // a name that names no variable
inline constexpr int CALCerrNotCalculation = 1261;  // a text that does not tokenize
inline constexpr int CALCerrUnavailable = 1299;     // a function this system does not offer
inline constexpr int CALCerrNoHookTask = 1721;      // no web-service hook task is registered

// Errors of defining variables.
// A variable name that holds other characters than letters, digits and "_", or starts with a digit.
inline constexpr int CALCerrBadVariableName = 1546;
inline constexpr int CALCerrNoMoreVariables = 2867;       // no more variables of that kind (locals, parameters)
inline constexpr int CALCerrNoMoreClassVariables = 2868;  // no more class, instance or task variables
