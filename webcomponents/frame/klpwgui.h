// webcomponents/frame/klpwgui: the drawing and window operations a web client component calls,
// each one a call of a slot of the host's drawing or window table.
//
// A component library is a separate binary: it never links the host's drawing layer, nor includes
// its headers. The tables arrive with every call record (ECOsetupCallbacks keeps the last ones);
// an empty slot, or no tables yet, answers the operation's neutral result (0, false, null) and
// draws nothing. The records passed (rectangles, points, font descriptions, borders, paint state)
// are declared here with the host's layout, field by field; the tests compare the two layouts.
// Rectangles are inclusive.
#pragma once

#include <cstdint>

#include "external/compapi.h"

namespace klpw {

struct GDIdc;  // the host's device context, never looked into
using HDC = GDIdc*;
using HWIN = uint32_t;
using HOBJ = uint32_t;  // bitmaps, brushes, pens, fonts
struct GDIoffscreenState;

struct qrect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct qpoint {
    int32_t x = 0, y = 0;
};
// A font description: the face's index in the host's font table, point size, extra spacing,
// character set, pitch and family, a spare byte and the style.
struct qfnt {
    uint16_t number = 0;
    uint8_t size = 0;
    uint8_t extra = 0;
    uint8_t charset = 0;
    uint8_t pitchAndFamily = 0;
    uint8_t reserved = 0;
    uint8_t style = 0;
};
struct qpen {
    int32_t width = 1;
    uint16_t pattern = 0;
    uint32_t colour = 0;
};
struct WNDborderStruct {
    int16_t kind = 0;
    qpen pen;
    uint8_t spare = 0;
    int32_t outer = 0, middle = 0, inner = 0;
    uint32_t fill = 0;
};
struct WNDpaintStruct {
    HDC dc = nullptr;
    uint8_t erase = 0;
    qrect rect;
    uint8_t restore = 0;
    uint8_t incUpdate = 0;
};

// Binds the tables of a call record (kept until the next record).
void GUIbindTables(const EXTCompInfo* info);
ECOslot* GUItable(int which);  // 1 general, 2 drawing, 3 window, 4 value, 5 list, 6 picture
enum { GUIgeneral = 1, GUIdrawing, GUIwindow, GUIvalue, GUIlist, GUIpicture };

// ---- drawing ----
uint32_t GDIgetRealColor(uint32_t colour);
void GDIsetTextColor(HDC dc, uint32_t colour);
void GDIsetBkColor(HDC dc, uint32_t colour);
uint32_t GDIgetTextColor(HDC dc);
HOBJ GDIgetStockBrush(int index);
HOBJ GDIgetStockPen(int index);
HOBJ GDIcreateBrush(uint16_t pattern);
HOBJ GDIcreatePen(int32_t width, uint32_t colour, uint16_t pattern);
void GDIdeleteObject(HOBJ object);
HOBJ GDIselectObject(HDC dc, HOBJ object);
int GDIsetDrawingMode(HDC dc, int mode);
void GDIfillRect(HDC dc, const qrect& r, HOBJ brush);
// Fills with a solid colour: the text colour set to it and the stock brush 4.
void GDIfillColour(HDC dc, const qrect& r, uint32_t colour);
void GDIinvertRect(HDC dc, const qrect& r);
void GDIfillPoly(HDC dc, const qpoint* points, int16_t count);
void GDImoveTo(HDC dc, int32_t x, int32_t y);
void GDIlineTo(HDC dc, int32_t x, int32_t y);
void GDIsetClipRect(HDC dc, const qrect* r);
void GDIgetClipRect(HDC dc, qrect& r);
void GDIexcludeClipRect(HDC dc, const qrect& r);
void GDIintersectClipRect(HDC dc, const qrect& r);
HOBJ GDIcreateBitmap(int32_t width, int32_t height, uint8_t depth);
void GDIdeleteBitmap(HOBJ bitmap);
HOBJ GDIselectBitmap(HDC dc, HOBJ bitmap);
// Mode 0: the source's size at the destination's top left; 1: stretched into the destination.
void GDIcopyBits(HDC from, HDC to, const qrect& src, const qrect& dst, uint8_t stretch);
// A bitmap onto dc, through a mask when one is given (white in the mask keeps what dc has).
void GDIdrawBitmap(HDC dc, HOBJ bitmap, HOBJ mask, const qrect* src, const qrect& dst, uint8_t stretch);
// Fills the mask (a one-bit bitmap) from dc's pixels: white where the pixel has the colour.
void GDImakeMask(HDC from, const qrect& target, HOBJ mask, const qrect& src, uint32_t colour);
uint32_t GDIgetPixel(HDC dc, int32_t x, int32_t y);
void GDIsetPixel(HDC dc, int32_t x, int32_t y, uint32_t colour);
void GDIdrawPicture(HDC dc, const uint8_t* data, int32_t length, int16_t jst, const qrect& r, uint8_t keepSize);
void GDIdrawText(HDC dc, int32_t x, int32_t y, const char* text, uint16_t length, int16_t jst);
int32_t GDItextWidth(HDC dc, const char* text, uint16_t length);
HOBJ GDIcreateFont(const qfnt& font, uint8_t style);
void GDIsetFontName(qfnt& font, const char* name, uint16_t length);
int32_t GDIfontPart(const qfnt& font, uint8_t style, int part);
void GDIdrawHeadingButton(HDC dc, qrect& r, uint32_t face, uint32_t text, uint32_t flags);
void GDIdrawComboButton(HDC dc, const qrect& r, uint32_t flags);
// A memory device context of the screen's kind, and its release.
HDC GDIcreateScreenDC();
void GDIdeleteScreenDC(HDC dc);

// ---- windows ----
intptr_t WNDdefaultProc(HWIN win, uint32_t message, uintptr_t wParam, intptr_t lParam);
void WNDgetClientRect(HWIN win, qrect& r);
void WNDmapWindowRect(HWIN from, HWIN to, qrect& r);
HWIN WNDgetParent(HWIN win);
uint32_t WNDgetWindowLong(HWIN win, int index);
uint32_t WNDsetWindowLong(HWIN win, int index, uint32_t value);
HDC WNDbeginPaint(HWIN win, WNDpaintStruct& ps);
void WNDendPaint(HWIN win, WNDpaintStruct& ps);
HDC WNDstartDraw(HWIN win);
void WNDendDraw(HWIN win, HDC dc);
void WNDpaintBorder(HWIN win, HDC dc, const qrect& r, int16_t kind);
void WNDinvalidateRect(HWIN win, const qrect* r);
void WNDupdateWindow(HWIN win);
void WNDredrawWindow(HWIN win, const qrect* r, uint32_t flags);
void WNDsetCapture(HWIN win, uint32_t which);
void WNDreleaseCapture(uint32_t which);
bool WNDhasCapture(HWIN win, uint32_t which);
intptr_t WNDsendMessage(HWIN win, uint32_t message, uintptr_t wParam, intptr_t lParam);
void WNDdelay(int32_t milliseconds);
bool WNDsetTimer(HWIN win, uint32_t id, uint32_t interval);
bool WNDkillTimer(HWIN win, uint32_t id);
bool WNDdrawThemeBackground(HWIN win, HDC dc, const qrect& r, uint32_t theme);
uint32_t WNDgetThemeState(HWIN win);
void WNDsetCursor(HWIN win, uint32_t cursor);
HWIN WNDcreateWindow(HWIN parent, uint32_t style, uint32_t exStyle, void* procInst, const qrect& r, int16_t border);
void WNDdestroyWindow(HWIN win);
void WNDshowWindow(HWIN win, int show);
void WNDmoveWindow(HWIN win, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint);
void* WNDgetProcInst(HWIN win);

// The layer's tick count in milliseconds (steady).
uint32_t WNDtickCount();

}  // namespace klpw
