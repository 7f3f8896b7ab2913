// os/text: measuring and drawing text in a device context's current font.
// Glyphs are blended in the text colour by their coverage (on a monochrome
// target a pixel is painted when it is at least half covered); the raster
// mode does not apply to text.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "os/dc_impl.h"
#include "os/font_impl.h"
#include "os/scan.h"
#include "os/textorder.h"

namespace os {

namespace {
int32_t scaleLen(int32_t v, int32_t num, int32_t den)
{
    if (num == den)
        return v;
    double r = double(v) * num / den;
    return int32_t(std::lround(std::fabs(r))) * (v < 0 ? -1 : 1);
}

// A font realised for a context: its size in device pixels and the face lock.
struct Realised {
    std::shared_ptr<FontObject> font;
    SizedFace* size = nullptr;
    std::unique_lock<std::mutex> lock;
    int32_t em = 16;
};

void realise(const Dc::Impl& m, Realised& r)
{
    r.font = m.st.font;
    if (!r.font)
        r.font = lookupAs<FontObject>(stockObject(StockSystemFont), ObjFont);
    if (!r.font)
        return;
    const FontSpec& spec = r.font->spec;
    int32_t hd = scaleLen(spec.height, m.st.vpExt.cy, m.st.winExt.cy);
    if ((m.st.vpExt.cy < 0) != (m.st.winExt.cy < 0))
        hd = -hd;  // a flipped axis keeps the height's meaning
    r.em = emPixels(*r.font, hd);
    int32_t angle = spec.escapement % 3600;
    if (angle < 0)
        angle += 3600;
    int32_t emWidth = r.em;
    if (spec.width > 0) {
        SizedFace* natural = sizeFont(*r.font, r.em, r.em, 0, r.lock);
        int32_t wd = std::abs(scaleLen(spec.width, m.st.vpExt.cx, m.st.winExt.cx));
        if (natural && natural->aveCharWidth > 0)
            emWidth = std::max(1, int32_t(std::lround(double(r.em) * wd / natural->aveCharWidth)));
    }
    r.size = sizeFont(*r.font, r.em, emWidth, angle, r.lock);
}

int32_t logicalX(const Dc::Impl& m, int32_t v) { return std::abs(scaleLen(v, m.st.winExt.cx, m.st.vpExt.cx)); }
int32_t logicalY(const Dc::Impl& m, int32_t v) { return std::abs(scaleLen(v, m.st.winExt.cy, m.st.vpExt.cy)); }

// Device advances of each character, with the context's extra spacing.
std::vector<int32_t> advancesOf(const Dc::Impl& m, SizedFace* s, std::u32string_view text, const int32_t* given)
{
    std::vector<int32_t> out(text.size(), 0);
    int32_t extra = scaleLen(m.st.charExtra, m.st.vpExt.cx, m.st.winExt.cx);
    if ((m.st.vpExt.cx < 0) != (m.st.winExt.cx < 0))
        extra = -extra;
    for (size_t i = 0; i < text.size(); i++) {
        if (given)
            out[i] = std::abs(scaleLen(given[i], m.st.vpExt.cx, m.st.winExt.cx));
        else
            out[i] = (s ? advanceOf(*s, text[i]) : 0) + extra;
    }
    return out;
}

Pixel blend(Pixel d, Pixel c, unsigned cov)
{
    if (cov >= 255)
        return c;
    unsigned inv = 255 - cov;
    auto ch = [&](int shift) {
        unsigned v = (((c >> shift) & 255) * cov + ((d >> shift) & 255) * inv + 127) / 255;
        return Pixel(v) << shift;
    };
    return kOpaque | ch(16) | ch(8) | ch(0);
}

// The rectangle of a call: filled with the background colour when asked, and
// answered (in surface coordinates) when the text is to be clipped to it.
std::optional<Rect> prepareRect(Dc::Impl& m, unsigned options, const Rect* rect)
{
    if (!rect || !(options & (TextClipped | TextOpaque)))
        return std::nullopt;
    Rect rs = m.toSurfaceRect(*rect);
    if (options & TextOpaque)
        m.fillRectS(rs, m.solidPaint(m.st.bkColor), R2CopyPen);
    if (options & TextClipped)
        return rs;
    return std::nullopt;
}

// Where a run of text lies on the surface: the device advances of its
// characters and their sum, the font's ascent and descent, the direction
// along the baseline (dx, dy) and downwards across it (nx, ny), and the start
// of the baseline (ox, oy) once the text is aligned to its reference point.
struct TextLayout {
    std::vector<int32_t> adv;
    int64_t total = 0;
    int32_t ascent = 0, descent = 0;
    double dx = 1, dy = 0, nx = 0, ny = 1;
    double ox = 0, oy = 0;
};

TextLayout layoutText(const Dc::Impl& m, const Realised& r, Point ps, std::u32string_view text, const int32_t* advances)
{
    const SizedFace* s = r.size;
    TextLayout L;
    L.adv = advancesOf(m, r.size, text, advances);
    for (int32_t a : L.adv)
        L.total += a;
    L.ascent = s ? s->ascent : r.em * 4 / 5;
    L.descent = s ? s->descent : r.em / 5;
    if (s && s->angle != 0) {
        double angle = s->angle * M_PI / 1800.0;
        L.dx = std::cos(angle);
        L.dy = -std::sin(angle);
        L.nx = -L.dy;
        L.ny = L.dx;
    }
    unsigned h = m.st.textAlign & AlignCenter, v = m.st.textAlign & AlignBaseline;
    double along = h == AlignCenter ? -double(L.total) / 2 : h == AlignRight ? -double(L.total) : 0.0;
    double across = v == AlignBaseline ? 0.0 : v == AlignBottom ? -double(L.descent) : double(L.ascent);
    L.ox = ps.x + along * L.dx + across * L.nx;
    L.oy = ps.y + along * L.dy + across * L.ny;
    return L;
}

// Paints a laid-out run within the context's clip and the call's rectangle.
struct TextPainter {
    Dc::Impl& m;
    TextLayout layout;
    std::optional<Rect> clipRect;

