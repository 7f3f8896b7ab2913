// Damaged data files: copies of a small file with random bytes written over it, blocks replaced or
// zeroed, or cut short, and random journals beside a sound file. Opening, reading and changing
// them gives error numbers, never a crash or an endless loop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "core/byteorder.h"
#include "datafile/io.h"
#include "datafile/keylist.h"
#include "datafile/locktable.h"
#include "datafile/tests/support.h"

namespace {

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
        for (int i = 0; i < 30; ++i) {
            dmblockaddr a;
            ASSERT_EQ(tc.insert(w.t, recordBytes("rec" + std::to_string(i), 20 + i * 47), a), 0);
            addresses.push_back(a);
        }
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
            work w(dm);
            testClass tc = testClass::load(f, w.t, 600, catalog);
            if (tc.c) {
                int result = 0;
                for (const dmblockaddr& a : addresses)
                    tc.read(w.t, a, result);
                handle h;
                dmblockaddr v = value;
                DMvalueOp(*tc.c, DMopRead, w.t, v, nullptr, 0, &h, 100, nullptr, false, nullptr);
                DMvalueLength(*tc.c, w.t, value);
                std::vector<dmblockaddr> found;
                tc.scan(w.t, found);
                dmblockaddr a;
                tc.insert(w.t, recordBytes("more", 700), a);
                tc.update(w.t, addresses[3], recordBytes("grown", 1200));
                tc.remove(w.t, addresses[5]);
                tc.update(w.t, addresses[7], "x");
                for (int i = 0; i < 5; ++i)
                    tc.insert(w.t, recordBytes("small" + std::to_string(i), 30), a);
            }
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
            for (int i = 0; i < 3; ++i)
                DMallocBlock(*f, w.t, a, p);
            w.commit();
        }
        if (f->lockTable) {
            dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
            f->lockTable->list.insert(t, 2, 5, false);
            f->lockTable->lock(t, dmblockaddr{1, 3, 4}, false);
            f->lockTable->unlock(t, dmblockaddr{1, 3, 4}, false);
        }
        close(f);
    }

    std::vector<dmblockaddr> addresses;
    dmblockaddr catalog;
    dmblockaddr value;
    std::string good;
};

TEST_F(Damaged, CorruptedCopiesGiveErrorsNeverACrash)
{
    // ZV_FUZZ_SEED runs other copies by hand.
    const char* seed = std::getenv("ZV_FUZZ_SEED");
    std::mt19937 random(seed ? static_cast<unsigned>(std::atoi(seed)) : 20240521u);
    const size_t blocks = good.size() / 512;
    for (int round = 0; round < 500; ++round) {
        std::string bytes = good;
        int kind = round % 5;
        size_t block = random() % blocks;
        if (kind == 0) {
            // Scattered bytes, mostly in the header and the first blocks.
            int n = 1 + static_cast<int>(random() % 24);
            for (int i = 0; i < n; ++i) {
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
            bytes.resize(random() % bytes.size());
        } else {
            // Structure words: slot tables, chain links, counts and kinds.
            size_t at = block * 512 + (random() % 2 ? 4 + random() % 12 : 500 + random() % 12);
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = static_cast<char>(random());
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
        writeFile(path("GOOD.DF1"), good);
        std::string journal;
        if (round % 2 == 0) {
            // A header that looks right, then noise.
            journal = std::string("ZVJ1") + std::string(28, '\0');
            journal.resize(32 + random() % 3000);
            for (size_t i = 32; i < journal.size(); ++i)
                journal[i] = static_cast<char>(random());
        } else {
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
        writeFile(path("GOOD.DF1.jnl"), journal);
        exercise("GOOD.DF1");
    }
}

}  // namespace
