// The block cache: slots and replacement, holding by transactions, rollback, byte ranges,
// read-ahead, the change generation, spilling to the journal and failed writes, and the second
// tier of blocks that left the slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "core/byteorder.h"
#include "datafile/blockcache.h"
#include "datafile/io.h"
#include "datafile/journal.h"
#include "datafile/keptlock.h"
#include "datafile/tests/support.h"

namespace {

class Cache : public DataFileTest {
protected:
    // A data file of at least `blocks` blocks in segment 1.
    dmdatafile* bigFile(uint32_t blocks)
    {
        dmdatafile* f = createAndOpen("CACHE.DF1");
        work w(dm);
        uint32_t size = 0;
        EXPECT_EQ(DMextendSegment(*f, w.t, 1, blocks, size), 0);
        EXPECT_EQ(w.commit(), 0);
        return f;
    }
    std::string onDisk(uint32_t block, int offset = 0, int length = 512)
    {
        return readFile(path("CACHE.DF1")).substr(block * 512 + offset, static_cast<size_t>(length));
    }
    void writeOnDisk(uint32_t block, int offset, const std::string& bytes)
    {
        std::string all = readFile(path("CACHE.DF1"));
        all.replace(block * 512 + offset, bytes.size(), bytes);
        writeFile(path("CACHE.DF1"), all);
    }
    // Commits blocks 20 to 29 filled with a pattern and 13 bytes 'r' at 101 of block 33; the
    // journal and the file as they stand when the journal is synced (before the writing in place).
    void commitPatterned(dmdatafile* f, std::string& journal, std::string& fileAtSync)
    {
        DMsetIoHook([&](const DMioEvent& e) {
            if (e.op == DMioOp::sync && e.segment == 0) {
                journal = readFile(path("CACHE.DF1.jnl"));
                fileAtSync = readFile(path("CACHE.DF1"));
            }
            return 0;
        });
        DMfileManager& m = *DMfileManagerGet();
        work w(dm);
        for (uint32_t b = 20; b < 30; ++b) {
            unsigned char* p = nullptr;
            ASSERT_TRUE(DMgetBlock(m, w.t, *f, 1, b, p, false));
            for (int i = 0; i < 512; ++i)
                p[i] = static_cast<unsigned char>(i * 31 + b);
            DMsetBlockDirty(p);
        }
        unsigned char* p = nullptr;
        ASSERT_TRUE(DMgetBlockRange(m, w.t, *f, 1, 33, 101, 13, p, false));
        std::memset(p + 101, 'r', 13);
        DMsetBlockDirty(p);
        ASSERT_EQ(w.commit(), 0);
        DMsetIoHook({});
    }
};

TEST_F(Cache, SeventyThreeSlotsOfTheDefaultBudget) { EXPECT_EQ(DMfileManagerGet()->slotCount, 73); }

TEST_F(Cache, AllSlotsPinnedWritesBackThenFails)
{
    dmdatafile* f = bigFile(120);
    DMfileManager& m = *DMfileManagerGet();
    dmtrans idle(&m, dm, nullptr, nullptr);  // not begun: the blocks are held by nobody
    std::vector<unsigned char*> pinned;
    for (uint32_t b = 20; pinned.size() < static_cast<size_t>(m.slotCount); ++b) {
        unsigned char* p = nullptr;
        ASSERT_TRUE(DMgetBlock(m, idle, *f, 1, b, p, false)) << b;
        std::memcpy(p, "changed", 7);
        DMsetBlockDirty(p);
        DMpinBlock(p);
        pinned.push_back(p);
    }
    unsigned char* p = nullptr;
    EXPECT_FALSE(DMgetBlock(m, idle, *f, 1, 110, p, false));
    EXPECT_EQ(idle.pendingError, 1003);
    EXPECT_EQ(onDisk(20, 0, 7), "changed") << "the dirty blocks were written back first";
    EXPECT_EQ(onDisk(20 + static_cast<uint32_t>(m.slotCount) - 1, 0, 7), "changed");
    for (unsigned char* q : pinned)
        EXPECT_EQ(DMunpinBlock(q), 0);
    idle.pendingError = 0;
    EXPECT_TRUE(DMgetBlock(m, idle, *f, 1, 110, p, false)) << "unpinned slots are free again";
    close(f);
}

// A block that needs a slot takes the least recently used one that is free to go: never a dirty,
// pinned or header block's, and a slot that is free again (unpinned, written, let go) goes before
// any used more recently.
TEST_F(Cache, TheLeastRecentlyUsedFreeSlotIsGivenFirst)
{
    dmdatafile* f = bigFile(300);
    DMfileManager& m = *DMfileManagerGet();
    dmtrans idle(&m, dm, nullptr, nullptr);
    auto get = [&](uint32_t b) {
        unsigned char* p = nullptr;
        EXPECT_TRUE(DMgetBlock(m, idle, *f, 1, b, p, false)) << b;
        return p;
    };
    // Once every block has been through the slots the second tier gives them, with no reading
    // ahead to take slots of its own; then the slots hold 100.. in the order they were used.
    for (uint32_t b = 20; b < 300; ++b)
        get(b);
    const auto n = static_cast<uint32_t>(m.slotCount);
    std::vector<unsigned char*> at;
    for (uint32_t b = 100; b < 100 + n; ++b)
        at.push_back(get(b));
    auto holds = [&](int i) { return DMslotOf(at[static_cast<size_t>(i)])->block; };
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(holds(i), 100u + static_cast<uint32_t>(i)) << "slot " << i;
    DMpinBlock(at[0]);
    at[1][0] ^= 1;
    DMsetBlockDirty(at[1]);
    DMsetBlockHeader(at[2], f);
    get(20);
    EXPECT_EQ(holds(3), 20u) << "the pinned, dirty and header blocks stay";
    get(21);
    EXPECT_EQ(holds(4), 21u);
    EXPECT_EQ(DMunpinBlock(at[0]), 0);
    get(22);
    EXPECT_EQ(holds(0), 22u) << "unpinned, the least recently used goes first";
    get(105);  // used again: the most recently used now
    get(23);
    EXPECT_EQ(holds(5), 105u);
    EXPECT_EQ(holds(6), 23u);
    DMclearBlockHeader(at[2]);
    get(24);
    EXPECT_EQ(holds(2), 24u) << "let go as a header block";
    ASSERT_TRUE(DMcacheFlush(m, nullptr));
    get(25);
    EXPECT_EQ(holds(1), 25u) << "written, and clean again";
    get(26);
    EXPECT_EQ(holds(7), 26u);
    close(f);
}

// A transaction that changes many blocks once each (the leaves of an index) while it goes through
// a few others again and again (the index's upper blocks, which stay clean): the changed blocks
// are moved to the journal to make room, and the blocks used again keep their slots.
TEST_F(Cache, BlocksUsedAgainKeepTheirSlotsWhileChangedBlocksComeAndGo)
{
    dmdatafile* f = bigFile(500);
    DMfileManager& m = *DMfileManagerGet();
    work w(dm);
    auto get = [&](uint32_t b) {
        unsigned char* p = nullptr;
        EXPECT_TRUE(DMgetBlock(m, w.t, *f, 1, b, p, false)) << b;
        return p;
    };
    const uint32_t upper[] = {20, 21, 22, 23};
    std::vector<unsigned char*> at;
    std::vector<uint32_t> fills;
    for (uint32_t b : upper) {
        at.push_back(get(b));
        fills.push_back(DMblockFills(at.back()));
    }
    for (uint32_t b = 100; b < 100 + 4 * static_cast<uint32_t>(m.slotCount); ++b) {
        for (size_t i = 0; i < at.size(); ++i) {
            unsigned char* p = get(upper[i]);
            ASSERT_EQ(p, at[i]) << "block " << upper[i] << " left its slot before block " << b;
            ASSERT_EQ(DMblockFills(p), fills[i]) << "block " << upper[i] << " read again before block " << b;
        }
        unsigned char* p = get(b);
        BYTEputLongBE(b, p + 8);
        DMsetBlockDirty(p);
    }
    EXPECT_TRUE(f->journal->hasSpilled());
    ASSERT_EQ(w.commit(), 0);
    std::string all = readFile(path("CACHE.DF1"));
    for (uint32_t b = 100; b < 100 + 4 * static_cast<uint32_t>(m.slotCount); ++b)
        ASSERT_EQ(BYTEgetLongBE(all.data() + b * 512 + 8), b) << b;
    close(f);
}

TEST_F(Cache, ABlockHeldByAnotherTransactionIsRefused)
{
    dmdatafile* f = bigFile(30);
    DMfileManager& m = *DMfileManagerGet();
    work first(dm);
    work second(dm);
    unsigned char* p = nullptr;
    ASSERT_TRUE(DMgetBlock(m, first.t, *f, 1, 25, p, false));
    EXPECT_FALSE(DMgetBlock(m, second.t, *f, 1, 25, p, false));
    EXPECT_EQ(second.t.pendingError, 1224);
    EXPECT_FALSE(DMgetBlockRange(m, second.t, *f, 1, 25, 10, 4, p, false));
    EXPECT_EQ(first.rollback(), 0);
    second.t.pendingError = 0;
    EXPECT_TRUE(DMgetBlock(m, second.t, *f, 1, 25, p, false)) << "free once the first has ended";
    second.rollback();
    close(f);
}

TEST_F(Cache, RollbackGivesTheFileBytesAgain)
{
    dmdatafile* f = bigFile(30);
    DMfileManager& m = *DMfileManagerGet();
    writeOnDisk(25, 0, "original");
    {
        work w(dm);
        unsigned char* p = nullptr;
        ASSERT_TRUE(DMgetBlock(m, w.t, *f, 1, 25, p, true));
        std::memcpy(p, "modified", 8);
        DMsetBlockDirty(p);
        ASSERT_TRUE(DMgetBlock(m, w.t, *f, 1, 25, p, false));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 8), "modified") << "the transaction sees its change";
        EXPECT_EQ(w.rollback(), 0);
    }
    work w(dm);
    unsigned char* p = nullptr;
    ASSERT_TRUE(DMgetBlock(m, w.t, *f, 1, 25, p, false));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 8), "original");
    EXPECT_EQ(onDisk(25, 0, 8), "original");
    w.rollback();
    close(f);
}

