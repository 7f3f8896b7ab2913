// The server under load: 2,000 loopback connections, 50 open at a time, each sending one load
// statistics request that the real dispatcher answers, at once or on the pool's workers. Every connection gets exactly one reply,
// the slots all come back, and the server's memory stays where it was.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>

#include "core/strings.h"
#include "exec/tests/support.h"
#include "server/dispatch.h"
#include "server/errnums.h"
#include "server/frame.h"
#include "server/pool.h"
#include "server/server.h"
#include "server/tests/support.h"

namespace {

constexpr int total = 2000, atOnce = 50;

struct client {
    int fd = -1;
    std::string got;
    bool done = false;
};

int connectTo(uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(0x7F000001);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Resident memory in KiB.
long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    return 0;
}

void answerAtOnce(srvrequest& r) { RTdispatch(r); }

// Runs the load; with the pool, the requests run on its workers instead of at once.
void runLoad(bool withPool)
{
    int owner = 0;
    str255 name, port;
    name.set("load", STRtagOs);
    port.set("0", STRtagOs);
    ASSERT_EQ(SRVcreateServer(&owner, name, 0), 0);
    srvserver* server = SRVfindServer(&owner);
    ASSERT_EQ(SRVstartListening(*server, port, SRVmaxSlots), 0);
    SRVportText(&owner, port);
    uint16_t p = uint16_t(std::stoi(std::string(reinterpret_cast<const char*>(port.chars()), size_t(port.length()))));
    if (withPool)
        ASSERT_EQ(POOLstart(), 0);
    else
        SRVsetQueueHook(answerAtOnce);

    std::string request;
    SRVframeWriteRequest(request, SRVmessRequestLoadStats, 0, "load", nullptr, 0);
    auto started = std::chrono::steady_clock::now();
    long before = 0;
    int opened = 0, answered = 0;
    std::vector<client> clients(atOnce);
    while (answered < total) {
        ASSERT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
        for (client& c : clients) {
            if (c.fd < 0 && opened < total) {
                c = client{};
                c.fd = connectTo(p);
                ASSERT_GE(c.fd, 0);
                ++opened;
                ::send(c.fd, request.data(), request.size(), MSG_NOSIGNAL);
            }
        }
        SRVTpump(1);
        for (client& c : clients) {
            if (c.fd < 0)
                continue;
            char buffer[256];
            ssize_t n;
            while ((n = ::recv(c.fd, buffer, sizeof buffer, 0)) > 0)
                c.got.append(buffer, size_t(n));
            if (n == 0) {
                EXPECT_EQ(c.got.size(), 34u);
                EXPECT_EQ(uint8_t(c.got[17]), SRVmessRRequestLoadStats);
                ::close(c.fd);
                c.fd = -1;
                ++answered;
                // The first round warms the buffers and tables up; memory is measured after it.
                if (answered == 200)
                    before = residentKiB();
            } else if (n < 0 && errno != EAGAIN) {
                ADD_FAILURE() << "connection failed: " << errno;
                ::close(c.fd);
                c.fd = -1;
                ++answered;
            }
        }
    }
    EXPECT_TRUE(SRVTpumpUntil([&] { return SRVactiveCount(*server) == 0; }));
    long after = residentKiB();
    EXPECT_LT(after - before, 64 * 1024) << "resident memory grew from " << before << " to " << after << " KiB";
    SRVsetQueueHook(nullptr);
    POOLdestroy();
    SRVshutdownAll();
}

class ServerLoad : public ExecTest {};

}  // namespace

TEST_F(ServerLoad, TwoThousandConnectionsFiftyAtATimeEachGetOneReply) { runLoad(false); }

TEST_F(ServerLoad, TheSameThroughTheThreadPool) { runLoad(true); }
