// platform/gdicolours: the colour table, patterns, stock slots, pens with
// their patterned-pen table, deletion, and the shapes.
//
// Patterned pens (styles 18 and 20 to 26) are inside-frame pens of os/ that
// this file also records in an 8-row table; lines and frames drawn with a
// recorded pen show its pattern, which os/ knows nothing of. A ninth one is
// made but not recorded, and draws as a plain pen.
#include "platform/gdicolours.h"

#include <iterator>

#include "core/errors.h"
#include "os/bitmap.h"
#include "os/line.h"
#include "platform/gdibitmaps.h"
#include "platform/gdistate.h"

namespace {

constexpr const char* moduleTag = "XGDICOL";

// One more than the highest entry written, 56. GDIgetRealColor tests its index against the same
// bound, so a new entry needs both the size and GDIupdateColorTable changed.
constexpr int kTableSize = 57;
constexpr os::Color kPaletteRelative = 0x02000000;

// Indexed by pattern number, one byte per row from the top, with the highest bit leftmost, as
// GDI_coloursInit reads them.
const uint8_t kPatterns[32][8] = {
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0xFF},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF}, {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88},
    {0xEE, 0xFF, 0xBB, 0xFF, 0xEE, 0xFF, 0xBB, 0xFF}, {0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB},
    {0xEE, 0x55, 0xBB, 0x55, 0xEE, 0x55, 0xBB, 0x55}, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0xAA, 0x44, 0xAA, 0x11, 0xAA, 0x44, 0xAA, 0x11}, {0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11},
    {0x44, 0x00, 0x11, 0x00, 0x44, 0x00, 0x11, 0x00}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}, {0x40, 0x04, 0x40, 0x04, 0x40, 0x04, 0x40, 0x04},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33},
    {0x77, 0xEE, 0xDD, 0xBB, 0x77, 0xEE, 0xDD, 0xBB}, {0x0F, 0x1E, 0x3C, 0x78, 0xF0, 0xE1, 0xC3, 0x87},
    {0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99, 0x33, 0x66}, {0x4E, 0x9C, 0x39, 0x74, 0xE4, 0xC9, 0x93, 0x47},
    {0xAE, 0x5D, 0xBC, 0x75, 0xEA, 0xD5, 0xCB, 0x57}, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}, {0x55, 0x55, 0xAA, 0xAA, 0x55, 0x55, 0xAA, 0xAA},
    {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}, {0x0F, 0x1E, 0x3C, 0x78, 0xF0, 0xE1, 0xC3, 0x87},
    {0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F},
};

// The state shared by the whole file. The pattern bitmaps and stock objects are owned here from
// GDI_coloursInit to GDI_coloursTerm. A pens row is free when its pen is 0, and penCount is the
// number of rows in use, so both must change together.
struct Colours {
    os::Color table[kTableSize] = {};
    os::Handle patterns[32] = {};
    os::Handle stock[10] = {};
    GDIpatternedPen pens[8];
    int penCount = 0;
};

Colours& colours()
{
    // Built on first use, so it doesn't depend on the order in which static objects of other files
    // are set up.
    static Colours c;
    return c;
}

// The styles listed here are the ones lineMask has a mask for. 19 is left out because it is the
// system's dotted pen.
bool isPatternedStyle(int style) { return style == 18 || (style >= 20 && style <= 26); }

// The line mask of a patterned style, applied from the highest bit down.
uint8_t lineMask(int style)
{
    // Bits are used from the highest down, one per pixel. 0xF0 gives four pixels on and four off;
    // 0xE4, binary 11100100, gives three on, two off, one on, two off. The default 0xFF would give
    // an unbroken line.
    switch (style) {
    case 18:
    case 25: return 0xAA;
    case 20: return 0xEE;
    case 21: return 0xF0;
    case 22: return 0xCC;
    case 23: return 0xE4;
    case 24: return 0xEA;
    case 26: return 0x88;
    default: return 0xFF;
    }
}

const GDIpatternedPen* patternedPen(os::Handle pen)
{
    // Free rows hold pen 0, so without this test a null handle would match the first free row and
    // count as patterned.
    if (!pen)
        return nullptr;
    for (const GDIpatternedPen& row : colours().pens)
        if (row.pen == pen)
            return &row;
    return nullptr;
}

