// Shared pictures: pixmaps read from the portable, PNG and one-bit kinds and written back,
// blocks that state more than they hold refused, bounds, conversions between the kinds, and
// pictures drawn stretched or at their own size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "guilib/gdi.h"
#include "guilib/sharedpictures.h"
#include "os/bitmap.h"

using namespace klpw;

namespace {

using Owned = std::unique_ptr<GDIpixmapBlock, void (*)(HPIXMAP)>;
Owned own(HPIXMAP p) { return Owned(p, &GDIdeleteHPIXMAP); }

struct Pictures : ::testing::Test {
    int module = 0;
    void SetUp() override { GDI_init(nullptr, &module, 0, nullptr); }
    void TearDown() override { GDI_term(); }

    // A 6 x 4 pixmap of 8 bits: four colours in bands, rows long enough to pack well.
    static Owned banded()
    {
        Owned p = own(GDIcreateHPIXMAP(6, 4, 8, false));
        const qColorEntry colours[4] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {10, 20, 30, 0}};
        GDIsetColorEntries(p.get(), 0, 4, colours);
        std::uint8_t* top = GDIlockHPIXMAP(p.get());
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                top[-y * 8 + x] = std::uint8_t(y);  // rows of 8 bytes, the top row last in memory
        GDIunlockHPIXMAP(p.get());
        return p;
    }
    // The colour of pixel (x, y), y from the top, through the pixmap drawn into a bitmap.
    static os::Color colourAt(HPIXMAP p, int x, int y)
    {
        os::Handle bmp = GDIalphaPixmapToBitmap(p);
        os::Color c = os::toColor(os::bitmapSurface(bmp)->get(x, y));
        os::deleteObject(bmp);
        return c;
    }
    static std::vector<std::uint8_t> bytesOf(const handle& h) { return {h.data(), h.data() + h.length()}; }
};

}  // namespace

TEST_F(Pictures, PortablePixmapsRoundTripAndRefuseWhatTheyDoNotHold)
{
    Owned p = banded();
    handle shared;
    ASSERT_TRUE(GDIpixmapToPortableShared(p.get(), shared));
    std::vector<std::uint8_t> b = bytesOf(shared);
    ASSERT_GE(b.size(), 56u);
    EXPECT_EQ(b[1], eGDIpictPortable);
    EXPECT_EQ(b[16 + 2], 0xCC);
    EXPECT_EQ(b[16 + 28 + 1], 1);  // packed
    qrect bounds;
    GDIpictGetBounds(shared, &bounds);
    EXPECT_EQ(bounds.right, 5);
    EXPECT_EQ(bounds.bottom, 3);
    Owned back = own(GDIHPIXMAPfromSharedPicture(b.data(), std::int32_t(b.size())));
    ASSERT_NE(back, nullptr);
    HPIXMAPinfo info;
    GDIgetHPIXMAPinfo(back.get(), &info);
    EXPECT_EQ(info.width, 6);
    EXPECT_EQ(info.height, 4);
    EXPECT_EQ(info.bits, 8);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(colourAt(back.get(), 3, y), colourAt(p.get(), 3, y)) << y;
    EXPECT_EQ(colourAt(back.get(), 0, 0), os::rgb(255, 0, 0));
    EXPECT_EQ(colourAt(back.get(), 0, 3), os::rgb(30, 20, 10));

    struct Broken {
        const char* what;
        std::size_t at;
        std::uint8_t value;
        std::size_t keep;  // bytes kept (0: all)
    };
    const Broken broken[] = {
        {"signature 0xCD", 16 + 2, 0xCD, 0},
        {"second depth differs", 16 + 21, 4, 0},
        {"planes not 1", 16 + 19, 2, 0},
        {"reserved row bit", 16 + 4, 0x40, 0},
        {"data longer than the block", 16 + 25, 0x7F, 0},
        {"packed rows cut short", 0, 0, b.size() - 3},
        {"record cut short", 0, 0, 40},
        {"fifteen bytes", 0, 0, 15},
    };
    for (const Broken& c : broken) {
        std::vector<std::uint8_t> v = b;
        if (c.keep)
            v.resize(c.keep);
        else
            v[c.at] = c.value;
        EXPECT_EQ(GDIHPIXMAPfromSharedPicture(v.data(), std::int32_t(v.size())), nullptr) << c.what;
    }
    std::vector<std::uint8_t> device = b;
    device[1] = eGDIpictDeviceBitmap;
    EXPECT_EQ(GDIHPIXMAPfromSharedPicture(device.data(), std::int32_t(device.size())), nullptr);
}

