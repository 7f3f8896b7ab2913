// bench/clidam: the CLI data access module against a PostgreSQL server it starts (as the tests
// do), side by side with libpq doing the same work, and psql for the bulk fetch.
//
//   fetch_bulk    100,000 rows of 4 columns (integer, varchar, numeric, timestamp), every value read
//   select_key    10,000 executions of a prepared one-row select with a bound key
//   insert_bound  10,000 bound inserts in one transaction
//   long_text     1,000 values of 100 KB written bound, then read back
//
// Each figure is timed four ways, to say where the time goes: "odbc" is the bare ODBC calls a
// module makes (unixODBC and the PostgreSQL driver: the driver's share), "module" is the module's
// messages sent directly (the module's share on top), "zarvo" is the host's SQL layer (sessions,
// cursors, values and lists: the host's conversion on top); fetch_bulk also times the bare calls
// fetching 100 rows a call ("odbc-blocks"). Best of three runs each; the output
// ends with "ratio NAME VALUE" lines, zarvo/libpq (and zarvo/psql for fetch_bulk). Built only in
// a Release build (bench_clidam), run by hand.
#include <libpq-fe.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "calc/valueref.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/strings.h"
#include "core/textmodule.h"
#include "core/threadrec.h"
#include "dams/cli/tests/damhost.h"
#include "dams/cli/tests/hoststatement.h"
#include "dams/cli/tests/pgserver.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "rows/qlist.h"
#include "sql/cursor.h"
#include "sql/errnums.h"
#include "sql/modules.h"
#include "sql/session.h"
#include "sql/sessionlist.h"
#include "sql/statement.h"
#include "values/fldval.h"

namespace {

constexpr int bulkRows = 100000;
// Keys are made as i % 10000 + 1, so 10,000 runs ask for each row of the table keys once.
constexpr int keyRuns = 10000;
constexpr int insertRuns = 10000;
constexpr int longRuns = 1000;
// 102,400 bytes a value, so the 1,000 rows of long_text come to 102,400,000 bytes in each
// direction.
constexpr size_t longSize = 100 * 1024;

using clock_type = std::chrono::steady_clock;

// Gives the shortest turn in milliseconds, since other load on the machine can only lengthen a
// turn. The work runs several times against the same tables, so it must bring them back to its own
// starting state: the insert figures begin with a TRUNCATE for this.
double bestOf(int turns, const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < turns; ++i) {
        auto start = clock_type::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(clock_type::now() - start).count());
    }
    return best;
}

// Does not return, so callers go on without a check of their own. Status 2 means that the
// benchmark could not run, not that a figure was bad.
[[noreturn]] void die(const std::string& why)
{
    std::fprintf(stderr, "bench_clidam: %s\n", why.c_str());
    std::exit(2);
}

// Each contender stores its sum here. A write to a volatile cannot be dropped by the compiler, so
// the reads that make up the sum stay in the timed work.
volatile double sink = 0;

// Shared by all contenders and made before main, so building it is in no figure. It holds no zero
// byte, which lets libpq take it as a C string.
const std::string longValue(longSize, 'L');

// ---- libpq --------------------------------------------------------------------------------------

