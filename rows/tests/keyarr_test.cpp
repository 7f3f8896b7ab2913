// The sorted key array over its block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/byteorder.h"
#include "rows/keyarr.h"

namespace {

// The tests fill a sorted array of fixed-length keys, each stored with a number, and check both
// the array's answers and the bytes of the block behind it. The array has one current key:
// setKeyFromText sets it, and insert, search and removeCurrent then work with it. It must
// therefore be set again before a search that follows other inserts. This helper does the two
// steps of an insert together.
void put(keyarr& k, const char* key, std::int32_t number)
{
    k.setKeyFromText(reinterpret_cast<const unsigned char*>(key), static_cast<int>(std::strlen(key)), 1, number);
    k.insert();
}

TEST(KeyArray, KeepsOneEntryPerKeyAndNumberOrderedByNumber)
{
    handle h;
    keyarr k(h, 6, nullptr);
    put(k, "name", 300);
    put(k, "name", 2);
    put(k, "name", 2);
    // Three inserts leave two entries: the same key with the same number is stored once, while
    // another number makes another entry.
    ASSERT_EQ(k.count(), 2);
    // An eight-byte header, then ten bytes for each entry: the six of the key and four for its
    // number.
    EXPECT_EQ(h.length(), 8 + 2 * 10);
    EXPECT_EQ(BYTEgetLongBE(h.data()), 2u);

    // A key search finds number 2 first, stepping forward finds 300.
    k.setKeyFromText(reinterpret_cast<const unsigned char*>("NAME"), 4, 1, 0);
    std::int32_t at = -1;
    ASSERT_TRUE(k.search(false, at));
    EXPECT_EQ(at, 0);
    EXPECT_EQ(k.numberAt(k.entryAt(at)), 2);
    // The index is both input and output: -1 starts a search, and passing the last hit goes on
    // behind it. The number 0 set above matches no entry, so with false the number is not
    // compared.
    ASSERT_TRUE(k.search(false, at));
    EXPECT_EQ(k.numberAt(k.entryAt(at)), 300);
    EXPECT_FALSE(k.search(false, at));
}

TEST(KeyArray, KeysAreUpperCasedCutAndPadded)
{
    handle h;
    keyarr k(h, 6, nullptr);
    put(k, "abcdefghij", 1);
    put(k, "ab", 2);
    // The short key comes first although it was inserted second: its third byte is 0, which is
    // below 'C'.
    const unsigned char* e = k.entryAt(0);
    EXPECT_EQ(std::memcmp(e, "AB\0\0\0\0", 6), 0) << "zero padding sorts a short key first";
    EXPECT_EQ(std::memcmp(k.entryAt(1), "ABCDEF", 6), 0);
}

TEST(KeyArray, SearchOnEmptyAndInsertionPoints)
{
    keyarr k(4, nullptr, true);
    k.setKeyFromText(reinterpret_cast<const unsigned char*>("M"), 1, 1, 0);
    std::int32_t at = -1;
    EXPECT_FALSE(k.search(true, at));
    EXPECT_EQ(at, 0);
    put(k, "A", 1);
    put(k, "Z", 1);
    // The two inserts have replaced the current key, so "M" has to be set again.
    k.setKeyFromText(reinterpret_cast<const unsigned char*>("M"), 1, 1, 0);
    at = -1;
    EXPECT_FALSE(k.search(true, at));
    EXPECT_EQ(at, 1) << "the insertion point";
}

TEST(KeyArray, PrevNextAndRemove)
{
    handle h;
    keyarr k(h, 6, nullptr);
    put(k, "a", 1);
    put(k, "b", 2);
    put(k, "c", 3);
    std::int32_t at = -1, n = 0;
    ASSERT_TRUE(k.prev(at, n));
    EXPECT_EQ(n, 3) << "a negative index starts at the end";
    ASSERT_TRUE(k.prev(at, n));
    EXPECT_EQ(n, 2);
    // Both directions share the index: after prev has gone back to number 2, next returns to 3 and
    // then finds the end.
    ASSERT_TRUE(k.next(at, n));
    EXPECT_EQ(n, 3);
    EXPECT_FALSE(k.next(at, n));

    // The entry of "c" goes from number 3 to 2, which the search for the last entry then shows.
    k.renumber(2, 32000, -1);
    at = -1;
    ASSERT_TRUE(k.prev(at, n));
    EXPECT_EQ(n, 2);

    k.removeAt(0);
    // Index 0 again: the entries behind a removed one move down, so this takes out "b".
    k.removeAt(0);
    k.setKeyFromText(reinterpret_cast<const unsigned char*>("c"), 1, 1, 2);
    k.removeCurrent();
    EXPECT_EQ(k.count(), 0);
    EXPECT_EQ(h.length(), 8) << "removing the only entry leaves the bare header";
    EXPECT_EQ(BYTEgetLongBE(h.data()), 0u);
}

TEST(KeyArray, CheckRejectsShortBlocksAndOtherKinds)
{
    handle h;
    KEYARRnewBlock(h, 1);
    {
        keyarr k(h, 6, nullptr);
        put(k, "x", 1);
        put(k, "y", 2);
    }
    EXPECT_TRUE(KEYARRcheck(h, 6, 1));
    EXPECT_TRUE(KEYARRcheck(h, 6, 0));
    EXPECT_FALSE(KEYARRcheck(h, 6, 2));
    // Two entries with keys of seven bytes would need 8 + 2 * 11 = 30 bytes, but the block has 28.
    EXPECT_FALSE(KEYARRcheck(h, 7, 1)) << "another key length does not fit the count";
    h.setLength(h.length() - 1);
    EXPECT_FALSE(KEYARRcheck(h, 6, 1)) << "one byte short for its count";
    handle none;
    EXPECT_FALSE(KEYARRcheck(none, 6, 0));
    // A count that claims far more entries than the block holds.
    h.setLength(h.length() + 1);
    // The length is whole again, so the count alone is wrong. In 32 bits 8 + 10 * 0x7fffffff would
    // wrap to -2 and seem to fit any block.
    BYTEputLongBE(0x7fffffffu, h.data());
    EXPECT_FALSE(KEYARRcheck(h, 6, 1));
}

TEST(KeyArray, GrowsWithSlackAndKeepsOrderOverManyInserts)
{
    handle h;
    keyarr k(h, 6, nullptr);
    for (int i = 199; i >= 0; --i) {
        // The multiplier scatters the keys, so inserts land all over the array. The 200 texts are
        // all different, as 7919 and 1000 have no common factor.
        std::string s = std::to_string(i * 7919 % 1000);
        put(k, s.c_str(), i);
    }
    ASSERT_EQ(k.count(), 200);
    // The comparison covers all ten bytes, key and number, and is strict, so it rules out
    // duplicates as well as wrong order.
    for (int i = 1; i < k.count(); ++i)
        EXPECT_LT(std::memcmp(k.entryAt(i - 1), k.entryAt(i), 10), 0);
    EXPECT_GE(h.size(), h.length());
}

}  // namespace
