// Value holders and the transaction-side operations of variable groups; record locking of a
// transaction's holders. See holders.h and transaction.h.
#include "datafile/holders.h"
#include "datafile/errnums.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <typeinfo>

#include "calc/services.h"
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/errors.h"
#include "core/file.h"
#include "datafile/datafile.h"
#include "datafile/dataman.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/locktable.h"
#include "datafile/records.h"
#include "datafile/services.h"
#include "datafile/transaction.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Holders alive in the process: a transaction that goes away looks for its own only when there
// are any.
std::atomic<int> liveHolders{0};

// Groups keep the list head untyped, so this is where it becomes a DMholder. GROUPlinkHolder puts
// new holders at the front, which makes this the most recently linked one, unless a holder was
// placed by position.
DMholder* firstHolder(vargroup& g) { return static_cast<DMholder*>(g.holders); }

// The transaction that owns what a group shares: the outermost one of the chain.
dmtrans& baseOf(dmtrans& t)
{
    dmtrans* b = &t;
    // The step limit makes the walk end even if the parent links form a ring.
    for (int n = 0; b->parent && n < 1000; ++n)
        b = b->parent;
    return *b;
}

// Copies the column values of one buffer into another of the same columns.
void copyValues(crb& to, crb& from)
{
    // With differing column counts the surplus columns are left alone. So are columns for which
    // either buffer yields no value.
    int count = from.colCount() < to.colCount() ? from.colCount() : to.colCount();
    for (int c = 1; c <= count; ++c) {
        fldval* a = from.getFieldVal(c, false);
        fldval* b = to.getFieldVal(c, true);
        if (a && b) {
            b->assign(*a);
            // The copied value must stand on its own, because switchHolder deletes the source
            // buffer right after copying from it.
            b->makeOwnCopy();
        }
    }
}

// Gives the caller a definition of its own, since GROUPrecordDef hands out the one the group
// keeps. A null result with error still 0 means that the group has no definition; with error set,
// the copying failed.
recdef* definitionCopy(vargroup& g, int& error)
{
    recdef* d = nullptr;
    if (!GROUPrecordDef(g, d) || !d)
        return nullptr;
    return RECDEFinitFrom(*d, error);
}

// A record buffer for the holder of a group: over the group's file class in modes 0 and 1 (found
// by the group's name in the data file, made from its definition when missing), else plain.
crb* makeBuffer(vargroup& g, dmtrans& t, dmdatafile* file, int mode)
{
    int error = 0;
    recdef* d = definitionCopy(g, error);
    // Without a definition the result is null and nothing is recorded on the transaction, so a
    // caller that must return an error code needs a fallback of its own, as GROUPsetMode has.
    if (!d) {
        if (error)
            TRANSsetError(t, error, true);
        return nullptr;
    }
    crb* b = nullptr;
    if ((mode == 0 || mode == 1) && file) {
        dmfileclass* c = DMclassByName(*file, t, g.name, true, false);
        // A class is made only when the lookup ended without an error. After a failed lookup the
        // class may well exist, and creating it then could give the file a second one of that
        // name.
        if (!c && !t.pendingError)
            c = DMcreateClass(t, *file, g.name, *d, g.owner, 0);
        if (!c) {
            // The definition copy belongs to this function until a buffer has been constructed
            // with it. From then on it goes with the buffer, which is why the error path after
            // construction deletes the buffer alone.
            RECDEFdelete(d);
            return nullptr;
        }
        b = new (std::nothrow) dmbuffer(*c, d, true, false, error);
    } else {
        b = new (std::nothrow) crb(d, true, false, error);
    }
    if (!b) {
        RECDEFdelete(d);
        TRANSsetError(t, ERRnoMemory, true);
        return nullptr;
    }
    if (error) {
        delete b;
        TRANSsetError(t, error, true);
        return nullptr;
    }
    return b;
}

// A copy of a holder's buffer with its values and, over a file class, its current record.
crb* copyBuffer(DMholder& h, dmtrans& t)
{
    crb* b = makeBuffer(*h.group, t, h.dataFile, h.mode);
    if (!b)
        return nullptr;
    // The source has to be settled before its values are read, so that the copy is taken from the
    // row a query handed out for it.
    DMsettled(h.fileBuffer());
    copyValues(*b, *h.buffer);
    dmbuffer* from = h.fileBuffer();
    auto* to = dynamic_cast<dmbuffer*>(b);
    if (from && to) {
        // The values alone would leave the copy without a record. Address, sequence and generation
        // tie it to the one the source stands on, and the hidden column -1 carries the sequence as
        // well. markInStep comes last, once everything has been put in place.
        to->address = from->address;
        to->sequence = from->sequence;
        to->loadedGeneration = from->loadedGeneration;
        to->setHidden(-1, static_cast<int32_t>(from->sequence));
        to->markInStep();
    }
    return b;
}

