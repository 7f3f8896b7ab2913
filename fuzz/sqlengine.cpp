// SQL statements from outside run by the built-in SQL engine over a small catalog data file (the
// tables emp and dept with a few rows and indexes, made afresh for every input): each statement
// the built-in module's parser takes is executed, a SELECT's columns described and its rows
// fetched, and its cursor freed. Whatever a statement asks, the answers are error numbers, every
// cursor handed out is freed again, and a freed cursor is not read. The catalog is listed last.
//
// Input: statements, one a line (at most eight). A line that begins with "!" runs without bind
// values; every other line gets three (the number 7, the text 'x' and a NULL).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/strings.h"
#include "dams/sqlnative/sqlparse.h"
#include "datafile/filemanager.h"
#include "datafile/services.h"
#include "fuzz/harness.h"
#include "sql/callback.h"
#include "sql/damproto.h"
#include "sql/engine.h"
#include "sql/session.h"
#include "sql/sessionlist.h"
#include "values/fldval.h"

namespace {

constexpr int maxStatements = 8;
constexpr int maxRows = 300;  // fetched of one cursor: a fuzzed cross join must not make a run slow

const char* const tables[] = {
    "CREATE TABLE emp (id INTEGER, name CHAR(30), dept CHAR(10), salary NUMBER)",
    "CREATE TABLE dept (code CHAR(10), title CHAR(30))",
    "CREATE UNIQUE INDEX empid ON emp (id)",
    "CREATE INDEX empdept ON emp (dept)",
    "INSERT INTO emp VALUES (1, 'Ann', 'sales', 100)",
    "INSERT INTO emp VALUES (2, 'Bob', 'sales', 200)",
    "INSERT INTO emp VALUES (3, 'Cy', 'dev', 300)",
    "INSERT INTO emp VALUES (4, 'Di', 'dev', 150)",
    "INSERT INTO emp VALUES (5, 'Ed', 'ops', NULL)",
    "INSERT INTO dept VALUES ('dev', 'Development')",
    "INSERT INTO dept VALUES ('sales', 'Sales')",
};

// The three bind values every statement may use.
struct binds {
    fldvalbuf number, text, null;
    DAMcolumn columns[3]{};
    int32_t lengths[3]{};
    int16_t indicators[3]{};
    const fldval* data[3]{};
    DAMrowSet set{};

