// Shared key lists in data file blocks: see keylist.h.
#include "datafile/keylist.h"

#include <climits>
#include <cstring>

#include "core/byteorder.h"
#include "core/file.h"
#include "core/texts.h"
#include "core/ticks.h"
#include "datafile/blockcache.h"
#include "datafile/datafile.h"
#include "datafile/errnums.h"
#include "datafile/filemanager.h"
#include "datafile/io.h"
#include "datafile/journal.h"
#include "datafile/services.h"
#include "datafile/transaction.h"

namespace {

// A block carries 126 big-endian words, 504 bytes, and its last 8 bytes stay outside the list: the
// address of the next block is at 506, the mark at 510 and 511. In the buffer the blocks' words
// run on without a gap: word 0 is the number of keys, and the keys follow from word 1 in ascending
// signed order.
constexpr int wordsPerBlock = 126;
constexpr int bytesPerBlock = 504;
constexpr uint8_t addedMark = 250;

// Asks whether to stop waiting for a busy list (text 1283); No when nobody can be asked.
bool giveUp()
{
    // With nobody to ask the answer is false, so the loop in remove goes on trying for as long as
    // the list is busy.
    const auto& ask = DMserviceTable().askNoYes;
    if (!ask)
        return false;
    str255 text;
    RESloadString(1283, text);
    return ask(text);
}

}  // namespace

DMkeyList::DMkeyList(dmdatafile& f, uint32_t place, uint32_t block) : file(&f), firstPlace(place), firstBlock(block) {}

// Only gives the lock back. Changes made with keepLocked and not yet saved are lost, so a save
// must come first.
DMkeyList::~DMkeyList()
{
    if (loaded)
        unlock();
}

// The low 4 bits of first end the key, second starts at bit 4 and the high half of first at bit
// 23, so second stays apart while below 524288. For first 0x00020003 and second 5 the key is
// 16777216 + 80 + 3 = 16777299.
uint32_t DMkeyList::keyOf(uint32_t first, uint32_t second) { return (first >> 16) << 23 | second << 4 | (first & 15); }

uint32_t DMkeyList::count() const { return loaded && buffer.size() >= 4 ? BYTEgetLongBE(buffer.data()) : 0; }

uint32_t DMkeyList::keyAt(int32_t position) const { return BYTEgetLongBE(buffer.data() + 4 * position); }

bool DMkeyList::reserve(int32_t bytes)
{
    if (buffer.size() >= bytes)
        return true;
    // Doubling keeps a long chain from growing the buffer at every block: with 512 bytes held and
    // 1016 asked for, it becomes 1024.
    int32_t grown = buffer.size() > 0 && buffer.size() < INT32_MAX / 2 ? 2 * buffer.size() : bytes;
    if (!buffer.setSizeZeroed(grown > bytes ? grown : bytes))
        return false;
    buffer.setLength(buffer.size());
    return true;
}

// Leaves loaded as it is: load calls this on failure before setting it, and save clears it right
// afterwards.
void DMkeyList::unlock()
{
    int s = segment();
    if (s >= 1 && s <= DMmaxSegments)
        file->segments[s].unlock(lockOffset(), 1);
}

