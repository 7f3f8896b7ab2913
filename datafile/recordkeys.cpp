// The keys of records in the indexes of their file class: the index entries of record buffers,
// the uniqueness check, and the record changes that move keys. See records.h.
//
// A record buffer keeps, per index, the key image of its record as last read or written. A
// rewrite compares it with the key the changed row makes and moves only the keys that differ;
// a delete removes exactly the keys the record was stored under.
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/byteorder.h"
#include "core/errors.h"
#include "datafile/classlayer.h"
#include "datafile/datafile.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/transaction.h"
#include "rows/packedrow.h"

namespace {

DMindexEntry* newEntry(dmindex* ix)
{
    auto* e = new (std::nothrow) DMindexEntry;
    if (!e)
        ERRreport("DMCRB", __LINE__, true, ERRnoMemory);
    e->index = ix;
    return e;
}

// Whether the buffer's row holds the bytes of the record as read.
bool rowAsRead(const dmbuffer& b)
{
    const unsigned char* row = b.rowBytes();
    size_t n = b.storedRow.size();
    return b.keysPending && row && static_cast<size_t>(b.packedLength()) == n &&
           (row == b.storedRow.data() || std::memcmp(row, b.storedRow.data(), n) == 0);
}

// Whether none of the key's columns holds a change that the row does not show yet (changes are
// packed into the row only when the record is written).
bool keyColumnsClean(const dmbuffer& b, const DMkeyDesc& key)
{
    for (int k = 0; k < key.count; ++k) {
        const DMkeyPart& p = key.parts[k];
        if (p.source || p.calculation)
            return false;
        if (p.column < 0)
            continue;  // a hidden column lives in the row itself
        const crbcol* d = b.column(p.column);
        if (!d || (!d->notLoaded && (d->state & crbDirty)))
            return false;
    }
    return true;
}

// A record buffer over the bytes of a record as stored, for making its keys.
std::unique_ptr<crb> storedCopy(dmbuffer& b, const unsigned char* bytes, int32_t length)
{
    int error = 0;
    auto stored = std::make_unique<crb>(b.definition(), false, true, error);
    if (error)
        return nullptr;
    stored->setLocalisation(b.localisation());
    stored->setRowBytes(bytes, length);
    stored->setLoaded(true);
    return stored;
}

// Makes the missing keys of the buffer's maintained indexes from its record as stored, without
// touching the buffer's row: from the row as read when the buffer kept it, else read again.
void fillStoredKeys(dmtrans& t, dmbuffer& b)
{
    bool missing = false;
    for (DMindexEntry* e = b.indexEntries; e; e = e->next)
        missing = missing || (!e->valid && e->index->maintained());
    dmfileclass* c = b.fileClassObject();
    if (!missing || !c || !b.hasCurrent())
        return;
    if (b.keysPending) {
        DMbufferStoredKeys(b);
        return;
    }
    handle bytes;
    dmblockaddr a = b.address;
    if (DMrecordOp(*c, DMopRead, t, nullptr, 0, a, DMkindRecord, true, &bytes) != 0)
        return;
    std::unique_ptr<crb> stored = storedCopy(b, bytes.data(), bytes.length());
    if (!stored)
        return;
    for (DMindexEntry* e = b.indexEntries; e; e = e->next)
        if (!e->valid && e->index->maintained()) {
            e->index->key.makeKey(stored.get(), e->key);
            e->valid = 1;
        }
}

}  // namespace

// ---- index entries ----

