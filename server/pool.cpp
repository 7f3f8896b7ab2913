// The server thread pool: see pool.h.
#include "server/pool.h"

#include <memory>
#include <string>
#include <vector>

#include "core/thread.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/methodcall.h"
#include "exec/tasks.h"
#include "os/clock.h"
#include "os/message.h"
#include "server/dispatch.h"
#include "server/errnums.h"
#include "server/server.h"
#include "server/workers.h"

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
    poolrequest* first = nullptr;
    poolrequest* last = nullptr;
    int count = 0;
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

// Runs one request on the worker that took it.
class poolrunevent : public qevent {
public:
    explicit poolrunevent(poolrequest* p) : qevent(POOLkindRequest), request_(p) {}
    void run() override
    {
        qcontext* context = CTXthreadContext();
        srvrequest* r = nullptr;
        {
            qlockGuard lock;
            r = request_->request;
            if (context)
                context->connectionKey = request_->key;
        }
        RTdispatch(*r);
        TASKsetCurrentTask(nullptr, true);
        {
            qlockGuard lock;
            if (context)
                context->connectionKey = 0;
            request_->done = true;
        }
        os::msgPost(SRVnotifyWindow(), SRVmsgReply, 0, 0);
        dispose();
    }

private:
    poolrequest* request_;
};

// A worker is free: the UI thread's next pass may hand it a waiting request.
void workerIdle() { os::msgPost(SRVnotifyWindow(), SRVmsgReply, 0, 0); }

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

int startCommand(seqnrec&, RECREF&, qcontext& context)
{
    if (&context != CTXmain()) {
        context.record.flag = 0;
        return POOLerrNotMainContext;
    }
    int error = POOLstart();
    context.record.flag = error == 0 ? 1 : 0;
    return error == 1 ? 0 : error;
}

int stopCommand(seqnrec&, RECREF&, qcontext& context)
{
    if (&context != CTXmain()) {
        context.record.flag = 0;
        return POOLerrNotMainContext;
    }
    POOLstop();
    context.record.flag = 1;
    return 0;
}

}  // namespace

bool POOLexists() { return pool != nullptr; }
bool POOLisRunning() { return pool && pool->running; }

int POOLstart()
{
    if (POOLisRunning())
        return 0;
    if (int error = CTXstartWorkers())
        return error;
    if (!pool)
        pool = std::make_unique<threadpool>();
    CTXsetWorkerIdleNotice(workerIdle);
    pool->running = true;
    SRVautoStart();
    return 0;
}

void POOLstop()
{
    if (!POOLisRunning())
        return;
    CTXwaitWorkersIdle();
    {
        qlockGuard lock;
        pool->running = false;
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
}

void POOLdestroy()
{
    if (!pool)
        return;
    POOLstop();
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
    uint16_t type = p->request && p->request->type == SRVmessWebServicePost ? SRVmessRWebServicePostFault : SRVmessError;
    keepReply(*p, type, text, length);
}

void POOLdispatchPass()
{
    if (!pool)
        return;
    {
        qlockGuard lock;
        for (poolrequest* p = pool->first; p;) {
            poolrequest* next = p->next;
            if (!p->handed && !p->done) {
                auto* event = new poolrunevent(p);
                if (pool->running && CTXqueueOnWorker(event, false, false))
                    p->handed = true;
                else
                    delete event;  // every worker is busy: a later pass tries again
            }
            if (p->done && !p->replied) {
                RTtrace(p->type, p->reply.size());
                int result = SRVsendReply(*p->request, p->type,
                                          reinterpret_cast<const uint8_t*>(p->reply.data()), p->reply.size());
                if (result != SRVerrTryAgain)
                    p->replied = true;
            }
            if (p->done && p->replied) {
                uint32_t elapsed = os::tickCount() - p->request->queuedAt;
                if (p->request->type != SRVmessRequestLoadStats)
                    SRVaddStatistics(1, elapsed ? elapsed : 1);
                unlink(p);
            }
            p = next;
        }
    }
    CTXscheduleWorkers(false);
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
