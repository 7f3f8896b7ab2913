// The built-in SQL engine beside SQLite, the same data and statements in one run. t1 has 100,000
// rows (an integer key K with a unique index, a 40-character text S with an index, a number N and
// a group G of 0..999), t2 1,000 (a code C with an index and a name). Statements are parsed once
// and run with bound values, as a module prepares a statement and executes it again. The figures:
//   insert       100,000 rows into t1 in one transaction (one synced commit);
//   lookup       10,000 SELECTs of one row by K;
//   range_order  the 20,000 rows of a K range, in K order;
//   join         t1's rows with K below 20,000 joined to t2 through t2's index on C;
//   join_all     every row of t1 joined to t2 the same way, no constant filtering t1: the outer
//                level has no condition of its own, and each of its rows still costs one seek;
//   group        COUNT, SUM and AVG of N by G;
//   join7        seven tables j1..j7 of ten rows (a primary key K, a link V to another row's K
//                and a group G of 0..9), each filtered by a condition written constant first
//                and chained to the next through its key: the small joins of a test corpus,
//                where the statement's own work (parsing, planning, opening) is most of it;
//   update       one UPDATE of the 10,000 rows with K below 10,000 (its own synced commit);
//   delete       one DELETE of the 10,000 rows with K from 90,000.
// Range, join, join_all, group and update are each the median of five runs of their statement (join7 of 51,
// each a tenth of a millisecond), and the figures that commit to disk (update, delete) run on the
// two sides in turn: a synced commit waits on a disk that other work shares (one such wait alone
// moved a single update's ratio between 0.7 and 3), and a read of a few milliseconds moves with
// the load of the machine.
// The output ends with one line per figure: "ratio <figure> <zarvo/SQLite>" (below 1: zarvo is
// faster). ZV_BENCH_DIR names the folder of the files (default: the current one); ZV_BENCH_SIDE=zarvo
// runs the engine alone; ZV_BENCH_SYNC=off leaves out the syncs on both sides (the work of the CPU
// alone, apart from the waits on the disk).
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "bench/common.h"
#include "core/file.h"
#include "dams/sqlnative/sqlparse.h"
#include "datafile/filemanager.h"
#include "datafile/io.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "sql/callback.h"
#include "sql/session.h"
#include "sql/sessionlist.h"
#include "values/fldval.h"

