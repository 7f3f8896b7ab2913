// The HTTP reader and the responses: whole requests, requests that arrive byte by byte, bounds,
// and what the server answers for each kind of request.
#include <gtest/gtest.h>

#include "server/errnums.h"
#include "server/http.h"
#include "server/tests/support.h"

namespace {

struct Parsed {
    int result = 0;
    SRVhttpRequest request;
    SRVhttpFailure error;
    std::string buffer;  // the bytes as the reader left them
};

// Feeds the bytes in pieces of the given size, as arrivals.
Parsed parse(const std::string& bytes, size_t piece = 0, SRVhttpLimits limits = {})
{
    Parsed p;
    std::vector<uint8_t> buffer(bytes.size() + 1);
    size_t received = 0;
    if (piece == 0)
        piece = bytes.size();
    p.result = SRVresultWait;
    for (size_t at = 0; at < bytes.size() && p.result == SRVresultWait; at += piece) {
        size_t n = std::min(piece, bytes.size() - at);
        std::memcpy(buffer.data() + received, bytes.data() + at, n);
        received += n;
        p.result = HTTPparseHeader(p.request, buffer.data(), received, limits, p.error);
    }
    p.buffer.assign(reinterpret_cast<const char*>(buffer.data()), received);
    return p;
}

std::string body(const Parsed& p) { return p.buffer.substr(p.request.headerLength, p.request.bodyLength); }

SRVhttpAction decide(const Parsed& p)
{
    SRVhttpAction a;
    SRVhttpDecide(p.request, reinterpret_cast<const uint8_t*>(p.buffer.data()), a);
    return a;
}

}  // namespace

TEST(ServerHttp, GetOfUltraQueuesItsQueryWholeOrBytewise)
{
    for (size_t piece : {size_t(0), size_t(1), size_t(7)}) {
        Parsed p = parse("GET /ultra?a=1 HTTP/1.1\r\nHost: x\r\n\r\n", piece);
        ASSERT_EQ(p.result, 0) << piece;
        SRVhttpAction a = decide(p);
        ASSERT_EQ(a.kind, SRVhttpAction::thinClient);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.payload), a.payloadLength), "a=1");
        EXPECT_FALSE(a.posted);
    }
}

TEST(ServerHttp, ChunkedBodyIsJoinedInPlaceWhateverThePieces)
{
    std::string request =
        "POST /ultra HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Transfer-Encoding: chunked\r\n\r\n4\r\na=12\r\n6;ext=1\r\n&b=xyz\r\n0\r\nTrailer: t\r\n\r\n";
    for (size_t piece : {size_t(0), size_t(1), size_t(3), size_t(10)}) {
        Parsed p = parse(request, piece);
        ASSERT_EQ(p.result, 0) << piece;
        EXPECT_EQ(body(p), "a=12&b=xyz") << piece;
        SRVhttpAction a = decide(p);
        ASSERT_EQ(a.kind, SRVhttpAction::thinClient);
        EXPECT_TRUE(a.posted);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.payload), a.payloadLength), "a=12&b=xyz");
    }
}

TEST(ServerHttp, BodyByContentLengthIgnoresWhatFollows)
{
    Parsed p = parse("POST /ultra HTTP/1.0\r\nContent-Type:  APPLICATION/X-WWW-FORM-URLENCODED \r\n"
                     "Content-Length: 3\r\n\r\nx=1EXTRA");
    ASSERT_EQ(p.result, 0);
    EXPECT_EQ(body(p), "x=1");
    EXPECT_EQ(decide(p).kind, SRVhttpAction::thinClient);
    EXPECT_EQ(parse("POST /ultra HTTP/1.0\r\nContent-Length: 10\r\n\r\nabc").result, SRVresultWait);
}

