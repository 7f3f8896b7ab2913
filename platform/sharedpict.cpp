// platform/sharedpict: the kinds of shared pictures, read and written. Every
// reader here takes (bytes, length) and checks, before it reads, that the
// header it needs and every run of bytes the header announces lie inside the
// block; pixmaps are made only after the sizes are known to be sound, and a
// refused picture leaves whatever it was to be converted unchanged.
#include "platform/sharedpict.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/byteorder.h"
#include "core/errors.h"
#include "os/bitmap.h"
#include "os/dc.h"
#include "os/display.h"
#include "os/objects.h"
#include "os/png.h"
#include "platform/gdipictures.h"
#include "platform/gdistate.h"
#include "platform/packbits.h"
#include "platform/piccomponent.h"

namespace {

// The header sizes count from the end of the picture header that GDIpictKind tests for, so they
// are compared with the payload length and not with the whole block.
constexpr int32_t monoHeaderSize = 22;
constexpr int32_t deviceBitmapHeaderSize = 24;
constexpr int32_t metafileHeaderSize = 16;
constexpr int32_t olderMetafileHeaderSize = 8;
constexpr int32_t fileHeaderSize = 14;
constexpr int32_t defaultMetafileExtent = 96;
constexpr int32_t maxPixmapRowBytes = 0x3FFF;  // bit 14 of the row bytes is refused

// One switch for the whole program, off at start. GDIdibToPngPicture consults it for each picture
// it writes, so a change affects later conversions only.
bool jpegMode = false;

// Coordinates are signed: the bytes FF FE give -2, not 65534, so a rectangle may start left of or
// above the origin.
int16_t be16s(const uint8_t* p) { return int16_t(BYTEgetShortBE(p)); }

// The parts of a pixmap block (made by gdipixmap; always the sound 40-byte form).
struct Dib {
    // A borrowed view: the pointers lead into the pixmap's own memory and own nothing. Whoever
    // fills a Dib has to keep the pixmap alive and at its size while the view is in use.
    HPIXMAP pix = nullptr;
    HPIXMAPinfo info;
    uint8_t* table = nullptr;
    uint8_t* pixels = nullptr;  // bottom row
    size_t stride = 0;
};

// Fills the view, or returns false for a null pixmap, a width of 0 or pixels that cannot be
// reached. The functions below use it both to test a freshly created pixmap and to find its rows.
bool dibOf(HPIXMAP pix, Dib& d)
{
    if (!pix)
        return false;
    d.pix = pix;
    GDIgetHPIXMAPinfo(pix, &d.info);
    if (!d.info.width)
        return false;
    d.stride = size_t(GDIdibStride(d.info.width, int(d.info.bitsPerPixel)));
    uint8_t* top = GDIlockHPIXMAP(pix);
    if (!top)
        return false;
    // The lock gives the top row, which lies last in memory. With 3 rows of 8 bytes it is 16 bytes
    // past the start, so going back 2 strides reaches the bottom row, the lowest address.
    d.pixels = top - d.stride * (d.info.height - 1);
    d.table = pix->data() + GDIdibHeaderSize;
    return true;
}

// A picture through a true-colour bitmap: to 24 bits, or to the standard palette.
HPIXMAP viaBitmap(HPIXMAP pix, bool toPalette)
{
    // The intermediate bitmap is deleted whether or not the second conversion works. The source
    // pixmap stays the caller's, and the result is a new pixmap the caller has to delete.
    os::Handle bm = GDIpixmapToBitmap(pix);
    if (!bm)
        return nullptr;
    HPIXMAP out = toPalette ? GDIreduceBitmapToPalette(bm) : GDIbitmapToPIXMAP(bm);
    os::deleteObject(bm);
    return out;
}

// Clears the header and sets the kind in its second byte, the one GDIpictKind reads back.
void writePictHeader(uint8_t* block, uint8_t kind)
{
    std::memset(block, 0, GDIpictHeaderSize);
    block[1] = kind;
}

void emptyBounds(qrect* b) { *b = qrect{}; }

// The last coordinate of an extent as stored (any 32-bit value), without overflow.
int32_t lastOf(int64_t extent) { return int32_t(std::clamp<int64_t>(extent - 1, INT32_MIN, INT32_MAX)); }

// Bounds of a metafile payload: its extents, less 1, within the screen.
void metafileBounds(const uint8_t* bytes, int32_t length, qrect* b)
{
    GDImetafileDescription d;
    GDIreadMetafileDescription(bytes, length, d);
    // An extent of 0 counts as 96 and gives 95; -200 gives 199; on a screen 1920 wide, 5000 is cut
    // to 1919. The work is done in 64 bits because the lowest 32-bit value has no positive
    // counterpart there.
    auto extent = [](int32_t e, int32_t screen) {
        int64_t v = e == 0 ? defaultMetafileExtent : std::abs(int64_t(e));
        return int32_t(std::min<int64_t>(v - 1, screen - 1));
    };
    *b = qrect{0, 0, extent(d.xExt, os::sysMetric(os::sm::cxScreen)), extent(d.yExt, os::sysMetric(os::sm::cyScreen))};
}

}  // namespace

