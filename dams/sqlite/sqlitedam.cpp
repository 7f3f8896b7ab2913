// The data access module for SQLite databases: the logon's host is the database file (":memory:"
// for a database of the session's own), and every statement runs through the library's prepared
// statements, with the host's parameters bound, never pasted into the text.
//
// Sessions on one connection (cursors) share the database: message 0 with another session's
// context shares its connection, which lives while a session uses it. Message 4 binds the
// parameters and takes the first step, so that message 27 can tell the columns' kinds from the
// first row where the table declares none. Message 5 fills the host's buffers with up to a block
// of rows; a text or binary value longer than its buffer is kept and handed over in pieces with
// message 29. An SQL error answers -1 and leaves its text for message 9. Message 14 gives the
// column type texts of table definitions.
//
// The host's texts are in its internal character set and SQLite's are UTF-8: statement texts,
// bound and fetched texts, names and error texts are converted on the way, so that the file
// holds what any other program reading it expects.
//
// Nothing is thrown out of sqlmain; the host's records are read only within the sizes they give.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dams/sqlite/stamptext.h"
#include "dams/sqlite/utf8text.h"
#include "sql/damproto.h"

namespace {

using sqlitedam::internalFromUtf8;
using sqlitedam::utf8FromInternal;

constexpr int32_t rowsPerBlock = 20;
constexpr int32_t textElement = 4000;  // bytes a text cell takes in a block; longer ones go in pieces

// Host value types the module answers with.
enum { hostChar = 21, hostDate = 23, hostNumber = 25, hostBinary = 28 };

struct connection {
    sqlite3* db = nullptr;
    bool manual = false;  // transaction mode manual: a transaction is begun before a statement
    ~connection()
    {
        if (db)
            sqlite3_close_v2(db);
    }
};

struct longCell {
    std::string bytes;
    int32_t handedOver = 0;
};

struct session {
    std::shared_ptr<connection> conn;
    sqlite3_stmt* stmt = nullptr;
    int stepped = SQLITE_DONE;  // the result of the last step: SQLITE_ROW while a row waits
    DAMrowSet result{};
    std::vector<DAMcolumn> columns;
    std::map<std::pair<int32_t, int>, longCell> longCells;  // by (row, column) of the last block
    std::string error;
    int nativeError = 0;
    int32_t batch = rowsPerBlock;  // rows a fetch hands over at most (message 23)

