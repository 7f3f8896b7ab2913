// The built-in SQL engine over a catalog data file: statements parsed by the built-in module's
// parser run through the host callback, their rows compared with sqlite3 running the same
// statements over the same rows.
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

}  // namespace
