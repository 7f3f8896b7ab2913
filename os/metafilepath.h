// os/metafilepath: what the metafile players draw as lines: cubic curves and arcs made into short
// lines, and the path a metafile records (its figures, filled as an area, drawn as outlines or
// made the clip). For os/metafile.cpp only.
#pragma once
#include <cstddef>
#include <utility>
#include <vector>

#include "os/dc.h"
#include "os/region.h"

namespace os::mf {

// Cubic curves after a start point, each given by two control points and its end, as the short
// lines that follow them closely enough to be drawn (the start itself is not added).
void flattenBeziers(std::vector<Point>& out, Point from, const Point* pts, size_t n);
// The points of an ellipse in a box, for a path (a polygon close enough to the curve).
std::vector<Point> ellipsePoints(const Rect& r);
// The points of an arc of the ellipse in a box, counterclockwise (as the screen shows it) from
// where the line from its centre to start meets it, to where the line to end does.
std::vector<Point> arcPoints(const Rect& r, Point start, Point end);

// A path being recorded or kept for filling, stroking or clipping: its figures in the context's
// logical coordinates.
struct Path {
    struct Figure {
        std::vector<Point> pts;
        bool closed = false;
    };
    bool recording = false;
    std::vector<Figure> figures;
    Point cur;

    void moveTo(Point p)
    {
        figures.push_back(Figure{{p}, false});
        cur = p;
    }
    void lineTo(Point p)
    {
        if (figures.empty() || figures.back().closed)
            moveTo(cur);
        figures.back().pts.push_back(p);
        cur = p;
    }
    void closeFigure()
    {
        if (!figures.empty() && !figures.back().closed) {
            figures.back().closed = true;
            cur = figures.back().pts.front();
        }
    }
    void shape(std::vector<Point> pts)
    {
        if (pts.empty())
            return;
        cur = pts.front();
        figures.push_back(Figure{std::move(pts), true});
    }
    // The area inside, in device coordinates: figures overlapping in alternate mode cut holes.
    Region area(const Dc& dc) const;
    // Each figure drawn with the context's pen; the current position ends where the path did.
    void stroke(Dc& dc) const;
};

}  // namespace os::mf
