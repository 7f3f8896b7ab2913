// Native data files beside SQLite, in the same run and the same folder: 100,000 records of about
// 60 bytes (an integer, a 40-character text and a number) inserted in one transaction with one
// synced commit; all of them read back by record address (SQLite: by rowid); 10,000 of them,
// chosen at random, updated in one transaction. SQLite runs with its defaults (rollback journal,
// synchronous FULL), so both sides sync their commit to the disk.
//
// Each figure is the best of a few rounds. The output ends with one line per figure:
// "ratio <figure> <zarvo/SQLite>" (below 1: zarvo is faster). ZV_BENCH_DIR names the folder
// (default: the current one; a folder on tmpfs leaves the sync out of the figures).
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
#include "datafile/datafile.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/records.h"
#include "datafile/transaction.h"
#include "rows/qlist.h"
#include "rows/recdef.h"

namespace {

constexpr int recordCount = 100000;
constexpr int updateCount = 10000;
constexpr int rounds = 3;

using clock_type = std::chrono::steady_clock;

double msSince(clock_type::time_point start)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

struct figures {
    double insert = 1e30;
    double read = 1e30;
    double update = 1e30;
    void keepBest(const figures& f)
    {
        insert = std::min(insert, f.insert);
        read = std::min(read, f.read);
        update = std::min(update, f.update);
    }
};

std::string textOf(int i)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "customer %08d of the benchmark run....", i);
    return std::string(buf, 40);
}

std::vector<int> updateOrder()
{
    std::vector<int> order;
    std::mt19937 random(42);
    for (int i = 0; i < updateCount; ++i)
        order.push_back(static_cast<int>(random() % recordCount));
    return order;
}

// ---- zarvo ----

figures runZarvo(const std::string& folder, dmresolver* dm, long& checksum)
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
    int error = 0;
    recdef* def = RECDEFinit(error);
    RECDEFsetColumnType(*def, 1, fftdesc{fftInteger, 0, 0});
    RECDEFsetColumnType(*def, 2, fftdesc{fftChar, 0, 40});
    RECDEFsetColumnType(*def, 3, fftdesc{fftNumber, 2, 0});
    std::vector<dmblockaddr> addresses(recordCount);
    std::vector<std::string> texts;
    for (int i = 0; i < recordCount; ++i)
        texts.push_back(textOf(i));
    fldvalbuf v;

    auto start = clock_type::now();
    {
        dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
        TRANSbegin(t);
        dmfileclass* c = nullptr;
        f->addFileClass(t, c, 600, str255("BENCH", STRtagInternal), dmblockaddr{});
        dmbuffer b(*c, def, false, true, error);
        for (int i = 0; i < recordCount; ++i) {
            b.setLong(1, i);
            str255 s;
            s.set(texts[static_cast<size_t>(i)].data(), 40, STRtagInternal);
            v.setChar(s, 0);
            b.assignCol(2, v, true, false, false);
            b.setNum(3, i * 0.25);
            if (DMinsertRecord(t, b, 0) != 0)
                break;
            addresses[static_cast<size_t>(i)] = b.address;
        }
        if (TRANSend(t, true, false, false) != 0)
            std::printf("zarvo insert failed\n");
    }
    out.insert = msSince(start);

    start = clock_type::now();
    {
        dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
        TRANSbegin(t);
        dmbuffer b(*f->classes, def, false, true, error);
        str255 s;
        for (int i = 0; i < recordCount; ++i) {
            if (DMreadRecord(t, b, addresses[static_cast<size_t>(i)], false) != 0)
                break;
            checksum += b.getLong(1);
            b.getFieldVal(2, false)->getChar(s);
            checksum += s.length() + static_cast<long>(b.getFieldVal(3, false)->getNum());
        }
        TRANSend(t, true, false, false);
    }
    out.read = msSince(start);

    std::vector<int> order = updateOrder();
    start = clock_type::now();
    {
        dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
        TRANSbegin(t);
        dmbuffer b(*f->classes, def, false, true, error);
        for (int i : order) {
            dmblockaddr a = addresses[static_cast<size_t>(i)];
            if (DMreadRecord(t, b, a, false) != 0)
                break;
            b.setNum(3, i * 0.5);
            if (DMrecordOp(DMopUpdate, t, b, a, DMkindRecord, 0, true, nullptr) != 0)
                break;
        }
        if (TRANSend(t, true, false, false) != 0)
            std::printf("zarvo update failed\n");
    }
    out.update = msSince(start);

    RECDEFdelete(def);
    DMremoveOpenFile(f, false);
    std::remove(name.c_str());
    return out;
}

