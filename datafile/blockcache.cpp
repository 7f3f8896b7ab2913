// The block cache: see blockcache.h.
#include "datafile/blockcache.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "datafile/datafile.h"
#include "datafile/errnums.h"
#include "datafile/filemanager.h"
#include "datafile/io.h"
#include "datafile/journal.h"
#include "datafile/transaction.h"

namespace {

constexpr int errNoSlot = 1003;
constexpr int errHeldElsewhere = 1224;

DMblockSlot*& bucket(DMfileManager& m, uint32_t block) { return m.hash[block & 63]; }

// ---- the second tier ----

struct tierEntry {
    const qfile* file = nullptr;  // none: the entry is empty
    uint32_t block = 0;
    uint32_t generation = 0;
    // The mark of the checks its bytes passed in their slot (see DMmarkChecked).
    uint32_t checkedBy = 0;
    uint64_t checkedShape = 0;
    uint64_t wholeRows = 0;  // the records of its bytes found whole (DMmarkRowWhole)
    uint64_t version = 0;    // names the bytes: a new number whenever they are written
    unsigned char data[DMblockSize];
};

constexpr int tierChunk = 2048;  // entries made at a time, as the tier fills
constexpr size_t tierLine = 64;  // the bytes the processor brings from memory at a time
constexpr int readAheadSlots = 3;  // blocks read ahead into slots, after the one asked for
constexpr int readAheadTier = 124;  // blocks read on from there into the tier alone

uint64_t tierVersions = 0;

}  // namespace

// Direct-mapped: a block has one place, and a block that comes to an occupied place replaces what
// was there. The places are made a chunk at a time when first used.
struct DMcacheTier {
    std::unique_ptr<tierEntry[]> chunks[DMcacheTierBlocks / tierChunk];
    // The block last taken into a slot: a take of the one after it is a walk.
    const qfile* lastFile = nullptr;
    uint32_t lastBlock = 0;
    // The block after the last run read ahead: a read that asks for it is a walk going on.
    const qfile* aheadFile = nullptr;
    uint32_t aheadEnd = 0;
};

namespace {

// A file's blocks lie side by side from a place of its own, so that a walk through neighbouring
// blocks reads neighbouring memory, and blocks of one file never meet until it passes the size of
// the tier.
uint32_t tierIndex(const qfile* file, uint32_t block)
{
    auto key = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(file) >> 4);
    uint32_t start = key * 0x9E3779B1u;
    return ((start ^ (start >> 15)) + block) & (DMcacheTierBlocks - 1);
}

[[gnu::noinline]] tierEntry* tierMakeChunk(std::unique_ptr<tierEntry[]>& chunk)
{
    chunk.reset(new (std::nothrow) tierEntry[tierChunk]);
    return chunk.get();
}

// The place of a block, or null when its chunk was never used (make: it is made).
inline tierEntry* tierSpot(DMcacheTier& tier, const qfile* file, uint32_t block, bool make)
{
    uint32_t i = tierIndex(file, block);
    auto& chunk = tier.chunks[i / tierChunk];
    if (!chunk && (!make || !tierMakeChunk(chunk)))
        return nullptr;
    return &chunk[i % tierChunk];
}

template <class Visit>
void tierEach(DMcacheTier& tier, Visit visit)
{
    for (auto& chunk : tier.chunks)
        if (chunk)
            for (int i = 0; i < tierChunk; ++i)
                visit(chunk[i]);
}

// Whether the tier holds a block at the file's generation.
bool tierHolds(DMfileManager& m, const qfile* file, uint32_t block, uint32_t generation)
{
    tierEntry* e = m.tier ? tierSpot(*m.tier, file, block, false) : nullptr;
    return e && e->file == file && e->block == block && e->generation == generation;
}

// Keeps a copy of a slot that leaves: only whole, unchanged blocks read without an error.
void tierKeep(DMfileManager& m, const DMblockSlot* s)
{
    if (!m.tier || !s->inUse || s->dirty || s->partial || s->error || !s->file || !s->dataFile)
        return;
    // Bytes taken from the tier and unchanged, with no mark found since, leave its copy as it is:
    // its place is not even looked at (for a walk, that place has long left the processor's
    // caches). Should another block have taken the place meanwhile, this copy is only lost.
    const bool unchanged = s->tierVersion && s->tierFills == s->fills && !s->uncommitted;
    if (unchanged && s->generation == s->dataFile->generation &&
        (!s->checkedBy || s->checkedFills != s->fills || s->checkedShape != DMcacheShape() ||
         (s->checkedBy == s->tierCheckedBy && s->checkedShape == s->tierCheckedShape)) &&
        ((s->wholeFills == s->fills ? s->wholeRows : 0) & ~s->tierWholeRows) == 0)
        return;
    tierEntry* e = tierSpot(*m.tier, s->file, s->block, !s->uncommitted);
    if (!e)
        return;
    // The bytes go with what their checks found, while they are the bytes checked.
    const bool marked = s->checkedBy && s->checkedFills == s->fills && s->checkedShape == DMcacheShape();
    const uint64_t whole = s->wholeFills == s->fills ? s->wholeRows : 0;
    // A copy of the same generation is the file's bytes already (every write of the file
    // forgets or renews it), so it stays as it is; it takes the slot's marks only for the same bytes.
    if (e->file == s->file && e->block == s->block && e->generation == s->generation) {
        // Bytes taken from this copy and not changed since need no compare.
        const bool taken = s->tierVersion == e->version && s->tierFills == s->fills;
        if ((marked || (whole & ~e->wholeRows)) && (taken || std::memcmp(e->data, s->data, DMblockSize) == 0)) {
            if (marked) {
                e->checkedBy = s->checkedBy;
                e->checkedShape = s->checkedShape;
            }
            e->wholeRows |= whole;
        }
        return;
    }
    if (s->uncommitted)
        return;
    e->file = s->file;
    e->block = s->block;
    e->generation = s->generation;
    std::memcpy(e->data, s->data, DMblockSize);
    e->version = ++tierVersions;
    e->checkedBy = marked ? s->checkedBy : 0;
    e->checkedShape = marked ? s->checkedShape : 0;
    e->wholeRows = whole;
}

