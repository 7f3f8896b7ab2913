// os/process: posix_spawnp with a pipe for the output, a detached thread per child not waited for
// that collects its end, and the process list of /proc.
#include "os/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

extern char** environ;

namespace os {

namespace {

// The most a collected output keeps: what a character value holds.
constexpr size_t maxOutput = 100000000;
// How long the wait for output sleeps before it looks whether the program has ended.
constexpr int outputPollMs = 500;

// A started program that is not waited for is still collected when it ends.
void collectLater(pid_t pid)
{
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// The output is taken until the program has ended and the pipe holds nothing more: a program that
// leaves a child behind holding the pipe does not keep the caller waiting.
void collectOutput(pid_t pid, int readEnd, std::string& output)
{
    output.clear();
    char buffer[4096];
    bool ended = false;
    int status = 0;
    for (;;) {
        pollfd ready{readEnd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, ended ? 0 : outputPollMs);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled > 0) {
            ssize_t n = ::read(readEnd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            if (output.size() < maxOutput)
                output.append(buffer, std::min(size_t(n), maxOutput - output.size()));
            continue;
        }
        if (ended || polled < 0)
            break;
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended)
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
}

bool allDigits(const char* s)
{
    return *s && std::all_of(s, s + std::strlen(s), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

bool processStart(const std::vector<std::string>& words, std::string* output)
{
    if (words.empty() || words.front().empty())
        return false;
    std::vector<char*> argv;
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    int pipeEnds[2] = {-1, -1};
    if (output && ::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    }
    // Nothing this process holds open reaches the program.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    const int started = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output)
        ::close(pipeEnds[1]);
    if (started != 0) {
        if (output)
            ::close(pipeEnds[0]);
        return false;
    }
    if (!output) {
        collectLater(pid);
        return true;
    }
    collectOutput(pid, pipeEnds[0], *output);
    ::close(pipeEnds[0]);
    return true;
}

std::vector<processEntry> processList()
{
    std::vector<processEntry> list;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return list;
    while (dirent* e = ::readdir(proc)) {
        if (!allDigits(e->d_name))
            continue;
        const std::string base = std::string("/proc/") + e->d_name;
        processEntry p;
        p.id = std::atoi(e->d_name);
        std::ifstream cmdline(base + "/cmdline", std::ios::binary);
        std::getline(cmdline, p.firstWord, '\0');
        std::ifstream comm(base + "/comm");
        std::getline(comm, p.commandName);
        char exe[4096];
        const ssize_t n = ::readlink((base + "/exe").c_str(), exe, sizeof exe - 1);
        if (n > 0)
            p.executable.assign(exe, size_t(n));
        // A process that ended while the list was read has no names left: it is not listed.
        if (!p.commandName.empty() || !p.firstWord.empty() || !p.executable.empty())
            list.push_back(std::move(p));
    }
    ::closedir(proc);
    return list;
}

}  // namespace os
