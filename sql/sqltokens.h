// SQL text in token form (calculation kind 32): the statement text of methods and table
// instances, with embedded calculations and bind references, as it is stored in libraries.
//
// A stream is a run of tokens: a type byte, a 16-bit big-endian payload length, the payload.
//   35  literal SQL text (at most 32767 bytes in one token)
//   0   "[calculation]": the bracketed text as a text-with-calculations stream (kind 0)
//   33  "@[name]": the serialised value reference (at most 256 bytes)
//   1   a call of a listed function, as calculation tokens (kind 1)
//   34  an angle-bracket form "<...>", rewritten as a call, as calculation tokens
// Listed functions come from text 3352 ("$"-separated); while it is empty, "(" and "<" are
// plain SQL.
//
// Streams come from library files, which may come from elsewhere: every reader here checks each
// type byte and length against the end of the stream and answers 831 rather than read past it.
#pragma once

#include <cstdint>

class CALCtextOut;
class strxxx;
struct RECREF;
struct tokbuf;

// The calculation kind of a parameter that holds SQL text in token form.
inline constexpr int SQLtokenKind = 32;

inline constexpr int SQLtokLiteral = 35;
inline constexpr int SQLtokCalc = 0;
inline constexpr int SQLtokBind = 33;
inline constexpr int SQLtokFunction = 1;
inline constexpr int SQLtokAngle = 34;
inline constexpr int32_t SQLtokMaxLiteral = 32767;
inline constexpr int32_t SQLtokMaxReference = 256;

// Appends the tokens of text[start, end) to out. Stops before the first character of terminators
// (end then moves there). 0, or the error with the offending span (the stream keeps what was
// written; the caller drops it).
int SQLTOKtokenize(const RECREF& ctx, const uint8_t* text, int32_t start, int32_t& end, const strxxx* terminators,
                   int32_t& errorStart, int32_t& errorEnd, tokbuf& out);
// The whole text; the form the calculation layer asks for.
int SQLTOKtokenizeText(const RECREF& ctx, const uint8_t* text, int32_t length, tokbuf& out);
// 0 when every token of the stream is whole and of a known type; 831 otherwise.
int SQLTOKcheck(const uint8_t* tokens, int32_t length);
// The text of the stream (or, with a map output, its byte classes). A stream that fails the
// check shows what comes before the fault. 0 or 831.
int SQLTOKdetokenize(const RECREF& ctx, const uint8_t* tokens, int32_t length, CALCtextOut& out);
