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
pixman_region32_t* R(void* p) { return static_cast<pixman_region32_t*>(p); }
const pixman_region32_t* R(const void* p) { return static_cast<const pixman_region32_t*>(p); }

// Boxes are given by their corners, so no width is ever computed (a far
// rectangle's width does not fit in 32 bits).
pixman_box32_t boxOf(const Rect& rc) { return pixman_box32_t{rc.left, rc.top, rc.right, rc.bottom}; }

void initRect(pixman_region32_t* r, const Rect& rc)
{
    if (rc.empty()) {
        pixman_region32_init(r);
    } else {
        pixman_box32_t b = boxOf(rc);
        pixman_region32_init_with_extents(r, &b);
    }
}
// pixman reports allocation failure as a false return and leaves a broken
// region; turn that into the standard exception so nothing goes on silently.
void check(pixman_bool_t ok)
{
    if (!ok)
        throw std::bad_alloc();
}

// Collects row spans, rows from top to bottom and the spans of a row from
// left to right (they may overlap or touch), into the banded boxes of a
// region: touching spans of a row join, and a row equal to the band above it
// extends that band. The region is then made from all boxes at once.
class BandBuilder {
public:
    void add(int32_t y, int32_t x0, int32_t x1)
    {
        if (x1 <= x0)
            return;
        if (row_.empty() || y != rowY_) {
            endRow();
            rowY_ = y;
        } else if (x0 <= row_.back().x2) {
            row_.back().x2 = std::max(row_.back().x2, x1);
            return;
        }
        row_.push_back(pixman_box32_t{x0, y, x1, y + 1});
    }
    // Rows [y0, y1), each covering [x0, x1).
    void addRows(int32_t y0, int32_t y1, int32_t x0, int32_t x1)
    {
        if (x1 <= x0 || y1 <= y0)
            return;
        add(y0, x0, x1);
        endRow();
        for (size_t i = boxes_.size() - bandSize_; i < boxes_.size(); i++)
            boxes_[i].y2 = y1;
    }
    void finish(pixman_region32_t* out)
    {
        endRow();
        pixman_region32_fini(out);
        if (boxes_.size() > size_t(std::numeric_limits<int>::max()))
            throw std::bad_alloc();
        check(pixman_region32_init_rects(out, boxes_.data(), int(boxes_.size())));
    }

private:
    void endRow()
    {
        if (row_.empty())
            return;
        const size_t band = boxes_.size() - bandSize_;
        bool same = bandSize_ == row_.size() && boxes_[band].y2 == rowY_;
        for (size_t i = 0; same && i < row_.size(); i++)
            same = boxes_[band + i].x1 == row_[i].x1 && boxes_[band + i].x2 == row_[i].x2;
        if (same) {
            for (size_t i = band; i < boxes_.size(); i++)
                boxes_[i].y2 = rowY_ + 1;
        } else {
            boxes_.insert(boxes_.end(), row_.begin(), row_.end());
            bandSize_ = row_.size();
        }
        row_.clear();
    }

    std::vector<pixman_box32_t> boxes_;
    size_t bandSize_ = 0;  // boxes of the last band, at the end of boxes_
    std::vector<pixman_box32_t> row_;
    int32_t rowY_ = 0;
};
}  // namespace

Rect intersect(const Rect& a, const Rect& b)
{
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.empty())
        return Rect{};
    return r;
}

Region::Region() { pixman_region32_init(R(store_)); }
Region::Region(const Rect& r) { initRect(R(store_), r); }
Region::Region(int32_t l, int32_t t, int32_t r, int32_t b) { initRect(R(store_), Rect{l, t, r, b}); }
Region::Region(const Region& o)
{
    pixman_region32_init(R(store_));
    check(pixman_region32_copy(R(store_), R(o.store_)));
}
Region::Region(Region&& o) noexcept
{
    pixman_region32_init(R(store_));
    std::swap(*R(store_), *R(o.store_));
}
Region& Region::operator=(const Region& o)
{
    if (this != &o)
        check(pixman_region32_copy(R(store_), R(o.store_)));
    return *this;
}
Region& Region::operator=(Region&& o) noexcept
{
    std::swap(*R(store_), *R(o.store_));
    return *this;
}
Region::~Region() { pixman_region32_fini(R(store_)); }

Region Region::fromRects(const Rect* rects, size_t n)
{
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(n);
    for (size_t i = 0; i < n; i++)
        if (!rects[i].empty())
            boxes.push_back(boxOf(rects[i]));
    if (boxes.size() > size_t(std::numeric_limits<int>::max()))
        throw std::bad_alloc();
    // pixman sorts and merges overlapping boxes itself.
    Region out;
    pixman_region32_fini(R(out.store_));
    check(pixman_region32_init_rects(R(out.store_), boxes.data(), int(boxes.size())));
    return out;
}

