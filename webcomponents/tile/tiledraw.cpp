// The tiled icon: see tiledraw.h.
//
// Each row of icons is painted off screen and reaches the target in one copy, so that a window
// repainting its tiles does not flicker; the clip of the target is kept to the rectangle.
#include "webcomponents/tile/tiledraw.h"

#include "webcomponents/frame/ecohost.h"
#include "webcomponents/frame/framenums.h"

namespace klpw {

namespace {

GDIoffscreenState* offscreenBegin(HDC& dc, qrect& area, qrect& clip)
{
    ECOslot* t = GUItable(GUIdrawing);
    if (!t || !t[slot::offscreenBegin])
        return nullptr;
    using proc = GDIoffscreenState* (*)(GDIoffscreenState*, HDC*, qrect*, qrect*);
    return reinterpret_cast<proc>(t[slot::offscreenBegin])(nullptr, &dc, &area, &clip);
}

void offscreenEnd(GDIoffscreenState* state)
{
    ECOslot* t = GUItable(GUIdrawing);
    if (state && t && t[slot::offscreenEnd])
        reinterpret_cast<void (*)(GDIoffscreenState*)>(t[slot::offscreenEnd])(state);
}

}  // namespace

void TILEdraw(HDC dc, const qrect& r, uint32_t iconId, uint32_t backColour, void* library, bool fillEachRow)
{
    EXTBMPref icon(iconId, 0, library);
    const int sizeClass = EXTBMPref::getBmpSize(iconId);
    const qrect cell = icon.getRect(sizeClass);
    // The host's icon rectangles are inclusive.
    const int32_t iconWidth = cell.right - cell.left + 1, iconHeight = cell.bottom - cell.top + 1;
    if (!icon.exists() || iconWidth < 1 || iconHeight < 1) {
        GDIfillColour(dc, r, backColour);
        return;
    }
    qrect saved;
    GDIgetClipRect(dc, saved);
    GDIintersectClipRect(dc, r);
    const int32_t width = r.right - r.left + 1, height = r.bottom - r.top + 1;
    for (int32_t offset = 0; offset < height; offset += iconHeight) {
        qrect area{r.left, r.top + offset, r.right, r.top + offset + iconHeight - 1};
        qrect clip = r;
        HDC target = dc;
        GDIoffscreenState* state = offscreenBegin(target, area, clip);
        // With a buffer the row is drawn from its own top left.
        const int32_t x0 = state ? 0 : r.left, y0 = state ? 0 : r.top + offset;
        if (fillEachRow)
            GDIfillColour(target, qrect{x0, y0, x0 + width - 1, y0 + iconHeight - 1}, backColour);
        for (int32_t x = 0; x < width; x += iconWidth)
            icon.draw(target, qrect{x0 + x, y0, x0 + x + iconWidth - 1, y0 + iconHeight - 1}, sizeClass, 0, 0, -1, 0);
        offscreenEnd(state);
    }
    GDIsetClipRect(dc, &saved);
}

}  // namespace klpw
