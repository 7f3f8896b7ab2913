// The CLI module's entry: the message switch, the contexts, logon and logoff, transactions and
// the state record with the driver's diagnostics.
//
// Message 21 makes the global context and the ODBC environment (version 3); message 0 makes a
// cursor, with a connection of its own or sharing another cursor's. Logon connects with the
// host's texts, passing the password straight to the driver: the module keeps no copy of it.
// The driver's diagnostics are read only when the host asks for the state (message 9), so the
// host reads them before it sends anything else.
#include <cstring>
#include <new>

#include "dams/cli/clidam.h"

namespace cli {

// The text is cut, never refused: with size 8 and a text of 10 characters, 7 are copied and the
// zero goes to out[7]. The bytes after the zero keep what they held.
void copyText(char* out, size_t size, const std::string& text)
{
    // A size of 0 must leave here, because size - 1 would wrap round to the largest size_t and the
    // copy would run past the buffer.
    if (!out || size == 0)
        return;
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

// The dispatcher calls this before each session message except the one that reads the error. A
// text set by failWith therefore lasts until the host's next message to this cursor.
void resetError(cursor& c)
{
    c.nativeError = 0;
    std::memset(c.sqlState, 0, sizeof c.sqlState);
    c.message = "OK";
    c.ownMessage = false;
}

int32_t failWith(cursor& c, const char* text)
{
    c.message = text;
    // Without this mark stateRecord would replace the text with the driver's diagnostics, or with
    // "OK" when the driver has none.
    c.ownMessage = true;
    return DAMstatusRefused;
}

namespace {

// The handle is cleared only when the driver really freed it. A refused free keeps the value, so a
// later call can try again.
void freeConnectionHandle(connection& k)
{
    if (k.handle != SQL_NULL_HDBC && succeeded(SQLFreeHandle(SQL_HANDLE_DBC, k.handle)))
        k.handle = SQL_NULL_HDBC;
}

// ---- contexts

int32_t setCallback(DAMparamBlock* block)
{
    // The new context is built completely before it takes the old one's place, so a failure on the
    // way leaves block->moduleContext as it was.
    auto* r = reinterpret_cast<const DAMsetCallbackRecord*>(block->argument);
    auto* g = new (std::nothrow) globalContext;
    if (!g)
        return DAMstatusNoMemory;
    if (r) {
        g->rebind = r->typeMapProc;
        g->hostService = reinterpret_cast<CLIhostServiceFn>(r->hostValueProc);
    }
    // ODBC wants the version attribute set before a connection handle is allocated from the
    // environment, so both steps belong together here. If the second fails, the environment
    // already exists and is freed below.
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &g->environment)) ||
        !succeeded(SQLSetEnvAttr(g->environment, SQL_ATTR_ODBC_VERSION, SQLPOINTER(SQL_OV_ODBC3), 0))) {
        if (g->environment != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, g->environment);
        delete g;
        return DAMstatusRefused;
    }
    delete static_cast<globalContext*>(block->moduleContext);
    block->moduleContext = g;
    return 0;
}

// Sessions have to be deleted before this message: each connection keeps a plain pointer to this
// context, and ODBC does not free an environment that still has connection handles.
int32_t terminate(DAMparamBlock* block)
{
    auto* g = static_cast<globalContext*>(block->moduleContext);
    if (g) {
        if (g->environment != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, g->environment);
        delete g;
        block->moduleContext = nullptr;
    }
    return 0;
}