// Fills a slot from the tier when it holds the block at the file's generation.
bool tierTake(DMfileManager& m, DMblockSlot* s, dmdatafile& f)
{
    // As tierHolds, the place found once.
    const tierEntry* e = m.tier ? tierSpot(*m.tier, s->file, s->block, false) : nullptr;
    if (!e || e->file != s->file || e->block != s->block || e->generation != f.generation)
        return false;
    // A walk through neighbouring blocks takes the next one soon: its copy is brought toward the
    // processor while this one is worked on, so the walk does not wait on main memory each block.
    DMcacheTier& tier = *m.tier;
    if (tier.lastFile == s->file && tier.lastBlock + 1 == s->block)
        if (const tierEntry* next = tierSpot(tier, s->file, s->block + 1, false)) {
            const char* bytes = reinterpret_cast<const char*>(next);
            for (size_t at = 0; at < sizeof(tierEntry); at += tierLine)
                __builtin_prefetch(bytes + at);
        }
    tier.lastFile = s->file;
    tier.lastBlock = s->block;
    std::memcpy(s->data, e->data, DMblockSize);
    s->checkedBy = e->checkedBy;
    s->checkedShape = e->checkedShape;
    s->checkedFills = s->fills;
    s->wholeRows = e->wholeRows;
    s->wholeFills = s->fills;
    s->tierVersion = e->version;
    s->tierFills = s->fills;
    s->tierCheckedBy = e->checkedBy;
    s->tierCheckedShape = e->checkedShape;
    s->tierWholeRows = e->wholeRows;
    s->dataFile = &f;
    s->generation = f.generation;
    s->partial = 0;
    s->uncommitted = 0;
    s->rangeStart = 0;
    s->rangeLength = DMblockSize;
    s->error = 0;
    return true;
}

void unlinkRecency(DMfileManager& m, DMblockSlot* s)
{
    // The slots less recently used than the one after it are those less recently used than it.
    if (m.scanFrom == s)
        m.scanFrom = s->newer;
    if (s->older)
        s->older->newer = s->newer;
    else if (m.leastRecent == s)
        m.leastRecent = s->newer;
    if (s->newer)
        s->newer->older = s->older;
    else if (m.mostRecent == s)
        m.mostRecent = s->older;
    s->older = s->newer = nullptr;
}

void linkMostRecent(DMfileManager& m, DMblockSlot* s)
{
    s->older = m.mostRecent;
    s->newer = nullptr;
    if (m.mostRecent)
        m.mostRecent->newer = s;
    m.mostRecent = s;
    if (!m.leastRecent)
        m.leastRecent = s;
}

void linkLeastRecent(DMfileManager& m, DMblockSlot* s)
{
    m.scanFrom = nullptr;
    s->newer = m.leastRecent;
    s->older = nullptr;
    if (m.leastRecent)
        m.leastRecent->older = s;
    m.leastRecent = s;
    if (!m.mostRecent)
        m.mostRecent = s;
}

void touch(DMfileManager& m, DMblockSlot* s)
{
    if (m.mostRecent == s)
        return;
    unlinkRecency(m, s);
    linkMostRecent(m, s);
}

void unlinkHash(DMfileManager& m, DMblockSlot* s)
{
    if (s->hashPrev)
        s->hashPrev->hashNext = s->hashNext;
    else if (bucket(m, s->block) == s)
        bucket(m, s->block) = s->hashNext;
    if (s->hashNext)
        s->hashNext->hashPrev = s->hashPrev;
    s->hashNext = s->hashPrev = nullptr;
}

void linkHash(DMfileManager& m, DMblockSlot* s)
{
    DMblockSlot*& head = bucket(m, s->block);
    s->hashPrev = nullptr;
    s->hashNext = head;
    if (head)
        head->hashPrev = s;
    head = s;
}

void unlinkHolder(DMblockSlot* s)
{
    if (!s->holder)
        return;
    if (s->holderPrev)
        s->holderPrev->holderNext = s->holderNext;
    else if (s->holder->heldSlots == s)
        s->holder->heldSlots = s->holderNext;
    if (s->holderNext)
        s->holderNext->holderPrev = s->holderPrev;
    s->holderNext = s->holderPrev = nullptr;
    s->holder = nullptr;
}

void clearHeader(DMblockSlot* s)
{
    s->inUse = s->dirty = s->partial = s->uncommitted = 0;
    s->dataFile = nullptr;
    s->file = nullptr;
    s->segment = 0;
    s->block = 0;
    s->error = 0;
    s->pins = 0;
    s->rangeStart = s->rangeLength = 0;
    s->headerFile = nullptr;
    s->generation = 0;
}

// A slot that may be given to another block: free, or clean, unpinned and no header block. The
// least recently used such slot is given: the search passes over the slots known to be taken.
DMblockSlot* findVictim(DMfileManager& m)
{
    for (DMblockSlot* s = m.scanFrom ? m.scanFrom : m.leastRecent; s; s = s->newer)
        if (!s->inUse || (!s->dirty && s->pins == 0 && !s->headerFile))
            return s;
    return nullptr;
}

