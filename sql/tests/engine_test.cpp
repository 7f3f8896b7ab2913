// The built-in SQL engine over a catalog data file: statements parsed by the built-in module's
// parser run through the host callback, their rows compared with sqlite3 running the same
// statements over the same rows.
#include "sql/engineimpl.h"
#include "sql/tests/enginefixture.h"

namespace {

class Engine : public EngineTest {
protected:
    void people()
    {
        exec("CREATE TABLE emp (id INTEGER, name CHAR(30), dept CHAR(10), salary NUMBER)");
        const char* rowsOf[] = {"1,'Ann','sales',100", "2,'Bob','sales',200", "3,'Cy','dev',300",
                                "4,'Di','dev',150",   "5,'Ed','ops',NULL",  "6,'Flo','dev',250"};
        for (const char* r : rowsOf)
            EXPECT_EQ(exec(std::string("INSERT INTO emp VALUES (") + r + ")"), 1);
    }
    // A change of the rows a condition selects changes as many rows as sqlite3 finds for it.
    void changeAgrees(const std::string& table, const std::string& change, const std::string& where)
    {
        auto selected = int32_t(sqlite("SELECT * FROM " + table + " WHERE " + where).size());
        EXPECT_EQ(exec(change + " WHERE " + where), selected) << change << " WHERE " << where;
    }
};

TEST_F(Engine, SelectsWhatItInserted)
{
    people();
    same("SELECT id, name, salary FROM emp ORDER BY id");
    same("SELECT name FROM emp WHERE salary > 150 ORDER BY name");
}


// Conditions: each kind of predicate, NOT over a parenthesized OR, and expressions on either side.
TEST_F(Engine, ConditionsSelectWhatSqliteSelects)
{
    people();
    const char* wheres[] = {"salary BETWEEN 150 AND 250",
                            "salary NOT BETWEEN 150 AND 250",
                            "dept IN ('dev', 'ops')",
                            "dept NOT IN ('dev')",
                            "name LIKE '%o%'",
                            "name NOT LIKE 'A%'",
                            "salary IS NULL",
                            "salary IS NOT NULL AND dept = 'dev'",
                            "NOT (id = 1 OR salary BETWEEN 200 AND 300)",
                            "dept = 'sales' OR dept = 'ops' AND id > 4",
                            "salary * 2 > 400",
                            "salary > id * 50 + 20",
                            "(salary > 100) AND (id < 5)",
                            "upper(name) = 'BOB'"};
    for (const char* w : wheres)
        same(std::string("SELECT id FROM emp WHERE ") + w + " ORDER BY id");
}

// A stored 0 or empty text is a value, not NULL: IS NULL and IS NOT NULL tell them apart from
// NULL, in a condition of its own, beside others, in a join and in the changes they choose, and
// DISTINCT keeps a NULL row beside a 0 or '' one.
TEST_F(Engine, ZeroAndEmptyTextAreNoNull)
{
    exec("CREATE TABLE z (id INTEGER, n INTEGER, x NUMBER, t CHAR(10))");
    exec("INSERT INTO z VALUES (1, 0, 0, '')");
    exec("INSERT INTO z VALUES (2, NULL, NULL, NULL)");
    exec("INSERT INTO z VALUES (3, 5, 1.5, 'a')");
    exec("INSERT INTO z (id) VALUES (4)");
    const char* wheres[] = {"n IS NULL",     "n IS NOT NULL",           "x IS NULL",
                            "x IS NOT NULL", "t IS NULL",               "t IS NOT NULL",
                            "NOT (n IS NULL)", "n IS NULL OR t IS NOT NULL", "id > 1 AND x IS NULL"};
    for (const char* w : wheres)
        same(std::string("SELECT id FROM z WHERE ") + w + " ORDER BY id");
    same("SELECT a.id, b.id FROM z a, z b WHERE a.id = b.id AND b.n IS NULL ORDER BY a.id");
    same("SELECT DISTINCT n FROM z ORDER BY n");
    same("SELECT DISTINCT t, n FROM z ORDER BY t, n");
    changeAgrees("z", "UPDATE z SET n = 9", "n IS NULL");
    changeAgrees("z", "DELETE FROM z", "t IS NULL");
    same("SELECT id, n, t FROM z ORDER BY id");
}

// LIKE matches letters as "=" compares them, case and all, also over an indexed column whose
// range the pattern's prefix narrows: sqlite3 agrees once its own LIKE is made case-sensitive.
TEST_F(Engine, LikeTellsCaseApartAsEqualityDoes)
{
    people();
    exec("INSERT INTO emp VALUES (7, 'ann', 'Sales', 90)");
    exec("INSERT INTO emp VALUES (8, 'ANNE', 'SALES', 80)");
    lite("PRAGMA case_sensitive_like = ON");
    const char* wheres[] = {"name LIKE 'ann%'", "name LIKE 'A%'", "name LIKE '%N%'", "name NOT LIKE 'a%'",
                            "dept LIKE 'sal_s'", "name = 'ann'"};
    for (const char* w : wheres)
        same(std::string("SELECT id FROM emp WHERE ") + w + " ORDER BY id");
    EXPECT_EQ(rows("SELECT id FROM emp WHERE name LIKE 'ann%' ORDER BY id"), std::vector<std::string>{"7"});
    exec("CREATE INDEX empname ON emp (name)", false);
    for (const char* w : wheres)
        same(std::string("SELECT id FROM emp WHERE ") + w + " ORDER BY id");
}

// Arithmetic that starts from an integer column keeps the fractions a number column, a constant
// with decimals or a bound fraction brings in: results, conditions on them and aggregates over
// them agree with sqlite3. A division of whole numbers keeps its fraction (sqlite3 would cut it).
TEST_F(Engine, ArithmeticFromAnIntegerColumnKeepsItsFractions)
{
    exec("CREATE TABLE s (q INTEGER, c NUMBER, d INTEGER)");
    exec("INSERT INTO s VALUES (7, 1.5, 2)");
    exec("INSERT INTO s VALUES (2, 0.25, 4)");
    for (const char* q : {"SELECT q * c, c * q, q + c, q * 1.5, q + 1, -q FROM s ORDER BY q",
                          "SELECT q FROM s WHERE q * c > 0.5 ORDER BY q", "SELECT q FROM s WHERE q * c < 10.6",
                          "SELECT SUM(q * c), AVG(q * c), MAX(q * c), AVG(q) FROM s",
                          "SELECT q, SUM(c * d), SUM(d * c) FROM s GROUP BY q ORDER BY q"})
        same(q);
    EXPECT_EQ(rows("SELECT q / d, (q + 1) / d FROM s ORDER BY q"), (std::vector<std::string>{"0.5|0.75", "3.5|4"}));
    // q * 1.5 is described as c is; q + 1 as a number, neither q's integer (a sum of whole numbers
    // can pass its 32 bits) nor c's floating number (its values stay whole, as the rows show).
    engineRun r = run("SELECT q + 1, q * 1.5, q, c FROM s");
    ASSERT_EQ(r.error, 0);
    EXPECT_NE(describe(r.cursor, 1).second, describe(r.cursor, 3).second);
    EXPECT_NE(describe(r.cursor, 1).second, describe(r.cursor, 4).second);
    EXPECT_EQ(describe(r.cursor, 2).second, describe(r.cursor, 4).second);
    EXPECT_NE(describe(r.cursor, 3).second, describe(r.cursor, 4).second);
    DAMcallback(eDAMcbFreeCursor, r.cursor);
}

TEST_F(Engine, ExpressionsAreComputedPerRow)
{
    people();
    same("SELECT id, salary * 2 + 1, -id FROM emp WHERE salary IS NOT NULL ORDER BY id");
    same("SELECT id, name FROM emp WHERE id + 1 > 5 ORDER BY id");
}

TEST_F(Engine, AggregatesAndGroups)
{
    people();
    same("SELECT COUNT(*), SUM(salary), MIN(salary), MAX(salary) FROM emp");
    same("SELECT AVG(salary) FROM emp");
    same("SELECT dept, COUNT(*), SUM(salary), AVG(salary) FROM emp GROUP BY dept ORDER BY dept");
    same("SELECT dept, SUM(salary) FROM emp GROUP BY dept ORDER BY dept DESC");
    same("SELECT COUNT(salary) FROM emp WHERE dept = 'ops'");
    same("SELECT COUNT(DISTINCT dept) FROM emp");
    same("SELECT MAX(name), MIN(name) FROM emp");
    same("SELECT dept, MAX(salary) - MIN(salary) FROM emp GROUP BY dept ORDER BY dept");
}

// Integer group columns are grouped as the rows stream (no sort): the groups, their order either
// way, NULL and negative groups, two columns, a join and a condition agree with sqlite3.
TEST_F(Engine, IntegerGroupsAgreeWithSqlite)
{
    exec("CREATE TABLE m (g INTEGER, h INTEGER, v NUMBER, s CHAR(10))");
    const char* rowsOf[] = {"3,1,10,'c'",  "-2,1,5,'a'", "3,2,7,'b'",    "NULL,1,1,'n'", "0,NULL,2,'z'",
                            "-2,1,NULL,'a'", "3,1,4,'c'", "NULL,2,8,'m'", "7,7,-3,'q'",  "0,NULL,6,'y'"};
    for (const char* r : rowsOf)
        EXPECT_EQ(exec(std::string("INSERT INTO m VALUES (") + r + ")"), 1);
    same("SELECT g, COUNT(*), SUM(v), AVG(v), MIN(v), MAX(s) FROM m GROUP BY g ORDER BY g");
    same("SELECT g, SUM(v) FROM m GROUP BY g ORDER BY g DESC");
    same("SELECT g, h, COUNT(v), SUM(v) FROM m GROUP BY g, h ORDER BY g, h");
    same("SELECT h, g, COUNT(*) FROM m GROUP BY g, h ORDER BY h DESC, g");
    same("SELECT g, COUNT(*) FROM m WHERE v > 3 GROUP BY g ORDER BY g");
    same("SELECT g + 1, SUM(v) * 2 FROM m GROUP BY g ORDER BY g");
    EXPECT_TRUE(rows("SELECT g, COUNT(*) FROM m WHERE v > 100 GROUP BY g").empty());
    exec("CREATE TABLE k (g INTEGER, label CHAR(10))");
    exec("INSERT INTO k VALUES (3, 'three')");
    exec("INSERT INTO k VALUES (-2, 'minus two')");
    same("SELECT k.g, COUNT(*), SUM(m.v) FROM m, k WHERE m.g = k.g GROUP BY k.g ORDER BY k.g");
}

// A streamed group is found again by its columns' values: values of every entry size (a tag
// alone, one, two and four bytes, negative), NULL beside 0, and two columns whose values would
// run together if their bytes were joined, are grouped as sqlite3 groups them.
TEST_F(Engine, IntegerGroupsFoundByTheirValuesAgreeWithSqlite)
{
    exec("CREATE TABLE w (g INTEGER, h INTEGER, v NUMBER)");
    const char* values[] = {"0", "1", "255", "256", "-1", "32767", "-32768", "70000", "-70000", "NULL"};
    int n = 0;
    for (const char* g : values)
        for (const char* h : {"0", "NULL", "256"})
            for (int k = 0; k < 2; ++k)
                EXPECT_EQ(exec(std::string("INSERT INTO w VALUES (") + g + ", " + h + ", " + std::to_string(++n) + ")"),
                          1);
    same("SELECT g, COUNT(*), SUM(v) FROM w GROUP BY g ORDER BY g");
    same("SELECT g, h, COUNT(*), SUM(v) FROM w GROUP BY g, h ORDER BY g, h");
    same("SELECT h, COUNT(*), AVG(v) FROM w GROUP BY h ORDER BY h");
}

// Changes through indexes: a row whose indexed column changes is found under its new key only,
// one whose other columns change stays under its key, and rows changed and then deleted in one
// statement leave no key behind.
TEST_F(Engine, IndexesFollowChangedRows)
{
    exec("CREATE TABLE r (k INTEGER, s CHAR(20), n NUMBER)");
    exec("CREATE UNIQUE INDEX rk ON r (k)");
    exec("CREATE INDEX rs ON r (s)");
    for (int i = 1; i <= 40; ++i)
        exec("INSERT INTO r VALUES (" + std::to_string(i) + ", 'name " + std::to_string(i % 7) + "', " +
             std::to_string(i * 3) + ")");
    EXPECT_EQ(exec("UPDATE r SET n = n + 1 WHERE k < 10"), 9);
    EXPECT_EQ(exec("UPDATE r SET k = k + 100 WHERE k > 30"), 10);
    EXPECT_EQ(exec("UPDATE r SET s = 'moved', n = 0 WHERE k >= 20 AND k <= 25"), 6);
    same("SELECT k, s, n FROM r WHERE k > 100 ORDER BY k");
    same("SELECT k, n FROM r WHERE k < 12 ORDER BY k");
    same("SELECT k FROM r WHERE s = 'moved' ORDER BY k");
    same("SELECT k FROM r WHERE s = 'name 3' ORDER BY k");
    same("SELECT COUNT(*) FROM r WHERE k >= 31 AND k <= 40");
    // A unique key taken by another row is refused, and the statement leaves every row as it was.
    EXPECT_NE(run("UPDATE r SET k = 5 WHERE k = 6").error, 0);
    same("SELECT k, s, n FROM r ORDER BY k");
    EXPECT_EQ(exec("DELETE FROM r WHERE s = 'moved' OR k > 100"), 16);
    same("SELECT k, s FROM r WHERE k > 0 ORDER BY k");
    same("SELECT s, COUNT(*) FROM r WHERE s >= 'name' GROUP BY s ORDER BY s");
}

// A walk through an integer index whose whole condition compares that column with constants is
// decided from the index's keys: NULL and negative keys, duplicates, both ends of a range, OR,
// equality, descending order, bound values, and UPDATE and DELETE over such ranges agree with
// sqlite3.
TEST_F(Engine, RangesDecidedByIndexKeysAgreeWithSqlite)
{
    exec("CREATE TABLE w (k INTEGER, u INTEGER, n NUMBER)");
    exec("CREATE INDEX wk ON w (k)");
    exec("CREATE UNIQUE INDEX wu ON w (u)");
    for (int i = 0; i < 60; ++i) {
        std::string k = i % 11 == 0 ? "NULL" : std::to_string(i % 23 - 8);
        exec("INSERT INTO w VALUES (" + k + ", " + std::to_string(i * 2 - 30) + ", " + std::to_string(i) + ")");
    }
    for (const char* where :
         {"k >= 0 AND k < 5", "k > -3", "k <= -8", "k < 100", "k = 4", "k = 99", "k < 0 OR k > 12",
          "k >= 3 AND k <= 3", "k > 5 AND k < 5", "u >= -10 AND u < 20",
          "u = 42", "u < -20 OR u >= 80", "(k > 10 OR k < -6) AND k <> 13"}) {
        same(std::string("SELECT k, u, n FROM w WHERE ") + where + " ORDER BY k, u");
        same(std::string("SELECT u, n FROM w WHERE ") + where + " ORDER BY u DESC");
        same(std::string("SELECT COUNT(*), SUM(n) FROM w WHERE ") + where);
    }
    same("SELECT u FROM w WHERE u >= 0 AND u < 30 ORDER BY u");
    engineBinds binds;
    binds.number(-2).number(6);
    auto* set = binds.rowSet();
    std::vector<std::string> bound = rows("SELECT k, u FROM w WHERE k >= ? AND k < ? ORDER BY k, u", set);
    EXPECT_EQ(bound, sqlite("SELECT k, u FROM w WHERE k >= -2 AND k < 6 ORDER BY k, u"));
    changeAgrees("w", "UPDATE w SET n = n + 100", "k >= 2 AND k < 9");
    changeAgrees("w", "UPDATE w SET k = k + 50", "u > 40");
    same("SELECT k, u, n FROM w ORDER BY u");
    changeAgrees("w", "DELETE FROM w", "k < -4 OR k >= 55");
    same("SELECT k, u, n FROM w ORDER BY u");
}

// A whole-number column compared with a number that has a fraction keeps the comparison's meaning
// (the bound is not rounded to the column's type).
TEST_F(Engine, WholeNumberColumnsComparedWithFractions)
{
    exec("CREATE TABLE f (k INTEGER, n NUMBER)");
    exec("CREATE INDEX fk ON f (k)");
    for (int i = -3; i <= 4; ++i)
        exec("INSERT INTO f VALUES (" + std::to_string(i) + ", " + std::to_string(i * 10) + ")");
    exec("INSERT INTO f VALUES (NULL, 99)");
    for (const char* where : {"k > 1.5", "k >= 1.5", "k < 1.5", "k <= 1.5", "k = 1.5", "k <> 1.5", "k > -1.5",
                              "k < -1.5", "k >= -2", "k BETWEEN -0.5 AND 2.5", "k IN (1.5, 2)",
                              "k > 1.5 AND k < 3.5", "k > 0 - 1.5", "k >= -(1.5)", "k < 1 - 2.5", "k <= 0.5 * -3",
                              "k > -3.0 / 2 AND k < 5.0 / 2", "k = 1 - 2.5", "k <> 3 - 4.5", "k > 0 - 1.5 OR k < -2.5 + 0"})
    {
        same(std::string("SELECT k, n FROM f WHERE ") + where + " ORDER BY k");
        same(std::string("SELECT k, n FROM f WHERE ") + where + " ORDER BY k DESC");
        same(std::string("SELECT COUNT(*) FROM f WHERE ") + where);
    }
}

// The same over an index of many blocks, unique and not: a fraction that is calculated, or bound,
// places no walk on a rounded key (both ends of the ranges, strict and not, in and against index order).
TEST_F(Engine, CalculatedAndBoundFractionsAgreeWithSqlite)
{
    exec("CREATE TABLE g (k INTEGER, u INTEGER, n NUMBER)");
    exec("CREATE INDEX gk ON g (k)");
    exec("CREATE UNIQUE INDEX gu ON g (u)");
    for (int i = 0; i < 400; ++i)
        exec("INSERT INTO g VALUES (" + (i % 41 == 0 ? std::string("NULL") : std::to_string(i % 37 - 18)) + ", " +
             std::to_string(i - 200) + ", " + std::to_string(i) + ")");
    const char* ops[] = {">", ">=", "<", "<=", "="};
    for (const char* col : {"k", "u"})
        for (const char* op : ops) {
            for (const char* value : {"0 - 1.5", "-(1.5)", "2 * -0.75", "-0.5 - 1", "0 - 0.5"}) {
                std::string where = std::string(col) + " " + op + " " + value;
                same("SELECT k, u FROM g WHERE " + where + " ORDER BY " + col + ", u");
                same("SELECT k, u FROM g WHERE " + where + " ORDER BY " + col + " DESC, u");
                same("SELECT COUNT(*) FROM g WHERE " + where + " AND " + col + " BETWEEN -10 AND 10");
            }
            engineBinds binds;
            binds.number(-1.5);
            std::string where = std::string(col) + " " + op + " ";
            EXPECT_EQ(rows("SELECT k, u FROM g WHERE " + where + "? ORDER BY u", binds.rowSet()),
                      sqlite("SELECT k, u FROM g WHERE " + where + "-1.5 ORDER BY u"))
                << where;
        }
}

// What a statement finds its tables through is found again when the files or tables behind them
// change between two runs: another data file opened under the same table names, a table dropped
// and made again with its columns in another order, and the first file opened again.
TEST_F(Engine, StatementsRunAgainAfterTheirFilesOrTablesChange)
{
    auto open = [&](const char* name, bool create) {
        DAMcallback(eDAMcbCloseFile, nullptr);
        std::string path = (dir / name).string();
        if (create)
            ASSERT_EQ(DMcreateDataFile(str255(path.c_str(), STRtagOs), FILEfolder(), false, false, nullptr), 0);
        DAMcbFileName file{};
        std::snprintf(file.name, sizeof file.name, "%s", path.c_str());
        ASSERT_EQ(DAMcallback(eDAMcbOpenFile, &file), 0);
    };
    auto fill = [&](const std::string& columns, int from) {
        exec("CREATE TABLE t (" + columns + ")");
        exec("CREATE INDEX tk ON t (k)");
        for (int i = from; i < from + 30; ++i)
            exec("INSERT INTO t (k, v) VALUES (" + std::to_string(i % 7) + ", " + std::to_string(i) + ")");
    };
    const char* statements[] = {"SELECT k, v FROM t WHERE k >= 2 AND k < 5 ORDER BY k, v",
                                "SELECT k, COUNT(*), SUM(v) FROM t GROUP BY k", "SELECT v FROM t WHERE k = 3 ORDER BY v"};
    fill("k INTEGER, v INTEGER", 0);
    for (const char* sql : statements)
        same(sql);
    std::vector<std::string> first = rows(statements[0]);

    open("OTHER.DF1", true);
    sqlite3_exec(db, "DROP TABLE t", nullptr, nullptr, nullptr);
    fill("k INTEGER, v INTEGER", 100);
    for (const char* sql : statements)
        same(sql);

    exec("DROP TABLE t");
    fill("v INTEGER, k INTEGER", 200);
    for (const char* sql : statements)
        same(sql);

    open("ENGINE.DF1", false);
    EXPECT_EQ(rows(statements[0]), first);
}

TEST_F(Engine, JoinsWithAliases)
{
    people();
    exec("CREATE TABLE dept (code CHAR(10), title CHAR(30))");
    exec("INSERT INTO dept VALUES ('sales', 'Sales')");
    exec("INSERT INTO dept VALUES ('dev', 'Development')");
    same("SELECT e.name, d.title FROM emp e, dept d WHERE e.dept = d.code ORDER BY e.name");
    same("SELECT d.title, COUNT(*) FROM emp e, dept d WHERE e.dept = d.code GROUP BY d.title ORDER BY d.title");
    same("SELECT DISTINCT dept FROM emp ORDER BY dept");
}

TEST_F(Engine, ChangesAreMadeOnceEach)
{
    people();
    EXPECT_EQ(exec("UPDATE emp SET salary = salary + 1 WHERE salary > 150"), 3);
    same("SELECT id, salary FROM emp ORDER BY id");
    exec("CREATE TABLE pair (a INTEGER, b INTEGER)");
    exec("INSERT INTO pair VALUES (1, 2)");
    exec("INSERT INTO pair VALUES (3, 4)");
    EXPECT_EQ(exec("UPDATE pair SET a = b, b = a"), 2);
    same("SELECT a, b FROM pair ORDER BY a");
    EXPECT_EQ(exec("INSERT INTO pair SELECT * FROM pair"), 2);
    same("SELECT a, b FROM pair ORDER BY a, b");
    EXPECT_EQ(exec("DELETE FROM emp WHERE dept = 'dev'"), 3);
    same("SELECT id FROM emp ORDER BY id");
    EXPECT_EQ(exec("DELETE FROM pair"), 4);
    same("SELECT COUNT(*) FROM pair");
}

// Walks long enough to cross many index blocks: a range read a block at a time, ranges with gaps
// between them, duplicates and NULL keys at block edges, and rows changed by a statement whose
// rows are found through the same index, agree with sqlite3.
TEST_F(Engine, LongRangesAcrossIndexBlocksAgreeWithSqlite)
{
    exec("CREATE TABLE big (k INTEGER, u INTEGER, n NUMBER)");
    exec("CREATE INDEX bigk ON big (k)");
    exec("CREATE UNIQUE INDEX bigu ON big (u)");
    for (int i = 0; i < 900; ++i) {
        std::string k = i % 37 == 0 ? "NULL" : std::to_string((i * 7) % 131 - 20);
        exec("INSERT INTO big VALUES (" + k + ", " + std::to_string(i) + ", " + std::to_string(i % 13) + ")");
    }
    for (const char* where : {"k >= 0 AND k < 100", "k > -20", "k >= -100", "k < 0 OR k > 100", "k = 7",
                              "k <= 5 AND k >= 5", "(k >= 10 AND k < 12) OR (k > 50 AND k <= 52) OR k = 110",
                              "u >= 100 AND u < 800", "u > 890", "u < 0", "k > 200"}) {
        same(std::string("SELECT k, u, n FROM big WHERE ") + where + " ORDER BY k, u");
        same(std::string("SELECT u FROM big WHERE ") + where + " ORDER BY u");
        same(std::string("SELECT COUNT(*), SUM(n) FROM big WHERE ") + where);
    }
    changeAgrees("big", "UPDATE big SET k = k + 1", "k >= 10 AND k < 60");
    same("SELECT k, u FROM big WHERE k >= 0 ORDER BY k, u");
    changeAgrees("big", "UPDATE big SET u = u + 1000", "u >= 200 AND u < 700");
    same("SELECT k, u, n FROM big ORDER BY u");
    changeAgrees("big", "DELETE FROM big", "k > 30 AND k < 90");
    same("SELECT k, u, n FROM big ORDER BY u");
    same("SELECT k, u FROM big WHERE k >= 25 AND k < 95 ORDER BY k, u");
}

// A join whose inner table is found through an integer index by the outer row's value is decided
// from the inner index's keys: outer values that are NULL, missing inside or met many times, inner
// keys met many times, inner ranges, other inner conditions, grouping and an empty result agree
// with sqlite3.
TEST_F(Engine, JoinsThroughInnerIndexKeysAgreeWithSqlite)
{
    exec("CREATE TABLE o (id INTEGER, g INTEGER, v NUMBER)");
    exec("CREATE TABLE i1 (c INTEGER, name CHAR(20))");
    exec("CREATE TABLE i2 (c INTEGER, w NUMBER)");
    exec("CREATE UNIQUE INDEX oid ON o (id)");
    exec("CREATE UNIQUE INDEX i1c ON i1 (c)");
    exec("CREATE INDEX i2c ON i2 (c)");
    for (int i = 0; i < 200; ++i) {
        std::string g = i % 17 == 0 ? "NULL" : std::to_string(i % 45 - 5);
        exec("INSERT INTO o VALUES (" + std::to_string(i) + ", " + g + ", " + std::to_string(i % 9) + ")");
    }
    for (int c = 0; c < 30; ++c)
        exec("INSERT INTO i1 VALUES (" + std::to_string(c) + ", 'name " + std::to_string(c % 4) + "')");
    exec("INSERT INTO i1 VALUES (NULL, 'none')");
    for (int c = 0; c < 90; ++c)
        exec("INSERT INTO i2 VALUES (" + (c % 10 == 9 ? std::string("NULL") : std::to_string(c % 25)) + ", " +
             std::to_string(c) + ")");
    const char* joins[] = {
        "SELECT i1.c, o.id FROM o, i1 WHERE o.id < 150 AND i1.c = o.g",
        "SELECT i1.c, o.id, i1.name FROM o, i1 WHERE i1.c = o.g",
        "SELECT i2.c, i2.w, o.id FROM o, i2 WHERE o.id >= 20 AND o.id < 120 AND i2.c = o.g",
        "SELECT i2.w, o.id FROM o, i2 WHERE o.id < 60 AND i2.c > o.g AND i2.c <= o.g + 2",
        "SELECT i1.c, o.id FROM o, i1 WHERE i1.c = o.g AND i1.name = 'name 2'",
        "SELECT i1.c, o.id FROM o, i1 WHERE o.id > 1000 AND i1.c = o.g",
        "SELECT i1.c, o.id FROM o, i1 WHERE i1.c = o.g AND (o.v > 5 OR i1.c < 3)",
        // The outer level's leaves decided partly by its key, partly by its record.
        "SELECT i1.c, o.id FROM o, i1 WHERE o.id < 150 AND o.v > 3 AND i1.c = o.g",
        "SELECT i1.c, o.id FROM o, i1 WHERE (o.id < 40 OR o.v = 2) AND i1.c = o.g",
    };
    for (const char* sql : joins)
        EXPECT_EQ(sorted(rows(sql)), sorted(sqlite(sql))) << sql;
    same("SELECT i1.name, COUNT(*), SUM(o.v) FROM o, i1 WHERE i1.c = o.g GROUP BY i1.name ORDER BY i1.name");
    same("SELECT i1.c, o.id FROM o, i1 WHERE o.id < 50 AND i1.c = o.g ORDER BY o.id");
    changeAgrees("o", "UPDATE o SET g = g + 1", "id < 100");
    const char* again = "SELECT i1.c, o.id FROM o, i1 WHERE o.id < 150 AND i1.c = o.g";
    EXPECT_EQ(sorted(rows(again)), sorted(sqlite(again)));
}

// The index an inner table's walk takes is chosen once for all outer rows of a statement: a
// statement run again after that index was dropped, made again or joined by another finds its
// rows as sqlite3 does, and a cursor fetched across such a change still reads its rows.
TEST_F(Engine, AnInnerIndexChosenOnceFollowsIndexesDroppedAndMade)
{
    exec("CREATE TABLE o (id INTEGER, g INTEGER)");
    exec("CREATE TABLE i (c INTEGER, d INTEGER, name CHAR(20))");
    exec("CREATE UNIQUE INDEX oid ON o (id)");
    exec("CREATE INDEX ic ON i (c)");
    for (int k = 0; k < 120; ++k)
        exec("INSERT INTO o VALUES (" + std::to_string(k) + ", " + std::to_string(k % 25) + ")");
    for (int c = 0; c < 40; ++c)
        exec("INSERT INTO i VALUES (" + std::to_string(c) + ", " + std::to_string(39 - c) + ", 'n" +
             std::to_string(c % 3) + "')");
    const char* joins[] = {"SELECT i.name, o.id FROM o, i WHERE o.id < 90 AND i.c = o.g",
                           "SELECT i.name, o.id FROM o, i WHERE i.d = o.g AND i.c > 5"};
    auto agree = [&](const char* when) {
        for (const char* sql : joins)
            EXPECT_EQ(sorted(rows(sql)), sorted(sqlite(sql))) << sql << " " << when;
    };
    agree("first");
    exec("DROP INDEX ic");
    agree("without the index");
    exec("CREATE INDEX id2 ON i (d)");
    agree("through another index");
    exec("CREATE INDEX ic ON i (c)");
    agree("with both");

    // Half fetched, then an index dropped and a row changed: the cursor's rows, as they now are.
    engineRun r = run(joins[0]);
    ASSERT_EQ(r.error, 0);
    DAMcbFetch fetch{r.cursor, 0, nullptr};
    for (int n = 0; n < 40; ++n)
        ASSERT_EQ(DAMcallback(n ? eDAMcbFetchNext : eDAMcbFetchFirst, &fetch), 0);
    exec("DROP INDEX id2");
    exec("UPDATE i SET name = 'moved' WHERE c = 3");
    EXPECT_EQ(sorted(fetchAll(r.cursor)), sorted(sqlite(joins[0])));
}

// An inner table sought again for each outer row over many index blocks, the seeks landing in the
// leaf of the one before or elsewhere: keys equal to a block's first entry, duplicates across block
// edges, NULLs, values below and above every key, outer rows in and against the index order, and
// the inner table changed between joins (its blocks split and emptied). Outer values of the inner
// column's own type are read as they stand, others converted: whole numbers, fractions and a
// whole number compared with a fraction agree with sqlite3. Every shape runs over the first
// blocks; over the split and the emptied ones each kind of seek runs once (the two range forms
// take turns), while the join that seeks nothing and the grouping over the equality's rows do not
// run again.
TEST_F(Engine, RepeatedInnerSeeksAgreeWithSqlite)
{
    exec("CREATE TABLE o (id INTEGER, g INTEGER, v NUMBER)");
    exec("CREATE TABLE i3 (c INTEGER, u INTEGER, w NUMBER)");
    exec("CREATE UNIQUE INDEX oid ON o (id)");
    exec("CREATE INDEX i3c ON i3 (c)");
    exec("CREATE UNIQUE INDEX i3u ON i3 (u)");
    exec("CREATE INDEX i3w ON i3 (w)");
    // The rows go in within one transaction: the blocks split as they would one statement at a
    // time, without a commit for each.
    dmtrans& app = *DMcurrentTrans();
    ASSERT_EQ(TRANSbegin(app), 0);
    for (int i = 0; i < 260; ++i) {
        std::string g = i % 23 == 0 ? "NULL" : std::to_string(i < 200 ? i - 5 : (i * 37) % 220 - 10);
        std::string v = std::to_string(i % 40) + (i % 3 == 0 ? ".5" : "");
        exec("INSERT INTO o VALUES (" + std::to_string(i) + ", " + g + ", " + v + ")");
    }
    ASSERT_EQ(TRANSend(app, true, false, true), 0);
    auto inner = [&](int from, int to) {
        ASSERT_EQ(TRANSbegin(app), 0);
        for (int j = from; j < to; ++j) {
            std::string c = j % 41 == 0 ? "NULL" : std::to_string((j * 7) % 200);
            std::string w = std::to_string(j % 40) + (j % 2 ? ".5" : "");
            exec("INSERT INTO i3 VALUES (" + c + ", " + std::to_string(j) + ", " + w + ")");
        }
        ASSERT_EQ(TRANSend(app, true, false, true), 0);
    };
    inner(0, 400);
    enum { first = 0, every = 1, odd = 2, even = 3 };  // the rounds a join runs in
    const struct {
        const char* sql;
        int rounds;
    } joins[] = {
        {"SELECT i3.u, o.id FROM o, i3 WHERE i3.c = o.g", first},
        {"SELECT i3.u, o.id FROM o, i3 WHERE o.id >= 180 AND i3.c = o.g", every},
        {"SELECT i3.u, o.id FROM o, i3 WHERE i3.c >= o.g AND i3.c < o.g + 2", odd},
        {"SELECT i3.u, o.id FROM o, i3 WHERE i3.c > o.g AND i3.c <= o.g + 1", even},
        {"SELECT i3.u, o.id FROM o, i3 WHERE o.id < 120 AND i3.u = o.g", every},
        {"SELECT i3.u, o.id FROM o, i3 WHERE i3.u > o.g AND i3.u < o.g + 3", every},
        {"SELECT i3.u, o.id FROM o, i3 WHERE i3.u = o.g OR o.v = 3.5", first},
        {"SELECT i3.u, o.id FROM o, i3 WHERE i3.u >= o.g AND i3.u < o.g + 4 AND (i3.u = o.g OR o.v = 3.5)", every},
        {"SELECT i3.u, o.id FROM o, i3 WHERE i3.w = o.v", every},
        {"SELECT i3.u, o.id FROM o, i3 WHERE o.id < 200 AND i3.c = o.v", every},
        {"SELECT i3.u, o.id FROM o, i3 WHERE o.id < 200 AND i3.w = o.g", every},
    };
    auto agree = [&](int round) {
        for (const auto& join : joins) {
            bool runs = join.rounds == every || round == 0 ||
                        (join.rounds == odd && round % 2 == 1) || (join.rounds == even && round % 2 == 0);
            if (!runs)
                continue;
            EXPECT_EQ(sorted(rows(join.sql)), sorted(sqlite(join.sql))) << join.sql << " round " << round;
        }
        // The equality's every row, in an order against the outer index.
        same("SELECT o.id, i3.u FROM o, i3 WHERE i3.c = o.g ORDER BY o.id DESC, i3.u");
        if (round == 0)
            same("SELECT o.g, COUNT(*) FROM o, i3 WHERE i3.c = o.g GROUP BY o.g ORDER BY o.g");
    };
    agree(0);
    // Splits, then blocks emptied, between the joins.
    inner(400, 600);
    agree(1);
    changeAgrees("i3", "DELETE FROM i3", "c >= 30 AND c < 170");
    agree(2);
}

}  // namespace

