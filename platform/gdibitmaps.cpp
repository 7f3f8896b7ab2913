// platform/gdibitmaps: bitmaps, masks, alpha drawing, icons and cursors.
// A bitmap is read through a context made over its own pixels, so drawing a
// bitmap works whether or not some memory context has it selected.
#include "platform/gdibitmaps.h"

#include <memory>
#include <string_view>

#include "core/resbundle.h"
#include "os/bitmap.h"
#include "os/raster.h"
#include "platform/gdicolours.h"
#include "platform/gdistate.h"

namespace {

// A context over a bitmap's pixels (null for a handle that is no bitmap).
std::unique_ptr<os::Dc> contextOf(os::Handle bitmap)
{
    // Writing through the returned context changes the bitmap itself, which GDImakeMask and
    // GDIcreateCursor rely on to fill their bitmaps.
    os::SurfaceRef s = os::bitmapSurface(bitmap);
    if (!s)
        return nullptr;
    return os::Dc::onSurface(s, os::Point{}, s->width(), s->height());
}

// Source area, half-open: the given inclusive rectangle or the whole bitmap.
os::Rect sourceArea(os::Handle bitmap, const qrect* src)
{
    // An inclusive 0, 0, 15, 15 becomes 0, 0, 16, 16, so width() and height() of the result are
    // true pixel counts.
    if (src)
        return GDI_exclusive(*src);
    os::BitmapInfo info;
    os::bitmapInfo(bitmap, info);
    return os::Rect{0, 0, info.width, info.height};
}

// Destination area, half-open: the given rectangle when stretching, else the
// source's size at its corner, written back inclusive.
os::Rect destinationArea(const os::Rect& source, qrect* dst, bool stretch)
{
    // When stretching, dst is only read. Otherwise its right and bottom are overwritten: a 16 x 16
    // source with dst at (10, 20) leaves dst as 10, 20, 25, 35.
    if (stretch)
        return GDI_exclusive(*dst);
    os::Rect d{dst->left, dst->top, dst->left + source.width(), dst->top + source.height()};
    dst->right = d.right - 1;
    dst->bottom = d.bottom - 1;
    return d;
}

bool blit(os::Dc* to, const os::Rect& d, const os::Dc* from, const os::Rect& s, os::Rop3 rop)
{
    return to->stretchBlt(d.left, d.top, d.width(), d.height(), from, s.left, s.top, s.width(), s.height(), rop);
}

// Sets a context's text and background colours for its life, as the mask
// operations need them (black text, white background).
class MonoColours {
public:
    // Each setter answers the colour it replaces, and the members keep those answers for the
    // destructor.
    explicit MonoColours(os::Dc* dc, os::Color text = 0, os::Color back = os::rgb(255, 255, 255))
        : dc_(dc), text_(dc->setTextColor(text)), back_(dc->setBkColor(back))
    {}
    ~MonoColours()
    {
        dc_->setTextColor(text_);
        dc_->setBkColor(back_);
    }
    // A copy would put the saved colours back a second time, at a moment when the context may
    // already hold others.
    MonoColours(const MonoColours&) = delete;
    MonoColours& operator=(const MonoColours&) = delete;

private:
    os::Dc* dc_;
    os::Color text_, back_;
};

// On a printer the bitmap keeps its screen size in inches, placed at the
// destination's corner (and cut to the destination when stretching).
void drawOnPrinter(os::Dc* dc, const os::Dc* from, const os::Rect& s, const os::Rect& d, bool stretch)
{
    // A picture 96 pixels wide on a 96 dpi screen becomes 600 units wide at 600 dpi. The product
    // is formed in 64 bits so that a large size times the resolution cannot overflow before the
    // division.
    int32_t w = int32_t(int64_t(s.width()) * dc->dpiX() / os::screenDpiX());
    int32_t h = int32_t(int64_t(s.height()) * dc->dpiY() / os::screenDpiY());
    // The clip cut below lasts only until restoreState, so the caller's own clip survives the
    // call.
    int level = dc->saveState();
    if (stretch)
        dc->intersectClip(d);
    blit(dc, os::Rect{d.left, d.top, d.left + w, d.top + h}, from, s, os::kSrcCopy);
    dc->restoreState(level);
}

// The icon resource n of the program as an os icon (0 when there is none).
os::Handle loadIcon(uint16_t n)
{
    const RESbundleReader* module = GDI_state().module;
    std::string_view bytes;
    // The module pointer is null before GDI_init and again after the last GDI_term, and then no
    // icon is found.
    if (!module || !module->find(RESBicon, n, bytes))
        return 0;
    os::SurfaceRef picture = os::Surface::decodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!picture)
        return 0;
    int32_t w = picture->width(), h = picture->height();
    os::Handle colour = os::createBitmap(w, h, 32), mask = os::createBitmap(w, h, 1);
    os::SurfaceRef c = os::bitmapSurface(colour), m = os::bitmapSurface(mask);
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            os::Pixel p = picture->get(x, y);
            // Alpha shrinks to one bit here: 127 is transparent, 128 is solid.
            bool transparent = (p >> 24) < 128;
            // A transparent pixel is black in the colour bitmap and white in the mask, the same
            // pairing GDIcreateCursor builds for the pixels outside its picture.
            c->set(x, y, transparent ? os::kBlackPixel : (p | os::kOpaque));
            m->set(x, y, transparent ? os::kWhitePixel : os::kBlackPixel);
        }
    os::Handle icon = os::createIcon(colour, mask, os::Point{}, false);
    // Both bitmaps belong to this function and go once the icon has been made. The icon passes to
    // the caller, who must delete it, as GDIdrawIcon does.
    os::deleteObject(colour);
    os::deleteObject(mask);
    return icon;
}

}  // namespace