// A slot may have become one to give to another block (it is clean, unpinned or no header block
// now): the search starts again at the least recently used.
void mayBeFree(DMfileManager* m)
{
    if (m)
        m->scanFrom = nullptr;
}

// The slot of a block without moving it in the recency list.
DMblockSlot* peek(DMfileManager& m, const qfile* file, uint32_t block)
{
    for (DMblockSlot* s = bucket(m, block); s; s = s->hashNext)
        if (s->inUse && s->block == block && s->file == file)
            return s;
    return nullptr;
}

bool hold(DMfileManager& m, DMblockSlot* s, dmtrans& t)
{
    if (!t.active)
        return true;
    if (s->holder && s->holder != &t) {
        TRANSsetError(t, errHeldElsewhere, true);
        return false;
    }
    if (!s->holder)
        DMcacheHold(m, s, t);
    else if (s->dirty && s->dataFile)
        s->generation = s->dataFile->generation;
    return true;
}

// A block that another active transaction moved to its journal is held by it.
bool spilledElsewhere(dmdatafile& f, int segment, uint32_t block, dmtrans& t)
{
    dmtrans* owner = nullptr;
    if (!t.active || !f.journal || !f.journal->isSpilled(segment, block, &owner))
        return false;
    if (!owner || owner == &t)
        return false;
    TRANSsetError(t, errHeldElsewhere, true);
    return true;
}

int readError(int e) { return e == FILEerrNotOpen ? DMerrNotOpen : e; }

bool segmentUsable(dmdatafile& f, int segment)
{
    return segment >= 1 && segment <= DMmaxSegments && f.segments[segment].isOpen();
}

// Reads the whole block into the slot (from the journal when it was spilled there; spilled -1:
// not known yet).
bool readSlot(dmtrans& t, dmdatafile& f, DMblockSlot* s, int spilled = -1)
{
    s->fills++;
    s->dataFile = &f;
    s->generation = f.generation;
    s->partial = 0;
    s->rangeStart = 0;
    s->rangeLength = DMblockSize;
    int e = 0;
    if (spilled < 0)
        spilled = f.journal && f.journal->isSpilled(s->segment, s->block) ? 1 : 0;
    s->uncommitted = spilled ? 1 : 0;
    std::unique_lock<std::mutex> batch;
    if (!spilled && f.journal)
        batch = f.journal->holdBatch();
    if (spilled)
        e = f.journal->readSpilled(s->segment, s->block, s->data);
    else
        e = DMioRead(*s->file, s->data, static_cast<int32_t>(s->block) * DMblockSize, DMblockSize, s->segment);
    if (!e && !spilled && f.journal)
        f.journal->overlay(s->segment, int64_t{s->block} * DMblockSize, s->data, DMblockSize);
    if (batch.owns_lock())
        batch.unlock();
    if (e) {
        e = readError(e);
        s->error = static_cast<int16_t>(e);
        std::memset(s->data, 0, DMblockSize);
        TRANSsetError(t, e, true);
        return false;
    }
    s->error = 0;
    return true;
}

// Reads the bytes [from, to) of the slot's block into their places.
int readRange(DMblockSlot* s, int from, int to)
{
    if (to <= from)
        return 0;
    int32_t position = static_cast<int32_t>(s->block) * DMblockSize + from;
    DMjournal* journal = s->dataFile ? s->dataFile->journal : nullptr;
    std::unique_lock<std::mutex> batch;
    if (journal)
        batch = journal->holdBatch();
    int e = readError(DMioRead(*s->file, s->data + from, position, to - from, s->segment));
    if (!e && journal)
        journal->overlay(s->segment, position, s->data + from, to - from);
    return e;
}

// ---- committing and spilling ----

struct fileGroup {
    dmdatafile* file;
    std::vector<DMblockSlot*> slots;
};

fileGroup& groupOf(std::vector<fileGroup>& groups, dmdatafile* f)
{
    for (fileGroup& g : groups)
        if (g.file == f)
            return g;
    groups.push_back(fileGroup{f, {}});
    return groups.back();
}

void slotFailed(DMblockSlot* s, int e)
{
    s->error = static_cast<int16_t>(e);
    if (s->holder)
        TRANSsetError(*s->holder, e, true);
}

// Whether a slot's block lies beyond what the last commit made part of its segment.
bool isFresh(const dmdatafile& f, const DMblockSlot* s)
{
    return !s->headerFile && s->segment >= 1 && s->segment <= DMmaxSegments && s->block >= f.committedSize[s->segment];
}

