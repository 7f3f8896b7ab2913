// The entry of the ESQL module: sqlmain, the message switch, logon and logoff, the transaction
// rules and the state record.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "dams/esql/esqldam.h"

namespace esql {

// One procedure for the whole module, not for each session; the host sets it by message and
// dispatch calls it after a logon.
DAMhostTypeMapFn rebindProcedure = nullptr;

namespace {

// Begin, commit and rollback of work go to a logged server only; the standard engine has none.
void work(DAMconnection& conn, void (*call)())
{
    if (conn.serverVariant == variantLogged)
        call();
}

// Closes the cursors of the whole connection, not just the one passed in, and then ends the server
// session if there is one. Without a logon it merely closes cursors, so logon and deleteCursor can
// call it at any time.
int32_t logoff(DAMcursor& c)
{
    DAMconnection& conn = *c.connection;
    for (DAMcursor* k = conn.firstCursor; k; k = k->next)
        closeCursor(*k);
    if (conn.loggedOn) {
        // Work not yet committed is given up here, before the database closes.
        work(conn, esqlRollbackWork);
        esqlCloseDatabase();
        // The status is read while the client context still exists.
        recordStatus(c);
        esqlContextRelease(conn.clientContext);
        conn.clientContext = nullptr;
        conn.loggedOn = 0;
    }
    return statusOk;
}

// Replaces whatever logon the connection had. The old one is ended first, so even a request
// without a record leaves the connection logged off.
int32_t logon(DAMcursor& c, const DAMlogonRecord* r)
{
    logoff(c);
    if (!r)
        return statusFailed;
    DAMconnection& conn = *c.connection;
    esqlSettings* settings = esqlConnectionSettings();
    // Clearing the record keeps the user and password of an earlier logon from being used for this
    // one.
    std::memset(settings, 0, sizeof *settings);
    std::string option;
    std::string second = r->user ? r->user : "";
    std::string third = r->password ? r->password : "";
    if (!second.empty()) {
        std::snprintf(settings->user, sizeof settings->user, "%s", second.c_str());
        if (!third.empty()) {
            // With a user given, the third text may carry an option after a comma: "pw,exclusive"
            // gives the password pw and the option exclusive. Without a user, the whole text is
            // the option.
            size_t comma = third.find(',');
            std::string password = third.substr(0, comma);
            std::snprintf(settings->password, sizeof settings->password, "%s", password.c_str());
            option = comma == std::string::npos ? std::string() : third.substr(comma + 1);
        }
    } else {
        option = third;
    }
    // The context must exist and be current before the database is opened in it.
    conn.clientContext = esqlContextCreate();
    if (!conn.clientContext || esqlContextSetCurrent(conn.clientContext) != 0)
        return statusFailed;
    for (char& ch : option)
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
    esqlOpenDatabase(r->host ? r->host : "", option == "EXCLUSIVE" ? 1 : 0);
    // Work begins only after a successful open, so an error from the open is still in the status
    // record when recordStatus reads it.
    if (esqlStatusRecord()->code == 0 && conn.transactionMode != modeServer)
        work(conn, esqlBeginWork);
    recordStatus(c);
    // The password leaves the settings record once the database is open.
    std::memset(settings->password, 0, sizeof settings->password);
    // Positive codes count as failure too, unlike in commitWork, which refuses negative ones only.
    if (c.lastStatus == 0) {
        conn.loggedOn = 1;
        return statusOk;
    }
    esqlContextRelease(conn.clientContext);
    conn.clientContext = nullptr;
    return statusFailed;
}

// Switching modes while logged on settles the current work first. Before logon, or with an
// unchanged mode, the value is simply stored.
int32_t setTransactionMode(DAMcursor& c, int32_t mode)
{
    DAMconnection& conn = *c.connection;
    int32_t status = statusOk;
    if (mode != conn.transactionMode && conn.loggedOn) {
        if (mode == modeServer) {
            // The server rules its own transactions from now on, so the module's work is committed
            // and no new one begun.
            work(conn, esqlCommitWork);
        } else {
            // Coming from modeServer there is no work of the module's own to commit, just a new
            // one to begin.
            if (conn.transactionMode != modeServer)
                work(conn, esqlCommitWork);
            work(conn, esqlBeginWork);
        }
        recordStatus(c);
        if (c.lastStatus < 0)
            status = statusFailed;
    }
    // The new mode is kept even if the commit or begin failed.
    conn.transactionMode = uint8_t(mode);
    return status;
}

int32_t stateRecord(DAMcursor& c, DAMstatusRecord* r)
{
    if (!r)
        return statusOk;
    std::snprintf(r->moduleText, sizeof r->moduleText, "%s", versionText().c_str());
    r->secondCount = c.rowsProcessed;
    int16_t columns = 0;
    // Catalog results report the host's column count: a column list has 4 server columns but shows
    // 7, and an index row of 9 or 17 shows 3. Without an open cursor the count is 0.
    if (c.cursorOpen && c.descriptorArea)
        columns = c.catalogMode[catalogColumns] ? 7 : c.catalogMode[catalogIndexes] ? 3 : c.descriptorArea->count;
    r->state = columns;
    r->rows = c.fetchCount;
    r->nativeError = c.lastStatus;
    if (c.lastStatus != 0)
        c.resultsPending = 0;
    r->moduleFlag = c.resultsPending;
    std::snprintf(r->errorText, sizeof r->errorText, "%s", c.statusText);
    return statusOk;
}

// Makes a cursor on the connection of the sharing cursor, or on a new connection when there is
// none, and puts it at the head of that connection's list. A null result means memory ran out, and
// nothing is left allocated.
DAMcursor* createCursor(DAMcursor* sharing, const char* sessionName)
{
    auto* c = new (std::nothrow) DAMcursor;
    if (!c)
        return nullptr;
    std::snprintf(c->statementId, sizeof c->statementId, "st_%.*s", sessionNameMax, sessionName ? sessionName : "");
    if (sharing) {
        c->connection = sharing->connection;
    } else {
        c->connection = new (std::nothrow) DAMconnection;
        if (!c->connection) {
            delete c;
            return nullptr;
        }
    }
    DAMconnection& conn = *c->connection;
    c->next = conn.firstCursor;
    if (conn.firstCursor)
        conn.firstCursor->previous = c;
    conn.firstCursor = c;
    return c;
}

// Frees the server's objects, takes the cursor out of the list and, if it was the last one, ends
// the connection as well.
void deleteCursor(DAMcursor* c)
{
    closeCursor(*c);
    if (c->declared)
        esqlFree(c->cursorId());
    if (c->prepared)
        esqlFree(c->statementId);
    esqlFreeDescriptor(c->descriptorArea);
    c->descriptorArea = nullptr;
    DAMconnection* conn = c->connection;
    if (c->previous)
        c->previous->next = c->next;
    else
        conn->firstCursor = c->next;
    if (c->next)
        c->next->previous = c->previous;
    // The list is empty by now, so logoff closes no cursors, but it still reaches the connection
    // through c, which therefore has to be deleted later.
    if (!conn->firstCursor) {
        logoff(*c);
        delete conn;
    }
    // The connection may already be deleted at this point, so freeSelectList must not use it.
    freeSelectList(*c);
    delete c;
}

// A message about long values in pieces, which the module does not serve.
int32_t noPieces(DAMcursor* c)
{
    // The code is written into the library's status record so that recordStatus finds its message
    // and the host can read it with eDAMmsgGetError.
    esqlStatus* s = esqlStatusRecord();
    s->code = piecesStatus;
    s->counts[2] = 0;
    if (c)
        recordStatus(*c);
    return statusFailed;
}

// Works in two stages. The first switch answers messages that need no session; the second needs a
// cursor and, once logged on, makes its client context current before the work is done.
int32_t dispatch(uint32_t message, DAMsessionSlot* slot, DAMparamBlock* block)
{
    // The message code is the low byte alone; higher bits are ignored.
    const int code = int(message & 0xFF);
    auto* c = slot && *slot ? static_cast<DAMcursor*>(*slot) : nullptr;
    switch (code) {
    case eDAMmsgCreateSession: {
        if (!slot)
            return statusFailed;
        // The argument is the cursor whose connection is to be shared, or zero for a connection of
        // its own.
        DAMcursor* made = createCursor(reinterpret_cast<DAMcursor*>(block->argument), block->sessionName);
        *slot = made;
        return made ? statusOk : statusNoMemory;
    }
    case 2:
    case 3: return statusNotHere;
    case eDAMmsgGetTypeName: return typeName(c, reinterpret_cast<const DAMtypeNameRecord*>(block->argument));
    case eDAMmsgSetCallback:
        // A missing record leaves the procedure as it was, while a record with a null procedure
        // turns it off.
        if (auto* r = reinterpret_cast<const DAMsetCallbackRecord*>(block->argument))
            rebindProcedure = r->typeMapProc;
        return statusOk;
    case eDAMmsgTerminate: esqlExit(); return statusOk;
    case eDAMmsgSetBatchSize: return statusOk;
    case eDAMmsgGetVersion: return versionAnswer;
    case eDAMmsgGetServerInfo: {
        auto* r = reinterpret_cast<DAMserverInfoRecord*>(block->argument);
        if (r && r->buffer) {
            if (r->kind == 3)
                std::strcpy(r->buffer, "?");
            else if (r->kind == 1)
                std::strcpy(r->buffer, " ");
        }
        return statusOk;
    }
    case eDAMmsgReserved30: return statusFailed;
    case eDAMmsgCapability: return 1;
    case eDAMmsgGetLongDataByProc: {
        // A value the fetch kept goes over in pieces; the module streams nothing else.
        auto* r = reinterpret_cast<const DAMlongDataProcRecord*>(block->argument);
        // Kept values are numbered from 0 here, and only row 0 can be asked for.
        if (c && r && r->row == 0 && r->column >= 0 && size_t(r->column) < c->keptLongValues.size())
            return handLongValue(*c, r);
        return noPieces(c);
    }
    default: break;
    }
    if (code > eDAMmsgGetLongDataByProc)
        return statusFailed;
    if (!c)
        return statusFailed;
    DAMconnection& conn = *c->connection;
    // Reading an error and keyword commands skip the switch of context, so the host can still
    // learn the reason when that switch fails.
    if (conn.loggedOn && code != eDAMmsgGetError && code != eDAMmsgCommand &&
        esqlContextSetCurrent(conn.clientContext) != 0)
        return statusFailed;
    int32_t status = statusOk;
    switch (code) {
    case eDAMmsgLogon:
        status = logon(*c, reinterpret_cast<const DAMlogonRecord*>(block->argument));
        // Called after a failed logon as well.
        if (rebindProcedure)
            rebindProcedure();
        return status;
    case eDAMmsgExecute:
        status = execute(*c, reinterpret_cast<const DAMrowSet*>(block->argument));
        // Marks the commit or rollback that automatic mode owes; settlePending carries it out
        // later.
        automaticStep(*c, status);
        return status;
    case eDAMmsgFetch: return fetch(*c, reinterpret_cast<const DAMfetchRecord*>(block->argument));
    case eDAMmsgLogoff: return logoff(*c);
    case eDAMmsgDeleteSession:
        deleteCursor(c);
        *slot = nullptr;
        return statusOk;
    case eDAMmsgCloseStatement:
        // Owed work is settled before the cursor closes, and a failed commit turns the answer into
        // statusFailed.
        settlePending(*c, &status);
        closeCursor(*c);
        return status;
    case eDAMmsgGetError: return stateRecord(*c, reinterpret_cast<DAMstatusRecord*>(block->argument));
    // In server mode the request is acknowledged without passing anything on.
    case eDAMmsgCommit: return conn.transactionMode == modeServer ? statusOk : commitWork(*c);
    case eDAMmsgRollback: return conn.transactionMode == modeServer ? statusOk : rollbackWork(*c);
    case eDAMmsgGetTables:
        status = tables(*c, false);
        automaticStep(*c, status);
        return status;
    case eDAMmsgGetColumns:
        status = columns(*c, reinterpret_cast<char*>(block->argument));
        automaticStep(*c, status);
        return status;
    case eDAMmsgSetTransactionMode: return setTransactionMode(*c, int32_t(block->argument));
    case eDAMmsgGetIndexes:
        status = indexes(*c, reinterpret_cast<const DAMindexesRecord*>(block->argument));
        automaticStep(*c, status);
        return status;
    case eDAMmsgGetInfoRow: return infoRow(*c, reinterpret_cast<DAMinfoRowRecord*>(block->argument));
    case eDAMmsgCommand: return command(*c, reinterpret_cast<DAMinfoRowRecord*>(block->argument));
    case eDAMmsgDescribe: return describe(*c, reinterpret_cast<DAMhostDescribeRowFn>(block->argument));
    case eDAMmsgGetViews:
        status = tables(*c, true);
        automaticStep(*c, status);
        return status;
    case eDAMmsgPrepare: {
        auto* r = reinterpret_cast<const DAMprepareRecord*>(block->argument);
        return prepare(*c, r ? r->text : nullptr);
    }
    case eDAMmsgGetResultInfo: return describeResults(*c, reinterpret_cast<DAMresultsRecord*>(block->argument));
    case eDAMmsgTypeMapEntry: return prepareBind(*c, reinterpret_cast<const DAMtypeMapRecord*>(block->argument));
    case eDAMmsgGetLongData: return noPieces(c);
    default: return statusFailed;
    }
}

}  // namespace

// Copies the library's status into the cursor, where it survives later calls made for other
// cursors. Running out of rows is no error and is stored as 0.
void recordStatus(DAMcursor& c)
{
    const esqlStatus* s = esqlStatusRecord();
    c.rowsProcessed = s->counts[2];
    c.lastStatus = s->code == noMoreRowsCode ? 0 : s->code;
    if (c.lastStatus == 0) {
        std::snprintf(c.statusText, sizeof c.statusText, "Ok");
    } else {
        rgetmsg(s->code, c.statusText, statusTextSize);
        c.resultsPending = 0;
    }
}

// Commits and at once begins the next work, so that a logged connection always has one open.
int32_t commitWork(DAMcursor& c)
{
    DAMconnection& conn = *c.connection;
    if (!conn.loggedOn)
        return statusFailed;
    work(conn, esqlCommitWork);
    // Beginning new work after a failed commit would overwrite the error that recordStatus is
    // about to read.
    if (esqlStatusRecord()->code == 0)
        work(conn, esqlBeginWork);
    recordStatus(c);
    return c.lastStatus < 0 ? statusFailed : statusOk;
}

int32_t rollbackWork(DAMcursor& c)
{
    DAMconnection& conn = *c.connection;
    if (!conn.loggedOn)
        return statusFailed;
    work(conn, esqlRollbackWork);
    if (esqlStatusRecord()->code == 0)
        work(conn, esqlBeginWork);
    recordStatus(c);
    return c.lastStatus < 0 ? statusFailed : statusOk;
}

// Carries out what automaticStep put off. If the commit fails, the work is rolled back, and the
// status pointer, which may be null, receives the failure.
void settlePending(DAMcursor& c, int32_t* status)
{
    DAMconnection& conn = *c.connection;
    if (conn.commitPending) {
        if (commitWork(c) != statusOk) {
            rollbackWork(c);
            if (status)
                *status = statusFailed;
        }
        conn.commitPending = 0;
    } else if (conn.rollbackPending) {
        rollbackWork(c);
        conn.rollbackPending = 0;
    }
}

// Only notes what is owed instead of committing at once: an Informix commit closes cursors not
// declared with hold, and the host may still have rows to fetch.
void automaticStep(DAMcursor& c, int32_t status)
{
    DAMconnection& conn = *c.connection;
    if (conn.transactionMode == modeAutomatic && status != statusOk) {
        conn.rollbackPending = 1;
        c.resultsPending = 0;
        return;
    }
    if (conn.transactionMode == modeAutomatic)
        conn.commitPending = 1;
    c.resultsPending = 1;
}

bool anyCatalog(const DAMcursor& c)
{
    return c.catalogMode[0] || c.catalogMode[1] || c.catalogMode[2] || c.catalogMode[3];
}

std::string versionText()
{
    char text[80];
    // The date and time are those of compiling this source file, so the text changes only when it
    // is compiled again.
    std::snprintf(text, sizeof text, "Informix DAM %s- %s %s", "- Development ", __DATE__, __TIME__);
    return text;
}

}  // namespace esql

extern "C" __attribute__((visibility("default"))) int32_t sqlmain(uint32_t message, DAMsessionSlot* slot,
                                                                  DAMparamBlock* block, intptr_t, intptr_t)
{
    if (!block)
        return esql::statusFailed;
    // Exceptions must not pass through the C interface to the host, so whatever is thrown is
    // reported as statusNoMemory.
    try {
        return esql::dispatch(message, slot, block);
    } catch (...) {
        return esql::statusNoMemory;
    }
}
