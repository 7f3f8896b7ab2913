// The journal of a data file: how a commit reaches the segment files whole or not at all.
//
// The journal is a side file, segment 1's name followed by ".jnl". A commit writes every changed
// block (or byte range) to it as a frame, then a commit frame, syncs it, writes the same bytes in
// place in the segment files, syncs those, and empties the journal. A crash before the commit
// frame is on the disk leaves the data file untouched (the frames are thrown away); a crash after
// it is finished by whoever next opens the file or takes its update lock (the frames are written
// in place again, which does no harm when they were already). The data file's own format is not
// changed by any of this. Emptying the journal after a commit zeroes its header only (while it is
// not large): the next commit writes over the same blocks of the journal file.
//
// Blocks that an active transaction changed and the cache has no room for are spilled: they wait
// in memory, up to a budget, where a block spilled again replaces its copy; when the budget is
// used up, and at the commit, they leave memory: blocks beyond the committed segment sizes (which
// lie outside the file for every reader) are written in place, synced before the commit frame is
// written, and the others become frames of the journal before the commit frame. Spilled blocks
// are read back from memory or the journal and belong to the commit when it comes, or are dropped
// on a rollback.
//
// Layout (big-endian): a 32-byte header ("ZVJ1", version 2, an 8-byte salt chosen when the journal
// is started, 512), then frames of a 24-byte head and data:
//   0 kind ('F' bytes, 'X' forget earlier frames of the block, 'C' commit), 1 segment,
//   2 data length, 4 byte position in the segment file (for 'C' the number of frames before it),
//   8 the salt, 16 a 64-bit check of the head's first 16 bytes and the data.
// The check of version 2 is a four-lane multiply-rotate hash reading the bytes as little-endian
// words (journal.cpp, wide::hash: the check of the head, then that as the seed of the data's);
// version 1 (FNV-1a over the head, then the data) is still read, as an older build left it.
// A 'C' frame's 8 data bytes chain the checks of every frame before it (FNV-1a in both versions),
// so a commit frame counts only when all its frames reached the disk. Frames of another salt are left over from an older
// journal and end the scan.
//
// Only the owner of the data file's update lock writes the journal (one writer per file). The
// processes that share a file share its journal file too: it is emptied after each commit, not
// deleted, and deleted only under the update lock with the change counter moved (at a close), so
// that a process that holds it open sees from the counter that it must open it by its name again.
//
// A commit that is not durable (the flush option is off) writes the same frames in the same order
// without syncing the journal or the segments: a process that dies leaves the file whole, as the
// system keeps what was written; only a power failure may take it back. The next durable commit
// (or a sync) makes everything before it durable too.
//
// Such commits are batched: each appends its frames and its commit frame to the journal (one write)
// and leaves the writing in place for later, so that a block that many commits change (the header,
// an index leaf) is written in place once. A journal then holds several commits one after the
// other, each commit frame chaining the checks of every frame before it since the header, and a
// recovery finishes every commit whose frame is whole. Until the batch is written in place its
// blocks are laid over what is read of the segment files. It is written in place, and the journal
// emptied, before the update lock leaves this process (another process must find the file as
// committed), at a durable commit, when the data files are written through, at a close, and when
// the journal has grown large.
#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/file.h"
#include "datafile/blockaddr.h"
#include "datafile/blocktable.h"

class dmdatafile;
class dmtrans;

// One block or byte range to commit: data from memory.
struct DMjournalWrite {
    int segment;
    int32_t position;
    int32_t length;
    const unsigned char* data;
};

// Tests: the most spilled blocks a journal keeps in memory (0: the standard budget).
void DMjournalSetMemoryBudget(int32_t blocks);

class DMjournal {
public:
    explicit DMjournal(dmdatafile& file);
    ~DMjournal();
    DMjournal(const DMjournal&) = delete;
    DMjournal& operator=(const DMjournal&) = delete;

