// The class format of file classes: set-up, columns and their types and indexes, trailing
// unnamed columns at save, connections, the size estimate, type names, the two class properties
// and the refusal of changes to a class that must not change.
#include <memory>

#include "core/errors.h"
#include "core/texts.h"
#include "library/classformat.h"
#include "library/errnums.h"
#include "library/filefmt.h"
#include "library/services.h"
#include "library/tests/support.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

// Each test builds formats over the class CUST in a fresh library F.LBS. Several save, drop the
// class from memory and build a second format, so that the second reads what was stored and not
// what the first still held.
class FileFormat : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        makeLibrary("F.LBS");
        ASSERT_EQ(openLibrary(lib, "F.LBS"), 0);
        // Opened as with a password of full access (without one, the level bars changes).
        lib.accessLevel = 0;
        number = create("CUST");
    }
    void TearDown() override
    {
        // The formats in the tests are locals that point at lib, so they are already gone when it
        // closes here.
        lib.close();
        LibraryTest::TearDown();
    }
    int32_t create(const std::string& name)
    {
        int32_t n = 0;
        EXPECT_EQ(lib.createClass(text(name), LIBkindFile, n), 0);
        return n;
    }
    // A definition of named (or, for "", unnamed) columns of 30 characters.
    static recdef* columns(std::initializer_list<const char*> names)
    {
        // Columns count from 1. An empty name still takes a number and gets a type, so the list A,
        // empty, B gives three columns with the second unnamed.
        int error = 0;
        recdef* def = RECDEFinit(error);
        int n = 0;
        for (const char* name : names) {
            ++n;
            RECDEFsetColumnName(*def, n, text(name));
            fftdesc t;
            t.type = fftChar;
            t.length = 30;
            RECDEFsetColumnType(*def, n, t);
        }
        return def;
    }
    // Reads the format's current column, so a caller must first select one with ensureColumn,
    // findColumn or nextColumn.
    static std::string columnName(filefmt& f)
    {
        str255 name;
        f.getColumnName(name);
        return textOf(name);
    }

    tqappfile lib;
    int32_t number = 0;
};

TEST_F(FileFormat, ANewFileClassIsSetUpOnceAndSaved)
{
    {
        // The error starts at -1, so the 0 checked below shows that the constructor wrote it.
        int error = -1;
        filefmt f(&lib, number, &error);
        ASSERT_EQ(error, 0);
        EXPECT_EQ(f.getExpectedRecords(), 1000);
        EXPECT_EQ(f.getFileSetting(), 0);
        EXPECT_EQ(f.getPropertyRecord()->getLong(FILEFMTcolSetUp), 1);
        EXPECT_EQ(f.setFileSetting(3), 0);
        ASSERT_EQ(f.saveClass(true), 0);
    }
    // The inner block has ended the first format. Dropping the class from memory makes the next
    // format read the library's stored copy.
    lib.dropClass(number);
    int error = 0;
    filefmt again(&lib, number, &error);
    EXPECT_EQ(again.getExpectedRecords(), 1000) << "written back by the set-up";
    // A new class starts with the setting 0, so finding 3 shows that the mark in the property
    // record kept the set-up from running twice.
    EXPECT_EQ(again.getFileSetting(), 3) << "a set-up class is not set up again";
}

TEST_F(FileFormat, AMissingClassGivesAnErrorNotAnEnd)
{
    int error = 0;
    // No class has this number. The format is still constructed, but without a record.
    filefmt out(&lib, 4711, &error);
    EXPECT_NE(error, 0);
    EXPECT_FALSE(out.hasRecord());
    // Without an error out-parameter the format is still only empty: the program goes on.
    filefmt quiet(&lib, 4711);
    // The error stays available from the format when no out-parameter was given. The calls that
    // follow then do nothing or report nothing, so callers need no check of their own before each
    // one.
    EXPECT_NE(quiet.setUpError(), 0);
    EXPECT_EQ(quiet.columnCount(), 0);
    quiet.ensureColumn(1);
    EXPECT_EQ(quiet.currentColumn(), 0);
    EXPECT_FALSE(quiet.nextColumn());
    int index = 0;
    int32_t connected = 0;
    EXPECT_FALSE(quiet.nextConnection(index, connected));
    EXPECT_EQ(quiet.getRecordDefinition(false), nullptr);
}

