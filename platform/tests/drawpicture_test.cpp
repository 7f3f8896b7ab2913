// Drawing shared pictures: stretched, kept at their size and justified on a
// display, scaled and cut on a printer, and the kinds that draw nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "os/bitmap.h"
#include "platform/gdipictures.h"
#include "platform/gdipixmap.h"
#include "platform/sharedpict.h"
#include "os/tests/metafile_fixture.h"
#include "platform/tests/gdi_fixture.h"

using gditest::Canvas;
using gditest::Gdi;
using gditest::kBlue;
using gditest::kRed;

namespace {

using Bytes = std::vector<uint8_t>;

// A w x h kind 5 picture, all black but for a red top-left and a blue bottom-right pixel.
Bytes markedPicture(int32_t w, int32_t h, bool png = false)
{
    HPIXMAP pix = GDIcreateHPIXMAP(w, h, 8, 1);
    uint8_t* top = GDIlockHPIXMAP(pix);
    size_t stride = size_t(GDIdibStride(w, 8));
    top[0] = 12;                                         // red
    (top - (h - 1) * ptrdiff_t(stride))[w - 1] = 9;      // blue
    handle out;
    EXPECT_TRUE(GDIpixmapToColorShared(pix, out, png));
    GDIdeleteHPIXMAP(pix);
    return Bytes(out.data(), out.data() + out.length());
}

}  // namespace

TEST_F(Gdi, KeptSizePicturesAreJustifiedAndStretchedOnesFillTheRectangle)
{
    for (bool png : {false, true}) {
        Bytes pict = markedPicture(100, 50, png);
        Canvas c(220, 120);
        qrect r{0, 0, 199, 99};
        GDIdrawPicture(c.get(), pict.data(), int32_t(pict.size()), 2, &r, 1, 0);
        EXPECT_EQ(c.px(50, 25), kRed) << png;
        EXPECT_EQ(c.px(149, 74), kBlue) << png;
        os::Rect box = c.paintedBox();
        EXPECT_EQ(box.left, 50);
        EXPECT_EQ(box.top, 25);
        EXPECT_EQ(box.right, 150);
        EXPECT_EQ(box.bottom, 75);

        Canvas right(220, 120);
        GDIdrawPicture(right.get(), pict.data(), int32_t(pict.size()), 1, &r, 1, 0);
        EXPECT_EQ(right.px(100, 50), kRed);

        Canvas stretched(220, 120);
        qrect s{10, 5, 209, 104};
        GDIdrawPicture(stretched.get(), pict.data(), int32_t(pict.size()), 2, &s, 0, 0);
        box = stretched.paintedBox();
        EXPECT_EQ(box.left, 10);
        EXPECT_EQ(box.top, 5);
        EXPECT_EQ(box.right, 210);
        EXPECT_EQ(box.bottom, 105);
        EXPECT_EQ(stretched.px(10, 5), kRed);
        EXPECT_EQ(stretched.px(209, 104), kBlue);
    }
}

TEST(PicturePlacement, KeptSizeOnAFinerDeviceScalesAndCutsFromTheJustifiedSide)
{
    // 100 x 50 screen pixels on a 192-dpi printer cover 200 x 100 device pixels;
    // a 60 x 30 rectangle justified right and bottom shows the picture's last 30 x 15.
    GDIplacement at = GDIplacePicture(100, 50, qrect{0, 0, 60, 30}, 1, true, 192, 192, 96, 96);
    EXPECT_EQ(at.dstX, 0);
    EXPECT_EQ(at.dstW, 60);
    EXPECT_EQ(at.dstH, 30);
    EXPECT_EQ(at.srcX, 70);
    EXPECT_EQ(at.srcY, 35);
    EXPECT_EQ(at.srcW, 30);
    EXPECT_EQ(at.srcH, 15);

    struct Case {
        int16_t jst;
        int32_t dstX, dstW, srcX, srcW;
    };
    // A room of 300 for 200 device pixels, and of 120.
    const Case wide[] = {{0, 0, 200, 0, 100}, {1, 100, 200, 0, 100}, {2, 50, 200, 0, 100}};
    for (const auto& c : wide) {
        GDIplacement p = GDIplacePicture(100, 50, qrect{0, 0, 300, 300}, c.jst, true, 192, 192, 96, 96);
        EXPECT_EQ(p.dstX, c.dstX) << c.jst;
        EXPECT_EQ(p.dstW, c.dstW) << c.jst;
        EXPECT_EQ(p.srcW, c.srcW) << c.jst;
    }
    const Case narrow[] = {{0, 0, 120, 0, 60}, {1, 0, 120, 40, 60}, {2, 0, 120, 20, 60}};
    for (const auto& c : narrow) {
        GDIplacement p = GDIplacePicture(100, 50, qrect{0, 0, 120, 300}, c.jst, true, 192, 192, 96, 96);
        EXPECT_EQ(p.dstW, c.dstW) << c.jst;
        EXPECT_EQ(p.srcX, c.srcX) << c.jst;
        EXPECT_EQ(p.srcW, c.srcW) << c.jst;
    }
    GDIplacement whole = GDIplacePicture(100, 50, qrect{5, 6, 20, 30}, 2, false, 192, 192, 96, 96);
    EXPECT_EQ(whole.dstX, 5);
    EXPECT_EQ(whole.dstW, 15);
    EXPECT_EQ(whole.srcW, 100);
}

