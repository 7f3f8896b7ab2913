// platform/wndborder: the border a layer window draws in its non-client area, from the border
// settings in its record (WNDborderStruct, wnd.h), and the scroll ranges and positions the
// layer keeps.
//
// Thickness per kind: 0 and 35 none; 1 the pen width; 2, 3, 34, 6, 7, 11 two pixels; 4 and 5
// outer + middle + inner; 8, 36, 37 the pen width plus the shadow at the right and the bottom;
// 9 and 10 one pixel; 255 as the object answers WNDmBorderInset; themed kinds (12, 32, 33, 38)
// two, since visual styles are not available; any other kind two.
#pragma once
#include <cstdint>

#include "os/message.h"
#include "platform/gdi.h"
#include "platform/wnd.h"

// The border's thickness at the left, top, right and bottom.
struct WNDborderInsets {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
WNDborderInsets WNDborderThickness(os::Win win, const WNDborderStruct& border);

void WNDgetBorderSpec(os::Win win, WNDborderStruct* out);
// Asks the object (WNDmBorderChanging): any answer other than 1 is returned and the border kept.
// Otherwise the border is stored, the frame recalculated, and the object's answer to
// WNDmBorderChanged returned.
intptr_t WNDsetBorderSpec(os::Win win, const WNDborderStruct* border, uint8_t redraw);
// Paints a border on a rectangle (right and bottom inclusive) in the window's colours.
void WNDpaintBorder(os::Win win, os::Dc* dc, const qrect* r, const WNDborderStruct* border);
void WNDadjustBorderRect(os::Win win, qrect* r, const WNDborderStruct* border, uint8_t grow);
void WNDinsetBorderRect(os::Win win, qrect* r, const WNDborderStruct* border);
void WNDinflateBorderRect(os::Win win, qrect* r, const WNDborderStruct* border);

// The layer's share of the non-client size message (before the default) and of the non-client
// paint (after it).
intptr_t WND_borderCalcSize(os::Win win, uintptr_t wp, intptr_t lp);
void WND_borderPaint(os::Win win);

// Bar 0 horizontal, 1 vertical. A position beyond the new range is first brought in with a
// thumb-position scroll message (code 4) to the window.
void WNDsetScrollRange(os::Win win, int16_t bar, int32_t minimum, int32_t maximum, int32_t page, uint8_t redraw);
void WNDsetScrollPos(os::Win win, int16_t bar, int32_t position, uint8_t redraw);
void WNDgetScrollRange(os::Win win, int16_t bar, int32_t* minimum, int32_t* maximum, int32_t* page);
void WNDgetScrollPos(os::Win win, int16_t bar, int32_t* position);
