// guilib/gdi: the drawing layer's start-up and shut-down, its device contexts, the drawing mode,
// the option-click mode, the stock pattern bitmaps and stock objects.
//
// The layer is usable from the first GDI_init to the GDI_term that brings its start count back
// to 0, on the thread that made the windows; nothing is locked. Palettes are never selected in
// this library (the display is true colour and no palette mode is set), so the palette handles
// of the screen contexts pass through unchanged. While the option-click flag is on, the shape
// operations draw nothing and text is handed to the option-click procedure instead.
#pragma once

#include <cstdint>

#include "guilib/library.h"
#include "os/dc.h"
#include "os/objects.h"

namespace klpw {

// A binary raster operation, 1 to 16 (13 copies the pen).
using qdmd = int;

using GDIoptionClickProc = void (*)(os::Dc* dc, std::int32_t x, std::int32_t y, const qchar* text,
                                    std::int32_t count);
// The picture callback: the pictures of styled text go to it, with the rectangle to draw into (it
// may widen it), two mode values and whether to draw.
using GDIpictureCallback = void (*)(os::Dc* dc, std::uint32_t picture, qrect* r, int modeA, int modeB, bool draw);

inline constexpr int GDIpatternCount = 32;
inline constexpr int GDIstockCount = 10;

// appData is kept and never read; module holds the library's resources; screenWindow is the
// window whose client area counts as the screen.
void GDI_init(void* appData, GUImodule module, GUIwindow screenWindow, GDIpictureCallback callback);
void GDI_term();
// Whether the system is of window version 4 or later (it always is here).
bool GDIisVersion4();

os::Dc* GDIgetTempDC();
// The memory context the layer measures resolution with (null before start-up).
os::Dc* GDI_memoryDc();
// A new memory context like the layer's own; oldPalette is left as it is (no palette mode).
void GDIcreateScreenDC(os::Dc*& dc, os::Handle& oldPalette);
void GDIdeleteScreenDC(os::Dc* dc, os::Handle oldPalette);
qdmd GDIsetDrawingMode(os::Dc* dc, qdmd mode);
// True counts the flush requests down, false up; nothing reads the count.
void GDIsetFlush(bool on);

os::Handle GDIgetStockBrush(int index);
os::Handle GDIgetStockPen(int index);
// The 8 x 8 monochrome bitmap of pattern n (0 to 31); 0 outside that range or before start-up.
os::Handle GDIpatternBitmap(int n);

void GDIsetOptionClick(GDIoptionClickProc proc, bool on);
void GDIgetOptionClick(GDIoptionClickProc& proc, bool& on);
bool GDIisOptionClick();
// Procedures made for the system are the procedures themselves here; disposing of one does nothing.
GDIoptionClickProc GDImakeOptionClickProc(GDIoptionClickProc proc, void* data);
void GDIdisposeOptionClickProc(GDIoptionClickProc proc);

// What the drawing layer holds between its first start and its last end (for tests and the other
// drawing Parts of the library).
struct GDIlayerState {
    std::int32_t startCount = 0;
    void* appData = nullptr;
    GUImodule module = nullptr;
    GUIwindow screenWindow = 0;
    GDIpictureCallback pictureCallback = nullptr;
    int screenDepth = 0;
    bool version4 = false;
    bool alphaBlend = false;  // alpha blending is offered at 16 bits per pixel and more
    std::int32_t flushCount = 0;
    GDIoptionClickProc optionClickProc = nullptr;
    bool optionClick = false;
    os::Handle patterns[GDIpatternCount] = {};
    os::Handle stock[GDIstockCount] = {};
};
const GDIlayerState& GDIlayer();

}  // namespace klpw
