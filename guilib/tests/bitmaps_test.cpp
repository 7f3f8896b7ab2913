// Font measures and size steps, text widths, bitmaps and masks, drawing through masks, engraved
// and blended images, cursors and polygons.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "guilib/bitmaps.h"
#include "guilib/colours.h"
#include "guilib/gdi.h"
#include "guilib/palettes.h"
#include "guilib/text.h"
#include "os/bitmap.h"

using namespace klpw;

namespace {

// Red is the low byte of an os::Color and blue the third.
constexpr os::Color red = 0x0000FF, green = 0x00FF00, white = 0xFFFFFF, black = 0x000000;

// Each test gets a freshly started library and a 20 x 20 canvas of 32 bits, selected into a memory
// context and filled green, so that whatever a call draws stands out against green.
struct Drawn : ::testing::Test {
    int module = 0;
    std::unique_ptr<os::Dc> dc;
    os::Handle canvas = 0;
    void SetUp() override
    {
        GDI_init(nullptr, &module, 0, nullptr);
        dc = os::Dc::memory();
        canvas = os::createBitmap(20, 20, 32);
        dc->selectObject(canvas);
        fill(canvas, green);
    }
    void TearDown() override
    {
        // The context goes first, so that the canvas is no longer selected when it is deleted.
        // Option-click mode is switched off here as well, because a failed ASSERT leaves a test
        // before its own reset.
        dc.reset();
        os::deleteObject(canvas);
        GDIsetOptionClick(nullptr, false);
        GDI_term();
    }
    // The rectangle's right and bottom are exclusive, unlike those of a qrect, and the loops are
    // cut to the surface, so the default rectangle also fills a 4 x 4 bitmap completely. Pixels
    // are written to the surface directly, without the drawing functions under test.
    static void fill(os::Handle bmp, os::Color c, os::Rect r = {0, 0, 20, 20})
    {
        os::SurfaceRef s = os::bitmapSurface(bmp);
        for (int y = r.top; y < r.bottom && y < s->height(); ++y)
            for (int x = r.left; x < r.right && x < s->width(); ++x)
                s->set(x, y, os::toPixel(c));
    }
    // Reads the bitmap itself, so the context's origin or clip cannot change the answer.
    os::Color at(int x, int y) const { return os::toColor(os::bitmapSurface(canvas)->get(x, y)); }
    static qfnt tahoma(std::uint8_t size, std::uint8_t extra = 0)
    {
        // The name has no terminator; its length, 6, is passed along with it.
        const qchar name[] = {'T', 'a', 'h', 'o', 'm', 'a'};
        qfnt f{};
        GDIsetFontName(&f, name, 6);
        f.packed = GDIpackFont(size, extra, 1, 0x22);
        return f;
    }
};

}  // namespace

