// Native data files beside SQLite, in the same run and the same folder, and the same work driven
// through the data manager (a binding of the file class in a task: its record buffer's columns
// assigned and read through references, find by index, next, write) beside the direct engine
// calls. One file class (SQLite: one table) of an integer key K with a unique index, a
// 40-character text S with an index, and a number N. The figures:
//   insert  100,000 records in one transaction with one synced commit (keys in order, texts in
//           a scrambled order, so the text index takes its keys all over);
//   lookup  100,000 records found by key, in random order, each read whole;
//   walk    every record in the order of the text index, each read whole;
//   update  10,000 records found by key in random order, N changed, one synced commit.
// SQLite runs with its defaults (rollback journal, synchronous FULL), so both sides sync their
// commits to the disk; its lookups and walk use its indexes as ours do (the table's rows are
// reached through the index, as our records are).
//
// Each figure is the best of a few rounds. The output ends with one line per figure:
// "ratio <figure> <zarvo/SQLite>" (below 1: zarvo is faster), then "ratio dm-<figure>
// <data manager/direct engine>" (the cost of the data manager layer; the goal is 1.3 at most). ZV_BENCH_DIR names the
// folder (default: the current one; a folder on tmpfs leaves the sync out of the figures); ZV_BENCH_SIDE=zarvo, dm or
// sqlite runs one side alone, for a profiler.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/startup.h"
#include "calc/vartable.h"
#include "datafile/datafile.h"
#include "datafile/dataman.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "rows/qlist.h"
#include "rows/recdef.h"

namespace {

constexpr int recordCount = 100000;
constexpr int updateCount = 10000;
constexpr int rounds = 5;

using clock_type = std::chrono::steady_clock;

double msSince(clock_type::time_point start)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

struct figures {
    double insert = 1e30;
    double lookup = 1e30;
    double walk = 1e30;
    double update = 1e30;
    void keepBest(const figures& f)
    {
        insert = std::min(insert, f.insert);
        lookup = std::min(lookup, f.lookup);
        walk = std::min(walk, f.walk);
        update = std::min(update, f.update);
    }
};

// The text of record i: 40 characters, in an order unrelated to i.
std::string textOf(int i)
{
    auto scrambled = static_cast<unsigned>(i) * 2654435761u % 1000003u;
    char buf[48];
    std::snprintf(buf, sizeof buf, "customer %08u of the benchmark run....", scrambled);
    return std::string(buf, 40);
}

std::vector<int> randomKeys(int count, unsigned seed)
{
    std::vector<int> keys;
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i)
        keys.push_back(static_cast<int>(random() % recordCount));
    return keys;
}

// ---- zarvo ----

recdef* benchDefinition()
{
    int error = 0;
    recdef* def = RECDEFinit(error);
    const char* names[] = {"K", "S", "N"};
    RECDEFsetColumnType(*def, 1, fftdesc{fftInteger, 0, 0});
    RECDEFsetColumnType(*def, 2, fftdesc{fftChar, 0, 40});
    RECDEFsetColumnType(*def, 3, fftdesc{fftNumber, 2, 0});
    for (int i = 0; i < 3; ++i)
        RECDEFsetColumnName(*def, i + 1, str255(names[i], STRtagInternal));
    RECDEFkeyPart part;
    part.column = 1;
    RECDEFputKey(*def, 1, part, 1);  // unique
    part.column = 2;
    RECDEFputKey(*def, 2, part, 0);
    return def;
}

DMindexEntry* entryOn(dmbuffer& b, dmfileclass& c, int column)
{
    for (dmindex* ix = c.indexes; ix; ix = ix->next)
        if (ix->column == column)
            return b.findIndexEntry(ix->number);
    return nullptr;
}

long readRecord(dmbuffer& b, str255& s)
{
    b.getFieldVal(2, false)->getChar(s);
    return b.getLong(1) + s.length() + static_cast<long>(b.getFieldVal(3, false)->getNum());
}

