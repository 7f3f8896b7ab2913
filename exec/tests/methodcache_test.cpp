// The method cache, its keyed table, the method line reset and the sequence log.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/services.h"
#include "core/strings.h"
#include "exec/methodcache.h"
#include "exec/methodcachetable.h"
#include "exec/methodline.h"
#include "exec/seqlog.h"
#include "exec/tests/support.h"
#include "rows/crb.h"
#include "values/fldval.h"

namespace {

// The library pointer is a small integer cast to an address, so it works as a key only and must
// not be dereferenced. cls(1, 2) is class number 2 of the library at address 1.
THRVclassRef cls(uintptr_t library, int32_t number) { return THRVclassRef{reinterpret_cast<void*>(library), number}; }

// Replaces the library's line reader with one that serves the member lines for any class and index
// and counts its calls. The count in reads is how the tests tell a cache hit from a fresh read.
class CacheTest : public ExecTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        // The table is copied, changed in one place and set back, so the other services stay as
        // the base fixture left them.
        EXECservices s = EXECserviceTable();
        s.library.readLines = [this](const THRVclassRef&, int16_t id, int16_t, handle& block) {
            // Counted before the refusal below, so a failed read counts too.
            ++reads;
            // Id 99 plays the method that cannot be read.
            if (id == 99)
                return false;
            // The block is built at the time of the read, so a test may assign lines after SetUp,
            // as long as it does so before the method is first acquired.
            handle h = methodOf(lines);
            if (!block.setSize(h.size()))
                return false;
            std::copy(h.data(), h.data() + h.size(), block.data());
            return true;
        };
        EXECsetServices(s);
    }
    void TearDown() override
    {
        // Entries stay in the cache after their last release. Without this the next test would be
        // served from them, and its counts of reads and entries would be off.
        MCACHEfreeAll();
        ExecTest::TearDown();
    }
    std::vector<L> lines{{.command = 40, .number = 1},
                         {.command = 20, .calc = "1"},
                         {.command = 40, .number = 2},
                         {.command = 24},
                         {.command = 258}};
    int reads = 0;
};

}  // namespace

TEST_F(CacheTest, CallsOfOneMethodShareAnEntryParsedOnce)
{
    methodcacheentry* a = MCACHEacquire(cls(1, 2), 0, 3, true);
    methodcacheentry* b = MCACHEacquire(cls(1, 2), 0, 3, true);
    ASSERT_NE(a, nullptr);
    // The second acquire returns the same pointer and only raises the use count, so two acquires
    // need two releases even though there is one entry.
    EXPECT_EQ(a, b);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(a->useCount, 2);
    EXPECT_EQ(a->lineCount, 5);
    // Both arrays count from 1: lines[1] is the first line of the method.
    EXPECT_EQ(a->lines[1].command, 40);
    EXPECT_EQ(a->lines[5].command, 258);
    EXPECT_EQ(a->offsets[1], 1);
    // There is one offset more than there are lines. With five lines, offsets[6] marks the end;
    // offsets are positions counted from 1, which gives the block size plus 1.
    EXPECT_EQ(a->offsets[6], a->block.size() + 1);
    // Another index is another method; without create nothing is made.
    EXPECT_EQ(MCACHEacquire(cls(1, 2), 0, 4, false), nullptr);
    EXPECT_EQ(MCACHEcount(), 1);
    MCACHErelease(a);
    MCACHErelease(b);
    // The entry stays for later calls.
    EXPECT_EQ(MCACHEacquire(cls(1, 2), 0, 3, false), a);
    // The lookup without create took a use of its own, so it needs this release like the others.
    MCACHErelease(a);
}

TEST_F(CacheTest, DiscardWhileTwoCallsRunWaitsForTheSecondRelease)
{
    methodcacheentry* a = MCACHEacquire(cls(1, 2), 0, 3, true);
    // The result is the same pointer as a, so it is not kept; its use is given back through a
    // below.
    MCACHEacquire(cls(1, 2), 0, 3, true);
    // An entry in use cannot be freed under its callers, so the discard only sets the flag. The
    // use count is 2 here: the first release leaves 1 and the entry stays, the second removes it.
    MCACHEdiscard(cls(1, 2), 0, 3);
    EXPECT_EQ(MCACHEcount(), 1);
    EXPECT_TRUE(a->discard);
    // A flagged entry in use is not handed out.
    EXPECT_EQ(MCACHEacquire(cls(1, 2), 0, 3, true), nullptr);
    MCACHErelease(a);
    EXPECT_EQ(MCACHEcount(), 1);
    MCACHErelease(a);
    EXPECT_EQ(MCACHEcount(), 0);
    // A new call builds a fresh entry.
    methodcacheentry* c = MCACHEacquire(cls(1, 2), 0, 3, true);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->discard);
    // One read for the first entry and one for the fresh one; the refused acquire in between read
    // nothing.
    EXPECT_EQ(reads, 2);
    MCACHErelease(c);
}

