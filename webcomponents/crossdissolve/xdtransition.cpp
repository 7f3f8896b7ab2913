// The cross-dissolve transitions: see xdtransition.h.
//
// W and H are the client's width and height, integer division throughout unless a value is a
// double. Rectangles kept as "inclusive" below (rect_[n] of the stretches) are turned half-open
// where they become a destination or a region.
#include "webcomponents/crossdissolve/xdtransition.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Pi divided by 180, with pi taken as 3.14159.
constexpr double radiansPerDegree = 0.017453277777777776;

// Row k holds the cells that dissolve step k uncovers in a tile of 8 by 8 cells; cell c lies in
// column c % 8 and row c / 8. Each number from 0 to 63 occurs exactly once, so the eight steps
// together cover the tile without overlap. An edit must keep that.
const int pattern[8][8] = {
    {1, 14, 25, 31, 40, 44, 57, 63}, {19, 5, 34, 47, 29, 60, 8, 38},   {0, 50, 22, 33, 55, 27, 10, 7},
    {49, 28, 12, 53, 59, 3, 42, 62}, {15, 37, 24, 51, 17, 35, 46, 21}, {56, 9, 41, 13, 43, 48, 23, 36},
    {16, 2, 61, 18, 45, 58, 32, 52}, {4, 6, 11, 20, 26, 30, 39, 54},
};

// Turns a rectangle with inclusive edges into a half-open one: {0, 0, 99, 49} becomes {0, 0, 100,
// 50}.
XDrect inclusive(const XDrect& r) { return XDrect{r.x1, r.y1, r.x2 + 1, r.y2 + 1}; }

// Moves all four edges outwards, so the width changes by twice dx; negative amounts shrink the
// rectangle, possibly past zero size.
void grow(XDrect& r, int32_t dx, int32_t dy)
{
    r.x1 -= dx;
    r.x2 += dx;
    r.y1 -= dy;
    r.y2 += dy;
}

XDop copyNew(const XDrect& src, const XDrect& dst, bool stretch) { return XDop{XDcopyNew, {}, src, dst, stretch}; }
XDop copySnapshot(const XDrect& dst, bool stretch, XDregion clip = {})
{
    return XDop{XDcopySnapshot, std::move(clip), {}, dst, stretch};
}

}  // namespace

// ---- regions ----

XDregion XDellipse(const XDrect& box)
{
    // Builds the ellipse from one rectangle per pixel row. A box without width or height gives an
    // empty region, which also avoids dividing by zero below.
    XDregion out;
    const double a = (box.x2 - box.x1) / 2.0, b = (box.y2 - box.y1) / 2.0;
    if (a <= 0 || b <= 0)
        return out;
    const double cx = box.x1 + a, cy = box.y1 + b;
    for (int32_t y = box.y1; y < box.y2; ++y) {
        // Each row is measured at its middle. In a 10 by 10 box, row 0 has dy = -0.9 and half =
        // 2.18, so it runs from x = 3 up to, not including, 7.
        const double dy = (y + 0.5 - cy) / b;
        if (dy * dy >= 1)
            continue;
        const double half = a * std::sqrt(1 - dy * dy);
        const auto x1 = int32_t(std::lround(cx - half)), x2 = int32_t(std::lround(cx + half));
        if (x2 > x1)
            out.push_back(XDrect{x1, y, x2, y + 1});
    }
    return out;
}

XDregion XDminus(const XDrect& outer, const XDregion& region)
{
    // Works row by row: it sorts the spans the region takes from the row and keeps the gaps
    // between them. The region's rectangles may overlap or reach outside outer.
    XDregion out;
    for (int32_t y = outer.y1; y < outer.y2; ++y) {
        std::vector<std::pair<int32_t, int32_t>> taken;
        for (const XDrect& r : region)
            if (!r.empty() && y >= r.y1 && y < r.y2)
                taken.emplace_back(r.x1, r.x2);
        std::sort(taken.begin(), taken.end());
        int32_t x = outer.x1;
        for (const auto& [a, b] : taken) {
            if (a > x)
                out.push_back(XDrect{x, y, std::min(a, outer.x2), y + 1});
            // The larger value is kept because spans may overlap. In a row from 0 to 10 with spans
            // 2 to 4 and 3 to 6, the gaps are 0 to 2 and 6 to 10.
            x = std::max(x, b);
            if (x >= outer.x2)
                break;
        }
        if (x < outer.x2)
            out.push_back(XDrect{x, y, outer.x2, y + 1});
    }
    // Rows of the same span become one rectangle.
    XDregion merged;
    for (const XDrect& r : out) {
        if (r.empty())
            continue;
        bool joined = false;
        // A row joins a rectangle that ends exactly where it begins and has the same left and
        // right edges. This keeps the region short, and drawing goes through it rectangle by
        // rectangle.
        for (XDrect& m : merged)
            if (m.x1 == r.x1 && m.x2 == r.x2 && m.y2 == r.y1) {
                m.y2 = r.y2;
                joined = true;
                break;
            }
        if (!joined)
            merged.push_back(r);
    }
    return merged;
}