TEST_F(FileFormat, EnsureColumnSelectsOrExtends)
{
    int error = 0;
    filefmt f(&lib, number, &error);
    ASSERT_EQ(f.setRecordDefinition(columns({"A", "B", "C"}), true), 0);
    struct ensureCase {
        int n;
        int current;
        int count;
    };
    // The cases run in order on one format, so the column count carries over. Numbers outside 1 to
    // 400 select nothing and add nothing, 2 selects an existing column, 5 adds columns 4 and 5,
    // and 400 extends to the limit.
    const ensureCase cases[] = {{401, 0, 3}, {0, 0, 3}, {-7, 0, 3}, {2, 2, 3}, {5, 5, 5}, {400, 400, 400}};
    for (const ensureCase& c : cases) {
        f.ensureColumn(c.n);
        EXPECT_EQ(f.currentColumn(), c.current) << c.n;
        EXPECT_EQ(f.columnCount(), c.count) << c.n;
    }
    // Column 4 was added on the way to column 5, so it shows what an in-between column looks like.
    f.ensureColumn(4);
    EXPECT_EQ(columnName(f), "") << "the columns made by extending have no name";
    f.ensureColumn(3);
    EXPECT_EQ(columnName(f), "C");
}

TEST_F(FileFormat, SavingDropsOnlyTrailingUnnamedColumns)
{
    int error = 0;
    filefmt f(&lib, number, &error);
    ASSERT_EQ(f.setRecordDefinition(columns({"A", "", "B", "", ""}), true), 0);
    // Selecting the last column lets the test see what becomes of the selection when saving
    // deletes that column.
    f.ensureColumn(5);
    ASSERT_EQ(f.saveClass(true), 0);
    // Saving works back from the end: columns 5 and 4 have no name and go, column 3 is B and stops
    // it. Dropping column 2 as well would move B to another number.
    EXPECT_EQ(f.columnCount(), 3) << "the unnamed column before B stays";
    EXPECT_EQ(f.currentColumn(), 0) << "the current column was deleted";
    lib.dropClass(number);
    filefmt again(&lib, number, &error);
    EXPECT_EQ(again.columnCount(), 3) << "stored so";
    again.ensureColumn(2);
    EXPECT_EQ(columnName(again), "");
    // The search ignores case, and a match also makes the column current.
    EXPECT_TRUE(again.findColumn(text("b")));
    EXPECT_EQ(again.currentColumn(), 3);
}

TEST_F(FileFormat, ColumnsStepFindAndDelete)
{
    int error = 0;
    filefmt f(&lib, number, &error);
    ASSERT_EQ(f.setRecordDefinition(columns({"A", "B", "C"}), true), 0);
    std::string seen;
    // The walk starts from no current column, visits 1, 2 and 3, then returns false and selects
    // nothing again, so another walk can follow directly.
    while (f.nextColumn())
        seen += columnName(f);
    EXPECT_EQ(seen, "ABC");
    EXPECT_EQ(f.currentColumn(), 0) << "after the last";
    EXPECT_FALSE(f.findColumn(text("Z")));
    // B is column 2. Deleting it moves C from 3 to 2, so column numbers kept from before a delete
    // are no longer valid.
    ASSERT_TRUE(f.findColumn(text("B")));
    EXPECT_EQ(f.deleteColumn(), 0);
    EXPECT_EQ(f.columnCount(), 2);
    ASSERT_TRUE(f.findColumn(text("C")));
    EXPECT_EQ(f.currentColumn(), 2) << "later columns move down";
}

