// The data manager's operations on the bindings of a task: the operation pattern, finding through
// an index, stepping, loading by sequence number, connected classes, writing, updating every
// changed binding, deleting and the binding's state. See dataman.h.
#include "datafile/dataman.h"

#include <new>
#include <vector>

#include "calc/services.h"
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "datafile/datafile.h"
#include "datafile/dmforwards.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/holders.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "rows/crb.h"
#include "values/fldval.h"

namespace {

// The transaction whose holders are the task's bindings: the caller's, else the operation's.
dmtrans& bindingsOf(DMop& op) { return op.caller ? *op.caller : *op.t; }

int errorOf(dmtrans& t) { return t.pendingError ? t.pendingError : DMerrPending; }

// The reference's binding with its class made current for the operation: 0, or the error. With
// touch, the buffer is the one the operation works on.
int bindPrepared(DMop& o, const FVALREF& ref, bool write, bool touch, dmbuffer*& b)
{
    DMholder* h = nullptr;
    if (int e = DMbinding(bindingsOf(o), ref, write ? DMaccessWrite : DMaccessRead, h, b))
        return e;
    if (touch)
        o.touched = b;
    return DMprepareClass(*b->fileClassObject(), *o.t, write) ? 0 : errorOf(*o.t);
}

// Connections not resolved yet are resolved by their names before they are used (a class of
// such a name may be made); a read-only file leaves them as they are.
void resolveConnections(dmtrans& t, dmbuffer& b, const FVALREF& ref)
{
    dmfileclass& c = *b.fileClassObject();
    if (!c.connectionsResolved && c.connectionCount > 0 && !DMisReadOnly(c))
        DMresolveConnections(t, c, ref.context.owner);
}

bool readRecordAt(dmtrans& t, dmbuffer& b, const dmblockaddr& at, int& result)
{
    result = DMreadRecord(t, b, at, false);
    return result == 0;
}

// Takes the record lock that the lock flags ask for: 0 or 27 (the error on the transaction).
int lockFound(dmtrans& t, dmbuffer& b, int lockFlags)
{
    if (!(lockFlags & DMfindLock) || !b.hasCurrent())
        return 0;
    b.transaction = &t;
    return b.lockRecord(t, (lockFlags & DMfindLockWait) != 0, true) ? 0 : DMerrPending;
}

// Finds through the first part of the index's key only, as a search with a key value given does
// for indexes of several parts.
int findFirstPart(dmtrans& t, dmbuffer& b, DMindexEntry& e, int op)
{
    dmindex& ix = *e.index;
    unsigned char wanted[DMindexMaxKey + 1] = {};
    ix.key.makeKey(&b, wanted);
    DMindexHit hit;
    int r = DMindexSeek(ix, t, wanted, 1, op == DMsearchAbove, hit);
    if (r)
        return r;
    int read = 0;
    if (!readRecordAt(t, b, hit.address, read))
        return read;
    return ix.key.compare(hit.key, wanted, 1) == 0 ? DMfound : 0;
}

// A search by a value through an index whose key keeps only the beginning of its column's values
// (a long text): the records whose keys begin alike are told apart by their whole values. 21 with
// the record whose whole value equals the wanted one (4 only); else 0 with the record of the lowest
// whole value above it (the next record of the index after those that begin alike when none is),
// or 22 with no record and the wanted value left in the column.
int findWhole(dmtrans& t, dmbuffer& b, int column, fldval& wanted, int op)
{
    // As a search does: another process's changes are seen, and the class is current (which may
    // make its index objects again).
    dmdatafile& f = b.fileClassObject()->dataFile;
    if (f.shared)
        DMcheckChangeCounter(f);
    if (!DMprepareClass(*b.fileClassObject(), t, false))
        return errorOf(t);
    DMindexEntry* e = b.findColumnIndex(column);
    if (!e || !e->index)
        return DMerrNoIndex;
    dmindex& ix = *e->index;
    if (ix.damaged)
        return DMerrIndexBroken;
    unsigned char image[DMindexMaxKey + 1] = {};
    ix.key.makeKey(&b, image);
    DMindexHit hit;
    int r = DMindexSeek(ix, t, image, 1, false, hit);
    // Records beginning alike stand in the order they were added: the lowest whole value above
    // the wanted one is looked for among all of them.
    dmblockaddr above;
    fldval lowest;
    int read = 0;
    while (r == 0 && ix.key.compare(hit.key, image, 1) == 0) {
        if (!readRecordAt(t, b, hit.address, read))
            return read;
        const int order = DMindexCompareWhole(ix, b, wanted);
        if (order == 0 && op == DMsearchAtLeast)
            return DMfound;
        if (order > 0 && (!above.isSet() || DMindexCompareWhole(ix, b, lowest) < 0)) {
            above = hit.address;
            if (fldval* v = b.getFieldVal(column, false))
                lowest.assign(*v);
            lowest.makeOwnCopy();
        }
        r = DMindexStep(ix, t, true, hit);
    }
    if (r != 0 && r != DMerrNoRecord)
        return r;
    if (above.isSet())
        return readRecordAt(t, b, above, read) ? 0 : read;
    if (r == 0)
        return readRecordAt(t, b, hit.address, read) ? 0 : read;
    b.forgetRecord(&t);
    b.assignCol(column, wanted, false, false, false);
    return DMerrNoRecord;
}

int findIn(DMop& op, const FVALREF& ref, int searchOp, int column, fldval* key, int lockFlags,
           bool positionOnly = false)
{
    DMholder* h = nullptr;
    dmbuffer* b = nullptr;
    if (int e = DMbinding(bindingsOf(op), ref, DMaccessRead, h, b))
        return e;
    op.touched = b;
    // The key shows in the column even when nothing is found.
    if (key)
        b->assignCol(column, *key, false, false, false);
    dmtrans& t = *op.t;
    // The search makes the header and the class current itself; only a column whose index is not
    // among the entries needs the class read first (its indexes may have changed).
    DMindexEntry* e = b->findColumnIndex(column);
    if (!e) {
        if (!DMprepareClass(*b->fileClassObject(), t, false))
            return errorOf(t);
        if (!(e = b->findColumnIndex(column)))
            return DMerrNoIndex;
    }
    int r = 0;
    const bool byValue = key && (searchOp == DMsearchAtLeast || searchOp == DMsearchAbove);
    if (byValue && !positionOnly && DMindexFirstPartShort(*e->index)) {
        // The value as the column took it is the one the records' values are held against.
        fldval wanted;
        if (fldval* v = b->getFieldVal(column, false))
            wanted.assign(*v);
        wanted.makeOwnCopy();
        r = findWhole(t, *b, column, wanted, searchOp);
    } else if (byValue && e->index->valueParts() > 1)
        r = findFirstPart(t, *b, *e, searchOp);
    else {
        // A search that only positions leaves the shared file's change check to its caller.
        dmdatafile& f = b->fileClassObject()->dataFile;
        if (positionOnly && f.shared && searchOp != DMsearchNext && searchOp != DMsearchPrevious)
            DMcheckChangeCounter(f);
        r = DMindexSearch(searchOp, t, *b, *e, nullptr, 0, positionOnly);
    }
    if (positionOnly)
        return r;
    if (r == 0 || r == DMfound) {
        if (int l = lockFound(t, *b, lockFlags))
            return l;
    }
    return r;
}

// Runs one operation on a binding in the pattern's transaction.
template <class Work>
int runOp(dmtrans* caller, Work work)
{
    DMop op;
    if (int e = DMbeginOp(caller, op))
        return e;
    return DMendOp(op, work(op));
}

// The bindings of the transaction's task over a data file: every group of the task's table whose
// holder in the transaction reads a file class there.
template <class Visit>
void forEachBinding(dmtrans& t, dmdatafile* file, Visit visit)
{
    VARTtable& table = VARTtableOf(t.context);
    for (vargroup* head : table.buckets)
        for (vargroup* g = head; g; g = g->next) {
            if (file && g->dataFile && g->dataFile != file)
                continue;
            DMholder* h = GROUPgetHolder(*g, t, static_cast<dmdatafile*>(g->dataFile), false, false, true, true);
            dmbuffer* b = h ? h->fileBuffer() : nullptr;
            if (b && b->fileClassObject() && (!file || &b->fileClassObject()->dataFile == file))
                if (!visit(*h, *b))
                    return;
        }
}

dmbuffer* bindingOfClass(dmtrans& t, dmdatafile& file, int32_t number)
{
    dmbuffer* found = nullptr;
    forEachBinding(t, &file, [&](DMholder&, dmbuffer& b) {
        if (b.fileClassObject()->number != number)
            return true;
        found = &b;
        return false;
    });
    return found;
}

// The record of a sequence number through the sequence index, or (before) the one before it.
int loadSequence(dmtrans& t, dmbuffer& b, uint32_t& sequence, bool before)
{
    DMindexEntry* e = b.findColumnIndex(-1);
    if (!e)
        return DMerrNoIndex;
    dmindex& ix = *e->index;
    int32_t kept = b.getHidden(-1);
    b.setHidden(-1, static_cast<int32_t>(sequence));
    unsigned char wanted[DMindexMaxKey + 1] = {};
    ix.key.makeKey(&b, wanted);
    b.setHidden(-1, kept);
    DMindexHit hit;
    int r = DMindexSeek(ix, t, wanted, ix.valueParts(), false, hit);
    bool exact = r == 0 && ix.key.compare(hit.key, wanted, ix.valueParts()) == 0;
    if (!exact) {
        if (!before)
            return r == 0 ? DMerrNoRecord : r;
        r = r == 0 ? DMindexStep(ix, t, false, hit) : r == DMerrNoRecord ? DMindexFirst(ix, t, true, hit) : r;
        if (r)
            return r;
    }
    int read = 0;
    if (!readRecordAt(t, b, hit.address, read))
        return read;
    sequence = b.sequence;
    return 0;
}

}  // namespace

