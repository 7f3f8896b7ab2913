// os/dc: device contexts, the drawing state through which everything is drawn
// into a surface (a window's pixels, a memory bitmap, a printed page).
//
// How a window's context is made: take the surface that holds the window's
// pixels (its top-level window's backing store), the point of that surface
// where the window's client area starts, the client size, and the visible
// region (the parts of the client area not covered by other windows, and
// during a paint only the update region), in client coordinates:
//     auto dc = os::Dc::onSurface(surface, origin, width, height, &visible);
// Drawing then uses client coordinates and never leaves the visible region.
// When the window moves or is uncovered, call setSurface / setVisible again.
//
// Coordinates: drawing functions take logical coordinates, turned into device
// coordinates (pixels of the context, (0, 0) at its origin) by the mapping
// mode, window and viewport. Rectangles are half-open: right and bottom are
// one past the last pixel (see os/region.h). Clip regions are in device
// coordinates. Everything drawn is limited to the visible region, the clip
// region (when one is selected) and the surface.
//
// A context belongs to one thread at a time; different contexts may draw on
// different threads (into different surfaces).
//
// Conventions (ours, stated once): a line leaves out its end point; a shape
// with a pen of width 1 paints its outline on the outermost pixels of its
// rectangle and fills the inside with the brush; with the null pen the brush
// fills the whole rectangle. Shapes and lines use the binary raster mode;
// fills of rectangles and regions with an explicit brush ignore it (they copy
// the brush), as patBlt with the ternary code does.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "os/color.h"
#include "os/objects.h"
#include "os/raster.h"
#include "os/region.h"
#include "os/surface.h"

namespace os {

enum Technology : int { TechRasterDisplay = 1, TechRasterPrinter = 2 };

enum BackgroundMode : int { BkTransparent = 1, BkOpaque = 2 };

enum MapMode : int {
    MapText = 1,
    MapLoMetric = 2,
    MapHiMetric = 3,
    MapLoEnglish = 4,
    MapHiEnglish = 5,
    MapTwips = 6,
    MapIsotropic = 7,
    MapAnisotropic = 8,
};

// How stretching combines pixels that fall together. Accepted and kept; every
// mode picks the nearest source pixel.
enum StretchMode : int { StretchAnd = 1, StretchOr = 2, StretchDelete = 3, StretchHalftone = 4 };

// Text alignment bits.
enum TextAlign : unsigned {
    AlignNoUpdateCp = 0,
    AlignUpdateCp = 1,
    AlignLeft = 0,
    AlignRight = 2,
    AlignCenter = 6,
    AlignTop = 0,
    AlignBottom = 8,
    AlignBaseline = 24,
    AlignRtlReading = 256,
};

// extTextOut options.
enum TextOutOption : unsigned { TextOpaque = 2, TextClipped = 4 };

enum FloodMode : int { FloodBorder = 0, FloodSurface = 1 };

struct Size {
    int32_t cx = 0, cy = 0;
    bool operator==(const Size&) const = default;
};

struct TextMetrics;

class Dc {
public:
    // A context drawing into surface, with its device (0, 0) at origin of the
    // surface, a device area of width x height, limited to visible (device
    // coordinates; null: the whole area).
    static std::unique_ptr<Dc> onSurface(SurfaceRef surface, Point origin, int32_t width, int32_t height,
                                         const Region* visible = nullptr, Technology tech = TechRasterDisplay);
    // A memory context: draws into the bitmap selected into it (at first a
    // 1 x 1 monochrome one). Its resolution is like's, or the screen's.
    static std::unique_ptr<Dc> memory(const Dc* like = nullptr);
    ~Dc();
    Dc(const Dc&) = delete;
    Dc& operator=(const Dc&) = delete;

    // --- Target (window contexts) ---
    void setSurface(SurfaceRef surface, Point origin, int32_t width, int32_t height);
    void setVisible(const Region* visible);  // null: the whole area
    const Surface* surface() const;
    Point origin() const;

    // --- Device ---
    Technology technology() const;
    bool isMemory() const;
    int32_t dpiX() const;
    int32_t dpiY() const;
    void setDpi(int32_t x, int32_t y);
    int32_t deviceWidth() const;
    int32_t deviceHeight() const;
    int bitsPerPixel() const;  // 1 for a monochrome target, else 32

    // --- Selected objects; each answers the handle selected before (0 on failure) ---
    Handle selectObject(Handle h);  // pen, brush, font, bitmap (memory contexts only), palette
    Handle currentObject(ObjectKind kind) const;
    Handle selectPalette(Handle pal);  // true colour: kept, not used

    // --- Attributes; setters answer the previous value ---
    Color textColor() const;
    Color setTextColor(Color c);
    Color bkColor() const;
    Color setBkColor(Color c);
    int bkMode() const;
    int setBkMode(int mode);
    int rop2() const;
    int setRop2(int mode);  // 1 to 16; others refused (answers 0)
    int stretchMode() const;
    int setStretchMode(int mode);
    unsigned textAlign() const;
    unsigned setTextAlign(unsigned align);
    int polyFillMode() const;
    int setPolyFillMode(int mode);
    Point brushOrigin() const;
    Point setBrushOrigin(Point p);
    int32_t textCharExtra() const;
    int32_t setTextCharExtra(int32_t extra);

