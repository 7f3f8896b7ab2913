// Method calls and the executor: see methodcall.h.
#include "exec/methodcall.h"

#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ZV_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ZV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ZV_POISON(p, n) ((void)(p), (void)(n))
#define ZV_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

#include "core/handlers.h"
#include "core/services.h"
#include "core/thread.h"
#include "core/ticks.h"
#include "datafile/errnums.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "exec/assigncommands.h"
#include "exec/callvars.h"
#include "exec/commands.h"
#include "exec/compiledloops.h"
#include "exec/context.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "exec/linetext.h"
#include "exec/methodcache.h"
#include "exec/methodline.h"
#include "exec/seqlog.h"
#include "exec/services.h"
#include "os/quitsignal.h"
#include "library/classref.h"
#include "notation/item.h"
#include "notation/params.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

const EXEClibrary& lib() { return EXECserviceTable().library; }

// The run of lines in progress on this thread (the innermost), and the call it runs: a handler
// that asks for the call of its context record finds it here without asking the registry.
struct runningHere {
    methodcall* call = nullptr;
    const bool* gone = nullptr;
};
thread_local runningHere innermost;

// The memory of calls dropped on this thread, for the next calls made on it. Blocks kept are
// poisoned for the address checker, so a use after the call's end is still caught.
struct callMemory {
    static constexpr int most = 16;
    void* blocks[most] = {};
    int count = 0;
    bool closed = false;
    ~callMemory()
    {
        for (int i = 0; i < count; ++i) {
            ZV_UNPOISON(blocks[i], sizeof(methodcall));
            ::operator delete(blocks[i]);
        }
        count = 0;
        closed = true;
    }
};
thread_local callMemory spareCalls;

bool debuggerActive() { return SVCask(SVCdebuggerServices().isActive, false); }

// The log reads the line through a reader of its own, so the handler's reader starts fresh.
void logLine(methodcall& call, const handle& block, int32_t at)
{
    seqnrec line;
    int32_t total = 0;
    if (!line.parseAt(block, at, total))
        return;
    str255 text;
    CLASSREF cls{static_cast<tqappfile*>(call.classRef.library), call.classRef.classNumber};
    SEQlineText(line, cls, call.contextRecord, text, nullptr);
    SEQLOGmaskSecret(line.command(), text);
    SEQLOGwriteLine(call, text);
}

// Whether a call queued on the context is inside a critical block.
bool anyCritical(qcontext& context)
{
    qlockGuard guard;
    for (qevent* e = context.head(); e; e = e->next)
        if (e->kind == EVTkindMethodCall && static_cast<methodcall*>(e)->criticalDepth > 0)
            return true;
    return false;
}

}  // namespace

methodcall::methodcall(void* instance, void* library, int32_t classNumber, int16_t requested, int16_t stored,
                       int16_t idx)
    : qevent(EVTkindMethodCall), requestedId(requested), storedId(stored), index(idx), instance_(instance)
{
    classRef.library = library;
    classRef.classNumber = classNumber;
    // The instance is kept with its serial: a later instance at the same address is not this one.
    // A serial found is that of a live instance: asking again whether it lives is not needed.
    instanceSerial_ = instance && lib().instanceSerial ? lib().instanceSerial(instance) : 0;
    if (!instance || (!instanceSerial_ && (!lib().instanceIsLive || !lib().instanceIsLive(instance, 0))))
        instance_ = nullptr;
    buildContextRecord();
    REGenter(this, EXECcallTag, serial);
    if (requestedId >= 8192 && lib().resolveMethodId) {
        int16_t r = lib().resolveMethodId(instance_, classRef, requestedId);
        if (instance_ ? r >= 0 : r != 0)
            requestedId = storedId = r;
    }
    useCache = MCACHEallowedId(storedId) ? 1 : 0;
}

void* methodcall::operator new(size_t size)
{
    callMemory& spare = spareCalls;
    if (size == sizeof(methodcall) && spare.count > 0) {
        void* block = spare.blocks[--spare.count];
        ZV_UNPOISON(block, sizeof(methodcall));
        return block;
    }
    return ::operator new(size);
}