TEST_F(FileFormat, ColumnFlagsReadAndWriteTheirBits)
{
    int error = 0;
    filefmt f(&lib, number, &error);
    ASSERT_EQ(f.setRecordDefinition(columns({"A"}), true), 0);
    f.ensureColumn(1);
    recdef* def = f.getRecordDefinition(false);
    struct flagCase {
        bool a, b;
        int bits;
    };
    // The first flag counts 2 and the second counts 1 when it is false. So false with true gives
    // 0, and true with false gives 2 + 1 = 3.
    for (const flagCase& c : {flagCase{false, true, 0}, {false, false, 1}, {true, true, 2}, {true, false, 3}}) {
        ASSERT_EQ(f.setColumnFlags(c.a, c.b), 0);
        EXPECT_EQ(RECDEFgetColumnFlags(def, 1), c.bits);
        // Both start as the opposite of what is expected, so a flag that getColumnFlags left alone
        // would fail the check.
        bool a = !c.a, b = !c.b;
        f.getColumnFlags(a, b);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
    }
}

TEST_F(FileFormat, ColumnTypesCarryTheirIndex)
{
    int error = 0;
    filefmt f(&lib, number, &error);
    ASSERT_EQ(f.setRecordDefinition(columns({"A", "B", "C"}), true), 0);
    // Column 2 is used so that a column number and an index number cannot be mistaken for each
    // other: its index is number 1.
    f.ensureColumn(2);
    FILEFMTtype t;
    f.getColumnType(t);
    EXPECT_EQ(t.type.type, fftChar);
    EXPECT_FALSE(t.indexed);

    t.indexed = true;
    t.keyLength = 10;
    // Setting an indexed type on a column without an index makes one, with this key length for its
    // part.
    ASSERT_EQ(f.setColumnType(t), 0);
    EXPECT_EQ(f.indexCount(), 1) << "a new index for the column";
    // Column 0 stands for the current column, which is 2 here, so both calls give index 1. A
    // column without an index gives 0.
    EXPECT_EQ(f.indexOfColumn(0), 1);
    EXPECT_EQ(f.indexOfColumn(2), 1);
    EXPECT_EQ(f.indexOfColumn(3), 0);
    FILEFMTtype back;
    f.getColumnType(back);
    EXPECT_TRUE(back.indexed);
    EXPECT_EQ(back.keyLength, 10);

    // A second part of the index survives a new length setting of its first.
    f.selectIndex(1);
    // A part for column 3 makes the index compound. Were the index deleted and made anew on the
    // next type setting, this part would be lost.
    RECDEFkeyPart second;
    second.column = 3;
    ASSERT_EQ(f.setIndexPart(2, second), 0);
    t.keyLength = 20;
    ASSERT_EQ(f.setColumnType(t), 0);
    EXPECT_EQ(f.indexCount(), 1) << "the index is rewritten, not added";
    EXPECT_EQ(f.indexPartCount(), 2);
    f.getColumnType(back);
    EXPECT_EQ(back.keyLength, 20);

    t.indexed = false;
    // The whole index goes, including its second part for column 3, because its first part
    // belonged to this column.
    ASSERT_EQ(f.setColumnType(t), 0);
    EXPECT_EQ(f.indexCount(), 0) << "not indexed: its index goes";

    // A sequence reads as indexed without an index; a code below 20 reads as character.
    t.type.type = fftSequence;
    t.indexed = true;
    ASSERT_EQ(f.setColumnType(t), 0);
    EXPECT_EQ(f.indexCount(), 0);
    f.getColumnType(back);
    EXPECT_TRUE(back.indexed);
    recdef* def = f.getRecordDefinition(false);
    fftdesc odd;
    odd.type = 7;
    // The type is put straight into the definition, past setColumnType, to show how the format
    // reads a code it would not expect.
    RECDEFsetColumnType(*def, 1, odd);
    f.ensureColumn(1);
    f.getColumnType(back);
    EXPECT_EQ(back.type.type, fftChar);
}

