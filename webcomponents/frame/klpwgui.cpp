// The drawing and window operations over the host's tables: see klpwgui.h.
//
// Each operation casts its slot to the exact signature the host registered there (a reference
// parameter of the host's operation is a pointer in the slot). The argument types below are part
// of the table interface: a narrower or wider integer would hand the host garbage bits.
#include "webcomponents/frame/klpwgui.h"

#include <chrono>
#include <type_traits>

#include "webcomponents/frame/framenums.h"

namespace klpw {

namespace {

// One set of host table pointers serves the whole library. GUIbindTables replaces the six
// together, the helpers below read the drawing and window tables on each call, and GUItable hands
// any of them out. All are null until the first record is bound.
struct tables {
    ECOslot* general = nullptr;
    ECOslot* gdi = nullptr;
    ECOslot* wnd = nullptr;
    ECOslot* value = nullptr;
    ECOslot* list = nullptr;
    ECOslot* picture = nullptr;
};
tables bound;

// R and A together form the function pointer type, so callers spell them out instead of leaving
// them to deduction: a plain 0 would deduce as int where the slot takes an HOBJ. An argument
// beyond the listed types still compiles, because deduction extends the pack, and it silently
// changes the signature.
template <typename R, typename... A>
R call(ECOslot* table, int n, A... args)
{
    // The table is tested before it is indexed. Nothing bounds n, so it must be a slot number that
    // the table really has.
    if (!table || !table[n]) {
        // The neutral answer is R{}: 0 for a handle or number, false for a bool, null for a
        // pointer. A caller can't tell it from a host that answered the same value.
        if constexpr (std::is_void_v<R>)
            return;
        else
            return R{};
    }
    return reinterpret_cast<R (*)(A...)>(table[n])(args...);
}

// Reads the bound table at the moment of the call, so a rebind takes effect with the next
// operation.
template <typename R, typename... A>
R gdi(int n, A... args)
{
    return call<R, A...>(bound.gdi, n, args...);
}

template <typename R, typename... A>
R wnd(int n, A... args)
{
    return call<R, A...>(bound.wnd, n, args...);
}

}  // namespace

// A null record keeps the tables of the previous one. Any other record replaces all six, null
// entries included. Only the pointers are copied, so the tables themselves must stay valid until
// the next bind.
void GUIbindTables(const EXTCompInfo* info)
{
    if (!info)
        return;
    bound.general = info->generalTable;
    bound.gdi = info->gdiTable;
    bound.wnd = info->wndTable;
    bound.value = info->valueTable;
    bound.list = info->listTable;
    bound.picture = info->pictureTable;
}

// Answers null for a number outside 1 to 6 and for a table that is not bound, so test the result
// before indexing it. A pointer kept by the caller does not follow a later GUIbindTables.
ECOslot* GUItable(int which)
{
    switch (which) {
    case GUIgeneral: return bound.general;
    case GUIdrawing: return bound.gdi;
    case GUIwindow: return bound.wnd;
    case GUIvalue: return bound.value;
    case GUIlist: return bound.list;
    case GUIpicture: return bound.picture;
    default: return nullptr;
    }
}

// ---- drawing ----

uint32_t GDIgetRealColor(uint32_t colour) { return gdi<uint32_t, uint32_t>(slot::realColour, colour); }
void GDIsetTextColor(HDC dc, uint32_t colour) { gdi<void, HDC, uint32_t>(slot::setTextColour, dc, colour); }
void GDIsetBkColor(HDC dc, uint32_t colour) { gdi<void, HDC, uint32_t>(slot::setBkColour, dc, colour); }
uint32_t GDIgetTextColor(HDC dc) { return gdi<uint32_t, HDC>(slot::getTextColour, dc); }
HOBJ GDIgetStockBrush(int index) { return gdi<HOBJ, int>(slot::stockBrush, index); }
HOBJ GDIgetStockPen(int index) { return gdi<HOBJ, int>(slot::stockPen, index); }
HOBJ GDIcreateBrush(uint16_t pattern) { return gdi<HOBJ, uint16_t>(slot::createBrush, pattern); }
// The slot takes its arguments in another order than this function: pattern, colour, width.
// GDIcreatePen(1, c, 0) arrives as (0, c, 1). Pattern and width are both int32_t there, so
// swapping them would compile unnoticed.
HOBJ GDIcreatePen(int32_t width, uint32_t colour, uint16_t pattern)
{
    return gdi<HOBJ, int32_t, uint32_t, int32_t>(slot::createPen, int32_t(pattern), colour, width);
}
void GDIdeleteObject(HOBJ object) { gdi<void, HOBJ>(slot::deleteObject, object); }
HOBJ GDIselectObject(HDC dc, HOBJ object) { return gdi<HOBJ, HDC, HOBJ>(slot::selectObject, dc, object); }
int GDIsetDrawingMode(HDC dc, int mode) { return gdi<int, HDC, int>(slot::drawingMode, dc, mode); }
void GDIfillRect(HDC dc, const qrect& r, HOBJ brush) { gdi<void, HDC, const qrect*, HOBJ>(slot::fillRect, dc, &r, brush); }

// The brush paints in the current text colour, so the colour must be set first. It stays set
// afterwards: text drawn next on this dc needs its own GDIsetTextColor.
void GDIfillColour(HDC dc, const qrect& r, uint32_t colour)
{
    GDIsetTextColor(dc, colour);
    GDIfillRect(dc, r, GDIgetStockBrush(GDIbrushTextColour));
}

void GDIinvertRect(HDC dc, const qrect& r) { gdi<void, HDC, const qrect*>(slot::invertRect, dc, &r); }
void GDIfillPoly(HDC dc, const qpoint* points, int16_t count)
{
    gdi<void, HDC, const qpoint*, int16_t>(slot::fillPoly, dc, points, count);
}

namespace {
// The line position is kept here, once for all device contexts, not per dc. Keep a GDImoveTo and
// the GDIlineTo calls that follow it together, with no other line drawing between them.
int32_t penX = 0, penY = 0;
}

// Sends nothing to the host; the dc is accepted but plays no part.
void GDImoveTo(HDC, int32_t x, int32_t y)
{
    penX = x;
    penY = y;
}

// A one-pixel line in the current text colour, both ends painted: straight lines as thin
// rectangles, others point by point.
void GDIlineTo(HDC dc, int32_t x, int32_t y)
{
    // The start is copied and the pen moved before any drawing, so both ways out leave the pen at
    // the end point and successive calls chain into a polyline.
    const int32_t x0 = penX, y0 = penY;
    penX = x;
    penY = y;
    // Also takes the single point, which becomes a one-pixel rectangle. The corners are sorted
    // because the line may run backwards: (5,2) to (1,2) fills left 1, top 2, right 5, bottom 2,
    // which is five pixels with inclusive edges.
    if (x0 == x || y0 == y) {
        qrect r{x0 < x ? x0 : x, y0 < y ? y0 : y, x0 < x ? x : x0, y0 < y ? y : y0};
        GDIfillRect(dc, r, GDIgetStockBrush(GDIbrushTextColour));
        return;
    }
    // GDIsetPixel needs an explicit colour, so the text colour is read to match what the brush
    // paints in the straight case.
    const uint32_t colour = GDIgetTextColor(dc);
    // Bresenham's algorithm with dy held negative, which lets one error term serve all directions.
    // From (0,0) to (3,1): dx 3, dy -1, err 2, and the pixels are (0,0), (1,0), (2,1), (3,1).
    int32_t dx = x > x0 ? x - x0 : x0 - x, dy = y > y0 ? y0 - y : y - y0;
    int32_t sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1, err = dx + dy, cx = x0, cy = y0;
    for (;;) {
        GDIsetPixel(dc, cx, cy, colour);
        // Tested after painting, so the end pixel is included.
        if (cx == x && cy == y)
            return;
        // Both tests below use this one value, taken before err changes. When both hold, the step
        // is diagonal: in the example above, e2 is 2 at (1,0) and the next pixel is (2,1).
        int32_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            cx += sx;
        }
        if (e2 <= dx) {
            err += dx;
            cy += sy;
        }
    }
}

