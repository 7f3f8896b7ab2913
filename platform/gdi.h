// platform/gdi: the drawing layer's ground. Every window, field, menu and
// report draws through the GDI functions and never through os/ itself. This
// header holds the shared geometry types, the layer's start-up and shut-down,
// device contexts, the drawing mode, clipping, regions and the option-click
// hook; colours and shapes, fonts and bitmaps have headers of their own.
//
// Invariants:
// - A qrect is inclusive: right and bottom are the last column and row in it,
//   so a rectangle of width w at x has right = x + w - 1. Where a qrect goes
//   down to os/ (half-open rectangles) right and bottom gain 1.
// - Clip and region functions take the coordinates drawing takes: a clip set
//   at (x, y) covers what drawing at (x, y) paints, whatever the context's
//   viewport origin or mapping, and during a child paint of the window layer
//   every clip selected is cut to the child's visible part.
// - A device context is an os::Dc; pens, brushes, fonts and bitmaps are os
//   handles. The layer is usable between the first GDI_init and the matching
//   last GDI_term, on the UI thread (the font cache and the TS measuring
//   functions excepted).
// - While the option-click flag is on, drawing functions draw nothing and
//   GDIdrawText hands its text to the option-click hook instead.
#pragma once
#include <cstdint>

#include "os/dc.h"
#include "os/objects.h"
#include "os/region.h"

class RESbundleReader;

struct qrect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct qpoint {
    int32_t x = 0, y = 0;
};

// A region held by pointer: the region itself (null when there is none).
// Made by the three constructors below or by the GDIcreate...Rgn functions
// (which allocate the holder zero-filled); a region the system cannot make is
// fatal error 1109. The holder owns its region.
struct qrgn {
    os::Region* rgn = nullptr;

    qrgn();                                                                                  // empty region
    qrgn(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t ew, int32_t eh);  // rounded rectangle
    qrgn(const qpoint* points, int16_t count);  // polygon, alternate filling
    ~qrgn();
    qrgn(const qrgn&) = delete;
    qrgn& operator=(const qrgn&) = delete;
};
using qrgnObj = qrgn;

// The drawing mode: a binary raster operation, 1 to 16 (1 black, 6 invert,
// 7 exclusive-or pen, 10 not exclusive-or pen, 13 copy pen, 16 white).
using qdmd = int;

using GDIoptionClickProc = void (*)(os::Dc* dc, int32_t x, int32_t y, const char* text, uint16_t length);

// ---- set-up ----------------------------------------------------------------

// Starts the layer; only the first of nested calls does work. The module's
// resource bundle holds the program's icons (GDIdrawIcon); the other three
// arguments are kept for the caller and never read here.
void GDI_init(void* appData, const RESbundleReader* module, uint32_t frameWindow, void (*callback)());
// Ends one nesting; the last one frees everything. Nothing when not started.
void GDI_term();

void GDIsetOptionClick(GDIoptionClickProc proc, uint8_t on);
void GDIgetOptionClick(GDIoptionClickProc& proc, uint8_t& on);
bool GDIisOptionClick();

// Drawing is never deferred: the flush count is kept and nothing reads it.
void GDIsetFlush(uint8_t on);
void GDIflushDC(os::Dc* dc);

// Layer facts other modules read.
bool GDIisNewLook();       // always: this layer is built for the new look only
int GDIscreenDepth();      // bits per pixel of the screen
os::Dc* GDIinfoContext();  // the memory context fonts are measured in (UI thread)

// ---- device contexts ---------------------------------------------------------

// A new memory context like the info context. The screen is true colour, so
// no palette is selected and oldPalette is left as it was.
void GDIcreateScreenDC(os::Dc*& dc, os::Handle& oldPalette);
void GDIdeleteScreenDC(os::Dc* dc, os::Handle oldPalette);
// Sets the drawing mode; answers the previous one.
qdmd GDIsetDrawingMode(os::Dc* dc, qdmd mode);
// Pixels per inch of the device in the context's logical units (so a scaling
// mapping mode counts); origins play no part.
void GDIgetDeviceDPI(os::Dc* dc, int32_t& horizontal, int32_t& vertical);
void GDIsetDeviceDPI(os::Dc* dc, int32_t horizontal, int32_t vertical);  // no effect

// ---- clipping ------------------------------------------------------------------

void GDIsetClipRect(os::Dc* dc, const qrect* r);
void GDIexcludeClipRect(os::Dc* dc, const qrect* r);
void GDIintersectClipRect(os::Dc* dc, const qrect* r);
// The new clip is the bounding box of the current clip joined with r.
void GDIunionClipRect(os::Dc* dc, const qrect* r);
// The bounding box of the current clip; right and bottom one past the last pixel.
void GDIgetClipRect(os::Dc* dc, qrect* r);
// A null region (or a holder without one) removes the clip.
void GDIsetClipRgn(os::Dc* dc, const qrgn* rgn);
// Sets rgn to the bounding box of the current clip (a box, not the shape).
void GDIgetClipRgn(os::Dc* dc, qrgn* rgn);
// Combine the region with the bounding box of the current clip: box minus
// region, region joined with box, region intersected with box.
void GDIexcludeClipRgn(os::Dc* dc, const qrgn* rgn);
void GDIunionClipRgn(os::Dc* dc, const qrgn* rgn);
void GDIintersectClipRgn(os::Dc* dc, const qrgn* rgn);

// ---- regions -------------------------------------------------------------------

qrgn* GDIcreatePolyRgn(const qpoint* points, int16_t count);
// Coordinates as given: right and bottom are not inclusive here.
qrgn* GDIcreateRoundRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t ew, int32_t eh);
void GDIdeleteRgn(qrgn* rgn);  // null is accepted
void GDIsetPolyRgn(qrgn* rgn, const qpoint* points, int16_t count);
// Answers the holder's new region.
os::Region* GDIsetRoundRectRgn(qrgn* rgn, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t ew,
                               int32_t eh);
bool GDIrectInRegion(const qrgn* rgn, const qrect* r);
void GDIframeRgn(os::Dc* dc, const qrgn* rgn, os::Handle brush);
void GDIfillRgn(os::Dc* dc, const qrgn* rgn, os::Handle brush);
void GDIhiliteRgn(os::Dc* dc, const qrgn* rgn);

// ---- numbers ---------------------------------------------------------------------

// Rounds half away from zero to the given decimal places; -1 rounds to a whole number.
double GDIroundReal(double value, int16_t places);
