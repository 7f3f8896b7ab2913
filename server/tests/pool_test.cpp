// The server thread pool over loopback connections: requests run on workers and their replies go
// back from the UI thread; a request waits while every worker is busy; the pool's commands refuse
// to run off the main context.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "core/config.h"
#include "core/queue.h"
#include "core/strings.h"
#include "core/thread.h"
#include "exec/tests/support.h"
#include "server/errnums.h"
#include "server/frame.h"
#include "server/pool.h"
#include "server/server.h"
#include "server/tests/support.h"
#include "server/workers.h"

namespace {

std::string frame(uint16_t type, const std::string& payload)
{
    std::string out;
    SRVframeWriteRequest(out, type, 0, "pool", payload.data(), payload.size());
    return out;
}

// Holds a worker busy until released.
class holdItem : public qevent {
public:
    holdItem(std::atomic<bool>& release, std::atomic<bool>& holding)
        : qevent(POOLkindRequest), release_(release), holding_(holding)
    {
    }
    void run() override
    {
        holding_ = true;
        while (!release_)
            THRyield();
        dispose();
    }

private:
    std::atomic<bool>& release_;
    std::atomic<bool>& holding_;
};

class ServerPool : public ExecTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        SRVTcatchLog();
        ASSERT_TRUE(settings.open("pool"));
    }
    void TearDown() override
    {
        POOLdestroy();
        SRVshutdownAll();
        settings.close();
        ExecTest::TearDown();
    }
    void start(int workers)
    {
        CFGsetValue(WRKcfgGroup, WRKcfgCount, workers);
        ASSERT_EQ(POOLstart(), 0);
        ASSERT_TRUE(POOLisRunning());
        str255 name, port;
        name.set("pool", STRtagOs);
        port.set("0", STRtagOs);
        ASSERT_EQ(SRVcreateServer(this, name, 1), 0);
        ASSERT_EQ(SRVstartListening(*SRVfindServer(this), port, SRVmaxSlots), 0);
        SRVportText(this, port);
        port_ = uint16_t(std::stoi(std::string(reinterpret_cast<const char*>(port.chars()), size_t(port.length()))));
    }
    srvtsettings settings;
    uint16_t port_ = 0;
};

}  // namespace

TEST_F(ServerPool, RequestsRunOnWorkersAndAreAnsweredFromTheUiThread)
{
    start(2);
    srvtclient a(port_), b(port_), c(port_);
    a.send(frame(SRVmessDisconnect, ""));
    b.send(frame(SRVmessRequestLoadStats, ""));
    c.send(frame(SRVmessCloseSubform, ""));
    std::string error;
    SRVframeWriteReply(error, SRVmessError, SRVTtext(RTtextNoTask).data(), SRVTtext(RTtextNoTask).size());
    EXPECT_EQ(a.readAll(), error);
    std::string stats = b.readAll();
    ASSERT_EQ(stats.size(), 34u);
    EXPECT_EQ(uint8_t(stats[17]), SRVmessRRequestLoadStats);
    std::string closed = c.readAll();
    ASSERT_EQ(closed.size(), 18u);
    EXPECT_EQ(uint8_t(closed[17]), SRVmessRCloseSubform);
    EXPECT_TRUE(SRVTpumpUntil([] { return POOLrequestCount() == 0; }));
    a.close();
    b.close();
    c.close();
    EXPECT_TRUE(SRVTpumpUntil([&] { return SRVactiveCount(*SRVfindServer(this)) == 0; }));
    EXPECT_TRUE(SRVTpumpUntil([] { return CTXcurrent() == CTXmain(); }));
}

// More requests than workers at once: the worker serving one takes the waiting ones after it;
// each client gets its own reply and the baton ends on the main context.
TEST_F(ServerPool, ABurstOfRequestsIsAnsweredEachWithItsOwnReply)
{
    start(2);
    constexpr int clients = 16;
    std::vector<std::unique_ptr<srvtclient>> open;
    for (int i = 0; i < clients; ++i) {
        open.push_back(std::make_unique<srvtclient>(port_));
        open.back()->send(frame(i % 2 ? SRVmessRequestLoadStats : SRVmessCloseSubform, ""));
    }
    for (int i = 0; i < clients; ++i) {
        std::string reply = open[size_t(i)]->readAll();
        ASSERT_EQ(reply.size(), i % 2 ? 34u : 18u) << "client " << i;
        EXPECT_EQ(uint8_t(reply[17]), i % 2 ? SRVmessRRequestLoadStats : SRVmessRCloseSubform) << "client " << i;
    }
    EXPECT_TRUE(SRVTpumpUntil([] { return POOLrequestCount() == 0; }));
    open.clear();
    EXPECT_TRUE(SRVTpumpUntil([&] { return SRVactiveCount(*SRVfindServer(this)) == 0; }));
    EXPECT_TRUE(SRVTpumpUntil([] { return CTXcurrent() == CTXmain(); }));
}

