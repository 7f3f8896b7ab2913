// os/message: thread queues, posting, sending across threads and retrieval.
#include "os/message.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "os/clock.h"
#include "os/input.h"
#include "os/wmstate.h"

namespace os {
namespace detail {

State& st()
{
    static State* s = new State;  // never freed: threads may outlive static destruction
    return *s;
}

WinRec* rec(Win w)
{
    State& s = st();
    uint32_t slot = w & 0xFFFF, gen = w >> 16;
    if (slot == 0 || slot >= s.slots.size())
        return nullptr;
    WinRec* r = s.slots[slot];
    if (!r || s.gens[slot] != gen || r->destroyed)
        return nullptr;
    return r;
}

WinRec* liveRec(Win w)
{
    WinRec* r = rec(w);
    return r && r->created != 2 ? r : nullptr;
}

void wake(ThreadQ* q)
{
    if (!q || q->wakeFd < 0)
        return;
    uint64_t one = 1;
    ssize_t n = write(q->wakeFd, &one, sizeof one);
    (void)n;
}

void wakeAll()
{
    for (ThreadQ* q : st().threads)
        wake(q);
}

namespace {
void freeTreeSilently(WinRec* r);

struct QueueHolder {
    ThreadQ* q = nullptr;
    ~QueueHolder() { delete q; }
};
thread_local QueueHolder t_queue;
}  // namespace

ThreadQ* curQ(Lock&)
{
    if (t_queue.q)
        return t_queue.q;
    auto* q = new ThreadQ;
    State& s = st();
    q->id = s.nextThreadId++;
    q->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    q->epollFd = epollOpen(q->wakeFd);
    s.threads.push_back(q);
    t_queue.q = q;
    return q;
}

ThreadQ* curQNoLock()
{
    if (t_queue.q)
        return t_queue.q;
    Lock l(st().mu);
    return curQ(l);
}

ThreadQ::~ThreadQ()
{
    State& s = st();
    Lock l(s.mu);
    // Windows die with their thread; nobody can run their procedures any more.
    std::vector<Win> mine;
    for (WinRec* r : s.slots)
        if (r && r->thread == this && !r->destroyed)
            mine.push_back(r->handle);
    for (Win w : mine)
        if (WinRec* r = rec(w))
            freeTreeSilently(r);  // freeing a parent frees its children
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.thread == this; }),
                   s.timers.end());
    for (SendItem* it : inbox) {
        it->done = true;
        it->result = 0;
        wake(it->sender);
    }
    inbox.clear();
    s.threads.erase(std::remove(s.threads.begin(), s.threads.end(), this), s.threads.end());
    if (wakeFd >= 0)
        close(wakeFd);
    wakeFd = -1;
    if (epollFd >= 0)
        close(epollFd);
    epollFd = -1;
}

namespace {
// Frees a window and its children without a message: their thread is gone.
void freeTreeSilently(WinRec* r)
{
    State& s = st();
    while (!r->children.empty())
        freeTreeSilently(r->children.front());
    if (s.focus == r->handle)
        s.focus = 0;
    if (s.active == r->handle)
        s.active = 0;
    if (s.capture == r->handle)
        s.capture = 0;
    if (s.caretOwner == r->handle)
        s.caretOwner = 0;
    freeRec(r);
}
}  // namespace

void postLocked(ThreadQ* q, const Msg& m)
{
    q->posted.push_back(m);
    wake(q);
}

void purgeWindow(WinRec* r)
{
    ThreadQ* q = r->thread;
    if (q) {
        auto& p = q->posted;
        p.erase(std::remove_if(p.begin(), p.end(), [&](const Msg& m) { return m.win == r->handle; }), p.end());
        auto& in = q->input;
        in.erase(std::remove_if(in.begin(), in.end(), [&](const InputMsg& m) { return m.m.win == r->handle; }),
                 in.end());
    }
    dropTimers(r->handle, nullptr);
}

intptr_t callProc(Win w, uint32_t id, uintptr_t wp, intptr_t lp)
{
    WinProc proc = nullptr;
    {
        Lock l(st().mu);
        WinRec* r = rec(w);
        if (!r)
            return 0;
        proc = r->proc;
    }
    return proc ? proc(w, id, wp, lp) : winDefProc(w, id, wp, lp);
}

