// The icon data file's layout: see iconformat.h.
#include "ide/icons/iconformat.h"

#include <algorithm>

#include "core/byteorder.h"
#include "os/bitmap.h"
#include "os/objects.h"
#include "platform/sharedpict.h"

namespace {

// Computes where icon cells lie in a page picture and converts pictures and hot spots to and from
// their stored bytes. A full page holds a band of 16-pixel cells, the 32-pixel cells to its right,
// and the 48-pixel cells below both. ICFstoredSize and ICFstoredOrigin derive from the page flags
// which part is kept, and must stay in step because cropping, cell lookup and the size check on
// reading rest on them. Encoding goes through a temporary bitmap, and decoding returns an
// independent surface.
constexpr int32_t cell16 = 16, cell32 = 32, cell48 = 48;
// Twenty 16-pixel cells take 320 columns; twenty 32-pixel cells then reach column 959, the same
// width as twenty 48-pixel cells.
constexpr int32_t band32Left = 320;
constexpr int32_t band48Top = 32;
constexpr uint8_t greenWanted = 204;

// Right and bottom are the last pixels inside: size 16 at 0 gives 0 to 15.
qrect rectAt(int32_t x, int32_t y, int32_t size) { return qrect{x, y, x + size - 1, y + size - 1}; }

// A bitmap over a copy of the picture, deleted with the holder.
struct bitmapHolder {
    os::Handle h = 0;
    explicit bitmapHolder(const os::Surface& picture, bool alpha)
    {
        // The alpha mark is set on a copy, so the caller's surface is not changed.
        auto copy = std::make_shared<os::Surface>(picture);
        copy->setHasAlpha(alpha);
        h = os::bitmapFromSurface(copy);
    }
    ~bitmapHolder()
    {
        if (h)
            os::deleteObject(h);
    }
    // Two holders of one handle would delete it twice.
    bitmapHolder(const bitmapHolder&) = delete;
    bitmapHolder& operator=(const bitmapHolder&) = delete;
};

}  // namespace

qrect ICFcellRectAny(int positionIndex, int sizeClass)
{
    return sizeClass == ICFsizeClassCells ? ICFcellPageRect(positionIndex) : ICFcellRect(positionIndex, sizeClass);
}

qrect ICFcellRect(int positionIndex, int sizeClass)
{
    int32_t p = std::clamp(positionIndex, 0, ICFpositions - 1);
    switch (sizeClass) {
    case 1: return rectAt(cell16 * p, 0, cell16);
    case 2: return rectAt(band32Left + cell32 * p, 0, cell32);
    // Position index 3 gives columns 144 to 191 and rows 32 to 79.
    case 3: return rectAt(cell48 * p, band48Top, cell48);
    // With inclusive corners this still covers pixel 0,0, so it does not read as an empty
    // rectangle.
    default: return qrect{0, 0, 0, 0};
    }
}

qrect ICFcellPageRect(int cell)
{
    int k = std::clamp(cell, 0, ICFcellCount - 1);
    // Four cells share each 32-pixel row: two of 16, then two of 32. Cell 6 is in row 1, third
    // place, so it spans 32 to 63 both ways.
    int32_t y = 32 * (k / 4);
    switch (k % 4) {
    case 0: return rectAt(0, y, cell16);
    case 1: return rectAt(16, y, cell16);
    case 2: return rectAt(32, y, cell32);
    default: return rectAt(64, y, cell32);
    }
}

qrect ICFcentreRect(const qrect& inner, const qrect& outer)
{
    // These are one less than the pixel sizes, which cancels out: 0 to 15 centred in 0 to 31
    // starts at (31 - 15) / 2 = 8 and ends at 23. An inner rectangle larger than the outer one
    // sticks out.
    int32_t w = inner.right - inner.left, h = inner.bottom - inner.top;
    int32_t left = outer.left + ((outer.right - outer.left) - w) / 2;
    int32_t top = outer.top + ((outer.bottom - outer.top) - h) / 2;
    return qrect{left, top, left + w, top + h};
}

