// The OCI modules against the tests' PostgreSQL server: dispatch, logon, statements with bind
// marks, batches, transactions, FOR UPDATE with WHERE CURRENT OF, the error record, and both
// modules over one set of cases.
#include <gtest/gtest.h>

#include <cstring>

#include "dams/oracle/tests/support.h"

namespace {

using damhost::row;

// The parameter is the path of a module's shared object. Cases compare it with ZV_OCIDAM7 by
// content to choose what differs between the two: table names, and how the logon is spelled.
class BothModules : public ::testing::TestWithParam<const char*> {};
INSTANTIATE_TEST_SUITE_P(Oci, BothModules, ::testing::ValuesIn(ociModules), [](const auto& info) {
    return std::strcmp(info.param, ZV_OCIDAM7) == 0 ? std::string("Older") : std::string("Newer");
});

// Runs without OCI_NEED_SERVER: the slot is opened but never logged on, so each answer here comes
// from the module alone.
TEST_P(BothModules, AnswersTheCodesThatNeedNoServer)
{
    damhost::host h(GetParam());
    ASSERT_TRUE(h.ready());
    EXPECT_EQ(h.send(nullptr, 30, 0), 1);
    EXPECT_EQ(h.send(nullptr, eDAMmsgLogon, 0), -1) << "a null slot holds no cursor";
    auto* s = h.open("a");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(h.send(s, eDAMmsgGetVersion, 0), 4);
    EXPECT_EQ(h.send(s, eDAMmsgCapability, 0), 1);
    for (int code : {3, 25, 29})
        EXPECT_EQ(h.send(s, code, 0), 0) << code;
    // The size is passed by address. 255 is the upper limit, so 256 is the first value refused.
    int32_t size = 0;
    EXPECT_EQ(h.send(s, eDAMmsgSetBatchSize, &size), 0) << "0 means 255";
    size = 256;
    EXPECT_EQ(h.send(s, eDAMmsgSetBatchSize, &size), -1);
    // Commit and rollback need a logon.
    EXPECT_EQ(h.send(s, eDAMmsgCommit, 0), -1);
    EXPECT_EQ(h.send(s, eDAMmsgRollback, 0), -1);
    // The refused commit and rollback answer -1 but leave the error record as it was, so a host
    // can't rely on errorText alone to notice them.
    DAMstatusRecord& st = h.status(s);
    EXPECT_STREQ(st.errorText, "Ok");
    EXPECT_EQ(st.nativeError, 0);
}

TEST_P(BothModules, RunsTheStatementsOfAnOrderBookWithBoundValues)
{
    // The macro declares pg, so it has to come before the session, whose constructor logs on to
    // that server and leaves the result in t.logon.
    OCI_NEED_SERVER(pg);
    ocitest::session t(GetParam(), *pg);
    ASSERT_EQ(t.logon, 0) << t.error();
    // Both modules log on as the same user and so share a schema; a table name for each keeps
    // their runs apart.
    const std::string table = std::strcmp(GetParam(), ZV_OCIDAM7) == 0 ? "book7" : "book8";
    // The result is ignored on purpose: the drop clears what an interrupted run left behind, and
    // fails when there is no such table.
    t.run("DROP TABLE " + table);
    ASSERT_EQ(t.run("CREATE TABLE " + table + " (region INTEGER, name VARCHAR2(20), amount NUMBER(10,2), at DATE)"), 0)
        << t.error();
    // The amount grows with i, so ORDER BY amount gives the rows back in the order they were
    // inserted and row 0 is i = 1. i also serves as the day of the month, so it can't go past 31
    // here.
    for (int i = 1; i <= 25; ++i) {
        DAMdateStamp d{int16_t(2004), 3, uint8_t(i), 10, 20, 30, 0, 1, 1, 1, 0};
        damhost::parameters p;
        // The values are bound by position: their order must be that of the [][] marks in the
        // INSERT.
        p.integer(i % 3).text("Region " + std::to_string(i % 3)).number(i * 10.5).stamp(d);
        ASSERT_EQ(t.run("INSERT INTO " + table + " VALUES ([][], [][], [][], [][])", p.set()), 0) << t.error();
    }
    // Batches of 10 over 25 rows: 10, 10, 5, then the end.
    ASSERT_EQ(t.run("SELECT region, name, amount, at FROM " + table + " ORDER BY amount"), 0) << t.error();
    DAMrowSet* set = t.host->results(t.s);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->columnCount, 4);
    EXPECT_EQ(set->rowsPerBatch, 10);
    std::vector<int32_t> batches;
    int32_t e = 0;
    std::string firstDate, firstName, firstAmount;
    // A short batch still answers 0. The 5 rows of the third fetch are counted in the loop, and
    // the end, -5, comes with the fourth.
    while ((e = t.host->fetch(t.s)) == 0) {
        // The cells of row 0 are copied during the first batch, because the same set is filled
        // again by the next fetch.
        if (batches.empty()) {
            firstName = t.host->cell(t.s, set, 1, 0);
            firstAmount = t.host->cell(t.s, set, 2, 0);
            firstDate = t.host->cell(t.s, set, 3, 0);
        }
        batches.push_back(set->rowsHeld);
    }
    EXPECT_EQ(e, -5);
    EXPECT_EQ(batches, (std::vector<int32_t>{10, 10, 5}));
    EXPECT_EQ(firstName, "Region 1");
    EXPECT_EQ(firstAmount, "10.5");
    EXPECT_EQ(firstDate, "2004-03-01 10:20:30.00 1110");
    // The column was declared NUMBER(10,2), yet its declared scale does not reach the host.
    EXPECT_EQ(set->columns[2].scale, 24) << "every NUMBER is a floating number";

