// Ticks, polling and the beep: see ticks.h.
#include "core/ticks.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include "core/services.h"

namespace {

std::mutex clockMutex;
std::function<uint64_t()> testClock;
std::atomic<bool> testClockSet{false};  // read without the lock: the clock is read on every loop line
std::atomic<bool> breakSeen{false};
std::atomic<uint32_t> lastPoll{0};

uint64_t milliseconds()
{
    if (testClockSet.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> g(clockMutex);
        if (testClock)
            return testClock();
    }
    using namespace std::chrono;
    return uint64_t(duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

uint32_t TIMEticks() { return uint32_t((milliseconds() * 6 + 50) / 100); }

uint32_t TIMEsince(uint32_t start) { return TIMEticks() - start; }

uint32_t TIMEdoubleClickTicks()
{
    const SVCshell& s = SVCshellServices();
    uint32_t ms = s.doubleClickTime ? s.doubleClickTime() : 500;
    return ms * 60 / 1000;
}

void TIMEsetClock(std::function<uint64_t()> ms)
{
    std::lock_guard<std::mutex> g(clockMutex);
    testClock = std::move(ms);
    testClockSet.store(bool(testClock), std::memory_order_release);
}

void SYSsetBreakSeen(bool seen) { breakSeen = seen; }

bool SYSbreakSeen() { return breakSeen; }

bool SYSpollEvents(bool interruptible, int32_t interval, bool noRedraw)
{
    const SVCshell& s = SVCshellServices();
    if (interruptible && breakSeen)
        return s.modalPump ? s.modalPump(true, noRedraw) : true;
    uint32_t now = TIMEticks();
    if (interval < 0 || now - lastPoll.load() <= uint32_t(interval))
        return false;
    lastPoll = now;
    return s.modalPump ? s.modalPump(interruptible, noRedraw) : false;
}

void SYSbeep()
{
    const SVCshell& s = SVCshellServices();
    if (s.beep)
        s.beep();
}
