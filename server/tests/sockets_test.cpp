// The server on a loopback port: frames and HTTP requests over real connections, slots, limits,
// servers per owner, and the replies going back.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>

#include "core/config.h"
#include "core/runtime.h"
#include "core/services.h"
#include "core/strings.h"
#include "server/errnums.h"
#include "server/frame.h"
#include "exec/tasks.h"
#include "server/provides.h"
#include "server/soapxml.h"
#include "server/server.h"
#include "server/tests/support.h"

extern char** environ;

namespace {

str255 text(const char* s)
{
    str255 t;
    t.set(s, STRtagOs);
    return t;
}

// A started server on a free loopback port, its requests caught instead of queued.
class ServerSockets : public ::testing::Test {
protected:
    void SetUp() override
    {
        SRVTcatchLog();
        ASSERT_EQ(SRVcreateServer(this, text("test"), 1), 0);
        server_ = SRVfindServer(this);
        ASSERT_NE(server_, nullptr);
    }
    void TearDown() override { SRVshutdownAll(); }

    void start(int slots = SRVmaxSlots)
    {
        ASSERT_EQ(SRVstartListening(*server_, text("0"), slots), 0);
        str255 port;
        SRVportText(this, port);
        port_ = uint16_t(std::stoi(std::string(reinterpret_cast<const char*>(port.chars()), size_t(port.length()))));
        ASSERT_NE(port_, 0);
    }

    bool waitForRequests(size_t n) { return SRVTpumpUntil([&] { return catcher_.requests().size() >= n; }); }

    std::string payloadOf(const srvrequest* r)
    {
        return std::string(reinterpret_cast<const char*>(r->payload), r->payloadLength);
    }

    // Runs curl with the arguments, pumping the server meanwhile: its output (headers included).
    std::string curl(std::vector<std::string> args)
    {
        std::string out = std::string(ZV_TEST_TMP_DIR) + "/curl.out";
        std::vector<std::string> all = {"curl", "-s", "-i", "--max-time", "10", "-o", out};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0)
            return "(curl could not start)";
        int status = 0;
        SRVTpumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 15000);
        std::string body;
        if (FILE* f = std::fopen(out.c_str(), "rb")) {
            char b[4096];
            size_t n;
            while ((n = std::fread(b, 1, sizeof b, f)) > 0)
                body.append(b, n);
            std::fclose(f);
        }
        std::remove(out.c_str());
        return body;
    }

    std::string url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    srvserver* server_ = nullptr;
    uint16_t port_ = 0;
    srvtcatcher catcher_;
};

std::string frame(uint16_t type, const std::string& payload, const std::string& name = "client")
{
    std::string out;
    SRVframeWriteRequest(out, type, 0, name, payload.data(), payload.size());
    return out;
}

std::string reply(uint16_t type, const std::string& payload)
{
    std::string out;
    SRVframeWriteReply(out, type, payload.data(), payload.size());
    return out;
}

}  // namespace

TEST_F(ServerSockets, FrameInTenBytePiecesIsQueuedOnceAndAnsweredOnce)
{
    start();
    srvtclient client(port_);
    ASSERT_TRUE(client.connected());
    client.sendInPieces(frame(SRVmessEvent, std::string(200, 'p')), 10);
    ASSERT_TRUE(waitForRequests(1));
    SRVTpump(50);
    ASSERT_EQ(catcher_.requests().size(), 1u);
    srvrequest* r = catcher_.requests()[0];
    EXPECT_EQ(r->type, SRVmessEvent);
    EXPECT_EQ(payloadOf(r), std::string(200, 'p'));
    // The client address is the socket's peer, not what the frame says.
    EXPECT_EQ(r->clientAddress, 0x7F000001u);
    EXPECT_EQ(SRVsendReply(*r, SRVmessREvent, reinterpret_cast<const uint8_t*>("ok"), 2), 0);
    EXPECT_EQ(client.readAll(), reply(SRVmessREvent, "ok"));
    client.close();
    EXPECT_TRUE(SRVTpumpUntil([&] { return SRVactiveCount(*server_) == 0; }));
    EXPECT_TRUE(SRVTlogHas(SRVtextReplySent));
}

