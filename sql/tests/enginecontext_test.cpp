// Each cursor of the built-in engine reads into records of its own: the application's current
// records, and those of other cursors over the same table, stay where they were through a
// SELECT, its fetches and every other statement kind, also when a statement fails; a positioned
// UPDATE changes the row its own cursor stands on.
#include "datafile/dataman.h"
#include "datafile/holders.h"
#include "datafile/records.h"
#include "datafile/search.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "sql/engineimpl.h"
#include "sql/tests/enginefixture.h"

namespace {

class EngineContext : public EngineTest {
protected:
    FVALREF k, s;  // columns of table w

    void SetUp() override
    {
        EngineTest::SetUp();
        exec("CREATE TABLE w (k INTEGER, s CHAR(20) NOT NULL)");
        exec("CREATE UNIQUE INDEX wk ON w (k)");
        for (int r = 1; r <= 20; ++r)
            exec("INSERT INTO w VALUES (" + std::to_string(r) + ", 'row " + std::to_string(r) + "')");
        engineRun r = run("SELECT k, s FROM w");
        ASSERT_EQ(r.error, 0);
        auto* c = static_cast<SQLENGcursor*>(r.cursor);
        k = c->variables[0];
        s = c->variables[1];
        DAMcallback(eDAMcbFreeCursor, r.cursor);
    }
    // What the application's record buffer of w holds now.
    static std::string current(const FVALREF& column)
    {
        fldvalbuf v;
        SQLENGreadColumn(DMcurrentTrans(), column, v);
        return show(v);
    }
    // The application stands on a record of its own making, as after a method calculated it.
    void standOn(double key, const std::string& text)
    {
        fldvalbuf a, b;
        a.setNum(key, 24);
        b.setCharData(1, text.data(), int32_t(text.size()), 0);
        ASSERT_EQ(DMassignFieldRef(DMcurrentTrans(), k, a, 0), 0);
        ASSERT_EQ(DMassignFieldRef(DMcurrentTrans(), s, b, 0), 0);
    }
    static std::string fetched(void* cursor, int direction)
    {
        DAMcbFetch fetch{cursor, 0, nullptr};
        if (SQLENGfetch(fetch, direction) != 0)
            return "end";
        auto& c = *static_cast<SQLENGcursor*>(cursor);
        return show(*SQLENGcolumnValue(c, 0)) + "|" + show(*SQLENGcolumnValue(c, 1));
    }
};

// Statements of every kind, good and failing, with the cursors they open fetched, freed or left
// open: the application's buffer keeps its record and the thread its current transaction.
TEST_F(EngineContext, StatementsLeaveTheApplicationsRecordAlone)
{
    standOn(99, "mine");
    dmtrans* before = DMcurrentTrans();
    const struct {
        const char* sql;
        int error;
    } cases[] = {
        {"SELECT k, s FROM w WHERE k > 3 ORDER BY k", 0},
        {"SELECT k, s FROM w ORDER BY s DESC", 0},
        {"SELECT COUNT(*), MAX(k) FROM w", 0},
        {"SELECT k, upper(s) FROM w WHERE k + 1 > 10", 0},
        {"UPDATE w SET s = 'changed' WHERE k BETWEEN 5 AND 7", 0},
        {"UPDATE w SET s = NULL WHERE k = 8", SQLENGerrNotNull},
        {"DELETE FROM w WHERE k = 20", 0},
        {"INSERT INTO w VALUES (21, 'new')", 0},
        {"INSERT INTO w (k) VALUES (22)", SQLENGerrNotNull},
        {"INSERT INTO w SELECT k + 100, s FROM w WHERE k < 3", 0},
        {"SELECT k FROM nosuch", SQLENGerrTable},
    };
    for (const auto& x : cases) {
        engineRun r = run(x.sql);
        EXPECT_EQ(r.error, x.error) << x.sql;
        if (r.cursor) {
            EXPECT_NE(fetched(r.cursor, 0), "end") << x.sql;
            fetched(r.cursor, 2);
            EXPECT_EQ(current(k), "99") << x.sql << " (cursor open)";
            DAMcallback(eDAMcbFreeCursor, r.cursor);
        }
        EXPECT_EQ(current(k), "99") << x.sql;
        EXPECT_EQ(current(s), "mine") << x.sql;
        EXPECT_EQ(DMcurrentTrans(), before) << x.sql;
    }
    EXPECT_EQ(rows("SELECT k, s FROM w WHERE k BETWEEN 5 AND 8 ORDER BY k"),
              (std::vector<std::string>{"5|changed", "6|changed", "7|changed", "8|row 8"}));
    EXPECT_EQ(rows("SELECT k, s FROM w WHERE k > 19 ORDER BY k"),
              (std::vector<std::string>{"21|new", "101|row 1", "102|row 2"}));
}

// Two cursors over one table fetch in turn, each from its own row; a positioned UPDATE through
// the first changes the row it stands on, whatever the other cursor and the application hold.
TEST_F(EngineContext, CursorsOverOneTableKeepTheirOwnRows)
{
    engineRun a = run("SELECT k, s FROM w WHERE k < 10 ORDER BY k FOR UPDATE");
    engineRun b = run("SELECT k, s FROM w WHERE k > 10 ORDER BY k DESC");
    ASSERT_EQ(a.error, 0);
    ASSERT_EQ(b.error, 0);
    EXPECT_EQ(fetched(a.cursor, 0), "1|row 1");
    EXPECT_EQ(fetched(b.cursor, 0), "20|row 20");
    EXPECT_EQ(fetched(a.cursor, 2), "2|row 2");
    EXPECT_EQ(fetched(b.cursor, 2), "19|row 19");
    standOn(50, "elsewhere");
    engineRun u = run("UPDATE w SET s = 'through a' WHERE CURRENT OF engine", nullptr, a.cursor);
    EXPECT_EQ(u.error, 0);
    EXPECT_EQ(u.rows, 1);
    EXPECT_EQ(fetched(a.cursor, 2), "3|row 3");
    EXPECT_EQ(fetched(b.cursor, 2), "18|row 18");
    EXPECT_EQ(current(k), "50");
    EXPECT_EQ(current(s), "elsewhere");
    DAMcallback(eDAMcbFreeCursor, a.cursor);
    DAMcallback(eDAMcbFreeCursor, b.cursor);
    EXPECT_EQ(rows("SELECT k, s FROM w WHERE k < 4 ORDER BY k"),
              (std::vector<std::string>{"1|row 1", "2|through a", "3|row 3"}));
    EXPECT_EQ(rows("SELECT k, s FROM w WHERE k > 18 ORDER BY k"), (std::vector<std::string>{"19|row 19", "20|row 20"}));
    EXPECT_EQ(current(k), "50");
}

// A cursor's data context is kept for the next cursor once it ends, reset whole: the next finds
// no record in its buffers, no error pending and no transaction open, and reads nothing of the
// rows the last one stood on; a context left open in a transaction is not kept.
TEST_F(EngineContext, AContextKeptForTheNextCursorShowsNothingOfTheLast)
{
    standOn(99, "mine");
    dmthreadctx& r = *DMthreadCtx();
    engineRun a = run("SELECT k, s FROM w WHERE k > 3 ORDER BY k");
    ASSERT_EQ(a.error, 0);
    EXPECT_EQ(fetched(a.cursor, 0), "4|row 4");
    EXPECT_EQ(fetched(a.cursor, 2), "5|row 5");
    dmtrans* first = static_cast<SQLENGcursor*>(a.cursor)->data->transaction();
    {
        // Its buffer takes the row, as a calculation over it would make it.
        SQLENGuseContext use(static_cast<SQLENGcursor*>(a.cursor)->data);
        ASSERT_EQ(current(k), "5");
    }
    TRANSsetError(*first, 1262, true);
    const int kept = r.keptContextCount;
    DAMcallback(eDAMcbFreeCursor, a.cursor);
    ASSERT_EQ(r.keptContextCount, kept + 1);
    ASSERT_EQ(r.keptContexts[kept], first);
    EXPECT_EQ(DMcurrentTrans()->pendingError, 0) << "the cursor's error stayed its own";
    dmtrans& t = *first;
    EXPECT_EQ(t.pendingError, 0);
    EXPECT_FALSE(t.active);
    EXPECT_FALSE(t.locking);
    EXPECT_EQ(t.ownBuffers, 1);
    EXPECT_EQ(t.parent, r.base);
    DMholder* holder = nullptr;
    dmbuffer* buffer = nullptr;
    ASSERT_EQ(DMbinding(t, DMfileOfRef(k), DMaccessRead, holder, buffer), 0);
    EXPECT_EQ(holder->owner, &t) << "its own buffer, kept with it";
    EXPECT_FALSE(buffer->hasCurrent());
    EXPECT_TRUE(buffer->isCleared());
    EXPECT_FALSE(buffer->pendingRow.query);
    EXPECT_FALSE(buffer->lockedAddress.isSet());

    engineRun b = run("SELECT k, s FROM w WHERE k > 100");
    ASSERT_EQ(b.error, 0);
    auto* c = static_cast<SQLENGcursor*>(b.cursor);
    ASSERT_EQ(c->data->transaction(), first) << "the context was kept";
    EXPECT_EQ(r.keptContextCount, kept);
    EXPECT_FALSE(buffer->hasCurrent());
    {
        SQLENGuseContext use(c->data);
        EXPECT_NE(current(k), "5");
        EXPECT_NE(current(s), "row 5");
    }
    EXPECT_EQ(fetched(b.cursor, 0), "end");
    DAMcallback(eDAMcbFreeCursor, b.cursor);
    EXPECT_EQ(current(k), "99");
    EXPECT_EQ(current(s), "mine");

    // Left inside a transaction of its own: freed, not kept.
    engineRun open = run("SELECT k FROM w WHERE k = 7");
    ASSERT_EQ(open.error, 0);
    const int before = r.keptContextCount;
    ASSERT_EQ(TRANSbegin(*static_cast<SQLENGcursor*>(open.cursor)->data->transaction()), 0);
    DAMcallback(eDAMcbFreeCursor, open.cursor);
    EXPECT_EQ(r.keptContextCount, before) << "it took a kept one and gave none back";
    EXPECT_EQ(rows("SELECT k, s FROM w WHERE k BETWEEN 4 AND 6 ORDER BY k"),
              (std::vector<std::string>{"4|row 4", "5|row 5", "6|row 6"}));
}

}  // namespace