// Writes slots in place, runs of consecutive whole blocks with one call; 0 or the first error
// (the failed slots keep it).
int writeInPlace(dmdatafile& f, std::vector<DMblockSlot*>& slots)
{
    std::sort(slots.begin(), slots.end(), [](const DMblockSlot* a, const DMblockSlot* b) {
        return a->segment != b->segment ? a->segment < b->segment : a->block < b->block;
    });
    std::vector<unsigned char> buffer;
    for (size_t i = 0; i < slots.size();) {
        DMblockSlot* first = slots[i];
        size_t j = i + 1;
        if (!first->partial)
            while (j < slots.size() && j - i < 256 && !slots[j]->partial && slots[j]->segment == first->segment &&
                   slots[j]->block == slots[j - 1]->block + 1)
                ++j;
        int start = first->partial ? first->rangeStart : 0;
        int32_t length = first->partial ? first->rangeLength : static_cast<int32_t>((j - i) * DMblockSize);
        const unsigned char* data = first->data + start;
        if (j - i > 1) {
            buffer.resize(static_cast<size_t>(length));
            for (size_t k = i; k < j; ++k)
                std::memcpy(buffer.data() + (k - i) * DMblockSize, slots[k]->data, DMblockSize);
            data = buffer.data();
        }
        int32_t position = static_cast<int32_t>(first->block) * DMblockSize + start;
        if (int e = DMioWrite(f.segments[first->segment], data, position, length, first->segment)) {
            for (size_t k = i; k < j; ++k)
                slotFailed(slots[k], e);
            return e;
        }
        for (size_t k = i; k < j; ++k)
            slots[k]->dirty = slots[k]->uncommitted = 0;
        mayBeFree(&f.engine);
        f.freshWritten = true;
        i = j;
    }
    return 0;
}

// Commits the dirty slots of one data file (and the blocks spilled to its journal) whole: blocks
// beyond the committed segment sizes are written in place and synced, the others go through the
// journal, whose commit frame makes them all part of the file.
bool commitFile(dmdatafile& f, const std::vector<DMblockSlot*>& slots, dmtrans* t)
{
    if (!f.journal)
        return false;
    uint32_t oldCounter = f.lastCounter;
    bool anything = !slots.empty() || f.journal->hasSpilled() || f.freshWritten;
    if (!anything)
        return true;
    auto fail = [&](int e, const std::vector<DMblockSlot*>& failed) {
        for (DMblockSlot* s : failed)
            slotFailed(s, e);
        if (t)
            TRANSsetError(*t, e, true);
        return false;
    };
    const bool durable = DMflushWanted();
    std::vector<DMblockSlot*> fresh;
    std::vector<DMblockSlot*> journaled;
    for (DMblockSlot* s : slots)
        (isFresh(f, s) ? fresh : journaled).push_back(s);
    // Spilled copies first: a slot that holds the block again holds a later state of it.
    if (int e = f.journal->writeFresh())
        return fail(e, journaled);
    if (int e = writeInPlace(f, fresh))
        return fail(e, journaled);
    if (f.freshWritten && durable) {
        for (int i = 1; i <= DMmaxSegments; ++i)
            if (f.segments[i].isOpen())
                if (int e = DMioSync(f.segments[i], i))
                    return fail(e, journaled);
        f.freshWritten = false;
    }
    if (f.shared)
        ++f.lastCounter;  // the commit carries the new change counter with it
    std::vector<DMjournalWrite> writes;
    writes.reserve(journaled.size() + 1);
    for (DMblockSlot* s : journaled) {
        if (s->headerFile) {
            s->fills++;  // the header's fields go into its bytes
            if (!DMwriteHeader(*s->headerFile, s->data)) {
                f.lastCounter = oldCounter;
                return false;
            }
        }
        int start = s->partial ? s->rangeStart : 0;
        int length = s->partial ? s->rangeLength : DMblockSize;
        writes.push_back(
            DMjournalWrite{s->segment, static_cast<int32_t>(s->block) * DMblockSize + start, length, s->data + start});
    }
    unsigned char counter[4];
    if (f.shared) {
        counter[0] = static_cast<unsigned char>(f.lastCounter >> 24);
        counter[1] = static_cast<unsigned char>(f.lastCounter >> 16);
        counter[2] = static_cast<unsigned char>(f.lastCounter >> 8);
        counter[3] = static_cast<unsigned char>(f.lastCounter);
        writes.push_back(DMjournalWrite{1, 502, 4, counter});
    }
    bool pendingBefore = f.recoveryPending;
    int e = f.journal->commit(writes, durable);
    if (e) {
        if (!f.recoveryPending || pendingBefore)
            f.lastCounter = oldCounter;  // nothing reached the file
        return fail(e, journaled);
    }
    for (DMblockSlot* s : journaled)
        s->dirty = s->uncommitted = 0;
    mayBeFree(&f.engine);
    for (int i = 0; i <= DMmaxSegments; ++i)
        f.committedSize[i] = f.seg[i].size;
    f.written = true;
    f.freshWritten = false;
    // Its own commit leaves the journal as this process knows it.
    if (f.shared)
        f.journalCounter = f.lastCounter;
    return true;
}

}  // namespace

// ---- the cache as a whole ----

int DMcacheCreate(DMfileManager& m, int32_t bytes)
{
    int count = bytes / DMcacheSlotBytes;
    if (count < 1)
        count = 1;
    DMblockSlot* slots = new (std::nothrow) DMblockSlot[static_cast<std::size_t>(count)];
    if (!slots)
        return ERRnoMemory;
    m.slots = slots;
    m.slotCount = count;
    // Without the memory for the tier the cache works from its slots alone.
    m.tier = new (std::nothrow) DMcacheTier;
    DMcacheReset(m);
    DMcountChange();
    return 0;
}

void DMcacheFree(DMfileManager& m)
{
    delete m.tier;
    m.tier = nullptr;
    delete[] m.slots;
    m.slots = nullptr;
    m.slotCount = 0;
    m.mostRecent = m.leastRecent = m.scanFrom = nullptr;
    for (auto& h : m.hash)
        h = nullptr;
    DMcountChange();  // data pointers kept since name no slot now
}

