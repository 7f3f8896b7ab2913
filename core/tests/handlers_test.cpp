// Handler registration lists: duplicates, the code ranges an entry takes, removing by reference
// and numbers or by reference word, and named entries taken back.
#include <gtest/gtest.h>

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

}  // namespace
