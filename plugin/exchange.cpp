// plugin/exchange: the three ways a request frame reaches the web client server. The local
// exchange (worker thread) talks TCP to 127.0.0.1; the tunnel posts the base64 frame through the
// browser and collects the reply stream; a disconnect in tunnel mode goes over a socket of the
// plug-in's own, so that it still leaves while the page is closing.
//
// Peers are not trusted: a reply may announce at most PLGreplyLimit bytes (error 19 beyond), a
// tunnelled reply must be clean base64 (error 14 otherwise), and the own-socket post waits a
// bounded time for its answer.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/base64.h"
#include "core/byteorder.h"
#include "os/settingsfile.h"
#include "os/socket.h"
#include "plugin/transport.h"

namespace {

constexpr std::uint32_t loopback = 0x7F000001;
constexpr std::size_t replyHeader = 18;
constexpr int waitSliceMs = 200;
constexpr char requestType[] = "zarvo/uurequest";
constexpr char responseType[] = "zarvo/uuresponse";

std::int32_t base64Length(std::size_t n) { return std::int32_t((n + 2) / 3 * 4); }

// Waits until the socket can be read, for as long as it is still the exchange's socket (a cancel
// or a close takes it away); false when it was taken or failed.
bool waitReadable(tCommsLink& link, int fd)
{
    for (;;) {
        if (link.local.socket.load() != fd)
            return false;
        int error = 0;
        int ready = os::sockWait(fd, false, waitSliceMs, error);
        if (ready > 0)
            return true;
        if (ready < 0)
            return false;
    }
}

// Receives exactly n bytes; false when the connection failed or ended first.
bool receiveAll(tCommsLink& link, int fd, unsigned char* out, std::size_t n, std::int32_t total, std::size_t& got,
                bool progress)
{
    while (got < n) {
        if (!waitReadable(link, fd))
            return false;
        int error = 0;
        long r = os::sockRecv(fd, out + got, n - got, error);
        if (r < 0 && os::sockWouldBlock(error))
            continue;
        if (r <= 0)
            return false;
        got += std::size_t(r);
        if (progress)
            PLGprogress(link, total, std::int32_t(got));
    }
    return true;
}

bool sendAll(int fd, const void* bytes, std::size_t n)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    while (n) {
        int error = 0;
        long r = os::sockSend(fd, p, n, error);
        if (r < 0 && os::sockWouldBlock(error)) {
            if (os::sockWait(fd, true, waitSliceMs * 10, error) <= 0)
                return false;
            continue;
        }
        if (r <= 0)
            return false;
        p += r;
        n -= std::size_t(r);
    }
    return true;
}

int connectLocal(tCommsLink& link)
{
    for (int attempt = 0; attempt <= link.connectRetries; ++attempt) {
        if (attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(link.connectRetryMs));
        if (link.state & PLGstateClosing)
            return -1;
        int error = 0;
        int fd = os::sockCreate(error);
        if (fd < 0)
            return -1;
        error = os::sockConnect(fd, loopback, link.localPort, link.connectRetryMs * 5);
        if (error == 0)
            return fd;
        os::sockClose(fd, false);
    }
    return -1;
}

void failLocal(tCommsLink& link, int fd, eCommsError code)
{
    if (fd >= 0 && link.local.socket.compare_exchange_strong(fd, -1))
        os::sockClose(fd, true);
    PLGdeliverResult(link, PLGmessError, nullptr, 0, code, "", "");
}