void DMcacheReset(DMfileManager& m)
{
    DMcountChange();
    m.mostRecent = m.leastRecent = m.scanFrom = nullptr;
    for (auto& h : m.hash)
        h = nullptr;
    for (int i = 0; i < m.slotCount; ++i) {
        DMblockSlot* s = &m.slots[i];
        unlinkHolder(s);
        clearHeader(s);
        s->hashNext = s->hashPrev = nullptr;
    }
    // The first slot is the most recently used, the last the least.
    for (int i = m.slotCount - 1; i >= 0; --i) {
        DMblockSlot* s = &m.slots[i];
        s->older = i + 1 < m.slotCount ? &m.slots[i + 1] : nullptr;
        s->newer = i > 0 ? &m.slots[i - 1] : nullptr;
    }
    if (m.slotCount > 0) {
        m.mostRecent = &m.slots[0];
        m.leastRecent = &m.slots[m.slotCount - 1];
    }
}

namespace {

inline bool lookup(DMfileManager& m, DMblockSlot*& out, const qfile* file, uint32_t block)
{
    out = peek(m, file, block);
    if (!out)
        return false;
    touch(m, out);
    return true;
}

bool spillOlder(DMfileManager& m, DMblockSlot* victim);

// A slot's block leaves it (its copy kept in the second tier when it may be); the slot stays where
// it was in the recency list.
void leaveSlot(DMfileManager& m, DMblockSlot* slot)
{
    tierKeep(m, slot);
    slot->fills++;
    if (slot->inUse)
        unlinkHash(m, slot);
    unlinkHolder(slot);
    clearHeader(slot);
}

}  // namespace

bool DMcacheLookup(DMfileManager& m, DMblockSlot*& out, const qfile* file, uint32_t block)
{
    return lookup(m, out, file, block);
}

bool DMcacheAllocate(DMfileManager& m, DMblockSlot*& out, dmtrans& t, dmdatafile& file, int segment, uint32_t block)
{
    out = nullptr;
    if (m.allocating)
        return false;
    m.allocating = true;
    DMblockSlot* s = findVictim(m);
    if (s && s->inUse && spillOlder(m, s))
        s = findVictim(m);
    if (!s) {
        DMcacheFlush(m, nullptr);
        s = findVictim(m);
    }
    m.allocating = false;
    if (!s) {
        TRANSsetError(t, errNoSlot, true);
        return false;
    }
    // Every slot less recently used than this one is taken: the next search starts after it.
    DMblockSlot* next = s->newer;
    if (s->inUse)
        leaveSlot(m, s);
    unlinkRecency(m, s);
    m.scanFrom = next;
    s->fills++;
    s->inUse = 1;
    s->file = &file.segments[segment];
    s->segment = static_cast<uint8_t>(segment);
    s->block = block;
    s->dataFile = &file;
    linkMostRecent(m, s);
    linkHash(m, s);
    out = s;
    return true;
}

void DMcacheHold(DMfileManager&, DMblockSlot* slot, dmtrans& t)
{
    unlinkHolder(slot);
    slot->holderPrev = nullptr;
    slot->holderNext = t.heldSlots;
    if (t.heldSlots)
        t.heldSlots->holderPrev = slot;
    t.heldSlots = slot;
    slot->holder = &t;
}

void DMcacheEvict(DMfileManager& m, DMblockSlot* slot)
{
    leaveSlot(m, slot);
    unlinkRecency(m, slot);
    linkLeastRecent(m, slot);
}

void DMcacheDropFile(DMfileManager& m, const qfile* file)
{
    DMioForget(file);
    for (int i = 0; i < m.slotCount; ++i)
        if (m.slots[i].inUse && m.slots[i].file == file)
            DMcacheEvict(m, &m.slots[i]);
    if (m.tier)
        tierEach(*m.tier, [&](tierEntry& e) {
            if (e.file == file)
                e.file = nullptr;
        });
}

void DMcacheTierStore(dmdatafile& f, int segment, int32_t position, const unsigned char* data, int32_t length)
{
    DMfileManager* m = DMfileManagerGet();
    if (!m || !m->tier || segment < 1 || segment > DMmaxSegments || position < 0)
        return;
    int32_t skip = (DMblockSize - position % DMblockSize) % DMblockSize;
    const qfile* file = &f.segments[segment];
    for (int32_t at = skip; at + DMblockSize <= length; at += DMblockSize) {
        auto block = static_cast<uint32_t>((position + at) / DMblockSize);
        tierEntry* e = tierSpot(*m->tier, file, block, true);
        if (!e)
            return;
        e->file = file;
        e->block = block;
        e->generation = f.generation;
        e->checkedBy = 0;
        e->wholeRows = 0;
        e->version = ++tierVersions;
        std::memcpy(e->data, data + at, DMblockSize);
    }
}

const unsigned char* DMcacheTierCopy(dmdatafile& f, int segment, uint32_t block)
{
    DMfileManager* m = DMfileManagerGet();
    if (!m || !m->tier || segment < 1 || segment > DMmaxSegments)
        return nullptr;
    const qfile* file = &f.segments[segment];
    if (!tierHolds(*m, file, block, f.generation))
        return nullptr;
    return tierSpot(*m->tier, file, block, false)->data;
}

void DMcacheTierForget(const qfile* file, int64_t position, int32_t length)
{
    DMfileManager* m = DMfileManagerGet();
    if (!m || !m->tier || length <= 0 || position < 0)
        return;
    auto first = static_cast<uint32_t>(position / DMblockSize);
    auto last = static_cast<uint32_t>((position + length - 1) / DMblockSize);
    if (last - first >= DMcacheTierBlocks) {
        tierEach(*m->tier, [&](tierEntry& e) {
            if (e.file == file && e.block >= first && e.block <= last)
                e.file = nullptr;
        });
        return;
    }
    for (uint32_t b = first; b <= last; ++b) {
        tierEntry* e = tierSpot(*m->tier, file, b, false);
        if (e && e->file == file && e->block == b)
            e->file = nullptr;
    }
}