    // The totals by region with GROUP BY, as the example's report asks for them.
    auto totals = t.rows("SELECT name, COUNT(*), SUM(amount) FROM " + table + " GROUP BY name ORDER BY name", &e);
    EXPECT_EQ(e, -5);
    // Region 0 holds i = 3, 6 ... 24: 8 rows whose i add up to 108, and 108 * 10.5 = 1134. Region
    // 1 also gets i = 25, hence 9 rows, 117 * 10.5 = 1228.5.
    EXPECT_EQ(totals, (std::vector<row>{{"Region 0", "8", "1134"}, {"Region 1", "9", "1228.5"},
                                        {"Region 2", "8", "1050"}}));
    EXPECT_EQ(t.run("DROP TABLE " + table), 0);
}

TEST_P(BothModules, TwoStatementsOfOneTextRunInOneExecute)
{
    OCI_NEED_SERVER(pg);
    ocitest::session t(GetParam(), *pg);
    ASSERT_EQ(t.logon, 0) << t.error();
    const std::string table = std::strcmp(GetParam(), ZV_OCIDAM7) == 0 ? "pair7" : "pair8";
    t.run("DROP TABLE " + table);
    ASSERT_EQ(t.run("CREATE TABLE " + table + " (n INTEGER)"), 0) << t.error();
    damhost::parameters p;
    // One list serves both statements: the mark of the first takes 1, the mark of the second goes
    // on with 2.
    p.integer(1).integer(2);
    ASSERT_EQ(t.run("INSERT INTO " + table + " VALUES ([][]);INSERT INTO " + table + " VALUES ([][])", p.set()), 0)
        << t.error();
    // The schema is quoted because PostgreSQL folds unquoted names to lower case.
    EXPECT_EQ(pg->query("SELECT n FROM \"ZVTEST\"." + table + " ORDER BY n"), "1\n2");
    t.run("DROP TABLE " + table);
}