    template <class Fn>
    void span(int32_t y, int32_t x0, int32_t x1, Fn&& fn)
    {
        if (clipRect) {
            if (y < clipRect->top || y >= clipRect->bottom)
                return;
            x0 = std::max(x0, clipRect->left);
            x1 = std::min(x1, clipRect->right);
        }
        m.clippedSpan(y, x0, x1, fn);
    }

    // A band along the baseline from offset a0 to a1 across it, over the text's length.
    void band(double a0, double a1, Pixel p)
    {
        const TextLayout& L = layout;
        PointF q[4] = {{L.ox + a0 * L.nx, L.oy + a0 * L.ny},
                       {L.ox + L.total * L.dx + a0 * L.nx, L.oy + L.total * L.dy + a0 * L.ny},
                       {L.ox + L.total * L.dx + a1 * L.nx, L.oy + L.total * L.dy + a1 * L.ny},
                       {L.ox + a1 * L.nx, L.oy + a1 * L.ny}};
        scanPolygon(q, 4, false, m.clipBox(), [&](int32_t y, int32_t x0, int32_t x1) {
            span(y, x0, x1, [&](int32_t a, int32_t b) {
                Pixel* row = m.surface->row(y);
                std::fill(row + a, row + b, p);
            });
        });
    }

    // Each glyph blended in colour tc by its coverage, at its pen position.
    void glyphs(SizedFace& s, std::u32string_view text, Pixel tc)
    {
        const TextLayout& L = layout;
        const bool mono = m.surface->mono();
        double pen = 0;
        for (size_t i = 0; i < text.size(); i++) {
            const GlyphBitmap* g = glyphOf(s, text[i]);
            int32_t gx = int32_t(std::lround(L.ox + pen * L.dx)) + g->left;
            int32_t gy = int32_t(std::lround(L.oy + pen * L.dy)) - g->top;
            pen += L.adv[i];
            for (int32_t row = 0; row < g->rows; row++) {
                const uint8_t* cov = g->cover.data() + size_t(row) * size_t(g->width);
                int32_t y = gy + row;
                span(y, gx, gx + g->width, [&](int32_t a, int32_t b) {
                    Pixel* d = m.surface->row(y);
                    for (int32_t x = a; x < b; x++) {
                        unsigned c = cov[x - gx];
                        if (c == 0)
                            continue;
                        if (mono)
                            d[x] = c >= 128 ? tc : d[x];
                        else
                            d[x] = blend(d[x], tc, c);
                    }
                });
            }
        }
    }
};

// With the current position as reference, the text moves it along its baseline.
void moveCurrentPosition(Dc::Impl& m, Point ref, const TextLayout& L)
{
    unsigned h = m.st.textAlign & AlignCenter;
    double move = h == AlignCenter ? 0.0 : h == AlignRight ? -double(L.total) : double(L.total);
    Point dp = m.toDevice(ref);
    m.st.curPos =
        m.toLogical(Point{dp.x + int32_t(std::lround(move * L.dx)), dp.y + int32_t(std::lround(move * L.dy))});
}
enum class Direction { rtl, ltr, neutral };

Direction directionOf(char32_t c)
{
    if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
        (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF))
        return Direction::rtl;
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return Direction::ltr;
    if (c < 0xC0 || (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) || c == 0xD7 || c == 0xF7)
        return Direction::neutral;
    return Direction::ltr;
}

char32_t mirrored(char32_t c)
{
    switch (c) {
    case '(': return ')';
    case ')': return '(';
    case '[': return ']';
    case ']': return '[';
    case '{': return '}';
    case '}': return '{';
    case '<': return '>';
    case '>': return '<';
    case 0xAB: return 0xBB;
    case 0xBB: return 0xAB;
    default: return c;
    }
}
}  // namespace

