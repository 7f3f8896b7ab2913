// os/dde: the instances, their service names, conversations and advise loops
// of this process, and the sockets that carry conversations with other
// programs. Callbacks are copied before they run, and every record is looked
// up again after one returns, since a callback may end a conversation.
#include "os/dde.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <set>

#include "os/instance.h"
#include "os/wait.h"

namespace os {

namespace {

struct Instance {
    DdeCallback callback;
    uint32_t filter = 0;
    std::vector<std::string> services;
};

// A conversation with another program has one local side (the other is 0) and the socket of
// its peer.
struct Conversation {
    uint32_t client = 0, server = 0;
    std::string service, topic;
    uint32_t peer = 0;
};

// One socket to another program: one conversation, seen from its client or its server side.
struct Peer {
    int fd = -1;
    uint32_t watch = 0;
    bool serverSide = false;
    uint32_t conversation = 0;  // 0 on the server side until a connect was taken
    std::string in;             // bytes read and not yet taken as frames
    std::deque<std::string> adviseData;  // advise frames that came while an answer was awaited
};

// The listening socket of a service name this process registers.
struct Listener {
    int fd = -1;
    uint32_t watch = 0;
    std::string path;
};

struct Loop {
    uint32_t conversation = 0;
    std::string item;
    uint32_t format = 0;
};

struct State {
    uint32_t nextInstance = 1, nextConversation = 1, nextPeer = 1;
    std::map<uint32_t, Instance> instances;
    std::map<uint32_t, Conversation> conversations;
    std::vector<Loop> loops;
    std::map<uint32_t, Peer> peers;
    std::map<std::string, Listener> listeners;  // by the lower-case service name
};

State& state()
{
    static State* s = new State;  // reached from watches until the process ends
    return *s;
}

bool same(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The filter of a server refuses the transaction.
bool filtered(uint32_t filter, DdeType type)
{
    if (filter & ddeFailAllServer)
        return true;
    switch (type) {
    case ddePoke: return filter & ddeFailPokes;
    case ddeExecute: return filter & ddeFailExecutes;
    case ddeAdviseStart:
    case ddeAdviseStop:
    case ddeAdviseRequest: return filter & ddeFailAdvises;
    default: return false;
    }
}

DdeAnswer call(uint32_t instance, const DdeTransaction& t)
{
    auto it = state().instances.find(instance);
    if (it == state().instances.end() || !it->second.callback)
        return {};
    DdeCallback cb = it->second.callback;  // the callback may end the instance
    return cb(t);
}

DdeTransaction about(DdeType type, uint32_t conversation, const Conversation& c)
{
    DdeTransaction t;
    t.type = type;
    t.conversation = conversation;
    t.service = c.service;
    t.topic = c.topic;
    return t;
}


// ---- conversations with other programs ----
//
// A service name registered here is offered to other programs of the same user through a Unix
// socket in the user's runtime folder (os/instance.h), named "dde-" with a hash of the lower-case
// name and this process's id, so that several programs may offer the same name. A client that
// finds no server of its own process asks those sockets, its own left out. Both ends check that
// the other runs as the same user. Each connection carries one conversation.
//
// Frames are a 32-bit big-endian length and that many bytes: a kind byte, then its fields
// (texts as a 16-bit length and bytes, data as a 32-bit length and bytes):
//   connect       "ZVDE", version 1, service, topic
//   accepted      1 or 0, the service name that took it
//   transaction   type byte, item, format (32 bits), data
//   answer        result (32 bits), a has-data byte, data
//   advise data   item, format, data
//   disconnect    (nothing)

enum : uint8_t { frameConnect = 1, frameAccepted = 2, frameTransaction = 3, frameAnswer = 4, frameAdvise = 5,
                 frameDisconnect = 6 };
constexpr uint32_t maxFrame = 16u << 20;
constexpr uint8_t protocolVersion = 1;
constexpr int connectTimeoutMs = 3000;
constexpr uint32_t defaultTimeoutMs = 10000;
constexpr int listenBacklog = 8;

std::string lower(const std::string& s)
{
    std::string l = s;
    for (char& c : l)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return l;
}

std::string socketPrefix(const std::string& service)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : lower(service))
        h = (h ^ c) * 1099511628211ull;
    char name[32];
    std::snprintf(name, sizeof name, "dde-%016llx-", static_cast<unsigned long long>(h));
    return name;
}

bool addressOf(const std::string& path, sockaddr_un& a)
{
    a = sockaddr_un{};
    a.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof a.sun_path)
        return false;
    std::copy(path.begin(), path.end(), a.sun_path);
    return true;
}

