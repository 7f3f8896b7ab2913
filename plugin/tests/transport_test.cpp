// The transport: request frames, the reply check, local TCP with a loopback server, the tunnel.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "core/base64.h"
#include "core/byteorder.h"
#include "os/settingsfile.h"
#include "os/socket.h"
#include "plugin/tests/fakehost.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A reply frame as the server writes it: length (payload + 18), magic, version 1, type, payload.
Bytes replyFrame(std::uint16_t type, const std::string& payload, std::uint32_t lengthField = 0,
                 std::uint16_t version = 1)
{
    Bytes b(18 + payload.size());
    BYTEputLongBE(lengthField ? lengthField : std::uint32_t(b.size()), b.data());
    std::memcpy(b.data() + 4, "ZARVO_KLPW", 10);
    BYTEputShortBE(version, b.data() + 14);
    BYTEputShortBE(type, b.data() + 16);
    std::memcpy(b.data() + 18, payload.data(), payload.size());
    return b;
}

tReplyRecord check(tCommsLink& link, const Bytes& reply, bool raw = false)
{
    link.replyBuffer = reply;
    PLGcheckReply(link, raw);
    tReplyRecord r;
    EXPECT_TRUE(PLGtakeReply(link, r));
    return r;
}

std::string dataOf(const tReplyRecord& r)
{
    return r.data ? std::string(static_cast<const char*>(r.data), std::size_t(r.length < 0 ? -r.length : r.length))
                  : "";
}