namespace {

// Walks that read every record they stand on (grouping, aggregates, conditions the index keys
// cannot decide, the outer table of a join) over an index of many blocks: NULL and duplicate keys
// at block edges, seeks of a bound in the middle of a walk, rows deleted and added between runs,
// changes whose rows are found so, and groups made when the cursor opens, agree with sqlite3.
TEST_F(Engine, WalksReadingEveryRecordAgreeWithSqlite)
{
    exec("CREATE TABLE r (k INTEGER, u INTEGER, n NUMBER, g INTEGER)");
    exec("CREATE TABLE s (c INTEGER, name CHAR(12))");
    exec("CREATE INDEX rk ON r (k)");
    exec("CREATE UNIQUE INDEX ru ON r (u)");
    exec("CREATE UNIQUE INDEX sc ON s (c)");
    for (int i = 0; i < 1200; ++i) {
        std::string k = i % 41 == 0 ? "NULL" : std::to_string((i * 11) % 97 - 10);
        std::string g = i % 53 == 0 ? "NULL" : std::to_string(i % 23);
        exec("INSERT INTO r VALUES (" + k + ", " + std::to_string(i) + ", " + std::to_string(i % 17) + ", " + g + ")");
    }
    for (int c = 0; c < 20; ++c)
        exec("INSERT INTO s VALUES (" + std::to_string(c) + ", 'name " + std::to_string(c) + "')");
    auto agree = [&] {
        for (const char* sql : {"SELECT g, COUNT(*), SUM(n), AVG(n), MIN(u), MAX(k) FROM r GROUP BY g",
                                "SELECT k, COUNT(*), SUM(n) FROM r GROUP BY k",
                                "SELECT COUNT(*), SUM(n), MIN(k), MAX(u) FROM r WHERE n > 5",
                                "SELECT COUNT(*), SUM(u) FROM r WHERE k >= 20 AND n < 9",
                                "SELECT k, u, n FROM r WHERE (k < -5 OR k > 80 OR k = 30) AND n <> 3 ORDER BY u",
                                "SELECT k, u FROM r WHERE k > 10 AND k < 40 AND n = 4 ORDER BY k, u",
                                "SELECT k, u FROM r WHERE (k = 3 OR k = 5 OR k = 8) AND n <> 3 ORDER BY u",
                                "SELECT COUNT(*), SUM(u) FROM r WHERE (k = -2 OR k = 0 OR k >= 60 AND k < 62) AND n < 16",
                                "SELECT k, u FROM r WHERE k >= 0 AND (k < 3 OR k > 5) AND k < 12 AND n <> 3 ORDER BY u",
                                "SELECT COUNT(*), SUM(n) FROM r WHERE k >= -3 AND (k = -1 OR k = 2 OR k = 4) AND n < 16",
                                "SELECT u, n FROM r WHERE u >= 100 AND u < 900 AND n = 2 ORDER BY u",
                                "SELECT g, COUNT(*) FROM r WHERE u < 600 AND n > 1 GROUP BY g"})
            same(sql);
        for (const char* sql : {"SELECT s.name, r.u FROM r, s WHERE r.u >= 50 AND r.u < 1100 AND s.c = r.g",
                                "SELECT s.c, r.u FROM r, s WHERE r.k > 70 AND s.c = r.g AND r.n > 8"})
            EXPECT_EQ(sorted(rows(sql)), sorted(sqlite(sql))) << sql;
        same("SELECT s.name, COUNT(*), SUM(r.n) FROM r, s WHERE s.c = r.g AND r.u < 800 GROUP BY s.name ORDER BY s.name");
    };
    agree();
    changeAgrees("r", "UPDATE r SET n = n + 20", "n > 12 AND k < 50");
    changeAgrees("r", "DELETE FROM r", "(u > 200 AND u < 500 AND n <> 1) OR k = 7");
    agree();
    for (int i = 1200; i < 1500; ++i)
        exec("INSERT INTO r VALUES (" + std::to_string(i % 90 - 5) + ", " + std::to_string(i) + ", " +
             std::to_string(i % 7) + ", " + std::to_string(i % 29) + ")");
    agree();

    // The groups are made when the cursor opens: a change before its rows are fetched alters none.
    const char* grouped = "SELECT g, COUNT(*), SUM(n) FROM r GROUP BY g";
    std::vector<std::string> before = sqlite(grouped);
    engineRun open = run(grouped);
    ASSERT_EQ(open.error, 0);
    exec("DELETE FROM r WHERE g < 10");
    EXPECT_EQ(fetchAll(open.cursor), before);
    same(grouped);
}

}  // namespace

