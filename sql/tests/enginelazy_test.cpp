// Rows a fetch hands out from the record bytes its query kept, without taking them into the
// table's buffer: the plain columns read from the bytes agree with the buffer's own reading, and
// whatever finds the buffer afterwards (a positioned update, a calculation, a read of the column,
// the cursor's end) finds it on the row fetched.
#include "datafile/records.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "sql/engineimpl.h"
#include "sql/tests/enginefixture.h"

namespace {

class EngineLazy : public EngineTest {
protected:
    // Texts of many lengths (empty, NULL, one byte, past one record piece), numbers with NULLs.
    void rowsOfManyLengths()
    {
        exec("CREATE TABLE w (k INTEGER, s CHAR(40), n NUMBER, t CHAR(900), g INTEGER)");
        exec("CREATE UNIQUE INDEX wk ON w (k)");
        for (int r = 0; r < 300; ++r) {
            const int k = (r * 37) % 300;
            std::string s = r % 11 == 3 ? "NULL" : "'" + std::string(size_t(r % 40), char('a' + r % 26)) + "'";
            std::string n = r % 7 == 2 ? "NULL" : std::to_string(r * 1.25);
            std::string t = r % 13 == 5 ? "'" + std::string(700, 'z') + "'" : r % 5 == 0 ? "''" : "'x" + std::to_string(r) + "'";
            std::string g = r % 9 == 4 ? "NULL" : std::to_string(r % 17);
            exec("INSERT INTO w VALUES (" + std::to_string(k) + ", " + s + ", " + n + ", " + t + ", " + g + ")");
        }
    }
    // Every row of a SELECT, fetched with the rows handed out untaken or taken at once; the
    // cursor is freed. handedOut: the fetches that left a row untaken.
    std::vector<std::string> fetchRows(const std::string& sql, bool lazy, uint32_t* handedOut = nullptr)
    {
        engineRun r = run(sql);
        EXPECT_EQ(r.error, 0) << sql;
        if (r.error)
            return {};
        auto* c = static_cast<SQLENGcursor*>(r.cursor);
        c->query->lazyRows = lazy;
        DAMcbFetch fetch{r.cursor, 0, nullptr};
        std::vector<std::string> got;
        uint32_t untaken = 0;
        for (int d = 0; SQLENGfetch(fetch, d) == 0; d = 2) {
            got.push_back(currentRow(*c));
            untaken += c->query->lazyBuffers.empty() ? 0 : 1;
        }
        if (handedOut)
            *handedOut = untaken;
        DAMcallback(eDAMcbFreeCursor, r.cursor);
        return got;
    }
    // The column as the table's buffer holds it now (what a method reading the field sees).
    static std::string throughBuffer(const FVALREF& column)
    {
        fldvalbuf v;
        SQLENGreadColumn(DMcurrentTrans(), column, v);
        return show(v);
    }
};

TEST_F(EngineLazy, RowsHandedOutUntakenAgreeWithRowsTaken)
{
    rowsOfManyLengths();
    for (const char* sql : {"SELECT k, s, n, t, g FROM w WHERE k >= 10 AND k < 290 ORDER BY k",
                            "SELECT t, k, g FROM w WHERE k > 5 ORDER BY k",
                            "SELECT s, n FROM w WHERE k < 250 AND g > 3 ORDER BY k",
                            "SELECT k, s, n, t, g FROM w ORDER BY s, k"}) {
        uint32_t untaken = 0;
        std::vector<std::string> lazy = fetchRows(sql, true, &untaken);
        EXPECT_EQ(lazy, fetchRows(sql, false)) << sql;
        EXPECT_EQ(lazy, sqlite(sql)) << sql;
        EXPECT_GT(untaken, 0u) << sql;  // the path under test ran
    }
}

// Result columns of one table side by side are read together from the row's bytes: runs broken
// by a long text, a calculation, another table's column and the same column twice agree with the
// rows taken, as do rows a transaction changed before it reads them.
TEST_F(EngineLazy, ColumnsOfOneTableReadTogetherAgree)
{
    rowsOfManyLengths();
    exec("CREATE TABLE d (c INTEGER, name CHAR(20))");
    exec("CREATE UNIQUE INDEX dc ON d (c)");
    for (int i = 0; i < 17; i += 2)
        exec("INSERT INTO d VALUES (" + std::to_string(i) + ", 'group " + std::to_string(i) + "')");
    // A calculation among the columns makes each fetch take its row (it reads the buffer).
    const struct {
        const char* sql;
        bool handedOut;
    } cases[] = {
        {"SELECT k, s, t, n, g FROM w WHERE k < 280 ORDER BY k", true},
        {"SELECT s, k, g * 2, n, g FROM w WHERE k >= 5 ORDER BY k", false},
        {"SELECT n, n, k, s FROM w WHERE k < 100 ORDER BY k", true},
        {"SELECT w.k, w.s, d.name, w.n, w.g, d.c FROM w, d WHERE w.k < 200 AND d.c = w.g ORDER BY w.k", true},
    };
    for (const auto& x : cases) {
        uint32_t untaken = 0;
        std::vector<std::string> lazy = fetchRows(x.sql, true, &untaken);
        EXPECT_EQ(lazy, fetchRows(x.sql, false)) << x.sql;
        EXPECT_EQ(lazy, sqlite(x.sql)) << x.sql;
        EXPECT_EQ(untaken > 0, x.handedOut) << x.sql;
    }
    const char* const all = cases[0].sql;
    engineRun r = run(all);
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(static_cast<SQLENGcursor*>(r.cursor)->columnRuns, (std::vector<int>{5, 4, 3, 2, 1}));
    DAMcallback(eDAMcbFreeCursor, r.cursor);

    dmtrans& t = *DMcurrentTrans();
    ASSERT_EQ(TRANSbegin(t), 0);
    exec("UPDATE w SET s = NULL, n = n * 2 WHERE k >= 40 AND k < 80");
    exec("UPDATE w SET s = 'longer than it was before the change' WHERE k >= 80 AND k < 90");
    const std::vector<std::string> inside = fetchRows(all, true);
    ASSERT_EQ(TRANSend(t, true, false, true), 0);
    EXPECT_EQ(inside, sqlite(all));
}

// Dates, times, booleans, small integers and numbers are read straight from their fixed entries
// in the row's bytes: the row stays untaken, and every value, NULLs and empty ones among them,
// agrees with the value the buffer unpacks once it took the row.
TEST_F(EngineLazy, FixedSizeColumnsOfEveryKindAgreeWithRowsTaken)
{
    exec("CREATE TABLE x (k INTEGER, d DATE, b BOOLEAN, y TINYINT, ts TIMESTAMP, h TIME, n NUMBER, f FLOAT)",
         false);
    exec("CREATE UNIQUE INDEX xk ON x (k)", false);
    for (int r = 0; r < 120; ++r) {
        auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
        const std::string day = "'" + std::to_string(1990 + r % 30) + "-" + two(1 + r % 12) + "-" + two(1 + r % 28);
        std::string d = r % 9 == 4 ? "NULL" : day + "'";
        std::string b = r % 7 == 3 ? "NULL" : r % 2 ? "1" : "0";
        std::string y = r % 11 == 6 ? "NULL" : std::to_string(r % 100);
        std::string ts = r % 8 == 5 ? "NULL" : day + " " + two(r % 24) + ":" + two(r % 60) + ":" + two((r * 7) % 60) + "'";
        std::string h = r % 10 == 1 ? "NULL" : "'" + two(r % 24) + ":" + two((r * 3) % 60) + ":00'";
        std::string n = r % 6 == 2 ? "NULL" : std::to_string(r * 2.5 - 40);
        std::string f = r % 5 == 0 ? "NULL" : std::to_string(r / 8.0);
        exec("INSERT INTO x VALUES (" + std::to_string((r * 41) % 120) + ", " + d + ", " + b + ", " + y + ", " + ts +
                 ", " + h + ", " + n + ", " + f + ")",
             false);
    }
    for (const char* sql : {"SELECT k, d, b, y, ts, h, n, f FROM x WHERE k >= 3 ORDER BY k",
                            "SELECT d, b FROM x WHERE k < 100 ORDER BY k",
                            "SELECT ts, h, y, k FROM x WHERE k > 10 ORDER BY k DESC",
                            "SELECT f, n, d FROM x ORDER BY k"}) {
        uint32_t untaken = 0;
        std::vector<std::string> lazy = fetchRows(sql, true, &untaken);
        ASSERT_FALSE(lazy.empty()) << sql;
        EXPECT_EQ(lazy, fetchRows(sql, false)) << sql;
        EXPECT_GT(untaken, 0u) << sql;  // no column made the fetch take its row
    }
    // The values are real ones: not every row empty or alike.
    std::vector<std::string> some = fetchRows("SELECT d, b, ts FROM x WHERE k < 3 ORDER BY k", true);
    ASSERT_EQ(some.size(), 3u);
    EXPECT_NE(some[0], some[1]);
    EXPECT_NE(some[0].find('|'), std::string::npos);
}

// The rows a fetch serves from the record bytes its query kept are served so only while those
// bytes still are the records: a row changed or deleted after the cursor kept it, by the
// application's transaction or by a statement of its own, is read again (a deleted one passed
// over), as is every row after the table gained a column or an index between two fetches.
TEST_F(EngineLazy, KeptRowsChangedOrAlteredAfterTheyWereKeptAreReadAgain)
{
    rowsOfManyLengths();
    const char* sql = "SELECT k, s, n, g FROM w WHERE k >= 10 AND k < 120 ORDER BY k";
    const std::vector<std::string> before = sqlite(sql);
    ASSERT_EQ(before.size(), 110u);
    struct change {
        const char* what;
        std::vector<std::string> statements;  // run after the tenth fetch
        bool inTransaction;                   // inside the application's transaction
    } changes[] = {
        {"an update of rows kept", {"UPDATE w SET s = 'changed', n = -1 WHERE k >= 22 AND k < 30"}, false},
        {"a delete of rows kept", {"DELETE FROM w WHERE k >= 24 AND k < 27"}, false},
        {"both, in the application's transaction",
         {"UPDATE w SET g = g + 1000 WHERE k = 25", "DELETE FROM w WHERE k = 31"},
         true},
        {"a column added", {"ALTER TABLE w ADD COLUMN x INTEGER"}, false},
        {"an index made", {"CREATE INDEX wg ON w (g)"}, false},
    };
    for (const auto& x : changes) {
        SCOPED_TRACE(x.what);
        std::vector<std::string> got = rowsAcrossChanges(sql, 10, x.statements, x.inTransaction, [](SQLENGcursor& c) {
            EXPECT_GT(c.query->keptTaken, 0u) << "rows were served from the kept bytes";
        });
        // The first ten as they were; the rest as the table now holds them.
        std::vector<std::string> want(before.begin(), before.begin() + 10);
        for (const std::string& row : sqlite("SELECT k, s, n, g FROM w WHERE k >= 20 AND k < 120 ORDER BY k"))
            want.push_back(row);
        EXPECT_EQ(got, want);
    }
}

// Fetches back and forth over a range, some of its rows' records kept by the fetches before and
// some not yet, give the row at each place: the first, the last, the one after and the one before
// the current row, and the end past either side.
TEST_F(EngineLazy, RowsFetchedInEveryDirectionAreTheRowsAtTheirPlaces)
{
    rowsOfManyLengths();
    const char* sql = "SELECT k, s, n FROM w WHERE k >= 3 AND k < 290 ORDER BY k";
    const std::vector<std::string> want = sqlite(sql);
    ASSERT_EQ(want.size(), 287u);
    engineRun r = run(sql);
    ASSERT_EQ(r.error, 0);
    auto* c = static_cast<SQLENGcursor*>(r.cursor);
    DAMcbFetch fetch{r.cursor, 0, nullptr};
    auto current = [&] { return currentRow(*c); };
    // Directions: 0 first, 1 last, 2 next, 3 previous; the place each lands on (0: the end).
    const struct {
        int direction;
        int place;
    } steps[] = {{0, 1}, {2, 2}, {2, 3}, {1, 287}, {3, 286}, {3, 285}, {0, 1}, {3, 0}, {2, 1}, {2, 2}, {3, 1}, {1, 287}, {2, 0}};
    for (const auto& step : steps) {
        const int e = SQLENGfetch(fetch, step.direction);
        if (step.place == 0) {
            EXPECT_EQ(e, SQLENGerrEnd) << step.direction;
            EXPECT_EQ(fetch.end, 1);
            continue;
        }
        ASSERT_EQ(e, 0) << step.direction << " to " << step.place;
        EXPECT_EQ(current(), want[size_t(step.place - 1)]) << step.direction << " to " << step.place;
    }
    EXPECT_GT(c->query->keptTaken, 0u);
    DAMcallback(eDAMcbFreeCursor, r.cursor);
}

// A calculation over the row's columns, as a result column and in the condition, reads the
// table's buffer: it finds it on the row fetched.
TEST_F(EngineLazy, CalculationsReadTheRowFetched)
{
    rowsOfManyLengths();
    same("SELECT k, g * 2 + 1, s FROM w WHERE k >= 20 AND k < 200 ORDER BY k");
    same("SELECT k, n FROM w WHERE k < 280 AND k + g > 40 ORDER BY k");
    same("SELECT k, upper(s) FROM w WHERE k BETWEEN 30 AND 60 ORDER BY k");
}

// The cursor's buffer read after a fetch and between fetches stands on the row fetched last, as
// when each fetch took its row; the application's buffer stays where it was, also after the
// cursor ends.
TEST_F(EngineLazy, TheBufferStandsOnTheRowFetchedLast)
{
    rowsOfManyLengths();
    engineRun r = run("SELECT k, s FROM w WHERE k >= 100 AND k < 200 ORDER BY k");
    ASSERT_EQ(r.error, 0);
    auto* c = static_cast<SQLENGcursor*>(r.cursor);
    const FVALREF k = c->variables[0], s = c->variables[1];
    const std::string applicationK = throughBuffer(k), applicationS = throughBuffer(s);
    DAMcbFetch fetch{r.cursor, 0, nullptr};
    ASSERT_EQ(SQLENGfetch(fetch, 0), 0);
    ASSERT_EQ(SQLENGfetch(fetch, 2), 0);
    ASSERT_FALSE(c->query->lazyBuffers.empty());
    const std::string second = show(*SQLENGcolumnValue(*c, 1));
    const uint32_t taken = c->query->lazyTaken;
    {
        SQLENGuseContext use(c->data);
        EXPECT_EQ(throughBuffer(k), "101");
        EXPECT_EQ(throughBuffer(s), second);
    }
    EXPECT_TRUE(c->query->lazyBuffers.empty());  // the first read made the buffer take it
    EXPECT_EQ(c->query->lazyTaken, taken + 1);
    EXPECT_EQ(throughBuffer(k), applicationK);
    for (int n = 0; n < 5; ++n)
        ASSERT_EQ(SQLENGfetch(fetch, 2), 0);
    ASSERT_FALSE(c->query->lazyBuffers.empty());
    DAMcallback(eDAMcbFreeCursor, r.cursor);
    EXPECT_EQ(throughBuffer(k), applicationK);
    EXPECT_EQ(throughBuffer(s), applicationS);
}

// A positioned UPDATE after fetches changes the row fetched last, not one the buffer held before.
TEST_F(EngineLazy, APositionedUpdateChangesTheRowFetchedLast)
{
    rowsOfManyLengths();
    engineRun select = run("SELECT k, s FROM w WHERE k >= 40 AND k < 60 ORDER BY k FOR UPDATE");
    ASSERT_EQ(select.error, 0);
    auto* c = static_cast<SQLENGcursor*>(select.cursor);
    DAMcbFetch fetch{select.cursor, 0, nullptr};
    ASSERT_EQ(SQLENGfetch(fetch, 0), 0);
    for (int n = 0; n < 3; ++n)
        ASSERT_EQ(SQLENGfetch(fetch, 2), 0);
    ASSERT_EQ(show(*SQLENGcolumnValue(*c, 0)), "43");
    engineRun u = run("UPDATE w SET s = 'changed', g = g + 100 WHERE CURRENT OF engine", nullptr, select.cursor);
    EXPECT_EQ(u.error, 0);
    EXPECT_EQ(u.rows, 1);
    ASSERT_EQ(SQLENGfetch(fetch, 2), 0);
    EXPECT_EQ(show(*SQLENGcolumnValue(*c, 0)), "44");
    DAMcallback(eDAMcbFreeCursor, select.cursor);
    lite("UPDATE w SET s = 'changed', g = g + 100 WHERE k = 43");
    same("SELECT k, s, n, t, g FROM w WHERE k >= 38 AND k < 50 ORDER BY k");
}

// A join's rows, its condition calculating over the outer table's columns: both tables' rows
// handed out by the fetch agree with the rows taken.
TEST_F(EngineLazy, AJoinWithACalculationOverTheOuterTableAgrees)
{
    rowsOfManyLengths();
    exec("CREATE TABLE d (c INTEGER, name CHAR(20))");
    exec("CREATE UNIQUE INDEX dc ON d (c)");
    for (int i = 0; i < 17; i += 2)
        exec("INSERT INTO d VALUES (" + std::to_string(i) + ", 'group " + std::to_string(i) + "')");
    for (const char* sql : {"SELECT d.name, w.k, w.s FROM w, d WHERE w.k < 150 AND d.c = w.g ORDER BY w.k",
                            "SELECT w.k, d.name FROM w, d WHERE w.k < 200 AND d.c = w.g AND w.k + w.g * 3 > 60 ORDER BY w.k",
                            "SELECT w.k, d.c * 10 + w.g FROM w, d WHERE d.c = w.g AND w.n > 50 ORDER BY w.k"}) {
        std::vector<std::string> lazy = fetchRows(sql, true);
        EXPECT_EQ(lazy, fetchRows(sql, false)) << sql;
        EXPECT_EQ(lazy, sqlite(sql)) << sql;
    }
}

}  // namespace