void methodcall::operator delete(void* pointer, size_t size)
{
    if (!pointer)
        return;
    callMemory& spare = spareCalls;
    if (size == sizeof(methodcall) && !spare.closed && spare.count < callMemory::most) {
        ZV_POISON(pointer, sizeof(methodcall));
        spare.blocks[spare.count++] = pointer;
        return;
    }
    ::operator delete(pointer);
}

methodcall* methodcall::initForClass(void* library, int32_t classNumber, int16_t id, int16_t idx)
{
    return new methodcall(nullptr, library, classNumber, id, id, idx);
}

methodcall::~methodcall()
{
    for (runMark* m = runs_; m; m = m->outer)
        m->gone = true;
    // A handler call that goes away without ending normally is no longer active.
    if (handlerDepth > 0)
        if (qcontext* c = owningContext()) {
            int32_t value;
            str255 text;
            ERRHdeactivate(c->activeHandlers, classRef, storedId, index, value, text);
        }
    runExitActions();
    if (depthContext_)
        --depthContext_->callDepth;
    releaseVariables();
    setVariables(nullptr);
    presetLines_ = false;
    running = 0;
    letGoOfBinding();
    if (retiredEntry_)
        releaseEntry(retiredEntry_);
    REGleave(this);
    if (finishedByte)
        *finishedByte = 1;
    if (onEnd)
        onEnd();
}

methodcall* EXECrunningCall(qcontext* context)
{
    if (!context)
        return nullptr;
    qlockGuard guard;
    for (qevent* e = context->head(); e; e = e->next)
        if (e->kind == EVTkindMethodCall && static_cast<methodcall*>(e)->running)
            return static_cast<methodcall*>(e);
    return nullptr;
}

void methodcall::buildContextRecord()
{
    contextRecord.clear();
    if (instance_)
        contextRecord.initInstance(instance_, classRef.library, classRef.classNumber);
    else
        contextRecord.setClass(classRef.library, classRef.classNumber);
    contextRecord.methodCall = this;
}

bool methodcall::isValid(const void* pointer) { return pointer && REGisLive(pointer, EXECcallTag); }

bool EXECreadLine(const methodcall& call, int32_t offset, seqnrec& reader)
{
    if (const methodcacheentry* e = call.cacheEntry()) {
        int i = e->lineIndexOfOffset(offset);
        if (i <= e->lineCount && e->offsets[size_t(i)] == offset) {
            e->attach(reader, i);
            return true;
        }
        reader.clear();
        return false;
    }
    int32_t total = 0;
    return call.lines() && reader.parseAt(*call.lines(), offset, total);
}

methodcall* EXECcallOf(const RECREF& ctx)
{
    if (innermost.call && ctx.methodCall == innermost.call && !*innermost.gone)
        return innermost.call;
    return methodcall::isValid(ctx.methodCall) ? static_cast<methodcall*>(ctx.methodCall) : nullptr;
}

void* methodcall::getInstance() const
{
    if (!instance_ || !lib().instanceIsLive || !lib().instanceIsLive(instance_, instanceSerial_))
        return nullptr;
    return instance_;
}

qcontext* methodcall::owningContext() const
{
    if (owner && owner->kind == EXECkindContext)
        return static_cast<qcontext*>(owner);
    return CTXmain();
}

qevent* methodcall::clone() const
{
    auto* c = new methodcall(instance_, classRef.library, classRef.classNumber, requestedId, storedId, index);
    c->handlerDepth = handlerDepth;
    c->instance_ = getInstance() ? instance_ : nullptr;
    c->instanceSerial_ = instanceSerial_;
    c->useCache = useCache;
    c->buildContextRecord();
    if (prepared)
        c->prepare();
    return c;
}

void methodcall::execute()
{
    qcontext* context = CTXthreadContext();
    if (!context) {
        delete this;
        return;
    }
    const uint32_t mySerial = serial;
    int result = run(*context, nullptr);
    if (REGisLive(this, EXECcallTag, mySerial))
        delete this;
    // A failure here has no error handler to go to: it is reported, never fatal.
    if (result >= 100)
        ERRreportNoLocation(false, result);
}