struct libpqSide {
    PGconn* c = nullptr;
    explicit libpqSide(const std::string& conninfo)
    {
        // PQconnectdb gives a connection object even when connecting fails, so the status decides,
        // and the message is read from that object.
        c = PQconnectdb(conninfo.c_str());
        if (PQstatus(c) != CONNECTION_OK)
            die(std::string("libpq: ") + PQerrorMessage(c));
    }
    ~libpqSide() { PQfinish(c); }
    // For statements whose rows do not matter. A command such as TRUNCATE ends with
    // PGRES_COMMAND_OK and a select with PGRES_TUPLES_OK; both count as success, and anything else
    // ends the benchmark.
    void exec(const char* sql)
    {
        PGresult* r = PQexec(c, sql);
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
            die(std::string("libpq: ") + PQerrorMessage(c));
        PQclear(r);
    }
    void fetchBulk()
    {
        // PQexec returns only when the whole result is in the client's memory, so the loop below
        // makes no more calls to the server.
        PGresult* r = PQexec(c, "SELECT id, name, amount, at FROM bulk");
        double sum = 0;
        for (int i = 0, n = PQntuples(r); i < n; ++i) {
            // Values arrive as text, so the numbers are parsed here to match the binary values the
            // other contenders get. Row 1 adds 1, 13 for "name number 1", 1.25, and 19 for
            // "2020-01-01 00:01:00" in the ISO date style: 34.25 in all. The sums of the
            // contenders therefore differ and are not meant to be compared.
            sum += std::atoi(PQgetvalue(r, i, 0));
            sum += double(std::strlen(PQgetvalue(r, i, 1)));
            sum += std::strtod(PQgetvalue(r, i, 2), nullptr);
            sum += double(std::strlen(PQgetvalue(r, i, 3)));
        }
        sink = sum;
        PQclear(r);
    }
    void selectKey()
    {
        // The empty name is the connection's unnamed statement, which stays prepared until the
        // next one replaces it. With no parameter types given, the server infers that $1 is an
        // integer from the column it is compared with.
        PGresult* p = PQprepare(c, "", "SELECT name FROM keys WHERE id = $1", 1, nullptr);
        PQclear(p);
        double sum = 0;
        for (int i = 0; i < keyRuns; ++i) {
            // 0 gives key 1 and 9999 gives key 10000, the ends of the table keys. Each key
            // therefore has its row, which is why row 0 is read below without asking for the row
            // count.
            std::string key = std::to_string(i % 10000 + 1);
            const char* values[] = {key.c_str()};
            PGresult* r = PQexecPrepared(c, "", 1, values, nullptr, nullptr, 0);
            sum += double(std::strlen(PQgetvalue(r, 0, 0)));
            PQclear(r);
        }
        sink = sum;
    }
    void insertBound()
    {
        exec("TRUNCATE ins");
        // The TRUNCATE before this commits by itself. The inserts then share one transaction, so
        // the figure shows the cost of 10,000 executions and one commit, not of 10,000 commits.
        exec("BEGIN");
        PGresult* p = PQprepare(c, "", "INSERT INTO ins VALUES ($1, $2)", 2, nullptr);
        PQclear(p);
        for (int i = 0; i < insertRuns; ++i) {
            std::string key = std::to_string(i), name = "name " + key;
            // The array holds pointers into key and name, so both strings must live until
            // PQexecPrepared returns.
            const char* values[] = {key.c_str(), name.c_str()};
            PQclear(PQexecPrepared(c, "", 2, values, nullptr, nullptr, 0));
        }
        exec("COMMIT");
    }
    void longText()
    {
        exec("TRUNCATE longs");
        PGresult* p = PQprepare(c, "", "INSERT INTO longs VALUES ($1, $2)", 2, nullptr);
        PQclear(p);
        // No BEGIN here, unlike insertBound: each insert is a transaction of its own, and its
        // commit is part of the figure.
        for (int i = 0; i < longRuns; ++i) {
            std::string key = std::to_string(i);
            const char* values[] = {key.c_str(), longValue.c_str()};
            PQclear(PQexecPrepared(c, "", 2, values, nullptr, nullptr, 0));
        }
        // The result is held whole, so the client needs room for all 102,400,000 bytes at once.
        // Only the lengths are read, which libpq already has.
        PGresult* r = PQexec(c, "SELECT body FROM longs");
        double sum = 0;
        for (int i = 0, n = PQntuples(r); i < n; ++i)
            sum += PQgetlength(r, i, 0);
        sink = sum;
        PQclear(r);
    }
};

// ---- bare ODBC: the calls the module makes, without it -------------------------------------------