bool waitForReply(tCommsLink& link, tReplyRecord& r)
{
    for (int i = 0; i < 1000; ++i) {
        if (PLGtakeReply(link, r))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A loopback server answering one connection with the given bytes; it keeps the request.
struct LoopbackServer {
    int listener = -1;
    std::uint16_t port = 0;
    std::thread thread;
    Bytes request;

    explicit LoopbackServer(Bytes answer, bool allow = true)
    {
        int error = 0;
        listener = os::sockCreate(error);
        os::sockBind(listener, 0x7F000001, 0);
        os::sockListen(listener, 1);
        port = os::sockLocalPort(listener);
        if (allow)
            os::settingsWrite(PLGsettingsSection, PLGsettingLocalPorts, "1, " + std::to_string(port));
        thread = std::thread([this, answer] {
            int error = 0;
            std::uint32_t peer = 0;
            int fd = -1;
            while (fd < 0 && os::sockWait(listener, false, 5000, error) > 0)
                fd = os::sockAccept(listener, peer, error);
            if (fd < 0)
                return;
            unsigned char buf[4096];
            while (request.size() < 4 || request.size() < BYTEgetLongBE(request.data())) {
                if (os::sockWait(fd, false, 5000, error) <= 0)
                    break;
                long n = os::sockRecv(fd, buf, sizeof buf, error);
                if (n <= 0)
                    break;
                request.insert(request.end(), buf, buf + n);
            }
            std::size_t sent = 0;
            while (sent < answer.size()) {
                long n = os::sockSend(fd, answer.data() + sent, answer.size() - sent, error);
                if (n > 0)
                    sent += std::size_t(n);
                else
                    os::sockWait(fd, true, 1000, error);
            }
            os::sockWait(fd, false, 2000, error);
            os::sockClose(fd, false);
        });
    }
    ~LoopbackServer()
    {
        thread.join();
        os::sockClose(listener, false);
    }
};

}  // namespace

TEST(PluginFrames, RequestFrameLayout)
{
    Bytes frame;
    PLGbuildFrame(frame, PLGmessEvent, false, "5912", "ab", 2);
    const Bytes expected = {0, 0, 0, 29, 'Z', 'A', 'R', 'V', 'O', '_', 'K', 'L', 'P', 'W', 0, 1, 0, 5,
                            0, 0, 0, 0,  4,   '5', '9', '1', '2', 'a', 'b'};
    EXPECT_EQ(frame, expected);
    PLGbuildFrame(frame, PLGmessConnect, true, "", nullptr, 0);
    EXPECT_EQ(frame.size(), 23u);
    EXPECT_EQ(BYTEgetLongBE(frame.data() + 18), 1u);
    EXPECT_EQ(PLGlocalPortOf("5912"), 5912);
    EXPECT_EQ(PLGlocalPortOf("lib,host:7001"), 7001);
    EXPECT_EQ(PLGlocalPortOf("host/x:81"), 81);
    EXPECT_EQ(PLGtrim("  5912 "), "5912");
    std::string url = "http://www.example.com:8080/cgi";
    EXPECT_EQ(PLGcutUrlPort(url), 8080);
    EXPECT_EQ(url, "http://www.example.com");
}

TEST(PluginFrames, ReplyCheck)
{
    FakeHost& host = fakeHost();
    (void)host;
    tCommsLink link;
    struct Case {
        Bytes reply;
        eCommsError error;
    };
    Bytes longer = replyFrame(PLGmessEvent, std::string(23, 'x'), 40);
    Bytes badMagic = replyFrame(PLGmessEvent, "");
    badMagic[5] = 'Y';
    const Case cases[] = {
        {Bytes(17, 0), eCommsTooShort},
        {longer, eCommsBadLength},
        {badMagic, eCommsUnrecognised},
        {replyFrame(PLGmessEvent, "", 0, 2), eCommsBadVersion},
        {replyFrame(PLGmessRConnect, std::string("\xCC\x09name", 6)), eCommsTooShort},
    };
    for (const auto& c : cases) {
        tReplyRecord r = check(link, c.reply);
        EXPECT_EQ(r.type, PLGmessError);
        EXPECT_EQ(link.error, c.error);
        EXPECT_EQ(dataOf(r), PLGerrorText(c.error));
    }
    tReplyRecord ok = check(link, replyFrame(PLGmessRConnect, std::string("\xCC\x05" "Alicerest", 11)));
    EXPECT_EQ(ok.type, PLGmessRConnect);
    EXPECT_EQ(ok.text, "Alice");
    EXPECT_EQ(dataOf(ok), "rest");
    tReplyRecord plain = check(link, replyFrame(PLGmessRConnect, "\x01\x02"));
    EXPECT_EQ(plain.text, "");
    EXPECT_EQ(plain.length, 2);
    tReplyRecord raw = check(link, Bytes{'<', 'h', '>'}, true);
    EXPECT_EQ(raw.type, PLGmessError);
    EXPECT_EQ(raw.length, -3);
}

TEST(PluginTransport, LocalExchangeWithProgress)
{
    FakeHost& host = fakeHost();
    NP_Initialize(&host.browser);
    LoopbackServer server(replyFrame(PLGmessRConnect, std::string(3000, 'p')));
    tCommsLink link;
    link.browser = &host.browser;
    std::string url, script;
    ASSERT_EQ(PLGsendMessage(link, url, script, " " + std::to_string(server.port) + " ", nullptr, 5, PLGmessConnect,
                             "hi", 2, true, false),
              1);
    tReplyRecord r;
    ASSERT_TRUE(waitForReply(link, r));
    EXPECT_EQ(r.type, PLGmessRConnect);
    EXPECT_EQ(r.length, 3000);
    {
        std::lock_guard<std::mutex> hold(host.progressLock);
        ASSERT_FALSE(host.progress.empty());
        EXPECT_EQ(host.progress.back(), std::make_pair(3018, 3018));
    }
    PLGcloseTransport(link);
    server.thread.join();
    server.thread = std::thread([] {});
    // The request went out whole, its name the trimmed port.
    Bytes expected;
    PLGbuildFrame(expected, PLGmessConnect, false, std::to_string(server.port), "hi", 2);
    EXPECT_EQ(server.request, expected);
    NP_Shutdown();
}

TEST(PluginTransport, OnlyAllowedLocalPorts)
{
    os::settingsWrite(PLGsettingsSection, PLGsettingLocalPorts, " 5912,x, 7001 ,99999");
    EXPECT_TRUE(PLGlocalPortAllowed(5912));
    EXPECT_TRUE(PLGlocalPortAllowed(7001));
    EXPECT_FALSE(PLGlocalPortAllowed(5913));
    EXPECT_FALSE(PLGlocalPortAllowed(0));
    // A page naming a port the user did not allow reaches nothing, not even a listener there.
    fakeHost();
    {
        LoopbackServer server(Bytes{}, false);
        tCommsLink link;
        std::string url, script;
        PLGsendMessage(link, url, script, std::to_string(server.port), nullptr, 0, PLGmessEvent, nullptr, 0, false,
                       false);
        tReplyRecord r;
        ASSERT_TRUE(waitForReply(link, r));
        EXPECT_EQ(link.error, eCommsLocalConnect);
        PLGcloseTransport(link);
        // Let the server's accept give up: connect once ourselves and go.
        int error = 0;
        int fd = os::sockCreate(error);
        os::sockConnect(fd, 0x7F000001, server.port, 1000);
        os::sockClose(fd, false);
    }
}

TEST(PluginTransport, LocalFailures)
{
    fakeHost();
    {
        // Nobody listens: tried again after the pause, then given up.
        int error = 0;
        int fd = os::sockCreate(error);
        os::sockBind(fd, 0x7F000001, 0);
        std::uint16_t port = os::sockLocalPort(fd);
        os::sockClose(fd, false);
        os::settingsWrite(PLGsettingsSection, PLGsettingLocalPorts, std::to_string(port));
        tCommsLink link;
        link.connectRetries = 1;
        link.connectRetryMs = 20;
        std::string url, script;
        ASSERT_EQ(PLGsendMessage(link, url, script, std::to_string(port), nullptr, 0, PLGmessEvent, nullptr, 0,
                                 false, false),
                  1);
        tReplyRecord r;
        ASSERT_TRUE(waitForReply(link, r));
        EXPECT_EQ(link.error, eCommsLocalConnect);
        EXPECT_EQ(dataOf(r), PLGerrorText(eCommsLocalConnect));
        PLGcloseTransport(link);
    }
    struct Case {
        Bytes answer;
        eCommsError error;
    };
    Bytes huge = {0x7F, 0xFF, 0xFF, 0xFF};
    const Case cases[] = {{{0, 0, 0, 10}, eCommsTooShort}, {huge, eCommsInvalidLength}, {{0, 0, 0, 40, 1}, eCommsWebRead}};
    for (const auto& c : cases) {
        LoopbackServer server(c.answer);
        tCommsLink link;
        std::string url, script;
        PLGsendMessage(link, url, script, std::to_string(server.port), nullptr, 0, PLGmessEvent, nullptr, 0, false,
                       false);
        tReplyRecord r;
        ASSERT_TRUE(waitForReply(link, r));
        EXPECT_EQ(link.error, c.error);
        PLGcloseTransport(link);
    }
}

TEST(PluginTransport, BusyAndCancel)
{
    fakeHost();
    os::settingsWrite(PLGsettingsSection, PLGsettingLocalPorts, "1");
    tCommsLink link;
    link.connectRetries = 50;
    link.connectRetryMs = 20;
    std::string url, script;
    // Port 1 on loopback refuses: the worker keeps trying while the next requests arrive.
    ASSERT_EQ(PLGsendMessage(link, url, script, "1", nullptr, 0, PLGmessEvent, nullptr, 0, false, false), 1);
    EXPECT_EQ(PLGsendMessage(link, url, script, "1", nullptr, 0, PLGmessEvent, nullptr, 0, false, false), 0);
    EXPECT_EQ(link.error, eCommsBusy);
    EXPECT_EQ(PLGsendMessage(link, url, script, "1", nullptr, 0, PLGmessCancel, nullptr, 0, false, false), 0);
    EXPECT_TRUE(link.state & PLGstateBusy);
    PLGcloseTransport(link);
    tCommsLink idle;
    EXPECT_EQ(PLGsendMessage(idle, url, script, "", nullptr, 0, PLGmessCancel, nullptr, 0, false, false), 1);
    PLGcloseTransport(idle);
}

TEST(PluginTunnel, BodyAndPost)
{
    for (auto [n, length] : {std::pair{1, 4}, {3, 4}, {4, 8}}) {
        Bytes frame(std::size_t(n), 'a');
        std::string body = PLGtunnelBody(frame.data(), frame.size(), false);
        EXPECT_EQ(body.substr(0, body.find('\n', 33) + 2),
                  "Content-type: zarvo/uurequest\r\nContent-length: " + std::to_string(length) + "\r\n\n");
    }
    EXPECT_NE(PLGtunnelBody(Bytes{1}.data(), 1, true).find("\r\n\r\n"), std::string::npos);

    FakeHost& host = fakeHost();
    tCommsLink link;
    link.browser = &host.browser;
    std::string url = "srv:8080", script = "/cgi/a,/cgi/b";
    ASSERT_EQ(PLGsendMessage(link, url, script, "", nullptr, 0, PLGmessConnect, "x", 1, false, false), 1);
    ASSERT_EQ(host.posts.size(), 1u);
    EXPECT_EQ(host.posts[0], "http://srv:8080/cgi/a,/cgi/b");
    std::string body = host.lastBody;
    std::string b64 = body.substr(body.find("\n\n") + 2);
    std::int32_t n = std::int32_t(b64.size());
    auto frame = B64decode(b64.data(), n);
    ASSERT_EQ(n, 24);
    EXPECT_EQ(BYTEgetLongBE(frame.get() + 18), 1u);  // through the tunnel

    // The reply stream: a text/html error page reaches the web client raw.
    PLGstreamNew(link.tunnel, "text/html");
    EXPECT_EQ(PLGstreamWrite(link.tunnel, 0, 5, "<html"), 5);
    PLGstreamNotify(link.tunnel, os::BPreasonDone);
    tReplyRecord r;
    ASSERT_TRUE(PLGtakeReply(link, r));
    EXPECT_EQ(r.type, PLGmessError);
    EXPECT_EQ(r.length, -5);

    // A later secure request changes only the scheme, and takes the script after the comma.
    url = "HTTP://Srv.Example/Path";
    script = "/cgi/a,/cgi/b";
    ASSERT_EQ(PLGsendMessage(link, url, script, "", nullptr, 5, PLGmessEvent, nullptr, 0, false, true), 1);
    EXPECT_EQ(host.posts.back(), "https://Srv.Example/Path/cgi/b");
    Bytes reply = replyFrame(PLGmessEvent + 1, "ok");
    std::int32_t rn = std::int32_t(reply.size());
    auto text = B64encode(reply.data(), rn);
    PLGstreamNew(link.tunnel, "zarvo/uuresponse");
    PLGstreamWrite(link.tunnel, 0, 10, text.get());
    PLGstreamWrite(link.tunnel, 10, rn - 10, text.get() + 10);
    PLGstreamNotify(link.tunnel, os::BPreasonDone);
    ASSERT_TRUE(PLGtakeReply(link, r));
    EXPECT_EQ(r.type, PLGmessEvent + 1);
    EXPECT_EQ(dataOf(r), "ok");
    ASSERT_FALSE(host.progress.empty());
    EXPECT_EQ(host.progress.back(), std::make_pair(rn, rn));

    // A broken stream, and a stream that is not base64.
    PLGsendMessage(link, url, script, "", nullptr, 0, PLGmessEvent, nullptr, 0, false, true);
    PLGstreamNew(link.tunnel, "zarvo/uuresponse");
    PLGstreamNotify(link.tunnel, os::BPreasonNetworkError);
    ASSERT_TRUE(PLGtakeReply(link, r));
    EXPECT_EQ(link.error, eCommsWebRead);
    PLGsendMessage(link, url, script, "", nullptr, 0, PLGmessEvent, nullptr, 0, false, true);
    PLGstreamNew(link.tunnel, "zarvo/uuresponse");
    PLGstreamWrite(link.tunnel, 0, 8, "AAAA*AAA");
    PLGstreamNotify(link.tunnel, os::BPreasonDone);
    ASSERT_TRUE(PLGtakeReply(link, r));
    EXPECT_EQ(link.error, eCommsUnrecognised);

    // A browser that refuses the post, or one too old to post at all: the request fails at once.
    host.postAnswer = os::BPerrIncompatibleVersion;
    EXPECT_EQ(PLGsendMessage(link, url, script, "", nullptr, 0, PLGmessEvent, nullptr, 0, false, true), 0);
    EXPECT_EQ(link.error, eCommsWebSend);
    EXPECT_FALSE(link.state & PLGstateBusy);
    host.postAnswer = os::BPerrNone;
    host.browser.version = 0x0008;
    std::size_t posts = host.posts.size();
    EXPECT_EQ(PLGsendMessage(link, url, script, "", nullptr, 0, PLGmessEvent, nullptr, 0, false, true), 0);
    EXPECT_EQ(link.error, eCommsWebSend);
    EXPECT_EQ(host.posts.size(), posts);
    PLGcloseTransport(link);
}

TEST(PluginMessages, RequestsReachTheTransportAndRepliesTheWebClient)
{
    FakeHost& host = fakeHost();
    NP_Initialize(&host.browser);
    os::BPpluginFuncs funcs;
    NP_GetEntryPoints(&funcs);
    os::BPinstance instance;
    char name[] = "WebServerUrl";
    char value[] = "srv";
    char* names[] = {name};
    char* values[] = {value};
    funcs.newInstance(PLGmimeType, &instance, 1, 1, names, values, nullptr);
    os::BPwindow window;
    window.window = 5;
    funcs.setWindow(&instance, &window);
    tPluginClient& c = *static_cast<tPluginData*>(instance.pdata)->client;
    c.statusShown = -1;
    EXPECT_EQ(PLGcommProc(c.inst, PLGmessConnect, nullptr, 0, &c, 0, nullptr, 0), 1);
    EXPECT_EQ(c.statusShown, -1);  // a connect leaves the status display alone
    ASSERT_EQ(host.posts.size(), 1u);
    Bytes reply = replyFrame(PLGmessRConnect, "ready");
    c.link->replyBuffer = reply;
    PLGcheckReply(*c.link, false);
    // The reply poll: timer 110, then message 1025 to the same window.
    PLGwindowProc(5, 0x0113, PLGtimerReply, 0);
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_EQ(host.results[0].second, "ready");
    EXPECT_EQ(c.statusShown, PLGstatusReply);
    EXPECT_EQ(PLGcommProc(c.inst, PLGmessEvent, nullptr, 0, &c, 0, nullptr, 0), 1);
    EXPECT_EQ(c.statusShown, PLGstatusRequest);
    EXPECT_TRUE(c.statusTunnel);
    // Control request 114 takes the reply at once when there is one.
    c.link->replyBuffer = reply;
    PLGcheckReply(*c.link, false);
    int dummy = 0;
    EXPECT_EQ(PLGcommProc(c.inst, PLGctlWaitReply, &dummy, 0, &c, 0, nullptr, 0), 1);
    EXPECT_EQ(host.results.size(), 2u);
    funcs.destroy(&instance, nullptr);
    NP_Shutdown();
    EXPECT_EQ(host.allocations, 0);
}

TEST(PluginTunnel, DisconnectGoesOverTheOwnSocket)
{
    FakeHost& host = fakeHost();
    int error = 0;
    int listener = os::sockCreate(error);
    os::sockBind(listener, 0x7F000001, 0);
    os::sockListen(listener, 1);
    std::uint16_t port = os::sockLocalPort(listener);
    std::string received;
    std::thread server([&] {
        int e = 0;
        std::uint32_t peer = 0;
        int fd = -1;
        while (fd < 0 && os::sockWait(listener, false, 5000, e) > 0)
            fd = os::sockAccept(listener, peer, e);
        if (fd < 0)
            return;
        char buf[1024];
        for (;;) {
            std::size_t head = received.find("\r\n\r\n", received.find("Content-length"));
            std::size_t at = received.find("Content-length: ");
            if (head != std::string::npos && at != std::string::npos &&
                received.size() >= head + 4 + std::stoul(received.substr(at + 16)))
                break;
            if (os::sockWait(fd, false, 5000, e) <= 0)
                break;
            long n = os::sockRecv(fd, buf, sizeof buf, e);
            if (n <= 0)
                break;
            received.append(buf, std::size_t(n));
        }
        os::sockSend(fd, "HTTP/1.1 200 OK\r\n\r\n", 19, e);
        os::sockWait(fd, false, 2000, e);
        os::sockClose(fd, false);
    });
    tCommsLink link;
    link.browser = &host.browser;
    std::string url = "http://127.0.0.1:" + std::to_string(port), script = "/cgi/klpw";
    EXPECT_EQ(PLGsendMessage(link, url, script, "", nullptr, 0, PLGmessDisconnect, nullptr, 0, false, false), 1);
    server.join();
    os::sockClose(listener, false);
    EXPECT_TRUE(host.posts.empty());  // not through the browser
    EXPECT_EQ(received.rfind("POST /cgi/klpw HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-type: zarvo/uurequest\r\n"
                             "Content-length: 32\r\n\r\n",
                             0),
              0u)
        << received;
    tReplyRecord r;
    ASSERT_TRUE(PLGtakeReply(link, r));
    EXPECT_EQ(r.type, PLGmessRDisconnect);
    EXPECT_EQ(r.length, 0);
    EXPECT_FALSE(link.state & PLGstateBusy);
    PLGcloseTransport(link);
}

// The scheme of the requests after the first follows the request's security; a client that
// speaks to its server directly has no URL, and keeps none (its requests would otherwise go
// through the browser from the second on).
TEST(PluginTransport, LaterRequestsAdjustTheSchemeOfAUrlOnly)
{
    struct Case {
        const char* url;
        const char* script;
        bool secure;
        const char* wantUrl;
        const char* wantScript;
    };
    const Case cases[] = {
        {"", "", false, "", ""},
        {"", "/a,/b", true, "", "/a,/b"},
        {"Srv.Example/x", "", false, "http://Srv.Example/x", ""},
        {"https://srv", "/plain,/secure", false, "http://srv", "/plain"},
        {"http://srv", "/plain,/secure", true, "https://srv", "/secure"},
        {"HTTPS://srv", "", true, "https://srv", ""},
    };
    for (const Case& c : cases) {
        std::string url = c.url, script = c.script;
        PLGadjustUrl(url, script, c.secure);
        EXPECT_EQ(url, c.wantUrl) << c.url;
        EXPECT_EQ(script, c.wantScript) << c.url;
    }
}
