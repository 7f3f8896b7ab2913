// platform/picturepaint: a picture field's painting. The cached pixmap is
// made from the picture once and dropped whenever the picture changes, so a
// repaint of an unchanged picture never decodes it again.
#include "platform/picturepaint.h"

#include <cstring>
#include <utility>

#include "os/png.h"
#include "platform/gdicolours.h"
#include "platform/gdipictures.h"
#include "platform/piccomponent.h"
#include "platform/sharedpict.h"

namespace {

// Turns the bytes of a picture value into pixels in a field's rectangle and keeps the state around
// that: the current picture, one saved picture for undo and an optional cached pixmap. Painting
// first uses the cache; without one it settles the format, then lets a component draw, or brings
// file data into the native form and draws that. Whatever replaces the picture must drop the cache
// as well, since painting does not compare the two. For undo to work, PICFsavePicture has to be
// called before PICFsetPicture.
constexpr int32_t scrollUnit = 8;
constexpr uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// True when every header byte but byte 1, the picture's type, is zero. The caller must have made
// sure that GDIpictHeaderSize bytes are there.
bool hostHeader(const uint8_t* b)
{
    for (int i = 0; i < GDIpictHeaderSize; i++)
        if (i != 1 && b[i])
            return false;
    return true;
}

bool isDetected(const std::string& format) { return format.empty() || format == "*ALL"; }

}  // namespace

// The painter owns the cached pixmap, which is why it cannot be copied: two painters would delete
// the same one.
PICFpainter::~PICFpainter() { GDIdeleteHPIXMAP(cached); }

int PICFdetectFormat(const uint8_t* b, int32_t length)
{
    if (!b || length < GDIpictHeaderSize)
        return PICFformatUnknown;
    if (hostHeader(b)) {
        if (b[1] == 5)
            return PICFformatPixmap;
        if (b[1] == 10) {
            os::PngInfo info;
            // A PNG picture whose header cannot be read still counts as a PNG picture, so
            // PICFpaint does not go on to offer it to the components.
            if (length <= GDIpngOffset || os::pngInfo(b + GDIpngOffset, size_t(length - GDIpngOffset), info) != os::PngOk)
                return PICFformatPng;
            if (info.palette && info.bitDepth == 8)
                return PICFformatPng8;
            // Colour type 2 is plain RGB without alpha. An 8-bit RGBA image has type 6 and so ends
            // up as PICFformatPng, as does a 16-bit RGB one.
            return info.colorType == 2 && info.bitDepth == 8 ? PICFformatPng24 : PICFformatPng;
        }
        return PICFformatUnknown;
    }
    if (b[0] == 'B' && b[1] == 'M' && !b[6] && !b[7] && !b[8] && !b[9])
        return PICFformatBmpFile;
    if (length >= 8 && std::memcmp(b, pngSignature, 8) == 0)
        return PICFformatPngFile;
    return PICFformatUnknown;
}

bool PICFtoNative(int format, const uint8_t* bytes, int32_t length, handle& out)
{
    if (!bytes || length <= 0)
        return false;
    // Room left in front of the file's bytes. A PNG file of 1000 bytes becomes GDIpngOffset + 1000
    // bytes with the file at GDIpngOffset, just where PICFdetectFormat reads it; formats other
    // than the two files get 0 and are copied unchanged.
    int32_t header = format == PICFformatPngFile ? GDIpngOffset : format == PICFformatBmpFile ? GDIpictHeaderSize : 0;
    if (!out.setSizeZeroed(header + length))
        return false;
    std::memset(out.data(), 0, size_t(header));
    std::memcpy(out.data() + header, bytes, size_t(length));
    out.setLength(header + length);
    if (format == PICFformatPngFile) {
        out.data()[1] = GDIpictPng;
        out.data()[GDIpictHeaderSize + 2] = GDIpixmapSignature;
        out.data()[GDIpictHeaderSize + 3] = 16;
        // The size is left 0: readers take it from the PNG.
    } else if (format == PICFformatBmpFile) {
        out.data()[1] = GDIpictDib;
    }
    return true;
}

bool PICFsetPicture(PICFpainter& p, const uint8_t* bytes, int32_t length)
{
    // The new value is built completely before the painter is touched, so a failure leaves
    // picture, cache and alpha flag as they were. It also lets bytes point into the current
    // picture. A length of 0 or less empties the picture and counts as success.
    handle next;
    if (length > 0) {
        if (!bytes || !next.setSize(length))
            return false;
        std::memcpy(next.data(), bytes, size_t(length));
        next.setLength(length);
    }
    p.picture = std::move(next);
    PICFdropCache(p);
    p.alpha = GDIisAlphaImage(p.picture.data(), p.picture.length());
    return true;
}

