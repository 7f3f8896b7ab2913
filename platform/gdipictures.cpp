// platform/gdipictures: the drawing of each picture kind. Every kind is first
// decoded into a pixmap (sharedpict.cpp checks its sizes), then either placed
// with the resolution scaling of system bitmaps (kinds 0 and 2, and any kind
// on a device other than a display) or drawn by the display rules of
// device-independent images (kinds 4, 5 and 10 on a display).
#include "platform/gdipictures.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "os/bitmap.h"
#include "os/metafile.h"
#include "platform/colpalette.h"
#include "platform/gdibitmaps.h"
#include "platform/gdicolours.h"
#include "platform/gdipixmap.h"
#include "platform/gdistate.h"
#include "platform/sharedpict.h"

uint8_t GDIsuppressPictPalette = 0;

namespace {

constexpr uint32_t black = 0, white = 0xFFFFFF;
constexpr int32_t deviceBitmapHeaderSize = 24;


// The device bitmap of kind 2: one plane of rows top first, each widthBytes long.
HPIXMAP deviceBitmapToDib(const uint8_t* bytes, int32_t length)
{
    const uint8_t* p = bytes + GDIpictHeaderSize;
    int32_t avail = length - GDIpictHeaderSize;
    if (avail < deviceBitmapHeaderSize)
        return nullptr;
    int32_t width = int32_t(GDI_getLE32(p + 4)), height = int32_t(GDI_getLE32(p + 8)), widthBytes = int32_t(GDI_getLE32(p + 12));
    int planes = GDI_getLE16(p + 16), bpp = GDI_getLE16(p + 18);
    if (planes != 1 || (bpp != 1 && bpp != 8 && bpp != 24 && bpp != 32) || width <= 0 || height <= 0 ||
        widthBytes <= 0 || int64_t(widthBytes) * 8 < int64_t(width) * bpp ||
        int64_t(widthBytes) * height > int64_t(avail - deviceBitmapHeaderSize))
        return nullptr;
    HPIXMAP pix = GDIcreateHPIXMAP(width, height, uint8_t(bpp), bpp == 8);
    uint8_t* top = GDIlockHPIXMAP(pix);
    if (!top) {
        GDIdeleteHPIXMAP(pix);
        return nullptr;
    }
    if (bpp == 1) {
        // Both colours of a monochrome device bitmap draw black (text and background colour).
        qColorEntry colours[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
        GDIsetColorEntries(pix, 0, 2, colours);
    }
    size_t stride = size_t(GDIdibStride(width, bpp));
    size_t n = std::min<size_t>(stride, size_t(widthBytes));
    const uint8_t* bits = p + deviceBitmapHeaderSize;
    for (int32_t y = 0; y < height; y++)
        std::memcpy(top - ptrdiff_t(y) * ptrdiff_t(stride), bits + size_t(y) * size_t(widthBytes), n);
    return pix;
}

void drawPlaced(os::Dc* dc, HPIXMAP pix, const GDIplacement& at)
{
    if (at.dstW <= 0 || at.dstH <= 0 || at.srcW <= 0 || at.srcH <= 0)
        return;
    qrect src{at.srcX, at.srcY, at.srcX + at.srcW - 1, at.srcY + at.srcH - 1};
    qrect dst{at.dstX, at.dstY, at.dstX + at.dstW - 1, at.dstY + at.dstH - 1};
    GDIdrawHPIXMAP(dc, pix, &src, &dst, 1);
}

// Kinds 0 and 2, and every kind on a device other than a display.
void drawAsBitmap(os::Dc* dc, HPIXMAP pix, const qrect& dst, int16_t jst, bool keepSize)
{
    HPIXMAPinfo info;
    GDIgetHPIXMAPinfo(pix, &info);
    int32_t devX = 0, devY = 0, scrX = 0, scrY = 0;
    GDIgetDeviceDPI(dc, devX, devY);
    GDIgetDeviceDPI(GDIinfoContext(), scrX, scrY);
    drawPlaced(dc, pix,
               GDIplacePicture(int32_t(info.width), int32_t(info.height), dst, jst, keepSize, devX, devY, scrX, scrY));
}

// Kinds 4, 5 and 10 on a display: natural size without cutting or scaling.
void drawOnDisplay(os::Dc* dc, HPIXMAP pix, const qrect& dst, int16_t jst, bool keepSize)
{
    HPIXMAPinfo info;
    GDIgetHPIXMAPinfo(pix, &info);
    int32_t w = int32_t(info.width), h = int32_t(info.height);
    qrect to{dst.left, dst.top, dst.right - 1, dst.bottom - 1};
    if (keepSize) {
        int32_t dw = dst.right - dst.left, dh = dst.bottom - dst.top;
        int32_t x = dst.left, y = dst.top;
        if (dw >= w)
            x += jst == 1 ? dw - w : jst == 2 ? (dw - w) / 2 : 0;
        if (dh >= h)
            y += jst == 1 ? dh - h : jst == 2 ? (dh - h) / 2 : 0;
        to = qrect{x, y, x + w - 1, y + h - 1};
    }
    if (info.bitsPerPixel == 32) {
        os::Handle bm = GDIalphaPixmapToBitmap(pix);
        qrect src{0, 0, w - 1, h - 1};
        bool drawn = bm && GDIdrawAlphaBitmap(dc, bm, &src, &to, 1);
        if (bm)
            os::deleteObject(bm);
        if (drawn)
            return;
    }
    GDIdrawHPIXMAP(dc, pix, nullptr, &to, 1);
}

// How far justification moves a picture of extent P within a destination of
// extent D: toward the end (1) or the middle (2); a larger picture is moved
// back by as much, and the destination cuts it.
int32_t justified(int32_t D, int32_t P, int16_t jst)
{
    int32_t spare = D - P;
    return jst == 1 ? spare : jst == 2 ? spare / 2 : 0;
}

constexpr int32_t hundredthsMmPerInch = 2540;

// Plays a metafile picture (kinds 3 and 8) into dst (exclusive, logical).
void drawMetafile(os::Dc* dc, const uint8_t* bytes, int32_t length, bool enhanced, const qrect& dst, int16_t jst,
                  bool keepSize)
{
    GDImetafileDescription d;
    if (!GDIreadMetafileDescription(bytes, length, d))
        return;
    if (enhanced ? !os::isEnhMetafile(d.bits, d.bitsLength) : !os::isMetafile(d.bits, d.bitsLength))
        return;
    // The destination in device pixels, taken before the mapping changes.
    const os::Rect dev = dc->toDevice(os::Rect{dst.left, dst.top, dst.right, dst.bottom});
    const int32_t dw = dev.width(), dh = dev.height();
    const int32_t dpiX = std::max(1, dc->dpiX()), dpiY = std::max(1, dc->dpiY());
    int level = dc->saveState();
    dc->setMapMode(d.mode);
    os::Point org{dev.left, dev.top};
    os::Size ext{dw, dh};
    auto place = [&](int32_t pw, int32_t ph) {
        org.x += justified(dw, pw, jst);
        org.y += justified(dh, ph, jst);
        ext = os::Size{pw, ph};
    };
    const bool scaled = d.mode == os::MapIsotropic || d.mode == os::MapAnisotropic;
    if (scaled) {
        if (d.xExt > 0 && keepSize) {
            // Hundredths of a millimetre to the device's pixels.
            place(int32_t(int64_t(d.xExt) * dpiX / hundredthsMmPerInch),
                  int32_t(int64_t(d.yExt) * dpiY / hundredthsMmPerInch));
        } else if (d.xExt < 0 && keepSize && d.yExt != 0) {
            // Only the aspect ratio is given: the largest such area in the destination.
            int64_t ax = -int64_t(d.xExt), ay = std::abs(int64_t(d.yExt));
            int32_t pw = dw, ph = int32_t(int64_t(dw) * ay / ax);
            if (ph > dh)
                ph = dh, pw = int32_t(int64_t(dh) * ax / ay);
            place(pw, ph);
        }
        dc->setViewportExtent(ext);
    } else if (!keepSize) {
        dc->setMapMode(d.mode == os::MapText ? os::MapAnisotropic : os::MapIsotropic);
        dc->setViewportExtent(ext);
    } else if (d.mode == os::MapTwips) {
        dc->setMapMode(os::MapIsotropic);
        os::Size v = dc->viewportExtent();
        dc->setViewportExtent(os::Size{v.cx, -v.cy});
    } else if (d.mode == os::MapText) {
        dc->setMapMode(d.xExt < 1 ? os::MapIsotropic : os::MapAnisotropic);
        const int32_t big = std::max(dc->deviceWidth(), dc->deviceHeight());
        place(d.xExt < 1 ? dc->deviceWidth() : d.xExt, d.yExt < 1 ? dc->deviceHeight() : d.yExt);
        dc->setViewportExtent(d.xExt < 1 ? os::Size{big, big} : os::Size{d.xExt, d.yExt});
    } else if (d.xExt > 0) {
        place(d.xExt, d.yExt);
    }
    // Nothing lands outside the destination.
    os::Region cut(dev);
    dc->combineClip(cut, os::CombineAnd);
    if (enhanced) {
        // An enhanced metafile fills the placed area, drawn in device pixels.
        dc->setMapMode(os::MapText);
        dc->setWindowOrigin(os::Point{0, 0});
        dc->setViewportOrigin(os::Point{0, 0});
        os::playEnhMetafile(*dc, d.bits, d.bitsLength, os::Rect{org.x, org.y, org.x + ext.cx, org.y + ext.cy});
    } else {
        dc->setViewportOrigin(org);
        os::playMetafile(*dc, d.bits, d.bitsLength);
    }
    dc->restoreState(level);
}

}  // namespace

void GDIdrawPixmapPlaced(os::Dc* dc, HPIXMAP pixmap, const qrect* r, int16_t jst, uint8_t keepSize)
{
    HPIXMAPinfo info;
    GDIgetHPIXMAPinfo(pixmap, &info);
    if (!dc || !r || !info.width || GDI_optionClick())
        return;
    drawOnDisplay(dc, pixmap, qrect{r->left, r->top, r->right + 1, r->bottom + 1}, jst, keepSize != 0);
}

GDIplacement GDIplacePicture(int32_t srcW, int32_t srcH, const qrect& d, int16_t jst, bool keepSize,
                             int32_t deviceDpiX, int32_t deviceDpiY, int32_t screenDpiX, int32_t screenDpiY)
{
    GDIplacement at;
    at.srcW = srcW;
    at.srcH = srcH;
    at.dstX = d.left;
    at.dstY = d.top;
    at.dstW = d.right - d.left;
    at.dstH = d.bottom - d.top;
    if (!keepSize || deviceDpiX <= 0 || deviceDpiY <= 0 || screenDpiX <= 0 || screenDpiY <= 0)
        return at;
    int64_t w = int64_t(srcW) * deviceDpiX / screenDpiX, h = int64_t(srcH) * deviceDpiY / screenDpiY;
    int64_t sx = 0, sy = 0, sw = w, sh = h;
    auto axis = [jst](int64_t D, int64_t P, int32_t& dStart, int32_t& dExt, int64_t& sStart, int64_t& sExt) {
        if (D > P) {
            dExt = int32_t(P);
            dStart += int32_t(jst == 1 ? D - P : jst == 2 ? (D - P) / 2 : 0);
        } else {
            sExt = D;
            sStart += jst == 1 ? P - D : jst == 2 ? (P - D) / 2 : 0;
        }
    };
    axis(at.dstW, w, at.dstX, at.dstW, sx, sw);
    axis(at.dstH, h, at.dstY, at.dstH, sy, sh);
    // Back to picture pixels, kept to 16 bits.
    at.srcX = int16_t(sx * screenDpiX / deviceDpiX);
    at.srcY = int16_t(sy * screenDpiY / deviceDpiY);
    at.srcW = int16_t(sw * screenDpiX / deviceDpiX);
    at.srcH = int16_t(sh * screenDpiY / deviceDpiY);
    return at;
}

void GDIdrawPicture(os::Dc* dc, const uint8_t* bytes, int32_t length, int16_t jst, const qrect* r, uint8_t keepSize,
                    uint8_t)
{
    int kind = GDIpictKind(bytes, length);
    if (!dc || !r || kind < 0 || GDI_optionClick())
        return;
    qrect dst{r->left, r->top, r->right + 1, r->bottom + 1};
    HPIXMAP decoded = nullptr;
    bool systemBitmap = false;
    switch (kind) {
    case GDIpictMono:
        decoded = GDIHPIXMAPfromSharedPicture(bytes, length);
        systemBitmap = true;
        break;
    case GDIpictDeviceBitmap:
        decoded = deviceBitmapToDib(bytes, length);
        systemBitmap = true;
        break;
    case GDIpictDib: {
        bool fileHeader = length >= GDIpictHeaderSize + 2 && bytes[16] == 'B' && bytes[17] == 'M';
        decoded = GDIreadBMPbytes(bytes, length, fileHeader);
        break;
    }
    case GDIpictPixmap:
    case GDIpictPng: decoded = GDIHPIXMAPfromSharedPicture(bytes, length); break;
    case GDIpictMetafile:
    case GDIpictEnhMetafile:
        drawMetafile(dc, bytes, length, kind == GDIpictEnhMetafile, dst, jst, keepSize != 0);
        return;
    default: return;  // unknown kinds are not drawn
    }
    GDIpixmapOwner pix(decoded);
    HPIXMAPinfo info;
    GDIgetHPIXMAPinfo(pix.pix, &info);
    if (!info.width)
        return;
    GDIsetTextColor(dc, black);
    GDIsetBkColor(dc, systemBitmap && kind == GDIpictDeviceBitmap ? black : white);
    int oldMode = dc->setBkMode(os::BkTransparent);
    if (systemBitmap || dc->technology() != os::TechRasterDisplay)
        drawAsBitmap(dc, pix.pix, dst, jst, keepSize != 0);
    else
        drawOnDisplay(dc, pix.pix, dst, jst, keepSize != 0);
    dc->setBkMode(oldMode);
}
