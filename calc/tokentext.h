// A value's text and calculation tokens: a text stored as the tokens of a field-reference item,
// tokens shown as text, and the texts inside an item carried over to OS bytes.
#pragma once

#include <cstdint>

class fldval;
struct RECREF;

// Tokenizes a text (of character set tag; OS text is converted to the internal set first) in the
// item kind's form, 0 and 14 the text forms, any other kind a calculation, and stores the tokens
// in the value as a field-reference item of that kind. 0, or the tokenizer's error with its
// span; the value is then unchanged.
int FVALsetRefItemFromText(fldval& value, const RECREF& context, int itemKind, int tag, const void* text,
                           std::int32_t length, std::int32_t& errorStart, std::int32_t& errorEnd);
// The value becomes the text of tokens of an item kind (internal set), as an owned character
// handle.
void FVALsetCharFromTokens(fldval& value, const RECREF& context, int itemKind, const unsigned char* tokens,
                           std::int32_t length);
// Converts the texts inside the value's field-reference item (string contents, stored names,
// literal text) from the internal set to OS bytes, found through the item's token map: the given
// one (class codes for the item's data bytes, mapLength of them), or the one built for the item's
// kind. 0; 25261 when the value is not a non-empty field reference; 25264 when its tokens cannot
// be walked. On an error the value is unchanged.
int FVALitemTextToOs(fldval& value, const RECREF& context, const unsigned char* map = nullptr,
                     std::int32_t mapLength = 0);
