// The block cache that every native data file of the process shares.
//
// A fixed array of slots, each holding one 512-byte block (or a byte range of one) of one segment
// file, found through 64 hash chains (block number AND 63) and replaced in least-recently-used
// order. The cache also carries the transaction discipline:
// - While a transaction is active, every block it reads or changes is held by it; a block held
//   by another active transaction is refused (1224).
// - A changed (dirty) block reaches its data file only through a commit of its data file's
//   journal (journal.h): the blocks go to the journal, the journal is synced, then they are
//   written in place and the segment files synced. So a data file holds either all of a
//   transaction's changes or none, whatever happens to the process. The one exception keeps
//   that promise too: a block beyond the segment sizes of the last commit lies outside the file
//   for every reader, so it is written in place at once and synced before the commit frame.
// - When every slot is taken, dirty blocks of active transactions are moved to their file's
//   journal as uncommitted (spilled), or in place when beyond the committed file, and read back
//   from there; dirty blocks that no transaction holds are committed. Uncommitted changes never
//   reach the committed part of a data file.
// - A rollback empties the transaction's dirty slots and forgets its spilled blocks, so the next
//   read gives the file's bytes.
// - Each slot remembers the change generation of its data file when it was read; a slot of an
//   older generation (another process committed meanwhile) is read again.
// - A slot whose read or write failed keeps its error until it is emptied, so a failed block is
//   never taken for valid data, and a block whose write failed is never reported as written.
// Pins and the header tie keep a slot from being replaced while the engine works on it.
// - Behind the slots lies a second tier: clean copies of blocks that left their slot (evicted
//   unchanged, or written and then evicted), each with the change generation it was read at. A
//   block the slots miss is taken from there instead of the file when its generation is the
//   file's; every write to a segment file forgets the copies of the blocks it covers, and a
//   closing segment file forgets all of its copies. The tier never holds uncommitted bytes: a
//   dirty block leaves its slot only through the journal, a slot whose bytes went to the journal
//   or came back from it leaves no copy, and a spilled block is read from the journal, never from
//   the tier.
// - Each slot counts the times its bytes were had anew (read, zero-filled, taken by another block,
//   emptied) or changed in memory (fills); what was found about its bytes holds while the count
//   stays, whatever happens to other blocks.
//
// The engine works on the data pointer that DMgetBlock answers; the small operations at the end
// reach the slot from it. The cache is process-wide and not locked: the data manager discipline
// keeps it to one thread at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class DMfileManager;
class dmdatafile;
class dmtrans;
class qfile;

struct DMblockSlot {
    uint8_t inUse = 0;
    uint8_t dirty = 0;
    uint8_t partial = 0;
    // The bytes are a transaction's that the file does not hold yet (spilled, or read back from the
    // journal): the second tier takes no copy of them.
    uint8_t uncommitted = 0;
    DMblockSlot* older = nullptr;  // toward the least recently used end
    DMblockSlot* newer = nullptr;
    DMblockSlot* holderNext = nullptr;
    DMblockSlot* holderPrev = nullptr;
    DMblockSlot* hashNext = nullptr;
    DMblockSlot* hashPrev = nullptr;
    dmdatafile* dataFile = nullptr;
    qfile* file = nullptr;  // the segment file; identifies the block with the number
    uint8_t segment = 0;
    uint32_t block = 0;
    int16_t error = 0;
    uint16_t pins = 0;
    uint16_t rangeStart = 0;
    uint16_t rangeLength = 0;
    dmtrans* holder = nullptr;
    dmdatafile* headerFile = nullptr;  // the data file whose header block this is
    uint32_t generation = 0;
    // Moves whenever the slot takes another block, its bytes again, or a change of them in memory.
    uint32_t fills = 0;
    // The bytes passed the checks of a reader (its stamp) while the fills and the cache's shape
    // (DMcacheShape) were these (DMmarkChecked).
    uint32_t checkedBy = 0;
    uint32_t checkedFills = 0;
    uint64_t checkedShape = 0;
    // The records of slots 1 to 64 of a data block found whole (bit i - 1 for slot i), while the
    // fills were wholeFills: the finding is of the bytes alone, so only a change of them ends it.
    uint64_t wholeRows = 0;
    uint32_t wholeFills = 0;
    // The bytes were taken from the second tier's copy of this version while the fills were these.
    uint32_t tierFills = 0;
    uint64_t tierVersion = 0;
    // The marks the copy had when they were taken (a leaving slot with no others tells it nothing).
    uint32_t tierCheckedBy = 0;
    uint64_t tierCheckedShape = 0;
    uint64_t tierWholeRows = 0;
    unsigned char data[512];
};