bool GDIreadMetafileDescription(const uint8_t* bytes, int32_t length, GDImetafileDescription& out)
{
    // The result is reset first, so a refused block leaves default values and not those of an
    // earlier call.
    out = GDImetafileDescription{};
    if (!bytes || length < GDIpictHeaderSize + metafileHeaderSize)
        return false;
    const uint8_t* p = bytes + GDIpictHeaderSize;
    const int32_t avail = length - GDIpictHeaderSize;
    // The older layout: four 16-bit values with the metafile header at offset 8.
    auto looksLikeMetafile = [&](int32_t at) {
        if (at + 6 > avail)
            return false;
        // A metafile header is recognised by its type word, 1 or 2, and by its version word 4
        // bytes further on, 0x100 or 0x300. Both must fit, since a small number alone could just
        // as well be an extent.
        uint16_t type = GDI_getLE16(p + at), version = GDI_getLE16(p + at + 4);
        return (type == 1 || type == 2) && (version == 0x100 || version == 0x300);
    };
    int32_t bitsAt = metafileHeaderSize;
    // The older layout is chosen only when a metafile header shows at offset 8 and none at 16. If
    // both places match, or neither does, the block is read as the newer layout with its 32-bit
    // values.
    if (looksLikeMetafile(olderMetafileHeaderSize) && !looksLikeMetafile(metafileHeaderSize)) {
        out.mode = int16_t(GDI_getLE16(p));
        out.xExt = int16_t(GDI_getLE16(p + 2));
        out.yExt = int16_t(GDI_getLE16(p + 4));
        bitsAt = olderMetafileHeaderSize;
    } else {
        out.mode = int32_t(GDI_getLE32(p));
        out.xExt = int32_t(GDI_getLE32(p + 4));
        out.yExt = int32_t(GDI_getLE32(p + 8));
    }
    // The bits are not copied: they point into the caller's block and last only as long as it
    // does.
    out.bits = p + bitsAt;
    out.bitsLength = size_t(avail - bitsAt);
    return true;
}

// Also serves as the length test: any answer but -1 means the whole picture header is there, so
// the callers may subtract its size without going below 0.
int GDIpictKind(const uint8_t* bytes, int32_t length)
{
    return bytes && length >= GDIpictHeaderSize ? bytes[1] : -1;
}

void GDIpictGetBoundsBytes(const uint8_t* bytes, int32_t length, qrect* b)
{
    if (!b)
        return;
    // The bounds are emptied before anything is looked at, so an unknown kind or a block that is
    // too short gives empty bounds and not stale ones.
    emptyBounds(b);
    int kind = GDIpictKind(bytes, length);
    if (kind < 0)
        return;
    const uint8_t* p = bytes + GDIpictHeaderSize;
    int32_t avail = length - GDIpictHeaderSize;
    switch (kind) {
    case GDIpictMono:
        if (avail >= monoHeaderSize)
            *b = qrect{be16s(p + 10), be16s(p + 6), be16s(p + 18) - 1, be16s(p + 14) - 1};
        break;
    case GDIpictDeviceBitmap:
        if (avail >= deviceBitmapHeaderSize)
            *b = qrect{0, 0, lastOf(int32_t(GDI_getLE32(p + 4))), lastOf(int32_t(GDI_getLE32(p + 8)))};
        break;
    case GDIpictMetafile:
    case GDIpictEnhMetafile:
        if (avail >= metafileHeaderSize)
            metafileBounds(bytes, length, b);
        break;
    case GDIpictDib: {
        // The bitmap header, after the bitmap file header when the payload starts with one.
        int32_t at = avail >= 2 && p[0] == 'B' && p[1] == 'M' ? fileHeaderSize : 0;
        GDIdibHeader h;
        // The height is made positive because a negative one marks a top-down image; -100 gives a
        // bottom of 99. A header that cannot be read leaves the bounds empty.
        if (avail - at >= GDIoldDibHeaderSize && GDIreadDibHeader(p + at, avail - at, h))
            *b = qrect{0, 0, lastOf(h.width), lastOf(std::abs(int64_t(h.height)))};
        break;
    }
    case GDIpictPixmap:
    case GDIpictPng:
        if (avail < GDIpixmapHeaderSize)
            break;
        // Four zero coordinates in a PNG picture mean that its size did not fit the 16-bit fields,
        // as GDIdibToPngPicture leaves them. The size is then taken from the PNG data itself.
        if (kind == GDIpictPng && !BYTEgetShortBE(p + 6) && !BYTEgetShortBE(p + 8) && !BYTEgetShortBE(p + 10) && !BYTEgetShortBE(p + 12)) {
            os::PngInfo info;
            if (os::pngInfo(bytes + GDIpngOffset, size_t(length - GDIpngOffset), info) == os::PngOk)
                *b = qrect{0, 0, lastOf(info.width), lastOf(info.height)};
            break;
        }
        *b = qrect{be16s(p + 8), be16s(p + 6), be16s(p + 12) - 1, be16s(p + 10) - 1};
        break;
    default: break;
    }
}

void GDIpictGetBounds(const handle& picture, qrect* bounds)
{
    GDIpictGetBoundsBytes(picture.data(), picture.length(), bounds);
}

// ---- kind 5 ----