TEST_F(Drawn, FontMeasuresAndSizeSteps)
{
    struct Step {
        std::uint8_t from;
        bool down;
        bool result;
        std::uint8_t to;
    };
    // Sizes move along a list of steps, not by one: 72 goes down to 60, and 65, which lies between
    // two steps, goes up to 72. At the ends, 1 and 72, the call answers false and leaves the size.
    const Step steps[] = {
        {72, true, true, 60}, {1, true, false, 1}, {10, true, true, 9},
        {65, false, true, 72}, {72, false, false, 72}, {10, false, true, 11},
    };
    for (const Step& s : steps) {
        qfnt f = tahoma(s.from);
        EXPECT_EQ(s.down ? GDIfontDecSize(&f) : GDIfontIncSize(&f), s.result) << int(s.from);
        EXPECT_EQ(GDIfontGetSize(&f), s.to) << int(s.from);
    }
    qfnt f = tahoma(12);
    EXPECT_TRUE(GDIfontIsTrueType(&f, 0));  // every face here is an outline face
    EXPECT_TRUE(GDIfontIsReal(&f));
    EXPECT_EQ(GDIfontPart(&f, 0, eGDIfontLineHeight),
              GDIfontPart(&f, 0, eGDIfontHeight) + GDIfontPart(&f, 0, eGDIfontExternalLeading));
    EXPECT_EQ(GDIfontPart(&f, 0, eGDIfontPart(9)), 0);
    qfnt spaced = tahoma(12, 9);
    EXPECT_EQ(GDIfontHeight(&spaced), GDIfontHeight(&f) + 12);  // 9 points at 96 pixels per inch
    EXPECT_EQ(GDIfontHeightTS(&spaced), GDIfontHeight(&spaced));
    EXPECT_EQ(GDIfontHeight(nullptr), 0);

    os::Handle font = GDIcreateFont(&f, 0, eThemeTextNone);
    os::Handle old = dc->selectObject(font);
    // The font is now selected into the context; measuring there must agree with measuring from
    // the qfnt alone.
    EXPECT_EQ(GDIfontHeight(dc.get(), 0), GDIfontHeight(&f));
    EXPECT_EQ(GDIfontPart(dc.get(), eGDIfontAscent), GDIfontPart(&f, 0, eGDIfontAscent));
    EXPECT_TRUE(GDIfontIsTrueType(dc.get(), 0));

    // Widths: in the context, in a text spec struct, in a context of its own; a character above
    // U+FFFF counts once, with the width of its pair.
    GDItextSpecStruct spec;
    spec.font = f;
    const qchar text[] = {'a', 'b', 0x1F600, 'c'};
    std::int32_t w = GDItextWidth(dc.get(), text, 4);
    // The sum leaves out only the character above U+FFFF, so a strictly greater width shows that
    // it was measured too.
    EXPECT_GT(w, GDItextWidth(dc.get(), text, 2) + GDIcharWidth(dc.get(), 'c'));
    EXPECT_EQ(GDItextWidth(text, 4, &spec), w);
    EXPECT_EQ(GDItextWidthTS(text, 4, &spec), w);
    EXPECT_EQ(GDIcharWidth(qchar('a'), &spec), GDIcharWidth(dc.get(), 'a'));
    spec.style = 1;
    EXPECT_GT(GDItextWidth(text, 4, &spec), w);  // bold is wider

    // Drawn at the current position, or handed over with it in option-click mode.
    static std::int32_t handedX = -1;
    // handedX is static because a lambda passed as a plain function pointer cannot capture a
    // local. It starts at -1, so the 7 below proves that the callback ran.
    GDIsetOptionClick([](os::Dc*, std::int32_t x, std::int32_t, const qchar*, std::int32_t) { handedX = x; }, true);
    dc->moveTo(7, 3);
    GDIdrawText(dc.get(), text, 2);
    EXPECT_EQ(handedX, 7);
    GDIsetOptionClick(nullptr, false);
    GDIdrawText(dc.get(), text, 2);
    // Counting from 7 also shows that the handed-over call before it did not move the position.
    EXPECT_EQ(dc->currentPosition().x, 7 + GDItextWidth(dc.get(), text, 2));
    // The old font goes back in before the test's own is deleted, so that no selected object is
    // deleted.
    dc->selectObject(old);
    GDIdeleteObject(font);
}

