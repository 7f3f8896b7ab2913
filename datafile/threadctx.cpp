// The data manager records of execution contexts, their transactions and guards, and the mapping
// of errors: see threadctx.h.
#include "datafile/threadctx.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "calc/services.h"
#include "calc/vartable.h"
#include "core/errors.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "datafile/datafile.h"
#include "datafile/dmforwards.h"
#include "datafile/errnums.h"
#include "datafile/filemanager.h"
#include "datafile/holders.h"
#include "datafile/services.h"
#include "datafile/transaction.h"
#include "datafile/vartfiles.h"

namespace {

constexpr int errDetail = 1214;

// Each thread has its own pointer, set through DMsetThreadCtx or by DMstart. It may be null, or
// name a record whose transactions are not made yet, so a test of slot alone does not prove that
// there is a current transaction.
thread_local dmthreadctx* slot = nullptr;

// Null while the data manager is stopped. setUp tests it, so a record that exists before DMstart
// simply stays without transactions until a later set-up call.
dmresolver* dataManager = nullptr;
dmthreadctx* mainRecord = nullptr;  // the main context's
bool mainRecordOwned = false;       // made by DMstart for want of a context layer
bool ignoreReadOnly = false;

// Records come and go with execution contexts, on any thread.
std::mutex recordsLock;
// Head of a doubly linked list through nextRecord and prevRecord; recordsLock guards the head and
// the links. A new record goes in front.
dmthreadctx* firstRecord = nullptr;

template <class F>
void forEachRecord(F f)
{
    std::lock_guard<std::mutex> hold(recordsLock);
    for (dmthreadctx* r = firstRecord; r; r = r->nextRecord)
        f(*r);
}

// The service table's answer comes first; without that service the main record's own context
// serves, which is null when DMstart made the record itself.
qcontext* mainContext()
{
    const REFservices& r = REFserviceTable();
    if (r.mainContext)
        return r.mainContext();
    return mainRecord ? mainRecord->context : nullptr;
}

// The new transaction comes back through the reference argument, so callers judge success by
// whether the result is null.
dmtrans* newTransaction(qcontext* context, dmtrans* parent)
{
    dmtrans* t = nullptr;
    VARTnewTransaction(t, context, parent);
    return t;
}

// Makes the base transaction and its child, the secondary one. A record that already has a current
// transaction is left as it is, so repeated calls cost nothing and leak nothing.
void setUp(dmthreadctx& r)
{
    if (r.current || !dataManager)
        return;
    r.base = newTransaction(r.context, nullptr);
    r.current = r.base;
    r.lastUsed = r.base;
    if (r.base)
        r.secondary = newTransaction(r.context, r.base);
    // Making the secondary transaction runs transactionUsed, which by now finds a current
    // transaction and names the new one as last used; this puts the base back.
    r.lastUsed = r.base;
}

void clearKeptContexts(dmthreadctx& r)
{
    for (dmtrans*& t : r.keptContexts)
        t = nullptr;
    r.keptContextCount = 0;
}

// Drops the pointers without freeing anything, so the caller must already hold copies of what it
// still has to free.
void clearFields(dmthreadctx& r)
{
    r.current = r.base = r.nested = r.secondary = r.statementContext = nullptr;
    r.lastUsed = r.savedCurrent = r.savedLastUsed = nullptr;
    clearKeptContexts(r);
}

// Frees the record's transactions: the children before their parent.
void freeTransactions(dmthreadctx& r)
{
    // The pointers, the kept ones and their count included, are copied out and the record is
    // emptied before the first free. Freeing a transaction calls back into transactionFreed, which
    // then finds nothing in this record to redirect to a base that is itself about to go.
    dmtrans* nested = r.nested;
    dmtrans* secondary = r.secondary;
    dmtrans* statements = r.statementContext;
    dmtrans* base = r.base;
    dmtrans* kept[dmthreadctx::keptContextsMost];
    const int keptCount = r.keptContextCount;
    std::copy(std::begin(r.keptContexts), std::end(r.keptContexts), kept);
    clearFields(r);
    for (int i = 0; i < keptCount; ++i)
        VARTfreeTransaction(kept[i]);
    VARTfreeTransaction(statements);
    VARTfreeTransaction(nested);
    VARTfreeTransaction(secondary);
    VARTfreeTransaction(base);
}

// Goes back to the base transaction and drops an open nested section, together with what it saved.
// The secondary, statement and kept transactions stay. Unlike DMendNested, no pending error of the
// nested transaction is carried over.
void resetRecord(dmthreadctx& r)
{
    dmtrans* nested = r.nested;
    r.current = r.base;
    r.lastUsed = r.base;
    r.nested = nullptr;
    r.savedCurrent = r.savedLastUsed = nullptr;
    VARTfreeTransaction(nested);
}

// A kept context that goes away leaves the record's kept ones.
void forgetKept(dmthreadctx& r, const dmtrans& t)
{
    // Closes the gap and keeps the order: with A, B, C kept and B going away, the array becomes A,
    // C, null and the count 2. The DMdataContext constructor relies on the first keptContextCount
    // entries being filled.
    int n = 0;
    for (int i = 0; i < r.keptContextCount; ++i)
        if (r.keptContexts[i] != &t)
            r.keptContexts[n++] = r.keptContexts[i];
    for (int i = n; i < r.keptContextCount; ++i)
        r.keptContexts[i] = nullptr;
    r.keptContextCount = n;
}

// The thread-context side of transactions: the one worked on becomes the thread's last used; one
// that goes away is never left in a record.
void transactionUsed(dmtrans& t)
{
    // While setUp makes the base transaction there is no current one yet, so the record is left
    // alone and setUp fills in lastUsed itself.
    if (slot && slot->current)
        slot->lastUsed = &t;
}

// A transaction that goes away, or is kept for later work, is left in no field of a record.
void forgetTransaction(dmthreadctx& r, const dmtrans& t)
{
    // The base stands in for the transaction that goes: if a private transaction P is current over
    // base B, current becomes B. If B itself goes, the field becomes null. These tests read
    // r.base, so base must be cleared last.
    if (r.lastUsed == &t)
        r.lastUsed = r.base == &t ? nullptr : r.base;
    if (r.current == &t)
        r.current = r.base == &t ? nullptr : r.base;
    if (r.savedCurrent == &t)
        r.savedCurrent = r.base == &t ? nullptr : r.base;
    if (r.savedLastUsed == &t)
        r.savedLastUsed = r.base == &t ? nullptr : r.base;
    if (r.nested == &t)
        r.nested = nullptr;
    if (r.secondary == &t)
        r.secondary = nullptr;
    if (r.statementContext == &t)
        r.statementContext = nullptr;
    if (r.base == &t)
        r.base = nullptr;
}

void transactionFreed(dmtrans& t)
{
    // Another thread's record can name the transaction too, so the whole list is searched, not
    // just the calling thread's record. That one is done first and skipped in the loop.
    auto forget = [&](dmthreadctx& r) {
        forgetKept(r, t);
        forgetTransaction(r, t);
    };
    if (slot)
        forget(*slot);
    std::lock_guard<std::mutex> hold(recordsLock);
    for (dmthreadctx* r = firstRecord; r; r = r->nextRecord)
        if (r != slot)
            forget(*r);
}

}  // namespace