TEST_F(FileFormat, IndexesAreSelectedAndExtended)
{
    int error = 0;
    filefmt f(&lib, number, &error);
    ASSERT_EQ(f.setRecordDefinition(columns({"A"}), true), 0);
    // Numbers above 400 are refused as they are for columns, while 3 makes indexes 1 and 2 as
    // well.
    f.selectIndex(401);
    EXPECT_EQ(f.currentIndex(), 0);
    f.selectIndex(3);
    EXPECT_EQ(f.currentIndex(), 3);
    EXPECT_EQ(f.indexCount(), 3) << "extended with empty-named indexes";
    ASSERT_EQ(f.setIndexName(text("BYNAME")), 0);
    str255 name;
    f.getIndexName(name);
    EXPECT_EQ(textOf(name), "BYNAME");
    // Index 3 is both current and last, so nothing moves into its place and the selection falls
    // back to 0.
    ASSERT_EQ(f.deleteIndex(), 0);
    EXPECT_EQ(f.indexCount(), 2);
    EXPECT_EQ(f.currentIndex(), 0) << "the deleted index was the last";
}

TEST_F(FileFormat, ConnectionsStopAtThirteen)
{
    int error = 0;
    filefmt f(&lib, number, &error);
    // These fill the list to 12, the longest length at which it can still change.
    for (int32_t n = 1; n <= 12; ++n)
        ASSERT_EQ(f.setConnection(n, true), 0);
    EXPECT_TRUE(f.isConnected(12));
    // The limit looks at the length before the change. At 12 one more is accepted, and at 13 both
    // adding and removing are ignored, so a full list can no longer be edited.
    ASSERT_EQ(f.setConnection(13, true), 0);
    EXPECT_TRUE(f.isConnected(13)) << "a 13th is added to a list of 12";
    f.setConnection(14, true);
    EXPECT_FALSE(f.isConnected(14)) << "a list of 13 never grows";
    f.setConnection(5, false);
    EXPECT_TRUE(f.isConnected(5)) << "nor shrinks";
    int index = 0, count = 0;
    int32_t n = 0;
    while (f.nextConnection(index, n))
        ++count;
    EXPECT_EQ(count, 13);
    // The index is back at 0 after the last connection, so the same variable can start a new walk.
    EXPECT_EQ(index, 0);
}

TEST_F(FileFormat, ConnectionsAreAddedOnceAndRemoved)
{
    int error = 0;
    filefmt f(&lib, number, &error);
    // None of these numbers is accepted as a file class, though 100 and 255 lie between the
    // accepted 7 and 300. The return value is left unchecked; what counts is that the list stays
    // empty.
    for (int32_t bad : {0, 100, 255, -3, 0x3FFFF000})
        f.setConnection(bad, true);
    int index = 0;
    int32_t n = 0;
    EXPECT_FALSE(f.nextConnection(index, n)) << "only file class numbers connect";
    ASSERT_EQ(f.setConnection(300, true), 0);
    // A repeated number is a success that adds no second entry, and the walk below gives the
    // numbers in the order they were added, not sorted.
    ASSERT_EQ(f.setConnection(300, true), 0);
    ASSERT_EQ(f.setConnection(7, true), 0);
    std::vector<int32_t> seen;
    while (f.nextConnection(index, n))
        seen.push_back(n);
    EXPECT_EQ(seen, (std::vector<int32_t>{300, 7}));
    ASSERT_EQ(f.setConnection(300, false), 0);
    EXPECT_FALSE(f.isConnected(300));
    EXPECT_TRUE(f.isConnected(7));
}

