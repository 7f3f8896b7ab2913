#include "os/region.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using os::Rect;
using os::Region;

namespace {
// Picture of a region over a w x h grid, one row per line ('#' = in).
std::string art(const Region &r, int w, int h) {
  std::string s;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) s += r.contains(x, y) ? '#' : '.';
    s += '\n';
  }
  return s;
}
}  // namespace

TEST(Region, RectBasics) {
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

TEST(Region, SetOperations) {
  Region a(Rect{0, 0, 4, 4}), b(Rect{2, 2, 6, 6});
  struct Case {
    os::CombineOp op;
    size_t count;
    const char *pic;
  } cases[] = {
      {os::CombineAnd, 4, "......\n......\n..##..\n..##..\n......\n......\n"},
      {os::CombineOr, 28, "####..\n####..\n######\n######\n..####\n..####\n"},
      {os::CombineXor, 24, "####..\n####..\n##..##\n##..##\n..####\n..####\n"},
      {os::CombineDiff, 12, "####..\n####..\n##....\n##....\n......\n......\n"},
      {os::CombineCopy, 16, "####..\n####..\n####..\n####..\n......\n......\n"},
  };
  for (const Case &c : cases) {
    Region d;
    os::RegionKind k = Region::combine(d, a, b, c.op);
    EXPECT_EQ(art(d, 6, 6), c.pic) << "op " << c.op;
    size_t n = 0;
    for (const Rect &r : d.rects()) n += size_t(r.width() * r.height());
    EXPECT_EQ(n, c.count) << "op " << c.op;
    EXPECT_EQ(k, d.kind());
  }
  Region d;
  EXPECT_EQ(Region::combine(d, a, b, os::CombineOp(9)), os::RegionError);
  // The destination may be one of the operands.
  Region::combine(a, a, b, os::CombineAnd);
  EXPECT_EQ(a, Region(Rect{2, 2, 4, 4}));
}

TEST(Region, RectListUnionAndEquality) {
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

TEST(Region, RectTestsAndOffset) {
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

TEST(Region, CopyAndMoveKeepSets) {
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

TEST(Region, Shapes) {
  os::Point tri[] = {{0, 0}, {8, 0}, {0, 8}};
  EXPECT_EQ(art(Region::polygon(tri, 3), 8, 8),
            "#######.\n######..\n#####...\n####....\n"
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
  EXPECT_TRUE(alt.contains(5, 2));  // a point of the star
  EXPECT_TRUE(Region::polygon(sq, 2).empty());  // fewer than three points

  EXPECT_EQ(art(Region::ellipse(Rect{0, 0, 8, 6}), 8, 6),
            "..####..\n.######.\n########\n########\n.######.\n..####..\n");
  EXPECT_EQ(art(Region::roundRect(Rect{0, 0, 8, 6}, 4, 4), 8, 6),
            ".######.\n########\n########\n########\n########\n.######.\n");
  EXPECT_EQ(Region::roundRect(Rect{0, 0, 8, 6}, 0, 0), Region(Rect{0, 0, 8, 6}));
}

// Shapes and rectangles from far coordinates (arguments of external
// components): no width is computed in 32 bits, and a shape gives its part
// within the shape limits.
TEST(Region, FarCoordinatesGiveThePartWithinTheLimits) {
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
