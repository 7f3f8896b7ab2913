// platform/gdipixmap: pixmaps (device-independent pictures in memory),
// conversions between bitmaps and pixmaps, reduction of true-colour pictures
// to the standard palette, and palettes.
//
// A pixmap is one block (a handle) holding, in this order: a 40-byte bitmap
// header (little-endian: size 40, width, height > 0 with the bottom row
// first, planes 1, bits per pixel 1, 4, 8, 24 or 32, compression 0, image
// size, two resolutions 0, colours used, important colours 0); the colour
// table (one qColorEntry per colour: 2, 16 or 256 for 1, 4 and 8 bits, none
// above); and the rows, each padded to a multiple of 4 bytes. Pixmaps made
// here have room for height x (stride + 1) bytes of pixels.
//
// The standard palette is the program's palette (colpalette.h). UI thread only.
#pragma once
#include <cstdint>

#include "core/memory.h"
#include "os/message.h"
#include "os/objects.h"
#include "platform/gdi.h"

// blue, green, red and a fourth byte (reserved in a pixmap, flags in a palette).
struct qColorEntry {
    uint8_t blue = 0, green = 0, red = 0, flags = 0;
};

struct HPIXMAPinfo {
    uint32_t width = 0, height = 0, colors = 0, bitsPerPixel = 0;
};

using HPIXMAP = handle*;

// Owns a pixmap for a scope: deleted when the owner goes.
struct GDIpixmapOwner {
    HPIXMAP pix = nullptr;
    explicit GDIpixmapOwner(HPIXMAP p = nullptr) : pix(p) {}
    ~GDIpixmapOwner() { reset(nullptr); }
    GDIpixmapOwner(const GDIpixmapOwner&) = delete;
    GDIpixmapOwner& operator=(const GDIpixmapOwner&) = delete;
    void reset(HPIXMAP p);
    HPIXMAP release()
    {
        HPIXMAP p = pix;
        pix = nullptr;
        return p;
    }
};

// ---- the bitmap header of a pixmap or a device-independent bitmap ----

constexpr int32_t GDIdibHeaderSize = 40;
constexpr int32_t GDIoldDibHeaderSize = 12;

struct GDIdibHeader {
    uint32_t size = GDIdibHeaderSize;
    int32_t width = 0, height = 0;
    uint16_t planes = 1, bitsPerPixel = 0;
    uint32_t compression = 0, imageSize = 0;
    int32_t xResolution = 0, yResolution = 0;
    uint32_t colorsUsed = 0, colorsImportant = 0;
};

// Reads a header of the 40-byte or the 12-byte form; false for any other
// size or fewer bytes than the form needs.
bool GDIreadDibHeader(const uint8_t* bytes, int32_t length, GDIdibHeader& out);
void GDIwriteDibHeader(const GDIdibHeader& h, uint8_t* out);  // always the 40-byte form
// Colours of a header: colours used when set (40-byte form), else 2, 16 or
// 256 for 1, 4 and 8 bits per pixel and 0 for any other depth.
uint32_t GDIdibColourCount(const GDIdibHeader& h);
// Bytes of the colour table: 3 per colour for the 12-byte form, 4 otherwise,
// and 12 more for a 32-bit header with compression 3.
uint32_t GDIdibColourTableBytes(const GDIdibHeader& h);
// ((width x bits + 31) / 32) x 4, or 0 for a size that does not fit 31 bits.
int64_t GDIdibStride(int64_t width, int bitsPerPixel);

// ---- pixmaps ----

