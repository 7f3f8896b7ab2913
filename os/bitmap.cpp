// os/bitmap: bitmaps, packed images, icons and cursors.
#include "os/bitmap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Converts between surfaces named by handles and packed pixel rows, and draws images and icons
// into contexts. The readers and writers of whole images check the layout with layoutOk, find rows
// through rowOf and convert pixel by pixel with readPacked or writePacked. stretchImage sends
// plain copies onto a colour target to copyImageRows, which decodes spans straight from the rows;
// other cases build a temporary surface and use the context's stretchBlt. This macro compiles in
// the 24-bit shuffle path for x86, which is still subject to a processor check at run time.
#define ZV_SHUFFLE_SPANS 1
#endif

#include "os/dc_impl.h"

namespace os {

namespace {
// The kind passed to Object is what iconInfo tests before it casts back to this type.
struct IconObject : Object {
    IconObject() : Object(ObjIcon) {}
    IconInfo info;
};

// The row and pixel helpers index without checking sizes, so a layout has to pass here before its
// rows are touched.
bool layoutOk(const ImageLayout& l)
{
    // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass. The
    // limit is 2^28 pixels, for example 16384 by 16384.
    if (l.width <= 0 || l.height <= 0 || int64_t(l.width) * l.height > (int64_t(1) << 28))
        return false;
    switch (l.bpp) {
    case 1:
    case 4:
    // Only 1 bpp may come without a colour table, and a table that is given must have at least one
    // entry.
    case 8: return l.colors ? l.colorCount > 0 : l.bpp == 1;
    case 16:
    case 24:
    case 32: return true;
    default: return false;
    }
}

// The colour table entry i as a colour (1 bpp without a table: black, white).
Color tableColor(const ImageLayout& l, size_t i)
{
    if (!l.colors)
        return i ? rgb(255, 255, 255) : 0;
    // A pixel may name an entry the table does not have: index 200 with 16 colours reads as black
    // instead of reading past the table.
    if (i >= l.colorCount)
        return 0;
    const uint8_t* e = l.colors + i * 4;
    return rgb(e[2], e[1], e[0]);
}

size_t nearestIndex(const ImageLayout& l, Color c)
{
    size_t n = l.colors ? l.colorCount : 2, best = 0;
    // Larger than the greatest possible distance, 3 * 255 * 255 = 195075, so the first entry is
    // always taken. The strict comparison below keeps the lowest index on a tie.
    int bestD = 1 << 30;
    for (size_t i = 0; i < n; i++) {
        Color t = tableColor(l, i);
        int dr = redOf(c) - redOf(t), dg = greenOf(c) - greenOf(t), db = blueOf(c) - blueOf(t);
        int d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            bestD = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    return best;
}

const uint8_t* rowOf(const ImageLayout& l, const uint8_t* rows, int32_t y)
{
    // In a bottom-up image of height 10, y 0 is stored row 9.
    int32_t r = l.topDown ? y : l.height - 1 - y;
    return rows + size_t(r) * l.stride();
}

Pixel readPacked(const ImageLayout& l, const uint8_t* row, int32_t x)
{
    switch (l.bpp) {
    // The leftmost pixel sits in the top bit: x 10 is in byte 1, shifted right by 5.
    case 1: return toPixel(tableColor(l, (row[x >> 3] >> (7 - (x & 7))) & 1));
    // An even x takes the high half of the byte, an odd one the low half.
    case 4: return toPixel(tableColor(l, (row[x >> 1] >> (x & 1 ? 0 : 4)) & 15));
    case 8: return toPixel(tableColor(l, row[x]));
    case 16: {
        unsigned v = row[2 * x] | unsigned(row[2 * x + 1]) << 8;
        // Widens five bits to eight by repeating the top ones, so that the full range is reached:
        // 31 becomes 255 and 16 becomes 132.
        auto five = [](unsigned c) { return uint8_t((c << 3) | (c >> 2)); };
        return toPixel(rgb(five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31)));
    }
    // 24-bit pixels have no alpha and are made opaque, while the 32-bit case below takes the alpha
    // byte as stored.
    case 24: return kOpaque | Pixel(row[3 * x + 2]) << 16 | Pixel(row[3 * x + 1]) << 8 | row[3 * x];
    default: {
        const uint8_t* p = row + 4 * x;
        return Pixel(p[3]) << 24 | Pixel(p[2]) << 16 | Pixel(p[1]) << 8 | p[0];
    }
    }
}

// The depths below 8 bits change only the pixel's own bits, so the other pixels in the byte
// survive.
void writePacked(const ImageLayout& l, uint8_t* row, int32_t x, Pixel p)
{
    switch (l.bpp) {
    case 1: {
        uint8_t bit = uint8_t(0x80 >> (x & 7));
        if (nearestIndex(l, toColor(p)) & 1)
            row[x >> 3] |= bit;
        else
            row[x >> 3] &= uint8_t(~bit);
        return;
    }
    case 4: {
        uint8_t v = uint8_t(nearestIndex(l, toColor(p)) & 15);
        row[x >> 1] = x & 1 ? uint8_t((row[x >> 1] & 0xF0) | v) : uint8_t((row[x >> 1] & 0x0F) | v << 4);
        return;
    }
    case 8: row[x] = uint8_t(nearestIndex(l, toColor(p))); return;
    case 16: {
        // Keeps the top five bits of each component, which undoes the widening in readPacked: 132
        // gives 16 again.
        unsigned v = ((p >> 19) & 31) << 10 | ((p >> 11) & 31) << 5 | ((p >> 3) & 31);
        row[2 * x] = uint8_t(v);
        row[2 * x + 1] = uint8_t(v >> 8);
        return;
    }
    case 24:
        row[3 * x] = uint8_t(p);
        row[3 * x + 1] = uint8_t(p >> 8);
        row[3 * x + 2] = uint8_t(p >> 16);
        return;
    // Copies the pixel in machine byte order, which is blue, green, red, alpha on a little-endian
    // processor.
    default: std::memcpy(row + 4 * x, &p, 4); return;
    }
}
}  // namespace

Handle createBitmap(int32_t width, int32_t height, int depth, bool alpha)
{
    // A zero width or height is accepted; negative sizes and more than 2^28 pixels are refused.
    if (width < 0 || height < 0 || int64_t(width) * height > (int64_t(1) << 28))
        return 0;
    // Every depth other than 1 is stored as 32 bits.
    auto s = std::make_shared<Surface>(width, height, depth == 1 ? 1 : 32, kBlackPixel);
    s->setHasAlpha(alpha && depth != 1);
    return registerObject(std::make_shared<BitmapObject>(std::move(s)));
}

Handle createCompatibleBitmap(const Dc& dc, int32_t width, int32_t height)
{
    return createBitmap(width, height, dc.bitsPerPixel());
}

Handle bitmapFromSurface(SurfaceRef s)
{
    if (!s)
        return 0;
    return registerObject(std::make_shared<BitmapObject>(std::move(s)));
}

bool bitmapInfo(Handle bmp, BitmapInfo& out)
{
    auto b = lookupAs<BitmapObject>(bmp, ObjBitmap);
    if (!b)
        return false;
    out = BitmapInfo{b->surface->width(), b->surface->height(), b->surface->depth(), b->surface->hasAlpha()};
    return true;
}

SurfaceRef bitmapSurface(Handle bmp)
{
    auto b = lookupAs<BitmapObject>(bmp, ObjBitmap);
    // The caller shares the surface with the bitmap, so pixels written through it change the
    // bitmap.
    return b ? b->surface : nullptr;
}

bool readImage(Handle bmp, const ImageLayout& l, uint8_t* rows)
{
    SurfaceRef s = bitmapSurface(bmp);
    // The layout must fit inside the bitmap here, whereas writeImage clips instead.
    if (!s || !rows || !layoutOk(l) || l.width > s->width() || l.height > s->height())
        return false;
    for (int32_t y = 0; y < l.height; y++) {
        // Casting const away is legitimate because the caller passed rows as writable.
        uint8_t* row = const_cast<uint8_t*>(rowOf(l, rows, y));
        // Clears the padding too, so that the output does not depend on what the buffer held
        // before.
        std::memset(row, 0, l.stride());
        const Pixel* src = s->row(y);
        for (int32_t x = 0; x < l.width; x++) {
            Pixel p = src[x];
            // Without meaningful alpha the surface's top byte may hold anything, so 32-bit output
            // is made opaque.
            if (l.bpp == 32 && !s->hasAlpha())
                p |= kOpaque;
            writePacked(l, row, x, p);
        }
    }
    return true;
}

bool writeImage(Handle bmp, const ImageLayout& l, const uint8_t* rows)
{
    SurfaceRef s = bitmapSurface(bmp);
    if (!s || !rows || !layoutOk(l))
        return false;
    int32_t w = std::min(l.width, s->width()), h = std::min(l.height, s->height());
    for (int32_t y = 0; y < h; y++) {
        const uint8_t* row = rowOf(l, rows, y);
        Pixel* dst = s->row(y);
        for (int32_t x = 0; x < w; x++) {
            Pixel p = readPacked(l, row, x);
            // A 32-bit image keeps its alpha byte even in a bitmap without alpha; other depths
            // become opaque there.
            dst[x] = s->mono() ? toMono(toColor(p)) : (s->hasAlpha() || l.bpp == 32 ? p : p | kOpaque);
        }
    }
    return true;
}

SurfaceRef surfaceFromImage(const ImageLayout& l, const uint8_t* rows, bool asMono)
{
    if (!rows || !layoutOk(l))
        return nullptr;
    // asMono has an effect for 1 bpp only: an 8 bpp image still gives a colour surface.
    auto s = std::make_shared<Surface>(l.width, l.height, asMono && l.bpp == 1 ? 1 : 32);
    s->setHasAlpha(l.bpp == 32);
    for (int32_t y = 0; y < l.height; y++) {
        const uint8_t* row = rowOf(l, rows, y);
        Pixel* dst = s->row(y);
        for (int32_t x = 0; x < l.width; x++) {
            Pixel p = readPacked(l, row, x);
            dst[x] = s->mono() ? toMono(toColor(p)) : p;
        }
    }
    return s;
}

namespace {
// One span of a destination row from one image row: d[i] takes the image's
// pixel sx[i]. The depth is decided once per span, and an indexed image goes
// through its colour table resolved once per draw.
// 24-bit rows with one 4-byte load per pixel (the fourth byte, the next pixel's or padding, is
// masked off), when every read stays inside the image: the columns are monotonic, so the span's
// ends hold its largest column.
bool copySpan24Fast(Pixel* d, const uint8_t* row, const int32_t* sx, int32_t n, size_t readable)
{
    // Taking the low three bytes of the loaded word as blue, green and red holds only in
    // little-endian order.
    if constexpr (std::endian::native != std::endian::little)
        return false;
    // With 12 readable bytes, column 2 is fine (6 + 4 = 10) but column 3 is not (9 + 4 = 13), and
    // the whole span is then declined before anything is written.
    if (n <= 0 || 3 * size_t(std::max(sx[0], sx[n - 1])) + 4 > readable)
        return false;
    for (int32_t i = 0; i < n; i++) {
        uint32_t v;
        std::memcpy(&v, row + 3 * size_t(sx[i]), 4);
        d[i] = kOpaque | (v & 0xFFFFFF);
    }
    return true;
}

#ifdef ZV_SHUFFLE_SPANS
// 24-bit spans four destination pixels at a time: when the four source pixels lie within 16
// bytes of the row (any scale down to about 3 to 4 and every scale up), one 16-byte load and one
// byte shuffle make the four pixels. The plan is made once a draw for the span's columns: per
// group its first source byte and the shuffle, or noGroup where the pixels lie further apart.
struct ShufflePlan {
    // Cannot clash with a real offset: layoutOk limits the width to 2^28, so three times a column
    // stays well below this value.
    static constexpr uint32_t noGroup = 0xFFFFFFFF;
    std::vector<uint32_t> base;
    std::vector<std::array<uint8_t, 16>> mask;
};

bool shuffleAvailable()
{
    // Asked of the processor once and remembered, since the build may target machines without
    // these instructions.
    static const bool yes = __builtin_cpu_supports("ssse3");
    return yes;
}

void makeShufflePlan(const int32_t* sx, int32_t n, ShufflePlan& plan)
{
    // Only whole groups are planned: 10 columns give 2 groups, and copySpan24Shuffle does the last
    // 2 columns singly.
    const size_t groups = size_t(std::max(n, 0)) / 4;
    plan.base.assign(groups, ShufflePlan::noGroup);
    plan.mask.assign(groups, {});
    for (size_t g = 0; g < groups; g++) {
        const int32_t* x = sx + 4 * g;
        int32_t lo = std::min({x[0], x[1], x[2], x[3]}), hi = std::max({x[0], x[1], x[2], x[3]});
        // With columns 4 apart the last pixel takes bytes 12 to 14 of the 16 loaded; 5 apart it
        // would need bytes 15 to 17.
        if (lo < 0 || hi - lo > 4)
            continue;
        std::array<uint8_t, 16>& m = plan.mask[g];
        for (int k = 0; k < 4; k++) {
            // Columns 10, 11, 13 and 14 give offsets 0, 3, 9 and 12 from a base of byte 30.
            uint8_t at = uint8_t(3 * (x[k] - lo));
            m[size_t(4 * k)] = at;
            m[size_t(4 * k + 1)] = uint8_t(at + 1);
            m[size_t(4 * k + 2)] = uint8_t(at + 2);
            m[size_t(4 * k + 3)] = 0x80;  // zero: the alpha byte is set after
        }
        plan.base[g] = uint32_t(3 * lo);
    }
}

// Call only when shuffleAvailable() is true, with a plan made from the same sx and n.
__attribute__((target("ssse3"))) void copySpan24Shuffle(Pixel* d, const uint8_t* row, const int32_t* sx, int32_t n,
                                                         size_t readable, const ShufflePlan& plan)
{
    const __m128i opaque = _mm_set1_epi32(int32_t(kOpaque));
    const size_t groups = plan.base.size();
    for (size_t g = 0; g < groups; g++) {
        const uint32_t b = plan.base[g];
        Pixel* out = d + 4 * g;
        // The load takes 16 bytes even where the four pixels need fewer, so a group near the end
        // of the image falls back to single bytes: base 30 needs 46 readable bytes.
        if (b != ShufflePlan::noGroup && size_t(b) + 16 <= readable) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + b));
            __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(plan.mask[g].data()));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_shuffle_epi8(v, m), opaque));
            continue;
        }
        for (int k = 0; k < 4; k++) {
            const uint8_t* p = row + 3 * size_t(sx[4 * g + size_t(k)]);
            out[k] = kOpaque | Pixel(p[2]) << 16 | Pixel(p[1]) << 8 | p[0];
        }
    }
    // The columns left over after the last whole group.
    for (int32_t i = int32_t(4 * groups); i < n; i++) {
        const uint8_t* p = row + 3 * size_t(sx[i]);
        d[i] = kOpaque | Pixel(p[2]) << 16 | Pixel(p[1]) << 8 | p[0];
    }
}
#endif