// The address of a socket in the folder. A folder too deep for a socket's name is reached
// through a descriptor of it; dirFd holds that descriptor then (closed by the caller once the
// socket is bound or connected), else -1.
bool addressIn(const std::string& folder, const std::string& name, sockaddr_un& a, int& dirFd)
{
    dirFd = -1;
    std::string path = folder + "/" + name;
    if (path.size() >= sizeof a.sun_path) {
        dirFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0)
            return false;
        path = "/proc/self/fd/" + std::to_string(dirFd) + "/" + name;
    }
    return addressOf(path, a);
}

void closeDir(int& dirFd)
{
    if (dirFd >= 0)
        ::close(dirFd);
    dirFd = -1;
}

bool peerIsUs(int fd)
{
    ucred cred{};
    socklen_t n = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &n) == 0 && cred.uid == ::geteuid();
}

void putU16(std::string& b, uint32_t v)
{
    b += char((v >> 8) & 0xFF);
    b += char(v & 0xFF);
}

void putU32(std::string& b, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b += char((v >> shift) & 0xFF);
}

void putText(std::string& b, const std::string& t)
{
    const std::string cut = t.substr(0, 0xFFFF);
    putU16(b, uint32_t(cut.size()));
    b += cut;
}

void putData(std::string& b, const std::vector<uint8_t>& d)
{
    putU32(b, uint32_t(d.size()));
    b.append(reinterpret_cast<const char*>(d.data()), d.size());
}

// Reads the fields of a frame; ok turns false at the first field that runs past its end.
struct Reader {
    const std::string& b;
    size_t at = 1;
    bool ok = true;
    uint32_t number(int bytes)
    {
        if (!ok || b.size() - at < size_t(bytes)) {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < bytes; i++)
            v = (v << 8) | static_cast<unsigned char>(b[at++]);
        return v;
    }
    std::string text()
    {
        size_t n = number(2);
        if (!ok || b.size() - at < n) {
            ok = false;
            return {};
        }
        std::string t = b.substr(at, n);
        at += n;
        return t;
    }
    std::vector<uint8_t> data()
    {
        size_t n = number(4);
        if (!ok || b.size() - at < n) {
            ok = false;
            return {};
        }
        std::vector<uint8_t> d(b.begin() + long(at), b.begin() + long(at + n));
        at += n;
        return d;
    }
};

bool sendFrame(int fd, const std::string& payload)
{
    std::string frame;
    putU32(frame, uint32_t(payload.size()));
    frame += payload;
    size_t sent = 0;
    while (sent < frame.size()) {
        ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, connectTimeoutMs) == 1)
                continue;
        }
        return false;
    }
    return true;
}

// Takes the first whole frame out of the bytes read; false when none is there yet, or (broken
// set) when its length is beyond any frame.
bool takeFrame(std::string& in, std::string& payload, bool& broken)
{
    if (in.size() < 4)
        return false;
    uint32_t n = 0;
    for (int i = 0; i < 4; i++)
        n = (n << 8) | static_cast<unsigned char>(in[size_t(i)]);
    if (n == 0 || n > maxFrame) {
        broken = true;
        return false;
    }
    if (in.size() - 4 < n)
        return false;
    payload = in.substr(4, n);
    in.erase(0, 4 + size_t(n));
    return true;
}

