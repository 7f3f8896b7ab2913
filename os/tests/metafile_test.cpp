// The metafile players: records drawn through a context, objects made and
// deleted, the context's state kept, damaged bits refused or cut short.
#include "os/metafile.h"

#include <gtest/gtest.h>

#include "draw_fixture.h"
#include "metafile_fixture.h"
#include "os/objects.h"

using namespace drawtest;
using os::Point;
using os::Rect;

namespace {

// Black pixels counted in a box.
int blackIn(const Canvas& c, Rect r)
{
    int n = 0;
    for (int32_t y = r.top; y < r.bottom; y++)
        for (int32_t x = r.left; x < r.right; x++)
            n += c.px(x, y) == 0;
    return n;
}

}  // namespace

TEST(Metafile, TheFixtureDrawsItsShapesWithItsOwnPensAndBrushes)
{
    const std::vector<uint8_t> wmf = mftest::sampleMetafile();
    ASSERT_TRUE(os::isMetafile(wmf.data(), wmf.size()));
    EXPECT_FALSE(os::isEnhMetafile(wmf.data(), wmf.size()));
    Canvas c(40, 40);
    const os::Handle before = c.dc->currentObject(os::ObjBrush);
    ASSERT_TRUE(os::playMetafile(*c.dc, wmf.data(), wmf.size()));
    // The red rectangle with its black outline, the blue pie's upper right
    // quarter, the black line along the bottom.
    EXPECT_EQ(c.art(Rect{0, 0, 12, 3}), "##########..\n#rrrrrrrr#..\n#rrrrrrrr#..\n");
    EXPECT_EQ(c.px(34, 5), 0x0000FFu);
    EXPECT_EQ(c.px(24, 14), 0xFFFFFFu);  // the pie's lower left is not drawn
    EXPECT_EQ(blackIn(c, Rect{0, 35, 40, 36}), 38);
    // The state is as before: the metafile's brush is not left selected.
    EXPECT_EQ(c.dc->currentObject(os::ObjBrush), before);
}

TEST(Metafile, ItsWindowMapsItsCoordinatesUnderTheCallersViewport)
{
    // The fixture's window is 40 x 40; an anisotropic mapping onto an 80 x 80
    // viewport doubles it.
    const std::vector<uint8_t> wmf = mftest::sampleMetafile();
    Canvas c(80, 80);
    c.dc->setMapMode(os::MapAnisotropic);
    c.dc->setViewportExtent(os::Size{80, 80});
    ASSERT_TRUE(os::playMetafile(*c.dc, wmf.data(), wmf.size()));
    EXPECT_EQ(c.px(10, 3), 0xFF0000u);
    EXPECT_EQ(c.px(68, 10), 0x0000FFu);
    EXPECT_EQ(c.px(10, 70), 0u);
}

TEST(Metafile, BadOrShortBitsAreRefusedOrStopAtTheirEnd)
{
    std::vector<uint8_t> wmf = mftest::sampleMetafile();
    Canvas c(40, 40);
    std::vector<uint8_t> wrongType(wmf);
    wrongType[0] = 7;
    EXPECT_FALSE(os::playMetafile(*c.dc, wrongType.data(), wrongType.size()));
    EXPECT_FALSE(os::playMetafile(*c.dc, wmf.data(), 10));
    EXPECT_FALSE(os::playMetafile(*c.dc, nullptr, 0));
    // Cut in its middle: what is whole is drawn, and nothing reads beyond.
    for (size_t cut = 18; cut < wmf.size(); cut += 3) {
        Canvas k(40, 40);
        EXPECT_TRUE(os::playMetafile(*k.dc, wmf.data(), cut));
    }
    // A record claiming more words than there are ends the playing.
    std::vector<uint8_t> liar(wmf);
    liar[18] = 0xFF, liar[19] = 0xFF, liar[20] = 0xFF, liar[21] = 0x7F;
    Canvas l(40, 40);
    EXPECT_TRUE(os::playMetafile(*l.dc, liar.data(), liar.size()));
    EXPECT_EQ(blackIn(l, Rect{0, 0, 40, 40}), 0);
}

