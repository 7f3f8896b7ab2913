// The header block, block allocation, the update lock and the change counter of a data file:
// see datafile.h.
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "core/byteorder.h"
#include "core/ticks.h"
#include "datafile/blockcache.h"
#include "datafile/datafile.h"
#include "datafile/errnums.h"
#include "datafile/filemanager.h"
#include "datafile/io.h"
#include "datafile/journal.h"
#include "datafile/keptlock.h"
#include "datafile/services.h"
#include "datafile/transaction.h"

namespace {

constexpr int growthBlocks = 40;
// Tries a millisecond apart at an update lock another process holds, before the long waits: a
// lock it only keeps comes free within them.
constexpr int quickTries = 25;

int lockWaitSeconds = 0;

int entryOffset(int segment) { return 80 + 16 * (segment - 1); }

// Reads the header fields from the header block; false when they cannot be a header.
bool decodeHeader(dmdatafile& f, const unsigned char* h)
{
    DMsegmentInfo seg[16];
    int count = 0;
    for (int i = 1; i <= DMmaxSegments; ++i) {
        const unsigned char* e = h + entryOffset(i);
        uint32_t size = BYTEgetLongBE(e);
        if (size == 0)
            break;
        uint32_t highWater = BYTEgetLongBE(e + 4);
        if (size > DMmaxSegmentBlocks || highWater > size)
            return false;
        seg[i].size = size;
        seg[i].highWater = highWater;
        seg[i].freeHead = DMdecodeAddress(h[1] != 0, e + 8);
        count = i;
    }
    if (count == 0 || seg[1].highWater == 0)
        return false;
    f.mode1 = h[1] != 0;
    f.generalFree = DMdecodeAddress(f.mode1, h + 36);
    f.carried = DMdecodeAddress(f.mode1, h + 8);
    f.sortOrder = DMdecodeAddress(f.mode1, h + 12);
    f.classRow = DMdecodeAddress(f.mode1, h + 16);
    f.indexRow = DMdecodeAddress(f.mode1, h + 20);
    f.indexRoot = DMdecodeAddress(f.mode1, h + 24);
    f.lockChain = DMdecodeAddress(f.mode1, h + 28);
    f.freeCount = BYTEgetLongBE(h + 32);
    f.damaged = h[44];
    f.segmentCount = count;
    for (int i = 0; i <= DMmaxSegments; ++i) {
        f.seg[i] = i <= count ? seg[i] : DMsegmentInfo{};
        f.committedSize[i] = f.seg[i].size;
    }
    return true;
}

// Takes the head block of a free chain; false when the chain had to be dropped.
bool takeFromChain(dmdatafile& f, dmtrans& t, dmblockaddr& head, dmblockaddr& out)
{
    dmblockaddr a = head.blockOnly();
    unsigned char* p = nullptr;
    int saved = t.pendingError;
    bool readable = DMvalidBlock(f, a.segment, a.block) && DMgetBlock(f.engine, t, f, a.segment, a.block, p, false);
    if (readable && p[510] == 0) {
        head = DMdecodeAddress(f.mode1, p + 506);
        if (f.freeCount > 0)
            f.freeCount--;
        f.headerChanged = true;
        out = a;
        return true;
    }
    // The chain leads to a block in use (or nowhere): drop it; the blocks on it are lost.
    t.pendingError = saved;
    head = dmblockaddr{};
    f.headerChanged = true;
    DMmarkDamaged(f, &t);
    return false;
}

// Grows segment 1 at its end; the number of blocks added, 0 when none could be.
uint32_t growSegment1(dmdatafile& f, dmtrans& t)
{
    uint32_t size = f.seg[1].size;
    uint32_t n = DMmaxSegmentBlocks - size < growthBlocks ? DMmaxSegmentBlocks - size : growthBlocks;
    if (n == 0)
        return 0;
    unsigned char* buffer = nullptr;
    for (uint32_t tryBlocks : {n, n > 10 ? 10u : 1u, 1u}) {
        buffer = new (std::nothrow) unsigned char[tryBlocks * DMblockSize]();
        if (buffer) {
            n = tryBlocks;
            break;
        }
    }
    if (!buffer) {
        TRANSsetError(t, ERRnoMemory, false);
        return 0;
    }
    while (n > 0 && DMioWrite(f.segments[1], buffer, static_cast<int32_t>(size * DMblockSize),
                              static_cast<int32_t>(n * DMblockSize), 1) != 0)
        --n;
    delete[] buffer;
    // Left to the system as the commits are while flushing is off.
    if (n > 0 && f.shared && DMflushWanted())
        DMioSync(f.segments[1], 1);
    return n;
}

}  // namespace

