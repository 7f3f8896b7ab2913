// guilib/sharedpictures: see sharedpictures.h.
//
// The run-length coder and the PNG coder are the main program's own (platform/packbits and
// os/png), compiled into this library, and so is the metafile player (os/metafile). Device
// bitmaps (kind 2) are drawn from their rows of 1, 24 or 32 bits; no pixmap is read from them.
#include "guilib/sharedpictures.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "guilib/bitmaps.h"
#include "guilib/shapes.h"
#include "os/bitmap.h"
#include "os/display.h"
#include "os/metafile.h"
#include "os/png.h"
#include "platform/packbits.h"

namespace klpw {

namespace {

// These sizes are compared with the bytes left after the picture header, before fields are read.
// defaultExtent stands in for a metafile extent of 0 in GDIpictGetBounds.
constexpr std::int32_t oneBitRecordSize = 22, deviceBitmapRecordSize = 24, bitmapHeaderSize = 40, coreHeaderSize = 12, defaultExtent = 96;
// The low 14 bits of the row field are the row length, so a portable row is at most 16383 bytes. A
// record with bit 0x4000 set is refused, and the top bit is masked off without a test.
constexpr std::uint16_t rowBytesReserved = 0x4000, rowBytesMask = 0x3FFF;
constexpr std::int32_t tableHeaderSize = 8, tableEntrySize = 8, maxColours = 256;
// These codes differ from the alignment bits of GDIalignPicture, where 1 is centre and 2 is right.
// Here the same code is applied to both axes, so 1 also means bottom.
constexpr std::int32_t alignRight = 1, alignCentre = 2;

// The one-bit and portable records are read and written big-endian with the be functions. The
// device bitmap, packed bitmap and metafile records are read with the le functions, so the two
// sets must not be mixed within a record.
std::uint32_t be16(const std::uint8_t* p) { return std::uint32_t(p[0]) << 8 | p[1]; }
// Goes through 16 bits to get the sign: FF FE gives -2, not 65534. Rectangle edges need this,
// since left and top may be negative.
std::int32_t be16s(const std::uint8_t* p) { return std::int16_t(be16(p)); }
std::uint32_t be32(const std::uint8_t* p) { return be16(p) << 16 | be16(p + 2); }
std::uint32_t le16(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t le32(const std::uint8_t* p) { return le16(p) | le16(p + 2) << 16; }
void putBe16(std::uint8_t* p, std::uint32_t v) { p[0] = std::uint8_t(v >> 8), p[1] = std::uint8_t(v); }
void putBe32(std::uint8_t* p, std::uint32_t v) { putBe16(p, v >> 16), putBe16(p + 2, v); }

// The kind is the second byte of the header. A null or short block gives -1, which matches no case
// of the callers' switches, and any other answer guarantees that length minus the header size is
// not negative.
int kindOf(const std::uint8_t* bytes, std::int32_t length)
{
    return bytes && length >= GDIpictHeaderSize ? bytes[1] : -1;
}

// Rows are rounded up to a multiple of 4 bytes. A width of 10 at 24 bits is 240 bits, (240 + 31) /
// 32 = 8 words, so 32 bytes.
std::int32_t rowBytesOf(std::int32_t width, std::int32_t bits) { return ((width * bits + 31) / 32) * 4; }

// Deletes the pixmap on every early return of the function that holds it. release() hands the
// pixmap to the caller and leaves null behind, so that the destructor does not delete what was
// handed out.
struct PixmapOwner {
    HPIXMAP p = nullptr;
    explicit PixmapOwner(HPIXMAP x) : p(x) {}
    ~PixmapOwner() { GDIdeleteHPIXMAP(p); }
    HPIXMAP release() { return std::exchange(p, nullptr); }
};

// The rows of a pixmap, bottom row first, and their length.
std::uint8_t* bottomRow(HPIXMAP p, const HPIXMAPinfo& i)
{
    // The lock answers the top row, which lies last in memory, so the bottom row is height - 1 row
    // lengths before it. The pointer refers to the pixmap's own storage and must not be used after
    // the pixmap is deleted.
    std::uint8_t* top = GDIlockHPIXMAP(p);
    GDIunlockHPIXMAP(p);
    return top - std::size_t(i.height - 1) * std::size_t(rowBytesOf(i.width, i.bits));
}

// The record holds the row length at 4 and top, left, bottom and right at 6, 10, 14 and 18. The
// caller owns the pixmap that comes back; null means the block was refused or no pixmap could be
// made.
HPIXMAP oneBitToPixmap(const std::uint8_t* bytes, std::int32_t length)
{
    const std::uint8_t* p = bytes + GDIpictHeaderSize;
    std::int32_t avail = length - GDIpictHeaderSize;
    // The length test must come first, because the two words after it are read from the record. A
    // nonzero word at 12 or 20 refuses the picture.
    if (avail < oneBitRecordSize || be16(p + 12) || be16(p + 20))
        return nullptr;
    std::int32_t rowBytes = std::int32_t(be16(p + 4)), height = be16s(p + 14) - be16s(p + 6) + 1;
    // The product is taken in 64 bits and compared with what follows the record, so the copy below
    // stays inside the block.
    if (rowBytes <= 0 || height <= 0 ||
        std::int64_t(rowBytes) * height > std::int64_t(avail - oneBitRecordSize))
        return nullptr;
    // The width comes from the row length and not from the record's left and right: 4 bytes a row
    // make 32 pixels, padding bits included.
    PixmapOwner out(GDIcreateHPIXMAP(rowBytes * 8, height, 1, false));
    if (!out.p)
        return nullptr;
    // A set bit is black: index 1 of the table.
    const qColorEntry blackOnWhite[2] = {{255, 255, 255, 0}, {0, 0, 0, 0}};
    GDIsetColorEntries(out.p, 0, 2, blackOnWhite);
    HPIXMAPinfo i;
    GDIgetHPIXMAPinfo(out.p, &i);
    std::uint8_t* rows = bottomRow(out.p, i);
    // The pixmap's rows may be longer than the stored ones. Stored rows of 2 bytes go into rows of
    // 4, which is why the two offsets below use different steps and the copy takes the shorter
    // length.
    std::int32_t step = rowBytesOf(i.width, 1);
    const std::uint8_t* bits = p + oneBitRecordSize;
    for (std::int32_t y = 0; y < height; ++y)  // the picture's top row first, the pixmap's last
        std::memcpy(rows + std::size_t(height - 1 - y) * std::size_t(step), bits + std::size_t(y) * std::size_t(rowBytes),
                    std::size_t(std::min(rowBytes, step)));
    return out.release();
}

// The bytes of one pixmap row from a stored row of 2 bits per pixel: each pixel a nibble.
void widenTwoBits(const std::uint8_t* from, std::int32_t width, std::uint8_t* to)
{
    // The leftmost pixel is in the top two bits of a byte. Pixel 5 comes from byte 1 shifted right
    // by 4 and goes into the low nibble of byte 2. Pixels must be taken left to right: an even one
    // assigns the whole byte and clears the low nibble, which the odd one then fills.
    for (std::int32_t x = 0; x < width; ++x) {
        std::uint8_t v = (from[x / 4] >> (6 - 2 * (x % 4))) & 3;
        if (x % 2 == 0)
            to[x / 2] = std::uint8_t(v << 4);
        else
            to[x / 2] |= v;
    }
}

// Where a picture of w x h goes in the destination.
qrect placeOf(const qrect& d, std::int32_t w, std::int32_t h, std::int16_t alignment)
{
    auto one = [&](std::int32_t lo, std::int32_t hi, std::int32_t size) {
        // Rectangles here include their right and bottom edges, hence the + 1. In 10 to 19 there
        // is room for 10, and a size of 4 starts at 16 when aligned right and at 13 when centred.
        std::int32_t room = hi - lo + 1;
        // A picture as large as the room or larger starts at the left or top edge whatever the
        // alignment, and sticks out on the far side.
        if (size >= room)
            return lo;
        if (alignment == alignRight)
            return hi - size + 1;
        if (alignment == alignCentre)
            return lo + (room - size) / 2;
        return lo;
    };
    std::int32_t x = one(d.left, d.right, w), y = one(d.top, d.bottom, h);
    return qrect{x, y, x + w - 1, y + h - 1};
}

// The placement of a picture of its bounds: the destination, or its own size aligned there (on a
// device other than the screen scaled from the screen's resolution to the device's).
qrect placement(os::Dc* dc, const qrect& d, std::int32_t w, std::int32_t h, bool natural, std::int16_t alignment)
{
    // Without natural the picture is stretched over the whole destination, and neither its size
    // nor the alignment matters.
    if (!natural)
        return d;
    std::int32_t sx = os::screenDpiX(), sy = os::screenDpiY();
    // A zero screen resolution would be divided by, so it leaves the size unscaled. With a 96 dpi
    // screen and a 600 dpi device, a width of 100 becomes 100 * 600 / 96 = 625. The 64-bit product
    // keeps large widths from overflowing on the way.
    if (sx > 0 && sy > 0 && (dc->dpiX() != sx || dc->dpiY() != sy)) {
        w = std::int32_t(std::int64_t(w) * dc->dpiX() / sx);
        h = std::int32_t(std::int64_t(h) * dc->dpiY() / sy);
    }
    return placeOf(d, w, h, alignment);
}

// The rows of a packed bitmap (kind 4) checked against the block: header, colour count and where
// the rows start; false when the block does not hold them.
struct PackedBitmap {
    // layout.colors and rows point into the block that was read; nothing is copied. The block has
    // to stay in place until the drawing is done.
    os::ImageLayout layout;
    const std::uint8_t* rows = nullptr;
};

bool readPacked(const std::uint8_t* p, std::int32_t avail, PackedBitmap& out)
{
    if (avail < coreHeaderSize)
        return false;
    // The first field is the header's own size and decides the form: 12 has 16-bit width and
    // height, 40 or more has 32-bit ones. The size is also where the colour table starts, so
    // longer headers are stepped over.
    std::uint32_t size = le32(p);
    std::int64_t width = 0, height = 0;
    std::int32_t bits = 0, entry = 4;
    std::uint32_t used = 0;
    if (size == std::uint32_t(coreHeaderSize)) {
        width = le16(p + 4), height = std::int16_t(le16(p + 6)), bits = std::int32_t(le16(p + 10)), entry = 3;
    } else if (size >= std::uint32_t(bitmapHeaderSize) && avail >= bitmapHeaderSize) {
        width = std::int32_t(le32(p + 4)), height = std::int32_t(le32(p + 8)), bits = std::int32_t(le16(p + 14));
        if (le32(p + 16) != 0)  // compressed rows are not read
            return false;
        used = le32(p + 32);
    } else {
        return false;
    }
    if (width <= 0 || height == 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return false;
    // A count of 0 means the full table of the depth: 16 entries at 4 bits, 256 at 8. Depths above
    // 8 get no table, whatever count the header gives.
    std::int64_t colours = bits <= 8 ? (used ? used : 1u << bits) : 0;
    if (colours > maxColours || entry != 4)  // 3-byte tables are not the layout the drawing reads
        return false;
    out.layout.width = std::int32_t(width);
    // A negative height means that the rows are stored from the top. The sign moves into topDown
    // and the layout keeps the positive height.
    out.layout.height = std::int32_t(height < 0 ? -height : height);
    out.layout.topDown = height < 0;
    out.layout.bpp = bits;
    std::int64_t tableAt = size, rowsAt = tableAt + colours * entry;
    // Compared in 64 bits, so a large header size cannot wrap around and pass. The pixel limit is
    // the one used for PNG pictures and device bitmaps too.
    if (rowsAt + std::int64_t(out.layout.imageSize()) > avail || std::uint64_t(width) * out.layout.height > os::kPngMaxPixels)
        return false;
    out.layout.colors = colours ? p + tableAt : nullptr;
    out.layout.colorCount = std::size_t(colours);
    out.rows = p + rowsAt;
    return true;
}

void drawPixmapAt(os::Dc* dc, HPIXMAP pixmap, const qrect& place)
{
    HPIXMAPinfo i;
    GDIgetHPIXMAPinfo(pixmap, &i);
    // Alpha needs a temporary bitmap, which is deleted here once drawn. Without alpha support a
    // 32-bit pixmap takes the plain path below like other depths.
    if (i.bits == 32 && GDIhasAlphaSupport()) {
        os::Handle bmp = GDIalphaPixmapToBitmap(pixmap);
        qrect src{0, 0, i.width - 1, i.height - 1}, dst = place;
        GDIdrawAlphaBitmap(dc, bmp, &src, &dst, true);
        os::deleteObject(bmp);
        return;
    }
    // The previous background mode is put back after drawing, because the context belongs to the
    // caller.
    int oldMode = dc->setBkMode(1);  // transparent
    GDIdrawHPIXMAP(dc, pixmap, nullptr, &place, true);
    dc->setBkMode(oldMode);
}

// Writes the header of a picture of the kind into out, sized to at least size bytes.
bool startPicture(handle& out, std::uint8_t kind, std::int32_t size)
{
    // The length is set as well as the size, since append() writes at the current length. All
    // bytes but the kind are zero, so the writers fill in just the fields that differ from 0.
    if (!out.setSizeZeroed(size))
        return false;
    std::memset(out.data(), 0, std::size_t(size));
    out.data()[1] = kind;
    out.setLength(size);
    return true;
}

bool append(handle& out, const std::uint8_t* bytes, std::int32_t n)
{
    std::int32_t at = out.length();
    if (!out.setSize(at + n))
        return false;
    // data() is asked for after the block has grown, so the copy goes to where the block is now.
    // The length moves on last, which lets several appends follow each other.
    std::memcpy(out.data() + at, bytes, std::size_t(n));
    out.setLength(at + n);
    return true;
}

// A deep pixmap (24 or 32 bits) of a pixmap of any depth, for the PNG writer.
HPIXMAP deepCopy(HPIXMAP pixmap, std::int32_t bits)
{
    HPIXMAPinfo i;
    GDIgetHPIXMAPinfo(pixmap, &i);
    os::Handle bmp = GDIalphaPixmapToBitmap(pixmap);
    HPIXMAP out = bits == 32 ? GDIalphaBitmapToPIXMAP(bmp) : GDIbitmapToPIXMAP(bmp);
    os::deleteObject(bmp);
    return out;
}

// The palette true colour is reduced onto for kind 5: the colour cube, then greys.
const std::vector<qColorEntry>& reductionPalette()
{
    static const std::vector<qColorEntry> table = [] {
        // The cube takes 6 * 6 * 6 = 216 entries and leaves 40 for greys. Entries are given blue,
        // green, red, and red varies slowest: pure red is index 5 * 36 = 180.
        constexpr int levels = 6, step = 51, greys = maxColours - levels * levels * levels;
        std::vector<qColorEntry> t;
        for (int r = 0; r < levels; ++r)
            for (int g = 0; g < levels; ++g)
                for (int b = 0; b < levels; ++b)
                    t.push_back(qColorEntry{std::uint8_t(b * step), std::uint8_t(g * step), std::uint8_t(r * step), 0});
        for (int k = 1; k <= greys; ++k) {
            // Dividing by 41 keeps the greys off both ends: k = 1 gives 6 and k = 40 gives 248.
            // Black and white are already in the cube.
            auto v = std::uint8_t(k * 255 / (greys + 1));
            t.push_back(qColorEntry{v, v, v, 0});
        }
        return t;
    }();
    return table;
}

// The mapping record of a metafile picture (kinds 3 and 8) and where its bits start: a metafile
// header at 32 means the 16-byte record (32-bit numbers), one at 24 the older 8-byte record (16-bit
// numbers); otherwise the 16-byte record. False for a block too short for either.
struct MetafileView {
    std::int32_t mode = 0, xExtent = 0, yExtent = 0;
    const std::uint8_t* bits = nullptr;
    std::size_t length = 0;
};

bool metafileHeaderAt(const std::uint8_t* bytes, std::int32_t length, std::int32_t at)
{
    constexpr std::uint32_t memoryKind = 1, diskKind = 2, version1 = 0x100, version3 = 0x300;
    // Both words read below lie within these 6 bytes, so this test covers them. A position past
    // the end of the block simply answers false.
    if (length < at + 6)
        return false;
    std::uint32_t kind = le16(bytes + at), version = le16(bytes + at + 4);
    return (kind == memoryKind || kind == diskKind) && (version == version1 || version == version3);
}

bool metafileView(const std::uint8_t* bytes, std::int32_t length, MetafileView& out)
{
    constexpr std::int32_t longBits = GDIpictHeaderSize + 16, shortBits = GDIpictHeaderSize + 8;
    const std::uint8_t* p = bytes + GDIpictHeaderSize;
    std::int32_t bitsAt = longBits;
    // The position after the long record is tried first and wins if both places look like a
    // header. The short form needs no length test of its own, since finding a header at shortBits
    // proves that the 8 bytes before it are there.
    if (!metafileHeaderAt(bytes, length, longBits) && metafileHeaderAt(bytes, length, shortBits)) {
        out.mode = std::int16_t(le16(p)), out.xExtent = std::int16_t(le16(p + 2)), out.yExtent = std::int16_t(le16(p + 4));
        bitsAt = shortBits;
    } else {
        if (length < longBits)
            return false;
        out.mode = std::int32_t(le32(p)), out.xExtent = std::int32_t(le32(p + 4)), out.yExtent = std::int32_t(le32(p + 8));
    }
    out.bits = bytes + bitsAt;
    // May be 0 when the block ends right after the long record; the bits point into the caller's
    // block.
    out.length = std::size_t(length - bitsAt);
    return true;
}

}  // namespace

// Checks the record field by field, then unpacks the rows if needed and copies them into a new
// pixmap that the caller owns. Stored rows are bottom row first, as in the pixmap, so unlike the
// one-bit kind they are not turned over. Any failed check answers null.
HPIXMAP GDIportableToPixmap(const std::uint8_t* r, std::int32_t length)
{
    if (!r || length < GDIportableRecordSize)
        return nullptr;
    std::uint32_t recordSize = be16(r), rowField = be16(r + 4);
    std::int32_t bits = std::int32_t(be16(r + 16));
    if (r[2] != GDIportableSignature || (rowField & rowBytesReserved) || be16(r + 18) != 1 || be16(r + 20) != be16(r + 16) ||
        be16(r + 14) != 0)
        return nullptr;
    std::int32_t rowBytes = std::int32_t(rowField & rowBytesMask);
    // Right and bottom are exclusive in this record: left 0 and right 100 make a width of 100.
    // Signed edges allow heights up to 65535.
    std::int32_t width = be16s(r + 12) - be16s(r + 8), height = be16s(r + 10) - be16s(r + 6);
    if (width <= 0 || height <= 0 || rowBytes <= 0 || (bits != 1 && bits != 2 && bits != 4 && bits != 8))
        return nullptr;
    if (bits == 8 && rowBytes < width)
        return nullptr;
    // A row has to hold all its pixels, or the copying would take them from the next row. A width
    // of 10 at 4 bits needs 40 bits, so 5 bytes are just enough.
    if (std::int64_t(rowBytes) * 8 < std::int64_t(width) * bits)
        return nullptr;
    std::int32_t tableSize = std::int32_t(be16(r + 22));
    std::uint32_t dataLength = be32(r + 24);
    bool packed = be16(r + 28) == 1;
    // The table starts at the record size the block itself states, and the rows follow the table.
    // The sums are 64-bit, so the test against the length cannot be passed by overflow.
    std::int64_t tableAt = recordSize, dataAt = tableAt + tableSize;
    if (dataAt > length || (tableSize && tableSize < tableHeaderSize))
        return nullptr;
    // The colours: the stored count minus 1; one colour, none or too many give white and black.
    std::vector<qColorEntry> colours;
    if (tableSize) {
        std::int32_t stored = std::int32_t(be16(r + tableAt + 6)) + 1;
        // The stored count must also fit the table's stated size. If it does not, the picture is
        // still read, with the two default colours.
        if (stored > 1 && stored <= maxColours && tableHeaderSize + std::int64_t(stored) * tableEntrySize <= tableSize)
            for (std::int32_t k = 0; k < stored; ++k) {
                const std::uint8_t* e = r + tableAt + tableHeaderSize + std::int64_t(k) * tableEntrySize;
                // Each entry is a word that is skipped and then red, green and blue as 16-bit
                // numbers. Their high byte is kept, so 0x8080 becomes 0x80; the colour entry is
                // filled blue first.
                colours.push_back(qColorEntry{e[6], e[4], e[2], 0});
            }
    }
    if (colours.empty())
        colours = {{255, 255, 255, 0}, {0, 0, 0, 0}};
    // At most 16383 * 65535 = 1073659905, which is why the cast to 32 bits for the unpacking below
    // loses nothing.
    std::int64_t need = std::int64_t(rowBytes) * height;
    const std::uint8_t* data = r + dataAt;
    std::int64_t available = length - dataAt;
    // Declared outside the branch because data points into it until the rows have been copied.
    handle unpacked;
    if (packed) {
        // dataLength is compared with the bytes left before it is cast, so a value above the
        // signed range is refused. Rows that are not packed may have bytes to spare, but not fewer
        // than needed.
        if (dataLength > available || !PICunpackBits(data, std::int32_t(dataLength), std::int32_t(need), unpacked))
            return nullptr;
        data = unpacked.data();
        available = need;
    } else if (std::int64_t(dataLength) > available || std::int64_t(dataLength) < need) {
        return nullptr;
    }
    PixmapOwner out(GDIcreateHPIXMAP(width, height, bits, false));
    if (!out.p)
        return nullptr;
    GDIsetColorEntries(out.p, 0, std::int32_t(colours.size()), colours.data());
    HPIXMAPinfo i;
    GDIgetHPIXMAPinfo(out.p, &i);
    // The row step comes from the depth the pixmap reports, not from the record's: rows of 2 bits
    // are written out as nibbles.
    std::int32_t step = rowBytesOf(i.width, i.bits);
    std::uint8_t* rows = bottomRow(out.p, i);
    if (bits == 2) {
        for (std::int32_t y = 0; y < height; ++y)
            widenTwoBits(data + std::int64_t(y) * rowBytes, width, rows + std::int64_t(y) * step);
    } else if (rowBytes == step) {
        std::memcpy(rows, data, std::size_t(need));
    } else {
        // Stored and pixmap rows are padded differently. Five pixels at 8 bits may be stored in 6
        // bytes while the pixmap row has 8, so 6 are copied and the next row starts at its own
        // step.
        for (std::int32_t y = 0; y < height; ++y)
            std::memcpy(rows + std::int64_t(y) * step, data + std::int64_t(y) * rowBytes,
                        std::size_t(std::min(rowBytes, step)));
    }
    return out.release();
}

// Works in two ways. With all three pointers given it reports size and depth and answers null
// without decoding, so null is no sign of failure there. Otherwise it decodes into a pixmap the
// caller owns. If the PNG header cannot be read the three values stay untouched, which is why
// callers set them to 0 first.
HPIXMAP GDIpngToPixmap(const std::uint8_t* data, std::int32_t length, std::int32_t* width, std::int32_t* height,
                       std::int32_t* bits)
{
    if (!data || length <= 0)
        return nullptr;
    os::PngInfo info;
    if (os::pngInfo(data, std::size_t(length), info) != os::PngOk)
        return nullptr;
    bool alpha = info.alphaChannel || info.transparency;
    if (width && height && bits) {
        *width = std::int32_t(info.width), *height = std::int32_t(info.height);
        *bits = info.palette ? 8 : alpha ? 32 : 24;
        return nullptr;
    }
    if (std::uint64_t(info.width) * info.height > os::kPngMaxPixels)
        return nullptr;
    PixmapOwner out(GDIcreateHPIXMAP(std::int32_t(info.width), std::int32_t(info.height), alpha ? 32 : 24, false));
    if (!out.p)
        return nullptr;
    HPIXMAPinfo i;
    GDIgetHPIXMAPinfo(out.p, &i);
    std::int32_t step = rowBytesOf(i.width, i.bits);
    // Upright: the PNG's first row into the pixmap's top row, the last in memory (a negative step
    // names the rows from the first in memory, the image's bottom row).
    if (os::pngDecode(data, std::size_t(length), alpha ? os::PngBgra32 : os::PngBgr24, bottomRow(out.p, i), -step) !=
        os::PngOk)
        return nullptr;
    return out.release();
}

// Appends the PNG to what out already holds, which is how GDIpixmapToPngShared gets it behind the
// record. Depths 8, 24 and 32 are encoded directly; others are first converted to 24 bits in a
// copy that deep deletes at the end.
bool GDIpixmapToPng(HPIXMAP pixmap, handle& out)
{
    if (!pixmap)
        return false;
    HPIXMAPinfo i;
    GDIgetHPIXMAPinfo(pixmap, &i);
    std::unique_ptr<GDIpixmapBlock, void (*)(HPIXMAP)> deep(nullptr, &GDIdeleteHPIXMAP);
    HPIXMAP source = pixmap;
    if (i.bits != 8 && i.bits != 24 && i.bits != 32) {
        deep.reset(deepCopy(pixmap, 24));
        source = deep.get();
        if (!source)
            return false;
        // Read again because depth and row length now belong to the copy; the format and the step
        // below are taken from them.
        GDIgetHPIXMAPinfo(source, &i);
    }
    std::vector<std::uint8_t> palette;
    if (i.bits == 8) {
        palette.assign(std::size_t(maxColours) * 4, 0);
        GDIgetColorEntries(source, 0, maxColours, reinterpret_cast<qColorEntry*>(palette.data()));
    }
    os::PngFormat format = i.bits == 8 ? os::PngPalette8 : i.bits == 32 ? os::PngBgra32 : os::PngBgr24;
    std::vector<std::uint8_t> png;
    if (os::pngEncode(std::uint32_t(i.width), std::uint32_t(i.height), format, bottomRow(source, i),
                      -rowBytesOf(i.width, i.bits),
                      palette.empty() ? nullptr : palette.data(), png) != os::PngOk)
        return false;
    return append(out, png.data(), std::int32_t(png.size()));
}

HPIXMAP GDIHPIXMAPfromSharedPicture(const std::uint8_t* bytes, std::int32_t length)
{
    switch (kindOf(bytes, length)) {
    case eGDIpictOneBit: return oneBitToPixmap(bytes, length);
    case eGDIpictPortable: return GDIportableToPixmap(bytes + GDIpictHeaderSize, length - GDIpictHeaderSize);
    case eGDIpictPng:
        // At least one byte must follow the record, where the PNG begins.
        if (length <= GDIpngStart)
            return nullptr;
        return GDIpngToPixmap(bytes + GDIpngStart, length - GDIpngStart, nullptr, nullptr, nullptr);
    default: return nullptr;
    }
}

void GDIpictGetBounds(const handle& picture, qrect* b)
{
    // The result includes its right and bottom edges, so 0, 0, -1, -1 is an empty rectangle. It
    // stays that way for an unknown kind or a block too short for its record.
    if (!b)
        return;
    *b = qrect{0, 0, -1, -1};
    const std::uint8_t* bytes = picture.data();
    std::int32_t length = picture.length();
    int kind = kindOf(bytes, length);
    if (kind < 0)
        return;
    const std::uint8_t* p = bytes + GDIpictHeaderSize;
    std::int32_t avail = length - GDIpictHeaderSize;
    switch (kind) {
    case eGDIpictOneBit:
        if (avail >= oneBitRecordSize)
            *b = qrect{be16s(p + 10), be16s(p + 6), be16s(p + 18) - 1, be16s(p + 14) - 1};
        break;
    case eGDIpictDeviceBitmap:
        if (avail >= deviceBitmapRecordSize)
            *b = qrect{0, 0, std::int32_t(le32(p + 4)) - 1, std::int32_t(le32(p + 8)) - 1};
        break;
    case eGDIpictMetafile:
    case eGDIpictEnhMetafile: {
        MetafileView m;
        if (!metafileView(bytes, length, m))
            break;
        os::Rect screen = os::displayRect();
        // An extent of 0 becomes 96 and a negative one loses its sign, so -300 counts as 300. The
        // result is cut to the screen's size: 5000 on a screen 1920 wide gives a right edge of
        // 1919.
        auto extent = [](std::int32_t e) { return e ? std::abs(e) : defaultExtent; };
        *b = qrect{0, 0, std::min(extent(m.xExtent), screen.width()) - 1, std::min(extent(m.yExtent), screen.height()) - 1};
        break;
    }
    case eGDIpictPackedBitmap:
        if (avail >= bitmapHeaderSize)
            *b = qrect{0, 0, std::int32_t(le32(p + 4)) - 1, std::abs(std::int32_t(le32(p + 8))) - 1};
        break;
    case eGDIpictPortable:
    case eGDIpictPng:
        if (avail < GDIportableRecordSize)
            break;
        // A PNG picture whose four edges are all 0 has no stored size, so the size is asked from
        // the PNG itself. If that fails, w and h stay 0 and the bounds stay empty.
        if (kind == eGDIpictPng && !be16(p + 6) && !be16(p + 8) && !be16(p + 10) && !be16(p + 12)) {
            std::int32_t w = 0, h = 0, bits = 0;
            GDIpngToPixmap(bytes + GDIpngStart, length - GDIpngStart, &w, &h, &bits);
            if (w && h)
                *b = qrect{0, 0, w - 1, h - 1};
            break;
        }
        *b = qrect{be16s(p + 8), be16s(p + 6), be16s(p + 12) - 1, be16s(p + 10) - 1};
        break;
    default: break;
    }
}

bool GDIisAlphaImage(const std::uint8_t* bytes, std::int32_t length)
{
    if (kindOf(bytes, length) != eGDIpictPng || length <= GDIpngStart)
        return false;
    std::int32_t w = 0, h = 0, bits = 0;
    GDIpngToPixmap(bytes + GDIpngStart, length - GDIpngStart, &w, &h, &bits);
    // bits is still 0 if the PNG header could not be read, so such a block counts as having no
    // alpha.
    return bits == 32;
}

// Chooses by kind: pixmap kinds are decoded and drawn, bitmap kinds are stretched from their rows,
// metafiles are played. A block that is unknown or fails its checks draws nothing and reports
// nothing. The last parameter has no effect.
void GDIdrawPicture(os::Dc* dc, const std::uint8_t* bytes, std::int32_t length, std::int16_t alignment,
                    const qrect* destination, bool natural, bool)
{
    if (!dc || !destination || length < GDIpictHeaderSize)
        return;
    switch (kindOf(bytes, length)) {
    case eGDIpictOneBit:
    case eGDIpictPortable:
    case eGDIpictPng: {
        PixmapOwner pixmap(GDIHPIXMAPfromSharedPicture(bytes, length));
        if (!pixmap.p)
            return;
        HPIXMAPinfo i;
        GDIgetHPIXMAPinfo(pixmap.p, &i);
        drawPixmapAt(dc, pixmap.p, placement(dc, *destination, i.width, i.height, natural, alignment));
        return;
    }
    case eGDIpictDeviceBitmap: {
        // The bitmap record: type, width, height, row bytes (32 bits each), planes, bits per
        // pixel; the rows from the top, each of the row bytes the record gives.
        const std::uint8_t* p = bytes + GDIpictHeaderSize;
        std::int32_t avail = length - GDIpictHeaderSize;
        if (avail < deviceBitmapRecordSize)
            return;
        std::int32_t w = std::int32_t(le32(p + 4)), hgt = std::int32_t(le32(p + 8)), step = std::int32_t(le32(p + 12));
        std::int32_t planes = std::int32_t(le16(p + 16)), bits = std::int32_t(le16(p + 18));
        // The stated row length must hold w pixels, which also rules out 0 and negative steps, and
        // all the rows must lie inside the block. The pixel limit bounds the buffer allocated
        // below.
        if (w <= 0 || hgt <= 0 || planes != 1 || (bits != 1 && bits != 24 && bits != 32) ||
            std::int64_t(step) * 8 < std::int64_t(w) * bits ||
            std::int64_t(step) * hgt > std::int64_t(avail - deviceBitmapRecordSize) ||
            std::uint64_t(w) * std::uint64_t(hgt) > os::kPngMaxPixels)
            return;
        os::ImageLayout layout;
        layout.width = w, layout.height = hgt, layout.bpp = bits, layout.topDown = true;
        // A monochrome bitmap: a set bit is white.
        const std::uint8_t whiteAndBlack[8] = {0, 0, 0, 0, 255, 255, 255, 0};
        if (bits == 1)
            layout.colors = whiteAndBlack, layout.colorCount = 2;
        // The record's row length can differ from the layout's stride, so the rows are copied one
        // by one into a buffer with the stride that stretchImage is given. Bytes a shorter stored
        // row does not supply stay 0.
        std::vector<std::uint8_t> rows(layout.imageSize());
        const std::uint8_t* from = p + deviceBitmapRecordSize;
        for (std::int32_t y = 0; y < hgt; ++y)
            std::memcpy(rows.data() + std::size_t(y) * layout.stride(), from + std::size_t(y) * std::size_t(step),
                        std::min<std::size_t>(std::size_t(step), layout.stride()));
        qrect place = placement(dc, *destination, w, hgt, natural, alignment);
        os::stretchImage(*dc, GDIexclusive(place), os::Rect{0, 0, w, hgt}, layout, rows.data());
        return;
    }
    case eGDIpictPackedBitmap: {
        PackedBitmap packed;
        if (!readPacked(bytes + GDIpictHeaderSize, length - GDIpictHeaderSize, packed))
            return;
        qrect place = placement(dc, *destination, packed.layout.width, packed.layout.height, natural, alignment);
        // Set for this call and restored after it, so the caller's stretch mode survives.
        int oldStretch = dc->setStretchMode(3);  // colour on colour
        os::stretchImage(*dc, GDIexclusive(place), os::Rect{0, 0, packed.layout.width, packed.layout.height},
                         packed.layout, packed.rows);
        dc->setStretchMode(oldStretch);
        return;
    }
    case eGDIpictMetafile:
    case eGDIpictEnhMetafile: {
        MetafileView m;
        if (!metafileView(bytes, length, m))
            return;
        // The picture fills the destination, or at its own size (its extent in hundredths of a
        // millimetre, at the device's resolution) is aligned there.
        qrect place = *destination;
        // With an extent of 0 or less the own size is unknown and the picture fills the
        // destination. Otherwise 2540 at 96 dpi is 96 pixels. The device's resolution is already
        // in that number, so placeOf is called directly and not placement, which would scale
        // again.
        if (natural && m.xExtent > 0 && m.yExtent > 0) {
            constexpr std::int32_t hundredthsPerInch = 2540;
            std::int32_t w = std::int32_t(std::int64_t(m.xExtent) * dc->dpiX() / hundredthsPerInch);
            std::int32_t hgt = std::int32_t(std::int64_t(m.yExtent) * dc->dpiY() / hundredthsPerInch);
            // A tiny extent can round down to nothing, as 10 * 96 / 2540 = 0 does, so at least one
            // pixel is kept each way.
            place = placeOf(*destination, std::max(w, 1), std::max(hgt, 1), alignment);
        }
        // Playing changes the mapping and possibly pens, brushes and more, so the whole state is
        // saved and put back.
        int saved = dc->saveState();
        if (kindOf(bytes, length) == eGDIpictEnhMetafile) {
            os::playEnhMetafile(*dc, m.bits, m.length, GDIexclusive(place));
        } else {
            constexpr int anisotropic = 8;
            // The mapping mode has to be set before the viewport extent, since Windows ignores the
            // extent in the fixed modes. The extent counts pixels, hence the + 1 on inclusive
            // edges.
            dc->setMapMode(anisotropic);
            dc->setViewportOrigin(os::Point{place.left, place.top});
            dc->setViewportExtent(os::Size{place.right - place.left + 1, place.bottom - place.top + 1});
            os::playMetafile(*dc, m.bits, m.length);
        }
        dc->restoreState(saved);
        return;
    }
    default: return;
    }
}

// Writes header, record, colour table and rows in the form GDIportableToPixmap reads. Pixmaps of 4
// bits or more than 8 are first reduced to 8. The picture is built aside and moved into out at the
// end, so on failure out keeps its old content.
bool GDIpixmapToPortableShared(HPIXMAP pixmap, handle& out)
{
    if (!pixmap)
        return false;
    HPIXMAPinfo i;
    GDIgetHPIXMAPinfo(pixmap, &i);
    std::unique_ptr<GDIpixmapBlock, void (*)(HPIXMAP)> reduced(nullptr, &GDIdeleteHPIXMAP);
    HPIXMAP source = pixmap;
    if (i.bits > 8 || i.bits == 4) {
        // To 8 bits on a palette of a 6 x 6 x 6 colour cube and 40 greys (the library sets no
        // system palette): the nearest entry each.
        reduced.reset(GDIcreateHPIXMAP(i.width, i.height, 8, false));
        if (!reduced)
            return false;
        // The palette must be in the pixmap before it is read back below, because that table is
        // what readImage gets to match the colours against.
        GDIsetColorEntries(reduced.get(), 0, maxColours, reductionPalette().data());
        os::Handle bmp = GDIalphaPixmapToBitmap(pixmap);
        HPIXMAPinfo ri;
        GDIgetHPIXMAPinfo(reduced.get(), &ri);
        os::ImageLayout l;
        l.width = ri.width, l.height = ri.height, l.bpp = 8;
        std::vector<qColorEntry> table(maxColours);
        GDIgetColorEntries(reduced.get(), 0, maxColours, table.data());
        l.colors = reinterpret_cast<const std::uint8_t*>(table.data());
        l.colorCount = maxColours;
        bool ok = os::readImage(bmp, l, bottomRow(reduced.get(), ri));
        os::deleteObject(bmp);
        if (!ok)
            return false;
        source = reduced.get();
        GDIgetHPIXMAPinfo(source, &i);
    }
    // A count of 0 stands for the full table of the depth, so 8 bits give 256.
    std::int32_t colours = i.colours ? i.colours : 1 << i.bits;
    if (colours > maxColours)
        return false;
    std::int32_t rowBytes = i.bits == 8 ? i.width : (i.width * i.bits + 7) / 8;
    // Rows are made an even number of bytes: 5 pixels at 8 bits take 6, and 10 pixels at 1 bit
    // take 2.
    rowBytes += rowBytes & 1;
    // Another number of colours gets no table, and the record then states a table size of 0.
    bool table = colours == 2 || colours == 16 || colours == maxColours;
    std::int32_t tableSize = table ? tableHeaderSize + tableEntrySize * colours : 0;
    std::int32_t step = rowBytesOf(i.width, i.bits);
    std::vector<std::uint8_t> rows(std::size_t(rowBytes) * std::size_t(i.height));
    const std::uint8_t* from = bottomRow(source, i);
    for (std::int32_t y = 0; y < i.height; ++y)
        std::memcpy(rows.data() + std::size_t(y) * std::size_t(rowBytes), from + std::size_t(y) * std::size_t(step),
                    std::size_t(std::min(rowBytes, step)));
    handle packedRows;
    // Packing may fail or give nothing; the plain rows are then stored instead. The word at 28 and
    // the data length must agree with that choice, as the reader goes by them.
    bool packed = PICpackBits(rows.data(), std::int32_t(rows.size()), packedRows) && packedRows.length() > 0;
    std::int32_t dataLength = packed ? packedRows.length() : std::int32_t(rows.size());
    // The table is written behind the record and the rows are appended at this size, so
    // GDIpngStart has to equal the picture header plus the portable record.
    std::int32_t size = GDIpngStart + tableSize;
    handle picture;
    if (!startPicture(picture, eGDIpictPortable, size))
        return false;
    std::uint8_t* r = picture.data() + GDIpictHeaderSize;
    putBe16(r, GDIportableRecordSize);
    r[2] = GDIportableSignature;
    r[3] = 16;
    putBe16(r + 4, std::uint32_t(rowBytes));
    // Top and left stay 0 from startPicture, so bottom and right are the height and width
    // themselves.
    putBe16(r + 10, std::uint32_t(i.height));
    putBe16(r + 12, std::uint32_t(i.width));
    putBe16(r + 16, std::uint32_t(i.bits));
    putBe16(r + 18, 1);
    putBe16(r + 20, std::uint32_t(i.bits));
    putBe16(r + 22, std::uint32_t(tableSize));
    putBe32(r + 24, std::uint32_t(dataLength));
    putBe16(r + 28, packed ? 1 : 0);
    if (table) {
        std::vector<qColorEntry> entries(static_cast<std::size_t>(colours));
        GDIgetColorEntries(source, 0, colours, entries.data());
        std::uint8_t* t = r + GDIportableRecordSize;
        putBe16(t + 6, std::uint32_t(colours - 1));
        for (std::int32_t k = 0; k < colours; ++k) {
            std::uint8_t* e = t + tableHeaderSize + k * tableEntrySize;
            // Times 257 repeats the byte in both halves: 0x80 becomes 0x8080 and 255 becomes
            // 65535. The reader keeps the high byte and so gets the same colour back.
            putBe16(e + 2, entries[std::size_t(k)].red * 257u);
            putBe16(e + 4, entries[std::size_t(k)].green * 257u);
            putBe16(e + 6, entries[std::size_t(k)].blue * 257u);
        }
    }
    // Comes after all writes through r and t, because growing the picture may move its block and
    // leave those pointers behind.
    if (!append(picture, packed ? packedRows.data() : rows.data(), dataLength))
        return false;
    out = std::move(picture);
    return true;
}

// Writes the picture header, a record that carries little more than the size, and then the PNG.
// GDIpictGetBounds can thus answer without opening the PNG. As in the portable writer, out changes
// on success alone.
bool GDIpixmapToPngShared(HPIXMAP pixmap, handle& out)
{
    if (!pixmap)
        return false;
    HPIXMAPinfo i;
    GDIgetHPIXMAPinfo(pixmap, &i);
    std::unique_ptr<GDIpixmapBlock, void (*)(HPIXMAP)> deep(nullptr, &GDIdeleteHPIXMAP);
    HPIXMAP source = pixmap;
    if (i.bits <= 8) {
        // Drawn through its own palette into 24 bits.
        deep.reset(deepCopy(pixmap, 24));
        source = deep.get();
        if (!source)
            return false;
    }
    handle picture;
    if (!startPicture(picture, eGDIpictPng, GDIpngStart))
        return false;
    std::uint8_t* r = picture.data() + GDIpictHeaderSize;
    putBe16(r, GDIportableRecordSize);
    r[2] = GDIportableSignature;
    r[3] = 16;
    putBe16(r + 10, std::uint32_t(i.height));
    putBe16(r + 12, std::uint32_t(i.width));
    // The picture's length is GDIpngStart at this point, so the PNG is appended exactly where the
    // reader looks for it. r is not used after this, since the block may move.
    if (!GDIpixmapToPng(source, picture))
        return false;
    out = std::move(picture);
    return true;
}

// Converts in place to a PNG picture if png is set, otherwise to a portable one. False also means
// that the picture already has the wanted form, or is of a kind not converted here, such as the
// one-bit kind; the picture is unchanged in each case.
bool GDIconvToSharedPict(handle& picture, std::uint8_t, bool png)
{
    const std::uint8_t* bytes = picture.data();
    std::int32_t length = picture.length();
    int kind = kindOf(bytes, length);
    std::unique_ptr<GDIpixmapBlock, void (*)(HPIXMAP)> pixmap(nullptr, &GDIdeleteHPIXMAP);
    switch (kind) {
    case eGDIpictPortable:
        if (!png)
            return false;
        pixmap.reset(GDIHPIXMAPfromSharedPicture(bytes, length));
        break;
    case eGDIpictPng:
        if (png)
            return false;
        pixmap.reset(GDIHPIXMAPfromSharedPicture(bytes, length));
        break;
    case eGDIpictMetafile:
    case eGDIpictPackedBitmap:
    case eGDIpictEnhMetafile: {
        // Drawn at its bounds' size on white, then written.
        qrect b;
        GDIpictGetBounds(picture, &b);
        std::int32_t w = b.right - b.left + 1, h = b.bottom - b.top + 1;
        if (w <= 0 || h <= 0 || std::uint64_t(w) * std::uint64_t(h) > os::kPngMaxPixels)
            return false;
        os::Handle bmp = os::createBitmap(w, h, 32);
        os::SurfaceRef s = os::bitmapSurface(bmp);
        if (!s) {
            os::deleteObject(bmp);
            return false;
        }
        // A metafile need not paint its whole area, so what it leaves out must already be white.
        s->fill(os::kWhitePixel);
        {
            // The block ends the context's life, after the old bitmap is selected back, before bmp
            // is converted and deleted. Windows does not delete a bitmap that is still selected
            // into a context.
            auto dc = os::Dc::memory();
            os::Handle old = dc->selectObject(bmp);
            qrect all{0, 0, w - 1, h - 1};
            GDIdrawPicture(dc.get(), bytes, length, 0, &all, false, false);
            dc->selectObject(old);
        }
        pixmap.reset(GDIbitmapToPIXMAP(bmp));
        os::deleteObject(bmp);
        break;
    }
    default: return false;
    }
    if (!pixmap)
        return false;
    handle converted;
    if (!(png ? GDIpixmapToPngShared(pixmap.get(), converted) : GDIpixmapToPortableShared(pixmap.get(), converted)))
        return false;
    // Replaced last, because bytes points into the old picture, which was still being read above.
    picture = std::move(converted);
    return true;
}

// Format 0 writes the portable form, 1 a PNG that keeps alpha, and any other value a PNG without
// it: a 32-bit pixmap is then flattened to 24 bits first.
bool GDIbitmapToColorShared(HPIXMAP pixmap, handle& out, std::int32_t format)
{
    if (!pixmap)
        return false;
    if (format == 0)
        return GDIpixmapToPortableShared(pixmap, out);
    HPIXMAPinfo i;
    GDIgetHPIXMAPinfo(pixmap, &i);
    if (i.bits == 32 && format != 1) {
        std::unique_ptr<GDIpixmapBlock, void (*)(HPIXMAP)> flat(deepCopy(pixmap, 24), &GDIdeleteHPIXMAP);
        return flat && GDIpixmapToPngShared(flat.get(), out);
    }
    return GDIpixmapToPngShared(pixmap, out);
}

bool GDIbitmapToColorShared(os::Handle bitmap, handle& out, std::int32_t format)
{
    os::BitmapInfo info;
    if (!os::bitmapInfo(bitmap, info))
        return false;
    // Alpha is carried over for format 1 alone, since the other formats would drop it again.
    bool alpha = info.alpha && format == 1;
    std::unique_ptr<GDIpixmapBlock, void (*)(HPIXMAP)> pixmap(
        alpha ? GDIalphaBitmapToPIXMAP(bitmap) : GDIbitmapToPIXMAP(bitmap), &GDIdeleteHPIXMAP);
    return pixmap && GDIbitmapToColorShared(pixmap.get(), out, format);
}

// Puts the picture into the caller's info, reusing its data block, or into a new info if it is
// null. The picture is made first, so a failed conversion touches nothing the caller holds.
bool GDIpixmapToColorShared(HPIXMAP pixmap, qHandleInfo*& info, std::int32_t format)
{
    constexpr std::size_t spare = 4;  // the allocator keeps 4 bytes beyond every block
    handle picture;
    if (!GDIbitmapToColorShared(pixmap, picture, format))
        return false;
    std::int32_t n = picture.length();
    // If realloc fails, the old block stays valid and info still points to it. Once it succeeds,
    // the old pointer must not be used, and with an existing info nothing can fail before the new
    // one is stored.
    auto* block = static_cast<unsigned char*>(std::realloc(info ? info->data : nullptr, std::size_t(n) + spare));
    if (!block)
        return false;
    if (!info) {
        info = static_cast<qHandleInfo*>(std::calloc(1, sizeof(qHandleInfo)));
        if (!info) {
            // Reached just when there was no info, so the block is new and nobody else holds it.
            std::free(block);
            return false;
        }
    }
    std::memcpy(block, picture.data(), std::size_t(n));
    std::memset(block + n, 0, spare);
    info->data = block;
    info->size = info->length = n;
    return true;
}

}  // namespace klpw