XDregion XDclip(const XDregion& region, const XDrect& to)
{
    XDregion out;
    for (const XDrect& r : region) {
        // Rectangles that miss the target come out with crossed edges and are dropped as empty.
        XDrect c{std::max(r.x1, to.x1), std::max(r.y1, to.y1), std::min(r.x2, to.x2), std::min(r.y2, to.y2)};
        if (!c.empty())
            out.push_back(c);
    }
    return out;
}

void XDoffset(XDregion& region, int32_t dx, int32_t dy)
{
    for (XDrect& r : region) {
        r.x1 += dx;
        r.x2 += dx;
        r.y1 += dy;
        r.y2 += dy;
    }
}

bool XDcontains(const XDregion& region, int32_t x, int32_t y)
{
    for (const XDrect& r : region)
        if (x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2)
            return true;
    return false;
}

XDregion XDdissolveRegion(int k, int32_t d, int32_t right, int32_t bottom)
{
    XDregion out;
    // A step outside 0 to 7 has no row in the table, and a cell size of 0 or less would keep the
    // loops below from ever advancing.
    if (k < 0 || k > 7 || d <= 0)
        return out;
    for (int32_t by = 0; by <= bottom; by += 8 * d)
        for (int32_t bx = 0; bx <= right; bx += 8 * d)
            for (int c : pattern[k]) {
                // With d = 8, cell 14 lies at column 6, row 1 of its tile, so at 48, 8. Tiles
                // start at 0, 0, and cells may reach past right and bottom, where the caller's
                // clip cuts them.
                const int32_t x = bx + (c % 8) * d, y = by + (c / 8) * d;
                out.push_back(XDrect{x, y, x + d, y + d});
            }
    return out;
}

// ---- set-up ----

XDtransition::XDtransition(int style, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dissolveSize)
    : style_(style), l_(left), t_(top), r_(right), b_(bottom), w_(right - left + 1), h_(bottom - top + 1),
      d_(dissolveSize)
{
    // Comes after the initialisers because it derives the step sizes and start rectangles from the
    // client size and the dissolve size.
    setUp();
}

// Lists the styles whose steps copy from the old picture. A style that starts using copySnapshot
// must be added here, or the component has no snapshot to copy from.
bool XDtransition::needsSnapshot() const
{
    return style_ == kFadeStretchCenterOut || style_ == kFadeSpiralOut || style_ == kFadeSqueezeHorizontal ||
           style_ == kFadeSqueezeVertical || style_ == kFadeBounce;
}

