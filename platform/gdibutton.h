// platform/gdibutton: button faces, list headings, drop-down and spin buttons, the popup list
// frame and the toolbar's overflow chevron, drawn by hand in the 3-D colours. Each first offers
// the job to the theme (WNDdrawThemeControl), which draws nothing on this system, so the plain
// faces are what shows. Rectangles are inclusive; the push button, heading and popup functions
// leave the content area in their rectangle argument.
#pragma once
#include <cstdint>

#include "platform/gdi.h"

// Button flags.
inline constexpr uint32_t GDIbuttonPressed = 0x1, GDIbuttonDefault = 0x2, GDIbuttonNoArrow = 0x4,
                          GDIbuttonFlat = 0x8, GDIbuttonDisabled = 0x10, GDIbuttonArrowMask = 0x300,
                          GDIbuttonArrowUp = 0x100, GDIbuttonArrowLeft = 0x200, GDIbuttonArrowRight = 0x300,
                          GDIbuttonSmallArrow = 0x1000, GDIbuttonHot = 0x2000, GDIbuttonNoTheme = 0x4000;
// The face colour that asks for the 3-D face.
inline constexpr uint32_t GDIface3d = 0x80000031;

void GDIdrawSystemPushButton(os::Dc* dc, qrect* r, uint32_t face, uint16_t pattern, uint32_t text, uint32_t back,
                             uint32_t unused, uint32_t flags);
void GDIdraw3dPushButton(os::Dc* dc, qrect* r, uint32_t face, uint32_t text, uint32_t flags);
void GDIdrawSystem3dPushButton(os::Dc* dc, qrect* r, uint32_t face, uint32_t text, uint32_t flags);
void GDIdrawHeadingButton(os::Dc* dc, qrect* r, uint32_t face, uint32_t text, uint32_t flags);
void GDIdrawComboButton(os::Dc* dc, const qrect* r, uint32_t flags);
void GDIdrawSystemPopup(os::Dc* dc, qrect* r, uint32_t unused, uint32_t flags);
// Types 1 to 3 move the edges by 5, types 4 and 5 by 2; others leave the rectangle alone.
void GDIinsetButtonRect(qrect* r, int16_t type);
void GDIinflateButtonRect(qrect* r, int16_t type);
void GDIdrawChevron(os::Dc* dc, qrect* r, uint32_t flags);
