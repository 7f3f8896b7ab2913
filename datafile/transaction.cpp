// Transactions, the storage side: see transaction.h.
#include "datafile/transaction.h"
#include "datafile/errnums.h"

#include <mutex>
#include <new>

#include "calc/vartable.h"
#include "datafile/blockcache.h"
#include "datafile/classlayer.h"
#include "datafile/datafile.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/holders.h"
#include "datafile/io.h"
#include "datafile/journal.h"
#include "datafile/vartfiles.h"

namespace {

// The live transactions. Threads make and free their own transactions, so the list is locked.
std::mutex liveLock;
// liveLock guards this head and the next and prev links of the transactions.
dmtrans* liveHead = nullptr;

// Marks the header block changed for every data file whose update has header changes, so that
// the commit writes it.
void touchChangedHeaders(dmtrans& t)
{
    for (dmdatafile* f = t.engine->firstFile; f; f = f->next)
        if (f->updateOwner == &t && (f->headerChanged || f->sizesChanged))
            DMtouchHeader(*f, t);
}

// The segment that the committed update removed goes for good.
void finishSegmentRemoval(dmdatafile& f)
{
    int n = f.segmentToRemove;
    // Cleared before the checks, so the removal is tried once whatever comes of it. Segment 1 is
    // never removed, and a number still within segmentCount is in use: with 3 segments left, 4 can
    // go but 3 cannot.
    f.segmentToRemove = 0;
    if (n < 2 || n > DMmaxSegments || n <= f.segmentCount || !f.segments[n].isOpen())
        return;
    DMcacheDropFile(f.engine, &f.segments[n]);
    if (f.segments[n].remoteConnection()) {
        f.segments[n].deleteSegment();
        f.segments[n].close();
        return;
    }
    str255 name;
    // The name is read while the segment is still open, since the files are deleted by name after
    // the close.
    f.segments[n].getName(name, true);
    f.segments[n].close();
    // A segment made in another folder goes with the link that stood for it.
    str255 place;
    DMsegmentPlace(name, place);
    FILEdelete(name, FILEfolder());
    // The second delete runs only when the place differs from the name; otherwise the file has
    // just been deleted.
    if (place.compare(name, false) != 0)
        FILEdelete(place, FILEfolder());
}

// Whether the transaction changed anything of the file, in its blocks or in memory.
bool changedFile(dmtrans& t, dmdatafile& f)
{
    // Looks at the file's flags and spilled journal blocks, then at the slots this transaction
    // holds, then at the classes. TRANSend must ask before DMcacheRelease, while the held slots
    // can still be examined.
    if (f.headerChanged || f.sizesChanged || f.freshWritten || (f.journal && f.journal->ownsSpilled(&t)))
        return true;
    for (DMblockSlot* s = t.heldSlots; s; s = s->holderNext)
        if (s->dataFile == &f && (s->dirty || s->error))
            return true;
    for (dmfileclass* c = f.classes; c; c = c->next)
        if (c->descriptorChanged || c->structureChanged)
            return true;
    return false;
}

}  // namespace

dmtrans::dmtrans(DMfileManager* engine_, dmresolver* dataManager_, qcontext* context_, dmtrans* parent_)
    : engine(engine_), dataManager(dataManager_), context(context_), parent(parent_)
{
    {
        std::lock_guard<std::mutex> guard(liveLock);
        next = liveHead;
        if (liveHead)
            liveHead->prev = this;
        liveHead = this;
    }
    // Reports the new transaction as used once it is in the list and liveLock is free again. This
    // is how a newly made transaction becomes the last used one of the thread's record.
    TRANSused(*this);
}