Region Region::fromSpans(const std::vector<Span>& spans)
{
    std::vector<Span> sorted(spans);
    std::sort(sorted.begin(), sorted.end(),
              [](const Span& a, const Span& b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; });
    BandBuilder bands;
    for (const Span& sp : sorted)
        bands.add(sp.y, sp.x0, sp.x1);
    Region out;
    bands.finish(R(out.store_));
    return out;
}

Region Region::polygon(const Point* pts, size_t n, FillMode mode, const Rect& clip)
{
    BandBuilder bands;
    scanPolygon(pts, n, mode == FillWinding, clip, [&](int32_t y, int32_t x0, int32_t x1) { bands.add(y, x0, x1); });
    Region out;
    bands.finish(R(out.store_));
    return out;
}

Region Region::ellipse(const Rect& box, const Rect& clip)
{
    // The corner ellipses are as large as the box, whatever its size.
    return roundRect(box, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), clip);
}

Region Region::roundRect(const Rect& box, int32_t w, int32_t h, const Rect& clip)
{
    BandBuilder bands;
    scanRoundRect(box, w, h, clip,
                  [&](int32_t y0, int32_t y1, int32_t x0, int32_t x1) { bands.addRows(y0, y1, x0, x1); });
    Region out;
    bands.finish(R(out.store_));
    return out;
}

void Region::clear()
{
    pixman_region32_fini(R(store_));
    pixman_region32_init(R(store_));
}

void Region::setRect(const Rect& r)
{
    pixman_region32_fini(R(store_));
    initRect(R(store_), r);
}

bool Region::empty() const { return !pixman_region32_not_empty(R(store_)); }

Rect Region::box() const
{
    if (empty())
        return Rect{};
    const pixman_box32_t* e = pixman_region32_extents(R(store_));
    return Rect{e->x1, e->y1, e->x2, e->y2};
}

RegionKind Region::kind() const
{
    int n = pixman_region32_n_rects(R(store_));
    return n == 0 ? RegionNull : n == 1 ? RegionSimple : RegionComplex;
}

size_t Region::rectCount() const { return size_t(pixman_region32_n_rects(R(store_))); }

std::vector<Rect> Region::rects() const
{
    int n = 0;
    const pixman_box32_t* b = pixman_region32_rectangles(R(store_), &n);
    std::vector<Rect> out;
    out.reserve(size_t(n));
    for (int i = 0; i < n; i++)
        out.push_back(Rect{b[i].x1, b[i].y1, b[i].x2, b[i].y2});
    return out;
}

bool Region::contains(int32_t x, int32_t y) const { return pixman_region32_contains_point(R(store_), x, y, nullptr); }

bool Region::intersects(const Rect& r) const
{
    if (r.empty())
        return false;
    pixman_box32_t b{r.left, r.top, r.right, r.bottom};
    return pixman_region32_contains_rectangle(R(store_), &b) != PIXMAN_REGION_OUT;
}

bool Region::containsRect(const Rect& r) const
{
    if (r.empty())
        return true;
    pixman_box32_t b{r.left, r.top, r.right, r.bottom};
    return pixman_region32_contains_rectangle(R(store_), &b) == PIXMAN_REGION_IN;
}

void Region::offset(int32_t dx, int32_t dy) { pixman_region32_translate(R(store_), dx, dy); }

Region& Region::unite(const Region& o)
{
    check(pixman_region32_union(R(store_), R(store_), R(o.store_)));
    return *this;
}
Region& Region::unite(const Rect& r)
{
    if (!r.empty())
        unite(Region(r));
    return *this;
}
Region& Region::intersect(const Region& o)
{
    check(pixman_region32_intersect(R(store_), R(store_), R(o.store_)));
    return *this;
}
Region& Region::intersect(const Rect& r)
{
    if (r.empty()) {
        clear();
        return *this;
    }
    return intersect(Region(r));
}
Region& Region::subtract(const Region& o)
{
    check(pixman_region32_subtract(R(store_), R(store_), R(o.store_)));
    return *this;
}
Region& Region::subtract(const Rect& r) { return subtract(Region(r)); }
Region& Region::xorWith(const Region& o)
{
    Region other_only(o);
    other_only.subtract(*this);
    subtract(o);
    return unite(other_only);
}

RegionKind Region::combine(Region& dst, const Region& a, const Region& b, CombineOp op)
{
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

bool Region::operator==(const Region& o) const
{
    // pixman compares extents too, and an emptied region keeps stale ones.
    if (empty() || o.empty())
        return empty() == o.empty();
    return pixman_region32_equal(R(store_), R(o.store_));
}

}  // namespace os
