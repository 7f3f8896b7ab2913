// Bitmaps, masks, alpha drawing, icons and cursors of the drawing layer.
#include "platform/gdibitmaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/resbundle.h"
#include "os/bitmap.h"
#include "platform/gdicolours.h"
#include "platform/gdistate.h"
#include "platform/tests/gdi_fixture.h"

using gditest::Canvas;
using gditest::Gdi;
using gditest::kBlack;
using gditest::kBlue;
using gditest::kRed;
using gditest::kWhite;

namespace {

// A failed query is recorded by EXPECT_TRUE without stopping the test; the caller then compares
// the fields of the default-constructed info.
os::BitmapInfo infoOf(os::Handle bmp)
{
    os::BitmapInfo i;
    EXPECT_TRUE(os::bitmapInfo(bmp, i));
    return i;
}

// A w x h colour bitmap filled with one colour.
os::Handle solidBitmap(int32_t w, int32_t h, os::Color c)
{
    // Depth 0 without a context gives a colour bitmap. A surface pixel has red in bits 16 to 23
    // while os::Color has it in the low byte, so the colour must pass through toPixel or kRed
    // would fill blue. The tests delete the handle themselves.
    os::Handle b = GDIcreateBitmap(w, h, 0, nullptr);
    os::bitmapSurface(b)->fill(os::toPixel(c));
    return b;
}

// A monochrome mask from rows of '#' (picture) and '.' (transparent).
os::Handle maskOf(const std::vector<std::string>& rows)
{
    // The first row sets the width, so there must be at least one row and the others should have
    // the same length. Every pixel is written, so the mask does not depend on how a new bitmap
    // starts.
    os::Handle m = GDIcreateBitmap(int32_t(rows[0].size()), int32_t(rows.size()), 1, nullptr);
    for (size_t y = 0; y < rows.size(); y++)
        for (size_t x = 0; x < rows[y].size(); x++)
            os::bitmapSurface(m)->set(int32_t(x), int32_t(y), rows[y][x] == '#' ? os::kBlackPixel : os::kWhitePixel);
    return m;
}

}  // namespace

TEST_F(Gdi, BitmapDepths)
{
    os::Handle mono = GDIcreateBitmap(3, 2, 1, nullptr);
    EXPECT_EQ(infoOf(mono).depth, 1);
    os::Handle alpha = GDIcreateBitmapEx(3, 2, 32, nullptr);
    EXPECT_EQ(infoOf(alpha).depth, 32);
    EXPECT_TRUE(infoOf(alpha).alpha);
    // Without a context a requested depth of 8 becomes 32; of the depths tried here only 1 stays
    // monochrome.
    os::Handle screen = GDIcreateBitmap(3, 2, 8, nullptr);
    EXPECT_EQ(infoOf(screen).depth, 32);
    Canvas c;
    std::unique_ptr<os::Dc> monoDc = os::Dc::memory();  // starts on a monochrome bitmap
    // The context decides here: with a monochrome bitmap selected in it, a request for 24 still
    // gives depth 1.
    EXPECT_EQ(infoOf(GDIcreateBitmap(3, 2, 24, monoDc.get())).depth, 1);
    EXPECT_EQ(GDIcreateBitmap(-1, 2, 24, nullptr), 0u);
    for (os::Handle h : {mono, alpha, screen})
        GDIdeleteBitmap(h);
}

TEST_F(Gdi, MasksAreOnePixelLarger)
{
    os::Handle bmp = GDIcreateBitmap(16, 16, 0, nullptr);
    os::Handle mask = GDIcreateBitmapMask(bmp, 0, nullptr, 0);
    EXPECT_EQ(infoOf(mask).width, 17);
    EXPECT_EQ(infoOf(mask).height, 17);
    EXPECT_EQ(infoOf(mask).depth, 1);
    // A mask passed in is reused and answered unchanged, so the loop at the end has just three
    // handles to free.
    EXPECT_EQ(GDIcreateBitmapMask(bmp, mask, nullptr, 0), mask);
    // Rectangles include their right and bottom edges: 0..9 by 0..4 is 10 x 5 pixels, and the
    // extra pixel makes the chisel mask 11 x 6.
    qrect part{0, 0, 9, 4};
    os::Handle chisel = GDIcreateBitmapChisel(bmp, 0, &part);
    EXPECT_EQ(infoOf(chisel).width, 11);
    EXPECT_EQ(infoOf(chisel).height, 6);
    for (os::Handle h : {bmp, mask, chisel})
        GDIdeleteBitmapMask(h);
}

