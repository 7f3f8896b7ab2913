// Records: the data block format, pieces, insert, update, delete and read, free-space chains,
// values stored apart, and record buffers of a file class.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "core/byteorder.h"
#include "datafile/blockcache.h"
#include "datafile/errnums.h"
#include "datafile/io.h"
#include "datafile/tests/support.h"
#include "rows/packedrow.h"
#include "rows/recdef.h"

namespace {

// Fixture that gives each test a newly created file holding one committed file class, numbered
// 600, and helpers that read raw 512-byte blocks. Tests change records through the class inside a
// transaction, then check the result twice: by reading the record back and by looking at the
// block's bytes. The slot helpers decode one block's slot table, and checkChains walks the class's
// free-space chains and compares each block's header with its slots. A test that closes the file
// and opens it again must load the class anew from its catalog address, which works only if the
// class was saved before the commit.
class Records : public DataFileTest {
protected:
    // The class is made in a transaction of its own and committed, so a test that rolls back loses
    // its own changes and still leaves the class in the file.
    void SetUp() override
    {
        DataFileTest::SetUp();
        f = createAndOpen("REC.DF1");
        ASSERT_NE(f, nullptr);
        work w(dm);
        tc = testClass::make(f, w.t, 600);
        ASSERT_EQ(w.commit(), 0);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the file goes before the base class takes down what it was opened
        // with. Tests that reopen the file assign f again, so the handle closed here is the
        // current one.
        close(f);
        DataFileTest::TearDown();
    }
    // The pointer answered leads into the cache's slot and is no copy: writing through it changes
    // the cached block, as some tests do on purpose. Tests fetch it again after an update, because
    // the bytes they want next are those the cache holds then. The check is an EXPECT because
    // gtest's ASSERT macros can't be used in a function that returns a value.
    unsigned char* block(dmtrans& t, const dmblockaddr& a)
    {
        unsigned char* p = nullptr;
        EXPECT_TRUE(DMgetBlock(f->engine, t, *f, a.segment, a.block, p, false));
        return p;
    }
    // Sizes aren't stored. Slots are packed downward from the trailer at 510, so a slot ends where
    // the one before it begins: with offsets 505 and 498, slot 1 has 510 - 505 = 5 bytes and slot
    // 2 has 505 - 498 = 7. Slot 1 needs its own case, since the word before its entry, at 12,
    // holds the chain class and slot count and not an offset.
    static int slotSize(const unsigned char* p, int i)
    {
        int above = i == 1 ? 510 : BYTEgetShortBE(p + 12 + 2 * (i - 1));
        return above - BYTEgetShortBE(p + 12 + 2 * i);
    }
    // Slot numbers begin at 1, so the first table entry lies at byte 14, right after the 14-byte
    // header.
    static int slotOffset(const unsigned char* p, int i) { return BYTEgetShortBE(p + 12 + 2 * i); }
    // Checks the class's chains: every block is a data block of the class on the chain of its
    // class, with sound links; answers the number of blocks.
    int checkChains(dmtrans& t)
    {
        int blocks = 0;
        for (int cls = 0; cls < 32; ++cls) {
            // Unset at the head of each chain, so the first block's previous link must decode to
            // no address.
            dmblockaddr prev;
            for (dmblockaddr a = tc.c->chains[cls]; a.isSet();) {
                unsigned char* p = block(t, a);
                EXPECT_EQ(p[510], 0x81);
                EXPECT_EQ(static_cast<int32_t>(BYTEgetLongBE(p)), tc.c->number);
                // The word at 12 holds two values: the top five bits are the chain class, 0 to 31,
                // and the low eleven bits the slot count.
                EXPECT_EQ(BYTEgetShortBE(p + 12) >> 11, cls) << "a block lies on the chain of its class";
                int n = BYTEgetShortBE(p + 12) & 0x7FF;
                // Free bytes are the gap between the end of the slot table and the lowest slot.
                // With two slots and the lowest at 498 that is 498 - (14 + 4) = 480. A block with
                // no slots has 510 - 14 = 496.
                int freeBytes = (n ? slotOffset(p, n) : 510) - (14 + 2 * n);
                // Each step of 32 free bytes is one class, so 480 gives 15, and so does the 496 of
                // a block with no slots. Only the low four bits of the class tell the free space,
                // hence the remainder by 16: classes 3 and 19 stand for the same range.
                EXPECT_EQ(cls % 16, n == 510 ? 0 : freeBytes / 32);
                EXPECT_TRUE(n == 0 || slotSize(p, n) > 0) << "no empty trailing slot";
                EXPECT_TRUE(DMdecodeAddress(true, p + 8) == prev) << "the previous link";
                prev = a;
                a = DMdecodeAddress(true, p + 4);
                // A bound for a chain that runs in a circle: the walk ends instead of hanging the
                // test.
                if (++blocks > 10000)
                    return blocks;
            }
        }
        return blocks;
    }