// The context's current pen: its description and, when recorded, its pattern row.
struct CurrentPen {
    os::PenInfo info;
    const GDIpatternedPen* patterned = nullptr;
    // A pen of width 0 draws one pixel wide, so it is counted as width 1.
    int32_t width() const { return info.width < 1 ? 1 : info.width; }
    bool null() const { return info.style == os::PenNull; }
};

CurrentPen currentPen(os::Dc* dc)
{
    CurrentPen p;
    os::Handle h = dc->currentObject(os::ObjPen);
    os::penInfo(h, p.info);
    p.patterned = patternedPen(h);
    return p;
}

// Selects an object for the life of the guard.
class Selected {
public:
    Selected(os::Dc* dc, os::Handle object) : dc_(dc), old_(dc->selectObject(object)) {}
    // Selection gave 0 when it failed, and then there is nothing to put back. Several guards in
    // one scope undo themselves in reverse order, so each restores what it found.
    ~Selected()
    {
        if (old_)
            dc_->selectObject(old_);
    }
    // A copy would restore the old object a second time, perhaps after something else has been
    // selected.
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    os::Dc* dc_;
    os::Handle old_;
};

os::Handle nullBrush() { return os::stockObject(os::StockNullBrush); }
os::Handle nullPen() { return os::stockObject(os::StockNullPen); }

enum class Shape { rect, roundRect, ellipse };

// Draws with whatever pen and brush are selected, so callers first select a null brush for an
// outline or a null pen for a fill. ew and eh matter to the rounded rectangle only.
void systemShape(os::Dc* dc, Shape shape, const os::Rect& r, int32_t ew, int32_t eh)
{
    switch (shape) {
    case Shape::rect: dc->rectangle(r); break;
    case Shape::roundRect: dc->roundRect(r, ew, eh); break;
    case Shape::ellipse: dc->ellipse(r); break;
    }
}

os::Region shapeRegion(Shape shape, const os::Rect& r, int32_t ew, int32_t eh)
{
    switch (shape) {
    case Shape::rect: return os::Region(r);
    case Shape::roundRect: return os::Region::roundRect(r, ew, eh);
    case Shape::ellipse: return os::Region::ellipse(r);
    }
    return os::Region();
}

// A one-pixel frame in the pen's pattern: the outer shape less the shape
// inset by one, filled with a brush of the pattern in the pen's colour.
void patternedFrame(os::Dc* dc, Shape shape, const os::Rect& r, int32_t ew, int32_t eh, const GDIpatternedPen& pen)
{
    os::Region ring = shapeRegion(shape, r, ew, eh);
    // For an outer rectangle from 0 to 10, right exclusive, the inner one runs from 1 to 9, which
    // leaves a ring of pixels 0 and 9.
    os::Rect inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    // A shape two pixels wide or high, or less, has no inside. Nothing is subtracted then and the
    // whole shape is painted.
    if (!inner.empty())
        ring.subtract(shapeRegion(shape, inner, ew - 1, eh - 1));
    // The pen's style number serves directly as the fill pattern number, whereas lines take their
    // mask from lineMask. The brush also paints its 0 bits, in the background colour, while
    // patternedLine leaves its gaps untouched.
    os::Handle brush = GDIcreateBrush(pen.pattern);
    os::Color oldText = dc->setTextColor(pen.colour);
    // The region is built in logical coordinates but filled in device coordinates, hence the
    // conversion.
    dc->fillRegion(GDI_toDeviceRgn(*dc, ring), brush);
    dc->setTextColor(oldText);
    os::deleteObject(brush);
}