TEST_F(Pictures, PngPicturesKeepAlphaAndMeasureThemselvesWhenTheRecordIsEmpty)
{
    Owned p = own(GDIcreateHPIXMAP(3, 2, 32, false));
    std::uint8_t* top = GDIlockHPIXMAP(p.get());
    const std::uint8_t topRow[12] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0};
    std::memcpy(top, topRow, 12);
    GDIunlockHPIXMAP(p.get());
    handle shared;
    ASSERT_TRUE(GDIbitmapToColorShared(p.get(), shared, 1));
    std::vector<std::uint8_t> b = bytesOf(shared);
    EXPECT_EQ(b[1], eGDIpictPng);
    EXPECT_TRUE(GDIisAlphaImage(b.data(), std::int32_t(b.size())));
    Owned back = own(GDIHPIXMAPfromSharedPicture(b.data(), std::int32_t(b.size())));
    ASSERT_NE(back, nullptr);
    const std::uint8_t* row = GDIlockHPIXMAP(back.get());
    EXPECT_EQ(std::memcmp(row, topRow, 12), 0);  // upright, alpha kept
    GDIunlockHPIXMAP(back.get());

    // The record's bounds all 0: the PNG's header gives the size.
    for (int i = 16 + 6; i < 16 + 14; ++i)
        shared.data()[i] = 0;
    qrect bounds;
    GDIpictGetBounds(shared, &bounds);
    EXPECT_EQ(bounds.right, 2);
    EXPECT_EQ(bounds.bottom, 1);

    // Into a handle's information block, a fresh one or one that held something before.
    qHandleInfo* info = nullptr;
    ASSERT_TRUE(GDIpixmapToColorShared(p.get(), info, 1));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->data[1], eGDIpictPng);
    EXPECT_TRUE(GDIisAlphaImage(info->data, info->length));
    ASSERT_TRUE(GDIpixmapToColorShared(banded().get(), info, 0));
    EXPECT_EQ(info->data[1], eGDIpictPortable);
    EXPECT_NE(own(GDIHPIXMAPfromSharedPicture(info->data, info->length)), nullptr);
    std::free(info->data);
    std::free(info);

    // Written without alpha (format 2): a 24-bit PNG.
    handle flat;
    ASSERT_TRUE(GDIbitmapToColorShared(p.get(), flat, 2));
    EXPECT_FALSE(GDIisAlphaImage(flat.data(), flat.length()));
    std::vector<std::uint8_t> cut = bytesOf(flat);
    cut.resize(cut.size() - 10);
    EXPECT_EQ(GDIHPIXMAPfromSharedPicture(cut.data(), std::int32_t(cut.size())), nullptr);
}

