// B+ tree indexes: block splits and their counts, searches and steps, deletions down to an empty
// root, the index descriptor in its row, unique keys, and a long run of changes checked against a
// model and against the rules of the tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "core/byteorder.h"
#include "datafile/classlayer.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/tests/classfixture.h"
#include "values/packedcodes.h"

namespace {

class Index : public ClassTest {};

std::string nameOf(int32_t id)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "person %06d", id);
    return buf;
}

TEST_F(Index, ANineByteKeyHolds38EntriesAndSplitsInHalf)
{
    dmindex* ix = indexOn(1);
    ASSERT_NE(ix, nullptr);
    EXPECT_EQ(ix->keyLength, 9) << "the integer with its null byte, then the sequence number";
    EXPECT_EQ(ix->entrySize, 13);
    EXPECT_EQ(ix->perBlock, 38);
    EXPECT_EQ(ix->unique, 1);
    EXPECT_EQ(ix->blockCount, 1) << "the empty root made with the index";
    uint32_t structure = people->structureNumber;

    work w(dm);
    for (int32_t i = 1; i <= 38; ++i)
        ASSERT_EQ(insert(w.t, i, nameOf(i)), 0);
    treeShape tree;
    ASSERT_TRUE(readTree(*ix, w.t, tree)) << tree.fault;
    EXPECT_EQ(tree.depth, 1);
    EXPECT_EQ(tree.keys.size(), 38u);
    dmblockaddr root = ix->root;

    ASSERT_EQ(insert(w.t, 39, nameOf(39)), 0);
    ASSERT_TRUE(readTree(*ix, w.t, tree)) << tree.fault;
    EXPECT_EQ(tree.depth, 2);
    EXPECT_EQ(tree.blocks, 3);
    EXPECT_TRUE(ix->root == root) << "the root keeps its place";
    ASSERT_EQ(entriesIn(*ix, w.t, ix->root), 2);
    EXPECT_EQ(ix->blockCount, 1) << "the count changes when the descriptor is written";
    EXPECT_EQ(ix->blockPending, 2);
    EXPECT_EQ(people->structureNumber, structure);

    // The two children: the lower 19 moved out, 19 kept and the new key beside them.
    std::vector<int> children;
    {
        dmdatafile& file = *f;
        unsigned char* p = nullptr;
        ASSERT_TRUE(DMgetBlock(file.engine, w.t, file, root.segment, root.block, p, false));
        for (int i = 0; i < 2; ++i)
            children.push_back(entriesIn(*ix, w.t, DMdecodeAddress(file.mode1, p + 6 + i * 13 + 9).blockOnly()));
    }
    EXPECT_EQ(children, (std::vector<int>{19, 20}));

    // With a split count of 11 a full block gives 10 entries to the new one.
    ix->splitCount = 11;
    for (int32_t i = 40; i <= 58; ++i)
        ASSERT_EQ(insert(w.t, i, nameOf(i)), 0);
    ASSERT_TRUE(readTree(*ix, w.t, tree)) << tree.fault;
    children.clear();
    {
        dmdatafile& file = *f;
        unsigned char* p = nullptr;
        ASSERT_TRUE(DMgetBlock(file.engine, w.t, file, root.segment, root.block, p, false));
        for (int i = 0; i < BYTEgetShortBE(p + 4); ++i)
            children.push_back(entriesIn(*ix, w.t, DMdecodeAddress(file.mode1, p + 6 + i * 13 + 9).blockOnly()));
    }
    EXPECT_EQ(children, (std::vector<int>{19, 10, 29}));
    ix->splitCount = 0;
    ASSERT_EQ(w.commit(), 0);

    // Written, the row holds the count and the class's structure number moved once.
    EXPECT_EQ(ix->blockCount, 4);
    EXPECT_EQ(ix->blockPending, 0);
    EXPECT_EQ(people->structureNumber, structure + 1);
    work r(dm);
    ASSERT_EQ(DMreadRecord(r.t, *f->indexTableBuffer, ix->row, false), 0);
    unsigned char* d = nullptr;
    int32_t length = 0;
    f->indexTableBuffer->getFieldVal(4, false)->getRaw(d, length);
    ASSERT_EQ(length, 23);
    EXPECT_EQ(BYTEgetLongBE(d + 12), 4u);
    EXPECT_EQ(hex(d + 16, 6), "09 0D 00 26 00 00") << "key length, entry size, 38 per block, no split count";
    r.rollback();
}

