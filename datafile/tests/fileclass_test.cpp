// File classes: the internal tables and indexes of a new file, creating, renaming, the lock mode,
// connections and deletion, clearing, dropping and rebuilding indexes, the conversion check, and
// another process's records; with the directory questions that read the two tables.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>

#include "core/byteorder.h"
#include "core/texts.h"
#include "datafile/classlayer.h"
#include "datafile/directory.h"
#include "datafile/fileclass.h"
#include "datafile/services.h"
#include "datafile/tests/classfixture.h"

namespace {

// One announcement as the services receive it. The texts are copied, because the notice is lent to
// the callback while the tests look at it later.
struct heard {
    std::string event;
    int32_t number;
    std::string name;
    std::string newName;
    int flag;
};

class FileClasses : public ClassTest {
protected:
    void SetUp() override
    {
        // PEOPLE is made here, before the services are set, so its creation is not among the
        // notices and each test starts with an empty list.
        ClassTest::SetUp();
        DMservices s;
        s.notify = [this](const char* event, const DMclassNotice& n) {
            notices.push_back({event, n.number, textOf(n.name), textOf(n.newName), n.flag});
        };
        s.examinerClassesChanged = [this](dmdatafile*) { ++examinerTold; };
        DMsetServices(s);
    }
    // A file class with one connection (to PEOPLE) and an indexed two-part key.
    dmfileclass* makeOrders(dmtrans& t, const char* name = "ORDERS")
    {
        // ORDERS gets three indexes from this definition: the one on the sequence, one for the
        // connection and one for the key below. The definition belongs to this helper, which
        // deletes it once the class is made; the result is null if the creation fails.
        int error = 0;
        recdef* d = RECDEFinit(error);
        RECDEFsetColumnType(*d, 1, fftdesc{fftInteger, 0, 0});
        RECDEFsetColumnName(*d, 1, str255("CUSTOMER", STRtagInternal));
        RECDEFsetColumnType(*d, 2, fftdesc{fftChar, 0, 20});
        RECDEFsetColumnName(*d, 2, str255("ITEM", STRtagInternal));
        RECDEFsetConnection(*d, str255("PEOPLE", STRtagInternal), true);
        RECDEFkeyPart part;
        // ITEM is put first and CUSTOMER added after it, so the index reads (ITEM,CUSTOMER)
        // although the columns stand the other way round.
        part.column = 2;
        RECDEFputKey(*d, 1, part, 0);
        part.column = 1;
        RECDEFaddKeyPart(*d, 1, part);
        dmfileclass* c = DMcreateClass(t, *f, str255(name, STRtagInternal), *d, nullptr, 0);
        RECDEFdelete(d);
        return c;
    }
    std::vector<int32_t> classesByName(dmtrans& t)
    {
        std::vector<int32_t> out;
        int32_t n = 0;
        // Starting from 0, each call moves n to the next class by name. The limit of 100 keeps a
        // faulty order from looping for ever.
        for (int i = 0; i < 100 && DIRnextFileClass(t, *f, n); ++i)
            out.push_back(n);
        // The value left at the end is added as well, so the expected lists close with 0 and also
        // check that n was reset.
        out.push_back(n);
        return out;
    }
    std::string indexText(dmtrans& t, int32_t index)
    {
        str255 text;
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
        EXPECT_EQ(DIRindexText(t, *f, index, text), 0);
        return textOf(text);
    }
    std::vector<heard> notices;
    int examinerTold = 0;
};

std::string loaded(int number)
{
    str255 s;
    RESloadString(number, s);
    return textOf(s);
}

TEST_F(FileClasses, ANewFileHasItsTablesAndTheirFourIndexes)
{
    work w(dm);
    ASSERT_NE(f->classTable, nullptr);
    std::vector<int32_t> numbers;
    for (dmfileclass* table : {f->indexTable, f->classTable})
        for (dmindex* ix = table->indexes; ix; ix = ix->next)
            numbers.push_back(ix->number);
    // Sorted, as the test is about which numbers exist and not about how the lists are linked.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int32_t>{16385, 16386, 16387, 16388}));
    EXPECT_EQ(indexText(w.t, 16385), "(" + loaded(12601) + ")");
    EXPECT_EQ(indexText(w.t, 16386), "(HI2)");
    EXPECT_EQ(indexText(w.t, 16388), "(HS2)");
    // The two internal tables, 257 and 258, are system classes; an ordinary class and a number
    // without a class both answer false.
    EXPECT_TRUE(DIRfileClassFlag(w.t, *f, 257));
    EXPECT_TRUE(DIRfileClassFlag(w.t, *f, 258));
    EXPECT_FALSE(DIRfileClassFlag(w.t, *f, people->number));
    EXPECT_FALSE(DIRfileClassFlag(w.t, *f, 9999));
    // The header keeps the root of the index on the index table's file class numbers.
    dmindex* byClass = DMfindIndexObject(*f->indexTable, 16386);
    ASSERT_NE(byClass, nullptr);
    EXPECT_TRUE(byClass->root == f->indexRoot);
    // Reads the header from the disk: the address at byte 24 must be the root that the open file
    // holds in memory.
    std::string header = readFile(path("PEOPLE.DF1")).substr(0, 512);
    EXPECT_TRUE(DMdecodeAddress(true, reinterpret_cast<const unsigned char*>(header.data()) + 24) == f->indexRoot);
    w.rollback();
}

TEST_F(FileClasses, CreatingNumbersClassesAndIndexesAndAnnouncesThem)
{
    EXPECT_EQ(people->number, 513) << "file classes from 513";
    std::vector<int32_t> numbers;
    for (dmindex* ix = people->indexes; ix; ix = ix->next)
        numbers.push_back(ix->number);
    EXPECT_EQ(numbers, (std::vector<int32_t>{16641, 16642, 16643})) << "the sequence index, ID and NAME";
    work w(dm);
    EXPECT_EQ(indexText(w.t, 16642), "(ID)");
    EXPECT_EQ(indexText(w.t, 16641), "(" + loaded(12601) + ")");

    // Creating a name that exists answers the class there and still announces it.
    recdef* d = peopleDefinition();
    // The lower-case name finds PEOPLE, so the object that is already there comes back and no
    // second class is made.
    dmfileclass* again = DMcreateClass(w.t, *f, str255("people", STRtagInternal), *d, nullptr, 0);
    RECDEFdelete(d);
    EXPECT_EQ(again, people);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].event, "$v4_newslot");
    EXPECT_EQ(notices[0].number, 513);
    EXPECT_EQ(examinerTold, 1);

    dmfileclass* orders = makeOrders(w.t);
    ASSERT_NE(orders, nullptr);
    // The next free number after PEOPLE's 513; its index numbers below likewise go on from 16643.
    EXPECT_EQ(orders->number, 514);
    EXPECT_EQ(orders->connectionCount, 1);
    EXPECT_EQ(orders->connections[0], -1) << "resolved on first need";
    // Looks up the connected name and replaces -1 by PEOPLE's number 513. This changes the object
    // in memory; the text of the connection index is made from the row and still lacks the name
    // below.
    ASSERT_EQ(DMresolveConnections(w.t, *orders, nullptr), 0);
    EXPECT_EQ(orders->connections[0], 513);
    numbers.clear();
    for (dmindex* ix = orders->indexes; ix; ix = ix->next)
        numbers.push_back(ix->number);
    EXPECT_EQ(numbers, (std::vector<int32_t>{16644, 16645, 16646}));
    EXPECT_EQ(indexText(w.t, 16645), "(" + loaded(12602) + ")") << "the row's connection is not resolved yet";
    EXPECT_EQ(indexText(w.t, 16646), "(ITEM,CUSTOMER)");
    str255 text;
    // An index number that does not exist gives error 22 and an empty text.
    EXPECT_EQ(DIRindexText(w.t, *f, 17000, text), 22);
    EXPECT_EQ(text.length(), 0);
    ASSERT_EQ(w.commit(), 0);

    // All of it is in the file.
    closePeople();
    // Opening again discards the objects in memory, so the numbers, the connection and the index
    // texts below come from the file.
    openPeople();
    work r(dm);
    dmfileclass* reopened = DIRfileClassObject(r.t, *f, 514);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->connections[0], 513);
    EXPECT_EQ(textOf(reopened->name), "ORDERS");
    numbers.clear();
    for (dmindex* ix = reopened->indexes; ix; ix = ix->next)
        numbers.push_back(ix->number);
    EXPECT_EQ(numbers, (std::vector<int32_t>{16644, 16645, 16646}));
    EXPECT_EQ(indexText(r.t, 16645), "(" + loaded(12602) + "PEOPLE)") << "the connection index";
    r.rollback();
}