// Reads what is there without waiting: false when the peer has gone.
bool readAvailable(int fd, std::string& in)
{
    char buf[4096];
    for (;;) {
        ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            in.append(buf, size_t(n));
            if (in.size() > maxFrame + 4)
                return false;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// Waits for the next whole frame until the deadline; false when none came or the peer went.
bool awaitFrame(Peer& p, std::string& payload, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        bool broken = false;
        if (takeFrame(p.in, payload, broken))
            return true;
        if (broken)
            return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd f{p.fd, POLLIN, 0};
        int r = ::poll(&f, 1, int(left.count()));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0 || !readAvailable(p.fd, p.in))
            return false;
        if (f.revents & (POLLHUP | POLLERR)) {
            // What came before the hang-up still counts.
            bool b = false;
            if (takeFrame(p.in, payload, b))
                return true;
            return false;
        }
    }
}

void closePeer(uint32_t id)
{
    State& s = state();
    auto it = s.peers.find(id);
    if (it == s.peers.end())
        return;
    if (it->second.watch)
        fdUnwatch(it->second.watch);
    ::close(it->second.fd);
    s.peers.erase(it);
}

// The peer's program ended the conversation or went away: the local side is told.
void peerGone(uint32_t id)
{
    State& s = state();
    auto it = s.peers.find(id);
    if (it == s.peers.end())
        return;
    uint32_t conversation = it->second.conversation;
    closePeer(id);
    auto c = s.conversations.find(conversation);
    if (c == s.conversations.end())
        return;
    Conversation conv = c->second;
    s.conversations.erase(c);
    s.loops.erase(std::remove_if(s.loops.begin(), s.loops.end(),
                                 [&](const Loop& l) { return l.conversation == conversation; }),
                  s.loops.end());
    call(conv.client ? conv.client : conv.server, about(ddeDisconnect, conversation, conv));
}

void deliverAdvise(uint32_t conversation, const std::string& payload)
{
    State& s = state();
    auto c = s.conversations.find(conversation);
    if (c == s.conversations.end() || !c->second.client)
        return;
    Reader r{payload};
    DdeTransaction give = about(ddeAdviseData, conversation, c->second);
    give.item = r.text();
    give.format = r.number(4);
    give.data = r.data();
    if (r.ok)
        call(c->second.client, give);
}

// The first server of this process that has the service name and takes the topic.
uint32_t acceptLocally(const std::string& service, const std::string& topic, std::string& name)
{
    State& s = state();
    std::vector<std::pair<uint32_t, std::string>> offers;
    for (const auto& [id, inst] : s.instances)
        for (const std::string& n : inst.services)
            if (service.empty() || same(n, service))
                offers.emplace_back(id, n);
    for (const auto& [server, n] : offers) {
        auto it = s.instances.find(server);
        if (it == s.instances.end() || filtered(it->second.filter, ddeConnect))
            continue;
        DdeTransaction t;
        t.type = ddeConnect;
        t.service = n;
        t.topic = topic;
        if (call(server, t).result) {
            name = n;
            return server;
        }
    }
    return 0;
}

DdeAnswer serveTransaction(uint32_t conversation, const DdeTransaction& t);

