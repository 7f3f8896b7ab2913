// The built-in SQL engine as the SQL targets drive it: see sqltables.h.
#include "fuzz/sqltables.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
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

// The statements run in this order: the tables come first, then the indexes on the still empty
// emp, so every row inserted goes through both indexes. Ed's NULL salary gives the queries a null
// value to meet.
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

}  // namespace

void FUZZstartSqlSession()
{
    // Later calls return without doing anything, and a thread that arrives during the first call
    // waits until the session stands.
    static std::once_flag once;
    std::call_once(once, [] {
        FUZZstartRuntime();
        FUZZskipSyncs();
        // The working message of a long change opens a window: the targets have no display.
        DMservices data = DMserviceTable();
        data.workingOpen = nullptr;
        data.workingClose = nullptr;
        DMsetServices(std::move(data));
        SQLinitSessions();
        FUZZcheck(SQLselectSession(false, str255("FUZZ", STRtagOs), false, 0) == 0);
        SQLmakeCurrent(SQLglobals().SQLcurrentSession, true);
        SQLthreadStateOf().methodContext = RECREF{};
    });
}

bool FUZZsqlAttach(const std::string& path)
{
    DAMcbFileName name{};
    std::snprintf(name.name, sizeof name.name, "%s", path.c_str());
    return DAMcallback(eDAMcbOpenFile, &name) == 0;
}

void FUZZsqlDetach()
{
    DAMcallback(eDAMcbCloseFile, nullptr);
}

void* FUZZsqlExecute(const std::string& text, DAMrowSet* parameters)
{
    SQLPresult parsed;
    if (!SQLPparse(text, parsed))
        return nullptr;
    // The record points into parsed, so the tree must outlive the callback. The cursor starts as
    // null, and null is also what a text that does not parse returns, so a null result alone does
    // not tell that a statement ran.
    DAMcbExecute record{parsed.tree.data(), 0, nullptr, parameters};
    // An execution that fails may still leave a cursor in the record. It must then be a live one,
    // because it is handed back all the same and the caller has to free it.
    if (DAMcallback(eDAMcbExecute, &record) != 0)
        FUZZcheck(record.cursor == nullptr || SQLENGisCursor(record.cursor));
    return record.cursor;
}

namespace {

// The host's buffers for a cursor's columns, one value a column, as the module hands them over.
struct fetchBuffers {
    explicit fetchBuffers(int n)
        : described(size_t(n), DAMcolumn{}), lengths(size_t(n)), indicators(size_t(n)), data(size_t(n))
    {
        // Each column points into the other vectors, so none of them may be resized after this,
        // and a copy of the struct would still point at the buffers of the one it was copied from.
        for (size_t i = 0; i < size_t(n); ++i) {
            described[i].transferType = DAMxferHostValue;
            described[i].lengths = &lengths[i];
            described[i].indicators = &indicators[i];
            described[i].data = &data[i];
        }
        set.columnCount = int16_t(n);
        set.columns = described.data();
    }
    std::vector<DAMcolumn> described;
    std::vector<int32_t> lengths;
    std::vector<int16_t> indicators;
    std::vector<const fldval*> data;
    DAMrowSet set{};
};

int columnCount(void* cursor)
{
    // A refused count is taken as no columns. The upper bound keeps the narrowing to int16_t in
    // fetchBuffers exact.
    DAMcbColumnCount count{cursor, 0};
    int n = DAMcallback(eDAMcbColumnCount, &count) == 0 ? count.count : 0;
    FUZZcheck(n >= 0 && n <= 32767);
    return n;
}

}  // namespace

