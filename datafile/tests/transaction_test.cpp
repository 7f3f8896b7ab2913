// Transactions: the pending error and the end it decides, nested transactions and the value
// holders of variable groups, iteration records, attached objects, the thread-context hooks, and
// locking every holder's record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "calc/vartable.h"
#include "core/services.h"
#include "datafile/holders.h"
#include "datafile/services.h"
#include "datafile/tests/classfixture.h"

namespace {

// Gives each test a committed class of five records, with IDs 1 to 5, and on request a variable
// group whose holders carry record buffers for that class. The tests drive transactions directly
// and then judge them by walking the index in a new transaction, by counting the group's holders,
// or by looking at a buffer's address and lock.
class Transactions : public ClassTest {
protected:
    void SetUp() override
    {
        ClassTest::SetUp();
        work w(dm);
        // The records are committed here, so a rollback in a test takes away its own changes and
        // leaves these five.
        for (int32_t i = 1; i <= 5; ++i)
            ASSERT_EQ(insert(w.t, i, "n" + std::to_string(i)), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    void TearDown() override
    {
        // The group refers to the data file and the class's definition, so it is freed before the
        // base fixture takes its turn. Tests that never call peopleGroup have no group to free.
        if (group)
            VARTfreeGroup(VARTtableOf(nullptr), group);
        group = nullptr;
        ClassTest::TearDown();
    }
    // The variable group of the file class PEOPLE, bound to the data file in a mode.
    vargroup& peopleGroup(int mode)
    {
        // The group is kept in the fixture's one pointer, which is what TearDown frees and
        // holders() walks, so call this once in a test and before holders().
        VARTaddGroup(VARTtableOf(nullptr), nullptr, 777, static_cast<uint8_t>(mode), group);
        group->name = str255("PEOPLE", STRtagInternal);
        group->hasName = 1;
        group->def = peopleDefinition();
        group->dataFile = f;
        return *group;
    }
    int holders()
    {
        int n = 0;
        for (auto* h = static_cast<DMholder*>(group->holders); h; h = h->next)
            ++n;
        return n;
    }
    // Loads the record of an ID into a holder's buffer.
    void load(dmtrans& t, DMholder& h, int32_t value)
    {
        // The key is set in the holder's own buffer and the search uses that same buffer, which
        // leaves it positioned on the record. Copying and locking holders in the tests depend on
        // that position.
        dmbuffer* hb = h.fileBuffer();
        ASSERT_NE(hb, nullptr);
        hb->setLong(1, value);
        DMindexEntry* e = hb->findIndexEntry(indexOn(1)->number);
        ASSERT_NE(e, nullptr);
        // The answer expected from this search is 21, not 0. An ASSERT that fails here leaves load
        // alone; the calling test carries on.
        ASSERT_EQ(DMindexSearch(DMsearchAtLeast, t, *hb, *e, nullptr, 0, false), 21);
    }
    vargroup* group = nullptr;
};

// There is no qcontext behind the pointer. It serves as an identity: 1 gives 0x1000 and 2 gives
// 0x2000, so transactions can be made to share a context or to differ in it.
qcontext* fakeContext(int n) { return reinterpret_cast<qcontext*>(static_cast<uintptr_t>(0x1000 * n)); }

TEST_F(Transactions, ThePendingErrorDecidesTheEnd)
{
    dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
    EXPECT_EQ(TRANSsetError(t, 27, false), 27);
    EXPECT_EQ(t.pendingError, 0) << "27 is never recorded";
    // The first error is kept when a second one follows without force: 3 stays against 5, and 5
    // replaces it only with the last argument true.
    TRANSsetError(t, 3, false);
    TRANSsetError(t, 5, false);
    EXPECT_EQ(t.pendingError, 3) << "the first error stays";
    TRANSsetError(t, 5, true);
    EXPECT_EQ(t.pendingError, 5) << "unless forced";
    EXPECT_EQ(TRANSbegin(t), 5);
    EXPECT_EQ(t.active, 0) << "an error pending keeps it idle";
    // Handing the error back at the end also clears it, which is why the same call then answers 0
    // and the next TRANSbegin can succeed.
    EXPECT_EQ(TRANSend(t, true, false, false), 5);
    EXPECT_EQ(TRANSend(t, true, false, false), 0) << "the error was returned once";

    // Work done with an error pending is thrown away at the end, whatever was asked for.
    ASSERT_EQ(TRANSbegin(t), 0);
    // Record 6 is inserted before the commit point and record 7 after it. The pending 1234 turns
    // the final end into a rollback even though a commit is asked for, so the walk finds 6 but not
    // 7.
    ASSERT_EQ(insert(t, 6, "six"), 0);
    EXPECT_EQ(TRANScommit(t, false), 0) << "a commit point keeps the transaction active";
    EXPECT_EQ(t.active, 1);
    ASSERT_EQ(insert(t, 7, "seven"), 0);
    TRANSsetError(t, 1234, false);
    // A commit reports the pending error without clearing it; the TRANSend that follows still gets
    // 1234.
    EXPECT_EQ(TRANScommit(t, true), 1234);
    EXPECT_EQ(TRANSend(t, true, false, false), 1234);
    EXPECT_EQ(TRANSend(t, true, false, false), 0);
    work r(dm);
    EXPECT_EQ(walk(r.t, 1), (std::vector<int32_t>{1, 2, 3, 4, 5, 6})) << "up to the commit point";
    r.rollback();
}

// A journal kept in a temporary file (a data file on a server keeps its journal locally) has no
// name while it is open, so a process killed in a transaction leaves nothing in the temporary folder.
TEST_F(Transactions, AJournalLeavesNoFileInTheTemporaryFolder)
{
    const std::string tmp = path("tmp");
    std::filesystem::create_directories(tmp);
    const char* was = std::getenv("TMPDIR");
    // Copied at once, because the text getenv points to may not survive the setenv that follows.
    const std::string old = was ? was : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    // Made and opened here, so that its journal starts under this temporary folder.
    dmdatafile* other = createAndOpen("OTHER.DF1");
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "while the file is open";
    close(other);
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
    // A variable that was not set is removed again rather than set to an empty text, which would
    // be a different state for the tests that follow.
    if (was)
        ::setenv("TMPDIR", old.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST_F(Transactions, OneFreedWhileActiveRollsBack)
{
    {
        // There is no TRANSend: the destructor at the end of the block has to undo the insert of
        // record 8, leaving the five from SetUp.
        dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
        TRANSbegin(t);
        ASSERT_EQ(insert(t, 8, "eight"), 0);
    }
    work r(dm);
    EXPECT_EQ(walk(r.t, 1).size(), 5u);
    r.rollback();
}

TEST_F(Transactions, IterationRecordsAndAttachedObjects)
{
    // On the heap, so that it can be destroyed while the links declared later still exist and can
    // be looked at.
    auto t = std::make_unique<dmtrans>(DMfileManagerGet(), dm, nullptr, nullptr);
    auto* list = reinterpret_cast<qlist*>(0x10);
    DMiterRecord *a = nullptr, *b2 = nullptr, *c = nullptr;
    ASSERT_EQ(TRANSaddIter(*t, list, 3, 0, a), 0);
    ASSERT_EQ(TRANSaddIter(*t, list, 4, 0, b2), 0);
    ASSERT_EQ(TRANSaddIter(*t, list, 3, 1, c), 0);
    // New records go in at the head, so the oldest, a, is the tail. Both a and c name list 3, so a
    // is marked shared until c is removed, while b2 on 4 is never affected.
    EXPECT_EQ(t->iterHead, c);
    EXPECT_EQ(t->iterTail, a);
    EXPECT_EQ(a->shared, 1) << "a newer record names the same place";
    EXPECT_EQ(b2->shared, 0);
    TRANSremoveIter(*t, c);
    EXPECT_EQ(a->shared, 0);
    DMtransLink first, second;
    TRANSattach(*t, first);
    TRANSattach(*t, second);
    EXPECT_EQ(t->attached, &second);
    // Detaching the newest makes the earlier link the head again. Only first is still attached
    // when the transaction is destroyed, so its owner is the one to be cleared.
    TRANSdetach(second);
    EXPECT_EQ(t->attached, &first);
    t.reset();
    EXPECT_EQ(first.owner, nullptr) << "unlinked when the transaction went";
}

TEST_F(Transactions, TheThreadContextLayerHearsOfTransactions)
{
    // Static, so the lambdas can use it without capturing anything, and cleared because it would
    // keep its entries if the test were repeated in one process.
    static std::vector<std::pair<char, dmtrans*>> heard;
    heard.clear();
    TRANScontextHooks hooks;
    hooks.used = [](dmtrans& t) { heard.emplace_back('u', &t); };
    hooks.freed = [](dmtrans& t) { heard.emplace_back('f', &t); };
    TRANSsetContextHooks(hooks);
    dmtrans* seen = nullptr;
    {
        dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
        // The address is kept for comparison after the transaction is gone; it is never followed.
        seen = &t;
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back(), std::make_pair('u', seen)) << "making it makes it the last used";
        TRANSbegin(t);
        TRANSend(t, false, false, false);
        EXPECT_EQ(heard.back().second, seen);
    }
    // The hooks come off before the last check, so no later transaction is added to the list. The
    // free has already been heard, when the block ended.
    TRANSsetContextHooks({});
    EXPECT_EQ(heard.back(), std::make_pair('f', seen));
}

TEST_F(Transactions, ANestedTransactionUsesItsParentsHolderUntilItNeedsItsOwn)
{
    vargroup& g = peopleGroup(0);
    dmtrans parent(DMfileManagerGet(), dm, fakeContext(1), nullptr);
    TRANSbegin(parent);
    DMholder* h = GROUPgetHolder(g, parent, f, true, false, false, false);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->owner, &parent);
    EXPECT_EQ(h->mode, 0);
    ASSERT_NE(h->fileBuffer(), nullptr) << "a record buffer of the file class PEOPLE";
    EXPECT_EQ(h->fileBuffer()->fileClassObject(), people);
    // The parent's holder is put on record 3, so that the child's copy can be recognised by its
    // address and its value.
    load(parent, *h, 3);

    {
        dmtrans child(DMfileManagerGet(), dm, fakeContext(1), &parent);
        TRANSbegin(child);
        // The two calls differ in the fifth argument alone: with false the child gets the parent's
        // holder, with true one of its own. Once it has its own, the call with false finds that
        // one too.
        EXPECT_EQ(GROUPgetHolder(g, child, f, false, false, false, false), h) << "read through the parent's";
        DMholder* own = GROUPgetHolder(g, child, f, false, true, false, false);
        ASSERT_NE(own, h);
        EXPECT_EQ(own->owner, &child);
        EXPECT_EQ(own->fileBuffer()->address, h->fileBuffer()->address) << "a copy, on the same record";
        EXPECT_EQ(own->fileBuffer()->getLong(1), 3);
        EXPECT_EQ(GROUPgetHolder(g, child, f, false, false, false, false), own);
        EXPECT_EQ(holders(), 2);
        TRANSend(child, false, false, false);
    }
    EXPECT_EQ(holders(), 1) << "the child's holder went with it";

    // Mode 2 leaves one holder, without a data file.
    dmtrans other(DMfileManagerGet(), dm, fakeContext(2), nullptr);
    // A transaction with another context and no parent cannot use the first holder, so a second is
    // made. The change to mode 2 then has two to reduce to one.
    ASSERT_NE(GROUPgetHolder(g, other, f, false, false, false, false), nullptr);
    EXPECT_EQ(holders(), 2);
    ASSERT_EQ(GROUPsetMode(g, parent, 2, 0), 0);
    EXPECT_EQ(holders(), 1);
    auto* only = static_cast<DMholder*>(g.holders);
    EXPECT_EQ(only->mode, 2);
    EXPECT_EQ(only->dataFile, nullptr);
    EXPECT_EQ(only->fileBuffer(), nullptr);
    // Record 3 was loaded through the parent's holder, so this value shows that its contents were
    // kept although the data file and record buffer are gone.
    EXPECT_EQ(only->buffer->getLong(1), 3) << "the values stay";
    TRANSend(parent, false, false, false);
}

TEST_F(Transactions, AHolderPassesToATransactionThatWouldAnswerIt)
{
    vargroup& g = peopleGroup(1);
    // On the heap, so that the parent can be destroyed before its child. The holder outlives its
    // first owner: there is still one, at the same address, now owned by the child.
    auto parent = std::make_unique<dmtrans>(DMfileManagerGet(), dm, fakeContext(1), nullptr);
    DMholder* h = GROUPgetHolder(g, *parent, f, false, false, false, false);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->mode, 1);
    dmtrans child(DMfileManagerGet(), dm, fakeContext(1), parent.get());
    parent.reset();
    EXPECT_EQ(holders(), 1);
    EXPECT_EQ(h->owner, &child) << "the child answered it through its parent";
    EXPECT_EQ(child.parent, nullptr);
}

TEST_F(Transactions, LockingEveryHolderIsAllOrNothing)
{
    vargroup& g = peopleGroup(0);
    dmtrans first(DMfileManagerGet(), dm, fakeContext(1), nullptr);
    dmtrans second(DMfileManagerGet(), dm, fakeContext(2), nullptr);
    DMholder* mine = GROUPgetHolder(g, first, f, false, false, false, false);
    ASSERT_NE(mine, nullptr);
    // Both transactions stand on record 2 through separate holders, so the lock taken for the
    // first is the one the second runs into.
    load(first, *mine, 2);
    ASSERT_EQ(TRANSlockAll(first, false), 0);
    EXPECT_EQ(first.locking, 1);
    EXPECT_TRUE(mine->fileBuffer()->lockedAddress.isSet());

    DMholder* theirs = GROUPgetHolder(g, second, f, false, false, false, false);
    ASSERT_NE(theirs, nullptr);
    ASSERT_NE(theirs, mine);
    load(second, *theirs, 2);
    // The failed attempt must leave no trace: no record lock, no locking flag and no pending
    // error, so that the second transaction can try again below.
    EXPECT_EQ(TRANSlockAll(second, false), 1028) << "without retry at once";
    EXPECT_EQ(second.locking, 0);
    EXPECT_FALSE(theirs->fileBuffer()->lockedAddress.isSet()) << "nothing left locked";
    EXPECT_EQ(second.pendingError, 0);

    // With retry it waits, with the wait cursor, until the lock is given up.
    static dmtrans* holder = nullptr;
    // Static, so the yield function reaches it without a capture. That function ends the first
    // transaction when it is first called, then sets the pointer to null so that further calls do
    // nothing.
    holder = &first;
    int cursorOn = 0;
    DMservices s;
    // Counts the times the cursor is switched on, not off. One is expected, however many attempts
    // the wait takes.
    s.waitCursor = [&](bool on) { cursorOn += on ? 1 : 0; };
    DMsetServices(s);
    SVCservices before = SVCserviceTable();
    SVCservices services = before;
    services.files.yieldContext = []() {
        if (holder)
            TRANSend(*holder, false, false, false);
        holder = nullptr;
    };
    SVCsetServices(services);
    // The wait runs in this one thread: the lock is refused, the yield function ends the first
    // transaction and so releases record 2, and the next attempt succeeds. Without that function
    // nothing here would give the lock up.
    EXPECT_EQ(TRANSlockAll(second, true), 0);
    // The former table is put back as soon as the call returns, so the ends below run with the
    // usual services.
    SVCsetServices(before);
    EXPECT_EQ(cursorOn, 1);
    EXPECT_TRUE(theirs->fileBuffer()->lockedAddress.isSet());
    EXPECT_FALSE(mine->fileBuffer()->lockedAddress.isSet()) << "released by the end of the first";
    TRANSend(second, false, false, false);
    EXPECT_FALSE(theirs->fileBuffer()->lockedAddress.isSet()) << "the end releases them";
    EXPECT_EQ(second.locking, 0);
}

}  // namespace
