// Off-screen painting (the update rectangle reaches the target only when the paint ends or goes
// on, the shared bitmap serves one paint at a time), drag images moved over a context standing for
// the screen, the picture effects and inflation.
#include <gtest/gtest.h>

#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "guilib/colours.h"
#include "guilib/gdi.h"
#include "guilib/offscreen.h"
#include "os/bitmap.h"

using namespace klpw;

namespace {

constexpr os::Color white = 0xFFFFFF, red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000;

struct Offscreen : ::testing::Test {
    int module = 0;
    std::unique_ptr<os::Dc> target;
    os::Handle canvas = 0;
    void SetUp() override
    {
        GDI_init(nullptr, &module, 0, nullptr);
        target = os::Dc::memory();
        canvas = os::createBitmap(60, 40, 32);
        target->selectObject(canvas);
        fill(canvas, white);
    }
    void TearDown() override
    {
        target.reset();
        os::deleteObject(canvas);
        GDI_term();
    }
    static void fill(os::Handle bmp, os::Color c) { os::bitmapSurface(bmp)->fill(os::toPixel(c)); }
    os::Color at(int x, int y) const { return os::toColor(os::bitmapSurface(canvas)->get(x, y)); }
    static void paint(os::Dc* dc, const qrect& r, os::Color c)
    {
        os::Handle b = os::createSolidBrush(c);
        dc->fillRect(os::Rect{r.left, r.top, r.right + 1, r.bottom + 1}, b);
        os::deleteObject(b);
    }
};

}  // namespace

TEST_F(Offscreen, APaintReachesItsTargetWhenItEndsAndOnlyInItsUpdateRectangle)
{
    // Outside the area: nothing begins and the arguments stay as they were.
    os::Dc* dc = target.get();
    qrect area{10, 10, 39, 29}, update{45, 0, 50, 5};
    EXPECT_EQ(GDIoffscreenPaintBegin(nullptr, dc, area, update), nullptr);
    EXPECT_EQ(dc, target.get());
    EXPECT_EQ(area.left, 10);
    EXPECT_EQ(GDI_currentPaintArea(), nullptr);

    update = qrect{0, 0, 24, 24};  // cut to the area: 10..24
    GDIoffscreenPaint* p = GDIoffscreenPaintBegin(nullptr, dc, area, update);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(dc, target.get());
    EXPECT_EQ(area.left, 0);  // relative to the area now
    EXPECT_EQ(area.right, 29);
    EXPECT_EQ(update.left, 0);
    EXPECT_EQ(update.right, 14);
    EXPECT_EQ(update.bottom, 14);
    ASSERT_NE(GDI_currentPaintArea(), nullptr);
    EXPECT_EQ(GDI_currentPaintArea()->left, 10);
    EXPECT_TRUE(GDI_sharedOffscreenInUse());
    paint(dc, area, red);
    EXPECT_EQ(at(15, 15), white);  // nothing yet on the target
    GDIoffscreenPaintEnd(p);
    EXPECT_EQ(GDI_currentPaintArea(), nullptr);
    EXPECT_FALSE(GDI_sharedOffscreenInUse());
    EXPECT_TRUE(GDI_sharedOffscreenMade());
    EXPECT_EQ(at(10, 10), red);
    EXPECT_EQ(at(24, 24), red);
    EXPECT_EQ(at(25, 15), white);  // in the area, outside the update rectangle
    EXPECT_EQ(at(9, 15), white);
    GDIoffscreenPaintEnd(nullptr);
}

TEST_F(Offscreen, ContinuedPaintsFlushAndNestedOnesTakeTheirOwnBitmap)
{
    os::Dc* dc = target.get();
    qrect area{0, 0, 59, 39}, update{0, 0, 9, 9};
    GDIoffscreenPaint* outer = GDIoffscreenPaintBegin(nullptr, dc, area, update);
    ASSERT_NE(outer, nullptr);
    EXPECT_TRUE(outer->shared);
    paint(dc, update, green);

    // A second paint while the first runs gets a bitmap of its own.
    os::Dc* dc2 = target.get();
    qrect area2{30, 20, 49, 29}, update2{30, 20, 49, 29};
    GDIoffscreenPaint* inner = GDIoffscreenPaintBegin(nullptr, dc2, area2, update2);
    ASSERT_NE(inner, nullptr);
    EXPECT_FALSE(inner->shared);
    EXPECT_NE(inner->bitmap, outer->bitmap);
    paint(dc2, area2, blue);
    GDIoffscreenPaintEnd(inner);
    EXPECT_EQ(at(35, 25), blue);
    EXPECT_TRUE(GDI_sharedOffscreenInUse());  // still the outer paint's
    EXPECT_EQ(GDI_currentPaintArea(), nullptr);

    // Going on with its own record copies what was painted so far, then takes the new rectangle.
    EXPECT_EQ(at(5, 5), white);
    area = qrect{0, 0, 59, 39}, update = qrect{20, 0, 29, 9};
    ASSERT_EQ(GDIoffscreenPaintBegin(outer, dc, area, update), outer);
    EXPECT_EQ(at(5, 5), green);
    paint(dc, update, red);
    EXPECT_EQ(at(25, 5), white);
    GDIoffscreenPaintEnd(outer);
    EXPECT_EQ(at(25, 5), red);
    EXPECT_EQ(GDI_currentPaintArea(), nullptr);
    EXPECT_FALSE(GDI_sharedOffscreenInUse());
}