// A frame from a client program, on the server side of a peer.
void serverFrame(uint32_t peerId, const std::string& payload)
{
    State& s = state();
    auto p = s.peers.find(peerId);
    if (p == s.peers.end())
        return;
    const int fd = p->second.fd;
    const uint8_t kind = payload.empty() ? 0 : uint8_t(payload[0]);
    Reader r{payload};
    if (!p->second.conversation) {
        // Only a connect may come first.
        if (kind != frameConnect || payload.compare(1, 4, "ZVDE") != 0 || payload.size() < 6 ||
            uint8_t(payload[5]) != protocolVersion) {
            closePeer(peerId);
            return;
        }
        r.at = 6;
        std::string service = r.text(), topic = r.text(), name;
        uint32_t server = r.ok ? acceptLocally(service, topic, name) : 0;
        std::string answer(1, char(frameAccepted));
        answer += char(server ? 1 : 0);
        putText(answer, name);
        if (!server || !s.peers.count(peerId) || !sendFrame(fd, answer)) {
            closePeer(peerId);
            return;
        }
        uint32_t id = s.nextConversation++;
        s.conversations[id] = Conversation{0, server, name, topic, peerId};
        s.peers[peerId].conversation = id;
        call(server, about(ddeConnectConfirm, id, s.conversations[id]));
        return;
    }
    const uint32_t conversation = p->second.conversation;
    if (kind == frameDisconnect) {
        peerGone(peerId);
        return;
    }
    if (kind != frameTransaction) {
        peerGone(peerId);
        return;
    }
    auto c = s.conversations.find(conversation);
    if (c == s.conversations.end()) {
        closePeer(peerId);
        return;
    }
    DdeTransaction t = about(DdeType(r.number(1)), conversation, c->second);
    t.item = r.text();
    t.format = r.number(4);
    t.data = r.data();
    if (!r.ok || t.type < ddeRequest || t.type > ddeAdviseStop) {
        peerGone(peerId);
        return;
    }
    DdeAnswer a = serveTransaction(conversation, t);
    if (!s.peers.count(peerId))
        return;
    std::string answer(1, char(frameAnswer));
    putU32(answer, uint32_t(a.result));
    answer += char(a.hasData ? 1 : 0);
    putData(answer, a.data);
    if (!sendFrame(fd, answer))
        peerGone(peerId);
}

// A frame from a server program while no answer is awaited: advise data or the end.
void clientFrame(uint32_t peerId, const std::string& payload)
{
    State& s = state();
    auto p = s.peers.find(peerId);
    if (p == s.peers.end())
        return;
    const uint8_t kind = payload.empty() ? 0 : uint8_t(payload[0]);
    if (kind == frameAdvise)
        deliverAdvise(p->second.conversation, payload);
    else
        peerGone(peerId);  // the end, or a frame out of turn
}

void onPeerReady(uint32_t peerId)
{
    State& s = state();
    auto p = s.peers.find(peerId);
    if (p == s.peers.end())
        return;
    bool alive = readAvailable(p->second.fd, p->second.in);
    for (;;) {
        p = s.peers.find(peerId);
        if (p == s.peers.end())
            return;
        std::string payload;
        bool broken = false;
        if (!takeFrame(p->second.in, payload, broken)) {
            if (broken || !alive)
                peerGone(peerId);
            return;
        }
        if (p->second.serverSide)
            serverFrame(peerId, payload);
        else
            clientFrame(peerId, payload);
    }
}

uint32_t addPeer(int fd, bool serverSide, uint32_t conversation)
{
    State& s = state();
    uint32_t id = s.nextPeer++;
    Peer& p = s.peers[id];
    p.fd = fd;
    p.serverSide = serverSide;
    p.conversation = conversation;
    p.watch = fdWatch(fd, io::read, [id](int, short) { onPeerReady(id); });
    return id;
}

void onAccept(int listenFd)
{
    for (;;) {
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        if (!peerIsUs(fd)) {
            ::close(fd);
            continue;
        }
        addPeer(fd, true, 0);
    }
}

void stopListening(Listener& l)
{
    if (l.watch)
        fdUnwatch(l.watch);
    if (l.fd >= 0)
        ::close(l.fd);
    if (!l.path.empty())
        ::unlink(l.path.c_str());
}