void frameShape(os::Dc* dc, Shape shape, const qrect* rect, int32_t ew, int32_t eh)
{
    if (GDI_optionClick())
        return;
    CurrentPen pen = currentPen(dc);
    os::Rect r = GDI_exclusive(*rect);
    int32_t w = pen.width();
    // Rectangles show the pattern on every device, the curved shapes on a raster display only.
    // Elsewhere, and for pens wider than one pixel, a patterned pen falls through to the system
    // shape and draws plainly.
    bool patternShown = shape == Shape::rect || dc->technology() == os::TechRasterDisplay;
    if (w == 1 && pen.patterned && patternShown) {
        patternedFrame(dc, shape, r, ew, eh, *pen.patterned);
        return;
    }
    // The outline covers the outermost w pixels of the rectangle: an
    // inside-frame pen is drawn on the rectangle itself, a centred one on
    // the rectangle inset by half its width.
    if (w > 1 && pen.info.style != os::PenInsideFrame) {
        // A width of 5 gives d = 2: the pen's centre moves to pixel 2 and its stroke covers pixels
        // 0 to 4. Without the inset, half of the stroke would fall outside the rectangle.
        int32_t d = (w - 1) / 2;
        r = os::Rect{r.left + d, r.top + d, r.right - d, r.bottom - d};
    }
    // Without a null brush the system shape would also fill its inside with the selected brush.
    Selected hollow(dc, nullBrush());
    systemShape(dc, shape, r, ew, eh);
}

void fillShape(os::Dc* dc, Shape shape, const qrect* rect, int32_t ew, int32_t eh, os::Handle brush)
{
    if (GDI_optionClick())
        return;
    Selected b(dc, brush);
    // The null pen keeps the selected pen from drawing an outline around the fill.
    Selected p(dc, nullPen());
    systemShape(dc, shape, GDI_exclusive(*rect), ew, eh);
}

// A width-1 line in a pen's pattern: pixels set where the mask's bit is 1,
// the counter running 7 down to 0 and round again, end point included.
void patternedLine(os::Dc* dc, os::Point a, os::Point b, const GDIpatternedPen& pen)
{
    uint8_t mask = lineMask(pen.pattern);
    // Starts afresh for each call, so the pattern begins anew at the start of every segment and
    // doesn't run on round a corner.
    int counter = 7;
    auto step = [&](int32_t x, int32_t y) {
        if ((mask >> counter) & 1)
            dc->setPixel(x, y, pen.colour);
        counter = counter == 0 ? 7 : counter - 1;
    };
    // linePixels stops short of b, so the end point gets its own step, with the counter where the
    // walk left it. With mask 0xF0, a line from x = 0 to 9 sets pixels 0 to 3, 8 and 9.
    os::linePixels(a, b, step);
    step(b.x, b.y);
}

}  // namespace

// ---- set-up ----

void GDI_coloursInit()
{
    Colours& c = colours();
    GDIupdateColorTable();
    for (int n = 0; n < 32; n++) {
        // Stored inverted: a monochrome brush paints its 0 (black) pixels in
        // the text colour, which is what a 1 bit of the pattern asks for.
        os::Handle bmp = os::createBitmap(8, 8, 1);
        os::SurfaceRef s = os::bitmapSurface(bmp);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++)
                s->set(x, y, (kPatterns[n][y] >> (7 - x)) & 1 ? os::kBlackPixel : os::kWhitePixel);
        c.patterns[n] = bmp;
    }
    // Slots 0 to 4 in turn. Slot 4 gets pattern 0, whose bits are all 1, so it paints solidly in
    // the text colour; GDIhiliteRect relies on that.
    const int brushPatterns[5] = {1, 17, 16, 18, 0};
    for (int slot = 0; slot < 5; slot++)
        c.stock[slot] = GDIcreateBrush(uint16_t(brushPatterns[slot]));
    // Style 0 makes plain solid pens, so these two take no rows in the patterned-pen table.
    c.stock[6] = GDIcreatePenStyle(1, os::rgb(255, 255, 255), 0);
    c.stock[7] = GDIcreatePenStyle(1, os::rgb(0, 0, 0), 0);
}

// Handles are zeroed as they are deleted, so later lookups return null and not a dead handle.
// Empty stock slots need no test because GDIdeleteObject ignores null.
void GDI_coloursTerm()
{
    Colours& c = colours();
    for (os::Handle& p : c.patterns) {
        os::deleteObject(p);
        p = 0;
    }
    for (os::Handle& s : c.stock) {
        GDIdeleteObject(s);
        s = 0;
    }
}

os::Handle GDI_patternBitmap(int n) { return n >= 0 && n < 32 ? colours().patterns[n] : 0; }

// ---- colours ----

