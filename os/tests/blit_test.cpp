// Blits, raster operations, stretching, alpha, images and icons.
#include <gtest/gtest.h>

#include <cstring>

#include "draw_fixture.h"
#include "os/bitmap.h"

using namespace drawtest;
using os::Point;
using os::Rect;

namespace {
// A monochrome canvas drawn from a picture ('#' black, '.' white).
std::unique_ptr<Canvas> monoFrom(const char* const rows[], int h)
{
    int w = int(std::strlen(rows[0]));
    auto c = std::make_unique<Canvas>(w, h, 1);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            c->surface().set(x, y, rows[y][x] == '#' ? os::kBlackPixel : os::kWhitePixel);
    return c;
}
}  // namespace

TEST(Blit, TernaryOperationsFollowTheirTruthTable)
{
    // Pattern bits 11110000, source 11001100, destination 10101010 give the
    // operation's index byte.
    const os::Rop3 rops[] = {os::kSrcCopy,         os::kSrcPaint,    os::kSrcAnd,    os::kSrcInvert,  os::kSrcErase,
                             os::kNotSrcCopy,      os::kNotSrcErase, os::kMergeCopy, os::kMergePaint, os::kPatCopy,
                             os::kPatPaint,        os::kPatInvert,   os::kDstInvert, os::kBlackness,  os::kWhiteness,
                             os::kPatWhereSrcZero, os::kNotPatAndDst};
    for (os::Rop3 rop : rops) {
        Canvas src(1, 1), dst(1, 1);
        src.dc->setPixel(0, 0, os::rgb(0xCC, 0xCC, 0xCC));
        dst.dc->setPixel(0, 0, os::rgb(0xAA, 0xAA, 0xAA));
        Use brush(*dst.dc, os::createSolidBrush(os::rgb(0xF0, 0xF0, 0xF0)));
        EXPECT_TRUE(dst.dc->bitBlt(0, 0, 1, 1, src.dc.get(), 0, 0, rop));
        EXPECT_EQ(dst.px(0, 0), 0x010101u * os::rop3Index(rop)) << std::hex << rop;
    }
    // Operations without a source need none; the others do.
    Canvas c(2, 2);
    EXPECT_TRUE(c.dc->bitBlt(0, 0, 2, 2, nullptr, 0, 0, os::kBlackness));
    EXPECT_EQ(c.px(1, 1), 0u);
    EXPECT_FALSE(c.dc->bitBlt(0, 0, 2, 2, nullptr, 0, 0, os::kSrcCopy));
    EXPECT_FALSE(c.dc->patBlt(Rect{0, 0, 1, 1}, os::kSrcCopy));
}

TEST(Blit, MonochromeAndColourConversions)
{
    const char* pic[] = {"#.", ".#"};
    auto mono = monoFrom(pic, 2);
    // Mono into colour: black takes the target's text colour, white its background.
    Canvas col(2, 2);
    col.dc->setTextColor(kRed);
    col.dc->setBkColor(kBlue);
    col.dc->bitBlt(0, 0, 2, 2, mono->dc.get(), 0, 0, os::kSrcCopy);
    EXPECT_EQ(col.art(), "rb\nbr\n");
    // Colour into mono: the source's background colour becomes white, all else black.
    Canvas back(2, 2, 1);
    col.dc->setBkColor(kRed);
    back.dc->bitBlt(0, 0, 2, 2, col.dc.get(), 0, 0, os::kSrcCopy);
    EXPECT_EQ(back.art(), ".#\n#.\n");
}

TEST(Blit, MaskedDrawingKeepsTheDestinationUnderWhite)
{
    // The three-step transparent draw: xor source, and mask, xor source.
    Canvas pic(3, 1), dst(3, 1);
    pic.dc->setPixel(0, 0, kRed);
    pic.dc->setPixel(1, 0, kBlue);
    pic.dc->setPixel(2, 0, kBlack);
    dst.dc->setPixel(0, 0, kBlue);
    dst.dc->setPixel(1, 0, kBlack);
    const char* m[] = {"#.#"};
    auto mask = monoFrom(m, 1);
    dst.dc->setBkColor(kWhite);
    dst.dc->setTextColor(kBlack);
    dst.dc->bitBlt(0, 0, 3, 1, pic.dc.get(), 0, 0, os::kSrcInvert);
    dst.dc->bitBlt(0, 0, 3, 1, mask->dc.get(), 0, 0, os::kSrcAnd);
    dst.dc->bitBlt(0, 0, 3, 1, pic.dc.get(), 0, 0, os::kSrcInvert);
    EXPECT_EQ(dst.art(), "r##\n");
}