// Switches a holder into a mode, over the data file given for modes 0 and 1; false with the
// error on the transaction.
bool switchHolder(DMholder& h, dmtrans& t, int mode, dmdatafile* file)
{
    bool fromFile = h.fileBuffer() != nullptr;
    bool toFile = (mode == 0 || mode == 1) && file;
    // The buffer is replaced only when it changes between plain and file based or moves to another
    // data file. Going from mode 0 to mode 1 over the same file keeps the buffer and its record
    // and changes just the mode.
    if (fromFile != toFile || (toFile && file != h.dataFile)) {
        // The new buffer is made before the old one is touched, so a failure leaves the holder as
        // it was.
        crb* b = makeBuffer(*h.group, t, file, mode);
        if (!b)
            return false;
        copyValues(*b, *h.buffer);
        // The record lock has to be given up while the old buffer still exists; afterwards the
        // holder starts out unlocked.
        if (dmbuffer* old = h.fileBuffer())
            old->unlockRecord(&t);
        delete h.buffer;
        h.buffer = b;
        h.locked = 0;
    }
    // Modes 0 and 1 need a file. Mode 1 with a null file is stored as 2, while mode 3 stays 3.
    // Outside modes 0 and 1 dataFile is null, which the lookup by owner and file relies on.
    h.mode = static_cast<uint8_t>(toFile ? mode : (mode == 0 || mode == 1 ? 2 : mode));
    h.dataFile = toFile ? file : nullptr;
    h.switchPending = 0;
    VARTbindingsChanged();
    return true;
}

// Takes over the buffer, deleting it if the holder cannot be allocated. The result is in no list
// yet: the caller links it into the group. Setting ownedHolders on the owner is what makes
// DMtransactionGone look for the holder later.
DMholder* newHolder(vargroup& g, dmtrans& owner, crb* buffer, dmdatafile* file, int mode)
{
    auto* h = new (std::nothrow) DMholder;
    if (!h) {
        delete buffer;
        TRANSsetError(owner, ERRnoMemory, true);
        return nullptr;
    }
    h->buffer = buffer;
    h->owner = &owner;
    owner.ownedHolders = 1;
    h->group = &g;
    h->dataFile = file;
    h->mode = static_cast<uint8_t>(mode);
    return h;
}

// The holder that a transaction owns for a data file (or for none).
DMholder* ownedBy(vargroup& g, const dmtrans* t, dmdatafile* file)
{
    for (DMholder* h = firstHolder(g); h; h = h->next)
        if (h->owner == t && h->dataFile == file)
            return h;
    return nullptr;
}

// A group counts as variables when its key lies above REFclassBias, or when its owner is the task,
// instance or method token of the current data manager. Without a manager the key alone decides.
bool isVariableGroup(const vargroup& g)
{
    dmresolver* dm = DMmanager();
    if (g.key > REFclassBias)
        return true;
    return dm && g.owner &&
           (g.owner == dm->token(VARTtaskToken) || g.owner == dm->token(VARTinstanceToken) ||
            g.owner == dm->token(VARTmethodToken));
}

// Walks every group of every context's table (the main table once).
template <class Visit>
void forEachGroup(Visit visit)
{
    const VARTservices& s = VARTserviceTable();
    VARTtable* main = &VARTtableOf(nullptr);
    auto walkTable = [&](VARTtable& table) {
        for (vargroup* head : table.buckets)
            for (vargroup* g = head; g;) {
                // The successor is read first, so the walk does not depend on the group once it
                // has been visited.
                vargroup* next = g->next;
                visit(*g);
                g = next;
            }
    };
    walkTable(*main);
    // Where no service lists the contexts, the main table is all that is walked.
    if (!s.nextContext)
        return;
    for (qcontext* c = s.nextContext(nullptr); c; c = s.nextContext(c)) {
        VARTtable& table = VARTtableOf(c);
        if (&table != main)
            walkTable(table);
    }
}

}  // namespace

// ---- the holder ----

DMholder::DMholder() { liveHolders++; }

// The destructor does not take the holder out of its group's list. GROUPunlinkHolder must come
// first, or the neighbours and the list head keep pointing at freed memory.
DMholder::~DMholder()
{
    VARTbindingsChanged();
    delete buffer;
    liveHolders--;
}

// Puts the holder at the front of the list. For a shared group the front holder is the one
// GROUPgetHolder answers, whatever the transaction or file.
void GROUPlinkHolder(vargroup& g, DMholder* h)
{
    VARTbindingsChanged();
    h->group = &g;
    h->prev = nullptr;
    h->next = firstHolder(g);
    if (h->next)
        h->next->prev = h;
    g.holders = h;
}

