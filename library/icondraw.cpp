// The icon cache's pictures: the bitmaps made of a page's pictures, the cells of its icons and
// drawing them (see icons.h for the cell geometry).
//
// A page's image bitmap is a copy of its picture; its mask is black where the picture is not the
// transparent colour (white, or green for page flag 0x20). The disabled image is a monochrome
// engraving of the picture's darker pixels; pages with flag 0x400 also get a greyed copy. Alpha
// pages keep their alpha picture, a copy blended half way with the button face colour and a faded
// grey copy for the disabled state.
#include <algorithm>
#include <memory>

#include "library/iconcache.h"
#include "library/services.h"
#include "os/bitmap.h"
#include "os/color.h"
#include "os/dc.h"
#include "os/surface.h"
#include "platform/gdibitmaps.h"
#include "platform/gdicolours.h"

namespace {

constexpr os::Color white = os::rgb(255, 255, 255);
constexpr os::Color green = os::rgb(0, 0xCC, 0);
// Not a plain RGB value: it goes through GDIgetRealColor before its channels are read.
constexpr uint32_t buttonFace = 0x8000001E;
// 320 is the width of twenty 16-pixel cells, so the 32-pixel cells start right after that row; the
// 48-pixel cells start 32 pixels down, below the 32-pixel ones.
constexpr int32_t kindTwoShift = 320;
constexpr int32_t kindThreeShift = 32;

// Tested in drawable, so it stops every drawing routine here; ICNmakeBitmap lifts it for the
// length of its own drawing.
bool drawingOff = false;

const LIBservices& services() { return LIBserviceTable(); }

os::Color transparentOf(uint32_t flags) { return (flags & ICNpageGreen) ? green : white; }

// The weights add up to 100, so the result stays within 0 to 255; pure red gives 7650 / 100 = 76.
// The alpha byte is ignored.
uint32_t greyOf(os::Pixel p) { return (((p >> 16) & 255) * 30 + ((p >> 8) & 255) * 59 + (p & 255) * 11) / 100; }

os::Handle bitmapOf(std::shared_ptr<os::Surface> s) { return s ? os::bitmapFromSurface(std::move(s)) : 0; }

// A surface of the same size made pixel by pixel.
template <class Make>
std::shared_ptr<os::Surface> derived(const os::Surface& from, int depth, Make make)
{
    auto out = std::make_shared<os::Surface>(from.width(), from.height(), depth, os::kWhitePixel);
    for (int32_t y = 0; y < from.height(); ++y) {
        for (int32_t x = 0; x < from.width(); ++x)
            out->set(x, y, make(from.get(x, y)));
    }
    return out;
}

// The three alpha handles are overwritten without being deleted, so the page's bitmaps must have
// been freed before.
void makeAlphaBitmaps(ICNpage& page, const os::Surface& alpha)
{
    // The face colour is fixed into the blended copy here; a later change of it shows only once
    // the page's bitmaps are made again.
    os::Color face = GDIgetRealColor(buttonFace);
    auto image = std::make_shared<os::Surface>(alpha);
    image->setHasAlpha(true);
    auto blended = derived(alpha, 32, [face](os::Pixel p) {
        // Each channel is averaged with the face: 0x40 on a face of 0xC0 gives 0x80. The alpha
        // byte is kept.
        uint32_t r = (((p >> 16) & 255) + os::redOf(face)) / 2, g = (((p >> 8) & 255) + os::greenOf(face)) / 2,
                 b = ((p & 255) + os::blueOf(face)) / 2;
        return (p & 0xFF000000u) | r << 16 | g << 8 | b;
    });
    blended->setHasAlpha(true);
    auto faded = derived(alpha, 32, [](os::Pixel p) {
        // Alpha is scaled down to at most 156: 255 becomes 156, 128 becomes 78 and 0 stays 0.
        uint32_t grey = greyOf(p), a = (p >> 24) * 156 / 255;
        return a << 24 | grey << 16 | grey << 8 | grey;
    });
    faded->setHasAlpha(true);
    page.alphaImage = bitmapOf(image);
    page.alphaBlended = bitmapOf(blended);
    page.alphaDisabled = bitmapOf(faded);
}

// The cell of a position and kind on a page with those flags.
qrect cellOf(int position, int kind, uint32_t flags)
{
    // Kind 0 ends up here as a 16-pixel cell too. Position 3 of kind 2 starts at 3 * 32 + 320 =
    // 416 on a page with the 16-pixel band, and at 96 on a page of 32-pixel icons only.
    int32_t size = kind == 2 ? 32 : kind == 3 ? 48 : 16;
    int32_t left = position * size, top = 0;
    if (kind == 2) {
        left += kindTwoShift;
        // Stored without the 16-pixel band only when there is no 48-pixel band either.
        if (!(flags & (ICNpageKind1 | ICNpageKind3)))
            left -= kindTwoShift;
    } else if (kind == 3) {
        // The same idea vertically: a 48-pixel cell has its top at 32, or at 0 when the page holds
        // neither of the smaller sizes.
        top = kindThreeShift;
        if (!(flags & (ICNpageKind1 | ICNpageKind2)))
            top -= kindThreeShift;
    }
    // Right and bottom are inclusive, which is why widths and heights are computed with + 1
    // throughout.
    return qrect{left, top, left + size - 1, top + size - 1};
}

// The kind drawn for a kind asked: one the page lacks becomes 0, 0 the entry's default kind; -1
// when the page lacks that too (and is not one picture).
int kindToDraw(const ICNentry& entry, int kind)
{
    if (kind < 0 || kind > 3 || !ICNhasImage(&entry, kind))
        kind = 0;
    if (kind == 0)
        kind = entry.defaultKind;
    // A default kind of 0 passes, because ICNhasImage accepts 0, and cellOf then takes a 16-pixel
    // cell. A page that is one picture passes with whatever kind results, since sourceOf ignores
    // it.
    if (!ICNhasImage(&entry, kind) && !(entry.page->flags & ICNpageWhole))
        return -1;
    return kind;
}

// The position is passed separately from the entry because ICNdraw may have moved it on to a state
// picture.
qrect sourceOf(const ICNentry& entry, int kind, int position)
{
    const ICNpage& page = *entry.page;
    if (page.flags & ICNpageWhole)
        return page.imageRect;
    // Each position owns four cursor cells; kind 1 takes the first and the other kinds the third,
    // so position 2 with kind 2 is cell 10.
    if (page.flags & ICNpageCursors)
        return ICNcursorCell(position * 4 + (kind != 1 ? 2 : 0));
    return cellOf(position, kind, page.flags);
}

// Both ends are inclusive. Size 16 within 0 to 99 starts at 84 for how 1, at 42 for how 2 and at 0
// otherwise. A size larger than the range starts before low for 1 and 2.
int32_t aligned(int32_t low, int32_t high, int32_t size, int how)
{
    switch (how) {
    case 1: return high - size + 1;
    case 2: return low + (high - low + 1 - size) / 2;
    default: return low;
    }
}

// Callers rely on a true result to use dc and entry->page without further tests.
bool drawable(const ICNentry* entry, os::Dc* dc) { return !drawingOff && dc && entry && entry->page; }

}  // namespace

