// Drawing speed of os/ beside cairo on an image surface, in one run: fill
// 10,000 rectangles, draw 10,000 lines, fill 1,000 ellipses (some far larger
// than the surface), measure and draw 10,000 short texts into an 800 x 600
// memory surface. Prints the time ratios (os / cairo) at
// the end; below 1 means os/ is faster.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include "bench/common.h"
#include "os/bitmap.h"
#include "os/dc.h"
#include "os/font.h"

namespace {
// The count of rectangles, lines and texts per iteration; the ellipses use kEllipses instead.
constexpr int kW = 800, kH = 600, kCount = 10000;

// A fixed pseudo-random sequence, the same for both libraries.
struct Lcg {
    // Starting from a fixed seed makes each new Lcg repeat the same numbers from the first call
    // on.
    uint32_t s = 12345;
    int next(int n)
    {
        // Unsigned arithmetic wraps modulo 2^32, so overflow here is well defined.
        s = s * 1103515245u + 12345u;
        // Drops the low 8 bits, which repeat with short periods in a generator of this kind. n
        // must be above 0; the result lies in 0 to n - 1. The first next(800) sets s to
        // 3554416254, shifts it to 13884438 and returns 438.
        return int((s >> 8) % uint32_t(n));
    }
};

struct OsTarget {
    os::Handle bitmap = os::createBitmap(kW, kH, 32);
    std::unique_ptr<os::Dc> dc = os::Dc::memory();
    OsTarget() { dc->selectObject(bitmap); }
    ~OsTarget()
    {
        // Member destructors run after this body, so without the reset the context would still
        // exist, with the bitmap selected, when the bitmap is deleted.
        dc.reset();
        os::deleteObject(bitmap);
    }
};

struct CairoTarget {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
    cairo_t* cr = cairo_create(surface);
    CairoTarget() { cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE); }
    ~CairoTarget()
    {
        // The context holds its own reference to the surface, so the pixels go only when both
        // references are released.
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

void BM_FillRects_os(benchmark::State& state)
{
    OsTarget t;
    os::Handle brushes[8];
    // Made outside the timed loop. The largest step, 7 * 30 = 210, still fits a uint8_t.
    for (int i = 0; i < 8; i++)
        brushes[i] = os::createSolidBrush(os::rgb(uint8_t(i * 30), 100, uint8_t(255 - i * 30)));
    for (auto _ : state) {
        // Restarted in each iteration, so every iteration draws the same rectangles.
        Lcg r;
        for (int i = 0; i < kCount; i++) {
            int x = r.next(kW), y = r.next(kH), w = 1 + r.next(80), h = 1 + r.next(60);
            t.dc->fillRect(os::Rect{x, y, x + w, y + h}, brushes[i & 7]);
        }
    }
    for (os::Handle b : brushes)
        os::deleteObject(b);
}

void BM_FillRects_cairo(benchmark::State& state)
{
    CairoTarget t;
    for (auto _ : state) {
        Lcg r;
        for (int i = 0; i < kCount; i++) {
            // Must draw x, y, w and h in the same order as BM_FillRects_os, or the two sides would
            // fill different rectangles.
            int x = r.next(kW), y = r.next(kH), w = 1 + r.next(80), h = 1 + r.next(60);
            // The colour of brushes[i & 7], as fractions: i = 9 gives 30, 100 and 225 over 255.
            cairo_set_source_rgb(t.cr, (i & 7) * 30 / 255.0, 100 / 255.0, (255 - (i & 7) * 30) / 255.0);
            cairo_rectangle(t.cr, x, y, w, h);
            cairo_fill(t.cr);
        }
    }
}

void BM_Lines_os(benchmark::State& state)
{
    OsTarget t;
    os::Handle pen = os::createPen(os::PenSolid, 1, os::rgb(0, 0, 0));
    t.dc->selectObject(pen);
    for (auto _ : state) {
        Lcg r;
        for (int i = 0; i < kCount; i++) {
            t.dc->moveTo(r.next(kW), r.next(kH));
            t.dc->lineTo(r.next(kW), r.next(kH));
        }
    }
    // Takes the pen out of the context before it is deleted.
    t.dc->selectObject(os::stockObject(os::StockBlackPen));
    os::deleteObject(pen);
}

void BM_Lines_cairo(benchmark::State& state)
{
    CairoTarget t;
    cairo_set_line_width(t.cr, 1.0);
    cairo_set_source_rgb(t.cr, 0, 0, 0);
    for (auto _ : state) {
        Lcg r;
        for (int i = 0; i < kCount; i++) {
            // Whole coordinates in cairo lie on pixel corners; the half moves the ends to pixel
            // centres. A horizontal line at y = 20 is then centred on 20.5 and covers just the row
            // from 20 to 21.
            double x0 = r.next(kW) + 0.5, y0 = r.next(kH) + 0.5, x1 = r.next(kW) + 0.5, y1 = r.next(kH) + 0.5;
            cairo_move_to(t.cr, x0, y0);
            cairo_line_to(t.cr, x1, y1);
            cairo_stroke(t.cr);
        }
    }
}

// Ellipses from small to far larger than the surface (up to 40,000 pixels
// across): the work should follow the pixels drawn, not the ellipse's size.
constexpr int kEllipses = 1000;

os::Rect ellipseBox(Lcg& r)
{
    int cx = r.next(kW), cy = r.next(kH);
    // Each radius is chosen on its own: one time in four from 1 to 20000, otherwise from 1 to 100.
    // The 1 keeps the box from being empty, which would give cairo_scale a zero factor in
    // BM_Ellipses_cairo.
    int rx = 1 + (r.next(4) == 0 ? r.next(20000) : r.next(100)),
        ry = 1 + (r.next(4) == 0 ? r.next(20000) : r.next(100));
    return os::Rect{cx - rx, cy - ry, cx + rx, cy + ry};
}

void BM_Ellipses_os(benchmark::State& state)
{
    OsTarget t;
    os::Handle brush = os::createSolidBrush(os::rgb(0, 90, 200));
    t.dc->selectObject(brush);
    // Without an outline only the interior is drawn, as with cairo_fill on the other side.
    t.dc->selectObject(os::stockObject(os::StockNullPen));
    for (auto _ : state) {
        Lcg r;
        for (int i = 0; i < kEllipses; i++)
            t.dc->ellipse(ellipseBox(r));
    }
    t.dc->selectObject(os::stockObject(os::StockWhiteBrush));
    os::deleteObject(brush);
}

void BM_Ellipses_cairo(benchmark::State& state)
{
    CairoTarget t;
    cairo_set_source_rgb(t.cr, 0, 90 / 255.0, 200 / 255.0);
    for (auto _ : state) {
        Lcg r;
        for (int i = 0; i < kEllipses; i++) {
            os::Rect b = ellipseBox(r);
            cairo_save(t.cr);
            // Maps the unit circle onto the box: left 338 and right 538 give centre 438 and scale
            // 100.
            cairo_translate(t.cr, (b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0);
            cairo_scale(t.cr, b.width() / 2.0, b.height() / 2.0);
            cairo_arc(t.cr, 0, 0, 1, 0, 6.283185307179586);
            // The path is not part of the saved state, so the ellipse survives the restore while
            // the scaling is undone for the next one.
            cairo_restore(t.cr);
            cairo_fill(t.cr);
        }
    }
}

// Must keep eight entries, as both text benchmarks index it with i & 7.
const char* kTexts[] = {"Name", "Amount", "Customer 12", "Total:", "Invoice 2024", "OK", "Cancel", "Order date"};

void BM_Text_os(benchmark::State& state)
{
    OsTarget t;
    os::FontSpec spec;
    spec.face = "Arial";
    spec.height = -13;
    os::Handle font = os::createFont(spec);
    t.dc->selectObject(font);
    t.dc->setBkMode(os::BkTransparent);
    // Converted ahead of the loop, so the timing covers measuring and drawing only.
    std::u32string texts[8];
    for (int i = 0; i < 8; i++)
        texts[i] = os::textFrom1252(kTexts[i]);
    int64_t width = 0;
    for (auto _ : state) {
        Lcg r;
        for (int i = 0; i < kCount; i++) {
            const std::u32string& s = texts[i & 7];
            width += t.dc->textExtent(s).cx;
            t.dc->textOut(r.next(kW - 60), r.next(kH - 20), s);
        }
    }
    // Uses the sum, so the compiler cannot discard the measuring as unused.
    benchmark::DoNotOptimize(width);
    t.dc->selectObject(os::stockObject(os::StockSystemFont));
    os::deleteObject(font);
}

void BM_Text_cairo(benchmark::State& state)
{
    CairoTarget t;
    cairo_set_antialias(t.cr, CAIRO_ANTIALIAS_GRAY);
    cairo_select_font_face(t.cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(t.cr, 13.0);
    cairo_set_source_rgb(t.cr, 0, 0, 0);
    double width = 0;
    for (auto _ : state) {
        Lcg r;
        for (int i = 0; i < kCount; i++) {
            const char* s = kTexts[i & 7];
            cairo_text_extents_t e;
            cairo_text_extents(t.cr, s, &e);
            // The advance is the distance to the next text's origin, not the width of the inked
            // pixels.
            width += e.x_advance;
            // cairo places text by its baseline, so 12 is added to the drawn y: y = 0 puts the
            // baseline at 12.
            cairo_move_to(t.cr, r.next(kW - 60), r.next(kH - 20) + 12);
            cairo_show_text(t.cr, s);
        }
    }
    benchmark::DoNotOptimize(width);
}

// BENCHMARK registers under the function's name, and main looks the results up by these names, so
// a rename must be made in both places.
BENCHMARK(BM_FillRects_os)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillRects_cairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lines_os)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lines_cairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ellipses_os)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ellipses_cairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Text_os)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Text_cairo)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    bench::keepingReporter rep;
    if (!bench::runBenchmarks(argc, argv, rep))
        return 1;
    // Each row gives a label, then the os benchmark, then the cairo one; 2 ms against 4 ms is a
    // ratio of 0.5.
    bench::printRatios(rep, "os / cairo time ratio (below 1: os faster)",
                       {{"FillRects", "BM_FillRects_os", "BM_FillRects_cairo"},
                        {"Lines", "BM_Lines_os", "BM_Lines_cairo"},
                        {"Ellipses", "BM_Ellipses_os", "BM_Ellipses_cairo"},
                        {"Text", "BM_Text_os", "BM_Text_cairo"}});
    return 0;
}