int DMkeyList::load(dmtrans&)
{
    if (loaded)
        return 0;
    int s = segment();
    if (s < 1 || s > DMmaxSegments || !file->segments[s].isOpen())
        return DMerrLockTableDamaged;
    // The lock is tried once, without waiting; remove repeats the call on this result, while
    // insert gives up.
    if (!file->segments[s].lock(lockOffset(), 1))
        return DMerrRecordInUse;
    // The chain can hold no more blocks than the file has.
    uint32_t limit = 1;
    for (int i = 1; i <= file->segmentCount; ++i)
        limit += file->seg[i].size;
    int error = 0;
    int blockSegment = s;
    uint32_t block = firstBlock;
    uint64_t words = 1;
    for (uint32_t k = 0;; ++k) {
        if (k >= limit) {
            error = DMerrLockTableDamaged;
            break;
        }
        // A whole block is read at each 504-byte step, so the last one needs 512 bytes. The next
        // read overwrites the 8 bytes past the words, which is why the link is taken from them
        // first.
        if (!reserve(static_cast<int32_t>(bytesPerBlock * k + 512))) {
            error = ERRnoMemory;
            break;
        }
        // Taken anew in each round, since reserve may have moved the buffer.
        unsigned char* at = buffer.data() + bytesPerBlock * k;
        if ((error = DMioRead(file->segments[blockSegment], at, static_cast<int32_t>(block * 512), 512, blockSegment)))
            break;
        if (k == 0) {
            // Counted in 64 bits, as a damaged count of 0xFFFFFFFF would wrap to 0 words and pass
            // the check.
            words = uint64_t{BYTEgetLongBE(at)} + 1;
            if (words > uint64_t{wordsPerBlock} * limit) {
                error = DMerrLockTableDamaged;  // more keys than the file has blocks to hold
                break;
            }
        }
        // The count ends the walk, not the link: 125 keys make 126 words and fit one block, 126
        // keys need a second. Blocks left over from a longer list stay linked, and save uses them
        // again.
        if (words <= uint64_t{wordsPerBlock} * (k + 1))
            break;
        dmblockaddr next = DMdecodeAddress(file->mode1, at + 506);
        if (!DMvalidBlock(*file, next.segment, next.block)) {
            error = DMerrLockTableDamaged;
            break;
        }
        blockSegment = next.segment;
        block = next.block;
    }
    if (error) {
        unlock();
        return error;
    }
    loaded = 1;
    changed = 0;
    return 0;
}

// When the key is missing, position is where it belongs, up to n + 1. With keys 10, 20, 30 and 25
// sought, low goes to 3, then high to 3: position 3, false.
bool DMkeyList::find(uint32_t key, int32_t& position, int32_t& n) const
{
    n = static_cast<int32_t>(count());
    int32_t low = 1;
    int32_t high = n + 1;
    while (low < high) {
        int32_t middle = low + (high - low) / 2;
        // Compared as signed numbers, so a key with its top bit set sorts before the others; the
        // order in the file depends on this.
        if (static_cast<int32_t>(keyAt(middle)) < static_cast<int32_t>(key))
            low = middle + 1;
        else
            high = middle;
    }
    position = low;
    return low <= n && keyAt(low) == key;
}

bool DMkeyList::insert(dmtrans& t, uint32_t first, uint32_t second, bool keepLocked)
{
    int error = load(t);
    if (!error) {
        uint32_t key = keyOf(first, second);
        int32_t position = 0;
        int32_t n = 0;
        if (find(key, position, n)) {
            // A key already there is an answer, not a failure: the caller gets false, and no error
            // is set in the transaction.
            error = DMerrRecordInUse;
        } else if (buffer.size() < (n + 2) * 4 && !reserve((n + 27) * 4)) {
            // The new list takes n + 2 words, the count included; asking for n + 27 leaves room
            // for 25 more keys.
            error = ERRnoMemory;
        } else {
            unsigned char* w = buffer.data();
            std::memmove(w + 4 * (position + 1), w + 4 * position, static_cast<size_t>(4 * (n + 1 - position)));
            BYTEputLongBE(key, w + 4 * position);
            BYTEputLongBE(static_cast<uint32_t>(n + 1), w);
            changed = 1;
        }
    }
    if (loaded && !keepLocked) {
        // Also runs when nothing was inserted, because save is what gives the lock back.
        int e = save(t);
        if (!error)
            error = e;
    }
    if (error && error != DMerrRecordInUse)
        TRANSsetError(t, error, false);
    return error == 0;
}

void DMkeyList::remove(dmtrans& t, uint32_t first, uint32_t second, bool keepLocked)
{
    int error = 0;
    if (!loaded) {
        uint32_t start = TIMEticks();
        while ((error = load(t)) == DMerrRecordInUse) {
            // The user is asked only after more than 300 ticks. Giving up leaves DMerrRecordInUse,
            // which is set in the transaction here, unlike in insert.
            if (!FILEwaitForRetry() && TIMEsince(start) > 300 && giveUp())
                break;
        }
    }
    if (!error) {
        int32_t position = 0;
        int32_t n = 0;
        if (find(keyOf(first, second), position, n)) {
            unsigned char* w = buffer.data();
            std::memmove(w + 4 * position, w + 4 * (position + 1), static_cast<size_t>(4 * (n - position)));
            BYTEputLongBE(static_cast<uint32_t>(n - 1), w);
            changed = 1;
        }
    }
    if (loaded && !keepLocked) {
        int e = save(t);
        if (!error)
            error = e;
    }
    if (error)
        TRANSsetError(t, error, false);
}