dmtrans::~dmtrans()
{
    // What was found through this transaction (or through a chain it ends) is found again; the
    // holders it owns and the objects attached to it go with it.
    if (!opOwn || remembered || ownedHolders || attached || iterHead)
        VARTbindingsChanged();
    // Work still open is ended without commit before anything is taken apart. TRANSend marks the
    // transaction as used again, so the freed hook has to come later, or a record would go on
    // naming it as last used.
    if (active || locking)
        TRANSend(*this, false, false, false);
    while (DMtransLink* link = attached)
        TRANSdetach(*link);
    while (iterHead)
        TRANSremoveIter(*this, iterHead);
    DMtransactionGone(*this);
    // Called before liveLock is taken, so the lock that the hook takes for the records is not
    // nested inside it here.
    if (TRANShooks.freed)
        TRANShooks.freed(*this);
    std::lock_guard<std::mutex> guard(liveLock);
    if (prev)
        prev->next = next;
    else if (liveHead == this)
        liveHead = next;
    if (next)
        next->prev = prev;
    // Children outlive no parent: a child that is left keeps no pointer to it.
    for (dmtrans* t = liveHead; t; t = t->next)
        if (t->parent == this)
            t->parent = parent;
}

TRANScontextHooks TRANShooks;

void TRANSsetContextHooks(TRANScontextHooks hooks) { TRANShooks = hooks; }

// The lock covers this one step, so the transaction passed in must still be alive at the next
// call.
dmtrans* TRANSnextLive(dmtrans* after)
{
    std::lock_guard<std::mutex> guard(liveLock);
    return after ? after->next : liveHead;
}

void TRANSrelease(dmtrans& t)
{
    // Drops the iteration records and rolls back active work, but the transaction stays alive in
    // the live list. Record locks are kept, and the error that TRANSend answers is not passed on.
    while (t.iterHead)
        TRANSremoveIter(t, t.iterHead);
    if (t.active)
        TRANSend(t, false, true, false);
}

void TRANSattach(dmtrans& t, DMtransLink& link)
{
    // A link belongs to one transaction at a time, so it first leaves its earlier owner. The
    // transaction does not own the link's memory; its destructor merely detaches it.
    TRANSdetach(link);
    link.owner = &t;
    link.prev = nullptr;
    link.next = t.attached;
    if (t.attached)
        t.attached->prev = &link;
    t.attached = &link;
}

// The cleared owner makes a second call do nothing. The destructor's loop relies on the head of
// the list moving on with each detach.
void TRANSdetach(DMtransLink& link)
{
    dmtrans* t = link.owner;
    if (!t)
        return;
    if (link.prev)
        link.prev->next = link.next;
    else if (t->attached == &link)
        t->attached = link.next;
    if (link.next)
        link.next->prev = link.prev;
    link.next = link.prev = nullptr;
    link.owner = nullptr;
}

int TRANSaddIter(dmtrans& t, qlist* list, int32_t position, int mode, DMiterRecord*& out)
{
    out = new (std::nothrow) DMiterRecord;
    if (!out)
        return ERRnoMemory;
    out->list = list;
    out->position = position;
    out->mode = static_cast<uint8_t>(mode);
    // Older records at the same place are marked as shared, while the new one is not marked by
    // this loop. The transaction owns the new record, and TRANSremoveIter deletes it.
    for (DMiterRecord* r = t.iterHead; r; r = r->next)
        if (r->list == list && r->position == position)
            r->shared = 1;
    out->next = t.iterHead;
    if (t.iterHead)
        t.iterHead->prev = out;
    else
        t.iterTail = out;
    t.iterHead = out;
    return 0;
}

void TRANSremoveIter(dmtrans& t, DMiterRecord* record)
{
    if (!record)
        return;
    if (record->prev)
        record->prev->next = record->next;
    else if (t.iterHead == record)
        t.iterHead = record->next;
    if (record->next)
        record->next->prev = record->prev;
    else if (t.iterTail == record)
        t.iterTail = record->prev;
    // The record is already unlinked, so the search cannot find it. It clears the mark on the
    // newest one left at that place: of three added in turn, removing the third clears the second,
    // and the first stays marked.
    for (DMiterRecord* r = t.iterHead; r; r = r->next)
        if (r->list == record->list && r->position == record->position) {
            r->shared = 0;
            break;
        }
    delete record;
}

int TRANSbegin(dmtrans& t)
{
    TRANSused(t);
    // An error left pending blocks a new start until it is cleared, which TRANSend or
    // DMreportError does.
    if (t.pendingError)
        return t.pendingError;
    t.active = 1;
    return 0;
}