void ICFstoredSize(uint32_t flags, int32_t& width, int32_t& height)
{
    // Zero stays the answer for picture pages, which have no fixed size, and for flags naming no
    // row.
    width = height = 0;
    if (flags & ICFpagePicture)
        return;
    if (flags & ICFpageCells) {
        width = ICFcellPageWidth;
        height = ICFcellPageHeight;
        return;
    }
    bool has16 = flags & ICFpageRow16, has32 = flags & ICFpageRow32, has48 = flags & ICFpageRow48;
    if (has48) {
        width = ICFpageWidth;
        height = has16 || has32 ? ICFpageHeight : cell48;
    } else if (has16 || has32) {
        // Both rows give 960, only 16 gives 320, only 32 gives 640. The height is 32 even for
        // 16-pixel cells alone.
        width = has16 && has32 ? ICFpageWidth : has16 ? band32Left : 2 * band32Left;
        height = band48Top;
    }
}

void ICFstoredOrigin(uint32_t flags, int32_t& x, int32_t& y)
{
    x = y = 0;
    if (flags & (ICFpagePicture | ICFpageCells))
        return;
    bool has16 = flags & ICFpageRow16, has32 = flags & ICFpageRow32, has48 = flags & ICFpageRow48;
    // The stored picture keeps the 16-pixel band's place unless the page has only 32x32 cells.
    if (has32 && !has16 && !has48)
        x = band32Left;
    // Only a page of 48-pixel cells alone drops the upper band; with any other row the full height
    // is stored and the origin stays 0.
    if (has48 && !has16 && !has32)
        y = band48Top;
}

qrect ICFstoredCell(uint32_t flags, const qrect& full)
{
    int32_t x = 0, y = 0;
    ICFstoredOrigin(flags, x, y);
    // On a page with only 32-pixel cells, index 2 moves from columns 384 to 415 to columns 64 to
    // 95.
    return qrect{full.left - x, full.top - y, full.right - x, full.bottom - y};
}

void ICFcopyRect(const os::Surface& from, const qrect& source, os::Surface& to, int32_t x, int32_t y)
{
    for (int32_t sy = source.top; sy <= source.bottom; ++sy) {
        int32_t ty = y + sy - source.top;
        // Clipped against both surfaces, so a rectangle may overhang either; target pixels without
        // a source keep their value.
        if (sy < 0 || sy >= from.height() || ty < 0 || ty >= to.height())
            continue;
        for (int32_t sx = source.left; sx <= source.right; ++sx) {
            int32_t tx = x + sx - source.left;
            if (sx >= 0 && sx < from.width() && tx >= 0 && tx < to.width())
                to.row(ty)[tx] = from.row(sy)[sx];
        }
    }
}

bool ICFencodePicture(const os::Surface& picture, bool alpha, handle& out)
{
    if (picture.width() <= 0 || picture.height() <= 0 || picture.mono())
        return false;
    bitmapHolder bitmap(picture, alpha);
    return bitmap.h && GDIbitmapToColorShared(bitmap.h, out, alpha ? 1 : 2);
}

std::optional<ICFhotspots> ICFreadHotspots(const uint8_t* bytes, int32_t length)
{
    // Any length but the exact one, an empty field included, means no hot spots.
    if (!bytes || length != ICFhotspotBytes)
        return std::nullopt;
    ICFhotspots points;
    for (int k = 0; k < 4; ++k) {
        uint32_t word = BYTEgetLongBE(bytes + 4 * k);
        // The high half is y and the low half x: 0x00050003 is x 3, y 5. Halves are read unsigned,
        // so a -1 written by ICFwriteHotspots comes back as 65535.
        points[size_t(k)] = ICFpoint{int32_t(word & 0xFFFF), int32_t(word >> 16)};
    }
    return points;
}

std::string ICFwriteHotspots(const ICFhotspots& points)
{
    std::string out(ICFhotspotBytes, '\0');
    for (int k = 0; k < 4; ++k) {
        uint32_t word = (uint32_t(points[size_t(k)].y) & 0xFFFF) << 16 | (uint32_t(points[size_t(k)].x) & 0xFFFF);
        BYTEputLongBE(word, reinterpret_cast<unsigned char*>(out.data()) + 4 * k);
    }
    return out;
}

