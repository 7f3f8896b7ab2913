// Record definitions: columns and attributes, the name index, parameter
// numbers, key lists, connection names and the stored form.
#include <string>
#include <vector>

#include "core/byteorder.h"
#include "core/services.h"
#include "core/tests/kernelservices.h"
#include "rows/keyarr.h"
#include "rows/nameindex.h"
#include "rows/tests/listfixture.h"

namespace {

// Fixture that gives a test its own empty definition in def and deletes it afterwards. A test may
// put another definition in def, as the stamp test does, but must leave there one that TearDown
// can delete.
class RecordDefinition : public ListTest {
protected:
    recdef* def = nullptr;
    void SetUp() override
    {
        ListTest::SetUp();
        int error = 0;
        def = RECDEFinit(error);
        ASSERT_EQ(error, 0);
    }
    void TearDown() override
    {
        // The definition goes before the base fixture is torn down, the reverse of the order in
        // SetUp.
        RECDEFdelete(def);
        ListTest::TearDown();
    }
    // Returns the name as a std::string so that the EXPECT macros can compare and print it. It is
    // built from pointer and length, so it does not depend on a terminating zero.
    std::string name(int n)
    {
        str255 s;
        RECDEFgetColumnName(*def, n, s);
        return std::string(reinterpret_cast<const char*>(s.chars()), s.length());
    }
    // Looks a name up with case ignored and gives back only the number. A miss shows as 0; the
    // starting -1 would show that the lookup wrote no number.
    int find(const char* text)
    {
        int n = -1;
        RECDEFfindColumn(*def, str255(text), n, true);
        return n;
    }
    // Gives the stored form as a byte vector. RECDEFwrite gets no buffer length, so the definition
    // must not change between the size call and the write.
    std::vector<unsigned char> stored()
    {
        std::vector<unsigned char> out(static_cast<std::size_t>(RECDEFstoredSize(*def)));
        RECDEFwrite(*def, out.data());
        return out;
    }
};

TEST_F(RecordDefinition, NamingAColumnGrowsTheDefinition)
{
    EXPECT_EQ(RECDEFcolumnCount(def), 0);
    // Naming column 5 of an empty definition also brings columns 1 to 4 into being, as empty rows.
    EXPECT_TRUE(RECDEFsetColumnName(*def, 5, str255("fifth")));
    EXPECT_EQ(RECDEFcolumnCount(def), 5);
    EXPECT_TRUE(RECDEFisColumnEmpty(*def, 3));
    EXPECT_EQ(name(5), "fifth");
    EXPECT_EQ(name(9), "") << "past the end reads empty and does not grow";
    EXPECT_EQ(RECDEFcolumnCount(def), 5);
    EXPECT_TRUE(def->changed);
}

// What is worked out from a definition is kept while its stamp stands: every change of its columns
// gives it a new one, reading does not, and no two definitions share one.
TEST_F(RecordDefinition, EveryChangeGivesANewStamp)
{
    int error = 0;
    // A second definition serves as the source for the changes that copy from elsewhere. It also
    // shows that two new definitions start with different stamps.
    recdef* other = RECDEFinit(error);
    ASSERT_NE(other->stamp, def->stamp);
    RECDEFsetColumnName(*other, 1, str255("x"));
    static const std::int16_t order[] = {2, 1, 3};
    // The lambdas capture nothing, so they convert to plain function pointers; what they work on
    // comes in as arguments. They run in this order on a definition that carries over from round
    // to round: the column 3 made by "name" is still there when "reorder" asks for three columns.
    const std::pair<const char*, void (*)(recdef&, recdef&)> changes[] = {
        {"name", [](recdef& d, recdef&) { RECDEFsetColumnName(d, 3, str255("c")); }},
        {"type", [](recdef& d, recdef&) { RECDEFsetColumnType(d, 1, fftdesc{fftInteger, 0, 0}); }},
        {"flags", [](recdef& d, recdef&) { RECDEFsetColumnFlags(d, 2, 1); }},
        {"copy column", [](recdef& d, recdef& o) { RECDEFcopyColumn(d, 2, &o, 1); }},
        {"reorder", [](recdef& d, recdef&) { RECDEFreorderColumns(d, 3, order); }},
        {"clear column", [](recdef& d, recdef&) { RECDEFclearColumn(d, 2); }},
        {"delete column", [](recdef& d, recdef&) { RECDEFdeleteColumn(d, 1); }},
        {"column list", [](recdef& d, recdef& o) { RECDEFsetColumnList(d, o.columns); }},
        {"copy", [](recdef& d, recdef& o) { RECDEFcopy(d, o); }},
        {"clear all", [](recdef& d, recdef&) { RECDEFclearAll(d); }},
        {"free", [](recdef& d, recdef&) { RECDEFfree(d); }},
    };
    for (const auto& [what, change] : changes) {
        // A change that leaves no column list would give the next round nothing to work on, so a
        // new definition takes its place. It goes into def, so TearDown deletes the right one.
        if (!def->columns) {
            RECDEFdelete(def);
            def = RECDEFinit(error);
        }
        RECDEFsetColumnName(*def, 1, str255("a"));
        RECDEFsetColumnName(*def, 2, str255("b"));
        // Taken after the two naming calls, because those are changes themselves and give new
        // stamps. Taken earlier, it would differ from the final stamp even if the change under
        // test kept the old one.
        const std::uint64_t before = def->stamp;
        EXPECT_EQ(name(2), "b");
        EXPECT_GE(RECDEFcolumnCount(def), 2);
        EXPECT_EQ(def->stamp, before) << what << ": reads keep it";
        change(*def, *other);
        EXPECT_NE(def->stamp, before) << what;
    }
    RECDEFdelete(other);
}

TEST_F(RecordDefinition, TypeWords)
{
    fftdesc t;
    // Only the name is set here, so the type read next is what a new column starts with.
    RECDEFsetColumnName(*def, 1, str255("a"));
    RECDEFgetColumnType(def, 1, t);
    EXPECT_EQ(t.type, fftChar) << "a type word of 0 is character";
    EXPECT_EQ(t.length, 0);
    RECDEFsetColumnType(*def, 2, fftdesc{fftChar, 1, 70000});
    RECDEFgetColumnType(def, 2, t);
    EXPECT_EQ(t.subtype, 1);
    EXPECT_EQ(t.length, RECDEFmaxLength) << "70000 is stored as 65535, the type's maximum";
    RECDEFsetColumnType(*def, 3, fftdesc{fftInteger, 0x20, 70000});
    RECDEFgetColumnType(def, 3, t);
    EXPECT_EQ(t.length, 0) << "integers have no maximum length";
    // The definition has three columns, so 4 lies past the end. Reading there gives fixed answers,
    // type fftBinary and flags 1, instead of an error.
    RECDEFgetColumnType(def, 4, t);
    EXPECT_EQ(t.type, fftBinary) << "past the end";
    EXPECT_EQ(RECDEFgetColumnFlags(def, 4), 1);
}

TEST_F(RecordDefinition, BuiltInsDescribeThemselves)
{
    recdef& rows = *RECDEFcolumnRowDef();
    EXPECT_EQ(RECDEFcolumnCount(&rows), 13);
    str15 s;
    // Column 14 is one past the count of 13, yet it reads as RDF14, where an ordinary definition
    // gives an empty name past its end. Its type is still fftBinary, as for other columns out of
    // range.
    RECDEFgetColumnName(rows, 14, s);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.chars()), s.length()), "RDF14");
    fftdesc t;
    RECDEFgetColumnType(&rows, 14, t);
    EXPECT_EQ(t.type, fftBinary);
    RECDEFgetColumnType(&rows, 4, t);
    EXPECT_EQ(t.type, fftInteger);
    EXPECT_EQ(t.subtype, 32);
    RECDEFgetColumnType(&rows, 2, t);
    EXPECT_EQ(t.length, 255);
    RECDEFgetColumnName(*RECDEFindexRowDef(), 2, s);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.chars()), s.length()), "RDI2");
    int n = 0;
    EXPECT_TRUE(RECDEFfindColumn(rows, str15("rdf7"), n, true));
    EXPECT_EQ(n, 7);
}