void DMsetLockWait(int seconds) { lockWaitSeconds = seconds < 0 ? 0 : (seconds > 60 ? 60 : seconds); }

int DMlockWait() { return lockWaitSeconds; }

bool DMvalidBlock(const dmdatafile& f, int segment, uint32_t block)
{
    return segment >= 1 && segment <= f.segmentCount && block < f.seg[segment].size && f.segments[segment].isOpen();
}

uint64_t DMentryLimit(const dmdatafile& f)
{
    uint64_t blocks = 1;
    for (int s = 1; s <= f.segmentCount; ++s)
        blocks += f.seg[s].size;
    return blocks * (504 / 5);
}

namespace {

// A file nobody else opens changes only through this process, whose fields follow each of its
// changes: a transaction that begins with nothing pending takes them as they stand. So does a
// shared file whose update lock this process kept since its last transaction (keptLock).
bool headerCurrent(const dmdatafile& f, bool keptLock = false)
{
    if ((f.shared && !keptLock) || !f.headerKnown || f.headerChanged || f.sizesChanged || f.grownFrom || f.grownTo ||
        f.segments[1].remoteConnection())
        return false;
    for (int i = 1; i <= f.segmentCount; ++i)
        if (!f.segments[i].isOpen())
            return false;
    return true;
}

}  // namespace

bool DMreadHeader(dmdatafile& f, dmtrans& t, bool force, bool wait)
{
    if (!force && !f.headerStale && (!t.active || f.headerReadFor == &t))
        return true;
    if (!force && !f.headerStale && headerCurrent(f))
        return DMtakeUpdateLock(f, t, wait) && ((f.headerReadFor = &t), true);
    // Nobody else committed while the lock was kept; when the keeper gave it back meanwhile, the
    // lock is taken afresh and the header read as below.
    if (!force && !f.headerStale && t.active && f.shared && f.updateOwner != &t && DMlockIsKept(f) &&
        headerCurrent(f, true)) {
        if (!DMtakeUpdateLock(f, t, wait))
            return false;
        if (f.lockResumed) {
            f.headerReadFor = &t;
            return true;
        }
    }
    if (t.active && !DMtakeUpdateLock(f, t, wait))
        return false;
    unsigned char* h = nullptr;
    if (!DMgetBlock(f.engine, t, f, 1, 0, h, false))
        return false;
    if (!decodeHeader(f, h)) {
        TRANSsetError(t, DMerrDamaged, true);
        return false;
    }
    for (int i = f.segmentCount + 1; i <= DMmaxSegments; ++i)
        if (f.segments[i].isOpen()) {
            DMcacheDropFile(f.engine, &f.segments[i]);
            f.segments[i].close();
        }
    for (int i = 2; i <= f.segmentCount; ++i)
        if (!f.segments[i].isOpen()) {
            if (!f.openSegments()) {
                TRANSsetError(t, DMerrSegmentMissing, true);
                return false;
            }
            break;
        }
    if (t.active) {
        DMsetBlockHeader(h, &f);
        f.headerReadFor = &t;
    }
    f.headerKnown = t.active;
    f.headerStale = false;
    f.headerChanged = f.sizesChanged = false;
    f.grownFrom = f.grownTo = 0;
    return true;
}

