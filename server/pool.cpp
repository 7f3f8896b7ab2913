// The server thread pool: see pool.h.
#include "server/pool.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/rootapp.h"
#include "core/thread.h"
#include "exec/assigncommands.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/methodcall.h"
#include "exec/services.h"
#include "exec/tasks.h"
#include "library/instance.h"
#include "os/clock.h"
#include "os/message.h"
#include "server/dispatch.h"
#include "server/errnums.h"
#include "server/server.h"
#include "server/soapxml.h"
#include "server/workers.h"
#include "values/fldval.h"

namespace {

struct poolrequest {
    srvrequest* request = nullptr;
    uint32_t key = 0;  // the request's queueing serial: names it to the worker's error path
    bool handed = false, done = false, replied = false, hasReply = false;
    uint16_t type = 0;
    std::string reply;
    poolrequest* next = nullptr;
    poolrequest* prev = nullptr;
};

struct threadpool {
    bool running = false;
    bool stopping = false;  // no worker takes another waiting request itself
    poolrequest* first = nullptr;
    poolrequest* last = nullptr;
    int count = 0;
    // The workers inside a run of requests (poolrunevent): while one of them holds the baton it
    // takes the waiting requests itself, one after another.
    std::vector<qcontext*> serving;
};

std::unique_ptr<threadpool> pool;

poolrequest* byRequest(const srvrequest* r)
{
    for (poolrequest* p = pool ? pool->first : nullptr; p; p = p->next)
        if (p->request == r)
            return p;
    return nullptr;
}

poolrequest* byKey(uint32_t key)
{
    for (poolrequest* p = pool ? pool->first : nullptr; p; p = p->next)
        if (p->key == key && !p->done)
            return p;
    return nullptr;
}

void unlink(poolrequest* p)
{
    if (p->prev)
        p->prev->next = p->next;
    else
        pool->first = p->next;
    if (p->next)
        p->next->prev = p->prev;
    else
        pool->last = p->prev;
    --pool->count;
    delete p;
}

void keepReply(poolrequest& p, uint16_t type, const void* bytes, size_t length)
{
    if (p.hasReply && (p.type == SRVmessError || p.type == SRVmessRWebServicePostFault))
        return;
    p.hasReply = true;
    p.type = type;
    p.reply.assign(static_cast<const char*>(bytes), bytes ? length : 0);
}

// Whether a pass of the UI thread is asked for and has not begun: a worker then posts no other
// message (each post takes the message queue's lock, which the UI thread holds often).
std::atomic<bool> passPosted{false};

// Asks the UI thread for a pass (to send the replies that are ready and hand out requests).
void askForPass()
{
    if (!passPosted.exchange(true) && !os::msgPost(SRVnotifyWindow(), SRVmsgReply, 0, 0))
        passPosted = false;
}

// The first request no worker took yet (arrival order); null when none waits.
poolrequest* firstWaiting()
{
    for (poolrequest* p = pool->first; p; p = p->next)
        if (!p->handed && !p->done)
            return p;
    return nullptr;
}

bool servingHoldsBaton()
{
    qcontext* holder = CTXcurrent();
    return holder && std::find(pool->serving.begin(), pool->serving.end(), holder) != pool->serving.end();
}

// Runs the request on the worker that took it, then, while the worker may keep the baton (its
// slice is not over and no other context waits for it), the requests waiting after it: handing
// each to another worker would cost two thread switches for nothing, as only the baton holder
// runs. Each reply goes back to the UI thread as soon as it is made.
class poolrunevent : public qevent {
public:
    explicit poolrunevent(poolrequest* p) : qevent(POOLkindRequest), request_(p) {}
    void run() override
    {
        qcontext* context = CTXthreadContext();
        {
            qlockGuard lock;
            pool->serving.push_back(context);
        }
        for (poolrequest* p = request_; p;) {
            srvrequest* r = nullptr;
            {
                qlockGuard lock;
                r = p->request;
                if (context)
                    context->connectionKey = p->key;
            }
            RTdispatch(*r);
            TASKsetCurrentTask(nullptr, true);
            {
                qlockGuard lock;
                if (context) {
                    context->connectionKey = 0;
                    // A stop asked for the request that ended is no part of the next one.
                    context->stopRequested = 0;
                }
                p->done = true;
                p = pool->running && !pool->stopping && context && CTXmayKeepBaton(context) ? firstWaiting()
                                                                                            : nullptr;
                if (p)
                    p->handed = true;
                else
                    pool->serving.erase(std::find(pool->serving.begin(), pool->serving.end(), context));
            }
            askForPass();
        }
        dispose();
    }

private:
    poolrequest* request_;
};

// Hands waiting requests to the workers whose queues are empty, in arrival order, one each:
// whether one was handed.
bool handWaiting()
{
    bool handed = false;
    if (!pool->running || pool->stopping)
        return false;
    for (poolrequest* p = pool->first; p && CTXhasFreeWorker(); p = p->next) {
        if (p->handed || p->done)
            continue;
        auto* event = new poolrunevent(p);
        if (CTXqueueOnWorker(event, false, false))
            p->handed = handed = true;
        else
            delete event;
    }
    return handed;
}

// A worker is free: the UI thread's next pass may hand it a waiting request.
void workerIdle() { askForPass(); }

// ---- the method commands

methodcall* runningCall(RECREF& ctx) { return EXECcallOf(ctx); }

int criticalBegin(seqnrec&, RECREF& ctx, qcontext&)
{
    if (methodcall* call = runningCall(ctx))
        ++call->criticalDepth;
    return 0;
}

int criticalEnd(seqnrec&, RECREF& ctx, qcontext&)
{
    if (methodcall* call = runningCall(ctx))
        if (call->criticalDepth > 0)
            --call->criticalDepth;
    return 0;
}

int passBaton(seqnrec&, RECREF&, qcontext& context)
{
    if (CTXisWorker(&context))
        context.giveUpSlice(true);
    return 0;
}

// The optional start-up method of the line runs once in every worker, in chain order, before the
// pool takes requests: 0, or the error of reading the line.
int runStartupMethod(seqnrec& line, RECREF& ctx)
{
    const EXEClibrary& l = EXECserviceTable().library;
    RTmethodRecord method;
    int r = l.methodReference ? l.methodReference(line, ctx, method) : 1;
    if (r == 1 || method.classRef.isNull() || method.line < 0 || method.line >= ASSIGNfirstAppCommand)
        return r == 1 ? 0 : r;
    std::vector<std::unique_ptr<fldval>> parameters;
    if (int e = ASSIGNlineParameters(line, ctx, parameters))
        return e;
    std::vector<fldval*> values;
    for (auto& v : parameters)
        values.push_back(v.get());
    // On the running call's instance (its level of the method's class).
    methodcall* running = runningCall(ctx);
    void* instance = ASSIGNlevelOfClass(running ? running->getInstance() : nullptr, method.classRef);
    for (qcontext* w = CTXnextWorker(nullptr); w; w = CTXnextWorker(w)) {
        auto* call = new methodcall(instance, method.classRef.library, method.classRef.classNumber, method.methodId,
                                    method.methodId, method.line);
        if (!values.empty())
            call->assignParameters(int(values.size()), values.data());
        {
            qlockGuard lock;
            w->insertAfter(call, nullptr);
            w->hasWork = 1;
        }
    }
    CTXwaitWorkersIdle();
    return 0;
}

int startCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    if (&context != CTXmain()) {
        context.record.flag = 0;
        return POOLerrNotMainContext;
    }
    if (POOLisRunning()) {
        context.record.flag = 1;
        return 0;
    }
    int error = CTXstartWorkers();
    if (!error)
        error = runStartupMethod(line, ctx);
    if (!error)
        error = POOLstart();
    context.record.flag = error == 0 ? 1 : 0;
    return error == 1 ? 0 : error;
}