struct odbcSide {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    odbcSide()
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        // The ODBC version has to be declared before a connection handle can be allocated from the
        // environment; without it the next call is refused.
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, SQLPOINTER(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        if (!SQL_SUCCEEDED(SQLConnect(dbc, (SQLCHAR*)pgtest::dataSource, SQL_NTS, (SQLCHAR*)pgtest::loginUser, SQL_NTS,
                                      (SQLCHAR*)pgtest::loginPassword, SQL_NTS)))
            die("odbc: no connection");
    }
    // A statement handle with the text prepared.
    SQLHSTMT prepared(const char* text)
    {
        // The caller owns the handle and frees it with SQLFreeHandle, which also drops its cursor
        // and its bindings.
        SQLHSTMT s = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &s);
        SQLPrepare(s, (SQLCHAR*)text, SQL_NTS);
        return s;
    }
    ~odbcSide()
    {
        // ODBC wants this order: a connection is freed only once disconnected, and an environment
        // only once it has no connections.
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    void fetchBulk()
    {
        SQLHSTMT s = prepared("SELECT id, name, amount, at FROM bulk");
        SQLExecute(s);
        int32_t id;
        // 40 characters of the varchar(40) and the terminating zero that the driver adds.
        char name[41];
        double amount;
        SQL_TIMESTAMP_STRUCT at;
        SQLLEN n[4];
        // The driver keeps these addresses and writes through them at each fetch, so the variables
        // must outlive the last fetch on the statement. Lengths go to n, one element for each
        // column.
        SQLBindCol(s, 1, SQL_C_SLONG, &id, 4, &n[0]);
        SQLBindCol(s, 2, SQL_C_CHAR, name, sizeof name, &n[1]);
        SQLBindCol(s, 3, SQL_C_DOUBLE, &amount, 8, &n[2]);
        SQLBindCol(s, 4, SQL_C_TYPE_TIMESTAMP, &at, sizeof at, &n[3]);
        double sum = 0;
        // One row a call, as no row array size is set. The call after the last row gives
        // SQL_NO_DATA, which SQL_SUCCEEDED does not accept, and so ends the loop. Row 1 adds 1 +
        // 13 + 1.25 + 0 = 15.25.
        while (SQL_SUCCEEDED(SQLFetchScroll(s, SQL_FETCH_NEXT, 0)))
            sum += id + double(n[1]) + amount + at.second;
        sink = sum;
        SQLFreeHandle(SQL_HANDLE_STMT, s);
    }
    // The same in blocks of 100 rows: what the calls per row cost.
    void fetchBulkBlocks()
    {
        // 100,000 rows take 1,000 fetches of 100 and one more that finds no data, where fetchBulk
        // makes 100,001 calls.
        constexpr int block = 100;
        SQLHSTMT s = prepared("SELECT id, name, amount, at FROM bulk");
        SQLSetStmtAttr(s, SQL_ATTR_ROW_ARRAY_SIZE, SQLPOINTER(intptr_t(block)), 0);
        // The driver writes here how many rows the last fetch filled. The inner loop must stop
        // there, since a last block that is not full leaves old rows in the rest of the arrays.
        SQLULEN fetched = 0;
        SQLSetStmtAttr(s, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        SQLExecute(s);
        static int32_t id[block];
        static char name[block][41];
        static double amount[block];
        static SQL_TIMESTAMP_STRUCT at[block];
        static SQLLEN n[4][block];
        SQLBindCol(s, 1, SQL_C_SLONG, id, 4, n[0]);
        // With arrays bound by column, the buffer length is also the step from row to row, so it
        // is the size of one element: the name of row r starts 41 * r bytes into the array. The
        // size of the whole array here would send row 1 past its end.
        SQLBindCol(s, 2, SQL_C_CHAR, name, sizeof name[0], n[1]);
        SQLBindCol(s, 3, SQL_C_DOUBLE, amount, 8, n[2]);
        SQLBindCol(s, 4, SQL_C_TYPE_TIMESTAMP, at, sizeof at[0], n[3]);
        double sum = 0;
        while (SQL_SUCCEEDED(SQLFetchScroll(s, SQL_FETCH_NEXT, 0)))
            for (SQLULEN r = 0; r < fetched; ++r)
                sum += id[r] + double(n[1][r]) + amount[r] + at[r].second;
        sink = sum;
        SQLFreeHandle(SQL_HANDLE_STMT, s);
    }
    void selectKey()
    {
        SQLHSTMT s = prepared("SELECT name FROM keys WHERE id = ?");
        int32_t key = 0;
        SQLLEN keyLength = 4, nameLength = 0;
        char name[41];
        // The address is bound, not the value: SQLExecute reads key each time, so the loop only
        // assigns it.
        SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &key, 4, &keyLength);
        double sum = 0;
        for (int i = 0; i < keyRuns; ++i) {
            key = i % 10000 + 1;
            SQLExecute(s);
            SQLBindCol(s, 1, SQL_C_CHAR, name, sizeof name, &nameLength);
            if (SQL_SUCCEEDED(SQLFetchScroll(s, SQL_FETCH_NEXT, 0)))
                sum += double(nameLength);
            // Closes the cursor but keeps the prepared text and the bound parameter. With the
            // cursor still open, the next SQLExecute would fail with an invalid cursor state.
            SQLFreeStmt(s, SQL_CLOSE);
        }
        sink = sum;
        SQLFreeHandle(SQL_HANDLE_STMT, s);
    }
    void insertBound()
    {
        SQLHSTMT t = prepared("TRUNCATE ins");
        SQLExecute(t);
        SQLFreeHandle(SQL_HANDLE_STMT, t);
        // Set after the TRUNCATE, which has committed by itself. From here the inserts gather in
        // one transaction until SQLEndTran.
        SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, SQLPOINTER(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER);
        SQLHSTMT s = prepared("INSERT INTO ins VALUES (?, ?)");
        int32_t key = 0;
        char name[41];
        SQLLEN keyLength = 4, nameLength = 0;
        SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &key, 4, &keyLength);
        SQLBindParameter(s, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0, name, sizeof name, &nameLength);
        for (int i = 0; i < insertRuns; ++i) {
            key = i;
            // snprintf returns the length without the terminating zero, which is what the driver
            // reads through the bound nameLength: 42 gives "name 42" and 7. The longest text,
            // "name 9999", is well within the buffer.
            nameLength = std::snprintf(name, sizeof name, "name %d", i);
            SQLExecute(s);
        }
        SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT);
        // Back to autocommit, so that the TRUNCATE of the next turn again commits by itself.
        SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, SQLPOINTER(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
        SQLFreeHandle(SQL_HANDLE_STMT, s);
    }
};

