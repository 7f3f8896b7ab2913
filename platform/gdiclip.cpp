// platform/gdiclip: clipping and regions of the drawing layer. Regions held
// by callers are in the logical coordinates drawing uses; os/ selects clip
// regions in device coordinates, so every region is converted on its way down
// and clip boxes are read back in logical coordinates.
#include <new>

#include "core/errors.h"
#include "core/memory.h"
#include "platform/gdi.h"
#include "platform/gdistate.h"

namespace {

constexpr const char* moduleTag = "XGDICLIP";

// Moves the region onto the heap for a holder to own. A failed allocation is reported and, should
// ERRoutOfMemory return, null goes back to the caller, so code that uses a holder tests its rgn
// first.
os::Region* newRegion(os::Region&& r)
{
    os::Region* p = new (std::nothrow) os::Region(std::move(r));
    if (!p)
        ERRoutOfMemory(moduleTag, __LINE__);
    return p;
}

// A count of zero or less gives an empty point list. Alternate filling leaves doubly enclosed
// parts out, such as the centre of a five-pointed star drawn in one stroke.
os::Region polygonOf(const qpoint* points, int16_t count)
{
    std::vector<os::Point> pts;
    for (int16_t i = 0; i < count; i++)
        pts.push_back(os::Point{points[i].x, points[i].y});
    return os::Region::polygon(pts.data(), pts.size(), os::FillAlternate);
}

// The bounding box of what the context can draw, in logical coordinates.
os::Region clipBoxRegion(const os::Dc& dc)
{
    os::Rect box;
    dc.clipBox(box);
    return os::Region(box);
}

// Clips to the clip box combined with a region by op; nothing without a region.
void combineClipBox(os::Dc& dc, const qrgn* rgn, os::CombineOp op)
{
    if (!rgn || !rgn->rgn)
        return;
    os::Region r;
    // The operand order matters for CombineDiff: the clip box comes first, so the result is the
    // box less the region and not the reverse.
    os::Region::combine(r, clipBoxRegion(dc), *rgn->rgn, op);
    GDI_selectClipLogical(dc, r);
}

}  // namespace

// ---- region holders ----

qrgn::qrgn() : rgn(newRegion(os::Region())) {}

// The coordinates go into os::Rect unchanged, without the GDI_exclusive step that a qrect gets, so
// right and bottom are exclusive here.
qrgn::qrgn(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t ew, int32_t eh)
    : rgn(newRegion(os::Region::roundRect(os::Rect{left, top, right, bottom}, ew, eh)))
{}

qrgn::qrgn(const qpoint* points, int16_t count) : rgn(newRegion(polygonOf(points, count))) {}

qrgn::~qrgn() { delete rgn; }

// ---- shared helpers ----

os::Region GDI_toDeviceRgn(const os::Dc& dc, const os::Region& logical)
{
    // In text mode a logical unit is one device pixel, so moving a copy by the device position of
    // the logical origin is enough. With the origin at device (10, 20), a rectangle from (5, 5) to
    // (8, 8) becomes (15, 25) to (18, 28).
    if (dc.mapMode() == os::MapText) {
        os::Region r(logical);
        os::Point o = dc.toDevice(os::Point{0, 0});
        r.offset(o.x, o.y);
        return r;
    }
    // Other modes may scale, which an offset can't express, so each rectangle of the region is
    // mapped separately and the region is rebuilt from the results.
    std::vector<os::Rect> parts;
    for (const os::Rect& p : logical.rects())
        parts.push_back(dc.toDevice(p));
    return os::Region::fromRects(parts.data(), parts.size());
}

// While a child clip is set, the requested region is cut down to it, so a caller can't widen the
// clip past the child's part. The cut is made before conversion because both regions are logical.
void GDI_selectClipLogical(os::Dc& dc, const os::Region& logical)
{
    const os::Region* child = GDI_state().childClip;
    if (!child) {
        os::Region device = GDI_toDeviceRgn(dc, logical);
        dc.selectClip(&device);
        return;
    }
    os::Region cut(logical);
    cut.intersect(*child);
    os::Region device = GDI_toDeviceRgn(dc, cut);
    dc.selectClip(&device);
}

// Keeps the pointer, not a copy: the region must stay alive until another one or null is set. The
// context's present clip is not touched; the limit takes effect at the next selection.
void GDI_setChildPaintClip(const os::Region* logical) { GDI_state().childClip = logical; }

// ---- clipping ----

// No rectangle removes the clip, as no region does.
void GDIsetClipRect(os::Dc* dc, const qrect* r)
{
    if (!r) {
        GDIsetClipRgn(dc, nullptr);
        return;
    }
    GDI_selectClipLogical(*dc, os::Region(GDI_exclusive(*r)));
}

