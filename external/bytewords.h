// external/bytewords: 16- and 32-bit numbers read from and written to bytes in either order, at
// any alignment. The records components and external routines exchange are little-endian (the
// flag set); the stored tables of the component store may come in either order, and the flag
// says which. Any flag but 0 is little-endian: the first byte is the low-order one; 0 is
// big-endian. Only the two or four bytes named are touched.
#pragma once

#include <cstdint>

inline uint16_t BYTEgetShort(const void* bytes, uint8_t littleEndian)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    return littleEndian ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]);
}

inline void BYTEputShort(void* bytes, uint32_t value, uint8_t littleEndian)
{
    auto* p = static_cast<uint8_t*>(bytes);
    const auto low = uint8_t(value), high = uint8_t(value >> 8);
    p[0] = littleEndian ? low : high;
    p[1] = littleEndian ? high : low;
}

inline uint32_t BYTEgetLong(const void* bytes, uint8_t littleEndian)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(p[littleEndian ? i : 3 - i]) << (8 * i);
    return value;
}

inline void BYTEputLong(void* bytes, uint32_t value, uint8_t littleEndian)
{
    auto* p = static_cast<uint8_t*>(bytes);
    for (int i = 0; i < 4; ++i)
        p[littleEndian ? i : 3 - i] = uint8_t(value >> (8 * i));
}
