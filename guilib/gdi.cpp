// guilib/gdi: see gdi.h.
//
// Start-up makes, in this order, the two memory contexts, the system-colour table, the 32
// pattern bitmaps, the stock objects and the font records and cache; shut-down frees them all.
#include "guilib/gdi.h"

#include "guilib/offscreen.h"

#include <iterator>
#include <memory>

#include "guilib/colours.h"
#include "guilib/fonts.h"
#include "guilib/offscreen.h"
#include "os/bitmap.h"

namespace klpw {

namespace {

// The row bytes of the 32 fill patterns, top row first, leftmost pixel in the high bit.
constexpr std::uint8_t patternRows[32][8] = {
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0xFF},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF}, {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88},
    {0xEE, 0xFF, 0xBB, 0xFF, 0xEE, 0xFF, 0xBB, 0xFF}, {0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB},
    {0xEE, 0x55, 0xBB, 0x55, 0xEE, 0x55, 0xBB, 0x55}, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0xAA, 0x44, 0xAA, 0x11, 0xAA, 0x44, 0xAA, 0x11}, {0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11},
    {0x44, 0x00, 0x11, 0x00, 0x44, 0x00, 0x11, 0x00}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}, {0x40, 0x04, 0x40, 0x04, 0x40, 0x04, 0x40, 0x04},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33},
    {0x77, 0xEE, 0xDD, 0xBB, 0x77, 0xEE, 0xDD, 0xBB}, {0x0F, 0x1E, 0x3C, 0x78, 0xF0, 0xE1, 0xC3, 0x87},
    {0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99, 0x33, 0x66}, {0x4E, 0x9C, 0x39, 0x74, 0xE4, 0xC9, 0x93, 0x47},
    {0xAE, 0x5D, 0xBC, 0x75, 0xEA, 0xD5, 0xCB, 0x57}, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}, {0x55, 0x55, 0xAA, 0xAA, 0x55, 0x55, 0xAA, 0xAA},
    {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}, {0x0F, 0x1E, 0x3C, 0x78, 0xF0, 0xE1, 0xC3, 0x87},
    {0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F},
};

// The stock slots: 0 to 4 pattern brushes (of these patterns), 6 and 7 pens, the rest none.
constexpr int stockBrushPatterns[] = {1, 17, 16, 18, 0};
constexpr int stockWhitePen = 6, stockBlackPen = 7;
constexpr int alphaBlendDepth = 16;
constexpr int trueColourDepth = 32;

GDIlayerState layer;
std::unique_ptr<os::Dc> memoryDc, tempDc;

os::Handle makePattern(const std::uint8_t rows[8])
{
    // Each row is inverted before the bitmap is made: a monochrome brush paints its 0 (black)
    // pixels in the text colour, which is what a 1 bit of the pattern asks for.
    os::Handle bmp = os::createBitmap(8, 8, 1);
    os::SurfaceRef s = os::bitmapSurface(bmp);
    if (!s)
        return bmp;
    for (int y = 0; y < 8; ++y) {
        std::uint16_t word = static_cast<std::uint16_t>(~std::uint16_t(rows[y]));
        for (int x = 0; x < 8; ++x)
            s->set(x, y, (word >> (7 - x)) & 1 ? os::kWhitePixel : os::kBlackPixel);
    }
    return bmp;
}

os::Handle stockAt(int index) { return index >= 0 && index < GDIstockCount ? layer.stock[index] : 0; }

}  // namespace

void GDI_init(void* appData, GUImodule module, GUIwindow screenWindow, GDIpictureCallback callback)
{
    if (layer.startCount++ > 0)
        return;
    layer.pictureCallback = callback;
    // The platform's screen is always true colour.
    layer.screenDepth = trueColourDepth;
    // Alpha blending is part of the platform's drawing, offered on screens of 16 bits and more.
    layer.alphaBlend = layer.screenDepth >= alphaBlendDepth;
    layer.version4 = true;
    memoryDc = os::Dc::memory();
    tempDc = os::Dc::memory();
    layer.screenWindow = screenWindow;
    layer.module = module;
    layer.appData = appData;
    GDIupdateColorTable();
    for (int n = 0; n < GDIpatternCount; ++n)
        layer.patterns[n] = makePattern(patternRows[n]);
    for (int i = 0; i < int(std::size(stockBrushPatterns)); ++i)
        layer.stock[i] = GDIcreateBrush(std::uint16_t(stockBrushPatterns[i]));
    layer.stock[stockWhitePen] = GDIcreatePen(1, 0xFFFFFF, 0);
    layer.stock[stockBlackPen] = GDIcreatePen(1, 0x000000, 0);
    GDI_fontsInit();
}

void GDI_term()
{
    if (layer.startCount == 0 || --layer.startCount > 0)
        return;
    memoryDc.reset();
    tempDc.reset();
    for (os::Handle& p : layer.patterns)
        os::deleteObject(p);
    for (os::Handle& s : layer.stock)
        if (s)
            GDIdeleteObject(s);
    GDI_offscreenTerm();
    GDI_fontsTerm();
    GDI_pensTerm();
    layer = GDIlayerState{};
}

bool GDIisVersion4() { return layer.version4 || layer.startCount == 0; }

const GDIlayerState& GDIlayer() { return layer; }

os::Dc* GDIgetTempDC() { return tempDc.get(); }

os::Dc* GDI_memoryDc() { return memoryDc.get(); }

void GDIcreateScreenDC(os::Dc*& dc, os::Handle&) { dc = os::Dc::memory(memoryDc.get()).release(); }

void GDIdeleteScreenDC(os::Dc* dc, os::Handle) { delete dc; }

qdmd GDIsetDrawingMode(os::Dc* dc, qdmd mode) { return dc ? dc->setRop2(mode) : 0; }

void GDIsetFlush(bool on) { layer.flushCount += on ? -1 : 1; }

os::Handle GDIgetStockBrush(int index) { return stockAt(index); }

os::Handle GDIgetStockPen(int index) { return stockAt(index); }

os::Handle GDIpatternBitmap(int n) { return n >= 0 && n < GDIpatternCount ? layer.patterns[n] : 0; }

void GDIsetOptionClick(GDIoptionClickProc proc, bool on)
{
    layer.optionClickProc = proc;
    layer.optionClick = on;
}

void GDIgetOptionClick(GDIoptionClickProc& proc, bool& on)
{
    proc = layer.optionClickProc;
    on = layer.optionClick;
}

bool GDIisOptionClick() { return layer.optionClick; }

GDIoptionClickProc GDImakeOptionClickProc(GDIoptionClickProc proc, void*) { return proc; }

void GDIdisposeOptionClickProc(GDIoptionClickProc) {}

}  // namespace klpw