TEST_F(Gdi, DrawBitmapAtItsOwnSizeRewritesTheDestination)
{
    Canvas c(40, 40);
    os::Handle bmp = solidBitmap(16, 16, kRed);
    // The right and bottom of dst are placeholders. With the last argument 0 they are computed
    // from the source: 10 + 15 = 25 and 20 + 15 = 35.
    qrect src{0, 0, 15, 15}, dst{10, 20, 0, 0};
    GDIdrawBitmap(c.get(), bmp, 0, &src, &dst, 0);
    EXPECT_EQ(dst.left, 10);
    EXPECT_EQ(dst.top, 20);
    EXPECT_EQ(dst.right, 25);
    EXPECT_EQ(dst.bottom, 35);
    // 16 x 16 = 256 pixels. The next two checks pin the inclusive edge: x = 25 is the last red
    // column and x = 26 is untouched.
    EXPECT_EQ(c.painted(), 256);
    EXPECT_EQ(c.px(25, 35), kRed);
    EXPECT_EQ(c.px(26, 35), kWhite);
    GDIdeleteBitmap(bmp);
}

TEST_F(Gdi, DrawBitmapStretched)
{
    Canvas c(6, 6);
    os::Handle bmp = solidBitmap(2, 2, kBlue);
    // One differing corner shows the orientation as well as the scale. The 2 x 2 picture fills
    // 1..4 in both directions, so each source pixel becomes a 2 x 2 block. The null source
    // rectangle stands for the whole bitmap.
    os::bitmapSurface(bmp)->set(0, 0, os::toPixel(kRed));
    qrect dst{1, 1, 4, 4};
    GDIdrawBitmap(c.get(), bmp, 0, nullptr, &dst, 1);
    EXPECT_EQ(c.art(), "......\n"
                       ".rrbb.\n"
                       ".rrbb.\n"
                       ".bbbb.\n"
                       ".bbbb.\n"
                       "......\n");
    EXPECT_EQ(dst.right, 4);  // left alone when stretching
    GDIdeleteBitmap(bmp);
}

TEST_F(Gdi, MaskKeepsTheDestinationUnderWhite)
{
    Canvas c(4, 2);
    qrect all{0, 0, 3, 1};
    GDIfillRect(c.get(), &all, GDIgetStockBrush(4));  // black background to keep
    // One red pixel on the black ground lies under a white mask pixel, so the final 'r' proves
    // that the old content is kept and not merely painted black.
    GDIsetPixel(c.get(), 3, 1, 0x0000FF);
    os::Handle bmp = solidBitmap(4, 2, kBlue);
    os::Handle mask = maskOf({"#..#", ".##."});
    qrect dst{0, 0, 0, 0};
    // An unusual text colour makes a missing restore visible, and it would also show up in the
    // picture if the masking used it.
    c->setTextColor(os::rgb(1, 2, 3));
    GDIdrawBitmap(c.get(), bmp, mask, nullptr, &dst, 0);
    EXPECT_EQ(c.art(), "b##b\n#bbr\n");
    EXPECT_EQ(c->textColor(), os::rgb(1, 2, 3));  // restored
    GDIdeleteBitmap(bmp);
    GDIdeleteBitmapMask(mask);
}

TEST_F(Gdi, AlphaBitmapsBlendByEachPixel)
{
    ASSERT_TRUE(GDIhasAlphaSupport());
    Canvas c(3, 1);
    os::Handle bmp = GDIcreateBitmap(3, 1, 32, nullptr);
    os::Surface& s = *os::bitmapSurface(bmp);
    s.set(0, 0, 0x00FF0000);  // red, alpha 0
    s.set(1, 0, 0xFF0000FF);  // blue, alpha 255
    // Black at alpha 128 over white leaves 255 * (255 - 128) / 255 = 127 in each channel; the
    // check allows 1 either way for rounding.
    s.set(2, 0, 0x80000000);  // black, alpha 128
    qrect dst{0, 0, 0, 0};
    EXPECT_TRUE(GDIdrawAlphaBitmap(c.get(), bmp, nullptr, &dst, 0));
    EXPECT_EQ(c.px(0, 0), kWhite);
    EXPECT_EQ(c.px(1, 0), kBlue);
    os::Color half = c.px(2, 0);
    EXPECT_NEAR(os::redOf(half), 127, 1);
    EXPECT_EQ(dst.right, 2);
    GDIdeleteBitmap(bmp);
}

TEST_F(Gdi, AlphaDrawingAnswersFalseWithoutSupport)
{
    Canvas c(2, 2);
    os::Handle bmp = GDIcreateBitmap(2, 2, 32, nullptr);
    // The flag is part of the shared drawing state, so it is switched back before the test ends.
    // With it off the call must answer false and leave the canvas unpainted.
    GDI_state().alpha = false;
    qrect dst{0, 0, 1, 1};
    EXPECT_FALSE(GDIdrawAlphaBitmap(c.get(), bmp, nullptr, &dst, 1));
    EXPECT_EQ(c.painted(), 0);
    GDI_state().alpha = true;
    GDIdeleteBitmap(bmp);
}