// ---- creation and deletion ----

os::Handle GDIcreateBitmap(int32_t width, int32_t height, uint8_t depth, os::Dc* dc)
{
    if (depth == 1)
        return os::createBitmap(width, height, 1);
    // Only depths 1 and 32 are told apart. A depth of 8 or 24 is not honoured as such: it follows
    // the context, or the screen depth when there is none.
    if (depth == 32)
        return os::createBitmap(width, height, 32, true);
    if (dc)
        return os::createCompatibleBitmap(*dc, width, height);
    return os::createBitmap(width, height, GDIscreenDepth());
}

os::Handle GDIcreateBitmapEx(int32_t width, int32_t height, uint8_t depth, os::Dc* dc)
{
    return GDIcreateBitmap(width, height, depth, dc);
}

void GDIdeleteBitmap(os::Handle bitmap) { os::deleteObject(bitmap); }
void GDIdeleteBitmapMask(os::Handle mask) { os::deleteObject(mask); }

os::Handle GDIcreateBitmapMask(os::Handle bitmap, os::Handle mask, const qrect* r, uint8_t)
{
    // The caller's own handle comes back, not a copy, so the result and the argument must not both
    // be deleted.
    if (mask)
        return mask;
    os::Rect area = sourceArea(bitmap, r);
    return os::createBitmap(area.width() + 1, area.height() + 1, 1);
}

os::Handle GDIcreateBitmapChisel(os::Handle bitmap, os::Handle mask, const qrect* r)
{
    return GDIcreateBitmapMask(bitmap, mask, r, 1);
}

os::Handle GDIselectBitmap(os::Dc* dc, os::Handle bitmap)
{
    // A clip region left from work on the previous bitmap would go on cutting what is drawn into
    // the new one.
    dc->selectClip(nullptr);
    return dc->selectObject(bitmap);
}

bool GDIhasAlphaSupport() { return GDI_state().alpha; }

// ---- drawing ----