// The block's argument chooses the kind of session. A cursor that has a connection means one more
// statement on that logon; otherwise a new connection is made, not yet logged on. The slot is
// written only on success.
int32_t createSession(DAMsessionSlot* slot, DAMparamBlock* block)
{
    if (!slot)
        return DAMstatusRefused;
    auto* c = new (std::nothrow) cursor;
    if (!c)
        return DAMstatusNoMemory;
    resetError(*c);
    auto* other = reinterpret_cast<cursor*>(block->argument);
    if (other && other->conn) {
        // A further statement on the same logon: linked right after the cursor it shares with.
        c->conn = other->conn;
        // The new cursor goes directly behind the one it shares with, not at the end. If B and
        // then C are both made from A, the list reads A, C, B.
        c->previous = other;
        c->next = other->next;
        if (other->next)
            other->next->previous = c;
        other->next = c;
        // The row count is inherited as pending, since the new cursor has no statement to set it
        // on yet: 10 becomes -10, and describeResults later applies it as 10. A value of 1 or one
        // already negative is copied unchanged.
        c->rowsPerFetch = other->rowsPerFetch > 1 ? -other->rowsPerFetch : other->rowsPerFetch;
    } else {
        // A null name counts as empty. The limit is what makes the strcpy below fit: 23 characters
        // and the zero fill the 24 bytes of sessionName, and 24 characters are refused.
        const char* name = block->sessionName ? block->sessionName : "";
        // The connection keeps the session's name for the shared block: a longer one is refused.
        if (std::strlen(name) > size_t(sessionNameMax)) {
            delete c;
            return DAMstatusRefused;
        }
        auto* k = new (std::nothrow) connection;
        if (!k) {
            delete c;
            return DAMstatusNoMemory;
        }
        k->global = static_cast<globalContext*>(block->moduleContext);
        std::strcpy(k->blobSize, defaultBlobSize);
        std::strcpy(k->sessionName, name);
        c->conn = k;
    }
    *slot = c;
    return 0;
}

// The dispatcher has already checked that the slot holds a cursor, so it is used here without a
// test.
int32_t deleteSession(DAMsessionSlot* slot)
{
    cursor* c = static_cast<cursor*>(*slot);
    int32_t result = 0;
    if (c->state > stateNone) {
        result = closeStatement(*c);
        // closeStatement does not give the handle up: it returns early for a cursor that is only
        // allocated, and it allocates a new handle when columns were bound. The handle therefore
        // has to be freed here in either case.
        if (c->statement != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, c->statement);
        c->statement = SQL_NULL_HSTMT;
        c->state = stateNone;
    }
    // Having a neighbour means that another cursor still uses the connection, so this one is only
    // unlinked. The last cursor of a logon has none, and it alone logs off and deletes the
    // connection.
    if (c->next || c->previous) {
        if (c->previous)
            c->previous->next = c->next;
        if (c->next)
            c->next->previous = c->previous;
    } else {
        result = logoff(*c);
        freeConnectionHandle(*c->conn);
        delete c->conn;
    }
    delete c;
    // The host drops the slot's word; cleared here too, so that it never points at freed memory.
    *slot = nullptr;
    return result;
}

// ---- logon

// Whether the data source lists an SQL type among its types.
bool serverKnows(connection& k, SQLSMALLINT type)
{
    SQLHSTMT s = SQL_NULL_HSTMT;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, k.handle, &s)))
        return false;
    bool known = succeeded(SQLGetTypeInfo(s, type)) && succeeded(SQLFetch(s));
    SQLFreeHandle(SQL_HANDLE_STMT, s);
    return known;
}