    void finish()
    {
        if (stmt)
            sqlite3_finalize(stmt);
        stmt = nullptr;
        stepped = SQLITE_DONE;
        columns.clear();
        result = DAMrowSet{};
        longCells.clear();
    }
    ~session() { finish(); }
};

int32_t fail(session* s, const char* text, int native = 0)
{
    if (s) {
        s->error = text ? text : "";
        s->nativeError = native;
    }
    return DAMstatusRefused;
}

int32_t sqlFail(session* s)
{
    sqlite3* db = s && s->conn ? s->conn->db : nullptr;
    if (!db)
        return fail(s, "no database");
    const char* text = sqlite3_errmsg(db);
    return fail(s, internalFromUtf8(text, std::strlen(text)).c_str(), sqlite3_extended_errcode(db));
}

// The kind of a result column: from the table's declaration, else from the first row's value.
// SQLite keeps dates and times as texts ("2024-01-31 12:00:00", the form bound values are written
// in): a column declared as a date or time hands them over as date records, so that the host
// never has to read them by a date format of its own.
void columnKind(session& s, int i, DAMcolumn& c)
{
    const char* declared = sqlite3_column_decltype(s.stmt, i);
    int affinity = SQLITE_TEXT;
    if (declared) {
        std::string d(declared);
        std::transform(d.begin(), d.end(), d.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
        bool date = d.find("DATE") != std::string::npos, time = d.find("TIME") != std::string::npos;
        if (date || time) {
            c.hostType = hostDate;
            c.transferType = date && time ? DAMxferDateTime : date ? DAMxferDate : DAMxferTime;
            c.elementSize = int32_t(sizeof(DAMdateStamp));
            return;
        }
        if (d.find("INT") != std::string::npos)
            affinity = SQLITE_INTEGER;
        else if (d.find("CHAR") != std::string::npos || d.find("CLOB") != std::string::npos ||
                 d.find("TEXT") != std::string::npos)
            affinity = SQLITE_TEXT;
        else if (d.find("BLOB") != std::string::npos)
            affinity = SQLITE_BLOB;
        else if (d.find("REAL") != std::string::npos || d.find("FLOA") != std::string::npos ||
                 d.find("DOUB") != std::string::npos || d.find("NUM") != std::string::npos ||
                 d.find("DEC") != std::string::npos)
            affinity = SQLITE_FLOAT;
    } else if (s.stepped == SQLITE_ROW) {
        int t = sqlite3_column_type(s.stmt, i);
        affinity = t == SQLITE_NULL ? SQLITE_TEXT : t;
    }
    switch (affinity) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        // Integers pass as 64-bit floats, which hold every integer up to 2^53 exactly.
        c.hostType = hostNumber;
        c.transferType = DAMxferDouble;
        c.scale = affinity == SQLITE_INTEGER ? 0 : 24;  // 24: a floating number
        c.elementSize = 8;
        break;
    case SQLITE_BLOB:
        c.hostType = hostBinary;
        c.transferType = DAMxferBytes;
        c.elementSize = 4;  // always in pieces
        break;
    default:
        c.hostType = hostChar;
        c.transferType = DAMxferChars;
        c.elementSize = textElement;
        break;
    }
}

int32_t describeResult(session& s, DAMresultsRecord* r)
{
    r->rowSet = nullptr;
    if (!s.stmt || sqlite3_column_count(s.stmt) == 0)
        return 0;
    int n = sqlite3_column_count(s.stmt);
    s.columns.assign(size_t(n), DAMcolumn{});
    for (int i = 0; i < n; ++i)
        columnKind(s, i, s.columns[size_t(i)]);
    s.result = DAMrowSet{};
    s.result.columnCount = int16_t(n);
    s.result.rowsPerBatch = s.batch;
    s.result.columns = s.columns.data();
    r->rowSet = &s.result;
    r->isNew = 1;
    return 0;
}

// The date and time record as SQLite's text form.
std::string stampText(const void* p)
{
    DAMdateStamp d;
    std::memcpy(&d, p, sizeof d);
    char out[40];
    if (d.hasDate && d.hasTime)
        std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute,
                      d.second);
    else if (d.hasDate)
        std::snprintf(out, sizeof out, "%04d-%02d-%02d", d.year, d.month, d.day);
    else
        std::snprintf(out, sizeof out, "%02d:%02d:%02d", d.hour, d.minute, d.second);
    return out;
}

