// The web client frame: see frame.h.
#include "server/frame.h"

#include <cstring>

#include "core/byteorder.h"
#include "server/errnums.h"

// Requests, replies and the fault share one unbroken range of numbers, so two comparisons are
// enough. Reader and writer both ask here, which keeps their layouts alike.
bool SRVisWebServiceType(uint16_t type)
{
    return type >= SRVmessWebServicePost && type <= SRVmessRWebServiceGet;
}

SRVframeStatus SRVframeRead(const uint8_t* bytes, size_t n, size_t maxTotal, SRVframeRequest& out)
{
    out = SRVframeRequest{};
    // The magic decides as soon as a byte of it has come: a text protocol differs at once.
    size_t seen = n < 4 + SRVmagicLength ? (n > 4 ? n - 4 : 0) : SRVmagicLength;
    // With n = 6 only two bytes of the magic have come and just those two are compared; with n up
    // to 4 nothing can be judged yet.
    if (seen && std::memcmp(bytes + 4, SRVframeMagic, seen) != 0)
        return SRVframeStatus::notFrame;
    // Length 4, magic 10, version 2, type 2, address 4 and one byte of name length or style make
    // 23, so the fixed offsets up to bytes[22] can be read from here on.
    if (n < SRVrequestMinimum)
        return SRVframeStatus::needMore;
    if (BYTEgetShortBE(bytes + 14) != SRVframeVersion)
        return SRVframeStatus::badVersion;
    uint32_t total = BYTEgetLongBE(bytes);
    if (total < SRVrequestMinimum)
        return SRVframeStatus::malformed;
    if (total > maxTotal)
        return SRVframeStatus::tooLarge;
    uint16_t type = BYTEgetShortBE(bytes + 16);
    // The lengths inside the header are checked as soon as they are there, not once all came.
    size_t start;
    if (SRVisWebServiceType(type)) {
        // The path length sits at offset 23, one byte past the common minimum.
        if (n < 24)
            return SRVframeStatus::needMore;
        start = 24 + size_t(bytes[23]);
    } else {
        start = SRVrequestMinimum + size_t(bytes[22]);
    }
    // A start equal to the total is an empty payload. With a name of 5 bytes the payload starts at
    // 28: a total of 27 is malformed, 28 carries nothing, 30 carries two bytes.
    if (start > total)
        return SRVframeStatus::malformed;
    if (n < total)
        return SRVframeStatus::needMore;
    // The fields are filled only now, so every other status leaves out in its reset state. Path
    // and payload point into bytes and last only as long as that buffer. Input past the total is
    // not looked at; totalLength tells the caller where it begins.
    out.totalLength = total;
    out.type = type;
    out.clientAddress = BYTEgetLongBE(bytes + 18);
    if (SRVisWebServiceType(type)) {
        out.style = bytes[22];
        out.pathLength = bytes[23];
        out.path = out.pathLength ? bytes + 24 : nullptr;
    }
    out.payloadLength = total - start;
    out.payload = out.payloadLength ? bytes + start : nullptr;
    return SRVframeStatus::complete;
}

namespace {

void putShort(std::string& out, uint16_t v)
{
    unsigned char b[2];
    BYTEputShortBE(v, b);
    out.append(reinterpret_cast<const char*>(b), 2);
}

void putLong(std::string& out, uint32_t v)
{
    unsigned char b[4];
    BYTEputLongBE(v, b);
    out.append(reinterpret_cast<const char*>(b), 4);
}

}  // namespace

void SRVframeWriteReply(std::string& out, uint16_t type, const void* payload, size_t length)
{
    out.reserve(out.size() + SRVreplyHeader + length);
    putLong(out, uint32_t(length + SRVreplyHeader));
    out.append(SRVframeMagic, SRVmagicLength);
    putShort(out, SRVframeVersion);
    putShort(out, type);
    if (length)
        out.append(static_cast<const char*>(payload), length);
}

void SRVframeWriteRequest(std::string& out, uint16_t type, uint32_t clientAddress, const std::string& nameOrPath,
                          const void* payload, size_t length, uint8_t style)
{
    // The length travels in one byte, so a longer name is cut: 300 bytes become 255. The header
    // size below uses the cut length, which keeps the total right.
    size_t name = nameOrPath.size() > 255 ? 255 : nameOrPath.size();
    bool service = SRVisWebServiceType(type);
    size_t header = (service ? 24 : SRVrequestMinimum) + name;
    putLong(out, uint32_t(header + length));
    out.append(SRVframeMagic, SRVmagicLength);
    putShort(out, SRVframeVersion);
    putShort(out, type);
    putLong(out, clientAddress);
    if (service)
        out.push_back(char(style));
    out.push_back(char(name));
    out.append(nameOrPath, 0, name);
    if (length)
        out.append(static_cast<const char*>(payload), length);
}

std::string SRVmessName(int type)
{
    static const char* const names[] = {
        nullptr,
        "eKLPWmessConnect",
        "eKLPWmessRConnect",
        "eKLPWmessDisconnect",
        "eKLPWmessRDisconnect",
        "eKLPWmessEvent",
        "eKLPWmessREvent",
        "eKLPWmessHTML",
        "eKLPWmessRHTML",
        "eKLPWmessReConnect",
        "eKLPWmessRReConnect",
        "eKLPWmessMethod",
        "eKLPWmessRMethod",
        "eKLPWmessMethodError",
        "eKLPWmessRMethodError",
        "eKLPWmessRequestLoadStats",
        "eKLPWmessRRequestLoadStats",
        "eKLPWmessDownloadControl",
        "eKLPWmessRDownloadControl",
        "eKLPWmessOpenAnotherForm",
        "eKLPWmessROpenAnotherForm",
        "eKLPWmessOpenSubform",
        "eKLPWmessROpenSubform",
        "eKLPWmessCloseSubform",
        "eKLPWmessRCloseSubform",
        "eKLPWmessDebug",
        "eKLPWmessRDebug",
        "eKLPWmessWebServicePost",
        "eKLPWmessRWebServicePost",
        "eKLPWmessRWebServicePostFault",
        "eKLPWmessWebServiceGet",
        "eKLPWmessRWebServiceGet",
    };
    // The type is the index, so the names must stay in the order of the numbers. Entry 0 is null
    // and must not reach the string constructor, hence the lower bound of 1.
    if (type >= 1 && type < int(sizeof names / sizeof names[0]))
        return names[type];
    if (type == SRVmessError)
        return "eKLPWmessError";
    return std::to_string(type);
}