namespace {
// The positions of the run's characters in the order they stand on the line, and whether each
// reads left to right.
std::vector<size_t> visualIndices(std::u32string_view text, std::vector<bool>& ltr)
{
    const size_t n = text.size();
    // A character belongs to a left-to-right stretch when it is left-to-right itself, or a space
    // or mark between two left-to-right characters; everything else reads right to left.
    ltr.assign(n, false);
    for (size_t i = 0; i < n; i++)
        ltr[i] = directionOf(text[i]) == Direction::ltr;
    for (size_t i = 0; i < n;) {
        if (directionOf(text[i]) != Direction::neutral) {
            i++;
            continue;
        }
        size_t j = i;
        while (j < n && directionOf(text[j]) == Direction::neutral)
            j++;
        bool inside = i > 0 && j < n && ltr[i - 1] && ltr[j];
        for (size_t k = i; k < j; k++)
            ltr[k] = inside;
        i = j;
    }
    std::vector<size_t> order;
    order.reserve(n);
    for (size_t end = n; end > 0;) {
        size_t start = end - 1;
        if (!ltr[start]) {
            order.push_back(start);
            end = start;
            continue;
        }
        while (start > 0 && ltr[start - 1])
            start--;
        for (size_t k = start; k < end; k++)
            order.push_back(k);
        end = start;
    }
    return order;
}
}  // namespace

std::u32string visualOrderRtl(std::u32string_view text)
{
    std::vector<bool> ltr;
    std::u32string out;
    for (size_t i : visualIndices(text, ltr))
        out += ltr[i] ? text[i] : mirrored(text[i]);
    return out;
}

bool Dc::textOut(int32_t x, int32_t y, std::u32string_view text) { return extTextOut(x, y, 0, nullptr, text); }

