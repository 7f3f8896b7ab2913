// platform/gdibitmaps: bitmaps and their monochrome masks, transparent,
// stretched, highlighted, chiselled and alpha-blended drawing of them, the
// program's icons and mouse cursors.
//
// A bitmap is an os bitmap handle. A mask is a monochrome bitmap whose black
// (0) pixels belong to the picture and whose white (1) pixels are
// transparent. Rectangles are inclusive; a null source means the whole
// bitmap. With the stretch flag 0 a picture is drawn at its own size at the
// destination's top-left corner and the destination rectangle is rewritten
// to the area drawn; otherwise it is stretched to fill the destination.
// Alpha bitmaps hold straight (not premultiplied) alpha in the fourth byte.
// An icon resource (RESBicon in the module bundle given to GDI_init) is a PNG
// image; its pixels of alpha below 128 are transparent.
// Every drawing function draws nothing in option-click mode.
#pragma once
#include <cstdint>

#include "platform/gdi.h"

// ---- creation and deletion ----

// Depth 1: monochrome; 32: 32 bits with alpha; any other: like dc (or the
// screen without one). Null when refused.
os::Handle GDIcreateBitmap(int32_t width, int32_t height, uint8_t depth, os::Dc* dc);
os::Handle GDIcreateBitmapEx(int32_t width, int32_t height, uint8_t depth, os::Dc* dc);
void GDIdeleteBitmap(os::Handle bitmap);
void GDIdeleteBitmapMask(os::Handle mask);
// mask when it is not null; else a new monochrome bitmap one pixel wider and
// taller than r (or the bitmap), its content to be drawn by GDImakeMask.
os::Handle GDIcreateBitmapMask(os::Handle bitmap, os::Handle mask, const qrect* r, uint8_t flag);
os::Handle GDIcreateBitmapChisel(os::Handle bitmap, os::Handle mask, const qrect* r);
// Removes the clip region and selects the bitmap; answers the previous one.
os::Handle GDIselectBitmap(os::Dc* dc, os::Handle bitmap);
bool GDIhasAlphaSupport();

// ---- drawing ----

// White mask pixels keep the destination, black ones show the bitmap.
void GDIdrawBitmap(os::Dc* dc, os::Handle bitmap, os::Handle mask, const qrect* src, qrect* dst, uint8_t stretch);
// Blends by each pixel's alpha; true when the bitmap was blended.
bool GDIdrawAlphaBitmap(os::Dc* dc, os::Handle bitmap, const qrect* src, qrect* dst, uint8_t stretch);
// Copies pixels; monochrome sources copy as black on white.
void GDIcopyBits(os::Dc* from, os::Dc* to, const qrect* src, qrect* dst, uint8_t stretch);
// The highlight colour laid as a checkerboard over the mask's picture (or the whole area).
void GDIhiliteBitmap(os::Dc* dc, os::Handle mask, const qrect* src, qrect* dst, uint32_t colour, uint8_t stretch);
// The mask's picture engraved: button highlight one pixel down and right,
// button shadow in place. Without stretching the destination is rewritten
// one pixel larger, covering the offset copy.
void GDIdrawBitmapChisel(os::Dc* dc, os::Handle mask, const qrect* src, qrect* dst, uint8_t stretch);
// Draws icon n of the program at the rectangle's top-left corner; always true.
bool GDIdrawIcon(os::Dc* dc, uint16_t icon, const qrect* r, uint8_t unused, uint8_t draw);

// ---- masks and cursors ----

// Pixels of the transparent colour in the source area become white in the
// mask, all others black. The source context keeps the colour as its background.
void GDImakeMask(os::Dc* from, const qrect* target, os::Handle mask, const qrect* src, uint32_t transparent);
// A new mask of width x height from the context's current bitmap.
os::Handle GDImaskFromBitmap(os::Dc* dc, int32_t width, int32_t height, uint32_t transparent);
// A cursor of the system cursor size: the picture where the mask is black.
os::Handle GDIcreateCursor(const qpoint* hotSpot, os::Handle picture, os::Handle mask);
void GDIdeleteCursor(os::Handle cursor);
