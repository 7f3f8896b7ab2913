// Queries over a native data file beside SQLite over the same rows, in the same run: one file
// class (SQLite: one table) of 100,000 records, an integer key K with a unique index, a
// 40-character text S with an index, and an integer N (a scramble of K) with none. The figures:
//   sort    every record in the order of N, then K (no index gives it: the rows are collected and
//           sorted in memory), each row's K read;
//   range   K from 40,000 to 59,999 through the K index (the walk seeks to the start and stops
//           after the end), each row's S read;
//   join    a.K below 20,000 joined to the record b whose K is a.N (b is looked up through its
//           index for each a), each pair's two keys read.
// Each figure is the best of a few rounds (ZV_BENCH_REPEAT: each query that many times a round);
// the output ends with one line per figure: "ratio <figure> <zarvo/SQLite>" (below 1: zarvo is
// faster). ZV_BENCH_DIR names the folder (default: the current one). For profiling one query,
// ZV_BENCH_ONLY names the one figure zarvo runs (sort, range or join): the others then print 0.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/startup.h"
#include "calc/vartable.h"
#include "datafile/datafile.h"
#include "datafile/dataman.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/joinquery.h"
#include "datafile/search.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "rows/recdef.h"

namespace {

constexpr int recordCount = 100000;
constexpr int rounds = 3;
constexpr int32_t aKind = 5, bKind = 6;

using clock_type = std::chrono::steady_clock;

double msSince(clock_type::time_point start)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

struct figures {
    double sort = 1e30, range = 1e30, join = 1e30;
    long rows = 0;
    void keepBest(const figures& f)
    {
        sort = std::min(sort, f.sort);
        range = std::min(range, f.range);
        join = std::min(join, f.join);
        rows = f.rows;
    }
};

int scrambled(int k) { return static_cast<int>(static_cast<unsigned>(k) * 7919u % unsigned(recordCount)); }

std::string textOf(int i)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "customer %08u of the benchmark run....", static_cast<unsigned>(scrambled(i)));
    return std::string(buf, 40);
}

recdef* definition()
{
    int error = 0;
    recdef* d = RECDEFinit(error);
    RECDEFsetColumnType(*d, 1, fftdesc{fftInteger, 0, 0});
    RECDEFsetColumnName(*d, 1, str255("K", STRtagInternal));
    RECDEFsetColumnType(*d, 2, fftdesc{fftChar, 0, 40});
    RECDEFsetColumnName(*d, 2, str255("S", STRtagInternal));
    RECDEFsetColumnType(*d, 3, fftdesc{fftInteger, 0, 0});
    RECDEFsetColumnName(*d, 3, str255("N", STRtagInternal));
    RECDEFkeyPart part;
    part.column = 1;
    RECDEFputKey(*d, 1, part, 1);
    part.column = 2;
    RECDEFputKey(*d, 2, part, 0);
    return d;
}

FVALREF column(int32_t kind, int16_t n) { return FVALREF(kind, n); }

vargroup* bindGroup(int32_t kind, dmdatafile* f)
{
    vargroup* g = nullptr;
    VARTaddGroup(VARTtableOf(nullptr), nullptr, kind, 0, g);
    g->name = str255("BENCH", STRtagInternal);
    g->hasName = 1;
    g->def = definition();
    g->dataFile = f;
    return g;
}

long readInt(const FVALREF& ref)
{
    fldvalbuf v;
    DMreadFieldRef(nullptr, ref, v);
    return v.getLong();
}

long walk(dmjoincursor* q, const std::vector<FVALREF>& read)
{
    long sum = 0;
    for (int r = q->fetch(0, 1, false); r == 0; r = q->fetch(2, 1, false))
        for (const FVALREF& c : read)
            sum += c.getNumber() == 2 ? 1 : readInt(c);
    return sum;
}

