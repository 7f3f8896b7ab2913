// Execution contexts: the method call stack of one thread of execution, and the baton.
//
// A context (qcontext, kind 10) is an event queue whose entries are method calls and other
// queued objects, run from the head by dispatchEvents. The main context belongs to the user-
// interface thread and lives as long as the program; worker contexts exist while the server
// thread pool runs. Only the context that holds the baton runs methods. The queues, the baton and
// the context chain change only under the global lock (core/thread.h), which is entered only
// while more than one thread exists.
//
// Each context carries its thread record (core/threadrec.h: the flag, the interruption flag,
// the current error), its data manager record (the method context of the running call), its
// error handler lists, the pending error and the count of lines run. Making a context current
// on a thread sets the three thread-local slots together (CTXsetThreadSlots).
//
// When a call stops without leaving the main context (the debugger stopped it, or its dispatch
// ran out of work while it waits), the main context runs the main loop nested until the call
// has left.
#pragma once

#include <atomic>

#include <cstdint>

#include "calc/vartable.h"
#include "core/errors.h"
#include "core/queue.h"
#include "core/strings.h"
#include "core/threadrec.h"

class dmthreadctx;
class fldval;
class methodcall;

inline constexpr int32_t EXECkindContext = 10;

class qcontext : public qeventqueue {
public:
    ~qcontext() override;

    // ---- the queue (the slots that contexts replace or add)
    void process() override;
    bool isReady() override;
    void pushHead(qevent* object) override;
    // A call that runs at once (its caller dispatches until it has left) goes in at the head even
    // while the program quits: the destruction methods that closing runs are such calls.
    void pushHeadToRunNow(qevent* object);
    // Sets the cancelled byte of every entry from the head up to the stop object (not included;
    // all when it is not queued); with onlyFinished, stops at the first call that waits and still
    // has lines to run. Then the object to add goes in at the head.
    void cancelUpTo(qevent* stop, qevent* add, bool onlyFinished);
    // Puts the object behind the entry (at the end when it is not queued).
    void insertAfter(qevent* object, qevent* entry);
    // Puts the object before the first window request, else behind the pending entries.
    void insertBeforeKind11(qevent* object);
    // Puts the object in front of the entry (at the end when it is not queued).
    void insertBefore(qevent* object, qevent* entry);
    // The entry that the user's queued events go in front of (null: the end): behind the started
    // calls at the head and the entries queued behind them, ahead of a started call further down
    // and of a window request, also when that request heads the queue.
    qevent* userEventPlace();
    // Adds the objects, in order, where the user's events go; the queue takes them.
    void queueUserEvents(qevent* const* objects, size_t count);
    // Puts a window request (a data-entry wait) in front of the call, which then stays queued
    // until the request has run; at the head when the call is not queued here. What was queued
    // behind the call and the started calls under it, to run once they are done (everything but
    // method calls and event messages, up to the next started call or window request), moves in
    // front of the request in its order: it runs while the request holds the calls.
    void queueRequestBefore(qevent* request, qevent* call);
    // Runs the first user event queued behind a data-entry wait that holds no call (a data-entry
    // step's), which may end the wait: whether there was one.
    bool runUserEventBehindWait();
    // Runs the field event that a user's event posted to the main queue, if it heads it.
    void runPostedFieldEvent();

    // Gives up the time slice: true when the baton went elsewhere.
    virtual bool giveUpSlice(bool force) = 0;
    // Waits for the baton (flag) or releases a waiting thread.
    virtual void wait(bool flag) = 0;
    // Describes a failed call (error, text) and reports it: true when the dispatch keeps going.
    virtual bool describeFailure(methodcall* call, int& error, strxxx& text) = 0;
    // Whether the has-work byte stays set after a dispatch.
    virtual bool keepsWork() const = 0;
    bool isWorker() const;
    // The error a command left for the running method (number + 100000, or another non-zero
    // value). A report through the error reporter leaves its number + 100000 in the thread record,
    // which counts as pending too; errors only recorded (below 100000) do not.
    int32_t& pendingError() { return pendingError_; }
    int32_t pending() const
    {
        return pendingError_ ? pendingError_ : record.lastErrorCode > 100000 ? record.lastErrorCode : 0;
    }
    void clearPending()
    {
        pendingError_ = 0;
        record.lastErrorCode = 0;
    }

