// guilib/offscreen: painting through an off-screen buffer, moving drag images over the screen,
// and effects on pictures (grey, highlighted, recoloured, more transparent copies).
//
// An off-screen paint draws into a bitmap that reaches its target in one copy when the paint
// ends (or when it is begun again with its own record, which flushes what was painted so far).
// One screen-sized bitmap is made on first need and kept until the drawing layer ends; it serves
// one paint at a time, and a paint that begins while it is in use gets a bitmap of its own.
// Rectangles are inclusive. UI thread only.
#pragma once

#include <cstdint>

#include "guilib/pixmaps.h"
#include "guilib/regions.h"
#include "os/dc.h"
#include "os/objects.h"

namespace klpw {

// The paint's record, owned by the paint from its begin to its end.
struct GDIoffscreenPaint {
    qrgn* region = nullptr;
    os::Dc* target = nullptr;
    os::Dc* offscreen = nullptr;
    os::Handle oldPalette = 0;
    os::Handle oldBitmap = 0, bitmap = 0;
    bool shared = false;
    qrect update;          // in target coordinates
    qrect updateInBitmap;  // the same, in the bitmap's
    qrect area;            // the paint area, in target coordinates
};

// A mask argument of this value draws the image through its own alpha channel.
inline constexpr std::uintptr_t GDIdragAlpha = 2;

// Cuts the update rectangle to the area; null (nothing changed) when they do not meet. Otherwise
// dc becomes the off-screen context and area and update are moved to the area's origin. A record
// of an earlier begin continues that paint: what it painted reaches the target first.
GDIoffscreenPaint* GDIoffscreenPaintBegin(GDIoffscreenPaint* record, os::Dc*& dc, qrect& area, qrect& update);
// The same with the three given by pointer (each may be null: then null is answered).
GDIoffscreenPaint* GDIoffscreenPaintBeginOS9(GDIoffscreenPaint* record, os::Dc** dc, qrect* area, qrect* update);
// Copies the update rectangle to the target and frees the paint; null does nothing.
void GDIoffscreenPaintEnd(GDIoffscreenPaint* record);
// The area of the paint in progress (target coordinates), null when none.
const qrect* GDI_currentPaintArea();
// Whether the shared screen-sized bitmap is made, and whether a paint uses it.
bool GDI_sharedOffscreenMade();
bool GDI_sharedOffscreenInUse();
// The drawing layer's end: the shared bitmap is deleted.
void GDI_offscreenTerm();

// No system picture format is converted here: false.
bool GDIconvToSysPict(const void* bytes, std::int32_t length, std::int32_t* outLength);

// Drag images on the screen. The screen here is the display's composed picture: it is read as the
// screen shows it, and what is drawn on it shows in no window.
void GDIdragBitmapFromScreen(os::Handle bitmap, const qrect* screen);
void GDIdragBitmapToScreen(os::Handle image, std::uintptr_t mask, const qrect* screen);
void GDIdragBitmapMove(os::Handle image, std::uintptr_t mask, os::Handle saved, const qrect* from, const qrect* to);
// The same on a given context standing for the screen.
void GDI_dragBitmapFrom(os::Dc* screen, os::Handle bitmap, const qrect* r);
void GDI_dragBitmapTo(os::Dc* screen, os::Handle image, std::uintptr_t mask, const qrect* r);
void GDI_dragBitmapMove(os::Dc* screen, os::Handle image, std::uintptr_t mask, os::Handle saved, const qrect* from,
                        const qrect* to);

// Picture effects; each answers a new bitmap (0 on failure), the caller deletes it.
// Turns a 24- or 32-bit pixmap grey in place (alpha kept).
os::Handle GDImakeGrayScale(HPIXMAP pixmap);
// Blends every pixel toward the colour by level / 256 (in 32 bits only pixels with alpha).
os::Handle GDImakeHilited(HPIXMAP pixmap, std::uint8_t level, std::uint32_t colour);
// Pixels of find become put, the others other (0x80000031 leaves them); without bits24 the
// result has alpha: found pixels foundAlpha, the others otherAlpha.
os::Handle GDIreplaceColors(os::Handle bitmap, std::uint32_t find, std::uint32_t put, std::uint8_t foundAlpha,
                            std::uint8_t otherAlpha, bool bits24, std::uint32_t other);
// A 32-bit copy in which every non-zero alpha becomes (255 - level) x alpha / 256.
os::Handle GDIsetAlphaLevel(os::Handle bitmap, std::uint8_t level);

// zlib's inflation of a whole stream; destinationLength in: room, out: the bytes written.
bool GDIuncompress(std::uint8_t* destination, std::uint32_t* destinationLength, const std::uint8_t* source,
                   std::uint32_t sourceLength);

}  // namespace klpw
