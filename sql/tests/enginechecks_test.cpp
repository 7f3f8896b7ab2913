// The built-in engine's errors and edge cases: names and aliases, the shape of a translated
// condition, computed columns, results and their descriptions, aggregates over nothing, changes
// that fail (and leave the table as it was), definitions, and stored values that hold quotes and
// calculation text.
#include "sql/engineimpl.h"
#include "sql/tests/enginefixture.h"

namespace {

class EngineChecks : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        exec("CREATE TABLE t1 (a INTEGER, b INTEGER, name CHAR(40))");
        exec("CREATE TABLE t2 (a INTEGER, c CHAR(10))");
        exec("INSERT INTO t1 VALUES (1, 2, 'one')");
        exec("INSERT INTO t1 VALUES (5, 3, 'five')");
        exec("INSERT INTO t1 VALUES (7, NULL, 'seven')");
        exec("INSERT INTO t2 VALUES (1, 'x')");
        exec("INSERT INTO t2 VALUES (7, 'y')");
    }
    int error(const std::string& sql, DAMrowSet* parameters = nullptr)
    {
        engineRun r = run(sql, parameters);
        if (r.cursor)
            DAMcallback(eDAMcbFreeCursor, r.cursor);
        return r.error;
    }
};

TEST_F(EngineChecks, TablesAliasesAndTheirErrors)
{
    // An alias stands for its table; the table itself may then not qualify a column.
    EXPECT_EQ(rows("SELECT x.name, c FROM t1 x, t2 WHERE x.a = t2.a ORDER BY x.name"),
              (std::vector<std::string>{"one|x", "seven|y"}));
    EXPECT_EQ(error("SELECT t1.name FROM t1 x, t2"), 8801);
    EXPECT_EQ(error("SELECT x.name FROM t1 x WHERE t1.a = 1"), 8815);
    // A table whose alias is its own name has no alias: both forms work.
    EXPECT_EQ(rows("SELECT t1.a FROM t1 t1 WHERE a = 5"), (std::vector<std::string>{"5"}));
    struct {
        const char* sql;
        int error;
    } cases[] = {
        {"SELECT a FROM t1, nosuch", 8802},
        {"SELECT nosuch FROM t1", 8801},
        {"SELECT c FROM t1", 8803},
        {"SELECT a FROM t1 ORDER BY a, a, a, a, a, a, a, a, a, a", 8808},
        {"SELECT a FROM t1 ORDER BY nosuch", 8809},
        {"SELECT a FROM t1 WHERE nosuch = 1", 8815},
        {"SELECT a FROM t1 WHERE nosuch IS NULL", 8811},
        {"SELECT a FROM t1 WHERE c LIKE 'x'", 8821},
        {"SELECT a + nosuch FROM t1", 8816},
        // A column of a table outside FROM is refused wherever a calculation would read it: the
        // cursor has no record of that table to give.
        {"SELECT a + c FROM t1", 8825},
        {"SELECT upper(c) FROM t1", 8825},
        {"SELECT a FROM t1 WHERE a + t2.a > 1", 8815},  // the left side: the comparison's error
        {"SELECT a FROM t1 WHERE a = c", 8825},
        {"SELECT a FROM t1 WHERE c = 'x'", 8815},
        {"UPDATE t1 SET b = c", 8825},
        {"SELECT t2.* FROM t1 x, t2 y", 8801},
        {"SELECT name, COUNT(*) FROM t1", 8846},
        {"SELECT SUM(MAX(a)) FROM t1", 8845},
        {"SELECT t1.a FROM t1, t2 WHERE t1.a *= t2.a + 1", 8848},
        {"SELECT eval('1+1') FROM t1", 8850},
        {"SELECT sys(5) FROM t1", 8850},
        // A table that stands twice needs a name of its own for each standing, and a column of it
        // the name of the standing it means.
        {"SELECT x.a FROM t1 x, t1 x", 8854},
        {"SELECT a FROM t1, t1", 8854},
        {"SELECT x.a FROM t1 x, t2, t1 T2", 8854},
        {"SELECT a FROM t1, t2, t1 z", 8801},
        {"SELECT t1.a FROM t1 x, t1 y", 8801},
        {"SELECT x.a FROM t1 x, t1 y WHERE w.a = 1", 8815},
        {"SELECT x.a FROM t1 x, t1 y ORDER BY a", 8809},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error(c.sql), c.error) << c.sql;
        EXPECT_EQ(SQLENGcursorCount(), 0) << c.sql;
    }
    // Nine ORDER BY columns are accepted.
    EXPECT_EQ(rows("SELECT a FROM t1 ORDER BY a, a, a, a, a, a, a, a, a").size(), 3u);
    // An outer join keeps the rows without a partner.
    EXPECT_EQ(sorted(rows("SELECT t1.a, c FROM t1, t2 WHERE t1.a *= t2.a")),
              (std::vector<std::string>{"1|x", "5|NULL", "7|y"}));
    // A DISTINCT aggregate counts each value once within its group: equal values of other groups,
    // and values that come again in the group, count apart.
    exec("INSERT INTO t1 VALUES (5, 3, 'one')");
    exec("INSERT INTO t1 VALUES (1, 4, 'one')");
    exec("INSERT INTO t1 VALUES (5, NULL, 'five')");
    same("SELECT name, COUNT(DISTINCT a), COUNT(*), SUM(b) FROM t1 GROUP BY name ORDER BY name");
    same("SELECT name, SUM(DISTINCT b) FROM t1 WHERE a < 7 GROUP BY name HAVING COUNT(*) > 1 ORDER BY 2 DESC");
    same("SELECT b, COUNT(DISTINCT name) FROM t1 GROUP BY b ORDER BY b");
    // Two or more DISTINCT aggregates, over different columns or the same one, grouped or not.
    exec("INSERT INTO t1 VALUES (7, 3, 'one')");
    same("SELECT COUNT(DISTINCT a), COUNT(DISTINCT b), SUM(DISTINCT b), COUNT(*) FROM t1");
    same("SELECT name, COUNT(DISTINCT a), SUM(DISTINCT b), AVG(DISTINCT a), COUNT(DISTINCT name) FROM t1 "
         "GROUP BY name ORDER BY name");
    same("SELECT a, COUNT(DISTINCT b), COUNT(DISTINCT name), MIN(name) FROM t1 GROUP BY a HAVING COUNT(DISTINCT b) > 0 "
         "ORDER BY a");
}