// ---- the operation pattern ----

namespace {

// The place of one operation's own transaction on each thread: every data command makes one, and
// an operation inside another's (a rare nesting) takes memory as before.
struct spareTransaction {
    alignas(dmtrans) unsigned char bytes[sizeof(dmtrans)];
    bool inUse = false;
};
thread_local spareTransaction spareOwn;

}  // namespace

int DMbeginOp(dmtrans* caller, DMop& op)
{
    op = DMop{};
    if (!caller)
        caller = DMcurrentTrans();
    op.caller = caller;
    if (caller && caller->active) {
        op.t = caller;
        TRANSused(*caller);
        return 0;
    }
    dmresolver* const manager = caller ? caller->dataManager : DMdataManager();
    qcontext* const context = caller ? caller->context : nullptr;
    if (!spareOwn.inUse) {
        spareOwn.inUse = true;
        op.spare = true;
        op.own = new (spareOwn.bytes) dmtrans(DMfileManagerGet(), manager, context, caller);
    } else {
        op.own = new (std::nothrow) dmtrans(DMfileManagerGet(), manager, context, caller);
    }
    if (!op.own)
        return ERRnoMemory;
    op.own->opOwn = 1;
    TRANSbegin(*op.own);
    op.t = op.own;
    return 0;
}

