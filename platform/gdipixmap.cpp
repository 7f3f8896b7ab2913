// platform/gdipixmap: pixmaps and palettes. A pixmap block is checked once
// when it is looked at (pixmapView): its header must be the 40-byte form with
// a depth the layer knows, and its block must hold the colour table and every
// row, so the functions below never read or write past it whatever a caller
// or a decoded picture put into the header.
#include "platform/gdipixmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "os/bitmap.h"
#include "platform/colpalette.h"
#include "platform/errnums.h"
#include "platform/gdistate.h"
#include "platform/wnd.h"

namespace {

// Equals 67,108,864 pixels, so 8192 x 8192 is just accepted. At 32 bits that is 2^28 bytes of
// rows, which keeps a whole block within the int32_t sizes that handles use.
constexpr uint64_t maxPixels = uint64_t(1) << 26;


// 16 bits: five each of red, green and blue (the high bit unused), no colour table.
bool knownDepth(int bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }

// A checked look at a pixmap block.
struct PixmapView {
    GDIdibHeader header;
    // table and pixels point into the pixmap's own block, so a view must not be used after the
    // pixmap is deleted or resized.
    uint8_t* table = nullptr;  // colours entries
    uint32_t colours = 0;
    uint8_t* pixels = nullptr;  // bottom row
    size_t stride = 0;
};

// On false v may be partly filled (the header is read before the later tests), so callers must
// drop it. On true the offsets of the table and of all rows have been checked against the block's
// size.
bool pixmapView(HPIXMAP pixmap, PixmapView& v)
{
    if (!pixmap || !pixmap->data())
        return false;
    int32_t size = pixmap->size();
    uint8_t* base = pixmap->data();
    // The size test comes first because the next test reads four bytes. The 40 is tested here as
    // well because GDIreadDibHeader also accepts the 12-byte form, whose table has another entry
    // size.
    if (size < GDIdibHeaderSize || GDI_getLE32(base) != uint32_t(GDIdibHeaderSize) ||
        !GDIreadDibHeader(base, size, v.header))
        return false;
    const GDIdibHeader& h = v.header;
    // The signs are tested before the product: a negative width or height turned into uint64_t
    // would become a huge number. This also refuses top-down pictures, whose height is negative.
    if (!knownDepth(h.bitsPerPixel) || h.width <= 0 || h.height <= 0 || h.compression != 0 ||
        uint64_t(h.width) * uint64_t(h.height) > maxPixels)
        return false;
    v.colours = GDIdibColourCount(h);
    // The count can come from the header's colours used, so it is bounded here: a 4-bit header
    // claiming 17 colours is refused, one claiming 5 is accepted with a shorter table.
    if (v.colours > 256 || (h.bitsPerPixel <= 8 && v.colours > (1u << h.bitsPerPixel)))
        return false;
    v.stride = size_t(GDIdibStride(h.width, h.bitsPerPixel));
    // Summed in 64 bits so that no header can wrap it. A 24-bit pixmap of 3 x 2 has a stride of 12
    // and needs 40 + 0 + 24 = 64 bytes; the spare byte per row that GDIcreateHPIXMAP adds is not
    // asked for.
    uint64_t need = uint64_t(GDIdibHeaderSize) + 4ull * v.colours + uint64_t(v.stride) * uint64_t(h.height);
    if (need > uint64_t(size))
        return false;
    v.table = base + GDIdibHeaderSize;
    v.pixels = v.table + 4 * v.colours;
    return true;
}

// The layout borrows the colour table from the pixmap's block, so the pixmap must outlive it. Rows
// are bottom first, and topDown is therefore not set.
os::ImageLayout layoutOf(const PixmapView& v)
{
    os::ImageLayout l;
    l.width = v.header.width;
    l.height = v.header.height;
    l.bpp = v.header.bitsPerPixel;
    l.colors = v.table;
    l.colorCount = v.colours;
    return l;
}

// A copy of the standard palette's colours as entries.
std::vector<qColorEntry> standardEntries()
{
    std::vector<qColorEntry> e(256);
    GDIstandardColourEntries(e.data());
    return e;
}

// Rounds a bitmap's depth to one that readBitmap writes: 2 becomes 4, 15 and 16 become 8 (indexed,
// not 5-5-5), and 30 becomes 32.
uint8_t mapDepth(int depth)
{
    if (depth <= 1)
        return 1;
    if (depth <= 4)
        return 4;
    if (depth <= 16)
        return 8;
    if (depth <= 24)
        return 24;
    return 32;
}

// Writes one palette index into a packed row. With 4 bits the even pixel is the high half: x = 5
// changes the low half of row[2] and keeps the high half. With 1 bit the leftmost pixel is the
// highest bit: x = 10 sets 0x20 in row[1]. The 1-bit case can set bits but not clear them, so the
// row must start zeroed, as a new pixmap's rows do.
void setPixelIndex(uint8_t* row, int bpp, int32_t x, uint8_t index)
{
    if (bpp == 8)
        row[x] = index;
    else if (bpp == 4)
        row[x / 2] = uint8_t((x & 1) ? (row[x / 2] & 0xF0) | (index & 15) : (row[x / 2] & 0x0F) | index << 4);
    else if (bpp == 1 && index)
        row[x / 8] |= uint8_t(0x80 >> (x & 7));
}

// Draws a copy of the pixmap where every pixel is white or black by test
// (called with blue, green, red), at the pixmap's size at dst's corner.
template <class Test>
void drawTwoTone(os::Dc* dc, HPIXMAP pixmap, const qrect* dst, Test test)
{
    PixmapView v;
    if (!dc || !dst || GDI_optionClick() || !pixmapView(pixmap, v))
        return;
    // The rows are changed in a copy, because the caller's pixmap must look the same after a mask
    // has been drawn from it.
    std::vector<uint8_t> copy(v.pixels, v.pixels + v.stride * size_t(v.header.height));
    os::ImageLayout l = layoutOf(v);
    std::vector<qColorEntry> table(v.colours);
    if (v.colours) {
        std::memcpy(table.data(), v.table, 4 * v.colours);
        for (auto& e : table) {
            uint8_t c = test(e.blue, e.green, e.red) ? 255 : 0;
            e = {c, c, c, 0};
        }
        // From here the layout points at the local table, which has to live until stretchImage has
        // returned.
        l.colors = reinterpret_cast<const uint8_t*>(table.data());
    } else if (l.bpp == 16) {
        // Widens five bits to eight by repeating the high bits below, so the ends are reached
        // exactly: 31 gives 248 | 7 = 255, 16 gives 128 | 4 = 132 and 0 stays 0. The test can then
        // compare with ordinary 8-bit components.
        auto five = [](unsigned c) { return uint8_t((c << 3) | (c >> 2)); };
        for (int32_t y = 0; y < l.height; y++) {
            uint8_t* row = copy.data() + size_t(y) * v.stride;
            for (int32_t x = 0; x < l.width; x++) {
                uint8_t* p = row + 2 * size_t(x);
                // The pixel is stored low byte first, with blue in bits 0 to 4, green in 5 to 9
                // and red in 10 to 14.
                unsigned px = p[0] | unsigned(p[1]) << 8;
                bool on = test(five(px & 31), five((px >> 5) & 31), five((px >> 10) & 31));
                // The bytes FF 7F form 0x7FFF, all fifteen colour bits set, which is white; the
                // unused high bit stays clear.
                p[0] = on ? 0xFF : 0;
                p[1] = on ? 0x7F : 0;
            }
        }
    } else {
        // Three or four bytes per pixel. At 32 bits the fourth byte is copied through unchanged.
        size_t bytes = l.bpp / 8;
        for (int32_t y = 0; y < l.height; y++) {
            uint8_t* row = copy.data() + size_t(y) * v.stride;
            for (int32_t x = 0; x < l.width; x++) {
                uint8_t* p = row + size_t(x) * bytes;
                uint8_t c = test(p[0], p[1], p[2]) ? 255 : 0;
                p[0] = p[1] = p[2] = c;
            }
        }
    }
    os::Rect to{dst->left, dst->top, dst->left + l.width, dst->top + l.height};
    os::stretchImage(*dc, to, os::Rect{0, 0, l.width, l.height}, l, copy.data());
}

// Shared by the bitmap-to-pixmap functions below. Depths of 24 and 32 are read straight into the
// new block; the lower ones are read as 24 bits and matched pixel by pixel with the pixmap's
// colour table. The caller owns the result; null means that the bitmap could not be described or
// read, or that no pixmap could be made.
HPIXMAP readBitmap(os::Handle bitmap, int depth)
{
    os::BitmapInfo info;
    if (!os::bitmapInfo(bitmap, info) || info.width <= 0 || info.height <= 0)
        return nullptr;
    uint8_t bpp = mapDepth(depth ? depth : info.depth);
    // Standard colours are asked for with 4 and 8 bits. A 1-bit pixmap gets its own two colours
    // below, as the first two standard entries need not be black and white.
    HPIXMAP pix = GDIcreateHPIXMAP(info.width, info.height, bpp, bpp <= 8 && bpp != 1);
    if (!pix)
        return nullptr;
    PixmapView v;
    // The answer is not tested because GDIcreateHPIXMAP has just built a block that meets each
    // condition.
    pixmapView(pix, v);
    if (bpp == 1) {
        // Index 0 is black and 1 is white. This must be in place before the matching below, which
        // reads the table through v.
        qColorEntry bw[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        GDIsetColorEntries(pix, 0, 2, bw);
    }
    os::ImageLayout l = layoutOf(v);
    if (bpp >= 24) {
        if (!os::readImage(bitmap, l, v.pixels)) {
            GDIdeleteHPIXMAP(pix);
            return nullptr;
        }
        return pix;
    }
    // Indexed: read true colour, then the nearest entry of the table.
    os::ImageLayout full = l;
    // The copy keeps the size and row order of l, so row y of rgb is row y of the pixmap. It
    // carries no table because 24-bit pixels hold their colours themselves.
    full.bpp = 24;
    full.colors = nullptr;
    full.colorCount = 0;
    std::vector<uint8_t> rgb(full.imageSize());
    if (!os::readImage(bitmap, full, rgb.data())) {
        GDIdeleteHPIXMAP(pix);
        return nullptr;
    }
    const auto* table = reinterpret_cast<const qColorEntry*>(v.table);
    for (int32_t y = 0; y < l.height; y++) {
        const uint8_t* from = rgb.data() + size_t(y) * full.stride();
        uint8_t* to = v.pixels + size_t(y) * v.stride;
        for (int32_t x = 0; x < l.width; x++) {
            const uint8_t* p = from + 3 * size_t(x);
            // Bytes lie as blue, green, red in memory, while the function takes red first, hence
            // p[2], p[1], p[0]. The table has at most 256 entries, so the index fits a byte.
            setPixelIndex(to, bpp, x, uint8_t(GDInearestColourEntry(table, int(v.colours), p[2], p[1], p[0])));
        }
    }
    return pix;
}

}  // namespace

// ---- headers ----

bool GDIreadDibHeader(const uint8_t* b, int32_t length, GDIdibHeader& out)
{
    if (!b || length < 4)
        return false;
    uint32_t size = GDI_getLE32(b);
    GDIdibHeader h;
    if (size == uint32_t(GDIdibHeaderSize) && length >= GDIdibHeaderSize) {
        h.width = int32_t(GDI_getLE32(b + 4));
        // Kept signed, so a top-down picture reads as a negative height (0xFFFFFFFE becomes -2),
        // which the pixmap functions then refuse.
        h.height = int32_t(GDI_getLE32(b + 8));
        h.planes = GDI_getLE16(b + 12);
        h.bitsPerPixel = GDI_getLE16(b + 14);
        h.compression = GDI_getLE32(b + 16);
        h.imageSize = GDI_getLE32(b + 20);
        h.xResolution = int32_t(GDI_getLE32(b + 24));
        h.yResolution = int32_t(GDI_getLE32(b + 28));
        h.colorsUsed = GDI_getLE32(b + 32);
        h.colorsImportant = GDI_getLE32(b + 36);
    } else if (size == uint32_t(GDIoldDibHeaderSize) && length >= GDIoldDibHeaderSize) {
        // The size marks which form was read: GDIdibColourCount then ignores colours used, and
        // GDIdibColourTableBytes counts 3 bytes a colour. Fields that the 12-byte form lacks keep
        // their defaults of 0.
        h.size = GDIoldDibHeaderSize;
        h.width = GDI_getLE16(b + 4);
        h.height = GDI_getLE16(b + 6);
        h.planes = GDI_getLE16(b + 8);
        h.bitsPerPixel = GDI_getLE16(b + 10);
    } else {
        return false;
    }
    // Assigned at the very end, so on false the caller's header is unchanged.
    out = h;
    return true;
}

// Needs 40 bytes of room at o. The size field is written as 40 even when h was read from the
// 12-byte form.
void GDIwriteDibHeader(const GDIdibHeader& h, uint8_t* o)
{
    GDI_putLE32(o, GDIdibHeaderSize);
    GDI_putLE32(o + 4, uint32_t(h.width));
    GDI_putLE32(o + 8, uint32_t(h.height));
    GDI_putLE16(o + 12, h.planes);
    GDI_putLE16(o + 14, h.bitsPerPixel);
    GDI_putLE32(o + 16, h.compression);
    GDI_putLE32(o + 20, h.imageSize);
    GDI_putLE32(o + 24, uint32_t(h.xResolution));
    GDI_putLE32(o + 28, uint32_t(h.yResolution));
    GDI_putLE32(o + 32, h.colorsUsed);
    GDI_putLE32(o + 36, h.colorsImportant);
}

// Colours used is returned as it stands, with no upper bound: a damaged header can yield billions.
// Callers that size or copy a table have to limit it first, as pixmapView and GDIpixmapFromDib do.
uint32_t GDIdibColourCount(const GDIdibHeader& h)
{
    if (h.size == uint32_t(GDIdibHeaderSize) && h.colorsUsed)
        return h.colorsUsed;
    switch (h.bitsPerPixel) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

uint32_t GDIdibColourTableBytes(const GDIdibHeader& h)
{
    // Held in 64 bits because the count may be any 32-bit value: 0x40000000 colours times 4 would
    // wrap to 0. Large results are cut to 0xFFFFFFF, which still fits a signed 32-bit length.
    uint64_t n = GDIdibColourCount(h);
    uint64_t bytes = h.size == uint32_t(GDIoldDibHeaderSize) ? 3 * n : 4 * n;
    if (h.size == uint32_t(GDIdibHeaderSize) && h.bitsPerPixel == 32 && h.compression == 3)
        bytes += 12;
    return bytes > 0xFFFFFFF ? 0xFFFFFFFu : uint32_t(bytes);
}

// Rounds a row up to whole 32-bit units. Five pixels of 24 bits are 120 bits: (120 + 31) / 32 = 4
// units, 16 bytes. Thirty-three pixels of 1 bit take 8 bytes.
int64_t GDIdibStride(int64_t width, int bitsPerPixel)
{
    if (width < 0 || bitsPerPixel <= 0 || bitsPerPixel > 32)
        return 0;
    int64_t s = (width * bitsPerPixel + 31) / 32 * 4;
    return s > 0x7FFFFFFF ? 0 : s;
}

// ---- pixmaps ----

HPIXMAP GDIcreateHPIXMAP(int32_t width, int32_t height, uint8_t depth, uint8_t sysColours)
{
    if (depth == 2)
        depth = 4;
    if (!knownDepth(depth) || width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > maxPixels)
        return nullptr;
    GDIdibHeader h;
    h.width = width;
    h.height = height;
    h.bitsPerPixel = depth;
    uint32_t colours = GDIdibColourCount(h);
    // The count is written out in full, so a later reading finds the same table length without
    // falling back on the depth.
    h.colorsUsed = colours;
    size_t stride = size_t(GDIdibStride(width, depth));
    h.imageSize = uint32_t(stride * size_t(height));
    // The extra byte per row is room in the block alone; imageSize does not count it. For 10 x 10
    // at 8 bits the stride is 12, so the block has 40 + 1024 + 10 x 13 = 1194 bytes.
    uint64_t size = uint64_t(GDIdibHeaderSize) + 4ull * colours + uint64_t(height) * (stride + 1);
    if (size > 0x7FFFFFF0)
        return nullptr;
    HPIXMAP pix = ZVnew<handle>();
    if (!pix->setSizeZeroed(int32_t(size))) {
        ZVdelete(pix);
        return nullptr;
    }
    std::memset(pix->data(), 0, size_t(size));
    pix->setLength(int32_t(size));
    // The header must be in the block before the colours are set: GDIsetColorEntries looks at the
    // pixmap through pixmapView and would copy nothing into a block that still has a zero header.
    GDIwriteDibHeader(h, pix->data());
    if (sysColours && colours) {
        auto standard = standardEntries();
        GDIsetColorEntries(pix, 0, uint16_t(colours), standard.data());
    }
    return pix;
}

// Null arrives here too, from an emptied GDIpixmapOwner and from GDIreduceBitmapToPalette, so
// whatever does the deleting has to accept it.
void GDIdeleteHPIXMAP(HPIXMAP pixmap) { ZVdelete(pixmap); }

// Resetting to the pixmap already held keeps it alive instead of deleting it and then storing a
// dead pointer.
void GDIpixmapOwner::reset(HPIXMAP p)
{
    if (pix != p)
        GDIdeleteHPIXMAP(pix);
    pix = p;
}

uint8_t* GDIlockHPIXMAP(HPIXMAP pixmap)
{
    PixmapView v;
    if (!pixmapView(pixmap, v))
        return nullptr;
    // Rows are bottom first, so the top one is the last: with a height of 3 and a stride of 8 it
    // starts 16 bytes after pixels.
    return v.pixels + v.stride * size_t(v.header.height - 1);
}

// Locking computes an address and holds nothing, so there is nothing to undo.
void GDIunlockHPIXMAP(HPIXMAP) {}

// Leaves info untouched when the pixmap is refused, so the caller should pass one whose fields are
// already set, such as the zeroed default.
void GDIgetHPIXMAPinfo(HPIXMAP pixmap, HPIXMAPinfo* info)
{
    PixmapView v;
    if (!info || !pixmapView(pixmap, v))
        return;
    *info = {uint32_t(v.header.width), uint32_t(v.header.height), v.colours, v.header.bitsPerPixel};
}

uint16_t GDIsetColorEntries(HPIXMAP pixmap, uint16_t first, uint16_t count, const qColorEntry* entries)
{
    PixmapView v;
    // Refusing first >= colours also keeps the subtraction below from wrapping. With 256 colours,
    // first 250 and count 10, six entries are copied and 6 is returned.
    if (!entries || !pixmapView(pixmap, v) || first >= v.colours)
        return 0;
    uint16_t n = uint16_t(std::min<uint32_t>(count, v.colours - first));
    std::memcpy(v.table + 4 * size_t(first), entries, 4 * size_t(n));
    return n;
}

// The mirror of GDIsetColorEntries, with the same cut at the table's end; entries beyond the
// returned count are not written.
uint16_t GDIgetColorEntries(HPIXMAP pixmap, uint16_t first, uint16_t count, qColorEntry* entries)
{
    PixmapView v;
    if (!entries || !pixmapView(pixmap, v) || first >= v.colours)
        return 0;
    uint16_t n = uint16_t(std::min<uint32_t>(count, v.colours - first));
    std::memcpy(entries, v.table + 4 * size_t(first), 4 * size_t(n));
    return n;
}

HPIXMAP GDIpixmapFromDib(const uint8_t* dib, int32_t length)
{
    GDIdibHeader h;
    // A width of zero or less passes here and is refused by GDIcreateHPIXMAP, along with pictures
    // of too many pixels.
    if (!GDIreadDibHeader(dib, length, h) || h.size != uint32_t(GDIdibHeaderSize) || h.compression != 0 ||
        !knownDepth(h.bitsPerPixel) || h.height <= 0)
        return nullptr;
    uint32_t colours = GDIdibColourCount(h);
    if (colours > 256 || (h.bitsPerPixel <= 8 && colours > (1u << h.bitsPerPixel)))
        return nullptr;
    // No standard colours are asked for: the picture's own table is copied in below, and any
    // entries after it stay black.
    HPIXMAP pix = GDIcreateHPIXMAP(h.width, h.height, uint8_t(h.bitsPerPixel), 0);
    if (!pix)
        return nullptr;
    PixmapView v;
    pixmapView(pix, v);
    // Counted with the picture's own number of colours, since its rows begin right after its own
    // table. An 8-bit picture with 16 colours has them at 40 + 64 = 104, while the new pixmap's
    // start at 40 + 1024 = 1064; hence the two separate copies.
    uint64_t need = uint64_t(GDIdibHeaderSize) + 4ull * colours + uint64_t(v.stride) * uint64_t(h.height);
    // The second test refuses a 16, 24 or 32-bit picture that carries a colour table, because the
    // new pixmap has no room for one at those depths.
    if (need > uint64_t(length) || colours > v.colours) {
        GDIdeleteHPIXMAP(pix);
        return nullptr;
    }
    std::memcpy(v.table, dib + GDIdibHeaderSize, 4 * size_t(colours));
    std::memcpy(v.pixels, dib + GDIdibHeaderSize + 4 * colours, v.stride * size_t(h.height));
    return pix;
}

// ---- drawing ----

void GDIdrawHPIXMAP(os::Dc* dc, HPIXMAP pixmap, const qrect* src, const qrect* dst, uint8_t stretch)
{
    PixmapView v;
    if (!dc || !dst || GDI_optionClick() || !pixmapView(pixmap, v))
        return;
    os::ImageLayout l = layoutOf(v);
    os::Rect from = src ? GDI_exclusive(*src) : os::Rect{0, 0, l.width, l.height};
    // The rectangle type of the os layer excludes right and bottom, so inclusive rectangles are
    // converted. Without stretch, only the left and top of dst count.
    os::Rect to = stretch ? GDI_exclusive(*dst)
                          : os::Rect{dst->left, dst->top, dst->left + l.width, dst->top + l.height};
    if (stretch)
        dc->setStretchMode(os::StretchDelete);
    os::stretchImage(*dc, to, from, l, v.pixels);
}

void GDIdrawHPIXMAPmask(os::Dc* dc, HPIXMAP pixmap, const qrect* dst, uint32_t key)
{
    // The high byte of the key is ignored. Blue is the low byte here, so a key of 0x0000FF matches
    // pure blue; the effects in gdiscreen work on colours with red in the low byte.
    drawTwoTone(dc, pixmap, dst, [key](uint8_t b, uint8_t g, uint8_t r) {
        return (uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16) == (key & 0xFFFFFF);
    });
}

void GDIdrawHPIXMAPchisel(os::Dc* dc, HPIXMAP pixmap, const qrect* dst, uint32_t key)
{
    drawTwoTone(dc, pixmap, dst, [key](uint8_t b, uint8_t g, uint8_t r) {
        // Strictly above 135 in all three: (136, 136, 136) turns white, while (255, 255, 135) does
        // not unless it is the key.
        return (uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16) == (key & 0xFFFFFF) ||
               (b > 135 && g > 135 && r > 135);
    });
}

void GDIdrawHPIXMAPgrey(os::Dc* dc, HPIXMAP pixmap, const qrect* dst)
{
    PixmapView v;
    if (!dc || !dst || GDI_optionClick() || !pixmapView(pixmap, v) || v.header.bitsPerPixel != 24)
        return;
    std::vector<uint8_t> copy(v.pixels, v.pixels + v.stride * size_t(v.header.height));
    for (int32_t y = 0; y < v.header.height; y++)
        for (int32_t x = 0; x < v.header.width; x++) {
            uint8_t* p = copy.data() + size_t(y) * v.stride + 3 * size_t(x);
            // The fraction is cut, not rounded: pure green of 255 gives 149.685 and is stored as
            // 149.
            auto grey = uint8_t(0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2]);
            p[0] = p[1] = p[2] = grey;
        }
    os::ImageLayout l = layoutOf(v);
    os::Rect to{dst->left, dst->top, dst->left + l.width, dst->top + l.height};
    os::stretchImage(*dc, to, os::Rect{0, 0, l.width, l.height}, l, copy.data());
}

// ---- bitmaps and pixmaps ----

HPIXMAP GDIbitmapToPIXMAP(os::Handle bitmap) { return readBitmap(bitmap, 24); }
// The depth goes through mapDepth, so asking for 16 yields an 8-bit pixmap on the standard
// palette.
HPIXMAP GDIbitmapToPIXMAPdepth(os::Handle bitmap, uint8_t depth) { return readBitmap(bitmap, depth ? depth : 24); }
HPIXMAP GDIalphaBitmapToPIXMAP(os::Handle bitmap) { return readBitmap(bitmap, 32); }
HPIXMAP GDIbitmapToMonoPIXMAP(os::Handle bitmap) { return readBitmap(bitmap, 1); }

os::Handle GDIalphaPixmapToBitmap(HPIXMAP pixmap)
{
    PixmapView v;
    if (!pixmapView(pixmap, v))
        return 0;
    os::ImageLayout l = layoutOf(v);
    // Alpha is asked for with a 32-bit pixmap only, as the other depths have no fourth byte to
    // supply it. The caller owns the bitmap; it is deleted here if its pixels cannot be written.
    os::Handle bm = os::createBitmap(l.width, l.height, 32, l.bpp == 32);
    if (bm && !os::writeImage(bm, l, v.pixels)) {
        os::deleteObject(bm);
        return 0;
    }
    return bm;
}

os::Handle GDIpixmapToBitmap(HPIXMAP pixmap)
{
    PixmapView v;
    if (!pixmapView(pixmap, v))
        return 0;
    os::ImageLayout l = layoutOf(v);
    // Made without alpha even for a 32-bit pixmap, which is the difference from
    // GDIalphaPixmapToBitmap.
    os::Handle bm = os::createBitmap(l.width, l.height, 32, false);
    if (bm && !os::writeImage(bm, l, v.pixels)) {
        os::deleteObject(bm);
        return 0;
    }
    return bm;
}

// Packs the entries with COLrgb so that both sides of the comparison have the same byte order,
// then leaves the choice to COLnearestIn. A negative count is treated as an empty table.
int GDInearestColourEntry(const qColorEntry* table, int count, uint8_t red, uint8_t green, uint8_t blue)
{
    std::vector<uint32_t> colours(size_t(std::max(count, 0)));
    for (int i = 0; i < count; i++)
        colours[size_t(i)] = COLrgb(table[i].red, table[i].green, table[i].blue);
    return COLnearestIn(colours.data(), count, COLrgb(red, green, blue));
}

void GDIstandardColourEntries(qColorEntry out[256])
{
    const qcolourpalette& p = COLpalette();
    for (int i = 0; i < 256; i++) {
        // The palette keeps red in the low byte and blue in the third, the reverse of an entry's
        // order: 0x0000FF becomes red 255.
        uint32_t c = p.colour[size_t(i)];
        out[i] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0};
    }
}

