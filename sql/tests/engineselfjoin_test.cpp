// A table that stands twice (or three times) after one FROM: each standing reads its own rows
// through a group, a record buffer and a step of the join of its own, the rows agree with
// sqlite3's, and the groups go with the cursor.
#include <set>

#include "calc/vartable.h"
#include "datafile/joinquery.h"
#include "datafile/search.h"
#include "sql/engineimpl.h"
#include "sql/tests/enginefixture.h"

namespace {

class EngineSelfJoin : public EngineTest {
protected:
    // staff: a tree of bosses (the top one without), pay and a department; dept: its head.
    void tables()
    {
        exec("CREATE TABLE staff (id INTEGER, boss INTEGER, name CHAR(20), pay NUMBER, dept INTEGER)");
        exec("CREATE UNIQUE INDEX staffid ON staff (id)");
        exec("CREATE TABLE dept (id INTEGER, title CHAR(20), head INTEGER)");
        const char* rows[] = {
            "1, NULL, 'Ada', 300, 1", "2, 1, 'Bo', 120, 1",   "3, 1, 'Cy', 150, 2",  "4, 2, 'Di', 80, 1",
            "5, 2, 'Ed', 95, 2",      "6, 3, 'Flo', 60, 2",   "7, 3, 'Gus', 150, 3", "8, 7, 'Hal', 40, 3",
            "9, 12, 'Ivy', 70, NULL", "10, 4, 'Jo', NULL, 1",
        };
        for (const char* r : rows)
            exec(std::string("INSERT INTO staff VALUES (") + r + ")");
        exec("INSERT INTO dept VALUES (1, 'Build', 2)");
        exec("INSERT INTO dept VALUES (2, 'Sell', 3)");
        exec("INSERT INTO dept VALUES (3, 'Ship', 7)");
    }
};

TEST_F(EngineSelfJoin, StandingsReadTheirOwnRowsAsSqliteDoes)
{
    tables();
    struct {
        const char* sql;
        bool ordered;
    } cases[] = {
        // Conditions on both standings and an equality between them.
        {"SELECT e.name, b.name FROM staff e, staff b WHERE e.boss = b.id AND e.pay > 50 AND b.pay < 200", false},
        {"SELECT e.name, b.name, e.pay FROM staff e, staff b WHERE e.boss = b.id ORDER BY b.name, e.name", true},
        {"SELECT e.name, b.name FROM staff e, staff b WHERE e.boss = b.id ORDER BY e.pay DESC, e.name", true},
        // No equality: every pair that the comparison keeps.
        {"SELECT a.id, b.id FROM staff a, staff b WHERE a.pay < b.pay AND a.id < 5 ORDER BY a.id, b.id", true},
        {"SELECT b.name, COUNT(*), SUM(e.pay) FROM staff e, staff b WHERE e.boss = b.id GROUP BY b.name "
         "ORDER BY b.name",
         true},
        {"SELECT COUNT(*), MAX(b.pay - e.pay) FROM staff e, staff b WHERE e.boss = b.id", true},
        // Three standings: each one's boss and the boss's boss.
        {"SELECT e.name, b.name, g.name FROM staff e, staff b, staff g WHERE e.boss = b.id AND b.boss = g.id "
         "ORDER BY e.name",
         true},
        {"SELECT x.id, y.id, z.id FROM staff x, staff y, staff z WHERE x.id < y.id AND y.id < z.id AND z.id < 5 "
         "ORDER BY x.id, y.id, z.id",
         true},
        // One standing by the table's own name, another table between them, star items.
        {"SELECT staff.name, b.name FROM staff, staff b WHERE staff.boss = b.id ORDER BY staff.name", true},
        {"SELECT e.name, d.title, h.name FROM staff e, dept d, staff h WHERE e.dept = d.id AND d.head = h.id "
         "AND e.id <> h.id ORDER BY e.name",
         true},
        {"SELECT * FROM staff a, staff b WHERE a.id = b.boss AND a.id > 2 ORDER BY b.id", true},
        {"SELECT b.* FROM staff a, staff b WHERE a.id = b.boss AND a.name = 'Ada' ORDER BY b.id", true},
        {"SELECT COUNT(*), MAX(d.head - e.pay) FROM staff e, dept d WHERE e.dept = d.id", true},
        {"SELECT COUNT(*), MAX(e.pay - d.head) FROM staff e, dept d WHERE e.dept = d.id", true},
        {"SELECT MAX(e.pay), MAX(b.pay) FROM staff e, staff b WHERE e.boss = b.id", true},
        {"SELECT MAX(b.pay - e.pay) FROM staff e, staff b WHERE e.boss = b.id", true},
        {"SELECT b.pay - e.pay FROM staff e, staff b WHERE e.boss = b.id ORDER BY e.id", true},
    };
    for (const auto& x : cases) {
        std::vector<std::string> got = rows(x.sql), want = sqlite(x.sql);
        EXPECT_FALSE(want.empty()) << x.sql;
        if (x.ordered)
            EXPECT_EQ(got, want) << x.sql;
        else
            EXPECT_EQ(sorted(got), sorted(want)) << x.sql;
        EXPECT_EQ(SQLENGcursorCount(), 0) << x.sql;
    }
    // The table read alone afterwards still has its own record and answers as before.
    same("SELECT name FROM staff WHERE boss = 3 ORDER BY name");
}

TEST_F(EngineSelfJoin, ChangesBetweenRunsAreSeenByEveryStanding)
{
    tables();
    const std::string sql = "SELECT e.name, b.name FROM staff e, staff b WHERE e.boss = b.id ORDER BY e.id";
    EXPECT_EQ(rows(sql), sqlite(sql));
    exec("UPDATE staff SET boss = 8 WHERE id = 9");
    exec("DELETE FROM staff WHERE id = 3");
    EXPECT_EQ(rows(sql), sqlite(sql));
}

TEST_F(EngineSelfJoin, EachStandingHasAStepAndAGroupWhileItsCursorLives)
{
    tables();
    struct {
        const char* sql;
        size_t standings;
    } cases[] = {
        {"SELECT e.name, b.name FROM staff e, staff b WHERE e.boss = b.id", 2},
        {"SELECT e.name FROM staff e, staff b, staff g WHERE e.boss = b.id AND b.boss = g.id", 3},
        {"SELECT e.name FROM staff e, dept d, staff h WHERE e.dept = d.id AND d.head = h.id", 2},
    };
    for (const auto& x : cases) {
        engineRun r = run(x.sql);
        ASSERT_EQ(r.error, 0) << x.sql;
        auto* c = static_cast<SQLENGcursor*>(r.cursor);
        const std::vector<int32_t> kinds = c->twinKinds, named = c->twinNameKinds;
        const RECREF ctx = c->ctx;
        EXPECT_EQ(kinds.size(), x.standings - 1) << x.sql;
        ASSERT_TRUE(c->query) << x.sql;
        // Every standing is a file step of its own, over a buffer of its own.
        std::vector<int32_t> stepKinds;
        std::vector<const dmbuffer*> buffers;
        {
            SQLENGuseContext use(c->data);
            for (const auto& step : c->query->steps)
                if (step->isFileStep) {
                    stepKinds.push_back(step->reference().getKind());
                    buffers.push_back(DMgetFileClass(DMcurrentTrans(), step->reference()));
                }
        }
        EXPECT_EQ(std::set<int32_t>(stepKinds.begin(), stepKinds.end()).size(), c->tables.size()) << x.sql;
        EXPECT_EQ(std::set<const dmbuffer*>(buffers.begin(), buffers.end()).size(), c->tables.size()) << x.sql;
        for (int32_t k : kinds)
            EXPECT_NE(VARTfindGroup(ctx.getContext(), ctx, k), nullptr) << x.sql;
        EXPECT_FALSE(fetchAll(r.cursor).empty()) << x.sql;
        // Gone with the cursor.
        for (int32_t k : kinds)
            EXPECT_EQ(VARTfindGroup(ctx.getContext(), ctx, k), nullptr) << x.sql;
        for (int32_t k : named)
            EXPECT_EQ(VARTfindGroup(ctx.getContext(), ctx, k), nullptr) << x.sql;
    }
}

// Rows for update where both standings stand on one record: the rows are sqlite3's, and a
// positioned update changes the record of the first standing.
TEST_F(EngineSelfJoin, RowsForUpdateWhereBothStandingsMeetOneRecord)
{
    tables();
    const std::string sql = "SELECT e.name, b.name FROM staff e, staff b WHERE e.id = b.id AND e.id < 4 ORDER BY e.id";
    engineRun all = run(sql + " FOR UPDATE");
    ASSERT_EQ(all.error, 0);
    EXPECT_EQ(fetchAll(all.cursor), sqlite(sql));
    engineRun select = run(sql + " FOR UPDATE");
    ASSERT_EQ(select.error, 0);
    DAMcbFetch fetch{select.cursor, 0, nullptr};
    ASSERT_EQ(SQLENGfetch(fetch, 0), 0);
    ASSERT_EQ(SQLENGfetch(fetch, 2), 0);  // Bo beside Bo
    engineRun u = run("UPDATE staff SET pay = e.pay + 1 WHERE CURRENT OF engine", nullptr, select.cursor);
    EXPECT_EQ(u.error, 0);
    EXPECT_EQ(u.rows, 1);
    DAMcallback(eDAMcbFreeCursor, select.cursor);
    lite("UPDATE staff SET pay = 121 WHERE id = 2");
    same("SELECT e.name, b.pay FROM staff e, staff b WHERE e.boss = b.id ORDER BY e.id");
    // A bare column of a positioned update is the first table's under its alias too.
    engineRun one = run("SELECT x.name FROM staff x WHERE x.id = 3 FOR UPDATE");
    ASSERT_EQ(one.error, 0);
    DAMcbFetch first{one.cursor, 0, nullptr};
    ASSERT_EQ(SQLENGfetch(first, 0), 0);
    EXPECT_EQ(run("UPDATE staff SET pay = 151 WHERE CURRENT OF engine", nullptr, one.cursor).error, 0);
    DAMcallback(eDAMcbFreeCursor, one.cursor);
    lite("UPDATE staff SET pay = 151 WHERE id = 3");
    same("SELECT id, pay FROM staff ORDER BY id");
    EXPECT_EQ(SQLENGcursorCount(), 0);
}

}  // namespace