TEST_F(Index, SearchesAndSteps)
{
    work w(dm);
    for (int32_t i : {50, 10, 40, 20, 30})
        ASSERT_EQ(insert(w.t, i, nameOf(100 - i)), 0);
    EXPECT_EQ(walk(w.t, 1), (std::vector<int32_t>{10, 20, 30, 40, 50}));
    EXPECT_EQ(walk(w.t, 1, true), (std::vector<int32_t>{50, 40, 30, 20, 10}));
    EXPECT_EQ(walk(w.t, 2), (std::vector<int32_t>{50, 40, 30, 20, 10})) << "by name";
    EXPECT_EQ(walk(w.t, -1), (std::vector<int32_t>{50, 10, 40, 20, 30})) << "by sequence number";

    struct searchCase {
        int op;
        int32_t key;
        int result;
        int32_t found;
    };
    const searchCase cases[] = {
        {DMsearchAtLeast, 30, 21, 30}, {DMsearchAtLeast, 31, 0, 40}, {DMsearchAbove, 30, 0, 40},
        {DMsearchAtLeast, 5, 0, 10},   {DMsearchAtLeast, 51, 22, 0}, {DMsearchAbove, 50, 22, 0},
        {DMsearchAbove, 99, 22, 0},
    };
    for (const searchCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.op) + " " + std::to_string(c.key));
        b->setLong(1, c.key);
        EXPECT_EQ(DMindexSearch(c.op, w.t, *b, entryOf(1), nullptr, 0, false), c.result);
        if (c.found) {
            EXPECT_EQ(id(), c.found);
        }
    }
    // The key may come as bytes: only the value part counts.
    unsigned char key[5] = {1, 0, 0, 0, 20};
    ASSERT_EQ(DMindexSearch(DMsearchAtLeast, w.t, *b, entryOf(1), key, 5, false), 21);
    EXPECT_EQ(id(), 20);
    // Position only: the address and sequence number, nothing loaded.
    ASSERT_EQ(DMindexSearch(DMsearchFirst, w.t, *b, entryOf(2), nullptr, 0, true), 0);
    EXPECT_FALSE(b->isLoaded());
    EXPECT_EQ(b->sequence, 1u) << "the record of ID 50 came first";
    ASSERT_EQ(DMindexSearch(DMsearchNext, w.t, *b, entryOf(2), nullptr, 0, false), 0);
    EXPECT_EQ(id(), 40) << "a step from a position";

    // A step from a record deleted meanwhile goes on from where it stood.
    ASSERT_EQ(DMindexSearch(DMsearchAtLeast, w.t, *b, entryOf(1), key, 5, false), 21);
    int error = 0;
    dmbuffer other(*people, RECDEFinitFrom(*b->definition(), error), true, false, error);
    ASSERT_EQ(DMreadRecord(w.t, other, b->address, false), 0);
    ASSERT_EQ(DMdeleteRecord(w.t, other, false), 0);
    ASSERT_EQ(DMindexSearch(DMsearchNext, w.t, *b, entryOf(1), nullptr, 0, false), 0);
    EXPECT_EQ(id(), 30);
    ASSERT_EQ(DMindexSearch(DMsearchPrevious, w.t, *b, entryOf(1), nullptr, 0, false), 0);
    EXPECT_EQ(id(), 10);
    ASSERT_EQ(DMindexSearch(DMsearchPrevious, w.t, *b, entryOf(1), nullptr, 0, false), 22);
    EXPECT_EQ(DMindexSearch(9, w.t, *b, entryOf(1), nullptr, 0, false), 22) << "an unknown operation";
    w.rollback();
}

// A walk that copies a leaf at once goes on into the next leaf without the full step. Leaf by leaf
// (the usual step where the next block is refused) it meets every record entry of the tree in its
// order: over many leaves, and after deletions that leave record entries in inner blocks. Where
// it cannot go on (the index ends, a block holds children) the path stays where it stood.
TEST_F(Index, AWalkLeafByLeafMeetsEveryEntryInOrder)
{
    dmindex* ix = indexOn(1);
    work w(dm);
    for (int32_t i = 1; i <= 400; ++i)
        ASSERT_EQ(insert(w.t, i, nameOf(i)), 0);
    auto samePath = [&](const std::vector<DMpathLevel>& before) {
        if (ix->depth != int16_t(before.size()))
            return false;
        for (size_t k = 0; k < before.size(); ++k)
            if (!(ix->path[k].block == before[k].block) || ix->path[k].position != before[k].position)
                return false;
        return true;
    };
    auto leafWalk = [&](int& crossed, int& refused) {
        std::vector<dmblockaddr> met;
        crossed = refused = 0;
        DMindexEntry& e = entryOf(1);
        if (DMindexSearch(DMsearchFirst, w.t, *b, e, nullptr, 0, false) != 0)
            return met;
        met.push_back(b->address);
        std::vector<unsigned char> copy;
        dmblockaddr leaf;
        int16_t base = DMindexLeafRest(*ix, w.t, e.key, b->address, copy, leaf);
        for (int guard = 0; guard < 1000; ++guard) {
            for (size_t k = 0; k < copy.size() / ix->entrySize; ++k) {
                EXPECT_TRUE(DMindexPathAt(*ix, leaf, int16_t(base + k)));
                EXPECT_EQ(DMindexReadEntry(w.t, *b, *ix, copy.data() + k * ix->entrySize), 0);
                met.push_back(b->address);
            }
            std::vector<DMpathLevel> before(ix->path, ix->path + ix->depth);
            base = DMindexNextLeaf(*ix, w.t, e.key, b->address, copy, leaf);
            if (base >= 0) {
                EXPECT_FALSE(copy.empty());
                ++crossed;
                continue;
            }
            EXPECT_TRUE(samePath(before));
            EXPECT_TRUE(copy.empty());
            int r = DMindexSearch(DMsearchNext, w.t, *b, e, nullptr, 0, false);
            if (r != 0) {
                EXPECT_EQ(r, DMerrNoRecord);
                break;
            }
            ++refused;
            met.push_back(b->address);
            base = DMindexLeafRest(*ix, w.t, e.key, b->address, copy, leaf);
        }
        return met;
    };
    int crossed = 0, refused = 0;
    treeShape tree;
    ASSERT_TRUE(readTree(*ix, w.t, tree)) << tree.fault;
    EXPECT_EQ(leafWalk(crossed, refused), tree.records);
    EXPECT_GE(crossed, 10) << "400 keys in blocks of 19 to 38";
    EXPECT_EQ(refused, 0);

    // Leaves emptied down to one entry give it to their parents: those blocks hold records and
    // children side by side.
    for (int32_t i = 30; i <= 330; ++i)
        if (i % 31 != 0) {
            b->setLong(1, i);
            ASSERT_EQ(DMindexSearch(DMsearchAtLeast, w.t, *b, entryOf(1), nullptr, 0, false), 21);
            ASSERT_EQ(DMdeleteRecord(w.t, *b, false), 0);
        }
    ASSERT_TRUE(readTree(*ix, w.t, tree)) << tree.fault;
    EXPECT_EQ(leafWalk(crossed, refused), tree.records);
    EXPECT_GE(crossed, 3);
    EXPECT_GE(refused, 1) << "record entries in an inner block are stepped to the usual way";
    w.rollback();
}