TEST(Blit, StretchMirrorAndOverlap)
{
    Canvas src(2, 2);
    src.dc->setPixel(0, 0, kRed);
    src.dc->setPixel(1, 1, kBlack);
    Canvas dst(7, 4);
    dst.dc->stretchBlt(0, 0, 4, 4, src.dc.get(), 0, 0, 2, 2, os::kSrcCopy);
    // A negative width mirrors.
    dst.dc->stretchBlt(7, 0, -2, 2, src.dc.get(), 0, 0, 2, 2, os::kSrcCopy);
    EXPECT_EQ(dst.art(), "rr....r\nrr...#.\n..##...\n..##...\n");
    // Copying a surface onto itself, overlapping, moves the pixels intact.
    Canvas s(6, 1);
    s.dc->setPixel(0, 0, kRed);
    s.dc->setPixel(1, 0, kBlack);
    s.dc->setPixel(2, 0, kBlue);
    s.dc->bitBlt(1, 0, 5, 1, s.dc.get(), 0, 0, os::kSrcCopy);
    EXPECT_EQ(s.art(), "rr#b..\n");
}

TEST(Blit, HalftoneShrinkingAveragesWhatEachPixelCovers)
{
    // Black vertical lines one pixel wide every fourth column, on white.
    Canvas src(8, 4);
    src.dc->patBlt(Rect{0, 0, 8, 4}, os::kWhiteness);
    for (int y = 0; y < 4; y++) {
        src.dc->setPixel(0, y, kBlack);
        src.dc->setPixel(4, y, kBlack);
    }
    struct Case {
        int mode;
        os::Color expected;
    } cases[] = {
        {os::StretchDelete, kWhite},                   // the pixel taken misses the line
        {os::StretchHalftone, os::rgb(191, 191, 191)},  // a quarter of each 4x4 box is black
    };
    for (const Case& c : cases) {
        Canvas dst(2, 1);
        dst.dc->setStretchMode(c.mode);
        dst.dc->stretchBlt(0, 0, 2, 1, src.dc.get(), 0, 0, 8, 4, os::kSrcCopy);
        EXPECT_EQ(dst.dc->getPixel(0, 0), c.expected) << "mode " << c.mode;
        EXPECT_EQ(dst.dc->getPixel(1, 0), c.expected) << "mode " << c.mode;
    }
    // Halftone enlarging keeps the pixels as they are; a mirrored shrink averages the same boxes.
    Canvas big(16, 1);
    big.dc->setStretchMode(os::StretchHalftone);
    big.dc->stretchBlt(0, 0, 16, 1, src.dc.get(), 0, 0, 8, 1, os::kSrcCopy);
    EXPECT_EQ(big.dc->getPixel(0, 0), kBlack);
    EXPECT_EQ(big.dc->getPixel(2, 0), kWhite);
    Canvas mirrored(2, 1);
    mirrored.dc->setStretchMode(os::StretchHalftone);
    src.dc->setPixel(4, 0, kWhite);  // the right box now holds three black pixels of sixteen
    mirrored.dc->stretchBlt(2, 0, -2, 1, src.dc.get(), 0, 0, 8, 4, os::kSrcCopy);
    EXPECT_EQ(mirrored.dc->getPixel(0, 0), os::rgb(207, 207, 207));
    EXPECT_EQ(mirrored.dc->getPixel(1, 0), os::rgb(191, 191, 191));
}