void XDtransition::setUp()
{
    const XDrect all = client();
    switch (style_) {
    case kFadeBlindDown:
    case kFadeBlindUp:
        region_.push_back(XDrect{l_, t_, r_ + 1, t_ + 1});
        // Strips two pixels high lie 20 apart and move one pixel a step, so 20 steps sweep the gap
        // between them. The extra strips below the bottom edge come into view when the blinds move
        // up.
        for (int32_t y = t_; y <= b_ + 21; y += 20)
            region_.push_back(XDrect{l_, y, r_ + 2, y + 2});
        break;
    case kFadeBlindLeft:
    case kFadeBlindRight:
        region_.push_back(XDrect{l_, t_, l_ + 1, b_ + 1});
        for (int32_t x = l_; x <= r_ + 21; x += 20)
            region_.push_back(XDrect{x, t_, x + 2, b_ + 2});
        break;
    // A slide on a client less than 20 high (or wide) still takes one frame.
    case kFadeSlideDown:
        // The rectangle starts outside the client with one row showing and moves 20 pixels a step.
        // With t_ = 0 and b_ = 399 it starts at -399 to 1, and last_ is 19.
        rect_[0] = XDrect{l_, t_ - b_, r_ + 1, 1};
        last_ = std::max(1, b_ / 20);
        break;
    case kFadeSlideUp:
        rect_[0] = XDrect{l_, t_ + b_, r_ + 1, 2 * b_ + 1};
        last_ = std::max(1, b_ / 20);
        break;
    case kFadeSlideLeft:
        rect_[0] = XDrect{l_ - r_, t_, 1, b_ + 1};
        last_ = std::max(1, r_ / 20);
        break;
    case kFadeSlideRight:
        rect_[0] = XDrect{l_ + r_, t_, 2 * r_ + 1, b_ + 1};
        last_ = std::max(1, r_ / 20);
        break;
    case kFadeCircleIn:
    case kFadeBoxIn:
        step_ = std::max(w_, h_) / 20;
        rect_[0] = all;
        region_ = style_ == kFadeCircleIn ? XDminus(all, XDellipse(rect_[0]))
                                          : XDminus(all, {XDrect{l_, t_, r_ + 2, b_ + 2}});
        break;
    case kFadeCircleOut:
    case kFadeBoxOut:
        step_ = std::max(w_, h_) / 20;
        // Starts as a small box around the centre, two steps wide and high; growth adds another
        // two steps to each dimension.
        rect_[0] = XDrect{w_ / 2 - step_, h_ / 2 - step_, w_ / 2 + step_, h_ / 2 + step_};
        region_ = style_ == kFadeCircleOut ? XDellipse(rect_[0]) : XDregion{inclusive(rect_[0])};
        break;
    case kFadeHorizontalSlideIn: step_ = w_ / 20; break;
    case kFadeVerticalSlideIn: step_ = h_ / 20; break;
    case kFadeHorizontalSplitIn:
    case kFadeVerticalSplitIn:
        // Both edges move inwards by one fortieth, so they meet after about 20 steps: at height
        // 400 the step is 10, and 20 steps move each edge 200.
        step_ = (style_ == kFadeHorizontalSplitIn ? h_ : w_) / 40;
        rect_[0] = XDrect{l_, t_, r_, b_};
        region_ = XDminus(all, {style_ == kFadeHorizontalSplitIn ? XDrect{l_, t_ + step_, r_ + 1, b_ - step_ + 1}
                                                                 : XDrect{l_ + step_, t_, r_ - step_ + 1, b_ + 1}});
        break;
    case kFadeHorizontalSplitOut:
        step_ = h_ / 40;
        rect_[0] = XDrect{l_, h_ / 2 - step_, r_, h_ / 2 + step_};
        region_ = {inclusive(rect_[0])};
        break;
    case kFadeVerticalSplitOut:
        step_ = w_ / 40;
        rect_[0] = XDrect{w_ / 2 - step_, t_, w_ / 2 + step_, b_};
        region_ = {inclusive(rect_[0])};
        break;
    case kFadeQuartersIn:
    case kFadeQuartersOut: {
        // A quarter is half the client wide and changes on both sides: at width 800 it is 400 wide
        // and changes by 20 a step, so 20 steps take it from full to nothing or back.
        step_ = w_ / 80;
        step2_ = (h_ / 2) / 40;
        const int32_t hw = w_ / 2, hh = h_ / 2;
        rect_[0] = XDrect{l_, t_, hw, hh};
        rect_[1] = XDrect{l_ + hw, t_, 2 * hw, hh};
        rect_[2] = XDrect{l_, t_ + hh, hw, 2 * hh};
        rect_[3] = XDrect{l_ + hw, t_ + hh, 2 * hw, 2 * hh};
        // Growing quarters start as points at their own centres.
        if (style_ == kFadeQuartersOut)
            for (XDrect& q : rect_)
                q = XDrect{(q.x1 + q.x2) / 2, (q.y1 + q.y2) / 2, (q.x1 + q.x2) / 2, (q.y1 + q.y2) / 2};
        region_ = style_ == kFadeQuartersIn ? XDminus(all, XDregion(rect_, rect_ + 4)) : XDregion(rect_, rect_ + 4);
        break;
    }
    case kFadeStretchCenterIn:
    case kFadeStretchCenterOut:
        step_ = w_ / 40;
        step2_ = h_ / 40;
        rect_[0] = style_ == kFadeStretchCenterIn ? XDrect{w_ / 2, h_ / 2, w_ / 2, h_ / 2} : XDrect{l_, t_, r_, b_};
        break;
    case kFadeStretchHalf: {
        // Each half grows from a point at its own centre. At width 800 with l_ = 0, half is 401
        // and the step 10, so the centres are at 200 and 600 and each half is 400 wide after 20
        // steps.
        const int32_t half = w_ / 2 - l_ + 1;
        step_ = half / 40;
        step2_ = h_ / 40;
        rect_[0] = XDrect{half / 2, h_ / 2, half / 2, h_ / 2};
        rect_[1] = XDrect{w_ / 2 + half / 2, h_ / 2, w_ / 2 + half / 2, h_ / 2};
        break;
    }
    case kFadeStretchQuarter: {
        step_ = ((w_ / 2 - l_ + 1) / 2) / 20;
        step2_ = (h_ / 2 - t_ + 1) / 40;
        const int32_t qx = (w_ / 2) / 2, qy = (h_ / 2) / 2;
        // The centres run clockwise from the top left, the same order as the source quarters in
        // stepStretches; the two lists are matched by index.
        const int32_t xs[4] = {qx, w_ / 2 + qx, w_ / 2 + qx, qx}, ys[4] = {qy, qy, h_ / 2 + qy, h_ / 2 + qy};
        for (int i = 0; i < 4; ++i)
            rect_[i] = XDrect{xs[i], ys[i], xs[i], ys[i]};
        break;
    }
    case kFadeDisolve:
    case kFadeDisolveToFill:
        region_ = XDdissolveRegion(0, d_, r_, b_);
        // Steps 1 to 6 draw dissolve regions 0 to 5, and frame 7 draws the whole picture, which
        // covers the cells still left.
        last_ = 7;
        break;
    case kFadeWashDown:
    case kFadeWashUp:
    case kFadeWashLeft:
    case kFadeWashRight: {
        const int32_t band = 8 * d_;
        // One counter per band of eight cells, rounded up: with b_ = 199 and d_ = 8 a band is 64
        // pixels, giving 4 bands. The comparison relies on the down and up washes being numbered
        // before the left and right ones.
        bands_.assign(size_t((style_ <= kFadeWashUp ? b_ : r_) / band + 1), 0);
        last_ = XDselfEnding;
        break;
    }
    case kFadeSpiralIn:
    case kFadeSpiralOut: last_ = 40; break;
    case kFadeSqueezeHorizontal: step_ = w_ / 20; break;
    case kFadeSqueezeVertical: step_ = h_ / 20; break;
    case kFadeBounce:
        amplitude_ = h_;
        last_ = XDselfEnding;
        break;
    default: break;
    }
}

