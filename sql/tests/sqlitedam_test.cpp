// Statements through the real SQLite module, end to end: tables made, rows written with bound
// and inlined values, and read back into lists exactly as they went in.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "datafile/dmforwards.h"
#include "rows/qlist.h"
#include "sql/cursor.h"
#include "sql/errnums.h"
#include "sql/gate.h"
#include "sql/requests.h"
#include "sql/sessionlist.h"
#include "sql/statement.h"
#include "sql/tests/damfixture.h"
#include "sql/tests/statementpieces.h"
#include "values/fldval.h"

namespace {

class Sqlite : public DamTest {
protected:
    SQLsession* a = nullptr;
    RECREF ctx;
    std::unique_ptr<dataManagerScope> data;
    const FVALREF s1 = FVALREF(105, 64), n1 = FVALREF(105, 1);

    void SetUp() override
    {
#ifndef ZV_SQLITE_DAM
        GTEST_SKIP() << "the SQLite module is not built";
#else
        DamTest::SetUp();
        std::filesystem::copy_file(ZV_SQLITE_DAM, modules / "sqlite.so");
        data = std::make_unique<dataManagerScope>();
        a = loggedOn("A", "sqlite", ":memory:");
#endif
    }
    void TearDown() override
    {
#ifdef ZV_SQLITE_DAM
        DamTest::TearDown();
        data.reset();
#endif
    }
    sqlcursor& cursor() { return SQLcursorOf(*a); }

    // Runs a statement: text pieces, and the variables bound between them.
    int run(SQLtestPieces pieces)
    {
        int e = SQLtestBuild(*a, pieces);
        return e ? e : cursor().execute();
    }
    static void put(const FVALREF& ref, const std::string& text) { SQLtestPut(ref, text); }
    static void put(const FVALREF& ref, double value) { SQLtestPut(ref, value); }
    // The rows of a query in a list of two columns (text, number).
    SQLtestRows rows(const char* query)
    {
        EXPECT_EQ(run({{query, nullptr}}), 0);
        int error = 0;
        SQLtestRows got = SQLtestFetchPairs(cursor(), ctx, error);
        EXPECT_EQ(error, SQLnoMoreRows);
        return got;
    }
};

using rowList = SQLtestRows;

TEST_F(Sqlite, BoundValuesGoInAndComeBackUnchanged)
{
    ASSERT_EQ(run({{"CREATE TABLE people (name TEXT, age INTEGER)", nullptr}}), 0);
    const std::vector<std::string> names = {"O'Neil", "both ' and \" and \\ here", "x'); DROP TABLE people; --",
                                            "[x] @[#1] ?"};
    int age = 30;
    for (const std::string& name : names) {
        put(s1, name);
        put(n1, age++);
        ASSERT_EQ(run({{"INSERT INTO people VALUES (", &s1}, {", ", &n1}, {")", nullptr}}), 0) << name;
    }
    ASSERT_EQ(run({{"INSERT INTO people VALUES (NULL, NULL)", nullptr}}), 0);
    EXPECT_EQ(rows("SELECT name, age FROM people ORDER BY rowid"),
              (rowList{{"O'Neil", "30"}, {"both ' and \" and \\ here", "31"}, {"x'); DROP TABLE people; --", "32"},
                       {"[x] @[#1] ?", "33"}, {"(null)", "(null)"}}));

    // A bound value selects its row.
    put(s1, "O'Neil");
    ASSERT_EQ(run({{"SELECT name, age FROM people WHERE name = ", &s1}}), 0);
    const LSTcolumnDesc columns[] = {{fftChar, 0, 100, 0}, {fftInteger, 0, 0, 0}, {20, 0, 0, 0}};
    std::unique_ptr<qlist> list(qlist::newFromDef(columns));
    ASSERT_EQ(cursor().setDestination(SQLkindIntoList, list.get()), 0);
    ASSERT_EQ(cursor().fetchRow(ctx), 0);
    EXPECT_EQ(cursor().fetchRow(ctx), SQLnoMoreRows);
    EXPECT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->getColValRef(1, 2, false)->getLong(), 30);
}

TEST_F(Sqlite, InlinedLiteralsAreReadBackUnchangedByTheEngine)
{
    // Character values written into the text: the engine must read each literal as the value.
    a->connection->typeMap->setRow(0, fftChar, 0, 1, 0, 1, "'", "'", "", 32767, 32767);
    ASSERT_EQ(run({{"CREATE TABLE t (v TEXT, n INTEGER)", nullptr}}), 0);
    const std::vector<std::string> values = {"O'Neil", "both ' and \" and \\ here", "'); DELETE FROM t; --"};
    for (const std::string& v : values) {
        put(s1, v);
        ASSERT_EQ(run({{"INSERT INTO t VALUES (", &s1}, {", 1)", nullptr}}), 0) << v;
        EXPECT_TRUE(cursor().textWasChanged);
    }
    EXPECT_EQ(rows("SELECT v, n FROM t ORDER BY rowid"),
              (rowList{{"O'Neil", "1"}, {"both ' and \" and \\ here", "1"}, {"'); DELETE FROM t; --", "1"}}));
}