TEST_F(RecordDefinition, NameIndexFindsFullNames)
{
    RECDEFsetColumnName(*def, 1, str255("customer_name"));
    RECDEFsetColumnName(*def, 2, str255("customer_city"));
    RECDEFsetColumnName(*def, 3, str255("id"));
    EXPECT_EQ(find("customer_city"), 2) << "both share the key CUSTOM";
    EXPECT_EQ(find("CUSTOMER_NAME"), 1);
    // "customer" leads to the same key as columns 1 and 2, but neither full name equals it, so
    // sharing a key is not enough for a match.
    EXPECT_EQ(find("customer"), 0);
    EXPECT_TRUE(KEYARRcheck(def->nameIndex, 6, 1));
    // Starts at 7, neither a miss nor a column here, so that an untouched number can be told from
    // one set to 0.
    int n = 7;
    EXPECT_FALSE(RECDEFfindColumn(*def, str255(""), n, true));
    EXPECT_EQ(n, 7) << "an empty name leaves the number";

    // The finds above have already built the name index, so this rename meets an existing one. An
    // entry left behind would still lead to column 2 under its old name.
    RECDEFsetColumnName(*def, 2, str255(""));
    EXPECT_EQ(find("customer_city"), 0) << "renamed to nothing: gone from the index";

    RECDEFsetColumnName(*def, 2, str255("b"));
    RECDEFsetColumnName(*def, 4, str255("d"));
    RECDEFsetColumnName(*def, 5, str255("e"));
    // Taking out column 3, "id", moves "d" from 4 to 3 and "e" from 5 to 4. The index must follow,
    // or "e" would still answer 5.
    RECDEFdeleteColumn(*def, 3);
    EXPECT_EQ(RECDEFcolumnCount(def), 4);
    EXPECT_EQ(find("e"), 4) << "later columns answer to their new numbers";
    EXPECT_EQ(find("id"), 0);

    // The number is both the place to go on from and the result. From 0 the text CUST matches the
    // start of customer_name in column 1; from 1 the remaining names are b, d and e, so the second
    // call fails and puts the number back to 0, ready for a new search.
    int m = 0;
    EXPECT_TRUE(RECDEFmatchColumn(*def, str255("CUST"), m, true, false));
    EXPECT_EQ(m, 1);
    EXPECT_FALSE(RECDEFmatchColumn(*def, str255("CUST"), m, true, false));
    EXPECT_EQ(m, 0);
}

