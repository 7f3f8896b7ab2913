// Damaged data files are found, never read as having fewer records: bytes changed anywhere in a
// small file make its open or its walk answer an error, or leave its records as they were; and a
// damaged index is logged by the check and mended by the repair.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "datafile/check.h"
#include "datafile/classlayer.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/tests/classfixture.h"

namespace {

constexpr int32_t peopleCount = 10;

class Damage : public ClassTest {
protected:
    void SetUp() override
    {
        ClassTest::SetUp();
        work w(dm);
        for (int32_t i = 1; i <= peopleCount; ++i)
            ASSERT_EQ(insert(w.t, i, "name " + std::to_string(i)), 0);
        ASSERT_EQ(w.commit(), 0);
        closePeople();
        good = readFile(path("PEOPLE.DF1"));
    }
    void TearDown() override
    {
        delete b;
        b = nullptr;
        close(f);
        ClassTest::TearDown();
    }

    // Opens the file with a patch at an offset and walks the ID index: "open E" or "class E"
    // when that fails with an error, "no index" when the class has lost its ID index, "walk E"
    // when the walk fails, else the number of records the walk found ("10" for all of them).
    std::string outcome(size_t at, const std::string& bytes)
    {
        std::string bad = good;
        bad.replace(at, bytes.size(), bytes);
        writeFile(path("PEOPLE.DF1"), bad);
        return opened();
    }

    // What outcome gives for the file as it is.
    std::string opened()
    {
        if (int e = open("PEOPLE.DF1", f))
            return "open " + std::to_string(e);
        work w(dm);
        people = DMclassByName(*f, w.t, str255("PEOPLE", STRtagInternal), true, false);
        std::string what;
        if (!people || !(b = DMmakeClassBuffer(*people, w.t))) {
            what = "class " + std::to_string(w.t.pendingError);
        } else if (!indexOn(1)) {
            what = "no index";  // a find by the ID answers that the column has none
        } else {
            std::vector<int32_t> ids = walk(w.t, 1);
            what = !ids.empty() && ids.back() < 0 ? "walk " + std::to_string(-ids.back()) : std::to_string(ids.size());
        }
        w.rollback();
        delete b;
        b = nullptr;
        people = nullptr;
        close(f);
        return what;
    }

    // The table index that a damaged row describes: opened again, the people class loads with the
    // index made (and without the one gone), the check logs the table index as damaged, and after
    // the repair the check finds nothing. The file is left open.
    void expectTableIndexMended(int32_t slot, int32_t made, int32_t gone = 0)
    {
        EXPECT_EQ(opened(), std::to_string(peopleCount));
        ASSERT_EQ(open("PEOPLE.DF1", f), 0);
        {
            work w(dm);
            people = DMclassByName(*f, w.t, str255("PEOPLE", STRtagInternal), true, false);
            ASSERT_NE(people, nullptr) << w.t.pendingError;
            EXPECT_NE(DMfindIndexObject(*people, made), nullptr);
            if (gone && gone != made)
                EXPECT_EQ(DMfindIndexObject(*people, gone), nullptr);
            w.rollback();
        }
        const int32_t indexTable = f->indexTable->number;
        EXPECT_EQ(DMcheckAll(*f, {slot}, true, true, true, false), 1);
        bool logged = false;
        for (const DMproblem& p : DMproblemsOf(*f))
            logged = logged || (p.code == DMproblemIndexDamaged && p.slot == indexTable && p.index == classNumbers);
        EXPECT_TRUE(logged);
        ASSERT_EQ(DMrepairProblems(*f), 0);
        EXPECT_EQ(DMcheckAll(*f, {slot}, true, true, true, false), 0);
        people = nullptr;
    }