TEST_F(Sqlite, LongValuesTravelInPiecesBothWays)
{
    std::string big;
    for (int i = 0; i < 10000; ++i)
        big += char('a' + i % 26);
    ASSERT_EQ(run({{"CREATE TABLE notes (body TEXT, n INTEGER)", nullptr}}), 0);
    // Every character value as long data: the module pulls the parameter in pieces.
    a->connection->typeMap->setRow(0, fftChar, 0, 1, 0, 0, "'", "'", "", -1, -1);
    put(s1, big);
    ASSERT_EQ(run({{"INSERT INTO notes VALUES (", &s1}, {", 2)", nullptr}}), 0);
    // Read back: longer than the module's text cells, so it is fetched in pieces too.
    a->connection->typeMap->setRow(0, fftChar, 0, 1, 0, 0, "'", "'", "", 32767, 32767);
    rowList got = rows("SELECT body, n FROM notes");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first.size(), big.size());
    EXPECT_EQ(got[0].first, big);
    EXPECT_EQ(got[0].second, "2");
}

// Columns declared as dates or times come back as dates, read from SQLite's text form; a text of
// another form is no date of the column.
TEST_F(Sqlite, DatesComeBackAsTheDatesThatWentIn)
{
    ASSERT_EQ(run({{"CREATE TABLE d (day DATE, stamp DATETIME, n INTEGER)", nullptr}}), 0);
    ASSERT_EQ(run({{"INSERT INTO d VALUES ('2024-01-10', '1899-12-31 23:59:58', 1), ('soon', '2099-02-28T07:05', 2)",
                    nullptr}}),
              0);
    rowList got = rows("SELECT day, n FROM d ORDER BY n");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, "Jan 10 24");
    EXPECT_EQ(got[1].first, "(null)");
    got = rows("SELECT stamp, n FROM d ORDER BY n");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, "Dec 31 99 23:59");
    EXPECT_EQ(got[1].first, "Feb 28 99 07:05");
}

TEST_F(Sqlite, ErrorsOfTheEngineAreTheStatementsAndRowsComeInBlocks)
{
    EXPECT_EQ(run({{"SELECT * FROM missing", nullptr}}), SQLerrRefused);
    EXPECT_EQ(run({{"CREATE TABLE n (v INTEGER, w TEXT)", nullptr}}), 0);
    for (int i = 1; i <= 45; ++i) {
        put(n1, i);
        ASSERT_EQ(run({{"INSERT INTO n VALUES (", &n1}, {", 'r')", nullptr}}), 0);
    }
    EXPECT_EQ(run({{"INSERT INTO n VALUES (1, 2, 3)", nullptr}}), SQLerrRefused);
    // A second statement in the text is refused, not silently left out; a ";" and a comment after
    // the one statement are nothing.
    EXPECT_EQ(run({{"DELETE FROM n WHERE v = 1; DELETE FROM n", nullptr}}), SQLerrRefused);
    EXPECT_EQ(run({{"DELETE FROM n WHERE v > 45; -- nothing more\n ;", nullptr}}), 0);
    rowList got = rows("SELECT w, v FROM n ORDER BY v");
    ASSERT_EQ(got.size(), 45u);  // three blocks of up to 20 rows
    EXPECT_EQ(got[44].second, "45");
}