int stopCommand(seqnrec&, RECREF&, qcontext& context)
{
    if (&context != CTXmain()) {
        context.record.flag = 0;
        return POOLerrNotMainContext;
    }
    POOLstop(true);
    context.record.flag = 1;
    return 0;
}

// Asks every remote task to close, walking again from the first whenever one closed.
void closeRemoteTasks()
{
    qlockGuard lock;
    bool again = true;
    while (again) {
        again = false;
        for (taskinst* t = nullptr; TASKnextTask(t);) {
            auto* remote = dynamic_cast<remotetaskinst*>(t);
            if (!remote)
                continue;
            uint32_t serial = remote->serial;
            remote->requestClose(true, false);
            if (!INSTisValid(remote, serial)) {
                again = true;
                break;
            }
        }
    }
}

}  // namespace

bool POOLexists() { return pool != nullptr; }
bool POOLisRunning() { return pool && pool->running; }

void POOLcreate(int& error)
{
    error = 0;
    if (!pool)
        pool = std::make_unique<threadpool>();
}

int POOLstart()
{
    if (POOLisRunning())
        return 0;
    if (int error = CTXstartWorkers())
        return error;
    int made = 0;
    POOLcreate(made);
    CTXsetWorkerIdleNotice(workerIdle);
    passPosted = false;
    pool->running = true;
    SRVautoStart();
    return 0;
}