void ICNpage::freeBitmaps()
{
    // Zeroing each handle makes repeated calls harmless, as when loadInto frees the page and
    // ICNmakePageBitmaps does so again. Flags, name and entries are left alone.
    for (os::Handle* h : {&image, &mask, &disabled, &greyed, &alphaImage, &alphaDisabled, &alphaBlended}) {
        if (*h)
            os::deleteObject(*h);
        *h = 0;
    }
    alpha = false;
    imageRect = qrect();
}

// The page's file, pageId and flags must be set before the call, as the flags choose the
// transparent colour and the copies made. Without a usable picture the page is left with no
// bitmaps, which the drawing routines detect by the zero image handle.
void ICNmakePageBitmaps(ICNpage& page)
{
    const LIBservices& s = services();
    // Has to be read before freeBitmaps clears the handle.
    bool hadAlpha = page.alphaImage != 0;
    page.freeBitmaps();
    std::shared_ptr<os::Surface> picture =
        s.iconFilePicture ? s.iconFilePicture(page.file, page.pageId, false) : nullptr;
    if (!picture || picture->width() <= 0 || picture->height() <= 0)
        return;
    picture = std::make_shared<os::Surface>(*picture);  // ours, whatever the file layer keeps
    // Changes the pixels in place, so it comes after the copy and before anything is derived:
    // image, mask, engraving and greyed copy then all agree.
    if ((page.flags & ICNpagePrepare) && s.preparePicture)
        s.preparePicture(*picture);
    page.imageRect = qrect{0, 0, picture->width() - 1, picture->height() - 1};
    page.alpha = (page.flags & ICNpageAlpha) && GDIhasAlphaSupport();
    // iconFilePicture can be called untested here, because without it there would be no picture
    // and the function would have returned. If the alpha picture is unusable, page.alpha is
    // switched off and drawing falls back to image and mask.
    if (page.alpha || hadAlpha) {
        std::shared_ptr<os::Surface> alpha = s.iconFilePicture(page.file, page.pageId, true);
        if (alpha && alpha->width() > 0 && alpha->height() > 0)
            makeAlphaBitmaps(page, *alpha);
        else
            page.alpha = false;
    }
    // The alpha byte is cut off on both sides, so only the colour decides what is transparent.
    os::Pixel clear = os::toPixel(transparentOf(page.flags)) & 0xFFFFFFu;
    auto isClear = [clear](os::Pixel p) { return (p & 0xFFFFFFu) == clear; };
    page.image = bitmapOf(picture);
    page.mask = bitmapOf(ICNmaskOf(*picture, page.flags));
    // Grey 192 is the limit: 0xC0C0C0 gives 192 and turns white, 0x808080 gives 128 and turns
    // black.
    page.disabled = bitmapOf(derived(
        *picture, 1, [&](os::Pixel p) { return isClear(p) || greyOf(p) >= 192 ? os::kWhitePixel : os::kBlackPixel; }));
    // Depends on the final value of page.alpha, so it must follow the alpha step. On an alpha
    // page, a disabled entry without alpha of its own is drawn from the engraving instead.
    if ((page.flags & ICNpageGreyed) && !page.alpha) {
        page.greyed = bitmapOf(derived(*picture, 32, [](os::Pixel p) {
            // Squeezes the greys into the lighter half: black becomes 128 and white 128 + 127 =
            // 255.
            uint32_t grey = 128 + greyOf(p) / 2;
            return os::kOpaque | grey << 16 | grey << 8 | grey;
        }));
    }
}