TEST_F(CacheTest, DiscardingByClassAndLibrary)
{
    // Each entry is released at once, so the three are cached but unused, which lets a discard
    // remove them immediately.
    for (auto k : {cls(1, 2), cls(1, 3), cls(2, 2)})
        MCACHErelease(MCACHEacquire(k, 0, 0, true));
    methodcacheentry* held = MCACHEacquire(cls(1, 3), 0, 0, true);
    // The entry of class 2 in library 1 has no user, so it goes at once and the count falls from 3
    // to 2. Class 2 of library 2 has the same number but another library and stays.
    MCACHEdiscardClass(cls(1, 2));
    EXPECT_EQ(MCACHEcount(), 2);
    // Only class 3 is left of library 1, and it is held.
    MCACHEdiscardLibrary(reinterpret_cast<void*>(1));
    EXPECT_EQ(MCACHEcount(), 2);  // the held one is only flagged
    MCACHErelease(held);
    EXPECT_EQ(MCACHEcount(), 1);
    // Create is false, so a result can only be the entry that survived both discards.
    EXPECT_EQ(MCACHEacquire(cls(2, 2), 0, 0, false)->cls.library, reinterpret_cast<void*>(2));
}

TEST_F(CacheTest, CallsBindThroughTheCacheUnlessSwitchedOff)
{
    auto* plain = methodcall::initForClass(reinterpret_cast<void*>(1), 2, 0, 3);
    plain->useCache = 0;
    ASSERT_EQ(plain->prepare(), 0);
    // The call has read a block of its own, which is the first of the two reads counted further
    // down.
    EXPECT_EQ(plain->cacheEntry(), nullptr);  // no entry is made without the flag
    EXPECT_EQ(MCACHEcount(), 0);
    auto* a = methodcall::initForClass(reinterpret_cast<void*>(1), 2, 0, 3);
    EXPECT_EQ(a->useCache, 1);  // a stored method's call has it
    ASSERT_EQ(a->prepare(), 0);
    const methodcacheentry* e = a->cacheEntry();
    ASSERT_NE(e, nullptr);
    // The call points at the block inside the entry and has no copy, so the entry must live as
    // long as the call uses its lines.
    EXPECT_EQ(a->lines(), &e->block);
    // A later call of the method uses the entry even without its flag.
    auto* b = methodcall::initForClass(reinterpret_cast<void*>(1), 2, 0, 3);
    b->useCache = 0;
    ASSERT_EQ(b->prepare(), 0);
    EXPECT_EQ(b->cacheEntry(), e);
    EXPECT_EQ(e->useCount, 2);
    EXPECT_EQ(reads, 2);  // the plain call's own block and the entry
    // Switching back discards the entry; the second user keeps it until it lets go.
    a->setCached(false);
    // Both a and b use the entry, so it can only be flagged here; deleting a gives back one use
    // and the count of entries stays at 1.
    EXPECT_TRUE(e->discard);
    delete a;
    EXPECT_EQ(MCACHEcount(), 1);
    // This gives back the last use and the flagged entry is freed, so e must not be read from here
    // on.
    b->unprepare();
    EXPECT_EQ(MCACHEcount(), 0);
    // The lines belonged to the entry, so the call has none until it is prepared again.
    EXPECT_EQ(b->lines(), nullptr);
    delete b;
    delete plain;
}