TEST_F(Drawn, BitmapsAndMasks)
{
    struct Made {
        int bpp;
        int depth;
    };
    // The 8-bit request is the one made with a context, and it is expected to come out at 32 bits,
    // the depth of the canvas selected there.
    for (Made m : {Made{1, 1}, Made{32, 32}, Made{8, 32}}) {
        os::Handle b = GDIcreateBitmap(6, 4, m.bpp, m.bpp == 8 ? dc.get() : nullptr);
        os::BitmapInfo info;
        ASSERT_TRUE(os::bitmapInfo(b, info)) << m.bpp;
        EXPECT_EQ(info.depth, m.depth) << m.bpp;
        EXPECT_EQ(info.width, 6);
        GDIdeleteBitmap(b);
    }
    os::Handle image = GDIcreateBitmap(4, 4, 32, nullptr);
    // Inclusive edges make this 10 x 5, and one more each way gives the 11 x 6 expected below. The
    // image is only 4 x 4, so the mask's size follows the rectangle.
    qrect r{0, 0, 9, 4};
    os::Handle mask = GDIcreateBitmapMask(image, 0, &r, 0);
    os::BitmapInfo info;
    ASSERT_TRUE(os::bitmapInfo(mask, info));
    EXPECT_EQ(info.width, 11);  // one pixel wider and higher
    EXPECT_EQ(info.height, 6);
    // The mask handed in is also the handle answered, so the single delete below is enough.
    EXPECT_EQ(GDIcreateBitmapChisel(image, mask, nullptr), mask);
    GDIdeleteBitmapMask(mask);

    // Through a mask: black shows the image, white the destination.
    fill(image, red);
    os::Handle m4 = os::createBitmap(4, 4, 1);
    fill(m4, black, {0, 0, 2, 4});
    fill(m4, white, {2, 0, 4, 4});
    qrect dst{5, 5, 19, 19};
    GDIdrawBitmap(dc.get(), image, m4, nullptr, &dst, false);
    EXPECT_EQ(at(5, 5), red);
    // x = 7 is column 2 of the mask, the first white one, so the canvas's green stays.
    EXPECT_EQ(at(7, 5), green);
    // The rectangle offered 15 pixels each way; unstretched, it is cut to the image's 4, so 5 + 4
    // - 1 = 8.
    EXPECT_EQ(dst.right, 8);  // the source's size
    EXPECT_EQ(dst.bottom, 8);
    // Stretched, the 4 x 4 image fills all 8 x 8 pixels: (7, 17) is the last one inside and (8,
    // 17) the first outside.
    qrect big{0, 10, 7, 17};
    GDIdrawBitmap(dc.get(), image, 0, nullptr, &big, true);
    EXPECT_EQ(at(7, 17), red);
    EXPECT_EQ(at(8, 17), green);

    // A mask made from the canvas: the colour's pixels become white.
    os::Handle made = GDImaskFromBitmap(dc.get(), 20, 20, green);
    os::SurfaceRef ms = os::bitmapSurface(made);
    // (19, 0) is still the green of the canvas, while (5, 5) was painted red through the mask
    // above.
    EXPECT_EQ(ms->get(19, 0), os::kWhitePixel);
    EXPECT_EQ(ms->get(5, 5), os::kBlackPixel);
    os::deleteObject(made);

    // Engraved: highlight one pixel down and right, then the shadow over it.
    fill(canvas, green);
    os::Handle dotMask = os::createBitmap(4, 4, 1);
    fill(dotMask, white);
    fill(dotMask, black, {1, 1, 2, 2});
    qrect at0{0, 0, 3, 3};
    GDIdrawBitmapChisel(dc.get(), dotMask, nullptr, &at0, false);
    // The mask's single black dot is at (1, 1): the shadow lands there and the highlight at (2,
    // 2).
    EXPECT_EQ(at(1, 1), GDIgetRealColor(0x80000034) & 0xFFFFFF);
    EXPECT_EQ(at(2, 2), GDIgetRealColor(0x80000036) & 0xFFFFFF);
    EXPECT_EQ(at(0, 0), green);

    // Option-click mode draws nothing.
    GDIsetOptionClick(nullptr, true);
    qrect again{0, 0, 3, 3};
    GDIdrawBitmap(dc.get(), image, 0, nullptr, &again, false);
    EXPECT_EQ(at(0, 0), green);
    // In this mode the icon call answers true without an icon; GDIdrawAlphaBitmap, in the next
    // test, answers false.
    EXPECT_TRUE(GDIdrawIcon(dc.get(), 1, &again, 0, true));
    GDIsetOptionClick(nullptr, false);
    EXPECT_FALSE(GDIdrawIcon(dc.get(), 1, &again, 0, true));  // no icon store in this build

    // Copying between contexts keeps the source's size unstretched.
    auto src = os::Dc::memory();
    src->selectObject(image);
    qrect from{0, 0, 1, 1}, to{18, 18, 19, 19};
    GDIcopyBits(src.get(), dc.get(), &from, &to, false);
    EXPECT_EQ(at(19, 19), red);
    // This context still has the image selected, so it must go before the image is deleted.
    src.reset();
    os::deleteObject(dotMask);
    os::deleteObject(m4);
    GDIdeleteBitmap(image);
}