// ---- methods found by name

namespace {

struct nameMemo {
    uint64_t generation = 0;
    THRVclassRef cls;
    int line = 0;
    str255 name;
    int method = -1;
};
constexpr int nameMemos = 8;
thread_local nameMemo memos[nameMemos];
thread_local int nextMemo = 0;

}  // namespace

int EXECmethodOfName(const THRVclassRef& cls, int line, const strxxx& name, const std::function<int()>& look)
{
    const uint64_t now = MCACHEgeneration();
    for (const nameMemo& m : memos)
        if (m.generation == now && m.cls.library == cls.library && m.cls.classNumber == cls.classNumber &&
            m.line == line && m.name.tag() == name.tag() && m.name.length() == name.length() &&
            std::memcmp(m.name.chars(), name.chars(), size_t(name.length())) == 0)
            return m.method;
    const int method = look();
    // The look may have changed a class: the generation it is kept with is the one after it.
    if (method >= 0) {
        nameMemo& m = memos[nextMemo];
        nextMemo = (nextMemo + 1) % nameMemos;
        m.generation = MCACHEgeneration();
        m.cls = cls;
        m.line = line;
        m.name = name;
        m.method = method;
    }
    return method;
}

// ---- binding

int methodcall::prepare()
{
    if (prepared)
        return 0;
    if (presetLines_) {
        prepared = 1;
        return 0;
    }
    letGoOfBinding();
    // The definition stays once the call's variables exist: the data manager holds them.
    if (!classRef.isNull()) {
        int line = 0;
        if (methodcacheentry* e = MCACHEbind(classRef, storedId, index, useCache != 0, position, line)) {
            entry_ = e;
            bound_ = &e->block;
            if (!variablesCreated_) {
                // The entry's definition serves the call while it is bound (releaseEntry).
                setVariables(nullptr);
                variables_ = e->variables;
                ownsVariables_ = false;
            }
            if (line > 0)
                lineNumber = int16_t(line - 1);
            prepared = 1;
            return 0;
        }
    }
    if (!classRef.isNull() && !variablesCreated_ && lib().readVariables)
        setVariables(lib().readVariables(classRef, storedId, index));
    auto block = std::make_unique<handle>();
    int result = 0;
    if (classRef.isNull()) {
        result = 1;
    } else if (!lib().readLines || !lib().readLines(classRef, storedId, index, *block)) {
        block->setSize(0);
    }
    bindOwnBlock(std::move(block));
    prepared = 1;
    return result;
}

void methodcall::bindOwnBlock(std::unique_ptr<handle> block)
{
    if (block->size() < 1) {
        if (!block->setSize(1))
            ERRoutOfMemory("SEQNREC", __LINE__);
        block->data()[0] = 0;
    }
    letGoOfBinding();
    lines_ = std::move(block);
    bound_ = lines_.get();
}

void methodcall::letGoOfBinding()
{
    // The line that runs now reads the old binding until the run ends.
    // Only the first binding let go of in a run is the one the line reads: a later one was
    // bound since and never read.
    if (running && !retired_ && !retiredEntry_) {
        retired_ = std::move(lines_);
        retiredEntry_ = entry_;
        entry_ = nullptr;
    }
    lines_.reset();
    if (entry_)
        releaseEntry(entry_);
    bound_ = nullptr;
}

void methodcall::releaseEntry(methodcacheentry*& e)
{
    if (variables_ && !ownsVariables_ && variables_ == e->variables) {
        int error = 0;
        recdef* copy = RECDEFinitFrom(*variables_, error);
        if (error) {
            RECDEFdelete(copy);
            copy = nullptr;
        }
        variables_ = copy;
        ownsVariables_ = true;
    }
    MCACHErelease(e);
    e = nullptr;
}

void methodcall::unprepare()
{
    if (!presetLines_)
        letGoOfBinding();
    prepared = 0;
}

