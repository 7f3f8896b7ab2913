// Execution contexts: see context.h.
#include "exec/context.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/handlers.h"
#include "core/queuekinds.h"
#include "core/services.h"
#include "core/thread.h"
#include "core/ticks.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "exec/datacommands.h"
#include "exec/errnums.h"
#include "exec/failures.h"
#include "exec/methodcall.h"
#include "exec/services.h"
#include "platform/mainloop.h"
#include "platform/shell.h"
#include "values/fldval.h"

namespace {

qcontext* mainContext = nullptr;
std::atomic<qcontext*> baton{nullptr};

bool debuggerActive() { return SVCask(SVCdebuggerServices().isActive, false); }

// A data-entry wait that a data-entry step put at the head holds no method call: the steps queued
// behind it wait for it, but the user's events queued behind them are what ends it, so they run
// in turn while it waits. A call behind the wait (or anything else) holds them, as it always did.
qevent* userEventBehindWait(qevent* head)
{
    if (!head || head->kind != EVTkindWindowRequest || head->cancelled)
        return nullptr;
    qevent* e = head->next;
    while (e && e->kind == DATAkindStepEvent)
        e = e->next;
    // A separator between two queued batches (an empty queue) runs like the events it separates.
    const bool user = e && (e->kind == EVTkindFieldEvent || e->kind == EVTkindQueue);
    return user && !e->cancelled ? e : nullptr;
}

}  // namespace

// ---- qcontext

qcontext::qcontext(const qthreadrec* recordTemplate) : qeventqueue(true), record(this, recordTemplate)
{
    kind = EXECkindContext;
}

qcontext::~qcontext()
{
    clear();
    ERRHclearAll(registeredHandlers);
    ERRHclearAll(activeHandlers);
    if (ownsMethodContext_) {
        if (DMthreadCtx() == methodContext)
            DMsetThreadCtx(nullptr);
        delete methodContext;
    }
    if (baton.load() == this)
        baton = nullptr;
}

bool qcontext::isWorker() const { return this != mainContext; }

bool qcontext::isReady()
{
    // The main context waits while the program quits or the debugger holds the user interface.
    if (!isWorker() && (APPquitFlag() || (debuggerActive() && SVCask(EXECserviceTable().debugger.wantsStop, false))))
        return false;
    qlockGuard guard;
    bool r = head_ && (head_->cancelled || head_->isReady() || userEventBehindWait(head_));
    ready_ = r ? 1 : 0;
    return r;
}

void qcontext::pushHead(qevent* object)
{
    if (!object)
        return;
    if (!isWorker() && APPquitFlag() && object->kind != EVTkindEventMessage) {
        delete object;
        return;
    }
    pushHeadToRunNow(object);
}

void qcontext::pushHeadToRunNow(qevent* object)
{
    if (!object)
        return;
    qlockGuard guard;
    linkFront(head_, object);
    hasWork = 1;
}

namespace {

// An object that cannot be queued: none given, or the main context while the program quits (the
// object is deleted then).
bool notQueued(const qcontext& context, qevent* object)
{
    if (!object)
        return true;
    if (!context.isWorker() && APPquitFlag()) {
        delete object;
        return true;
    }
    return false;
}

}  // namespace

void qcontext::insertAfter(qevent* object, qevent* entry)
{
    if (notQueued(*this, object))
        return;
    qlockGuard guard;
    qevent* before = nullptr;
    if (entry && entry->owner == this)
        before = entry->next;
    else if (head_)
        before = nullptr;  // at the end
    linkFront(before, object);
    hasWork = 1;
}

void qcontext::insertBeforeKind11(qevent* object)
{
    if (!object)
        return;
    {
        qlockGuard guard;
        qevent* e = head_;
        while (e && e->kind != EVTkindWindowRequest)
            e = e->next;
        if (e) {
            linkFront(e, object);
            hasWork = 1;
            return;
        }
    }
    insertAfterPending(object);
    hasWork = 1;
}