// The head moves only if it is this holder, so unlinking one that was not linked leaves the list
// intact. Both links are cleared at the end, so a loop that unlinks while walking has to read next
// beforehand.
void GROUPunlinkHolder(vargroup& g, DMholder* h)
{
    VARTbindingsChanged();
    if (h->prev)
        h->prev->next = h->next;
    else if (g.holders == h)
        g.holders = h->next;
    if (h->next)
        h->next->prev = h->prev;
    h->next = h->prev = nullptr;
}

void GROUPfreeHolders(vargroup& g)
{
    while (DMholder* h = firstHolder(g)) {
        GROUPunlinkHolder(g, h);
        delete h;
    }
}

// Removes a holder on behalf of a transaction. Holders of a shared group, or a call without a
// transaction, are deleted outright. Otherwise a transaction can drop just what it owns, and the
// holder may pass to another one instead of being deleted.
void GROUPdropHolder(dmtrans* t, vargroup& g, DMholder* h)
{
    if (!h)
        return;
    if (g.shared || !t) {
        GROUPunlinkHolder(g, h);
        delete h;
        return;
    }
    if (h->owner != t)
        return;
    // Another transaction that would answer this same holder takes it over.
    for (dmtrans* other = TRANSnextLive(nullptr); other; other = TRANSnextLive(other)) {
        if (other == t || other->dataManager != t->dataManager)
            continue;
        DMholder* answer = nullptr;
        const bool own = other->ownBuffers && h->dataFile;
        // This repeats the lookup of GROUPgetHolder for the other transaction. If t is the parent
        // of a transaction that owns no holder for this file, its walk goes up to t and finds h,
        // so it inherits h with its values. If it has a holder of its own, the walk stops there
        // and h is not needed.
        for (dmtrans* level = other; level && !answer; level = own ? nullptr : level->parent)
            answer = ownedBy(g, level, h->dataFile);
        if (answer == h) {
            VARTbindingsChanged();
            h->owner = other;
            // Without this flag the new owner's own end would skip the search and leave the holder
            // behind with a dangling owner.
            other->ownedHolders = 1;
            return;
        }
    }
    GROUPunlinkHolder(g, h);
    delete h;
}

// Fetches the definition on first need and keeps it in the group. The caller gets the group's own
// pointer and must copy it before giving it to a buffer. False means there is no definition.
bool GROUPrecordDef(vargroup& g, recdef*& out)
{
    // A group of variables (class, task, instance and method variables) has its definition
    // without a name; a file class group only once it is bound by name.
    if (!g.def && (g.hasName || isVariableGroup(g)))
        g.def = DMgroupDef(g.owner, g.key);
    out = g.def;
    return out != nullptr;
}

int GROUPgetMode(vargroup& g, dmtrans& t, int& mode, bool stored)
{
    (void)t;
    mode = g.bufferMode;
    // Mode 15 stands for a group with no mode set on itself, for which the mode is looked up by
    // owner and key. With stored set, the caller sees the 15 as it is.
    if (mode == 15 && !stored)
        mode = DMgroupBufferMode(g.owner, g.key);
    return 0;
}

DMholder* GROUPmakeHolder(vargroup& g, dmtrans& t, dmdatafile* file, int mode, DMholder* position)
{
    // A shared group's holder belongs to the outermost transaction, so the end of a nested one
    // does not take it away from the others.
    dmtrans& owner = g.shared ? baseOf(t) : t;
    if (g.shared)
        TRANSused(owner);
    if (mode == 15)
        GROUPgetMode(g, owner, mode, false);
    // Mode and file are brought into agreement before the buffer is made: mode 1 without a file
    // becomes 2, and mode 2 with a file loses the file.
    if ((mode == 0 || mode == 1) && !file)
        mode = 2;
    if (mode != 0 && mode != 1)
        file = nullptr;
    crb* b = makeBuffer(g, owner, file, mode);
    if (!b)
        return nullptr;
    DMholder* h = newHolder(g, owner, b, file, mode);
    if (!h)
        return nullptr;
    if (position) {
        VARTbindingsChanged();
        h->group = &g;
        h->prev = position->prev;
        h->next = position;
        if (position->prev)
            position->prev->next = h;
        else
            g.holders = h;
        // This link is changed last because the lines before still read the old predecessor from
        // it.
        position->prev = h;
    } else {
        GROUPlinkHolder(g, h);
    }
    return h;
}