void methodcall::setCached(bool cached)
{
    if (cached) {
        if (!MCACHEallowedId(storedId))
            return;
        if (debuggerActive() && !SVCask(EXECserviceTable().cache.debuggerAllows, false))
            return;
        useCache = 1;
        unprepare();
    } else {
        useCache = 0;
        MCACHEdiscard(classRef, storedId, index);
    }
}

void methodcall::setLines(handle&& block)
{
    bindOwnBlock(std::make_unique<handle>(std::move(block)));
    presetLines_ = true;
    prepared = 1;
}

// ---- parameters

void methodcall::assignParameters(int count, fldval* const* values)
{
    pendingParams_.clear();
    for (int i = 0; i < count; ++i) {
        auto v = std::make_unique<fldval>();
        if (values && values[i])
            v->assign(*values[i]), v->makeOwnCopy();
        pendingParams_.push_back(std::move(v));
    }
    paramsAssigned = 0;
}

bool methodcall::holdsPendingParameters(fldval* const* values, int count) const
{
    if (!values || count <= 0 || size_t(count) != pendingParams_.size())
        return false;
    for (int i = 0; i < count; ++i)
        if (values[i] != pendingParams_[size_t(i)].get())
            return false;
    return true;
}

void methodcall::takeParameters(std::vector<std::unique_ptr<fldval>>&& values)
{
    pendingParams_ = std::move(values);
    paramsAssigned = 0;
}

void methodcall::assignErrorParameters(int number, const strxxx& text)
{
    fldval n, t;
    n.setLong(number);
    t.setChar(text, 0);
    fldval* values[2] = {&n, &t};
    assignParameters(2, values);
    handledError = number;
    handledText = text;
}

void methodcall::setFieldItem(notationitem* item) { fieldItem_.reset(item); }

void methodcall::setParameterSource(const notationparams* source)
{
    heldParams_.reset();
    paramSource_ = source;
    paramsAssigned = 0;
}

void methodcall::setHandover(EXEChandover* object, intptr_t key)
{
    handover_ = object;
    handoverKey_ = key;
}

void methodcall::holdParameters()
{
    if (!paramSource_ || paramSource_ == heldParams_.get())
        return;
    // A call that has started takes its values from its parameter variables, as they are now.
    const void* started = paramsAssigned && variables_ ? this : nullptr;
    heldParams_ = std::make_unique<heldparams>(*paramSource_, started);
    paramSource_ = heldParams_.get();
}

notationitem* methodcall::getCallTarget() const { return paramSource_ ? paramSource_->targetItem : nullptr; }

int methodcall::assignParameterValues(int count, fldval* const* values)
{
    return lib().assignParameters ? lib().assignParameters(*this, count, values) : 0;
}

// ---- exit actions

int methodcall::addExitAction(EXECexitRoutine routine, intptr_t a1, intptr_t a2, const uint8_t* data, int32_t length,
                              bool force)
{
    if (!reversible && !force)
        return 0;
    try {
        ExitAction a{routine, a1, a2, {}, nullptr, nullptr};
        if (data && length > 0)
            a.data.assign(data, data + length);
        exitActions_.push_back(std::move(a));
    } catch (const std::bad_alloc&) {
        return EXECerrExitBuffer;
    }
    return 0;
}

int methodcall::addDeferredAssignment(const FVALREF& ref)
{
    if (!reversible)
        return 0;
    try {
        ExitAction a{nullptr, 0, 0, {}, std::make_shared<FVALREF>(ref), std::make_shared<fldval>()};
        DMgetFieldVal(ref, 0, 0, *a.value);
        a.value->makeOwnCopy();
        exitActions_.push_back(std::move(a));
    } catch (const std::bad_alloc&) {
        return EXECerrExitBuffer;
    }
    return 0;
}

void methodcall::pushOnContext(qevent* object)
{
    if (qcontext* c = owningContext())
        c->pushHead(object);
    else if (qeventqueue* q = EVTmainQueue())
        q->pushHead(object);
}