TEST(EnhMetafile, TheFrameFillsTheDestination)
{
    const std::vector<uint8_t> emf = mftest::sampleEnhMetafile();
    ASSERT_TRUE(os::isEnhMetafile(emf.data(), emf.size()));
    EXPECT_FALSE(os::isMetafile(emf.data(), emf.size()));
    // Drawn at its own size (40 x 40 reference pixels) and twice as large.
    for (int scale : {1, 2}) {
        Canvas c(40 * scale + 10, 40 * scale + 10);
        ASSERT_TRUE(os::playEnhMetafile(*c.dc, emf.data(), emf.size(), Rect{10, 10, 10 + 40 * scale, 10 + 40 * scale}));
        const int s = scale;
        EXPECT_EQ(c.px(10 + 5 * s, 10 + 2 * s), 0xFF0000u) << s;  // the rectangle's inside
        EXPECT_EQ(c.px(10, 10), 0u) << s;                         // its outline
        EXPECT_EQ(c.px(9, 9), 0xFFFFFFu) << s;                    // nothing outside the destination
        EXPECT_EQ(c.px(10 + 30 * s, 10 + 5 * s), 0x0000FFu) << s; // the chord's upper part
        EXPECT_EQ(c.px(10 + 30 * s, 10 + 16 * s), 0xFFFFFFu) << s;
        EXPECT_EQ(blackIn(c, Rect{10, 10 + 35 * s, 10 + 40 * s, 10 + 35 * s + 1}), 38 * s) << s;
    }
}

TEST(EnhMetafile, BadOrShortBitsAreRefusedOrStopAtTheirEnd)
{
    std::vector<uint8_t> emf = mftest::sampleEnhMetafile();
    Canvas c(40, 40);
    std::vector<uint8_t> noSignature(emf);
    noSignature[40] = 0;
    EXPECT_FALSE(os::playEnhMetafile(*c.dc, noSignature.data(), noSignature.size(), Rect{0, 0, 40, 40}));
    EXPECT_FALSE(os::playEnhMetafile(*c.dc, emf.data(), 60, Rect{0, 0, 40, 40}));
    for (size_t cut = 88; cut < emf.size(); cut += 5) {
        Canvas k(40, 40);
        EXPECT_TRUE(os::playEnhMetafile(*k.dc, emf.data(), cut, Rect{0, 0, 40, 40}));
    }
}

namespace {

// A packed bitmap of 2 x 2 pixels at 24 bits, stored bottom-up: bottom row blue, green; top row
// red, white.
std::vector<uint8_t> smallDib(int32_t width = 2)
{
    mftest::Bytes d;
    d.u32(40), d.u32(uint32_t(width)), d.u32(2), d.u16(1), d.u16(24);
    for (int i = 0; i < 6; i++)
        d.u32(0);
    for (uint8_t v : {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0})
        d.b.push_back(v);
    return d.b;
}

std::vector<uint8_t> withDib(std::initializer_list<int> params, const std::vector<uint8_t>& dib, uint16_t fn)
{
    mftest::Bytes o;
    o.u16(1), o.u16(9), o.u16(0x300), o.u32(0), o.u16(0), o.u32(0), o.u16(0);
    o.u32(uint32_t(3 + params.size() + dib.size() / 2));
    o.u16(fn);
    for (int p : params)
        o.u16(uint32_t(p));
    o.b.insert(o.b.end(), dib.begin(), dib.end());
    mftest::wmfRecord(o, 0x0000, {});
    o.set32(6, uint32_t(o.b.size() / 2));
    return o.b;
}

constexpr int ropLow = 0x0020, ropHigh = 0x00CC;  // the plain copy

}  // namespace

