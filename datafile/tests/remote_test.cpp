// The remote data file client against the tests' server: names, the bytes on the wire, every
// request through the file object, failures of the server and of the connection (and that the
// file object is usable after them), the keep-alive, and the list of the server's files.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/byteorder.h"
#include "core/errors.h"
#include "core/file.h"
#include "core/remotefile.h"
#include "core/thread.h"
#include "core/ticks.h"
#include "datafile/remote.h"
#include "datafile/services.h"
#include "datafile/tests/remoteserver.h"
#include "datafile/tests/support.h"
#include "os/socket.h"

namespace {

class RemoteClient : public DataFileTest {
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        if (!noPolling)
            noPolling = std::make_unique<remotePollingOff>();
        server = std::make_unique<remoteTestServer>(dir);
        file = path("people.df1");
        segment2 = path("people.df2");
        writeFile(file, std::string(300, 'a') + std::string(300, 'b'));
    }
    void TearDown() override
    {
        RDFsetReceiveTimeout(0);
        RDFsetSendHook({});
        TIMEsetClock({});
        server.reset();
        DataFileTest::TearDown();
    }
    str255 remote(const std::string& rest) const { return osText(server->name(rest)); }
    int openRemote(qfile& f, const std::string& rest, bool readOnly = false, bool exclusive = false)
    {
        return f.open(remote(rest), readOnly, exclusive);
    }
    // The server's count of keep-alives once it reaches n, or after a second (a keep-alive goes out
    // without waiting for its answer, so the server may not have counted it yet).
    int keepAlivesSeen(int n) const
    {
        for (int i = 0; i < 100 && server->keepAlives() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return server->keepAlives();
    }
    std::string lastMessage(int error, qfile& f)
    {
        str255 name;
        f.getName(name, true);
        int e = error;
        FILEerrorText(e, name, false, true);
        EXPECT_EQ(e, ERRcomposed);
        return textOf(ERRcomposedText);
    }

    std::unique_ptr<remoteTestServer> server;
    std::string file;
    std::string segment2;  // where the server keeps segment 2
};

TEST_F(RemoteClient, NamesAreParsedAndBuiltBack)
{
    struct {
        std::string name;
        bool ok;
        std::string address;
        int port;
        std::string rest;
    } cases[] = {
        {"xkb://1.2.3.4:5000:data/people.df1", true, "1.2.3.4", 5000, "data/people.df1"},
        {"XKB://1.2.3.4:5000:path:2", true, "1.2.3.4", 5000, "path:2"},  // the scheme in capitals
        {"Xkb://localhost:80:p", true, "127.0.0.1", 80, "p"},            // a host name resolved
        {"xkb://1.2.3.4:5000", true, "1.2.3.4", 5000, ""},
        {"xkb://1.2.3.4:port:path", false, "", 0, ""},
        {"xkb://1.2.3.4::path", false, "", 0, ""},
        {"xkb://1.2.3.4:70000:path", false, "", 0, ""},
        {"xkb://1.2.3.4:0:path", false, "", 0, ""},
        {"xkb://1.2.3.4", false, "", 0, ""},
        {"xkb://no-such-host.invalid:5000:path", false, "", 0, ""},
        {"http://1.2.3.4:5000:path", false, "", 0, ""},
        {" xkb://1.2.3.4:5000:path", false, "", 0, ""},  // the scheme only at the start
    };
    for (const auto& c : cases) {
        std::string address, rest;
        int port = 0;
        EXPECT_EQ(RDFparseName(osText(c.name), address, port, rest), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(address, c.address) << c.name;
            EXPECT_EQ(port, c.port) << c.name;
            EXPECT_EQ(rest, c.rest) << c.name;
        }
    }
    EXPECT_TRUE(FILEisRemoteName(osText("XKB://1.2.3.4:5000:path")));
    EXPECT_TRUE(RDFisRemoteName(osText("XKB://1.2.3.4:5000:path")));
    EXPECT_FALSE(RDFisRemoteName(osText(" xkb://1.2.3.4:5000:path")));
    EXPECT_FALSE(RDFisRemoteName(osText("xkb:/")));

    // Segment 1 is shown without a number, segment 2 with ":2"; a name given with capitals is the
    // same file.
    writeFile(segment2, "");
    qfile one, two;
    ASSERT_EQ(openRemote(one, file), 0);
    ASSERT_EQ(openRemote(two, file + ":2"), 0);
    str255 name;
    one.getName(name, true);
    EXPECT_EQ(textOf(name), server->name(file));
    two.getName(name, true);
    EXPECT_EQ(textOf(name), server->name(file) + ":2");
    std::string upper = server->name(file);
    upper.replace(0, 6, "XKB://");
    EXPECT_TRUE(one.isFile(osText(upper), FILEfolder()));
    EXPECT_FALSE(one.isFile(osText(server->name(file) + ":2"), FILEfolder()));
    EXPECT_TRUE(two.isFile(osText(server->name(file) + ":2"), FILEfolder()));
}

TEST_F(RemoteClient, NamesThatCannotBeOpenedGive1201)
{
    // A "^" or a zero byte in the path would change the open request's flags: refused before
    // anything is sent.
    qfile f;
    EXPECT_EQ(openRemote(f, file + "^1^1"), FILEerrNotFound);
    rdfconn* c = nullptr;
    EXPECT_EQ(RDFopenConnection("127.0.0.1", server->port(), std::string("a\0b", 3), false, false, c), FILEerrNotFound);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(server->requests().size(), 0u);

    std::string cases[] = {
        file + ":0",  // segments run from 1 to 15
        file + ":16",
        file + ":x",
    };
    for (const std::string& rest : cases) {
        qfile g;
        EXPECT_EQ(openRemote(g, rest), FILEerrNotFound) << rest;
        EXPECT_FALSE(g.isOpen()) << rest;
    }
    EXPECT_EQ(f.open(osText("xkb://no-such-host.invalid:5000:" + file), false, false), FILEerrNotFound);
    EXPECT_EQ(RDFfirstConnection(), nullptr);  // every failed open freed its connection
}

TEST_F(RemoteClient, TheOpenRequestOnTheWire)
{
    // A listener of our own, to see the request's bytes exactly as they were sent.
    int listener = -1;
    int error = 0;
    listener = os::sockCreate(error);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(os::sockBind(listener, 0x7F000001, 0), 0);
    ASSERT_EQ(os::sockListen(listener, 1), 0);
    uint16_t port = os::sockLocalPort(listener);
    std::string seen;
    std::thread peer([&] {
        int e = 0;
        if (os::sockWait(listener, false, 5000, e) != 1)
            return;
        uint32_t from = 0;
        int fd = os::sockAccept(listener, from, e);
        uint8_t buffer[256];
        while (seen.size() < 44 + 9 && os::sockWait(fd, false, 5000, e) == 1) {
            long n = os::sockRecv(fd, buffer, sizeof buffer, e);
            if (n <= 0)
                break;
            seen.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
        }
        uint8_t reply[44] = {'Z', 'V', 'D', 'S'};
        reply[35] = 9;  // a time-out of 9 seconds
        os::sockSend(fd, reply, sizeof reply, e);
        os::sockClose(fd, false);
    });
    rdfconn* c = nullptr;
    EXPECT_EQ(RDFopenConnection("127.0.0.1", port, "path", false, true, c), 0);
    peer.join();
    os::sockClose(listener, false);
    const unsigned char expected[] = {
        'Z', 'V', 'D', 'S', 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // magic, version, reserved, error
        0,   0,   0,   1,   0, 0, 0, 0,                          // request 1, reserved
        0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0,              // arguments: unused
        0,   0,   0,   9,   0, 0, 0, 0,                          // 9 data bytes, no extra
        'p', 'a', 't', 'h', '^', '0', '^', '1', 0};
    ASSERT_EQ(seen.size(), sizeof expected);
    EXPECT_EQ(hex(reinterpret_cast<const unsigned char*>(seen.data()), static_cast<int>(seen.size())),
              hex(expected, sizeof expected));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->keepAliveTicks, 4u * 60);  // half the server's time-out
    RDFrelease(c);
}