void PICFdropCache(PICFpainter& p)
{
    GDIdeleteHPIXMAP(p.cached);
    // Cleared so that a second drop or the destructor does not delete the pixmap again, and so
    // that the next paint decodes anew.
    p.cached = nullptr;
}

void PICFsavePicture(PICFpainter& p)
{
    // When the copy fails the older saved picture goes too; otherwise an undo would bring back a
    // picture from before an earlier change.
    if (!p.saved.copyFrom(p.picture))
        p.saved = handle();
}

bool PICFundo(PICFpainter& p)
{
    if (!p.saved.hasData())
        return false;
    p.hot = false;
    // A swap rather than a copy, so a second undo brings the undone picture back, provided it has
    // data.
    std::swap(p.picture, p.saved);
    PICFdropCache(p);
    p.alpha = GDIisAlphaImage(p.picture.data(), p.picture.length());
    return true;
}

void PICFpaint(PICFpainter& p, os::Dc* dc, const qrect& client, int32_t scrollX, int32_t scrollY, bool scrollBars,
               uint32_t background)
{
    if (!dc)
        return;
    if (!p.noErase) {
        os::Handle brush = os::createSolidBrush(GDIgetRealColor(background));
        GDIfillRect(dc, &client, brush);
        os::deleteObject(brush);
    }
    if (p.picture.length() < 1)
        return;
    qrect r = client;
    if (scrollBars || p.scroll) {
        // Both edges move by the same amount, so the size stays. With scrollX 3, dx is 24 and a
        // rectangle from 10 to 110 becomes -14 to 86.
        int32_t dx = scrollX * scrollUnit, dy = scrollY * scrollUnit;
        r = qrect{r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
    }
    const uint8_t keep = p.scale ? 0 : 1;
    // The quick way for an unchanged picture: decodes and alpha keep what the paint that filled
    // the cache gave them.
    if (p.cached) {
        GDIdrawPixmapPlaced(dc, p.cached, &r, p.alignment, keep);
        return;
    }
    // The format: told from the data or named; one of the built-in formats, or a component's.
    int format = PICFformatUnknown;
    piccomponent* library = nullptr;
    if (isDetected(p.format)) {
        format = PICFdetectFormat(p.picture.data(), p.picture.length());
        if (format == PICFformatUnknown)
            library = PICTdetectComponent(p.picture.data(), p.picture.length());
    } else {
        // The position can serve as the format because PICFformat is numbered in the order of the
        // names in the text. A name found nowhere leaves the format unknown, and the data is then
        // drawn as it stands.
        int16_t position = 0;
        if (EXTCOMPfindFormatOrLibrary(p.format, position, library))
            format = position;
    }
    if (library) {
        // The component draws by itself: it answers with a pixmap, kept when the field caches.
        HPIXMAP pix = PICTcomponentPixmap(library, p.picture.data(), p.picture.length());
        if (!pix)
            return;
        p.decodes++;
        p.alpha = false;
        GDIdrawPixmapPlaced(dc, pix, &r, p.alignment, keep);
        // Either the painter takes over the pixmap or it is deleted here. The cache is known to be
        // empty at this point, so nothing is overwritten.
        if (p.cache)
            p.cached = pix;
        else
            GDIdeleteHPIXMAP(pix);
        return;
    }
    // Declared outside the if because bytes may point into it until the end of the function. If
    // the conversion fails, the original bytes are drawn.
    handle native;
    const uint8_t* bytes = p.picture.data();
    int32_t length = p.picture.length();
    if ((format == PICFformatPngFile || format == PICFformatBmpFile) && PICFtoNative(format, bytes, length, native)) {
        bytes = native.data();
        length = native.length();
    }
    // Asked again because PICFsetPicture judged the raw value, whereas these may be the converted
    // bytes.
    p.alpha = GDIisAlphaImage(bytes, length);
    if (p.cache) {
        p.cached = GDIHPIXMAPfromSharedPicture(bytes, length);
        // The second way to a pixmap, when the shared picture gives none. The flag tells whether a
        // BMP file header follows the first 16 bytes; the length test keeps the look at bytes 16
        // and 17 inside the data.
        if (!p.cached)
            p.cached = GDIreadBMPbytes(bytes, length, length >= 18 && bytes[16] == 'B' && bytes[17] == 'M');
        HPIXMAPinfo info;
        GDIgetHPIXMAPinfo(p.cached, &info);
        if (p.cached && !info.width)
            PICFdropCache(p);  // a bitmap of a depth pixmaps do not draw: drawn from the data instead
        if (p.cached) {
            p.decodes++;
            GDIdrawPixmapPlaced(dc, p.cached, &r, p.alignment, keep);
            return;
        }
    }
    // Reached without caching or when no pixmap could be kept, so the count rises with each such
    // paint.
    p.decodes++;
    GDIdrawPicture(dc, bytes, length, p.alignment, &r, keep, 1);
}
