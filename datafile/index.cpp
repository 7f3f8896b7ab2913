// Index objects and their B+ trees: see index.h.
//
// The tree code works on the index object's path: the blocks and entry positions of the last
// descent, level 0 being the root. A change (insert, delete, clear) leaves the path forgotten, so
// that a later step starts again from the root with the key it stands on.
#include "datafile/index.h"
#include "datafile/errnums.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "core/byteorder.h"
#include "core/charmap.h"
#include "core/locale.h"
#include "core/ticks.h"
#include "datafile/blockcache.h"
#include "datafile/classlayer.h"
#include "datafile/datafile.h"
#include "datafile/fileclass.h"
#include "datafile/records.h"
#include "datafile/transaction.h"
#include "rows/crb.h"
#include "values/fldval.h"
#include "values/packedcodes.h"

namespace {

constexpr int errFound = 21;
constexpr int searchAttempts = 7;
constexpr uint8_t blockKind = 0x82;

enum class walk { ok, none, broken, error };

// How a descent chooses its entry in each block.
enum class aim { atLeast, above, first, last };

struct view {
    unsigned char* p;
    int es;
    int count() const { return BYTEgetShortBE(p + 4); }
    void setCount(int n) { BYTEputShortBE(static_cast<uint16_t>(n), p + 4); }
    unsigned char* entry(int i) const { return p + 6 + i * es; }
};

dmdatafile& fileOf(const dmindex& ix) { return ix.fileClass.dataFile; }

dmblockaddr addressOf(const dmindex& ix, const unsigned char* entry)
{
    return DMdecodeAddress(fileOf(ix).mode1, entry + ix.keyLength);
}

void putAddress(const dmindex& ix, unsigned char* entry, const dmblockaddr& a)
{
    DMencodeAddress(fileOf(ix).mode1, a, entry + ix.keyLength);
}

bool isChild(const dmblockaddr& a) { return a.index == DMchildIndex; }

// Whether the entries of a block stand in ascending order, as a descent's binary search needs
// them to; a block seen in order at this generation is not compared again (the index's own
// changes keep their blocks in order, and whatever else changes blocks moves the generation).
bool inOrder(dmindex& ix, const dmblockaddr& a, const unsigned char* p, int n)
{
    const uint32_t generation = fileOf(ix).generation;
    const size_t blocks = static_cast<size_t>(std::max(0, ix.blockCount + ix.blockPending));
    if (ix.ordered.size() < blocks && ix.ordered.size() < DMindexOrderedMost)
        ix.ordered.assign(std::min(std::bit_ceil(blocks), DMindexOrderedMost), dmindex::orderedBlock{});
    // A block has one place in the memo, by its number: seeks that touch many leaves find theirs.
    auto& slot = ix.ordered[(a.block * 31u + a.segment) % ix.ordered.size()];
    if (slot.generation == generation && slot.block == a)
        return true;
    const int es = ix.entrySize;
    for (int i = 1; i < n; ++i)
        if (ix.key.compare(p + 6 + (i - 1) * es, p + 6 + i * es) >= 0)
            return false;
    slot.block = a;
    slot.generation = generation;
    return true;
}

// The checks of a block just had from the cache; a block that passes is marked, so that the
// checks are not made again while its bytes stay as they are.
bool checkBlock(dmindex& ix, const dmblockaddr& a, unsigned char* p)
{
    if (p[510] != blockKind || p[511] != blockKind || static_cast<int32_t>(BYTEgetLongBE(p)) != ix.number)
        return false;
    int n = BYTEgetShortBE(p + 4);
    if (n > ix.perBlock || 6 + n * ix.entrySize > 510)
        return false;
    // The bytes after the entries are zero: every change clears what it leaves behind, so a count
    // that lies low shows here.
    static const unsigned char zeros[DMblockSize] = {};
    const int used = 6 + n * ix.entrySize;
    if (std::memcmp(p + used, zeros, static_cast<size_t>(510 - used)) != 0 || !inOrder(ix, a, p, n))
        return false;
    DMmarkChecked(p, ix.checkStamp);
    return true;
}

// A block of this index, checked.
walk readBlock(dmindex& ix, dmtrans& t, const dmblockaddr& a, unsigned char*& p)
{
    dmdatafile& f = fileOf(ix);
    DMcheckedBlock& kept = ix.checked[(a.block * 31u + a.segment) % DMindexCheckedBlocks];
    if ((p = DMcheckedAgain(kept, f.engine, t, f, a.segment, a.block)))
        return walk::ok;
    if (!DMvalidBlock(f, a.segment, a.block) || (a.segment == 1 && a.block == 0))
        return walk::broken;
    if (!DMgetBlock(f.engine, t, f, a.segment, a.block, p, false))
        return walk::error;
    if (!DMmarkedChecked(p, ix.checkStamp) && !checkBlock(ix, a, p))
        return walk::broken;
    DMkeepChecked(kept, a.segment, a.block, p);
    return walk::ok;
}

// The entry an address of an entry names must be a child block or a record slot.
bool validTarget(const dmblockaddr& a) { return a.segment != 0 && (isChild(a) || (a.index >= 1 && a.index <= 510)); }

int positionIn(const dmindex& ix, const view& b, const unsigned char* key, int parts, aim how)
{
    int n = b.count();
    switch (how) {
    case aim::first: return 0;
    case aim::last: return n - 1;
    default: break;
    }
    int lo = 0, hi = n;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        int c = ix.key.compare(b.entry(mid), key, parts);
        if (how == aim::above ? c <= 0 : c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Descends from block a at the level given, recording the path. ok: the path ends at a record
// entry; none: the tree is empty, or the key lies above every entry of the last block reached
// (its position is then the block's entry count).
walk descendFrom(dmindex& ix, dmtrans& t, dmblockaddr a, int level, const unsigned char* key, int parts, aim how)
{
    // Keys mostly come in ascending order (sequence numbers, counters): while the descent keeps
    // to the tree's right edge, a key above a block's last entry is known after one comparison.
    bool rightEdge = level == 0 && (how == aim::atLeast || how == aim::above);
    for (;; ++level) {
        if (level >= DMindexMaxPath)
            return walk::broken;
        unsigned char* p = nullptr;
        walk w = readBlock(ix, t, a, p);
        if (w != walk::ok)
            return w;
        view b{p, ix.entrySize};
        int n = b.count();
        ix.path[level].block = a;
        ix.depth = static_cast<int16_t>(level + 1);
        if (n == 0) {
            ix.path[level].position = 0;
            return level == 0 ? walk::none : walk::broken;
        }
        int pos = n;
        if (rightEdge) {
            int c = ix.key.compare(b.entry(n - 1), key, parts);
            rightEdge = how == aim::above ? c <= 0 : c < 0;
        }
        if (!rightEdge)
            pos = positionIn(ix, b, key, parts, how);
        if (pos >= n) {
            dmblockaddr last = addressOf(ix, b.entry(n - 1));
            if (!isChild(last)) {
                ix.path[level].position = static_cast<int16_t>(n);
                return walk::none;
            }
            pos = n - 1;
        }
        ix.path[level].position = static_cast<int16_t>(pos);
        dmblockaddr target = addressOf(ix, b.entry(pos));
        if (!validTarget(target))
            return walk::broken;
        if (!isChild(target))
            return walk::ok;
        a = target.blockOnly();
    }
}

walk descend(dmindex& ix, dmtrans& t, const unsigned char* key, int parts, aim how)
{
    ix.depth = 0;
    ix.pathInsertable = 0;
    if (!ix.root.isSet())
        return walk::none;
    return descendFrom(ix, t, ix.root.blockOnly(), 0, key, parts, how);
}

// Moves the path one record entry on (or back) from where it stands.
walk stepPath(dmindex& ix, dmtrans& t, bool next)
{
    ix.pathInsertable = 0;
    int level = ix.depth - 1;
    if (level < 0)
        return walk::none;
    int pos = ix.path[level].position + (next ? 1 : -1);
    for (;;) {
        unsigned char* p = nullptr;
        walk w = readBlock(ix, t, ix.path[level].block, p);
        if (w != walk::ok)
            return w;
        view b{p, ix.entrySize};
        int n = b.count();
        if (pos >= 0 && pos < n) {
            ix.path[level].position = static_cast<int16_t>(pos);
            ix.depth = static_cast<int16_t>(level + 1);
            dmblockaddr target = addressOf(ix, b.entry(pos));
            if (!validTarget(target))
                return walk::broken;
            if (!isChild(target))
                return walk::ok;
            w = descendFrom(ix, t, target.blockOnly(), level + 1, nullptr, 0, next ? aim::first : aim::last);
            return w == walk::none ? walk::broken : w;
        }
        if (level == 0)
            return walk::none;
        --level;
        pos = ix.path[level].position + (next ? 1 : -1);
    }
}

// The entry the path ends at (ok only when it stands on a record entry).
walk current(dmindex& ix, dmtrans& t, unsigned char*& entry)
{
    entry = nullptr;
    if (ix.depth <= 0)
        return walk::none;
    unsigned char* p = nullptr;
    walk w = readBlock(ix, t, ix.path[ix.depth - 1].block, p);
    if (w != walk::ok)
        return w;
    view b{p, ix.entrySize};
    int pos = ix.path[ix.depth - 1].position;
    if (pos < 0 || pos >= b.count())
        return walk::none;
    entry = b.entry(pos);
    return isChild(addressOf(ix, entry)) ? walk::none : walk::ok;
}

// Puts the path on the entry of the key and address. ok: there; none: the path stands where
// the key would go (its position may be the block's end).
walk locate(dmindex& ix, dmtrans& t, const unsigned char* key, const dmblockaddr& address)
{
    unsigned char* e = nullptr;
    if (current(ix, t, e) == walk::ok && ix.key.compare(e, key) == 0 && addressOf(ix, e) == address)
        return walk::ok;
    walk w = descend(ix, t, key, ix.key.count, aim::atLeast);
    if (w != walk::ok)
        return w;
    if (current(ix, t, e) != walk::ok)
        return walk::broken;
    return ix.key.compare(e, key) == 0 && addressOf(ix, e) == address ? walk::ok : walk::none;
}

// A step to the entry beside the one the path stands on, within its leaf block: one block read
// instead of finding the key again and moving the path. The entry stepped to, or null when the
// path does not stand on the key and address, or the entry beside lies in another block. (The
// block's entries were found in ascending order, so the step moved on.)
// The block the path ends at, read and checked: null when there is none or it is not sound.
unsigned char* pathEnd(dmindex& ix, dmtrans& t)
{
    unsigned char* p = nullptr;
    return ix.depth > 0 && readBlock(ix, t, ix.path[ix.depth - 1].block, p) == walk::ok ? p : nullptr;
}

unsigned char* stepWithinLeaf(dmindex& ix, dmtrans& t, const unsigned char* key, const dmblockaddr& address, bool next)
{
    unsigned char* p = pathEnd(ix, t);
    if (!p)
        return nullptr;
    DMpathLevel& at = ix.path[ix.depth - 1];
    view b{p, ix.entrySize};
    const int n = b.count(), pos = at.position, to = pos + (next ? 1 : -1);
    if (pos < 0 || pos >= n || to < 0 || to >= n)
        return nullptr;
    unsigned char* e = b.entry(pos);
    const dmblockaddr here = addressOf(ix, e), target = addressOf(ix, b.entry(to));
    if (isChild(here) || !(here == address) || ix.key.compare(e, key) != 0 || !validTarget(target) || isChild(target))
        return nullptr;
    ix.pathInsertable = 0;
    at.position = static_cast<int16_t>(to);
    return b.entry(to);
}

// A seek whose answer lies inside the leaf the path ends at, found there without descending from
// the root: one block read instead of one per level (a join's inner table is sought again for each
// outer row, mostly near where it stood). The answer is in the leaf when its first entry does not
// answer (then no entry of an earlier leaf can) and a later one does. The entry found, or null when
// the descent must decide.
unsigned char* seekWithinLeaf(dmindex& ix, dmtrans& t, const unsigned char* key, int parts, bool above)
{
    unsigned char* p = pathEnd(ix, t);
    if (!p)
        return nullptr;
    DMpathLevel& at = ix.path[ix.depth - 1];
    view b{p, ix.entrySize};
    const int n = b.count();
    // The first entry that answers: past the first entry and before the end.
    const int pos = positionIn(ix, b, key, parts, above ? aim::above : aim::atLeast);
    if (pos <= 0 || pos >= n || !validTarget(addressOf(ix, b.entry(pos))))
        return nullptr;
    // A block of child entries is not a leaf: the descent goes on below it.
    if (isChild(addressOf(ix, b.entry(0))) || isChild(addressOf(ix, b.entry(pos))))
        return nullptr;
    ix.pathInsertable = 0;
    at.position = static_cast<int16_t>(pos);
    return b.entry(pos);
}

walk stepFromKey(dmindex& ix, dmtrans& t, const unsigned char* key, const dmblockaddr& address, bool next)
{
    walk w = locate(ix, t, key, address);
    if (w == walk::ok)
        return stepPath(ix, t, next);
    if (w != walk::none)
        return w;
    if (ix.depth == 0)
        return walk::none;
    // The key is gone: the path stands on the first key above it, or at a block's end.
    unsigned char* e = nullptr;
    if (next) {
        if (current(ix, t, e) == walk::ok)
            return walk::ok;
        ix.path[ix.depth - 1].position--;
        return stepPath(ix, t, true);
    }
    return stepPath(ix, t, false);
}

void takeHit(dmindex& ix, dmtrans& t, DMindexHit& hit)
{
    unsigned char* e = nullptr;
    current(ix, t, e);
    if (!e)
        return;
    std::memcpy(hit.key, e, ix.keyLength);
    hit.address = addressOf(ix, e);
}

int failure(dmindex& ix, dmtrans& t, walk w)
{
    ix.depth = 0;
    if (w == walk::broken) {
        DMindexMarkDamaged(ix, t);
        return DMerrIndexBroken;
    }
    return t.pendingError ? t.pendingError : DMerrIndexBroken;
}

// The index of the data file's index table whose root the header keeps at offset 24.
bool headerRoot(const dmindex& ix)
{
    dmdatafile& f = fileOf(ix);
    return &ix.fileClass == f.indexTable && ix.number == 16386;
}

void setRoot(dmindex& ix, dmtrans& t, const dmblockaddr& root)
{
    ix.root = root.blockOnly();
    if (headerRoot(ix)) {
        dmdatafile& f = fileOf(ix);
        f.indexRoot = ix.root;
        f.sizesChanged = f.headerChanged = true;
        DMtouchHeader(f, t);
    }
    DMindexSetChanged(ix, t, false);
}

// A new empty index block of the index (pinned by the caller); false with the error.
bool newBlock(dmindex& ix, dmtrans& t, dmblockaddr& a, unsigned char*& p)
{
    if (!DMallocBlock(fileOf(ix), t, a, p))
        return false;
    BYTEputLongBE(static_cast<uint32_t>(ix.number), p);
    p[510] = p[511] = blockKind;
    DMsetBlockDirty(p);
    ix.blockPending++;
    DMindexSetChanged(ix, t, false);
    return true;
}

void freeBlock(dmindex& ix, dmtrans& t, const dmblockaddr& a)
{
    DMfreeBlock(fileOf(ix), t, a.segment, a.block);
    ix.blockPending--;
    DMindexSetChanged(ix, t, false);
}

// The block of a path level, held for a change.
unsigned char* levelBlock(dmindex& ix, dmtrans& t, int level)
{
    unsigned char* p = nullptr;
    return readBlock(ix, t, ix.path[level].block, p) == walk::ok ? p : nullptr;
}

// After the entry at (level, pos) changed its key: while it is the last of its block, the
// parent's entry for the block takes that key.
int keyChanged(dmindex& ix, dmtrans& t, int level, int pos)
{
    for (; level > 0; --level) {
        unsigned char* p = levelBlock(ix, t, level);
        if (!p)
            return failure(ix, t, walk::broken);
        view b{p, ix.entrySize};
        if (pos != b.count() - 1)
            return 0;
        unsigned char key[DMindexMaxKey + 1];
        std::memcpy(key, b.entry(pos), ix.keyLength);
        unsigned char* q = levelBlock(ix, t, level - 1);
        if (!q)
            return failure(ix, t, walk::broken);
        view parent{q, ix.entrySize};
        pos = ix.path[level - 1].position;
        if (pos < 0 || pos >= parent.count())
            return failure(ix, t, walk::broken);
        std::memcpy(parent.entry(pos), key, ix.keyLength);
        DMsetBlockDirty(q);
    }
    return 0;
}

int insertAt(dmindex& ix, dmtrans& t, int level, const unsigned char* entry);

// Splits the full block of a level with the entry put in at the level's position.
int split(dmindex& ix, dmtrans& t, int level, const unsigned char* entry)
{
    const int es = ix.entrySize;
    unsigned char* p = levelBlock(ix, t, level);
    if (!p)
        return failure(ix, t, walk::broken);
    DMpinnedBlock pin(p);
    // Every block the split needs is had before anything changes, so a failure leaves the tree whole.
    dmblockaddr lowAddress, movedAddress;
    unsigned char* low = nullptr;
    unsigned char* moved = nullptr;
    if (!newBlock(ix, t, lowAddress, low)) {
        DMindexMarkIncomplete(ix, t);
        return t.pendingError ? t.pendingError : ERRnoMemory;
    }
    DMpinnedBlock pinLow(low);
    DMpinnedBlock pinMoved;
    if (level == 0) {
        if (!newBlock(ix, t, movedAddress, moved)) {
            DMindexMarkIncomplete(ix, t);
            return t.pendingError ? t.pendingError : ERRnoMemory;
        }
        pinMoved.reset(moved);
    }
    view b{p, es};
    int n = b.count();
    int pos = ix.path[level].position;
    unsigned char all[2 * DMblockSize];
    std::memcpy(all, b.entry(0), static_cast<size_t>(pos * es));
    std::memcpy(all + pos * es, entry, static_cast<size_t>(es));
    std::memcpy(all + (pos + 1) * es, b.entry(pos), static_cast<size_t>((n - pos) * es));
    int g = ix.splitCount ? ix.splitCount - 1 : (ix.perBlock + 1) / 2;
    g = std::clamp(g, 1, n - 1);
    int lowCount = pos <= g ? g + 1 : g;
    view l{low, es};
    std::memcpy(l.entry(0), all, static_cast<size_t>(lowCount * es));
    l.setCount(lowCount);
    std::memset(b.entry(0), 0, static_cast<size_t>(504));
    std::memcpy(b.entry(0), all + lowCount * es, static_cast<size_t>((n + 1 - lowCount) * es));
    b.setCount(n + 1 - lowCount);
    DMsetBlockDirty(p);
    DMsetBlockDirty(low);
    unsigned char lowEntry[DMindexMaxKey + 5];
    std::memcpy(lowEntry, l.entry(lowCount - 1), ix.keyLength);
    putAddress(ix, lowEntry, dmblockaddr{lowAddress.segment, DMchildIndex, lowAddress.block});
    if (level == 0) {
        // The root keeps its place: its entries move to a block of their own beneath it.
        view m{moved, es};
        std::memcpy(m.entry(0), b.entry(0), static_cast<size_t>(b.count() * es));
        m.setCount(b.count());
        DMsetBlockDirty(moved);
        unsigned char movedEntry[DMindexMaxKey + 5];
        std::memcpy(movedEntry, m.entry(m.count() - 1), ix.keyLength);
        putAddress(ix, movedEntry, dmblockaddr{movedAddress.segment, DMchildIndex, movedAddress.block});
        std::memset(b.entry(0), 0, static_cast<size_t>(504));
        std::memcpy(b.entry(0), lowEntry, static_cast<size_t>(es));
        std::memcpy(b.entry(1), movedEntry, static_cast<size_t>(es));
        b.setCount(2);
        return 0;
    }
    // The parent: the old block's entry takes its (new) highest key; the new block's goes before it.
    unsigned char highKey[DMindexMaxKey + 1];
    std::memcpy(highKey, b.entry(b.count() - 1), ix.keyLength);
    pin.release();
    unsigned char* q = levelBlock(ix, t, level - 1);
    if (!q)
        return failure(ix, t, walk::broken);
    view parent{q, es};
    int at = ix.path[level - 1].position;
    if (at < 0 || at >= parent.count())
        return failure(ix, t, walk::broken);
    std::memcpy(parent.entry(at), highKey, ix.keyLength);
    DMsetBlockDirty(q);
    return insertAt(ix, t, level - 1, lowEntry);
}

// Puts an entry into the block of a level at the level's position.
int insertAt(dmindex& ix, dmtrans& t, int level, const unsigned char* entry)
{
    unsigned char* p = levelBlock(ix, t, level);
    if (!p)
        return failure(ix, t, walk::broken);
    view b{p, ix.entrySize};
    int n = b.count();
    int pos = ix.path[level].position;
    if (pos < 0 || pos > n)
        return failure(ix, t, walk::broken);
    if (n >= ix.perBlock)
        return split(ix, t, level, entry);
    std::memmove(b.entry(pos + 1), b.entry(pos), static_cast<size_t>((n - pos) * ix.entrySize));
    std::memcpy(b.entry(pos), entry, ix.entrySize);
    b.setCount(n + 1);
    DMsetBlockDirty(p);
    return 0;
}

// Takes the entry at a level's position out of its block, collapsing the block when it is left
// empty or with one entry (the root excepted).
int removeAt(dmindex& ix, dmtrans& t, int level)
{
    unsigned char* p = levelBlock(ix, t, level);
    if (!p)
        return failure(ix, t, walk::broken);
    view b{p, ix.entrySize};
    int n = b.count();
    int pos = ix.path[level].position;
    if (pos < 0 || pos >= n)
        return failure(ix, t, walk::broken);
    std::memmove(b.entry(pos), b.entry(pos + 1), static_cast<size_t>((n - pos - 1) * ix.entrySize));
    std::memset(b.entry(n - 1), 0, ix.entrySize);
    b.setCount(n - 1);
    DMsetBlockDirty(p);
    int left = n - 1;
    if (level == 0)
        return 0;
    if (left == 0) {
        freeBlock(ix, t, ix.path[level].block);
        return removeAt(ix, t, level - 1);
    }
    if (left == 1) {
        unsigned char only[DMindexMaxKey + 5];
        std::memcpy(only, b.entry(0), ix.entrySize);
        freeBlock(ix, t, ix.path[level].block);
        unsigned char* q = levelBlock(ix, t, level - 1);
        if (!q)
            return failure(ix, t, walk::broken);
        view parent{q, ix.entrySize};
        int at = ix.path[level - 1].position;
        if (at < 0 || at >= parent.count())
            return failure(ix, t, walk::broken);
        std::memcpy(parent.entry(at), only, ix.entrySize);
        DMsetBlockDirty(q);
        return keyChanged(ix, t, level - 1, at);
    }
    if (pos == left) {
        // The block's highest key went: its parent entry follows it.
        ix.path[level].position = static_cast<int16_t>(left - 1);
        return keyChanged(ix, t, level, left - 1);
    }
    return 0;
}

bool internalIndex(const dmindex& ix) { return ix.number >= 16385 && ix.number <= 16388; }

}  // namespace

// ---- index objects ----

dmindex::dmindex(dmfileclass& c, int32_t number_, const dmblockaddr& row_) : fileClass(c), number(number_), row(row_)
{
    key.order = &c.dataFile.localisation;
}

dmindex::~dmindex() { key.free(); }

bool DMaddIndexObject(dmfileclass& c, dmtrans& t, dmindex*& out, int32_t number, const dmblockaddr& row)
{
    out = new (std::nothrow) dmindex(c, number, row);
    if (!out) {
        TRANSsetError(t, ERRnoMemory, false);
        return false;
    }
    out->prev = nullptr;
    if (!c.indexes) {
        c.indexes = out;
    } else {
        dmindex* last = c.indexes;
        while (last->next)
            last = last->next;
        last->next = out;
        out->prev = last;
    }
    c.indexVersion++;
    if (c.dataFile.indexTable && c.dataFile.indexTableBuffer && row.isSet() && !DMindexReadDescriptor(*out, t)) {
        DMremoveIndexObject(c, out);
        out = nullptr;
        return false;
    }
    return true;
}

void DMremoveIndexObject(dmfileclass& c, dmindex* ix)
{
    if (!ix)
        return;
    if (ix->prev)
        ix->prev->next = ix->next;
    else if (c.indexes == ix)
        c.indexes = ix->next;
    if (ix->next)
        ix->next->prev = ix->prev;
    c.indexVersion++;
    DMforgetIndexEntries(c, ix);
    delete ix;
}

dmindex* DMfindIndexObject(const dmfileclass& c, int32_t number)
{
    for (dmindex* ix = c.indexes; ix; ix = ix->next)
        if (ix->number == number)
            return ix;
    return nullptr;
}

bool DMindexFirstPartShort(dmindex& ix)
{
    if (ix.firstPartShortKnown)
        return ix.firstPartShort;
    const dmbuffer* b = ix.fileClass.buffers;
    if (!b || ix.key.count == 0)
        return false;
    const DMkeyPart& p = ix.key.parts[0];
    int32_t whole = DMpackedSize(p.kind);
    if (whole == 0) {
        const crbcol* c = b->column(p.column);
        whole = c ? c->maxLength : 0;
    }
    if (p.column < 0)
        whole = 4;
    whole += p.noNull ? 0 : 1;
    ix.firstPartShort = p.start != 0 || whole <= 0 || p.length < whole ? 1 : 0;
    ix.firstPartShortKnown = 1;
    return ix.firstPartShort;
}

namespace {

// A value's bytes in the form of the key's first part, not cut to the part's length: from the
// part's start, upper-cased or ranked as the part's are. The null byte is left out: the key
// images, whose first parts agree before this is asked, have compared it already.
void wholePartBytes(const DMkeyDesc& key, fldval& value, std::vector<unsigned char>& out)
{
    const DMkeyPart& p = key.parts[0];
    int32_t n = 0;
    value.encodeColumn(p.kind, false, 0, nullptr, n, true);
    out.assign(static_cast<size_t>(std::max<int32_t>(n, 0)), 0);
    if (n > 0)
        value.encodeColumn(p.kind, false, n, out.data(), n, true);
    out.resize(static_cast<size_t>(std::clamp<int32_t>(n, 0, static_cast<int32_t>(out.size()))));
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(std::min(out.size(), size_t(p.start))));
    unsigned char* v = out.data();
    const auto count = static_cast<int32_t>(out.size());
    if (p.caseInsensitive && count > 0)
        CHRSETupperText(v, count, STRtagInternal);
    if (p.kind == PRcodeNatChar) {
        const uint8_t* ranks = (key.order ? key.order->bytes() : LOCcurrentTable().bytes()) + 256;
        for (int32_t i = 0; i < count; ++i)
            v[i] = ranks[v[i]];
    }
}

}  // namespace

int DMindexCompareWhole(const dmindex& ix, crb& row, fldval& value)
{
    if (ix.key.count == 0)
        return 0;
    fldval* mine = row.getFieldVal(ix.key.parts[0].column, false);
    if (!mine)
        return -1;
    std::vector<unsigned char> a, b;
    wholePartBytes(ix.key, *mine, a);
    wholePartBytes(ix.key, value, b);
    // Texts in their key form compare as bytes, the shorter first when one begins the other.
    const size_t n = std::min(a.size(), b.size());
    int r = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (r == 0)
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    return r < 0 ? -1 : 1;
}

// ---- the descriptor ----

uint32_t DMindexColumnsCounter = 1;

void DMindexDecodeDescriptor(dmindex& ix, const unsigned char* bytes, int32_t length)
{
    DMindexColumnsChanged();
    ix.forgetChecked();
    unsigned char d[DMindexDescriptorSize] = {};
    if (bytes && length > 0)
        std::memcpy(d, bytes, static_cast<size_t>(std::min<int32_t>(length, DMindexDescriptorSize)));
    ix.column = static_cast<int16_t>(BYTEgetShortBE(d));
    ix.unique = d[2] ? 1 : 0;
    ix.disabled = d[3] ? 1 : 0;
    ix.incomplete = d[4] ? 1 : 0;
    ix.damaged = d[5] ? 1 : 0;
    ix.descending = d[6] ? 1 : 0;
    ix.root = DMdecodeAddress(fileOf(ix).mode1, d + 8).blockOnly();
    ix.blockCount = static_cast<int32_t>(BYTEgetLongBE(d + 12));
    ix.keyLength = d[16];
    ix.entrySize = d[17];
    ix.perBlock = BYTEgetShortBE(d + 18);
    ix.splitCount = BYTEgetShortBE(d + 20);
    ix.blockPending = 0;
}

void DMindexEncodeDescriptor(const dmindex& ix, unsigned char out[DMindexDescriptorSize])
{
    std::memset(out, 0, DMindexDescriptorSize);
    BYTEputShortBE(static_cast<uint16_t>(ix.column), out);
    out[2] = ix.unique;
    out[3] = ix.disabled;
    out[4] = ix.incomplete;
    out[5] = ix.damaged;
    out[6] = ix.descending;
    DMencodeAddress(fileOf(ix).mode1, ix.root, out + 8);
    BYTEputLongBE(static_cast<uint32_t>(ix.blockCount == DMindexCleared ? 0 : ix.blockCount), out + 12);
    out[16] = ix.keyLength;
    out[17] = ix.entrySize;
    BYTEputShortBE(ix.perBlock, out + 18);
    BYTEputShortBE(ix.splitCount, out + 20);
}

bool DMindexReadDescriptor(dmindex& ix, dmtrans& t)
{
    dmdatafile& f = fileOf(ix);
    dmbuffer* rows = f.indexTableBuffer;
    if (!rows || !ix.row.isSet()) {
        TRANSsetError(t, DMerrNotFound, true);
        return false;
    }
    int saved = t.pendingError;
    int e = DMreadRecord(t, *rows, ix.row, false);
    if (e || rows->sequence != static_cast<uint32_t>(ix.number)) {
        TRANSsetError(
            t,
            e && e != DMerrPending ? e : (t.pendingError && t.pendingError != saved ? t.pendingError : DMerrClassGone),
            true);
        return false;
    }
    unsigned char* bytes = nullptr;
    int32_t length = 0;
    if (fldval* v = rows->getFieldVal(4, false))
        v->getRaw(bytes, length);
    uint8_t oldLength = ix.keyLength;
    DMindexDecodeDescriptor(ix, bytes, length);
    bytes = nullptr;
    length = 0;
    if (fldval* v = rows->getFieldVal(5, false))
        v->getRaw(bytes, length);
    ix.key.readStored(bytes, length);
    ix.key.order = &f.localisation;
    ix.firstPartShortKnown = 0;
    ix.descriptorChanged = ix.definitionChanged = 0;
    // Keys made through a damaged description of a table index would not be the ones every lookup
    // of the tables makes: the rows changed through it could no longer be found.
    DMkeepInternalShape(ix);
    if (oldLength != ix.keyLength)
        ix.fileClass.indexVersion++;
    if (!ix.usable()) {
        // Its keys cannot be built or compared: it is kept out of record changes until rebuilt.
        ix.damaged = 1;
        ix.disabled = 1;
    }
    return true;
}

bool DMindexWriteDescriptor(dmindex& ix, dmtrans& t)
{
    dmdatafile& f = fileOf(ix);
    dmbuffer* rows = f.indexTableBuffer;
    if (!rows || !ix.row.isSet()) {
        ix.descriptorChanged = ix.definitionChanged = 0;
        return true;
    }
    if (int e = DMreadRecord(t, *rows, ix.row, false)) {
        TRANSsetError(t, e == DMerrNotFound ? DMerrClassGone : e, false);
        return false;
    }
    unsigned char stored[DMindexDescriptorSize] = {};
    unsigned char* bytes = nullptr;
    int32_t length = 0;
    if (fldval* v = rows->getFieldVal(4, false))
        v->getRaw(bytes, length);
    if (bytes && length > 0)
        std::memcpy(stored, bytes, static_cast<size_t>(std::min<int32_t>(length, DMindexDescriptorSize)));
    int32_t base = ix.blockCount == DMindexCleared ? 0 : static_cast<int32_t>(BYTEgetLongBE(stored + 12));
    int64_t count = int64_t{std::max(base, 0)} + ix.blockPending;
    ix.blockCount = static_cast<int32_t>(std::clamp<int64_t>(count, 0, INT32_MAX));
    ix.blockPending = 0;
    unsigned char d[DMindexDescriptorSize];
    DMindexEncodeDescriptor(ix, d);
    if (!ix.definitionChanged) {
        // Only the fields that move with the tree; the rest stays as the row has it.
        std::memcpy(stored + 3, d + 3, 3);
        std::memcpy(stored + 8, d + 8, 8);
        std::memcpy(d, stored, DMindexDescriptorSize);
    }
    fldvalbuf v;
    v.setData(fftBinary, d, DMindexDescriptorSize, 0);
    rows->assignCol(4, v, true, false, false);
    if (ix.definitionChanged) {
        unsigned char k[DMkeyStoredMaximum];
        ix.key.writeStored(k);
        v.setData(fftBinary, k, ix.key.storedSize(), 0);
        rows->assignCol(5, v, true, false, false);
    }
    if (int e = DMupdateRecord(t, *rows)) {
        TRANSsetError(t, e, false);
        return false;
    }
    ix.descriptorChanged = ix.definitionChanged = 0;
    return true;
}

void DMindexSetChanged(dmindex& ix, dmtrans& t, bool definition)
{
    (void)t;
    ix.descriptorChanged = 1;
    if (definition)
        ix.definitionChanged = 1;
    ix.fileClass.structureChanged = 1;
    ix.fileClass.descriptorChanged = 1;
}

void DMindexMarkDamaged(dmindex& ix, dmtrans& t)
{
    if (ix.damaged)
        return;
    ix.damaged = 1;
    if (t.active && !DMisReadOnly(ix.fileClass))
        DMindexSetChanged(ix, t, false);
}

void DMindexMarkIncomplete(dmindex& ix, dmtrans& t)
{
    if (ix.incomplete)
        return;
    ix.incomplete = 1;
    if (t.active && !DMisReadOnly(ix.fileClass))
        DMindexSetChanged(ix, t, false);
}

// ---- searches ----

namespace {

// Whether the entry a step reached lies beyond the key it started from (keys are unique, so the
// next one is above it and the previous one below): a step that comes back, or stays, walks a
// tree whose order is broken and would go round for ever.
bool movedOn(dmindex& ix, dmtrans& t, const unsigned char* from, bool next)
{
    unsigned char* e = nullptr;
    if (current(ix, t, e) != walk::ok)
        return false;
    int c = ix.key.compare(e, from);
    return next ? c > 0 : c < 0;
}

// The answer of a search that needs no record buffer: the hit, none, or the failure.
int answer(dmindex& ix, dmtrans& t, walk w, DMindexHit& hit)
{
    if (w == walk::ok) {
        takeHit(ix, t, hit);
        return 0;
    }
    return w == walk::none ? DMerrNoRecord : failure(ix, t, w);
}

}  // namespace

int DMindexSeek(dmindex& ix, dmtrans& t, const unsigned char* key, int parts, bool above, DMindexHit& hit)
{
    if (!ix.usable())
        return failure(ix, t, walk::broken);
    walk w = descend(ix, t, key, parts, above ? aim::above : aim::atLeast);
    int r = answer(ix, t, w, hit);
    // A seek of all value parts that found no equal key leaves the path where the key goes.
    bool equal = r == 0 && ix.key.compare(hit.key, key, parts) == 0;
    if ((r == 0 || r == DMerrNoRecord) && ix.depth > 0 && !above && parts == ix.valueParts() && !equal) {
        ix.pathInsertable = 1;
        ix.pathGeneration = ix.fileClass.dataFile.generation;
        std::memcpy(ix.pathKey, key, ix.keyLength);
    }
    return r;
}

int DMindexFirst(dmindex& ix, dmtrans& t, bool last, DMindexHit& hit)
{
    if (!ix.usable())
        return failure(ix, t, walk::broken);
    return answer(ix, t, descend(ix, t, nullptr, 0, last ? aim::last : aim::first), hit);
}

int DMindexStep(dmindex& ix, dmtrans& t, bool next, DMindexHit& hit)
{
    if (!ix.usable())
        return failure(ix, t, walk::broken);
    walk w = stepFromKey(ix, t, hit.key, hit.address, next);
    if (w == walk::ok && !movedOn(ix, t, hit.key, next))
        w = walk::broken;
    return answer(ix, t, w, hit);
}

namespace {

// One attempt of a search: the hit, or none, or a failure.
walk attempt(dmindex& ix, dmtrans& t, int op, const unsigned char* key, int parts, const unsigned char* from,
             const dmblockaddr& fromAddress)
{
    switch (op) {
    case DMsearchFirst: return descend(ix, t, nullptr, 0, aim::first);
    case DMsearchLast: return descend(ix, t, nullptr, 0, aim::last);
    case DMsearchNext:
    case DMsearchPrevious:
        if (!from)
            return descend(ix, t, nullptr, 0, op == DMsearchNext ? aim::first : aim::last);
        return stepFromKey(ix, t, from, fromAddress, op == DMsearchNext);
    case DMsearchAtLeast: return descend(ix, t, key, parts, aim::atLeast);
    case DMsearchAbove: return descend(ix, t, key, parts, aim::above);
    default: return walk::none;
    }
}

}  // namespace

int DMindexSearch(int op, dmtrans& t, dmbuffer& b, DMindexEntry& entry, const unsigned char* key, int32_t length,
                  bool positionOnly)
{
    if (op < DMsearchFirst || op > DMsearchAbove || !entry.index)
        return DMerrNoRecord;
    dmindex* ix = entry.index;
    const int32_t number = ix->number;
    dmfileclass* c = &ix->fileClass;
    dmdatafile& f = c->dataFile;
    bool stepping = op == DMsearchNext || op == DMsearchPrevious;
    if (f.shared && !positionOnly && !stepping)
        DMcheckChangeCounter(f);
    if (!DMreadHeader(f, t, false, true) || !DMloadClass(*c, t, false, true))
        return t.pendingError ? t.pendingError : DMerrNotFound;
    // Loading the class may have made its index objects again.
    DMindexEntry* e = b.findIndexEntry(number);
    if (!e)
        return DMerrNoRecord;
    ix = e->index;
    // A damaged index answers so until it is rebuilt: its records are there, it cannot find them.
    if (!ix->usable() || ix->damaged)
        return ix->damaged ? DMerrIndexBroken : failure(*ix, t, walk::broken);
    // A kept index holds a key for every record: without a tree it has lost them.
    if (!ix->root.isSet() && c->recordCount > 0 && ix->maintained() && !ix->incomplete)
        return failure(*ix, t, walk::broken);
    // The key lives here: a retry reads the definition again, which renews the descriptor.
    unsigned char wanted[DMindexMaxKey + 1] = {};
    const unsigned char* from = nullptr;
    dmblockaddr fromAddress;
    if (op == DMsearchAtLeast || op == DMsearchAbove) {
        if (key) {
            std::memset(wanted, 0, ix->keyLength);
            std::memcpy(wanted, key, static_cast<size_t>(std::clamp<int32_t>(length, 0, ix->keyLength)));
        } else {
            ix->key.makeKey(&b, wanted);
        }
    } else if (stepping && b.hasCurrent()) {
        DMbufferStoredKeys(b, e);
        if (!e->valid)
            DMbufferComputeKeys(b);
        from = e->key;
        fromAddress = b.address;
    } else if (stepping && e->gone) {
        from = e->key;  // the deleted record's key, no longer in the index
    }
    int parts = ix->valueParts();
    walk w = walk::none;
    // Most steps stay within the leaf the path stands on.
    const unsigned char* beside = nullptr;
    if (stepping && from) {
        int saved = t.pendingError;
        beside = stepWithinLeaf(*ix, t, from, fromAddress, op == DMsearchNext);
        t.pendingError = saved;
    } else if ((op == DMsearchAtLeast || op == DMsearchAbove) && !f.shared) {
        // A file nobody else writes keeps the path's blocks as this process left them.
        int saved = t.pendingError;
        beside = seekWithinLeaf(*ix, t, wanted, parts, op == DMsearchAbove);
        t.pendingError = saved;
    }
    for (int tries = 0; tries < searchAttempts && !beside; ++tries) {
        int saved = t.pendingError;
        w = attempt(*ix, t, op, wanted, parts, from, fromAddress);
        if (w == walk::ok && from && !movedOn(*ix, t, from, op == DMsearchNext))
            w = walk::broken;
        if (w != walk::broken)
            break;
        // A stale or broken block: everything is read again before the next try.
        t.pendingError = saved;
        ix->depth = 0;
        DMcheckChangeCounter(f);
        if (!internalIndex(*ix) && !DMindexReadDescriptor(*ix, t))
            return t.pendingError;
        if (!ix->usable())
            break;
    }
    if (beside)
        w = walk::ok;
    if (w == walk::broken) {
        DMindexMarkDamaged(*ix, t);
        return DMerrIndexBroken;
    }
    if (w == walk::error)
        return t.pendingError ? t.pendingError : DMerrNotFound;
    if (w == walk::none)
        return DMerrNoRecord;
    DMindexHit hit;
    if (beside) {
        std::memcpy(hit.key, beside, ix->keyLength);
        hit.address = addressOf(*ix, beside);
    } else {
        takeHit(*ix, t, hit);
    }
    int result = 0;
    if ((op == DMsearchAtLeast || op == DMsearchAbove) && ix->key.compare(hit.key, wanted, parts) == 0)
        result = errFound;
    if (positionOnly) {
        DMbufferTakePosition(b, *e, hit.key, hit.address);
        return result;
    }
    if (int r = DMreadRecord(t, b, hit.address, false)) {
        if (r == DMerrNotFound)
            return failure(*ix, t, walk::broken);
        // A record that cannot be read (damaged, locked) still holds its place in the index: the
        // next step goes on after it rather than from the start, where a walk would go round
        // for ever.
        if (DMindexEntry* at = b.findIndexEntry(number))
            DMbufferTakePosition(b, *at, hit.key, hit.address);
        return r;
    }
    // The key ends with the sequence number of its record: another record there is a key that
    // points astray.
    if (ix->keyLength >= 4 && b.sequence != BYTEgetLongBE(hit.key + ix->keyLength - 4)) {
        b.forgetRecord(&t);
        return failure(*ix, t, walk::broken);
    }
    // The record stands where the index has it: a step goes on from there, even when a damaged
    // value of the record would make another key.
    if (DMindexEntry* at = b.findIndexEntry(number)) {
        std::memcpy(at->key, hit.key, ix->keyLength);
        at->valid = 1;
    }
    return result;
}

// ---- a leaf at once ----

int16_t DMindexLeafRest(dmindex& ix, dmtrans& t, const unsigned char* key, const dmblockaddr& address,
                        std::vector<unsigned char>& out, dmblockaddr& leaf)
{
    out.clear();
    unsigned char* e = nullptr;
    if (!ix.usable() || ix.damaged || current(ix, t, e) != walk::ok || ix.key.compare(e, key) != 0 ||
        !(addressOf(ix, e) == address))
        return 0;
    const int level = ix.depth - 1;
    unsigned char* p = nullptr;
    if (readBlock(ix, t, ix.path[level].block, p) != walk::ok)
        return 0;
    view b{p, ix.entrySize};
    const int from = ix.path[level].position + 1;
    int n = b.count();
    // Record entries only: a leaf holds nothing else, and a block that does is left to the steps.
    for (int i = from; i < n; ++i)
        if (!validTarget(addressOf(ix, b.entry(i))) || isChild(addressOf(ix, b.entry(i))))
            return 0;
    if (from < n)
        out.assign(b.entry(from), b.entry(n));
    leaf = ix.path[level].block;
    return static_cast<int16_t>(from);
}

bool DMindexPathAt(dmindex& ix, const dmblockaddr& leaf, int16_t position)
{
    if (ix.depth <= 0 || !(ix.path[ix.depth - 1].block == leaf))
        return false;
    ix.path[ix.depth - 1].position = position;
    ix.pathInsertable = 0;
    return true;
}

bool DMindexPlacePath(dmindex& ix, dmtrans& t, const unsigned char* key, const dmblockaddr& address)
{
    return ix.usable() && !ix.damaged && locate(ix, t, key, address) == walk::ok;
}

int16_t DMindexNextLeaf(dmindex& ix, dmtrans& t, const unsigned char* key, const dmblockaddr& address,
                        std::vector<unsigned char>& out, dmblockaddr& leaf)
{
    out.clear();
    if (!ix.usable() || ix.damaged || ix.depth <= 0)
        return -1;
    unsigned char* p = pathEnd(ix, t);
    const int at = ix.path[ix.depth - 1].position;
    if (!p || at != view{p, ix.entrySize}.count() - 1)
        return -1;
    const unsigned char* e = view{p, ix.entrySize}.entry(at);
    if (ix.key.compare(e, key) != 0 || !(addressOf(ix, e) == address))
        return -1;
    // Whatever goes wrong is left to the usual step, which reports it: the path as it was.
    DMpathLevel saved[DMindexMaxPath];
    const int16_t depth = ix.depth;
    std::copy(ix.path, ix.path + depth, saved);
    const int pending = t.pendingError;
    auto giveUp = [&] {
        std::copy(saved, saved + depth, ix.path);
        ix.depth = depth;
        t.pendingError = pending;
        out.clear();
        return int16_t(-1);
    };
    if (stepPath(ix, t, true) != walk::ok || !(p = pathEnd(ix, t)))
        return giveUp();
    view b{p, ix.entrySize};
    const int level = ix.depth - 1, from = ix.path[level].position, n = b.count();
    // Keys are unique: the step moved on, or the tree's order is broken.
    if (from >= n || ix.key.compare(b.entry(from), key) <= 0)
        return giveUp();
    for (int i = from; i < n; ++i) {
        const dmblockaddr a = addressOf(ix, b.entry(i));
        if (!validTarget(a) || isChild(a))
            return giveUp();
    }
    out.assign(b.entry(from), b.entry(n));
    leaf = ix.path[level].block;
    return static_cast<int16_t>(from);
}


int DMindexReadEntry(dmtrans& t, dmbuffer& b, dmindex& ix, const unsigned char* entry)
{
    dmfileclass& c = ix.fileClass;
    const int32_t number = ix.number;
    if (!DMreadHeader(c.dataFile, t, false, true) || !DMloadClass(c, t, false, true))
        return t.pendingError ? t.pendingError : DMerrNotFound;
    // Loading the class may have made its index objects again: the copy of the leaf is then not
    // of this index any more, and the walk steps as it would have.
    DMindexEntry* e = b.findIndexEntry(number);
    if (!e || e->index != &ix || !ix.usable() || ix.damaged)
        return 1;
    // As a step of the index would take the entry: its record read, and checked to be the one
    // its key names.
    const dmblockaddr address = addressOf(ix, entry);
    if (int r = DMreadRecord(t, b, address, false))
        return r == DMerrNotFound ? failure(ix, t, walk::broken) : r;
    if (ix.keyLength >= 4 && b.sequence != BYTEgetLongBE(entry + ix.keyLength - 4)) {
        b.forgetRecord(&t);
        return failure(ix, t, walk::broken);
    }
    if (DMindexEntry* at = b.findIndexEntry(number)) {
        std::memcpy(at->key, entry, ix.keyLength);
        at->valid = 1;
    }
    return 0;
}

// ---- changes ----

int DMindexInsert(dmindex& ix, dmtrans& t, const unsigned char* key, const dmblockaddr& address)
{
    if (!ix.usable())
        return failure(ix, t, walk::broken);
    unsigned char entry[DMindexMaxKey + 5];
    std::memcpy(entry, key, ix.keyLength);
    putAddress(ix, entry, address);
    if (!ix.root.isSet()) {
        dmblockaddr a;
        unsigned char* p = nullptr;
        if (!newBlock(ix, t, a, p)) {
            DMindexMarkIncomplete(ix, t);
            return t.pendingError ? t.pendingError : ERRnoMemory;
        }
        view b{p, ix.entrySize};
        std::memcpy(b.entry(0), entry, ix.entrySize);
        b.setCount(1);
        DMsetBlockDirty(p);
        setRoot(ix, t, a);
        return 0;
    }
    // Right after a seek that found no key with these value parts, the path stands where the
    // key goes: at every level the same entries hold as for the whole key.
    bool ready = ix.pathInsertable && ix.depth > 0 && ix.pathGeneration == ix.fileClass.dataFile.generation &&
                 ix.key.compare(ix.pathKey, key, ix.valueParts()) == 0 && ix.valueParts() < ix.key.count;
    if (!ready) {
        walk w = descend(ix, t, key, ix.key.count, aim::atLeast);
        if (w == walk::broken || w == walk::error || ix.depth == 0)
            return failure(ix, t, w == walk::error ? w : walk::broken);
        // Two equal keys would put the tree out of order, and every later walk of it would find it
        // broken. Only records sharing a sequence number (on a damaged file) give them: the second
        // is refused, and the tree stays whole.
        unsigned char* at = nullptr;
        if (current(ix, t, at) == walk::ok && ix.key.compare(at, key) == 0) {
            ix.depth = 0;
            return DMerrDuplicate;
        }
    }
    ix.pathInsertable = 0;
    int e = insertAt(ix, t, ix.depth - 1, entry);
    ix.depth = 0;
    return e;
}

int DMindexDelete(dmindex& ix, dmtrans& t, const unsigned char* key, const dmblockaddr& address)
{
    if (!ix.usable())
        return failure(ix, t, walk::broken);
    walk w = locate(ix, t, key, address);
    if (w == walk::none) {
        ix.depth = 0;
        return DMerrNotFound;
    }
    if (w != walk::ok)
        return failure(ix, t, w);
    int e = removeAt(ix, t, ix.depth - 1);
    ix.depth = 0;
    return e;
}

int DMindexReplaceAddress(dmindex& ix, dmtrans& t, const unsigned char* key, const dmblockaddr& from,
                          const dmblockaddr& to)
{
    if (!ix.usable())
        return failure(ix, t, walk::broken);
    walk w = locate(ix, t, key, from);
    if (w == walk::none)
        return DMerrNotFound;
    if (w != walk::ok)
        return failure(ix, t, w);
    unsigned char* p = levelBlock(ix, t, ix.depth - 1);
    if (!p)
        return failure(ix, t, walk::broken);
    view b{p, ix.entrySize};
    putAddress(ix, b.entry(ix.path[ix.depth - 1].position), to);
    DMsetBlockDirty(p);
    return 0;
}

int DMindexClear(dmindex& ix, dmtrans& t)
{
    dmdatafile& f = fileOf(ix);
    if (f.readOnly)
        return TRANSsetError(t, DMerrReadOnly, false);
    ix.depth = 0;
    // Every block reachable from the root goes, as far as the blocks can be read; the walk never
    // visits more blocks than the file has.
    uint32_t limit = 1;
    for (int s = 1; s <= f.segmentCount; ++s)
        limit += f.seg[s].size;
    std::vector<dmblockaddr> pending;
    if (ix.root.isSet() && ix.usable())
        pending.push_back(ix.root.blockOnly());
    uint32_t visited = 0;
    while (!pending.empty() && visited < limit) {
        dmblockaddr a = pending.back();
        pending.pop_back();
        ++visited;
        unsigned char* p = nullptr;
        int saved = t.pendingError;
        walk w = readBlock(ix, t, a, p);
        if (w == walk::error)
            return t.pendingError;
        if (w != walk::ok) {
            t.pendingError = saved;
            continue;
        }
        view b{p, ix.entrySize};
        for (int i = 0; i < b.count(); ++i) {
            dmblockaddr child = addressOf(ix, b.entry(i));
            if (isChild(child))
                pending.push_back(child.blockOnly());
        }
        // A freed block is zeros, so a block reached twice is not freed twice.
        freeBlock(ix, t, a);
        if (visited % 10 == 0)
            TIMEdelay(false, 20, false);
    }
    ix.root = dmblockaddr{};
    ix.damaged = ix.incomplete = 0;
    ix.blockCount = DMindexCleared;
    ix.blockPending = 0;
    // The header keeps this index's root for the life of the file and an open refuses a file
    // without it: a rebuild that finds no rows to put back must still leave an empty root.
    if (headerRoot(ix)) {
        dmblockaddr a;
        unsigned char* p = nullptr;
        setRoot(ix, t, newBlock(ix, t, a, p) ? a : dmblockaddr{});
    }
    DMindexSetChanged(ix, t, true);
    return t.pendingError;
}

int DMindexDrop(dmindex& ix, dmtrans& t)
{
    dmfileclass& c = ix.fileClass;
    dmdatafile& f = c.dataFile;
    if (int e = DMindexClear(ix, t))
        return e;
    if (f.indexTableBuffer && ix.row.isSet()) {
        dmbuffer& rows = *f.indexTableBuffer;
        int e = DMreadRecord(t, rows, ix.row, false);
        if (!e)
            e = DMdeleteRecord(t, rows, false);
        if (e)
            return TRANSsetError(t, e == 27 ? t.pendingError : e, false);
    }
    c.structureChanged = 1;
    c.descriptorChanged = 1;
    DMremoveIndexObject(c, &ix);
    return 0;
}