TEST_P(BothModules, AutomaticModeCommitsEachStatementAndGenericModeWaitsForTheHost)
{
    OCI_NEED_SERVER(pg);
    ocitest::session t(GetParam(), *pg);
    ASSERT_EQ(t.logon, 0) << t.error();
    const std::string table = std::strcmp(GetParam(), ZV_OCIDAM7) == 0 ? "tx7" : "tx8";
    t.run("DROP TABLE " + table);
    ASSERT_EQ(t.run("CREATE TABLE " + table + " (n INTEGER)"), 0);
    ASSERT_EQ(t.run("INSERT INTO " + table + " VALUES (1)"), 0);
    // pg->query reads through a connection other than the module's, so it sees committed rows
    // only. That is what makes these counts a test of the commit.
    EXPECT_EQ(pg->query("SELECT count(*) FROM \"ZVTEST\"." + table), "1") << "committed at once";
    // 0 is generic mode, 1 automatic. No mode was set before this, so the insert above shows that
    // a new logon starts in automatic mode.
    ASSERT_EQ(t.host->send(t.s, eDAMmsgSetTransactionMode, intptr_t(0)), 0);
    ASSERT_EQ(t.run("INSERT INTO " + table + " VALUES (2)"), 0);
    EXPECT_EQ(pg->query("SELECT count(*) FROM \"ZVTEST\"." + table), "1") << "not yet committed";
    ASSERT_EQ(t.host->send(t.s, eDAMmsgRollback, 0), 0);
    ASSERT_EQ(t.run("INSERT INTO " + table + " VALUES (3)"), 0);
    ASSERT_EQ(t.host->send(t.s, eDAMmsgCommit, 0), 0);
    EXPECT_EQ(pg->query("SELECT n FROM \"ZVTEST\"." + table + " ORDER BY n"), "1\n3");
    // A failing statement undoes only itself.
    EXPECT_EQ(t.run("INSERT INTO " + table + " VALUES ('x')"), -1);
    ASSERT_EQ(t.run("INSERT INTO " + table + " VALUES (4)"), 0) << t.error();
    ASSERT_EQ(t.host->send(t.s, eDAMmsgCommit, 0), 0);
    EXPECT_EQ(pg->query("SELECT n FROM \"ZVTEST\"." + table + " ORDER BY n"), "1\n3\n4");
    // Back in automatic mode, the drop needs no commit from the host.
    ASSERT_EQ(t.host->send(t.s, eDAMmsgSetTransactionMode, intptr_t(1)), 0);
    t.run("DROP TABLE " + table);
}

TEST_P(BothModules, ReportsTheServersErrorAsANegativeNumber)
{
    OCI_NEED_SERVER(pg);
    ocitest::session t(GetParam(), *pg);
    ASSERT_EQ(t.logon, 0) << t.error();
    EXPECT_EQ(t.run("SELECT a FROM no_such_table"), -1);
    DAMstatusRecord& st = t.host->status(t.s);
    // Oracle's number for a missing table, ORA-00942, with its sign turned, although the server is
    // PostgreSQL.
    EXPECT_EQ(st.nativeError, -942);
    EXPECT_NE(std::string(st.errorText).find("no_such_table"), std::string::npos) << st.errorText;
    EXPECT_NE(std::string(st.moduleText).find("DAM -"), std::string::npos);
}

TEST_P(BothModules, RefusesAWrongPassword)
{
    OCI_NEED_SERVER(pg);
    // Built on the bare host, since ocitest::session would log on with the right password.
    damhost::host h(GetParam());
    auto* s = h.open("x");
    ASSERT_NE(s, nullptr);
    // The older module takes the connect string after an @ in the user name and an empty host; the
    // newer one takes it as the host.
    if (std::strcmp(GetParam(), ZV_OCIDAM7) == 0) {
        std::string user = std::string(pgtest::loginUser) + "@" + pg->connectString();
        EXPECT_EQ(h.logon(s, "", user.c_str(), "wrong"), -1);
    } else {
        EXPECT_EQ(h.logon(s, pg->connectString().c_str(), pgtest::loginUser, "wrong"), -1);
    }
    // ORA-01017, invalid user name or password.
    EXPECT_EQ(h.status(s).nativeError, -1017);
}