TEST_F(Offscreen, DragImagesMoveAndGiveBackWhatWasUnderThem)
{
    // The "screen": white with a blue column at x 12..13, so what lies under the image shows.
    os::Dc* screen = target.get();
    paint(screen, qrect{12, 0, 13, 39}, blue);
    os::Handle image = os::createBitmap(8, 8, 32);
    fill(image, red);
    os::Handle saved = os::createBitmap(8, 8, 32);
    struct Step {
        const char* what;
        qrect from, to;
    };
    qrect first{8, 8, 15, 15};
    GDI_dragBitmapFrom(screen, saved, &first);
    GDI_dragBitmapTo(screen, image, 0, &first);
    EXPECT_EQ(at(12, 10), red);
    const Step steps[] = {
        {"overlapping", first, {11, 9, 18, 16}},
        {"apart", {11, 9, 18, 16}, {40, 20, 47, 27}},
        {"back over the column", {40, 20, 47, 27}, {10, 30, 17, 37}},
    };
    for (const Step& s : steps) {
        GDI_dragBitmapMove(screen, image, 0, saved, &s.from, &s.to);
        EXPECT_EQ(at(s.to.left, s.to.top), red) << s.what;
        EXPECT_EQ(at(s.to.right, s.to.bottom), red) << s.what;
        // Where the image was and no longer is, the screen is as it was.
        for (int y = s.from.top; y <= s.from.bottom; ++y)
            for (int x = s.from.left; x <= s.from.right; ++x)
                if (x < s.to.left || x > s.to.right || y < s.to.top || y > s.to.bottom)
                    ASSERT_EQ(at(x, y), x == 12 || x == 13 ? blue : white) << s.what << " " << x << "," << y;
    }
    // The saved bitmap holds what lies under the image now: the column at 12..13 is at 2..3.
    auto savedAt = [&](int x, int y) { return os::toColor(os::bitmapSurface(saved)->get(x, y)); };
    EXPECT_EQ(savedAt(2, 4), blue);
    EXPECT_EQ(savedAt(5, 4), white);

    // Through the alpha channel: a half-transparent red over white.
    os::Handle alpha = os::createBitmap(4, 4, 32, true);
    os::bitmapSurface(alpha)->fill(0x80FF0000);  // alpha 0x80, red 0xFF, premultiplied is not asked for
    qrect spot{50, 2, 53, 5};
    GDI_dragBitmapTo(screen, alpha, GDIdragAlpha, &spot);
    os::Color c = at(51, 3);
    EXPECT_GT(os::redOf(c), 0xF0);
    EXPECT_GT(os::greenOf(c), 0x60);
    EXPECT_LT(os::greenOf(c), 0xA0);
    os::deleteObject(alpha);
    os::deleteObject(image);
    os::deleteObject(saved);
}

