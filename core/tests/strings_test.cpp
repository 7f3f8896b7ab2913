// Fixed-capacity strings: layout, tags, editing, placeholders, numbers.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "core/locale.h"
#include "core/memory.h"
#include "core/services.h"
#include "core/strings.h"

namespace {

// Goes by the length, not by a terminator, so NULs inside the text take part in comparisons.
std::string text(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), s.length()); }

TEST(Strxxx, LayoutIsCapacityTagLengthThenText)
{
    // Three header bytes come before the text and one spare byte after it: 3 + 255 + 1 = 259 and 3
    // + 80 + 1 = 84.
    static_assert(sizeof(str255) == 259);
    static_assert(sizeof(str80) == 84);
    str80 s("abc", 2);
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(&s);
    EXPECT_EQ(raw[0], 80);
    EXPECT_EQ(raw[1], 2);
    EXPECT_EQ(raw[2], 3);
    EXPECT_EQ(raw[3], 'a');
    EXPECT_EQ(std::string(s.cstring(2)), "abc");
    // The length byte stands directly before the text, so a length-prefixed string can be handed
    // out in place.
    EXPECT_EQ(s.pstring(2), raw + 2);
}

TEST(Strxxx, ConstructorsClipToCapacity)
{
    const std::string hundred(100, 'x');
    str80 neg(-1, hundred.data(), 1);  // a negative length takes the capacity
    EXPECT_EQ(neg.length(), 80);
    str80 tooLong(90, hundred.data(), 1);
    EXPECT_EQ(tooLong.length(), 80);
    str80 fromC(hundred.c_str(), 3);
    EXPECT_EQ(fromC.length(), 80);
    EXPECT_EQ(fromC.tag(), 3);
    str80 nul('\0', 1);
    EXPECT_EQ(nul.length(), 0);
    str255 big(hundred.c_str(), 2);
    strcap<15> small(big);
    EXPECT_EQ(small.length(), 15);
    EXPECT_EQ(small.tag(), 2);
    str80 fresh;
    EXPECT_EQ(fresh.tag(), 1);
    EXPECT_EQ(fresh.length(), 0);
    // If the capacity byte came over from the str80, small would claim room for 80 characters in a
    // 15-character buffer.
    strxxx& base = small;
    base = str80("abc", 3);  // assignment through the base keeps the capacity
    EXPECT_EQ(text(small), "abc");
    EXPECT_EQ(small.capacity(), 15);
}

TEST(Strxxx, AppendDropsWhatDoesNotFit)
{
    str80 s(std::string(75, 'a').c_str(), 1);
    // 75 characters leave room for five of the ten. They go in, and the false result reports the
    // loss.
    EXPECT_FALSE(s.concat(str80("0123456789", 1)));
    EXPECT_EQ(s.length(), 80);
    EXPECT_EQ(text(s).substr(75), "01234");
    EXPECT_FALSE(s.concat('z', 1));
    EXPECT_EQ(s.length(), 80);
    str80 self("ab", 1);
    // Source and target are one object, so the amount to copy must be fixed before the length
    // grows.
    self.concat(self);
    EXPECT_EQ(text(self), "abab");
}

