// The journal of a file that processes share, and commits left to the system: a process that
// holds the file open and knows its journal finishes the commit of another that died writing it
// in place; a commit made without flushing syncs nothing and still goes whole or not at all for a
// process that dies; writing the data files through makes them durable.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/threadrec.h"
#include "datafile/blockcache.h"
#include "datafile/filemanager.h"
#include "datafile/io.h"
#include "datafile/journal.h"
#include "datafile/tests/support.h"

namespace {

constexpr int recordCount = 60;
constexpr int recordLength = 300;

std::string content(uint32_t round, int i) { return recordBytes("r" + std::to_string(round) + "." + std::to_string(i), recordLength); }

// While it lives, the calling thread's commits are not flushed (as after "Do not flush data").
class flushOff {
public:
    flushOff()
    {
        record_ = THRVrecord();
        if (!record_) {
            THRVsetSlots(THRVmethodContext(), &own_, THRVcontext());
            record_ = &own_;
            installed_ = true;
        }
        before_ = record_->options[DMflushOption];
        record_->options[DMflushOption] = 0;
    }
    ~flushOff()
    {
        record_->options[DMflushOption] = before_;
        if (installed_)
            THRVsetSlots(THRVmethodContext(), nullptr, THRVcontext());
    }

private:
    qthreadrec own_{nullptr, nullptr};
    qthreadrec* record_ = nullptr;
    uint8_t before_ = 1;
    bool installed_ = false;
};

class JournalSharing : public DataFileTest {
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        ASSERT_EQ(DMcreateDataFile(osText(path("SHARE.DF1")), FILEfolder(), false, false, nullptr), 0);
        dmdatafile* f = nullptr;
        ASSERT_EQ(open("SHARE.DF1", f, true), 0);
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
    }

    // Writes round g over every record in one commit.
    int writeRound(dmdatafile* f, uint32_t g)
    {
        work w(dm);
        testClass tc = testClass::load(f, w.t, 600, catalog);
        for (int i = 0; i < recordCount; ++i)
            if (int e = tc.update(w.t, addresses[size_t(i)], content(g, i)))
                return e;
        int e = w.commit();
        f->removeFileClass(tc.c);
        return e;
    }

    // The round every record holds (-1 when they differ or one cannot be read).
    int roundOf(dmdatafile* f)
    {
        work w(dm);
        testClass tc = testClass::load(f, w.t, 600, catalog);
        int round = -2;
        for (int i = 0; i < recordCount; ++i) {
            int result = 0;
            std::string back = tc.read(w.t, addresses[size_t(i)], result);
            int r = -1;
            for (int g = 0; g <= 9 && result == 0; ++g)
                if (back == content(uint32_t(g), i))
                    r = g;
            if (r < 0 || (round != -2 && r != round)) {
                round = -1;
                break;
            }
            round = r;
        }
        w.rollback();
        f->removeFileClass(tc.c);
        return round;
    }

    std::vector<dmblockaddr> addresses;
    dmblockaddr catalog;
};