void GDIdrawBitmap(os::Dc* dc, os::Handle bitmap, os::Handle mask, const qrect* src, qrect* dst, uint8_t stretch)
{
    // In option-click mode dst keeps the caller's values, because this return comes before
    // destinationArea can rewrite it.
    if (GDI_optionClick())
        return;
    os::Rect s = sourceArea(bitmap, src);
    os::Rect d = destinationArea(s, dst, stretch != 0);
    std::unique_ptr<os::Dc> from = contextOf(bitmap);
    if (!from)
        return;
    // Anything but a raster display gets a plain copy at printer scale; the mask plays no part on
    // this path.
    if (dc->technology() != os::TechRasterDisplay) {
        drawOnPrinter(dc, from.get(), s, d, stretch != 0);
        return;
    }
    std::unique_ptr<os::Dc> masking = mask ? contextOf(mask) : nullptr;
    // A mask handle without pixels of its own is treated like no mask, and the bitmap is copied
    // whole.
    if (!masking) {
        blit(dc, d, from.get(), s, os::kSrcCopy);
        return;
    }
    // d ^ s, then & mask (white keeps), then ^ s again: the source shows
    // where the mask is black and the destination stays where it is white.
    MonoColours colours(dc);
    // With destination 1100 and source 1010 the first step gives 0110. A black mask turns that
    // into 0000 and the last step into 1010, the source; a white mask keeps 0110 and the last step
    // gives 1100, the destination. All three steps must use the same areas, or the two
    // exclusive-ors no longer cancel.
    blit(dc, d, from.get(), s, os::kSrcInvert);
    blit(dc, d, masking.get(), s, os::kSrcAnd);
    blit(dc, d, from.get(), s, os::kSrcInvert);
}

bool GDIdrawAlphaBitmap(os::Dc* dc, os::Handle bitmap, const qrect* src, qrect* dst, uint8_t stretch)
{
    if (!GDI_state().alpha)
        return false;
    // False also covers this mode, so a caller that falls back on GDIdrawBitmap still draws
    // nothing, since that function tests the mode too.
    if (GDI_optionClick())
        return false;
    os::Rect s = sourceArea(bitmap, src);
    os::Rect d = destinationArea(s, dst, stretch != 0);
    os::SurfaceRef pixels = os::bitmapSurface(bitmap);
    if (!pixels || s.empty())
        return false;
    // The blend takes premultiplied colours: scale each by its alpha.
    auto section = std::make_shared<os::Surface>(s.width(), s.height(), 32, 0);
    // The scaled colours go into this separate surface, so the caller's bitmap keeps its straight
    // alpha and can be drawn again.
    section->setHasAlpha(true);
    for (int32_t y = 0; y < s.height(); y++)
        for (int32_t x = 0; x < s.width(); x++) {
            os::Pixel p = pixels->get(s.left + x, s.top + y);
            uint32_t a = p >> 24;
            // Red 200 at alpha 128 becomes 25600 / 255 = 100. The division rounds down, and a
            // channel of 255 gives exactly the alpha, so no channel exceeds it, as premultiplied
            // colours require.
            uint32_t r = ((p >> 16) & 255) * a / 255, g = ((p >> 8) & 255) * a / 255, b = (p & 255) * a / 255;
            section->set(x, y, a << 24 | r << 16 | g << 8 | b);
        }
    std::unique_ptr<os::Dc> from = os::Dc::onSurface(section, os::Point{}, s.width(), s.height());
    return dc->alphaBlend(d.left, d.top, d.width(), d.height(), from.get(), 0, 0, s.width(), s.height(), 255, true);
}

void GDIcopyBits(os::Dc* from, os::Dc* to, const qrect* src, qrect* dst, uint8_t stretch)
{
    if (GDI_optionClick())
        return;
    // src must not be null here: there is no bitmap handle from which a whole-bitmap default could
    // be taken.
    os::Rect s = GDI_exclusive(*src);
    os::Rect d = destinationArea(s, dst, stretch != 0);
    MonoColours colours(to);
    blit(to, d, from, s, os::kSrcCopy);
}

