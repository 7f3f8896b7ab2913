// A process killed while it changes a data file: at many points of its work (while changed
// blocks go to the journal, while the journal is synced, while the blocks are written in place),
// the file opens again with every committed transaction and nothing of an uncommitted one.
#include <gtest/gtest.h>

#include <signal.h>

#include <map>
#include <set>
#include <string>

#include "datafile/io.h"
#include "datafile/journal.h"
#include "datafile/tests/support.h"

namespace {

constexpr int recordCount = 100;
constexpr uint32_t rounds = 6;
constexpr int insertsPerRound = 3;

int lengthOf(uint32_t generation, int i)
{
    return 10 + static_cast<int>((generation * 37 + static_cast<uint32_t>(i) * 13) % 900);
}

std::string content(uint32_t generation, int i)
{
    return recordBytes("g" + std::to_string(generation) + "r" + std::to_string(i), lengthOf(generation, i));
}

std::string inserted(uint32_t generation, int k)
{
    return recordBytes("new" + std::to_string(generation) + "k" + std::to_string(k), 50 + 200 * k);
}

// Which file operations the killing hook counts.
enum class counted { all, journalSync, segmentWrite, segmentSync };

bool matches(counted what, const DMioEvent& e)
{
    switch (what) {
    case counted::all: return e.op != DMioOp::read;
    case counted::journalSync: return e.op == DMioOp::sync && e.segment == 0;
    case counted::segmentWrite: return e.op == DMioOp::write && e.segment > 0;
    case counted::segmentSync: return e.op == DMioOp::sync && e.segment > 0;
    }
    return false;
}

// Which files lose what was written to them since their last sync when the child is killed.
enum class lost { nothing, journal, segment, both };

class Crash : public DataFileTest {
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        dmdatafile* f = createAndOpen("CRASH.DF1");
        ASSERT_NE(f, nullptr);
        work w(dm);
        testClass tc = testClass::make(f, w.t, 600);
        for (int i = 0; i < recordCount; ++i) {
            dmblockaddr a;
            ASSERT_EQ(tc.insert(w.t, content(0, i), a), 0);
            addresses.push_back(a);
        }
        ASSERT_EQ(tc.save(w.t), 0);
        ASSERT_EQ(w.commit(), 0);
        catalog = tc.catalog;
        close(f);
        pristine = readFile(path("CRASH.DF1"));
    }

    // A child that runs the rounds, telling the parent of each commit; killed at the nth counted
    // operation (never when n is 0). The last message of a child that finishes is the number of
    // operations it counted, after the marker 999. With a power loss, the files named lose at the
    // kill every byte written to them since their last sync (as a disk that wrote nothing it was
    // not made to): they are put back as they stood at that sync.
    int runChild(numberPipe& commits, counted what, uint32_t killAt, lost power = lost::nothing)
    {
        return forkChild([&, what, killAt, power]() {
            commits.closeRead();
            uint32_t seen = 0;
            std::string fileName = path("CRASH.DF1"), journalName = path("CRASH.DF1.jnl");
            std::string synced[2] = {"", readFile(fileName)};
            bool journalSynced = false;
            DMsetIoHook([&, what, killAt, power](const DMioEvent& e) {
                if (matches(what, e) && ++seen == killAt) {
                    if (power == lost::journal || power == lost::both) {
                        if (journalSynced)
                            writeFile(journalName, synced[0]);
                        else
                            std::remove(journalName.c_str());
                    }
                    if (power == lost::segment || power == lost::both)
                        writeFile(fileName, synced[1]);
                    ::raise(SIGKILL);
                }
                if (e.op == DMioOp::sync && (e.segment == 0 || e.segment == 1)) {
                    synced[e.segment] = readFile(e.segment == 0 ? journalName : fileName);
                    journalSynced = journalSynced || e.segment == 0;
                }
                return 0;
            });
            dmdatafile* f = nullptr;
            if (open("CRASH.DF1", f) != 0)
                return 3;
            std::map<uint32_t, std::vector<dmblockaddr>> added;
            for (uint32_t g = 1; g <= rounds; ++g) {
                work w(dm);
                testClass tc = testClass::load(f, w.t, 600, catalog);
                for (int i = 0; i < recordCount; ++i)
                    if (tc.update(w.t, addresses[static_cast<size_t>(i)], content(g, i)) != 0)
                        return 4;
                for (int k = 0; k < insertsPerRound; ++k) {
                    dmblockaddr a;
                    if (tc.insert(w.t, inserted(g, k), a) != 0)
                        return 5;
                    added[g].push_back(a);
                }
                if (g >= 3)
                    for (const dmblockaddr& a : added[g - 2])
                        if (tc.remove(w.t, a) != 0)
                            return 6;
                if (tc.save(w.t) != 0 || w.commit() != 0)
                    return 7;
                f->removeFileClass(tc.c);
                commits.send(g);
            }
            commits.send(999);
            commits.send(seen);
            return 0;
        });
    }

