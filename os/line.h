// os/line: the pixels of a one-pixel line, shared by the rasteriser and by
// code above it that draws a line pixel by pixel (patterned pens), so both
// put a line from a to b on the same pixels. The walk steps along the longer
// axis and moves along the shorter one once the error passes half a pixel;
// it visits max(|dx|, |dy|) pixels starting with a and leaves b out.
#pragma once
#include <algorithm>
#include <cstdlib>

#include "os/region.h"

namespace os {

// Calls visit(x, y) for each pixel of the line from a towards b, b left out.
template <class Visit>
void linePixels(Point a, Point b, Visit&& visit)
{
    int32_t adx = std::abs(b.x - a.x), ady = std::abs(b.y - a.y);
    int32_t sx = b.x < a.x ? -1 : 1, sy = b.y < a.y ? -1 : 1;
    int32_t n = std::max(adx, ady);
    int32_t err = n / 2;
    int32_t x = a.x, y = a.y;
    for (int32_t i = 0; i < n; i++) {
        visit(x, y);
        if (adx >= ady) {
            x += sx;
            err -= ady;
            if (err < 0) {
                y += sy;
                err += adx;
            }
        } else {
            y += sy;
            err -= adx;
            if (err < 0) {
                x += sx;
                err += ady;
            }
        }
    }
}

}  // namespace os