namespace {

// Moves a changed block of work under way to its journal's keeping (whole, its header block's
// bytes made first); it stays in its slot, clean. False when that failed (the slot keeps the error).
bool spillSlot(DMfileManager& m, DMblockSlot* s)
{
    dmdatafile& f = *s->dataFile;
    if (s->partial) {
        if (int e = readRange(s, 0, s->rangeStart)) {
            slotFailed(s, e);
            return false;
        }
        if (int e = readRange(s, s->rangeStart + s->rangeLength, DMblockSize)) {
            slotFailed(s, e);
            return false;
        }
        s->partial = 0;
        s->rangeStart = 0;
        s->rangeLength = DMblockSize;
        s->fills++;
    }
    if (s->headerFile) {
        s->fills++;
        DMwriteHeader(*s->headerFile, s->data);
    }
    dmtrans* owner = s->holder ? s->holder : f.updateOwner;
    if (int e = f.journal ? f.journal->spill(s->segment, s->block, s->data, owner) : DMerrNotOpen) {
        slotFailed(s, e);
        return false;
    }
    s->dirty = 0;
    s->uncommitted = 1;
    mayBeFree(&m);
    return true;
}

// Changed blocks of work under way that are less recently used than the clean slot about to be
// given go to their journals first, and the least recently used of them is given instead: else
// the blocks a walk goes through again and again and leaves clean (the upper blocks of an index)
// would be the only ones to go while blocks changed once and left (leaves) take every other slot.
// True when one was moved.
bool spillOlder(DMfileManager& m, DMblockSlot* victim)
{
    bool moved = false;
    for (DMblockSlot* s = m.scanFrom ? m.scanFrom : m.leastRecent; s && s != victim; s = s->newer) {
        const dmdatafile* f = s->dataFile;
        if (!s->inUse || !s->dirty || s->pins || s->headerFile || s->error || !f || !f->journal ||
            f->recoveryPending || !((s->holder && s->holder->active) || (f->updateOwner && f->updateOwner->active)))
            continue;
        moved = spillSlot(m, s) || moved;
    }
    return moved;
}

}  // namespace

bool DMcacheFlush(DMfileManager& m, dmtrans* t)
{
    std::vector<fileGroup> groups;
    std::vector<fileGroup> freshGroups;
    bool ok = true;
    if (t) {
        for (DMblockSlot* s = t->heldSlots; s; s = s->holderNext)
            if (s->dirty && !s->error && s->dataFile)
                groupOf(groups, s->dataFile).slots.push_back(s);
        for (dmdatafile* f = m.firstFile; f; f = f->next)
            if (f->journal && f->journal->ownsSpilled(t))
                groupOf(groups, f);
    } else {
        for (int i = 0; i < m.slotCount; ++i) {
            DMblockSlot* s = &m.slots[i];
            if (!s->inUse || !s->dirty || s->error || !s->dataFile)
                continue;
            dmdatafile& f = *s->dataFile;
            bool inWork = (s->holder && s->holder->active) || (f.updateOwner && f.updateOwner->active) ||
                          (f.journal && f.journal->hasSpilled());
            if (!inWork) {
                groupOf(groups, &f).slots.push_back(s);
                continue;
            }
            // Work still under way: the block waits for its transaction's end in the journal's
            // keeping (in place at once when there is no journal and it lies beyond the
            // committed file).
            if (!f.journal && isFresh(f, s)) {
                groupOf(freshGroups, &f).slots.push_back(s);
                continue;
            }
            ok = spillSlot(m, s) && ok;
        }
        for (fileGroup& g : freshGroups)
            ok = writeInPlace(*g.file, g.slots) == 0 && ok;
    }
    for (fileGroup& g : groups)
        ok = commitFile(*g.file, g.slots, t) && ok;
    return ok;
}

bool DMcacheWriteBlock(DMblockSlot* slot)
{
    if (!slot->dirty || slot->error)
        return true;
    if (!slot->dataFile)
        return false;
    return commitFile(*slot->dataFile, {slot}, slot->holder);
}

void DMcacheRelease(DMfileManager& m, dmtrans& t)
{
    mayBeFree(&m);
    DMblockSlot* s = t.heldSlots;
    while (s) {
        DMblockSlot* next = s->holderNext;
        if (s->dirty || s->error) {
            DMcacheEvict(m, s);
        } else {
            s->holder = nullptr;
            s->headerFile = nullptr;
            s->holderNext = s->holderPrev = nullptr;
        }
        s = next;
    }
    t.heldSlots = nullptr;
    // Blocks read back from the journal may still be cached: they are read again from the file.
    for (dmdatafile* f = m.firstFile; f; f = f->next)
        if (f->journal && f->journal->ownsSpilled(&t)) {
            f->journal->discard();
            f->generation++;
        }
}