HPIXMAP GDIpixmapPictureToDib(const uint8_t* bytes, int32_t length)
{
    // The length is tested in full here, so the fixed header fields below can be read without
    // further checks.
    if (GDIpictKind(bytes, length) != GDIpictPixmap || length - GDIpictHeaderSize < GDIpixmapHeaderSize)
        return nullptr;
    const uint8_t* p = bytes + GDIpictHeaderSize;
    int32_t avail = length - GDIpictHeaderSize;
    uint16_t rowBytes = BYTEgetShortBE(p + 4);
    // Only one layout is accepted: the signature byte, bit 14 of the row bytes clear, one
    // component per pixel, and a component as wide as the pixel. Direct colour with several
    // components is refused.
    if (p[2] != GDIpixmapSignature || (rowBytes & 0x4000) || BYTEgetShortBE(p + 14) != 0 || BYTEgetShortBE(p + 18) != 1 ||
        BYTEgetShortBE(p + 16) != BYTEgetShortBE(p + 20))
        return nullptr;
    // Bit 15 is a flag and not part of the length, so 0x8010 means rows of 16 bytes.
    rowBytes &= 0x3FFF;
    int bpp = BYTEgetShortBE(p + 16);
    // The stored right and bottom edges lie just outside the picture, so the plain difference is
    // the size: left -2 and right 10 make 12 pixels.
    int32_t width = int32_t(be16s(p + 12)) - be16s(p + 8), height = int32_t(be16s(p + 10)) - be16s(p + 6);
    if ((bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 16) || width <= 0 || height <= 0 ||
        (bpp == 8 && rowBytes < width))
        return nullptr;
    uint32_t tableBytes = BYTEgetShortBE(p + 22), pixelBytes = BYTEgetLongBE(p + 24);
    bool packed = BYTEgetShortBE(p + 28) == 1;
    // Added up in 64 bits, since a pixel length near 0xFFFFFFFF would wrap round in 32 bits and
    // pass the test.
    if (uint64_t(GDIpixmapHeaderSize) + tableBytes + pixelBytes > uint64_t(avail))
        return nullptr;
    const uint8_t* table = p + GDIpixmapHeaderSize;
    const uint8_t* data = table + tableBytes;

    // The pixmap made here has no 2-bit form, so such pictures are widened to 4 bits a pixel.
    int dibBpp = bpp == 2 ? 4 : bpp;
    GDIpixmapOwner out(GDIcreateHPIXMAP(width, height, uint8_t(dibBpp), 0));
    Dib d;
    if (!dibOf(out.pix, d))
        return nullptr;
    std::vector<qColorEntry> colours(d.info.colors);
    // The table stores the index of its last entry, so 255 announces 256 colours. A table shorter
    // than its own 8-byte head announces none.
    uint32_t announced = tableBytes >= 8 ? uint32_t(BYTEgetShortBE(table + 6)) + 1 : 0;
    if (colours.empty()) {
        // 16 bits a pixel: the colours are in the pixels.
    } else if (tableBytes >= 8 && announced <= 256) {
        // The smallest of three counts wins: the announced one, what the table bytes hold, and
        // what the pixmap takes. With 24 table bytes and 256 announced, 2 entries are read.
        uint32_t n = std::min({announced, (tableBytes - 8) / 8, d.info.colors});
        for (uint32_t i = 0; i < n; i++) {
            const uint8_t* e = table + 8 + 8 * i;
            colours[i] = {e[6], e[4], e[2], 0};  // the high byte of each component
        }
    } else {
        // Without a usable table, entry 0 is white and entry 1 black. Both exist, because the
        // smallest depth that has colours at all has two of them.
        colours[0] = {255, 255, 255, 0};
        colours[1] = {0, 0, 0, 0};
    }
    GDIsetColorEntries(out.pix, 0, uint16_t(colours.size()), colours.data());

    uint64_t rawBytes = uint64_t(rowBytes) * uint64_t(height);
    // Declared outside the branch because the data pointer may lead into it until the rows have
    // been copied.
    handle unpacked;
    if (packed) {
        if (rawBytes > 0x7FFFFF00 || !PICunpackBits(data, int32_t(pixelBytes), int32_t(rawBytes), unpacked))
            return nullptr;
        data = unpacked.data();
        pixelBytes = uint32_t(rawBytes);
    }
    // From here on every row the loops read is known to be present, whether the pixels came packed
    // or plain. Surplus bytes are ignored.
    if (pixelBytes < rawBytes)
        return nullptr;
    if (bpp == 2) {
        for (int32_t y = 0; y < height; y++) {
            const uint8_t* from = data + size_t(y) * rowBytes;
            uint8_t* to = d.pixels + size_t(y) * d.stride;
            int32_t count = std::min<int32_t>(width, int32_t(rowBytes) * 4);
            for (int32_t x = 0; x < count; x++) {
                // The leftmost pixel sits in the highest bits. The byte 0x1B holds 0, 1, 2, 3 and
                // becomes the two bytes 0x01 and 0x23. The halves are OR-ed in, so the target rows
                // have to start out as zero.
                uint8_t v = uint8_t(from[x / 4] >> (6 - 2 * (x & 3)) & 3);
                to[x / 2] |= uint8_t((x & 1) ? v : v << 4);
            }
        }
    } else if (rowBytes == d.stride) {
        std::memcpy(d.pixels, data, d.stride * size_t(height));
    } else {
        // Rows are padded differently on the two sides, so only the part they share is copied. The
        // row order stays the same: the first stored row becomes the bottom row.
        size_t n = std::min<size_t>(rowBytes, d.stride);
        for (int32_t y = 0; y < height; y++)
            std::memcpy(d.pixels + size_t(y) * d.stride, data + size_t(y) * rowBytes, n);
    }
    return out.release();
}