// The size by which the cache's byte budget is divided into slots.
inline constexpr int DMcacheSlotBytes = 873;
// The most blocks the second tier keeps (32 MiB of block data; its memory is taken as it fills).
inline constexpr int DMcacheTierBlocks = 65536;

int DMcacheCreate(DMfileManager& m, int32_t bytes);
void DMcacheFree(DMfileManager& m);
void DMcacheReset(DMfileManager& m);
bool DMcacheLookup(DMfileManager& m, DMblockSlot*& out, const qfile* file, uint32_t block);
bool DMcacheAllocate(DMfileManager& m, DMblockSlot*& out, dmtrans& t, dmdatafile& file, int segment, uint32_t block);
void DMcacheHold(DMfileManager& m, DMblockSlot* slot, dmtrans& t);
void DMcacheEvict(DMfileManager& m, DMblockSlot* slot);
void DMcacheDropFile(DMfileManager& m, const qfile* file);
// Writes the transaction's dirty blocks (every dirty block without a transaction) through the
// journals of their data files; false when anything failed (the error is on the transaction).
bool DMcacheFlush(DMfileManager& m, dmtrans* t);
// Writes one slot in place (the last step of a journal commit); false on an error.
bool DMcacheWriteBlock(DMblockSlot* slot);
void DMcacheRelease(DMfileManager& m, dmtrans& t);
bool DMcacheReadAhead(DMfileManager& m, dmtrans& t, dmdatafile& file, int segment, uint32_t block, DMblockSlot* slot);
bool DMgetBlock(DMfileManager& m, dmtrans& t, dmdatafile& file, int segment, uint32_t block, unsigned char*& out,
                bool reread);
bool DMgetBlockRange(DMfileManager& m, dmtrans& t, dmdatafile& file, int segment, uint32_t block, int offset,
                     int length, unsigned char*& out, bool reread);
// Whether the data pointer an earlier DMgetBlock of the block answered still holds the bytes it
// held then (its slot has not been filled or changed since: fills as DMblockFills answered then),
// and the slot is what DMgetBlock would answer now (held by the transaction when it is active,
// whole, of the file's generation); the slot is then used as DMgetBlock uses it.
bool DMblockStillThere(DMfileManager& m, dmtrans& t, dmdatafile& file, int segment, uint32_t block, unsigned char* data,
                       uint32_t fills);

// A block found and checked, kept to be found again without the cache's lookup and the checks
// of its bytes: while the cache keeps its shape (DMcacheShape) and DMblockStillThere (its slot
// holds it, unchanged since).
struct DMcheckedBlock {
    int segment = 0;
    uint32_t block = 0;
    unsigned char* p = nullptr;
    uint64_t shape = 0;
    uint32_t fills = 0;
};
// The kept block's data when it still stands for the block asked, else null (one kept for
// another block is passed over here, without a call).
unsigned char* DMcheckedStands(const DMcheckedBlock& kept, DMfileManager& m, dmtrans& t, dmdatafile& file, int segment,
                               uint32_t block);
inline unsigned char* DMcheckedAgain(const DMcheckedBlock& kept, DMfileManager& m, dmtrans& t, dmdatafile& file,
                                     int segment, uint32_t block)
{
    if (!kept.p || kept.block != block || kept.segment != segment)
        return nullptr;
    return DMcheckedStands(kept, m, t, file, segment, block);
}
void DMkeepChecked(DMcheckedBlock& kept, int segment, uint32_t block, unsigned char* data);

// A mark on a block's slot that its bytes passed the checks of a reader: a reader entering the
// block again skips them while the mark stands. It stands only while the slot has not been filled
// or changed since (read again from the file, zero-filled, taken by another block, emptied, its
// bytes changed in memory: DMblockFills) and no data file was opened or closed and the cache was
// not made or emptied anew (DMcacheShape), so it never outlives anything that could make the
// bytes differ; changes of other blocks leave it standing. A block that leaves its slot unchanged
// takes a standing mark with it into the second tier, and back into a slot from there. A reader's
// stamp (DMnewCheckStamp) names it with the shape it checks against, and is renewed when that
// shape changes.
uint32_t DMnewCheckStamp();
inline void DMmarkChecked(unsigned char* data, uint32_t stamp);
inline bool DMmarkedChecked(unsigned char* data, uint32_t stamp);