bool DMcacheReadAhead(DMfileManager& m, dmtrans& t, dmdatafile& file, int segment, uint32_t block, DMblockSlot* slot)
{
    DMblockSlot* extra[readAheadSlots];
    int count = 0;
    slot->pins++;
    const qfile* fp = &file.segments[segment];
    // A block the cache or the journal holds, or whose copy the tier keeps, ends the run.
    auto free = [&](uint32_t b) {
        return b < file.seg[segment].size && !peek(m, fp, b) && !(file.journal && file.journal->isSpilled(segment, b)) &&
               !tierHolds(m, fp, b, file.generation);
    };
    uint32_t b = block + 1;
    for (; count < readAheadSlots && free(b); ++b) {
        int saved = t.pendingError;
        DMblockSlot* s = nullptr;
        if (!DMcacheAllocate(m, s, t, file, segment, b)) {
            t.pendingError = saved;
            break;
        }
        s->pins++;
        extra[count++] = s;
    }
    // Past the slots' share, a walk's read brings blocks on into the tier alone: a walk through a
    // file just opened reads a run of blocks a call instead of four, and takes no slot from
    // the blocks in use. A read elsewhere stays short.
    int tierCount = 0;
    const bool walking = m.tier && m.tier->aheadFile == fp && m.tier->aheadEnd == block;
    if (count == readAheadSlots && walking)
        for (; tierCount < readAheadTier && free(b); ++b)
            ++tierCount;
    slot->pins--;
    for (int i = 0; i < count; ++i)
        extra[i]->pins--;
    mayBeFree(&m);
    if (count == 0)
        return false;
    if (m.tier) {
        m.tier->aheadFile = fp;
        m.tier->aheadEnd = block + 1 + static_cast<uint32_t>(count + tierCount);
    }
    unsigned char buffer[(1 + readAheadSlots + readAheadTier) * DMblockSize];
    int32_t length = (count + 1 + tierCount) * DMblockSize;
    std::memset(buffer, 0, static_cast<size_t>(length));
    {
        std::unique_lock<std::mutex> batch;
        if (file.journal)
            batch = file.journal->holdBatch();
        if (DMioRead(file.segments[segment], buffer, static_cast<int32_t>(block) * DMblockSize, length, segment)) {
            batch = {};
            for (int i = 0; i < count; ++i)
                DMcacheEvict(m, extra[i]);
            return false;
        }
        if (file.journal)
            file.journal->overlay(segment, int64_t{block} * DMblockSize, buffer, length);
        // Stored while the batch is held, so that no commit writes these blocks in between.
        if (tierCount > 0)
            DMcacheTierStore(file, segment, static_cast<int32_t>(block + 1 + count) * DMblockSize,
                             buffer + (count + 1) * DMblockSize, tierCount * DMblockSize);
    }
    for (int i = 0; i <= count; ++i) {
        DMblockSlot* s = i == 0 ? slot : extra[i - 1];
        std::memcpy(s->data, buffer + i * DMblockSize, DMblockSize);
        s->dataFile = &file;
        s->generation = file.generation;
        s->partial = 0;
        s->uncommitted = 0;
        s->rangeStart = 0;
        s->rangeLength = DMblockSize;
        s->error = 0;
    }
    return true;
}

bool DMgetBlock(DMfileManager& m, dmtrans& t, dmdatafile& file, int segment, uint32_t block, unsigned char*& out,
                bool reread)
{
    out = nullptr;
    if (!segmentUsable(file, segment)) {
        TRANSsetError(t, DMerrNotOpen, true);
        return false;
    }
    DMblockSlot* s = nullptr;
    if (lookup(m, s, &file.segments[segment], block)) {
        out = s->data;
        if (!hold(m, s, t))
            return false;
        if (!reread && s->generation == file.generation && !s->error) {
            if (!s->partial)
                return true;
            if (s->dirty)
                return DMgetBlockRange(m, t, file, segment, block, 0, DMblockSize, out, false);
        }
        return readSlot(t, file, s);
    }
    // A block that another active transaction moved out of the slots is held by it.
    dmtrans* owner = nullptr;
    bool spilled = file.journal && file.journal->isSpilled(segment, block, &owner);
    if (spilled && t.active && owner && owner != &t) {
        TRANSsetError(t, errHeldElsewhere, true);
        return false;
    }
    if (!DMcacheAllocate(m, s, t, file, segment, block))
        return false;
    out = s->data;
    if (t.active)
        DMcacheHold(m, s, t);
    if (!spilled && (tierTake(m, s, file) || DMcacheReadAhead(m, t, file, segment, block, s)))
        return true;
    // Making room may have spilled another block past the budget, which writes the fresh
    // spilled blocks (this one among them) to the file: where it lies is asked again.
    return readSlot(t, file, s, spilled ? -1 : 0);
}

bool DMblockStillThere(DMfileManager& m, dmtrans& t, dmdatafile& file, int segment, uint32_t block, unsigned char* data,
                       uint32_t fills)
{
    if (!data || !m.slots || !segmentUsable(file, segment))
        return false;
    DMblockSlot* s = DMslotOf(data);
    if (s < m.slots || s >= m.slots + m.slotCount || s->data != data || s->fills != fills)
        return false;
    // What DMgetBlock answers from a slot it finds, without finding it.
    if (!s->inUse || s->file != &file.segments[segment] || s->block != block || s->error || s->partial ||
        s->generation != file.generation || (t.active && s->holder != &t))
        return false;
    touch(m, s);
    return true;
}