// The result is never null, so the cursor loader can use it directly. It follows the picture it is
// given; for an icon page that is the prepared copy.
std::shared_ptr<os::Surface> ICNmaskOf(const os::Surface& picture, uint32_t flags)
{
    os::Pixel clear = os::toPixel(transparentOf(flags)) & 0xFFFFFFu;
    return derived(picture, 1,
                   [clear](os::Pixel p) { return (p & 0xFFFFFFu) == clear ? os::kWhitePixel : os::kBlackPixel; });
}

// Negative indexes count as 0, but there is no upper limit: a cell may lie beyond the picture, so
// code reading pixels has to check the picture's size itself.
qrect ICNcursorCell(int index)
{
    int32_t left = std::max(index, 0) * os::kCursorSize;
    return qrect{left, 0, left + os::kCursorSize - 1, os::kCursorSize - 1};
}

// Gives the cell's place on the page, not a rectangle starting at 0, so callers take differences.
// It does not check that the page has the kind: 3 gives 48 pixels regardless. To get the size of
// what will be drawn, pass the result of kindToDraw.
qrect ICNgetImageSize(const ICNentry* entry, int kind)
{
    if (!entry || !entry->page)
        return qrect();
    if (entry->page->flags & ICNpageWhole)
        return entry->page->imageRect;
    if (kind <= 0 || kind > 3)
        kind = entry->defaultKind;
    return cellOf(entry->position, kind, entry->page->flags);
}