void GDIdefaultColourTable(GDIcolourTable& out)
{
    // RGB values with red in the low byte.
    static constexpr uint32_t named[] = {0x800000, 0x8000,   0x808000, 0x80,     0x800080, 0x8080,   0x808080, 0xC0C0C0,
                                         0xFF0000, 0xFF00,   0xFFFF00, 0xFF,     0xFF00FF, 0xFFFF,   0xFFFFFF};
    // Clears the slots first, so entries that the caller had past the fifteen named ones don't
    // survive.
    out = GDIcolourTable{};
    out.count = GDIcolourTableCount;
    for (size_t i = 0; i < std::size(named); ++i)
        out.colours[i] = named[i];
}

// Copies the system colours as they are now, so it has to run again after they change. Entries 27
// to 29 are not written and stay 0, which is black.
void GDIupdateColorTable()
{
    os::Color* t = colours().table;
    for (int n = 0; n <= 26; n++)
        t[n] = GDI_sysColor(n);
    // A value of 0 is taken to mean that the system has no colour 26, and the highlight colour
    // stands in for it.
    if (t[26] == 0)
        t[26] = GDI_sysColor(13);
    const os::Color named[20] = {
        os::rgb(0, 0, 0),       os::rgb(0, 0, 128),   os::rgb(0, 128, 0),     os::rgb(0, 128, 128),
        os::rgb(128, 0, 0),     os::rgb(128, 0, 128), os::rgb(128, 128, 0),   os::rgb(128, 128, 128),
        os::rgb(0, 0, 255),     os::rgb(0, 255, 0),   os::rgb(0, 255, 255),   os::rgb(255, 0, 0),
        os::rgb(255, 0, 255),   os::rgb(255, 255, 0), os::rgb(192, 192, 192), os::rgb(255, 255, 255),
        os::rgb(255, 255, 255), os::rgb(0, 0, 0),     os::rgb(0, 0, 0),       os::rgb(0, 0, 0),
    };
    // Entry n takes named[n - 30]: entry 41, for example, takes named[11], which is red.
    for (int n = 30; n <= 49; n++)
        t[n] = named[n - 30];
    // Entries 50 to 56 repeat system colours under numbers of their own, so they must be read
    // again along with entries 0 to 26.
    t[50] = GDI_sysColor(1);
    t[51] = GDI_sysColor(15);
    t[52] = GDI_sysColor(16);
    t[53] = t[54] = t[55] = GDI_sysColor(20);
    t[56] = GDI_sysColor(13);
}

uint32_t GDIgetRealColor(uint32_t colour)
{
    // Plain RGB red, 0x000000FF, comes out as 0x020000FF.
    if (!(colour & 0x80000000u))
        return colour | kPaletteRelative;
    // Only the low 16 bits choose the entry: 0x8000000D gives entry 13, and 0x80000039 is entry
    // 57, past the end, so it becomes entry 30, black.
    uint32_t n = colour & 0xFFFF;
    if (n >= kTableSize)
        n = 30;
    return colours().table[n];
}

void GDIfillColour(os::Dc& dc, const os::Rect& r, uint32_t colour)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    os::Handle brush = os::createSolidBrush(GDIgetRealColor(colour));
    dc.fillRect(r, brush);
    os::deleteObject(brush);
}

void GDIsetBkColor(os::Dc* dc, uint32_t colour) { dc->setBkColor(GDIgetRealColor(colour)); }
void GDIsetTextColor(os::Dc* dc, uint32_t colour) { dc->setTextColor(GDIgetRealColor(colour)); }
// Gives the colour the context holds, which is the resolved one: after setting a table number, the
// number itself doesn't come back.
uint32_t GDIgetBkColor(os::Dc* dc) { return dc->bkColor(); }
uint32_t GDIgetTextColor(os::Dc* dc) { return dc->textColor(); }

uint32_t GDIgetPixel(os::Dc* dc, int32_t x, int32_t y) { return dc->getPixel(x, y); }

void GDIsetPixel(os::Dc* dc, int32_t x, int32_t y, uint32_t colour)
{
    if (!GDI_optionClick())
        dc->setPixel(x, y, GDIgetRealColor(colour));
}

void GDIfloodFill(os::Dc* dc, int32_t x, int32_t y, uint32_t colour)
{
    if (!GDI_optionClick())
        dc->floodFill(x, y, GDIgetRealColor(colour), os::FloodSurface);
}

// ---- brushes and pens ----