int32_t logon(cursor& c, const DAMlogonRecord* r)
{
    connection& k = *c.conn;
    // This ends the logon for every cursor sharing the connection, not just this one: their
    // statements are freed as well.
    logoff(c);
    if (!r || !k.global)
        return DAMstatusRefused;
    // A handle left by a failed logon goes first, so that none is lost.
    freeConnectionHandle(k);
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_DBC, k.global->environment, &k.handle))) {
        k.handle = SQL_NULL_HDBC;
        return DAMstatusRefused;
    }
    const char* source = r->host ? r->host : "";
    const char* user = r->user ? r->user : "";
    const char* password = r->password ? r->password : "";
    SQLRETURN rc = SQLConnect(k.handle, (SQLCHAR*)source, SQL_NTS, (SQLCHAR*)user, SQL_NTS, (SQLCHAR*)password,
                              SQL_NTS);
    // The handle is deliberately kept after a failed connect, because stateRecord reads the
    // driver's diagnostics from it. The next logon or the deletion of the session frees it.
    if (!succeeded(rc))
        return DAMstatusRefused;
    k.connected = true;
    try {
        k.user = user;
    } catch (...) {
        return DAMstatusNoMemory;
    }
    // Only the letters a to z are raised; other characters stay as the host sent them.
    for (char& ch : k.user)
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
    k.useSchemaNames = true;
    SQLSetConnectAttr(k.handle, SQL_ATTR_AUTOCOMMIT, SQLPOINTER(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
    k.transactionMode = modeAutomatic;
    if (k.global->rebind)
        k.global->rebind();
    char version[32] = {};
    SQLSMALLINT n = 0;
    k.serverVersion = 0;
    // Only the major version is kept, from one or two leading digits: "09.07" gives 9, "11.05"
    // gives 11 and "8.1" gives 8. Text that starts with anything else leaves 0. fetchBound
    // compares the number with 8 at the end of a scrollable cursor.
    if (succeeded(SQLGetInfo(k.handle, SQL_DBMS_VER, version, sizeof version, &n)) && version[0] >= '0' &&
        version[0] <= '9')
        k.serverVersion = version[1] >= '0' && version[1] <= '9' ? (version[0] - '0') * 10 + (version[1] - '0')
                                                                : version[0] - '0';
    k.serverClob = serverKnows(k, sqlClob);
    k.serverBlob = serverKnows(k, sqlBlob);
    return 0;
}

int32_t endTransaction(connection& k, SQLSMALLINT how)
{
    return succeeded(SQLEndTran(SQL_HANDLE_DBC, k.handle, how)) ? 0 : DAMstatusRefused;
}

// In server mode the driver is not asked and the answer is 0. After a failed commit the work is
// rolled back, yet the answer stays -1 even if the rollback succeeds, so the host learns that
// nothing was committed.
int32_t commit(cursor& c)
{
    connection& k = *c.conn;
    if (k.transactionMode == modeServer)
        return 0;
    if (endTransaction(k, SQL_COMMIT) != 0) {
        endTransaction(k, SQL_ROLLBACK);
        return DAMstatusRefused;
    }
    return 0;
}

int32_t rollback(cursor& c)
{
    connection& k = *c.conn;
    if (k.transactionMode == modeServer)
        return 0;
    return endTransaction(k, SQL_ROLLBACK);
}

int32_t setTransactionMode(cursor& c, intptr_t mode)
{
    connection& k = *c.conn;
    if (!k.connected)
        return 0;
    // The open transaction ends before the mode is looked at. Sending the current mode again, or
    // one that is then refused, therefore still commits pending work.
    if (endTransaction(k, SQL_COMMIT) != 0)
        endTransaction(k, SQL_ROLLBACK);
    if (mode == k.transactionMode)
        return 0;
    if (mode != modeGeneric && mode != modeAutomatic && mode != modeServer)
        return DAMstatusRefused;
    int32_t old = k.transactionMode;
    k.transactionMode = int32_t(mode);
    // Automatic and server mode both leave the server to commit: only generic mode changes it.
    if (old == modeGeneric || mode == modeGeneric) {
        uintptr_t on = mode == modeGeneric ? SQL_AUTOCOMMIT_OFF : SQL_AUTOCOMMIT_ON;
        if (!succeeded(SQLSetConnectAttr(k.handle, SQL_ATTR_AUTOCOMMIT, SQLPOINTER(on), SQL_IS_UINTEGER))) {
            // The old mode is put back so that commit and rollback keep acting on what the driver
            // is really doing.
            k.transactionMode = old;
            return DAMstatusRefused;
        }
    }
    return 0;
}

// ---- the state record

// Appends the diagnostic records of a handle while room remains; false when it had none.
bool appendDiagnostics(cursor& c, SQLSMALLINT type, SQLHANDLE handle, std::string& out)
{
    bool any = false;
    // ODBC numbers diagnostic records from 1, and the loop ends when the driver has no further
    // one.
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR text[SQL_MAX_MESSAGE_LENGTH] = {};
        SQLSMALLINT n = 0;
        if (!succeeded(SQLGetDiagRec(type, handle, i, state, &native, text, sizeof text, &n)))
            break;
        // Each record overwrites the codes, so the last one read wins, even if its text no longer
        // fits below.
        c.nativeError = native;
        std::memcpy(c.sqlState, state, sizeof c.sqlState);
        size_t length = strnlen(reinterpret_cast<const char*>(text), sizeof text);
        // A message that does not fit is left out whole, and a shorter one after it may still be
        // added. The bound keeps room for the terminating zero.
        if (out.size() + length < size_t(errorTextSize - 1)) {
            out.append(reinterpret_cast<const char*>(text), length);
            any = true;
        }
    }
    return any;
}

