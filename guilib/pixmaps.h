// guilib/pixmaps: pixmaps, movable blocks holding a packed device-independent bitmap (a 40-byte
// little-endian header, a colour table of blue, green, red, 0 entries for 1, 4 and 8 bits, then
// the rows bottom first, each padded to 4 bytes), and drawing them.
#pragma once

#include <cstdint>

#include "guilib/library.h"
#include "guilib/palettes.h"
#include "os/dc.h"
#include "os/objects.h"

namespace klpw {

struct GDIpixmapBlock;
using HPIXMAP = GDIpixmapBlock*;

struct HPIXMAPinfo {
    std::int32_t width = 0, height = 0, colours = 0, bits = 0;
};

inline constexpr std::int32_t GDIpixmapHeaderSize = 40;

// A cleared pixmap of 1, 4, 8, 24 or 32 bits (2 are taken as 4); null for another depth or a size
// below 1. With fill the colour table takes the system palette, which here is the grey ramp a
// true-colour display offers.
HPIXMAP GDIcreateHPIXMAP(std::int32_t width, std::int32_t height, std::int32_t bits, bool fill);
void GDIdeleteHPIXMAP(HPIXMAP pixmap);
// The top row of the image: the last row in memory; the lower rows lie before it.
std::uint8_t* GDIlockHPIXMAP(HPIXMAP pixmap);
void GDIunlockHPIXMAP(HPIXMAP pixmap);
void GDIgetHPIXMAPinfo(HPIXMAP pixmap, HPIXMAPinfo* info);
// Answer the number of entries copied, the count cut to the end of the table.
std::int32_t GDIsetColorEntries(HPIXMAP pixmap, std::int32_t first, std::int32_t count, const qColorEntry* entries);
std::int32_t GDIgetColorEntries(HPIXMAP pixmap, std::int32_t first, std::int32_t count, qColorEntry* entries);
// From the source part (null: all) to the destination, at the source's size unless stretched;
// rectangles inclusive.
void GDIdrawHPIXMAP(os::Dc* dc, HPIXMAP pixmap, const qrect* source, const qrect* destination, bool stretch);

// Pixels of the colour white, all others black, stretched to the destination.
void GDIdrawHPIXMAPmask(os::Dc* dc, HPIXMAP pixmap, const qrect* destination, std::uint32_t colour);
// The same, with every pixel whose three components all exceed 135 white too.
void GDIdrawHPIXMAPchisel(os::Dc* dc, HPIXMAP pixmap, const qrect* destination, std::uint32_t colour);

// Pixmaps of a bitmap: 24 bits, 32 bits (alpha kept) and 1 bit (black and white, a set bit white);
// null for no bitmap.
HPIXMAP GDIbitmapToPIXMAP(os::Handle bitmap);
HPIXMAP GDIalphaBitmapToPIXMAP(os::Handle bitmap);
HPIXMAP GDIbitmapToMonoPIXMAP(os::Handle bitmap);
// A bitmap with the pixmap's pixels (a 32-bit pixmap's alpha kept); 0 for none.
os::Handle GDIalphaPixmapToBitmap(HPIXMAP pixmap);

// The block itself: header, colours and rows (for the picture conversions).
const std::uint8_t* GDI_pixmapBytes(HPIXMAP pixmap, std::size_t* length);

}  // namespace klpw
