// os/region: sets of pixels made of rectangles (clip regions, update regions,
// hit shapes). A region is a value: copying copies the pixel set. Rectangles
// here are half-open: right and bottom are one past the last pixel, so an
// empty rectangle has right <= left or bottom <= top. Coordinates are device
// pixels. Shapes (polygons, ellipses, rounded rectangles) are scan-converted
// by sampling pixel centres, the same rule the rasteriser fills them with,
// and only inside a clip rectangle: by default kShapeLimits, which is larger
// than any surface, so a shape with far coordinates (they may come from
// outside) gives its part near the origin at a cost bounded by the limits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace os {

struct Point {
    int32_t x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const Rect&) const = default;
};

// Shapes are scan-converted within this square (about a million pixels
// either way from the origin) unless a caller clips them tighter.
inline constexpr Rect kShapeLimits{-(1 << 20), -(1 << 20), 1 << 20, 1 << 20};

// Intersection of two rectangles; empty (all zero) when they do not meet.
Rect intersect(const Rect& a, const Rect& b);
// The rectangle moved in by d on every side (out for a negative d).
inline Rect inset(const Rect& r, int32_t d) { return Rect{r.left + d, r.top + d, r.right - d, r.bottom - d}; }

// Kind of a region after a combine, with the numbers callers compare against.
enum RegionKind : int { RegionError = 0, RegionNull = 1, RegionSimple = 2, RegionComplex = 3 };

// Combine operations (numbered as callers pass them).
enum CombineOp : int { CombineAnd = 1, CombineOr = 2, CombineXor = 3, CombineDiff = 4, CombineCopy = 5 };

// Polygon fill rules.
enum FillMode : int { FillAlternate = 1, FillWinding = 2 };

class Region {
public:
    Region();
    explicit Region(const Rect& r);
    Region(int32_t left, int32_t top, int32_t right, int32_t bottom);
    Region(const Region& o);
    Region(Region&& o) noexcept;
    Region& operator=(const Region& o);
    Region& operator=(Region&& o) noexcept;
    ~Region();

    // Shapes. A rectangle list may overlap; the result is their union. The
    // curved shapes and polygons give only their part inside clip.
    static Region fromRects(const Rect* rects, size_t n);
    static Region polygon(const Point* pts, size_t n, FillMode mode = FillAlternate, const Rect& clip = kShapeLimits);
    static Region ellipse(const Rect& box, const Rect& clip = kShapeLimits);
    // Rounded rectangle in box, corners are quarter ellipses of w x h.
    static Region roundRect(const Rect& box, int32_t w, int32_t h, const Rect& clip = kShapeLimits);
    // Row spans, each (y, x0, x1) covering [x0, x1) on row y; rows may repeat
    // and spans may overlap or come in any order.
    struct Span {
        int32_t y, x0, x1;
    };
    static Region fromSpans(const std::vector<Span>& spans);

    void clear();
    void setRect(const Rect& r);

    bool empty() const;
    Rect box() const;                 // bounding box; all zero when empty
    RegionKind kind() const;          // null, simple (one rectangle) or complex
    std::vector<Rect> rects() const;  // disjoint, banded top to bottom, left to right
    size_t rectCount() const;
    bool contains(int32_t x, int32_t y) const;
    bool intersects(const Rect& r) const;    // any pixel of r lies in the region
    bool containsRect(const Rect& r) const;  // every pixel of r lies in the region

    void offset(int32_t dx, int32_t dy);
    Region& unite(const Region& o);
    Region& unite(const Rect& r);
    Region& intersect(const Region& o);
    Region& intersect(const Rect& r);
    Region& subtract(const Region& o);
    Region& subtract(const Rect& r);
    Region& xorWith(const Region& o);

    // dst = a op b (dst may be a or b); returns the kind of the result.
    static RegionKind combine(Region& dst, const Region& a, const Region& b, CombineOp op);

    bool operator==(const Region& o) const;

private:
    alignas(8) unsigned char store_[24];  // a pixman region, kept out of this header
};

}  // namespace os
