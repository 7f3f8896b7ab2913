// The remote data file client: segments of a data file kept by a remote data file server.
//
// A file object whose name is "xkb://host:port:path[:segment]" forwards each of its operations
// here (core/remotefile.h). One connection serves every segment of one open remote file; it is
// reference counted: the open that makes it holds one reference until its first segment is
// attached, each attached file object holds one, and the last release closes the socket and frees
// it. Each request is a 44-byte header of big-endian 32-bit fields, followed by its data; the
// server answers with a header of the same form and the data it announces.
//
// Locking: a connection's socket and request buffer belong to whoever holds its busy mutex, so a
// request does its socket I/O without the global lock (a silent server stalls only the threads that
// use that connection). The list of connections and their use counts change under the global lock,
// under which the polling thread walks the list; it only try-locks a connection, so it never waits
// for a request while it holds the global lock, and it leaves a keep-alive's answer to the
// connection's next user (or to its next pass, when the answer is there by then).
//
// Trust: the server is not authenticated and the traffic is not encrypted; the client goes only
// where the file name points. What comes back is checked before it is used: the magic, and the
// announced lengths (their sum counted without overflow) against what the request can answer, so
// the server cannot make the client allocate or read beyond a bound.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/errnums.h"  // FILEerrNotConnected, FILEerrNotFound, FILEerrShortRead, FILEerrShortWrite

class strxxx;

// ---- the wire ------------------------------------------------------------------------------------

inline constexpr int RDFheaderSize = 44;
inline constexpr uint32_t RDFdataAreaSize = 4096;     // data sent in one send with its header
inline constexpr uint32_t RDFmagic = 0x5A564453;      // "ZVDS"
inline constexpr uint32_t RDFkeepAliveMark = 0x57524554;  // "WRET", the second word of a keep-alive
inline constexpr uint32_t RDFprotocolVersion = 0x00060000;

// Header fields (byte offsets; each a big-endian 32-bit number).
inline constexpr int RDFfieldMagic = 0;
inline constexpr int RDFfieldVersion = 4;
inline constexpr int RDFfieldError = 12;
inline constexpr int RDFfieldRequest = 16;
inline constexpr int RDFfieldSegment = 24;   // argument 1
inline constexpr int RDFfieldPosition = 28;  // argument 2: position, offset or size
inline constexpr int RDFfieldLength = 32;    // argument 3: length, bytes written, or the idle time-out
inline constexpr int RDFfieldDataLength = 36;
inline constexpr int RDFfieldExtraLength = 40;

// Request codes.
inline constexpr uint32_t RDFreqOpen = 1;
inline constexpr uint32_t RDFreqClose = 2;
inline constexpr uint32_t RDFreqLock = 3;
inline constexpr uint32_t RDFreqUnlock = 4;
inline constexpr uint32_t RDFreqRead = 5;
inline constexpr uint32_t RDFreqWrite = 6;
inline constexpr uint32_t RDFreqSetSize = 7;
inline constexpr uint32_t RDFreqSelect = 8;  // select a segment and answer its size
inline constexpr uint32_t RDFreqCreate = 9;
inline constexpr uint32_t RDFreqDelete = 10;
inline constexpr uint32_t RDFreqList = 16;

// The server reported an error; FILEerrNotConnected (1258) is a failure of the connection.
inline constexpr int RDFerrServer = 1259;

// Failure codes shown with FILEerrNotConnected.
inline constexpr int RDFfailSocket = 1;
inline constexpr int RDFfailConnect = 2;
inline constexpr int RDFfailSilent = 3;  // the server closed the connection, or stayed silent
inline constexpr int RDFfailSend = 4;
inline constexpr int RDFfailReceive = 5;
inline constexpr int RDFfailHeader = 16;  // incomplete, wrong magic, or lengths beyond the bound
inline constexpr int RDFfailData = 32;    // the data announced did not all come