// ---- the module's messages, sent directly ----------------------------------------------------------

struct moduleSide {
    damhost::host h;
    damhost::host::session* s = nullptr;
    explicit moduleSide(const char* path) : h(path)
    {
        // The order of the tests matters: a session is opened only on a host that is ready, and
        // logon needs the session that open has put in s. Any of the three failing ends the
        // benchmark.
        if (!h.ready() || !(s = h.open("BENCH")) ||
            h.logon(s, pgtest::dataSource, pgtest::loginUser, pgtest::loginPassword) != 0)
            die("module: no logon");
    }
    void fetchBulk()
    {
        h.run(s, "SELECT id, name, amount, at FROM bulk");
        // The row set is asked for once after the statement has run; each successful fetch then
        // puts the next row in it, and the loop reads the columns afresh.
        DAMrowSet* set = h.results(s);
        double sum = 0;
        while (h.fetch(s) == 0) {
            const DAMcolumn* c = set->columns;
            int32_t id;
            double amount;
            DAMdateStamp at;
            // The column data is raw bytes, so it is copied into typed variables instead of being
            // read through a cast pointer, which would assume an alignment. The sizes must match
            // the column types: 4 bytes for the integer, 8 for the double.
            std::memcpy(&id, c[0].data, 4);
            std::memcpy(&amount, c[2].data, 8);
            std::memcpy(&at, c[3].data, sizeof at);
            sum += id + c[1].lengths[0] + amount + at.second;
        }
        sink = sum;
    }
    void selectKey()
    {
        // Prepared once, outside the loop; each run sends only a new set of parameters, then takes
        // the results and one row.
        h.prepare(s, "SELECT name FROM keys WHERE id = ?");
        double sum = 0;
        for (int i = 0; i < keyRuns; ++i) {
            damhost::parameters p;
            p.integer(i % 10000 + 1);
            h.execute(s, p.set());
            DAMrowSet* set = h.results(s);
            if (h.fetch(s) == 0)
                sum += set->columns[0].lengths[0];
        }
        sink = sum;
    }
    void insertBound()
    {
        h.run(s, "TRUNCATE ins");
        // Mode 0 holds the inserts together until the commit message, and mode 1 is put back
        // afterwards for the statements that follow. The TRUNCATE comes before the switch, so it
        // is not part of that transaction.
        h.send(s, eDAMmsgSetTransactionMode, intptr_t(0));
        h.prepare(s, "INSERT INTO ins VALUES (?, ?)");
        for (int i = 0; i < insertRuns; ++i) {
            damhost::parameters p;
            p.integer(i).text("name " + std::to_string(i), 0, 40);
            // Checked in each run, because a failed insert is quicker than a real one and would
            // make the figure look better than it is.
            if (h.execute(s, p.set()) != 0)
                die("module: " + h.error(s));
        }
        h.send(s, eDAMmsgCommit, 0);
        h.send(s, eDAMmsgSetTransactionMode, intptr_t(1));
    }
    void longText()
    {
        h.run(s, "TRUNCATE longs");
        h.prepare(s, "INSERT INTO longs VALUES (?, ?)");
        for (int i = 0; i < longRuns; ++i) {
            damhost::parameters p;
            p.integer(i).text(longValue, 32767);
            if (h.execute(s, p.set()) != 0)
                die("module: " + h.error(s));
        }
        h.run(s, "SELECT body FROM longs");
        DAMrowSet* set = h.results(s);
        double sum = 0;
        while (h.fetch(s) == 0)
            sum += double(h.cell(s, set, 0).size());
        sink = sum;
    }
};

