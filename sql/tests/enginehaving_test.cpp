// A HAVING condition over the groups: one that names an aggregate keeps the groups it holds for,
// row for row as sqlite3 keeps them; one without stays a condition on the rows.
#include "sql/tests/enginefixture.h"

namespace {

class EngineHaving : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        exec("CREATE TABLE emp (id INTEGER, dept VARCHAR(10), salary INTEGER, bonus NUMBER)");
        const char* rows[] = {"1, 'sales', 30, 1.5", "2, 'sales', 50, NULL", "3, 'dev', 70, 2", "4, 'dev', 20, NULL",
                              "5, 'dev', 10, 0.5",   "6, 'ops', NULL, NULL", "7, 'hr', 40, 4",  "8, 'ops', NULL, 1",
                              "9, 'hr', 45, NULL",   "10, 'qa', 15, 3"};
        for (const char* r : rows)
            exec(std::string("INSERT INTO emp VALUES (") + r + ")");
    }
};

TEST_F(EngineHaving, AggregatesInHavingKeepTheirGroups)
{
    for (const char* sql : {
             "SELECT dept, SUM(salary) FROM emp GROUP BY dept HAVING SUM(salary) > 60 ORDER BY dept",
             "SELECT dept, COUNT(*) FROM emp GROUP BY dept HAVING COUNT(*) >= 2 AND dept <> 'hr' ORDER BY dept",
             "SELECT dept FROM emp GROUP BY dept HAVING MAX(salary) BETWEEN 40 AND 50 OR COUNT(*) = 1 ORDER BY dept",
             "SELECT dept, AVG(salary) FROM emp GROUP BY dept HAVING NOT AVG(salary) < 30 ORDER BY dept",
             "SELECT dept FROM emp GROUP BY dept HAVING COUNT(*) IN (1, 3) ORDER BY dept",
             // ops has no salary: its SUM is NULL, neither above 50 nor not above it.
             "SELECT dept FROM emp GROUP BY dept HAVING NOT SUM(salary) > 50 ORDER BY dept",
             "SELECT dept FROM emp GROUP BY dept HAVING SUM(salary) > 50 OR COUNT(*) = 2 ORDER BY dept",
             "SELECT dept, MIN(bonus) FROM emp GROUP BY dept HAVING (MIN(bonus) < 2 OR SUM(salary) > 80) AND "
             "COUNT(bonus) > 0 ORDER BY dept DESC",
             "SELECT dept, COUNT(*) FROM emp WHERE id > 2 GROUP BY dept HAVING SUM(salary) * 2 > COUNT(*) * 50 "
             "ORDER BY dept",
             "SELECT COUNT(*), SUM(salary) FROM emp HAVING COUNT(*) > 5",
             "SELECT COUNT(*) FROM emp HAVING COUNT(*) > 100",
             "SELECT dept FROM emp GROUP BY dept HAVING dept > 'ops' ORDER BY dept",
         })
        same(sql);
    // A column outside the GROUP BY list has no value for a group.
    EXPECT_EQ(run("SELECT dept FROM emp GROUP BY dept HAVING salary > COUNT(*)").error, SQLENGerrNotGrouped);
}

// A condition over a join's groups: each region's orders against its one target.
TEST_F(EngineHaving, AJoinsGroupsAgainstAnotherTablesValue)
{
    exec("CREATE TABLE regions (code INTEGER, name VARCHAR(20))");
    exec("CREATE TABLE orders (region INTEGER, amount NUMERIC)");
    exec("CREATE TABLE targets (region INTEGER PRIMARY KEY, amount NUMERIC)");
    for (const char* sql : {"INSERT INTO regions VALUES (1, 'North')", "INSERT INTO regions VALUES (2, 'South')",
                            "INSERT INTO targets VALUES (1, 300)", "INSERT INTO targets VALUES (2, 250)",
                            "INSERT INTO orders VALUES (1, 200)", "INSERT INTO orders VALUES (1, 150.5)",
                            "INSERT INTO orders VALUES (2, 100)", "INSERT INTO orders VALUES (9, 1000)"})
        exec(sql);
    same("SELECT r.name, SUM(o.amount) FROM orders o, regions r, targets t WHERE o.region = r.code AND "
         "t.region = r.code GROUP BY r.name HAVING SUM(o.amount) > MAX(t.amount) ORDER BY r.name");
    same("SELECT r.name, SUM(o.amount), MAX(t.amount) FROM orders o, regions r, targets t WHERE o.region = r.code AND "
         "t.region = r.code GROUP BY r.name ORDER BY r.name");
}

}  // namespace
