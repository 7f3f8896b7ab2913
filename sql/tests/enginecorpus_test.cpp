// Statements of the kinds a public SQL test corpus holds, compared row for row with sqlite3 over
// the same data: conditions written constant first, primary keys, unary plus, whole numbers past
// 32 bits, and texts longer than their column.
#include "datafile/joinquery.h"
#include "sql/tests/enginefixture.h"

namespace {

class EngineCorpus : public EngineTest {
protected:
    // n tables t1..tn(a<i> INTEGER, b<i> INTEGER, x<i> VARCHAR(40)), each of rows rows: a runs
    // 1..rows, b a scrambled 1..rows, x a text.
    void tables(int n, int rows, bool primaryKey)
    {
        for (int t = 1; t <= n; ++t) {
            const std::string s = std::to_string(t);
            exec("CREATE TABLE t" + s + "(a" + s + " INTEGER" + (primaryKey ? " PRIMARY KEY" : "") + ", b" + s +
                 " INTEGER, x" + s + " VARCHAR(40))");
            for (int r = 1; r <= rows; ++r)
                exec("INSERT INTO t" + s + " VALUES(" + std::to_string(r) + "," +
                     std::to_string((r * 7 + t) % rows + 1) + ",'table t" + s + " row " + std::to_string(r) + "')");
        }
    }
};

TEST_F(EngineCorpus, ConstantFirstConditionsFilterTheirTables)
{
    tables(5, 100, false);
    const char* cases[] = {
        "SELECT COUNT(*) FROM t1,t2,t3,t4,t5 WHERE 5=a1 AND 5=a2 AND 5=a3 AND 5=a4 AND 5=a5",
        "SELECT a1, b2, x3 FROM t1,t2,t3 WHERE 7>a1 AND 3=b2 AND 98<=a3 ORDER BY a1, b2, x3",
        "SELECT x1, x2 FROM t1, t2 WHERE 12=a1 AND b1=a2",
        "SELECT a1 FROM t1 WHERE 5 BETWEEN a1 AND b1 ORDER BY a1",
        "SELECT a1, a2 FROM t1, t2 WHERE a1 < 4 AND a2 < 4 AND a1+1 = a2 ORDER BY a1",
        // Every operator mirrored, between a constant and a column and between two tables.
        "SELECT a1 FROM t1 WHERE 50 < a1 AND 60 >= a1 AND 55 <> a1",
        "SELECT a1 FROM t1 WHERE 50 > a1 AND 45 <= a1",
        "SELECT a1, a2 FROM t1, t2 WHERE 4 > a1 AND 4 > a2 AND a2 > a1",
        "SELECT a1, a2 FROM t1, t2 WHERE 4 > a1 AND 4 > a2 AND a2 <= a1",
        "SELECT a1, b2 FROM t1, t2 WHERE 3 > a1 AND b2 = a1 + 10",
        "SELECT a1 FROM t1 WHERE NOT 5 BETWEEN a1 AND b1 AND 10 > a1",
        "SELECT a1 FROM t1 WHERE 5 BETWEEN a1 AND 8",
        "SELECT a1 FROM t1 WHERE 7 = b1 OR 3 = a1",
    };
    for (const char* sql : cases)
        EXPECT_EQ(sorted(rows(sql)), sorted(sqlite(sql))) << sql;
}

// The loops start from the table a constant filters best, whichever side of the comparison its
// column stands on and whichever way the join's equality is written, and the other table is
// reached through its key.
TEST_F(EngineCorpus, TheJoinStartsFromTheTableItsConstantsFilter)
{
    exec("CREATE TABLE big (k INTEGER PRIMARY KEY, g INTEGER, x VARCHAR(10))");
    exec("CREATE TABLE small (a INTEGER, b INTEGER)");
    for (int i = 1; i <= 300; ++i)
        exec("INSERT INTO big VALUES (" + std::to_string(i) + ", " + std::to_string(i % 7) + ", 'row " +
             std::to_string(i) + "')");
    for (int i = 1; i <= 40; ++i)
        exec("INSERT INTO small VALUES (" + std::to_string(i) + ", " + std::to_string(i * 7 % 300 + 1) + ")");
    FVALREF smallTable;
    {
        SQLENGcursor probe;
        probe.ctx = SQLENGcontext();
        ASSERT_TRUE(SQLENGresolveTable(probe, "small", smallTable));
    }
    for (const char* sql :
         {"SELECT big.x, small.a FROM big, small WHERE 5 = small.a AND big.k = small.b",
          "SELECT big.x, small.a FROM big, small WHERE small.b = big.k AND small.a = 5",
          "SELECT big.x, small.a FROM big, small WHERE big.g = 3 AND big.k = small.b AND 9 > small.a"}) {
        engineRun r = run(sql);
        ASSERT_EQ(r.error, 0) << sql;
        auto* c = static_cast<SQLENGcursor*>(r.cursor);
        ASSERT_TRUE(c->query && c->query->firstStep);
        EXPECT_EQ(c->query->firstStep->reference().getKind(), smallTable.getKind()) << sql;
        EXPECT_EQ(sorted(fetchAll(r.cursor)), sorted(sqlite(sql))) << sql;
    }
}

// A join of many small tables whose keys chain them, as a corpus's larger joins do: every table
// joined to another through its primary key or through the other's, a few filtered by constants.
TEST_F(EngineCorpus, ManyTablesChainedByTheirKeys)
{
    const int n = 35;
    tables(n, 10, true);
    std::string select = "SELECT x1", from = " FROM t1", where;
    uint32_t seed = 12345;
    auto next = [&](uint32_t m) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % m;
    };
    for (int t = 2; t <= n; ++t) {
        const std::string s = std::to_string(t), o = std::to_string(1 + next(uint32_t(t - 1)));
        select += ", x" + s;
        from += ", t" + s;
        std::string key = next(2) ? "a" + s + "=b" + o : "b" + o + "=a" + s;
        if (next(2))
            key = next(2) ? "b" + s + "=a" + o : "a" + o + "=b" + s;
        where += (where.empty() ? " WHERE " : " AND ") + key;
        if (t % 9 == 0)
            where += " AND " + std::to_string(1 + next(10)) + "<>a" + s;
    }
    const std::string sql = select + from + where;
    std::vector<std::string> want = sqlite(sql);
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(sorted(rows(sql)), sorted(want)) << sql;
}