TEST_F(Cache, ARangeGrowsToCoverTheRequest)
{
    dmdatafile* f = bigFile(30);
    DMfileManager& m = *DMfileManagerGet();
    std::string pattern;
    for (int i = 0; i < 512; ++i)
        pattern += static_cast<char>(i * 7);
    writeOnDisk(26, 0, pattern);
    work w(dm);
    unsigned char* p = nullptr;
    ASSERT_TRUE(DMgetBlockRange(m, w.t, *f, 1, 26, 440, 22, p, false));
    DMblockSlot* s = DMslotOf(p);
    EXPECT_TRUE(s->partial);
    EXPECT_EQ(s->rangeStart, 440);
    EXPECT_EQ(s->rangeLength, 22);
    ASSERT_TRUE(DMgetBlockRange(m, w.t, *f, 1, 26, 452, 22, p, false));
    EXPECT_EQ(s->rangeStart, 440);
    EXPECT_EQ(s->rangeLength, 34) << "bytes 440 to 473";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p) + 440, 34), pattern.substr(440, 34));

    // A range apart from the one held takes the gap with it; a changed range is kept.
    p[445] = 'X';
    DMsetBlockDirty(p);
    ASSERT_TRUE(DMgetBlockRange(m, w.t, *f, 1, 26, 10, 4, p, false));
    EXPECT_EQ(s->rangeStart, 10);
    EXPECT_EQ(s->rangeLength, 464);
    EXPECT_EQ(p[445], 'X');
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p) + 10, 20), pattern.substr(10, 20));
    // The whole block completes it.
    ASSERT_TRUE(DMgetBlock(m, w.t, *f, 1, 26, p, false));
    EXPECT_FALSE(s->partial);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 10), pattern.substr(0, 10));
    EXPECT_EQ(p[445], 'X');
    ASSERT_EQ(w.commit(), 0);
    pattern[445] = 'X';
    EXPECT_EQ(onDisk(26), pattern);
    close(f);
}

TEST_F(Cache, ReadAheadStopsAtTheSegmentEnd)
{
    dmdatafile* f = bigFile(40);
    DMfileManager& m = *DMfileManagerGet();
    work w(dm);
    ASSERT_TRUE(DMreadHeader(*f, w.t, false, true));
    DMblockSlot* s = nullptr;
    unsigned char* p = nullptr;
    ASSERT_TRUE(DMgetBlock(m, w.t, *f, 1, 30, p, false));
    for (uint32_t b : {31u, 32u, 33u})
        EXPECT_TRUE(DMcacheLookup(m, s, &f->segments[1], b)) << "read ahead: " << b;
    EXPECT_FALSE(DMcacheLookup(m, s, &f->segments[1], 34));
    ASSERT_TRUE(DMgetBlock(m, w.t, *f, 1, 38, p, false));
    EXPECT_TRUE(DMcacheLookup(m, s, &f->segments[1], 39));
    EXPECT_FALSE(DMcacheLookup(m, s, &f->segments[1], 40)) << "beyond the segment";
    w.rollback();
    close(f);
}

