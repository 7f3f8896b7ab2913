// Pixmaps and palettes: the block a pixmap is made of, its colour table, the
// two-tone mask drawings, bitmaps read into pixmaps and back, the reduction
// to the standard palette and the palette entry flags.
#include <gtest/gtest.h>

#include <cstring>

#include "os/bitmap.h"
#include "platform/colpalette.h"
#include "platform/gdipixmap.h"
#include "platform/tests/gdi_fixture.h"

using gditest::Canvas;
using gditest::Gdi;

namespace {

using Pix = GDIpixmapOwner;

// A 24-bit pixmap of one row of colours given as blue, green, red.
HPIXMAP rowOf(std::initializer_list<std::array<uint8_t, 3>> colours)
{
    HPIXMAP pix = GDIcreateHPIXMAP(int32_t(colours.size()), 1, 24, 0);
    uint8_t* row = GDIlockHPIXMAP(pix);
    for (const auto& c : colours) {
        std::memcpy(row, c.data(), 3);
        row += 3;
    }
    return pix;
}

}  // namespace

TEST_F(Gdi, PixmapBlockHoldsHeaderTableAndOneSpareBytePerRow)
{
    Pix pix(GDIcreateHPIXMAP(10, 3, 8, 0));
    ASSERT_TRUE(pix.pix);
    EXPECT_EQ(pix.pix->size(), 40 + 1024 + 3 * 13);
    HPIXMAPinfo info;
    GDIgetHPIXMAPinfo(pix.pix, &info);
    EXPECT_EQ(info.width, 10u);
    EXPECT_EQ(info.height, 3u);
    EXPECT_EQ(info.colors, 256u);
    EXPECT_EQ(info.bitsPerPixel, 8u);
    const uint8_t* base = pix.pix->data();
    // Top row is the last in memory: stride 12 below the top lies the middle row.
    EXPECT_EQ(GDIlockHPIXMAP(pix.pix), base + 40 + 1024 + 2 * 12);
    for (int i = 0; i < 1024; i++)
        ASSERT_EQ(base[40 + i], 0) << i;

    Pix one(GDIcreateHPIXMAP(5, 1, 4, 1));
    EXPECT_EQ(GDIlockHPIXMAP(one.pix), one.pix->data() + 40 + 16 * 4);
    qColorEntry e[16];
    ASSERT_EQ(GDIgetColorEntries(one.pix, 0, 16, e), 16);
    qColorEntry standard[256];
    GDIstandardColourEntries(standard);
    EXPECT_EQ(std::memcmp(e, standard, sizeof e), 0);

    // Depth 2 counts as 4; depths the layer does not know and absurd sizes are refused.
    Pix two(GDIcreateHPIXMAP(3, 3, 2, 0));
    GDIgetHPIXMAPinfo(two.pix, &info);
    EXPECT_EQ(info.bitsPerPixel, 4u);
    EXPECT_EQ(GDIcreateHPIXMAP(3, 3, 12, 0), nullptr);
    Pix sixteen(GDIcreateHPIXMAP(3, 3, 16, 1));  // five bits a colour: no table even when asked
    EXPECT_EQ(GDIlockHPIXMAP(sixteen.pix), sixteen.pix->data() + 40 + 2 * 8);
    EXPECT_EQ(GDIcreateHPIXMAP(0, 3, 8, 0), nullptr);
    EXPECT_EQ(GDIcreateHPIXMAP(100000, 100000, 32, 0), nullptr);
    GDIgetHPIXMAPinfo(pix.pix, nullptr);  // nothing for a null pointer
}

TEST_F(Gdi, ColourEntryCopiesStopAtTheTableEnd)
{
    Pix pix(GDIcreateHPIXMAP(4, 4, 8, 0));
    qColorEntry in[10];
    for (int i = 0; i < 10; i++)
        in[i] = {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), 0};
    EXPECT_EQ(GDIsetColorEntries(pix.pix, 250, 10, in), 6);
    qColorEntry out[10] = {};
    EXPECT_EQ(GDIgetColorEntries(pix.pix, 250, 10, out), 6);
    EXPECT_EQ(out[5].red, 15);
    EXPECT_EQ(GDIsetColorEntries(pix.pix, 256, 1, in), 0);
    Pix deep(GDIcreateHPIXMAP(4, 4, 24, 0));
    EXPECT_EQ(GDIsetColorEntries(deep.pix, 0, 1, in), 0);  // no table at 24 bits
}