// ---- the record ----

dmthreadctx::dmthreadctx(qcontext* owner) : context(owner)
{
    methodContext.clear();
    std::lock_guard<std::mutex> hold(recordsLock);
    nextRecord = firstRecord;
    if (firstRecord)
        firstRecord->prevRecord = this;
    firstRecord = this;
}

dmthreadctx::~dmthreadctx()
{
    // The transactions go before recordsLock is taken below, because freeing one runs
    // transactionFreed, which takes that same lock, and the mutex is not recursive. A record
    // without a current transaction has nothing freed here.
    if (dataManager && current) {
        VARTfreeContextGroups(context);
        freeTransactions(*this);
    }
    if (slot == this)
        slot = nullptr;
    if (mainRecord == this)
        mainRecord = nullptr;
    std::lock_guard<std::mutex> hold(recordsLock);
    if (prevRecord)
        prevRecord->nextRecord = nextRecord;
    else if (firstRecord == this)
        firstRecord = nextRecord;
    if (nextRecord)
        nextRecord->prevRecord = prevRecord;
}

void DMsetThreadCtx(dmthreadctx* record) { slot = record; }
dmthreadctx* DMthreadCtx() { return slot; }

// The lock covers just the one read of the link. The record passed in must therefore still exist
// when the next one is asked for.
dmthreadctx* DMnextThreadCtx(dmthreadctx* after)
{
    std::lock_guard<std::mutex> hold(recordsLock);
    return after ? after->nextRecord : firstRecord;
}

