// The remote data file client: see remote.h.
#include "datafile/remote.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <unistd.h>

#include "core/byteorder.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/thread.h"
#include "core/ticks.h"
#include "datafile/services.h"
#include "os/socket.h"

namespace {

// New connections go in at the front. link and unlinkAndFree change the list under the global
// lock.
rdfconn* connections = nullptr;
// Atomic because requests read it while RDFsetReceiveTimeout may store a new value. It bounds
// waits for sending and connecting as well as for receiving.
std::atomic<int> receiveTimeoutMs{RDFreceiveTimeoutMs};
std::function<void(size_t)> sendHook;

// The message prepared when the last remote error of this thread happened.
thread_local int preparedError = 0;
// Kept per thread, so an error raised on another thread cannot replace the text. A success does
// not clear it; RDFerrorText compares the error number before it uses the text.
thread_local std::string preparedMessage;

// Must stay in lower case: RDFisRemoteName lowers the characters of the name it tests but not
// these. schemeLength has to follow any change of the text.
constexpr char scheme[] = "xkb://";
constexpr int schemeLength = 6;

std::string textOf(const strxxx& s)
{
    return std::string(reinterpret_cast<const char*>(s.chars()), static_cast<size_t>(s.length()));
}

// Segment 1 adds no suffix, while segment 3 ends the name in ":3". RDFbuildName and RDFsameName
// both rest on this form, so a change here also changes which names count as equal.
std::string builtName(const rdfconn& c, int segment)
{
    std::string name = scheme + os::sockAddressText(c.address) + ":" + std::to_string(c.port) + ":" + c.path;
    if (segment >= 2)
        name += ":" + std::to_string(segment);
    return name;
}

// shownName is set by RDFlistFiles, whose connection has no path, so that its messages show the
// name the caller gave.
std::string nameForMessages(const rdfconn& c, int segment)
{
    return c.shownName.empty() ? builtName(c, segment) : c.shownName;
}

// The text of error with its first "$" the name and its second the detail.
std::string composeMessage(int error, const std::string& name, const std::string& detail)
{
    str255 text;
    RESloadString(error, text);
    str255 n;
    n.set(name.data(), static_cast<int>(name.size()), STRtagOs);
    text.insertstr(n);
    str255 d;
    d.set(detail.data(), static_cast<int>(detail.size()), STRtagOs);
    text.insertstr(d);
    return textOf(text);
}

void prepare(int error, std::string message)
{
    preparedError = error;
    preparedMessage = std::move(message);
}

// Leaves open and locks as they are, because reconnect decides by them whether the connection may
// be made again. An answer still due belonged to the old stream, so that mark goes with the
// socket. Calling it again on a closed connection is expected: RDFrelease does so by way of
// RDFclose and unlinkAndFree.
void closeSocket(rdfconn& c)
{
    os::sockClose(c.socket, false);
    c.socket = -1;
    c.keepAliveAnswerDue = false;
}

// A failure of the connection: the socket is closed (the stream can no longer be trusted to be in
// step with the requests) and the message prepared.
int fail(rdfconn& c, int segment, int code, int socketError = 0)
{
    closeSocket(c);
    // The code survives in the message alone, since the caller gets FILEerrNotConnected whatever
    // went wrong. Code 3 with socket error 32 gives the detail "3:32", and without a socket error
    // "3".
    std::string detail = std::to_string(code);
    if (socketError)
        detail += ":" + std::to_string(socketError);
    prepare(FILEerrNotConnected, composeMessage(FILEerrNotConnected, nameForMessages(c, segment), detail));
    return FILEerrNotConnected;
}

bool sendAll(int fd, const uint8_t* bytes, size_t length, int& error)
{
    if (sendHook)
        sendHook(length);
    // Sends first and waits when the socket takes nothing more. If 600 of 1000 bytes go out, the
    // next turn starts at byte 600 with 400 left. The time-out starts anew with each wait, so it
    // limits a standstill and not the whole transfer.
    size_t done = 0;
    while (done < length) {
        long n = os::sockSend(fd, bytes + done, length - done, error);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && !os::sockWouldBlock(error))
            return false;
        int ready = os::sockWait(fd, true, receiveTimeoutMs.load(), error);
        if (ready <= 0) {
            // A time-out is no socket error; with 0 here, fail leaves the second number out of the
            // message.
            if (ready == 0)
                error = 0;
            return false;
        }
    }
    error = 0;
    return true;
}

