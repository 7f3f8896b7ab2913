// platform/gdiscreen: screen margins, inclusive rectangles, off-screen painting and picture
// effects. The cached bitmap and the current off-screen area are program-wide and UI-thread only.
#include "platform/gdiscreen.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/thread.h"
#include "os/bitmap.h"
#include "os/display.h"
#include "os/window.h"
#include "platform/gdibitmaps.h"
#include "platform/gdicolours.h"
#include "platform/gdistate.h"

namespace {

// Given as the last colour of GDIreplaceColors, it means that pixels which do not match keep their
// colour. It is compared as it stands, before any translation by realColour.
constexpr uint32_t keepOthers = 0x80000031;

// Margins are used at 1 to 4: top, bottom, left, right. cacheInUse lends the shared bitmap to one
// paint at a time. current points into the GDIoffscreenState of the innermost running paint, so it
// must be reset before that state is deleted.
struct ScreenState {
    int32_t margins[5] = {};
    os::Handle cache = 0;
    int32_t cacheWidth = 0, cacheHeight = 0;
    bool cacheInUse = false;
    const qrect* current = nullptr;
};

ScreenState& screen()
{
    static ScreenState s;
    return s;
}

// The 32-bit pixels of a bitmap, top row first (blue, green, red, alpha).
bool pixelsOf(os::Handle bitmap, os::ImageLayout& layout, std::vector<uint8_t>& rows)
{
    // Any bitmap is read as 32 bits, whatever its own depth, so the effects below can step four
    // bytes per pixel. On false, layout and rows may already have been changed.
    os::BitmapInfo info;
    if (!os::bitmapInfo(bitmap, info) || info.width <= 0 || info.height <= 0)
        return false;
    layout.width = info.width;
    layout.height = info.height;
    layout.bpp = 32;
    layout.topDown = true;
    rows.assign(layout.imageSize(), 0);
    return os::readImage(bitmap, layout, rows.data());
}

os::Handle bitmapOf(const os::ImageLayout& layout, const std::vector<uint8_t>& rows, bool alpha)
{
    os::Handle out = os::createBitmap(layout.width, layout.height, 32, alpha);
    if (out)
        os::writeImage(out, layout, rows.data());
    return out;
}

// Turns a colour, system colours included, into plain red, green and blue with red in the low
// byte. The top byte is cleared so that the result can be compared with colours built from pixels.
uint32_t realColour(uint32_t c) { return GDIgetRealColor(c) & 0xFFFFFF; }

// The system colours of highlighted text, behind it, and of a window's background; the solid
// stock brush.
constexpr uint32_t highlightTextColour = 0x8000000E, highlightColour = 0x8000000D, windowColour = 0x80000033;
constexpr int solidBrush = 4;

}  // namespace

// ---- screen margins and rectangles ----

int32_t GDIrestrictScreenRect(int index, int32_t value)
{
    if (index < 1 || index > 4)
        return 0;
    // Returns the earlier margin so that a caller can put it back later; an index outside 1 to 4
    // changes nothing and answers 0.
    int32_t old = screen().margins[index];
    screen().margins[index] = value;
    return old;
}

int32_t GDIgetScreenRestriction(int index) { return index >= 1 && index <= 4 ? screen().margins[index] : 0; }

void GDIgetScreenRect(uint32_t flags, qrect* out)
{
    os::Rect r;
    // Flag 0x40 alone selects the whole display. With 0x80 as well, or without 0x40, it is the
    // frame window's client area, or the work area when there is no frame or it cannot be asked.
    if ((flags & 0x40) && !(flags & 0x80)) {
        r = os::displayRect();
    } else {
        os::Win frame = GDI_state().frameWindow;
        if (!frame || !os::winClientRect(frame, r))
            r = os::displayWorkArea();
    }
    // Converts to inclusive edges: a width of 1920 from 0 gives right 1919. Margins then move the
    // edges inwards: with flags 3, a top margin of 30 and a bottom one of 20, rows 0 to 1079
    // become 30 to 1059.
    qrect q{r.left, r.top, r.right - 1, r.bottom - 1};
    const int32_t* m = screen().margins;
    if (flags & 1)
        q.top += m[1];
    if (flags & 2)
        q.bottom -= m[2];
    if (flags & 4)
        q.left += m[3];
    if (flags & 8)
        q.right -= m[4];
    *out = q;
}