// A zeroed pixmap; depth 2 counts as 4 and depths other than 1, 4, 8, 24, 32
// are refused. With sysColours the colour table takes the first colours of
// the standard palette, else it stays black. Null when refused or when
// memory cannot be had (sizes beyond 2^26 pixels are refused).
HPIXMAP GDIcreateHPIXMAP(int32_t width, int32_t height, uint8_t depth, uint8_t sysColours);
void GDIdeleteHPIXMAP(HPIXMAP pixmap);
// The address of the image's top row (the last row in memory); move down the
// image by subtracting the stride.
uint8_t* GDIlockHPIXMAP(HPIXMAP pixmap);
void GDIunlockHPIXMAP(HPIXMAP pixmap);
void GDIgetHPIXMAPinfo(HPIXMAP pixmap, HPIXMAPinfo* info);
// Copy colour entries in or out; the count is cut at the table's end. Answer the count copied.
uint16_t GDIsetColorEntries(HPIXMAP pixmap, uint16_t first, uint16_t count, const qColorEntry* entries);
uint16_t GDIgetColorEntries(HPIXMAP pixmap, uint16_t first, uint16_t count, qColorEntry* entries);
// A pixmap over a copy of a packed device-independent bitmap (header, colour
// table, rows); null when its header is refused or its bytes are too few.
HPIXMAP GDIpixmapFromDib(const uint8_t* dib, int32_t length);

// Draws the pixmap: stretched over dst when stretch is set, else at its size
// at dst's top-left corner; src (inclusive) or the whole image.
void GDIdrawHPIXMAP(os::Dc* dc, HPIXMAP pixmap, const qrect* src, const qrect* dst, uint8_t stretch);
// The pixmap's mask at its size at dst's top-left corner: pixels of the key
// colour (blue in the low byte, then green, then red) white, others black.
void GDIdrawHPIXMAPmask(os::Dc* dc, HPIXMAP pixmap, const qrect* dst, uint32_t key);
// As the mask, and pixels whose three components are all above 135 are white too.
void GDIdrawHPIXMAPchisel(os::Dc* dc, HPIXMAP pixmap, const qrect* dst, uint32_t key);
// A 24-bit pixmap in grey (0.114 blue + 0.587 green + 0.299 red); other depths draw nothing.
void GDIdrawHPIXMAPgrey(os::Dc* dc, HPIXMAP pixmap, const qrect* dst);

// Pixmaps of a bitmap, its colours read through the standard palette.
HPIXMAP GDIbitmapToPIXMAP(os::Handle bitmap);                       // 24 bits
HPIXMAP GDIbitmapToPIXMAPdepth(os::Handle bitmap, uint8_t depth);  // 24 when 0
HPIXMAP GDIalphaBitmapToPIXMAP(os::Handle bitmap);                  // 32 bits
HPIXMAP GDIbitmapToMonoPIXMAP(os::Handle bitmap);                   // 1 bit
// A 32-bit bitmap (alpha kept) of the pixmap's pixels, or null.
os::Handle GDIalphaPixmapToBitmap(HPIXMAP pixmap);
// A colour bitmap of the pixmap, or null.
os::Handle GDIpixmapToBitmap(HPIXMAP pixmap);
// An 8-bit pixmap on the standard palette of a true-colour bitmap; null for
// a bitmap of 8 bits or fewer (it needs no reduction) or on failure.
HPIXMAP GDIreduceBitmapToPalette(os::Handle bitmap);
// Nearest entry of a colour table: the first equal entry, else the least sum
// of the bytes of (colour xor entry), ties to the lower index.
int GDInearestColourEntry(const qColorEntry* table, int count, uint8_t red, uint8_t green, uint8_t blue);
// The standard palette as colour entries (fourth byte 0).
void GDIstandardColourEntries(qColorEntry out[256]);

// ---- palettes ----

os::Handle GDIcreatePalette(uint16_t count, const qColorEntry* entries);
void GDIdeletePalette(os::Handle palette);
uint16_t GDIsetPaletteEntries(os::Handle palette, uint16_t first, uint16_t count, const qColorEntry* entries);
uint16_t GDIgetPaletteEntries(os::Handle palette, uint16_t first, uint16_t count, qColorEntry* entries);
// Replaces entries in place; every entry carries the reserved flag.
uint16_t GDIanimatePalette(os::Handle palette, uint16_t first, uint16_t count, const qColorEntry* entries);
// Hands the palette to the window's component (message 1025, code 30013); its answer.
uint8_t GDIsetPalette(os::Win window, os::Handle palette);
// The flag of an animated palette entry.
constexpr uint8_t GDIpaletteReserved = 0x01;
