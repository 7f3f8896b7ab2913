// Test support for the web client server: see support.h.
#include "server/tests/support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdlib.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/config.h"
#include "core/file.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/texts.h"
#include "os/clock.h"
#include "os/message.h"
#include "server/server.h"
#include "server/workers.h"

namespace {

// Null unless a srvtcatcher is alive. There is one pointer for the whole program, so two catchers
// at once would share the newer one's list.
std::vector<srvrequest*>* caught = nullptr;

// Keeps the request's address, not a copy, so a test can later pass the very same request to
// SRVsendReply.
void catchRequest(srvrequest& r)
{
    if (caught)
        caught->push_back(&r);
}

uint64_t nowMs()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

}  // namespace

void SRVTpump(int milliseconds)
{
    os::Msg m;
    // Waits only when the queue is empty; messages already there are dispatched at once.
    if (!os::msgPeek(m, 0, 0, 0, os::peek::keep))
        os::msgWait(milliseconds);
    while (os::msgPeek(m, 0, 0, 0, os::peek::remove))
        os::msgDispatch(m);
}

// The condition is tested before the deadline, so one that already holds succeeds even with 0 ms.
// One that never holds makes this a plain timed pump.
bool SRVTpumpUntil(const std::function<bool()>& done, int milliseconds)
{
    uint64_t end = nowMs() + uint64_t(milliseconds);
    while (!done()) {
        if (nowMs() > end)
            return false;
        // Short slices notice changes that post no message, such as a child process ending.
        SRVTpump(10);
    }
    return true;
}

bool SRVTwaitOfferingBaton(const std::function<bool()>& done, int milliseconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // Only the main context schedules workers; any other caller just sleeps between checks.
        if (CTXcurrent() == CTXmain())
            CTXscheduleWorkers(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void SRVTcatchLog()
{
    // The list is static and outlives a test, so lines of the previous one must go.
    SRVTlog().clear();
    // Changes one entry in a copy of the table, so the other services stay as they were.
    SVCservices s = SVCserviceTable();
    s.debugger.addTraceLine = [](const strxxx& text, const strxxx& detail, bool, bool) {
        auto plain = [](const strxxx& v) { return std::string(reinterpret_cast<const char*>(v.chars()), size_t(v.length())); };
        SRVTlog().push_back(plain(text) + " | " + plain(detail));
    };
    SVCsetServices(std::move(s));
}

std::vector<std::string>& SRVTlog()
{
    static std::vector<std::string> lines;
    return lines;
}

std::string SRVTtext(int number)
{
    str255 t;
    RESloadString(number, t);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

// Searches for the text as loaded, with any '$' still in it. For a line where that was filled in,
// the caller must replace it first, as HttpOnTheWire does with "PUT".
bool SRVTlogHas(int text)
{
    std::string wanted = SRVTtext(text);
    for (const auto& line : SRVTlog())
        if (line.find(wanted) != std::string::npos)
            return true;
    return false;
}

bool srvtsettings::open(const char* name)
{
    const char* base = std::getenv("ZV_TEST_TMP");
    std::string templ = std::string(base ? base : "/tmp") + "/" + name + "-XXXXXX";
    // mkdtemp writes the final name over the X's in place, so templ must be a writable string of
    // our own.
    const char* made = ::mkdtemp(templ.data());
    if (!made)
        return false;
    dir_ = made;
    FILEsetProgramFolder(dir_);
    return CFGload() == 0;
}

void srvtsettings::close()
{
    // Empty after a failed mkdtemp or an earlier close, so a second call does nothing.
    if (dir_.empty())
        return;
    CFGclose();
    FILEsetProgramFolder("");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    dir_.clear();
}

// A nonzero address, in host byte order, becomes the client's own end: 0x7F000002 makes the server
// see a different peer than 0x7F000001.
srvtclient::srvtclient(uint16_t port, uint32_t from) : port_(port)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (from) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(from);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(0x7F000001);
    // Succeeds once the kernel has the connection in its backlog, even before the server accepts
    // it.
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

srvtclient::~srvtclient() { close(); }

void srvtclient::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void srvtclient::send(const std::string& bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        // Must not block: the server reads on this same thread, so with full buffers a blocking
        // send would wait forever. MSG_NOSIGNAL turns SIGPIPE into an error return.
        ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            at += size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            SRVTpump(5);
        } else {
            return;
        }
    }
}

void srvtclient::sendInPieces(const std::string& bytes, size_t piece)
{
    // The last piece may be shorter: 25 bytes by 10 go as 10, 10 and 5. A piece of 0 would never
    // end.
    for (size_t at = 0; at < bytes.size(); at += piece) {
        send(bytes.substr(at, piece));
        SRVTpump(2);
    }
}

// Ends only the sending side, so the answer can still be read.
void srvtclient::shutdownSend() { ::shutdown(fd_, SHUT_WR); }

// Returns what has arrived at the server's close, at a reset or at the deadline; the result alone
// does not tell which.
std::string srvtclient::readAll(int milliseconds)
{
    std::string out;
    uint64_t end = nowMs() + uint64_t(milliseconds);
    while (fd_ >= 0 && nowMs() < end) {
        char buffer[65536];
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            out.append(buffer, size_t(n));
            continue;
        }
        if (n == 0)
            break;
        if (errno == ECONNRESET) {
            reset_ = true;
            break;
        }
        SRVTpump(5);
    }
    return out;
}

bool srvtclient::closedByServer(int milliseconds)
{
    uint64_t end = nowMs() + uint64_t(milliseconds);
    while (nowMs() < end) {
        char b;
        // Peeking leaves the byte unread. While data is waiting, the close behind it stays unseen,
        // so read the reply first.
        ssize_t n = ::recv(fd_, &b, 1, MSG_DONTWAIT | MSG_PEEK);
        if (n == 0)
            return true;
        if (n < 0 && errno == ECONNRESET) {
            reset_ = true;
            return true;
        }
        SRVTpump(5);
    }
    return false;
}

// Does not pump, so it shows the socket before this thread lets the server act.
bool srvtclient::closedAlready()
{
    char b;
    ssize_t n = ::recv(fd_, &b, 1, MSG_DONTWAIT | MSG_PEEK);
    return n == 0 || (n < 0 && errno == ECONNRESET);
}

srvtcatcher::srvtcatcher()
{
    caught = new std::vector<srvrequest*>;
    SRVsetQueueHook(catchRequest);
}

srvtcatcher::~srvtcatcher()
{
    // The hook goes first, so that no request can be pushed into the deleted list.
    SRVsetQueueHook(nullptr);
    delete caught;
    caught = nullptr;
}

std::vector<srvrequest*>& srvtcatcher::requests() { return *caught; }
