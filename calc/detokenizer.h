// The detokenizer: a token stream back to the text a developer reads, or its token map.
//
// References come back as the current names of what they point to (through the resolver), so a
// renamed variable changes every calculation's text without touching its tokens; a reference
// whose target is gone shows "#???". Operators, separators and numbers are shown in the locale's
// form; no blanks are added. With a token-map output the same walk writes one class code per run
// of token bytes instead (1 literal, 2 reference, 4 function, 5 punctuation, 6 the closing byte
// of an item-list function, 12 notation path, 16 stored name).
#pragma once

#include <cstdint>

#include "calc/tokens.h"

struct RECREF;

// Appends the text of one calculation from start; end gets where the walk stopped (a 0x00, a ']'
// at a token start, or the end).
void TOKdetokenize(const RECREF& ctx, const uint8_t* tokens, int32_t start, int32_t& end, CALCtextOut& out);
// Item kinds 0 (text with "[" calculations) and 14 (0x1F-flagged calculations).
void TOKdetokenizeText(const RECREF& ctx, const uint8_t* tokens, int32_t start, int32_t end, CALCtextOut& out);
void TOKdetokenizeFlaggedText(const RECREF& ctx, const uint8_t* tokens, int32_t start, int32_t end, CALCtextOut& out);
// One name, reference or notation token at offset; answers the offset after it (end is set too).
int32_t TOKdetokenizeName(const RECREF& ctx, const uint8_t* tokens, int32_t offset, int32_t& end, CALCtextOut& out);

// The text (or token map) of the tokens of an item kind: 0 and 14 the text forms, 16 raw text,
// 1, 2 and 28 a calculation, any other kind through the registered parameter list shower. False
// when nothing can show the kind.
bool TOKdetokenizeItem(const RECREF& ctx, int kind, const uint8_t* tokens, int32_t length, CALCtextOut& out);
