// What the method layer provides: the execution contexts, method calls and tasks as the kernel,
// the shell and the calculations ask them; the variables of method calls, instances and contexts
// (calc); methods' stored lines, instances' methods, tasks and the class formats of tasks, objects
// and file classes (library); the sequence log's root functions (datafile); the root's task and
// data file children, the running instance's steps and the parameters of queued calls
// (notation); and its own table's methods, variables, instances and class kinds. The commands
// whose handlers live here are set in the command table.
#include "calc/services.h"
#include "core/services.h"
#include "datafile/services.h"
#include "exec/answers.h"
#include "exec/methodbodies.h"
#include "exec/callvars.h"
#include "exec/commands.h"
#include "exec/compiler.h"
#include "exec/context.h"
#include "exec/datacommands.h"
#include "exec/ddecommands.h"
#include "exec/instcalls.h"
#include "exec/methodcopy.h"
#include "exec/instcommands.h"
#include "exec/listcommands.h"
#include "exec/methodcall.h"
#include "exec/recompile.h"
#include "exec/runtimevalues.h"
#include "exec/seqlog.h"
#include "exec/services.h"
#include "exec/taskevents.h"
#include "exec/tasks.h"
#include "library/services.h"
#include "notation/services.h"
#include "platform/services.h"
#include "rows/services.h"