// ---- steps ----

std::vector<XDop> XDtransition::step(int k)
{
    // k counts from 1 and must rise by one each call, since many styles keep their rectangles,
    // regions or counters from the step before.
    ended_ = false;
    switch (style_) {
    case kFadeBlindDown:
    case kFadeBlindUp:
    case kFadeBlindLeft:
    case kFadeBlindRight:
    case kFadeSlideDown:
    case kFadeSlideUp:
    case kFadeSlideLeft:
    case kFadeSlideRight: return stepBlindsAndSlides(k);
    case kFadeCircleIn:
    case kFadeCircleOut:
    case kFadeBoxIn:
    case kFadeBoxOut:
    case kFadeHorizontalSlideIn:
    case kFadeVerticalSlideIn: return stepShapes(k);
    case kFadeHorizontalSplitIn:
    case kFadeHorizontalSplitOut:
    case kFadeVerticalSplitIn:
    case kFadeVerticalSplitOut:
    case kFadeQuartersIn:
    case kFadeQuartersOut: return stepSplitsAndQuarters(k);
    case kFadeStretchCenterIn:
    case kFadeStretchCenterOut:
    case kFadeStretchHalf:
    case kFadeStretchQuarter: return stepStretches(k);
    case kFadeDisolve:
    case kFadeDisolveToFill: return stepDissolves(k);
    case kFadeWashDown:
    case kFadeWashUp:
    case kFadeWashLeft:
    case kFadeWashRight: return stepWash(k);
    case kFadeSpiralIn:
    case kFadeSpiralOut:
    case kFadeSqueezeHorizontal:
    case kFadeSqueezeVertical: return stepSpiralsAndSqueezes(k);
    case kFadeBounce: return stepBounce();
    default: return {drawNew({client()})};
    }
}