namespace {

bool inRange(uint32_t id, uint32_t first, uint32_t last)
{
    if (first == 0 && last == 0)
        return true;
    return id >= first && id <= last;
}

bool matches(const Msg& m, Win filter, uint32_t first, uint32_t last)
{
    return (filter == 0 || m.win == filter) && inRange(m.id, first, last);
}

// Runs the oldest message another thread sent us; lock held on entry and exit.
void runOneSent(Lock& l, ThreadQ* q)
{
    SendItem* it = q->inbox.front();
    q->inbox.pop_front();
    Msg m = it->m;
    l.unlock();
    intptr_t res = callProc(m.win, m.id, m.wp, m.lp);
    l.lock();
    it->result = res;
    it->done = true;
    wake(it->sender);
}

void drainWake(ThreadQ* q)
{
    uint64_t v;
    while (read(q->wakeFd, &v, sizeof v) > 0) {}
}

// Blocks until the thread's wake descriptor fires; lock released around the wait.
void waitWake(Lock& l, ThreadQ* q)
{
    l.unlock();
    pollfd p{q->wakeFd, POLLIN, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {}
    drainWake(q);
    l.lock();
}

void noteRetrieved(ThreadQ* q, const Msg& m)
{
    q->lastTime = m.time;
    q->lastPos = m.pt;
}

void applyKey(ThreadQ* q, int vk, bool down)
{
    auto set = [&](int k) {
        if (k <= 0 || k > 255)
            return;
        if (down) {
            if (!(q->keys[k] & 0x80))
                q->keys[k] ^= 0x01;
            q->keys[k] |= 0x80;
        } else {
            q->keys[k] &= uint8_t(~0x80);
        }
    };
    set(vk);
    if (vk >= 0xA0 && vk <= 0xA5)
        set(0x10 + (vk - 0xA0) / 2);  // left/right variants move the plain key too
}

// The modifiers a mouse message was made with become the thread's own.
void applyModifiers(ThreadQ* q, const InputMsg& in)
{
    const bool held[] = {in.shift, in.control, in.alt};
    for (int i = 0; i < 3; ++i) {
        const int generic = 0x10 + i, left = 0xA0 + 2 * i;
        if (bool(q->keys[generic] & 0x80) == held[i])
            continue;
        if (held[i]) {
            applyKey(q, left, true);
        } else {
            applyKey(q, generic, false);
            applyKey(q, left, false);
            applyKey(q, left + 1, false);
        }
    }
}

// One look at the queue. Lock held on entry and exit; released while running sends.
// Answers 1 for a message, 0 for nothing, 2 for the quit message.
int lookOnce(Lock& l, ThreadQ* q, Msg& out, Win filter, uint32_t first, uint32_t last, bool remove)
{
    for (;;) {
        if (!q->inbox.empty()) {
            runOneSent(l, q);
            continue;
        }
        for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
            if (!matches(*it, filter, first, last))
                continue;
            out = *it;
            if (remove)
                q->posted.erase(it);
            noteRetrieved(q, out);
            return 1;
        }
        if (q->quit && q->posted.empty() && inRange(msg::quit, first, last)) {
            out = Msg{};
            out.id = msg::quit;
            out.wp = uintptr_t(intptr_t(q->quitCode));
            out.time = tickCount();
            out.pt = st().cursor;
            if (remove)
                q->quit = false;
            return 2;
        }
        for (auto it = q->input.begin(); it != q->input.end(); ++it) {
            if (!matches(it->m, filter, first, last))
                continue;
            out = it->m;
            if (remove) {
                applyKey(q, it->vk, it->down);
                if (it->modsKnown)
                    applyModifiers(q, *it);
                if (it->vk) {
                    q->typedValid = it->typed;
                    q->typedMsg = it->m;
                    q->typedChar = it->ch;
                }
                q->input.erase(it);
            }
            noteRetrieved(q, out);
            return 1;
        }
        if (pumpRawOne(l, q))
            continue;
        if (inRange(msg::paint, first, last)) {
            if (WinRec* r = findPaint(q, filter)) {
                if (r->update.empty() && !r->internalPaint) {
                    // Only the frame wants painting: that needs no paint message.
                    Win w = r->handle;
                    r->ncPaint = false;
                    l.unlock();
                    msgSend(w, msg::ncPaint, 1, 0);
                    l.lock();
                    continue;
                }
                out = Msg{r->handle, msg::paint, 0, 0, tickCount(), st().cursor};
                noteRetrieved(q, out);
                return 1;
            }
        }
        if (inRange(msg::timer, first, last) && timerDue(q, filter, remove, out)) {
            noteRetrieved(q, out);
            return 1;
        }
        return 0;
    }
}

bool filterOk(ThreadQ* q, Win filter)
{
    if (filter == 0)
        return true;
    WinRec* r = rec(filter);
    return r && r->thread == q;
}

int64_t waitFor(ThreadQ* q)
{
    if (clockIsTest())
        return -1;  // the test clock wakes us when it moves
    return nextTimerWait(q);
}

}  // namespace
}  // namespace detail