    // Spilled blocks: whether one is held in the journal, and by which transaction.
    bool isSpilled(int segment, uint32_t block, dmtrans** owner = nullptr) const;
    bool hasSpilled() const { return !spilled_.empty(); }
    bool ownsSpilled(const dmtrans* t) const;
    // Keeps an uncommitted copy of a whole block; 0 or an error.
    int spill(int segment, uint32_t block, const unsigned char* data, dmtrans* owner);
    // Writes the spilled blocks that lie beyond the committed file in place (before a commit).
    int writeFresh();
    int readSpilled(int segment, uint32_t block, unsigned char* out);
    // The block is now written outside the journal: earlier frames of it must not be replayed.
    int forget(int segment, uint32_t block);

    // Commits the writes (after the spilled blocks, which they supersede) and writes everything
    // in place. 0, or an error: before the commit frame was synced nothing reached the file;
    // after it, the file is finished by the next recovery (recoveryPending is set).
    int commit(const std::vector<DMjournalWrite>& writes, bool durable = true);
    // Brings what commits that were not durable left in the journal to the disk (after the
    // segments were synced); 0 or an error.
    int sync();
    // Throws the spilled blocks away (a rollback).
    void discard();
    // Finishes a commit left in the journal by a crash or a failed write; 0 or an error. With
    // nothing to finish it does nothing.
    int recover();
    // Writes the batched commits in place and empties the journal; 0 or an error (the journal
    // then keeps them for the next recovery). Nothing to do costs nothing. Any thread may call it
    // while no transaction of this process owns the update lock (the keeper of a kept lock does).
    int applyBatch();
    bool hasBatch() const { return batched_.load(std::memory_order_acquire); }
    // Held by a reader across its read of a segment file and the overlay() that follows, so that
    // a batch written in place meanwhile cannot leave it the file's older bytes.
    std::unique_lock<std::mutex> holdBatch()
    {
        return hasBatch() ? std::unique_lock<std::mutex>(batchLock_) : std::unique_lock<std::mutex>();
    }
    // Closes the journal file, deleting it when it holds nothing.
    void close();
    // The file's syncs are left to its maker (a file that is not durable): the journal's too.
    void deferSyncs() { jf_.deferSyncs(true); }
    // The update lock was taken from the file (not kept since this process's last transaction):
    // another process may have changed the journal meanwhile.
    void lockTakenAfresh() { sizeKnown_ = false; }

    // A file opened read-only cannot finish a commit left in its journal: the committed bytes are
    // kept and laid over what is read from the segments instead, so the file reads as committed
    // and stays as it is on the disk (the next read-write open finishes the commit). A commit whose
    // writing in place failed is read so too, until the next update lock finishes it.
    // The batched commits' bytes are laid over too (the caller holds holdBatch()).
    bool hasOverlay() const { return !overlay_.empty(); }
    void overlay(int segment, int64_t position, unsigned char* data, int32_t length) const;

private:
    struct frameRef {
        uint8_t segment;
        int32_t position;
        int32_t length;
        int64_t dataOffset;
    };

