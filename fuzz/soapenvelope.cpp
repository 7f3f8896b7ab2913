// Posted SOAP envelopes from outside: read against a two-operation service; a call read must
// name one of its operations with one text per parameter, and whatever is read, the fault and
// response envelopes written from it must read back. Its redacted form for the web service log is
// never longer than the body, and redacting it again changes nothing.
//
// Input: the request body.
#include "fuzz/harness.h"
#include "server/soapxml.h"
#include "server/wslog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    const std::string body(reinterpret_cast<const char*>(data), size);
    const std::string redacted = SRVredactXml(body);
    FUZZcheck(redacted.size() <= body.size());
    FUZZcheck(SRVredactXml(redacted) == redacted);
    SRVwsservice s;
    s.library = "lib";
    s.name = "calc";
    s.operations = {{"add", {{"a", 26}, {"b", 26}}, 26}, {"echo", {{"text", 21}}, 21}};
    SRVsoapcall call;
    SRVxmlLimits limits;
    limits.maxDepth = 32;
    limits.maxElements = 2000;
    std::string fault = SRVsoapParse(reinterpret_cast<const char*>(data), size, s, call, limits);
    SRVxmlnode root;
    if (!fault.empty()) {
        FUZZcheck(call.operation == -1 || fault.rfind("c:", 0) == 0);
        std::string envelope = SRVsoapFault(false, fault);
        FUZZcheck(SRVxmlRead(envelope.data(), envelope.size(), root).empty());
        return 0;
    }
    FUZZcheck(call.operation >= 0 && std::size_t(call.operation) < s.operations.size());
    const SRVwsoperation& op = s.operations[std::size_t(call.operation)];
    FUZZcheck(call.values.size() == op.parameters.size());
    std::string reply = SRVsoapBuildResponse(s, op, call.values.empty() ? std::string() : call.values[0], call.connectionId);
    FUZZcheck(SRVxmlRead(reply.data(), reply.size(), root).empty());
    return 0;
}
