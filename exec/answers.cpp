#include "exec/answers.h"
#include "exec/librarycommands.h"

#include <cstdio>
#include <memory>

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
#include "core/eventmessage.h"
#include "core/keys.h"
#include "core/locale.h"
#include "core/rootapp.h"
#include "core/runtimereports.h"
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
#include "exec/linetext.h"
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
#include "notation/errnums.h"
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
#include "values/services.h"

namespace {

// The open library a class reference names, or null.
tqappfile* openLibraryOf(const THRVclassRef& cls)
{
    if (!cls.library || !libfile::isRegistered(cls.library))
        return nullptr;
    auto* library = dynamic_cast<tqappfile*>(static_cast<libfile*>(cls.library));
    return library && library->isOpen() ? library : nullptr;
}

// Superclass chains are refused when they loop; this bound only keeps a damaged library finite.
constexpr int kSuperclassSearchLimit = 64;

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

// Server mode: nobody watches the library named on the command line open and start, so what
// went wrong is said on stderr (and in the event log when logged is set).
void say(const strxxx& text, bool logged)
{
    str255 line(text);
    line.convertCharset(STRtagOs);
    std::string out(reinterpret_cast<const char*>(line.chars()), size_t(line.length()));
    std::fprintf(stderr, "zarvo: %s\n", TXTosToUtf8(out).c_str());
    std::fflush(stderr);
    if (logged && EVLOGisOpen())
        EVLOGreport(1, 1, 0xC000006Au, &line);
}

// A text of two values: its first "$" the first, its second the second.
str255 textWith(int number, const strxxx& first, const strxxx& second)
{
    str255 line;
    RESloadString(number, line);
    line.markersToNul();
    line.insertstrNul(first);
    line.insertstrNul(second);
    return line;
}

// A library that cannot open ends the program with its error: there is nothing to serve.
void endUnopenedLibrary(const strxxx& name, int error)
{
    str255 reason;
    ERRgetText(error, nullptr, reason);
    say(textWith(EXECtextLibraryNotOpened, name, reason), false);
    APPsetRunFailure(error);
    if (qeventqueue* q = EVTmainQueue())
        q->pushHead(new qcmdevent(EXECcommandQuit));
}

// A start-up that failed (the start-up task ended with an error no handler took, or it could not
// be opened) is reported as every failure is, and the program runs on, as a server does whose
// method failed: it still serves what it can. The run is a failed one all the same: the program
// ends with that error's number however it ends.
void noteFailedStart(const strxxx& name, const strxxx* reason, int error)
{
    str255 number;
    stri(error, number);
    if (reason)
        say(*reason, true);
    say(textWith(EXECtextStartFailed, name, number), true);
    APPsetRunFailure(error);
}

void noteLibraryStart(const strxxx& name, int error, int failuresBefore, int startError)
{
    if (!APPserverMode())
        return;
    if (error) {
        endUnopenedLibrary(name, error);
        return;
    }
    if (CTXunhandledFailures() != failuresBefore) {
        // The failure itself is reported already.
        int32_t number = 0;
        str255 text;
        RTgetErrCode(number, text);
        noteFailedStart(name, nullptr, number > 100000 ? number - 100000 : number > 0 ? number : EXECerrNoErrorNumber);
        return;
    }
    // A start-up task that could not be opened started nothing: a damaged class is reported
    // already by the library; a name that names no task class is said here.
    if (startError == LIBerrNoStartupTask) {
        str255 reason;
        ERRgetText(startError, nullptr, reason);
        noteFailedStart(name, &reason, startError);
    } else if (startError) {
        noteFailedStart(name, nullptr, startError);
    }
}

}  // namespace

// The lines of a method's stored code as the library layer reads them; false when they do not add
// up to the code.
bool EXECreadMethodLines(const std::string& code, std::vector<LIBservices::methodLine>& out)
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

