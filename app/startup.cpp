// The program's start-up: see startup.h.
#include "app/startup.h"

#include <cstdio>

#include "calc/calcbuf.h"
#include "calc/constants.h"
#include "calc/fieldref.h"
#include "calc/paramlists.h"
#include "calc/services.h"
#include "calc/vartable.h"
#include "core/appevent.h"
#include "core/command.h"
#include "core/errors.h"
#include "core/eventlog.h"
#include "core/keys.h"
#include "core/locale.h"
#include "core/rootapp.h"
#include "core/services.h"
#include "core/texts.h"
#include "core/textcatalog.h"
#include "core/thread.h"
#include "core/threadrec.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "datafile/holders.h"
#include "datafile/localefile.h"
#include "datafile/records.h"
#include "datafile/services.h"
#include "datafile/threadctx.h"
#include "exec/callvars.h"
#include "exec/classnames.h"
#include "exec/compiler.h"
#include "exec/context.h"
#include "exec/datacommands.h"
#include "exec/errnums.h"
#include "exec/failures.h"
#include "exec/instcalls.h"
#include "exec/instcommands.h"
#include "exec/linereader.h"
#include "exec/lineupgrade.h"
#include "exec/methodcache.h"
#include "exec/methodcall.h"
#include "exec/methodcopy.h"
#include "exec/methodline.h"
#include "exec/recompile.h"
#include "exec/seqlog.h"
#include "exec/services.h"
#include "exec/taskfmt.h"
#include "exec/taskitems.h"
#include "exec/tasks.h"
#include "library/basestart.h"
#include "library/datafiles.h"
#include "library/errnums.h"
#include "library/filefmt.h"
#include "library/icons.h"
#include "library/idetable.h"
#include "library/instance.h"
#include "library/instancevars.h"
#include "library/instbinary.h"
#include "library/instfmt.h"
#include "library/libbase.h"
#include "library/libfile.h"
#include "library/objects.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "library/systables.h"
#include "notation/datafileitems.h"
#include "notation/hooks.h"
#include "notation/instanceitem.h"
#include "notation/libraryitem.h"
#include "notation/listitems.h"
#include "notation/memberitems.h"
#include "notation/names.h"
#include "notation/objectitem.h"
#include "notation/params.h"
#include "notation/resolve.h"
#include "notation/rootitem.h"
#include "notation/services.h"
#include "notation/tokenrecode.h"
#include "os/display.h"
#include "os/input.h"
#include "platform/appinit.h"
#include "platform/corestartup.h"
#include "platform/entry.h"
#include "platform/frame.h"
#include "platform/mainloop.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "platform/shell.h"
#include "platform/wobproc.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "rows/services.h"
#include "server/provides.h"
#include "sql/resolver.h"
#include "sql/services.h"
#include "values/services.h"