// A second process dies at a write in place of its commit (after its commit frame reached the
// journal) while this one holds the file open, having used its journal already: this one's next
// update lock finishes that commit, or finds nothing of it in place. Never half of it.
TEST_F(JournalSharing, ACommitLeftHalfWrittenByAnotherProcessIsFinishedByTheNextLock)
{
    for (uint32_t killAt : {1u, 2u, 3u, 5u}) {
        SCOPED_TRACE("killed at write in place " + std::to_string(killAt));
        dmdatafile* f = nullptr;
        ASSERT_EQ(open("SHARE.DF1", f, true), 0);
        ASSERT_EQ(writeRound(f, 1), 0);  // this process has committed: it knows the journal
        ASSERT_EQ(roundOf(f), 1);
        int child = forkChild([&]() {
            // The inherited file shares this process's open file and locks: the child opens its own.
            close(f);
            dmdatafile* g = nullptr;
            if (open("SHARE.DF1", g, true) != 0)
                return 1;
            bool framed = false;
            uint32_t writes = 0;
            DMsetIoHook([&](const DMioEvent& e) {
                if (e.op == DMioOp::sync && e.segment == 0)
                    framed = true;
                if (framed && e.op == DMioOp::write && e.segment > 0 && ++writes == killAt)
                    ::raise(SIGKILL);
                return 0;
            });
            return writeRound(g, 2) == 0 ? 2 : 3;
        });
        const int status = waitChild(child);
        ASSERT_TRUE(status == 2 || status == 128 + SIGKILL) << status;
        const int seen = roundOf(f);
        EXPECT_TRUE(seen == 1 || seen == 2) << "round " << seen;
        if (killAt > 1 || status == 2)
            EXPECT_EQ(seen, 2) << "a commit begun in place is finished";
        EXPECT_EQ(f->damaged, 0);
        // The file takes new work, and a fresh open reads it whole.
        ASSERT_EQ(writeRound(f, 3), 0);
        close(f);
        ASSERT_EQ(open("SHARE.DF1", f, true), 0);
        EXPECT_EQ(roundOf(f), 3);
        close(f);
    }
}

