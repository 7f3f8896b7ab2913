// The check and repair of data files: a sound file checks clean; damage of each kind is found
// and logged with its code; the structure repair rebuilds the free space and the record chains;
// a repair keeps every record it can read and reports what it cannot place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "core/byteorder.h"
#include "core/services.h"
#include "core/ticks.h"
#include "datafile/blockcache.h"
#include "datafile/check.h"
#include "datafile/checkwork.h"
#include "datafile/classlayer.h"
#include "datafile/errnums.h"
#include "datafile/io.h"
#include "datafile/slotmaint.h"
#include "datafile/tests/classfixture.h"

namespace {

// A damaged file the fuzzer found, from its corpus or, while its target still fails, pending.
std::string fuzzInput(const std::string& name)
{
    const std::string kept = std::string(ZV_DATACHECK_INPUTS) + "/" + name;
    return std::filesystem::exists(kept) ? kept : std::string(ZV_DATACHECK_PENDING) + "/" + name;
}

class Check : public ClassTest {
protected:
    void fill(int n, const std::string& name = "")
    {
        work w(dm);
        for (int i = 1; i <= n; ++i)
            ASSERT_EQ(insert(w.t, i, name.empty() ? "person " + std::to_string(i) : name), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    int32_t slot() const { return people->number; }
    std::vector<int> codes()
    {
        std::vector<int> out;
        for (const DMproblem& p : DMproblemsOf(*f))
            out.push_back(p.code);
        return out;
    }
    int count(int code)
    {
        std::vector<int> c = codes();
        return static_cast<int>(std::count(c.begin(), c.end(), code));
    }
    // Changes a block in a transaction of its own.
    template <class Change>
    void patchBlock(const dmblockaddr& a, Change change)
    {
        work w(dm);
        ASSERT_TRUE(DMreadHeader(*f, w.t, false, true));
        unsigned char* p = nullptr;
        ASSERT_TRUE(DMgetBlock(f->engine, w.t, *f, a.segment, a.block, p, false));
        change(p);
        DMsetBlockDirty(p);
        ASSERT_EQ(w.commit(), 0);
    }
    // The block of the record with an ID.
    dmblockaddr recordOf(int32_t id)
    {
        work w(dm);
        b->setLong(1, id);
        EXPECT_LE(DMindexSearch(DMsearchAtLeast, w.t, *b, entryOf(1), nullptr, 0, false), 21);
        return b->address;
    }
    // Record b is given record a's sequence number in place; false when they lie in other blocks.
    bool shareSequenceNumber(int32_t a, int32_t b)
    {
        const dmblockaddr first = recordOf(a), second = recordOf(b);
        if (!(first.blockOnly() == second.blockOnly()))
            return false;
        patchBlock(first.blockOnly(), [&](unsigned char* p) {
            auto record = [&](int slot) { return p + BYTEgetShortBE(p + 12 + 2 * slot); };
            std::memcpy(record(second.index) + 2, record(first.index) + 2, 4);
        });
        return true;
    }
    std::vector<int32_t> ids()
    {
        work w(dm);
        std::vector<int32_t> out = walk(w.t, 1);
        std::sort(out.begin(), out.end());
        return out;
    }
    // The header fields as the file has them.
    void readHeader()
    {
        work w(dm);
        ASSERT_TRUE(DMreadHeader(*f, w.t, true, true));
        w.rollback();
    }
    // A fuzz input checked and repaired: the repair succeeds and logs a row of the table `table`
    // dropped (at `row`, when given), and the file is closed again.
    void repairDroppingRow(const std::string& input, dmdatafile*& g, int32_t table, const dmblockaddr* row)
    {
        writeFile(path("INPUT.DF1"), readFile(fuzzInput(input)));
        ASSERT_EQ(open("INPUT.DF1", g), 0);
        DMcheckAll(*g, {}, true, true, true, false);
        EXPECT_EQ(DMrepairProblems(*g), 0);
        bool dropped = false;
        for (const DMproblem& p : DMproblemsOf(*g))
            dropped = dropped || (p.code == DMproblemShortRecord && p.slot == table && p.repaired &&
                                  (!row || p.block == *row));
        EXPECT_TRUE(dropped);
        close(g);
    }
    // A block handed out in a transaction of its own, with its kind bytes.
    dmblockaddr allocate(int kind, int second)
    {
        work w(dm);
        dmblockaddr a;
        unsigned char* p = nullptr;
        EXPECT_TRUE(DMallocBlock(*f, w.t, a, p));
        p[510] = static_cast<unsigned char>(kind);
        p[511] = static_cast<unsigned char>(second);
        DMsetBlockDirty(p);
        EXPECT_EQ(w.commit(), 0);
        return a;
    }
};

TEST_F(Check, ASoundFileChecksClean)
{
    fill(3000);  // more blocks than the cache has slots
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 0);
    EXPECT_EQ(codes(), (std::vector<int>{DMproblemStart, DMproblemEnd}));
    EXPECT_EQ(DMcheckFileHeader(*f), 0);
    EXPECT_TRUE(DMhasNoSeriousProblems(*f));
    EXPECT_EQ(DMcheckAll(*f, {9999}, false, true, false, false), DMerrNoSlot);
    // A repair of a sound file changes nothing that a check would see.
    readHeader();
    EXPECT_GT(f->seg[1].highWater, 200u);
    uint32_t freeBlocks = 0;
    ASSERT_EQ(DMcheckAll(*f, {slot()}, true, true, true, true), 0);
    ASSERT_EQ(DMrebuildStructure(*f, freeBlocks), 0);
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 0);
    EXPECT_EQ(ids().size(), 3000u);
}

TEST_F(Check, AUniqueIndexWith25DuplicatesLogs20Problems)
{
    fill(26, "same");
    {
        work w(dm);
        dmindex* ix = indexOn(2);
        ix->unique = 1;
        DMindexSetChanged(*ix, w.t, false);
        ASSERT_TRUE(DMwriteClass(*people, w.t));
        ASSERT_EQ(w.commit(), 0);
    }
    EXPECT_EQ(DMcheckAll(*f, {slot()}, false, false, true, false), 1);
    EXPECT_EQ(count(DMproblemDuplicate), 20);
    EXPECT_EQ(count(DMproblemIndexEntry), 0) << "the slot's check stopped";
    EXPECT_FALSE(DMhasNoSeriousProblems(*f));
    // Rebuilding keeps every record: none is thrown away to make the keys unique.
    EXPECT_EQ(DMrepairProblems(*f), 0);
    EXPECT_EQ(ids().size(), 26u);
}

// Both indexes of the class are broken (a byte after the entries of each root): the check walks
// each of them, not only the first, so that the repair rebuilds both and a file it answered
// success for is whole.
TEST_F(Check, EveryBrokenIndexOfAClassIsLoggedAndRebuilt)
{
    fill(3);
    const dmblockaddr roots[] = {indexOn(1)->root, indexOn(2)->root};
    for (const dmblockaddr& root : roots)
        patchBlock(root, [](unsigned char* p) { p[509] = 1; });
    closePeople();
    openPeople();
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 1);
    std::vector<int32_t> broken;
    for (const DMproblem& p : DMproblemsOf(*f))
        if (p.code == DMproblemIndexEntry)
            broken.push_back(p.index);
    EXPECT_EQ(broken, (std::vector<int32_t>{indexOn(1)->number, indexOn(2)->number}));
    EXPECT_EQ(DMrepairProblems(*f), 0);
    closePeople();
    openPeople();
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 0);
    work w(dm);
    EXPECT_EQ(walk(w.t, 1), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(walk(w.t, 2), (std::vector<int32_t>{1, 2, 3}));
}

