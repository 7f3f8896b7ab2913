// os/blit: pattern fills, blits with the ternary raster operations, stretching
// and per-pixel alpha blending.
#include <cstring>

#include "os/dc_impl.h"

namespace os {

namespace {
// The axes of a blit from dst (corners as given, through d's mapping) to src
// (through s's); false when either side is empty.
bool blitAxes(const Dc::Impl& d, const Rect& dst, const Dc::Impl& s, const Rect& src, Axis& ax, Axis& ay)
{
    // Corners are mapped rather than sizes, so a negative extent or a flipped mapping reaches
    // makeAxis as reversed ends.
    Point d0 = d.toSurface(Point{dst.left, dst.top}), d1 = d.toSurface(Point{dst.right, dst.bottom});
    Point s0 = s.toSurface(Point{src.left, src.top}), s1 = s.toSurface(Point{src.right, src.bottom});
    return makeAxis(d0.x, d1.x, s0.x, s1.x, ax) && makeAxis(d0.y, d1.y, s0.y, s1.y, ay);
}

// What a blit reads: the source surface, or a copy of it when it is also the
// destination, so that no pixel is read after it was written.
std::shared_ptr<const Surface> blitSource(const Dc::Impl& d, const Dc::Impl& s)
{
    // Surfaces are compared, not contexts, so two contexts that share one surface are covered too.
    // The copy takes in the whole surface.
    if (s.surface == d.surface)
        return std::make_shared<const Surface>(*s.surface);
    return s.surface;
}
}  // namespace

bool Dc::patBlt(const Rect& r, Rop3 rop)
{
    Impl& m = *impl_;
    // There is no source to read here, so operations that need one are refused.
    if (rop3UsesSrc(rop))
        return false;
    Rect s = m.toSurfaceRect(r);
    Paint pat = m.brushPaint(m.st.brush.get());
    // These operations need no combining per pixel in this function and go to the shared rectangle
    // fill.
    switch (rop) {
    case kPatCopy: m.fillRectS(s, pat, R2CopyPen); return true;
    case kPatInvert: m.fillRectS(s, pat, R2XorPen); return true;
    case kDstInvert: m.fillRectS(s, m.solidPaint(0), R2Not); return true;
    case kBlackness: m.fillRectS(s, m.solidPaint(0), R2Black); return true;
    case kWhiteness: m.fillRectS(s, m.solidPaint(rgb(255, 255, 255)), R2White); return true;
    default: break;
    }
    uint8_t idx = rop3Index(rop);
    if (pat.kind == Paint::Nothing)
        pat = m.solidPaint(0);  // a null brush reads as black
    for (const Rect& c : m.clip()) {
        Rect a = intersect(c, s);
        for (int32_t y = a.top; y < a.bottom; y++) {
            Pixel* row = m.surface->row(y);
            for (int32_t x = a.left; x < a.right; x++) {
                // The tile is looked up by surface position, not by the offset within the
                // rectangle.
                Pixel p = pat.kind == Paint::Solid ? pat.solid : pat.tileRow(y)[pat.tileCol(x)];
                row[x] = applyRop3(idx, p, 0, row[x]);
            }
        }
    }
    return true;
}

bool Dc::bitBlt(int32_t x, int32_t y, int32_t w, int32_t h, const Dc* src, int32_t sx, int32_t sy, Rop3 rop)
{
    return stretchBlt(x, y, w, h, src, sx, sy, w, h, rop);
}

bool Dc::stretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, const Dc* src, int32_t sx, int32_t sy, int32_t sw,
                    int32_t sh, Rop3 rop)
{
    Impl& m = *impl_;
    // Tested before src, which may therefore be null for such operations. The extents may be
    // negative, so the corners are put in order: x 50 with w -20 covers 30 to 50.
    if (!rop3UsesSrc(rop))
        return patBlt(Rect{std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h)}, rop);
    if (!src)
        return false;
    Impl& s = *src->impl_;
    Axis ax, ay;
    if (!blitAxes(m, Rect{x, y, x + w, y + h}, s, Rect{sx, sy, sx + sw, sy + sh}, ax, ay))
        return false;
    Rect dr{ax.d0, ay.d0, ax.d1, ay.d1};

    std::shared_ptr<const Surface> from = blitSource(m, s);
    const Surface& sf = *from;
    // Whole row pieces can be moved only when pixels map one to one in the same direction and need
    // no conversion.
    bool plainCopy = rop == kSrcCopy && sf.mono() == m.surface->mono() && ax.sn == ax.dn && ay.sn == ay.dn &&
                     !ax.mirror && !ay.mirror;

    // Source pixels as the destination sees them.
    const bool monoToColor = sf.mono() && !m.surface->mono();
    const bool colorToMono = !sf.mono() && m.surface->mono();
    // The colours for a monochrome source come from the destination context.
    const Pixel fg = m.colorPixel(m.st.textColor), bg = m.colorPixel(m.st.bkColor);
    // When going to monochrome, it is the source context's background colour that turns white.
    // Alpha is masked off so that it cannot spoil the comparison.
    const Pixel srcKey = toPixel(s.st.bkColor) & 0xFFFFFF;
    auto convert = [&](Pixel p) -> Pixel {
        if (monoToColor)
            return (p & 0xFFFFFF) ? bg : fg;
        if (colorToMono)
            return (p & 0xFFFFFF) == srcKey ? kWhitePixel : kBlackPixel;
        return p;
    };
    // Halftone shrinking: each destination pixel takes the mean of the source pixels it covers,
    // so thin lines fade instead of dropping out.
    const bool halftone = m.st.stretchMode == StretchHalftone && !sf.mono() && !m.surface->mono() &&
                          (ax.sn > ax.dn || ay.sn > ay.dn);
    // Gives the half-open range of source pixels under one destination pixel. Shrinking 10 to 4
    // gives 0-2, 2-5, 5-7 and 7-10, without gaps or overlaps.
    auto box = [](const Axis& a, int32_t d, int32_t limit, int32_t& lo, int32_t& hi) {
        int64_t i = d - a.d0;
        if (a.mirror)
            i = (a.d1 - a.d0) - 1 - i;
        lo = int32_t(a.s0 + i * a.sn / a.dn);
        hi = int32_t(a.s0 + (i + 1) * a.sn / a.dn);
        // An axis that is being enlarged can give an empty range, so at least one pixel is taken.
        if (hi <= lo)
            hi = lo + 1;
        // Clamping to the surface can leave the range empty; mean then returns false and the pixel
        // is skipped.
        lo = std::max(lo, 0);
        hi = std::min(hi, limit);
    };
    auto mean = [&](int32_t xx, int32_t yy, Pixel& out) {
        int32_t x0, x1, y0, y1;
        box(ax, xx, sf.width(), x0, x1);
        box(ay, yy, sf.height(), y0, y1);
        if (x1 <= x0 || y1 <= y0)
            return false;
        uint64_t sum[4] = {};
        for (int32_t y = y0; y < y1; y++) {
            const Pixel* r = sf.row(y);
            for (int32_t x = x0; x < x1; x++)
                for (int k = 0; k < 4; k++)
                    sum[k] += (r[x] >> (8 * k)) & 255;
        }
        // Adding half of n below rounds to the nearest value: a sum of 5 over 2 pixels gives 3.
        // Alpha is averaged like the colours.
        const uint64_t n = uint64_t(x1 - x0) * uint64_t(y1 - y0);
        out = 0;
        for (int k = 0; k < 4; k++)
            out |= Pixel((sum[k] + n / 2) / n) << (8 * k);
        return true;
    };
    uint8_t idx = rop3Index(rop);
    Paint pat;
    if (rop3UsesPat(rop)) {
        pat = m.brushPaint(m.st.brush.get());
        // As in patBlt, a null brush counts as black.
        if (pat.kind == Paint::Nothing)
            pat = m.solidPaint(0);
    }
    for (const Rect& c : m.clip()) {
        Rect a = intersect(c, dr);
        for (int32_t yy = a.top; yy < a.bottom; yy++) {
            int32_t syy = ay.source(yy);
            // Destination pixels that map outside the source keep their contents.
            if (syy < 0 || syy >= sf.height())
                continue;
            const Pixel* srow = sf.row(syy);
            Pixel* drow = m.surface->row(yy);
            if (plainCopy) {
                int32_t l = a.left, r = a.right;
                int32_t sl = ax.source(l);
                // The scale is one to one, so clipping the source shifts the destination equally:
                // a source start of -3 moves l right by 3 and starts reading at 0. The right end
                // is then trimmed to the source width.
                if (sl < 0) {
                    l -= sl;
                    sl = 0;
                }
                if (sl + (r - l) > sf.width())
                    r = l + (sf.width() - sl);
                if (r > l)
                    std::memmove(drow + l, srow + sl, size_t(r - l) * sizeof(Pixel));
                continue;
            }
            for (int32_t xx = a.left; xx < a.right; xx++) {
                int32_t sxx = ax.source(xx);
                if (sxx < 0 || sxx >= sf.width())
                    continue;
                Pixel sp = convert(srow[sxx]);
                // The mean replaces the nearest pixel fetched just before.
                if (halftone && !mean(xx, yy, sp))
                    continue;
                if (rop == kSrcCopy) {  // a copy keeps the source's alpha byte
                    drow[xx] = sp;
                    continue;
                }
                Pixel pp = pat.kind == Paint::Nothing ? 0
                           : pat.kind == Paint::Solid ? pat.solid
                                                      : pat.tileRow(yy)[pat.tileCol(xx)];
                drow[xx] = applyRop3(idx, pp, sp, drow[xx]);
            }
        }
    }
    return true;
}