// Adding text of another tag (0xA0 internal is 0x8A in the OS set).
TEST(Strxxx, TagsReconcileWhenTextIsAdded)
{
    // Tag 1 marks internal text, 2 OS text and 3 neutral text. The receiving string decides the
    // conversion, unless it is empty or neutral and takes the tag of what is added.
    struct rule {
        const char* a;
        int aTag;
        const char* b;
        int bTag;
        const char* result;
        int resultTag;
    };
    const rule cases[] = {
        {"", 1, "\x8A", 2, "\x8A", 2},    // empty takes the other tag
        {"x", 3, "\x8A", 2, "x\x8A", 2},  // neutral is relabelled
        {"x", 1, "\x8A", 2, "x\xA0", 1},  // OS text converted to internal
        {"x", 2, "\xA0", 1, "x\x8A", 2},  // internal text converted to OS
        {"x", 1, "12", 3, "x12", 1},      // neutral text is never converted
        {"x", 1, "\x8A", 9, "x", 1},      // no character set: nothing added
    };
    for (const rule& c : cases) {
        str80 a(c.a, c.aTag);
        a.concat(str80(c.b, c.bTag));
        EXPECT_EQ(text(a), c.result) << c.a << "+" << c.b;
        EXPECT_EQ(a.tag(), c.resultTag) << c.a << "+" << c.b;
    }
    str80 a("x", 1);
    a.concat('\x8A', 2);
    a.concat('\xA0', 3);  // a neutral character goes in unchanged
    EXPECT_EQ(text(a), "x\xA0\xA0");
}

TEST(Strxxx, InsertNeverLosesExistingText)
{
    str80 s("ace", 1);
    // Positions count from 1 and the new text goes in front of that character: "b" at 2 turns
    // "ace" into "abce". For the five characters of "abcef", 1 to 6 are valid, so 0 and 7 are
    // refused below.
    EXPECT_TRUE(s.insert(str80("b", 1), 2));
    EXPECT_TRUE(s.insert(str80("f", 1), 5));  // length + 1 appends
    EXPECT_EQ(text(s), "abcef");
    EXPECT_FALSE(s.insert(str80("x", 1), 0));
    EXPECT_FALSE(s.insert(str80("x", 1), 7));
    EXPECT_TRUE(s.insert('d', 4, 1));
    EXPECT_EQ(text(s), "abcdef");
    s.insert(s, 1);  // itself
    EXPECT_EQ(text(s), "abcdefabcdef");

    strcap<5> full("abc", 1);
    // Two places are free, so XYZ is cut to XY while the tail "bc" moves right whole. Once the
    // string is full, the next insert changes nothing.
    EXPECT_FALSE(full.insert(str80("XYZ", 1), 2));
    EXPECT_EQ(text(full), "aXYbc");
    EXPECT_FALSE(full.insert('Q', 1, 1));
    EXPECT_EQ(text(full), "aXYbc");

    // A NUL is one character when set or inserted; only the constructor reads it as empty.
    str80 marks("ab", 1);
    // The third argument is the tag, not a repeat count, so one NUL goes in.
    EXPECT_TRUE(marks.insert('\0', 2, 3));
    EXPECT_EQ(text(marks), std::string("a\0b", 3));
    marks.set('\0', 1);
    EXPECT_EQ(marks.length(), 1);
}

TEST(Strxxx, DeleteAndMid)
{
    struct cut {
        int position;
        int n;
        const char* deleted;
        const char* mid;
    };
    // Both calls use the same positions: for {2, 2}, deleet removes "bc" and mid returns it. A
    // position outside 1 to 6 or a count of 0 deletes nothing and gives an empty mid.
    const cut cases[] = {
        {2, 2, "adef", "bc"}, {5, 10, "abcd", "ef"},  // n cut to what exists
        {0, 1, "abcdef", ""}, {7, 1, "abcdef", ""},  {1, 0, "abcdef", ""},
    };
    for (const cut& c : cases) {
        str80 s("abcdef", 1);
        s.deleet(c.position, c.n);
        EXPECT_EQ(text(s), c.deleted) << c.position << "," << c.n;
        // The old text and tag 1 must both be replaced: mid takes the source's tag 2 even when it
        // yields nothing.
        str80 m("zz", 1);
        m.mid(str80("abcdef", 2), c.position, c.n);
        EXPECT_EQ(text(m), c.mid) << c.position << "," << c.n;
        EXPECT_EQ(m.tag(), 2);
    }
    strcap<3> small;
    small.mid(str80("abcdef", 1), 2, 5);
    EXPECT_EQ(text(small), "bcd");
    str80 self("abcdef", 1);
    // The range is copied within one buffer, so source and destination overlap.
    self.mid(self, 3, 3);
    EXPECT_EQ(text(self), "cde");
}