figures runZarvo(const std::string& folder, dmresolver* dm, long& lookups, long& walked)
{
    figures out;
    std::string name = folder + "/BENCH.DF1";
    std::remove(name.c_str());
    str255 osName;
    osName.set(name.data(), static_cast<int>(name.size()), STRtagOs);
    if (DMcreateDataFile(osName, FILEfolder(), false, true, nullptr) != 0)
        return out;
    dmdatafile* f = nullptr;
    if (DMopenDataFileObject(dm, f, osName, FILEfolder(), false, false, 0, nullptr) != 0)
        return out;
    std::vector<std::string> texts;
    for (int i = 0; i < recordCount; ++i)
        texts.push_back(textOf(i));
    fldvalbuf v;
    dmfileclass* c = nullptr;
    {
        dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
        TRANSbegin(t);
        recdef* def = benchDefinition();
        c = DMcreateClass(t, *f, str255("BENCH", STRtagInternal), *def, nullptr, 0);
        RECDEFdelete(def);
        if (TRANSend(t, true, false, false) != 0 || !c)
            return out;
    }
    dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
    dmbuffer* b = nullptr;
    {
        TRANSbegin(t);
        b = DMmakeClassBuffer(*c, t);
        TRANSend(t, false, false, false);
    }
    if (!b)
        return out;

    auto start = clock_type::now();
    TRANSbegin(t);
    for (int i = 0; i < recordCount; ++i) {
        b->setLong(1, i);
        str255 s;
        s.set(texts[static_cast<size_t>(i)].data(), 40, STRtagInternal);
        v.setChar(s, 0);
        b->assignCol(2, v, true, false, false);
        b->setNum(3, i * 0.25);
        if (DMinsertRecord(t, *b, 0) != 0)
            break;
    }
    if (TRANSend(t, true, false, false) != 0)
        std::printf("zarvo insert failed\n");
    out.insert = msSince(start);

    DMindexEntry* byKey = entryOn(*b, *c, 1);
    DMindexEntry* byText = entryOn(*b, *c, 2);
    str255 s;
    std::vector<int> keys = randomKeys(recordCount, 42);
    start = clock_type::now();
    TRANSbegin(t);
    for (int k : keys) {
        b->setLong(1, k);
        if (DMindexSearch(DMsearchAtLeast, t, *b, *byKey, nullptr, 0, false) != 21)
            break;
        lookups += readRecord(*b, s);
    }
    TRANSend(t, true, false, false);
    out.lookup = msSince(start);

    start = clock_type::now();
    TRANSbegin(t);
    for (int r = DMindexSearch(DMsearchFirst, t, *b, *byText, nullptr, 0, false); r == 0;
         r = DMindexSearch(DMsearchNext, t, *b, *byText, nullptr, 0, false))
        walked += readRecord(*b, s);
    TRANSend(t, true, false, false);
    out.walk = msSince(start);

    keys = randomKeys(updateCount, 7);
    start = clock_type::now();
    TRANSbegin(t);
    for (int k : keys) {
        b->setLong(1, k);
        if (DMindexSearch(DMsearchAtLeast, t, *b, *byKey, nullptr, 0, false) != 21)
            break;
        b->setNum(3, k * 0.5);
        if (DMupdateRecord(t, *b) != 0)
            break;
    }
    if (TRANSend(t, true, false, false) != 0)
        std::printf("zarvo update failed\n");
    out.update = msSince(start);

    delete b;
    DMremoveOpenFile(f, false);
    std::remove(name.c_str());
    return out;
}

// ---- the same through the data manager ----

constexpr int32_t benchKind = 5;

FVALREF column(int16_t n) { return FVALREF(benchKind, n); }

long readBinding(fldvalbuf& v, str255& s)
{
    DMreadFieldRef(nullptr, column(1), v);
    long sum = v.getLong();
    DMreadFieldRef(nullptr, column(2), v);
    v.getChar(s);
    sum += s.length();
    DMreadFieldRef(nullptr, column(3), v);
    return sum + static_cast<long>(v.getNum());
}

