// Record buffers of file classes and record locks: see records.h.
//
// Locks work at two levels. Inside the process, the record buffers of one file class compare
// their locked addresses: a record that another buffer of the same execution context holds gives
// 1231 at once, one that another context holds is waited for. Between processes (shared files
// only) each record has a lock byte in its file class's lock block, (slot x 32 + block) mod 510,
// locked with a byte-range lock; records whose bytes collide lock each other out, which is
// accepted. In lock-table mode the keys go to the data file's lock table instead. Byte-range
// locks die with their process, so a crashed process never leaves a record locked.
#include <cstring>

#include "core/byteorder.h"
#include "core/errors.h"
#include "core/file.h"
#include "core/threadrec.h"
#include "datafile/blockcache.h"
#include "datafile/datafile.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/index.h"
#include "datafile/locktable.h"
#include "datafile/records.h"
#include "datafile/services.h"
#include "datafile/transaction.h"
#include "rows/services.h"

namespace {

constexpr int errSameContext = 1231;

void linkBuffer(dmfileclass& c, dmbuffer* b)
{
    b->classPrev = nullptr;
    b->classNext = c.buffers;
    if (c.buffers)
        c.buffers->classPrev = b;
    c.buffers = b;
}

void unlinkBuffer(dmbuffer* b)
{
    dmfileclass* c = b->fileClassObject();
    if (!c)
        return;
    if (b->classPrev)
        b->classPrev->classNext = b->classNext;
    else if (c->buffers == b)
        c->buffers = b->classNext;
    if (b->classNext)
        b->classNext->classPrev = b->classPrev;
    b->classNext = b->classPrev = nullptr;
}

// Allocates the file class's lock block on its first lock.
int ensureLockBlock(dmfileclass& c, dmtrans& t)
{
    if (c.lockBlock.isSet())
        return 0;
    // The lock block is a change of the file: outside a piece of work (a lock taken for an edit or
    // a delete) it is made and written in one of its own, from the header as it now is on the
    // disk, or the header would lose it and a later block would be taken twice.
    const bool own = !t.active;
    if (own)
        if (int e = TRANSbegin(t))
            return e;
    dmblockaddr a;
    unsigned char* p = nullptr;
    int e = 0;
    if (!DMallocBlock(c.dataFile, t, a, p)) {
        e = t.pendingError ? t.pendingError : DMerrFull;
    } else {
        BYTEputLongBE(static_cast<uint32_t>(c.number), p);
        p[510] = p[511] = 0xFA;
        DMsetBlockDirty(p);
        c.lockBlock = a;
        c.descriptorChanged = 1;
    }
    if (own) {
        const int ended = TRANSend(t, e == 0, true, false);
        if (!e)
            e = ended;
        if (e)
            c.lockBlock = dmblockaddr{};
    }
    return e;
}

}  // namespace

// ---- the file lock ----

uint32_t DMlockByteOf(const dmblockaddr& record) { return (uint32_t(record.index) * 32 + record.block) % 510; }

int DMlockRecord(dmfileclass& c, dmtrans& t, const dmblockaddr& record, bool keepTableLocked)
{
    dmdatafile& f = c.dataFile;
    if (c.uniqueLocks)
        return f.lockTable ? f.lockTable->lock(t, record, keepTableLocked) : DMerrLockTableDamaged;
    if (int e = ensureLockBlock(c, t))
        return e;
    uint32_t byte = DMlockByteOf(record);
    auto it = c.lockBytes.find(byte);
    if (it != c.lockBytes.end()) {
        it->second++;  // another buffer of this process holds the byte already
        return 0;
    }
    const dmblockaddr& lb = c.lockBlock;
    if (lb.segment < 1 || lb.segment > DMmaxSegments || !f.segments[lb.segment].isOpen())
        return DMerrLockTableDamaged;
    if (!f.segments[lb.segment].lock(lb.block * DMblockSize + byte, 1))
        return DMerrRecordInUse;
    c.lockBytes[byte] = 1;
    return 0;
}