namespace {

// The application commands: the dispatcher makes and runs them; the shell shows their messages,
// takes the quit request and closes down; the window objects close and redraw.
void registerCommands(SVCcommands& c)
{
    c.make = CMDmake;
    c.makeForLibrary = CMDmakeForLibrary;
    c.run = CMDrun;
    c.messageBox = [](const strxxx& text, int kind, int icon) {
        return APPmessageBox(text, str15("", STRtagOs), kind, icon);
    };
    c.setQuitRequest = [] { APPsetQuitRequest(true); };
    c.closeDown = APPcloseDown;
    c.windowOpen = [](int32_t id) { return XWNDfindById(id) != nullptr; };
    c.redrawAll = XWNDredrawAll;
    c.topWindowField = []() -> fldbasic* {
        xwnd* top = XWNDtopWindow();
        return top && !top->closed ? top->rootField : nullptr;
    };
    c.closeWindowsForQuit = [] {
        if (xwnd* browser = XWNDfindById(60))
            XWNDclose(browser, 0, 0);
        for (int32_t id : {1930, 1940})
            while (xwnd* o = XWNDfindById(id))
                if (!XWNDclose(o, 1, 1))
                    break;
        XWNDfreePending();
        XWNDcloseByCommand(48);
    };
    c.platform = [](qcmdevent& command) {
        switch (command.command) {
        case 43:
            if (APPshell().frame)
                os::msgPost(APPshell().frame, 32768, 0, 0);
            return 0;
        case 47:
        case 48: XWNDcloseByCommand(int(command.command)); return 0;
        default: return 0;
        }
    };
}

void registerWindowObjects(SHELLwindows& w)
{
    w.objectProc = WOBwindowProc;
    w.freeDeferred = [] { return XWNDfreePending() != 0; };
    w.topObject = []() -> void* { return XWNDtopWindow(); };
    w.objectOf = [](os::Win win) -> void* { return WOBobjectOfWindow(win, true); };
    w.isMinimised = [](void* o) { return XWNDisObject(o) && static_cast<xwnd*>(o)->minimised; };
    w.windowOf = [](void* o) { return XWNDisObject(o) ? static_cast<xwnd*>(o)->window : os::Win(0); };
    w.sizeMaximised = XWNDframeSized;
    w.restoredOrMaximised = XWNDframeRestored;
    w.frameFocus = XWNDframeFocus;
    w.redrawAll = XWNDredrawAll;
}

// The lines of a method's stored code as the library layer reads them; false when they do not add
// up to the code.
bool readMethodLines(const std::string& code, std::vector<LIBservices::methodLine>& out)
{
    handle block;
    if (!block.setSize(int32_t(code.size())))
        return false;
    std::copy(code.begin(), code.end(), block.data());
    int32_t p = 0, end = block.size() <= 1 ? block.size() : 1;
    while (SEQnextLine(block, p)) {
        seqnrec line(block, p);
        int kind;
        const uint8_t* data;
        int32_t length;
        line.readParam(0, kind, data, length);
        out.push_back({line.command(), kind, std::string(reinterpret_cast<const char*>(data), size_t(length)),
                       std::string(reinterpret_cast<const char*>(block.data() + p), size_t(SEQlineSize(block, p)))});
        end = p + SEQlineSize(block, p);
    }
    return end == block.size();
}

// The open library a class reference names, or null.
tqappfile* openLibraryOf(const THRVclassRef& cls)
{
    if (!cls.library || !libfile::isRegistered(cls.library))
        return nullptr;
    auto* library = dynamic_cast<tqappfile*>(static_cast<libfile*>(cls.library));
    return library && library->isOpen() ? library : nullptr;
}

// A method's stored lines from its class record: the method id is the item, the index the
// method within it.
bool readStoredLines(const THRVclassRef& cls, int16_t id, int16_t index, handle& block)
{
    tqappfile* library = openLibraryOf(cls);
    if (!library)
        return false;
    int error = 0;
    INSTFMT format(library, cls.classNumber, error);
    INSTcode code;
    if (error || !format.readCodeIfAny(id, index, code) || !block.setSize(int32_t(code.bytes.size())))
        return false;
    std::copy(code.bytes.begin(), code.bytes.end(), block.data());
    return true;
}

// A method's place in messages: the class's name, "/", the id and "/" when it is not 0, and the
// method's name.
void methodPlace(const THRVclassRef& cls, int16_t id, int16_t index, strxxx& out)
{
    out.set("", STRtagInternal);
    tqappfile* library = openLibraryOf(cls);
    if (library)
        library->getClassName(cls.classNumber, out);
    out.concat('/', STRtagInternal);
    if (id) {
        std::string number = std::to_string(id) + "/";
        out.concat(number.data(), int(number.size()), STRtagInternal);
    }
    int error = 0;
    if (!library)
        return;
    INSTFMT format(library, cls.classNumber, error);
    str255 name;
    if (!error)
        format.getMethodName(id, index, name);
    out.concat(name);
}

// The method a line names, from the running method's class: a class method's number is its index
// among the methods of the class itself (item 0).
int lineMethodReference(seqnrec& line, const RECREF& ctx, RTmethodRecord& out)
{
    CLASSREF running;
    if (methodcall* call = EXECcallOf(ctx))
        running = CLASSREF{openLibraryOf(call->classRef), call->classRef.classNumber};
    CLASSREF cls;
    int16_t method = -1;
    int result = SEQresolveLineMethod(line, running, ctx, cls, method);
    if (result == 0) {
        out.classRef = THRVclassRef{cls.library, cls.number};
        out.methodId = 0;
        out.line = method;
    }
    return result;
}

// ---- methods, instances and their variables

// The variable definitions behind the data manager's groups: a method call's own (its
// parameters and local variables), else what the classes keep.
recdef* variableGroupDef(void* owner, intptr_t key)
{
    dmresolver* dm = DMmanager();
    if (dm && owner == dm->token(VARTmethodToken)) {
        auto* call = reinterpret_cast<void*>(key);
        return methodcall::isValid(call) ? static_cast<methodcall*>(call)->copyVariables() : nullptr;
    }
    return INSTgroupDef(owner, key);
}

// A changed definition goes to its owner: the running call's own variables (kind 127 without a
// method), else the class or method that keeps it.
int storeVariableDef(const RECREF& ctx, int32_t kind, int method, int line, recdef& def)
{
    if (kind == REFkindLocal && method < 0) {
        methodcall* call = EXECcallOf(ctx);
        if (!call)
            return 0;
        int error = 0;
        recdef* copy = RECDEFinitFrom(def, error);
        if (error) {
            RECDEFdelete(copy);
            return error;
        }
        call->setVariables(copy);
        return 0;
    }
    return INSTstoreContextDef(ctx, kind, method, line, def);
}

// What a context record asks of an instance level.
bool instanceInfo(void* instance, REFinstanceInfo& out)
{
    if (!instance || !INSTisValid(instance, 0))
        return false;
    auto* level = static_cast<instlevel*>(instance);
    out.owner = level->cls.library;
    out.parent = level->next.get();
    out.library = level->cls.library;
    out.classNumber = level->cls.number;
    out.classKind = level->kind;
    appinst* task = level->instance ? level->instance->task : nullptr;
    out.task = task;
    out.context = task ? &task->levelContext : nullptr;
    return true;
}

void registerVariables()
{
    CALCservices calc = CALCserviceTable();
    VARTservices& v = calc.variables;
    // The main context's table is the data manager's own (null answers it); a worker context
    // keeps its own. Only a context of the chain is trusted with a table.
    v.tableOf = [](qcontext* c) -> VARTtable* {
        for (qcontext* w = c ? CTXnext(false, nullptr) : nullptr; w; w = CTXnext(false, w))
            if (w == c)
                return &w->variables;
        return nullptr;
    };
    v.nextContext = [](qcontext* previous) { return CTXnext(true, previous); };
    v.isMain = [](qcontext* c) { return !c || c == CTXmain(); };
    v.groupDef = variableGroupDef;
    v.columnDef = [](const RECREF& ctx, int32_t kind, int method, int line) {
        return INSTcontextDef(ctx, kind, method, line);
    };
    v.storeDef = storeVariableDef;
    REFservices& r = calc.references;
    r.libraryIsOpen = [](void* o) { return openLibraryOf(THRVclassRef{o, 0}) != nullptr; };
    r.classKind = [](void* o, int32_t cls) {
        tqappfile* library = openLibraryOf(THRVclassRef{o, 0});
        return library ? library->getClassKind(cls) : 0;
    };
    r.classExists = [](void* o, int32_t cls) {
        tqappfile* library = openLibraryOf(THRVclassRef{o, 0});
        return library && library->classExists(cls);
    };
    r.superclass = [](void* o, int32_t cls, void*& outLibrary, int32_t& outClass) {
        tqappfile* library = openLibraryOf(THRVclassRef{o, 0});
        libfile* found = nullptr;
        if (!library || !library->getSuperclass(cls, found, outClass, nullptr))
            return false;
        outLibrary = found;
        return true;
    };
    r.taskClass = [](void* o, int32_t cls, void*& outLibrary, int32_t& outClass) {
        tqappfile* library = openLibraryOf(THRVclassRef{o, 0});
        libfile* found = nullptr;
        if (!library || !library->getTaskClass(cls, found, outClass))
            return false;
        outLibrary = found;
        return true;
    };
    r.instanceInfo = instanceInfo;
    r.workersExist = [] { return CTXnext(false, nullptr) != nullptr; };
    r.runningInstance = [](qcontext* c) -> void* {
        if (!c)
            return nullptr;
        qlockGuard guard;
        for (qevent* e = c->head(); e; e = e->next)
            if (e->kind == EVTkindMethodCall)
                return static_cast<methodcall*>(e)->getInstance();
        return nullptr;
    };
    CALCsetServices(std::move(calc));

    LIBservices library = LIBserviceTable();
    library.runInstanceMethod = EXECrunInstanceMethod;
    library.levelHasMethod = EXEClevelHasMethod;
    library.instanceGoing = EXECinstanceGoing;
    library.resetRunMode = [] { RTsetMode(0, false, false); };
    LIBsetServices(std::move(library));

    EXECservices exec = EXECserviceTable();
    exec.library.instanceSerial = EXECinstanceSerial;
    exec.library.instanceIsLive = EXECinstanceIsLive;
    exec.library.instanceClass = EXECinstanceClass;
    exec.library.resolveMethodId = EXECresolveMethodId;
    exec.library.assignParameters = EXECassignParameterValues;
    exec.library.assignPackedParameters = EXECassignPackedParameters;
    // A method without variables has no definition, so its calls make no group.
    exec.library.readVariables = [](const THRVclassRef& cls, int16_t id, int16_t index) -> recdef* {
        tqappfile* library = openLibraryOf(cls);
        recdef* def = library ? INSTmethodVariableDef(library, cls.classNumber, id, index) : nullptr;
        if (def && RECDEFcolumnCount(def) == 0) {
            RECDEFdelete(def);
            def = nullptr;
        }
        return def;
    };
    EXECsetServices(std::move(exec));

    // notation: a queued call that has started holds its parameters as its variables have them.
    NOTservices notation = NOTserviceTable();
    notation.methodParameterValues = EXECparameterValues;
    // notation: task items, the root's task items and its task groups. Other layers' root
    // children and groups are chained: each answers its own and hands the rest on.
    notation.newTaskItem = [](void* task) { return TASKnewTaskItem(static_cast<taskinst*>(task), nullptr, 0); };
    notation.rootChild = [next = notation.rootChild](int id, const RECREF& ctx) -> notationitem* {
        if (notationitem* item = TASKrootChild(id, ctx))
            return item;
        return next ? next(id, ctx) : nullptr;
    };
    notation.rootCall = [next = notation.rootCall](notationitem* root, int m1, int m2, int m3, notationparams& params,
                                                   fldval& result) {
        return TASKrootGroup(root, m1, m2, m3, params, result) || (next && next(root, m1, m2, m3, params, result));
    };
    NOTsetServices(std::move(notation));
}

void registerExecution()
{
    LIBservices library = LIBserviceTable();
    library.readMethodLines = readMethodLines;
    library.upgradeMethodCode = [](std::string& code, tqappfile* lib, int32_t number) {
        return SEQupgradeMethodCode(code, CLASSREF{lib, number});
    };
    library.onMainContext = [] { return !CTXmain() || CTXthreadContext() == CTXmain(); };
    LIBsetServices(std::move(library));

    EXECservices exec = EXECserviceTable();
    exec.library.readLines = readStoredLines;
    exec.library.methodPlace = methodPlace;
    exec.library.methodReference = lineMethodReference;
    // The assignment and call commands (exec/assigncommands.h): class kinds (methods by name and
    // instances: registerCallCommands).
    exec.library.classKind = [](const THRVclassRef& cls) {
        tqappfile* library = openLibraryOf(cls);
        return library ? library->getClassKind(cls.classNumber) : 0;
    };
    exec.shell.nestMainLoop = [](const qevent* stop) { APPmainLoop(stop); };
    // In server mode with an event log, a worker's failure is an error event there.
    exec.shell.logFailure = [](const strxxx& title, const strxxx& text, const strxxx& place) {
        return APPserverMode() && EVLOGisOpen() && EVLOGreport(1, 1, 0xC000006Au, &title, &text, &place) == 1;
    };
    EXECsetServices(std::move(exec));

    SVCservices core = SVCserviceTable();
    core.exec.recordsOf = [](qcontext* c, void*& methodContext, qthreadrec*& record) {
        methodContext = c->methodContext;
        record = &c->record;
    };
    core.exec.queueOf = [](qcontext* c) -> qeventqueue* { return c; };
    // Until method lines are shown as text, the line is given by its number.
    core.exec.innermostMethod = [](strxxx& method, strxxx& line) {
        methodcall* call = EXECrunningCall(CTXthreadContext());
        if (!call)
            return false;
        CTXmethodPlace(call, method);
        std::string number = std::to_string(call->lineNumber);
        line.set(number.data(), int(number.size()), STRtagInternal);
        return true;
    };
    core.exec.mainContextEventMessage = [](bool pendingOnly) -> qevent* {
        qcontext* main = CTXmain();
        return main ? main->firstEventMessage(pendingOnly) : nullptr;
    };
    core.threads.mainContext = CTXmain;
    core.root.createMainContext = [] { CTXcreateMain(); };
    core.root.deleteMainContext = CTXdeleteMain;
    core.root.mainContextIdle = [] { return !CTXmain() || !CTXmain()->head(); };
    core.events.runUntilDone = CTXrunUntilDone;
    core.root.makeMethodCall = [](const RTmethodRecord& m, std::function<void()> onEnd) -> qevent* {
        methodcall* call = methodcall::initForClass(m.classRef.library, m.classRef.classNumber, m.methodId, m.line);
        call->onEnd = std::move(onEnd);
        return call;
    };
    core.root.queueOnMain = [](qevent* o) {
        if (qcontext* main = CTXmain())
            main->insertAfter(o, nullptr);
        else
            delete o;
    };
    core.root.queueOnRunningContext = [](qevent* o) {
        if (qcontext* c = CTXthreadContext())
            c->insertAfter(o, nullptr);
        else
            delete o;
    };
    // Discarding cancels: a call that is running now is deleted by its context, not under it.
    core.root.discardMainContext = [] {
        if (qcontext* main = CTXmain())
            main->cancelUpTo(nullptr, nullptr, false);
    };
    core.root.discardCurrentContext = [] {
        if (qcontext* c = CTXthreadContext())
            c->cancelUpTo(nullptr, nullptr, false);
    };
    core.root.discardAllContexts = [] {
        for (qcontext* c = CTXnext(true, nullptr); c; c = CTXnext(true, c))
            c->cancelUpTo(nullptr, nullptr, false);
    };
    core.root.runningLibrary = []() -> void* {
        methodcall* call = EXECrunningCall(CTXthreadContext());
        return call ? call->classRef.library : nullptr;
    };
    core.root.runningContextRecord = []() -> void* {
        methodcall* call = EXECrunningCall(CTXthreadContext());
        return call ? &call->contextRecord : nullptr;
    };
    SVCsetServices(std::move(core));

    PLATservices platform = PLATserviceTable();
    platform.exec.mainContextReady = [] { return CTXmain() && CTXmain()->isReady(); };
    platform.exec.runMainContext = [] { CTXrunMain(); };
    platform.exec.mainContextContains = [](const qevent* o) { return CTXmain() && CTXmain()->contains(o); };
    PLATsetServices(std::move(platform));

    CALCservices calc = CALCserviceTable();
    calc.references.mainContext = CTXmain;
    calc.references.currentContext = CTXthreadContext;
    calc.references.methodCallContext = [](void* call) -> qcontext* {
        return methodcall::isValid(call) ? static_cast<methodcall*>(call)->owningContext() : nullptr;
    };
    calc.references.transactionOf = [](qcontext* c) -> dmtrans* {
        return c && c->methodContext ? c->methodContext->current : nullptr;
    };
    CALCsetServices(std::move(calc));
    registerVariables();
}

// Server mode: nobody watches the library named on the command line open and start. One that
// cannot open ends the program with its error (named on stderr as well as in the event log); a
// start-up task that reported an error makes the run a failed one, so that however the program
// ends later (a quit signal, most often) its exit code is not 0.
void noteLibraryStart(const strxxx& name, int error, int reportsBefore)
{
    if (!APPserverMode())
        return;
    if (error) {
        str255 reason, line;
        ERRgetText(error, nullptr, reason);
        RESloadString(APPtextLibraryNotOpened, line);
        line.markersToNul();
        line.insertstrNul(name);
        line.insertstrNul(reason);
        line.convertCharset(STRtagOs);
        std::string text(reinterpret_cast<const char*>(line.chars()), size_t(line.length()));
        std::fprintf(stderr, "zarvo: %s\n", TXTosToUtf8(text).c_str());
        std::fflush(stderr);
        APPsetRunFailure(error);
        if (qeventqueue* q = EVTmainQueue())
            q->pushHead(new qcmdevent(APPcommandQuit));
        return;
    }
    if (ERRreportCount() != reportsBefore) {
        int32_t number = 0;
        str255 text;
        RTgetErrCode(number, text);
        APPsetRunFailure(number > 100000 ? number - 100000 : number > 0 ? number : EXECerrNoErrorNumber);
    }
}

// A library named on the command line opens with its start-up task once start-up is done.
void openCommandLineLibrary(const strxxx& file)
{
    int reportsBefore = ERRreportCount();
    int error = APPopenLibraryLater(file, FILEfolder(), false, false, true, true);
    noteLibraryStart(file, error, reportsBefore);
}

// Command 11 ends the start-up: the libraries asked for so far open, later ones at once.
void openStartupLibraries()
{
    int reportsBefore = ERRreportCount();
    str255 name;
    int error = APPstartupOpens(&name);
    noteLibraryStart(name, error, reportsBefore);
}

// Tasks: the default task made at the core start-up and the tasks closed at shut-down; the current
// task of each thread and the default task answer the kernel and the library layer, a method call
// makes its task current, and task classes get their own class format.
void registerTasks()
{
    PLATservices platform = PLATserviceTable();
    platform.startup.taskStartup = [] {
        TASKmakeDefault();
        return 0;
    };
    platform.startup.openFile = openCommandLineLibrary;
    PLATsetServices(std::move(platform));

    SVCservices core = SVCserviceTable();
    core.exec.defaultTask = []() -> void* { return static_cast<appinst*>(TASKdefault()); };
    core.commands.activateTask = [](void* library) { TASKsetDefaultTask(static_cast<libfile*>(library)); };
    // Of the window layer's commands, 11 (the end of the start-up) is the only one there is
    // without windows.
    core.commands.windows = [](qcmdevent& command) {
        if (command.command == 11)
            openStartupLibraries();
        return 0;
    };
    core.root.sendTaskEvent308 = [] { TASKsendToAll(308, nullptr, 0); };
    core.root.closeTasks = [] {
        for (taskinst* t = nullptr; TASKnextTask(t);)
            if (!t->isDefault()) {
                t->close(true);
                t = nullptr;
            }
        TASKfreeDefault();
        TASKfreeTable();
        MCACHEfreeAll();
    };
    SVCsetServices(std::move(core));

    LIBservices library = LIBserviceTable();
    library.currentTask = []() -> void* { return static_cast<appinst*>(TASKcurrent()); };
    library.switchTask = [](appinst* task) { TASKsetCurrentTask(task, false); };
    library.severalTasks = TASKseveralTasks;
    auto previous = library.newKindFormat;
    library.newKindFormat = [previous](int kind, tqappfile* lib, int32_t number, crb* record, int& error) -> APPFMT* {
        if (kind != INSTkindTask && kind != INSTkindRemoteTask)
            return previous ? previous(kind, lib, number, record, error) : nullptr;
        taskfmt* f = record   ? new taskfmt(record, false, lib, &error)
                     : number ? new taskfmt(lib, number, &error)
                              : new taskfmt(static_cast<const crb*>(nullptr), lib, kind, &error);
        if (error) {
            delete f;
            return nullptr;
        }
        return f;
    };
    library.openStartupTask = [](libfile& lib, const strxxx& taskClass, int, const unsigned char*, int32_t) {
        auto* file = dynamic_cast<tqappfile*>(&lib);
        int32_t number = 0;
        int kind = 0;
        str255 name(taskClass);
        if (!file || !file->findClassByName(name, number, kind, true, true))
            return;
        taskinst* task = nullptr;
        TASKopen(CLASSREF{file, number}, &name, nullptr, INSTnoParameters, &lib, task);
    };
    // A class that changes or a library that closes takes its cached methods with it, and tasks
    // whose control method lies in the class read its event list again.
    auto changed = library.classChanged;
    library.classChanged = [changed](tqappfile& lib, int32_t number) {
        MCACHEdiscardClass(THRVclassRef{&lib, number});
        for (taskinst* t = nullptr; TASKnextTask(t);)
            t->classChanged(CLASSREF{&lib, number});
        if (changed)
            changed(lib, number);
    };
    auto closing = library.closeLibraryWindows;
    library.closeLibraryWindows = [closing](libfile& lib) {
        MCACHEdiscardLibrary(&lib);
        if (closing)
            closing(lib);
    };
    LIBsetServices(std::move(library));

    // The root object's system function switches the sequence log (3000 to 3004).
    DMservices data = DMserviceTable();
    auto rootGet = data.rootGet;
    data.rootGet = [rootGet](const RECREF& ctx, int number, fldval& out) {
        if (SEQLOGcontrol(number)) {
            out.setLong(1);
            return true;
        }
        return rootGet && rootGet(ctx, number, out);
    };
    DMsetServices(std::move(data));

    EXECservices exec = EXECserviceTable();
    exec.library.activateTask = [](methodcall& call) { return TASKactivateForCall(&call); };
    exec.library.taskShares = [](void* task) { return task && static_cast<appinst*>(task)->isShared(); };
    EXECsetServices(std::move(exec));
    TASKregisterCommands();
}

// The frame's notices (1125 activated, 1126 deactivated, 1131 input language changed) reach
// the tasks as application command 28 queued behind the main event queue's work, whose handler
// sends the notice to every task as a method of that number with its argument.
void registerTaskNotices()
{
    PLATservices platform = PLATserviceTable();
    platform.exec.notifyTasks = [](int notification) { TASKpostCommand(notification, 0); };
    PLATsetServices(std::move(platform));
    SVCservices core = SVCserviceTable();
    core.commands.notifyTasks = [](int32_t notification, int32_t argument) {
        fldvalbuf value;
        value.setLong(argument);
        TASKsendValueToAll(notification, value);
    };
    SVCsetServices(std::move(core));
}

// objects: object values and object references are the library's object instances and references,
// object classes get their format, the levels of external objects run through their component
// links, and object values answer their own notation after the instance base. Objects named by
// class-bound columns are made from the class name. Stored instances come from the instance layer,
// component libraries from the external component layer and SQL objects from the SQL layer, none
// of which fills its members here.
// Class items reach the members of their classes: lines and fields are member items, and a class
// recompiles through the method layer.
void joinClassMembers()
{
    NOTservices notation = NOTserviceTable();
    auto members = notation.newMemberItem;
    notation.newMemberItem = [members](const RECREF& ctx, const CLASSREF& cls, int memberKind, int32_t member,
                                       int32_t item, void* instance, bool byNumber,
                                       notationitem* parent) -> notationitem* {
        if (cls.library && member >= 0 && member <= INT16_MAX &&
            memberKind == NOTmemberItemKind(cls.library->getClassKind(cls.number))) {
            auto* made = new memberitem(cls.library, cls.number, cls.library->getClassKind(cls.number), int16_t(member),
                                        parent, 0);
            made->setByNumber(byNumber);
            return made;
        }
        return members ? members(ctx, cls, memberKind, member, item, instance, byNumber, parent) : nullptr;
    };
    notation.recompileClass = CLASSREFrecompile;
    NOTsetServices(std::move(notation));

    // Objects keep their stored form as instance rows; an object class's stored row makes an
    // object instance. Whole class records are taken only when the caller trusts the bytes.
    LIBservices library = LIBserviceTable();
    library.instanceToBinary = [](appinst& instance, bool wholeClass, std::string& out) {
        INSTtoBinary(instance, wholeClass, out);
        return !out.empty();
    };
    library.instanceFromBinary = [](const unsigned char* bytes, int32_t length, bool trusted, int& error) {
        appinst* made = INSTfromBinary(nullptr, bytes, length, false,
                                       trusted ? INSTsource::trusted : INSTsource::outside, INSTkindObject);
        error = made ? 0 : 25215;
        return made;
    };
    auto stored = library.newStoredInstance;
    library.newStoredInstance = [stored](const CLASSREF& cls, int kind, crb& row) -> appinst* {
        if (kind == INSTkindObject)
            return new objinst(&cls, &row, nullptr, 0, 0, nullptr);
        return stored ? stored(cls, kind, row) : nullptr;
    };
    LIBsetServices(std::move(library));
}

void registerObjects()
{
    FVALservices values = FVALserviceTable();
    values.objects = OBJvalueOps();
    values.objectRefs = OBJREFvalueOps();
    FVALsetServices(std::move(values));

    LIBservices library = LIBserviceTable();
    library.runExternalMethod = EXTOBJrunMethod;
    library.notationParameter = [](void* parameters, int n, fldval& out) {
        return parameters && static_cast<notationparams*>(parameters)->get(n, out);
    };
    library.hasRunningContext = [] { return CTXthreadContext() != nullptr; };
    auto previous = library.newKindFormat;
    library.newKindFormat = [previous](int kind, tqappfile* lib, int32_t number, crb* record, int& error) -> APPFMT* {
        if (kind != INSTkindObject || (!record && !number))
            return previous ? previous(kind, lib, number, record, error) : nullptr;
        objfmt* f = record ? new objfmt(record, false, lib, error) : new objfmt(lib, number, error);
        if (error) {
            delete f;
            return nullptr;
        }
        return f;
    };
    LIBsetServices(std::move(library));

    DMservices data = DMserviceTable();
    data.newObject = [](void*, const strxxx& className, int& error) -> void* {
        return OBJnewFromName(className, error);
    };
    data.objectClassName = [](void* object, strxxx& className) {
        objinst* o = OBJfromLevel(object);
        if (!o || !o->hasClass())
            return false;
        CLASSREF::fullName(o->cls, className);
        return true;
    };
    DMsetServices(std::move(data));

    NOTservices n = NOTserviceTable();
    auto previousCall = n.objectCall;
    n.objectCall = [previousCall](objinst* object, int m1, int m2, int m3, notationparams& params, fldval& result) {
        if (previousCall && previousCall(object, m1, m2, m3, params, result))
            return true;
        objinst* live = OBJfromLevel(object);
        return live && NOTobjectAttribute(*live, m1, m2, m3, params, result) != 0;
    };
    NOTsetServices(std::move(n));
}

// The notation over libraries: its root item, the open libraries in their order (the design
// environment's own library left out), their classes, full class names and the current library.
void registerNotationLibraries()
{
    NOTservices n = NOTserviceTable();
    n.newRoot = NOTnewItem;
    n.openLibraries = [](std::vector<void*>& out) {
        libfile* ide = BASEideLibrary();
        for (libfile* l = nullptr; APPlibNext(l, false, nullptr);)
            if (l != ide)
                out.push_back(l);
    };
    n.libraryClasses = [](void* lib, int kind, bool filtered,
                          const std::function<void(const strxxx& name, int kind)>& each) {
        tqappfile* library = NOTopenLibrary(lib);
        if (!library)
            return false;
        int32_t number = 0;
        int found = 0;
        str255 name;
        if (kind == 0)
            while (library->nextClass(number, name, found, !filtered, !filtered))
                each(name, found);
        else
            while (library->nextClassOfKind(number, kind, name, !filtered, !filtered))
                each(name, kind);
        return true;
    };
    n.classFullName = [](void* lib, const strxxx& className, strxxx& out) {
        tqappfile* library = NOTopenLibrary(lib);
        out.set("", STRtagInternal);
        if (library)
            out.concat(library->internalName);
        out.concat(char(LOCchars.nameSeparator), STRtagInternal);
        out.concat(className);
    };
    n.currentLibrary = []() -> void* {
        if (methodcall* call = EXECrunningCall(CTXthreadContext()))
            if (NOTopenLibrary(call->classRef.library))
                return call->classRef.library;
        return APPgetCurrentLibrary();
    };
    NOTsetServices(std::move(n));
}

// ---- filecls: file classes and data files
// File classes get their class format; the data files the application opens are the core's open
// data files (its current data file, the one after a close, the name it shows); the notation's
// root answers the data files group and the current data file, and makes data file items.
void registerFileClasses()
{
    LIBservices library = LIBserviceTable();
    auto previous = library.newKindFormat;
    library.newKindFormat = [previous](int kind, tqappfile* lib, int32_t number, crb* record, int& error) -> APPFMT* {
        if (kind != LIBkindFile)
            return previous ? previous(kind, lib, number, record, error) : nullptr;
        filefmt* f = record   ? new filefmt(record, false, lib, &error)
                     : number ? new filefmt(lib, number, &error)
                              : new filefmt(static_cast<const crb*>(nullptr), lib, &error);
        if (error) {
            delete f;
            return nullptr;
        }
        return f;
    };
    auto closeAll = library.closeAllDataFiles;
    library.closeAllDataFiles = [closeAll] {
        APPcloseDataFile(nullptr, false);
        if (closeAll)
            closeAll();
    };
    LIBsetServices(std::move(library));

    SVCservices core = SVCserviceTable();
    core.data.isOpenFile = [](void* file) { return DMisOpenFile(static_cast<DMfileRef*>(file)); };
    core.data.otherOpenDataFile = [](void* excluding) -> void* {
        for (DMfileRef* f = nullptr; APPnextDataFile(f);)
            if (f != excluding)
                return f;
        return nullptr;
    };
    core.data.dataFileName = [](void* file, strxxx& out) { DMfileText(static_cast<DMfileRef*>(file), out, true); };
    // The library's file class groups that read from the old current data file (or from none)
    // read from the new one.
    core.data.dataFileChanged = [](void* library, void* oldFile, void* newFile, bool) {
        auto fileOf = [](void* f) {
            auto* ref = static_cast<DMfileRef*>(f);
            return ref && DMisOpenFile(ref) ? ref->file : nullptr;
        };
        DMrebindGroups(library, fileOf(oldFile), fileOf(newFile), 0, false);
    };
    SVCsetServices(std::move(core));

    NOTservices n = NOTserviceTable();
    n.newDataFileItem = [](void* file, notationitem* parent) -> notationitem* {
        return DMisOpenFile(static_cast<DMfileRef*>(file))
                   ? NOTnewDataFileItem(RECREF{}, static_cast<DMfileRef*>(file), parent, 0)
                   : nullptr;
    };
    auto child = n.rootChild;
    n.rootChild = [child](int id, const RECREF& ctx) -> notationitem* {
        if (id == 65)
            return NOTcurrentDataFileItem();
        return child ? child(id, ctx) : nullptr;
    };
    auto rootCall = n.rootCall;
    n.rootCall = [rootCall](notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result) {
        if (m1 == 69)
            return NOTdataFilesGroup(root, m2, m3, params, result) != 0;
        return rootCall && rootCall(root, m1, m2, m3, params, result);
    };
    NOTsetServices(std::move(n));
}

// objinst: instances in the notation (the running method's instance and its task as path
// steps, instance items and member-name items), their stored form for the lists' table
// instances, and the method commands that re-route a notation call.
void registerInstanceNotation()
{
    NOTservices n = NOTserviceTable();
    auto previousStep = n.stepItem;
    n.stepItem = [previousStep](int id, const RECREF& ctx, notationitem*& previous,
                                bool namesIteration) -> notationitem* {
        if (id == 77 || id == 88) {
            void* instance = ctx.getInstance();
            if (!instance || !INSTisValid(instance, 0))
                return nullptr;
            auto* level = static_cast<instlevel*>(instance);
            if (id == 77)
                return INSTnewItemRef(level, nullptr, 0);
            appinst* task = level->instance ? level->instance->task : nullptr;
            if (!task || !INSTisValid(task, 0))
                return nullptr;
            // A task of the task layer has a task item; any other task instance an instance item.
            if (auto* t = dynamic_cast<taskinst*>(task))
                return TASKnewTaskItem(t, nullptr, 0);
            return INSTnewItemRef(task, nullptr, 0);
        }
        return previousStep ? previousStep(id, ctx, previous, namesIteration) : nullptr;
    };
    n.newInstanceItem = [](void* instance) -> notationitem* {
        return instance && INSTisValid(instance, 0) ? INSTnewItemRef(static_cast<instlevel*>(instance), nullptr, 0)
                                                    : nullptr;
    };
    n.newMemberNameItem = [](const fldval& name) -> notationitem* { return new membernameitem(name); };
    n.nextMethodNameItem = INSTnextMethodNameItem;
    NOTsetServices(std::move(n));

    // rows: a list's table instance is stored as its instance's stored row and made again from it.
    ROWservices rows = ROWserviceTable();
    rows.instances.isValid = [](void* instance) { return INSTisLive(instance, 0, false, false); };
    rows.instances.requestClose = [](void* instance) {
        if (INSTisLive(instance, 0, false, false))
            static_cast<appinst*>(instance)->requestClose(true, false);
    };
    rows.instances.toStoredRef = [](void* instance) -> crb* {
        return INSTisLive(instance, 0, false, false) ? INSTtoRow(*static_cast<appinst*>(instance), false) : nullptr;
    };
    rows.instances.fromStoredRef = [](qlist&, const unsigned char* bytes, int32_t length) -> void* {
        return INSTfromBinary(nullptr, bytes, length, true, INSTsource::outside, INSTkindTable);
    };
    ROWsetServices(std::move(rows));
    INSTCMDcontribute();
}

// ---- seams: members whose implementations came with later layers
// calc: the texts inside stored notation paths are carried over to OS bytes by the notation,
// which reads the calculations embedded in computed names and parameter lists.
// values: dates of a library's formats use the running method's library, else the first open one.
// library: the date formats named in type texts are the library's date-format table.
// notation: file class columns are added and deleted through the file class format; an object
// instance answers its own properties before the instance base; member items say what they name.
// core: the national ordering lines live in their section of the settings store (platform), under
// the program's folder like every other setting.
void registerSeams()
{
    constexpr int INIsectionOrdering = 2;
    SVCservices core = SVCserviceTable();
    core.locale.readSetting = [INIsectionOrdering](const std::string& name, int maxChars, std::string& value) {
        return INIgetString(INIsectionOrdering, name.c_str(), value, maxChars + 1, true) > 0;
    };
    core.locale.writeSetting = [INIsectionOrdering](const std::string& name, const std::string& value) {
        INIputString(INIsectionOrdering, name.c_str(), value, true);
    };
    SVCsetServices(std::move(core));

    CALCservices calc = CALCserviceTable();
    calc.notation.recodePathItem = NOTrecodeTokenData;
    CALCsetServices(std::move(calc));

    FVALservices values = FVALserviceTable();
    values.library.dateFormat = [](int n, strxxx& out) {
        const auto& current = NOTserviceTable().currentLibrary;
        tqappfile* library = NOTopenLibrary(current ? current() : nullptr);
        for (libfile* l = nullptr; !library && APPlibNext(l, false, nullptr);)
            library = NOTopenLibrary(l);
        if (!library || n < 1 || n > LIBdateFormatCount(*library))
            return false;
        LIBgetDateFormat(*library, n, out, false);
        return true;
    };
    FVALsetServices(std::move(values));

    LIBservices library = LIBserviceTable();
    library.dateFormatText = [](tqappfile& lib, int n, strxxx& out) {
        if (n < 1 || n > LIBdateFormatCount(lib))
            return false;
        LIBgetDateFormat(lib, n, out, true);
        return true;
    };
    LIBsetServices(std::move(library));

    NOTservices n = NOTserviceTable();
    n.addFileColumn = FILEFMTappendColumn;
    n.deleteFileColumn = FILEFMTdeleteColumn;
    auto previousAttribute = n.instanceAttribute;
    n.instanceAttribute = [previousAttribute](void* level, notationitem* item, int m1, int m2, int m3,
                                              notationparams& params, fldval& result) {
        if (previousAttribute && previousAttribute(level, item, m1, m2, m3, params, result))
            return true;
        objinst* object = OBJfromLevel(level);
        return object && NOTobjectAttribute(*object, m1, m2, m3, params, result) != 0;
    };
    auto previousMember = n.memberOf;
    n.memberOf = [previousMember](notationitem* item, CLASSREF& cls, int& memberKind, int32_t& member,
                                  int32_t& itemNumber) {
        if (auto* m = NOTisItem(item) ? dynamic_cast<memberitem*>(item) : nullptr) {
            cls = m->ref();
            memberKind = m->kind();
            member = m->member();
            itemNumber = 0;
            return true;
        }
        return previousMember && previousMember(item, cls, memberKind, member, itemNumber);
    };
    NOTsetServices(std::move(n));
}

}  // namespace

