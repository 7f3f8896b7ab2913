// Base64 over whole blocks: the standard alphabet (A-Z a-z 0-9 + /), "=" as
// pad character, no line breaks. Blocks come from the global allocator
// (new[]) and belong to the caller.
#pragma once

#include <cstdint>
#include <memory>

// Decoding errors (0 = success).
constexpr int B64badPad = 1;   // "=" where fewer than two characters of a group came before it
constexpr int B64badChar = 2;  // a character outside the alphabet that is not white space

// Encodes length bytes. The block holds the text and a terminating NUL;
// length becomes the number of characters. Null only when out of memory.
std::unique_ptr<char[]> B64encode(const unsigned char* bytes, int32_t& length);

// Decodes length characters of text, skipping white space. Returns the bytes
// (with 4 zero bytes of room behind them) and sets length to their count, or
// returns null with length 0 on an empty text or an error, which goes to
// *error when given. Text after the first pad character is not read. Input
// without pad characters drops a trailing partial group from the count.
std::unique_ptr<unsigned char[]> B64decode(const char* text, int32_t& length, int* error = nullptr);
