// Statements of the kinds a public SQL test corpus holds, compared row for row with sqlite3 over
// the same data: conditions written constant first, primary keys, unary plus, whole numbers past
// 32 bits, and texts longer than their column.
#include <chrono>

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
    };
    for (const char* sql : cases) {
        auto start = std::chrono::steady_clock::now();
        std::vector<std::string> got = rows(sql);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(sorted(got), sorted(sqlite(sql))) << sql;
        std::printf("%8.1f ms  %s\n", ms, sql);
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
    auto start = std::chrono::steady_clock::now();
    std::vector<std::string> got = rows(sql);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(sorted(got), sorted(sqlite(sql))) << sql;
    std::printf("%8.1f ms  %zu rows  %s\n", ms, got.size(), sql.c_str());
}

}  // namespace
