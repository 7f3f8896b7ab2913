// The event log: see eventlog.h.
#include "core/eventlog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string_view>

#include "core/strings.h"
#include "core/textcatalog.h"

namespace {

std::mutex logMutex;
bool sourceOpen = false;
std::string logFile;

std::string stateFolder()
{
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (xdg && *xdg == '/')
        return std::string(xdg) + "/zarvo";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/state/zarvo";
}

bool makeFolders(const std::string& path)
{
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/')
            if (::mkdir(path.substr(0, i).c_str(), 0700) != 0 && errno != EEXIST)
                return false;
    return true;
}

std::string textField(const strxxx* s)
{
    if (!s)
        return {};
    str255 copy(*s);
    copy.convertCharset(STRtagOs);
    std::string bytes(reinterpret_cast<const char*>(copy.chars()), size_t(copy.length()));
    for (char& c : bytes)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return TXTosToUtf8(bytes);
}

}  // namespace

std::string EVLOGpath()
{
    return stateFolder() + "/events.log";
}

bool EVLOGopen()
{
    std::lock_guard<std::mutex> g(logMutex);
    std::string folder = stateFolder();
    sourceOpen = makeFolders(folder);
    logFile = folder + "/events.log";
    return sourceOpen;
}

void EVLOGclose()
{
    std::lock_guard<std::mutex> g(logMutex);
    sourceOpen = false;
}

bool EVLOGisOpen()
{
    std::lock_guard<std::mutex> g(logMutex);
    return sourceOpen;
}

int EVLOGreport(uint16_t type, uint16_t category, uint32_t eventId, const strxxx* t1, const strxxx* t2,
                const strxxx* t3, const strxxx* t4)
{
    const strxxx* texts[4] = {t1, t2, t3, t4};
    int count = 4;
    while (count > 0 && !texts[count - 1])
        --count;
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::string line = std::string(stamp) + "\t" + std::to_string(type) + "\t" + std::to_string(category) + "\t" +
                       std::to_string(eventId);
    for (int i = 0; i < count; ++i)
        line += "\t" + textField(texts[i]);
    line += "\n";

    std::lock_guard<std::mutex> g(logMutex);
    if (!sourceOpen)
        return 0;
    int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    bool ok = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
    ::close(fd);
    return ok ? 1 : 0;
}
