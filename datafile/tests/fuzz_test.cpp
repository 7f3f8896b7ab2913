// Damaged data files: copies of a small file with random bytes written over it, blocks replaced or
// zeroed, or cut short, and random journals beside a sound file. Opening, reading and changing
// them gives error numbers, never a crash or an endless loop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "core/byteorder.h"
#include "datafile/directory.h"
#include "datafile/fileclass.h"
#include "datafile/index.h"
#include "datafile/io.h"
#include "datafile/keylist.h"
#include "datafile/locktable.h"
#include "datafile/tests/classfixture.h"
#include "datafile/tests/support.h"

namespace {

// Builds one sound file in SetUp, keeps its bytes and the addresses of what was put in it, and
// lets each test write a garbled copy and hand its name to exercise. There the answers of the
// calls are mostly ignored: a damaged file may refuse or accept any of them, and what counts is
// that control comes back. The stored addresses stay those of the sound file, so in a copy they
// may lead to noise.
class Damaged : public DataFileTest {
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        // Durability is not what these tests look at: the syncs are left out.
        DMsetIoHook([](const DMioEvent& e) { return e.op == DMioOp::sync ? DMioSkip : 0; });
        dmdatafile* f = createAndOpen("GOOD.DF1");
        ASSERT_NE(f, nullptr);
        work w(dm);
        testClass tc = testClass::make(f, w.t, 600);
        // Lengths run from 20 bytes (i = 0) to 1383 (i = 29), so the longest records cannot fit in
        // one 512-byte block.
        for (int i = 0; i < 30; ++i) {
            dmblockaddr a;
            ASSERT_EQ(tc.insert(w.t, recordBytes("rec" + std::to_string(i), 20 + i * 47), a), 0);
            addresses.push_back(a);
        }
        // 2500 bytes need at least five blocks of 512, so reading the value back has to cross from
        // block to block.
        std::string big = recordBytes("value", 2500);
        ASSERT_EQ(DMvalueOp(*tc.c, DMopInsert, w.t, value, reinterpret_cast<const unsigned char*>(big.data()), 2500,
                            nullptr, 0, nullptr, false, nullptr),
                  0);
        ASSERT_EQ(tc.save(w.t), 0);
        ASSERT_EQ(w.commit(), 0);
        work u(dm);
        for (uint32_t k = 0; k < 130; ++k)  // a lock table of two blocks
            f->lockTable->list.insert(u.t, 1, k, false);
        ASSERT_EQ(u.commit(), 0);
        catalog = tc.catalog;
        // The bytes are read only once the file is closed, so every copy starts from a complete
        // file at rest.
        close(f);
        good = readFile(path("GOOD.DF1"));
    }

    // Everything a user of the file might do; answers must be numbers, whatever they are.
    void exercise(const std::string& name)
    {
        dmdatafile* f = nullptr;
        int e = open(name, f);
        if (e) {
            EXPECT_NE(e, 0);
            return;
        }
        {
            // This scope ends the transaction and the class object before the file they use is
            // closed below.
            work w(dm);
            // A catalog too damaged to load leaves tc.c null. Only the record and value calls are
            // skipped then; the class row, the statistics and the allocations are still tried.
            testClass tc = testClass::load(f, w.t, 600, catalog);
            if (tc.c) {
                int result = 0;
                for (const dmblockaddr& a : addresses)
                    tc.read(w.t, a, result);
                handle h;
                // The insert in SetUp filled value through this same parameter, so the read gets a
                // copy and the member stays fit for the next round.
                dmblockaddr v = value;
                DMvalueOp(*tc.c, DMopRead, w.t, v, nullptr, 0, &h, 100, nullptr, false, nullptr);
                DMvalueLength(*tc.c, w.t, value);
                std::vector<dmblockaddr> found;
                tc.scan(w.t, found);
                dmblockaddr a;
                tc.insert(w.t, recordBytes("more", 700), a);
                // Record 3 was 161 bytes long (20 + 3 * 47) and grows past a whole block. Further
                // down, record 7 shrinks from 349 bytes to one, and the small inserts then ask for
                // room after a removal and a shrinking.
                tc.update(w.t, addresses[3], recordBytes("grown", 1200));
                tc.remove(w.t, addresses[5]);
                tc.update(w.t, addresses[7], "x");
                for (int i = 0; i < 5; ++i)
                    tc.insert(w.t, recordBytes("small" + std::to_string(i), 30), a);
            }
            // The order of the tests matters: the buffer may be missing and the row unset, and
            // both are looked at before the row is read. Fields are asked for only after a read
            // that succeeded.
            if (f->classTableBuffer && f->classRow.isSet() &&
                DMreadRecord(w.t, *f->classTableBuffer, f->classRow, false) == 0) {
                for (int c = 1; c <= 11; ++c) {
                    str255 text;
                    if (fldval* v = f->classTableBuffer->getFieldVal(c, false))
                        v->getChar(text);
                }
            }
            DMfileStats stats;
            DMfileStatistics(*f, w.t, stats);
            dmblockaddr a;
            unsigned char* p = nullptr;
            // Several allocations in a row, so the later ones start from whatever state the
            // earlier ones left in the damaged file.
            for (int i = 0; i < 3; ++i)
                DMallocBlock(*f, w.t, a, p);
            w.commit();
        }
        // Runs under a transaction of its own, after the one above has ended. The table may be
        // absent in a damaged copy.
        if (f->lockTable) {
            dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
            f->lockTable->list.insert(t, 2, 5, false);
            f->lockTable->lock(t, dmblockaddr{1, 3, 4}, false);
            f->lockTable->unlock(t, dmblockaddr{1, 3, 4}, false);
        }
        close(f);
    }