TEST_F(ServerSockets, SlotCountBoundsAndBusySlots)
{
    EXPECT_EQ(SRVstartListening(*server_, text("0"), 0), SRVerrSlotCount);
    EXPECT_TRUE(SRVTlogHas(SRVtextSlotCount));
    EXPECT_EQ(SRVstartListening(*server_, text("0"), SRVmaxSlots + 1), SRVerrSlotCount);
    start(2);
    EXPECT_EQ(SRVstartListening(*server_, text("0"), 2), SRVerrNotStopped);
    srvtclient a(port_), b(port_);
    ASSERT_TRUE(SRVTpumpUntil([&] { return SRVactiveCount(*server_) == 2; }));
    srvtclient c(port_);
    EXPECT_TRUE(c.closedByServer(3000));
    EXPECT_TRUE(c.wasReset());
    EXPECT_TRUE(SRVTlogHas(SRVtextSlotsBusy));
    // A slot freed by a client that went serves the next connection.
    a.close();
    ASSERT_TRUE(SRVTpumpUntil([&] { return SRVactiveCount(*server_) == 1; }));
    srvtclient d(port_);
    d.send(frame(SRVmessRequestLoadStats, "", ""));
    EXPECT_TRUE(waitForRequests(1));
}

// One client address holds at most its share of the slots, so that a client reconnecting as fast
// as it is dropped leaves others served; a relay's connections are not counted.
TEST_F(ServerSockets, OneClientAddressCannotTakeEverySlot)
{
    const uint32_t greedy = 0x7F000002, relay = 0x7F000003;
    SRVserverLimits(*server_).clientSlots = 2;
    SRVserverLimits(*server_).relays = {relay};
    start(10);
    srvtclient a(port_, greedy), b(port_, greedy);
    ASSERT_TRUE(a.connected() && b.connected());
    ASSERT_TRUE(SRVTpumpUntil([&] { return SRVactiveCount(*server_) == 2; }));
    for (int i = 0; i < 3; ++i) {
        srvtclient again(port_, greedy);
        EXPECT_TRUE(again.closedByServer(3000));
        EXPECT_TRUE(again.wasReset());
    }
    EXPECT_TRUE(SRVTlogHas(SRVtextClientSlotsBusy));
    EXPECT_FALSE(SRVTlogHas(SRVtextSlotsBusy));
    // Another client is served meanwhile, and so are three connections of the relay.
    srvtclient other(port_);
    other.send(frame(SRVmessRequestLoadStats, "", ""));
    ASSERT_TRUE(waitForRequests(1));
    srvtclient r1(port_, relay), r2(port_, relay), r3(port_, relay);
    EXPECT_TRUE(SRVTpumpUntil([&] { return SRVactiveCount(*server_) == 6; }));
    // A connection the greedy client gives back lets it open one again.
    a.close();
    ASSERT_TRUE(SRVTpumpUntil([&] { return SRVactiveCount(*server_) == 5; }));
    srvtclient c(port_, greedy);
    c.send(frame(SRVmessRequestLoadStats, "", ""));
    EXPECT_TRUE(waitForRequests(2));
}

// The lowest descriptor number free now: a limit there makes the next one fail.
int lowestFreeDescriptor()
{
    int probe = dup(0);
    if (probe >= 0)
        close(probe);
    return probe;
}