DMholder* GROUPgetHolder(vargroup& g, dmtrans& t, dmdatafile* file, bool prepare, bool ownCopy, bool noSwitch,
                         bool noCreate)
{
    DMholder* h = nullptr;
    if (g.shared) {
        h = firstHolder(g);
    } else {
        // A private data context shares no ancestor's buffer over a data file: it reads its own
        // records (variables without a file it still shares).
        const bool own = t.ownBuffers && file;
        // The nearest level wins: a holder of the transaction itself hides one that its parent
        // owns for the same file.
        for (dmtrans* level = &t; level && !h; level = own ? nullptr : level->parent)
            h = ownedBy(g, level, file);
    }
    if (!h) {
        if (noCreate)
            return nullptr;
        h = GROUPmakeHolder(g, t, file, 15, nullptr);
        if (!h)
            return nullptr;
    }
    // Whoever finds the holder finds its buffer on the row a query handed out for it.
    if (h->mode <= 1)
        DMsettled(h->fileBuffer());
    // A buffer over a file that belongs to an ancestor is copied, so that moving to another record
    // here does not move the ancestor's. Plain buffers stay shared along the chain even when an
    // own copy is asked for.
    if (ownCopy && !g.shared && h->owner != &t && (h->mode == 0 || h->mode == 1)) {
        crb* b = copyBuffer(*h, t);
        if (!b)
            return nullptr;
        DMholder* copy = newHolder(g, t, b, h->dataFile, h->mode);
        if (!copy)
            return nullptr;
        GROUPlinkHolder(g, copy);
        h = copy;
    }
    // A postponed switch is carried out on the next use. A caller passing noSwitch gets the holder
    // in its old mode, and the switch stays pending.
    if (h->switchPending && !noSwitch) {
        int mode = 0;
        GROUPgetMode(g, t, mode, false);
        if (!switchHolder(*h, t, mode, static_cast<dmdatafile*>(g.dataFile)))
            return nullptr;
    }
    // The entries are synchronized once per holder; GROUPrecycle and DMresetDataContext clear the
    // mark so that it happens again.
    if (prepare && !h->prepared) {
        if (dmbuffer* fb = h->fileBuffer())
            DMbufferSyncEntries(*fb);
        h->prepared = 1;
    }
    return h;
}

// Tells whether GROUPrecycle may reuse the group. That function resets little more than owner,
// prepared mark and serial, so whatever else could differ is ruled out here: a file, a lock, a
// pending switch, a second holder, a changed definition or special buffer features.
bool GROUPcanRecycle(vargroup& g)
{
    DMholder* h = firstHolder(g);
    if (!g.def || g.def->changed || g.dataFile || g.hasName || !h || h->next || !h->buffer || h->dataFile ||
        h->mode != 2 || h->locked || h->switchPending || h->fileBuffer())
        return false;
    const crb& b = *h->buffer;
    const recdef* d = b.definition();
    return d && !d->changed && b.colCount() == RECDEFcolumnCount(d) && !b.hasFixedLayout() && !b.watcher() &&
           !b.calculatedColumns() && !b.fileClass();
}

void GROUPrecycle(vargroup& g, dmtrans& t)
{
    DMholder* h = firstHolder(g);
    if (!h)
        return;
    // A group out of every table (kept for a method's next call) is reached by no lookup: taking
    // it up again changes no binding.
    h->owner = g.shared ? &baseOf(t) : &t;
    h->owner->ownedHolders = 1;
    h->prepared = 0;
    h->buffer->renewSerial();
    h->buffer->setLoaded(false);
}

