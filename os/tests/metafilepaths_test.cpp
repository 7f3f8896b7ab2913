// The metafile players' curves, paths, regions, extended pens and pattern brushes: what they
// record is drawn (or clips) where it was recorded, and damaged region data draws nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "draw_fixture.h"
#include "metafile_fixture.h"
#include "os/metafile.h"
#include "os/objects.h"

using namespace drawtest;
using os::Point;
using os::Rect;

namespace {

constexpr uint32_t red = 0xFF0000u, blue = 0x0000FFu, green = 0x00FF00u, white = 0xFFFFFFu, black = 0;
// Record types and objects of the enhanced format used below.
constexpr uint32_t emrPolyBezier = 2, emrPolylineTo = 6, emrPolyPolyline = 7, emrMoveTo = 27, emrSelectObject = 37,
                   emrCreateBrush = 39, emrRectangle = 43, emrLineTo = 54, emrBeginPath = 59, emrEndPath = 60,
                   emrCloseFigure = 61, emrFillPath = 62, emrStrokeAndFillPath = 63, emrStrokePath = 64,
                   emrSelectClipPath = 67, emrFillRgn = 71, emrFrameRgn = 72, emrInvertRgn = 73,
                   emrExtSelectClipRgn = 75, emrCreateDibPatternBrush = 94, emrExtCreatePen = 95, emrEof = 14;
constexpr int32_t nullPen = int32_t(0x80000008), regionAnd = 1;

using Records = std::vector<std::pair<uint32_t, std::vector<int32_t>>>;

// The fixture's header (40 x 40 reference pixels), the records, the end.
std::vector<uint8_t> emf(const Records& records)
{
    const std::vector<uint8_t> sample = mftest::sampleEnhMetafile();
    mftest::Bytes o;
    o.b.assign(sample.begin(), sample.begin() + 88);
    for (const auto& [type, params] : records) {
        o.u32(type), o.u32(uint32_t(8 + 4 * params.size()));
        for (int32_t p : params)
            o.u32(uint32_t(p));
    }
    mftest::emfRecord(o, emrEof, {0, 16, 20});
    o.set32(48, uint32_t(o.b.size()));
    return o.b;
}

// Region data of rectangles: its 32-byte header (size, kind, count, bytes, bounds), then them.
std::vector<int32_t> region(const std::vector<Rect>& rects, int32_t claimedCount = -1)
{
    std::vector<int32_t> v = {32, 1, claimedCount < 0 ? int32_t(rects.size()) : claimedCount,
                              int32_t(16 * rects.size()), 0, 0, 40, 40};
    for (const Rect& r : rects)
        v.insert(v.end(), {r.left, r.top, r.right, r.bottom});
    return v;
}
std::vector<int32_t> join(std::vector<int32_t> a, const std::vector<int32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A solid brush 1 of a colour (0x00BBGGRR), selected.
Records brush(int32_t colourRef)
{
    return {{emrCreateBrush, {1, 0, colourRef, 0}}, {emrSelectObject, {1}}};
}
Records operator+(Records a, const Records& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A square path from (5, 5) to (35, 35) with a square hole from (15, 15) to (25, 25).
const Records squareWithHole = {{emrBeginPath, {}},
                                {emrMoveTo, {5, 5}},
                                {emrLineTo, {35, 5}},
                                {emrLineTo, {35, 35}},
                                {emrLineTo, {5, 35}},
                                {emrCloseFigure, {}},
                                {emrRectangle, {15, 15, 25, 25}},
                                {emrEndPath, {}}};

// The 24-bit 2 x 2 bitmap of the other metafile tests (top row red, white; bottom row blue,
// green) as 32-bit values: header, no colours, rows.
std::vector<int32_t> smallDibWords()
{
    std::vector<int32_t> v = {40, 2, 2, 1 | 24 << 16, 0, 0, 0, 0, 0, 0};
    // Bottom row: blue (FF 00 00), green (00 FF 00), two bytes of padding; top row: red
    // (00 00 FF), white (FF FF FF), padding.
    const uint8_t rows[16] = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0};
    for (int i = 0; i < 16; i += 4)
        v.push_back(int32_t(uint32_t(rows[i]) | uint32_t(rows[i + 1]) << 8 | uint32_t(rows[i + 2]) << 16 |
                            uint32_t(rows[i + 3]) << 24));
    return v;
}

}  // namespace

TEST(EnhMetafile, CurvesPathsRegionsAndPatternBrushesAreDrawnWhereRecorded)
{
    struct Case {
        const char* what;
        Records records;
        std::vector<std::pair<Point, uint32_t>> expect;
    } cases[] = {
        {"a filled path: its inside in the brush, its hole and its edge unstroked",
         brush(0x0000FF) + squareWithHole + Records{{emrFillPath, {0, 0, 39, 39}}},
         {{{8, 8}, red}, {{30, 30}, red}, {{20, 20}, white}, {{38, 38}, white}, {{20, 5}, red}}},
        {"a stroked path: its outline only",
         brush(0x0000FF) + squareWithHole + Records{{emrStrokePath, {0, 0, 39, 39}}},
         {{{20, 5}, black}, {{35, 20}, black}, {{15, 20}, black}, {{8, 8}, white}, {{20, 20}, white}}},
        {"a stroked and filled path",
         brush(0xFF0000) + squareWithHole + Records{{emrStrokeAndFillPath, {0, 0, 39, 39}}},
         {{{20, 5}, black}, {{8, 8}, blue}, {{20, 20}, white}}},
        {"nothing is drawn while a path is recorded, nor when it is never filled",
         squareWithHole + Records{{emrMoveTo, {0, 0}}},
         {{{20, 5}, white}, {{5, 20}, white}, {{15, 15}, white}}},
        {"a path as the clip: a rectangle over everything shows inside the path alone",
         squareWithHole + Records{{emrSelectClipPath, {regionAnd}}, {emrSelectObject, {nullPen}}} + brush(0x0000FF) +
             Records{{emrRectangle, {0, 0, 41, 41}}},
         {{{8, 8}, red}, {{2, 2}, white}, {{20, 20}, white}, {{38, 20}, white}}},
        {"a pie in a path: the quarter from east to north, filled",
         brush(0x0000FF) + Records{{emrBeginPath, {}}, {47, {0, 0, 40, 40, 40, 20, 20, 0}}, {emrEndPath, {}}} +
             Records{{emrFillPath, {0, 0, 39, 39}}},
         {{{30, 10}, red}, {{10, 10}, white}, {{30, 30}, white}, {{10, 30}, white}}},
        {"an arc on from the current position, joined to it by a line, leaves the position at its end",
         Records{{emrMoveTo, {38, 38}}, {55, {0, 0, 40, 40, 40, 20, 20, 0}}, {emrLineTo, {20, 10}}},
         {{{39, 29}, black}, {{34, 6}, black}, {{20, 5}, black}, {{6, 34}, white}}},
        {"arcs drawn clockwise once asked: from east to north the long way",
         Records{{57, {2}}, {45, {0, 0, 40, 40, 40, 20, 20, 0}}},
         {{{20, 39}, black}, {{0, 20}, black}, {{34, 6}, white}}},
        {"an arc by its centre, radius and angles, joined to the current position",
         Records{{emrMoveTo, {20, 20}}, {41, {20, 20, 15, std::bit_cast<int32_t>(0.0f), std::bit_cast<int32_t>(90.0f)}}},
         {{{28, 20}, black}, {{31, 9}, black}, {{10, 30}, white}, {{9, 9}, white}}},
        {"points marked as moves and lines, the last closing its figure",
         Records{{56, {0, 0, 39, 39, 3, 5, 5, 35, 5, 35, 35, 0x00030206}}},
         {{{20, 5}, black}, {{35, 20}, black}, {{20, 20}, black}, {{10, 30}, white}}},
        {"a curve through its ends, not along its control points",
         Records{{emrPolyBezier, {0, 0, 39, 39, 4, 0, 20, 12, 0, 27, 40, 39, 20}}},
         {{{0, 20}, black}, {{19, 20}, black}, {{12, 2}, white}, {{27, 38}, white}}},
        {"lines on from the current position",
         Records{{emrMoveTo, {2, 2}}, {emrPolylineTo, {0, 0, 39, 39, 2, 37, 2, 37, 37}}},
         {{{20, 2}, black}, {{37, 20}, black}, {{20, 20}, white}}},
        {"several lines in one record",
         Records{{emrPolyPolyline, {0, 0, 39, 39, 2, 4, 2, 2, 2, 5, 38, 5, 8, 30, 30, 30}}},
         {{{20, 5}, black}, {{20, 30}, black}, {{20, 15}, white}}},
        {"a region filled with a brush",
         brush(0x0000FF) + Records{{emrFillRgn, join({0, 0, 39, 39, 64, 1}, region({{2, 2, 10, 10}, {20, 20, 30, 25}}))}},
         {{{5, 5}, red}, {{25, 22}, red}, {{15, 15}, white}, {{25, 27}, white}}},
        {"a region framed",
         brush(0xFF0000) + Records{{emrFrameRgn, join({0, 0, 39, 39, 48, 1, 1, 1}, region({{10, 10, 30, 30}}))}},
         {{{10, 20}, blue}, {{29, 20}, blue}, {{20, 20}, white}}},
        {"a region inverted", Records{{emrInvertRgn, join({0, 0, 39, 39, 48}, region({{4, 4, 8, 8}}))}},
         {{{5, 5}, black}, {{9, 9}, white}}},
        {"a region as the clip",
         Records{{emrExtSelectClipRgn, join({48, regionAnd}, region({{0, 0, 20, 40}}))}, {emrSelectObject, {nullPen}}} +
             brush(0x0000FF) + Records{{emrRectangle, {0, 0, 41, 41}}},
         {{{10, 20}, red}, {{30, 20}, white}}},
        {"region data that claims more rectangles than it holds draws nothing",
         brush(0x0000FF) + Records{{emrFillRgn, join({0, 0, 39, 39, 48, 1}, region({{2, 2, 10, 10}}, 1000))}},
         {{{5, 5}, white}}},
        {"an extended pen's colour and style",
         Records{{emrExtCreatePen, {2, 0, 0, 0, 0, 0x10000, 1, 0, 0x0000FF, 0, 0}},
                 {emrSelectObject, {2}},
                 {emrMoveTo, {0, 10}},
                 {emrLineTo, {40, 10}}},
         {{{20, 10}, red}, {{20, 12}, white}}},
        {"a brush tiled with its recorded bitmap",
         Records{{emrCreateDibPatternBrush, join({3, 0, 32, 40, 72, 16}, smallDibWords())},
                 {emrSelectObject, {3}},
                 {emrSelectObject, {nullPen}},
                 {emrRectangle, {10, 10, 21, 21}}},
         {{{10, 10}, red}, {{11, 10}, white}, {{10, 11}, blue}, {{11, 11}, green}, {{12, 12}, red}}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bits = emf(c.records);
        Canvas k(40, 40);
        ASSERT_TRUE(os::playEnhMetafile(*k.dc, bits.data(), bits.size(), Rect{0, 0, 40, 40})) << c.what;
        for (const auto& [at, colour] : c.expect)
            EXPECT_EQ(k.px(at.x, at.y), colour) << c.what << " at " << at.x << ", " << at.y << "\n"
                                                << k.art(Rect{0, 0, 40, 40});
    }
}

namespace {

// A picture of the older format (no objects counted in its header), its records, the end.
std::vector<uint8_t> wmf(const std::vector<std::pair<uint16_t, std::vector<int>>>& records)
{
    mftest::Bytes o;
    o.u16(1), o.u16(9), o.u16(0x300), o.u32(0), o.u16(4), o.u32(0), o.u16(0);
    for (const auto& [fn, params] : records) {
        o.u32(uint32_t(3 + params.size()));
        o.u16(fn);
        for (int p : params)
            o.u16(uint32_t(p));
    }
    mftest::wmfRecord(o, 0x0000, {});
    o.set32(6, uint32_t(o.b.size() / 2));
    return o.b;
}

// A region of the older format with one scan from (left, top) to (right, bottom), or one whose
// scan claims more ends than it holds.
std::vector<int> oldRegion(int left, int top, int right, int bottom, bool damaged = false)
{
    return {0, 6, 0, 0, 40, 1, 10, left, top, right, bottom, damaged ? 40 : 2, top, bottom, left, right, 2};
}

constexpr uint16_t wmfCreateRegion = 0x06FF, wmfFillRegion = 0x0228, wmfInvertRegion = 0x012A,
                   wmfSelectClipRegion = 0x012C, wmfCreateBrush = 0x02FC, wmfSelectObject = 0x012D,
                   wmfRectangle = 0x041B, wmfDibCreatePatternBrush = 0x0142, wmfCreatePen = 0x02FA;

// The small bitmap as the 16-bit parameters of the older format.
std::vector<int> dibHalfWords()
{
    mftest::Bytes d;
    for (int32_t w : smallDibWords())
        d.u32(uint32_t(w));
    std::vector<int> out;
    for (size_t i = 0; i < d.b.size(); i += 2)
        out.push_back(d.b[i] | d.b[i + 1] << 8);
    return out;
}

}  // namespace

TEST(Metafile, RegionsFillsBitmapsAndPatternBrushesAreDrawnWhereRecorded)
{
    const std::vector<int> pattern = join({5, 0}, dibHalfWords());
    struct Case {
        const char* what;
        std::vector<std::pair<uint16_t, std::vector<int>>> records;
        std::vector<std::pair<Point, uint32_t>> expect;
    } cases[] = {
        {"a region filled with a brush (region 0, brush 1)",
         {{wmfCreateRegion, oldRegion(4, 4, 12, 12)}, {wmfCreateBrush, {0, 0x00FF, 0, 0}}, {wmfFillRegion, {0, 1}}},
         {{{6, 6}, red}, {{14, 14}, white}}},
        {"a region inverted", {{wmfCreateRegion, oldRegion(4, 4, 12, 12)}, {wmfInvertRegion, {0}}},
         {{{6, 6}, black}, {{14, 14}, white}}},
        {"a region as the clip: a rectangle over everything shows inside it alone",
         {{wmfCreateRegion, oldRegion(0, 0, 20, 40)},
          {wmfSelectClipRegion, {0}},
          {wmfCreatePen, {5, 0, 0, 0, 0}},
          {wmfSelectObject, {1}},
          {wmfCreateBrush, {0, 0x00FF, 0, 0}},
          {wmfSelectObject, {2}},
          {wmfRectangle, {40, 40, 0, 0}}},
         {{{10, 20}, red}, {{30, 20}, white}}},
        {"a damaged region takes its slot and draws nothing",
         {{wmfCreateRegion, oldRegion(4, 4, 12, 12, true)}, {wmfCreateBrush, {0, 0x00FF, 0, 0}}, {wmfFillRegion, {0, 1}}},
         {{{6, 6}, white}}},
        {"a fill up to a border, and one over a colour",
         {{wmfCreateBrush, {1, 0, 0, 0}},  // the null brush: an outline only
          {wmfSelectObject, {0}},
          {wmfRectangle, {30, 30, 10, 10}},
          {wmfCreateBrush, {0, 0x00FF, 0, 0}},
          {wmfSelectObject, {1}},
          {0x0419, {0, 0, 20, 20}},               // up to black, from (20, 20)
          {0x0548, {1, 0xFFFF, 0x00FF, 2, 2}}},  // over white, from (2, 2)
         {{{20, 20}, red}, {{12, 28}, red}, {{10, 20}, black}, {{2, 2}, red}, {{35, 35}, red}}},
        {"a bitmap set straight to the device", {{0x0D33, join(std::vector<int>{0, 2, 0, 0, 0, 2, 2, 10, 10}, dibHalfWords())}},
         {{{10, 10}, red}, {{11, 10}, white}, {{10, 11}, blue}, {{11, 11}, green}, {{12, 12}, white}}},
        {"a brush tiled with its recorded bitmap",
         {{wmfDibCreatePatternBrush, pattern},
          {wmfSelectObject, {0}},
          {wmfCreatePen, {5, 0, 0, 0, 0}},
          {wmfSelectObject, {1}},
          {wmfRectangle, {21, 21, 10, 10}}},
         {{{10, 10}, red}, {{11, 10}, white}, {{10, 11}, blue}, {{11, 11}, green}}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bits = wmf(c.records);
        Canvas k(40, 40);
        ASSERT_TRUE(os::playMetafile(*k.dc, bits.data(), bits.size())) << c.what;
        for (const auto& [at, colour] : c.expect)
            EXPECT_EQ(k.px(at.x, at.y), colour) << c.what << " at " << at.x << ", " << at.y << "\n"
                                                << k.art(Rect{0, 0, 40, 40});
    }
}

// Bitmaps whose rows are run-length coded, drawn by the stretch record of the enhanced format at
// five times their size from (4, 4): runs, rows ended early, a run of pixels as they are; and
// coded bytes that end inside a run, which draw nothing.
TEST(EnhMetafile, RunLengthCodedBitmapsAreDecoded)
{
    constexpr int32_t rle8 = 1, rle4 = 2, redEntry = 0x00FF0000, blueEntry = 0x000000FF, greenEntry = 0x0000FF00;
    struct Case {
        const char* what;
        int32_t width, height, bpp, coding;
        std::vector<int32_t> colours, coded;
        std::vector<std::pair<Point, uint32_t>> expect;
    } cases[] = {
        // Bottom row: four of pixel 1, end of row; top row: 0, 1, 0 as they are (padded), end.
        {"8 bits: a run, and pixels as they are", 4, 2, 8, rle8, {redEntry, blueEntry},
         {0x00000104, 0x01000300, 0x01000000, 0},
         {{{5, 5}, red}, {{10, 5}, blue}, {{15, 5}, red}, {{20, 5}, red}, {{5, 10}, blue}, {{20, 10}, blue}}},
        // One row: four pixels alternating 1 and 2, end.
        {"4 bits: a run of two alternating pixels", 4, 1, 4, rle4, {redEntry, blueEntry, greenEntry},
         {0x01001204, 0},
         {{{5, 5}, blue}, {{10, 5}, green}, {{15, 5}, blue}, {{20, 5}, green}}},
        // Pixels as they are, claiming 200 where 4 bytes follow.
        {"coded bytes that end inside a run", 4, 1, 8, rle8, {redEntry, blueEntry}, {0x0000C800, 0x00000000},
         {{{5, 5}, white}, {{20, 5}, white}}},
    };
    for (const Case& c : cases) {
        const int32_t header = 80, table = int32_t(4 * c.colours.size()), bits = header + 40 + table;
        std::vector<int32_t> params = {0, 0, 39, 39, 4, 4, 0, 0, c.width, c.height, header, 40 + table, bits,
                                       int32_t(4 * c.coded.size()), 0, 0x00CC0020, 5 * c.width, 5 * c.height};
        params = join(params, {40, c.width, c.height, 1 | c.bpp << 16, c.coding, int32_t(4 * c.coded.size()), 0, 0,
                               int32_t(c.colours.size()), 0});
        params = join(join(params, c.colours), c.coded);
        const std::vector<uint8_t> bitsOut = emf({{81, params}});
        Canvas k(40, 40);
        ASSERT_TRUE(os::playEnhMetafile(*k.dc, bitsOut.data(), bitsOut.size(), Rect{0, 0, 40, 40})) << c.what;
        for (const auto& [at, colour] : c.expect)
            EXPECT_EQ(k.px(at.x, at.y), colour) << c.what << " at " << at.x << ", " << at.y << "\n"
                                                << k.art(Rect{0, 0, 40, 40});
    }
}

// The world transform scales and moves what follows it, set whole, combined on either side of
// the one in force, or put back to none; a transform of values that are no numbers is passed over.
TEST(EnhMetafile, TheWorldTransformPlacesWhatFollows)
{
    constexpr uint32_t emrSetWorldTransform = 35, emrModifyWorldTransform = 36;
    constexpr int32_t identity = 1, leftMultiply = 2, rightMultiply = 3;
    auto f = [](float v) { return std::bit_cast<int32_t>(v); };
    const std::vector<int32_t> scaleTwice = {f(2), 0, 0, f(2), 0, 0}, moveRight10 = {f(1), 0, 0, f(1), f(10), 0},
                               notNumbers = {f(std::nanf("")), 0, 0, f(1), 0, 0};
    // A red square from (5, 5) to (10, 10), as the transform places it.
    const Records square = Records{{emrSelectObject, {nullPen}}} + brush(0x0000FF) + Records{{emrRectangle, {5, 5, 10, 10}}};
    struct Case {
        const char* what;
        Records transform;
        Rect expected;  // where the square's red is
    } cases[] = {
        {"none", {}, Rect{5, 5, 10, 10}},
        {"scaled twice", {{emrSetWorldTransform, scaleTwice}}, Rect{10, 10, 20, 20}},
        {"moved, then scaled on its left: scaled first",
         {{emrSetWorldTransform, moveRight10}, {emrModifyWorldTransform, join(scaleTwice, {leftMultiply})}},
         Rect{20, 10, 30, 20}},
        {"moved, then scaled on its right: moved first",
         {{emrSetWorldTransform, moveRight10}, {emrModifyWorldTransform, join(scaleTwice, {rightMultiply})}},
         Rect{30, 10, 40, 20}},
        {"scaled, then put back", {{emrSetWorldTransform, scaleTwice}, {emrModifyWorldTransform, join(scaleTwice, {identity})}},
         Rect{5, 5, 10, 10}},
        {"no numbers", {{emrSetWorldTransform, notNumbers}}, Rect{5, 5, 10, 10}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bits = emf(c.transform + square);
        Canvas k(40, 40);
        ASSERT_TRUE(os::playEnhMetafile(*k.dc, bits.data(), bits.size(), Rect{0, 0, 40, 40})) << c.what;
        Rect red{40, 40, 0, 0};
        for (int y = 0; y < 40; y++)
            for (int x = 0; x < 40; x++)
                if (k.px(x, y) == 0xFF0000u)
                    red = Rect{std::min(red.left, x), std::min(red.top, y), std::max(red.right, x + 1),
                               std::max(red.bottom, y + 1)};
        EXPECT_TRUE(red.left == c.expected.left && red.top == c.expected.top && red.right == c.expected.right &&
                    red.bottom == c.expected.bottom)
            << c.what << ": red at " << red.left << ", " << red.top << " to " << red.right << ", " << red.bottom << "\n"
            << k.art(Rect{0, 0, 40, 40});
    }
}

// Text recorded as bytes draws as the same text recorded in 16-bit characters; a bitmap set
// straight to the device is drawn at its own size where recorded.
TEST(EnhMetafile, ByteTextAndBitmapsSetToTheDeviceAreDrawn)
{
    constexpr uint32_t emrSetDiBitsToDevice = 80, emrExtTextOutA = 83, emrExtTextOutW = 84;
    // Bounds, graphics mode, scales, then the text's place (5, 5), two characters after the
    // record's 76 fixed bytes, no options, no box, no widths.
    const std::vector<int32_t> head = {0, 0, 39, 39, 1, 0, 0, 5, 5, 2, 76, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> bytes = emf({{emrExtTextOutA, join(head, {0x00004848})}}),
                               wide = emf({{emrExtTextOutW, join(head, {0x00480048})}});
    Canvas a(40, 40), w(40, 40);
    ASSERT_TRUE(os::playEnhMetafile(*a.dc, bytes.data(), bytes.size(), Rect{0, 0, 40, 40}));
    ASSERT_TRUE(os::playEnhMetafile(*w.dc, wide.data(), wide.size(), Rect{0, 0, 40, 40}));
    EXPECT_NE(w.art(), Canvas(40, 40).art()) << "the wide text draws nothing";
    EXPECT_EQ(a.art(), w.art());

    // Destination (10, 10), source (0, 0), 2 x 2, the header at 76 (40 bytes), the rows at 116
    // (16 bytes), usage, first scan line, lines.
    const std::vector<uint8_t> set =
        emf({{emrSetDiBitsToDevice, join({0, 0, 39, 39, 10, 10, 0, 0, 2, 2, 76, 40, 116, 16, 0, 0, 2}, smallDibWords())}});
    Canvas k(40, 40);
    ASSERT_TRUE(os::playEnhMetafile(*k.dc, set.data(), set.size(), Rect{0, 0, 40, 40}));
    EXPECT_EQ(k.px(10, 10), red);
    EXPECT_EQ(k.px(11, 10), white);
    EXPECT_EQ(k.px(10, 11), blue);
    EXPECT_EQ(k.px(11, 11), green);
    EXPECT_EQ(k.px(12, 12), white);
}
