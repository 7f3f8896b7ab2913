// The web client server: listening sockets, connection slots, reading one request per connection,
// queueing it, sending its one reply.
//
// A server listens on one TCP port for web client frames (frame.h), HTTP requests (http.h) and web
// service requests. Everything runs on the thread that created the first server (the UI thread):
// the listening socket and each connection's socket report through the message wait (os/wait.h)
// as messages of a hidden notification window of the server's own, the listener on the server's
// message base and slot i on base + i + 1. A connection carries one request: the server reads it
// whole, queues it as application command 12000 (or hands it to the server thread pool when that
// runs), sends the one reply and shuts the connection down for sending. At most three servers
// exist, each with its own owner and message range.
//
// Slots: each server allocates its slots together when it starts listening; a slot moves between
// the free and the active list, and while a request is queued its record (srvrequest) is what
// travels with the command. A slot whose client went while its request was queued is freed only
// when the reply comes (SRVsendReply answers 13 then), so a queued record never names a reused
// slot.
//
// Bounds: a frame's total length and an HTTP request's header and body have caps, a header or
// frame that takes too long and a connection that goes quiet are closed; outside bytes never end
// the program. The client address is the socket's peer; a frame's own address field is believed
// only from the relays the settings name.
//
// Locking: the socket notifications, the end of a connection and SRVsendReply hold the global
// lock, because the pool's threads reach the request records, hand replies in and count the
// statistics.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "os/message.h"
#include "server/http.h"

struct srvserver;
struct srvconn;
class strxxx;

// A request as it travels to the dispatcher (embedded in its slot, or built for an in-process
// request with a reply sink).
struct srvrequest {
    srvconn* connection = nullptr;
    uint16_t type = 0;
    const uint8_t* payload = nullptr;  // into the slot's receive buffer; not owned
    uint32_t payloadLength = 0;
    uint32_t clientAddress = 0;  // host order (a.b.c.d is a << 24 | ... | d)
    uint32_t queuedAt = 0;       // millisecond ticks
    std::string* replySink = nullptr;
    uint32_t serial = 0;  // the queueing's number: a queued command checks it still names this request
    // Web service requests: the service path and the request style.
    std::string servicePath;
    int style = 0;
    bool posted = false;
};

// The limits of a server, read from the settings when it starts.
struct SRVlimits {
    SRVhttpLimits http;
    uint32_t headerSeconds = 30;  // a header (or a frame) must be whole within this time
    uint32_t idleSeconds = 60;    // no byte for this long: the connection is closed
    uint32_t bindAddress = 0x7F000001;
    std::vector<uint32_t> relays;  // senders whose frames may name the client's address
    // The connections one client address may hold at once (a relay's are not counted): a client
    // that reconnects as fast as it is dropped cannot take every slot from the others. A browser
    // opens a few at a time.
    int clientSlots = 100;
};

// ---- called from outside the server (an owner is the key of a server)
int SRVcreateServer(void* owner, const strxxx& name, int logLevel);
int SRVstartServer(void* owner, const strxxx& portOrService);
int SRVstopServer(void* owner);
bool SRVisListening(void* owner);
// Whether the web client server (the one the configured port starts) is listening.
bool SRVwebServerListening();
void SRVportText(void* owner, strxxx& out);
void SRVaddressAndPort(void* owner, uint32_t& address, uint16_t& port);
uint32_t SRVlocalAddress();
void SRVshutdownAll();
// The automatic start at core start-up: see server.cpp.
bool SRVautoStart();
// The web client server started anew on the configured port (none when the port is empty), after
// the settings window changed it: 0 or the error of its start.
int SRVrestartAutoServer();
// Messages of the notification window.
void SRVonWindowMessage(uint32_t message, uintptr_t wp, intptr_t lp);
// The reply to a request: 0, 13 when the client had gone.
int SRVsendReply(srvrequest& request, uint16_t type, const uint8_t* payload, size_t length);

// ---- inside the server, and for its tests
int SRVstartListening(srvserver& server, const strxxx& portText, int slotCount);
int SRVstop(srvserver& server, bool graceful);
srvserver* SRVfindServer(void* owner);
SRVlimits& SRVserverLimits(srvserver& server);
int SRVactiveCount(const srvserver& server);
int SRVserverState(const srvserver& server);
// The hidden window that receives the servers' notifications (made with the first server).
os::Win SRVnotifyWindow();
// Whether the request is still the one queued under its serial (a command that waited checks).
bool SRVrequestIsLive(const srvrequest* request, uint32_t serial);
// The next number naming a request to the context that serves it (never 0): queued requests and
// methods started on workers share the count, so a key names one of them only.
uint32_t SRVnewRequestKey();
// Where queued requests go when the pool does not run: application command 12000 on the main
// event queue (the default); tests may take them instead.
void SRVsetQueueHook(void (*hook)(srvrequest& request));

// The load statistics: replies sent and the sum of their response times; reading resets both.
void SRVtakeStatistics(uint32_t& count, uint32_t& milliseconds);
void SRVaddStatistics(uint32_t count, uint32_t milliseconds);

// Logging: a server event or a connection event at a level (0 errors, 1 information).
void SRVlogServerEvent(const srvserver& server, int level, int text, int errorCode, const std::string& detail = {});
// detail goes in for the text's "$", its control characters left out (it may come from the
// request).
void SRVlogConnEvent(const srvconn& slot, int level, int text, int errorCode, int type = -1,
                     const std::string& detail = {});
