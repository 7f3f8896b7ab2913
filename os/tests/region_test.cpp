#include "os/region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using os::Rect;
using os::Region;

namespace os {
// Failures print the rectangles of a region.
void PrintTo(const Region& r, std::ostream* out)
{
    *out << "{";
    for (const Rect& b : r.rects())
        *out << " (" << b.left << "," << b.top << " " << b.right << "," << b.bottom << ")";
    *out << " }";
}
}  // namespace os

namespace {
// Picture of a region over a w x h grid, one row per line ('#' = in).
std::string art(const Region& r, int w, int h)
{
    std::string s;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++)
            s += r.contains(x, y) ? '#' : '.';
        s += '\n';
    }
    return s;
}
}  // namespace

TEST(Region, RectBasics)
{
    Region r(Rect{2, 3, 6, 5});
    EXPECT_FALSE(r.empty());
    EXPECT_EQ(r.kind(), os::RegionSimple);
    EXPECT_EQ(r.box(), (Rect{2, 3, 6, 5}));
    EXPECT_TRUE(r.contains(2, 3));
    EXPECT_TRUE(r.contains(5, 4));
    EXPECT_FALSE(r.contains(6, 4));  // right edge is exclusive
    EXPECT_FALSE(r.contains(5, 5));

    Region e(Rect{5, 5, 5, 9});  // zero width
    EXPECT_TRUE(e.empty());
    EXPECT_EQ(e.kind(), os::RegionNull);
    EXPECT_EQ(e.box(), Rect{});
}

TEST(Region, SetOperations)
{
    Region a(Rect{0, 0, 4, 4}), b(Rect{2, 2, 6, 6});
    struct Case {
        os::CombineOp op;
        size_t count;
        const char* pic;
    } cases[] = {
        {os::CombineAnd, 4, "......\n......\n..##..\n..##..\n......\n......\n"},
        {os::CombineOr, 28, "####..\n####..\n######\n######\n..####\n..####\n"},
        {os::CombineXor, 24, "####..\n####..\n##..##\n##..##\n..####\n..####\n"},
        {os::CombineDiff, 12, "####..\n####..\n##....\n##....\n......\n......\n"},
        {os::CombineCopy, 16, "####..\n####..\n####..\n####..\n......\n......\n"},
    };
    for (const Case& c : cases) {
        Region d;
        os::RegionKind k = Region::combine(d, a, b, c.op);
        EXPECT_EQ(art(d, 6, 6), c.pic) << "op " << c.op;
        size_t n = 0;
        for (const Rect& r : d.rects())
            n += size_t(r.width() * r.height());
        EXPECT_EQ(n, c.count) << "op " << c.op;
        EXPECT_EQ(k, d.kind());
    }
    Region d;
    EXPECT_EQ(Region::combine(d, a, b, os::CombineOp(9)), os::RegionError);
    // The destination may be one of the operands.
    Region::combine(a, a, b, os::CombineAnd);
    EXPECT_EQ(a, Region(Rect{2, 2, 4, 4}));
}

TEST(Region, RectListUnionAndEquality)
{
    // Overlapping and touching pieces merge into the same set as one rectangle.
    Rect pieces[] = {{0, 0, 5, 10}, {3, 0, 10, 10}, {0, 5, 10, 10}};
    Region r = Region::fromRects(pieces, 3);
    EXPECT_EQ(r, Region(Rect{0, 0, 10, 10}));
    EXPECT_EQ(r.kind(), os::RegionSimple);
    // An L shape is complex, its box is the whole square, and not equal to it.
    Region l = Region(Rect{0, 0, 10, 10}).subtract(Rect{5, 0, 10, 5});
    EXPECT_EQ(l.kind(), os::RegionComplex);
    EXPECT_EQ(l.box(), (Rect{0, 0, 10, 10}));
    EXPECT_FALSE(l == r);
    EXPECT_EQ(Region(), Region(Rect{3, 3, 3, 3}));
    // Regions emptied by an operation are equal to every other empty region.
    Region gone(Rect{5, 5, 9, 9});
    gone.intersect(Rect{20, 20, 30, 30});
    Region cut(Rect{0, 0, 4, 4});
    cut.subtract(Rect{0, 0, 4, 4});
    EXPECT_EQ(gone, Region());
    EXPECT_EQ(gone, cut);
    EXPECT_FALSE(gone == l);
}

TEST(Region, RectTestsAndOffset)
{
    Region l = Region(Rect{0, 0, 10, 10}).subtract(Rect{5, 0, 10, 5});
    EXPECT_TRUE(l.intersects(Rect{4, 4, 5, 5}));
    EXPECT_FALSE(l.intersects(Rect{5, 4, 6, 5}));  // one pixel, in the notch
    EXPECT_TRUE(l.intersects(Rect{4, 0, 8, 2}));   // partly in
    EXPECT_FALSE(l.containsRect(Rect{4, 0, 8, 2}));
    EXPECT_TRUE(l.containsRect(Rect{0, 5, 10, 10}));
    EXPECT_FALSE(l.intersects(Rect{}));

    l.offset(-3, 7);
    EXPECT_EQ(l.box(), (Rect{-3, 7, 7, 17}));
    EXPECT_TRUE(l.contains(-3, 7));
    EXPECT_FALSE(l.contains(2, 7));
}

