// Small conversions of the internal character set: copies, length-prefixed
// texts and the UTF-8 forms of internal text. The table behind them, and the
// reverse lookup that turns a code point into an internal code (0xC0 for one
// the set lacks), are those of unicode.h.
#pragma once

#include <cstdint>

// Copies length bytes unless source and target are the same place; answers length.
std::int32_t CHRcopyIfDifferent(void* target, std::int32_t length, const void* source);
// Writes the length (0 to 255; longer texts are cut) in one byte and the bytes after it.
void CHRtoPascal(const void* source, std::int32_t length, unsigned char* target);
// Every byte as the code point of its own value, in UTF-8; answers the bytes
// written (at most 2 x length).
std::int32_t CHRbytesToUtf8(const unsigned char* bytes, std::int32_t length, unsigned char* out);
// UTF-8 to internal codes, one per character, until the input ends or max
// codes were written (0: no limit); answers the count.
std::int32_t CHRutf8ToInternal(const unsigned char* utf8, std::int32_t length, unsigned char* out, std::int32_t max);
// With the UTF-8 setting on or force: CHRutf8ToInternal; otherwise a plain
// copy of at most max bytes (when max is given and smaller).
std::int32_t CHRfromUTF8(bool force, const unsigned char* in, std::int32_t length, unsigned char* out,
                         std::int32_t max);
// With the UTF-8 setting on or force: every internal code as its code point in
// UTF-8 (out holds at least 3 x length bytes); otherwise a plain copy.
std::int32_t CHRtoUTF8(bool force, const unsigned char* in, std::int32_t length, unsigned char* out);