HPIXMAP GDIreduceBitmapToPalette(os::Handle bitmap)
{
    os::BitmapInfo info;
    if (!os::bitmapInfo(bitmap, info) || info.depth <= 8)
        return nullptr;
    HPIXMAP full = GDIbitmapToPIXMAP(bitmap);
    // The standard colours are needed here because the indexes stored below are positions in
    // COLpalette, and the pixmap's table must list the same colours in the same order.
    HPIXMAP pix = full ? GDIcreateHPIXMAP(info.width, info.height, 8, 1) : nullptr;
    if (!pix) {
        GDIdeleteHPIXMAP(full);
        return nullptr;
    }
    PixmapView from, to;
    pixmapView(full, from);
    pixmapView(pix, to);
    const uint32_t* palette = COLpalette().colour.data();
    // Colours already seen, searched from the first: pictures hold few colours.
    struct Seen {
        uint32_t colour;
        uint8_t index;
    };
    // Holds up to 255 colours with their index. Once it is full, a new colour is matched against
    // the palette at each pixel, which is slower but gives the same index.
    std::vector<Seen> seen;
    seen.reserve(255);
    for (int32_t y = 0; y < info.height; y++) {
        const uint8_t* src = from.pixels + size_t(y) * from.stride;
        uint8_t* dst = to.pixels + size_t(y) * to.stride;
        for (int32_t x = 0; x < info.width; x++) {
            uint32_t c = COLrgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
            auto hit = std::find_if(seen.begin(), seen.end(), [c](const Seen& s) { return s.colour == c; });
            if (hit != seen.end()) {
                dst[x] = hit->index;
                continue;
            }
            auto index = uint8_t(COLnearestIn(palette, 256, c));
            if (seen.size() < 255)
                seen.push_back({c, index});
            dst[x] = index;
        }
    }
    GDIdeleteHPIXMAP(full);
    return pix;
}