// A connection the one-second look takes from the backlog is new: the same look must not find
// it past its deadlines (its opening time is later than the look's).
TEST_F(ServerSockets, AcceptingWithoutDescriptorsWaitsInsteadOfSpinning)
{
    start();
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    auto countFailures = [] {
        std::string wanted = SRVTtext(SRVtextAcceptFailed);
        return std::count_if(SRVTlog().begin(), SRVTlog().end(),
                             [&](const std::string& l) { return l.find(wanted) != std::string::npos; });
    };
    // The clients connect before the limit drops: the kernel holds them in the backlog.
    srvtclient a(port_), b(port_);
    ASSERT_TRUE(a.connected() && b.connected());
    rlimit low = saved;
    int lowest = lowestFreeDescriptor();
    ASSERT_GT(lowest, 0);
    low.rlim_cur = rlim_t(lowest);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    bool failed = SRVTpumpUntil([&] { return countFailures() > 0; }, 5000);
    // Spinning would log the failure again and again meanwhile.
    SRVTpumpUntil([] { return false; }, 300);
    EXPECT_EQ(SRVactiveCount(*server_), 0);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_TRUE(failed);
    EXPECT_EQ(countFailures(), 1);
    // The next look takes both, and they stay to be served.
    ASSERT_TRUE(SRVTpumpUntil([&] { return SRVactiveCount(*server_) == 2; }, 10000));
    a.send(frame(SRVmessRequestLoadStats, ""));
    b.send(frame(SRVmessRequestLoadStats, ""));
    EXPECT_TRUE(waitForRequests(2));
    EXPECT_EQ(countFailures(), 1);
    EXPECT_FALSE(SRVTlogHas(SRVtextTimedOut));
}

TEST_F(ServerSockets, ServersPerOwnerAndInAll)
{
    int second = 0, third = 0, fourth = 0;
    EXPECT_EQ(SRVcreateServer(this, text("again"), 0), SRVerrOwnerHasServer);
    EXPECT_TRUE(SRVTlogHas(SRVtextOwnerHasServer));
    EXPECT_EQ(SRVcreateServer(&second, text("2"), 0), 0);
    EXPECT_EQ(SRVcreateServer(&third, text("3"), 0), 0);
    EXPECT_EQ(SRVcreateServer(&fourth, text("4"), 0), SRVerrTooMany);
    EXPECT_TRUE(SRVTlogHas(SRVtextTooMany));
    EXPECT_EQ(SRVstopServer(&fourth), SRVerrNoServer);
    EXPECT_EQ(SRVstopServer(&second), SRVerrNotListening);
    str255 port;
    SRVportText(&fourth, port);
    EXPECT_TRUE(port.isEmpty());
}

TEST_F(ServerSockets, FramesRefusedOnTheWire)
{
    start();
    // Version 2: logged and answered with the reason, nothing queued.
    std::string v2 = frame(SRVmessEvent, "x");
    v2[15] = 2;
    srvtclient a(port_);
    a.send(v2);
    EXPECT_EQ(a.readAll(), reply(SRVmessError, SRVTtext(SRVtextBadVersion)));
    EXPECT_FALSE(a.wasReset());
    EXPECT_TRUE(SRVTlogHas(SRVtextBadVersion));
    // A name that runs past the total: an error reply, then the connection ends.
    std::string bad = frame(SRVmessEvent, "x");
    bad[22] = char(100);
    srvtclient b(port_);
    b.send(bad);
    EXPECT_EQ(b.readAll(), reply(SRVmessError, SRVTtext(SRVtextMalformedFrame)));
    // A total above the cap is answered before the bytes come.
    SRVserverLimits(*server_).http.bodyBytes = 1000;
    std::string huge = frame(SRVmessEvent, std::string(100000, 'x'));
    srvtclient c(port_);
    c.send(huge.substr(0, 64));
    EXPECT_EQ(c.readAll(), reply(SRVmessError, SRVTtext(SRVtextTooLarge)));
    // A web service request without its path gets a client fault in a reply of type 31; a frame
    // of a reply's type, with a path or not, is no request and gets the error reply.
    const std::string noPath = SRVsoapFault(false, SRVTtext(SRVtextNoServicePath));
    const struct {
        uint16_t type;
        const char* path;
        std::string answer;
    } webServiceFrames[] = {
        {SRVmessWebServicePost, "", reply(SRVmessRWebServiceGet, noPath)},
        {SRVmessWebServiceGet, "", reply(SRVmessRWebServiceGet, noPath)},
        {SRVmessRWebServicePost, "/app/calc", reply(SRVmessError, SRVTtext(TASKtextNotHandled))},
        {SRVmessRWebServicePostFault, "", reply(SRVmessError, SRVTtext(TASKtextNotHandled))},
        {SRVmessRWebServiceGet, "/app/calc", reply(SRVmessError, SRVTtext(TASKtextNotHandled))},
    };
    for (const auto& w : webServiceFrames) {
        std::string ws;
        SRVframeWriteRequest(ws, w.type, 0, w.path, "body", 4);
        srvtclient d(port_);
        d.send(ws);
        EXPECT_EQ(d.readAll(), w.answer) << w.type;
    }
    EXPECT_TRUE(catcher_.requests().empty());
    a.close();
    b.close();
    c.close();
    EXPECT_TRUE(SRVTpumpUntil([&] { return SRVactiveCount(*server_) == 0; }));
}