TEST_F(RecordDefinition, NameIndexWalksEveryColumnOfAnImage)
{
    // Three names share the image ORDERS; the index answers each by its full name, with case
    // when asked, and an entry removed leaves the others of its image.
    const char* names[] = {"orders_total", "ORDERS_DATE", "Orders"};
    for (int c = 1; c <= 3; ++c)
        RECDEFsetColumnName(*def, c, str255(names[c - 1]));
    // Built explicitly, because the test goes on to use the index object directly and not through
    // RECDEFfindColumn, which builds the index when needed.
    RECDEFbuildNameIndex(*def);
    RECDEFnameIndex index(*def);
    EXPECT_EQ(index.count(), 3);
    // A number of 0 stands for a miss, and the expected return value follows from it. ORDERS_TOTAL
    // misses with case and hits without, since column 1 is stored in lower case; "ordersx" shares
    // the image ORDERS but equals no full name.
    struct {
        const char* name;
        bool ignoreCase;
        int number;
    } cases[] = {{"orders_total", false, 1}, {"ORDERS_TOTAL", false, 0}, {"ORDERS_TOTAL", true, 1},
                 {"ORDERS_DATE", false, 2},  {"orders", true, 3},        {"ordersx", true, 0}};
    for (const auto& c : cases) {
        // Starts at -1 so that a miss has to write the 0 itself.
        int n = -1;
        EXPECT_EQ(index.find(str255(c.name), n, c.ignoreCase), c.number != 0) << c.name;
        EXPECT_EQ(n, c.number) << c.name;
    }
    // The entry is taken out by name and number while the column is not renamed, so the miss that
    // follows comes from the index alone. Adding the same pair again makes column 2 findable once
    // more.
    index.remove(str255("ORDERS_DATE"), 2);
    int n = -1;
    EXPECT_FALSE(index.find(str255("ORDERS_DATE"), n, false));
    EXPECT_TRUE(index.find(str255("Orders"), n, false));
    EXPECT_EQ(n, 3);
    index.add(str255("ORDERS_DATE"), 2);
    EXPECT_TRUE(index.find(str255("orders_date"), n, true));
    EXPECT_EQ(n, 2);
}