// cmdaudit: what the call commands (exec/assigncommands.h) ask of the library and notation
// layers: a method found by name along the superclasses, the parent (superclass) level of an
// instance, the instances that notation root ids reach, and an instance's method called by name.
namespace {

// Superclass chains are refused when they loop; this bound only keeps a damaged library finite.
constexpr int kSuperclassSearchLimit = 64;

bool methodByName(const THRVclassRef& cls, const strxxx& name, bool superclassToo, RTmethodRecord& out)
{
    THRVclassRef at = cls;
    for (int depth = 0; depth < kSuperclassSearchLimit; ++depth) {
        tqappfile* library = openLibraryOf(at);
        if (!library)
            return false;
        int32_t method = -1;
        {
            int error = 0;
            INSTFMT format(library, at.classNumber, error);
            method = error ? -1 : format.findMethodByName(0, name);
        }
        if (method >= 0) {
            out.classRef = at;
            out.methodId = 0;
            out.line = int16_t(method);
            return true;
        }
        libfile* superLibrary = nullptr;
        int32_t superclass = 0;
        if (!superclassToo || !library->getSuperclass(at.classNumber, superLibrary, superclass, nullptr) ||
            !superLibrary || !superclass)
            return false;
        at = THRVclassRef{superLibrary, superclass};
    }
    return false;
}

// The instance a notation item stands for: an instance item's, a task item's, or the object an
// item refers to when that is a live instance.
void* instanceOfItem(notationitem* item)
{
    if (!item || !NOTisItem(item))
        return nullptr;
    if (instlevel* level = INSTgetFromObject(item))
        return level;
    if (taskinst* task = TASKofItem(item))
        return INSTisValid(task, 0) ? task : nullptr;
    void* object = nullptr;
    if (item->getObjectRef(&object, nullptr, false) && object && INSTisValid(object, 0))
        return object;
    return nullptr;
}

// The instance that a root id ($cwindow, $eventfield, ...) reaches from a context.
void* relatedInstance(const RECREF& ctx, int rootId)
{
    std::unique_ptr<notationitem> step(NOTnewPlainItem(int16_t(rootId), NOTnewItem()));
    notationitem* found = nullptr;
    void* instance = nullptr;
    if (NOTresolveChain(step.get(), ctx, found, false))
        instance = instanceOfItem(found);
    if (found && NOTisItem(found))
        delete found;
    return instance;
}

bool callByName(void* instance, const strxxx& name, fldval* const* values, int count, fldval& result)
{
    if (!instance || !INSTisValid(instance, 0) || count < 0)
        return false;
    // The runner takes the values as one array.
    std::unique_ptr<fldval[]> copies(count ? new fldval[size_t(count)] : nullptr);
    for (int i = 0; i < count; ++i)
        copies[size_t(i)].assign(*values[i]);
    return static_cast<instlevel*>(instance)->callMethod(nullptr, 0, &name, 0, nullptr, copies.get(), count, &result);
}

void registerCallCommands()
{
    EXECservices exec = EXECserviceTable();
    exec.library.methodByName = methodByName;
    exec.library.parentInstance = [](void* instance) -> void* {
        return instance && INSTisValid(instance, 0) ? static_cast<instlevel*>(instance)->next.get() : nullptr;
    };
    exec.library.relatedInstance = relatedInstance;
    exec.library.callByName = callByName;
    EXECsetServices(std::move(exec));
}

}  // namespace