TEST(Region, CopyAndMoveKeepSets)
{
    Region a(Rect{1, 1, 3, 3});
    Region b(a);
    b.unite(Rect{10, 10, 11, 11});
    EXPECT_EQ(a.rectCount(), 1u);  // copy is independent
    Region c(std::move(b));
    EXPECT_EQ(c.rectCount(), 2u);
    a = c;
    EXPECT_EQ(a, c);
    a = Region();
    EXPECT_TRUE(a.empty());
}

TEST(Region, Shapes)
{
    os::Point tri[] = {{0, 0}, {8, 0}, {0, 8}};
    EXPECT_EQ(art(Region::polygon(tri, 3), 8, 8), "#######.\n######..\n#####...\n####....\n"
                                                  "###.....\n##......\n#.......\n........\n");
    // A square polygon covers exactly the same pixels as the rectangle.
    os::Point sq[] = {{2, 2}, {7, 2}, {7, 6}, {2, 6}};
    EXPECT_EQ(Region::polygon(sq, 4), Region(Rect{2, 2, 7, 6}));
    // Self-overlapping star: alternate leaves the centre out, winding fills it.
    os::Point star[] = {{5, 0}, {8, 10}, {0, 3}, {10, 3}, {2, 10}};
    Region alt = Region::polygon(star, 5, os::FillAlternate);
    Region wind = Region::polygon(star, 5, os::FillWinding);
    EXPECT_FALSE(alt.contains(5, 5));
    EXPECT_TRUE(wind.contains(5, 5));
    EXPECT_TRUE(alt.contains(5, 2));              // a point of the star
    EXPECT_TRUE(Region::polygon(sq, 2).empty());  // fewer than three points

    EXPECT_EQ(art(Region::ellipse(Rect{0, 0, 8, 6}), 8, 6),
              "..####..\n.######.\n########\n########\n.######.\n..####..\n");
    EXPECT_EQ(art(Region::roundRect(Rect{0, 0, 8, 6}, 4, 4), 8, 6),
              ".######.\n########\n########\n########\n########\n.######.\n");
    EXPECT_EQ(Region::roundRect(Rect{0, 0, 8, 6}, 0, 0), Region(Rect{0, 0, 8, 6}));
}

namespace {
// Shapes as they were scan-converted and built before: every row tests every
// edge, and each span is united into the region one at a time.
template <class P>
Region rowByRowPolygon(const P* pts, size_t n, bool winding)
{
    Region out;
    if (n < 3)
        return out;
    double fmin = pts[0].y, fmax = pts[0].y;
    for (size_t i = 1; i < n; i++) {
        fmin = std::min<double>(fmin, pts[i].y);
        fmax = std::max<double>(fmax, pts[i].y);
    }
    struct Cross {
        double x;
        int dir;
    };
    for (int32_t y = int32_t(std::floor(fmin)); y < int32_t(std::ceil(fmax)); y++) {
        double yc = y + 0.5;
        std::vector<Cross> xs;
        for (size_t i = 0; i < n; i++) {
            const P &a = pts[i], &b = pts[(i + 1) % n];
            if (a.y == b.y)
                continue;
            double lo = std::min<double>(a.y, b.y), hi = std::max<double>(a.y, b.y);
            if (yc < lo || yc >= hi)
                continue;
            xs.push_back(Cross{a.x + (yc - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y), b.y > a.y ? 1 : -1});
        }
        std::sort(xs.begin(), xs.end(), [](const Cross& p, const Cross& q) { return p.x < q.x; });
        int wind = 0;
        for (size_t i = 0; i + 1 < xs.size(); i++) {
            wind += winding ? xs[i].dir : 1;
            if (winding ? wind == 0 : (wind & 1) == 0)
                continue;
            int32_t x0 = int32_t(std::ceil(xs[i].x - 0.5)), x1 = int32_t(std::ceil(xs[i + 1].x - 0.5));
            out.unite(Rect{x0, y, x1, y + 1});
        }
    }
    return out;
}

Region rowByRowRoundRect(const Rect& box, int32_t w, int32_t h)
{
    Region out;
    if (box.empty())
        return out;
    w = std::clamp(w, 0, box.width());
    h = std::clamp(h, 0, box.height());
    double ra = w / 2.0, rb = h / 2.0;
    double cyTop = box.top + rb, cyBot = box.bottom - rb, cxL = box.left + ra, cxR = box.right - ra;
    for (int32_t y = box.top; y < box.bottom; y++) {
        double yc = y + 0.5, a = box.left, b = box.right;
        if (w > 0 && h > 0 && (yc < cyTop || yc > cyBot)) {
            double dy = yc < cyTop ? yc - cyTop : yc - cyBot;
            double t = 1.0 - (dy * dy) / (rb * rb);
            if (t < 0)
                continue;
            a = cxL - ra * std::sqrt(t);
            b = cxR + ra * std::sqrt(t);
        }
        int32_t x0 = std::max(int32_t(std::ceil(a - 0.5)), box.left);
        int32_t x1 = std::min(int32_t(std::floor(b - 0.5)) + 1, box.right);
        if (x1 > x0)
            out.unite(Rect{x0, y, x1, y + 1});
    }
    return out;
}
}  // namespace

