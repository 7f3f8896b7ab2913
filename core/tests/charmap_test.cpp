// Character maps, "charmap.ini", map files, case tables and comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/charmap.h"
#include "core/strings.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder for one test, standing in for the program folder; the
// built-in maps are back in force afterwards.
class ProgramFolder : public testing::Test {
protected:
    // ZV_TEST_TMP, when set, replaces the system's temporary folder as the parent. mkdtemp writes
    // the unique name into pattern itself, which is why the string must be writable and is read
    // again afterwards.
    void SetUp() override
    {
        const char* base = std::getenv("ZV_TEST_TMP");
        fs::path root = base ? fs::path(base) : fs::temp_directory_path();
        fs::create_directories(root);
        std::string pattern = (root / "charmapXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        CHRSETsetProgramFolder(folder_.string());
    }
    // The maps are shared by all tests. The folder setting is cleared before the reload, so that
    // the reload can't pick up this test's files again.
    void TearDown() override
    {
        CHRSETsetProgramFolder("");
        CHRSETloadMaps();
        fs::remove_all(folder_);
    }
    // A name such as "external/db.map" gets its subfolder made first. Binary mode keeps the line
    // ends and NUL bytes of the test data exact.
    void write(const std::string& name, const std::string& bytes)
    {
        fs::create_directories((folder_ / name).parent_path());
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
    }
    fs::path folder_;
};

// Sends one byte through str80, labelled as internal (tag 1) and converted to the OS set (tag 2);
// fromOs goes the other way. Both use the maps currently in force, so their results change after
// CHRSETloadMaps.
unsigned char toOs(unsigned char internal)
{
    str80 s(1, &internal, 1);
    s.convertCharset(2);
    return s.chars()[0];
}

unsigned char fromOs(unsigned char os)
{
    str80 s(1, &os, 2);
    s.convertCharset(1);
    return s.chars()[0];
}

// The 128 upper codes are converted together. If all results stay at 128 or above and the set
// still counts 128, no two codes share a target, and converting back must restore the text.
TEST(Charmap, BuiltInMapIsALosslessPermutation)
{
    ASSERT_EQ(CHRSETloadMaps(), 0);
    EXPECT_EQ(toOs(0xA0), 0x8A);
    EXPECT_EQ(fromOs(0x8A), 0xA0);
    EXPECT_EQ(toOs(0xDB), 0x80);  // the euro sign
    std::set<int> seen;
    str255 all;
    for (int c = 128; c < 256; ++c)
        all.concat(static_cast<char>(c), 1);
    str255 copy(all);
    ASSERT_TRUE(copy.convertCharset(2));
    for (int i = 0; i < 128; ++i) {
        EXPECT_GE(copy.chars()[i], 128);
        seen.insert(copy.chars()[i]);
    }
    EXPECT_EQ(seen.size(), 128u);
    ASSERT_TRUE(copy.convertCharset(1));
    EXPECT_EQ(copy.compare(all), 0);
    for (int c = 0; c < 128; ++c)
        EXPECT_EQ(toOs(static_cast<unsigned char>(c)), c);
}

// Tag 3 only changes the label, so the byte stays 0xA0. Tag 0 is refused in either direction, yet
// out and n still describe the unchanged byte. The pair 4 to 4 succeeds because nothing has to be
// converted. 0xA0 gives 0x8A from internal to OS but 0xCA the other way, so mixed-up directions
// would show.
TEST(Charmap, NeutralRelabelsAndUnknownTagsFail)
{
    struct conv {
        int from;
        int to;
        bool ok;
        unsigned char out;
    };
    const conv cases[] = {
        {3, 1, true, 0xA0}, {3, 2, true, 0xA0},  {1, 3, true, 0xA0},  {2, 3, true, 0xA0}, {1, 2, true, 0x8A},
        {2, 1, true, 0xCA}, {0, 1, false, 0xA0}, {1, 0, false, 0xA0}, {4, 4, true, 0xA0},
    };
    for (const conv& c : cases) {
        unsigned char byte = 0xA0;
        CHRSETscratch scratch;
        unsigned char* out = nullptr;
        std::int32_t n = -1;
        EXPECT_EQ(CHRSETconvert(c.from, &byte, 1, c.to, out, n, scratch, false), c.ok) << c.from << "->" << c.to;
        EXPECT_EQ(*out, c.out) << c.from << "->" << c.to;
        EXPECT_EQ(byte, 0xA0);  // not in place: the input stays
        EXPECT_EQ(n, 1);
    }
    unsigned char bytes[200];
    std::memset(bytes, 0xA0, sizeof bytes);
    CHRSETscratch scratch;
    unsigned char* out;
    std::int32_t n;
    ASSERT_TRUE(CHRSETconvert(1, bytes, 200, 2, out, n, scratch, false));  // larger than the inline scratch
    EXPECT_EQ(out[199], 0x8A);
    // The last argument asks for conversion in place, so out must point at the input and no
    // scratch is used for the result.
    ASSERT_TRUE(CHRSETconvert(1, bytes, 200, 2, out, n, scratch, true));
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(bytes[0], 0x8A);
}

// The handle has room for four bytes but a length of two, so the 0xA0 at index 2 must stay as it
// is. An empty handle succeeds even with the tag 0 that fails for real text.
TEST(Charmap, ConvertsHandleText)
{
    handle h;
    ASSERT_TRUE(h.setSize(4));
    std::memcpy(h.data(), "a\xA0\xA0\xA0", 4);
    h.setLength(2);
    EXPECT_TRUE(CHRSETconvertHandle(1, 2, h));
    EXPECT_EQ(std::memcmp(h.data(), "a\x8A\xA0", 3), 0);  // only the length bytes
    EXPECT_FALSE(CHRSETconvertHandle(1, 0, h));
    handle empty;
    EXPECT_TRUE(CHRSETconvertHandle(1, 0, empty));
}

// Covers letters whose partner isn't 0x20 away (0xFF and 0x9F), codes without a partner (0xDF,
// 0xF7, 0xD7) and the same letters under the internal tag, where 0x8A and 0x80 are the pair that
// the OS set has at 0xE4 and 0xC4. An unknown tag such as 7 leaves even 'a' alone.
TEST(Charmap, CaseTablesFollowTheOsPageThroughTheMaps)
{
    struct cased {
        int tag;
        unsigned char ch;
        unsigned char upper;
        unsigned char lower;
    };
    const cased cases[] = {
        {2, 'a', 'A', 'a'},    {2, 0xFF, 0x9F, 0xFF}, {2, 0x9F, 0x9F, 0xFF}, {2, 0x9A, 0x8A, 0x9A},
        {2, 0xDF, 0xDF, 0xDF}, {2, 0xF7, 0xF7, 0xF7}, {2, 0xD7, 0xD7, 0xD7}, {2, 0xE9, 0xC9, 0xE9},
        {3, 'q', 'Q', 'q'},    {1, 0x8A, 0x80, 0x8A}, {1, 0x80, 0x80, 0x8A}, {1, 0x87, 0xE4, 0x87},
        {1, 0xA7, 0xA7, 0xA7}, {7, 'a', 'a', 'a'},
    };
    for (const cased& c : cases) {
        EXPECT_EQ(CHRSETupperChar(c.ch, c.tag), c.upper) << c.tag << " " << int(c.ch);
        EXPECT_EQ(CHRSETlowerChar(c.ch, c.tag), c.lower) << c.tag << " " << int(c.ch);
    }
    unsigned char word[] = "ab\x8A";
    EXPECT_TRUE(CHRSETupperText(word, 3, 1));
    EXPECT_STREQ(reinterpret_cast<char*>(word), "AB\x80");
    // An unknown tag fails when there is text to convert; with length 0 and a known tag the call
    // succeeds and does nothing.
    EXPECT_FALSE(CHRSETconvertCase(0, word, 3, true));
    EXPECT_TRUE(CHRSETconvertCase(1, word, 0, true));
}

// A text that is the beginning of the other ranks lower. Folding goes to upper case before
// comparing, so "a" against "B" gives -1, although the raw byte of 'a' is the larger one.
TEST(Charmap, CompareFoldsCaseAndConvertsTags)
{
    struct cmp {
        int tagA;
        const char* a;
        int tagB;
        const char* b;
        bool ignoreCase;
        int result;
    };
    const cmp cases[] = {
        {1, "", 1, "", false, 0},        {1, "", 1, "a", false, -1},      {1, "a", 1, "", false, 1},
        {1, "a", 1, "A", true, 0},       {1, "a", 1, "A", false, 1},      {1, "ab", 1, "AB", true, 0},
        {1, "\x8A", 2, "\xC4", true, 0}, {2, "\xE4", 1, "\x80", true, 0}, {1, "\xA0", 3, "\xA0", false, 0},
        {1, "a", 1, "B", true, -1},      {1, "ab", 1, "A", true, 1},
    };
    for (const cmp& c : cases)
        EXPECT_EQ(CHRSETcompare(c.tagA, c.a, std::strlen(c.a), c.tagB, c.b, std::strlen(c.b), c.ignoreCase), c.result)
            << c.a << " vs " << c.b;
    EXPECT_EQ(CHRSETcompareNoCase("aBc", "AbC", 3, 2), 0);
}

// The comparison through key tables against converting first and comparing the converted bytes,
// over generated texts of every pair of tags, with and without case.
TEST(Charmap, CompareAsConvertingFirst)
{
    ASSERT_EQ(CHRSETloadMaps(), 0);
    // The slow but plain model: it converts a to b's set, folds both texts byte by byte and
    // compares. Empty texts are settled first, before any tag matters.
    auto reference = [](int tagA, const std::string& a, int tagB, const std::string& b, bool ignoreCase) {
        if (a.empty())
            return b.empty() ? 0 : -1;
        if (b.empty())
            return 1;
        std::string x = a;
        int tag = tagA;
        // A neutral b needs no conversion, so a keeps its own tag and folds by that. If the
        // conversion fails, x keeps a's bytes but is still treated under tagB.
        if (tagA != tagB && tagB != 3) {
            CHRSETscratch scratch;
            CHRSETscratchInit(scratch);
            unsigned char* out;
            std::int32_t n;
            if (CHRSETconvert(tagA, a.data(), std::int32_t(a.size()), tagB, out, n, scratch, false))
                x.assign(reinterpret_cast<const char*>(out), size_t(n));
            CHRSETscratchFree(scratch);
            tag = tagB;
        }
        // Without case folding, or with a tag that isn't a character set, the raw bytes are
        // compared.
        const unsigned char* fold = ignoreCase && CHRSETisCharset(tag) ? CHRSETcaseTable(tag == 1, true) : nullptr;
        for (size_t i = 0; i < std::min(x.size(), b.size()); ++i) {
            unsigned char p = static_cast<unsigned char>(x[i]), q = static_cast<unsigned char>(b[i]);
            if (fold) {
                p = fold[p];
                q = fold[q];
            }
            if (p != q)
                return p < q ? -1 : 1;
        }
        return x.size() == b.size() ? 0 : x.size() < b.size() ? -1 : 1;
    };
    std::uint32_t seed = 7;
    // A small generator with a fixed seed repeats the same texts on every run. The shift drops the
    // lowest bits, which repeat after very few steps in a generator of this kind.
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    // Texts have 0 to 5 bytes. About two thirds of the bytes come from the 40 codes from 'A' to
    // 'h', so that equal letters of different case meet often; the others can be any byte.
    auto text = [&] {
        std::string t(next() % 6, ' ');
        for (char& c : t)
            c = static_cast<char>(next() % 3 ? 'A' + next() % 40 : next() % 256);
        return t;
    };
    for (int round = 0; round < 20000; ++round) {
        int tagA = 1 + int(next() % 4), tagB = 1 + int(next() % 4);
        // About one round in four compares a with its own bytes, since independent texts would
        // seldom be equal. With different tags the same bytes can still mean different characters.
        std::string a = text(), b = next() % 4 ? text() : a;
        bool ignoreCase = next() % 2;
        ASSERT_EQ(
            CHRSETcompare(tagA, a.data(), std::int32_t(a.size()), tagB, b.data(), std::int32_t(b.size()), ignoreCase),
            reference(tagA, a, tagB, b, ignoreCase))
            << tagA << ":" << a << " " << tagB << ":" << b << " " << ignoreCase;
    }
}

// Follows one map through its states: reset gives the identity, loadResource(0) the map from
// internal to OS, and loadResource(1) its inverse. A resource number of 2 is refused.
TEST(Charmap, MapObjectOperations)
{
    CHRmap m;
    m.reset();
    EXPECT_EQ(m.mapChar(0x41), 0x41);
    EXPECT_TRUE(m.loadResource(0));
    EXPECT_EQ(m.id, 1);
    EXPECT_EQ(m.first, 128);
    EXPECT_EQ(m.mapChar(0xA0), 0x8A);
    // Suspending makes mapChar return its input but keeps the table, so resume brings the old
    // mapping back. The invert in between must have no effect, or 0xA0 would no longer give 0x8A
    // afterwards.
    m.suspend();
    EXPECT_EQ(m.mapChar(0xA0), 0xA0);
    m.invert();  // only while active: nothing
    m.resume();
    EXPECT_EQ(m.mapChar(0xA0), 0x8A);

    CHRmap inv;
    EXPECT_TRUE(inv.loadResource(1));
    EXPECT_EQ(inv.mapChar(0x8A), 0xA0);
    EXPECT_EQ(inv.first, 128);
    EXPECT_FALSE(inv.loadResource(2));

    // compose applies inv to the results of m: 0xA0 goes to 0x8A and back to 0xA0. As no code is
    // changed any more, first drops to 0.
    CHRmap both;
    both.copyFrom(m);
    both.compose(inv);  // there and back: identity
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(both.mapChar(static_cast<unsigned char>(c)), c);
    EXPECT_EQ(both.first, 0);

    // Inverting a map that sends two codes to one: the last code wins; codes
    // nobody reaches map to themselves.
    unsigned char table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<unsigned char>(i);
    table[0x90] = 0x41;
    table[0x91] = 0x41;
    CHRmap dup;
    dup.setTable(0, table);
    dup.first = 0x90;
    dup.invert();
    EXPECT_EQ(dup.mapChar(0x41), 0x91);
    EXPECT_EQ(dup.mapChar(0x90), 0x90);
    // 0x41 now maps to 0x91 and is the lowest code the inverse changes, so first must move down
    // from 0x90. Left there, it would no longer mark where the changes begin.
    EXPECT_EQ(dup.first, 0x41);

    unsigned char bytes[] = {0xA0, 0x41};
    m.apply(bytes, 2);
    EXPECT_EQ(bytes[0], 0x8A);
    EXPECT_EQ(bytes[1], 0x41);
}

// Tests both sides of the limit: 128 bytes fit inline, 129 need the block. The later small request
// releases that block, so a pointer from an earlier request must not be used after a new one.
TEST(Charmap, ScratchIsInlineUpTo128Bytes)
{
    CHRSETscratch s;
    CHRSETscratchInit(s);
    EXPECT_EQ(CHRSETscratchAlloc(s, 128), s.inlineBytes);
    unsigned char* big = CHRSETscratchAlloc(s, 129);
    EXPECT_NE(big, s.inlineBytes);
    EXPECT_TRUE(s.block.hasData());
    EXPECT_EQ(CHRSETscratchAlloc(s, 10), s.inlineBytes);
    EXPECT_FALSE(s.block.hasData());
    CHRSETscratchFree(s);
}

// The refused codes include the direct neighbours of the letter ranges: '@' and '[' around the
// capitals, '`' and '{' around the small letters. 127 is the last code before the accepted 128.
TEST(Charmap, WordCharacters)
{
    for (int c : {int('0'), int('9'), int('A'), int('z'), int('_'), 128, 255})
        EXPECT_TRUE(CHRSETinCharClass(static_cast<unsigned char>(c))) << c;
    for (int c : {int(' '), int('-'), int('@'), int('['), int('`'), int('{'), 127})
        EXPECT_FALSE(CHRSETinCharClass(static_cast<unsigned char>(c))) << c;
}

// The final loop compares the two tags through the current map instead of a second list of codes,
// so it holds for whichever map is loaded.
TEST(Charmap, Letters)
{
    // OS set: both-case letters, single-case ones, and non-letters.
    for (int c : {int('a'), int('Z'), 0xC9, 0xE9, 0x8A, 0xDF, 0xB5, 0xAA})
        EXPECT_TRUE(CHRSETisLetter(static_cast<unsigned char>(c), STRtagOs)) << c;
    for (int c : {int('1'), int('_'), int(' '), 0xD7, 0xF7, 0xA9, 0x80})
        EXPECT_FALSE(CHRSETisLetter(static_cast<unsigned char>(c), STRtagOs)) << c;
    // An internal character is tested as the OS character it maps to.
    for (int c = 128; c < 256; ++c)
        EXPECT_EQ(CHRSETisLetter(static_cast<unsigned char>(c), STRtagInternal),
                  CHRSETisLetter(CHRSETmapToOs().mapChar(static_cast<unsigned char>(c)), STRtagOs))
            << c;
}

using CharmapIni = ProgramFolder;

// The Language value names the section to read. In a key the hexadecimal digits after "machex" are
// the internal code, and the value is the OS code, so the first entry sends 0xA0 to 0x86. Section
// and key names match without regard to case, and quotes around a value are accepted. Values that
// aren't usable leave their code mapped to itself.
TEST_F(CharmapIni, LanguageSectionReplacesTheBuiltInMap)
{
    write("charmap.ini",
          "; national map\r\n[CharMap]\r\nLanguage = de\r\n\r\n[de]\r\nmachexa0=86\r\nMACHEXA1 = \"e9\"\r\n"
          "machexa2=41\r\nmachexa3=zz\r\nmachexa4=1234\r\n[other]\r\nmachexa5=99\r\n");
    ASSERT_EQ(CHRSETloadMaps(), 0);
    EXPECT_EQ(toOs(0xA0), 0x86);
    EXPECT_EQ(fromOs(0x86), 0xA0);
    EXPECT_EQ(toOs(0xA1), 0xE9);
    EXPECT_EQ(toOs(0xA2), 0xA2);  // below 128: unchanged
    EXPECT_EQ(toOs(0xA3), 0xA3);  // not hexadecimal
    EXPECT_EQ(toOs(0xA4), 0xA4);  // "12" read from "1234": below 128
    EXPECT_EQ(toOs(0xA5), 0xA5);  // another section
    EXPECT_EQ(toOs(0x80), 0x80);  // codes the section leaves out map to themselves
    EXPECT_EQ(CHRSETmapToOs().id, 0);
    EXPECT_EQ(CHRSETmapToOs().first, 128);
    // Case tables follow the new map.
    EXPECT_EQ(CHRSETupperChar(0xA1, 1), fromOs(0xC9));
}

// Language is "0", a single letter, empty, or given outside the charmap section. The first two
// files do have a matching section, so 0x86 would show up if it were read. loadIni reports 1201
// and keeps the map already loaded, while CHRSETloadMaps treats the same file as no error.
TEST_F(CharmapIni, NoLanguageKeepsTheBuiltInMap)
{
    const char* files[] = {"[charmap]\nlanguage=0\n[0]\nmachexa0=86\n", "[charmap]\nlanguage=d\n[d]\nmachexa0=86\n",
                           "[charmap]\nlanguage=\n", "[other]\nlanguage=de\n[de]\nmachexa0=86\n"};
    for (const char* content : files) {
        write("charmap.ini", content);
        CHRmap m;
        m.loadResource(0);
        EXPECT_EQ(m.loadIni((folder_ / "charmap.ini").string()), 1201) << content;
        EXPECT_EQ(m.mapChar(0xA0), 0x8A) << content;
        ASSERT_EQ(CHRSETloadMaps(), 0);
        EXPECT_EQ(toOs(0xA0), 0x8A) << content;
    }
    // Having no file at all must end in the same state as a file without a usable language.
    fs::remove(folder_ / "charmap.ini");
    ASSERT_EQ(CHRSETloadMaps(), 0);
    EXPECT_EQ(toOs(0xA0), 0x8A);
}

using CharmapFile = ProgramFolder;

// The file starts with a count and that many bytes to skip, then the first mapped code, then one
// entry for each code from there to 0xFF, here 16. The loader gets the bare name and finds the
// file in the "external" folder. Codes below the first one map to themselves.
TEST_F(CharmapFile, ReadsHeaderFirstCodeAndEntries)
{
    std::string bytes;
    bytes += '\x03';
    bytes += "abc";   // skipped
    bytes += '\xF0';  // first mapped code
    for (int c = 0xF0; c < 256; ++c)
        bytes += static_cast<char>(0x1F0 - c);  // F0 -> 0, ..., FF -> F1
    write("external/db.map", bytes);
    CHRmap m;
    ASSERT_EQ(m.loadFile(str80("db.map", 1)), 0);
    EXPECT_EQ(m.id, 0);
    EXPECT_EQ(m.first, 0xF0);
    EXPECT_EQ(m.mapChar(0xF0), 0x00);
    EXPECT_EQ(m.mapChar(0xFF), 0xF1);
    EXPECT_EQ(m.mapChar(0xEF), 0xEF);
}

// The two failures differ: a missing file leaves the loaded map in force, while a short one
// switches it off, and mapChar then returns its input.
TEST_F(CharmapFile, MissingOrShortFilesLeaveTheMapInactive)
{
    CHRmap m;
    m.loadResource(0);
    EXPECT_EQ(m.loadFile(str80("none.map", 1)), 1201);
    EXPECT_TRUE(m.active);  // untouched
    // No bytes to skip, first code 0x80, then two entries where 128 are needed. The explicit
    // length 4 is required because the data begins with a NUL.
    write("external/short.map", std::string("\x00\x80\x01\x02", 4));
    EXPECT_EQ(m.loadFile(str80("short.map", 1)), 1207);
    EXPECT_FALSE(m.active);
    EXPECT_EQ(m.mapChar(0x80), 0x80);
}

}  // namespace
