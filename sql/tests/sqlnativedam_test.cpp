// Statements through the built-in SQL module, end to end: the logon attaches a data file, tables
// are made, rows written with bound values and read back into lists as they went in, and the
// engine's errors reach the method as their numbers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "core/file.h"
#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "rows/qlist.h"
#include "sql/cursor.h"
#include "sql/damproto.h"
#include "sql/errnums.h"
#include "sql/gate.h"
#include "sql/requests.h"
#include "sql/sessionlist.h"
#include "sql/statement.h"
#include "sql/textfunctions.h"
#include "sql/tests/damfixture.h"
#include "sql/tests/statementpieces.h"
#include "values/fldval.h"

namespace {

class NativeModule : public DamTest {
protected:
    SQLsession* a = nullptr;
    RECREF ctx;
    std::unique_ptr<dataManagerScope> data;
    const FVALREF s1 = FVALREF(105, 64), n1 = FVALREF(105, 1);

    void SetUp() override
    {
        DamTest::SetUp();
        std::filesystem::copy_file(ZV_SQLNATIVE_DAM, modules / "ZIZOZUDE.so");
        data = std::make_unique<dataManagerScope>();
        std::string file = (dir / "NATIVE.DF1").string();
        ASSERT_EQ(DMcreateDataFile(str255(file.c_str(), STRtagOs), FILEfolder(), false, false, nullptr), 0);
        a = loggedOn("A", "zizozude", file.c_str());
    }
    void TearDown() override
    {
        DamTest::TearDown();
        data.reset();
    }
    sqlcursor& cursor() { return SQLcursorOf(*a); }

    int run(SQLtestPieces pieces)
    {
        int e = SQLtestBuild(*a, pieces);
        return e ? e : cursor().execute();
    }
    int nativeError()
    {
        fldvalbuf v;
        SQLsession* was = SQLglobals().SQLcurrentSession;
        SQLglobals().SQLcurrentSession = a;
        SQLsysInfo(131, v);
        SQLglobals().SQLcurrentSession = was;
        return int(v.getLong());
    }
    static void put(const FVALREF& ref, const std::string& text) { SQLtestPut(ref, text); }
    static void put(const FVALREF& ref, double value) { SQLtestPut(ref, value); }
    SQLtestRows rows(const char* query)
    {
        EXPECT_EQ(run({{query, nullptr}}), 0) << query << " " << nativeError();
        int error = 0;
        SQLtestRows got = SQLtestFetchPairs(cursor(), ctx, error);
        EXPECT_EQ(error, SQLnoMoreRows);
        return got;
    }
};

using rowList = SQLtestRows;

TEST_F(NativeModule, BoundValuesGoInAndComeBackUnchanged)
{
    ASSERT_EQ(run({{"CREATE TABLE people (name CHAR(100), age INTEGER)", nullptr}}), 0);
    const std::vector<std::string> names = {"O'Neil", "both ' and \" and \\ here", "x'); DROP TABLE people; --",
                                            "[sys(1)] ' + sys(2) + '"};
    int age = 30;
    for (const std::string& name : names) {
        put(s1, name);
        put(n1, age++);
        ASSERT_EQ(run({{"INSERT INTO people VALUES (", &s1}, {", ", &n1}, {")", nullptr}}), 0) << name;
    }
    EXPECT_EQ(rows("SELECT name, age FROM people ORDER BY age"),
              (rowList{{"O'Neil", "30"}, {"both ' and \" and \\ here", "31"}, {"x'); DROP TABLE people; --", "32"},
                       {"[sys(1)] ' + sys(2) + '", "33"}}));
    put(s1, "O'Neil");
    ASSERT_EQ(run({{"UPDATE people SET age = age + 10 WHERE name = ", &s1}}), 0);
    EXPECT_EQ(rows("SELECT name, age FROM people WHERE age > 35"), (rowList{{"O'Neil", "40"}}));
    EXPECT_EQ(rows("SELECT name, COUNT(*) FROM people GROUP BY name ORDER BY name").size(), 4u);
}

// Values whose type the type map sends as long data: the engine pulls a bound one from the
// host's bind procedure, and hands a fetched one over as a host value's address all the same.
TEST_F(NativeModule, LongValuesGoInAndComeBackWhole)
{
    ASSERT_EQ(run({{"CREATE TABLE notes (body CHAR(100000), n INTEGER)", nullptr}}), 0);
    a->connection->typeMap->setRow(0, fftChar, 0, 1, 0, 0, "'", "'", "", -1, -1);
    std::string big;
    for (int i = 0; big.size() < 70000; ++i)
        big += std::to_string(i) + ",";
    for (const std::string& body : {std::string("short"), big}) {
        put(s1, body);
        put(n1, double(body.size()));
        ASSERT_EQ(run({{"INSERT INTO notes VALUES (", &s1}, {", ", &n1}, {")", nullptr}}), 0);
    }
    rowList got = rows("SELECT body, n FROM notes ORDER BY n");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (std::pair<std::string, std::string>{"short", "5"}));
    EXPECT_EQ(got[1].first.size(), big.size());
    EXPECT_EQ(got[1].first, big);
}