TEST(Blit, AlphaBlendPerPixel)
{
    Canvas src(3, 1), dst(3, 1);
    os::Surface& s = src.surface();
    s.set(0, 0, 0x00000000);         // transparent
    s.set(1, 0, 0xFF00FF00);         // opaque green
    s.set(2, 0, 0x80800000);         // half red, premultiplied
    dst.surface().fill(0xFF0000FF);  // blue
    EXPECT_TRUE(dst.dc->alphaBlend(0, 0, 3, 1, src.dc.get(), 0, 0, 3, 1, 255, true));
    EXPECT_EQ(dst.px(0, 0), 0x0000FFu);
    EXPECT_EQ(dst.px(1, 0), 0x00FF00u);
    EXPECT_EQ(dst.px(2, 0), 0x80007Fu);
    // A constant alpha without per-pixel alpha mixes the whole source.
    dst.surface().fill(0xFF000000);
    EXPECT_TRUE(dst.dc->alphaBlend(0, 0, 3, 1, src.dc.get(), 0, 0, 3, 1, 128, false));
    EXPECT_EQ(dst.px(1, 0), 0x008000u);
    // A source rectangle outside the source is refused.
    EXPECT_FALSE(dst.dc->alphaBlend(0, 0, 3, 1, src.dc.get(), 1, 0, 3, 1, 255, true));
}

TEST(Images, RoundTripThroughEveryDepth)
{
    Canvas c(5, 2);
    const os::Color colours[5] = {kRed, kBlue, kBlack, kWhite, os::rgb(10, 200, 30)};
    for (int x = 0; x < 5; x++)
        c.dc->setPixel(x, 1, colours[x]);
    // The colour table: the five colours (blue, green, red, unused).
    uint8_t table[5 * 4] = {};
    for (int i = 0; i < 5; i++) {
        table[i * 4] = os::blueOf(colours[i]);
        table[i * 4 + 1] = os::greenOf(colours[i]);
        table[i * 4 + 2] = os::redOf(colours[i]);
    }
    for (int bpp : {4, 8, 16, 24, 32}) {
        os::ImageLayout l;
        l.width = 5;
        l.height = 2;
        l.bpp = bpp;
        if (bpp <= 8) {
            l.colors = table;
            l.colorCount = 5;
        }
        std::vector<uint8_t> rows(l.imageSize());
        ASSERT_TRUE(os::readImage(c.bitmap, l, rows.data())) << bpp;
        Canvas d(5, 2);
        ASSERT_TRUE(os::writeImage(d.bitmap, l, rows.data())) << bpp;
        if (bpp == 16)
            continue;  // 5 bits per channel lose the odd colour
        EXPECT_EQ(d.art(), c.art()) << bpp;
        for (int x = 0; x < 5; x++)
            EXPECT_EQ(d.px(x, 1), os::toPixel(colours[x]) & 0xFFFFFF) << bpp;
    }
    // Bottom row first unless top-down; rows padded to 4 bytes.
    os::ImageLayout l1;
    l1.width = 17;
    l1.height = 2;
    l1.bpp = 1;
    EXPECT_EQ(l1.stride(), 4u);
    std::vector<uint8_t> bits(l1.imageSize(), 0xFF);
    bits[0] = 0x7F;  // first pixel of the bottom row black
    auto s = os::surfaceFromImage(l1, bits.data(), true);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->mono());
    EXPECT_EQ(s->get(0, 1), os::kBlackPixel);
    EXPECT_EQ(s->get(0, 0), os::kWhitePixel);
    // Bad layouts are refused.
    os::ImageLayout bad = l1;
    bad.bpp = 7;
    EXPECT_FALSE(os::surfaceFromImage(bad, bits.data()));
    bad.bpp = 8;  // no table
    EXPECT_FALSE(os::surfaceFromImage(bad, bits.data()));
    os::ImageLayout big = l1;
    big.width = 100;
    EXPECT_FALSE(os::readImage(c.bitmap, big, bits.data()));
}

TEST(Icons, MaskAndColour)
{
    // Mask black: show the colour; mask white and colour black: keep; mask
    // white and colour white: invert.
    os::Handle color = os::createBitmap(3, 1, 32);
    os::bitmapSurface(color)->set(0, 0, os::toPixel(kRed));
    os::bitmapSurface(color)->set(1, 0, os::kBlackPixel);
    os::bitmapSurface(color)->set(2, 0, os::kWhitePixel);
    os::Handle mask = os::createBitmap(3, 1, 1);
    os::bitmapSurface(mask)->set(1, 0, os::kWhitePixel);
    os::bitmapSurface(mask)->set(2, 0, os::kWhitePixel);
    os::Handle icon = os::createIcon(color, mask, Point{1, 0}, true);
    os::deleteObject(color);
    os::deleteObject(mask);
    ASSERT_EQ(os::objectKind(icon), os::ObjIcon);
    Canvas c(4, 1);
    c.dc->setPixel(1, 0, kBlue);
    c.dc->setPixel(2, 0, kBlack);
    c.dc->setTextColor(kBlue);
    EXPECT_TRUE(os::drawIcon(*c.dc, 0, 0, icon));
    EXPECT_EQ(c.art(), "rb..\n");
    EXPECT_EQ(c.dc->textColor(), kBlue);  // restored
    os::IconInfo info;
    ASSERT_TRUE(os::iconInfo(icon, info));
    EXPECT_EQ(info.hotSpot, (Point{1, 0}));
    EXPECT_TRUE(info.cursor);
    os::deleteObject(icon);
    EXPECT_FALSE(os::drawIcon(*c.dc, 0, 0, icon));
}