TEST_F(Pictures, OneBitPicturesAndConversionsBetweenKinds)
{
    // Two bytes a row, three rows (top 0, bottom 2): 16 x 3, a set bit black.
    std::vector<std::uint8_t> mono(16 + 22 + 6, 0);
    mono[16 + 5] = 2;   // row bytes
    mono[16 + 15] = 2;  // bottom
    mono[16 + 19] = 16;  // right
    mono[38] = 0x80;    // the top row's first pixel
    mono[43] = 0x01;    // the bottom row's last pixel
    Owned m = own(GDIHPIXMAPfromSharedPicture(mono.data(), std::int32_t(mono.size())));
    ASSERT_NE(m, nullptr);
    HPIXMAPinfo info;
    GDIgetHPIXMAPinfo(m.get(), &info);
    EXPECT_EQ(info.width, 16);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(colourAt(m.get(), 0, 0), 0u);
    EXPECT_EQ(colourAt(m.get(), 1, 0), 0xFFFFFFu);
    EXPECT_EQ(colourAt(m.get(), 15, 2), 0u);
    mono.resize(mono.size() - 1);  // the last row cut short
    EXPECT_EQ(GDIHPIXMAPfromSharedPicture(mono.data(), std::int32_t(mono.size())), nullptr);

    Owned p = banded();
    handle picture;
    ASSERT_TRUE(GDIpixmapToPortableShared(p.get(), picture));
    std::vector<std::uint8_t> before = bytesOf(picture);
    EXPECT_FALSE(GDIconvToSharedPict(picture, 0, false));  // kind 5 stays kind 5
    EXPECT_EQ(bytesOf(picture), before);
    ASSERT_TRUE(GDIconvToSharedPict(picture, 0, true));
    EXPECT_EQ(picture.data()[1], eGDIpictPng);
    EXPECT_FALSE(GDIconvToSharedPict(picture, 0, true));
    ASSERT_TRUE(GDIconvToSharedPict(picture, 0, false));
    EXPECT_EQ(picture.data()[1], eGDIpictPortable);
    Owned again = own(GDIHPIXMAPfromSharedPicture(picture.data(), picture.length()));
    ASSERT_NE(again, nullptr);
    // Through 24 bits and back onto a palette of 8 bits: the colours of the bands are kept.
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(colourAt(again.get(), 2, y), colourAt(p.get(), 2, y)) << y;
}

TEST_F(Pictures, PicturesDrawnStretchedOrAtTheirSizeAligned)
{
    Owned p = banded();
    handle picture;
    ASSERT_TRUE(GDIpixmapToPortableShared(p.get(), picture));
    auto dc = os::Dc::memory();
    os::Handle canvas = os::createBitmap(30, 20, 32);
    dc->selectObject(canvas);
    os::SurfaceRef s = os::bitmapSurface(canvas);
    auto at = [&](int x, int y) { return os::toColor(s->get(x, y)); };
    const qrect dst{0, 0, 29, 19};
    struct Case {
        const char* what;
        bool natural;
        std::int16_t alignment;
        os::Point band0, outside;  // a pixel of the first band and one the picture leaves alone
    };
    const Case cases[] = {
        {"stretched", false, 0, {29, 0}, {-1, -1}},
        {"own size, at the left and top", true, 0, {5, 0}, {6, 0}},
        {"own size, at the right and bottom", true, 1, {24, 16}, {23, 16}},
        {"own size, centred", true, 2, {12, 8}, {11, 8}},
    };
    for (const Case& c : cases) {
        s->fill(os::kWhitePixel);
        GDIdrawPicture(dc.get(), picture.data(), picture.length(), c.alignment, &dst, c.natural, false);
        EXPECT_EQ(at(c.band0.x, c.band0.y), os::rgb(255, 0, 0)) << c.what;
        if (c.outside.x >= 0) {
            EXPECT_EQ(at(c.outside.x, c.outside.y), 0xFFFFFFu) << c.what;
        }
    }
    s->fill(os::kWhitePixel);
    GDIdrawPicture(dc.get(), picture.data(), 15, 0, &dst, false, false);  // too short: nothing
    EXPECT_EQ(at(0, 0), 0xFFFFFFu);
    dc.reset();
    os::deleteObject(canvas);
}

