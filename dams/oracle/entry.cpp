// The entry of the OCI modules: sqlmain, the message switch, and the life of cursors.
#include <algorithm>
#include <cstring>
#include <new>

#include "dams/oracle/ocidam.h"

namespace oci {

namespace {

// Without a cursor to share, a new connection is made; otherwise the new cursor joins the existing
// one. The connection's list of cursors decides how long it lives, so each cursor is linked at the
// head here and unlinked in deleteCursor.
DAMcursor* createCursor(DAMglobalContext* global, DAMcursor* sharing, const char* sessionName)
{
    auto* c = new (std::nothrow) DAMcursor;
    if (!c)
        return nullptr;
    if (sharing) {
        c->connection = sharing->connection;
    } else {
        c->connection = new (std::nothrow) DAMconnection;
        // Either failure undoes both allocations; deleting a null connection does nothing.
        if (!c->connection || !newConnection(*c->connection)) {
            delete c->connection;
            delete c;
            return nullptr;
        }
    }
    DAMconnection& conn = *c->connection;
    c->next = conn.firstCursor;
    if (conn.firstCursor)
        conn.firstCursor->previous = c;
    conn.firstCursor = c;
    c->global = global;
    c->hostCallback = global ? global->hostCallback : nullptr;
    if (sessionName) {
        std::strncpy(c->name, sessionName, nameSize);
        // strncpy writes no zero when the name has nameSize or more characters, so the end is set
        // by hand.
        c->name[nameSize] = 0;
    }
    return c;
}

// The statement is closed first, while the cursor still has its connection. Once unlinked, the
// cursor may prove to have been the last on the list, and then the connection goes with it.
void deleteCursor(DAMcursor* c)
{
    closeStatement(*c);
    DAMconnection* conn = c->connection;
    if (c->previous)
        c->previous->next = c->next;
    else
        conn->firstCursor = c->next;
    if (c->next)
        c->next->previous = c->previous;
    if (!conn->firstCursor) {
        // Logoff needs the connection's memory, so it comes before the two frees. The list is
        // already empty here, so its loop over the cursors does nothing.
        DAMlogoff(*c);
        freeConnection(*conn);
        delete conn;
    }
    release(c->scanner);
    delete c;
}

// The slot's cursor, when the slot holds one.
DAMcursor* cursorOf(DAMsessionSlot* slot)
{
    return slot && *slot ? static_cast<DAMcursor*>(*slot) : nullptr;
}

int32_t setBatchSize(DAMcursor& c, const int32_t* size)
{
    // A null pointer and a zero both ask for the largest batch. A negative or too large value is
    // refused and the earlier batch size stays.
    int32_t n = size ? *size : 0;
    if (n == 0)
        n = maxBatchSize;
    if (n < 0 || n > maxBatchSize)
        return statusFailed;
    c.batchSize = n;
    return statusOk;
}

// The step that follows an execution, by transaction mode.
void afterExecute(DAMcursor& c, int32_t& status)
{
    DAMconnection& conn = *c.connection;
    if (conn.transactionMode != modeAutomatic)
        return;
    if (status != statusOk) {
        callRollback(c);
        conn.transactionPending = 0;
        return;
    }
    if (callCommit(c))
        conn.transactionPending = 0;
    else
        status = statusFailed;
}

void afterPrepare(DAMcursor& c, int32_t& status)
{
    // The host never sees statusNoStatement from a prepare; it is reported as a plain failure.
    if (status == statusNoStatement)
        status = statusFailed;
    DAMconnection& conn = *c.connection;
    if (conn.transactionMode == modeAutomatic) {
        if (status != statusOk) {
            callRollback(c);
            conn.transactionPending = 0;
        } else {
            // Marks a transaction to be finished later, either by afterExecute or by settlePending
            // when the next prepare, open or close message arrives first.
            conn.transactionPending = 1;
        }
    } else if (conn.transactionMode == modeGeneric) {
        conn.transactionPending = 0;
    }
}

int32_t dispatch(uint32_t message, DAMsessionSlot* slot, DAMparamBlock* block)
{
    // Only the low byte selects the message, so 0x0105 is handled as 5. The messages that need no
    // cursor are answered first; the rest fail when the slot is empty.
    const int code = int(message & 0xFF);
    if (code == eDAMmsgReserved30)
        return 1;
    if (code == eDAMmsgSetCallback) {
        auto* g = new (std::nothrow) DAMglobalContext;
        if (!g)
            return statusNoMemory;
        // With a null argument the context is still created, just without procedures from the
        // host.
        if (auto* r = reinterpret_cast<const DAMsetCallbackRecord*>(block->argument)) {
            g->hostCallback = reinterpret_cast<DAMhostCallbackFn>(r->hostValueProc);
            g->rebindProcedure = r->typeMapProc;
        }
        // The host's block carries the context from here on; later messages read it back from the
        // same field.
        block->moduleContext = g;
        return statusOk;
    }
    if (code == eDAMmsgTerminate) {
        delete static_cast<DAMglobalContext*>(block->moduleContext);
        block->moduleContext = nullptr;
        return statusOk;
    }
    auto* global = static_cast<DAMglobalContext*>(block->moduleContext);
    // The argument is the cursor whose connection is to be shared, or zero for a connection of its
    // own. Any failure in createCursor is answered as statusNoMemory.
    if (code == eDAMmsgCreateSession) {
        if (!slot)
            return statusFailed;
        DAMcursor* c = createCursor(global, reinterpret_cast<DAMcursor*>(block->argument), block->sessionName);
        *slot = c;
        return c ? statusOk : statusNoMemory;
    }
    DAMcursor* c = cursorOf(slot);
    if (!c)
        return statusFailed;
    if (global)
        c->global = global;
    int32_t status = statusOk;
    switch (code) {
    case eDAMmsgLogon:
        status = DAMlogon(*c, reinterpret_cast<const DAMlogonRecord*>(block->argument));
        // Runs after every logon attempt, including a failed one.
        if (c->global && c->global->rebindProcedure)
            c->global->rebindProcedure();
        return status;
    case eDAMmsgOpenCursor:
        // Pending work is settled before reopenCursor closes the old statement. The null status
        // means that a failed commit does not change the answer.
        settlePending(*c, nullptr);
        return reopenCursor(*c);
    case eDAMmsgExecute:
        status = DAMexecute(*c, reinterpret_cast<const DAMrowSet*>(block->argument));
        afterExecute(*c, status);
        return status;
    case eDAMmsgFetch: return DAMfetch(*c, reinterpret_cast<const DAMfetchRecord*>(block->argument));
    case eDAMmsgLogoff: return DAMlogoff(*c);
    case eDAMmsgDeleteSession: deleteCursor(c); return statusOk;
    case eDAMmsgCloseStatement:
        // Here a failed commit does reach the host through the status. It has to be noted now,
        // because clearError below wipes the cursor's error record.
        settlePending(*c, &status);
        closeStatement(*c);
        c->fetchState = -1;
        c->rowsInBatch = 0;
        c->rowCount = 0;
        clearError(*c);
        c->warningCode = 0;
        c->warningText.clear();
        return status;
    case eDAMmsgGetError: return DAMgetError(*c, reinterpret_cast<DAMstatusRecord*>(block->argument));
    case eDAMmsgCommit: return DAMcommit(*c);
    case eDAMmsgRollback: return DAMrollback(*c);
    case eDAMmsgGetTables: return DAMgetTables(*c);
    case eDAMmsgGetColumns: return DAMgetColumns(*c, reinterpret_cast<const char*>(block->argument));
    case eDAMmsgGetTypeName: return DAMgetTypeName(*c, reinterpret_cast<const DAMtypeNameRecord*>(block->argument));
    // The argument is the mode itself, not a pointer to it, and is narrowed to 16 bits.
    case eDAMmsgSetTransactionMode: return DAMsetTransactionMode(*c, int16_t(block->argument));
    case eDAMmsgGetIndexes: return DAMgetIndexes(*c, reinterpret_cast<const DAMindexesRecord*>(block->argument));
    case eDAMmsgGetInfoRow: return DAMgetInfoRow(*c, reinterpret_cast<DAMinfoRowRecord*>(block->argument));
    case eDAMmsgCommand: return DAMcommand(*c, reinterpret_cast<DAMinfoRowRecord*>(block->argument));
    case eDAMmsgDescribe: return DAMdescribe(*c, reinterpret_cast<DAMhostDescribeRowFn>(block->argument));
    case eDAMmsgGetViews: return DAMgetViews(*c);
    case eDAMmsgSetBatchSize: return setBatchSize(*c, reinterpret_cast<const int32_t*>(block->argument));
    case eDAMmsgGetVersion: return versionAnswer;
    case eDAMmsgPrepare:
        settlePending(*c, nullptr);
        status = reopenCursor(*c);
        if (status == statusOk)
            status = DAMprepare(*c, reinterpret_cast<const DAMprepareRecord*>(block->argument));
        // Called even when reopenCursor or DAMprepare failed, since automatic mode then has to
        // roll back.
        afterPrepare(*c, status);
        return status;
    case eDAMmsgGetResultInfo: return DAMdescribeResults(*c, reinterpret_cast<DAMresultsRecord*>(block->argument));
    case eDAMmsgTypeMapEntry: return DAMprepareBind(*c, reinterpret_cast<const DAMtypeMapRecord*>(block->argument));
    case eDAMmsgCapability: return 1;
    case eDAMmsgGetLongDataByProc:
        return DAMreadPieces(*c, reinterpret_cast<const DAMlongDataProcRecord*>(block->argument));
    // The answer is success for every kind; only kind 3 gets text. Its buffer needs room for five
    // bytes, the four characters and the zero.
    case eDAMmsgGetServerInfo:
        // The host writes its placeholder where a bound value belongs: the bind mark the
        // module renames to its generated placeholders.
        if (auto* info = reinterpret_cast<DAMserverInfoRecord*>(block->argument); info && info->buffer && info->kind == 3)
            std::strcpy(info->buffer, "[][]");
        return statusOk;
    default: return statusOk;  // 3, 29 and codes above 32
    }
}

}  // namespace

void settlePending(DAMcursor& c, int32_t* status)
{
    DAMconnection& conn = *c.connection;
    if (!conn.transactionPending)
        return;
    // When the commit fails the work is rolled back, so nothing is left pending and the flag can
    // be cleared either way. Callers that pass a status learn of the failure.
    if (!callCommit(c)) {
        callRollback(c);
        if (status)
            *status = statusFailed;
    }
    conn.transactionPending = 0;
}

// Drops the statement's texts, binds, select list and handle but does not itself reset the row
// counters or the error record; callers do that where they need it. It may run on a cursor that is
// already closed, as when a logoff follows a close.
void closeStatement(DAMcursor& c)
{
    c.bindPairs.clear();
    c.bindPairCount = 0;
    freeSelectList(c);
    c.sourceText.clear();
    c.sentText.clear();
    freeHostVars(c);
    freeStatementHandle(c);
    c.columnCount = 0;
}

// Gives the cursor a fresh statement handle and puts its per-statement state back to the start.
// Without a logon it returns before touching the old statement; if the new handle cannot be
// opened, the old statement is already gone.
int32_t reopenCursor(DAMcursor& c)
{
    if (!c.connection->loggedOn)
        return statusFailed;
    closeStatement(c);
    if (!openStatementHandle(c))
        return statusFailed;
    clearError(c);
    c.rowCount = 0;
    c.fetchState = -1;
    c.rowsInBatch = 0;
    c.described = 0;
    c.placeholderBase = 0;
    c.placeholderCount = -1;
    c.moreStatements = 1;
    c.sourceOffset = 0;
    c.executed = 0;
    c.statementNumber = 0;
    c.hiddenColumns = 0;
    c.isCatalog = 0;
    c.statementKind = kindHost;
    c.currentOfBind = 0;
    c.hasReturningBinds = 0;
    c.needData = 0;
    c.lobBindMode = 0;
    c.sourceText.clear();
    c.sentText.clear();
    // closeStatement does not call these three, so leftovers of the previous statement are freed
    // here before the next one is prepared.
    freeLobRecords(c);
    freeReturningBinds(c);
    freeBfileValues(c);
    c.rowidList.clear();
    c.lobColumnNames.clear();
    c.lobColumnOfMark.clear();
    c.returningClause.clear();
    return statusOk;
}

std::string upperText(std::string s)
{
    // Only the letters a to z change, whatever the locale; other bytes, such as those of UTF-8
    // accented letters, pass through as they are.
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
    return s;
}

std::string trimText(const std::string& s)
{
    // For "  a b\n" a stops at 2 and b at 5, giving "a b" with the inner blank kept. Text of
    // blanks alone moves a to the end and gives an empty string.
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\n' || s[a] == '\r'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\n' || s[b - 1] == '\r'))
        --b;
    return s.substr(a, b - a);
}

}  // namespace oci

extern "C" __attribute__((visibility("default"))) int32_t sqlmain(uint32_t message, DAMsessionSlot* slot,
                                                                  DAMparamBlock* paramBlock, intptr_t hostWindow,
                                                                  intptr_t hostInstance)
{
    (void)hostWindow;
    (void)hostInstance;
    if (!paramBlock)
        return oci::statusFailed;
    // No C++ exception may leave this C entry point, so each one is caught and answered as
    // statusNoMemory, whatever its cause.
    try {
        return oci::dispatch(message, slot, paramBlock);
    } catch (...) {
        return oci::statusNoMemory;
    }
}