// A method's stored lines from its class record: the method id is the item, the index the
// method within it.
bool EXECreadStoredLines(const THRVclassRef& cls, int16_t id, int16_t index, handle& block)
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

bool EXECrunningMethodLine(const RECREF& ctx, void*& library, int32_t& classNumber, int16_t& item, int16_t& method,
                           int16_t& line)
{
    const methodcall* call = EXECcallOf(ctx);
    if (!call || !call->classRef.library)
        return false;
    library = call->classRef.library;
    classNumber = call->classRef.classNumber;
    item = call->storedId;
    method = call->index;
    line = int16_t(call->lineNumber);
    return true;
}

bool EXECmethodLineText(void* library, int32_t classNumber, int16_t item, int16_t method, int16_t line, strxxx& out)
{
    handle block;
    if (line < 1 || !EXECreadStoredLines(THRVclassRef{library, classNumber}, item, method, block))
        return false;
    int32_t p = 0;
    for (int n = 1; n <= line; ++n)
        if (!SEQnextLine(block, p))
            return false;
    // The names of the line are shown as the method sees them: its class's and its own variables.
    std::unique_ptr<methodcall> shown(methodcall::initForClass(library, classNumber, item, method));
    recdef* locals = INSTmethodVariableDef(static_cast<tqappfile*>(library), classNumber, item, method);
    int error = 0;
    shown->setVariables(locals ? RECDEFinitFrom(*locals, error) : RECDEFinit(error));
    RECDEFdelete(locals);
    EXECmakeCallVariables(*shown);
    seqnrec reader(block, p);
    SEQlineText(reader, CLASSREF{static_cast<tqappfile*>(library), classNumber}, shown->contextRecord, out, nullptr);
    return true;
}

// A method's place in messages: the class's name, "/", the id and "/" when it is not 0, and the
// method's name.
void EXECmethodPlace(const THRVclassRef& cls, int16_t id, int16_t index, strxxx& out)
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
int EXEClineMethodReference(seqnrec& line, const RECREF& ctx, RTmethodRecord& out)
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
recdef* EXECvariableGroupDef(void* owner, intptr_t key)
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
int EXECstoreVariableDef(const RECREF& ctx, int32_t kind, int method, int line, recdef& def)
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
bool EXECinstanceInfo(void* instance, REFinstanceInfo& out)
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

// The start-up opens, run once from the main loop after the core start-up: the first library
// asked for so far (else the one the command line names) opens with its start-up task, and later
// ones open at once.
void EXECrunStartupOpens(const strxxx& commandLineLibrary)
{
    int failuresBefore = CTXunhandledFailures();
    str255 name;
    int startError = 0;
    int error = APPstartupOpens(&name, &commandLineLibrary, &startError);
    noteLibraryStart(name, error, failuresBefore, startError);
}

bool EXECmethodByName(const THRVclassRef& cls, const strxxx& name, bool superclassToo, RTmethodRecord& out)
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

// The instance that a root id ($cwindow, $eventfield, ...) reaches from a context.
void* EXECrelatedInstance(const RECREF& ctx, int rootId)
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

bool EXECcallByName(void* instance, const strxxx& name, fldval* const* values, int count, const FVALREF* refs,
                    fldval& result)
{
    if (!instance || !INSTisValid(instance, 0) || count < 0)
        return false;
    // The runner takes the values as one array: they are the caller's passing values, given up
    // to the method's parameters.
    std::unique_ptr<fldval[]> copies(count ? new fldval[size_t(count)] : nullptr);
    for (int i = 0; i < count; ++i)
        copies[size_t(i)].take(*values[i]);
    EXECpassingValues passing(copies.get(), count, refs);
    return static_cast<instlevel*>(instance)->callMethod(nullptr, 0, &name, 0, nullptr, copies.get(), count, &result);
}


// ---- methods' code and places

bool EXECupgradeMethodCode(std::string& code, tqappfile* library, int32_t number)
{
    return SEQupgradeMethodCode(code, CLASSREF{library, number});
}

