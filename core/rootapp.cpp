// The root application object: construction, initialisation, the mode, the event handler and the
// named data files. The method commands are in rootcommands.cpp. See rootapp.h.
#include "core/rootapp.h"

#include <new>
#include <vector>

#include "core/appevent.h"
#include "core/config.h"
#include "core/errnums.h"
#include "core/errors.h"
#include "core/file.h"
#include "core/queue.h"
#include "core/services.h"
#include "core/texts.h"
#include "core/thread.h"
#include "core/ticks.h"

namespace {

constexpr int32_t firstSlot = 0x3FFFF000, lastSlot = 0x3FFFFFFE;

const SVCroot& svc() { return SVCserviceTable().root; }

RTapplication*& appPointer()
{
    static RTapplication* app = new RTapplication;
    return app;
}

// The idle event's work that stays with the main context (step 1 of idle and periodic work).
void pushRefreshCommand()
{
    RTapplication& a = RTapp();
    if (a.closing || !SVCask(svc().mainContextIdle, true))
        return;
    qeventqueue* q = EVTmainQueue();
    if (!q)
        return;
    if (qevent* command = SVCask(SVCserviceTable().commands.make, (qevent*)nullptr, 21))
        q->pushHead(command);
}

void runTimerMethod()
{
    RTapplication& a = RTapp();
    if (a.timerMethod.isEmpty() || a.timerCallRunning)
        return;
    if (TIMEsince(a.lastTimerStart) < uint32_t(a.timerMethod.interval) * 60u)
        return;
    const SVCroot& s = svc();
    if (SVCask(s.topWindowAllowsTimer, false))
        if (qevent* refresh = SVCask(SVCserviceTable().commands.make, (qevent*)nullptr, 701))
            SVCtell(s.queueOnMain, refresh);
    qevent* call = SVCask(s.makeMethodCall, (qevent*)nullptr, a.timerMethod, [] { RTapp().timerCallRunning = false; });
    if (!call)
        return;
    a.timerCallRunning = true;
    SVCtell(s.queueOnMain, call);
    a.lastTimerStart = TIMEticks();
    if (SVCask(s.debuggerActive, false))
        SVCtell(s.debuggerTimerCall);
}

void idleWork()
{
    RTapplication& a = RTapp();
    const SVCroot& s = svc();
    if (a.mode && !SVCask(s.hasTopWindow, false))
        RTsetMode(0, false, false);
    uint8_t fileState = SVCask(s.mainFileState, uint8_t(0));
    const void* request = SVCask(s.firstWindowRequest, (const void*)nullptr);
    if (fileState != a.cachedMainFileState || request != a.cachedWindowRequest) {
        a.cachedMainFileState = fileState;
        a.cachedWindowRequest = request;
        SVCtell(s.refreshAllWindows);
    }
    SVCtell(s.deferredWindowWork);
    if (!a.mode)
        SVCtell(s.applyPendingDdeValue);
    if (a.pendingTaskEvent) {
        a.pendingTaskEvent = 0;
        SVCtell(s.sendTaskEvent308);
    }
    if (SVCask(s.pollSqlConnections, false))
        SVCtell(s.redrawFrame);
    SVCtell(s.handBaton);
    THRyield();
}

void discardMainQueue()
{
    if (qeventqueue* q = EVTmainQueue())
        q->discard(nullptr, nullptr, false);
}

void endDataWork()
{
    const SVCdata& d = SVCdataServices();
    if (d.endWork)
        if (qthreadrec* r = THRVrecord())
            d.endWork(THRVmethodContext(), r->options[1]);
}

void clearTimerMethod() { RTsetTimerMethod(RTmethodRecord{}); }

void shutDown()
{
    const SVCroot& s = svc();
    SVCtell(s.stopPolling);
    SVCtell(s.stopServers);
    SVCtell(s.closeTasks);
    discardMainQueue();
    SVCtell(s.discardAllContexts);
    RTsavePrintSettings();
    SVCtell(s.freeManagers);
}

void libraryOpened()
{
    RTapplication& a = RTapp();
    const SVCroot& s = svc();
    SVCtell(s.resetStandardMenus);
    SVCtell(s.installMenu106);
    for (int i = 0; i < 8; ++i)
        a.options[i] = i < 2 ? 1 : 0;
    while (a.firstDataFile)  // their data manager contexts end with them
        RTremoveDataFile(a.firstDataFile->name);
    SVCtell(s.currentListToHashVariable);
    RTsetMode(0, false, false);
    SVCtell(s.recountMenuReferences);
    a.savedStartupMethod = a.startupMethod;
}

void libraryClosed()
{
    RTapplication& a = RTapp();
    const SVCroot& s = svc();
    SVCtell(s.resetStandardMenus);
    SVCtell(s.resetDefaultEvent);
    endDataWork();
    clearTimerMethod();
    SVCtell(s.clearMenuBarOption);
    RTsetStartupMethod(a.savedStartupMethod);
    a.mode = 1;
}

void errorReported()
{
    const SVCroot& s = svc();
    SVCtell(SVCprintServices().releaseJob);
    SVCtell(s.closeWindowsOfKind48);
    SVCtell(s.resetDataManager);
    SVCtell(s.discardMainContext);
    SVCtell(s.discardCurrentContext);
    discardMainQueue();
    endDataWork();
    clearTimerMethod();
    SVCtell(s.refreshAllWindows);
}

void startupComplete()
{
    RTapplication& a = RTapp();
    const SVCroot& s = svc();
    SVCtell(s.messageWindowStartup);
    SVCtell(s.bringWindowToFront, 28998);
    RTloadPrintSettings();
    if (!RTwelcomeShown() && !a.serverMode && s.openWelcomeLibrary) {
        str255 name;
        RESloadString(15547, name);
        s.openWelcomeLibrary(name);
        SVCtell(s.bringWindowToFront, 28998);
    }
    a.startupComplete = true;
    SVCtell(s.componentStoreStartup);
}

}  // namespace