// NULL inside arithmetic makes the whole value NULL: in a result, an aggregate's argument, a
// condition and a change.
TEST_F(EngineChecks, NullInsideArithmeticIsNull)
{
    same("SELECT a, a + NULL, NULL * b, -(NULL), b - NULL / 2 FROM t1 ORDER BY a");
    same("SELECT COUNT(a * NULL), SUM(b + NULL), MAX(NULL - a), COUNT(*) FROM t1");
    same("SELECT name, SUM(b) + NULL FROM t1 GROUP BY name ORDER BY name");
    same("SELECT a FROM t1 WHERE a + NULL IS NULL AND b * NULL IS NULL ORDER BY a");
    exec("UPDATE t1 SET b = b + NULL WHERE a = 5");
    same("SELECT a, b FROM t1 ORDER BY a");
}

TEST_F(EngineChecks, ANegatedConditionKeepsItsParentheses)
{
    SQLENGrecordSearch(true);
    // a = 7 has no b: the BETWEEN is unknown there, and so is its negation (as in sqlite3).
    same("SELECT a FROM t1 WHERE NOT (a = 1 OR b BETWEEN 2 AND 3)");
    int n = 0;
    const int* codes = SQLENGrecordedSearch(n);
    std::vector<int> got(codes, codes + n);
    SQLENGrecordSearch(false);
    // The OR's two sides each in parentheses of their own, the BETWEEN as two inclusive bounds.
    std::vector<int> want{47, 44, 43, 43, 43, 11, 45, 40, 43, 13, 45, 45, 41, 20, 45, 45, 48};
    EXPECT_EQ(got, want);
    // One value in IN: one comparison in parentheses, no OR.
    SQLENGrecordSearch(true);
    rows("SELECT a FROM t1 WHERE a IN (5)");
    codes = SQLENGrecordedSearch(n);
    EXPECT_EQ(std::vector<int>(codes, codes + n), (std::vector<int>{47, 43, 43, 20, 45, 45, 48}));
    SQLENGrecordSearch(false);
}

TEST_F(EngineChecks, AnExpressionComparedBecomesAComputedColumn)
{
    SQLPresult parsed;
    ASSERT_TRUE(SQLPparse("SELECT a FROM t1 WHERE a + 1 > 5", parsed));
    DAMcbExecute record{parsed.tree.data(), 0, nullptr, nullptr};
    ASSERT_EQ(DAMcallback(eDAMcbExecute, &record), 0);
    auto* c = static_cast<SQLENGcursor*>(record.cursor);
    ASSERT_NE(c->computedDef, nullptr);
    str255 name;
    RECDEFgetColumnName(*c->computedDef, 1, name);
    EXPECT_EQ(textOf(name), "ZarvoSQLCalc__1");
    // Its type comes from the first leaf that knows one (the integer column a), a number of no
    // decimals for the sum, which may pass the integer's 32 bits.
    fftdesc type;
    RECDEFgetColumnType(c->computedDef, 1, type);
    EXPECT_EQ(type.type, fftNumber);
    EXPECT_EQ(type.subtype, 0);
    EXPECT_EQ(fetchAll(record.cursor), (std::vector<std::string>{"5", "7"}));
}

