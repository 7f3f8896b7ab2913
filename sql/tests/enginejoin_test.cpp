// A join's inner table sought through its unique index for each outer row: values the outer rows
// bring again land on the entry found for them before, and the rows agree with sqlite3's for
// outer values in any order, NULL, negative and missing from the inner table, with the inner
// table changed in the transaction between the statements.
#include "datafile/joinquery.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "sql/engineimpl.h"
#include "sql/tests/enginefixture.h"

namespace {

class EngineJoin : public EngineTest {
protected:
    // o: 400 outer rows whose g runs over -10..59 in a scrambled order, NULL every 13th row. d: the
    // inner table, unique on c, without the multiples of 7 (missing keys), a few negative. e: an
    // inner table whose index on c holds each key three times.
    void tables()
    {
        exec("CREATE TABLE o (k INTEGER, g INTEGER, n NUMBER)");
        exec("CREATE UNIQUE INDEX ok ON o (k)");
        exec("CREATE TABLE d (c INTEGER, name CHAR(20))");
        exec("CREATE UNIQUE INDEX dc ON d (c)");
        exec("CREATE TABLE e (c INTEGER, name CHAR(20))");
        exec("CREATE INDEX ec ON e (c)");
        for (int r = 0; r < 400; ++r) {
            const int k = (r * 151) % 400;
            const std::string g = r % 13 == 6 ? "NULL" : std::to_string((r * 37) % 70 - 10);
            exec("INSERT INTO o VALUES (" + std::to_string(k) + ", " + g + ", " + std::to_string(r % 50) + ")");
        }
        for (int c = -5; c < 50; ++c)
            if (c % 7 != 0)
                exec("INSERT INTO d VALUES (" + std::to_string(c) + ", 'code " + std::to_string(c) + "')");
        for (int c = 0; c < 30; ++c)
            for (int copy = 0; copy < 3; ++copy)
                exec("INSERT INTO e VALUES (" + std::to_string(c) + ", 'copy " + std::to_string(copy) + "')");
    }
    // The rows of a join and the inner seeks that landed on a remembered entry.
    std::vector<std::string> join(const std::string& sql, uint32_t& landed)
    {
        engineRun r = run(sql);
        EXPECT_EQ(r.error, 0) << sql;
        if (r.error || !r.cursor)
            return {};
        auto* inner = static_cast<dmjoinfilestep*>(static_cast<SQLENGcursor*>(r.cursor)->query->lastStep);
        landed = inner && inner->isFileStep ? inner->probesHit : 0;
        return fetchAll(r.cursor);
    }
};

TEST_F(EngineJoin, InnerValuesMetAgainAgreeWithSqlite)
{
    tables();
    struct {
        const char* sql;
        bool ordered;
        bool remembers;  // the inner seeks land on remembered entries
    } cases[] = {
        {"SELECT o.k, d.name FROM o, d WHERE o.k < 350 AND d.c = o.g ORDER BY o.k", true, true},
        // Streamed rows (no sort) and a sort the outer walk does not give, the outer level filtered
        // by nothing of its own: it still computes the value each inner seek takes.
        {"SELECT d.c, o.k FROM o, d WHERE d.c = o.g", false, true},
        {"SELECT o.k, d.c FROM o, d WHERE d.c = o.g ORDER BY o.k", true, true},
        // Another bound of the inner level, constant and from the outer row.
        {"SELECT o.k, d.c FROM o, d WHERE o.k < 390 AND d.c = o.g AND d.c > 10 ORDER BY o.k", true, true},
        {"SELECT o.k, d.c FROM o, d WHERE o.k < 390 AND d.c = o.g AND d.c < o.n ORDER BY o.k", true, true},
        // A seek placed past the value by another outer row's bound: the entry it lands on is not
        // the value's, and a later row with the same value and a lower bound still finds its row.
        {"SELECT o.k, d.c FROM o, d WHERE o.k < 390 AND d.c = o.g AND d.c >= o.n - 20 ORDER BY o.k", true, true},
        {"SELECT o.k, d.name FROM o, d WHERE o.k >= 100 AND d.c = o.g AND o.n * 4 > o.k - 100 ORDER BY o.k", true,
         true},
        // Outer values that are fractions every other row: those rows are sought without images.
        {"SELECT o.k, d.name FROM o, d WHERE o.k < 390 AND d.c = o.n * 0.5 ORDER BY o.k", true, true},
        // An index holding each key several times is sought every time.
        {"SELECT o.k, e.name FROM o, e WHERE o.k < 200 AND e.c = o.g ORDER BY o.k, e.name", true, false},
    };
    for (const auto& x : cases) {
        uint32_t landed = 0;
        std::vector<std::string> got = join(x.sql, landed), want = sqlite(x.sql);
        EXPECT_GT(want.size(), 20u) << x.sql;
        if (x.ordered)
            EXPECT_EQ(got, want) << x.sql;
        else
            EXPECT_EQ(sorted(got), sorted(want)) << x.sql;
        EXPECT_EQ(landed > 0, x.remembers) << x.sql;
    }
}

// Inner rows renamed, given other keys, deleted and inserted (missing keys filled) in one
// transaction: each statement after a change finds the inner table as it now stands, not the
// entries a seek found before.
TEST_F(EngineJoin, InnerRowsChangedInTheTransactionAreSoughtAfresh)
{
    tables();
    const std::string sql = "SELECT o.k, o.g, d.c, d.name FROM o, d WHERE o.k < 300 AND d.c = o.g ORDER BY o.k";
    uint32_t landed = 0;
    EXPECT_EQ(join(sql, landed), sqlite(sql));
    EXPECT_GT(landed, 0u);
    dmtrans& t = *DMcurrentTrans();
    ASSERT_EQ(TRANSbegin(t), 0);
    for (const char* change : {"UPDATE d SET name = 'renamed' WHERE c < 20",
                               "UPDATE d SET c = c + 100 WHERE c >= 40 AND c < 45",
                               "DELETE FROM d WHERE c >= 20 AND c <= 25",
                               "INSERT INTO d VALUES (7, 'seven')",
                               "INSERT INTO d VALUES (14, 'fourteen')",
                               "UPDATE d SET c = 42 WHERE c = 142"}) {
        // A cursor gathered before the change and fetched after it ends as one does.
        engineRun before = run(sql);
        ASSERT_EQ(before.error, 0) << change;
        exec(change);
        EXPECT_FALSE(fetchAll(before.cursor).empty()) << change;
        EXPECT_EQ(join(sql, landed), sqlite(sql)) << change;
        EXPECT_GT(landed, 0u) << change;
    }
    ASSERT_EQ(TRANSend(t, true, false, true), 0);
    EXPECT_EQ(join(sql, landed), sqlite(sql));
}

// Rows of a join whose records are all kept are served from them while nothing changes; a change
// between the fetches (of either table, inside the application's transaction or not, a column
// added, an index made) has the later rows read again, as the tables now hold them.
TEST_F(EngineJoin, RowsServedFromKeptRecordsAreReadAgainAfterAChange)
{
    tables();
    const std::string sql = "SELECT o.k, o.n, d.c, d.name FROM o, d WHERE o.k < 300 AND d.c = o.g ORDER BY o.k";
    const std::vector<std::string> before = sqlite(sql);
    ASSERT_GT(before.size(), 100u);
    struct change {
        const char* what;
        std::vector<std::string> statements;  // run after the sixtieth fetch
        bool inTransaction;
    } changes[] = {
        {"inner rows renamed", {"UPDATE d SET name = 'renamed' WHERE c >= 0"}, false},
        {"outer rows changed and deleted",
         {"UPDATE o SET n = n + 1000 WHERE k >= 100", "DELETE FROM o WHERE k >= 150 AND k < 170"},
         false},
        {"both, in the application's transaction",
         {"UPDATE d SET name = 'again' WHERE c < 30", "UPDATE o SET n = -1 WHERE k >= 200"},
         true},
        {"a column added to the inner table", {"ALTER TABLE d ADD COLUMN x INTEGER"}, false},
        {"an index made on the outer table", {"CREATE INDEX on_ ON o (n)"}, false},
    };
    for (const auto& x : changes) {
        SCOPED_TRACE(x.what);
        const std::vector<std::string> was = sqlite(sql);
        uint32_t served = 0;
        std::vector<std::string> got = rowsAcrossChanges(sql, 60, x.statements, x.inTransaction,
                                                         [&](SQLENGcursor& c) { served = c.query->joinRowsServed; });
        EXPECT_GT(served, 0u) << "rows were served from the kept records";
        ASSERT_GE(got.size(), 60u);
        std::vector<std::string> want(was.begin(), was.begin() + 60);
        const std::string k = got[59].substr(0, got[59].find('|'));
        for (const std::string& row : sqlite("SELECT o.k, o.n, d.c, d.name FROM o, d WHERE o.k < 300 AND o.k > " + k +
                                             " AND d.c = o.g ORDER BY o.k"))
            want.push_back(row);
        EXPECT_EQ(got, want);
    }
}

// The inner records its walk stood on while the rows were gathered are kept then: every row is
// served from kept records, a row meeting its inner record for the first time too. A change made
// after the gathering, before the first fetch, has every row read as the tables now hold them.
TEST_F(EngineJoin, InnerRecordsKeptWhileGatheringServeEveryRowUntilAChange)
{
    tables();
    const std::string sql = "SELECT o.k, d.c, d.name FROM o, d WHERE o.k < 300 AND d.c = o.g ORDER BY o.k";
    const std::vector<std::string> want = sqlite(sql);
    ASSERT_GT(want.size(), 100u);
    uint32_t served = 0;
    EXPECT_EQ(rowsAcrossChanges(sql, want.size(), {}, false,
                                [&](SQLENGcursor& c) { served = c.query->joinRowsServed; }),
              want);
    EXPECT_EQ(served, uint32_t(want.size()));
    struct change {
        const char* what;
        std::vector<std::string> statements;
        bool inTransaction;
    } changes[] = {
        {"inner rows renamed", {"UPDATE d SET name = 'renamed' WHERE c >= 0"}, false},
        {"inner rows deleted and given other names, in the application's transaction",
         {"DELETE FROM d WHERE c >= 20 AND c < 30", "UPDATE d SET name = 'again' WHERE c < 10"},
         true},
    };
    for (const auto& x : changes) {
        SCOPED_TRACE(x.what);
        std::vector<std::string> got = rowsAcrossChanges(sql, 0, x.statements, x.inTransaction, [](SQLENGcursor&) {});
        EXPECT_EQ(got, sqlite(sql));
    }
}

// Fetches back and forth over a join's rows, some served from kept records and some not yet
// kept, give the row at each place, and the end past either side.
TEST_F(EngineJoin, RowsFetchedInEveryDirectionAreTheRowsAtTheirPlaces)
{
    tables();
    const std::string sql = "SELECT o.k, d.name FROM o, d WHERE o.k >= 10 AND o.k < 390 AND d.c = o.g ORDER BY o.k";
    const std::vector<std::string> want = sqlite(sql);
    const int n = int(want.size());
    ASSERT_GT(n, 100);
    engineRun r = run(sql);
    ASSERT_EQ(r.error, 0);
    auto* c = static_cast<SQLENGcursor*>(r.cursor);
    DAMcbFetch fetch{r.cursor, 0, nullptr};
    auto current = [&] { return currentRow(*c); };
    // Directions: 0 first, 1 last, 2 next, 3 previous; the place each lands on (0: the end).
    std::vector<std::pair<int, int>> steps = {{0, 1}, {2, 2}, {2, 3}, {1, n}, {3, n - 1}, {0, 1}, {3, 0}, {2, 1}};
    for (int place = 2; place <= 60; ++place)
        steps.push_back({2, place});
    for (int place = 59; place >= 40; --place)
        steps.push_back({3, place});
    steps.push_back({1, n});
    steps.push_back({2, 0});
    for (const auto& [direction, place] : steps) {
        const int e = SQLENGfetch(fetch, direction);
        if (place == 0) {
            EXPECT_EQ(e, SQLENGerrEnd) << direction;
            continue;
        }
        ASSERT_EQ(e, 0) << direction << " to " << place;
        EXPECT_EQ(current(), want[size_t(place - 1)]) << direction << " to " << place;
    }
    EXPECT_GT(c->query->joinRowsServed, 0u);
    DAMcallback(eDAMcbFreeCursor, r.cursor);
}

}  // namespace
