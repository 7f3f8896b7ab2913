// The tests' remote data file server: see remoteserver.h.
#include "datafile/tests/remoteserver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include "core/byteorder.h"
#include "core/strings.h"
#include "datafile/datafile.h"

namespace {

// Serves data file requests on a loopback TCP port and, on demand, misbehaves in chosen ways. The
// accept loop gives each connection a thread running serve, which reads a request, logs it and
// hands it to answer; answer first looks for a queued fault, then works on real files and sends
// one reply. The open path and read-only flag belong to the connection's thread, while the log,
// faults, locks, sockets and file list are shared under m_. A test queues a fault before sending
// the request it should hit.
constexpr uint32_t magic = 0x5A564453;      // "ZVDS"
// Stands in bytes 4 to 7, where an ordinary request has 00 06 00 00, so the first 8 bytes tell the
// two apart.
constexpr uint32_t keepAliveWord = 0x57524554;  // "WRET"

// TCP may deliver a message in pieces, so this loops until n bytes are in. A closed connection (0)
// and an error (-1) both give false.
bool readAll(int fd, void* p, size_t n)
{
    auto* b = static_cast<uint8_t*>(p);
    while (n) {
        ssize_t r = ::recv(fd, b, n, 0);
        if (r <= 0)
            return false;
        b += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool writeAll(int fd, const void* p, size_t n)
{
    auto* b = static_cast<const uint8_t*>(p);
    while (n) {
        // Without MSG_NOSIGNAL, a client that has already hung up would raise SIGPIPE and end the
        // test process.
        ssize_t r = ::send(fd, b, n, MSG_NOSIGNAL);
        if (r <= 0)
            return false;
        b += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// Asks without waiting (time-out 0) and without consuming any bytes, so the connection's own
// thread still reads its stream undisturbed.
bool peerGone(int fd)
{
    pollfd p{fd, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

struct reply {
    uint32_t error = 0, position = 0, length = 0;
    std::string data;
};

// The lengths are passed apart from r.data so that a fault can announce bytes it never sends.
// Header bytes not written here stay zero.
std::string headerOf(const reply& r, uint32_t dataLength, uint32_t extraLength = 0)
{
    std::string h(44, '\0');
    auto* p = reinterpret_cast<uint8_t*>(h.data());
    BYTEputLongBE(magic, p);
    BYTEputLongBE(0x00060000, p + 4);
    BYTEputLongBE(r.error, p + 12);
    BYTEputLongBE(r.position, p + 28);
    BYTEputLongBE(r.length, p + 32);
    BYTEputLongBE(dataLength, p + 36);
    BYTEputLongBE(extraLength, p + 40);
    return h;
}

// The message travels with its zero byte: "disk full" makes 10 data bytes.
reply failure(uint32_t error, const std::string& message)
{
    reply r;
    r.error = error;
    r.data = message;
    r.data.push_back('\0');
    return r;
}

}  // namespace

remoteTestServer::remoteTestServer(std::string root, bool ownProcess) : root_(std::move(root))
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 16);
    // The port was bound as 0, which lets the system pick a free one; it is read back here for
    // name().
    socklen_t n = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    if (ownProcess) {
        // Empties the stdio buffers before the fork, or the child would hold a copy of pending
        // output that could be written twice.
        std::fflush(nullptr);
        // The socket already listens, so a client may connect before the child accepts. The child
        // works on its own copy of this object: faults queued or requests logged after the fork
        // are not seen on the other side.
        child_ = ::fork();
        if (child_ == 0) {
            // The server's process serves until the test ends it; it never returns to the test.
            acceptLoop();
            ::_exit(0);
        }
        ::close(listener_);
        listener_ = -1;
        return;
    }
    acceptor_ = std::thread([this] { acceptLoop(); });
}

remoteTestServer::~remoteTestServer()
{
    if (child_ > 0) {
        // Its files' locks go with the process.
        ::kill(child_, SIGKILL);
        int status = 0;
        ::waitpid(child_, &status, 0);
        return;
    }
    // Set before the shutdown, so that when accept fails the loop sees it and returns instead of
    // trying again.
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    // Once the acceptor has ended, no further socket or worker can be added, so the lists taken
    // below are complete.
    acceptor_.join();
    ::close(listener_);
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> g(m_);
        for (int fd : sockets_)
            ::shutdown(fd, SHUT_RDWR);
        // The threads are joined outside the lock, because serve takes m_ on its way out and would
        // otherwise deadlock with this destructor.
        workers.swap(workers_);
    }
    for (auto& t : workers)
        t.join();
}

std::string remoteTestServer::name(const std::string& path) const
{
    return "xkb://127.0.0.1:" + std::to_string(port_) + ":" + path;
}

// Faults wait for a request they match, so one for a read stays queued while other requests are
// served.
void remoteTestServer::failNext(const fakeFaultSpec& fault)
{
    std::lock_guard<std::mutex> g(m_);
    faults_.push_back(fault);
}

void remoteTestServer::setFileList(const std::string& bytes)
{
    std::lock_guard<std::mutex> g(m_);
    fileList_ = bytes;
}

// Returns a copy. A request is logged before it is answered, so a client that has its reply will
// find the request here.
std::vector<fakeRequest> remoteTestServer::requests()
{
    std::lock_guard<std::mutex> g(m_);
    return log_;
}

int remoteTestServer::count(uint32_t code)
{
    std::lock_guard<std::mutex> g(m_);
    return static_cast<int>(std::count_if(log_.begin(), log_.end(), [code](const fakeRequest& r) { return r.code == code; }));
}

void remoteTestServer::acceptLoop()
{
    int id = 0;
    while (!stop_) {
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (stop_)
                return;
            continue;
        }
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Socket and thread are registered under one lock, so the destructor never finds a worker
        // whose socket it cannot shut down.
        std::lock_guard<std::mutex> g(m_);
        sockets_.push_back(fd);
        workers_.emplace_back([this, fd, i = ++id] { serve(fd, i); });
    }
}

std::string remoteTestServer::fileOf(const std::string& path, uint32_t segment) const
{
    if (segment <= 1)
        return path;
    // Laid out as the engine lays out a local file's segments, so a file made locally is served.
    str255 first, name;
    first.set(path.data(), static_cast<int>(path.size()), STRtagOs);
    // The file name's last character picks the numbering: "people.df1" ends in a digit, so 0 is
    // passed, and its segment 2 is people.df2.
    bool digit = !path.empty() && path.back() >= '0' && path.back() <= '9';
    DMsegmentName(first, static_cast<int>(segment), digit ? 0 : 1, name);
    return std::string(reinterpret_cast<const char*>(name.chars()), static_cast<size_t>(name.length()));
}

void remoteTestServer::serve(int fd, int id)
{
    ++openConnections_;
    std::string path;
    bool readOnly = false;
    for (;;) {
        uint8_t h[44];
        // A keep-alive is only 8 bytes long. Waiting for a full 44-byte header here would block
        // until the client's next request.
        if (!readAll(fd, h, 8))
            break;
        if (BYTEgetLongBE(h) == magic && BYTEgetLongBE(h + 4) == keepAliveWord) {
            ++keepAlives_;
            // It is counted even when left unanswered, so a test can tell that it arrived.
            if (keepAlivesUnanswered_)
                continue;
            std::string header = headerOf(reply{}, 0);
            if (!writeAll(fd, header.data(), header.size()))
                break;
            continue;
        }
        if (!readAll(fd, h + 8, 36) || BYTEgetLongBE(h) != magic)
            break;
        fakeRequest r;
        r.code = BYTEgetLongBE(h + 16);
        r.segment = BYTEgetLongBE(h + 24);
        r.position = BYTEgetLongBE(h + 28);
        r.length = BYTEgetLongBE(h + 32);
        uint32_t dataLength = BYTEgetLongBE(h + 36);
        // Checked before the buffer is sized: an announced length above 64 MiB (67,108,864 bytes)
        // ends the connection without a reply.
        if (dataLength > (64u << 20))
            break;
        r.data.resize(dataLength);
        if (dataLength && !readAll(fd, r.data.data(), dataLength))
            break;
        {
            // Logged ahead of any fault, so a request that gets silence or a closed connection
            // still counts.
            std::lock_guard<std::mutex> g(m_);
            log_.push_back(r);
        }
        if (!answer(fd, id, r, path, readOnly))
            break;
    }
    {
        std::lock_guard<std::mutex> g(m_);
        locks_.erase(std::remove_if(locks_.begin(), locks_.end(), [id](const lockrange& l) { return l.owner == id; }),
                     locks_.end());
        // The descriptor leaves the list before it is closed; its number could be reused, and the
        // destructor would then shut down a stranger's socket.
        sockets_.erase(std::remove(sockets_.begin(), sockets_.end(), fd), sockets_.end());
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    --openConnections_;
}

// Returns false when the connection is to be closed, which also drops its locks in serve.
bool remoteTestServer::answer(int fd, int id, const fakeRequest& r, std::string& path, bool& readOnly)
{
    bool faulty = false;
    fakeFaultSpec fault;
    {
        std::lock_guard<std::mutex> g(m_);
        // Takes the first fault for this code, or with code 0 for any request, and removes it so
        // that it strikes once.
        auto it = std::find_if(faults_.begin(), faults_.end(),
                               [&](const fakeFaultSpec& f) { return f.code == 0 || f.code == r.code; });
        if (it != faults_.end()) {
            fault = *it;
            faults_.erase(it);
            faulty = true;
        }
    }
    if (faulty) {
        switch (fault.kind) {
        // The connection stays open with no reply, leaving the client to run into its own
        // time-out.
        case fakeFault::silence: return true;
        case fakeFault::closeAtOnce: return false;
        case fakeFault::hugeLength: {
            std::string header = headerOf(reply{}, fault.value);
            writeAll(fd, header.data(), header.size());
            return true;
        }
        case fakeFault::overflowLengths: {
            // The lengths add up to 0x100000010, which in 32 bits wraps to 16. Exactly 16 bytes
            // follow, so a client adding them in 32 bits would take the reply as complete.
            std::string header = headerOf(reply{}, 0xFFFFFFF0u, 0x20u);
            writeAll(fd, header.data(), header.size() );
            writeAll(fd, "abcdefghijklmnop", 16);
            return true;
        }
        case fakeFault::errorReply: {
            reply e = failure(fault.value, fault.message);
            std::string header = headerOf(e, static_cast<uint32_t>(e.data.size())) + e.data;
            return writeAll(fd, header.data(), header.size());
        }
        case fakeFault::badMagic: {
            std::string header = headerOf(reply{}, 0);
            header[0] = 'X';
            writeAll(fd, header.data(), header.size());
            return true;
        }
        case fakeFault::partHeader: {
            std::string header = headerOf(reply{}, 0);
            writeAll(fd, header.data(), 20);
            return false;
        }
        case fakeFault::partData: {
            // Announces more than it sends: with a value of 5, 15 bytes are promised, 10 go out
            // and the connection closes.
            std::string header = headerOf(reply{}, 10 + fault.value) + std::string(10, 'x');
            writeAll(fd, header.data(), header.size());
            return false;
        }
        // Goes on to the normal handling below, where the read request cuts its length.
        case fakeFault::shortRead: break;
        }
    }

    reply out;
    std::string file = fileOf(path, r.segment);
    // Fills in the error reply itself, so a caller only has to break when it gets false.
    auto needOpen = [&]() {
        if (path.empty())
            out = failure(9, "no file is open");
        return !path.empty();
    };
    switch (r.code) {
    case 1: {
        // The data is the path, then "^" and a flag twice, then a zero byte. For "p^1^0" the path
        // is "p" and the "^1" right after it means read-only.
        std::string text = r.data.substr(0, r.data.find('\0'));
        size_t a = text.find('^');
        std::string p = text.substr(0, a);
        struct stat st;
        if (a == std::string::npos || p.compare(0, root_.size(), root_) != 0 || ::stat(p.c_str(), &st) != 0) {
            out = failure(2, "no such file: " + p);
            break;
        }
        path = p;
        readOnly = text.substr(a, 2) == "^1";
        // An open reply carries the idle time-out in seconds in its length field; the client
        // derives its keep-alive interval from it.
        out.length = idleTimeout_.load();
        break;
    }
    case 2: {
        path.clear();
        std::lock_guard<std::mutex> g(m_);
        locks_.erase(std::remove_if(locks_.begin(), locks_.end(), [id](const lockrange& l) { return l.owner == id; }),
                     locks_.end());
        break;
    }
    case 3: {
        if (!needOpen())
            break;
        std::lock_guard<std::mutex> g(m_);
        // Summed in 64 bits, since a range near 4 GiB would wrap in 32.
        uint64_t end = uint64_t(r.position) + r.length;
        // As a local file's locks: a connection opened for reading takes shared locks, and no
        // connection takes a range overlapping one it holds.
        // A process that died closed its connection before anyone could ask: its locks die with
        // it now, as a local file's do, not when its thread gets round to the closed socket.
        locks_.erase(std::remove_if(locks_.begin(), locks_.end(), [](const lockrange& l) { return peerGone(l.socket); }),
                     locks_.end());
        // Ranges are half open: with 100 to 109 held, a lock at 105 overlaps (105 < 110 and 100 <
        // 106) but one at 110 does not. An overlap is allowed only between two different
        // connections that both opened read-only.
        for (const lockrange& l : locks_)
            if (l.file == file && r.position < uint64_t(l.offset) + l.length && l.offset < end &&
                (l.owner == id || !l.shared || !readOnly)) {
                out = failure(33, "locked");
                break;
            }
        if (!out.error)
            locks_.push_back({file, r.position, r.length, id, readOnly, fd});
        break;
    }
    case 4: {
        std::lock_guard<std::mutex> g(m_);
        // Only a lock with the same offset and length is released, not part of one. Finding none
        // still gives a successful reply.
        auto it = std::find_if(locks_.begin(), locks_.end(), [&](const lockrange& l) {
            return l.file == file && l.owner == id && l.offset == r.position && l.length == r.length;
        });
        if (it != locks_.end())
            locks_.erase(it);
        break;
    }
    case 5: {
        if (!needOpen())
            break;
        uint32_t want = r.length;
        // With a value of 60, a read of 100 bytes returns at most 60 and reports no error.
        if (faulty && fault.kind == fakeFault::shortRead)
            want = std::min(want, fault.value);
        int f = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (f < 0) {
            out = failure(2, "no such segment");
            break;
        }
        out.data.resize(want);
        ssize_t n = ::pread(f, out.data.data(), want, r.position);
        ::close(f);
        // Reading at or past the end gives a successful reply with fewer bytes or none; the client
        // learns the count from the data length.
        out.data.resize(n > 0 ? static_cast<size_t>(n) : 0);
        // The position after the bytes read: 20 bytes from 290 give 310. A write's reply gives its
        // starting position instead.
        out.position = r.position + static_cast<uint32_t>(out.data.size());
        break;
    }
    case 6: {
        if (!needOpen())
            break;
        if (readOnly) {
            out = failure(5, "opened for reading");
            break;
        }
        int f = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        // Nothing is created here, so a missing segment fails like a failed write. Writing past
        // the end extends the file: 3 bytes at 1000 make a 600-byte file 1003 long.
        ssize_t n = f < 0 ? -1 : ::pwrite(f, r.data.data(), r.data.size(), r.position);
        if (f >= 0)
            ::close(f);
        if (n < 0) {
            out = failure(2, "cannot write");
            break;
        }
        out.position = r.position;
        out.length = static_cast<uint32_t>(n);
        break;
    }
    case 7:
        // The new size comes in the position field; the length field may still hold an earlier
        // request's value.
        if (needOpen() && ::truncate(file.c_str(), r.position) != 0)
            out = failure(2, "cannot set the size");
        break;
    case 8: {
        struct stat st;
        if (!needOpen())
            break;
        if (::stat(file.c_str(), &st) != 0)
            out = failure(2, "no such segment");
        else
            out.position = static_cast<uint32_t>(st.st_size);
        break;
    }
    case 9: {
        if (!needOpen())
            break;
        // A segment that already exists is emptied, not refused.
        int f = ::open(file.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
        if (f < 0)
            out = failure(2, "cannot create");
        else
            ::close(f);
        break;
    }
    case 10:
        if (needOpen() && ::unlink(file.c_str()) != 0)
            out = failure(2, "cannot delete");
        break;
    case 16: {
        std::lock_guard<std::mutex> g(m_);
        // Sent just as the test set it, even if the list is incomplete, and with no file open.
        out.data = fileList_;
        break;
    }
    default: out = failure(1, "unknown request"); break;
    }
    // Header and data go out together, and an error reply built above takes this same path,
    // leaving the connection open.
    std::string bytes = headerOf(out, static_cast<uint32_t>(out.data.size())) + out.data;
    return writeAll(fd, bytes.data(), bytes.size());
}