// Receives exactly length bytes: 1 when all came, 0 when the time ran out or the peer closed
// first, -1 when the socket failed. got is what came before.
int receiveAll(int fd, uint8_t* bytes, size_t length, size_t& got, int& error, int waitMs)
{
    // The caller needs got to tell a peer that sent nothing from one that stopped halfway:
    // RDFreceiveReply answers RDFfailSilent for the first and RDFfailHeader for the second.
    got = 0;
    error = 0;
    while (got < length) {
        int ready = os::sockWait(fd, false, waitMs, error);
        if (ready < 0)
            return -1;
        if (ready == 0)
            return 0;
        long n = os::sockRecv(fd, bytes + got, length - got, error);
        if (n == 0)
            return 0;
        if (n < 0) {
            // The socket was reported ready but had nothing to give, so it is waited for again,
            // with the full time.
            if (os::sockWouldBlock(error))
                continue;
            return -1;
        }
        got += static_cast<size_t>(n);
    }
    return 1;
}

// waitMs -1: the receive time-out.
RDFreceiver receiverOf(int fd, int waitMs = -1)
{
    // The time-out is looked up at each call, not when the receiver is made. A waitMs of 0 is a
    // real value, meaning that only what has already arrived is taken. The descriptor is held by
    // number, so the receiver must not be used after the socket is closed.
    return [fd, waitMs](uint8_t* bytes, size_t length, size_t& got, int& error) {
        return receiveAll(fd, bytes, length, got, error, waitMs < 0 ? receiveTimeoutMs.load() : waitMs);
    };
}

// The answer to a keep-alive is read by whoever uses the connection next, so that the polling
// pass never waits for the server under the global lock. One that does not come in time, or comes
// wrong, closes the socket: the stream is out of step, and the next request connects again.
void takeKeepAliveAnswer(rdfconn& c, int waitMs)
{
    if (!c.keepAliveAnswerDue || c.socket < 0)
        return;
    // Cleared before the read, so the answer is no longer due however the read ends. An answer
    // that carries a server error still counts as received, because the stream remains in step.
    c.keepAliveAnswerDue = false;
    rdfreply reply;
    int error = 0;
    if (RDFreceiveReply(receiverOf(c.socket, waitMs), nullptr, 0, RDFreplyLimit, reply, c.replyData, error))
        closeSocket(c);
}

// field is a byte offset into the request header, which every request on the connection shares;
// the caller must therefore have the connection to itself.
void putField(rdfconn& c, int field, uint32_t value) { BYTEputLongBE(value, c.request + field); }

// Called before RDFtransact, which fills in the other header fields and leaves these three alone.
void putArguments(rdfconn& c, int segment, uint32_t position, uint32_t length)
{
    putField(c, RDFfieldSegment, static_cast<uint32_t>(segment));
    putField(c, RDFfieldPosition, position);
    putField(c, RDFfieldLength, length);
}

void link(rdfconn* c)
{
    qlockGuard lock;
    c->next = connections;
    if (connections)
        connections->prev = c;
    connections = c;
}

// The global lock covers just the unlinking; the socket is closed and the memory freed after it is
// given up. Nobody else may still hold the pointer.
void unlinkAndFree(rdfconn* c)
{
    {
        qlockGuard lock;
        if (c->prev)
            c->prev->next = c->next;
        else if (connections == c)
            connections = c->next;
        if (c->next)
            c->next->prev = c->prev;
    }
    closeSocket(*c);
    delete c;
}

// sendOpen joins the path and two flags with '^' and ends them with a zero byte. A path holding
// either character would shift the fields the server reads.
bool pathIsSafe(const std::string& path)
{
    return path.size() <= 255 && path.find('^') == std::string::npos && path.find('\0') == std::string::npos;
}

// A forked process inherited the connection: its socket and its locks are the parent's. Closing
// our copy of the socket leaves the parent's connection as it was; this process makes its own.
void leaveInherited(rdfconn& c)
{
    // With the list of locks emptied, reconnect accepts the connection again; it refuses one that
    // still has locks.
    os::sockClose(c.socket, false);
    c.socket = -1;
    c.locks.clear();
}

int connectSocket(rdfconn& c, int segment)
{
    int error = 0;
    int fd = os::sockCreate(error);
    if (fd < 0)
        return fail(c, segment, RDFfailSocket, error);
    // Stored before connecting, so that fail finds the descriptor and closes it when the
    // connection cannot be made.
    c.socket = fd;
    // RDFtransact and RDFclose compare this with the running process to notice that they are in a
    // forked child.
    c.process = ::getpid();
    if ((error = os::sockConnect(fd, c.address, c.port, receiveTimeoutMs.load())) != 0)
        return fail(c, segment, RDFfailConnect, error);
    return 0;
}