TEST_F(FileClasses, AClassMadeInARolledBackTransactionIsGone)
{
    {
        work w(dm);
        ASSERT_NE(makeOrders(w.t), nullptr);
        w.rollback();
    }
    work w(dm);
    int32_t number = 0;
    // Both ways to find the class have to fail: the row in the class table and the object in
    // memory.
    EXPECT_FALSE(DIRfindFileClass(w.t, *f, str255("ORDERS", STRtagInternal), number));
    EXPECT_EQ(DMclassByName(*f, w.t, str255("ORDERS", STRtagInternal), true, false), nullptr);
    dmfileclass* orders = makeOrders(w.t);
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->number, 514) << "the number was not used up";
    ASSERT_EQ(w.commit(), 0);
}

TEST_F(FileClasses, RenamingAndTheLockModeAreAnnouncedWhateverHappens)
{
    work w(dm);
    // A new name equal to the old one succeeds and is announced like any other.
    EXPECT_EQ(DMrenameClass(w.t, *f, 513, str255("PEOPLE", STRtagInternal)), 0);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].event, "$v4_slotnamechange");
    EXPECT_EQ(notices[0].name, "PEOPLE");
    EXPECT_EQ(DMrenameClass(w.t, *f, 513, str255("Persons", STRtagInternal)), 0);
    EXPECT_EQ(textOf(people->name), "Persons");
    EXPECT_EQ(notices.back().newName, "Persons");
    EXPECT_EQ(DMrenameClass(w.t, *f, 257, str255("X", STRtagInternal)), 1267) << "a system class";
    EXPECT_EQ(DMrenameClass(w.t, *f, 600, str255("X", STRtagInternal)), 1265) << "no such class";
    // The four are the rename to the same name, the one to Persons, and the two refused ones for
    // 257 and 600.
    EXPECT_EQ(notices.size(), 4u) << "announced in every case";
    EXPECT_EQ(DMsetUniqueLocks(w.t, *f, 513, true), 0);
    EXPECT_EQ(people->uniqueLocks, 1);
    EXPECT_EQ(notices.back().event, "$v4_slotuniquechange");
    EXPECT_EQ(notices.back().flag, 1);
    ASSERT_EQ(w.commit(), 0);

    work r(dm);
    int32_t number = 0;
    EXPECT_TRUE(DIRfindFileClass(r.t, *f, str255("PERSONS", STRtagInternal), number)) << "any case";
    EXPECT_EQ(number, 513);
    // The old name must be gone from the name index, and the number, which held 513 from the
    // search before, is set to 0.
    EXPECT_FALSE(DIRfindFileClass(r.t, *f, str255("PEOPLE", STRtagInternal), number));
    EXPECT_EQ(number, 0);
    DIRclassInfo info;
    ASSERT_EQ(DIRfileClassInfo(r.t, *f, 513, info), 0);
    EXPECT_TRUE(info.uniqueLocks);
    r.rollback();
}