// Each index loses the entry of one record through the index's own delete: every entry left
// still leads to a live record, so only a count against the records finds it. A repair run
// before makes no difference; the repair after the check builds both indexes whole again.
TEST_F(Check, AnIndexThatLostEntriesIsLoggedAndRebuilt)
{
    fill(12);
    ASSERT_EQ(DMcheckAll(*f, {slot()}, true, true, true, true), 0);
    const std::pair<int, int32_t> cuts[] = {{1, 4}, {2, 9}};  // (indexed column, ID)
    dmblockaddr cutRecords[2];
    {
        work w(dm);
        for (int k = 0; k < 2; ++k) {
            const auto& [column, id] = cuts[k];
            b->setLong(1, id);
            ASSERT_EQ(DMindexSearch(DMsearchAtLeast, w.t, *b, entryOf(1), nullptr, 0, false), 21);
            cutRecords[k] = b->address;
            unsigned char key[DMindexMaxKey + 1] = {};
            dmindex* ix = indexOn(column);
            ix->key.makeKey(b, key);
            ASSERT_EQ(DMindexDelete(*ix, w.t, key, b->address), 0);
        }
        ASSERT_EQ(w.commit(), 0);
    }
    closePeople();
    openPeople();
    {
        work w(dm);
        EXPECT_EQ(walk(w.t, 1).size(), 11u);
        EXPECT_EQ(walk(w.t, 2).size(), 11u);
    }
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 1);
    std::vector<std::pair<int32_t, dmblockaddr>> logged;
    for (const DMproblem& p : DMproblemsOf(*f))
        if (p.code == DMproblemIndexEntry) {
            EXPECT_EQ(p.detail1, 11) << "the index's entries";
            EXPECT_EQ(p.detail2, 12) << "the class's records";
            logged.push_back({p.index, p.block});
        }
    ASSERT_EQ(logged.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(logged[k].first, indexOn(cuts[k].first)->number);
        EXPECT_EQ(logged[k].second, cutRecords[k]) << "the record without an entry";
    }
    EXPECT_FALSE(DMhasNoSeriousProblems(*f));
    EXPECT_EQ(DMrepairProblems(*f), 0);
    closePeople();
    openPeople();
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 0);
    work w(dm);
    std::vector<int32_t> all(12);
    for (int32_t i = 0; i < 12; ++i)
        all[i] = i + 1;
    EXPECT_EQ(walk(w.t, 1), all);
    std::vector<int32_t> byName = walk(w.t, 2);
    std::sort(byName.begin(), byName.end());
    EXPECT_EQ(byName, all);
}

// Twenty-five records flagged dropped in their blocks leave 25 entries of each index leading
// nowhere: the check logs 20 of the first index and stops, so the second is never walked. The
// repair then builds every index of the class, not only those the log names.
TEST_F(Check, AnIndexCheckThatStoppedAtItsLimitRebuildsEveryIndex)
{
    fill(30);
    for (int32_t id = 1; id <= 25; ++id) {
        const dmblockaddr at = recordOf(id);
        patchBlock(at.blockOnly(), [&](unsigned char* p) { p[BYTEgetShortBE(p + 12 + 2 * at.index)] = DMdroppedFlag; });
    }
    closePeople();
    openPeople();
    EXPECT_EQ(DMcheckAll(*f, {slot()}, false, false, true, false), 1);
    EXPECT_EQ(count(DMproblemIndexEntry), 20);
    EXPECT_EQ(DMrepairProblems(*f), 0);
    closePeople();
    openPeople();
    EXPECT_EQ(DMcheckAll(*f, {slot()}, false, false, true, false), 0);
    work w(dm);
    EXPECT_EQ(walk(w.t, 1), (std::vector<int32_t>{26, 27, 28, 29, 30}));
    EXPECT_EQ(walk(w.t, 2), (std::vector<int32_t>{26, 27, 28, 29, 30}));
}

// A record whose pieces hold together but whose bytes make no row (its header runs past its end)
// fails every read: the check reports it, and the repair flags it dropped and builds the class's
// indexes again, which named it.
TEST_F(Check, ARecordWhoseBytesMakeNoRowIsDroppedAndLeavesTheIndexes)
{
    fill(3);
    const dmblockaddr at = recordOf(2);
    patchBlock(at.blockOnly(), [&](unsigned char* p) { p[BYTEgetShortBE(p + 12 + 2 * at.index) + 1] = 0xFF; });
    closePeople();
    openPeople();
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 1);
    EXPECT_EQ(count(DMproblemShortRecord), 1);
    EXPECT_EQ(DMrepairProblems(*f), 0);
    closePeople();
    openPeople();
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 0);
    EXPECT_EQ(count(DMproblemShortRecord), 0);
    EXPECT_EQ(ids(), (std::vector<int32_t>{1, 3}));
    work w(dm);
    EXPECT_EQ(walk(w.t, 2), (std::vector<int32_t>{1, 3}));
}

TEST_F(Check, ThreeFreeTailBlocksLowerTheUsedEnd)
{
    fill(10);
    readHeader();
    uint32_t usedEnd = f->seg[1].highWater, freeBefore = f->freeCount;
    dmblockaddr a[3];
    for (auto& x : a)
        x = allocate(0xFA, 0xFA);
    for (const auto& x : a)
        patchBlock(x, [](unsigned char* p) { std::memset(p, 0, DMblockSize); });
    readHeader();
    ASSERT_EQ(f->seg[1].highWater, usedEnd + 3);
    uint32_t freeBlocks = 0;
    ASSERT_EQ(DMrebuildStructure(*f, freeBlocks), 0);
    readHeader();
    EXPECT_EQ(f->seg[1].highWater, usedEnd);
    EXPECT_EQ(freeBlocks, freeBefore);
    EXPECT_EQ(f->freeCount, freeBefore) << "counted as free";
    EXPECT_FALSE(f->seg[1].freeHead.isSet()) << "on no chain";
    EXPECT_EQ(ids().size(), 10u);
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 0);
}

TEST_F(Check, ARepairThatCannotFinishLeavesTheFileAsItWas)
{
    fill(20);
    readHeader();
    uint32_t usedEnd = f->seg[1].highWater;
    for (int i = 0; i < 3; ++i)
        patchBlock(allocate(0xFA, 0xFA), [](unsigned char* p) { std::memset(p, 0, DMblockSize); });
    std::string before = readFile(path("PEOPLE.DF1"));
    DMsetIoHook([](const DMioEvent& e) { return e.op == DMioOp::write ? 1208 : 0; });
    uint32_t freeBlocks = 0;
    EXPECT_NE(DMrebuildStructure(*f, freeBlocks), 0);
    DMsetIoHook({});
    EXPECT_EQ(readFile(path("PEOPLE.DF1")), before);
    closePeople();
    openPeople();
    EXPECT_EQ(ids().size(), 20u);
    ASSERT_EQ(DMrebuildStructure(*f, freeBlocks), 0);
    readHeader();
    EXPECT_EQ(f->seg[1].highWater, usedEnd);
}

TEST_F(Check, TheUserCanBreakOffACheckButNotARepair)
{
    fill(30);
    const SVCservices before = SVCserviceTable();
    SVCservices breaking = before;
    breaking.shell.modalPump = [](bool, bool) { return true; };
    SVCsetServices(breaking);
    SYSsetBreakSeen(true);
    int checked = DMcheckAll(*f, {slot()}, true, true, true, false);
    std::vector<int> logged = codes();
    SYSsetBreakSeen(true);
    int repaired = DMcheckAll(*f, {slot()}, true, false, false, true);
    SVCsetServices(before);
    SYSsetBreakSeen(false);
    EXPECT_EQ(checked, DMerrInterrupted);
    EXPECT_EQ(logged, (std::vector<int>{DMproblemStart, DMproblemInterrupted, DMproblemEnd}));
    EXPECT_EQ(repaired, 0);
    EXPECT_EQ(ids().size(), 30u);
}

TEST_F(Check, ADamagedSortOrderBlockIsReportedNeverFreed)
{
    fill(4);
    readHeader();
    dmblockaddr order = f->sortOrder;
    ASSERT_TRUE(order.isSet());
    for (unsigned char second : {0x00, 0x17}) {
        patchBlock(order, [&](unsigned char* p) {
            p[510] = second == 0 ? 0 : 0xFC;
            p[511] = second;
        });
        uint32_t freeBlocks = 0;
        readHeader();
        uint32_t freeBefore = f->freeCount;
        ASSERT_EQ(DMrebuildStructure(*f, freeBlocks), 0);
        std::vector<DMproblem> log = DMproblemsOf(*f);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].code, DMproblemBlockKind);
        EXPECT_FALSE(log[0].repaired);
        EXPECT_TRUE(log[0].block == order);
        EXPECT_EQ(freeBlocks, freeBefore) << "not taken for a free block";
        patchBlock(order, [&](unsigned char* p) { EXPECT_EQ(p[511], second) << "left as it was"; });
        DMforgetProblems(*f);
    }
}