// The depth is a template parameter, so the branches below are settled at compile time and not per
// pixel. Depths without a branch of their own go through readPacked, which is how 16 bpp is
// handled with Bpp 0.
template <int Bpp>
void copySpanOf(const ImageLayout& l, const Pixel* table, Pixel* d, const uint8_t* row, const int32_t* sx, int32_t n)
{
    for (int32_t i = 0; i < n; i++) {
        const int32_t x = sx[i];
        if constexpr (Bpp == 1) {
            d[i] = table[(row[x >> 3] >> (7 - (x & 7))) & 1];
        } else if constexpr (Bpp == 4) {
            d[i] = table[(row[x >> 1] >> (x & 1 ? 0 : 4)) & 15];
        } else if constexpr (Bpp == 8) {
            // No range check is needed: copyImageRows supplies all 256 entries.
            d[i] = table[row[x]];
        } else if constexpr (Bpp == 24) {
            const uint8_t* p = row + 3 * size_t(x);
            d[i] = kOpaque | Pixel(p[2]) << 16 | Pixel(p[1]) << 8 | p[0];
        } else if constexpr (Bpp == 32) {
            const uint8_t* p = row + 4 * size_t(x);
            d[i] = Pixel(p[3]) << 24 | Pixel(p[2]) << 16 | Pixel(p[1]) << 8 | p[0];
        } else {
            d[i] = readPacked(l, row, x);
        }
    }
}

