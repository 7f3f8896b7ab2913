// The class cache: loading, use counts, eviction of the oldest evictable entry, growth past the
// capacity, changed records, editors and cache-only classes.
#include <algorithm>

#include "library/classcache.h"
#include "library/classrecords.h"
#include "library/errnums.h"
#include "library/services.h"
#include "library/tests/support.h"
#include "rows/crb.h"

class ClassCache : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        LIBcache::get().setCapacity(30);
        makeLibrary("C.LBS");
        ASSERT_EQ(openLibrary(lib, "C.LBS"), 0);
        for (int i = 0; i < 32; ++i) {
            int32_t number = 0;
            ASSERT_EQ(lib.createClass(text("Class" + std::to_string(i)), 2, number), 0);
            numbers.push_back(number);
        }
        lib.dropLibraryClasses();
    }
    void TearDown() override
    {
        lib.close();
        LIBcache::get().setCapacity(100);
        LibraryTest::TearDown();
    }
    bool cached(int32_t number) { return LIBcache::get().find(&lib, number) != nullptr; }
    size_t entriesOfLibrary()
    {
        size_t n = 0;
        LIBcache::get().forEach([&](LIBcacheEntry& e) { n += e.library == &lib; });
        return n;
    }
    // Gets and releases: a loaded, evictable entry.
    void touch(int32_t number)
    {
        crb* record = nullptr;
        ASSERT_EQ(lib.getClassRecord(number, record, false), 0);
        ASSERT_NE(record, nullptr);
        lib.releaseClassRecord(number);
    }
    tqappfile lib;
    std::vector<int32_t> numbers;
};

TEST_F(ClassCache, TheCapacityIsNeverBelow30)
{
    LIBcache& cache = LIBcache::get();
    for (auto [asked, got] : std::vector<std::pair<int, int>>{{10, 30}, {0, 30}, {30, 30}, {31, 31}, {500, 500}}) {
        cache.setCapacity(asked);
        EXPECT_EQ(cache.capacity(), got) << asked;
    }
}

TEST_F(ClassCache, TheEntryLoadedFirstIsEvictedEvenWhenUsedLater)
{
    ASSERT_EQ(LIBcache::get().size(), 0u) << "an empty cache to start from";
    for (int i = 0; i < 30; ++i)
        touch(numbers[i]);
    EXPECT_EQ(entriesOfLibrary(), 30u);
    touch(numbers[0]);  // the oldest, used again: its load stamp stays
    uint32_t evictedBefore = LIBcache::get().evicted();
    touch(numbers[30]);
    EXPECT_FALSE(cached(numbers[0])) << "evicted although used most recently";
    EXPECT_TRUE(cached(numbers[1]));
    EXPECT_TRUE(cached(numbers[30]));
    EXPECT_EQ(LIBcache::get().evicted(), evictedBefore + 1);
    EXPECT_EQ(entriesOfLibrary(), 30u);
}

TEST_F(ClassCache, EntriesInUseChangedOrAttachedAreNeverEvicted)
{
    std::vector<crb*> held;
    for (int i = 0; i < 30; ++i) {
        crb* record = nullptr;
        ASSERT_EQ(lib.getClassRecord(numbers[i], record, false), 0);
        held.push_back(record);
    }
    touch(numbers[30]);
    EXPECT_EQ(entriesOfLibrary(), 31u) << "the cache grows past its capacity";
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(cached(numbers[i]));

    // Released: a changed record and an attached editor keep their entries.
    lib.setClassChanged(numbers[0], true);
    int editorWindow = 0;
    int error = 0;
    ASSERT_NE(lib.attachEditor(numbers[1], 0, &editorWindow, error), nullptr);
    for (int i = 0; i < 30; ++i)
        lib.releaseClassRecord(numbers[i]);
    for (int round = 0; round < 3; ++round)
        for (int i = 2; i < 32; ++i)
            touch(numbers[i]);
    EXPECT_TRUE(cached(numbers[0])) << "changed, not written back";
    EXPECT_TRUE(cached(numbers[1])) << "an editor is attached";
    EXPECT_EQ(lib.getEditor(numbers[1], 0), &editorWindow);

    // Written back and detached, they become evictable.
    ASSERT_EQ(lib.writeBackClass(numbers[0], nullptr), 0);
    EXPECT_FALSE(lib.isClassChanged(numbers[0]));
    tqappfile::detachWindowEverywhere(&editorWindow);
    EXPECT_EQ(lib.getEditor(numbers[1], 0), nullptr);
    for (int i = 2; i < 32; ++i)
        lib.dropClass(numbers[i]);
    for (int i = 2; i < 32; ++i)
        touch(numbers[i]);
    EXPECT_FALSE(cached(numbers[0]));
    EXPECT_FALSE(cached(numbers[1]));
}