int32_t bindParameters(session& s, DAMrowSet* set)
{
    sqlite3_reset(s.stmt);
    sqlite3_clear_bindings(s.stmt);
    if (!set)
        return 0;
    if (set->columnCount < 0 || (set->columnCount > 0 && !set->columns))
        return fail(&s, "parameters without columns");
    for (int i = 0; i < set->columnCount; ++i) {
        DAMcolumn& p = set->columns[i];
        int at = i + 1;
        int rc = SQLITE_OK;
        int32_t length = p.lengths ? *p.lengths : 0;
        if (p.indicators && *p.indicators == DAMindicatorNull) {
            rc = sqlite3_bind_null(s.stmt, at);
        } else if (p.longLengths && *p.longLengths > 0) {
            // Long data: pulled from the host in pieces.
            auto proc = reinterpret_cast<DAMhostBindDataFn>(set->procedure);
            if (!proc)
                return fail(&s, "no procedure for long data");
            std::string bytes;
            char piece[4096];
            for (;;) {
                int32_t n = sizeof piece;
                if (proc(i, 0, piece, &n, &p) != 0 || n < 0 || n > int32_t(sizeof piece))
                    return fail(&s, "the host did not hand over a long value");
                bytes.append(piece, size_t(n));
                if (n < int32_t(sizeof piece))
                    break;
            }
            if (p.transferType == DAMxferChars || p.transferType == DAMxferCounted) {
                bytes = utf8FromInternal(bytes);
                rc = sqlite3_bind_text(s.stmt, at, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
            } else {
                rc = sqlite3_bind_blob(s.stmt, at, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
            }
        } else {
            const char* d = static_cast<const char*>(p.data);
            if (!d || length < 0 || (p.elementSize > 0 && length > p.elementSize))
                return fail(&s, "a parameter's length passes its buffer");
            switch (p.transferType) {
            case DAMxferInt16: { int16_t v; std::memcpy(&v, d, 2); rc = sqlite3_bind_int(s.stmt, at, v); break; }
            case DAMxferInt32: { int32_t v; std::memcpy(&v, d, 4); rc = sqlite3_bind_int(s.stmt, at, v); break; }
            case DAMxferFloat: { float v; std::memcpy(&v, d, 4); rc = sqlite3_bind_double(s.stmt, at, v); break; }
            case DAMxferDouble:
            case DAMxferNumber: { double v; std::memcpy(&v, d, 8); rc = sqlite3_bind_double(s.stmt, at, v); break; }
            case DAMxferUInt8:
            case DAMxferInt8: rc = sqlite3_bind_int(s.stmt, at, uint8_t(d[0])); break;
            case DAMxferDateTime:
            case DAMxferDate:
            case DAMxferTime: {
                std::string t = stampText(d);
                rc = sqlite3_bind_text(s.stmt, at, t.data(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            case DAMxferBytes: rc = sqlite3_bind_blob(s.stmt, at, d, length, SQLITE_TRANSIENT); break;
            case DAMxferCounted: {
                uint16_t n;
                std::memcpy(&n, d, 2);
                if (n + 2 > length)
                    return fail(&s, "a counted parameter passes its length");
                std::string t = utf8FromInternal(d + 2, n);
                rc = sqlite3_bind_text(s.stmt, at, t.data(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                std::string t = utf8FromInternal(d, size_t(length));
                rc = sqlite3_bind_text(s.stmt, at, t.data(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            return sqlFail(&s);
    }
    return 0;
}

int32_t execute(session& s, DAMrowSet* parameters)
{
    if (!s.stmt)
        return fail(&s, "no statement was prepared");
    if (int32_t e = bindParameters(s, parameters))
        return e;
    sqlite3* db = s.conn->db;
    if (s.conn->manual && sqlite3_get_autocommit(db) && sqlite3_stmt_readonly(s.stmt) == 0)
        if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            return sqlFail(&s);
    s.longCells.clear();
    s.stepped = sqlite3_step(s.stmt);
    if (s.stepped != SQLITE_ROW && s.stepped != SQLITE_DONE)
        return sqlFail(&s);
    return 0;
}

// false when a text holds a character the program cannot hold: the fetch fails with it named.
bool putCell(session& s, DAMcolumn& c, int32_t r, int i)
{
    c.indicators[r] = 0;
    c.longLengths[r] = 0;
    c.lengths[r] = 0;
    int type = sqlite3_column_type(s.stmt, i);
    if (type == SQLITE_NULL) {
        c.indicators[r] = DAMindicatorNull;
        return true;
    }
    char* d = static_cast<char*>(c.data) + int64_t(r) * c.elementSize;
    if (c.hostType == hostDate) {
        // A value that is no date or time of that form is no value of the column.
        DAMdateStamp stamp;
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, i));
        if (type != SQLITE_TEXT || !text || !sqlitedam::readStamp(text, sqlite3_column_bytes(s.stmt, i), stamp)) {
            c.indicators[r] = DAMindicatorNull;
            return true;
        }
        std::memcpy(d, &stamp, sizeof stamp);
        c.lengths[r] = int32_t(sizeof stamp);
        return true;
    }
    if (c.transferType == DAMxferDouble) {
        double v = sqlite3_column_double(s.stmt, i);
        std::memcpy(d, &v, 8);
        c.lengths[r] = 8;
        return true;
    }
    if (c.transferType == DAMxferBytes) {
        int n = sqlite3_column_bytes(s.stmt, i);
        if (n == 0)
            return true;
        s.longCells[{r, i}].bytes.assign(static_cast<const char*>(sqlite3_column_blob(s.stmt, i)), size_t(n));
        c.longLengths[r] = n;
        c.lengths[r] = n;
        return true;
    }
    // The length that counts is the text's in the internal set, which is never longer than its UTF-8.
    const char* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, i));
    const size_t bytes = size_t(sqlite3_column_bytes(s.stmt, i));
    if (char32_t unheld = sqlitedam::firstUnheld(utf8 ? utf8 : "", utf8 ? bytes : 0)) {
        const char* name = sqlite3_column_name(s.stmt, i);
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", unsigned(unheld));
        fail(&s, ("the text in column " + internalFromUtf8(name ? name : "", name ? std::strlen(name) : 0) +
                  " holds " + code + ", a character the program cannot hold")
                     .c_str());
        return false;
    }
    std::string text = internalFromUtf8(utf8 ? utf8 : "", bytes);
    int32_t n = int32_t(text.size());
    if (n > c.elementSize) {
        c.longLengths[r] = n;
        c.lengths[r] = n;
        s.longCells[{r, i}].bytes = std::move(text);
        return true;
    }
    std::memcpy(d, text.data(), size_t(n));
    c.lengths[r] = n;
    return true;
}

int32_t fetch(session& s, DAMfetchRecord* r)
{
    if (!s.stmt || s.columns.empty())
        return DAMstatusNoResultSet;
    s.result.rowsHeld = 0;
    s.longCells.clear();
    if (s.stepped != SQLITE_ROW)
        return DAMstatusNoResultSet;
    for (DAMcolumn& c : s.columns)
        if (!c.data || !c.lengths || !c.indicators || !c.longLengths)
            return fail(&s, "the host gave no buffers");
    int32_t budget = std::min(r->maxRows > 0 ? r->maxRows : 1, s.result.rowsPerBatch);
    int32_t n = 0;
    while (n < budget && s.stepped == SQLITE_ROW) {
        for (int i = 0; i < int(s.columns.size()); ++i)
            if (!putCell(s, s.columns[size_t(i)], n, i))
                return DAMstatusRefused;
        ++n;
        s.stepped = sqlite3_step(s.stmt);
    }
    s.result.rowsHeld = n;
    s.result.nextRow = 0;
    if (s.stepped != SQLITE_ROW && s.stepped != SQLITE_DONE)
        return sqlFail(&s);
    return 0;
}

int32_t longPiece(session& s, DAMlongDataRecord* r)
{
    auto it = s.longCells.find({r->row, int(r->column)});
    if (it == s.longCells.end() || r->length < 0 || (r->length > 0 && !r->buffer))
        return fail(&s, "no long value at that place");
    // The host asks until a piece is shorter than its buffer; the next request starts over.
    longCell& cell = it->second;
    int32_t left = int32_t(cell.bytes.size()) - cell.handedOver;
    int32_t n = std::min(r->length, left);
    if (n > 0)
        std::memcpy(r->buffer, cell.bytes.data() + cell.handedOver, size_t(n));
    cell.handedOver = n < r->length ? 0 : cell.handedOver + n;
    r->length = n;
    return 0;
}

int32_t status(session* s, DAMstatusRecord* r)
{
    std::snprintf(r->moduleText, sizeof r->moduleText, "SQLite %s", sqlite3_libversion());
    std::snprintf(r->errorText, sizeof r->errorText, "%s", s ? s->error.c_str() : "");
    r->nativeError = s ? s->nativeError : 0;
    r->rows = s && s->stmt && s->conn && s->conn->db ? int32_t(sqlite3_changes(s->conn->db)) : 0;
    return 0;
}

int32_t plain(session* s, const char* sql)
{
    if (!s || !s->conn || !s->conn->db)
        return fail(s, "not logged on");
    if (sqlite3_get_autocommit(s->conn->db))
        return 0;  // nothing begun: nothing to end
    return sqlite3_exec(s->conn->db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : sqlFail(s);
}

// ---- catalog requests ------------------------------------------------------------------------------
// The server's tables, views, a table's columns and its indexes are results like any other: each
// request prepares a query of SQLite's own catalog (the table name bound, never pasted into the
// text) and takes its first step, so that messages 27 and 5 read it.

const char* const tablesQuery =
    "SELECT name, upper(type) FROM sqlite_schema WHERE type = ?1 AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
    "ORDER BY name";
// name, type, length, scale, nullable, key ("YY", as a schema class reads a key), remarks: the type
// without its "(n[,m])", whose numbers become the length and scale.
const char* const columnsQuery =
    "SELECT name, CASE WHEN instr(type, '(') > 0 THEN trim(substr(type, 1, instr(type, '(') - 1)) ELSE type END, "
    "CASE WHEN instr(type, '(') > 0 THEN CAST(substr(type, instr(type, '(') + 1) AS INTEGER) ELSE 0 END, "
    "CASE WHEN instr(type, ',') > 0 THEN CAST(substr(type, instr(type, ',') + 1) AS INTEGER) ELSE 0 END, "
    "CASE WHEN \"notnull\" THEN 'NOT NULL' ELSE 'NULL' END, CASE WHEN pk > 0 THEN 'YY' ELSE '' END, '' "
    "FROM pragma_table_info(?1) ORDER BY cid";
// index name, column name, position in the index; ?2 is 0 unique only, 1 non-unique only, 2 all.
const char* const indexesQuery =
    "SELECT l.name, i.name, i.seqno + 1 FROM pragma_index_list(?1) AS l, pragma_index_info(l.name) AS i "
    "WHERE ?2 = 2 OR l.\"unique\" = (?2 = 0) ORDER BY l.name, i.seqno";

int32_t catalog(session& s, const char* query, const char* text, int32_t number)
{
    if (!s.conn || !s.conn->db)
        return fail(&s, "not logged on");
    s.finish();
    if (sqlite3_prepare_v2(s.conn->db, query, -1, &s.stmt, nullptr) != SQLITE_OK)
        return sqlFail(&s);
    std::string name = text ? utf8FromInternal(text, std::strlen(text)) : std::string();
    if (sqlite3_bind_text(s.stmt, 1, name.data(), int(name.size()), SQLITE_TRANSIENT) != SQLITE_OK ||
        (sqlite3_bind_parameter_count(s.stmt) > 1 && sqlite3_bind_int(s.stmt, 2, number) != SQLITE_OK))
        return sqlFail(&s);
    s.stepped = sqlite3_step(s.stmt);
    if (s.stepped != SQLITE_ROW && s.stepped != SQLITE_DONE)
        return sqlFail(&s);
    return 0;
}

// The host's type text of a declared column type (0 when the text module has none for it).
int32_t typeTextOf(const char* declared)
{
    if (!declared)
        return 0;
    std::string d(declared);
    std::transform(d.begin(), d.end(), d.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
    if (d.find("INT") != std::string::npos)
        return 8776;
    if (d.find("CHAR") != std::string::npos || d.find("CLOB") != std::string::npos ||
        d.find("TEXT") != std::string::npos)
        return 8761;
    if (d.find("BLOB") != std::string::npos)
        return 8768;
    if (d.find("TIMESTAMP") != std::string::npos || d.find("DATETIME") != std::string::npos)
        return 8769;
    if (d.find("DATE") != std::string::npos)
        return 8764;
    if (d.find("TIME") != std::string::npos)
        return 8765;
    if (d.find("BOOL") != std::string::npos)
        return 8763;
    if (d.find("REAL") != std::string::npos || d.find("FLOA") != std::string::npos ||
        d.find("DOUB") != std::string::npos)
        return 8777;
    if (d.find("NUM") != std::string::npos || d.find("DEC") != std::string::npos)
        return 8762;
    return 0;
}

// Message 19: one call of the host's procedure per column of the prepared statement's result.
int32_t describe(session& s, DAMhostDescribeRowFn proc)
{
    if (!s.stmt || !proc)
        return DAMstatusRefused;
    int n = sqlite3_column_count(s.stmt);
    for (int i = 0; i < n; ++i) {
        const char* name = sqlite3_column_name(s.stmt, i);
        const char* declared = sqlite3_column_decltype(s.stmt, i);
        uint32_t length = 0;
        int32_t scale = 0;
        if (const char* open = declared ? std::strchr(declared, '(') : nullptr) {
            length = uint32_t(std::strtoul(open + 1, nullptr, 10));
            if (const char* comma = std::strchr(open, ','))
                scale = int32_t(std::strtol(comma + 1, nullptr, 10));
        }
        std::string own = name ? internalFromUtf8(name, std::strlen(name)) : std::string();
        DAMdescribeRecord record{own.c_str(), typeTextOf(declared), length, scale, -1};
        if (int16_t answer = proc(i + 1, &record))
            return answer;
    }
    return 0;
}

// The column type text of a host type, for the definitions of a CREATE TABLE statement. Types
// the database cannot keep (lists, rows, objects) get no text.
int32_t typeName(const DAMtypeNameRecord* record)
{
    if (!record || !record->type || !record->buffer)
        return DAMstatusRefused;
    constexpr int32_t unbounded = 100000000;
    const DAMtypeRecord& t = *record->type;
    std::string text;
    switch (t.type) {
    case 21: text = t.length > 0 && t.length < unbounded ? "VARCHAR(" + std::to_string(t.length) + ")" : "TEXT"; break;
    case 22: text = "BOOLEAN"; break;
    case 23: text = "DATETIME"; break;
    case 24:
    case 26: text = "INTEGER"; break;
    case 25: text = "NUMERIC"; break;
    case 27:
    case 28: text = "BLOB"; break;
    default: break;
    }
    std::snprintf(record->buffer, 256, "%s", text.c_str());
    return 0;
}

int32_t answer(uint32_t message, DAMsessionSlot* slot, DAMparamBlock* block)
{
    int code = int(message & 0xFF);
    session* s = slot ? static_cast<session*>(*slot) : nullptr;
    switch (code) {
    case eDAMmsgSetCallback:
    case eDAMmsgTerminate:
    case eDAMmsgTypeMapEntry:
    case eDAMmsgGetServerInfo:  // the host's placeholder "?" is SQLite's too
    case eDAMmsgCapability:     // long values are pulled with message 29
        return 0;
    case eDAMmsgGetVersion: return DAM_INTERFACE_VERSION;
    case eDAMmsgGetTypeName:
        return typeName(block ? reinterpret_cast<const DAMtypeNameRecord*>(block->argument) : nullptr);
    case eDAMmsgCreateSession: {
        if (!slot)
            return DAMstatusRefused;
        auto* made = new (std::nothrow) session;
        if (!made)
            return DAMstatusNoMemory;
        auto* other = reinterpret_cast<session*>(block->argument);
        made->conn = other && other->conn ? other->conn : std::make_shared<connection>();
        *slot = made;
        return 0;
    }
    case eDAMmsgDeleteSession:
        delete s;
        if (slot)
            *slot = nullptr;
        return 0;
    case eDAMmsgLogon: {
        if (!s)
            return DAMstatusRefused;
        auto* r = reinterpret_cast<DAMlogonRecord*>(block->argument);
        const char* file = r && r->host && *r->host ? r->host : ":memory:";
        if (s->conn->db) {
            sqlite3_close_v2(s->conn->db);
            s->conn->db = nullptr;
        }
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            const char* why = db ? sqlite3_errmsg(db) : "cannot open the database";
            fail(s, internalFromUtf8(why, std::strlen(why)).c_str(), rc);
            sqlite3_close_v2(db);
            return DAMstatusRefused;
        }
        s->conn->db = db;
        return 0;
    }
    case eDAMmsgLogoff:
        if (s) {
            s->finish();
            if (s->conn && s->conn->db) {
                sqlite3_close_v2(s->conn->db);
                s->conn->db = nullptr;
            }
        }
        return 0;
    case eDAMmsgCloseStatement:
        if (s)
            s->finish();
        return 0;
    case eDAMmsgGetError: return status(s, reinterpret_cast<DAMstatusRecord*>(block->argument));
    case eDAMmsgCommit: return plain(s, "COMMIT");
    case eDAMmsgRollback: return plain(s, "ROLLBACK");
    case eDAMmsgSetTransactionMode:
        if (s && s->conn) {
            const bool manual = block->argument == 0;
            // Leaving the manual mode commits the transaction it began, as each statement from
            // now on commits itself: left open, it would swallow them all until the log off.
            if (s->conn->manual && !manual && s->conn->db && !sqlite3_get_autocommit(s->conn->db) &&
                sqlite3_exec(s->conn->db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
                return sqlFail(s);
            s->conn->manual = manual;
        }
        return 0;
    case eDAMmsgPrepare: {
        auto* r = reinterpret_cast<DAMprepareRecord*>(block->argument);
        if (!s || !s->conn || !s->conn->db)
            return fail(s, "not logged on");
        if (!r || !r->text || r->length < 0)
            return fail(s, "no statement text");
        s->finish();
        const std::string sql = utf8FromInternal(r->text, size_t(r->length));
        const int length = int(sql.size());
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(s->conn->db, sql.data(), length, &s->stmt, &tail) != SQLITE_OK)
            return sqlFail(s);
        if (!s->stmt)
            return fail(s, "the statement text holds no statement");
        // A second statement after the first would otherwise never run, and nobody would know.
        if (int used = int(tail - sql.data()); used < length) {
            sqlite3_stmt* next = nullptr;
            int rc = sqlite3_prepare_v2(s->conn->db, tail, length - used, &next, nullptr);
            sqlite3_finalize(next);
            if (rc != SQLITE_OK || next) {
                s->finish();
                return fail(s, "the statement text holds more than one statement");
            }
        }
        return 0;
    }
    case eDAMmsgExecute:
        if (!s || !s->conn || !s->conn->db)
            return fail(s, "not logged on");
        return execute(*s, reinterpret_cast<DAMrowSet*>(block->argument));
    case eDAMmsgGetResultInfo:
        if (!s)
            return DAMstatusRefused;
        return describeResult(*s, reinterpret_cast<DAMresultsRecord*>(block->argument));
    case eDAMmsgFetch:
        if (!s)
            return DAMstatusRefused;
        return fetch(*s, reinterpret_cast<DAMfetchRecord*>(block->argument));
    case eDAMmsgGetTables:
    case eDAMmsgGetViews:
        if (!s)
            return DAMstatusRefused;
        return catalog(*s, tablesQuery, code == eDAMmsgGetTables ? "table" : "view", 0);
    case eDAMmsgGetColumns:
        if (!s)
            return DAMstatusRefused;
        return catalog(*s, columnsQuery, reinterpret_cast<const char*>(block->argument), 0);
    case eDAMmsgGetIndexes: {
        auto* r = reinterpret_cast<DAMindexesRecord*>(block->argument);
        if (!s || !r || !r->option || *r->option < 0 || *r->option > 2)
            return fail(s, "no table or kind of index");
        return catalog(*s, indexesQuery, r->table, *r->option);
    }
    case eDAMmsgDescribe:
        if (!s)
            return DAMstatusRefused;
        return describe(*s, reinterpret_cast<DAMhostDescribeRowFn>(block->argument));
    case eDAMmsgSetBatchSize: {
        auto* n = reinterpret_cast<const int32_t*>(block->argument);
        if (!s || !n || *n < 0)
            return fail(s, "a batch size is a whole number from 0");
        s->batch = *n > 0 ? std::min(*n, 10000) : rowsPerBlock;
        return 0;
    }
    case eDAMmsgGetLongData:
        if (!s)
            return DAMstatusRefused;
        return longPiece(*s, reinterpret_cast<DAMlongDataRecord*>(block->argument));
    default: return fail(s, "not a message this module answers");
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t sqlmain(uint32_t message, DAMsessionSlot* slot,
                                                                   DAMparamBlock* block, intptr_t, intptr_t)
{
    try {
        return block ? answer(message, slot, block) : DAMstatusRefused;
    } catch (...) {
        return DAMstatusModuleError;
    }
}
