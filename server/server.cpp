// The web client server: see server.h.
#include "server/server.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <new>
#include <unordered_map>

#include "core/command.h"
#include "core/config.h"
#include "core/eventlog.h"
#include "core/file.h"
#include "core/queue.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/thread.h"
#include "exec/tasks.h"
#include "os/clock.h"
#include "os/socket.h"
#include "os/timer.h"
#include "os/wait.h"
#include "os/window.h"
#include "platform/mainloop.h"
#include "platform/shell.h"
#include "server/errnums.h"
#include "server/frame.h"
#include "server/pool.h"
#include "server/websvc.h"

// One connection's state. A slot is taken from the server's free list by connOpen and lies in the
// active list until SRVconnReset wipes it and hands it back. Closing the socket and giving back
// the slot are two steps: SRVconnClose posts SRVmsgEnded, and the reset follows when that message
// is handled or, if a request is still out, when its reply comes.
struct srvconn {
    srvserver* server = nullptr;
    srvconn* next = nullptr;
    srvconn* prev = nullptr;
    int index = 0;
    int socket = -1;
    uint32_t number = 0;  // its notification message
    uint32_t watch = 0;
    // The vector's size is the room there is; the bytes that count are the first received ones.
    std::vector<uint8_t> receive;
    size_t received = 0;
    std::string send;
    // How much of send has gone; a send that would block goes on from here.
    size_t sendPos = 0;
    uint16_t lastReplyType = 0;
    // queued stays set from SRVqueueRequest until the reset, also after the reply. replyReady lets
    // SRVconnSend work, sendShut says the whole reply has gone, and finished says SRVmsgEnded was
    // handled while the slot was still active.
    bool active = false, queued = false, replyReady = false, finished = false, sendShut = false, endLogged = false,
         http = false, thin = false, webService = false, posted = false, closing = false;
    // The request lives inside the slot and the queue gets a pointer to it, so the slot must not
    // be wiped while a worker may still use it.
    srvrequest request;
    SRVhttpRequest httpRequest;
    SRVhttpAction action;
    uint32_t peer = 0;
    // openedAt is measured against the header deadline, lastByteAt against the idle one.
    uint64_t openedAt = 0, lastByteAt = 0;
};

// One listener with its slots. Window messages find their way by number: messageBase is the
// listener's, and messageBase + 1 up to messageBase + slotCount are the slots'.
struct srvserver {
    void* owner = nullptr;
    std::string name;
    uint16_t port = 0;
    int logLevel = 0;
    int listener = -1;
    uint32_t listenWatch = 0;
    // Accepting waits for a descriptor: the listener is left unwatched until a connection
    // ends or the next second's look.
    bool acceptStarved = false;
    // Both lists link elements of this array, and requests point back to them, so it is replaced
    // as a whole and never resized.
    std::unique_ptr<srvconn[]> slots;
    int slotCount = 0;
    srvconn* freeList = nullptr;
    srvconn* activeList = nullptr;
    int activeCount = 0;
    uint32_t messageBase = 0;
    // SRVstartListening goes from 0 to 1 and SRVstop from 1 to 2. The step from 2 to 0 waits for
    // SRVmsgIdle, which is posted once no connection is active.
    int state = 0;  // 0 stopped, 1 listening, 2 stopping
    SRVlimits limits;
    // Counted up in connOpen and down in SRVconnReset; an entry that reaches zero is erased, so
    // the map holds just the peers now connected.
    std::unordered_map<uint32_t, int> perClient;  // the active connections of each peer address
};

