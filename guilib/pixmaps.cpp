// guilib/pixmaps: see pixmaps.h.
#include "guilib/pixmaps.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "os/bitmap.h"
#include "os/color.h"
#include "os/surface.h"

namespace klpw {

// One run of bytes holds the header, then the colour table, then the rows, bottom row first. It is
// sized once at creation and never resized, which is what keeps row pointers valid until the
// pixmap is deleted.
struct GDIpixmapBlock {
    std::vector<std::uint8_t> bytes;
    std::int32_t locks = 0;
};

namespace {

// Byte offsets of the fields within the header, laid out as in the Windows BITMAPINFOHEADER.
constexpr std::int32_t entrySize = 4, headerColoursUsed = 32, headerBits = 14, headerWidth = 4, headerHeight = 8,
                       headerPlanes = 12, headerImageSize = 20;
// Keeps width x bits within 32 bits in rowBytes: 32768 x 32 is 1048576.
constexpr std::int32_t largestSide = 1 << 15;

// Fields are written and read byte by byte, lowest first, so neither the machine's byte order nor
// alignment matters.
void put16(std::uint8_t* p, std::uint32_t v) { p[0] = std::uint8_t(v), p[1] = std::uint8_t(v >> 8); }
void put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}
std::uint32_t get16(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t get32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Rounds up to whole 32-bit units: 33 pixels of 1 bit take 2 units, 8 bytes; 5 pixels of 4 bits
// take 4 bytes.
std::int32_t rowBytes(std::int32_t width, std::int32_t bits) { return ((width * bits + 31) / 32) * 4; }

HPIXMAPinfo infoOf(const GDIpixmapBlock& b)
{
    const std::uint8_t* h = b.bytes.data();
    HPIXMAPinfo i;
    i.width = std::int32_t(get32(h + headerWidth));
    i.height = std::int32_t(get32(h + headerHeight));
    i.bits = std::int32_t(get16(h + headerBits));
    i.colours = std::int32_t(get32(h + headerColoursUsed));
    // A stored count of 0 stands for the full table of a depth with colours, 256 at 8 bits. Deeper
    // pixmaps keep 0, meaning no table.
    if (!i.colours && i.bits <= 8)
        i.colours = 1 << i.bits;
    return i;
}

std::uint8_t* coloursOf(GDIpixmapBlock& b) { return b.bytes.data() + GDIpixmapHeaderSize; }

// The start of the rows depends on the header's colour count, so changing that field in an
// existing pixmap would shift every row.
std::uint8_t* rowsOf(GDIpixmapBlock& b) { return coloursOf(b) + infoOf(b).colours * entrySize; }

// The colour of pixel (x, y) with y counted from the top.
os::Color pixelAt(GDIpixmapBlock& b, const HPIXMAPinfo& i, std::int32_t x, std::int32_t y)
{
    // Rows are stored bottom first: in a pixmap 10 high, y 0 is the row at index 9.
    const std::uint8_t* row = rowsOf(b) + std::size_t(i.height - 1 - y) * std::size_t(rowBytes(i.width, i.bits));
    const std::uint8_t* table = coloursOf(b);
    std::uint32_t index = 0;
    switch (i.bits) {
    // The leftmost pixel sits in the highest bits: at 1 bit, x 10 is byte 1 shifted by 5; at 4
    // bits, an even x is the upper half of its byte.
    case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
    case 4: index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF; break;
    case 8: index = row[x]; break;
    case 24: return os::rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default: return os::rgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    }
    // An index past the table reads as black instead of reaching into the rows that follow it.
    if (index >= std::uint32_t(i.colours))
        return 0;
    const std::uint8_t* e = table + index * entrySize;
    return os::rgb(e[2], e[1], e[0]);
}

}  // namespace

HPIXMAP GDIcreateHPIXMAP(std::int32_t width, std::int32_t height, std::int32_t bits, bool fill)
{
    // Depth 2 is stored as 4, so the pixmap reports 4 bits and 16 colours afterwards.
    if (bits == 2)
        bits = 4;
    if ((bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) || width < 1 || height < 1 ||
        width > largestSide || height > largestSide)
        return nullptr;
    std::int32_t colours = bits <= 8 ? 1 << bits : 0;
    std::int32_t row = rowBytes(width, bits);
    auto* b = new (std::nothrow) GDIpixmapBlock;
    if (!b)
        return nullptr;
    // Room for one byte more per row, as the callers that write rows expect.
    std::size_t size = std::size_t(GDIpixmapHeaderSize) + std::size_t(colours) * entrySize +
                       std::size_t(height) * std::size_t(row + 1);
    // The nothrow new covers only the block; the byte array still throws when memory is short.
    // That is turned into null here, with the block freed. Zeroed bytes mean the rows start out as
    // colour 0, or black in deep pixmaps.
    try {
        b->bytes.assign(size, 0);
    } catch (const std::bad_alloc&) {
        delete b;
        return nullptr;
    }
    std::uint8_t* h = b->bytes.data();
    put32(h, GDIpixmapHeaderSize);
    put32(h + headerWidth, std::uint32_t(width));
    put32(h + headerHeight, std::uint32_t(height));
    put16(h + headerPlanes, 1);
    put16(h + headerBits, std::uint32_t(bits));
    put32(h + headerImageSize, std::uint32_t(row) * std::uint32_t(height));
    put32(h + headerColoursUsed, std::uint32_t(colours));
    // An even ramp from black to white: with 16 colours the step is 17, so entry 3 is 3 x 255 / 15
    // = 51. Without fill the whole table stays black until it is set.
    if (fill)
        for (std::int32_t i = 0; i < colours; ++i) {
            std::uint8_t grey = std::uint8_t(colours > 1 ? i * 255 / (colours - 1) : 0);
            std::uint8_t* e = coloursOf(*b) + i * entrySize;
            e[0] = e[1] = e[2] = grey;
        }
    return b;
}

void GDIdeleteHPIXMAP(HPIXMAP pixmap) { delete pixmap; }

// Answers the top row, the last one in memory; the next row down the picture lies one row length
// before it.
std::uint8_t* GDIlockHPIXMAP(HPIXMAP pixmap)
{
    if (!pixmap)
        return nullptr;
    ++pixmap->locks;
    HPIXMAPinfo i = infoOf(*pixmap);
    return rowsOf(*pixmap) + std::size_t(i.height - 1) * std::size_t(rowBytes(i.width, i.bits));
}

void GDIunlockHPIXMAP(HPIXMAP pixmap)
{
    // An unlock without a lock is ignored, so the count never falls below 0.
    if (pixmap && pixmap->locks > 0)
        --pixmap->locks;
}

void GDIgetHPIXMAPinfo(HPIXMAP pixmap, HPIXMAPinfo* info)
{
    // With a null pixmap info keeps its former contents, so callers must check the pixmap
    // themselves.
    if (pixmap && info)
        *info = infoOf(*pixmap);
}

std::int32_t GDIsetColorEntries(HPIXMAP pixmap, std::int32_t first, std::int32_t count, const qColorEntry* entries)
{
    if (!pixmap || !entries || first < 0 || count <= 0)
        return 0;
    std::int32_t colours = infoOf(*pixmap).colours;
    if (first >= colours)
        return 0;
    // Compared by subtraction, since first + count could overflow. In a 16-colour table, first 14
    // and count 5 sets 2 entries.
    if (count > colours - first)
        count = colours - first;
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint8_t* e = coloursOf(*pixmap) + (first + i) * entrySize;
        e[0] = entries[i].blue, e[1] = entries[i].green, e[2] = entries[i].red, e[3] = entries[i].flags;
    }
    return count;
}