    // The index table's index of class numbers.
    static constexpr int32_t classNumbers = 16386;
    std::string good;
};

// Eight bytes of letters or of zeros over every eighth offset of the blocks in use (the header,
// the tables and their rows, the indexes' trees, the records): never an open that succeeds with
// records missing and no word of it. "class 0" would be a file class silently gone, which a
// library would then make anew and empty.
TEST_F(Damage, EveryPatchIsFoundOrHarmless)
{
    const size_t used = 15 * 512;
    ASSERT_GE(good.size(), used);
    std::vector<std::string> silent;
    for (size_t at = 0; at + 8 <= used; at += 8) {
        const std::string bytes = at % 16 ? std::string(8, '\0') : std::string("ABCDEFGH");
        std::string what = outcome(at, bytes);
        bool error = what.find(' ') != std::string::npos && what != "class 0";
        if (!error && what != std::to_string(peopleCount))
            silent.push_back(std::to_string(at) + ": " + what);
    }
    writeFile(path("PEOPLE.DF1"), good);
    EXPECT_TRUE(silent.empty()) << testing::PrintToString(silent);
}

// The row through which the file finds the records of its index table, damaged in its packed
// bytes: the open answers that the file is damaged, rather than opening with no file classes.
TEST_F(Damage, ATableRowThatIsNotARowFailsTheOpen)
{
    EXPECT_EQ(outcome(2100, "ABCDEFGH"), "open " + std::to_string(DMerrDamaged));
}

// A leaf of the ID index whose entries no longer stand in order: the walk answers 1262; the
// check logs the index, the repair builds it again, and every record is found once more.
TEST_F(Damage, ADamagedIndexIsLoggedAndRepaired)
{
    ASSERT_EQ(open("PEOPLE.DF1", f), 0);
    {
        work w(dm);
        people = DMclassByName(*f, w.t, str255("PEOPLE", STRtagInternal), true, false);
        ASSERT_NE(people, nullptr);
        w.rollback();
    }
    dmindex* ix = indexOn(1);
    ASSERT_NE(ix, nullptr);
    const size_t leaf = size_t{ix->root.block} * 512;
    const int entrySize = ix->entrySize;
    const int32_t index = ix->number;
    const int32_t slot = people->number;
    people = nullptr;
    close(f);
    // The key of the third entry becomes the lowest key of all.
    EXPECT_EQ(outcome(leaf + 6 + 2 * entrySize + 1, std::string(4, '\0')),
              "walk " + std::to_string(DMerrIndexBroken));
    ASSERT_EQ(open("PEOPLE.DF1", f), 0);
    EXPECT_EQ(DMcheckAll(*f, {slot}, true, true, true, false), 1);
    bool logged = false;
    for (const DMproblem& p : DMproblemsOf(*f))
        logged = logged || (p.code == DMproblemIndexEntry && p.index == index);
    EXPECT_TRUE(logged);
    ASSERT_EQ(DMrepairProblems(*f), 0);
    EXPECT_EQ(DMcheckAll(*f, {slot}, true, true, true, false), 0);
    close(f);
    good = readFile(path("PEOPLE.DF1"));
    EXPECT_EQ(outcome(0, good.substr(0, 1)), std::to_string(peopleCount));
}


// The index table's index of class numbers, its row damaged so that it describes the sequence
// number part with another code: rows added to the index table are still keyed as every lookup
// makes their keys, so an index made for the class leaves the class loadable with all its
// indexes (keyed through the damaged description, the new row's entry held a wrong number and the
// class no longer loaded). The check still logs the row, and the repair mends it.
TEST_F(Damage, ATableIndexWhoseRowDescribesAnotherKeyKeepsItsOwn)
{
    // The stored key of that index: two parts, the class number and the sequence number (code 6).
    const std::string stored("\x00\x02\x00\x02\x04\x00\x05\x00\x00\x00\xff\xff\x06", 13);
    const size_t at = good.find(stored);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(good.find(stored, at + 1), std::string::npos);
    std::string bad = good;
    bad[at + stored.size() - 1] = '\x30';
    writeFile(path("PEOPLE.DF1"), bad);

    ASSERT_EQ(open("PEOPLE.DF1", f), 0);
    int32_t made = 0;
    {
        work w(dm);
        people = DMclassByName(*f, w.t, str255("PEOPLE", STRtagInternal), true, false);
        ASSERT_NE(people, nullptr);
        DMkeyDesc k;
        k.order = &f->localisation;
        k.addPart(3, PRcodeNumber, 8, 0, 0, false, false, false);
        k.addPart(-1, PRcodeSequence, 4, 0, 0, false, false, true);
        dmindex* amount = DMcreateIndex(w.t, *people, k, str255("", STRtagInternal), 0, 0);
        ASSERT_NE(amount, nullptr);
        made = amount->number;
        ASSERT_EQ(w.commit(), 0);
    }
    const int32_t slot = people->number;
    people = nullptr;
    close(f);
    expectTableIndexMended(slot, made);
    close(f);
    EXPECT_NE(readFile(path("PEOPLE.DF1")).find(stored), std::string::npos);
}

}  // namespace