bool Dc::alphaBlend(int32_t x, int32_t y, int32_t w, int32_t h, const Dc* src, int32_t sx, int32_t sy, int32_t sw,
                    int32_t sh, uint8_t constAlpha, bool perPixelAlpha)
{
    Impl& m = *impl_;
    // Unlike stretchBlt, negative extents are refused here.
    if (!src || w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return false;
    Impl& s = *src->impl_;
    Axis ax, ay;
    if (!blitAxes(m, Rect{x, y, x + w, y + h}, s, Rect{sx, sy, sx + sw, sy + sh}, ax, ay))
        return false;
    // The source area must lie inside the source surface.
    const Surface& sfRef = *s.surface;
    // Nothing is clipped against the source. The pixel loop below reads without bounds checks and
    // depends on this test.
    if (ax.s0 < 0 || ay.s0 < 0 || ax.s0 + ax.sn > sfRef.width() || ay.s0 + ay.sn > sfRef.height())
        return false;
    std::shared_ptr<const Surface> from = blitSource(m, s);
    const Surface& sf = *from;
    const bool mono = m.surface->mono();
    const unsigned ca = constAlpha;
    // Divides with rounding to the nearest, so 255 * 255 gives exactly 255.
    auto div255 = [](unsigned v) { return (v + 127) / 255; };
    Rect dr{ax.d0, ay.d0, ax.d1, ay.d1};
    for (const Rect& c : m.clip()) {
        Rect a = intersect(c, dr);
        for (int32_t yy = a.top; yy < a.bottom; yy++) {
            const Pixel* srow = sf.row(ay.source(yy));
            Pixel* drow = m.surface->row(yy);
            for (int32_t xx = a.left; xx < a.right; xx++) {
                Pixel sp = srow[ax.source(xx)];
                if (sf.mono())
                    sp = (sp & 0xFFFFFF) ? m.colorPixel(m.st.bkColor) : m.colorPixel(m.st.textColor);
                // Without per-pixel alpha the source counts as opaque, leaving constAlpha alone to
                // set the strength.
                unsigned sa = perPixelAlpha ? sp >> 24 : 255;
                // Source colours count as premultiplied by their alpha (with per-pixel alpha).
                unsigned sr = (sp >> 16) & 255, sg = (sp >> 8) & 255, sb = sp & 255;
                // The colours are scaled by the constant alpha only; multiplying by sa as well
                // would apply the pixel's alpha twice. A red of 128 with alpha 128 at constAlpha
                // 255 over a red of 200 gives 128 + 100 = 228.
                sr = div255(sr * ca);
                sg = div255(sg * ca);
                sb = div255(sb * ca);
                unsigned a2 = div255(sa * ca);
                // Alpha 0 alone is not enough to skip: a pixel with colour but no alpha still adds
                // its colour to the destination.
                if (a2 == 0 && sr == 0 && sg == 0 && sb == 0)
                    continue;
                Pixel dp = drow[xx];
                unsigned inv = 255 - a2;
                // The clamp matters when a source colour exceeds its own alpha, as the sum could
                // then pass 255 and spill into the next component.
                unsigned r = std::min(255u, sr + div255(((dp >> 16) & 255) * inv));
                unsigned g = std::min(255u, sg + div255(((dp >> 8) & 255) * inv));
                unsigned b = std::min(255u, sb + div255((dp & 255) * inv));
                unsigned da = std::min(255u, a2 + div255((dp >> 24) * inv));
                Pixel out = da << 24 | r << 16 | g << 8 | b;
                // A monochrome target is blended in full first and reduced to black or white only
                // when stored.
                drow[xx] = mono ? toMono(toColor(out)) : out;
            }
        }
    }
    return true;
}

}  // namespace os