std::int32_t GDIgetColorEntries(HPIXMAP pixmap, std::int32_t first, std::int32_t count, qColorEntry* entries)
{
    if (!pixmap || !entries || first < 0 || count <= 0)
        return 0;
    // Pixmaps of 24 and 32 bits have no table, so their count is 0 and the answer is 0 for any
    // first.
    std::int32_t colours = infoOf(*pixmap).colours;
    if (first >= colours)
        return 0;
    if (count > colours - first)
        count = colours - first;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t* e = coloursOf(*pixmap) + (first + i) * entrySize;
        entries[i] = qColorEntry{e[0], e[1], e[2], e[3]};
    }
    return count;
}

void GDIdrawHPIXMAP(os::Dc* dc, HPIXMAP pixmap, const qrect* source, const qrect* destination, bool stretch)
{
    if (!dc || !pixmap || !destination)
        return;
    HPIXMAPinfo i = infoOf(*pixmap);
    qrect src = source ? *source : qrect{0, 0, i.width - 1, i.height - 1};
    // The source is cut to the pixmap, but the destination is not moved with it: the part that
    // remains is drawn from the destination's left and top. Without stretch only that corner of
    // the destination counts.
    if (src.left < 0)
        src.left = 0;
    if (src.top < 0)
        src.top = 0;
    if (src.right >= i.width)
        src.right = i.width - 1;
    if (src.bottom >= i.height)
        src.bottom = i.height - 1;
    std::int32_t w = src.right - src.left + 1, h = src.bottom - src.top + 1;
    // A source wholly outside the pixmap ends up with no width or height here.
    if (w < 1 || h < 1)
        return;
    // The source part as a bitmap, copied or stretched into place.
    os::Handle bmp = os::createBitmap(w, h, 32);
    os::SurfaceRef surface = os::bitmapSurface(bmp);
    if (!surface) {
        os::deleteObject(bmp);
        return;
    }
    // Going through pixelAt turns each depth into 32-bit pixels, so one copy serves them all.
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            surface->set(x, y, os::toPixel(pixelAt(*pixmap, i, src.left + x, src.top + y)));
    auto mem = os::Dc::memory(dc);
    os::Handle old = mem->selectObject(bmp);
    std::int32_t dw = destination->right - destination->left + 1, dh = destination->bottom - destination->top + 1;
    if (stretch)
        dc->stretchBlt(destination->left, destination->top, dw, dh, mem.get(), 0, 0, w, h, os::kSrcCopy);
    else
        dc->bitBlt(destination->left, destination->top, w, h, mem.get(), 0, 0, os::kSrcCopy);
    // The bitmap must be out of the context, and the context gone, before the bitmap is deleted.
    mem->selectObject(old);
    mem.reset();
    os::deleteObject(bmp);
}