void qcontext::insertBefore(qevent* object, qevent* entry)
{
    if (notQueued(*this, object))
        return;
    qlockGuard guard;
    linkFront(entry && entry->owner == this ? entry : nullptr, object);
    hasWork = 1;
}

namespace {

bool isStarted(const qevent* e) { return e->kind == EVTkindMethodCall && e->isStartedCall(); }

// The first entry from e on that is neither a started call nor, after them, an entry that runs
// before what waits: a started call further down or a window request.
qevent* pendingEnd(qevent* e)
{
    while (e && isStarted(e))
        e = e->next;
    while (e && e->kind != EVTkindWindowRequest && !isStarted(e))
        e = e->next;
    return e;
}

}  // namespace

qevent* qcontext::userEventPlace()
{
    qlockGuard guard;
    return pendingEnd(head_);
}

void qcontext::queueUserEvents(qevent* const* objects, size_t count)
{
    if (!isWorker() && APPquitFlag()) {
        for (size_t i = 0; i < count; ++i)
            delete objects[i];
        return;
    }
    qlockGuard guard;
    qevent* place = pendingEnd(head_);
    for (size_t i = 0; i < count; ++i)
        if (objects[i])
            linkFront(place, objects[i]);
    if (count)
        hasWork = 1;
}

void qcontext::queueRequestBefore(qevent* request, qevent* call)
{
    if (notQueued(*this, request))
        return;
    qlockGuard guard;
    if (!call || call->owner != this) {
        linkFront(head_, request);
        hasWork = 1;
        return;
    }
    // The entries behind the held calls, taken out in their order and put back in front.
    std::vector<qevent*> moved;
    qevent* e = call;
    while (e && isStarted(e))
        e = e->next;
    while (e && e->kind != EVTkindWindowRequest && !isStarted(e)) {
        qevent* next = e->next;
        if (e->kind != EVTkindMethodCall && e->kind != EVTkindEventMessage) {
            qevent** link = &head_;
            while (*link != e)
                link = &(*link)->next;
            *link = next;
            e->next = nullptr;
            moved.push_back(e);
        }
        e = next;
    }
    for (qevent* m : moved)
        linkFront(call, m);
    linkFront(call, request);
    hasWork = 1;
}

void qcontext::cancelUpTo(qevent* stop, qevent* add, bool onlyFinished)
{
    {
        qlockGuard guard;
        for (qevent* e = head_; e && e != stop; e = e->next) {
            if (onlyFinished && e->kind == EVTkindMethodCall) {
                auto* call = static_cast<methodcall*>(e);
                if (call->waiting && call->lines() && call->position > 0 && call->position < call->lines()->size())
                    break;
            }
            e->cancelled = 1;
        }
    }
    if (add)
        pushHead(add);
}

void qcontext::process()
{
    qevent* stop;
    {
        qlockGuard guard;
        stop = head_;
    }
    int error = 0;
    str255 text;
    dispatchEvents(stop, nullptr, error, text);
    shownFailure = 0;
    if (error)
        ERRreportNoLocation(false, error, text.isEmpty() ? nullptr : &text);
    if (!keepsWork() && modalDepth == 0)
        hasWork = 0;
}