TEST_F(Offscreen, PictureEffects)
{
    // Grey: pure red gives 76, in place in the pixmap and in the bitmap made from it.
    HPIXMAP p = GDIcreateHPIXMAP(2, 1, 24, false);
    std::uint8_t* row = GDIlockHPIXMAP(p);
    row[2] = 0xFF;                               // pixel 0: red (blue, green, red)
    row[3] = 0x10, row[4] = 0x20, row[5] = 0x30;  // pixel 1
    GDIunlockHPIXMAP(p);
    os::Handle grey = GDImakeGrayScale(p);
    ASSERT_NE(grey, 0u);
    EXPECT_EQ(row[0], 76);
    EXPECT_EQ(row[1], 76);
    EXPECT_EQ(row[2], 76);
    EXPECT_EQ(row[3], std::uint8_t(0x10 * 0.114 + 0x30 * 0.299 + 0x20 * 0.587));
    EXPECT_EQ(os::toColor(os::bitmapSurface(grey)->get(0, 0)), os::rgb(76, 76, 76));
    os::deleteObject(grey);
    GDIdeleteHPIXMAP(p);

    // Highlighted: half way to blue; a transparent pixel of a 32-bit pixmap stays.
    HPIXMAP q = GDIcreateHPIXMAP(2, 1, 32, false);
    row = GDIlockHPIXMAP(q);
    row[0] = row[1] = row[2] = 0, row[3] = 0xFF;
    row[4] = row[5] = row[6] = 0x40, row[7] = 0;
    os::Handle lit = GDImakeHilited(q, 128, 0xFF0000);
    EXPECT_EQ(row[0], 0xFF * 128 / 256);
    EXPECT_EQ(row[2], 0);
    EXPECT_EQ(row[4], 0x40);
    os::deleteObject(lit);
    GDIdeleteHPIXMAP(q);
    EXPECT_EQ(GDImakeGrayScale(nullptr), 0u);

    // Recoloured and more transparent copies; the original bitmap is left alone.
    os::Handle src = os::createBitmap(2, 1, 32, true);
    os::SurfaceRef s = os::bitmapSurface(src);
    s->set(0, 0, 0xFFFF0000);  // red, opaque
    s->set(1, 0, 0xFF00FF00);  // green, opaque
    struct Case {
        const char* what;
        std::uint32_t other;
        bool bits24;
        os::Pixel first, second;
    };
    const Case cases[] = {
        {"others kept, alpha", 0x80000031, false, 0x400000FF, 0x8000FF00},
        {"others painted, alpha", 0x000000, false, 0x400000FF, 0x80000000},
        {"24 bits: no alpha", 0x80000031, true, 0xFF0000FF, 0xFF00FF00},
    };
    for (const Case& c : cases) {
        os::Handle out = GDIreplaceColors(src, red, blue, 0x40, 0x80, c.bits24, c.other);
        ASSERT_NE(out, 0u) << c.what;
        EXPECT_EQ(os::bitmapSurface(out)->get(0, 0), c.first) << c.what;
        EXPECT_EQ(os::bitmapSurface(out)->get(1, 0), c.second) << c.what;
        os::deleteObject(out);
    }
    EXPECT_EQ(s->get(0, 0), 0xFFFF0000u);
    s->set(1, 0, 0x0000FF00);  // transparent
    os::Handle faded = GDIsetAlphaLevel(src, 0);
    EXPECT_EQ(os::bitmapSurface(faded)->get(0, 0) >> 24, 254u);  // 255 x 255 / 256
    EXPECT_EQ(os::bitmapSurface(faded)->get(1, 0) >> 24, 0u);
    os::deleteObject(faded);
    faded = GDIsetAlphaLevel(src, 128);
    EXPECT_EQ(os::bitmapSurface(faded)->get(0, 0) >> 24, std::uint32_t(127 * 255 / 256));
    os::deleteObject(faded);
    os::deleteObject(src);
}

TEST(GdiUncompress, InflatesWholeStreamsAndRefusesTheRest)
{
    std::string text(300, 'z');
    text += "the end";
    uLongf packedSize = compressBound(uLong(text.size()));
    std::vector<std::uint8_t> packed(packedSize);
    ASSERT_EQ(compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size())), Z_OK);
    std::vector<std::uint8_t> out(400);
    std::uint32_t room = std::uint32_t(out.size());
    ASSERT_TRUE(GDIuncompress(out.data(), &room, packed.data(), std::uint32_t(packedSize)));
    EXPECT_EQ(room, text.size());
    EXPECT_EQ(std::string(out.begin(), out.begin() + room), text);
    room = 100;  // too little room
    EXPECT_FALSE(GDIuncompress(out.data(), &room, packed.data(), std::uint32_t(packedSize)));
    room = 400;
    EXPECT_FALSE(GDIuncompress(out.data(), &room, packed.data(), std::uint32_t(packedSize / 2)));  // cut short
    packed[0] ^= 0xFF;
    EXPECT_FALSE(GDIuncompress(out.data(), &room, packed.data(), std::uint32_t(packedSize)));
    std::int32_t len = 5;
    EXPECT_FALSE(GDIconvToSysPict("abc", 3, &len));
    EXPECT_EQ(len, 0);
}
