// Colour pictures changed in place: rows packed and unpacked, and the five
// placeholder colours of the colour table recoloured with system colours.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/colpix.h"
#include "platform/gdicolours.h"
#include "platform/gdipixmap.h"
#include "platform/sharedpict.h"
#include "platform/tests/gdi_fixture.h"

using gditest::Gdi;

namespace {

// Builds small 8-bit pictures as shared blocks and checks their raw bytes after the COLPIX
// functions have worked on them. The fields are big-endian and read through be16 and be32; the
// picture data start at byte 16 and the colour table at byte 56, followed by the pixels. Unpacking
// and packing change the pixels, their byte count and the packed flag together, while recolouring
// changes table entries alone. A call that returns false must leave the block as it was.
uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
// The cast comes before the shift because a uint16_t would be promoted to a signed int, and a high
// half of 0x8000 or more would run into the sign bit.
uint32_t be32(const uint8_t* p) { return uint32_t(be16(p)) << 16 | be16(p + 2); }

// A w x h 8-bit kind 5 picture whose pixels come from fill(x, y).
template <class Fill>
handle picture(int32_t w, int32_t h, Fill fill)
{
    HPIXMAP pix = GDIcreateHPIXMAP(w, h, 8, 1);
    uint8_t* top = GDIlockHPIXMAP(pix);
    // The locked pointer addresses the top row and later rows lie at lower addresses, so row y
    // starts y strides before it.
    size_t stride = size_t(GDIdibStride(w, 8));
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            (top - ptrdiff_t(y) * ptrdiff_t(stride))[x] = fill(x, y);
    handle out;
    EXPECT_TRUE(GDIpixmapToColorShared(pix, out, 0));
    GDIdeleteHPIXMAP(pix);
    return out;
}

uint16_t packedFlag(const handle& h) { return be16(h.data() + 16 + 28); }
uint32_t pixelBytes(const handle& h) { return be32(h.data() + 16 + 24); }

}  // namespace

TEST_F(Gdi, ColourPicturesUnpackAndPackAgainInPlace)
{
    // Two runs of 20 equal pixels per row pack well, so the picture arrives already packed.
    handle pict = picture(40, 10, [](int32_t x, int32_t) { return uint8_t(x < 20 ? 3 : 7); });
    ASSERT_EQ(packedFlag(pict), 1);
    std::vector<uint8_t> packed(pict.data(), pict.data() + pict.length());
    EXPECT_FALSE(COLPIXpack(pict));  // already packed

    ASSERT_TRUE(COLPIXunpack(pict));
    EXPECT_EQ(packedFlag(pict), 0);
    EXPECT_EQ(pixelBytes(pict), 40u * 10u);
    // 56 bytes of header, 8 of table head, 256 entries of 8 bytes and 400 pixels make 2512; a
    // width of 40 needs no row padding.
    EXPECT_EQ(pict.length(), int32_t(56 + 8 + 8 * 256 + 400));
    EXPECT_FALSE(COLPIXunpack(pict));  // no longer packed

    ASSERT_TRUE(COLPIXpack(pict));
    // Packing again must give the same bytes and the same length as the first packing, not merely
    // the same picture.
    EXPECT_EQ(std::vector<uint8_t>(pict.data(), pict.data() + pict.length()), packed);

    // Rows that do not shrink stay unpacked, flag 0.
    handle noisy = picture(16, 4, [](int32_t x, int32_t y) { return uint8_t(x * 16 + y * 5 + 1); });
    // Neighbouring pixels in a row differ by 16, so there are no runs to shorten.
    EXPECT_EQ(packedFlag(noisy), 0);
    EXPECT_FALSE(COLPIXpack(noisy));
    EXPECT_EQ(packedFlag(noisy), 0);
}

