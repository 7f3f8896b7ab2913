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