bool listenFor(const std::string& service, Listener& l)
{
    std::string folder = instanceFolder();
    if (folder.empty())
        return false;
    const std::string name = socketPrefix(service) + std::to_string(::getpid());
    l.path = folder + "/" + name;
    sockaddr_un a;
    int dir = -1;
    if (!addressIn(folder, name, a, dir))
        return false;
    l.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (l.fd < 0) {
        closeDir(dir);
        return false;
    }
    // A socket of this process id is left from an ended process that had the same id.
    ::unlink(l.path.c_str());
    const bool bound = ::bind(l.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    closeDir(dir);
    if (!bound || ::listen(l.fd, listenBacklog) != 0) {
        ::close(l.fd);
        l.fd = -1;
        ::unlink(l.path.c_str());
        return false;
    }
    int fd = l.fd;
    l.watch = fdWatch(fd, io::read, [fd](int, short) { onAccept(fd); });
    return true;
}

// The listening sockets follow the service names the instances register.
void syncListeners()
{
    State& s = state();
    std::set<std::string> names;
    for (const auto& [id, inst] : s.instances)
        for (const std::string& n : inst.services)
            names.insert(lower(n));
    for (auto it = s.listeners.begin(); it != s.listeners.end();) {
        if (names.count(it->first)) {
            ++it;
            continue;
        }
        stopListening(it->second);
        it = s.listeners.erase(it);
    }
    for (const std::string& n : names) {
        if (s.listeners.count(n))
            continue;
        Listener l;
        if (listenFor(n, l))
            s.listeners[n] = l;
    }
}

// The names of the sockets of other programs that offer the service (any service when it is
// empty), in the folder's order of names.
std::vector<std::string> otherServers(const std::string& service)
{
    std::string folder = instanceFolder();
    std::vector<std::string> paths;
    if (folder.empty())
        return paths;
    const std::string prefix = service.empty() ? "dde-" : socketPrefix(service);
    const std::string own = "-" + std::to_string(::getpid());
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return paths;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n.compare(0, prefix.size(), prefix) != 0 || (n.size() > own.size() && n.ends_with(own)))
            continue;
        paths.push_back(n);
    }
    ::closedir(d);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A conversation with another program's server of the service that takes the topic; 0 when none.
uint32_t connectElsewhere(uint32_t client, const std::string& service, const std::string& topic)
{
    State& s = state();
    const std::string folder = instanceFolder();
    for (const std::string& name : otherServers(service)) {
        sockaddr_un a;
        int dir = -1;
        if (!addressIn(folder, name, a, dir))
            continue;
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            closeDir(dir);
            return 0;
        }
        const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        const int why = errno;
        closeDir(dir);
        if (!connected) {
            // A socket whose program has gone refuses: it may go too.
            if (why == ECONNREFUSED)
                ::unlink((folder + "/" + name).c_str());
            ::close(fd);
            continue;
        }
        std::string hello(1, char(frameConnect));
        hello += "ZVDE";
        hello += char(protocolVersion);
        putText(hello, service);
        putText(hello, topic);
        Peer probe;
        probe.fd = fd;
        std::string answer;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(connectTimeoutMs);
        if (!peerIsUs(fd) || !sendFrame(fd, hello) || !awaitFrame(probe, answer, deadline) ||
            answer.size() < 2 || uint8_t(answer[0]) != frameAccepted || answer[1] != 1) {
            ::close(fd);
            continue;
        }
        Reader r{answer};
        r.at = 2;
        std::string accepted = r.text();
        if (!r.ok || !s.instances.count(client)) {
            ::close(fd);
            return 0;
        }
        uint32_t id = s.nextConversation++;
        uint32_t peerId = addPeer(fd, false, id);
        s.peers[peerId].in = probe.in;
        s.conversations[id] = Conversation{client, 0, accepted, topic, peerId};
        return id;
    }
    return 0;
}