    // --- Mapping ---
    int mapMode() const;
    int setMapMode(int mode);
    Point windowOrigin() const;
    Point setWindowOrigin(Point p);
    Size windowExtent() const;
    Size setWindowExtent(Size s);  // isotropic and anisotropic modes only; 0 extents refused
    Point viewportOrigin() const;
    Point setViewportOrigin(Point p);
    Point offsetViewportOrigin(int32_t dx, int32_t dy);
    Size viewportExtent() const;
    Size setViewportExtent(Size s);
    Point toDevice(Point p) const;
    Point toLogical(Point p) const;
    Rect toDevice(const Rect& r) const;  // normalised (left <= right, top <= bottom)
    Rect toLogical(const Rect& r) const;
    int32_t toDeviceX(int32_t len) const;  // lengths, always >= 0
    int32_t toDeviceY(int32_t len) const;

    // --- State stack ---
    int saveState();               // answers the new depth (1 for the first save)
    bool restoreState(int level);  // level < 0: relative (-1 the last save)

    // --- Clipping; answers are region kinds (os::RegionKind) ---
    int selectClip(const Region* rgn);                 // device coordinates; null removes the clip
    int combineClip(const Region& rgn, CombineOp op);  // device coordinates
    int intersectClip(const Rect& logical);
    int excludeClip(const Rect& logical);
    int offsetClip(int32_t dx, int32_t dy);  // logical units
    bool getClip(Region& out) const;         // false when no clip region is selected
    int clipBox(Rect& logical) const;        // box of what can be drawn
    bool ptVisible(int32_t x, int32_t y) const;
    bool rectVisible(const Rect& logical) const;

    // --- Lines and shapes (current pen and brush) ---
    Point currentPosition() const;
    Point moveTo(int32_t x, int32_t y);
    void lineTo(int32_t x, int32_t y);
    void polyline(const Point* pts, size_t n);
    void rectangle(const Rect& r);
    void roundRect(const Rect& r, int32_t ew, int32_t eh);
    void ellipse(const Rect& r);
    void polygon(const Point* pts, size_t n);
    // Parts of the ellipse of r, from where the ray from its centre through
    // start meets it, counter-clockwise on the screen, to where the ray
    // through end does (start == end: the whole ellipse). arc is the curve
    // alone (pen), pie closes it through the centre and chord by a straight
    // line; both fill with the brush.
    void arc(const Rect& r, Point start, Point end);
    void pie(const Rect& r, Point start, Point end);
    void chord(const Rect& r, Point start, Point end);

    // --- Fills with a given brush (ignore the raster mode) and inversions ---
    void fillRect(const Rect& r, Handle brush);
    void frameRect(const Rect& r, Handle brush);  // one pixel wide
    void invertRect(const Rect& r);
    void drawFocusRect(const Rect& r);                 // dotted, by inversion: twice restores
    void fillRegion(const Region& rgn, Handle brush);  // device coordinates
    void frameRegion(const Region& rgn, Handle brush, int32_t w, int32_t h);
    void invertRegion(const Region& rgn);
    void paintRegion(const Region& rgn);   // current brush, raster mode
    bool patBlt(const Rect& r, Rop3 rop);  // current brush

    // --- Pixels ---
    Color getPixel(int32_t x, int32_t y) const;     // kInvalidColor outside what can be drawn
    Color setPixel(int32_t x, int32_t y, Color c);  // the colour set, or kInvalidColor
    bool floodFill(int32_t x, int32_t y, Color c, int mode);

    // --- Blits. Monochrome sources paint 0 (black) in this context's text
    // colour and 1 (white) in its background colour; colour sources into a
    // monochrome target give white where they equal the source context's
    // background colour and black elsewhere. ---
    bool bitBlt(int32_t x, int32_t y, int32_t w, int32_t h, const Dc* src, int32_t sx, int32_t sy, Rop3 rop);
    bool stretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, const Dc* src, int32_t sx, int32_t sy, int32_t sw,
                    int32_t sh, Rop3 rop);
    // Blends src over this context: perPixelAlpha uses the source's alpha bytes
    // with the colours taken as premultiplied; constAlpha scales the whole source.
    bool alphaBlend(int32_t x, int32_t y, int32_t w, int32_t h, const Dc* src, int32_t sx, int32_t sy, int32_t sw,
                    int32_t sh, uint8_t constAlpha, bool perPixelAlpha);

    // --- Text (current font; see os/font.h for the text encodings) ---
    bool textOut(int32_t x, int32_t y, std::u32string_view text);
    bool extTextOut(int32_t x, int32_t y, unsigned options, const Rect* rect, std::u32string_view text,
                    const int32_t* advances = nullptr);
    Size textExtent(std::u32string_view text) const;
    bool textMetrics(TextMetrics& out) const;
    // Width of each prefix: widths[i] = extent of the first i + 1 characters.
    void textPrefixWidths(std::u32string_view text, std::vector<int32_t>& widths) const;

    // --- Internal to os/ ---
    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    Dc();
    std::unique_ptr<Impl> impl_;
};

// The screen's resolution, used by new memory contexts and for measuring
// (96 x 96 unless set, e.g. by the display driver or a test).
int32_t screenDpiX();
int32_t screenDpiY();
void setScreenDpi(int32_t x, int32_t y);

}  // namespace os