TEST_F(EngineChecks, ResultColumnsTheirDescriptionsAndTheEnd)
{
    engineRun r = run("SELECT * FROM t1, t2");
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(columnNames(r.cursor), (std::vector<std::string>{"a", "b", "name", "a", "c"}));
    DAMcallback(eDAMcbFreeCursor, r.cursor);
    r = run("SELECT y.* FROM t1 x, t2 y");
    EXPECT_EQ(columnNames(r.cursor), (std::vector<std::string>{"a", "c"}));
    DAMcallback(eDAMcbFreeCursor, r.cursor);

    r = run("SELECT COUNT(*), a + 1, 'lit' FROM t1 GROUP BY a");
    ASSERT_EQ(r.error, 0);
    uint32_t length = 0;
    EXPECT_EQ(describe(r.cursor, 1, &length), std::make_pair(std::string("COUNT(*)"), 8760 + 16));
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(describe(r.cursor, 2).first, "a+1");
    EXPECT_EQ(describe(r.cursor, 3).first, "'lit'");
    DAMcallback(eDAMcbFreeCursor, r.cursor);

    // Past the last row: 22 and the end flag; direction 0 starts again.
    r = run("SELECT a FROM t2 ORDER BY a");
    DAMcbFetch fetch{r.cursor, 0, nullptr};
    EXPECT_EQ(SQLENGfetch(fetch, 0), 0);
    EXPECT_EQ(SQLENGfetch(fetch, 2), 0);
    EXPECT_EQ(SQLENGfetch(fetch, 2), 22);
    EXPECT_EQ(fetch.end, 1);
    EXPECT_EQ(SQLENGfetch(fetch, 0), 0);
    EXPECT_EQ(fetch.end, 0);
    DAMcallback(eDAMcbFreeCursor, r.cursor);
    // The cursor just fetched from is refused once freed, and freeing it again does nothing.
    EXPECT_EQ(DAMcallback(eDAMcbFetchNext, &fetch), -1);
    EXPECT_EQ(DAMcallback(eDAMcbFreeCursor, r.cursor), 0);
    // A cursor the engine did not hand out is refused.
    int fake = 0;
    DAMcbFetch wrong{&fake, 0, nullptr};
    EXPECT_EQ(DAMcallback(eDAMcbFetchNext, &wrong), -1);
}

TEST_F(EngineChecks, AggregatesOverNothingAndOverNulls)
{
    exec("CREATE TABLE prices (price NUMBER, kind CHAR(5))");
    same("SELECT COUNT(*) FROM prices");
    same("SELECT MAX(price) FROM prices");
    same("SELECT COUNT(price), SUM(price) FROM prices");
    // A grouped query over no rows gives no line, as sqlite3 does.
    same("SELECT kind, COUNT(*) FROM prices GROUP BY kind");
    exec("INSERT INTO prices VALUES (1, 'a')");
    exec("INSERT INTO prices VALUES (2, 'a')");
    exec("INSERT INTO prices VALUES (NULL, 'b')");
    EXPECT_EQ(rows("SELECT AVG(price) FROM prices"), (std::vector<std::string>{"1.5"}));
    same("SELECT kind, COUNT(price), AVG(price) FROM prices GROUP BY kind ORDER BY kind");
}

TEST_F(EngineChecks, BindSlotsTakeTheirValuesByPlace)
{
    engineBinds binds;
    binds.number(5).text("five");
    EXPECT_EQ(rows("SELECT a FROM t1 WHERE a = ? AND name = ?", binds.rowSet()), (std::vector<std::string>{"5"}));
    engineBinds between;
    between.number(2).number(6);
    EXPECT_EQ(rows("SELECT a FROM t1 WHERE a BETWEEN ? AND ? ORDER BY a", between.rowSet()),
              (std::vector<std::string>{"5"}));
    // A slot beyond the row set is NULL.
    engineBinds one;
    one.number(9);
    EXPECT_EQ(run("INSERT INTO t2 VALUES (?, ?)", one.rowSet()).error, 0);
    EXPECT_EQ(rows("SELECT a, c FROM t2 WHERE a = 9"), (std::vector<std::string>{"9|NULL"}));
}

TEST_F(EngineChecks, ChangesAndTheirErrors)
{
    struct {
        const char* sql;
        int error;
    } cases[] = {
        {"INSERT INTO t1 VALUES (1, 2)", 8804},
        {"INSERT INTO t1 (a, nosuch) VALUES (1, 2)", 8817},
        {"INSERT INTO t1 (t2.c) VALUES (1)", 8810},
        {"INSERT INTO nosuch VALUES (1)", 8802},
        {"INSERT INTO t2 SELECT a, b, name FROM t1", 8804},
        {"UPDATE t1 SET nosuch = 1", 8818},
        {"UPDATE t1 SET t2.c = 1", 8826},
        {"UPDATE nosuch SET a = 1", 8802},
        {"DELETE FROM nosuch", 8802},
    };
    for (const auto& c : cases)
        EXPECT_EQ(error(c.sql), c.error) << c.sql;
    EXPECT_EQ(rows("SELECT COUNT(*) FROM t1"), (std::vector<std::string>{"3"}));
}

// An INSERT without column names fills the fields the table has now: after the table is made again
// with other columns (its definition perhaps where the old one was), and after a column is named.
TEST_F(EngineChecks, AnInsertOfEveryFieldFollowsTheTablesColumns)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(exec("INSERT INTO t2 VALUES (" + std::to_string(10 + i) + ", 'z')"), 1);
    EXPECT_EQ(error("INSERT INTO t2 VALUES (1, 'x', 2)"), 8804);
    exec("DROP TABLE t2");
    exec("CREATE TABLE t2 (a INTEGER, c CHAR(10), d INTEGER NOT NULL)");
    EXPECT_EQ(error("INSERT INTO t2 VALUES (1, 'x')"), 8804);
    EXPECT_EQ(exec("INSERT INTO t2 VALUES (1, 'x', 2)"), 1);
    EXPECT_EQ(error("INSERT INTO t2 (a, c) VALUES (3, 'w')"), 8852) << "d takes no NULL";
    exec("DROP TABLE t2");
    exec("CREATE TABLE t2 (a INTEGER)");
    EXPECT_EQ(error("INSERT INTO t2 VALUES (1, 'x')"), 8804);
    EXPECT_EQ(exec("INSERT INTO t2 VALUES (4)"), 1);
    same("SELECT a FROM t2 ORDER BY a");
}

