// Handles, zero-filled allocation, byte primitives and the ZV text functions.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "core/memory.h"
#include "core/strings.h"

namespace {

TEST(Handle, ResizeKeepsMemoryUnlessMuchIsSpare)
{
    // Each step acts on the block the one before left behind, so the order of the table matters.
    // Going from 2000 to 976 would free exactly 1024 bytes and keeps the block; 975 would free
    // 1025 and shrinks it. A size of -1 is accepted and releases the block.
    struct step {
        std::int32_t n;
        std::int32_t size;
    };
    // A block asked to shrink by at most 1024 bytes keeps its size.
    const step steps[] = {{100, 100}, {50, 100},    {2000, 2000}, {976, 2000}, {975, 975},
                          {500, 975}, {2000, 2000}, {500, 500},   {-1, 0}};
    handle h;
    for (const step& s : steps) {
        ASSERT_TRUE(h.setSize(s.n)) << s.n;
        EXPECT_EQ(h.size(), s.size) << "after setSize(" << s.n << ")";
    }
    EXPECT_FALSE(h.hasData());
    EXPECT_EQ(h.info(), nullptr);
}

TEST(Handle, NewBlockHasLengthZeroAndKeepsItsLengthOnGrowth)
{
    handle h;
    ASSERT_TRUE(h.setSize(100));
    EXPECT_EQ(h.length(), 0);
    std::memcpy(h.data(), "hello", 5);
    h.setLength(5);
    // The length and the bytes have to survive a growth this large, which may well move the block
    // to another address.
    ASSERT_TRUE(h.setSize(5000));
    EXPECT_EQ(h.length(), 5);
    EXPECT_EQ(std::memcmp(h.data(), "hello", 5), 0);
    // Size zero releases the block, and the length falls back to 0 with it.
    ASSERT_TRUE(h.setSize(0));
    EXPECT_FALSE(h.hasData());
    EXPECT_EQ(h.length(), 0);
}

TEST(Handle, ZeroedGrowthClearsFromOldSizeThroughSpareBytes)
{
    handle h;
    ASSERT_TRUE(h.setSize(10));
    // Writing 14 bytes into a block of 10 relies on the four spare bytes behind each block. They
    // now hold stale data that the growth to 20 turns into bytes 10 to 13, so clearing must start
    // at the old size, not behind the old spare bytes. The new spare bytes, 20 to 23, must be zero
    // as well.
    std::memset(h.data(), 0xAA, 14);  // the block and its 4 spare bytes
    ASSERT_TRUE(h.setSizeZeroed(20));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(h.data()[i], 0xAA) << i;
    for (int i = 10; i < 24; ++i)
        EXPECT_EQ(h.data()[i], 0) << i;
}

// A hook that answers true refuses the allocation of n bytes.
bool refuseLarge(std::size_t n) { return n > 1000; }

TEST(Handle, RefusedGrowthAnswersFalseAndKeepsTheBlock)
{
    handle h;
    ASSERT_TRUE(h.setSize(10));
    std::memcpy(h.data(), "0123456789", 10);
    h.setLength(10);
    // The hook stays in force until it is replaced. It is taken off before the checks, since later
    // tests that ask for more than 1000 bytes would fail with it.
    MEMsetFailHook(refuseLarge);
    bool grown = h.setSize(5000);
    MEMsetFailHook(nullptr);
    EXPECT_FALSE(grown);
    EXPECT_EQ(h.size(), 10);
    EXPECT_EQ(std::memcmp(h.data(), "0123456789", 10), 0);
}

TEST(Handle, CopyTakesSizeBytesAndLength)
{
    handle a, b;
    ASSERT_TRUE(a.setSize(8));
    std::memcpy(a.data(), "abcdefgh", 8);
    // The length is shorter than the size on purpose: the copy must bring all eight bytes, not
    // just the three in use. The target starts with 2992 bytes more than needed, far beyond the
    // slack a resize keeps, so its size becomes 8.
    a.setLength(3);
    ASSERT_TRUE(b.setSize(3000));
    ASSERT_TRUE(b.copyFrom(a));
    EXPECT_EQ(b.size(), 8);
    EXPECT_EQ(b.length(), 3);
    EXPECT_EQ(std::memcmp(b.data(), "abcdefgh", 8), 0);
    handle empty;
    // Copying from an empty handle succeeds and releases the target's block.
    ASSERT_TRUE(b.copyFrom(empty));
    EXPECT_FALSE(b.hasData());
}

TEST(Handle, ToGlobalMovesTheSizeBytesOutAndLeavesAnEmptyHandleUntouched)
{
    handle a;
    ASSERT_TRUE(a.setSize(6));
    std::memcpy(a.data(), "pqrstu", 6);
    a.setLength(2);
    // The old content shows that the vector is replaced and not appended to.
    std::vector<unsigned char> out{'x'};
    ASSERT_TRUE(a.toGlobal(out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "pqrstu");  // all six, not just the length
    EXPECT_FALSE(a.hasData());
    // A refused move must leave the vector as it was, so the caller sees the failure in the result
    // alone.
    out.assign({'k', 'e', 'p', 't'});
    EXPECT_FALSE(a.toGlobal(out));  // empty now: nothing moves
    EXPECT_EQ(out.size(), 4u);
}

TEST(Handle, ToStrTakesTagAndReportsCuts)
{
    handle h;
    str80 s("old", 1);
    EXPECT_TRUE(h.toStr(s, 2));  // empty handle: empty string, tag kept
    EXPECT_EQ(s.length(), 0);
    EXPECT_EQ(s.tag(), 1);

    ASSERT_TRUE(h.setSize(300));
    std::memset(h.data(), 'x', 300);
    // What counts is the length, not the size of 300. A str80 holds 80 characters, so 100 are cut
    // and the answer is false, but the first 80 and the new tag are still delivered. A length of
    // exactly 80 fits and answers true.
    h.setLength(100);
    EXPECT_FALSE(h.toStr(s, 2));
    EXPECT_EQ(s.length(), 80);
    EXPECT_EQ(s.tag(), 2);
    h.setLength(80);
    EXPECT_TRUE(h.toStr(s, 3));
}

TEST(Handle, TrimRemovesSpacesOfTheLengthBytes)
{
    handle h;
    ASSERT_TRUE(h.setSize(16));
    std::memcpy(h.data(), "  ab c   ", 9);
    h.setLength(9);
    // The first flag trims leading spaces and the second trailing ones. The space inside the text
    // stays, and the length shrinks from 9 to 6 and then to 4. After leading spaces go, the text
    // again starts at data().
    h.trim(false, true);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h.data()), h.length()), "  ab c");
    h.trim(true, false);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h.data()), h.length()), "ab c");
}

