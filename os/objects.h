// os/objects: the drawing objects a device context selects (pens, brushes,
// fonts, bitmaps, palettes) and icons and cursors, named by handles. A handle
// is a small number, 0 meaning none; a deleted handle is never reused soon
// (a serial in its top bits), so a stale one is refused, never followed.
// Deleting an object selected into a context takes its handle away at once;
// the object itself lives on until the context lets go of it. Stock objects
// (numbered as callers pass them) exist for the whole run and ignore deletion.
// All functions here may be called from any thread.
#pragma once
#include <cstdint>
#include <vector>

#include "os/color.h"
#include "os/region.h"

namespace os {

using Handle = uint32_t;

enum ObjectKind : int {
    ObjNone = 0,
    ObjPen = 1,
    ObjBrush = 2,
    ObjPalette = 5,
    ObjFont = 6,
    ObjBitmap = 7,
    ObjIcon = 20,
    ObjCursor = 21,
};

enum PenStyle : int {
    PenSolid = 0,
    PenDash = 1,
    PenDot = 2,
    PenDashDot = 3,
    PenDashDotDot = 4,
    PenNull = 5,
    PenInsideFrame = 6,
    PenAlternate = 8,  // alternate: every other pixel on, width 1
};

enum BrushStyle : int { BrushSolid = 0, BrushNull = 1, BrushHatched = 2, BrushPattern = 3 };

enum HatchStyle : int {
    HatchHorizontal = 0,
    HatchVertical = 1,
    HatchForwardDiagonal = 2,
    HatchBackwardDiagonal = 3,
    HatchCross = 4,
    HatchDiagonalCross = 5,
};

enum StockObject : int {
    StockWhiteBrush = 0,
    StockLightGrayBrush = 1,
    StockGrayBrush = 2,
    StockDarkGrayBrush = 3,
    StockBlackBrush = 4,
    StockNullBrush = 5,
    StockWhitePen = 6,
    StockBlackPen = 7,
    StockNullPen = 8,
    StockOemFixedFont = 10,
    StockAnsiFixedFont = 11,
    StockAnsiVarFont = 12,
    StockSystemFont = 13,
    StockDeviceDefaultFont = 14,
    StockDefaultPalette = 15,
    StockSystemFixedFont = 16,
    StockDefaultGuiFont = 17,
};

struct PenInfo {
    int style = PenSolid;
    int32_t width = 1;  // logical units; 0 counts as 1 pixel
    Color color = 0;
};

struct BrushInfo {
    int style = BrushSolid;
    Color color = 0;     // solid and hatched brushes
    int hatch = 0;       // hatched brushes
    Handle pattern = 0;  // pattern brushes: 0 (the brush keeps its own copy of the bitmap)
};

// 0 when the handle is none, stale or deleted.
ObjectKind objectKind(Handle h);
// Deletes an object; false for a stale handle. Stock objects stay (true).
bool deleteObject(Handle h);
Handle stockObject(int n);  // 0 for numbers without a stock object

Handle createPen(int style, int32_t width, Color c);
bool penInfo(Handle pen, PenInfo& out);

Handle createSolidBrush(Color c);
Handle createHatchBrush(int hatch, Color c);
// A brush tiled with a copy of the bitmap. A monochrome bitmap paints its
// black (0) pixels in the context's text colour and its white (1) pixels in
// the background colour; a colour bitmap paints its own pixels.
Handle createPatternBrush(Handle bitmap);
// The same from 8 rows of 8 bits, high bit leftmost, 1 bits white.
Handle createPatternBrush8x8(const uint8_t rows[8]);
bool brushInfo(Handle brush, BrushInfo& out);

// Palettes: lists of colours (0x00BBGGRR with entry flags in the top byte).
// True-colour surfaces ignore them; they are kept for the colour lookups of callers.
Handle createPalette(const std::vector<Color>& entries);
size_t paletteSize(Handle pal);
size_t setPaletteEntries(Handle pal, size_t first, const Color* entries, size_t n);
size_t getPaletteEntries(Handle pal, size_t first, Color* entries, size_t n);
// Index of the entry nearest to c (least squared distance; first wins ties).
size_t nearestPaletteIndex(Handle pal, Color c);

}  // namespace os