std::vector<XDop> XDtransition::stepBlindsAndSlides(int)
{
    // Indexed by style number less one, so it depends on these styles being 1 to 8 in this order.
    // The first four rows move blinds by one pixel, the last four move slides by 20.
    static const int32_t moves[8][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {0, 20}, {0, -20}, {20, 0}, {-20, 0}};
    const int32_t dx = moves[style_ - 1][0], dy = moves[style_ - 1][1];
    if (style_ <= kFadeBlindRight) {
        XDoffset(region_, dx, dy);
        return {drawNew(region_)};
    }
    XDregion r{rect_[0]};
    XDoffset(r, dx, dy);
    rect_[0] = r[0];
    return {copyNew({}, rect_[0], false)};
}

std::vector<XDop> XDtransition::stepShapes(int k)
{
    const XDrect all = client();
    if (style_ == kFadeHorizontalSlideIn) {
        const int32_t m = h_ / 2, s = step_;
        // The top half enters from the left and the bottom half from the right. For a client from
        // 0 to 199 with a step of 10, step 5 puts them at x = -150 and 150; at step 20 both would
        // stand at 0.
        const int32_t fromLeft = 2 * l_ + s * k - r_ - 1, fromRight = r_ - s * k + 1;
        return {copyNew(XDrect{l_, t_, r_ + 1, m + 1}, XDrect{fromLeft, t_, fromLeft + w_, m + 1}, false),
                copyNew(XDrect{l_, m + 1, r_ + 1, b_ + 1}, XDrect{fromRight, m + 1, fromRight + w_, b_ + 1}, false)};
    }
    if (style_ == kFadeVerticalSlideIn) {
        const int32_t m = w_ / 2, s = step_;
        // The same movement turned: the left half comes from above and the right half from below.
        const int32_t fromTop = 2 * t_ + s * k - b_ - 1, fromBottom = b_ - s * k + 1;
        return {copyNew(XDrect{l_, t_, m + 1, b_ + 1}, XDrect{l_, fromTop, m + 1, fromTop + h_}, false),
                copyNew(XDrect{m + 1, t_, r_ + 1, b_ + 1}, XDrect{m + 1, fromBottom, r_ + 1, fromBottom + h_}, false)};
    }
    XDrect& r = rect_[0];
    if (style_ == kFadeCircleIn || style_ == kFadeBoxIn) {
        grow(r, -step_, -step_);
        // Once the shape is nearly closed it is held at 10 pixels around the centre and the next
        // frame becomes the last. A 200 by 200 client shrinks by 20 a step, reaches 0 at step 10,
        // and sets last_ to 11.
        if (r.x2 - r.x1 < 9) {
            r.x1 = r_ / 2 - 5;
            r.x2 = r_ / 2 + 5;
            last_ = k + 1;
        }
        if (r.y2 - r.y1 < 9) {
            r.y1 = b_ / 2 - 5;
            r.y2 = b_ / 2 + 5;
            last_ = k + 1;
        }
        // The new picture appears outside the shrinking shape, so the region is what the shape
        // leaves of the client.
        region_ = style_ == kFadeCircleIn ? XDminus(all, XDellipse(r)) : XDminus(all, {r});
    } else {
        grow(r, step_, step_);
        region_ = style_ == kFadeCircleOut ? XDellipse(r) : XDregion{inclusive(r)};
    }
    return {drawNew(region_)};
}

