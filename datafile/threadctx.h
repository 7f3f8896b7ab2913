// The thread-context layer of the data manager: the data manager record of each execution context
// (dmthreadctx), found through a thread-local slot, its transactions, the guards that make another
// transaction current for a stretch of code, and the mapping of data manager errors to method
// errors.
//
// Every DM entry point finds the calling thread's record through the slot, takes the current
// transaction from it and forwards its arguments unchanged. The slot is set by whoever makes an
// execution context current on a thread (the context switch, together with the two other
// thread-local slots); DMstart makes a record for the main context and puts it in the calling
// thread's slot when nobody else has.
//
// Invariants: the current transaction is the base one except inside a nested section or a
// transaction guard, which always put it back; the last-used transaction is never one that was
// freed (a transaction going away hands the field back to the base one); the records' transaction
// fields are null exactly while the data manager is stopped.
#pragma once

#include <cstdint>

#include "calc/valueref.h"

class dmdatafile;
class dmresolver;
class dmcursor;
class dmtrans;
class qcontext;

class dmthreadctx {
public:
    // All transaction fields null, the method context record cleared; the record joins the list
    // of every record (DMnextThreadCtx).
    explicit dmthreadctx(qcontext* owner);
    // Frees the record's transactions (and the variable groups of its context) when the data
    // manager exists.
    ~dmthreadctx();
    dmthreadctx(const dmthreadctx&) = delete;
    dmthreadctx& operator=(const dmthreadctx&) = delete;

    qcontext* context;
    dmtrans* current = nullptr;
    dmtrans* base = nullptr;
    dmtrans* nested = nullptr;
    dmtrans* lastUsed = nullptr;
    dmtrans* secondary = nullptr;
    dmtrans* statementContext = nullptr;  // DMstatementContext
    // Private data contexts whose work ended, reset and kept for the next ones (DMdataContext).
    static constexpr int keptContextsMost = 4;
    dmtrans* keptContexts[keptContextsMost] = {};
    int keptContextCount = 0;
    RECREF methodContext;
    dmtrans* savedCurrent = nullptr;
    dmtrans* savedLastUsed = nullptr;

    dmcursor* cursors = nullptr;  // the open cursors of this data manager (cursors.h)

    dmthreadctx* nextRecord = nullptr;  // every record of the process
    dmthreadctx* prevRecord = nullptr;
};

// ---- the slot ----
void DMsetThreadCtx(dmthreadctx* record);
dmthreadctx* DMthreadCtx();
// The records of every execution context, in no particular order (null in: the first).
dmthreadctx* DMnextThreadCtx(dmthreadctx* after);
// The calling thread's current transaction; null while the data manager is stopped or the
// thread has no record.
dmtrans* DMcurrentTrans();
// The data manager, null while it is stopped.
dmresolver* DMdataManager();
// The calling thread's data context for statements that each read and change records in a
// context of their own and leave nothing in it the next one relies on: a private data context
// (DMdataContext) made when first asked and kept with the thread's transactions, so that its
// record buffers are made once. Null while the data manager is stopped.
dmtrans* DMstatementContext();

// ---- start, stop and set-up ----
// Creates the data manager; the main context's record (made here when no context layer set one
// in the slot) gets its transactions. 0 or the error (the data manager stays stopped).
int DMstart();
// Frees every record's transactions, destroys the data manager and clears the records' fields.
void DMstop();
// Every record back on its base transaction, every exclusive-use claim released, every
// transaction of the data manager ended without committing.
void DMresetAll();
void DMthreadEnsure();
void DMthreadSetUp();
void DMthreadClear();
void DMthreadReset();

// ---- nested sections and guards ----
// 0 or the error of making the nested transaction (no section is then open).
int DMbeginNested(bool useMainContext);
void DMendNested();

// A transaction that lives as long as the guard, a child of the thread's base transaction.
class DMprivateTrans {
public:
    explicit DMprivateTrans(bool useMainContext);
    ~DMprivateTrans();
    DMprivateTrans(const DMprivateTrans&) = delete;
    DMprivateTrans& operator=(const DMprivateTrans&) = delete;
    // Current goes back to the base transaction when this one is current; then it is freed.
    void restore();
    dmtrans* transaction = nullptr;
};

// A private data context made from the main execution context: a transaction of its own, child
// of the thread's base one, with record buffers of its own (dmtrans::ownBuffers). Made current for a stretch of work (DMtransSwitch), it reads and changes
// records without moving the current records of the application or of other contexts.
// A context whose work ends is kept by the thread for the next one, reset as DMresetDataContext
// says (its record buffers then need not be made again): the next finds it as a new one, with
// nothing of the earlier work in it. One that cannot be reset whole, or finds the thread's kept
// contexts full, is freed.
class DMdataContext {
public:
    DMdataContext();
    ~DMdataContext();
    DMdataContext(const DMdataContext&) = delete;
    DMdataContext& operator=(const DMdataContext&) = delete;
    dmtrans* transaction() const { return t_; }

private:
    dmtrans* t_ = nullptr;
};

// Makes another transaction current (and last used) for the guard's lifetime. An error still
// pending on the current transaction when it ends is reported (shown when above 99).
class DMtransSwitch {
public:
    explicit DMtransSwitch(DMprivateTrans& guard);
    explicit DMtransSwitch(dmtrans* t);
    ~DMtransSwitch();
    DMtransSwitch(const DMtransSwitch&) = delete;
    DMtransSwitch& operator=(const DMtransSwitch&) = delete;

private:
    dmtrans* savedCurrent_;
    dmtrans* savedLastUsed_;
};

// Exclusive use of one open data file, of every open data file (null), or of an object that
// offers exclusive access, for the guard's lifetime.
class DMexclusiveGuard {
public:
    DMexclusiveGuard() = default;
    ~DMexclusiveGuard() { release(); }
    DMexclusiveGuard(const DMexclusiveGuard&) = delete;
    DMexclusiveGuard& operator=(const DMexclusiveGuard&) = delete;
    // 0 granted, else 1 (nothing is then held).
    int take(dmdatafile* file);
    int takeObject(void* object);
    int release();

private:
    dmdatafile* file_ = nullptr;
    bool all_ = false;
    bool held_ = false;
    void* object_ = nullptr;
};

// Ends the current transaction: commits when asked and no error is pending; the third argument
// is the thread record's flag byte. Answers the pending error.
int DMendTrans(bool commit, bool keepLocks);
int DMendTransWith(bool commit, bool keepLocks, int third);
// Ends the current work of a record's execution context: its current transaction ends
// (committing only when asked and nothing is pending), its record locks are released unless
// keepLocks, and with the option byte set the files' update locks are flushed on release. Runs
// after every run of a worker context and after the root object's event handling, so no lock or
// half-done transaction outlives the work that made it. Answers the pending error.
int DMendWork(dmthreadctx* record, bool commit, bool keepLocks, uint8_t option);
// The same for the calling thread's record (the per-thread layer has made the owner's context
// current), without commit and releasing every lock.
void DMendContextWork(void* methodContext, uint8_t option);

// Turns a data manager result into the method's error: 0 for success and for the errors a
// method sees only through the error variables (1028, 1231, 1279, 1280 are recorded there), 101
// with a composed text for other numbers below 100, the number itself from 100 on. The current
// transaction's pending error is cleared (except for 0).
int DMreportError(int code);
// The switch that makes changes to read-only data files count as success.
void DMsetIgnoreReadOnly(bool on);