    // Runs a child to its end or its death; the last committed round it reported, and the
    // operations it counted when it finished.
    uint32_t crashAt(counted what, uint32_t killAt, uint32_t* total = nullptr, lost power = lost::nothing)
    {
        writeFile(path("CRASH.DF1"), pristine);
        std::remove(path("CRASH.DF1.jnl").c_str());
        numberPipe commits;
        int child = runChild(commits, what, killAt, power);
        commits.closeWrite();
        uint32_t acknowledged = 0;
        uint32_t n = 0;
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

    // The round whose content the first record holds (0 when it cannot be read).
    uint32_t roundOf(testClass& tc, dmtrans& t)
    {
        int result = 0;
        std::string first = tc.read(t, addresses[0], result);
        EXPECT_EQ(result, 0);
        return result ? 0 : static_cast<uint32_t>(std::stoul(first.substr(1, first.find('r') - 1)));
    }

    // Opens the file as the next user would and checks that exactly the rounds up to one at or
    // just after the acknowledged one are in it, whole (exactly that round when exact is given);
    // then changes it once more.
    void verify(uint32_t acknowledged, const std::string& what, int exact = -1)
    {
        SCOPED_TRACE(what);
        dmdatafile* f = nullptr;
        ASSERT_EQ(open("CRASH.DF1", f), 0);
        work w(dm);
        testClass tc = testClass::load(f, w.t, 600, catalog);
        ASSERT_NE(tc.c, nullptr);
        int result = 0;
        uint32_t g = roundOf(tc, w.t);
        ASSERT_TRUE(g != 0 || acknowledged == 0) << "the file as it was before the first round";
        EXPECT_TRUE(g == acknowledged || g == acknowledged + 1) << "round " << g << " after " << acknowledged;
        if (exact >= 0) {
            EXPECT_EQ(g, static_cast<uint32_t>(exact));
        }
        for (int i = 0; i < recordCount; ++i) {
            std::string back = tc.read(w.t, addresses[static_cast<size_t>(i)], result);
            ASSERT_EQ(result, 0) << i;
            ASSERT_EQ(back, content(g, i)) << "record " << i << " is of round " << g << " like the others";
        }
        std::vector<dmblockaddr> found;
        ASSERT_TRUE(tc.scan(w.t, found));
        std::set<std::string> present;
        for (const dmblockaddr& a : found) {
            std::string back = tc.read(w.t, a, result);
            ASSERT_EQ(result, 0);
            if (back.rfind("new", 0) == 0)
                present.insert(back);
        }
        std::set<std::string> expected;
        for (uint32_t r = g >= 1 ? g - 1 : 0; r <= g; ++r)
            for (int k = 0; r >= 1 && k < insertsPerRound; ++k)
                expected.insert(inserted(r, k));
        EXPECT_EQ(present, expected) << "the records inserted by the last two rounds, and no others";
        EXPECT_EQ(found.size(), recordCount + expected.size());
        EXPECT_EQ(f->damaged, 0);
        // The file takes new work.
        dmblockaddr a;
        ASSERT_EQ(tc.insert(w.t, "afterwards", a), 0);
        ASSERT_EQ(tc.update(w.t, addresses[1], recordBytes("later", 1300)), 0);
        ASSERT_EQ(w.commit(), 0);
        close(f);
    }

    std::vector<dmblockaddr> addresses;
    dmblockaddr catalog;
    std::string pristine;
};

TEST_F(Crash, ACompleteRunCommitsEveryRound)
{
    uint32_t total = 0;
    EXPECT_EQ(crashAt(counted::all, 0, &total), rounds);
    EXPECT_GT(total, 20u);
    verify(rounds, "no crash");

    // A round changes more blocks than the cache holds: some wait in the journal.
    dmdatafile* f = nullptr;
    ASSERT_EQ(open("CRASH.DF1", f), 0);
    work w(dm);
    testClass tc = testClass::load(f, w.t, 600, catalog);
    for (int i = 0; i < recordCount; ++i)
        ASSERT_EQ(tc.update(w.t, addresses[static_cast<size_t>(i)], content(7, i)), 0);
    EXPECT_TRUE(f->journal->hasSpilled());
    w.rollback();
    close(f);
}

TEST_F(Crash, KilledAnywhereTheFileHoldsWholeRoundsOnly)
{
    uint32_t total = 0;
    crashAt(counted::all, 0, &total);
    ASSERT_GT(total, 20u);
    for (uint32_t k = 1; k <= 13; ++k) {
        uint32_t killAt = total * k / 14;
        uint32_t acknowledged = crashAt(counted::all, killAt);
        verify(acknowledged, "killed at operation " + std::to_string(killAt) + " of " + std::to_string(total));
    }
}

// The power fails at many points of the rounds: of the journal and the segment, one or both keep
// only what their last sync made durable. Every acknowledged round is still there, whole, and
// nothing of a round whose commit frame was not synced: each sync a commit leaves out, or makes
// too late, shows here as a round half there.
TEST_F(Crash, KilledWithThePowerOnlySyncedBytesRemain)
{
    uint32_t total = 0;
    crashAt(counted::all, 0, &total);
    ASSERT_GT(total, 20u);
    uint32_t syncs = 0;
    crashAt(counted::journalSync, 0, &syncs);
    ASSERT_EQ(syncs, rounds) << "one journal sync a round";
    const std::pair<lost, const char*> losses[] = {
        {lost::journal, "the journal's unsynced bytes lost"},
        {lost::segment, "the segment's unsynced bytes lost"},
        {lost::both, "both files' unsynced bytes lost"},
    };
    for (const auto& [power, name] : losses) {
        SCOPED_TRACE(name);
        for (uint32_t k = 1; k <= 13; ++k) {
            uint32_t killAt = total * k / 14;
            uint32_t acknowledged = crashAt(counted::all, killAt, nullptr, power);
            verify(acknowledged, "power lost at operation " + std::to_string(killAt) + " of " + std::to_string(total));
        }
        for (counted what : {counted::journalSync, counted::segmentSync})
            for (uint32_t nth : {1u, 2u, 4u}) {
                uint32_t acknowledged = crashAt(what, nth, nullptr, power);
                verify(acknowledged, std::string(what == counted::journalSync ? "journal" : "segment") + " sync " +
                                         std::to_string(nth));
            }
    }
}

TEST_F(Crash, KilledAtEachStepOfACommit)
{
    struct step {
        counted what;
        uint32_t nth;
        const char* name;
    };
    // A round's commit syncs the journal once and then writes and syncs the segment.
    const step steps[] = {
        {counted::journalSync, 2, "at the journal sync of round 2"},
        {counted::journalSync, 4, "at the journal sync of round 4"},
        {counted::segmentWrite, 1, "at the first block written in place"},
        {counted::segmentWrite, 40, "in the middle of writing in place"},
        {counted::segmentSync, 3, "at the segment sync of a commit"},
    };
    for (const step& s : steps) {
        uint32_t acknowledged = crashAt(s.what, s.nth);
        verify(acknowledged, s.name);
    }
}

TEST_F(Crash, ATornJournalCountsOnlyWithItsCommitFrame)
{
    // The child stops just before the journal of round 2 is synced: the journal is whole, the
    // file holds round 1 and the new blocks of round 2 that lie beyond it.
    writeFile(path("CRASH.DF1"), pristine);
    numberPipe commits;
    std::string file = path("CRASH.DF1");
    std::string journal = path("CRASH.DF1.jnl");
    std::string snapFile = path("SNAP.DF1");
    std::string snapJournal = path("SNAP.jnl");
    int child = forkChild([&]() {
        commits.closeRead();
        uint32_t syncs = 0;
        DMsetIoHook([&](const DMioEvent& e) {
            if (e.op == DMioOp::sync && e.segment == 0 && ++syncs == 2) {
                writeFile(snapFile, readFile(file));
                writeFile(snapJournal, readFile(journal));
                ::raise(SIGKILL);
            }
            return 0;
        });
        dmdatafile* f = nullptr;
        if (open("CRASH.DF1", f) != 0)
            return 3;
        for (uint32_t g = 1; g <= 2; ++g) {
            work w(dm);
            testClass tc = testClass::load(f, w.t, 600, catalog);
            for (int i = 0; i < recordCount; ++i)
                tc.update(w.t, addresses[static_cast<size_t>(i)], content(g, i));
            for (int k = 0; k < insertsPerRound; ++k) {
                dmblockaddr a;
                tc.insert(w.t, inserted(g, k), a);
            }
            tc.save(w.t);
            if (w.commit() != 0)
                return 7;
            f->removeFileClass(tc.c);
            commits.send(g);
        }
        return 0;
    });
    commits.closeWrite();
    uint32_t acknowledged = 0, n = 0;
    while (commits.receive(n))
        acknowledged = n;
    ASSERT_EQ(waitChild(child), 128 + SIGKILL);
    ASSERT_EQ(acknowledged, 1u);
    std::string whole = readFile(snapJournal);
    std::string before = readFile(snapFile);
    ASSERT_GT(whole.size(), 1000u);
    for (size_t cut : {size_t{0}, size_t{31}, size_t{32}, size_t{100}, whole.size() / 3, whole.size() / 2,
                       whole.size() - 30, whole.size() - 1, whole.size()}) {
        writeFile(file, before);
        writeFile(journal, whole.substr(0, cut));
        verify(1, "journal cut at " + std::to_string(cut) + " of " + std::to_string(whole.size()),
               cut == whole.size() ? 2 : 1);
    }
    // A journal whose frame in the middle was damaged counts for nothing either.
    writeFile(file, before);
    std::string damaged = whole;
    damaged[whole.size() / 2] = static_cast<char>(damaged[whole.size() / 2] ^ 0x5A);
    writeFile(journal, damaged);
    verify(1, "a damaged frame", 1);
}

}  // namespace

