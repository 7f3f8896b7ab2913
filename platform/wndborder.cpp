// platform/wndborder: border kinds, their thickness and drawing, border changes, and the layer's
// scroll ranges. The themed kinds draw their plain faces: visual styles are not available.
#include "platform/wndborder.h"

#include <algorithm>

#include "os/display.h"
#include "os/objects.h"
#include "os/update.h"
#include "os/window.h"
#include "platform/gdicolours.h"
#include "platform/wndpaint.h"
#include "platform/wndstate.h"

namespace {

// Measures and draws window borders from the settings kept in the window record, and holds the
// scroll values there too. WNDsetBorderSpec stores new settings and forces a frame change;
// WND_borderCalcSize then takes the thickness off the client area, and WND_borderPaint draws into
// the margin left free. WNDborderThickness and WNDpaintBorder switch over the same kinds, so a
// change to the width of one kind has to be made in both. For some kinds and around each change
// the window's procedure object is asked.
enum : int16_t {
    kindLine = 1, kindSunken = 2, kindRaised = 3, kindBand = 4, kindBandSwapped = 5, kindRing = 6,
    kindRingSwapped = 7, kindShadow = 8, kindEtched = 9, kindEtchedSwapped = 10, kindFlat = 11,
    kindThemedEdit = 12, kindThemedEdit2 = 32, kindThemedList = 33, kindRaised2 = 34, kindNone2 = 35,
    kindShadow2 = 36, kindShadowTold = 37, kindThemedGroup = 38, kindObject = 255,
};

os::Color colourOf(int sysIndex) { return os::sysColor(sysIndex); }

void line(os::Dc& dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, os::Color c)
{
    // Inclusive end points, horizontal or vertical.
    os::Handle b = os::createSolidBrush(c);
    // The fill excludes its right and bottom edge, hence the + 1: a line from 2 to 5 at height 3
    // fills 2 to 6 by 3 to 4, four pixels. The end points may come in either order.
    dc.fillRect(os::Rect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1}, b);
    os::deleteObject(b);
}

// One ring of a 3-D frame on an inclusive rectangle: top and left in one colour, bottom and right
// in the other.
void ring(os::Dc& dc, const qrect& r, os::Color topLeft, os::Color bottomRight)
{
    // Top and left stop one pixel short, so the top right and bottom left corners belong to the
    // second colour. On 0 to 9 the top line covers 0 to 8 and the right line takes the corner at
    // 9.
    line(dc, r.left, r.top, r.right - 1, r.top, topLeft);
    line(dc, r.left, r.top, r.left, r.bottom - 1, topLeft);
    line(dc, r.left, r.bottom, r.right, r.bottom, bottomRight);
    line(dc, r.right, r.top, r.right, r.bottom, bottomRight);
}

qrect inset(const qrect& r, int32_t n) { return qrect{r.left + n, r.top + n, r.right - n, r.bottom - n}; }

void fillRect(os::Dc& dc, const qrect& r, os::Color c)
{
    // An inclusive rectangle is empty when right is left - 1. The shadow strips rely on this: with
    // an outer width of 0 the right strip starts at r.right + 1 and is skipped.
    if (r.right < r.left || r.bottom < r.top)
        return;
    os::Handle b = os::createSolidBrush(c);
    dc.fillRect(os::Rect{r.left, r.top, r.right + 1, r.bottom + 1}, b);
    os::deleteObject(b);
}

void lineFrame(os::Dc& dc, const qrect& r, const qpen& pen)
{
    // Resolves the pen colour once and keeps its low 24 bits.
    os::Color c = GDIgetRealColor(pen.colour) & 0xFFFFFF;
    // One ring for each pixel of pen width, going inwards, which fills the width that
    // WNDborderThickness reports. A width of 0 draws nothing.
    for (int32_t i = 0; i < pen.width; ++i) {
        qrect q = inset(r, i);
        ring(dc, q, c, c);
    }
}

void sunken(os::Dc& dc, const qrect& r, os::Color shadow, os::Color highlight, os::Color dark, os::Color light)
{
    // Always two rings, so the flat and themed edit kinds reuse it with the face colour in place
    // of some shades and still fill their 2 pixels.
    ring(dc, r, shadow, highlight);
    ring(dc, inset(r, 1), dark, light);
}

