// Pixmaps: their block, rows and colour tables, and drawing them at their size or stretched.
#include <gtest/gtest.h>

#include <memory>

#include "guilib/gdi.h"
#include "guilib/pixmaps.h"
#include "os/bitmap.h"
#include "os/color.h"

using namespace klpw;

// Each accepted size is checked against the whole memory layout: a 40-byte header, 4 bytes per
// colour entry, then the rows, with the top row found by arithmetic from the block's start.
TEST(Pixmaps, DepthsSizesAndTheirBlocks)
{
    struct Case {
        std::int32_t width, height, bits;
        std::int32_t bitsMade, colours;  // 0 bits: refused
        std::int32_t rowBytes;
    };
    // Rows are padded to a multiple of 4 bytes: 9 pixels at 4 bits need 5 bytes and take 8. A
    // request for 2 bits is raised to 4, while 16 bits, a zero width and a negative height are
    // refused.
    const Case cases[] = {
        {9, 3, 1, 1, 2, 4},     {9, 3, 2, 4, 16, 8},   {5, 2, 4, 4, 16, 4},  {5, 2, 8, 8, 256, 8},
        {5, 2, 24, 24, 0, 16},  {3, 1, 32, 32, 0, 12}, {5, 2, 16, 0, 0, 0},  {0, 2, 8, 0, 0, 0},
        {5, -1, 8, 0, 0, 0},
    };
    for (const Case& c : cases) {
        HPIXMAP p = GDIcreateHPIXMAP(c.width, c.height, c.bits, false);
        if (!c.bitsMade) {
            EXPECT_EQ(p, nullptr) << c.bits;
            continue;
        }
        ASSERT_NE(p, nullptr) << c.bits;
        HPIXMAPinfo info;
        GDIgetHPIXMAPinfo(p, &info);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.bits, c.bitsMade);
        EXPECT_EQ(info.colours, c.colours);
        std::size_t length = 0;
        const std::uint8_t* block = GDI_pixmapBytes(p, &length);
        EXPECT_EQ(block[0], 40);  // the header's own size, little-endian
        EXPECT_EQ(block[14], c.bitsMade);
        EXPECT_EQ(block[20] | block[21] << 8, c.rowBytes * c.height) << "image size";
        // The block is one byte per row longer than its image size: 9 x 3 at 1 bit gives 40 + 8 +
        // 3 * (4 + 1) = 63.
        EXPECT_EQ(length, std::size_t(40 + 4 * c.colours + c.height * (c.rowBytes + 1)));
        // The top row is the last in memory.
        std::uint8_t* top = GDIlockHPIXMAP(p);
        EXPECT_EQ(top, block + 40 + 4 * c.colours + (c.height - 1) * c.rowBytes) << c.bits;
        GDIunlockHPIXMAP(p);
        GDIdeleteHPIXMAP(p);
    }
    // A null pixmap must be tolerated, here even with no record to fill.
    GDIgetHPIXMAPinfo(nullptr, nullptr);
    EXPECT_EQ(GDIlockHPIXMAP(nullptr), nullptr);
}

TEST(Pixmaps, ColourEntriesAreCutToTheTable)
{
    HPIXMAP p = GDIcreateHPIXMAP(4, 4, 8, false);
    qColorEntry in[10];
    for (int i = 0; i < 10; ++i)
        in[i] = qColorEntry{std::uint8_t(i), std::uint8_t(2 * i), std::uint8_t(3 * i), 0};
    // An 8-bit table ends at entry 255, so from 250 only 6 of the 10 entries fit. The return value
    // is the number stored, not the number asked for.
    EXPECT_EQ(GDIsetColorEntries(p, 250, 10, in), 6);
    EXPECT_EQ(GDIsetColorEntries(p, 256, 1, in), 0);
    EXPECT_EQ(GDIsetColorEntries(p, 0, 0, in), 0);
    qColorEntry out[10] = {};
    // Entries 252 to 255 came from in[2] to in[5], hence blue 2 and red 3 * 2 in out[0], and green
    // 2 * 5 in out[3].
    EXPECT_EQ(GDIgetColorEntries(p, 252, 10, out), 4);
    EXPECT_EQ(out[0].blue, 2);
    EXPECT_EQ(out[0].red, 6);
    EXPECT_EQ(out[3].green, 10);
    GDIdeleteHPIXMAP(p);

    // The fill flag gives a table running from black to white.
    p = GDIcreateHPIXMAP(4, 4, 1, true);
    EXPECT_EQ(GDIgetColorEntries(p, 0, 2, out), 2);
    EXPECT_EQ(out[0].red, 0);
    EXPECT_EQ(out[1].red, 255);
    GDIdeleteHPIXMAP(p);
}