TEST_F(Pictures, MetafilePicturesFillTheirDestinationAndConvertToPixmaps)
{
    // A metafile of 16-bit records: a window of 10 x 10 and a red rectangle over all of it.
    const std::uint16_t words[] = {
        1, 9, 0x300, 40, 0, 1, 7, 0, 0,   // header: 40 words in all, one object, largest record 7 words
        5, 0, 0x020C, 10, 10,             // the window extent
        7, 0, 0x02FC, 0, 0x00FF, 0, 0,    // a solid red brush
        4, 0, 0x012D, 0,                  // selected
        7, 0, 0x041B, 10, 10, 0, 0,       // the rectangle (bottom, right, top, left)
        3, 0, 0,                          // the end
    };
    std::vector<std::uint8_t> bits;
    for (std::uint16_t w : words)
        bits.push_back(std::uint8_t(w)), bits.push_back(std::uint8_t(w >> 8));
    // The 16-byte mapping record (anisotropic, no extent) with the bits from 32.
    std::vector<std::uint8_t> picture(32, 0);
    picture[1] = eGDIpictMetafile;
    picture[16] = 8;
    picture.insert(picture.end(), bits.begin(), bits.end());
    handle h;
    ASSERT_TRUE(h.setSize(std::int32_t(picture.size())));
    std::memcpy(h.data(), picture.data(), picture.size());
    h.setLength(std::int32_t(picture.size()));
    qrect bounds;
    GDIpictGetBounds(h, &bounds);
    EXPECT_EQ(bounds.right, 95);  // no extent: 96 pixels
    auto dc = os::Dc::memory();
    os::Handle canvas = os::createBitmap(40, 30, 32);
    dc->selectObject(canvas);
    os::SurfaceRef s = os::bitmapSurface(canvas);
    s->fill(os::kWhitePixel);
    const qrect dst{5, 5, 34, 24};
    GDIdrawPicture(dc.get(), h.data(), h.length(), 0, &dst, false, false);
    EXPECT_EQ(os::toColor(s->get(20, 15)), os::rgb(255, 0, 0));
    EXPECT_EQ(os::toColor(s->get(2, 2)), 0xFFFFFFu);  // outside the destination
    EXPECT_EQ(os::toColor(s->get(37, 27)), 0xFFFFFFu);
    dc.reset();
    os::deleteObject(canvas);
    // Converted: drawn at its bounds' size, then a PNG picture.
    ASSERT_TRUE(GDIconvToSharedPict(h, 0, true));
    EXPECT_EQ(h.data()[1], eGDIpictPng);
    Owned p = own(GDIHPIXMAPfromSharedPicture(h.data(), h.length()));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(colourAt(p.get(), 48, 48), os::rgb(255, 0, 0));
}

TEST_F(Pictures, DeviceBitmapsAreDrawnButGiveNoPixmap)
{
    // 2 x 2 of 24 bits, rows of 6 bytes (no padding) from the top: red, green / blue, white.
    std::vector<std::uint8_t> b(16 + 24, 0);
    b[1] = eGDIpictDeviceBitmap;
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    put32(16 + 4, 2);
    put32(16 + 8, 2);
    put32(16 + 12, 6);
    b[16 + 16] = 1;
    b[16 + 18] = 24;
    const std::uint8_t rows[12] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
    b.insert(b.end(), rows, rows + 12);
    EXPECT_EQ(GDIHPIXMAPfromSharedPicture(b.data(), std::int32_t(b.size())), nullptr);
    auto dc = os::Dc::memory();
    os::Handle canvas = os::createBitmap(4, 4, 32);
    dc->selectObject(canvas);
    os::SurfaceRef s = os::bitmapSurface(canvas);
    s->fill(os::kBlackPixel);
    const qrect dst{0, 0, 3, 3};
    GDIdrawPicture(dc.get(), b.data(), std::int32_t(b.size()), 0, &dst, true, false);
    EXPECT_EQ(os::toColor(s->get(0, 0)), os::rgb(255, 0, 0));
    EXPECT_EQ(os::toColor(s->get(1, 0)), os::rgb(0, 255, 0));
    EXPECT_EQ(os::toColor(s->get(0, 1)), os::rgb(0, 0, 255));
    EXPECT_EQ(os::toColor(s->get(2, 2)), 0u);  // at its own size: the rest untouched
    b.resize(b.size() - 1);  // a row cut short: nothing drawn
    s->fill(os::kBlackPixel);
    GDIdrawPicture(dc.get(), b.data(), std::int32_t(b.size()), 0, &dst, true, false);
    EXPECT_EQ(os::toColor(s->get(0, 0)), 0u);
    dc.reset();
    os::deleteObject(canvas);
}
