// guilib/offscreen: see offscreen.h.
#include "guilib/offscreen.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>

#include "guilib/bitmaps.h"
#include "guilib/colours.h"
#include "guilib/gdi.h"
#include "guilib/shapes.h"
#include "os/bitmap.h"
#include "os/update.h"

namespace klpw {

namespace {

// Passed as the depth to each GDIcreateBitmap call here, for paint buffers and for the drag step's
// work bitmap alike.
constexpr int offscreenDepth = 8;  // "like the caller's context": the bitmap takes the target's form
// As the other argument of GDIreplaceColors this value means no colour at all; it is compared raw,
// before colour lookup.
constexpr std::uint32_t keepOthers = 0x80000031;

// The one buffer kept between paints. Its size is the desktop's at the moment it was made and is
// not measured again until GDI_offscreenTerm empties the record, so an area that outgrows it gets
// a bitmap of its own.
struct SharedBitmap {
    os::Handle bitmap = 0;
    std::int32_t width = 0, height = 0;
    bool inUse = false;
};
SharedBitmap shared;
// Points into the record of the paint begun last, so it must be cleared before that record is
// freed.
const qrect* currentArea = nullptr;

// Both edges belong to the rectangle, hence the plus one: left 10 and right 19 are 10 columns.
std::int32_t widthOf(const qrect& r) { return r.right - r.left + 1; }
std::int32_t heightOf(const qrect& r) { return r.bottom - r.top + 1; }

// Moves only the update rectangle, at its own size, from its place in the bitmap to its place in
// the target. Whatever was painted outside it stays in the buffer and never reaches the target.
void copyOut(const GDIoffscreenPaint& p)
{
    if (!p.target || !p.offscreen)
        return;
    const qrect& u = p.update;
    p.target->bitBlt(u.left, u.top, widthOf(u), heightOf(u), p.offscreen, p.updateInBitmap.left,
                     p.updateInBitmap.top, os::kSrcCopy);
}

// Moves both corners by the same amount, so the size is kept. Callers pass the negated origin of
// another rectangle to get coordinates relative to it.
qrect offset(const qrect& r, std::int32_t dx, std::int32_t dy)
{
    return qrect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The image at r through its mask or, for the alpha value, its alpha channel.
void drawImage(os::Dc* dc, os::Handle image, std::uintptr_t mask, const qrect& r)
{
    qrect at = r;
    // mask carries either a mask bitmap's handle or the reserved value 2, so the value has to be
    // tested before it is treated as a handle.
    if (mask == GDIdragAlpha)
        GDIdrawAlphaBitmap(dc, image, nullptr, &at, false);
    else
        GDIdrawBitmap(dc, image, os::Handle(mask), nullptr, &at, false);
}

void copyBetween(os::Dc* from, std::int32_t fx, std::int32_t fy, os::Dc* to, std::int32_t tx, std::int32_t ty,
                 std::int32_t w, std::int32_t h)
{
    to->bitBlt(tx, ty, w, h, from, fx, fy, os::kSrcCopy);
}

// A context on the bitmap for the span of a drag step.
std::unique_ptr<os::Dc> contextOn(os::Handle bitmap, os::Dc* like, os::Handle& old)
{
    // The caller must select old back before the bitmap is deleted or selected elsewhere; the
    // context itself goes with the returned pointer.
    auto dc = os::Dc::memory(like);
    old = dc->selectObject(bitmap);
    return dc;
}

// The pixmap's rows, bottom first, with their length and step; false for a depth other than 24 or 32.
bool rowsOfDeep(HPIXMAP pixmap, std::uint8_t*& bottom, std::int32_t& step, HPIXMAPinfo& info)
{
    if (!pixmap)
        return false;
    GDIgetHPIXMAPinfo(pixmap, &info);
    if (info.bits != 24 && info.bits != 32)
        return false;
    // Rows are padded to whole 32-bit units: 3 pixels of 24 bits are 72 bits, which round up to 3
    // units or 12 bytes.
    step = ((info.width * info.bits + 31) / 32) * 4;
    // The lock answers the top row, which lies last in memory, so the bottom row is height - 1
    // steps before it. The pointer outlives the unlock because the pixmap's bytes do not move
    // while it exists.
    std::uint8_t* top = GDIlockHPIXMAP(pixmap);
    GDIunlockHPIXMAP(pixmap);
    bottom = top - std::size_t(info.height - 1) * std::size_t(step);
    return true;
}

// Calls each with the address of every pixel's first byte, blue, then green and red. The padding
// at a row's end is skipped, and a fourth byte exists only in 32-bit pixmaps.
template <typename Each>
void forEachPixel(std::uint8_t* bottom, std::int32_t step, const HPIXMAPinfo& info, Each each)
{
    std::int32_t size = info.bits / 8;
    for (std::int32_t y = 0; y < info.height; ++y) {
        std::uint8_t* row = bottom + std::size_t(y) * std::size_t(step);
        for (std::int32_t x = 0; x < info.width; ++x)
            each(row + std::size_t(x) * std::size_t(size));
    }
}

}  // namespace

// ---- off-screen painting ----

GDIoffscreenPaint* GDIoffscreenPaintBegin(GDIoffscreenPaint* record, os::Dc*& dc, qrect& area, qrect& update)
{
    qrect cut;
    // Tested before anything is changed, so on null the caller's dc, area and update still hold
    // what was passed. A record passed in is neither flushed nor freed then and still needs its
    // end.
    if (!GDIintersectRect(&cut, &update, &area))
        return nullptr;
    if (!record) {
        if (!dc)
            return nullptr;
        auto* p = new (std::nothrow) GDIoffscreenPaint;
        if (!p)
            return nullptr;
        p->region = GDIcreateRgn();
        GDIcreateScreenDC(p->offscreen, p->oldPalette);
        std::int32_t w = widthOf(area), h = heightOf(area);
        // A paint nested in another finds the shared bitmap taken and falls through to a bitmap of
        // its own, as does an area wider or higher than the shared one.
        if (!shared.inUse) {
            if (!shared.bitmap) {
                qrect desk;
                GDIgetScreenRect(eGDIscreenDesktop, &desk);
                shared.width = widthOf(desk), shared.height = heightOf(desk);
                shared.bitmap = GDIcreateBitmap(shared.width, shared.height, offscreenDepth, dc);
            }
            if (shared.bitmap && w <= shared.width && h <= shared.height) {
                p->bitmap = shared.bitmap;
                p->shared = shared.inUse = true;
            }
        }
        // A private bitmap is only as large as the area of this first begin. Later begins with the
        // same record keep it, so their areas must fit into it.
        if (!p->bitmap)
            p->bitmap = GDIcreateBitmap(w, h, offscreenDepth, dc);
        if (p->offscreen)
            p->oldBitmap = GDIselectBitmap(p->offscreen, p->bitmap);
        // The caller's context has to be noted here, because dc is replaced by the off-screen one
        // further down.
        p->target = dc;
        record = p;
    } else {
        // The paint goes on in the same buffer: what it painted so far reaches the target now.
        copyOut(*record);
    }
    // The record takes its target coordinates before area is overwritten. With area 100,50 to
    // 299,149 and update 120,60 to 400,80, the cut is 120,60 to 299,80; the caller gets update
    // 20,10 to 199,30 and area 0,0 to 199,99. A caller that continues the paint must pass target
    // coordinates again, not these moved ones.
    record->update = cut;
    record->updateInBitmap = offset(cut, -area.left, -area.top);
    record->area = area;
    currentArea = &record->area;
    update = record->updateInBitmap;
    area = offset(area, -area.left, -area.top);
    if (record->offscreen)
        dc = record->offscreen;
    return record;
}

GDIoffscreenPaint* GDIoffscreenPaintBeginOS9(GDIoffscreenPaint* record, os::Dc** dc, qrect* area, qrect* update)
{
    // The pointers are checked here because the call below binds them to references, through which
    // the results are written back.
    if (!dc || !area || !update)
        return nullptr;
    return GDIoffscreenPaintBegin(record, *dc, *area, *update);
}

void GDIoffscreenPaintEnd(GDIoffscreenPaint* p)
{
    if (!p)
        return;
    // The copy reads the buffer, so it comes before the buffer is taken out of the context.
    copyOut(*p);
    // The old bitmap goes back in first: a bitmap still selected into a context must not be
    // deleted, and the shared one must be free for the next paint's context.
    if (p->offscreen)
        p->offscreen->selectObject(p->oldBitmap);
    // The shared bitmap is only released for the next paint; a private one ends with its paint.
    if (p->shared)
        shared.inUse = false;
    else if (p->bitmap)
        GDIdeleteBitmap(p->bitmap);
    if (p->offscreen)
        GDIdeleteScreenDC(p->offscreen, p->oldPalette);
    // Only this paint's own area is withdrawn. If another paint has begun since, the pointer
    // belongs to that one and stays.
    if (currentArea == &p->area)
        currentArea = nullptr;
    GDIdeleteRgn(p->region);
    delete p;
}

const qrect* GDI_currentPaintArea() { return currentArea; }
bool GDI_sharedOffscreenMade() { return shared.bitmap != 0; }
bool GDI_sharedOffscreenInUse() { return shared.inUse; }

void GDI_offscreenTerm()
{
    if (shared.bitmap)
        GDIdeleteBitmap(shared.bitmap);
    // Clearing the size and handle as well lets a later paint measure the desktop and make the
    // bitmap afresh.
    shared = SharedBitmap{};
    currentArea = nullptr;
}

bool GDIconvToSysPict(const void*, std::int32_t, std::int32_t* outLength)
{
    // The length is set even though the answer is false, so a caller that reads it finds 0.
    if (outLength)
        *outLength = 0;
    return false;
}

// ---- drag images ----

void GDI_dragBitmapFrom(os::Dc* screen, os::Handle bitmap, const qrect* r)
{
    if (!screen || !bitmap || !r)
        return;
    os::Handle old = 0;
    auto dc = contextOn(bitmap, screen, old);
    // The part is stored from the bitmap's top left corner, which is where GDI_dragBitmapMove
    // expects the saved background.
    copyBetween(screen, r->left, r->top, dc.get(), 0, 0, widthOf(*r), heightOf(*r));
    dc->selectObject(old);
}

void GDI_dragBitmapTo(os::Dc* screen, os::Handle image, std::uintptr_t mask, const qrect* r)
{
    if (screen && image && r)
        drawImage(screen, image, mask, *r);
}

void GDI_dragBitmapMove(os::Dc* screen, os::Handle image, std::uintptr_t mask, os::Handle saved, const qrect* from,
                        const qrect* to)
{
    if (!screen || !image || !saved || !from || !to)
        return;
    qrect meet;
    os::Handle oldSaved = 0;
    // The places do not meet, so three steps on the screen suffice, in this order: put the old
    // background back, save the new place, then draw. Saving after drawing would store the image
    // itself as background.
    if (!GDIintersectRect(&meet, from, to)) {
        auto savedDc = contextOn(saved, screen, oldSaved);
        copyBetween(savedDc.get(), 0, 0, screen, from->left, from->top, widthOf(*from), heightOf(*from));
        copyBetween(screen, to->left, to->top, savedDc.get(), 0, 0, widthOf(*to), heightOf(*to));
        savedDc->selectObject(oldSaved);
        drawImage(screen, image, mask, *to);
        return;
    }
    // Overlapping: the step is put together off the screen and reaches it in one copy.
    qrect both;
    GDIunionRect(&both, from, to);
    os::Handle work = GDIcreateBitmap(widthOf(both), heightOf(both), offscreenDepth, screen);
    // Without a work bitmap the step is dropped whole: the screen and the saved background both
    // still match the from place.
    if (!work)
        return;
    os::Handle oldWork = 0;
    auto workDc = contextOn(work, screen, oldWork);
    auto savedDc = contextOn(saved, screen, oldSaved);
    copyBetween(screen, both.left, both.top, workDc.get(), 0, 0, widthOf(both), heightOf(both));
    // Both places relative to the union. From 10,10 to 19,19 and to 15,10 to 24,19 give a union 15
    // wide and 10 high, with the old place at column 0 and the new one at column 5.
    qrect oldPlace = offset(*from, -both.left, -both.top), newPlace = offset(*to, -both.left, -both.top);
    // Same order as without overlap: the background is first made whole in the work bitmap, so the
    // part saved next holds no trace of the image at its old place.
    copyBetween(savedDc.get(), 0, 0, workDc.get(), oldPlace.left, oldPlace.top, widthOf(oldPlace), heightOf(oldPlace));
    copyBetween(workDc.get(), newPlace.left, newPlace.top, savedDc.get(), 0, 0, widthOf(newPlace), heightOf(newPlace));
    drawImage(workDc.get(), image, mask, newPlace);
    copyBetween(workDc.get(), 0, 0, screen, both.left, both.top, widthOf(both), heightOf(both));
    savedDc->selectObject(oldSaved);
    workDc->selectObject(oldWork);
    // The work context is given up before its bitmap is deleted.
    workDc.reset();
    GDIdeleteBitmap(work);
}

namespace {

// The screen's context for one drag step, given back when the step ends.
struct ScreenContext {
    // May be null; the GDI_drag functions check the context they are given, and the destructor
    // then releases nothing.
    os::Dc* dc = os::winGetDc(0);
    ~ScreenContext()
    {
        if (dc)
            os::winReleaseDc(0, dc);
    }
};

}  // namespace

void GDIdragBitmapFromScreen(os::Handle bitmap, const qrect* r)
{
    ScreenContext s;
    GDI_dragBitmapFrom(s.dc, bitmap, r);
}

void GDIdragBitmapToScreen(os::Handle image, std::uintptr_t mask, const qrect* r)
{
    ScreenContext s;
    GDI_dragBitmapTo(s.dc, image, mask, r);
}

void GDIdragBitmapMove(os::Handle image, std::uintptr_t mask, os::Handle saved, const qrect* from, const qrect* to)
{
    ScreenContext s;
    GDI_dragBitmapMove(s.dc, image, mask, saved, from, to);
}

// ---- picture effects ----

os::Handle GDImakeGrayScale(HPIXMAP pixmap)
{
    std::uint8_t* bottom = nullptr;
    std::int32_t step = 0;
    HPIXMAPinfo info;
    if (!rowsOfDeep(pixmap, bottom, step, info))
        return 0;
    forEachPixel(bottom, step, info, [](std::uint8_t* p) {
        // Bytes run blue, green, red, so the weights follow that order. The sum is cut, not
        // rounded: pure red gives 255 x 0.299 = 76.245, stored as 76.
        auto g = std::uint8_t(p[0] * 0.114 + p[2] * 0.299 + p[1] * 0.587);
        p[0] = p[1] = p[2] = g;
    });
    return GDIalphaPixmapToBitmap(pixmap);
}

os::Handle GDImakeHilited(HPIXMAP pixmap, std::uint8_t level, std::uint32_t colour)
{
    std::uint8_t* bottom = nullptr;
    std::int32_t step = 0;
    HPIXMAPinfo info;
    if (!rowsOfDeep(pixmap, bottom, step, info))
        return 0;
    std::uint32_t c = GDIgetRealColor(colour);
    // The colour holds red in its low byte while the pixel starts with blue, so the bytes are
    // turned round once here to match p[0] to p[2].
    const std::uint8_t toward[3] = {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)};
    bool alpha = info.bits == 32;
    forEachPixel(bottom, step, info, [&](std::uint8_t* p) {
        // Fully transparent pixels keep their bytes, so the highlight follows the picture's shape.
        if (alpha && p[3] == 0)
            return;
        // At level 128 a channel of 0 moves toward 255 as 255 x 128 / 256 = 127.
        for (int k = 0; k < 3; ++k)
            p[k] = std::uint8_t((toward[k] * level + p[k] * (255 - level)) / 256);
    });
    return GDIalphaPixmapToBitmap(pixmap);
}

os::Handle GDIreplaceColors(os::Handle bitmap, std::uint32_t find, std::uint32_t put, std::uint8_t foundAlpha,
                            std::uint8_t otherAlpha, bool bits24, std::uint32_t other)
{
    HPIXMAP pixmap = bits24 ? GDIbitmapToPIXMAP(bitmap) : GDIalphaBitmapToPIXMAP(bitmap);
    std::uint8_t* bottom = nullptr;
    std::int32_t step = 0;
    HPIXMAPinfo info;
    if (!rowsOfDeep(pixmap, bottom, step, info)) {
        // The pixmap was made here, so each way out deletes it; a null one from a failed
        // conversion is harmless to delete.
        GDIdeleteHPIXMAP(pixmap);
        return 0;
    }
    std::uint32_t f = GDIgetRealColor(find) & 0xFFFFFF, t = GDIgetRealColor(put) & 0xFFFFFF;
    bool keep = other == keepOthers;
    std::uint32_t o = keep ? 0 : GDIgetRealColor(other) & 0xFFFFFF;
    auto paint = [](std::uint8_t* p, std::uint32_t c) {
        p[0] = std::uint8_t(c >> 16), p[1] = std::uint8_t(c >> 8), p[2] = std::uint8_t(c);
    };
    forEachPixel(bottom, step, info, [&](std::uint8_t* p) {
        // Builds the pixel in the form of f, red lowest and without alpha: bytes 10, 20, 30 (hex)
        // become 102030. The match is settled before painting, since the alpha below depends on
        // the colour found, not on the one put.
        std::uint32_t c = std::uint32_t(p[2]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[0]) << 16;
        bool match = c == f;
        if (match)
            paint(p, t);
        else if (!keep)
            paint(p, o);
        // A 24-bit pixel has no fourth byte; writing one would hit the next pixel's blue.
        if (!bits24)
            p[3] = match ? foundAlpha : otherAlpha;
    });
    os::Handle result = GDIalphaPixmapToBitmap(pixmap);
    GDIdeleteHPIXMAP(pixmap);
    return result;
}

os::Handle GDIsetAlphaLevel(os::Handle bitmap, std::uint8_t level)
{
    HPIXMAP pixmap = GDIalphaBitmapToPIXMAP(bitmap);
    std::uint8_t* bottom = nullptr;
    std::int32_t step = 0;
    HPIXMAPinfo info;
    if (!rowsOfDeep(pixmap, bottom, step, info)) {
        GDIdeleteHPIXMAP(pixmap);
        return 0;
    }
    forEachPixel(bottom, step, info, [&](std::uint8_t* p) {
        // A higher level means more transparent: alpha 255 at level 128 becomes 127 x 255 / 256 =
        // 126, and level 255 makes every pixel fully transparent.
        if (p[3])
            p[3] = std::uint8_t((255 - level) * p[3] / 256);
    });
    os::Handle result = GDIalphaPixmapToBitmap(pixmap);
    GDIdeleteHPIXMAP(pixmap);
    return result;
}

bool GDIuncompress(std::uint8_t* destination, std::uint32_t* destinationLength, const std::uint8_t* source,
                   std::uint32_t sourceLength)
{
    if (!destination || !destinationLength || !source)
        return false;
    // zlib takes the room as its own type, which can be wider than 32 bits, so the caller's length
    // is not passed directly. It is written only on success; too little room or a damaged stream
    // answers false and leaves it as it was.
    uLongf room = *destinationLength;
    if (uncompress(destination, &room, source, sourceLength) != Z_OK)
        return false;
    *destinationLength = std::uint32_t(room);
    return true;
}

}  // namespace klpw