TEST_F(Gdi, MaskAndChiselDrawTheKeyAndLightColoursWhite)
{
    // blue, green, red: key (1, 2, 3), light grey 136, a colour with one part at 135, black.
    Pix pix(rowOf({{1, 2, 3}, {136, 136, 136}, {200, 200, 135}, {0, 0, 0}}));
    const uint32_t key = 1 | 2 << 8 | 3 << 16;
    qrect at{1, 1, 10, 10};
    Canvas mask(6, 3), chisel(6, 3);
    GDIdrawHPIXMAPmask(mask.get(), pix.pix, &at, key);
    GDIdrawHPIXMAPchisel(chisel.get(), pix.pix, &at, key);
    EXPECT_EQ(mask.art(os::Rect{0, 1, 6, 2}), "..###.\n");
    EXPECT_EQ(chisel.art(os::Rect{0, 1, 6, 2}), "...##.\n");

    // A pixmap with a colour table gets its table recoloured, and restored afterwards.
    Pix indexed(GDIcreateHPIXMAP(2, 1, 8, 0));
    qColorEntry table[2] = {{1, 2, 3, 0}, {140, 140, 140, 0}};
    GDIsetColorEntries(indexed.pix, 0, 2, table);
    GDIlockHPIXMAP(indexed.pix)[1] = 1;
    Canvas c(3, 1);
    qrect corner{0, 0, 2, 0};
    GDIdrawHPIXMAPchisel(c.get(), indexed.pix, &corner, 0);
    EXPECT_EQ(c.art(), "#..\n");
    qColorEntry after[2];
    GDIgetColorEntries(indexed.pix, 0, 2, after);
    EXPECT_EQ(std::memcmp(after, table, sizeof table), 0);
}

TEST_F(Gdi, GreyDrawingWeighsTheThreeColoursAndSkipsOtherDepths)
{
    Pix pix(rowOf({{0, 0, 255}, {255, 0, 0}}));
    Canvas c(2, 1);
    qrect at{0, 0, 1, 0};
    GDIdrawHPIXMAPgrey(c.get(), pix.pix, &at);
    EXPECT_EQ(c.px(0, 0), 0x4C4C4Cu);  // 0.299 x 255
    EXPECT_EQ(c.px(1, 0), 0x1D1D1Du);  // 0.114 x 255
    Pix indexed(GDIcreateHPIXMAP(2, 1, 8, 0));
    Canvas d(2, 1);
    GDIdrawHPIXMAPgrey(d.get(), indexed.pix, &at);
    EXPECT_EQ(d.painted(), 0);
}