    // Position i holds the address of record i; exercise picks records 3, 5 and 7 by position, so
    // SetUp must insert at least eight.
    std::vector<dmblockaddr> addresses;
    dmblockaddr catalog;
    dmblockaddr value;
    // Never changed after SetUp: each round garbles a copy or writes these bytes out again.
    std::string good;
};

TEST_F(Damaged, CorruptedCopiesGiveErrorsNeverACrash)
{
    // ZV_FUZZ_SEED runs other copies by hand.
    const char* seed = std::getenv("ZV_FUZZ_SEED");
    // With no seed given the rounds are the same on every run, so a failing round number can be
    // repeated. Text that is not a number reads as seed 0.
    std::mt19937 random(seed ? static_cast<unsigned>(std::atoi(seed)) : 20240521u);
    const size_t blocks = good.size() / 512;
    for (int round = 0; round < 500; ++round) {
        std::string bytes = good;
        int kind = round % 5;
        // Drawn before the kind is looked at, so the kinds that do not use a block take a number
        // from the sequence too. Moving this line would change the copies a seed gives.
        size_t block = random() % blocks;
        if (kind == 0) {
            // Scattered bytes, mostly in the header and the first blocks.
            int n = 1 + static_cast<int>(random() % 24);
            for (int i = 0; i < n; ++i) {
                // About a third of the positions are forced into the first 512 bytes; the others
                // fall anywhere in the file, the first block included.
                size_t at = (random() % 3 == 0 ? random() % 512 : random() % bytes.size());
                bytes[at] = static_cast<char>(random());
            }
        } else if (kind == 1) {
            for (size_t i = 0; i < 512; ++i)
                bytes[block * 512 + i] = static_cast<char>(random());
        } else if (kind == 2) {
            std::fill(bytes.begin() + static_cast<long>(block * 512),
                      bytes.begin() + static_cast<long>(block * 512 + 512), '\0');
        } else if (kind == 3) {
            // The new length is anything from 0 to one byte less than the whole, so the cut may
            // fall inside a block or leave an empty file.
            bytes.resize(random() % bytes.size());
        } else {
            // Structure words: slot tables, chain links, counts and kinds.
            size_t at = block * 512 + (random() % 2 ? 4 + random() % 12 : 500 + random() % 12);
            // A word at the last block's end would run past the file: only its bytes inside go in
            // (the random numbers drawn as before, so a seed gives the same copies).
            for (int i = 0; i < 4; ++i) {
                // The start lies at offset 4 to 15 or 500 to 511 of the block. From 511, one byte
                // lands in this block and the other three in the next one.
                const auto garbled = static_cast<char>(random());
                if (at + i < bytes.size())
                    bytes[at + i] = garbled;
            }
        }
        std::string name = "BAD" + std::to_string(round) + ".DF1";
        writeFile(path(name), bytes);
        SCOPED_TRACE("round " + std::to_string(round) + " kind " + std::to_string(kind));
        exercise(name);
    }
}