TEST_F(FileFormat, TheDefinitionListsTheConnectedClassNames)
{
    int32_t other = create("ORDERS");
    int error = 0;
    filefmt f(&lib, number, &error);
    ASSERT_EQ(f.setRecordDefinition(columns({"A"}), true), 0);
    // Connections hold file class numbers, which are not the library's class numbers, so the
    // number from create() has to be converted first.
    ASSERT_EQ(f.setConnection(lib.getFileClassNumber(other), true), 0);
    // The connected classes are stored as numbers, and the definition that comes back carries
    // their names.
    recdef* def = f.getRecordDefinition(false);
    ASSERT_NE(def, nullptr);
    int at = 0;
    str255 name;
    ASSERT_TRUE(RECDEFnextConnection(*def, at, name));
    EXPECT_EQ(textOf(name), "ORDERS");
    // With true the caller gets a separate definition and must delete it with RECDEFdelete, which
    // the pointer does here. With false it is the format's own and must not be deleted.
    std::unique_ptr<recdef, void (*)(recdef*)> copy(f.getRecordDefinition(true), RECDEFdelete);
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_NE(copy.get(), def);
    EXPECT_EQ(RECDEFcolumnCount(copy.get()), 1);
}

TEST_F(FileFormat, RemappingMovesConnections)
{
    int error = 0;
    filefmt f(&lib, number, &error);
    f.setConnection(3, true);
    f.setConnection(4, true);
    FMTlinkTable collect;
    collect.collecting = true;
    // In collecting mode the referenced numbers are entered in the table and the connections stay
    // as they are.
    f.remapReferences(&collect, false);
    EXPECT_EQ(collect.map.count(3), 1u);
    EXPECT_EQ(collect.map.count(4), 1u);
    FMTlinkTable table;
    table.map[3] = 9;
    // Only numbers found in the table are replaced: 3 becomes 9, and 4 has no entry and stays.
    f.remapReferences(&table, false);
    EXPECT_FALSE(f.isConnected(3));
    EXPECT_TRUE(f.isConnected(9));
    EXPECT_TRUE(f.isConnected(4));
}

TEST_F(FileFormat, EstimateFollowsTheRecordLayout)
{
    int error = 0;
    filefmt f(&lib, number, &error);
    // Zero records means the class's own expected number, which is 1000 for a new class.
    FILEFMTestimate empty = f.estimateSize(0);
    EXPECT_EQ(empty.fixed, 6);
    EXPECT_EQ(empty.variable, 6);
    EXPECT_EQ(empty.fixedBytes, 21000);
    EXPECT_EQ(empty.variableBytes, 26000);
    ASSERT_EQ(f.setRecordDefinition(columns({"A"}), true), 0);
    f.ensureColumn(1);
    FILEFMTtype t;
    f.getColumnType(t);
    t.indexed = true;
    ASSERT_EQ(f.setColumnType(t), 0);
    struct estimateCase {
        int32_t records;
        int64_t fixedBytes, variableBytes;
    };
    // The first two cases must agree, as 0 falls back to the 1000 expected records. The third
    // shows that a given number is used instead.
    for (const estimateCase& c : {estimateCase{0, 79000, 145000}, {1000, 79000, 145000}, {5, 3000, 4000}}) {
        FILEFMTestimate e = f.estimateSize(c.records);
        EXPECT_EQ(e.fixed, 6) << c.records;
        EXPECT_EQ(e.variable, 40) << c.records;
        EXPECT_EQ(e.fixedBytes, c.fixedBytes) << c.records;
        EXPECT_EQ(e.variableBytes, c.variableBytes) << c.records;
    }
    // The estimate must not move the caller's selection, since column calls that follow act on the
    // current column.
    EXPECT_EQ(f.currentColumn(), 1) << "restored";
    // Two billion records would exceed the cap many times over, so the result stops at exactly
    // 1000000000.
    FILEFMTestimate huge = f.estimateSize(2000000000);
    EXPECT_EQ(huge.variableBytes, 1000000000) << "capped";
}