TEST_F(Gdi, BitmapsBecomePixmapsOfTheAskedDepthAndComeBack)
{
    Canvas c(3, 2);
    c->setPixel(0, 0, os::rgb(255, 0, 0));
    c->setPixel(2, 1, os::rgb(0, 0, 255));
    c->setPixel(1, 0, os::rgb(1, 2, 3));
    Pix deep(GDIbitmapToPIXMAP(c.bitmap));
    HPIXMAPinfo info;
    GDIgetHPIXMAPinfo(deep.pix, &info);
    EXPECT_EQ(info.bitsPerPixel, 24u);
    const uint8_t* top = GDIlockHPIXMAP(deep.pix);
    EXPECT_EQ(top[2], 255);   // red of the top-left pixel
    EXPECT_EQ(top[3], 3);     // blue of (1, 0)
    os::Handle back = GDIpixmapToBitmap(deep.pix);
    Canvas d(3, 2);
    auto mem = os::Dc::memory();
    mem->selectObject(back);
    d->bitBlt(0, 0, 3, 2, mem.get(), 0, 0, os::kSrcCopy);
    mem.reset();
    os::deleteObject(back);
    EXPECT_EQ(d.art(), c.art());

    Pix mono(GDIbitmapToMonoPIXMAP(c.bitmap));
    GDIgetHPIXMAPinfo(mono.pix, &info);
    EXPECT_EQ(info.bitsPerPixel, 1u);
    EXPECT_EQ(GDIlockHPIXMAP(mono.pix)[0] & 0xE0, 0x20);  // red and (1,2,3) dark, white light

    // Through the standard palette, colours that are in it keep their place.
    Pix eight(GDIbitmapToPIXMAPdepth(c.bitmap, 8));
    GDIgetHPIXMAPinfo(eight.pix, &info);
    EXPECT_EQ(info.bitsPerPixel, 8u);
    EXPECT_EQ(COLpaletteColour(COLpalette(), GDIlockHPIXMAP(eight.pix)[0]), COLrgb(255, 0, 0));
    Pix alpha(GDIalphaBitmapToPIXMAP(c.bitmap));
    GDIgetHPIXMAPinfo(alpha.pix, &info);
    EXPECT_EQ(info.bitsPerPixel, 32u);
}

TEST_F(Gdi, ReductionFindsPaletteColoursAndNearestOnes)
{
    // Every palette colour is found at its own position.
    const auto& palette = COLpalette();
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(COLnearestIndex(palette.colour[size_t(i)]), i) << i;
    Canvas c(2, 1);
    c->setPixel(0, 0, os::rgb(0, 0, 128));
    c->setPixel(1, 0, os::rgb(1, 0, 129));
    Pix pix(GDIreduceBitmapToPalette(c.bitmap));
    ASSERT_TRUE(pix.pix);
    const uint8_t* row = GDIlockHPIXMAP(pix.pix);
    EXPECT_EQ(row[0], COLnearestIndex(COLrgb(0, 0, 128)));
    EXPECT_EQ(row[1], row[0]);
    os::Handle mono = os::createBitmap(2, 2, 1);
    EXPECT_EQ(GDIreduceBitmapToPalette(mono), nullptr);  // nothing to reduce
    os::deleteObject(mono);
}

TEST_F(Gdi, PaletteEntriesKeepTheirFlagsAndAnimationMarksThemReserved)
{
    qColorEntry e[3] = {{1, 2, 3, 0}, {4, 5, 6, 4}, {7, 8, 9, 0}};
    os::Handle pal = GDIcreatePalette(3, e);
    ASSERT_TRUE(pal);
    qColorEntry out[3];
    EXPECT_EQ(GDIgetPaletteEntries(pal, 0, 3, out), 3);
    EXPECT_EQ(std::memcmp(out, e, sizeof e), 0);
    EXPECT_EQ(GDIanimatePalette(pal, 1, 2, e), 2);
    GDIgetPaletteEntries(pal, 0, 3, out);
    EXPECT_EQ(out[0].flags, 0);
    EXPECT_EQ(out[1].flags, GDIpaletteReserved);
    EXPECT_EQ(out[2].flags, GDIpaletteReserved);
    EXPECT_EQ(out[2].red, 6);
    GDIdeletePalette(pal);
}

TEST_F(Gdi, PixmapFromAPackedBitmapChecksItsSize)
{
    Pix pix(GDIcreateHPIXMAP(2, 2, 8, 1));
    std::vector<uint8_t> dib(pix.pix->data(), pix.pix->data() + 40 + 1024 + 8);
    Pix copy(GDIpixmapFromDib(dib.data(), int32_t(dib.size())));
    EXPECT_TRUE(copy.pix);
    EXPECT_EQ(GDIpixmapFromDib(dib.data(), int32_t(dib.size()) - 1), nullptr);
    dib[14] = 16;  // 16 bits per pixel
    EXPECT_EQ(GDIpixmapFromDib(dib.data(), int32_t(dib.size())), nullptr);
}
