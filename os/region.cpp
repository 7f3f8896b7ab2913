// os/region: pixel sets on pixman's banded rectangle regions.
#include "os/region.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "os/scan.h"

namespace os {

static_assert(sizeof(pixman_region32_t) <= 24, "region storage too small");

namespace {
pixman_region32_t *R(void *p) { return static_cast<pixman_region32_t *>(p); }
const pixman_region32_t *R(const void *p) { return static_cast<const pixman_region32_t *>(p); }

// Boxes are given by their corners, so no width is ever computed (a far
// rectangle's width does not fit in 32 bits).
void initRect(pixman_region32_t *r, const Rect &rc) {
  if (rc.empty()) {
    pixman_region32_init(r);
  } else {
    pixman_box32_t b{rc.left, rc.top, rc.right, rc.bottom};
    pixman_region32_init_with_extents(r, &b);
  }
}
// pixman reports allocation failure as a false return and leaves a broken
// region; turn that into the standard exception so nothing goes on silently.
void check(pixman_bool_t ok) {
  if (!ok) throw std::bad_alloc();
}
}  // namespace

Rect intersect(const Rect &a, const Rect &b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.empty()) return Rect{};
  return r;
}

Region::Region() { pixman_region32_init(R(store_)); }
Region::Region(const Rect &r) { initRect(R(store_), r); }
Region::Region(int32_t l, int32_t t, int32_t r, int32_t b) { initRect(R(store_), Rect{l, t, r, b}); }
Region::Region(const Region &o) {
  pixman_region32_init(R(store_));
  check(pixman_region32_copy(R(store_), R(o.store_)));
}
Region::Region(Region &&o) noexcept {
  pixman_region32_init(R(store_));
  std::swap(*R(store_), *R(o.store_));
}
Region &Region::operator=(const Region &o) {
  if (this != &o) check(pixman_region32_copy(R(store_), R(o.store_)));
  return *this;
}
Region &Region::operator=(Region &&o) noexcept {
  std::swap(*R(store_), *R(o.store_));
  return *this;
}
Region::~Region() { pixman_region32_fini(R(store_)); }

Region Region::fromRects(const Rect *rects, size_t n) {
  Region out;
  for (size_t i = 0; i < n; i++) out.unite(rects[i]);
  return out;
}

Region Region::fromSpans(const std::vector<Span> &spans) {
  std::vector<pixman_box32_t> boxes;
  boxes.reserve(spans.size());
  for (const Span &s : spans)
    if (s.x1 > s.x0) boxes.push_back(pixman_box32_t{s.x0, s.y, s.x1, s.y + 1});
  Region out;
  // init_rects wants non-overlapping boxes in band order; spans from the scan
  // converter may overlap (winding) or come unordered, so union row by row.
  std::sort(boxes.begin(), boxes.end(), [](const pixman_box32_t &a, const pixman_box32_t &b) {
    return a.y1 != b.y1 ? a.y1 < b.y1 : a.x1 < b.x1;
  });
  pixman_region32_t tmp;
  size_t i = 0;
  while (i < boxes.size()) {
    size_t j = i;
    while (j < boxes.size() && boxes[j].y1 == boxes[i].y1) j++;
    for (size_t k = i; k < j; k++) {
      pixman_region32_init_with_extents(&tmp, &boxes[k]);
      pixman_bool_t ok = pixman_region32_union(R(out.store_), R(out.store_), &tmp);
      pixman_region32_fini(&tmp);
      check(ok);
    }
    i = j;
  }
  return out;
}

Region Region::polygon(const Point *pts, size_t n, FillMode mode) {
  std::vector<Span> spans;
  scanPolygon(pts, n, mode == FillWinding, kShapeLimits, [&](int32_t y, int32_t x0, int32_t x1) {
    spans.push_back(Span{y, x0, x1});
  });
  return fromSpans(spans);
}

Region Region::ellipse(const Rect &box) {
  // The corner ellipses are as large as the box, whatever its size.
  return roundRect(box, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max());
}

