// os/metafilepath: curves, arcs and paths of the metafile players (see metafilepath.h).
#include "os/metafilepath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace os::mf {

// Handles the points in groups of three, two controls and an end, and each curve starts where the
// one before ended. One or two points left over at the end are ignored.
void flattenBeziers(std::vector<Point>& out, Point from, const Point* pts, size_t n)
{
    constexpr double pixelsPerStep = 3;
    constexpr int fewestSteps = 2, mostSteps = 128;
    auto dist = [](Point a, Point b) { return std::hypot(double(b.x - a.x), double(b.y - a.y)); };
    for (size_t k = 0; k + 3 <= n; k += 3) {
        const Point p0 = from, p1 = pts[k], p2 = pts[k + 1], p3 = pts[k + 2];
        // The length of the control polygon sets the step count: 90 units give 30 short lines, and
        // anything from 384 up stays at 128.
        const int steps =
            std::clamp(int((dist(p0, p1) + dist(p1, p2) + dist(p2, p3)) / pixelsPerStep), fewestSteps, mostSteps);
        // Starting at 1 leaves out the start point; the last step has t = 1 and so lands exactly
        // on p3.
        for (int i = 1; i <= steps; i++) {
            const double t = double(i) / steps, u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, e = t * t * t;
            out.push_back(Point{int32_t(std::lround(a * p0.x + b * p1.x + c * p2.x + e * p3.x)),
                                int32_t(std::lround(a * p0.y + b * p1.y + c * p2.y + e * p3.y))});
        }
        from = p3;
    }
}

Region Path::area(const Dc& dc) const
{
    // Any mode other than winding is treated as alternate.
    const FillMode mode = dc.polyFillMode() == FillWinding ? FillWinding : FillAlternate;
    Region all;
    for (const Figure& f : figures) {
        // Fewer than three points enclose nothing.
        if (f.pts.size() < 3)
            continue;
        std::vector<Point> device(f.pts.size());
        for (size_t i = 0; i < f.pts.size(); i++)
            device[i] = dc.toDevice(f.pts[i]);
        // Each figure becomes its own region first, so the mode acts twice: inside polygon() for a
        // figure crossing itself, and below between figures. With alternate, a square inside a
        // square leaves a ring; with winding, the union keeps both.
        const Region one = Region::polygon(device.data(), device.size(), mode);
        if (mode == FillAlternate)
            all.xorWith(one);
        else
            all.unite(one);
    }
    return all;
}

void Path::stroke(Dc& dc) const
{
    for (const Figure& f : figures) {
        std::vector<Point> line = f.pts;
        // A closed figure does not store its first point twice, so the closing line is added to a
        // copy here.
        if (f.closed && line.size() > 1)
            line.push_back(line.front());
        if (line.size() > 1)
            dc.polyline(line.data(), line.size());
    }
    dc.moveTo(cur.x, cur.y);
}

std::vector<Point> ellipsePoints(const Rect& r)
{
    // The first point is not repeated at the end; Path::shape marks the figure closed instead. A
    // box from 0 to 100 starts at (100, 50).
    constexpr int corners = 64;
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
    std::vector<Point> pts(corners);
    for (int i = 0; i < corners; i++) {
        const double a = 2 * std::numbers::pi * i / corners;
        pts[size_t(i)] = Point{int32_t(std::lround(cx + rx * std::cos(a))), int32_t(std::lround(cy + ry * std::sin(a)))};
    }
    return pts;
}

std::vector<Point> arcPoints(const Rect& r, Point start, Point end)
{
    constexpr int stepsPerTurn = 64;
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    // A radius of at least 1 keeps the divisions below from dividing by zero in a flat box.
    const double rx = std::max(1.0, (r.right - r.left) / 2.0), ry = std::max(1.0, (r.bottom - r.top) / 2.0);
    // Screen y grows downwards, so it is negated here and again when the points are made; growing
    // angles then run counterclockwise on screen.
    const double from = std::atan2((cy - start.y) / ry, (start.x - cx) / rx);
    double to = std::atan2((cy - end.y) / ry, (end.x - cx) / rx);
    // The end angle must lie after the start. From the left side (pi) to the right side (0), the
    // end becomes 2 pi: 32 steps and 33 points through the bottom. Equal angles give the whole
    // ellipse.
    if (to <= from)
        to += 2 * std::numbers::pi;
    const int steps = std::max(2, int(std::ceil((to - from) / (2 * std::numbers::pi) * stepsPerTurn)));
    std::vector<Point> pts(size_t(steps) + 1);
    for (int i = 0; i <= steps; i++) {
        const double a = from + (to - from) * i / steps;
        pts[size_t(i)] = Point{int32_t(std::lround(cx + rx * std::cos(a))), int32_t(std::lround(cy - ry * std::sin(a)))};
    }
    return pts;
}

}  // namespace os::mf