TEST(Strxxx, PositionsConvertTheSoughtText)
{
    // The literal is split because "a" and "b" are hex digits and would join the escape. By
    // position the text is x 1, a 2, b 3, \xA0 4, a 5, b 6.
    str80 s("xab\xA0"
            "ab",
            1);
    EXPECT_EQ(s.pos(str80("ab", 1)), 2);
    EXPECT_EQ(s.pos(str80("b\xA0", 1)), 3);
    EXPECT_EQ(s.pos(str80("\x8A", 2)), 4);  // OS text found in internal text
    // Since positions start at 1, 0 is free to mean "not found". Empty sought text gives 0 as
    // well, not a match at the start.
    EXPECT_EQ(s.pos("abc", 1), 0);
    EXPECT_EQ(s.pos(str80("", 1)), 0);
    EXPECT_EQ(str80().pos("a", 1), 0);
    EXPECT_EQ(s.pos("ab", 9), 0);  // no character set
    EXPECT_EQ(s.pos('\x8A', 2), 4);
    EXPECT_EQ(s.pos('\xA0', 3), 4);
    EXPECT_EQ(s.pos('q', 1), 0);
    EXPECT_EQ(s.pos("\xA0"
                    "ab",
                    3, 1),
              4);
}

TEST(Strxxx, CompareOrdersBytesAndLengths)
{
    struct cmp {
        const char* a;
        int aTag;
        const char* b;
        int bTag;
        int result;
    };
    // Results are exactly -1, 0 or 1, and a string that is the beginning of another sorts before
    // it. As a signed char, 0x80 would be negative and sort below "a".
    const cmp cases[] = {
        {"abc", 1, "abd", 1, -1},  {"ab", 1, "abc", 1, -1}, {"abc", 1, "abc", 3, 0},
        {"\xA0", 1, "\x8A", 2, 0},                                                   // same character in both sets
        {"", 1, "", 2, 0},         {"b", 1, "a", 1, 1},     {"\x80", 1, "a", 1, 1},  // unsigned bytes
    };
    for (const cmp& c : cases) {
        EXPECT_EQ(str80(c.a, c.aTag).compare(str80(c.b, c.bTag)), c.result) << c.a << " vs " << c.b;
        // The overload for C text must agree with the one above on each row.
        EXPECT_EQ(str80(c.a, c.aTag).compare(c.b, c.bTag), c.result) << c.a << " vs " << c.b;
    }
    EXPECT_EQ(str80("ABC", 1).compare(str80("abc", 1), true), 0);
    EXPECT_EQ(str80("ABC", 1).compare("abd", 2, true), -1);
    // Three characters are compared, so the differing X and y do not count. In the next case "ab"
    // ends before the third character and sorts first.
    EXPECT_EQ(str80("abcX", 1).comparePrefix(str80("ABCy", 1), 3, true), 0);
    EXPECT_EQ(str80("ab", 1).comparePrefix(str80("abc", 1), 3, false), -1);
    EXPECT_EQ(str80("abc", 1).comparePrefix(str80("abd", 1), 3, false), -1);
}