// readable: the bytes that may be read from the row's start on (to the end of the image).
void copySpan(const ImageLayout& l, const Pixel* table, Pixel* d, const uint8_t* row, const int32_t* sx, int32_t n,
              size_t readable)
{
    switch (l.bpp) {
    case 1: copySpanOf<1>(l, table, d, row, sx, n); return;
    case 4: copySpanOf<4>(l, table, d, row, sx, n); return;
    case 8: copySpanOf<8>(l, table, d, row, sx, n); return;
    case 24:
        // A declined span has not been touched, so the general copier can do all of it.
        if (!copySpan24Fast(d, row, sx, n, readable))
            copySpanOf<24>(l, table, d, row, sx, n);
        return;
    case 32: copySpanOf<32>(l, table, d, row, sx, n); return;
    default: copySpanOf<0>(l, table, d, row, sx, n); return;
    }
}

// A plain copy into a colour target, nearest pixel, straight from the rows:
// no surface is made from the whole image, only the pixels drawn are read,
// and a destination row that takes the same source row as the one above it
// is copied from that row.
void copyImageRows(Dc::Impl& m, const Axis& ax, const Axis& ay, const ImageLayout& l, const uint8_t* rows)
{
    Rect dr{ax.d0, ay.d0, ax.d1, ay.d1};
    // Source column of each destination column; the columns inside the image
    // form one run because the mapping is monotonic.
    std::vector<int32_t> xs(size_t(dr.width()));
    // Starts as an empty run; if no column falls inside the image, the test for right <= left
    // below skips every clip rectangle.
    int32_t firstIn = dr.right, lastIn = dr.left;  // [firstIn, lastIn) read inside the image
    for (int32_t x = dr.left; x < dr.right; x++) {
        int32_t sx = ax.source(x);
        xs[size_t(x - dr.left)] = sx;
        if (sx >= 0 && sx < l.width) {
            firstIn = std::min(firstIn, x);
            lastIn = std::max(lastIn, x + 1);
        }
    }
    // Entries beyond the image's own colours come out black, so any index read from a row is
    // valid. For deeper images the table stays unused.
    Pixel table[256] = {};
    if (l.bpp <= 8)
        for (size_t i = 0; i < 256; i++)
            table[i] = toPixel(tableColor(l, i));
    for (const Rect& c : m.clip()) {
        Rect a = intersect(c, dr);
        int32_t left = std::max(a.left, firstIn), right = std::min(a.right, lastIn);
        if (right <= left)
            continue;
        // Shifted so that sx[0] belongs to the first column drawn in this clip rectangle.
        const int32_t* sx = xs.data() + (left - dr.left);
#ifdef ZV_SHUFFLE_SPANS
        // Groups are counted from this rectangle's left edge, so each clip rectangle needs its own
        // plan.
        ShufflePlan plan;
        const bool shuffle = l.bpp == 24 && shuffleAvailable();
        if (shuffle)
            makeShufflePlan(sx, right - left, plan);
#endif
        // Reset for every clip rectangle, because the row above may not have been drawn over these
        // columns.
        int32_t prevSource = -1, prevRow = -1;
        for (int32_t yy = a.top; yy < a.bottom; yy++) {
            int32_t sy = ay.source(yy);
            // Destination rows that map outside the image are left as they are.
            if (sy < 0 || sy >= l.height)
                continue;
            Pixel* drow = m.surface->row(yy) + left;
            // When enlarging three times, each source row is decoded once and then copied twice.
            if (sy == prevSource && prevRow == yy - 1)
                std::memcpy(drow, m.surface->row(prevRow) + left, size_t(right - left) * sizeof(Pixel));
            else
            {
                const uint8_t* srow = rowOf(l, rows, sy);
                // Counted in storage order: the top row of a bottom-up image is stored last and
                // has only its own stride left to read.
                const size_t readable = size_t(rows + l.imageSize() - srow);
#ifdef ZV_SHUFFLE_SPANS
                if (shuffle)
                    copySpan24Shuffle(drow, srow, sx, right - left, readable, plan);
                else
#endif
                    copySpan(l, table, drow, srow, sx, right - left, readable);
            }
            prevSource = sy;
            prevRow = yy;
        }
    }
}
}  // namespace