int RDFtransact(rdfconn& c, int segment, uint32_t code, const void* data, uint32_t dataLength, void* target,
             uint32_t targetLength, uint32_t limit, rdfreply& reply, bool reportServerError = true);

int sendOpen(rdfconn& c, const std::string& path, bool readOnly, bool exclusive)
{
    // A path "a/b" opened read-only but not exclusively is sent as "a/b^1^0" and a zero byte,
    // which counts in the data length.
    std::string data = path + "^" + (readOnly ? "1" : "0") + "^" + (exclusive ? "1" : "0");
    data.push_back('\0');
    rdfreply reply;
    if (int e = RDFtransact(c, 1, RDFreqOpen, data.data(), static_cast<uint32_t>(data.size()), nullptr, 0,
                         RDFreplyLimit, reply))
        return e;
    c.open = true;
    // In the reply to an open, the length field holds a number of seconds. Half of it, in ticks of
    // 1/60 second, becomes the keep-alive interval: 30 seconds give 15 * 60 = 900 ticks. With 0 or
    // 1 the interval is 0, which turns keep-alives off. The cap keeps the multiplication within 32
    // bits.
    uint32_t seconds = reply.length;
    c.keepAliveTicks = seconds > 1 ? std::min<uint32_t>(seconds / 2, UINT32_MAX / 60) * 60 : 0;
    return 0;
}

// A connection that broke (its socket closed after a failure) is made again before the next
// request, unless the server granted it locks: those went with the old connection, and carrying
// on without them could let two users change the same records.
int reconnect(rdfconn& c, int segment)
{
    // A connection that is not open has no file to go back to. No new socket is made in either
    // case.
    if (!c.open || !c.locks.empty())
        return fail(c, segment, RDFfailSilent);
    c.open = false;
    if (int e = connectSocket(c, segment))
        return e;
    // The path and modes are those RDFconnect kept. A server that refuses the open leaves the
    // socket connected, so it has to be closed here.
    if (int e = sendOpen(c, c.path, c.readOnly, c.exclusive)) {
        closeSocket(c);
        c.open = true;  // still a file to reconnect to
        return e;
    }
    return 0;
}

// One request and its reply. The reply's data goes to target when it fits there (and the reply is
// not an error), else to the connection's reply area; a reply announcing more than limit bytes is
// refused before anything is allocated.
int RDFtransact(rdfconn& c, int segment, uint32_t code, const void* data, uint32_t dataLength, void* target,
             uint32_t targetLength, uint32_t limit, rdfreply& reply, bool reportServerError)
{
    // Comes before the keep-alive answer is taken, since a child that read from the inherited
    // socket would take bytes meant for its parent.
    if (c.socket >= 0 && c.process != ::getpid())
        leaveInherited(c);
    // An answer still due lies in the stream ahead of the reply to this request and would be taken
    // for it. If reading it fails, the socket is closed, which is why the test for a reconnect
    // comes after.
    takeKeepAliveAnswer(c, -1);
    // The open request is excepted because reconnect itself sends it through this function;
    // otherwise the two would call each other without end.
    if (c.socket < 0 && code != RDFreqOpen)
        if (int e = reconnect(c, segment))
            return e;
    // Filled in after the reconnect, because the open request sent there uses the same buffer and
    // leaves its own request code and data length in it. Segment, position and length, set by the
    // caller, are not written over.
    putField(c, RDFfieldMagic, RDFmagic);
    putField(c, RDFfieldVersion, RDFprotocolVersion);
    putField(c, 8, 0);
    putField(c, RDFfieldError, 0);
    putField(c, RDFfieldRequest, code);
    putField(c, 20, 0);
    putField(c, RDFfieldDataLength, dataLength);
    putField(c, RDFfieldExtraLength, 0);
    int error = 0;
    // Small data is copied behind the header and goes out in one send. Larger data is sent from
    // the caller's memory in a second one, so the request buffer never has to hold it.
    if (dataLength <= RDFdataAreaSize) {
        if (dataLength)
            std::memcpy(c.request + RDFheaderSize, data, dataLength);
        if (!sendAll(c.socket, c.request, RDFheaderSize + dataLength, error))
            return fail(c, segment, RDFfailSend, error);
    } else if (!sendAll(c.socket, c.request, RDFheaderSize, error) ||
               !sendAll(c.socket, static_cast<const uint8_t*>(data), dataLength, error)) {
        return fail(c, segment, RDFfailSend, error);
    }
    // RDFkeepAlive measures idle time from here, so ordinary traffic puts the next keep-alive off.
    c.lastSend.store(TIMEticks());

    int socketError = 0;
    int failure = RDFreceiveReply(receiverOf(c.socket), target, targetLength, limit, reply, c.replyData, socketError);
    if (failure)
        return fail(c, segment, failure, socketError);
    // The reply was read to its end, so the stream is in step and the socket stays open. The
    // server's own error number appears in the message, while the caller gets RDFerrServer.
    if (reply.error) {
        if (reportServerError) {
            std::string message = composeMessage(RDFerrServer, nameForMessages(c, segment), std::to_string(reply.error));
            std::string text = RDFserverMessage(c.replyData.data(), c.replyData.size());
            if (!text.empty())
                message += "//" + text;
            prepare(RDFerrServer, std::move(message));
        }
        return RDFerrServer;
    }
    return 0;
}