TEST_F(Gdi, CopyBitsCopiesMonochromeAsBlackOnWhite)
{
    Canvas to(4, 1);
    // A monochrome copy normally takes the text and background colours of the destination, which
    // would give "rbrb" here. The expected "#.#." shows that the copy uses black and white
    // instead, and the text colour is back afterwards.
    to->setTextColor(os::rgb(255, 0, 0));
    to->setBkColor(os::rgb(0, 0, 255));
    os::Handle mono = maskOf({"#.#."});
    std::unique_ptr<os::Dc> from = os::Dc::memory();
    from->selectObject(mono);
    qrect src{0, 0, 3, 0}, dst{0, 0, 0, 0};
    GDIcopyBits(from.get(), to.get(), &src, &dst, 0);
    EXPECT_EQ(to.art(), "#.#.\n");
    EXPECT_EQ(dst.right, 3);
    EXPECT_EQ(to->textColor(), os::rgb(255, 0, 0));
    // The context goes first, so that the mask is no longer selected anywhere when it is deleted.
    from.reset();
    GDIdeleteBitmapMask(mono);
}

TEST_F(Gdi, HiliteBitmapLaysACheckerboardOverThePicture)
{
    uint32_t red = 0x0000FF;
    {
        Canvas c(4, 2);
        qrect src{0, 0, 3, 1}, dst{0, 0, 0, 0};
        // Without a mask the colour falls on the pixels where x + y is even, over the whole source
        // area.
        GDIhiliteBitmap(c.get(), 0, &src, &dst, red, 0);
        EXPECT_EQ(c.art(), "r.r.\n.r.r\n");
    }
    {
        Canvas c(4, 2);
        os::Handle mask = maskOf({"##..", "##.."});
        qrect src{0, 0, 3, 1}, dst{0, 0, 0, 0};
        // With a mask only its black columns 0 and 1 are coloured, and the checkerboard is shifted
        // by one pixel: here x + y is odd.
        GDIhiliteBitmap(c.get(), mask, &src, &dst, red, 0);
        EXPECT_EQ(c.art(), ".r..\nr...\n");
        GDIdeleteBitmapMask(mask);
    }
}

TEST_F(Gdi, ChiselEngravesTheMask)
{
    Canvas c(5, 5);
    os::Handle mask = maskOf({"##", "##"});
    qrect dst{1, 1, 0, 0};
    // The light copy lies one pixel right of and below the dark one, so a 2 x 2 mask at 1 covers
    // 1..3 and dst ends at 3, not 2.
    GDIdrawBitmapChisel(c.get(), mask, nullptr, &dst, 0);
    EXPECT_EQ(dst.right, 3);
    EXPECT_EQ(dst.bottom, 3);
    os::Color shadow = GDI_sysColor(16), light = GDI_sysColor(20);
    EXPECT_EQ(c.px(1, 1), shadow);
    // Both copies cover (2, 2); the shadow must win there, so the order in which they are painted
    // matters.
    EXPECT_EQ(c.px(2, 2), shadow);
    EXPECT_EQ(c.px(3, 3), light);
    EXPECT_EQ(c.px(3, 2), light);
    EXPECT_EQ(c.px(0, 0), kWhite);
    GDIdeleteBitmapMask(mask);
}

TEST_F(Gdi, MasksFromATransparentColour)
{
    Canvas c(3, 2);
    // The value has red in the low byte, so this is blue. White is the transparent colour below
    // and turns white in the mask; the two blue pixels turn black.
    GDIsetPixel(c.get(), 0, 0, 0xFF0000);
    GDIsetPixel(c.get(), 2, 1, 0xFF0000);
    os::Handle mask = GDImaskFromBitmap(c.get(), 3, 2, 0xFFFFFF);
    std::string rows;
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
            rows += gditest::pixelChar(os::bitmapSurface(mask)->get(x, y));
    EXPECT_EQ(rows, "#.."
                    "..#");
    GDIdeleteBitmapMask(mask);

    // Into part of a mask: the target's corner takes the source area's corner.
    os::Handle part = GDIcreateBitmap(4, 2, 1, nullptr);
    // Only the left and top of src count. Target columns 1 and 2 read source columns 1 and 2, so
    // the blue pixel at (2, 1) lands at (2, 1) of the mask, while columns 0 and 3 are not written.
    qrect target{1, 0, 2, 1}, src{1, 0, 0, 0};
    GDImakeMask(c.get(), &target, part, &src, 0xFFFFFF);
    rows.clear();
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 4; x++)
            rows += gditest::pixelChar(os::bitmapSurface(part)->get(x, y));
    EXPECT_EQ(rows, "#..#"
                    "#.##");               // untouched pixels stay black
    // The high byte 2 is the palette-relative form in which plain RGB values are set in a context.
    EXPECT_EQ(c->bkColor(), 0x02FFFFFFu);  // the source keeps the transparent colour
    GDIdeleteBitmapMask(part);
}