// Requests the reader refuses at once, before any more bytes come.
TEST(ServerHttp, ReaderRefusals)
{
    SRVhttpLimits small;
    small.headerBytes = 64;
    small.bodyBytes = 100;
    struct Case {
        const char* what;
        std::string bytes;
        int status, text;
    } cases[] = {
        // (Bytes after the header of a request without a length: when they come with it; once the
        // header has come alone the request is whole, and later bytes are not read.)
        {"body without a length", "POST /x HTTP/1.1\r\n\r\nabc", 411, SRVtextLengthRequired},
        {"header line without a colon", "GET / HTTP/1.1\r\nnot a header\r\n\r\n", 400, SRVtextBadHeaderLine},
        {"length that is not a number", "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", 400, SRVtextBadHeaderLine},
        {"two different lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400,
         SRVtextBadHeaderLine},
        {"length above the cap", "POST / HTTP/1.1\r\nContent-Length: 101\r\n\r\n", 413, SRVtextBodyTooLarge},
        {"length beyond 64 bits", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 413,
         SRVtextBodyTooLarge},
        {"header above the cap, no line end yet", "GET /" + std::string(80, 'a'), 400, SRVtextHeaderTooLarge},
        {"chunk above the cap", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n65\r\n", 413,
         SRVtextBodyTooLarge},
        {"chunks summing above the cap",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n32\r\n" + std::string(50, 'a') + "\r\n33\r\n", 413,
         SRVtextBodyTooLarge},
        {"chunk size that is not hexadecimal", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400,
         SRVtextBadChunk},
        {"chunk without its line end", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n", 400,
         SRVtextBadChunk},
    };
    for (const auto& c : cases) {
        for (size_t piece : {size_t(0), size_t(1)}) {
            if (piece == 1 && c.status == 411)
                continue;
            Parsed p = parse(c.bytes, piece, small);
            EXPECT_EQ(p.result, -1) << c.what << " piece " << piece;
            EXPECT_EQ(p.error.status, c.status) << c.what;
            EXPECT_EQ(p.error.text, c.text) << c.what;
        }
    }
}

// What the server answers for a complete request it does not queue.
TEST(ServerHttp, DecisionsForRequestsNotServed)
{
    struct Case {
        const char* what;
        std::string bytes;
        int status, text;
        std::string detail;
    } cases[] = {
        {"PUT", "PUT /ultra?a=1 HTTP/1.1\r\n\r\n", 405, SRVtextMethodNotAllowed, "PUT"},
        {"no version", "GET /ultra?a=1\r\n\r\n", 400, SRVtextNoHttpVersion, ""},
        {"a version too short to be one", "GET /ultra HTTP/\r\n\r\n", 400, SRVtextNoHttpVersion, ""},
        {"no blank", "GET\r\n\r\n", 400, SRVtextNoBlank, ""},
        {"content type with a charset",
         "POST /ultra HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded; charset=utf-8\r\n"
         "Content-Length: 1\r\n\r\na",
         501, SRVtextContentType, "application/x-www-form-urlencoded; charset=utf-8"},
        {"POST without a content type", "POST /ultra HTTP/1.1\r\nContent-Length: 1\r\n\r\na", 501, SRVtextContentType,
         ""},
        {"GET without a query", "GET /ultra HTTP/1.1\r\n\r\n", 500, SRVtextEmptyPayload, ""},
        {"another path without SOAPAction", "GET /index.html HTTP/1.1\r\n\r\n", 404, SRVtextNoSoapAction, ""},
    };
    for (const auto& c : cases) {
        Parsed p = parse(c.bytes);
        ASSERT_EQ(p.result, 0) << c.what;
        SRVhttpAction a = decide(p);
        EXPECT_EQ(a.kind, SRVhttpAction::errorPage) << c.what;
        EXPECT_EQ(a.error.status, c.status) << c.what;
        EXPECT_EQ(a.error.text, c.text) << c.what;
        EXPECT_EQ(a.error.detail, c.detail) << c.what;
    }
}

TEST(ServerHttp, RequestLineAndUrlDecoding)
{
    std::string method, version, path, query;
    EXPECT_EQ(HTTPparseRequestLine("GET /a%2Fb+c%zz%4 HTTP/1.1", method, version, path, query), 0);
    EXPECT_EQ(method, "GET");
    EXPECT_EQ(version, "1.1");
    EXPECT_EQ(path, "/a/b c%zz%4");
    EXPECT_EQ(HTTPparseRequestLine("GET /x y?q=%41 http/1.0", method, version, path, query), 0);
    EXPECT_EQ(path, "/x y");
    EXPECT_EQ(query, "q=%41");
    EXPECT_EQ(HTTPparseRequestLine("GET", method, version, path, query), SRVerrRequestLine);
    EXPECT_EQ(HTTPparseRequestLine("GET /x HTTX/1.1", method, version, path, query), SRVerrNoVersion);
    EXPECT_EQ(HTTPurlDecode("%41%4a%4A+", 10, false), "AJJ+");
}