namespace {

// A reader that may not write: after a kill in the middle of writing a commit in place, the file
// opened read-only reads as committed (the journal's bytes laid over it), while the file and its
// journal stay as they are for the next read-write open, which finishes the commit and sees the
// same round.
TEST_F(Crash, AReadOnlyOpenReadsWhatTheJournalCommitted)
{
    // At the journal's sync (its frames are whole in the system's buffers), at the first block
    // and in the middle of the writing in place, at the segment's sync.
    const std::pair<counted, uint32_t> kills[] = {
        {counted::journalSync, 2}, {counted::segmentWrite, 1}, {counted::segmentWrite, 5}, {counted::segmentSync, 2}};
    for (const auto& [what, nth] : kills) {
        SCOPED_TRACE("killed at operation " + std::to_string(nth) + " of the writing in place");
        uint32_t acknowledged = crashAt(what, nth);
        const std::string fileBefore = readFile(path("CRASH.DF1"));
        const std::string journalBefore = readFile(path("CRASH.DF1.jnl"));
        ASSERT_FALSE(journalBefore.empty());
        dmdatafile* f = nullptr;
        ASSERT_EQ(open("CRASH.DF1", f, false, true), 0);
        uint32_t round = 0;
        {
            work w(dm);
            testClass tc = testClass::load(f, w.t, 600, catalog);
            ASSERT_NE(tc.c, nullptr);
            int result = 0;
            round = roundOf(tc, w.t);
            EXPECT_EQ(round, acknowledged + 1) << "the round whose commit frame reached the journal";
            for (int i = 0; i < recordCount; ++i) {
                ASSERT_EQ(tc.read(w.t, addresses[static_cast<size_t>(i)], result), content(round, i)) << i;
                ASSERT_EQ(result, 0);
            }
            std::vector<dmblockaddr> found;
            EXPECT_TRUE(tc.scan(w.t, found));
            w.rollback();
        }
        close(f);
        EXPECT_EQ(readFile(path("CRASH.DF1")), fileBefore);
        EXPECT_EQ(readFile(path("CRASH.DF1.jnl")), journalBefore);
        verify(acknowledged, "read-write afterwards", static_cast<int>(round));
    }
}

}  // namespace

