// Logon, logoff, the three transaction modes and the error record of the OCI modules.
#include <cstring>

#include "dams/oracle/ocidam.h"

namespace oci {

namespace {

// Text longer than the field is cut to size - 1 bytes so that the zero fits: 12 characters for a
// 10-byte field store 9, with the zero at index 9. The size must be at least 1, since size - 1
// would wrap around for 0.
void copyInto(char* out, size_t size, const std::string& text)
{
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

// "select USER from dual", read into the connection's user name; empty when it fails.
void readUserName(DAMcursor& c)
{
    DAMconnection& conn = *c.connection;
    conn.userName[0] = 0;
    c.returnsRows = 1;
    if (reopenCursor(c) != statusOk)
        return;
    bool ok = callPrepare(c, "select USER from dual");
    uint16_t type = 0;
    int32_t size = 0;
    std::string name;
    int16_t precision = 0, scale = 0;
    bool ended = false;
    ok = ok && describeColumn(c, 1, type, size, name, precision, scale, ended);
    // Zeroed and one byte longer than the length given to callDefine, so strlen below finds a zero
    // even when the fetch fills the whole defined length.
    char buffer[userNameSize + 2] = {};
    int16_t indicator = 0;
    uint16_t length = 0, code = 0;
    ok = ok && callDefine(c, 1, buffer, userNameSize + 1, ociTypeChar, &indicator, &length, &code, false);
    // An execute error that isQuietError accepts is cleared and the fetch still runs; any other
    // error ends the read with an empty name.
    if (ok && !callExecute(c, 0)) {
        if (!isQuietError(c.errorCode, false, false)) {
            c.returnsRows = 0;
            ok = false;
        } else {
            clearError(c);
        }
    }
    c.executed = 1;
    if (ok) {
        int32_t r = callFetch(c, 1);
        if (r != ociSuccess && !isQuietError(c.errorCode, false, false))
            ok = false;
        clearError(c);
    }
    if (ok && indicator != -1) {
        int32_t cut = std::min<int32_t>(size > 0 ? size : userNameSize, userNameSize);
        std::string user(buffer, size_t(std::min<int32_t>(cut, int32_t(std::strlen(buffer)))));
        copyInto(conn.userName, sizeof conn.userName, trimText(user));
    } else {
        conn.userName[0] = 0;
    }
    clearError(c);
    closeStatement(c);
}

}  // namespace

// Logging off first means that a null record or a refused logon leaves the connection logged off.
// Null strings in the record are passed on as empty ones.
int32_t DAMlogon(DAMcursor& c, const DAMlogonRecord* r)
{
    DAMlogoff(c);
    if (!r)
        return statusFailed;
    if (callLogon(c, r->host ? r->host : "", r->user ? r->user : "", r->password ? r->password : "") != statusOk)
        return statusFailed;
    // Must be set before readUserName, because reopenCursor refuses a connection that is not
    // logged on. A failed name read does not fail the logon.
    c.connection->loggedOn = 1;
    readUserName(c);
    return statusOk;
}

int32_t DAMlogoff(DAMcursor& c)
{
    DAMconnection& conn = *c.connection;
    // Several cursors may share the connection, so every statement on the list is closed before
    // the session ends. The cursors themselves stay linked.
    for (DAMcursor* k = conn.firstCursor; k; k = k->next) {
        closeStatement(*k);
        k->rowCount = 0;
    }
    if (conn.loggedOn)
        callLogoff(conn);
    conn.loggedOn = 0;
    return statusOk;
}

int32_t DAMcommit(DAMcursor& c)
{
    DAMconnection& conn = *c.connection;
    if (!conn.loggedOn)
        return statusFailed;
    if (conn.transactionMode == modeServer)
        return statusOk;
    return callCommit(c) ? statusOk : statusFailed;
}

int32_t DAMrollback(DAMcursor& c)
{
    DAMconnection& conn = *c.connection;
    if (!conn.loggedOn)
        return statusFailed;
    if (conn.transactionMode == modeServer)
        return statusOk;
    return callRollback(c) ? statusOk : statusFailed;
}

int32_t DAMsetTransactionMode(DAMcursor& c, int16_t mode)
{
    DAMconnection& conn = *c.connection;
    callTransactionMode(c, mode);
    if (mode == modeAutomatic) {
        conn.transactionMode = modeAutomatic;
        conn.commitOnSuccess = 0;
        // Entering automatic mode commits whatever work the session still has open.
        if (conn.loggedOn)
            callCommit(c);
    } else if (mode == modeGeneric) {
        conn.transactionMode = modeGeneric;
        conn.commitOnSuccess = 0;
    } else {
        conn.transactionMode = modeServer;
#ifndef OCIDAM7
        if (mode == modeServer)
            conn.commitOnSuccess = 1;
#endif
    }
    return c.errorCode ? statusFailed : statusOk;
}

int32_t DAMgetError(DAMcursor& c, DAMstatusRecord* r)
{
    if (!r)
        return statusOk;
    copyInto(r->moduleText, sizeof r->moduleText, versionText);
    if (c.statementKind == kindColumnList)
        r->state = 7;
    else if (c.statementKind == kindIndexList)
        r->state = 3;
    else
        r->state = int16_t(c.rowidAppended ? c.columnCount - c.hiddenColumns : c.columnCount);
    r->secondCount = int32_t(c.rowCount);
    // The host gets the error number as zero or negative, whichever sign it was stored with: 942
    // and -942 both become -942.
    r->nativeError = c.errorCode == 0 ? 0 : c.errorCode < 0 ? c.errorCode : -c.errorCode;
    copyInto(r->errorText, sizeof r->errorText, c.errorCode ? c.errorText : std::string(okText));
    r->moduleFlag = uint8_t(c.selectPending & 0xFF);
    return statusOk;
}

}  // namespace oci