TEST_F(Check, AWrongFreeCountAndBlockCountAreCorrectedWithoutRepair)
{
    fill(30);
    readHeader();
    uint32_t freeCount = f->freeCount, blocks = people->dataBlocks;
    {
        work w(dm);
        ASSERT_TRUE(DMreadHeader(*f, w.t, false, true));
        f->freeCount += 5;
        f->headerChanged = true;
        DMtouchHeader(*f, w.t);
        people->dataBlocks += 2;
        people->descriptorChanged = 1;
        ASSERT_TRUE(DMwriteClass(*people, w.t));
        ASSERT_EQ(w.commit(), 0);
    }
    bool problems = true;
    ASSERT_EQ(DMcheckStructure(*f, true, false, problems), 0);
    EXPECT_FALSE(problems);
    EXPECT_EQ(codes(), (std::vector<int>{DMproblemFreeCount, DMproblemSlotCounts}));
    readHeader();
    EXPECT_EQ(f->freeCount, freeCount);
    EXPECT_EQ(people->dataBlocks, blocks);
}

TEST_F(Check, AnEmptyRecordBlockIsPassedByACheckAndFreedByARepair)
{
    fill(5);
    dmblockaddr empty = allocate(0x81, 0x81);
    {
        // Owned by the class and at the head of chain 15, as an emptied block left behind would be.
        work w(dm);
        ASSERT_TRUE(DMprepareClass(*people, w.t, true));
        unsigned char* p = nullptr;
        ASSERT_TRUE(DMgetBlock(f->engine, w.t, *f, empty.segment, empty.block, p, false));
        BYTEputLongBE(static_cast<uint32_t>(slot()), p);
        BYTEputShortBE(15 << 11, p + 12);
        DMencodeAddress(f->mode1, people->chains[15], p + 4);
        DMsetBlockDirty(p);
        ASSERT_FALSE(people->chains[15].isSet());
        people->chains[15] = empty;
        people->dataBlocks++;
        people->descriptorChanged = 1;
        ASSERT_TRUE(DMwriteClass(*people, w.t));
        ASSERT_EQ(w.commit(), 0);
    }
    bool problems = true;
    ASSERT_EQ(DMcheckStructure(*f, true, false, problems), 0);
    EXPECT_FALSE(problems);
    readHeader();
    uint32_t freeCount = f->freeCount;
    uint32_t freeBlocks = 0;
    ASSERT_EQ(DMrebuildStructure(*f, freeBlocks), 0);
    EXPECT_EQ(freeBlocks, freeCount + 1);
    EXPECT_FALSE(people->chains[15].isSet());
    EXPECT_EQ(ids(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 0);
}

TEST_F(Check, ABlockOfNoFileClassKeepsItsRecordsAndIsReported)
{
    fill(3);
    dmblockaddr home = recordOf(2);
    dmblockaddr odd = allocate(0x81, 0x81);
    unsigned char copy[DMblockSize];
    patchBlock(home, [&](unsigned char* p) { std::memcpy(copy, p, DMblockSize); });
    patchBlock(odd, [&](unsigned char* p) {
        std::memcpy(p, copy, DMblockSize);
        BYTEputLongBE(4242, p);
        std::memset(p + 4, 0, 8);
    });
    EXPECT_EQ(DMcheckAll(*f, {}, true, false, false, true), 0);
    std::vector<DMproblem> log = DMproblemsOf(*f);
    auto stray = std::find_if(log.begin(), log.end(), [](const DMproblem& p) { return p.code == DMproblemBlockKind; });
    ASSERT_NE(stray, log.end());
    EXPECT_FALSE(stray->repaired);
    EXPECT_EQ(stray->slot, 4242);
    EXPECT_TRUE(stray->block == odd);
    patchBlock(odd, [&](unsigned char* p) {
        EXPECT_EQ(p[510], 0x81) << "left where it is";
        EXPECT_EQ(std::memcmp(p + 12, copy + 12, DMblockSize - 12), 0);
    });
    EXPECT_FALSE(DMhasNoSeriousProblems(*f));
    EXPECT_EQ(ids(), (std::vector<int32_t>{1, 2, 3}));
}

// A stale copy of a block of the file's class table (a block written over with another's bytes):
// the repair does not take it into the table, whose rows it would hold twice so that the file no
// longer opened; it is reported and left where it is. A check tells it as the repair does, so
// that the table's chains, which the repair leaves without it, are not found short again.
TEST_F(Check, AStaleCopyOfAnInternalTableBlockIsNotTakenIn)
{
    fill(3);
    const dmblockaddr home = f->indexRow.blockOnly();
    const int32_t table = f->classTable->number;
    dmblockaddr odd = allocate(0x81, 0x81);
    unsigned char copy[DMblockSize];
    patchBlock(home, [&](unsigned char* p) { std::memcpy(copy, p, DMblockSize); });
    patchBlock(odd, [&](unsigned char* p) { std::memcpy(p, copy, DMblockSize); });
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 1);
    EXPECT_EQ(count(DMproblemBlockKind), 1);
    EXPECT_EQ(count(DMproblemSlotChains), 0);
    EXPECT_EQ(DMrepairProblems(*f), 0);
    std::vector<DMproblem> log = DMproblemsOf(*f);
    auto stray = std::find_if(log.begin(), log.end(), [](const DMproblem& p) { return p.code == DMproblemBlockKind; });
    ASSERT_NE(stray, log.end());
    EXPECT_FALSE(stray->repaired);
    EXPECT_EQ(stray->slot, table);
    EXPECT_TRUE(stray->block == odd);
    patchBlock(odd, [&](unsigned char* p) { EXPECT_EQ(std::memcmp(p + 12, copy + 12, DMblockSize - 12), 0); });
    closePeople();
    openPeople();
    EXPECT_EQ(ids(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 1);
    EXPECT_EQ(codes(), (std::vector<int>{DMproblemStart, DMproblemBlockKind, DMproblemEnd}));
}

TEST_F(Check, ADamagedSlotTableKeepsTheSlotsBeforeTheDamage)
{
    fill(6);
    dmblockaddr block = recordOf(1).blockOnly();
    int slots = 0;
    patchBlock(block, [&](unsigned char* p) {
        slots = BYTEgetShortBE(p + 12) & 0x7FF;
        BYTEputShortBE(600, p + 12 + 2 * 4);  // slot 4 lies above slot 3
    });
    ASSERT_GE(slots, 6);
    EXPECT_EQ(DMcheckAll(*f, {slot()}, false, true, false, false), 1);
    ASSERT_EQ(count(DMproblemSlotTable), 1);
    EXPECT_EQ(DMproblemsOf(*f)[1].detail1, slots - 3);
    EXPECT_EQ(DMrepairProblems(*f), 0);
    EXPECT_TRUE(DMhasNoSeriousProblems(*f));
    patchBlock(block, [](unsigned char* p) { EXPECT_EQ(BYTEgetShortBE(p + 12) & 0x7FF, 3); });
    // The three records before the damage are still there for the index to find.
    EXPECT_EQ(DMsetSlotIndexes(*f, slot(), false, true), 0);
    closePeople();
    openPeople();
    EXPECT_EQ(ids(), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(Check, ALowSequenceNumberIsFoundAndRaisedByTheRepair)
{
    fill(8);
    {
        work w(dm);
        ASSERT_TRUE(DMprepareClass(*people, w.t, true));
        people->lastSequence = 3;
        people->descriptorChanged = 1;
        ASSERT_TRUE(DMwriteClass(*people, w.t));
        ASSERT_EQ(w.commit(), 0);
    }
    bool problems = false, low = false;
    EXPECT_EQ(DMcheckSlotRecords(*f, slot(), true, false, problems, low), 0);
    EXPECT_TRUE(low);
    EXPECT_EQ(codes(), (std::vector<int>{DMproblemSequence}));
    EXPECT_EQ(DMrepairProblems(*f), 0);
    EXPECT_TRUE(DMhasNoSeriousProblems(*f));
    EXPECT_EQ(people->lastSequence, 8u);
    work w(dm);
    EXPECT_EQ(insert(w.t, 9, "nine"), 0);
    EXPECT_EQ(people->lastSequence, 9u);
}

TEST_F(Check, TheHeaderCheckReadsTheDamageFlags)
{
    fill(2);
    {
        work w(dm);
        ASSERT_TRUE(DMprepareClass(*people, w.t, true));
        dmindex* ix = indexOn(2);
        ix->disabled = 1;
        DMindexSetChanged(*ix, w.t, false);
        people->dataDamaged = 1;
        people->descriptorChanged = 1;
        ASSERT_TRUE(DMwriteClass(*people, w.t));
        ASSERT_EQ(w.commit(), 0);
    }
    EXPECT_EQ(DMcheckFileHeader(*f), 1);
    EXPECT_EQ(codes(), (std::vector<int>{DMproblemStart, DMproblemSlotChains, DMproblemIndexFlagged, DMproblemEnd}));
    EXPECT_EQ(DMrebuildFlaggedIndexes(*f, slot()), 0);
    closePeople();
    openPeople();
    EXPECT_EQ(indexOn(2)->disabled, 0);
    work w(dm);
    EXPECT_EQ(walk(w.t, 2).size(), 2u);
}

TEST_F(Check, ABrokenPieceChainDropsOnlyThatRecord)
{
    // A record of three pieces whose second piece is overwritten: the record is flagged dropped,
    // its bytes stay, the others are untouched.
    {
        work w(dm);
        ASSERT_EQ(insert(w.t, 1, "one"), 0);
        fldvalbuf v;
        b->setLong(1, 2);
        v.setChar(str255("two", STRtagInternal), 0);
        b->assignCol(2, v, true, false, false);
        ASSERT_EQ(DMinsertRecord(w.t, *b, 0), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    dmblockaddr first = recordOf(1);
    dmblockaddr next;
    patchBlock(first.blockOnly(), [&](unsigned char* p) {
        int off = BYTEgetShortBE(p + 12 + 2 * first.index);
        p[off] &= 0x7F;  // no longer the last piece: its next address is the data that follows
    });
    EXPECT_EQ(DMcheckAll(*f, {slot()}, false, true, false, false), 1);
    ASSERT_EQ(count(DMproblemPieces) + count(DMproblemShortRecord), 1);
    EXPECT_EQ(DMrepairProblems(*f), 0);
    patchBlock(first.blockOnly(), [&](unsigned char* p) {
        int off = BYTEgetShortBE(p + 12 + 2 * first.index);
        EXPECT_EQ(p[off], 0x42);
    });
    bool problems = true, low = false;
    EXPECT_EQ(DMcheckSlotRecords(*f, slot(), true, false, problems, low), 0);
    EXPECT_FALSE(problems);
    EXPECT_EQ(people->recordCount, 1u);
    (void)next;
}

}  // namespace

// Two records of a damaged file that share a sequence number give equal keys in the sequence
// index. The rebuild of a repair leaves the second out of that index rather than put the tree out
// of order (every later walk of it failed, and a file whose internal tables were hit no longer
// opened); the records themselves stay.
TEST_F(Check, RecordsSharingASequenceNumberLeaveTheRebuiltTreesWhole)
{
    fill(6);
    ASSERT_TRUE(shareSequenceNumber(2, 5));
    ASSERT_EQ(DMcheckAll(*f, {slot()}, false, false, true, true), 0);
    {
        work w(dm);
        for (dmindex* ix = people->indexes; ix; ix = ix->next) {
            treeShape tree;
            EXPECT_TRUE(readTree(*ix, w.t, tree)) << ix->number << ": " << tree.fault;
        }
    }
    // The index of sequence numbers holds only one of the two: that is the records' fault, not
    // the index's, and the records check finds it.
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, false, true, false), 0);
    EXPECT_EQ(DMcheckAll(*f, {slot()}, false, true, false, false), 1) << "the records still share a number";
    closePeople();
    openPeople();
    EXPECT_EQ(ids(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
}

// A check of the records finds the shared sequence number, and the repair gives the second record
// a new one: every index then holds every record again, and the file's counter is above them all.
TEST_F(Check, ASharedSequenceNumberIsFoundByTheRecordsCheckAndRenumberedByTheRepair)
{
    fill(6);
    ASSERT_TRUE(shareSequenceNumber(2, 5));
    ASSERT_EQ(DMcheckAll(*f, {slot()}, false, true, false, false), 1);
    EXPECT_EQ(count(DMproblemSequence), 1);
    ASSERT_EQ(DMrepairProblems(*f), 0);
    EXPECT_EQ(count(DMproblemRenumbered), 1);
    {
        work w(dm);
        for (dmindex* ix = people->indexes; ix; ix = ix->next) {
            treeShape tree;
            EXPECT_TRUE(readTree(*ix, w.t, tree)) << ix->number << ": " << tree.fault;
            EXPECT_EQ(tree.records.size(), 6u) << "index " << ix->number << " holds every record";
        }
    }
    EXPECT_EQ(people->lastSequence, 7u);
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 0);
    EXPECT_EQ(ids(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
}

// The index table's row of its index on file class numbers describes another key: its sequence
// part names a column the rows do not have. Built again with that key, the index would hold one
// entry per file class, and the file would no longer open.
TEST_F(Check, AnInternalIndexWithADamagedKeyIsRebuiltWithItsOwnKey)
{
    fill(3);
    const int32_t table = f->indexTable->number;
    auto damage = [&] {
        dmindex* byClass = DMfindIndexObject(*f->indexTable, 16386);
        ASSERT_NE(byClass, nullptr);
        unsigned char stored[DMkeyStoredMaximum];
        byClass->key.writeStored(stored);
        const int size = byClass->key.storedSize();
        patchBlock(byClass->row.blockOnly(), [&](unsigned char* p) {
            unsigned char* at = std::search(p + 12, p + 510, stored, stored + size);
            ASSERT_NE(at, p + 510);
            BYTEputShortBE(0x24ff, at + 10);  // the second part's column
        });
        closePeople();
        openPeople();
        EXPECT_TRUE(DMinternalIndexMisshapen(*DMfindIndexObject(*f->indexTable, 16386)));
    };
    // Found by a check and mended by the repair of what it logged.
    damage();
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 1);
    std::vector<DMproblem> log = DMproblemsOf(*f);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const DMproblem& p) {
        return p.code == DMproblemIndexDamaged && p.slot == table && p.index == 16386;
    }));
    EXPECT_EQ(DMrepairProblems(*f), 0);
    closePeople();
    openPeople();
    EXPECT_FALSE(DMinternalIndexMisshapen(*DMfindIndexObject(*f->indexTable, 16386)));
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 0);
    EXPECT_EQ(ids(), (std::vector<int32_t>{1, 2, 3}));
    // The structure repair builds the tables' indexes again with their own keys too.
    damage();
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, true), 0);
    closePeople();
    openPeople();
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 0);
    EXPECT_EQ(ids(), (std::vector<int32_t>{1, 2, 3}));
}

