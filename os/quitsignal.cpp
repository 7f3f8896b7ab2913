// The quit signals as calls on the message loop's thread: see quitsignal.h.
#include "os/quitsignal.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "os/wait.h"

namespace os {

namespace {

struct Watch {
    int fd = -1;
    uint32_t watch = 0;
    sigset_t set;
    std::function<void(int)> fn;
};

Watch& state()
{
    static Watch* w = new Watch;  // read by the watch until the process ends
    return *w;
}

void onSignal(int fd, short)
{
    signalfd_siginfo info;
    while (::read(fd, &info, sizeof info) == ssize_t(sizeof info)) {
        std::function<void(int)> fn = state().fn;
        if (fn)
            fn(int(info.ssi_signo));
    }
}

}  // namespace

bool quitSignalWatch(std::function<void(int signal)> fn)
{
    quitSignalRelease();
    Watch& w = state();
    sigemptyset(&w.set);
    sigaddset(&w.set, SIGTERM);
    sigaddset(&w.set, SIGINT);
    sigaddset(&w.set, SIGHUP);
    if (::pthread_sigmask(SIG_BLOCK, &w.set, nullptr) != 0)
        return false;
    w.fd = ::signalfd(-1, &w.set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (w.fd < 0) {
        ::pthread_sigmask(SIG_UNBLOCK, &w.set, nullptr);
        return false;
    }
    w.fn = std::move(fn);
    w.watch = fdWatch(w.fd, io::read, onSignal);
    return true;
}

void quitSignalRelease()
{
    Watch& w = state();
    if (w.fd < 0)
        return;
    fdUnwatch(w.watch);
    ::close(w.fd);
    w.fd = -1;
    w.watch = 0;
    w.fn = nullptr;
    ::pthread_sigmask(SIG_UNBLOCK, &w.set, nullptr);
}

}  // namespace os