void GDIsetClipRect(HDC dc, const qrect* r)
{
    // The host's slot takes no null: no clip is a clip as large as coordinates go.
    static const qrect everything{-1000000, -1000000, 1000000, 1000000};
    gdi<void, HDC, const qrect*>(slot::setClipRect, dc, r ? r : &everything);
}

// Turns the host's edges into the inclusive ones used in this layer: a right edge of 100 becomes
// 99.
void GDIgetClipRect(HDC dc, qrect& r)
{
    gdi<void, HDC, qrect*>(slot::getClipRect, dc, &r);
    // The host answers right and bottom one past the last pixel.
    r.right -= 1;
    r.bottom -= 1;
}

void GDIexcludeClipRect(HDC dc, const qrect& r) { gdi<void, HDC, const qrect*>(slot::excludeClipRect, dc, &r); }
void GDIintersectClipRect(HDC dc, const qrect& r) { gdi<void, HDC, const qrect*>(slot::intersectClipRect, dc, &r); }

HOBJ GDIcreateBitmap(int32_t width, int32_t height, uint8_t depth)
{
    // The host wants a device context to match: its measuring context, like the screen.
    HDC like = gdi<HDC>(slot::infoDc);
    return gdi<HOBJ, int32_t, int32_t, uint8_t, HDC>(slot::createBitmap, width, height, depth, like);
}
void GDIdeleteBitmap(HOBJ bitmap) { gdi<void, HOBJ>(slot::deleteBitmap, bitmap); }
HOBJ GDIselectBitmap(HDC dc, HOBJ bitmap) { return gdi<HOBJ, HDC, HOBJ>(slot::selectBitmap, dc, bitmap); }