namespace {

enum class Outcome { drained, stopped, waiting, blocked };

// After a failure: the entries up to and including the stop object go, or the failed call alone.
void unwind(qcontext& c, qevent* stop, methodcall* call)
{
    qevent* last = stop && c.contains(stop) ? stop : (call && c.contains(call) ? call : nullptr);
    while (last) {
        qevent* h = c.head();
        if (!h)
            break;
        bool end = h == last;
        delete h;
        if (end)
            break;
    }
}

// Runs one method call at the head. Answers whether the dispatch goes on.
bool runCall(qcontext& c, methodcall* call, qevent* stop, fldval* holder, int& error, strxxx& text, Outcome& how)
{
    c.clearPending();
    if (SVCask(EXECserviceTable().library.activateTask, false, *call))
        return true;
    int r = call->run(c, call == stop ? holder : nullptr);
    if (r == EXECgoOn && c.pending()) {
        int32_t e = c.pending();
        r = e > 100000 ? int(uint16_t(e - 100000)) : EXECnoNumber;
    }
    switch (r) {
    case EXECgoOn:
    case EXECremoved: return true;
    case EXECdebugStop: how = Outcome::stopped; return false;
    case EXECinterrupted:
    case EXECquit:
        ERRHclearAll(c.registeredHandlers);
        ERRHclearAll(c.activeHandlers);
        c.handlersRegistered = 0;
        c.cancelUpTo(nullptr, nullptr, false);
        return false;
    default: break;
    }
    // A failure shown already below this call (in a method it called from a line) ends it without
    // another report or handler.
    const bool failed = r >= EXECnoNumber || r == EXECrecorded;
    if (failed && c.shownFailure) {
        unwind(c, stop, methodcall::isValid(call) ? call : nullptr);
        return true;
    }
    int failure = 0;
    if (!CTXhandleResult(c, call, r, failure, text))
        return true;
    if (!methodcall::isValid(call))
        call = nullptr;
    if (!c.describeFailure(call, failure, text)) {
        error = failure;
        how = Outcome::stopped;
        return false;
    }
    error = failure;
    unwind(c, stop, call);
    return true;
}

}  // namespace

int qcontext::dispatchEvents(qevent* stop, fldval* valueHolder, int& error, strxxx& text)
{
    error = 0;
    text.set("", STRtagInternal);
    if (valueHolder)
        valueHolder->setUndefined();
    while (CTXcurrent() && CTXcurrent() != this)
        CTXyield();
    for (;;) {
        Outcome how = Outcome::drained;
        for (;;) {
            qevent* e;
            {
                qlockGuard guard;
                e = head_;
            }
            if (!e || (stop && !contains(stop)))
                break;
            if (e->cancelled) {
                delete e;
                continue;
            }
            if (!isWorker() && debuggerActive() && SVCask(EXECserviceTable().debugger.wantsStop, false)) {
                how = Outcome::stopped;
                break;
            }
            if (e->kind == EVTkindMethodCall) {
                auto* call = static_cast<methodcall*>(e);
                if (call->running) {
                    // A nested dispatch under a running call never runs that call again.
                    how = Outcome::blocked;
                    break;
                }
                if (!call->isReady()) {
                    how = Outcome::waiting;
                    break;
                }
                if (!runCall(*this, call, stop, valueHolder, error, text, how))
                    break;
                continue;
            }
            if (!e->isReady() && runUserEventBehindWait())
                continue;
            if (!e->isReady()) {
                // A handler that processed its event now waits for the event's sender, which this
                // dispatch runs under: the sender goes on (it finishes the event) rather than
                // waiting here for the handler, and the handler goes on once the event is done.
                const bool forSender = e->kind == EVTkindWait &&
                                       static_cast<qwaitevent*>(e)->condition() == EVTwaitEventDelivered;
                how = forSender ? Outcome::blocked : Outcome::waiting;
                break;
            }
            if (e->kind == EVTkindEventMessage || e->kind == EVTkindThreadRequest || e->kind == 26) {
                e->run();  // these unlink themselves
                continue;
            }
            {
                qlockGuard guard;
                if (head_ != e)
                    continue;
                unlinkHead();
            }
            // A wait of condition 4 ends this dispatch once it has run.
            bool leave = e->kind == EVTkindWait && static_cast<qwaitevent*>(e)->condition() == 4;
            const bool userEvent = e->kind == EVTkindFieldEvent;
            e->run();
            if (leave)
                break;
            if (userEvent)
                runPostedFieldEvent();
        }
        // A call that stopped or waits keeps the main context in a nested main loop until it left.
        bool stillQueued = stop && contains(stop);
        const auto& nest = EXECserviceTable().shell.nestMainLoop;
        if ((how == Outcome::stopped || how == Outcome::waiting) && stillQueued && !isWorker() && nest && !error) {
            ++modalDepth;
            nest(stop);
            --modalDepth;
            if (!APPquitFlag() && contains(stop))
                continue;
        }
        break;
    }
    holdQueuedParameters(stop);
    if (!keepsWork() && modalDepth == 0)
        hasWork = 0;
    return error;
}