// ---- the host's SQL layer ------------------------------------------------------------------------------

struct hostSide {
    SQLsession* a = nullptr;
    RECREF ctx;
    // The two fields the statements bind: s1 for texts, n1 for numbers. Statements are given their
    // addresses, so they are members that live as long as the session does. A put changes the
    // value behind the reference, and the next execute sends it without a new build.
    const FVALREF s1 = FVALREF(105, 64), n1 = FVALREF(105, 1);

    explicit hostSide(const std::string& moduleFolder)
    {
        // Set before the logon below, which names the module only as "clidam": main has copied it
        // into this folder as clidam.so.
        DAMsetModuleFolder(moduleFolder);
        SQLinitSessions();
        if (SQLselectSession(false, str255("BENCH", STRtagOs), false, 0) != 0)
            die("host: no session");
        a = SQLglobals().SQLcurrentSession;
        if (SQLlogon(*a->connection, str255("clidam", STRtagOs)) != 0)
            die("host: the module did not load");
        // Host, user and password have to be on the connection before SQLconnect, which takes no
        // login arguments of its own.
        SQLsetHost(*a->connection, str255(pgtest::dataSource, STRtagOs));
        SQLsetUser(*a->connection, str255(pgtest::loginUser, STRtagOs));
        SQLsetPassword(*a->connection, str255(pgtest::loginPassword, STRtagOs));
        int error = 0;
        // The session is current only while it connects. The figures reach it through a and its
        // cursor instead.
        SQLmakeCurrent(a, true);
        if (SQLconnect(a->connection, error, SQLkindLogon, 0) != 0)
            die("host: no logon");
        SQLmakeCurrent(nullptr, false);
    }
    ~hostSide() { SQLfreeAllSessions(); }