TEST_F(Gdi, PrinterPagesGetPicturesAtTheirSizeInInches)
{
    Bytes pict = markedPicture(100, 50);
    auto page = std::make_shared<os::Surface>(300, 200, 32, os::kWhitePixel);
    auto dc = os::Dc::onSurface(page, os::Point{}, 300, 200, nullptr, os::TechRasterPrinter);
    dc->setDpi(192, 192);
    qrect r{0, 0, 59, 29};
    GDIdrawPicture(dc.get(), pict.data(), int32_t(pict.size()), 1, &r, 1, 0);
    // The picture's bottom-right corner (blue) lands in the rectangle's, two device pixels a picture pixel.
    EXPECT_EQ(page->get(59, 29) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(page->get(58, 28) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(page->get(57, 29) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(page->get(60, 29) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(Gdi, MonochromeAndOddKindsDrawOrNotAsTheirKindSays)
{
    // A kind 0 image of 8 x 2 pixels, 1 bits black: the top row's first pixel only.
    Bytes mono(16 + 22 + 2, 0);
    mono[1] = GDIpictMono;
    mono[16 + 5] = 1;   // row bytes
    mono[16 + 15] = 1;  // bottom: two rows
    mono[16 + 22] = 0x80;
    Canvas c(10, 3);
    qrect r{0, 0, 7, 1};
    GDIdrawPicture(c.get(), mono.data(), int32_t(mono.size()), 0, &r, 0, 0);
    EXPECT_EQ(c.art(os::Rect{0, 0, 8, 2}), "#.......\n........\n");

    for (uint8_t kind : {uint8_t(3), uint8_t(8), uint8_t(9), uint8_t(1)}) {
        Bytes pict(16 + 40, 0);
        pict[1] = kind;
        pict[16 + 4] = 10;
        Canvas d(10, 10);
        qrect all{0, 0, 9, 9};
        GDIdrawPicture(d.get(), pict.data(), int32_t(pict.size()), 0, &all, 0, 0);
        EXPECT_EQ(d.painted(), 0) << int(kind);
    }
    Canvas d(4, 4);
    qrect all{0, 0, 3, 3};
    Bytes shortBlock(15, 5);
    GDIdrawPicture(d.get(), shortBlock.data(), 15, 0, &all, 0, 0);
    Bytes cut = markedPicture(4, 4);
    cut.resize(cut.size() - 2);
    GDIdrawPicture(d.get(), cut.data(), int32_t(cut.size()), 0, &all, 0, 0);
    EXPECT_EQ(d.painted(), 0);
}

namespace {

// A metafile picture of kind 3 or 8: the shared header, the description
// (mapping mode, extents, a spare slot, 32-bit each), then the bits.
Bytes metafilePicture(uint8_t kind, int32_t mode, int32_t xExt, int32_t yExt, const Bytes& bits)
{
    Bytes p(16, 0);
    p[1] = kind;
    for (int32_t v : {mode, xExt, yExt, 0})
        for (int i = 0; i < 4; i++)
            p.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    p.insert(p.end(), bits.begin(), bits.end());
    return p;
}

void draw(const Canvas& c, const Bytes& pict, qrect r, int16_t jst, uint8_t keepSize)
{
    GDIdrawPicture(c.get(), pict.data(), int32_t(pict.size()), jst, &r, keepSize, 0);
}

}  // namespace

TEST_F(Gdi, MetafilePicturesFillTheRectangleThroughTheirOwnWindow)
{
    // Both formats of the fixture (40 x 40 units) stretched over 80 x 80 pixels at (10, 10).
    const Bytes kinds[] = {metafilePicture(GDIpictMetafile, os::MapAnisotropic, 0, 0, mftest::sampleMetafile()),
                           metafilePicture(GDIpictEnhMetafile, os::MapAnisotropic, 0, 0, mftest::sampleEnhMetafile())};
    for (const Bytes& pict : kinds) {
        Canvas c(100, 100);
        draw(c, pict, qrect{10, 10, 89, 89}, 0, 0);
        const int k = pict[1];
        EXPECT_EQ(c.px(20, 13), kRed) << k;       // the square's inside, twice as large
        EXPECT_EQ(c.px(10, 10), 0u) << k;         // its outline
        EXPECT_EQ(c.px(78, 20), kBlue) << k;      // the pie's or chord's upper right
        EXPECT_EQ(c.px(20, 80), 0u) << k;         // the line, at 35 of 40
        os::Rect box = c.paintedBox();
        EXPECT_GE(box.left, 10) << k;
        EXPECT_GE(box.top, 10) << k;
        EXPECT_LE(box.right, 90) << k;
        EXPECT_LE(box.bottom, 90) << k;
    }
}

TEST_F(Gdi, AMetafileKeptAtItsSizeIsPlacedByTheJustification)
{
    // 1270 hundredths of a millimetre are half an inch: 48 pixels on the 96-dpi screen.
    const Bytes pict = metafilePicture(GDIpictMetafile, os::MapIsotropic, 1270, 1270, mftest::sampleMetafile());
    struct Case {
        int16_t jst;
        int32_t at;
    } cases[] = {{0, 0}, {1, 52}, {2, 26}};
    for (const Case& k : cases) {
        Canvas c(100, 100);
        draw(c, pict, qrect{0, 0, 99, 99}, k.jst, 1);
        os::Rect box = c.paintedBox();
        EXPECT_EQ(box.left, k.at) << k.jst;
        EXPECT_EQ(box.top, k.at) << k.jst;
        EXPECT_LE(box.right, k.at + 48) << k.jst;
        EXPECT_EQ(c.px(k.at + 6, k.at + 3), kRed) << k.jst;
    }
    // Only the aspect ratio given (negative extents): the largest such square, centred.
    const Bytes ratio = metafilePicture(GDIpictMetafile, os::MapIsotropic, -1, -1, mftest::sampleMetafile());
    Canvas wide(100, 60);
    draw(wide, ratio, qrect{0, 0, 99, 59}, 2, 1);
    os::Rect box = wide.paintedBox();
    EXPECT_EQ(box.left, 20);
    EXPECT_LE(box.right, 80);
    EXPECT_EQ(wide.px(20 + 7, 4), kRed);
}

TEST_F(Gdi, MetafilesInTheOlderDescriptionAndDamagedOnesDrawOrNot)
{
    // The older description: four 16-bit values, the bits at offset 8.
    Bytes older(16, 0);
    older[1] = GDIpictMetafile;
    for (int v : {int(os::MapAnisotropic), 0, 0, 0})
        older.push_back(uint8_t(v)), older.push_back(uint8_t(v >> 8));
    Bytes bits = mftest::sampleMetafile();
    older.insert(older.end(), bits.begin(), bits.end());
    Canvas c(40, 40);
    draw(c, older, qrect{0, 0, 39, 39}, 0, 0);
    EXPECT_EQ(c.px(5, 3), kRed);

    // Enhanced bits stored as kind 3, and older bits as kind 8, are refused.
    Canvas d(40, 40);
    draw(d, metafilePicture(GDIpictMetafile, os::MapAnisotropic, 0, 0, mftest::sampleEnhMetafile()),
         qrect{0, 0, 39, 39}, 0, 0);
    draw(d, metafilePicture(GDIpictEnhMetafile, os::MapAnisotropic, 0, 0, mftest::sampleMetafile()),
         qrect{0, 0, 39, 39}, 0, 0);
    EXPECT_EQ(d.painted(), 0);
}

TEST_F(Gdi, MetafilePicturesConvertToColourPicturesOfTheirBounds)
{
    for (uint8_t png : {uint8_t(0), uint8_t(1)}) {
        // Extents 0 count as 96 pixels: the fixture is drawn over 96 x 96.
        Bytes pict = metafilePicture(GDIpictEnhMetafile, os::MapAnisotropic, 0, 0, mftest::sampleEnhMetafile());
        handle h;
        h.setSize(int32_t(pict.size()));
        std::memcpy(h.data(), pict.data(), pict.size());
        h.setLength(int32_t(pict.size()));
        ASSERT_TRUE(GDIconvToSharedPict(h, 0, png)) << int(png);
        EXPECT_EQ(GDIpictKind(h.data(), h.length()), png ? GDIpictPng : GDIpictPixmap);
        qrect b;
        GDIpictGetBounds(h, &b);
        EXPECT_EQ(b.right, 95);
        EXPECT_EQ(b.bottom, 95);
        Canvas c(96, 96);
        draw(c, Bytes(h.data(), h.data() + h.length()), qrect{0, 0, 95, 95}, 0, 0);
        EXPECT_EQ(c.px(12, 6), kRed) << int(png);
        EXPECT_EQ(c.px(72, 12), kBlue) << int(png);
        EXPECT_EQ(c.px(50, 50), os::rgb(255, 255, 255)) << int(png);
    }
}