bool Dc::extTextOut(int32_t x, int32_t y, unsigned options, const Rect* rect, std::u32string_view text,
                    const int32_t* advances)
{
    Impl& m = *impl_;
    if (m.st.textAlign & AlignRtlReading) {
        // Drawn in the order it stands on the line, each character keeping its own advance.
        std::vector<bool> ltr;
        std::vector<size_t> order = visualIndices(text, ltr);
        std::u32string visual;
        std::vector<int32_t> moved;
        for (size_t i : order) {
            visual += ltr[i] ? text[i] : mirrored(text[i]);
            if (advances)
                moved.push_back(advances[i]);
        }
        unsigned align = m.st.textAlign;
        m.st.textAlign &= ~unsigned(AlignRtlReading);
        bool ok = extTextOut(x, y, options, rect, visual, advances ? moved.data() : nullptr);
        m.st.textAlign = align;
        return ok;
    }
    Realised r;
    realise(m, r);
    SizedFace* s = r.size;
    const bool updateCp = m.st.textAlign & AlignUpdateCp;
    Point ref = updateCp ? m.st.curPos : Point{x, y};
    Point ps = m.toSurface(ref);
    std::optional<Rect> clipRect = prepareRect(m, options, rect);
    TextPainter paint{m, layoutText(m, r, ps, text, advances), clipRect};
    const TextLayout& L = paint.layout;

    if (m.st.bkMode == BkOpaque && L.total > 0)
        paint.band(-L.ascent, L.descent, m.colorPixel(m.st.bkColor));
    const Pixel tc = m.colorPixel(m.st.textColor);
    if (s)
        paint.glyphs(*s, text, tc);
    if (s && L.total > 0) {
        const FontSpec& spec = r.font->spec;
        if (spec.underline)
            paint.band(s->underlinePos, s->underlinePos + s->underlineThickness, tc);
        if (spec.strikeOut)
            paint.band(-s->strikePos, -s->strikePos + s->underlineThickness, tc);
    }
    if (updateCp)
        moveCurrentPosition(m, ref, L);
    return true;
}

Size Dc::textExtent(std::u32string_view text) const
{
    Impl& m = *impl_;
    Realised r;
    realise(m, r);
    std::vector<int32_t> adv = advancesOf(m, r.size, text, nullptr);
    int64_t total = 0;
    for (int32_t a : adv)
        total += a;
    int32_t height = r.size ? r.size->ascent + r.size->descent : r.em;
    return Size{logicalX(m, int32_t(total)), logicalY(m, height)};
}

void Dc::textPrefixWidths(std::u32string_view text, std::vector<int32_t>& widths) const
{
    Impl& m = *impl_;
    Realised r;
    realise(m, r);
    std::vector<int32_t> adv = advancesOf(m, r.size, text, nullptr);
    widths.resize(text.size());
    int64_t total = 0;
    for (size_t i = 0; i < adv.size(); i++) {
        total += adv[i];
        widths[i] = logicalX(m, int32_t(total));
    }
}

bool Dc::textMetrics(TextMetrics& out) const
{
    Impl& m = *impl_;
    Realised r;
    realise(m, r);
    if (!r.font)
        return false;
    out = TextMetrics{};
    const FontObject& f = *r.font;
    if (SizedFace* s = r.size) {
        out.ascent = logicalY(m, s->ascent);
        out.descent = logicalY(m, s->descent);
        out.height = logicalY(m, s->ascent + s->descent);
        out.internalLeading = logicalY(m, s->internalLeading);
        out.externalLeading = logicalY(m, s->externalLeading);
        out.aveCharWidth = logicalX(m, s->aveCharWidth);
        out.maxCharWidth = logicalX(m, s->maxCharWidth);
    } else {  // no face file: plausible numbers so layouts still work
        out.ascent = logicalY(m, r.em * 4 / 5);
        out.descent = logicalY(m, r.em / 5);
        out.height = out.ascent + out.descent;
    }
    out.weight = f.bold ? WeightBold : WeightNormal;
    out.italic = f.spec.italic;
    out.underlined = f.spec.underline;
    out.struckOut = f.spec.strikeOut;
    out.pitchAndFamily = uint8_t(f.family | 0x06 | (f.fixedPitch ? 0 : 1));
    out.charset = f.spec.charset;
    return true;
}

}  // namespace os