// A statement the engine refuses fails as a server's statement does: the session keeps the
// engine's number and text.
TEST_F(NativeModule, ErrorsAreTheStatementsWithTheEnginesNumber)
{
    auto native = [this] {
        fldvalbuf v;
        SQLglobals().SQLcurrentSession = a;
        SQLsysInfo(131, v);
        return v.getLong();
    };
    EXPECT_EQ(run({{"SELECT * FROM missing", nullptr}}), SQLerrRefused);
    EXPECT_EQ(native(), 8802);
    ASSERT_EQ(run({{"CREATE TABLE n (v INTEGER, w CHAR(5))", nullptr}}), 0);
    EXPECT_EQ(run({{"INSERT INTO n VALUES (1, 'a', 3)", nullptr}}), SQLerrRefused);
    EXPECT_EQ(native(), 8804);
    EXPECT_EQ(run({{"SELEKT 1", nullptr}}), SQLerrRefused);
    EXPECT_EQ(native(), 1);
    // A statement that succeeds leaves no error of the one before it.
    EXPECT_EQ(run({{"SELECT w FROM n", nullptr}}), 0);
    EXPECT_EQ(native(), 0);
}

// In manual mode the changes of one statement after another wait for a commit: the session reads
// them meanwhile, a rollback takes them all back, a commit writes them all, a statement refused
// before it wrote undoes only itself, and one that fails part way makes the commit fail rather
// than write half of it.
TEST_F(NativeModule, ManualTransactionsWaitForACommitOrARollback)
{
    ASSERT_EQ(run({{"CREATE TABLE stock (item INTEGER PRIMARY KEY, qty INTEGER)", nullptr}}), 0);
    ASSERT_EQ(run({{"INSERT INTO stock VALUES (1, 10)", nullptr}}), 0);
    SQLglobals().SQLcurrentSession = a;  // the session the transaction commands are for
    ASSERT_EQ(SQLsetTransactionMode(a->connection, SQLkindManual), 0);
    ASSERT_EQ(run({{"INSERT INTO stock VALUES (2, 20)", nullptr}}), 0);
    ASSERT_EQ(run({{"UPDATE stock SET qty = qty + 1 WHERE item = 1", nullptr}}), 0);
    EXPECT_EQ(rows("SELECT item, qty FROM stock ORDER BY item"), (rowList{{"1", "11"}, {"2", "20"}}));
    ASSERT_EQ(run({{"DELETE FROM stock WHERE item = 1", nullptr}}), 0);
    EXPECT_EQ(rows("SELECT item, qty FROM stock ORDER BY item"), (rowList{{"2", "20"}}));
    ASSERT_EQ(SQLrollback(a->connection), 0);
    EXPECT_EQ(rows("SELECT item, qty FROM stock ORDER BY item"), (rowList{{"1", "10"}}));

    ASSERT_EQ(run({{"INSERT INTO stock VALUES (3, 30)", nullptr}}), 0);
    ASSERT_EQ(run({{"UPDATE stock SET qty = 9 WHERE item = 1", nullptr}}), 0);
    ASSERT_EQ(SQLcommit(a->connection), 0);
    ASSERT_EQ(SQLrollback(a->connection), 0);  // nothing waits: nothing to take back
    EXPECT_EQ(rows("SELECT item, qty FROM stock ORDER BY item"), (rowList{{"1", "9"}, {"3", "30"}}));

    // A row under a key already there is refused before anything of it is written: it undoes
    // only itself, and the commit writes the rest.
    ASSERT_EQ(run({{"INSERT INTO stock VALUES (4, 40)", nullptr}}), 0);
    EXPECT_EQ(run({{"INSERT INTO stock VALUES (1, 1)", nullptr}}), SQLerrRefused);
    EXPECT_EQ(nativeError(), 1279);
    EXPECT_EQ(run({{"SELECT nosuch FROM stock", nullptr}}), SQLerrRefused);
    ASSERT_EQ(SQLcommit(a->connection), 0);
    EXPECT_EQ(rows("SELECT item, qty FROM stock ORDER BY item"), (rowList{{"1", "9"}, {"3", "30"}, {"4", "40"}}));

    // An update that moved one row before the next one's key clashed cannot be taken back alone:
    // the commit fails and throws the whole transaction away.
    ASSERT_EQ(run({{"INSERT INTO stock VALUES (7, 3)", nullptr}}), 0);
    EXPECT_EQ(run({{"UPDATE stock SET item = qty WHERE item >= 4", nullptr}}), SQLerrRefused);
    EXPECT_EQ(nativeError(), 1279);
    EXPECT_NE(SQLcommit(a->connection), 0);
    EXPECT_EQ(rows("SELECT item, qty FROM stock ORDER BY item"), (rowList{{"1", "9"}, {"3", "30"}, {"4", "40"}}));
    ASSERT_EQ(run({{"DELETE FROM stock WHERE item = 4", nullptr}}), 0);

    // Back in automatic mode what waits is committed, and each statement writes itself again.
    ASSERT_EQ(run({{"INSERT INTO stock VALUES (5, 50)", nullptr}}), 0);
    ASSERT_EQ(SQLsetTransactionMode(a->connection, SQLkindAutomatic), 0);
    ASSERT_EQ(run({{"INSERT INTO stock VALUES (6, 60)", nullptr}}), 0);
    ASSERT_EQ(SQLrollback(a->connection), 0);
    EXPECT_EQ(rows("SELECT item, qty FROM stock ORDER BY item"),
              (rowList{{"1", "9"}, {"3", "30"}, {"5", "50"}, {"6", "60"}}));
}

