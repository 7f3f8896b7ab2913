// guilib/regions: see regions.h.
#include "guilib/regions.h"

#include <algorithm>
#include <new>
#include <vector>

namespace klpw {

namespace {

// The child being painted: its region in the drawing's coordinates; null when none.
const os::Region* childRegion = nullptr;

os::Region& regionOf(qrgn* h)
{
    if (!h->rgn)
        h->rgn = new os::Region;
    return *h->rgn;
}

const os::Region& regionOf(const qrgn* h)
{
    static const os::Region none;
    return h && h->rgn ? *h->rgn : none;
}

void combine(qrgn* dst, const qrgn* a, const qrgn* b, os::CombineOp op)
{
    if (!dst)
        return;
    os::Region out;
    os::Region::combine(out, regionOf(a), regionOf(b), op);
    regionOf(dst) = std::move(out);
}

// A region in the drawing's coordinates becomes the clip: cut to the child being painted and
// moved by the context's viewport origin.
void selectClip(os::Dc& dc, os::Region rgn)
{
    if (childRegion)
        rgn.intersect(*childRegion);
    os::Point o = dc.viewportOrigin();
    rgn.offset(o.x, o.y);
    dc.selectClip(&rgn);
}

// The clip area in the drawing's coordinates; the box of what can be drawn when none is set.
os::Region currentClip(const os::Dc& dc)
{
    os::Region clip;
    if (dc.getClip(clip)) {
        os::Point o = dc.viewportOrigin();
        clip.offset(-o.x, -o.y);
        return clip;
    }
    os::Rect r;
    dc.clipBox(r);
    return os::Region(r);
}

os::Rect clipBox(const os::Dc& dc) { return currentClip(dc).box(); }

void combineWithBox(os::Dc* dc, const qrgn* rgn, os::CombineOp op)
{
    if (!dc)
        return;
    os::Region box(clipBox(*dc));
    os::Region out;
    os::Region::combine(out, box, regionOf(rgn), op);
    selectClip(*dc, std::move(out));
}

}  // namespace

// ---- rectangles and points ----

bool GDIequalRect(const qrect* a, const qrect* b)
{
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

bool GDIisRectEmpty(const qrect* r) { return r->right <= r->left || r->bottom <= r->top; }

bool GDIptInRect(const qrect* r, qpoint p) { return p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom; }

void GDIcopyRect(qrect* dst, const qrect* src) { *dst = *src; }

void GDIsetRectEmpty(qrect* r) { *r = qrect{}; }

bool GDIintersectRect(qrect* dst, const qrect* a, const qrect* b)
{
    qrect r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
            std::min(a->bottom, b->bottom)};
    *dst = r;
    return !(r.bottom < r.top || r.right < r.left);
}

bool GDIunionRect(qrect* dst, const qrect* a, const qrect* b)
{
    qrect r{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
            std::max(a->bottom, b->bottom)};
    *dst = r;
    return !(r.bottom < r.top || r.right < r.left);
}

std::int32_t WNDmakeLong(qpoint p)
{
    return std::int32_t(std::uint32_t(std::uint16_t(p.x)) | std::uint32_t(std::uint16_t(p.y)) << 16);
}

void WNDmakePoint(std::int32_t value, qpoint* p)
{
    p->x = std::int16_t(std::uint16_t(std::uint32_t(value)));
    p->y = value >> 16;
}

// ---- regions ----

void GDIrgnAnd(qrgn* dst, const qrgn* a, const qrgn* b) { combine(dst, a, b, os::CombineAnd); }
void GDIrgnOr(qrgn* dst, const qrgn* a, const qrgn* b) { combine(dst, a, b, os::CombineOr); }
void GDIrgnXor(qrgn* dst, const qrgn* a, const qrgn* b) { combine(dst, a, b, os::CombineXor); }
void GDIrgnDiff(qrgn* dst, const qrgn* a, const qrgn* b) { combine(dst, a, b, os::CombineDiff); }

void GDIrgnCopy(qrgn* dst, const qrgn* src)
{
    if (dst && dst != src)
        regionOf(dst) = regionOf(src);
}

void GDIgetRgnBox(const qrgn* rgn, qrect* box)
{
    os::Rect b = regionOf(rgn).box();
    *box = qrect{b.left, b.top, b.right - 1, b.bottom - 1};
}

void GDIoffsetRgn(qrgn* rgn, std::int32_t dx, std::int32_t dy)
{
    if (rgn && rgn->rgn)
        rgn->rgn->offset(dx, dy);
}

void GDIsetRectRgn(qrgn* rgn, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    if (rgn)
        regionOf(rgn).setRect(os::Rect{left, top, right + 1, bottom + 1});
}

void GDIsetRectRgn(qrgn* rgn, const qrect* r) { GDIsetRectRgn(rgn, r->left, r->top, r->right, r->bottom); }

bool GDIequalRgn(const qrgn* a, const qrgn* b) { return regionOf(a) == regionOf(b); }

bool GDIptInRegion(const qrgn* rgn, std::int32_t x, std::int32_t y) { return regionOf(rgn).contains(x, y); }

bool GDIptInRegion(const qrgn* rgn, qpoint p) { return GDIptInRegion(rgn, p.x, p.y); }

bool GDIrectInRegion(const qrgn* rgn, const qrect* r) { return regionOf(rgn).intersects(GDIexclusive(*r)); }

qrgn* GDIcreateRgn()
{
    qrgn* h = new (std::nothrow) qrgn;
    if (h)
        h->rgn = new (std::nothrow) os::Region;
    return h;
}

qrgn* GDIcreatePolyRgn(const qpoint* points, std::int16_t count)
{
    qrgn* h = new (std::nothrow) qrgn;
    if (!h)
        return nullptr;
    std::vector<os::Point> pts;
    for (std::int16_t i = 0; points && i < count; ++i)
        pts.push_back(os::Point{points[i].x, points[i].y});
    h->rgn = new os::Region(os::Region::polygon(pts.data(), pts.size(), os::FillAlternate));
    return h;
}

qrgn* GDIcreateRoundRectRgn(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                            std::int32_t cornerWidth, std::int32_t cornerHeight)
{
    qrgn* h = new (std::nothrow) qrgn;
    if (h)
        h->rgn = new os::Region(os::Region::roundRect(os::Rect{left, top, right, bottom}, cornerWidth, cornerHeight));
    return h;
}

void GDIdeleteRgn(qrgn* rgn)
{
    if (!rgn)
        return;
    delete rgn->rgn;
    delete rgn;
}

// ---- clipping ----

void GDIsetClipRect(os::Dc* dc, const qrect* r)
{
    if (!dc || !r)
        return;
    if (childRegion) {
        selectClip(*dc, os::Region(GDIexclusive(*r)));
        return;
    }
    // Outside a child paint the rectangle is converted from logical to device units.
    os::Region rgn(dc->toDevice(GDIexclusive(*r)));
    dc->selectClip(&rgn);
}

void GDIexcludeClipRect(os::Dc* dc, const qrect* r)
{
    if (!dc || !r)
        return;
    os::Region clip = currentClip(*dc);
    clip.subtract(GDIexclusive(*r));
    selectClip(*dc, std::move(clip));
}

void GDIintersectClipRect(os::Dc* dc, const qrect* r)
{
    if (!dc || !r)
        return;
    os::Region clip = currentClip(*dc);
    clip.intersect(GDIexclusive(*r));
    selectClip(*dc, std::move(clip));
}

void GDIunionClipRect(os::Dc* dc, const qrect* r)
{
    if (!dc || !r)
        return;
    os::Region rgn(clipBox(*dc));
    rgn.unite(GDIexclusive(*r));
    selectClip(*dc, os::Region(rgn.box()));
}

void GDIgetClipRect(os::Dc* dc, qrect* r)
{
    if (!dc || !r)
        return;
    os::Rect b = clipBox(*dc);
    *r = qrect{b.left, b.top, b.right, b.bottom};
}

void GDIsetClipRgn(os::Dc* dc, const qrgn* rgn)
{
    if (!dc)
        return;
    if (!rgn || !rgn->rgn) {
        dc->selectClip(nullptr);
        return;
    }
    selectClip(*dc, *rgn->rgn);
}

void GDIgetClipRgn(os::Dc* dc, qrgn* rgn)
{
    if (dc && rgn)
        regionOf(rgn).setRect(clipBox(*dc));
}

void GDIexcludeClipRgn(os::Dc* dc, const qrgn* rgn) { combineWithBox(dc, rgn, os::CombineDiff); }
void GDIunionClipRgn(os::Dc* dc, const qrgn* rgn) { combineWithBox(dc, rgn, os::CombineOr); }
void GDIintersectClipRgn(os::Dc* dc, const qrgn* rgn) { combineWithBox(dc, rgn, os::CombineAnd); }

void GDI_setChildPaint(const os::Region* region) { childRegion = region; }

}  // namespace klpw
