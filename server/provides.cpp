// The web client server's part of the lower folders' services: see provides.h.
#include "server/provides.h"

#include "core/services.h"
#include "core/strings.h"
#include "exec/services.h"
#include "platform/frame.h"
#include "platform/services.h"
#include "server/dispatch.h"
#include "server/pool.h"
#include "server/server.h"
#include "server/tracelog.h"
#include "server/workers.h"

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

// At shut-down: the pool with its workers, then the servers.
void stopServers()
{
    POOLdestroy();
    SRVshutdownAll();
}

// The main loop's turn: the main context runs, then offers the baton to workers with work.
void runMainContext()
{
    CTXrunMain();
    if (CTXworkerCount() > 0)
        CTXscheduleWorkers(false);
}

// A failed method of a request a worker serves answers that request.
void replyRequest(uint32_t connectionKey, const strxxx& text)
{
    POOLsetErrorReply(connectionKey, text.chars(), size_t(text.length()));
}

}  // namespace

void SRVprovideServices()
{
    SVCservices core = SVCserviceTable();
    core.commands.webRequest = RTwebRequestCommand;
    core.root.stopServers = stopServers;
    core.debugger.addTraceLine = addTraceLine;
    core.threads.workerLoop = CTXworkerLoop;
    core.threads.workerOfThread = CTXworkerOfThread;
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
    EXECsetServices(std::move(exec));

    POOLregisterCommands();
}
