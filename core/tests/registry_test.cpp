// The live-object registry.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "core/registry.h"

namespace {

// Checks the registry that maps an object's address to a tag, a serial and an id. The objects here
// are plain ints, entered with REGenter and taken out with REGleave, since the tests need
// addresses and not real classes. An entry matches when its address and tag agree, and its serial
// too where one is given. Entries outlive a test unless they are left, so each test leaves what it
// entered, and the tests that count compare with REGcount taken at their start.
constexpr uint32_t tagA = REGtag("AAAA");
constexpr uint32_t tagB = REGtag("BBBB");

TEST(Registry, KnowsLiveObjectsByTagAndSerial)
{
    int a = 0, b = 0;
    REGenter(&a, tagA, 7);
    EXPECT_TRUE(REGisLive(&a, tagA));
    EXPECT_TRUE(REGisLive(&a, tagA, 7));
    EXPECT_FALSE(REGisLive(&a, tagA, 8)) << "another serial is another object";
    EXPECT_FALSE(REGisLive(&a, tagB));
    EXPECT_FALSE(REGisLive(&b, tagA));
    EXPECT_FALSE(REGisLive(nullptr, tagA));
    REGleave(&a);
    EXPECT_FALSE(REGisLive(&a, tagA));
    REGleave(&a);  // leaving twice is harmless
}

TEST(Registry, IdsAreOpaqueStableAndNotReused)
{
    int a = 0, b = 0;
    REGenter(&a, tagA, 1);
    uint32_t id = REGidOf(&a);
    EXPECT_NE(id, 0u);
    REGenter(&a, tagB, 2);  // a derived class naming itself keeps the id
    EXPECT_EQ(REGidOf(&a), id);
    EXPECT_EQ(REGfromId(id, tagB), &a);
    EXPECT_EQ(REGfromId(id), &a);
    // The second REGenter replaced the tag, so the id is still valid but no longer answers to
    // tagA.
    EXPECT_EQ(REGfromId(id, tagA), nullptr);
    REGleave(&a);
    EXPECT_EQ(REGfromId(id), nullptr);
    EXPECT_EQ(REGidOf(&a), 0u);
    REGenter(&a, tagB, 3);  // the same address again is a new object with a new id
    EXPECT_NE(REGidOf(&a), id);
    REGenter(&b, tagA, 1);
    EXPECT_NE(REGidOf(&b), REGidOf(&a));
    REGleave(&a);
    REGleave(&b);
}

TEST(Registry, HeldReferenceDiesWithTheObjectAndStaysDeadOnAddressReuse)
{
    int a = 0;
    REGenter(&a, tagA, 10);
    REGref<int> ref(&a, tagA);
    EXPECT_EQ(ref.get(), &a);
    EXPECT_EQ(ref.serial(), 10u);
    REGleave(&a);
    EXPECT_EQ(ref.get(), nullptr);
    // Address and tag equal those the reference was made with; serial 11 in place of 10 is what
    // sets the new object apart.
    REGenter(&a, tagA, 11);  // a new object at the same address
    EXPECT_EQ(ref.get(), nullptr);
    REGleave(&a);
    EXPECT_EQ(REGref<int>(&a, tagA).get(), nullptr) << "a reference to a dead object";
}

TEST(Registry, CounterStartsAtOneAndIsSharedSafely)
{
    REGcounter c;
    EXPECT_EQ(c.take(), 1u);
    std::vector<std::thread> ts;
    for (int i = 0; i < 4; ++i)
        ts.emplace_back([&] {
            for (int k = 0; k < 1000; ++k)
                c.take();
        });
    for (auto& t : ts)
        t.join();
    // One take above plus 4 threads of 1000 takes gives 4001; a lost update would leave the count
    // lower.
    EXPECT_EQ(c.last(), 4001u);
}

TEST(Registry, ManyObjectsLeavingInAnyOrderKeepTheOthersAndTheirIds)
{
    // Enough objects to grow the tables several times; leaving every third, then the rest in
    // reverse, moves entries around the holes they leave.
    size_t before = REGcount();
    std::vector<int64_t> objs(20000);
    std::vector<uint32_t> ids(objs.size());
    for (size_t i = 0; i < objs.size(); ++i) {
        // Odd indexes get tagA and even ones tagB, with serial i + 1, so the checks below can work
        // out what belongs to an index without storing it.
        REGenter(&objs[i], i % 2 ? tagA : tagB, uint32_t(i + 1));
        ids[i] = REGidOf(&objs[i]);
    }
    for (size_t i = 0; i < objs.size(); i += 3)
        REGleave(&objs[i]);
    for (size_t i = 0; i < objs.size(); ++i) {
        bool live = i % 3 != 0;
        uint32_t tag = i % 2 ? tagA : tagB;
        ASSERT_EQ(REGisLive(&objs[i], tag, uint32_t(i + 1)), live) << i;
        ASSERT_EQ(REGfromId(ids[i], tag), live ? &objs[i] : nullptr) << i;
        ASSERT_EQ(REGidOf(&objs[i]), live ? ids[i] : 0u) << i;
    }
    // The test i-- > 0 compares before it decrements, so the body sees 19999 down to 0 and the
    // unsigned index does not wrap inside it. Indexes divisible by 3 leave a second time here,
    // which must not disturb the count.
    for (size_t i = objs.size(); i-- > 0;)
        REGleave(&objs[i]);
    EXPECT_EQ(REGcount(), before);
    for (size_t i = 0; i < objs.size(); ++i)
        ASSERT_EQ(REGfromId(ids[i]), nullptr) << i;
}

TEST(Registry, EntersAndLeavesFromManyThreads)
{
    size_t before = REGcount();
    std::vector<std::thread> ts;
    for (int i = 0; i < 4; ++i)
        ts.emplace_back([] {
            std::vector<int> objs(200);
            for (auto& o : objs)
                REGenter(&o, tagA, 1);
            for (auto& o : objs)
                EXPECT_TRUE(REGisLive(&o, tagA));
            // The entries must go before the thread returns, because the vector that holds the
            // objects ends with it.
            for (auto& o : objs)
                REGleave(&o);
        });
    for (auto& t : ts)
        t.join();
    EXPECT_EQ(REGcount(), before);
}

}  // namespace