// ---- palettes ----

namespace {

// The flags travel in the top byte of the colour; paletteEntry takes them out again, so a round
// trip keeps them.
os::Color paletteColour(const qColorEntry& e) { return os::rgb(e.red, e.green, e.blue) | os::Color(e.flags) << 24; }
qColorEntry paletteEntry(os::Color c) { return {os::blueOf(c), os::greenOf(c), os::redOf(c), uint8_t(c >> 24)}; }

}  // namespace

os::Handle GDIcreatePalette(uint16_t count, const qColorEntry* entries)
{
    // A null list is accepted when count is 0 and then passes an empty list on.
    if (!entries && count)
        return 0;
    std::vector<os::Color> colours(count);
    for (uint16_t i = 0; i < count; i++)
        colours[i] = paletteColour(entries[i]);
    return os::createPalette(colours);
}

void GDIdeletePalette(os::Handle palette)
{
    if (palette)
        os::deleteObject(palette);
}

uint16_t GDIsetPaletteEntries(os::Handle palette, uint16_t first, uint16_t count, const qColorEntry* entries)
{
    if (!entries)
        return 0;
    std::vector<os::Color> colours(count);
    for (uint16_t i = 0; i < count; i++)
        colours[i] = paletteColour(entries[i]);
    return uint16_t(os::setPaletteEntries(palette, first, colours.data(), count));
}

uint16_t GDIgetPaletteEntries(os::Handle palette, uint16_t first, uint16_t count, qColorEntry* entries)
{
    if (!entries)
        return 0;
    std::vector<os::Color> colours(count);
    size_t n = os::getPaletteEntries(palette, first, colours.data(), count);
    // Writes the n entries that were really read; the rest of the caller's array stays as it was.
    for (size_t i = 0; i < n; i++)
        entries[i] = paletteEntry(colours[i]);
    return uint16_t(n);
}

uint16_t GDIanimatePalette(os::Handle palette, uint16_t first, uint16_t count, const qColorEntry* entries)
{
    if (!entries)
        return 0;
    // The flag is set in a copy, so the caller's entries are not changed.
    std::vector<qColorEntry> marked(entries, entries + count);
    for (auto& e : marked)
        e.flags = GDIpaletteReserved;
    return GDIsetPaletteEntries(palette, first, count, marked.data());
}

uint8_t GDIsetPalette(os::Win window, os::Handle palette)
{
    return uint8_t(WNDsendMessage(window, GDImPalette, GDIpaletteCode, intptr_t(palette)));
}