// A null source draws nothing. The slot takes the destination through a non-const pointer, so it
// gets a copy and the caller's rectangle can't change.
void GDIcopyBits(HDC from, HDC to, const qrect& src, const qrect& dst, uint8_t stretch)
{
    if (!from)
        return;
    qrect d = dst;
    gdi<void, HDC, HDC, const qrect*, qrect*, uint8_t>(slot::copyBits, from, to, &src, &d, stretch);
}

// The destination is copied as in GDIcopyBits. A mask of 0 and a null src are passed on as they
// are.
void GDIdrawBitmap(HDC dc, HOBJ bitmap, HOBJ mask, const qrect* src, const qrect& dst, uint8_t stretch)
{
    qrect d = dst;
    gdi<void, HDC, HOBJ, HOBJ, const qrect*, qrect*, uint8_t>(slot::drawBitmap, dc, bitmap, mask, src, &d, stretch);
}

// The target rectangle comes before the source rectangle, and both have the same type, so the
// compiler won't notice a swap.
void GDImakeMask(HDC from, const qrect& target, HOBJ mask, const qrect& src, uint32_t colour)
{
    gdi<void, HDC, const qrect*, HOBJ, const qrect*, uint32_t>(slot::makeMask, from, &target, mask, &src, colour);
}

uint32_t GDIgetPixel(HDC dc, int32_t x, int32_t y) { return gdi<uint32_t, HDC, int32_t, int32_t>(slot::getPixel, dc, x, y); }
void GDIsetPixel(HDC dc, int32_t x, int32_t y, uint32_t colour)
{
    gdi<void, HDC, int32_t, int32_t, uint32_t>(slot::setPixel, dc, x, y, colour);
}

// Null data or a length of 0 or less draws nothing. The slot's last argument is fixed at 0 here.
void GDIdrawPicture(HDC dc, const uint8_t* data, int32_t length, int16_t jst, const qrect& r, uint8_t keepSize)
{
    if (!data || length <= 0)
        return;
    gdi<void, HDC, const uint8_t*, int32_t, int16_t, const qrect*, uint8_t, uint8_t>(slot::drawPicture, dc, data, length,
                                                                                      jst, &r, keepSize, 0);
}

// The length is 16 bits wide, here and in GDItextWidth: 65536 would arrive as 0, so longer text
// has to be split by the caller.
void GDIdrawText(HDC dc, int32_t x, int32_t y, const char* text, uint16_t length, int16_t jst)
{
    gdi<void, HDC, int32_t, int32_t, const char*, uint16_t, int16_t>(slot::drawText, dc, x, y, text, length, jst);
}