    // Runs the queue from the head until it is empty, or the stop object has left it. The value
    // holder receives the stop object's return value. error and text get an error that is left to
    // report; the answer is that error (0 when none).
    int dispatchEvents(qevent* stop, fldval* valueHolder, int& error, strxxx& text);

    qthreadrec record;
    dmthreadctx* methodContext = nullptr;  // the data manager's record of this context
    ERRhandlerList registeredHandlers;
    ERRhandlerList activeHandlers;
    uint8_t handlersRegistered = 0;
    int32_t linesRun = 0;
    int32_t callDepth = 0;  // method calls that started on the context and have not ended
    str255 name;
    uint8_t mayPass = 1;
    // Set by one thread and read by another (the worker serving a request, the baton schedule).
    std::atomic<uint8_t> stopRequested{0};
    uint32_t connectionKey = 0;   // the remote request being served
    strxxx* errorSink = nullptr;  // receives a failed call's text while set
    // A method called from inside a line failed and its failure was shown: the methods waiting
    // for it fail too, without showing it again (its number, 0 when none).
    int32_t shownFailure = 0;
    uint8_t modalDepth = 0;
    std::atomic<uint8_t> hasWork{0};
    // The variable groups a worker context keeps for itself (the main context's are the data
    // manager's main table).
    VARTtable variables;

protected:
    qcontext(const qthreadrec* recordTemplate);
    void holdQueuedParameters(qevent* stop);
    int32_t pendingError_ = 0;
    bool ownsMethodContext_ = false;
};

// The main context: built once, at core start-up, for the user-interface thread.
class qmainContext : public qcontext {
public:
    qmainContext();
    ~qmainContext() override;
    bool giveUpSlice(bool) override { return false; }
    void wait(bool flag) override;
    bool describeFailure(methodcall* call, int& error, strxxx& text) override;
    bool keepsWork() const override { return false; }
};

// A worker context of the server thread pool (its thread and schedule belong to the pool).
class qworkercontext : public qcontext {
public:
    qworkercontext();
    ~qworkercontext() override;
    // Runs the whole queue, then the thread record lets go of the data work it held.
    void process() override;
    bool giveUpSlice(bool force) override;
    void wait(bool flag) override;
    bool describeFailure(methodcall* call, int& error, strxxx& text) override;
    bool keepsWork() const override { return true; }
};

// Makes the main context and gives it the baton; deletes it.
qcontext* CTXcreateMain();
void CTXdeleteMain();
qcontext* CTXmain();

// The baton.
qcontext* CTXcurrent();
void CTXsetBaton(qcontext* context);
// Makes the context the baton holder (unless keep) and releases it if it waits.
void CTXtake(qcontext* context, bool keep);

// The main context (when asked) and then the workers: cursor null starts; null after the last.
qcontext* CTXnext(bool includeMain, qcontext* cursor);
bool CTXisWorker(const qcontext* context);
// Whether the data manager's work of the running thread has no error waiting to be reported.
bool CTXnoPendingError();
// The class of the first method call queued on the queue; an empty reference when there is none.
THRVclassRef CTXfirstCallClass(const qeventqueue* queue);

// Makes the context the calling thread's current one: its three thread-local slots and the data
// manager's record.
void CTXsetThreadSlots(qcontext* context);
// The calling thread's current context.
qcontext* CTXthreadContext();

// The main loop's turn: when the main context holds the baton, processes its queue; true when it
// did.
bool CTXrunMain();
void CTXyield();
// Wakes the main loop from its wait (message 1424 with code 13 to the frame window).
void CTXwakeMainLoop();
// The modal depths of every context together.
int CTXmodalDepthTotal();
// How many contexts hold method calls that started and have not ended.
int CTXrunningCallCount();
void CTXclearModalDepth(qcontext* context);

// Runs the context (null: the main context) until the call has left it or waits; error and text
// get a failure left to report, returnValue the call's return value as an integer.
void CTXrunUntilDone(qeventqueue* context, qevent* call, int& error, strxxx& text, int32_t& returnValue);

// Drops every queued call of a library; every call of an instance that closes goes to its parent
// instance, or is cancelled when it cannot (force: every call of it).
void CTXforgetLibrary(qcontext* context, void* library);
void CTXforgetInstance(void* instance, bool force);
