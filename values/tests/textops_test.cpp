// Text operations on character values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/memory.h"
#include "values/fldval.h"
#include "values/tests/support.h"

namespace {

// Checks the text operations by comparing the bytes a value holds afterwards, which raw reads with
// their exact length so that zero bytes count. Many tests run a table of cases and name the
// failing one in the message. Both fldvalbuf, which has a text cache, and plain fldval are used,
// because the operations take different paths for cache, string and handle storage.
std::string raw(fldval& v)
{
    const unsigned char* p;
    std::int32_t n;
    int e;
    v.getCharPtr(p, n, e);
    return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
}

TEST(TextOps, AppendingMovesLongTextIntoAHandle)
{
    fldvalbuf v;
    // 250 bytes still fit the short text; ten more make 260, past the limit of 255, and force the
    // move to a handle.
    setText(v, std::string(250, 'a'));
    EXPECT_EQ(v.storage(), fvsCache);
    v.concat("0123456789", 10, STRtagInternal);
    EXPECT_EQ(v.storage(), fvsHandle);
    EXPECT_FALSE(v.textValid());
    EXPECT_EQ(v.makeHandle(false)->length(), 260);
    // The block grows to exactly the bytes needed, with no spare room.
    EXPECT_EQ(v.makeHandle(false)->size(), 260);
    EXPECT_EQ(raw(v), std::string(250, 'a') + "0123456789");

    fldval s;  // without a cache the short text lives in a string
    setText(s, "ab");
    s.concat("cd", 2, STRtagInternal);
    EXPECT_EQ(s.storage(), fvsString);
    EXPECT_EQ(raw(s), "abcd");
    // Source and target are the same storage here, so this works only because concat copies the
    // source before it changes anything.
    s.concatVal(s);  // its own text
    EXPECT_EQ(raw(s), "abcdabcd");
}

TEST(TextOps, AppendingAcrossCharacterSets)
{
    fldval neutral;
    // A neutral value takes over the character set of what is appended, so the byte 0x8A stays as
    // it is.
    setText(neutral, "ab", STRtagNeutral);
    neutral.concat("\x8A", 1, STRtagOs);
    EXPECT_EQ(neutral.getEncoding(), STRtagOs);
    EXPECT_EQ(raw(neutral), "ab\x8A");

    fldval internal;
    setText(internal, "x");
    internal.concat("y", 1, STRtagNeutral);
    // A value with a set of its own keeps it and converts the new bytes instead: 0x8A becomes
    // 0xA0.
    internal.concat("\x8A", 1, STRtagOs);
    EXPECT_EQ(internal.getEncoding(), STRtagInternal);
    EXPECT_EQ(raw(internal), "xy\xA0");

    fldval number;
    // A number turns into its text first, so 12 and px join as 12px.
    number.setLong(12);
    number.concat("px", 2, STRtagInternal);
    EXPECT_EQ(number.type(), fftChar);
    EXPECT_EQ(raw(number), "12px");

    fldval empty;
    empty.concatStr(str80("start", STRtagOs));
    EXPECT_EQ(empty.getEncoding(), STRtagOs);
    EXPECT_EQ(raw(empty), "start");
}

TEST(TextOps, CuttingClipsOutOfRangePositions)
{
    // The text has six bytes. A start of 0 gives nothing rather than counting from 1, a start of 7
    // lies past the end, and a length of 100 from 4 is cut to the three bytes left.
    struct {
        int start, length;
        const char* result;
    } mid[] = {{0, 5, ""}, {2, 3, "bcd"}, {7, 1, ""}, {4, 100, "def"}, {1, 0, ""}};
    for (auto& c : mid) {
        fldval v;
        setText(v, "abcdef");
        v.setMid(c.start, c.length);
        EXPECT_EQ(raw(v), c.result) << "setMid " << c.start << "," << c.length;
    }
    // The cases cover deleting the whole text, a middle part, up to the end and from the start. A
    // start of 0 deletes nothing, and neither does one past the end.
    struct {
        int start, length;
        const char* result;
    } del[] = {{1, 6, ""}, {3, 2, "abef"}, {2, 6, "a"}, {1, 2, "cdef"}, {0, 3, "abcdef"}, {9, 1, "abcdef"}};
    for (auto& c : del) {
        fldvalbuf v;
        setText(v, "abcdef");
        v.deleteRange(c.start, c.length);
        EXPECT_EQ(raw(v), c.result) << "deleteRange " << c.start << "," << c.length;
    }
}

TEST(TextOps, CuttingLongText)
{
    std::string text(3000, 'x');
    for (int i = 0; i < 3000; ++i)
        text[i] = static_cast<char>('a' + i % 26);
    fldval v;
    setText(v, text);
    v.setMid(501, 400);
    EXPECT_EQ(raw(v), text.substr(500, 400));
    // Cutting a handle leaves four spare bytes: 400 + 4.
    EXPECT_EQ(v.makeHandle(false)->size(), 404);
    setText(v, text);
    // Removes positions 11 to 2990, so ten bytes stay at each end. The result is short again
    // although the text came from a handle.
    v.deleteRange(11, 2980);
    EXPECT_EQ(raw(v), text.substr(0, 10) + text.substr(2990));
}

TEST(TextOps, InsertingAndReplacing)
{
    fldval v;
    setText(v, "abc");
    v.insertText(1, str80("xy", STRtagInternal));
    EXPECT_EQ(raw(v), "xyabc");
    // Position 99 clips to one past the last byte, which appends.
    v.insertText(99, str80("!", STRtagInternal));
    EXPECT_EQ(raw(v), "xyabc!");
    v.insertText(0, str80("<", STRtagInternal));  // clips to the start; nothing is lost
    EXPECT_EQ(raw(v), "<xyabc!");

    setText(v, "abcb");
    // The search ignores case but the rest of the text keeps its own: B finds the first b, and the
    // c and second b stay as they were.
    EXPECT_TRUE(v.replaceFirst(str80("B", STRtagInternal), str80("x", STRtagInternal), true));
    EXPECT_EQ(raw(v), "axcb");
    setText(v, "abcb");
    EXPECT_FALSE(v.replaceFirst(str80("B", STRtagInternal), str80("x", STRtagInternal), false));
    EXPECT_EQ(raw(v), "abcb");
}

TEST(TextOps, ReplaceAllImmediateAndDeferred)
{
    // In "aabb" the first "ab" sits at offset 1, and removing it leaves a new "ab". Immediate mode
    // finds that one too; deferred mode goes on behind the match in the old text and keeps it. An
    // empty find text changes nothing.
    struct {
        const char* text;
        const char* find;
        const char* replacement;
        bool deferred;
        const char* result;
    } cases[] = {
        {"abcb", "b", "xx", false, "axxcxx"}, {"abc", "b", "bb", true, "abbc"},
        {"abc", "b", "bb", false, "abbc"},  // would never end: one pass instead
        {"aabb", "ab", "", false, ""},      // immediate mode searches again from the start
        {"aabb", "ab", "", true, "ab"},       {"abc", "", "x", false, "abc"},
        {"abab", "ab", "", true, ""},
    };
    for (auto& c : cases) {
        fldval v, find, rep;
        setText(v, c.text);
        setText(find, c.find);
        setText(rep, c.replacement);
        v.replaceAll(find, rep, c.deferred);
        EXPECT_EQ(raw(v), c.result) << c.text << " " << c.find << "->" << c.replacement;
    }
    fldval v, find, rep;
    setText(v, "abc");
    setText(find, "b");
    // Passed with its length, since setText would end the literal at the zero byte.
    rep.setCharData(STRtagInternal, "x\0y", 3, 0);
    v.replaceAll(find, rep, true);  // a zero byte stops the deferred mode
    EXPECT_EQ(raw(v), "abc");
}

TEST(TextOps, Searching)
{
    fldval v;
    setText(v, "abca\xA0");
    EXPECT_EQ(v.posChar('c', STRtagInternal), 3);
    EXPECT_EQ(v.posChar('z', STRtagInternal), 0);
    // An empty search text counts as not found, not as found at 1.
    EXPECT_EQ(v.posStr(str80("", STRtagInternal)), 0);
    EXPECT_EQ(v.posStr(str80("ca", STRtagInternal)), 3);
    EXPECT_EQ(v.posChar(0x8A, STRtagOs), 5);  // converted to the value's set first
    // Six bytes can't occur in a text of five, even though the first five agree.
    EXPECT_EQ(v.posBytes("abca\xA0x", 6, STRtagInternal), 0);
    fldval other;
    setText(other, "a");
    EXPECT_EQ(v.posVal(other), 1);
}

TEST(TextOps, BoundTestsByteByByte)
{
    // Direction 0 asks that no byte of the value exceeds its partner in the other text, which must
    // be at least as long. Direction 1 asks the reverse over the shared length, so "abc" passes
    // against "ab".
    struct {
        const char* value;
        const char* other;
        int direction;
        bool result;
    } cases[] = {
        {"abc", "abd", 0, true}, {"abc", "abb", 0, false}, {"abc", "ab", 0, false}, {"", "x", 0, true},
        {"abc", "abb", 1, true}, {"abc", "ab", 1, true},   {"", "x", 1, false},     {"abc", "abd", 1, false},
    };
    for (auto& c : cases) {
        fldval v, o;
        setText(v, c.value);
        setText(o, c.other);
        EXPECT_EQ(v.boundTest(o, c.direction), c.result) << c.value << " " << c.other << " " << c.direction;
    }
}

TEST(TextOps, BinaryAppend)
{
    fldval v;
    v.setEmpty(fftBinary, 0);
    v.concatBinary("\x00\x01", 2);
    EXPECT_EQ(v.type(), fftBinary);
    EXPECT_EQ(v.getDataSize(), 2);
    v.concatBinary("\x02", 1);
    unsigned char* p;
    std::int32_t n;
    v.getRaw(p, n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(std::memcmp(p, "\x00\x01\x02", 3), 0);
    fldval other;
    other.setLong(1);
    // A long is appended in its raw form of four bytes, not as the text 1: 3 + 4 = 7.
    v.concatBinaryVal(other);
    EXPECT_EQ(v.getDataSize(), 7);
}

TEST(TextOps, StylesAndKeyword)
{
    fldval v;
    setText(v, "a", STRtagOs);
    v.appendStyle(0x0102, str80("b", STRtagOs));
    std::string r = raw(v);
    // One byte of text, four of style sequence and one more of text. The style is read back with
    // memcpy because it is stored in the machine's byte order.
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[1], 27);
    EXPECT_EQ(r[2], 7);
    std::uint16_t style;
    std::memcpy(&style, r.data() + 3, 2);
    EXPECT_EQ(style, 0x0102);
    EXPECT_EQ(r[5], 'b');

    setText(v, "null");
    EXPECT_TRUE(v.equalsKeywordText());
    setText(v, "nul");
    EXPECT_FALSE(v.equalsKeywordText());
}

TEST(TextOps, Utf8)
{
    EXPECT_TRUE(fldval::isUtf8("plain", 5));
    EXPECT_TRUE(fldval::isUtf8("\xC3\xA9", 2));
    EXPECT_FALSE(fldval::isUtf8("\xC3", 1));
    // 0xE9 announces two more bytes, but t can't be one of them, so the text is refused.
    EXPECT_FALSE(fldval::isUtf8("\xE9t\xE9", 3));
    EXPECT_FALSE(fldval::isUtf8("\xC3\x28", 2));

    fldvalbuf v;
    v.setCharFromUtf8("caf\xC3\xA9", 5);
    // The two bytes of the accented letter become one: five bytes in, four out.
    EXPECT_EQ(v.getDataSize(), 4);
    EXPECT_EQ(v.getEncoding(), STRtagInternal);
    str255 text;
    v.toUtf8();
    EXPECT_EQ(raw(v), "caf\xC3\xA9");
    v.getTextAutoUtf8(text);
    EXPECT_EQ(text.length(), 4);
    EXPECT_EQ(text.tag(), STRtagInternal);
    // These bytes are not UTF-8, so they come back unchanged with the system's tag.
    setText(v, "\xE9t\xE9", STRtagOs);
    v.getTextAutoUtf8(text);
    EXPECT_EQ(text.tag(), STRtagOs);
    EXPECT_EQ(textOf(text), "\xE9t\xE9");
}

}  // namespace