TEST(ServerHttp, ErrorPageEscapesWhatTheClientSent)
{
    SRVhttpFailure e{405, SRVtextMethodNotAllowed, "<script>X\r\nSet-Cookie: a=b"};
    std::string page = SRVhttpErrorResponse(e.status, SRVhttpErrorMessage(e));
    size_t headerEnd = page.find("\r\n\r\n");
    ASSERT_NE(headerEnd, std::string::npos);
    EXPECT_EQ(page.substr(0, headerEnd).find("\r\nSet-Cookie"), std::string::npos);
    EXPECT_EQ(page.find("<script>", headerEnd), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;", headerEnd), std::string::npos);
    EXPECT_NE(page.find("Allow: GET,POST\r\n"), std::string::npos);
    EXPECT_EQ(page.rfind("HTTP/1.1 405 ", 0), 0u);
    std::string length = "Content-length: " + std::to_string(page.size() - headerEnd - 4) + "\r\n";
    EXPECT_NE(page.find(length), std::string::npos);
}

// Pages go to the browser in UTF-8, whatever the OS set holds: "\xE9" is e acute and "\x80" the
// euro sign there.
TEST(ServerHttp, PagesGoOutInUtf8AndSaySo)
{
    auto respond = [](const std::string& reply) {
        std::string out;
        SRVhttpFailure e;
        EXPECT_TRUE(SRVultraReply(reinterpret_cast<const uint8_t*>(reply.data()), reply.size(), out, e));
        return out;
    };
    auto headerOf = [](const std::string& out) { return out.substr(0, out.find("\r\n\r\n") + 2); };
    auto bodyOf = [](const std::string& out) { return out.substr(out.find("\r\n\r\n") + 4); };
    // A ready reply: the length the task gave counts characters; the bytes they take now go out.
    std::string ready = respond("Content-type: text/html\r\nContent-length: 12\r\n\r\nCaf\xE9 3,50 \x80");
    EXPECT_NE(headerOf(ready).find("\r\nContent-type: text/html; charset=utf-8\r\n"), std::string::npos);
    EXPECT_NE(headerOf(ready).find("\r\nContent-length: 15\r\n"), std::string::npos);
    EXPECT_EQ(bodyOf(ready), "Caf\xC3\xA9 3,50 \xE2\x82\xAC");
    // A length short of the body counts only the characters it covers; one beyond it keeps the excess.
    std::string cut = respond("Content-type: text/html\nContent-length: 4\n\n\xE9\xE9\xE9\xE9\xE9");
    EXPECT_NE(cut.find("Content-length: 8\r\n"), std::string::npos);
    EXPECT_NE(respond("Content-type: text/html\nContent-length: 9\n\n\xE9xx").find("Content-length: 10\r\n"),
              std::string::npos);
    // A status reply: the page, with its content type.
    std::string status = respond("200 Gr\xFC\xDF Ren\xE9 M\xFCller");
    EXPECT_NE(headerOf(status).find("\r\nContent-Type: text/html; charset=utf-8\r\n"), std::string::npos);
    EXPECT_EQ(bodyOf(status), "200 Gr\xC3\xBC\xC3\x9F Ren\xC3\xA9 M\xC3\xBCller");
    // A URL: the characters beyond ASCII %-escaped as UTF-8, in the header and in the anchor.
    std::string moved = respond("/caf\xE9/men\xFC.htm");
    EXPECT_EQ(moved.rfind("HTTP/1.0 302 Object Moved\r\nLocation: /caf%C3%A9/men%C3%BC.htm\r\n", 0), 0u);
    EXPECT_NE(moved.find("HREF=\"/caf%C3%A9/men%C3%BC.htm\""), std::string::npos);
    // Cut to 80 characters before the escaping, never inside a character.
    std::string longUrl = "/" + std::string(78, 'a') + "\xE9\xE9";
    EXPECT_NE(respond(longUrl).find("Location: /" + std::string(78, 'a') + "%C3%A9\r\n"), std::string::npos);
}

TEST(ServerHttp, ContentTypeOfAUtf8Body)
{
    struct Case {
        const char* given;
        const char* sent;
    } cases[] = {
        {" text/html", "text/html; charset=utf-8"},
        {"text/plain;charset=ISO-8859-1", "text/plain; charset=utf-8"},
        {"TEXT/HTML; Charset=windows-1252; level=1", "TEXT/HTML; level=1; charset=utf-8"},
        {"application/xml; charset=latin1", "application/xml; charset=utf-8"},
        {" application/json", " application/json"},
        {"image/png", "image/png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SRVhttpUtf8ContentType(c.given), c.sent) << c.given;
}

TEST(ServerHttp, ErrorPagesAreUtf8)
{
    // A detail in UTF-8 stays as it is; one that is not is read in the OS set.
    for (const std::string& detail : {std::string("Gr\xC3\xBC\xC3\x9F"), std::string("Gr\xFC\xDF")}) {
        SRVhttpFailure e{405, SRVtextMethodNotAllowed, detail};
        std::string page = SRVhttpErrorResponse(e.status, SRVhttpErrorMessage(e));
        EXPECT_NE(page.find("\r\nContent-Type: text/html; charset=utf-8\r\n"), std::string::npos);
        EXPECT_NE(page.find("<P>The method Gr\xC3\xBC\xC3\x9F is not allowed</P>"), std::string::npos) << detail;
    }
}

TEST(ServerHttp, UltraResponses)
{
    auto respond = [](const std::string& reply, std::string& out, SRVhttpFailure& e) {
        return SRVultraReply(reinterpret_cast<const uint8_t*>(reply.data()), reply.size(), out, e);
    };
    std::string out;
    SRVhttpFailure e;
    // A ready reply gets the status line and the standard headers it lacks.
    ASSERT_TRUE(respond("Content-type: text/html\r\nContent-length: 5\r\nServer: mine\r\n\r\nhello", out, e));
    EXPECT_EQ(out.rfind("HTTP/1.1 200 OK\r\nDate: ", 0), 0u);
    for (const char* h : {"Expires: ", "Connection: close\r\n", "Cache-control: no-cache\r\n"})
        EXPECT_NE(out.find(h), std::string::npos) << h;
    EXPECT_EQ(out.find("Server: "), out.rfind("Server: "));
    EXPECT_EQ(out.substr(out.size() - 5), "hello");
    // A path: redirection, with line ends kept out of Location and the anchor escaped.
    ASSERT_TRUE(respond("next.htm?a=\"<b>\"\r\nX-Evil: 1", out, e));
    EXPECT_EQ(out.rfind("HTTP/1.0 302 Object Moved\r\nLocation: next.htm?a=\"<b>\"X-Evil: 1\r\n", 0), 0u);
    EXPECT_NE(out.find("HREF=\"next.htm?a=&quot;&lt;b&gt;&quot;X-Evil: 1\""), std::string::npos);
    // A status reply.
    ASSERT_TRUE(respond("503 Busy right now", out, e));
    EXPECT_EQ(out.substr(out.size() - 18), "503 Busy right now");
    // Short replies go as what they are: a page, a path.
    ASSERT_TRUE(respond("200 Hi", out, e));
    EXPECT_EQ(out.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_EQ(out.substr(out.size() - 10), "\r\n\r\n200 Hi");
    ASSERT_TRUE(respond("next.htm", out, e));
    EXPECT_EQ(out.rfind("HTTP/1.0 302 Object Moved\r\nLocation: next.htm\r\n", 0), 0u);
    // Replies that cannot go as they are.
    struct Case {
        std::string reply;
        int status, text;
    } cases[] = {
        {"", 500, SRVtextReplyTooShort},
        {"content-type: text/html\r\n\r\nbody", 500, SRVtextReplyNoLength},
        {"content-type: text/html\r\nContent-length: 4", 500, SRVtextReplyBrokenHeader},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(respond(c.reply, out, e)) << c.reply;
        EXPECT_EQ(e.status, c.status);
        EXPECT_EQ(e.text, c.text);
    }
}