dmtrans* DMcurrentTrans() { return slot ? slot->current : nullptr; }
dmresolver* DMdataManager() { return dataManager; }

// ---- start, stop and set-up ----

namespace {

// A data file the data manager closes takes its variable groups' bindings with it, and the
// calling thread's record no longer names it as its current data file: a file opened later at
// the same place in memory is another file, which making it current must bind.
void forgetClosedFile(dmresolver* manager, DMfileRef* ref)
{
    // A file of some other manager is ignored. DMstop keeps dataManager set until the detach is
    // over, so files closed during the detach still pass this test.
    if (manager != dataManager || !ref)
        return;
    VARTdetachFile(ref->file);
    if (qthreadrec* r = THRVrecord(); r && r->currentDataFile == ref)
        r->currentDataFile = nullptr;
}

}  // namespace

// Starting twice is harmless: the second call answers 0 at once. Just the main record gets its
// transactions here; other records get theirs through DMthreadEnsure or DMthreadSetUp on their own
// threads.
int DMstart()
{
    if (dataManager)
        return 0;
    dmresolver* dm = nullptr;
    if (int e = DMattachDataManager(dm))
        return e;
    dataManager = dm;
    // The hooks must be in place before setUp makes the first transactions, or the records would
    // miss which one was last used and which ones were freed.
    TRANScontextHooks hooks;
    hooks.used = transactionUsed;
    hooks.freed = transactionFreed;
    TRANSsetContextHooks(hooks);
    DMsetForgetRefHook(forgetClosedFile);
    if (!mainRecord) {
        // A record already in the slot is adopted and still belongs to whoever made it. One made
        // here is marked as owned, and DMstop deletes it.
        if (slot) {
            mainRecord = slot;
        } else {
            mainRecord = new (std::nothrow) dmthreadctx(nullptr);
            if (!mainRecord) {
                DMstop();
                return ERRnoMemory;
            }
            mainRecordOwned = true;
            slot = mainRecord;
        }
    }
    setUp(*mainRecord);
    return 0;
}

void DMstop()
{
    if (!dataManager)
        return;
    // Records of other threads are only touched while those threads wait (the baton).
    std::vector<dmthreadctx*> records;
    // The records are first collected under the lock and their transactions freed after it is
    // released, since each free runs transactionFreed, which locks the same mutex.
    forEachRecord([&](dmthreadctx& r) { records.push_back(&r); });
    for (dmthreadctx* r : records)
        freeTransactions(*r);
    // The hooks go after the records' transactions are freed, so those frees are still seen by the
    // records. The forget hook stays until the detach is done, because forgetClosedFile has to run
    // for the files that the detach closes.
    TRANSsetContextHooks({});
    DMdetachDataManager(dataManager);
    DMsetForgetRefHook({});
    dataManager = nullptr;
    // dataManager is already null, so the destructor frees no transactions a second time. It also
    // clears mainRecord and, if it names this record, the slot. An adopted main record is kept and
    // serves the next DMstart.
    if (mainRecordOwned) {
        mainRecordOwned = false;
        delete mainRecord;
    }
}