TEST_F(Gdi, DamagedColourPicturesAreLeftAsTheyAre)
{
    handle pict = picture(40, 10, [](int32_t, int32_t) { return uint8_t(1); });
    std::vector<uint8_t> before(pict.data(), pict.data() + pict.length());
    struct Damage {
        const char* name;
        size_t at;
        uint8_t value;
    };
    // Each offset hits one byte of a big-endian field. The row count goes from 10 to 11, and 0x7F
    // in the third byte of the pixel count makes it at least 32512, far more than the block holds.
    const Damage damages[] = {
        {"more rows than the packed data holds", 16 + 11, 11},
        {"a pixel count beyond the block", 16 + 26, 0x7F},
        {"another kind", 1, 4},
    };
    for (const auto& d : damages) {
        // Every case starts from a new copy of the intact bytes, so one damage does not carry over
        // into the next.
        handle h;
        h.setSize(int32_t(before.size()));
        std::memcpy(h.data(), before.data(), before.size());
        h.setLength(int32_t(before.size()));
        h.data()[d.at] = d.value;
        std::vector<uint8_t> damaged(h.data(), h.data() + h.length());
        EXPECT_FALSE(COLPIXunpack(h)) << d.name;
        EXPECT_EQ(std::vector<uint8_t>(h.data(), h.data() + h.length()), damaged) << d.name;
    }
}

TEST_F(Gdi, PlaceholderColoursBecomeSystemColours)
{
    handle pict = picture(4, 4, [](int32_t, int32_t) { return uint8_t(0); });
    uint8_t* table = pict.data() + 56;
    // Writes the three 16-bit components high byte first and leaves the first two bytes of the
    // 8-byte entry alone.
    auto setEntry = [&](int i, uint16_t r, uint16_t g, uint16_t b) {
        uint8_t* e = table + 8 + 8 * i;
        e[2] = uint8_t(r >> 8), e[3] = uint8_t(r);
        e[4] = uint8_t(g >> 8), e[5] = uint8_t(g);
        e[6] = uint8_t(b >> 8), e[7] = uint8_t(b);
    };
    struct Case {
        int entry;
        uint16_t r, g, b;
        uint16_t systemColour;
    };
    const Case cases[] = {
        {1, 0xFFFF, 0x0000, 0xCCCC, 51}, {2, 0xCCCC, 0x3333, 0x6666, 52}, {3, 0x9999, 0x6666, 0x0000, 53},
        {255, 0x6666, 0x6666, 0xCCCC, 5}, {7, 0x3333, 0x9999, 0x6666, 8},
    };
    for (const auto& c : cases)
        setEntry(c.entry, c.r, c.g, c.b);
    setEntry(0, 0xFFFF, 0x0000, 0xCCCC);  // entry 0 is never recoloured
    ASSERT_TRUE(COLPIXapplySystemColours(pict));
    for (const auto& c : cases) {
        uint32_t colour = GDIgetRealColor(GDIcolourNumber(c.systemColour)) & 0xFFFFFF;
        // White is never written as such: it is replaced by 0xEEEEEE, and the expected value has
        // to follow that rule.
        if (colour == 0xFFFFFF)
            colour = 0xEEEEEE;
        const uint8_t* e = table + 8 + 8 * c.entry;
        // Multiplying by 257 repeats the byte in both halves of the 16-bit component, so 0xEE
        // becomes 0xEEEE. Red comes from the low byte of the colour.
        EXPECT_EQ(be16(e + 2), (colour & 0xFF) * 257) << c.entry;
        EXPECT_EQ(be16(e + 4), (colour >> 8 & 0xFF) * 257) << c.entry;
        EXPECT_EQ(be16(e + 6), (colour >> 16 & 0xFF) * 257) << c.entry;
    }
    EXPECT_EQ(be16(table + 8 + 2), 0xFFFF);
    EXPECT_EQ(be16(table + 8 + 6), 0xCCCC);
    // System colour 5 (the window colour) is white here: it becomes 238.
    EXPECT_EQ(be16(table + 8 + 8 * 255 + 2), 0xEEEE);

    // A picture without a colour table is examined and left unchanged; short blocks and other kinds are not.
    handle noTable = picture(4, 4, [](int32_t, int32_t) { return uint8_t(0); });
    noTable.data()[16 + 22] = 0;
    noTable.data()[16 + 23] = 0;
    std::vector<uint8_t> before(noTable.data(), noTable.data() + noTable.length());
    // True means that the picture was examined, not that an entry changed.
    EXPECT_TRUE(COLPIXapplySystemColours(noTable));
    EXPECT_EQ(std::vector<uint8_t>(noTable.data(), noTable.data() + noTable.length()), before);
    // One byte less than the 56 of the header and the 8 of the table head, the shortest length
    // that could hold both.
    noTable.setLength(63);
    EXPECT_FALSE(COLPIXapplySystemColours(noTable));
    handle empty;
    EXPECT_FALSE(COLPIXapplySystemColours(empty));
}