TEST(Allocation, ZeroFilledWithSpareBytes)
{
    struct rec {
        int a[3];
        char c;
    };
    rec* r = ZVnew<rec>();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(r);
    // The loop reads four bytes past the struct on purpose, as ZVnew allocates and clears spare
    // bytes behind the object. Padding after c must be zero too.
    for (std::size_t i = 0; i < sizeof(rec) + 4; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    ZVdelete(r);
    // Deleting a null pointer is allowed and does nothing.
    ZVdelete<rec>(nullptr);
}

bool refuseAll(std::size_t) { return true; }

TEST(AllocationDeathTest, OutOfMemoryIsFatal1109)
{
    // In this style the death test runs in a freshly started process. The refusing hook is set
    // inside the statement, so it takes effect in that process and the parent keeps allocating
    // normally.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            MEMsetFailHook(refuseAll);
            MEMallocZeroed(16);
        },
        testing::ExitedWithCode(255), "1109.*MEMORY:[0-9]+");
}

TEST(Bytes, ScanForwardsAndBackwards)
{
    const char text[] = "  ab ";
    const char* last = text + 4;
    // With stopOnEqual the scan looks for value, without it for the first byte that differs. A
    // negative count walks down from start, and the result is a signed offset from start: 'a' is
    // at index 2 and last at 4, giving -2. When nothing matches, the count itself comes back, also
    // for a null start.
    struct scan {
        bool stopOnEqual;
        std::int32_t count;
        unsigned char value;
        const void* start;
        std::int32_t offset;
    };
    const scan cases[] = {
        {false, 5, ' ', text, 2},    // first non-space
        {false, -5, ' ', last, -1},  // last non-space, counted backwards
        {true, 5, 'b', text, 3},    {true, -5, 'a', last, -2}, {true, 5, 'z', text, 5},  // none: count
        {true, -5, 'z', last, -5},  {true, 0, ' ', text, 0},   {true, 7, ' ', nullptr, 7},
    };
    for (const scan& c : cases)
        EXPECT_EQ(MEMscan(c.stopOnEqual, c.count, c.value, c.start), c.offset)
            << c.stopOnEqual << " " << c.count << " " << c.value;
}

