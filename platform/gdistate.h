// platform/gdistate: the drawing layer's module state and the helpers its
// files share; for platform/ only. One instance per process, filled by the
// first GDI_init and emptied by the last GDI_term; UI thread only, except
// where a file says otherwise (the font cache holds the global lock).
#pragma once
#include <cstdint>
#include <memory>

#include "os/dc.h"
#include "os/objects.h"
#include "os/region.h"
#include "platform/gdi.h"

class RESbundleReader;

struct GDIpatternedPen {
    os::Handle pen = 0;
    uint16_t pattern = 0;
    os::Color colour = 0;  // as the system received it
};

struct GDImodule {
    int startCount = 0;
    int screenDepth = 32;
    bool alpha = false;  // whether alpha blending is offered
    std::unique_ptr<os::Dc> infoDc;
    std::unique_ptr<os::Dc> paletteDc;
    void* appData = nullptr;
    const RESbundleReader* module = nullptr;
    uint32_t frameWindow = 0;
    void (*callback)() = nullptr;
    GDIoptionClickProc optionClickProc = nullptr;
    bool optionClick = false;
    int flushCount = 0;
    bool tahoma = false;
    // The clip of the child paint in progress, in the logical coordinates of
    // its target context; null when none (set by the window layer).
    const os::Region* childClip = nullptr;
};

GDImodule& GDI_state();

// True while option-click mode is on: drawing functions return at once.
inline bool GDI_optionClick() { return GDI_state().optionClick; }

// Little-endian fields of the stored bitmap headers (big-endian ones: core/byteorder.h).
inline uint16_t GDI_getLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t GDI_getLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void GDI_putLE16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void GDI_putLE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = uint8_t(v >> (8 * i));
}

// Inclusive rectangle to os/'s half-open form.
inline os::Rect GDI_exclusive(const qrect& r) { return os::Rect{r.left, r.top, r.right + 1, r.bottom + 1}; }

// A region in logical coordinates of dc turned into device coordinates.
os::Region GDI_toDeviceRgn(const os::Dc& dc, const os::Region& logical);
// Selects a region given in logical coordinates as the clip, cut to the
// child paint's region while one is in progress.
void GDI_selectClipLogical(os::Dc& dc, const os::Region& logical);
// The window layer's part: the child paint in progress (null ends it).
void GDI_setChildPaintClip(const os::Region* logical);

// System colours and metrics of the display (numbers as callers pass them).
os::Color GDI_sysColor(int index);
int32_t GDI_sysMetric(int index);

// Set-up and shut-down of the other files of the layer, in the order GDI_init
// calls them.
void GDI_coloursInit();  // colour table, patterns, stock slots
void GDI_coloursTerm();
void GDI_fontsInit();  // UI face, standard fonts, font cache
void GDI_fontsTerm();
// Releases a font (or anything but a pen or a brush) through the font cache.
void GDI_fontRelease(os::Handle object);

// The pattern bitmap n (0 to 31), for brushes made outside the colour file.
os::Handle GDI_patternBitmap(int n);