int DMendOp(DMop& op, int result)
{
    if (op.own) {
        int ended = TRANSend(*op.own, true, false, false);
        if (op.touched && op.touched->transaction == op.own)
            op.touched->transaction = op.caller;
        if (op.spare) {
            op.own->~dmtrans();
            spareOwn.inUse = false;
            op.spare = false;
        } else {
            delete op.own;
        }
        op.own = nullptr;
        if (result == 0 || result == DMerrPending)
            result = ended;
        return result;
    }
    // The caller's first error is the answer, given once: the caller reports it (as every
    // reported error is cleared from the transaction).
    if ((result == 0 || result == DMerrPending) && op.caller) {
        result = op.caller->pendingError;
        op.caller->pendingError = 0;
    }
    return result == DMerrPending ? 0 : result;
}

// ---- bindings ----

int DMbinding(dmtrans& t, const FVALREF& ref, int access, DMholder*& holder, dmbuffer*& buffer)
{
    holder = nullptr;
    buffer = nullptr;
    RECREF ctx;
    int32_t kind = 0;
    int16_t number = 0;
    int32_t extra = 0;
    ref.getTarget(ctx, kind, number, extra);
    if (!REFisFileClassKind(kind))
        return DMerrNoBinding;
    if (!DMheldHolder(t, ctx, kind, holder) || !holder)
        return DMerrNoBinding;
    // As a lookup that prepares the holder: its buffer's index entries follow its file class.
    buffer = holder->fileBuffer();
    if (buffer && !holder->prepared) {
        DMbufferSyncEntries(*buffer);
        holder->prepared = 1;
    }
    if (!buffer || !buffer->fileClassObject() || holder->mode > 1 || (access == DMaccessWrite && holder->mode != 0))
        return DMerrBindingState;
    return 0;
}