figures runZarvo(const std::string& folder, long& check)
{
    figures out;
    dmresolver* dm = DMdataManager();
    std::string name = folder + "/BENCHQ.DF1";
    std::remove(name.c_str());
    str255 osName;
    osName.set(name.data(), static_cast<int>(name.size()), STRtagOs);
    dmdatafile* f = nullptr;
    if (DMcreateDataFile(osName, FILEfolder(), false, true, nullptr) != 0 ||
        DMopenDataFileObject(dm, f, osName, FILEfolder(), false, false, 0, nullptr) != 0)
        return out;
    {
        dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
        TRANSbegin(t);
        recdef* def = definition();
        dmfileclass* c = DMcreateClass(t, *f, str255("BENCH", STRtagInternal), *def, nullptr, 0);
        RECDEFdelete(def);
        if (TRANSend(t, true, false, false) != 0 || !c)
            return out;
    }
    vargroup* ga = bindGroup(aKind, f);
    vargroup* gb = bindGroup(bKind, f);
    dmtrans& t = *DMcurrentTrans();
    TRANSbegin(t);
    fldvalbuf v;
    for (int i = 0; i < recordCount; ++i) {
        v.setLong(i);
        DMassignFieldRef(nullptr, column(aKind, 1), v, 0);
        std::string s = textOf(i);
        v.setChar(str255(s.c_str(), STRtagInternal), 0);
        DMassignFieldRef(nullptr, column(aKind, 2), v, 0);
        v.setLong(scrambled(i));
        DMassignFieldRef(nullptr, column(aKind, 3), v, 0);
        DMwriteRecord(nullptr, column(aKind, 0), true, 0);
    }
    DMendTrans(true, false);
    dmthreadctx* ctx = DMthreadCtx();
    long sum = 0;

    // ZV_BENCH_REPEAT runs each query that many times a round (for profiling it): its best counts,
    // and the sums of the two sides then differ.
    const char* repeatText = std::getenv("ZV_BENCH_REPEAT");
    const int repeat = repeatText ? std::max(1, std::atoi(repeatText)) : 1;
    const char* onlyText = std::getenv("ZV_BENCH_ONLY");
    const std::string only = onlyText ? onlyText : "";
    auto runs = [&](const char* figure) { return only.empty() || only == figure ? repeat : 0; };

    // Each query runs in one transaction of the task, as the data manager's other work does.
    for (int k = 0; k < runs("sort"); ++k) {
        auto start = clock_type::now();
        TRANSbegin(t);
        std::vector<DMsortColumn> sort{{column(aKind, 3)}, {column(aKind, 1)}};
        DMJOINoptions o;
        o.sort = &sort;
        o.userBreak = false;
        dmjoincursor* q = nullptr;
        if (DMJOINopen(ctx, {column(aKind, 0)}, nullptr, o, q) == 0) {
            sum += walk(q, {column(aKind, 1)});
            DMINSTdeleteObject(q);
        }
        DMendTrans(true, false);
        out.sort = std::min(out.sort, msSince(start));
    }

    // A query whose search is the two leaves joined by AND; the rows' read columns summed.
    struct leaf {
        int code;
        FVALREF column;
        fldval* value;
        bool calculated;
    };
    auto query = [&](const std::vector<FVALREF>& tables, const leaf& first, const leaf& second,
                     const std::vector<FVALREF>& read) {
        auto start = clock_type::now();
        TRANSbegin(t);
        handle h;
        DMsearchAdd(ctx, h, DMSRCHstart, nullptr, nullptr, false, 0);
        DMsearchAdd(ctx, h, first.code, &first.column, first.value, first.calculated, 0);
        DMsearchAdd(ctx, h, DMSRCHand, nullptr, nullptr, false, 0);
        DMsearchAdd(ctx, h, second.code, &second.column, second.value, second.calculated, 0);
        DMsearchAdd(ctx, h, DMSRCHend, nullptr, nullptr, false, 0);
        DMJOINoptions o;
        o.userBreak = false;
        dmjoincursor* q = nullptr;
        if (DMJOINopen(ctx, tables, &h, o, q) == 0) {
            sum += walk(q, read);
            DMINSTdeleteObject(q);
        }
        DMendTrans(true, false);
        return msSince(start);
    };
    fldvalbuf low, high, limit, tokens;
    low.setLong(40000);
    high.setLong(60000);
    limit.setLong(20000);
    tokens.setEmpty(fftBinary, 0);
    uint8_t calc[2] = {static_cast<uint8_t>(0x80 | aKind), 3};  // a.N
    tokens.concatBinary(calc, 2);
    FVALREF ak = column(aKind, 1), bk = column(bKind, 1);
    for (int k = 0; k < runs("range"); ++k)
        out.range = std::min(out.range, query({column(aKind, 0)}, {DMSRCHgreaterEqual, ak, &low, false},
                                              {DMSRCHless, ak, &high, false}, {column(aKind, 2)}));
    for (int k = 0; k < runs("join"); ++k)
        out.join = std::min(out.join, query({column(aKind, 0), column(bKind, 0)}, {DMSRCHless, ak, &limit, false},
                                            {DMSRCHequal, bk, &tokens, true}, {ak, bk}));
    check = sum;
    if (!runs("sort"))
        out.sort = 0;
    if (!runs("range"))
        out.range = 0;
    if (!runs("join"))
        out.join = 0;

    VARTfreeGroup(VARTtableOf(nullptr), ga);
    VARTfreeGroup(VARTtableOf(nullptr), gb);
    DMremoveOpenFile(f, false);
    std::remove(name.c_str());
    return out;
}