TEST(Pixmaps, DrawnUprightAtTheirSizeOrStretched)
{
    int module = 0;
    GDI_init(nullptr, &module, 0, nullptr);
    auto dc = os::Dc::memory();
    os::Handle bmp = os::createBitmap(20, 20, 32);
    dc->selectObject(bmp);
    auto at = [&](std::int32_t x, std::int32_t y) { return os::toColor(os::bitmapSurface(bmp)->get(x, y)); };
    // Wiping the canvas before each drawing keeps pixels of the previous one from satisfying the
    // next checks.
    auto clear = [&] { dc->fillRect(os::Rect{0, 0, 20, 20}, os::stockObject(os::StockWhiteBrush)); };

    // A 2 x 2 picture of 24 bits: red at the top left, the rest blue.
    HPIXMAP p = GDIcreateHPIXMAP(2, 2, 24, false);
    std::uint8_t* top = GDIlockHPIXMAP(p);
    // Two pixels of 3 bytes are padded to 8, and the row below the top one lies 8 bytes earlier in
    // memory.
    const std::int32_t row = 8;
    for (std::uint8_t* r : {top, top - row})
        for (int x = 0; x < 2; ++x)
            r[3 * x] = 255, r[3 * x + 1] = 0, r[3 * x + 2] = 0;
    top[0] = 0, top[2] = 255;
    GDIunlockHPIXMAP(p);
    const os::Color red = os::rgb(255, 0, 0), blue = os::rgb(0, 0, 255), white = os::rgb(255, 255, 255);

    clear();
    // The corners are inclusive, so this is 12 x 12. Stretched, each source pixel covers 6 x 6 and
    // red ends at 9; unstretched, only 4..5 is painted.
    qrect dest{4, 4, 15, 15};
    GDIdrawHPIXMAP(dc.get(), p, nullptr, &dest, false);
    EXPECT_EQ(at(4, 4), red);
    EXPECT_EQ(at(5, 4), blue);
    EXPECT_EQ(at(4, 5), blue);
    EXPECT_EQ(at(6, 6), white) << "at its own size";

    clear();
    GDIdrawHPIXMAP(dc.get(), p, nullptr, &dest, true);
    EXPECT_EQ(at(9, 9), red);
    EXPECT_EQ(at(10, 9), blue);
    EXPECT_EQ(at(15, 15), blue);

    // A part of it: the lower right pixel.
    clear();
    qrect part{1, 1, 1, 1};
    GDIdrawHPIXMAP(dc.get(), p, &part, &dest, false);
    // Blue here shows that the part was honoured, as the whole picture would put its red pixel at
    // this spot.
    EXPECT_EQ(at(4, 4), blue);
    EXPECT_EQ(at(5, 4), white);
    GDIdeleteHPIXMAP(p);

    // One bit per pixel through its colour table.
    p = GDIcreateHPIXMAP(8, 1, 1, false);
    const qColorEntry bw[2] = {{255, 255, 255, 0}, {0, 0, 0, 0}};
    GDIsetColorEntries(p, 0, 2, bw);
    // 0x81 sets the first and last of the 8 pixels, which take entry 1, black; the clear bits take
    // entry 0, white.
    GDIlockHPIXMAP(p)[0] = 0x81;
    clear();
    qrect line{0, 0, 7, 0};
    GDIdrawHPIXMAP(dc.get(), p, nullptr, &line, false);
    EXPECT_EQ(at(0, 0), os::rgb(0, 0, 0));
    EXPECT_EQ(at(1, 0), white);
    EXPECT_EQ(at(7, 0), os::rgb(0, 0, 0));
    GDIdeleteHPIXMAP(p);

    // The context goes first because the bitmap is still selected into it.
    dc.reset();
    os::deleteObject(bmp);
    GDI_term();
}