TEST_F(RemoteClient, UpTo4096BytesGoWithTheHeaderInOneSend)
{
    qfile f;
    ASSERT_EQ(openRemote(f, file), 0);
    std::vector<size_t> sends;
    RDFsetSendHook([&](size_t n) { sends.push_back(n); });
    std::string small(4096, 's'), large(4097, 'L');
    ASSERT_EQ(f.write(small.data(), 0, 4096), 0);
    EXPECT_EQ(sends, (std::vector<size_t>{44 + 4096}));
    sends.clear();
    ASSERT_EQ(f.write(large.data(), 4096, 4097), 0);
    EXPECT_EQ(sends, (std::vector<size_t>{44, 4097}));
    RDFsetSendHook({});
    EXPECT_EQ(readFile(file), small + large);
    EXPECT_EQ(f.position(), 4096 + 4097);

    // Arguments a request does not use keep the previous request's values.
    ASSERT_EQ(f.setSize(10), 0);
    auto log = server->requests();
    ASSERT_EQ(log.back().code, RDFreqSetSize);
    EXPECT_EQ(log.back().position, 10u);
    EXPECT_EQ(log.back().length, 4097u);
}

TEST_F(RemoteClient, RequestsThroughTheFileObject)
{
    qfile f;
    ASSERT_EQ(openRemote(f, file), 0);
    auto log = server->requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].code, RDFreqOpen);
    EXPECT_EQ(log[0].data, file + "^0^0" + std::string(1, '\0'));
    EXPECT_EQ(log[1].code, RDFreqSelect);
    EXPECT_EQ(log[1].segment, 1u);

    char buffer[600] = {};
    ASSERT_EQ(f.read(buffer, 290, 20), 0);
    EXPECT_EQ(std::string(buffer, 20), std::string(10, 'a') + std::string(10, 'b'));
    EXPECT_EQ(f.position(), 310);
    ASSERT_EQ(f.read(buffer, -1, 5), 0);  // from the current position
    EXPECT_EQ(std::string(buffer, 5), "bbbbb");
    EXPECT_EQ(f.size(), 600);
    EXPECT_EQ(f.seek(600), 0);
    EXPECT_EQ(f.seek(601), FILEerrShortRead);
    EXPECT_EQ(f.position(), 600);
    ASSERT_EQ(f.write("xyz", 1000, 3), 0);
    EXPECT_EQ(f.size(), 1003);
    EXPECT_EQ(readFile(file).substr(1000), "xyz");
    ASSERT_EQ(f.setSize(100), 0);
    EXPECT_EQ(readFile(file).size(), 100u);
    writeFile(segment2, "gone");
    ASSERT_EQ(RDFtruncate(f.remoteConnection(), 2), 0);
    EXPECT_EQ(readFile(segment2), "");
    int32_t count = -1;
    ASSERT_EQ(f.readAvailable(buffer, 90, 50, count), 0);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(f.read(buffer, 90, 50), FILEerrShortRead);

    // Further segments are made, selected and deleted on the server.
    qfile second;
    ASSERT_EQ(second.createSegment(f.remoteConnection(), 2), 0);
    EXPECT_TRUE(fileExists(segment2));
    ASSERT_EQ(second.write("seg2", 0, 4), 0);
    EXPECT_EQ(readFile(segment2), "seg2");
    ASSERT_EQ(second.deleteSegment(), 0);
    EXPECT_FALSE(fileExists(segment2));
    EXPECT_FALSE(second.isOpen());

    // Read-only: the server refuses writes, and the client says so with the server's words.
    qfile reader;
    ASSERT_EQ(openRemote(reader, file, true), 0);
    EXPECT_EQ(reader.write("no", 0, 2), RDFerrServer);
    EXPECT_EQ(server->requests().back().code, RDFreqWrite);
}