// An INSERT parsed once and run again and again, as a module runs a prepared statement: each run
// takes the table as it stands then (dropped, made again with its columns in another order or with
// one more that takes no NULL), and a run that failed leaves nothing behind for the next.
TEST_F(EngineChecks, APreparedInsertFollowsItsTableBetweenRuns)
{
    SQLPresult every, named;
    ASSERT_TRUE(SQLPparse("INSERT INTO t2 VALUES (?, ?)", every));
    ASSERT_TRUE(SQLPparse("INSERT INTO t2 (c, a) VALUES (?, ?)", named));
    auto again = [&](SQLPresult& statement, auto&& fill) {
        engineBinds binds;
        fill(binds);
        DAMcbExecute record{statement.tree.data(), 0, nullptr, binds.rowSet()};
        return DAMcallback(eDAMcbExecute, &record) == 0 ? 0 : lastError();
    };
    auto numberText = [](double a, const char* c) { return [=](engineBinds& b) { b.number(a).text(c); }; };
    auto textNumber = [](const char* c, double a) { return [=](engineBinds& b) { b.text(c).number(a); }; };
    const char* newRows = "SELECT a, c FROM t2 WHERE a >= 20 ORDER BY a";

    EXPECT_EQ(again(every, numberText(20, "p")), 0);
    EXPECT_EQ(again(named, textNumber("q", 21)), 0);
    EXPECT_EQ(rows(newRows), (std::vector<std::string>{"20|p", "21|q"}));


    exec("DROP TABLE t2", false);
    EXPECT_EQ(again(every, numberText(22, "x")), 8802);
    EXPECT_EQ(again(named, textNumber("x", 23)), 8802);

    exec("CREATE TABLE t2 (c CHAR(10), a INTEGER)", false);
    EXPECT_EQ(again(every, textNumber("r", 30)), 0);
    EXPECT_EQ(again(named, textNumber("s", 31)), 0);
    EXPECT_EQ(rows(newRows), (std::vector<std::string>{"30|r", "31|s"}));

    exec("DROP TABLE t2", false);
    exec("CREATE TABLE t2 (a INTEGER, c CHAR(10), d INTEGER NOT NULL)", false);
    EXPECT_EQ(again(every, numberText(40, "t")), 8804);
    EXPECT_EQ(again(named, textNumber("u", 41)), 8852) << "d takes no NULL";
    EXPECT_EQ(rows("SELECT COUNT(*) FROM t2"), (std::vector<std::string>{"0"}));

    exec("DROP TABLE t2", false);
    exec("CREATE TABLE t2 (a INTEGER, c CHAR(10))", false);
    EXPECT_EQ(again(every, numberText(50, "v")), 0);
    EXPECT_EQ(again(named, textNumber("w", 51)), 0);
    EXPECT_EQ(rows(newRows), (std::vector<std::string>{"50|v", "51|w"}));
}

// Slots without their place take the bound values from the last one down, afresh in every run of
// the statement.
TEST_F(EngineChecks, UnplacedSlotsCountFromTheLastValueInEveryRun)
{
    SQLtreeWriter w(SQLstmtInsert);
    uint32_t insert = w.record(SQLtreeInsert::size);
    w.u32(0, SQLmsgInsert, insert);
    w.u32(insert, SQLtreeInsert::table, w.text("t2"));
    uint32_t values = 0;
    for (int i = 0; i < 2; ++i) {
        uint32_t slot = w.record(SQLtreeValue::size);
        w.s16(slot, SQLtreeValue::kind, int16_t(SQLvalBind));
        w.push(values, slot);
    }
    w.u32(insert, SQLtreeInsert::values, values);
    std::vector<uint8_t> tree = w.finish();
    for (int run = 0; run < 3; ++run) {
        engineBinds binds;
        binds.number(1).text("second").number(30 + run);
        DAMcbExecute record{tree.data(), 0, nullptr, binds.rowSet()};
        ASSERT_EQ(DAMcallback(eDAMcbExecute, &record), 0) << lastError();
    }
    EXPECT_EQ(rows("SELECT a, c FROM t2 WHERE a >= 30 ORDER BY a"),
              (std::vector<std::string>{"30|second", "31|second", "32|second"}));
}

// A statement is one transaction: an UPDATE that fails at a later row leaves every row as it was,
// and an INSERT that names too few columns for a field that takes no NULL inserts nothing.
TEST_F(EngineChecks, AFailedStatementLeavesTheTableAsItWas)
{
    exec("CREATE TABLE strict (id INTEGER NOT NULL, v INTEGER)", false);
    for (int i = 1; i <= 600; ++i)
        exec("INSERT INTO strict VALUES (" + std::to_string(i) + ", " + (i == 500 ? "NULL" : std::to_string(i)) + ")",
             false);
    EXPECT_EQ(error("UPDATE strict SET id = v"), 8852);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM strict WHERE id = v"), (std::vector<std::string>{"599"}));
    EXPECT_EQ(rows("SELECT SUM(id) FROM strict"), (std::vector<std::string>{"180300"}));
    EXPECT_EQ(error("INSERT INTO strict (v) VALUES (1)"), 8852);
    EXPECT_EQ(error("DELETE FROM strict WHERE nosuch = 1"), 8815);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM strict"), (std::vector<std::string>{"600"}));
}