TEST_F(ServerPool, ARequestWaitsWhileEveryWorkerIsBusy)
{
    start(1);
    std::atomic<bool> release{false}, holding{false};
    ASSERT_NE(CTXqueueOnWorker(new holdItem(release, holding), true, false), nullptr);
    CTXscheduleWorkers(true);
    ASSERT_TRUE(SRVTpumpUntil([&] { return holding.load(); }));
    srvtclient client(port_);
    client.send(frame(SRVmessRequestLoadStats, ""));
    ASSERT_TRUE(SRVTpumpUntil([] { return POOLrequestCount() == 1; }));
    EXPECT_FALSE(client.closedByServer(300));
    release = true;
    std::string reply = client.readAll();
    EXPECT_EQ(reply.size(), 34u);
    EXPECT_TRUE(SRVTpumpUntil([] { return POOLrequestCount() == 0; }));

    // A request still waiting when the pool stops is answered all the same.
    release = false;
    holding = false;
    ASSERT_NE(CTXqueueOnWorker(new holdItem(release, holding), true, false), nullptr);
    CTXscheduleWorkers(true);
    ASSERT_TRUE(SRVTpumpUntil([&] { return holding.load(); }));
    srvtclient late(port_);
    late.send(frame(SRVmessRequestLoadStats, ""));
    ASSERT_TRUE(SRVTpumpUntil([] { return POOLrequestCount() == 1; }));
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        release = true;
    });
    POOLstop(false);
    releaser.join();
    EXPECT_EQ(late.readAll().size(), 34u);
    EXPECT_EQ(POOLrequestCount(), 0);
}

// A client that goes before its reply: its connection is reset by the send, the request record
// with it, and the statistics still go by the request it was (a load statistics request counts
// no reply) and the time it waited.
TEST_F(ServerPool, AClientGoneBeforeItsReplyIsCountedByTheRequestItSent)
{
    start(1);
    for (uint16_t type : {SRVmessRequestLoadStats, SRVmessCloseSubform}) {
        std::atomic<bool> release{false}, holding{false};
        ASSERT_NE(CTXqueueOnWorker(new holdItem(release, holding), true, false), nullptr);
        CTXscheduleWorkers(true);
        ASSERT_TRUE(SRVTpumpUntil([&] { return holding.load(); }));
        SRVTlog().clear();
        const auto sent = std::chrono::steady_clock::now();
        srvtclient client(port_);
        client.send(frame(type, ""));
        ASSERT_TRUE(SRVTpumpUntil([] { return POOLrequestCount() == 1; }));
        client.close();
        ASSERT_TRUE(SRVTpumpUntil([] { return SRVTlogHas(SRVtextClientClosed); }));
        uint32_t count = 0, milliseconds = 0;
        SRVtakeStatistics(count, milliseconds);
        release = true;
        ASSERT_TRUE(SRVTpumpUntil([] { return POOLrequestCount() == 0; }));
        EXPECT_TRUE(SRVTpumpUntil([&] { return SRVactiveCount(*SRVfindServer(this)) == 0; }));
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
        SRVtakeStatistics(count, milliseconds);
        EXPECT_EQ(count, type == SRVmessRequestLoadStats ? 0u : 1u) << "type " << type;
        EXPECT_LE(milliseconds, uint32_t(waited.count()) + 1) << "type " << type;
    }
}

TEST_F(ServerPool, WithoutThePoolARequestIsCommand12000OnTheMainQueue)
{
    str255 name, port;
    name.set("main", STRtagOs);
    port.set("0", STRtagOs);
    ASSERT_EQ(SRVcreateServer(this, name, 1), 0);
    ASSERT_EQ(SRVstartListening(*SRVfindServer(this), port, SRVmaxSlots), 0);
    SRVportText(this, port);
    srvtclient client(uint16_t(std::stoi(std::string(reinterpret_cast<const char*>(port.chars()), size_t(port.length())))));
    std::string error;
    SRVframeWriteReply(error, SRVmessError, SRVTtext(RTtextNoTask).data(), SRVTtext(RTtextNoTask).size());
    bool madeQueue = !EVTmainQueue();
    if (madeQueue)
        EVTcreateMainQueue();
    client.send(frame(SRVmessDisconnect, ""));
    ASSERT_TRUE(SRVTpumpUntil([] { return EVTmainQueue()->hasCommand(12000); }));
    // The command runs the dispatcher for the request it names; the reply goes out at once.
    EVTmainQueue()->process();
    EXPECT_EQ(client.readAll(), error);
    if (madeQueue)
        EVTdeleteMainQueue();
    // With no main queue at all, the command runs at once.
    srvtclient other(client.port());
    other.send(frame(SRVmessDisconnect, ""));
    if (!EVTmainQueue()) {
        EXPECT_EQ(other.readAll(), error);
    }
}

TEST_F(ServerPool, StartAndStopOnlyOnTheMainContextAndStartTwiceIsNoError)
{
    start(1);
    EXPECT_EQ(POOLstart(), 0);
    EXPECT_EQ(CTXworkerCount(), 1);
    POOLstop(false);
    EXPECT_FALSE(POOLisRunning());
    EXPECT_TRUE(POOLexists());
    // Stopped: requests go to the main context again.
    srvtcatcher catcher;
    srvtclient client(port_);
    client.send(frame(SRVmessRequestLoadStats, ""));
    EXPECT_TRUE(SRVTpumpUntil([&] { return catcher.requests().size() == 1; }));
}