void APPregisterLayers()
{
    // values: the objects a value holds (lists, record definitions and record buffers from rows,
    // references from calc), the tokens of field references and the catalogue of constants
    // (calc).
    FVALservices values;
    values.lists = LSTvalueListOps();
    values.definitions = LSTvalueDefinitionOps();
    values.buffers = LSTvalueBufferOps();
    values.references = REFholderOps();
    values.refs.packFieldRef = FVALpackFieldRef;
    values.constants = CALCconstantServices();
    FVALsetServices(std::move(values));

    // rows: value references are the column sources of lists (calc).
    ROWservices rows;
    rows.sources = REFlistSourceServices();
    // rows: the variables behind column sources and list handles are the data manager's
    // (datafile): a list is reached in its variable, not in a copy.
    rows.sources.valueOf = [](const FVALREF& ref, void*) -> fldval* {
        fldval* v = nullptr;
        DMgetFieldValRef(ref, v, true);
        return v;
    };
    rows.sources.read = [](const FVALREF& ref, void*, fldval& out) {
        DMgetFieldVal(ref, 0, 0, out);
        return true;
    };
    rows.sources.assign = [](const FVALREF& ref, void*, fldval& v) {
        DMputFieldVal(ref, v);
        return true;
    };
    // rows: values kept outside a record's row live in the data file's blocks (datafile).
    rows.file = DMrowFileServices();
    // rows: class-bound and calculated columns are the data manager's (datafile).
    rows.columns = DMcolumnServices();
    ROWsetServices(std::move(rows));

    // calc: names resolve through the SQL layer's resolver; command parameter lists are calc's own,
    // reached through its services by the tokenizer and detokenizer.
    CALCservices calc;
    calc.resolver = DMRcalcResolver();
    calc.paramListTokenizer = TOKparamListTokenizerService();
    calc.paramListShower = TOKparamListShowerService();
    // calc: the value holders of variable groups are the data file layer's record buffers.
    calc.variables.freeHolders = GROUPfreeHolders;
    // calc: variables and columns are read and assigned through the data manager (datafile).
    calc.data = DMcalcDataServices();
    CALCsetServices(std::move(calc));

    // core: the configuration list is a list of rows; the shell (platform) runs the core
    // start-up and shut-down, the periodic timer, the modal pump, the key state, the Ctrl
    // shortcuts and the start-up switches, and sees every application event.
    SVCservices core = SVCserviceTable();
    core.lists = LSTkernelLists();
    core.root.baseInit = [] { return BASEstartup(APPshell(), APPstartup()); };
    core.root.freeManagers = BASEshutDown;
    core.root.periodicTimer = FRMperiodicTimer;
    core.appEvents.shellEvent = APPshellEvent;
    core.shell.modalPump = APPmodalPump;
    core.shell.beep = os::displayBeep;
    core.shell.doubleClickTime = [] { return uint32_t(os::doubleClickTime()); };
    core.shell.isKeyDown = [](int key, bool queued) {
        return ((queued ? os::keyState(key) : os::keyAsyncState(key)) & 0x8000) != 0;
    };
    core.keys.ctrlCharacter = APPctrlCharacter;
    core.keys.ctrlShortcuts = APPctrlShortcuts;
    core.system.embedded = [] { return APPswitchState().embedded; };
    core.system.serverMode = APPserverMode;
    core.system.commandLine = [] { return APPstartup().commandLine; };
    // core: the data manager resets with the system and frees what it keeps in thread records.
    core.root.resetDataManager = DMresetAll;
    core.data.releaseRecord = DMreleaseThreadRecord;
    registerCommands(core.commands);
    core.appEvents.isLiveTopWindow = [](void* w) { return WNDisLiveTopWindow(w) != 0; };
    core.appEvents.isTopWindow = [](void* w) { return w && w == XWNDtopWindow(); };
    core.appEvents.windowEvent = [](qappevent& e, qevent*& result) {
        XWNDhandleEvent(static_cast<xwnd*>(e.window), e, result);
    };
    // core: the locale's localisation data file and the index work of a change of sort order are
    // the data file engine's (datafile).
    core.locale.dataFile = DMlocaleDataFile;
    core.locale.indexes = DMlocaleIndexWork();
    // exec: the standard data-entry commands are the data file commands' steps, and a thread
    // record that goes away takes their state with it.
    core.commands.methods = DATAENTRYcommand;
    core.data.releaseRecord = [](qthreadrec* record) {
        DMreleaseThreadRecord(record);
        DATAforgetRecord(record);
    };
    SVCsetServices(std::move(core));

    // platform: the window objects answer the shell's questions about them; the core start-up
    // starts the data manager, and the globals' release stops it. None of the layers above that
    // fill the rest is built yet.
    PLATservices platform = PLATserviceTable();
    registerWindowObjects(platform.windows);
    platform.startup.dataManagerInit = DMstart;
    platform.globals.freeDataGlobals = DMstop;
    PLATsetServices(std::move(platform));

    // sql: none of the layers that fill its services is built yet.

    // library: the kernel's list of open libraries is the library chain; the chain's application
    // events (first library opened, last library closing) run at once through the kernel. The
    // layers above that fill the rest of the library's services are not built yet.
    SVCservices withLibraries = SVCserviceTable();
    withLibraries.library.openLibraries = [] {
        std::vector<void*> out;
        libfile* l = nullptr;
        while (APPlibNext(l, false, nullptr))
            out.push_back(l);
        return out;
    };
    SVCsetServices(std::move(withLibraries));
    // library: its No/Yes questions (No the default, the question icon) and its OK boxes are the
    // kernel's message boxes.
    LIBservices library;
    library.appEvent = [](int code) { APPEVrunNow(code); };
    // library: the instances of a library are counted, asked and closed through the instance list.
    library.instanceCount = [](libfile& lib) { return INSTlibraryInstanceCount(&lib); };
    library.canCloseInstances = [](libfile& lib, void* task, bool force) {
        return INSTcanCloseLibrary(&lib, static_cast<appinst*>(task), force);
    };
    library.closeInstances = [](libfile& lib) { INSTcloseLibrary(&lib, true, false); };
    library.askNoYes = [](const strxxx& text) {
        const auto& box = SVCserviceTable().commands.messageBox;
        return box && box(text, 2, 32);
    };
    library.showText = [](const strxxx& text) {
        if (const auto& box = SVCserviceTable().commands.messageBox)
            box(text, 0, 48);
    };
    library.showError = [](int error) {
        const auto& box = SVCserviceTable().commands.messageBox;
        str255 text;
        ERRgetText(error, nullptr, text);
        if (box)
            box(text, 0, 48);
    };
    // library: the method name index finds notation ids through the notation's name table, and
    // names an id by its text (26000 + id up to its ":").
    library.notationId = [](const strxxx& name) { return NOTfindNameId(name.tag(), name.chars(), name.length()); };
    library.notationName = [](int id, strxxx& out) {
        RESloadString(26000 + id, out);
        if (int colon = out.pos(':', STRtagNeutral))
            out.setLength(colon - 1);
    };
    LIBsetServices(std::move(library));
    // library: its steps of the core start-up (required files, icon cache, the design
    // environment's session name and library) and of the shut-down.
    PLATservices withSteps = PLATserviceTable();
    withSteps.startup.requiredFiles = BASEcheckRequiredFiles;
    withSteps.startup.iconCache = ICNinit;
    withSteps.startup.ideSessionName = BASEloadIdeSessionName;
    withSteps.startup.ideLibrary = BASEopenIdeLibrary;
    withSteps.startup.shutDown = BASEshutDownLibraryLayer;
    // platform: the core's standard menus go through its own order; its shut-down closes the icon
    // cache, every instance (then the libraries whose close waited), empties the design
    // environment's tables and frees the instances' dynamic method table (library).
    withSteps.startup.installMenus = BASEinstallMenus;
    withSteps.core.closeIconCache = ICNclose;
    withSteps.core.closeAllInstances = INSTcloseAll;
    withSteps.core.deleteDeferredLibraries = libfile::endGlobalClose;
    withSteps.core.freeIdeTables = BASEfreeIdeTables;
    withSteps.core.libraryCleanUp = INSTfreeDynamicMethods;
    PLATsetServices(std::move(withSteps));
    // core: a fatal error empties the execution contexts' queues and the main event queue; the
    // root initialisation's start mode switches the windows (run mode when it is set, else design).
    SVCservices withFlush = SVCserviceTable();
    withFlush.library.emergencyCleanUp = BASEflushQueues;
    withFlush.root.setApplicationMode = [](int startMode) { BASEsetRunMode(startMode ? BASEmodeRun : BASEmodeDesign); };
    withFlush.root.switchWindowModes = BASEsetRunMode;
    SVCsetServices(std::move(withFlush));

    // notation: values hold notation items (stored as their token groups), and calculations
    // reach items, their tokens, their text and the path parser through the notation. The items
    // that stand for variables are the notation's own.
    FVALservices valuesWithItems = FVALserviceTable();
    valuesWithItems.items = NOTvalueItemOps();
    FVALsetServices(std::move(valuesWithItems));
    CALCservices calcWithNotation = CALCserviceTable();
    calcWithNotation.notation = NOTcalcNotationServices();
    CALCsetServices(std::move(calcWithNotation));

    // notation: lists and rows held in values answer their notation (properties, methods, columns,
    // rows and cells); the calculations of sort fields and the texts of smart lists' filters go
    // through the calculation layer. No working message is shown while lists sort (the window
    // layer is not built yet).
    ROWservices rowsWithLists = ROWserviceTable();
    rowsWithLists.sorting = LSTnotationSortServices();
    rowsWithLists.smart = LSTnotationSmartServices();
    // rows: a reference bound to a notation item that stands for a list (a cell holding one).
    rowsWithLists.sources.itemList = [](const FVALREF& ref) -> qlist* {
        notationitem* item = ref.getItem();
        return item ? LSTlistOfItem(item, false) : nullptr;
    };
    ROWsetServices(std::move(rowsWithLists));
    NOTservices notationWithLists = NOTserviceTable();
    notationWithLists.listCall = [](fldval& v, int m1, int m2, int m3, notationparams& params, fldval& result) {
        // A list variable that holds nothing yet is an empty list.
        qlist* list = v.type() == fftList ? v.getList(false, false, false) : v.getList(false, true, false);
        return list && LSTlistAttribute(params.item, *list, m1, m2, m3, params, result) != 0;
    };
    NOTsetServices(std::move(notationWithLists));

    // notation: the root item answers the groups of open libraries and variables; the library
    // layer gives the open libraries, their classes, class names and the current library.
    registerNotationLibraries();

    // exec: the execution contexts are the kernel's contexts (core), the main context runs from
    // the shell's main loop (platform), value references find a method call's context and its
    // transaction (calc), and a stopped call nests the main loop. The library layer (methods,
    // instances, tasks), the debugger and the web client server register theirs when built.
    registerExecution();
    registerTasks();
    registerTaskNotices();
    SRVprovideServices();

    // remap: the class formats pass their method lines and variable definitions through link
    // tables with the method layer's reference passes, and recompile classes with it.
    COPYregister();
    RECOMPILEregister();
    registerFileClasses();
    registerObjects();
    joinClassMembers();
    // compiler: the text of a method line becomes the line through the method text compiler
    // (exec), in strict mode in the context of the line's class.
    EXECservices withCompiler = EXECserviceTable();
    withCompiler.compiler.textToLines = INSTFMT2textToLines;
    EXECsetServices(std::move(withCompiler));
    registerInstanceNotation();
    registerSeams();
    registerCallCommands();
    SQLprovideServices();
}