bool stretchImage(Dc& dc, const Rect& dst, const Rect& src, const ImageLayout& l, const uint8_t* rows, Rop3 rop)
{
    if (!rows || !layoutOk(l))
        return false;
    Dc::Impl& m = dc.impl();
    if (rop == kSrcCopy && m.surface && !m.surface->mono()) {
        Axis ax, ay;
        // Only the destination goes through the context's mapping; the source rectangle is already
        // in image pixels.
        Point d0 = m.toSurface(Point{dst.left, dst.top}), d1 = m.toSurface(Point{dst.right, dst.bottom});
        if (!makeAxis(d0.x, d1.x, src.left, src.right, ax) || !makeAxis(d0.y, d1.y, src.top, src.bottom, ay))
            return false;
        copyImageRows(m, ax, ay, l, rows);
        return true;
    }
    SurfaceRef s = surfaceFromImage(l, rows);
    if (!s)
        return false;
    Handle bm = bitmapFromSurface(s);
    // The general way: the image becomes a temporary bitmap in a memory context, so stretchBlt can
    // apply any operation and any target depth.
    auto mem = Dc::memory(&dc);
    mem->selectObject(bm);
    bool ok = dc.stretchBlt(dst.left, dst.top, dst.width(), dst.height(), mem.get(), src.left, src.top, src.width(),
                            src.height(), rop);
    // The context goes first, so the bitmap is no longer selected when it is deleted.
    mem.reset();
    deleteObject(bm);
    return ok;
}

