// external/extcodetypes: the plain data external routines exchange with the host (doubles, texts
// with a count or a zero, date and time words, memory blocks), converted from and to values, and
// the field type codes that field descriptions report.
//
// Texts cross in the OS character set. A routine's longest is the most characters it has room
// for beside the count or the ending zero; a longest of 0 or less gets no text at all (the host
// never writes into a routine's buffer without a bound). Bitmap and metafile handles (types 9,
// 13 and 14) do not exist on this platform: they read as no picture and are written as 0.
#pragma once

#include <cstdint>
#include <cstring>

class fldval;

// The little-endian words of the records routines and the host exchange.
inline void EXTCODEput16(void* at, int16_t v)
{
    const uint8_t b[2] = {uint8_t(v), uint8_t(uint16_t(v) >> 8)};
    std::memcpy(at, b, 2);
}
inline void EXTCODEput32(void* at, int32_t v)
{
    const uint32_t u = uint32_t(v);
    const uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    std::memcpy(at, b, 4);
}
inline int16_t EXTCODEget16(const void* at)
{
    const auto* b = static_cast<const uint8_t*>(at);
    return int16_t(uint16_t(b[0] | b[1] << 8));
}
inline int32_t EXTCODEget32(const void* at)
{
    const auto* b = static_cast<const uint8_t*>(at);
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// A memory block of types 8, 10, 12 and 15: malloc'd, a 32-bit length, the data, one byte more.
void* EXTCODEnewBlock(const void* bytes, int32_t count, void* reuse);
int32_t EXTCODEblockLength(const void* block);
const uint8_t* EXTCODEblockData(const void* block);

// The value as external data of the type at out.
void EXTCODEvalueToData(fldval& value, int type, int32_t longest, void* out);
// The external data at in as a value (a null in gives an empty value).
void EXTCODEdataToValue(fldval& value, int type, const void* in);
// The field type code and flags of a value type and subtype.
void EXTCODEfieldType(int32_t& type, int32_t& subtype);