bool segmentOk(int segment) { return segment >= 1 && segment <= RDFsegmentCount; }

// Takes the connection's mutex, which is not recursive, so a caller must not hold it already.
int segmentRequest(rdfconn* c, int segment, uint32_t code, rdfreply& reply)
{
    if (!segmentOk(segment))
        return FILEerrNotFound;
    std::lock_guard<std::mutex> g(c->busy);
    putField(*c, RDFfieldSegment, static_cast<uint32_t>(segment));
    return RDFtransact(*c, segment, code, nullptr, 0, nullptr, 0, RDFreplyLimit, reply);
}

}  // namespace

// ---- the wire ------------------------------------------------------------------------------------

bool RDFreadReplyHeader(const uint8_t* header, rdfreply& out)
{
    // On a wrong mark, out is left as it was.
    if (BYTEgetLongBE(header + RDFfieldMagic) != RDFmagic)
        return false;
    out.error = BYTEgetLongBE(header + RDFfieldError);
    out.position = BYTEgetLongBE(header + RDFfieldPosition);
    out.length = BYTEgetLongBE(header + RDFfieldLength);
    out.dataLength = BYTEgetLongBE(header + RDFfieldDataLength);
    out.extraLength = BYTEgetLongBE(header + RDFfieldExtraLength);
    return true;
}

// The sum is made in 64 bits because two 32-bit lengths could wrap: 0xFFFFFFFF and 2 would add up
// to 1 and pass any limit. A total equal to the limit is accepted.
int64_t RDFreplySize(const rdfreply& reply, uint32_t limit)
{
    uint64_t total = uint64_t(reply.dataLength) + uint64_t(reply.extraLength);
    return total > limit ? -1 : static_cast<int64_t>(total);
}

std::string RDFserverMessage(const uint8_t* data, size_t length)
{
    // An empty reply area may have no memory behind it, so a null pointer means no message.
    if (!data)
        return {};
    const void* end = std::memchr(data, 0, length);
    size_t n = end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - data) : length;
    return std::string(reinterpret_cast<const char*>(data), std::min(n, RDFmessageKeep));
}

// The list is pairs of zero-terminated strings, path then text, closed by an empty path. One entry
// "a", "A" is the six bytes a 0 A 0 0 less one: five in all. A single zero byte is a valid empty
// list, whereas no bytes at all are an error. When the data breaks off, out keeps the entries read
// until then.
bool RDFparseFileList(const uint8_t* data, size_t length, std::vector<rdfentry>& out)
{
    out.clear();
    size_t at = 0;
    auto next = [&](std::string& s) {
        if (at >= length)
            return false;
        const void* end = std::memchr(data + at, 0, length - at);
        if (!end)
            return false;
        size_t n = static_cast<size_t>(static_cast<const uint8_t*>(end) - (data + at));
        s.assign(reinterpret_cast<const char*>(data + at), n);
        at += n + 1;
        return true;
    };
    for (;;) {
        rdfentry e;
        if (!next(e.path))
            return false;
        if (e.path.empty())
            return true;
        if (!next(e.text))
            return false;
        out.push_back(std::move(e));
    }
}