using namespace detail;

bool msgPost(Win win, uint32_t id, uintptr_t wp, intptr_t lp)
{
    State& s = st();
    Lock l(s.mu);
    ThreadQ* q;
    if (win == 0) {
        q = curQ(l);
    } else {
        WinRec* r = liveRec(win);
        if (!r || !r->thread)
            return false;
        q = r->thread;
    }
    postLocked(q, Msg{win, id, wp, lp, tickCount(), s.cursor});
    return true;
}

bool msgPostThread(uint32_t threadId, uint32_t id, uintptr_t wp, intptr_t lp)
{
    State& s = st();
    Lock l(s.mu);
    for (ThreadQ* q : s.threads)
        if (q->id == threadId) {
            postLocked(q, Msg{0, id, wp, lp, tickCount(), s.cursor});
            return true;
        }
    return false;
}

intptr_t msgSend(Win win, uint32_t id, uintptr_t wp, intptr_t lp)
{
    State& s = st();
    Lock l(s.mu);
    ThreadQ* me = curQ(l);
    WinRec* r = rec(win);
    if (!r || !r->thread)
        return 0;
    if (r->thread == me) {
        l.unlock();
        return callProc(win, id, wp, lp);
    }
    SendItem item;
    item.m = Msg{win, id, wp, lp, tickCount(), s.cursor};
    item.sender = me;
    r->thread->inbox.push_back(&item);
    wake(r->thread);
    while (!item.done) {
        if (!me->inbox.empty()) {
            runOneSent(l, me);
            continue;
        }
        waitWake(l, me);
    }
    // Posts that arrived while we waited still need the waiting loop to look again.
    if (!me->posted.empty() || !me->inbox.empty())
        wake(me);
    return item.result;
}

bool msgPeek(Msg& m, Win filter, uint32_t first, uint32_t last, uint32_t flags)
{
    ThreadQ* q = curQNoLock();
    pollThread(q, 0);
    Lock l(st().mu);
    if (!filterOk(q, filter))
        return false;
    return lookOnce(l, q, m, filter, first, last, flags & peek::remove) != 0;
}

int msgGet(Msg& m, Win filter, uint32_t first, uint32_t last)
{
    ThreadQ* q = curQNoLock();
    for (;;) {
        pollThread(q, 0);
        int64_t wait;
        {
            Lock l(st().mu);
            if (!filterOk(q, filter))
                return -1;
            int got = lookOnce(l, q, m, filter, first, last, true);
            if (got == 1)
                return m.id == msg::quit ? 0 : 1;
            if (got == 2)
                return 0;
            wait = waitFor(q);
        }
        pollThread(q, int(std::min<int64_t>(wait, 1 << 30)));
    }
}

bool msgWait(int32_t timeoutMs)
{
    ThreadQ* q = curQNoLock();
    uint64_t end = timeoutMs < 0 ? 0 : clockMs() + uint64_t(timeoutMs);
    for (;;) {
        pollThread(q, 0);
        int64_t wait;
        {
            Lock l(st().mu);
            Msg m;
            if (lookOnce(l, q, m, 0, 0, 0, false))
                return true;
            wait = waitFor(q);
        }
        if (timeoutMs >= 0) {
            uint64_t now = clockMs();
            if (now >= end)
                return false;
            int64_t left = int64_t(end - now);
            if (!clockIsTest() && (wait < 0 || wait > left))
                wait = left;
        }
        pollThread(q, int(std::min<int64_t>(wait, 1 << 30)));
    }
}