namespace {

constexpr int backlog = 128;
constexpr size_t firstBuffer = 4096;
// SRVconnRead grows the buffer when less than this is free, so that a receive call is not spent on
// a few bytes.
constexpr size_t minFree = 1024;
// Chunk size lines and the joining's gap may add this much to a body in the buffer.
constexpr size_t httpSlack = 128 * 1024;
// Outside server mode binding gives up after this many tries; in server mode it is the try at
// which the retrying is logged.
constexpr int bindTries = 5;

// Held by pointer, so a server keeps its address when the vector grows: the slots point back to
// their server.
std::vector<std::unique_ptr<srvserver>>& servers()
{
    static std::vector<std::unique_ptr<srvserver>> s;
    return s;
}

os::Win notifyWindow = 0;
uint32_t notifyThread = 0;  // the thread whose messages the notification window gets
bool limitsTimer = false;
// Besides being a flag, its address serves as the owner key of the automatically started server.
bool autoStartPassed = false;
uint32_t requestSerial = 0;
uint32_t statCount = 0, statMilliseconds = 0;
// When set, it gets the requests that no pool takes, in place of the main event queue.
void (*queueHook)(srvrequest&) = nullptr;

std::string toText(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

// Text beyond 255 bytes is cut off, the most a str255 is given here.
str255 toStr(const std::string& s)
{
    str255 out;
    out.set(s.data(), int(std::min<size_t>(s.size(), 255)), STRtagOs);
    return out;
}

std::string loadText(int number)
{
    str255 t;
    RESloadString(number, t);
    return toText(t);
}

// A detail from outside cannot break a log line: its control characters are left out.
std::string withDetail(int text, const std::string& detail)
{
    // Only the first '$' of the text is replaced, and a text without one drops the detail. "Port
    // $" with the detail "80" and a line feed gives "Port 80".
    std::string t = loadText(text);
    size_t at = t.find('$');
    if (at != std::string::npos) {
        std::string safe;
        // The comparison is made unsigned: as a signed char, a byte from 0x80 up would be negative
        // and would be dropped with the control characters.
        for (char c : detail)
            if (uint8_t(c) >= 0x20 && c != 0x7F)
                safe.push_back(c);
        t.replace(at, 1, safe);
    }
    return t;
}

// ---- logging

std::string localStamp()
{
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char text[64];
    std::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y ", &t);
    return text;
}

// In server mode with an open event log the line becomes an event, level 0 under another kind and
// number than the rest. Otherwise it goes to the trace, and there the local time is put before the
// head.
void writeLine(int level, bool always, const std::string& head, const std::string& body)
{
    str255 h = toStr(head), b = toStr(body);
    if (APPserverMode() && EVLOGisOpen()) {
        EVLOGreport(level == 0 ? 1 : 4, 1, level == 0 ? 0xC0000067u : 104u, &h, &b);
        return;
    }
    (void)always;
    str255 stamped = toStr(localStamp() + head);
    SVCtell(SVCdebuggerServices().addTraceLine, stamped, b, false, false);
}

// Level 0 passes at a log level of 0 and level 1 needs at least 1. Listening and stopping are the
// exception: with the event log in use they are written at whatever level the server has.
bool logs(const srvserver& server, int level, int text)
{
    bool always = (text == SRVtextListening || text == SRVtextStopping) && APPserverMode() && EVLOGisOpen();
    return always || server.logLevel >= level;
}

std::string addressText(uint32_t a) { return os::sockAddressText(a); }

// ---- the notification window

intptr_t notifyProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp);

// Makes the window once and hands out the same one while it exists. The calling thread becomes
// notifyThread, to which SRVstop passes on stops asked for elsewhere.
os::Win makeNotifyWindow()
{
    if (notifyWindow && os::winIsWindow(notifyWindow))
        return notifyWindow;
    os::ClassInfo info;
    info.name = "ZarvoServerNotify";
    info.proc = notifyProc;
    // The class can be there already from an earlier window, as after SRVshutdownAll, so it is
    // registered only when it is not found.
    os::ClassInfo existing;
    if (!os::classFind(info.name, existing))
        os::classRegister(info);
    os::CreateInfo create;
    create.className = info.name;
    create.style = os::ws::popup;
    notifyWindow = os::winCreate(create);
    notifyThread = THRcurrentThreadId();
    return notifyWindow;
}

// Work is posted where it must not happen inside the current call, such as resetting a slot that
// callers still hold. Without a window nothing is posted.
void post(uint32_t message, uintptr_t wp)
{
    if (notifyWindow)
        os::msgPost(notifyWindow, message, wp, 0);
}

// ---- slots

void unlinkSlot(srvconn*& list, srvconn* s)
{
    // A slot without a predecessor moves the list's head only if it is the head; one that is in no
    // list leaves the list as it was.
    if (s->prev)
        s->prev->next = s->next;
    else if (list == s)
        list = s->next;
    if (s->next)
        s->next->prev = s->prev;
    s->next = s->prev = nullptr;
}

// Slots go in at the head, so the one freed last is the next to be used.
void linkSlot(srvconn*& list, srvconn* s)
{
    s->prev = nullptr;
    s->next = list;
    if (list)
        list->prev = s;
    list = s;
}

// Maps a message number to its slot: with base B and three slots, B + 1 to B + 3 are slots 0 to 2.
// B itself is the listener's and is not matched here. A stopped server has no slots and matches
// nothing.
srvconn* slotOfMessage(uint32_t message, srvserver*& server)
{
    for (auto& s : servers())
        if (message > s->messageBase && message <= s->messageBase + uint32_t(s->slotCount) && s->slots) {
            server = s.get();
            return &s->slots[size_t(message - s->messageBase - 1)];
        }
    server = nullptr;
    return nullptr;
}

srvserver* serverOfBase(uint32_t base)
{
    for (auto& s : servers())
        if (s->messageBase == base)
            return s.get();
    return nullptr;
}

// Names the events the connection waits for next. The paths that wait for the socket end here; a
// slot whose watch is gone is left alone.
void setWatch(srvconn& slot, short events)
{
    if (slot.watch)
        os::fdRearm(slot.watch, events);
}

void SRVconnClose(srvconn& slot, bool abortive, bool now);
void SRVconnSend(srvconn& slot);
void SRVconnReset(srvconn& slot);

// Queues a reply made by the server itself (an error page or an error frame); the connection shuts
// its sending side once it has gone.
void answerAtOnce(srvconn& slot, std::string bytes, uint16_t type)
{
    slot.send = std::move(bytes);
    slot.sendPos = 0;
    slot.lastReplyType = type;
    // Must be set before SRVconnSend, which does nothing without it. It also ends the loop in
    // SRVconnRead, so no further request is read after this answer.
    slot.replyReady = true;
    slot.closing = true;
    SRVconnSend(slot);
}

void SRVhttpError(srvconn& slot, const SRVhttpFailure& error)
{
    std::string message = SRVhttpErrorMessage(error);
    SRVlogConnEvent(slot, 0, error.text, error.status, -1, error.detail);
    // An HTTP reply has no frame type, so 0 is noted as its type.
    answerAtOnce(slot, SRVhttpErrorResponse(error.status, message), 0);
}

// The error's text itself is the payload of the frame, so the client can show why it was refused.
void answerFrameError(srvconn& slot, int text)
{
    SRVlogConnEvent(slot, 0, text, 0);
    std::string message = loadText(text), reply;
    SRVframeWriteReply(reply, SRVmessError, message.data(), message.size());
    answerAtOnce(slot, std::move(reply), SRVmessError);
}

// Hands a complete request over to the first taker there is: the pool, then the hook, then the
// main event queue. The request keeps the payload pointer, not a copy, so the bytes behind it must
// stay in place until the reply.
void SRVqueueRequest(srvconn& slot, uint16_t type, const uint8_t* payload, size_t length, uint32_t client,
                     const std::string& servicePath = {}, int style = 0)
{
    srvrequest& r = slot.request;
    // Starting from an empty request keeps fields of an earlier one from showing through.
    r = srvrequest{};
    r.servicePath = servicePath;
    r.style = style;
    r.connection = &slot;
    r.type = type;
    r.payload = length ? payload : nullptr;
    r.payloadLength = uint32_t(length);
    r.clientAddress = client;
    r.queuedAt = os::tickCount();
    // The slot's address is the same for each request it ever holds; the serial is what lets
    // SRVrequestIsLive tell them apart.
    r.serial = SRVnewRequestKey();
    r.posted = slot.posted;
    // Set before the request is handed over, because the command may run at once and its reply may
    // be sent before this call returns.
    slot.queued = true;
    SRVlogConnEvent(slot, 1, SRVtextQueued, 0, type);
    // Until the reply, only the client's going matters.
    setWatch(slot, os::io::peerClosed);
    if (POOLisRunning()) {
        POOLqueueRequest(r);
        return;
    }
    if (queueHook) {
        queueHook(r);
        return;
    }
    // The command carries the request's address and its serial, so whoever runs it can check that
    // the request is still the one meant.
    auto* command = new qcmdevent(12000);
    command->data = &r;
    command->value = int32_t(r.serial);
    // Without a main event queue (no main loop yet) the command runs at once: a request is never
    // left queued where nothing will run it.
    if (qeventqueue* q = EVTmainQueue())
        q->insertAfterPending(command);
    else
        command->run();
}

bool isRelay(const srvserver& server, uint32_t peer)
{
    const auto& relays = server.limits.relays;
    return std::find(relays.begin(), relays.end(), peer) != relays.end();
}

// The address a frame's request is from: the socket's peer, unless the peer is a relay that
// names the client it relays for.
uint32_t frameClient(srvconn& slot, uint32_t sent)
{
    // The frame sends a.b.c.d as d, c, b, a: reversed, it is in host order.
    uint32_t named = (sent >> 24) | ((sent >> 8) & 0xFF00) | ((sent << 8) & 0xFF0000) | (sent << 24);
    // Zero means the frame names no client. A sent value of 0x0100007F, for instance, reads
    // 0x7F000001 once reversed, and it counts only if the socket's peer is in the relay list.
    if (named && isRelay(*slot.server, slot.peer))
        return named;
    // Any other peer that names a different address is noted in the log, and its own address is
    // used.
    if (named && named != slot.peer)
        SRVlogConnEvent(slot, 1, SRVtextUntrustedAddress, 0);
    return slot.peer;
}

// A web service answer the server gives itself: to a GET the description (type 31), to a POST a
// fault (type 29); over HTTP in its HTTP form.
void SRVwebServiceReply(srvconn& slot, const std::string& body, bool posted, bool fault)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(body.data());
    if (slot.http) {
        answerAtOnce(slot, SRVwebServiceHttpReply(bytes, body.size(), fault), 0);
        return;
    }
    // The posted test comes first: a GET is answered with the GET reply's type even when the body
    // is a fault.
    uint16_t type = !posted ? SRVmessRWebServiceGet : fault ? SRVmessRWebServicePostFault : SRVmessRWebServicePost;
    std::string reply;
    SRVframeWriteReply(reply, type, bytes, body.size());
    answerAtOnce(slot, std::move(reply), type);
}

// A path that names nothing: an HTML page to an HTTP GET, a fault envelope to anything else
// (status 500 over HTTP).
void SRVwebServiceError(srvconn& slot, bool serverFault, bool posted, int status, int text)
{
    if (slot.http && !posted) {
        SRVhttpError(slot, SRVhttpFailure{status, text, {}});
        return;
    }
    // SRVhttpError does its own logging, so this line is needed only for the fault answers.
    SRVlogConnEvent(slot, 0, text, status);
    SRVwebServiceReply(slot, SRVsoapFault(serverFault, loadText(text)), posted, true);
}