    int start();
    void clearSpilled();
    // Spilled blocks leave memory (all, or the oldest half): those beyond the committed file in
    // place, and with everything the others as frames of the journal; copies of blocks that
    // writes of a commit replace whole are dropped.
    int release(bool everything, bool oldestHalf, const std::vector<DMjournalWrite>* superseding);
    int append(char kind, int segment, int32_t position, const unsigned char* data, int32_t length,
               int64_t* dataOffset);
    // Writes the frames gathered in memory to the journal file; with keep they stay readable from
    // memory until the journal's transaction ends (a commit writes them in place from there).
    int flushPending(bool keep = false);
    // A local journal is written through a mapping of its first bytes: a commit's frames are
    // copied in without a system call and are still the file's when the process dies. The file
    // keeps the length writes would give it; the mapping goes before the file is closed or cut.
    bool mapFile(int64_t at);
    bool mappingFits();
    void dropMapping();
    void closeFile();
    int truncateFile();
    int readJournal(unsigned char* out, int64_t offset, int32_t length);
    int applyFrames(const std::vector<frameRef>& frames, const std::vector<DMjournalWrite>* writes, bool durable);
    static std::vector<size_t> inBlockOrder(const std::vector<frameRef>& frames);
    size_t runEnd(const std::vector<frameRef>& frames, const std::vector<size_t>& order, size_t i, bool bridging) const;
    int gatherRun(const std::vector<frameRef>& frames, const std::vector<size_t>& order, size_t i, size_t j,
                  const std::vector<DMjournalWrite>* writes, const unsigned char* image, int64_t low,
                  unsigned char* buffer);
    void scanCommitted(std::vector<frameRef>& committed);
    // Ends the journal's transaction. With applied (its commit reached the file) a journal file
    // that is not too large is kept, its header zeroed; otherwise it is emptied.
    void reset(bool applied);
    bool journalName(strxxx& out) const;
    const std::string& systemPath();
    bool exists();
    bool remote() const;

    // The batch: each block's bytes as its commits left them, which bytes of it they wrote.
    struct batchBlock {
        unsigned char data[DMblockSize];
        std::bitset<DMblockSize> written;
    };
    static uint64_t batchKey(int segment, uint32_t block) { return uint64_t(uint32_t(segment)) << 32 | block; }
    void addToBatch(const std::vector<DMjournalWrite>& writes);
    // Writes the batch in place, in block order (the change counter in block 0 first); the journal
    // is left as it is.
    int writeBatch();
    void dropBatch();
    std::mutex batchLock_;
    std::atomic<bool> batched_{false};
    std::unordered_map<uint64_t, batchBlock> batch_;

    int takeOverlay(const std::vector<frameRef>& committed);
    void dropOverlay();

    struct overlayFrame {
        uint8_t segment;
        int32_t position;
        std::vector<unsigned char> bytes;
    };
    std::vector<overlayFrame> overlay_;  // in the order of the journal
    std::unordered_map<uint64_t, std::vector<uint32_t>> overlayBlocks_;

    dmdatafile& file_;
    qfile jf_;
    unsigned char* map_ = nullptr;  // the journal's first bytes, mapped, or null
    int mapFd_ = -1;                // the file the mapping was made from
    bool mapTried_ = false;         // since it was opened or cut
    bool sizeKnown_ = false;        // its length seen since this process took the update lock
    int64_t mappedSize_ = 0;        // the length of the file, as far as the mapping may be written
    std::string systemPath_;  // resolved at the first look
    bool pathKnown_ = false;
    bool unsynced_ = false;  // a commit wrote it without syncing it
    bool open_ = false;
    int64_t end_ = 0;
    int64_t fileSize_ = 0;                // the bytes written to the journal file since it was emptied
    std::vector<unsigned char> pending_;  // frames not written yet; they start at end_ - size
    std::vector<unsigned char> kept_;     // frames written by a commit's last flush, from keptAt_
    int64_t keptAt_ = 0;
    int broken_ = 0;                      // a write of the journal failed: its error
    uint64_t salt_ = 0;
    uint64_t chain_ = 0;
    uint32_t frames_ = 0;
    std::vector<frameRef> spilledFrames_;
    struct spillEntry {
        int64_t dataOffset = -1;  // of its last frame, or -1 while it has none
        dmtrans* owner = nullptr;
        int32_t memory = -1;  // its copy in memory, or -1
        uint32_t stamp = 0;   // when it was spilled last
    };
    uint32_t spillCount_ = 0;
    DMblockTable<spillEntry> spilled_;
    static constexpr int32_t memoryChunk = 256;  // copies made at a time
    unsigned char* copyAt(int32_t place) const;
    std::vector<std::unique_ptr<unsigned char[]>> memory_;  // chunks of 512-byte copies
    int32_t placesMade_ = 0;
    std::vector<int32_t> freeMemory_;
    int32_t memoryUsed_ = 0;
};