TEST_F(RecordDefinition, ParameterNumbersStayConsecutive)
{
    for (int c = 1; c <= 7; ++c)
        RECDEFsetColumnName(*def, c, str255(("p" + std::to_string(c)).c_str()));
    RECDEFsetColumnParam(*def, 2, 1, 0);
    RECDEFsetColumnParam(*def, 4, 2, 0);
    RECDEFsetColumnParam(*def, 6, 3, 0);
    // This is the column that holds the last parameter, not the parameter's number: column 6 holds
    // parameter 3.
    EXPECT_EQ(def->lastParamColumn, 6);
    int flags = 0;
    // Number 0 takes a column out of the numbering, and the later ones close up: column 4 goes
    // from 2 to 1 and column 6 from 3 to 2.
    RECDEFsetColumnParam(*def, 2, 0, 0);
    EXPECT_EQ(RECDEFgetColumnAttr(*def, 4, flags), 1);
    EXPECT_EQ(RECDEFgetColumnAttr(*def, 6, flags), 2);
    // A number of -1 asks for the next one in line. Columns 4 and 6 hold 1 and 2, so column 7 gets
    // 3 and becomes the last parameter column.
    RECDEFsetColumnParam(*def, 7, -1, 0);
    EXPECT_EQ(RECDEFgetColumnAttr(*def, 7, flags), 3);
    EXPECT_EQ(def->lastParamColumn, 7);
    RECDEFsetColumnParam(*def, 7, -1, 0);
    EXPECT_EQ(RECDEFgetColumnAttr(*def, 7, flags), 3) << "a column that has a number keeps it";
    RECDEFsetColumnParam(*def, 1, 5, 2);
    // Removing column 4 brings column 6 down from 2 to 1, while column 1 keeps its 5 because of
    // its flag.
    RECDEFsetColumnParam(*def, 4, 0, 0);
    EXPECT_EQ(RECDEFgetColumnAttr(*def, 1, flags), 5) << "flag 2 keeps a column out of the numbering";
    EXPECT_EQ(flags, 2);
    EXPECT_EQ(RECDEFgetColumnAttr(*def, 6, flags), 1);
}

TEST_F(RecordDefinition, AttributesByColumn)
{
    RECDEFsetColumnType(*def, 1, fftdesc{fftChar, 0, 30});
    RECDEFsetColumnType(*def, 2, fftdesc{fftPicture, 0, 0});
    // The types are set before the settings because the type decides whether a setting is held:
    // fftChar in column 1 takes the 17, fftPicture in column 2 does not.
    RECDEFsetColumnSetting(*def, 1, 17);
    RECDEFsetColumnSetting(*def, 2, 17);
    EXPECT_EQ(RECDEFgetColumnSetting(*def, 1), 17);
    EXPECT_EQ(RECDEFgetColumnSetting(*def, 2), 0) << "only simple types hold a setting";
    RECDEFsetColumnType(*def, 3, fftdesc{fftInteger, 0, 0});
    // The complement of 17 is -18, so that is what a setting of 17 is held as; a field still at
    // zero reads back as the complement of 0, which is -1.
    EXPECT_EQ(RECDEFgetColumnSetting(*def, 3), -1) << "stored as its complement: never set reads -1";

    // The literal's four backslashes are two in the text, so the class is lib, two backslashes and
    // cls: 3 + 2 + 3 = 8 characters, the length expected below.
    RECDEFsetColumnClass(*def, 2, str255("lib\\\\cls"));
    str255 cls;
    RECDEFgetColumnClass(*def, 2, cls, false);
    EXPECT_TRUE(cls.isEmpty()) << "two backslashes read as empty unless the whole text is asked for";
    RECDEFgetColumnClass(*def, 2, cls, true);
    EXPECT_EQ(cls.length(), 8);

    RECDEFsetSqlFlags(*def, 1, 0x100000);
    EXPECT_EQ(RECDEFgetSqlFlags(*def, 1), 0x100000);
    const unsigned char tokens[] = {0x27, 'x', 0x27};
    RECDEFsetColumnData(*def, 1, tokens, 3, 1);
    handle h;
    int kind = 0;
    ASSERT_TRUE(RECDEFgetColumnData(*def, 1, h, kind));
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(hexOf(h.data(), h.length()), "27 78 27");
    fldvalbuf value;
    value.setLong(123);
    RECDEFsetColumnValue(*def, 1, value);
    fldvalbuf back;
    RECDEFgetColumnValue(*def, 1, back);
    EXPECT_EQ(back.getLong(), 123);
    // back still holds 123 from column 1, so reading a column without a value has to overwrite it
    // and not just leave it alone.
    RECDEFgetColumnValue(*def, 2, back);
    EXPECT_EQ(back.type(), fftChar) << "unset reads empty character";
    RECDEFclearColumn(*def, 1);
    EXPECT_FALSE(RECDEFgetColumnData(*def, 1, h, kind));
}