bool DMwriteHeader(dmdatafile& f, unsigned char* h)
{
    if (f.headerChanged || f.sizesChanged) {
        DMencodeAddress(f.mode1, f.generalFree, h + 36);
        BYTEputLongBE(f.freeCount, h + 32);
        h[44] = f.damaged;
        for (int i = 1; i <= f.segmentCount; ++i) {
            unsigned char* e = h + entryOffset(i);
            BYTEputLongBE(f.seg[i].highWater, e + 4);
            DMencodeAddress(f.mode1, f.seg[i].freeHead, e + 8);
        }
        if (f.sizesChanged) {
            for (int i = 1; i <= f.segmentCount; ++i)
                BYTEputLongBE(f.seg[i].size, h + entryOffset(i));
            for (int i = f.segmentCount + 1; i <= DMmaxSegments; ++i)
                std::memset(h + entryOffset(i), 0, 16);
            DMencodeAddress(f.mode1, f.carried, h + 8);
            DMencodeAddress(f.mode1, f.classRow, h + 16);
            DMencodeAddress(f.mode1, f.indexRow, h + 20);
            DMencodeAddress(f.mode1, f.indexRoot, h + 24);
        }
    }
    if (f.shared)
        BYTEputLongBE(f.lastCounter, h + 502);
    f.headerChanged = f.sizesChanged = false;
    return true;
}

void DMtouchHeader(dmdatafile& f, dmtrans& t)
{
    unsigned char* h = nullptr;
    if (!DMgetBlock(f.engine, t, f, 1, 0, h, false))
        return;
    h[510] = h[511] = 0xFF;
    DMsetBlockDirty(h);
    if (t.active)
        DMsetBlockHeader(h, &f);
}

int DMflagLibrary(dmdatafile& f)
{
    if (f.readOnly)
        return DMerrReadOnly;
    constexpr uint8_t flaggedLibrary = 3;
    dmtrans t(&f.engine, f.dataManager, nullptr, nullptr);
    TRANSbegin(t);
    unsigned char* h = nullptr;
    if (DMreadHeader(f, t, false, true) && DMgetBlock(f.engine, t, f, 1, 0, h, false)) {
        h[2] = flaggedLibrary;
        DMsetBlockDirty(h);
        DMsetBlockHeader(h, &f);
    }
    return TRANSend(t, true, false, true);
}

bool DMallocBlock(dmdatafile& f, dmtrans& t, dmblockaddr& address, unsigned char*& block)
{
    address = dmblockaddr{};
    block = nullptr;
    if (f.readOnly) {
        TRANSsetError(t, DMerrReadOnly, false);
        return false;
    }
    if (!DMreadHeader(f, t, false, true))
        return false;
    bool found = false;
    if (f.generalFree.isSet())
        found = takeFromChain(f, t, f.generalFree, address);
    for (int s = 1; !found && s <= f.segmentCount; ++s)
        if (f.seg[s].freeHead.isSet())
            found = takeFromChain(f, t, f.seg[s].freeHead, address);
    for (int s = 1; !found && s <= f.segmentCount; ++s) {
        while (!found && f.seg[s].highWater < f.seg[s].size) {
            uint32_t b = f.seg[s].highWater++;
            if (f.freeCount > 0)
                f.freeCount--;
            f.headerChanged = true;
            unsigned char* p = nullptr;
            bool zero = s == 1 && b >= f.grownFrom && b < f.grownTo;
            if (!(zero ? DMzeroBlock(f.engine, t, f, s, b, p) : DMgetBlock(f.engine, t, f, s, b, p, false)))
                return false;
            if (p[510] == 0) {
                address = dmblockaddr{static_cast<uint16_t>(s), 0, b};
                found = true;
            } else {
                DMmarkDamaged(f, &t);
            }
        }
    }
    if (!found) {
        uint32_t old = f.seg[1].size;
        uint32_t n = growSegment1(f, t);
        if (n == 0) {
            if (t.pendingError != ERRnoMemory)
                TRANSsetError(t, DMerrFull, false);
            return false;
        }
        f.seg[1].highWater = old + 1;
        f.seg[1].size = old + n;
        f.grownFrom = old;
        f.grownTo = old + n;
        f.freeCount += n - 1;
        f.headerChanged = f.sizesChanged = true;
        address = dmblockaddr{1, 0, old};
    }
    DMtouchHeader(f, t);
    bool zero = address.segment == 1 && address.block >= f.grownFrom && address.block < f.grownTo;
    if (!(zero ? DMzeroBlock(f.engine, t, f, 1, address.block, block)
               : DMgetBlock(f.engine, t, f, address.segment, address.block, block, false)))
        return false;
    std::memset(block, 0, DMblockSize);
    DMsetBlockDirty(block);
    return true;
}