void POOLstop(bool closeTasks)
{
    if (!POOLisRunning())
        return;
    // Methods started on workers that have not begun do not begin; the requests handed out are
    // served and answered.
    {
        qlockGuard lock;
        pool->stopping = true;
    }
    CTXdrainRequests(nullptr);
    CTXwaitWorkersIdle();
    {
        qlockGuard lock;
        pool->running = false;
        pool->stopping = false;
    }
    // The replies the workers made go out.
    POOLdispatchPass();
    std::vector<srvrequest*> waiting;
    {
        qlockGuard lock;
        for (poolrequest* p = pool->first; p;) {
            poolrequest* next = p->next;
            if (!p->handed && !p->done) {
                waiting.push_back(p->request);
                unlink(p);
            }
            p = next;
        }
    }
    // Those no worker took run here, as without the pool.
    for (srvrequest* r : waiting)
        RTdispatch(*r);
    if (closeTasks)
        closeRemoteTasks();
}

void POOLdestroy()
{
    if (!pool)
        return;
    POOLstop(false);
    CTXsetWorkerIdleNotice(nullptr);
    CTXstopWorkers();
    qlockGuard lock;
    while (pool->first)
        unlink(pool->first);
    pool.reset();
}

void POOLqueueRequest(srvrequest& request)
{
    {
        qlockGuard lock;
        auto* p = new poolrequest;
        p->request = &request;
        p->key = request.serial;
        p->prev = pool->last;
        if (pool->last)
            pool->last->next = p;
        else
            pool->first = p;
        pool->last = p;
        ++pool->count;
    }
    POOLdispatchPass();
}

bool POOLsetReply(srvrequest& request, uint16_t type, const void* bytes, size_t length)
{
    qlockGuard lock;
    poolrequest* p = byRequest(&request);
    if (!p || p->done)
        return false;
    keepReply(*p, type, bytes, length);
    return true;
}

void POOLsetErrorReply(uint32_t connectionKey, const void* text, size_t length)
{
    qlockGuard lock;
    poolrequest* p = byKey(connectionKey);
    if (!p)
        return;
    // A web service client reads faults as envelopes, never as bare text.
    if (p->request && p->request->type == SRVmessWebServicePost) {
        std::string fault = SRVsoapFault(true, std::string(static_cast<const char*>(text), length));
        keepReply(*p, SRVmessRWebServicePostFault, fault.data(), fault.size());
        return;
    }
    // A page request's error reads as a status reply, as on the UI thread: a browser shows it as
    // a page instead of being moved to its text.
    if (p->request && p->request->type == SRVmessHTML) {
        std::string status = "503 " + std::string(static_cast<const char*>(text), length);
        keepReply(*p, SRVmessError, status.data(), status.size());
        return;
    }
    keepReply(*p, SRVmessError, text, length);
}

void POOLdispatchPass()
{
    if (!pool)
        return;
    // Cleared before the requests are looked at: a request finished after the look asks again.
    passPosted = false;
    {
        qlockGuard lock;
        // A worker serving requests with the baton takes the waiting ones itself (or hands them
        // out when its slice ends).
        if (!servingHoldsBaton())
            handWaiting();
        for (poolrequest* p = pool->first; p;) {
            poolrequest* next = p->next;
            // Read before the reply goes: a client that went is reset by the send, and its
            // request record with it.
            const uint32_t queuedAt = p->request->queuedAt;
            const uint16_t requestType = p->request->type;
            if (p->done && !p->replied) {
                RTtrace(p->type, p->reply.size());
                int result = SRVsendReply(*p->request, p->type,
                                          reinterpret_cast<const uint8_t*>(p->reply.data()), p->reply.size());
                if (result != SRVerrTryAgain)
                    p->replied = true;
            }
            if (p->done && p->replied) {
                uint32_t elapsed = os::tickCount() - queuedAt;
                if (requestType != SRVmessRequestLoadStats)
                    SRVaddStatistics(1, elapsed ? elapsed : 1);
                unlink(p);
            }
            p = next;
        }
    }
    CTXscheduleWorkers(false);
}

bool POOLhandWaiting()
{
    qlockGuard lock;
    return pool && handWaiting();
}

int POOLrequestCount()
{
    qlockGuard lock;
    return pool ? pool->count : 0;
}

void POOLregisterCommands()
{
    CMDsetHandler(POOLcmdCriticalBegin, criticalBegin);
    CMDsetHandler(POOLcmdCriticalEnd, criticalEnd);
    CMDsetHandler(POOLcmdPassBaton, passBaton);
    CMDsetHandler(POOLcmdStart, startCommand);
    CMDsetHandler(POOLcmdStop, stopCommand);
}

void POOLreplyError(uint32_t connectionKey, const strxxx& text)
{
    str255 reply;
    reply = text;
    reply.convertCharset(STRtagOs);
    POOLsetErrorReply(connectionKey, reply.chars(), size_t(reply.length()));
}