qrect ICNgetStoredSize(const ICNentry* entry)
{
    // Both stored measures must be positive; otherwise the cell of the default kind is returned,
    // whose left and top need not be 0.
    if (entry && entry->storedWidth > 0 && entry->storedHeight > 0)
        return qrect{0, 0, entry->storedWidth - 1, entry->storedHeight - 1};
    return ICNgetImageSize(entry, 0);
}

void ICNsetDrawingOff(bool off) { drawingOff = off; }

// Settles kind, state, source cell and target in that order, since each depends on the one before,
// and then takes one of three ways: alpha, disabled or plain. A negative highlight means none.
// With noAlign the target is passed on as it is, so the caller decides the drawn size.
void ICNdraw(const ICNentry* entry, os::Dc* dc, const qrect& target, int kind, int state, bool disabled, int horizontal,
             int vertical, int64_t highlight, bool noAlign)
{
    if (!drawable(entry, dc))
        return;
    const ICNpage& page = *entry->page;
    kind = kindToDraw(*entry, kind);
    if (kind < 0 || !page.image)
        return;
    int position = entry->position;
    if (page.flags & ICNpageStates) {
        // For an icon at position 5, state 1 uses 6, disabled state 0 uses 7 and disabled state 1
        // uses 9. States 2 and 3 move on by the state even when disabled, and keep the disabled
        // look.
        if (disabled && (state == 0 || state == 1)) {
            // The page's own disabled image: drawn like an enabled one.
            position += state == 0 ? 2 : 4;
            disabled = false;
        } else if (state >= 1 && state <= 3) {
            position += state;
        }
    }
    // On a page that is one picture the position is ignored, so states change nothing there.
    qrect src = sourceOf(*entry, kind, position);
    qrect dst = target;
    if (!noAlign) {
        int32_t w = src.right - src.left + 1, h = src.bottom - src.top + 1;
        dst.left = aligned(target.left, target.right, w, horizontal);
        dst.top = aligned(target.top, target.bottom, h, vertical);
        dst.right = dst.left + w - 1;
        dst.bottom = dst.top + h - 1;
    }
    // Bit 0 of the lookup flags makes the icon opaque to this code: no mask is handed to the
    // drawing or the highlight.
    os::Handle mask = (entry->lookupFlags & 1) ? 0 : page.mask;
    if (page.alpha && entry->hasAlpha && page.alphaImage) {
        // Disabled wins over highlight. The blended copy is itself the highlighted look, so the
        // highlight colour is not used for alpha icons.
        os::Handle bitmap = disabled ? page.alphaDisabled : highlight >= 0 ? page.alphaBlended : page.alphaImage;
        GDIdrawAlphaBitmap(dc, bitmap, &src, &dst, 1);
        return;
    }
    // Returns before the highlight step, so a disabled icon is never highlighted.
    if (disabled) {
        if (page.greyed)
            GDIdrawBitmap(dc, page.greyed, mask, &src, &dst, 1);
        else
            GDIdrawBitmapChisel(dc, page.disabled, &src, &dst, 1);
        return;
    }
    GDIdrawBitmap(dc, page.image, mask, &src, &dst, 1);
    // The highlight is 64 bits wide so that every 32-bit colour fits beside the negative "none".
    if (highlight >= 0)
        GDIhiliteBitmap(dc, mask, &src, &dst, uint32_t(highlight), 1);
}

void ICNdrawPlain(const ICNentry* entry, os::Dc* dc, const qrect& target, int kind, int state)
{
    ICNdraw(entry, dc, target, kind, state, false, 0, 0, -1, false);
}