int32_t GDItextWidth(HDC dc, const char* text, uint16_t length)
{
    return gdi<int32_t, HDC, const char*, uint16_t>(slot::textWidthDc, dc, text, length);
}

HOBJ GDIcreateFont(const qfnt& font, uint8_t style) { return gdi<HOBJ, const qfnt*, uint8_t>(slot::createFont, &font, style); }
void GDIsetFontName(qfnt& font, const char* name, uint16_t length)
{
    gdi<void, qfnt*, const char*, uint16_t>(slot::setFontName, &font, name, length);
}
int32_t GDIfontPart(const qfnt& font, uint8_t style, int part)
{
    return gdi<int32_t, const qfnt*, uint8_t, int>(slot::fontPart, &font, style, part);
}
// Unlike GDIcopyBits, this passes the caller's own rectangle through a non-const pointer. Keep a
// copy if the original values are needed afterwards.
void GDIdrawHeadingButton(HDC dc, qrect& r, uint32_t face, uint32_t text, uint32_t flags)
{
    gdi<void, HDC, qrect*, uint32_t, uint32_t, uint32_t>(slot::headingButton, dc, &r, face, text, flags);
}
void GDIdrawComboButton(HDC dc, const qrect& r, uint32_t flags)
{
    gdi<void, HDC, const qrect*, uint32_t>(slot::comboButton, dc, &r, flags);
}

// The host answers through two out parameters. Both start empty, so an unfilled slot yields null;
// only the device context is handed on.
HDC GDIcreateScreenDC()
{
    HDC dc = nullptr;
    HOBJ palette = 0;
    gdi<void, HDC*, HOBJ*>(slot::createScreenDc, &dc, &palette);
    return dc;
}

// Null is ignored, so the result of a failed GDIcreateScreenDC can be passed straight in.
void GDIdeleteScreenDC(HDC dc)
{
    if (dc)
        gdi<void, HDC, HOBJ>(slot::deleteScreenDc, dc, 0);
}

// ---- windows ----

