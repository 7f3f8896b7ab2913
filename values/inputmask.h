// Input masks: a short pattern that fixes, place by place, which characters
// an entry may hold and which literal characters stand between them.
//
// Mask language: "#" a digit, "@" any printable character, "A" a capital
// letter (small ones are turned into capitals), "a" any letter, "N" a digit
// or capital, "n" a digit or any letter; a double-quoted list of characters
// and ranges ("a-fA-F0-9") any one of them; "*" and "," the current decimal
// and thousands separators; "\" makes the next character a literal; ">"
// makes the next character the placeholder shown in later input places (">>"
// before the first input place shows "#" and "@" instead); "^" a flag the
// field reads; "0", "9", "[", "]", "{" and "}" may not be used; any other
// character is a literal.
//
// Places count from 0: input place n is the n-th place that takes input; a
// shown place counts every place, literals included.
#pragma once

#include <cstdint>

#include "core/strings.h"

class inputmask {
public:
    bool valid = false;
    bool compiling = false;
    bool isSigned = false;           // digit places also take "+" and "-"
    bool numericSeparators = false;  // the mask used "*" or ","
    int error = 0;                   // 0 or MASKerr* (errnums.h)
    unsigned char errorChar = 0;
    int readPosition = 0;
    bool overflow = false;
    int length = 0;  // bytes of compiled elements
    unsigned char elements[160] = {};
    bool caret = false;               // "^" was given
    bool symbolPlaceholders = false;  // ">>" was given
    int inputs = 0;
    str80 source;
};

// Compiles text into mask; mask.valid tells the result.
void MASKcompile(inputmask& mask, const strxxx& text, bool isSigned);
// For an invalid mask, the error's text followed by the offending character.
bool MASKerrorText(const inputmask& mask, strxxx& out);
int MASKoffsetOfInput(const inputmask& mask, int n);  // compiled offset of input place n, or -1
int MASKplaceOfInput(const inputmask& mask, int n);   // shown place of input place n, or -1
int MASKinputsBefore(const inputmask& mask, int place);
// Shown place of the decimal separator literal, or -1.
int MASKdecimalPlace(const inputmask& mask);
// Whether ch fits input place n; it may be turned into its capital.
bool MASKtestChar(const inputmask& mask, int n, unsigned char& ch);
// How many characters of text fit the input places from input place `from` on.
int MASKmatch(const inputmask& mask, int from, const unsigned char* text, int count);
// The shown text: literals in their places, input places filled with the
// input characters in order (the placeholder for a 0 or when the input is
// used up). False when more than limit characters would be written.
bool MASKshowText(const inputmask& mask, const unsigned char* input, int count, unsigned char* out, int& length,
                  int limit);