bool GDIdibToPixmapPicture(HPIXMAP dib, handle& picture)
{
    Dib d;
    if (!dibOf(dib, d))
        return false;
    GDIpixmapOwner reduced;
    // A 16-bit image keeps its depth (and has no colour table); other depths go to the palette.
    if (d.info.bitsPerPixel != 1 && d.info.bitsPerPixel != 8 && d.info.bitsPerPixel != 16) {
        // The view is filled again from the reduced pixmap, which has to live to the end because
        // the table and rows are read from it. The caller's pixmap is left alone.
        reduced.reset(viaBitmap(dib, true));
        if (!dibOf(reduced.pix, d))
            return false;
    }
    int bpp = int(d.info.bitsPerPixel);
    int32_t width = int32_t(d.info.width), height = int32_t(d.info.height);
    // Rows are rounded up to an even number of bytes: 5 pixels at 8 bits take 6 bytes, 4 pixels
    // take 4.
    uint32_t rowBytes = ((uint32_t(width) * uint32_t(bpp) + 7) / 8 + 1) & ~1u;
    // These limits come from the 16-bit header fields: a larger size would read back as negative,
    // and longer rows would set the flag bits that GDIpixmapPictureToDib refuses or strips. They
    // are tested before any memory is taken for the rows.
    if (rowBytes > uint32_t(maxPixmapRowBytes) || height > 0x7FFF || width > 0x7FFF)
        return false;
    uint32_t colours = bpp <= 8 ? 1u << bpp : 0;
    // An 8-byte head and 8 bytes per colour: 24 bytes for 1 bit a pixel, 2056 for 8 bits, none for
    // 16.
    uint32_t tableBytes = colours ? 8 + 8 * colours : 0;

    std::vector<uint8_t> raw(size_t(rowBytes) * size_t(height));
    size_t n = std::min<size_t>(rowBytes, d.stride);
    for (int32_t y = 0; y < height; y++)
        std::memcpy(raw.data() + size_t(y) * rowBytes, d.pixels + size_t(y) * d.stride, n);
    handle packedBytes;
    // If packing does not succeed, the plain rows are stored. The word at offset 28 records which
    // it was, and the reader unpacks only when it is 1.
    bool packed = PICpackBits(raw.data(), int32_t(raw.size()), packedBytes);
    const uint8_t* pixels = packed ? packedBytes.data() : raw.data();
    uint32_t pixelBytes = packed ? uint32_t(packedBytes.length()) : uint32_t(raw.size());

    handle out;
    int32_t total = int32_t(GDIpngOffset + tableBytes + pixelBytes);
    if (!out.setSizeZeroed(total))
        return false;
    uint8_t* b = out.data();
    std::memset(b, 0, size_t(total));
    writePictHeader(b, GDIpictPixmap);
    uint8_t* h = b + GDIpictHeaderSize;
    BYTEputShortBE(GDIpixmapHeaderSize, h);
    h[2] = GDIpixmapSignature;
    h[3] = 16;
    BYTEputShortBE(uint16_t(rowBytes), h + 4);
    // Only bottom and right are written. Top and left stay 0 from the clearing above, as does the
    // word at offset 14, which the reader requires to be 0.
    BYTEputShortBE(uint16_t(height), h + 10);
    BYTEputShortBE(uint16_t(width), h + 12);
    BYTEputShortBE(uint16_t(bpp), h + 16);
    BYTEputShortBE(1, h + 18);
    BYTEputShortBE(uint16_t(bpp), h + 20);
    BYTEputShortBE(uint16_t(tableBytes), h + 22);
    BYTEputLongBE(pixelBytes, h + 24);
    BYTEputShortBE(packed ? 1 : 0, h + 28);
    uint8_t* t = b + GDIpngOffset;
    if (colours)
        BYTEputShortBE(uint16_t(colours - 1), t + 6);
    for (uint32_t i = 0; i < colours && i < d.info.colors; i++) {
        const uint8_t* e = d.table + 4 * i;  // blue, green, red
        // Multiplying by 257 repeats the byte in both halves, 0x80 becoming 0x8080, so the reader
        // gets the exact value back from the high byte.
        BYTEputShortBE(uint16_t(e[2] * 257), t + 8 + 8 * i + 2);
        BYTEputShortBE(uint16_t(e[1] * 257), t + 8 + 8 * i + 4);
        BYTEputShortBE(uint16_t(e[0] * 257), t + 8 + 8 * i + 6);
    }
    std::memcpy(t + tableBytes, pixels, pixelBytes);
    out.setLength(total);
    // The caller's picture is replaced only now, when the new block is complete; every refusal
    // above leaves it as it was.
    picture = std::move(out);
    return true;
}

// ---- kind 10 and PNG ----