// One process's commits of a shared file keep its journal: it is made once, not at each commit,
// and goes when the file closes.
TEST_F(JournalSharing, TheJournalOfASharedFileStaysBetweenCommitsAndGoesAtTheClose)
{
    auto inode = [&]() {
        struct stat st {};
        return ::stat(path("SHARE.DF1.jnl").c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    dmdatafile* f = nullptr;
    ASSERT_EQ(open("SHARE.DF1", f, true), 0);
    ASSERT_EQ(writeRound(f, 1), 0);
    const ino_t made = inode();
    ASSERT_NE(made, ino_t(0));
    for (uint32_t g = 2; g <= 4; ++g) {
        ASSERT_EQ(writeRound(f, g), 0);
        EXPECT_EQ(inode(), made) << "the journal was made again";
        // Emptied: its header holds nothing a recovery would finish.
        EXPECT_EQ(readFile(path("SHARE.DF1.jnl")).substr(0, 4), std::string(4, '\0'));
    }
    EXPECT_EQ(roundOf(f), 4);
    close(f);
    EXPECT_FALSE(fileExists(path("SHARE.DF1.jnl")));
}

// Commits left to the system sync nothing, yet a process killed anywhere in them leaves whole
// rounds; writing the data files through syncs the segments and then the journal.
TEST_F(JournalSharing, CommitsNotFlushedSyncNothingAndStayWholeForAProcessThatDies)
{
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared" : "alone");
        // How many writes a run of rounds makes, and that it syncs nothing.
        uint32_t total = 0, syncs = 0;
        {
            dmdatafile* f = nullptr;
            ASSERT_EQ(open("SHARE.DF1", f, shared), 0);
            flushOff off;
            DMsetIoHook([&](const DMioEvent& e) {
                total += e.op == DMioOp::write ? 1 : 0;
                syncs += e.op == DMioOp::sync ? 1 : 0;
                return 0;
            });
            for (uint32_t g = 1; g <= 4; ++g)
                ASSERT_EQ(writeRound(f, g), 0);
            EXPECT_EQ(syncs, 0u);
            ASSERT_EQ(DMwriteThrough(*f), 0);
            EXPECT_EQ(syncs, 2u) << "the segment, then the journal";
            DMsetIoHook(nullptr);
            EXPECT_EQ(roundOf(f), 4);
            close(f);
        }
        ASSERT_GE(total, 4u) << "a write of the journal each round at least";
        for (uint32_t killAt = 1; killAt <= total; ++killAt) {
            SCOPED_TRACE("killed at write " + std::to_string(killAt));
            numberPipe commits;
            int child = forkChild([&]() {
                commits.closeRead();
                dmdatafile* f = nullptr;
                if (open("SHARE.DF1", f, shared) != 0)
                    return 1;
                flushOff off;
                uint32_t writes = 0;
                DMsetIoHook([&](const DMioEvent& e) {
                    if (e.op == DMioOp::write && ++writes == killAt)
                        ::raise(SIGKILL);
                    return 0;
                });
                for (uint32_t g = 5; g <= 8; ++g) {
                    if (writeRound(f, g) != 0)
                        return 2;
                    commits.send(g);
                }
                return 0;
            });
            commits.closeWrite();
            uint32_t acknowledged = 4, n = 0;
            while (commits.receive(n))
                acknowledged = n;
            const int status = waitChild(child);
            ASSERT_TRUE(status == 0 || status == 128 + SIGKILL) << status;
            dmdatafile* f = nullptr;
            ASSERT_EQ(open("SHARE.DF1", f, shared), 0);
            const int seen = roundOf(f);
            EXPECT_TRUE(seen == int(acknowledged) || seen == int(acknowledged) + 1)
                << "round " << seen << " after " << acknowledged;
            EXPECT_EQ(f->damaged, 0);
            ASSERT_EQ(writeRound(f, 4), 0);
            close(f);
        }
    }
}

// Commits left to the system wait in the journal: each is one write of it, and the blocks they
// change are written in place once, when the data files are written through. Until then what is
// read of the file, even with nothing of it cached, is what they committed; a process killed with
// them waiting leaves every one to the next open; another process that takes the update lock
// finds them in place.
TEST_F(JournalSharing, CommitsNotFlushedWaitInTheJournalAndReachTheFileOnce)
{
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared" : "alone");
        dmdatafile* f = nullptr;
        ASSERT_EQ(open("SHARE.DF1", f, shared), 0);
        {
            flushOff off;
            uint32_t inPlace = 0, journal = 0, syncs = 0;
            DMsetIoHook([&](const DMioEvent& e) {
                inPlace += e.op == DMioOp::write && e.segment > 0 ? 1 : 0;
                journal += e.op == DMioOp::write && e.segment == 0 ? 1 : 0;
                syncs += e.op == DMioOp::sync ? 1 : 0;
                return 0;
            });
            for (uint32_t g = 1; g <= 6; ++g)
                ASSERT_EQ(writeRound(f, g), 0);
            DMsetIoHook(nullptr);
            EXPECT_EQ(syncs, 0u);
            EXPECT_EQ(journal, 6u) << "one write of the journal a commit";
            // Alone, nothing else writes it in place meanwhile (shared: the first commit's counter,
            // and the keeper of the update lock may have written the batch).
            if (!shared)
                EXPECT_EQ(inPlace, 0u);
            EXPECT_EQ(readFile(path("SHARE.DF1.jnl")).substr(0, 4), "ZVJ1");
            // Read from the file itself: the batch lies over it.
            DMcacheDropFile(*DMfileManagerGet(), &f->segments[1]);
            f->generation++;
            EXPECT_EQ(roundOf(f), 6);
            inPlace = 0;
            DMsetIoHook([&](const DMioEvent& e) {
                inPlace += e.op == DMioOp::write && e.segment > 0 ? 1 : 0;
                return 0;
            });
            ASSERT_EQ(DMwriteThrough(*f), 0);
            DMsetIoHook(nullptr);
            EXPECT_LE(inPlace, 8u) << "the blocks of six rounds go in place in a few writes";
            EXPECT_EQ(readFile(path("SHARE.DF1.jnl")).substr(0, 4), std::string(4, '\0'));
            DMcacheDropFile(*DMfileManagerGet(), &f->segments[1]);
            f->generation++;
            EXPECT_EQ(roundOf(f), 6);
        }
        close(f);

        // Killed with commits waiting in the journal: the next open finishes every one.
        numberPipe commits;
        int child = forkChild([&]() {
            commits.closeRead();
            dmdatafile* g = nullptr;
            if (open("SHARE.DF1", g, shared) != 0)
                return 1;
            flushOff off;
            for (uint32_t r = 7; r <= 9; ++r) {
                if (writeRound(g, r) != 0)
                    return 2;
                commits.send(r);
            }
            ::raise(SIGKILL);
            return 3;
        });
        commits.closeWrite();
        uint32_t acknowledged = 0, n = 0;
        while (commits.receive(n))
            acknowledged = n;
        ASSERT_EQ(waitChild(child), 128 + SIGKILL);
        ASSERT_EQ(acknowledged, 9u);
        ASSERT_EQ(open("SHARE.DF1", f, shared), 0);
        EXPECT_EQ(roundOf(f), 9);
        EXPECT_EQ(f->damaged, 0);
        ASSERT_EQ(writeRound(f, 0), 0);
        close(f);
    }

    // Another process that holds the file open takes the update lock while this one has commits
    // waiting: they are in place before it changes one record, and this one sees its change.
    auto records = [&](dmdatafile* file, uint32_t first, uint32_t others) {
        work w(dm);
        testClass tc = testClass::load(file, w.t, 600, catalog);
        bool all = true;
        for (int i = 0; i < recordCount; ++i) {
            int result = 0;
            all = all && tc.read(w.t, addresses[size_t(i)], result) == content(i == 0 ? first : others, i);
        }
        w.rollback();
        file->removeFileClass(tc.c);
        return all;
    };
    dmdatafile* f = nullptr;
    ASSERT_EQ(open("SHARE.DF1", f, true), 0);
    flushOff off;
    numberPipe go, done;
    int child = forkChild([&]() {
        go.closeWrite();
        done.closeRead();
        close(f);  // the inherited object shares this process's open file and its locks
        dmdatafile* g = nullptr;
        if (open("SHARE.DF1", g, true) != 0)
            return 1;
        uint32_t n = 0;
        if (!go.receive(n))
            return 2;
        work w(dm);
        testClass tc = testClass::load(g, w.t, 600, catalog);
        if (tc.update(w.t, addresses[0], content(4, 0)) != 0 || w.commit() != 0)
            return 3;
        g->removeFileClass(tc.c);
        const bool seen = records(g, 4, 3);
        close(g);
        done.send(1);
        return seen ? 0 : 4;
    });
    go.closeRead();
    done.closeWrite();
    ASSERT_EQ(writeRound(f, 3), 0);
    go.send(1);
    uint32_t n = 0;
    EXPECT_TRUE(done.receive(n));
    EXPECT_EQ(waitChild(child), 0) << "the other process found round 3 in place";
    EXPECT_TRUE(records(f, 4, 3));
    close(f);
}

