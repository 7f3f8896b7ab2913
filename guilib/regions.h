// guilib/regions: rectangles and points, regions and the clip area of a device context.
//
// A qrect is inclusive (right and bottom are the last column and row inside it); where it goes
// down to the platform, whose rectangles end one past, right and bottom gain 1, except in the
// two tests (GDIisRectEmpty, GDIptInRect) that take the rectangle as it stands. Clip operations
// take the drawing's coordinates: the viewport origin of the context is added to what they are
// given and taken from what they read back. While the window layer paints a child into its
// parent's context, every clip set is first cut to the child's region.
#pragma once

#include <cstdint>

#include "guilib/library.h"
#include "os/dc.h"
#include "os/region.h"

namespace klpw {

struct qpoint {
    std::int32_t x = 0, y = 0;
};

// A region held by pointer; the holders this layer makes own their region.
struct qrgn {
    os::Region* rgn = nullptr;
};

inline os::Rect GDIexclusive(const qrect& r) { return os::Rect{r.left, r.top, r.right + 1, r.bottom + 1}; }

bool GDIequalRect(const qrect* a, const qrect* b);
bool GDIisRectEmpty(const qrect* r);
bool GDIptInRect(const qrect* r, qpoint p);
void GDIcopyRect(qrect* dst, const qrect* src);
void GDIsetRectEmpty(qrect* r);
bool GDIintersectRect(qrect* dst, const qrect* a, const qrect* b);
bool GDIunionRect(qrect* dst, const qrect* a, const qrect* b);
std::int32_t WNDmakeLong(qpoint p);
void WNDmakePoint(std::int32_t value, qpoint* p);

void GDIrgnAnd(qrgn* dst, const qrgn* a, const qrgn* b);
void GDIrgnOr(qrgn* dst, const qrgn* a, const qrgn* b);
void GDIrgnXor(qrgn* dst, const qrgn* a, const qrgn* b);
void GDIrgnDiff(qrgn* dst, const qrgn* a, const qrgn* b);
void GDIrgnCopy(qrgn* dst, const qrgn* src);
void GDIgetRgnBox(const qrgn* rgn, qrect* box);
void GDIoffsetRgn(qrgn* rgn, std::int32_t dx, std::int32_t dy);
void GDIsetRectRgn(qrgn* rgn, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
void GDIsetRectRgn(qrgn* rgn, const qrect* r);
bool GDIequalRgn(const qrgn* a, const qrgn* b);
bool GDIptInRegion(const qrgn* rgn, std::int32_t x, std::int32_t y);
bool GDIptInRegion(const qrgn* rgn, qpoint p);
bool GDIrectInRegion(const qrgn* rgn, const qrect* r);
// An empty region in a new holder; the two shapes below likewise (null when there is no memory).
qrgn* GDIcreateRgn();
qrgn* GDIcreatePolyRgn(const qpoint* points, std::int16_t count);
// The coordinates as given: right and bottom end one past here.
qrgn* GDIcreateRoundRectRgn(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                            std::int32_t cornerWidth, std::int32_t cornerHeight);
void GDIdeleteRgn(qrgn* rgn);

void GDIsetClipRect(os::Dc* dc, const qrect* r);
void GDIexcludeClipRect(os::Dc* dc, const qrect* r);
void GDIintersectClipRect(os::Dc* dc, const qrect* r);
void GDIunionClipRect(os::Dc* dc, const qrect* r);
// The bounding box of the clip area, right and bottom one past its last pixel.
void GDIgetClipRect(os::Dc* dc, qrect* r);
// A holder without a region (or null) removes the clip.
void GDIsetClipRgn(os::Dc* dc, const qrgn* rgn);
void GDIgetClipRgn(os::Dc* dc, qrgn* rgn);
void GDIexcludeClipRgn(os::Dc* dc, const qrgn* rgn);
void GDIunionClipRgn(os::Dc* dc, const qrgn* rgn);
void GDIintersectClipRgn(os::Dc* dc, const qrgn* rgn);

// The window layer's part: the region of the child being painted into its parent's context, in
// the drawing's coordinates (null ends the child paint).
void GDI_setChildPaint(const os::Region* childRegion);

}  // namespace klpw