// Building a shape from all its spans at once, and scanning only inside a
// clip, gives the same pixels as the row-by-row build (cut to the clip).
TEST(Region, ShapesBuiltAtOnceEqualRowByRow)
{
    std::mt19937 rng(12);
    auto coord = [&rng](int lo, int hi) { return lo + int32_t(rng() % uint32_t(hi - lo + 1)); };
    const Rect clips[] = {os::kShapeLimits, Rect{0, 0, 16, 16}, Rect{5, -3, 9, 40}, Rect{-50, 7, 50, 8}};
    for (int i = 0; i < 300; i++) {
        const Rect& clip = clips[i % 4];
        std::vector<os::Point> pts(size_t(coord(3, 9)));
        for (os::Point& p : pts)
            p = os::Point{coord(-20, 40), coord(-20, 40)};
        for (os::FillMode mode : {os::FillAlternate, os::FillWinding}) {
            Region want = rowByRowPolygon(pts.data(), pts.size(), mode == os::FillWinding);
            want.intersect(clip);
            EXPECT_EQ(Region::polygon(pts.data(), pts.size(), mode, clip), want) << "polygon " << i << " mode " << mode;
        }
        Rect box{coord(-20, 20), coord(-20, 20), 0, 0};
        box.right = box.left + coord(0, 30);
        box.bottom = box.top + coord(0, 30);
        int32_t w = coord(-2, 34), h = coord(-2, 34);
        Region want = rowByRowRoundRect(box, w, h);
        want.intersect(clip);
        EXPECT_EQ(Region::roundRect(box, w, h, clip), want) << "round rectangle " << i;
        want = rowByRowRoundRect(box, box.width(), box.height());
        want.intersect(clip);
        EXPECT_EQ(Region::ellipse(box, clip), want) << "ellipse " << i;
    }
    // Spans in any order, overlapping or touching, make the same region.
    std::vector<Region::Span> spans = {{3, 5, 9}, {1, 0, 4}, {3, 0, 2}, {1, 2, 6}, {2, 0, 6}, {3, 2, 5}, {1, 8, 8}};
    Region want;
    for (const Region::Span& s : spans)
        want.unite(Rect{s.x0, s.y, s.x1, s.y + 1});
    EXPECT_EQ(Region::fromSpans(spans), want);
    EXPECT_EQ(Region::fromSpans(spans).rectCount(), 2u);  // rows 1 and 2 are one band
}

// Shapes and rectangles from far coordinates (arguments of external
// components): no width is computed in 32 bits, and a shape gives its part
// within the shape limits.
TEST(Region, FarCoordinatesGiveThePartWithinTheLimits)
{
    const int32_t far = 2000000000, lim = 1 << 20;
    const Region limits(os::kShapeLimits);
    EXPECT_EQ(Region::roundRect(Rect{-far, -far, far, far}, far, far), limits);
    EXPECT_EQ(Region::ellipse(Rect{-far, -far, far, far}), limits);
    EXPECT_EQ(Region::roundRect(Rect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, INT32_MAX, INT32_MAX), limits);
    // A flat ellipse crossing the limits: its rows near the origin, cut at the sides.
    Region flat = Region::ellipse(Rect{-far, -10, far, 10});
    EXPECT_EQ(flat.box(), (Rect{-lim, -10, lim, 10}));
    EXPECT_TRUE(flat.containsRect(Rect{-lim, -9, lim, 9}));

    os::Point wide[] = {{-far, 0}, {far, 0}, {0, 100}};
    EXPECT_EQ(Region::polygon(wide, 3), Region(Rect{-lim, 0, lim, 100}));
    os::Point tall[] = {{0, -far}, {10, far}, {-10, far}};  // within a tighter clip
    EXPECT_EQ(Region::polygon(tall, 3, os::FillAlternate, Rect{-20, -8, 20, 8}), Region(Rect{-5, -8, 5, 8}));
    os::Point away[] = {{far, far}, {far - 10, far}, {far, far - 10}};
    EXPECT_TRUE(Region::polygon(away, 3).empty());  // all of it beyond the limits

    // Rectangles keep their full extent.
    Region huge(Rect{-far, -far, far, far});
    EXPECT_EQ(huge.box(), (Rect{-far, -far, far, far}));
    EXPECT_TRUE(huge.contains(0, 0));
    Region r(Rect{0, 0, 10, 10});
    r.unite(Rect{-far, 0, far, 1});
    EXPECT_EQ(r.box(), (Rect{-far, 0, far, 10}));
    r.intersect(Rect{INT32_MIN, 5, INT32_MAX, 6});
    EXPECT_EQ(r, Region(Rect{0, 5, 10, 6}));
    Rect parts[] = {{-far, -far, far, 0}, {-far, 0, far, far}};
    EXPECT_EQ(Region::fromRects(parts, 2), huge);
}
