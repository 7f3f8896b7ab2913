// os/wait: the poll under every blocking message wait.
#include "os/wait.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "os/clock.h"
#include "os/driver.h"
#include "os/wmstate.h"

namespace os {
namespace detail {

void pollThread(ThreadQ* q, int timeoutMs)
{
    // The display catches up before the thread sleeps, and its events wake it.
    std::shared_ptr<DisplayDriver> driver = displayDriver();
    if (driver) {
        driver->sync(q);
        driver->pump();
    }
    std::vector<pollfd> fds;
    std::vector<uint32_t> ids;
    {
        Lock l(st().mu);
        fds.push_back(pollfd{q->wakeFd, POLLIN, 0});
        fds.push_back(pollfd{driver ? driver->fd() : -1, POLLIN, 0});
        for (const FdWatch& w : q->fds)
            if (w.armed) {
                fds.push_back(pollfd{w.fd, w.events, 0});
                ids.push_back(w.id);
            }
    }
    int n;
    while ((n = poll(fds.data(), fds.size(), timeoutMs)) < 0 && errno == EINTR) {}
    if (n <= 0)
        return;
    if (fds[0].revents) {
        uint64_t v;
        while (read(q->wakeFd, &v, sizeof v) > 0) {}
    }
    if (fds[1].revents)
        driver->pump();
    std::vector<std::pair<std::function<void(int, short)>, std::pair<int, short>>> calls;
    {
        State& s = st();
        Lock l(s.mu);
        for (size_t i = 2; i < fds.size(); i++) {
            if (!fds[i].revents)
                continue;
            for (FdWatch& w : q->fds) {
                if (w.id != ids[i - 2] || !w.armed)
                    continue;
                if (w.fn) {
                    calls.push_back({w.fn, {w.fd, fds[i].revents}});
                } else {
                    w.armed = false;
                    postLocked(q, Msg{w.win, w.msg, uintptr_t(w.fd), intptr_t(fds[i].revents), tickCount(), s.cursor});
                }
            }
        }
    }
    for (auto& c : calls)
        c.first(c.second.first, c.second.second);
}

}  // namespace detail

using namespace detail;

namespace {
uint32_t addWatch(FdWatch w)
{
    State& s = st();
    Lock l(s.mu);
    ThreadQ* q = curQ(l);
    w.id = s.nextFdWatch++;
    if (w.id == 0)
        w.id = s.nextFdWatch++;
    q->fds.push_back(std::move(w));
    wake(q);
    return q->fds.back().id;
}

FdWatch* findWatch(uint32_t id, ThreadQ** owner)
{
    for (ThreadQ* q : st().threads)
        for (FdWatch& w : q->fds)
            if (w.id == id) {
                *owner = q;
                return &w;
            }
    return nullptr;
}
}  // namespace

uint32_t fdWatch(int fd, short events, FdCallback fn)
{
    if (fd < 0 || !fn)
        return 0;
    FdWatch w;
    w.fd = fd;
    w.events = events;
    w.fn = std::move(fn);
    return addWatch(std::move(w));
}

uint32_t fdWatchPost(int fd, short events, Win win, uint32_t msgId)
{
    if (fd < 0)
        return 0;
    FdWatch w;
    w.fd = fd;
    w.events = events;
    w.win = win;
    w.msg = msgId;
    return addWatch(std::move(w));
}

bool fdRearm(uint32_t watch, short events)
{
    Lock l(st().mu);
    ThreadQ* q = nullptr;
    FdWatch* w = findWatch(watch, &q);
    if (!w)
        return false;
    if (events)
        w->events = events;
    w->armed = true;
    wake(q);
    return true;
}

bool fdUnwatch(uint32_t watch)
{
    Lock l(st().mu);
    ThreadQ* q = nullptr;
    FdWatch* w = findWatch(watch, &q);
    if (!w)
        return false;
    q->fds.erase(q->fds.begin() + (w - q->fds.data()));
    wake(q);
    return true;
}

}  // namespace os