TEST_F(CacheTest, CommandSwitchesARunningCallWhichRunsOnFromItsPosition)
{
    recordWith40();
    lines = {
        {.command = 40, .number = 1}, {.command = 226}, {.command = 40, .number = 2}, {.command = 40, .number = 3}};
    auto* c = methodcall::initForClass(reinterpret_cast<void*>(1), 2, 0, 3);
    c->useCache = 0;  // started with lines of its own
    main->insertAfter(c, nullptr);
    EXPECT_EQ(dispatch(), 0);
    // A wrong position after the switch would show here: starting over would record 1 twice, and
    // skipping a line would lose 2.
    EXPECT_EQ(recorded, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(MCACHEcount(), 1);
    // One read for the call's own lines at the start, one for the entry made by the switch.
    EXPECT_EQ(reads, 2);
    // The next call of the method reads nothing: the entry serves it.
    recorded.clear();
    main->insertAfter(methodcall::initForClass(reinterpret_cast<void*>(1), 2, 0, 3), nullptr);
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(recorded, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(reads, 2);
    MCACHEdiscard(cls(1, 2), 0, 3);
    // Zero also shows that both finished calls gave back their use, because an entry still in use
    // would only have been flagged.
    EXPECT_EQ(MCACHEcount(), 0);
}

TEST_F(CacheTest, EveryLineRunIsLoggedWhileTheLogIsOn)
{
    // The process id keeps test runs at the same time from sharing a folder and with it the log
    // file numbers.
    std::string dir = testing::TempDir() + "seqlog-run-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    SVCservices core = SVCserviceTable();
    auto saved = core.commands.messageBox;
    // The log announces its file in a message box when it starts, so the box is replaced by one
    // that shows nothing.
    core.commands.messageBox = [](const strxxx&, int, int) { return false; };
    SVCsetServices(core);
    // The log's state is global; the reset drops what an earlier test left before the folder is
    // set.
    SEQLOGreset();
    SEQLOGsetFolder(dir);
    recordWith40();
    lines = {{.command = 40, .number = 7}, {.command = 40, .number = 8}};
    main->insertAfter(methodcall::initForClass(reinterpret_cast<void*>(1), 2, 0, 3), nullptr);
    EXPECT_EQ(dispatch(), 0);  // the log is off: nothing written
    EXPECT_EQ(SEQLOGpath(), "");
    ASSERT_TRUE(SEQLOGcontrol(3002));
    main->insertAfter(methodcall::initForClass(reinterpret_cast<void*>(1), 2, 0, 3), nullptr);
    EXPECT_EQ(dispatch(), 0);
    // The log is switched off before its file is read; the path stays available.
    SEQLOGcontrol(3001);
    std::ifstream in(SEQLOGpath(), std::ios::binary);
    std::string file(std::istreambuf_iterator<char>(in), {});
    // One record for each line run in the second dispatch, and none from the first, which ran with
    // the log off.
    ASSERT_EQ(file.size(), 2u * SEQLOGrecordSize);
    // A record opens with its number, padded with spaces to eight characters.
    EXPECT_EQ(file.substr(0, 8), "1       ");
    EXPECT_EQ(file.substr(SEQLOGrecordSize, 8), "2       ");
    // The record number stands at the very start of the file with no space before it, so this
    // match has to come from the text behind it. The search for " 2 " starts at the second record
    // for the same reason.
    EXPECT_NE(file.find(" 1 "), std::string::npos);
    EXPECT_NE(file.find(" 2 ", SEQLOGrecordSize), std::string::npos);
    SEQLOGreset();
    SEQLOGsetFolder("");
    core.commands.messageBox = saved;
    SVCsetServices(core);
    std::filesystem::remove_all(dir);
}

TEST_F(CacheTest, DynamicMethodCopiesAreNeverCached)
{
    // Id 24576 is one that MCACHEallowedId refuses, so setCached(true) leaves the flag at 0.
    // Preparing still works, with lines owned by the call.
    auto* c = methodcall::initForClass(reinterpret_cast<void*>(1), 2, 24576, 0);
    c->setCached(true);
    EXPECT_EQ(c->useCache, 0);
    ASSERT_EQ(c->prepare(), 0);
    EXPECT_EQ(c->cacheEntry(), nullptr);
    delete c;
}

TEST_F(CacheTest, LineOfAnOffsetAndBlockAndEventLines)
{
    methodcacheentry* e = MCACHEacquire(cls(1, 2), 0, 0, true);
    ASSERT_EQ(e->lineCount, 5);
    struct {
        int32_t offset;
        int line;
    } cases[] = {{-5, 1},
                 {0, 1},
                 {1, 1},
                 {e->offsets[3], 3},
                 {e->offsets[5], 5},
                 {e->offsets[3] + 1, 6},
                 {e->block.size(), 6},
                 {e->block.size() + 1, 6},
                 {INT32_MAX, 6}};
    for (auto c : cases)
        EXPECT_EQ(e->lineIndexOfOffset(c.offset), c.line) << c.offset;
    uint16_t command = 0;
    EXPECT_EQ(e->findBlockLine(2, CMDset::continuations, command), 4);
    EXPECT_EQ(command, 24);
    EXPECT_EQ(e->findEventLine(1, 5, str255()), 5);
    EXPECT_EQ(e->findEventLine(5, 5, str255()), 0);
    MCACHErelease(e);
    // A method that cannot be read is cached empty.
    methodcacheentry* none = MCACHEacquire(cls(1, 2), 99, 0, true);
    EXPECT_EQ(none->lineCount, 0);
    // The rule for offsets that start no line holds here too: a line count of 0 plus 1 gives 1.
    EXPECT_EQ(none->lineIndexOfOffset(7), 1);
    MCACHErelease(none);
    EXPECT_TRUE(MCACHEallowedId(0));
    // 24576 and 32512 are both refused, while 0 and 32513, just above, are allowed.
    EXPECT_FALSE(MCACHEallowedId(24576));
    EXPECT_FALSE(MCACHEallowedId(32512));
    EXPECT_TRUE(MCACHEallowedId(32513));
}

TEST_F(CacheTest, ADamagedLineEndsTheCachedMethod)
{
    handle good = methodOf(lines);
    // Cut the block inside its third line.
    int32_t p = 0;
    SEQnextLine(good, p);
    SEQnextLine(good, p);
    SEQnextLine(good, p);
    // Two bytes into the line: it has begun, but its header is not complete.
    int32_t cut = p + 2;
    EXECservices s = EXECserviceTable();
    // good and cut are captured by reference, so the reader may only be called while this test's
    // variables are alive.
    s.library.readLines = [&](const THRVclassRef&, int16_t, int16_t, handle& block) {
        block.setSize(cut);
        std::copy(good.data(), good.data() + cut, block.data());
        return true;
    };
    EXECsetServices(s);
    methodcacheentry* e = MCACHEacquire(cls(1, 2), 0, 0, true);
    // The two whole lines ahead of the cut stay usable; damage does not make the entry empty.
    EXPECT_EQ(e->lineCount, 2);
    // The cut line is not counted, so its start gives the line count plus 1.
    EXPECT_EQ(e->lineIndexOfOffset(p), 3);
    EXPECT_TRUE(e->damaged);  // a call that reaches the cut fails there
    MCACHErelease(e);
}

TEST_F(CacheTest, LinesOfCommandsTheBuilderNeverWritesAreDamage)
{
    struct Case {
        uint16_t command;
        bool damaged;
    } cases[] = {
        {145, false},    // a comment: no handler, a command of the language
        {499, false},    // the language's range is the builder's, handled or not
        {510, false},    // an external command's line
        {2500, true},    // beyond the command table
        {32512, true},   // no slot serves it
    };
    int32_t number = 10;
    for (const Case& c : cases) {
        // The command under test sits between two good ones. If it is damage, only the line ahead
        // of it is kept and the count is 1; if not, all three lines are there.
        lines = {{.command = 40, .number = 1}, {.command = c.command}, {.command = 24}};
        // A new class number for each case, starting with 11. Under the same key the cache would
        // hand out the entry of the case before and not read the changed lines.
        methodcacheentry* e = MCACHEacquire(cls(1, ++number), 0, 0, true);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->damaged, c.damaged) << c.command;
        EXPECT_EQ(e->lineCount, c.damaged ? 1 : 3) << c.command;  // the lines before the damage stay
        MCACHErelease(e);
    }
    lines = {{.command = 40, .number = 1}, {.command = 24}};
    // Damage belongs to the one entry; a method read afterwards is not affected.
    methodcacheentry* e = MCACHEacquire(cls(1, ++number), 0, 0, true);
    EXPECT_FALSE(e->damaged);
    MCACHErelease(e);
}

TEST_F(CacheTest, BindingUsesAnEntryOnlyWhereAllowed)
{
    int line = -1;
    // Not switched to the cache and no entry yet: nothing.
    EXPECT_EQ(MCACHEbind(cls(1, 2), 0, 0, false, 0, line), nullptr);
    methodcacheentry* e = MCACHEbind(cls(1, 2), 0, 0, true, 0, line);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(line, 0);
    // A started call finds its line; later calls use the entry without the flag.
    methodcacheentry* again = MCACHEbind(cls(1, 2), 0, 0, false, e->offsets[4], line);
    EXPECT_EQ(again, e);
    EXPECT_EQ(line, 4);
    MCACHErelease(again);
    MCACHErelease(e);
    // The null class and an id in the refused range get no entry even with the flag on.
    EXPECT_EQ(MCACHEbind(cls(0, 0), 0, 0, true, 0, line), nullptr);
    EXPECT_EQ(MCACHEbind(cls(1, 2), 24600, 0, true, 0, line), nullptr);
    // An active debugger that does not allow the cache.
    SVCservices core = SVCserviceTable();
    auto saved = core.debugger.isActive;
    core.debugger.isActive = [] { return true; };
    SVCsetServices(core);
    // The entry made above is still cached, so the refusal comes from the debugger and not from a
    // missing entry.
    EXPECT_EQ(MCACHEbind(cls(1, 2), 0, 0, true, 0, line), nullptr);
    EXECservices s = EXECserviceTable();
    s.cache.debuggerAllows = [] { return true; };
    EXECsetServices(s);
    methodcacheentry* allowed = MCACHEbind(cls(1, 2), 0, 0, true, 0, line);
    EXPECT_NE(allowed, nullptr);
    MCACHErelease(allowed);
    // The core services are global, so the debugger must not stay active for later tests.
    core.debugger.isActive = saved;
    SVCsetServices(core);
}

// ---- the keyed table

TEST(MethodCacheTable, EmptyTableAndPositions)
{
    methodcachetable t;
    uintptr_t value = 7;
    int index = -1;
    EXPECT_FALSE(t.lookup(cls(1, 1), 1, 1, value, index));
    // A failed lookup sets the value to 0 and the index to the place where the key would go, so
    // neither keeps what the caller had in it.
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(index, 0);
    // An index of -1 starts the walk behind the last entry; on an empty table it ends at once.
    int walk = -1;
    EXPECT_FALSE(t.previous(walk, value));

    t.insert(cls(1, 1), 1, 1, 100);
    // Inserted in the order 1, 3, 2, so a lookup that finds the middle one at position 1 shows
    // that the table sorts by key.
    t.insert(cls(1, 1), 1, 3, 300);
    t.insert(cls(1, 1), 1, 2, 200);
    t.insert(cls(1, 1), 1, 2, 200);  // identical: nothing happens
    EXPECT_EQ(t.count(), 3);
    EXPECT_TRUE(t.lookup(cls(1, 1), 1, 2, value, index));
    EXPECT_EQ(value, 200u);
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(t.lookup(cls(9, 1), 0, 0, value, index));
    // Library 9 sorts behind the three entries of library 1, so its place is the end, equal to the
    // count.
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(t.lookup(cls(0, 0), 0, 0, value, index));
    EXPECT_EQ(index, 0);
    // Negative ids sort as their unsigned bytes: after every positive one.
    t.insert(cls(1, 1), -1, 0, 400);
    EXPECT_TRUE(t.lookup(cls(1, 1), -1, 0, value, index));
    // The bytes of -1 are all ones, the highest id, so the entry lies behind the three with id 1
    // at positions 0 to 2.
    EXPECT_EQ(index, 3);
}

TEST(MethodCacheTable, AWalkThatRemovesEverythingVisitsEachOnce)
{
    methodcachetable t;
    // The keys alternate between libraries 2 and 1, so they are not inserted in the order the
    // table keeps them.
    for (int i = 1; i <= 5; ++i)
        t.insert(cls(uintptr_t(i % 2 + 1), i), int16_t(i), 0, uintptr_t(i));
    std::vector<uintptr_t> seen;
    int index = -1;
    uintptr_t value = 0;
    while (t.previous(index, value)) {
        seen.push_back(value);
        // Removing the entry just returned is allowed because the walk goes downwards: what moves
        // up lies behind the index and has been visited. A walk forwards would skip entries.
        t.remove(index, value);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(t.count(), 0);
    // This was the key of i = 2, so a hit would mean that the entry outlived its removal.
    EXPECT_FALSE(t.lookup(cls(1, 2), 2, 0, value, index));
    // Removing the last entry leaves an empty table.
    t.insert(cls(1, 1), 1, 1, 1);
    // remove takes the position and the value found there.
    t.remove(0, 1);
    t.remove(0, 1);  // nothing there: no harm
    EXPECT_EQ(t.count(), 0);
    EXPECT_FALSE(t.lookup(cls(1, 1), 1, 1, value, index));
}

TEST(MethodCacheTable, ManyEntriesStayInKeyOrderAndAKeyWithAnotherValueIsKept)
{
    methodcachetable t;
    // 600 keys in a scrambled order: the block grows many times over.
    for (int i = 0; i < 600; ++i) {
        // 7919 and 600 have no common factor, so k takes each value from 0 to 599 once, in jumps:
        // 0, 119, 238 and so on.
        int k = (i * 7919) % 600;
        // The value is k + 1, so no entry has the value 0, which is what a failed lookup leaves.
        t.insert(cls(uintptr_t(k % 3 + 1), k / 3), int16_t(k % 50), int16_t(k), uintptr_t(k + 1));
    }
    EXPECT_EQ(t.count(), 600);
    for (int k : {0, 1, 299, 599}) {
        uintptr_t value = 0;
        int index = -1;
        ASSERT_TRUE(t.lookup(cls(uintptr_t(k % 3 + 1), k / 3), int16_t(k % 50), int16_t(k), value, index)) << k;
        EXPECT_EQ(value, uintptr_t(k + 1));
    }
    // The walk from the end meets library 3's entries first, and every entry once.
    int index = -1;
    uintptr_t value = 0;
    int steps = 0;
    ASSERT_TRUE(t.previous(index, value));
    // value - 1 gives back k, and a remainder of 2 is library 3, the highest one in the table.
    EXPECT_EQ((value - 1) % 3, 2u);
    // The first increment counts the entry that the assertion above already took from the walk.
    for (++steps; t.previous(index, value);)
        ++steps;
    EXPECT_EQ(steps, 600);
    // The same key with another value is a second entry; a lookup finds the lower value.
    methodcachetable two;
    // The higher value goes in first, so finding 50 at position 0 shows that entries with equal
    // keys are ordered by value and not by age.
    two.insert(cls(1, 1), 1, 1, 900);
    two.insert(cls(1, 1), 1, 1, 50);
    EXPECT_EQ(two.count(), 2);
    ASSERT_TRUE(two.lookup(cls(1, 1), 1, 1, value, index));
    EXPECT_EQ(value, 50u);
    EXPECT_EQ(index, 0);
}

// ---- the method line reset

TEST_F(CacheTest, AttachingALineReadsItsOwnValuesAndReportsNoChange)
{
    handle block = methodOf({{.command = 40, .number = 11}, {.command = 40, .number = 22}});
    int32_t p1 = 0, p2 = 0;
    // One step from 0 reaches the first line, and p2 takes one more from there to the second.
    SEQnextLine(block, p1);
    p2 = p1;
    SEQnextLine(block, p2);
    // Finds where the row data of the line at p lies. The header is read from p on, so its offset
    // counts from the line; adding p makes it count from the start of the block, which
    // attachPackedRow is given.
    auto row = [&](int32_t p, int32_t& offset, int32_t& length) {
        uint16_t command;
        int32_t total;
        SEQreadHeader(block.data() + p, block.size() - p, command, offset, length, total);
        offset += p;
    };
    int error = 0;
    crb buffer(error);
    int32_t o1, l1, o2, l2;
    row(p1, o1, l1);
    row(p2, o2, l2);
    buffer.attachPackedRow(&block, o1, l1);
    EXPECT_EQ(buffer.getLong(5), 11);
    // This marks the row as changed on purpose. If attaching the next line did not clear the mark,
    // the last check would fail.
    buffer.getFieldVal(5, true);  // a read that counts as a change
    buffer.attachPackedRow(&block, o2, l2);
    // The row read for the first line must not be kept: an old value would still be 11.
    EXPECT_EQ(buffer.getLong(5), 22);
    EXPECT_FALSE(buffer.isChangedDeep());
}

// ---- the sequence log

namespace {

// Gives each test a new folder, a separator of two characters and a message box that collects its
// texts in shown. The log's state is global, so it is reset both before and after a test.
class SeqLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variable ZV_TEST_TMP moves the folder away from /tmp.
        const char* base = std::getenv("ZV_TEST_TMP");
        std::string root = base ? base : "/tmp";
        ::mkdir(root.c_str(), 0777);
        // mkdtemp writes the final name over the X characters, so it needs a string it may change.
        std::string templ = root + "/seqlog-XXXXXX";
        dir = ::mkdtemp(templ.data());
        SEQLOGreset();
        SEQLOGsetFolder(dir);
        SEQLOGsetLineSeparator("\r\n");
        SVCservices core = SVCserviceTable();
        saved = core.commands.messageBox;
        core.commands.messageBox = [this](const strxxx& t, int, int) {
            // Built from pointer and length, so nothing depends on a terminating zero.
            shown.push_back(std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length())));
            return false;
        };
        SVCsetServices(core);
    }
    void TearDown() override
    {
        // Switched off first, so the log is not on while its folder is removed.
        SEQLOGcontrol(3001);
        SEQLOGreset();
        SEQLOGsetFolder("");
        SEQLOGsetLineSeparator("\n");
        SVCservices core = SVCserviceTable();
        core.commands.messageBox = saved;
        SVCsetServices(core);
        // With an error code a failing removal does not throw out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static std::string read(const std::string& path)
    {
        // Binary mode, because the tests check exact byte counts and the "\r\n" of each record.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string dir;
    std::vector<std::string> shown;
    std::function<bool(const strxxx&, int, int)> saved;
};

}  // namespace

