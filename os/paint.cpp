// os/paint: turning pens and brushes into pixels and laying them on spans.
#include <cstring>

#include "os/dc_impl.h"

namespace os {

namespace {
// 8 x 8 hatch masks, one bit per pixel, high bit leftmost.
bool hatchBit(int hatch, int x, int y)
{
    // x and y are positions within the tile, 0 to 7. An unknown hatch has no line pixels, which
    // leaves background only.
    switch (hatch) {
    case HatchHorizontal: return y == 0;
    case HatchVertical: return x == 0;
    case HatchForwardDiagonal: return x == y;
    case HatchBackwardDiagonal: return x + y == 7;
    case HatchCross: return x == 0 || y == 0;
    case HatchDiagonalCross: return x == y || x + y == 7;
    default: return false;
    }
}
}  // namespace

Paint Dc::Impl::solidPaint(Color c) const
{
    Paint p;
    p.kind = Paint::Solid;
    p.solid = colorPixel(c);
    return p;
}

// The context's colours, background mode and brush origin are read now and built into the paint,
// so a paint made earlier does not follow later changes to them.
Paint Dc::Impl::brushPaint(const BrushObject* b) const
{
    Paint p;
    if (!b || b->info.style == BrushNull)
        return p;
    if (b->info.style == BrushSolid)
        return solidPaint(b->info.color);
    p.kind = Paint::Tiled;
    // The tile is anchored at the brush origin, not at the shape being filled, so neighbouring
    // fills join without a seam.
    p.ox = origin.x + st.brushOrg.x;
    p.oy = origin.y + st.brushOrg.y;
    if (b->info.style == BrushHatched) {
        p.tw = p.th = 8;
        p.tile.resize(64);
        Pixel fg = colorPixel(b->info.color), bg = colorPixel(st.bkColor);
        bool transparent = st.bkMode == BkTransparent;
        // skip is filled only in transparent mode, where it marks the pixels between the hatch
        // lines; left empty, it means every pixel is painted.
        if (transparent)
            p.skip.assign(64, 0);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                bool on = hatchBit(b->info.hatch, x, y);
                p.tile[size_t(y * 8 + x)] = on ? fg : bg;
                if (transparent && !on)
                    p.skip[size_t(y * 8 + x)] = 1;
            }
        return p;
    }
    const Surface& pat = *b->pattern;
    p.tw = pat.width();
    p.th = pat.height();
    p.tile.resize(size_t(p.tw) * size_t(p.th));
    Pixel fg = colorPixel(st.textColor), bg = colorPixel(st.bkColor);
    for (int32_t y = 0; y < p.th; y++)
        for (int32_t x = 0; x < p.tw; x++) {
            Pixel s = pat.row(y)[x];
            Pixel& d = p.tile[size_t(y) * size_t(p.tw) + size_t(x)];
            // A monochrome pattern takes the context's colours, white giving the background and
            // black the text colour. A colour pattern is reduced to black or white when the target
            // is monochrome.
            if (pat.mono())
                d = (s & 0xFFFFFF) ? bg : fg;
            else
                d = surface->mono() ? toMono(toColor(s)) : (s | kOpaque);
        }
    return p;
}

// Paints x0 up to but not including x1 and does no clipping itself: the fill functions below pass
// only spans already cut to the clip.
void Dc::Impl::spanRop2(int32_t y, int32_t x0, int32_t x1, const Paint& p, int rop2)
{
    if (p.kind == Paint::Nothing || x1 <= x0)
        return;
    Pixel* row = surface->row(y);
    if (p.kind == Paint::Solid) {
        if (rop2 == R2CopyPen) {
            std::fill(row + x0, row + x1, p.solid);
        } else if (rop2 != R2Nop) {
            for (int32_t x = x0; x < x1; x++)
                row[x] = applyRop2(rop2, p.solid, row[x]);
        }
        return;
    }
    const Pixel* trow = p.tileRow(y);
    // skip is laid out like tile, so the row's offset serves both: row 3 of a tile 8 wide starts
    // at 24 in each.
    const uint8_t* srow = p.skip.empty() ? nullptr : p.skip.data() + (trow - p.tile.data());
    // The tile column is worked out once, then stepped along and wrapped at the tile's width.
    int32_t tx = p.tileCol(x0);
    for (int32_t x = x0; x < x1; x++) {
        if (!srow || !srow[tx])
            row[x] = applyRop2(rop2, trow[tx], row[x]);
        if (++tx == p.tw)
            tx = 0;
    }
}

void Dc::Impl::fillRectS(const Rect& r, const Paint& p, int rop2)
{
    if (p.kind == Paint::Nothing || r.empty())
        return;
    const std::vector<Rect>& rs = clip();
    for (const Rect& c : rs) {
        // A clip rectangle that misses r gives an empty intersection, and nothing is drawn for it.
        Rect a = intersect(c, r);
        for (int32_t y = a.top; y < a.bottom; y++)
            spanRop2(y, a.left, a.right, p, rop2);
    }
}

void Dc::Impl::fillRegionS(const Region& rgn, const Paint& p, int rop2)
{
    if (p.kind == Paint::Nothing)
        return;
    // A copy, because intersect changes the region in place and the caller's must stay whole.
    Region r(rgn);
    // Called before clipRgn is read, with its list of rectangles ignored: the clip is needed as a
    // region here.
    clip();
    r.intersect(clipRgn);
    for (const Rect& a : r.rects())
        for (int32_t y = a.top; y < a.bottom; y++)
            spanRop2(y, a.left, a.right, p, rop2);
}

}  // namespace os
