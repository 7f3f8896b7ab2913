// os/clock: monotonic milliseconds, or a test clock stepped by tests.
#include "os/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "os/wmstate.h"

namespace os {

namespace {
std::atomic<bool> g_test{false};
std::atomic<uint64_t> g_testNow{0};

uint64_t realMs()
{
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return uint64_t(duration_cast<milliseconds>(steady_clock::now() - start).count()) + 1000;
}
}  // namespace

uint64_t clockMs() { return g_test.load() ? g_testNow.load() : realMs(); }

uint32_t tickCount() { return uint32_t(clockMs()); }

void clockUseTest(bool on, uint64_t startMs)
{
    if (on)
        g_testNow.store(startMs);
    g_test.store(on);
    detail::Lock l(detail::st().mu);
    detail::wakeAll();
}

bool clockIsTest() { return g_test.load(); }

void clockAdvance(uint64_t ms)
{
    if (!g_test.load())
        return;
    g_testNow.fetch_add(ms);
    detail::Lock l(detail::st().mu);
    detail::wakeAll();
}

void delay(uint32_t ms)
{
    if (g_test.load()) {
        clockAdvance(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace os