namespace {

// The outer table of a join walked through an integer index whose keys decide the bounds of its
// level without its records: NULL, negative and duplicate keys, ranges, an OR and a NOT of bounds,
// a unique equality, a fraction the keys cannot hold, a bound beside a column of no index, and the
// rows changed between runs agree with sqlite3.
TEST_F(Engine, OuterBoundsDecidedByIndexKeysAgreeWithSqlite)
{
    exec("CREATE TABLE o (k INTEGER, u INTEGER, n NUMBER, g INTEGER)");
    exec("CREATE TABLE i (c INTEGER, name CHAR(12))");
    exec("CREATE INDEX ok ON o (k)");
    exec("CREATE UNIQUE INDEX ou ON o (u)");
    exec("CREATE UNIQUE INDEX ic ON i (c)");
    for (int r = 0; r < 900; ++r) {
        std::string k = r % 37 == 0 ? "NULL" : std::to_string((r * 13) % 91 - 12);
        exec("INSERT INTO o VALUES (" + k + ", " + std::to_string(r) + ", " + std::to_string(r % 7) + ", " +
             std::to_string(r % 31) + ")");
    }
    for (int c = 0; c < 25; ++c)
        exec("INSERT INTO i VALUES (" + std::to_string(c) + ", 'n" + std::to_string(c) + "')");
    auto agree = [&] {
        for (const char* sql : {"SELECT i.c, o.u FROM o, i WHERE o.k >= -3 AND o.k < 40 AND i.c = o.g",
                                "SELECT i.c, o.u FROM o, i WHERE (o.k < 0 OR o.k > 70) AND i.c = o.g",
                                "SELECT i.c, o.u FROM o, i WHERE o.k = 12 AND i.c = o.g",
                                "SELECT i.c, o.u FROM o, i WHERE o.u = 77 AND i.c = o.g",
                                "SELECT i.c, o.u FROM o, i WHERE o.u > 100 AND o.u <= 130 AND i.c = o.g",
                                "SELECT i.c, o.u FROM o, i WHERE o.k > 2.5 AND o.k <= 30 AND i.c = o.g",
                                "SELECT i.c, o.u FROM o, i WHERE o.k < 50 AND o.n <> 3 AND i.c = o.g",
                                "SELECT i.c, o.u FROM o, i WHERE NOT (o.k >= 10 AND o.k < 60) AND i.c = o.g",
                                "SELECT i.c, o.u FROM o, i WHERE o.k <> 5 AND o.k < 20 AND i.c = o.g",
                                "SELECT i.c, o.u FROM o, i WHERE o.k >= 20 AND (o.n = 2 OR i.c < 4) AND i.c = o.g"})
            EXPECT_EQ(sorted(rows(sql)), sorted(sqlite(sql))) << sql;
        same("SELECT o.k, o.u, i.c FROM o, i WHERE o.k < 30 AND i.c = o.g ORDER BY o.k DESC, o.u");
    };
    agree();
    changeAgrees("o", "UPDATE o SET k = k + 7", "k > 20 AND k < 60");
    changeAgrees("o", "DELETE FROM o", "k >= -5 AND k < 3");
    agree();
}

}  // namespace