std::vector<XDop> XDtransition::stepSplitsAndQuarters(int)
{
    const XDrect all = client();
    XDrect& r = rect_[0];
    switch (style_) {
    case kFadeHorizontalSplitIn:
        // The rectangle has inclusive edges, hence the 1 added below. When the edges have crossed
        // it takes nothing away, and the whole client is drawn.
        r.y1 += step_, r.y2 -= step_;
        region_ = XDminus(all, {XDrect{l_, r.y1, r_ + 1, r.y2 + 1}});
        return {drawNew(region_)};
    case kFadeHorizontalSplitOut:
        r.y1 -= step_, r.y2 += step_;
        region_ = {XDrect{l_, r.y1, r_ + 1, r.y2 + 1}};
        return {drawNew(region_)};
    case kFadeVerticalSplitIn:
        r.x1 += step_, r.x2 -= step_;
        region_ = XDminus(all, {XDrect{r.x1, t_, r.x2 + 1, b_ + 1}});
        return {drawNew(region_)};
    case kFadeVerticalSplitOut:
        r.x1 -= step_, r.x2 += step_;
        region_ = {XDrect{r.x1, t_, r.x2 + 1, b_ + 1}};
        return {drawNew(region_)};
    default: break;
    }
    // The quarters draw the region left by the previous step, or by setUp for the first, and then
    // prepare the next one, whereas the splits above move before drawing.
    std::vector<XDop> ops{drawNew(region_)};
    const int sign = style_ == kFadeQuartersIn ? -1 : 1;
    for (XDrect& q : rect_)
        grow(q, sign * step_, sign * step2_);
    region_ = style_ == kFadeQuartersIn ? XDminus(all, XDregion(rect_, rect_ + 4)) : XDregion(rect_, rect_ + 4);
    return ops;
}

std::vector<XDop> XDtransition::stepStretches(int)
{
    const XDrect all = client();
    const int32_t hw = w_ / 2, hh = h_ / 2;
    switch (style_) {
    case kFadeStretchCenterIn: grow(rect_[0], step_, step2_); return {copyNew({}, inclusive(rect_[0]), true)};
    case kFadeStretchCenterOut: {
        // The old picture shrinks towards the centre, and the new one is drawn in the area around
        // it.
        grow(rect_[0], -step_, -step2_);
        region_ = XDminus(all, {inclusive(rect_[0])});
        return {copySnapshot(inclusive(rect_[0]), true, {all}), drawNew(region_)};
    }
    case kFadeStretchHalf:
        grow(rect_[0], step_, step2_);
        grow(rect_[1], step_, step2_);
        return {copyNew(XDrect{l_, t_, hw, b_ + 1}, inclusive(rect_[0]), true),
                copyNew(XDrect{hw, t_, r_ + 1, b_ + 1}, inclusive(rect_[1]), true)};
    default: {
        const XDrect quarters[4] = {
            {l_, t_, hw, hh}, {hw, t_, r_ + 1, hh}, {hw, hh, r_ + 1, b_ + 1}, {l_, hh, hw, b_ + 1}};
        std::vector<XDop> ops;
        for (int i = 0; i < 4; ++i) {
            // The quarters' corners all meet at hw, hh in the picture, while each target grows
            // around its own centre.
            grow(rect_[i], step_, step2_);
            ops.push_back(copyNew(quarters[i], inclusive(rect_[i]), true));
        }
        return ops;
    }
    }
}

std::vector<XDop> XDtransition::stepDissolves(int k)
{
    // Draws what the previous call prepared: step 1 draws region 0 and prepares region 1.
    std::vector<XDop> ops{drawNew(region_)};
    region_ = XDdissolveRegion(k, d_, r_, b_);
    return ops;
}

// Each band runs through the eight dissolve regions, one step behind its neighbour.
std::vector<XDop> XDtransition::stepWash(int k)
{
    const int32_t band = 8 * d_;
    const auto n = int32_t(bands_.size());
    const bool rows = style_ == kFadeWashDown || style_ == kFadeWashUp;
    auto bandRect = [&](int32_t at) {
        return rows ? XDrect{l_, at, r_ + 1, at + band} : XDrect{at, t_, at + band, b_ + 1};
    };
    std::vector<XDop> ops;
    auto visit = [&](int32_t index, int32_t at) {
        int& counter = bands_[size_t(index)];
        // A band that has drawn all eight regions is complete and needs no more work.
        if (counter >= 8)
            return;
        ops.push_back(drawNew(XDclip(XDdissolveRegion(counter, d_, r_, b_), bandRect(at))));
        ++counter;
    };
    if (style_ == kFadeWashDown || style_ == kFadeWashLeft) {
        const int32_t start = rows ? t_ : l_;
        // Step k visits the first k bands, so one more joins at each step. With 4 bands the last
        // one starts at step 4 and draws its eighth region at step 11, which ends the fade.
        for (int32_t i = 1; i <= std::min(k, n); ++i)
            visit(i - 1, start + (i - 1) * band);
        ended_ = bands_[size_t(n - 1)] >= 8;
        return ops;
    }
    // Here the end comes from the step number: with 4 bands, step 12 draws nothing and ends the
    // fade.
    if (k >= n + 8) {
        ended_ = true;
        return ops;
    }
    const int32_t edge = rows ? b_ : r_;
    for (int32_t j = 0; j < k; ++j) {
        // Bands join from the far edge backwards, the last index first. Once k exceeds n the
        // earliest indexes are negative and are skipped.
        const int32_t index = n - k + j;
        if (index >= 0 && index < n)
            visit(index, edge - band * k + band * j);
    }
    return ops;
}