namespace {

constexpr int spreadRecords = 300;  // of one block each: more than the cache's slots
constexpr int changedRecords = 30;  // every other one of the first 60

std::string spreadContent(int i, bool changed)
{
    return recordBytes((changed ? "changed" : "first") + std::to_string(i), 420);
}

// A commit whose changed blocks lie apart, each next to a block it leaves as it is.
class SpreadCommit : public DataFileTest {
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        dmdatafile* f = createAndOpen("SPREAD.DF1", false, true);
        ASSERT_NE(f, nullptr);
        work w(dm);
        testClass tc = testClass::make(f, w.t, 601);
        for (int i = 0; i < spreadRecords; ++i) {
            dmblockaddr a;
            ASSERT_EQ(tc.insert(w.t, spreadContent(i, false), a), 0);
            addresses.push_back(a);
        }
        ASSERT_EQ(tc.save(w.t), 0);
        ASSERT_EQ(w.commit(), 0);
        catalog = tc.catalog;
        close(f);
        pristine = readFile(path("SPREAD.DF1"));
    }

    // The file as the set-up left it.
    void restore()
    {
        writeFile(path("SPREAD.DF1"), pristine);
        std::remove(path("SPREAD.DF1.jnl").c_str());
    }

    // Opens the file, reads every record first when asked (the unchanged blocks pass through the
    // cache), and commits the change of every other record of the first 60; the writes in place
    // of segment 1 the commit made, or -1 when something failed.
    int changeSpread(bool readFirst)
    {
        int writes = 0;
        bool counting = false;
        DMsetIoHook([&](const DMioEvent& e) {
            if (counting && e.op == DMioOp::write && e.segment == 1)
                ++writes;
            return 0;
        });
        dmdatafile* f = nullptr;
        if (open("SPREAD.DF1", f) != 0)
            return -1;
        int answer = 0;
        {
            work w(dm);
            testClass tc = testClass::load(f, w.t, 601, catalog);
            int result = 0;
            for (int i = 0; readFirst && i < spreadRecords; ++i)
                if (tc.read(w.t, addresses[size_t(i)], result) != spreadContent(i, false) || result)
                    answer = -1;
            // From the last back: a walk forward through the file would read the blocks between
            // ahead, and they would be known bytes.
            for (int i = 2 * changedRecords - 2; i >= 0; i -= 2)
                if (tc.update(w.t, addresses[size_t(i)], spreadContent(i, true)) != 0)
                    answer = -1;
            counting = true;
            if (w.commit() != 0)
                answer = -1;
            counting = false;
        }
        DMsetIoHook(nullptr);
        close(f);
        return answer ? answer : writes;
    }