TEST_F(FileClasses, AConnectedClassBlocksTheDeletionOfItsTarget)
{
    work w(dm);
    dmfileclass* orders = makeOrders(w.t);
    ASSERT_NE(orders, nullptr);
    ASSERT_EQ(DMresolveConnections(w.t, *orders, nullptr), 0);
    // Gives PEOPLE a data block, which is counted among the freed blocks below.
    ASSERT_EQ(insert(w.t, 1, "one"), 0);
    ASSERT_EQ(w.commit(), 0);

    work d(dm);
    int32_t blocked = 0, by = 0;
    int32_t system[] = {257};
    EXPECT_EQ(DMcanDeleteClasses(d.t, *f, system, 1, blocked, by), 1266);
    EXPECT_EQ(blocked, 257);
    int32_t both[] = {513, 514};
    EXPECT_EQ(DMcanDeleteClasses(d.t, *f, both, 2, blocked, by), 1238) << "PEOPLE has a record buffer";
    EXPECT_EQ(blocked, 513);
    // The deletion makes the same check itself and refuses with the same error, so nothing is lost
    // when a caller did not ask first.
    EXPECT_EQ(DMdeleteClasses(d.t, *f, both, 2), 1238);
    // The record buffer is what blocked PEOPLE. The pointer is set to null so that it is not used
    // or deleted again.
    delete b;
    b = nullptr;
    int32_t peopleOnly[] = {513};
    // With the buffer gone the connection is what remains: ORDERS, 514, refers to PEOPLE and is
    // not in the list. With both in the list, as below, nothing would be left pointing to a
    // deleted class.
    EXPECT_EQ(DMcanDeleteClasses(d.t, *f, peopleOnly, 1, blocked, by), 1237);
    EXPECT_EQ(blocked, 513);
    EXPECT_EQ(by, 514);
    EXPECT_EQ(DMcanDeleteClasses(d.t, *f, both, 2, blocked, by), 0);
    DMfileStats before;
    ASSERT_EQ(DMfileStatistics(*f, d.t, before), 0);
    EXPECT_EQ(DMdeleteClasses(d.t, *f, both, 2), 0);
    DMfileStats after;
    ASSERT_EQ(DMfileStatistics(*f, d.t, after), 0);
    // One data block of PEOPLE and three index roots for each of the two classes make 7; removing
    // the rows may free more, hence at least.
    EXPECT_GE(after.freeBlocks - before.freeBlocks, 7u) << "a data block, six index roots and their rows";
    ASSERT_EQ(d.commit(), 0);
    int deleted = 0;
    for (const heard& h : notices)
        deleted += h.event == "$v4_slotdeleted";
    EXPECT_EQ(deleted, 2);

    work r(dm);
    EXPECT_EQ(classesByName(r.t), (std::vector<int32_t>{257, 258, 0})) << "the tables alone, in name order";
    // Two objects are left in the list, those of the internal tables.
    EXPECT_EQ(f->classes->next->next, nullptr);
    r.rollback();
}