int RDFreceiveReply(const RDFreceiver& receive, void* target, uint32_t targetLength, uint32_t limit, rdfreply& reply,
                    std::vector<uint8_t>& area, int& socketError)
{
    // The header is read first, since it alone tells how much follows. Reading less or more than
    // that would leave the next request out of step.
    socketError = 0;
    uint8_t header[RDFheaderSize];
    size_t got = 0;
    int r = receive(header, RDFheaderSize, got, socketError);
    if (r < 0)
        return RDFfailReceive;
    if (r == 0)
        return got ? RDFfailHeader : RDFfailSilent;
    if (!RDFreadReplyHeader(header, reply))
        return RDFfailHeader;
    // An error's message may be longer than a small read could answer.
    int64_t size = RDFreplySize(reply, reply.error ? std::max(limit, RDFreplyLimit) : limit);
    if (size < 0)
        return RDFfailHeader;
    uint8_t* into = nullptr;
    if (!reply.error && target && static_cast<uint64_t>(size) <= targetLength) {
        into = static_cast<uint8_t*>(target);
        // An empty area tells RDFread that the data went straight into its buffer.
        area.clear();
    } else {
        area.assign(static_cast<size_t>(size), 0);
        into = area.data();
    }
    if (size > 0) {
        r = receive(into, static_cast<size_t>(size), got, socketError);
        if (r < 0)
            return RDFfailReceive;
        if (r == 0)
            return RDFfailData;
    }
    return 0;
}

// ---- names ---------------------------------------------------------------------------------------

bool RDFparseName(const strxxx& name, std::string& address, int& port, std::string& rest)
{
    // The three results are written only on success. After the scheme, "host:5000:a:3" gives port
    // 5000 and the rest "a:3": the first two colons divide the name and later ones belong to the
    // rest.
    if (!RDFisRemoteName(name))
        return false;
    std::string text = textOf(name);
    text.erase(0, schemeLength);
    size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    std::string host = text.substr(0, colon);
    size_t portEnd = text.find(':', colon + 1);
    // In "host:5000:a" the colons are at 4 and 9, so 9 - 4 - 1 = 4 digits are taken.
    std::string digits = text.substr(colon + 1, portEnd == std::string::npos ? std::string::npos : portEnd - colon - 1);
    // At most five digits and nothing else, so stoi cannot throw. 99999 gets through here and is
    // refused by the range below.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int p = std::stoi(digits);
    if (p < 1 || p > 65535)
        return false;
    uint32_t a = 0;
    if (!os::sockResolve(host, a))
        return false;
    address = os::sockAddressText(a);
    port = p;
    rest = portEnd == std::string::npos ? std::string() : text.substr(portEnd + 1);
    return true;
}

void RDFbuildName(rdfconn* c, int segment, strxxx& out)
{
    std::string name = builtName(*c, segment);
    out.set(name.data(), static_cast<int>(name.size()), STRtagOs);
}

// Compares text, not meaning: segment 1 written out as ":1" does not match, as the built name has
// no such suffix. The characters are taken as unsigned because tolower is undefined for negative
// values.
bool RDFsameName(rdfconn* c, int segment, const strxxx& name)
{
    std::string mine = builtName(*c, segment);
    std::string given = textOf(name);
    return mine.size() == given.size() &&
           std::equal(mine.begin(), mine.end(), given.begin(), [](unsigned char a, unsigned char b) {
               return std::tolower(a) == std::tolower(b);
           });
}

void RDFerrorText(int error, const strxxx& name, strxxx& out)
{
    // The prepared text serves when this thread's last prepared error has the same number;
    // otherwise one is composed with an empty detail.
    std::string message = error == preparedError && !preparedMessage.empty()
                              ? preparedMessage
                              : composeMessage(error, textOf(name), std::string());
    out.set(message.data(), static_cast<int>(message.size()), STRtagOs);
}

// ---- connections ---------------------------------------------------------------------------------

int RDFconnect(rdfconn& c, uint32_t address, uint16_t port, const std::string* path, bool readOnly, bool exclusive)
{
    // Checked before the old socket is closed, so a refused path leaves the connection untouched.
    if (path && !pathIsSafe(*path))
        return FILEerrNotFound;
    std::lock_guard<std::mutex> g(c.busy);
    closeSocket(c);
    c.address = address;
    c.port = port;
    if (path)
        c.path = *path;
    if (int e = connectSocket(c, 1))
        return e;
    // Without a path there is no file to open; RDFlistFiles wants just the connected socket.
    if (!path)
        return 0;
    // Kept for reconnect, which opens the file again in the same modes.
    c.readOnly = readOnly;
    c.exclusive = exclusive;
    if (int e = sendOpen(c, *path, readOnly, exclusive)) {
        closeSocket(c);
        return e;
    }
    return 0;
}