// Bounds on what a reply may announce: a read may bring a few bytes more than it asked for
// (they are dropped); every other reply, including an error's message, at most RDFreplyLimit.
inline constexpr uint32_t RDFreadSlack = 64;
inline constexpr uint32_t RDFreplyLimit = 1u << 20;
// The longest server message kept.
inline constexpr size_t RDFmessageKeep = 511;

inline constexpr int RDFreceiveTimeoutMs = 60000;
inline constexpr int32_t RDFsegmentCount = 15;

// The fields of a reply header that the client reads.
struct rdfreply {
    uint32_t error = 0;
    uint32_t position = 0;  // argument 2
    uint32_t length = 0;    // argument 3
    uint32_t dataLength = 0;
    uint32_t extraLength = 0;
};

// Reads a reply header (RDFheaderSize bytes): false when the magic is wrong.
bool RDFreadReplyHeader(const uint8_t* header, rdfreply& out);
// The reply's data length (data plus extra, counted in 64 bits), or -1 when it is above limit.
int64_t RDFreplySize(const rdfreply& reply, uint32_t limit);
// The server's message in an error reply's data: the text up to its first zero byte (or the end
// of the data), at most RDFmessageKeep characters.
std::string RDFserverMessage(const uint8_t* data, size_t length);

// Receives exactly length bytes into bytes: 1 when all came, 0 when the peer closed or stayed
// silent first, -1 when the socket failed (with its error); got is what came before.
using RDFreceiver = std::function<int(uint8_t* bytes, size_t length, size_t& got, int& socketError)>;
// Reads one reply: its header, then its data, into target when the reply is not an error and the
// data fits in targetLength bytes, else into area. A reply that announces more than limit bytes
// (an error's message: more than RDFreplyLimit) is refused before anything is allocated. 0, or the
// failure code (RDFfail*; socketError set for a socket failure).
int RDFreceiveReply(const RDFreceiver& receive, void* target, uint32_t targetLength, uint32_t limit, rdfreply& reply,
                    std::vector<uint8_t>& area, int& socketError);

// One entry of the server's list of files: a path and the text to show (empty: show the path).
struct rdfentry {
    std::string path;
    std::string text;
};
// Reads the list of a request 16 reply: pairs of zero-terminated strings ended by an empty path.
// False when the data ends inside an entry or before the empty path.
bool RDFparseFileList(const uint8_t* data, size_t length, std::vector<rdfentry>& out);

// ---- connections ---------------------------------------------------------------------------------

class FILEremoteConnection {
public:
    FILEremoteConnection* prev = nullptr;  // the global list, newest first
    FILEremoteConnection* next = nullptr;
    int socket = -1;
    uint32_t address = 0;  // IPv4, host order
    uint16_t port = 0;
    // The request header, followed by the data area for requests of up to RDFdataAreaSize bytes.
    // Argument fields a request does not use keep their previous values.
    uint8_t request[RDFheaderSize + RDFdataAreaSize] = {};
    // Reply data that does not go straight to the caller's buffer.
    std::vector<uint8_t> replyData;
    std::string path;  // the server-side path
    bool readOnly = false;
    bool exclusive = false;
    int useCount = 0;
    uint32_t keepAliveTicks = 0;  // 0: no keep-alives
    std::atomic<uint32_t> lastSend{0};
    bool keepAliveAnswerDue = false;  // a keep-alive was sent and its answer not read yet
    bool open = false;    // the open request succeeded
    std::string shownName;  // the name shown in messages, when not built from the connection
    std::mutex busy;       // held for a whole request or keep-alive
    // Byte ranges the server granted to this connection, so that a broken connection is not
    // silently replaced by one that no longer holds them.
    struct range {
        int32_t segment;
        uint32_t offset, length;
    };
    std::vector<range> locks;
    // The process that made the socket: a process forked later shares it, and must not talk on it.
    int process = 0;
};
using rdfconn = FILEremoteConnection;

// Splits "xkb://host:port:rest": the address in dotted form (a host name resolved through the
// name service), the port, and the rest (the path and an optional ":segment"). False when the
// host does not resolve or the port is not a number from 1 to 65535.
bool RDFparseName(const strxxx& name, std::string& address, int& port, std::string& rest);