TEST_P(BothModules, UpdatesTheCurrentRowOfAQueryForUpdate)
{
    OCI_NEED_SERVER(pg);
    damhost::host h(GetParam());
    auto* reader = h.open("READER");
    ASSERT_EQ(ocitest::session::logOn(h, reader, GetParam(), *pg), 0) << h.error(reader);
    // Opened from reader, the writer shares its logon and therefore its transaction. On a logon of
    // its own, its UPDATE would wait for the row the reader has locked.
    auto* writer = h.open("writer", reader);
    ASSERT_NE(writer, nullptr);
    const std::string table = std::strcmp(GetParam(), ZV_OCIDAM7) == 0 ? "cur7" : "cur8";
    h.run(writer, "DROP TABLE " + table);
    ASSERT_EQ(h.run(writer, "CREATE TABLE " + table + " (id INTEGER, a VARCHAR2(10))"), 0) << h.error(writer);
    ASSERT_EQ(h.run(writer, "INSERT INTO " + table + " VALUES (1, 'one')"), 0);
    ASSERT_EQ(h.run(writer, "INSERT INTO " + table + " VALUES (2, 'two')"), 0);
    // Generic mode: the rows stay locked while the query is read.
    ASSERT_EQ(h.send(reader, eDAMmsgSetTransactionMode, intptr_t(0)), 0);
    ASSERT_EQ(h.run(reader, "SELECT a FROM " + table + " x WHERE id = 2 FOR UPDATE"), 0) << h.error(reader);
    DAMinfoRowRecord info{};
    // The length of the keyword: GETSQLSENT has 10 characters.
    int32_t length = 10;
    info.length = &length;
    info.keyword = "GETSQLSENT";
    ASSERT_EQ(h.send(reader, eDAMmsgGetInfoRow, &info), 0);
    // The module adds the row's ROWID to the select list, qualified by the table's alias x; WHERE
    // CURRENT OF needs it to find the row again.
    EXPECT_NE(std::string(info.answer).find(", X.ROWID ROWID00 FROM"), std::string::npos) << info.answer;
    DAMrowSet* set = h.results(reader);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->columnCount, 1) << "the ROWID column is hidden from the host";
    // The callback must convert to a plain function pointer, so it can't capture and counts in a
    // static. The static outlives the case, hence the reset for the second module.
    static int described = 0;
    described = 0;
    DAMhostDescribeRowFn count = [](int32_t, const DAMdescribeRecord*) -> int16_t {
        ++described;
        return 0;
    };
    EXPECT_EQ(h.send(reader, eDAMmsgDescribe, reinterpret_cast<intptr_t>(count)), 0) << "the describe stops before it";
    EXPECT_EQ(described, 1);
    ASSERT_EQ(h.fetch(reader), 0) << h.error(reader);
    EXPECT_EQ(h.cell(reader, set, 0), "two");
    // WHERE CURRENT OF means the row before nextRow, so 1 names row 0 of the batch.
    set->nextRow = 1;  // the host took the first row
    // The cursor was opened as READER and is named in lower case here: the case of the name does
    // not matter.
    ASSERT_EQ(h.run(writer, "UPDATE " + table + " SET a = 'TWO' WHERE CURRENT OF reader"), 0) << h.error(writer);
    // Sent on the reader, the commit also makes the writer's update visible to pg->query.
    ASSERT_EQ(h.send(reader, eDAMmsgCommit, 0), 0);
    EXPECT_EQ(pg->query("SELECT a FROM \"ZVTEST\"." + table + " ORDER BY id"), "one\nTWO");
    // A cursor that did not select FOR UPDATE cannot be named.
    auto* plain = h.open("PLAIN", reader);
    ASSERT_EQ(h.run(plain, "SELECT a FROM " + table), 0);
    EXPECT_EQ(h.run(writer, "UPDATE " + table + " SET a = 'x' WHERE CURRENT OF plain"), -1);
    // ORA-01001, invalid cursor.
    EXPECT_EQ(h.status(writer).nativeError, -1001);
    h.run(writer, "DROP TABLE " + table);
}

TEST_P(BothModules, TwoCursorsShareOneLogonUntilTheLastGoes)
{
    OCI_NEED_SERVER(pg);
    damhost::host h(GetParam());
    auto* first = h.open("first");
    ASSERT_EQ(ocitest::session::logOn(h, first, GetParam(), *pg), 0);
    auto* second = h.open("second", first);
    ASSERT_NE(second, nullptr);
    // Counts the server's sessions of the test user while both cursors are open, as the figure
    // that must change after the last close.
    std::string before = pg->query("SELECT count(*) FROM pg_stat_activity WHERE usename = 'zvtest'");
    EXPECT_EQ(h.close(first), 0);
    auto r = [&] {
        h.run(second, "SELECT 1 FROM dual");
        return h.rows(second);
    }();
    EXPECT_EQ(r, (std::vector<row>{{"1"}})) << "the logon is kept";
    EXPECT_EQ(h.close(second), 0);
    // The server ends a session a little after the client disconnects, so the count is polled, for
    // about a second at most (50 times 20 ms).
    for (int i = 0; i < 50 && pg->query("SELECT count(*) FROM pg_stat_activity WHERE usename = 'zvtest'") == before; ++i)
        usleep(20000);
    EXPECT_NE(pg->query("SELECT count(*) FROM pg_stat_activity WHERE usename = 'zvtest'"), before)
        << "the last cursor logs off";
}

}  // namespace