void methodcall::runExitActions()
{
    if (exitActions_.empty())
        return;
    qcontextSwitch toOwner(owningContext());
    auto actions = std::make_shared<std::vector<ExitAction>>();
    actions->swap(exitActions_);
    auto run = [actions, record = contextRecord, owner = owningContext()] {
        qcontextSwitch toOwner(owner);
        std::vector<ExitAction> once;
        once.swap(*actions);  // a second call finds nothing left to run
        for (auto it = once.rbegin(); it != once.rend(); ++it) {
            if (it->routine)
                it->routine(record, owner, it->a1, it->a2, it->data);
            else if (it->ref && it->value)
                DMputFieldVal(*it->ref, *it->value);
        }
    };
    if (handover_ && handover_->acceptExitActions(handoverKey_, run))
        return;
    run();
}

// ---- instances

bool methodcall::retargetFromClosingInstance()
{
    void* parent = instance_ && lib().parentInstance ? lib().parentInstance(instance_) : nullptr;
    instance_ = parent;
    instanceSerial_ = parent && lib().instanceSerial ? lib().instanceSerial(parent) : 0;
    pendingParams_.clear();
    paramSource_ = nullptr;
    heldParams_.reset();
    buildContextRecord();
    return storedId > 0x5fff;
}

// ---- the executor

int methodcall::firstRun(qcontext& context)
{
    if (!bound_ || bound_->size() <= 1)
        return EXECended;
    if (!depthContext_) {
        // A call the full chain refused is over once a handler took its error: the line that
        // called it goes on.
        if (startRefused)
            return EXECended;
        // While an error handler runs, it and what it calls have room beyond the limit: the
        // handler of a chain that reached it must be able to run.
        const bool handling = handlerDepth > 0 || context.activeHandlers.count() > 0;
        if (context.callDepth >= EXECmaxCallDepth + (handling ? EXEChandlerCallHeadroom : 0)) {
            startRefused = 1;
            return EXECerrNestedTooDeep;
        }
        ++context.callDepth;
        depthContext_ = &context;
    }
    // The method's variables exist before its parameters are given to them.
    if (variables_)
        EXECmakeCallVariables(*this);
    if (!paramsAssigned) {
        paramsAssigned = 1;
        int r = 0;
        if (paramSource_) {
            int32_t count = paramSource_->countField;
            if (count < 0 && count != NOTnoParams)
                r = assignParameterValues(-count, static_cast<fldval* const*>(paramSource_->data));
            else if (count >= 0 && lib().assignPackedParameters)
                r = lib().assignPackedParameters(*this, static_cast<const uint8_t*>(paramSource_->data), count);
        } else if (!pendingParams_.empty()) {
            // Most calls pass a few values: their pointers stay on the stack.
            constexpr size_t few = 8;
            fldval* onStack[few];
            std::vector<fldval*> many;
            fldval** values = onStack;
            if (pendingParams_.size() > few) {
                many.resize(pendingParams_.size());
                values = many.data();
            }
            for (size_t i = 0; i < pendingParams_.size(); ++i)
                values[i] = pendingParams_[i].get();
            r = assignParameterValues(int(pendingParams_.size()), values);
        } else if (lib().assignPackedParameters) {
            r = lib().assignPackedParameters(*this, nullptr, 0);
        }
        if (r)
            return r;
    }
    if (returnTarget && !returnTarget->isNull()) {
        fldval undefined;
        undefined.setUndefined();
        ASSIGNgiveReturned(*returnTarget, undefined, returnByReference ? 1 : 0);
    }
    if (debuggerActive() && &context == CTXmain() && SVCask(EXECserviceTable().debugger.lineHook, false, *this))
        return EXECdebugStop;
    position = 1;
    lineNumber = 0;
    return 0;
}