TEST_F(FileClasses, DirectoryInformation)
{
    work w(dm);
    for (int32_t i = 1; i <= 100; ++i)
        ASSERT_EQ(insert(w.t, i, std::string(static_cast<size_t>(i % 30), 'x')), 0);
    dmfileclass* orders = makeOrders(w.t, "Backorders");
    ASSERT_NE(orders, nullptr);
    ASSERT_EQ(w.commit(), 0);

    work r(dm);
    DIRclassInfo info;
    ASSERT_EQ(DIRfileClassInfo(r.t, *f, 513, info), 0);
    EXPECT_EQ(textOf(info.name), "PEOPLE");
    EXPECT_EQ(info.columns, 3);
    EXPECT_EQ(info.records, 100u);
    // The average is a whole number, the bytes of data divided by the 100 records, rounded down.
    EXPECT_EQ(info.averageSize, people->dataBytes / 100);
    EXPECT_GE(info.longestSize, info.averageSize);
    EXPECT_FALSE(info.system);
    // The block count reported for a class is its data blocks plus the blocks of its indexes, so
    // ORDERS without a record still has 3.
    int32_t indexBlocks = 0;
    for (dmindex* ix = people->indexes; ix; ix = ix->next)
        indexBlocks += ix->blockCount;
    EXPECT_EQ(info.blocks, static_cast<int32_t>(people->dataBlocks) + indexBlocks);
    ASSERT_EQ(DIRfileClassInfo(r.t, *f, 514, info), 0);
    EXPECT_EQ(info.records, 0u);
    // With no records the average is given as 0, and there is no division by the count.
    EXPECT_EQ(info.averageSize, 0u);
    EXPECT_EQ(info.blocks, 3) << "the roots of its three indexes";
    EXPECT_EQ(DIRfileClassInfo(r.t, *f, 999, info), 22);

    // Names in order (Backorders, File classes, Indexes, PEOPLE), case aside.
    std::vector<int32_t> order = classesByName(r.t);
    str255 tables, indexes;
    RESloadString(25011, tables);
    RESloadString(25012, indexes);
    // Four classes and the closing 0. Backorders, number 514, comes first, so the order is by name
    // and not by number.
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order.front(), 514);
    EXPECT_EQ(order.back(), 0);
    str255 name;
    DIRfileClassName(r.t, *f, 513, name);
    EXPECT_EQ(textOf(name), "PEOPLE");
    DIRfileClassName(r.t, *f, 999, name);
    EXPECT_EQ(name.length(), 0);
    int32_t n = 12345;
    EXPECT_FALSE(DIRnextFileClass(r.t, *f, n)) << "a number with no row ends it";
    EXPECT_EQ(n, 0);
    r.rollback();
}