// The field event a user's event posted to the main queue (a Tab's move to the next field) runs
// before the next queued event, as the main loop would run it between two of them.
void qcontext::runPostedFieldEvent()
{
    if (isWorker())
        return;
    if (qeventqueue* q = EVTmainQueue(); q && q->head() && q->head()->kind == EVTkindFieldEvent && q->isReady())
        q->process();
}

bool qcontext::runUserEventBehindWait()
{
    qevent* e;
    {
        qlockGuard guard;
        e = userEventBehindWait(head_);
        if (!e)
            return false;
        qevent** link = &head_;
        while (*link != e)
            link = &(*link)->next;
        *link = e->next;
        e->next = nullptr;
        e->owner = nullptr;
    }
    const bool userEvent = e->kind == EVTkindFieldEvent;
    e->run();
    if (userEvent)
        runPostedFieldEvent();
    return true;
}

void qcontext::holdQueuedParameters(qevent* stop)
{
    // The calls left queued outlive the stacks of their callers. A running call is on the stack
    // above its caller's, which lives on: it keeps reading its caller's values (holding them would
    // copy what its parameters hold, an object among them one more instance to destruct).
    qlockGuard guard;
    for (qevent* e = head_; e; e = e->next) {
        if (e->kind == EVTkindMethodCall && !static_cast<methodcall*>(e)->running)
            static_cast<methodcall*>(e)->holdParameters();
        if (e == stop)
            break;
    }
}

// ---- the main context

qmainContext::qmainContext() : qcontext(nullptr)
{
    methodContext = DMthreadCtx();
    if (!methodContext) {
        methodContext = new dmthreadctx(this);
        ownsMethodContext_ = true;
    } else {
        methodContext->context = this;
    }
}

qmainContext::~qmainContext() = default;

void qmainContext::wait(bool flag)
{
    if (flag && CTXcurrent() && CTXcurrent() != this)
        CTXyield();
}

// ---- worker contexts

qworkercontext::qworkercontext() : qcontext(mainContext ? &mainContext->record : nullptr)
{
    methodContext = new dmthreadctx(this);
    ownsMethodContext_ = true;
}

qworkercontext::~qworkercontext() = default;

void qworkercontext::process()
{
    int error = 0;
    str255 text;
    dispatchEvents(nullptr, nullptr, error, text);
    hasWork = 0;
    THRVendDataWork(&record);
}

bool qworkercontext::giveUpSlice(bool) { return false; }
void qworkercontext::wait(bool) {}

// ---- globals

qcontext* CTXcreateMain()
{
    if (!mainContext) {
        mainContext = new qmainContext();
        CTXsetThreadSlots(mainContext);
        CTXsetBaton(mainContext);
    }
    return mainContext;
}

void CTXdeleteMain()
{
    qcontext* c = mainContext;
    if (!c)
        return;
    if (THRVcontext() == c)
        THRVsetSlots(nullptr, nullptr, nullptr);
    delete c;
    mainContext = nullptr;
}

qcontext* CTXmain() { return mainContext; }

qcontext* CTXcurrent()
{
    qlockGuard guard;
    return baton.load();
}

void CTXsetBaton(qcontext* context)
{
    qlockGuard guard;
    baton = context;
    if (context)
        context->record.lastBatonTicks = TIMEticks();
}

void CTXtake(qcontext* context, bool keep)
{
    if (keep || !context)
        return;
    CTXsetBaton(context);
    context->wait(false);
}

qcontext* CTXnext(bool includeMain, qcontext* cursor)
{
    // Worker contexts come with the server thread pool; until it runs there are none.
    return !cursor && includeMain ? mainContext : nullptr;
}