// While a join's rows are gathered, the outer table's records are handed out untaken: the inner
// table is sought with the outer row's column read from the bytes, and the rows are those the
// records give. Outer rows of many lengths and NULLs, an inner table that lacks half the keys, a
// condition calculating over the outer row and one its index decides alone.
TEST_F(EngineLazy, AJoinGatheredFromRecordsHandedOutAgrees)
{
    rowsOfManyLengths();
    exec("CREATE TABLE d (c INTEGER, name CHAR(20))");
    exec("CREATE UNIQUE INDEX dc ON d (c)");
    for (int i = 0; i < 17; i += 2)
        exec("INSERT INTO d VALUES (" + std::to_string(i) + ", 'group " + std::to_string(i) + "')");
    struct {
        const char* sql;
        bool ordered;
    } cases[] = {
        {"SELECT d.name, w.k, w.s, w.t FROM w, d WHERE w.k < 250 AND d.c = w.g ORDER BY w.k", true},
        {"SELECT d.c, w.k FROM w, d WHERE w.k >= 20 AND w.k < 280 AND d.c = w.g", false},
        {"SELECT w.k, w.n, d.name FROM w, d WHERE w.k < 290 AND d.c = w.g AND w.n * 2 > w.k ORDER BY w.k", true},
        {"SELECT w.k, d.name FROM w, d WHERE w.k > 10 AND d.c = w.g AND w.s LIKE '%a%' ORDER BY w.k", true},
        // Two leaves of the inner level read outer columns, one read again and again while the
        // gathering stays still, one after a calculation stirred it.
        {"SELECT w.k, d.c FROM w, d WHERE w.k < 260 AND d.c = w.g AND d.c < w.k ORDER BY w.k", true},
        {"SELECT w.k, d.c FROM w, d WHERE w.k < 260 AND d.c = w.g AND d.c + 1 < w.k AND w.n * 2 > w.k ORDER BY w.k",
         true},
    };
    for (const auto& x : cases) {
        engineRun r = run(x.sql);
        ASSERT_EQ(r.error, 0) << x.sql;
        const uint32_t handedOut = static_cast<SQLENGcursor*>(r.cursor)->query->lazyGathered;
        DAMcallback(eDAMcbFreeCursor, r.cursor);
        EXPECT_GT(handedOut, 100u) << x.sql;  // the path under test ran
        std::vector<std::string> got = fetchRows(x.sql, true), want = sqlite(x.sql);
        EXPECT_FALSE(want.empty()) << x.sql;
        if (x.ordered)
            EXPECT_EQ(got, want) << x.sql;
        else
            EXPECT_EQ(sorted(got), sorted(want)) << x.sql;
    }
}