TEST_F(Cache, AMovedChangeCounterMakesCachedBlocksStale)
{
    ASSERT_EQ(DMcreateDataFile(osText(path("CACHE.DF1")), FILEfolder(), false, false, nullptr), 0);
    dmdatafile* f = nullptr;
    ASSERT_EQ(open("CACHE.DF1", f, true), 0);
    DMfileManager& m = *DMfileManagerGet();
    {
        work w(dm);
        uint32_t size = 0;
        ASSERT_EQ(DMextendSegment(*f, w.t, 1, 30, size), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    uint32_t counter = f->lastCounter;
    EXPECT_EQ(BYTEgetLongBE(readFile(path("CACHE.DF1")).data() + 502), counter) << "a commit writes the counter";
    unsigned char* p = nullptr;
    {
        work w(dm);
        ASSERT_TRUE(DMreadHeader(*f, w.t, false, true));
        ASSERT_TRUE(DMgetBlock(m, w.t, *f, 1, 25, p, false));
        w.rollback();
    }
    // Another process commits: block 25 and the counter change on the disk.
    // (Its wait for the update lock has this process give back the lock it kept.)
    DMdropKeptLock(*f);
    writeOnDisk(25, 0, "from elsewhere");
    unsigned char c[4];
    BYTEputLongBE(counter + 1, c);
    writeOnDisk(0, 502, std::string(reinterpret_cast<char*>(c), 4));
    work w(dm);
    ASSERT_TRUE(DMreadHeader(*f, w.t, false, true)) << "the update lock checks the counter";
    ASSERT_TRUE(DMgetBlock(m, w.t, *f, 1, 25, p, false));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 14), "from elsewhere");
    EXPECT_EQ(f->lastCounter, counter + 1);
    w.rollback();
    close(f);
}

TEST_F(Cache, BlocksBeyondTheCacheWaitInTheJournalUntilTheCommit)
{
    dmdatafile* f = bigFile(400);
    DMfileManager& m = *DMfileManagerGet();
    auto fill = [&](work& w, char mark) {
        for (uint32_t b = 100; b < 350; ++b) {
            unsigned char* p = nullptr;
            ASSERT_TRUE(DMgetBlock(m, w.t, *f, 1, b, p, false)) << b;
            std::memset(p, mark, 500);
            BYTEputLongBE(b, p);
            DMsetBlockDirty(p);
        }
    };
    {
        work w(dm);
        fill(w, 'a');
        EXPECT_TRUE(f->journal->hasSpilled()) << "250 changed blocks do not fit in 73 slots";
        EXPECT_EQ(onDisk(100, 4, 4), std::string(4, '\0')) << "nothing reaches the file before the commit";
        for (uint32_t b = 100; b < 350; ++b) {
            unsigned char* p = nullptr;
            ASSERT_TRUE(DMgetBlock(m, w.t, *f, 1, b, p, false));
            ASSERT_EQ(BYTEgetLongBE(p), b);
            ASSERT_EQ(p[4], 'a');
        }
        EXPECT_EQ(w.rollback(), 0);
    }
    EXPECT_EQ(onDisk(100, 4, 4), std::string(4, '\0')) << "rolled back";
    EXPECT_FALSE(fileExists(path("CACHE.DF1.jnl")) && readFile(path("CACHE.DF1.jnl")).size() > 32);
    {
        work w(dm);
        fill(w, 'b');
        ASSERT_EQ(w.commit(), 0);
    }
    std::string all = readFile(path("CACHE.DF1"));
    for (uint32_t b = 100; b < 350; ++b) {
        ASSERT_EQ(BYTEgetLongBE(all.data() + b * 512), b);
        ASSERT_EQ(all[b * 512 + 4], 'b');
    }
    close(f);
    EXPECT_FALSE(fileExists(path("CACHE.DF1.jnl"))) << "an empty journal goes with the file";
}

TEST_F(Cache, SpilledBlocksReachTheJournalOnceWhateverTheirNumber)
{
    dmdatafile* f = bigFile(400);
    DMfileManager& m = *DMfileManagerGet();
    int64_t journalBytes = 0;
    DMsetIoHook([&](const DMioEvent& e) {
        if (e.op == DMioOp::write && e.segment == 0)
            journalBytes += e.length;
        return 0;
    });
    // Each of 250 blocks is changed three times in turns, so that each leaves its slot dirty
    // again and again: memory keeps its last state, the journal gets it once, at the commit.
    auto touch = [&](work& w, int round) {
        for (int pass = 0; pass < 3; ++pass)
            for (uint32_t b = 100; b < 350; ++b) {
                unsigned char* p = nullptr;
                ASSERT_TRUE(DMgetBlock(m, w.t, *f, 1, b, p, false)) << b;
                BYTEputLongBE(b, p);
                p[4] = static_cast<unsigned char>('a' + round);
                p[5] = static_cast<unsigned char>('0' + pass);
                DMsetBlockDirty(p);
            }
    };
    for (int32_t budget : {0, 40}) {
        SCOPED_TRACE(budget ? "a budget of 40 blocks" : "the standard budget");
        DMjournalSetMemoryBudget(budget);
        journalBytes = 0;
        {
            work w(dm);
            touch(w, 0);
            if (!budget) {
                EXPECT_EQ(journalBytes, 0) << "kept in memory until the commit";
            }
            EXPECT_EQ(onDisk(100, 4, 1), std::string(1, '\0'));
            EXPECT_EQ(w.rollback(), 0);
        }
        EXPECT_EQ(onDisk(100, 4, 1), std::string(1, '\0')) << "rolled back";
        EXPECT_EQ(onDisk(349, 4, 1), std::string(1, '\0'));
        journalBytes = 0;
        {
            work w(dm);
            touch(w, 1);
            ASSERT_EQ(w.commit(), 0);
        }
        if (!budget) {
            EXPECT_LT(journalBytes, 260 * (24 + 512)) << "each block once";
        }
        std::string all = readFile(path("CACHE.DF1"));
        for (uint32_t b = 100; b < 350; ++b) {
            ASSERT_EQ(BYTEgetLongBE(all.data() + b * 512), b);
            ASSERT_EQ(all.substr(b * 512 + 4, 2), "b2") << "the last state of block " << b;
        }
        // Cleared again for the next budget.
        work c(dm);
        for (uint32_t b = 100; b < 350; ++b) {
            unsigned char* p = nullptr;
            ASSERT_TRUE(DMgetBlock(m, c.t, *f, 1, b, p, false));
            std::memset(p, 0, 8);
            DMsetBlockDirty(p);
        }
        ASSERT_EQ(c.commit(), 0);
    }
    DMjournalSetMemoryBudget(0);
    close(f);
}

