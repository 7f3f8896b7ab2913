// The texts inside one stored notation token carried over from the internal character set to OS
// bytes, for the recoder of calculation tokens: names (token kinds 1, 4 and 8) are converted
// whole; a computed name (5) has its literal text converted and each embedded calculation recoded
// as a calculation; a parameter list (6) has each parameter's calculation recoded. Nothing else
// in a token changes length, so the token stays readable.
#pragma once

#include <cstdint>

class fldval;
struct RECREF;

// A token of a kind that carries no text.
inline constexpr int NOTerrNoTextToken = 25265;

// Recodes the token's data and appends the token (with its two flag bits) to out, which becomes a
// character value of token bytes when it is not one. 0; 25265 for a kind that carries no text;
// the recoder's error for a calculation that cannot be walked (25264); 25266 for data too long.
// On an error out is unchanged.
int NOTrecodeToken(const RECREF& ctx, int kind, const uint8_t* data, int32_t length, bool implicit, bool byValue,
                   fldval& out);
// The same for a token's data in place (the calculation layer's path items): 0, 25265 or 25264;
// on an error the bytes are unchanged.
int NOTrecodeTokenData(const RECREF& ctx, int kind, uint8_t* data, int32_t length);