// A web service request, over HTTP or in a frame a web server module relays: a GET is answered
// here with the service's description, a POST is queued for the dispatcher.
void SRVwebServiceRequest(srvconn& slot, const std::string& path, bool posted, const uint8_t* payload, size_t length,
                          uint32_t client, int style)
{
    // A nonzero route.text means the path was refused and says why; further down it also carries a
    // failed service lookup, so both end in the same error answer.
    SRVwsroute route = SRVwsRoute(path, posted);
    // A POST is queued without looking for the service here; only a GET needs it at this point, to
    // describe it.
    if (!route.text && posted) {
        SRVqueueRequest(slot, SRVmessWebServicePost, payload, length, client, path, style);
        return;
    }
    SRVwsservice service;
    if (!route.text) {
        // The lookup runs under the lock, which is given back at the end of this block, before the
        // answer is built and sent.
        qlockGuard lock;
        route.text = SRVwsFindService(route.library, route.service, service);
        route.serverFault = true;
    }
    if (route.text) {
        SRVwebServiceError(slot, route.serverFault, posted, 404, route.text);
        return;
    }
    // The description holds a URL for clients to call. 0 stands for all interfaces and all ones
    // for no known address, neither of which can be called, so loopback is put in their place.
    uint32_t address = slot.server->limits.bindAddress;
    if (address == 0 || address == 0xFFFFFFFFu)
        address = 0x7F000001;
    SRVwebServiceReply(slot,
                       SRVwsdlBuild(service, "http://" + os::sockAddressText(address) + ":" +
                                                 std::to_string(slot.server->port) + "/" + route.library + "/" +
                                                 route.service),
                       posted, false);
}

// Called again after each batch of bytes. What was parsed so far is kept in httpRequest, and as
// long as the parser says wait nothing else in the slot changes but the byte count.
void SRVhttpRead(srvconn& slot)
{
    SRVhttpFailure error;
    // The parser takes the count by reference and may change it, so it is written back before any
    // result is looked at; the next receive appends at that place.
    size_t received = slot.received;
    int r = HTTPparseHeader(slot.httpRequest, slot.receive.data(), received, slot.server->limits.http, error);
    slot.received = received;
    if (r == SRVresultWait)
        return;
    if (r < 0) {
        SRVhttpError(slot, error);
        return;
    }
    SRVhttpDecide(slot.httpRequest, slot.receive.data(), slot.action);
    SRVhttpAction& a = slot.action;
    // Copied before anything is queued, because SRVqueueRequest takes the request's posted flag
    // from the slot.
    slot.posted = a.posted;
    if (a.kind == SRVhttpAction::errorPage) {
        SRVhttpError(slot, a.error);
        return;
    }
    // The thin client's request goes to the queue like a frame of type SRVmessHTML; its reply is
    // turned into a page by SRVbuildFrame.
    if (a.kind == SRVhttpAction::thinClient) {
        slot.thin = true;
        SRVqueueRequest(slot, SRVmessHTML, a.payload, a.payloadLength, slot.peer);
        return;
    }
    slot.webService = true;
    SRVwebServiceRequest(slot, a.path, a.posted, a.payload, a.payloadLength, slot.peer, a.style);
}

// Decides from the first bytes whether the connection speaks frames or HTTP, and handles a frame
// once it is whole. An incomplete frame is looked at again from its start when more bytes have
// come.
void readFrame(srvconn& slot)
{
    SRVframeRequest f;
    // The frame may be 64 KB larger than the body limit: a limit of 1,000,000 bytes gives a cap of
    // 1,065,536.
    size_t cap = slot.server->limits.http.bodyBytes + 64 * 1024;
    switch (SRVframeRead(slot.receive.data(), slot.received, cap, f)) {
    case SRVframeStatus::needMore: return;
    case SRVframeStatus::notFrame:
        // The flag stays for the life of the connection: later bytes go straight to SRVhttpRead,
        // the buffer's limit becomes the HTTP one, and errors go out as pages.
        slot.http = true;
        // An HTTP request starts with its method's name: bytes that do not never become one.
        if (!std::isalpha(static_cast<unsigned char>(slot.receive[0]))) {
            SRVhttpError(slot, SRVhttpFailure{400, SRVtextNotARequest, {}});
            return;
        }
        SRVhttpRead(slot);
        return;
    // A client of another version learns why it is refused, in a frame of the version spoken here.
    case SRVframeStatus::badVersion: answerFrameError(slot, SRVtextBadVersion); return;
    case SRVframeStatus::malformed: answerFrameError(slot, SRVtextMalformedFrame); return;
    case SRVframeStatus::tooLarge: answerFrameError(slot, SRVtextTooLarge); return;
    case SRVframeStatus::complete: break;
    }
    uint32_t client = frameClient(slot, f.clientAddress);
    if (SRVisWebServiceType(f.type)) {
        slot.webService = true;
        // Set before the request is handed on, since both the queued request and the choice of the
        // reply's type depend on it.
        slot.posted = f.type == SRVmessWebServicePost;
        // Web service replies have types of this family too, so the type is tested as well as the
        // path; what fails here is sorted out by the two answers below.
        if (f.pathLength && (f.type == SRVmessWebServicePost || f.type == SRVmessWebServiceGet)) {
            SRVwebServiceRequest(slot, std::string(reinterpret_cast<const char*>(f.path), f.pathLength), slot.posted,
                                 f.payload, f.payloadLength, client, f.style);
            return;
        }
        // A reply's type is no request: the error reply any request may get.
        if (f.type != SRVmessWebServicePost && f.type != SRVmessWebServiceGet) {
            answerFrameError(slot, TASKtextNotHandled);
            return;
        }
        // Without a path: a client fault, in a reply of type 31 whichever request it was.
        SRVlogConnEvent(slot, 0, SRVtextNoServicePath, 0, f.type);
        std::string body = SRVsoapFault(false, loadText(SRVtextNoServicePath)), reply;
        SRVframeWriteReply(reply, SRVmessRWebServiceGet, body.data(), body.size());
        answerAtOnce(slot, std::move(reply), SRVmessRWebServiceGet);
        return;
    }
    SRVqueueRequest(slot, f.type, f.payload, f.payloadLength, client);
}

// The answer to a request that will not come whole: an error page for what reads as HTTP (its
// first byte a letter, as a method's is), else an error frame.
void answerCutShort(srvconn& slot, int text)
{
    // Reads the first byte, so the caller must make sure that at least one has been received. A
    // timeout gives status 408, any other cause 400.
    if (slot.http || std::isalpha(static_cast<unsigned char>(slot.receive[0])))
        SRVhttpError(slot, SRVhttpFailure{text == SRVtextTimedOut ? 408 : 400, text, {}});
    else
        answerFrameError(slot, text);
}

// How far the receive buffer may grow for what it holds so far.
size_t bufferCap(const srvconn& slot)
{
    const SRVlimits& l = slot.server->limits;
    // Until a connection is known to be HTTP the frame limit holds. It lies SRVrequestMinimum +
    // 255 bytes above the cap readFrame passes, which leaves SRVframeRead room to find a frame too
    // large by itself.
    if (slot.http)
        return l.http.headerBytes + l.http.bodyBytes + httpSlack;
    return l.http.bodyBytes + 64 * 1024 + SRVrequestMinimum + 255;
}