int DMfindByIndex(dmtrans* t, const FVALREF& ref, int op, int column, fldval* key, int lockFlags)
{
    return runOp(t, [&](DMop& o) { return findIn(o, ref, op, column, key, lockFlags); });
}

int DMpositionByIndex(dmtrans* t, const FVALREF& ref, int op, int column, fldval* key)
{
    return runOp(t, [&](DMop& o) { return findIn(o, ref, op, column, key, 0, true); });
}

int DMstepWithFilter(dmtrans* t, const FVALREF& ref, int op, int column, int lockFlags, const DMrecordFilter& filter)
{
    return runOp(t, [&](DMop& o) {
        int r = findIn(o, ref, op, column, nullptr, 0);
        int next = op == DMsearchLast || op == DMsearchPrevious ? DMsearchPrevious : DMsearchNext;
        while (r == 0 || r == DMfound) {
            int verdict = filter ? filter(*o.touched) : 0;
            if (verdict == 0)
                return lockFound(*o.t, *o.touched, lockFlags) ? DMerrPending : r;
            if (verdict != 1)
                return verdict;
            r = findIn(o, ref, next, column, nullptr, 0);
        }
        return r;
    });
}

int DMloadBySequence(dmtrans* t, const FVALREF& ref, uint32_t& sequence, bool before)
{
    return runOp(t, [&](DMop& o) {
        dmbuffer* b = nullptr;
        if (int e = bindPrepared(o, ref, false, true, b))
            return e;
        return loadSequence(*o.t, *b, sequence, before);
    });
}

namespace {

// Whether the index of the column holds the binding's key: 0 with the answer, or the error.
int keyIn(DMop& o, const FVALREF& ref, int column, bool changedOnly, bool& exists)
{
    dmbuffer* b = nullptr;
    if (int e = bindPrepared(o, ref, false, false, b))
        return e;
    DMindexEntry* e = b->findColumnIndex(column);
    if (!e)
        return DMerrNoIndex;
    dmindex& ix = *e->index;
    if (changedOnly && ix.column == -1) {
        exists = true;
        return 0;
    }
    unsigned char now[DMindexMaxKey + 1] = {};
    ix.key.makeKey(b, now);
    if (changedOnly)
        DMbufferStoredKeys(*b, e);
    if (changedOnly && b->hasCurrent() && e->valid && ix.key.compare(e->key, now, ix.valueParts()) == 0)
        return 0;
    DMindexHit hit;
    if (DMindexSeek(ix, *o.t, now, ix.valueParts(), false, hit) == 0)
        exists = ix.key.compare(hit.key, now, ix.valueParts()) == 0;
    return 0;
}

}  // namespace