int RDFopenConnection(const std::string& address, int port, const std::string& path, bool readOnly, bool exclusive,
                      rdfconn*& out)
{
    out = nullptr;
    uint32_t a = 0;
    // The address must be in the form sockParseAddress reads; names are resolved earlier, by
    // RDFparseName.
    if (!os::sockParseAddress(address, a) || port < 1 || port > 65535)
        return FILEerrNotFound;
    auto* c = new rdfconn;
    c->useCount = 1;
    // Linked before connecting, so that a failure can be cleaned up by RDFrelease like any other
    // connection. On success the caller holds the one reference.
    link(c);
    if (int e = RDFconnect(*c, a, static_cast<uint16_t>(port), &path, readOnly, exclusive)) {
        RDFrelease(c);
        return e;
    }
    out = c;
    return 0;
}

void RDFaddRef(rdfconn* c)
{
    qlockGuard lock;
    ++c->useCount;
}

void RDFrelease(rdfconn* c)
{
    if (!c)
        return;
    {
        qlockGuard lock;
        // The last holder goes on without the global lock, because closing exchanges a request
        // with the server and may wait for it.
        if (--c->useCount > 0)
            return;
    }
    RDFclose(c);
    unlinkAndFree(c);
}

void RDFclose(rdfconn* c)
{
    {
        qlockGuard lock;
        // While others share the connection this does nothing. RDFrelease has already counted
        // itself out, so its call gets past.
        if (c->useCount > 1)
            return;
    }
    std::lock_guard<std::mutex> g(c->busy);
    // A child must not send a close on its parent's stream; once the socket is dropped, the
    // request below is skipped.
    if (c->socket >= 0 && c->process != ::getpid())
        leaveInherited(*c);
    if (c->open && c->socket >= 0) {
        rdfreply reply;
        // The result is not looked at and no message is prepared: the connection ends here
        // whatever the server says.
        RDFtransact(*c, 1, RDFreqClose, nullptr, 0, nullptr, 0, RDFreplyLimit, reply, false);
    }
    c->open = false;
    c->locks.clear();
    closeSocket(*c);
}

rdfconn* RDFfirstConnection() { return connections; }

// ---- requests ------------------------------------------------------------------------------------

int RDFopenSegment(rdfconn* c, int segment)
{
    rdfreply reply;
    return segmentRequest(c, segment, RDFreqSelect, reply);
}

int RDFcreateSegment(rdfconn* c, int segment)
{
    rdfreply reply;
    return segmentRequest(c, segment, RDFreqCreate, reply);
}

int RDFdeleteSegment(rdfconn* c, int segment)
{
    rdfreply reply;
    return segmentRequest(c, segment, RDFreqDelete, reply);
}

int RDFread(rdfconn* c, int segment, int32_t& position, int32_t at, void* buffer, int32_t length, int32_t& count)
{
    count = 0;
    if (length <= 0)
        return 0;
    std::lock_guard<std::mutex> g(c->busy);
    // A negative at means the caller's own position, which changes only when the request succeeds.
    putArguments(*c, segment, static_cast<uint32_t>(at < 0 ? position : at), static_cast<uint32_t>(length));
    rdfreply reply;
    uint32_t want = static_cast<uint32_t>(length);
    // The limit lets a reply run somewhat over the length asked. Such a reply does not fit the
    // target and lands in replyData: with 100 bytes asked and 104 received, the first 100 are
    // copied and count is 100.
    if (int e = RDFtransact(*c, segment, RDFreqRead, nullptr, 0, buffer, want, want + RDFreadSlack, reply))
        return e;
    uint64_t size = uint64_t(reply.dataLength) + reply.extraLength;
    count = static_cast<int32_t>(std::min<uint64_t>(size, want));
    if (!c->replyData.empty())  // more than asked for came: the caller gets what it asked for
        std::memcpy(buffer, c->replyData.data(), static_cast<size_t>(count));
    position = static_cast<int32_t>(reply.position);
    return 0;
}

int RDFreadExact(rdfconn* c, int segment, int32_t& position, int32_t at, void* buffer, int32_t length)
{
    int32_t count = 0;
    if (int e = RDFread(c, segment, position, at, buffer, length, count))
        return e;
    // After a short read the buffer holds what came and the position has moved.
    return count < length ? FILEerrShortRead : 0;
}

