// The geometry of the cross-dissolve transitions: regions, the dissolve pattern, frame counts,
// the transitions that end early or themselves, and that every transition's steps stay sound.
#include <gtest/gtest.h>

#include <set>

#include "webcomponents/crossdissolve/xdtransition.h"

namespace {

int64_t area(const XDregion& r)
{
    int64_t a = 0;
    for (const XDrect& x : r)
        a += int64_t(x.x2 - x.x1) * (x.y2 - x.y1);
    return a;
}

TEST(Transitions, TheClientLessARegionCoversWhatTheRegionDoesNot)
{
    const XDrect client{0, 0, 40, 30};
    const XDregion ellipse = XDellipse(XDrect{0, 0, 40, 30});
    const XDregion rest = XDminus(client, ellipse);
    EXPECT_EQ(area(ellipse) + area(rest), 40 * 30);
    for (int y = 0; y < 30; y += 3)
        for (int x = 0; x < 40; x += 3)
            EXPECT_NE(XDcontains(ellipse, x, y), XDcontains(rest, x, y)) << x << "," << y;
    EXPECT_TRUE(XDcontains(ellipse, 20, 15));
    EXPECT_FALSE(XDcontains(ellipse, 0, 0));
    // A region reaching outside is cut to the client; an empty ellipse has nothing.
    EXPECT_EQ(area(XDclip({XDrect{-5, -5, 10, 10}}, client)), 100);
    EXPECT_TRUE(XDellipse(XDrect{5, 5, 5, 9}).empty());
    EXPECT_TRUE(XDminus(client, {XDrect{0, 0, 41, 31}}).empty());
}

TEST(Transitions, DissolveRegionsTileTheClientInBlocksOfEightCells)
{
    // Size 8, right 199 and bottom 99: blocks start at x 0, 64, 128, 192 and y 0, 64.
    std::set<int32_t> xs, ys;
    for (const XDrect& r : XDdissolveRegion(0, 8, 199, 99)) {
        xs.insert(r.x1 / 64 * 64);
        ys.insert(r.y1 / 64 * 64);
    }
    EXPECT_EQ(xs, (std::set<int32_t>{0, 64, 128, 192}));
    EXPECT_EQ(ys, (std::set<int32_t>{0, 64}));
    // The eight regions together cover every cell of a block once.
    std::vector<int> hits(64, 0);
    for (int k = 0; k < 8; ++k)
        for (const XDrect& r : XDdissolveRegion(k, 4, 31, 31)) {
            EXPECT_EQ(r.x2 - r.x1, 4);
            ++hits[size_t(r.y1 / 4 * 8 + r.x1 / 4)];
        }
    EXPECT_EQ(hits, std::vector<int>(64, 1));
    // Cell 1 of row 0 is the second cell of the first row of a block.
    EXPECT_EQ(XDdissolveRegion(0, 8, 10, 10)[0], (XDrect{8, 0, 16, 8}));
}

TEST(Transitions, FrameCountsByStyle)
{
    // Client 0..199 x 0..99.
    struct {
        int style;
        int frames;
    } cases[] = {{1, 20}, {4, 20}, {5, 99 / 20}, {6, 99 / 20}, {7, 199 / 20}, {8, 199 / 20}, {9, 20}, {24, 20},
                 {25, 7}, {26, 7}, {27, XDselfEnding}, {30, XDselfEnding}, {31, 40}, {32, 40}, {33, 20}, {34, 20},
                 {35, XDselfEnding}};
    for (const auto& c : cases)
        EXPECT_EQ(XDtransition(c.style, 0, 0, 199, 99, 8).lastFrame(), c.frames) << c.style;
    // A slide over fewer than 20 pixels still ends.
    EXPECT_EQ(XDtransition(5, 0, 0, 50, 10, 8).lastFrame(), 1);
}

TEST(Transitions, ACircleInOnANarrowClientJumpsToTheLastFrame)
{
    XDtransition t(9, 0, 0, 14, 299, 8);
    ASSERT_EQ(t.lastFrame(), 20);
    t.step(1);
    EXPECT_EQ(t.lastFrame(), 2);
}

TEST(Transitions, ABounceOnALowClientEndsAfterItsFirstFrame)
{
    XDtransition low(35, 0, 0, 99, 7, 8);
    low.step(1);
    EXPECT_TRUE(low.ended());
    XDtransition high(35, 0, 0, 99, 99, 8);
    int frames = 0;
    while (!high.ended() && frames < 500)
        high.step(++frames);
    EXPECT_GT(frames, 30);
    EXPECT_LT(frames, 500);
}

TEST(Transitions, WashesRunEveryBandThroughTheEightRegionsAndEnd)
{
    for (int style : {27, 28, 29, 30}) {
        XDtransition t(style, 0, 0, 99, 79, 2);  // bands of 16: 80 / 16 + 1 rows, 100 / 16 + 1 columns
        int frames = 0;
        int64_t drawn = 0;
        while (!t.ended() && frames < 100)
            for (const XDop& op : t.step(++frames))
                drawn += area(XDclip(op.clip, XDrect{0, 0, 100, 80}));
        EXPECT_LT(frames, 100) << style;
        // Each pixel once: the regions tile every band. The washes from the far edge start their
        // bands one client row (or column) short of it; the fade's end draws the whole picture.
        const int64_t expected = style == 27 || style == 29 ? 100 * 80 : style == 28 ? 100 * 79 : 99 * 80;
        EXPECT_EQ(drawn, expected) << style;
    }
    // A client of no height still has one band.
    XDtransition flat(27, 0, 0, 99, -1, 8);
    EXPECT_FALSE(flat.step(1).empty());
}

TEST(Transitions, EveryStyleStepsToItsEndWithDestinationsNearTheClient)
{
    for (int style = 1; style <= XDstyleCount; ++style) {
        XDtransition t(style, 0, 0, 119, 79, 8);
        int frames = 0;
        while (!t.ended() && ++frames < t.lastFrame() && frames < 300)
            for (const XDop& op : t.step(frames)) {
                if (op.kind == XDdrawNew)
                    continue;
                // Copies move pictures in from at most one client size away.
                EXPECT_GE(op.dst.x1, -120) << style;
                EXPECT_LE(op.dst.x2, 240) << style;
                EXPECT_GE(op.dst.y1, -80) << style;
                EXPECT_LE(op.dst.y2, 160) << style;
            }
        EXPECT_LT(frames, 300) << style;
    }
}

}  // namespace