bool GDIptInScreen(uint32_t flags, const qpoint* p)
{
    qrect r;
    // Flag 0x40 is removed, so the point is tested against the frame or work area, not the whole
    // display.
    GDIgetScreenRect(flags & ~0x40u, &r);
    return p && p->x >= r.left && p->x <= r.right && p->y >= r.top && p->y <= r.bottom;
}

void GDIcopyRect(qrect* dst, const qrect* src) { *dst = *src; }
void GDIsetRectEmpty(qrect* r) { *r = qrect{}; }

bool GDIintersectRect(qrect* out, const qrect* a, const qrect* b)
{
    // Built in a local first, so out may be a or b. It is written even when the answer is false: 0
    // to 9 and 10 to 19 give left 10 and right 9. Edges are inclusive, so rectangles sharing a
    // single column do meet.
    qrect r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
            std::min(a->bottom, b->bottom)};
    *out = r;
    return r.bottom >= r.top && r.right >= r.left;
}

bool GDIunionRect(qrect* out, const qrect* a, const qrect* b)
{
    // Neither input is tested for being empty; an inverted rectangle still pulls the bounds
    // outwards.
    qrect r{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
            std::max(a->bottom, b->bottom)};
    *out = r;
    return r.bottom >= r.top && r.right >= r.left;
}

// ---- off-screen painting ----

struct GDIoffscreenState {
    bool direct = false;
    bool reused = false;  // a nested paint's bitmap and context belong to the outer one
    int savedLevel = 0;   // the direct path's saved clip
    os::Dc* target = nullptr;
    std::unique_ptr<os::Dc> memory;
    // The context painted into: the one owned by memory, or the outer paint's when reused is set.
    os::Dc* memoryDc = nullptr;
    // before is the bitmap that the memory context held at first; it has to be selected back
    // before ours can be deleted.
    os::Handle bitmap = 0, before = 0;
    bool ownBitmap = false;
    qrect clipTarget, clipBitmap, area;
    const qrect* previousArea = nullptr;
    GDIoffscreenState* outer = nullptr;
};

const qrect* GDIoffscreenArea() { return screen().current; }
bool GDIoffscreenCacheMade() { return screen().cache != 0; }

namespace {

// Copies the clipped part of the bitmap to its place in the target. A direct paint has nothing to
// copy, as it already drew there.
void flush(GDIoffscreenState& s)
{
    if (s.direct || !s.memoryDc || !s.target)
        return;
    const qrect& c = s.clipTarget;
    s.target->bitBlt(c.left, c.top, c.right - c.left + 1, c.bottom - c.top + 1, s.memoryDc, s.clipBitmap.left,
                     s.clipBitmap.top, os::kSrcCopy);
}

}  // namespace