    dmdatafile* f = nullptr;
    testClass tc;
};

// Each piece starts with a flag byte. A piece that isn't the last also has the four-byte address
// of the next one, so a 492-byte slot carries 492 - 1 - 4 = 487 bytes of data. A last piece has
// only the flag, and the largest slot a block can give is 510 - 14 - 2 = 494, hence 493 data bytes
// at most. The lengths lie on both sides of each of these limits.
TEST_F(Records, PieceSizesFollowTheRecordLength)
{
    struct pieceCase {
        int length;
        std::vector<int> slots;  // slot sizes of the pieces, first to last
    };
    const pieceCase cases[] = {
        {2, {5}},  // at least 4 data bytes
        {4, {5}},
        {100, {101}},
        {493, {494}},             // the longest one-piece record
        {494, {492, 8}},          // 487 + 7
        {980, {492, 494}},        // 487 + 493
        {981, {492, 492, 8}},     // 487 + 487 + 7
        {1467, {492, 492, 494}},  // 487 + 487 + 493
    };
    for (const pieceCase& c : cases) {
        // Each length has its own transaction, committed at the end of the round, so the records
        // of earlier rounds are already in the class when the next one is inserted.
        work w(dm);
        std::string bytes = recordBytes("len" + std::to_string(c.length), c.length);
        dmblockaddr a;
        ASSERT_EQ(tc.insert(w.t, bytes, a), 0);
        std::vector<int> slots;
        dmblockaddr at = a;
        // At most ten pieces are followed, so a chain of pieces that leads back into itself ends
        // the loop; the longest case has three.
        for (int k = 0; k < 10 && at.isSet(); ++k) {
            unsigned char* p = block(w.t, at);
            int off = slotOffset(p, at.index);
            slots.push_back(slotSize(p, at.index));
            uint8_t flag = p[off];
            // Bit 0x40 marks the first piece and must be on no other, as it tells a record's
            // address from that of a later piece.
            EXPECT_EQ((flag & 0x40) != 0, k == 0) << c.length << " first bit";
            // Bit 0x80 marks the last piece. The loop must stop before it decodes an address,
            // because in a last piece data follows the flag directly.
            if (flag & 0x80)
                break;
            at = DMdecodeAddress(true, p + off + 1);
        }
        EXPECT_EQ(slots, c.slots) << c.length;
        int result = 0;
        std::string back = tc.read(w.t, a, result);
        EXPECT_EQ(result, 0);
        // Only the first bytes are compared, since a record below four bytes is read back filled
        // up to four: length 2 gives 4 bytes.
        EXPECT_EQ(back.substr(0, bytes.size()), bytes) << c.length;
        EXPECT_EQ(back.size(), bytes.size() < 4 ? 4u : bytes.size());
        ASSERT_EQ(w.commit(), 0);
    }
}

TEST_F(Records, DataBlockBytes)
{
    work w(dm);
    // A class of its own, so that the records go into a new block and each offset and link can be
    // foretold.
    testClass fresh;
    fresh.file = f;
    ASSERT_TRUE(f->addFileClass(w.t, fresh.c, 600, str255("FRESH", STRtagInternal), dmblockaddr{}));
    dmblockaddr a, b;
    ASSERT_EQ(fresh.insert(w.t, "AAAA", a), 0);
    ASSERT_EQ(fresh.insert(w.t, "BBBBBB", b), 0);
    EXPECT_EQ(a.segment, b.segment);
    EXPECT_EQ(a.block, b.block) << "the second record finds room in the first one's block";
    EXPECT_EQ(b.index, 2);
    unsigned char* p = block(w.t, a);
    // Slot 1 at 505 (5 bytes), slot 2 at 498 (7 bytes); 498 - 18 = 480 free bytes: class 15.
    EXPECT_EQ(hex(p, 18), "00 00 02 58 00 00 00 00 00 00 00 00 78 02 01 F9 01 F2");
    // The 14 bytes are 7 of slot 2, 5 of slot 1 and the two trailer bytes. The later record lies
    // lower, so it comes first. The flag 0xC0 is 0x80 and 0x40 together: a piece that is both
    // first and last.
    EXPECT_EQ(hex(p + 498, 14), "C0 42 42 42 42 42 42 C0 41 41 41 41 81 81");
    w.rollback();
}

TEST_F(Records, DeletingTheOnlyRecordOfABlockFreesIt)
{
    work w(dm);
    // The counter is compared with its value before the insert and not with a fixed number, so the
    // test holds whatever the class has pending already.
    int32_t pendingBefore = tc.c->dataBlocksPending;
    dmblockaddr a;
    // 480 bytes need a 481-byte slot and a two-byte table entry, which leaves 496 - 483 = 13 bytes
    // free in the block.
    ASSERT_EQ(tc.insert(w.t, recordBytes("x", 480), a), 0);  // a block of its own
    EXPECT_EQ(tc.c->dataBlocksPending, pendingBefore + 1);
    uint32_t freeBefore = f->freeCount;
    ASSERT_EQ(tc.remove(w.t, a), 0);
    EXPECT_EQ(tc.c->dataBlocksPending, pendingBefore);
    EXPECT_EQ(f->freeCount, freeBefore + 1);
    unsigned char* p = block(w.t, a);
    // The trailer byte at 510 no longer says data block, so an old address into this block gives
    // 23 on the read and on the second delete.
    EXPECT_EQ(p[510], 0) << "a free block";
    int result = 0;
    tc.read(w.t, a, result);
    EXPECT_EQ(result, 23);
    EXPECT_EQ(tc.remove(w.t, a), 23) << "deleted twice";
    checkChains(w.t);
    w.commit();
}

TEST_F(Records, UpdatesKeepTheAddress)
{
    work w(dm);
    dmblockaddr a;
    // 1200 bytes make three pieces, 487 + 487 + 226, so the address names a first piece with two
    // more behind it.
    ASSERT_EQ(tc.insert(w.t, recordBytes("u", 1200), a), 0);
    uint32_t freeAfterInsert = f->freeCount;
    // Shorter, fitting in the first piece: the other pieces go and the first becomes the last.
    ASSERT_EQ(tc.update(w.t, a, "short one"), 0);
    // The block is looked up by the old address: the short record must stand in the slot of the
    // former first piece, with both flag bits set.
    unsigned char* p = block(w.t, a);
    EXPECT_EQ(p[slotOffset(p, a.index)], 0xC0);
    EXPECT_GT(f->freeCount, freeAfterInsert) << "the blocks of the later pieces are free";
    int result = 0;
    EXPECT_EQ(tc.read(w.t, a, result), "short one");
    // Longer again, in steps, each read back whole at the same address.
    for (int length : {20, 300, 493, 494, 700, 2000, 3, 1000}) {
        std::string bytes = recordBytes("step" + std::to_string(length), length);
        ASSERT_EQ(tc.update(w.t, a, bytes), 0) << length;
        std::string back = tc.read(w.t, a, result);
        ASSERT_EQ(result, 0);
        EXPECT_EQ(back.substr(0, bytes.size()), bytes) << length;
    }
    checkChains(w.t);
    ASSERT_EQ(w.commit(), 0);
}

TEST_F(Records, AddressesThatNameNoRecordGive23)
{
    work w(dm);
    dmblockaddr a;
    ASSERT_EQ(tc.insert(w.t, recordBytes("r", 1000), a), 0);
    unsigned char* p = block(w.t, a);
    // 1000 bytes are stored as 487 + 487 + 26, so the address after the first piece's flag names a
    // piece that is neither first nor last. It is a real slot in a real data block, and only its
    // missing first bit shows that no record begins there.
    dmblockaddr middle = DMdecodeAddress(true, p + slotOffset(p, a.index) + 1);
    struct badCase {
        const char* what;
        dmblockaddr address;
    };
    // The members of an address stand in the order segment, slot, block: {1, 1, 5000} is slot 1 of
    // block 5000 in segment 1.
    const badCase cases[] = {
        {"no address", {}},
        {"a segment the file does not have", {3, 1, a.block}},
        {"a block beyond the segment", {1, 1, 5000}},
        {"a slot beyond the slot count", {a.segment, 40, a.block}},
        {"slot 0", {a.segment, 0, a.block}},
        {"a middle piece", middle},
        {"the header block", {1, 1, 0}},
        {"the sort order block", f->sortOrder},
    };
    for (const badCase& c : cases) {
        int result = 0;
        tc.read(w.t, c.address, result);
        EXPECT_EQ(result, 23) << c.what;
        EXPECT_EQ(tc.update(w.t, c.address, "x"), 23) << c.what;
        EXPECT_EQ(tc.remove(w.t, c.address), 23) << c.what;
    }
    // A 23 is only the answer to that one call. The transaction takes no error from it and can go
    // on working and commit.
    EXPECT_EQ(w.t.pendingError, 0);
    int result = 0;
    EXPECT_EQ(tc.read(w.t, a, result).substr(0, 2), "r:") << "the record is untouched";
    w.commit();
}

// A block read again without a change in between is taken as it was checked, but only as the
// cache would give it: to the transaction that holds it, and as it now is once anything changed.
TEST_F(Records, ABlockReadAgainIsTheCachesAnswer)
{
    dmblockaddr a, b;
    {
        work w(dm);
        ASSERT_EQ(tc.insert(w.t, "first record", a), 0);
        ASSERT_EQ(tc.insert(w.t, "second record", b), 0);
        ASSERT_EQ(a.block, b.block);
        ASSERT_EQ(w.commit(), 0);
    }
    int result = 0;
    {
        work one(dm);
        EXPECT_EQ(tc.read(one.t, a, result), "first record");
        EXPECT_EQ(tc.read(one.t, b, result), "second record") << "the same block";
        // The slot grows from 13 to 15 bytes, and since slots lie against each other, any slot
        // after it has to move down by 2. The read of b that follows would find wrong bytes if it
        // used offsets remembered from before the change.
        ASSERT_EQ(tc.update(one.t, a, "first, changed"), 0);
        EXPECT_EQ(tc.read(one.t, b, result), "second record") << "the block after its change";
        EXPECT_EQ(tc.read(one.t, a, result), "first, changed");
        ASSERT_EQ(one.commit(), 0);
    }
    // The next transaction's read holds the block, as every block it reads.
    work two(dm);
    EXPECT_EQ(tc.read(two.t, a, result), "first, changed");
    DMblockSlot* slot = nullptr;
    ASSERT_TRUE(DMcacheLookup(f->engine, slot, &f->segments[a.segment], a.block));
    // The block was checked under the earlier transaction. A repeated read that skipped the holder
    // would give the right text and still leave the block unclaimed by this transaction.
    EXPECT_EQ(slot->holder, &two.t);
    two.rollback();
}

// A rewrite that fills its slot as before changes the slot's bytes and nothing else, keeps the
// block checked for the next read, and reaches the file at the commit.
TEST_F(Records, ARewriteOfTheSameSizeChangesItsSlotAlone)
{
    {
        work w(dm);
        testClass fresh;
        fresh.file = f;
        ASSERT_TRUE(f->addFileClass(w.t, fresh.c, 601, str255("SAME", STRtagInternal), dmblockaddr{}));
        dmblockaddr a, b, c;
        ASSERT_EQ(fresh.insert(w.t, "AAAA", a), 0);
        ASSERT_EQ(fresh.insert(w.t, "BBBBBB", b), 0);
        ASSERT_EQ(fresh.insert(w.t, "CCCCCCCC", c), 0);
        ASSERT_EQ(a.block, c.block);
        unsigned char* p = block(w.t, a);
        // 20 bytes are the 14-byte header and three table entries, so the comparison also covers
        // the links, the chain class and the slot count.
        const std::string table = hex(p, 20);
        struct rewrite {
            dmblockaddr at;
            std::string bytes;
            std::string slot;  // the slot's bytes after it
            bool sameSize;
        };
        // The order matters: the last case shrinks b from 7 to 5 bytes and so moves the slot of c,
        // after which the saved table no longer applies.
        const rewrite cases[] = {
            {b, "bbbbbb", "C0 62 62 62 62 62 62", true},
            {a, "ZZ", "C0 5A 5A 00 00", true},  // four data bytes at least, as before
            {c, "cccccccc", "C0 63 63 63 63 63 63 63 63", true},
            {b, "", "C0 00 00 00 00", false},  // shorter: the slot shrinks
        };
        for (const rewrite& r : cases) {
            ASSERT_EQ(fresh.update(w.t, r.at, r.bytes), 0) << r.bytes;
            p = block(w.t, a);
            EXPECT_EQ(hex(p + slotOffset(p, r.at.index), slotSize(p, r.at.index)), r.slot) << r.bytes;
            if (r.sameSize) {
                EXPECT_EQ(hex(p, 20), table) << "the slot table stays: " << r.bytes;
                // The answer must be the very pointer of the cached block, which shows that the
                // next read may take it without checking it again.
                EXPECT_EQ(DMcheckedAgain(fresh.c->lastDataBlock, f->engine, w.t, *f, a.segment, a.block), p)
                    << "the block stays checked after its rewrite";
            }
        }
        int result = 0;
        // Built with a length, because a string made from the literal alone would end at the first
        // zero byte.
        EXPECT_EQ(fresh.read(w.t, a, result), std::string("ZZ\0\0", 4));
        EXPECT_EQ(fresh.read(w.t, b, result), std::string(4, '\0'));
        EXPECT_EQ(fresh.read(w.t, c, result), "cccccccc");
        w.rollback();
    }
    dmblockaddr kept;
    {
        work w(dm);
        ASSERT_EQ(tc.insert(w.t, "kept bytes", kept), 0);
        // Saving the class before the commit is what lets it be loaded by its catalog address once
        // the file has been closed.
        ASSERT_EQ(tc.save(w.t), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    {
        work w(dm);
        ASSERT_EQ(tc.update(w.t, kept, "KEPT BYTES"), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    dmblockaddr catalog = tc.catalog;
    // Closed and opened again, so the read below shows what the commit wrote and not what was left
    // in the open file's state.
    close(f);
    ASSERT_EQ(open("REC.DF1", f), 0);
    work w(dm);
    tc = testClass::load(f, w.t, 600, catalog);
    int result = 0;
    EXPECT_EQ(tc.read(w.t, kept, result), "KEPT BYTES") << "the rewrite was committed";
    w.rollback();
}

// A rewrite of the same size in a block that its settling would change takes the general way:
// an empty slot at the end of the table goes, as after any other change of the block.
TEST_F(Records, ARewriteOfTheSameSizeStillSettlesItsBlock)
{
    work w(dm);
    dmblockaddr a, b;
    ASSERT_EQ(tc.insert(w.t, "first record", a), 0);
    ASSERT_EQ(tc.insert(w.t, "second record", b), 0);
    ASSERT_EQ(a.block, b.block);
    unsigned char* p = block(w.t, a);
    // An empty third slot, as a file written elsewhere may hold.
    int n = BYTEgetShortBE(p + 12) & 0x7FF;
    ASSERT_EQ(n, b.index);
    // Adding 1 to the whole word raises the slot count in its low eleven bits and leaves the chain
    // class above them alone.
    BYTEputShortBE(static_cast<uint16_t>(BYTEgetShortBE(p + 12) + 1), p + 12);
    // The new entry repeats the offset of the slot before it, which gives it a size of 0.
    BYTEputShortBE(static_cast<uint16_t>(slotOffset(p, n)), p + 12 + 2 * (n + 1));
    // The block was changed directly through its pointer, so it has to be marked as changed by
    // hand.
    DMsetBlockDirty(p);
    // Both texts have 12 bytes, so by size alone this would be a rewrite in place; only the empty
    // slot at the end calls for the general way.
    ASSERT_EQ(tc.update(w.t, a, "FIRST RECORD"), 0);
    p = block(w.t, a);
    EXPECT_EQ(BYTEgetShortBE(p + 12) & 0x7FF, n) << "the empty slot at the end is dropped";
    int result = 0;
    EXPECT_EQ(tc.read(w.t, a, result), "FIRST RECORD");
    EXPECT_EQ(tc.read(w.t, b, result), "second record");
    checkChains(w.t);
    w.rollback();
}

// Random inserts, updates and deletes run against the class and against a plain map, and at the
// end both must hold the same. The seed is fixed, so a failure comes back with the same steps in
// every run.
TEST_F(Records, ManyChangesAgreeWithAModel)
{
    std::mt19937 random(1234);
    std::map<uint32_t, std::pair<dmblockaddr, std::string>> model;
    uint32_t nextId = 1;
    for (int round = 0; round < 6; ++round) {
        work w(dm);
        for (int op = 0; op < 150; ++op) {
            int what = static_cast<int>(random() % 10);
            // About one length in three reaches up to 1500 bytes and may need up to four pieces;
            // the others stay within 120, so that many records share blocks and free space is used
            // again.
            int length = static_cast<int>(random() % 3) == 0 ? static_cast<int>(random() % 1500) + 1
                                                             : static_cast<int>(random() % 120) + 1;
            // Of ten values, 0 to 4 insert, 5 to 7 update and 8 or 9 delete. An empty model always
            // inserts, as the remainder by its size below would otherwise divide by zero.
            if (what < 5 || model.empty()) {
                std::string bytes = recordBytes(std::to_string(nextId), length);
                dmblockaddr a;
                ASSERT_EQ(tc.insert(w.t, bytes, a), 0);
                model[nextId++] = {a, bytes};
            } else {
                auto it = model.begin();
                std::advance(it, static_cast<long>(random() % model.size()));
                if (what < 8) {
                    std::string bytes = recordBytes(std::to_string(it->first) + "u", length);
                    // The model keeps the address from the insert and never takes a new one, so
                    // each later read also tests that updates don't move a record.
                    ASSERT_EQ(tc.update(w.t, it->second.first, bytes), 0);
                    it->second.second = bytes;
                } else {
                    ASSERT_EQ(tc.remove(w.t, it->second.first), 0);
                    model.erase(it);
                }
            }
        }
        ASSERT_EQ(tc.save(w.t), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    work w(dm);
    std::set<std::pair<int, uint32_t>> seen;
    for (auto& [id, entry] : model) {
        int result = 0;
        std::string back = tc.read(w.t, entry.first, result);
        ASSERT_EQ(result, 0) << id;
        EXPECT_EQ(back.substr(0, entry.second.size()), entry.second) << id;
        // Block and slot are joined into one number, with the slot in the low nine bits. A block
        // has room for far fewer than 512 slots, as each takes two bytes in the table alone.
        EXPECT_TRUE(seen.insert({entry.first.segment, entry.first.block << 9 | entry.first.index}).second)
            << "two records at one address";
    }
    std::vector<dmblockaddr> found;
    ASSERT_TRUE(tc.scan(w.t, found));
    // The scan finds records the model no longer has, such as a deleted one whose slot was left
    // behind, which reading the model's addresses can't show.
    EXPECT_EQ(found.size(), model.size()) << "the chains hold every record and no other";
    int blocks = checkChains(w.t);
    // Blocks on the chains must match the class's own count, taken as the settled number plus the
    // pending one.
    EXPECT_EQ(blocks, static_cast<int>(tc.c->dataBlocks) + tc.c->dataBlocksPending);
    w.rollback();
}

// One value of 3000 bytes is written, read and cut at offsets, while a string goes through the
// same changes and serves as the expected result.
TEST_F(Records, ValuesStoredApartWorkFromAnOffset)
{
    work w(dm);
    std::string value = recordBytes("value", 3000);
    dmblockaddr v;
    ASSERT_EQ(DMvalueOp(*tc.c, DMopInsert, w.t, v, reinterpret_cast<const unsigned char*>(value.data()), 3000, nullptr,
                        0, nullptr, false, nullptr),
              0);
    EXPECT_EQ(DMvalueLength(*tc.c, w.t, v), 3000);
    // Reads from an offset, continuing where the last one got to.
    DMvalueResume resume;
    std::string got;
    for (int32_t at = 1000; at < 3000; at += 500) {
        handle h;
        bool incomplete = false;
        // The same resume object goes into each call, so a read can go on from where the last one
        // ended. The offsets are 1000, 1500, 2000 and 2500, and only the last reaches the end, so
        // it alone reports nothing left.
        ASSERT_EQ(DMvalueOp(*tc.c, DMopRead, w.t, v, nullptr, 500, &h, at, &resume, false, &incomplete), 0);
        EXPECT_EQ(incomplete, at + 500 < 3000);
        got += bytesOf(h);
    }
    EXPECT_EQ(got, value.substr(1000));
    // A write in the middle keeps the rest; one past the end grows it; with end it stops there.
    std::string patch(700, 'P');
    ASSERT_EQ(DMvalueOp(*tc.c, DMopUpdate, w.t, v, reinterpret_cast<const unsigned char*>(patch.data()), 700, nullptr,
                        1200, nullptr, false, nullptr),
              0);
    value.replace(1200, 700, patch);
    // 700 bytes from 2800 on end at 3500, past the old length of 3000: 200 bytes are replaced and
    // 500 added.
    ASSERT_EQ(DMvalueOp(*tc.c, DMopUpdate, w.t, v, reinterpret_cast<const unsigned char*>(patch.data()), 700, nullptr,
                        2800, nullptr, false, nullptr),
              0);
    value.resize(2800);
    value += patch;
    handle all;
    // A length of 0 asks for everything from the offset to the end.
    ASSERT_EQ(DMvalueOp(*tc.c, DMopRead, w.t, v, nullptr, 0, &all, 0, nullptr, false, nullptr), 0);
    EXPECT_EQ(bytesOf(all), value);
    // The flag after the resume argument makes the write the end of the value: 4 bytes at offset
    // 100 leave a length of 104, and the rest is cut off.
    ASSERT_EQ(DMvalueOp(*tc.c, DMopUpdate, w.t, v, reinterpret_cast<const unsigned char*>("END!"), 4, nullptr, 100,
                        nullptr, true, nullptr),
              0);
    EXPECT_EQ(DMvalueLength(*tc.c, w.t, v), 104);
    handle start;
    // Reading from 96 gives 8 bytes across the seam: four old ones and the four just written.
    ASSERT_EQ(DMvalueOp(*tc.c, DMopRead, w.t, v, nullptr, 0, &start, 96, nullptr, false, nullptr), 0);
    EXPECT_EQ(bytesOf(start), value.substr(96, 4) + "END!");
    // A record address is not a value, and a value is not a record.
    int result = 0;
    tc.read(w.t, v, result);
    EXPECT_EQ(result, 23);
    ASSERT_EQ(DMvalueOp(*tc.c, DMopDelete, w.t, v, nullptr, 0, nullptr, 0, nullptr, false, nullptr), 0);
    // A length of -1 says that no value is there, which keeps it apart from an empty value.
    EXPECT_EQ(DMvalueLength(*tc.c, w.t, v), -1);
    checkChains(w.t);
    w.commit();
}

TEST_F(Records, ReadOnlyFilesRefuseChangesButRead)
{
    dmblockaddr a;
    {
        work w(dm);
        ASSERT_EQ(tc.insert(w.t, "kept", a), 0);
        ASSERT_EQ(tc.save(w.t), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    dmblockaddr catalog = tc.catalog;
    close(f);
    // The last argument opens the file for reading only. The record was committed and the class
    // saved beforehand, since neither could be done now.
    ASSERT_EQ(open("REC.DF1", f, false, true), 0);
    work w(dm);
    tc = testClass::load(f, w.t, 600, catalog);
    int result = 0;
    EXPECT_EQ(tc.read(w.t, a, result), "kept");
    dmblockaddr b;
    EXPECT_EQ(tc.insert(w.t, "new", b), 1593);
    EXPECT_EQ(tc.update(w.t, a, "changed"), 1593);
    // Unlike a 23, the refusal stays with the transaction, and the rollback answers it again.
    EXPECT_EQ(w.rollback(), 1593);
}

// ---- record buffers ----

class Buffers : public Records {
protected:
    // Builds the columns used by the buffer tests: a sequence, an integer, a text of 40 and a
    // binary column. It makes a new definition at each call, so no two buffers are given the same
    // one.
    recdef* definition()
    {
        int error = 0;
        recdef* d = RECDEFinit(error);
        RECDEFsetColumnType(*d, 1, fftdesc{fftSequence, 0, 0});
        RECDEFsetColumnType(*d, 2, fftdesc{fftInteger, 0, 0});
        RECDEFsetColumnType(*d, 3, fftdesc{fftChar, 0, 40});
        RECDEFsetColumnType(*d, 4, fftdesc{fftBinary, 0, 0});
        return d;
    }
};

TEST_F(Buffers, InsertReadAndDeleteThroughARecordBuffer)
{
    int error = 0;
    dmbuffer b(*tc.c, definition(), true, false, error);
    ASSERT_EQ(error, 0);
    dmblockaddr first;
    {
        work w(dm);
        b.setLong(2, 41);
        str255 text("forty-one", STRtagInternal);
        fldvalbuf v;
        v.setChar(text, 0);
        b.assignCol(3, v, true, false, false);
        std::string large = recordBytes("large", 900);  // stored apart from its record
        v.setData(fftBinary, large.data(), 900, 0);
        b.assignCol(4, v, true, false, false);
        // A sequence number of 0 asks the class for its next one, here 1.
        ASSERT_EQ(DMinsertRecord(w.t, b, 0), 0);
        EXPECT_EQ(b.sequence, 1u);
        // Kept now, because the next insert through the same buffer replaces its address.
        first = b.address;
        b.setLong(2, 42);
        ASSERT_EQ(DMinsertRecord(w.t, b, 10), 0);
        EXPECT_EQ(b.sequence, 10u) << "the number given";
        // A number given by the caller doesn't move the class's counter: after 10 the last one is
        // still 1, though the record count goes up.
        EXPECT_EQ(tc.c->lastSequence, 1u);
        EXPECT_EQ(tc.c->recordCount, 2u);
        ASSERT_EQ(w.commit(), 0);
    }
    work w(dm);
    // A second buffer, so the values checked below come from the file and can't be left over from
    // the insert.
    dmbuffer other(*tc.c, definition(), true, false, error);
    ASSERT_EQ(DMreadRecord(w.t, other, first, false), 0);
    EXPECT_EQ(other.sequence, 1u);
    EXPECT_EQ(other.getLong(2), 41);
    str255 text;
    other.getFieldVal(3, false)->getChar(text);
    EXPECT_EQ(textOf(text), "forty-one");
    // The buffer follows the column to the value stored apart and answers all 900 bytes.
    handle* h = other.getFieldVal(4, false)->getHandle(false);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(bytesOf(*h), recordBytes("large", 900));
    ASSERT_EQ(DMdeleteRecord(w.t, other, false), 0);
    EXPECT_FALSE(other.hasCurrent());
    EXPECT_EQ(tc.c->recordCount, 1u);
    EXPECT_EQ(DMdeleteRecord(w.t, other, false), 23) << "no current record";
    ASSERT_EQ(DMreadRecord(w.t, other, dmblockaddr{}, false), 0) << "no address clears the buffer";
    EXPECT_FALSE(other.hasCurrent());
    w.commit();
}

// A read that takes its record from the block the one before it found (a run of reads of one
// walk) takes it so only while that block's slot still holds it: a slot given to another block in
// between, with no block changed, is not taken for it.
TEST_F(Buffers, ARecordIsNotTakenFromASlotThatHoldsAnotherBlockSince)
{
    int error = 0;
    dmbuffer b(*tc.c, definition(), true, false, error);
    ASSERT_EQ(error, 0);
    DMfileManager& m = *DMfileManagerGet();
    dmblockaddr first, second;
    {
        work w(dm);
        b.setLong(2, 41);
        ASSERT_EQ(DMinsertRecord(w.t, b, 0), 0);
        first = b.address;
        b.setLong(2, 42);
        ASSERT_EQ(DMinsertRecord(w.t, b, 0), 0);
        second = b.address;
        uint32_t size = 0;
        // The segment gets more blocks than the cache has slots, so reading one after another is
        // bound to reuse the slot the test waits for.
        ASSERT_EQ(DMextendSegment(*f, w.t, 1, static_cast<uint32_t>(m.slotCount) + 50, size), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    ASSERT_TRUE(first.blockOnly() == second.blockOnly()) << "two small records share a block";
    dmtrans idle(&m, dm, nullptr, nullptr);
    dmbuffer reader(*tc.c, definition(), true, false, error);
    std::vector<unsigned char> want, got;
    // Read without a remembered block, as the answer the shorter way has to match.
    ASSERT_EQ(DMreadRecordBytes(idle, reader, second, want), 0);
    // The first round takes the second record by way of the remembered block; the second round
    // does the same after the slot has gone to another block.
    for (bool moved : {false, true}) {
        DMlastBlock last;
        std::vector<unsigned char> one;
        ASSERT_EQ(DMreadRecordBytes(idle, reader, first, one, &last), 0);
        ASSERT_NE(last.p, nullptr);
        if (moved) {
            // After the eviction, other blocks are read until one lands in the same slot. The
            // record's own block is passed over, as it would bring the right bytes back. These are
            // only reads, so no change of a block can give the reuse away.
            unsigned char* p = last.p;
            DMcacheEvict(m, DMslotOf(p));
            unsigned char* q = nullptr;
            for (uint32_t o = 60; q != p && o < 60 + static_cast<uint32_t>(m.slotCount); ++o)
                if (o != first.block) {
                    ASSERT_TRUE(DMgetBlock(m, idle, *f, 1, o, q, false)) << o;
                }
            ASSERT_EQ(q, p) << "the slot was given to another block";
        }
        got.clear();
        EXPECT_EQ(DMreadRecordBytes(idle, reader, second, got, &last), 0) << moved;
        EXPECT_EQ(got, want) << moved;
    }
}

// A record or data block found sound is taken again without its checks only while its bytes are
// the ones checked: damage that reaches them in their slot, in the file while the block waits in
// the cache's second tier, or through a write that renews that copy, is found by the next read.
TEST_F(Buffers, DamageThatReachesCheckedBytesIsFoundByTheNextRead)
{
    int error = 0;
    dmbuffer b(*tc.c, definition(), true, false, error);
    ASSERT_EQ(error, 0);
    DMfileManager& m = *DMfileManagerGet();
    dmblockaddr first, second;
    {
        work w(dm);
        b.setLong(2, 41);
        ASSERT_EQ(DMinsertRecord(w.t, b, 0), 0);
        first = b.address;
        b.setLong(2, 42);
        ASSERT_EQ(DMinsertRecord(w.t, b, 0), 0);
        second = b.address;
        ASSERT_EQ(w.commit(), 0);
    }
    ASSERT_TRUE(first.blockOnly() == second.blockOnly()) << "two small records share a block";
    dmtrans idle(&m, dm, nullptr, nullptr);
    dmbuffer reader(*tc.c, definition(), true, false, error);
    const int32_t position = static_cast<int32_t>(second.block) * 512;
    // A copy of the block, which stays whole while the slot, the second tier and the file are
    // damaged, and from which each round restores the file.
    std::vector<unsigned char> sound(block(idle, second), block(idle, second) + 512);
    std::vector<unsigned char> want;
    ASSERT_EQ(DMreadRecordBytes(idle, reader, second, want), 0);
    // The byte after the piece's flag is the length of the row's header: 0xFF claims 255 bytes,
    // more than this small row has, so the record is damaged. A trailer of 0 makes the block no
    // data block at all, so the record isn't found.
    const struct {
        const char* what;
        int at;  // the byte changed
        unsigned char to;
        int error;
    } damages[] = {
        {"the record's header runs past it", slotOffset(sound.data(), second.index) + 1, 0xFF, DMerrDamaged},
        {"the block's trailer", 510, 0x00, DMerrNotFound},
    };
    // Each way puts the damaged bytes in one place only. They are functions without a result
    // because they use ASSERT, and a failed ASSERT there leaves just the function, not the test.
    const struct {
        const char* what;
        std::function<void(const std::vector<unsigned char>&)> reach;
    } ways[] = {
        {"in its slot", [&](const std::vector<unsigned char>& bytes) {
             unsigned char* p = block(idle, second);
             std::memcpy(p, bytes.data(), 512);
             DMsetBlockDirty(p);
             // The mark is taken off again, so the damage stays in the slot and isn't due to be
             // written to the file.
             DMclearBlockDirty(p);
         }},
        {"in the file under the second tier's copy", [&](const std::vector<unsigned char>& bytes) {
             DMcacheEvict(m, DMslotOf(block(idle, second)));
             ASSERT_EQ(DMioWrite(f->segments[1], bytes.data(), position, 512, 1), 0);
         }},
        {"through a write that renews that copy", [&](const std::vector<unsigned char>& bytes) {
             DMcacheEvict(m, DMslotOf(block(idle, second)));
             DMcacheTierStore(*f, 1, position, bytes.data(), 512);
         }},
        {"through a write that renews the copy its slot was taken from", [&](const std::vector<unsigned char>& bytes) {
             unsigned char* p = block(idle, second);
             // The copy is renewed while the slot still holds the sound bytes. The eviction after
             // it must not put those back over the newer copy, or the next read would miss the
             // damage.
             DMcacheTierStore(*f, 1, position, bytes.data(), 512);
             DMcacheEvict(m, DMslotOf(p));
         }},
    };
    for (const auto& way : ways)
        for (const auto& d : damages) {
            SCOPED_TRACE(std::string(d.what) + ", " + way.what);
            // Checked, taken again, and taken back from the second tier: sound each time.
            for (bool evict : {false, false, true}) {
                if (evict)
                    DMcacheEvict(m, DMslotOf(block(idle, second)));
                std::vector<unsigned char> got;
                ASSERT_EQ(DMreadRecordBytes(idle, reader, second, got), 0);
                ASSERT_EQ(got, want);
            }
            std::vector<unsigned char> damaged = sound;
            damaged[size_t(d.at)] = d.to;
            way.reach(damaged);
            std::vector<unsigned char> got;
            EXPECT_EQ(DMreadRecordBytes(idle, reader, second, got), d.error);
            // A failed read hands out no bytes, and the buffer read below leaves no current
            // record, so a caller can't go on with part of a damaged one.
            EXPECT_TRUE(got.empty());
            EXPECT_EQ(DMreadRecord(idle, reader, second, false), d.error);
            EXPECT_FALSE(reader.hasCurrent());
            // The file's bytes again, read from the file.
            DMcacheEvict(m, DMslotOf(block(idle, second)));
            // Each of the eight rounds has to start from sound bytes, and the read that follows
            // makes sure of that before the next damage.
            ASSERT_EQ(DMioWrite(f->segments[1], sound.data(), position, 512, 1), 0);
            ASSERT_EQ(DMreadRecordBytes(idle, reader, second, got), 0);
            EXPECT_EQ(got, want);
        }
}

}  // namespace

namespace {

// Answers a copy, so that it can be compared after the buffer has taken another record.
std::vector<unsigned char> storedOf(const dmbuffer& b)
{
    return std::vector<unsigned char>(b.storedRow.data(), b.storedRow.data() + b.storedRow.size());
}

// A record taken into a buffer as bytes: the sequence number from its header, its columns from
// its entries, whatever follows the end tag cut off; a row whose header leaves no room for its
// columns (or has no bytes) stands as the empty row.
TEST_F(Buffers, RecordBytesTakenIntoABuffer)
{
    int error = 0;
    dmbuffer source(*tc.c, definition(), true, false, error);
    ASSERT_EQ(error, 0);
    // Column -1 sets the sequence number. Its four bytes all differ, so a wrong byte order would
    // show when it is read back.
    source.setHidden(-1, 0x01020304);
    source.setLong(2, 77);
    source.packRow(false, true);
    std::vector<unsigned char> row(source.rowBytes(), source.rowBytes() + source.packedLength());
    ASSERT_GE(row.size(), 7u);
    // The first byte of a row is the length of its header, here the four bytes of the sequence
    // number; the columns follow and the end tag closes the row.
    ASSERT_EQ(row[0], 4);
    ASSERT_EQ(row.back(), PRend);

    dmbuffer b(*tc.c, definition(), true, false, error);
    ASSERT_EQ(error, 0);
    const dmblockaddr at{1, 5, 2};
    std::vector<unsigned char> trailing = row;
    trailing.insert(trailing.end(), {0x11, 0x22, 0x33});
    // With 0 the buffer finds the end tag by itself; otherwise the caller gives the end. Both must
    // cut off the three bytes added behind the row.
    for (int32_t end : {0, int32_t(row.size())}) {
        b.takeRecord(at, trailing.data(), int32_t(trailing.size()), end);
        EXPECT_TRUE(b.isLoaded());
        EXPECT_TRUE(b.address == at);
        EXPECT_EQ(b.sequence, 0x01020304u);
        EXPECT_EQ(b.getLong(2), 77);
        EXPECT_EQ(b.packedLength(), int32_t(row.size())) << "cut at its end tag";
        EXPECT_EQ(storedOf(b), row);
    }
    // The row borrows the stored bytes: a change packed into it leaves them as read.
    b.setLong(2, 99);
    b.packRow(false, true);
    EXPECT_EQ(b.getLong(2), 99);
    EXPECT_EQ(storedOf(b), row) << "the bytes as read";
    EXPECT_NE(std::vector<unsigned char>(b.rowBytes(), b.rowBytes() + b.packedLength()), row);
    // A record taken from the buffer's own bytes, and a longer one after a short one.
    b.takeRecord(at, row.data(), int32_t(row.size()), 0);
    // Source and target are the same memory here, so the bytes must not be cleared or overwritten
    // before they have been taken.
    b.takeRecord(at, b.rowBytes(), b.packedLength(), 0);
    EXPECT_EQ(b.getLong(2), 77);
    EXPECT_EQ(storedOf(b), row);
    {
        const std::string bytes(200, 'x');
        fldvalbuf v;
        v.setData(fftBinary, bytes.data(), int32_t(bytes.size()), 0);
        source.assignCol(4, v, true, false, false);
        source.packRow(false, true);
    }
    std::vector<unsigned char> longer(source.rowBytes(), source.rowBytes() + source.packedLength());
    // At least 100 bytes more than the row before, so the storage that held the short row has to
    // grow.
    ASSERT_GT(longer.size(), row.size() + 100);
    b.takeRecord(at, longer.data(), int32_t(longer.size()), 0);
    EXPECT_EQ(storedOf(b), longer);
    EXPECT_EQ(std::vector<unsigned char>(b.rowBytes(), b.rowBytes() + b.packedLength()), longer);
    EXPECT_EQ(b.getLong(2), 77);
    // The smallest row: a header of length 0 and the end tag. With no header bytes there is no
    // sequence number, and it reads as 0.
    std::vector<unsigned char> noSequence = {0x00, PRend};
    b.takeRecord(at, noSequence.data(), 2, 0);
    EXPECT_EQ(b.sequence, 0u);
    struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } damaged[] = {
        {"a header beyond the row", {200, 1, 2, 3, 4, PRend}},
        {"a header filling the row", {4, 1, 2, 3, 4}},
        {"a single byte", {4}},
    };
    for (const auto& d : damaged) {
        // A good row goes in first, so a sequence number or a 77 left over from it would show up
        // in the checks below.
        b.takeRecord(at, row.data(), int32_t(row.size()), 0);
        b.takeRecord(at, d.bytes.data(), int32_t(d.bytes.size()), 0);
        EXPECT_TRUE(b.isLoaded()) << d.name;
        EXPECT_EQ(b.sequence, 0u) << d.name;
        EXPECT_EQ(b.getLong(2), 0) << d.name;
        // The row is replaced by the two bytes of the empty row, and not kept with its damaged
        // header, so later reads of columns find a proper end tag.
        ASSERT_EQ(b.packedLength(), 2) << d.name;
        EXPECT_EQ(b.rowBytes()[0], 0) << d.name;
        EXPECT_EQ(b.rowBytes()[1], PRend) << d.name;
    }
}

}  // namespace