os::Handle GDIcreateBrush(uint16_t pattern)
{
    // Pattern numbers outside 0 to 31 are not valid; they get pattern 0.
    return os::createPatternBrush(colours().patterns[pattern < 32 ? pattern : 0]);
}

// The handles stay owned by the table and are deleted in GDI_coloursTerm, so callers must not
// delete them.
os::Handle GDIgetStockBrush(int slot) { return slot >= 0 && slot < 10 ? colours().stock[slot] : 0; }
// Pens and brushes share one set of slots: 0 to 4 hold brushes, 6 and 7 hold pens. The slot's kind
// is not checked.
os::Handle GDIgetStockPen(int slot) { return GDIgetStockBrush(slot); }

os::Handle GDIcreatePen(const qpen* pen)
{
    os::Color c = GDIgetRealColor(pen->colour);
    int style = pen->pattern;
    // Style 15 ignores the width, 16 ignores the colour, and 19 is held to width 1. The patterned
    // styles must be inside-frame pens because frameShape draws those on the rectangle itself,
    // without an inset.
    os::Handle h;
    if (style == 15)
        h = os::createPen(os::PenNull, 1, c);
    else if (style == 16)
        h = os::createPen(os::PenSolid, pen->width, os::rgb(192, 192, 192));
    else if (style == 19)
        h = os::createPen(os::PenDot, 1, c);
    else if (isPatternedStyle(style))
        h = os::createPen(os::PenInsideFrame, pen->width, c);
    else
        h = os::createPen(os::PenSolid, pen->width, c);
    if (!h)
        ERRoutOfMemory(moduleTag, __LINE__);
    Colours& t = colours();
    if (isPatternedStyle(style) && t.penCount < 8) {
        for (GDIpatternedPen& row : t.pens) {
            if (row.pen)
                continue;
            // Stores the resolved colour, so a later GDIupdateColorTable doesn't change how an
            // existing pen draws.
            row = GDIpatternedPen{h, uint16_t(style), c};
            t.penCount++;
            break;
        }
    }
    return h;
}

os::Handle GDIcreatePenStyle(int32_t width, uint32_t colour, uint16_t pattern)
{
    // The members go in the order width, pattern, colour, which differs from the order of the
    // parameters.
    qpen p{width, pattern, colour};
    return GDIcreatePen(&p);
}

os::Handle GDIselectObject(os::Dc* dc, os::Handle object) { return dc->selectObject(object); }

void GDIdeleteObject(os::Handle object)
{
    if (!object)
        return;
    os::ObjectKind kind = os::objectKind(object);
    // Fonts, and whatever else isn't a pen or brush, belong to the font cache and must not be
    // deleted directly.
    if (kind != os::ObjPen && kind != os::ObjBrush) {
        GDI_fontRelease(object);
        return;
    }
    Colours& t = colours();
    // The row is cleared because the system may give the same handle value to a later pen, which
    // would then be drawn in this pen's pattern. It also frees the row for GDIcreatePen. A brush
    // matches no row.
    for (GDIpatternedPen& row : t.pens) {
        if (row.pen == object) {
            row = GDIpatternedPen{};
            t.penCount--;
            break;
        }
    }
    os::deleteObject(object);
}

// ---- shapes ----

void GDIlineTo(os::Dc* dc, int32_t x, int32_t y)
{
    if (GDI_optionClick())
        return;
    CurrentPen pen = currentPen(dc);
    // The width isn't looked at here, unlike in frameShape: a recorded pen of any width draws a
    // one-pixel patterned line.
    if (pen.patterned) {
        patternedLine(dc, dc->currentPosition(), os::Point{x, y}, *pen.patterned);
        // Setting pixels doesn't move the current position, so it is moved by hand; otherwise the
        // next connected line would start from the old point.
        dc->moveTo(x, y);
        return;
    }
    dc->lineTo(x, y);
    // The system's line leaves out its last pixel, so a one-pixel pen gets it painted here. A
    // wider pen already covers the end, and a null pen must leave no mark.
    if (!pen.null() && pen.width() == 1)
        dc->setPixel(x, y, pen.info.color);
}

void GDIframeRect(os::Dc* dc, const qrect* r) { frameShape(dc, Shape::rect, r, 0, 0); }

void GDIframeRoundRect(os::Dc* dc, const qrect* r, int32_t ew, int32_t eh)
{
    frameShape(dc, Shape::roundRect, r, ew, eh);
}

