// Error and text numbers of the notation that more than one file uses.
#pragma once

#include "calc/errnums.h"

// A name the current object does not accept as a child; the error text is the name.
inline constexpr int NOTerrNotChild = 834;
// No such name below the object; the error text is the name.
inline constexpr int NOTerrNoName = CALCerrNotNotation;
// No member with that number; the error text is the number.
inline constexpr int NOTerrNoMember = 836;
// A path that could not be resolved: "$" the path, the failing step, the text of its error.
inline constexpr int NOTerrPathFailed = 25207;
// A name not found below the current task or instance.
inline constexpr int NOTerrNotBelowTask = 25216;
inline constexpr int NOTerrNotBelowTaskOfInstance = 25224;
inline constexpr int NOTerrNotBelowInstance = 25227;

// Errors of path text: a parameter count outside the name's limits (the composed text says
// which), a parameter list or "[" not closed, a character after ")", a name quote not closed.
inline constexpr int NOTerrWrongParamCount = 101;
inline constexpr int NOTerrListNotClosed = 809;
inline constexpr int NOTerrAfterList = 830;
inline constexpr int NOTerrBracketNotClosed = 831;
inline constexpr int NOTerrQuoteNotClosed = 837;
// Paths nested in calculations deeper than any path needs.
inline constexpr int NOTerrTooDeep = 805;

// The name of a value step that has none; the word put into the descriptions of insert methods.
inline constexpr int NOTtextUnnamedValue = 25131;
inline constexpr int NOTtextInsertWord = 25999;

// Steps below the root that stand for the running method's class and library: the item made
// for each keeps the step's id, so that a stored path names the step and not what it found.
inline constexpr int NOTidCurrentClass = 63;
inline constexpr int NOTidCurrentLibrary = 64;