void DMfreeBlock(dmdatafile& f, dmtrans& t, int segment, uint32_t block)
{
    int saved = t.pendingError;
    if (f.readOnly) {
        TRANSsetError(t, DMerrReadOnly, false);
        return;
    }
    if (!DMreadHeader(f, t, false, true))
        return;
    if (segment < 1 || segment > f.segmentCount || block >= f.seg[segment].highWater || (segment == 1 && block == 0))
        return;
    unsigned char* p = nullptr;
    if (!DMgetBlock(f.engine, t, f, segment, block, p, false)) {
        t.pendingError = saved;
        return;
    }
    if (p[510] == 0)
        return;
    std::memset(p, 0, DMblockSize);
    DMsetBlockDirty(p);
    DMsegmentInfo& s = f.seg[segment];
    if (block + 1 == s.highWater) {
        s.highWater--;
    } else {
        DMencodeAddress(f.mode1, s.freeHead, p + 506);
        s.freeHead = dmblockaddr{static_cast<uint16_t>(segment), 0, block};
    }
    f.freeCount++;
    f.headerChanged = true;
    DMtouchHeader(f, t);
}

void DMmarkDamaged(dmdatafile& f, dmtrans* t)
{
    if (f.damageMarked || f.readOnly)
        return;
    f.damageMarked = true;
    if (t && t->active) {
        f.damaged = 1;
        f.headerChanged = true;
        DMtouchHeader(f, *t);
        return;
    }
    dmtrans own(&f.engine, f.dataManager, nullptr, nullptr);
    TRANSbegin(own);
    if (DMreadHeader(f, own, false, true)) {
        f.damaged = 1;
        f.headerChanged = true;
    }
    TRANSend(own, true, false, false);
}

bool DMlockByte(dmdatafile& f, const dmblockaddr& a)
{
    if (a.segment < 1 || a.segment > DMmaxSegments || !f.segments[a.segment].isOpen())
        return false;
    return f.segments[a.segment].lock(a.block * DMblockSize + a.index, 1);
}

void DMunlockByte(dmdatafile& f, const dmblockaddr& a)
{
    if (a.segment < 1 || a.segment > DMmaxSegments || !f.segments[a.segment].isOpen())
        return;
    f.segments[a.segment].unlock(a.block * DMblockSize + a.index, 1);
}

namespace {

// The change counter as the file holds it.
bool readCounter(dmdatafile& f, uint32_t& counter)
{
    unsigned char b[4];
    if (DMioRead(f.segments[1], b, 502, 4, 1) != 0)
        return false;
    counter = BYTEgetLongBE(b);
    return true;
}

// Another process committed when the counter moved: what this one cached is read again. Not
// while this process holds the update lock or has the file alone (nobody else can commit then).
void counterSeen(dmdatafile& f, uint32_t counter)
{
    if (f.updateOwner || f.exclusiveCount > 0)
        return;
    if (counter != f.lastCounter) {
        f.lastCounter = counter;
        f.generation++;
    }
}

}  // namespace

