// A private X server for the X11 driver's tests and benchmark: Xvfb on the
// first free display number (it picks the number and tells it through a
// pipe), stopped when the object goes, and killed by the system when the
// process that started it dies, so a test that crashes leaves no server
// behind. Nothing here waits longer than a few seconds.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "os/clock.h"
#include "os/display.h"

namespace xtest {

// The path of a program found on PATH; empty when there is none.
inline std::string findProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        size_t colon = dirs.find(':', start);
        if (colon == std::string::npos)
            colon = dirs.size();
        std::string file = dirs.substr(start, colon - start) + "/" + name;
        if (colon > start && access(file.c_str(), X_OK) == 0)
            return file;
        start = colon + 1;
    }
    return {};
}

class PrivateXServer {
public:
    PrivateXServer() = default;
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;
    ~PrivateXServer() { stop(); }

    // Starts Xvfb with one screen of width x height at 24 bits (and the
    // options in extra); false, with the reason in why, when it is not
    // installed or does not come up.
    bool start(int width, int height, std::string& why, std::vector<std::string> extra = {})
    {
        std::string xvfb = findProgram("Xvfb");
        if (xvfb.empty()) {
            why = "Xvfb is not installed (Debian package xvfb)";
            return false;
        }
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            why = "no pipe";
            return false;
        }
        int childFd = fds[1] == 3 ? 4 : 3;  // dup2 onto another number clears close-on-exec
        std::string fdArg = std::to_string(childFd);
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::vector<std::string> args = {xvfb,   "-displayfd", fdArg, "-screen", "0",
                                         screen, "-nolisten",  "tcp", "-noreset"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
        pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // Only system calls from here to exec: the parent may have threads.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(127);
            dup2(quiet, 1);
            dup2(quiet, 2);
            dup2(fds[1], childFd);
            execv(xvfb.c_str(), argv.data());
            _exit(127);
        }
        close(quiet);
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            pid_ = -1;
            why = "Xvfb did not start";
            return false;
        }
        std::string number;
        uint64_t end = os::clockMs() + 10000;
        while (number.empty() || number.back() != '\n') {
            uint64_t now = os::clockMs();
            pollfd p{fds[0], POLLIN, 0};
            char buf[16];
            ssize_t n = 0;
            if (now >= end || poll(&p, 1, int(end - now)) <= 0 || (n = read(fds[0], buf, sizeof buf)) <= 0)
                break;
            number.append(buf, size_t(n));
        }
        close(fds[0]);
        if (number.empty() || number.back() != '\n') {
            stop();
            why = "Xvfb did not come up";
            return false;
        }
        number.pop_back();
        display_ = ":" + number;
        return true;
    }

    const std::string& display() const { return display_; }

    // Ends the server at once (as a crash would for its clients).
    void kill()
    {
        if (pid_ > 0)
            ::kill(pid_, SIGKILL);
        stop();
    }

    void stop()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        int status;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        display_.clear();
    }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A private X server for the tests of one suite: started before the first, null (with the
// reason) when none can start here; stopped after the last, with the display let go.
inline PrivateXServer* startSuiteServer(std::string& why, int width = 1024, int height = 768)
{
    auto* server = new PrivateXServer;
    if (!server->start(width, height, why)) {
        delete server;
        return nullptr;
    }
    return server;
}

inline void stopSuiteServer(PrivateXServer*& server)
{
    os::displayStop();
    delete server;
    server = nullptr;
}

}  // namespace xtest
