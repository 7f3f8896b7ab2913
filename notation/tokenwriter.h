// Writing stored notation: the tokens of one path step.
//
// A token is a head byte (the kind when it is below 8, else 2 followed by a kind byte; the length
// code shifted left by 3; 0x40 for a step the user did not write, 0x80 for a step written by its
// value), the length when the code says so, then the data. Length code: the length itself up to
// 4; 5 with one length byte up to 255; 6 with a two-byte big-endian length up to 65534. A path is
// a group: the bytes 126, 0 and the item count, then its items' tokens, first step first.
#pragma once

#include <cstdint>

inline constexpr uint8_t NOTgroupHead = 126;
inline constexpr int32_t NOTmaxTokenData = 65534;
// A token too long to be written into a value.
inline constexpr int NOTerrTokenTooLong = 25266;

class fldval;

// Appends one token at buffer + used and adds its size to used; with no buffer only used grows.
// False, used unchanged, when the data is too long or the token would pass capacity.
bool NOTputToken(int32_t capacity, uint8_t* buffer, int32_t& used, int kind, const void* data, int32_t length,
                 bool implicit, bool byValue);
// The same with an integer as data, stored big-endian in 1 byte (up to 255), 2 (up to 65535) or 4.
bool NOTputIdToken(int32_t capacity, uint8_t* buffer, int32_t& used, int kind, uint32_t value, bool implicit,
                   bool byValue);

// Appends one token to the bytes of a character value (the value becomes one when it is not). 0, or
// 25266 when the data is too long.
int NOTappendToken(int kind, bool implicit, bool byValue, const void* data, int32_t length, fldval& out);
