// The web client server's part of the lower folders' services: see provides.h.
#include "server/provides.h"

#include "calc/services.h"
#include "core/services.h"
#include "core/strings.h"
#include "exec/assigncommands.h"
#include "exec/services.h"
#include "library/services.h"
#include "platform/frame.h"
#include "notation/services.h"
#include "platform/services.h"
#include "os/clock.h"
#include "server/dispatch.h"
#include "server/polling.h"
#include "server/prefsserver.h"
#include "server/pool.h"
#include "server/remoteform.h"
#include "server/server.h"
#include "server/tracelog.h"
#include "server/websvc.h"
#include "server/workers.h"
#include "server/wsshook.h"
#include "server/wslog.h"
#include "core/config.h"
#include "core/file.h"
#include "core/texts.h"
#include "server/errnums.h"
#include "windows/services.h"

namespace {

// The automatic start at core start-up: its answer tells only whether the setting was there.
void autoStartStep() { SRVautoStart(); }

// The frame's 30-second time-out timer runs while a remote task is connected.
void remoteTaskTimers(bool start)
{
    if (start)
        FRMstartRemoteTaskTimers();
    else
        FRMstopRemoteTaskTimers();
}

// Every layer's trace lines go to the trace log's rows.
void addTraceLine(const strxxx& text, const strxxx& detail, bool highlight, bool toFile)
{
    DBGaddTraceLine(&text, &detail, highlight, toFile);
}

// At shut-down: the pool with its workers, then the servers; the trace log takes no more rows
// (its window and error file are going away).
void stopServers()
{
    POOLdestroy();
    SRVshutdownAll();
    SRVcloseWebServiceLog();
    POLLstop();
    DBGsetTraceEnabled(false);
}

// The main loop's turn: the main context runs, then offers the baton to workers with work.
// Without workers, the tasks that timed out close on the main context.
void runMainContext()
{
    if (CTXworkerCount() == 0)
        CTXqueueTaskCloses();
    CTXrunMain();
    if (CTXworkerCount() > 0)
        CTXscheduleWorkers(false);
}

// Command 1847 names the request by its number, as text.
int requestStop(const strxxx& connection, bool& stopped)
{
    std::string digits(reinterpret_cast<const char*>(connection.chars()), size_t(connection.length()));
    uint32_t key = 0;
    for (char c : digits) {
        if (c < '0' || c > '9' || key > (UINT32_MAX - 9) / 10)
            return WRKerrNoConnection;
        key = key * 10 + uint32_t(c - '0');
    }
    stopped = CTXrequestStop(key);
    return stopped ? 0 : WRKerrNoConnection;
}

// A failed method of a request a worker serves answers that request.
void replyRequest(uint32_t connectionKey, const strxxx& text)
{
    // Replies carry text in the OS set; a method's error text is in the program's own.
    str255 reply;
    reply = text;
    reply.convertCharset(STRtagOs);
    POOLsetErrorReply(connectionKey, reply.chars(), size_t(reply.length()));
}

// The server a remote form test starts: any free port of the loopback address, the trace on when
// the program folder holds the file SERVER_TRACE.
int testServerOwner = 0;

int startTestServer(int slots)
{
    void* owner = &testServerOwner;
    if (!SRVfindServer(owner)) {
        str255 name, marker;
        RESloadString(SRVtextAutoServerName, name);
        marker.set("SERVER_TRACE", STRtagOs);
        FILEprogramRelative(marker);
        if (int e = SRVcreateServer(owner, name, FILEexists(marker) ? 1 : 0))
            return e;
    }
    srvserver* server = SRVfindServer(owner);
    if (!server)
        return SRVerrNoServer;
    SRVserverLimits(*server).bindAddress = 0x7F000001;
    return SRVstartListening(*server, str15("0", STRtagOs), slots);
}

std::string dotted(uint32_t a)
{
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." + std::to_string((a >> 8) & 0xFF) + "." +
           std::to_string(a & 0xFF);
}

// The address web clients reach the server at: the test server's, else the configured port's.
std::string serverAddress()
{
    if (SRVisListening(&testServerOwner)) {
        uint32_t address = 0;
        uint16_t port = 0;
        SRVaddressAndPort(&testServerOwner, address, port);
        return dotted(address) + ":" + std::to_string(port);
    }
    str255 port, none;
    CFGgetText(SRVcfgGroup, SRVcfgPort, port, none);
    port.trim(true, true);
    if (port.isEmpty())
        return {};
    return dotted(SRVlocalAddress()) + ":" + std::string(port.cstring(STRtagInternal), size_t(port.length()));
}

// A frame a method hands in (function takeframe) runs at once as a request without a connection;
// its reply frame goes back to the method. It passes every check a client's frame passes.
void takeFrame(const CALCframe& frame)
{
    if (!frame.reply)
        return;
    srvrequest request;
    request.type = uint16_t(frame.messageType);
    request.payload = frame.payloadLength > 0 ? frame.payload : nullptr;
    request.payloadLength = frame.payloadLength > 0 ? uint32_t(frame.payloadLength) : 0;
    // The frame's address field has the first octet in its least significant byte.
    uint32_t a = uint32_t(frame.value);
    request.clientAddress = (a & 0xFF) << 24 | (a >> 8 & 0xFF) << 16 | (a >> 16 & 0xFF) << 8 | a >> 24;
    request.queuedAt = os::tickCount();
    request.replySink = frame.reply;
    RTdispatch(request);
}

}  // namespace