int RDFwrite(rdfconn* c, int segment, int32_t& position, int32_t at, const void* buffer, int32_t length)
{
    if (length <= 0)
        return 0;
    std::lock_guard<std::mutex> g(c->busy);
    putArguments(*c, segment, static_cast<uint32_t>(at < 0 ? position : at), static_cast<uint32_t>(length));
    rdfreply reply;
    if (int e = RDFtransact(*c, segment, RDFreqWrite, buffer, static_cast<uint32_t>(length), nullptr, 0, RDFreplyLimit,
                         reply))
        return e;
    // Here the reply gives the place written at, so the length is added: 1000 with 200 bytes
    // written gives 1200. A read takes the reply's position as it is. After a short write the
    // position covers just the part written.
    position = static_cast<int32_t>(reply.position + reply.length);
    return reply.length < static_cast<uint32_t>(length) ? FILEerrShortWrite : 0;
}

int RDFseek(rdfconn* c, int segment, int32_t& position, int32_t target)
{
    rdfreply reply;
    // Selecting a segment answers with its size in the position field. With a size of 500, a
    // target of 500 is accepted, for appending, and 501 is refused.
    if (int e = segmentRequest(c, segment, RDFreqSelect, reply))
        return e;
    if (target < 0 || static_cast<uint32_t>(target) > reply.position)
        return FILEerrShortRead;
    position = target;
    return 0;
}

int32_t RDFsize(rdfconn* c, int segment)
{
    rdfreply reply;
    // A failed request gives 0, the same as an empty segment. Sizes beyond the signed range are
    // cut to INT32_MAX.
    if (segmentRequest(c, segment, RDFreqSelect, reply))
        return 0;
    return static_cast<int32_t>(std::min<uint32_t>(reply.position, INT32_MAX));
}

int RDFtruncate(rdfconn* c, int segment) { return RDFsetSize(c, segment, 0); }

bool RDFisRemoteName(const strxxx& name)
{
    std::string text = textOf(name);
    if (text.size() < schemeLength)
        return false;
    for (int i = 0; i < schemeLength; ++i)
        if (std::tolower(static_cast<unsigned char>(text[static_cast<size_t>(i)])) != scheme[i])
            return false;
    return true;
}

int RDFsetSize(rdfconn* c, int segment, int32_t size)
{
    // A negative size changes nothing and counts as success.
    if (size < 0)
        return 0;
    std::lock_guard<std::mutex> g(c->busy);
    putField(*c, RDFfieldSegment, static_cast<uint32_t>(segment));
    putField(*c, RDFfieldPosition, static_cast<uint32_t>(size));
    rdfreply reply;
    return RDFtransact(*c, segment, RDFreqSetSize, nullptr, 0, nullptr, 0, RDFreplyLimit, reply);
}

bool RDFlock(rdfconn* c, int segment, uint32_t offset, uint32_t length)
{
    std::lock_guard<std::mutex> g(c->busy);
    putArguments(*c, segment, offset, length);
    rdfreply reply;
    // A refusal is an answer, not a failure: no message for it.
    if (RDFtransact(*c, segment, RDFreqLock, nullptr, 0, nullptr, 0, RDFreplyLimit, reply, false))
        return false;
    // Recorded only once granted. While an entry stands, a broken connection is not made again and
    // its requests fail.
    c->locks.push_back({segment, offset, length});
    return true;
}

void RDFunlock(rdfconn* c, int segment, uint32_t offset, uint32_t length)
{
    std::lock_guard<std::mutex> g(c->busy);
    auto held = std::find_if(c->locks.begin(), c->locks.end(), [&](const rdfconn::range& r) {
        return r.segment == segment && r.offset == offset && r.length == length;
    });
    // The entry goes even if the socket is closed. Once the last one is removed, the next request
    // may connect again.
    if (held != c->locks.end())
        c->locks.erase(held);
    // Returning here also avoids a reconnect made just to give up a lock.
    if (c->socket < 0)
        return;  // the lock went with the connection
    putArguments(*c, segment, offset, length);
    rdfreply reply;
    RDFtransact(*c, segment, RDFreqUnlock, nullptr, 0, nullptr, 0, RDFreplyLimit, reply, false);
}

// ---- keep-alive ----------------------------------------------------------------------------------

