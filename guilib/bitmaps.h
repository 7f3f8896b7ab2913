// guilib/bitmaps: bitmaps and masks, drawing through masks, engraved and highlighted images,
// alpha blending, cursors made from bitmaps, selecting objects and polygons.
//
// A mask is a monochrome bitmap: white where the image is transparent, black where it shows.
// Nothing is drawn in option-click mode.
#pragma once

#include <cstdint>

#include "guilib/regions.h"
#include "os/dc.h"
#include "os/objects.h"

namespace klpw {

// 1 bit: monochrome; 32 bits: a 32-bit bitmap; any other depth: one like the context's target
// (the screen's when null).
os::Handle GDIcreateBitmap(std::int32_t width, std::int32_t height, int bitsPerPixel, const os::Dc* dc);
os::Handle GDIcreateBitmapEx(std::int32_t width, std::int32_t height, int bitsPerPixel, const os::Dc* dc);
void GDIdeleteBitmap(os::Handle object);
void GDIdeleteBitmapMask(os::Handle object);
void GDIdeletePalette(os::Handle object);
// The given mask, or a new monochrome bitmap one pixel wider and higher than r (or the bitmap).
os::Handle GDIcreateBitmapMask(os::Handle bitmap, os::Handle mask, const qrect* r, std::uint8_t unused);
os::Handle GDIcreateBitmapChisel(os::Handle bitmap, os::Handle mask, const qrect* r);
// Removes the clip and selects the bitmap; answers the bitmap selected before.
os::Handle GDIselectBitmap(os::Dc* dc, os::Handle bitmap);
os::Handle GDIselectObject(os::Dc* dc, os::Handle object);
// Copies src of dc into the mask at dst: pixels of the colour become white, the others black.
void GDImakeMask(os::Dc* dc, const qrect* dst, os::Handle mask, const qrect* src, std::uint32_t colour);
os::Handle GDImaskFromBitmap(os::Dc* dc, std::int32_t width, std::int32_t height, std::uint32_t colour);
// Copies the bitmap (through the mask when one is given) from src (or the whole bitmap) to dst;
// unstretched, dst takes the source's size.
void GDIdrawBitmap(os::Dc* dc, os::Handle bitmap, os::Handle mask, const qrect* src, qrect* dst, bool stretch);
void GDIcopyBits(os::Dc* from, os::Dc* to, const qrect* src, qrect* dst, bool stretch);
// A mask drawn engraved (disabled): in the 3-D highlight colour one pixel down and right, then in
// the 3-D shadow colour.
void GDIdrawBitmapChisel(os::Dc* dc, os::Handle mask, const qrect* src, qrect* dst, bool stretch);
// Paints the colour over the bitmap's pixels through stock pattern 11.
void GDIhiliteBitmap(os::Dc* dc, os::Handle bitmap, const qrect* src, qrect* dst, std::uint32_t colour, bool stretch);
bool GDIhasAlphaSupport();
// Blends a 32-bit bitmap with straight alpha over the context; false without alpha blending or
// in option-click mode.
bool GDIdrawAlphaBitmap(os::Dc* dc, os::Handle bitmap, const qrect* src, qrect* dst, bool stretch);
// Icons come from the host's module; this build has no icon store: false, or true without
// drawing in option-click mode.
bool GDIdrawIcon(os::Dc* dc, std::int32_t icon, const qrect* r, std::uint8_t unused, bool load);

// A cursor of the system cursor size from a colour bitmap and its mask; hot spot (0, 0) when null.
os::Handle GDIcreateCursor(const qpoint* hotSpot, os::Handle colour, os::Handle mask);
void GDIdeleteCursor(os::Handle cursor);

// Pixels per inch of the device in the context's logical units.
void GDIgetDeviceDPI(os::Dc* dc, std::int32_t& x, std::int32_t& y);
using GDIbmpCallback = void (*)();
GDIbmpCallback GDImakeBmpCallback(GDIbmpCallback proc, void* data);
void GDIpictGetMaskSettings(std::uint32_t& maskColour, std::uint16_t& value, std::uint8_t& flag);

void GDIframePoly(os::Dc* dc, const qpoint* points, std::int16_t count);
void GDIfillPoly(os::Dc* dc, const qpoint* points, std::int16_t count);

}  // namespace klpw