// ---- SQLite ----

figures runSqlite(const std::string& folder, long& checksum)
{
    figures out;
    std::string name = folder + "/bench.sqlite";
    std::remove(name.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(name.c_str(), &db) != SQLITE_OK)
        return out;
    sqlite3_exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, k INTEGER, s TEXT, n REAL)", nullptr, nullptr, nullptr);
    std::vector<std::string> texts;
    for (int i = 0; i < recordCount; ++i)
        texts.push_back(textOf(i));

    auto start = clock_type::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t(id, k, s, n) VALUES(?, ?, ?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < recordCount; ++i) {
        sqlite3_bind_int(insert, 1, i + 1);
        sqlite3_bind_int(insert, 2, i);
        sqlite3_bind_text(insert, 3, texts[static_cast<size_t>(i)].data(), 40, SQLITE_STATIC);
        sqlite3_bind_double(insert, 4, i * 0.25);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        std::printf("sqlite insert failed\n");
    out.insert = msSince(start);

    start = clock_type::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT k, s, n FROM t WHERE id = ?", -1, &select, nullptr);
    for (int i = 0; i < recordCount; ++i) {
        sqlite3_bind_int(select, 1, i + 1);
        if (sqlite3_step(select) == SQLITE_ROW) {
            checksum += sqlite3_column_int(select, 0);
            checksum += sqlite3_column_bytes(select, 1) + static_cast<long>(sqlite3_column_double(select, 2));
        }
        sqlite3_reset(select);
    }
    sqlite3_finalize(select);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    out.read = msSince(start);

    std::vector<int> order = updateOrder();
    start = clock_type::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE t SET n = ? WHERE id = ?", -1, &update, nullptr);
    for (int i : order) {
        sqlite3_bind_double(update, 1, i * 0.5);
        sqlite3_bind_int(update, 2, i + 1);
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
    dmresolver* dm = nullptr;
    if (DMattachDataManager(dm) != 0) {
        std::printf("no data manager\n");
        return 1;
    }
    figures zarvo, sqlite;
    long zsum = 0, ssum = 0;
    for (int r = 0; r < rounds; ++r) {
        zsum = ssum = 0;
        zarvo.keepBest(runZarvo(folder, dm, zsum));
        sqlite.keepBest(runSqlite(folder, ssum));
    }
    DMdetachDataManager(dm);
    if (zsum != ssum)
        std::printf("the two read different data (%ld, %ld)\n", zsum, ssum);
    std::printf("%-28s %12s %12s %8s\n", "figure (ms, best of 3)", "zarvo", "SQLite", "ratio");
    struct line {
        const char* name;
        double a, b;
    };
    const line lines[] = {
        {"insert 100000, one commit", zarvo.insert, sqlite.insert},
        {"read 100000 by address", zarvo.read, sqlite.read},
        {"update 10000, one commit", zarvo.update, sqlite.update},
    };
    for (const line& l : lines)
        std::printf("%-28s %12.1f %12.1f %8.2f\n", l.name, l.a, l.b, l.a / l.b);
    const char* figureNames[] = {"insert", "read", "update"};
    for (int i = 0; i < 3; ++i)
        std::printf("ratio %s %.2f\n", figureNames[i], lines[i].a / lines[i].b);
    return 0;
}