// Reads until the socket has no more, giving each batch to the parser of the connection's
// protocol. The loop ends early once a request is queued, an answer is under way or the socket is
// closed.
void SRVconnRead(srvconn& slot)
{
    // The queued request's payload was found in this receive buffer; reading on could move the
    // buffer or write over the bytes still in use.
    if (slot.queued) {
        SRVlogConnEvent(slot, 1, SRVtextReadRefused, 0);
        return;
    }
    for (;;) {
        // Worked out anew on each pass, because the batch before may have shown the connection to
        // be HTTP.
        size_t cap = bufferCap(slot);
        if (slot.received >= cap) {
            if (slot.http)
                SRVhttpError(slot, SRVhttpFailure{413, SRVtextBodyTooLarge, {}});
            else
                answerFrameError(slot, SRVtextTooLarge);
            return;
        }
        try {
            // Doubles the buffer up to the cap: with 4096 bytes of which 3500 are used, 596 are
            // free, fewer than minFree, so it grows to 8192. As received is below the cap here, at
            // least one byte is free afterwards, and a receive result of 0 can only mean that the
            // client stopped sending.
            if (slot.receive.size() - slot.received < minFree) {
                size_t grown = std::max(slot.receive.size() * 2, slot.received + minFree);
                slot.receive.resize(std::min(grown, cap));
            }
        } catch (const std::bad_alloc&) {
            SRVlogConnEvent(slot, 0, SRVtextTooLarge, 0);
            // Without memory for the buffer no answer is tried; the connection is dropped.
            SRVconnClose(slot, true, true);
            return;
        }
        int error = 0;
        long n = os::sockRecv(slot.socket, slot.receive.data() + slot.received, slot.receive.size() - slot.received,
                              error);
        if (n < 0 && os::sockWouldBlock(error))
            break;
        // A client that stops sending part way through a request may still read: it learns that
        // its request was cut short (one that has gone gets nothing either way).
        if (n == 0 && slot.received > 0) {
            answerCutShort(slot, SRVtextCutShort);
            return;
        }
        if (n <= 0) {
            // A client that leaves before sending anything is ordinary and logged at level 1; a
            // failed read is logged at level 0 with its error.
            SRVlogConnEvent(slot, n == 0 ? 1 : 0, n == 0 ? SRVtextClientClosed : SRVtextReadFailed, n == 0 ? 0 : error);
            SRVconnClose(slot, true, true);
            return;
        }
        slot.received += size_t(n);
        slot.lastByteAt = os::clockMs();
        if (slot.http)
            SRVhttpRead(slot);
        else
            readFrame(slot);
        // Those paths have already set the watch they need or closed the socket, so reading must
        // not be asked for again.
        if (slot.queued || slot.replyReady || slot.socket < 0)
            return;
    }
    setWatch(slot, os::io::read);
}

// After the reply went: the client's bytes are read and dropped until it closes.
void connDrain(srvconn& slot)
{
    // Closing a TCP socket with unread bytes can send a reset, which may destroy the reply before
    // the client has read it. So the rest is read into this buffer and thrown away.
    uint8_t sink[4096];
    for (;;) {
        int error = 0;
        long n = os::sockRecv(slot.socket, sink, sizeof sink, error);
        if (n < 0 && os::sockWouldBlock(error)) {
            setWatch(slot, os::io::read);
            return;
        }
        if (n <= 0) {
            // By now the client has closed or the connection has failed, so the socket can be
            // closed in the ordinary way, without an abort.
            SRVconnClose(slot, false, true);
            return;
        }
        slot.lastByteAt = os::clockMs();
    }
}

// Sends what is left of the reply and can be called again at any time: by the first sender, by a
// write event or by SRVmsgResend. It returns at once when no reply is set, the socket is closed or
// the reply has already gone.
void SRVconnSend(srvconn& slot)
{
    if (!slot.replyReady || slot.socket < 0 || slot.sendShut)
        return;
    while (slot.sendPos < slot.send.size()) {
        int error = 0;
        long n = os::sockSend(slot.socket, slot.send.data() + slot.sendPos, slot.send.size() - slot.sendPos, error);
        if (n < 0) {
            // The socket is full: the next write event comes back here and goes on at sendPos.
            if (os::sockWouldBlock(error)) {
                setWatch(slot, os::io::write);
                return;
            }
            if (os::sockNoBuffers(error)) {
                SRVlogConnEvent(slot, 0, SRVtextNoBuffers, error);
                // Here the system lacks buffers, so instead of waiting for a write event the slot
                // posts itself a message and tries again from the window's procedure.
                post(SRVmsgResend, slot.number);
                return;
            }
            SRVlogConnEvent(slot, 0, SRVtextSendFailed, error);
            SRVconnClose(slot, true, true);
            return;
        }
        slot.sendPos += size_t(n);
    }
    if (!slot.endLogged) {
        SRVlogConnEvent(slot, 1, SRVtextReplySent, 0, slot.lastReplyType);
        slot.endLogged = true;
    }
    // Swapping with an empty string gives the memory back at once; clear may keep it for as long
    // as the client takes to close.
    std::string().swap(slot.send);
    slot.sendPos = 0;
    // Shutting just the sending side tells the client that the reply is complete, while its own
    // bytes can still be read. From here on SRVonSocketMessage leads to connDrain.
    os::sockShutdownSend(slot.socket);
    slot.sendShut = true;
    slot.lastByteAt = os::clockMs();
    setWatch(slot, os::io::read);
}

// With neither flag just the sending side is shut and the client is left to close. With either one
// the socket is closed now. The slot stays in the active list with its contents, so callers
// further up and loops over that list can go on using it; SRVmsgEnded brings the reset.
void SRVconnClose(srvconn& slot, bool abortive, bool now)
{
    // A second close does nothing, so each opened socket posts SRVmsgEnded at most once from here.
    if (slot.socket < 0)
        return;
    if (!abortive && !now) {
        if (!slot.sendShut) {
            os::sockShutdownSend(slot.socket);
            slot.sendShut = true;
        }
        return;
    }
    // The watch goes before the socket: once closed, the descriptor's number can be given to a new
    // socket.
    if (slot.watch) {
        os::fdUnwatch(slot.watch);
        slot.watch = 0;
    }
    os::sockClose(slot.socket, abortive);
    slot.socket = -1;
    post(SRVmsgEnded, slot.number);
}

void relisten(srvserver& server);
void resumeAccepting(srvserver& server);

// Empties the slot and gives it back. Nothing may use the slot's request or buffers after this, so
// it must not run while a worker still has the request.
void SRVconnReset(srvconn& slot)
{
    srvserver& server = *slot.server;
    if (slot.socket >= 0) {
        if (slot.watch)
            os::fdUnwatch(slot.watch);
        os::sockClose(slot.socket, true);
    }
    bool wasActive = slot.active;
    if (wasActive) {
        // Logged first, since the name, number and address in the line come from fields wiped
        // below.
        SRVlogConnEvent(slot, 1, SRVtextReset, 0);
        unlinkSlot(server.activeList, &slot);
        --server.activeCount;
        // Takes the connection off its peer's count, which makes room for that peer under
        // clientSlots.
        auto held = server.perClient.find(slot.peer);
        if (held != server.perClient.end() && --held->second <= 0)
            server.perClient.erase(held);
    }
    // A fresh slot, then back into the free list: the list links are the slot's own. A receive
    // buffer of the opening size is kept for the next connection; anything larger is freed.
    int index = slot.index;
    uint32_t number = slot.number;
    std::vector<uint8_t> keep;
    if (slot.receive.size() == firstBuffer)
        keep.swap(slot.receive);
    // Destroying the slot and building it anew in the same place sets all fields to their defaults
    // without moving it. What belongs to the slot and not to the connection, that is server, index
    // and number, must be put back by hand.
    slot.~srvconn();
    new (&slot) srvconn();
    slot.server = &server;
    slot.index = index;
    slot.number = number;
    slot.receive.swap(keep);
    if (wasActive)
        linkSlot(server.freeList, &slot);
    // The last connection of a stopping server is gone: the message lets the slots be freed later,
    // outside this call, which still works on one of them.
    if (server.state == 2 && server.activeCount == 0)
        post(SRVmsgIdle, server.messageBase);
    // A listening server that lost its listener tries to open it again with each slot that is
    // reset. Otherwise the descriptor just freed may serve a connection that was left waiting.
    if (server.state == 1 && server.listener < 0)
        relisten(server);
    else if (server.state == 1 && wasActive)
        resumeAccepting(server);
}