void GDIframeEllipse(os::Dc* dc, const qrect* r) { frameShape(dc, Shape::ellipse, r, 0, 0); }

void GDIfillRect(os::Dc* dc, const qrect* r, os::Handle brush)
{
    if (!GDI_optionClick())
        dc->fillRect(GDI_exclusive(*r), brush);
}

void GDIfillRectEx(os::Dc* dc, const qrect* r, os::Handle brush)
{
    if (GDI_optionClick())
        return;
    os::BrushInfo info;
    bool scaled = dc->mapMode() == os::MapIsotropic || dc->mapMode() == os::MapAnisotropic;
    // The order of the tests matters: info is filled in only when brushInfo succeeds, so its style
    // is read after that.
    if (!os::brushInfo(brush, info) || info.style != os::BrushPattern || dc->technology() == os::TechRasterDisplay ||
        !scaled) {
        dc->fillRect(GDI_exclusive(*r), brush);
        return;
    }
    // Paint the pattern at screen scale, one pattern pixel per logical unit,
    // and stretch the picture onto the device.
    int32_t w = r->right - r->left + 1, h = r->bottom - r->top + 1;
    if (w <= 0 || h <= 0)
        return;
    os::Handle bmp = GDIcreateBitmap(w, h, 0, nullptr);
    if (!bmp)
        return;
    {
        std::unique_ptr<os::Dc> mem = os::Dc::memory(GDIinfoContext());
        mem->selectObject(bmp);
        // A pattern brush paints in the colours of the context it is used on, so the target's two
        // colours are carried over to the memory context.
        mem->setTextColor(dc->textColor());
        mem->setBkColor(dc->bkColor());
        mem->fillRect(os::Rect{0, 0, w, h}, brush);
    }
    qrect dst = *r;
    GDIdrawBitmap(dc, bmp, 0, nullptr, &dst, 1);
    GDIdeleteBitmap(bmp);
}

void GDIfillRoundRect(os::Dc* dc, const qrect* r, int32_t ew, int32_t eh, os::Handle brush)
{
    fillShape(dc, Shape::roundRect, r, ew, eh, brush);
}

void GDIfillEllipse(os::Dc* dc, const qrect* r, os::Handle brush) { fillShape(dc, Shape::ellipse, r, 0, 0, brush); }

namespace {
std::vector<os::Point> pointsOf(const qpoint* points, int16_t count)
{
    std::vector<os::Point> pts;
    for (int16_t i = 0; i < count; i++)
        pts.push_back(os::Point{points[i].x, points[i].y});
    return pts;
}
}  // namespace

void GDIframePoly(os::Dc* dc, const qpoint* points, int16_t count)
{
    if (GDI_optionClick() || count <= 0)
        return;
    std::vector<os::Point> pts = pointsOf(points, count);
    // The outline comes from the selected pen as the system draws it. The patterned-pen table
    // isn't consulted, so a patterned pen gives a plain outline.
    Selected hollow(dc, nullBrush());
    dc->polygon(pts.data(), pts.size());
}

// Takes no brush argument, unlike the other fills: the brush must already be selected in the
// context.
void GDIfillPoly(os::Dc* dc, const qpoint* points, int16_t count)
{
    if (GDI_optionClick() || count <= 0)
        return;
    std::vector<os::Point> pts = pointsOf(points, count);
    Selected p(dc, nullPen());
    dc->polygon(pts.data(), pts.size());
}

void GDIinvertRect(os::Dc* dc, const qrect* r)
{
    if (!GDI_optionClick())
        dc->invertRect(GDI_exclusive(*r));
}

void GDIdrawFocusRect(os::Dc* dc, const qrect* r)
{
    if (!GDI_optionClick())
        dc->drawFocusRect(GDI_exclusive(*r));
}

void GDIhiliteRect(os::Dc* dc, const qrect* r)
{
    if (GDI_optionClick())
        return;
    // The text colour is borrowed because the slot 4 brush paints in it, then restored so that
    // later text keeps its colour.
    os::Color old = dc->setTextColor(GDIgetRealColor(GDIcolourNumber(13)));
    dc->fillRect(GDI_exclusive(*r), colours().stock[4]);
    dc->setTextColor(old);
}
