// The built-in SQL module (ZIZOZUDE): SQL over the program's own data files. It parses each
// statement into a tree (sqlparse.h) and hands the work to the host's engine through the host
// callback: the logon's host names the data file, attached with callback 13 and detached at
// logoff with 14; message 4 runs the statement (callback 3); message 27 describes a SELECT's
// columns (9 and 10) and message 5 fetches one row at a time (4, then 5), handing the host the
// addresses of the engine's values (transfer type 11), which stay valid until the next fetch.
// Message 14 names a host type by a column type of the module's own CREATE TABLE.
//
// Catalog requests (messages 12, 13, 16 and 20) take the host's lists of tables, columns and
// indexes (callbacks 1, 2 and 11), copy them into rows of the module's own and free the lists
// (callback 0); messages 27 and 5 then hand those rows over like a SELECT's.
//
// In automatic mode every statement is its own transaction on the host's side. Manual mode, commit
// and rollback are statements of kinds 12 to 15 handed to the host like the others: there the
// changes of one statement after another wait until a commit or a rollback. A statement the host refuses fails (-1), its error's text and number the text and
// number of message 9 (as a server's error would be). Nothing is thrown out of sqlmain.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

#include "dams/sqlnative/sqlparse.h"
#include "sql/damproto.h"
#include "sql/sqltree.h"