namespace {

void provideToKernel()
{
    SVCservices core = SVCserviceTable();
    core.commands.methods = DATAENTRYcommand;
    core.commands.activateTask = EXECactivateLibraryTask;
    core.commands.notifyTasks = EXECsendTaskNotice;
    core.commands.dde = DDECMDeditLinkCommand;
    core.commands.runningCalls = CTXrunningCallCount;
    core.exec.forgetRecord = DATAforgetRecord;
    core.exec.recordsOf = EXECcontextRecords;
    core.exec.queueOf = EXECcontextQueue;
    core.exec.innermostMethod = EXECinnermostMethod;
    core.exec.mainContextEventMessage = EXECmainContextEventMessage;
    core.exec.defaultTask = EXECdefaultTask;
    core.threads.mainContext = CTXmain;
    core.events.runUntilDone = CTXrunUntilDone;
    core.events.makeHandlerCall = EXECmakeHandlerCall;
    core.root.createMainContext = EXECcreateMainContext;
    core.root.deleteMainContext = CTXdeleteMain;
    core.root.mainContextIdle = EXECmainContextIdle;
    core.root.makeMethodCall = EXECmakeMethodCall;
    core.root.queueOnMain = EXECqueueOnMain;
    core.root.queueOnRunningContext = EXECqueueOnRunningContext;
    core.root.discardMainContext = EXECdiscardMainContext;
    core.root.discardCurrentContext = EXECdiscardCurrentContext;
    core.root.discardAllContexts = EXECdiscardAllContexts;
    core.root.runningLibrary = EXECrunningLibrary;
    core.root.runningContextRecord = EXECrunningContextRecord;
    core.root.sendTaskEvent308 = EXECsendTaskEvent308;
    core.root.closeTasks = EXECcloseTasks;
    core.runtime.runningLibraryName = RTVALrunningLibraryName;
    core.runtime.runningMethodPlace = RTVALrunningMethodPlace;
    core.runtime.sequenceLog = SEQLOGcontrol;
    core.runtime.mainFileName = RTVALmainFileName;
    core.runtime.mainFileCount = RTVALmainFileCount;
    core.runtime.currentSearchText = RTVALcurrentSearchText;
    core.runtime.waitingMethodCalls = RTVALwaitingMethodCalls;
    core.files.yieldContext = CTXyield;
    SVCsetServices(std::move(core));

    PLATservices platform = PLATserviceTable();
    platform.exec.mainContextReady = EXECmainContextReady;
    platform.exec.mainContextContains = EXECmainContextContains;
    platform.exec.notifyTasks = EXECpostTaskNotice;
    platform.startup.taskStartup = EXECtaskStartup;
    platform.startup.startupOpens = EXECrunStartupOpens;
    platform.core.flushContexts = EXECdiscardAllContexts;
    platform.core.freeCommandTable = CMDfreeTable;
    PLATsetServices(std::move(platform));
}

void provideToCalculations()
{
    CALCservices calc = CALCserviceTable();
    calc.variables.tableOf = EXECvariableTableOf;
    calc.variables.nextContext = EXECnextContext;
    calc.variables.isMain = EXECisMainContext;
    calc.variables.groupDef = EXECvariableGroupDef;
    calc.variables.columnDef = EXECcontextColumnDef;
    calc.variables.storeDef = EXECstoreVariableDef;
    calc.references.libraryIsOpen = EXEClibraryIsOpen;
    calc.references.classKind = EXECreferenceClassKind;
    calc.references.classExists = EXECclassExists;
    calc.references.superclass = EXECsuperclassOf;
    calc.references.taskClass = EXECtaskClassOf;
    calc.references.instanceInfo = EXECinstanceInfo;
    calc.references.workersExist = EXECworkersExist;
    calc.references.runningInstance = EXECrunningInstanceOf;
    calc.references.mainContext = CTXmain;
    calc.references.currentContext = CTXthreadContext;
    calc.references.methodCallContext = EXECmethodCallContext;
    calc.references.transactionOf = EXECtransactionOf;
    CALCsetServices(std::move(calc));

    ROWservices rows = ROWserviceTable();
    rows.sources.isLasting = LISTCMDisLastingSource;
    ROWsetServices(std::move(rows));

    DMservices data = DMserviceTable();
    data.rootGet = RTVALreadHashVar;
    data.rootSet = RTVALwriteHashVar;
    data.systemValue = RTVALsystemValue;
    DMsetServices(std::move(data));
}

void provideToLibrary()
{
    LIBservices library = LIBserviceTable();
    library.runInstanceMethod = EXECrunInstanceMethod;
    library.promptDataFile = EXECpromptDefaultDataFile;
    library.levelHasMethod = EXEClevelHasMethod;
    library.instanceGoing = EXECinstanceGoing;
    library.resetRunMode = EXECresetRunMode;
    library.readMethodLines = EXECreadMethodLines;
    library.upgradeMethodCode = EXECupgradeMethodCode;
    library.onMainContext = EXEConMainContext;
    library.hasRunningContext = EXEChasRunningContext;
    library.currentTask = EXECcurrentTask;
    library.switchTask = EXECswitchTask;
    library.severalTasks = TASKseveralTasks;
    library.newKindFormat = EXECnewKindFormat;
    library.openStartupTask = EXECopenStartupTask;
    library.classChanged = EXECclassChanged;
    library.classRecordChanged = EXECclassRecordChanged;
    library.closeLibraryWindows = EXEClibraryClosing;
    library.remapClassReferences = EXECremapClassReferences;
    library.remapItemLines = EXECremapItemLines;
    library.copyItemFrom = INSTFMTcopyItemFrom;
    library.exportItem = INSTFMTexportItem;
    library.importItem = INSTFMTimportItem;
    library.copyVariablesFrom = INSTFMTcopyVariablesFrom;
    library.mergeVariablesInto = INSTFMTmergeVariablesInto;
    library.removeUnusedVariables = INSTFMTremoveUnusedVariables;
    library.removeUnusedLocalVariables = INSTFMTremoveUnusedLocalVariables;
    library.isVariableUsed = INSTFMTisVariableUsed;
    library.unbindVariable = INSTFMTunbindVariable;
    library.moveVariable = INSTFMTmoveVariable;
    library.recompileClass = CLASSREFrecompile;
    LIBsetServices(std::move(library));

    NOTservices notation = NOTserviceTable();
    notation.methodParameterValues = EXECparameterValues;
    notation.newTaskItem = EXECnewTaskItem;
    notation.rootChild = EXECrootChild;
    notation.rootCall = EXECrootCall;
    notation.stepItem = EXECinstanceStep;
    notation.currentLibrary = EXECrunningLibraryOrCurrent;
    notation.runningMethodLine = EXECrunningMethodLine;
    notation.methodLineText = EXECmethodLineText;
    notation.methodLineCount = EXECmethodLineCount;
    notation.setMethodText = EXECsetMethodText;
    notation.appendMethodLine = EXECappendMethodLine;
    notation.setMethodLine = EXECsetMethodLine;
    notation.removeMethodLine = EXECremoveMethodLine;
    NOTsetServices(std::move(notation));
}

void provideToItself()
{
    EXECservices exec = EXECserviceTable();
    exec.library.instanceSerial = EXECinstanceSerial;
    exec.library.instanceIsLive = EXECinstanceIsLive;
    exec.library.instanceClass = EXECinstanceClass;
    exec.library.resolveMethodId = EXECresolveMethodId;
    exec.library.assignParameters = EXECassignParameterValues;
    exec.library.assignPackedParameters = EXECassignPackedParameters;
    exec.library.readVariables = EXECmethodVariables;
    exec.library.readLines = EXECreadStoredLines;
    exec.library.methodPlace = EXECmethodPlace;
    exec.library.methodReference = EXEClineMethodReference;
    exec.library.classKind = EXECclassKindOf;
    exec.library.activateTask = EXECactivateTaskForCall;
    exec.library.taskShares = EXECtaskShares;
    exec.library.taskLibrary = EXECtaskLibrary;
    exec.library.methodByName = EXECmethodByName;
    exec.library.parentInstance = EXECparentInstance;
    exec.library.relatedInstance = EXECrelatedInstance;
    exec.library.callByName = EXECcallByName;
    exec.shell.nestMainLoop = EXECnestMainLoop;
    exec.shell.logFailure = EXEClogWorkerFailure;
    exec.compiler.textToLines = INSTFMT2textToLines;
    exec.tasks.sendEvent = TASKdeliverEvent;
    EXECsetServices(std::move(exec));

    TASKregisterCommands();
    INSTCMDcontribute();
}

}  // namespace

void EXECprovideServices()
{
    provideToKernel();
    provideToCalculations();
    provideToLibrary();
    provideToItself();
}