TEST_F(FileFormat, TypeNames)
{
    auto type = [](int32_t code, int subtype, int32_t length) {
        FILEFMTtype t;
        t.type.type = code;
        t.type.subtype = int16_t(subtype);
        t.type.length = length;
        return t;
    };
    // Expected texts are loaded by number, so the test does not depend on the wording of the
    // strings.
    auto loaded = [](int n) {
        str255 s;
        RESloadString(n, s);
        return textOf(s);
    };
    struct nameCase {
        FILEFMTtype type;
        int answer;
    };
    // Each row pairs a type, subtype and length with the number of its text, which is both the
    // function's result and the string to load. The last row has an unknown type code and gets the
    // same text as binary.
    const nameCase cases[] = {
        {type(fftNumber, 10, 0), 3052},   {type(fftNumber, 3, 0), 3047},     {type(fftNumber, 254, 0), 3011},
        {type(fftNumber, 0x22, 0), 3042}, {type(fftNumber, 0x20, 0), 3041},  {type(fftNumber, 9, 0), 3043},
        {type(fftChar, 1, 10), 3015},     {type(fftChar, 0, 10), 3010},      {type(fftDate, 254, 0), 3027},
        {type(fftDate, 2, 0), 3021},      {type(fftDate, 6, 0), 3016},       {type(fftDate, 3, 0), 3065},
        {type(fftDate, 19, 0), 3064},     {type(fftInteger, 0x20, 0), 3040}, {type(fftInteger, 254, 0), 3022},
        {type(fftInteger, 0, 0), 3055},   {type(fftList, 1, 0), 3033},       {type(fftBinary, 0, 0), 3025},
        {type(99, 0, 0), 3025},
    };
    for (const nameCase& c : cases) {
        str255 out;
        EXPECT_EQ(FILEFMTtypeText(c.type, &lib, out, true, false, false, nullptr), c.answer)
            << c.type.type.type << "/" << c.type.type.subtype;
        EXPECT_EQ(textOf(out), loaded(c.answer));
    }
    str255 out;
    // An empty type gives neither a number nor a text, whatever the flags ask for.
    EXPECT_EQ(FILEFMTtypeText(type(fftEmpty, 0, 0), &lib, out, true, true, true, nullptr), 0);
    EXPECT_EQ(out.length(), 0);

    FILEFMTtype chars = type(fftChar, 0, 30);
    FILEFMTtypeText(chars, &lib, out, true, true, false, nullptr);
    EXPECT_EQ(textOf(out), loaded(3010) + "   30") << "whole, with length";
    FILEFMTtypeText(chars, &lib, out, false, true, false, nullptr);
    // The first flag asks for the type's name and the second for the length. With neither set, as
    // in the next call, the name is given after all.
    EXPECT_EQ(textOf(out), "30") << "only the length";
    FILEFMTtypeText(chars, &lib, out, false, false, false, nullptr);
    EXPECT_EQ(textOf(out), loaded(3010));
    FILEFMTtypeText(type(fftNumber, 2, 0), &lib, out, false, true, false, nullptr);
    EXPECT_EQ(out.length(), 0) << "no length to show";
    str255 cls = text("Customer");
    FILEFMTtypeText(type(fftObject, 0, 0), &lib, out, true, false, true, &cls);
    EXPECT_EQ(textOf(out), loaded(3035) + "   Customer");
    // Without the whole name only the class name is left, in the same way as the length stood
    // alone above.
    FILEFMTtypeText(type(fftObject, 0, 0), &lib, out, false, false, true, &cls);
    EXPECT_EQ(textOf(out), "Customer");
}

TEST_F(FileFormat, DateTypeNamesCarryTheLibraryFormat)
{
    LIBservices s = LIBserviceTable();
    s.dateFormatText = [](tqappfile&, int n, strxxx& out) {
        // The service answers false for a number it has no format for, here any above 2.
        if (n > 2)
            return false;
        out.set("D m Y", STRtagInternal);
        return true;
    };
    LIBsetServices(std::move(s));
    FILEFMTtype t;
    t.type.type = fftDate;
    // The subtype packs two values: 2 * 8 + 3 is 19, where 2 is the number of the library's format
    // and 3 the basic date type.
    t.type.subtype = 2 * 8 + 3;
    str255 out;
    // The result is 0 because the text is put together from two parts, so no single string number
    // stands for it.
    EXPECT_EQ(FILEFMTtypeText(t, &lib, out, true, false, true, nullptr), 0) << "a text built with its format";
    str255 head;
    RESloadString(3064, head);
    EXPECT_EQ(textOf(out), textOf(head) + "   D m Y");
    // This asks for format 3, which the service refuses, so the result is the plain string number
    // without a format behind it.
    t.type.subtype = 3 * 8 + 3;
    EXPECT_EQ(FILEFMTtypeText(t, &lib, out, true, false, true, nullptr), 3064) << "the library has two formats";
}