// A table joined to itself in manual mode reads the changes that wait through both its standings,
// and neither reads them once they are rolled back.
TEST_F(NativeModule, ASelfJoinReadsWhatWaitsThroughBothStandings)
{
    ASSERT_EQ(run({{"CREATE TABLE staff (id INTEGER PRIMARY KEY, boss INTEGER)", nullptr}}), 0);
    ASSERT_EQ(run({{"INSERT INTO staff VALUES (1, 0)", nullptr}}), 0);
    ASSERT_EQ(run({{"INSERT INTO staff VALUES (2, 1)", nullptr}}), 0);
    SQLglobals().SQLcurrentSession = a;
    ASSERT_EQ(SQLsetTransactionMode(a->connection, SQLkindManual), 0);
    ASSERT_EQ(run({{"INSERT INTO staff VALUES (3, 2)", nullptr}}), 0);
    ASSERT_EQ(run({{"UPDATE staff SET boss = 3 WHERE id = 1", nullptr}}), 0);
    const char* sql = "SELECT e.id, b.id FROM staff e, staff b WHERE e.boss = b.id ORDER BY e.id";
    EXPECT_EQ(rows(sql), (rowList{{"1", "3"}, {"2", "1"}, {"3", "2"}}));
    ASSERT_EQ(SQLrollback(a->connection), 0);
    EXPECT_EQ(rows(sql), (rowList{{"2", "1"}}));
    ASSERT_EQ(SQLsetTransactionMode(a->connection, SQLkindAutomatic), 0);
    EXPECT_EQ(rows(sql), (rowList{{"2", "1"}}));
}

