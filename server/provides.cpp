// The web client server's part of the lower folders' services: see provides.h.
#include "server/provides.h"

#include "calc/services.h"
#include "core/services.h"
#include "exec/services.h"
#include "library/services.h"
#include "notation/services.h"
#include "platform/services.h"
#include "server/dispatch.h"
#include "server/formrequests.h"
#include "server/polling.h"
#include "server/pool.h"
#include "server/prefsserver.h"
#include "server/remoteform.h"
#include "server/server.h"
#include "server/startstop.h"
#include "server/tracelog.h"
#include "server/websvc.h"
#include "server/workers.h"
#include "server/wslog.h"
#include "server/wsshook.h"
#include "windows/services.h"

// Fills the server's entries in the function tables of seven lower modules, then registers the
// pool's commands. Each block copies a module's current table, replaces just the entries it names
// and sets the whole table back, so what was filled in before stays. Starting a block from a fresh
// table would drop those entries, and a change made to the table between the read and the set
// would be overwritten.
void SRVprovideServices()
{
    SVCservices core = SVCserviceTable();
    core.commands.webRequest = RTwebRequestCommand;
    core.root.stopServers = SRVstopAll;
    core.root.stopPolling = POLLstop;
    core.runtime.webServerListening = SRVwebServerListening;
    core.debugger.addTraceLine = DBGtraceTexts;
    core.threads.workerLoop = CTXworkerLoop;
    core.threads.workerOfThread = CTXworkerOfThread;
    core.threads.pollingLoop = POLLloop;
    core.files.remote.startPolling = POLLstart;
    // The local copy is moved away here, so a new entry of this table has to be assigned above
    // this call.
    SVCsetServices(std::move(core));

    PLATservices platform = PLATserviceTable();
    platform.startup.webServerAutoStart = SRVautoStart;
    platform.exec.closeTimedOutTasks = RTtimeouts;
    platform.exec.runMainContext = CTXmainTurn;
    // This entry gets POOLexists, while exec.calls.poolRunning and windows.serverPoolRunning get
    // POOLisRunning: they are two different functions.
    platform.exec.poolExists = POOLexists;
    platform.exec.timeSlice = CTXsliceTimer;
    PLATsetServices(std::move(platform));

    EXECservices exec = EXECserviceTable();
    exec.tasks.frameTimers = SRVremoteTaskTimers;
    exec.shell.replyRequest = POOLreplyError;
    exec.calls.poolRunning = POOLisRunning;
    exec.calls.queueOnWorker = CTXqueueMethodRequest;
    exec.calls.requestStop = CTXrequestStopNamed;
    EXECsetServices(std::move(exec));

    CALCservices calc = CALCserviceTable();
    calc.references.takeFrame = RTtakeFrame;
    calc.references.hookCall = WSShookValue;
    CALCsetServices(std::move(calc));

    LIBservices library = LIBserviceTable();
    library.webServicesHook = WSSlibraryEvent;
    library.remoteTaskServiceName = SRVwsTaskServiceName;
    library.traceLine = DBGtraceText;
    LIBsetServices(std::move(library));

    NOTservices notation = NOTserviceTable();
    notation.remoteFormAttribute = FORMnotationAttribute;
    notation.prefsServer = SRVprefsAttribute;
    notation.remoteFormsGroup = FORMrootGroup;
    notation.remoteTasksGroup = RTrootGroup;
    NOTsetServices(std::move(notation));

    WINservices windows = WINserviceTable();
    windows.startTestServer = SRVstartTestServer;
    windows.serverAddress = SRVclientAddress;
    // The same function fills platform.startup.webServerAutoStart above, so a change to its
    // signature has to fit both tables.
    windows.autoStartServer = SRVautoStart;
    windows.restartServer = SRVrestartAutoServer;
    windows.serverPoolRunning = POOLisRunning;
    windows.openWebServiceLog = WSSopenLog;
    windows.webServiceLogMax = SRVwebServiceLogMax;
    windows.setWebServiceLogMax = SRVsetWebServiceLogMax;
    WINsetServices(std::move(windows));

    // Runs last, so the seven tables already hold the server's entries by then.
    POOLregisterCommands();
}
