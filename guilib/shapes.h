// guilib/shapes: lines, frames and fills, colours and pixels of a device context, the screen
// area, scaling by resolution, placing a picture in a rectangle and rounding real numbers.
//
// Nothing is drawn in option-click mode (GDIinvertRgn excepted). Frames are drawn inside their
// rectangle with the selected pen; a width-1 pen of a patterned kind draws its dots instead of a
// solid line. Colours given to the setters may be system colour codes (0x80000000 + index).
#pragma once

#include <cstdint>

#include "guilib/fonts.h"
#include "guilib/regions.h"
#include "os/objects.h"

namespace klpw {

void GDIinvertRgn(os::Dc* dc, const qrgn* rgn);
void GDIhiliteRgn(os::Dc* dc, const qrgn* rgn);
void GDIframeRgn(os::Dc* dc, const qrgn* rgn, os::Handle brush);
void GDIfillRgn(os::Dc* dc, const qrgn* rgn, os::Handle brush);

void GDIlineTo(os::Dc* dc, std::int32_t x, std::int32_t y);
void GDIframeRect(os::Dc* dc, const qrect* r);
void GDIframeRoundRect(os::Dc* dc, const qrect* r, std::int32_t cornerWidth, std::int32_t cornerHeight);
void GDIframeEllipse(os::Dc* dc, const qrect* r);
void GDIfillRect(os::Dc* dc, const qrect* r, os::Handle brush);
void GDIfillRectEx(os::Dc* dc, const qrect* r, os::Handle brush);
void GDIfillRoundRect(os::Dc* dc, const qrect* r, std::int32_t cornerWidth, std::int32_t cornerHeight,
                      os::Handle brush);
void GDIfillEllipse(os::Dc* dc, const qrect* r, os::Handle brush);
void GDIinvertRect(os::Dc* dc, const qrect* r);
void GDIhiliteRect(os::Dc* dc, const qrect* r);
void GDIdrawFocusRect(os::Dc* dc, const qrect* r);
void GDIsetPixel(os::Dc* dc, std::int32_t x, std::int32_t y, std::uint32_t colour);
std::uint32_t GDIgetPixel(os::Dc* dc, std::int32_t x, std::int32_t y);
void GDIfloodFill(os::Dc* dc, std::int32_t x, std::int32_t y, std::uint32_t colour);

// The setters answer the previous colour; the getters answer the context's colours unmapped.
std::uint32_t GDIsetBkColor(os::Dc* dc, std::uint32_t colour);
std::uint32_t GDIsetTextColor(os::Dc* dc, std::uint32_t colour);
std::uint32_t GDIgetBkColor(os::Dc* dc);
std::uint32_t GDIgetTextColor(os::Dc* dc);

// Flags of the screen area: 1 top, 2 bottom, 4 left, 8 right move the edge in by the restriction;
// 0x40 without 0x80 asks for the whole desktop instead of the screen window.
enum eGDIscreenFlags : std::uint32_t {
    eGDIscreenTop = 1,
    eGDIscreenBottom = 2,
    eGDIscreenLeft = 4,
    eGDIscreenRight = 8,
    eGDIscreenDesktop = 0x40,
    eGDIscreenWindow = 0x80,
};
void GDIgetScreenRect(std::uint32_t flags, qrect* r);
bool GDIptInScreen(std::uint32_t flags, qpoint p);
// Index 1 top, 2 bottom, 3 left, 4 right; the setter answers the previous value, 0 for another index.
std::int32_t GDIrestrictScreenRect(int index, std::int32_t value);
std::int32_t GDIgetScreenRestriction(int index);
void GDIgetScreenResolution(std::int32_t& x, std::int32_t& y);
void GDIgetBitmapBounds(os::Handle bitmap, qrect* r);

// A scale with bit 14 set scales by the display's resolution against the rest of its bits
// (13 and 14 cleared): a positive scale by resolution / rest, a negative one by rest / resolution.
std::int32_t GDIscale(std::int32_t value, std::int16_t scale);
void GDIscaleFont(qfnt* font, std::int16_t scale);
void GDIscaleRect(qrect* r, std::int16_t scale);
// Alignment bits 0-3: 1 centre, 2 right; bits 4-7: 1 centre, 2 bottom.
bool GDIalignPicture(qrect* dst, const qrect* picture, std::int16_t alignment, bool scale, bool keepAspect,
                     bool noHorizontal, bool noVertical);

void GDInormReal(double& value, std::int16_t scaleA, std::int16_t scaleB);
// Half away from zero to places decimal places; -1 rounds to a whole number.
double GDIroundReal(double value, std::int16_t places);

}  // namespace klpw