TEST_F(ClassCache, ClosingWritesBackChangedClasses)
{
    crb* record = nullptr;
    ASSERT_EQ(lib.getClassRecord(numbers[5], record, false), 0);
    record->growColumns(21);
    record->setLong(21, 99);
    lib.releaseClassRecord(numbers[5]);
    EXPECT_TRUE(lib.isClassChanged(numbers[5])) << "a change of a slot marks the record";
    lib.close();
    EXPECT_EQ(entriesOfLibrary(), 0u) << "closing drops every entry of the library";
    ASSERT_EQ(openLibrary(lib, "C.LBS"), 0);
    ASSERT_EQ(lib.getClassRecord(numbers[5], record, false), 0);
    EXPECT_EQ(record->getLong(21), 99);
    lib.releaseClassRecord(numbers[5]);
}

TEST_F(ClassCache, AFailedWriteBackKeepsTheRecordChanged)
{
    lib.close();
    ASSERT_EQ(openLibrary(lib, "C.LBS", true), 0);
    crb* record = nullptr;
    ASSERT_EQ(lib.getClassRecord(numbers[0], record, false), 0);
    record->growColumns(21);
    record->setLong(21, 1);
    EXPECT_NE(lib.writeBackClass(numbers[0], nullptr), 0) << "a read-only library";
    EXPECT_TRUE(lib.isClassChanged(numbers[0]));
    EXPECT_TRUE(cached(numbers[0]));
    lib.releaseClassRecord(numbers[0]);
}

TEST_F(ClassCache, AClosedLibraryAnswers1202)
{
    lib.close();
    crb* record = nullptr;
    EXPECT_EQ(lib.getClassRecord(numbers[0], record, false), LIBerrNotOpen);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(lib.getClassRecord(99999, record, false), LIBerrNotOpen);
}

TEST_F(ClassCache, CacheOnlyClasses)
{
    LIBservices s = LIBserviceTable();
    std::vector<int32_t> asked;
    s.cacheClassGoing = [&](tqappfile& library, int32_t number) {
        asked.push_back(number);
        library.dropClass(number);
    };
    LIBsetServices(s);
    int error = 0;
    LIBcacheEntry* first = nullptr;
    ASSERT_EQ(lib.addCacheClass(LIBnewClassRecord(12, error), first, &lib, numbers[0], nullptr, 0), 0);
    EXPECT_EQ(first->number, LIBfirstCacheOnly);
    EXPECT_EQ(first->useCount, 1);
    EXPECT_TRUE(lib.classExists(LIBfirstCacheOnly));
    EXPECT_EQ(lib.getClassKind(LIBfirstCacheOnly), 12);
    libfile* owner = nullptr;
    int32_t superclass = 0;
    EXPECT_TRUE(lib.getSuperclass(LIBfirstCacheOnly, owner, superclass, nullptr));
    EXPECT_EQ(superclass, numbers[0]);

    // A second user: the number is skipped without asking.
    crb* record = nullptr;
    ASSERT_EQ(lib.getClassRecord(LIBfirstCacheOnly, record, false), 0);
    LIBcacheEntry* second = nullptr;
    ASSERT_EQ(lib.addCacheClass(LIBnewClassRecord(12, error), second, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(second->number, LIBfirstCacheOnly + 1);
    EXPECT_TRUE(asked.empty());

    // One user only: the class is asked to go, and its number is taken again.
    lib.releaseClassRecord(LIBfirstCacheOnly);
    LIBcacheEntry* third = nullptr;
    ASSERT_EQ(lib.addCacheClass(LIBnewClassRecord(12, error), third, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(asked, std::vector<int32_t>{LIBfirstCacheOnly});
    EXPECT_EQ(third->number, LIBfirstCacheOnly);

    // A cache-only class is never written to the class table.
    EXPECT_EQ(lib.storeClassRecord(LIBfirstCacheOnly, *third->record, nullptr), 1);
}