// Every entry of an index walked first to last: 0 and their count, or the first failure.
int walkAll(dmindex& ix, dmtrans& t, int& count)
{
    DMindexHit hit{};
    count = 0;
    int r = DMindexFirst(ix, t, false, hit);
    while (r == 0 && count < 100000) {
        ++count;
        r = DMindexStep(ix, t, true, hit);
    }
    return r == DMerrNoRecord ? 0 : r;
}

// The first child of the root: a leaf of a two-level tree.
dmblockaddr firstLeaf(dmdatafile& file, dmindex& ix, dmtrans& t)
{
    unsigned char* p = nullptr;
    if (!DMgetBlock(file.engine, t, file, ix.root.segment, ix.root.block, p, false))
        return {};
    return DMdecodeAddress(file.mode1, p + 6 + ix.keyLength).blockOnly();
}

// A block that passed its checks carries a mark while cached, and a walk entering it again skips
// them; the mark never outlives a change of its bytes in memory or a read of them from the file.
TEST_F(Index, ABlockCheckedWhileCachedIsCheckedAgainOnceItsBytesMayDiffer)
{
    dmindex* ix = indexOn(1);
    ASSERT_NE(ix, nullptr);
    {
        work w(dm);
        for (int32_t i = 1; i <= 100; ++i)
            ASSERT_EQ(insert(w.t, i, nameOf(i)), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    dmdatafile& file = *f;
    work r(dm);
    int count = 0;
    ASSERT_EQ(walkAll(*ix, r.t, count), 0);
    EXPECT_EQ(count, 100);
    const dmblockaddr leaf = firstLeaf(file, *ix, r.t);
    ASSERT_TRUE(leaf.isSet());
    unsigned char* p = nullptr;
    ASSERT_TRUE(DMgetBlock(file.engine, r.t, file, leaf.segment, leaf.block, p, false));
    EXPECT_TRUE(DMmarkedChecked(p, ix->checkStamp)) << "the walk marked the leaf";
    EXPECT_FALSE(DMmarkedChecked(p, ix->checkStamp + 1)) << "the mark is the checks of one index";
    // Out of its slot unchanged and back from the second tier, the mark comes with the bytes.
    DMcacheEvict(file.engine, DMslotOf(p));
    ASSERT_TRUE(DMgetBlock(file.engine, r.t, file, leaf.segment, leaf.block, p, false));
    EXPECT_TRUE(DMmarkedChecked(p, ix->checkStamp));
    DMcacheEvict(file.engine, DMslotOf(p));
    DMcountChange();
    ASSERT_TRUE(DMgetBlock(file.engine, r.t, file, leaf.segment, leaf.block, p, false));
    EXPECT_FALSE(DMmarkedChecked(p, ix->checkStamp)) << "a change since the checks leaves the copy unmarked";
    ASSERT_EQ(walkAll(*ix, r.t, count), 0);
    ASSERT_TRUE(DMgetBlock(file.engine, r.t, file, leaf.segment, leaf.block, p, false));
    EXPECT_TRUE(DMmarkedChecked(p, ix->checkStamp)) << "checked and marked again";

    // A block changed in memory: the mark goes with the change.
    const std::string before = readFile(path("PEOPLE.DF1"));
    p[510] = 0;
    DMsetBlockDirty(p);
    EXPECT_FALSE(DMmarkedChecked(p, ix->checkStamp));
    EXPECT_EQ(walkAll(*ix, r.t, count), DMerrIndexBroken);
    r.rollback();
    ix->damaged = 0;

    // The same bytes in the file, read again after another process's commit (the generation moves).
    work again(dm);
    ASSERT_EQ(walkAll(*ix, again.t, count), 0) << "the rollback gave the leaf back as it was";
    ASSERT_TRUE(DMgetBlock(file.engine, again.t, file, leaf.segment, leaf.block, p, false));
    ASSERT_TRUE(DMmarkedChecked(p, ix->checkStamp));
    std::string patched = before;
    patched[size_t{leaf.block} * 512 + 510] = 0;
    writeFile(path("PEOPLE.DF1"), patched);
    file.generation++;
    EXPECT_EQ(walkAll(*ix, again.t, count), DMerrIndexBroken);
    again.rollback();
    writeFile(path("PEOPLE.DF1"), before);
    file.generation++;
    ix->damaged = 0;
}

TEST_F(Index, DeletingEveryKeyLeavesTheRootEmpty)
{
    dmindex* ix = indexOn(2);
    {
        work w(dm);
        for (int32_t i = 1; i <= 300; ++i)
            ASSERT_EQ(insert(w.t, i, nameOf(i)), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    EXPECT_GT(ix->blockCount, 30) << "ten 45-byte keys a block";
    dmblockaddr root = ix->root;
    work w(dm);
    // Every other record first (blocks shrink and collapse), then the rest.
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t i = 1 + pass; i <= 300; i += 2) {
            b->setLong(1, i);
            ASSERT_EQ(DMindexSearch(DMsearchAtLeast, w.t, *b, entryOf(1), nullptr, 0, false), 21);
            ASSERT_EQ(DMdeleteRecord(w.t, *b, false), 0);
            if (i % 50 == 0) {
                treeShape tree;
                ASSERT_TRUE(readTree(*ix, w.t, tree)) << tree.fault << " after " << i;
            }
        }
    treeShape tree;
    ASSERT_TRUE(readTree(*ix, w.t, tree)) << tree.fault;
    EXPECT_EQ(tree.blocks, 1);
    EXPECT_TRUE(ix->root == root);
    EXPECT_EQ(entriesIn(*ix, w.t, root), 0);
    EXPECT_EQ(people->recordCount, 0u);
    ASSERT_EQ(w.commit(), 0);
    EXPECT_EQ(ix->blockCount, 1);
    EXPECT_EQ(indexOn(1)->blockCount, 1);
    EXPECT_EQ(indexOn(-1)->blockCount, 1);
}

TEST_F(Index, UniqueKeysAreRefusedBeforeAnythingIsWritten)
{
    work w(dm);
    ASSERT_EQ(insert(w.t, 7, "seven"), 0);
    ASSERT_EQ(insert(w.t, 8, "eight"), 0);
    uint32_t last = people->lastSequence;
    EXPECT_EQ(insert(w.t, 7, "another seven"), 1279);
    EXPECT_EQ(people->lastSequence, last) << "no number used up";
    EXPECT_EQ(people->recordCount, 2u);
    EXPECT_EQ(w.t.pendingError, 0) << "the transaction goes on";
    EXPECT_EQ(walk(w.t, 2).size(), 2u);
    EXPECT_EQ(insert(w.t, 9, "seven"), 0) << "names need not be unique";

    // A rewrite to a taken key is refused; to its own key, or a free one, it is done.
    b->setLong(1, 8);
    ASSERT_EQ(DMindexSearch(DMsearchAtLeast, w.t, *b, entryOf(1), nullptr, 0, false), 21);
    b->setLong(1, 7);
    EXPECT_EQ(DMupdateRecord(w.t, *b), 1279);
    b->setLong(1, 8);
    EXPECT_EQ(DMupdateRecord(w.t, *b), 0);
    b->setLong(1, 80);
    EXPECT_EQ(DMupdateRecord(w.t, *b), 0);
    EXPECT_EQ(walk(w.t, 1), (std::vector<int32_t>{7, 9, 80}));
    ASSERT_EQ(w.commit(), 0);
}

// Every index of the class as its tree holds it: keys, record addresses, blocks and depth.
std::vector<treeShape> allTrees(dmfileclass& c, dmtrans& t)
{
    std::vector<treeShape> out;
    for (dmindex* ix = c.indexes; ix; ix = ix->next) {
        treeShape& tree = out.emplace_back();
        if (!readTree(*ix, t, tree))
            ADD_FAILURE() << tree.fault << " index " << ix->number;
    }
    return out;
}

TEST_F(Index, ARefusedKeyLeavesEveryIndexAsItWas)
{
    // The taken key at the low end, in the middle and at the high end of the tree (where a key
    // is placed from the right edge), with trees of several levels.
    work w(dm);
    for (int32_t i = 1; i <= 400; ++i)
        ASSERT_EQ(insert(w.t, i * 2, nameOf(1000 - i)), 0);
    for (int32_t taken : {2, 400, 800}) {
        SCOPED_TRACE(taken);
        std::vector<treeShape> before = allTrees(*people, w.t);
        std::vector<int32_t> pending;
        for (dmindex* ix = people->indexes; ix; ix = ix->next)
            pending.push_back(ix->blockPending);
        uint32_t last = people->lastSequence;
        EXPECT_EQ(insert(w.t, taken, "a name no record has"), 1279);
        EXPECT_EQ(people->lastSequence, last);
        EXPECT_EQ(people->recordCount, 400u);
        std::vector<treeShape> after = allTrees(*people, w.t);
        ASSERT_EQ(after.size(), before.size());
        size_t k = 0;
        for (dmindex* ix = people->indexes; ix; ix = ix->next, ++k) {
            EXPECT_EQ(after[k].keys, before[k].keys) << "index " << ix->number;
            EXPECT_EQ(after[k].records, before[k].records) << "index " << ix->number;
            EXPECT_EQ(after[k].blocks, before[k].blocks) << "index " << ix->number;
            EXPECT_EQ(ix->blockPending, pending[k]) << "index " << ix->number;
        }
        // The next free key goes in after the refusal, at the same places a fresh descent finds.
        ASSERT_EQ(insert(w.t, taken + 1, "a name no record has"), 0);
        b->setLong(1, taken + 1);
        EXPECT_EQ(DMindexSearch(DMsearchAtLeast, w.t, *b, entryOf(1), nullptr, 0, false), 21);
        ASSERT_EQ(DMdeleteRecord(w.t, *b, false), 0);
    }
    ASSERT_EQ(w.commit(), 0);
}

TEST_F(Index, AscendingDescendingAndScatteredInsertsKeepTheTreesSound)
{
    // Runs of keys above every key, below every key and anywhere, with taken keys among them:
    // every index must hold exactly the records, in order, each found by its key.
    std::mt19937 random(11);
    std::map<int32_t, std::string> model;
    work w(dm);
    int32_t high = 5000, low = 5000;
    for (int run = 0; run < 24; ++run) {
        for (int step = 0; step < 40; ++step) {
            int32_t id = run % 3 == 0 ? ++high : run % 3 == 1 ? --low : static_cast<int32_t>(random() % 10000);
            if (step % 9 == 8 && !model.empty())
                id = model.rbegin()->first;  // the highest key, taken
            std::string text = run % 2 ? nameOf(id) : nameOf(static_cast<int32_t>(random() % 3000));
            int r = insert(w.t, id, text);
            ASSERT_EQ(r, model.count(id) ? 1279 : 0) << id;
            if (r == 0)
                model[id] = text;
        }
    }
    std::vector<int32_t> ids;
    for (auto& [id, text] : model)
        ids.push_back(id);
    EXPECT_EQ(walk(w.t, 1), ids);
    std::reverse(ids.begin(), ids.end());
    EXPECT_EQ(walk(w.t, 1, true), ids);
    for (dmindex* ix = people->indexes; ix; ix = ix->next) {
        treeShape tree;
        ASSERT_TRUE(readTree(*ix, w.t, tree)) << tree.fault << " index " << ix->number;
        EXPECT_EQ(tree.keys.size(), model.size()) << "index " << ix->number;
    }
    for (auto& [id, text] : model) {
        b->setLong(1, id);
        ASSERT_EQ(DMindexSearch(DMsearchAtLeast, w.t, *b, entryOf(1), nullptr, 0, false), 21) << id;
        EXPECT_EQ(name(), text);
    }
    ASSERT_EQ(w.commit(), 0);
}

TEST_F(Index, TheDescriptorInTheIndexRow)
{
    dmindex* ix = indexOn(1);
    work w(dm);
    // Changes not written are given up when the definition is read again.
    for (int32_t i = 1; i <= 50; ++i)
        ASSERT_EQ(insert(w.t, i, nameOf(i)), 0);
    EXPECT_EQ(ix->blockPending, 2);
    ASSERT_TRUE(DMindexReadDescriptor(*ix, w.t));
    EXPECT_EQ(ix->blockPending, 0);
    EXPECT_EQ(ix->descriptorChanged, 0);
    EXPECT_EQ(ix->definitionChanged, 0);
    w.rollback();

    // An empty column 4 reads as zeros; the object keeps its row.
    dmindex scratch(*people, 99, ix->row);
    DMindexDecodeDescriptor(scratch, nullptr, 0);
    EXPECT_EQ(scratch.column, 0);
    EXPECT_EQ(scratch.unique + scratch.disabled + scratch.incomplete + scratch.damaged, 0);
    EXPECT_FALSE(scratch.root.isSet());
    EXPECT_EQ(scratch.blockCount + scratch.keyLength + scratch.entrySize + scratch.perBlock + scratch.splitCount, 0);
    EXPECT_FALSE(scratch.usable());

    // Cleared, the whole descriptor is written with a block count of 0.
    work c(dm);
    ASSERT_EQ(DMindexClear(*ix, c.t), 0);
    EXPECT_EQ(ix->blockCount, DMindexCleared);
    EXPECT_EQ(ix->definitionChanged, 1);
    ASSERT_EQ(c.commit(), 0);
    work r(dm);
    ASSERT_EQ(DMreadRecord(r.t, *f->indexTableBuffer, ix->row, false), 0);
    unsigned char* d = nullptr;
    int32_t length = 0;
    f->indexTableBuffer->getFieldVal(4, false)->getRaw(d, length);
    ASSERT_EQ(length, 23);
    EXPECT_EQ(hex(d, 23), "00 01 01 00 00 00 00 00 00 00 00 00 00 00 00 00 09 0D 00 26 00 00 00");
    r.rollback();
}

TEST_F(Index, ManyChangesAgreeWithAModel)
{
    std::mt19937 random(7);
    std::map<int32_t, std::string> model;  // ID -> name
    for (int round = 0; round < 12; ++round) {
        work w(dm);
        std::map<int32_t, std::string> before = model;
        for (int step = 0; step < 150; ++step) {
            int32_t key = static_cast<int32_t>(random() % 800);
            int what = static_cast<int>(random() % 10);
            b->setLong(1, key);
            int found = DMindexSearch(DMsearchAtLeast, w.t, *b, entryOf(1), nullptr, 0, false);
            ASSERT_EQ(found == 21, model.count(key) == 1) << key;
            std::string text = nameOf(static_cast<int32_t>(random() % 500));
            if (found != 21) {
                ASSERT_EQ(insert(w.t, key, text), 0);
                model[key] = text;
            } else if (what < 4) {
                ASSERT_EQ(DMdeleteRecord(w.t, *b, false), 0);
                model.erase(key);
            } else {
                fldvalbuf v;
                v.setChar(str255(text.c_str(), STRtagInternal), 0);
                b->assignCol(2, v, true, false, false);
                ASSERT_EQ(DMupdateRecord(w.t, *b), 0);
                model[key] = text;
            }
        }
        // Every third round is thrown away.
        bool keep = round % 3 != 2;
        if (keep) {
            ASSERT_EQ(w.commit(), 0);
        } else {
            w.rollback();
            model = before;
        }
        work r(dm);
        std::vector<int32_t> ids;
        for (auto& [k, v] : model)
            ids.push_back(k);
        EXPECT_EQ(walk(r.t, 1), ids) << "round " << round;
        std::reverse(ids.begin(), ids.end());
        EXPECT_EQ(walk(r.t, 1, true), ids);
        std::vector<std::pair<std::string, int32_t>> byName;
        for (auto& [k, v] : model)
            byName.emplace_back(v, k);
        std::vector<int32_t> nameOrder;
        std::vector<int32_t> walked = walk(r.t, 2);
        for (int32_t id : walked)
            nameOrder.push_back(id);
        std::vector<std::string> names;
        for (int32_t id : walked)
            names.push_back(model.count(id) ? model[id] : "?");
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
        EXPECT_EQ(walked.size(), model.size());
        for (dmindex* ix = people->indexes; ix; ix = ix->next) {
            treeShape tree;
            ASSERT_TRUE(readTree(*ix, r.t, tree)) << tree.fault << " index " << ix->column;
            EXPECT_EQ(tree.keys.size(), model.size());
            EXPECT_EQ(tree.blocks, ix->blockCount) << "every block of the tree counted, no more";
            EXPECT_EQ(ix->damaged, 0);
        }
        EXPECT_EQ(people->recordCount, model.size());
        r.rollback();
    }
}

// The keys a rewrite takes out are those of the record as read, even when the buffer's row was
// packed with the change first (the row then differs from the bytes as read, which must not move).
TEST_F(Index, ARowPackedBeforeItsRewriteMovesTheKeysItWasReadUnder)
{
    {
        work w(dm);
        ASSERT_EQ(insert(w.t, 1, "bravo"), 0);
        ASSERT_EQ(insert(w.t, 2, "delta"), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    struct {
        const char* name;
        bool packFirst;
    } cases[] = {{"changed in the row before the rewrite", true}, {"changed as a value only", false}};
    int round = 0;
    for (const auto& c : cases) {
        work w(dm);
        b->setLong(1, 1);
        ASSERT_EQ(DMindexSearch(DMsearchAtLeast, w.t, *b, entryOf(1), nullptr, 0, false), 21) << c.name;
        const std::string name = round++ == 0 ? "zulu" : "alpha";
        fldvalbuf v;
        v.setChar(str255(name.c_str(), STRtagInternal), 0);
        b->assignCol(2, v, true, false, false);
        if (c.packFirst)
            b->packRow(false, true);
        ASSERT_EQ(DMupdateRecord(w.t, *b), 0) << c.name;
        ASSERT_EQ(w.commit(), 0);
        work r(dm);
        EXPECT_EQ(walk(r.t, 2), (name == "zulu" ? std::vector<int32_t>{2, 1} : std::vector<int32_t>{1, 2})) << c.name;
        for (dmindex* ix = people->indexes; ix; ix = ix->next) {
            treeShape tree;
            ASSERT_TRUE(readTree(*ix, r.t, tree)) << tree.fault;
            EXPECT_EQ(tree.keys.size(), 2u) << c.name << ": no key left under the old name";
        }
        r.rollback();
    }
}

TEST_F(Index, AFirstPartShortOfItsColumnIsKnown)
{
    EXPECT_FALSE(DMindexFirstPartShort(*indexOn(1))) << "the whole integer";
    EXPECT_FALSE(DMindexFirstPartShort(*indexOn(2))) << "all 40 characters with the null byte";
    work w(dm);
    struct shortCase {
        int characters;
        int start;
        bool shortPart;
    };
    const shortCase cases[] = {{10, 0, true}, {0, 2, true}, {40, 0, false}};
    for (const shortCase& c : cases) {
        DMkeyDesc k;
        k.order = &f->localisation;
        k.addPart(2, PRcodeChar, 40, c.characters, c.start, false, false, false);
        k.addPart(-1, PRcodeSequence, 4, 0, 0, false, false, true);
        dmindex* ix = DMcreateIndex(w.t, *people, k, str255("", STRtagInternal), 0, 0);
        ASSERT_NE(ix, nullptr);
        EXPECT_EQ(DMindexFirstPartShort(*ix), c.shortPart) << c.characters << " from " << c.start;
    }
    w.rollback();
}

TEST_F(Index, IndexesOutliveTheirFile)
{
    {
        work w(dm);
        for (int32_t i = 1; i <= 120; ++i)
            ASSERT_EQ(insert(w.t, 1000 - i, nameOf(i)), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    closePeople();
    openPeople();
    ASSERT_NE(indexOn(1), nullptr);
    ASSERT_NE(indexOn(2), nullptr);
    work w(dm);
    std::vector<int32_t> ids = walk(w.t, 1);
    ASSERT_EQ(ids.size(), 120u);
    EXPECT_EQ(ids.front(), 880);
    EXPECT_EQ(ids.back(), 999);
    EXPECT_EQ(walk(w.t, 2).front(), 999) << "person 000001";
    w.rollback();
}

}  // namespace

namespace {

// A stored key descriptor from a damaged file whose parts add up to more than an index key can
// hold: the index is not used, and a record read and changed through the class never builds such
// a key (the key images of a record buffer hold 251 bytes).
TEST_F(Index, AStoredKeyLongerThanAnIndexKeyIsRefused)
{
    {
        work w(dm);
        for (int32_t i = 1; i <= 5; ++i)
            ASSERT_EQ(insert(w.t, i, nameOf(i)), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    struct Case {
        const char* what;
        std::vector<int> lengths;
    } cases[] = {
        {"two parts of 200", {200, 200}},
        {"nine parts of 255", {255, 255, 255, 255, 255, 255, 255, 255, 255}},
        {"one part of 252", {252}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            work w(dm);
            dmindex* ix = indexOn(2);
            ASSERT_NE(ix, nullptr);
            std::vector<unsigned char> stored(2 + 8 * c.lengths.size(), 0);
            stored[1] = static_cast<unsigned char>(c.lengths.size());
            for (size_t k = 0; k < c.lengths.size(); ++k) {
                unsigned char* e = stored.data() + 2 + 8 * k;
                BYTEputShortBE(2, e);
                e[2] = PRcodeChar;
                e[4] = static_cast<unsigned char>(c.lengths[k]);
            }
            dmbuffer& rows = *f->indexTableBuffer;
            ASSERT_EQ(DMreadRecord(w.t, rows, ix->row, false), 0);
            fldvalbuf v;
            v.setData(fftBinary, stored.data(), static_cast<int32_t>(stored.size()), 0);
            rows.assignCol(5, v, true, false, false);
            ASSERT_EQ(DMupdateRecord(w.t, rows), 0);
            ASSERT_EQ(w.commit(), 0);
        }
        closePeople();
        openPeople();
        dmindex* ix = indexOn(2);
        ASSERT_NE(ix, nullptr);
        EXPECT_FALSE(ix->usable());
        EXPECT_LE(ix->key.length, DMindexMaxKey);
        work w(dm);
        ASSERT_EQ(DMreadRecord(w.t, *b, b->address.isSet() ? b->address : dmblockaddr{}, false), 0);
        std::vector<int32_t> ids = walk(w.t, 1);
        ASSERT_EQ(ids.size(), 5u);
        // Changing the name moves its key in the damaged index: refused, never written past the key.
        fldvalbuf name;
        name.setChar(str255("renamed", STRtagInternal), 0);
        b->assignCol(2, name, true, false, false);
        int r = DMupdateRecord(w.t, *b);
        EXPECT_TRUE(r == 0 || r == DMerrIndexBroken) << r;
        w.rollback();
    }
}

}  // namespace

namespace {

// The index entry of a column is the first of its column that is whole, not damaged and
// maintained, else the first usable one; asked again and again as a walk steps, it must follow
// every change of those flags and of the class's indexes.
TEST_F(Index, TheIndexOfAColumnFollowsItsFlagsAndTheClassIndexes)
{
    work w(dm);
    ASSERT_EQ(insert(w.t, 1, nameOf(1)), 0);
    dmindex* names = indexOn(2);
    ASSERT_NE(names, nullptr);
    DMkeyDesc k;
    k.order = &f->localisation;
    k.addPart(2, PRcodeChar, 40, 0, 0, false, false, false);
    k.addPart(-1, PRcodeSequence, 4, 0, 0, false, false, true);
    dmindex* second = DMcreateIndex(w.t, *people, k, str255("", STRtagInternal), 0, 0);
    ASSERT_NE(second, nullptr);
    ASSERT_FALSE(second->disabled);
    auto indexOf = [&](int column) {
        DMindexEntry* e = b->findColumnIndex(column);
        return e ? e->index : nullptr;
    };
    struct step {
        const char* what;
        void (*change)(dmindex& names);
        bool namesAnswer;
    } steps[] = {
        {"the first of the column", [](dmindex&) {}, true},
        {"asked again", [](dmindex&) {}, true},
        {"the first not maintained", [](dmindex& n) { n.disabled = 1; }, false},
        {"maintained again", [](dmindex& n) { n.disabled = 0; }, true},
        {"the first damaged", [](dmindex& n) { n.damaged = 1; }, false},
        {"whole again", [](dmindex& n) { n.damaged = 0; }, true},
        {"the first of another key length", [](dmindex& n) { n.entrySize = static_cast<uint8_t>(n.entrySize + 1); },
         false},
        {"of its own key length", [](dmindex& n) { n.entrySize = static_cast<uint8_t>(n.entrySize - 1); }, true},
    };
    for (const step& s : steps) {
        s.change(*names);
        EXPECT_EQ(indexOf(2), s.namesAnswer ? names : second) << s.what;
    }
    EXPECT_EQ(indexOf(1), indexOn(1)) << "another column";
    EXPECT_EQ(indexOf(2), names) << "the column again";
    // Once the other is gone, a first that is not maintained is still the usable one.
    names->disabled = 1;
    ASSERT_EQ(indexOf(2), second);
    DMremoveIndexObject(*people, second);
    EXPECT_EQ(indexOf(2), names);
    // An index given another column from its row leaves the column it had.
    names->disabled = 0;
    ASSERT_EQ(indexOf(2), names);
    names->column = 3;
    DMindexColumnsChanged();
    EXPECT_EQ(indexOf(2), nullptr);
    EXPECT_EQ(indexOf(3), names);
    names->column = 2;
    DMindexColumnsChanged();
    EXPECT_EQ(indexOf(2), names);
    w.rollback();
}

}  // namespace

namespace {

// The entry of the index table's index on class numbers that leads to a row, found by address.
bool classEntryOf(dmdatafile& f, dmtrans& t, const dmblockaddr& row, DMindexHit& out)
{
    dmindex* byClass = DMfindIndexObject(*f.indexTable, 16386);
    if (!byClass)
        return false;
    int r = DMindexFirst(*byClass, t, false, out);
    for (int n = 0; r == 0 && n < 1000; ++n) {
        if (out.address == row)
            return true;
        r = DMindexStep(*byClass, t, true, out);
    }
    return false;
}

// An index whose row in the index table was damaged (its class number no longer the one its entry
// in the table's index on class numbers holds) is dropped and the change committed: the entry goes
// with the row, so the file opens again and the class keeps its other indexes. Left behind, it led
// the next open to a row that was gone, or to the next index's row put in its place.
TEST_F(Index, DroppingAnIndexWhoseRowWasDamagedTakesOutItsTableEntry)
{
    int32_t number = 0;
    {
        work w(dm);
        ASSERT_EQ(insert(w.t, 1, nameOf(1)), 0);
        DMkeyDesc k;
        k.order = &f->localisation;
        k.addPart(2, PRcodeChar, 40, 0, 0, false, false, false);
        k.addPart(-1, PRcodeSequence, 4, 0, 0, false, false, true);
        dmindex* extra = DMcreateIndex(w.t, *people, k, str255("", STRtagInternal), 0, 0);
        ASSERT_NE(extra, nullptr);
        number = extra->number;
        ASSERT_EQ(w.commit(), 0);
    }
    {
        // The row's class number changed under its entry: the entry keeps the key it had.
        work w(dm);
        dmindex* byClass = DMfindIndexObject(*f->indexTable, 16386);
        ASSERT_NE(byClass, nullptr);
        const dmblockaddr row = DMfindIndexObject(*people, number)->row;
        DMindexHit held;
        ASSERT_TRUE(classEntryOf(*f, w.t, row, held));
        dmbuffer& rows = *f->indexTableBuffer;
        ASSERT_EQ(DMreadRecord(w.t, rows, row, false), 0);
        rows.setLong(2, 999);
        ASSERT_EQ(DMupdateRecord(w.t, rows), 0);
        DMindexHit moved;
        ASSERT_TRUE(classEntryOf(*f, w.t, row, moved));
        ASSERT_EQ(DMindexDelete(*byClass, w.t, moved.key, row), 0);
        ASSERT_EQ(DMindexInsert(*byClass, w.t, held.key, row), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    {
        work w(dm);
        dmindex* extra = DMfindIndexObject(*people, number);
        ASSERT_NE(extra, nullptr);
        const dmblockaddr row = extra->row;
        ASSERT_EQ(DMindexDrop(*extra, w.t), 0);
        ASSERT_TRUE(DMwriteClass(*people, w.t));
        ASSERT_EQ(w.commit(), 0);
        DMindexHit left;
        EXPECT_FALSE(classEntryOf(*f, w.t, row, left)) << "the entry went with its row";
        EXPECT_FALSE(DMfindIndexObject(*f->indexTable, 16386)->damaged);
    }
    closePeople();
    openPeople();
    EXPECT_EQ(DMfindIndexObject(*people, number), nullptr);
    ASSERT_NE(indexOn(1), nullptr);
    ASSERT_NE(indexOn(2), nullptr);
    work w(dm);
    EXPECT_EQ(walk(w.t, 1), (std::vector<int32_t>{1}));
}

}  // namespace