TEST_F(RecordDefinition, KeyLists)
{
    RECDEFkeyPart part{3, 10, 1, 1, 0};
    // Index 1 does not exist yet; storing its first part creates it, and the option is kept with
    // the index.
    RECDEFputKey(*def, 1, part, 0x40);
    RECDEFkeyPart got;
    int option = 0;
    RECDEFgetKey(*def, 1, got, option);
    EXPECT_EQ(got.column, 3);
    EXPECT_EQ(got.characters, 10);
    EXPECT_EQ(option, 0x40);
    EXPECT_EQ(RECDEFfindIndexForColumn(*def, 3), 1);
    // The index has one part so far. Setting part 3 extends it to three, with part 2 filled in as
    // zeros.
    RECDEFsetKeyPart(*def, 1, 3, RECDEFkeyPart{5, 0, 0, 0, 1});
    EXPECT_EQ(RECDEFindexPartCount(*def, 1), 3);
    RECDEFgetKeyPart(*def, 1, 2, got);
    EXPECT_EQ(got.column, 0) << "the part between is all zero";
    // Three parts are there already, so of these ten additions the first six fit, columns 1 to 6,
    // and the last four are refused, which leaves nine.
    for (int k = 0; k < 10; ++k)
        RECDEFaddKeyPart(*def, 1, RECDEFkeyPart{k + 1, 0, 0, 0, 0});
    EXPECT_EQ(RECDEFindexPartCount(*def, 1), 9) << "a tenth part is refused";
    // Deleting the first part, column 3, moves the zero part into its place. RECDEFgetKey reads
    // the first part and so gives column 0, and nine parts become eight.
    RECDEFdeleteKeyPart(*def, 1, 1);
    RECDEFgetKey(*def, 1, got, option);
    EXPECT_EQ(got.column, 0);
    EXPECT_EQ(RECDEFindexPartCount(*def, 1), 8);
    RECDEFsetIndexName(*def, 2, str255("by_name"));
    EXPECT_EQ(RECDEFindexCount(def), 2);
    EXPECT_EQ(RECDEFgetIndexOption(*def, 2), 0);
    // Index 2 moves down to 1 and takes its name along; "by_name" has the 7 characters checked
    // below.
    RECDEFdeleteIndex(*def, 1);
    str255 n;
    RECDEFgetIndexName(*def, 1, n);
    EXPECT_EQ(n.length(), 7);
}

TEST_F(RecordDefinition, ConnectionNames)
{
    RECDEFsetConnection(*def, str255("orders"), true);
    RECDEFsetConnection(*def, str255("items"), true);
    // Adding a name that is already listed changes nothing, so "orders" appears once in the bytes
    // below. After four zero bytes the names follow in the order they were added, each behind a
    // length byte: 6 for orders, 5 for items.
    RECDEFsetConnection(*def, str255("orders"), true);
    EXPECT_EQ(hexOf(def->connections.data(), def->connections.length()),
              "00 00 00 00 06 6F 72 64 65 72 73 05 69 74 65 6D 73");
    // k is the position in the walk: 0 starts it, and it then holds the number of the name just
    // returned. Running off the end returns false and resets k to 0, so the same variable can
    // start another walk.
    int k = 0;
    str80 name;
    ASSERT_TRUE(RECDEFnextConnection(*def, k, name));
    ASSERT_TRUE(RECDEFnextConnection(*def, k, name));
    EXPECT_EQ(k, 2);
    EXPECT_FALSE(RECDEFnextConnection(*def, k, name));
    EXPECT_EQ(k, 0);
    RECDEFsetConnection(*def, str255("orders"), false);
    RECDEFsetConnection(*def, str255("items"), false);
    EXPECT_FALSE(def->connections.hasData()) << "freed with its last name";
}