// An integer field holds 32 bits and a TINYINT field 0 to 255: a value beyond them is refused,
// never cut to the nearest end. BIGINT keeps whole numbers beyond 32 bits.
TEST_F(EngineChecks, WholeNumbersBeyondTheirFieldAreRefusedNotCut)
{
    exec("CREATE TABLE wide (k INTEGER, big BIGINT, small TINYINT)", false);
    EXPECT_EQ(error("INSERT INTO wide VALUES (1, 3000000000, 200)"), 0);
    EXPECT_EQ(error("INSERT INTO wide VALUES (2147483647, -9000000000, 255)"), 0);
    EXPECT_EQ(error("INSERT INTO wide VALUES (-2147483648, 0, 0)"), 0);
    const std::vector<std::string> kept{"-2147483648|0|0", "1|3000000000|200", "2147483647|-9000000000|255"};
    EXPECT_EQ(rows("SELECT k, big, small FROM wide ORDER BY k"), kept);
    const char* refused[] = {
        "INSERT INTO wide VALUES (2147483648, 1, 1)",
        "INSERT INTO wide VALUES (-2147483649, 1, 1)",
        "INSERT INTO wide VALUES (2, 1, 256)",
        "INSERT INTO wide VALUES (2, 1, -1)",
        "INSERT INTO wide VALUES (2147483647.5, 1, 1)",
        "INSERT INTO wide VALUES (2, 1, 255.5)",
        "INSERT INTO wide (k, small) VALUES (2, 300)",
        "INSERT INTO wide (k, big, small) SELECT big, big, small FROM wide WHERE k = 1",
        "UPDATE wide SET k = big WHERE k = 1",
        "UPDATE wide SET small = small + 100",
        "UPDATE wide SET k = k + 1",
    };
    for (const char* sql : refused)
        EXPECT_EQ(error(sql), SQLENGerrOutOfRange) << sql;
    EXPECT_EQ(rows("SELECT k, big, small FROM wide ORDER BY k"), kept);
    // Within the bounds the same statements work; a fraction is rounded into its field.
    EXPECT_EQ(error("INSERT INTO wide VALUES (2147483646.6, 7, 254.6)"), 0);
    EXPECT_EQ(rows("SELECT k, small FROM wide WHERE big = 7"), (std::vector<std::string>{"2147483647|255"}));
    EXPECT_EQ(error("DELETE FROM wide WHERE big = 7"), 0);
    EXPECT_EQ(error("UPDATE wide SET small = small + 55 WHERE small = 200"), 0);
    EXPECT_EQ(error("INSERT INTO wide (k, big, small) SELECT small, big, small FROM wide WHERE k = 1"), 0);
    EXPECT_EQ(rows("SELECT k, big, small FROM wide WHERE small = 255 ORDER BY k"),
              (std::vector<std::string>{"1|3000000000|255", "255|3000000000|255", "2147483647|-9000000000|255"}));
}

TEST_F(EngineChecks, AChangeOfMoreRowsThanOneStatementMayIsRefusedWhole)
{
    // With the limit at 2, statements over the three rows of t1 are refused before any row
    // changes; two rows are still changed.
    struct limit {
        limit() { SQLENGsetChangeRowLimit(2); }
        ~limit() { SQLENGsetChangeRowLimit(0); }
    } lowered;
    EXPECT_EQ(error("UPDATE t1 SET b = 0"), 8856);
    EXPECT_EQ(error("DELETE FROM t1"), 8856);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM t1 WHERE b = 0"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM t1"), (std::vector<std::string>{"3"}));
    EXPECT_EQ(error("UPDATE t1 SET b = 0 WHERE a > 1"), 0);
    EXPECT_EQ(error("DELETE FROM t1 WHERE a > 1"), 0);
    // A SELECT keeps its rows, whatever the limit of changes.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM t1"), (std::vector<std::string>{"1"}));
}

TEST_F(EngineChecks, TheLimitOfChangesGoesBackToItsDefault)
{
    SQLENGsetChangeRowLimit(5);
    SQLENGsetChangeRowLimit(0);
    EXPECT_EQ(SQLENGchangeRowLimit(), SQLENGmaxRows);
}