void DMresetAll()
{
    forEachRecord([](dmthreadctx& r) { resetRecord(r); });
    if (DMfileManager* m = DMfileManagerGet())
        for (dmdatafile* f = m->firstFile; f; f = f->next)
            if (f->exclusiveCount > 0)
                f->releaseExclusive(f->exclusiveOwner, true);
    // TRANSrelease ends a transaction but does not free it, so t can still be used to ask for the
    // next one. Transactions of another data manager are passed over.
    for (dmtrans* t = TRANSnextLive(nullptr); t; t = TRANSnextLive(t))
        if (t->dataManager == dataManager)
            TRANSrelease(*t);
}

void DMthreadEnsure()
{
    if (slot && !slot->current && dataManager)
        setUp(*slot);
}

void DMthreadSetUp()
{
    if (slot)
        setUp(*slot);
}

void DMthreadClear()
{
    if (slot) {
        slot->current = slot->base = slot->nested = slot->secondary = slot->statementContext = nullptr;
        clearKeptContexts(*slot);
    }
}

void DMthreadReset()
{
    if (slot)
        resetRecord(*slot);
}

// ---- nested sections ----

int DMbeginNested(bool useMainContext)
{
    dmthreadctx* r = slot;
    if (!r || !dataManager)
        return 0;
    // Both fields are read before the nested transaction is made, because making it already
    // changes lastUsed through transactionUsed.
    dmtrans* current = r->current;
    dmtrans* lastUsed = r->lastUsed;
    // A nested transaction that is already open is used again, and useMainContext then has no
    // effect. No depth is counted: after two begins, the first DMendNested closes the section.
    if (!r->nested) {
        r->nested = newTransaction(useMainContext ? mainContext() : r->context, r->base);
        if (!r->nested)
            return ERRnoMemory;
    }
    // A second begin inside an open section saves nothing, so that the end never restores the
    // nested transaction it frees.
    if (current != r->nested) {
        r->savedCurrent = current;
        r->savedLastUsed = lastUsed;
    }
    r->current = r->nested;
    r->lastUsed = r->nested;
    return 0;
}

void DMendNested()
{
    dmthreadctx* r = slot;
    if (!r)
        return;
    dmtrans* nested = r->nested;
    // Goes back to what was current at the outermost begin, or to the base if nothing was saved. A
    // saved transaction freed inside the section has already been replaced by the base in
    // forgetTransaction.
    r->current = r->savedCurrent && r->savedCurrent != nested ? r->savedCurrent : r->base;
    r->lastUsed = r->savedLastUsed && r->savedLastUsed != nested ? r->savedLastUsed : r->current;
    r->savedCurrent = r->savedLastUsed = nullptr;
    if (!nested)
        return;
    // The error is read before the free and handed to the transaction that is current again, so a
    // failure inside the section still reaches the code after it. It is forced, so it replaces an
    // error already pending there.
    int pending = nested->pendingError;
    r->nested = nullptr;
    VARTfreeTransaction(nested);
    if (pending && r->current)
        TRANSsetError(*r->current, pending, true);
}

// ---- guards ----

DMprivateTrans::DMprivateTrans(bool useMainContext)
{
    dmthreadctx* r = slot;
    // The transaction is made but not made current; DMtransSwitch does that. If none could be
    // made, the failure is reported and the pointer stays null, which restore() accepts.
    transaction = newTransaction(useMainContext ? mainContext() : (r ? r->context : nullptr), r ? r->base : nullptr);
    if (!transaction)
        ERRreport("DMTRANS", __LINE__, true, ERRnoMemory);
}

DMprivateTrans::~DMprivateTrans() { restore(); }

void DMprivateTrans::restore()
{
    if (!transaction)
        return;
    // If this transaction is still current, the record returns to the base before the free.
    // Clearing the pointer afterwards lets the destructor follow an explicit restore() without
    // freeing twice.
    if (dmthreadctx* r = slot; r && r->current == transaction) {
        r->current = r->base;
        r->lastUsed = r->current;
    }
    VARTfreeTransaction(transaction);
    transaction = nullptr;
}