namespace {

struct session {
    std::string name;
    SQLPresult statement;
    bool prepared = false;
    void* cursor = nullptr;
    bool fetchedFirst = false;
    bool ended = false;
    DAMrowSet result{};
    std::vector<DAMcolumn> columns;
    std::string error;
    int32_t nativeError = 0;
    int32_t rows = 0;
    bool attached = false;
    bool loggedOn = false;
    // A catalog result: its columns' kinds and its rows (texts, or numbers as decimal texts).
    bool catalog = false;
    std::vector<int16_t> catalogKinds;  // DAMxferChars, DAMxferInt32 or DAMxferTextNumber
    std::vector<std::vector<std::string>> catalogRows;
    size_t catalogNext = 0;
};

int32_t fail(session* s, const std::string& text, int32_t status = DAMstatusRefused)
{
    if (s) {
        s->error = text;
        s->nativeError = status < 0 ? -status : status;
    }
    return status;
}

// The host's last error after a failing callback: the statement failed, with the host's error
// number and text kept for message 9.
int32_t hostFailure(session* s, DAMcallbackProc cb)
{
    DAMcbErrorText e{};
    cb(eDAMcbErrorText, &e);
    fail(s, e.text ? e.text : "");
    if (s)
        s->nativeError = e.code;
    return DAMstatusRefused;
}

void freeCursor(session& s, DAMcallbackProc cb)
{
    if (s.cursor && cb)
        cb(eDAMcbFreeCursor, s.cursor);
    s.cursor = nullptr;
    s.fetchedFirst = false;
    s.ended = false;
    s.columns.clear();
    s.result = DAMrowSet{};
    s.catalog = false;
    s.catalogKinds.clear();
    s.catalogRows.clear();
    s.catalogNext = 0;
}

// The host value type of a type text 8760 + n.
int16_t hostTypeOf(int32_t typeText)
{
    switch (typeText - 8760) {
    case 2:
    case 15:
    case 17: return 25;
    case 3: return 22;
    case 4:
    case 5:
    case 9: return 23;
    case 6:
    case 14:
    case 16: return 26;
    case 7: return 27;
    case 8: return 28;
    case 19: return 29;
    case 22: return 37;
    default: return 21;
    }
}

// A new statement's status is its own: the last one's error does not stay behind its success.
void clearError(session& s)
{
    s.error.clear();
    s.nativeError = 0;
}

int32_t prepare(session& s, DAMprepareRecord* r, DAMcallbackProc cb)
{
    clearError(s);
    if (!r || !r->text || r->length < 0)
        return fail(&s, "no statement text");
    std::string text(r->text, size_t(r->length));
    SQLPresult parsed;
    if (!SQLPparse(text, parsed)) {
        s.prepared = false;
        return fail(&s, "SQL: " + parsed.error + " (at " + std::to_string(parsed.errorAt + 1) + ")");
    }
    // A positioned UPDATE works on the session's open cursor; any other statement ends it.
    if (parsed.kind != SQLstmtUpdateCurrent)
        freeCursor(s, cb);
    s.statement = std::move(parsed);
    s.prepared = true;
    return 0;
}

int32_t execute(session& s, DAMrowSet* parameters, DAMcallbackProc cb)
{
    clearError(s);
    if (!s.prepared)
        return fail(&s, "no statement was prepared");
    if (s.statement.kind == SQLstmtSelect)
        freeCursor(s, cb);
    DAMcbExecute record{s.statement.tree.data(), 0, s.statement.kind == SQLstmtUpdateCurrent ? s.cursor : nullptr,
                        parameters};
    s.rows = 0;
    if (cb(eDAMcbExecute, &record) != 0)
        return hostFailure(&s, cb);
    s.rows = record.rows;
    if (s.statement.kind == SQLstmtSelect)
        s.cursor = record.cursor;
    return 0;
}

// A change of the session's transactions, run by the host (nothing to do before the logon).
int32_t hostTransaction(session* s, DAMcallbackProc cb, uint8_t kind)
{
    if (!s || !cb || !s->loggedOn)
        return 0;
    SQLtreeWriter w(kind);
    const std::vector<uint8_t>& tree = w.finish();
    DAMcbExecute record{tree.data(), 0, nullptr, nullptr};
    if (cb(eDAMcbExecute, &record) != 0)
        return hostFailure(s, cb);
    return 0;
}

int32_t describe(session& s, DAMresultsRecord* r, DAMcallbackProc cb)
{
    r->rowSet = nullptr;
    if (!s.cursor)
        return 0;
    DAMcbColumnCount count{s.cursor, 0};
    if (cb(eDAMcbColumnCount, &count) != 0)
        return hostFailure(&s, cb);
    if (count.count < 0 || count.count > INT16_MAX)  // the row set counts its columns in 16 bits
        return fail(&s, "the result has too many columns");
    s.columns.assign(size_t(count.count), DAMcolumn{});
    for (int i = 0; i < count.count; ++i) {
        DAMdescribeRecord d{};
        DAMcbDescribeColumn record{s.cursor, int16_t(i + 1), &d};
        if (cb(eDAMcbDescribe, &record) != 0)
            return hostFailure(&s, cb);
        DAMcolumn& c = s.columns[size_t(i)];
        c.hostType = hostTypeOf(d.typeText);
        c.transferType = DAMxferHostValue;
        c.scale = int16_t(d.scale);
        c.elementSize = int32_t(sizeof(void*));
    }
    s.result = DAMrowSet{};
    s.result.columnCount = int16_t(count.count);
    s.result.rowsPerBatch = 1;  // the values the engine hands out live until its next fetch
    s.result.columns = s.columns.data();
    r->rowSet = &s.result;
    r->isNew = 1;
    return 0;
}

// Message 19: the host's procedure gets each column of the open result as the engine describes it.
int32_t describeRows(session& s, DAMcallbackProc cb, DAMhostDescribeRowFn proc)
{
    if (!s.cursor || !proc)
        return fail(&s, "no result to describe");
    DAMcbColumnCount count{s.cursor, 0};
    if (cb(eDAMcbColumnCount, &count) != 0)
        return hostFailure(&s, cb);
    for (int i = 0; i < count.count; ++i) {
        DAMdescribeRecord d{};
        DAMcbDescribeColumn record{s.cursor, int16_t(i + 1), &d};
        if (cb(eDAMcbDescribe, &record) != 0)
            return hostFailure(&s, cb);
        if (int16_t answer = proc(i + 1, &d))
            return answer;
    }
    return 0;
}

int32_t fetch(session& s, DAMcallbackProc cb)
{
    s.result.rowsHeld = 0;
    s.result.nextRow = 0;
    if (!s.cursor || s.ended)
        return DAMstatusNoResultSet;
    for (DAMcolumn& c : s.columns)
        if (!c.data || !c.lengths || !c.indicators)
            return fail(&s, "the host gave no buffers");
    DAMcbFetch record{s.cursor, 0, &s.result};
    int type = s.fetchedFirst ? eDAMcbFetchNext : eDAMcbFetchFirst;
    s.fetchedFirst = true;
    if (cb(type, &record) != 0)
        return hostFailure(&s, cb);
    if (record.end) {
        s.ended = true;
        s.result.rowsHeld = 0;
        return DAMstatusNoResultSet;
    }
    s.result.rowsHeld = 1;
    return 0;
}

// ---- catalog results ------------------------------------------------------------------------------

constexpr int32_t catalogText = 256;  // bytes a catalog text cell takes
// The key cell of a primary key's column: a schema class takes a key from a cell whose second
// character is "Y".
constexpr const char* primaryKeyCell = "YY";

// The type text of a host type (the host shows a column's type by these texts).
int32_t typeTextOf(int16_t hostType, int16_t subtype)
{
    switch (hostType) {
    case 21: return subtype == 1 ? 8761 : 8778;
    case 22: return 8763;
    case 23: return subtype <= 2 ? 8764 : subtype == 6 ? 8765 : 8769;
    case 24: return 8766;
    case 25: return subtype == 32 ? 8775 : subtype == 24 ? 8777 : 8762;
    case 26: return subtype == 32 ? 8774 : 8776;
    case 27: return 8767;
    case 28: return 8768;
    case 29: return 8779;
    case 36: return 8781;
    case 37: return 8782;
    default: return 8778;
    }
}

// The column type text of a host type, for the column definitions of a CREATE TABLE statement:
// a name this module's own parser takes back to the same type, so that a table made from a list's
// definition keeps its columns' types. Types a data file column cannot hold get no text.
int32_t typeName(const DAMtypeNameRecord* record)
{
    if (!record || !record->type || !record->buffer)
        return DAMstatusRefused;
    constexpr int32_t unbounded = 100000000;
    const DAMtypeRecord& t = *record->type;
    std::string text;
    switch (t.type) {
    case 21:
        text = t.subtype == 1 ? "CHARACTER" : "VARCHAR";
        if (t.length > 0 && t.length < unbounded)
            text += "(" + std::to_string(t.length) + ")";
        break;
    case 22: text = "BOOLEAN"; break;
    case 23: {
        // Kinds 0 to 2 hold a date only, kind 6 a time only; the rest, and the library's own
        // formats (8 and up), a date and a time.
        const int kind = t.subtype >= 0 && t.subtype < 8 ? t.subtype : 4;
        text = kind <= 2 ? "DATE" : kind == 6 ? "TIME" : "TIMESTAMP";
        break;
    }
    case 24: text = "SEQUENCE"; break;
    case 25: text = t.subtype == 24 ? "FLOAT" : "NUMBER"; break;
    case 26: text = t.subtype == 32 ? "TINYINT" : "INTEGER"; break;
    case 27: text = "PICTURE"; break;
    case 28: text = "BINARY"; break;
    case 29: text = "LIST"; break;
    case 37:
    case 38: text = "OBJECT"; break;
    default: break;
    }
    std::snprintf(record->buffer, 256, "%s", text.c_str());
    return 0;
}

std::string cellText(const char* text, size_t length) { return std::string(text, length); }

void startCatalog(session& s, DAMcallbackProc cb, std::vector<int16_t> kinds)
{
    freeCursor(s, cb);
    s.catalog = true;
    s.catalogKinds = std::move(kinds);
}

void freeList(DAMcallbackProc cb, int16_t kind)
{
    DAMcbListKind which{kind};
    cb(eDAMcbFreeList, &which);
}

// Tables: name and kind. The data files hold no views, so views give an empty result.
int32_t tables(session& s, DAMcallbackProc cb, bool views)
{
    startCatalog(s, cb, {DAMxferChars, DAMxferChars});
    if (views)
        return 0;
    DAMcbTables record{};
    if (cb(eDAMcbTables, &record) != 0)
        return hostFailure(&s, cb);
    for (const DAMtableEntry* e = record.first; e; e = e->next)
        s.catalogRows.push_back({cellText(e->name, e->nameLength), "TABLE"});
    freeList(cb, 1);
    return 0;
}

// The key cell of each column of the table's primary key: the host's unique index the engine names
// "<table>_primary_key". Without it (or when the host cannot list indexes) the cells stay empty.
void markPrimaryKey(session& s, DAMcallbackProc cb, const char* table)
{
    static constexpr char suffix[] = "_primary_key";
    constexpr size_t columnCell = 0, keyCell = 5;
    DAMcbIndexes record{};
    if (std::strlen(table) >= sizeof record.table)
        return;
    std::snprintf(record.table, sizeof record.table, "%s", table);
    record.filter = 0;  // unique indexes
    if (cb(eDAMcbIndexes, &record) != 0)
        return;
    for (const DAMindexEntry* e = record.first; e; e = e->next) {
        const std::string index = cellText(e->index, strnlen(e->index, sizeof e->index));
        if (index.size() <= sizeof suffix - 1 || index.compare(index.size() - (sizeof suffix - 1), std::string::npos, suffix) != 0)
            continue;
        const std::string column = cellText(e->column, strnlen(e->column, sizeof e->column));
        for (std::vector<std::string>& row : s.catalogRows)
            if (strcasecmp(row[columnCell].c_str(), column.c_str()) == 0)
                row[keyCell] = primaryKeyCell;
    }
    freeList(cb, 4);
}

// Columns: name, type, length, scale, nullable, key, description (type and nullable as texts of
// the host's text module).
int32_t columns(session& s, DAMcallbackProc cb, const char* table)
{
    startCatalog(s, cb, {DAMxferChars, DAMxferTextNumber, DAMxferInt32, DAMxferInt32, DAMxferTextNumber,
                         DAMxferChars, DAMxferChars});
    DAMcbColumns record{};
    if (!table || std::strlen(table) >= sizeof record.table)
        return fail(&s, "no table name, or one too long");
    std::snprintf(record.table, sizeof record.table, "%s", table);
    if (cb(eDAMcbColumns, &record) != 0)
        return hostFailure(&s, cb);
    for (const DAMcolumnEntry* e = record.first; e; e = e->next) {
        const bool number = e->hostType == 25;
        s.catalogRows.push_back({cellText(e->name, e->nameLength), std::to_string(typeTextOf(e->hostType, e->subtype)),
                                 std::to_string(number ? 0 : e->length), std::to_string(number ? e->subtype : 0),
                                 std::to_string(e->nullable ? 8756 : 8757), "",
                                 cellText(e->description, e->descriptionLength)});
    }
    freeList(cb, 2);
    markPrimaryKey(s, cb, table);
    return 0;
}

// Indexes: index name, column name, the column's place in the index.
int32_t indexes(session& s, DAMcallbackProc cb, const DAMindexesRecord* r)
{
    startCatalog(s, cb, {DAMxferChars, DAMxferChars, DAMxferInt32});
    DAMcbIndexes record{};
    if (!r || !r->table || !r->option || std::strlen(r->table) >= sizeof record.table)
        return fail(&s, "no table name, or one too long");
    std::snprintf(record.table, sizeof record.table, "%s", r->table);
    record.filter = uint8_t(*r->option == 0 || *r->option == 1 ? *r->option : 2);
    if (cb(eDAMcbIndexes, &record) != 0)
        return hostFailure(&s, cb);
    for (const DAMindexEntry* e = record.first; e; e = e->next)
        s.catalogRows.push_back({cellText(e->index, strnlen(e->index, sizeof e->index)),
                                 cellText(e->column, strnlen(e->column, sizeof e->column)), std::to_string(e->position)});
    freeList(cb, 4);
    return 0;
}

void describeCatalog(session& s, DAMresultsRecord* r)
{
    s.columns.assign(s.catalogKinds.size(), DAMcolumn{});
    for (size_t i = 0; i < s.catalogKinds.size(); ++i) {
        DAMcolumn& c = s.columns[i];
        c.transferType = s.catalogKinds[i];
        c.hostType = c.transferType == DAMxferInt32 ? 26 : 21;
        c.elementSize = c.transferType == DAMxferChars ? catalogText : 4;
    }
    s.result = DAMrowSet{};
    s.result.columnCount = int16_t(s.columns.size());
    s.result.rowsPerBatch = 1;
    s.result.columns = s.columns.data();
    r->rowSet = &s.result;
    r->isNew = 1;
}

int32_t fetchCatalog(session& s)
{
    s.result.rowsHeld = 0;
    s.result.nextRow = 0;
    if (s.catalogNext >= s.catalogRows.size())
        return DAMstatusNoResultSet;
    const std::vector<std::string>& row = s.catalogRows[s.catalogNext++];
    for (size_t i = 0; i < s.columns.size() && i < row.size(); ++i) {
        DAMcolumn& c = s.columns[i];
        if (!c.data || !c.lengths || !c.indicators)
            return fail(&s, "the host gave no buffers");
        c.indicators[0] = 0;
        if (c.longLengths)
            c.longLengths[0] = 0;
        if (c.transferType == DAMxferChars) {
            size_t n = std::min(row[i].size(), size_t(c.elementSize));
            std::memcpy(c.data, row[i].data(), n);
            c.lengths[0] = int32_t(n);
        } else {
            int32_t v = int32_t(std::strtol(row[i].c_str(), nullptr, 10));
            std::memcpy(c.data, &v, sizeof v);
            c.lengths[0] = sizeof v;
        }
    }
    s.result.rowsHeld = 1;
    return 0;
}

int32_t logon(session& s, DAMlogonRecord* r, DAMcallbackProc cb)
{
    clearError(s);
    const char* host = r ? r->host : nullptr;
    if (!host || !*host) {
        s.loggedOn = true;
        return 0;  // the calling method's own file classes
    }
    DAMcbFileName name{};
    if (std::strlen(host) >= sizeof name.name)
        return fail(&s, "the data file name is too long");
    std::snprintf(name.name, sizeof name.name, "%s", host);
    if (cb(eDAMcbOpenFile, &name) != 0)
        return hostFailure(&s, cb);
    s.attached = true;
    s.loggedOn = true;
    return 0;
}

int32_t status(session* s, DAMstatusRecord* r)
{
    if (!r)
        return 0;
    std::snprintf(r->moduleText, sizeof r->moduleText, "%s", "Native SQL");
    std::snprintf(r->errorText, sizeof r->errorText, "%s", s ? s->error.c_str() : "");
    r->nativeError = s ? s->nativeError : 0;
    r->rows = s ? s->rows : 0;
    return 0;
}

int32_t answer(uint32_t message, DAMsessionSlot* slot, DAMparamBlock* block)
{
    session* s = slot ? static_cast<session*>(*slot) : nullptr;
    DAMcallbackProc cb = block ? block->callback : nullptr;
    switch (message & 0xFF) {
    case eDAMmsgSetCallback:
    case eDAMmsgTerminate:
    case eDAMmsgTypeMapEntry:
    case eDAMmsgGetServerInfo:
    case eDAMmsgCapability:
    case eDAMmsgSetBatchSize:
    case eDAMmsgCommit: return hostTransaction(s, cb, SQLstmtCommit);
    case eDAMmsgRollback: return hostTransaction(s, cb, SQLstmtRollback);
    case eDAMmsgGetVersion: return DAM_INTERFACE_VERSION;
    case eDAMmsgSetTransactionMode:
        // Mode 0 is manual; the others (automatic, the server's) write each statement as it runs.
        return hostTransaction(s, cb, block && block->argument == 0 ? SQLstmtManualMode : SQLstmtAutomaticMode);
    case eDAMmsgGetTypeName:
        return typeName(block ? reinterpret_cast<const DAMtypeNameRecord*>(block->argument) : nullptr);
    case eDAMmsgCreateSession: {
        if (!slot)
            return DAMstatusRefused;
        auto* n = new (std::nothrow) session;
        if (!n)
            return DAMstatusNoMemory;
        if (block && block->sessionName)
            n->name = block->sessionName;
        *slot = n;
        return 0;
    }
    case eDAMmsgDeleteSession:
        if (s) {
            freeCursor(*s, cb);
            delete s;
            *slot = nullptr;
        }
        return 0;
    case eDAMmsgGetError: return status(s, block ? reinterpret_cast<DAMstatusRecord*>(block->argument) : nullptr);
    default: break;
    }
    if (!s || !cb)
        return DAMstatusRefused;
    switch (message & 0xFF) {
    case eDAMmsgLogon: return logon(*s, reinterpret_cast<DAMlogonRecord*>(block->argument), cb);
    case eDAMmsgLogoff:
        freeCursor(*s, cb);
        // What waits in a manual transaction is thrown away, as a server does at logoff.
        hostTransaction(s, cb, SQLstmtRollback);
        hostTransaction(s, cb, SQLstmtAutomaticMode);
        s->loggedOn = false;
        if (s->attached)
            cb(eDAMcbCloseFile, nullptr);
        s->attached = false;
        return 0;
    case eDAMmsgCloseStatement: freeCursor(*s, cb); return 0;
    case eDAMmsgPrepare: return prepare(*s, reinterpret_cast<DAMprepareRecord*>(block->argument), cb);
    case eDAMmsgExecute: return execute(*s, reinterpret_cast<DAMrowSet*>(block->argument), cb);
    case eDAMmsgGetResultInfo: {
        auto* r = reinterpret_cast<DAMresultsRecord*>(block->argument);
        if (!r)
            return DAMstatusRefused;
        if (s->catalog) {
            describeCatalog(*s, r);
            return 0;
        }
        return describe(*s, r, cb);
    }
    case eDAMmsgFetch: return s->catalog ? fetchCatalog(*s) : fetch(*s, cb);
    case eDAMmsgDescribe: return describeRows(*s, cb, reinterpret_cast<DAMhostDescribeRowFn>(block->argument));
    case eDAMmsgGetTables: return tables(*s, cb, false);
    case eDAMmsgGetViews: return tables(*s, cb, true);
    case eDAMmsgGetColumns: return columns(*s, cb, reinterpret_cast<const char*>(block->argument));
    case eDAMmsgGetIndexes: return indexes(*s, cb, reinterpret_cast<const DAMindexesRecord*>(block->argument));
    default: return fail(s, "the native SQL module does not answer that request");
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t sqlmain(uint32_t message, DAMsessionSlot* slot,
                                                                   DAMparamBlock* block, intptr_t window,
                                                                   intptr_t instance)
{
    (void)window;
    (void)instance;
    try {
        return answer(message, slot, block);
    } catch (...) {
        return DAMstatusModuleError;
    }
}