// A class row whose name no longer matches its entry in the name index (a damaged file) must not
// send the enumeration back to entries it has passed.
TEST_F(FileClasses, TheNameOrderEndsWhenARowNoLongerMatchesItsEntry)
{
    work w(dm);
    ASSERT_NE(makeOrders(w.t), nullptr);
    ASSERT_NE(makeOrders(w.t, "QUOTES"), nullptr);
    ASSERT_EQ(classesByName(w.t), (std::vector<int32_t>{257, 258, 514, 513, 515, 0}));
    str255 name;
    // Reading the name also leaves the row of class 515 in the class table's buffer, which the
    // change below relies on.
    DIRfileClassName(w.t, *f, 515, name);
    ASSERT_EQ(textOf(name), "QUOTES");
    fldvalbuf goods;
    goods.setChar(str255("GOODS", STRtagInternal), 0);
    f->classTableBuffer->assignCol(2, goods, true, false, false);
    dmindex* byName = DMfindIndexObject(*f->classTable, 16388);
    ASSERT_NE(byName, nullptr);
    // A disabled index is not kept up to date by the update, so the entry stays at QUOTES while
    // the row says GOODS.
    byName->disabled = 1;  // the row changes, its entry stays
    ASSERT_EQ(DMupdateRecord(w.t, *f->classTableBuffer), 0);
    byName->disabled = 0;
    DIRfileClassName(w.t, *f, 515, name);
    ASSERT_EQ(textOf(name), "GOODS");
    // Going on from the row's name GOODS would lead back to ORDERS, which has been passed, so the
    // search has to continue from the entry's own key.
    EXPECT_EQ(classesByName(w.t), (std::vector<int32_t>{257, 258, 514, 513, 515, 0}))
        << "each class once, in the order of the entries";
    w.rollback();
}