// Passwords that lines carry never reach the log in the clear.
TEST(SeqLogSecrets, PasswordsOfLinesAreMasked)
{
    // The mask is eight asterisks whatever the password's length, so "pw" and "master" look alike.
    // Only the third item of an open library line is masked, with either separator; a bracket
    // behind it stays, as in pw(1). Constructor arguments are no password although they contain a
    // comma, and empty braces stay empty.
    const struct {
        int command;
        const char* line;
        const char* logged;
    } cases[] = {
        {MCMDopenLibrary, "Open library (Option 1) {vault.lbs,Vault,master}", "Open library (Option 1) {vault.lbs,Vault,********}"},
        {MCMDopenLibrary, "Open library {vault.lbs/Vault/Clerk}", "Open library {vault.lbs/Vault/********}"},
        {MCMDopenLibrary, "Open library {tools.lbs,TOOLS(5,'five')}", "Open library {tools.lbs,TOOLS(5,'five')}"},
        {MCMDopenLibrary, "Open library {a.lbs,A,pw(1)}", "Open library {a.lbs,A,********(1)}"},
        {MCMDopenLibrary, "Open library {tools.lbs}", "Open library {tools.lbs}"},
        {MCMDsetSqlPassword, "Set SQL password {tiger}", "Set SQL password {********}"},
        {MCMDsetSqlPassword, "Set SQL password {}", "Set SQL password {}"},
        {40, "Calculate x as '{a,b,c}'", "Calculate x as '{a,b,c}'"},
    };
    for (const auto& c : cases) {
        str255 text(c.line, STRtagInternal);
        // The command number decides whether anything is masked: command 40 keeps its braces
        // although they look like a list with three items.
        SEQLOGmaskSecret(c.command, text);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length())), c.logged) << c.line;
    }
}