void DMunlockRecord(dmfileclass& c, dmtrans& t, const dmblockaddr& record, bool keepTableLocked)
{
    dmdatafile& f = c.dataFile;
    if (c.uniqueLocks) {
        if (f.lockTable)
            f.lockTable->unlock(t, record, keepTableLocked);
        return;
    }
    auto it = c.lockBytes.find(DMlockByteOf(record));
    if (it == c.lockBytes.end() || --it->second > 0)
        return;
    c.lockBytes.erase(it);
    const dmblockaddr& lb = c.lockBlock;
    if (lb.segment >= 1 && lb.segment <= DMmaxSegments && f.segments[lb.segment].isOpen())
        f.segments[lb.segment].unlock(lb.block * DMblockSize + DMlockByteOf(record), 1);
}

// ---- the record buffer of a file class ----

dmbuffer::dmbuffer(dmfileclass& c, recdef* definition, bool owns, bool copy, int& error)
    : crb(definition, owns, copy, error)
{
    setFileClass(&c);
    setLocalisation(&c.dataFile.localisation);
    linkBuffer(c, this);
    loadedGeneration = c.dataFile.generation;
    setLoaded(false);
}

dmbuffer::~dmbuffer()
{
    DMdropPending(*this);
    unlockRecord(nullptr);
    unlinkBuffer(this);
    setFileClass(nullptr);
    DMbufferDropEntries(*this);
}

void DMstoredBytes::assignSlowly(const unsigned char* from, int32_t n)
{
    if (n > 0 && from == data() && n <= bytes_.length()) {
        bytes_.setLength(n);  // these bytes already
        return;
    }
    if (holds(from)) {
        // A part of the bytes held: moved down, within the block as it stands.
        std::memmove(bytes_.data(), from, static_cast<size_t>(n));
        bytes_.setLength(n);
        return;
    }
    if (bytes_.size() < n && !bytes_.setSize(n + 100)) {
        ERRreport("DMCRB", __LINE__, true, ERRnoMemory);
        bytes_.setLength(0);
        return;
    }
    if (n > 0)
        std::memcpy(bytes_.data(), from, static_cast<size_t>(n));
    bytes_.setLength(n);
}

void dmbuffer::takeRecord(const dmblockaddr& at, const unsigned char* bytes, int32_t length, int32_t end)
{
    static const unsigned char empty[2] = {0x00, 0xE0};
    // A row a query handed out for the buffer is overtaken by the record it takes now.
    if (pendingRow.query)
        DMdropPending(*this);
    if (!bytes || length < 2) {
        bytes = empty;
        length = end = 2;
    }
    // A fixed layout keeps what follows the end tag, as trimming leaves it.
    const bool cut = end > 0 && end <= length && !hasFixedLayout();
    const int32_t n = cut ? end : length;
    // The bytes are copied once, into the stored copy; the row borrows them until it changes.
    storedRow.assign(bytes, bytes + n);
    setRowSource(&storedRow.block(), 0, static_cast<int32_t>(storedRow.size()), false);
    changed_ = 0;
    if (!cut) {
        trimToEnd();
        storedRow.setLength(packedLength());
    }
    // Setting the bytes left the buffer loaded, in step and every column to be taken from the
    // row; a row whose header leaves no room for its columns becomes the empty row, in the own
    // row and in the stored copy.
    const unsigned char* taken = rowBytes();
    const int32_t takenLength = packedLength();
    if (!taken || takenLength <= 0 || taken[0] + 1 >= takenLength) {
        ensureOwnRow();
        setLoaded(true);
        storedRow.assign(rowBytes(), rowBytes() + packedLength());
    }
    hasRecord_ = 1;
    address = at;
    // The sequence number is the row's first hidden column (bytes 1 to 4) when its header holds it.
    sequence = DMrowSequence(rowBytes(), packedLength());
    dmfileclass* c = fileClassObject();
    if (c)
        loadedGeneration = c->dataFile.generation;
    if (!c || entriesVersion != c->indexVersion)
        DMbufferSyncEntries(*this);
    // The keys wait until they are asked for; the row as read stays beside them.
    for (DMindexEntry* e = indexEntries; e; e = e->next)
        e->valid = 0;
    keysPending = true;
}

