// platform/gdipictures: drawing a shared picture (sharedpict.h) into a
// rectangle of any device context: stretched over it, or at its natural size
// scaled from the screen's resolution to the device's, placed by a
// justification (1 right and bottom, 2 centre, anything else left and top)
// and cut where it is larger than the rectangle.
//
// Metafile kinds (3 and 8) are played through the drawing layer's player
// (os/metafile.h) under the mapping their description asks for.
// A picture that cannot be decoded draws nothing and reports nothing.
#pragma once
#include <cstdint>

#include "platform/gdi.h"
#include "platform/gdipixmap.h"

// While set (by the opening of a window instance) pictures never select the
// application palette. Only read here.
extern uint8_t GDIsuppressPictPalette;

// The rectangle is inclusive.
void GDIdrawPicture(os::Dc* dc, const uint8_t* bytes, int32_t length, int16_t jst, const qrect* r, uint8_t keepSize,
                    uint8_t palette);

// Draws a pixmap the way a device-independent picture is drawn on a display:
// stretched over the rectangle (inclusive), or at its size placed by jst.
void GDIdrawPixmapPlaced(os::Dc* dc, HPIXMAP pixmap, const qrect* r, int16_t jst, uint8_t keepSize);

// Where a picture of srcW x srcH screen pixels lands in dst (exclusive) on a
// device of the given resolution: the source area of the picture and the
// destination area, both half-open. Public for the fields that place
// pictures themselves.
struct GDIplacement {
    int32_t srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    int32_t dstX = 0, dstY = 0, dstW = 0, dstH = 0;
};
GDIplacement GDIplacePicture(int32_t srcW, int32_t srcH, const qrect& dstExclusive, int16_t jst, bool keepSize,
                             int32_t deviceDpiX, int32_t deviceDpiY, int32_t screenDpiX, int32_t screenDpiY);