namespace {

// The layout points at the pixmap's own colour table, so it may be used only while the pixmap
// exists.
os::ImageLayout layoutOf(GDIpixmapBlock& b)
{
    HPIXMAPinfo i = infoOf(b);
    os::ImageLayout l;
    l.width = i.width, l.height = i.height, l.bpp = i.bits;
    if (i.bits <= 8) {
        l.colors = coloursOf(b);
        l.colorCount = std::size_t(i.colours);
    }
    return l;
}

HPIXMAP pixmapOf(os::Handle bitmap, std::int32_t bits)
{
    os::BitmapInfo info;
    if (!os::bitmapInfo(bitmap, info))
        return nullptr;
    // Null also when a side is larger than largestSide.
    HPIXMAP p = GDIcreateHPIXMAP(info.width, info.height, bits, false);
    if (!p)
        return nullptr;
    // The table was made without fill, so entry 0 is already black and only entry 1, bytes 4 to 6,
    // needs setting. It is done before the read, which is handed this table.
    if (bits == 1) {
        // Black and white: a set bit is white, as the system's monochrome bitmaps are.
        std::uint8_t* table = coloursOf(*p);
        table[4] = table[5] = table[6] = 0xFF;
    }
    // A failed read deletes the half-made pixmap, so the caller gets either a filled one or null.
    if (!os::readImage(bitmap, layoutOf(*p), rowsOf(*p))) {
        GDIdeleteHPIXMAP(p);
        return nullptr;
    }
    return p;
}

// A mask of the pixmap in destination's size: white where keep says so, black elsewhere.
template <typename Keep>
void drawMaskOf(os::Dc* dc, HPIXMAP pixmap, const qrect* destination, Keep keep)
{
    if (!dc || !pixmap || !destination)
        return;
    HPIXMAPinfo i = infoOf(*pixmap);
    os::Handle bmp = os::createBitmap(i.width, i.height, 32);
    os::SurfaceRef surface = os::bitmapSurface(bmp);
    if (!surface) {
        os::deleteObject(bmp);
        return;
    }
    // The mask is built at the pixmap's own size and stretched afterwards, so keep sees original
    // colours, not blended ones.
    for (std::int32_t y = 0; y < i.height; ++y)
        for (std::int32_t x = 0; x < i.width; ++x)
            surface->set(x, y, keep(pixelAt(*pixmap, i, x, y)) ? os::kWhitePixel : os::kBlackPixel);
    auto mem = os::Dc::memory(dc);
    os::Handle old = mem->selectObject(bmp);
    dc->stretchBlt(destination->left, destination->top, destination->right - destination->left + 1,
                   destination->bottom - destination->top + 1, mem.get(), 0, 0, i.width, i.height, os::kSrcCopy);
    mem->selectObject(old);
    mem.reset();
    os::deleteObject(bmp);
}

}  // namespace

void GDIdrawHPIXMAPmask(os::Dc* dc, HPIXMAP pixmap, const qrect* destination, std::uint32_t colour)
{
    // The top byte is cut off because pixels are compared as plain red, green and blue.
    os::Color c = colour & 0xFFFFFF;
    drawMaskOf(dc, pixmap, destination, [c](os::Color p) { return p == c; });
}

void GDIdrawHPIXMAPchisel(os::Dc* dc, HPIXMAP pixmap, const qrect* destination, std::uint32_t colour)
{
    constexpr int light = 135;
    os::Color c = colour & 0xFFFFFF;
    drawMaskOf(dc, pixmap, destination, [c](os::Color p) {
        // White is also given to light pixels, where all three channels exceed 135: 136, 136, 136
        // passes, while 135, 200, 200 does not unless it is the colour itself.
        return p == c || (os::redOf(p) > light && os::greenOf(p) > light && os::blueOf(p) > light);
    });
}

HPIXMAP GDIbitmapToPIXMAP(os::Handle bitmap) { return pixmapOf(bitmap, 24); }
HPIXMAP GDIalphaBitmapToPIXMAP(os::Handle bitmap) { return pixmapOf(bitmap, 32); }
HPIXMAP GDIbitmapToMonoPIXMAP(os::Handle bitmap) { return pixmapOf(bitmap, 1); }

// The pixmap stays the caller's, who still has to delete it; a null one gives 0.
os::Handle GDIalphaPixmapToBitmap(HPIXMAP pixmap)
{
    if (!pixmap)
        return 0;
    return os::bitmapFromSurface(os::surfaceFromImage(layoutOf(*pixmap), rowsOf(*pixmap)));
}

// The length covers the whole block: header, table, rows and the spare byte per row. The pointer
// belongs to the pixmap and ends with it; for a null pixmap length is left as it was.
const std::uint8_t* GDI_pixmapBytes(HPIXMAP pixmap, std::size_t* length)
{
    if (!pixmap)
        return nullptr;
    if (length)
        *length = pixmap->bytes.size();
    return pixmap->bytes.data();
}

}  // namespace klpw