// A client transaction carried to the server's program; the answer is awaited, and advise data
// that comes meanwhile is handed over after it.
bool remoteTransaction(uint32_t conversation, uint32_t peerId, DdeType type, const std::string& item,
                       uint32_t format, const std::vector<uint8_t>& data, DdeAnswer& a, uint32_t timeoutMs)
{
    State& s = state();
    auto p = s.peers.find(peerId);
    if (p == s.peers.end())
        return false;
    std::string frame(1, char(frameTransaction));
    frame += char(type);
    putText(frame, item);
    putU32(frame, format);
    putData(frame, data);
    if (!sendFrame(p->second.fd, frame)) {
        peerGone(peerId);
        return false;
    }
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs ? timeoutMs : defaultTimeoutMs);
    bool answered = false;
    for (;;) {
        std::string payload;
        p = s.peers.find(peerId);
        if (p == s.peers.end() || !awaitFrame(p->second, payload, deadline))
            break;
        const uint8_t kind = uint8_t(payload[0]);
        if (kind == frameAdvise) {
            p->second.adviseData.push_back(payload);
            continue;
        }
        Reader r{payload};
        if (kind == frameAnswer) {
            a.result = r.number(4);
            a.hasData = r.number(1) != 0;
            a.data = r.data();
            answered = r.ok;
        }
        break;
    }
    if (!answered) {
        // A late answer would be taken for the next one's: the conversation ends.
        p = s.peers.find(peerId);
        if (p != s.peers.end())
            sendFrame(p->second.fd, std::string(1, char(frameDisconnect)));
        peerGone(peerId);
        return false;
    }
    p = s.peers.find(peerId);
    if (p != s.peers.end()) {
        std::deque<std::string> waiting;
        waiting.swap(p->second.adviseData);
        for (const std::string& payload : waiting)
            deliverAdvise(conversation, payload);
    }
    return s.conversations.count(conversation) != 0;
}

// A transaction as the server's side takes it: the filter, the server's callback, and the advise
// loop it starts or stops. An empty answer when the server cannot be reached or refuses.
DdeAnswer serveTransaction(uint32_t conversation, const DdeTransaction& t)
{
    State& s = state();
    auto c = s.conversations.find(conversation);
    if (c == s.conversations.end())
        return {};
    auto server = s.instances.find(c->second.server);
    if (server == s.instances.end() || filtered(server->second.filter, t.type))
        return {};
    DdeAnswer a = call(c->second.server, t);
    if (!s.conversations.count(conversation))
        return {};
    if (t.type == ddeAdviseStart && a.result)
        s.loops.push_back(Loop{conversation, t.item, t.format});
    if (t.type == ddeAdviseStop) {
        s.loops.erase(std::remove_if(s.loops.begin(), s.loops.end(),
                                     [&](const Loop& l) {
                                         return l.conversation == conversation && same(l.item, t.item) &&
                                                (!t.format || l.format == t.format);
                                     }),
                      s.loops.end());
        a.result = 1;
    }
    return a;
}

}  // namespace

uint32_t ddeInitialize(DdeCallback callback, uint32_t filter)
{
    if (!callback)
        return 0;
    State& s = state();
    uint32_t id = s.nextInstance++;
    s.instances[id] = Instance{std::move(callback), filter, {}};
    return id;
}

void ddeSetFilter(uint32_t instance, uint32_t filter)
{
    auto it = state().instances.find(instance);
    if (it != state().instances.end())
        it->second.filter = filter;
}

void ddeUninitialize(uint32_t instance)
{
    State& s = state();
    std::vector<uint32_t> ends;
    for (const auto& [id, c] : s.conversations)
        if (c.client == instance || c.server == instance)
            ends.push_back(id);
    for (uint32_t id : ends)
        ddeDisconnectConversation(id, instance);
    s.instances.erase(instance);
    syncListeners();
}

bool ddeNameService(uint32_t instance, const std::string& service, bool registerIt)
{
    auto it = state().instances.find(instance);
    if (it == state().instances.end())
        return false;
    std::vector<std::string>& names = it->second.services;
    if (!registerIt) {
        if (service.empty()) {
            names.clear();
            syncListeners();
            return true;
        }
        auto n = std::find_if(names.begin(), names.end(), [&](const std::string& x) { return same(x, service); });
        if (n == names.end())
            return false;
        names.erase(n);
        syncListeners();
        return true;
    }
    if (service.empty())
        return false;
    if (std::none_of(names.begin(), names.end(), [&](const std::string& x) { return same(x, service); }))
        names.push_back(service);
    syncListeners();
    return true;
}

bool ddeServiceRegistered(const std::string& service)
{
    for (const auto& [id, inst] : state().instances)
        for (const std::string& n : inst.services)
            if (same(n, service))
                return true;
    return false;
}