TEST_F(FileFormat, ClassPropertiesTagAndSetting)
{
    int error = 0;
    filefmt f(&lib, number, &error);
    ASSERT_EQ(f.setRecordDefinition(columns({"A"}), true), 0);
    int32_t told = 0;
    LIBservices s = LIBserviceTable();
    // Records which class was reported as changed. The number passed is the file class number, as
    // the check below shows.
    s.fileClassChanged = [&told](tqappfile&, int32_t n) { told = n; };
    LIBsetServices(std::move(s));

    fldvalbuf result, value;
    value.setLong(77);
    // The return value tells whether the property is known. Whether the change was made is in
    // result, 1 or 0. Code 9 stores the value and code 0 reads it.
    ASSERT_TRUE(f.classProperty(&value, 246, 9, 0, nullptr, result));
    EXPECT_EQ(result.getLong(), 1);
    EXPECT_EQ(told, lib.getFileClassNumber(number));
    ASSERT_TRUE(f.classProperty(nullptr, 246, 0, 0, nullptr, result));
    EXPECT_EQ(result.getLong(), 77);
    EXPECT_EQ(f.getRecordDefinition(false)->ownerValue, 77);

    // The setting is stored as the distance from constant 290: 294 gives 4, and reading adds 290
    // again.
    value.setConst(294);
    ASSERT_TRUE(f.classProperty(&value, 580, 9, 0, nullptr, result));
    EXPECT_EQ(result.getLong(), 1);
    EXPECT_EQ(f.getFileSetting(), 4);
    ASSERT_TRUE(f.classProperty(nullptr, 580, 0, 0, nullptr, result));
    EXPECT_EQ(result.type(), fftConstant);
    bool ok = false;
    EXPECT_EQ(result.getConst(290, 299, ok), 294);
    // Both refusals below still return true, as the property itself is known. They put 0 in result
    // and leave the setting at 4.
    value.setLong(5);
    ASSERT_TRUE(f.classProperty(&value, 580, 9, 0, nullptr, result));
    EXPECT_EQ(result.getLong(), 0) << "a number is no constant";
    value.setConst(1);
    ASSERT_TRUE(f.classProperty(&value, 580, 9, 0, nullptr, result));
    EXPECT_EQ(result.getLong(), 0) << "a constant outside 290 to 299 is not stored";
    EXPECT_EQ(f.getFileSetting(), 4);

    ASSERT_TRUE(f.classProperty(nullptr, 580, 10, 0, nullptr, result));
    EXPECT_EQ(result.getLong(), 1);
    EXPECT_FALSE(f.classProperty(nullptr, 580, 0, 4, nullptr, result)) << "a second id";
    EXPECT_FALSE(f.classProperty(nullptr, 581, 0, 0, nullptr, result));
}