// Made at the first call and shared by the later ones on this thread; freeTransactions ends it
// with the rest of the record. Callers must be ready for null, which also comes back when the
// transaction cannot be made.
dmtrans* DMstatementContext()
{
    dmthreadctx* r = slot;
    if (!r || !r->base || !dataManager)
        return nullptr;
    if (!r->statementContext) {
        r->statementContext = newTransaction(mainContext(), r->base);
        if (r->statementContext)
            r->statementContext->ownBuffers = 1;
    }
    return r->statementContext;
}

DMdataContext::DMdataContext()
{
    dmthreadctx* r = slot;
    // A kept context of this thread's base transaction and the main context, as a new one is.
    while (r && r->keptContextCount > 0 && !t_) {
        // Takes the newest entry and removes it from the array before judging it. With A and B
        // kept, B is tried first; if its parent, context or manager no longer fits, it is freed
        // and A is tried. If neither fits, a new one is made below.
        dmtrans* kept = r->keptContexts[--r->keptContextCount];
        r->keptContexts[r->keptContextCount] = nullptr;
        if (kept->parent == r->base && kept->context == mainContext() && kept->dataManager == dataManager) {
            t_ = kept;
            TRANSused(*t_);  // the thread's last used, as a new transaction becomes
        } else {
            VARTfreeTransaction(kept);
        }
    }
    if (t_)
        return;
    t_ = newTransaction(mainContext(), r ? r->base : nullptr);
    if (!t_)
        ERRreport("DMTRANS", __LINE__, true, ERRnoMemory);
    else
        t_->ownBuffers = 1;
}

DMdataContext::~DMdataContext()
{
    if (!t_)
        return;
    dmtrans* t = t_;
    t_ = nullptr;
    dmthreadctx* r = slot;
    if (r && r->current == t) {
        r->current = r->base;
        r->lastUsed = r->current;
    }
    // DMresetDataContext stands last, so a context is reset only when there is a place for it. The
    // test of r->base matters: without it, a context with no parent would match a record with no
    // base. With four already kept, the fifth is freed.
    if (r && dataManager && r->base && t->parent == r->base && r->keptContextCount < dmthreadctx::keptContextsMost &&
        DMresetDataContext(*t)) {
        // No record keeps it, as when it is freed.
        forEachRecord([&](dmthreadctx& each) { forgetTransaction(each, *t); });
        r->keptContexts[r->keptContextCount++] = t;
        return;
    }
    VARTfreeTransaction(t);
}

DMtransSwitch::DMtransSwitch(DMprivateTrans& guard) : DMtransSwitch(guard.transaction) {}

DMtransSwitch::DMtransSwitch(dmtrans* t)
    : savedCurrent_(slot ? slot->current : nullptr), savedLastUsed_(slot ? slot->lastUsed : nullptr)
{
    if (slot) {
        slot->current = t;
        slot->lastUsed = t;
    }
}

DMtransSwitch::~DMtransSwitch()
{
    if (!slot)
        return;
    // The report comes before the switch back, because DMreportError works on the current
    // transaction and clears its pending error. Results 0 and 3 are not shown.
    if (slot->current && slot->current->pendingError) {
        int shown = DMreportError(27);
        if (shown > 99 && DMserviceTable().showError)
            DMserviceTable().showError(shown);
    }
    slot->current = savedCurrent_;
    slot->lastUsed = savedLastUsed_;
}

int DMexclusiveGuard::take(dmdatafile* file)
{
    release();
    dmtrans* t = DMcurrentTrans();
    // A claim needs a transaction to work with. A thread that has none gets a temporary one, which
    // goes away when this call returns.
    std::optional<dmtrans> scratch;
    if (!t)
        scratch.emplace(DMfileManagerGet(), dataManager, nullptr, nullptr);
    dmtrans& use = t ? *t : *scratch;
    if (file) {
        if (file->claimExclusive(use, this))
            return 1;
        file_ = file;
        held_ = true;
        return 0;
    }
    DMfileManager* m = DMfileManagerGet();
    for (dmdatafile* f = m ? m->firstFile : nullptr; f; f = f->next) {
        // All files or none: with files A, B and C, if B refuses, A is given back, C is not asked
        // and the answer is 1. With no file open, the claim is granted.
        if (f->claimExclusive(use, this)) {
            for (dmdatafile* g = m->firstFile; g != f; g = g->next)
                g->releaseExclusive(this, false);
            return 1;
        }
    }
    all_ = true;
    held_ = true;
    return 0;
}

