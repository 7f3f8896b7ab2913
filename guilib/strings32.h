// guilib/strings32: the ZV string functions for zero-terminated texts of 32-bit characters,
// exported under plain names. Lengths and counts are characters; comparisons take characters as
// unsigned numbers. The byte functions (ZVmemmove, ZVmemset, ZVmemcmp, ZVmemchr) are the main
// program's own, shared by both builds (core/memory.h).
#pragma once

#include <cstdint>

extern "C" {

std::int32_t ZVstrlen(const std::uint32_t* s);
std::uint32_t* ZVstrcpy(std::uint32_t* target, const std::uint32_t* source);
std::uint32_t* ZVstrncpy(std::uint32_t* target, const std::uint32_t* source, std::int32_t n);
std::uint32_t* ZVstrcat(std::uint32_t* target, const std::uint32_t* source);
std::uint32_t* ZVstrncat(std::uint32_t* target, const std::uint32_t* source, std::int32_t n);
bool ZVstrequal(const std::uint32_t* a, const std::uint32_t* b);
const std::uint32_t* ZVstrstr(const std::uint32_t* haystack, const std::uint32_t* needle);
const std::uint32_t* ZVstrchr(const std::uint32_t* s, std::uint32_t c);
const std::uint32_t* ZVstrrchr(const std::uint32_t* s, std::uint32_t c);
std::int32_t ZVstrcspn(const std::uint32_t* s, const std::uint32_t* set);
std::int32_t ZVstrspn(const std::uint32_t* s, const std::uint32_t* set);
const std::uint32_t* ZVstrpbrk(const std::uint32_t* s, const std::uint32_t* set);
int ZVstrcmp(const std::uint32_t* a, const std::uint32_t* b);
int ZVstrncmp(const std::uint32_t* a, const std::uint32_t* b, std::int32_t n);
// Splits a text into tokens at the delimiters, overwriting each delimiter that ends a token with
// 0; a null text goes on with the text of the last call on this thread.
std::uint32_t* ZVstrtok(std::uint32_t* s, const std::uint32_t* delimiters);
std::uint32_t* ZVlongToString(std::uint32_t* out, std::int32_t value);
// Base 0 reads a leading 0x as hexadecimal and a leading 0 as octal; bases 2 to 36 parse,
// any other gives 0. No overflow test.
std::int32_t ZVstrtoul(const std::uint32_t* s, const std::uint32_t** end, int base);

}
