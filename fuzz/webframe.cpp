// Web client frames from outside: the reader's verdict on the bytes and on every shorter prefix,
// and the lengths it hands on.
//
// Input: the bytes as they arrive on a connection.
#include <string>

#include "fuzz/harness.h"
#include "server/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    constexpr std::size_t cap = 1 << 16;
    SRVframeRequest f;
    SRVframeStatus status = SRVframeRead(data, size, cap, f);
    if (status != SRVframeStatus::complete)
        return 0;
    // A whole frame lies inside the bytes, within the cap, and its payload ends where it ends.
    FUZZcheck(f.totalLength >= SRVrequestMinimum && f.totalLength <= size && f.totalLength <= cap);
    FUZZcheck(f.payloadLength <= f.totalLength);
    if (f.payload)
        FUZZcheck(f.payload >= data && f.payload + f.payloadLength == data + f.totalLength);
    else
        FUZZcheck(f.payloadLength == 0);
    if (f.path)
        FUZZcheck(f.path >= data + 24 && f.path + f.pathLength <= data + f.totalLength);
    // Every shorter prefix of the frame waits for more.
    SRVframeRequest g;
    FUZZcheck(SRVframeRead(data, f.totalLength - 1, cap, g) == SRVframeStatus::needMore);
    // What a client would write for the same request reads back the same.
    std::string again;
    bool service = SRVisWebServiceType(f.type);
    std::string name = service ? std::string(reinterpret_cast<const char*>(data + 24), f.pathLength)
                               : std::string(reinterpret_cast<const char*>(data + SRVrequestMinimum), data[22]);
    SRVframeWriteRequest(again, f.type, f.clientAddress, name, f.payload, f.payloadLength, f.style);
    FUZZcheck(again.size() == f.totalLength && again.compare(0, again.size(), reinterpret_cast<const char*>(data),
                                                              f.totalLength) == 0);
    return 0;
}