// The second tier forgets its copies of the blocks that bytes written to a segment file cover
// (position -1: every block of the file).
void DMcacheTierForget(const qfile* file, int64_t position, int32_t length);
// The second tier keeps the whole blocks among bytes just written in place that are the file's
// (committed, or beyond its committed end), at the file's generation.
void DMcacheTierStore(dmdatafile& file, int segment, int32_t position, const unsigned char* data, int32_t length);

// The second tier's copy of a block at the file's generation (the file's bytes), or null.
const unsigned char* DMcacheTierCopy(dmdatafile& file, int segment, uint32_t block);

// A block whose bytes are zeros on the disk because this process just wrote them so (blocks that
// a segment grew by in the update under way): its slot is filled with zeros without a read.
bool DMzeroBlock(DMfileManager& m, dmtrans& t, dmdatafile& file, int segment, uint32_t block, unsigned char*& out);

// The slot of a data pointer from DMgetBlock.
inline DMblockSlot* DMslotOf(unsigned char* data)
{
    return reinterpret_cast<DMblockSlot*>(data - offsetof(DMblockSlot, data));
}
inline uint32_t DMblockFills(unsigned char* data) { return DMslotOf(data)->fills; }

// Whether the record in slot i of the data block was found whole since its bytes last changed
// (DMmarkRowWhole); slots past 64 are never so marked.
inline bool DMrowMarkedWhole(unsigned char* data, int i)
{
    const DMblockSlot* s = DMslotOf(data);
    return s->wholeFills == s->fills && static_cast<unsigned>(i - 1) < 64 && (s->wholeRows >> (i - 1) & 1);
}
inline void DMmarkRowWhole(unsigned char* data, int i)
{
    DMblockSlot* s = DMslotOf(data);
    if (static_cast<unsigned>(i - 1) >= 64)
        return;
    if (s->wholeFills != s->fills) {
        s->wholeRows = 0;
        s->wholeFills = s->fills;
    }
    s->wholeRows |= uint64_t{1} << (i - 1);
}
void DMpinBlock(unsigned char* data);
int DMunpinBlock(unsigned char* data);
void DMsetBlockDirty(unsigned char* data);
// A count that moves on whenever a block of any data file is changed in memory and whenever a
// data file is opened or closed: bytes read from the files while it stays the same are still
// what the files hold (for files no other process writes).
// Read in line: kept record bytes and block pointers check it on every use.
extern std::atomic<uint64_t> DMchangeCounter;
inline uint64_t DMchangeCount() { return DMchangeCounter.load(std::memory_order_relaxed); }
// Moves both counts on: a data file was opened or closed, the cache made or emptied anew.
void DMcountChange();
// A count that moves on whenever a data file is opened or closed and the cache is made or
// emptied anew (DMcountChange), but not at a change of a block's bytes.
extern std::atomic<uint64_t> DMshapeCounter;
inline uint64_t DMcacheShape() { return DMshapeCounter.load(std::memory_order_relaxed); }

inline void DMmarkChecked(unsigned char* data, uint32_t stamp)
{
    DMblockSlot* s = DMslotOf(data);
    s->checkedBy = stamp;
    s->checkedFills = s->fills;
    s->checkedShape = DMcacheShape();
}
inline bool DMmarkedChecked(unsigned char* data, uint32_t stamp)
{
    const DMblockSlot* s = DMslotOf(data);
    return stamp != 0 && s->checkedBy == stamp && s->checkedFills == s->fills && s->checkedShape == DMcacheShape() &&
           !s->error && !s->partial;
}
void DMclearBlockDirty(unsigned char* data);
void DMclearBlockHeader(unsigned char* data);
void DMsetBlockHeader(unsigned char* data, dmdatafile* file);

// Keeps a block pinned while the engine holds its data pointer.
class DMpinnedBlock {
public:
    DMpinnedBlock() = default;
    explicit DMpinnedBlock(unsigned char* data) : data_(data) { DMpinBlock(data_); }
    ~DMpinnedBlock() { release(); }
    DMpinnedBlock(const DMpinnedBlock&) = delete;
    DMpinnedBlock& operator=(const DMpinnedBlock&) = delete;
    void reset(unsigned char* data)
    {
        release();
        data_ = data;
        if (data_)
            DMpinBlock(data_);
    }
    void release()
    {
        if (data_)
            DMunpinBlock(data_);
        data_ = nullptr;
    }
    unsigned char* get() const { return data_; }

private:
    unsigned char* data_ = nullptr;
};
