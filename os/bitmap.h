// os/bitmap: bitmaps (surfaces named by handles, for memory contexts, brushes
// and icons), their exchange with packed pixel rows of other layouts, and
// icons and cursors made of a colour bitmap and a monochrome mask.
//
// Packed rows ("images"): bpp of 1, 4, 8 (indexes into a colour table), 16
// (5 bits each of red, green, blue), 24 (blue, green, red) or 32 (blue,
// green, red, alpha); each row padded to a multiple of 4 bytes; stored bottom
// row first unless topDown. A colour table entry is 4 bytes: blue, green, red,
// unused.
#pragma once
#include <cstddef>
#include <cstdint>

#include "os/dc.h"
#include "os/objects.h"
#include "os/surface.h"

namespace os {

// depth 1: monochrome (starts black); any other depth: colour (starts black,
// with meaningful alpha only when alpha is set). 0 when the size is refused.
Handle createBitmap(int32_t width, int32_t height, int depth, bool alpha = false);
// A colour bitmap like the context's target (monochrome for a monochrome one).
Handle createCompatibleBitmap(const Dc& dc, int32_t width, int32_t height);
// A bitmap over an existing surface (shared, not copied).
Handle bitmapFromSurface(SurfaceRef s);

struct BitmapInfo {
    int32_t width = 0, height = 0;
    int depth = 0;  // 1 or 32
    bool alpha = false;
};
bool bitmapInfo(Handle bmp, BitmapInfo& out);
SurfaceRef bitmapSurface(Handle bmp);  // null for a handle that is no bitmap

struct ImageLayout {
    int32_t width = 0, height = 0;
    int bpp = 32;
    bool topDown = false;
    const uint8_t* colors = nullptr;  // bpp <= 8: the colour table
    size_t colorCount = 0;
    size_t stride() const { return (size_t(width) * size_t(bpp) + 31) / 32 * 4; }
    size_t imageSize() const { return stride() * size_t(height); }
};

// Reads the bitmap's pixels (from its top-left corner, layout's size) into
// rows; for bpp <= 8 every pixel becomes the index of the nearest table
// colour. False for a bad layout or a layout larger than the bitmap.
bool readImage(Handle bmp, const ImageLayout& layout, uint8_t* rows);
// Writes rows into the bitmap from its top-left corner (clipped to it).
bool writeImage(Handle bmp, const ImageLayout& layout, const uint8_t* rows);
// A new surface holding an image (colour, or monochrome when asMono and bpp 1).
SurfaceRef surfaceFromImage(const ImageLayout& layout, const uint8_t* rows, bool asMono = false);
// Draws an image into a context, stretched from the source rectangle of the
// image (top-down coordinates) to the destination (logical), by rop.
bool stretchImage(Dc& dc, const Rect& dst, const Rect& src, const ImageLayout& layout, const uint8_t* rows,
                  Rop3 rop = kSrcCopy);

// Icons and cursors: copies of a colour bitmap and a monochrome mask. Drawn,
// the destination is kept where the mask is white and inverted where the
// colour is white there too; elsewhere the colour is shown.
Handle createIcon(Handle color, Handle mask, Point hotSpot, bool cursor);
struct IconInfo {
    SurfaceRef color, mask;
    Point hotSpot;
    bool cursor = false;
};
bool iconInfo(Handle icon, IconInfo& out);
bool drawIcon(Dc& dc, int32_t x, int32_t y, Handle icon);
// The size of a cursor picture.
constexpr int32_t kCursorSize = 32;

}  // namespace os