figures runSqlite(const std::string& folder, long& check)
{
    figures out;
    std::string name = folder + "/benchq.sqlite";
    std::remove(name.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(name.c_str(), &db) != SQLITE_OK)
        return out;
    sqlite3_exec(db, "CREATE TABLE t (k INTEGER, s TEXT, n INTEGER)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE UNIQUE INDEX tk ON t (k)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE INDEX ts ON t (s)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < recordCount; ++i) {
        std::string s = textOf(i);
        sqlite3_bind_int(insert, 1, i);
        sqlite3_bind_text(insert, 2, s.data(), 40, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 3, scrambled(i));
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    long sum = 0;
    auto run = [&](const char* sql, int columns, bool countText) {
        auto start = clock_type::now();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < columns; ++c)
                sum += countText ? (sqlite3_column_bytes(st, c) ? 1 : 0) : sqlite3_column_int(st, c);
        sqlite3_finalize(st);
        return msSince(start);
    };
    out.sort = run("SELECT k FROM t ORDER BY n, k", 1, false);
    out.range = run("SELECT s FROM t WHERE k >= 40000 AND k < 60000", 1, true);
    out.join = run("SELECT a.k, b.k FROM t a, t b WHERE a.k < 20000 AND b.k = a.n", 2, false);
    check = sum;
    sqlite3_close(db);
    std::remove(name.c_str());
    return out;
}

}  // namespace

int main()
{
    const char* dir = std::getenv("ZV_BENCH_DIR");
    std::string folder = dir && *dir ? dir : ".";
    APPregisterLayers();
    if (DMstart() != 0) {
        std::printf("no data manager\n");
        return 1;
    }
    figures zarvo, sqlite;
    long zCheck = 0, sCheck = 0;
    for (int r = 0; r < rounds; ++r) {
        zarvo.keepBest(runZarvo(folder, zCheck));
        sqlite.keepBest(runSqlite(folder, sCheck));
    }
    DMstop();
    if (zCheck != sCheck)
        std::printf("the sides read different data (%ld, %ld)\n", zCheck, sCheck);
    std::printf("%-40s %12s %12s %8s\n", "figure (ms, best of 3)", "zarvo", "SQLite", "ratio");
    struct line {
        const char* name;
        const char* figure;
        double a, b;
    };
    const line lines[] = {
        {"sort 100000 by N, K (collected)", "sort", zarvo.sort, sqlite.sort},
        {"range of 20000 keys through the index", "range", zarvo.range, sqlite.range},
        {"join 20000 rows to a key lookup", "join", zarvo.join, sqlite.join},
    };
    for (const line& l : lines)
        std::printf("%-40s %12.1f %12.1f %8.2f\n", l.name, l.a, l.b, l.a / l.b);
    for (const line& l : lines)
        std::printf("ratio %s %.2f\n", l.figure, l.a / l.b);
    return 0;
}