// An entry of the name index that ends in number 0 (no class has it) ends the enumeration: a
// caller that took it for a number would start over from the first class.
TEST_F(FileClasses, AnEntryOfNumberZeroEndsTheNameOrder)
{
    // The index object goes when the file is closed, so its root and sizes are taken first.
    dmindex* byName = DMfindIndexObject(*f->classTable, 16388);
    ASSERT_NE(byName, nullptr);
    // Blocks are 512 bytes long, so block 3 would start at byte 1536. The root is read as a leaf,
    // which holds while the entries of these few classes fit into one block.
    const size_t leaf = size_t{byName->root.block} * 512;
    const size_t entrySize = static_cast<size_t>(byName->entrySize);
    const size_t keyLength = static_cast<size_t>(byName->keyLength);
    closePeople();
    std::string bytes = readFile(path("PEOPLE.DF1"));
    ASSERT_GT(bytes.size(), leaf + 512);
    const auto* block = reinterpret_cast<const unsigned char*>(bytes.data() + leaf);
    // The number of entries is a big-endian short at byte 4 of the block, and the entries start at
    // byte 6.
    const int entries = BYTEgetShortBE(block + 4);
    bool patched = false;
    for (int i = 0; i < entries; ++i) {
        // The class number is the last 4 bytes of each key. With entries of 40 bytes and keys of
        // 30, the number of the second entry would be at leaf + 6 + 40 + 26.
        const size_t number = leaf + 6 + static_cast<size_t>(i) * entrySize + keyLength - 4;
        if (BYTEgetLongBE(reinterpret_cast<const unsigned char*>(bytes.data() + number)) == 513) {
            bytes.replace(number, 4, std::string(4, '\0'));  // PEOPLE's entry now names class 0
            patched = true;
        }
    }
    // Without this check the test could go on with an unchanged file and prove nothing.
    ASSERT_TRUE(patched);
    writeFile(path("PEOPLE.DF1"), bytes);
    ASSERT_EQ(open("PEOPLE.DF1", f), 0);
    work r(dm);
    std::vector<int32_t> order = classesByName(r.t);
    // PEOPLE's entry comes after the two tables, so they are still listed and the enumeration ends
    // where PEOPLE would have been.
    EXPECT_EQ(order, (std::vector<int32_t>{257, 258, 0}));
    r.rollback();
}

TEST_F(FileClasses, DroppedIndexesWaitForTheirRebuild)
{
    work w(dm);
    // The IDs go in from 99 down to 20, so the ID order expected later is not the order of
    // insertion.
    for (int32_t i = 1; i <= 80; ++i)
        ASSERT_EQ(insert(w.t, 100 - i, "n" + std::to_string(i)), 0);
    // Dropping gives up the tree but keeps the index object, marked as disabled and incomplete, so
    // that it can be rebuilt later.
    ASSERT_EQ(DMdropIndexes(w.t, *f, 513), 0);
    dmindex* ix = indexOn(1);
    EXPECT_EQ(ix->disabled, 1);
    EXPECT_EQ(ix->incomplete, 1);
    EXPECT_FALSE(ix->root.isSet());
    EXPECT_EQ(indexOn(-1)->disabled, 0) << "the sequence index stays";
    ASSERT_EQ(insert(w.t, 500, "n500"), 0) << "not kept while disabled";
    treeShape tree;
    ASSERT_TRUE(readTree(*ix, w.t, tree));
    // The insert above succeeded without an entry in the dropped index, so the tree is empty.
    EXPECT_EQ(tree.keys.size(), 0u);
    EXPECT_EQ(DMdropIndexes(w.t, *f, 600), 1233);

    dmindex* list[] = {indexOn(1), indexOn(2)};
    ASSERT_EQ(DMrebuildIndexes(w.t, *people, list, 2, false), 0);
    // The flags are added up, so one comparison shows that none of the three is set.
    EXPECT_EQ(ix->disabled + ix->incomplete + ix->damaged, 0);
    std::vector<int32_t> ids = walk(w.t, 1);
    // The 80 records and the one stored while the index was disabled: the rebuild reads the
    // records, so that one is found too.
    ASSERT_EQ(ids.size(), 81u);
    EXPECT_EQ(ids.front(), 20);
    EXPECT_EQ(ids.back(), 500);
    ASSERT_EQ(w.commit(), 0);

    // Cleared, a class keeps its indexes but no records or blocks.
    work c(dm);
    ASSERT_EQ(DMclearClass(c.t, *people), 0);
    EXPECT_EQ(people->recordCount, 0u);
    EXPECT_EQ(people->dataBlocks, 0u);
    EXPECT_EQ(people->lastSequence, 0u);
    EXPECT_EQ(walk(c.t, 1).size(), 0u);
    ASSERT_EQ(insert(c.t, 1, "again"), 0);
    // Clearing sets the last sequence to 0, so the next record starts again at 1.
    EXPECT_EQ(b->sequence, 1u);
    ASSERT_EQ(c.commit(), 0);
}

