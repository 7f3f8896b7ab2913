// os/dc_impl: the inside of a device context, shared by the files that
// implement it (dc.cpp state and clipping, shapes.cpp, blit.cpp, text.cpp).
// Painting works in surface coordinates: device coordinates plus the origin.
// The effective clip (visible region, clip region, device area and surface,
// in surface coordinates) is cached and rebuilt after any change to them.
#pragma once
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "os/dc.h"
#include "os/object_store.h"

namespace os {

struct FontObject;

// What one operation paints, resolved to pixels of the target.
struct Paint {
    enum Kind { Nothing, Solid, Tiled } kind = Nothing;
    Pixel solid = 0;
    int32_t tw = 0, th = 0;  // tile size
    std::vector<Pixel> tile;
    std::vector<uint8_t> skip;  // per tile pixel: 1 leaves the destination alone
    int32_t ox = 0, oy = 0;     // surface position of tile pixel (0, 0)

    const Pixel* tileRow(int32_t y) const
    {
        int32_t ty = (y - oy) % th;
        if (ty < 0)
            ty += th;
        return tile.data() + size_t(ty) * size_t(tw);
    }
    int32_t tileCol(int32_t x) const
    {
        int32_t tx = (x - ox) % tw;
        return tx < 0 ? tx + tw : tx;
    }
};

// One axis of a stretch: destination pixels [d0, d1) in order of increasing
// coordinate take source pixel s0 + (i + 0.5) * sn / dn (mirrored when the
// two extents have opposite signs).
struct Axis {
    int32_t d0 = 0, d1 = 0;  // destination range, d0 < d1
    int64_t s0 = 0, sn = 0, dn = 1;
    bool mirror = false;
    int32_t source(int32_t d) const
    {
        int64_t i = d - d0;
        if (mirror)
            i = (d1 - d0) - 1 - i;
        int64_t num = (2 * i + 1) * sn;
        int64_t q = num >= 0 ? num / (2 * dn) : -((-num + 2 * dn - 1) / (2 * dn));
        return int32_t(s0 + q);
    }
};
// dStart and dEnd are the destination edges as mapped (maybe reversed), the
// same for the source.
inline bool makeAxis(int32_t dStart, int32_t dEnd, int32_t sStart, int32_t sEnd, Axis& a)
{
    if (dStart == dEnd || sStart == sEnd)
        return false;
    bool dRev = dEnd < dStart, sRev = sEnd < sStart;
    a.d0 = std::min(dStart, dEnd);
    a.d1 = std::max(dStart, dEnd);
    a.dn = a.d1 - a.d0;
    a.s0 = std::min(sStart, sEnd);
    a.sn = std::max(sStart, sEnd) - a.s0;
    a.mirror = dRev != sRev;
    return true;
}

struct Dc::Impl {
    // Target.
    SurfaceRef surface;
    Point origin;
    int32_t width = 0, height = 0;
    Technology tech = TechRasterDisplay;
    bool memory = false;
    int32_t dpiX = 96, dpiY = 96;
    std::optional<Region> visible;         // device coordinates; none: the whole area
    std::shared_ptr<BitmapObject> bitmap;  // memory contexts

    // Attributes saved and restored as a whole.
    struct State {
        Color textColor = 0, bkColor = rgb(255, 255, 255);
        int bkMode = BkOpaque, rop2 = R2CopyPen, stretchMode = StretchAnd, polyFill = FillAlternate;
        unsigned textAlign = 0;
        Point brushOrg;
        int32_t charExtra = 0;
        int mapMode = MapText;
        Point winOrg, vpOrg;
        Size winExt{1, 1}, vpExt{1, 1};
        Point curPos;
        std::shared_ptr<PenObject> pen;
        std::shared_ptr<BrushObject> brush;
        std::shared_ptr<FontObject> font;
        std::shared_ptr<PaletteObject> palette;
        std::shared_ptr<BitmapObject> bitmap;
        std::optional<Region> clip;  // device coordinates
    } st;
    std::vector<State> saved;

    // Caches.
    bool clipDirty = true;
    std::vector<Rect> clipRects;  // banded, surface coordinates
    Region clipRgn;               // the same as a region
    Rect clipBounds;
    int dashPos = 0;  // position in the pen's dash pattern along a polyline

