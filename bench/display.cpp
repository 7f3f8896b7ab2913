// Full repaints of a 1920 x 1080 window through the X11 display driver (the
// window invalidated, painted, its pixels sent and taken by the X server)
// beside a plain memcpy of the same pixels, the most this path could do, on
// a private Xvfb. Prints repaints per second and the time ratio (driver /
// memcpy) at the end. Without Xvfb it says so and runs nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/common.h"
#include "os/display.h"
#include "os/message.h"
#include "os/tests/xvfb.h"
#include "os/update.h"
#include "os/window.h"
#include "os/x11display.h"

namespace {

constexpr int kW = 1920, kH = 1080;
os::Win g_win = 0;

// Runs the queue dry, then once more so the display sends what was painted.
void runQueue()
{
    os::Msg m;
    while (os::msgPeek(m))
        os::msgDispatch(m);
    os::msgPeek(m, 0, 0, 0, os::peek::keep);
}

void BM_Repaint_x11(benchmark::State& state)
{
    for (auto _ : state) {
        os::winInvalidateRect(g_win, nullptr, false);
        runQueue();
        os::x11RoundTrip();  // the server has the pixels
    }
    state.counters["repaints/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Repaint_memcpy(benchmark::State& state)
{
    os::SurfaceRef s = os::displayWindowSurface(g_win);
    std::vector<os::Pixel> out(size_t(kW) * kH);
    for (auto _ : state) {
        std::memcpy(out.data(), s->data(), out.size() * sizeof(os::Pixel));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["repaints/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Repaint_x11)->Unit(benchmark::kMillisecond)->UseRealTime();  // the server works too
BENCHMARK(BM_Repaint_memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    xtest::PrivateXServer server;
    std::string why;
    if (!server.start(kW, kH, why)) {
        std::printf("no private X server (%s): nothing to measure\n", why.c_str());
        return 0;
    }
    if (!os::x11Open(server.display().c_str(), why)) {
        std::printf("cannot open the X display: %s\n", why.c_str());
        return 1;
    }
    os::ClassInfo c;
    c.name = "BenchFull";
    c.background = 1 + os::sys::window;
    os::classRegister(c);
    os::CreateInfo ci;
    ci.className = "BenchFull";
    ci.style = os::ws::popup | os::ws::visible;
    ci.width = kW;
    ci.height = kH;
    g_win = os::winCreate(ci);
    runQueue();
    bench::keepingReporter rep;
    if (!bench::runBenchmarks(argc, argv, rep))
        return 1;
    bench::printRatios(rep, "driver / memcpy time ratio for a full 1920 x 1080 repaint (1: the physical limit)",
                       {{"Repaint", "BM_Repaint_x11", "BM_Repaint_memcpy"}});
    os::winDestroy(g_win);
    os::displayStop();
    return 0;
}