// A primary key, as a column's constraint or as an item of its own: its columns take no NULL
// and no second row with the same key.
TEST_F(EngineCorpus, PrimaryKeyRefusesNullsAndDuplicates)
{
    exec("CREATE TABLE p1 (a INTEGER PRIMARY KEY, b VARCHAR(10))");
    exec("CREATE TABLE p2 (a INTEGER, b INTEGER NOT NULL, c VARCHAR(5), PRIMARY KEY (a, b))");
    exec("INSERT INTO p1 VALUES (1, 'x')");
    exec("INSERT INTO p1 VALUES (2, 'y')");
    exec("INSERT INTO p2 VALUES (1, 1, 'p')");
    exec("INSERT INTO p2 VALUES (1, 2, 'q')");
    EXPECT_NE(run("INSERT INTO p1 VALUES (1, 'again')").error, 0);
    EXPECT_EQ(run("INSERT INTO p1 VALUES (NULL, 'none')").error, SQLENGerrNotNull);
    EXPECT_EQ(run("INSERT INTO p1 (b) VALUES ('none')").error, SQLENGerrNotNull);
    EXPECT_NE(run("UPDATE p1 SET a = 2 WHERE a = 1").error, 0);
    EXPECT_NE(run("INSERT INTO p2 VALUES (1, 2, 'r')").error, 0);
    same("SELECT a, b FROM p1 ORDER BY a");
    same("SELECT a, b, c FROM p2 ORDER BY a, b");
    SQLPresult parsed;
    for (const char* bad : {"CREATE TABLE p3 (a INTEGER PRIMARY KEY, b INTEGER, PRIMARY KEY (b))",
                            "ALTER TABLE p1 ADD COLUMN c INTEGER PRIMARY KEY"})
        EXPECT_FALSE(SQLPparse(bad, parsed)) << bad;
    EXPECT_EQ(run("CREATE TABLE p4 (a INTEGER, PRIMARY KEY (z))").error, SQLENGerrIndexNoColumn);
}

