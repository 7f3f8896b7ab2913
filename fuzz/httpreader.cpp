// HTTP requests from outside: the reader fed in pieces (lines, request line, lengths, chunks),
// then what the server decides, URL decoding of the path included.
//
// Input: one byte, the size of the pieces (0 means all at once), then the request's bytes.
#include <vector>

#include "fuzz/harness.h"
#include "server/errnums.h"
#include "server/http.h"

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
    std::vector<std::uint8_t> buffer(length + 1);
    std::size_t received = 0;
    SRVhttpRequest r;
    SRVhttpError error;
    int result = SRVresultWait;
    for (std::size_t at = 0; at < length && result == SRVresultWait; at += piece) {
        std::size_t n = std::min(piece, length - at);
        std::memcpy(buffer.data() + received, bytes + at, n);
        received += n;
        result = SRVhttpParse(r, buffer.data(), received, limits, error);
        FUZZcheck(received <= length);
    }
    FUZZcheck(result == 0 || result == SRVresultWait || result == -1);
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
        return 0;
    }
    FUZZcheck(a.payloadLength > 0 || a.kind == SRVhttpAction::webService);
    if (a.kind == SRVhttpAction::thinClient && a.posted)
        FUZZcheck(a.payload >= buffer.data() && a.payload + a.payloadLength <= buffer.data() + received);
    return 0;
}
