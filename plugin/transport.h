// plugin/transport: the transport object of a plug-in instance. It wraps each request of the web
// client in a web client frame and carries it to the server, over a direct TCP connection to
// 127.0.0.1 (run by one worker thread per instance) or through the browser as an HTTP POST of
// the base64 frame (the tunnel). The result, a reply frame or an error, is put in the reply
// record and signalled by an auto-reset event that the plug-in window polls on the browser's
// thread. At most one request is in progress; the in-progress flag keeps the browser thread and
// the worker from using the buffers at once.
//
// Request frame, big-endian: total length (23 + n + payload), "ZARVO_KLPW", version 1, message
// type, 1 for a tunnelled request (else 0), n, the n bytes of the server name, the payload. A
// reply frame has the same first 18 bytes and its payload after them.
//
// Every length a peer sends is checked before it is used: a reply is refused when it is shorter
// than its header, when its length field disagrees with what arrived, or when it announces more
// than PLGreplyLimit bytes.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "guilib/chartypes.h"
#include "os/browserplugin.h"
#include "plugin/constants.h"

struct tKLPWinst;
struct tCommsLink;

inline constexpr std::int32_t PLGreplyLimit = 64 * 1024 * 1024;
inline constexpr std::size_t PLGtextCapacity = 255;
inline constexpr int PLGconnectRetries = 180;
inline constexpr int PLGconnectRetryMs = 1000;
inline constexpr int PLGcloseWaitMs = 10000;
// How long a disconnect over the plug-in's own socket waits for the server's first byte.
inline constexpr int PLGownSocketWaitMs = 5000;

struct tReplyRecord {
    tKLPWinst* inst = nullptr;
    std::uint16_t type = 0;
    const void* data = nullptr;
    std::int32_t length = 0;
    std::string text;  // at most 255 bytes
};

// A browser restart waiting for the page location: a copy of what the web client asked for.
struct tRestartRecord {
    bool pending = false;
    std::vector<std::u32string> arguments;
    std::string location;  // the page location, empty when there is none
};

// The worker thread of the direct connection: its owner, the semaphore a request releases, the
// one a waiting sender waits on, and the thread (done once its loop has ended).
struct tCommsThread {
    tCommsLink* owner = nullptr;
    std::counting_semaphore<64> requestReady{0};
    std::counting_semaphore<64> replyReady{0};
    std::thread handle;
    std::atomic<bool> done{false};
};

// The socket of the direct connection (-1 none) and whether the sockets were set up.
struct tLocalSocket {
    tCommsLink* owner = nullptr;
    std::atomic<int> socket{-1};
    bool started = false;
};

struct tHttpTunnel {
    os::BPinstance* instance = nullptr;
    tCommsLink* owner = nullptr;
    std::string body;
    std::vector<unsigned char> reply;
    std::int32_t received = 0;
    std::int32_t expected = 0;
    std::int32_t capacity = 0;
    bool raw = false;
    bool pageLocation = false;
    tRestartRecord restart;
};

struct tCommsLink {
    tCommsLink();
    ~tCommsLink();
    tCommsLink(const tCommsLink&) = delete;
    tCommsLink& operator=(const tCommsLink&) = delete;

    // The auto-reset reply event.
    std::atomic<bool> replyEvent{false};
    std::mutex replyLock;
    tReplyRecord reply;

    std::atomic<std::uint8_t> state{0};
    eCommsError error = eCommsNone;
    std::string errorText;
    std::uint8_t options = PLGoptFirstRequest | PLGoptAdjustUrl;

    std::vector<unsigned char> request;
    std::vector<unsigned char> replyBuffer;
    std::vector<unsigned char> errorCopy;  // the encoded text of an error result

    tKLPWinst* inst = nullptr;
    std::string url;
    std::uint16_t urlPort = 0;
    std::string script;
    std::uint32_t window = 0;
    std::uint16_t localPort = 0;

    tCommsThread thread;
    tLocalSocket local;
    tHttpTunnel tunnel;

    // The browser and its window services (progress goes to the window synchronously).
    const os::BPbrowserFuncs* browser = nullptr;
    // How often and how far apart a local connection is tried.
    int connectRetries = PLGconnectRetries;
    int connectRetryMs = PLGconnectRetryMs;
};

// Sends a request: 1 when it was handed on, 0 otherwise (the error is kept for the next result).
// url and script may be changed (the scheme and script adjustment of later requests).
int PLGsendMessage(tCommsLink& link, std::string& url, std::string& script, const std::string& server,
                   tKLPWinst* inst, std::uint32_t window, std::uint16_t type, const void* payload,
                   std::int32_t length, bool wait, bool secure);
// Records the error for the next result; the worker records its own under the same lock.
void PLGsetError(tCommsLink& link, eCommsError code, const std::string& text = "");
// The error recorded last.
eCommsError PLGerror(tCommsLink& link);

// Checks the reply buffer and delivers its frame or the error it makes.
void PLGcheckReply(tCommsLink& link, bool raw);
void PLGdeliverResult(tCommsLink& link, std::uint16_t type, const void* data, std::int32_t length, eCommsError code,
                      const std::string& errorText, const std::string& replyText);
// Takes the reply event (auto-reset): true and the record when a result was delivered.
bool PLGtakeReply(tCommsLink& link, tReplyRecord& out);
void PLGprogress(tCommsLink& link, std::int32_t total, std::int32_t received);
// No more progress messages (the instance is ending).
void PLGstopProgress(tCommsLink& link);
void PLGcloseTransport(tCommsLink& link);

// Writes a request frame.
void PLGbuildFrame(std::vector<unsigned char>& out, std::uint16_t type, bool tunnel, const std::string& server,
                   const void* payload, std::int32_t length);
// The local port named by a server text ("host:port", "name,host:port", a service name).
std::uint16_t PLGlocalPortOf(const std::string& server);
// Cuts a URL before its port (the first ":" not followed by "//") and answers the port.
std::uint16_t PLGcutUrlPort(std::string& url);
// The scheme and script adjustment of a request after the first.
void PLGadjustUrl(std::string& url, std::string& script, bool secure);
std::string PLGtrim(const std::string& s);
// The text of an error code (text 2000 + code).
std::string PLGerrorText(eCommsError code);

// The setting that lists the local ports the plug-in may connect to ("5912, 5913"); a port not
// listed, or no setting at all, is refused as a server that cannot be reached.
inline constexpr char PLGsettingsSection[] = "Plugin";
inline constexpr char PLGsettingLocalPorts[] = "LocalPorts";
bool PLGlocalPortAllowed(std::uint16_t port);

// The local exchange of the request in the request buffer (worker thread).
void PLGlocalExchange(tCommsLink& link);
// The tunnel's post: 1 when the request left, 0 otherwise.
int PLGtunnelPost(tCommsLink& link);
// The body of a tunnel post: the two header lines and the base64 frame.
std::string PLGtunnelBody(const unsigned char* frame, std::size_t n, bool ownSocket);
// Stream entries of the tunnel.
void PLGstreamNew(tHttpTunnel& tunnel, const char* mimeType);
std::int32_t PLGstreamWrite(tHttpTunnel& tunnel, std::int32_t offset, std::int32_t length, const void* bytes);
void PLGstreamNotify(tHttpTunnel& tunnel, std::int32_t reason);