    // Assembles the statement without running it, for statements that are then executed many times
    // through the cursor; run does both at once.
    int build(clitest::pieces parts) { return clitest::assemble(*a, parts); }
    int run(clitest::pieces parts) { return clitest::execute(*a, parts); }
    static void put(const FVALREF& ref, const std::string& text) { clitest::put(ref, text); }
    // Takes the integer keys as numbers, so that the host converts a number for the integer column
    // and not a text.
    static void put(const FVALREF& ref, int value)
    {
        fldval v;
        v.setLong(value);
        DMputFieldVal(ref, v);
    }
    // Fetches every row of the executed statement into a list of the given columns.
    int32_t intoList(std::vector<LSTcolumnDesc> columns)
    {
        // newFromDef gets a pointer and no count, so this entry after the caller's columns closes
        // the array. The vector is a copy, so the caller's own is unchanged.
        columns.push_back({20, 0, 0, 0});
        std::unique_ptr<qlist> list(qlist::newFromDef(columns.data()));
        sqlcursor& c = SQLcursorOf(*a);
        // The cursor gets a plain pointer while the list stays owned here and is freed on return,
        // so a destination must be set again before any later fetch.
        c.setDestination(SQLkindIntoList, list.get());
        // fetchRow adds the row to the list itself, which leaves the body empty. The first result
        // other than 0 ends the loop.
        while (c.fetchRow(ctx) == 0) {
        }
        return list->rowCount();
    }
    void fetchBulk()
    {
        if (run({{"SELECT id, name, amount, at FROM bulk", nullptr}}))
            die("host: the bulk select failed");
        // The columns follow the order of the select. Converting and storing each value is the
        // work that is timed; sink gets only the row count.
        sink = intoList({{fftInteger, 0, 0, 0}, {fftChar, 0, 40, 0}, {fftNumber, 2, 0, 0}, {fftDate, 4, 0, 0}});
    }
    void selectKey()
    {
        // Each piece is a text and the reference that comes after it, so this gives the select
        // with n1 in the place of the key.
        build({{"SELECT name FROM keys WHERE id = ", &n1}});
        sqlcursor& c = SQLcursorOf(*a);
        fldval name;
        std::vector<fldval> values(1);
        double sum = 0;
        for (int i = 0; i < keyRuns; ++i) {
            put(n1, i % 10000 + 1);
            if (c.execute() != 0)
                die("host: the keyed select failed");
            // The row goes into values and not into a list, so no list is built for a single name.
            // The destination is set after each execute and before its fetch.
            c.valueArray = &values;
            c.destination = SQLintoValueArray;
            if (c.fetchRow(ctx) == 0)
                sum += values[0].getDataSize();
        }
        sink = sum;
    }
    void insertBound()
    {
        run({{"TRUNCATE ins", nullptr}});
        // After the TRUNCATE and before the first insert, so that only the inserts wait for
        // SQLcommit, as with the other contenders.
        SQLsetTransactionMode(a->connection, SQLkindManual);
        // The pieces join as the opening text, n1, a comma, s1 and the closing bracket. The last
        // piece has no value after it, hence the nullptr.
        build({{"INSERT INTO ins VALUES (", &n1}, {", ", &s1}, {")", nullptr}});
        sqlcursor& c = SQLcursorOf(*a);
        for (int i = 0; i < insertRuns; ++i) {
            put(n1, i);
            put(s1, "name " + std::to_string(i));
            if (c.execute() != 0)
                die("host: an insert failed");
        }
        SQLcommit(a->connection);
        SQLsetTransactionMode(a->connection, SQLkindAutomatic);
    }
    void longText()
    {
        run({{"TRUNCATE longs", nullptr}});
        build({{"INSERT INTO longs VALUES (", &n1}, {", ", &s1}, {")", nullptr}});
        sqlcursor& c = SQLcursorOf(*a);
        // Put once, as the text is the same in each row; only the key changes in the loop.
        put(s1, longValue);
        for (int i = 0; i < longRuns; ++i) {
            put(n1, i);
            if (c.execute() != 0)
                die("host: a long insert failed");
        }
        if (run({{"SELECT body FROM longs", nullptr}}))
            die("host: the long select failed");
        // The third number is 40 for the varchar(40) of fetchBulk; here it is far above the
        // 102,400 characters of a value. sink gets the row count, 1,000, not the total length.
        sink = intoList({{fftChar, 0, 10000000, 0}});
    }
};

}  // namespace

