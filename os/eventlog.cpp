// The event log as an append-only text file: see eventlog.h.
#include "os/eventlog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace os {

namespace {

// Appends records to one text file per source, with the open flag and the path shared by all
// threads under one mutex. eventLogOpen works out the folder, creates it and sets both;
// eventLogWrite then opens the file anew for each record, and fails without touching it while the
// flag is off.
std::mutex logMutex;
bool logOpen = false;
std::string logFile;

std::string stateFolder(const std::string& folder)
{
    const char* xdg = std::getenv("XDG_STATE_HOME");
    // A relative or empty value is passed over in favour of the home folder.
    if (xdg && *xdg == '/')
        return std::string(xdg) + "/" + folder;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/state/" + folder;
}

bool makeFolders(const std::string& path)
{
    // Makes each parent in turn: /a/b gives /a, then /a/b. Starting at 1 skips the root, and a
    // folder that exists already is no failure.
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/')
            if (::mkdir(path.substr(0, i).c_str(), 0700) != 0 && errno != EEXIST)
                return false;
    return true;
}

std::string oneLine(std::string text)
{
    for (char& c : text)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return text;
}

}  // namespace

bool eventLogOpen(const std::string& folder, const std::string& source)
{
    std::lock_guard<std::mutex> g(logMutex);
    std::string dir = stateFolder(folder);
    logOpen = makeFolders(dir);
    // Set even when the folders could not be made, so eventLogPath still tells where the log would
    // have been.
    logFile = dir + "/" + source + ".log";
    return logOpen;
}

void eventLogClose()
{
    std::lock_guard<std::mutex> g(logMutex);
    logOpen = false;
}

bool eventLogIsOpen()
{
    std::lock_guard<std::mutex> g(logMutex);
    return logOpen;
}

std::string eventLogPath()
{
    std::lock_guard<std::mutex> g(logMutex);
    return logFile;
}

bool eventLogWrite(uint16_t type, uint16_t category, uint32_t eventId, const std::vector<std::string>& texts)
{
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::string line = std::string(stamp) + "\t" + std::to_string(type) + "\t" + std::to_string(category) + "\t" +
                       std::to_string(eventId);
    for (const std::string& t : texts)
        line += "\t" + oneLine(t);
    line += "\n";

    // The line is built before locking, so other threads wait only for the file work.
    std::lock_guard<std::mutex> g(logMutex);
    if (!logOpen)
        return false;
    int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // One write for the whole line, appended at the file's end; a short write counts as failure.
    bool ok = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
    ::close(fd);
    return ok;
}

}  // namespace os
