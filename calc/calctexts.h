// Numbered texts and locale characters as the calculation layer reads them: the texts come from
// the text module converted to the internal set, the characters from the locale. Tests may fix
// either.
#pragma once

#include <cstdint>
#include <functional>

class strxxx;

// Text id converted to the internal set (tag 1). The source is the text module unless a test
// sets its own (null restores it).
void CALCsetTextSource(std::function<int(int id, strxxx& out)> source);
void CALCloadText(int id, strxxx& out);
// Changes whenever the texts CALCloadText reads may have changed (another source or text module).
uint64_t CALCtextStamp();

// The locale characters that calculations are written and shown with.
struct CALClocaleChars {
    char decimal = '.';
    char thousands = ',';
    char parameter = ',';
    char nameSeparator = '.';
    char prefix[16] = {};  // the notation prefix (empty: none)
    int prefixLength = 0;
};
void CALCgetLocaleChars(CALClocaleChars& out);
// Tests: fixed characters in place of the locale's (null: the locale's again).
void CALCsetLocaleChars(const CALClocaleChars* chars);