TEST_F(Drawn, HighlightsBlendsCursorsAndPolygons)
{
    qrect dst{0, 0, 7, 7};
    GDIhiliteBitmap(dc.get(), 0, nullptr, &dst, red, true);
    // Counts columns with red in either of the top two rows. The exact pattern is left open; the
    // test asks only for some red inside the rectangle and none at (10, 10).
    int reds = 0;
    for (int x = 0; x < 8; ++x)
        reds += at(x, 0) == red || at(x, 1) == red;
    EXPECT_GT(reds, 0);
    EXPECT_EQ(at(10, 10), green);

    ASSERT_TRUE(GDIhasAlphaSupport());
    fill(canvas, black);
    os::Handle half = GDIcreateBitmap(2, 2, 32, nullptr);
    os::SurfaceRef hs = os::bitmapSurface(half);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            hs->set(x, y, 0x80FFFFFF);  // white at half alpha, not premultiplied
    qrect blend{4, 4, 15, 15};
    EXPECT_TRUE(GDIdrawAlphaBitmap(dc.get(), half, nullptr, &blend, false));
    EXPECT_EQ(blend.right, 5);
    os::Color grey = at(4, 4);
    // White at alpha 0x80 over black gives 255 * 128 / 255 = 128 in each channel; the tolerance of
    // 2 leaves room for rounding.
    EXPECT_NEAR(int(grey & 0xFF), 0x80, 2);
    EXPECT_EQ(at(6, 6), black);
    GDIsetOptionClick(nullptr, true);
    EXPECT_FALSE(GDIdrawAlphaBitmap(dc.get(), half, nullptr, &blend, false));
    GDIsetOptionClick(nullptr, false);
    GDIdeleteBitmap(half);

    os::Handle colour = os::createBitmap(32, 32, 32), mask = os::createBitmap(32, 32, 1);
    qpoint hot{5, 6};
    // The cursor does not take over the two bitmaps: they serve for a second cursor after this one
    // is deleted, and the test deletes them itself.
    os::Handle cursor = GDIcreateCursor(&hot, colour, mask);
    os::IconInfo ci;
    ASSERT_TRUE(os::iconInfo(cursor, ci));
    EXPECT_TRUE(ci.cursor);
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(ci.hotSpot, (os::Point{5, 6}));
    GDIdeleteCursor(cursor);
    EXPECT_EQ(os::objectKind(cursor), os::ObjNone);
    os::Handle plain = GDIcreateCursor(nullptr, colour, mask);
    ASSERT_TRUE(os::iconInfo(plain, ci));
    EXPECT_EQ(ci.hotSpot, (os::Point{0, 0}));
    GDIdeleteCursor(plain);
    os::deleteObject(colour);
    os::deleteObject(mask);

    fill(canvas, green);
    os::Handle brush = os::createSolidBrush(red);
    os::Handle pen = GDIcreatePen(1, black, 0);
    os::Handle oldBrush = GDIselectObject(dc.get(), brush), oldPen = GDIselectObject(dc.get(), pen);
    const qpoint tri[] = {{0, 0}, {10, 0}, {0, 10}};
    GDIfillPoly(dc.get(), tri, 3);
    EXPECT_EQ(at(2, 2), red);
    // The black pen is selected, yet the corner is red, so filling leaves the outline out; framing
    // below likewise ignores the red brush.
    EXPECT_EQ(at(0, 0), red);  // no pen
    fill(canvas, green);
    GDIframePoly(dc.get(), tri, 3);
    EXPECT_EQ(at(2, 2), green);  // no brush
    EXPECT_EQ(at(0, 0), black);
    GDIselectObject(dc.get(), oldBrush);
    GDIselectObject(dc.get(), oldPen);
    GDIdeleteObject(brush);
    GDIdeleteObject(pen);

    // The three start with values other than those expected, so each check shows that the call
    // wrote its result.
    std::uint32_t mc = 0;
    std::uint16_t v = 9;
    std::uint8_t flag = 0;
    GDIpictGetMaskSettings(mc, v, flag);
    EXPECT_EQ(mc, 0xFFFFu);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(flag, 255);
    std::int32_t dx = 0, dy = 0;
    GDIgetDeviceDPI(dc.get(), dx, dy);
    EXPECT_EQ(dx, dc->dpiX());
}

TEST(GdiPalettes, EntriesCrossInBlueGreenRedOrder)
{
    // The fields run blue, green, red, flags: the first entry's red is 0x30, and the last entry is
    // pure red, found at index 2.
    const qColorEntry entries[] = {{0x10, 0x20, 0x30, 0}, {0xFF, 0, 0, 4}, {0, 0, 0xFF, 0}};
    os::Handle pal = GDIcreatePalette(3, entries);
    ASSERT_EQ(os::paletteSize(pal), 3u);
    EXPECT_EQ(os::nearestPaletteIndex(pal, 0x0000FF), 2u);  // red, as the system's colours have it
    qColorEntry back[4] = {};
    // Four entries are asked of a palette of three; back has room for all four.
    EXPECT_EQ(GDIgetPaletteEntries(pal, 0, 4, back), 3);  // cut to the palette's end
    EXPECT_EQ(back[0].red, 0x30);
    EXPECT_EQ(back[1].flags, 4);
    const qColorEntry green{0, 0xFF, 0, 0};
    EXPECT_EQ(GDIsetPaletteEntries(pal, 1, 1, &green), 1);
    EXPECT_EQ(GDIsetPaletteEntries(pal, 1, 0, &green), 0);
    GDIanimatePalette(pal, 2, 1, &green);
    GDIgetPaletteEntries(pal, 1, 2, back);
    EXPECT_EQ(back[0].green, 0xFF);
    // The entry passed in had flags 0, so the reserved flag read back here comes from
    // GDIanimatePalette.
    EXPECT_EQ(back[1].flags, GDIpaletteReserved);
    GDIdeletePalette(pal);
    EXPECT_EQ(os::objectKind(pal), os::ObjNone);
}
