// dmtrans: the transaction, the unit in which a thread works on native data files and on the
// variables of file classes.
//
// A transaction owns: its pending error (the first error of the work, which decides whether its
// end commits), the cache blocks it holds and the data files whose update lock it owns (the end
// either writes every block it changed, atomically per data file (blockcache.h, journal.h), or
// throws the changes away), the record locks its record buffers take while it is locking, the
// value holders of variable groups it owns (holders.h), the iteration records of the variable
// iterators that walk lists under it, and the links of the objects that work within it.
// Transactions nest: each has a parent, whose value holders a child uses until it needs its own.
//
// Invariants: a transaction holds cache blocks only while active, and owns update locks only
// while active; after TRANSend it holds neither and its pending error is 0. Error 27 is never
// recorded: it means "the transaction's error" to callers. Every live transaction is on one
// process-wide list (its data manager's transactions are those with its data manager).
#pragma once

#include <cstdint>

class DMfileManager;
class dmresolver;
class qcontext;
class qlist;
class DMvarIter;
struct DMblockSlot;
struct FVALREF;

class dmtrans;

// The link of an object that works within a transaction (a table instance, a statement of the
// built-in SQL engine): the objects unlink themselves; a transaction that goes away unlinks
// those still there (their owner becomes null).
struct DMtransLink {
    DMtransLink* next = nullptr;
    DMtransLink* prev = nullptr;
    dmtrans* owner = nullptr;
};

// An iteration record of a variable iterator: the list and row it stands on. shared is set while
// a newer record names the same list and position. A record of a calculation's row context
// (calc/rowcontext.h) names the context, which the reads of references ask first.
struct DMiterRecord {
    qlist* list = nullptr;
    int32_t position = 0;
    uint8_t mode = 0;
    uint8_t shared = 0;
    DMvarIter* rows = nullptr;
    DMiterRecord* prev = nullptr;  // toward the head (newer)
    DMiterRecord* next = nullptr;
};

class dmtrans {
public:
    // Makes it the context's last-used transaction (TRANScontextHooks) and puts it on the list of
    // live transactions.
    dmtrans(DMfileManager* engine, dmresolver* dataManager, qcontext* context, dmtrans* parent);
    // An active or locking transaction ends without committing (its locks released); the attached
    // objects are unlinked, the iteration records removed, and the value holders it owns handed
    // to another transaction or freed.
    ~dmtrans();
    dmtrans(const dmtrans&) = delete;
    dmtrans& operator=(const dmtrans&) = delete;

    DMfileManager* engine;
    dmresolver* dataManager;
    dmtrans* next = nullptr;  // the list of live transactions
    dmtrans* prev = nullptr;
    qcontext* context;
    dmtrans* parent;
    DMtransLink* attached = nullptr;  // head of the objects that work within the transaction
    DMiterRecord* iterTail = nullptr;
    DMiterRecord* iterHead = nullptr;
    uint8_t locking = 0;  // record buffers take record locks
    uint8_t active = 0;
    // A private data context: it finds no ancestor's record buffers but makes its own, so the
    // records it reads and writes leave the ancestors' current records alone.
    uint8_t ownBuffers = 0;
    int32_t pendingError = 0;
    DMblockSlot* heldSlots = nullptr;  // head of the cache blocks this transaction holds
    // A record holder was this transaction's once: its end looks through the groups for those
    // it still owns (one that never had any, as most of a command's own, spares the walk).
    uint8_t ownedHolders = 0;
    // A memo of a holder or binding found through this transaction names it by its address: its
    // end makes every such memo look again (another transaction may come at the same address).
    // The transaction of one data manager operation (opOwn) that no memo names, owns no holder and
    // has nothing attached leaves the memos of the others alone.
    uint8_t remembered = 0;
    uint8_t opOwn = 0;
};

// What the thread-context layer above is told: a transaction was worked on (it becomes the
// calling thread's last-used one), or is going away (when it is the context's last-used one,
// the context's base transaction takes its place). Empty members: nobody is told.
struct TRANScontextHooks {
    void (*used)(dmtrans& t) = nullptr;
    void (*freed)(dmtrans& t) = nullptr;
};
void TRANSsetContextHooks(TRANScontextHooks hooks);
// The hooks set so; read in line by TRANSused, which runs for every kept binding's use.
extern TRANScontextHooks TRANShooks;
// Tells the thread-context layer that the transaction was worked on.
inline void TRANSused(dmtrans& t)
{
    if (TRANShooks.used)
        TRANShooks.used(t);
}
// The live transactions after the one given (the first when null), or null at the end.
dmtrans* TRANSnextLive(dmtrans* after);

// Sets active unless an error is pending; answers the pending error.
int TRANSbegin(dmtrans& t);
// Records the error when forced, or when none is pending and it is not 0; 27 is never recorded.
// Answers the error given.
int TRANSsetError(dmtrans& t, int error, bool force);
// The commit point inside an active transaction: writes its changes (durably with flush) and
// stays active. Answers the pending error.
int TRANScommit(dmtrans& t, bool flush);
// Ends the transaction: commits when asked and no error is pending, else throws its changes
// away; releases the update locks (flushing the files with release) and, unless keepLocks, the
// record locks. Answers the pending error and clears it.
int TRANSend(dmtrans& t, bool commit, bool keepLocks, bool release);
// Removes every iteration record and, when active, ends without committing, keeping the locks.
void TRANSrelease(dmtrans& t);
// Flushes the OS buffers of every segment of every open data file (all), or of those whose
// update the transaction owns.
void TRANSflushFiles(dmtrans& t, bool all);

// ---- objects working within a transaction ----
void TRANSattach(dmtrans& t, DMtransLink& link);
void TRANSdetach(DMtransLink& link);

// ---- iteration records ----
// 0 with the new record at the head of the list, or 1109.
int TRANSaddIter(dmtrans& t, qlist* list, int32_t position, int mode, DMiterRecord*& out);
void TRANSremoveIter(dmtrans& t, DMiterRecord* record);

// ---- record locks (holders.cpp) ----
// Locks the current record of every value holder of the transaction in mode 0, over the open data
// files and the context's groups; with retry, a lock held elsewhere is waited for (the wait cursor
// shows) until it is had or the user breaks off. Nothing stays half locked. 0, 1028 or an error.
int TRANSlockAll(dmtrans& t, bool retry);
// Releases every record lock of the transaction and ends its locking (what a releasing end does,
// without ending the transaction).
void TRANSunlockAll(dmtrans& t);
// Locks the record of the holder of one reference (the list row given); 0 when there is none or
// it locks, else the pending error, returned and cleared.
int TRANSlockField(dmtrans& t, const FVALREF& reference, int32_t row);