namespace {

// The checks never refuse a sound record: rows of every length from about 480 to 1000 bytes (one
// piece, and two or three pieces) read back whole, also after each was rewritten shorter.
TEST_F(Damage, RowsOfEveryLengthReadBackWhole)
{
    ASSERT_EQ(open("PEOPLE.DF1", f), 0);
    int error = 0;
    recdef* d = RECDEFinit(error);
    ASSERT_NE(d, nullptr);
    RECDEFsetColumnType(*d, 1, fftdesc{fftChar, 0, 2000});
    RECDEFsetColumnName(*d, 1, str255("TEXT", STRtagInternal));
    work w(dm);
    dmfileclass* c = DMcreateClass(w.t, *f, str255("TEXTS", STRtagInternal), *d, nullptr, 0);
    RECDEFdelete(d);
    ASSERT_NE(c, nullptr);
    std::unique_ptr<dmbuffer> texts(DMmakeClassBuffer(*c, w.t));
    ASSERT_NE(texts, nullptr);
    std::vector<std::pair<dmblockaddr, int32_t>> written;
    for (int n = 470; n <= 990; ++n) {
        const std::string text(static_cast<size_t>(n), 'x');
        fldvalbuf v;
        v.setCharData(1, text.data(), n, 0);
        texts->assignCol(1, v, true, false, false);
        ASSERT_EQ(DMinsertRecord(w.t, *texts, 0), 0) << n;
        written.emplace_back(texts->address, texts->packedLength());
    }
    for (auto& [at, length] : written) {
        ASSERT_EQ(DMreadRecord(w.t, *texts, at, false), 0) << length;
        EXPECT_EQ(texts->packedLength(), length);
        // Shorter by a piece and a few bytes, so that the pieces left are cut anew.
        const int32_t shorter = std::max(1, static_cast<int>(length) - 490);
        const std::string text(static_cast<size_t>(shorter), 'z');
        fldvalbuf v;
        v.setCharData(1, text.data(), shorter, 0);
        texts->assignCol(1, v, true, false, false);
        ASSERT_EQ(DMupdateRecord(w.t, *texts), 0);
        length = texts->packedLength();
    }
    for (const auto& [at, length] : written) {
        ASSERT_EQ(DMreadRecord(w.t, *texts, at, false), 0) << length;
        EXPECT_EQ(texts->packedLength(), length);
    }
    w.rollback();
    texts.reset();
}

}  // namespace