int TRANSsetError(dmtrans& t, int error, bool force)
{
    if (error == 27)
        return error;
    // The first error stays: with 1028 pending, setting 1231 without force leaves 1028 but still
    // answers 1231. With force the new value replaces it, and a forced 0 clears it. 27 is answered
    // but not stored, even with force.
    if (force || (t.pendingError == 0 && error != 0))
        t.pendingError = error;
    return error;
}

int TRANScommit(dmtrans& t, bool flush)
{
    if (t.pendingError || !t.engine)
        return t.pendingError;
    // The directory is written before the headers are marked and the files flushed, so what it
    // changes goes out too. A failing step leaves its error pending, which stops the rest. Unlike
    // TRANSend, this neither clears the error nor makes the transaction inactive.
    TRANSwriteDirectory(t);
    if (t.pendingError)
        return t.pendingError;
    touchChangedHeaders(t);
    bool written = VARTflushFiles(t);
    if (written && flush)
        TRANSflushFiles(t, false);
    if (written && !t.pendingError)
        VARTendFiles(t, nullptr, true);
    return t.pendingError;
}

int TRANSend(dmtrans& t, bool commit, bool keepLocks, bool release)
{
    TRANSused(t);
    if (t.active && t.engine) {
        DMfileManager& m = *t.engine;
        bool committed = false;
        if (commit && !t.pendingError) {
            TRANSwriteDirectory(t);
            if (!t.pendingError) {
                touchChangedHeaders(t);
                committed = DMcacheFlush(m, &t) && !t.pendingError;
            }
        }
        // Decided before the cache gives up the transaction's blocks, because changedFile examines
        // them. A commit that failed counts as a rollback; a file without changes is neither
        // committed nor undone, and just has its lock released below.
        for (dmdatafile* f = m.firstFile; f; f = f->next)
            f->rollingBack = f->updateOwner == &t && !committed && changedFile(t, *f);
        DMcacheRelease(m, t);
        for (dmdatafile* f = m.firstFile; f; f = f->next) {
            if (f->updateOwner != &t)
                continue;
            if (committed) {
                finishSegmentRemoval(*f);
                DMupdateEnded(*f, t, true);
            } else if (f->rollingBack) {
                DMupdateEnded(*f, t, false);
                // What the update changed in memory is thrown away with its blocks.
                f->segmentToRemove = 0;
                f->freshWritten = false;
                f->headerStale = true;
                f->headerChanged = f->sizesChanged = false;
                f->generation++;
                f->rollingBack = false;
            }
            // The update lock goes last, after the file's state has been settled for a commit or a
            // rollback.
            DMreleaseUpdateLock(*f, t, release);
        }
        t.active = 0;
    }
    // Separate from the active test, so a transaction that merely holds record locks gives them up
    // too.
    if (t.locking && !keepLocks) {
        TRANSreleaseRecordLocks(t);
        t.locking = 0;
    }
    // The error is handed out once and cleared, so the next TRANSbegin is not refused because of
    // it.
    int e = t.pendingError;
    t.pendingError = 0;
    return e;
}

void TRANSunlockAll(dmtrans& t)
{
    if (!t.locking)
        return;
    TRANSreleaseRecordLocks(t);
    t.locking = 0;
}

void TRANSflushFiles(dmtrans& t, bool all)
{
    if (!t.engine)
        return;
    for (dmdatafile* f = t.engine->firstFile; f; f = f->next)
        if (all || f->updateOwner == &t) {
            // With all set, a file in another transaction's update is still synced, but its
            // journal batch is left alone.
            if (f->journal && (!f->updateOwner || f->updateOwner == &t))
                f->journal->applyBatch();
            // Goes through all the segment places, not just up to segmentCount, since a segment
            // waiting for removal lies beyond that count and may still be open.
            for (int s = 1; s <= DMmaxSegments; ++s)
                if (f->segments[s].isOpen())
                    DMioSync(f->segments[s], s);
        }
}