void GDIhiliteBitmap(os::Dc* dc, os::Handle mask, const qrect* src, qrect* dst, uint32_t colour, uint8_t stretch)
{
    if (GDI_optionClick())
        return;
    // Without src the mask supplies the size, so a call that has no mask needs src.
    os::Rect s = src ? GDI_exclusive(*src) : sourceArea(mask, nullptr);
    os::Rect d = destinationArea(s, dst, stretch != 0);
    // The work bitmap has the size that will be drawn, so stretching scales the mask while the
    // checker pattern keeps its own cell size.
    int32_t w = stretch ? d.width() : s.width(), h = stretch ? d.height() : s.height();
    if (w <= 0 || h <= 0)
        return;
    os::Handle work = os::createCompatibleBitmap(*dc, w, h);
    std::unique_ptr<os::Dc> mem = os::Dc::memory(dc);
    mem->selectObject(work);
    mem->setTextColor(0);
    mem->setBkColor(os::rgb(255, 255, 255));
    os::Handle checker = GDIcreateBrush(11);
    mem->selectObject(checker);
    const os::Rect all{0, 0, w, h};
    std::unique_ptr<os::Dc> masking = mask ? contextOf(mask) : nullptr;
    if (masking) {
        // Picture pixels become white, then keep the inverse of the pattern.
        blit(mem.get(), all, masking.get(), s, os::kSrcCopy);
        mem->invertRect(all);
        mem->patBlt(all, os::kNotPatAndDst);
    } else {
        // With no mask the pattern itself fills the work bitmap: its black cells take the
        // highlight colour and its white cells leave the destination alone.
        mem->patBlt(all, os::kPatCopy);
    }
    os::Handle solid = os::createSolidBrush(GDIgetRealColor(colour));
    os::Handle oldBrush = dc->selectObject(solid);
    {
        MonoColours colours(dc);
        dc->bitBlt(d.left, d.top, w, h, mem.get(), 0, 0, os::kPatWhereSrcZero);
    }
    // The caller's brush goes back first, so that dc is not left holding a deleted one.
    dc->selectObject(oldBrush);
    os::deleteObject(solid);
    // The context still has the checker brush and the work bitmap selected, so it must go before
    // they are deleted.
    mem.reset();
    os::deleteObject(checker);
    os::deleteObject(work);
}

void GDIdrawBitmapChisel(os::Dc* dc, os::Handle mask, const qrect* src, qrect* dst, uint8_t stretch)
{
    if (GDI_optionClick())
        return;
    std::unique_ptr<os::Dc> masking = contextOf(mask);
    if (!masking)
        return;
    os::Rect s = sourceArea(mask, src);
    os::Rect d = destinationArea(s, dst, stretch != 0);
    // Only the caller's rectangle grows; d was worked out before. A 16 x 16 mask at (10, 10) is
    // drawn twice at 16 x 16, and dst ends as 10, 10, 26, 26.
    if (!stretch) {
        dst->right++;
        dst->bottom++;
    }
    // The mask is copied unscaled from the source's corner.
    int32_t w = d.width(), h = d.height();
    MonoColours colours(dc);
    auto engrave = [&](int32_t x, int32_t y, int sysColour) {
        os::Handle brush = os::createSolidBrush(GDIgetRealColor(GDIcolourNumber(uint16_t(sysColour))));
        os::Handle old = dc->selectObject(brush);
        dc->bitBlt(x, y, w, h, masking.get(), s.left, s.top, os::kPatWhereSrcZero);
        dc->selectObject(old);
        os::deleteObject(brush);
    };
    // The offset light copy goes first, so that the shadow copy wins wherever the two overlap.
    engrave(d.left + 1, d.top + 1, 20);
    engrave(d.left, d.top, 16);
}

bool GDIdrawIcon(os::Dc* dc, uint16_t icon, const qrect* r, uint8_t, uint8_t draw)
{
    if (GDI_optionClick() || !draw)
        return true;
    os::Handle h = loadIcon(icon);
    // A missing icon answers true as well, so the result does not tell whether anything was drawn.
    if (!h)
        return true;
    int level = dc->saveState();
    // Text mapping makes one logical unit one pixel, so the corner of r counts in pixels here
    // whatever mapping the caller had; restoreState brings that mapping back.
    dc->setMapMode(os::MapText);
    os::drawIcon(*dc, r->left, r->top, h);
    dc->restoreState(level);
    os::deleteObject(h);
    return true;
}