TEST_F(SeqLogTest, RecordsAreTwoHundredBytesInARingOfLimitPlusOne)
{
    ASSERT_TRUE(SEQLOGcontrol(3000));
    EXPECT_TRUE(SEQLOGisOn());
    // The ring has 501 places and record n goes to index (n - 1) % 501. Record 501 fills index
    // 500, and record 502 comes back to index 0 and replaces record 1.
    for (int i = 1; i <= 502; ++i)
        SEQLOGappend(str255(("line " + std::to_string(i)).c_str()));
    EXPECT_EQ(SEQLOGpath(), dir + "/SEQLOG0.TXT");
    std::string file = read(SEQLOGpath());
    ASSERT_EQ(file.size(), 501u * 200u);
    // Record 502 took index 0; 501 is the last of the ring.
    EXPECT_EQ(file.substr(0, 16), "502     line 502");
    EXPECT_EQ(file.substr(500 * 200, 16), "501     line 501");
    EXPECT_EQ(file.substr(200 - 2, 2), "\r\n");
    // Eight characters of number, eight of text and two of separator leave 182 of the 200 bytes,
    // filled with spaces.
    EXPECT_EQ(file.substr(16, 182), std::string(182, ' '));
    // Index 0 was written last, so the next record would replace record 2.
    EXPECT_EQ(SEQLOGnextIndex(), 1);
    // The path is announced once for the file and not for each record.
    ASSERT_EQ(shown.size(), 1u);
    // Shown as a message its lines are broken: the path, which starts with "/", stays whole
    // on the second line.
    str255 message(shown[0].c_str(), STRtagOs);
    message.breakLines();
    std::string broken(reinterpret_cast<const char*>(message.chars()), size_t(message.length()));
    EXPECT_EQ(broken, "Your log file for this session is: \r\n" + SEQLOGpath());
    EXPECT_EQ(SEQLOGpath().front(), '/');
}