bool CTXisWorker(const qcontext* context) { return context && context != mainContext; }

bool CTXnoPendingError()
{
    dmtrans* t = DMcurrentTrans();
    return !t || !t->pendingError;
}

THRVclassRef CTXfirstCallClass(const qeventqueue* queue)
{
    if (queue) {
        qlockGuard guard;
        for (qevent* e = queue->head(); e; e = e->next)
            if (e->kind == EVTkindMethodCall)
                return static_cast<methodcall*>(e)->classRef;
    }
    return THRVclassRef{};
}

void CTXsetThreadSlots(qcontext* context)
{
    if (!context) {
        THRVsetSlots(nullptr, nullptr, nullptr);
        return;
    }
    THRVsetSlots(context->methodContext, &context->record, context);
    DMsetThreadCtx(context->methodContext);
}

qcontext* CTXthreadContext()
{
    if (qcontext* c = THRVcontext())
        return c;
    return THRisMainThread() ? mainContext : nullptr;
}

bool CTXrunMain()
{
    qcontext* main = mainContext;
    if (!main)
        return false;
    if (CTXcurrent() && CTXcurrent() != main) {
        main->hasWork = 1;
        CTXyield();
    }
    if (CTXcurrent() && CTXcurrent() != main)
        return false;
    main->process();
    return true;
}

void CTXyield() { THRyield(); }

void CTXwakeMainLoop()
{
    if (APPshell().frame)
        os::msgPost(APPshell().frame, 1424, 13, 0);
}

int CTXmodalDepthTotal()
{
    qlockGuard guard;
    return mainContext ? mainContext->modalDepth : 0;
}

int CTXrunningCallCount()
{
    qlockGuard guard;
    int count = 0;
    for (qcontext* c = CTXnext(true, nullptr); c; c = CTXnext(true, c))
        if (c->callDepth > 0)
            ++count;
    return count;
}

void CTXclearModalDepth(qcontext* context)
{
    if (context)
        context->modalDepth = 0;
}

void CTXrunUntilDone(qeventqueue* queue, qevent* call, int& error, strxxx& text, int32_t& returnValue)
{
    error = 0;
    returnValue = 0;
    qcontext* context = queue && queue->kind == EXECkindContext ? static_cast<qcontext*>(queue) : mainContext;
    if (!context || !call)
        return;
    fldval value;
    context->dispatchEvents(call, &value, error, text);
    returnValue = value.getLong();
}

void CTXforgetLibrary(qcontext* context, void* library)
{
    if (!context)
        return;
    qevent* last = nullptr;
    {
        qlockGuard guard;
        for (qevent* e = context->head(); e; e = e->next)
            if (e->kind == EVTkindMethodCall && static_cast<methodcall*>(e)->classRef.library == library)
                last = e;
    }
    if (last) {
        qevent* after = last->next;
        context->cancelUpTo(after, nullptr, false);
        if (!after)
            last->cancelled = 1;
    }
    ERRHclear(context->registeredHandlers, library);
    ERRHclear(context->activeHandlers, library);
    // The thread record forgets the library's search and report classes and its current list.
    THRVinstanceClosed(&context->record, library);
}

void CTXforgetInstance(void* instance, bool force)
{
    qcontext* c = mainContext;
    if (!c || !instance)
        return;
    qevent* last = nullptr;
    {
        qlockGuard guard;
        for (qevent* e = c->head(); e; e = e->next) {
            if (e->kind != EVTkindMethodCall)
                continue;
            auto* call = static_cast<methodcall*>(e);
            if (call->contextRecord.instance != instance)
                continue;
            bool cannotStay = force || call->retargetFromClosingInstance();
            if (cannotStay)
                last = e;
        }
    }
    if (last) {
        qevent* after = last->next;
        c->cancelUpTo(after, nullptr, false);
        if (!after)
            last->cancelled = 1;
    }
}