int DMexclusiveGuard::takeObject(void* object)
{
    release();
    const auto& ask = DMserviceTable().exclusiveObject;
    // Without a handler for exclusive objects the answer is a refusal. object_ is set after the
    // grant, so release() does not give back what was not obtained.
    if (!object || !ask || !ask(object, true))
        return 1;
    object_ = object;
    return 0;
}

int DMexclusiveGuard::release()
{
    if (held_) {
        if (file_) {
            file_->releaseExclusive(this, false);
        } else if (all_) {
            if (DMfileManager* m = DMfileManagerGet())
                for (dmdatafile* f = m->firstFile; f; f = f->next)
                    f->releaseExclusive(this, false);
        }
    }
    // The result concerns the object alone: 1 when the handler is absent or refuses to let go. The
    // guard forgets its claim either way, so a second release() does nothing and answers 0.
    int result = 0;
    if (object_) {
        const auto& ask = DMserviceTable().exclusiveObject;
        result = ask && ask(object_, false) ? 0 : 1;
    }
    file_ = nullptr;
    object_ = nullptr;
    all_ = held_ = false;
    return result;
}

// ---- ending and errors ----

bool DMflushWanted()
{
    // The second option byte: set unless a method said not to flush.
    const qthreadrec* record = THRVrecord();
    return !record || record->options[DMflushOption] != 0;
}

int DMendTrans(bool commit, bool keepLocks)
{
    qthreadrec* record = THRVrecord();
    return DMendTransWith(commit, keepLocks, record ? record->flag : 0);
}

int DMendTransWith(bool commit, bool keepLocks, int third)
{
    dmtrans* t = DMcurrentTrans();
    if (!t)
        return 0;
    // A pending error turns a commit into a rollback, and TRANSend then answers that error and
    // clears it.
    return TRANSend(*t, commit && !t->pendingError, keepLocks, third != 0);
}

int DMendWork(dmthreadctx* record, bool commit, bool keepLocks, uint8_t option)
{
    dmtrans* t = record ? record->current : nullptr;
    if (!t)
        return 0;
    return TRANSend(*t, commit && !t->pendingError, keepLocks, option != 0);
}

void DMendContextWork(void*, uint8_t option) { DMendWork(DMthreadCtx(), false, false, option); }

void DMsetIgnoreReadOnly(bool on) { ignoreReadOnly = on; }

int DMreportError(int code)
{
    if (code == 0)
        return 0;
    dmtrans* t = DMcurrentTrans();
    // The pending code stands for whatever the current transaction holds; with no transaction or
    // no error it becomes 0 and counts as success.
    if (code == DMerrPending)
        code = t ? t->pendingError : 0;
    int result = code;
    switch (code) {
    case 0:
    case 1:
    case 21:
    case DMerrNoRecord:
    case DMerrNotFound: result = 0; break;
    case DMerrRecordInUse:
    case DMerrInUseHere:
    case DMerrDuplicate:
    case DMerrColumnEmpty:
        RTsetErrCode(code, nullptr);
        result = 0;
        break;
    case DMerrReadOnly: result = ignoreReadOnly ? 0 : code; break;
    case 3: result = 3; break;
    default:
        // A code below 100 without a case of its own, say 45, becomes the loaded text, a space if
        // the text does not end in one, and then 45. An empty text gives just the digits. Codes
        // from 100 on pass through unchanged.
        if (code < 100) {
            str255 text;
            RESloadString(errDetail, text);
            if (text.length() > 0 && text.chars()[text.length() - 1] != ' ')
                text.concat(" ", 1, STRtagInternal);
            str15 digits;
            stri(code, digits);
            text.concat(digits);
            ERRsetComposed(text, ERRcomposed);
            result = ERRcomposed;
        }
        break;
    }
    if (t)
        t->pendingError = 0;
    return result;
}
