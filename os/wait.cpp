// os/wait: the epoll wait under every blocking message wait.
#include "os/wait.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>

#include "os/clock.h"
#include "os/driver.h"
#include "os/wmstate.h"

namespace os {
namespace detail {

namespace {
// Keys of the epoll set: watch ids are 32-bit and never 0.
constexpr uint64_t wakeKey = 0;
constexpr uint64_t displayKey = uint64_t(1) << 32;

// A message watch reports once and rests until re-armed: the kernel disarms it itself.
uint32_t epollEvents(const FdWatch& w)
{
    return uint32_t(uint16_t(w.events)) | (w.fn ? 0u : uint32_t(EPOLLONESHOT));
}

bool epollPut(int epfd, int op, int fd, uint32_t events, uint64_t key)
{
    epoll_event ev{};
    ev.events = events;
    ev.data.u64 = key;
    return epoll_ctl(epfd, op, fd, &ev) == 0;
}

// Adds a watch to its thread's set. A descriptor the set already holds (watched twice, or a
// closed one's registration kept alive by a duplicate) now reports to the newer watch.
bool epollAdd(ThreadQ* q, const FdWatch& w)
{
    if (epollPut(q->epollFd, EPOLL_CTL_ADD, w.fd, epollEvents(w), w.id))
        return true;
    return errno == EEXIST && epollPut(q->epollFd, EPOLL_CTL_MOD, w.fd, epollEvents(w), w.id);
}

void syncDisplay(ThreadQ* q, int displayFd)
{
    if (displayFd == q->epollDisplayFd)
        return;
    if (q->epollDisplayFd >= 0)
        epoll_ctl(q->epollFd, EPOLL_CTL_DEL, q->epollDisplayFd, nullptr);
    q->epollDisplayFd = -1;
    if (displayFd >= 0 && epollPut(q->epollFd, EPOLL_CTL_ADD, displayFd, EPOLLIN, displayKey))
        q->epollDisplayFd = displayFd;
}

FdWatch* watchOf(ThreadQ* q, uint64_t key)
{
    for (FdWatch& w : q->fds)
        if (w.id == key)
            return &w;
    return nullptr;
}
}  // namespace

int epollOpen(int wakeFd)
{
    int epfd = epoll_create1(EPOLL_CLOEXEC);
    if (epfd >= 0 && wakeFd >= 0)
        epollPut(epfd, EPOLL_CTL_ADD, wakeFd, EPOLLIN, wakeKey);
    return epfd;
}

void pollThread(ThreadQ* q, int timeoutMs)
{
    // The display catches up before the thread sleeps, and its events wake it.
    std::shared_ptr<DisplayDriver> driver = displayDriver();
    if (driver) {
        driver->sync(q);
        driver->pump();
    }
    syncDisplay(q, driver ? driver->fd() : -1);  // only this thread touches its set's display entry
    // One call asks the kernel for what is ready, however many descriptors are watched.
    epoll_event ready[64];
    int n;
    while ((n = epoll_wait(q->epollFd, ready, 64, timeoutMs)) < 0 && errno == EINTR) {}
    if (n <= 0)
        return;
    std::vector<std::pair<std::function<void(int, short)>, std::pair<int, short>>> calls;
    bool pumpDisplay = false;
    {
        State& s = st();
        Lock l(s.mu);
        for (int i = 0; i < n; i++) {
            const uint64_t key = ready[i].data.u64;
            const short revents = short(ready[i].events & 0xffff);
            if (key == wakeKey) {
                uint64_t v;
                while (read(q->wakeFd, &v, sizeof v) > 0) {}
                continue;
            }
            if (key == displayKey) {
                pumpDisplay = true;
                continue;
            }
            FdWatch* w = watchOf(q, key);
            if (!w || !w->armed)
                continue;  // unwatched since, or already reported and not re-armed
            if (w->fn) {
                calls.push_back({w->fn, {w->fd, revents}});
            } else {
                w->armed = false;
                postLocked(q, Msg{w->win, w->msg, uintptr_t(w->fd), intptr_t(revents), tickCount(), s.cursor});
            }
        }
    }
    if (pumpDisplay && driver)
        driver->pump();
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
    if (!epollAdd(q, w))
        return 0;  // not a descriptor epoll can watch
    q->fds.push_back(std::move(w));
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
    if (!epollPut(q->epollFd, EPOLL_CTL_MOD, w->fd, epollEvents(*w), w->id))
        epollAdd(q, *w);  // the descriptor left the set (closed and opened again)
    return true;
}

bool fdUnwatch(uint32_t watch)
{
    Lock l(st().mu);
    ThreadQ* q = nullptr;
    FdWatch* w = findWatch(watch, &q);
    if (!w)
        return false;
    const int fd = w->fd;
    q->fds.erase(q->fds.begin() + (w - q->fds.data()));
    // Another watch of the same descriptor takes its registration back.
    FdWatch* other = nullptr;
    for (FdWatch& o : q->fds)
        if (o.fd == fd)
            other = &o;
    if (other)
        epollPut(q->epollFd, EPOLL_CTL_MOD, fd, epollEvents(*other), other->id);
    else
        epoll_ctl(q->epollFd, EPOLL_CTL_DEL, fd, nullptr);
    return true;
}

}  // namespace os
