// dmtrans: the transaction, the unit in which a thread works on native data files.
//
// This is the storage side of a transaction: whether it is active, its pending error (the first
// error of the work, which decides whether its end commits), the cache blocks it holds, and the
// data files whose update lock it owns. Begin makes it active; the end either writes every block
// it changed, atomically per data file (blockcache.h, journal.h), or throws the changes away, and
// then releases the update locks. The layers above add record buffers, variable groups and
// record locking to it.
//
// Invariants: a transaction holds cache blocks only while active, and owns update locks only
// while active; after TRANSend it holds neither and its pending error is 0. Error 27 is never
// recorded: it means "the transaction's error" to callers.
#pragma once

#include <cstdint>

class DMfileManager;
class dmresolver;
class qcontext;
struct DMblockSlot;

class dmtrans {
public:
    dmtrans(DMfileManager* engine, dmresolver* dataManager, qcontext* context, dmtrans* parent);
    // An active transaction ends without committing.
    ~dmtrans();
    dmtrans(const dmtrans&) = delete;
    dmtrans& operator=(const dmtrans&) = delete;

    DMfileManager* engine;
    dmresolver* dataManager;
    dmtrans* next = nullptr;  // the data manager's list of transactions
    dmtrans* prev = nullptr;
    qcontext* context;
    dmtrans* parent;
    void* attached = nullptr;  // objects that work within the transaction (they unlink themselves)
    uint8_t locking = 0;       // record buffers take record locks
    uint8_t active = 0;
    int32_t pendingError = 0;
    DMblockSlot* heldSlots = nullptr;  // head of the cache blocks this transaction holds
};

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
// Flushes the OS buffers of every segment of every open data file (all), or of those whose
// update the transaction owns.
void TRANSflushFiles(dmtrans& t, bool all);