int methodcall::run(qcontext& context, fldval* holder)
{
    CMDbuildTable();
    // A call without a class has an empty method: it ends, rather than standing for a debugger
    // stop that would hold the main context for ever.
    if (!prepared)
        if (int r = prepare())
            return r == 1 ? EXECended : r;
    if (position == 0)
        if (int r = firstRun(context))
            return r;
    resultHolder = holder;
    running = 1;
    runMark mark;
    mark.outer = runs_;
    runs_ = &mark;
    int result = entry_ ? runCached(context, mark) : lineLoop(context, mark);
    // The call may be gone: touch it only when it is still the same live call.
    if (!mark.gone) {
        runs_ = mark.outer;
        retired_.reset();
        if (retiredEntry_)
            releaseEntry(retiredEntry_);
        running = 0;
        resultHolder = nullptr;
    }
    return result;
}

int methodcall::afterLine(qcontext& context, int result, qeventqueue* queue, uint32_t switches, const handle* block)
{
    if (queue && owner != queue)
        return EXECremoved;
    if (queue && queue->head() != this)
        return result;
    if (cancelled)
        return EXECgoOn;
    if (result == EXECinterrupted) {
        if (context.record.options[0])
            return EXECquit;
        SYSsetBreakSeen(true);
    } else if (result != EXECgoOn) {
        // A Quit method whose calculation failed (a notation error is only noted as pending) fails
        // the method instead of ending it with an empty value.
        if (result == EXECended && context.pending() != 0)
            result = EXECgoOn;
        else {
            // A command that returns its calculation's error (Quit method eval(...)) leaves the
            // data manager's copy of it pending: the error handler's first line would fail with it.
            if (result >= EXECnoNumber && !CTXnoPendingError())
                DMreportError(DMerrPending);
            return result;
        }
    }
    if (int32_t e = context.pending()) {
        context.clearPending();
        return e > 100000 ? int(uint16_t(e - 100000)) : EXECnoNumber;
    }
    if (!CTXnoPendingError())
        if (int e = DMreportError(27))
            return e;
    if (context.record.taskSwitches != switches || !prepared || bound_ != block)
        return EXECgoOn;
    if (context.giveUpSlice(false))
        return EXECgoOn;
    if (context.stopRequested && context.mayPass && !anyCritical(context))
        return EXECquit;
    // A quit signal ends the running methods; the main loop then quits the program.
    if (os::quitSignalTaken())
        return EXECquit;
    return goOnLine;
}

namespace {

// Runs a line's handler as the thread's innermost running line.
int runHandler(CMDhandler handler, seqnrec& line, methodcall& call, const bool& gone, qcontext& context)
{
    runningHere outer = innermost;
    innermost = {&call, &gone};
    int result = handler(line, call.contextRecord, context);
    innermost = outer;
    return result;
}

}  // namespace

int methodcall::runLine(qcontext& context, runMark& mark, seqnrec& line, CMDhandler handler, const handle& block,
                        qeventqueue* queue, uint32_t switches)
{
    if (SEQLOGisOn())
        logLine(*this, block, lineStart);
    context.clearPending();
    ++context.linesRun;
    if (context.methodContext)
        context.methodContext->methodContext = contextRecord;
    int result = runHandler(handler, line, *this, mark.gone, context);
    line.clear();
    if (mark.gone)
        return EXECremoved;  // a command deleted the call: nothing of it may be touched
    return afterLine(context, result, queue, switches, &block);
}