TEST_F(ServerSockets, ClientGoneWhileQueuedFreesTheSlotAtTheReply)
{
    start();
    {
        srvtclient client(port_);
        client.send(frame(SRVmessEvent, "x"));
        ASSERT_TRUE(waitForRequests(1));
    }
    SRVTpump(100);
    EXPECT_EQ(SRVactiveCount(*server_), 1);
    EXPECT_EQ(SRVsendReply(*catcher_.requests()[0], SRVmessREvent, nullptr, 0), SRVerrClientGone);
    EXPECT_TRUE(SRVTpumpUntil([&] { return SRVactiveCount(*server_) == 0; }));
}

// A method on a worker stops the server: the worker only asks, the thread that owns the sockets
// closes them (else the two close and send on one descriptor at once).
TEST_F(ServerSockets, StopFromAnotherThreadClosesTheConnectionsOnTheServersThread)
{
    start();
    srvtclient client(port_);
    client.send(frame(SRVmessEvent, "x").substr(0, 10));
    ASSERT_TRUE(SRVTpumpUntil([&] { return SRVactiveCount(*server_) == 1; }));
    int stopped = -1;
    std::thread worker([&] { stopped = SRVstop(*server_, false); });
    worker.join();
    EXPECT_EQ(stopped, 0);
    EXPECT_FALSE(client.closedAlready());
    EXPECT_EQ(SRVserverState(*server_), 1);
    EXPECT_TRUE(client.closedByServer(5000));
    EXPECT_TRUE(SRVTpumpUntil([&] { return SRVserverState(*server_) == 0; }));
    std::thread again([&] { stopped = SRVstop(*server_, true); });
    again.join();
    EXPECT_EQ(stopped, SRVerrNotListening);
}

TEST_F(ServerSockets, SlowClientsAreCutOffWhileOthersAreServed)
{
    start();
    SRVserverLimits(*server_).headerSeconds = 1;
    SRVserverLimits(*server_).idleSeconds = 1;
    srvtclient slow(port_);
    slow.send("GET /ultra?a=1 HTTP/1.1\r\n");
    srvtclient quiet(port_);
    std::string f = frame(SRVmessEvent, "x");
    quiet.send(f.substr(0, 10));
    srvtclient good(port_);
    good.send(frame(SRVmessRequestLoadStats, ""));
    ASSERT_TRUE(waitForRequests(1));
    SRVsendReply(*catcher_.requests()[0], SRVmessRRequestLoadStats, reinterpret_cast<const uint8_t*>("0123456789abcdef"),
                 16);
    EXPECT_EQ(good.readAll().size(), 34u);
    std::string page = slow.readAll(5000);
    EXPECT_EQ(page.rfind("HTTP/1.1 408 ", 0), 0u) << page;
    // A frame begun and never finished is answered with the reason before the connection ends.
    EXPECT_EQ(quiet.readAll(5000), reply(SRVmessError, SRVTtext(SRVtextTimedOut)));
    EXPECT_TRUE(SRVTlogHas(SRVtextTimedOut));
}