void DMbufferSyncEntries(dmbuffer& b)
{
    dmfileclass* c = b.fileClassObject();
    if (!c) {
        DMbufferDropEntries(b);
        return;
    }
    if (b.entriesVersion == c->indexVersion)
        return;
    // Entries follow the order of the class's indexes; those of indexes that went are dropped,
    // those whose key length changed are made anew (their key is not known).
    DMindexEntry* old = b.indexEntries;
    DMindexEntry* head = nullptr;
    DMindexEntry** tail = &head;
    for (dmindex* ix = c->indexes; ix; ix = ix->next) {
        DMindexEntry** link = &old;
        while (*link && (*link)->index != ix)
            link = &(*link)->next;
        DMindexEntry* e = *link;
        if (e) {
            *link = e->next;
            e->next = nullptr;
        } else {
            e = newEntry(ix);
        }
        *tail = e;
        tail = &e->next;
    }
    while (old) {
        DMindexEntry* n = old->next;
        delete old;
        old = n;
    }
    b.indexEntries = head;
    b.entriesVersion = c->indexVersion;
    b.forgetColumnIndex();
    // A key made for another key length is not this key.
    for (DMindexEntry* e = head; e; e = e->next)
        if (e->valid && e->index->keyLength != e->index->key.length)
            e->valid = 0;
}

DMindexEntry* dmbuffer::findIndexEntry(int32_t index)
{
    DMbufferSyncEntries(*this);
    for (DMindexEntry* e = indexEntries; e; e = e->next)
        if (e->index->number == index)
            return e;
    return nullptr;
}

void DMbufferComputeKey(dmbuffer& b, DMindexEntry& e)
{
    dmindex& ix = *e.index;
    e.valid = 0;
    if (ix.key.length <= 0 || ix.key.length > DMindexMaxKey)
        return;
    ix.key.makeKey(&b, e.key);
    e.valid = 1;
}

void DMbufferComputeKeys(dmbuffer& b)
{
    for (DMindexEntry* e = b.indexEntries; e; e = e->next)
        DMbufferComputeKey(b, *e);
}

void DMbufferStoredKeys(dmbuffer& b, DMindexEntry* only)
{
    if (!b.keysPending || !b.hasCurrent())
        return;
    DMbufferSyncEntries(b);
    const bool asRead = rowAsRead(b);
    std::unique_ptr<crb> stored;
    for (DMindexEntry* e = b.indexEntries; e; e = e->next) {
        if (e->valid || (only ? e != only : !e->index->maintained()))
            continue;
        dmindex& ix = *e->index;
        if (ix.key.length <= 0 || ix.key.length > DMindexMaxKey)
            continue;
        if (asRead && keyColumnsClean(b, ix.key)) {
            ix.key.makeKey(&b, e->key);
        } else {
            if (!stored)
                stored = storedCopy(b, b.storedRow.data(), static_cast<int32_t>(b.storedRow.size()));
            if (!stored)
                return;
            ix.key.makeKey(stored.get(), e->key);
        }
        e->valid = 1;
    }
}

bool DMbufferKeyUnchanged(dmbuffer& b, const DMindexEntry& e)
{
    return !e.valid && b.hasCurrent() && rowAsRead(b) && keyColumnsClean(b, e.index->key);
}

void DMbufferTakePosition(dmbuffer& b, DMindexEntry& entry, const unsigned char* key, const dmblockaddr& address,
                          bool keepCleared)
{
    dmindex& ix = *entry.index;
    if (!(b.address == address))
        b.unlockRecord(b.transaction);
    if (!keepCleared || !b.isCleared())
        b.setLoaded(false);
    b.keysPending = false;
    for (DMindexEntry* e = b.indexEntries; e; e = e->next)
        e->valid = 0;
    b.address = address;
    b.sequence = ix.keyLength >= 4 ? BYTEgetLongBE(key + ix.keyLength - 4) : 0;
    std::memcpy(entry.key, key, ix.keyLength);
    entry.valid = 1;
}

void DMforgetIndexEntries(dmfileclass& c, dmindex* ix)
{
    for (dmbuffer* b = c.buffers; b; b = b->classNext) {
        b->forgetColumnIndex();
        DMindexEntry** link = &b->indexEntries;
        while (*link) {
            if ((*link)->index == ix) {
                DMindexEntry* gone = *link;
                *link = gone->next;
                delete gone;
            } else {
                link = &(*link)->next;
            }
        }
    }
}