int GROUPsetMode(vargroup& g, dmtrans& t, int mode, int extra)
{
    (void)extra;
    auto* file = static_cast<dmdatafile*>(g.dataFile);
    if (!file && (mode == 0 || mode == 1))
        mode = 2;
    g.bufferMode = static_cast<uint8_t>(mode);
    // Mode 2 leaves the group a single plain holder. The one this transaction would use is kept
    // with its values, and the others go, whichever transaction owns them.
    if (mode == 2) {
        DMholder* h = GROUPgetHolder(g, t, file, false, false, true, false);
        if (!h)
            h = firstHolder(g);
        if (!h)
            return 0;
        if (!switchHolder(*h, t, 2, nullptr))
            return t.pendingError;
        for (DMholder* o = firstHolder(g); o;) {
            DMholder* next = o->next;
            if (o != h) {
                GROUPunlinkHolder(g, o);
                delete o;
            }
            o = next;
        }
        return 0;
    }
    // Definition and holders are dropped together, since the buffers were built from that
    // definition. A later GROUPrecordDef fetches it afresh for named groups and groups of
    // variables.
    if (mode == 3 || mode == 4) {
        RECDEFdelete(g.def);
        g.def = nullptr;
        for (DMholder* o = firstHolder(g); o;) {
            DMholder* next = o->next;
            GROUPunlinkHolder(g, o);
            delete o;
            o = next;
        }
        return 0;
    }
    // The first level of the chain that owns holders of the group has them brought to the mode.
    for (dmtrans* level = &t; level; level = level->parent) {
        bool any = false;
        for (DMholder* h = firstHolder(g); h; h = h->next) {
            if (h->owner != level)
                continue;
            any = true;
            if (h->mode == mode)
                continue;
            DMholder* target = h;
            // A holder found at an ancestor's level is left in its mode; this transaction gets a
            // copy and that is switched instead.
            if (level != &t) {
                crb* b = copyBuffer(*h, t);
                if (!b)
                    return t.pendingError ? t.pendingError : ERRnoMemory;
                target = newHolder(g, t, b, h->dataFile, h->mode);
                if (!target)
                    return ERRnoMemory;
                // The copy goes to the front of the list, behind the point this loop has reached,
                // so it is not visited again.
                GROUPlinkHolder(g, target);
            }
            if (!switchHolder(*target, t, mode, file))
                return t.pendingError;
            dmbuffer* fb = target->fileBuffer();
            // Mode 0 is the mode whose records TRANSlockAll locks. A holder entering it while the
            // transaction is locking must be locked at once, and one leaving it gives its lock up.
            if (fb && t.locking && target->mode == 0 && !target->locked) {
                if (!fb->lockRecord(t, false, true))
                    return t.pendingError;
                target->locked = 1;
            } else if (fb && target->locked && target->mode != 0) {
                fb->unlockRecord(&t);
                target->locked = 0;
            }
        }
        if (any)
            break;
    }
    return 0;
}

void GROUPfileChanged(vargroup& g, dmtrans& t, dmdatafile* file, int flag)
{
    // Holders made before the group had a file are plain ones. They are rebuilt over the first
    // file it gets if the group's looked-up mode is 0 or 1. Replacing one file by another does not
    // touch them here.
    if (!g.dataFile && file && firstHolder(g)) {
        int mode = DMgroupBufferMode(g.owner, g.key);
        if (mode == 0 || mode == 1)
            for (DMholder* h = firstHolder(g); h; h = h->next)
                switchHolder(*h, t, mode, file);
    }
    VARTbindingsChanged();
    g.dataFile = file;
    g.modeByte = static_cast<uint8_t>(flag);
}

// ---- holders of references ----

namespace {

vargroup* groupOf(dmtrans& t, const RECREF& ctx, int32_t kind)
{
    // The transaction's own context takes precedence over the one in the reference.
    return VARTfindGroup(t.context ? t.context : ctx.context, ctx, kind);
}

bool findOrMake(dmtrans& t, const RECREF& ctx, dmdatafile* file, int32_t kind, DMholder*& out, bool prepare,
                bool ownCopy, bool noSwitch)
{
    TRANSused(t);
    out = nullptr;
    vargroup* g = groupOf(t, ctx, kind);
    if (!g)
        return false;
    if (!file)
        file = static_cast<dmdatafile*>(g->dataFile);
    out = GROUPgetHolder(*g, t, file, prepare, ownCopy, noSwitch, false);
    return out != nullptr;
}

// The holder of a reference's group, made when missing.
DMholder* holderOf(dmtrans& t, const FVALREF& ref, bool prepare)
{
    RECREF ctx;
    int32_t kind = 0;
    int16_t number = 0;
    int32_t extra = 0;
    ref.getTarget(ctx, kind, number, extra);
    DMholder* h = nullptr;
    findOrMake(t, ctx, nullptr, kind, h, prepare, false, false);
    return h;
}

}  // namespace

// May answer a holder that an ancestor owns, whereas TRANSmakeHolder gives the transaction its own
// copy of a file buffer. Both create a holder when none is found, and fail when there is no group.
bool TRANSfindHolder(dmtrans& t, const RECREF& ctx, dmdatafile* file, int32_t kind, DMholder*& out, bool prepare,
                     int extra, bool noSwitch)
{
    (void)extra;
    return findOrMake(t, ctx, file, kind, out, prepare, false, noSwitch);
}

bool TRANSmakeHolder(dmtrans& t, const RECREF& ctx, dmdatafile* file, int32_t kind, DMholder*& out, bool prepare,
                     int extra, bool noSwitch)
{
    (void)extra;
    return findOrMake(t, ctx, file, kind, out, prepare, true, noSwitch);
}

crb* TRANSitemHolder(dmtrans& t, const FVALREF& ref, int32_t kind)
{
    TRANSused(t);
    const auto& itemBuffer = DMserviceTable().itemBuffer;
    return itemBuffer && ref.getItem() ? itemBuffer(ref, kind) : nullptr;
}

