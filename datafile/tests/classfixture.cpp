// Test support for file classes with indexes: see classfixture.h.
#include "datafile/tests/classfixture.h"

#include <functional>

#include "core/byteorder.h"
#include "datafile/blockcache.h"
#include "datafile/classlayer.h"
#include "datafile/fileclass.h"

// Sets up a class of three columns and up to two indexes, and lets tests fill it, read it in index
// order and check an index block by block. The fixture's methods share one file, class pointer and
// record buffer, so a search in walk replaces the record that name and id read. SetUp commits the
// new class and then reopens the file, so tests use the class as found by name. readTree bypasses
// that buffer and reads blocks directly.
recdef* peopleDefinition(bool idIndex, bool nameIndex)
{
    int error = 0;
    recdef* d = RECDEFinit(error);
    const char* names[] = {"ID", "NAME", "AMOUNT"};
    RECDEFsetColumnType(*d, 1, fftdesc{fftInteger, 0, 0});
    RECDEFsetColumnType(*d, 2, fftdesc{fftChar, 0, 40});
    RECDEFsetColumnType(*d, 3, fftdesc{fftNumber, 0, 0});
    for (int i = 0; i < 3; ++i)
        RECDEFsetColumnName(*d, i + 1, str255(names[i], STRtagInternal));
    // Counts only the indexes asked for: without the ID index, NAME becomes key 1 instead of 2.
    int i = 0;
    if (idIndex) {
        RECDEFkeyPart part;
        part.column = 1;
        RECDEFputKey(*d, ++i, part, 1);
    }
    if (nameIndex) {
        RECDEFkeyPart part;
        part.column = 2;
        RECDEFputKey(*d, ++i, part, 0);
    }
    return d;
}

void ClassTest::SetUp()
{
    DataFileTest::SetUp();
    f = createAndOpen("PEOPLE.DF1");
    ASSERT_NE(f, nullptr);
    recdef* d = peopleDefinition();
    work w(dm);
    people = DMcreateClass(w.t, *f, str255("PEOPLE", STRtagInternal), *d, nullptr, 0);
    // Freed before the assertion, which would leave the method early if the class was not created.
    RECDEFdelete(d);
    ASSERT_NE(people, nullptr);
    ASSERT_EQ(w.commit(), 0);
    closePeople();
    openPeople();
}

void ClassTest::TearDown()
{
    closePeople();
    DataFileTest::TearDown();
}

void ClassTest::openPeople(bool shared)
{
    // A file already open is kept, and shared then has no effect.
    if (!f) {
        ASSERT_EQ(open("PEOPLE.DF1", f, shared), 0);
    }
    work w(dm);
    people = DMclassByName(*f, w.t, str255("PEOPLE", STRtagInternal), true, false);
    ASSERT_NE(people, nullptr);
    b = DMmakeClassBuffer(*people, w.t);
    ASSERT_NE(b, nullptr);
    w.rollback();
}

void ClassTest::closePeople()
{
    // The buffer goes before the file its class belongs to; people is only cleared, not deleted.
    delete b;
    b = nullptr;
    people = nullptr;
    close(f);
}

dmindex* ClassTest::indexOn(int column) const
{
    for (dmindex* ix = people->indexes; ix; ix = ix->next)
        if (ix->column == column)
            return ix;
    return nullptr;
}

// Throws when the column has no index or the buffer no entry for it, so callers need no null
// check.
DMindexEntry& ClassTest::entryOf(int column)
{
    dmindex* ix = indexOn(column);
    DMindexEntry* e = ix ? b->findIndexEntry(ix->number) : nullptr;
    if (!e)
        throw std::runtime_error("no index entry");
    return *e;
}

int ClassTest::insert(dmtrans& t, int32_t value, const std::string& text, double amount)
{
    b->setLong(1, value);
    fldvalbuf v;
    v.setChar(str255(text.c_str(), STRtagInternal), 0);
    b->assignCol(2, v, true, false, false);
    b->setNum(3, amount);
    return DMinsertRecord(t, *b, 0);
}

std::string ClassTest::name()
{
    str255 text;
    b->getFieldVal(2, false)->getChar(text);
    return textOf(text);
}