RTapplication& RTapp() { return *appPointer(); }

void RTconstruct()
{
    RTapplication*& a = appPointer();
    delete a;
    a = new RTapplication;
    SVCtell(svc().createMainContext);
}

void RTdestroy()
{
    SVCtell(svc().resetDefaultEvent);
    SVCtell(svc().deleteMainContext);
    RTapplication& a = RTapp();
    while (a.firstDataFile) {
        RTnamedDataFile* f = a.firstDataFile;
        a.firstDataFile = f->next;
        delete f;
    }
    a.lastDataFile = nullptr;
}

int RTinit()
{
    const SVCroot& s = svc();
    SVCtell(s.debuggerInit);
    int error = SVCask(s.baseInit, 0);
    if (error == 0)
        SVCtell(s.setApplicationMode, 0);
    return error;
}

int RTsetMode(int mode, bool discard, bool fromDebugger)
{
    RTapplication& a = RTapp();
    if (mode == a.mode || a.modeChanging)
        return a.mode;
    const SVCroot& s = svc();
    if (!fromDebugger) {
        int answer = SVCask(s.debuggerOverridesMode, -1, mode);
        if (answer >= 0)
            return answer;
    }
    a.modeChanging = 1;
    SVCtell(s.notifyFieldsOfMode, mode);
    if (mode == 0) {
        if (discard)
            SVCtell(s.discardMainContext);
        SVCtell(s.closeModeOneWindows);
        SVCtell(s.notifyFocusField, FLDnoteModeZero);
    }
    a.mode = uint8_t(mode);
    if (SVCask(s.debuggerActive, false))
        a.mode = uint8_t(SVCask(s.debuggerAdjustMode, mode, mode));
    a.modeChanging = 0;
    return a.mode;
}

void RTeventMessage(qappevent& e, qevent*& result)
{
    (void)result;
    const SVCroot& s = svc();
    switch (e.code) {
    case APPEVshutDown: shutDown(); break;
    case APPEVlibraryOpened: libraryOpened(); break;
    case APPEVlibraryClosed: libraryClosed(); break;
    case APPEVdataFileClosed: SVCtell(s.notifyFields, FLDnoteDataFileClosed); break;
    case APPEVdebugStart:
        if (RTapp().options[0] && RTapp().startupLibrary)
            SVCtell(s.debuggerStartStep);
        else if (SVCask(s.debuggerActive, false))
            SVCtell(s.debuggerReset);
        SVCtell(s.resetStandardMenus);
        break;
    case APPEVdebugReset:
        if (SVCask(s.debuggerActive, false))
            SVCtell(s.debuggerReset);
        SVCtell(s.discardMainContext);
        endDataWork();
        SVCtell(s.resetStandardMenus);
        SVCtell(s.updateInstalledMenus);
        break;
    case APPEVidle:
        pushRefreshCommand();
        runTimerMethod();
        idleWork();
        break;
    case APPEVperiodic:
        pushRefreshCommand();
        runTimerMethod();
        break;
    case APPEVerror: errorReported(); break;
    case APPEVstartUpComplete: startupComplete(); break;
    default: break;
    }
}

void RTsetTimerMethod(const RTmethodRecord& record)
{
    RTapplication& a = RTapp();
    if (!record.isEmpty() && record.sameMethod(a.timerMethod) && !a.timerMethod.isEmpty()) {
        a.timerMethod.interval = record.interval;
    } else {
        a.timerMethod = record;
        a.lastTimerStart = record.isEmpty() ? 0 : TIMEticks();
    }
    SVCtell(svc().periodicTimer, !a.timerMethod.isEmpty());
}