// Excluding or intersecting can only shrink the present clip, so these two go straight to the
// context without applying the child clip again.
void GDIexcludeClipRect(os::Dc* dc, const qrect* r) { dc->excludeClip(GDI_exclusive(*r)); }

void GDIintersectClipRect(os::Dc* dc, const qrect* r) { dc->intersectClip(GDI_exclusive(*r)); }

void GDIunionClipRect(os::Dc* dc, const qrect* r)
{
    os::Region joined = clipBoxRegion(*dc);
    joined.unite(GDI_exclusive(*r));
    GDI_selectClipLogical(*dc, joined);
}

void GDIgetClipRect(os::Dc* dc, qrect* r)
{
    os::Rect box;
    dc->clipBox(box);
    *r = qrect{box.left, box.top, box.right, box.bottom};
}

void GDIsetClipRgn(os::Dc* dc, const qrgn* rgn)
{
    if (rgn && rgn->rgn) {
        GDI_selectClipLogical(*dc, *rgn->rgn);
    } else if (const os::Region* child = GDI_state().childClip) {
        // Passing null here would open up the whole context. The child region is intersected with
        // itself on the way, which leaves it unchanged.
        GDI_selectClipLogical(*dc, *child);  // no clip: all of the child's part
    } else {
        dc->selectClip(nullptr);
    }
}

void GDIgetClipRgn(os::Dc* dc, qrgn* rgn)
{
    if (!rgn)
        return;
    os::Region box = clipBoxRegion(*dc);
    // A holder that already has a region keeps its object and gets new contents; an empty one is
    // given a new object, which it then owns.
    if (rgn->rgn)
        *rgn->rgn = std::move(box);
    else
        rgn->rgn = newRegion(std::move(box));
}

void GDIexcludeClipRgn(os::Dc* dc, const qrgn* rgn) { combineClipBox(*dc, rgn, os::CombineDiff); }

void GDIunionClipRgn(os::Dc* dc, const qrgn* rgn) { combineClipBox(*dc, rgn, os::CombineOr); }

void GDIintersectClipRgn(os::Dc* dc, const qrgn* rgn) { combineClipBox(*dc, rgn, os::CombineAnd); }

// ---- regions ----

qrgn* GDIcreatePolyRgn(const qpoint* points, int16_t count) { return ZVnew<qrgn>(points, count); }

qrgn* GDIcreateRoundRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t ew, int32_t eh)
{
    return ZVnew<qrgn>(left, top, right, bottom, ew, eh);
}

// Pairs with the ZVnew of the two create functions; the holder's destructor frees the region
// inside it.
void GDIdeleteRgn(qrgn* rgn) { ZVdelete(rgn); }

void GDIsetPolyRgn(qrgn* rgn, const qpoint* points, int16_t count)
{
    delete rgn->rgn;
    // Cleared before the new region is built, so the holder doesn't keep a freed pointer if
    // building it fails.
    rgn->rgn = nullptr;
    rgn->rgn = newRegion(polygonOf(points, count));
}

// Returns the holder's own pointer, for testing only: the holder still owns the region. Null means
// that the allocation failed, which is not reported here, unlike in GDIsetPolyRgn.
os::Region* GDIsetRoundRectRgn(qrgn* rgn, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t ew,
                               int32_t eh)
{
    delete rgn->rgn;
    rgn->rgn = new (std::nothrow) os::Region(os::Region::roundRect(os::Rect{left, top, right, bottom}, ew, eh));
    return rgn->rgn;
}

// Asks for an overlap, not for containment. A missing holder or an empty one gives false.
bool GDIrectInRegion(const qrgn* rgn, const qrect* r)
{
    return rgn && rgn->rgn && rgn->rgn->intersects(GDI_exclusive(*r));
}

void GDIframeRgn(os::Dc* dc, const qrgn* rgn, os::Handle brush)
{
    if (GDI_optionClick() || !rgn || !rgn->rgn)
        return;
    dc->frameRegion(GDI_toDeviceRgn(*dc, *rgn->rgn), brush, 1, 1);
}

void GDIfillRgn(os::Dc* dc, const qrgn* rgn, os::Handle brush)
{
    if (GDI_optionClick() || !rgn || !rgn->rgn)
        return;
    dc->fillRegion(GDI_toDeviceRgn(*dc, *rgn->rgn), brush);
}

void GDIhiliteRgn(os::Dc* dc, const qrgn* rgn)
{
    if (GDI_optionClick() || !rgn || !rgn->rgn)
        return;
    dc->invertRegion(GDI_toDeviceRgn(*dc, *rgn->rgn));
}
