// plugin/transport: see transport.h. The frame, the send and its flags, the reply check, result
// delivery, the worker thread and closing; the exchanges themselves are in exchange.cpp.
#include "plugin/transport.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

#include "core/byteorder.h"
#include "guilib/charconv.h"
#include "os/socket.h"

namespace {

constexpr char frameMagic[] = "ZARVO_KLPW";
constexpr std::size_t magicLength = 10;
constexpr std::size_t replyHeader = 18;
constexpr std::size_t requestHeader = 23;
constexpr std::uint16_t frameVersion = 1;

// Our wording of the transport's texts, by error code.
const char* const errorTexts[] = {
    "",
    "The semaphore of the communications thread could not be made",
    "The communications thread could not be started",
    "A message was sent while another one was still in progress",
    "The Internet services could not be opened",
    "The sockets could not be opened",
    "There was no memory for the message",
    "The web server could not be reached",
    "The web server's answer could not be read",
    "The web server refused the HTTP request",
    "The HTTP request could not be sent",
    "The HTTP request could not be made",
    "The answer is too short",
    "The answer's length does not match what arrived",
    "The answer is not recognised",
    "The answer has the wrong version number",
    "The local server could not be reached",
    "The request could not be sent to the local server",
    "The answer of the local server could not be received",
    "The answer announces a length that is not allowed",
};

std::string lower(std::string s)
{
    for (auto& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool startsWithNoCase(const std::string& s, const char* prefix)
{
    std::size_t n = std::strlen(prefix);
    return s.size() >= n && lower(s.substr(0, n)) == prefix;
}

std::uint16_t portOfText(const std::string& text)
{
    std::size_t i = 0;
    unsigned long value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value <= 0xFFFF)
        value = value * 10 + unsigned(text[i++] - '0');
    if (i > 0)
        return value <= 0xFFFF ? std::uint16_t(value) : 0;
    return text.empty() ? 0 : os::sockServicePort(text);
}

// The worker: one direct exchange per released request until the object closes.
void workerLoop(tCommsLink* link)
{
    for (;;) {
        link->thread.requestReady.acquire();
        std::uint8_t s = link->state.load();
        if ((s & PLGstateClosing) || !(s & PLGstateBusy) || !link->url.empty())
            break;
        PLGlocalExchange(*link);
    }
    link->thread.done = true;
}

bool start(tCommsLink& link)
{
    link.tunnel.owner = &link;
    try {
        link.thread.handle = std::thread(workerLoop, &link);
    } catch (...) {
        PLGsetError(link, eCommsThread);
        return false;
    }
    link.local.started = true;
    link.state |= PLGstateStarted;
    return true;
}

}  // namespace

tCommsLink::tCommsLink()
{
    tunnel.owner = this;
    thread.owner = this;
    local.owner = this;
}

tCommsLink::~tCommsLink()
{
    if (thread.handle.joinable()) {
        state |= PLGstateClosing;
        thread.requestReady.release();
        thread.handle.join();
    }
}

std::string PLGerrorText(eCommsError code)
{
    int n = int(code);
    return n > 0 && n < int(std::size(errorTexts)) ? errorTexts[n] : "";
}

std::string PLGtrim(const std::string& s)
{
    std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos)
        return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

void PLGbuildFrame(std::vector<unsigned char>& out, std::uint16_t type, bool tunnel, const std::string& server,
                   const void* payload, std::int32_t length)
{
    std::size_t n = server.size() & 0xFF;
    std::size_t payloadLength = payload && length > 0 ? std::size_t(length) : 0;
    out.assign(requestHeader + n + payloadLength, 0);
    BYTEputLongBE(std::uint32_t(out.size()), out.data());
    std::memcpy(out.data() + 4, frameMagic, magicLength);
    BYTEputShortBE(frameVersion, out.data() + 14);
    BYTEputShortBE(type, out.data() + 16);
    BYTEputLongBE(tunnel ? 1 : 0, out.data() + 18);
    out[22] = std::uint8_t(n);
    std::memcpy(out.data() + requestHeader, server.data(), n);
    if (payloadLength)
        std::memcpy(out.data() + requestHeader + n, payload, payloadLength);
}

std::uint16_t PLGlocalPortOf(const std::string& server)
{
    std::size_t cut = server.find(',');
    if (cut == std::string::npos)
        cut = server.find('/');
    std::string rest = cut == std::string::npos ? server : server.substr(cut + 1);
    std::size_t colon = rest.find(':');
    if (colon != std::string::npos)
        rest = rest.substr(colon + 1);
    return portOfText(rest);
}

std::uint16_t PLGcutUrlPort(std::string& url)
{
    for (std::size_t i = url.find(':'); i != std::string::npos; i = url.find(':', i + 1)) {
        if (url.compare(i + 1, 2, "//") == 0)
            continue;
        std::string after = url.substr(i + 1);
        url.resize(i);
        // A port may be followed by a path; only its digits count.
        return portOfText(after.substr(0, after.find('/')));
    }
    return 0;
}

void PLGadjustUrl(std::string& url, std::string& script, bool secure)
{
    // A client without a web server URL speaks to its server directly: it has no scheme to
    // change, and giving it one would send its later requests through the browser.
    if (url.empty())
        return;
    // Only the scheme changes: the rest of the address keeps its case.
    const char* wanted = secure ? "https://" : "http://";
    const char* other = secure ? "http://" : "https://";
    if (!startsWithNoCase(url, wanted)) {
        if (startsWithNoCase(url, other))
            url.erase(0, std::strlen(other));
        url.insert(0, wanted);
    } else {
        url.replace(0, std::strlen(wanted), wanted);
    }
    std::size_t comma = script.find(',');
    if (comma != std::string::npos)
        script = secure ? script.substr(comma + 1) : script.substr(0, comma);
}

int PLGsendMessage(tCommsLink& link, std::string& url, std::string& script, const std::string& serverText,
                   tKLPWinst* inst, std::uint32_t window, std::uint16_t type, const void* payload,
                   std::int32_t length, bool wait, bool secure)
{
    PLGsetError(link, eCommsNone);
    if (type != PLGmessCancel) {
        if (link.options & PLGoptFirstRequest) {
            if (url.find("https://") != std::string::npos)
                link.options &= std::uint8_t(~PLGoptAdjustUrl);
            link.options &= std::uint8_t(~PLGoptFirstRequest);
        } else if (link.options & PLGoptAdjustUrl) {
            PLGadjustUrl(url, script, secure);
        }
    }
    if (!(link.state & PLGstateStarted) && !start(link))
        return 0;
    if (link.state & PLGstateCancelling) {
        PLGsetError(link, eCommsBusy);
        return 0;
    }
    if (link.state & PLGstateBusy) {
        if (type != PLGmessCancel) {
            PLGsetError(link, eCommsBusy);
            return 0;
        }
        link.state |= PLGstateCancelling;
        if (link.url.empty()) {
            int fd = link.local.socket.exchange(-1);
            if (fd >= 0)
                os::sockClose(fd, true);
        }
        link.state &= std::uint8_t(~PLGstateCancelling);
        return 0;
    }
    if (type == PLGmessCancel)
        return 1;
    link.state |= PLGstateBusy;
    std::string server = PLGtrim(serverText);
    link.localPort = url.empty() ? PLGlocalPortOf(server) : 0;
    try {
        PLGbuildFrame(link.request, type, !url.empty(), server, payload, length);
    } catch (const std::bad_alloc&) {
        PLGsetError(link, eCommsMemory);
        link.state &= std::uint8_t(~PLGstateBusy);
        return 0;
    }
    link.inst = inst;
    link.window = window;
    link.url = url;
    link.urlPort = PLGcutUrlPort(link.url);
    link.script = script;
    if (type == PLGmessDisconnect)
        link.state |= PLGstateQuiet;
    else
        link.state &= std::uint8_t(~PLGstateQuiet);
    if (wait)
        link.state |= PLGstateWaiting;
    else
        link.state &= std::uint8_t(~PLGstateWaiting);
    int result;
    if (link.url.empty()) {
        link.thread.requestReady.release();
        if (wait)
            link.thread.replyReady.acquire();
        result = 1;
    } else {
        result = PLGtunnelPost(link);
    }
    if (!result)
        link.state &= std::uint8_t(~PLGstateBusy);
    return result;
}

void PLGsetError(tCommsLink& link, eCommsError code, const std::string& text)
{
    std::lock_guard<std::mutex> hold(link.replyLock);
    link.error = code;
    link.errorText = text;
}

eCommsError PLGerror(tCommsLink& link)
{
    std::lock_guard<std::mutex> hold(link.replyLock);
    return link.error;
}

void PLGcheckReply(tCommsLink& link, bool raw)
{
    const std::vector<unsigned char>& b = link.replyBuffer;
    std::int32_t n = std::int32_t(b.size());
    if (raw) {
        PLGdeliverResult(link, PLGmessError, b.data(), -n, eCommsNone, "", "");
        return;
    }
    eCommsError e = eCommsNone;
    if (b.size() < replyHeader)
        e = eCommsTooShort;
    else if (BYTEgetLongBE(b.data()) != std::uint32_t(n))
        e = eCommsBadLength;
    else if (std::memcmp(b.data() + 4, frameMagic, magicLength) != 0)
        e = eCommsUnrecognised;
    else if (BYTEgetShortBE(b.data() + 14) != frameVersion)
        e = eCommsBadVersion;
    if (e) {
        PLGdeliverResult(link, PLGmessError, nullptr, 0, e, "", "");
        return;
    }
    std::uint16_t type = BYTEgetShortBE(b.data() + 16);
    std::size_t start = replyHeader;
    std::string text;
    if (type == PLGmessRConnect && b.size() - start >= 2 && b[start] == 0xCC) {
        std::size_t m = b[start + 1];
        if (start + 2 + m > b.size()) {
            PLGdeliverResult(link, PLGmessError, nullptr, 0, eCommsTooShort, "", "");
            return;
        }
        text.assign(reinterpret_cast<const char*>(b.data() + start + 2), m);
        start += 2 + m;
    }
    std::int32_t length = n - std::int32_t(start);
    PLGdeliverResult(link, type, length ? b.data() + start : nullptr, length, eCommsNone, "", text);
}

void PLGdeliverResult(tCommsLink& link, std::uint16_t type, const void* data, std::int32_t length, eCommsError code,
                      const std::string& errorText, const std::string& replyText)
{
    if (link.state & PLGstateWaiting) {
        link.state &= std::uint8_t(~PLGstateWaiting);
        link.thread.replyReady.release();
    }
    if (link.state & PLGstateClosing)
        return;
    std::lock_guard<std::mutex> hold(link.replyLock);
    link.error = code;
    link.errorText = errorText;
    tReplyRecord& r = link.reply;
    r.inst = link.inst;
    r.type = type;
    r.data = data;
    r.length = length;
    r.text = replyText.substr(0, PLGtextCapacity);
    if (!data && length == 0 && code) {
        std::string message = link.errorText.empty() ? PLGerrorText(code) : link.errorText;
        std::vector<klpw::qchar> chars(message.begin(), message.end());
        for (auto& c : chars)
            c &= 0xFF;
        klpw::CHRconvToEncodedCharacters encoded(0, chars.data(), std::int32_t(chars.size()));
        link.errorCopy.assign(encoded.dataPtr(), encoded.dataPtr() + encoded.len());
        r.data = link.errorCopy.data();
        r.length = std::int32_t(link.errorCopy.size());
    }
    link.state &= std::uint8_t(~PLGstateBusy);
    link.replyEvent = true;
}

bool PLGtakeReply(tCommsLink& link, tReplyRecord& out)
{
    if (!link.replyEvent.exchange(false))
        return false;
    std::lock_guard<std::mutex> hold(link.replyLock);
    out = link.reply;
    return true;
}

void PLGprogress(tCommsLink& link, std::int32_t total, std::int32_t received)
{
    if ((link.state & PLGstateQuiet) || !link.browser || !link.browser->windows ||
        !link.browser->windows->sendMessage || !link.window)
        return;
    std::int32_t pair[2] = {total, received};
    link.browser->windows->sendMessage(link.window, PLGmsgProgress, 0, reinterpret_cast<std::intptr_t>(pair));
}

void PLGstopProgress(tCommsLink& link) { link.state |= PLGstateQuiet; }

void PLGcloseTransport(tCommsLink& link)
{
    if (link.thread.handle.joinable()) {
        link.thread.requestReady.release();
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(PLGcloseWaitMs);
        while (!link.thread.done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!link.thread.done) {
            link.state |= PLGstateQuiet;
            int fd = link.local.socket.exchange(-1);
            if (fd >= 0)
                os::sockClose(fd, true);
        }
        // The worker may be past its wait already or waiting again: one more release ends it.
        link.state |= PLGstateClosing;
        link.thread.requestReady.release();
        link.thread.handle.join();
    }
    link.state |= PLGstateClosing;
    int fd = link.local.socket.exchange(-1);
    if (fd >= 0)
        os::sockClose(fd, true);
    link.request.clear();
    link.replyBuffer.clear();
    link.tunnel.body.clear();
    link.tunnel.reply.clear();
}