bool ICFnormaliseGreenInPlace(HPIXMAP pixmap)
{
    if (!pixmap)
        return false;
    HPIXMAPinfo info;
    GDIgetHPIXMAPinfo(pixmap, &info);
    if (info.bitsPerPixel != 24 && info.bitsPerPixel != 32)
        return false;
    int64_t stride = GDIdibStride(info.width, int(info.bitsPerPixel));
    int64_t start = GDIdibHeaderSize + 4 * int64_t(info.colors);
    // Checked before any pixel is touched, so a truncated pixmap is left alone.
    if (stride <= 0 || int64_t(pixmap->size()) < start + stride * int64_t(info.height))
        return false;
    uint8_t* rows = reinterpret_cast<uint8_t*>(pixmap->data()) + start;
    int bytes = int(info.bitsPerPixel / 8);
    bool changed = false;
    for (uint32_t y = 0; y < info.height; ++y) {
        uint8_t* p = rows + stride * int64_t(y);
        for (uint32_t x = 0; x < info.width; ++x, p += bytes) {
            // Green is byte 1 in 24-bit pixels and byte 2 in 32-bit ones, each with its own value
            // to match. Byte 0 of a 32-bit pixel is not tested.
            bool hit = bytes == 3 ? p[0] == 0 && p[2] == 0 && p[1] == 207 : p[1] == 0 && p[3] == 0 && p[2] == 206;
            if (hit) {
                (bytes == 3 ? p[1] : p[2]) = greenWanted;
                changed = true;
            }
        }
    }
    // False also means that nothing matched, so it is no sign of failure.
    return changed;
}

bool ICFencodePagePicture(const os::Surface& picture, uint32_t flags, bool alpha, handle& out)
{
    if (picture.width() <= 0 || picture.height() <= 0 || picture.mono())
        return false;
    // Takes both the request and the page's alpha flag; otherwise the picture is stored in the
    // normal form.
    bool alphaForm = alpha && (flags & ICFpageAlpha);
    bitmapHolder bitmap(picture, alphaForm);
    if (!bitmap.h)
        return false;
    if (alphaForm)
        return GDIbitmapToColorShared(bitmap.h, out, 1);
    // The pixmap route below serves pages flagged 24-bit and pictures this call could not convert.
    if (!(flags & ICFpage24Bit) && GDIbitmapToColorShared(bitmap.h, out, 0))
        return true;
    GDIpixmapOwner pix(GDIbitmapToPIXMAP(bitmap.h));
    if (!pix.pix)
        return false;
    ICFnormaliseGreenInPlace(pix.pix);
    return GDIpixmapToColorShared(pix.pix, out, 1);
}

std::shared_ptr<os::Surface> ICFdecodePicture(const uint8_t* bytes, int32_t length)
{
    if (!bytes || length <= 0)
        return nullptr;
    GDIpixmapOwner pix(GDIHPIXMAPfromSharedPicture(bytes, length));
    if (!pix.pix)
        return nullptr;
    HPIXMAPinfo info;
    GDIgetHPIXMAPinfo(pix.pix, &info);
    // Widened before multiplying: 65536 by 65536 would wrap to 0 in 32 bits and pass the limit.
    if (info.width == 0 || info.height == 0 || int64_t(info.width) * info.height > ICFmaxPicturePixels)
        return nullptr;
    os::Handle bitmap = info.bitsPerPixel == 32 ? GDIalphaPixmapToBitmap(pix.pix) : GDIpixmapToBitmap(pix.pix);
    if (!bitmap)
        return nullptr;
    os::SurfaceRef surface = os::bitmapSurface(bitmap);
    // The pixels are copied before the bitmap is deleted, so the result does not depend on it.
    std::shared_ptr<os::Surface> copy = surface ? std::make_shared<os::Surface>(*surface) : nullptr;
    os::deleteObject(bitmap);
    if (copy && copy->mono())
        return nullptr;
    return copy;
}

std::shared_ptr<os::Surface> ICFreadPagePicture(const uint8_t* bytes, int32_t length, uint32_t flags)
{
    std::shared_ptr<os::Surface> picture = ICFdecodePicture(bytes, length);
    if (!picture || (flags & ICFpagePicture))
        return picture;
    int32_t width = 0, height = 0;
    ICFstoredSize(flags, width, height);
    // A page with only 32-pixel cells must be exactly 640x32, or the rectangles from ICFstoredCell
    // would miss their cells.
    if (picture->width() != width || picture->height() != height)
        return nullptr;
    return picture;
}