    DAMrowSet* rowSet()
    {
        number.setNum(7, 0);
        text.setCharData(1, "x", 1, 0);
        null.setNull(fftChar, 0);
        const fldval* values[] = {&number, &text, &null};
        for (int i = 0; i < 3; ++i) {
            DAMcolumn& c = columns[i];
            c = DAMcolumn{};
            data[i] = values[i];
            lengths[i] = int32_t(sizeof(void*));
            indicators[i] = int16_t(i == 2 ? DAMindicatorNull : 0);
            c.hostType = int16_t(values[i]->type());
            c.transferType = DAMxferHostValue;
            c.elementSize = int32_t(sizeof(void*));
            c.lengths = &lengths[i];
            c.indicators = &indicators[i];
            c.data = &data[i];
            c.bindNumber = int16_t(i + 1);
        }
        set = DAMrowSet{};
        set.columnCount = 3;
        set.rowsPerBatch = 1;
        set.rowsHeld = 1;
        set.columns = columns;
        return &set;
    }
};

bool attach(const std::string& path)
{
    DAMcbFileName name{};
    std::snprintf(name.name, sizeof name.name, "%s", path.c_str());
    return DAMcallback(eDAMcbOpenFile, &name) == 0;
}

void detach()
{
    DAMcallback(eDAMcbCloseFile, nullptr);
}

// Runs one statement; a SELECT's cursor is handed back.
void* execute(const std::string& text, DAMrowSet* parameters)
{
    SQLPresult parsed;
    if (!SQLPparse(text, parsed))
        return nullptr;
    DAMcbExecute record{parsed.tree.data(), 0, nullptr, parameters};
    if (DAMcallback(eDAMcbExecute, &record) != 0) {
        FUZZcheck(record.cursor == nullptr || SQLENGisCursor(record.cursor));
        return record.cursor;
    }
    return record.cursor;
}

// Describes a cursor's columns and fetches its rows as the module does, then frees it.
void drain(void* cursor)
{
    FUZZcheck(SQLENGisCursor(cursor));
    DAMcbColumnCount count{cursor, 0};
    int n = DAMcallback(eDAMcbColumnCount, &count) == 0 ? count.count : 0;
    FUZZcheck(n >= 0 && n <= 32767);
    for (int i = 0; i <= n + 1; ++i) {
        DAMdescribeRecord d{};
        DAMcbDescribeColumn record{cursor, int16_t(i), &d};
        if (DAMcallback(eDAMcbDescribe, &record) == 0)
            FUZZcheck(i >= 1 && i <= n);
    }
    const auto columns = static_cast<size_t>(n);
    std::vector<DAMcolumn> described(columns, DAMcolumn{});
    std::vector<int32_t> lengths(columns);
    std::vector<int16_t> indicators(columns);
    std::vector<const fldval*> data(columns);
    for (size_t i = 0; i < columns; ++i) {
        described[i].transferType = DAMxferHostValue;
        described[i].lengths = &lengths[i];
        described[i].indicators = &indicators[i];
        described[i].data = &data[i];
    }
    DAMrowSet set{};
    set.columnCount = int16_t(n);
    set.columns = described.data();
    DAMcbFetch fetch{cursor, 0, &set};
    for (int row = 0, type = eDAMcbFetchFirst; row < maxRows; ++row, type = eDAMcbFetchNext) {
        std::fill(data.begin(), data.end(), nullptr);
        if (DAMcallback(type, &fetch) != 0 || fetch.end)
            break;
        for (const fldval* v : data) {
            FUZZcheck(v != nullptr);
            fldvalbuf copy;
            copy.assign(*v);
            if (copy.type() != fftChar)
                copy.convToChar(0, false);
        }
    }
    FUZZcheck(DAMcallback(eDAMcbFreeCursor, cursor) == 0);
    FUZZcheck(!SQLENGisCursor(cursor));
    // A cursor once freed is refused, not read; freed again, nothing happens.
    FUZZcheck(DAMcallback(eDAMcbFetchNext, &fetch) != 0);
    DAMcallback(eDAMcbFreeCursor, cursor);
    FUZZcheck(!SQLENGisCursor(cursor));
}

// The catalog as a module lists it: every table, its columns and its indexes, each list freed.
void listCatalog()
{
    DAMcbTables tables{};
    if (DAMcallback(eDAMcbTables, &tables) != 0)
        return;
    std::vector<std::string> names;
    for (DAMtableEntry* e = tables.first; e && names.size() < 64; e = e->next)
        names.emplace_back(e->name, e->nameLength);
    DAMcbListKind kind{1};
    FUZZcheck(DAMcallback(eDAMcbFreeList, &kind) == 0);
    for (const std::string& name : names) {
        DAMcbColumns columns{};
        std::snprintf(columns.table, sizeof columns.table, "%s", name.c_str());
        if (DAMcallback(eDAMcbColumns, &columns) == 0) {
            for (DAMcolumnEntry* e = columns.first; e; e = e->next)
                FUZZcheck(e->column >= 1);
            kind.kind = 2;
            FUZZcheck(DAMcallback(eDAMcbFreeList, &kind) == 0);
        }
        DAMcbIndexes indexes{};
        std::snprintf(indexes.table, sizeof indexes.table, "%s", name.c_str());
        indexes.filter = 2;
        if (DAMcallback(eDAMcbIndexes, &indexes) == 0) {
            kind.kind = 4;
            FUZZcheck(DAMcallback(eDAMcbFreeList, &kind) == 0);
        }
    }
}

// The session and a data file holding the tables, made once; every input gets a copy.
const std::string& templateFile()
{
    static const std::string* path = [] {
        FUZZstartRuntime();
        // The working message of a long change opens a window: the target has no display.
        DMservices data = DMserviceTable();
        data.workingOpen = nullptr;
        data.workingClose = nullptr;
        DMsetServices(std::move(data));
        SQLinitSessions();
        FUZZcheck(SQLselectSession(false, str255("FUZZ", STRtagOs), false, 0) == 0);
        SQLmakeCurrent(SQLglobals().current, true);
        SQLthreadStateOf().methodContext = RECREF{};
        auto* p = new std::string(FUZZfolder() + "/TABLES.DF1");  // kept for the life of the process
        str255 name(p->c_str(), STRtagOs);
        FUZZcheck(DMcreateDataFile(name, FILEfolder(), false, true, nullptr) == 0);
        FUZZcheck(attach(*p));
        for (const char* statement : tables)
            FUZZcheck(execute(statement, nullptr) == nullptr && SQLENGcursorCount() == 0);
        detach();
        return p;
    }();
    return *path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    const std::string& tablesFile = templateFile();
    const std::string work = FUZZfolder() + "/WORK.DF1";
    std::error_code failed;
    std::filesystem::copy_file(tablesFile, work, std::filesystem::copy_options::overwrite_existing, failed);
    FUZZcheck(!failed);
    FUZZcheck(attach(work));
    FUZZinput in(data, size);
    binds values;
    for (int i = 0; i < maxStatements && in.left(); ++i) {
        std::string line(in.until('\n'));
        const bool bare = !line.empty() && line[0] == '!';
        if (bare)
            line.erase(0, 1);
        if (void* cursor = execute(line, bare ? nullptr : values.rowSet()))
            drain(cursor);
        FUZZcheck(SQLENGcursorCount() == 0);
        SQLclearError();
    }
    listCatalog();
    detach();
    return 0;
}
