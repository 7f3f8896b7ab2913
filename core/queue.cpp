// Queued objects and event queues: see queue.h.
#include "core/queue.h"

#include <atomic>
#include <utility>
#include <vector>

#include "core/queuekinds.h"
#include "core/registry.h"
#include "core/services.h"
#include "core/thread.h"

namespace {

constexpr uint32_t tagQueued = REGtag("QEVT");
std::atomic<uint32_t> serialCounter{0};
qeventqueue* mainQueue = nullptr;
// Atomic because a push reads it in redirected() before taking the global lock.
std::atomic<qeventqueue*> redirectTarget{nullptr};

}  // namespace

qevent EVTemptyEvent(EVTkindEmpty);
qevent EVTemptyMenuEvent(EVTkindEmpty);

// ---- qevent

qevent::qevent(int32_t k) : kind(k), serial(serialCounter.fetch_add(1, std::memory_order_relaxed) + 1)
{
    REGenter(this, tagQueued, serial);
}

qevent::~qevent()
{
    // An object in no queue skips the lock. The owner is tested again under the lock, since the
    // entry may have been unlinked while this thread waited.
    if (owner) {
        qlockGuard guard;
        if (owner) {
            qevent** link = &owner->head_;
            while (*link && *link != this)
                link = &(*link)->next;
            if (*link)
                *link = next;
            owner = nullptr;
            next = nullptr;
        }
    }
    const SVCdebugger& dbg = SVCdebuggerServices();
    if (dbg.forgetObject && dbg.isActive && dbg.isActive())
        dbg.forgetObject(this);
    REGleave(this);
}

void qevent::dispose()
{
    if (this != &EVTemptyEvent && this != &EVTemptyMenuEvent)
        delete this;
}

void qevent::run() { dispose(); }

bool qevent::isReady() { return true; }

qevent* qevent::clone() const { return new qevent(kind); }

void qevent::setCommand(int32_t, void*, int32_t) {}

void qevent::setKey(const qkey&) {}

qeventrecord* qevent::eventRecord() { return nullptr; }

qevent* EVTassignOwned(qevent*& slot, qevent* object)
{
    qevent* old = slot;
    // Storing the object the slot already holds must not delete it, or the slot would be left
    // dangling.
    if (old && old != &EVTemptyEvent && old != &EVTemptyMenuEvent && old != object)
        delete old;
    slot = object;
    return object;
}

// ---- qeventqueue

qeventqueue::qeventqueue(bool keep) : qevent(EVTkindQueue), keep_(keep ? 1 : 0) {}

qeventqueue::~qeventqueue() { clear(); }

// The caller holds the lock and passes an object linked nowhere, as its next and owner are
// overwritten. With A, B queued, before = B gives A, object, B; a before that is null or not found
// puts the object last.
void qeventqueue::linkFront(qevent* before, qevent* object)
{
    qevent** link = &head_;
    while (*link && *link != before)
        link = &(*link)->next;
    object->next = *link;
    *link = object;
    object->owner = this;
    ready_ = 1;
}

// Needs the lock and a non-empty chain, since head_ is dereferenced unchecked. With owner cleared,
// a later delete of the entry has nothing to unlink.
qevent* qeventqueue::unlinkHead()
{
    qevent* e = head_;
    head_ = e->next;
    e->next = nullptr;
    e->owner = nullptr;
    return e;
}

qeventqueue* qeventqueue::redirected()
{
    qeventqueue* target = redirectTarget.load();
    // Only the main queue is redirected. A target equal to this queue is ignored, otherwise
    // pushHead would call itself without end.
    if (this == mainQueue && target && target != this)
        return target;
    return nullptr;
}

void qeventqueue::pushHead(qevent* object)
{
    if (!object)
        return;
    if (qeventqueue* target = redirected()) {
        target->pushHead(object);
        return;
    }
    qlockGuard guard;
    linkFront(head_, object);
}

void qeventqueue::insertAfterPending(qevent* object)
{
    if (!object)
        return;
    if (qeventqueue* target = redirected()) {
        target->insertAfterPending(object);
        return;
    }
    qlockGuard guard;
    // The walk ends at the first window request or started method call. With a command, a window
    // request and another command queued, the object lands between the first command and the
    // request.
    qevent* stop = head_;
    while (stop && !(stop->kind == EVTkindWindowRequest || (stop->kind == EVTkindMethodCall && stop->isStartedCall())))
        stop = stop->next;
    linkFront(stop, object);
}

bool qeventqueue::isReady()
{
    // A nested queue at the head takes the guard again inside its own isReady, so the global lock
    // has to be re-entrant on one thread.
    qlockGuard guard;
    // An empty transient queue (a separator between queued events) is ready: its run disposes of
    // it, and what is queued behind it goes on.
    bool r = head_ ? (head_->cancelled || head_->isReady()) : !keep_;
    ready_ = r ? 1 : 0;
    return r;
}

void qeventqueue::process()
{
    for (;;) {
        qevent* e;
        {
            qlockGuard guard;
            if (!head_ || !(head_->cancelled || head_->isReady())) {
                ready_ = 0;
                break;
            }
            // Unlinked before it runs, so the entry can delete itself without touching the chain.
            // The next turn reads head_ afresh, so what run() pushed at the head of this queue
            // comes next.
            e = unlinkHead();
        }
        e->run();
    }
    if (!keep_)
        dispose();
}