// Drawing image rows straight into a colour target must give what a blit
// from a surface made of the whole image gives: every depth, scaled down and
// up, mirrored, a source partly outside the image, a clip with a hole and a
// moved origin.
TEST(Images, StretchedRowsMatchTheBlitOfTheWholeImage)
{
    constexpr int32_t w = 7, h = 5;
    uint8_t table[16 * 4] = {};
    for (int i = 0; i < 16; i++) {
        table[i * 4] = uint8_t(i * 16);
        table[i * 4 + 1] = uint8_t(255 - i * 9);
        table[i * 4 + 2] = uint8_t(i * 5 + 3);
    }
    struct Case {
        const char* name;
        Rect dst, src;
        bool clipHole, movedOrigin;
    };
    const Case cases[] = {
        {"same size", {1, 1, 8, 6}, {0, 0, w, h}, false, false},
        {"down", {0, 0, 4, 3}, {0, 0, w, h}, false, false},
        {"down a little", {0, 0, 6, 4}, {0, 0, w, h}, false, false},
        {"mirrored down", {6, 4, 0, 0}, {0, 0, w, h}, false, false},
        {"up", {2, 1, 19, 15}, {0, 0, w, h}, false, false},
        {"mirrored", {18, 14, 1, 2}, {0, 0, w, h}, false, false},
        {"source part", {0, 0, 12, 9}, {2, 1, 6, 4}, false, false},
        {"source outside", {0, 0, 16, 12}, {-3, -2, w + 3, h + 2}, false, false},
        {"clipped", {0, 0, 20, 16}, {0, 0, w, h}, true, false},
        {"origin", {0, 0, 14, 10}, {0, 0, w, h}, true, true},
    };
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        os::ImageLayout l;
        l.width = w;
        l.height = h;
        l.bpp = bpp;
        if (bpp == 4 || bpp == 8) {
            l.colors = table;
            l.colorCount = bpp == 4 ? 16 : 12;  // indexes past 12 read black
        }
        std::vector<uint8_t> rows(l.imageSize());
        for (size_t i = 0; i < rows.size(); i++)
            rows[i] = uint8_t(i * 37 + 11);
        for (const Case& c : cases) {
            Canvas direct(20, 16), viaBlit(20, 16);
            for (Canvas* k : {&direct, &viaBlit}) {
                if (c.clipHole) {
                    os::Region r;
                    os::Region::combine(r, os::Region(Rect{1, 1, 18, 15}), os::Region(Rect{5, 4, 9, 8}),
                                        os::CombineDiff);
                    k->dc->selectClip(&r);
                }
                if (c.movedOrigin)
                    k->dc->setViewportOrigin(Point{3, 2});
            }
            ASSERT_TRUE(os::stretchImage(*direct.dc, c.dst, c.src, l, rows.data())) << bpp << c.name;
            auto s = os::surfaceFromImage(l, rows.data());
            os::Handle bm = os::bitmapFromSurface(s);
            auto mem = os::Dc::memory();
            mem->selectObject(bm);
            viaBlit.dc->stretchBlt(c.dst.left, c.dst.top, c.dst.width(), c.dst.height(), mem.get(), c.src.left,
                                   c.src.top, c.src.width(), c.src.height(), os::kSrcCopy);
            mem.reset();
            os::deleteObject(bm);
            for (int32_t y = 0; y < 16; y++)
                for (int32_t x = 0; x < 20; x++)
                    ASSERT_EQ(direct.surface().get(x, y), viaBlit.surface().get(x, y))
                        << "bpp " << bpp << ", " << c.name << " at " << x << "," << y;
        }
    }
}
