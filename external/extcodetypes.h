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

#include "external/bytewords.h"

class fldval;

// The little-endian words of the records routines and the host exchange.
inline void EXTCODEput16(void* at, int16_t v) { BYTEputShort(at, uint16_t(v), 1); }
inline void EXTCODEput32(void* at, int32_t v) { BYTEputLong(at, uint32_t(v), 1); }
inline int16_t EXTCODEget16(const void* at) { return int16_t(BYTEgetShort(at, 1)); }
inline int32_t EXTCODEget32(const void* at) { return int32_t(BYTEgetLong(at, 1)); }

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