// Blocks that the transaction added lie beyond the committed file: when the spill budget is
// full they are written in place and leave the spill list. That can happen while a block that
// was found there is being brought back into a slot (making room spills the dirty slots): its
// bytes must then come from the file.
TEST_F(Cache, ASpilledBlockWrittenInPlaceWhileMakingRoomIsReadFromTheFile)
{
    dmdatafile* f = bigFile(20);
    DMfileManager& m = *DMfileManagerGet();
    DMjournalSetMemoryBudget(4);
    auto change = [&](work& w, uint32_t b, char mark) {
        unsigned char* p = nullptr;
        ASSERT_TRUE(DMgetBlock(m, w.t, *f, 1, b, p, false)) << b;
        BYTEputLongBE(b, p);
        p[4] = static_cast<unsigned char>(mark);
        DMsetBlockDirty(p);
    };
    auto noFreeSlot = [&] {
        for (int i = 0; i < m.slotCount; ++i) {
            const DMblockSlot& s = m.slots[i];
            if (!s.inUse || (!s.dirty && s.pins == 0 && !s.headerFile))
                return false;
        }
        return true;
    };
    uint32_t next = 40;
    uint32_t waiting = 0;
    {
        work w(dm);
        uint32_t size = 0;
        ASSERT_EQ(DMextendSegment(*f, w.t, 1, 600, size), 0);
        auto cached = [&](uint32_t b) {
            for (int i = 0; i < m.slotCount; ++i)
                if (m.slots[i].inUse && m.slots[i].block == b && m.slots[i].file == &f->segments[1])
                    return true;
            return false;
        };
        // More changed blocks than slots: the dirty slots are spilled, the last of them stays in
        // memory while its slot is taken by the next blocks. When every slot is dirty again,
        // such a block is asked for.
        for (; next < 590 && !waiting; ++next) {
            change(w, next, 'a');
            if (next < 40 + 80 || !noFreeSlot())
                continue;
            for (uint32_t b = 40; b < next && !waiting; ++b)
                if (f->journal->isSpilled(1, b) && !cached(b))
                    waiting = b;
        }
        ASSERT_NE(waiting, 0u) << "a spilled block that no slot holds, with every slot dirty";
        ASSERT_TRUE(noFreeSlot());
        ASSERT_TRUE(f->journal->isSpilled(1, waiting));
        unsigned char* p = nullptr;
        ASSERT_TRUE(DMgetBlock(m, w.t, *f, 1, waiting, p, false)) << "error " << w.t.pendingError;
        EXPECT_EQ(BYTEgetLongBE(p), waiting);
        EXPECT_EQ(p[4], 'a');
        p[4] = 'b';
        DMsetBlockDirty(p);
        ASSERT_EQ(w.commit(), 0);
    }
    DMjournalSetMemoryBudget(0);
    std::string all = readFile(path("CACHE.DF1"));
    for (uint32_t b = 40; b < next; ++b) {
        ASSERT_EQ(BYTEgetLongBE(all.data() + b * 512), b) << b;
        ASSERT_EQ(all[b * 512 + 4], b == waiting ? 'b' : 'a') << b;
    }
    close(f);
}

TEST_F(Cache, TheSecondTierKeepsBlocksThatLeftTheSlotsWhileTheyAreTheFilesBytes)
{
    ASSERT_EQ(DMcreateDataFile(osText(path("CACHE.DF1")), FILEfolder(), false, false, nullptr), 0);
    dmdatafile* f = nullptr;
    ASSERT_EQ(open("CACHE.DF1", f, true), 0);
    DMfileManager& m = *DMfileManagerGet();
    {
        work w(dm);
        uint32_t size = 0;
        ASSERT_EQ(DMextendSegment(*f, w.t, 1, 300, size), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    int reads = 0;
    DMsetIoHook([&](const DMioEvent& e) {
        reads += e.op == DMioOp::read && e.segment > 0 && e.position != 502;
        return 0;
    });
    auto readBlock = [&](work& w, uint32_t b) {
        unsigned char* p = nullptr;
        EXPECT_TRUE(DMgetBlock(m, w.t, *f, 1, b, p, false));
        return p ? std::string(reinterpret_cast<char*>(p), 14) : std::string();
    };
    {
        work w(dm);
        for (uint32_t b = 20; b < 300; ++b)
            readBlock(w, b);
        reads = 0;
        readBlock(w, 30);
        EXPECT_EQ(reads, 0) << "block 30 left the 73 slots long ago: the tier gives it";
        // A commit of this process: the tier holds what was written.
        unsigned char* p = nullptr;
        ASSERT_TRUE(DMgetBlock(m, w.t, *f, 1, 31, p, false));
        std::memcpy(p, "written here..", 14);
        DMsetBlockDirty(p);
        ASSERT_EQ(w.commit(), 0);
    }
    {
        work w(dm);
        for (uint32_t b = 100; b < 300; ++b)
            readBlock(w, b);
        reads = 0;
        EXPECT_EQ(readBlock(w, 31), "written here..");
        EXPECT_EQ(reads, 0);
        w.rollback();
    }
    // Another process commits: block 30 changes on the disk with the counter.
    // (Its wait for the update lock has this process give back the lock it kept.)
    DMdropKeptLock(*f);
    writeOnDisk(30, 0, "from elsewhere");
    unsigned char c[4];
    BYTEputLongBE(f->lastCounter + 1, c);
    writeOnDisk(0, 502, std::string(reinterpret_cast<char*>(c), 4));
    work w(dm);
    ASSERT_TRUE(DMreadHeader(*f, w.t, false, true));
    reads = 0;
    EXPECT_EQ(readBlock(w, 30), "from elsewhere") << "a copy of an older generation is not used";
    EXPECT_GT(reads, 0);
    w.rollback();
    close(f);
}

// A block that goes back and forth between a slot and the tier unchanged keeps what was found
// about it, whatever was found last, and never costs a read.
TEST_F(Cache, ABlockGoingBackAndForthToTheTierKeepsItsMarks)
{
    dmdatafile* f = bigFile(300);
    DMfileManager& m = *DMfileManagerGet();
    dmtrans idle(&m, dm, nullptr, nullptr);
    int reads = 0;
    DMsetIoHook([&](const DMioEvent& e) {
        reads += e.op == DMioOp::read && e.segment > 0 && e.position != 502;
        return 0;
    });
    auto get = [&](uint32_t b) {
        unsigned char* p = nullptr;
        EXPECT_TRUE(DMgetBlock(m, idle, *f, 1, b, p, false)) << b;
        return p;
    };
    for (uint32_t b = 20; b < 300; ++b)
        get(b);
    const std::string bytes = onDisk(25);
    const uint32_t first = DMnewCheckStamp(), second = DMnewCheckStamp();
    struct trip {
        const char* what;
        std::function<void(unsigned char*)> found;  // what a reader finds while the block is in its slot
        uint32_t marked;                            // the stamp it carries after the trip
        bool row3, row5;                            // rows found whole after it
    };
    const trip trips[] = {
        {"nothing found yet", [](unsigned char*) {}, 0, false, false},
        {"checked", [&](unsigned char* p) { DMmarkChecked(p, first); }, first, false, false},
        {"nothing new", [](unsigned char*) {}, first, false, false},
        {"a row found whole", [](unsigned char* p) { DMmarkRowWhole(p, 3); }, first, true, false},
        {"nothing new again", [](unsigned char*) {}, first, true, false},
        {"checked by another reader", [&](unsigned char* p) { DMmarkChecked(p, second); }, second, true, false},
        {"another row found whole", [](unsigned char* p) { DMmarkRowWhole(p, 5); }, second, true, true},
        {"checked again after a file was opened", [&](unsigned char* p) {
             DMcountChange();
             DMmarkChecked(p, second);
         }, second, true, true},
    };
    for (const trip& t : trips) {
        reads = 0;
        unsigned char* p = get(25);
        EXPECT_EQ(reads, 0) << t.what << ": the tier gives it";
        t.found(p);
        DMcacheEvict(m, DMslotOf(p));
        p = get(25);
        EXPECT_EQ(reads, 0) << t.what << ": the tier gives it back";
        EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 512), bytes) << t.what;
        EXPECT_EQ(DMmarkedChecked(p, first), t.marked == first) << t.what;
        EXPECT_EQ(DMmarkedChecked(p, second), t.marked == second) << t.what;
        EXPECT_EQ(DMrowMarkedWhole(p, 3), t.row3) << t.what;
        EXPECT_EQ(DMrowMarkedWhole(p, 5), t.row5) << t.what;
        DMcacheEvict(m, DMslotOf(p));
    }
    close(f);
}