TEST_F(EngineCorpus, UnaryPlusLeavesItsOperand)
{
    exec("CREATE TABLE t (y INTEGER, s VARCHAR(10))");
    exec("INSERT INTO t VALUES (3, 'three')");
    exec("INSERT INTO t VALUES (-4, 'minus')");
    for (const char* sql :
         {"SELECT +y FROM t ORDER BY y", "SELECT y FROM t WHERE +y = 3", "SELECT 2 * +y FROM t ORDER BY y",
          "SELECT +(y) - +2 FROM t ORDER BY y", "SELECT s FROM t WHERE 3 = +y", "SELECT +s FROM t ORDER BY s"})
        same(sql);
}

// Whole numbers past 32 bits: arithmetic and sums widen to numbers, as SQLite's 64-bit integers
// give them; a value that its integer column cannot hold is refused, never cut to the limit.
TEST_F(EngineCorpus, WholeNumbersPast32BitsWidenOrFail)
{
    exec("CREATE TABLE t (y INTEGER, z INTEGER)");
    exec("INSERT INTO t VALUES (3, 2000000000)");
    exec("INSERT INTO t VALUES (-2, 2000000000)");
    exec("INSERT INTO t VALUES (7, NULL)");
    for (const char* sql : {"SELECT y+2147483647 FROM t ORDER BY y", "SELECT y*1000000000 FROM t ORDER BY y",
                            "SELECT y-2147483647-2 FROM t ORDER BY y", "SELECT SUM(y*1000000000) FROM t",
                            "SELECT SUM(z), AVG(z), MAX(z * 2) FROM t", "SELECT z+z FROM t ORDER BY y",
                            "SELECT y FROM t WHERE y*1000000000 > 2147483647", "SELECT -z-z FROM t ORDER BY y",
                            "SELECT y, SUM(z+z) FROM t GROUP BY y"})
        same(sql);
    EXPECT_EQ(run("UPDATE t SET z = z + z WHERE y = 3").error, SQLENGerrOutOfRange);
    EXPECT_EQ(run("INSERT INTO t VALUES (1, 3000000000)").error, SQLENGerrOutOfRange);
    EXPECT_EQ(run("INSERT INTO t (y, z) SELECT y, z * 2 FROM t WHERE y = 3").error, SQLENGerrOutOfRange);
    same("SELECT y, z FROM t ORDER BY y");
}

// A text longer than its column is refused, whatever brings it (a literal, a bound value, an
// UPDATE, an INSERT from a SELECT), and every character of one that fits is kept.
TEST_F(EngineCorpus, TextLongerThanItsColumnIsRefused)
{
    exec("CREATE TABLE t (k INTEGER, s VARCHAR(5))");
    exec("CREATE TABLE w (k INTEGER, s VARCHAR(40))");
    exec("INSERT INTO w VALUES (1, 'abcdefghij')");
    exec("INSERT INTO t VALUES (1, 'abcde')");
    exec("INSERT INTO t VALUES (2, 'a\tb''c')");
    EXPECT_EQ(run("INSERT INTO t VALUES (3, 'abcdefghij')").error, SQLENGerrTooLong);
    engineBinds binds;
    EXPECT_EQ(run("INSERT INTO t VALUES (3, ?)", binds.text("abcdef").rowSet()).error, SQLENGerrTooLong);
    EXPECT_EQ(run("UPDATE t SET s = 'abcdefghij' WHERE k = 1").error, SQLENGerrTooLong);
    EXPECT_EQ(run("INSERT INTO t SELECT k, s FROM w").error, SQLENGerrTooLong);
    same("SELECT k, s FROM t ORDER BY k");
    EXPECT_EQ(rows("SELECT s FROM t WHERE k = 2"), std::vector<std::string>{"a\tb'c"});
}

}  // namespace