// The index objects of the file class table could not be read (here: dropped from memory) and
// the index table lost its chains, so that the numbers of the tables' indexes are not read from
// its rows either. Their blocks are still the tables'; freed by the repair, the file would no
// longer open.
TEST_F(Check, TheTablesOwnIndexBlocksOutliveUnreadIndexRows)
{
    fill(3);
    {
        work w(dm);
        ASSERT_TRUE(DMreadHeader(*f, w.t, false, true));
        for (dmblockaddr& head : f->indexTable->chains)
            head = dmblockaddr{};
        f->indexTable->descriptorChanged = 1;
        ASSERT_TRUE(DMwriteClass(*f->indexTable, w.t));
        ASSERT_EQ(w.commit(), 0);
    }
    closePeople();
    openPeople();
    while (f->classTable->indexes)
        DMremoveIndexObject(*f->classTable, f->classTable->indexes);
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 1);
    EXPECT_EQ(DMrepairProblems(*f), 0);
    closePeople();
    openPeople();
    EXPECT_EQ(ids(), (std::vector<int32_t>{1, 2, 3}));
}

// Damaged files found by the fuzzer that opened before their repair and not after it: two rows
// of the index table sharing an index number (its trees were rebuilt out of order), and an index
// table whose chains were broken (every index block was taken for no index's and freed, the
// file's own among them), an index table's row describing its index on file class numbers with
// a damaged key, index tables whose rows could not be read (the blocks of the tables' own
// indexes were freed), and an index table whose rows were all on no chain, one of them damaged.
TEST_F(Check, ARepairedFileThatOpenedBeforeOpensAfter)
{
    for (const char* input :
         {"repair-leaves-table-indexes-broken", "repair-then-no-open-2", "repair-then-no-open-3",
          "repair-rebuilds-table-index-with-damaged-key", "repair-frees-table-index-blocks",
          "repair-frees-table-index-blocks-2", "repaired-table-row-unread"}) {
        SCOPED_TRACE(input);
        writeFile(path("INPUT.DF1"), readFile(fuzzInput(input)));
        dmdatafile* g = nullptr;
        ASSERT_EQ(open("INPUT.DF1", g), 0);
        DMcheckFileHeader(*g);
        DMcheckAll(*g, {}, true, true, true, false);
        EXPECT_EQ(DMrepairProblems(*g), 0);
        uint32_t freeBlocks = 0;
        EXPECT_EQ(DMrebuildStructure(*g, freeBlocks), 0);
        EXPECT_EQ(DMcheckAll(*g, {}, false, false, true, false), 0) << "the file's own indexes are whole";
        close(g);
        ASSERT_EQ(open("INPUT.DF1", g), 0);
        close(g);
    }
}