int TRANSgetGroupMode(dmtrans& t, const RECREF& ctx, int32_t kind, int& mode, bool stored)
{
    TRANSused(t);
    vargroup* g = groupOf(t, ctx, kind);
    if (!g) {
        void* owner = nullptr;
        intptr_t key = 0;
        bool inMain = false;
        // A group that does not exist yet is answered from its key, without creating it; mode 2 is
        // the answer when no key can be formed.
        mode = VARTgroupKey(ctx, kind, owner, key, inMain) ? DMgroupBufferMode(owner, key) : 2;
        return 0;
    }
    return GROUPgetMode(*g, t, mode, stored);
}

int TRANSsetGroupMode(dmtrans& t, const RECREF& ctx, int32_t kind, int mode, int extra)
{
    TRANSused(t);
    // Mode 4 removes the whole group from its table, so it does not reach GROUPsetMode from here.
    // For other modes a missing group is no error.
    if (mode == 4) {
        VARTremoveGroup(t.context ? t.context : ctx.context, ctx, kind);
        return 0;
    }
    vargroup* g = groupOf(t, ctx, kind);
    return g ? GROUPsetMode(*g, t, mode, extra) : 0;
}

void TRANSgetFileRecord(dmtrans& t, const FVALREF& ref, dmdatafile* file, int32_t& number)
{
    number = 0;
    DMholder* h = holderOf(t, ref, false);
    dmbuffer* b = h ? h->fileBuffer() : nullptr;
    // The number stays 0 unless the buffer lies over the very file asked about, as a sequence
    // means nothing in another file.
    if (b && b->fileClassObject() && &b->fileClassObject()->dataFile == file)
        number = static_cast<int32_t>(b->sequence);
}

