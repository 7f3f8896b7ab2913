// Byte order: every access goes byte by byte or through memcpy, so no
// alignment is assumed and the host's own order never leaks into a format.
#include "core/byteorder.h"

#include <cstring>

namespace {

const unsigned char* in(const void* p) { return static_cast<const unsigned char*>(p); }
unsigned char* out(void* p) { return static_cast<unsigned char*>(p); }

void putLE16(uint16_t v, unsigned char* p)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

}  // namespace

void BYTEputShortBE3(void* target, uint16_t value) { BYTEputShortBE(value, target); }
void BYTEputShortBE4(void* target, uint16_t value) { BYTEputShortBE(value, target); }
void BYTEputLongBE2(void* target, uint32_t value) { BYTEputLongBE(value, target); }

void BYTEcopy2(const void* source, void* target) { std::memmove(target, source, 2); }
void BYTEcopy4(const void* source, void* target) { std::memmove(target, source, 4); }

double BYTEgetDouble(const void* source)
{
    double d;
    std::memcpy(&d, source, sizeof d);
    return d;
}
void BYTEputDouble(double value, void* target) { std::memcpy(target, &value, sizeof value); }

void BYTEjoinRecAddr(bool bigEndian, unsigned segment, unsigned offset, uint32_t block, void* packed)
{
    unsigned char* p = out(packed);
    segment &= 0xF;
    offset &= 0x1FF;
    const unsigned high = block >> 16 & 7;
    const auto low = static_cast<uint16_t>(block);
    if (bigEndian) {
        BYTEputShortBE(low, p);
        BYTEputShortBE(static_cast<uint16_t>(offset << 7 | high << 4 | segment), p + 2);
    } else {
        putLE16(low, p);
        putLE16(static_cast<uint16_t>(high << 13 | segment << 9 | offset), p + 2);
    }
}

void BYTEputRecAddr(bool bigEndian, const qrecAddr& address, void* const* target)
{
    BYTEjoinRecAddr(bigEndian, address.segment, address.offset, address.block, *target);
}

void BYTEsplitRecAddr(bool bigEndian, uint32_t packed, qrecAddr& address)
{
    unsigned char bytes[4];
    std::memcpy(bytes, &packed, 4);
    BYTEgetRecAddr(bigEndian, bytes, address);
}
