// guilib/bitmaps: see bitmaps.h.
#include "guilib/bitmaps.h"

#include <memory>
#include <vector>

#include "guilib/colours.h"
#include "guilib/gdi.h"
#include "os/bitmap.h"
#include "os/display.h"
#include "os/raster.h"

namespace klpw {

namespace {

// Both face colours go through GDIgetRealColor before a brush is made from them; they are not
// passed to a brush as they stand.
constexpr std::uint32_t faceHighlight = 0x80000036, faceShadow = 0x80000034;
constexpr int hilitePattern = 11;
constexpr std::uint32_t white = 0xFFFFFF, black = 0x000000;
constexpr std::uint32_t noMaskColour = 0xFFFF;
constexpr std::uint8_t noMaskFlag = 255;

// The common test of the drawing calls: a null context or an option click draws nothing, and
// callers test it before placeOf, so the caller's rectangle stays unchanged too.
bool drawing(const os::Dc* dc) { return dc && !GDIisOptionClick(); }

// The right and bottom edges are exclusive, so a 16 by 16 bitmap gives 0, 0, 16, 16. A bitmap
// whose details cannot be read gives an empty rectangle.
os::Rect wholeOf(os::Handle bitmap)
{
    os::BitmapInfo info;
    if (!os::bitmapInfo(bitmap, info))
        return os::Rect{};
    return os::Rect{0, 0, info.width, info.height};
}

// A qrect includes its right and bottom pixels while os::Rect excludes them, so each qrect passes
// through GDIexclusive before its width or height is used.
os::Rect sourceOf(os::Handle bitmap, const qrect* src) { return src ? GDIexclusive(*src) : wholeOf(bitmap); }

// A memory context with the bitmap selected; null when it cannot be selected.
std::unique_ptr<os::Dc> contextFor(os::Handle bitmap, const os::Dc* like = nullptr)
{
    // The bitmap stays selected for as long as the context lives. Callers that delete the bitmap
    // themselves must reset the context first.
    auto dc = os::Dc::memory(like);
    if (!dc->selectObject(bitmap))
        return nullptr;
    return dc;
}

// The destination rectangle of a copy: the given one stretched, else the source's size at its
// top-left (which the caller's rectangle then takes too).
os::Rect placeOf(const os::Rect& s, qrect* dst, bool stretch)
{
    // With a 16 pixel wide source and dst->left at 10, right becomes 25, the last pixel covered,
    // and the exclusive result ends at 26. When stretching, dst is left as given.
    if (!stretch) {
        dst->right = dst->left + s.width() - 1;
        dst->bottom = dst->top + s.height() - 1;
    }
    return GDIexclusive(*dst);
}

bool blit(os::Dc& to, const os::Rect& d, const os::Dc& from, const os::Rect& s, os::Rop3 rop, bool stretch)
{
    // Stretching to the same size takes the plain copy. That copy uses only the top-left of d and
    // the size of s, so without stretch a differing d size has no effect.
    if (stretch && (d.width() != s.width() || d.height() != s.height()))
        return to.stretchBlt(d.left, d.top, d.width(), d.height(), &from, s.left, s.top, s.width(), s.height(), rop);
    return to.bitBlt(d.left, d.top, s.width(), s.height(), &from, s.left, s.top, rop);
}

// Paints colour where the mask is black, through a brush.
void paintThroughMask(os::Dc& dc, const os::Rect& d, const os::Dc& maskDc, const os::Rect& s, os::Handle brush,
                      bool stretch)
{
    os::Handle old = dc.selectObject(brush);
    // A one-bit mask takes the text colour for its 0 bits and the background colour for its 1
    // bits. Black and white make the raster operation see real zeros where the brush must paint,
    // whatever colours the context held before.
    os::Color text = dc.setTextColor(black), bk = dc.setBkColor(white);
    blit(dc, d, maskDc, s, os::kPatWhereSrcZero, stretch);
    dc.setTextColor(text);
    dc.setBkColor(bk);
    dc.selectObject(old);
}

}  // namespace

os::Handle GDIcreateBitmap(std::int32_t width, std::int32_t height, int bitsPerPixel, const os::Dc* dc)
{
    // Depths 1 and 32 are honoured even when a context is given. Any other depth, such as 8 or 24,
    // takes the format of the context, or 32 bits without one.
    if (bitsPerPixel == 1)
        return os::createBitmap(width, height, 1);
    if (bitsPerPixel == 32)
        return os::createBitmap(width, height, 32, true);
    if (dc)
        return os::createCompatibleBitmap(*dc, width, height);
    return os::createBitmap(width, height, 32);
}

os::Handle GDIcreateBitmapEx(std::int32_t width, std::int32_t height, int bitsPerPixel, const os::Dc* dc)
{
    return GDIcreateBitmap(width, height, bitsPerPixel, dc);
}

void GDIdeleteBitmap(os::Handle object) { os::deleteObject(object); }
void GDIdeleteBitmapMask(os::Handle object) { os::deleteObject(object); }
void GDIdeletePalette(os::Handle object) { os::deleteObject(object); }

os::Handle GDIcreateBitmapMask(os::Handle bitmap, os::Handle mask, const qrect* r, std::uint8_t)
{
    // An existing mask is handed back as it is, so the result may be the caller's own handle and
    // must not be deleted twice.
    if (mask)
        return mask;
    os::Rect size = r ? GDIexclusive(*r) : wholeOf(bitmap);
    // The new mask is one pixel larger each way: a qrect of 0, 0, 15, 15 is 16 wide once exclusive
    // and gives a 17 by 17 mask.
    return os::createBitmap(size.width() + 1, size.height() + 1, 1);
}

os::Handle GDIcreateBitmapChisel(os::Handle bitmap, os::Handle mask, const qrect* r)
{
    return GDIcreateBitmapMask(bitmap, mask, r, 0);
}

os::Handle GDIselectBitmap(os::Dc* dc, os::Handle bitmap)
{
    if (!dc)
        return 0;
    // Clipping is removed before the new bitmap goes in, so a region set for the previous one does
    // not limit drawing on it.
    dc->selectClip(nullptr);
    return dc->selectObject(bitmap);
}

os::Handle GDIselectObject(os::Dc* dc, os::Handle object) { return dc ? dc->selectObject(object) : 0; }

void GDImakeMask(os::Dc* dc, const qrect* dst, os::Handle mask, const qrect* src, std::uint32_t colour)
{
    if (!dc || !dst || !src)
        return;
    auto maskDc = contextFor(mask);
    if (!maskDc)
        return;
    // Here dc is the source. Copying colour to one bit turns pixels equal to the source's
    // background colour white and all others black, so the pixels of the given colour become the
    // ones GDIdrawBitmap leaves transparent.
    os::Color bk = dc->setBkColor(GDIgetRealColor(colour));
    os::Rect s = GDIexclusive(*src), d = GDIexclusive(*dst);
    blit(*maskDc, d, *dc, s, os::kSrcCopy, true);
    dc->setBkColor(bk);
}

os::Handle GDImaskFromBitmap(os::Dc* dc, std::int32_t width, std::int32_t height, std::uint32_t colour)
{
    // The caller owns the mask. The image must already be selected in dc with its top-left at 0,
    // 0, since the same rectangle serves as source and destination.
    os::Handle mask = os::createBitmap(width, height, 1);
    qrect r{0, 0, width - 1, height - 1};
    GDImakeMask(dc, &r, mask, &r, colour);
    return mask;
}

void GDIdrawBitmap(os::Dc* dc, os::Handle bitmap, os::Handle mask, const qrect* src, qrect* dst, bool stretch)
{
    if (!drawing(dc) || !dst)
        return;
    auto image = contextFor(bitmap, dc);
    if (!image)
        return;
    os::Rect s = sourceOf(bitmap, src);
    os::Rect d = placeOf(s, dst, stretch);
    if (!mask) {
        blit(*dc, d, *image, s, os::kSrcCopy, stretch);
        return;
    }
    auto maskDc = contextFor(mask);
    if (!maskDc)
        return;
    // Image XOR, mask AND, image XOR: the destination shows where the mask is white.
    os::Color text = dc->setTextColor(black), bk = dc->setBkColor(white);
    // For a destination of 0x0F and an image of 0x35, the first XOR gives 0x3A. A white mask keeps
    // it and the last XOR restores 0x0F; a black mask clears it and the last XOR leaves 0x35. All
    // three steps need the same rectangles.
    blit(*dc, d, *image, s, os::kSrcInvert, stretch);
    blit(*dc, d, *maskDc, s, os::kSrcAnd, stretch);
    blit(*dc, d, *image, s, os::kSrcInvert, stretch);
    dc->setTextColor(text);
    dc->setBkColor(bk);
}

void GDIcopyBits(os::Dc* from, os::Dc* to, const qrect* src, qrect* dst, bool stretch)
{
    // Unlike the bitmap drawing calls, this one does not test for an option click, so it copies
    // then as well.
    if (!from || !to || !src || !dst)
        return;
    os::Rect s = GDIexclusive(*src);
    os::Rect d = placeOf(s, dst, stretch);
    // These colours matter when the source has one bit per pixel: its 0 bits arrive black and its
    // 1 bits white.
    os::Color text = to->setTextColor(black), bk = to->setBkColor(white);
    blit(*to, d, *from, s, os::kSrcCopy, stretch);
    to->setTextColor(text);
    to->setBkColor(bk);
}

void GDIdrawBitmapChisel(os::Dc* dc, os::Handle mask, const qrect* src, qrect* dst, bool stretch)
{
    if (!drawing(dc) || !dst)
        return;
    auto maskDc = contextFor(mask);
    if (!maskDc)
        return;
    os::Rect s = sourceOf(mask, src);
    os::Rect d = placeOf(s, dst, stretch);
    os::Handle light = os::createSolidBrush(GDIgetRealColor(faceHighlight));
    os::Handle dark = os::createSolidBrush(GDIgetRealColor(faceShadow));
    os::Rect moved{d.left + 1, d.top + 1, d.right + 1, d.bottom + 1};
    // The highlight goes down first, one pixel right and down, and the shadow second in the true
    // place. Where they overlap the shadow must win; the other order would cover it.
    paintThroughMask(*dc, moved, *maskDc, s, light, stretch);
    paintThroughMask(*dc, d, *maskDc, s, dark, stretch);
    os::deleteObject(light);
    os::deleteObject(dark);
}

void GDIhiliteBitmap(os::Dc* dc, os::Handle bitmap, const qrect* src, qrect* dst, std::uint32_t colour, bool stretch)
{
    if (!drawing(dc) || !dst)
        return;
    // Only a size is taken from the source: the bitmap's pixels are never read. Without src or
    // bitmap, the destination's own size is used.
    os::Rect s = src ? GDIexclusive(*src) : (bitmap ? wholeOf(bitmap) : GDIexclusive(*dst));
    os::Rect d = placeOf(s, dst, stretch);
    // The colour through the half-tone pattern: its set pixels take the colour, the others stay.
    os::Handle pattern = GDIpatternBitmap(hilitePattern);
    os::Handle brush = pattern ? os::createPatternBrush(pattern) : 0;
    if (!brush)
        return;
    auto mask = os::createBitmap(d.width(), d.height(), 1);
    auto maskDc = contextFor(mask);
    if (maskDc) {
        maskDc->fillRect(os::Rect{0, 0, d.width(), d.height()}, brush);
        os::Handle solid = os::createSolidBrush(GDIgetRealColor(colour));
        // The mask was made at the destination's size, so stretching is already settled and this
        // copy is one to one.
        paintThroughMask(*dc, d, *maskDc, os::Rect{0, 0, d.width(), d.height()}, solid, false);
        os::deleteObject(solid);
    }
    // The context lets go of the mask before the mask is deleted.
    maskDc.reset();
    os::deleteObject(mask);
    os::deleteObject(brush);
}

bool GDIhasAlphaSupport() { return GDIlayer().alphaBlend; }

bool GDIdrawAlphaBitmap(os::Dc* dc, os::Handle bitmap, const qrect* src, qrect* dst, bool stretch)
{
    // False is returned before dst is touched here and for an unreadable or empty source; a failed
    // blend can return false after dst has been resized.
    if (!dc || !dst || !GDIhasAlphaSupport() || GDIisOptionClick())
        return false;
    os::Rect s = sourceOf(bitmap, src);
    os::SurfaceRef from = os::bitmapSurface(bitmap);
    if (!from || s.empty())
        return false;
    // Copied with its colours multiplied by their alpha, as the blend takes them.
    os::Handle copy = os::createBitmap(s.width(), s.height(), 32, true);
    os::SurfaceRef to = os::bitmapSurface(copy);
    for (std::int32_t y = 0; to && y < s.height(); ++y) {
        for (std::int32_t x = 0; x < s.width(); ++x) {
            os::Pixel p = from->get(s.left + x, s.top + y);
            std::uint32_t a = p >> 24;
            // A red of 200 at alpha 128 becomes 200 * 128 / 255 = 100, rounded down. No product
            // exceeds its alpha, as a premultiplied blend requires.
            std::uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
            to->set(x, y, a << 24 | r << 16 | g << 8 | b);
        }
    }
    auto copyDc = contextFor(copy);
    bool ok = false;
    if (copyDc) {
        // The copy holds only the source part, moved to 0, 0, so the blend reads from there and
        // not from s.left and s.top.
        os::Rect d = placeOf(os::Rect{0, 0, s.width(), s.height()}, dst, stretch);
        ok = dc->alphaBlend(d.left, d.top, d.width(), d.height(), copyDc.get(), 0, 0, s.width(), s.height(), 255,
                            true);
    }
    copyDc.reset();
    os::deleteObject(copy);
    return ok;
}

bool GDIdrawIcon(os::Dc*, std::int32_t, const qrect*, std::uint8_t, bool)
{
    return GDIisOptionClick();
}

os::Handle GDIcreateCursor(const qpoint* hotSpot, os::Handle colour, os::Handle mask)
{
    std::int32_t cx = os::sysMetric(os::sm::cxCursor), cy = os::sysMetric(os::sm::cyCursor);
    if (cx <= 0 || cy <= 0)
        cx = cy = 32;
    // The AND mask: the mask copied onto white; the XOR image: the colour through the mask onto black.
    os::Handle andMask = os::createBitmap(cx, cy, 1);
    os::Handle xorImage = os::createBitmap(cx, cy, 32);
    auto andDc = contextFor(andMask);
    auto xorDc = contextFor(xorImage);
    auto maskDc = contextFor(mask);
    auto colourDc = contextFor(colour);
    if (andDc && xorDc) {
        // White in the AND mask with black in the XOR image leaves the screen unchanged. A mask or
        // colour bitmap smaller than the cursor is copied unscaled to the top-left, and the rest
        // stays transparent.
        andDc->fillRect(os::Rect{0, 0, cx, cy}, os::stockObject(os::StockWhiteBrush));
        xorDc->fillRect(os::Rect{0, 0, cx, cy}, os::stockObject(os::StockBlackBrush));
        os::Rect m = wholeOf(mask), c = wholeOf(colour);
        if (maskDc)
            andDc->bitBlt(0, 0, m.width(), m.height(), maskDc.get(), 0, 0, os::kSrcCopy);
        if (colourDc) {
            xorDc->bitBlt(0, 0, c.width(), c.height(), colourDc.get(), 0, 0, os::kSrcCopy);
            if (maskDc) {
                // Where the mask is white the image is transparent: black in the XOR image.
                os::Color text = xorDc->setTextColor(white), bk = xorDc->setBkColor(black);
                // The colours are the reverse of those in GDIdrawBitmap: black mask pixels expand
                // to white and keep the image, white ones expand to black and clear it.
                xorDc->bitBlt(0, 0, m.width(), m.height(), maskDc.get(), 0, 0, os::kSrcAnd);
                xorDc->setTextColor(text);
                xorDc->setBkColor(bk);
            }
        }
    }
    andDc.reset();
    xorDc.reset();
    maskDc.reset();
    colourDc.reset();
    os::Point hot = hotSpot ? os::Point{hotSpot->x, hotSpot->y} : os::Point{0, 0};
    // The caller owns the cursor and releases it with GDIdeleteCursor; colour and mask remain the
    // caller's.
    os::Handle cursor = os::createIcon(xorImage, andMask, hot, true);
    os::deleteObject(andMask);
    os::deleteObject(xorImage);
    return cursor;
}

void GDIdeleteCursor(os::Handle cursor) { os::deleteObject(cursor); }

void GDIgetDeviceDPI(os::Dc* dc, std::int32_t& x, std::int32_t& y)
{
    if (!dc) {
        x = y = 0;
        return;
    }
    // Subtracting the converted origin cancels any offset in the mapping and leaves the logical
    // units in an inch. At 96 dpi with the origin shifted by 10, the points are -10 and 86, giving
    // 96.
    os::Point zero = dc->toLogical(os::Point{0, 0});
    os::Point inch = dc->toLogical(os::Point{dc->dpiX(), dc->dpiY()});
    x = inch.x - zero.x;
    y = inch.y - zero.y;
}

GDIbmpCallback GDImakeBmpCallback(GDIbmpCallback proc, void*) { return proc; }

void GDIpictGetMaskSettings(std::uint32_t& maskColour, std::uint16_t& value, std::uint8_t& flag)
{
    // The answer is fixed, and all three outputs are overwritten whatever they held.
    maskColour = noMaskColour;
    value = 0;
    flag = noMaskFlag;
}

void GDIframePoly(os::Dc* dc, const qpoint* points, std::int16_t count)
{
    if (!drawing(dc) || !points || count < 2)
        return;
    std::vector<os::Point> pts;
    for (std::int16_t i = 0; i < count; ++i)
        pts.push_back(os::Point{points[i].x, points[i].y});
    // The null brush leaves the inside untouched, so only the outline is drawn, with the pen
    // already selected in dc. The polygon joins the last point to the first by itself.
    os::Handle old = dc->selectObject(os::stockObject(os::StockNullBrush));
    dc->polygon(pts.data(), pts.size());
    dc->selectObject(old);
}

void GDIfillPoly(os::Dc* dc, const qpoint* points, std::int16_t count)
{
    if (!drawing(dc) || !points || count < 3)
        return;
    std::vector<os::Point> pts;
    for (std::int16_t i = 0; i < count; ++i)
        pts.push_back(os::Point{points[i].x, points[i].y});
    // The reverse of GDIframePoly: no pen, so the brush already selected in dc fills the inside
    // without an outline. An area needs at least three points.
    os::Handle old = dc->selectObject(os::stockObject(os::StockNullPen));
    dc->polygon(pts.data(), pts.size());
    dc->selectObject(old);
}

}  // namespace klpw