namespace {

// A range decided by its index keys reads the records of the rows after the one fetched ahead of
// their fetches: rows of one and of many pieces, a range longer than one such batch, and rows
// changed between two fetches (inside and beyond the batch read) come as they now are.
TEST_F(Engine, RecordsReadAheadOfTheirFetchesAgreeWithSqlite)
{
    exec("CREATE TABLE w (k INTEGER, s CHAR(40), t CHAR(6000))");
    exec("CREATE UNIQUE INDEX wk ON w (k)");
    for (int r = 0; r < 700; ++r) {
        std::string t = r % 50 == 7 ? std::string(5000, char('a' + r % 26)) : "short " + std::to_string(r);
        exec("INSERT INTO w VALUES (" + std::to_string((r * 37) % 700) + ", 'row " + std::to_string(r) + "', '" + t +
             "')");
    }
    same("SELECT k, t FROM w WHERE k > 5 AND k <= 12 ORDER BY k");
    const char* range = "SELECT k, s FROM w WHERE k >= 100 AND k < 600 ORDER BY k";
    engineRun r = run(range);
    ASSERT_EQ(r.error, 0);
    auto* cursor = static_cast<SQLENGcursor*>(r.cursor);
    DAMcbFetch fetch{r.cursor, 0, nullptr};
    std::vector<std::string> got;
    auto take = [&](int count) {
        for (int n = 0; n < count && SQLENGfetch(fetch, got.empty() ? 0 : 2) == 0; ++n)
            got.push_back(show(*SQLENGcolumnValue(*cursor, 0)) + "|" + show(*SQLENGcolumnValue(*cursor, 1)));
    };
    // Unchanged, every row is taken from the records read ahead.
    take(1000);
    EXPECT_EQ(cursor->query->keptTaken, 500u);
    EXPECT_EQ(got, sqlite(range));
    DAMcallback(eDAMcbFreeCursor, r.cursor);
    same("SELECT k, s, t FROM w WHERE k >= 100 AND k < 600 ORDER BY k");

    r = run(range);
    ASSERT_EQ(r.error, 0);
    cursor = static_cast<SQLENGcursor*>(r.cursor);
    fetch = DAMcbFetch{r.cursor, 0, nullptr};
    got.clear();
    take(40);
    exec("UPDATE w SET s = 'inside' WHERE k >= 150 AND k < 160");
    exec("UPDATE w SET s = 'beyond' WHERE k >= 400 AND k < 410");
    take(100);
    exec("UPDATE w SET s = 'later' WHERE k >= 420 AND k < 425");
    take(1000);
    DAMcallback(eDAMcbFreeCursor, r.cursor);
    std::vector<std::string> now = sqlite(range);
    ASSERT_EQ(got.size(), now.size());
    EXPECT_EQ(std::vector<std::string>(got.begin() + 40, got.end()), std::vector<std::string>(now.begin() + 40, now.end()));
}

// Rows inserted in key order lie side by side in their blocks, and the rows read ahead are taken
// from one block after the other: each its own record, across blocks, past deleted rows and rows
// grown beyond their block.
TEST_F(Engine, RowsReadAheadFromSharedBlocksAreTheirOwn)
{
    exec("CREATE TABLE v (k INTEGER, s CHAR(40), g INTEGER, t CHAR(600))");
    exec("CREATE UNIQUE INDEX vk ON v (k)");
    for (int k = 0; k < 400; ++k)
        exec("INSERT INTO v VALUES (" + std::to_string(k) + ", 'row " + std::to_string(k * 7919 % 400) + "', " +
             std::to_string(k % 9) + ", '')");
    const char* range = "SELECT k, s, g FROM v WHERE k >= 10 AND k < 390 ORDER BY k";
    auto fetchAll = [&](uint32_t& taken) {
        engineRun r = run(range);
        EXPECT_EQ(r.error, 0);
        auto* cursor = static_cast<SQLENGcursor*>(r.cursor);
        DAMcbFetch fetch{r.cursor, 0, nullptr};
        std::vector<std::string> got;
        for (int d = 0; SQLENGfetch(fetch, d) == 0; d = 2)
            got.push_back(show(*SQLENGcolumnValue(*cursor, 0)) + "|" + show(*SQLENGcolumnValue(*cursor, 1)) + "|" +
                          show(*SQLENGcolumnValue(*cursor, 2)));
        taken = cursor->query->keptTaken;
        DAMcallback(eDAMcbFreeCursor, r.cursor);
        return got;
    };
    uint32_t taken = 0;
    EXPECT_EQ(fetchAll(taken), sqlite(range));
    EXPECT_EQ(taken, 380u) << "every row taken from the records read ahead";
    changeAgrees("v", "DELETE FROM v", "g = 2");
    changeAgrees("v", "UPDATE v SET s = 'a longer text of forty characters here!!'", "g = 3 OR g = 7");
    changeAgrees("v", "UPDATE v SET t = '" + std::string(590, 'x') + "'", "g = 5");
    EXPECT_EQ(fetchAll(taken), sqlite(range));
}

}  // namespace