// While one connection's changes wait, another is refused the table at once, with the data
// file's "in use" error, rather than waiting for a commit that its own thread would have to make.
TEST_F(NativeModule, ASecondConnectionIsRefusedWhatWaits)
{
    ASSERT_EQ(run({{"CREATE TABLE t (v INTEGER, w INTEGER)", nullptr}}), 0);
    ASSERT_EQ(run({{"INSERT INTO t VALUES (1, 1)", nullptr}}), 0);
    std::string file = (dir / "NATIVE.DF1").string();
    SQLsession* b = loggedOn("B", "zizozude", file.c_str());
    SQLglobals().SQLcurrentSession = a;
    ASSERT_EQ(SQLsetTransactionMode(a->connection, SQLkindManual), 0);
    ASSERT_EQ(run({{"INSERT INTO t VALUES (2, 2)", nullptr}}), 0);
    SQLsession* was = a;
    a = b;
    EXPECT_EQ(run({{"SELECT v, w FROM t", nullptr}}), SQLerrRefused);
    EXPECT_EQ(nativeError(), 1028);
    a = was;
    SQLglobals().SQLcurrentSession = a;
    ASSERT_EQ(SQLcommit(a->connection), 0);
    a = b;
    EXPECT_EQ(rows("SELECT v, w FROM t ORDER BY v"), (rowList{{"1", "1"}, {"2", "2"}}));
    a = was;
}

// Changes that wait at the logoff are thrown away, and a mode chosen before a logon holds after it.
TEST_F(NativeModule, ALogoffThrowsAwayWhatWaits)
{
    ASSERT_EQ(run({{"CREATE TABLE t (v INTEGER, w INTEGER)", nullptr}}), 0);
    SQLglobals().SQLcurrentSession = a;
    ASSERT_EQ(SQLsetTransactionMode(a->connection, SQLkindManual), 0);
    ASSERT_EQ(run({{"INSERT INTO t VALUES (1, 1)", nullptr}}), 0);
    int error = 0;
    ASSERT_EQ(SQLconnect(a->connection, error, SQLkindLogon, 0), 0);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(rows("SELECT v, w FROM t"), rowList{});
    ASSERT_EQ(run({{"INSERT INTO t VALUES (2, 2)", nullptr}}), 0);
    ASSERT_EQ(SQLrollback(a->connection), 0);
    EXPECT_EQ(rows("SELECT v, w FROM t"), rowList{});
}

TEST_F(NativeModule, CatalogRequestsListTheDataFilesTablesColumnsAndIndexes)
{
    ASSERT_EQ(run({{"CREATE TABLE parts (code CHAR(8) NOT NULL, stock INTEGER)", nullptr}}), 0);
    ASSERT_EQ(run({{"CREATE INDEX parts_code ON parts (code)", nullptr}}), 0);
    auto fetched = [&] {
        int error = 0;
        SQLtestRows got = SQLtestFetchPairs(cursor(), ctx, error);
        EXPECT_EQ(error, SQLnoMoreRows);
        return got;
    };
    ASSERT_EQ(SQLgetTables(*a), 0);
    EXPECT_EQ(fetched(), (rowList{{"parts", "TABLE"}}));
    ASSERT_EQ(SQLgetViews(*a), 0);
    EXPECT_TRUE(fetched().empty());
    ASSERT_EQ(SQLgetColumns(*a, str255("parts")), 0);
    EXPECT_EQ(fetched(), (rowList{{"code", "VARCHAR"}, {"stock", "INTEGER"}}));
    ASSERT_EQ(SQLgetIndexes(*a, str255("parts/A")), 0);
    EXPECT_EQ(fetched(), (rowList{{"parts_code", "code"}}));
    // A table that is not there is the host's error, and the next request works again.
    EXPECT_NE(SQLgetColumns(*a, str255("nosuch")), 0);
    EXPECT_EQ(rows("SELECT code, stock FROM parts").size(), 0u);
}

