// The tokenizer: calculation text (internal character set) to the token stream of tokens.h.
//
// It checks the syntax as it goes (operators between operands, balanced parentheses and function
// calls, argument counts, strings, numbers), resolves names in the context of the code being
// edited (through the resolver registered in services.h) and hands what it cannot resolve to
// the notation parser. On error it returns the error number and the span at fault; the tokens
// written so far stay in the buffer for the caller to drop.
//
// Function names are texts 30000 + id (the part after a "~" and before the "("), kept in a table
// of 16 buckets built on first use and shared by all threads.
#pragma once

#include <cstdint>

#include "calc/tokens.h"

class strxxx;
struct RECREF;

// Tokenizes one calculation from start. It stops at end, or outside parentheses at a character of
// the terminator set (end then moves there), or at ".." when the set holds 0x1F.
int TOKtokenize(const RECREF& ctx, const uint8_t* text, int32_t start, int32_t& end, const strxxx* terminators,
                int32_t& errorStart, int32_t& errorEnd, tokbuf& out, bool resolutionFlag = false);
// Text with calculations embedded in square brackets (item kind 0), and its flagged form (kind 14),
// whose text may not hold the byte 0x1F that flags its calculations (error 811 at that byte).
int TOKtokenizeText(const RECREF& ctx, const uint8_t* text, int32_t start, int32_t& end, const strxxx* terminators,
                    int32_t& errorStart, int32_t& errorEnd, tokbuf& out);
int TOKtokenizeFlaggedText(const RECREF& ctx, const uint8_t* text, int32_t start, int32_t& end,
                           const strxxx* terminators, int32_t& errorStart, int32_t& errorEnd, tokbuf& out);

// A whole text in the form of an item kind: 0 and 14 the text forms, 1, 2 and 28 a calculation,
// any other kind through the registered parameter list tokenizer (error 806 without one).
int TOKtokenizeItem(const RECREF& ctx, int kind, const uint8_t* text, int32_t length, int32_t& errorStart,
                    int32_t& errorEnd, tokbuf& out);

// A built-in function (id) or an external one (id 84 and its number) by name.
bool TOKfindFunction(const strxxx& name, int& id, int32_t& externalNumber);
// The name of function id (lower case unless keepCase); false (empty) outside 0..499.
bool TOKfunctionName(int id, strxxx& out, bool keepCase);
// How many argument separators function id allows (a + 1 arguments).
int TOKseparatorAllowance(int id);
// Drops the function name table; the next use builds it again.
void TOKfreeFunctionTable();