// ---- masks and cursors ----

void GDImakeMask(os::Dc* from, const qrect* target, os::Handle mask, const qrect* src, uint32_t transparent)
{
    std::unique_ptr<os::Dc> to = contextOf(mask);
    if (!to)
        return;
    // Copying colour to monochrome turns pixels equal to the source's background colour white and
    // the rest black, so the colour must be set before the copy.
    from->setBkColor(GDIgetRealColor(transparent));
    os::Rect t = GDI_exclusive(*target);
    // The size comes from target; of src only the top-left corner is read.
    to->bitBlt(t.left, t.top, t.width(), t.height(), from, src->left, src->top, os::kSrcCopy);
}

os::Handle GDImaskFromBitmap(os::Dc* dc, int32_t width, int32_t height, uint32_t transparent)
{
    os::Handle mask = os::createBitmap(width, height, 1);
    if (!mask)
        return 0;
    // Reading the bitmap through a context of its own leaves the background colour of dc alone.
    // Only the fallback to dc itself lets GDImakeMask change it.
    std::unique_ptr<os::Dc> from = contextOf(dc->currentObject(os::ObjBitmap));
    os::Dc* source = from ? from.get() : dc;
    // GDImakeMask takes inclusive rectangles, so a width of 16 is passed as right = 15 and becomes
    // 16 again there.
    qrect target{0, 0, width - 1, height - 1};
    qrect origin{0, 0, 0, 0};
    GDImakeMask(source, &target, mask, &origin, transparent);
    return mask;
}

os::Handle GDIcreateCursor(const qpoint* hotSpot, os::Handle picture, os::Handle mask)
{
    int32_t w = GDI_sysMetric(13), h = GDI_sysMetric(14);
    os::Handle fullMask = os::createBitmap(w, h, 1);
    os::Handle colour = os::createBitmap(w, h, GDIscreenDepth());
    std::unique_ptr<os::Dc> m = contextOf(fullMask), c = contextOf(colour);
    std::unique_ptr<os::Dc> givenMask = contextOf(mask), pic = contextOf(picture);
    if (m && c) {
        // White mask over black colour is the transparent state. A 16 x 16 picture in a 32 x 32
        // cursor leaves the remaining pixels in it.
        os::bitmapSurface(fullMask)->fill(os::kWhitePixel);
        os::bitmapSurface(colour)->fill(os::kBlackPixel);
        if (givenMask)
            m->bitBlt(0, 0, givenMask->deviceWidth(), givenMask->deviceHeight(), givenMask.get(), 0, 0, os::kSrcCopy);
        if (pic) {
            // colour ^ picture, & mask, ^ picture: the picture where the mask
            // is black, black where it is white.
            int32_t pw = pic->deviceWidth(), ph = pic->deviceHeight();
            c->bitBlt(0, 0, pw, ph, pic.get(), 0, 0, os::kSrcInvert);
            // This takes the full-size mask and not the given one, so a picture larger than its
            // mask is blanked beyond the mask's edge.
            c->bitBlt(0, 0, pw, ph, m.get(), 0, 0, os::kSrcAnd);
            c->bitBlt(0, 0, pw, ph, pic.get(), 0, 0, os::kSrcInvert);
        }
    }
    // Without a hot spot the cursor points with its top-left pixel.
    os::Point hot = hotSpot ? os::Point{hotSpot->x, hotSpot->y} : os::Point{};
    os::Handle cursor = os::createIcon(colour, fullMask, hot, true);
    os::deleteObject(colour);
    os::deleteObject(fullMask);
    return cursor;
}

void GDIdeleteCursor(os::Handle cursor) { os::deleteObject(cursor); }
