// bench/methoddata: data file work as an application's methods do it, beside SQLite doing the same
// work from the same statements an application developer types into its command-line program.
// A library built from class sources runs through the executor as a program runs it:
//   write       a For loop of Prepare for insert, three Calculate lines and Update files, 100,000
//               records, after Do not flush data, with one Write data files at the end, in a
//               folder on tmpfs (/dev/shm); peer: BEGIN, 100,000 INSERT statements, COMMIT;
//   read        the same records read back with Find first / Next over an index, two columns
//               summed; peer: SELECT ... ORDER BY over the indexed column, summed the same way;
//   write_disk  the write of 10,000 records in a folder on the disk (ext4); same peer there;
//   read_disk   (shown, not a goal) the read of those.
// The SQLite side runs the text of each statement as its command-line program does (parsed one by
// one, with its defaults: rollback journal, synchronous FULL). Each figure is the best of a few
// turns that alternate with the peer. Prints milliseconds of each, then "ratio NAME VALUE"
// (zarvo's time over SQLite's).
//
// ZV_BENCH_CASE=write|read|disk runs one case; ZV_BENCH_SIDE=zarvo|sqlite one side (for
// profiling); ZV_BENCH_DISK names the disk folder (default: the system's temporary folder);
// ZV_BENCH_TURNS the turns (5); ZV_BENCH_RECORDS the records of the tmpfs cases (100,000);
// ZV_BENCH_READS how many times each turn reads its records (1; more, to profile the read alone).
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/startup.h"
#include "core/errors.h"
#include "core/file.h"
#include "core/locale.h"
#include "core/strings.h"
#include "core/textmodule.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "exec/methodcall.h"
#include "libbuild/libsource.h"
#include "library/datafiles.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "values/fldval.h"

namespace {

const char* recordSource = R"(class Rec
kind file
column K integer indexed
column S character 40
column N number
)";

const char* workSource = R"(class Work
kind code
method write
parameter pPath character 255
parameter pCount integer
local lI integer
  Create data file {[pPath]}
  Set main file {Rec}
  Do not flush data
  For lI from 1 to pCount step 1
    Prepare for insert
    Calculate K as lI
    Calculate S as join('customer ', lI, ' of the benchmark run')
    Calculate N as lI*0.25
    Update files
  End For
  Write data files
  Quit method lI
method read
parameter pPath character 255
local lSum number
local lCount integer
  Open data file {[pPath]}
  Set main file {Rec}
  Find first for K
  While flag true
    Calculate lSum as lSum + K
    Calculate lSum as lSum + N
    Next for K
  End While
  Quit method lSum
)";

using clock_type = std::chrono::steady_clock;

double msSince(clock_type::time_point start)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

bool chosen(const char* variable, const char* name)
{
    const char* v = std::getenv(variable);
    return !v || std::strcmp(v, name) == 0;
}

struct Library {
    tqappfile* lib = nullptr;
    int32_t classNumber = 0;
    std::string folder, file;

    bool build(std::string& failure)
    {
        char made[] = "/tmp/zv-bench-methoddata-XXXXXX";
        if (!::mkdtemp(made)) {
            failure = "no temporary folder";
            return false;
        }
        folder = made;
        file = folder + "/bench.lib";
        LSclass rec, work;
        LSerror error;
        if (!LSparseClass("Rec.cls", recordSource, rec, error) || !LSparseClass("Work.cls", workSource, work, error) ||
            LSbuildLibrary({rec, work}, file, error)) {
            failure = error.text();
            return false;
        }
        LIBopenOptions options;
        if (int e = APPopenLibrary(lib, str255(file.c_str(), STRtagOs), FILEfolder(), options)) {
            failure = "the library does not open: error " + std::to_string(e);
            return false;
        }
        int kind = 0;
        if (!lib->findClassByName(str255("Work", STRtagInternal), classNumber, kind, true, true)) {
            failure = "no class Work";
            return false;
        }
        return true;
    }

    void close()
    {
        APPcloseLibrary(lib, false);
        std::filesystem::remove_all(folder);
    }

    // Runs a class method as the program runs a queued call; the value it returns, as text.
    std::string run(const char* method, const std::string& path, int count)
    {
        int error = 0;
        INSTFMT format(lib, classNumber, error);
        bool parens = false;
        if (error || !format.selectMethodByNameValue(0, str255(method, STRtagInternal), 0, &parens)) {
            std::fprintf(stderr, "no method %s\n", method);
            std::exit(1);
        }
        methodcall* call = methodcall::initForClass(lib, classNumber, 0, int16_t(format.method()));
        fldval pathValue, countValue;
        pathValue.setChar(str255(path.c_str(), STRtagOs), 0);
        countValue.setLong(count);
        fldval* values[2] = {&pathValue, &countValue};
        call->assignParameters(2, values);
        qcontext* main = CTXmain();
        main->pushHead(call);
        fldval value;
        str255 text;
        main->dispatchEvents(call, &value, error, text);
        if (error) {
            std::fprintf(stderr, "%s: error %d\n", method, error);
            std::exit(1);
        }
        str255 shown;
        value.getChar(shown);
        return std::string(reinterpret_cast<const char*>(shown.chars()), size_t(shown.length()));
    }
};

void removeDataFile(const std::string& path)
{
    APPcloseDataFile(nullptr, false);
    std::filesystem::remove(path);
    std::filesystem::remove(path + ".jnl");
}

// ---- SQLite, from the statements' text ----

void execOrDie(sqlite3* db, const std::string& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", message ? message : "?");
        std::exit(1);
    }
}

std::string insertScript(int count)
{
    std::string s = "BEGIN;\n";
    char line[160];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(line, sizeof line, "INSERT INTO rec(k,s,n) VALUES(%d,'customer %d of the benchmark run',%g);\n", i,
                      i, i * 0.25);
        s += line;
    }
    return s + "COMMIT;\n";
}