// A new connection (use count 1), connected, with the path opened: 0, or the error (nothing is
// left then). A path holding "^" or a zero byte, or longer than 255 bytes, is 1201.
int RDFopenConnection(const std::string& address, int port, const std::string& path, bool readOnly, bool exclusive,
                      rdfconn*& out);
// Connects a closed connection, and with a path sends the open request: 0 or the error (the
// socket is closed again on failure).
int RDFconnect(rdfconn& c, uint32_t address, uint16_t port, const std::string* path, bool readOnly, bool exclusive);
void RDFaddRef(rdfconn* c);
// Drops one reference; the last one closes the connection and frees it.
void RDFrelease(rdfconn* c);
// Closes the file on the server and the socket, when the caller holds the last reference (other
// file objects still reading segments of the same file keep it open).
void RDFclose(rdfconn* c);

// Requests for a segment (1 to 15); position is the file object's current position.
int RDFopenSegment(rdfconn* c, int segment);
int RDFcreateSegment(rdfconn* c, int segment);
int RDFdeleteSegment(rdfconn* c, int segment);
// at -1: at the current position. count is what came back; RDFreadExact answers 1207 when it is
// fewer bytes than asked for.
int RDFread(rdfconn* c, int segment, int32_t& position, int32_t at, void* buffer, int32_t length, int32_t& count);
int RDFreadExact(rdfconn* c, int segment, int32_t& position, int32_t at, void* buffer, int32_t length);
// 1208 when the server wrote fewer bytes than asked.
int RDFwrite(rdfconn* c, int segment, int32_t& position, int32_t at, const void* buffer, int32_t length);
// 1207 beyond the segment's end.
int RDFseek(rdfconn* c, int segment, int32_t& position, int32_t target);
// The segment's size; 0 on any error.
int32_t RDFsize(rdfconn* c, int segment);
int RDFsetSize(rdfconn* c, int segment, int32_t size);
// Request 7 with size 0.
int RDFtruncate(rdfconn* c, int segment);
bool RDFlock(rdfconn* c, int segment, uint32_t offset, uint32_t length);
void RDFunlock(rdfconn* c, int segment, uint32_t offset, uint32_t length);

// Whether a name starts with "xkb://" (in any case).
bool RDFisRemoteName(const strxxx& name);
// "xkb://" the dotted address ":" port ":" path, and ":" segment for segments 2 and above.
void RDFbuildName(rdfconn* c, int segment, strxxx& out);
// Whether a name is the built one (same length, case ignored).
bool RDFsameName(rdfconn* c, int segment, const strxxx& name);

// The message of a failure (1258) or a server error (1259): the one prepared on this thread when
// the error happened, else the error's text with the name.
void RDFerrorText(int error, const strxxx& name, strxxx& out);

// Sends the keep-alive packet on each open connection idle for its interval (the polling thread,
// under the global lock), and reads the answers to earlier ones that have come; it never waits for
// the server. A connection that is busy with a request is skipped: it is not idle.
void RDFkeepAlive();
// The open connections (newest first).
rdfconn* RDFfirstConnection();

// The list of the server's files (request 16) on a connection of its own: 0, 1201 when the name
// does not parse, or the error. The dialog that shows it belongs to the window layer.
int RDFlistFiles(const strxxx& name, std::vector<rdfentry>& out);

// Lets the user choose one of the server's files (name is "xkb://host:port"): the list comes from
// RDFlistFiles and is shown by the window layer's dialog (DMservices::chooseRemoteFile); the chosen
// path is appended to the name after a colon. 0; ERRuserBreak when the user cancelled or no dialog
// can be shown; 1201 when the name does not parse; or the error of the list.
int RDFbrowse(strxxx& name);

// Tests: how long a receive waits for data (milliseconds; 0 restores the 60 seconds), and a hook
// that sees the length of each send (an empty hook removes it).
void RDFsetReceiveTimeout(int milliseconds);
void RDFsetSendHook(std::function<void(size_t length)> hook);
