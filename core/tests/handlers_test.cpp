// Handler registration lists: duplicates, the code ranges an entry takes, removing by reference
// and numbers or by reference word, and named entries taken back.
#include <gtest/gtest.h>

#include <vector>

#include "core/handlers.h"

namespace {

TEST(HandlerLists, AddingTheSameHandlerTwiceKeepsOneEntry)
{
    ERRhandlerList list;
    ERRowner r{10, 1};
    EXPECT_TRUE(HANDLERadd(list, r, 5, 6, 100, 200, false));
    EXPECT_TRUE(HANDLERadd(list, r, 5, 6, 100, 200, false));
    EXPECT_EQ(list.count(), 1);
    EXPECT_TRUE(HANDLERadd(list, r, 5, 7, 100, 200, false));
    EXPECT_EQ(list.count(), 2);
}

TEST(HandlerLists, CodeRangesTakeTheirCodes)
{
    ERRhandlerList list;
    ERRowner every{1, 1}, only100{2, 1}, range{3, 1};
    HANDLERadd(list, every, 1, 1, 0, 0, false);
    HANDLERadd(list, only100, 2, 2, 100, 0, false);
    HANDLERadd(list, range, 3, 3, 50, 60, false);
    struct Case {
        int32_t code;
        ERRowner source;
        bool found;
    } cases[] = {{12345, every, true}, {100, only100, true}, {101, only100, false},
                 {99, only100, false}, {55, range, true},    {61, range, false}};
    for (const Case& c : cases) {
        ERRowner found;
        uint16_t a = 9, b = 9;
        EXPECT_EQ(HANDLERfind(list, c.code, c.source, false, found, a, b), c.found) << c.code;
        if (!c.found) {
            EXPECT_EQ(std::make_tuple(found, a, b), std::make_tuple(ERRowner{}, uint16_t(0), uint16_t(0)));
        }
    }
    // An entry for any source is found for another source, unless it takes only its own.
    HANDLERadd(list, ERRowner{4, 1}, 4, 4, 700, 700, true);
    ERRowner found;
    uint16_t a, b;
    EXPECT_TRUE(HANDLERfind(list, 700, ERRowner{99, 9}, false, found, a, b));
    EXPECT_EQ(a, 4);
    EXPECT_FALSE(HANDLERfind(list, 700, ERRowner{99, 9}, true, found, a, b));
}

TEST(HandlerLists, RemovingAndTakingBack)
{
    ERRhandlerList list;
    ERRowner a{7, 1}, b{7, 2}, c{8, 1};
    HANDLERadd(list, a, 1, 1, 0, 0, false);
    HANDLERadd(list, a, 1, 1, 5, 5, false);
    HANDLERadd(list, b, 1, 1, 0, 0, false);
    HANDLERadd(list, c, 2, 2, 0, 0, false);
    str80 text("handler", STRtagNeutral);
    ASSERT_TRUE(HANDLERaddNamed(list, c, 3, 3, 42, text));
    EXPECT_EQ(list.count(), 5);

    EXPECT_TRUE(HANDLERfindEqual(list, c, 2, 2));
    ASSERT_NE(list.current, nullptr);
    EXPECT_EQ(list.current->number1, 2);
    EXPECT_TRUE(HANDLERremove(list, a, 1, 1)) << "every entry of the reference and numbers";
    EXPECT_FALSE(HANDLERremove(list, a, 1, 1));
    EXPECT_EQ(list.count(), 3);

    int32_t value = 0;
    str80 name;
    EXPECT_FALSE(HANDLERtake(list, c, 2, 2, value, name)) << "only named entries are taken";
    ASSERT_TRUE(HANDLERtake(list, c, 3, 3, value, name));
    EXPECT_EQ(value, 42);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())), "handler");
    EXPECT_EQ(list.count(), 2);

    HANDLERremoveAll(list, 7);
    EXPECT_EQ(list.count(), 1) << "the entries whose first word is 7";
    EXPECT_TRUE(HANDLERfindEqual(list, c, 2, 2));
    HANDLERremoveAll(list, 0);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.current, nullptr);
    // The removed entries no longer count as duplicates.
    EXPECT_TRUE(HANDLERadd(list, a, 1, 1, 0, 0, false));
    EXPECT_EQ(list.count(), 1);
}

// The registrations of running methods: a search steps from one match to the next and keeps to
// the failing method's library; a handler is active from its activation until it is taken back
// with the error it was started for.
TEST(HandlerLists, MethodRegistrationsAreFoundInTurnForTheirLibrary)
{
    ERRhandlerList list;
    int libA = 0, libB = 0;
    THRVclassRef a{&libA, 3}, b{&libB, 4};
    ASSERT_TRUE(ERRHinstall(list, a, 10, 1, 100, 199));
    ASSERT_TRUE(ERRHinstall(list, b, 20, 1, 0, 0));
    ASSERT_TRUE(ERRHinstall(list, a, 30, 1, 150, 0));
    ASSERT_TRUE(ERRHinstall(list, a, 40, 1, 0, 0));

    // Newest first; only library A's entries whose range holds 150.
    std::vector<int> found;
    for (const ERRhandler* e = ERRHfind(list, 150, &libA, nullptr); e; e = ERRHfind(list, 150, &libA, e))
        found.push_back(e->number1);
    EXPECT_EQ(found, (std::vector<int>{40, 30, 10}));
    const ERRhandler* first = ERRHfind(list, 151, nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->number1, 40);
    EXPECT_EQ(ERRHfind(list, 151, nullptr, first)->number1, 20) << "any library";
    EXPECT_EQ(ERRHclassOf(*first).library, &libA);
    EXPECT_EQ(ERRHclassOf(*first).classNumber, 3);

    ERRhandlerList active;
    EXPECT_FALSE(ERRHisActive(active, *first));
    ASSERT_TRUE(ERRHactivate(active, *first, 151, str80("the text", STRtagInternal)));
    EXPECT_TRUE(ERRHisActive(active, *first));
    int32_t error = 0;
    str255 text;
    EXPECT_FALSE(ERRHdeactivate(active, a, 10, 1, error, text));
    ASSERT_TRUE(ERRHdeactivate(active, a, 40, 1, error, text));
    EXPECT_EQ(error, 151);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length())), "the text");
    EXPECT_FALSE(ERRHisActive(active, *first));

    EXPECT_TRUE(ERRHremove(list, a, 30, 1));
    EXPECT_FALSE(ERRHremove(list, a, 30, 1));
    ERRHclear(list, &libA);
    EXPECT_EQ(list.count(), 1) << "library B's entry stays";
    ERRHclearAll(list);
    EXPECT_EQ(list.count(), 0);
}

}  // namespace