int methodcall::runCached(qcontext& context, runMark& mark)
{
    qeventqueue* queue = owner;
    const uint32_t switches = context.record.taskSwitches;
    methodcacheentry* entry = entry_;
    const handle* block = bound_;
    const EXECdebugger& dbg = EXECserviceTable().debugger;
    const bool onMain = &context == CTXmain();
    seqnrec line;
    int hint = 0;
    bool lineByLine = false;  // the next line runs as usual, even at the start of a compiled loop
    for (;;) {
        // An entry discarded meanwhile (its class changed) still serves this call: a running
        // method goes on with the lines it started with, as one with lines of its own does.
        if (!prepared)
            return EXECgoOn;
        if (position < 1)
            return EXECended;
        int i = entry->lineAt(position, hint);
        if (i > entry->lineCount)
            return entry->damaged ? EXECerrDamagedMethod : EXECended;
        // The body of a counted or Repeat loop, or a While line: the loop's compiled form runs
        // rounds of it at once.
        int body = 0;
        if (!lineByLine && i <= entry->lineCount) {
            if (loopDepth > 0 && loops[loopDepth].position == position &&
                (loops[loopDepth].command == MCMDfor || loops[loopDepth].command == MCMDrepeat))
                body = i;
            else if (entry->lines[size_t(i)].command == MCMDwhileCalculation)
                body = i + 1;
        }
        if (body && !SEQLOGisOn() && !(onMain && debuggerActive())) {
            int r = EXECrunCompiledLoop(*this, context, *entry, body);
            if (r != EXECnoCompiledLoop) {
                hint = 0;
                if (r == EXECloopLeftHere) {
                    lineByLine = true;
                    continue;
                }
                r = afterLine(context, r, queue, switches, block);
                if (r != goOnLine)
                    return r;
                continue;
            }
        }
        lineByLine = false;
        const MCACHEline& l = entry->lines[size_t(i)];
        const int32_t next = l.dataOffset + l.dataLength;
        hint = i + 1;
        CMDhandler handler = CMDhandlerOf(l.command);
        if (handler == CMDunknown) {
            // A line that does nothing (a comment, say) is passed over.
            lineStart = position;
            position = next;
            ++lineNumber;
            continue;
        }
        if (onMain && debuggerActive() && SVCask(dbg.lineHook, false, *this))
            return EXECdebugStop;
        lineStart = position;
        position = next;
        ++lineNumber;
        entry->attach(line, i);
        int r = runLine(context, mark, line, handler, *block, queue, switches);
        if (r != goOnLine)
            return r;
    }
}

int methodcall::lineLoop(qcontext& context, runMark& mark)
{
    qeventqueue* queue = owner;
    const uint32_t switches = context.record.taskSwitches;
    const EXECdebugger& dbg = EXECserviceTable().debugger;
    bool onMain = &context == CTXmain();
    seqnrec line;
    for (;;) {
        if (onMain && debuggerActive() && SVCask(dbg.lineHook, false, *this))
            return EXECdebugStop;
        if (!prepared)
            return EXECgoOn;
        int32_t total = 0;
        if (!bound_ || position < 1 || position >= bound_->size() || !line.parseAt(*bound_, position, total))
            return EXECended;
        lineStart = position;
        position += total;
        ++lineNumber;
        int r = runLine(context, mark, line, CMDhandlerOf(line.command()), *bound_, queue, switches);
        if (r != goOnLine)
            return r;
    }
}

// ---- the loop stack seen by the debugger

void methodcall::rebuildLoopStack()
{
    if (position == 0)
        return;
    if (!prepared)
        prepare();
    int16_t depth = 0;
    int32_t p = 0;
    uint16_t command = 0;
    int16_t number = 0;
    if (!bound_)
        return;
    const uint8_t* bytes = bound_->data();
    int32_t used = bound_->size();
    while (SEQnextLineRaw(bytes, used, p, &command) && p < position) {
        ++number;
        int32_t next = p + SEQlineSizeRaw(bytes, used, p);
        switch (command) {
        case MCMDrepeat:
        case MCMDfor:
        case MCMDforEachLine:
        case MCMDswitch:
            if (depth < EXECmaxLoopDepth)
                loops[++depth].position = next;
            break;
        case MCMDwhileFlagTrue:
        case MCMDwhileFlagFalse:
        case MCMDwhileCalculation:
            if (depth < EXECmaxLoopDepth)
                loops[++depth].position = -p;
            break;
        case MCMDuntilBreak:
        case MCMDuntilFlagTrue:
        case MCMDuntilFlagFalse:
        case MCMDuntilCalculation:
        case MCMDendWhile:
        case MCMDendFor:
        case MCMDendSwitch:
            if (depth > 0)
                --depth;
            break;
        default: break;
        }
    }
    loopDepth = depth;
    if (loopHighest < depth)
        loopHighest = depth;
}