TEST_F(Cache, AFailedWriteIsNeverTakenForWritten)
{
    dmdatafile* f = bigFile(40);
    DMfileManager& m = *DMfileManagerGet();
    writeOnDisk(30, 0, "before");
    // The journal cannot be written: the commit fails and nothing reaches the file.
    DMsetIoHook([](const DMioEvent& e) { return e.op == DMioOp::write && e.segment == 0 ? 1208 : 0; });
    {
        work w(dm);
        unsigned char* p = nullptr;
        ASSERT_TRUE(DMgetBlock(m, w.t, *f, 1, 30, p, false));
        std::memcpy(p, "after1", 6);
        DMsetBlockDirty(p);
        EXPECT_EQ(w.commit(), 1208);
    }
    DMsetIoHook({});
    EXPECT_EQ(onDisk(30, 0, 6), "before");
    {
        work w(dm);
        unsigned char* p = nullptr;
        ASSERT_TRUE(DMgetBlock(m, w.t, *f, 1, 30, p, false));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 6), "before") << "the cache gives the file's bytes";
        w.rollback();
    }
    // The file cannot be written once the journal holds the commit: the error reaches the caller,
    // and the commit is finished before anyone uses the file again.
    DMsetIoHook([](const DMioEvent& e) { return e.op == DMioOp::write && e.segment == 1 ? 1208 : 0; });
    {
        work w(dm);
        unsigned char* p = nullptr;
        ASSERT_TRUE(DMgetBlock(m, w.t, *f, 1, 30, p, false));
        std::memcpy(p, "after2", 6);
        DMsetIoHook([](const DMioEvent& e) { return e.op == DMioOp::write && e.segment == 1 ? 1208 : 0; });
        DMsetBlockDirty(p);
        EXPECT_EQ(w.commit(), 1208);
    }
    DMsetIoHook({});
    EXPECT_TRUE(f->recoveryPending);
    EXPECT_EQ(onDisk(30, 0, 6), "before");
    {
        // A read outside a transaction, which takes no update lock, reads what was committed.
        dmtrans reader(&m, dm, nullptr, nullptr);
        unsigned char* p = nullptr;
        ASSERT_TRUE(DMgetBlock(m, reader, *f, 1, 30, p, false));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 6), "after2") << "not the file's older bytes";
    }
    {
        work w(dm);
        unsigned char* p = nullptr;
        ASSERT_TRUE(DMreadHeader(*f, w.t, false, true));
        ASSERT_TRUE(DMgetBlock(m, w.t, *f, 1, 30, p, false));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 6), "after2");
        EXPECT_EQ(w.rollback(), 0);
    }
    EXPECT_EQ(onDisk(30, 0, 6), "after2");
    EXPECT_FALSE(f->recoveryPending);
    close(f);
}

// The same with more changed blocks than the slots hold, so that most wait in the journal's frames:
// the writing in place takes them from the frames just written, and when it fails the commit is
// finished from the journal file (a reader meanwhile reads what was committed).
TEST_F(Cache, ACommitOfSpilledBlocksWhoseWritingInPlaceFailsIsFinishedFromTheJournal)
{
    dmdatafile* f = bigFile(300);
    DMfileManager& m = *DMfileManagerGet();
    const uint32_t first = 20, count = static_cast<uint32_t>(m.slotCount) * 3;
    auto change = [&](char mark) {
        work w(dm);
        for (uint32_t b = first; b < first + count; ++b) {
            unsigned char* p = nullptr;
            EXPECT_TRUE(DMgetBlock(m, w.t, *f, 1, b, p, false));
            std::memset(p, mark, 8);
            p[8] = static_cast<unsigned char>(b);
            DMsetBlockDirty(p);
        }
        return w.commit();
    };
    ASSERT_EQ(change('a'), 0);
    for (uint32_t b : {first, first + count / 2, first + count - 1})
        EXPECT_EQ(onDisk(b, 0, 9), std::string(8, 'a') + static_cast<char>(b)) << b;
    // The first write in place after the journal's sync fails (all the blocks go in one write).
    bool synced = false;
    DMsetIoHook([&](const DMioEvent& e) {
        synced = synced || (e.op == DMioOp::sync && e.segment == 0);
        return synced && e.op == DMioOp::write && e.segment == 1 ? 1208 : 0;
    });
    EXPECT_EQ(change('b'), 1208);
    DMsetIoHook({});
    EXPECT_TRUE(f->recoveryPending);
    {
        dmtrans reader(&m, dm, nullptr, nullptr);
        unsigned char* p = nullptr;
        ASSERT_TRUE(DMgetBlock(m, reader, *f, 1, first + count - 1, p, false));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 8), std::string(8, 'b'));
    }
    {
        work w(dm);
        ASSERT_TRUE(DMreadHeader(*f, w.t, false, true));
        EXPECT_EQ(w.rollback(), 0);
    }
    EXPECT_FALSE(f->recoveryPending);
    for (uint32_t b = first; b < first + count; ++b)
        ASSERT_EQ(onDisk(b, 0, 9), std::string(8, 'b') + static_cast<char>(b)) << b;
    close(f);
}

}  // namespace