int32_t stateRecord(cursor& c, DAMstatusRecord* r)
{
    if (!r)
        return DAMstatusRefused;
    r->state = c.columnCount;
    // The same counter is reported in two places. After an UPDATE of 5 rows the state is
    // stateDone, so rows is 0 and secondCount is 5; after a query has delivered 30 rows, rows is
    // 30 and secondCount is 0.
    if (c.state > stateDone) {
        r->rows = c.rowCount;
        r->secondCount = 0;
        if (c.state != stateEnd)
            r->moduleFlag = 1;
    } else {
        r->rows = 0;
        r->secondCount = c.rowCount;
    }
    copyText(r->moduleText, sizeof r->moduleText, versionText);
    // The driver is read only if the module set no text of its own and no native code has been
    // collected yet. The connection's records come first and the statement's second, so the
    // statement's codes win when both have some.
    if (!c.ownMessage && c.nativeError == 0 && c.conn->handle != SQL_NULL_HDBC) {
        std::string text;
        appendDiagnostics(c, SQL_HANDLE_DBC, c.conn->handle, text);
        if (c.statement != SQL_NULL_HSTMT)
            appendDiagnostics(c, SQL_HANDLE_STMT, c.statement, text);
        c.message = text.empty() ? std::string("OK") : text;
    }
    r->nativeError = c.nativeError;
    copyText(r->errorText, sizeof r->errorText, c.message);
    return 0;
}

int32_t serverInfo(const DAMserverInfoRecord* r)
{
    if (!r || !r->buffer)
        return DAMstatusRefused;
    const char* text = r->kind == 1 ? " " : r->kind == 2 ? "NOT NULL" : r->kind == 3 ? "?" : nullptr;
    if (!text)
        return DAMstatusRefused;
    copyText(r->buffer, DAM_SERVER_INFO_SIZE, text);
    return 0;
}

int32_t setBatchSize(cursor& c)
{
    c.previousRowsPerFetch = c.rowsPerFetch;
    c.rowsPerFetch = 1;
    return 0;
}

