// The built-in SQL module (ZIZOZUDE): SQL over the program's own data files. It parses each
// statement into a tree (sqlparse.h) and hands the work to the host's engine through the host
// callback: the logon's host names the data file, attached with callback 13 and detached at
// logoff with 14; message 4 runs the statement (callback 3); message 27 describes a SELECT's
// columns (9 and 10) and message 5 fetches one row at a time (4, then 5), handing the host the
// addresses of the engine's values (transfer type 11), which stay valid until the next fetch.
//
// Every statement is its own transaction on the host's side, so commit and rollback have nothing
// left to do. A statement the host refuses fails (-1), its error's text and number the text and
// number of message 9 (as a server's error would be). Nothing is thrown out of sqlmain.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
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

int32_t prepare(session& s, DAMprepareRecord* r, DAMcallbackProc cb)
{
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

int32_t describe(session& s, DAMresultsRecord* r, DAMcallbackProc cb)
{
    r->rowSet = nullptr;
    if (!s.cursor)
        return 0;
    DAMcbColumnCount count{s.cursor, 0};
    if (cb(eDAMcbColumnCount, &count) != 0)
        return hostFailure(&s, cb);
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

int32_t logon(session& s, DAMlogonRecord* r, DAMcallbackProc cb)
{
    const char* host = r ? r->host : nullptr;
    if (!host || !*host)
        return 0;  // the calling method's own file classes
    DAMcbFileName name{};
    if (std::strlen(host) >= sizeof name.name)
        return fail(&s, "the data file name is too long");
    std::snprintf(name.name, sizeof name.name, "%s", host);
    if (cb(eDAMcbOpenFile, &name) != 0)
        return hostFailure(&s, cb);
    s.attached = true;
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
    case eDAMmsgSetTransactionMode:
    case eDAMmsgSetBatchSize:
    case eDAMmsgCommit:
    case eDAMmsgRollback: return 0;
    case eDAMmsgGetVersion: return DAM_INTERFACE_VERSION;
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
        if (s->attached)
            cb(eDAMcbCloseFile, nullptr);
        s->attached = false;
        return 0;
    case eDAMmsgCloseStatement: freeCursor(*s, cb); return 0;
    case eDAMmsgPrepare: return prepare(*s, reinterpret_cast<DAMprepareRecord*>(block->argument), cb);
    case eDAMmsgExecute: return execute(*s, reinterpret_cast<DAMrowSet*>(block->argument), cb);
    case eDAMmsgGetResults: {
        auto* r = reinterpret_cast<DAMresultsRecord*>(block->argument);
        return r ? describe(*s, r, cb) : DAMstatusRefused;
    }
    case eDAMmsgFetch: return fetch(*s, cb);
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
