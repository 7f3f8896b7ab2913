// The byte-order words: either order at any alignment, never a byte beyond the two or four.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "external/bytewords.h"

namespace {

TEST(ByteWords, ReadInTheOrderTheFlagNames)
{
    const uint8_t bm[] = {66, 77};
    EXPECT_EQ(BYTEgetShort(bm, 1), 19778);
    EXPECT_EQ(BYTEgetShort(bm, 0), 16973);
    // Any flag but 0 is little-endian.
    EXPECT_EQ(BYTEgetShort(bm, 0x80), 19778);
    const uint8_t little[] = {2, 1, 0, 0};
    EXPECT_EQ(BYTEgetLong(little, 1), 258u);
    EXPECT_EQ(BYTEgetLong(little, 0), 0x02010000u);
}

TEST(ByteWords, WrittenAsTheyAreReadAndNothingBeside)
{
    struct putCase {
        uint32_t value;
        uint8_t flag;
        std::array<uint8_t, 4> bytes;
    };
    const putCase longs[] = {
        {258, 0, {0, 0, 1, 2}},
        {258, 1, {2, 1, 0, 0}},
        {0xFFFFFFFFu, 1, {255, 255, 255, 255}},
        {0x80000001u, 0, {0x80, 0, 0, 1}},
    };
    for (const putCase& c : longs) {
        // Written one byte off a word boundary, fenced by bytes that must stay as they are.
        uint8_t buffer[7] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
        BYTEputLong(buffer + 1, c.value, c.flag);
        EXPECT_EQ(buffer[0], 0xAA);
        EXPECT_EQ(buffer[5], 0xAA);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(buffer[1 + i], c.bytes[size_t(i)]) << c.value << " flag " << int(c.flag) << " byte " << i;
        EXPECT_EQ(BYTEgetLong(buffer + 1, c.flag), c.value);
    }
    // Only the low 16 bits of a short's value count.
    uint8_t shortBytes[4] = {0xAA, 0, 0, 0xAA};
    BYTEputShort(shortBytes + 1, 0x12345678u, 1);
    EXPECT_EQ(shortBytes[1], 0x78);
    EXPECT_EQ(shortBytes[2], 0x56);
    EXPECT_EQ(shortBytes[3], 0xAA);
    BYTEputShort(shortBytes + 1, 19778, 0);
    EXPECT_EQ(shortBytes[1], 77);
    EXPECT_EQ(shortBytes[2], 66);
}

TEST(ByteWords, TheOtherOrderReadsTheBytesReversed)
{
    for (uint32_t value : {0u, 1u, 0x1234u, 0xFFFEu, 0x01020304u, 0xDEADBEEFu}) {
        for (uint8_t flag : {uint8_t(0), uint8_t(1)}) {
            uint8_t bytes[4];
            BYTEputLong(bytes, value, flag);
            EXPECT_EQ(BYTEgetLong(bytes, !flag), __builtin_bswap32(value));
            BYTEputShort(bytes, value, flag);
            EXPECT_EQ(BYTEgetShort(bytes, flag), uint16_t(value));
            EXPECT_EQ(BYTEgetShort(bytes, !flag), __builtin_bswap16(uint16_t(value)));
        }
    }
}

}  // namespace