TEST_F(SeqLogTest, LongTextsAreCutAndUnlimitedLogsGrow)
{
    SEQLOGcontrol(3002);
    str255 longText(std::string(250, 'x').c_str());
    for (int i = 0; i < 3; ++i)
        SEQLOGappend(longText);
    std::string file = read(SEQLOGpath());
    ASSERT_EQ(file.size(), 600u);
    // 200 bytes less 8 for the number and 2 for the separator leave 190 of the 250 characters; the
    // separator is kept and the text is cut.
    EXPECT_EQ(file.substr(8, 190), std::string(190, 'x'));
    EXPECT_EQ(file.substr(198, 2), "\r\n");
}

TEST_F(SeqLogTest, TakesTheFirstFreeNumberAndStaysOffWhenNoneIsFree)
{
    // The number 0 is taken by a file of someone else, which must be left as it is.
    std::ofstream(dir + "/SEQLOG0.TXT") << "x";
    SEQLOGcontrol(3000);
    SEQLOGappend(str255("a"));
    EXPECT_EQ(SEQLOGpath(), dir + "/SEQLOG1.TXT");
    EXPECT_EQ(read(dir + "/SEQLOG0.TXT"), "x");

    // Without the reset the log would go on with the file it already has and not look for a free
    // number.
    SEQLOGreset();
    // Takes each number up to and including the last one, so the search can find nothing.
    for (int n = 0; n <= SEQLOGlastFileNumber; ++n)
        std::ofstream(dir + "/SEQLOG" + std::to_string(n) + ".TXT") << "x";
    SEQLOGcontrol(3000);
    SEQLOGappend(str255("a"));
    EXPECT_TRUE(SEQLOGfailed());
    EXPECT_FALSE(SEQLOGisOn());
    EXPECT_EQ(SEQLOGpath(), "");
    // 998 lies above the last number, otherwise the loop would have made that file; the search
    // must not run on past its end.
    EXPECT_FALSE(std::filesystem::exists(dir + "/SEQLOG998.TXT"));
    SEQLOGappend(str255("b"));  // stays off for the run
    EXPECT_FALSE(std::filesystem::exists(dir + "/SEQLOG998.TXT"));
    // A control number the log does not know is answered with false.
    EXPECT_FALSE(SEQLOGcontrol(3005));
}

TEST_F(SeqLogTest, ALogFileReplacedByALinkIsNeverWrittenThrough)
{
    SEQLOGcontrol(3000);
    // The first record creates the file, so the log has a path that already worked when the swap
    // happens.
    SEQLOGappend(str255("first"));
    std::string path = SEQLOGpath();
    ASSERT_FALSE(path.empty());
    // Between records the file is swapped for a link to a file the log must not touch.
    std::string victim = dir + "/victim";
    std::ofstream(victim) << "keep";
    std::filesystem::remove(path);
    std::filesystem::create_symlink(victim, path);
    // The log must look at the file again for this record; relying on the check made for the first
    // one would write into the victim.
    SEQLOGappend(str255("second"));
    EXPECT_EQ(read(victim), "keep");
    // The record is given up, not written elsewhere, and the log counts as failed.
    EXPECT_TRUE(SEQLOGfailed());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "Can not open log file");
}
