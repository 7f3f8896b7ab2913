// os/timer: the timer list, read by the message queues.
#include "os/timer.h"

#include <algorithm>

#include "os/clock.h"
#include "os/wmstate.h"

namespace os {
namespace detail {

// Scans the whole list for q's overdue timer with the earliest due time; on a tie the entry
// further up the list wins. It takes no lock itself, while timerSet and timerKill change the list
// under s.mu, so the caller must hold it.
bool timerDue(ThreadQ* q, Win filter, bool remove, Msg& out)
{
    State& s = st();
    uint64_t now = clockMs();
    Timer* best = nullptr;
    for (Timer& t : s.timers) {
        if (t.thread != q || t.due > now)
            continue;
        if (filter && t.win != filter)
            continue;
        if (!best || t.due < best->due)
            best = &t;
    }
    if (!best)
        return false;
    out = Msg{best->win, msg::timer, best->id, 0, uint32_t(now), s.cursor};
    // The next due time counts from now, not from the missed one: period 100, due at 1000, looked
    // at in 1350 gives 1450. Without remove the timer stays due and the next look finds it again.
    if (remove)
        best->due = now + best->period;
    return true;
}

// Answers -1 when q has no timer at all, and 0 when one is already due.
int64_t nextTimerWait(ThreadQ* q)
{
    int64_t best = -1;
    uint64_t now = clockMs();
    for (const Timer& t : st().timers) {
        if (t.thread != q)
            continue;
        // Both times are unsigned, so an overdue timer must be caught before the subtraction
        // wraps.
        int64_t w = t.due > now ? int64_t(t.due - now) : 0;
        if (best < 0 || w < best)
            best = w;
    }
    return best;
}

void dropTimers(Win w, ThreadQ* q)
{
    auto& v = st().timers;
    v.erase(
        std::remove_if(v.begin(), v.end(), [&](const Timer& t) { return (w && t.win == w) || (q && t.thread == q); }),
        v.end());
}

}  // namespace detail

using namespace detail;

uintptr_t timerSet(Win win, uintptr_t id, uint32_t periodMs)
{
    State& s = st();
    Lock l(s.mu);
    ThreadQ* q;
    if (win) {
        WinRec* r = liveRec(win);
        if (!r || id == 0)
            return 0;
        q = r->thread;
    } else {
        q = curQ(l);
        bool taken;
        // The passed id is ignored here. The counter may wrap, so 0 and ids still held by another
        // window-less timer are skipped.
        do {
            id = ++s.nextThreadTimer;
            taken = std::any_of(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return !t.win && t.id == id; });
        } while (taken || id == 0);
    }
    uint32_t period = std::max<uint32_t>(periodMs, 1);
    uint64_t due = clockMs() + period;
    for (Timer& t : s.timers)
        if (t.win == win && t.id == id && (win || t.thread == q)) {
            t.period = period;
            t.due = due;
            wake(q);
            return id;
        }
    s.timers.push_back(Timer{win, id, period, due, q});
    wake(q);
    return id;
}

bool timerKill(Win win, uintptr_t id)
{
    State& s = st();
    Lock l(s.mu);
    ThreadQ* q = win ? nullptr : curQ(l);
    auto& v = s.timers;
    // A window's timer can be stopped from any thread, a window-less one just by its own thread.
    auto it = std::find_if(v.begin(), v.end(),
                           [&](const Timer& t) { return t.win == win && t.id == id && (win || t.thread == q); });
    if (it == v.end())
        return false;
    v.erase(it);
    return true;
}

}  // namespace os