namespace {

constexpr int rows1 = 100000, rows2 = 1000, lookups = 10000, runs = 5, chained = 7, rowsChained = 10, joinRuns = 51;

// The tables of join7 and its statement: the links of the outer tables written both ways round.
std::string chainedTable(int t) { return "j" + std::to_string(t); }
const char* const joinAllSql = "SELECT t2.c, t1.k FROM t1, t2 WHERE t2.c = t1.g";
const char* const join7Sql =
    "SELECT j1.k, j7.k FROM j1, j2, j3, j4, j5, j6, j7 WHERE 3 = j1.g AND j2.k = j1.v AND 8 > j2.g AND j2.v = j3.k "
    "AND 1 <> j3.g AND j4.k = j3.v AND 7 >= j4.g AND j4.v = j5.k AND 2 < j5.g AND j6.k = j5.v AND 9 > j6.g "
    "AND j6.v = j7.k AND 0 <> j7.g";
int chainedLink(int t, int i)
{
    return static_cast<int>((static_cast<unsigned>(i) * 7919u + unsigned(t) * 131u) % unsigned(rowsChained));
}

using clock_type = std::chrono::steady_clock;
double msSince(clock_type::time_point start)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

// The median of the times of runs of a piece of work.
template <typename Work> double medianOf(int runs, Work work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = clock_type::now();
        work();
        times.push_back(msSince(start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool syncing()
{
    const char* sync = std::getenv("ZV_BENCH_SYNC");
    return !(sync && std::string(sync) == "off");
}

int scrambled(int k) { return static_cast<int>(static_cast<unsigned>(k) * 7919u % unsigned(rows1)); }
std::string textOf(int i)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "customer %08u of the benchmark run....", static_cast<unsigned>(scrambled(i)));
    return std::string(buf, 40);
}

struct figures {
    double insert = 0, lookup = 0, range = 0, join = 0, joinAll = 0, group = 0, join7 = 0, update = 0, remove = 0;
    long check = 0;
};

// A statement parsed once, and its bound values (host values, as the module passes them).
struct statement {
    SQLPresult parsed;
    std::vector<std::unique_ptr<fldvalbuf>> values;
    std::vector<DAMcolumn> columns;
    std::vector<int32_t> lengths;
    std::vector<int16_t> indicators;
    std::vector<const fldval*> data;
    DAMrowSet set{};
    explicit statement(const char* sql)
    {
        if (!SQLPparse(sql, parsed))
            std::printf("does not parse: %s (%s)\n", sql, parsed.error.c_str());
        size_t n = size_t(parsed.bindCount);
        for (size_t i = 0; i < n; ++i)
            values.push_back(std::make_unique<fldvalbuf>());
        columns.assign(n, DAMcolumn{});
        lengths.assign(n, int32_t(sizeof(void*)));
        indicators.assign(n, 0);
        for (size_t i = 0; i < n; ++i)
            data.push_back(values[i].get());
        for (size_t i = 0; i < n; ++i) {
            columns[i].transferType = DAMxferHostValue;
            columns[i].elementSize = int32_t(sizeof(void*));
            columns[i].lengths = &lengths[i];
            columns[i].indicators = &indicators[i];
            columns[i].data = &data[i];
            columns[i].bindNumber = int16_t(i + 1);
        }
        set.columnCount = int16_t(n);
        set.rowsPerBatch = 1;
        set.rowsHeld = 1;
        set.columns = columns.data();
    }
    void number(size_t i, double d) { values[i]->setNum(d, 0); }
    void text(size_t i, const std::string& s) { values[i]->setCharData(1, s.data(), int32_t(s.size()), 0); }
    // Runs it; a SELECT's rows are fetched and their first column summed into check.
    bool run(long& check)
    {
        DAMcbExecute record{parsed.tree.data(), 0, nullptr, values.empty() ? nullptr : &set};
        if (DAMcallback(eDAMcbExecute, &record) != 0) {
            DAMcbErrorText e{};
            DAMcallback(eDAMcbErrorText, &e);
            std::printf("failed: %d %s\n", e.code, e.text ? e.text : "");
            return false;
        }
        if (!record.cursor)
            return true;
        DAMcolumn column{};
        int32_t length = 0;
        int16_t indicator = 0;
        const fldval* value = nullptr;
        column.lengths = &length;
        column.indicators = &indicator;
        column.data = &value;
        DAMrowSet out{};
        out.columnCount = 1;
        out.columns = &column;
        DAMcbFetch fetch{record.cursor, 0, &out};
        for (int type = eDAMcbFetchFirst;; type = eDAMcbFetchNext) {
            if (DAMcallback(type, &fetch) != 0 || fetch.end)
                break;
            fldvalbuf v;
            v.assign(*value);
            check += long(v.getNum());
        }
        DAMcallback(eDAMcbFreeCursor, record.cursor);
        return true;
    }
};

// Each figure's work in a function of its own, so that a profile tells them apart.
[[gnu::noipa]] void zarvoInsert(dmtrans& t)
{
    long ignored = 0;
    statement insert1("INSERT INTO t1 VALUES (?, ?, ?, ?)");
    TRANSbegin(t);
    for (int i = 0; i < rows1; ++i) {
        insert1.number(0, i);
        insert1.text(1, textOf(i));
        insert1.number(2, scrambled(i));
        insert1.number(3, i % rows2);
        insert1.run(ignored);
    }
    TRANSend(t, true, false, true);
}

[[gnu::noipa]] void zarvoLookup(long& check)
{
    statement lookup("SELECT n FROM t1 WHERE k = ?");
    for (int i = 0; i < lookups; ++i) {
        lookup.number(0, scrambled(i));
        lookup.run(check);
    }
}

[[gnu::noipa]] void zarvoOnce(const char* sql, long& check) { statement(sql).run(check); }
[[gnu::noipa]] void zarvoJoin(const char* sql, long& check) { statement(sql).run(check); }
[[gnu::noipa]] void zarvoGroup(const char* sql, long& check) { statement(sql).run(check); }
[[gnu::noipa]] void zarvoJoin7(const char* sql, long& check) { statement(sql).run(check); }
[[gnu::noipa]] void zarvoUpdate(const char* sql, long& check) { statement(sql).run(check); }
[[gnu::noipa]] void zarvoDelete(const char* sql, long& check) { statement(sql).run(check); }

// The engine's side up to the figures that commit to disk; its data file stays open.
bool zarvoReads(const std::string& folder, figures& f)
{
    std::string name = folder + "/BENCHSQL.DF1";
    std::remove(name.c_str());
    if (DMcreateDataFile(str255(name.c_str(), STRtagOs), FILEfolder(), false, true, nullptr) != 0)
        return false;
    DAMcbFileName file{};
    std::snprintf(file.name, sizeof file.name, "%s", name.c_str());
    if (DAMcallback(eDAMcbOpenFile, &file) != 0) {
        std::printf("the data file does not open\n");
        return false;
    }
    long ignored = 0;
    for (const char* ddl : {"CREATE TABLE t1 (k INTEGER, s CHAR(40), n NUMBER, g INTEGER)",
                            "CREATE TABLE t2 (c INTEGER, name CHAR(30))", "CREATE UNIQUE INDEX t1k ON t1 (k)",
                            "CREATE INDEX t1s ON t1 (s)", "CREATE UNIQUE INDEX t2c ON t2 (c)"})
        statement(ddl).run(ignored);
    // The engine runs each change in the thread's statement context and joins a transaction open
    // there, so the inserts below make one synced commit each, as BEGIN ... COMMIT does on SQLite's side.
    dmtrans& t = *DMstatementContext();
    statement insert2("INSERT INTO t2 VALUES (?, ?)");
    TRANSbegin(t);
    for (int i = 0; i < rows2; ++i) {
        insert2.number(0, i);
        insert2.text(1, "group " + std::to_string(i));
        insert2.run(ignored);
    }
    TRANSend(t, true, false, true);
    for (int j = 1; j <= chained; ++j) {
        const std::string name = chainedTable(j);
        statement(("CREATE TABLE " + name + " (k INTEGER PRIMARY KEY, v INTEGER, g INTEGER)").c_str()).run(ignored);
        statement insert(("INSERT INTO " + name + " VALUES (?, ?, ?)").c_str());
        TRANSbegin(t);
        for (int i = 0; i < rowsChained; ++i) {
            insert.number(0, i);
            insert.number(1, chainedLink(j, i));
            insert.number(2, i % 10);
            insert.run(ignored);
        }
        TRANSend(t, true, false, true);
    }

    auto start = clock_type::now();
    zarvoInsert(t);
    f.insert = msSince(start);
    start = clock_type::now();
    zarvoLookup(f.check);
    f.lookup = msSince(start);
    const char* range = "SELECT k, s FROM t1 WHERE k >= 40000 AND k < 60000 ORDER BY k";
    const char* join = "SELECT t2.c, t1.k FROM t1, t2 WHERE t1.k < 20000 AND t2.c = t1.g";
    f.range = medianOf(runs, [&] { zarvoOnce(range, f.check); });
    f.join = medianOf(runs, [&] { zarvoJoin(join, f.check); });
    f.joinAll = medianOf(runs, [&] { zarvoJoin(joinAllSql, f.check); });
    f.group = medianOf(runs, [&] { zarvoGroup("SELECT g, COUNT(*), SUM(n), AVG(n) FROM t1 GROUP BY g", f.check); });
    f.join7 = medianOf(joinRuns, [&] { zarvoJoin7(join7Sql, f.check); });
    return true;
}

const char* const updateSql = "UPDATE t1 SET n = n + 1 WHERE k < 10000";
const char* const deleteSql = "DELETE FROM t1 WHERE k >= 90000";

double zarvoTimed(void (*work)(const char*, long&), const char* sql)
{
    long ignored = 0;
    auto start = clock_type::now();
    work(sql, ignored);
    return msSince(start);
}

void zarvoClose(const std::string& folder, figures& f)
{
    statement("SELECT SUM(n) FROM t1").run(f.check);
    DAMcallback(eDAMcbCloseFile, nullptr);
    std::remove((folder + "/BENCHSQL.DF1").c_str());
}

// Steps a statement to its end, the first column of each row summed into check.
void stepAll(sqlite3_stmt* st, long& check)
{
    while (sqlite3_step(st) == SQLITE_ROW)
        check += long(sqlite3_column_double(st, 0));
    sqlite3_reset(st);
}

// A statement prepared, run and finalized: its time.
double sqliteTimed(sqlite3* db, const char* sql, long& check)
{
    auto begin = clock_type::now();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    stepAll(st, check);
    sqlite3_finalize(st);
    return msSince(begin);
}

// As on the engine's side, each figure in a function of its own for a profile.
[[gnu::noipa]] double sqliteRange(sqlite3* db, const char* sql, long& check) { return sqliteTimed(db, sql, check); }
[[gnu::noipa]] double sqliteJoin(sqlite3* db, const char* sql, long& check) { return sqliteTimed(db, sql, check); }
[[gnu::noipa]] double sqliteGroup(sqlite3* db, const char* sql, long& check) { return sqliteTimed(db, sql, check); }
[[gnu::noipa]] double sqliteJoin7(sqlite3* db, const char* sql, long& check) { return sqliteTimed(db, sql, check); }

// SQLite's side up to the figures that commit to disk; the database stays open (null: none).
sqlite3* sqliteReads(const std::string& folder, figures& f)
{
    std::string name = folder + "/benchsql.sqlite";
    std::remove(name.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(name.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    auto exec = [&](const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); };
    if (!syncing())
        exec("PRAGMA synchronous = OFF");
    exec("CREATE TABLE t1 (k INTEGER, s TEXT, n REAL, g INTEGER)");
    exec("CREATE TABLE t2 (c INTEGER, name TEXT)");
    exec("CREATE UNIQUE INDEX t1k ON t1 (k)");
    exec("CREATE INDEX t1s ON t1 (s)");
    exec("CREATE UNIQUE INDEX t2c ON t2 (c)");
    auto prepare = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        return st;
    };
    auto all = [&](sqlite3_stmt* st, long& check) { stepAll(st, check); };
    long ignored = 0;
    exec("BEGIN");
    sqlite3_stmt* insert2 = prepare("INSERT INTO t2 VALUES (?, ?)");
    for (int i = 0; i < rows2; ++i) {
        std::string s = "group " + std::to_string(i);
        sqlite3_bind_int(insert2, 1, i);
        sqlite3_bind_text(insert2, 2, s.data(), int(s.size()), SQLITE_TRANSIENT);
        all(insert2, ignored);
    }
    sqlite3_finalize(insert2);
    exec("COMMIT");
    for (int j = 1; j <= chained; ++j) {
        const std::string name = chainedTable(j);
        exec(("CREATE TABLE " + name + " (k INTEGER PRIMARY KEY, v INTEGER, g INTEGER)").c_str());
        exec("BEGIN");
        sqlite3_stmt* insert = prepare(("INSERT INTO " + name + " VALUES (?, ?, ?)").c_str());
        for (int i = 0; i < rowsChained; ++i) {
            sqlite3_bind_int(insert, 1, i);
            sqlite3_bind_int(insert, 2, chainedLink(j, i));
            sqlite3_bind_int(insert, 3, i % 10);
            all(insert, ignored);
        }
        sqlite3_finalize(insert);
        exec("COMMIT");
    }

    sqlite3_stmt* insert1 = prepare("INSERT INTO t1 VALUES (?, ?, ?, ?)");
    auto start = clock_type::now();
    exec("BEGIN");
    for (int i = 0; i < rows1; ++i) {
        std::string s = textOf(i);
        sqlite3_bind_int(insert1, 1, i);
        sqlite3_bind_text(insert1, 2, s.data(), 40, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert1, 3, scrambled(i));
        sqlite3_bind_int(insert1, 4, i % rows2);
        all(insert1, ignored);
    }
    exec("COMMIT");
    f.insert = msSince(start);
    sqlite3_finalize(insert1);

    sqlite3_stmt* lookup = prepare("SELECT n FROM t1 WHERE k = ?");
    start = clock_type::now();
    for (int i = 0; i < lookups; ++i) {
        sqlite3_bind_int(lookup, 1, scrambled(i));
        all(lookup, f.check);
    }
    f.lookup = msSince(start);
    sqlite3_finalize(lookup);
    // The median of runs of a statement, each prepared anew.
    auto medianOnce = [&](double (*work)(sqlite3*, const char*, long&), const char* sql, long& check) {
        return medianOf(runs, [&] { work(db, sql, check); });
    };
    f.range = medianOnce(sqliteRange, "SELECT k, s FROM t1 WHERE k >= 40000 AND k < 60000 ORDER BY k", f.check);
    f.join = medianOnce(sqliteJoin, "SELECT t2.c, t1.k FROM t1, t2 WHERE t1.k < 20000 AND t2.c = t1.g", f.check);
    f.joinAll = medianOnce(sqliteJoin, joinAllSql, f.check);
    f.group = medianOnce(sqliteGroup, "SELECT g, COUNT(*), SUM(n), AVG(n) FROM t1 GROUP BY g", f.check);
    f.join7 = medianOf(joinRuns, [&] { sqliteJoin7(db, join7Sql, f.check); });
    return db;
}

void sqliteClose(sqlite3* db, const std::string& folder, figures& f)
{
    sqliteTimed(db, "SELECT SUM(n) FROM t1", f.check);
    sqlite3_close(db);
    std::remove((folder + "/benchsql.sqlite").c_str());
}

// The figures that commit to disk, the two sides in turn: the disk is shared with other work, and
// its waits then fall on both alike. Update is the median of its runs on each side.
void syncedFigures(figures& z, figures* s, sqlite3* db)
{
    std::vector<double> ours, theirs;
    long ignored = 0;
    for (int i = 0; i < runs; ++i) {
        ours.push_back(zarvoTimed(zarvoUpdate, updateSql));
        if (s)
            theirs.push_back(sqliteTimed(db, updateSql, ignored));
    }
    auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    z.update = median(ours);
    z.remove = zarvoTimed(zarvoDelete, deleteSql);
    if (s) {
        s->update = median(theirs);
        s->remove = sqliteTimed(db, deleteSql, ignored);
    }
}

}  // namespace

int main()
{
    const char* dir = std::getenv("ZV_BENCH_DIR");
    std::string folder = dir && *dir ? dir : ".";
    APPregisterLayers();
    if (!syncing())
        DMsetIoHook([](const DMioEvent& e) { return e.op == DMioOp::sync ? DMioSkip : 0; });
    if (DMstart() != 0) {
        std::printf("no data manager\n");
        return 1;
    }
    SQLinitSessions();
    if (SQLselectSession(false, str255("BENCH", STRtagOs), false, 0) != 0) {
        std::printf("no session\n");
        return 1;
    }
    SQLmakeCurrent(SQLglobals().SQLcurrentSession, true);
    figures z, s;
    if (!zarvoReads(folder, z))
        return 1;
    // ZV_BENCH_SIDE=zarvo leaves SQLite out (for profiling the engine alone).
    const char* side = std::getenv("ZV_BENCH_SIDE");
    bool zarvoOnly = side && std::string(side) == "zarvo";
    sqlite3* db = zarvoOnly ? nullptr : sqliteReads(folder, s);
    if (!zarvoOnly && !db)
        return 1;
    syncedFigures(z, zarvoOnly ? nullptr : &s, db);
    zarvoClose(folder, z);
    if (db)
        sqliteClose(db, folder, s);
    if (zarvoOnly)
        s = z;
    SQLmakeCurrent(nullptr, false);
    SQLfreeAllSessions();
    DMstop();
    if (!zarvoOnly && z.check != s.check)
        std::printf("the sides read different data (%ld, %ld)\n", z.check, s.check);
    bench::printFigures("figure (ms; the peer is SQLite)",
                        {{"insert 100000 rows, one transaction", "insert", z.insert, s.insert},
                         {"lookup 10000 rows by key", "lookup", z.lookup, s.lookup},
                         {"range of 20000 keys in key order", "range_order", z.range, s.range},
                         {"join 20000 rows to t2 through its index", "join", z.join, s.join},
                         {"join all 100000 rows to t2, no filter", "join_all", z.joinAll, s.joinAll},
                         {"COUNT, SUM, AVG by 1000 groups", "group", z.group, s.group},
                         {"seven tables chained, constants first", "join7", z.join7, s.join7},
                         {"update 10000 rows, one statement", "update", z.update, s.update},
                         {"delete 10000 rows, one statement", "delete", z.remove, s.remove}});
    return 0;
}