bool DMkeyExists(dmtrans* t, const FVALREF& ref, int column, bool changedOnly)
{
    bool exists = false;
    int own = 0;
    dmtrans* caller = t ? t : DMcurrentTrans();
    int result = runOp(t, [&](DMop& o) {
        own = keyIn(o, ref, column, changedOnly, exists);
        return own;
    });
    // The answer is the boolean: an error of the caller's transaction, which the operation would
    // give and clear, stays pending for the caller to meet.
    if ((own == 0 || own == DMerrPending) && result != 0 && caller && caller->active)
        TRANSsetError(*caller, result, false);
    return exists;
}

namespace {

// The reference of file class number of f, by its name where mainRef names its classes.
bool classRefByNumber(dmdatafile& f, dmtrans& t, int32_t number, const FVALREF& mainRef, FVALREF& out)
{
    // A class that cannot be read leaves the caller's operation as it was.
    const int saved = t.pendingError;
    dmfileclass* target = DMclassByNumber(f, t, number, true);
    if (!target)
        t.pendingError = saved;
    int32_t kind = 0;
    RECREF ctx;
    if (!target || !DMfindFileClass(mainRef.context, target->name, ctx, kind) || !REFisFileClassKind(kind))
        return false;
    out = FVALREF(kind, 0);
    out.context = ctx;
    return true;
}

// The binding of a connected file class the task has not used yet, made now, so that the record
// connected to the main file's is current in a fresh task as in one that read the class before.
// Null when no class of the main file's library has its name.
dmbuffer* bindConnected(DMop& o, dmfileclass& c, int32_t number, const FVALREF& mainRef)
{
    FVALREF other;
    if (!classRefByNumber(c.dataFile, *o.t, number, mainRef, other))
        return nullptr;
    DMholder* h = nullptr;
    dmbuffer* b = nullptr;
    if (DMbinding(bindingsOf(o), other, DMaccessRead, h, b))
        return nullptr;
    return bindingOfClass(bindingsOf(o), c.dataFile, number);
}

}  // namespace

int DMloadConnected(dmtrans* t, const FVALREF& ref)
{
    // A class without connections, as the operation before (mostly the find of the record)
    // prepared it, has no connected records to load: no operation of its own for nothing.
    if (dmtrans* use = t ? t : DMcurrentTrans()) {
        DMholder* h = nullptr;
        dmbuffer* b = nullptr;
        if (!use->active && DMbinding(*use, ref, DMaccessRead, h, b) == 0 && b && b->fileClassObject() &&
            b->fileClassObject()->connectionCount == 0)
            return 0;
    }
    return runOp(t, [&](DMop& o) {
        dmbuffer* b = nullptr;
        if (int e = bindPrepared(o, ref, false, false, b))
            return e;
        resolveConnections(*o.t, *b, ref);
        dmfileclass& c = *b->fileClassObject();
        for (int k = 1; k <= c.connectionCount && k <= DMmaxConnections; ++k) {
            int32_t number = c.connections[k - 1];
            dmbuffer* other = number > 0 ? bindingOfClass(bindingsOf(o), c.dataFile, number) : nullptr;
            if (!other && number > 0)
                other = bindConnected(o, c, number, ref);
            if (!other || !DMprepareClass(*other->fileClassObject(), *o.t, false))
                continue;
            auto sequence = static_cast<uint32_t>(b->getHidden(-(k + 1)));
            int r = sequence ? loadSequence(*o.t, *other, sequence, false) : DMerrNoRecord;
            if (r == DMerrNoRecord)
                other->forgetRecord(o.t);
            else if (r)
                return r;
            other->clearChangedDeep();
        }
        return 0;
    });
}