TEST(Bytes, MoveAndCopyRunInTheirStatedDirection)
{
    char up[] = "abcdef";
    // The source comes first and the target second. MEMmove copies from the lowest byte up, so
    // each byte written here is read again as the next source.
    MEMmove(up, up + 1, 5);  // upwards into itself repeats the first byte
    EXPECT_STREQ(up, "aaaaaa");
    char down[] = "abcdef";
    // MEMcopy starts at the highest byte, so the 'f' at the end spreads downwards.
    MEMcopy(down + 1, down, 5);  // downwards into itself repeats the last byte
    EXPECT_STREQ(down, "ffffff");
    char shift[] = "abcdef";
    // Overlapping text shifts intact when the direction suits it: MEMmove for a target below the
    // source, MEMcopy for a target above it.
    MEMmove(shift + 1, shift, 5);
    EXPECT_STREQ(shift, "bcdeff");
    MEMcopy(shift, shift + 1, 5);
    EXPECT_STREQ(shift, "bbcdef");
    // A move onto itself, a zero count and a null source leave the buffer unchanged.
    MEMmove(shift, shift, 6);
    MEMmove(shift, shift + 2, 0);
    MEMcopy(nullptr, shift, 3);
    EXPECT_STREQ(shift, "bbcdef");
}

TEST(Bytes, FillTranslateSwap)
{
    unsigned char b[4] = {1, 2, 3, 4};
    unsigned char table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<unsigned char>(i + 10);
    // The table adds 10 and the count is 3, so {1, 2, 3, 4} becomes {11, 12, 13, 4}. The 32-bit
    // swap turns that into {4, 13, 12, 11}, and the 16-bit swap reverses just the first two bytes
    // to {13, 4, 12, 11}.
    MEMtranslate(table, b, 3);
    EXPECT_EQ(b[0], 11);
    EXPECT_EQ(b[2], 13);
    EXPECT_EQ(b[3], 4);
    BYTEswap32(b);
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(b[3], 11);
    BYTEswap16(b);
    EXPECT_EQ(b[0], 13);
    EXPECT_EQ(b[1], 4);
    MEMfill(b, 4, 7);
    EXPECT_EQ(b[3], 7);
    MEMfill(b, 0, 9);
    EXPECT_EQ(b[0], 7);
}

TEST(Bytes, FreeEstimateAndOffsets)
{
    EXPECT_GT(MEMfreeEstimate(), 0);
    char base[8];
    // With a null pointer part the offset counts from the given base, and the resolved offset
    // field then holds the complete address.
    qPtrOffset p = PTRresolveOffset({nullptr, 3}, base);
    EXPECT_EQ(reinterpret_cast<char*>(p.offset), base + 3);
}