HPIXMAP PNGreadDIB(const uint8_t* bytes, int32_t length, uint32_t* width, uint32_t* height, uint32_t* depth)
{
    os::PngInfo info;
    if (!bytes || length <= 0 || os::pngInfo(bytes, size_t(length), info) != os::PngOk)
        return nullptr;
    // With all three pointers given this is only a size query: the values are filled in and null
    // is returned although nothing failed. If any of them is null, the image is decoded.
    if (width && height && depth) {
        *width = info.width;
        *height = info.height;
        *depth = info.palette ? 8 : info.alphaChannel ? 32 : 24;
        return nullptr;
    }
    // The size comes from the file, so it is limited before the pixmap is created.
    if (uint64_t(info.width) * info.height > os::kPngMaxPixels || info.width > 0x7FFFFFFF ||
        info.height > 0x7FFFFFFF)
        return nullptr;
    uint8_t bpp = info.alphaChannel ? 32 : 24;
    GDIpixmapOwner out(GDIcreateHPIXMAP(int32_t(info.width), int32_t(info.height), bpp, 0));
    Dib d;
    if (!dibOf(out.pix, d))
        return nullptr;
    // Bottom row first: a negative stride, the buffer's start being the bottom row.
    uint8_t* top = d.pixels + d.stride * (d.info.height - 1);
    // The decoder delivers the top row first; the negative step makes it fill the pixmap from its
    // last row in memory back to the first.
    int32_t stride = -int32_t(d.stride);
    // Such an image has no alpha channel and gets 24 bits. It is decoded with alpha into a buffer
    // of its own, and just the three colour bytes of each pixel are copied.
    if (bpp == 24 && info.transparency) {
        // Colours are kept where a transparency chunk would lay them on black.
        std::vector<uint8_t> rgba(size_t(info.width) * 4 * info.height);
        if (os::pngDecode(bytes, size_t(length), os::PngBgra32, rgba.data(), int32_t(info.width * 4)) != os::PngOk)
            return nullptr;
        for (uint32_t y = 0; y < info.height; y++)
            for (uint32_t x = 0; x < info.width; x++)
                std::memcpy(top - ptrdiff_t(y) * ptrdiff_t(d.stride) + 3 * x, &rgba[(size_t(y) * info.width + x) * 4], 3);
        return out.release();
    }
    if (os::pngDecode(bytes, size_t(length), bpp == 32 ? os::PngBgra32 : os::PngBgr24, d.pixels, stride) != os::PngOk)
        return nullptr;
    return out.release();
}

bool PNGwriteDIB(HPIXMAP dib, handle& out)
{
    Dib d;
    if (!dibOf(dib, d))
        return false;
    os::PngFormat fmt;
    std::vector<uint8_t> palette;
    switch (d.info.bitsPerPixel) {
    case 8:
        fmt = os::PngPalette8;
        // The encoder gets a full table of 256 entries even when the pixmap has fewer; the
        // remaining ones are zero.
        palette.assign(256 * 4, 0);
        std::memcpy(palette.data(), d.table, 4 * std::min<size_t>(d.info.colors, 256));
        break;
    case 24: fmt = os::PngBgr24; break;
    case 32: fmt = os::PngBgra32; break;
    default: return false;
    }
    std::vector<uint8_t> png;
    if (os::pngEncode(d.info.width, d.info.height, fmt, d.pixels, -int32_t(d.stride),
                      palette.empty() ? nullptr : palette.data(), png) != os::PngOk)
        return false;
    // The PNG is appended to what the handle already holds, which lets GDIdibToPngPicture put its
    // header there first. The length therefore has to be right on entry.
    int32_t at = std::max(out.length(), 0);
    if (uint64_t(at) + png.size() > 0x7FFFFF00 || !out.setSize(int32_t(at + png.size())))
        return false;
    std::memcpy(out.data() + at, png.data(), png.size());
    out.setLength(int32_t(at + png.size()));
    return true;
}

void GDIsetJpegConversion(bool on) { jpegMode = on; }
bool GDIjpegConversion() { return jpegMode; }

// Encodes the pixmap and decodes it again through the JPEG component, so the result carries the
// losses of that format. The source is not consumed, and the caller owns the pixmap returned.
HPIXMAP GDIjpegRoundTrip(HPIXMAP pixmap)
{
    int16_t position = 0;
    piccomponent* jpeg = nullptr;
    if (!EXTCOMPfindFormatOrLibrary("JPEG", position, jpeg) || !jpeg) {
        MSGokTextIcon(COMPnoJpegText, MSGiconWarning);
        return nullptr;
    }
    COMPcall encode;
    encode.image = pixmap;
    if (EXTCOMPsendMessage(jpeg, COMPmsgEncode, encode) != 1)
        return nullptr;
    COMPcall decode;
    // The encoded data is moved, not copied, from one call into the next.
    decode.first = std::move(encode.first);
    if (EXTCOMPsendMessage(jpeg, COMPmsgToPixmap, decode) != 1) {
        GDIdeleteHPIXMAP(decode.result);
        return nullptr;
    }
    HPIXMAPinfo in, out;
    GDIgetHPIXMAPinfo(pixmap, &in);
    GDIgetHPIXMAPinfo(decode.result, &out);
    // A decoded image is accepted only with the same width and height and at 24 bits, because
    // GDIdibToPngPicture goes on using the size of the original for its header.
    if (out.width != in.width || out.height != in.height || out.bitsPerPixel != 24) {
        GDIdeleteHPIXMAP(decode.result);
        return nullptr;
    }
    return decode.result;
}