bool DMconnectedFileRef(dmtrans* t, const FVALREF& ref, int32_t classNumber, FVALREF& out)
{
    dmtrans* use = t ? t : DMcurrentTrans();
    DMholder* h = nullptr;
    dmbuffer* b = nullptr;
    if (!use || classNumber <= 0 || DMbinding(*use, ref, DMaccessRead, h, b))
        return false;
    return classRefByNumber(b->fileClassObject()->dataFile, *use, classNumber, ref, out);
}

int DMnextConnected(dmtrans* t, const FVALREF& ref, int32_t& classNumber)
{
    dmtrans* use = t ? t : DMcurrentTrans();
    DMholder* h = nullptr;
    dmbuffer* b = nullptr;
    int32_t after = classNumber;
    classNumber = 0;
    if (!use)
        return DMerrNoBinding;
    if (int e = DMbinding(*use, ref, DMaccessRead, h, b))
        return e;
    resolveConnections(*use, *b, ref);
    dmfileclass& c = *b->fileClassObject();
    bool passed = after == 0;
    for (int k = 0; k < c.connectionCount && k < DMmaxConnections; ++k) {
        int32_t n = c.connections[k];
        if (passed && n > 0) {
            classNumber = n;
            return 0;
        }
        if (n == after)
            passed = true;
    }
    return 0;
}

// ---- writing ----

int DMupdateIfChanged(dmtrans& t, dmbuffer& b, bool classPrepared)
{
    if (!b.hasCurrent() || !b.isLoaded() || !b.isChangedDeep())
        return 0;
    if (!b.checkNotNull())
        return DMerrNotNull;
    int r = DMupdateRecord(t, b, classPrepared);
    if (r == 0)
        b.clearChangedDeep();
    return r;
}

namespace {

// The record of a binding found and prepared for writing: updated when it changed, or inserted.
int writeBound(DMop& o, dmbuffer& b, bool insert, uint32_t sequence)
{
    dmfileclass& c = *b.fileClassObject();
    if (!insert)
        return DMupdateIfChanged(*o.t, b, true);  // prepared for the change just now
    if (!b.checkNotNull())
        return DMerrNotNull;
    if (sequence) {
        c.lastSequence = sequence;
        c.descriptorChanged = 1;
    }
    int r = DMinsertRecord(*o.t, b, sequence);
    if (r == 0)
        b.clearChangedDeep();
    return r;
}

}  // namespace

int DMwriteRecord(dmtrans* t, const FVALREF& ref, bool insert, uint32_t sequence)
{
    return runOp(t, [&](DMop& o) {
        dmbuffer* b = nullptr;
        if (int e = bindPrepared(o, ref, true, true, b))
            return e;
        return writeBound(o, *b, insert, sequence);
    });
}

int DMwriteKept(dmtrans* t, const FVALREF& ref, bool insert, DMkeptBinding& kept)
{
    return runOp(t, [&](DMop& o) {
        dmbuffer* b = DMkeptWritable(bindingsOf(o), kept);
        if (!b) {
            if (int e = bindPrepared(o, ref, true, true, b))
                return e;
        } else {
            o.touched = b;
            if (!DMprepareClass(*b->fileClassObject(), *o.t, true))
                return errorOf(*o.t);
        }
        return writeBound(o, *b, insert, 0);
    });
}