// The index table's rows lay on no chain, and the row of the file class table's index on class
// numbers was damaged: taken in by the repair, it stopped the file from opening. The repair drops
// it (logged, with its block and slot) and makes that index again, so classes are found by number.
TEST_F(Check, ARepairDropsAnIndexRowNoReadTakesAndMakesTheTablesIndexAgain)
{
    dmdatafile* g = nullptr;
    const dmblockaddr row{1, 3, 5};
    repairDroppingRow("repaired-table-row-unread", g, 258, &row);
    ASSERT_EQ(open("INPUT.DF1", g), 0);
    {
        work w(dm);
        ASSERT_TRUE(DMreadHeader(*g, w.t, false, true));
        ASSERT_NE(DMfindIndexObject(*g->classTable, 16387), nullptr);
        dmblockaddr row;
        EXPECT_EQ(DMfindRowByNumber(*g, w.t, *g->classTable, 513, row), 0);
    }
    EXPECT_EQ(DMcheckAll(*g, {}, true, false, true, false), 0);
    close(g);
}

// Files whose class's indexes could not be found through the damaged index table, so the check
// saw none (in the first, one of its records does not read either; in the next two the log names
// only the tables), or whose record blocks it could not place with their class (the last two,
// one of those records not reading). The repair finds the indexes once the tables' own are whole,
// checks the records of the class whose blocks it placed, and builds the indexes again: every
// record left reads and each index holds one entry for each.
TEST_F(Check, IndexesTheDamagedTablesHidFromTheCheckAreBuiltAgainByTheRepair)
{
    // The class table of the last two does not find the class: they are checked without it.
    const struct {
        const char* input;
        std::vector<int32_t> slots;
    } cases[] = {{"repaired-table-row-unread", {513}},
                 {"repair-builds-indexes-the-damaged-tables-hid", {513}},
                 {"repair-builds-indexes-the-damaged-tables-hid-2", {513}},
                 {"repair-checks-the-records-of-blocks-the-tables-hid", {}},
                 {"repair-checks-the-records-of-blocks-the-tables-hid-4", {}}};
    for (const auto& [input, slots] : cases) {
        SCOPED_TRACE(input);
        writeFile(path("INPUT.DF1"), readFile(fuzzInput(input)));
        dmdatafile* g = nullptr;
        ASSERT_EQ(open("INPUT.DF1", g), 0);
        EXPECT_EQ(DMcheckAll(*g, slots, true, true, true, false), 1);
        EXPECT_EQ(DMrepairProblems(*g), 0);
        close(g);
        ASSERT_EQ(open("INPUT.DF1", g), 0);
        {
            work w(dm);
            dmfileclass* c = DMclassByNumber(*g, w.t, 513, true);
            ASSERT_NE(c, nullptr);
            dmbuffer* reader = DMmakeClassBuffer(*c, w.t);
            ASSERT_NE(reader, nullptr);
            int records = 0;
            EXPECT_EQ(DMforEachRecord(*c, w.t, [&](const dmblockaddr& a) {
                ++records;
                return DMreadRecord(w.t, *reader, a, false);
            }), 0);
            delete reader;
            EXPECT_GT(records, 0);
            ASSERT_NE(c->indexes, nullptr);
            for (dmindex* ix = c->indexes; ix; ix = ix->next) {
                DMindexHit hit;
                int entries = 0;
                int r = DMindexFirst(*ix, w.t, false, hit);
                for (; r == 0 && entries <= records; ++entries)
                    r = DMindexStep(*ix, w.t, true, hit);
                EXPECT_EQ(r, DMerrNoRecord) << "index " << ix->number;
                EXPECT_EQ(entries, records) << "index " << ix->number;
            }
        }
        EXPECT_EQ(DMcheckAll(*g, {513}, true, true, true, false), 0);
        close(g);
    }
}

// A record block's slot table was damaged, and a record it keeps carries a sequence number far
// above the class's last. The repair cuts the slot table, counts the records kept again and
// raises the class's last number, so that a new record cannot take a number in use.
TEST_F(Check, ARepairCountsTheRecordsACutSlotTableKeeps)
{
    writeFile(path("INPUT.DF1"), readFile(fuzzInput("repair-counts-the-records-a-cut-slot-table-keeps")));
    dmdatafile* g = nullptr;
    ASSERT_EQ(open("INPUT.DF1", g), 0);
    EXPECT_EQ(DMcheckAll(*g, {513}, true, true, true, false), 1);
    EXPECT_EQ(DMrepairProblems(*g), 0);
    close(g);
    ASSERT_EQ(open("INPUT.DF1", g), 0);
    EXPECT_EQ(DMcheckAll(*g, {513}, true, true, true, false), 0);
    for (const DMproblem& p : DMproblemsOf(*g))
        EXPECT_FALSE(p.serious) << "problem " << p.code;
    close(g);
}

// The index table's own index on sequence numbers was broken, so the open found no object for
// the table's other index and neither the check nor the repair walked it; opened again after the
// repair, the file had it, broken. The repair gives the tables an object for every internal index
// row it finds on the repaired chains, and builds them all.
TEST_F(Check, ATablesIndexTheOpenCouldNotFindIsBuiltByTheRepair)
{
    writeFile(path("INPUT.DF1"), readFile(fuzzInput("repair-frees-table-index-blocks-2")));
    dmdatafile* g = nullptr;
    ASSERT_EQ(open("INPUT.DF1", g), 0);
    EXPECT_EQ(DMcheckAll(*g, {}, true, true, true, false), 1);
    EXPECT_EQ(DMrepairProblems(*g), 0);
    close(g);
    ASSERT_EQ(open("INPUT.DF1", g), 0);
    EXPECT_EQ(DMcheckAll(*g, {}, true, false, true, false), 0);
    for (const DMproblem& p : DMproblemsOf(*g))
        EXPECT_FALSE(p.serious) << "problem " << p.code << " of index " << p.index;
    close(g);
}