// Takes over an accepted descriptor: it ends up in a slot or is closed here. The checks that can
// refuse it come before the slot is touched.
void connOpen(srvserver& server, int fd, uint32_t peer)
{
    srvconn* slot = server.freeList;
    if (!slot) {
        SRVlogServerEvent(server, 0, SRVtextSlotsBusy, 0, addressText(peer));
        os::sockClose(fd, true);
        return;
    }
    auto held = server.perClient.find(peer);
    // With clientSlots at 4, the fifth connection of one address is refused. Relays are exempt
    // because they carry the requests of many clients.
    if (held != server.perClient.end() && held->second >= server.limits.clientSlots && !isRelay(server, peer)) {
        SRVlogServerEvent(server, 0, SRVtextClientSlotsBusy, 0, addressText(peer));
        os::sockClose(fd, true);
        return;
    }
    // The watch is made before the slot changes lists, so when it fails closing the descriptor is
    // all there is to undo. Its events arrive under the slot's own message number.
    uint32_t watch = os::fdWatchPost(fd, os::io::read, notifyWindow, slot->number);
    if (!watch) {
        SRVlogServerEvent(server, 0, SRVtextSelectFailed, 0);
        os::sockClose(fd, true);
        return;
    }
    unlinkSlot(server.freeList, slot);
    linkSlot(server.activeList, slot);
    ++server.activeCount;
    slot->active = true;
    slot->socket = fd;
    slot->watch = watch;
    slot->peer = peer;
    ++server.perClient[peer];
    slot->openedAt = slot->lastByteAt = os::clockMs();
    try {
        if (slot->receive.size() != firstBuffer)
            slot->receive.resize(firstBuffer);
    } catch (const std::bad_alloc&) {
        // The slot is active by now, so it takes the normal way back: the close posts SRVmsgEnded
        // and the reset returns it to the free list.
        SRVconnClose(*slot, true, true);
        return;
    }
    SRVlogConnEvent(*slot, 1, SRVtextOpened, 0);
}

// Takes all pending connections and then arms the listener's watch again. When descriptors have
// run out it leaves without arming, and resumeAccepting must come back later.
void acceptAll(srvserver& server)
{
    for (;;) {
        uint32_t peer = 0;
        int error = 0;
        int fd = os::sockAccept(server.listener, peer, error);
        if (fd < 0) {
            if (os::sockWouldBlock(error))
                break;
            // The pending connection stays in the backlog: watching again now would report it
            // at once, over and over, with a log line each time.
            if (os::sockAcceptStarved(error)) {
                // Logged for the first failure only; the flag is cleared when an accept succeeds
                // again.
                if (!server.acceptStarved)
                    SRVlogServerEvent(server, 0, SRVtextAcceptFailed, error);
                server.acceptStarved = true;
                return;
            }
            // Another failure ends this round but still arms the watch, so accepting goes on with
            // the next event.
            SRVlogServerEvent(server, 0, SRVtextAcceptFailed, error);
            break;
        }
        server.acceptStarved = false;
        connOpen(server, fd, peer);
    }
    if (server.listenWatch)
        os::fdRearm(server.listenWatch);
}

// Accepting again once a descriptor may be free.
void resumeAccepting(srvserver& server)
{
    if (server.acceptStarved && server.listener >= 0 && server.listenWatch)
        acceptAll(server);
}

// Binds the listener, trying again while the port is in use.
int bindListener(srvserver& server, int fd, uint16_t port)
{
    // In server mode the tries have no limit: an address in use is tried until it is free, the
    // program quits or the modal pump says to stop. Any other error ends the tries at once.
    bool limited = !APPserverMode();
    for (int tries = 1;; ++tries) {
        int error = os::sockBind(fd, server.limits.bindAddress, port);
        if (error == 0) {
            // Success is reported only after the fifth try failed, that is when the log already
            // says that binding is being retried.
            if (tries > bindTries)
                SRVlogServerEvent(server, 1, SRVtextBindDone, 0);
            return 0;
        }
        bool giveUp = !os::sockAddressInUse(error) || (limited && tries >= bindTries) || APPquitFlag() ||
                      (SVCshellServices().modalPump && SVCshellServices().modalPump(true, true));
        if (!giveUp && tries == bindTries)
            SRVlogServerEvent(server, 0, SRVtextBindRetrying, error);
        if (giveUp) {
            SRVlogServerEvent(server, 0, SRVtextBindFailed, error);
            // A failed bind is also reported to the main event queue, if there is one, as command
            // 1920.
            if (qeventqueue* q = EVTmainQueue())
                q->insertAfterPending(new qcmdevent(1920));
            return SRVerrBind;
        }
        os::msgWait(1000);
    }
}

// Creates, binds, listens and watches in that order. The descriptor goes into server.listener only
// when all four worked; each failure after its creation closes it here.
int openListener(srvserver& server, uint16_t port)
{
    int error = 0;
    int fd = os::sockCreate(error);
    if (fd < 0) {
        SRVlogServerEvent(server, 0, SRVtextNoSocket, error);
        return SRVerrNoSocket;
    }
    if (int e = bindListener(server, fd, port)) {
        os::sockClose(fd, false);
        return e;
    }
    if (int e = os::sockListen(fd, backlog)) {
        SRVlogServerEvent(server, 0, SRVtextListenFailed, e);
        os::sockClose(fd, false);
        return SRVerrListen;
    }
    // The listener's events use messageBase itself, the number just below the first slot's.
    server.listenWatch = os::fdWatchPost(fd, os::io::read, notifyWindow, server.messageBase);
    if (!server.listenWatch) {
        SRVlogServerEvent(server, 0, SRVtextSelectFailed, 0);
        os::sockClose(fd, false);
        return SRVerrSelect;
    }
    server.listener = fd;
    // Port 0 leaves the choice to the system; the port it chose is read back for the log, the
    // service descriptions and any later relisten.
    if (port == 0)
        server.port = os::sockLocalPort(fd);
    return 0;
}

// Clears what it closes, so calling it again, or after openListener failed, does no harm.
void closeListener(srvserver& server)
{
    if (server.listenWatch)
        os::fdUnwatch(server.listenWatch);
    server.listenWatch = 0;
    if (server.listener >= 0)
        os::sockClose(server.listener, false);
    server.listener = -1;
}

void relisten(srvserver& server)
{
    SRVlogServerEvent(server, 1, SRVtextNewListener, 0);
    // On failure the listener stays at -1, the sign by which the next SRVconnReset tries again.
    if (openListener(server, server.port) != 0)
        closeListener(server);
}

// Destroys the slots and with them their requests, so no connection may be active any more. The
// lists point into the array and must be emptied with it.
void freeSlots(srvserver& server)
{
    server.slots.reset();
    server.slotCount = 0;
    server.freeList = server.activeList = nullptr;
    server.activeCount = 0;
    server.perClient.clear();
}

// One timer serves all servers and runs while any of them is listening or stopping. Call it after
// each change of a server's state.
void updateTimer()
{
    bool wanted = std::any_of(servers().begin(), servers().end(), [](const auto& s) { return s->state != 0; });
    if (wanted && !limitsTimer && notifyWindow) {
        os::timerSet(notifyWindow, SRVtimerLimits, 1000);
        limitsTimer = true;
    } else if (!wanted && limitsTimer) {
        os::timerKill(notifyWindow, SRVtimerLimits);
        limitsTimer = false;
    }
}

// Milliseconds from then to now; 0 when then is later (a connection the look itself opened).
uint64_t elapsed(uint64_t now, uint64_t then) { return now > then ? now - then : 0; }