figures runDataManager(const std::string& folder, long& lookups, long& walked)
{
    figures out;
    dmresolver* dm = DMdataManager();
    std::string name = folder + "/BENCHDM.DF1";
    std::remove(name.c_str());
    str255 osName;
    osName.set(name.data(), static_cast<int>(name.size()), STRtagOs);
    if (DMcreateDataFile(osName, FILEfolder(), false, true, nullptr) != 0)
        return out;
    dmdatafile* f = nullptr;
    if (DMopenDataFileObject(dm, f, osName, FILEfolder(), false, false, 0, nullptr) != 0)
        return out;
    std::vector<std::string> texts;
    for (int i = 0; i < recordCount; ++i)
        texts.push_back(textOf(i));
    // The file class is made and committed first, as the direct side does.
    {
        dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
        TRANSbegin(t);
        recdef* def = benchDefinition();
        dmfileclass* c = DMcreateClass(t, *f, str255("BENCH", STRtagInternal), *def, nullptr, 0);
        RECDEFdelete(def);
        if (TRANSend(t, true, false, false) != 0 || !c)
            return out;
    }
    // The task's binding of the file class BENCH.
    vargroup* g = nullptr;
    VARTaddGroup(VARTtableOf(nullptr), nullptr, benchKind, 0, g);
    g->name = str255("BENCH", STRtagInternal);
    g->hasName = 1;
    g->def = benchDefinition();
    g->dataFile = f;
    dmtrans& t = *DMcurrentTrans();
    FVALREF file = column(0);
    fldvalbuf v;

    auto start = clock_type::now();
    TRANSbegin(t);
    for (int i = 0; i < recordCount; ++i) {
        v.setLong(i);
        DMassignFieldRef(nullptr, column(1), v, 0);
        str255 s;
        s.set(texts[static_cast<size_t>(i)].data(), 40, STRtagInternal);
        v.setChar(s, 0);
        DMassignFieldRef(nullptr, column(2), v, 0);
        v.setNum(i * 0.25, 2);
        DMassignFieldRef(nullptr, column(3), v, 0);
        if (int e = DMwriteRecord(nullptr, file, true, 0)) {
            std::printf("data manager insert failed: %d\n", e);
            break;
        }
    }
    if (DMendTrans(true, false) != 0)
        std::printf("data manager insert failed\n");
    out.insert = msSince(start);

    str255 s;
    std::vector<int> keys = randomKeys(recordCount, 42);
    start = clock_type::now();
    TRANSbegin(t);
    for (int k : keys) {
        v.setLong(k);
        if (DMfindByIndex(nullptr, file, DMsearchAtLeast, 1, &v, 0) != DMfound)
            break;
        lookups += readBinding(v, s);
    }
    DMendTrans(true, false);
    out.lookup = msSince(start);

    start = clock_type::now();
    TRANSbegin(t);
    for (int r = DMfindByIndex(nullptr, file, DMsearchFirst, 2, nullptr, 0); r == 0;
         r = DMfindByIndex(nullptr, file, DMsearchNext, 2, nullptr, 0))
        walked += readBinding(v, s);
    DMendTrans(true, false);
    out.walk = msSince(start);

    keys = randomKeys(updateCount, 7);
    start = clock_type::now();
    TRANSbegin(t);
    for (int k : keys) {
        v.setLong(k);
        if (DMfindByIndex(nullptr, file, DMsearchAtLeast, 1, &v, 0) != DMfound)
            break;
        v.setNum(k * 0.5, 2);
        DMassignFieldRef(nullptr, column(3), v, 0);
        if (DMwriteRecord(nullptr, file, false, 0) != 0)
            break;
    }
    if (DMendTrans(true, false) != 0)
        std::printf("data manager update failed\n");
    out.update = msSince(start);

    VARTfreeGroup(VARTtableOf(nullptr), g);
    DMremoveOpenFile(f, false);
    std::remove(name.c_str());
    return out;
}

// ---- SQLite ----

long readRow(sqlite3_stmt* row)
{
    return sqlite3_column_int(row, 0) + sqlite3_column_bytes(row, 1) + static_cast<long>(sqlite3_column_double(row, 2));
}