void DMbufferDropEntries(dmbuffer& b)
{
    while (DMindexEntry* e = b.indexEntries) {
        b.indexEntries = e->next;
        delete e;
    }
    b.entriesVersion = 0;
    b.forgetColumnIndex();
}

// ---- changes packed in place ----

namespace {

bool scalarKind(int32_t type) { return type == fftInteger || type == fftNumber || type == fftDate || type == fftBool; }

}  // namespace

bool dmbuffer::packChangesInPlace(inPlaceCells& written)
{
    static_assert(sizeof written.cells[0].old >= PRentryHeadMax);
    written.count = 0;
    const int32_t length = packedLen_;
    if (fixed_ || calcColumns_ || src_ != &storedRow.block() || srcOffset_ != 0 || length <= 1 ||
        static_cast<size_t>(length) != storedRow.size())
        return false;
    unsigned char* row = storedRow.writable();
    // The entries are found by a walk of the stored bytes (the buffer's offsets are left as they
    // are: no entry moves).
    int32_t pos = 1 + row[0];
    int col = 1;
    for (int c = 1; c <= n_; ++c) {
        const crbcol& d = cols_[c];
        if (d.notLoaded)
            continue;
        const bool dirty = (d.state & crbDirty) && !(d.state & crbPartial);
        fldval& v = vals_[c];
        const int storage = v.storage();
        if (!dirty) {
            // The packer may find a change of its own in these.
            if (!(d.state & (crbPartial | crbRaw)) &&
                (storage == fvsList || storage == fvsRowDef || storage == fvsCrb || storage == fvsObjRef))
                return false;
            continue;
        }
        if ((d.state & crbRaw) || written.count == inPlaceCells::most || !scalarKind(d.type) ||
            !scalarKind(v.type()) || (storage != fvsNone && storage != fvsNull && storage != fvsInline))
            return false;
        PRentryBytes entry;
        if (!entryBytes(d, v, entry) || entry.data || entry.dataLength || entry.headLength < 1 ||
            entry.headLength > PRentryHeadMax)
            return false;
        int32_t size = 0;
        if (PRfindEntry(row, length, pos, col, c, size) != 1 || col != c)
            return false;
        const unsigned char tag = row[pos];
        const int cls = PRclassOf(tag);
        if (PRisRun(tag) || cls == PRclassVar || cls == PRclassExternal || cls == PRclassEnd ||
            1 + size != entry.headLength)
            return false;
        inPlaceCells::cell& cell = written.cells[written.count++];
        cell.column = c;
        cell.at = pos;
        cell.length = entry.headLength;
        std::memcpy(cell.fresh, entry.head, static_cast<size_t>(entry.headLength));
    }
    if (written.count == 0)
        return false;
    for (int k = 0; k < written.count; ++k) {
        inPlaceCells::cell& cell = written.cells[k];
        std::memcpy(cell.old, row + cell.at, static_cast<size_t>(cell.length));
        std::memcpy(row + cell.at, cell.fresh, static_cast<size_t>(cell.length));
        cols_[cell.column].state &= static_cast<uint8_t>(~crbDirty);
    }
    return true;
}

void dmbuffer::undoInPlace(const inPlaceCells& written)
{
    unsigned char* row = storedRow.writable();
    for (int k = 0; k < written.count; ++k) {
        const inPlaceCells::cell& cell = written.cells[k];
        std::memcpy(row + cell.at, cell.old, static_cast<size_t>(cell.length));
        cols_[cell.column].state |= crbDirty;
    }
}

// ---- keys of record changes ----