TEST_F(Damaged, RandomJournalsBesideASoundFileAreIgnored)
{
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        // Written anew each round, because exercise changes the file at the end of the round
        // before.
        writeFile(path("GOOD.DF1"), good);
        std::string journal;
        if (round % 2 == 0) {
            // A header that looks right, then noise.
            journal = std::string("ZVJ1") + std::string(28, '\0');
            // The length is 32 to 3031 bytes, so the 32-byte header is never cut. The noise starts
            // behind it, and at exactly 32 there is none.
            journal.resize(32 + random() % 3000);
            for (size_t i = 32; i < journal.size(); ++i)
                journal[i] = static_cast<char>(random());
        } else {
            // Lengths from 0 to 1999, so an empty journal can come up as well.
            journal.resize(random() % 2000);
            for (char& c : journal)
                c = static_cast<char>(random());
        }
        writeFile(path("GOOD.DF1.jnl"), journal);
        dmdatafile* f = nullptr;
        ASSERT_EQ(open("GOOD.DF1", f), 0);
        close(f);
        EXPECT_TRUE(readFile(path("GOOD.DF1")) == good) << "noise is never written into the file";
        EXPECT_FALSE(fileExists(path("GOOD.DF1.jnl"))) << "and is thrown away";
        // The open above removed the journal, so it is put back: exercise then opens the file
        // beside it and goes on to make changes.
        writeFile(path("GOOD.DF1.jnl"), journal);
        exercise("GOOD.DF1");
    }
}

// The same over a file class with indexes: searches, steps, changes that move keys, the
// directory questions and a rebuild over damaged index blocks and rows.
class DamagedIndexes : public DataFileTest {
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        DMsetIoHook([](const DMioEvent& e) { return e.op == DMioOp::sync ? DMioSkip : 0; });
        dmdatafile* f = createAndOpen("GOOD.DF1");
        ASSERT_NE(f, nullptr);
        recdef* d = peopleDefinition();
        work w(dm);
        dmfileclass* c = DMcreateClass(w.t, *f, str255("PEOPLE", STRtagInternal), *d, nullptr, 0);
        RECDEFdelete(d);
        ASSERT_NE(c, nullptr);
        dmbuffer* b = DMmakeClassBuffer(*c, w.t);
        ASSERT_NE(b, nullptr);
        for (int32_t i = 0; i < 200; ++i) {
            // 7 and 200 share no factor, so the keys are 0 to 199, each once but out of order: 0,
            // 7, 14 up to 196, then 3, 10 and so on. A repeated key could be refused as not
            // unique.
            b->setLong(1, i * 7 % 200);
            fldvalbuf v;
            // Only 37 different names for 200 records, so each name is held by five or six of them
            // and the name keys come in runs.
            v.setChar(str255(("name " + std::to_string(i % 37)).c_str(), STRtagInternal), 0);
            b->assignCol(2, v, true, false, false);
            ASSERT_EQ(DMinsertRecord(w.t, *b, 0), 0);
        }
        delete b;
        ASSERT_EQ(w.commit(), 0);
        close(f);
        good = readFile(path("GOOD.DF1"));
    }

    // No key bytes are passed, so a keyed search takes its key from the columns set in the buffer
    // beforehand. An index the buffer has no entry for makes the step do nothing, and the search's
    // answer is dropped.
    void step(dmtrans& t, dmbuffer& b, int32_t index, int op)
    {
        if (DMindexEntry* e = b.findIndexEntry(index))
            DMindexSearch(op, t, b, *e, nullptr, 0, false);
    }

    void exercise(const std::string& name)
    {
        dmdatafile* f = nullptr;
        if (open(name, f) != 0)
            return;
        {
            work w(dm);
            dmfileclass* c = DMclassByName(*f, w.t, str255("PEOPLE", STRtagInternal), true, false);
            dmbuffer* b = c ? DMmakeClassBuffer(*c, w.t) : nullptr;
            if (b) {
                // The numbers are gathered first, so the searches below go by number and do not
                // hold on to the class's list while they run.
                std::vector<int32_t> numbers;
                for (dmindex* ix = c->indexes; ix; ix = ix->next)
                    numbers.push_back(ix->number);
                for (int32_t index : numbers) {
                    for (int op : {DMsearchFirst, DMsearchLast}) {
                        step(w.t, *b, index, op);
                        // 250 steps are more than the 200 records, so a sound index is walked past
                        // its end, while links that form a ring cannot keep the loop going.
                        for (int n = 0; n < 250; ++n)
                            step(w.t, *b, index, op == DMsearchFirst ? DMsearchNext : DMsearchPrevious);
                    }
                    // Below every key, the lowest, one inside, the highest and above every key of
                    // the sound file.
                    for (int32_t key : {-5, 0, 77, 199, 500}) {
                        b->setLong(1, key);
                        step(w.t, *b, index, DMsearchAtLeast);
                        step(w.t, *b, index, DMsearchAbove);
                    }
                }
                b->setLong(1, 42);
                if (DMindexEntry* e = b->findIndexEntry(numbers.empty() ? 0 : numbers.back()))
                    if (DMindexSearch(DMsearchFirst, w.t, *b, *e, nullptr, 0, false) == 0) {
                        // 4242 lies outside the keys 0 to 199, so the rewrite has to move the
                        // record's key instead of finding it taken. The same record is then
                        // deleted under its new key.
                        b->setLong(1, 4242);
                        DMupdateRecord(w.t, *b);
                        DMdeleteRecord(w.t, *b, false);
                    }
                b->setLong(1, 9999);
                DMinsertRecord(w.t, *b, 0);
                // Gathered after the changes above and just before the rebuild, so the pointers
                // are those the class holds now.
                std::vector<dmindex*> all;
                for (dmindex* ix = c->indexes; ix; ix = ix->next)
                    all.push_back(ix);
                DMrebuildIndexes(w.t, *c, all.data(), static_cast<int>(all.size()), false);
                delete b;
            }
            int32_t number = 0;
            // The call moves number on to the next class; the limit of 20 ends the loop even if a
            // damaged table keeps giving one.
            for (int n = 0; n < 20 && DIRnextFileClass(w.t, *f, number);)
                ++n;
            DIRclassInfo info;
            DIRfileClassInfo(w.t, *f, 513, info);
            str255 text;
            // Asks for 16385 to 16388, then jumps by 253 to 16641 and goes on to 16645: nine
            // numbers in all.
            for (int32_t index = 16385; index <= 16645; index += index == 16388 ? 253 : 1)
                DIRindexText(w.t, *f, index, text);
            DIRfindFileClass(w.t, *f, str255("people", STRtagInternal), number);
            w.commit();
        }
        close(f);
    }

    std::string good;
};