TEST(Metafile, BitmapsRecordedInItAreDrawnStretchedOrInPart)
{
    const uint32_t red = 0xFF0000u, green = 0x00FF00u, blue = 0x0000FFu, white = 0xFFFFFFu;
    struct Case {
        const char* what;
        std::vector<uint8_t> wmf;
        std::vector<std::pair<Point, uint32_t>> expect;
    } cases[] = {
        {"stretched into 20 x 20 at (10, 10)",
         withDib({ropLow, ropHigh, 0, 2, 2, 0, 0, 20, 20, 10, 10}, smallDib(), 0x0F43),
         {{{12, 12}, red}, {{28, 12}, white}, {{12, 28}, blue}, {{28, 28}, green}, {{5, 5}, white}}},
        {"its bottom right pixel alone (source y counts from the bottom row)",
         withDib({ropLow, ropHigh, 0, 1, 1, 0, 1, 8, 8, 0, 0}, smallDib(), 0x0F43),
         {{{1, 1}, green}, {{7, 7}, green}, {{9, 1}, white}}},
        {"stretched by the blit record",
         withDib({ropLow, ropHigh, 2, 2, 0, 0, 4, 4, 30, 30}, smallDib(), 0x0B41),
         {{{31, 31}, red}, {{33, 33}, green}}},
        {"copied at its size", withDib({ropLow, ropHigh, 0, 0, 2, 2, 5, 6}, smallDib(), 0x0940),
         {{{6, 5}, red}, {{7, 6}, green}, {{8, 5}, white}}},
        {"a header that claims more rows than the record holds",
         withDib({ropLow, ropHigh, 0, 2, 2, 0, 0, 20, 20, 10, 10}, smallDib(5000), 0x0F43),
         {{{12, 12}, white}, {{28, 28}, white}}},
    };
    for (const Case& c : cases) {
        Canvas k(40, 40);
        ASSERT_TRUE(os::playMetafile(*k.dc, c.wmf.data(), c.wmf.size())) << c.what;
        for (const auto& [at, colour] : c.expect)
            EXPECT_EQ(k.px(at.x, at.y), colour) << c.what << " at " << at.x << ", " << at.y;
    }
}

TEST(EnhMetafile, BitmapsRecordedInItAreDrawnUnderItsMapping)
{
    const std::vector<uint8_t> sample = mftest::sampleEnhMetafile();
    const std::vector<uint8_t> dib = smallDib();
    // The sample's header, then one record of the bitmap's header and rows, then the end.
    auto emfWith = [&](uint32_t type, std::initializer_list<int32_t> params, bool truncatedRows) {
        mftest::Bytes o;
        o.b.assign(sample.begin(), sample.begin() + 88);
        const uint32_t fixed = uint32_t(8 + 4 * params.size());
        const uint32_t rows = truncatedRows ? 8 : 16;
        o.u32(type), o.u32(fixed + 40 + rows);
        std::vector<int32_t> v(params);
        for (int32_t p : v)
            o.u32(uint32_t(p));
        o.b.insert(o.b.end(), dib.begin(), dib.begin() + 40 + rows);
        mftest::emfRecord(o, 14, {0, 16, 20});
        o.set32(48, uint32_t(o.b.size()));
        return o.b;
    };
    // Stretch record: bounds, destination (4, 4), source (0, 0) 2 x 2, header at 80 (40 bytes),
    // rows at 120, usage, rop, destination 20 x 20.
    const std::initializer_list<int32_t> stretch = {0, 0, 39, 39, 4, 4, 0, 0, 2, 2, 80, 40, 120, 16, 0, 0x00CC0020, 20, 20};
    for (bool truncated : {false, true}) {
        std::vector<uint8_t> emf = emfWith(81, stretch, truncated);
        Canvas c(40, 40);
        ASSERT_TRUE(os::playEnhMetafile(*c.dc, emf.data(), emf.size(), Rect{0, 0, 40, 40}));
        EXPECT_EQ(c.px(6, 6), truncated ? 0xFFFFFFu : 0xFF0000u) << truncated;
        EXPECT_EQ(c.px(20, 20), truncated ? 0xFFFFFFu : 0x00FF00u) << truncated;
    }
    // Blit record drawn twice as large as the destination doubles the picture: destination
    // (10, 0) 2 x 2, rop, source (0, 0), its transform, background, usage, header at 100, rows
    // at 140.
    std::vector<uint8_t> blit =
        emfWith(76, {0, 0, 39, 39, 10, 0, 2, 2, 0x00CC0020, 0, 0, 1 << 16, 0, 0, 1 << 16, 0, 0, 0, 0, 100, 40, 140, 16},
                false);
    Canvas c(80, 80);
    ASSERT_TRUE(os::playEnhMetafile(*c.dc, blit.data(), blit.size(), Rect{0, 0, 80, 80}));
    EXPECT_EQ(c.px(21, 1), 0xFF0000u);
    EXPECT_EQ(c.px(23, 3), 0x00FF00u);
}