namespace {

// A block kept as checked is found again only while DMgetBlock would answer the same bytes from the
// same slot: not once a block changed, its slot took another block or the same block anew, the
// transaction that held it ended, or another block is asked for.
TEST_F(Cache, ACheckedBlockStandsWhileItsSlotHoldsItUnchanged)
{
    dmdatafile* f = bigFile(200);
    DMfileManager& m = *DMfileManagerGet();
    work first(dm);
    unsigned char* p = nullptr;
    ASSERT_TRUE(DMgetBlock(m, first.t, *f, 1, 25, p, false));
    DMcheckedBlock kept;
    DMkeepChecked(kept, 1, 25, p);
    EXPECT_EQ(DMcheckedAgain(kept, m, first.t, *f, 1, 25), p);
    EXPECT_EQ(DMcheckedAgain(kept, m, first.t, *f, 1, 26), nullptr) << "another block";
    EXPECT_EQ(DMcheckedAgain(kept, m, first.t, *f, 2, 25), nullptr) << "another segment";
    std::memcpy(p, "changed", 7);
    DMsetBlockDirty(p);
    EXPECT_EQ(DMcheckedAgain(kept, m, first.t, *f, 1, 25), nullptr) << "a block changed since";
    EXPECT_EQ(first.rollback(), 0);

    // Its slot given to other blocks, and to the block again.
    work second(dm);
    ASSERT_TRUE(DMgetBlock(m, second.t, *f, 1, 25, p, false));
    DMkeepChecked(kept, 1, 25, p);
    ASSERT_EQ(DMcheckedAgain(kept, m, second.t, *f, 1, 25), p);
    EXPECT_EQ(second.commit(), 0);
    work third(dm);
    EXPECT_EQ(DMcheckedAgain(kept, m, third.t, *f, 1, 25), nullptr) << "held by the transaction that ended";
    ASSERT_TRUE(DMgetBlock(m, third.t, *f, 1, 25, p, false));
    DMkeepChecked(kept, 1, 25, p);
    EXPECT_EQ(third.commit(), 0);
    dmtrans idle(&m, dm, nullptr, nullptr);
    unsigned char* q = nullptr;
    for (uint32_t b = 30; b < 30 + static_cast<uint32_t>(m.slotCount) + 5; ++b)
        ASSERT_TRUE(DMgetBlock(m, idle, *f, 1, b, q, false)) << b;
    EXPECT_EQ(DMcheckedAgain(kept, m, idle, *f, 1, 25), nullptr) << "its slot holds another block";
    unsigned char* again = nullptr;
    for (uint32_t b = 25; again != p && b < 30 + static_cast<uint32_t>(m.slotCount) + 5; ++b) {
        ASSERT_TRUE(DMgetBlock(m, idle, *f, 1, 25, again, false));
        if (again != p)
            for (uint32_t o = 110; o < 110 + static_cast<uint32_t>(m.slotCount); ++o)
                ASSERT_TRUE(DMgetBlock(m, idle, *f, 1, o, q, false));
    }
    ASSERT_EQ(again, p) << "the block came back to its old slot";
    EXPECT_EQ(DMcheckedAgain(kept, m, idle, *f, 1, 25), nullptr) << "the block again in the same slot";
    close(f);
}

}  // namespace