int32_t answer(uint32_t message, DAMsessionSlot* slot, DAMparamBlock* block)
{
    // Only the low byte selects the message; the higher bits are ignored.
    int code = int(message & 0xFF);
    // These messages are answered before a cursor is looked for, so they work with an empty slot
    // and leave a cursor's error area alone.
    switch (code) {
    case eDAMmsgCreateSession: return createSession(slot, block);
    case eDAMmsgGetTypeName:
        return typeName(slot ? static_cast<cursor*>(*slot) : nullptr,
                        reinterpret_cast<const DAMtypeNameRecord*>(block->argument));
    case eDAMmsgSetCallback: return setCallback(block);
    case eDAMmsgTerminate: return terminate(block);
    case eDAMmsgGetVersion: return versionAnswer;
    case eDAMmsgGetServerInfo: return serverInfo(reinterpret_cast<const DAMserverInfoRecord*>(block->argument));
    case eDAMmsgReserved30: return DAMstatusRefused;
    default: break;
    }
    cursor* c = slot ? static_cast<cursor*>(*slot) : nullptr;
    if (!c)
        return DAMstatusRefused;
    // Asking for the error must not clear it first, or the host would read "OK" after each
    // failure.
    if (code != eDAMmsgGetError)
        resetError(*c);
    switch (code) {
    case eDAMmsgLogon: return logon(*c, reinterpret_cast<const DAMlogonRecord*>(block->argument));
    case eDAMmsgExecute: return execute(*c, reinterpret_cast<const DAMrowSet*>(block->argument));
    case eDAMmsgFetch: return fetch(*c, reinterpret_cast<const DAMfetchRecord*>(block->argument));
    case eDAMmsgLogoff: return logoff(*c);
    case eDAMmsgDeleteSession: return deleteSession(slot);
    case eDAMmsgCloseStatement: return closeStatement(*c);
    case eDAMmsgGetError: return stateRecord(*c, reinterpret_cast<DAMstatusRecord*>(block->argument));
    case eDAMmsgCommit: return c->conn->connected ? commit(*c) : DAMstatusRefused;
    case eDAMmsgRollback: return c->conn->connected ? rollback(*c) : DAMstatusRefused;
    case eDAMmsgGetTables: return tables(*c, false);
    case eDAMmsgGetViews: return tables(*c, true);
    case eDAMmsgGetColumns: return columnsOf(*c, reinterpret_cast<const char*>(block->argument));
    case eDAMmsgSetTransactionMode: return setTransactionMode(*c, block->argument);
    case eDAMmsgGetIndexes: return indexes(*c, reinterpret_cast<const DAMindexesRecord*>(block->argument));
    case eDAMmsgGetInfoRow: return 0;
    case eDAMmsgCommand: return command(*c, reinterpret_cast<DAMinfoRowRecord*>(block->argument));
    case eDAMmsgDescribe: return describe(*c, reinterpret_cast<DAMhostDescribeRowFn>(block->argument));
    case eDAMmsgSetBatchSize: return setBatchSize(*c);
    case eDAMmsgPrepare: return prepare(*c, reinterpret_cast<const DAMprepareRecord*>(block->argument));
    case eDAMmsgGetResultInfo: return describeResults(*c, reinterpret_cast<DAMresultsRecord*>(block->argument));
    case eDAMmsgTypeMapEntry: return 0;
    case eDAMmsgGetLongData: return longPiece(*c, reinterpret_cast<DAMlongDataRecord*>(block->argument));
    case eDAMmsgCapability: return 0;
    case eDAMmsgGetLongDataByProc:
        return longPieces(*c, reinterpret_cast<DAMlongDataProcRecord*>(block->argument));
    default: return DAMstatusRefused;
    }
}

}  // namespace

int32_t logoff(cursor& c)
{
    connection& k = *c.conn;
    if (!k.connected)
        return 0;
    // The shared block holds this connection's handles, so the entry is cleared while they are
    // still valid. If that fails, the logon is left standing.
    if (k.boundNumber > 0 && unbindSession(c) != 0)
        return DAMstatusRefused;
    // Every cursor of the logon lets its statement go before the connection does.
    cursor* first = &c;
    // The cursor given may stand anywhere in the list, so the walk starts by going back to its
    // head.
    while (first->previous)
        first = first->previous;
    for (cursor* t = first; t; t = t->next) {
        if (t->statement != SQL_NULL_HSTMT) {
            SQLFreeHandle(SQL_HANDLE_STMT, t->statement);
            t->statement = SQL_NULL_HSTMT;
        }
        // State 0 makes allocateStatement take a new handle after the next logon, and bindNone
        // makes describeResults describe the result again.
        t->state = stateNone;
        t->bindMode = bindNone;
    }
    k.connected = false;
    // Work not committed in generic mode is rolled back: a logoff keeps nothing half-done.
    endTransaction(k, SQL_ROLLBACK);
    if (!succeeded(SQLDisconnect(k.handle)))
        return DAMstatusRefused;
    if (!succeeded(SQLFreeHandle(SQL_HANDLE_DBC, k.handle)))
        return DAMstatusRefused;
    k.handle = SQL_NULL_HDBC;
    return 0;
}

}  // namespace cli

extern "C" __attribute__((visibility("default"))) int32_t sqlmain(uint32_t message, DAMsessionSlot* slot,
                                                                   DAMparamBlock* block, intptr_t, intptr_t)
{
    try {
        // The handlers read the block without testing it, so a null one is turned away here.
        return block ? cli::answer(message, slot, block) : DAMstatusRefused;
    } catch (...) {
        // A string that finds no memory can throw, for instance in stateRecord; the host calls
        // through a C interface, so the exception becomes a status.
        return DAMstatusModuleError;
    }
}