TEST_F(RemoteClient, LocksAreTheServersAndDieWithTheConnection)
{
    qfile a, b;
    ASSERT_EQ(openRemote(a, file), 0);
    ASSERT_EQ(openRemote(b, file), 0);
    EXPECT_NE(a.remoteConnection(), b.remoteConnection());
    EXPECT_TRUE(a.lock(100, 10));
    EXPECT_FALSE(b.lock(105, 1));
    EXPECT_TRUE(b.lock(110, 1));
    a.unlock(100, 10);
    EXPECT_TRUE(b.lock(105, 1));
    EXPECT_TRUE(a.lock(0, 1));
    a.close();
    EXPECT_TRUE(b.lock(0, 1));
}

TEST_F(RemoteClient, AShortReadIs1207ExactlyAndACountOtherwise)
{
    qfile f;
    ASSERT_EQ(openRemote(f, file), 0);
    char buffer[100];
    server->failNext({fakeFault::shortRead, RDFreqRead, 60, ""});
    EXPECT_EQ(f.read(buffer, 0, 100), FILEerrShortRead);
    server->failNext({fakeFault::shortRead, RDFreqRead, 60, ""});
    int32_t count = 0;
    EXPECT_EQ(f.readAvailable(buffer, 0, 100, count), 0);
    EXPECT_EQ(count, 60);
    EXPECT_EQ(f.position(), 60);
}