// The file holds UTF-8, whatever way a text went in, and what another program wrote in UTF-8
// comes back in the program's own set, or not at all when the set lacks one of its characters.
// Internal codes: 0x8E e acute, 0x9F u umlaut, 0x8F e grave, 0xA7 sharp s.
TEST_F(Sqlite, TextsAreUtf8InTheFileAndComeBackInTheProgramsSet)
{
    const std::string file = (dir / "texts.db").string();
    a = loggedOn("F", "sqlite", file.c_str());
    std::string longText;
    for (int i = 0; i < 3000; ++i)
        longText += "\x8E";
    ASSERT_EQ(run({{"CREATE TABLE St\x8E" "dte (name TEXT, n INTEGER)", nullptr}}), 0);
    ASSERT_EQ(run({{"INSERT INTO St\x8E" "dte VALUES ('Z\x9Frich', 1)", nullptr}}), 0);
    put(s1, "Caf\x8E");
    ASSERT_EQ(run({{"INSERT INTO St\x8E" "dte VALUES (", &s1}, {", 2)", nullptr}}), 0);
    // Every character value as long data: the module pulls it in pieces.
    a->connection->typeMap->setRow(0, fftChar, 0, 1, 0, 0, "'", "'", "", -1, -1);
    put(s1, longText);
    ASSERT_EQ(run({{"INSERT INTO St\x8E" "dte VALUES (", &s1}, {", 3)", nullptr}}), 0);
    a->connection->typeMap->setRow(0, fftChar, 0, 1, 0, 0, "'", "'", "", 32767, 32767);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    std::vector<std::string> stored;
    auto collect = [](void* out, int, char** cells, char**) {
        static_cast<std::vector<std::string>*>(out)->push_back(cells[0] ? cells[0] : "NULL");
        return 0;
    };
    ASSERT_EQ(sqlite3_exec(db, "SELECT hex(name) FROM \"St\xC3\xA9" "dte\" WHERE n < 3 ORDER BY n", collect, &stored,
                           nullptr),
              SQLITE_OK);
    EXPECT_EQ(stored, (std::vector<std::string>{"5AC3BC72696368", "436166C3A9"}));
    stored.clear();
    ASSERT_EQ(sqlite3_exec(db, "SELECT length(name) || ' ' || length(CAST(name AS BLOB)) FROM \"St\xC3\xA9" "dte\" "
                               "WHERE n = 3", collect, &stored, nullptr),
              SQLITE_OK);
    EXPECT_EQ(stored, (std::vector<std::string>{"3000 6000"}));
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO \"St\xC3\xA9" "dte\" VALUES ('Gen\xC3\xA8ve', 4), ('\xE4\xB8\xAD" "x', 5)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close_v2(db);

    rowList got = rows("SELECT name, n FROM St\x8E" "dte WHERE n < 5 ORDER BY n");
    EXPECT_EQ(got, (rowList{{"Z\x9Frich", "1"}, {"Caf\x8E", "2"}, {longText, "3"}, {"Gen\x8Fve", "4"}}));
    // A text another program wrote with a character the program's set lacks is refused, with the
    // column and the character named, rather than handed over with a stand-in.
    ASSERT_EQ(run({{"SELECT name, n FROM St\x8E" "dte WHERE n = 5", nullptr}}), 0);
    int fetchError = 0;
    EXPECT_TRUE(SQLtestFetchPairs(cursor(), ctx, fetchError).empty());
    EXPECT_NE(fetchError, 0);
    EXPECT_NE(fetchError, SQLnoMoreRows);
    DAMstatusRecord refused;
    ASSERT_EQ(SQLsendDamMessage(a->connection, eDAMmsgGetError, &refused), 0);
    EXPECT_NE(std::string(refused.errorText).find("column name holds U+4E2D"), std::string::npos) << refused.errorText;
    // Names both ways: the table's name is bound, its columns come back as cells.
    ASSERT_EQ(SQLgetColumns(*a, str255("St\x8E" "dte")), 0);
    int error = 0;
    EXPECT_EQ(SQLtestFetchPairs(cursor(), ctx, error), (rowList{{"name", "TEXT"}, {"n", "INTEGER"}}));
    // The engine's error texts name what the statement named.
    EXPECT_EQ(run({{"SELECT * FROM Stra\xA7" "e", nullptr}}), SQLerrRefused);
    DAMstatusRecord status;
    ASSERT_EQ(SQLsendDamMessage(a->connection, eDAMmsgGetError, &status), 0);
    EXPECT_NE(std::string(status.errorText).find("Stra\xA7" "e"), std::string::npos) << status.errorText;
}