int EXECclassKindOf(const THRVclassRef& cls)
{
    tqappfile* library = openLibraryOf(cls);
    return library ? library->getClassKind(cls.classNumber) : 0;
}

// A method without variables has no definition, so its calls make no group.
recdef* EXECmethodVariables(const THRVclassRef& cls, int16_t id, int16_t index)
{
    tqappfile* library = openLibraryOf(cls);
    recdef* def = library ? INSTmethodVariableDef(library, cls.classNumber, id, index) : nullptr;
    if (def && RECDEFcolumnCount(def) == 0) {
        RECDEFdelete(def);
        def = nullptr;
    }
    return def;
}

void* EXECparentInstance(void* instance)
{
    return instance && INSTisValid(instance, 0) ? static_cast<instlevel*>(instance)->next.get() : nullptr;
}

int EXECremapClassReferences(INSTFMT& format, void* table, bool ownOnly)
{
    return table ? INSTFMTremapReferences(format, *static_cast<klinktab*>(table), ownOnly) : 0;
}

int EXECremapItemLines(INSTFMT& format, void* table, int item, bool cancellable)
{
    return table ? INSTFMTremapItemLines(format, *static_cast<klinktab*>(table), item, cancellable) : 0;
}


// ---- variables and references

// The main context's table is the data manager's own (null answers it); a worker context keeps
// its own. Only a context of the chain is trusted with a table.
VARTtable* EXECvariableTableOf(qcontext* c)
{
    for (qcontext* w = c ? CTXnext(false, nullptr) : nullptr; w; w = CTXnext(false, w))
        if (w == c)
            return &w->variables;
    return nullptr;
}

qcontext* EXECnextContext(qcontext* previous) { return CTXnext(true, previous); }

bool EXECisMainContext(qcontext* c) { return !c || c == CTXmain(); }

recdef* EXECcontextColumnDef(const RECREF& ctx, int32_t kind, int method, int line)
{
    return INSTcontextDef(ctx, kind, method, line);
}

bool EXEClibraryIsOpen(void* library) { return openLibraryOf(THRVclassRef{library, 0}) != nullptr; }

int EXECreferenceClassKind(void* o, int32_t cls)
{
    tqappfile* library = openLibraryOf(THRVclassRef{o, 0});
    return library ? library->getClassKind(cls) : 0;
}

bool EXECclassExists(void* o, int32_t cls)
{
    tqappfile* library = openLibraryOf(THRVclassRef{o, 0});
    return library && library->classExists(cls);
}

bool EXECsuperclassOf(void* o, int32_t cls, void*& outLibrary, int32_t& outClass)
{
    tqappfile* library = openLibraryOf(THRVclassRef{o, 0});
    libfile* found = nullptr;
    if (!library || !library->getSuperclass(cls, found, outClass, nullptr))
        return false;
    outLibrary = found;
    return true;
}

bool EXECtaskClassOf(void* o, int32_t cls, void*& outLibrary, int32_t& outClass)
{
    tqappfile* library = openLibraryOf(THRVclassRef{o, 0});
    libfile* found = nullptr;
    if (!library || !library->getTaskClass(cls, found, outClass))
        return false;
    outLibrary = found;
    return true;
}

bool EXECworkersExist() { return CTXnext(false, nullptr) != nullptr; }

void* EXECrunningInstanceOf(qcontext* c)
{
    if (!c)
        return nullptr;
    qlockGuard guard;
    for (qevent* e = c->head(); e; e = e->next)
        if (e->kind == EVTkindMethodCall)
            return static_cast<methodcall*>(e)->getInstance();
    return nullptr;
}

qcontext* EXECmethodCallContext(void* call)
{
    return methodcall::isValid(call) ? static_cast<methodcall*>(call)->owningContext() : nullptr;
}

dmtrans* EXECtransactionOf(qcontext* c) { return c && c->methodContext ? c->methodContext->current : nullptr; }