// The one-second look at every connection's deadlines.
void checkLimits()
{
    qlockGuard lock;
    uint64_t now = os::clockMs();
    for (auto& s : servers()) {
        if (s->state == 1)
            resumeAccepting(*s);
        const SRVlimits& l = s->limits;
        for (srvconn* c = s->activeList; c;) {
            // Taken before the slot is handled, so the walk does not depend on what the answer
            // does to it.
            srvconn* next = c->next;
            // A queued connection is passed over: what it waits for is the server's answer, not
            // the client.
            if (c->socket >= 0 && !c->queued) {
                // For HTTP the header is pending until the parser has seen its end, for a frame
                // until SRVrequestMinimum bytes are there.
                bool headerPending = c->http ? !c->httpRequest.headerDone : c->received < SRVrequestMinimum;
                bool late = !c->replyReady && headerPending &&
                            elapsed(now, c->openedAt) > uint64_t(l.headerSeconds) * 1000;
                // The limit must be exceeded, not just reached: with idleSeconds at 10, a last
                // byte at 5000 ms is still in time at 15000 and quiet at the look at 16000.
                bool quiet = elapsed(now, c->lastByteAt) > uint64_t(l.idleSeconds) * 1000;
                if (late && c->http) {
                    SRVhttpError(*c, SRVhttpFailure{408, SRVtextHeaderTimeout, {}});
                } else if ((late || quiet) && !c->replyReady && c->received > 0) {
                    // A request begun and never finished gets an answer that says so.
                    answerCutShort(*c, SRVtextTimedOut);
                } else if (late || quiet) {
                    // Nothing was received, or an answer is already going out, so there is nothing
                    // left to say and the connection is dropped.
                    SRVlogConnEvent(*c, 0, SRVtextTimedOut, 0);
                    SRVconnClose(*c, true, true);
                }
            }
            c = next;
        }
    }
}

void SRVonSocketMessage(srvconn& slot, uintptr_t fd, intptr_t events)
{
    // Messages wait in the window's queue, so one can arrive after its socket was closed or the
    // slot given to another connection. The descriptor it names tells whether it is still about
    // this one.
    if (int(fd) != slot.socket) {
        if (slot.socket >= 0)
            SRVlogConnEvent(slot, 1, SRVtextWrongSocket, 0);
        return;
    }
    short ready = short(events);
    if (ready & os::io::error) {
        SRVlogConnEvent(slot, 0, SRVtextSocketError, 0);
        SRVconnClose(slot, true, true);
        return;
    }
    // While a request waits, only peerClosed is watched, so an event here means the client has
    // gone. The slot itself stays until the worker's reply comes in.
    if (slot.queued && !slot.replyReady) {
        // The client shut its side while its request waits: nothing will be sent to it.
        SRVlogConnEvent(slot, 1, SRVtextClientClosed, 0);
        SRVconnClose(slot, true, true);
        return;
    }
    if (ready & os::io::write) {
        SRVconnSend(slot);
        return;
    }
    // Without an error or write event the connection's stage decides: reply gone, reply still
    // going, or request still coming in.
    if (slot.sendShut)
        connDrain(slot);
    else if (slot.replyReady)
        SRVconnSend(slot);
    else
        SRVconnRead(slot);
}

intptr_t notifyProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    if (message == os::msg::timer && wp == SRVtimerLimits) {
        checkLimits();
        return 0;
    }
    // The upper end leaves room for three servers, each with one number for its listener and
    // SRVmaxSlots for its slots.
    if (message >= SRVmsgIdle && message < SRVmessageBases[0] + 3 * (SRVmaxSlots + 1)) {
        SRVonWindowMessage(message, wp, lp);
        return 0;
    }
    return os::winDefProc(win, message, wp, lp);
}

srvserver* createNamed(void* owner, const std::string& name, int logLevel, int& error)
{
    auto& list = servers();
    srvserver probe;
    probe.name = name;
    probe.logLevel = logLevel;
    // The owner is the key by which the interface finds its server, so an owner can have one at a
    // time.
    for (auto& s : list)
        if (s->owner == owner) {
            SRVlogServerEvent(probe, 0, SRVtextOwnerHasServer, 0);
            error = SRVerrOwnerHasServer;
            return nullptr;
        }
    if (int(list.size()) >= SRVmaxServers) {
        SRVlogServerEvent(probe, 0, SRVtextTooMany, 0);
        error = SRVerrTooMany;
        return nullptr;
    }
    // Takes the first message range that no server holds. Zero means none was found.
    uint32_t base = 0;
    for (uint32_t b : SRVmessageBases)
        if (!serverOfBase(b)) {
            base = b;
            break;
        }
    if (!base) {
        SRVlogServerEvent(probe, 0, SRVtextNoRange, 0);
        error = SRVerrNoRange;
        return nullptr;
    }
    if (!makeNotifyWindow()) {
        error = SRVerrNoSockets;
        return nullptr;
    }
    auto server = std::make_unique<srvserver>();
    server->owner = owner;
    server->name = name;
    server->logLevel = logLevel;
    server->messageBase = base;
    srvserver* made = server.get();
    list.push_back(std::move(server));
    SRVlogServerEvent(*made, 1, SRVtextCreated, 0);
    error = 0;
    return made;
}

void deleteServer(srvserver& server)
{
    if (server.state == 1)
        SRVstop(server, false);
    if (server.state == 2)
        SRVstop(server, false);
    closeListener(server);
    // The closes above only post SRVmsgEnded, which is not waited for here, so slots still active
    // are reset directly before the array goes.
    for (int i = 0; i < server.slotCount; ++i)
        if (server.slots[size_t(i)].active)
            SRVconnReset(server.slots[size_t(i)]);
    freeSlots(server);
    server.state = 0;
    SRVlogServerEvent(server, 1, SRVtextDeleted, 0);
}

// Used for byte and connection limits as well as seconds. A missing value, zero or a negative one
// gives the fallback.
uint32_t readSeconds(int id, uint32_t fallback)
{
    int32_t v = 0;
    CFGget(SRVcfgGroup, id, v, int32_t(fallback));
    return v > 0 ? uint32_t(v) : fallback;
}

void readLimits(SRVlimits& l)
{
    // One address can never be allowed more connections than a server has slots at most.
    l.clientSlots = int(std::min<uint32_t>(readSeconds(SRVcfgClientSlots, uint32_t(l.clientSlots)), SRVmaxSlots));
    l.http.headerBytes = readSeconds(SRVcfgHeaderLimit, uint32_t(l.http.headerBytes));
    l.http.bodyBytes = readSeconds(SRVcfgBodyLimit, uint32_t(l.http.bodyBytes));
    l.headerSeconds = readSeconds(SRVcfgHeaderSeconds, l.headerSeconds);
    l.idleSeconds = readSeconds(SRVcfgIdleSeconds, l.idleSeconds);
    str255 text, none;
    CFGgetText(SRVcfgGroup, SRVcfgBindAddress, text, none);
    std::string address = toText(text);
    uint32_t a = 0;
    // "*" listens on all interfaces. An empty or unreadable address leaves the limit as it was.
    if (address == "*")
        l.bindAddress = 0;
    else if (!address.empty() && os::sockParseAddress(address, a))
        l.bindAddress = a;
    CFGgetText(SRVcfgGroup, SRVcfgRelays, text, none);
    std::string relays = toText(text);
    // The list is built anew each time, so a relay taken out of the configuration does not linger.
    l.relays.clear();
    // Splits at commas: "a, b" gives "a" and "b". The end itself is still a valid start, so text
    // ending in a comma gives one last empty part; parts that do not parse as an address are
    // skipped.
    for (size_t at = 0; at <= relays.size();) {
        size_t comma = relays.find(',', at);
        std::string one = relays.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        // For a part of nothing but spaces the search finds none and the whole part is erased; the
        // next line then works on an empty string.
        one.erase(0, one.find_first_not_of(' '));
        one.erase(one.find_last_not_of(' ') + 1);
        if (os::sockParseAddress(one, a))
            l.relays.push_back(a);
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
}

}  // namespace

