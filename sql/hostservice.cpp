// The external-code services of a data access module's callback: see hostservice.h.
#include "sql/hostservice.h"

#include <algorithm>
#include <cstring>

#include "calc/valueref.h"
#include "sql/callback.h"
#include "sql/gate.h"
#include "sql/services.h"

namespace {

// The named-block service: its request record names the block counted (a length byte, then the
// name) as the host reads it, or, as the ODBC module writes it, zero-terminated after a byte 255.
constexpr int32_t namedBlockService = 47;
constexpr uint8_t zeroTerminatedName = 255;
constexpr size_t blockModeAt = 262;       // the name ends before the 16-bit mode
constexpr size_t blockRequestSize = 334;  // through the 16-bit found flag at 332
constexpr size_t countedNameMost = 254;

// A zero-terminated name is handed on in the counted form; what the service answers (the block,
// the found flag) comes back into the module's record.
int16_t namedBlock(const SQLexternalService& service, const RECREF& ctx, intptr_t p1, intptr_t p2, intptr_t p3,
                   intptr_t p4, intptr_t p5)
{
    auto* request = reinterpret_cast<uint8_t*>(p1);
    if (!request || request[0] != zeroTerminatedName)
        return service(ctx, namedBlockService, p1, p2, p3, p4, p5);
    uint8_t counted[blockRequestSize];
    std::memcpy(counted, request, blockRequestSize);
    size_t length = strnlen(reinterpret_cast<const char*>(request + 1), blockModeAt - 1);
    counted[0] = uint8_t(std::min(length, countedNameMost));
    int16_t answer = service(ctx, namedBlockService, reinterpret_cast<intptr_t>(counted), p2, p3, p4, p5);
    std::memcpy(request + blockModeAt, counted + blockModeAt, blockRequestSize - blockModeAt);
    return answer;
}

}  // namespace

extern "C" int16_t SQLhostService(int32_t code, intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4,
                                  intptr_t p5) noexcept
{
    const SQLexternalService& service = SQLserviceTable().externalService;
    if (!service)
        return 0;
    RECREF ctx;
    if (!SQLcallbackContext(ctx))
        ctx = SQLthreadStateOf().methodContext;
    try {
        if (code == namedBlockService)
            return namedBlock(service, ctx, p1, p2, p3, p4, p5);
        return service(ctx, code, p1, p2, p3, p4, p5);
    } catch (...) {
        return 0;
    }
}
