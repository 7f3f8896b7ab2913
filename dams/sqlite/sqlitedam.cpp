// The data access module for SQLite databases: the logon's host is the database file (":memory:"
// for a database of the session's own), and every statement runs through the library's prepared
// statements, with the host's parameters bound, never pasted into the text.
//
// Sessions on one connection (cursors) share the database: message 0 with another session's
// context shares its connection, which lives while a session uses it. Message 4 binds the
// parameters and takes the first step, so that message 27 can tell the columns' kinds from the
// first row where the table declares none. Message 5 fills the host's buffers with up to a block
// of rows; a text or binary value longer than its buffer is kept and handed over in pieces with
// message 29. An SQL error answers -1 and leaves its text for message 9.
//
// Nothing is thrown out of sqlmain; the host's records are read only within the sizes they give.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sql/damproto.h"

namespace {

constexpr int32_t rowsPerBlock = 20;
constexpr int32_t textElement = 4000;  // bytes a text cell takes in a block; longer ones go in pieces

// Host value types the module answers with.
enum { hostChar = 21, hostNumber = 25, hostBinary = 28 };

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
    return fail(s, db ? sqlite3_errmsg(db) : "no database", db ? sqlite3_extended_errcode(db) : 0);
}

// The kind of a result column: from the table's declaration, else from the first row's value.
void columnKind(session& s, int i, DAMcolumn& c)
{
    const char* declared = sqlite3_column_decltype(s.stmt, i);
    int affinity = SQLITE_TEXT;
    if (declared) {
        std::string d(declared);
        std::transform(d.begin(), d.end(), d.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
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
    s.result.rowsPerBatch = rowsPerBlock;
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
            rc = p.transferType == DAMxferChars || p.transferType == DAMxferCounted
                     ? sqlite3_bind_text(s.stmt, at, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT)
                     : sqlite3_bind_blob(s.stmt, at, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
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
                rc = sqlite3_bind_text(s.stmt, at, d + 2, n, SQLITE_TRANSIENT);
                break;
            }
            default: rc = sqlite3_bind_text(s.stmt, at, d, length, SQLITE_TRANSIENT); break;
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

void putCell(session& s, DAMcolumn& c, int32_t r, int i)
{
    c.indicators[r] = 0;
    c.longLengths[r] = 0;
    c.lengths[r] = 0;
    int type = sqlite3_column_type(s.stmt, i);
    if (type == SQLITE_NULL) {
        c.indicators[r] = DAMindicatorNull;
        return;
    }
    char* d = static_cast<char*>(c.data) + int64_t(r) * c.elementSize;
    if (c.transferType == DAMxferDouble) {
        double v = sqlite3_column_double(s.stmt, i);
        std::memcpy(d, &v, 8);
        c.lengths[r] = 8;
        return;
    }
    const void* bytes = c.transferType == DAMxferBytes ? sqlite3_column_blob(s.stmt, i)
                                                       : static_cast<const void*>(sqlite3_column_text(s.stmt, i));
    int n = sqlite3_column_bytes(s.stmt, i);
    if (n > c.elementSize || c.transferType == DAMxferBytes) {
        if (n == 0)
            return;
        s.longCells[{r, i}].bytes.assign(static_cast<const char*>(bytes), size_t(n));
        c.longLengths[r] = n;
        c.lengths[r] = n;
        return;
    }
    std::memcpy(d, bytes, size_t(n));
    c.lengths[r] = n;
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
            putCell(s, s.columns[size_t(i)], n, i);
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
            fail(s, db ? sqlite3_errmsg(db) : "cannot open the database", rc);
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
        if (s && s->conn)
            s->conn->manual = block->argument == 0;
        return 0;
    case eDAMmsgPrepare: {
        auto* r = reinterpret_cast<DAMprepareRecord*>(block->argument);
        if (!s || !s->conn || !s->conn->db)
            return fail(s, "not logged on");
        if (!r || !r->text || r->length < 0)
            return fail(s, "no statement text");
        s->finish();
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(s->conn->db, r->text, r->length, &s->stmt, &tail) != SQLITE_OK)
            return sqlFail(s);
        if (!s->stmt)
            return fail(s, "the statement text holds no statement");
        return 0;
    }
    case eDAMmsgExecute:
        if (!s || !s->conn || !s->conn->db)
            return fail(s, "not logged on");
        return execute(*s, reinterpret_cast<DAMrowSet*>(block->argument));
    case eDAMmsgGetResults:
        if (!s)
            return DAMstatusRefused;
        return describeResult(*s, reinterpret_cast<DAMresultsRecord*>(block->argument));
    case eDAMmsgFetch:
        if (!s)
            return DAMstatusRefused;
        return fetch(*s, reinterpret_cast<DAMfetchRecord*>(block->argument));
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