TEST_F(FileFormat, AClassThatMustNotChangeRefusesEveryChange)
{
    int error = 0;
    {
        // The columns are stored while the access level still allows changes. The class is then
        // dropped, so the format below starts from the stored copy with the level lowered.
        filefmt f(&lib, number, &error);
        ASSERT_EQ(f.setRecordDefinition(columns({"A", "B"}), true), 0);
        ASSERT_EQ(f.saveClass(true), 0);
    }
    lib.dropClass(number);
    lib.accessLevel = -1;
    filefmt f(&lib, number, &error);
    ASSERT_EQ(error, 0);
    // Selecting is reading and still works. Only the extending in ensureColumn(9) further down
    // counts as a change, and it is skipped without an error to the caller.
    f.ensureColumn(1);
    EXPECT_EQ(f.currentColumn(), 1) << "an existing column is still selected";
    // The refusal is a composed error: the return value says only that there is one, and
    // ERRcomposedNumber gives the actual number.
    EXPECT_EQ(f.setColumnName(text("X")), LIBerrComposed);
    EXPECT_EQ(ERRcomposedNumber(), 1551);
    EXPECT_EQ(columnName(f), "A");
    EXPECT_NE(f.deleteColumn(), 0);
    EXPECT_NE(f.setConnection(5, true), 0);
    EXPECT_FALSE(f.isConnected(5));
    f.ensureColumn(9);
    EXPECT_EQ(f.columnCount(), 2) << "not extended";
    EXPECT_NE(f.setFileSetting(2), 0);
    fldvalbuf result, value;
    value.setLong(5);
    // The property call also returns true for a refused change, with 0 in result, so callers must
    // look at result.
    ASSERT_TRUE(f.classProperty(&value, 246, 9, 0, nullptr, result));
    EXPECT_EQ(result.getLong(), 0);
    EXPECT_EQ(f.saveClass(true), LIBerrComposed) << "nor saved";
    lib.accessLevel = 0;
}

TEST_F(FileFormat, AFormatOfItsOwnRecordAlwaysChanges)
{
    int error = 0;
    // The cast chooses the constructor that takes a record. Given null, the format makes a record
    // of its own with the defaults of a new file class.
    filefmt f(static_cast<const crb*>(nullptr), &lib, &error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(f.getClassKind(), LIBkindFile);
    EXPECT_EQ(f.getExpectedRecords(), 1000);
    // No class of the library stands behind this format, so the lowered access level does not bar
    // the change.
    lib.accessLevel = -1;
    EXPECT_EQ(f.setRecordDefinition(columns({"A"}), true), 0);
    EXPECT_EQ(f.columnCount(), 1);
    lib.accessLevel = 0;
}

TEST_F(FileFormat, DamagedSlotsReadAsMissing)
{
    int error = 0;
    filefmt f(&lib, number, &error);
    // A definition slot that holds text, and a connection column that holds a number.
    f.getSlot(FMTslotFileDefinition, true, error)->setChar(text("not a definition"), 0);
    f.getPropertyRecord()->setLong(FILEFMTcolConnections, 12345);
    EXPECT_EQ(f.columnCount(), 0);
    f.ensureColumn(2);
    EXPECT_EQ(f.currentColumn(), 0);
    EXPECT_FALSE(f.findColumn(text("A")));
    EXPECT_EQ(f.indexCount(), 0);
    EXPECT_EQ(f.getRecordDefinition(true), nullptr);
    int index = 0;
    int32_t n = 0;
    EXPECT_FALSE(f.nextConnection(index, n));
    EXPECT_EQ(f.estimateSize(10).fixed, 6) << "an empty layout";
    // A connection list longer than any the format writes: read up to 13, never changed.
    ASSERT_EQ(f.setConnection(1, true), 0);
    fldval* v = f.getPropertyRecord()->getFieldVal(FILEFMTcolConnections, false);
    qlist* list = v->getList(false, true, false);
    ASSERT_NE(list, nullptr);
    // The rows are added to the list directly, past setConnection and its limit, giving 20
    // connections numbered 1 to 20.
    for (int32_t k = 2; k <= 20; ++k) {
        int32_t row = 0;
        list->addRow(&row);
        fldvalbuf ref;
        ref.setFieldRefInline(k, 0);
        list->putColVal(row, 1, ref);
    }
    int count = 0;
    while (f.nextConnection(index, n))
        ++count;
    // Walks and lookups stop after row 13, so number 20, which stands in row 20, is not found.
    EXPECT_EQ(count, 13);
    EXPECT_FALSE(f.isConnected(20));
    // A list this long is treated like a full one: removing is ignored, and all 20 rows stay
    // instead of being cut to 13.
    f.setConnection(1, false);
    EXPECT_TRUE(f.isConnected(1));
    EXPECT_EQ(list->rowCount(), 20);
}