// The room of one query's kept bytes goes to the next query of the thread: cursors open side by
// side and fetched in turn, one freed while the others run on and a new one opened into its room
// (after a change, over other rows), each read only its own records.
TEST_F(EngineLazy, CursorsOpenSideBySideReadTheirOwnRecordsWhenRoomIsPassedOn)
{
    rowsOfManyLengths();
    const char* wide = "SELECT k, s, n, t, g FROM w WHERE k >= 10 AND k < 290 ORDER BY k";
    const char* narrow = "SELECT k, t FROM w WHERE k > 150 ORDER BY k";
    const char* after = "SELECT k, s, g FROM w WHERE k < 120 ORDER BY k";
    auto open = [&](const char* sql) {
        engineRun r = run(sql);
        EXPECT_EQ(r.error, 0) << sql;
        if (r.cursor)
            static_cast<SQLENGcursor*>(r.cursor)->query->lazyRows = true;
        return r.cursor;
    };
    struct reading {
        void* cursor;
        const char* sql;
        std::vector<std::string> got;
        int direction = 0;
        bool more = true;
    };
    auto step = [](reading& x) {
        DAMcbFetch fetch{x.cursor, 0, nullptr};
        if (x.more && SQLENGfetch(fetch, x.direction) == 0)
            x.got.push_back(currentRow(*static_cast<SQLENGcursor*>(x.cursor)));
        else
            x.more = false;
        x.direction = 2;
    };
    reading a{open(wide), wide, {}}, b{open(narrow), narrow, {}};
    ASSERT_TRUE(a.cursor && b.cursor);
    for (int i = 0; i < 40; ++i) {
        step(a);
        step(b);
    }
    // a goes; its room is the thread's for the next query, opened after a change.
    while (a.more)
        step(a);
    DAMcallback(eDAMcbFreeCursor, a.cursor);
    EXPECT_EQ(a.got, sqlite(wide));
    exec("UPDATE w SET g = 99 WHERE k < 60");
    reading c{open(after), after, {}};
    ASSERT_TRUE(c.cursor);
    while (b.more || c.more) {
        step(b);
        step(c);
    }
    DAMcallback(eDAMcbFreeCursor, b.cursor);
    DAMcallback(eDAMcbFreeCursor, c.cursor);
    EXPECT_EQ(b.got, sqlite(narrow));
    EXPECT_EQ(c.got, sqlite(after));
}