TEST_F(EngineChecks, APositionedUpdateChangesTheCursorsRow)
{
    engineRun select = run("SELECT a, name FROM t1 ORDER BY a FOR UPDATE");
    ASSERT_EQ(select.error, 0);
    DAMcbFetch fetch{select.cursor, 0, nullptr};
    // Each failure ends the row's update: the row is fetched again before the next try.
    auto second = [&] {
        ASSERT_EQ(SQLENGfetch(fetch, 0), 0);
        ASSERT_EQ(SQLENGfetch(fetch, 2), 0);  // the row of a = 5
    };
    second();
    EXPECT_EQ(run("UPDATE t1 SET name = 'other' WHERE CURRENT OF another", nullptr, select.cursor).error, 8842);
    EXPECT_EQ(run("UPDATE t1 SET name = 'other' WHERE CURRENT OF engine", nullptr, select.cursor).error, 8805);
    second();
    EXPECT_EQ(run("UPDATE t2 SET c = 'z' WHERE CURRENT OF engine", nullptr, select.cursor).error, 8841);
    second();
    EXPECT_EQ(run("UPDATE t1 SET nosuch = 1 WHERE CURRENT OF engine", nullptr, select.cursor).error, 8840);
    second();
    engineRun u = run("UPDATE t1 SET name = 'FIVE', b = b + 10 WHERE CURRENT OF engine", nullptr, select.cursor);
    EXPECT_EQ(u.error, 0);
    EXPECT_EQ(u.rows, 1);
    DAMcallback(eDAMcbFreeCursor, select.cursor);
    EXPECT_EQ(rows("SELECT a, b, name FROM t1 ORDER BY a"), (std::vector<std::string>{"1|2|one", "5|13|FIVE", "7|NULL|seven"}));
    EXPECT_EQ(run("UPDATE t1 SET name = 'x' WHERE CURRENT OF engine").error, 8805);
}

TEST_F(EngineChecks, TablesAndIndexesAreDefined)
{
    exec("CREATE TABLE odd (\"1st col\" INTEGER, \"  \" CHAR(5), ok NUMBER NOT NULL)", false);
    engineRun r = run("SELECT * FROM odd");
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(columnNames(r.cursor), (std::vector<std::string>{"Xst_col", "XXX2", "ok"}));
    DAMcallback(eDAMcbFreeCursor, r.cursor);
    EXPECT_EQ(error("CREATE TABLE odd (a INTEGER)"), 8836);
    // Two columns of one name (as they are made) are refused, in a new table and an added column.
    EXPECT_EQ(error("CREATE TABLE twice (a INTEGER, A CHAR(5))"), 8747);
    EXPECT_EQ(error("CREATE TABLE twice (\"a-b\" INTEGER, a_b CHAR(5))"), 8747);
    EXPECT_EQ(error("SELECT * FROM twice"), 8802);
    EXPECT_EQ(error("ALTER TABLE t2 ADD COLUMN C INTEGER"), 8747);
    EXPECT_EQ(error("CREATE INDEX i1 ON t1 (a, b, name, a, b, name, a, b, name, a)"), 8832);
    EXPECT_EQ(error("CREATE INDEX i1 ON t1 (nosuch)"), 8829);
    EXPECT_EQ(error("CREATE INDEX i1 ON t1 (c)"), 8830);
    EXPECT_EQ(error("CREATE INDEX i1 ON nosuch (a)"), 8828);
    exec("CREATE INDEX i1 ON t1 (a, b)", false);
    EXPECT_EQ(error("CREATE INDEX i2 ON t1 (a, b)"), 8831);
    EXPECT_EQ(error("CREATE INDEX i1 ON t2 (a)"), 8833);
    exec("CREATE UNIQUE INDEX i2 ON t1 (name)", false);
    // The index is used and the rows stay the same.
    EXPECT_EQ(rows("SELECT a FROM t1 WHERE a = 5"), (std::vector<std::string>{"5"}));
    EXPECT_EQ(error("DROP INDEX nosuch"), 8834);
    exec("DROP INDEX i1", false);
    EXPECT_EQ(error("DROP INDEX i1"), 8834);
    exec("ALTER TABLE t2 ADD COLUMN d INTEGER", false);
    // Records written before the column was added read it as an empty number, as a buffer made
    // after the column was added reads it.
    EXPECT_EQ(rows("SELECT a, d FROM t2 ORDER BY a"), (std::vector<std::string>{"1|0", "7|0"}));
    exec("DROP TABLE odd", false);
    EXPECT_EQ(error("SELECT * FROM odd"), 8802);
    EXPECT_EQ(error("DROP TABLE odd"), 8838);
    EXPECT_EQ(error("CALL odbc.getaccess('t1.nosuch')"), 8801);
    EXPECT_EQ(error("CALL odbc.getaccess('nosuch')"), 8802);
    EXPECT_EQ(error("CALL odbc.getaccess('t1.a')"), 0);
    EXPECT_EQ(error("CALL odbc.setaccess(3, 't1')"), 8851);
    EXPECT_EQ(error("CALL other.thing(1)"), 8921);
}

// A text goes into a number column only when it reads as a number: anything else would be
// stored as 0 without a word, so the statement is refused and changes nothing.
TEST_F(EngineChecks, TextThatIsNoNumberIsRefusedByANumberColumn)
{
    exec("CREATE TABLE n (k INTEGER, x NUMBER, t CHAR(10))", false);
    const struct {
        const char* sql;
        int error;
    } cases[] = {
        {"INSERT INTO n VALUES (' 42 ', '3.5', 'a')", 0},
        {"INSERT INTO n VALUES ('-7', '1e2', 'b')", 0},
        {"INSERT INTO n VALUES ('', '', 'c')", 0},
        {"INSERT INTO n VALUES ('x', 1, 'd')", SQLENGerrNotANumber},
        {"INSERT INTO n VALUES (1, '12abc', 'd')", SQLENGerrNotANumber},
        {"INSERT INTO n VALUES (1, '0x10', 'd')", SQLENGerrNotANumber},
        {"INSERT INTO n (k, x) SELECT t, x FROM n WHERE t = 'a'", SQLENGerrNotANumber},
        {"UPDATE n SET x = 'nan' WHERE t = 'a'", SQLENGerrNotANumber},
        {"UPDATE n SET k = t", SQLENGerrNotANumber},
    };
    for (const auto& c : cases)
        EXPECT_EQ(error(c.sql), c.error) << c.sql;
    EXPECT_EQ(rows("SELECT k, x, t FROM n ORDER BY t"), (std::vector<std::string>{"42|3.5|a", "-7|100|b", "0|0|c"}));
}