Region Region::roundRect(const Rect &box, int32_t w, int32_t h) {
  std::vector<Span> spans;
  scanRoundRect(box, w, h, kShapeLimits, [&](int32_t y, int32_t x0, int32_t x1) { spans.push_back(Span{y, x0, x1}); });
  return fromSpans(spans);
}

void Region::clear() {
  pixman_region32_fini(R(store_));
  pixman_region32_init(R(store_));
}

void Region::setRect(const Rect &r) {
  pixman_region32_fini(R(store_));
  initRect(R(store_), r);
}

bool Region::empty() const { return !pixman_region32_not_empty(R(store_)); }

Rect Region::box() const {
  if (empty()) return Rect{};
  const pixman_box32_t *e = pixman_region32_extents(R(store_));
  return Rect{e->x1, e->y1, e->x2, e->y2};
}

RegionKind Region::kind() const {
  int n = pixman_region32_n_rects(R(store_));
  return n == 0 ? RegionNull : n == 1 ? RegionSimple : RegionComplex;
}

size_t Region::rectCount() const { return size_t(pixman_region32_n_rects(R(store_))); }

std::vector<Rect> Region::rects() const {
  int n = 0;
  const pixman_box32_t *b = pixman_region32_rectangles(R(store_), &n);
  std::vector<Rect> out;
  out.reserve(size_t(n));
  for (int i = 0; i < n; i++) out.push_back(Rect{b[i].x1, b[i].y1, b[i].x2, b[i].y2});
  return out;
}

bool Region::contains(int32_t x, int32_t y) const {
  return pixman_region32_contains_point(R(store_), x, y, nullptr);
}

bool Region::intersects(const Rect &r) const {
  if (r.empty()) return false;
  pixman_box32_t b{r.left, r.top, r.right, r.bottom};
  return pixman_region32_contains_rectangle(R(store_), &b) != PIXMAN_REGION_OUT;
}

bool Region::containsRect(const Rect &r) const {
  if (r.empty()) return true;
  pixman_box32_t b{r.left, r.top, r.right, r.bottom};
  return pixman_region32_contains_rectangle(R(store_), &b) == PIXMAN_REGION_IN;
}

void Region::offset(int32_t dx, int32_t dy) { pixman_region32_translate(R(store_), dx, dy); }

Region &Region::unite(const Region &o) {
  check(pixman_region32_union(R(store_), R(store_), R(o.store_)));
  return *this;
}
Region &Region::unite(const Rect &r) {
  if (!r.empty()) unite(Region(r));
  return *this;
}
Region &Region::intersect(const Region &o) {
  check(pixman_region32_intersect(R(store_), R(store_), R(o.store_)));
  return *this;
}
Region &Region::intersect(const Rect &r) {
  if (r.empty()) {
    clear();
    return *this;
  }
  return intersect(Region(r));
}
Region &Region::subtract(const Region &o) {
  check(pixman_region32_subtract(R(store_), R(store_), R(o.store_)));
  return *this;
}
Region &Region::subtract(const Rect &r) { return subtract(Region(r)); }
Region &Region::xorWith(const Region &o) {
  Region other_only(o);
  other_only.subtract(*this);
  subtract(o);
  return unite(other_only);
}

RegionKind Region::combine(Region &dst, const Region &a, const Region &b, CombineOp op) {
  Region out(a);
  switch (op) {
    case CombineAnd: out.intersect(b); break;
    case CombineOr: out.unite(b); break;
    case CombineXor: out.xorWith(b); break;
    case CombineDiff: out.subtract(b); break;
    case CombineCopy: break;
    default: return RegionError;
  }
  dst = std::move(out);
  return dst.kind();
}

bool Region::operator==(const Region &o) const {
  // pixman compares extents too, and an emptied region keeps stale ones.
  if (empty() || o.empty()) return empty() == o.empty();
  return pixman_region32_equal(R(store_), R(o.store_));
}

}  // namespace os