// Hostile and broken clients: requests cut short (the client stops sending and waits for an
// answer), garbled or lying about their lengths. Each gets one clear answer, its slot is free
// again, nothing reaches the application, and the next client is served.
TEST_F(ServerSockets, BrokenRequestsAreAnsweredAndTheNextClientIsServed)
{
    start();
    const std::string whole = frame(SRVmessEvent, std::string(40, 'p'));
    std::string lyingTotal = whole;
    lyingTotal[3] = 5;  // a total shorter than a frame's head
    const std::string cutShort = reply(SRVmessError, SRVTtext(SRVtextCutShort));
    const std::string pageCutShort = "HTTP/1.1 400 " + SRVTtext(SRVtextCutShort);
    const struct {
        const char* what;
        std::string bytes;
        bool stopSending;    // the client shuts its sending side after the bytes
        std::string answer;  // the reply, or the start of an HTTP reply
    } cases[] = {
        {"a frame cut in its payload", whole.substr(0, whole.size() - 5), true, cutShort},
        {"a frame cut in its head", whole.substr(0, 10), true, cutShort},
        {"three bytes of a length", std::string(3, '\0'), true, cutShort},
        {"a frame whose total is shorter than its head", lyingTotal, false,
         reply(SRVmessError, SRVTtext(SRVtextMalformedFrame))},
        {"a request line and no end of header", "GET /ultra?a=1 HTTP/1.1\r\nHost: x\r\n", true, pageCutShort},
        {"one letter", "G", true, pageCutShort},
        {"a body shorter than its length",
         "POST /app/calc HTTP/1.1\r\nContent-Type: text/xml\r\nContent-Length: 100\r\n\r\n<a/>", true, pageCutShort},
        {"a chunked body that stops inside a chunk",
         "POST /ultra HTTP/1.1\r\nTransfer-Encoding: chunked\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\n\r\n10\r\nabc",
         true, pageCutShort},
        {"bytes that are neither", std::string(64, '\xff'), false, "HTTP/1.1 400 " + SRVTtext(SRVtextNotARequest)},
        {"a head of zero bytes", std::string(64, '\0'), false, "HTTP/1.1 400 " + SRVTtext(SRVtextNotARequest)},
    };
    for (const auto& c : cases) {
        srvtclient client(port_);
        client.send(c.bytes);
        if (c.stopSending)
            client.shutdownSend();
        std::string got = client.readAll(5000);
        EXPECT_EQ(got.substr(0, c.answer.size()), c.answer) << c.what << ": " << got;
        EXPECT_FALSE(client.wasReset()) << c.what;
        client.close();
        EXPECT_TRUE(SRVTpumpUntil([&] { return SRVactiveCount(*server_) == 0; })) << c.what;
    }
    EXPECT_TRUE(catcher_.requests().empty());
    srvtclient good(port_);
    good.send(frame(SRVmessRequestLoadStats, ""));
    ASSERT_TRUE(waitForRequests(1));
    SRVsendReply(*catcher_.requests()[0], SRVmessRRequestLoadStats, reinterpret_cast<const uint8_t*>("0123456789abcdef"),
                 16);
    EXPECT_EQ(good.readAll(), reply(SRVmessRRequestLoadStats, "0123456789abcdef"));
}