// The caller owns the bitmap returned and must delete it. The result is 0 when the page has no
// image or no kind that can be drawn.
os::Handle ICNmakeBitmap(const ICNentry* entry, int kind, int64_t background, int state)
{
    if (!entry || !entry->page || !entry->page->image)
        return 0;
    int drawn = kindToDraw(*entry, kind);
    if (drawn < 0)
        return 0;
    // Measured with the kind settled by kindToDraw, so the surface fits the cell ICNdraw will
    // pick.
    qrect size = ICNgetImageSize(entry, drawn);
    int32_t w = size.right - size.left + 1, h = size.bottom - size.top + 1;
    auto surface = std::make_shared<os::Surface>(w, h, 32, os::kWhitePixel);
    // With a negative background, untouched pixels carry the very colour that ICNmaskOf treats as
    // transparent.
    os::Color fill = background < 0 ? transparentOf(entry->page->flags) : GDIgetRealColor(uint32_t(background));
    surface->fill(os::toPixel(fill));
    os::Handle bitmap = os::bitmapFromSurface(surface);
    std::unique_ptr<os::Dc> dc = os::Dc::memory();
    dc->selectObject(bitmap);
    // The bitmap is needed even while screen drawing is off. The former value is put back rather
    // than a plain false.
    bool off = drawingOff;
    drawingOff = false;
    ICNdraw(entry, dc.get(), qrect{0, 0, w - 1, h - 1}, drawn, state, false, 0, 0, -1, false);
    drawingOff = off;
    return bitmap;
}

os::Handle ICNmakeMaskBitmap(const ICNentry* entry, int kind)
{
    if (!entry || !entry->page || !entry->page->mask)
        return 0;
    int drawn = kindToDraw(*entry, kind);
    if (drawn < 0)
        return 0;
    // Uses the entry's own position, so the mask belongs to the picture ICNmakeBitmap gives for
    // state 0.
    qrect src = sourceOf(*entry, drawn, entry->position);
    os::SurfaceRef mask = os::bitmapSurface(entry->page->mask);
    int32_t w = src.right - src.left + 1, h = src.bottom - src.top + 1;
    auto out = std::make_shared<os::Surface>(w, h, 1, os::kWhitePixel);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            int32_t sx = src.left + x, sy = src.top + y;
            // A cell may reach past the picture's edge; that part becomes white, which is what
            // ICNmaskOf uses for transparent.
            bool inside = sx < mask->width() && sy < mask->height();
            out->set(x, y, inside ? mask->get(sx, sy) : os::kWhitePixel);
        }
    }
    return os::bitmapFromSurface(out);
}

// With draw false it only measures, filling in an empty box. Unlike the cells, the box excludes
// its right and bottom edges, hence the - 1 when aligning.
void ICNdrawInBox(os::Dc* dc, uint32_t id, qrect& box, int alignment, bool draw)
{
    ICNentry* entry = ICNgetIcon(id, 0, nullptr);
    if (!entry || !entry->page) {
        ICNrelease(entry);
        return;
    }
    int kind = ICNsizeKindOfId(id);
    qrect size = ICNgetImageSize(entry, kind);
    int32_t w = size.right - size.left + 1, h = size.bottom - size.top + 1;
    if (dc) {
        int32_t deviceX = 0, deviceY = 0, screenX = 0, screenY = 0;
        GDIgetDeviceDPI(dc, deviceX, deviceY);
        GDIgetDeviceDPI(GDIinfoContext(), screenX, screenY);
        // Keeps the printed size equal to the screen size: 32 pixels from a 96 dpi screen to a 600
        // dpi device are 32 * 600 / 96 = 200. The 64-bit product cannot overflow.
        if (deviceX > 0 && screenX > 0)
            w = int32_t(int64_t(w) * deviceX / screenX);
        if (deviceY > 0 && screenY > 0)
            h = int32_t(int64_t(h) * deviceY / screenY);
    }
    // Only the width decides whether the box is empty; the bottom is then replaced as well. With
    // left 10 and w 32, right becomes 42.
    if (box.right <= box.left) {
        box.right = box.left + w;
        box.bottom = box.top + h;
    }
    qrect dst;
    dst.left = aligned(box.left, box.right - 1, w, alignment);
    dst.top = aligned(box.top, box.bottom - 1, h, alignment);
    dst.right = dst.left + w - 1;
    dst.bottom = dst.top + h - 1;
    if (draw && drawable(entry, dc))
        ICNdraw(entry, dc, dst, kind, 0, false, 0, 0, -1, true);
    ICNrelease(entry);
}