namespace {

// A mark of checks, and a block kept as checked, stand for their own block's bytes alone: a change
// of another block (of the file or of another file) leaves them, while a change of the block itself,
// a new read of it, its slot taken by another block or the block zero-filled makes them go.
TEST_F(Cache, AMarkStandsUntilItsOwnBlockIsChangedOrHadAnew)
{
    dmdatafile* f = bigFile(200);
    dmdatafile* other = createAndOpen("OTHER.DF1");
    {
        work w(dm);
        uint32_t size = 0;
        ASSERT_EQ(DMextendSegment(*other, w.t, 1, 40, size), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    DMfileManager& m = *DMfileManagerGet();
    dmtrans idle(&m, dm, nullptr, nullptr);
    const uint32_t stamp = DMnewCheckStamp();
    auto get = [&](dmdatafile& file, uint32_t b) {
        unsigned char* p = nullptr;
        EXPECT_TRUE(DMgetBlock(m, idle, file, 1, b, p, false)) << b;
        return p;
    };
    auto change = [&](dmdatafile& file, uint32_t b) {
        unsigned char* p = get(file, b);
        p[100] ^= 1;
        DMsetBlockDirty(p);
    };
    struct action {
        const char* what;
        std::function<void(unsigned char*)> run;
        bool stands;
    };
    const action cases[] = {
        {"another block of the file changed", [&](unsigned char*) { change(*f, 26); }, true},
        {"a block of another file changed", [&](unsigned char*) { change(*other, 30); }, true},
        {"other blocks read", [&](unsigned char*) { get(*f, 27), get(*other, 31); }, true},
        {"the block changed in memory", [&](unsigned char* p) { p[100] ^= 1, DMsetBlockDirty(p); }, false},
        {"the block read again", [&](unsigned char*) {
             unsigned char* p = nullptr;
             EXPECT_TRUE(DMgetBlock(m, idle, *f, 1, 25, p, true));
         }, false},
        {"the block zero-filled", [&](unsigned char*) {
             unsigned char* p = nullptr;
             EXPECT_TRUE(DMzeroBlock(m, idle, *f, 1, 25, p));
         }, false},
        {"the block evicted and its copy forgotten", [&](unsigned char* p) {
             DMcacheEvict(m, DMslotOf(p));
             DMcacheTierForget(&f->segments[1], 25 * 512, 512);
         }, false},
        {"a data file opened or closed", [&](unsigned char*) { DMcountChange(); }, false},
    };
    for (const action& a : cases) {
        unsigned char* p = get(*f, 25);
        DMmarkChecked(p, stamp);
        DMcheckedBlock kept;
        DMkeepChecked(kept, 1, 25, p);
        ASSERT_TRUE(DMmarkedChecked(p, stamp)) << a.what;
        a.run(p);
        unsigned char* now = get(*f, 25);
        EXPECT_EQ(DMmarkedChecked(now, stamp), a.stands) << a.what;
        EXPECT_EQ(DMcheckedAgain(kept, m, idle, *f, 1, 25) != nullptr, a.stands) << a.what;
    }
    // Its slot given to another block: the mark is not that block's.
    unsigned char* p = get(*f, 25);
    DMmarkChecked(p, stamp);
    DMcacheEvict(m, DMslotOf(p));
    unsigned char* q = nullptr;
    for (uint32_t b = 100; q != p && b < 200; ++b)
        q = get(*f, b);
    ASSERT_EQ(q, p) << "the slot was taken again";
    EXPECT_FALSE(DMmarkedChecked(q, stamp));
    close(other);
    close(f);
}

}  // namespace

namespace {

// FNV-1a, 64 bits, a byte at a time: the check of version 1 journals, and the chain of checks.
uint64_t fnv(uint64_t h, const unsigned char* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 0x100000001b3ULL;
    return h;
}

// The check of version 2 journals as their format states it: four lanes of little-endian words of
// eight bytes, a multiply-rotate step each, the rest in words, half words and bytes.
uint64_t wideCheck(uint64_t seed, const unsigned char* p, size_t n)
{
    const uint64_t p1 = 0x9E3779B185EBCA87ULL, p2 = 0xC2B2AE3D27D4EB4FULL, p3 = 0x165667B19E3779F9ULL,
                   p4 = 0x85EBCA77C2B2AE63ULL, p5 = 0x27D4EB2F165667C5ULL;
    auto rotl = [](uint64_t v, int r) { return v << r | v >> (64 - r); };
    auto word = [&](size_t at, int bytes) {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint64_t{p[at + size_t(i)]} << (8 * i);
        return v;
    };
    auto lane = [&](uint64_t acc, uint64_t w) { return rotl(acc + w * p2, 31) * p1; };
    size_t at = 0;
    uint64_t h = seed + p5;
    if (n >= 32) {
        uint64_t v[4] = {seed + p1 + p2, seed + p2, seed, seed - p1};
        for (; at + 32 <= n; at += 32)
            for (int l = 0; l < 4; ++l)
                v[l] = lane(v[l], word(at + size_t(l) * 8, 8));
        h = rotl(v[0], 1) + rotl(v[1], 7) + rotl(v[2], 12) + rotl(v[3], 18);
        for (uint64_t x : v)
            h = (h ^ lane(0, x)) * p1 + p4;
    }
    h += n;
    for (; at + 8 <= n; at += 8)
        h = rotl(h ^ lane(0, word(at, 8)), 27) * p1 + p4;
    if (at + 4 <= n) {
        h = rotl(h ^ word(at, 4) * p1, 23) * p2 + p3;
        at += 4;
    }
    for (; at < n; ++at)
        h = rotl(h ^ p[at] * p5, 11) * p1;
    h = (h ^ h >> 33) * p2;
    h = (h ^ h >> 29) * p3;
    return h ^ h >> 32;
}

uint64_t be64(const unsigned char* p) { return uint64_t{BYTEgetLongBE(p)} << 32 | BYTEgetLongBE(p + 4); }

}  // namespace

// After a commit the journal keeps its blocks with its header zeroed: the next commit writes over
// them (the file neither cut nor grown again), and nothing left in it counts as a commit for the
// next open.
TEST_F(Cache, ACommittedJournalKeepsItsBlocksWithItsHeaderZeroed)
{
    dmdatafile* f = bigFile(60);
    DMfileManager& m = *DMfileManagerGet();
    auto change = [&](uint32_t from, uint32_t to, char c) {
        work w(dm);
        for (uint32_t b = from; b < to; ++b) {
            unsigned char* p = nullptr;
            EXPECT_TRUE(DMgetBlock(m, w.t, *f, 1, b, p, false));
            std::memset(p, c, 16);
            DMsetBlockDirty(p);
        }
        return w.commit();
    };
    ASSERT_EQ(change(20, 50, 'a'), 0);
    const std::string first = readFile(path("CACHE.DF1.jnl"));
    ASSERT_GT(first.size(), 30u * 512);
    EXPECT_EQ(first.substr(0, 32), std::string(32, '\0'));
    ASSERT_EQ(change(20, 22, 'b'), 0);
    const std::string second = readFile(path("CACHE.DF1.jnl"));
    EXPECT_EQ(second.size(), first.size()) << "written over";
    EXPECT_EQ(second.substr(0, 32), std::string(32, '\0'));
    EXPECT_NE(second, first);
    EXPECT_EQ(onDisk(21, 0, 1), "b");
    close(f);
    EXPECT_FALSE(fileExists(path("CACHE.DF1.jnl"))) << "it goes with the file";
    // Left beside the file (as a crash leaves it), with a block changed since: nothing is replayed.
    writeFile(path("CACHE.DF1.jnl"), second);
    writeOnDisk(21, 0, "z");
    ASSERT_EQ(open("CACHE.DF1", f), 0);
    {
        work w(dm);
        ASSERT_TRUE(DMreadHeader(*f, w.t, false, true));
        w.rollback();
    }
    EXPECT_EQ(onDisk(21, 0, 1), "z");
    EXPECT_EQ(onDisk(30, 0, 1), "a");
    EXPECT_FALSE(fileExists(path("CACHE.DF1.jnl")));
    close(f);
}

// The journal of a commit, read while it is synced: every frame carries the check of its head and
// data, and the commit frame the chain of those checks and their number. Frames of whole blocks,
// of a range of odd length and of the header are among them.
TEST_F(Cache, TheJournalsFramesCarryTheirChecks)
{
    // The check pinned on inputs of no bytes, of one, and of lanes with a rest of words and bytes.
    std::string counted;
    for (int i = 0; i < 103; ++i)
        counted += static_cast<char>(i);
    const auto* c = reinterpret_cast<const unsigned char*>(counted.data());
    EXPECT_EQ(wideCheck(0, c, 0), 0xEF46DB3751D8E999ULL);
    EXPECT_EQ(wideCheck(0, reinterpret_cast<const unsigned char*>("a"), 1), 0xD24EC4F1A98C6E5BULL);
    EXPECT_EQ(wideCheck(0, c, 103), 0xAB3E7961FD618891ULL);
    EXPECT_EQ(wideCheck(12345, c, 103), 0x7B05C99CBC3AB92CULL);

    dmdatafile* f = bigFile(40);
    std::string journal, fileAtSync;
    commitPatterned(f, journal, fileAtSync);
    ASSERT_GT(journal.size(), 32u);
    const auto* j = reinterpret_cast<const unsigned char*>(journal.data());
    EXPECT_EQ(journal.substr(0, 4), "ZVJ1");
    EXPECT_EQ(BYTEgetLongBE(j + 4), 2u) << "the version";
    const uint64_t salt = be64(j + 8);
    uint64_t chain = 0;
    uint32_t frames = 0;
    int ranges = 0;
    bool committed = false;
    for (size_t at = 32; at + 24 <= journal.size() && !committed;) {
        const unsigned char* head = j + at;
        const size_t length = size_t(head[2]) << 8 | head[3];
        ASSERT_LE(at + 24 + length, journal.size());
        EXPECT_EQ(be64(head + 8), salt);
        uint64_t check = wideCheck(wideCheck(0, head, 16), head + 24, length);
        if (head[0] == 'C') {
            EXPECT_EQ(BYTEgetLongBE(head + 4), frames) << "the frames before the commit";
            EXPECT_EQ(be64(head + 24), chain) << "the chain of their checks";
            committed = true;
        } else {
            ranges += length % 8 != 0;
            ++frames;
        }
        EXPECT_EQ(be64(head + 16), check) << "the check of frame " << frames;
        unsigned char b[8];
        BYTEputLongBE(static_cast<uint32_t>(check >> 32), b);
        BYTEputLongBE(static_cast<uint32_t>(check), b + 4);
        chain = fnv(chain ^ 0x9e3779b97f4a7c15ULL, b, 8);
        at += 24 + length;
    }
    EXPECT_TRUE(committed);
    EXPECT_GE(frames, 11u);
    EXPECT_GE(ranges, 1) << "the range of 13 bytes";
    EXPECT_EQ(onDisk(33, 101, 13), std::string(13, 'r'));
    close(f);
}

// A journal that an older build left (version 1, its frames checked with FNV-1a) still finishes
// its commit when the file opens; one frame of it damaged, it counts for nothing.
TEST_F(Cache, AJournalOfTheFirstVersionIsStillFinished)
{
    dmdatafile* f = bigFile(40);
    std::string journal, fileAtSync;
    commitPatterned(f, journal, fileAtSync);
    const std::string committed = onDisk(20, 0, 10 * 512) + onDisk(33, 101, 13);
    close(f);
    ASSERT_GT(journal.size(), 32u);
    ASSERT_NE(fileAtSync.substr(20 * 512, 10 * 512) + fileAtSync.substr(33 * 512 + 101, 13), committed);
    // The same frames as version 1 wrote them: each check and the chain made again.
    std::string first = journal;
    auto* j = reinterpret_cast<unsigned char*>(first.data());
    BYTEputLongBE(1, j + 4);
    uint64_t chain = 0;
    size_t middle = 0;
    for (size_t at = 32; at + 24 <= first.size();) {
        unsigned char* head = j + at;
        const size_t length = size_t(head[2]) << 8 | head[3];
        if (head[0] == 'C') {
            BYTEputLongBE(static_cast<uint32_t>(chain >> 32), head + 24);
            BYTEputLongBE(static_cast<uint32_t>(chain), head + 28);
        } else if (!middle && length == 512) {
            middle = at + 24 + 200;
        }
        const uint64_t check = fnv(fnv(0xcbf29ce484222325ULL, head, 16), head + 24, length);
        BYTEputLongBE(static_cast<uint32_t>(check >> 32), head + 16);
        BYTEputLongBE(static_cast<uint32_t>(check), head + 20);
        if (head[0] == 'C')
            break;
        chain = fnv(chain ^ 0x9e3779b97f4a7c15ULL, head + 16, 8);
        at += 24 + length;
    }
    ASSERT_NE(middle, 0u);
    std::string damaged = first;
    damaged[middle] = static_cast<char>(damaged[middle] ^ 0x5A);
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "sound" : "a frame damaged");
        writeFile(path("CACHE.DF1"), fileAtSync);
        writeFile(path("CACHE.DF1.jnl"), sound ? first : damaged);
        ASSERT_EQ(open("CACHE.DF1", f), 0);
        close(f);
        EXPECT_EQ(onDisk(20, 0, 10 * 512) + onDisk(33, 101, 13) == committed, sound);
        EXPECT_FALSE(fileExists(path("CACHE.DF1.jnl")));
    }
}