TEST_F(DamagedIndexes, CorruptedIndexBlocksAndRowsGiveErrorsNeverACrash)
{
    const char* seed = std::getenv("ZV_FUZZ_SEED");
    std::mt19937 random(seed ? static_cast<unsigned>(std::atoi(seed)) : 5150u);
    const size_t blocks = good.size() / 512;
    // The index blocks (kind 82) are the ones these rounds aim at most.
    std::vector<size_t> indexBlocks;
    // Byte 510 of a block holds its kind. The cast is needed where char is signed: 0x82 would read
    // as -126 and never equal 130.
    for (size_t i = 0; i < blocks; ++i)
        if (static_cast<unsigned char>(good[i * 512 + 510]) == 0x82)
            indexBlocks.push_back(i);
    // Also keeps the remainder by the list's size below from dividing by zero.
    ASSERT_GT(indexBlocks.size(), 10u);
    for (int round = 0; round < 240; ++round) {
        std::string bytes = good;
        int kind = round % 4;
        // Two rounds in three pick from the index blocks; the third picks from the whole file and
        // may hit an index block too.
        size_t block = random() % 3 ? indexBlocks[random() % indexBlocks.size()] : random() % blocks;
        char* p = &bytes[block * 512];
        if (kind == 0) {
            // An entry count, an address or a key byte of an index block.
            int n = 1 + static_cast<int>(random() % 6);
            for (int i = 0; i < n; ++i)
                p[random() % 512] = static_cast<char>(random());
        } else if (kind == 1) {
            // The count word.
            p[4] = static_cast<char>(random());
            // The two bytes together can claim up to 65535 entries, far more than 512 bytes can
            // hold.
            p[5] = static_cast<char>(random());
        } else if (kind == 2) {
            // Another block's bytes: a child pointer now leads to a block of another kind or index.
            size_t other = random() % blocks;
            // Copied from the sound bytes. If other happens to equal block, the copy stays
            // undamaged and the round runs over a sound file.
            std::copy(good.begin() + static_cast<long>(other * 512),
                      good.begin() + static_cast<long>(other * 512 + 512),
                      bytes.begin() + static_cast<long>(block * 512));
        } else {
            // The whole block goes, its kind byte at 510 included, so it will mostly no longer
            // pass for an index block.
            for (size_t i = 0; i < 512; ++i)
                p[i] = static_cast<char>(random());
        }
        std::string name = "BADIX" + std::to_string(round) + ".DF1";
        writeFile(path(name), bytes);
        SCOPED_TRACE("round " + std::to_string(round) + " kind " + std::to_string(kind) + " block " +
                     std::to_string(block));
        exercise(name);
    }
}

}  // namespace
