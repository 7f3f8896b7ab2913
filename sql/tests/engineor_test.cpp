// Conditions joined by OR over an indexed column, with and without an order that an index of the
// same column gives, compared with sqlite3 running the same statements.
#include "sql/tests/enginefixture.h"

namespace {

class EngineOr : public EngineTest {};

const char* const orConditions[] = {
    "k < 3 OR k > 18",
    "k > 18 OR k < 3",
    "k = 4 OR k = 17 OR k = 9",
    "k < 3 OR v = 'odd'",
    "v = 'odd' OR k > 17",
    "(k > 2 AND k < 6) OR (k >= 15 AND v = 'even')",
    "(k < 5 OR k > 16) AND v = 'odd'",
    "NOT (k >= 3 AND k <= 18)",
    "NOT (k < 3 OR k > 18)",
    "k < 3 OR k > 18 OR k = 10",
    "k BETWEEN 5 AND 7 OR k IN (1, 20)",
    "k < 0 OR k > 30",
    "k < 10 OR k > 5",
    "k < 3 OR k > 390",
    "k = 150 OR k = 300 OR k < 2",
};

// Every shape of a condition with OR selects the same rows in the same order, in order of the
// indexed column both ways, of the unindexed one, and in no order; over one index block and
// over many.
TEST_F(EngineOr, OrOverAnIndexedColumnAgreesWithSqlite)
{
    for (auto [unique, last] : {std::pair{"UNIQUE ", 20}, std::pair{"", 20}, std::pair{"UNIQUE ", 400}}) {
        exec("CREATE TABLE w (k INTEGER, v CHAR(10))");
        exec(std::string("CREATE ") + unique + "INDEX wk ON w (k)");
        for (int k = 1; k <= last; ++k)
            exec("INSERT INTO w VALUES (" + std::to_string(k) + ", '" + (k % 2 ? "odd" : "even") + "')");
        for (const char* where : orConditions) {
            const std::string select = std::string("SELECT k, v FROM w WHERE ") + where;
            SCOPED_TRACE(std::string(unique) + std::to_string(last) + ": " + where);
            same(select + " ORDER BY k");
            same(select + " ORDER BY k DESC");
            same(select + " ORDER BY v, k");
            EXPECT_EQ(sorted(rows(select)), sorted(sqlite(select))) << select;
        }
        exec("DROP TABLE w");
    }
}

// The same shapes over the outer table of a join, ordered by that table's index.
TEST_F(EngineOr, OrOverTheOuterTableOfAJoinAgreesWithSqlite)
{
    exec("CREATE TABLE w (k INTEGER, v CHAR(10))");
    exec("CREATE TABLE n (c INTEGER, name CHAR(10))");
    exec("CREATE UNIQUE INDEX wk ON w (k)");
    exec("CREATE UNIQUE INDEX nc ON n (c)");
    for (int k = 1; k <= 20; ++k)
        exec("INSERT INTO w VALUES (" + std::to_string(k) + ", '" + (k % 2 ? "odd" : "even") + "')");
    for (int c = 0; c <= 21; c += 3)
        exec("INSERT INTO n VALUES (" + std::to_string(c) + ", 'name " + std::to_string(c) + "')");
    for (const char* where : orConditions) {
        SCOPED_TRACE(where);
        const std::string select = std::string("SELECT w.k, n.name FROM w, n WHERE n.c >= w.k AND n.c < w.k + 3 AND (") + where + ")";
        same(select + " ORDER BY w.k");
        same(select + " ORDER BY w.k DESC");
        const std::string cross = std::string("SELECT w.k, n.c FROM w, n WHERE n.c < 7 AND (") + where + ")";
        same(cross + " ORDER BY w.k, n.c");
    }
}

}  // namespace
