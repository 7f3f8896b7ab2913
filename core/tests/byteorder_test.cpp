/*
 * Checks the byte-order helpers by looking at the single bytes they write. It covers big-endian
 * 16-bit and 32-bit fields, native copies and doubles at odd offsets, and record addresses that
 * pack segment, offset and block into four bytes in either order. Each record address goes full
 * circle: joined into bytes, read back from bytes and from a 32-bit word, then written out again.
 */
#include "core/byteorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// With at running from 0 to 3, the short and the long behind it each meet all four alignments
// modulo 4.
TEST(ByteOrder, BigEndianFieldsAtAnyAlignment)
{
    unsigned char buf[16] = {};
    for (int at = 0; at < 4; ++at) {
        std::memset(buf, 0, sizeof buf);
        buf[at] = 0x12, buf[at + 1] = 0x34;
        EXPECT_EQ(BYTEgetShortBE(buf + at), 0x1234) << at;
        BYTEputLongBE(0xA1B2C3D4, buf + at + 3);
        EXPECT_EQ(Bytes(buf + at + 3, buf + at + 7), (Bytes{0xA1, 0xB2, 0xC3, 0xD4}));
        EXPECT_EQ(BYTEgetLongBE(buf + at + 3), 0xA1B2C3D4u);
    }
    unsigned char s[2];
    BYTEputShortBE(0xBEEF, s);
    EXPECT_EQ(Bytes(s, s + 2), (Bytes{0xBE, 0xEF}));
    BYTEputShortBE3(s, 0x0102);
    EXPECT_EQ(Bytes(s, s + 2), (Bytes{0x01, 0x02}));
    BYTEputShortBE4(s, 0xFFFE);
    EXPECT_EQ(Bytes(s, s + 2), (Bytes{0xFF, 0xFE}));
    unsigned char l[4];
    BYTEputLongBE2(l, 7);
    EXPECT_EQ(Bytes(l, l + 4), (Bytes{0, 0, 0, 7}));
}

// The double fills bytes 1 to 8 and the four copied bytes 9 to 12. The two-byte copy overwrites
// byte 1, so the double has to be read back first.
TEST(ByteOrder, NativeCopiesAndDoubles)
{
    unsigned char buf[13] = {};
    BYTEputDouble(-2.5, buf + 1);
    EXPECT_EQ(BYTEgetDouble(buf + 1), -2.5);
    const unsigned char src[4] = {1, 2, 3, 4};
    BYTEcopy4(src, buf + 9);
    BYTEcopy2(src, buf);
    EXPECT_EQ(Bytes(buf + 9, buf + 13), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(Bytes(buf, buf + 2), (Bytes{1, 2}));
}

// The fields take 4 bits for the segment, 9 for the offset and 19 for the block. The low 16 block
// bits come first; for 3, 500, 0x11170 the other half is 0xFA13 big-endian (offset, high block
// bits, segment) and 0x27F4 little-endian (high block bits, segment, offset).
struct AddrCase {
    bool bigEndian;
    unsigned segment, offset;
    uint32_t block;
    Bytes packed;
};

TEST(ByteOrder, RecordAddressesPackAndUnpack)
{
    const AddrCase cases[] = {
        {true, 3, 500, 0x11170, {0x11, 0x70, 0xFA, 0x13}},
        {false, 3, 500, 0x11170, {0x70, 0x11, 0xF4, 0x27}},
        {true, 15, 511, 0x7FFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
        {false, 15, 511, 0x7FFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
        {true, 1, 1, 2, {0x00, 0x02, 0x00, 0x81}},
        {false, 1, 1, 2, {0x02, 0x00, 0x01, 0x02}},
        {true, 0, 0, 0, {0, 0, 0, 0}},
    };
    for (const AddrCase& c : cases) {
        unsigned char packed[4];
        BYTEjoinRecAddr(c.bigEndian, c.segment, c.offset, c.block, packed);
        EXPECT_EQ(Bytes(packed, packed + 4), c.packed) << c.bigEndian << " " << c.offset;

        qrecAddr a{};
        BYTEgetRecAddr(c.bigEndian, c.packed.data(), a);
        EXPECT_EQ(a.segment, c.segment);
        EXPECT_EQ(a.offset, c.offset);
        EXPECT_EQ(a.block, c.block);

        uint32_t word;
        // The word must hold the bytes in memory order, which memcpy gives without any alignment
        // demand on the vector's data.
        std::memcpy(&word, c.packed.data(), 4);
        qrecAddr b{};
        BYTEsplitRecAddr(c.bigEndian, word, b);
        EXPECT_EQ(b.segment, a.segment);
        EXPECT_EQ(b.offset, a.offset);
        EXPECT_EQ(b.block, a.block);

        unsigned char again[4] = {};
        void* target = again;
        BYTEputRecAddr(c.bigEndian, a, &target);
        EXPECT_EQ(Bytes(again, again + 4), c.packed);
        // BYTEputRecAddr gets the address of the pointer but must not advance it.
        EXPECT_EQ(target, static_cast<void*>(again));
    }
}

// Excess high bits must be dropped, not spill into a neighbour: 0x13 keeps 4 bits and becomes 3,
// 0x3F4 keeps 9 and becomes 0x1F4, 0xF91170 keeps 19 and becomes 0x11170.
TEST(ByteOrder, WideFieldsAreCutToTheirSlots)
{
    unsigned char wide[4], exact[4];
    for (bool be : {true, false}) {
        BYTEjoinRecAddr(be, 0x13, 0x3F4, 0xF91170, wide);
        BYTEjoinRecAddr(be, 0x3, 0x1F4, 0x11170, exact);
        EXPECT_EQ(Bytes(wide, wide + 4), Bytes(exact, exact + 4)) << be;
    }
}

}  // namespace