intptr_t msgDispatch(const Msg& m)
{
    if (m.win == 0)
        return 0;
    {
        Lock l(st().mu);
        WinRec* r = rec(m.win);
        if (!r || r->thread != curQ(l))
            return 0;
    }
    return callProc(m.win, m.id, m.wp, m.lp);
}

// The character a key types on a plain US keyboard; 0 when none.
uint32_t keyChar(int vk, bool shift, bool ctrl, bool caps)
{
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl)
            return uint32_t(vk - 'A' + 1);
        return (shift != caps) ? uint32_t(vk) : uint32_t(vk - 'A' + 'a');
    }
    if (ctrl) {
        switch (vk) {
        case vk::oem4: return 27;
        case vk::oem5: return 28;
        case vk::oem6: return 29;
        case vk::enter: return 10;
        case vk::back: return 127;
        case vk::space: return ' ';
        default: return 0;
        }
    }
    if (vk >= '0' && vk <= '9')
        return shift ? uint32_t(")!@#$%^&*("[vk - '0']) : uint32_t(vk);
    if (vk >= 0x60 && vk <= 0x69)
        return uint32_t('0' + vk - 0x60);
    struct Pair {
        int vk;
        char plain, shifted;
    };
    static const Pair table[] = {
        {0x20, ' ', ' '},  {0x0D, 13, 13},   {0x08, 8, 8},      {0x09, 9, 9},     {0x1B, 27, 27},   {0x6A, '*', '*'},
        {0x6B, '+', '+'},  {0x6D, '-', '-'}, {0x6E, '.', '.'},  {0x6F, '/', '/'}, {0xBA, ';', ':'}, {0xBB, '=', '+'},
        {0xBC, ',', '<'},  {0xBD, '-', '_'}, {0xBE, '.', '>'},  {0xBF, '/', '?'}, {0xC0, '`', '~'}, {0xDB, '[', '{'},
        {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'},
    };
    for (const Pair& p : table)
        if (p.vk == vk)
            return uint8_t(shift ? p.shifted : p.plain);
    return 0;
}

bool msgTranslate(const Msg& m)
{
    if (m.id != msg::keyDown && m.id != msg::sysKeyDown)
        return false;
    State& s = st();
    Lock l(s.mu);
    ThreadQ* q = curQ(l);
    uint32_t ch;
    const Msg& t = q->typedMsg;
    if (q->typedValid && t.win == m.win && t.id == m.id && t.wp == m.wp && t.lp == m.lp && t.time == m.time) {
        ch = q->typedChar;  // the keyboard's own layout said what this press types
    } else {
        bool shift = q->keys[0x10] & 0x80, ctrl = q->keys[0x11] & 0x80, alt = q->keys[0x12] & 0x80;
        bool caps = q->keys[0x14] & 0x01;
        if (ctrl && alt)
            return false;
        ch = keyChar(int(m.wp), shift, ctrl, caps);
    }
    if (ch == 0)
        return false;
    uint32_t id = m.id == msg::sysKeyDown ? msg::sysChar : msg::character;
    postLocked(q, Msg{m.win, id, ch, m.lp, m.time, m.pt});
    return true;
}

void msgPostQuit(int32_t code)
{
    Lock l(st().mu);
    ThreadQ* q = curQ(l);
    q->quit = true;
    q->quitCode = code;
    wake(q);
}

uint32_t msgRegister(const char* name)
{
    if (!name || !*name)
        return 0;
    State& s = st();
    Lock l(s.mu);
    auto same = [&](const std::string& a) {
        std::string b(name);
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); i++)
            if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
                return false;
        return true;
    };
    for (size_t i = 0; i < s.registered.size(); i++)
        if (same(s.registered[i]))
            return uint32_t(msg::registeredFirst + i);
    if (msg::registeredFirst + s.registered.size() > msg::registeredLast)
        return 0;
    s.registered.emplace_back(name);
    return uint32_t(msg::registeredFirst + s.registered.size() - 1);
}

uint32_t msgThreadId() { return curQNoLock()->id; }

uint32_t msgTime() { return curQNoLock()->lastTime; }

Point msgPos() { return curQNoLock()->lastPos; }

}  // namespace os