// dc, area and clip are replaced for the caller: dc by the memory context, area by the same size
// at 0,0 and clip by the common part in those coordinates. A direct paint keeps dc and area and
// narrows clip. On null nothing is changed and nothing needs ending. Paints must be ended in the
// reverse order of their beginning, because each one saves the current area and puts it back.
GDIoffscreenState* GDIoffscreenPaintBegin(GDIoffscreenState* previous, os::Dc*& dc, qrect& area, qrect& clip)
{
    qrect meet;
    if (!dc || !GDIintersectRect(&meet, &area, &clip))
        return nullptr;
    clip = meet;
    ScreenState& st = screen();
    auto* s = new GDIoffscreenState;
    s->area = area;
    s->previousArea = st.current;
    if (THRlockEnabled()) {
        // Other threads run: paint straight into the target, clipped.
        s->direct = true;
        s->target = dc;
        s->savedLevel = dc->saveState();
        dc->intersectClip(os::Rect{clip.left, clip.top, clip.right + 1, clip.bottom + 1});
        st.current = &s->area;
        return s;
    }
    int32_t w = area.right - area.left + 1, h = area.bottom - area.top + 1;
    if (previous && !previous->direct) {
        // A nested paint: the outer bitmap reaches its target first, then serves this paint.
        flush(*previous);
        s->reused = true;
        s->outer = previous;
        s->memoryDc = previous->memoryDc;
        // When the nested caller passes the outer memory context itself, the real target behind it
        // is taken; otherwise the bitmap would be copied onto itself.
        s->target = previous->memoryDc == dc ? previous->target : dc;
    } else {
        s->memory = os::Dc::memory(dc);
        s->memoryDc = s->memory.get();
        s->target = dc;
        os::Rect desk = os::displayRect();
        // Made once, as large as the display, and kept for later paints, so that most need no new
        // bitmap. A paint that begins while it is lent out, or that is larger, gets a bitmap of
        // its own.
        if (!st.cache && !st.cacheInUse) {
            st.cache = os::createCompatibleBitmap(*dc, desk.width(), desk.height());
            st.cacheWidth = desk.width(), st.cacheHeight = desk.height();
        }
        if (st.cache && !st.cacheInUse && w <= st.cacheWidth && h <= st.cacheHeight) {
            s->bitmap = st.cache;
            st.cacheInUse = true;
        } else {
            s->bitmap = os::createCompatibleBitmap(*dc, w, h);
            s->ownBitmap = true;
        }
        s->before = s->memoryDc->selectObject(s->bitmap);
    }
    // Saved before clip is rewritten below, since flush needs both positions. With area from 100
    // to 299 and clip from 150 to 199, clipBitmap runs from 50 to 99.
    s->clipTarget = clip;
    s->clipBitmap = qrect{clip.left - area.left, clip.top - area.top, clip.right - area.left, clip.bottom - area.top};
    st.current = &s->area;
    clip = s->clipBitmap;
    area = qrect{0, 0, w - 1, h - 1};
    dc = s->memoryDc;
    return s;
}

GDIoffscreenState* GDIoffscreenPaintBeginOS9(GDIoffscreenState* previous, os::Dc** dc, qrect* area, qrect* clip)
{
    if (!dc || !area || !clip)
        return nullptr;
    return GDIoffscreenPaintBegin(previous, *dc, *area, *clip);
}

void GDIoffscreenPaintEnd(GDIoffscreenState* s)
{
    if (!s)
        return;
    ScreenState& st = screen();
    if (s->direct) {
        s->target->restoreState(s->savedLevel);
    } else {
        flush(*s);
        if (!s->reused) {
            // A bitmap cannot be deleted while it is selected into a context, so the earlier one
            // goes back first. The shared bitmap is merely marked free.
            s->memoryDc->selectObject(s->before);
            if (s->ownBitmap)
                os::deleteObject(s->bitmap);
            else
                st.cacheInUse = false;
        }
    }
    // Must come before the delete, as current points at the area inside s.
    st.current = s->previousArea;
    delete s;
}

// ---- text highlighting ----

void GDIhiliteTextStart(os::Dc* dc, const qrect* r, uint32_t)
{
    GDIhiliteRect(dc, r);
    GDIsetTextColor(dc, 0x8000000E);
}

void GDIhiliteTextEnd(os::Dc*, const qrect*, uint32_t) {}

void GDIhiliteTextStartEx(os::Dc* dc, const qrect* r, uint32_t, uint32_t textColour)
{
    // An option click suppresses the fill, but the text colour below is set regardless.
    if (!GDIisOptionClick()) {
        const uint32_t fill = textColour == highlightTextColour ? highlightColour : windowColour;
        // The fill colour is passed to the stock brush through the text colour, which is put back
        // straight after the fill.
        os::Color old = dc->setTextColor(GDIgetRealColor(fill));
        dc->fillRect(os::Rect{r->left, r->top, r->right + 1, r->bottom + 1}, GDIgetStockBrush(solidBrush));
        dc->setTextColor(old);
    }
    GDIsetTextColor(dc, textColour);
}

// ---- picture effects ----

os::Handle GDImakeGrayScale(os::Handle bitmap)
{
    os::ImageLayout layout;
    std::vector<uint8_t> rows;
    if (!pixelsOf(bitmap, layout, rows))
        return 0;
    for (size_t i = 0; i + 3 < rows.size(); i += 4) {
        // The bytes are blue, green, red. The sum is cut to a whole number, so pure red of 255
        // gives 76; the alpha byte stays as it was.
        auto grey = uint8_t(0.114 * rows[i] + 0.299 * rows[i + 2] + 0.587 * rows[i + 1]);
        rows[i] = rows[i + 1] = rows[i + 2] = grey;
    }
    os::BitmapInfo info;
    os::bitmapInfo(bitmap, info);
    return bitmapOf(layout, rows, info.alpha);
}