TEST(Strxxx, CaseAndConversion)
{
    str80 s("a\x8A"
            "z",
            1);  // internal 0x8A is a-umlaut
    // Casing goes by the string's character set, not by ASCII alone: 0x8A becomes 0x80, and
    // convcase(false) turns it back.
    EXPECT_TRUE(s.upper());
    EXPECT_EQ(text(s), "A\x80Z");
    EXPECT_TRUE(s.convcase(false));
    EXPECT_EQ(text(s), "a\x8A"
                       "z");
    // Tag 7 has no character set, so casing and conversion refuse and leave the tag as it was.
    str80 bad("a", 7);
    EXPECT_FALSE(bad.convcase(true));
    EXPECT_FALSE(bad.convertCharset(1));
    EXPECT_EQ(bad.tag(), 7);

    str80 os("\xA0", 1);
    EXPECT_TRUE(os.convertCharset(2));
    EXPECT_EQ(text(os), "\x8A");
    // Going to the neutral tag leaves the bytes alone, so 0x8A stays 0x8A.
    EXPECT_TRUE(os.convertCharset(3));
    EXPECT_EQ(text(os), "\x8A");

    str80 empty;
    // cstring works on the string itself, so merely asking for C text can change the tag.
    EXPECT_STREQ(empty.cstring(2), "");
    EXPECT_EQ(empty.tag(), 2);  // an empty string just takes the tag
    strcap<3> full("abc", 1);
    EXPECT_STREQ(full.cstring(1), "abc");  // the terminator goes in the spare byte
    EXPECT_STREQ(bad.cstring(2), "a");     // a failed conversion still terminates
    EXPECT_EQ(bad.tag(), 7);
    osText view(s);
    EXPECT_EQ(view.length, 3);
    EXPECT_STREQ(view.text, "a\xE4z");
}

TEST(Strxxx, PlaceholdersFillInOrder)
{
    struct fill {
        const char* message;
        const char* value;
        const char* result;
        bool replaced;
    };
    // One call fills one marker, the first: "$$" with "a" gives "a$". An empty value still removes
    // its marker and counts as replaced.
    const fill cases[] = {
        {"x$y", "abc", "xabcy", true},
        {"xy", "abc", "xy", false},
        {"x$y", "", "xy", true},
        {"$$", "a", "a$", true},
    };
    for (const fill& c : cases) {
        str80 s(c.message, 1);
        EXPECT_EQ(s.insertstr(str80(c.value, 1)), c.replaced) << c.message;
        EXPECT_EQ(text(s), c.result) << c.message;
    }
    // Length plus inserted length must fit, although the marker would make room.
    strcap<5> tight("x$y", 1);
    // 3 + 3 is 6, over the capacity of 5, although the result "xabcy" would have five characters.
    // With "ab", 3 + 2 just fits.
    EXPECT_FALSE(tight.insertstr(str80("abc", 1)));
    EXPECT_EQ(text(tight), "x$y");
    EXPECT_TRUE(tight.insertstr(str80("ab", 1)));
    EXPECT_EQ(text(tight), "xaby");

    // Values that contain "$" are not taken for later markers.
    str80 m("$ and $", 1);
    // insertstrNul looks for NULs instead of "$", so the markers must be turned into NULs before
    // the first value goes in.
    m.markersToNul();
    m.insertstrNul(str80("$5", 1));
    m.insertstrNul(str80("$6", 1));
    EXPECT_EQ(text(m), "$5 and $6");
}

TEST(Strxxx, TrimAndTabs)
{
    str80 s("  a b  ", 1);
    // The first flag trims the left end, the second the right; the blank between the letters
    // stays.
    s.trim(true, false);
    EXPECT_EQ(text(s), "a b  ");
    s.trim(false, true);
    EXPECT_EQ(text(s), "a b");
    // The tab and the X after it become blanks, as do the last tab and the two bytes behind it.
    // The "b" stays and the length remains 7.
    str80 t(7,
            "a\tXb\t"
            "\x05\x01",
            1);
    t.blankTabs();
    EXPECT_EQ(text(t), "a  b   ");
}

