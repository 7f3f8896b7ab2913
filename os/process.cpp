// os/process: posix_spawnp, and a detached thread per child that waits for its end.
#include "os/process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include <thread>

extern char** environ;

namespace os {

bool processStart(const std::string& program, const std::vector<std::string>& args)
{
    if (program.empty())
        return false;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace os