int DMcheckUniqueKeys(dmtrans& t, dmbuffer& b, bool changedOnly, bool entriesHoldNewKeys)
{
    DMbufferSyncEntries(b);
    unsigned char* key = nullptr;
    for (DMindexEntry* e = b.indexEntries; e; e = e->next) {
        dmindex& ix = *e->index;
        if (!ix.checksUniqueness() || !ix.usable())
            continue;
        // A rewrite that leaves the key as read keeps it: nothing to look for.
        if (changedOnly && DMbufferKeyUnchanged(b, *e))
            continue;
        if (changedOnly && !e->valid)
            DMbufferStoredKeys(b, e);
        if (entriesHoldNewKeys && e->valid) {
            key = e->key;
        } else {
            key = ix.key.work(1);
            ix.key.makeKey(&b, key);
        }
        if (changedOnly && e->valid && std::memcmp(key, e->key, ix.keyLength) == 0)
            continue;
        DMindexHit hit;
        int r = DMindexSeek(ix, t, key, ix.valueParts(), false, hit);
        // A rewrite may find its own record; a new record finds only others.
        if (r == 0 && ix.key.compare(hit.key, key, ix.valueParts()) == 0 &&
            !(changedOnly && b.hasCurrent() && hit.address == b.address))
            return DMerrDuplicate;
        if (r != 0 && r != 22)
            return r;
    }
    return 0;
}

int DMaddRecordKeys(dmtrans& t, dmbuffer& b, const dmblockaddr& address)
{
    for (DMindexEntry* e = b.indexEntries; e; e = e->next) {
        dmindex& ix = *e->index;
        if (!ix.maintained() || !e->valid)
            continue;
        if (int r = DMindexInsert(ix, t, e->key, address))
            return TRANSsetError(t, r, false);
    }
    return 0;
}

namespace {

bool ownTableIndex(const dmindex& ix)
{
    const dmdatafile& f = ix.fileClass.dataFile;
    return &ix.fileClass == f.classTable || &ix.fileClass == f.indexTable;
}

// The tables' indexes are read by every open: an entry the record's key did not find (its row's
// bytes were damaged, so the key made from them is not the one the entry holds) would outlive the
// row and lead a later open to the next row put in its place, and the file would open no more.
// The entry leading to the row is looked for and taken out by its own key; the tables are small.
int deleteEntryLeadingTo(dmindex& ix, dmtrans& t, const dmblockaddr& address)
{
    DMindexHit hit;
    int r = DMindexFirst(ix, t, false, hit);
    for (uint32_t n = 0; r == 0 && n < 1000000; ++n) {
        if (hit.address == address)
            return DMindexDelete(ix, t, hit.key, address);
        r = DMindexStep(ix, t, true, hit);
    }
    return DMerrNotFound;
}

}  // namespace

void DMindexRemoveRecordKeys(dmbuffer& b, dmtrans& t)
{
    DMbufferSyncEntries(b);
    // Every entry knows its key afterwards, so that a walk of any index steps on from it.
    for (DMindexEntry* e = b.indexEntries; e; e = e->next)
        if (!e->valid)
            DMbufferStoredKeys(b, e);
    fillStoredKeys(t, b);
    for (DMindexEntry* e = b.indexEntries; e; e = e->next) {
        dmindex& ix = *e->index;
        if (!ix.maintained() || !e->valid)
            continue;
        int r = DMindexDelete(ix, t, e->key, b.address);
        if (r == DMerrNotFound && ownTableIndex(ix))
            r = deleteEntryLeadingTo(ix, t, b.address);
        if (r == DMerrNotFound)
            DMindexMarkDamaged(ix, t);  // the index had lost the key: it wants a rebuild
        else if (r)
            TRANSsetError(t, r, false);
    }
}