// A segment is synced when something was written to it since its last sync, and only then: every
// write of a commit is followed by a sync of its segment before the commit returns.
TEST_F(Cache, ASegmentIsSyncedAfterEveryWriteAndNotAgainWithout)
{
    dmdatafile* f = bigFile(40);
    DMfileManager& m = *DMfileManagerGet();
    std::vector<char> events;  // 'w' a segment write, 's' a segment sync
    DMsetIoHook([&](const DMioEvent& e) {
        if (e.segment > 0 && e.op != DMioOp::read)
            events.push_back(e.op == DMioOp::write ? 'w' : 's');
        return 0;
    });
    auto change = [&](uint32_t block, char mark) {
        work w(dm);
        unsigned char* p = nullptr;
        EXPECT_TRUE(DMgetBlock(m, w.t, *f, 1, block, p, false));
        p[7] = static_cast<unsigned char>(mark);
        DMsetBlockDirty(p);
        EXPECT_EQ(TRANSend(w.t, true, false, true), 0);
    };
    for (char mark : {'a', 'b', 'c'}) {
        events.clear();
        change(21, mark);
        ASSERT_FALSE(events.empty()) << mark;
        EXPECT_EQ(events.back(), 's') << "the last write is synced: " << mark;
        EXPECT_EQ(std::count(events.begin(), events.end(), 's'), 1) << "synced once: " << mark;
        EXPECT_EQ(onDisk(21, 7, 1), std::string(1, mark));
    }
    events.clear();
    {
        work w(dm);
        EXPECT_EQ(TRANSend(w.t, true, false, true), 0);
    }
    EXPECT_TRUE(events.empty()) << "nothing written, nothing synced";
    DMsetIoHook({});
    close(f);
}

// A commit writes the frames of each block in their order, whatever order the blocks come in: a
// range written after a whole block lies over it, a whole block written after a range covers it,
// and a block spilled twice takes its later copy.
TEST_F(Cache, ACommitWritesEachBlocksFramesInTheirOrder)
{
    dmdatafile* f = bigFile(40);
    auto filled = [](char c) { return std::string(512, c); };
    const std::string a = filled('a'), b = filled('b'), c = filled('c'), d = filled('d'), e = filled('e');
    const std::string range = "RANGE";
    auto bytes = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); };
    DMjournalSetMemoryBudget(1);  // each spilled copy becomes a frame of the journal at the next spill
    DMjournal& j = *f->journal;
    ASSERT_EQ(j.spill(1, 30, bytes(a), nullptr), 0);
    ASSERT_EQ(j.spill(1, 20, bytes(b), nullptr), 0);
    ASSERT_EQ(j.spill(1, 30, bytes(c), nullptr), 0);  // block 30 again, later
    ASSERT_EQ(j.spill(1, 25, bytes(d), nullptr), 0);
    const std::vector<DMjournalWrite> writes = {
        {1, 30 * 512 + 100, 5, bytes(range)},  // over block 30's later copy
        {1, 20 * 512 + 7, 5, bytes(range)},    // over block 20, then covered by its whole block
        {1, 20 * 512, 512, bytes(e)},
    };
    ASSERT_EQ(j.commit(writes), 0);
    DMjournalSetMemoryBudget(0);
    std::string c30 = c;
    c30.replace(100, 5, range);
    EXPECT_EQ(onDisk(30), c30);
    EXPECT_EQ(onDisk(20), e);
    EXPECT_EQ(onDisk(25), d);
    close(f);
}