// The rows of the index table describing the table's own index on sequence numbers and an index
// of a file class are damaged where they lie (their bytes no longer make a row): the file would
// not open again. The check logs both rows, rather than failing; the repair drops them, the
// table's index gets a new row, the file class loses the index whose description is gone (and
// its blocks), and every record is still there.
TEST_F(Check, ARepairGivesATablesIndexWhoseRowIsDamagedANewRow)
{
    fill(3);
    dmindex* own = DMfindIndexObject(*f->indexTable, 16385);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(people->indexes, nullptr);
    const int32_t lost = people->indexes->number;
    for (const dmblockaddr row : {own->row, people->indexes->row})
        patchBlock(row.blockOnly(), [&](unsigned char* p) {
            DMrecordBlockView v{p};
            ASSERT_GT(v.size(row.index), 6);
            std::memset(p + v.offset(row.index) + 6, 0xFF, static_cast<size_t>(v.size(row.index) - 6));
        });
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 1);
    EXPECT_EQ(count(DMproblemShortRecord), 2);
    EXPECT_EQ(DMrepairProblems(*f), 0);
    EXPECT_TRUE(DMhasNoSeriousProblems(*f));
    closePeople();
    dmdatafile* g = nullptr;
    ASSERT_EQ(open("PEOPLE.DF1", g), 0);
    {
        work w(dm);
        ASSERT_TRUE(DMreadHeader(*g, w.t, false, true));
        dmblockaddr row;
        EXPECT_EQ(DMfindRowByNumber(*g, w.t, *g->indexTable, 16386, row), 0);
        dmfileclass* c = DMclassByName(*g, w.t, str255("PEOPLE", STRtagInternal), true, false);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(DMfindIndexObject(*c, lost), nullptr);
        EXPECT_EQ(c->recordCount, 3u);
    }
    EXPECT_EQ(DMcheckAll(*g, {}, true, false, true, false), 0);
    close(g);
}

// A data file whose index table row for the index on item codes was damaged on the disk: it
// still reads, but describes a key no index can have, so the check flags the index. Building it
// again failed (1262) every time, and the repair with it; the repair drops that index instead
// (logged, its blocks freed), and the items and their other index are whole.
TEST_F(Check, ARepairDropsAnIndexWhoseKeyCannotBeBuilt)
{
    writeFile(path("INPUT.DF1"), readFile(fuzzInput("repair-of-unbuildable-index")));
    dmdatafile* g = nullptr;
    ASSERT_EQ(open("INPUT.DF1", g), 0);
    EXPECT_EQ(DMcheckAll(*g, {513}, true, true, true, false), 1);
    EXPECT_EQ(DMrepairProblems(*g), 0);
    bool dropped = false;
    for (const DMproblem& p : DMproblemsOf(*g))
        dropped = dropped || (p.code == DMproblemIndexDamaged && p.slot == 513 && p.index == 16642 && p.repaired);
    EXPECT_TRUE(dropped);
    close(g);
    ASSERT_EQ(open("INPUT.DF1", g), 0);
    {
        work w(dm);
        ASSERT_TRUE(DMreadHeader(*g, w.t, false, true));
        dmfileclass* c = DMclassByNumber(*g, w.t, 513, true);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(DMfindIndexObject(*c, 16642), nullptr);
        EXPECT_NE(DMfindIndexObject(*c, 16641), nullptr);
        EXPECT_EQ(c->recordCount, 6u);
    }
    EXPECT_EQ(DMcheckAll(*g, {513}, true, true, true, false), 0);
    close(g);
}

TEST_F(Check, ClearingTheIndexWhoseRootTheHeaderKeepsLeavesAnEmptyRootAndTheFileOpens)
{
    fill(10);
    {
        work w(dm);
        dmindex* ix = DMfindIndexObject(*f->indexTable, 16386);
        ASSERT_NE(ix, nullptr);
        // What a rebuild does first; with no index rows to put back the root stayed unset, and the
        // next open refused the file as damaged (503).
        ASSERT_EQ(DMindexClear(*ix, w.t), 0);
        EXPECT_TRUE(ix->root.isSet());
        EXPECT_TRUE(f->indexRoot == ix->root);
        ASSERT_EQ(w.commit(), 0);
    }
    closePeople();
    ASSERT_EQ(open("PEOPLE.DF1", f, false), 0);
    EXPECT_TRUE(f->indexRoot.isSet());
    // The repair of the file as it now stands ends and leaves a file that opens.
    uint32_t freeBlocks = 0;
    EXPECT_EQ(DMrebuildStructure(*f, freeBlocks), 0);
    close(f);
    ASSERT_EQ(open("PEOPLE.DF1", f, false), 0);
    EXPECT_TRUE(f->indexRoot.isSet());
}

// The row of the file class table's index on names, damaged, carries a number no index of the
// tables has. The file would open with that index unwalkable (or, through a broken index table,
// with none of the tables' indexes): the check logs the row, the repair drops it and gives the
// index on names a new row, and the tables' other rows stay where they are, each read once.
TEST_F(Check, ARowGivingATableAnIndexNoTableHasIsDroppedAndTheIndexKeepsANewRow)
{
    fill(3);
    dmindex* names = DMfindIndexObject(*f->classTable, 16388);
    ASSERT_NE(names, nullptr);
    const dmblockaddr row = names->row;
    patchBlock(row.blockOnly(), [&](unsigned char* p) {
        unsigned char* r = p + DMrecordBlockView{p}.offset(row.index);
        ASSERT_EQ(BYTEgetLongBE(r + 2), 16388u);
        BYTEputLongBE(8973060, r + 2);
    });
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 1);
    EXPECT_EQ(count(DMproblemShortRecord), 1);
    EXPECT_EQ(DMrepairProblems(*f), 0);
    EXPECT_TRUE(DMhasNoSeriousProblems(*f));
    closePeople();
    dmdatafile* g = nullptr;
    ASSERT_EQ(open("PEOPLE.DF1", g), 0);
    {
        work w(dm);
        ASSERT_TRUE(DMreadHeader(*g, w.t, false, true));
        EXPECT_NE(DMfindIndexObject(*g->classTable, 16388), nullptr);
        EXPECT_EQ(DMfindIndexObject(*g->classTable, 8973060), nullptr);
        int tableIndexes = 0;
        for (dmfileclass* table : {g->classTable, g->indexTable})
            for (dmindex* ix = table->indexes; ix; ix = ix->next)
                ++tableIndexes;
        EXPECT_EQ(tableIndexes, 4) << "no table index made twice";
        dmfileclass* c = DMclassByName(*g, w.t, str255("PEOPLE", STRtagInternal), true, false);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->recordCount, 3u);
    }
    EXPECT_EQ(DMcheckAll(*g, {}, true, false, true, false), 0);
    close(g);
}

// The file class table's chains had lost its blocks; the check's walk of a broken index marked
// it damaged, and the write of that mark gave the table a block of its own on its chains. The
// repair took that block for the table's only one and left the table's other blocks out, as if
// they were stale copies, so the file class went with them. A block off the chains is a stale
// copy only when it begins rows the chains begin too: these are taken in, and the file class
// and its records are whole.
TEST_F(Check, TableBlocksOffAChainThatAWriteStartedAgainAreTakenIn)
{
    writeFile(path("INPUT.DF1"), readFile(fuzzInput("repair-takes-in-table-blocks-left-off-chain")));
    dmdatafile* g = nullptr;
    ASSERT_EQ(open("INPUT.DF1", g), 0);
    EXPECT_EQ(DMcheckAll(*g, {}, true, true, true, false), 1);
    EXPECT_EQ(DMrepairProblems(*g), 0);
    for (const DMproblem& p : DMproblemsOf(*g))
        EXPECT_FALSE(p.code == DMproblemBlockKind && p.slot == g->classTable->number)
            << "block " << p.block.block << " of the table left out";
    close(g);
    ASSERT_EQ(open("INPUT.DF1", g), 0);
    {
        work w(dm);
        dmfileclass* c = DMclassByNumber(*g, w.t, 513, true);
        ASSERT_NE(c, nullptr);
        int records = 0;
        EXPECT_EQ(DMforEachRecord(*c, w.t, [&](const dmblockaddr&) { return ++records, 0; }), 0);
        EXPECT_EQ(records, 10);
    }
    EXPECT_EQ(DMcheckAll(*g, {513}, true, true, true, false), 0);
    close(g);
}