int DMupdateAll(dmtrans* t, const FVALREF& ref, bool insert, bool wait)
{
    (void)wait;
    return runOp(t, [&](DMop& o) {
        dmtrans& work = *o.t;
        dmbuffer* main = nullptr;
        if (int e = bindPrepared(o, ref, true, true, main))
            return e;
        resolveConnections(work, *main, ref);
        dmfileclass& c = *main->fileClassObject();
        if (!main->isLoaded() && main->hasCurrent()) {
            int read = 0;
            if (!readRecordAt(work, *main, main->address, read))
                return read;
        }
        std::vector<dmbuffer*> list;
        if (insert || main->hasCurrent()) {
            for (int k = 1; k <= c.connectionCount && k <= DMmaxConnections; ++k)
                if (dmbuffer* other = c.connections[k - 1] > 0
                                          ? bindingOfClass(bindingsOf(o), c.dataFile, c.connections[k - 1])
                                          : nullptr)
                    main->setHidden(-(k + 1), other->hasCurrent() ? static_cast<int32_t>(other->sequence) : 0);
            if (!main->checkNotNull())
                return DMerrNotNull;
            DMbufferSyncEntries(*main);
            if (insert) {
                DMbufferComputeKeys(*main);
                if (int e = DMcheckUniqueKeys(work, *main, false, true))
                    return e;
            } else if (int e = DMcheckUniqueKeys(work, *main, true)) {
                return e;
            }
            list.push_back(main);
        }
        dmresolver* manager = c.dataFile.dataManager;
        int room = DMmaxUpdateBindings - static_cast<int>(list.size());
        bool overflow = false;
        int stop = 0;
        forEachBinding(bindingsOf(o), nullptr, [&](DMholder& other, dmbuffer& b) {
            if (&b == main || other.mode != 0 || b.fileClassObject()->dataFile.dataManager != manager ||
                !b.hasCurrent() || !b.isLoaded() || !b.isChangedDeep())
                return true;
            if (!DMprepareClass(*b.fileClassObject(), work, true)) {
                stop = errorOf(work);
                return false;
            }
            if ((stop = DMcheckUniqueKeys(work, b, true)) != 0)
                return false;
            if (room > 0) {
                list.push_back(&b);
                --room;
            } else {
                overflow = true;
            }
            return true;
        });
        if (stop)
            return stop;
        for (dmbuffer* b : list) {
            bool inserting = b == main && insert;
            int r = inserting ? DMinsertRecord(work, *b, 0) : DMupdateIfChanged(work, *b);
            if (r)
                return r;
            if (inserting)
                b->clearChangedDeep();
        }
        if (!overflow)
            return 0;
        // More bindings qualified than one pass takes: the rest are written now.
        int r = 0;
        forEachBinding(bindingsOf(o), nullptr, [&](DMholder& other, dmbuffer& b) {
            if (other.mode == 0 && b.fileClassObject()->dataFile.dataManager == manager)
                r = DMupdateIfChanged(work, b);
            return r == 0;
        });
        return r;
    });
}

int DMdeleteBinding(dmtrans* t, const FVALREF& ref, bool wait)
{
    return runOp(t, [&](DMop& o) {
        dmbuffer* b = nullptr;
        if (int e = bindPrepared(o, ref, true, true, b))
            return e;
        return DMdeleteRecord(*o.t, *b, wait);
    });
}

// ---- state ----

int DMbindingState(dmtrans* t, const FVALREF& ref, int& state, uint32_t& recordCount)
{
    state = 0;
    recordCount = 0;
    return runOp(t, [&](DMop& o) {
        dmbuffer* b = nullptr;
        if (int e = bindPrepared(o, ref, false, false, b))
            return e;
        state = (b->hasCurrent() ? 1 : 0) | (b->isChangedDeep() ? 2 : 0);
        recordCount = b->fileClassObject()->recordCount;
        return 0;
    });
}

uint32_t DMcurrentSequence(dmtrans* t, const FVALREF& ref)
{
    dmtrans* use = t ? t : DMcurrentTrans();
    DMholder* h = nullptr;
    dmbuffer* b = nullptr;
    if (!use || DMbinding(*use, ref, DMaccessRead, h, b))
        return 0;
    return b->hasCurrent() ? b->sequence : 0;
}