namespace {

constexpr int errUnusable = 1;  // as a buffer's own partial operations report it

// The list cell of a reference without a holder (a column of the running instance's row
// variables, or of an item's list): row 0 is the list's current line, and a row value has only
// row 1. False when the reference names no cell there.
bool listCell(dmtrans& t, const FVALREF& ref, int32_t row, qlist*& list, int32_t& at, int& column)
{
    crb* b = nullptr;
    if (!DMrefColumn(t, ref, b, column) || column < 1)
        return false;
    list = dynamic_cast<qlist*>(b);
    if (!list)
        return false;
    // With the current line at 3, row 0 becomes 3 and row 5 stays 5. If the list has no current
    // line, the range check below refuses the 0.
    at = list->isRow() ? 1 : (row == 0 ? list->curRow() : row);
    return at >= 1 && at <= list->rowCount() && column <= list->colCnt();
}

// Part of a binary list cell: read into the handle, or written at the offset (the value grows,
// with zero bytes before an offset past its end).
int32_t listCellPart(TRANSlargeOp op, qlist& list, int32_t row, int column, int32_t offset, int32_t count,
                     const unsigned char* data, handle* into, int& error)
{
    fldvalbuf v;
    list.getColVal(row, column, 127, 0, v);
    // The length is answered before the type is checked, so it works for columns that are not
    // binary too; null counts as 0.
    if (op == TRANSlargeOp::length)
        return v.isNull() ? 0 : v.getDataSize();
    fftdesc type;
    list.getColumnType(column, type);
    bool refused = type.type != fftBinary || offset < 0 || count < 0;
    if (refused || (op == TRANSlargeOp::read && !into) || (op == TRANSlargeOp::write && !data && count > 0)) {
        error = errUnusable;
        return 0;
    }
    unsigned char* bytes = nullptr;
    int32_t length = 0;
    if (!v.isNull())
        v.getRaw(bytes, length);
    if (op == TRANSlargeOp::read) {
        // For a value of 10 bytes and offset 4, a count of 3 reads 3 bytes and a count of 0 reads
        // the remaining 6. Offset 12 reads nothing and empties the handle.
        int32_t n = offset < length ? length - offset : 0;
        if (count > 0 && n > count)
            n = count;
        if (!into->setSize(n)) {
            error = ERRnoMemory;
            return 0;
        }
        into->setLength(n);
        if (n > 0)
            std::memcpy(into->data(), bytes + offset, static_cast<size_t>(n));
        return n;
    }
    // The sum is formed in 64 bits, because an offset near INT32_MAX plus the count would overflow
    // 32.
    if (static_cast<int64_t>(offset) + count > INT32_MAX) {
        error = errUnusable;
        return 0;
    }
    std::string image(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    // Writing 4 bytes at offset 12 into a 10-byte value makes it 16 long, with bytes 10 and 11
    // zero. A count of 0 at offset 12 still extends it to 12.
    if (image.size() < static_cast<size_t>(offset) + static_cast<size_t>(count))
        image.resize(static_cast<size_t>(offset) + static_cast<size_t>(count), '\0');
    if (count > 0)
        image.replace(static_cast<size_t>(offset), static_cast<size_t>(count), reinterpret_cast<const char*>(data),
                      static_cast<size_t>(count));
    fldvalbuf written;
    written.setData(fftBinary, image.data(), static_cast<int32_t>(image.size()), 0);
    if (int e = list.putColVal(row, column, written)) {
        error = e;
        return 0;
    }
    return count;
}

}  // namespace

int32_t TRANScolumnSize(dmtrans& t, const FVALREF& ref, int32_t row)
{
    DMholder* h = holderOf(t, ref, false);
    if (!h || !h->buffer) {
        qlist* list = nullptr;
        int32_t at = 0;
        int column = 0;
        int ignored = 0;
        if (!listCell(t, ref, row, list, at, column))
            return 0;
        return listCellPart(TRANSlargeOp::length, *list, at, column, 0, 0, nullptr, nullptr, ignored);
    }
    int column = ref.getNumber();
    const crbcol* d = h->buffer->column(column);
    if (!d)
        return 0;
    // A value not yet loaded is measured from its stored entry, which spares loading a large one
    // just for its size.
    if (d->notLoaded) {
        const unsigned char* data = nullptr;
        int32_t length = 0;
        int code = 0;
        h->buffer->locateEntry(column, code, data, length);
        return length;
    }
    return h->buffer->loadedDataSize(column);
}

int32_t TRANSlargeDataOp(dmtrans& t, TRANSlargeOp op, const FVALREF& ref, int32_t row, int32_t offset, int32_t count,
                         const unsigned char* data, handle* into, int& error)
{
    error = 0;
    TRANSused(t);
    // The holder is asked for prepared, so the buffer's entries are synchronized before a part of
    // a column is read or written.
    DMholder* h = holderOf(t, ref, true);
    if (!h || !h->buffer) {
        qlist* list = nullptr;
        int32_t at = 0;
        int column = 0;
        if (!listCell(t, ref, row, list, at, column))
            return 0;
        return listCellPart(op, *list, at, column, offset, count, data, into, error);
    }
    int column = ref.getNumber();
    dmbuffer* b = h->fileBuffer();
    if (!b) {
        // A buffer of no file class holds its values in memory: only their length is known.
        if (op == TRANSlargeOp::length)
            return TRANScolumnSize(t, ref, row);
        error = errUnusable;
        return 0;
    }
    return b->largeDataOp(t, op, column, offset, data, count, error, into);
}

void DMdropFileHolders(dmdatafile* file, int32_t fileClass)
{
    forEachGroup([&](vargroup& g) {
        for (DMholder* h = firstHolder(g); h;) {
            DMholder* next = h->next;
            dmbuffer* b = h->fileBuffer();
            // File class 0 matches the holders of every class over the file. Owners are not
            // considered and nobody takes a holder over, unlike in GROUPdropHolder. The file must
            // not be null, since plain holders have a null dataFile.
            bool match = h->dataFile == file &&
                         (fileClass == 0 || (b && b->fileClassObject() && b->fileClassObject()->number == fileClass));
            if (match) {
                GROUPunlinkHolder(g, h);
                delete h;
            }
            h = next;
        }
    });
}

// ---- the end of a transaction: its holders ----

void DMtransactionGone(dmtrans& t)
{
    // The walk over the tables is costly, so it is skipped when no holder exists or this
    // transaction has not been given one. The flag is not cleared when a holder goes, so it says
    // may own, not owns.
    if (liveHolders.load() == 0 || !t.ownedHolders)
        return;
    forEachGroup([&](vargroup& g) {
        for (DMholder* h = firstHolder(g); h;) {
            DMholder* next = h->next;
            if (h->owner == &t)
                GROUPdropHolder(&t, g, h);
            h = next;
        }
    });
}

bool DMresetDataContext(dmtrans& t)
{
    // Just a private data context that is idle can be reset: no open transaction, no locking,
    // nothing attached, no iteration and no held slots.
    if (!t.ownBuffers || t.active || t.locking || t.attached || t.iterHead || t.heldSlots)
        return false;
    bool clean = true;
    forEachGroup([&](vargroup& g) {
        for (DMholder* h = firstHolder(g); h && clean; h = h->next) {
            if (h->owner != &t)
                continue;
            dmbuffer* b = h->fileBuffer();
            // One holder that cannot be returned to its initial state makes the answer false, and
            // the remaining ones are skipped. Holders handled before it have been reset by then,
            // so a false result does not mean the context is unchanged.
            if (g.shared || h->mode > 1 || h->locked || h->switchPending || !b || !b->fileClassObject() ||
                b->lockedAddress.isSet() || b->hasFixedLayout() || b->watcher()) {
                clean = false;
                break;
            }
            b->forgetRecord(&t);
            b->transaction = nullptr;
            b->loadedGeneration = 0;
            b->storedRow.setLength(0);
            b->forgetLargePosition();
            b->renewSerial();
            h->prepared = 0;
            clean = b->isCleared();
        }
    });
    // Whatever was found through the context is found again.
    VARTbindingsChanged();
    t.pendingError = 0;
    return clean;
}

// ---- record locks ----

namespace {

// One pass of TRANSlockAll over the holders of the transaction's context: locking, or releasing.
int lockPass(dmtrans& t, bool locking)
{
    if (!t.engine)
        return 0;
    VARTtable& table = VARTtableOf(t.context);
    int result = 0;
    for (dmdatafile* f = t.engine->firstFile; f && !result; f = f->next) {
        bool began = false;
        for (vargroup* head : table.buckets)
            for (vargroup* g = head; g && !result; g = g->next) {
                // The lookup neither creates holders nor carries out pending switches: locking
                // concerns the buffers that exist, in the mode they have now.
                DMholder* h = GROUPgetHolder(*g, t, f, false, false, true, true);
                if (!h || h->mode != 0)
                    continue;
                if (!locking) {
                    if (dmbuffer* b = h->fileBuffer())
                        b->unlockRecord(&t);
                    h->locked = 0;
                    continue;
                }
                // The lock must belong to this transaction, so a holder answered from an ancestor
                // is copied first and the copy is locked.
                if (h->owner != &t) {
                    crb* copy = copyBuffer(*h, t);
                    DMholder* mine = copy ? newHolder(*g, t, copy, h->dataFile, h->mode) : nullptr;
                    if (!mine) {
                        result = ERRnoMemory;
                        break;
                    }
                    GROUPlinkHolder(*g, mine);
                    h = mine;
                }
                // The update lock is taken at the first record to lock in a shared file and kept
                // for the rest of that file. If the transaction held it beforehand, began stays
                // false and it is not released below.
                if (f->shared && !began && f->updateOwner != &t) {
                    if (!DMtakeUpdateLock(*f, t, true)) {
                        result = t.pendingError ? t.pendingError : DMerrRecordInUse;
                        break;
                    }
                    began = true;
                }
                dmbuffer* b = h->fileBuffer();
                if (b && !b->lockRecord(t, false, true)) {
                    // A record deleted meanwhile is no record to wait for.
                    const int e = t.pendingError == DMerrNotFound ? DMerrNotFound : DMerrRecordInUse;
                    // Failures other than a missing record become DMerrRecordInUse, the one result
                    // on which TRANSlockAll waits and tries again.
                    t.pendingError = 0;
                    result = TRANSsetError(t, e, false);
                    break;
                }
                h->locked = 1;
            }
        if (f->shared && f->lockTable && f->lockTable->list.isLoaded()) {
            // The lock table is stored after a failed pass too, before the update lock taken here
            // is released. An earlier error takes precedence over one from storing.
            int e = f->lockTable->store(t);
            if (!result)
                result = e;
        }
        if (began)
            DMreleaseUpdateLock(*f, t, false);
    }
    return result;
}

}  // namespace

int TRANSlockAll(dmtrans& t, bool retry)
{
    TRANSused(t);
    if (t.pendingError)
        return t.pendingError;
    bool cursor = false;
    int result = 0;
    for (;;) {
        t.locking = 1;
        result = lockPass(t, true);
        // A failed pass is undone before waiting. Keeping some records locked meanwhile could
        // leave two processes waiting for each other.
        if (result)
            lockPass(t, false);
        if (result != DMerrRecordInUse || !retry)
            break;
        t.pendingError = 0;
        if (!cursor) {
            cursor = true;
            DMcursor(true);
        }
        if (!FILEwaitForRetry())
            break;
    }
    if (cursor)
        DMcursor(false);
    t.pendingError = 0;
    // After success the locking state stays on, so a holder switched to mode 0 later is locked by
    // GROUPsetMode.
    if (result)
        t.locking = 0;
    return result;
}

int TRANSlockField(dmtrans& t, const FVALREF& ref, int32_t row)
{
    (void)row;
    if (t.pendingError)
        return t.pendingError;
    t.locking = 1;
    DMholder* h = holderOf(t, ref, false);
    if (!h)
        return 0;
    dmbuffer* b = h->fileBuffer();
    // A plain buffer has no record to lock; that counts as success, with the holder left marked
    // unlocked.
    if (!b || b->lockRecord(t, false, true)) {
        h->locked = b != nullptr;
        return 0;
    }
    // The error is handed back as the result and cleared from the transaction, which stays usable.
    // There is no retry here, unlike in TRANSlockAll.
    int e = t.pendingError;
    t.pendingError = 0;
    t.locking = 0;
    return e;
}