std::vector<int32_t> ClassTest::walk(dmtrans& t, int column, bool backwards)
{
    std::vector<int32_t> out;
    DMindexEntry& e = entryOf(column);
    int r = DMindexSearch(backwards ? DMsearchLast : DMsearchFirst, t, *b, e, nullptr, 0, false);
    // The cap ends a walk that runs in circles; r is then still 0, and a 0 is appended below.
    for (int n = 0; r == 0 && n < 1000000; ++n) {
        out.push_back(id());
        r = DMindexSearch(backwards ? DMsearchPrevious : DMsearchNext, t, *b, entryOf(column), nullptr, 0, false);
    }
    // 22 is the normal end; another error is appended negated, so 5 shows up as a last element of
    // -5.
    if (r != 22)
        out.push_back(-r);
    return out;
}

// ---- the tree check ----

namespace {

struct treeWalk {
    dmindex& ix;
    dmtrans& t;
    treeShape& out;

    // Walks a block's subtree; its highest key goes to high. The rightmost path may hold keys
    // above its parent's entry; other subtrees must not.
    bool visit(const dmblockaddr& a, int level, bool rightmost, std::string& high)
    {
        dmdatafile& f = ix.fileClass.dataFile;
        // Also ends the recursion when blocks point back to each other.
        if (level > 25)
            return fail("too deep");
        unsigned char* p = nullptr;
        if (!DMgetBlock(f.engine, t, f, a.segment, a.block, p, false))
            return fail("unreadable block");
        if (p[510] != 0x82 || static_cast<int32_t>(BYTEgetLongBE(p)) != ix.number)
            return fail("not a block of the index");
        // Copied because visiting a child calls DMgetBlock again while this loop still needs its
        // own entries.
        std::string block(reinterpret_cast<char*>(p), 512);
        out.blocks++;
        out.depth = std::max(out.depth, level + 1);
        int n = BYTEgetShortBE(p + 4);
        if (n == 0 && level > 0)
            return fail("an empty block below the root");
        if (n == 1 && level > 0)
            return fail("a block of one entry below the root");
        for (int i = 0; i < n; ++i) {
            const unsigned char* e = reinterpret_cast<const unsigned char*>(block.data()) + 6 + i * ix.entrySize;
            std::string key(reinterpret_cast<const char*>(e), ix.keyLength);
            dmblockaddr target = DMdecodeAddress(f.mode1, e + ix.keyLength);
            if (target.index == 511) {
                std::string childHigh;
                // In a root of three entries only the third may differ from its child's highest
                // key; the first two must match exactly.
                bool last = rightmost && i == n - 1;
                if (!visit(target.blockOnly(), level + 1, last, childHigh))
                    return false;
                if (!last && childHigh != key)
                    return fail("a parent key that is not its child's highest key");
            } else {
                // Compares with the last key collected from any block, so order also holds across
                // block borders; equal keys fail too.
                if (!out.keys.empty() &&
                    ix.key.compare(reinterpret_cast<const unsigned char*>(out.keys.back().data()), e) >= 0)
                    return fail("keys out of order");
                out.keys.push_back(key);
                out.records.push_back(target);
            }
            high = out.keys.empty() ? key : out.keys.back();
        }
        return true;
    }
    bool fail(const char* why)
    {
        out.fault = why;
        return false;
    }
};

}  // namespace

// Clears out first, so one treeShape can be reused. An index without a root passes with 0 blocks;
// after a failure, out keeps what was gathered up to the fault.
bool readTree(dmindex& ix, dmtrans& t, treeShape& out)
{
    out = treeShape{};
    if (!ix.root.isSet())
        return true;
    std::string high;
    return treeWalk{ix, t, out}.visit(ix.root, 0, true, high);
}

// Gives -1 for an unreadable block, which keeps it apart from an empty one.
int entriesIn(dmindex& ix, dmtrans& t, const dmblockaddr& a)
{
    dmdatafile& f = ix.fileClass.dataFile;
    unsigned char* p = nullptr;
    if (!DMgetBlock(f.engine, t, f, a.segment, a.block, p, false))
        return -1;
    return BYTEgetShortBE(p + 4);
}
