// Conversions between micrometres, pixels and the user's units; positions and rectangles.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "print/units.h"

namespace {

TEST(Units, PixelsAndMicronsRoundHalvesAwayFromZero)
{
    struct {
        std::int32_t pixels, dpi, microns;
    } toMicrons[] = {
        {96, 96, 25400}, {-1, 96, -265}, {1, 96, 265}, {0, 96, 0}, {1, 1, 25400}, {-96, 96, -25400},
        {1, 50800, 1}, {-1, 50800, -1},  // exactly a half
    };
    for (auto& c : toMicrons)
        EXPECT_EQ(PRIpixelsToMicrons(c.pixels, c.dpi), c.microns) << c.pixels << " at " << c.dpi;

    struct {
        std::int32_t microns, dpi, pixels;
    } toPixels[] = {
        {12700, 1, 1}, {-12700, 1, -1}, {12699, 1, 0}, {-12699, 1, 0}, {25400, 96, 96}, {265, 96, 1}, {0, 300, 0},
        {2000000000, 600, 47244094},  // the product needs more than 32 bits
    };
    for (auto& c : toPixels)
        EXPECT_EQ(PRImicronsToPixels(c.microns, c.dpi), c.pixels) << c.microns << " at " << c.dpi;
}

TEST(Units, RectanglesKeepTheirInclusiveCorners)
{
    // One pixel at the origin of a 96 dpi screen, and back.
    PRIrect um;
    PRIrectToMicrons(PRIrect{0, 0, 0, 0}, 96, 96, um);
    EXPECT_EQ(um.left, 1);
    EXPECT_EQ(um.right, 266);
    EXPECT_EQ(um.top, 1);
    EXPECT_EQ(um.bottom, 266);
    PRIrect px;
    PRIrectToPixels(um, 96, 96, px);
    EXPECT_EQ(px.left, 0);
    EXPECT_EQ(px.right, 0);
    EXPECT_EQ(px.top, 0);
    EXPECT_EQ(px.bottom, 0);

    // A wider rectangle with different resolutions across and down.
    PRIrectToMicrons(PRIrect{10, 20, 105, 219}, 96, 200, um);
    EXPECT_EQ(um.left, 2647);
    EXPECT_EQ(um.right, 2647 + 25400);
    EXPECT_EQ(um.top, 2541);
    EXPECT_EQ(um.bottom, 2541 + 25400);
    PRIrectToPixels(um, 96, 200, px);
    EXPECT_EQ(px.left, 10);
    EXPECT_EQ(px.right, 105);
    EXPECT_EQ(px.top, 20);
    EXPECT_EQ(px.bottom, 219);
}

class Measures : public ::testing::Test {
protected:
    void TearDown() override { PRIsetMetric(false); }
    static std::int32_t toMicrons(double m)
    {
        std::int32_t out = -7;
        PRImeasureToMicrons(&m, out);
        return out;
    }
    static double toMeasure(std::int32_t um)
    {
        double out = -7;
        PRImicronsToMeasure(um, out);
        return out;
    }
};

TEST_F(Measures, InchesGainAMicronAndReadBack)
{
    PRIsetMetric(false);
    struct {
        double measure;
        std::int32_t microns;
    } cases[] = {
        {1.0, 25401}, {0.5, 12701}, {-1.0, -25399}, {0.0, 0},
        {0.00004, 0},  // rounds to 0.0000 at four places: nothing, not one micrometre
        {0.00005, 2},  // rounds to 0.0001: 1.27 becomes 1, plus one
        {1e12, std::numeric_limits<std::int32_t>::max()},  // clamped, and no overflow from the extra one
    };
    for (auto& c : cases)
        EXPECT_EQ(toMicrons(c.measure), c.microns) << c.measure;
    EXPECT_DOUBLE_EQ(toMeasure(25401), 1.0);
    EXPECT_DOUBLE_EQ(toMeasure(12701), 0.5);
    EXPECT_DOUBLE_EQ(toMeasure(0), 0.0);
    EXPECT_DOUBLE_EQ(toMeasure(-25400), -1.0);
}

TEST_F(Measures, CentimetresAreExact)
{
    PRIsetMetric(true);
    EXPECT_EQ(toMicrons(1.0), 10000);
    EXPECT_EQ(toMicrons(-2.5), -25000);
    EXPECT_EQ(toMicrons(0.00004), 0);
    EXPECT_DOUBLE_EQ(toMeasure(10000), 1.0);
    EXPECT_DOUBLE_EQ(toMeasure(12345), 1.2345);
    EXPECT_DOUBLE_EQ(toMeasure(5), 0.0005);
    EXPECT_DOUBLE_EQ(toMeasure(-5), -0.0005);
}

TEST(Positions, SameComparesWhatTheModeMeans)
{
    PRIposition a;
    a.left = 1;
    a.top = 2;
    a.right = 30;
    a.bottom = 40;
    a.page = 3;
    a.hpart = 1;
    a.areaId = 9;
    PRIposition b;
    PRIcopyPosition(b, a);
    EXPECT_TRUE(PRIsamePosition(a, b));

    // Flow positions ignore the page and the area.
    b.page = 4;
    b.areaId = 8;
    EXPECT_TRUE(PRIsamePosition(a, b));
    // Page modes compare the page and part, not the area.
    a.mode = b.mode = 2;
    EXPECT_FALSE(PRIsamePosition(a, b));
    b.page = 3;
    EXPECT_TRUE(PRIsamePosition(a, b));
    // Area positions compare the area, not the page.
    a.mode = b.mode = PRImodeArea;
    EXPECT_FALSE(PRIsamePosition(a, b));
    b.areaId = 9;
    b.page = 5;
    EXPECT_TRUE(PRIsamePosition(a, b));
    b.mode = 1;
    EXPECT_FALSE(PRIsamePosition(a, b));
    b.mode = PRImodeArea;
    b.right = 31;
    EXPECT_FALSE(PRIsamePosition(a, b));
}

TEST(Rectangles, IntersectionAndUnionAreInclusive)
{
    PRIrect out;
    EXPECT_TRUE(PRIintersectRect(out, {0, 0, 10, 10}, {10, 5, 20, 20}));  // a shared column of one
    EXPECT_EQ(out.left, 10);
    EXPECT_EQ(out.top, 5);
    EXPECT_EQ(out.right, 10);
    EXPECT_EQ(out.bottom, 10);
    EXPECT_FALSE(PRIintersectRect(out, {0, 0, 10, 10}, {11, 0, 20, 10}));
    EXPECT_TRUE(PRIunionRect(out, {0, 5, 10, 10}, {-3, 8, 4, 30}));
    EXPECT_EQ(out.left, -3);
    EXPECT_EQ(out.top, 5);
    EXPECT_EQ(out.right, 10);
    EXPECT_EQ(out.bottom, 30);
}

}  // namespace