TEST_F(FileClasses, ReadOnlyFilesChangeNothing)
{
    closePeople();
    ASSERT_EQ(open("PEOPLE.DF1", f, false, true), 0);
    work w(dm);
    // The earlier object went with the closed file, so the class is fetched again from the file
    // opened read-only.
    people = DMclassByNumber(*f, w.t, 513, true);
    ASSERT_NE(people, nullptr);
    EXPECT_EQ(DMrenameClass(w.t, *f, 513, str255("X", STRtagInternal)), 1593);
    // Unlike the refusals for a system or unknown class, which are announced, this one comes
    // before the notice.
    EXPECT_TRUE(notices.empty()) << "refused before anything";
    EXPECT_EQ(DMsetUniqueLocks(w.t, *f, 513, true), 1593);
    EXPECT_EQ(DMdropIndexes(w.t, *f, 513), 1593);
    EXPECT_EQ(DMclearClass(w.t, *people), 1593);
    int32_t list[] = {513};
    EXPECT_EQ(DMdeleteClasses(w.t, *f, list, 1), 1593);
    recdef* d = peopleDefinition();
    EXPECT_EQ(DMcreateClass(w.t, *f, str255("NEW", STRtagInternal), *d, nullptr, 0), nullptr);
    RECDEFdelete(d);
    // DMcreateClass returns a pointer, so its error is left in the transaction, while the calls
    // above return theirs.
    EXPECT_EQ(w.t.pendingError, 1593);
    w.rollback();
}

TEST_F(FileClasses, AnotherProcessesRecordsAreSeen)
{
    closePeople();
    openPeople(true);
    {
        work w(dm);
        ASSERT_EQ(insert(w.t, 1, "mine"), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    // The child adds 59 records, IDs 2 to 60, in its own process. Its result tells which step
    // failed: 2 for an insert and 3 for the commit.
    int child = forkChild([&]() {
        work w(dm);
        for (int32_t i = 2; i <= 60; ++i)
            if (insert(w.t, i, "theirs") != 0)
                return 2;
        return w.commit() == 0 ? 0 : 3;
    });
    // The child has to be finished before the parent reads, or its commit might not be there yet.
    ASSERT_EQ(waitChild(child), 0);
    work w(dm);
    // Loading the class again brings in the child's changes: the one record from here and its 59
    // make 60.
    ASSERT_TRUE(DMloadClass(*people, w.t, false, true));
    EXPECT_EQ(people->recordCount, 60u);
    EXPECT_EQ(walk(w.t, 1).size(), 60u) << "the index blocks are read again";
    // The walk goes backwards by NAME, so the last ID is that of the smallest name, and "mine"
    // sorts before "theirs".
    EXPECT_EQ(walk(w.t, 2, true).back(), 1) << "mine sorts first by name";
    w.rollback();
}

TEST_F(FileClasses, AConvertedFileWithAnEarlyClassIsPutBack)
{
    work w(dm);
    recdef* d = peopleDefinition(false, false);
    // The last argument asks for number 50, below the usual start of 513; the 0 passed elsewhere
    // lets the next free number be taken.
    dmfileclass* early = DMcreateClass(w.t, *f, str255("EARLY", STRtagInternal), *d, nullptr, 50);
    RECDEFdelete(d);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->number, 50);
    early->kept[24] = 1;  // a field that the older version needs
    // Marks the descriptor as changed, so the commit writes the byte set above to the file.
    early->descriptorChanged = 1;
    ASSERT_EQ(w.commit(), 0);
    closePeople();
    std::string bytes = readFile(path("PEOPLE.DF1"));
    // The first byte holds the file's version; with 42 there the file is taken for one of an older
    // version.
    bytes[0] = 42;
    writeFile(path("PEOPLE.DF1"), bytes);
    // The final 1 asks for the conversion. It is refused because of the class EARLY, and the file
    // must be left with its old version byte.
    EXPECT_EQ(open("PEOPLE.DF1", f, false, false, 1), 25236);
    // The open failed, so f is cleared before the next one sets it.
    f = nullptr;
    EXPECT_EQ(readFile(path("PEOPLE.DF1"))[0], 42) << "the old version byte stays";
    ASSERT_EQ(open("PEOPLE.DF1", f, false, true), 0) << "read-only it opens as it is";
}

}  // namespace