// A positioned UPDATE of the outer table after a join's fetches changes the outer record of the
// row fetched last, and the cursor's later rows still show the records as gathered.
TEST_F(EngineLazy, APositionedUpdateAfterAJoinChangesTheOuterRowFetchedLast)
{
    rowsOfManyLengths();
    exec("CREATE TABLE d (c INTEGER, name CHAR(20))");
    exec("CREATE UNIQUE INDEX dc ON d (c)");
    for (int i = 0; i < 17; ++i)
        exec("INSERT INTO d VALUES (" + std::to_string(i) + ", 'group " + std::to_string(i) + "')");
    const char* join = "SELECT w.k, d.name FROM w, d WHERE w.k >= 60 AND w.k < 90 AND d.c = w.g ORDER BY w.k";
    const std::vector<std::string> before = sqlite(join);
    ASSERT_GE(before.size(), 6u);
    engineRun select = run(std::string(join) + " FOR UPDATE");
    ASSERT_EQ(select.error, 0);
    auto* c = static_cast<SQLENGcursor*>(select.cursor);
    EXPECT_GT(c->query->lazyGathered, 0u);
    DAMcbFetch fetch{select.cursor, 0, nullptr};
    std::vector<std::string> got;
    auto row = [&] { return show(*SQLENGcolumnValue(*c, 0)) + "|" + show(*SQLENGcolumnValue(*c, 1)); };
    ASSERT_EQ(SQLENGfetch(fetch, 0), 0);
    got.push_back(row());
    for (int n = 0; n < 3; ++n) {
        ASSERT_EQ(SQLENGfetch(fetch, 2), 0);
        got.push_back(row());
    }
    const std::string k = show(*SQLENGcolumnValue(*c, 0));
    engineRun u = run("UPDATE w SET s = 'changed', n = NULL, g = g + 1 WHERE CURRENT OF engine", nullptr, select.cursor);
    EXPECT_EQ(u.error, 0);
    EXPECT_EQ(u.rows, 1);
    while (SQLENGfetch(fetch, 2) == 0)
        got.push_back(row());
    DAMcallback(eDAMcbFreeCursor, select.cursor);
    EXPECT_EQ(got, before);
    lite("UPDATE w SET s = 'changed', n = NULL, g = g + 1 WHERE k = " + k);
    same("SELECT k, s, n, t, g FROM w WHERE k >= 55 AND k < 95 ORDER BY k");
    same(join);
}
