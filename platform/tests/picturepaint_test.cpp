// A picture field's painting: formats told from the data, the cached pixmap
// kept between paints, scrolling, and the one-step undo.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/textmodule.h"
#include "os/png.h"
#include "platform/gdipixmap.h"
#include "platform/picturepaint.h"
#include "platform/sharedpict.h"
#include "platform/tests/gdi_fixture.h"

using gditest::Canvas;
using gditest::Gdi;
using gditest::kBlue;
using gditest::kRed;
using gditest::kWhite;

namespace {

using Bytes = std::vector<uint8_t>;

// A w x h picture of one colour (an index of the standard palette) in the given stored form.
Bytes plain(int32_t w, int32_t h, uint8_t index, uint8_t depth, bool png)
{
    HPIXMAP pix = GDIcreateHPIXMAP(w, h, 8, 1);
    uint8_t* top = GDIlockHPIXMAP(pix);
    size_t stride = size_t(GDIdibStride(w, 8));
    // Rows go down in memory from the top one, so the offset is computed with signed types. Just
    // the w pixels of a row are set, not its padding.
    for (int32_t y = 0; y < h; y++)
        std::memset(top - ptrdiff_t(y) * ptrdiff_t(stride), index, size_t(w));
    Bytes out;
    // Only depth 8 is converted; another depth would return an empty vector.
    if (depth == 8) {
        handle h8;
        EXPECT_TRUE(GDIpixmapToColorShared(pix, h8, png));
        // Copied out, because the handle ends with this block.
        out.assign(h8.data(), h8.data() + h8.length());
    }
    GDIdeleteHPIXMAP(pix);
    return out;
}

Bytes pngFile(uint32_t w, uint32_t h, os::PngFormat fmt, uint8_t blue, uint8_t green, uint8_t red)
{
    size_t bpp = fmt == os::PngBgra32 ? 4 : 3;
    // The loop writes three bytes a pixel, so in the 32-bit form the fourth, alpha, keeps this
    // 0xFF and the picture is opaque.
    std::vector<uint8_t> rows(w * h * bpp, 0xFF);
    for (size_t i = 0; i < w * h; i++) {
        rows[i * bpp] = blue, rows[i * bpp + 1] = green, rows[i * bpp + 2] = red;
    }
    std::vector<uint8_t> palette(256 * 4, 0);
    Bytes out;
    EXPECT_EQ(os::pngEncode(w, h, fmt, rows.data(), int32_t(w * bpp), palette.data(), out), os::PngOk);
    return out;
}

}  // namespace