TEST_F(Gdi, CursorShowsThePictureWhereTheMaskIsBlack)
{
    os::Handle picture = solidBitmap(2, 2, kRed);
    os::Handle mask = maskOf({"#.", ".#"});
    qpoint hot{1, 1};
    os::Handle cursor = GDIcreateCursor(&hot, picture, mask);
    os::IconInfo info;
    ASSERT_TRUE(os::iconInfo(cursor, info));
    EXPECT_TRUE(info.cursor);
    EXPECT_EQ(info.hotSpot, (os::Point{1, 1}));
    // The 2 x 2 picture ends up in a 32 pixel wide cursor, so the area beyond the picture has to
    // be transparent too, as the check at (5, 5) shows.
    EXPECT_EQ(info.mask->width(), 32);
    EXPECT_EQ(os::toColor(info.color->get(0, 0)), kRed);
    // Where the mask is white the colour must be black: such pixels are combined with the screen
    // by exclusive or, and any other colour would tint what lies beneath.
    EXPECT_EQ(os::toColor(info.color->get(1, 0)), kBlack);
    EXPECT_EQ(info.mask->get(1, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(info.mask->get(5, 5) & 0xFFFFFF, 0xFFFFFFu);
    GDIdeleteCursor(cursor);
    GDIdeleteBitmap(picture);
    GDIdeleteBitmapMask(mask);
}

TEST_F(Gdi, SelectBitmapDropsTheClip)
{
    Canvas c(4, 4);
    qrect small{0, 0, 0, 0};
    // The clip leaves one pixel open. If it survived the selection, the fill below would not reach
    // (3, 3), which would stay white.
    GDIsetClipRect(c.get(), &small);
    os::Handle other = solidBitmap(4, 4, kWhite);
    os::Handle previous = GDIselectBitmap(c.get(), other);
    EXPECT_EQ(previous, c.bitmap);
    qrect all{0, 0, 3, 3};
    GDIfillRect(c.get(), &all, GDIgetStockBrush(4));
    EXPECT_EQ(os::toColor(os::bitmapSurface(other)->get(3, 3)), kBlack);
    // The canvas gets its own bitmap back before the other one is deleted, so that a selected
    // bitmap is never destroyed.
    GDIselectBitmap(c.get(), previous);
    GDIdeleteBitmap(other);
}

// This test starts and ends the drawing layer itself instead of using the Gdi fixture, because the
// icons must come from a bundle built here.
TEST(GdiIcons, IconsComeFromTheModuleBundle)
{
    // Icon 5: a 2 x 1 PNG, red and fully transparent.
    os::Surface png(2, 1, 32, 0);
    png.setHasAlpha(true);
    png.set(0, 0, 0xFFFF0000);
    // Blue with alpha 0: if the alpha were ignored, a blue pixel would appear at (2, 1).
    png.set(1, 0, 0x000000FF);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(png.encodePng(bytes), 0);
    RESbundleWriter w;
    w.add(RESBicon, 5, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    std::vector<uint8_t> bundle = w.bytes();
    RESbundleReader module;
    ASSERT_TRUE(module.open(bundle.data(), bundle.size()));
    // The bundle bytes and the reader are declared outside the inner block, so they outlive both
    // the canvas and GDI_term.
    GDI_init(nullptr, &module, 0, nullptr);
    {
        Canvas c(4, 2);
        qrect at{1, 1, 0, 0};
        EXPECT_TRUE(GDIdrawIcon(c.get(), 5, &at, 0, 0));  // draw flag 0: nothing
        EXPECT_EQ(c.painted(), 0);
        // The answer is true for a missing icon as well, so it does not tell whether anything was
        // painted.
        EXPECT_TRUE(GDIdrawIcon(c.get(), 6, &at, 0, 1));  // no such icon
        EXPECT_EQ(c.painted(), 0);
        EXPECT_TRUE(GDIdrawIcon(c.get(), 5, &at, 0, 1));
        EXPECT_EQ(c.art(), "....\n.r..\n");
    }
    GDI_term();
}