intptr_t ask(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, intptr_t absent)
{
    WNDprocClass* obj = WNDgetProcInst(win);
    // Without a procedure object the caller's default is the answer. WNDsetBorderSpec passes 1, so
    // such a window accepts every border change.
    return obj ? obj->eventProc(win, message, wp, lp, 0) : absent;
}

}  // namespace

WNDborderInsets WNDborderThickness(os::Win win, const WNDborderStruct& b)
{
    auto all = [](int32_t n) { return WNDborderInsets{n, n, n, n}; };
    switch (b.kind) {
    case 0:
    case kindNone2: return all(0);
    case kindLine: return all(b.pen.width);
    case kindBand:
    case kindBandSwapped: return all(b.outer + b.middle + b.inner);
    case kindShadow:
    case kindShadow2:
    case kindShadowTold:
        // The shadow adds to the right and bottom only. Pen 1, outer 4 and middle 3 give left 1,
        // top 1, right 5 and bottom 4.
        return WNDborderInsets{b.pen.width, b.pen.width, b.pen.width + b.outer, b.pen.width + b.middle};
    case kindEtched:
    case kindEtchedSwapped: return all(1);
    case kindObject: {
        // The object writes its four widths into the rectangle. It starts at zero, so an object
        // that ignores the message gets no border space.
        qrect r{0, 0, 0, 0};
        ask(win, WNDmBorderInset, 0, reinterpret_cast<intptr_t>(&r), 0);
        return WNDborderInsets{r.left, r.top, r.right, r.bottom};
    }
    // Two pixels for the kinds drawn as two rings.
    default: return all(2);
    }
}

void WNDgetBorderSpec(os::Win win, WNDborderStruct* out)
{
    // A window without a record yields the default settings, kind 0, so out is always filled.
    WNDrecord* r = WND_record(win);
    *out = r ? r->border : WNDborderStruct{};
}

void WNDadjustBorderRect(os::Win win, qrect* r, const WNDborderStruct* border, uint8_t grow)
{
    WNDborderInsets i = WNDborderThickness(win, *border);
    // One sign serves both directions. With a thickness of 2, the range 0 to 99 shrinks to 2 to 97
    // or grows to -2 to 101.
    int s = grow ? -1 : 1;
    r->left += s * i.left, r->top += s * i.top, r->right -= s * i.right, r->bottom -= s * i.bottom;
}

void WNDinsetBorderRect(os::Win win, qrect* r, const WNDborderStruct* border) { WNDadjustBorderRect(win, r, border, 0); }
void WNDinflateBorderRect(os::Win win, qrect* r, const WNDborderStruct* border)
{
    WNDadjustBorderRect(win, r, border, 1);
}

intptr_t WNDsetBorderSpec(os::Win win, const WNDborderStruct* border, uint8_t redraw)
{
    WNDrecord* rec = WND_record(win);
    if (!rec || !border)
        return 0;
    // The object is asked before anything is stored. An answer other than 1 refuses the change and
    // is passed on to the caller, with the old border still in place.
    intptr_t answer = ask(win, WNDmBorderChanging, redraw, reinterpret_cast<intptr_t>(border), 1);
    if (answer != 1)
        return answer;
    rec->border = *border;
    // The state bit marks a quiet change and is set only around os::winSetPos, so that code
    // running inside that call can tell it from an ordinary frame change.
    if (!redraw)
        rec->state |= WNDstateBorderChange;
    // The settings must already be stored: the frame change leads to WND_borderCalcSize, which
    // reads them from the record.
    os::winSetPos(win, 0, 0, 0, 0, 0,
                  os::swp::noSize | os::swp::noMove | os::swp::noZOrder | os::swp::noActivate | os::swp::frameChanged);
    rec->state &= uint8_t(~WNDstateBorderChange);
    if (redraw)
        os::winRedraw(win, nullptr, nullptr,
                      os::redraw::invalidate | os::redraw::erase | os::redraw::frame | os::redraw::allChildren);
    // Sent after the new frame is in force, so the object can already measure the new client area.
    return ask(win, WNDmBorderChanged, redraw, reinterpret_cast<intptr_t>(border), 1);
}

