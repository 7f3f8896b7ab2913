// guilib/shapes: see shapes.h.
#include "guilib/shapes.h"

#include <cmath>
#include <cstdlib>

#include "guilib/colours.h"
#include "guilib/gdi.h"
#include "os/bitmap.h"
#include "os/display.h"
#include "os/window.h"

namespace klpw {

namespace {

constexpr std::uint32_t highlightColour = 0x8000000D;
constexpr int stockBlackBrush = 4;
constexpr int restrictionCount = 4;
constexpr std::int16_t scaleByResolution = 0x4000;
constexpr std::int16_t scaleBits = 0x6000;
constexpr int floodSurface = 1;

std::int32_t restrictions[restrictionCount + 1] = {};  // 1 top, 2 bottom, 3 left, 4 right

bool drawing(const os::Dc* dc) { return dc && !GDIisOptionClick(); }

// The dots of a patterned line by pen kind, taken from bit 7 down to bit 0.
std::uint8_t dotMask(std::uint16_t kind)
{
    switch (kind) {
    case 20: return 0xEE;
    case 21: return 0xF0;
    case 22: return 0xCC;
    case 23: return 0xE4;
    case 24: return 0xEA;
    case 26: return 0x88;
    default: return 0xAA;  // 18, 25, and every other patterned kind: every other pixel
    }
}

struct SelectedPen {
    os::PenInfo info;
    std::uint16_t kind = 0;  // the pattern kind, 0 for a plain pen
};

SelectedPen selectedPen(const os::Dc& dc)
{
    SelectedPen p;
    os::Handle pen = dc.currentObject(os::ObjPen);
    os::penInfo(pen, p.info);
    p.kind = GDIpenKind(pen);
    return p;
}

// The half-open rectangle a pen of width w is drawn on so that its frame lies inside the inclusive
// rectangle r.
os::Rect frameRect(const qrect& r, std::int32_t w)
{
    std::int32_t half = w / 2;
    std::int32_t even = w % 2 == 0 ? 1 : 0;
    // An even pen lies one pixel further towards the right and bottom of its line.
    return os::Rect{r.left + half - even, r.top + half - even, r.right + 1 - half + even, r.bottom + 1 - half + even};
}

// A patterned frame: the band between the shape and the shape one pixel smaller, filled with the
// pen's dots in the pen's colour; the clip is put back as it was.
void patternedFrame(os::Dc& dc, const os::Region& outer, const os::Region& inner, const SelectedPen& pen)
{
    os::Region band = outer;
    band.subtract(inner);
    os::Region saved;
    bool hadClip = dc.getClip(saved);
    os::Point o = dc.viewportOrigin();
    os::Region clip = band;
    clip.offset(o.x, o.y);
    if (hadClip)
        clip.intersect(saved);
    dc.selectClip(&clip);
    std::uint8_t rows[8];
    std::uint8_t mask = dotMask(pen.kind);
    // Each row the mask turned one place further: the dots run along vertical edges as well.
    for (int i = 0; i < 8; ++i)
        rows[i] = std::uint8_t(~std::uint8_t(mask >> i | mask << (8 - i)));
    os::Handle brush = os::createPatternBrush8x8(rows);
    os::Color text = dc.setTextColor(pen.info.color);
    os::Region dev = outer;
    dev.offset(o.x, o.y);
    dc.fillRegion(dev, brush);
    dc.setTextColor(text);
    os::deleteObject(brush);
    dc.selectClip(hadClip ? &saved : nullptr);
}

void withNullBrush(os::Dc& dc, void (*draw)(os::Dc&, const os::Rect&, std::int32_t, std::int32_t), const os::Rect& r,
                   std::int32_t a, std::int32_t b)
{
    os::Handle old = dc.selectObject(os::stockObject(os::StockNullBrush));
    draw(dc, r, a, b);
    dc.selectObject(old);
}

void frameShape(os::Dc* dc, const qrect* r, int shape, std::int32_t cw, std::int32_t ch)
{
    if (!drawing(dc) || !r)
        return;
    SelectedPen pen = selectedPen(*dc);
    if (pen.info.style == os::PenNull)
        return;
    bool raster = dc->technology() == os::TechRasterDisplay;
    if (pen.kind && pen.info.width <= 1 && (shape == 0 || raster)) {
        os::Rect outerRect = GDIexclusive(*r);
        os::Rect innerRect = os::inset(outerRect, 1);
        os::Region outer, inner;
        switch (shape) {
        case 0: outer = os::Region(outerRect), inner = os::Region(innerRect); break;
        case 1:
            outer = os::Region::roundRect(outerRect, cw, ch);
            inner = os::Region::roundRect(innerRect, cw, ch);
            break;
        default: outer = os::Region::ellipse(outerRect), inner = os::Region::ellipse(innerRect); break;
        }
        patternedFrame(*dc, outer, inner, pen);
        return;
    }
    os::Rect box = frameRect(*r, pen.info.width < 1 ? 1 : pen.info.width);
    switch (shape) {
    case 0: withNullBrush(*dc, [](os::Dc& d, const os::Rect& b, std::int32_t, std::int32_t) { d.rectangle(b); }, box, 0, 0); break;
    case 1:
        withNullBrush(*dc, [](os::Dc& d, const os::Rect& b, std::int32_t w, std::int32_t h) { d.roundRect(b, w, h); },
                      box, cw, ch);
        break;
    default:
        withNullBrush(*dc, [](os::Dc& d, const os::Rect& b, std::int32_t, std::int32_t) { d.ellipse(b); }, box, 0, 0);
        break;
    }
}

os::Rect screenArea(std::uint32_t flags)
{
    os::Rect r;
    GUIwindow screen = GDIlayer().screenWindow;
    if ((flags & eGDIscreenDesktop) && !(flags & eGDIscreenWindow))
        r = os::displayRect();
    else if (!screen || !os::winClientRect(screen, r))
        r = os::displayRect();
    if (flags & eGDIscreenTop)
        r.top += restrictions[1];
    if (flags & eGDIscreenBottom)
        r.bottom -= restrictions[2];
    if (flags & eGDIscreenLeft)
        r.left += restrictions[3];
    if (flags & eGDIscreenRight)
        r.right -= restrictions[4];
    return r;
}

// The factor of a scale, 1 when it asks for none.
double factorOf(std::int16_t scale)
{
    int s = std::abs(int(scale));
    if (!(s & scaleByResolution))
        return 1.0;
    int d = s & ~scaleBits;
    os::Dc* temp = GDIgetTempDC();
    int res = temp ? temp->dpiX() : 96;
    if (d == 0 || res == 0)
        return 1.0;
    return scale > 0 ? double(res) / d : double(d) / res;
}

std::int32_t roundHalfAway(double v) { return std::int32_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

}  // namespace

// ---- regions drawn ----

void GDIinvertRgn(os::Dc* dc, const qrgn* rgn)
{
    if (!dc || !rgn || !rgn->rgn)
        return;
    os::Region dev = *rgn->rgn;
    os::Point o = dc->viewportOrigin();
    dev.offset(o.x, o.y);
    dc->invertRegion(dev);
}

void GDIhiliteRgn(os::Dc* dc, const qrgn* rgn)
{
    if (drawing(dc))
        GDIinvertRgn(dc, rgn);
}

void GDIframeRgn(os::Dc* dc, const qrgn* rgn, os::Handle brush)
{
    if (!drawing(dc) || !rgn || !rgn->rgn)
        return;
    os::Region dev = *rgn->rgn;
    os::Point o = dc->viewportOrigin();
    dev.offset(o.x, o.y);
    dc->frameRegion(dev, brush, 1, 1);
}

void GDIfillRgn(os::Dc* dc, const qrgn* rgn, os::Handle brush)
{
    if (!drawing(dc) || !rgn || !rgn->rgn)
        return;
    os::Region dev = *rgn->rgn;
    os::Point o = dc->viewportOrigin();
    dev.offset(o.x, o.y);
    dc->fillRegion(dev, brush);
}

// ---- lines, frames and fills ----

void GDIlineTo(os::Dc* dc, std::int32_t x, std::int32_t y)
{
    if (!drawing(dc))
        return;
    SelectedPen pen = selectedPen(*dc);
    if (pen.info.style == os::PenNull) {
        dc->moveTo(x, y);
        return;
    }
    if (pen.kind) {
        // Walk the pixels, setting those whose bit of the dot mask is set, end point included.
        std::uint8_t mask = dotMask(pen.kind);
        int bit = 7;
        os::Point from = dc->currentPosition();
        std::int32_t dx = std::abs(x - from.x), dy = -std::abs(y - from.y);
        std::int32_t sx = from.x < x ? 1 : -1, sy = from.y < y ? 1 : -1, err = dx + dy;
        std::int32_t cx = from.x, cy = from.y;
        for (;;) {
            if ((mask >> bit) & 1)
                dc->setPixel(cx, cy, pen.info.color);
            bit = bit == 0 ? 7 : bit - 1;
            if (cx == x && cy == y)
                break;
            std::int32_t e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                cx += sx;
            }
            if (e2 <= dx) {
                err += dx;
                cy += sy;
            }
        }
        dc->moveTo(x, y);
        return;
    }
    dc->lineTo(x, y);
    if (pen.info.width <= 1)
        dc->setPixel(x, y, pen.info.color);  // the system's line leaves out its end pixel
}

void GDIframeRect(os::Dc* dc, const qrect* r) { frameShape(dc, r, 0, 0, 0); }

void GDIframeRoundRect(os::Dc* dc, const qrect* r, std::int32_t cornerWidth, std::int32_t cornerHeight)
{
    frameShape(dc, r, 1, cornerWidth, cornerHeight);
}

void GDIframeEllipse(os::Dc* dc, const qrect* r) { frameShape(dc, r, 2, 0, 0); }

void GDIfillRect(os::Dc* dc, const qrect* r, os::Handle brush)
{
    if (drawing(dc) && r)
        dc->fillRect(GDIexclusive(*r), brush);
}

void GDIfillRectEx(os::Dc* dc, const qrect* r, os::Handle brush)
{
    // Every output device here draws pattern brushes at its own scale: the plain fill serves.
    GDIfillRect(dc, r, brush);
}

void GDIfillRoundRect(os::Dc* dc, const qrect* r, std::int32_t cornerWidth, std::int32_t cornerHeight,
                      os::Handle brush)
{
    if (!drawing(dc) || !r)
        return;
    os::Region rgn = os::Region::roundRect(GDIexclusive(*r), cornerWidth, cornerHeight);
    os::Point o = dc->viewportOrigin();
    rgn.offset(o.x, o.y);
    dc->fillRegion(rgn, brush);
}

void GDIfillEllipse(os::Dc* dc, const qrect* r, os::Handle brush)
{
    if (!drawing(dc) || !r)
        return;
    os::Region rgn = os::Region::ellipse(GDIexclusive(*r));
    os::Point o = dc->viewportOrigin();
    rgn.offset(o.x, o.y);
    dc->fillRegion(rgn, brush);
}

void GDIinvertRect(os::Dc* dc, const qrect* r)
{
    if (drawing(dc) && r)
        dc->invertRect(GDIexclusive(*r));
}

void GDIhiliteRect(os::Dc* dc, const qrect* r)
{
    if (!drawing(dc) || !r)
        return;
    // The black stock brush is a pattern brush: its pixels take the text colour.
    os::Color old = dc->setTextColor(GDIgetRealColor(highlightColour));
    dc->fillRect(GDIexclusive(*r), GDIgetStockBrush(stockBlackBrush));
    dc->setTextColor(old);
}

void GDIdrawFocusRect(os::Dc* dc, const qrect* r)
{
    if (drawing(dc) && r)
        dc->drawFocusRect(GDIexclusive(*r));
}

void GDIsetPixel(os::Dc* dc, std::int32_t x, std::int32_t y, std::uint32_t colour)
{
    if (drawing(dc))
        dc->setPixel(x, y, GDIgetRealColor(colour));
}

std::uint32_t GDIgetPixel(os::Dc* dc, std::int32_t x, std::int32_t y) { return dc ? dc->getPixel(x, y) : os::kInvalidColor; }

void GDIfloodFill(os::Dc* dc, std::int32_t x, std::int32_t y, std::uint32_t colour)
{
    if (drawing(dc))
        dc->floodFill(x, y, GDIgetRealColor(colour), floodSurface);
}

std::uint32_t GDIsetBkColor(os::Dc* dc, std::uint32_t colour) { return dc ? dc->setBkColor(GDIgetRealColor(colour)) : 0; }

std::uint32_t GDIsetTextColor(os::Dc* dc, std::uint32_t colour)
{
    return dc ? dc->setTextColor(GDIgetRealColor(colour)) : 0;
}

std::uint32_t GDIgetBkColor(os::Dc* dc) { return dc ? dc->bkColor() : 0; }

std::uint32_t GDIgetTextColor(os::Dc* dc) { return dc ? dc->textColor() : 0; }

// ---- the screen ----

void GDIgetScreenRect(std::uint32_t flags, qrect* r)
{
    os::Rect a = screenArea(flags);
    *r = qrect{a.left, a.top, a.right, a.bottom};
}

bool GDIptInScreen(std::uint32_t flags, qpoint p)
{
    return screenArea((flags & ~eGDIscreenDesktop) | eGDIscreenWindow).contains(p.x, p.y);
}

std::int32_t GDIrestrictScreenRect(int index, std::int32_t value)
{
    if (index < 1 || index > restrictionCount)
        return 0;
    std::int32_t old = restrictions[index];
    restrictions[index] = value;
    return old;
}

std::int32_t GDIgetScreenRestriction(int index)
{
    return index >= 1 && index <= restrictionCount ? restrictions[index] : 0;
}

void GDIgetScreenResolution(std::int32_t& x, std::int32_t& y)
{
    os::Dc* dc = GDI_memoryDc();
    x = dc ? dc->dpiX() : 0;
    y = dc ? dc->dpiY() : 0;
}

void GDIgetBitmapBounds(os::Handle bitmap, qrect* r)
{
    os::BitmapInfo info;
    if (!os::bitmapInfo(bitmap, info))
        info = os::BitmapInfo{};
    *r = qrect{0, 0, info.width - 1, info.height - 1};
}

// ---- scaling and placing ----

std::int32_t GDIscale(std::int32_t value, std::int16_t scale)
{
    double f = factorOf(scale);
    if (f == 1.0)
        return value;
    return roundHalfAway(value * f) + (scale > 0 ? -1 : 1);
}

void GDIscaleFont(qfnt* font, std::int16_t scale)
{
    if (font)
        GDIfontSetSize(font, std::int16_t(GDIscale(GDIfontGetSize(font), scale)));
}

void GDIscaleRect(qrect* r, std::int16_t scale)
{
    double f = factorOf(scale);
    if (!r || f == 1.0)
        return;
    *r = qrect{roundHalfAway(r->left * f), roundHalfAway(r->top * f), roundHalfAway(r->right * f),
               roundHalfAway(r->bottom * f)};
}

bool GDIalignPicture(qrect* dst, const qrect* picture, std::int16_t alignment, bool scale, bool keepAspect,
                     bool noHorizontal, bool noVertical)
{
    std::int32_t wd = dst->right - dst->left + 1, hd = dst->bottom - dst->top + 1;
    std::int32_t wp = picture->right - picture->left + 1, hp = picture->bottom - picture->top + 1;
    if (scale) {
        if (!keepAspect || wp == 0 || hp == 0)
            return false;
        double rw = double(wd) / wp, rh = double(hd) / hp;
        if (rw > rh)
            dst->right = dst->left + std::int32_t(wp * rh) - 1;
        else if (rh > rw)
            dst->bottom = dst->top + std::int32_t(hp * rw) - 1;
        return true;
    }
    if (!noHorizontal) {
        switch (alignment & 0x0F) {
        case 1: dst->left += (wd - wp) / 2; break;
        case 2: dst->left = dst->right - wp + 1; break;
        default: break;
        }
    }
    if (!noVertical) {
        switch ((alignment >> 4) & 0x0F) {
        case 1: dst->top += (hd - hp) / 2; break;
        case 2: dst->top = dst->bottom - hp + 1; break;
        default: break;
        }
    }
    dst->right = dst->left + wp - 1;
    dst->bottom = dst->top + hp - 1;
    return true;
}

// ---- real numbers ----

void GDInormReal(double& value, std::int16_t scaleA, std::int16_t scaleB)
{
    static constexpr double negativePowers[] = {1e-1, 1e-2, 1e-3, 1e-4,  1e-5,  1e-6,  1e-7,
                                                1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14};
    if (value == 0)
        return;
    int p = scaleA - scaleB;
    if (p >= -14 && p <= -1)
        value *= negativePowers[-p - 1];
    else
        value *= std::pow(10.0, p);
}

double GDIroundReal(double value, std::int16_t places)
{
    bool negative = value < 0;
    double v = negative ? -value : value;
    if (places < 10)
        v += 1e-12;
    if (places > 0) {
        double scaled = v;
        GDInormReal(scaled, places, 0);
        v = std::floor(scaled + 0.5) / std::pow(10.0, places);
    } else {
        v = std::floor(v + 0.5);
    }
    return negative ? -v : v;
}

}  // namespace klpw
