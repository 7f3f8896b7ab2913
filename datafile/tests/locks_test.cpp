// Record locks (lock bytes, lock-table mode, locks of dead processes, buffers of one process) and
// the shared key lists that hold lock-table locks.
#include <gtest/gtest.h>

#include <signal.h>

#include "core/byteorder.h"
#include "datafile/blockcache.h"
#include "datafile/keylist.h"
#include "datafile/locktable.h"
#include "datafile/tests/support.h"
#include "rows/recdef.h"

namespace {

class Locks : public DataFileTest {
protected:
    // A shared file with class 600 whose lock block exists; its catalog address.
    dmblockaddr prepare(bool uniqueLocks)
    {
        EXPECT_EQ(DMcreateDataFile(osText(path("LOCK.DF1")), FILEfolder(), false, false, nullptr), 0);
        dmdatafile* f = nullptr;
        EXPECT_EQ(open("LOCK.DF1", f, true), 0);
        work w(dm);
        testClass tc = testClass::make(f, w.t, 600);
        tc.c->uniqueLocks = uniqueLocks ? 1 : 0;
        EXPECT_EQ(DMlockRecord(*tc.c, w.t, dmblockaddr{1, 1, 3}, false), 0);
        DMunlockRecord(*tc.c, w.t, dmblockaddr{1, 1, 3}, false);
        EXPECT_EQ(tc.save(w.t), 0);
        EXPECT_EQ(w.commit(), 0);
        dmblockaddr catalog = tc.catalog;
        close(f);
        return catalog;
    }
    // The class as a process that opened the file sees it.
    testClass attach(dmdatafile*& f, const dmblockaddr& catalog)
    {
        EXPECT_EQ(open("LOCK.DF1", f, true), 0);
        work w(dm);
        testClass tc = testClass::load(f, w.t, 600, catalog);
        w.rollback();
        return tc;
    }
    // A child that opens the file, locks the record, says so, and waits to be told to end (or to
    // be killed).
    int lockingChild(const dmblockaddr& catalog, const dmblockaddr& record, numberPipe& ready, numberPipe& done)
    {
        return forkChild([&]() {
            ready.closeRead();
            done.closeWrite();
            dmdatafile* f = nullptr;
            testClass tc = attach(f, catalog);
            dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
            int e = DMlockRecord(*tc.c, t, record, false);
            ready.send(static_cast<uint32_t>(e));
            uint32_t n = 0;
            done.receive(n);
            return e;
        });
    }
};

TEST_F(Locks, TheLockByteOfARecord)
{
    EXPECT_EQ(DMlockByteOf(dmblockaddr{1, 1, 2}), 34u);
    EXPECT_EQ(DMlockByteOf(dmblockaddr{1, 1, 512}), 34u) << "(1 x 32 + 512) mod 510";
    EXPECT_EQ(DMlockByteOf(dmblockaddr{1, 3, 7}), 103u);
    EXPECT_EQ(DMlockByteOf(dmblockaddr{2, 509, 100000}), (509u * 32 + 100000) % 510);
}

TEST_F(Locks, RecordsSharingALockByteExcludeEachOtherBetweenProcesses)
{
    dmblockaddr catalog = prepare(false);
    numberPipe ready, done;
    int child = lockingChild(catalog, dmblockaddr{1, 1, 2}, ready, done);
    ready.closeWrite();
    done.closeRead();
    uint32_t childResult = 1;
    ASSERT_TRUE(ready.receive(childResult));
    ASSERT_EQ(childResult, 0u);

    dmdatafile* f = nullptr;
    testClass tc = attach(f, catalog);
    work w(dm);
    EXPECT_EQ(DMlockRecord(*tc.c, w.t, dmblockaddr{1, 1, 512}, false), 1028) << "the same lock byte";
    EXPECT_EQ(DMlockRecord(*tc.c, w.t, dmblockaddr{1, 2, 2}, false), 0) << "another byte";
    DMunlockRecord(*tc.c, w.t, dmblockaddr{1, 2, 2}, false);

    // The lock dies with its process.
    ::kill(child, SIGKILL);
    EXPECT_EQ(waitChild(child), 128 + SIGKILL);
    EXPECT_EQ(DMlockRecord(*tc.c, w.t, dmblockaddr{1, 1, 512}, false), 0);
    DMunlockRecord(*tc.c, w.t, dmblockaddr{1, 1, 512}, false);
    w.rollback();
    close(f);
}

TEST_F(Locks, LockTableKeysExcludeAndDieWithTheirProcess)
{
    dmblockaddr catalog = prepare(true);
    const dmblockaddr record{1, 4, 9};
    numberPipe ready, done;
    int child = lockingChild(catalog, record, ready, done);
    ready.closeWrite();
    done.closeRead();
    uint32_t childResult = 1;
    ASSERT_TRUE(ready.receive(childResult));
    ASSERT_EQ(childResult, 0u);

    dmdatafile* f = nullptr;
    testClass tc = attach(f, catalog);
    ASSERT_EQ(tc.c->uniqueLocks, 1);
    work w(dm);
    EXPECT_EQ(DMlockRecord(*tc.c, w.t, record, false), 1028);
    EXPECT_EQ(w.t.pendingError, 0) << "a refused lock is not an error of the transaction";
    EXPECT_EQ(DMlockRecord(*tc.c, w.t, dmblockaddr{1, 4, 10}, false), 0) << "another record";
    DMunlockRecord(*tc.c, w.t, dmblockaddr{1, 4, 10}, false);
    DMunlockRecord(*tc.c, w.t, dmblockaddr{1, 9, 99}, false);  // not in the table: nothing
    EXPECT_EQ(w.t.pendingError, 0);

    // The child dies holding the key: its key stays in the table, but nobody lives behind it.
    ::kill(child, SIGKILL);
    EXPECT_EQ(waitChild(child), 128 + SIGKILL);
    DMkeyList& list = f->lockTable->list;
    ASSERT_EQ(list.load(w.t), 0);
    EXPECT_EQ(list.count(), 1u) << "the dead process's key";
    list.save(w.t);
    EXPECT_EQ(DMlockRecord(*tc.c, w.t, record, false), 0) << "taken over";
    DMunlockRecord(*tc.c, w.t, record, false);
    ASSERT_EQ(list.load(w.t), 0);
    EXPECT_EQ(list.count(), 0u);
    list.save(w.t);
    w.rollback();
    close(f);
}

TEST_F(Locks, BuffersOfOneProcess)
{
    dmdatafile* f = createAndOpen("LOCK.DF1", true);
    work w(dm);
    testClass tc = testClass::make(f, w.t, 600);
    int error = 0;
    recdef* d = RECDEFinit(error);
    RECDEFsetColumnType(*d, 1, fftdesc{fftInteger, 0, 0});
    dmbuffer a(*tc.c, d, false, true, error);
    dmbuffer b(*tc.c, d, false, true, error);
    dmbuffer c(*tc.c, d, false, true, error);
    ASSERT_EQ(DMinsertRecord(w.t, a, 0), 0);
    dmblockaddr record = a.address;
    ASSERT_EQ(DMinsertRecord(w.t, c, 0), 0);
    ASSERT_EQ(w.commit(), 0);

    int contextA = 0, contextB = 0;
    dmtrans ta(DMfileManagerGet(), dm, reinterpret_cast<qcontext*>(&contextA), nullptr);
    dmtrans tb(DMfileManagerGet(), dm, reinterpret_cast<qcontext*>(&contextB), nullptr);
    b.address = record;
    ASSERT_TRUE(a.lockRecord(ta, false, false));
    EXPECT_TRUE(a.lockRecord(ta, false, false)) << "again through the same buffer";
    EXPECT_EQ(tc.c->lockBytes[DMlockByteOf(record)], 1) << "one lock of the file";
    EXPECT_FALSE(b.lockRecord(ta, false, false));
    EXPECT_EQ(ta.pendingError, 1231) << "another buffer of the same context";
    EXPECT_FALSE(b.lockRecord(tb, false, false));
    EXPECT_EQ(tb.pendingError, 1028) << "another context";
    ta.pendingError = tb.pendingError = 0;
    // A record whose byte is the same as one held takes no second file lock, and keeps it.
    dmblockaddr collide{record.segment, record.index, record.block + 510};
    EXPECT_EQ(DMlockRecord(*tc.c, ta, collide, false), 0);
    EXPECT_EQ(tc.c->lockBytes[DMlockByteOf(record)], 2);
    DMunlockRecord(*tc.c, ta, collide, false);
    EXPECT_EQ(tc.c->lockBytes[DMlockByteOf(record)], 1);
    a.unlockRecord(&ta);
    EXPECT_EQ(tc.c->lockBytes.count(DMlockByteOf(record)), 0u);
    EXPECT_TRUE(b.lockRecord(tb, false, false)) << "free again";
    b.unlockRecord(&tb);
    RECDEFdelete(d);
    close(f);
}

TEST_F(Locks, ProcessesSharingAFileSeeEachOthersCommitsAndWaitForTheUpdateLock)
{
    ASSERT_EQ(DMcreateDataFile(osText(path("LOCK.DF1")), FILEfolder(), false, false, nullptr), 0);
    dmdatafile* f = nullptr;
    ASSERT_EQ(open("LOCK.DF1", f, true), 0);
    dmblockaddr record, catalog;
    {
        work w(dm);
        testClass tc = testClass::make(f, w.t, 600);
        ASSERT_EQ(tc.insert(w.t, "parent's", record), 0);
        ASSERT_EQ(tc.save(w.t), 0);
        ASSERT_EQ(w.commit(), 0);
        catalog = tc.catalog;
        f->removeFileClass(tc.c);
    }
    testClass tc;
    {
        work w(dm);
        tc = testClass::load(f, w.t, 600, catalog);
        int result = 0;
        EXPECT_EQ(tc.read(w.t, record, result), "parent's");  // now cached here
        w.rollback();
    }
    numberPipe ready, done;
    int child = forkChild([&]() {
        ready.closeRead();
        done.closeWrite();
        // The file this process inherited shares the parent's open file (and its locks): it opens
        // the file on its own.
        close(f);
        dmdatafile* g = nullptr;
        if (open("LOCK.DF1", g, true) != 0)
            return 1;
        work w(dm);
        testClass other = testClass::load(g, w.t, 600, catalog);
        if (other.update(w.t, record, "child's") != 0)
            return 2;
        ready.send(1);  // the child holds the update lock now
        uint32_t n = 0;
        done.receive(n);
        return w.commit() == 0 ? 0 : 3;
    });
    ready.closeWrite();
    done.closeRead();
    uint32_t n = 0;
    ASSERT_TRUE(ready.receive(n));
    {
        work w(dm);
        EXPECT_FALSE(DMreadHeader(*f, w.t, false, false)) << "the other process holds the update lock";
        EXPECT_EQ(w.rollback(), 1028);
    }
    done.send(1);
    ASSERT_EQ(waitChild(child), 0);
    work w(dm);
    int result = 0;
    EXPECT_EQ(tc.read(w.t, record, result), "child's") << "the moved change counter made the cached block stale";
    w.rollback();
    close(f);
}

// ---- shared key lists ----

class KeyLists : public DataFileTest {};

TEST_F(KeyLists, KeysAreKeptSortedInTheFile)
{
    dmdatafile* f = createAndOpen("KEYS.DF1");
    ASSERT_NE(f, nullptr);
    work w(dm);
    DMkeyList& list = f->lockTable->list;
    EXPECT_TRUE(list.insert(w.t, 2u << 16 | 1, 7, false));
    EXPECT_FALSE(list.insert(w.t, 2u << 16 | 1, 7, false)) << "present";
    EXPECT_EQ(w.t.pendingError, 0);
    EXPECT_EQ(DMkeyList::keyOf(2u << 16 | 1, 7), (2u << 23) | (7u << 4) | 1);
    // Slots above 255 make negative keys: they sort first.
    EXPECT_TRUE(list.insert(w.t, 300u << 16 | 1, 5, false));
    EXPECT_TRUE(list.insert(w.t, 1u << 16 | 1, 9, false));
    std::string block = readFile(path("KEYS.DF1")).substr(f->lockChain.block * 512, 512);
    EXPECT_EQ(BYTEgetLongBE(block.data()), 3u);
    EXPECT_EQ(BYTEgetLongBE(block.data() + 4), DMkeyList::keyOf(300u << 16 | 1, 5));
    EXPECT_EQ(BYTEgetLongBE(block.data() + 8), DMkeyList::keyOf(1u << 16 | 1, 9));
    EXPECT_EQ(BYTEgetLongBE(block.data() + 12), DMkeyList::keyOf(2u << 16 | 1, 7));
    list.remove(w.t, 1u << 16 | 1, 9, false);
    list.remove(w.t, 1u << 16 | 1, 9, false);  // absent: nothing
    EXPECT_EQ(w.t.pendingError, 0);
    // Another list object over the same chain reads what the file holds.
    DMkeyList again(*f, list.firstPlace, list.firstBlock);
    ASSERT_EQ(again.load(w.t), 0);
    EXPECT_EQ(again.count(), 2u);
    int32_t position = 0, n = 0;
    EXPECT_TRUE(again.find(DMkeyList::keyOf(2u << 16 | 1, 7), position, n));
    EXPECT_EQ(position, 2);
    EXPECT_FALSE(again.find(DMkeyList::keyOf(1u << 16 | 1, 9), position, n));
    EXPECT_EQ(position, 2) << "where it would go";
    EXPECT_EQ(again.save(w.t), 0);
    w.commit();
    close(f);
}

TEST_F(KeyLists, The126thKeyAddsABlock)
{
    dmdatafile* f = createAndOpen("KEYS.DF1");
    ASSERT_NE(f, nullptr);
    work w(dm);
    DMkeyList& list = f->lockTable->list;
    for (uint32_t k = 0; k < 125; ++k)
        ASSERT_TRUE(list.insert(w.t, 1, k, false)) << k;
    std::string file = readFile(path("KEYS.DF1"));
    std::string first = file.substr(f->lockChain.block * 512, 512);
    EXPECT_EQ(BYTEgetLongBE(first.data()), 125u);
    EXPECT_EQ(BYTEgetLongBE(first.data() + 500), DMkeyList::keyOf(1, 124)) << "word 125 ends the first block";
    EXPECT_EQ(first.substr(506, 4), std::string(4, '\0')) << "no second block yet";
    ASSERT_TRUE(list.insert(w.t, 1, 125, false));
    file = readFile(path("KEYS.DF1"));
    first = file.substr(f->lockChain.block * 512, 512);
    dmblockaddr next = DMdecodeAddress(true, reinterpret_cast<const unsigned char*>(first.data()) + 506);
    ASSERT_TRUE(next.isSet());
    std::string second = file.substr(next.block * 512, 512);
    EXPECT_EQ(static_cast<unsigned char>(second[510]), 250);
    EXPECT_EQ(static_cast<unsigned char>(second[511]), 250);
    EXPECT_EQ(BYTEgetLongBE(second.data()), DMkeyList::keyOf(1, 125));
    ASSERT_EQ(w.commit(), 0);
    // The chain's block stays in use: the file never hands it out again.
    work u(dm);
    for (int i = 0; i < 30; ++i) {
        dmblockaddr a;
        unsigned char* p = nullptr;
        ASSERT_TRUE(DMallocBlock(*f, u.t, a, p));
        EXPECT_FALSE(a.segment == next.segment && a.block == next.block);
    }
    u.rollback();
    ASSERT_EQ(list.load(u.t), 0);
    EXPECT_EQ(list.count(), 126u);
    list.save(u.t);
    close(f);
}

TEST_F(KeyLists, AListLockedElsewhereRefusesInsertsAtOnce)
{
    ASSERT_EQ(DMcreateDataFile(osText(path("KEYS.DF1")), FILEfolder(), false, false, nullptr), 0);
    {
        dmdatafile* f = nullptr;
        ASSERT_EQ(open("KEYS.DF1", f, true), 0);
        close(f);
    }
    numberPipe ready, done;
    int child = forkChild([&]() {
        ready.closeRead();
        done.closeWrite();
        dmdatafile* f = nullptr;
        if (open("KEYS.DF1", f, true) != 0)
            return 1;
        dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
        ready.send(static_cast<uint32_t>(f->lockTable->list.load(t)));  // holds the list's lock
        uint32_t n = 0;
        done.receive(n);
        return 0;
    });
    ready.closeWrite();
    done.closeRead();
    uint32_t loaded = 1;
    ASSERT_TRUE(ready.receive(loaded));
    ASSERT_EQ(loaded, 0u);
    dmdatafile* f = nullptr;
    ASSERT_EQ(open("KEYS.DF1", f, true), 0);
    dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
    EXPECT_FALSE(f->lockTable->list.insert(t, 1, 1, false));
    EXPECT_EQ(t.pendingError, 0);
    EXPECT_EQ(f->lockTable->list.load(t), 1028);
    done.send(1);
    EXPECT_EQ(waitChild(child), 0);
    EXPECT_TRUE(f->lockTable->list.insert(t, 1, 1, false)) << "free once the other process let go";
    close(f);
}

}  // namespace
