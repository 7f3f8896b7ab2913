// os/socket: see socket.h.
#include "os/socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace os {

int sockCreate(int& error)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    // A server started again at once must not wait for its old connections' time-outs.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    error = 0;
    return fd;
}

int sockBind(int fd, uint32_t address, uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(address);
    return ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? 0 : errno;
}

int sockListen(int fd, int backlog) { return ::listen(fd, backlog) == 0 ? 0 : errno; }

uint16_t sockLocalPort(int fd)
{
    sockaddr_in a{};
    socklen_t n = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0 || a.sin_family != AF_INET)
        return 0;
    return ntohs(a.sin_port);
}

int sockAccept(int listener, uint32_t& peer, int& error)
{
    sockaddr_in a{};
    socklen_t n = sizeof a;
    int fd;
    while ((fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&a), &n, SOCK_NONBLOCK | SOCK_CLOEXEC)) < 0 &&
           errno == EINTR) {
    }
    if (fd < 0) {
        error = errno;
        peer = 0;
        return -1;
    }
    // Replies are written whole and then the sending side shuts: no reason to hold small writes.
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    error = 0;
    peer = a.sin_family == AF_INET ? ntohl(a.sin_addr.s_addr) : 0;
    return fd;
}

long sockRecv(int fd, void* buffer, size_t length, int& error)
{
    ssize_t n;
    while ((n = ::recv(fd, buffer, length, 0)) < 0 && errno == EINTR) {
    }
    error = n < 0 ? errno : 0;
    return long(n);
}

long sockSend(int fd, const void* bytes, size_t length, int& error)
{
    ssize_t n;
    while ((n = ::send(fd, bytes, length, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    error = n < 0 ? errno : 0;
    return long(n);
}

void sockShutdownSend(int fd) { ::shutdown(fd, SHUT_WR); }

void sockClose(int fd, bool abortive)
{
    if (fd < 0)
        return;
    if (abortive) {
        linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    ::close(fd);
}

uint32_t sockPeerAddress(int fd)
{
    sockaddr_in a{};
    socklen_t n = sizeof a;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0 || a.sin_family != AF_INET)
        return 0;
    return ntohl(a.sin_addr.s_addr);
}

int sockWait(int fd, bool forWrite, int timeoutMs, int& error)
{
    pollfd p{fd, short(forWrite ? POLLOUT : POLLIN), 0};
    int n;
    while ((n = ::poll(&p, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    error = n < 0 ? errno : 0;
    return n < 0 ? -1 : n > 0 ? 1 : 0;
}

int sockConnect(int fd, uint32_t address, uint16_t port, int timeoutMs)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(address);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
        return 0;
    if (errno != EINPROGRESS && errno != EINTR)
        return errno;
    int error = 0;
    int ready = sockWait(fd, true, timeoutMs, error);
    if (ready < 0)
        return error;
    if (ready == 0)
        return ETIMEDOUT;
    socklen_t n = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &n) != 0)
        return errno;
    if (error == 0) {
        // Requests are small and answered one at a time: no reason to hold them back.
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return error;
}

bool sockResolve(const std::string& host, uint32_t& address)
{
    if (sockParseAddress(host, address))
        return true;
    if (host.empty())
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list)
        return false;
    address = ntohl(reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(list);
    return true;
}

bool sockWouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }
bool sockNoBuffers(int error) { return error == ENOBUFS || error == ENOMEM; }
bool sockAddressInUse(int error) { return error == EADDRINUSE; }
bool sockAcceptStarved(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

bool sockParseAddress(const std::string& text, uint32_t& address)
{
    in_addr a{};
    if (::inet_pton(AF_INET, text.c_str(), &a) != 1)
        return false;
    address = ntohl(a.s_addr);
    return true;
}

std::string sockAddressText(uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
           std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

uint16_t sockServicePort(const std::string& name)
{
    servent entry{};
    servent* found = nullptr;
    char buffer[1024];
    if (::getservbyname_r(name.c_str(), "tcp", &entry, buffer, sizeof buffer, &found) != 0 || !found)
        return 0;
    return ntohs(uint16_t(found->s_port));
}

bool sockHostAddress(uint32_t& address)
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return false;
    if (sockParseAddress(name, address))
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &list) != 0 || !list)
        return false;
    address = ntohl(reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(list);
    return true;
}

}  // namespace os