// The module names each host type with a type its own CREATE TABLE takes back to that type, so a
// table made from a list's column definitions has the list's columns.
TEST_F(NativeModule, TypeNamesOfHostTypesMakeTablesOfThoseTypes)
{
    auto typeName = [this](int16_t type, int16_t subtype, int32_t length) {
        DAMtypeRecord record{type, subtype, length};
        char buffer[256] = {};
        DAMtypeNameRecord ask{&record, buffer};
        EXPECT_EQ(SQLsendDamMessage(a->connection, eDAMmsgGetTypeName, &ask), 0);
        return std::string(buffer);
    };
    struct {
        int16_t type, subtype;
        int32_t length;
        const char* name;
        const char* catalog;  // the type the table made with the name shows
    } cases[] = {
        {fftChar, 0, 40, "VARCHAR(40)", "VARCHAR"},
        {fftChar, 1, 8, "CHARACTER(8)", "VARCHAR"},
        {fftChar, 0, 100000000, "VARCHAR", "VARCHAR"},
        {fftChar, 0, 0, "VARCHAR", "VARCHAR"},
        {fftBool, 0, 0, "BOOLEAN", "BOOLEAN"},
        {fftDate, 0, 0, "DATE", "DATE"},
        {fftDate, 6, 0, "TIME", "TIME"},
        {fftDate, 4, 0, "TIMESTAMP", "TIMESTAMP"},
        {fftDate, 255, 0, "TIMESTAMP", "TIMESTAMP"},
        {fftSequence, 255, 0, "SEQUENCE", "SEQUENCE"},
        {fftNumber, 2, 0, "NUMBER", "FLOAT"},
        {fftNumber, 24, 0, "FLOAT", "FLOAT"},
        {fftInteger, 0, 0, "INTEGER", "INTEGER"},
        {fftInteger, 32, 0, "TINYINT", "TINYINT"},
        {fftPicture, 0, 0, "PICTURE", "PICTURE"},
        {fftBinary, 0, 0, "BINARY", "BINARY"},
        {fftList, 0, 0, "LIST", "LIST"},
        {fftObject, 0, 0, "OBJECT", "OBJECT"},
    };
    std::string columns;
    rowList expected;
    int n = 0;
    for (const auto& c : cases) {
        std::string name = typeName(c.type, c.subtype, c.length);
        EXPECT_EQ(name, c.name) << c.type << "/" << c.subtype;
        std::string column = "c" + std::to_string(++n);
        columns += (columns.empty() ? "" : ", ") + column + " " + name;
        expected.emplace_back(column, c.catalog);
    }
    // Values a data file column cannot hold are given no name.
    EXPECT_EQ(typeName(fftRowDef, 0, 0), "");
    EXPECT_EQ(typeName(fftItemRef, 0, 0), "");
    ASSERT_EQ(run({{("CREATE TABLE every (" + columns + ")").c_str(), nullptr}}), 0) << columns;
    ASSERT_EQ(SQLgetColumns(*a, str255("every")), 0);
    int error = 0;
    EXPECT_EQ(SQLtestFetchPairs(cursor(), ctx, error), expected);
    // A record without its type or buffer is refused.
    DAMtypeNameRecord empty{nullptr, nullptr};
    EXPECT_NE(SQLsendDamMessage(a->connection, eDAMmsgGetTypeName, &empty), 0);
}

}  // namespace