namespace {

// The index table's index of class numbers, its row saying it is switched off: writes still keep
// it, for every open finds each class's indexes through it. An index dropped (its entry there
// taken out) and another made in the row it left keep the class loadable with the index it has;
// the check logs the row and the repair writes it right.
TEST_F(Damage, ATableIndexWhoseRowSaysItIsOffIsStillKept)
{
    // Its row: the descriptor (column, unique, switched off, ...) comes just before the stored key
    // of two parts, the class number and the sequence number.
    const std::string stored("\x00\x02\x00\x02\x04\x00\x05\x00\x00\x00\xff\xff\x06", 13);
    const std::string descriptor("\x00\x02\x00\x00\x00\x00\x00\x00", 8);
    const size_t at = good.find(stored);
    ASSERT_NE(at, std::string::npos);
    const size_t own = good.rfind(descriptor, at);
    ASSERT_NE(own, std::string::npos);
    ASSERT_LT(at - own, 32u);
    std::string bad = good;
    bad[own + 3] = '\x01';
    writeFile(path("PEOPLE.DF1"), bad);

    ASSERT_EQ(open("PEOPLE.DF1", f), 0);
    int32_t dropped = 0, kept = 0;
    for (int step = 0; step < 3; ++step) {
        work w(dm);
        people = DMclassByName(*f, w.t, str255("PEOPLE", STRtagInternal), true, false);
        ASSERT_NE(people, nullptr);
        if (step == 1) {
            dmindex* ix = DMfindIndexObject(*people, dropped);
            ASSERT_NE(ix, nullptr);
            ASSERT_EQ(DMindexDrop(*ix, w.t), 0);
        } else {
            DMkeyDesc k;
            k.order = &f->localisation;
            k.addPart(3, PRcodeNumber, 8, 0, 0, false, false, false);
            k.addPart(-1, PRcodeSequence, 4, 0, 0, false, false, true);
            dmindex* ix = DMcreateIndex(w.t, *people, k, str255("", STRtagInternal), 0, 0);
            ASSERT_NE(ix, nullptr);
            (step == 0 ? dropped : kept) = ix->number;
        }
        ASSERT_EQ(w.commit(), 0);
    }
    const int32_t slot = people->number;
    people = nullptr;
    close(f);
    expectTableIndexMended(slot, kept, dropped);
    close(f);
}

// Bytes of the file class table changed so that a class no longer loads: the structure check
// still runs to its end and reports the damage rather than stopping with an error, and the repair
// runs through; the file then opens and every record it still finds is a whole one.
TEST_F(Damage, AClassThatDoesNotLoadLeavesTheCheckAndTheRepairToRun)
{
    const size_t used = 15 * 512;
    std::vector<std::string> wrong;
    int classFailures = 0;
    for (size_t at = 0; at + 8 <= used; at += 8) {
        const std::string bytes = at % 16 ? std::string(8, '\0') : std::string("ABCDEFGH");
        const std::string what = outcome(at, bytes);
        // A broken index tree (1262) is the index checks' to find, not a class that fails to load.
        if (what.rfind("class ", 0) != 0 || what == "class 0" || what == "class " + std::to_string(DMerrIndexBroken))
            continue;
        ++classFailures;
        const std::string where = std::to_string(at) + " (" + what + "): ";
        ASSERT_EQ(open("PEOPLE.DF1", f), 0);
        bool problems = false;
        if (int e = DMcheckStructure(*f, true, false, problems); e != 0 && e != 1)
            wrong.push_back(where + "check " + std::to_string(e));
        const int all = DMcheckAll(*f, {}, true, false, false, false);
        if (all != 1)
            wrong.push_back(where + "check of all " + std::to_string(all));
        if (int e = DMrepairProblems(*f))
            wrong.push_back(where + "repair " + std::to_string(e));
        close(f);
        const std::string after = opened();
        if (after.rfind("open ", 0) == 0 || after.rfind("walk ", 0) == 0)
            wrong.push_back(where + "after the repair " + after);
    }
    writeFile(path("PEOPLE.DF1"), good);
    EXPECT_GT(classFailures, 0);
    EXPECT_TRUE(wrong.empty()) << testing::PrintToString(wrong);
}

}  // namespace
