// The browser plug-in's side of the web client frame: its reply reader on bytes from the network
// (direct, or as a tunnel stream of base64), checked against the server's own reader and writer.
//
// Input: one byte choosing the path, then
//   0: the bytes of a reply as they arrive on the direct connection;
//   1: the body of a tunnel reply stream (base64 text), written in two pieces;
//   2: a request: 2 bytes message type, 1 byte name length n, n bytes of name, the payload.
#include <string>
#include <vector>

#include "core/byteorder.h"
#include "fuzz/harness.h"
#include "plugin/transport.h"
#include "server/frame.h"

namespace {

// Whatever the reader delivers lies inside the bytes it read, and a frame it accepts reads the
// same as the server would write it.
void checkDelivered(tCommsLink& link)
{
    tReplyRecord r;
    FUZZcheck(PLGtakeReply(link, r));
    const auto* begin = link.replyBuffer.data();
    const auto* end = begin + link.replyBuffer.size();
    if (r.type == PLGmessError && r.length < 0) {
        FUZZcheck(std::size_t(-r.length) == link.replyBuffer.size());
        return;
    }
    if (link.error != eCommsNone) {
        FUZZcheck(r.type == PLGmessError && r.data == link.errorCopy.data());
        return;
    }
    const auto* data = static_cast<const unsigned char*>(r.data);
    FUZZcheck(r.length >= 0);
    if (r.length)
        FUZZcheck(data >= begin && data + r.length == end);
    // A connect reply may start with a text (0xCC, its length, the text) that the reader takes off.
    bool hadText = r.type == PLGmessRConnect && link.replyBuffer.size() >= 20 && begin[18] == 0xCC;
    if (!hadText) {
        std::string again;
        SRVframeWriteReply(again, r.type, data, std::size_t(r.length));
        FUZZcheck(again.size() == link.replyBuffer.size() &&
                  again.compare(0, again.size(), reinterpret_cast<const char*>(begin), again.size()) == 0);
    }
}

void request(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return;
    std::uint16_t type = BYTEgetShortBE(data);
    std::size_t n = data[2];
    if (size < 3 + n || SRVisWebServiceType(type))
        return;
    std::string name(reinterpret_cast<const char*>(data + 3), n);
    std::vector<unsigned char> frame;
    PLGbuildFrame(frame, type, false, name, data + 3 + n, std::int32_t(size - 3 - n));
    SRVframeRequest f;
    FUZZcheck(SRVframeRead(frame.data(), frame.size(), frame.size(), f) == SRVframeStatus::complete);
    FUZZcheck(f.type == type && f.totalLength == frame.size() && f.payloadLength == size - 3 - n);
    FUZZcheck(frame[22] == n && std::string(reinterpret_cast<const char*>(frame.data() + 23), n) == name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    if (size < 1 || size > (1u << 20))
        return 0;
    const std::uint8_t mode = data[0] % 3;
    ++data, --size;
    if (mode == 2) {
        request(data, size);
        return 0;
    }
    tCommsLink link;
    if (mode == 0) {
        link.replyBuffer.assign(data, data + size);
        PLGcheckReply(link, false);
        checkDelivered(link);
        return 0;
    }
    PLGstreamNew(link.tunnel, "zarvo/uuresponse");
    std::size_t half = size / 2;
    if (PLGstreamWrite(link.tunnel, 0, std::int32_t(half), data) < 0 ||
        PLGstreamWrite(link.tunnel, std::int32_t(half), std::int32_t(size - half), data + half) < 0)
        return 0;
    PLGstreamNotify(link.tunnel, 0);
    checkDelivered(link);
    return 0;
}