TEST_F(RecordDefinition, StoredFormWithoutExtras)
{
    RECDEFsetColumnName(*def, 1, str255("a"));
    // Without a name index, and with no indexes or connections set, nothing follows the column
    // list in the stored form.
    def->nameIndex.setSize(0);
    auto bytes = stored();
    ASSERT_GE(bytes.size(), 26u);
    EXPECT_EQ(hexOf(bytes.data(), 4), "81 00 00 1A");
    // The four offsets at 4, 8, 12 and 18 are big-endian and count from the start of the block.
    // With the later parts empty they all equal the total size. The column list has no offset
    // here; it begins right after the 26-byte header, and 26 is the 1A in the first four bytes.
    std::uint32_t end = static_cast<std::uint32_t>(bytes.size());
    EXPECT_EQ(BYTEgetLongBE(&bytes[4]), end) << "the index list starts at the end of the column list";
    EXPECT_EQ(BYTEgetLongBE(&bytes[8]), end);
    EXPECT_EQ(BYTEgetLongBE(&bytes[12]), end);
    EXPECT_EQ(BYTEgetLongBE(&bytes[18]), end);
    EXPECT_EQ(bytes[26], 0x82) << "the column list is a serialised list";
}

TEST_F(RecordDefinition, StoredFormRoundTrip)
{
    RECDEFsetColumnName(*def, 1, str255("code"));
    RECDEFsetColumnType(*def, 1, fftdesc{fftInteger, 0, 0});
    RECDEFsetColumnName(*def, 2, str255("description"));
    RECDEFsetColumnType(*def, 2, fftdesc{fftChar, 0, 80});
    RECDEFsetColumnDesc(*def, 2, str255("what it is"));
    RECDEFsetColumnParam(*def, 2, 1, 0);
    RECDEFputKey(*def, 1, RECDEFkeyPart{1, 0, 0, 0, 0}, 3);
    RECDEFsetConnection(*def, str255("parent"), true);
    // Four different bytes, so a wrong byte order on either side would show: reversed, the value
    // would read 0x04030201.
    def->ownerValue = 0x01020304;
    find("code");  // builds the name index
    auto bytes = stored();

    int error = 0;
    // RECDEFread makes a new definition, which the test has to delete itself.
    recdef* back = RECDEFread(bytes.data(), static_cast<std::int32_t>(bytes.size()), error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(RECDEFcolumnCount(back), 2);
    str255 s;
    RECDEFgetColumnName(*back, 2, s);
    EXPECT_EQ(s.length(), 11);
    RECDEFgetColumnDesc(*back, 2, s);
    EXPECT_EQ(s.length(), 10);
    fftdesc t;
    RECDEFgetColumnType(back, 2, t);
    EXPECT_EQ(t.length, 80);
    int flags = 0;
    EXPECT_EQ(RECDEFgetColumnAttr(*back, 2, flags), 1);
    EXPECT_EQ(back->lastParamColumn, 2);
    EXPECT_EQ(back->ownerValue, 0x01020304);
    EXPECT_EQ(RECDEFfindIndexForColumn(*back, 1), 1);
    int k = 0;
    EXPECT_TRUE(RECDEFnextConnection(*back, k, s));
    // Checked before the first lookup on the copy. RECDEFfindColumn builds a lacking index by
    // itself and would hide that none had been read.
    EXPECT_TRUE(KEYARRcheck(back->nameIndex, 6, 1)) << "the name index came along";
    int n = 0;
    EXPECT_TRUE(RECDEFfindColumn(*back, str255("DESCRIPTION"), n, true));
    EXPECT_EQ(n, 2);
    // Reading the stored form does not count as a change, although naming a column does.
    EXPECT_FALSE(back->changed);
    RECDEFdelete(back);
}

TEST_F(RecordDefinition, MalformedStoredFormsAreRefused)
{
    RECDEFsetColumnName(*def, 1, str255("a"));
    // The connection name gives the block a part behind the column list, so the offsets altered
    // below do not all start out equal.
    RECDEFsetConnection(*def, str255("x"), true);
    auto good = stored();
    std::vector<std::string> traced;
    // Kept so that the debugger services can be put back. The replacement callback refers to the
    // local vector traced and must not stay installed once this test has ended.
    SVCdebugger saved = SVCdebuggerServices();
    SVCdebugger dbg;
    dbg.addTraceLine = [&](const strxxx& text, const strxxx& detail, bool, bool) {
        traced.push_back(std::string(reinterpret_cast<const char*>(text.chars()), text.length()) + "|" +
                         std::string(reinterpret_cast<const char*>(detail.chars()), detail.length()));
    };
    setKernelServices(&SVCservices::debugger, dbg);
    // Each case pairs a block with the code expected in the report. The first is too short, the
    // second has 0x80 where a good block starts with 0x81, and the others are copies of the good
    // block with one offset altered by a lambda called on the spot.
    struct {
        std::vector<unsigned char> data;
        const char* report;  // the source name and code in the run-time report
    } cases[] = {
        {{0x81, 0, 0}, "1 of dmrecdef"},
        {{0x80, 0, 0, 26}, "2 of dmrecdef"},
        {[&] {
             auto b = good;
             BYTEputLongBE(10, &b[4]);
             return b;
         }(),
         "3 of dmrecdef"},  // index before the header's end
        {[&] {
             auto b = good;
             BYTEputLongBE(0x7fffffff, &b[12]);
             return b;
         }(),
         "3 of dmrecdef"},  // beyond the data
        {[&] {
             auto b = good;
             // Puts the offset at 18 one byte below the one at 8. Both still lie within the data,
             // so it is their order that gets the block refused.
             BYTEputLongBE(BYTEgetLongBE(&b[8]) - 1, &b[18]);
             return b;
         }(),
         "3 of dmrecdef"},
    };
    for (const auto& c : cases) {
        // Emptied before the read so that the count below covers this case alone.
        traced.clear();
        int error = 0;
        // A refused block still yields a definition, an empty one that has to be deleted. The
        // error is 1 whatever the cause; only the traced report tells the cases apart.
        recdef* d = RECDEFread(c.data.data(), static_cast<std::int32_t>(c.data.size()), error);
        EXPECT_EQ(error, 1) << c.report;
        EXPECT_EQ(RECDEFcolumnCount(d), 0) << "left empty";
        ASSERT_EQ(traced.size(), 1u) << c.report;
        EXPECT_NE(traced[0].find(c.report), std::string::npos) << traced[0];
        RECDEFdelete(d);
    }
    setKernelServices(&SVCservices::debugger, saved);

    // A name index offset of 0: the connection names run to the end.
    auto b = good;
    // Of the offsets, the one at 18 may be 0, which means there is no name index. The connection
    // added above must still be found.
    BYTEputLongBE(0, &b[18]);
    int error = 0;
    recdef* d = RECDEFread(b.data(), static_cast<std::int32_t>(b.size()), error);
    EXPECT_EQ(error, 0);
    int k = 0;
    str80 name;
    EXPECT_TRUE(RECDEFnextConnection(*d, k, name));
    RECDEFdelete(d);
}

TEST_F(RecordDefinition, AColumnEntryClaimingTheLargestLengthIsCutNotWrapped)
{
    // A stored definition whose column row announces 2^31 - 1 bytes of calculation: the entry's
    // size must not wrap around (the row is cut at that entry), and reading the column answers
    // nothing from past the row.
    RECDEFsetColumnName(*def, 1, str255("a"));
    // 70000 bytes do not fit a 16-bit length, so the entry is stored with a 32-bit one. The filler
    // 0x41 cannot be mistaken for the 0xFF that the search below looks for.
    const std::vector<unsigned char> tokens(70000, 0x41);
    RECDEFsetColumnData(*def, 1, tokens.data(), static_cast<std::int32_t>(tokens.size()), 1);
    auto bytes = stored();
    std::size_t at = 0;
    // Looks for 0xFF followed by a big-endian length of 70000 to 70009, which leaves room for a
    // few bytes stored along with the tokens. The bound i + 5 keeps the marker and its four length
    // bytes inside the block, and the search stops at the first hit.
    for (std::size_t i = 0; i + 5 <= bytes.size() && !at; ++i)
        if (bytes[i] == 0xFF && BYTEgetLongBE(&bytes[i + 1]) >= 70000 && BYTEgetLongBE(&bytes[i + 1]) < 70010)
            at = i + 1;
    ASSERT_NE(at, 0u) << "the calculation's 32-bit length prefix";
    BYTEputLongBE(0x7fffffff, &bytes[at]);

    int error = 0;
    recdef* back = RECDEFread(bytes.data(), static_cast<std::int32_t>(bytes.size()), error);
    ASSERT_NE(back, nullptr);
    handle out;
    int kind = 0;
    // Both outcomes are accepted: the block may be refused, or read with the entry cut. If data
    // does come back, it must be shorter than the 70000 bytes stored, not the length claimed.
    if (error == 0 && RECDEFgetColumnData(*back, 1, out, kind)) {
        EXPECT_LT(out.length(), 70000);
    }
    str255 s;
    // The name lies in the same damaged row. Its value is not checked; the point is that reading
    // it gets through.
    RECDEFgetColumnName(*back, 1, s);
    RECDEFdelete(back);
}

TEST_F(RecordDefinition, CopiesReorderingAndClearing)
{
    for (int c = 1; c <= 4; ++c)
        RECDEFsetColumnName(*def, c, str255(("c" + std::to_string(c)).c_str()));
    int error = 0;
    recdef* copy = RECDEFinitFrom(*def, error);
    // Entry i names the old column that becomes new column i: 4 gives c4, 2 keeps c2, and 9 lies
    // beyond the four columns.
    const std::int16_t map[] = {4, 2, 9};
    RECDEFreorderColumns(*copy, 3, map);
    str15 s;
    RECDEFgetColumnName(*copy, 1, s);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.chars()), s.length()), "c4");
    EXPECT_TRUE(RECDEFisColumnEmpty(*copy, 3)) << "an out-of-range map entry gives an empty row";
    int n = 0;
    EXPECT_TRUE(RECDEFfindColumn(*copy, str15("c4"), n, true));
    EXPECT_EQ(n, 1) << "the dropped name index is rebuilt";
    EXPECT_EQ(find("c4"), 4) << "the source is unchanged";
    // Column 2 of the copy held c2 and now takes c3 from the source. The lookup just before had
    // built the index, so it must learn the new name.
    RECDEFcopyColumn(*copy, 2, def, 3);
    EXPECT_TRUE(RECDEFfindColumn(*copy, str15("c3"), n, true));
    EXPECT_EQ(n, 2);
    RECDEFclearAll(*copy);
    EXPECT_EQ(RECDEFcolumnCount(copy), 0);
    RECDEFdelete(copy);
}

}  // namespace