// An index row, damaged, describes a key that no longer ends with the sequence number (its last
// part names a hidden value no record has): built again with that key, the index held one entry
// for ten records of one name, and a second check found nothing wrong. The repair drops such an
// index, as it drops one whose key cannot be built, and the records and other indexes are whole.
TEST_F(Check, AnIndexWhoseKeyLostItsSequenceNumberIsDroppedRatherThanBuiltShort)
{
    fill(10, "same");
    dmindex* names = indexOn(2);
    ASSERT_NE(names, nullptr);
    const int32_t lost = names->number;
    {
        work w(dm);
        ASSERT_EQ(names->key.parts[names->key.count - 1].column, -1);
        names->key.parts[names->key.count - 1].column = -112;
        names->disabled = 1;
        DMindexSetChanged(*names, w.t, true);
        ASSERT_TRUE(DMwriteClass(*people, w.t));
        ASSERT_EQ(w.commit(), 0);
    }
    closePeople();
    openPeople();
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 1);
    EXPECT_EQ(DMrepairProblems(*f), 0);
    bool dropped = false;
    for (const DMproblem& p : DMproblemsOf(*f))
        dropped = dropped || (p.code == DMproblemIndexDamaged && p.index == lost && p.repaired);
    EXPECT_TRUE(dropped);
    closePeople();
    openPeople();
    EXPECT_EQ(DMfindIndexObject(*people, lost), nullptr);
    {
        work w(dm);
        for (dmindex* ix = people->indexes; ix; ix = ix->next) {
            DMindexHit hit;
            int entries = 0;
            int r = DMindexFirst(*ix, w.t, false, hit);
            for (; r == 0 && entries <= 10; r = DMindexStep(*ix, w.t, true, hit))
                ++entries;
            EXPECT_EQ(entries, 10) << "index " << ix->number;
        }
    }
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 0);
}

// The row of an index gave the sequence number at the end of its key a null byte. Fitted as it
// stood, the key kept three bytes of the number, ten records of one name shared one key, and the
// rebuilt index held one entry for them all while the repair answered success. The repair makes
// the number whole again: the index keeps its place and one entry per record.
TEST_F(Check, ARepairKeepsTheWholeSequenceNumberOfAKeyWhoseRowGaveItANullByte)
{
    fill(10, "same");
    dmindex* names = indexOn(2);
    ASSERT_NE(names, nullptr);
    const int32_t number = names->number;
    {
        work w(dm);
        DMkeyPart& last = names->key.parts[names->key.count - 1];
        ASSERT_EQ(last.column, -1);
        ASSERT_EQ(last.length, 4);
        last.noNull = 0;
        names->disabled = 1;
        DMindexSetChanged(*names, w.t, true);
        ASSERT_TRUE(DMwriteClass(*people, w.t));
        ASSERT_EQ(w.commit(), 0);
    }
    closePeople();
    openPeople();
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 1);
    EXPECT_EQ(DMrepairProblems(*f), 0);
    closePeople();
    openPeople();
    dmindex* ix = DMfindIndexObject(*people, number);
    ASSERT_NE(ix, nullptr);
    const DMkeyPart& last = ix->key.parts[ix->key.count - 1];
    EXPECT_EQ(last.length, 4);
    EXPECT_EQ(last.noNull, 1);
    work w(dm);
    DMindexHit hit;
    int entries = 0;
    int r = DMindexFirst(*ix, w.t, false, hit);
    for (; r == 0 && entries <= 10; r = DMindexStep(*ix, w.t, true, hit))
        ++entries;
    EXPECT_EQ(r, DMerrNoRecord);
    EXPECT_EQ(entries, 10);
}

// The chains of a file class lost its blocks, and its descriptor its last sequence number: the
// check, walking the chains, met none of its records. The structure's repair chains the blocks
// again; the records are then counted again and the last number raised above theirs, so that a
// second check finds the class whole and a new record takes a number of its own.
TEST_F(Check, AClassWhoseChainsBrokeHasItsRecordsCountedAgainByTheRepair)
{
    fill(10);
    {
        work w(dm);
        for (dmblockaddr& head : people->chains)
            head = dmblockaddr{};
        people->lastSequence = 0;
        people->descriptorChanged = 1;
        ASSERT_TRUE(DMwriteClass(*people, w.t));
        ASSERT_EQ(w.commit(), 0);
    }
    closePeople();
    openPeople();
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 1);
    EXPECT_EQ(count(DMproblemSlotChains), 1);
    EXPECT_EQ(DMrepairProblems(*f), 0);
    closePeople();
    openPeople();
    EXPECT_EQ(people->recordCount, 10u);
    EXPECT_GE(people->lastSequence, 10u);
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 0);
    EXPECT_EQ(ids().size(), 10u);
}

// The file class table's own chains were broken, so the structure's repair met the file class
// only once it had mended them: the class kept chains that led nowhere and an index it had never
// checked. The repair walks the file again over the mended table and builds the indexes of the
// classes it now reaches: the class's chains hold, and each index walks to its end with one entry
// per record.
TEST_F(Check, ARepairWalksAgainTheClassesAMendedClassTableLeadsTo)
{
    for (const char* input : {"repair-walks-again-the-classes-a-mended-table-leads-to",
                              "repair-walks-again-the-classes-a-mended-table-leads-to-2",
                              "rebuilt-index-roots-of-a-class-first-read-by-the-repair"}) {
        SCOPED_TRACE(input);
        writeFile(path("INPUT.DF1"), readFile(fuzzInput(input)));
        dmdatafile* g = nullptr;
        ASSERT_EQ(open("INPUT.DF1", g), 0);
        EXPECT_EQ(DMcheckAll(*g, {}, true, true, true, false), 1);
        std::vector<DMproblem> before = DMproblemsOf(*g);
        EXPECT_TRUE(std::any_of(before.begin(), before.end(), [&](const DMproblem& p) {
            return p.code == DMproblemSlotChains && p.slot == g->classTable->number;
        }));
        EXPECT_EQ(DMrepairProblems(*g), 0);
        close(g);
        ASSERT_EQ(open("INPUT.DF1", g), 0);
        {
            work w(dm);
            dmfileclass* c = DMclassByNumber(*g, w.t, 513, true);
            ASSERT_NE(c, nullptr);
            int records = 0;
            EXPECT_EQ(DMforEachRecord(*c, w.t, [&](const dmblockaddr&) { return ++records, 0; }), 0);
            for (dmindex* ix = c->indexes; ix; ix = ix->next) {
                DMindexHit hit;
                int entries = 0;
                int r = DMindexFirst(*ix, w.t, false, hit);
                for (; r == 0 && entries <= records; ++entries)
                    r = DMindexStep(*ix, w.t, true, hit);
                EXPECT_EQ(r, DMerrNoRecord) << "index " << ix->number;
                EXPECT_EQ(entries, records) << "index " << ix->number;
            }
        }
        DMcheckAll(*g, {513}, true, true, true, false);
        for (const DMproblem& p : DMproblemsOf(*g))
            EXPECT_TRUE(!p.serious || p.code == DMproblemBlockKind) << "problem " << p.code << " of " << p.slot;
        close(g);
    }
}

// A record block of a file class whose second kind byte was damaged: no read takes it, so its
// records were lost to every walk of the class while a check that judged the first byte alone
// passed it. The check reports it, and the repair makes it a record block again, keeping them.
TEST_F(Check, ARecordBlockWhoseSecondKindByteIsDamagedIsReportedAndTakenBackByTheRepair)
{
    fill(3);
    const dmblockaddr home = recordOf(2).blockOnly();
    patchBlock(home, [](unsigned char* p) { p[511] = 0x0C; });
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 1);
    const std::vector<DMproblem> log = DMproblemsOf(*f);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const DMproblem& p) {
        return p.code == DMproblemBlockKind && p.slot == slot() && p.block == home && p.detail2 == 0x0C;
    }));
    EXPECT_EQ(DMrepairProblems(*f), 0);
    closePeople();
    openPeople();
    patchBlock(home, [](unsigned char* p) { EXPECT_EQ(p[511], 0x81); });
    {
        work w(dm);
        int records = 0;
        EXPECT_EQ(DMforEachRecord(*people, w.t, [&](const dmblockaddr& a) {
            ++records;
            return DMreadRecord(w.t, *b, a, false);
        }), 0);
        EXPECT_EQ(records, 3);
    }
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 0);
    EXPECT_EQ(ids(), (std::vector<int32_t>{1, 2, 3}));
}

