// JPEG coding: a picture comes back close to what went in, in either row
// order, and damaged or foreign bytes are refused without harm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "os/jpeg.h"
#include "os/png.h"

namespace {

// Makes tightly packed rows of three bytes per pixel. The colours change slowly, since JPEG loses
// detail and sharp edges would come back with larger errors. The sizes used here stay below the 64
// pixels at which a step of 4 would wrap around in a byte.
std::vector<uint8_t> gradient(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> rows(size_t(w) * 3 * h);
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w; x++) {
            uint8_t* p = &rows[(size_t(y) * w + x) * 3];
            p[0] = uint8_t(x * 4), p[1] = uint8_t(y * 4), p[2] = 128;
        }
    return rows;
}

}  // namespace

TEST(Jpeg, PicturesComeBackCloseInEitherRowOrder)
{
    const uint32_t w = 40, h = 24;
    std::vector<uint8_t> rows = gradient(w, h);
    for (bool bottomUp : {false, true}) {
        std::vector<uint8_t> jpeg, back;
        // A negative stride means that the rows are stored bottom up. The pointer still names the
        // start of the buffer, not the last row.
        int32_t stride = bottomUp ? -int32_t(w * 3) : int32_t(w * 3);
        ASSERT_EQ(os::jpegEncode(w, h, rows.data(), stride, 95, jpeg), os::PngOk);
        uint32_t bw = 0, bh = 0;
        ASSERT_EQ(os::jpegDecode(jpeg.data(), jpeg.size(), bw, bh, back), os::PngOk);
        ASSERT_EQ(bw, w);
        ASSERT_EQ(bh, h);
        int worst = 0;
        for (uint32_t y = 0; y < h; y++)
            for (size_t i = 0; i < w * 3; i++) {
                // Decoded rows run from the top. For bottom-up input, decoded row 0 is compared
                // with source row 23, which starts at byte 23 * 120 = 2760.
                size_t from = (bottomUp ? size_t(h - 1 - y) : y) * w * 3 + i;
                worst = std::max(worst, std::abs(int(back[size_t(y) * w * 3 + i]) - int(rows[from])));
            }
        EXPECT_LE(worst, 12) << bottomUp;
        if (bottomUp) {
            EXPECT_NE(back[1], rows[1]);  // the first decoded row is the image's top
        }
    }
}

TEST(Jpeg, DamagedAndForeignBytesAreRefused)
{
    std::vector<uint8_t> rows = gradient(16, 16), jpeg, back;
    ASSERT_EQ(os::jpegEncode(16, 16, rows.data(), 48, 75, jpeg), os::PngOk);
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + 20);
    EXPECT_NE(os::jpegDecode(cut.data(), cut.size(), w, h, back), os::PngOk);
    // A failed decode leaves the size at zero.
    EXPECT_EQ(w, 0u);
    const uint8_t png[] = {0x89, 'P', 'N', 'G'};
    EXPECT_EQ(os::jpegDecode(png, sizeof png, w, h, back), os::PngNotPng);
    EXPECT_EQ(os::jpegEncode(0, 16, rows.data(), 48, 75, jpeg), os::PngBadArgs);
    // A row of 16 pixels needs 48 bytes, so a stride of 20 would make rows overlap and is refused.
    EXPECT_EQ(os::jpegEncode(16, 16, rows.data(), 20, 75, jpeg), os::PngBadArgs);
}