// Adds a block to the end of the chain: allocated in the data file, marked 250 and written at
// once, so that the chain never names a block the file could hand out again.
int DMkeyList::growChain(dmtrans& t, dmblockaddr& added)
{
    dmdatafile& f = *file;
    // Without an active transaction the allocation gets one of its own, ended before the block is
    // linked.
    bool own = !t.active;
    dmtrans mine(&f.engine, f.dataManager, nullptr, nullptr);
    dmtrans& use = own ? mine : t;
    if (own)
        TRANSbegin(mine);
    dmblockaddr a;
    unsigned char* p = nullptr;
    int error = 0;
    if (DMallocBlock(f, use, a, p)) {
        // The zeros leave the new block's link unset, which is how save recognizes the end of the
        // chain.
        std::memset(p, 0, 512);
        p[510] = p[511] = addedMark;
        error = DMioWrite(f.segments[a.segment], p, static_cast<int32_t>(a.block * 512), 512, a.segment);
        if (!error)
            error = DMioSync(f.segments[a.segment], a.segment);
        DMclearBlockDirty(p);
        if (f.journal)
            f.journal->forget(a.segment, a.block);
    } else {
        error = use.pendingError ? use.pendingError : DMerrFull;
    }
    if (own) {
        int e = TRANSend(mine, error == 0, false, false);
        if (!error)
            error = e;
    }
    if (error)
        return error;
    // Set only after everything succeeded, so save never links a block whose allocation failed.
    added = a;
    return 0;
}

int DMkeyList::save(dmtrans& t)
{
    if (!loaded)
        return 0;
    int error = 0;
    if (changed) {
        uint32_t words = count() + 1;
        if (static_cast<uint64_t>(buffer.size()) < uint64_t{words} * 4) {
            error = DMerrLockTableDamaged;
        } else {
            int32_t remaining = static_cast<int32_t>(words * 4);
            int blockSegment = segment();
            uint32_t block = firstBlock;
            for (uint32_t k = 0; !error; ++k) {
                // At most 504 bytes are written, which leaves the block's link and mark in the
                // file untouched. For 200 keys, 804 bytes go out as 504 and 300.
                int32_t piece = remaining < bytesPerBlock ? remaining : bytesPerBlock;
                qfile& sf = file->segments[blockSegment];
                error = DMioWrite(sf, buffer.data() + bytesPerBlock * k, static_cast<int32_t>(block * 512), piece,
                                  blockSegment);
                if (!error)
                    error = DMioSync(sf, blockSegment);
                remaining -= piece;
                if (error || remaining <= 0)
                    break;
                // The link is read from the file, since in the buffer the following words have
                // taken its place.
                unsigned char place[4];
                if ((error = DMioRead(sf, place, static_cast<int32_t>(block * 512 + 506), 4, blockSegment)))
                    break;
                dmblockaddr next = DMdecodeAddress(file->mode1, place);
                if (next.isSet()) {
                    if (!DMvalidBlock(*file, next.segment, next.block)) {
                        error = DMerrLockTableDamaged;
                        break;
                    }
                } else {
                    dmblockaddr a;
                    if ((error = growChain(t, a)) != 0)
                        break;
                    DMencodeAddress(file->mode1, a, place);
                    error = DMioWrite(sf, place, static_cast<int32_t>(block * 512 + 506), 4, blockSegment);
                    if (!error)
                        error = DMioSync(sf, blockSegment);
                    next = a;
                }
                blockSegment = next.segment;
                block = next.block;
            }
        }
    }
    // Reached after an error too: the list counts as not loaded, and the next load reads the file
    // again.
    unlock();
    loaded = 0;
    changed = 0;
    return error;
}

void DMkeyList::create(dmtrans& t)
{
    if (!reserve(512))
        return;
    if (!loaded) {
        int s = segment();
        if (s < 1 || s > DMmaxSegments || !file->segments[s].lock(lockOffset(), 1))
            return;
    }
    // Set by hand, without load, so that the old contents are not read and save does not return at
    // once; it then writes just the 4 bytes of the zero count and unlocks.
    loaded = 1;
    changed = 1;
    BYTEputLongBE(0, buffer.data());
    save(t);
}