    // Every record holds what the change left: the changed ones their new bytes, the others
    // (the blocks between them among them) their first.
    void verify(const std::string& what)
    {
        SCOPED_TRACE(what);
        dmdatafile* f = nullptr;
        ASSERT_EQ(open("SPREAD.DF1", f), 0);
        work w(dm);
        testClass tc = testClass::load(f, w.t, 601, catalog);
        for (int i = 0; i < spreadRecords; ++i) {
            int result = 0;
            const bool changed = i < 2 * changedRecords && i % 2 == 0;
            ASSERT_EQ(tc.read(w.t, addresses[size_t(i)], result), spreadContent(i, changed)) << "record " << i;
            ASSERT_EQ(result, 0);
        }
        EXPECT_EQ(f->damaged, 0);
        w.rollback();
        close(f);
    }

    std::vector<dmblockaddr> addresses;
    dmblockaddr catalog;
    std::string pristine;
};

// The blocks between the changed ones are written again with the file's own bytes, so that the
// commit writes in a few calls; blocks the process never read are not, and their neighbours go
// one by one.
TEST_F(SpreadCommit, BlocksBetweenChangedOnesAreBridgedOnlyWithTheirKnownBytes)
{
    const int bridged = changeSpread(true);
    ASSERT_GE(bridged, 1);
    EXPECT_LT(bridged, changedRecords / 3) << bridged << ": the changed blocks and those between them go in few calls";
    verify("bridged");

    restore();
    const int apart = changeSpread(false);
    EXPECT_GE(apart, changedRecords) << apart << ": unread blocks between them are not written";
    verify("not bridged");
}

// Killed after writing the bridged blocks in place but before their sync, and with the power lost
// then: the next open finishes the commit from the journal, and the blocks between, which the
// journal does not hold, are as they were.
TEST_F(SpreadCommit, KilledWhileBridgedBlocksAreWrittenTheFileStaysWhole)
{
    for (bool powerLost : {false, true}) {
        restore();
        std::string file = path("SPREAD.DF1");
        const std::string before = pristine;
        int child = forkChild([&]() {
            bool counting = false;
            dmdatafile* f = nullptr;
            if (open("SPREAD.DF1", f) != 0)
                return 3;
            DMsetIoHook([&](const DMioEvent& e) {
                if (counting && e.op == DMioOp::sync && e.segment == 1) {
                    if (powerLost)
                        writeFile(file, before);
                    ::raise(SIGKILL);
                }
                return 0;
            });
            work w(dm);
            testClass tc = testClass::load(f, w.t, 601, catalog);
            int result = 0;
            for (int i = 0; i < spreadRecords; ++i)
                tc.read(w.t, addresses[size_t(i)], result);
            for (int i = 0; i < 2 * changedRecords; i += 2)
                if (tc.update(w.t, addresses[size_t(i)], spreadContent(i, true)) != 0)
                    return 4;
            counting = true;
            w.commit();
            return 5;  // the sync was not reached
        });
        ASSERT_EQ(waitChild(child), 128 + SIGKILL);
        verify(powerLost ? "power lost before the sync" : "killed before the sync");
    }
}

}  // namespace
