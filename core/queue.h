// Queued objects and event queues.
//
// Every piece of deferred work is a queued object (qevent): it runs once and disposes of itself.
// A queue (qeventqueue) is itself a queued object that chains others through their own next and
// owner fields, so an object sits in at most one queue and unlinks itself when it is destroyed.
// A queue runs from its head while the head is ready; a head that is not ready holds back
// everything behind it.
//
// Owning slots hold null, &EVTemptyEvent (handled, nothing to run; never deleted) or an owned
// object; EVTassignOwned keeps that convention.
//
// Locking: every walk or change of a chain takes the global lock (thread.h); process() drops it
// around each run so that the running entry may block, take the lock or run a modal loop.
// Serials come from an atomic counter and are never reused while the program runs.
#pragma once

#include <cstdint>

struct qkey;
struct qeventrecord;  // the record that carries an event's key and error text
class tqappfile;      // an open library

// The kinds of queued object the kernel knows by number.
enum : int32_t {
    EVTkindEmpty = 0,
    EVTkindCommand = 1,
    EVTkindAppEvent = 2,
    EVTkindFieldEvent = 3,
    EVTkindQueue = 4,
    EVTkindWait = 5,
    EVTkindSendMessage = 7,
    EVTkindMethodCall = 9,
    EVTkindWindowRequest = 11,
    EVTkindEventMessage = 19,
    EVTkindRedirectGuard = 20,
    EVTkindPrint = 21,
    EVTkindThreadRequest = 22,
};

class qeventqueue;

class qevent {
public:
    explicit qevent(int32_t kind);
    virtual ~qevent();
    qevent(const qevent&) = delete;
    qevent& operator=(const qevent&) = delete;

    // Performs the work once and disposes of the object; the base only disposes.
    virtual void run();
    virtual bool isReady();
    // A new object of the same kind and parameters, linked nowhere.
    virtual qevent* clone() const;
    virtual void setCommand(int32_t commandId, void* data, int32_t value);
    virtual void setKey(const qkey& key);
    virtual bool query() const { return false; }
    virtual qeventrecord* eventRecord();

    // What queues ask of particular kinds; each kind answers what is its own.
    virtual bool isStartedCall() const { return false; }                 // method call: started
    virtual tqappfile* callLibrary() const { return nullptr; }           // method call: its live library
    virtual int32_t commandId() const { return 0; }                      // application command
    virtual bool isDeliveryPending() const { return false; }             // event message
    virtual void finishDelivery(bool /*discard*/, int32_t /*value*/) {}  // event message
    virtual int32_t threadValue() const { return 0; }                    // thread request

    int32_t kind;
    uint8_t cancelled = 0;
    qevent* next = nullptr;
    qeventqueue* owner = nullptr;
    uint32_t serial;

protected:
    // Deletes the object unless it is one of the static empty events.
    void dispose();
};

// The handled sign of owning slots, and the one menu and dialog code use as theirs.
extern qevent EVTemptyEvent;
extern qevent EVTemptyMenuEvent;

// Deletes what the slot owns (unless null or an empty event), stores the object and returns it.
qevent* EVTassignOwned(qevent*& slot, qevent* object);

class qeventqueue : public qevent {
public:
    // keep: the queue survives its processing passes; a transient queue disposes of itself at the
    // end of its pass.
    explicit qeventqueue(bool keep);
    ~qeventqueue() override;

    void run() override { process(); }
    virtual void process();
    bool isReady() override;
    qevent* clone() const override;
    qeventrecord* eventRecord() override;

    virtual void pushHead(qevent* object);
    // cancel: marks the entries before stop (all when stop is not queued) cancelled; otherwise
    // deletes the entries before stop. Then pushes follow, when given, at the head.
    virtual void discard(qevent* stop, qevent* follow, bool cancel);
    // Behind everything that can still run, ahead of started method calls and window requests.
    virtual void insertAfterPending(qevent* object);

    bool contains(const qevent* object) const;
    void clear();
    bool hasCommand(int32_t commandId) const;
    void armWindowWaits();
    tqappfile* firstLibrary() const;
    qevent* firstEventMessage(bool pendingOnly) const;
    int32_t firstThreadValue() const;
    bool finishWaitingEvents(bool discard, int32_t value);

    qevent* head() const { return head_; }
    bool keeps() const { return keep_ != 0; }
    bool readyCache() const { return ready_ != 0; }
    int count() const;

protected:
    friend class qevent;  // a destroyed entry unlinks itself
    void linkFront(qevent* before, qevent* object);
    qevent* unlinkHead();
    // The queue that pushes on this one really go to (the redirect target for the main queue).
    qeventqueue* redirected();

    qevent* head_ = nullptr;
    uint8_t keep_;
    uint8_t ready_ = 0;
};

// Under the global lock: whether the queue has a head entry and it is cancelled (a waiting loop
// that serves the head entry gives up then).
bool QUEUEheadCancelled(const qeventqueue& queue);

// The main event queue: created by the core start-up, deleted at exit.
qeventqueue* EVTmainQueue();
void EVTcreateMainQueue();
void EVTdeleteMainQueue();

// The execution context that receives what is pushed on the main event queue, or null.
qeventqueue* EVTredirectTarget();
void EVTsetRedirectTarget(qeventqueue* target);
