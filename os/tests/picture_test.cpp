// A whole picture compared pixel for pixel with a reference PNG: a framed
// rectangle, a patterned fill, a line in each raster mode over two
// backgrounds, and a line of text. The text is compared by its measured box
// only (its ink must stay inside it), so a new build of the font files does
// not break the picture. Set ZV_UPDATE_PICTURES=1 to rewrite the reference;
// the picture drawn is always left in $ZV_TEST_TMP/picture.png to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "os/bitmap.h"
#include "os/dc.h"
#include "os/font.h"
#include "os/png.h"

namespace {
constexpr int32_t kW = 160, kH = 100;

struct Drawn {
    os::SurfaceRef surface;
    os::Rect textBox;
};

Drawn drawScene()
{
    auto surface = std::make_shared<os::Surface>(kW, kH, 32, os::kWhitePixel);
    auto dc = os::Dc::onSurface(surface, os::Point{}, kW, kH);

    // A framed rectangle: a 2-pixel dark pen around a light blue inside.
    os::Handle pen = os::createPen(os::PenSolid, 2, os::rgb(0, 0, 128));
    os::Handle brush = os::createSolidBrush(os::rgb(160, 200, 255));
    os::Handle oldPen = dc->selectObject(pen), oldBrush = dc->selectObject(brush);
    dc->rectangle(os::Rect{5, 5, 60, 40});

    // A patterned fill in red and yellow, framed by a dotted pen.
    const uint8_t diagonal[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    os::Handle pattern = os::createPatternBrush8x8(diagonal);
    dc->setTextColor(os::rgb(200, 0, 0));
    dc->setBkColor(os::rgb(255, 230, 0));
    dc->fillRect(os::Rect{66, 6, 154, 39}, pattern);
    os::Handle dots = os::createPen(os::PenDot, 1, 0);
    dc->selectObject(dots);
    dc->selectObject(os::stockObject(os::StockNullBrush));
    dc->setBkMode(os::BkTransparent);
    dc->rectangle(os::Rect{65, 5, 155, 40});

    // A line in each of the 16 raster modes, across a blue and a white band.
    dc->fillRect(os::Rect{5, 44, 80, 78}, os::stockObject(os::StockGrayBrush));
    os::Handle red = os::createPen(os::PenSolid, 1, os::rgb(255, 64, 0));
    dc->selectObject(red);
    for (int mode = 1; mode <= 16; mode++) {
        dc->setRop2(mode);
        dc->moveTo(8, 44 + 2 * mode);
        dc->lineTo(152, 44 + 2 * mode);
    }
    dc->setRop2(os::R2CopyPen);

    // A line of text.
    os::FontSpec spec;
    spec.face = "Arial";
    spec.height = -14;
    os::Handle font = os::createFont(spec);
    dc->selectObject(font);
    dc->setTextColor(0);
    std::u32string text = U"Drawing 1234";
    os::Size e = dc->textExtent(text);
    dc->textOut(6, 81, text);

    dc->selectObject(oldPen);
    dc->selectObject(oldBrush);
    dc->selectObject(os::stockObject(os::StockSystemFont));
    for (os::Handle h : {pen, brush, pattern, dots, red, font})
        os::deleteObject(h);
    return Drawn{surface, os::Rect{6, 81, 6 + e.cx, 81 + e.cy}};
}

std::string tmpDir()
{
    const char* t = std::getenv("ZV_TEST_TMP");
    std::string d = t ? t : "/tmp";
    std::string cmd = "mkdir -p '" + d + "'";
    return std::system(cmd.c_str()) == 0 ? d : "/tmp";
}
}  // namespace

TEST(Picture, MatchesTheReference)
{
    Drawn d = drawScene();
    const os::Surface& s = *d.surface;
    EXPECT_EQ(s.savePng(tmpDir() + "/picture.png"), os::PngOk);
    std::string ref = std::string(ZV_TEST_DATA) + "/picture.png";
    const char* update = std::getenv("ZV_UPDATE_PICTURES");
    if (update && std::string(update) == "1") {
        ASSERT_EQ(s.savePng(ref), os::PngOk);
        GTEST_SKIP() << "reference rewritten";
    }
    auto expected = os::Surface::loadPng(ref);
    ASSERT_TRUE(expected) << ref;
    ASSERT_EQ(expected->width(), kW);
    ASSERT_EQ(expected->height(), kH);

    // The text's measured box, and its ink inside that box.
    EXPECT_EQ(d.textBox.height(), 16);
    EXPECT_GT(d.textBox.width(), 60);
    EXPECT_LT(d.textBox.width(), 100);
    int ink = 0;
    for (int32_t y = 0; y < kH; y++)
        for (int32_t x = 0; x < kW; x++) {
            bool inText = d.textBox.contains(x, y);
            if (inText) {
                ink += (s.get(x, y) & 0xFFFFFF) != 0xFFFFFF;
                continue;
            }
            // Everything else, pixel for pixel (the band the text sits in is white there too).
            if (y >= 78 && !inText) {
                EXPECT_EQ(s.get(x, y) & 0xFFFFFF, 0xFFFFFFu) << "stray ink at " << x << "," << y;
                continue;
            }
            ASSERT_EQ(s.get(x, y), expected->get(x, y)) << "pixel " << x << "," << y;
        }
    EXPECT_GT(ink, 40);
}
