// A statement's host side: the type map's answers, the bytes a value gives a module buffer, the
// literals that stand in for bind variables (checked against a real SQL engine), and how many
// rows one fetch asks for.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/datestamp.h"
#include "sql/cursor.h"
#include "sql/errnums.h"
#include "sql/session.h"
#include "values/fldval.h"

namespace {

// The byte count goes beside the pointer, so the text ends where s.size() says and not at a
// terminating zero.
void setText(fldval& v, const std::string& s) { v.setCharData(STRtagInternal, s.data(), int32_t(s.size()), 0); }

// Every call makes a new map, so a test may change rows without another test seeing it.
sqltypemap defaultMap()
{
    return sqltypemap{};
}

// The character row written as literals, with these delimiters.
sqltypemap inlineChars(const char* prefix = "'", const char* suffix = "'")
{
    sqltypemap map = defaultMap();
    // find answers one more than the row's index: the character row has index 0 in the lookups
    // below, so find gives 1 here and n becomes 0.
    int n = map.find(fftChar, 0) - 1;
    const DAMtypeMapEntry& e = map.rows[n];
    // The row gets its own types and sizes back, so it differs from the default in how its values
    // are written and not in what they are.
    map.setRow(n, e.hostType, e.keySubtype, e.bufferType, 0, 1, prefix, suffix, "", e.sizeLimit,
                     e.longDataSize);
    return map;
}

// Runs one value through SQLinlineLiterals with "?" as its placeholder and returns the rewritten
// statement. A value that stays bound leaves the text unchanged; the optional flag reports that
// case directly.
std::string inlineOne(const sqltypemap& map, const std::string& text, fldval& value, bool* inlined = nullptr)
{
    std::vector<SQLinlineVariable> vars(1);
    vars[0].placeholder = "?";
    vars[0].value = &value;
    std::string out;
    SQLinlineLiterals(map, text, vars, "NULL", out);
    if (inlined)
        *inlined = vars[0].inlined;
    return out;
}

TEST(TypeMap, DefaultRowsAndLookups)
{
    sqltypemap map = defaultMap();
    // Fatal on failure, because the row numbers below and the out-of-range index 14 rest on this
    // count.
    ASSERT_EQ(map.count, 14);
    struct Case {
        int type, subtype, row, bufferType;
    } cases[] = {
        {fftDate, 3, 2, 9},       // reduced to 4
        {fftDate, 2, 12, 13},     // reduced to 1
        {fftDate, 0, 12, 13},     //
        {fftDate, 6, 11, 14},     //
        {fftDate, 255, 2, 9},     //
        {fftNumber, 2, 4, 10},    //
        {fftNumber, 0x22, 5, 5},  // the floating key
        {fftInteger, 0x20, 7, 7}, //
        {fftBinary, 0x20, 9, 8},  // binary always looks up key 0
        {fftChar, 0, 0, 1},       //
        {fftObject, 0, 13, 8},    //
    };
    for (const Case& c : cases) {
        SQLtypeFacts f = map.facts(c.type, c.subtype);
        EXPECT_TRUE(f.matched) << c.type << "/" << c.subtype;
        EXPECT_EQ(f.row, c.row) << c.type << "/" << c.subtype;
        EXPECT_EQ(f.bufferType, c.bufferType) << c.type << "/" << c.subtype;
        EXPECT_FALSE(f.inlined);
    }
    // A type without a row takes the defaults, which write it as a quoted literal.
    SQLtypeFacts none = map.facts(99, 0);
    EXPECT_FALSE(none.matched);
    EXPECT_TRUE(none.inlined);
    EXPECT_EQ(none.prefix, "'");
    EXPECT_EQ(none.suffix, "'");
    // Row 0 is also the character row's number, so a caller has to look at matched before it
    // trusts row.
    EXPECT_EQ(none.row, 0);
    // The single lookups answer as the facts do, the defaults included.
    EXPECT_TRUE(map.isInline(99, 0));
    EXPECT_FALSE(map.isInline(fftChar, 0));
    EXPECT_EQ(map.prefix(99, 0), "'");
    EXPECT_EQ(map.suffix(fftChar, 0), "'");
    EXPECT_EQ(map.dateFormat(fftDate, 4), "");
    EXPECT_EQ(map.sizeLimit(fftChar, 0), 32767);
    EXPECT_EQ(map.sizeLimit(fftPicture, 0), -1);
    EXPECT_EQ(map.sizeLimit(99, 0), 0);
    EXPECT_EQ(map.row(14), nullptr);
    EXPECT_EQ(map.row(-1), nullptr);
}

TEST(TypeMap, SettingARowKeepsItsFieldsInBounds)
{
    sqltypemap map = defaultMap();
    sqltypemap before = map;
    map.setRow(14, fftChar, 0, 1, 0, 1, "x", "y", "", 0, 0);
    map.setRow(-1, fftChar, 0, 1, 0, 1, "x", "y", "", 0, 0);
    // Comparing the bytes of the whole map catches a stray write anywhere in it, also in fields
    // the lookups do not return.
    EXPECT_EQ(std::memcmp(&map, &before, sizeof map), 0);

    std::string longFormat(40, 'D');
    // Texts too long for their fields are cut, not refused: 40 format characters are kept as 32,
    // and 20 prefix characters as 15.
    map.setRow(2, fftDate, 4, 9, 0, 1, std::string(20, 'p'), "'", longFormat, 0, 0);
    SQLtypeFacts f = map.facts(fftDate, 4);
    EXPECT_EQ(f.dateFormat, std::string(32, 'D'));
    EXPECT_EQ(f.prefix, std::string(15, 'p'));
}

// Modes 23 to 26 answer session modes 2 to 5, and 9 comes back as it is. In mode 26 the text is
// size/cap: "200/1000" gives the character row size 200 and limit 1000, and the binary row limit
// 1000. Limits that are not accepted leave the rows at their defaults but still give the session
// mode. The integer row keeps 0 throughout.
TEST(TypeMap, LongDataModes)
{
    struct Case {
        int mode;
        const char* limits;
        int sessionMode;
        int32_t charLimit, charSize, binaryLimit, intLimit;
    } cases[] = {
        {23, "", 2, 32767, 32767, -1, 0},
        {24, "", 3, 0, 0, -1, 0},
        {25, "300", 4, -1, 300, -1, 0},
        {25, "100", 4, 32767, 32767, -1, 0},  // below 256: rows unchanged
        {26, "200/1000", 5, 1000, 200, 1000, 0},
        {26, "256/256", 5, 256, 256, 256, 0},
        {26, "1000/200", 5, 32767, 32767, -1, 0},  // the cap below 256 and below the size
        {26, "300/280", 5, 32767, 32767, -1, 0},   // the cap below the size
        {9, "", 9, 32767, 32767, -1, 0},
    };
    for (const Case& c : cases) {
        // The call changes the map's rows, so each case needs a new one; otherwise an expected
        // default could be a leftover of the case before.
        sqltypemap map = defaultMap();
        EXPECT_EQ(SQLtypeMapLongDataMode(map, c.mode, c.limits), c.sessionMode) << c.mode;
        SQLtypeFacts chars = map.facts(fftChar, 0);
        SQLtypeFacts binary = map.facts(fftBinary, 0);
        SQLtypeFacts integer = map.facts(fftInteger, 0);
        EXPECT_EQ(chars.sizeLimit, c.charLimit) << c.mode << " " << c.limits;
        EXPECT_EQ(chars.longDataSize, c.charSize) << c.mode << " " << c.limits;
        EXPECT_EQ(binary.sizeLimit, c.binaryLimit) << c.mode << " " << c.limits;
        EXPECT_EQ(integer.sizeLimit, c.intLimit) << c.mode << " " << c.limits;
    }
}

TEST(ValueToBuffer, BytesPerBufferType)
{
    fldval number;
    number.setNum(12.5, 2);
    fldval integer;
    integer.setLong(0x1234);
    fldval text;
    setText(text, "abc");
    struct Case {
        fldval* value;
        int bufferType;
        int32_t length;
    } cases[] = {
        {&number, 10, 10}, {&integer, 10, 10}, {&number, 5, 8}, {&number, 4, 4}, {&integer, 3, 4},
        {&integer, 2, 2},  {&integer, 6, 1},   {&text, 1, 3},   {&text, 15, 5},
    };
    for (const Case& c : cases) {
        uint8_t buffer[64 + 4];
        // The filler is not zero, so the zero byte found after the data must have been written by
        // the call.
        std::memset(buffer, 0xEE, sizeof buffer);
        // length goes in as the room available and comes back as the bytes written. third starts
        // at 7 so that the 0 expected below is seen to be set.
        int32_t length = 64, third = 7;
        ASSERT_EQ(SQLvalueToBuffer(*c.value, buffer, length, third, c.bufferType, 0, nullptr), 0) << c.bufferType;
        EXPECT_EQ(length, c.length) << c.bufferType;
        EXPECT_EQ(third, 0);
        EXPECT_EQ(buffer[length], 0) << "a zero byte follows";
    }
    // A number past a float's range goes as infinity.
    fldval huge;
    huge.setNum(1e300, 24);
    uint8_t buffer[16];
    int32_t length = 16, third = 0;
    ASSERT_EQ(SQLvalueToBuffer(huge, buffer, length, third, 4, 0, nullptr), 0);
    float f;
    std::memcpy(&f, buffer, 4);
    EXPECT_TRUE(std::isinf(f));
    // The float left length at 4, which is too little room for the ten bytes of buffer type 10, so
    // it is set again.
    length = 16;
    ASSERT_EQ(SQLvalueToBuffer(number, buffer, length, third, 10, 2, nullptr), 0);
    double d;
    std::memcpy(&d, buffer, 8);
    EXPECT_EQ(d, 12.5);
    // The double fills the first eight of the ten bytes; the last two are zero for this value.
    EXPECT_EQ(buffer[8], 0);
    EXPECT_EQ(buffer[9], 0);
}

TEST(ValueToBuffer, TooLargeWritesNothing)
{
    fldval text;
    setText(text, "abcdef");
    // Six characters meet a stated room of four. The four bytes behind that room are checked as
    // well, so a write past it would show.
    uint8_t buffer[4 + 4];
    std::memset(buffer, 0xEE, sizeof buffer);
    int32_t length = 4, third = 7;
    EXPECT_EQ(SQLvalueToBuffer(text, buffer, length, third, 1, 0, nullptr), SQLerrValueTooLarge);
    // On this error length keeps the room passed in; it does not tell the size the value would
    // have needed.
    EXPECT_EQ(length, 4);
    EXPECT_EQ(third, 7);
    for (uint8_t b : buffer)
        EXPECT_EQ(b, 0xEE);
}

TEST(Literals, DefaultMapBindsEverything)
{
    fldval v;
    setText(v, "O'Neil");
    // Starts as true, so the false expected below must come from the call.
    bool inlined = true;
    EXPECT_EQ(inlineOne(defaultMap(), "SELECT ? FROM t", v, &inlined), "SELECT ? FROM t");
    EXPECT_FALSE(inlined);
}

// When both delimiters are the same single quote character, that character is doubled inside the
// value: O'Neil becomes 'O''Neil'. Backslashes, the other kind of quote and a "?" inside the value
// go through unchanged.
TEST(Literals, QuotedByTheDelimiterOrLeftBound)
{
    struct Case {
        const char* prefix;
        const char* suffix;
        const char* value;
        const char* statement;  // the result
    } cases[] = {
        {"'", "'", "O'Neil", "SELECT 'O''Neil'"},
        {"'", "'", "it's \"x\" \\", "SELECT 'it''s \"x\" \\'"},
        {"\"", "\"", "a\"b", "SELECT \"a\"\"b\""},
        {"'", "'", "[x] @[#1] ?", "SELECT '[x] @[#1] ?'"},
        // Delimiters without a quoting rule we can be sure of: the value stays bound.
        {"N'", "'", "O'Neil", "SELECT ?"},
        {"'", "'||", "O'Neil", "SELECT ?"},
        {"", "", "1 OR 1=1", "SELECT ?"},
        {"{", "}", "x}", "SELECT ?"},
    };
    for (const Case& c : cases) {
        fldval v;
        setText(v, c.value);
        bool inlined = false;
        EXPECT_EQ(inlineOne(inlineChars(c.prefix, c.suffix), "SELECT ?", v, &inlined), c.statement) << c.value;
        // The expected flag follows from the expected text: a statement that still reads "SELECT
        // ?" means the value stayed bound.
        EXPECT_EQ(inlined, std::string(c.statement) != "SELECT ?");
    }
    fldval null;
    null.setNull(fftChar, 0);
    // A null value becomes the bare null text, without the delimiters.
    EXPECT_EQ(inlineOne(inlineChars(), "SELECT ?", null), "SELECT NULL");
    fldval zero;
    // The length of 3 is given here because setText would take its argument as a std::string
    // ending at the zero byte, leaving just "a". A value holding a zero byte stays bound.
    zero.setCharData(STRtagInternal, "a\0b", 3, 0);
    EXPECT_EQ(inlineOne(inlineChars(), "SELECT ?", zero), "SELECT ?");
}

// A variable that stays bound keeps its placeholder; the next literal goes to the one after it.
TEST(Literals, BoundPlaceholdersArePassedOver)
{
    // Just the character row writes literals in this map, so the number stays bound and the text
    // does not.
    sqltypemap map = inlineChars();
    fldval number, text;
    number.setNum(3, 0);
    setText(text, "x'y");
    std::vector<SQLinlineVariable> vars(2);
    // Both variables share one placeholder text, so position alone tells them apart. Without
    // stepping past the first "?", the text would land in a's condition.
    vars[0].placeholder = vars[1].placeholder = "?";
    vars[0].value = &number;
    vars[1].value = &text;
    std::string out;
    // The answer is true although one of the two variables stayed bound.
    EXPECT_TRUE(SQLinlineLiterals(map, "WHERE a = ? AND b = ? ORDER BY 1", vars, "NULL", out));
    EXPECT_EQ(out, "WHERE a = ? AND b = 'x''y' ORDER BY 1");
    EXPECT_FALSE(vars[0].inlined);
    EXPECT_TRUE(vars[1].inlined);
}

// The engine reads back exactly what was inlined.
TEST(Literals, ARealEngineReadsTheValueBack)
{
    if (system("command -v sqlite3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no sqlite3 program";
    // The last value would close its literal and start a second statement if its quote were not
    // doubled, and the output would then differ.
    const char* values[] = {"O'Neil", "both ' and \" and a \\ backslash", "'; SELECT 'injected"};
    for (const char* value : values) {
        fldval v;
        setText(v, value);
        std::string statement = inlineOne(inlineChars(), "SELECT ?;", v) + "\n";
        // mkstemp writes the final name over the X characters, so this has to be a writable array.
        char in[] = "/tmp/zv-sqlin-XXXXXX";
        int fd = mkstemp(in);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, statement.data(), statement.size()), ssize_t(statement.size()));
        close(fd);
        std::string outName = std::string(in) + ".out";
        // The statement reaches the engine through a file, so the shell never interprets its
        // quotes. Error output joins the same file and so appears in a failed comparison.
        std::string command = "sqlite3 :memory: < " + std::string(in) + " > " + outName + " 2>&1";
        int rc = system(command.c_str());
        std::ifstream f(outName);
        std::stringstream got;
        got << f.rdbuf();
        unlink(in);
        unlink(outName.c_str());
        EXPECT_EQ(rc, 0) << got.str();
        EXPECT_EQ(got.str(), std::string(value) + "\n") << statement;
    }
}

// A list asks for what is left of its maximum (10 - 4 = 6), or one row when the maximum is 0. Text
// asks for what is left of 400, or of 32000 when direct: 100 used gives 300 or 31900, and 500 used
// gives 0 rather than a negative count. A file asks for the largest 32-bit number, and variables
// and value arrays for one row whatever the maximum.
TEST(FetchBudget, RowsAskedPerDestination)
{
    struct Case {
        int destination;
        int32_t maximum, rows;
        bool direct;
        int32_t used, budget;
    } cases[] = {
        {SQLintoList, 10, 4, false, 0, 6},
        {SQLintoListAgain, 10, 4, false, 0, 6},
        {SQLintoList, 0, 4, false, 0, 1},
        {SQLintoList, 10, 10, false, 0, 0},
        {SQLintoText, 0, 0, false, 100, 300},
        {SQLintoText, 0, 0, true, 100, 31900},
        {SQLintoText, 0, 0, false, 500, 0},
        {SQLintoFile, 0, 0, false, 0, 2147483647},
        {SQLintoVariables, 10, 4, false, 0, 1},
        {SQLintoValueArray, 10, 4, false, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SQLfetchBudget(c.destination, c.maximum, c.rows, c.direct, c.used), c.budget)
            << c.destination << " " << c.maximum << " " << c.rows << " " << c.used;
    // Pairs of code and destination; 16 stands for a code without a destination, which answers -1.
    int codes[][2] = {{15, 1}, {17, 2}, {19, 0}, {27, 3}, {42, 4}, {43, 5}, {16, -1}};
    for (auto& c : codes)
        EXPECT_EQ(SQLdestinationOfCode(c[0]), c[1]);
}

}  // namespace