// Never gives 0: when the counter wraps from 0xFFFFFFFF to 0, the next number, 1, is taken.
uint32_t SRVnewRequestKey()
{
    uint32_t key = ++requestSerial;
    return key ? key : ++requestSerial;
}

// ---- the interface

int SRVcreateServer(void* owner, const strxxx& name, int logLevel)
{
    int error = 0;
    createNamed(owner, toText(name), logLevel, error);
    return error;
}

srvserver* SRVfindServer(void* owner)
{
    for (auto& s : servers())
        if (s->owner == owner)
            return s.get();
    return nullptr;
}

int SRVstartServer(void* owner, const strxxx& portOrService)
{
    srvserver* s = SRVfindServer(owner);
    if (!s)
        return SRVerrNoServer;
    // Read at each start, so changed settings take effect the next time the server is started.
    readLimits(s->limits);
    return SRVstartListening(*s, portOrService, SRVmaxSlots);
}

int SRVstopServer(void* owner)
{
    srvserver* s = SRVfindServer(owner);
    return s ? SRVstop(*s, true) : SRVerrNoServer;
}

bool SRVisListening(void* owner)
{
    srvserver* s = SRVfindServer(owner);
    return s && s->state == 1;
}

bool SRVwebServerListening() { return SRVisListening(&autoStartPassed); }

void SRVportText(void* owner, strxxx& out)
{
    srvserver* s = SRVfindServer(owner);
    std::string text = s ? std::to_string(s->port) : std::string();
    out.set(text.data(), int(text.size()), STRtagOs);
}

void SRVaddressAndPort(void* owner, uint32_t& address, uint16_t& port)
{
    srvserver* s = SRVfindServer(owner);
    if (!s) {
        address = 0;
        port = 0;
        return;
    }
    port = s->port;
    // A server bound to all interfaces is given the host's own address, and loopback if that is
    // not known.
    address = s->limits.bindAddress ? s->limits.bindAddress : SRVlocalAddress();
    if (address == 0 || address == 0xFFFFFFFFu)
        address = 0x7F000001;
}

// The host is asked once and the result kept for the run, a failure too, which stays all ones.
uint32_t SRVlocalAddress()
{
    static bool known = false;
    static uint32_t address = 0xFFFFFFFFu;
    if (!known) {
        uint32_t a = 0;
        if (os::sockHostAddress(a))
            address = a;
        known = true;
    }
    return address;
}

// The order matters: the servers go first, then the timer, which is killed through the window, and
// the window last.
void SRVshutdownAll()
{
    for (auto& s : servers())
        deleteServer(*s);
    servers().clear();
    updateTimer();
    if (notifyWindow) {
        os::winDestroy(notifyWindow);
        notifyWindow = 0;
    }
}

// True means that a port is configured and the start was tried, not that the server is listening.
// After one such try later calls return false; without a port it can be called again.
bool SRVautoStart()
{
    if (autoStartPassed)
        return false;
    str255 port, none;
    CFGgetText(SRVcfgGroup, SRVcfgPort, port, none);
    port.trim(true, true);
    if (port.isEmpty())
        return false;
    autoStartPassed = true;
    str255 marker;
    marker.set("SERVER_TRACE", STRtagOs);
    FILEprogramRelative(marker);
    // A file named SERVER_TRACE beside the program raises the log level to 1, so that connection
    // events are logged too.
    int level = FILEexists(marker) ? 1 : 0;
    str255 name;
    RESloadString(SRVtextAutoServerName, name);
    void* owner = &autoStartPassed;
    if (SRVcreateServer(owner, name, level) == 0)
        SRVstartServer(owner, port);
    return true;
}

int SRVrestartAutoServer()
{
    void* owner = &autoStartPassed;
    if (SRVfindServer(owner))
        SRVstopServer(owner);
    str255 port, none;
    CFGgetText(SRVcfgGroup, SRVcfgPort, port, none);
    port.trim(true, true);
    if (port.isEmpty())
        return 0;  // no port: no server is wanted
    if (!SRVfindServer(owner)) {
        // Keeps a later SRVautoStart from trying to create the same server again.
        autoStartPassed = true;
        str255 name;
        RESloadString(SRVtextAutoServerName, name);
        if (int error = SRVcreateServer(owner, name, 0))
            return error;
    }
    return SRVstartServer(owner, port);
}

// Starts a stopped server: slots first, then the listener, so the first connection finds a slot. A
// failed listener frees the slots and leaves the state at 0, and the start can be tried again.
int SRVstartListening(srvserver& server, const strxxx& portText, int slotCount)
{
    if (server.state != 0) {
        SRVlogServerEvent(server, 0, SRVtextNotStopped, 0);
        return SRVerrNotStopped;
    }
    if (slotCount < 1 || slotCount > SRVmaxSlots) {
        SRVlogServerEvent(server, 0, SRVtextSlotCount, 0);
        return SRVerrSlotCount;
    }
    std::string text = toText(portText);
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    uint16_t port = 0;
    // At most five digits are converted, so stoul cannot overflow. "8080" is taken as a number;
    // "70000" is out of range and, like a name, is looked up as a service. Empty text leaves port
    // 0.
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() <= 5 &&
        std::stoul(text) <= 65535)
        port = uint16_t(std::stoul(text));
    else if (!text.empty())
        port = os::sockServicePort(text);
    if (!(APPserverMode() && EVLOGisOpen()))
        SRVlogServerEvent(server, 1, SRVtextStarting, 0, std::to_string(port));
    server.port = port;
    try {
        server.slots = std::make_unique<srvconn[]>(size_t(slotCount));
    } catch (const std::bad_alloc&) {
        return SRVerrNoSocket;
    }
    server.slotCount = slotCount;
    server.freeList = server.activeList = nullptr;
    server.activeCount = 0;
    server.perClient.clear();
    // Built from the last slot to the first because linkSlot adds at the head: slot 0 ends up in
    // front and is used first.
    for (int i = slotCount - 1; i >= 0; --i) {
        srvconn& s = server.slots[size_t(i)];
        s.server = &server;
        s.index = i;
        s.number = server.messageBase + uint32_t(i) + 1;
        linkSlot(server.freeList, &s);
    }
    if (int e = openListener(server, port)) {
        freeSlots(server);
        return e;
    }
    server.state = 1;
    SRVlogServerEvent(server, 1, SRVtextListening, 0, std::to_string(server.port));
    updateTimer();
    return 0;
}

// A graceful stop closes the listener and lets the connections finish; otherwise they are closed
// now. Either way the server is fully stopped only when SRVmsgIdle has been handled, so a result
// of 0 does not mean state 0.
int SRVstop(srvserver& server, bool graceful)
{
    if (server.state == 0)
        return SRVerrNotListening;
    // A graceful stop is refused once stopping has begun, while a hard one may still follow it to
    // cut off the connections that remain.
    if (server.state == 2 && graceful)
        return SRVerrNotListening;
    if (notifyWindow && THRcurrentThreadId() != notifyThread) {
        // Only the thread of the notification window touches the sockets: the stop waits for it.
        os::msgPost(notifyWindow, SRVmsgStop, server.messageBase, graceful ? 1 : 0);
        return 0;
    }
    if (server.state == 1) {
        closeListener(server);
        server.state = 2;
        SRVlogServerEvent(server, 1, SRVtextStopping, 0);
        // With no active connection no reset will come to post this message, so it is posted here.
        if (server.activeCount == 0)
            post(SRVmsgIdle, server.messageBase);
        if (graceful)
            return 0;
    } else if (graceful) {
        return SRVerrNotListening;
    }
    qlockGuard lock;
    // SRVconnClose does not take the slot out of the list, so c->next still holds after it.
    for (srvconn* c = server.activeList; c; c = c->next)
        SRVconnClose(*c, true, true);
    return 0;
}