bool DMgetBlockRange(DMfileManager& m, dmtrans& t, dmdatafile& file, int segment, uint32_t block, int offset,
                     int length, unsigned char*& out, bool reread)
{
    out = nullptr;
    if (offset < 0 || length < 1 || offset + length > DMblockSize) {
        TRANSsetError(t, DMerrNotOpen, true);
        return false;
    }
    if (!segmentUsable(file, segment)) {
        TRANSsetError(t, DMerrNotOpen, true);
        return false;
    }
    bool spilled = file.journal && file.journal->isSpilled(segment, block);
    DMblockSlot* s = nullptr;
    if (lookup(m, s, &file.segments[segment], block)) {
        out = s->data;
        if (!hold(m, s, t))
            return false;
        if (!reread && s->generation == file.generation && !s->error) {
            if (!s->partial)
                return true;
            // Grow the held range over the request (and any gap between them), so that a dirty
            // range never has to be written outside a commit.
            int from = offset < s->rangeStart ? offset : s->rangeStart;
            int heldEnd = s->rangeStart + s->rangeLength;
            int to = offset + length > heldEnd ? offset + length : heldEnd;
            int e = readRange(s, from, s->rangeStart);
            if (!e)
                e = readRange(s, heldEnd, to);
            if (e) {
                s->error = static_cast<int16_t>(e);
                TRANSsetError(t, e, true);
                return false;
            }
            s->fills++;
            s->rangeStart = static_cast<uint16_t>(from);
            s->rangeLength = static_cast<uint16_t>(to - from);
            if (from == 0 && to == DMblockSize)
                s->partial = 0;
            return true;
        }
    } else {
        if (spilledElsewhere(file, segment, block, t))
            return false;
        if (!DMcacheAllocate(m, s, t, file, segment, block))
            return false;
        out = s->data;
        if (t.active)
            DMcacheHold(m, s, t);
    }
    if (spilled || (offset == 0 && length == DMblockSize))
        return readSlot(t, file, s);
    s->fills++;
    s->dataFile = &file;
    s->generation = file.generation;
    s->partial = 1;
    s->uncommitted = 0;
    s->rangeStart = static_cast<uint16_t>(offset);
    s->rangeLength = static_cast<uint16_t>(length);
    std::memset(s->data, 0, DMblockSize);
    if (int e = readRange(s, offset, offset + length)) {
        s->error = static_cast<int16_t>(e);
        TRANSsetError(t, e, true);
        return false;
    }
    s->error = 0;
    return true;
}

bool DMzeroBlock(DMfileManager& m, dmtrans& t, dmdatafile& file, int segment, uint32_t block, unsigned char*& out)
{
    out = nullptr;
    if (!segmentUsable(file, segment)) {
        TRANSsetError(t, DMerrNotOpen, true);
        return false;
    }
    DMblockSlot* s = nullptr;
    if (lookup(m, s, &file.segments[segment], block)) {
        if (!hold(m, s, t))
            return false;
    } else {
        if (spilledElsewhere(file, segment, block, t) || !DMcacheAllocate(m, s, t, file, segment, block))
            return false;
        if (t.active)
            DMcacheHold(m, s, t);
    }
    s->fills++;
    std::memset(s->data, 0, DMblockSize);
    s->dataFile = &file;
    s->generation = file.generation;
    s->partial = 0;
    s->uncommitted = 0;
    s->rangeStart = 0;
    s->rangeLength = DMblockSize;
    s->error = 0;
    out = s->data;
    return true;
}

// ---- small operations on a data pointer ----

unsigned char* DMcheckedStands(const DMcheckedBlock& kept, DMfileManager& m, dmtrans& t, dmdatafile& file, int segment,
                               uint32_t block)
{
    if (!kept.p || kept.block != block || kept.segment != segment || kept.shape != DMcacheShape() ||
        !DMblockStillThere(m, t, file, segment, block, kept.p, kept.fills))
        return nullptr;
    return kept.p;
}

void DMkeepChecked(DMcheckedBlock& kept, int segment, uint32_t block, unsigned char* data)
{
    kept = DMcheckedBlock{segment, block, data, DMcacheShape(), data ? DMblockFills(data) : 0};
}

void DMpinBlock(unsigned char* data) { DMslotOf(data)->pins++; }

namespace {
std::atomic<uint32_t> checkStamps{0};
}  // namespace

uint32_t DMnewCheckStamp()
{
    uint32_t stamp = checkStamps.fetch_add(1, std::memory_order_relaxed) + 1;
    // 0 is no reader's: a slot never checked carries it.
    return stamp ? stamp : checkStamps.fetch_add(1, std::memory_order_relaxed) + 1;
}

int DMunpinBlock(unsigned char* data)
{
    DMblockSlot* s = DMslotOf(data);
    if (s->pins > 0 && --s->pins == 0)
        mayBeFree(DMfileManagerGet());
    return s->pins;
}

std::atomic<uint64_t> DMshapeCounter{1};
std::atomic<uint64_t> DMchangeCounter{1};

void DMcountChange()
{
    DMchangeCounter.fetch_add(1, std::memory_order_relaxed);
    DMshapeCounter.fetch_add(1, std::memory_order_relaxed);
}

void DMsetBlockDirty(unsigned char* data)
{
    DMblockSlot* s = DMslotOf(data);
    s->dirty = 1;
    // What was found about its bytes (marks, kept pointers) is found again; other blocks keep theirs.
    s->fills++;
    DMchangeCounter.fetch_add(1, std::memory_order_relaxed);
}

void DMclearBlockDirty(unsigned char* data)
{
    DMslotOf(data)->dirty = 0;
    mayBeFree(DMfileManagerGet());
}

void DMclearBlockHeader(unsigned char* data)
{
    DMblockSlot* s = DMslotOf(data);
    s->headerFile = nullptr;
    s->partial = 0;
    mayBeFree(DMfileManagerGet());
}

void DMsetBlockHeader(unsigned char* data, dmdatafile* file) { DMslotOf(data)->headerFile = file; }
