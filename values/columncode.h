// Column codes: the byte forms of one value in packed rows, index keys and
// sorted key arrays; snapshots of values kept for later display; and the
// one-line text that viewers show for any value.
//
// Codes 1 to 23 are those of the packed row. Codes 36 to 79 exist only here:
//   36, 37   a date in 2 little-endian bytes: years since 1900 (36) or 1980 (37)
//            in bits 9-15, month in bits 5-8, day in bits 0-4
//   38       a serialised list (read only)
//   39       an IEEE double in memory order (read only)
//   40-59    twelve BCD digits of round(v * 10^(code-40)) + 99999999999
//   60-79    4 big-endian bytes of round(v * 10^(code-60)) + 999999999
// The offset and BCD forms make byte order equal numeric order, so keys
// compare as plain bytes. An optional presence byte comes first: 0 for NULL,
// 1 otherwise.
#pragma once

#include <cstdint>

#include "core/memory.h"

class fldval;

// The fixed size of a code's data (0: variable length) and the value type it reads as.
int FVALcodeSize(int code);
std::int32_t FVALcodeType(int code);

// A value kept for later display: its type, subtype and data bytes.
struct FVALsnapshot {
    std::int32_t type = 20;
    std::int16_t subtype = 255;
    handle data;

    void capture(fldval& value);
};