void SRVfillPoolCalls(EXECcalls& calls)
{
    calls.poolRunning = POOLisRunning;
    calls.queueOnWorker = CTXqueueMethodRequest;
    calls.requestStop = requestStop;
}

void SRVprovideServices()
{
    SVCservices core = SVCserviceTable();
    core.commands.webRequest = RTwebRequestCommand;
    core.root.stopServers = stopServers;
    core.root.stopPolling = POLLstop;
    core.runtime.webServerListening = SRVwebServerListening;
    core.debugger.addTraceLine = addTraceLine;
    core.threads.workerLoop = CTXworkerLoop;
    core.threads.workerOfThread = CTXworkerOfThread;
    core.threads.pollingLoop = POLLloop;
    core.files.remote.startPolling = POLLstart;
    SVCsetServices(std::move(core));

    PLATservices platform = PLATserviceTable();
    platform.startup.webServerAutoStart = autoStartStep;
    platform.exec.closeTimedOutTasks = RTtimeouts;
    platform.exec.runMainContext = runMainContext;
    platform.exec.poolExists = POOLexists;
    platform.exec.timeSlice = CTXsliceTimer;
    PLATsetServices(std::move(platform));

    EXECservices exec = EXECserviceTable();
    exec.tasks.frameTimers = remoteTaskTimers;
    exec.shell.replyRequest = replyRequest;
    SRVfillPoolCalls(exec.calls);
    EXECsetServices(std::move(exec));

    CALCservices calc = CALCserviceTable();
    calc.references.takeFrame = takeFrame;
    calc.references.hookCall = WSShookValue;
    CALCsetServices(std::move(calc));

    LIBservices library = LIBserviceTable();
    library.webServicesHook = WSSlibraryEvent;
    library.remoteTaskServiceName = SRVwsTaskServiceName;
    LIBsetServices(std::move(library));

    NOTservices notation = NOTserviceTable();
    notation.remoteFormAttribute = FORMnotationAttribute;
    notation.prefsServer = SRVprefsAttribute;
    NOTsetServices(std::move(notation));

    WINservices windows = WINserviceTable();
    windows.startTestServer = startTestServer;
    windows.serverAddress = serverAddress;
    windows.autoStartServer = [] { SRVautoStart(); };
    WINsetServices(std::move(windows));

    POOLregisterCommands();
}
