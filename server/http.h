// HTTP on the server port: the reader of one request, what the server does with it, and the
// responses it sends.
//
// One connection carries one request and one response; every response says "Connection: close".
// Two kinds of request are served: thin-client requests on the path "/ultra" (a GET's query or a
// form POST's body becomes an HTML request of message type 7) and web service requests (any other
// path with a SOAPAction header). Everything else gets an HTML error page.
//
// The reader keeps its place in the connection's receive buffer and goes on from where the last
// arrival stopped, so a header that trickles in costs its length once. It is bounded: the header
// has a byte cap, the body (by Content-Length or joined chunks) another; a header line without a
// colon, a bad length or chunk size, and body bytes without a length are answered at once (400,
// 413, 411) instead of waiting for more. Chunks are joined in place: the body ends up right after
// the header, the size lines gone, each byte moved at most once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct SRVhttpLimits {
    size_t headerBytes = 16 * 1024;
    size_t bodyBytes = 16 * 1024 * 1024;
};

// What the reader found, kept in the connection slot between arrivals.
struct SRVhttpRequest {
    // Progress through the buffer.
    size_t scanned = 0;       // header bytes read as whole lines
    bool headerDone = false;  // the empty line has come
    size_t headerLength = 0;  // where the body starts
    bool chunked = false;
    bool hasLength = false;
    uint64_t contentLength = 0;
    size_t chunkRead = 0;   // the next chunk size line (raw bytes from here on)
    size_t chunkWrite = 0;  // the end of the joined body
    bool complete = false;
    // The texts the server keeps: the request line, the Content-Type and SOAPAction values.
    std::string requestLine, contentType, soapAction;
    bool hasContentType = false, hasSoapAction = false;
    // The body when complete: [headerLength, headerLength + bodyLength) of the buffer.
    size_t bodyLength = 0;
};

// An error page to send: status, text number and the detail put in for the text's "$".
struct SRVhttpFailure {
    int status = 0;
    int text = 0;
    std::string detail;
};

// Reads on after an arrival. buffer holds the received bytes [0, received); dechunking rewrites
// them in place and lowers received. Answers 0 when the request is complete, SRVresultWait
// (112) when more bytes must come, or -1 with the error page to send.
int HTTPparseHeader(SRVhttpRequest& r, uint8_t* buffer, size_t& received, const SRVhttpLimits& limits,
                    SRVhttpFailure& error);

// The parts of a request line: 0, SRVerrRequestLine (104: no blank) or SRVerrNoVersion (105).
// The path is URL-decoded; query is what followed the first "?" of the path (not decoded).
int HTTPparseRequestLine(const std::string& line, std::string& method, std::string& version, std::string& path,
                         std::string& query);

// URL decoding: "+" becomes a blank when asked; "%" and two hexadecimal digits (either case)
// become that byte; a "%" without two digits stays as it is.
std::string HTTPurlDecode(const char* bytes, size_t length, bool plusAsBlank);

// Whether the text, leading and trailing blanks removed, equals the upper-case text in any case.
bool HTTPequalsUpper(const std::string& text, const char* upper);

// What the server does with a complete request.
struct SRVhttpAction {
    enum Kind { errorPage, thinClient, webService } kind = errorPage;
    SRVhttpFailure error;  // errorPage
    bool posted = false;
    // thinClient: the payload (the body of a POST, else the query); webService: the body.
    const uint8_t* payload = nullptr;
    size_t payloadLength = 0;
    std::string query;  // a GET's payload, owned here
    // webService: the path and the request style (1 "ZARVO=S", 2 "ZARVO=U", else 0).
    std::string path;
    int style = 0;
};
void SRVhttpDecide(const SRVhttpRequest& r, const uint8_t* buffer, SRVhttpAction& out);

// ---- responses

// The standard header lines, each with its line end: Date, Expires, Connection, Server and
// Cache-control, those whose bit is set (1, 2, 4, 8, 16 in that order).
inline constexpr int SRVhttpAllStandard = 31;
// One line each, with its line end: "HTTP/1.1 <status> <text>", "Content-Type: <type>",
// "Content-length: <length>".
std::string SRVhttpStatusLine(int status, const std::string& text);
std::string SRVhttpContentType(const std::string& type);
std::string SRVhttpContentLength(size_t length);
std::string SRVhttpStdHeaders(int which);

// Pages travel inside the program in the OS character set; what a browser gets is UTF-8, and the
// content type says so.

// The error page of a status: the status line, the standard headers, the content type, "Allow"
// for 405, the length and the page. The message (UTF-8) and the title are HTML-escaped.
std::string SRVhttpErrorResponse(int status, const std::string& message);
// The message of an error in UTF-8: the text of its number with the detail put in (the detail's
// bytes as they are when they are UTF-8, else read in the OS set).
std::string SRVhttpErrorMessage(const SRVhttpFailure& error);

// The response to a thin client's reply text in the OS set (an HTML reply or an error reply): a
// ready reply with its own header lines, a status reply ("503 ..."), or a URL to redirect to.
// The text goes out in UTF-8: a ready reply's content type names that character set and its
// length counts the bytes that the characters it counted now take; a status reply gets a content
// type; a URL's bytes beyond ASCII are %-escaped. Answers false with the error page to send
// instead when the reply cannot be sent as it is.
bool SRVultraReply(const uint8_t* reply, size_t length, std::string& out, SRVhttpFailure& error);

// Text in the OS character set as UTF-8.
std::string SRVhttpOsToUtf8(const uint8_t* bytes, size_t length);
std::string SRVhttpOsToUtf8(const std::string& text);
// A Content-Type value for a body in UTF-8: a charset parameter it has is replaced by
// "charset=utf-8", a text type without one gets it, other values stay as they are.
std::string SRVhttpUtf8ContentType(const std::string& value);
