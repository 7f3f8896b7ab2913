// The update lock that a process keeps between its transactions of a shared file: another
// process still gets its turn (waiting or not), what both commit in turns all arrives, and the
// lock is given back when the file closes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "datafile/classlayer.h"
#include "datafile/fileclass.h"
#include "datafile/keptlock.h"
#include "datafile/tests/classfixture.h"

namespace {

constexpr int32_t commitsEach = 40;
constexpr int32_t parentIds = 1000, childIds = 2000;

class KeptLocks : public ClassTest {
protected:
    void SetUp() override
    {
        ClassTest::SetUp();
        closePeople();
        openPeople(true);
    }
    // Inserts ids first.. in one commit each; 0 or the first error.
    int insertEach(int32_t first)
    {
        for (int32_t i = 0; i < commitsEach; ++i) {
            work w(dm);
            if (int e = insert(w.t, first + i, "row " + std::to_string(first + i)))
                return e;
            if (int e = w.commit())
                return e;
        }
        return 0;
    }
    // Whether byte 0 (the update lock) can be locked through a descriptor of our own now.
    bool updateByteFree()
    {
        int fd = ::open(path("PEOPLE.DF1").c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0;
        fl.l_len = 1;
        const bool free = ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
        ::close(fd);
        return free;
    }
};

// Two processes insert into one class, commit by commit, at the same time: each keeps the lock
// between its own commits and skips the look at the other's changes only while nobody else could
// have made any. Every record of both arrives, once, and the index holds them in order.
TEST_F(KeptLocks, TwoProcessesCommittingInTurnsLoseNothing)
{
    {
        work w(dm);
        ASSERT_EQ(insert(w.t, 1, "first"), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    // The inherited file shares this process's open file and locks: the child opens its own
    // (before this process commits again, so that its close of the inherited one meets no lock
    // of ours), then both commit at once.
    numberPipe ready;
    int child = forkChild([&]() {
        ready.closeRead();
        closePeople();
        openPeople(true);
        ready.send(1);
        return insertEach(childIds) == 0 ? 0 : 2;
    });
    ready.closeWrite();
    uint32_t n = 0;
    ASSERT_TRUE(ready.receive(n));
    EXPECT_EQ(insertEach(parentIds), 0);
    ASSERT_EQ(waitChild(child), 0);
    work w(dm);
    ASSERT_TRUE(DMloadClass(*people, w.t, false, true));
    EXPECT_EQ(people->recordCount, uint32_t(1 + 2 * commitsEach));
    std::vector<int32_t> ids = walk(w.t, 1);
    std::vector<int32_t> expected{1};
    for (int32_t i = 0; i < commitsEach; ++i)
        expected.push_back(parentIds + i);
    for (int32_t i = 0; i < commitsEach; ++i)
        expected.push_back(childIds + i);
    EXPECT_EQ(ids, expected);
    w.rollback();
}

// A transaction of another process that does not wait for the update lock is not refused for a
// lock this process only keeps.
TEST_F(KeptLocks, ALockOnlyKeptDoesNotRefuseAnotherProcessThatWillNotWait)
{
    {
        work w(dm);
        ASSERT_EQ(insert(w.t, 1, "first"), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    numberPipe ready, go;
    int child = forkChild([&]() {
        ready.closeRead();
        go.closeWrite();
        closePeople();
        openPeople(true);
        ready.send(1);
        uint32_t n = 0;
        go.receive(n);
        work w(dm);
        if (!DMreadHeader(*f, w.t, false, false))
            return 2;
        w.rollback();
        return 0;
    });
    ready.closeWrite();
    go.closeRead();
    uint32_t n = 0;
    ASSERT_TRUE(ready.receive(n));
    // A fork gives kept locks back: this commit keeps one again, and the child asks while it is.
    {
        work w(dm);
        ASSERT_EQ(insert(w.t, 2, "mine"), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    go.send(1);
    EXPECT_EQ(waitChild(child), 0);
}

// Closing the file, or turning locks kept off, gives a kept lock back at once.
TEST_F(KeptLocks, AKeptLockGoesWithTheFileAndWhenTurnedOff)
{
    for (bool byClose : {true, false}) {
        SCOPED_TRACE(byClose ? "closed" : "turned off");
        work w(dm);
        ASSERT_EQ(insert(w.t, byClose ? 1 : 2, "first"), 0);
        ASSERT_EQ(w.commit(), 0);
        if (byClose)
            closePeople();
        else
            DMsetKeepLocks(false);
        EXPECT_TRUE(updateByteFree());
        if (byClose)
            openPeople(true);
        else
            DMsetKeepLocks(true);
    }
}

// A file stays on the keeper's list while a transaction holds its lock: the keeper leaves that
// lock alone however long the transaction takes (past the idle and the hold times), and once it
// ends the lock is kept again and, unused, given back within moments.
TEST_F(KeptLocks, ALockATransactionHoldsIsNotGivenBackUnderIt)
{
    if (f->segments[1].remoteConnection())
        GTEST_SKIP() << "the server holds a remote file's locks";
    {
        work w(dm);
        ASSERT_EQ(insert(w.t, 1, "first"), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        {
            work w(dm);
            ASSERT_TRUE(DMreadHeader(*f, w.t, false, true));
            EXPECT_FALSE(DMlockIsKept(*f));
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            EXPECT_FALSE(updateByteFree());
            ASSERT_EQ(insert(w.t, 10 + round, "held"), 0);
            ASSERT_EQ(w.commit(), 0);
        }
        // Given back after a few milliseconds unused (a second at most on a busy machine).
        bool freed = false;
        for (int wait = 0; wait < 200 && !freed; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            freed = !DMlockIsKept(*f) && updateByteFree();
        }
        EXPECT_TRUE(freed);
    }
    work w(dm);
    EXPECT_EQ(walk(w.t, 1), (std::vector<int32_t>{1, 10, 11}));
    w.rollback();
}

}  // namespace