void dmbuffer::forgetRecord(dmtrans* t)
{
    if (pendingRow.query)
        DMdropPending(*this);
    unlockRecord(t);
    address = dmblockaddr{};
    sequence = 0;
    setLoaded(false);
    keysPending = false;
    for (DMindexEntry* e = indexEntries; e; e = e->next) {
        e->valid = 0;
        e->gone = 0;
    }
}

uint32_t DMrowSequence(const unsigned char* row, int32_t length)
{
    return row && length >= 5 && row[0] >= 4 ? BYTEgetLongBE(row + 1) : 0;
}

bool dmbuffer::stillThere(dmtrans& t)
{
    dmfileclass* c = fileClassObject();
    if (!c)
        return false;
    // As a refresh reads: through the transaction only while it is active.
    dmtrans own(&c->dataFile.engine, c->dataFile.dataManager, nullptr, nullptr);
    dmtrans& reader = t.active ? t : own;
    dmblockaddr at = address;
    handle h;
    return DMrecordOp(*c, DMopRead, reader, nullptr, 0, at, DMkindRecord, true, &h) == 0 &&
           DMrowSequence(h.data(), h.length()) == sequence;
}

int dmbuffer::tryLock(dmtrans& t, void* owner, bool recheck)
{
    if (lockedAddress.isSet() && lockOwner != owner)
        return DMerrRecordInUse;
    dmfileclass* c = fileClassObject();
    for (dmbuffer* o = c->buffers; o; o = o->classNext)
        if (o != this && o->lockedAddress.isSet() && o->lockedAddress == address)
            return o->lockOwner == owner ? errSameContext : DMerrRecordInUse;
    dmdatafile& f = c->dataFile;
    if (f.shared) {
        if (int e = DMlockRecord(*c, t, address, false))
            return e;
        if (recheck)
            DMcheckChangeCounter(f);
        // Another program may have deleted the record since it was read here (and its place may
        // hold another record by now): a record that is no longer there is not locked, so that
        // nothing is written over its place.
        if (recheck && hasCurrent() && loadedGeneration != f.generation && !stillThere(t)) {
            DMunlockRecord(*c, t, address, false);
            forgetRecord(&t);
            return DMerrNotFound;
        }
    }
    bool keep = inSync_ && loadedGeneration == f.generation && !changed_;
    inSync_ = keep ? 1 : 0;
    changed_ = 0;
    lockOwner = owner;
    lockedAddress = address;
    return 0;
}

bool dmbuffer::lockRecord(dmtrans& t, bool wait, bool recheck)
{
    if (!fileClassObject() || !address.isSet()) {
        unlockRecord(&t);
        return true;
    }
    void* owner = t.context;
    if (lockedAddress.isSet() && lockedAddress == address && lockOwner == owner)
        return t.pendingError == 0;
    if (lockedAddress.isSet() && lockOwner == owner)
        unlockRecord(&t);
    bool cursor = false;
    for (;;) {
        int e = tryLock(t, owner, recheck);
        if (e == 0)
            break;
        if (e != DMerrRecordInUse || !wait) {
            if (cursor)
                DMcursor(false);
            TRANSsetError(t, e, false);
            return false;
        }
        if (!cursor) {
            cursor = true;
            DMcursor(true);
        }
        if (!SYSwaitBreakable()) {
            DMcursor(false);
            TRANSsetError(t, DMerrRecordInUse, false);
            return false;
        }
    }
    if (cursor)
        DMcursor(false);
    forgetLargePosition();
    return t.pendingError == 0;
}

