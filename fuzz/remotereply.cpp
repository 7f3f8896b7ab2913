// Replies of a remote data file server: the header, the announced lengths against the bounds of
// the request, the data (into the caller's buffer or the client's own area), an error's message
// and the list of the server's files.
//
// Input: one byte, the request (0 a read, 1 the file list, anything else another request); one
// byte, the read's length in units of 16 bytes; then the bytes the server sends, which end as if
// the server closed the connection.
#include <algorithm>
#include <vector>

#include "datafile/remote.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    if (size < 2)
        return 0;
    int request = data[0];
    uint32_t readLength = uint32_t(data[1]) * 16;
    const std::uint8_t* stream = data + 2;
    std::size_t left = size - 2;
    RDFreceiver receive = [&](uint8_t* bytes, size_t length, size_t& got, int& socketError) {
        socketError = 0;
        got = std::min(length, left);
        std::memcpy(bytes, stream, got);
        stream += got;
        left -= got;
        return got == length ? 1 : 0;
    };
    std::vector<uint8_t> buffer(readLength);
    std::vector<uint8_t> area;
    uint32_t limit = request == 0 ? readLength + RDFreadSlack : RDFreplyLimit;
    rdfreply reply;
    int socketError = 0;
    int failure = RDFreceiveReply(receive, request == 0 ? buffer.data() : nullptr, readLength, limit, reply, area,
                                  socketError);
    FUZZcheck(failure == 0 || failure == RDFfailSilent || failure == RDFfailHeader || failure == RDFfailData);
    if (failure)
        return 0;
    uint64_t total = uint64_t(reply.dataLength) + reply.extraLength;
    FUZZcheck(total <= (reply.error ? std::max(limit, RDFreplyLimit) : limit));
    FUZZcheck(area.size() == total || (area.empty() && request == 0 && !reply.error && total <= readLength));
    if (reply.error) {
        std::string message = RDFserverMessage(area.data(), area.size());
        FUZZcheck(message.size() <= RDFmessageKeep && message.find('\0') == std::string::npos);
        return 0;
    }
    if (request == 1) {
        std::vector<rdfentry> list;
        if (RDFparseFileList(area.data(), area.size(), list)) {
            size_t used = 1;
            for (const rdfentry& e : list) {
                FUZZcheck(!e.path.empty());
                used += e.path.size() + e.text.size() + 2;
            }
            FUZZcheck(used <= area.size());
        }
    }
    return 0;
}
