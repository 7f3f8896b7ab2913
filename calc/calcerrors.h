// Error numbers that more than one file of the calculation layer reports.
#pragma once

inline constexpr int CALCerrNoMemory = 1109;        // fatal: memory ran out
inline constexpr int CALCerrNotValid = 806;         // not a valid number or name; no layer for a syntax
inline constexpr int CALCerrTooFewArguments = 808;  // a function or a difference is missing a value
inline constexpr int CALCerrNameUnresolved = 1040;  // a name that names no variable
inline constexpr int CALCerrNotCalculation = 1261;  // a text that does not tokenize
inline constexpr int CALCerrUnavailable = 1299;     // a function this system does not offer
inline constexpr int CALCerrNoHookTask = 1721;      // no web-service hook task is registered