bool GDIdibToPngPicture(HPIXMAP dib, handle& picture)
{
    Dib d;
    if (!dibOf(dib, d))
        return false;
    GDIpixmapOwner full;
    if (d.info.bitsPerPixel <= 8 || d.info.bitsPerPixel == 16) {
        // Palette and 16-bit images are brought to true colour first. The view still describes the
        // original afterwards, which the depth test and the size fields below rely on.
        full.reset(viaBitmap(dib, false));
        if (!full.pix)
            return false;
        dib = full.pix;
    }
    GDIpixmapOwner coded;
    // Images of 32 bits bypass the JPEG step, which returns only 24 bits and would lose their
    // fourth channel. Images that came with 16 bits bypass it too.
    if (jpegMode && (d.info.bitsPerPixel <= 8 || d.info.bitsPerPixel == 24)) {
        coded.reset(GDIjpegRoundTrip(dib));
        if (!coded.pix)
            return false;
        dib = coded.pix;
    }
    handle out;
    if (!out.setSizeZeroed(GDIpngOffset))
        return false;
    std::memset(out.data(), 0, GDIpngOffset);
    // PNGwriteDIB appends at this length, so it has to be exactly the place where the readers look
    // for the PNG.
    out.setLength(GDIpngOffset);
    writePictHeader(out.data(), GDIpictPng);
    uint8_t* h = out.data() + GDIpictHeaderSize;
    h[2] = GDIpixmapSignature;
    h[3] = 16;
    // Sizes beyond 16 bits stay 0: readers then take them from the PNG.
    if (d.info.width <= 0x7FFF && d.info.height <= 0x7FFF) {
        BYTEputShortBE(uint16_t(d.info.height), h + 10);
        BYTEputShortBE(uint16_t(d.info.width), h + 12);
    }
    if (!PNGwriteDIB(dib, out))
        return false;
    picture = std::move(out);
    return true;
}

// ---- kind 0 and kind 4 ----

namespace {

HPIXMAP monoToDib(const uint8_t* bytes, int32_t length)
{
    const uint8_t* p = bytes + GDIpictHeaderSize;
    int32_t avail = length - GDIpictHeaderSize;
    if (avail < monoHeaderSize)
        return nullptr;
    int32_t rowBytes = BYTEgetShortBE(p + 4);
    int32_t height = int32_t(be16s(p + 14)) - be16s(p + 6) + 1;
    // The width comes from the row length and not from the stored edges, so the padding bits at
    // the end of a row become pixels too: 4 bytes give 32.
    int32_t width = rowBytes * 8;
    // All rows must lie within the payload; the product is formed in 64 bits so that it cannot
    // wrap.
    if (rowBytes <= 0 || height <= 0 || uint64_t(rowBytes) * uint64_t(height) > uint64_t(avail - monoHeaderSize))
        return nullptr;
    GDIpixmapOwner out(GDIcreateHPIXMAP(width, height, 1, 0));
    Dib d;
    if (!dibOf(out.pix, d))
        return nullptr;
    qColorEntry bw[2] = {{255, 255, 255, 0}, {0, 0, 0, 0}};  // 1 is black
    GDIsetColorEntries(out.pix, 0, 2, bw);
    const uint8_t* bits = p + monoHeaderSize;
    size_t n = std::min<size_t>(size_t(rowBytes), d.stride);
    for (int32_t y = 0; y < height; y++)  // top row first in the picture, last in the pixmap
        std::memcpy(d.pixels + size_t(height - 1 - y) * d.stride, bits + size_t(y) * size_t(rowBytes), n);
    return out.release();
}

}  // namespace

