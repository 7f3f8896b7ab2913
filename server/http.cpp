// HTTP on the server port: see http.h.
#include "server/http.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/strings.h"
#include "core/texts.h"
#include "core/unicode.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "server/errnums.h"

namespace {

// A chunk size line longer than this is not one.
constexpr size_t maxChunkLine = 1024;
// Joined chunks leave their size lines behind as a gap in the buffer; the raw rest moves down
// once the gap is this large, so that the buffer stays near the body's size.
constexpr size_t compactGap = 64 * 1024;

// Records why a request is refused and gives -1, so that a caller can return the refusal in one
// statement. The detail later takes the place of the "$" in the text, see SRVhttpErrorMessage.
int fail(SRVhttpFailure& error, int status, int text, std::string detail = {})
{
    error.status = status;
    error.text = text;
    error.detail = std::move(detail);
    return -1;
}

// Only ASCII letters change, whatever the locale, so header names compare the same on every
// system.
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool equalsNoCase(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

// The bytes need no closing zero: the length is tested before any of them is read.
bool startsNoCase(const uint8_t* bytes, size_t length, const char* prefix)
{
    size_t n = std::strlen(prefix);
    if (length < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (upper(char(bytes[i])) != upper(prefix[i]))
            return false;
    return true;
}

// Only blanks and tabs are removed; a text of nothing else comes back empty.
std::string trimmed(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t'))
        --b;
    return s.substr(a, b - a);
}

// The -1 for other characters lets callers test and convert with the same function, since a digit
// is 0 to 15.
int hexValue(uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

const uint8_t* findByte(const uint8_t* from, const uint8_t* end, uint8_t b)
{
    // An empty range gives null without a search; this happens when the last line taken ended
    // exactly where the received bytes end.
    return from < end ? static_cast<const uint8_t*>(std::memchr(from, b, size_t(end - from))) : nullptr;
}

// A Content-Length value: digits between blanks; false for anything else.
bool parseLength(const std::string& value, uint64_t& out)
{
    std::string v = trimmed(value);
    if (v.empty())
        return false;
    uint64_t n = 0;
    for (char c : v) {
        if (c < '0' || c > '9')
            return false;
        // (UINT64_MAX - 9) / 10 is the largest n for which n * 10 + 9 still fits. Once set to
        // UINT64_MAX, n stays there for the remaining digits, so a very long number cannot wrap
        // round to a small one that passes the cap.
        if (n > (UINT64_MAX - 9) / 10)
            n = UINT64_MAX;  // beyond any cap
        else
            n = n * 10 + uint64_t(c - '0');
    }
    out = n;
    return true;
}

// One header line (without its line end): false when it is not "name: value".
bool takeHeaderLine(SRVhttpRequest& r, const std::string& line, const SRVhttpLimits& limits, SRVhttpFailure& error,
                    int& result)
{
    size_t colon = line.find(':');
    if (colon == std::string::npos) {
        result = fail(error, 400, SRVtextBadHeaderLine);
        return false;
    }
    std::string name = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    if (equalsNoCase(name, "CONTENT-LENGTH")) {
        uint64_t n = 0;
        // A repeated Content-Length is accepted only with the same value, as two different ones
        // would leave the end of the body undecided.
        if (!parseLength(value, n) || (r.hasLength && n != r.contentLength)) {
            result = fail(error, 400, SRVtextBadHeaderLine);
            return false;
        }
        // The header alone is enough to refuse, before any of the body is waited for. The cap also
        // bounds the value that HTTPparseHeader later casts to size_t.
        if (n > limits.bodyBytes) {
            result = fail(error, 413, SRVtextBodyTooLarge);
            return false;
        }
        r.hasLength = true;
        r.contentLength = n;
    } else if (equalsNoCase(name, "TRANSFER-ENCODING")) {
        if (HTTPequalsUpper(value, "CHUNKED"))
            r.chunked = true;
    } else if (equalsNoCase(name, "CONTENT-TYPE")) {
        // The value keeps the blanks around it; SRVhttpDecide trims it when comparing or
        // reporting. If the line comes twice, the last one counts.
        r.contentType = value;
        r.hasContentType = true;
    } else if (equalsNoCase(name, "SOAPACTION")) {
        r.soapAction = value;
        r.hasSoapAction = true;
    }
    return true;
}

// The next header line from where the reading stands, its line end removed: true with a line
// (the request line first, then "name: value" lines). False at the empty line that ends the
// header (result 0), while the line has not all come (SRVresultWait), or on a header beyond its
// cap (result and error set).
bool HTTPreadLine(SRVhttpRequest& r, const uint8_t* buffer, size_t received, const SRVhttpLimits& limits,
                  std::string& line, int& result, SRVhttpFailure& error)
{
    const uint8_t* end = buffer + received;
    // r.scanned is the offset of the first line not yet taken. It moves only past a whole line, so
    // an unfinished line is searched again from its start at the next arrival.
    const uint8_t* start = buffer + r.scanned;
    const uint8_t* lf = findByte(start, end, '\n');
    // Without a line feed everything received counts, so a line that never ends is refused once
    // the bytes pass the cap. With one, body bytes behind it do not count. As the offset runs from
    // the start of the buffer, the cap covers the request line and the header lines together.
    size_t lineEnd = lf ? size_t(lf - buffer) + 1 : received;
    if (lineEnd > limits.headerBytes) {
        result = fail(error, 400, SRVtextHeaderTooLarge);
        return false;
    }
    if (!lf) {
        result = SRVresultWait;
        return false;
    }
    size_t length = size_t(lf - start) + 1;
    r.scanned = lineEnd;
    // length includes the line feed: 1 is a bare "\n" and 2 with a "\r" is "\r\n". Either ends the
    // header, and the next byte is the first of the body.
    if (length == 1 || (length == 2 && start[0] == '\r')) {
        r.headerDone = true;
        r.headerLength = lineEnd;
        result = 0;
        return false;
    }
    size_t textLength = length - 1;
    while (textLength > 0 && (start[textLength - 1] == '\r' || start[textLength - 1] == '\n'))
        --textLength;
    line.assign(reinterpret_cast<const char*>(start), textLength);
    return true;
}

// Reads whole header lines from where the last arrival stopped: 0 once the empty line came.
int readHeader(SRVhttpRequest& r, const uint8_t* buffer, size_t received, const SRVhttpLimits& limits,
               SRVhttpFailure& error)
{
    while (!r.headerDone) {
        // Only the request line starts at offset 0, so this holds across arrivals without a flag
        // of its own.
        bool first = r.scanned == 0;
        std::string line;
        int result = 0;
        if (!HTTPreadLine(r, buffer, received, limits, line, result, error))
            return result;
        if (first)
            r.requestLine = std::move(line);
        else if (!takeHeaderLine(r, line, limits, error, result))
            return result;
    }
    return 0;
}

// Joins the chunks that have come: 0 after the last one, SRVresultWait while more must come.
int HTTPdechunk(SRVhttpRequest& r, uint8_t* buffer, size_t& received, const SRVhttpLimits& limits,
                SRVhttpFailure& error)
{
    // chunkRead is 0 only before the first call, since a finished header has at least one byte.
    // From then on headerLength <= chunkWrite <= chunkRead <= received: the joined data ends at
    // chunkWrite and the next size line begins at chunkRead.
    if (r.chunkRead == 0)
        r.chunkRead = r.chunkWrite = r.headerLength;
    for (;;) {
        uint8_t* p = buffer + r.chunkRead;
        uint8_t* end = buffer + received;
        const uint8_t* lf = findByte(p, end, '\n');
        if (!lf) {
            // A size line that has not all come is waited for, but only up to the limit; otherwise
            // a client could fill the buffer without ever sending a size.
            if (size_t(end - p) > maxChunkLine)
                return fail(error, 400, SRVtextBadChunk);
            break;
        }
        if (size_t(lf - p) > maxChunkLine)
            return fail(error, 400, SRVtextBadChunk);
        const uint8_t* q = p;
        while (q < lf && (*q == ' ' || *q == '\t'))
            ++q;
        uint64_t size = 0;
        int digits = 0;
        for (int h; q < lf && (h = hexValue(*q)) >= 0; ++q, ++digits) {
            size = size * 16 + uint64_t(h);
            // Testing after each digit refuses a long row of digits early instead of letting the
            // number grow on. Leading zeros add nothing: "0005" is 5.
            if (size > limits.bodyBytes)
                return fail(error, 413, SRVtextBodyTooLarge);
        }
        // After the digits: blanks, an extension after ";", and the line end.
        while (q < lf && (*q == ' ' || *q == '\t'))
            ++q;
        // "5", "5 " and "5;name=x" are sizes; "5x" and a line without a digit are not.
        if (digits == 0 || (q < lf && *q != ';' && *q != '\r'))
            return fail(error, 400, SRVtextBadChunk);
        size_t joined = r.chunkWrite - r.headerLength;
        // Each chunk passed this test before it was joined, so joined never exceeds bodyBytes and
        // the subtraction cannot wrap.
        if (size > limits.bodyBytes - joined)
            return fail(error, 413, SRVtextBodyTooLarge);
        if (size == 0) {
            // The last chunk: trailers and anything after them are not read.
            received = r.chunkWrite;
            r.bodyLength = joined;
            r.chunkRead = r.chunkWrite;
            return 0;
        }
        size_t data = size_t(lf - buffer) + 1;
        // A chunk is taken whole: its data and at least one byte of its line end must be there.
        // Otherwise chunkRead stays on the size line, which is read again at the next arrival.
        if (data + size + 1 > received)
            break;
        size_t after = data + size;
        size_t next;
        if (buffer[after] == '\n') {
            next = after + 1;
        } else if (buffer[after] == '\r') {
            // The "\n" may still be on its way. Nothing of this chunk has been moved yet, so the
            // loop can stop here and start the chunk over later.
            if (after + 2 > received)
                break;
            if (buffer[after + 1] != '\n')
                return fail(error, 400, SRVtextBadChunk);
            next = after + 2;
        } else {
            return fail(error, 400, SRVtextBadChunk);
        }
        // The data moves down over its size line, and the two areas may overlap, hence memmove.
        // After a header of 100 bytes, "5\r\nhello\r\n" has its data at 103, which goes to 100;
        // chunkWrite becomes 105 and chunkRead 110.
        std::memmove(buffer + r.chunkWrite, buffer + data, size_t(size));
        r.chunkWrite += size_t(size);
        r.chunkRead = next;
    }
    // Closing the gap after every chunk would copy the raw rest each time. received shrinks by the
    // gap, so the next bytes must be appended at its new value.
    if (r.chunkRead - r.chunkWrite >= compactGap) {
        std::memmove(buffer + r.chunkWrite, buffer + r.chunkRead, received - r.chunkRead);
        received -= r.chunkRead - r.chunkWrite;
        r.chunkRead = r.chunkWrite;
    }
    return SRVresultWait;
}

}  // namespace

// Called again after each arrival with the same r until the result is no longer SRVresultWait: 0
// is a complete request, -1 a refused one with error set. Progress is kept as offsets, so the
// buffer may be moved between calls, but its bytes must stay as this function left them. received
// can come back smaller, because joining chunks removes their size lines.
int HTTPparseHeader(SRVhttpRequest& r, uint8_t* buffer, size_t& received, const SRVhttpLimits& limits,
                    SRVhttpFailure& error)
{
    if (r.complete)
        return 0;
    if (int h = readHeader(r, buffer, received, limits, error))
        return h;
    // The chunks measure the body even when a Content-Length was given as well.
    if (r.chunked) {
        int d = HTTPdechunk(r, buffer, received, limits, error);
        if (d != 0)
            return d;
    } else if (r.hasLength) {
        // The header lies within the received bytes, so the difference cannot wrap. Bytes past the
        // declared length stay out of bodyLength.
        if (received - r.headerLength < r.contentLength)
            return SRVresultWait;
        r.bodyLength = size_t(r.contentLength);
    } else if (received != r.headerLength) {
        // With neither a length nor chunks the request ends with its header, and bytes found
        // behind it have no known end.
        return fail(error, 411, SRVtextLengthRequired);
    }
    r.complete = true;
    return 0;
}

int HTTPparseRequestLine(const std::string& line, std::string& method, std::string& version, std::string& path,
                         std::string& query)
{
    method.clear();
    version.clear();
    path.clear();
    query.clear();
    size_t blank = line.find(' ');
    if (blank == std::string::npos)
        return SRVerrRequestLine;
    method = line.substr(0, blank);
    size_t at = blank;
    // The path ends at the first later blank that is followed by "HTTP/", so it may hold blanks
    // itself. In "GET /a b HTTP/1.1" the blank before "b" is passed over, the path is "/a b" and
    // the version "1.1".
    for (;;) {
        size_t next = line.find(' ', at + 1);
        if (next == std::string::npos)
            return SRVerrNoVersion;
        // "HTTP/" and at least one character of version need six places. Any later blank leaves
        // even fewer, so the search can end here.
        if (line.size() - next - 1 < 6)
            return SRVerrNoVersion;
        if (equalsNoCase(line.substr(next + 1, 5), "HTTP/")) {
            version = line.substr(next + 6);
            std::string raw = line.substr(blank + 1, next - blank - 1);
            // The query is split off before decoding, so a "%3F" stays part of the path. The query
            // itself is handed on still encoded.
            size_t question = raw.find('?');
            if (question != std::string::npos) {
                query = raw.substr(question + 1);
                raw.resize(question);
            }
            path = HTTPurlDecode(raw.data(), raw.size(), true);
            return 0;
        }
        at = next;
    }
}

std::string HTTPurlDecode(const char* bytes, size_t length, bool plusAsBlank)
{
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char c = bytes[i];
        if (c == '+' && plusAsBlank) {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < length && hexValue(uint8_t(bytes[i + 1])) >= 0 &&
                   hexValue(uint8_t(bytes[i + 2])) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, an "A". The result is not looked at again, so "%2541"
            // becomes "%41"; a "%" without two hexadecimal digits after it stays as it is.
            out.push_back(char(hexValue(uint8_t(bytes[i + 1])) * 16 + hexValue(uint8_t(bytes[i + 2]))));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool HTTPequalsUpper(const std::string& text, const char* upperText) { return equalsNoCase(trimmed(text), upperText); }

// Sorts a complete request by method and path. A refusal returns with out.error set and kind as it
// was initialised; kind is assigned only after the checks of its branch have passed.
void SRVhttpDecide(const SRVhttpRequest& r, const uint8_t* buffer, SRVhttpAction& out)
{
    out = SRVhttpAction{};
    std::string method, version, path, query;
    int e = HTTPparseRequestLine(r.requestLine, method, version, path, query);
    if (e) {
        int text = e == SRVerrRequestLine ? SRVtextNoBlank : e == SRVerrNoVersion ? SRVtextNoHttpVersion
                                                                                   : SRVtextRequestLineFailed;
        out.error = SRVhttpFailure{e == SRVerrRequestLine || e == SRVerrNoVersion ? 400 : 500, text, {}};
        return;
    }
    // The path is compared decoded and without regard to case, the method exactly: "/ULTRA" is
    // accepted, "get" is not.
    bool thin = equalsNoCase(path, "/ultra");
    out.posted = method == "POST";
    if (method != "POST" && method != "GET") {
        out.error = SRVhttpFailure{405, SRVtextMethodNotAllowed, method};
        return;
    }
    // The payload is not copied: it points into the caller's buffer, which must stay unchanged
    // while out is used.
    const uint8_t* body = r.bodyLength ? buffer + r.headerLength : nullptr;
    if (thin) {
        if (out.posted) {
            if (!HTTPequalsUpper(r.contentType, "APPLICATION/X-WWW-FORM-URLENCODED")) {
                out.error = SRVhttpFailure{501, SRVtextContentType, trimmed(r.contentType)};
                return;
            }
            out.payload = body;
            out.payloadLength = r.bodyLength;
        } else {
            // The query moves into out first, because payload must point at text that outlives
            // this call, and the local string does not.
            out.query = std::move(query);
            out.payload = reinterpret_cast<const uint8_t*>(out.query.data());
            out.payloadLength = out.query.size();
        }
        // A GET without a "?" ends here just as a POST with an empty body does.
        if (out.payloadLength == 0) {
            out.error = SRVhttpFailure{500, SRVtextEmptyPayload, {}};
            return;
        }
        out.kind = SRVhttpAction::thinClient;
        return;
    }
    // A description is fetched without SOAPAction (clients send it with calls only).
    bool description = !out.posted && path.size() > 5 && HTTPequalsUpper(path.substr(path.size() - 5), ".WSDL");
    // A GET of "/a.wsdl" passes without the header line; a POST to the same path does not.
    if (!r.hasSoapAction && !description) {
        out.error = SRVhttpFailure{404, SRVtextNoSoapAction, {}};
        return;
    }
    std::string action = trimmed(r.soapAction);
    // The mark may stand anywhere in the value but must be in capitals. If both are there the
    // first one tested wins, and 0 means neither, as for a description fetched without the header
    // line.
    out.style = action.find("ZARVO=S") != std::string::npos   ? 1
                : action.find("ZARVO=U") != std::string::npos ? 2
                                                              : 0;
    out.kind = SRVhttpAction::webService;
    out.path = std::move(path);
    out.payload = body;
    out.payloadLength = r.bodyLength;
}

// ---- responses

namespace {

std::string loadText(int number)
{
    str255 t;
    RESloadString(number, t);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

std::string httpDate()
{
    // The names come from these tables and not from strftime, whose names follow the locale, while
    // HTTP dates are in English.
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t now = std::time(nullptr);
    std::tm t{};
    gmtime_r(&now, &t);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[t.tm_wday % 7], t.tm_mday,
                  months[t.tm_mon % 12], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

// Text for a page: the characters that mean something in HTML written as entities.
std::string htmlEscaped(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    // One pass over the source, so the "&" of an entity just written is not escaped again.
    for (char c : s) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// Text for a header line: control characters (line ends above all) left out.
std::string headerSafe(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    // A line end left in the text would begin a header line of its own. The cast makes bytes from
    // 0x80 up compare as large instead of negative, so UTF-8 text is kept.
    for (char c : s)
        if (uint8_t(c) >= 0x20 && c != 0x7F)
            out.push_back(c);
    return out;
}

// The product name and its version, as the alternative naming of the application has them; made
// once, on first use.
const std::string& serverName()
{
    // The initialiser runs once even if several threads arrive together, and a later change of the
    // option no longer shows. A null optionFlag counts as not set.
    static const std::string name = [] {
        str255 product;
        INIproductName(product);
        const SHELLlibraries& l = PLATserviceTable().libraries;
        bool alternative = l.optionFlag && l.optionFlag();
        std::string text(reinterpret_cast<const char*>(product.chars()), size_t(product.length()));
        return headerSafe(text + " " + loadText(alternative ? SRVtextVersionAlternative : SRVtextVersion));
    }();
    return name;
}

// Gives an extra header line for the status, not its reason text: a 405 has to name the methods
// that are allowed. Other statuses have none.
const char* statusName(int status) { return status == 405 ? "Allow: GET,POST\r\n" : nullptr; }

// Pages the server sends go out in UTF-8, and say so.
constexpr const char* pageType = "text/html; charset=utf-8";

// Bytes a client sent: kept when they are UTF-8, else read in the OS set.
std::string utf8FromOutside(const std::string& bytes)
{
    // The conversion is run only to learn whether it fails; what it produced is not used.
    CHRconvFromOs check(true, bytes.data(), int32_t(bytes.size()), STRtagInternal);
    return check.error() ? SRVhttpOsToUtf8(bytes) : bytes;
}

}  // namespace

std::string SRVhttpStatusLine(int status, const std::string& text)
{
    return "HTTP/1.1 " + std::to_string(status) + " " + text + "\r\n";
}

std::string SRVhttpContentType(const std::string& type) { return "Content-Type: " + type + "\r\n"; }

std::string SRVhttpContentLength(size_t length) { return "Content-length: " + std::to_string(length) + "\r\n"; }

// which is a set of bits, one per line: 1 Date, 2 Expires, 4 Connection, 8 Server, 16
// Cache-control, so 5 gives Date and Connection. readyResponse clears bits by the same order. The
// empty line that ends the header is left to the caller.
std::string SRVhttpStdHeaders(int which)
{
    std::string out;
    // The clock is read once, so that Date and Expires are equal and the page counts as expired
    // from the start.
    std::string date = (which & 3) ? httpDate() : std::string();
    if (which & 1)
        out += "Date: " + date + "\r\n";
    if (which & 2)
        out += "Expires: " + date + "\r\n";
    if (which & 4)
        out += "Connection: close\r\n";
    if (which & 8)
        out += "Server: " + serverName() + "\r\n";
    if (which & 16)
        out += "Cache-control: no-cache\r\n";
    return out;
}

std::string SRVhttpErrorMessage(const SRVhttpFailure& error)
{
    std::string text = SRVhttpOsToUtf8(loadText(error.text));
    // Only the first "$" is replaced, and a "$" inside the detail is left alone. The result is not
    // escaped yet; SRVhttpErrorResponse does that.
    size_t marker = text.find('$');
    if (marker != std::string::npos)
        text.replace(marker, 1, utf8FromOutside(error.detail));
    return text;
}

// The message goes out twice and each place needs its own treatment: headerSafe for the status
// line, htmlEscaped for the page. It has to be UTF-8 already, as only the title is converted here.
std::string SRVhttpErrorResponse(int status, const std::string& message)
{
    std::string page = "<HTML><HEAD><TITLE>" + htmlEscaped(SRVhttpOsToUtf8(loadText(SRVtextErrorTitle))) +
                       "</TITLE></HEAD><BODY><P>" + htmlEscaped(message) + "</P></BODY></HTML>";
    std::string out = SRVhttpStatusLine(status, headerSafe(message));
    out += SRVhttpStdHeaders(SRVhttpAllStandard);
    out += SRVhttpContentType(pageType);
    if (const char* allow = statusName(status))
        out += allow;
    // The length is taken from the finished page, after escaping, and the second line end closes
    // the header.
    out += SRVhttpContentLength(page.size()) + "\r\n";
    out += page;
    return out;
}

std::string SRVhttpOsToUtf8(const uint8_t* bytes, size_t length)
{
    CHRconvToOs utf8(true, bytes, int32_t(length), STRtagOs);
    return std::string(reinterpret_cast<const char*>(utf8.dataPtr()), size_t(utf8.len()));
}

std::string SRVhttpOsToUtf8(const std::string& text)
{
    return SRVhttpOsToUtf8(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Drops any charset and names UTF-8 at the end: "text/html; charset=x; a=1" becomes "text/html;
// a=1; charset=utf-8".
std::string SRVhttpUtf8ContentType(const std::string& value)
{
    size_t semicolon = value.find(';');
    std::string type = trimmed(value.substr(0, semicolon));
    std::string out = type;
    bool named = false;
    while (semicolon != std::string::npos) {
        size_t next = value.find(';', semicolon + 1);
        std::string parameter =
            trimmed(value.substr(semicolon + 1, next == std::string::npos ? next : next - semicolon - 1));
        // The position moves on before the charset test, so that its continue goes to the next
        // parameter and not to the same one again.
        semicolon = next;
        if (startsNoCase(reinterpret_cast<const uint8_t*>(parameter.data()), parameter.size(), "charset=")) {
            named = true;
            continue;
        }
        if (!parameter.empty())
            out += "; " + parameter;
    }
    // A type such as "image/png" that is not text and named no charset is returned exactly as it
    // came; one that did name a charset gets the new one.
    if (!named && !startsNoCase(reinterpret_cast<const uint8_t*>(type.data()), type.size(), "text/"))
        return value;
    return out + "; charset=utf-8";
}

namespace {

// A reply that brings its own header lines. The standard ones it lacks are added; its text goes
// out in UTF-8, so its content type says so and its length counts the bytes of the characters it
// named.
bool readyResponse(const uint8_t* reply, size_t length, std::string& out, SRVhttpFailure& error)
{
    // Starts with every standard line missing and loses a bit for each one the reply brings, so
    // none is sent twice.
    int missing = SRVhttpAllStandard;
    bool hasLength = false, ended = false;
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < length) {
        const uint8_t* lf = findByte(reply + at, reply + length, '\n');
        if (!lf)
            break;
        size_t end = size_t(lf - reply);
        // Lines may end in "\r\n" or in "\n" alone; the output writes "\r\n" for both.
        size_t textEnd = end > at && reply[end - 1] == '\r' ? end - 1 : end;
        std::string line(reinterpret_cast<const char*>(reply + at), textEnd - at);
        at = end + 1;
        if (line.empty()) {
            ended = true;
            break;
        }
        std::string name = line.substr(0, line.find(':'));
        static const char* const names[] = {"DATE", "EXPIRES", "CONNECTION", "SERVER", "CACHE-CONTROL"};
        // Bit i belongs to names[i], so this table must keep the order of the bits in
        // SRVhttpStdHeaders.
        for (int i = 0; i < 5; ++i)
            if (HTTPequalsUpper(name, names[i]))
                missing &= ~(1 << i);
        if (HTTPequalsUpper(name, "CONTENT-LENGTH"))
            hasLength = true;
        lines.push_back(std::move(line));
    }
    // The lines ran out before an empty one, so there is no telling where the body would start.
    if (!ended) {
        error = SRVhttpFailure{500, SRVtextReplyBrokenHeader, {}};
        return false;
    }
    if (!hasLength) {
        error = SRVhttpFailure{500, SRVtextReplyNoLength, {}};
        return false;
    }
    const uint8_t* body = reply + at;
    size_t bodyLength = length - at;
    out = SRVhttpStatusLine(200, "OK") + SRVhttpStdHeaders(missing);
    for (const std::string& line : lines) {
        size_t colon = line.find(':');
        std::string name = line.substr(0, colon);
        std::string value = colon == std::string::npos ? std::string() : line.substr(colon + 1);
        uint64_t declared = 0;
        if (HTTPequalsUpper(name, "CONTENT-TYPE")) {
            out += name + ": " + SRVhttpUtf8ContentType(SRVhttpOsToUtf8(value));
        } else if (HTTPequalsUpper(name, "CONTENT-LENGTH") && parseLength(value, declared)) {
            // The length the task gave counts its characters, one byte each before the conversion.
            size_t counted = size_t(std::min<uint64_t>(declared, bodyLength));
            // If the OS set holds an accented letter in one byte, a body of 4 such bytes with one
            // accented letter and a declared 4 is sent as 5. A declared length beyond the body
            // keeps its excess: 6 for the same body gives 5 + 2 = 7.
            uint64_t bytes = SRVhttpOsToUtf8(body, counted).size() + (declared - counted);
            out += name + ": " + std::to_string(bytes);
        } else {
            // A length that is not a number also comes here and passes through as text.
            out += SRVhttpOsToUtf8(line);
        }
        out += "\r\n";
    }
    out += "\r\n";
    out += SRVhttpOsToUtf8(body, bodyLength);
    return true;
}

// A URL for a header: its bytes beyond ASCII written as "%" and two hexadecimal digits.
std::string asciiUrl(const std::string& url)
{
    static const char* const digits = "0123456789ABCDEF";
    std::string out;
    for (char c : url) {
        uint8_t b = uint8_t(c);
        // ASCII passes unchanged, "%" included, so a URL that is already escaped is not escaped
        // twice. The byte 0xC3 becomes "%C3".
        if (b < 0x80) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(digits[b >> 4]);
            out.push_back(digits[b & 15]);
        }
    }
    return out;
}

}  // namespace

// The start of the reply decides its form: "content-type:" brings its own header, three digits and
// a blank make a page, and anything else is a place to redirect to.
bool SRVultraReply(const uint8_t* reply, size_t length, std::string& out, SRVhttpFailure& error)
{
    out.clear();
    // A short reply is still a page ("200 Hi") or a path ("next.htm"): only no reply at all is
    // refused.
    if (length == 0) {
        error = SRVhttpFailure{500, SRVtextReplyTooShort, {}};
        return false;
    }
    if (startsNoCase(reply, length, "content-type:"))
        return readyResponse(reply, length, out, error);
    auto digit = [](uint8_t c) { return c >= '0' && c <= '9'; };
    // Something must follow the blank: "200 " alone is taken as a path. The digits only mark the
    // form and do not set the status, which is 200 in any case.
    if (length > 4 && digit(reply[0]) && digit(reply[1]) && digit(reply[2]) && reply[3] == ' ') {
        // The text is the page: the client is told its character set.
        out = SRVhttpStatusLine(200, "OK") + SRVhttpStdHeaders(SRVhttpAllStandard) + SRVhttpContentType(pageType) +
              "\r\n";
        // The whole reply is the page, its digits included. No length line is written, so the page
        // ends where the connection does.
        out += SRVhttpOsToUtf8(reply, length);
        return true;
    }
    // The URL is cut to 80 characters, one byte each in the OS set.
    std::string url(reinterpret_cast<const char*>(reply), length > 80 ? 80 : length);
    // The order matters: the cut counts OS characters, control characters go before the
    // conversion, and escaping comes last, so the location is pure ASCII and may be longer than
    // 80.
    std::string location = asciiUrl(SRVhttpOsToUtf8(headerSafe(url)));
    // The location is escaped once more for the page, as a quote in it would otherwise end the
    // HREF value.
    std::string body =
        "<head><title>Document moved</title></head>\r\n<body><h1>Object Moved</h1>This document may be found "
        "<a HREF=\"" +
        htmlEscaped(location) + "\">here</a></body>";
    // This answer carries its own few header lines and none of the standard ones. The body is
    // ASCII, so its size needs no conversion.
    out = "HTTP/1.0 302 Object Moved\r\nLocation: " + location + "\r\nContent-Type: text/html\r\nContent-length: " +
          std::to_string(body.size()) + "\r\n\r\n" + body;
    return true;
}