void dmbuffer::unlockRecord(dmtrans* t)
{
    if (!lockedAddress.isSet())
        return;
    dmfileclass* c = fileClassObject();
    if (c && c->dataFile.shared) {
        dmtrans own(&c->dataFile.engine, c->dataFile.dataManager, nullptr, nullptr);
        DMunlockRecord(*c, t ? *t : own, lockedAddress, false);
    }
    lockedAddress = dmblockaddr{};
    lockOwner = nullptr;
    forgetLargePosition();
}

// ---- services for the rows layer ----

namespace {

dmbuffer* bufferOf(crb& b) { return dynamic_cast<dmbuffer*>(&b); }

}  // namespace

bool DMrowStoreExternal(crb& b, const unsigned char* bytes, int32_t length, unsigned char addr[4])
{
    dmbuffer* d = bufferOf(b);
    if (!d || !d->transaction || !d->fileClassObject())
        return false;
    dmfileclass& c = *d->fileClassObject();
    dmblockaddr a = DMdecodeAddress(c.dataFile.mode1, addr);
    int e = a.isSet()
                ? DMvalueOp(c, DMopUpdate, *d->transaction, a, bytes, length, nullptr, 0, nullptr, true, nullptr)
                : DMvalueOp(c, DMopInsert, *d->transaction, a, bytes, length, nullptr, 0, nullptr, false, nullptr);
    if (e)
        return false;
    DMencodeAddress(c.dataFile.mode1, a, addr);
    return true;
}

int DMrowReadExternal(crb& b, const unsigned char addr[4], int32_t maximum, handle& out, bool& incomplete)
{
    incomplete = false;
    dmbuffer* d = bufferOf(b);
    if (!d || !d->fileClassObject())
        return DMerrNotFound;
    dmfileclass& c = *d->fileClassObject();
    dmtrans own(&c.dataFile.engine, c.dataFile.dataManager, nullptr, nullptr);
    dmtrans& t = d->transaction ? *d->transaction : own;
    dmblockaddr a = DMdecodeAddress(c.dataFile.mode1, addr);
    out.setLength(0);
    return DMvalueOp(c, DMopRead, t, a, nullptr, maximum, &out, 0, nullptr, false, &incomplete);
}

void DMrowDeleteExternal(crb& b, const unsigned char addr[4])
{
    dmbuffer* d = bufferOf(b);
    if (!d || !d->transaction || !d->fileClassObject())
        return;
    dmfileclass& c = *d->fileClassObject();
    dmblockaddr a = DMdecodeAddress(c.dataFile.mode1, addr);
    if (a.isSet())
        DMvalueOp(c, DMopDelete, *d->transaction, a, nullptr, 0, nullptr, 0, nullptr, false, nullptr);
}

// A buffer whose data file moved on since it was read reads its record again; a record that is
// no longer at its place (or another record in its place) leaves the buffer without a record.
void DMrowRefresh(crb& b)
{
    dmbuffer* d = bufferOf(b);
    if (!d || !d->fileClassObject())
        return;
    dmfileclass& c = *d->fileClassObject();
    if (!d->address.isSet() || d->loadedGeneration == c.dataFile.generation) {
        d->markInStep();
        return;
    }
    dmtrans own(&c.dataFile.engine, c.dataFile.dataManager, nullptr, nullptr);
    dmtrans& t = d->transaction && d->transaction->active ? *d->transaction : own;
    dmblockaddr a = d->address;
    handle h;
    if (DMrecordOp(c, DMopRead, t, nullptr, 0, a, DMkindRecord, true, &h) == 0 &&
        DMrowSequence(h.data(), h.length()) == d->sequence)
        d->takeRecord(a, h.data(), h.length());
    else
        d->forgetRecord(&t);
}

void DMrowLeave(crb& b)
{
    if (dmbuffer* d = bufferOf(b))
        unlinkBuffer(d);
}
