// The web client frame: the reader's answers for whole, partial, foreign and malformed bytes, and
// the reply layout.
#include <gtest/gtest.h>

#include "server/errnums.h"
#include "server/frame.h"

namespace {

// Requests come from the server's own writer, so a test can start from a valid frame and damage
// single bytes of it.
std::string request(uint16_t type, const std::string& name, const std::string& payload, uint32_t address = 0)
{
    std::string out;
    SRVframeWriteRequest(out, type, address, name, payload.data(), payload.size());
    return out;
}

// The request read points into the given bytes instead of holding copies, so the string must
// outlive `out`. The default cap is 1 << 20, or 1 MiB.
SRVframeStatus readAll(const std::string& bytes, SRVframeRequest& out, size_t cap = 1 << 20)
{
    return SRVframeRead(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), cap, out);
}

// Overwrites four bytes in place, highest first: 22 at offset 0 becomes 00 00 00 16. The string
// must already reach at + 4.
void putLong(std::string& s, size_t at, uint32_t v)
{
    s[at] = char(v >> 24);
    s[at + 1] = char(v >> 16);
    s[at + 2] = char(v >> 8);
    s[at + 3] = char(v);
}

}  // namespace

TEST(ServerFrame, ReplyLayoutIsBigEndianWithLengthIncludingHeader)
{
    std::string empty;
    SRVframeWriteReply(empty, SRVmessRDisconnect, nullptr, 0);
    // Four bytes of length, ten of magic, two of version and two of type make 18, which is the
    // 0x12 expected in the length field.
    ASSERT_EQ(empty.size(), 18u);
    EXPECT_EQ(empty.substr(0, 4), std::string("\0\0\0\x12", 4));
    EXPECT_EQ(empty.substr(4, 10), "ZARVO_KLPW");
    // Version 1, then type 4, two bytes each.
    EXPECT_EQ(empty.substr(14, 4), std::string("\0\1\0\4", 4));

    std::string stats;
    SRVframeWriteReply(stats, SRVmessRRequestLoadStats, "0123456789abcdef", 16);
    EXPECT_EQ(stats.size(), 34u);
    EXPECT_EQ(uint8_t(stats[3]), 34);
    EXPECT_EQ(stats.substr(18), "0123456789abcdef");
}

TEST(ServerFrame, PayloadStartsAfterTheSkippedNameOrTheServicePath)
{
    // A request has 23 bytes before its name: the 18 shared with replies, four for the address and
    // one for the name's length. A ten-letter name thus puts the payload at 33. Web service
    // requests here have an empty name, then a length byte and the path: 23 + 1 + 8 = 32, and 23 +
    // 1 + 13 = 37.
    struct Case {
        uint16_t type;
        std::string nameOrPath;
        size_t payloadAt;
    } cases[] = {
        {SRVmessEvent, "", 23},
        {SRVmessEvent, "0123456789", 33},
        {SRVmessWebServicePost, "/lib/svc", 32},
        {SRVmessWebServiceGet, "/lib/svc.WSDL", 37},
    };
    for (const auto& c : cases) {
        std::string bytes = request(c.type, c.nameOrPath, "PAYLOAD", 0x0100007F);
        SRVframeRequest f;
        ASSERT_EQ(readAll(bytes, f), SRVframeStatus::complete) << c.type;
        EXPECT_EQ(f.type, c.type);
        // Comparing addresses, not contents, shows that the payload is a view into the received
        // buffer.
        EXPECT_EQ(f.payload, reinterpret_cast<const uint8_t*>(bytes.data()) + c.payloadAt) << c.nameOrPath;
        EXPECT_EQ(f.payloadLength, 7u);
        EXPECT_EQ(f.clientAddress, 0x0100007Fu);
        if (SRVisWebServiceType(c.type)) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.path), f.pathLength), c.nameOrPath);
        }
    }
}

TEST(ServerFrame, SmallestRequestHasNoPayloadAndEveryShorterPrefixWaits)
{
    std::string bytes = request(SRVmessRequestLoadStats, "", "");
    ASSERT_EQ(bytes.size(), 23u);
    SRVframeRequest f;
    EXPECT_EQ(readAll(bytes, f), SRVframeStatus::complete);
    EXPECT_EQ(f.payload, nullptr);
    EXPECT_EQ(f.payloadLength, 0u);
    std::string longer = request(SRVmessEvent, "abc", std::string(100, 'x'));
    // The whole frame is 23 + 3 + 100 = 126 bytes, so each length from 0 to 125 must ask for more,
    // even where header and name are complete.
    for (size_t n = 0; n < longer.size(); ++n)
        EXPECT_EQ(SRVframeRead(reinterpret_cast<const uint8_t*>(longer.data()), n, 1 << 20, f),
                  SRVframeStatus::needMore)
            << n;
}

TEST(ServerFrame, ForeignBadVersionMalformedAndOversizedFrames)
{
    std::string good = request(SRVmessEvent, "nm", "data");
    std::string version2 = good;
    version2[15] = 2;
    std::string totalBelowMinimum = good;
    // One less than the 23 bytes of the smallest request.
    putLong(totalBelowMinimum, 0, 22);
    std::string nameBeyondTotal = good;
    // Offset 22 holds the name's length. The frame totals 23 + 2 + 4 = 29 bytes, so a name of 200
    // would run past it.
    nameBeyondTotal[22] = char(200);
    std::string pathBeyondTotal = request(SRVmessWebServicePost, "/a/b", "");
    // With an empty name, the path's length byte follows directly at offset 23.
    pathBeyondTotal[23] = char(255);
    std::string huge = good;
    putLong(huge, 0, 0xFFFFFFF0u);

    struct Case {
        const char* what;
        std::string bytes;
        SRVframeStatus status;
    } cases[] = {
        {"an HTTP request line", "GET /ultra?a=1 HTTP/1.1\r\n\r\n", SRVframeStatus::notFrame},
        {"the first differing byte decides", std::string("\0\0\0\x20ZX", 6), SRVframeStatus::notFrame},
        {"a magic prefix still waits", std::string("\0\0\0\x20ZARVO", 9), SRVframeStatus::needMore},
        {"version 2", version2, SRVframeStatus::badVersion},
        {"total below the header", totalBelowMinimum, SRVframeStatus::malformed},
        {"name past the total", nameBeyondTotal, SRVframeStatus::malformed},
        {"service path past the total", pathBeyondTotal, SRVframeStatus::malformed},
        {"total above the cap, refused before it arrives", huge.substr(0, 30), SRVframeStatus::tooLarge},
    };
    for (const auto& c : cases) {
        SRVframeRequest f;
        EXPECT_EQ(readAll(c.bytes, f), c.status) << c.what;
    }
}

TEST(ServerFrame, MessageNames)
{
    EXPECT_EQ(SRVmessName(1), "eKLPWmessConnect");
    EXPECT_EQ(SRVmessName(16), "eKLPWmessRRequestLoadStats");
    EXPECT_EQ(SRVmessName(31), "eKLPWmessRWebServiceGet");
    EXPECT_EQ(SRVmessName(99), "eKLPWmessError");
    // Numbers without a name come back as their decimal digits, whereas 99 above has a name
    // although it lies beyond 40.
    EXPECT_EQ(SRVmessName(0), "0");
    EXPECT_EQ(SRVmessName(40), "40");
}