TEST_F(ServerSockets, HttpThroughCurl)
{
    start();
    // GET /ultra: queued as type 7 with the query; the reply's own header lines go out.
    // curl runs as a child process; the catcher answers as soon as the request is queued.
    SRVsetQueueHook([](srvrequest& r) {
        const char* page = "Content-type: text/html\r\nContent-length: 5\r\n\r\nhello";
        SRVsendReply(r, SRVmessRHTML, reinterpret_cast<const uint8_t*>(page), std::strlen(page));
    });
    std::string got = curl({url("/ultra?a=1")});
    EXPECT_EQ(got.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << got;
    EXPECT_NE(got.find("Connection: close"), std::string::npos);
    EXPECT_EQ(got.substr(got.size() - 5), "hello");

    // A path reply redirects.
    SRVsetQueueHook([](srvrequest& r) { SRVsendReply(r, SRVmessRHTML, reinterpret_cast<const uint8_t*>("/pages/next.htm"), 15);
    });
    got = curl({url("/ultra?a=1")});
    EXPECT_EQ(got.rfind("HTTP/1.0 302 Object Moved\r\nLocation: /pages/next.htm\r\n", 0), 0u) << got;

    // Chunked POST joined once.
    static std::string posted;
    SRVsetQueueHook([](srvrequest& r) {
        posted.assign(reinterpret_cast<const char*>(r.payload), r.payloadLength);
        SRVsendReply(r, SRVmessRHTML, reinterpret_cast<const uint8_t*>("503 busy now please"), 19);
    });
    got = curl({"-H", "Transfer-Encoding: chunked", "-H", "Content-Type: application/x-www-form-urlencoded",
                "--data-binary", "a=1&b=2", url("/ultra")});
    EXPECT_EQ(posted, "a=1&b=2");
    EXPECT_EQ(got.substr(got.size() - 19), "503 busy now please");

    // Refusals.
    got = curl({"-X", "PUT", url("/ultra?a=1")});
    EXPECT_EQ(got.rfind("HTTP/1.1 405 ", 0), 0u) << got;
    EXPECT_NE(got.find("Allow: GET,POST\r\n"), std::string::npos);
    got = curl({"-H", "Content-Type: application/x-www-form-urlencoded; charset=utf-8", "--data", "a=1", url("/ultra")});
    EXPECT_EQ(got.rfind("HTTP/1.1 501 ", 0), 0u) << got;
    got = curl({url("/nothing")});
    EXPECT_EQ(got.rfind("HTTP/1.1 404 ", 0), 0u) << got;
    got = curl({"-H", "Content-Length: 999999999", "--data", "a", url("/ultra")});
    EXPECT_EQ(got.rfind("HTTP/1.1 413 ", 0), 0u) << got;
    SRVsetQueueHook(nullptr);
}

TEST_F(ServerSockets, HttpOnTheWire)
{
    start();
    // Missing version; a request line trickling in byte by byte.
    srvtclient a(port_);
    a.sendInPieces("GET /ultra?a=1\r\n\r\n", 1);
    std::string page = a.readAll();
    EXPECT_EQ(page.rfind("HTTP/1.1 400 ", 0), 0u) << page;
    EXPECT_NE(page.find(SRVTtext(SRVtextNoHttpVersion)), std::string::npos);
    // An empty reply becomes a 500 page instead of silence.
    srvtclient b(port_);
    b.send("GET /ultra?a=1 HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(waitForRequests(1));
    EXPECT_EQ(catcher_.requests()[0]->type, SRVmessHTML);
    SRVsendReply(*catcher_.requests()[0], SRVmessRHTML, reinterpret_cast<const uint8_t*>(""), 0);
    page = b.readAll();
    EXPECT_EQ(page.rfind("HTTP/1.1 500 ", 0), 0u) << page;
    EXPECT_NE(page.find(SRVTtext(SRVtextReplyTooShort)), std::string::npos);
    // The detail of an error page goes into the log line too, without the control bytes a
    // client put into it.
    srvtclient c(port_);
    c.send("PU\rT /x HTTP/1.1\r\n\r\n");
    page = c.readAll();
    EXPECT_EQ(page.rfind("HTTP/1.1 405 ", 0), 0u) << page;
    std::string logged = SRVTtext(SRVtextMethodNotAllowed);
    logged.replace(logged.find('$'), 1, "PUT");
    EXPECT_TRUE(std::any_of(SRVTlog().begin(), SRVTlog().end(),
                            [&](const std::string& l) { return l.find(logged) != std::string::npos; }));
}

// System value 122 follows the web client server that the configured port starts: not the
// servers that methods make for their own sockets.
TEST(WebClientServer, SystemValue122TellsWhetherItListens)
{
    SRVTcatchLog();
    srvtsettings settings;
    ASSERT_TRUE(settings.open("sv122"));
    SVCservices saved = SVCserviceTable();
    SRVprovideServices();
    auto listening = [] {
        RTvalue v;
        EXPECT_TRUE(RTgetSystemValue(122, v));
        EXPECT_EQ(v.kind, RTvalue::kindBoolean);
        return v.boolean;
    };
    int other = 0;
    ASSERT_EQ(SRVcreateServer(&other, text("own"), 0), 0);
    ASSERT_EQ(SRVstartServer(&other, text("0")), 0);
    EXPECT_FALSE(listening());
    CFGsetText(SRVcfgGroup, SRVcfgPort, text("0"));
    ASSERT_TRUE(SRVautoStart());
    EXPECT_TRUE(SRVwebServerListening());
    EXPECT_TRUE(listening());
    SRVshutdownAll();
    EXPECT_FALSE(listening());
    SVCsetServices(std::move(saved));
    settings.close();
}
