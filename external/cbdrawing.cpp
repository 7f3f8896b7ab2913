// The drawing table: the platform layer's drawing operations, slot by slot.
//
// Most slots are the operation itself behind the null guard; the adapters below give the few
// whose component form differs (fixed arguments, the host's measuring context, region records
// replaced in place, pictures moved into values). The slot order is an interface.
#include <memory>

#include "core/memory.h"
#include "external/cbguard.h"
#include "os/dc.h"
#include "platform/gdi.h"
#include "platform/gdibitmaps.h"
#include "platform/gdibutton.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gdipictures.h"
#include "platform/gdipixmap.h"
#include "platform/gdiscreen.h"
#include "platform/gdistyled.h"
#include "platform/gditext.h"
#include "platform/sharedpict.h"
#include "values/fldval.h"

namespace {

using cbslot::lax;
using cbslot::strict;

// The host's second measuring context, compatible with the screen; made on first need and kept
// for the life of the process (never destroyed after the drawing layer it belongs to).
os::Dc* measureDc()
{
    // A function-local static is initialised once, on the first call, even when several threads
    // arrive together. release() gives up ownership, so no destructor runs for the context at
    // exit. Slot 1 hands this same context to components, so whatever they select into it also
    // affects screenCharWidth, screenTextWidth and screenResolution.
    static os::Dc* dc = os::Dc::memory().release();
    return dc;
}

int32_t menuLineHeight() { return GDImenuBarHeight + 2; }

// One routine for the whole process: a later call of slot 17 replaces the routine of an earlier
// one. Null until the first such call.
GDIoptionClickProc keptOptionClick = nullptr;

void forwardOptionClick(os::Dc* dc, int32_t x, int32_t y, const char* text, uint16_t length)
{
    // With no routine kept, because none was set or a null one was, the click is dropped.
    if (keptOptionClick)
        keptOptionClick(dc, x, y, text, length);
}

// The last caller's routine is kept; the platform layer always calls the forwarder.
void setOptionClick(GDIoptionClickProc proc, uint8_t on)
{
    // Kept before the forwarder is registered, so a click that arrives during the registration
    // already finds the new routine.
    keptOptionClick = proc;
    GDIsetOptionClick(forwardOptionClick, on);
}

os::Handle penFromParts(int32_t style, uint32_t colour, int32_t width)
{
    // The component passes style, colour, width; the platform call wants width first and the style
    // last, cut to its low 16 bits.
    return GDIcreatePenStyle(width, colour, uint16_t(style));
}

// Fills slots 18, 177 and 194, so a component that calls them reaches a function and not a null
// address.
void noOperation() {}
uint8_t answerFalse() { return 0; }

// Serves slots 8, 9, 10 and 186; the component has several delete slots where the platform layer
// has one call for a handle of whatever kind.
void deleteObject(os::Handle object) { GDIdeleteObject(object); }
// Serves slots 11, 12 and 13 in the same way, and passes on the handle that GDIselectObject
// answers.
os::Handle selectObject(os::Dc* dc, os::Handle object) { return GDIselectObject(dc, object); }

os::Region* setRoundRectRgn(qrgn* rgn, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t ew,
                            int32_t eh)
{
    return GDIsetRoundRectRgn(rgn, left, top, right, bottom, ew, eh);
}

// Replaces the region of a region record by a polygon region.
void setPolyRgn(qrgn* rgn, const qpoint* points, int16_t count)
{
    // A missing record, missing points or an empty polygon leaves the existing region as it was.
    if (!rgn || !points || count <= 0)
        return;
    // The new region is built aside and then swapped in, so if building it throws, the record
    // still holds its old region. After the swap the old region belongs to the local record and
    // leaves scope with it.
    qrgn made(points, count);
    std::swap(rgn->rgn, made.rgn);
}

bool fontTrueType(const qfnt* font) { return GDIfontIsTrueType(font, 0); }
bool dcFontTrueType(os::Dc* dc) { return GDIfontIsTrueType(dc, 0); }
bool fontReal(const qfnt* font) { return GDIfontIsReal(font); }
// The context is not looked at: the answer is true for whatever is selected in it.
bool dcFontReal(os::Dc*) { return true; }

int32_t screenCharWidth(char ch) { return GDIcharWidthDC(measureDc(), ch); }
int32_t screenTextWidth(const char* text, uint16_t length) { return GDItextWidthDC(measureDc(), text, length); }

// Slot 131, the form without the last argument, which is fixed at 0 here; slot 163 offers the full
// call.
void hiliteBitmapPlain(os::Dc* dc, os::Handle mask, const qrect* src, qrect* dst, uint32_t colour)
{
    GDIhiliteBitmap(dc, mask, src, dst, colour, 0);
}

os::Handle maskFromBitmapWhite(os::Dc* dc, int32_t width, int32_t height)
{
    // The colour is fixed to white here; a component that needs another one uses slot 162, which
    // takes it as an argument.
    return GDImaskFromBitmap(dc, width, height, 0xffffff);
}

// Numbers outside 1 to 4 answer 0 without asking the platform layer.
int32_t screenInset(int n) { return n >= 1 && n <= 4 ? GDIgetScreenRestriction(n) : 0; }

void screenResolution(int32_t& x, int32_t& y)
{
    x = measureDc()->dpiX();
    y = measureDc()->dpiY();
}

// The host's font table is the platform layer's: an index is answered for the font's name.
int32_t fontIndex(const qfnt* font) { return font ? 0 : -1; }

void emptyPicture(fldval& value) { value.setEmpty(fftPicture, 255); }

bool pictureToShared(fldval& value, uint8_t png)
{
    handle* block = value.makeHandle(true);
    if (!block)
        return false;
    // The block is owned locally from here, so a failed conversion frees it on the early return.
    std::unique_ptr<handle> owned(block);
    if (!GDIconvToSharedPict(*owned, 0, png))
        return false;
    // release() comes after the conversion has succeeded; from this call on the block is the
    // value's to free.
    value.setDataRef(fftPicture, owned.release(), true, 255);
    return true;
}

void pictureBounds(fldval& value, qrect* bounds)
{
    // The block is borrowed here, not made as in pictureToShared, so it is not freed.
    handle* block = value.getHandle(false);
    if (!bounds)
        return;
    // A value without a picture gives an all-zero rectangle, so the caller does not read stale
    // bounds.
    if (!block) {
        *bounds = qrect{};
        return;
    }
    GDIpictGetBounds(*block, bounds);
}

bool bitmapToValue(os::Handle bitmap, fldval& value)
{
    // The conversion goes into a fresh block, so a failure frees that block and leaves the value
    // untouched.
    auto block = std::make_unique<handle>();
    if (!GDIbitmapToColorShared(bitmap, *block, 2))
        return false;
    value.setDataRef(fftPicture, block.release(), true, 255);
    return true;
}

// Fits r into frame: shrunk to keep its proportions with scale, else aligned on the axes that
// are not kept (justification: low 4 bits 1 centre, 2 right; next 4 bits 1 centre, 2 bottom).
void justifyRect(qrect* r, const qrect* frame, uint32_t jst, uint8_t scale, uint8_t keepH, uint8_t keepV)
{
    if (!r || !frame)
        return;
    int32_t w = r->right - r->left, h = r->bottom - r->top;
    int32_t fw = frame->right - frame->left, fh = frame->bottom - frame->top;
    // A rectangle that already fits is not enlarged. The tests for w and h above zero also keep
    // the divisions below from dividing by zero.
    if (scale && w > 0 && h > 0 && (w > fw || h > fh)) {
        // Compares w/h with fw/fh by cross-multiplying, in 64 bits so that large sizes do not
        // overflow. For 400 by 200 in a 100 by 100 frame, 40000 > 20000: the width is the tighter
        // side, so h becomes 200 * 100 / 400 = 50 and w becomes 100.
        if (int64_t(w) * fh > int64_t(h) * fw) {
            h = int32_t(int64_t(h) * fw / w);
            w = fw;
        } else {
            // Here the height limits: 200 by 400 in a 100 by 100 frame gives w = 200 * 100 / 400 =
            // 50 and h = 100.
            w = int32_t(int64_t(w) * fh / h);
            h = fh;
        }
    }
    // Alignment also runs after a shrink and uses the new size. A kept axis holds its left or top
    // edge, so a shrink there moves the right or bottom edge.
    int32_t left = r->left, top = r->top;
    if (!keepH) {
        // With jst 0x21, hj is 1 (centre) and vj is 2 (bottom): a 50 by 40 rectangle in a frame
        // from 0,0 to 100,100 lands at left 25, top 60. Values other than 1 and 2 align to the
        // left or the top.
        int hj = jst & 0xf;
        left = hj == 1 ? frame->left + (fw - w) / 2 : hj == 2 ? frame->right - w : frame->left;
    }
    if (!keepV) {
        int vj = (jst >> 4) & 0xf;
        top = vj == 1 ? frame->top + (fh - h) / 2 : vj == 2 ? frame->bottom - h : frame->top;
    }
    *r = qrect{left, top, left + w, top + h};
}

// The last argument is part of the slot's form and is ignored, here and in themeDcFont.
os::Handle themeFont(const qfnt* font, uint8_t style, int32_t) { return GDIcreateFont(font, style); }
os::Handle themeDcFont(const qfnt* font, uint8_t style, os::Dc* dc, int32_t) { return GDIcreateDcFont(font, style, dc); }

void hiliteTextStart(os::Dc* dc, const qrect* r, uint32_t colour)
{
    GDIinvertRect(dc, r);
    // Colour 0 means "not given" and is replaced by the default code, so a component cannot ask
    // for the value 0 itself. The text colour stays set in the context after the call.
    GDIsetTextColor(dc, GDIgetRealColor(colour ? colour : 0x8000000e));
}
void hiliteTextEnd(os::Dc*, const qrect*, uint32_t) {}

// Grey from the channels' weights 0.114, 0.587 and 0.299 (blue, green, red); 24 and 32 bits.
void pixmapToGrey(HPIXMAP pixmap)
{
    HPIXMAPinfo info;
    GDIgetHPIXMAPinfo(pixmap, &info);
    // Pixmaps of other depths are left unchanged, with no sign to the caller.
    if (info.bitsPerPixel != 24 && info.bitsPerPixel != 32)
        return;
    int64_t stride = GDIdibStride(info.width, int(info.bitsPerPixel));
    uint8_t* top = GDIlockHPIXMAP(pixmap);
    if (!top || stride <= 0)
        return;
    // 3 or 4 bytes for each pixel.
    int step = int(info.bitsPerPixel / 8);
    for (uint32_t y = 0; y < info.height; ++y) {
        // The locked address is that of the top row, and each following row lies one stride lower
        // in memory, hence the subtraction.
        uint8_t* row = top - int64_t(y) * stride;
        for (uint32_t x = 0; x < info.width; ++x) {
            uint8_t* p = row + int64_t(x) * step;
            // The weights add up to 1 and 0.5 rounds to nearest, so the result stays within 255.
            // Blue 10, green 20, red 30 give 1.14 + 11.74 + 8.97 + 0.5 = 22.35, stored as 22.
            auto grey = uint8_t(p[0] * 0.114 + p[1] * 0.587 + p[2] * 0.299 + 0.5);
            // In a 32-bit pixel the fourth byte keeps its value.
            p[0] = p[1] = p[2] = grey;
        }
    }
    GDIunlockHPIXMAP(pixmap);
}

// A depth of 0 stands for 24 bits.
HPIXMAP bitmapToDepth(os::Handle bitmap, uint8_t depth) { return GDIbitmapToPIXMAPdepth(bitmap, depth ? depth : 24); }

using drawText3 = void (*)(os::Dc*, const char*, uint16_t);
using drawText6 = void (*)(os::Dc*, int32_t, int32_t, const char*, uint16_t, int16_t);
using penRecord = os::Handle (*)(const qpen*);
using charWidthSpec = int32_t (*)(char, const GDItextSpecStruct*);
using fontCreate = os::Handle (*)(const qfnt*, uint8_t);
using dcFontCreate = os::Handle (*)(const qfnt*, uint8_t, os::Dc*);

// clang-format off
const cbslot::entry gdiEntries[] = {
    {0, strict<menuLineHeight>()}, {1, strict<measureDc>()}, {2, strict<GDIcreateScreenDC>()},
    {3, strict<GDIdeleteScreenDC>()}, {4, strict<static_cast<fontCreate>(&GDIcreateFont)>()},
    {5, strict<static_cast<penRecord>(&GDIcreatePen)>()}, {6, strict<penFromParts>()},
    {7, strict<GDIcreateBrush>()}, {8, strict<deleteObject>()}, {9, strict<deleteObject>()},
    {10, strict<deleteObject>()}, {11, strict<selectObject>()}, {12, strict<selectObject>()},
    {13, strict<selectObject>()}, {14, strict<GDIgetStockBrush>()}, {15, strict<GDIgetStockPen>()},
    {16, strict<GDIsetDrawingMode>()}, {17, lax<setOptionClick>()}, {18, strict<noOperation>()},
    {19, lax<GDIsetClipRect>()}, {20, strict<GDIgetClipRect>()}, {21, strict<GDIexcludeClipRect>()},
    {22, strict<GDIunionClipRect>()}, {23, strict<GDIintersectClipRect>()}, {24, lax<GDIsetClipRgn>()},
    {25, strict<GDIgetClipRgn>()}, {26, strict<GDIexcludeClipRgn>()}, {27, strict<GDIunionClipRgn>()},
    {28, strict<GDIintersectClipRgn>()}, {32, strict<GDIlineTo>()}, {45, strict<GDIframeRect>()},
    {46, strict<GDIframeRoundRect>()}, {47, strict<GDIfillRect>()}, {48, strict<GDIfillRoundRect>()},
    {49, strict<GDIinvertRect>()}, {50, strict<GDIhiliteRect>()}, {51, strict<GDIdrawFocusRect>()},
    {52, strict<GDIframeEllipse>()}, {53, strict<GDIfillEllipse>()}, {61, strict<setRoundRectRgn>()},
    {69, strict<GDIrectInRegion>()}, {70, strict<GDIframeRgn>()}, {71, strict<GDIfillRgn>()},
    {73, strict<GDIhiliteRgn>()}, {74, strict<GDIframePoly>()}, {75, strict<GDIfillPoly>()},
    {76, strict<GDIgetRealColor>()}, {77, strict<GDIsetBkColor>()}, {78, strict<GDIgetBkColor>()},
    {79, strict<GDIsetTextColor>()}, {80, strict<GDIgetTextColor>()}, {83, strict<GDIinflateButtonRect>()},
    {84, strict<GDIinsetButtonRect>()}, {85, strict<GDIdrawSystemPushButton>()}, {86, strict<GDIdraw3dPushButton>()},
    {87, strict<GDIdrawSystem3dPushButton>()}, {88, strict<GDIdrawHeadingButton>()},
    {89, strict<GDIdrawComboButton>()}, {90, strict<GDIsetFontName>()}, {91, strict<GDIgetFontName>()},
    {100, strict<setPolyRgn>()}, {101, strict<GDIfontDecSize>()}, {102, strict<GDIfontIncSize>()},
    {107, strict<fontTrueType>()}, {108, strict<fontReal>()}, {109, strict<GDIfontHeight>()},
    {110, strict<dcFontTrueType>()}, {111, strict<dcFontReal>()}, {112, strict<GDIfontHeightDC>()},
    {113, strict<GDIfontPartDC>()}, {114, strict<GDIfontPart>()}, {115, strict<GDIcharWidthDC>()},
    {116, strict<GDItextWidthDC>()}, {117, strict<static_cast<charWidthSpec>(&GDIcharWidth)>()},
    {118, strict<GDItextWidth>()}, {119, strict<screenCharWidth>()}, {120, strict<screenTextWidth>()},
    {121, strict<static_cast<drawText6>(&GDIdrawText)>()}, {122, strict<static_cast<drawText3>(&GDIdrawText)>()},
    {123, strict<GDIdrawTextJst>()}, {124, strict<GDItextBox>()}, {125, lax<GDIcreateBitmap>()},
    {126, strict<GDIdeleteBitmap>()}, {127, strict<GDIselectBitmap>()}, {128, strict<GDIdrawBitmapChisel>()},
    {129, strict<GDIdrawBitmap>()}, {130, strict<GDIcopyBits>()}, {131, strict<hiliteBitmapPlain>()},
    {132, strict<maskFromBitmapWhite>()}, {133, strict<GDIdrawIcon>()}, {134, strict<GDIdrawPicture>()},
    {135, strict<GDIdrawHPIXMAPchisel>()}, {136, strict<GDIdrawHPIXMAPmask>()}, {137, strict<GDIdrawHPIXMAP>()},
    {138, strict<GDIHPIXMAPfromSharedPicture>()}, {140, strict<GDIrestrictScreenRect>()},
    {141, strict<screenInset>()}, {142, strict<GDIgetScreenRect>()}, {143, strict<screenResolution>()},
    {144, strict<GDIptInScreen>()}, {151, lax<fontIndex>()}, {152, strict<answerFalse>()},
    {153, strict<emptyPicture>()}, {154, strict<pictureToShared>()}, {155, strict<pictureBounds>()},
    {156, strict<bitmapToValue>()}, {157, strict<GDIcreateHPIXMAP>()}, {158, strict<GDIgetPixel>()},
    {159, strict<GDIsetPixel>()}, {161, strict<GDIfloodFill>()}, {162, strict<GDImaskFromBitmap>()},
    {163, strict<GDIhiliteBitmap>()}, {164, strict<GDIdeleteCursor>()}, {165, strict<GDIcreateCursor>()},
    {166, strict<GDImakeMask>()}, {167, strict<GDIbitmapToPIXMAP>()}, {168, strict<GDIpixmapToColorShared>()},
    {169, strict<justifyRect>()}, {170, lax<GDIoffscreenPaintBegin>()}, {171, strict<GDIoffscreenPaintEnd>()},
    {172, strict<themeFont>()}, {173, strict<themeDcFont>()}, {174, strict<hiliteTextStart>()},
    {175, lax<hiliteTextEnd>()}, {177, strict<noOperation>()}, {180, strict<GDIsetFlush>()},
    {181, strict<GDIdrawTextJst>()}, {182, strict<GDIbitmapToMonoPIXMAP>()}, {183, strict<GDIalphaBitmapToPIXMAP>()},
    {184, strict<GDIdrawAlphaBitmap>()}, {185, strict<hiliteTextStart>()}, {186, strict<deleteObject>()},
    {187, lax<GDIcreateBitmapEx>()}, {188, strict<GDIhasAlphaSupport>()}, {189, strict<GDIisAlphaImage>()},
    {190, strict<GDIalphaPixmapToBitmap>()}, {191, strict<pixmapToGrey>()}, {192, strict<GDImakeHilited>()},
    {194, strict<noOperation>()}, {195, strict<bitmapToDepth>()},
};
// clang-format on

}  // namespace

void CALLBACKfillGdi(ECOslot* table)
{
    // Slots that gdiEntries does not name, such as 29 to 31, are not written and keep the null of
    // the zero-filled table. CALLBACKfill skips an entry whose number lies outside the table, so a
    // new entry beyond ECOtableGdiSlots would go missing silently.
    CALLBACKfill(table, ECOtableGdiSlots, gdiEntries, int(std::size(gdiEntries)));
    }
