// HTTP requests from outside: the reader fed in pieces (lines, request line, lengths, chunks),
// then what the server decides, URL decoding of the path included. However the bytes arrive, the
// reader comes to one verdict: fed in pieces it reads the request it reads from them all at once
// (when it took them all).
//
// Input: one byte, the size of the pieces (0 means all at once), then the request's bytes.
#include <cstring>
#include <vector>

#include "fuzz/harness.h"
#include "server/errnums.h"
#include "server/http.h"

namespace {

struct reading {
    std::vector<std::uint8_t> buffer;
    std::size_t received = 0;
    std::size_t fed = 0;  // of the input's bytes
    SRVhttpRequest r;
    SRVhttpFailure error;
    int result = SRVresultWait;
};

// The bytes fed to the reader piece by piece until it has a verdict.
void readIn(reading& out, const std::uint8_t* bytes, std::size_t length, std::size_t piece, const SRVhttpLimits& limits)
{
    out.buffer.assign(length + 1, 0);
    for (std::size_t at = 0; at < length && out.result == SRVresultWait; at += piece) {
        std::size_t n = std::min(piece, length - at);
        std::memcpy(out.buffer.data() + out.received, bytes + at, n);
        out.received += n;
        out.fed += n;
        out.result = HTTPparseHeader(out.r, out.buffer.data(), out.received, limits, out.error);
        FUZZcheck(out.received <= length);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    if (size < 1)
        return 0;
    std::size_t piece = data[0] ? data[0] : size;
    const std::uint8_t* bytes = data + 1;
    std::size_t length = size - 1;
    SRVhttpLimits limits;
    limits.headerBytes = 512;
    limits.bodyBytes = 2048;
    reading in;
    readIn(in, bytes, length, piece, limits);
    std::vector<std::uint8_t>& buffer = in.buffer;
    std::size_t received = in.received;
    SRVhttpRequest& r = in.r;
    SRVhttpFailure& error = in.error;
    const int result = in.result;
    FUZZcheck(result == 0 || result == SRVresultWait || result == -1);
    // A verdict reached before the last bytes came stands on fewer bytes (a request without a
    // length ends with its header; bytes after it would be a body without one): compared only
    // when every byte went in.
    if (piece < length && in.fed == length) {
        reading whole;
        readIn(whole, bytes, length, length, limits);
        FUZZcheck(whole.result == result);
        if (result == -1)
            FUZZcheck(whole.error.status == error.status && whole.error.text == error.text);
        if (result == 0) {
            FUZZcheck(whole.r.requestLine == r.requestLine && whole.r.contentType == r.contentType &&
                      whole.r.soapAction == r.soapAction && whole.r.headerLength == r.headerLength);
            FUZZcheck(whole.r.bodyLength == r.bodyLength &&
                      std::memcmp(whole.buffer.data() + r.headerLength, buffer.data() + r.headerLength,
                                  r.bodyLength) == 0);
        }
    }
    if (result == -1) {
        FUZZcheck(error.status >= 400 && error.status < 600 && error.text > 0);
        return 0;
    }
    if (result != 0)
        return 0;
    FUZZcheck(r.headerDone && r.headerLength <= received && r.headerLength <= limits.headerBytes);
    FUZZcheck(r.bodyLength <= limits.bodyBytes && r.headerLength + r.bodyLength <= received);
    SRVhttpAction a;
    SRVhttpDecide(r, buffer.data(), a);
    if (a.kind == SRVhttpAction::errorPage) {
        FUZZcheck(a.error.status >= 400 && a.error.status < 600);
        std::string page = SRVhttpErrorResponse(a.error.status, SRVhttpErrorMessage(a.error));
        // Nothing the client sent ends the header early.
        std::size_t end = page.find("\r\n\r\n");
        FUZZcheck(end != std::string::npos && page.find("Content-length: ") < end);
        FUZZcheck(page.find_first_of(std::string("\r\n\0", 3)) == page.find("\r\n"));
        // Nor does it bring markup into the page: the message paragraph holds no tag.
        const std::size_t from = page.find("<P>", end), to = page.rfind("</P>");
        FUZZcheck(from != std::string::npos && to != std::string::npos && from < to);
        FUZZcheck(page.find_first_of("<>\"", from + 3) == to);
        return 0;
    }
    FUZZcheck(a.payloadLength > 0 || a.kind == SRVhttpAction::webService);
    if (a.kind == SRVhttpAction::thinClient && a.posted)
        FUZZcheck(a.payload >= buffer.data() && a.payload + a.payloadLength <= buffer.data() + received);
    return 0;
}