std::vector<XDop> XDtransition::stepSpiralsAndSqueezes(int k)
{
    const XDrect all = client();
    if (style_ == kFadeSqueezeHorizontal || style_ == kFadeSqueezeVertical) {
        // The line between the pictures. At width 200 the step is 10, so step 5 squeezes the new
        // picture into 0 to 50 and the old one into 50 to 200.
        const int32_t line = (style_ == kFadeSqueezeHorizontal ? l_ : t_) + step_ * k;
        if (style_ == kFadeSqueezeHorizontal)
            return {copySnapshot(XDrect{line, t_, r_ + 1, b_ + 1}, true, {all}),
                    copyNew({}, XDrect{l_, t_, line, b_ + 1}, true)};
        return {copySnapshot(XDrect{l_, line, r_ + 1, b_ + 1}, true, {all}),
                copyNew({}, XDrect{l_, t_, r_ + 1, line}, true)};
    }
    const double a = 12.0 * (k - 1) * radiansPerDegree;
    // Scales the distance from the centre, rising to 19 at step 19 and falling back to 0 at step
    // 38, so the picture circles outwards and then returns while turning 12 degrees a step.
    const int f = k <= 19 ? k : 38 - k;
    const double sx = w_ * 0.025, sy = h_ * 0.025;
    // At width 800, sx is 20. Step 10 has an angle of 108 degrees, an offset of -30 and so cx =
    // 370, with the incoming picture 200 wide.
    const auto cx = int32_t(w_ / 2 + int32_t(0.5 * f * sx * std::cos(a)));
    // The sine is subtracted because y grows downwards on the window.
    const auto cy = int32_t(h_ / 2 - int32_t(std::sin(a) * sy * 0.5 * f));
    const int32_t w = style_ == kFadeSpiralIn ? int32_t(k * sx) : w_ - int32_t(k * sx);
    const int32_t h = style_ == kFadeSpiralIn ? int32_t(k * sy) : h_ - int32_t(k * sy);
    const XDrect r{cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h};
    if (style_ == kFadeSpiralIn)
        return {copyNew({}, r, true)};
    region_ = XDminus(all, {r});
    return {copySnapshot(r, true, {all}), drawNew(region_)};
}

// The new picture drops onto the old one and bounces back to 1/1.5, 1/2, 1/2.5 ... of the height.
std::vector<XDop> XDtransition::stepBounce()
{
    // How far the new picture is raised above its place: the full amplitude at 90 degrees and 0 at
    // 180, where it has landed. It is taken before the angle changes, so the landing position is
    // drawn too.
    const auto y = int32_t(std::sin(angle_ * radiansPerDegree) * amplitude_);
    if (falling_) {
        angle_ += 5;
        if (angle_ > 180) {
            angle_ = 180;
            falling_ = false;
            // The division applies to what is left of the amplitude, so the bounces shrink
            // quickly: dividing 300 by 1.5 and then by 2 gives 200 and then 100.
            amplitude_ /= divisor_;
            divisor_ += 0.5;
        }
    } else {
        angle_ -= 5;
        if (angle_ < 90) {
            angle_ = 90;
            falling_ = true;
        }
    }
    // A bounce of 8 pixels or less is not shown; the component then draws the whole picture in the
    // same frame.
    if (amplitude_ <= 8)
        ended_ = true;
    const XDrect moved{l_, t_ - y, r_ + 1, b_ + 1 - y};
    return {copyNew({}, moved, false), copySnapshot(client(), false, XDminus(client(), {moved}))};
}