int main()
{
    int error = 0;
    REStextModule* text = RESopenModule(ZV_TEXT_MODULE, error);
    if (!text)
        die("the text module cannot be opened");
    RESsetTextModule(text);
    LOCloadChars();
    ERRsetFatalHandler([](int number) {
        std::fprintf(stderr, "fatal error %d\n", number);
        std::_Exit(2);
    });
    APPregisterLayers();
    // The slots are given the address of this record, so it stays in main's own scope until after
    // DMstop.
    qthreadrec record{nullptr, nullptr};
    THRVsetSlots(nullptr, &record, nullptr);
    if (DMstart() != 0)
        die("the data manager cannot start");

    // The variable does two jobs: being set at all makes the server log, and its value names the
    // file the log is written to at the end.
    pgtest::server pg(getenv("ZV_BENCH_LOG") != nullptr);
    std::string why;
    if (!pg.start(why))
        die("no PostgreSQL server: " + why);
    std::string out;
    // The amounts are multiples of 1.25, so numeric(12,2) holds them unrounded: row 3 has 3.75.
    // The primary key gives the keyed select an index to use. Changing the owner lets zvtest
    // truncate the tables, and ANALYZE gives the planner their statistics before the first figure.
    const char* setup =
        "CREATE TABLE bulk (id integer, name varchar(40), amount numeric(12,2), at timestamp);\n"
        "INSERT INTO bulk SELECT g, 'name number ' || g, g * 1.25, timestamp '2020-01-01' + g * interval '1 minute' "
        "FROM generate_series(1, 100000) g;\n"
        "CREATE TABLE keys (id integer PRIMARY KEY, name varchar(40));\n"
        "INSERT INTO keys SELECT g, 'key ' || g FROM generate_series(1, 10000) g;\n"
        "CREATE TABLE ins (id integer, name varchar(40));\n"
        "CREATE TABLE longs (id integer, body text);\n"
        "ALTER TABLE bulk OWNER TO zvtest; ALTER TABLE keys OWNER TO zvtest; ALTER TABLE ins OWNER TO zvtest;\n"
        "ALTER TABLE longs OWNER TO zvtest; ANALYZE;\n";
    if (!pg.admin(setup, "zvdb", out))
        die("setup: " + out);

    std::string folder = pg.folder() + "/modules";
    std::filesystem::create_directories(folder);
    // The host looks for the module by name in a folder, so it gets a folder with this one file.
    // copy_file throws if the target exists, so the server's folder must be new.
    std::filesystem::copy_file(ZV_CLIDAM, folder + "/clidam.so");

    // Times in milliseconds, with 0 for a contender that was not measured. The entries below are
    // filled by position, so their values must keep the order of these fields; blocks comes last
    // with a default, so they can leave it out.
    struct figure {
        const char* name;
        double zarvo, module, odbc, libpq, psql, blocks = 0;
    };
    std::vector<figure> figures;
    {
        // The tables are public's: the login's own schema comes first in its search path, but
        // holds none of these names.
        libpqSide lp(pg.connectionString());
        // The connections live only in this block, so all of them are closed before the server and
        // the data manager are stopped.
        moduleSide m(ZV_CLIDAM);
        hostSide z(folder);
        odbcSide o;
        // Its time includes starting the process and connecting, which the other contenders have
        // done before their clocks start.
        std::string psql = pg.psqlCommand() + " -c 'SELECT id, name, amount, at FROM public.bulk' > /dev/null";

        // Values in braces are evaluated from left to right, so the contenders run in the order of
        // the fields, each with its three turns in a row.
        figures.push_back({"fetch_bulk", bestOf(3, [&] { z.fetchBulk(); }), bestOf(3, [&] { m.fetchBulk(); }),
                           bestOf(3, [&] { o.fetchBulk(); }), bestOf(3, [&] { lp.fetchBulk(); }),
                           bestOf(3, [&] { pgtest::run(psql); })});
        figures.back().blocks = bestOf(3, [&] { o.fetchBulkBlocks(); });
        figures.push_back({"select_key", bestOf(3, [&] { z.selectKey(); }), bestOf(3, [&] { m.selectKey(); }),
                           bestOf(3, [&] { o.selectKey(); }), bestOf(3, [&] { lp.selectKey(); }), 0});
        figures.push_back({"insert_bound", bestOf(3, [&] { z.insertBound(); }), bestOf(3, [&] { m.insertBound(); }),
                           bestOf(3, [&] { o.insertBound(); }), bestOf(3, [&] { lp.insertBound(); }), 0});
        // The bare ODBC side has no long_text, so its place holds a 0; leaving it out would move
        // the libpq time into the odbc column.
        figures.push_back({"long_text", bestOf(3, [&] { z.longText(); }), bestOf(3, [&] { m.longText(); }), 0,
                           bestOf(3, [&] { lp.longText(); }), 0});
    }
    std::printf("%-14s %10s %10s %10s %10s %10s   (ms, best of 3)\n", "figure", "zarvo", "module", "odbc", "libpq",
                "psql");
    for (const figure& f : figures)
        std::printf("%-14s %10.1f %10.1f %10.1f %10.1f %10.1f\n", f.name, f.zarvo, f.module, f.odbc, f.libpq, f.psql);
    std::printf("\n");
    for (const figure& f : figures) {
        // Above 1 means slower than libpq: 120 ms against 80 ms gives 1.50.
        std::printf("ratio %s %.2f\n", f.name, f.zarvo / f.libpq);
        std::printf("ratio %s-module %.2f\n", f.name, f.module / f.libpq);
        // A 0 means not measured, so no ratio is printed for it, though the table above shows it
        // as 0.0.
        if (f.odbc > 0)
            std::printf("ratio %s-odbc %.2f\n", f.name, f.odbc / f.libpq);
        // The one ratio that is not against libpq: both times here are for getting the same rows
        // out of the server.
        if (f.psql > 0)
            std::printf("ratio %s-psql %.2f\n", f.name, f.zarvo / f.psql);
        if (f.blocks > 0)
            std::printf("ratio %s-odbc-blocks %.2f\n", f.name, f.blocks / f.libpq);
    }
    // ZV_BENCH_LOG=file keeps the server's log of every statement (which slows the server).
    if (const char* keep = getenv("ZV_BENCH_LOG"))
        std::ofstream(keep) << pg.serverLog();
    pg.stop();
    DMstop();
    return 0;
}