os::Handle GDImakeHilited(os::Handle bitmap, uint8_t amount, uint32_t colour)
{
    os::ImageLayout layout;
    std::vector<uint8_t> rows;
    if (!pixelsOf(bitmap, layout, rows))
        return 0;
    os::BitmapInfo info;
    os::bitmapInfo(bitmap, info);
    uint32_t c = realColour(colour);
    uint8_t channel[3] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};  // blue, green, red
    // Fully transparent pixels of an alpha bitmap are skipped, so they do not pick up the colour.
    for (size_t i = 0; i + 3 < rows.size(); i += 4) {
        if (info.alpha && rows[i + 3] == 0)
            continue;
        // The weights add up to 255 but the division is by 256, so results fall slightly low:
        // amount 0 turns 200 into 199, and amount 255 with a channel of 255 gives 254.
        for (int k = 0; k < 3; ++k)
            rows[i + size_t(k)] = uint8_t((channel[k] * amount + rows[i + size_t(k)] * (255 - amount)) / 256);
    }
    return bitmapOf(layout, rows, info.alpha);
}

os::Handle GDIreplaceColors(os::Handle bitmap, uint32_t from, uint32_t to, uint8_t matchAlpha, uint8_t otherAlpha,
                            bool bits24, uint32_t other)
{
    os::ImageLayout layout;
    std::vector<uint8_t> rows;
    if (!pixelsOf(bitmap, layout, rows))
        return 0;
    uint32_t f = realColour(from), t = realColour(to);
    bool keep = other == keepOthers;
    uint32_t o = keep ? 0 : realColour(other);
    auto put = [&](size_t i, uint32_t c) {
        rows[i] = uint8_t(c >> 16), rows[i + 1] = uint8_t(c >> 8), rows[i + 2] = uint8_t(c);
    };
    for (size_t i = 0; i + 3 < rows.size(); i += 4) {
        // Packs the pixel with red in the low byte, as realColour does, and leaves alpha out, so a
        // match depends on colour alone.
        uint32_t c = uint32_t(rows[i + 2]) | uint32_t(rows[i + 1]) << 8 | uint32_t(rows[i]) << 16;
        bool match = c == f;
        if (match)
            put(i, t);
        else if (!keep)
            put(i, o);
        // With bits24 the alpha bytes are left alone and the new bitmap is made without alpha;
        // otherwise each pixel gets one of the two given values.
        if (!bits24)
            rows[i + 3] = match ? matchAlpha : otherAlpha;
    }
    return bitmapOf(layout, rows, !bits24);
}

os::Handle GDIsetAlphaWhere(os::Handle bitmap, uint8_t alpha, uint32_t colour, uint8_t alphaValue, bool skip)
{
    os::ImageLayout layout;
    std::vector<uint8_t> rows;
    if (!pixelsOf(bitmap, layout, rows))
        return 0;
    const uint32_t c = realColour(colour);
    // With skip set the pixels are left unchanged and the result is a copy made with alpha.
    // Otherwise each pixel whose alpha equals the given value takes the new colour and alphaValue.
    if (!skip)
        for (size_t i = 0; i + 3 < rows.size(); i += 4)
            if (rows[i + 3] == alpha) {
                rows[i] = uint8_t(c >> 16);      // blue
                rows[i + 1] = uint8_t(c >> 8);   // green
                rows[i + 2] = uint8_t(c);        // red
                rows[i + 3] = alphaValue;
            }
    return bitmapOf(layout, rows, true);
}

os::Handle GDIsetAlphaLevel(os::Handle bitmap, uint8_t level)
{
    os::ImageLayout layout;
    std::vector<uint8_t> rows;
    if (!pixelsOf(bitmap, layout, rows))
        return 0;
    // Starts at 3 to visit the alpha bytes; the colours are not scaled along. A higher level means
    // more transparent: level 128 turns 200 into 127 x 200 / 256 = 99, level 255 gives 0, and
    // level 0 still turns 255 into 254.
    for (size_t i = 3; i < rows.size(); i += 4)
        if (rows[i])
            rows[i] = uint8_t((255 - level) * rows[i] / 256);
    return bitmapOf(layout, rows, true);
}