uint32_t ddeConnectTo(uint32_t client, const std::string& service, const std::string& topic)
{
    State& s = state();
    if (!s.instances.count(client))
        return 0;
    // The servers of this process are asked first, in the order they were made; then those of
    // other programs.
    std::string name;
    if (uint32_t server = acceptLocally(service, topic, name)) {
        uint32_t id = s.nextConversation++;
        s.conversations[id] = Conversation{client, server, name, topic, 0};
        call(server, about(ddeConnectConfirm, id, s.conversations[id]));
        if (s.conversations.count(id))
            return id;
        return 0;
    }
    return connectElsewhere(client, service, topic);
}

bool ddeDisconnectConversation(uint32_t conversation, uint32_t instance)
{
    State& s = state();
    auto it = s.conversations.find(conversation);
    if (it == s.conversations.end())
        return false;
    Conversation c = it->second;
    s.conversations.erase(it);
    s.loops.erase(std::remove_if(s.loops.begin(), s.loops.end(),
                                 [&](const Loop& l) { return l.conversation == conversation; }),
                  s.loops.end());
    if (c.peer) {
        // The other side is in another program: it hears of the end through the socket.
        auto p = s.peers.find(c.peer);
        if (p != s.peers.end())
            sendFrame(p->second.fd, std::string(1, char(frameDisconnect)));
        closePeer(c.peer);
        return true;
    }
    uint32_t other = instance == c.client ? c.server : c.client;
    call(other, about(ddeDisconnect, conversation, c));
    return true;
}

bool ddeConversationAlive(uint32_t conversation) { return state().conversations.count(conversation) != 0; }

bool ddeClientTransaction(uint32_t conversation, DdeType type, const std::string& item, uint32_t format,
                          const std::vector<uint8_t>& data, std::vector<uint8_t>* out, uint32_t timeoutMs)
{
    State& s = state();
    auto it = s.conversations.find(conversation);
    if (it == s.conversations.end() || type < ddeRequest || type > ddeAdviseStop)
        return false;
    const Conversation c = it->second;
    DdeAnswer a;
    if (c.peer) {
        if (!remoteTransaction(conversation, c.peer, type, item, format, data, a, timeoutMs))
            return false;
    } else {
        DdeTransaction t = about(type, conversation, c);
        t.item = item;
        t.format = format;
        t.data = data;
        a = serveTransaction(conversation, t);
        if (!s.conversations.count(conversation))
            return false;
    }
    switch (type) {
    case ddeRequest:
        if (!a.hasData)
            return false;
        if (out)
            *out = std::move(a.data);
        return true;
    case ddeAdviseStart:
    case ddeAdviseStop: return a.result != 0;
    default: return a.result == ddeAck;
    }
}

void ddePostAdvise(uint32_t server, const std::string& topic, const std::string& item)
{
    State& s = state();
    std::vector<Loop> loops;
    for (const Loop& l : s.loops) {
        auto c = s.conversations.find(l.conversation);
        if (c != s.conversations.end() && c->second.server == server && same(c->second.topic, topic) &&
            same(l.item, item))
            loops.push_back(l);
    }
    for (const Loop& l : loops) {
        auto c = s.conversations.find(l.conversation);
        if (c == s.conversations.end())
            continue;
        const Conversation conv = c->second;
        DdeTransaction ask = about(ddeAdviseRequest, l.conversation, conv);
        ask.item = l.item;
        ask.format = l.format;
        DdeAnswer a = call(conv.server, ask);
        if (!a.hasData || !s.conversations.count(l.conversation))
            continue;
        DdeTransaction give = about(ddeAdviseData, l.conversation, conv);
        give.item = l.item;
        give.format = l.format;
        give.data = std::move(a.data);
        if (conv.peer) {
            std::string frame(1, char(frameAdvise));
            putText(frame, give.item);
            putU32(frame, give.format);
            putData(frame, give.data);
            auto p = s.peers.find(conv.peer);
            if (p != s.peers.end() && !sendFrame(p->second.fd, frame))
                peerGone(conv.peer);
        } else {
            call(conv.client, give);
        }
    }
}

}  // namespace os
