// Block and record addresses of native data files.
//
// A data file is up to 15 segment files of 512-byte blocks. An address names a segment (1 to
// 15; 0 means no address), a block within it (19 bits) and an index within the block (9 bits:
// a record slot, a lock byte, or 511 for a child pointer in an index entry). On disk it takes
// four bytes in one of two layouts, chosen for the whole file by header byte 1:
//   mode 1 (byte 1 not 0): block bits 0-15 big-endian, then big-endian index << 7 | block bits
//          16-18 << 4 | segment;
//   mode 0 (byte 1 = 0):   block bits 0-15 little-endian, then little-endian block bits 16-18 << 13
//          | segment << 9 | index.
// Four zero bytes are no address in both modes.
#pragma once

#include <cstdint>

#include "core/byteorder.h"

inline constexpr int DMblockSize = 512;
inline constexpr uint32_t DMmaxSegmentBlocks = 0x80000;  // 256 MiB per segment
inline constexpr int DMmaxSegments = 15;

struct dmblockaddr {
    uint16_t segment = 0;  // 0: no address
    uint16_t index = 0;    // 0 to 511
    uint32_t block = 0;    // 19 bits

    bool isSet() const { return segment != 0; }
    bool operator==(const dmblockaddr&) const = default;
    // The same block, index 0.
    dmblockaddr blockOnly() const { return dmblockaddr{segment, 0, block}; }
};

// mode1 is the file's address mode (header byte 1 not 0).
inline dmblockaddr DMdecodeAddress(bool mode1, const unsigned char* bytes)
{
    qrecAddr a{};
    BYTEgetRecAddr(mode1, bytes, a);
    return dmblockaddr{a.segment, a.offset, a.block};
}
void DMencodeAddress(bool mode1, const dmblockaddr& address, unsigned char* out);