TEST(Strxxx, PlaceAtColumn)
{
    str80 s("ab", 1);
    // Columns count from 1, so blanks fill 3 and 4 before "xyz" starts at 5.
    s.placeAt(str80("xyz", 1), 5, false, false, false);
    EXPECT_EQ(text(s), "ab  xyz");
    // Two characters ending before column 4 take columns 2 and 3, so the "b" is overwritten and
    // the rest stays.
    s.placeAt(str80("QR", 1), 4, true, false, false);  // ends before the column
    EXPECT_EQ(text(s), "aQR xyz");
    strcap<6> edge("", 1);
    // With column 2, at most four characters satisfy 2 + n <= 6, so the sixth place stays unused.
    edge.placeAt(str80("abcdef", 1), 2, false, false, false);
    EXPECT_EQ(text(edge), " abcd");  // column + n stays within the capacity
    strcap<6> before("", 1);
    // A column before the start places the text at the front, and the capacity then cuts eight
    // characters to six.
    before.placeAt(str80("abcdefgh", 1), -4, false, false, false);
    EXPECT_EQ(text(before), "abcdef");

    // With the escape form no blanks are added. The number in it is eight times the column: 3
    // gives 24, written as the hex digits 00000018.
    str80 esc("a", 1);
    esc.placeAt(str80("v", 1), 3, true, true, true);
    EXPECT_EQ(text(esc), std::string("a\x1b\x05"
                                     "00000018#v"));
    // The same number in binary form: 40 times 8 is 320, or 0x140, stored low byte first as 40 01
    // 00 00. The empty string takes tag 2 from the added text.
    str80 bin("", 1);
    bin.placeAt(str80("v", 2), 40, false, true, false);
    EXPECT_EQ(text(bin), std::string("\x1b\x03\x40\x01\x00\x00v", 7));
    EXPECT_EQ(bin.tag(), 2);
}

TEST(Strxxx, BreakLinesKeepsUrls)
{
    struct brk {
        const char* in;
        const char* out;
        int lines;
    };
    // A double slash becomes a line break unless it follows a colon, and of three slashes the last
    // two make the break. The result counts lines, so one break gives 2.
    const brk cases[] = {
        {"a//b", "a\r\nb", 2},
        {"see ftp://host", "see ftp://host", 1},
        {"https://x//y", "https://x\r\ny", 2},
        {"a///b", "a/\r\nb", 2},
        {"//", "\r\n", 2},
    };
    for (const brk& c : cases) {
        str80 s(c.in, 1);
        EXPECT_EQ(s.breakLines(), c.lines) << c.in;
        EXPECT_EQ(text(s), c.out) << c.in;
    }
    str80 nq("x<___nq>y<___nq>", 1);
    nq.breakLines();
    EXPECT_EQ(text(nq), "xy");
    // The service table is shared by the whole test program, so it is saved here and put back at
    // the end. The replacement contains the marker itself: a scan that started again inside it
    // would never finish.
    const SVCservices saved = SVCserviceTable();
    SVCservices withText = saved;
    withText.locale.nqText = [](strxxx& out) { out.set("<___nq>!", 1); };
    SVCsetServices(withText);
    str80 again("a<___nq>b", 1);
    again.breakLines();
    EXPECT_EQ(text(again), "a<___nq>!b");  // the replacement is not replaced again
    SVCsetServices(saved);
}

TEST(Decimal, ValiReadsSignedDecimals)
{
    struct parse {
        const char* in;
        bool ok;
        std::int32_t value;
    };
    // A sign may stand before or after the digits, and blanks, tabs and the thousands separator
    // are skipped. -2147483648 is refused although an int32_t can hold it. Leading zeros count
    // toward the limit of ten digits.
    const parse cases[] = {
        {"2147483647", true, INT_MAX},
        {"2147483648", false, 0},
        {"-2147483648", false, 0},
        {"--1", false, 0},
        {"-12-", false, 12},  // the second sign fails, keeping the digits read
        {"", true, 0},
        {"1 000", true, 1000},
        {"1,000", true, 1000},
        {"12-", true, -12},
        {"+7\t", true, 7},
        {"00000000001", false, 0},  // an eleventh digit
        {"1.5", false, 0},
        {"abc", false, 0},
    };
    for (const parse& c : cases) {
        // Starting from 99 reveals a call that fails without setting the output.
        std::int32_t v = 99;
        EXPECT_EQ(vali(str80(c.in, 1), v), c.ok) << c.in;
        EXPECT_EQ(v, c.value) << c.in;
    }
    std::int32_t v = 99;
    EXPECT_FALSE(vali(str80("1", 0), v));
    EXPECT_EQ(v, 0);

    // The separator is global state, so it is restored for later tests. With "." in its place,
    // "1.000" reads as 1000 and the comma is no longer accepted.
    const unsigned char separator = LOCchars.thousands;
    LOCchars.thousands = '.';
    EXPECT_TRUE(vali(str80("1.000", 1), v));
    EXPECT_EQ(v, 1000);
    EXPECT_FALSE(vali(str80("1,000", 1), v));
    LOCchars.thousands = separator;
}