namespace {

// A SET of a column plus or minus a constant is worked out without a calculation per row: it gives
// what the calculation gives (the same statement with the sum in parentheses) for whole numbers,
// fractions, NULLs, sums up to the largest whole number and a negative constant (a sum past it is
// refused by both), and agrees with sqlite3 on ordinary rows; a swap and a sum of two columns
// still go through the calculation.
TEST_F(Engine, ColumnPlusConstantAgreesWithTheCalculation)
{
    const char* values[] = {"0, 0", "1, 2.5", "-7, -0.25", "NULL, NULL", "2147483646, 1e15", "-2147483640, 3.125"};
    for (const char* t : {"a", "b"}) {
        exec(std::string("CREATE TABLE ") + t + " (k INTEGER, i INTEGER, n NUMBER)", false);
        int k = 0;
        for (const char* v : values)
            exec(std::string("INSERT INTO ") + t + " VALUES (" + std::to_string(k++) + ", " + v + ")", false);
    }
    const char* changes[][2] = {{"UPDATE a SET i = i + 1, n = n - 2.5", "UPDATE b SET i = (i + 1), n = (n - 2.5)"},
                                {"UPDATE a SET n = n + 1, i = i - 3", "UPDATE b SET n = (n + 1), i = (i - 3)"},
                                {"UPDATE a SET i = i + 0.5 WHERE k < 3", "UPDATE b SET i = (i + 0.5) WHERE k < 3"}};
    for (auto& change : changes) {
        exec(change[0], false);
        exec(change[1], false);
        EXPECT_EQ(rows("SELECT k, i, n FROM a ORDER BY k"), rows("SELECT k, i, n FROM b ORDER BY k")) << change[0];
    }
    const std::vector<std::string> before = rows("SELECT k, i, n FROM a ORDER BY k");
    EXPECT_EQ(run("UPDATE a SET i = i + 4 WHERE k = 4").error, SQLENGerrOutOfRange);
    EXPECT_EQ(run("UPDATE b SET i = (i + 4) WHERE k = 4").error, SQLENGerrOutOfRange);
    EXPECT_EQ(rows("SELECT k, i, n FROM a ORDER BY k"), before);
    EXPECT_EQ(rows("SELECT k, i, n FROM b ORDER BY k"), before);

    exec("CREATE TABLE c (k INTEGER, i INTEGER, n NUMBER, m NUMBER)");
    exec("CREATE UNIQUE INDEX ck ON c (k)");
    for (int k = 0; k < 300; ++k)
        exec("INSERT INTO c VALUES (" + std::to_string(k) + ", " + (k % 11 ? std::to_string(k * 3 - 100) : "NULL") +
             ", " + std::to_string(k % 13) + ".5, " + std::to_string(k % 7) + ")");
    changeAgrees("c", "UPDATE c SET n = n + 1, i = i - 4", "k < 200");
    changeAgrees("c", "UPDATE c SET m = n, n = m", "k >= 150");
    changeAgrees("c", "UPDATE c SET n = n + m", "k < 50");
    changeAgrees("c", "UPDATE c SET k = k + 1000", "k >= 250");
    same("SELECT k, i, n, m FROM c ORDER BY k");
}

}  // namespace

