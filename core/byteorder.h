// Byte-level access to the fields of stored formats, which are big-endian
// (data file blocks and keys, class records, method lines, web client frames,
// remote data file requests), at any alignment; and the 4-byte packed form of
// a data file record address in the two layouts data files use.
//
// Packed record address (segment 4 bits, offset 9 bits, block 19 bits):
//   big-endian layout:    block bits 0-15 high byte first, then a word high
//                         byte first: offset << 7 | block bits 16-18 << 4 | segment
//   little-endian layout: block bits 0-15 low byte first, then a word low byte
//                         first: block bits 16-18 << 13 | segment << 9 | offset
// Fields wider than their slot are cut to their low bits.
#pragma once

#include <cstdint>

// Inline: the packed rows and keys read and write them for every cell.
inline uint16_t BYTEgetShortBE(const void* source)
{
    const unsigned char* p = static_cast<const unsigned char*>(source);
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
inline uint32_t BYTEgetLongBE(const void* source)
{
    const unsigned char* p = static_cast<const unsigned char*>(source);
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
inline void BYTEputShortBE(uint16_t value, void* target)
{
    unsigned char* p = static_cast<unsigned char*>(target);
    p[0] = static_cast<unsigned char>(value >> 8);
    p[1] = static_cast<unsigned char>(value);
}
inline void BYTEputLongBE(uint32_t value, void* target)
{
    unsigned char* p = static_cast<unsigned char*>(target);
    p[0] = static_cast<unsigned char>(value >> 24);
    p[1] = static_cast<unsigned char>(value >> 16);
    p[2] = static_cast<unsigned char>(value >> 8);
    p[3] = static_cast<unsigned char>(value);
}
void BYTEputShortBE3(void* target, uint16_t value);
void BYTEputShortBE4(void* target, uint16_t value);
void BYTEputLongBE2(void* target, uint32_t value);

// Copy 2 or 4 bytes unchanged (native order) between unaligned places.
void BYTEcopy2(const void* source, void* target);
void BYTEcopy4(const void* source, void* target);
// An 8-byte IEEE double from or to unaligned memory, native order.
double BYTEgetDouble(const void* source);
void BYTEputDouble(double value, void* target);

// An unpacked record address; a data file's block address in memory.
struct qrecAddr {
    uint16_t segment;  // 0 means no address
    uint16_t offset;   // place inside the 512-byte block, 0 to 511
    uint32_t block;
};

// bigEndian is the data file's layout flag. Inline: index walks read an address per entry.
inline void BYTEgetRecAddr(bool bigEndian, const void* packed, qrecAddr& address)
{
    const unsigned char* p = static_cast<const unsigned char*>(packed);
    if (bigEndian) {
        const uint16_t word = BYTEgetShortBE(p + 2);
        address.segment = word & 0xF;
        address.offset = word >> 7;
        address.block = uint32_t{BYTEgetShortBE(p)} | uint32_t(word >> 4 & 7) << 16;
    } else {
        const auto word = static_cast<uint16_t>(p[2] | p[3] << 8);
        address.segment = word >> 9 & 0xF;
        address.offset = word & 0x1FF;
        address.block = uint32_t{static_cast<uint16_t>(p[0] | p[1] << 8)} | uint32_t(word >> 13) << 16;
    }
}
// Writes the 4 bytes at *target; the pointer itself is left as it is.
void BYTEputRecAddr(bool bigEndian, const qrecAddr& address, void* const* target);
// As BYTEgetRecAddr, from the 4 packed bytes already loaded as one native word.
void BYTEsplitRecAddr(bool bigEndian, uint32_t packed, qrecAddr& address);
void BYTEjoinRecAddr(bool bigEndian, unsigned segment, unsigned offset, uint32_t block, void* packed);