HPIXMAP GDIreadBMPbytes(const uint8_t* bytes, int32_t length, uint8_t fileHeader)
{
    if (GDIpictKind(bytes, length) < 0)
        return nullptr;
    const uint8_t* payload = bytes + GDIpictHeaderSize;
    int32_t avail = length - GDIpictHeaderSize;
    int64_t pixelOffset = 0;
    int32_t at = 0;
    // The caller decides whether a file header is skipped. The pixel offset in it is believed only
    // when the header starts with "BM"; otherwise it stays 0 and the place is worked out below.
    if (fileHeader) {
        if (avail < fileHeaderSize)
            return nullptr;
        if (payload[0] == 'B' && payload[1] == 'M')
            pixelOffset = GDI_getLE32(payload + 10);
        at = fileHeaderSize;
    }
    GDIdibHeader h;
    // The lowest 32-bit height is refused because it has no positive counterpart, and the height
    // is made positive further down.
    if (!GDIreadDibHeader(payload + at, avail - at, h) || h.width <= 0 || h.height == 0 || h.height == INT32_MIN ||
        h.planes != 1)
        return nullptr;
    // Has to be noted before the header is rewritten to the 40-byte form, since the place and
    // entry size of the source table depend on it.
    bool old = h.size == uint32_t(GDIoldDibHeaderSize);
    uint32_t colours = GDIdibColourCount(h);
    if (colours > 256 && h.bitsPerPixel <= 8)
        return nullptr;
    if (colours > 4096)
        return nullptr;
    int32_t height = std::abs(h.height);
    int64_t stride = GDIdibStride(h.width, h.bitsPerPixel);
    // At most 2 to the power 26 pixels, so 8192 by 8192 just passes. At up to 32 bits a pixel the
    // block then stays well within a 32-bit length.
    if (!stride || uint64_t(h.width) * uint64_t(height) > (uint64_t(1) << 26))
        return nullptr;
    int64_t computed = stride * height;
    uint32_t extraMasks = (!old && h.bitsPerPixel == 32 && h.compression == 3) ? 12 : 0;
    // The announced size counts only for compressed data, and even there it cannot exceed the size
    // worked out from width and height.
    int64_t imageSize = h.compression == 0 || h.imageSize == 0 ? computed : std::min<int64_t>(h.imageSize, computed);
    if (old) {
        h.size = GDIdibHeaderSize;
        h.colorsUsed = h.colorsImportant = colours;
    }
    h.imageSize = uint32_t(imageSize);
    int64_t tableOut = 4 * int64_t(colours) + extraMasks;
    int64_t total = GDIdibHeaderSize + tableOut + imageSize;
    // Not held by an owner object, so each refusal from here on has to delete it itself.
    HPIXMAP out = ZVnew<handle>();
    if (!out->setSizeZeroed(int32_t(total))) {
        ZVdelete(out);
        return nullptr;
    }
    uint8_t* o = out->data();
    std::memset(o, 0, size_t(total));
    out->setLength(int32_t(total));
    GDIwriteDibHeader(h, o);
    // The colour table follows the header: 3-byte entries of the old form are widened.
    int64_t tableAt = at + (old ? GDIoldDibHeaderSize : GDIdibHeaderSize);
    int64_t tableIn = old ? 3 * int64_t(colours) : tableOut;
    // A block that ends inside its colour table is refused, whereas missing pixels are tolerated
    // further down.
    if (tableAt + tableIn > avail) {
        ZVdelete(out);
        return nullptr;
    }
    for (uint32_t i = 0; i < colours; i++) {
        // With 256 colours, 768 bytes are read and 1024 written. The fourth byte of each entry
        // stays 0 from the clearing.
        if (old)
            std::memcpy(o + GDIdibHeaderSize + 4 * i, payload + tableAt + 3 * i, 3);
        else
            std::memcpy(o + GDIdibHeaderSize + 4 * i, payload + tableAt + 4 * i, 4);
    }
    if (extraMasks)
        std::memcpy(o + GDIdibHeaderSize + 4 * colours, payload + tableAt + 4 * colours, extraMasks);
    int64_t from = tableAt + tableIn;
    // An offset counts from the file header, which is the start of the payload. One that is 0 or
    // points past the end is ignored, and the pixels are then sought after the table.
    if (fileHeader && pixelOffset > 0 && pixelOffset < avail)
        from = pixelOffset;
    else if (fileHeader && h.bitsPerPixel == 24)
        from += 1024;  // a writer that left the offset out is taken to have kept a full table
    // A shortened file is accepted: what is there is copied and the rest stays zero. A start
    // beyond the end gives a negative count, which becomes 0.
    int64_t n = std::max<int64_t>(0, std::min<int64_t>(imageSize, avail - from));
    if (n > 0)
        std::memcpy(o + GDIdibHeaderSize + tableOut, payload + from, size_t(n));
    if (h.height < 0 && h.compression == 0) {
        // A top-down image is stored bottom row first, as every pixmap is.
        uint8_t* rows = o + GDIdibHeaderSize + tableOut;
        // Rows are exchanged from both ends inwards: of 5 rows, 0 changes with 4 and 1 with 3,
        // while the middle one stays. Only uncompressed data has rows of equal length in full
        // number, which this needs.
        for (int32_t y = 0; y < height / 2; y++)
            std::swap_ranges(rows + y * stride, rows + (y + 1) * stride, rows + (height - 1 - y) * stride);
        // The header is written a second time so that the stored height agrees with the new row
        // order.
        h.height = height;
        GDIwriteDibHeader(h, o);
    }
    return out;
}

HPIXMAP GDIreadBMP(const handle& picture, uint8_t fileHeader)
{
    return GDIreadBMPbytes(picture.data(), picture.length(), fileHeader);
}

os::Handle GDIpaletteFromDIB(HPIXMAP dib)
{
    Dib d;
    // Pixmaps without a colour table, such as true-colour ones, give 0. A palette that is returned
    // belongs to the caller.
    if (!dibOf(dib, d) || !d.info.colors)
        return 0;
    std::vector<qColorEntry> e(d.info.colors);
    GDIgetColorEntries(dib, 0, uint16_t(e.size()), e.data());
    for (auto& c : e)
        c.flags = 0;
    return GDIcreatePalette(uint16_t(e.size()), e.data());
}

// ---- conversions ----

HPIXMAP GDIHPIXMAPfromSharedPicture(const uint8_t* bytes, int32_t length)
{
    // The pixmap returned belongs to the caller. Null means either a damaged picture or a kind not
    // handled here; bitmap files and metafiles take other ways through GDIconvToSharedPict.
    switch (GDIpictKind(bytes, length)) {
    case GDIpictPixmap: return GDIpixmapPictureToDib(bytes, length);
    case GDIpictPng:
        return length > GDIpngOffset ? PNGreadDIB(bytes + GDIpngOffset, length - GDIpngOffset, nullptr, nullptr, nullptr)
                                     : nullptr;
    case GDIpictMono: return monoToDib(bytes, length);
    default: return nullptr;
    }
}