figures runSqlite(const std::string& folder, long& lookups, long& walked)
{
    figures out;
    std::string name = folder + "/bench.sqlite";
    std::remove(name.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(name.c_str(), &db) != SQLITE_OK)
        return out;
    sqlite3_exec(db,
                 "CREATE TABLE t(k INTEGER NOT NULL, s TEXT, n REAL);"
                 "CREATE UNIQUE INDEX tk ON t(k); CREATE INDEX ts ON t(s);",
                 nullptr, nullptr, nullptr);
    std::vector<std::string> texts;
    for (int i = 0; i < recordCount; ++i)
        texts.push_back(textOf(i));

    auto start = clock_type::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t(k, s, n) VALUES(?, ?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < recordCount; ++i) {
        sqlite3_bind_int(insert, 1, i);
        sqlite3_bind_text(insert, 2, texts[static_cast<size_t>(i)].data(), 40, SQLITE_STATIC);
        sqlite3_bind_double(insert, 3, i * 0.25);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        std::printf("sqlite insert failed\n");
    out.insert = msSince(start);

    std::vector<int> keys = randomKeys(recordCount, 42);
    start = clock_type::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT k, s, n FROM t WHERE k = ?", -1, &select, nullptr);
    for (int k : keys) {
        sqlite3_bind_int(select, 1, k);
        if (sqlite3_step(select) == SQLITE_ROW)
            lookups += readRow(select);
        sqlite3_reset(select);
    }
    sqlite3_finalize(select);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    out.lookup = msSince(start);

    start = clock_type::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* walk = nullptr;
    sqlite3_prepare_v2(db, "SELECT k, s, n FROM t INDEXED BY ts ORDER BY s", -1, &walk, nullptr);
    while (sqlite3_step(walk) == SQLITE_ROW)
        walked += readRow(walk);
    sqlite3_finalize(walk);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    out.walk = msSince(start);

    keys = randomKeys(updateCount, 7);
    start = clock_type::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE t SET n = ? WHERE k = ?", -1, &update, nullptr);
    for (int k : keys) {
        sqlite3_bind_double(update, 1, k * 0.5);
        sqlite3_bind_int(update, 2, k);
        sqlite3_step(update);
        sqlite3_reset(update);
    }
    sqlite3_finalize(update);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        std::printf("sqlite update failed\n");
    out.update = msSince(start);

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
    dmresolver* dm = DMdataManager();
    const char* side = std::getenv("ZV_BENCH_SIDE");
    std::string only = side ? side : "";
    figures zarvo, manager, sqlite;
    long zLookups = 0, zWalked = 0, mLookups = 0, mWalked = 0, sLookups = 0, sWalked = 0;
    for (int r = 0; r < rounds; ++r) {
        zLookups = zWalked = mLookups = mWalked = sLookups = sWalked = 0;
        if (only.empty() || only == "zarvo")
            zarvo.keepBest(runZarvo(folder, dm, zLookups, zWalked));
        if (only.empty() || only == "dm")
            manager.keepBest(runDataManager(folder, mLookups, mWalked));
        if (only.empty() || only == "sqlite")
            sqlite.keepBest(runSqlite(folder, sLookups, sWalked));
    }
    DMstop();
    if (only.empty() && (zLookups != sLookups || zWalked != sWalked || mLookups != zLookups || mWalked != zWalked))
        std::printf("the sides read different data (%ld/%ld/%ld, %ld/%ld/%ld)\n", zLookups, mLookups, sLookups, zWalked,
                    mWalked, sWalked);
    std::printf("%-34s %12s %12s %12s %8s %8s\n", "figure (ms, best of 5)", "zarvo", "data manager", "SQLite", "ratio",
                "dm");
    struct line {
        const char* name;
        const char* figure;
        double a, m, b;
    };
    const line lines[] = {
        {"insert 100000, one commit", "insert", zarvo.insert, manager.insert, sqlite.insert},
        {"lookup 100000 by key", "lookup", zarvo.lookup, manager.lookup, sqlite.lookup},
        {"walk 100000 in text order", "walk", zarvo.walk, manager.walk, sqlite.walk},
        {"update 10000 by key, one commit", "update", zarvo.update, manager.update, sqlite.update},
    };
    for (const line& l : lines)
        std::printf("%-34s %12.1f %12.1f %12.1f %8.2f %8.2f\n", l.name, l.a, l.m, l.b, l.a / l.b, l.m / l.a);
    for (const line& l : lines)
        std::printf("ratio %s %.2f\n", l.figure, l.a / l.b);
    for (const line& l : lines)
        std::printf("ratio dm-%s %.2f\n", l.figure, l.m / l.a);
    return 0;
}