void qeventqueue::discard(qevent* stop, qevent* follow, bool cancel)
{
    {
        qlockGuard guard;
        // With A, B, C queued and stop = C, cancelling marks A and B but leaves them linked, while
        // the other branch deletes them and makes C the head. A null stop covers the whole chain.
        if (cancel) {
            for (qevent* e = head_; e && e != stop; e = e->next)
                e->cancelled = 1;
        } else {
            while (head_ && head_ != stop)
                delete unlinkHead();
        }
    }
    if (follow)
        pushHead(follow);
}

qevent* qeventqueue::clone() const
{
    qlockGuard guard;
    qeventqueue* copy = new qeventqueue(keep_ != 0);
    // Appending through tail keeps the original order; an entry whose clone is null is left out.
    qevent** tail = &copy->head_;
    for (qevent* e = head_; e; e = e->next) {
        qevent* c = e->clone();
        if (!c)
            continue;
        c->owner = copy;
        *tail = c;
        tail = &c->next;
    }
    copy->ready_ = copy->head_ ? 1 : 0;
    return copy;
}

qeventrecord* qeventqueue::eventRecord()
{
    qlockGuard guard;
    for (qevent* e = head_; e; e = e->next)
        if (qeventrecord* r = e->eventRecord())
            return r;
    return nullptr;
}

bool qeventqueue::contains(const qevent* object) const
{
    qlockGuard guard;
    for (qevent* e = head_; e; e = e->next)
        if (e == object)
            return true;
    return false;
}

bool QUEUEheadCancelled(const qeventqueue& queue)
{
    qlockGuard guard;
    const qevent* head = queue.head();
    return head && head->cancelled;
}

int qeventqueue::count() const
{
    qlockGuard guard;
    int n = 0;
    for (qevent* e = head_; e; e = e->next)
        ++n;
    return n;
}

void qeventqueue::clear()
{
    qlockGuard guard;
    while (head_)
        delete unlinkHead();
}

bool qeventqueue::hasCommand(int32_t commandId) const
{
    qlockGuard guard;
    for (qevent* e = head_; e; e = e->next)
        if (e->kind == EVTkindCommand && e->commandId() == commandId)
            return true;
    return false;
}

void qeventqueue::armWindowWaits()
{
    qlockGuard guard;
    for (qevent* e = head_; e; e = e->next)
        if (e->kind == EVTkindWait)
            static_cast<qwaitevent*>(e)->armForWindows();
}

tqappfile* qeventqueue::firstLibrary() const
{
    qlockGuard guard;
    for (qevent* e = head_; e; e = e->next)
        if (e->kind == EVTkindMethodCall)
            if (tqappfile* lib = e->callLibrary())
                return lib;
    return nullptr;
}

qevent* qeventqueue::firstEventMessage(bool pendingOnly) const
{
    qlockGuard guard;
    for (qevent* e = head_; e; e = e->next)
        if (e->kind == EVTkindEventMessage && (!pendingOnly || e->isDeliveryPending()))
            return e;
    // With no match in this chain, a redirect guard at the head passes the question on to the
    // window service, for the object it guards.
    if (head_ && head_->kind == EVTkindRedirectGuard) {
        const SVCwindows& w = SVCwindowServices();
        if (w.pendingEventMessageOf)
            return w.pendingEventMessageOf(static_cast<qredirectevent*>(head_)->guarded());
    }
    return nullptr;
}

int32_t qeventqueue::firstThreadValue() const
{
    qlockGuard guard;
    for (qevent* e = head_; e; e = e->next)
        if (e->kind == EVTkindThreadRequest)
            return e->threadValue();
    return 0;
}

bool qeventqueue::finishWaitingEvents(bool discardIt, int32_t value)
{
    // Completion runs without the lock and may change the chain, so the pending messages are
    // noted first and each is checked to be still queued, by pointer and serial, before it runs.
    std::vector<std::pair<qevent*, uint32_t>> pending;
    {
        qlockGuard guard;
        for (qevent* e = head_; e; e = e->next)
            if (e->kind == EVTkindEventMessage && e->isDeliveryPending())
                pending.emplace_back(e, e->serial);
    }
    bool completed = false;
    for (auto [e, serial] : pending) {
        {
            qlockGuard guard;
            bool queued = false;
            // The address alone could belong to a newer entry allocated where a deleted one was,
            // so the serial must match too. The noted pointer is dereferenced only once the entry
            // is known to be queued.
            for (qevent* q = head_; q && !queued; q = q->next)
                queued = q == e && q->serial == serial;
            if (!queued || !e->isDeliveryPending())
                continue;
        }
        e->finishDelivery(discardIt, value);
        completed = true;
    }
    // One wait at the head, however many messages were completed, holds back the entries behind it
    // until condition 6 is met.
    if (completed)
        pushHead(new qwaitevent(6));
    return completed;
}

// ---- the main event queue and the redirect target

qeventqueue* EVTmainQueue() { return mainQueue; }

void EVTcreateMainQueue()
{
    if (!mainQueue)
        mainQueue = new qeventqueue(true);
}

void EVTdeleteMainQueue()
{
    qeventqueue* q = mainQueue;
    // Cleared before the delete, so entry destructors that ask for the main queue get null rather
    // than a queue being destroyed.
    mainQueue = nullptr;
    delete q;
}

qeventqueue* EVTredirectTarget() { return redirectTarget.load(); }

void EVTsetRedirectTarget(qeventqueue* target) { redirectTarget.store(target); }