// ---- execution contexts

bool EXEConMainContext() { return !CTXmain() || CTXthreadContext() == CTXmain(); }

void EXECresetRunMode() { RTsetMode(0, false, false); }

void EXECnestMainLoop(const qevent* stop) { APPmainLoop(stop); }

// In server mode with an event log, a worker's failure is an error event there.
bool EXEClogWorkerFailure(const strxxx& title, const strxxx& text, const strxxx& place)
{
    return APPserverMode() && EVLOGisOpen() && EVLOGreport(1, 1, 0xC000006Au, &title, &text, &place) == 1;
}

void EXECcontextRecords(qcontext* c, void*& methodContext, qthreadrec*& record)
{
    methodContext = c->methodContext;
    record = &c->record;
}

qeventqueue* EXECcontextQueue(qcontext* c) { return c; }

// Until method lines are shown as text, the line is given by its number.
bool EXECinnermostMethod(strxxx& method, strxxx& line)
{
    methodcall* call = EXECrunningCall(CTXthreadContext());
    if (!call)
        return false;
    CTXmethodPlace(call, method);
    std::string number = std::to_string(call->lineNumber);
    line.set(number.data(), int(number.size()), STRtagInternal);
    return true;
}

qevent* EXECmainContextEventMessage(bool pendingOnly)
{
    qcontext* main = CTXmain();
    return main ? main->firstEventMessage(pendingOnly) : nullptr;
}

void EXECcreateMainContext() { CTXcreateMain(); }

bool EXECmainContextIdle() { return !CTXmain() || !CTXmain()->head(); }

qevent* EXECmakeMethodCall(const RTmethodRecord& m, std::function<void()> onEnd)
{
    methodcall* call = methodcall::initForClass(m.classRef.library, m.classRef.classNumber, m.methodId, m.line);
    call->onEnd = std::move(onEnd);
    return call;
}

void EXECqueueOnMain(qevent* o)
{
    if (qcontext* main = CTXmain())
        main->insertAfter(o, nullptr);
    else
        delete o;
}

void EXECqueueOnRunningContext(qevent* o)
{
    if (qcontext* c = CTXthreadContext())
        c->insertAfter(o, nullptr);
    else
        delete o;
}

// Discarding cancels: a call that is running now is deleted by its context, not under it.
void EXECdiscardMainContext()
{
    if (qcontext* main = CTXmain())
        main->cancelUpTo(nullptr, nullptr, false);
}

void EXECdiscardCurrentContext()
{
    if (qcontext* c = CTXthreadContext())
        c->cancelUpTo(nullptr, nullptr, false);
}

void EXECdiscardAllContexts()
{
    for (qcontext* c = CTXnext(true, nullptr); c; c = CTXnext(true, c))
        c->cancelUpTo(nullptr, nullptr, false);
}

void* EXECrunningLibrary()
{
    methodcall* call = EXECrunningCall(CTXthreadContext());
    return call ? call->classRef.library : nullptr;
}

void* EXECrunningContextRecord()
{
    methodcall* call = EXECrunningCall(CTXthreadContext());
    return call ? &call->contextRecord : nullptr;
}

bool EXECmainContextReady() { return CTXmain() && CTXmain()->isReady(); }

bool EXECmainContextContains(const qevent* o) { return CTXmain() && CTXmain()->contains(o); }

bool EXEChasRunningContext() { return CTXthreadContext() != nullptr; }

// The running method's library when it is open, else the current library.
void* EXECrunningLibraryOrCurrent()
{
    if (methodcall* call = EXECrunningCall(CTXthreadContext()))
        if (NOTopenLibrary(call->classRef.library))
            return call->classRef.library;
    return APPgetCurrentLibrary();
}

// ---- tasks

int EXECtaskStartup()
{
    TASKmakeDefault();
    return 0;
}

void* EXECdefaultTask() { return static_cast<appinst*>(TASKdefault()); }

