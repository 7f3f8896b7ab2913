// platform/gdicolours: colours, the 32 fill patterns and their brushes, pens
// and their pattern styles, the stock slots, object deletion, and the line,
// rectangle, ellipse, polygon and pixel operations of the drawing layer.
//
// Colour values are 32-bit. High bit clear: an RGB colour (red in the low
// byte), handed down with the palette-relative bit (bit 25) set. High bit set:
// entry n (low 16 bits; above 56 taken as 30) of the colour table: 0 to 26 the
// system colours, 27 to 29 black, 30 to 56 named and 3-D colours.
//
// Patterns are 8 x 8: a 1 bit paints the context's text colour, a 0 bit its
// background colour. Shapes take inclusive rectangles and paint exactly
// their pixels; every drawing function does nothing in option-click mode.
#pragma once
#include <cstdint>

#include "platform/gdi.h"

// The pen description: width in device units, style (pattern) and colour.
struct qpen {
    int32_t width = 1;
    uint16_t pattern = 0;
    uint32_t colour = 0;
};

// Colour value of colour-table entry n.
constexpr uint32_t GDIcolourNumber(uint16_t n) { return 0x80000000u | n; }

// ---- colours ----

void GDIupdateColorTable();
uint32_t GDIgetRealColor(uint32_t colour);
void GDIsetBkColor(os::Dc* dc, uint32_t colour);
void GDIsetTextColor(os::Dc* dc, uint32_t colour);
uint32_t GDIgetBkColor(os::Dc* dc);
uint32_t GDIgetTextColor(os::Dc* dc);
uint32_t GDIgetPixel(os::Dc* dc, int32_t x, int32_t y);
void GDIsetPixel(os::Dc* dc, int32_t x, int32_t y, uint32_t colour);
// Fills a rectangle (right and bottom exclusive) with a colour value; an empty one is left alone.
void GDIfillColour(os::Dc& dc, const os::Rect& r, uint32_t colour);
// Fills, with the current brush, the area of that colour around the point.
void GDIfloodFill(os::Dc* dc, int32_t x, int32_t y, uint32_t colour);

// The colour table that a colour choice starts from: its count, 255, and 256 RGB slots of which
// the first fifteen hold the named colours (navy, green, teal, maroon, purple, olive, grey,
// silver, blue, lime, aqua, red, fuchsia, yellow, white) and the rest 0.
inline constexpr uint16_t GDIcolourTableCount = 255;
inline constexpr int GDIcolourTableSlots = 256;
struct GDIcolourTable {
    uint16_t count = 0;
    uint32_t colours[GDIcolourTableSlots] = {};
};
void GDIdefaultColourTable(GDIcolourTable& out);

// ---- brushes and pens ----

os::Handle GDIcreateBrush(uint16_t pattern);
// Slot 0..9; null for other numbers and for the empty slots 5, 8 and 9.
os::Handle GDIgetStockBrush(int slot);
os::Handle GDIgetStockPen(int slot);
// Styles: 15 no pen, 16 solid light grey, 19 dotted width 1, 18 and 20 to 26
// patterned (lines and frames show the pattern), any other solid.
os::Handle GDIcreatePen(const qpen* pen);
os::Handle GDIcreatePenStyle(int32_t width, uint32_t colour, uint16_t pattern);
os::Handle GDIselectObject(os::Dc* dc, os::Handle object);
// Pens and brushes are deleted; anything else goes back to the font cache
// (which deletes what it does not know). Null does nothing.
void GDIdeleteObject(os::Handle object);

// ---- shapes ----

// A line from the current position to (x, y), both ends painted.
void GDIlineTo(os::Dc* dc, int32_t x, int32_t y);
void GDIframeRect(os::Dc* dc, const qrect* r);
void GDIframeRoundRect(os::Dc* dc, const qrect* r, int32_t ew, int32_t eh);
void GDIframeEllipse(os::Dc* dc, const qrect* r);
void GDIfillRect(os::Dc* dc, const qrect* r, os::Handle brush);
// As GDIfillRect, but a pattern brush on a scaled printer or preview
// context keeps its screen pixel size.
void GDIfillRectEx(os::Dc* dc, const qrect* r, os::Handle brush);
void GDIfillRoundRect(os::Dc* dc, const qrect* r, int32_t ew, int32_t eh, os::Handle brush);
void GDIfillEllipse(os::Dc* dc, const qrect* r, os::Handle brush);
void GDIframePoly(os::Dc* dc, const qpoint* points, int16_t count);
void GDIfillPoly(os::Dc* dc, const qpoint* points, int16_t count);
void GDIinvertRect(os::Dc* dc, const qrect* r);
// The dotted focus frame, drawn by inversion: a second call removes it.
void GDIdrawFocusRect(os::Dc* dc, const qrect* r);
// Fills in the highlight colour (system colour 13).
void GDIhiliteRect(os::Dc* dc, const qrect* r);