void RDFkeepAlive()
{
    uint32_t now = TIMEticks();
    for (rdfconn* c = connections; c; c = c->next) {
        // A connection in use is passed over rather than waited for; its request is traffic
        // enough.
        std::unique_lock<std::mutex> g(c->busy, std::try_to_lock);
        if (!g.owns_lock() || !c->keepAliveTicks || !c->open || c->socket < 0)
            continue;
        // Unsigned differences wrap, so the smaller of the two directions is the distance. From 40
        // to 100 it is 60; with the clock back from 100 to 40, forward is 2^32 - 60 and its
        // negation again 60.
        uint32_t forward = now - c->lastSend.load();
        uint32_t idle = std::min(forward, 0u - forward);  // a clock that went back counts as well
        if (c->keepAliveAnswerDue) {
            // Only an answer that is there already is read here.
            int error = 0;
            // An error counts as ready too: the read then fails and closes the socket.
            if (os::sockWait(c->socket, false, 0, error) != 0)
                takeKeepAliveAnswer(*c, 0);
            else if (uint64_t(idle) * 1000 / 60 >= uint64_t(receiveTimeoutMs.load()))
                closeSocket(*c);  // silent for as long as a request may wait
            // With an answer still due no second keep-alive is sent, so at most one is ever
            // outstanding.
            if (c->keepAliveAnswerDue || c->socket < 0)
                continue;
        }
        if (idle < c->keepAliveTicks)
            continue;
        uint8_t packet[8];
        BYTEputLongBE(RDFmagic, packet);
        BYTEputLongBE(RDFkeepAliveMark, packet + 4);
        int error = 0;
        c->lastSend.store(now);
        // Eight bytes on a connection with no request under way: the socket's buffer takes them.
        if (sendAll(c->socket, packet, sizeof packet, error))
            c->keepAliveAnswerDue = true;
        else
            closeSocket(*c);  // the next request finds it broken
    }
}

// ---- the file list -------------------------------------------------------------------------------

int RDFlistFiles(const strxxx& name, std::vector<rdfentry>& out)
{
    out.clear();
    std::string address, rest;
    int port = 0;
    uint32_t a = 0;
    if (!RDFparseName(name, address, port, rest) || !os::sockParseAddress(address, a))
        return FILEerrNotFound;
    rdfconn* c = new rdfconn;
    c->useCount = 1;
    c->shownName = textOf(name);
    link(c);
    int e = RDFconnect(*c, a, static_cast<uint16_t>(port), nullptr, false, false);
    if (!e) {
        // This guard must end before RDFrelease, which takes the same mutex in RDFclose and then
        // frees the connection that holds it.
        std::lock_guard<std::mutex> g(c->busy);
        rdfreply reply;
        e = RDFtransact(*c, 1, RDFreqList, nullptr, 0, nullptr, 0, RDFreplyLimit, reply);
        if (!e && !RDFparseFileList(c->replyData.data(), c->replyData.size(), out))
            e = fail(*c, 1, RDFfailData);
    }
    RDFrelease(c);
    return e;
}

int RDFbrowse(strxxx& name)
{
    std::vector<rdfentry> list;
    if (int e = RDFlistFiles(name, list))
        return e;
    const auto& choose = DMserviceTable().chooseRemoteFile;
    if (!choose)
        return ERRuserBreak;
    std::vector<std::string> shown;
    shown.reserve(list.size());
    // Filled in the order of list, so the index chosen serves for both. An entry without text is
    // shown by its path.
    for (const rdfentry& e : list)
        shown.push_back(e.text.empty() ? e.path : e.text);
    int chosen = choose(name, shown);
    if (chosen < 0 || static_cast<size_t>(chosen) >= list.size())
        return ERRuserBreak;
    // The name is replaced only at the end, so a failure or a cancelled choice leaves it as given.
    std::string result = textOf(name) + ":" + list[static_cast<size_t>(chosen)].path;
    if (result.size() > static_cast<size_t>(name.capacity()))
        return FILEerrNotFound;  // a name cut short would point at another file
    name.set(result.data(), static_cast<int>(result.size()), STRtagOs);
    return 0;
}

// ---- test hooks ----------------------------------------------------------------------------------

void RDFsetReceiveTimeout(int milliseconds)
{
    // Zero or a negative value brings the default back.
    receiveTimeoutMs.store(milliseconds > 0 ? milliseconds : RDFreceiveTimeoutMs);
}

void RDFsetSendHook(std::function<void(size_t)> hook) { sendHook = std::move(hook); }