void EXECactivateLibraryTask(void* library) { TASKsetDefaultTask(static_cast<libfile*>(library)); }

void EXECsendTaskEvent308()
{
    constexpr int shutDownEvent = 308;
    TASKsendToAll(shutDownEvent, nullptr, 0);
}

void EXECcloseTasks()
{
    for (taskinst* t = nullptr; TASKnextTask(t);)
        if (!t->isDefault()) {
            t->close(true);
            t = nullptr;
        }
    TASKfreeDefault();
    TASKfreeTable();
    MCACHEfreeAll();
}

void* EXECcurrentTask() { return static_cast<appinst*>(TASKcurrent()); }

void EXECswitchTask(appinst* task) { TASKsetCurrentTask(task, false); }

namespace {

// Whether the start-up task's class reads whole: its record, found by its number (a damaged
// number index loses it while the name index still finds it), and its methods, which a damaged
// list would leave out without a word, so that the task would open and do nothing.
bool startupClassReads(tqappfile& file, int32_t number)
{
    const int reportsBefore = RTruntimeReportCount();
    crb* record = nullptr;
    if (file.getClassRecord(number, record, true) != 0)
        return false;
    int error = 0;
    {
        INSTFMT format(&file, number, error);
        if (!error)
            format.getMethodCount(0);
    }
    file.releaseClassRecord(number);
    return !error && RTruntimeReportCount() == reportsBefore;
}

}  // namespace

int EXECopenStartupTask(libfile& lib, const strxxx& taskClass, int, const unsigned char*, int32_t)
{
    auto* file = dynamic_cast<tqappfile*>(&lib);
    int32_t number = 0;
    int kind = 0;
    str255 className(taskClass);
    if (!file || !file->findClassByName(className, number, kind, true, true))
        return 0;
    if (!startupClassReads(*file, number))
        return LIBerrClassTableDamaged;
    // The task takes the library's name, which no other open library has: libraries whose
    // start-up task classes share a name each start their own.
    str255 name(lib.internalName);
    // A library command's values in parentheses go to the task's construction.
    std::vector<fldval> values = EXECtakeStartupValues();
    taskinst* task = nullptr;
    TASKopen(CLASSREF{file, number}, &name, values.empty() ? nullptr : values.data(),
                     values.empty() ? INSTnoParameters : int(values.size()), &lib, task);
    return 0;
}

// A class that changes takes its cached methods with it, and tasks whose control method lies in
// the class read their event list again.
void EXECclassChanged(tqappfile& lib, int32_t number)
{
    MCACHEdiscardClass(THRVclassRef{&lib, number});
    for (taskinst* t = nullptr; TASKnextTask(t);)
        t->classChanged(CLASSREF{&lib, number});
}

// A class whose record changed in memory or left the class cache lets go of its cached methods.
void EXECclassRecordChanged(tqappfile& lib, int32_t number) { MCACHEdiscardClass(THRVclassRef{&lib, number}); }

// A library that closes takes its cached methods with it.
void EXEClibraryClosing(libfile& lib) { MCACHEdiscardLibrary(&lib); }

bool EXECactivateTaskForCall(methodcall& call) { return TASKactivateForCall(&call); }

bool EXECtaskShares(void* task) { return task && static_cast<appinst*>(task)->isShared(); }

void* EXECtaskLibrary(void* task) { return BASEtaskLibrary(task); }

void EXECpostTaskNotice(int notification) { TASKpostCommand(notification, 0); }

void EXECsendTaskNotice(int32_t notification, int32_t argument)
{
    fldvalbuf value;
    value.setLong(argument);
    TASKsendValueToAll(notification, value);
}

notationitem* EXECnewTaskItem(void* task) { return TASKnewTaskItem(static_cast<taskinst*>(task), nullptr, 0); }

// ---- class formats and the notation's root

namespace {

// A format made by record, by number, or new; null with error set when it failed.
template <typename Format>
APPFMT* madeOrNull(Format* made, const int& error)
{
    if (!error)
        return made;
    delete made;
    return nullptr;
}

}  // namespace