double sqliteWrite(const std::string& path, const std::string& script)
{
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    auto start = clock_type::now();
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        std::exit(1);
    execOrDie(db, "CREATE TABLE rec(k INTEGER, s TEXT, n REAL); CREATE INDEX rec_k ON rec(k);");
    execOrDie(db, script);
    sqlite3_close(db);
    return msSince(start);
}

int sumRow(void* sum, int, char** values, char**)
{
    *static_cast<double*>(sum) += std::atof(values[0]) + std::atof(values[1]);
    return 0;
}

double sqliteRead(const std::string& path, double& sum)
{
    sqlite3* db = nullptr;
    auto start = clock_type::now();
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        std::exit(1);
    sum = 0;
    char* message = nullptr;
    if (sqlite3_exec(db, "SELECT k, n FROM rec ORDER BY k;", sumRow, &sum, &message) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", message ? message : "?");
        std::exit(1);
    }
    sqlite3_close(db);
    return msSince(start);
}

struct pair {
    double zarvo = 1e30, sqlite = 1e30;
};

void show(const char* name, const pair& p)
{
    if (p.zarvo < 1e29 || p.sqlite < 1e29)
        std::printf("%-11s zarvo %9.1f ms   SQLite %8.1f ms\n", name, p.zarvo, p.sqlite);
}

// Writes and reads count records in folder, turn by turn beside SQLite; the best turns.
void runCase(Library& bench, const std::string& folder, int count, int turns, pair& write, pair& read, bool reading)
{
    const std::string ours = folder + "/BENCH.DF1", theirs = folder + "/bench.sqlite";
    const std::string script = insertScript(count);
    std::string wrote, summed;
    double sqliteSum = 0;
    const char* times = std::getenv("ZV_BENCH_READS");
    const int reads = times && std::atoi(times) > 0 ? std::atoi(times) : 1;
    for (int turn = 0; turn < turns; ++turn) {
        if (chosen("ZV_BENCH_SIDE", "zarvo")) {
            removeDataFile(ours);
            auto start = clock_type::now();
            wrote = bench.run("write", ours, count);
            write.zarvo = std::min(write.zarvo, msSince(start));
            for (int again = 0; reading && again < reads; ++again) {
                APPcloseDataFile(nullptr, false);
                start = clock_type::now();
                summed = bench.run("read", ours, count);
                read.zarvo = std::min(read.zarvo, msSince(start));
            }
        }
        if (chosen("ZV_BENCH_SIDE", "sqlite")) {
            write.sqlite = std::min(write.sqlite, sqliteWrite(theirs, script));
            if (reading)
                read.sqlite = std::min(read.sqlite, sqliteRead(theirs, sqliteSum));
        }
    }
    removeDataFile(ours);
    std::filesystem::remove(theirs);
    std::printf("  (%d records; wrote %s; sums %s / %.0f)\n", count, wrote.c_str(), summed.c_str(), sqliteSum);
}

}  // namespace

int main()
{
    int error = 0;
    REStextModule* module = RESopenModule(ZV_TEXT_MODULE, error);
    if (!module) {
        std::fprintf(stderr, "the text module %s cannot be opened (error %d)\n", ZV_TEXT_MODULE, error);
        return 2;
    }
    RESsetTextModule(module);
    LOCloadChars();
    ERRsetFatalHandler([](int number) {
        std::fprintf(stderr, "fatal error %d\n", number);
        std::_Exit(2);
    });
    APPregisterLayers();
    CTXcreateMain();
    if (DMstart() != 0) {
        std::fprintf(stderr, "the data manager cannot start\n");
        return 2;
    }
    Library bench;
    std::string failure;
    if (!bench.build(failure)) {
        std::fprintf(stderr, "the benchmark library: %s\n", failure.c_str());
        return 2;
    }
    const char* t = std::getenv("ZV_BENCH_TURNS");
    const int turns = t && std::atoi(t) > 0 ? std::atoi(t) : 5;

    pair write, read, writeDisk, readDisk;
    if (chosen("ZV_BENCH_CASE", "write") || chosen("ZV_BENCH_CASE", "read")) {
        std::string folder = "/dev/shm/zv-bench-methoddata-" + std::to_string(::getpid());
        std::filesystem::create_directories(folder);
        const char* r = std::getenv("ZV_BENCH_RECORDS");
        const int records = r && std::atoi(r) > 0 ? std::atoi(r) : 100000;
        runCase(bench, folder, records, turns, write, read, chosen("ZV_BENCH_CASE", "read"));
        std::filesystem::remove_all(folder);
    }
    if (chosen("ZV_BENCH_CASE", "disk")) {
        const char* d = std::getenv("ZV_BENCH_DISK");
        std::string folder = std::string(d ? d : std::filesystem::temp_directory_path().c_str()) +
                             "/zv-bench-methoddata-disk-" + std::to_string(::getpid());
        std::filesystem::create_directories(folder);
        runCase(bench, folder, 10000, turns, writeDisk, readDisk, true);
        std::filesystem::remove_all(folder);
    }
    bench.close();

    std::printf("\nmilliseconds, best of %d turns\n", turns);
    show("write", write);
    show("read", read);
    show("write_disk", writeDisk);
    show("read_disk", readDisk);
    auto ratio = [](const char* name, const pair& p) {
        if (p.zarvo < 1e29 && p.sqlite < 1e29 && p.sqlite > 0)
            std::printf("ratio %s %.2f\n", name, p.zarvo / p.sqlite);
    };
    ratio("write", write);
    ratio("read", read);
    ratio("write_disk", writeDisk);
    ratio("read_disk", readDisk);
    return 0;
}
