// Picture drawing beside cairo, in one run: a 1024 x 768 picture drawn
// scaled into 800 x 600 and into 2048 x 1536 by the drawing layer (a pixmap
// stretched into a memory context) and by cairo (an image surface painted
// through a scaling pattern with the nearest-pixel filter, which is the
// filter the drawing layer's stretch uses). Also a colour picture's rows
// packed and unpacked, which has no peer and is shown on its own. Prints the
// time ratios (zarvo / cairo) as "ratio NAME VALUE".
#include <cairo.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/common.h"
#include "os/bitmap.h"
#include "os/dc.h"
#include "platform/colpix.h"
#include "platform/gdi.h"
#include "platform/gdipixmap.h"
#include "platform/sharedpict.h"

namespace {

constexpr int32_t kW = 1024, kH = 768;

uint8_t sample(int32_t x, int32_t y, int c) { return uint8_t((x * (c + 1) + y * (3 - c)) ^ (x >> 3)); }

struct Picture {
    HPIXMAP pix = nullptr;
    Picture()
    {
        pix = GDIcreateHPIXMAP(kW, kH, 24, 0);
        uint8_t* top = GDIlockHPIXMAP(pix);
        size_t stride = size_t(GDIdibStride(kW, 24));
        for (int32_t y = 0; y < kH; y++)
            for (int32_t x = 0; x < kW; x++)
                for (int c = 0; c < 3; c++)
                    (top - ptrdiff_t(y) * ptrdiff_t(stride))[3 * x + c] = sample(x, y, c);
    }
    ~Picture() { GDIdeleteHPIXMAP(pix); }
};

void drawScaled(benchmark::State& state, int32_t w, int32_t h)
{
    GDI_init(nullptr, nullptr, 0, nullptr);
    {
        Picture p;
        os::Handle target = os::createBitmap(w, h, 32);
        auto dc = os::Dc::memory();
        dc->selectObject(target);
        qrect dst{0, 0, w - 1, h - 1};
        for (auto _ : state)
            GDIdrawHPIXMAP(dc.get(), p.pix, nullptr, &dst, 1);
        dc.reset();
        os::deleteObject(target);
    }
    GDI_term();
}

void cairoScaled(benchmark::State& state, int32_t w, int32_t h)
{
    cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
    unsigned char* data = cairo_image_surface_get_data(src);
    int stride = cairo_image_surface_get_stride(src);
    for (int32_t y = 0; y < kH; y++)
        for (int32_t x = 0; x < kW; x++) {
            uint32_t px = uint32_t(sample(x, y, 2)) << 16 | uint32_t(sample(x, y, 1)) << 8 | sample(x, y, 0);
            std::memcpy(data + size_t(y) * size_t(stride) + 4 * size_t(x), &px, 4);
        }
    cairo_surface_mark_dirty(src);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(target);
    for (auto _ : state) {
        cairo_save(cr);
        cairo_scale(cr, double(w) / kW, double(h) / kH);
        cairo_set_source_surface(cr, src, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_flush(target);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(target);
    cairo_surface_destroy(src);
}

void BM_Down_zarvo(benchmark::State& state) { drawScaled(state, 800, 600); }
void BM_Down_cairo(benchmark::State& state) { cairoScaled(state, 800, 600); }
void BM_Up_zarvo(benchmark::State& state) { drawScaled(state, 2048, 1536); }
void BM_Up_cairo(benchmark::State& state) { cairoScaled(state, 2048, 1536); }

// An 8-bit colour picture of a drawn screen (long runs, some detail) packed and unpacked.
void BM_PackUnpack_zarvo(benchmark::State& state)
{
    HPIXMAP pix = GDIcreateHPIXMAP(kW, kH, 8, 1);
    uint8_t* top = GDIlockHPIXMAP(pix);
    size_t stride = size_t(GDIdibStride(kW, 8));
    for (int32_t y = 0; y < kH; y++)
        for (int32_t x = 0; x < kW; x++)
            (top - ptrdiff_t(y) * ptrdiff_t(stride))[x] = uint8_t((x / 64 + y / 48) % 5 == 0 ? x * 7 + y : 15);
    handle pict;
    GDIpixmapToColorShared(pix, pict, 0);
    GDIdeleteHPIXMAP(pix);
    COLPIXunpack(pict);
    for (auto _ : state) {
        COLPIXpack(pict);
        COLPIXunpack(pict);
    }
}

void turns(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Repetitions(3); }

BENCHMARK(BM_Down_zarvo)->Apply(turns);
BENCHMARK(BM_Down_cairo)->Apply(turns);
BENCHMARK(BM_Up_zarvo)->Apply(turns);
BENCHMARK(BM_Up_cairo)->Apply(turns);
BENCHMARK(BM_PackUnpack_zarvo)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    bench::keepingReporter rep;
    if (!bench::runBenchmarks(argc, argv, rep))
        return 1;
    bench::printRatios(rep, "zarvo / cairo time ratio (below 1: zarvo faster)",
                       {{"scaled down to 800 x 600", "BM_Down_zarvo", "BM_Down_cairo", "picture_scale_down"},
                        {"scaled up to 2048 x 1536", "BM_Up_zarvo", "BM_Up_cairo", "picture_scale_up"}});
    return 0;
}