void RTsetStartupMethod(const RTmethodRecord& record)
{
    RTapplication& a = RTapp();
    a.startupMethod = record.isEmpty() ? a.defaultStartupMethod : record;
    SVCtell(svc().showStartupMethod);
}

void RTlibClassName(strxxx& out, const THRVclassRef& ref, void* leaveOut)
{
    out.set("", STRtagInternal);
    if (ref.isNull() || ref.library == leaveOut)
        return;
    const SVCroot& s = svc();
    str255 library, name;
    if (s.libraryName)
        s.libraryName(ref.library, library);
    if (s.className)
        s.className(ref, name);
    out = library;
    out.concat('.', STRtagNeutral);
    out.concat(name);
}

// ---- named data files

RTnamedDataFile* RTfindDataFile(const strxxx& name)
{
    RTapplication& a = RTapp();
    if (name.isEmpty())
        return a.firstDataFile;
    for (RTnamedDataFile* f = a.firstDataFile; f; f = f->next)
        if (f->name.compare(name, true) == 0)
            return f;
    return nullptr;
}

int RTaddDataFile(void* library, void* context, const strxxx& name, void* owner, int32_t segment)
{
    RTapplication& a = RTapp();
    std::vector<bool> used(size_t(lastSlot - firstSlot + 1));
    for (RTnamedDataFile* f = a.firstDataFile; f; f = f->next)
        if (f->slot >= firstSlot && f->slot <= lastSlot)
            used[size_t(f->slot - firstSlot)] = true;
    size_t free = 0;
    while (free < used.size() && used[free])
        ++free;
    if (free == used.size())
        return RTerrNoSlot;
    int32_t slot = firstSlot + int32_t(free);
    auto* f = new (std::nothrow) RTnamedDataFile;
    if (!f)
        return ERRnoMemory;
    f->name = name;
    f->context = context;
    f->slot = slot;
    f->segment = segment;
    f->library = library;
    f->owner = owner;
    f->prev = a.lastDataFile;
    (a.lastDataFile ? a.lastDataFile->next : a.firstDataFile) = f;
    a.lastDataFile = f;
    return 0;
}

namespace {

void unlinkDataFile(RTnamedDataFile* f)
{
    RTapplication& a = RTapp();
    {
        qcontextSwitch toMain(THRmainContext());
        SVCtell(svc().closeDataContext, f->context);
    }
    (f->prev ? f->prev->next : a.firstDataFile) = f->next;
    (f->next ? f->next->prev : a.lastDataFile) = f->prev;
    delete f;
}

}  // namespace

int RTremoveDataFile(const strxxx& name)
{
    RTnamedDataFile* f = name.isEmpty() ? nullptr : RTfindDataFile(name);
    if (!f)
        return 1;
    unlinkDataFile(f);
    return 0;
}

void RTremoveLibraryDataFiles(void* library)
{
    RTapplication& a = RTapp();
    for (RTnamedDataFile* f = a.firstDataFile; f;) {
        RTnamedDataFile* next = f->next;
        if (!library || f->library == library)
            unlinkDataFile(f);
        f = next;
    }
}

int RTgetDataFileValue(const strxxx& name, const void* valueReference, int column, strxxx& out)
{
    out.set("", STRtagInternal);
    RTnamedDataFile* f = RTfindDataFile(name);
    if (!f)
        return RTerrNoSuchFile;
    const SVCroot& s = svc();
    if (s.dataFileColumnText)
        s.dataFileColumnText(f->context, valueReference, column, out);
    return 0;
}

// ---- configuration entries of the root object

bool RTwelcomeShown()
{
    int32_t v = 0;
    return CFGget(27, 1000, v, 0) != 0;
}

void RTsetWelcomeShown(bool shown)
{
    CFGsetValue(27, 1000, shown ? 1 : 0);
    if (int error = CFGsave())
        ERRreportNoLocation(false, error);
}

void RTstartupPrompt()
{
    str255 marker;
    RESloadString(22550, marker);
    if (marker.isEmpty())
        return;
    FILEprogramRelative(marker);
    const SVCroot& s = svc();
    if (!FILEexists(marker) || !s.textPrompt)
        return;
    str255 title, prefix, text;
    RESloadString(19701, title);
    RESloadString(19700, prefix);
    text = title;
    text.concat(prefix);
    if (!s.textPrompt(title, text))
        return;
    int at = text.pos(title.chars(), title.length(), title.tag());
    if (at <= 0 || title.isEmpty())
        return;
    str255 port(text.length() - (at - 1 + title.length()), text.chars() + at - 1 + title.length(), text.tag());
    CFGsetText(0, 1017, port);
}