int DMreloadRecord(dmtrans* t, const FVALREF& ref)
{
    return runOp(t, [&](DMop& o) {
        DMholder* h = nullptr;
        dmbuffer* b = nullptr;
        if (int e = DMbinding(bindingsOf(o), ref, DMaccessRead, h, b))
            return e;
        o.touched = b;
        if (!b->hasCurrent())
            return DMerrNoRecord;
        if (!DMprepareClass(*b->fileClassObject(), *o.t, false))
            return errorOf(*o.t);
        dmblockaddr at = b->address;
        int r = 0;
        readRecordAt(*o.t, *b, at, r);
        return r;
    });
}

int DMclearRecord(dmtrans* t, const FVALREF& ref)
{
    dmtrans* use = t ? t : DMcurrentTrans();
    DMholder* h = nullptr;
    dmbuffer* b = nullptr;
    if (!use)
        return DMerrNoBinding;
    if (int e = DMbinding(*use, ref, DMaccessRead, h, b))
        return e;
    b->forgetRecord(use);
    return 0;
}

int DMclearRecordKeepingValues(dmtrans* t, const FVALREF& ref)
{
    crb* buffer = DMgetRefCrb(ref);
    if (!buffer)
        return DMerrNoBinding;
    const int16_t columns = buffer->colCount();
    std::vector<fldval> values(static_cast<size_t>(columns));
    for (int16_t c = 1; c <= columns; ++c) {
        FVALREF column(ref.getKind(), c);
        column.context = ref.context;
        DMgetFieldVal(column, 0, 0, values[size_t(c - 1)]);
        values[size_t(c - 1)].makeOwnCopy();
    }
    if (int e = DMclearRecord(t, ref))
        return e;
    for (int16_t c = 1; c <= columns; ++c) {
        FVALREF column(ref.getKind(), c);
        column.context = ref.context;
        DMputFieldVal(column, values[size_t(c - 1)]);
    }
    return 0;
}

int DMclearFile(dmtrans* t, const FVALREF& ref)
{
    static const std::vector<bool> none;
    return DMclearFile(t, ref, none);
}

int DMclearFile(dmtrans* t, const FVALREF& ref, const std::vector<bool>& given)
{
    crb* buffer = DMgetRefCrb(ref);
    if (!buffer)
        return DMerrNoBinding;
    const int16_t columns = buffer->colCount();
    if (REFisFileClassKind(ref.getKind()))
        if (int e = DMclearRecord(t, ref))
            return e;
    for (int16_t c = 1; c <= columns; ++c) {
        if (size_t(c) < given.size() && given[size_t(c)])
            continue;
        FVALREF column(ref.getKind(), c);
        column.context = ref.context;
        fldval empty;
        empty.setEmptyChar(0);
        DMputFieldVal(column, empty);
    }
    return 0;
}

int DMcurrentAddress(dmtrans* t, const FVALREF& ref, dmblockaddr& out)
{
    dmtrans* use = t ? t : DMcurrentTrans();
    DMholder* h = nullptr;
    dmbuffer* b = nullptr;
    out = dmblockaddr();
    if (!use)
        return DMerrNoBinding;
    if (int e = DMbinding(*use, ref, DMaccessRead, h, b))
        return e;
    out = b->address;
    return b->hasCurrent() ? 0 : DMerrNoRecord;
}

int DMloadByAddress(dmtrans* t, const FVALREF& ref, const dmblockaddr& address, DMkeptBinding* kept)
{
    return runOp(t, [&](DMop& o) {
        dmbuffer* b = kept ? DMkeptFileClass(&bindingsOf(o), ref, *kept) : nullptr;
        if (b) {
            o.touched = b;
            if (!DMprepareClass(*b->fileClassObject(), *o.t, false))
                return errorOf(*o.t);
        } else if (int e = bindPrepared(o, ref, false, true, b)) {
            return e;
        }
        int r = 0;
        readRecordAt(*o.t, *b, address, r);
        return r;
    });
}
