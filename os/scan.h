// os/scan: scan conversion of filled shapes into row spans, shared by the
// region shapes and the rasteriser so a filled shape and its region cover the
// same pixels. Rule: a pixel belongs to a shape when its centre (x + 0.5,
// y + 0.5) lies inside; centres on a left or top edge are in, on a right or
// bottom edge out. Callbacks get (y, x0, x1) for pixels [x0, x1) of row y.
// Internal to os/.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "os/region.h"

namespace os {

// Columns [x0, x1) whose centres lie within [a, b).
inline void centreSpan(double a, double b, int32_t &x0, int32_t &x1) {
  x0 = int32_t(std::ceil(a - 0.5));
  x1 = int32_t(std::ceil(b - 0.5));
}

struct PointF {
  double x = 0, y = 0;
};

// P is Point or PointF.
template <class P, class Fn>
void scanPolygon(const P *pts, size_t n, bool winding, Fn &&fn) {
  if (n < 3) return;
  double fmin = pts[0].y, fmax = pts[0].y;
  for (size_t i = 1; i < n; i++) {
    fmin = std::min<double>(fmin, pts[i].y);
    fmax = std::max<double>(fmax, pts[i].y);
  }
  int32_t ymin = int32_t(std::floor(fmin)), ymax = int32_t(std::ceil(fmax));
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
      if (a.y == b.y) continue;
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
      if (!inside) continue;
      int32_t x0, x1;
      centreSpan(xs[i].x, xs[i + 1].x, x0, x1);
      if (x1 > x0) fn(y, x0, x1);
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
void scanRoundRect(const Rect &box, int32_t w, int32_t h, Fn &&fn) {
  if (box.empty()) return;
  w = std::clamp(w, 0, box.width());
  h = std::clamp(h, 0, box.height());
  double ra = w / 2.0, rb = h / 2.0;
  double cyTop = box.top + rb, cyBot = box.bottom - rb;
  double cxL = box.left + ra, cxR = box.right - ra;
  for (int32_t y = box.top; y < box.bottom; y++) {
    double yc = y + 0.5;
    double a = box.left, b = box.right;
    if (w > 0 && h > 0 && (yc < cyTop || yc > cyBot)) {
      double dy = yc < cyTop ? yc - cyTop : yc - cyBot;
      double hw = ellipseHalfWidth(ra, rb, dy);
      if (hw < 0) continue;
      a = cxL - hw;
      b = cxR + hw;
    }
    // Centres on the curve itself count as inside, so the ellipse is symmetric.
    int32_t x0 = int32_t(std::ceil(a - 0.5)), x1 = int32_t(std::floor(b - 0.5)) + 1;
    x0 = std::max(x0, box.left);
    x1 = std::min(x1, box.right);
    if (x1 > x0) fn(y, x0, x1);
  }
}

}  // namespace os