void WNDpaintBorder(os::Win win, os::Dc* dc, const qrect* rp, const WNDborderStruct* border)
{
    if (!dc || !rp || !border)
        return;
    const qrect r = *rp;
    const WNDborderStruct& b = *border;
    os::Color highlight = colourOf(os::sys::btnHighlight), light = colourOf(os::sys::light3d),
              dark = colourOf(os::sys::darkShadow3d), shadow = colourOf(os::sys::btnShadow),
              face = colourOf(os::sys::btnFace);
    switch (b.kind) {
    case kindLine: lineFrame(*dc, r, b.pen); break;
    case kindSunken:
    case kindThemedEdit2:
    case kindThemedList: sunken(*dc, r, shadow, highlight, dark, light); break;
    case kindRaised:
    case kindRaised2:
        ring(*dc, r, highlight, dark);
        ring(*dc, inset(r, 1), light, shadow);
        break;
    case kindBand:
    case kindBandSwapped: {
        os::Color up = b.kind == kindBand ? highlight : shadow, down = b.kind == kindBand ? shadow : highlight;
        // q carries on through all three loops. Outer 1, middle 2 and inner 1 put rings at insets
        // 0, 1 and 2, and 3, four pixels as measured. The inner part swaps the two colours of the
        // outer one.
        qrect q = r;
        for (int32_t i = 0; i < b.outer; ++i, q = inset(q, 1))
            ring(*dc, q, up, down);
        for (int32_t i = 0; i < b.middle; ++i, q = inset(q, 1))
            ring(*dc, q, face, face);
        for (int32_t i = 0; i < b.inner; ++i, q = inset(q, 1))
            ring(*dc, q, down, up);
        break;
    }
    case kindRing:
    case kindRingSwapped:
    case kindThemedGroup: {
        // Two rings with opposite colours; the swapped kind exchanges them. The themed group
        // shares the unswapped look.
        bool plain = b.kind != kindRingSwapped;
        ring(*dc, r, plain ? shadow : highlight, plain ? highlight : shadow);
        ring(*dc, inset(r, 1), plain ? highlight : shadow, plain ? shadow : highlight);
        break;
    }
    case kindShadow:
    case kindShadow2:
    case kindShadowTold: {
        // The object hears of it before the first pixel of this border is drawn; its answer is not
        // used.
        if (b.kind == kindShadowTold)
            ask(win, WNDmBorderPrePaint, 0, reinterpret_cast<intptr_t>(&r), 0);
        // The framed box leaves the shadow's space free at the right and bottom. For 0 to 99 both
        // ways, outer 4 and middle 3, the box ends at 95 and 96. The right strip covers x 96 to 99
        // from y 3 down, the bottom strip y 97 to 99 from x 4 on. They overlap in the corner,
        // which does no harm as both have one colour.
        qrect box{r.left, r.top, r.right - b.outer, r.bottom - b.middle};
        if (b.pen.width)
            lineFrame(*dc, box, b.pen);
        os::Color fill = GDIgetRealColor(b.fill) & 0xFFFFFF;
        fillRect(*dc, qrect{r.right - b.outer + 1, r.top + b.middle, r.right, r.bottom}, fill);
        fillRect(*dc, qrect{r.left + b.outer, r.bottom - b.middle + 1, r.right, r.bottom}, fill);
        break;
    }
    case kindEtched: ring(*dc, r, shadow, highlight); break;
    case kindEtchedSwapped: ring(*dc, r, highlight, shadow); break;
    case kindFlat: sunken(*dc, r, face, face, face, face); break;
    case kindThemedEdit: sunken(*dc, r, shadow, highlight, face, face); break;
    case kindObject: ask(win, WNDmPaintBorder, reinterpret_cast<uintptr_t>(dc), reinterpret_cast<intptr_t>(&r), 0); break;
    default: break;
    }
}