TEST_F(RemoteClient, AServerErrorShowsItsNumberAndMessage)
{
    qfile f;
    ASSERT_EQ(openRemote(f, file), 0);
    char buffer[10];
    server->failNext({fakeFault::errorReply, RDFreqRead, 7, "disk full"});
    int e = f.read(buffer, 0, 10);
    EXPECT_EQ(e, RDFerrServer);
    std::string text = lastMessage(e, f);
    EXPECT_NE(text.find(server->name(file)), std::string::npos) << text;
    EXPECT_NE(text.find("error 7"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 11), "//disk full") << text;
    EXPECT_EQ(ERRcomposedNumber(), RDFerrServer);

    // An error without a message has no "//"; a long one is cut; the file goes on working.
    server->failNext({fakeFault::errorReply, RDFreqRead, 12, ""});
    EXPECT_EQ(f.read(buffer, 0, 10), RDFerrServer);
    std::string bare = lastMessage(RDFerrServer, f);
    ASSERT_NE(bare.find("error 12"), std::string::npos) << bare;
    EXPECT_EQ(bare.find("//", bare.find("error 12")), std::string::npos) << bare;
    EXPECT_EQ(f.read(buffer, 0, 10), 0);
    EXPECT_EQ(std::string(buffer, 10), std::string(10, 'a'));
    EXPECT_EQ(RDFserverMessage(reinterpret_cast<const uint8_t*>(std::string(2000, 'm').data()), 2000).size(),
              RDFmessageKeep);

    // An open the server refuses leaves the file closed and frees the connection.
    qfile missing;
    EXPECT_EQ(openRemote(missing, path("missing.df1")), RDFerrServer);
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(RDFfirstConnection(), f.remoteConnection());
    EXPECT_EQ(RDFfirstConnection()->next, nullptr);
}

TEST_F(RemoteClient, ConnectionFailuresGive1258WithTheirCodeAndTheFileStaysUsable)
{
    qfile f;
    ASSERT_EQ(openRemote(f, file), 0);
    RDFsetReceiveTimeout(300);
    struct {
        fakeFaultSpec fault;
        int code;
    } cases[] = {
        {{fakeFault::silence, RDFreqRead, 0, ""}, RDFfailSilent},
        {{fakeFault::closeAtOnce, RDFreqRead, 0, ""}, RDFfailSilent},
        {{fakeFault::hugeLength, RDFreqRead, 0xFFFFFFFFu, ""}, RDFfailHeader},  // 4 GiB announced
        {{fakeFault::hugeLength, RDFreqRead, 10 + RDFreadSlack + 1, ""}, RDFfailHeader},
        {{fakeFault::overflowLengths, RDFreqRead, 0, ""}, RDFfailHeader},  // the sum wraps to 16
        {{fakeFault::badMagic, RDFreqRead, 0, ""}, RDFfailHeader},
        {{fakeFault::partHeader, RDFreqRead, 0, ""}, RDFfailHeader},
        {{fakeFault::partData, RDFreqRead, 5, ""}, RDFfailData},
    };
    char buffer[10];
    for (const auto& c : cases) {
        server->failNext(c.fault);
        int e = f.read(buffer, 0, 10);
        EXPECT_EQ(e, FILEerrNotConnected) << int(c.fault.kind);
        std::string text = lastMessage(e, f);
        EXPECT_NE(text.find(server->name(file)), std::string::npos) << text;
        EXPECT_NE(text.find("(code " + std::to_string(c.code) + ")"), std::string::npos) << text;
        EXPECT_EQ(ERRcomposedNumber(), FILEerrNotConnected);
        // The next request finds the connection made again, and the file open again.
        std::memset(buffer, 0, sizeof buffer);
        EXPECT_EQ(f.read(buffer, 300, 10), 0) << int(c.fault.kind);
        EXPECT_EQ(std::string(buffer, 10), std::string(10, 'b'));
    }

    // A connection that held locks is not made again: the locks went with it.
    ASSERT_TRUE(f.lock(0, 1));
    server->failNext({fakeFault::closeAtOnce, RDFreqRead, 0, ""});
    EXPECT_EQ(f.read(buffer, 0, 10), FILEerrNotConnected);
    int opens = server->count(RDFreqOpen);
    EXPECT_EQ(f.read(buffer, 0, 10), FILEerrNotConnected);
    EXPECT_EQ(server->count(RDFreqOpen), opens);
    f.close();
    EXPECT_EQ(RDFfirstConnection(), nullptr);
}