bool DMtakeUpdateLock(dmdatafile& f, dmtrans& t, bool wait)
{
    if (f.updateOwner == &t)
        return true;
    if (f.updateOwner) {
        TRANSsetError(t, DMerrRecordInUse, false);
        return false;
    }
    // Kept since this process's last transaction: nobody else committed since.
    const bool kept = f.shared && DMresumeKeptLock(f);
    f.lockResumed = kept;
    if (f.shared && !kept) {
        uint32_t start = TIMEticks();
        bool cursor = false;
        bool granted = true;
        bool marked = false;
        int quick = 0;
        while (!f.segments[1].lock(0, 1)) {
            // A lock another process only keeps is given back within milliseconds of the mark.
            if (!marked)
                marked = DMmarkWaiting(f, true);
            if (quick < quickTries) {
                ++quick;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if (!wait && DMlockWait() == 0) {
                granted = false;
                break;
            }
            if (!cursor && TIMEsince(start) >= 30) {
                cursor = true;
                DMcursor(true);
            }
            if (!FILEwaitForRetry()) {
                granted = false;
                break;
            }
        }
        if (marked)
            DMmarkWaiting(f, false);
        if (cursor)
            DMcursor(false);
        if (!granted) {
            TRANSsetError(t, DMerrRecordInUse, false);
            return false;
        }
        f.heldSince = 0;
        if (f.journal)
            f.journal->lockTakenAfresh();
    }
    // A commit that a dead process (or a failed write) left in the journal is finished first.
    // A process writes the change counter before anything else of a commit in place (it is
    // among the commit's first bytes, see DMjournal::commit), so another's commit can have been
    // left half written only when the counter moved since this process last knew the journal.
    uint32_t counter = 0;
    bool counterRead = f.shared && !kept && readCounter(f, counter);
    bool look = f.recoveryPending || !f.journalChecked || (f.shared && !kept && (!counterRead || counter != f.journalCounter));
    if (f.journal && look) {
        f.journalChecked = true;
        f.lockResumed = false;  // what a recovery finished is read again
        if (int e = f.journal->recover()) {
            if (f.shared)
                f.segments[1].unlock(0, 1);
            TRANSsetError(t, e, true);
            return false;
        }
        // A commit finished here moved the counter again.
        if (f.shared)
            counterRead = readCounter(f, counter);
        if (counterRead)
            f.journalCounter = counter;
    }
    if (counterRead)
        counterSeen(f, counter);
    f.updateOwner = &t;
    return true;
}

void DMreleaseUpdateLock(dmdatafile& f, dmtrans& t, bool flush)
{
    if (f.updateOwner != &t)
        return;
    if (flush && f.journal)
        f.journal->applyBatch();
    if (flush)
        for (int s = 1; s <= DMmaxSegments; ++s)
            if (f.segments[s].isOpen())
                DMioSync(f.segments[s], s);
    if (f.shared && !DMkeepUpdateLock(f)) {
        // Another process finds the file as committed: the batched commits are written first.
        if (f.journal)
            f.journal->applyBatch();
        f.segments[1].unlock(0, 1);
    }
    f.updateOwner = nullptr;
    f.headerReadFor = nullptr;
    f.grownFrom = f.grownTo = 0;
}

int DMwriteThrough(dmdatafile& f)
{
    if (f.readOnly)
        return 0;
    if (f.journal)
        if (int e = f.journal->applyBatch())
            return e;
    for (int s = 1; s <= f.segmentCount && s <= DMmaxSegments; ++s)
        if (f.segments[s].isOpen())
            if (int e = DMioSync(f.segments[s], s))
                return e;
    // Then the journal that commits left to the system: until it is on the disk emptied, a power
    // failure could bring back a commit the segments hold already.
    return f.journal ? f.journal->sync() : 0;
}

void DMcheckChangeCounter(dmdatafile& f)
{
    // Nobody else commits while this process holds the update lock (kept or not) or has the file
    // alone.
    uint32_t counter = 0;
    if (f.shared && !f.updateOwner && f.exclusiveCount == 0 && !DMlockIsKept(f) && readCounter(f, counter))
        counterSeen(f, counter);
}

void DMbumpChangeCounter(dmdatafile& f)
{
    f.lastCounter++;
    unsigned char b[4];
    BYTEputLongBE(f.lastCounter, b);
    DMioWrite(f.segments[1], b, 502, 4, 1);
}

int DMfileStatistics(dmdatafile& f, dmtrans& t, DMfileStats& out)
{
    out = DMfileStats{};
    if (!DMreadHeader(f, t, false, true))
        return t.pendingError;
    for (int s = 1; s <= f.segmentCount; ++s)
        out.totalBlocks += f.seg[s].size;
    out.freeBlocks = f.freeCount;
    out.reservedBlocks = 2;
    int saved = t.pendingError;  // a chain that cannot be followed ends the count, nothing more
    for (dmblockaddr start : {f.carried, f.lockChain}) {
        dmblockaddr a = start;
        for (uint32_t steps = 0; a.isSet() && steps < out.totalBlocks; ++steps) {
            unsigned char* p = nullptr;
            if (!DMvalidBlock(f, a.segment, a.block) || !DMgetBlock(f.engine, t, f, a.segment, a.block, p, false))
                break;
            out.reservedBlocks++;
            a = DMdecodeAddress(f.mode1, p + 506);
        }
    }
    t.pendingError = saved;
    return 0;
}