// A process that held the update lock cut the journal this one keeps open and writes through its
// mapping (as a rollback of its own may): this one's next commit makes it long again instead of
// faulting past its end, and that commit is in the journal whole, for a crash to leave to the next
// open.
TEST_F(JournalSharing, AJournalCutByAnotherProcessTakesTheNextCommitWhole)
{
    dmdatafile* f = nullptr;
    ASSERT_EQ(open("SHARE.DF1", f, true), 0);
    flushOff off;
    ASSERT_EQ(writeRound(f, 1), 0);
    int child = forkChild([&]() {
        dmdatafile* g = nullptr;
        if (open("SHARE.DF1", g, true) != 0)
            return 1;
        work w(dm);
        if (!DMreadHeader(*g, w.t, false, true))
            return 2;
        if (::truncate(path("SHARE.DF1.jnl").c_str(), 0) != 0)
            return 3;
        w.rollback();
        return 0;  // left open: a close would delete the journal and tell this process so
    });
    ASSERT_EQ(waitChild(child), 0);
    ASSERT_EQ(writeRound(f, 2), 0);
    EXPECT_EQ(roundOf(f), 2);
    // The file and its journal as a crash would leave them now.
    const std::string journal = readFile(path("SHARE.DF1.jnl"));
    const std::string file = readFile(path("SHARE.DF1"));
    EXPECT_EQ(journal.substr(0, 4), "ZVJ1");
    close(f);
    writeFile(path("SHARE.DF1"), file);
    writeFile(path("SHARE.DF1.jnl"), journal);
    ASSERT_EQ(open("SHARE.DF1", f, true), 0);
    EXPECT_EQ(roundOf(f), 2);
    EXPECT_EQ(f->damaged, 0);
    close(f);
}

}  // namespace
