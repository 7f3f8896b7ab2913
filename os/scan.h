// os/scan: scan conversion of filled shapes into row spans, shared by the
// region shapes and the rasteriser so a filled shape and its region cover the
// same pixels. Rule: a pixel belongs to a shape when its centre (x + 0.5,
// y + 0.5) lies inside; centres on a left or top edge are in, on a right or
// bottom edge out. Spans come from top to bottom, and the spans of a row from
// left to right.
//
// Every scan is limited to a clip rectangle: rows outside it are never
// visited and spans are cut to it, so the work follows what is drawn, not the
// size of the shape. Coordinates may be anywhere in the 32-bit range; sizes
// are computed in 64 bits or in doubles. Internal to os/.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "os/region.h"

namespace os {

// Columns [x0, x1) whose centres lie within [a, b), cut to [clip.left,
// clip.right); false when none (or when a or b is not a number).
inline bool centreSpan(double a, double b, const Rect& clip, int32_t& x0, int32_t& x1)
{
    double c0 = std::max(std::ceil(a - 0.5), double(clip.left));
    double c1 = std::min(std::ceil(b - 0.5), double(clip.right));
    if (!(c0 < c1))
        return false;
    x0 = int32_t(c0);
    x1 = int32_t(c1);
    return true;
}

// Rows [y0, y1) of the clip that a shape reaching from top to bottom may
// cover; false when none.
inline bool clipRows(double top, double bottom, const Rect& clip, int32_t& y0, int32_t& y1)
{
    double a = std::max(std::floor(top), double(clip.top));
    double b = std::min(std::ceil(bottom), double(clip.bottom));
    if (!(a < b))
        return false;
    y0 = int32_t(a);
    y1 = int32_t(b);
    return true;
}

struct PointF {
    double x = 0, y = 0;
};

// P is Point or PointF; fn(y, x0, x1) gets pixels [x0, x1) of row y. Edges
// are kept in a table sorted by their top, so a row only looks at the edges
// that cross it.
template <class P, class Fn>
void scanPolygon(const P* pts, size_t n, bool winding, const Rect& clip, Fn&& fn)
{
    if (n < 3)
        return;
    struct Edge {
        double ax, ay, dx, dy, lo, hi;
        int dir;
    };
    std::vector<Edge> edges;
    edges.reserve(n);
    double fmin = pts[0].y, fmax = pts[0].y;
    for (size_t i = 0; i < n; i++) {
        const P &a = pts[i], &b = pts[(i + 1) % n];
        fmin = std::min<double>(fmin, a.y);
        fmax = std::max<double>(fmax, a.y);
        if (a.y == b.y || !std::isfinite(double(a.y)) || !std::isfinite(double(b.y)))
            continue;
        edges.push_back(Edge{double(a.x), double(a.y), double(b.x) - a.x, double(b.y) - a.y, std::min<double>(a.y, b.y),
                             std::max<double>(a.y, b.y), b.y > a.y ? 1 : -1});
    }
    int32_t y0, y1;
    if (edges.empty() || !clipRows(fmin, fmax, clip, y0, y1))
        return;
    std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) { return p.lo < q.lo; });
    struct Cross {
        double x;
        int dir;
    };
    std::vector<Cross> xs;
    std::vector<const Edge*> active;
    size_t next = 0;
    for (int32_t y = y0; y < y1; y++) {
        double yc = y + 0.5;
        while (next < edges.size() && edges[next].lo <= yc)
            active.push_back(&edges[next++]);
        std::erase_if(active, [yc](const Edge* e) { return yc >= e->hi; });
        xs.clear();
        for (const Edge* e : active)
            xs.push_back(Cross{e->ax + (yc - e->ay) * e->dx / e->dy, e->dir});
        std::sort(xs.begin(), xs.end(), [](const Cross& p, const Cross& q) { return p.x < q.x; });
        int wind = 0;
        for (size_t i = 0; i + 1 < xs.size(); i++) {
            wind += winding ? xs[i].dir : 1;
            bool inside = winding ? wind != 0 : (wind & 1) != 0;
            int32_t x0, x1;
            if (inside && centreSpan(xs[i].x, xs[i + 1].x, clip, x0, x1))
                fn(y, x0, x1);
        }
        if (active.empty() && next == edges.size())
            break;
    }
}

// Half-width of an ellipse of radii (a, b) at vertical distance dy from its
// centre; negative when the row misses it.
inline double ellipseHalfWidth(double a, double b, double dy)
{
    if (b <= 0)
        return -1;
    double t = 1.0 - (dy * dy) / (b * b);
    return t < 0 ? -1 : a * std::sqrt(t);
}

// Rounded rectangle in box with corner ellipses of w x h (clamped to the box);
// w = box width and h = box height give an ellipse. The callback gets bands:
// fn(y0, y1, x0, x1) for rows [y0, y1) that each cover pixels [x0, x1).
//
// A row as wide as the clip is "full". The half-width of the curve only grows
// towards the straight middle rows (which are full) and only shrinks after
// them, so the full rows are one run: once a full row is met, the end of the
// run is found by bisection and given as one band. A shape much larger than
// the clip thus costs a few rows, not the height of the clip.
template <class Fn>
void scanRoundRect(const Rect& box, int32_t w, int32_t h, const Rect& clip, Fn&& fn)
{
    if (box.empty())
        return;
    const Rect cut{std::max(box.left, clip.left), std::max(box.top, clip.top), std::min(box.right, clip.right),
                   std::min(box.bottom, clip.bottom)};
    if (cut.empty())
        return;
    const double ew = double(std::clamp<int64_t>(w, 0, int64_t(box.right) - box.left));
    const double eh = double(std::clamp<int64_t>(h, 0, int64_t(box.bottom) - box.top));
    const double ra = ew / 2.0, rb = eh / 2.0;
    const double cyTop = box.top + rb, cyBot = box.bottom - rb;
    const double cxL = box.left + ra, cxR = box.right - ra;
    auto rowSpan = [&](int32_t y, int32_t& x0, int32_t& x1) {
        double yc = y + 0.5;
        double a = box.left, b = box.right;
        if (ew > 0 && eh > 0 && (yc < cyTop || yc > cyBot)) {
            double dy = yc < cyTop ? yc - cyTop : yc - cyBot;
            double hw = ellipseHalfWidth(ra, rb, dy);
            if (hw < 0)
                return false;
            a = cxL - hw;
            b = cxR + hw;
        }
        // Centres on the curve itself count as inside, so the ellipse is symmetric.
        double c0 = std::max(std::ceil(a - 0.5), double(cut.left));
        double c1 = std::min(std::floor(b - 0.5) + 1, double(cut.right));
        if (!(c1 > c0))
            return false;
        x0 = int32_t(c0);
        x1 = int32_t(c1);
        return true;
    };
    auto full = [&](int32_t y) {
        int32_t x0, x1;
        return rowSpan(y, x0, x1) && x0 == cut.left && x1 == cut.right;
    };
    for (int32_t y = cut.top; y < cut.bottom;) {
        int32_t x0, x1;
        if (!rowSpan(y, x0, x1)) {
            y++;
        } else if (x0 != cut.left || x1 != cut.right) {
            fn(y, y + 1, x0, x1);
            y++;
        } else {
            int32_t last = y, after = cut.bottom;  // full(last); rows from after on are not
            while (after - last > 1) {
                int32_t mid = last + (after - last) / 2;
                (full(mid) ? last : after) = mid;
            }
            fn(y, last + 1, x0, x1);
            y = last + 1;
        }
    }
}

}  // namespace os
