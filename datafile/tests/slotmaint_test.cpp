// Maintenance of a file class: comparing definitions (the category of a change), changing the
// definition (indexes only, or every record converted), rebuilding indexes, and a read-only file.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "datafile/check.h"
#include "datafile/classlayer.h"
#include "datafile/errnums.h"
#include "datafile/services.h"
#include "datafile/slotmaint.h"
#include "datafile/tests/classfixture.h"
#include "values/packedcodes.h"

namespace {

// Fixture for the maintenance tests. A test takes a fresh copy of the people definition, alters
// it, and passes it to DMcompareSlotDef or DMchangeSlotDef against the open file. After a change
// the tests reopen the file or look the class up again by number, so that they check what the
// change left behind and not objects from before it.
class SlotMaintenance : public ClassTest {
protected:
    // The people definition with changes made by the caller.
    struct definition {
        // Owned here and freed by the destructor, so a definition must not be copied: two
        // destructors would free one recdef. Each instance starts from the unchanged people
        // definition, so changes made to an earlier one have to be repeated.
        recdef* d = peopleDefinition();
        ~definition() { RECDEFdelete(d); }
    };
    // Inserts IDs 1 to n with amounts of ten times the ID. Without a name, record i is called
    // "person " + (100 - i), so name order runs against ID order: ID 1 is "person 99" and ID 40 is
    // "person 60". That holds up to n = 90, after which the numbers lose their second digit and no
    // longer sort as text. With a name given, all records share it, which is how duplicates are
    // made.
    void fill(int n, const std::string& name = "")
    {
        work w(dm);
        for (int i = 1; i <= n; ++i)
            ASSERT_EQ(insert(w.t, i, name.empty() ? "person " + std::to_string(100 - i) : name, i * 10), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    // Closing also drops the file's problem log, so a test that needs the log reads it before
    // calling this.
    void reopen()
    {
        closePeople();
        openPeople();
    }
    // Read from people at each call, so it needs the people class to be open.
    int32_t slot() const { return people->number; }
};

// The expected categories are 0 for no rework, 4 for indexes only, 5 for converted records and 6
// for a forced change. definitionChanged is independent of them: a renamed column sets it at
// category 0, while a new column length gives category 5 without it. Comparing leaves the file as
// it is, so the cases do not affect each other.
TEST_F(SlotMaintenance, TheCategoryOfAChange)
{
    struct {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(recdef&);
        int category;
        bool definitionChanged;
    } cases[] = {
        {"nothing", [](recdef&) {}, 0, false},
        {"a column renamed", [](recdef& d) { RECDEFsetColumnName(d, 3, str255("TOTAL", STRtagInternal)); }, 0, true},
        {"the name index descending", [](recdef& d) { RECDEFsetIndexOption(d, 2, DMoptionDescending); }, 4, false},
        {"the name index unique", [](recdef& d) { RECDEFsetIndexOption(d, 2, DMoptionUnique); }, 4, false},
        {"the name index dropped", [](recdef& d) { RECDEFdeleteIndex(d, 2); }, 4, false},
        {"an index on AMOUNT added",
         [](recdef& d) {
             RECDEFkeyPart part;
             part.column = 3;
             RECDEFputKey(d, 3, part, 0);
         },
         4, false},
        {"a column added",
         [](recdef& d) {
             // People has three columns; setting the type of number 4 is what adds one.
             RECDEFsetColumnType(d, 4, fftdesc{fftChar, 0, 20});
             RECDEFsetColumnName(d, 4, str255("NOTE", STRtagInternal));
         },
         5, true},
        {"a column's length changed",
         [](recdef& d) {
             RECDEFsetColumnType(d, 2, fftdesc{fftChar, 0, 60});
         },
         5, false},
    };
    for (const auto& c : cases) {
        definition nd;
        c.change(*nd.d);
        DMslotComparison out;
        ASSERT_EQ(DMcompareSlotDef(*f, slot(), *nd.d, out), 0) << c.what;
        EXPECT_EQ(out.category, c.category) << c.what;
        EXPECT_EQ(out.definitionChanged, c.definitionChanged) << c.what;
    }
    definition same;
    DMslotComparison out;
    // The last argument forces the result: this definition equals the stored one and would
    // otherwise give category 0.
    ASSERT_EQ(DMcompareSlotDef(*f, slot(), *same.d, out, true), 0);
    EXPECT_EQ(out.category, 6) << "forced";
    EXPECT_EQ(DMcompareSlotDef(*f, 9999, *same.d, out), DMerrNoSlot);
    EXPECT_EQ(DMchangeSlotDef(*f, 9999, *same.d, 5), DMerrNoSlot);
    EXPECT_EQ(DMchangeSlotDef(*f, 257, *same.d, 5), 1267) << "the file class table keeps its definition";
}

// Copies a list in its own order into a vector, which the test macros can compare and print.
std::vector<int32_t> values(const DMptrList& list)
{
    return std::vector<int32_t>(list.begin(), list.end());
}

TEST(DMptrList, AddsAtTheFrontRemovesAGivenCellAndWalksByPosition)
{
    DMptrList list;
    EXPECT_TRUE(list.empty());
    // add() returns the new cell, which is the handle remove() takes later. Adding 3, 2, 1 at the
    // front reads back as 1, 2, 3.
    DMptrList::cell* three = list.add(3);
    DMptrList::cell* two = list.add(2);
    DMptrList::cell* one = list.add(1);
    EXPECT_EQ(values(list), (std::vector<int32_t>{1, 2, 3}));
    std::vector<int32_t> walked;
    // next(nullptr) gives the first cell, and a null result ends the walk.
    for (const DMptrList::cell* at = list.next(nullptr); at; at = list.next(at))
        walked.push_back(at->value);
    EXPECT_EQ(walked, (std::vector<int32_t>{1, 2, 3}));

    DMptrList copy = list;
    EXPECT_TRUE(list.remove(two));
    EXPECT_EQ(values(list), (std::vector<int32_t>{1, 3}));
    // The copy's first cell holds 1, and so does a cell still in this list. The refusal therefore
    // shows that remove() goes by the cell itself and not by its value.
    EXPECT_FALSE(list.remove(copy.next(nullptr))) << "a cell of another list";
    EXPECT_TRUE(list.remove(one));
    EXPECT_TRUE(list.remove(three));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(values(copy), (std::vector<int32_t>{1, 2, 3})) << "the copy owns its own cells";
    EXPECT_TRUE(copy.contains(2));
    EXPECT_EQ(copy.count(), 3);
}

// Column 3 is changed before column 2 on purpose: the lists must follow the numbering of the
// definitions, not the order in which the changes were made.
TEST_F(SlotMaintenance, TheComparisonListsKeepTheOrderOfTheDefinitions)
{
    definition nd;
    RECDEFsetColumnType(*nd.d, 3, fftdesc{fftChar, 0, 12});
    RECDEFsetColumnType(*nd.d, 2, fftdesc{fftChar, 0, 60});
    RECDEFdeleteIndex(*nd.d, 2);
    for (int option : {0, DMoptionUnique}) {
        RECDEFkeyPart part;
        // The count is taken anew on each pass, so both indexes go to the end: first a plain one
        // on column 3, then a unique one on the same column.
        part.column = 3;
        RECDEFputKey(*nd.d, RECDEFindexCount(nd.d) + 1, part, option);
    }
    DMslotComparison out;
    ASSERT_EQ(DMcompareSlotDef(*f, slot(), *nd.d, out), 0);
    EXPECT_EQ(values(out.storageChanged), (std::vector<int32_t>{2, 3}));
    int count = RECDEFindexCount(nd.d);
    // The two appended indexes are the last two numbers, lowest first.
    EXPECT_EQ(values(out.add), (std::vector<int32_t>{count - 1, count}));
    EXPECT_EQ(out.drop.count(), 1) << "the name index";
}

TEST_F(SlotMaintenance, ADirectionChangeConvertsNoRecord)
{
    fill(30);
    // Taken before the change. If any record were rewritten at another size or into new blocks,
    // these totals would differ afterwards.
    uint32_t bytes = people->dataBytes, blocks = people->dataBlocks;
    std::vector<int32_t> byName;
    {
        work w(dm);
        byName = walk(w.t, 2);
    }
    definition nd;
    RECDEFsetIndexOption(*nd.d, 2, DMoptionDescending);
    DMslotComparison out;
    ASSERT_EQ(DMcompareSlotDef(*f, slot(), *nd.d, out), 0);
    ASSERT_EQ(out.changed.size(), 1u);
    EXPECT_TRUE(out.anyDescending);
    ASSERT_EQ(DMchangeSlotDef(*f, slot(), *nd.d, 0), 0);
    reopen();
    EXPECT_EQ(indexOn(2)->descending, 1);
    EXPECT_EQ(indexOn(1)->descending, 0);
    EXPECT_EQ(people->dataBytes, bytes);
    EXPECT_EQ(people->dataBlocks, blocks);
    {
        work w(dm);
        // Only the index's descending mark changes; a walk gives the same sequence as before, so
        // descending order is not a matter of how entries are stored.
        EXPECT_EQ(walk(w.t, 2), byName) << "the entries stay ascending";
    }
    ASSERT_EQ(DMcompareSlotDef(*f, slot(), *nd.d, out), 0);
    EXPECT_EQ(out.category, 0) << "the definition is the file class's now";
}

TEST_F(SlotMaintenance, AnAddedColumnRewritesEveryRecordAndRebuildsTheIndexes)
{
    fill(40);
    definition nd;
    RECDEFsetColumnType(*nd.d, 4, fftdesc{fftChar, 0, 20});
    RECDEFsetColumnName(*nd.d, 4, str255("NOTE", STRtagInternal));
    std::vector<std::string> shown;
    int open = 0;
    DMservices services;
    // The comma expression records the text, counts the opening and then answers true.
    // workingClose counts down, so zero at the end means that openings and closings balanced.
    services.workingOpen = [&](const strxxx& text) { return shown.push_back(textOf(text)), ++open, true; };
    services.workingUpdate = [&](const strxxx& text) { shown.push_back(textOf(text)); };
    services.workingClose = [&] { --open; };
    DMsetServices(services);
    ASSERT_EQ(DMchangeSlotDef(*f, slot(), *nd.d, 0), 0);
    // The callbacks refer to shown and open, which are locals of this test, so they are taken out
    // as soon as the change is done.
    DMsetServices({});
    EXPECT_EQ(open, 0) << "closed again";
    ASSERT_EQ(shown.size(), 4u) << "the operation, then its three steps";
    // rfind with position 0 matches only at the start: each step's text has to begin with the
    // operation's own text.
    for (const std::string& text : shown)
        EXPECT_EQ(text.rfind(shown[0], 0), 0u) << text;
    reopen();
    EXPECT_EQ(RECDEFcolumnCount(b->definition()), 4);
    work w(dm);
    std::vector<int32_t> byId = walk(w.t, 1), byName = walk(w.t, 2);
    ASSERT_EQ(byId.size(), 40u);
    EXPECT_EQ(byId.front(), 1);
    EXPECT_EQ(byName.front(), 40) << "person 60 is the lowest name";
    // Finds ID 1 through the rebuilt index and loads it into b. fill() gave it the name 100 - 1 =
    // 99 and the amount 1 * 10 = 10, and both must have come through the conversion.
    ASSERT_EQ(DMindexSearch(DMsearchFirst, w.t, *b, entryOf(1), nullptr, 0, false), 0);
    EXPECT_EQ(name(), "person 99");
    EXPECT_DOUBLE_EQ(b->readNum(3), 10);
    // A record written with the new definition sits beside the converted ones.
    fldvalbuf v;
    v.setChar(str255("new", STRtagInternal), 0);
    b->assignCol(4, v, true, false, false);
    // b still holds the record with ID 1, so it needs an unused ID or the unique index would
    // refuse it.
    b->setLong(1, 41);
    ASSERT_EQ(DMinsertRecord(w.t, *b, 0), 0);
    // The 40 converted records keep 1 to 40 and the new one takes the next number. Numbering them
    // afresh from the old counter would have led past 41.
    EXPECT_EQ(people->lastSequence, 41u) << "the sequence numbers were kept";
    EXPECT_EQ(ClassTest::insert(w.t, 7, "x"), DMerrDuplicate) << "the unique ID index holds every record";
}

// The change must fail as a whole: five records share one name, so a unique name index cannot be
// built, and the old index, its option and the records have to be there after reopening.
TEST_F(SlotMaintenance, AUniqueIndexOverDuplicatesChangesNothing)
{
    fill(5, "same");
    definition nd;
    RECDEFsetIndexOption(*nd.d, 2, DMoptionUnique);
    EXPECT_EQ(DMchangeSlotDef(*f, slot(), *nd.d, 0), DMerrDuplicate);
    reopen();
    EXPECT_EQ(indexOn(2)->unique, 0);
    work w(dm);
    EXPECT_EQ(walk(w.t, 2).size(), 5u) << "the index and its records as they were";
    EXPECT_EQ(people->recordCount, 5u);
}

TEST_F(SlotMaintenance, RebuildingIndexesRenumbersTakenSequenceNumbers)
{
    fill(6);
    {
        // Two records with sequence number 3, as a damaged file may hold them.
        work w(dm);
        ASSERT_EQ(DMindexSearch(DMsearchFirst, w.t, *b, entryOf(1), nullptr, 0, false), 0);
        // Hidden column -1 is the sequence number. fill() gave out 1 to 6, so the record with ID 1
        // now shares 3 with the record with ID 3.
        b->setHidden(-1, 3);
        dmblockaddr at = b->address;
        ASSERT_EQ(DMrecordOp(DMopUpdate, w.t, *b, at, DMkindRecord, 0, true, nullptr), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    ASSERT_EQ(DMsetSlotIndexes(*f, slot(), true, true), 0);
    // Read before reopen(), because closing the file forgets its problems.
    std::vector<DMproblem> log = DMproblemsOf(*f);
    reopen();
    EXPECT_TRUE(DMproblemsOf(*f).empty()) << "a closed file's problems are forgotten";
    // One of the two records keeps 3 and the other gets the next free number, 6 + 1 = 7. The
    // logged problem carries the old number in detail1 and the new one in detail2.
    EXPECT_EQ(people->lastSequence, 7u);
    ASSERT_EQ(log.size(), 1u) << "problem 20 once";
    EXPECT_EQ(log[0].code, DMproblemRenumbered);
    EXPECT_EQ(log[0].detail1, 3);
    EXPECT_EQ(log[0].detail2, 7);
    work w(dm);
    EXPECT_EQ(walk(w.t, 1).size(), 6u);
}

TEST_F(SlotMaintenance, AValueStoredApartSurvivesAConversion)
{
    // NAME grows to 1000 characters and takes a value long enough to be stored apart.
    definition wide;
    RECDEFsetColumnType(*wide.d, 2, fftdesc{fftChar, 0, 1000});
    ASSERT_EQ(DMchangeSlotDef(*f, slot(), *wide.d, 0), 0);
    reopen();
    // 603 characters with a distinct ending, so a value cut short or missing its last piece would
    // not compare equal.
    std::string longName = std::string(600, 'x') + "end";
    dmblockaddr at;
    {
        work w(dm);
        fldvalbuf v;
        v.setCharData(STRtagInternal, longName.data(), int32_t(longName.size()), 0);
        b->setLong(1, 1);
        b->assignCol(2, v, false, false, false);
        ASSERT_EQ(DMinsertRecord(w.t, *b, 0), 0);
        // The address is kept to read the record again after the conversion, which must leave it
        // where it was.
        at = b->address;
        ASSERT_EQ(w.commit(), 0);
    }
    uint32_t bytes = people->dataBytes;
    definition more;
    // This definition starts from the original people columns, so the width of 1000 is set again;
    // without it the change would also shorten NAME.
    RECDEFsetColumnType(*more.d, 2, fftdesc{fftChar, 0, 1000});
    RECDEFsetColumnType(*more.d, 4, fftdesc{fftInteger, 0, 0});
    RECDEFsetColumnName(*more.d, 4, str255("EXTRA", STRtagInternal));
    ASSERT_EQ(DMchangeSlotDef(*f, slot(), *more.d, 0), 0);
    reopen();
    work w(dm);
    std::unique_ptr<dmbuffer> r(DMmakeClassBuffer(*people, w.t));
    ASSERT_EQ(DMreadRecord(w.t, *r, at, false), 0);
    const unsigned char* data = nullptr;
    int32_t length = 0;
    int encoding = 0;
    r->getFieldVal(2, false)->getCharPtr(data, length, encoding);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size_t(length)), longName);
    EXPECT_EQ(RECDEFcolumnCount(r->definition()), 4);
    // The value takes some 600 bytes, so a leftover copy would exceed the allowance of 100, which
    // leaves room for the new column.
    EXPECT_LT(people->dataBytes, bytes + 100) << "the old value's pieces were freed";
    // The buffer was made on w.t, so it goes before the transaction is rolled back, and DMcheckAll
    // runs after both.
    r.reset();
    w.rollback();
    EXPECT_EQ(DMcheckAll(*f, {slot()}, true, true, true, false), 0);
}

TEST_F(SlotMaintenance, AConversionKeepsTheConnectedRecords)
{
    // ORDERS is connected to PEOPLE: each record names its person in a hidden column.
    auto ordersDefinition = [](int columns) {
        // The caller owns the returned recdef and frees it with RECDEFdelete once the class has
        // been created or changed.
        int error = 0;
        recdef* d = RECDEFinit(error);
        for (int n = 1; n <= columns; ++n) {
            RECDEFsetColumnType(*d, n, fftdesc{fftInteger, 0, 0});
            RECDEFsetColumnName(*d, n, str255(("C" + std::to_string(n)).c_str(), STRtagInternal));
        }
        RECDEFsetConnection(*d, str255("PEOPLE", STRtagInternal), true);
        return d;
    };
    dmblockaddr at;
    int32_t number = 0;
    {
        work w(dm);
        recdef* d = ordersDefinition(1);
        dmfileclass* orders = DMcreateClass(w.t, *f, str255("ORDERS", STRtagInternal), *d, nullptr, 0);
        RECDEFdelete(d);
        ASSERT_NE(orders, nullptr);
        number = orders->number;
        std::unique_ptr<dmbuffer> o(DMmakeClassBuffer(*orders, w.t));
        o->setLong(1, 5);
        // Hidden column -2 holds the person of the first connection. PEOPLE has no records here;
        // 77 is only a value to recognise after the conversion.
        o->setHidden(-2, 77);
        ASSERT_EQ(DMinsertRecord(w.t, *o, 0), 0);
        at = o->address;
        ASSERT_EQ(w.commit(), 0);
    }
    // Going from one column to two makes every ORDERS record be converted, which puts the hidden
    // columns at stake as well.
    recdef* wider = ordersDefinition(2);
    ASSERT_EQ(DMchangeSlotDef(*f, number, *wider, 0), 0);
    RECDEFdelete(wider);
    work w(dm);
    dmfileclass* orders = DMclassByNumber(*f, w.t, number, true);
    std::unique_ptr<dmbuffer> o(DMmakeClassBuffer(*orders, w.t));
    ASSERT_EQ(DMreadRecord(w.t, *o, at, false), 0);
    EXPECT_EQ(o->getLong(1), 5);
    EXPECT_EQ(o->getHidden(-2), 77);
    EXPECT_EQ(o->getHidden(-1), 1);
}

// Hidden column -1 is the sequence number and connection n sits in column -(n + 1). Putting OTHER
// before PEOPLE therefore moves the person from -2 to -3, and dropping PEOPLE afterwards removes
// -3 with its index.
TEST_F(SlotMaintenance, ChangedConnectionsMoveTheConnectedRecordsAndRemakeTheirIndexes)
{
    // ORDERS is connected to PEOPLE, and then to OTHER (new) and PEOPLE, and then to OTHER only.
    auto ordersDefinition = [](std::vector<const char*> connections) {
        int error = 0;
        recdef* d = RECDEFinit(error);
        RECDEFsetColumnType(*d, 1, fftdesc{fftInteger, 0, 0});
        RECDEFsetColumnName(*d, 1, str255("C1", STRtagInternal));
        for (const char* name : connections)
            RECDEFsetConnection(*d, str255(name, STRtagInternal), true);
        return d;
    };
    // Maps each index's column to the number of records found by reading its whole tree. This
    // catches an index that is missing, left over or not filled, and a damaged tree fails the test
    // with its fault text.
    auto shape = [&](dmfileclass& c, dmtrans& t) {
        std::map<int, int> entries;  // index column: records
        for (dmindex* ix = c.indexes; ix; ix = ix->next) {
            treeShape tree;
            EXPECT_TRUE(readTree(*ix, t, tree)) << tree.fault;
            entries[ix->column] = static_cast<int>(tree.records.size());
        }
        return entries;
    };
    dmblockaddr at;
    int32_t number = 0;
    {
        work w(dm);
        recdef* d = ordersDefinition({"PEOPLE"});
        dmfileclass* orders = DMcreateClass(w.t, *f, str255("ORDERS", STRtagInternal), *d, nullptr, 0);
        RECDEFdelete(d);
        ASSERT_NE(orders, nullptr);
        // Gives the PEOPLE connection its class number before the change, so the test can see that
        // number carried to the new position. A connection not yet resolved shows as -1.
        ASSERT_EQ(DMresolveConnections(w.t, *orders, nullptr), 0);
        number = orders->number;
        std::unique_ptr<dmbuffer> o(DMmakeClassBuffer(*orders, w.t));
        o->setLong(1, 5);
        o->setHidden(-2, 77);
        ASSERT_EQ(DMinsertRecord(w.t, *o, 0), 0);
        at = o->address;
        ASSERT_EQ(w.commit(), 0);
    }
    recdef* two = ordersDefinition({"OTHER", "PEOPLE"});
    DMslotComparison cmp;
    ASSERT_EQ(DMcompareSlotDef(*f, number, *two, cmp), 0);
    EXPECT_TRUE(cmp.connectionsChanged);
    EXPECT_EQ(cmp.category, 5);
    ASSERT_EQ(DMchangeSlotDef(*f, number, *two, 0), 0);
    RECDEFdelete(two);
    {
        work w(dm);
        dmfileclass* orders = DMclassByNumber(*f, w.t, number, true);
        ASSERT_NE(orders, nullptr);
        EXPECT_EQ(orders->connectionCount, 2);
        EXPECT_EQ(orders->connections[0], -1) << "OTHER is resolved at its next use";
        EXPECT_EQ(orders->connections[1], people->number) << "PEOPLE kept its class";
        std::unique_ptr<dmbuffer> o(DMmakeClassBuffer(*orders, w.t));
        ASSERT_EQ(DMreadRecord(w.t, *o, at, false), 0);
        EXPECT_EQ(o->getHidden(-2), 0) << "no record of OTHER yet";
        EXPECT_EQ(o->getHidden(-3), 77) << "the person moved with its connection";
        EXPECT_EQ(shape(*orders, w.t), (std::map<int, int>{{-1, 1}, {-2, 1}, {-3, 1}}));
        o.reset();
        w.rollback();
    }
    recdef* one = ordersDefinition({"OTHER"});
    ASSERT_EQ(DMchangeSlotDef(*f, number, *one, 0), 0);
    RECDEFdelete(one);
    closePeople();
    openPeople();
    work w(dm);
    dmfileclass* orders = DMclassByNumber(*f, w.t, number, true);
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->connectionCount, 1) << "as stored";
    std::unique_ptr<dmbuffer> o(DMmakeClassBuffer(*orders, w.t));
    ASSERT_EQ(DMreadRecord(w.t, *o, at, false), 0);
    EXPECT_EQ(o->getLong(1), 5);
    // Still the empty OTHER connection: 77 went away with PEOPLE and did not slide into the place
    // before it.
    EXPECT_EQ(o->getHidden(-2), 0);
    EXPECT_EQ(shape(*orders, w.t), (std::map<int, int>{{-1, 1}, {-2, 1}}))
        << "the index of the connection that went is gone";
    o.reset();
    w.rollback();
}

// Each maintenance entry point must answer DMerrReadOnly, even for a definition equal to the
// stored one, log no problem and leave the file's bytes as they were.
TEST_F(SlotMaintenance, AReadOnlyFileRefusesEveryOperation)
{
    fill(3);
    closePeople();
    ASSERT_EQ(open("PEOPLE.DF1", f, false, true), 0);
    // Read after the file is opened and compared after it is closed, so a write made by any of the
    // calls or held back until closing would show.
    std::string before = readFile(path("PEOPLE.DF1"));
    definition nd;
    DMslotComparison out;
    bool found = false, low = false;
    uint32_t freeBlocks = 0;
    // The class number is written out here because people is closed, and slot() reads it from
    // there.
    EXPECT_EQ(DMcompareSlotDef(*f, 513, *nd.d, out), DMerrReadOnly);
    EXPECT_EQ(DMchangeSlotDef(*f, 513, *nd.d, 5), DMerrReadOnly);
    EXPECT_EQ(DMsetSlotIndexes(*f, 513, true, true), DMerrReadOnly);
    EXPECT_EQ(DMrebuildFlaggedIndexes(*f, 513), DMerrReadOnly);
    EXPECT_EQ(DMcheckAll(*f, {513}, true, true, true, false), DMerrReadOnly);
    EXPECT_EQ(DMcheckFileHeader(*f), DMerrReadOnly);
    EXPECT_EQ(DMrebuildStructure(*f, freeBlocks), DMerrReadOnly);
    EXPECT_EQ(DMrepairProblems(*f), DMerrReadOnly);
    EXPECT_EQ(DMcheckSlotRecords(*f, 513, true, true, found, low), DMerrReadOnly);
    EXPECT_EQ(DMcheckSlotIndexes(*f, 513, true, true, false, found), DMerrReadOnly);
    EXPECT_TRUE(DMproblemsOf(*f).empty());
    close(f);
    EXPECT_EQ(readFile(path("PEOPLE.DF1")), before);
}

}  // namespace