APPFMT* EXECnewKindFormat(int kind, tqappfile* lib, int32_t number, crb* record, int& error)
{
    if (kind == INSTkindObject) {
        if (!record && !number)
            return nullptr;
        return madeOrNull(record ? new objfmt(record, false, lib, error) : new objfmt(lib, number, error), error);
    }
    if (kind == LIBkindFile)
        return madeOrNull(record   ? new filefmt(record, false, lib, &error)
                          : number ? new filefmt(lib, number, &error)
                                   : new filefmt(static_cast<const crb*>(nullptr), lib, &error),
                          error);
    if (kind == INSTkindTask || kind == INSTkindRemoteTask)
        return madeOrNull(record   ? new taskfmt(record, false, lib, &error)
                          : number ? new taskfmt(lib, number, &error)
                                   : new taskfmt(static_cast<const crb*>(nullptr), lib, kind, &error),
                          error);
    return nullptr;
}

notationitem* EXECrootChild(int id, const RECREF& ctx)
{
    constexpr int currentDataFile = 65;
    if (id == currentDataFile)
        return NOTcurrentDataFileItem();
    return TASKrootChild(id, ctx);
}

bool EXECrootCall(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    constexpr int dataFilesGroup = 69;
    if (m1 == dataFilesGroup)
        return NOTdataFilesGroup(root, m2, m3, params, result) != 0;
    if (m1 == NOTidCTaskId)
        return TASKrunningTaskNumber(m2, m3, params, result);
    return TASKrootGroup(root, m1, m2, m3, params, result);
}

notationitem* EXECinstanceStep(int id, const RECREF& ctx, notationitem*&, bool)
{
    constexpr int runningInstance = 77;
    constexpr int runningTask = 88;
    constexpr int eventField = 84;
    constexpr int currentObject = 62;
    constexpr int fieldOfEvent = 89;
    // A field's own method called on the field has that field as $cfield.
    if (id == eventField)
        if (methodcall* running = EXECcallOf(ctx); running && running->fieldItem())
            return running->fieldItem()->clone();
    if (id == eventField || id == currentObject || id == fieldOfEvent) {
        // The event being handled: its field while it is not finished; $cfield and $cobject
        // otherwise take the object the event is for.
        evtmessage* m = EVTcurrentMessage();
        if (!m)
            return nullptr;
        fldbasic* f = m->fieldEvent ? m->liveField() : nullptr;
        const auto& item = EXECserviceTable().fields.liveFieldItem;
        if (f && item && (id == currentObject || !m->finished))
            return item(f);
        void* target = id == fieldOfEvent || m->fieldEvent ? nullptr : m->liveInstance();
        if (!target || !INSTisValid(target, 0))
            return nullptr;
        auto* level = static_cast<instlevel*>(target);
        return INSTnewItemRef(level->instance && INSTisValid(level->instance, 0) ? level->instance : level, nullptr, 0);
    }
    if (id != runningInstance && id != runningTask)
        return nullptr;
    void* instance = ctx.getInstance();
    if (!instance || !INSTisValid(instance, 0))
        return nullptr;
    auto* level = static_cast<instlevel*>(instance);
    // A method of a superclass runs on its level, but the running instance is the whole instance:
    // its own class answers its methods first (a subclass's definition included).
    if (id == runningInstance)
        return INSTnewItemRef(level->instance && INSTisValid(level->instance, 0) ? level->instance : level, nullptr, 0);
    appinst* task = level->instance ? level->instance->task : nullptr;
    if (!task || !INSTisValid(task, 0))
        return nullptr;
    // A task of the task layer has a task item; any other task instance an instance item.
    if (auto* t = dynamic_cast<taskinst*>(task))
        return TASKnewTaskItem(t, nullptr, 0);
    return INSTnewItemRef(task, nullptr, 0);
}
