// A whole HTTP request from outside as the web client server serves it, without the socket: read
// and decided as the server does, then a thin client's request (a page call on "/ultra") or a
// posted web service call run by the dispatcher against a library of remote task classes built
// once, and the reply made into the HTTP response the client would get; a web service
// description is built for a GET. Every request the dispatcher takes answers with one whole
// reply, and the tasks it made are closed again.
//
// Input: the request's bytes as they arrive.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/byteorder.h"
#include "core/strings.h"
#include "core/thread.h"
#include "datafile/io.h"
#include "exec/methodcache.h"
#include "exec/tasks.h"
#include "fuzz/harness.h"
#include "library/openlibs.h"
#include "server/dispatch.h"
#include "server/errnums.h"
#include "server/frame.h"
#include "server/http.h"
#include "server/server.h"
#include "server/soapxml.h"
#include "server/websvc.h"

namespace {

// The library "pages": a web service "calc" of a remote task class, a page (a remote task that
// answers a page call with its construction value) and a remote form whose task class it is.
void makeLibrary()
{
    static const bool made = [] {
        FUZZstartRuntime();
        FUZZskipSyncs();
        TASKmakeDefault();
        const std::string folder = FUZZfolder() + "/httpdispatch";
        std::filesystem::create_directories(folder + "/src");
        std::ofstream(folder + "/src/Calc.cls")
            << "class Calc\nkind 32\nservice calc\n"
               "method $sum\npublish 1\nparameter pA integer\nparameter pB integer\n  Quit method pA + pB\n"
               "method $ratio\npublish 1\nparameter pA number\nparameter pB number\n"
               "  If pB = 0\n    Signal error 50001, 'No ratio to 0'\n  End If\n  Quit method pA / pB\n"
               "method $echo\npublish 1\nparameter pT character 200\nparameter pD date\nparameter pF boolean\n"
               "  Quit method pT\n";
        std::ofstream(folder + "/src/Page.cls")
            << "class Page\nkind 32\nmethod $construct\nparameter pQuery list\n"
               "  Quit method join('200 ', pQuery.$colcount)\n";
        std::ofstream(folder + "/src/Form.cls") << "class Form\nkind 33\ntaskclass Page\ninstancevar iA integer\n";
        FUZZbuildAndOpenLibrary(folder, "pages.lbs");
        return true;
    }();
    (void)made;
}

// Runs a request through the dispatcher: the one reply it sent, its header removed; the type
// is set to 0 when there was none.
std::string dispatch(srvrequest& r, uint16_t& type)
{
    std::string sink;
    r.clientAddress = 0x7F000001;
    r.replySink = &sink;
    RTdispatch(r);
    FUZZcheck(sink.size() >= SRVreplyHeader);
    const auto* head = reinterpret_cast<const uint8_t*>(sink.data());
    FUZZcheck(BYTEgetLongBE(head) == sink.size());
    type = BYTEgetShortBE(head + 16);
    return sink.substr(SRVreplyHeader);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    makeLibrary();
    SRVhttpLimits limits;
    limits.headerBytes = 4096;
    limits.bodyBytes = 65536;
    if (size == 0)
        return 0;
    std::vector<std::uint8_t> buffer(data, data + size);
    std::size_t received = size;
    SRVhttpRequest request;
    SRVhttpFailure error;
    if (HTTPparseHeader(request, buffer.data(), received, limits, error) != 0)
        return 0;
    SRVhttpAction a;
    SRVhttpDecide(request, buffer.data(), a);
    if (a.kind == SRVhttpAction::errorPage)
        return 0;
    std::string response;
    if (a.kind == SRVhttpAction::thinClient) {
        srvrequest r;
        r.type = SRVmessHTML;
        r.payload = a.payload;
        r.payloadLength = uint32_t(a.payloadLength);
        r.posted = a.posted;
        uint16_t type = 0;
        std::string reply = dispatch(r, type);
        FUZZcheck(type == SRVmessRHTML || type == SRVmessError);
        SRVhttpFailure refused;
        if (!SRVultraReply(reinterpret_cast<const uint8_t*>(reply.data()), reply.size(), response, refused))
            FUZZcheck(refused.status >= 400 && refused.status < 600);
    } else {
        SRVwsroute route = SRVwsRoute(a.path, a.posted);
        if (!route.text && a.posted) {
            srvrequest r;
            r.type = SRVmessWebServicePost;
            r.payload = a.payload;
            r.payloadLength = uint32_t(a.payloadLength);
            r.servicePath = a.path;
            r.style = a.style;
            r.posted = true;
            uint16_t type = 0;
            std::string reply = dispatch(r, type);
            FUZZcheck(type == SRVmessRWebServicePost || type == SRVmessRWebServicePostFault);
            response = SRVwebServiceHttpReply(reinterpret_cast<const uint8_t*>(reply.data()), reply.size(),
                                              type == SRVmessRWebServicePostFault);
        } else if (!route.text) {
            SRVwsservice service;
            int found = 0;
            {
                qlockGuard lock;
                found = SRVwsFindService(route.library, route.service, service);
            }
            if (found == 0)
                response = SRVwsdlBuild(service, "http://127.0.0.1:5912/" + route.library + "/" + route.service);
        }
    }
    // Nothing the client sent ends the response's header early.
    if (!response.empty() && response.rfind("HTTP/", 0) == 0) {
        const std::size_t end = response.find("\r\n\r\n");
        FUZZcheck(end != std::string::npos);
        FUZZcheck(response.substr(0, end).find('\0') == std::string::npos);
    }
    FUZZcloseTasks();
    // The method cache keeps its entries behind tagged values the leak checker cannot follow:
    // emptied after each input.
    MCACHEfreeAll();
    return 0;
}
