// platform/gdi: module state, start-up and shut-down, device contexts, the
// drawing mode, the option-click hook and rounding.
#include "platform/gdi.h"

#include <cmath>

#include "platform/colpalette.h"
#include "platform/gdistate.h"

// Keeps the layer's shared state in one function-local static that the GDI functions reach through
// this accessor. Start-up is counted, so nested starts share one set of contexts, colours and
// fonts until the last matching end releases them. The other functions read or set single fields
// of that record, work on a device context alone, or do plain arithmetic.
GDImodule& GDI_state()
{
    static GDImodule state;
    return state;
}

void GDI_init(void* appData, const RESbundleReader* module, uint32_t frameWindow, void (*callback)())
{
    GDImodule& m = GDI_state();
    // The first call sees 0 and goes on; a nested call sees 1 or more and leaves, its arguments
    // unused.
    if (m.startCount++ > 0)
        return;
    // The screen is true colour, and alpha blending is part of os/.
    m.screenDepth = 32;
    m.alpha = m.screenDepth >= 16;
    m.infoDc = os::Dc::memory();
    m.paletteDc = os::Dc::memory();
    m.appData = appData;
    m.module = module;
    m.frameWindow = frameWindow;
    m.callback = callback;
    COLinitPalette();
    GDI_coloursInit();
    GDI_fontsInit();
}

void GDI_term()
{
    GDImodule& m = GDI_state();
    // Testing for zero first keeps an unmatched call from taking the counter below zero.
    if (m.startCount == 0 || --m.startCount > 0)
        return;
    m.infoDc.reset();
    m.paletteDc.reset();
    GDI_coloursTerm();
    GDI_fontsTerm();
    m.alpha = false;
    m.module = nullptr;
    m.appData = nullptr;
    m.frameWindow = 0;
    m.callback = nullptr;
}

void GDIsetOptionClick(GDIoptionClickProc proc, uint8_t on)
{
    GDImodule& m = GDI_state();
    m.optionClickProc = proc;
    m.optionClick = on != 0;
}

void GDIgetOptionClick(GDIoptionClickProc& proc, uint8_t& on)
{
    const GDImodule& m = GDI_state();
    proc = m.optionClickProc;
    on = m.optionClick ? 1 : 0;
}

bool GDIisOptionClick() { return GDI_state().optionClick; }

void GDIsetFlush(uint8_t on) { GDI_state().flushCount += on ? -1 : 1; }

void GDIflushDC(os::Dc*) {}

bool GDIisNewLook() { return true; }

int GDIscreenDepth() { return GDI_state().screenDepth; }

os::Dc* GDIinfoContext() { return GDI_state().infoDc.get(); }

// ---- device contexts ----

void GDIcreateScreenDC(os::Dc*& dc, os::Handle&) { dc = os::Dc::memory(GDI_state().infoDc.get()).release(); }

void GDIdeleteScreenDC(os::Dc* dc, os::Handle) { delete dc; }

qdmd GDIsetDrawingMode(os::Dc* dc, qdmd mode) { return dc->setRop2(mode); }

void GDIgetDeviceDPI(os::Dc* dc, int32_t& horizontal, int32_t& vertical)
{
    // A length in device units to logical units: the difference of two
    // converted points, so neither origin counts.
    os::Point zero = dc->toLogical(os::Point{0, 0});
    // At 96 device units per inch and two device units to a logical one the answer is 48.
    os::Point inch = dc->toLogical(os::Point{dc->dpiX(), dc->dpiY()});
    horizontal = inch.x - zero.x;
    vertical = inch.y - zero.y;
}

void GDIsetDeviceDPI(os::Dc*, int32_t, int32_t) {}

// ---- numbers ----

double GDIroundReal(double value, int16_t places)
{
    bool negative = value < 0;
    double v = negative ? -value : value;
    // Lifts values stored just under a half: 1.005 to two places gives 1.01, where the bare
    // product would round down to 1.
    if (places < 10)
        v += 1e-12;
    // -1 is a special case and not tens; -2 does mean hundreds, so 1260 gives 1300.
    if (places == -1)
        v = std::floor(v + 0.5);
    else
        v = std::floor(v * std::pow(10.0, places) + 0.5) * std::pow(10.0, -places);
    return negative ? -v : v;
}