std::string lower(std::string s)
{
    for (auto& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The disconnect over the plug-in's own socket; the result is always a disconnect reply.
int ownSocketPost(tCommsLink& link)
{
    std::string host = lower(link.url);
    if (host.find("http://") != std::string::npos)
        host.erase(0, 7);
    else if (host.find("https://") != std::string::npos)
        host.erase(0, 8);
    host = host.substr(0, host.find('/'));
    bool whole = false;
    std::uint32_t address = 0;
    if (os::sockParseAddress(host, address) || os::sockResolve(host, address)) {
        int error = 0;
        int fd = os::sockCreate(error);
        if (fd >= 0 && os::sockConnect(fd, address, link.urlPort ? link.urlPort : 80, PLGownSocketWaitMs) == 0) {
            std::string head = "POST " + link.script + " HTTP/1.1\r\nHost: " + host + "\r\n";
            whole = sendAll(fd, head.data(), head.size()) &&
                    sendAll(fd, link.tunnel.body.data(), link.tunnel.body.size());
            if (whole && os::sockWait(fd, false, PLGownSocketWaitMs, error) > 0) {
                unsigned char first;
                os::sockRecv(fd, &first, 1, error);
            }
        }
        if (fd >= 0)
            os::sockClose(fd, true);
    }
    PLGdeliverResult(link, PLGmessRDisconnect, nullptr, 0, eCommsNone, "", "");
    return whole ? 1 : 0;
}

}  // namespace

bool PLGlocalPortAllowed(std::uint16_t port)
{
    std::string list;
    if (port == 0 || !os::settingsRead(PLGsettingsSection, PLGsettingLocalPorts, list))
        return false;
    for (std::size_t at = 0; at <= list.size();) {
        std::size_t end = std::min(list.find(',', at), list.size());
        std::string item = PLGtrim(list.substr(at, end - at));
        if (!item.empty() && item.find_first_not_of("0123456789") == std::string::npos && item.size() <= 5 &&
            std::stoul(item) == port)
            return true;
        at = end + 1;
    }
    return false;
}

void PLGlocalExchange(tCommsLink& link)
{
    // A page names the port: only the ports the user allowed may be reached, so that no page can
    // make the plug-in talk to another local service.
    if (!PLGlocalPortAllowed(link.localPort)) {
        failLocal(link, -1, eCommsLocalConnect);
        return;
    }
    int fd = connectLocal(link);
    if (fd < 0) {
        failLocal(link, -1, eCommsLocalConnect);
        return;
    }
    link.local.socket = fd;
    if (!sendAll(fd, link.request.data(), link.request.size())) {
        failLocal(link, fd, eCommsLocalSend);
        return;
    }
    unsigned char head[4];
    std::size_t got = 0;
    if (!receiveAll(link, fd, head, 4, 0, got, false)) {
        failLocal(link, fd, eCommsLocalReceive);
        return;
    }
    // The sender that waits is let go as soon as the server starts to answer.
    if (link.state & PLGstateWaiting) {
        link.state &= std::uint8_t(~PLGstateWaiting);
        link.thread.replyReady.release();
    }
    std::uint32_t total = BYTEgetLongBE(head);
    if (total < replyHeader) {
        failLocal(link, fd, eCommsTooShort);
        return;
    }
    if (total > std::uint32_t(PLGreplyLimit)) {
        failLocal(link, fd, eCommsInvalidLength);
        return;
    }
    try {
        link.replyBuffer.assign(total, 0);
    } catch (const std::bad_alloc&) {
        failLocal(link, fd, eCommsMemory);
        return;
    }
    std::memcpy(link.replyBuffer.data(), head, 4);
    if (!receiveAll(link, fd, link.replyBuffer.data(), total, std::int32_t(total), got, true)) {
        failLocal(link, fd, eCommsWebRead);
        return;
    }
    if (link.local.socket.compare_exchange_strong(fd, -1))
        os::sockClose(fd, false);
    PLGcheckReply(link, false);
}

std::string PLGtunnelBody(const unsigned char* frame, std::size_t n, bool ownSocket)
{
    std::string body = std::string("Content-type: ") + requestType + "\r\nContent-length: " +
                       std::to_string(base64Length(n)) + (ownSocket ? "\r\n\r\n" : "\r\n\n");
    std::int32_t length = std::int32_t(n);
    auto text = B64encode(frame, length);
    if (text)
        body.append(text.get(), std::size_t(length));
    return body;
}

int PLGtunnelPost(tCommsLink& link)
{
    link.state &= std::uint8_t(~PLGstateWaiting);
    link.tunnel.raw = false;
    bool own = link.state & PLGstateQuiet;
    try {
        link.tunnel.body = PLGtunnelBody(link.request.data(), link.request.size(), own);
    } catch (const std::bad_alloc&) {
        PLGsetError(link, eCommsMemory);
        return 0;
    }
    if (own)
        return ownSocketPost(link);
    std::string target = link.url;
    std::string probe = lower(PLGtrim(target));
    if (probe.find("http://") == std::string::npos && probe.find("https://") == std::string::npos)
        target.insert(0, "http://");
    if (link.urlPort)
        target += ":" + std::to_string(link.urlPort);
    target += link.script;
    const os::BPbrowserFuncs* b = link.browser;
    os::BPerror answer = os::BPerrIncompatibleVersion;
    if (b && b->postURLNotify && (b->version & 0xFF) >= os::BPversionPostNotify)
        answer = b->postURLNotify(link.tunnel.instance, target.c_str(), nullptr, std::uint32_t(link.tunnel.body.size()),
                                  link.tunnel.body.data(), false, &link.tunnel);
    if (answer != os::BPerrNone) {
        PLGsetError(link, eCommsWebSend);
        return 0;
    }
    return 1;
}

void PLGstreamNew(tHttpTunnel& t, const char* mimeType)
{
    if (!t.pageLocation && (!mimeType || std::strcmp(mimeType, responseType) != 0))
        t.raw = true;
    t.received = t.expected = t.capacity = 0;
    t.reply.clear();
    t.reply.shrink_to_fit();
}

std::int32_t PLGstreamWrite(tHttpTunnel& t, std::int32_t offset, std::int32_t length, const void* bytes)
{
    if (offset < 0 || length < 0 || !t.owner)
        return -1;
    std::int64_t end = std::int64_t(offset) + length;
    // Four base64 characters carry three bytes: a stream may be a third longer than the frame.
    if (end > std::int64_t(PLGreplyLimit) / 3 * 4 + 1024) {
        PLGsetError(*t.owner, eCommsInvalidLength);
        return -1;
    }
    t.received = std::max<std::int32_t>(t.received, std::int32_t(end));
    std::int32_t needed = std::max(t.expected, t.received) + 1024;
    if (t.capacity < needed) {
        try {
            t.reply.resize(std::size_t(needed));
        } catch (const std::bad_alloc&) {
            PLGsetError(*t.owner, eCommsMemory);
            return -1;
        }
        t.capacity = needed;
    }
    if (length && bytes)
        std::memcpy(t.reply.data() + offset, bytes, std::size_t(length));
    if (!t.pageLocation && !t.raw) {
        if (t.received >= 8 && t.expected == 0) {
            std::int32_t n = 8;
            auto head = B64decode(reinterpret_cast<const char*>(t.reply.data()), n);
            if (head && n >= 4)
                t.expected = base64Length(std::min<std::uint32_t>(BYTEgetLongBE(head.get()), PLGreplyLimit));
        }
        if (t.expected)
            PLGprogress(*t.owner, t.expected, t.received);
    }
    return length;
}

void PLGstreamNotify(tHttpTunnel& t, std::int32_t reason)
{
    tCommsLink& link = *t.owner;
    if (reason != os::BPreasonDone) {
        PLGdeliverResult(link, PLGmessError, nullptr, 0, eCommsWebRead, "", "");
        return;
    }
    std::size_t n = std::size_t(std::min<std::int32_t>(t.received, std::int32_t(t.reply.size())));
    if (t.raw) {
        link.replyBuffer.assign(t.reply.begin(), t.reply.begin() + std::ptrdiff_t(n));
        PLGcheckReply(link, true);
        return;
    }
    std::int32_t length = std::int32_t(n);
    int error = 0;
    auto frame = B64decode(reinterpret_cast<const char*>(t.reply.data()), length, &error);
    if (!frame) {
        PLGdeliverResult(link, PLGmessError, nullptr, 0, error ? eCommsUnrecognised : eCommsTooShort, "", "");
        return;
    }
    link.replyBuffer.assign(frame.get(), frame.get() + length);
    PLGcheckReply(link, false);
}