// Damaged files whose repair left a class's index or the index table's chains short:
// - the index table's chains were broken, so the check saw only two of the class's three
//   indexes; the third's block, its owner damaged, went as a block of no index, and once the
//   repair mended the table the third index was found again, leading to a block no longer its own;
// - writing the file class table's row, as the repair settled it, put a row of the index table
//   into a new block after the walk, and the index table's chains were then set from the walk,
//   without that block;
// - a block of the file class table claimed more slots than it holds, so no read took the row of
//   class 513 until the repair cut the slot table short, and the walk had not settled the class's
//   chains, which led to its damaged record block the walk freed.
// Reopened after the repair, every index of the class walks to its end with one entry per record,
// and a second check finds nothing serious.
TEST_F(Check, ARepairLeavesEveryIndexAndTableChainItFindsOnTheWayWhole)
{
    const struct {
        const char* input;
        std::vector<int32_t> slots;  // the classes the file's table lists
    } cases[] = {{"repair-builds-the-indexes-a-mended-index-table-shows", {513}},
                 {"index-table-chains-short-after-walking-again", {}},
                 {"class-row-found-once-the-table-block-is-cut-short", {}}};
    for (const auto& [input, slots] : cases) {
        SCOPED_TRACE(input);
        writeFile(path("INPUT.DF1"), readFile(fuzzInput(input)));
        dmdatafile* g = nullptr;
        ASSERT_EQ(open("INPUT.DF1", g), 0);
        EXPECT_EQ(DMcheckAll(*g, slots, true, true, true, false), 1);
        EXPECT_EQ(DMrepairProblems(*g), 0);
        close(g);
        ASSERT_EQ(open("INPUT.DF1", g), 0);
        {
            work w(dm);
            if (dmfileclass* c = DMclassByNumber(*g, w.t, 513, true)) {
                int records = 0;
                EXPECT_EQ(DMforEachRecord(*c, w.t, [&](const dmblockaddr&) { return ++records, 0; }), 0);
                for (dmindex* ix = c->indexes; ix; ix = ix->next) {
                    DMindexHit hit;
                    int entries = 0;
                    int r = DMindexFirst(*ix, w.t, false, hit);
                    for (; r == 0 && entries <= records; ++entries)
                        r = DMindexStep(*ix, w.t, true, hit);
                    EXPECT_EQ(r, DMerrNoRecord) << "index " << ix->number;
                    EXPECT_EQ(entries, records) << "index " << ix->number;
                }
            }
        }
        DMcheckAll(*g, slots, true, true, true, false);
        for (const DMproblem& p : DMproblemsOf(*g))
            EXPECT_TRUE(!p.serious || p.code == DMproblemBlockKind)
                << "problem " << p.code << " of " << p.slot << ": " << p.detail1 << " " << p.detail2;
        close(g);
    }
}

// The row of a unique index on an integer column was damaged so that its key part holds only the
// null byte: every record made the same key, so a second check found them all duplicates, and the
// index would refuse every record but the first. The repair drops it as one whose key cannot be
// built; the records stay and a second check finds nothing.
TEST_F(Check, ARepairDropsAnIndexWhoseKeyHoldsNothingOfTheValue)
{
    writeFile(path("INPUT.DF1"), readFile(fuzzInput("repair-of-index-key-holding-only-null-bytes")));
    dmdatafile* g = nullptr;
    ASSERT_EQ(open("INPUT.DF1", g), 0);
    EXPECT_EQ(DMcheckAll(*g, {513}, true, true, true, false), 1);
    EXPECT_EQ(DMrepairProblems(*g), 0);
    const std::vector<DMproblem> log = DMproblemsOf(*g);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const DMproblem& p) {
        return p.code == DMproblemIndexDamaged && p.slot == 513 && p.index == 16642 && p.repaired;
    }));
    close(g);
    ASSERT_EQ(open("INPUT.DF1", g), 0);
    {
        work w(dm);
        dmfileclass* c = DMclassByNumber(*g, w.t, 513, true);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(DMfindIndexObject(*c, 16642), nullptr);
        EXPECT_NE(DMfindIndexObject(*c, 16643), nullptr);
        int records = 0;
        EXPECT_EQ(DMforEachRecord(*c, w.t, [&](const dmblockaddr&) { return ++records, 0; }), 0);
        EXPECT_EQ(records, 7);
    }
    EXPECT_EQ(DMcheckAll(*g, {513}, true, true, true, false), 0);
    close(g);
}

namespace {

// The index table's chains held a second record block with older copies of its rows (the same
// index numbers, roots that are now other blocks): after the repair one row stands for each index
// of the tables, so an open reads the file class table's index on sequence numbers from the row
// whose root the repair built, and that index walks with one entry per class row.
TEST_F(Check, ARepairKeepsOneIndexTableRowForEachIndexOfTheTables)
{
    writeFile(path("INPUT.DF1"), readFile(fuzzInput("index-table-rows-copied-with-their-numbers")));
    dmdatafile* g = nullptr;
    ASSERT_EQ(open("INPUT.DF1", g), 0);
    DMcheckAll(*g, {}, true, true, true, false);
    EXPECT_EQ(DMrepairProblems(*g), 0);
    close(g);
    ASSERT_EQ(open("INPUT.DF1", g), 0);
    {
        work w(dm);
        ASSERT_TRUE(DMreadHeader(*g, w.t, false, true));
        std::map<std::pair<int32_t, int32_t>, int> rowsOf;
        EXPECT_EQ(DMforEachRecord(*g->indexTable, w.t, [&](const dmblockaddr& a) {
            if (int e = DMreadRecord(w.t, *g->indexTableBuffer, a, false))
                return e;
            ++rowsOf[{g->indexTableBuffer->getLong(2), static_cast<int32_t>(g->indexTableBuffer->sequence)}];
            return 0;
        }), 0);
        for (const auto& [owner, n] : rowsOf)
            EXPECT_EQ(n, 1) << "index " << owner.second << " of " << owner.first;
        int rows = 0;
        EXPECT_EQ(DMforEachRecord(*g->classTable, w.t, [&](const dmblockaddr&) { return ++rows, 0; }), 0);
        dmindex* bySequence = DMfindIndexObject(*g->classTable, 16387);
        ASSERT_NE(bySequence, nullptr);
        DMindexHit hit;
        int entries = 0;
        int r = DMindexFirst(*bySequence, w.t, false, hit);
        for (; r == 0 && entries <= rows; ++entries)
            r = DMindexStep(*bySequence, w.t, true, hit);
        EXPECT_EQ(r, DMerrNoRecord);
        EXPECT_EQ(entries, rows);
    }
    EXPECT_EQ(DMcheckAll(*g, {}, true, false, true, false), 0);
    close(g);
}

// A file whose mended class table chains take in a block holding a row whose bytes make no row:
// the check never met it (the chains did not lead there), and a repair that answered success left
// a file whose next check and every walk of the table's classes stopped at it. The repair drops
// it, and every row the table keeps reads.
TEST_F(Check, ARepairDropsAClassTableRowTheMendedChainsTakeInAndNoReadTakes)
{
    dmdatafile* g = nullptr;
    repairDroppingRow("repair-drops-a-class-table-row-no-read-takes", g, 257, nullptr);
    ASSERT_EQ(open("INPUT.DF1", g), 0);
    {
        work w(dm);
        ASSERT_TRUE(DMreadHeader(*g, w.t, false, true));
        EXPECT_EQ(DMforEachRecord(*g->classTable, w.t,
                                  [&](const dmblockaddr& a) { return DMreadRecord(w.t, *g->classTableBuffer, a, false); }),
                  0);
    }
    // The check finishes; the block of no file class the file began with is all it still reports.
    const int again = DMcheckAll(*g, {}, true, true, true, false);
    EXPECT_TRUE(again == 0 || again == 1) << again;
    for (const DMproblem& p : DMproblemsOf(*g))
        EXPECT_TRUE(!p.serious || p.code == DMproblemBlockKind) << "problem " << p.code << " of " << p.slot;
    close(g);
}

}  // namespace
