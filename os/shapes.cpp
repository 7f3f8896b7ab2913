// os/shapes: lines, shapes, fills, inversions and pixels of a device context.
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "os/dc_impl.h"
#include "os/line.h"
#include "os/scan.h"

namespace os {

namespace {
// On and off run lengths of the styled pens, starting with on.
struct Dashes {
    const int* runs;
    int n;
};
Dashes dashesOf(int style)
{
    static const int dash[] = {18, 6}, dot[] = {3, 3}, dashDot[] = {9, 6, 3, 6}, dashDotDot[] = {9, 3, 3, 3, 3, 3},
                     alt[] = {1, 1};
    switch (style) {
    case PenDash: return {dash, 2};
    case PenDot: return {dot, 2};
    case PenDashDot: return {dashDot, 4};
    case PenDashDotDot: return {dashDotDot, 6};
    case PenAlternate: return {alt, 2};
    default: return {nullptr, 0};
    }
}
bool dashOn(const Dashes& d, int pos)
{
    int total = 0;
    for (int i = 0; i < d.n; i++)
        total += d.runs[i];
    pos %= total;
    for (int i = 0; i < d.n; i++) {
        if (pos < d.runs[i])
            return (i & 1) == 0;
        pos -= d.runs[i];
    }
    return true;
}
}  // namespace

// --- Lines ---

void Dc::Impl::thinLine(Point a, Point b, const Paint& pen, int rop2)
{
    Dashes d = dashesOf(penStyle());
    Paint gap;
    if (d.runs && st.bkMode == BkOpaque)
        gap = solidPaint(st.bkColor);
    if (!d.runs && a.y == b.y && rop2 == R2CopyPen) {  // the common horizontal line
        bool back = b.x < a.x;
        fillSpan(a.y, back ? b.x + 1 : a.x, back ? a.x + 1 : b.x, pen, rop2);
        return;
    }
    // A solid line under a one-rectangle clip writes its pixels directly.
    const std::vector<Rect>& cr = clip();
    const bool direct = !d.runs && pen.kind == Paint::Solid && cr.size() == 1;
    const Rect cb = direct ? cr[0] : Rect{};
    Pixel* base = surface->data();
    const size_t stride = size_t(surface->stride());
    linePixels(a, b, [&](int32_t x, int32_t y) {
        if (direct) {
            if (cb.contains(x, y)) {
                Pixel& px = base[size_t(y) * stride + size_t(x)];
                px = rop2 == R2CopyPen ? pen.solid : applyRop2(rop2, pen.solid, px);
            }
        } else {
            const Paint* p = &pen;
            if (d.runs && !dashOn(d, dashPos++))
                p = &gap;
            if (p->kind != Paint::Nothing)
                fillSpan(y, x, x + 1, *p, rop2);
        }
    });
}

Region Dc::Impl::wideLine(Point a, Point b, int32_t w, const Rect& clip)
{
    auto disc = [w, &clip](Point c) {
        int32_t l = c.x - (w - 1) / 2, t = c.y - (w - 1) / 2;
        return Region::ellipse(Rect{l, t, l + w, t + w}, clip);
    };
    Region r = disc(a);
    r.unite(disc(b));
    double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (len > 0) {
        double nx = -dy / len * w / 2.0, ny = dx / len * w / 2.0;
        PointF q[4] = {{a.x + 0.5 + nx, a.y + 0.5 + ny},
                       {b.x + 0.5 + nx, b.y + 0.5 + ny},
                       {b.x + 0.5 - nx, b.y + 0.5 - ny},
                       {a.x + 0.5 - nx, a.y + 0.5 - ny}};
        std::vector<Region::Span> spans;
        scanPolygon(q, 4, false, clip, [&](int32_t y, int32_t x0, int32_t x1) { spans.push_back({y, x0, x1}); });
        r.unite(Region::fromSpans(spans));
    }
    return r;
}

void Dc::Impl::polylineS(const std::vector<Point>& pts, bool closed)
{
    if (penIsNull() || pts.empty())
        return;
    Paint pen = penPaint();
    int32_t w = penWidthDevice();
    size_t n = pts.size();
    size_t segs = closed ? n : n - 1;
    if (w > 1) {
        // One region for the whole path, so joins are painted once.
        Region all;
        for (size_t i = 0; i < segs; i++)
            all.unite(wideLine(pts[i], pts[(i + 1) % n], w, clipBox()));
        fillRegionS(all, pen, st.rop2);
        return;
    }
    for (size_t i = 0; i < segs; i++)
        thinLine(pts[i], pts[(i + 1) % n], pen, st.rop2);
}

Point Dc::currentPosition() const { return impl_->st.curPos; }

Point Dc::moveTo(int32_t x, int32_t y)
{
    impl_->dashPos = 0;
    return std::exchange(impl_->st.curPos, Point{x, y});
}

void Dc::lineTo(int32_t x, int32_t y)
{
    Impl& m = *impl_;
    Point a = m.toSurface(m.st.curPos), b = m.toSurface(Point{x, y});
    m.st.curPos = Point{x, y};
    if (m.penIsNull())
        return;
    int32_t w = m.penWidthDevice();
    if (w > 1)
        m.fillRegionS(Impl::wideLine(a, b, w, m.clipBox()), m.penPaint(), m.st.rop2);
    else
        m.thinLine(a, b, m.penPaint(), m.st.rop2);
}

void Dc::polyline(const Point* pts, size_t n)
{
    Impl& m = *impl_;
    std::vector<Point> s;
    s.reserve(n);
    for (size_t i = 0; i < n; i++)
        s.push_back(m.toSurface(pts[i]));
    m.dashPos = 0;
    if (n >= 2)
        m.polylineS(s, false);
}

// --- Shapes ---

namespace {
// Outline and inside of a shape of the current pen: the outer edge of the
// outline and the edge of the inside, from the shape's rectangle.
struct Frame {
    Rect outer, inner;
};
Frame frameOf(const Rect& r, int32_t w, bool insideFrame)
{
    if (w <= 1 || insideFrame)
        return Frame{r, inset(r, w)};
    int32_t out = (w - 1) / 2, in = w / 2 + 1;
    return Frame{inset(r, -out), inset(r, in)};
}
}  // namespace

void Dc::rectangle(const Rect& r)
{
    Impl& m = *impl_;
    Rect s = m.toSurfaceRect(r);
    if (s.empty())
        return;
    Paint brush = m.brushPaint(m.st.brush.get());
    if (m.penIsNull()) {
        m.fillRectS(s, brush, m.st.rop2);
        return;
    }
    int32_t w = m.penWidthDevice();
    Frame f = frameOf(s, w, m.penStyle() == PenInsideFrame);
    if (w == 1 && dashesOf(m.penStyle()).runs && s.width() > 1 && s.height() > 1) {
        m.dashPos = 0;
        m.polylineS({{s.left, s.top}, {s.right - 1, s.top}, {s.right - 1, s.bottom - 1}, {s.left, s.bottom - 1}}, true);
    } else {
        Region outline(f.outer);
        outline.subtract(f.inner);
        m.fillRegionS(outline, m.penPaint(), m.st.rop2);
    }
    m.fillRectS(f.inner, brush, m.st.rop2);
}

void Dc::roundRect(const Rect& r, int32_t ew, int32_t eh)
{
    Impl& m = *impl_;
    Rect s = m.toSurfaceRect(r);
    if (s.empty())
        return;
    int32_t dw = toDeviceX(ew), dh = toDeviceY(eh);
    Paint brush = m.brushPaint(m.st.brush.get());
    const Rect clip = m.clipBox();
    if (m.penIsNull()) {
        m.fillRegionS(Region::roundRect(s, dw, dh, clip), brush, m.st.rop2);
        return;
    }
    int32_t w = m.penWidthDevice();
    Frame f = frameOf(s, w, m.penStyle() == PenInsideFrame);
    int32_t grow = s.left - f.outer.left, shrink = f.inner.left - s.left;
    Region outer = Region::roundRect(f.outer, dw + 2 * grow, dh + 2 * grow, clip);
    Region inner = Region::roundRect(f.inner, dw - 2 * shrink, dh - 2 * shrink, clip);
    outer.subtract(inner);
    m.fillRegionS(outer, m.penPaint(), m.st.rop2);
    m.fillRegionS(inner, brush, m.st.rop2);
}

void Dc::ellipse(const Rect& r)
{
    Impl& m = *impl_;
    Rect s = m.toSurfaceRect(r);
    if (s.empty())
        return;
    Paint brush = m.brushPaint(m.st.brush.get());
    const Rect clip = m.clipBox();
    if (m.penIsNull()) {
        m.fillRegionS(Region::ellipse(s, clip), brush, m.st.rop2);
        return;
    }
    Frame f = frameOf(s, m.penWidthDevice(), m.penStyle() == PenInsideFrame);
    Region outer = Region::ellipse(f.outer, clip), inner = Region::ellipse(f.inner, clip);
    outer.subtract(inner);
    m.fillRegionS(outer, m.penPaint(), m.st.rop2);
    m.fillRegionS(inner, brush, m.st.rop2);
}

void Dc::polygon(const Point* pts, size_t n)
{
    Impl& m = *impl_;
    if (n < 2)
        return;
    std::vector<Point> s;
    s.reserve(n);
    for (size_t i = 0; i < n; i++)
        s.push_back(m.toSurface(pts[i]));
    Paint brush = m.brushPaint(m.st.brush.get());
    if (brush.kind != Paint::Nothing) {
        // The outline runs through the vertex pixels, so the inside is taken
        // through their centres: it then meets the outline without a gap.
        std::vector<PointF> c;
        c.reserve(n);
        for (const Point& p : s)
            c.push_back(PointF{p.x + 0.5, p.y + 0.5});
        scanPolygon(c.data(), n, m.st.polyFill == FillWinding, m.clipBox(),
                    [&](int32_t y, int32_t x0, int32_t x1) { m.fillSpan(y, x0, x1, brush, m.st.rop2); });
    }
    m.dashPos = 0;
    m.polylineS(s, true);
}

// --- Arcs, pies and chords ---

namespace {
// Points of the curve in surface coordinates, through pixel centres: the
// outline of a thin pen then lands on the outermost pixels, as the ellipse's.
std::vector<PointF> arcPoints(const Rect& s, Point a, Point b)
{
    const double cx = (s.left + s.right) / 2.0, cy = (s.top + s.bottom) / 2.0;
    const double rx = (s.width() - 1) / 2.0, ry = (s.height() - 1) / 2.0;
    // Angles counted counter-clockwise on the screen, so y is turned up.
    auto angle = [&](Point p) { return std::atan2(-(p.y + 0.5 - cy), p.x + 0.5 - cx); };
    constexpr double fullTurn = 2 * M_PI;
    double t0 = angle(a), t1 = angle(b);
    if (a.x == b.x && a.y == b.y)
        t1 = t0 + fullTurn;
    while (t1 <= t0)
        t1 += fullTurn;
    // About one step per two pixels of the curve, never fewer than a few.
    const int steps = std::max(4, int((t1 - t0) * (rx + ry) / 2.0));
    std::vector<PointF> out;
    out.reserve(size_t(steps) + 2);
    for (int i = 0; i <= steps; i++) {
        double t = t0 + (t1 - t0) * i / steps;
        out.push_back(PointF{cx + rx * std::cos(t), cy - ry * std::sin(t)});
    }
    return out;
}

std::vector<Point> toPixels(const std::vector<PointF>& pts)
{
    std::vector<Point> out;
    out.reserve(pts.size());
    for (const PointF& p : pts) {
        Point q{int32_t(std::floor(p.x)), int32_t(std::floor(p.y))};
        if (out.empty() || out.back().x != q.x || out.back().y != q.y)
            out.push_back(q);
    }
    return out;
}
}  // namespace

void Dc::Impl::arcShape(const Rect& r, Point start, Point end, ArcClose close)
{
    Rect s = toSurfaceRect(r);
    if (s.empty())
        return;
    std::vector<PointF> curve = arcPoints(s, toSurface(start), toSurface(end));
    if (close == ArcPie)
        curve.push_back(PointF{(s.left + s.right) / 2.0, (s.top + s.bottom) / 2.0});
    if (close != ArcOpen) {
        Paint brush = brushPaint(st.brush.get());
        if (brush.kind != Paint::Nothing)
            scanPolygon(curve.data(), curve.size(), false, clipBox(),
                        [&](int32_t y, int32_t x0, int32_t x1) { fillSpan(y, x0, x1, brush, st.rop2); });
    }
    std::vector<Point> outline = toPixels(curve);
    dashPos = 0;
    if (outline.size() >= 2)
        polylineS(outline, close != ArcOpen);
    // A line leaves out its end point; the arc's own end is drawn.
    if (close == ArcOpen && !penIsNull() && penWidthDevice() <= 1 && !outline.empty())
        thinLine(outline.back(), Point{outline.back().x + 1, outline.back().y}, penPaint(), st.rop2);
}

void Dc::arc(const Rect& r, Point start, Point end) { impl_->arcShape(r, start, end, Impl::ArcOpen); }
void Dc::pie(const Rect& r, Point start, Point end) { impl_->arcShape(r, start, end, Impl::ArcPie); }
void Dc::chord(const Rect& r, Point start, Point end) { impl_->arcShape(r, start, end, Impl::ArcChord); }

// --- Fills with a given brush ---

void Dc::fillRect(const Rect& r, Handle brush)
{
    Impl& m = *impl_;
    auto b = lookupAs<BrushObject>(brush, ObjBrush);
    if (b)
        m.fillRectS(m.toSurfaceRect(r), m.brushPaint(b.get()), R2CopyPen);
}

void Dc::frameRect(const Rect& r, Handle brush)
{
    Impl& m = *impl_;
    auto b = lookupAs<BrushObject>(brush, ObjBrush);
    Rect s = m.toSurfaceRect(r);
    if (!b || s.empty())
        return;
    Region f(s);
    f.subtract(inset(s, 1));
    m.fillRegionS(f, m.brushPaint(b.get()), R2CopyPen);
}

void Dc::invertRect(const Rect& r)
{
    Impl& m = *impl_;
    m.fillRectS(m.toSurfaceRect(r), m.solidPaint(0), R2Not);
}

void Dc::drawFocusRect(const Rect& r)
{
    Impl& m = *impl_;
    Rect s = m.toSurfaceRect(r);
    if (s.empty())
        return;
    Region f(s);
    f.subtract(inset(s, 1));
    m.clip();
    f.intersect(m.clipRgn);
    Paint any = m.solidPaint(0);
    // Every other pixel, counted in device coordinates so that two calls meet.
    for (const Rect& a : f.rects())
        for (int32_t y = a.top; y < a.bottom; y++)
            for (int32_t x = a.left; x < a.right; x++)
                if (((x - m.origin.x + y - m.origin.y) & 1) == 0)
                    m.spanRop2(y, x, x + 1, any, R2Not);
}

void Dc::fillRegion(const Region& rgn, Handle brush)
{
    Impl& m = *impl_;
    auto b = lookupAs<BrushObject>(brush, ObjBrush);
    if (!b)
        return;
    Region s(rgn);
    s.offset(m.origin.x, m.origin.y);
    m.fillRegionS(s, m.brushPaint(b.get()), R2CopyPen);
}

void Dc::frameRegion(const Region& rgn, Handle brush, int32_t w, int32_t h)
{
    Impl& m = *impl_;
    auto b = lookupAs<BrushObject>(brush, ObjBrush);
    if (!b || w < 1 || h < 1)
        return;
    // The frame is what erosion by w across and h down takes away.
    Region core(rgn), t(rgn);
    for (Point d : {Point{w, 0}, Point{-w, 0}, Point{0, h}, Point{0, -h}}) {
        t = rgn;
        t.offset(d.x, d.y);
        core.intersect(t);
    }
    Region f(rgn);
    f.subtract(core);
    f.offset(m.origin.x, m.origin.y);
    m.fillRegionS(f, m.brushPaint(b.get()), R2CopyPen);
}

void Dc::invertRegion(const Region& rgn)
{
    Impl& m = *impl_;
    Region s(rgn);
    s.offset(m.origin.x, m.origin.y);
    m.fillRegionS(s, m.solidPaint(0), R2Not);
}

void Dc::paintRegion(const Region& rgn)
{
    Impl& m = *impl_;
    Region s(rgn);
    s.offset(m.origin.x, m.origin.y);
    m.fillRegionS(s, m.brushPaint(m.st.brush.get()), m.st.rop2);
}

// --- Pixels ---

Color Dc::getPixel(int32_t x, int32_t y) const
{
    Impl& m = *impl_;
    Point s = m.toSurface(Point{x, y});
    if (!m.clipContains(s.x, s.y))
        return kInvalidColor;
    return toColor(m.surface->row(s.y)[s.x]);
}

Color Dc::setPixel(int32_t x, int32_t y, Color c)
{
    Impl& m = *impl_;
    Point s = m.toSurface(Point{x, y});
    if (!m.clipContains(s.x, s.y))
        return kInvalidColor;
    Pixel p = m.colorPixel(c);
    m.surface->row(s.y)[s.x] = p;
    return toColor(p);
}

bool Dc::floodFill(int32_t x, int32_t y, Color c, int mode)
{
    Impl& m = *impl_;
    Point s = m.toSurface(Point{x, y});
    if (!m.clipContains(s.x, s.y))
        return false;
    Surface& surf = *m.surface;
    Pixel key = m.colorPixel(c) & 0xFFFFFF;
    auto wanted = [&](int32_t px, int32_t py) {
        bool same = (surf.row(py)[px] & 0xFFFFFF) == key;
        return mode == FloodSurface ? same : !same;
    };
    if (!wanted(s.x, s.y))
        return false;
    // Find the area first (4-connected, inside the clip), then paint it, so
    // the brush's own colours cannot lead the search astray.
    Rect cb = m.clipBounds;
    std::vector<uint8_t> seen(size_t(cb.width()) * size_t(cb.height()), 0);
    auto mark = [&](int32_t px, int32_t py) -> uint8_t& {
        return seen[size_t(py - cb.top) * size_t(cb.width()) + size_t(px - cb.left)];
    };
    std::vector<Region::Span> spans;
    std::vector<Point> stack{s};
    while (!stack.empty()) {
        Point p = stack.back();
        stack.pop_back();
        if (mark(p.x, p.y) || !wanted(p.x, p.y) || !m.clipContains(p.x, p.y))
            continue;
        int32_t l = p.x, r = p.x;
        while (l - 1 >= cb.left && !mark(l - 1, p.y) && wanted(l - 1, p.y) && m.clipContains(l - 1, p.y))
            l--;
        while (r + 1 < cb.right && !mark(r + 1, p.y) && wanted(r + 1, p.y) && m.clipContains(r + 1, p.y))
            r++;
        for (int32_t i = l; i <= r; i++)
            mark(i, p.y) = 1;
        spans.push_back({p.y, l, r + 1});
        for (int32_t ny : {p.y - 1, p.y + 1}) {
            if (ny < cb.top || ny >= cb.bottom)
                continue;
            for (int32_t i = l; i <= r; i++)
                if (!mark(i, ny))
                    stack.push_back(Point{i, ny});
        }
    }
    Paint brush = m.brushPaint(m.st.brush.get());
    for (const Region::Span& sp : spans)
        m.spanRop2(sp.y, sp.x0, sp.x1, brush, R2CopyPen);
    return true;
}

}  // namespace os