namespace {

// Walks decided by the key images of their index alone, stepping from entry to entry of a leaf:
// ranges within a leaf and over many, two lower bounds, equal bounds, a column with repeated
// values and NULLs, a descending walk, and inner walks whose bounds are computed from the outer row
// beside conditions computed before any walk and at the inner level, agree with sqlite3.
TEST_F(Engine, RangesDecidedByKeyImagesAgreeWithSqlite)
{
    exec("CREATE TABLE r (k INTEGER, g INTEGER)");
    exec("CREATE UNIQUE INDEX rk ON r (k)");
    exec("CREATE INDEX rg ON r (g)");
    exec("CREATE TABLE s (a INTEGER, b INTEGER)");
    for (int i = 0; i < 1000; ++i) {
        int k = i * 7919 % 1000;
        exec("INSERT INTO r VALUES (" + std::to_string(k) + ", " + (k % 9 == 4 ? "NULL" : std::to_string(k % 13)) + ")");
    }
    for (int a = 0; a < 8; ++a)
        exec("INSERT INTO s VALUES (" + std::to_string(a) + ", " + std::to_string(a * 97 % 600) + ")");
    for (const char* where : {"k >= 100 AND k < 700", "k > 5 AND k <= 12", "k > 250 AND k > 240 AND k < 900",
                              "k >= 300 AND k <= 300", "k > 990", "k >= 0 AND k < 1"})
        same(std::string("SELECT k, g FROM r WHERE ") + where + " ORDER BY k");
    same("SELECT k FROM r WHERE k >= 100 AND k < 700 ORDER BY k DESC");
    for (const char* where : {"g >= 3 AND g < 6", "g > -1 AND g <= 0", "g >= 12"})
        EXPECT_EQ(sorted(rows(std::string("SELECT g, k FROM r WHERE ") + where)),
                  sorted(sqlite(std::string("SELECT g, k FROM r WHERE ") + where)))
            << where;
    // Values computed before any walk, at the outer level and at the inner one.
    for (const char* join : {"SELECT s.a, r.k FROM s, r WHERE s.a < 6 AND r.k >= s.b AND r.k < s.b + 80",
                             "SELECT s.a, r.k, r.g FROM s, r WHERE s.a < 2 + 3 AND r.k >= s.b * 2 - 7 AND "
                             "r.k < s.b * 2 + 30 AND r.g + 1 > s.a"})
        EXPECT_EQ(sorted(rows(join)), sorted(sqlite(join))) << join;
}

}  // namespace