intptr_t WNDdefaultProc(HWIN win, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return wnd<intptr_t, HWIN, uint32_t, uintptr_t, intptr_t>(slot::defaultProc, win, message, wParam, lParam);
}
// Cleared first, so without a host answer the caller gets zeros and not stale values. With
// inclusive edges, 0,0,0,0 still spans one pixel.
void WNDgetClientRect(HWIN win, qrect& r)
{
    r = qrect{};
    wnd<void, HWIN, qrect*>(slot::clientRect, win, &r);
}
void WNDmapWindowRect(HWIN from, HWIN to, qrect& r) { wnd<void, HWIN, HWIN, qrect*>(slot::mapWindowRect, from, to, &r); }
HWIN WNDgetParent(HWIN win) { return wnd<HWIN, HWIN>(slot::parent, win); }
uint32_t WNDgetWindowLong(HWIN win, int index) { return wnd<uint32_t, HWIN, int>(slot::getLong, win, index); }
uint32_t WNDsetWindowLong(HWIN win, int index, uint32_t value)
{
    return wnd<uint32_t, HWIN, int, uint32_t>(slot::setLong, win, index, value);
}
// The dc comes from the paint record, not from the slot's return value. Pass the same record to
// WNDendPaint.
HDC WNDbeginPaint(HWIN win, WNDpaintStruct& ps)
{
    wnd<void*, HWIN, WNDpaintStruct*>(slot::beginPaint, win, &ps);
    return ps.dc;
}
void WNDendPaint(HWIN win, WNDpaintStruct& ps) { wnd<void, HWIN, WNDpaintStruct*>(slot::endPaint, win, &ps); }
HDC WNDstartDraw(HWIN win) { return wnd<HDC, HWIN>(slot::startDraw, win); }
// A null dc is ignored, so a WNDstartDraw that gave none needs no special case.
void WNDendDraw(HWIN win, HDC dc)
{
    if (dc)
        wnd<void, HWIN, HDC>(slot::endDraw, win, dc);
}
// Only the kind varies; pen, widths and fill keep the defaults of WNDborderStruct.
void WNDpaintBorder(HWIN win, HDC dc, const qrect& r, int16_t kind)
{
    WNDborderStruct border;
    border.kind = kind;
    wnd<void, HWIN, HDC, const qrect*, const WNDborderStruct*>(slot::paintBorder, win, dc, &r, &border);
}
void WNDinvalidateRect(HWIN win, const qrect* r) { wnd<void, HWIN, const qrect*>(slot::invalidateRect, win, r); }
void WNDupdateWindow(HWIN win) { wnd<void, HWIN>(slot::updateWindow, win); }
void WNDredrawWindow(HWIN win, const qrect* r, uint32_t flags)
{
    wnd<void, HWIN, const qrect*, const void*, uint32_t>(slot::redrawWindow, win, r, nullptr, flags);
}
void WNDsetCapture(HWIN win, uint32_t which) { wnd<void, HWIN, uint32_t>(slot::setCapture, win, which); }
void WNDreleaseCapture(uint32_t which) { wnd<void, uint32_t>(slot::releaseCapture, which); }
bool WNDhasCapture(HWIN win, uint32_t which) { return wnd<uint8_t, HWIN, uint32_t>(slot::hasCapture, win, which) != 0; }
intptr_t WNDsendMessage(HWIN win, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return wnd<intptr_t, HWIN, uint32_t, uintptr_t, intptr_t>(slot::sendMessage, win, message, wParam, lParam);
}
void WNDdelay(int32_t milliseconds) { wnd<void, int32_t>(slot::delay, milliseconds); }
// The answer is pointer-wide and compared at full width; cutting it to 32 bits first could turn a
// nonzero answer into 0.
bool WNDsetTimer(HWIN win, uint32_t id, uint32_t interval)
{
    return wnd<uintptr_t, HWIN, uint32_t, uint32_t>(slot::setTimer, win, id, interval) != 0;
}
bool WNDkillTimer(HWIN win, uint32_t id) { return wnd<uint8_t, HWIN, uint32_t>(slot::killTimer, win, id) != 0; }
bool WNDdrawThemeBackground(HWIN win, HDC dc, const qrect& r, uint32_t theme)
{
    return wnd<bool, HWIN, HDC, const qrect*, uint32_t>(slot::themeBackground, win, dc, &r, theme);
}
uint32_t WNDgetThemeState(HWIN win) { return wnd<uint32_t, HWIN>(slot::themeState, win); }
void WNDsetCursor(HWIN win, uint32_t cursor) { wnd<void, HWIN, uint32_t>(slot::setCursor, win, cursor); }

// The border record is built as in WNDpaintBorder, from the kind alone. The answer is 0 when the
// slot is empty, and WNDdestroyWindow ignores a 0.
HWIN WNDcreateWindow(HWIN parent, uint32_t style, uint32_t exStyle, void* procInst, const qrect& r, int16_t border)
{
    WNDborderStruct b;
    b.kind = border;
    return wnd<HWIN, HWIN, uint32_t, uint32_t, void*, const qrect*, const WNDborderStruct*>(
        slot::createWindow, parent, style, exStyle, procInst, &r, &b);
}
void WNDdestroyWindow(HWIN win)
{
    if (win)
        wnd<uint8_t, HWIN>(slot::destroyWindow, win);
}
void WNDshowWindow(HWIN win, int show) { wnd<uint8_t, HWIN, int32_t>(slot::showWindow, win, show); }
void WNDmoveWindow(HWIN win, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint)
{
    wnd<uint8_t, HWIN, int32_t, int32_t, int32_t, int32_t, uint8_t>(slot::moveWindow, win, x, y, width, height,
                                                                    repaint ? 1 : 0);
}
void* WNDgetProcInst(HWIN win) { return wnd<void*, HWIN>(slot::procInst, win); }

// The clock's starting point is arbitrary, so only differences mean anything. The count wraps
// after about 49.7 days, but unsigned subtraction survives that: from 4294967290 to 4 is 10 ms.
uint32_t WNDtickCount()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace klpw