TEST(ZvText, NullIsEmpty)
{
    EXPECT_TRUE(ZVstrequal(nullptr, ""));
    EXPECT_TRUE(ZVstrequal(nullptr, nullptr));
    EXPECT_FALSE(ZVstrequal("a", nullptr));
    EXPECT_EQ(ZVstrlen(nullptr), 0u);
    EXPECT_EQ(ZVstrcmp(nullptr, "a"), -1);
    // 0x80 is 128 and sorts after 'a' at 97; as a signed char it would be -128 and sort before it.
    EXPECT_EQ(ZVstrcmp("\x80", "a"), 1);  // bytes compare unsigned
    EXPECT_EQ(ZVstrncmp("abcx", "abcy", 3), 0);
    EXPECT_EQ(ZVstrchr(nullptr, 'a'), nullptr);
    EXPECT_EQ(ZVstrrchr("", 'a'), nullptr);
    const char* s = "abcabc";
    EXPECT_EQ(ZVstrrchr(s, 'b'), s + 4);
    EXPECT_EQ(ZVstrstr(s, ""), s);
    EXPECT_EQ(ZVstrstr(s, "ca"), s + 2);
    EXPECT_EQ(ZVstrstr(nullptr, "a"), nullptr);
    EXPECT_EQ(ZVstrspn(s, "ab"), 2u);
    EXPECT_EQ(ZVstrcspn(s, "c"), 2u);
    EXPECT_EQ(ZVstrpbrk(s, nullptr), nullptr);
    EXPECT_EQ(ZVmemcmp("ab", "ac", 2), -1);
    // The 'c' is at index 2, just outside the two bytes searched.
    EXPECT_EQ(ZVmemchr(s, 'c', 2), nullptr);
}

TEST(ZvText, CopyAndAppend)
{
    char buf[12];
    // The filler makes visible how far each call writes.
    std::memset(buf, 'z', sizeof buf);
    // The copy is padded with zeros up to the count of 6, and the filler from byte 6 on stays.
    ZVstrncpy(buf, "abc", 6);
    EXPECT_EQ(std::memcmp(buf, "abc\0\0\0zz", 8), 0);
    // At most two characters are appended and the text is still terminated, giving "abcde".
    ZVstrncat(buf, "defgh", 2);
    EXPECT_STREQ(buf, "abcde");
    ZVstrcat(buf, nullptr);
    ZVstrcat(buf, "!");
    EXPECT_STREQ(buf, "abcde!");
    EXPECT_EQ(ZVstrcpy(nullptr, "x"), nullptr);
}

TEST(ZvText, StrtolReadsBasesAndSigns)
{
    struct conv {
        const char* text;
        int base;
        std::int32_t value;
        int used;
    };
    // Base 0 takes the base from the prefix: 0x for 16, a leading 0 for 8. used counts the blanks,
    // sign and prefix too, so "  -0x1A" uses 2 + 1 + 2 + 2 = 7 characters. Letters of either case
    // are digits, which makes "Zz" 1295 in base 36.
    const conv cases[] = {
        {"  -0x1A", 0, -26, 7},      {"\t+12x", 10, 12, 4},
        {"017", 0, 15, 3},           {"0x", 0, 0, 1},  // "0x" without hex digits reads the zero
        {"Zz", 36, 35 * 36 + 35, 2}, {"ff", 16, 255, 2},
        {"abc", 10, 0, 0},           // nothing read: end stays at the start
        {"4294967295", 10, -1, 10},  // no overflow test: the value wraps
    };
    for (const conv& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(ZVstrtoul(c.text, &end, c.base), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.used) << c.text;
    }
}

TEST(ZvText, LongToStringAndTokens)
{
    char buf[16];
    // INT_MIN has no positive counterpart in 32 bits, so negating it before taking the digits
    // would overflow.
    EXPECT_STREQ(ZVlongToString(buf, INT_MIN), "-2147483648");
    EXPECT_STREQ(ZVlongToString(buf, 0), "0");
    // The text must be a writable array, because the tokenizer changes it. A null first argument
    // continues in the same text, runs of separators yield no empty tokens, and null marks the
    // end.
    char text[] = ",a,,bc;d";
    EXPECT_STREQ(ZVstrtok(text, ",;"), "a");
    EXPECT_STREQ(ZVstrtok(nullptr, ",;"), "bc");
    EXPECT_STREQ(ZVstrtok(nullptr, ",;"), "d");
    EXPECT_EQ(ZVstrtok(nullptr, ",;"), nullptr);
}

}  // namespace