bool FUZZsqlRows(void* cursor, int maxRows, std::vector<std::string>& rows, bool& cut)
{
    rows.clear();
    cut = false;
    FUZZcheck(SQLENGisCursor(cursor));
    fetchBuffers b(columnCount(cursor));
    DAMcbFetch fetch{cursor, 0, &b.set};
    bool refused = false;
    for (int row = 0, type = eDAMcbFetchFirst;; ++row, type = eDAMcbFetchNext) {
        // The bound is tested before the fetch, so a result of exactly maxRows rows is marked as
        // cut too: nothing more is fetched to learn whether it had ended.
        if (row == maxRows) {
            cut = true;
            break;
        }
        // Without this a column the fetch left unfilled would still show the pointer of the row
        // before, and the null check below would pass.
        std::fill(b.data.begin(), b.data.end(), nullptr);
        if (DAMcallback(type, &fetch) != 0) {
            refused = true;
            break;
        }
        if (fetch.end)
            break;
        std::string line;
        for (size_t i = 0; i < b.data.size(); ++i) {
            FUZZcheck(b.data[i] != nullptr);
            // The conversion to text changes the value, so it is done on a copy and the engine's
            // own value stays as it was.
            fldvalbuf copy;
            copy.assign(*b.data[i]);
            // Either sign of null is enough. The leading \x01 keeps a null apart from the text
            // 'NULL': the name, dept and salary of Ed become "Ed\x1Fops\x1F\x01NULL\x1F".
            if (b.indicators[i] == DAMindicatorNull || copy.isNull()) {
                line += "\x01NULL";
            } else {
                if (copy.type() != fftChar)
                    copy.convToChar(0, false);
                str255 t;
                copy.getChar(t);
                line.append(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
            }
            line += '\x1F';
        }
        rows.push_back(line);
    }
    // The end, the bound and a refused fetch all come through here, so the cursor is freed in each
    // case. After a refusal the rows read so far stay in rows.
    FUZZcheck(DAMcallback(eDAMcbFreeCursor, cursor) == 0);
    FUZZcheck(!SQLENGisCursor(cursor));
    return !refused;
}

void FUZZsqlDrain(void* cursor, int maxRows)
{
    FUZZcheck(SQLENGisCursor(cursor));
    const int n = columnCount(cursor);
    // One number beyond each end is asked for as well: with 3 columns, 0 to 4, of which only 1 to
    // 3 may be answered.
    for (int i = 0; i <= n + 1; ++i) {
        DAMdescribeRecord d{};
        DAMcbDescribeColumn record{cursor, int16_t(i), &d};
        if (DAMcallback(eDAMcbDescribe, &record) == 0)
            FUZZcheck(i >= 1 && i <= n);
    }
    fetchBuffers b(n);
    DAMcbFetch fetch{cursor, 0, &b.set};
    for (int row = 0, type = eDAMcbFetchFirst; row < maxRows; ++row, type = eDAMcbFetchNext) {
        std::fill(b.data.begin(), b.data.end(), nullptr);
        if (DAMcallback(type, &fetch) != 0 || fetch.end)
            break;
        // The texts are thrown away; converting them makes every fetched value be read.
        for (const fldval* v : b.data) {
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

void FUZZsqlListCatalog()
{
    DAMcbTables tables{};
    if (DAMcallback(eDAMcbTables, &tables) != 0)
        return;
    std::vector<std::string> names;
    // The names are copied because the list is freed before they are used. The limit of 64 also
    // ends the walk if the entries link in a circle.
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

bool FUZZmakeSqlTables(const std::string& path, int morePeople)
{
    FUZZstartSqlSession();
    str255 name(path.c_str(), STRtagOs);
    // The file is attached only once it has been created.
    if (DMcreateDataFile(name, FILEfolder(), false, true, nullptr) != 0 || !FUZZsqlAttach(path))
        return false;
    bool made = true;
    for (const char* statement : tables)
        made = made && FUZZsqlExecute(statement, nullptr) == nullptr && SQLENGcursorCount() == 0;
    static const char* const departments[] = {"dev", "sales", "ops"};
    // With 120 more people the ids run 6, 43, 80, 117, 34 and so on, each of 6 to 125 once, since
    // 37 and 120 share no factor. A multiple of 37 would repeat ids, which the unique index does
    // not allow: with 74, i = 0 and i = 2 both give 6. With none the loop is not entered, so there
    // is no remainder by zero.
    for (int i = 0; made && i < morePeople; ++i) {
        char statement[160];
        // Ids in an order of their own, so that the index leaves split in the middle too.
        const int id = 6 + (i * 37) % morePeople;
        std::snprintf(statement, sizeof statement, "INSERT INTO emp VALUES (%d, 'Person %d', '%s', %d)", id, id,
                      departments[i % 3], 100 + i % 50);
        made = FUZZsqlExecute(statement, nullptr) == nullptr && SQLENGcursorCount() == 0;
    }
    // The file is detached even when a statement failed, so the session is free to attach another.
    FUZZsqlDetach();
    return made;
}