    Dc* owner = nullptr;

    ~Impl();

    // --- Clip ---
    void invalidateClip() { clipDirty = true; }
    void rebuildClip();
    const std::vector<Rect>& clip()
    {
        if (clipDirty)
            rebuildClip();
        return clipRects;
    }
    // Bounding box of the clip, surface coordinates: shapes are scanned only there.
    const Rect& clipBox()
    {
        clip();
        return clipBounds;
    }
    Rect deviceArea() const { return Rect{0, 0, width, height}; }
    Region drawableDevice() const;  // what can be drawn, device coordinates

    // Calls fn(x0, x1) for the parts of [x0, x1) on surface row y inside the clip.
    template <class Fn>
    void clippedSpan(int32_t y, int32_t x0, int32_t x1, Fn&& fn)
    {
        const std::vector<Rect>& rs = clip();
        if (x1 <= x0 || y < clipBounds.top || y >= clipBounds.bottom)
            return;
        if (rs.size() == 1) {
            int32_t a = std::max(x0, rs[0].left), b = std::min(x1, rs[0].right);
            if (b > a)
                fn(a, b);
            return;
        }
        auto it = std::upper_bound(rs.begin(), rs.end(), y, [](int32_t v, const Rect& r) { return v < r.bottom; });
        for (; it != rs.end() && it->top <= y; ++it) {
            int32_t a = std::max(x0, it->left), b = std::min(x1, it->right);
            if (b > a)
                fn(a, b);
        }
    }
    bool clipContains(int32_t x, int32_t y)
    {
        bool in = false;
        clippedSpan(y, x, x + 1, [&](int32_t, int32_t) { in = true; });
        return in;
    }

    // --- Paints ---
    Pixel colorPixel(Color c) const { return surface->mono() ? toMono(c) : toPixel(c); }
    Paint solidPaint(Color c) const;
    Paint brushPaint(const BrushObject* b) const;  // null brush: Nothing
    // Paint a span (surface coordinates, already clipped) combining by rop2.
    void spanRop2(int32_t y, int32_t x0, int32_t x1, const Paint& p, int rop2);
    // Paint clipped spans; the span list comes in surface coordinates.
    void fillSpan(int32_t y, int32_t x0, int32_t x1, const Paint& p, int rop2)
    {
        clippedSpan(y, x0, x1, [&](int32_t a, int32_t b) { spanRop2(y, a, b, p, rop2); });
    }
    void fillRectS(const Rect& r, const Paint& p, int rop2);  // surface coordinates
    void fillRegionS(const Region& rgn, const Paint& p, int rop2);

    // --- Pens ---
    int penStyle() const { return st.pen ? st.pen->info.style : PenSolid; }
    int32_t penWidthDevice() const;  // >= 1
    bool penIsNull() const { return penStyle() == PenNull; }
    Paint penPaint() const { return solidPaint(st.pen ? st.pen->info.color : 0); }

    // --- Coordinates ---
    Point toDevice(Point p) const;
    Point toLogical(Point p) const;
    Rect toDeviceRect(const Rect& r) const;
    Point toSurface(Point p) const
    {
        Point d = toDevice(p);
        return Point{d.x + origin.x, d.y + origin.y};
    }
    Rect toSurfaceRect(const Rect& r) const
    {
        Rect d = toDeviceRect(r);
        return Rect{d.left + origin.x, d.top + origin.y, d.right + origin.x, d.bottom + origin.y};
    }
    void fixIsotropic();
    Size setExtent(Size& ext, Size s);  // ext: the window or the viewport extent

    // --- Lines (surface coordinates) ---
    // A width-1 line from a to b, b left out, in the pen's style and the
    // raster mode; the dash position carries on from line to line.
    void thinLine(Point a, Point b, const Paint& pen, int rop2);
    // The pixels of a wide line (a round pen of width w), both ends included,
    // inside clip.
    static Region wideLine(Point a, Point b, int32_t w, const Rect& clip);
    void polylineS(const std::vector<Point>& pts, bool closed);
    enum ArcClose { ArcOpen, ArcPie, ArcChord };
    void arcShape(const Rect& r, Point start, Point end, ArcClose close);

    // --- Selection ---
    void attachBitmap(std::shared_ptr<BitmapObject> bm);
};

}  // namespace os
