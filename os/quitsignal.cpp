// The quit signals as calls on the message loop's thread: see quitsignal.h.
//
// The handler does only what is safe in a handler: it stores the signal number, restores the
// default actions and writes one byte to a pipe that the message wait watches. errno is kept.
#include "os/quitsignal.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "os/wait.h"

namespace os {

namespace {

constexpr int quitSignals[] = {SIGTERM, SIGINT, SIGHUP};

struct Watch {
    int pipe[2] = {-1, -1};
    uint32_t watch = 0;
    std::function<void(int)> fn;
};

Watch& state()
{
    static Watch* w = new Watch;  // read by the watch until the process ends
    return *w;
}

// Written by the handler, read by the wait and by quitSignalTaken.
std::atomic<int> writeEnd{-1};
std::atomic<int> untaken{0};

void defaultActions()
{
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int s : quitSignals)
        ::sigaction(s, &dfl, nullptr);
}

void onQuitSignal(int signal)
{
    int saved = errno;
    defaultActions();
    untaken.store(signal);
    int fd = writeEnd.load();
    if (fd >= 0) {
        char byte = char(signal);
        [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
    }
    errno = saved;
}

void onWake(int fd, short)
{
    char bytes[16];
    ssize_t n = ::read(fd, bytes, sizeof bytes);
    if (n <= 0)
        return;
    // The signal stays untaken for work that starts before the quit it asks for is under way
    // (a method that begins to run just after the wait saw the signal must still stop); the quit
    // takes it when it begins (quitSignalTaken).
    int signal = untaken.load();
    std::function<void(int)> fn = state().fn;
    if (fn)
        fn(signal ? signal : int(uint8_t(bytes[0])));
}

void closePipe(Watch& w)
{
    writeEnd.store(-1);
    for (int& fd : w.pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

}  // namespace

bool quitSignalWatch(std::function<void(int signal)> fn)
{
    quitSignalRelease();
    Watch& w = state();
    if (::pipe2(w.pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        w.pipe[0] = w.pipe[1] = -1;
        return false;
    }
    w.fn = std::move(fn);
    w.watch = fdWatch(w.pipe[0], io::read, onWake);
    untaken.store(0);
    writeEnd.store(w.pipe[1]);
    struct sigaction act {};
    act.sa_handler = onQuitSignal;
    sigemptyset(&act.sa_mask);
    for (int s : quitSignals)
        sigaddset(&act.sa_mask, s);
    act.sa_flags = SA_RESTART;
    for (int s : quitSignals)
        if (::sigaction(s, &act, nullptr) != 0) {
            quitSignalRelease();
            return false;
        }
    return true;
}

void quitSignalRelease()
{
    Watch& w = state();
    if (w.pipe[0] < 0)
        return;
    defaultActions();
    fdUnwatch(w.watch);
    w.watch = 0;
    closePipe(w);
    w.fn = nullptr;
}

bool quitSignalTaken() { return untaken.load(std::memory_order_relaxed) != 0 && untaken.exchange(0) != 0; }

}  // namespace os