TEST_F(RemoteClient, NoServerGivesCode2)
{
    uint16_t port = server->port();
    server.reset();
    qfile f;
    int e = f.open(osText("xkb://127.0.0.1:" + std::to_string(port) + ":" + file), false, false);
    EXPECT_EQ(e, FILEerrNotConnected);
    EXPECT_NE(lastMessage(e, f).find("(code 2:"), std::string::npos) << lastMessage(e, f);
    EXPECT_EQ(RDFfirstConnection(), nullptr);
    server = std::make_unique<remoteTestServer>(dir);
}

TEST_F(RemoteClient, KeepAlivesFollowTheServersTimeOut)
{
    // A clock of whole ticks (TIMEticks of t * 100 / 6 milliseconds is t).
    std::atomic<uint64_t> ticks{60000};
    TIMEsetClock([&] { return ticks.load() * 100 / 6; });
    auto advanceTicks = [&](uint64_t n) { ticks += n; };
    auto pass = [] {
        qlockGuard lock;  // as the polling thread does
        RDFkeepAlive();
    };
    struct {
        uint32_t timeout;
        uint32_t interval;
    } cases[] = {{600, 18000}, {3, 60}, {1, 0}, {0, 0}};
    for (const auto& c : cases) {
        server->setIdleTimeout(c.timeout);
        int before = server->keepAlives();
        qfile f;
        ASSERT_EQ(openRemote(f, file), 0);
        EXPECT_EQ(f.remoteConnection()->keepAliveTicks, c.interval) << c.timeout;
        if (!c.interval) {
            advanceTicks(1000000);
            pass();
            EXPECT_EQ(server->keepAlives(), before) << c.timeout;
            continue;
        }
        EXPECT_EQ(f.remoteConnection()->lastSend.load(), TIMEticks());
        advanceTicks(c.interval - 1);
        pass();
        EXPECT_EQ(server->keepAlives(), before) << c.timeout;
        advanceTicks(1);
        pass();
        pass();
        EXPECT_EQ(keepAlivesSeen(before + 1), before + 1) << c.timeout;
        // A request counts as a send, and the connection keeps working after the keep-alives.
        advanceTicks(c.interval - 1);
        char buffer[4];
        ASSERT_EQ(f.read(buffer, 0, 4), 0);
        advanceTicks(c.interval - 1);
        pass();
        EXPECT_EQ(keepAlivesSeen(before + 1), before + 1) << c.timeout;
        advanceTicks(1);
        pass();
        EXPECT_EQ(keepAlivesSeen(before + 2), before + 2) << c.timeout;
        ASSERT_EQ(f.read(buffer, 0, 4), 0);
        EXPECT_EQ(std::string(buffer, 4), "aaaa");
    }
}

TEST_F(RemoteClient, AKeepAliveNeverWaitsForTheServerUnderTheGlobalLock)
{
    std::atomic<uint64_t> ticks{60000};
    TIMEsetClock([&] { return ticks.load() * 100 / 6; });
    server->setIdleTimeout(600);
    server->setKeepAlivesUnanswered(true);
    RDFsetReceiveTimeout(300);
    char buffer[4];
    auto pass = [] {
        qlockGuard lock;
        RDFkeepAlive();
    };
    // The next request reads (here: waits for) the answer, then connects again and is served.
    qfile f;
    ASSERT_EQ(openRemote(f, file), 0);
    ticks += 18000;
    auto start = std::chrono::steady_clock::now();
    pass();
    pass();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_EQ(keepAlivesSeen(1), 1);
    int opens = server->count(RDFreqOpen);
    ASSERT_EQ(f.read(buffer, 0, 4), 0);
    EXPECT_EQ(std::string(buffer, 4), "aaaa");
    EXPECT_EQ(server->count(RDFreqOpen), opens + 1);

    // With no request, a later pass gives up on the answer once a request would have.
    ticks += 18000;
    pass();
    EXPECT_EQ(keepAlivesSeen(2), 2);
    EXPECT_GE(f.remoteConnection()->socket, 0);
    ticks += 18;  // 300 milliseconds
    pass();
    EXPECT_LT(f.remoteConnection()->socket, 0);
    ASSERT_EQ(f.read(buffer, 300, 4), 0);
    EXPECT_EQ(std::string(buffer, 4), "bbbb");
}