TEST_F(Gdi, PictureFormatsAreToldFromTheData)
{
    Bytes pixmap = plain(4, 4, 12, 8, false);
    Bytes png24 = plain(4, 4, 12, 8, true);
    Bytes file = pngFile(3, 3, os::PngBgr24, 0, 0, 255);
    Bytes rgba = pngFile(3, 3, os::PngBgra32, 0, 0, 255);
    Bytes pal = pngFile(3, 3, os::PngPalette8, 0, 0, 0);
    handle native, nativeAlpha, nativePal;
    // The stored form depends on the kind of PNG: the table below expects one format for the file
    // with alpha and another for the one with a palette.
    ASSERT_TRUE(PICFtoNative(PICFformatPngFile, file.data(), int32_t(file.size()), native));
    ASSERT_TRUE(PICFtoNative(PICFformatPngFile, rgba.data(), int32_t(rgba.size()), nativeAlpha));
    ASSERT_TRUE(PICFtoNative(PICFformatPngFile, pal.data(), int32_t(pal.size()), nativePal));
    // Just the start of a BMP file: the letters, a file size of 0x40, pixel data at offset 54 and,
    // from byte 14, the header size 40.
    Bytes bmp{'B', 'M', 0x40, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0};
    // The second byte holds the kind of picture. A bitmap picture is a kind of its own, yet
    // detection reports it as unknown.
    Bytes dib(16 + 40, 0);
    dib[1] = GDIpictDib;
    struct Case {
        const char* name;
        Bytes data;
        int format;
    };
    const Case cases[] = {
        {"colour pixmap picture", pixmap, PICFformatPixmap},
        {"24-bit PNG picture", png24, PICFformatPng24},
        {"PNG file", file, PICFformatPngFile},
        {"PNG picture with alpha", Bytes(nativeAlpha.data(), nativeAlpha.data() + nativeAlpha.length()), PICFformatPng},
        {"8-bit PNG picture", Bytes(nativePal.data(), nativePal.data() + nativePal.length()), PICFformatPng8},
        {"BMP file", bmp, PICFformatBmpFile},
        {"bitmap picture", dib, PICFformatUnknown},
        {"too short", Bytes(15, 0), PICFformatUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PICFdetectFormat(c.data.data(), int32_t(c.data.size())), c.format) << c.name;
}

TEST_F(Gdi, PictureFieldsPaintDetectedFormatsAndReuseTheirCachedPixmap)
{
    // Format names are the texts of the text module.
    int err = 0;
    REStextModule* module = RESopenModule(ZV_TEXT_MODULE, err);
    ASSERT_NE(module, nullptr);
    RESsetTextModule(module);
    // An ASSERT returns from the test at once, so a destructor does the cleaning up. Declared
    // before the painters, it runs after they are gone.
    struct Unset {
        REStextModule* m;
        ~Unset()
        {
            RESsetTextModule(nullptr);
            RESclose(m);
        }
    } unset{module};
    Bytes file = pngFile(6, 4, os::PngBgr24, 0, 0, 255);
    for (const char* format : {"", "*ALL", "png"}) {
        PICFpainter p;
        p.format = format;
        ASSERT_TRUE(PICFsetPicture(p, file.data(), int32_t(file.size())));
        Canvas c(20, 10);
        PICFpaint(p, c.get(), qrect{0, 0, 19, 9}, 0, 0, false, 0x00FFFFFF);
        // PNG loses nothing, so colours are compared exactly.
        EXPECT_EQ(c.px(0, 0), kRed) << format;
        EXPECT_EQ(c.px(5, 3), kRed) << format;
        EXPECT_EQ(c.px(6, 3), kWhite) << format;
    }
    // Named as a format it is not, the data draws nothing.
    PICFpainter wrong;
    wrong.format = "CS";
    PICFsetPicture(wrong, file.data(), int32_t(file.size()));
    Canvas w(20, 10);
    PICFpaint(wrong, w.get(), qrect{0, 0, 19, 9}, 0, 0, false, 0x00FFFFFF);
    EXPECT_EQ(w.painted(), 0);

    PICFpainter p;
    p.cache = true;
    // This alignment centres the picture: 4 x 2 in 10 x 6 leaves (10 - 4) / 2 = 3 columns and (6 -
    // 2) / 2 = 2 rows, so the first blue pixel is (3, 2).
    p.alignment = 2;
    Bytes pict = plain(4, 2, 9, 8, false);  // blue
    PICFsetPicture(p, pict.data(), int32_t(pict.size()));
    Canvas c(10, 6);
    PICFpaint(p, c.get(), qrect{0, 0, 9, 5}, 0, 0, false, 0x00FFFFFF);
    HPIXMAP first = p.cached;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(c.px(3, 2), kBlue);
    EXPECT_EQ(c.px(2, 2), kWhite);
    PICFpaint(p, c.get(), qrect{0, 0, 9, 5}, 0, 0, false, 0x00FFFFFF);
    // An equal pointer alone could be a new pixmap at the old address; the count of decodes rules
    // that out.
    EXPECT_EQ(p.cached, first);
    EXPECT_EQ(p.decodes, 1);
    EXPECT_EQ(c.px(3, 2), kBlue);
    Bytes red = plain(4, 2, 12, 8, false);
    // A new picture must drop the kept pixmap, or the next paint would still show the blue one.
    // The count of decodes goes on from 1 to 2.
    PICFsetPicture(p, red.data(), int32_t(red.size()));
    EXPECT_EQ(p.cached, nullptr);
    PICFpaint(p, c.get(), qrect{0, 0, 9, 5}, 0, 0, false, 0x00FFFFFF);
    EXPECT_EQ(p.decodes, 2);
    EXPECT_EQ(c.px(3, 2), kRed);
}

TEST_F(Gdi, ScrolledPicturesMoveByEightPixelsAUnit)
{
    HPIXMAP pix = GDIcreateHPIXMAP(24, 24, 8, 1);
    uint8_t* top = GDIlockHPIXMAP(pix);
    top[8] = 12;  // one red pixel at (8, 0)
    handle h;
    ASSERT_TRUE(GDIpixmapToColorShared(pix, h, 0));
    GDIdeleteHPIXMAP(pix);
    // Scrolling can be switched on by the painter's own field or by the argument of the paint
    // call; each pass uses exactly one of them.
    for (bool viaFlag : {false, true}) {
        PICFpainter p;
        p.scroll = viaFlag;
        PICFsetPicture(p, h.data(), h.length());
        Canvas c(24, 24);
        // A horizontal position of 1 shifts the picture 8 pixels to the left, which brings the red
        // pixel from column 8 to column 0.
        PICFpaint(p, c.get(), qrect{0, 0, 23, 23}, 1, 0, !viaFlag, 0x00FFFFFF);
        EXPECT_EQ(c.px(0, 0), kRed) << viaFlag;
    }
    // With both switches off the position is ignored and the pixel stays in column 8.
    PICFpainter still;
    PICFsetPicture(still, h.data(), h.length());
    Canvas c(24, 24);
    PICFpaint(still, c.get(), qrect{0, 0, 23, 23}, 1, 0, false, 0x00FFFFFF);
    EXPECT_EQ(c.px(8, 0), kRed);
}

TEST_F(Gdi, UndoSwapsThePictureWithTheSavedOne)
{
    Bytes before = plain(2, 2, 9, 8, false), pasted = plain(3, 3, 12, 8, false);
    PICFpainter p;
    EXPECT_FALSE(PICFundo(p));  // nothing saved
    PICFsetPicture(p, before.data(), int32_t(before.size()));
    // Saving has to come before the next picture is set, since it is the current picture that undo
    // will bring back.
    PICFsavePicture(p);
    PICFsetPicture(p, pasted.data(), int32_t(pasted.size()));
    p.cache = true;
    p.hot = true;
    Canvas c(4, 4);
    // Painting with the cache on decodes the pasted picture, so the null pointer expected after
    // the undo means that its pixmap was dropped.
    PICFpaint(p, c.get(), qrect{0, 0, 3, 3}, 0, 0, false, 0x00FFFFFF);
    ASSERT_TRUE(PICFundo(p));
    EXPECT_FALSE(p.hot);
    EXPECT_EQ(p.cached, nullptr);
    EXPECT_EQ(Bytes(p.picture.data(), p.picture.data() + p.picture.length()), before);
    // Undo exchanges the two pictures, so a second one works as a redo.
    ASSERT_TRUE(PICFundo(p));
    EXPECT_EQ(Bytes(p.picture.data(), p.picture.data() + p.picture.length()), pasted);
    PICFpaint(p, c.get(), qrect{0, 0, 3, 3}, 0, 0, false, 0x00FFFFFF);
    // (2, 2) lies inside the 3 x 3 pasted picture but outside the 2 x 2 earlier one, so red here
    // can only come from the pasted one.
    EXPECT_EQ(c.px(2, 2), kRed);
}
