// os/scan: scan conversion of filled shapes into row spans, shared by the
// region shapes and the rasteriser so a filled shape and its region cover the
// same pixels. Rule: a pixel belongs to a shape when its centre (x + 0.5,
// y + 0.5) lies inside; centres on a left or top edge are in, on a right or
// bottom edge out. Callbacks get (y, x0, x1) for pixels [x0, x1) of row y.
//
// Every scan is limited to a clip rectangle: rows outside it are never
// visited and spans are cut to it. Coordinates may be anywhere in the 32-bit
// range; sizes are computed in 64 bits or in doubles. Internal to os/.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "os/region.h"

namespace os {

// Columns [x0, x1) whose centres lie within [a, b), cut to [clip.left,
// clip.right); false when none (or when a or b is not a number).
inline bool centreSpan(double a, double b, const Rect &clip, int32_t &x0, int32_t &x1) {
  double c0 = std::max(std::ceil(a - 0.5), double(clip.left));
  double c1 = std::min(std::ceil(b - 0.5), double(clip.right));
  if (!(c0 < c1)) return false;
  x0 = int32_t(c0);
  x1 = int32_t(c1);
  return true;
}

// Rows [y0, y1) of the clip that a shape reaching from top to bottom may
// cover; false when none.
inline bool clipRows(double top, double bottom, const Rect &clip, int32_t &y0, int32_t &y1) {
  double a = std::max(std::floor(top), double(clip.top));
  double b = std::min(std::ceil(bottom), double(clip.bottom));
  if (!(a < b)) return false;
  y0 = int32_t(a);
  y1 = int32_t(b);
  return true;
}

struct PointF {
  double x = 0, y = 0;
};

// P is Point or PointF.
template <class P, class Fn>
void scanPolygon(const P *pts, size_t n, bool winding, const Rect &clip, Fn &&fn) {
  if (n < 3) return;
  double fmin = pts[0].y, fmax = pts[0].y;
  for (size_t i = 1; i < n; i++) {
    fmin = std::min<double>(fmin, pts[i].y);
    fmax = std::max<double>(fmax, pts[i].y);
  }
  int32_t ymin, ymax;
  if (!clipRows(fmin, fmax, clip, ymin, ymax)) return;
  struct Cross {
    double x;
    int dir;
  };
  std::vector<Cross> xs;
  for (int32_t y = ymin; y < ymax; y++) {
    double yc = y + 0.5;
    xs.clear();
    for (size_t i = 0; i < n; i++) {
      const P &a = pts[i], &b = pts[(i + 1) % n];
      if (a.y == b.y || !std::isfinite(double(a.y)) || !std::isfinite(double(b.y))) continue;
      double lo = std::min<double>(a.y, b.y), hi = std::max<double>(a.y, b.y);
      if (yc < lo || yc >= hi) continue;
      double x = a.x + (yc - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y);
      xs.push_back(Cross{x, b.y > a.y ? 1 : -1});
    }
    std::sort(xs.begin(), xs.end(), [](const Cross &p, const Cross &q) { return p.x < q.x; });
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); i++) {
      wind += winding ? xs[i].dir : 1;
      bool inside = winding ? wind != 0 : (wind & 1) != 0;
      int32_t x0, x1;
      if (inside && centreSpan(xs[i].x, xs[i + 1].x, clip, x0, x1)) fn(y, x0, x1);
    }
  }
}

// Half-width of an ellipse of radii (a, b) at vertical distance dy from its
// centre; negative when the row misses it.
inline double ellipseHalfWidth(double a, double b, double dy) {
  if (b <= 0) return -1;
  double t = 1.0 - (dy * dy) / (b * b);
  return t < 0 ? -1 : a * std::sqrt(t);
}

// Rounded rectangle in box with corner ellipses of w x h (clamped to the box);
// w = box width and h = box height give an ellipse.
template <class Fn>
void scanRoundRect(const Rect &box, int32_t w, int32_t h, const Rect &clip, Fn &&fn) {
  if (box.empty()) return;
  const Rect cut{std::max(box.left, clip.left), std::max(box.top, clip.top), std::min(box.right, clip.right),
                 std::min(box.bottom, clip.bottom)};
  if (cut.empty()) return;
  const double ew = double(std::clamp<int64_t>(w, 0, int64_t(box.right) - box.left));
  const double eh = double(std::clamp<int64_t>(h, 0, int64_t(box.bottom) - box.top));
  double ra = ew / 2.0, rb = eh / 2.0;
  double cyTop = box.top + rb, cyBot = box.bottom - rb;
  double cxL = box.left + ra, cxR = box.right - ra;
  for (int32_t y = cut.top; y < cut.bottom; y++) {
    double yc = y + 0.5;
    double a = box.left, b = box.right;
    if (ew > 0 && eh > 0 && (yc < cyTop || yc > cyBot)) {
      double dy = yc < cyTop ? yc - cyTop : yc - cyBot;
      double hw = ellipseHalfWidth(ra, rb, dy);
      if (hw < 0) continue;
      a = cxL - hw;
      b = cxR + hw;
    }
    // Centres on the curve itself count as inside, so the ellipse is symmetric.
    double x0 = std::max(std::ceil(a - 0.5), double(cut.left));
    double x1 = std::min(std::floor(b - 0.5) + 1, double(cut.right));
    if (x1 > x0) fn(y, int32_t(x0), int32_t(x1));
  }
}

}  // namespace os