TEST_F(RemoteClient, TheConnectionLivesUntilItsLastSegmentIsClosed)
{
    writeFile(segment2, "");
    qfile first, copy, second;
    ASSERT_EQ(openRemote(first, file), 0);
    rdfconn* c = first.remoteConnection();
    EXPECT_EQ(c->useCount, 1);
    copy.copyFrom(first);
    ASSERT_EQ(second.attachSegment(c, 2), 0);
    EXPECT_EQ(c->useCount, 3);
    first.close();  // the others still read through it
    char buffer[4];
    EXPECT_EQ(copy.read(buffer, 0, 4), 0);
    EXPECT_EQ(server->count(RDFreqClose), 0);
    copy.close();
    second.close();
    EXPECT_EQ(server->count(RDFreqClose), 1);
    EXPECT_EQ(RDFfirstConnection(), nullptr);
    // No keep-alive goes to a freed connection.
    RDFkeepAlive();
}

TEST_F(RemoteClient, TheListOfTheServersFiles)
{
    using namespace std::string_literals;
    server->setFileList("a.df1\0People\0b.df1\0\0\0"s);
    std::vector<rdfentry> list;
    ASSERT_EQ(RDFlistFiles(osText(server->name("")), list), 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].path, "a.df1");
    EXPECT_EQ(list[0].text, "People");
    EXPECT_EQ(list[1].path, "b.df1");
    EXPECT_EQ(list[1].text, "");
    auto log = server->requests();
    ASSERT_EQ(log.size(), 1u);  // no file is opened for the list
    EXPECT_EQ(log[0].code, RDFreqList);
    EXPECT_EQ(RDFfirstConnection(), nullptr);

    EXPECT_EQ(RDFlistFiles(osText("xkb://1.2.3.4:port"), list), FILEerrNotFound);

    struct {
        std::string bytes;
        bool ok;
        size_t entries;
    } cases[] = {
        {"\0"s, true, 0},
        {"a\0t\0\0"s, true, 1},
        {""s, false, 0},           // no end
        {"a\0t\0"s, false, 0},     // no empty path at the end
        {"a\0t"s, false, 0},       // a text without its zero byte
        {"a"s, false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RDFparseFileList(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), list), c.ok)
            << c.bytes.size();
        if (c.ok) {
            EXPECT_EQ(list.size(), c.entries);
        }
    }
    // Browsing shows the texts (the path where there is none) and appends the chosen path.
    std::vector<std::string> shown;
    int choice = 1;
    DMservices services = DMserviceTable();
    DMservices chooser = services;
    chooser.chooseRemoteFile = [&](const strxxx&, const std::vector<std::string>& texts) {
        shown = texts;
        return choice;
    };
    DMsetServices(chooser);
    str255 name = osText(server->name(""));
    name.setLength(name.length() - 1);  // "xkb://127.0.0.1:port"
    std::string base = textOf(name);
    ASSERT_EQ(RDFbrowse(name), 0);
    EXPECT_EQ(shown, (std::vector<std::string>{"People", "b.df1"}));
    EXPECT_EQ(textOf(name), base + ":b.df1");
    choice = -1;
    name = osText(base);
    EXPECT_EQ(RDFbrowse(name), ERRuserBreak);
    EXPECT_EQ(textOf(name), base);
    name = osText("xkb://1.2.3.4");
    EXPECT_EQ(RDFbrowse(name), FILEerrNotFound);
    DMsetServices(services);
    name = osText(base);
    EXPECT_EQ(RDFbrowse(name), ERRuserBreak);  // no dialog to show it in

    server->setFileList("a\0t"s);  // a list that never ends is an incomplete reply
    EXPECT_EQ(RDFlistFiles(osText(server->name("")), list), FILEerrNotConnected);
    EXPECT_TRUE(list.empty());
}

}  // namespace
