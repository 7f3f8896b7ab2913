// The hand-over channel between two starts of the program: see instance.h.
#include "os/instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "os/wait.h"

namespace os {

namespace {

constexpr size_t maxName = 4096;
constexpr size_t headerSize = 4 + 1 + 4 + 2;
constexpr size_t maxConnections = 8;

struct Listener {
    int fd = -1;
    uint32_t watch = 0;
    std::string path;
    InstanceHandler handler;
    struct Connection {
        uint32_t watch = 0;
        std::string bytes;
    };
    std::map<int, Connection> connections;
};

Listener& listener()
{
    static Listener* l = new Listener;  // used from watches until the process ends
    return *l;
}

// The socket's name for a key: a hash of it (keys are longer than a socket name may be).
std::string socketName(const std::string& key)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : key)
        h = (h ^ c) * 1099511628211ull;
    char name[32];
    std::snprintf(name, sizeof name, "si-%016llx", static_cast<unsigned long long>(h));
    return name;
}

bool addressOf(const std::string& path, sockaddr_un& a)
{
    std::memset(&a, 0, sizeof a);
    a.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof a.sun_path)
        return false;
    std::memcpy(a.sun_path, path.data(), path.size());
    return true;
}

// The address of a key's socket, and its path. A folder too deep for a socket's name (a runtime
// folder far down a tree) is reached through a descriptor of it: dirFd holds that descriptor
// then, for the caller to close once the socket is bound or connected, else -1.
bool addressFor(const std::string& key, sockaddr_un& a, std::string& path, int& dirFd)
{
    dirFd = -1;
    const std::string folder = instanceFolder();
    if (folder.empty())
        return false;
    const std::string name = socketName(key);
    path = folder + "/" + name;
    if (path.size() < sizeof a.sun_path)
        return addressOf(path, a);
    dirFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    return addressOf("/proc/self/fd/" + std::to_string(dirFd) + "/" + name, a);
}

void closeDir(int& dirFd)
{
    if (dirFd >= 0)
        ::close(dirFd);
    dirFd = -1;
}

bool peerIsUs(int fd)
{
    ucred cred{};
    socklen_t n = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &n) == 0 && cred.uid == ::geteuid();
}

uint32_t readU32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}

void closeConnection(int fd)
{
    Listener& l = listener();
    auto it = l.connections.find(fd);
    if (it == l.connections.end())
        return;
    fdUnwatch(it->second.watch);
    l.connections.erase(it);
    ::close(fd);
}

// Reads what the peer sent; answers and closes once a whole frame is there.
void onConnection(int fd, short ready)
{
    Listener& l = listener();
    auto it = l.connections.find(fd);
    if (it == l.connections.end())
        return;
    std::string& b = it->second.bytes;
    char buffer[1024];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0)
        b.append(buffer, size_t(n));
    else if (n == 0 || (errno != EAGAIN && errno != EINTR) || (ready & (io::error | io::hangup)))
        return closeConnection(fd);
    if (b.size() >= 4 && std::memcmp(b.data(), "ZVSI", 4) != 0)
        return closeConnection(fd);
    if (b.size() >= 5 && b[4] != 1)
        return closeConnection(fd);
    if (b.size() < headerSize)
        return;
    size_t length = size_t(uint8_t(b[9])) << 8 | uint8_t(b[10]);
    if (length > maxName || b.size() > headerSize + length)
        return closeConnection(fd);
    if (b.size() < headerSize + length)
        return;
    InstanceRequest request{readU32(b, 5), b.substr(headerSize, length)};
    InstanceHandler handler = l.handler;
    int answer = handler ? handler(request) : handover::notMine;
    uint8_t byte = uint8_t(answer);
    (void)::send(fd, &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    closeConnection(fd);
}

void onListen(int fd, short)
{
    Listener& l = listener();
    int c = ::accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (c < 0)
        return;
    if (!peerIsUs(c) || l.connections.size() >= maxConnections) {
        ::close(c);
        return;
    }
    l.connections[c].watch = fdWatch(c, io::read, onConnection);
}

// Waits for fd to become ready for events until the deadline (real time, whatever clock the
// window system runs on: the peer is another process).
bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, left.count() > 0 ? int(left.count()) : 0);
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0 && (p.revents & events);
    }
}

}  // namespace

std::string instanceFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder =
        runtime && *runtime == '/' ? std::string(runtime) + "/zarvo" : "/tmp/zarvo-" + std::to_string(::geteuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return folder;
}

bool instanceListen(const std::string& key, InstanceHandler handler)
{
    instanceStopListening();
    std::string path;
    sockaddr_un a;
    int dir = -1;
    if (!addressFor(key, a, path, dir)) {
        closeDir(dir);
        return false;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        closeDir(dir);
        return false;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        // A socket left by a process that ended refuses connections: it may go.
        int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool alive = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        const int why = errno;
        if (probe >= 0)
            ::close(probe);
        if (alive || why != ECONNREFUSED || ::unlink(path.c_str()) != 0 ||
            ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            closeDir(dir);
            ::close(fd);
            return false;
        }
    }
    closeDir(dir);
    if (::listen(fd, 8) != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    Listener& l = listener();
    l.fd = fd;
    l.path = path;
    l.handler = std::move(handler);
    l.watch = fdWatch(fd, io::read, onListen);
    return true;
}

void instanceStopListening()
{
    Listener& l = listener();
    while (!l.connections.empty())
        closeConnection(l.connections.begin()->first);
    if (l.fd < 0)
        return;
    fdUnwatch(l.watch);
    ::close(l.fd);
    ::unlink(l.path.c_str());
    l.fd = -1;
    l.watch = 0;
    l.handler = nullptr;
}

bool instanceIsListening() { return listener().fd >= 0; }

int instanceSend(const std::string& key, const InstanceRequest& request, int timeoutMs)
{
    sockaddr_un a;
    std::string path;
    int dir = -1;
    if (request.file.size() > maxName || !addressFor(key, a, path, dir)) {
        closeDir(dir);
        return -1;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        closeDir(dir);
        return -1;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int answer = -1;
    // A full backlog refuses at once (EAGAIN) rather than blocking: try again until the deadline.
    bool connected = false;
    while (!(connected = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) &&
           (errno == EAGAIN || errno == EINTR) && std::chrono::steady_clock::now() < deadline)
        ::usleep(10000);
    closeDir(dir);
    if (connected && peerIsUs(fd)) {
        std::string frame = "ZVSI";
        frame += char(1);
        for (int shift = 24; shift >= 0; shift -= 8)
            frame += char((request.window >> shift) & 0xFF);
        frame += char((request.file.size() >> 8) & 0xFF);
        frame += char(request.file.size() & 0xFF);
        frame += request.file;
        size_t sent = 0;
        while (sent < frame.size()) {
            ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
            if (n > 0)
                sent += size_t(n);
            else if (n < 0 && (errno == EAGAIN || errno == EINTR) && waitFor(fd, POLLOUT, deadline))
                continue;
            else
                break;
        }
        uint8_t byte = 0;
        if (sent == frame.size() && waitFor(fd, POLLIN, deadline) && ::recv(fd, &byte, 1, 0) == 1)
            answer = byte;
    }
    ::close(fd);
    return answer;
}

}  // namespace os