namespace {

TEST_F(RecordDefinition, ColumnListsCarryNoDefinitionOfTheirOwn)
{
    // A column list part that carries a definition would let definitions nest without end.
    RECDEFsetColumnName(*def, 1, str255("a"));
    auto bytes = stored();
    auto* list = new qlist(LSTstandard);
    list->copyFrom(*def->columns);
    // The size call and the packing call must get the same flag, since the buffer is made to the
    // size the first one returns.
    std::vector<unsigned char> withDef(static_cast<std::size_t>(list->packedSize(false)));
    list->packInto(withDef.data(), false);
    delete list;
    // The 26-byte header comes from a good stored form; only the column list behind it is
    // exchanged.
    std::vector<unsigned char> block(bytes.begin(), bytes.begin() + 26);
    block.insert(block.end(), withDef.begin(), withDef.end());
    std::uint32_t end = static_cast<std::uint32_t>(block.size());
    // The exchanged list changes the total size, so the four offsets are set to the new end. Left
    // as they were, they could get the block refused for a reason other than the definition inside
    // the list.
    for (int at : {4, 8, 12, 18})
        BYTEputLongBE(end, &block[static_cast<std::size_t>(at)]);
    int error = 0;
    recdef* d = RECDEFread(block.data(), static_cast<std::int32_t>(block.size()), error);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(RECDEFcolumnCount(d), 0);
    RECDEFdelete(d);
}

}  // namespace
