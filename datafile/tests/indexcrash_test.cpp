// A process killed while it changes a file class with indexes: every index of the reopened file
// holds exactly the keys of the records of the last committed round (or of the round whose
// commit was under way), in order and in a sound tree, and takes new work.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <set>

#include "datafile/io.h"
#include "datafile/journal.h"
#include "datafile/tests/classfixture.h"

namespace {

constexpr int32_t recordCount = 100;
constexpr uint32_t rounds = 5;
constexpr int insertsPerRound = 4;

std::string nameFor(uint32_t round, int32_t id)
{
    // Names move through the name index in another order each round.
    return "g" + std::to_string(round) + " n" + std::to_string((id * 37 + static_cast<int32_t>(round) * 11) % 101);
}

int32_t insertedId(uint32_t round, int k) { return 1000 + static_cast<int32_t>(round) * 10 + k; }

class IndexCrash : public ClassTest {
protected:
    void SetUp() override
    {
        ClassTest::SetUp();
        work w(dm);
        for (int32_t i = 0; i < recordCount; ++i)
            ASSERT_EQ(insert(w.t, i, nameFor(0, i)), 0);
        ASSERT_EQ(w.commit(), 0);
        closePeople();
        pristine = readFile(path("PEOPLE.DF1"));
    }

    // One round of work on the class: every name changed, some records added, older ones gone.
    int round(dmtrans& t, uint32_t g)
    {
        for (int32_t i = 0; i < recordCount; ++i) {
            b->setLong(1, i);
            if (DMindexSearch(DMsearchAtLeast, t, *b, entryOf(1), nullptr, 0, false) != 21)
                return 4;
            fldvalbuf v;
            v.setChar(str255(nameFor(g, i).c_str(), STRtagInternal), 0);
            b->assignCol(2, v, true, false, false);
            if (DMupdateRecord(t, *b) != 0)
                return 5;
        }
        for (int k = 0; k < insertsPerRound; ++k)
            if (insert(t, insertedId(g, k), nameFor(g, 500 + k)) != 0)
                return 6;
        for (int k = 0; g >= 3 && k < insertsPerRound; ++k) {
            b->setLong(1, insertedId(g - 2, k));
            if (DMindexSearch(DMsearchAtLeast, t, *b, entryOf(1), nullptr, 0, false) != 21 ||
                DMdeleteRecord(t, *b, false) != 0)
                return 7;
        }
        return 0;
    }

    // budget: the spilled blocks a journal keeps in memory in the child (0: the standard one).
    uint32_t crashAt(uint32_t killAt, uint32_t* total = nullptr, int32_t budget = 0)
    {
        writeFile(path("PEOPLE.DF1"), pristine);
        std::remove(path("PEOPLE.DF1.jnl").c_str());
        numberPipe commits;
        int child = forkChild([&]() {
            commits.closeRead();
            DMjournalSetMemoryBudget(budget);
            uint32_t seen = 0;
            DMsetIoHook([&seen, killAt](const DMioEvent& e) {
                if (e.op != DMioOp::read && ++seen == killAt)
                    ::raise(SIGKILL);
                return 0;
            });
            openPeople();
            for (uint32_t g = 1; g <= rounds; ++g) {
                work w(dm);
                if (int e = round(w.t, g))
                    return e;
                if (w.commit() != 0)
                    return 8;
                commits.send(g);
            }
            commits.send(999);
            commits.send(seen);
            return 0;
        });
        commits.closeWrite();
        uint32_t acknowledged = 0, n = 0;
        while (commits.receive(n)) {
            if (n == 999) {
                if (commits.receive(n) && total)
                    *total = n;
                break;
            }
            acknowledged = n;
        }
        int status = waitChild(child);
        EXPECT_TRUE(status == 0 || status == 128 + SIGKILL) << "child ended with " << status;
        return acknowledged;
    }

    void verify(uint32_t acknowledged, const std::string& what)
    {
        SCOPED_TRACE(what);
        openPeople();
        work w(dm);
        // The round the file holds, from the first record.
        b->setLong(1, 0);
        ASSERT_EQ(DMindexSearch(DMsearchAtLeast, w.t, *b, entryOf(1), nullptr, 0, false), 21);
        std::string first = name();
        uint32_t g = static_cast<uint32_t>(std::stoul(first.substr(1, first.find(' ') - 1)));
        EXPECT_TRUE(g == acknowledged || g == acknowledged + 1) << "round " << g << " after " << acknowledged;

        std::set<int32_t> expected;
        for (int32_t i = 0; i < recordCount; ++i)
            expected.insert(i);
        for (uint32_t r = g > 1 ? g - 1 : 1; r <= g; ++r)
            for (int k = 0; k < insertsPerRound; ++k)
                expected.insert(insertedId(r, k));
        std::vector<int32_t> ids = walk(w.t, 1);
        EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()), expected);
        EXPECT_EQ(ids.size(), expected.size());
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        // Every record carries the names of its round, and the name index follows them.
        std::vector<std::string> names;
        for (int32_t id : walk(w.t, 2)) {
            b->setLong(1, id);
            ASSERT_EQ(DMindexSearch(DMsearchAtLeast, w.t, *b, entryOf(1), nullptr, 0, false), 21) << id;
            std::string n = name();
            EXPECT_EQ(n.substr(0, n.find(' ')), "g" + std::to_string(id >= 1000 ? (id - 1000) / 10 : g)) << id;
            names.push_back(n);
        }
        EXPECT_EQ(names.size(), expected.size());
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
        for (dmindex* ix = people->indexes; ix; ix = ix->next) {
            treeShape tree;
            ASSERT_TRUE(readTree(*ix, w.t, tree)) << tree.fault;
            EXPECT_EQ(tree.keys.size(), expected.size());
            EXPECT_EQ(tree.blocks, ix->blockCount) << "the counted blocks are the tree's";
            EXPECT_EQ(ix->damaged + ix->incomplete, 0);
        }
        EXPECT_EQ(people->recordCount, expected.size());
        EXPECT_EQ(f->damaged, 0);
        // The file takes new work.
        ASSERT_EQ(insert(w.t, 5000, "afterwards"), 0);
        ASSERT_EQ(w.commit(), 0);
        closePeople();
    }

    std::string pristine;
};

TEST_F(IndexCrash, KilledAnywhereTheIndexesHoldWholeRoundsOnly)
{
    uint32_t total = 0;
    EXPECT_EQ(crashAt(0, &total), rounds);
    ASSERT_GT(total, 20u);
    verify(rounds, "no crash");
    // Every third write or sync of the run: journal frames, journal syncs, writes in place and
    // the syncs of the segment, in every round.
    for (uint32_t killAt = 1; killAt < total; killAt += 3) {
        uint32_t acknowledged = crashAt(killAt);
        verify(acknowledged, "killed at operation " + std::to_string(killAt) + " of " + std::to_string(total));
    }
}

TEST_F(IndexCrash, KilledWhileSpilledBlocksLeaveMemoryMidTransaction)
{
    // With room for 8 spilled blocks, every round moves changed blocks to the journal (or, beyond
    // the committed file, in place) long before its commit.
    uint32_t total = 0;
    EXPECT_EQ(crashAt(0, &total, 8), rounds);
    ASSERT_GT(total, 40u);
    verify(rounds, "no crash");
    for (uint32_t killAt = 2; killAt < total; killAt += total / 12 + 1) {
        uint32_t acknowledged = crashAt(killAt, nullptr, 8);
        verify(acknowledged, "killed at operation " + std::to_string(killAt) + " of " + std::to_string(total));
    }
}

}  // namespace