bool GDIisAlphaImage(const uint8_t* bytes, int32_t length)
{
    if (GDIpictKind(bytes, length) != GDIpictPng || length <= GDIpngOffset)
        return false;
    os::PngInfo info;
    // Only a real alpha channel counts. An image that merely has a transparency chunk is not
    // reported, in line with PNGreadDIB, which gives it 24 bits.
    return os::pngInfo(bytes + GDIpngOffset, size_t(length - GDIpngOffset), info) == os::PngOk && info.alphaChannel;
}

void GDIpictGetMaskSettings(uint16_t& first, uint16_t& second, uint8_t& third)
{
    first = 0xFFFF;
    second = 0;
    third = 255;
}

void GDIconvToRizurUvit(const uint8_t*, int32_t, handle&) {}

namespace {
// A metafile picture drawn at its bounds into a white bitmap of the screen's
// kind, then kept as a colour picture of that bitmap.
bool metafileToColorShared(handle& picture, uint8_t png)
{
    qrect b;
    GDIpictGetBoundsBytes(picture.data(), picture.length(), &b);
    // The bounds include their last row and column, hence the 1: from 0 to 95 makes 96 pixels.
    const int32_t w = b.right - b.left + 1, h = b.bottom - b.top + 1;
    if (w <= 0 || h <= 0)
        return false;
    os::Handle bitmap = os::createBitmap(w, h, 32);
    if (!bitmap)
        return false;
    bool done = false;
    {
        std::unique_ptr<os::Dc> dc = os::Dc::memory();
        os::Handle old = dc->selectObject(bitmap);
        os::Handle whiteBrush = os::stockObject(os::StockWhiteBrush);
        dc->fillRect(os::Rect{0, 0, w, h}, whiteBrush);
        // The picture is drawn from the origin whatever its own bounds start at, so that it fills
        // the bitmap.
        qrect at{0, 0, w - 1, h - 1};
        GDIdrawPicture(dc.get(), picture.data(), picture.length(), 0, &at, 0, 0);
        // The bitmap has to leave the device context before it is read and deleted, and the end of
        // this block releases the context as well.
        dc->selectObject(old);
    }
    // The value 2 asks for a PNG without alpha. GDIbitmapToColorShared looks for alpha only at 1,
    // and the drawing has made no meaningful alpha in this 32-bit bitmap.
    done = GDIbitmapToColorShared(bitmap, picture, png ? uint8_t(2) : uint8_t(0));
    os::deleteObject(bitmap);
    return done;
}
}  // namespace

bool GDIconvToSharedPict(handle& picture, uint8_t, uint8_t png)
{
    const uint8_t* bytes = picture.data();
    int32_t length = picture.length();
    GDIpixmapOwner dib;
    switch (GDIpictKind(bytes, length)) {
    case GDIpictPng:
        // A picture already in the wanted form returns false and stays as it is, so false does not
        // always mean that something failed.
        if (png)
            return false;
        dib.reset(GDIHPIXMAPfromSharedPicture(bytes, length));
        break;
    case GDIpictPixmap:
        if (!png)
            return false;
        dib.reset(GDIpixmapPictureToDib(bytes, length));
        break;
    case GDIpictDib: {
        bool fileHeader = length >= GDIpictHeaderSize + 2 && bytes[16] == 'B' && bytes[17] == 'M';
        dib.reset(GDIreadBMPbytes(bytes, length, fileHeader));
        break;
    }
    case GDIpictMetafile:
    // Metafiles have no pixels to convert; they are drawn first, and that function replaces the
    // picture itself.
    case GDIpictEnhMetafile: return metafileToColorShared(picture, png);
    default: return false;
    }
    if (!dib.pix)
        return false;
    handle out;
    if (!(png ? GDIdibToPngPicture(dib.pix, out) : GDIdibToPixmapPicture(dib.pix, out)))
        return false;
    // The source bytes belong to the picture, so it may be replaced only after the new block has
    // been built from them.
    picture = std::move(out);
    return true;
}

bool GDIpixmapToColorShared(HPIXMAP pixmap, handle& picture, uint8_t png)
{
    handle out;
    if (!(png ? GDIdibToPngPicture(pixmap, out) : GDIdibToPixmapPicture(pixmap, out)))
        return false;
    picture = std::move(out);
    return true;
}

bool GDIbitmapToColorShared(os::Handle bitmap, handle& picture, uint8_t png)
{
    os::BitmapInfo info;
    if (!os::bitmapInfo(bitmap, info))
        return false;
    GDIpixmapOwner pix;
    // With 1, alpha is kept if the bitmap has it; any other value except 0 takes the colours
    // alone. With 0 the result has a palette: deeper bitmaps are reduced, the others brought to 8
    // bits.
    if (png)
        pix.reset(png == 1 && info.alpha ? GDIalphaBitmapToPIXMAP(bitmap) : GDIbitmapToPIXMAP(bitmap));
    else
        pix.reset(info.depth > 8 ? GDIreduceBitmapToPalette(bitmap) : GDIbitmapToPIXMAPdepth(bitmap, 8));
    return pix.pix && GDIpixmapToColorShared(pix.pix, picture, png);
}