TEST_F(Sqlite, CatalogRequestsAreResultsOfTheirOwn)
{
    ASSERT_EQ(run({{"CREATE TABLE parts (name VARCHAR(40) NOT NULL, price NUMERIC(8,2))", nullptr}}), 0);
    ASSERT_EQ(run({{"CREATE TABLE \"odd'name\" (k INTEGER PRIMARY KEY)", nullptr}}), 0);
    ASSERT_EQ(run({{"CREATE VIEW cheap AS SELECT name FROM parts", nullptr}}), 0);
    ASSERT_EQ(run({{"CREATE INDEX parts_price ON parts (price)", nullptr}}), 0);
    auto fetched = [&] {
        int error = 0;
        SQLtestRows got = SQLtestFetchPairs(cursor(), ctx, error);
        EXPECT_EQ(error, SQLnoMoreRows);
        return got;
    };
    ASSERT_EQ(SQLgetTables(*a), 0);
    EXPECT_EQ(fetched(), (rowList{{"odd'name", "TABLE"}, {"parts", "TABLE"}}));
    ASSERT_EQ(SQLgetViews(*a), 0);
    EXPECT_EQ(fetched(), (rowList{{"cheap", "VIEW"}}));
    // The table name is bound: a quote in it is part of the name.
    ASSERT_EQ(SQLgetColumns(*a, str255("odd'name")), 0);
    EXPECT_EQ(fetched(), (rowList{{"k", "INTEGER"}}));
    ASSERT_EQ(SQLgetColumns(*a, str255("parts")), 0);
    EXPECT_EQ(fetched(), (rowList{{"name", "VARCHAR"}, {"price", "NUMERIC"}}));
    ASSERT_EQ(SQLgetColumns(*a, str255("nosuch")), 0);
    EXPECT_TRUE(fetched().empty());
    // Index name and column; /U asks for unique ones only.
    ASSERT_EQ(SQLgetIndexes(*a, str255("parts/A")), 0);
    EXPECT_EQ(fetched(), (rowList{{"parts_price", "price"}}));
    ASSERT_EQ(SQLgetIndexes(*a, str255("parts/U")), 0);
    EXPECT_TRUE(fetched().empty());
    // A batch size the module keeps; the rows still all arrive.
    EXPECT_EQ(SQLsetBatchSize(*a, str255("3")), 0);
    EXPECT_EQ(SQLsetBatchSize(*a, str255("-3")), SQLerrBatchNegative);
    ASSERT_EQ(run({{"INSERT INTO parts VALUES ('a', 1), ('b', 2), ('c', 3), ('d', 4)", nullptr}}), 0);
    EXPECT_EQ(rows("SELECT name, price FROM parts ORDER BY name").size(), 4u);
}

}  // namespace

namespace {

// The column types of a table definition: each host type gets the text SQLite declares it by, a
// character column its length unless it has none; a list has no column type.
// Going back to automatic transactions commits the transaction the manual mode began: from then
// on every statement is its own, so a later roll back takes nothing back and nothing waits
// uncommitted for the log off.
TEST_F(Sqlite, AutomaticModeCommitsWhatTheManualModeBegan)
{
    ASSERT_EQ(run({{"CREATE TABLE t (n INTEGER)", nullptr}}), 0);
    ASSERT_EQ(SQLsetTransactionMode(a->connection, SQLkindManual), 0);
    ASSERT_EQ(run({{"INSERT INTO t VALUES (1)", nullptr}}), 0);
    ASSERT_EQ(SQLrollback(a->connection), 0);
    EXPECT_EQ(rows("SELECT 'rows', COUNT(*) FROM t"), (rowList{{"rows", "0"}}));
    ASSERT_EQ(run({{"INSERT INTO t VALUES (2)", nullptr}}), 0);
    ASSERT_EQ(SQLsetTransactionMode(a->connection, SQLkindAutomatic), 0);
    ASSERT_EQ(run({{"INSERT INTO t VALUES (3)", nullptr}}), 0);
    ASSERT_EQ(SQLrollback(a->connection), 0);
    EXPECT_EQ(rows("SELECT 'sum', SUM(n) FROM t"), (rowList{{"sum", "5"}}));
    // Setting the mode it already has begins or ends nothing.
    ASSERT_EQ(SQLsetTransactionMode(a->connection, SQLkindAutomatic), 0);
    ASSERT_EQ(SQLsetTransactionMode(a->connection, SQLkindManual), 0);
    ASSERT_EQ(SQLsetTransactionMode(a->connection, SQLkindManual), 0);
    ASSERT_EQ(run({{"INSERT INTO t VALUES (4)", nullptr}}), 0);
    ASSERT_EQ(SQLrollback(a->connection), 0);
    EXPECT_EQ(rows("SELECT 'sum', SUM(n) FROM t"), (rowList{{"sum", "5"}}));
}

TEST_F(Sqlite, TypeNamesForTableDefinitions)
{
    struct {
        int16_t type;
        int32_t length;
        const char* text;
    } cases[] = {{21, 40, "VARCHAR(40)"}, {21, 100000000, "TEXT"}, {22, 0, "BOOLEAN"}, {23, 0, "DATETIME"},
                 {24, 0, "INTEGER"},      {25, 0, "NUMERIC"},       {26, 0, "INTEGER"}, {28, 0, "BLOB"},
                 {29, 0, ""}};
    for (const auto& c : cases) {
        DAMtypeRecord type{c.type, 0, c.length};
        char buffer[256] = {};
        DAMtypeNameRecord ask{&type, buffer};
        EXPECT_EQ(SQLsendDamMessage(a->connection, eDAMmsgGetTypeName, &ask), 0) << c.type;
        EXPECT_STREQ(buffer, c.text) << c.type;
    }
}

}  // namespace