intptr_t WND_borderCalcSize(os::Win win, uintptr_t wp, intptr_t lp)
{
    WNDrecord* rec = WND_record(win);
    if (rec && lp && !(rec->state & WNDstateNoNonClient) && rec->border.kind) {
        // With wp set, lp points to a structure whose first rectangle is the one to adjust;
        // otherwise lp is the rectangle itself.
        os::Rect* r = wp ? &reinterpret_cast<os::NcCalc*>(lp)->rect[0] : reinterpret_cast<os::Rect*>(lp);
        WNDborderInsets i = WNDborderThickness(win, rec->border);
        r->left += i.left, r->top += i.top, r->right -= i.right, r->bottom -= i.bottom;
        // A window smaller than its border must not get an inverted client area. At 3 pixels wide
        // with 2 on each side, left 2 and right 1 become 2 and 2, which is empty.
        r->right = std::max(r->right, r->left);
        r->bottom = std::max(r->bottom, r->top);
    }
    // Runs in every case, and after the border is taken off, so the default calculation works
    // within the remaining rectangle.
    return os::winDefProc(win, os::msg::ncCalcSize, wp, lp);
}

void WND_borderPaint(os::Win win)
{
    WNDrecord* rec = WND_record(win);
    if (!rec || !rec->border.kind)
        return;
    os::Rect wr;
    os::winRect(win, wr);
    os::Dc* dc = os::winGetWindowDc(win);
    if (!dc)
        return;
    // The window's own device context starts at its top left corner, so the screen position drops
    // out and only the size is used, made inclusive by the - 1.
    qrect r{0, 0, wr.width() - 1, wr.height() - 1};
    WNDpaintBorder(win, dc, &r, &rec->border);
    os::winReleaseDc(win, dc);
}

void WNDsetScrollRange(os::Win win, int16_t bar, int32_t minimum, int32_t maximum, int32_t page, uint8_t)
{
    WNDrecord* rec = WND_record(win);
    if (!rec || bar < 0 || bar > 1)
        return;
    // The last position still shows a full page: 0 to 100 with page 10 ends at 91. A page larger
    // than the range leaves only the minimum.
    int32_t last = std::max(minimum, maximum - page + 1);
    int32_t pos = rec->scrollPos[bar];
    if (pos < minimum || pos > last) {
        int32_t to = pos < minimum ? minimum : last;
        uint32_t message = bar ? os::msg::vScroll : os::msg::hScroll;
        // Sent while the record still holds the old position and range, so a handler that reads
        // them sees the values from before the change. The new position is stored afterwards and
        // replaces whatever the handler set.
        os::msgSend(win, message, uintptr_t(4) | uintptr_t(uint16_t(to)) << 16, 0);
        rec->scrollPos[bar] = to;
    }
    rec->scrollMin[bar] = minimum;
    rec->scrollMax[bar] = maximum;
    rec->scrollPage[bar] = page;
}

void WNDsetScrollPos(os::Win win, int16_t bar, int32_t position, uint8_t)
{
    // Stored as given, with no check against the range and no scroll message. Bar 0 is horizontal
    // and 1 vertical; other numbers are ignored, which keeps the array index in bounds.
    if (WNDrecord* rec = WND_record(win); rec && bar >= 0 && bar <= 1)
        rec->scrollPos[bar] = position;
}

void WNDgetScrollRange(os::Win win, int16_t bar, int32_t* minimum, int32_t* maximum, int32_t* page)
{
    WNDrecord* rec = WND_record(win);
    // Callers may pass null for values they do not want. The others are always written, with 0 for
    // an unknown window or bar.
    bool ok = rec && bar >= 0 && bar <= 1;
    if (minimum)
        *minimum = ok ? rec->scrollMin[bar] : 0;
    if (maximum)
        *maximum = ok ? rec->scrollMax[bar] : 0;
    if (page)
        *page = ok ? rec->scrollPage[bar] : 0;
}

void WNDgetScrollPos(os::Win win, int16_t bar, int32_t* position)
{
    WNDrecord* rec = WND_record(win);
    if (position)
        *position = rec && bar >= 0 && bar <= 1 ? rec->scrollPos[bar] : 0;
}