TEST(Decimal, StriWritesNeutralText)
{
    struct out {
        std::int32_t value;
        const char* text;
    };
    // INT_MIN has no positive counterpart in 32 bits, so its sign cannot simply be flipped before
    // writing digits. Its 11 characters fit a str15.
    const out cases[] = {{0, "0"}, {-5, "-5"}, {INT_MIN, "-2147483648"}, {INT_MAX, "2147483647"}};
    for (const out& c : cases) {
        str15 s("old", 1);
        stri(c.value, s);
        EXPECT_EQ(text(s), c.text);
        EXPECT_EQ(s.tag(), 3);
    }
}

TEST(Hex, AppendAndDecode)
{
    char buf[16] = "x";
    // The last argument is the number of digits: 2 keeps the low EF of 0xBEEF, 5 pads 0x0A to
    // 0000A, and 0 appends nothing.
    HEXappendDigits(buf, 0xBEEF, 2);
    HEXappendDigits(buf, 0x0A, 5);
    HEXappendDigits(buf, 0x1, 0);
    EXPECT_STREQ(buf, "xEF0000A");
    unsigned char bytes[4] = {};
    // Digits are read in pairs, so the odd fifth one is ignored and two bytes result.
    EXPECT_EQ(HEXdecode(bytes, "0AFF1"), 2);
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[1], 0xFF);
}

// The bytes on either side of each digit range are no digits.
TEST(Hex, DigitValues)
{
    const struct {
        char c;
        int value;
    } cases[] = {{'0', 0},  {'9', 9},  {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15}, {'/', -1},
                 {':', -1}, {'@', -1}, {'G', -1}, {'`', -1}, {'g', -1}, {' ', -1}};
    for (const auto& c : cases)
        EXPECT_EQ(HEXdigit(static_cast<unsigned char>(c.c)), c.value) << c.c;
    // 0xC1 is "A" with the top bit set; a lookup that masked that bit would take it for a digit.
    EXPECT_EQ(HEXdigit(0xC1), -1);
}

TEST(Binbuf, ClipsFindsAndCompares)
{
    qbinbuf a, b;
    std::string big(300, 'q');
    EXPECT_FALSE(a.set(big.data(), 300));
    EXPECT_EQ(a.length, 256);
    EXPECT_TRUE(b.set(" ab ", 4));
    EXPECT_TRUE(a.differs(b));
    // Positions in a qbinbuf count from 0 and -1 means "not found", unlike pos on strings.
    EXPECT_EQ(b.find('b'), 2);
    EXPECT_EQ(b.find('z'), -1);
    b.trim(true, true);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data), b.length), "ab");
    // A null source gives an empty buffer and succeeds, whatever length is passed.
    EXPECT_TRUE(a.set(nullptr, 5));
    EXPECT_EQ(a.length, 0);

    handle h;
    EXPECT_TRUE(a.setFromHandle(h));
    ASSERT_TRUE(h.setSize(4));
    std::memcpy(h.data(), "ab", 2);
    // The block has four bytes but a length of 2. The buffer must follow the length, or it would
    // differ from "ab".
    h.setLength(2);
    EXPECT_TRUE(a.setFromHandle(h));
    EXPECT_FALSE(a.differs(b));
}

}  // namespace