// --- Icons and cursors ---

Handle createIcon(Handle color, Handle mask, Point hotSpot, bool cursor)
{
    SurfaceRef c = bitmapSurface(color), m = bitmapSurface(mask);
    // The mask is required and sets the icon's size; the colour bitmap is optional but must match
    // it.
    if (!m || (c && (c->width() != m->width() || c->height() != m->height())))
        return 0;
    auto icon = std::make_shared<IconObject>();
    // The pixels are copied, so the caller may change or delete its bitmaps afterwards.
    icon->info.mask = std::make_shared<Surface>(*m);
    icon->info.color = c ? std::make_shared<Surface>(*c) : nullptr;
    icon->info.hotSpot = hotSpot;
    icon->info.cursor = cursor;
    return registerObject(icon);
}

bool iconInfo(Handle icon, IconInfo& out)
{
    ObjectRef o = lookupObject(icon);
    if (!o || o->kind != ObjIcon)
        return false;
    // The surfaces are shared with the icon, and the references in out keep them alive even if the
    // icon is deleted.
    out = static_cast<IconObject&>(*o).info;
    return true;
}

bool drawIcon(Dc& dc, int32_t x, int32_t y, Handle icon)
{
    IconInfo info;
    if (!iconInfo(icon, info))
        return false;
    int32_t w = info.mask->width(), h = info.mask->height();
    Handle maskBm = bitmapFromSurface(info.mask);
    Handle colorBm = info.color ? bitmapFromSurface(info.color) : 0;
    auto mem = Dc::memory(&dc);
    // stretchBlt shows the clear pixels of a monochrome source in the text colour and the set ones
    // in the background colour. Black and white make the mask act as plain all-zero and all-one
    // bits, whatever colours the caller had set.
    Color oldText = dc.setTextColor(0), oldBk = dc.setBkColor(rgb(255, 255, 255));
    mem->selectObject(maskBm);
    // This has to come before the colour: it blackens the destination where the mask is black, so
    // that the exclusive-or below leaves the colour itself there. Red over a cleared pixel gives
    // red.
    dc.bitBlt(x, y, w, h, mem.get(), 0, 0, kSrcAnd);
    if (colorBm) {
        mem->selectObject(colorBm);
        dc.bitBlt(x, y, w, h, mem.get(), 0, 0, kSrcInvert);
    }
    dc.setTextColor(oldText);
    dc.setBkColor(oldBk);
    mem.reset();
    deleteObject(maskBm);
    if (colorBm)
        deleteObject(colorBm);
    return true;
}

}  // namespace os