// A date stored empty holds no date and no time, as a record's date never set does: IS NULL
// finds it as it finds a NULL one, and IS NOT NULL passes it over.
TEST_F(EngineChecks, AnEmptyDateIsNull)
{
    exec("CREATE TABLE visits (a INTEGER, note CHAR(10), day DATE)");
    exec("INSERT INTO visits (a, note, day) VALUES (1, 'x', '2026-01-05')");
    exec("INSERT INTO visits (a) VALUES (2)");
    exec("INSERT INTO visits (a, note, day) VALUES (3, 'y', '')");
    EXPECT_EQ(rows("SELECT a FROM visits WHERE day IS NULL ORDER BY a"), (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(rows("SELECT a FROM visits WHERE day IS NOT NULL ORDER BY a"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(rows("SELECT a FROM visits WHERE note IS NULL ORDER BY a"), (std::vector<std::string>{"2"}));
}

TEST_F(EngineChecks, ColumnNamesAreMadeIdentifiers)
{
    struct {
        const char* given;
        const char* made;
    } cases[] = {{"1st col", "Xst_col"}, {"", "XXX4"}, {"  name  ", "name"}, {"a-b", "a_b"}, {"_x", "_x"}, {"%x", "Xx"}};
    for (const auto& c : cases)
        EXPECT_EQ(SQLENGcolumnName(c.given, 4), c.made) << c.given;
    EXPECT_EQ(SQLENGcolumnName(std::string(300, 'a'), 1).size(), 255u);
}

// Stored values that hold both quote kinds and calculation text are grouped, aggregated and
// computed as values: nothing of them runs.
TEST_F(EngineChecks, StoredValuesStayValues)
{
    exec("CREATE TABLE notes (body CHAR(200), n INTEGER)");
    const std::string nasty = "it's \"x\" ' + sys(1) + ' [sys(2)] ] ) ( ";
    std::string quoted;
    for (char ch : nasty)
        quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
    exec("INSERT INTO notes VALUES ('" + quoted + "', 1)");
    exec("INSERT INTO notes VALUES ('" + quoted + "', 2)");
    exec("INSERT INTO notes VALUES ('plain', 3)");
    same("SELECT body, COUNT(*), SUM(n) FROM notes GROUP BY body ORDER BY body");
    same("SELECT MAX(body), MIN(body) FROM notes");
    same("SELECT upper(body), SUM(n) + 1 FROM notes GROUP BY body ORDER BY body");
    same("SELECT body FROM notes WHERE body = '" + quoted + "' AND n = 1");
    // Letters of the engine's placeholders, in a stored value or a constant, are data too.
    exec("CREATE TABLE tags (kind CHAR(50), body CHAR(50))");
    exec("INSERT INTO tags VALUES (''' + upper(''x'') + ''', '__GRP_COL__1__')");
    exec("INSERT INTO tags VALUES ('plain', '__AGG_COL__1__ and __GRP_COL__1__')");
    same("SELECT kind, upper(MAX(body)) FROM tags GROUP BY kind ORDER BY kind");
    same("SELECT kind, lower('__GRP_COL__1__'), COUNT(*) FROM tags GROUP BY kind ORDER BY kind");
    // A literal longer than 2000 bytes is kept whole.
    exec("CREATE TABLE long (t CHAR(10000))");
    std::string big(5000, 'q');
    exec("INSERT INTO long VALUES ('" + big + "')");
    same("SELECT t FROM long");
    EXPECT_EQ(rows("SELECT len(t) FROM long"), (std::vector<std::string>{"5000"}));
}

}  // namespace

namespace {

// Two cursors over one table, fetched in turn, each keep their own place.
TEST_F(EngineChecks, CursorsOverOneTableKeepTheirOwnPlace)
{
    engineRun first = run("SELECT a FROM t1");
    engineRun second = run("SELECT a FROM t1");
    ASSERT_EQ(first.error, 0);
    ASSERT_EQ(second.error, 0);
    std::vector<std::string> a, b;
    DAMcbFetch one{first.cursor, 0, nullptr}, two{second.cursor, 0, nullptr};
    for (int direction = 0; direction <= 2; direction += 2) {
        for (int k = 0; k < (direction ? 2 : 1); ++k) {
            if (SQLENGfetch(one, direction) == 0)
                a.push_back(show(*SQLENGcolumnValue(*static_cast<SQLENGcursor*>(first.cursor), 0)));
            if (SQLENGfetch(two, direction) == 0)
                b.push_back(show(*SQLENGcolumnValue(*static_cast<SQLENGcursor*>(second.cursor), 0)));
        }
    }
    DAMcallback(eDAMcbFreeCursor, first.cursor);
    DAMcallback(eDAMcbFreeCursor, second.cursor);
    EXPECT_EQ(sorted(a), (std::vector<std::string>{"1", "5", "7"}));
    EXPECT_EQ(sorted(b), (std::vector<std::string>{"1", "5", "7"}));
}

}  // namespace

namespace {

// Statements as large and as deep as the parser lets through: each runs, or fails with a number,
// and none takes the stack or the process with it.
TEST_F(EngineChecks, TheLargestAndDeepestStatementsRunOrFail)
{
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    std::string sum = "a" + repeat(" + a", 999);
    // A condition holds at most 1023 parts (tests and the ANDs and ORs that join them).
    std::string ors = "a = 1" + repeat(" OR a = 1", 499);
    std::string tooMany = "a = 1" + repeat(" OR a = 1", 999);
    auto inList = [](int n) {
        std::string in = "a IN (0";
        for (int i = 1; i < n; ++i)
            in += ", " + std::to_string(i);
        return in + ")";
    };
    // Calculations nest less deeply than the parser's limit: a deeper one fails with their error.
    std::string deep = repeat("(", 6) + "a" + repeat(" + 1)", 6);
    std::string deepest = repeat("(", 190) + "a" + repeat(" + 1)", 190);
    struct {
        std::string sql;
        std::vector<std::string> want;  // empty: any outcome but a crash
        int error;
    } cases[] = {
        {"SELECT " + sum + " FROM t1 WHERE a = 1", {"1000"}, 0},
        {"SELECT " + deep + " FROM t1 WHERE a = 1", {"7"}, 0},
        {"SELECT a FROM t1 WHERE " + deep + " = 11", {"5"}, 0},
        {"SELECT " + deepest + " FROM t1 WHERE a = 1", {}, 805},
        {"SELECT a FROM t1 WHERE " + deepest + " = 196", {}, 805},
        {"SELECT a FROM t1 WHERE " + ors, {"1"}, 0},
        {"SELECT a FROM t1 WHERE " + tooMany, {}, 1229},
        {"SELECT a FROM t1 WHERE " + inList(300) + " ORDER BY a", {"1", "5", "7"}, 0},
        {"SELECT a FROM t1 WHERE " + inList(20000), {}, 1229},
        {"SELECT a FROM t1 WHERE " + repeat("(", 99) + "a = 7" + repeat(" AND b IS NULL)", 99), {"7"}, 0},
        {"SELECT " + repeat("a, ", 2000) + "a FROM t1 WHERE a = 1", {}, 0},
        {"SELECT " + repeat("upper(", 6) + "name" + repeat(")", 6) + " FROM t1 WHERE a = 1", {"ONE"}, 0},
        {"SELECT " + repeat("upper(", 150) + "name" + repeat(")", 150) + " FROM t1 WHERE a = 1", {}, 805},
    };
    for (const auto& c : cases) {
        engineRun r = run(c.sql);
        if (c.want.empty()) {
            if (c.error) {
                EXPECT_EQ(r.error, c.error) << c.sql.substr(0, 80);
            }
            if (r.cursor)
                fetchAll(r.cursor);
            continue;
        }
        ASSERT_EQ(r.error, 0) << c.sql.substr(0, 80);
        ASSERT_NE(r.cursor, nullptr);
        EXPECT_EQ(fetchAll(r.cursor), c.want) << c.sql.substr(0, 80);
    }
}

}  // namespace

namespace {

// Rows deleted while a sorted result is read are passed over; the rows after them still come.
TEST_F(EngineChecks, RowsDeletedWhileASortedResultIsReadArePassedOver)
{
    for (int a = 10; a <= 15; ++a)
        exec("INSERT INTO t1 VALUES (" + std::to_string(a) + ", 0, 'more')", false);
    for (const char* order : {"ASC", "DESC"}) {
        engineRun r = run(std::string("SELECT a FROM t1 WHERE a >= 10 ORDER BY name, a ") + order);
        ASSERT_EQ(r.error, 0);
        DAMcbFetch fetch{r.cursor, 0, nullptr};
        std::vector<std::string> got;
        auto* cursor = static_cast<SQLENGcursor*>(r.cursor);
        for (int direction = 0; SQLENGfetch(fetch, direction) == 0; direction = 2) {
            std::string a = show(*SQLENGcolumnValue(*cursor, 0));
            got.push_back(a);
            if (got.size() == 1)  // the next two rows go, and the last
                exec(std::string("DELETE FROM t1 WHERE a = ") +
                         (*order == 'A' ? "11 OR a = 12 OR a = 15" : "14 OR a = 13 OR a = 10"),
                     false);
        }
        EXPECT_TRUE(fetch.end);
        DAMcallback(eDAMcbFreeCursor, r.cursor);
        EXPECT_EQ(got, (*order == 'A' ? std::vector<std::string>{"10", "13", "14"}
                                      : std::vector<std::string>{"15", "12", "11"}));
        exec("DELETE FROM t1 WHERE a >= 10", false);
        for (int a = 10; a <= 15; ++a)
            exec("INSERT INTO t1 VALUES (" + std::to_string(a) + ", 0, 'more')", false);
    }
}

}  // namespace
