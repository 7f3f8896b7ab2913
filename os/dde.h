// os/dde: data conversations between a client and a server that offers named
// topics and items: requests, pokes, executes and advise loops (the server
// sends an item's data again each time it changes).
//
// A service registered here is reached by clients of this process and of the
// user's other programs of this system: the process offers each name through a
// socket in the user's runtime folder, and a client that finds no server of
// its own asks those of the others (both ends checked to run as the same
// user). Between instances of one process every transaction is handed to the
// partner's callback at once; with another program the client waits for the
// answer until the time-out, and a conversation whose answer did not come in
// time ends. Names compare without regard to case. UI thread only (the
// sockets are read from the thread's message wait); a callback may call back
// into this module.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace os {

enum DdeType : uint16_t {
    ddeConnect = 1,         // topic: true accepts
    ddeConnectConfirm = 2,  // the conversation was made
    ddeDisconnect = 3,      // the partner ended it
    ddeRequest = 4,         // item, format: the data
    ddePoke = 5,            // item, format, data: ddeAck
    ddeExecute = 6,         // data: ddeAck
    ddeAdviseStart = 7,     // item, format: true starts the loop
    ddeAdviseStop = 8,      // item, format (0: any)
    ddeAdviseRequest = 9,   // to the server of a loop: the item's data now
    ddeAdviseData = 10,     // to the client of a loop: item, format, data: ddeAck
};

// Transactions a server's filter refuses before its callback sees them.
enum DdeFilter : uint32_t {
    ddeFailPokes = 1,
    ddeFailAdvises = 2,
    ddeFailExecutes = 4,
    ddeFailAllServer = 8,  // every transaction a server would get, connections too
};

constexpr uintptr_t ddeAck = 0x8000;

struct DdeTransaction {
    DdeType type{};
    uint32_t conversation = 0;
    std::string service, topic, item;
    uint32_t format = 0;
    std::vector<uint8_t> data;
};

struct DdeAnswer {
    uintptr_t result = 0;       // true, or ddeAck, when the transaction was taken
    bool hasData = false;       // a request's or an advise request's data
    std::vector<uint8_t> data;
};

using DdeCallback = std::function<DdeAnswer(const DdeTransaction&)>;

// A new instance; 0 when no callback is given.
uint32_t ddeInitialize(DdeCallback callback, uint32_t filter);
void ddeSetFilter(uint32_t instance, uint32_t filter);
// Ends the instance: its conversations are disconnected (the partners told) and its names unregistered.
void ddeUninitialize(uint32_t instance);

// Registers (or unregisters) a service name of a server instance; false when the instance is
// unknown or, unregistering, the name was not registered by it. An empty name unregisters all.
bool ddeNameService(uint32_t instance, const std::string& service, bool registerIt);
bool ddeServiceRegistered(const std::string& service);

// A conversation with the first server whose service equals the name (any service when it is
// empty) and that accepts the topic (empty: the server is asked with an empty topic); 0 when none does.
uint32_t ddeConnectTo(uint32_t client, const std::string& service, const std::string& topic);
// Ends a conversation from either side: the other side is told; false when it is unknown.
bool ddeDisconnectConversation(uint32_t conversation, uint32_t instance);
bool ddeConversationAlive(uint32_t conversation);

// A client transaction (request, poke, execute, advise start or stop) on a conversation: false
// when the conversation is unknown or the server did not take it; a request's data in out.
bool ddeClientTransaction(uint32_t conversation, DdeType type, const std::string& item, uint32_t format,
                          const std::vector<uint8_t>& data, std::vector<uint8_t>* out, uint32_t timeoutMs);

// The server's item changed: every advise loop on that topic and item gets its data again.
void ddePostAdvise(uint32_t server, const std::string& topic, const std::string& item);

}  // namespace os
