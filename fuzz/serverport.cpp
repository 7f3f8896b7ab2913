// Whole requests from outside on the server's port, through the server itself: the bytes go over
// a loopback connection to a listening web client server, which reads them as it reads any
// connection (a frame or an HTTP request, in one piece or two), decides, and hands what it queues
// to the remote task dispatcher at once, as the command it would queue runs it, against a library
// of remote task classes built once. What the client gets back is at most one whole reply (an HTTP
// response of the length it says, or a frame whose length field is its size), a web service frame
// is answered in a reply of its kind, the connection's slot is free again afterwards, and the
// server goes on serving: another client's request for the load statistics is answered after
// every input.
//
// Input: a byte saying where the request is cut in two (0: sent whole), then the request's bytes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/byteorder.h"
#include "core/strings.h"
#include "exec/methodcache.h"
#include "exec/tasks.h"
#include "fuzz/harness.h"
#include "os/message.h"
#include "server/dispatch.h"
#include "server/errnums.h"
#include "server/frame.h"
#include "server/server.h"

namespace {

int ownerTag;  // the server's owner

void makeLibrary()
{
    const std::string folder = FUZZfolder() + "/serverport";
    std::filesystem::create_directories(folder + "/src");
    std::ofstream(folder + "/src/Calc.cls")
        << "class Calc\nkind 32\nservice calc\n"
           "method $sum\npublish 1\nparameter pA integer\nparameter pB integer\n  Quit method pA + pB\n"
           "method $echo\npublish 1\nparameter pT character 200\n  Quit method pT\n";
    std::ofstream(folder + "/src/Page.cls")
        << "class Page\nkind 32\nmethod $construct\nparameter pQuery list\n"
           "  Quit method join('200 ', pQuery.$colcount)\n";
    FUZZbuildAndOpenLibrary(folder, "port.lbs");
}

// The queued request runs at once, as command 12000 runs it from the main queue.
void dispatchNow(srvrequest& r) { RTdispatch(r); }

void pump(int milliseconds)
{
    os::Msg m;
    if (!os::msgPeek(m, 0, 0, 0, os::peek::keep))
        os::msgWait(milliseconds);
    while (os::msgPeek(m, 0, 0, 0, os::peek::remove))
        os::msgDispatch(m);
}

uint64_t nowMs()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

srvserver& server()
{
    static srvserver* s = [] {
        FUZZstartRuntime();
        FUZZskipSyncs();
        TASKmakeDefault();
        makeLibrary();
        FUZZcheck(SRVcreateServer(&ownerTag, str255("fuzz", STRtagOs), 0) == 0);
        srvserver* made = SRVfindServer(&ownerTag);
        FUZZcheck(made != nullptr);
        SRVserverLimits(*made).http.headerBytes = 4096;
        SRVserverLimits(*made).http.bodyBytes = 65536;
        SRVserverLimits(*made).headerSeconds = 2;
        SRVserverLimits(*made).idleSeconds = 2;
        FUZZcheck(SRVstartListening(*made, str255("0", STRtagOs), 16) == 0);
        SRVsetQueueHook(dispatchNow);
        return made;
    }();
    return *s;
}

uint16_t portOf()
{
    str255 text;
    SRVportText(&ownerTag, text);
    return uint16_t(std::stoi(std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length()))));
}

int connectTo(uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(0x7F000001);
    FUZZcheck(fd >= 0);
    // Closed with a reset, so that a long session does not run out of local ports held in
    // the closing wait.
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    FUZZcheck(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0);
    return fd;
}

void sendAll(int fd, const std::uint8_t* p, std::size_t n)
{
    while (n > 0) {
        ssize_t sent = ::send(fd, p, n, MSG_NOSIGNAL);
        if (sent <= 0)
            return;  // the server may close before it has read everything
        p += sent;
        n -= size_t(sent);
        pump(0);
    }
}

// Everything the server sends until it closes, pumping it meanwhile.
std::string readAll(int fd, int milliseconds)
{
    std::string out;
    uint64_t end = nowMs() + uint64_t(milliseconds);
    for (;;) {
        pump(1);
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1) > 0) {
            char b[4096];
            ssize_t n = ::recv(fd, b, sizeof b, 0);
            if (n <= 0)
                return out;
            out.append(b, size_t(n));
        }
        FUZZcheck(nowMs() < end);
    }
}

// The reply, if any, is one whole reply.
void checkReply(const std::string& reply, const std::uint8_t* request, std::size_t size)
{
    if (reply.empty())
        return;
    if (reply.rfind("HTTP/", 0) == 0) {
        const std::size_t head = reply.find("\r\n\r\n");
        FUZZcheck(head != std::string::npos);
        const std::string header = reply.substr(0, head);
        std::size_t at = header.find("\r\nContent-Length: ");
        if (at != std::string::npos)
            FUZZcheck(std::stoul(header.substr(at + 18)) == reply.size() - head - 4);
        return;
    }
    FUZZcheck(reply.size() >= SRVreplyHeader);
    const auto* p = reinterpret_cast<const std::uint8_t*>(reply.data());
    FUZZcheck(BYTEgetLongBE(p) == reply.size());
    FUZZcheck(std::memcmp(p + 4, SRVframeMagic, SRVmagicLength) == 0);
    // A whole web service request frame is answered in a reply of its kind: a fault or
    // description (31) for a get or a request without its path, 28 or 29 for a posted call.
    SRVframeRequest f;
    if (SRVframeRead(request, size, 1 << 20, f) == SRVframeStatus::complete && SRVisWebServiceType(f.type)) {
        const uint16_t type = BYTEgetShortBE(p + 16);
        if (f.type == SRVmessWebServiceGet || (f.type == SRVmessWebServicePost && f.pathLength == 0))
            FUZZcheck(type == SRVmessRWebServiceGet);
        else if (f.type == SRVmessWebServicePost)
            FUZZcheck(type == SRVmessRWebServicePost || type == SRVmessRWebServicePostFault);
        else
            FUZZcheck(type == SRVmessError);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    srvserver& s = server();
    if (size < 2)
        return 0;
    const std::size_t cut = std::min<std::size_t>(data[0], size - 1);
    const std::uint8_t* request = data + 1;
    const std::size_t length = size - 1;
    const uint16_t port = portOf();

    int fd = connectTo(port);
    sendAll(fd, request, cut ? cut : length);
    if (cut) {
        pump(2);
        sendAll(fd, request + cut, length - cut);
    }
    ::shutdown(fd, SHUT_WR);
    const std::string reply = readAll(fd, 10000);
    ::close(fd);
    checkReply(reply, request, length);

    // The server goes on: another client is served, and no slot is left taken.
    std::string stats;
    SRVframeWriteRequest(stats, SRVmessRequestLoadStats, 0, "", nullptr, 0);
    int other = connectTo(port);
    sendAll(other, reinterpret_cast<const std::uint8_t*>(stats.data()), stats.size());
    const std::string answer = readAll(other, 10000);
    ::close(other);
    FUZZcheck(answer.size() == SRVreplyHeader + 16 && BYTEgetShortBE(reinterpret_cast<const std::uint8_t*>(answer.data()) + 16) ==
                                                          SRVmessRRequestLoadStats);
    const uint64_t end = nowMs() + 5000;
    while (SRVactiveCount(s) != 0) {
        FUZZcheck(nowMs() < end);
        pump(2);
    }
    FUZZcloseTasks();
    MCACHEfreeAll();
    return 0;
}