void ICNdrawScaled(os::Dc* dc, uint32_t id, const qrect& target, int alignment, int flags, libfile* library,
                   bool* hasAlpha)
{
    // Cleared before any return, so the caller gets a defined answer even when nothing is drawn.
    if (hasAlpha)
        *hasAlpha = false;
    ICNentry* entry = ICNgetIcon(id, 0, library);
    if (!drawable(entry, dc)) {
        ICNrelease(entry);
        return;
    }
    int kind = ICNsizeKindOfId(id);
    qrect size = ICNgetImageSize(entry, kind);
    int32_t deviceX = 0, deviceY = 0, screenX = 0, screenY = 0;
    GDIgetDeviceDPI(dc, deviceX, deviceY);
    GDIgetDeviceDPI(GDIinfoContext(), screenX, screenY);
    // Falls back to a scale of 1 and keeps the divisions below from dividing by zero.
    if (deviceX <= 0 || screenX <= 0)
        deviceX = screenX = 1;
    if (deviceY <= 0 || screenY <= 0)
        deviceY = screenY = 1;
    int32_t w = int32_t(int64_t(size.right - size.left + 1) * deviceX / screenX);
    int32_t h = int32_t(int64_t(size.bottom - size.top + 1) * deviceY / screenY);
    qrect dst;
    // The low two bits align horizontally and the next two vertically: 9 means right and
    // vertically centred. The target's edges are inclusive here, unlike the box of ICNdrawInBox.
    dst.left = aligned(target.left, target.right, w, alignment & 3);
    dst.top = aligned(target.top, target.bottom, h, (alignment >> 2) & 3);
    dst.right = dst.left + w - 1;
    dst.bottom = dst.top + h - 1;
    // Read while the entry is still held, before ICNrelease gives up its page.
    if (hasAlpha)
        *hasAlpha = entry->page->alpha && entry->hasAlpha;
    ICNdraw(entry, dc, dst, kind, 0, (flags & 1) != 0, 0, 0, -1, true);
    ICNrelease(entry);
}

// On success the caller owns both bitmaps. If the icon has no page, color and mask are left as
// they were; if making either one fails, both come back as 0.
bool ICNwindowIconPictures(int32_t number, bool large, void* library, os::Handle& color, os::Handle& mask)
{
    // A window icon wants the 32-pixel picture for its large form and the 16-pixel one for its
    // small form; a page without that size gives its own.
    const int kind = large ? 2 : 1;
    // ICNgetIcon strips the size bit again, so the kind is also passed explicitly to the two calls
    // that make the pictures.
    const uint32_t id = uint32_t(number) | (large ? 0x20000000u : 0x10000000u);
    ICNentry* entry = ICNgetIcon(id, 0, static_cast<libfile*>(library));
    if (!entry || !entry->page) {
        ICNrelease(entry);
        return false;
    }
    color = ICNmakeBitmap(entry, kind, -1, 0);
    mask = ICNmakeMaskBitmap(entry, kind);
    // Both bitmaps are copies, so the page need not be held any longer.
    ICNrelease(entry);
    if (color && mask)
        return true;
    if (color)
        os::deleteObject(color);
    if (mask)
        os::deleteObject(mask);
    color = mask = 0;
    return false;
}