SRVlimits& SRVserverLimits(srvserver& server) { return server.limits; }
int SRVactiveCount(const srvserver& server) { return server.activeCount; }
int SRVserverState(const srvserver& server) { return server.state; }
os::Win SRVnotifyWindow() { return notifyWindow; }
void SRVsetQueueHook(void (*hook)(srvrequest& request)) { queueHook = hook; }

// Tells whether a request held elsewhere still waits in its slot. The pointer is only compared,
// never followed, so it may be stale; the serial rules out a newer request in the same slot.
bool SRVrequestIsLive(const srvrequest* request, uint32_t serial)
{
    qlockGuard lock;
    for (auto& s : servers())
        for (int i = 0; i < s->slotCount; ++i) {
            const srvconn& c = s->slots[size_t(i)];
            if (&c.request == request)
                return c.active && c.queued && c.request.serial == serial;
        }
    return false;
}

// Sorts the window's messages: first the fixed ones, then those numbered for a listener, then
// those for a slot. The lock taken here covers the slot work and is released early for a stop and
// for the pool's pass.
void SRVonWindowMessage(uint32_t message, uintptr_t wp, intptr_t lp)
{
    qlockGuard lock;
    if (message == SRVmsgIdle) {
        srvserver* s = serverOfBase(uint32_t(wp));
        // Checked again, because the server may have changed between the posting and now.
        if (s && s->state == 2 && s->activeCount == 0) {
            freeSlots(*s);
            s->state = 0;
            updateTimer();
        }
        return;
    }
    if (message == SRVmsgStop) {
        if (srvserver* s = serverOfBase(uint32_t(wp))) {
            lock.release();
            if (s->state != 0)
                SRVstop(*s, lp != 0);
        }
        return;
    }
    if (message == SRVmsgReply) {
        // A worker finished a request: its reply goes out from here.
        lock.release();
        POOLdispatchPass();
        return;
    }
    srvserver* server = nullptr;
    if (message == SRVmsgEnded || message == SRVmsgResend) {
        srvconn* slot = slotOfMessage(uint32_t(wp), server);
        // The slot was reset before this message came up, so there is nothing left to end or
        // resend.
        if (!slot || !slot->active)
            return;
        if (message == SRVmsgResend) {
            SRVconnSend(*slot);
            return;
        }
        // If a request is out and not yet answered, the slot must outlive its socket, since the
        // worker holds a pointer into it. The flag then leaves the reset to SRVsendReply.
        slot->finished = true;
        if (!slot->queued || slot->replyReady)
            SRVconnReset(*slot);
        return;
    }
    if (srvserver* s = serverOfBase(message)) {
        // An event of a listener since replaced or closed names another descriptor and is ignored.
        if (int(wp) != s->listener) {
            SRVlogServerEvent(*s, 0, SRVtextNotListener, 0);
            return;
        }
        acceptAll(*s);
        return;
    }
    if (srvconn* slot = slotOfMessage(message, server))
        if (slot->active)
            SRVonSocketMessage(*slot, wp, lp);
}

namespace {

// The reply's bytes for the connection: a reply frame, or for a connection that came in over
// HTTP its HTTP form (a web service reply, or the thin client's page).
void SRVbuildFrame(srvconn& slot, uint16_t& type, const uint8_t* payload, size_t length, std::string& bytes)
{
    // HTTP forms set type to 0, the value the caller then logs; a frame keeps the type it was
    // given.
    if (slot.http && slot.webService) {
        bytes = SRVwebServiceHttpReply(payload, length, type == SRVmessRWebServicePostFault);
        type = 0;
    } else if (slot.http) {
        SRVhttpFailure error;
        // When the payload cannot be made into a page, the client gets an error page in its place,
        // so the connection still ends with an answer.
        if (!SRVultraReply(payload, length, bytes, error)) {
            SRVlogConnEvent(slot, 0, error.text, error.status);
            bytes = SRVhttpErrorResponse(error.status, SRVhttpErrorMessage(error));
        }
        type = 0;
    } else {
        SRVframeWriteReply(bytes, type, payload, length);
    }
}

void SRVconnSendReply(srvconn& slot, uint16_t type, const uint8_t* payload, size_t length)
{
    std::string bytes;
    SRVbuildFrame(slot, type, payload, length, bytes);
    slot.send = std::move(bytes);
    slot.sendPos = 0;
    slot.lastReplyType = type;
    SRVconnSend(slot);
}

}  // namespace

// Takes the answer to a queued request, either to its connection or, for a request without one,
// into its replySink as a frame.
int SRVsendReply(srvrequest& request, uint16_t type, const uint8_t* payload, size_t length)
{
    qlockGuard lock;
    int result = 0;
    if (srvconn* slot = request.connection) {
        // Set even if the client has gone: an SRVmsgEnded still on its way then finds the reply
        // done and resets the slot.
        slot->replyReady = true;
        // If that message was handled already, the slot has waited for this reply and is reset
        // here. If only the socket is closed, the message is still to come and does it.
        if (slot->finished || slot->socket < 0) {
            if (slot->finished)
                SRVconnReset(*slot);
            return SRVerrClientGone;
        }
        SRVconnSendReply(*slot, type, payload, length);
        if (slot->http)
            type = 0;
    } else if (request.replySink) {
        request.replySink->clear();
        SRVframeWriteReply(*request.replySink, type, payload, length);
    }
    // With a pool running, replies to connections are not counted here; those into a replySink
    // are, and without a pool both are. The statistics request itself is left out.
    if ((!POOLisRunning() || request.replySink) && type != SRVmessRRequestLoadStats) {
        // The unsigned difference holds across a wrap of the tick counter: queued at 0xFFFFFFF0
        // and answered at 0x10 gives 32.
        uint32_t elapsed = os::tickCount() - request.queuedAt;
        SRVaddStatistics(1, elapsed);
    }
    return result;
}

// Reads and clears under one lock, so a request added at the same moment is counted either now or
// the next time.
void SRVtakeStatistics(uint32_t& count, uint32_t& milliseconds)
{
    qlockGuard lock;
    count = statCount;
    milliseconds = statMilliseconds;
    statCount = statMilliseconds = 0;
}

void SRVaddStatistics(uint32_t count, uint32_t milliseconds)
{
    qlockGuard lock;
    statCount += count;
    statMilliseconds += milliseconds;
}

void SRVlogServerEvent(const srvserver& server, int level, int text, int errorCode, const std::string& detail)
{
    if (!logs(server, level, text))
        return;
    std::string head = loadText(SRVtextServerHead) + server.name;
    std::string body = withDetail(text, detail);
    // An error code of 0 means there is none and adds nothing to the line.
    if (errorCode)
        body += loadText(SRVtextErrorWord) + std::to_string(errorCode);
    writeLine(level, false, head, body);
}

void SRVlogConnEvent(const srvconn& slot, int level, int text, int errorCode, int type, const std::string& detail)
{
    if (!slot.server || !logs(*slot.server, level, text))
        return;
    std::string head = (slot.http ? "HTTP " : "") + loadText(SRVtextConnectionHead) + slot.server->name + " " +
                       std::to_string(slot.number);
    // Once a request is set up its client address is shown, which for a relay is the client it
    // named; before that it is the socket's peer.
    std::string body = "(" + addressText(slot.request.clientAddress ? slot.request.clientAddress : slot.peer) + ") " +
                       withDetail(text, detail);
    if (errorCode)
        body += loadText(SRVtextErrorWord) + std::to_string(errorCode);
    // A negative type means the event has none; 0 is written out, as for HTTP replies.
    if (type >= 0)
        body += " (" + SRVmessName(type) + ")";
    writeLine(level, false, head, body);
}