int DMupdateRecord(dmtrans& t, dmbuffer& b, bool classPrepared)
{
    dmfileclass* c = b.fileClassObject();
    if (!c || !b.hasCurrent())
        return DMerrNotFound;
    if (!classPrepared && !DMprepareClass(*c, t, true))
        return t.pendingError ? t.pendingError : DMerrNotFound;
    if (t.locking && !(b.lockedAddress == b.address && b.lockOwner == static_cast<void*>(t.context)) &&
        !b.lockRecord(t, false, false))
        return 27;
    b.transaction = &t;
    DMbufferSyncEntries(b);
    // The keys none of whose columns changed stay where they are; only the others are made,
    // as read and as now.
    // (Held in place for the few indexes a file has: no allocation per record.)
    size_t entries = 0;
    for (DMindexEntry* e = b.indexEntries; e; e = e->next)
        ++entries;
    uint8_t few[32];
    std::vector<uint8_t> many(entries > sizeof few ? entries : 0);
    uint8_t* stays = entries > sizeof few ? many.data() : few;
    bool allStay = true;
    const bool asRead = b.hasCurrent() && rowAsRead(b);  // as DMbufferKeyUnchanged asks, once
    size_t n = 0;
    for (DMindexEntry* e = b.indexEntries; e; e = e->next, ++n) {
        stays[n] = !e->valid && asRead && keyColumnsClean(b, e->index->key) ? 1 : 0;
        allStay = allStay && stays[n];
    }
    {
        size_t k = 0;
        for (DMindexEntry* e = b.indexEntries; e; e = e->next, ++k)
            if (!stays[k] && !e->valid && e->index->maintained())
                DMbufferStoredKeys(b, e);
    }
    if (!b.keysPending)
        fillStoredKeys(t, b);
    // With every key staying (a change of columns in no index) no key is looked for or moved.
    if (int e = allStay ? 0 : DMcheckUniqueKeys(t, b, true))
        return e;
    // The keys that move: taken out under the old key, put in under the new one.
    std::vector<unsigned char> fresh;
    size_t k = 0;
    for (DMindexEntry* e = allStay ? nullptr : b.indexEntries; e; e = e->next, ++k) {
        dmindex& ix = *e->index;
        size_t at = fresh.size();
        fresh.resize(at + DMindexMaxKey + 1);
        if (!ix.maintained() || stays[k])
            continue;
        unsigned char* k = fresh.data() + at;
        ix.key.makeKey(&b, k);
        if (e->valid && std::memcmp(k, e->key, ix.keyLength) == 0)
            continue;
        if (e->valid) {
            int r = DMindexDelete(ix, t, e->key, b.address);
            if (r == DMerrNotFound)
                DMindexMarkDamaged(ix, t);
            else if (r)
                return TRANSsetError(t, r, false);
        }
        if (int r = DMindexInsert(ix, t, k, b.address))
            return TRANSsetError(t, r, false);
    }
    dmblockaddr address = b.address;
    // Changes that fit their entries go straight into the stored copy, which is then written.
    dmbuffer::inPlaceCells inPlace;
    const bool packedInPlace = b.packChangesInPlace(inPlace);
    if (int e = DMrewritePrepared(t, b, address)) {
        if (packedInPlace)
            b.undoInPlace(inPlace);
        return e;
    }
    size_t at = 0;
    k = 0;
    for (DMindexEntry* e = b.indexEntries; e; e = e->next, at += DMindexMaxKey + 1, ++k) {
        if (stays[k])
            continue;  // still made on demand, from the row as now written
        e->valid = e->index->maintained() ? 1 : 0;
        if (e->valid)
            std::memcpy(e->key, fresh.data() + at, e->index->keyLength);
    }
    // The row as written is the record as read from now on.
    const unsigned char* row = b.rowBytes();
    if (!packedInPlace)
        b.storedRow.assign(row, row + (row ? b.packedLength() : 0));
    b.keysPending = true;
    if (static_cast<uint32_t>(b.packedLength()) > c->longest) {
        c->longest = static_cast<uint32_t>(b.packedLength());
        c->descriptorChanged = 1;
    }
    b.loadedGeneration = c->dataFile.generation;
    b.markInStep();
    return 0;
}
