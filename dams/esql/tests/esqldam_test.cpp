// The ESQL module against the tests' PostgreSQL server (skipped cleanly where it cannot start):
// dispatch, logon, statements with "?" placeholders, one-row fetches, transactions, the catalog
// layouts, type names and keyword commands; and the example library run by the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dams/cli/tests/damhost.h"
#include "dams/cli/tests/programrun.h"
#include "dams/pgclient/pgclient.h"

namespace {

using damhost::row;

// Returns null and fills why when no server can be started. The environment is set for the whole
// process, so it has to be done before a session logs on.
pgtest::server* server(std::string& why)
{
    pgtest::server* pg = pgtest::sharedServer(why);
    if (pg) {
        // The runtime finds its server as libpq does.
        setenv("PGHOST", "127.0.0.1", 1);
        setenv("PGPORT", std::to_string(pg->port()).c_str(), 1);
    }
    return pg;
}

// GTEST_SKIP returns from the enclosing function, so this has to stand directly in a test's body.
// It also declares why_, which allows one use per scope.
#define ESQL_NEED_SERVER(var)                     \
    std::string why_;                             \
    pgtest::server* var = server(why_);           \
    if (!var)                                     \
        GTEST_SKIP() << "no PostgreSQL server: " << why_;

struct session {
    damhost::host host{ZV_ESQLDAM};
    damhost::host::session* s = nullptr;
    // Stays -1 when the session cannot even be opened, so testing logon for 0 covers both steps.
    int32_t logon = -1;
    explicit session(const std::string& name = "main")
    {
        s = host.open(name);
        if (s)
            logon = host.logon(s, "zvdb", pgtest::loginUser, pgtest::loginPassword);
    }
    int32_t run(const std::string& sql, DAMrowSet* set = nullptr) { return host.run(s, sql, set); }
    // Runs a statement and collects its rows. When the statement fails, the result is empty and
    // end holds its error; otherwise end gets the code that stopped the fetching, which is -5
    // after the last row.
    std::vector<row> rows(const std::string& sql, int32_t* end = nullptr)
    {
        if (int32_t e = host.run(s, sql)) {
            if (end)
                *end = e;
            return {};
        }
        return host.rows(s, end);
    }
    std::string error() { return host.error(s); }
};

// Needs no server: these answers come before any logon, and the session opened here never logs on.
TEST(Esql, AnswersTheCodesThatNeedNoSession)
{
    damhost::host h(ZV_ESQLDAM);
    ASSERT_TRUE(h.ready());
    EXPECT_EQ(h.send(nullptr, eDAMmsgGetVersion, 0), 4);
    EXPECT_EQ(h.send(nullptr, eDAMmsgCapability, 0), 1);
    EXPECT_EQ(h.send(nullptr, 2, 0), -7);
    EXPECT_EQ(h.send(nullptr, 30, 0), -1);
    auto* s = h.open("x");
    // A request for a long value without a procedure or a kept value must be refused with an error
    // of its own.
    DAMlongDataProcRecord r{0, 0, nullptr, nullptr};
    EXPECT_EQ(h.send(s, eDAMmsgGetLongDataByProc, &r), -1);
    EXPECT_EQ(h.status(s).nativeError, -619);
    char buffer[256] = {};
    DAMserverInfoRecord info{3, buffer};
    EXPECT_EQ(h.send(s, eDAMmsgGetServerInfo, &info), 0);
    EXPECT_STREQ(buffer, "?");
}

TEST(Esql, RunsStatementsWithBoundValuesAndFetchesOneRowAtATime)
{
    ESQL_NEED_SERVER(pg);
    session t;
    ASSERT_EQ(t.logon, 0) << t.error();
    // The result is ignored, since the table exists only if an earlier run left it behind.
    t.run("DROP TABLE stock");
    ASSERT_EQ(t.run("CREATE TABLE stock (code INTEGER, name VARCHAR(20), price DECIMAL(10,2), seen TIMESTAMP)"), 0)
        << t.error();
    // Multiples of 1.25 are exact in binary, so the decimals come back as 1.25, 2.5 and 3.75
    // without rounding. The stamp is bound without its hundredths flag, yet the rows expected
    // below end in 1111 because fetch sets all four flags for a datetime.
    for (int i = 1; i <= 3; ++i) {
        DAMdateStamp d{int16_t(2004), 3, 15, 10, 20, 30, 0, 1, 1, 1, 0};
        damhost::parameters p;
        p.integer(i).text("item " + std::to_string(i)).number(i * 1.25).stamp(d);
        ASSERT_EQ(t.run("INSERT INTO stock VALUES (?, ?, ?, ?)", p.set()), 0) << t.error();
    }
    // Only the time flag is set, which exercises the default date.
    DAMdateStamp timeOnly{0, 0, 0, 8, 5, 0, 0, 0, 1, 0, 0};
    damhost::parameters q;
    q.integer(4).null().null(25).stamp(timeOnly);
    ASSERT_EQ(t.run("INSERT INTO stock VALUES (?, ?, ?, ?)", q.set()), 0) << t.error();
    int32_t end = 0;
    // Runs the query without values on purpose; execute then passes no input descriptor and the
    // open fails.
    auto r = t.rows("SELECT code, name, price, seen FROM stock WHERE code < ? ORDER BY code", &end);
    EXPECT_EQ(end, -1) << "a placeholder without a value";
    EXPECT_EQ(t.host.status(t.s).nativeError, -254);
    // The automatic mode's commit of the insert came with the next prepare.
    EXPECT_EQ(pg->query("SELECT seen FROM \"ZVTEST\".stock WHERE code = 4"), "1900-01-01 08:05:00")
        << "a time without a date binds as 1 January 1900";
    damhost::parameters limit;
    limit.integer(4);
    ASSERT_EQ(t.run("SELECT code, name, price, seen FROM stock WHERE code < ? ORDER BY code", limit.set()), 0);
    r = t.host.rows(t.s, &end);
    EXPECT_EQ(end, -5);
    EXPECT_EQ(r, (std::vector<row>{{"1", "item 1", "1.25", "2004-03-15 10:20:30.00 1111"},
                                   {"2", "item 2", "2.5", "2004-03-15 10:20:30.00 1111"},
                                   {"3", "item 3", "3.75", "2004-03-15 10:20:30.00 1111"}}));
    EXPECT_EQ(t.host.fetch(t.s), -5) << "fetching past the end asks again and ends again";
    DAMstatusRecord& st = t.host.status(t.s);
    // The two fetches that met the end do not count, so the number stays at the three rows
    // delivered.
    EXPECT_EQ(st.rows, 3) << "the fetch count";
    EXPECT_NE(std::string(st.moduleText).find("Informix DAM - Development "), std::string::npos) << st.moduleText;
    t.run("DROP TABLE stock");
}

TEST(Esql, KeepsWorkUntilCommittedInGenericModeAndAfterAFailedStatement)
{
    ESQL_NEED_SERVER(pg);
    session t;
    ASSERT_EQ(t.logon, 0) << t.error();
    t.run("DROP TABLE ledger");
    ASSERT_EQ(t.run("CREATE TABLE ledger (n INTEGER)"), 0);
    // Mode 0 leaves the commit to the host; mode 1, set again further down, returns to the
    // automatic commit.
    ASSERT_EQ(t.host.send(t.s, eDAMmsgSetTransactionMode, intptr_t(0)), 0);
    ASSERT_EQ(t.run("INSERT INTO ledger VALUES (1)"), 0);
    // Fails on converting 'x' to an integer. The rows 1 and 2 found after the commit show that
    // this failure undid neither the insert before it nor the one after.
    EXPECT_EQ(t.run("INSERT INTO ledger VALUES ('x')"), -1);
    EXPECT_EQ(t.host.status(t.s).nativeError, -1213);
    ASSERT_EQ(t.run("INSERT INTO ledger VALUES (2)"), 0) << t.error();
    // This query runs outside the session under test, so it sees nothing until the commit.
    EXPECT_EQ(pg->query("SELECT count(*) FROM \"ZVTEST\".ledger"), "0");
    ASSERT_EQ(t.host.send(t.s, eDAMmsgCommit, 0), 0);
    EXPECT_EQ(pg->query("SELECT n FROM \"ZVTEST\".ledger ORDER BY n"), "1\n2");
    EXPECT_EQ(t.run("SELECT x FROM no_such_table"), -1);
    EXPECT_EQ(t.host.status(t.s).nativeError, -206);
    ASSERT_EQ(t.host.send(t.s, eDAMmsgSetTransactionMode, intptr_t(1)), 0);
    t.run("DROP TABLE ledger");
}

TEST(Esql, CatalogRowsFollowTheModulesLayouts)
{
    ESQL_NEED_SERVER(pg);
    session t;
    ASSERT_EQ(t.logon, 0) << t.error();
    t.run("DROP TABLE parts");
    ASSERT_EQ(t.run("CREATE TABLE parts (a INTEGER NOT NULL, b VARCHAR(30), c DECIMAL(8,3), d DATE)"), 0);
    // One unique index over three columns and one ordinary index: asking for all gives four rows,
    // asking for unique ones gives three.
    ASSERT_EQ(t.run("CREATE UNIQUE INDEX parts_abc ON parts (a, b, c)"), 0);
    ASSERT_EQ(t.run("CREATE INDEX parts_d ON parts (d)"), 0);
    ASSERT_EQ(t.host.send(t.s, eDAMmsgGetTables, 0), 0) << t.error();
    auto tables = t.host.rows(t.s);
    EXPECT_NE(std::find(tables.begin(), tables.end(), row{"parts"}), tables.end());
    // The table was created in lower case; the upper-case name checks that the question is matched
    // regardless of case.
    char table[] = "PARTS";
    ASSERT_EQ(t.host.send(t.s, eDAMmsgGetColumns, table), 0) << t.error();
    // Each row has the seven columns that buildOutput sets for this question. The 30 comes from
    // VARCHAR(30), the 3 is the scale of DECIMAL(8,3), and the fifth column differs only for a,
    // the one column declared NOT NULL.
    EXPECT_EQ(t.host.rows(t.s), (std::vector<row>{{"a", "#8776", "(null)", "0", "#8757", "(null)", "(null)"},
                                                 {"b", "#8760", "30", "(null)", "#8756", "(null)", "(null)"},
                                                 {"c", "#8762", "(null)", "3", "#8756", "(null)", "(null)"},
                                                 {"d", "#8764", "(null)", "(null)", "#8756", "(null)", "(null)"}}));
    int32_t all = 2;
    DAMindexesRecord ir{"parts", &all};
    ASSERT_EQ(t.host.send(t.s, eDAMmsgGetIndexes, &ir), 0) << t.error();
    int32_t end = 0;
    EXPECT_EQ(t.host.rows(t.s, &end),
              (std::vector<row>{{"a", "parts_abc", "1"}, {"b", "parts_abc", "2"}, {"c", "parts_abc", "3"},
                                {"d", "parts_d", "1"}}));
    EXPECT_EQ(end, -5);
    int32_t unique = 0;
    DAMindexesRecord ur{"parts", &unique};
    ASSERT_EQ(t.host.send(t.s, eDAMmsgGetIndexes, &ur), 0) << t.error();
    EXPECT_EQ(t.host.rows(t.s).size(), 3u);
    t.run("DROP TABLE parts");
}

// Type names and commands need a session but no logon. The steps depend on their order, because a
// command changes the names that later lines expect.
TEST(Esql, TypeNamesAndKeywordCommands)
{
    damhost::host h(ZV_ESQLDAM);
    auto* s = h.open("k");
    // The first three cases lie at the edges of the text lengths: 255 is still varchar, 256
    // becomes char, and 32767 becomes text.
    struct c {
        int16_t type, subtype;
        int32_t length;
        const char* text;
    } cases[] = {{21, 0, 255, "varchar(255)"}, {21, 0, 256, "char(256)"},  {21, 0, 32767, "text"},
                 {25, 24, 8, "float"},         {25, 2, 8, "decimal(15,2)"}, {23, 1, 0, "date"},
                 {23, 6, 0, "datetime hour to minute"}, {26, 32, 1, "smallint"}, {28, 0, 0, "byte"}};
    for (const c& k : cases)
        EXPECT_EQ(h.typeName(s, k.type, k.subtype, k.length), k.text) << k.text;
    std::string reply;
    EXPECT_EQ(h.command(s, "<verbose>"), 0) << "keywords in any case";
    EXPECT_EQ(h.command(s, "<DBVERSION> informix-se"), 0);
    EXPECT_EQ(h.typeName(s, 21, 0, 32511), "text") << "the standard engine's threshold is 32511";
    EXPECT_EQ(h.command(s, "<SETMINTEXTSIZE> 40000"), -1);
    // The threshold itself already counts as long: with 1000 set, a length of 1000 is text.
    // bindEntry draws the same line by comparing with less than.
    EXPECT_EQ(h.command(s, "<SETMINTEXTSIZE> 1000"), 0);
    EXPECT_EQ(h.typeName(s, 21, 0, 1000), "text");
    EXPECT_EQ(h.command(s, "<DBVERSION> OTHER", &reply), -1);
    EXPECT_EQ(reply, "Incorrect server variant");
    EXPECT_EQ(h.command(s, "<NOSUCH>", &reply), -1);
    EXPECT_EQ(reply, "Unsupported keyword for Informix");
    EXPECT_EQ(h.command(s, "no brackets"), -1);
}

// Plain string rewriting, so no server is needed. The condition naming the outer table moves into
// ON, while those on t alone stay in WHERE; moving them would change which rows of t are kept.
TEST(PgClient, OuterTablesOfAFromListBecomeLeftJoinsOnTheirOwnConditions)
{
    EXPECT_EQ(pgclient::outerJoins("select x.a, b.c from t x, outer u b where x.k=1 and (b.id=x.id and b.n=x.p2) "
                                   "and x.z <> 'U' order by a"),
              "select x.a, b.c FROM t x LEFT JOIN u b ON (b.id=x.id and b.n=x.p2) WHERE x.k=1 AND x.z <> 'U' order by a");
    EXPECT_EQ(pgclient::outerJoins("select a from t"), "select a from t");
    // Double-quoted strings become single-quoted ones, and the apostrophe inside has to be doubled
    // to stay part of the string.
    EXPECT_EQ(pgclient::doubleQuotedStrings("select dbinfo(\"version\",\"full\") from t where a = \"it's\""),
              "select dbinfo('version','full') from t where a = 'it''s'");
    int n = 0;
    // The question mark inside quotes is data: it keeps its form and is not counted, so n is 2.
    EXPECT_EQ(pgclient::numberQuestionMarks("insert into t values (?, '?', ?)", n), "insert into t values ($1, '?', $2)");
    EXPECT_EQ(n, 2);
}

// The example library, its logon pointed at the ESQL module: the same totals as the built-in one.
TEST(EsqlExample, TheSqlExampleRunsItsStatementsTwiceWithTheSameTotals)
{
    namespace fs = std::filesystem;
    ESQL_NEED_SERVER(pg);
    // Starts from an empty schema, because the totals below count every order in the table. The
    // login user owns it, so that the example can create its tables there.
    pg->query("DROP SCHEMA IF EXISTS exif CASCADE; CREATE SCHEMA exif AUTHORIZATION " + std::string(pgtest::loginUser));
    using pgtest::quoted;
    const char* tmp = std::getenv("ZV_TEST_TMP");
    fs::path work = fs::path(tmp ? tmp : "/tmp") / "example-esqldam";
    // Removes what a failed earlier run has left, since the directory is deleted at the end only
    // after success.
    fs::remove_all(work);
    fs::create_directories(work / "src");
    fs::create_directories(work / "bin" / "external");
    fs::create_directories(work / "run");
    // The runtime directory must be open to its owner alone, as the XDG rules ask.
    fs::permissions(work / "run", fs::perms::owner_all);
    std::string source = pgtest::readFile(fs::path(ZV_SOURCE_DIR) / "examples" / "sqlnative" / "Report.cls");
    // Asserted because with the line unchanged the example would run on the built-in module and
    // prove nothing about this one.
    ASSERT_TRUE(pgtest::replaceLine(source, "Start SQL module {ZIZOZUDE}", "Start SQL module {esqldam}"));
    ASSERT_TRUE(pgtest::replaceLine(source, "Set SQL host {./sales.df1}", "Set SQL host {zvdb}\n  Set SQL user {" + std::string(pgtest::loginUser) +
                                                          "}\n  Set SQL password {" + pgtest::loginPassword + "}"));
    std::ofstream(work / "src" / "Report.cls") << source;
    fs::copy_file(ZV_ESQLDAM, work / "bin" / "external" / "esqldam.so");
    fs::copy_file(ZV_ZARVO, work / "bin" / "zarvo");
    fs::permissions(work / "bin" / "zarvo", fs::perms::owner_all);
    fs::create_symlink(ZV_TEXT_MODULE, work / "bin" / "zarvodat.so");
    // PGOPTIONS is read by libpq, so the connections the example makes work in the exif schema
    // without its source naming it.
    const std::string env = "cd " + quoted(work.string()) + " && XDG_CONFIG_HOME=" + quoted((work / "config").string()) +
                            " XDG_STATE_HOME=" + quoted((work / "state").string()) +
                            " XDG_RUNTIME_DIR=" + quoted((work / "run").string()) +
                            " PGOPTIONS=-csearch_path=exif ZARVO_DISPLAY=headless ";
    std::string out;
    ASSERT_TRUE(pgtest::run(env + quoted(ZV_ZARVO_LIB) + " src sales.lbs 2>&1", &out)) << out;
    // The second round runs on the data of the first, so counts and sums double: East goes from 4
    // orders and 273 to 8 orders and 546.
    for (int round = 0; round < 2; ++round)
        ASSERT_TRUE(pgtest::run(env + "timeout 120 bin/zarvo /SVR sales.lbs 2>&1", &out)) << out;
    std::string log = pgtest::readFile(work / "state" / "zarvo" / "events.log");
    for (const char* line : {"East: 4 orders, 273", "North: 4 orders, 315", "South: 4 orders, 231",
                             "East: 8 orders, 546", "North: 8 orders, 630", "South: 8 orders, 462"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find(pgtest::loginPassword), std::string::npos) << "the password is in the event log";
    // Asks the database itself, so the totals do not rest on the program's log alone.
    EXPECT_EQ(pg->query("SELECT r.name, COUNT(*), SUM(o.amount) FROM exif.orders o, exif.regions r "
                        "WHERE o.region = r.code GROUP BY r.name ORDER BY r.name"),
              "East|8|546.0\nNorth|8|630.0\nSouth|8|462.0");
    // After a failure the directory stays, with its log and state for inspection.
    if (!HasFailure())
        fs::remove_all(work);
}

}  // namespace
