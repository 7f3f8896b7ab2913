// The calls of the OCI modules into their call interface: the newer interface's handles for
// ocidam, the older interface's logon and cursor areas for ocidam7 (OCIDAM7). Every other file of
// the module is the same for both.
#include <cstring>

#include "dams/oracle/ocidam.h"

namespace oci {

namespace {

// Newlines in a client text become spaces.
std::string oneLine(std::string s)
{
    // Each carriage return or newline is replaced one for one, so the length stays the same:
    // "a\r\nb" becomes a, two spaces and b, and a newline at the end of a message stays as a
    // trailing space.
    for (char& ch : s)
        if (ch == '\n' || ch == '\r')
            ch = ' ';
    return s;
}

#ifdef OCIDAM7
// After a call of the older interface: a non-zero return code is the error, with its text.
bool recorded(DAMcursor& c, int16_t code)
{
    // A zero code returns before the cursor is touched, so an error recorded earlier stays on it
    // until clearError runs.
    if (code == 0)
        return true;
    c.errorCode = code;
    // The buffer is one byte longer than the size given to oerhms and starts zeroed, so the text
    // is terminated even when the message fills all of errorTextSize.
    char text[errorTextSize + 1] = {};
    oerhms(&c.connection->v7LogonArea, code, text, errorTextSize);
    c.errorText = oneLine(text);
    return false;
}
#endif

}  // namespace

// Resets the error pair alone. A warning recorded by recordResult and the needData mark stay on
// the cursor.
void clearError(DAMcursor& c)
{
    c.errorCode = 0;
    c.errorText.clear();
}

// Records an error known only by its number, with no failed result for recordResult to read. The
// text is looked up through the logon area, and the number is stored as given even when no text
// comes back.
void setOwnError(DAMcursor& c, int32_t number)
{
    char text[errorTextSize + 1] = {};
    oerhms(&c.connection->v7LogonArea, number, text, errorTextSize);
    c.errorCode = number;
    c.errorText = oneLine(text);
}

// Tells whether a code may pass without being treated as a failure. Three codes are quiet in both
// builds, 24334 only with the newer interface and 1007 only with the older one; 1002 is quiet
// unless a rowid was appended, so isQuietError(1002, true, v7) is false whatever v7 is.
bool isQuietError(int32_t code, bool rowidAppended, bool v7)
{
    switch (code) {
    case 1405:
    case 1406:
    case 1403: return true;
    case 24334: return !v7;
    case 1007: return v7;
    case 1002: return !rowidAppended;
    default: return false;
    }
}

// Turns the result of a call into cursor state. The older build ignores the argument and reads the
// return code from the cursor's own area. The newer build reads the connection's shared error
// handle, so this has to run before another call reuses that handle. Plain success and end of data
// record nothing, and callFetch stores its own code for the latter.
void recordResult(DAMcursor& c, int32_t result)
{
#ifdef OCIDAM7
    (void)result;
    recorded(c, c.v7CursorArea.v7ReturnCode);
#else
    ociErr* err = c.connection->errorHandle;
    int32_t code = 0;
    char text[errorTextSize + 1] = {};
    switch (result) {
    case ociError:
    case ociInvalidHandle:
        // Record 1 is the first diagnostic on the handle. If it cannot be read, for instance
        // because the handle itself is invalid, a fixed code and text are stored so that the
        // failure still shows on the cursor.
        if (OCIErrorGet(err, 1, nullptr, &code, text, errorTextSize, ociHandleError) == ociSuccess) {
            c.errorCode = code;
            c.errorText = oneLine(text);
        } else {
            c.errorCode = ociErrOther;
            c.errorText = "unknown error";
        }
        break;
    // The message goes to the warning fields and errorCode is left alone, so callers that look at
    // errorCode do not take a warning for a failure.
    case ociSuccessWithInfo:
        if (OCIErrorGet(err, 1, nullptr, &code, text, errorTextSize, ociHandleError) == ociSuccess) {
            c.warningCode = code;
            c.warningText = oneLine(text);
        }
        break;
    case ociNeedData: c.needData = 1; break;
    default: break;
    }
#endif
}

// The environment comes first because the error handle is allocated from it. If the second step
// fails, the environment is freed and its pointer nulled, so a later freeConnection finds nothing
// left to free.
bool newConnection(DAMconnection& conn)
{
#ifdef OCIDAM7
    (void)conn;
    return true;
#else
    if (OCIEnvCreate(&conn.envHandle, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr) != ociSuccess)
        return false;
    void* err = nullptr;
    if (OCIHandleAlloc(conn.envHandle, &err, ociHandleError, 0, nullptr) != ociSuccess) {
        OCIHandleFree(conn.envHandle, ociHandleEnvironment);
        conn.envHandle = nullptr;
        return false;
    }
    conn.errorHandle = static_cast<ociErr*>(err);
    return true;
#endif
}

// The error handle is freed before the environment it was allocated from. The null tests let this
// run on a connection that was only partly built, and the nulled pointers make a second run do
// nothing in the newer build. callLogoff has to come first there, since it still needs the error
// handle.
void freeConnection(DAMconnection& conn)
{
#ifndef OCIDAM7
    if (conn.errorHandle)
        OCIHandleFree(conn.errorHandle, ociHandleError);
    if (conn.envHandle)
        OCIHandleFree(conn.envHandle, ociHandleEnvironment);
    conn.errorHandle = nullptr;
    conn.envHandle = nullptr;
#else
    // The older interface's connection lives in the logon area until it is logged off.
    ologof(&conn.v7LogonArea);
#endif
}

// Logs on with the connection's handles or logon area and answers with a status, leaving the
// reason for a failure on the cursor.
int32_t callLogon(DAMcursor& c, const char* connect, const char* user, const char* password)
{
    DAMconnection& conn = *c.connection;
#ifdef OCIDAM7
    (void)connect;
    int32_t r = orlon(&conn.v7LogonArea, conn.v7HostArea, user, -1, password, -1, 0);
    if (r != 0) {
        // No cursor area has been opened at this point, so the code is taken from the logon area.
        recorded(c, conn.v7LogonArea.returnCode);
        return statusFailed;
    }
    return statusOk;
#else
    // The lengths come from strlen, so all three texts must be non-null and terminated. A logon
    // that succeeds with information counts as a logon, and its message is kept as the cursor's
    // warning.
    int32_t r = OCILogon(conn.envHandle, conn.errorHandle, &conn.serviceContext, user, uint32_t(std::strlen(user)),
                         password, uint32_t(std::strlen(password)), connect, uint32_t(std::strlen(connect)));
    recordResult(c, r);
    return r == ociSuccess || r == ociSuccessWithInfo ? statusOk : statusFailed;
#endif
}

void callLogoff(DAMconnection& conn)
{
#ifdef OCIDAM7
    ologof(&conn.v7LogonArea);
#else
    // The test and the reset below make a second logoff do nothing.
    if (conn.serviceContext)
        OCILogoff(conn.serviceContext, conn.errorHandle);
    conn.serviceContext = nullptr;
#endif
}

bool callCommit(DAMcursor& c)
{
#ifdef OCIDAM7
    ocom(&c.connection->v7LogonArea);
    // The older interface reports a commit in the logon area. The code is copied to the cursor
    // area because recordResult and the statement calls look for it there.
    c.v7CursorArea.v7ReturnCode = c.connection->v7LogonArea.returnCode;
    return recorded(c, c.v7CursorArea.v7ReturnCode);
#else
    int32_t r = OCITransCommit(c.connection->serviceContext, c.connection->errorHandle, 0);
    recordResult(c, r);
    return r == ociSuccess || r == ociSuccessWithInfo;
#endif
}

bool callRollback(DAMcursor& c)
{
#ifdef OCIDAM7
    return orol(&c.connection->v7LogonArea) == 0 && c.connection->v7LogonArea.returnCode == 0;
#else
    // Nothing is recorded on the cursor, so an error already stored there keeps its code and text
    // through the rollback.
    return OCITransRollback(c.connection->serviceContext, c.connection->errorHandle, 0) == ociSuccess;
#endif
}

// Only the older interface has a connection-wide switch to set here. In the newer build committing
// is decided for each execution, from commitOnSuccess in callExecute.
void callTransactionMode(DAMcursor& c, int16_t mode)
{
#ifdef OCIDAM7
    // Modes 0 and 1 switch autocommit off, mode 2 on; the result is not examined.
    if (mode == modeGeneric || mode == modeAutomatic)
        oautocommit(&c.connection->v7LogonArea, 0);
    else if (mode == modeServer)
        oautocommit(&c.connection->v7LogonArea, 1);
#else
    (void)c;
    (void)mode;
#endif
}

// statementOpen is set only after the handle or cursor area has really been opened, because
// freeStatementHandle relies on that mark to know whether there is something to release.
bool openStatementHandle(DAMcursor& c)
{
#ifdef OCIDAM7
    if (oopen(&c.v7CursorArea, &c.connection->v7LogonArea, nullptr, -1, -1, nullptr, -1) != 0)
        return recorded(c, c.v7CursorArea.v7ReturnCode);
    c.statementOpen = 1;
    return true;
#else
    void* h = nullptr;
    int32_t r = OCIHandleAlloc(c.connection->envHandle, &h, ociHandleStatement, 0, nullptr);
    if (r != ociSuccess) {
        recordResult(c, r);
        return false;
    }
    c.statementHandle = static_cast<ociStmt*>(h);
    c.statementOpen = 1;
    return true;
#endif
}

// The mark is cleared at the end, so calling this again, or on a cursor whose statement never
// opened, does nothing.
void freeStatementHandle(DAMcursor& c)
{
    if (!c.statementOpen)
        return;
#ifdef OCIDAM7
    oclose(&c.v7CursorArea);
#else
    OCIHandleFree(c.statementHandle, ociHandleStatement);
    c.statementHandle = nullptr;
#endif
    c.statementOpen = 0;
}

// Parses the text on the open statement. For dialectOracle6 the text goes through a second parse
// after the first has succeeded.
bool callPrepare(DAMcursor& c, const std::string& text)
{
#ifdef OCIDAM7
    if (oparse(&c.v7CursorArea, text.c_str(), -1, -1, 1) != 0)
        return recorded(c, c.v7CursorArea.v7ReturnCode);
    if (c.connection->dbVersion == dialectOracle6 &&
        oparse(&c.v7CursorArea, text.c_str(), int32_t(text.size()), -1, 1) != 0)
        return recorded(c, c.v7CursorArea.v7ReturnCode);
    return true;
#else
    // The length handed over counts the terminating null, so a text of 6 characters is passed as
    // 7.
    int32_t r = OCIStmtPrepare(c.statementHandle, c.connection->errorHandle, text.c_str(),
                               uint32_t(text.size() + 1), ociSyntaxNative, ociDefault);
    recordResult(c, r);
    if (r != ociSuccess && r != ociSuccessWithInfo)
        return false;
    if (c.connection->dbVersion == dialectOracle6) {
        ociCursorArea& cda = c.v7CursorArea;
        // The second parse of dialect 2 goes through the older interface's cursor area, which
        // this module never opens: its return code stays that of the area.
        if (cda.statement && oparse(&cda, text.c_str(), int32_t(text.size()), -1, 1) != 0 && cda.v7ReturnCode) {
            setOwnError(c, cda.v7ReturnCode);
            return false;
        }
    }
    return true;
#endif
}

// The client library keeps the addresses given here and reads them at execution, so the value,
// indicator and length memory must stay valid and in place until then. A maxElements of 0 means a
// single value. In the older build it also selects the call, and the single-value form is given
// neither lengths nor returnCodes.
bool callBind(DAMcursor& c, const char* placeholder, void* value, int32_t size, uint16_t type, int16_t* indicator,
              uint16_t* lengths, uint16_t* returnCodes, uint32_t maxElements, uint32_t* currentElements,
              ociBind** handle)
{
#ifdef OCIDAM7
    (void)handle;
    int32_t r = maxElements > 0 ? obndra(&c.v7CursorArea, placeholder, -1, value, size, type, -1, indicator, lengths,
                                         returnCodes, maxElements, currentElements, nullptr, -1, -1)
                                : obndrv(&c.v7CursorArea, placeholder, -1, value, size, type, -1, indicator, nullptr,
                                         -1, -1);
    return r == 0 || recorded(c, c.v7CursorArea.v7ReturnCode);
#else
    ociBind* b = nullptr;
    int32_t r = OCIBindByName(c.statementHandle, &b, c.connection->errorHandle, placeholder, -1, value, size, type,
                              indicator, lengths, returnCodes, maxElements, currentElements, ociDefault);
    recordResult(c, r);
    // The handle is passed back even when the bind failed, so the caller must look at the result
    // before using it.
    if (handle)
        *handle = b;
    return r == ociSuccess || r == ociSuccessWithInfo;
#endif
}

bool callExecute(DAMcursor& c, uint32_t iterations, bool describeOnly)
{
#ifdef OCIDAM7
    (void)iterations;
    // There is nothing to run for a description here, because describeColumn asks the parsed
    // cursor area directly.
    if (describeOnly)
        return true;
    if (oexec(&c.v7CursorArea) != 0)
        return recorded(c, c.v7CursorArea.v7ReturnCode);
    return true;
#else
    // Describing takes precedence over committing, so a description never carries the commit mode.
    uint32_t mode = describeOnly ? ociDescribeOnly : c.connection->commitOnSuccess ? ociCommitOnSuccess : ociDefault;
    int32_t r = OCIStmtExecute(c.connection->serviceContext, c.statementHandle, c.connection->errorHandle, iterations,
                               0, nullptr, nullptr, mode);
    recordResult(c, r);
    // End of data counts as success: a statement that ran and found no rows has not failed.
    return r == ociSuccess || r == ociSuccessWithInfo || r == ociNoData;
#endif
}

// Describes one column, counted from 1. Callers step the position upward until this returns false,
// then look at ended: true means the position lies past the last column, false means a real error
// that is recorded on the cursor.
bool describeColumn(DAMcursor& c, uint32_t position, uint16_t& type, int32_t& size, std::string& name,
                        int16_t& precision, int16_t& scale, bool& ended)
{
    ended = false;
#ifdef OCIDAM7
    // nameLength goes in as the room available and comes back as the length of the name, so a
    // column called REGION turns 63 into 6. The buffer's 64th byte stays zero.
    int32_t dbsize = 0, nameLength = 63, display = 0;
    int16_t dbtype = 0, nullOk = 0;
    char buffer[64] = {};
    if (odescr(&c.v7CursorArea, int32_t(position), &dbsize, &dbtype, buffer, &nameLength, &display, &precision, &scale,
               &nullOk) != 0) {
        if (c.v7CursorArea.v7ReturnCode == ociErrNoColumn7) {
            ended = true;
            return false;
        }
        return recorded(c, c.v7CursorArea.v7ReturnCode);
    }
    type = uint16_t(dbtype);
    size = dbsize;
    name.assign(buffer, size_t(nameLength));
    return true;
#else
    ociErr* err = c.connection->errorHandle;
    // The newer interface knows the columns only after an execution. Position 1 therefore triggers
    // a describe-only one when the statement has not run yet, and later positions depend on it, so
    // a description has to begin at 1.
    if (position == 1 && !c.executed) {
        int32_t r = OCIStmtExecute(c.connection->serviceContext, c.statementHandle, err, 0, 0, nullptr, nullptr,
                                   ociDescribeOnly);
        if (r != ociSuccess) {
            recordResult(c, r);
            return false;
        }
    }
    void* param = nullptr;
    int32_t r = OCIParamGet(c.statementHandle, ociHandleStatement, err, &param, position);
    if (r != ociSuccess) {
        int32_t code = 0;
        // The code is read directly instead of through recordResult, because stepping past the
        // last column is the normal end and must not leave an error on the cursor.
        OCIErrorGet(err, 1, nullptr, &code, nullptr, 0, ociHandleError);
        if (code == ociErrNoParameter) {
            ended = true;
            return false;
        }
        recordResult(c, r);
        return false;
    }
    // The interface delivers this size as 16 bits. It is read into a variable of that width and
    // widened afterwards, since reading it straight into the 32-bit size would fill only half of
    // it.
    uint16_t dataSize = 0;
    const char* text = nullptr;
    uint32_t textLength = 0;
    OCIAttrGet(param, ociDescriptorParam, &dataSize, nullptr, ociAttrDataSize, err);
    OCIAttrGet(param, ociDescriptorParam, &type, nullptr, ociAttrDataType, err);
    OCIAttrGet(param, ociDescriptorParam, &text, &textLength, ociAttrName, err);
    OCIAttrGet(param, ociDescriptorParam, &precision, nullptr, ociAttrPrecision, err);
    OCIAttrGet(param, ociDescriptorParam, &scale, nullptr, ociAttrScale, err);
    size = dataSize;
    // The name belongs to the library and is not terminated, so it is copied by its length.
    name.assign(text ? text : "", textLength);
    c.nameOwned = 1;
    return true;
#endif
}

// Ties a result column, counted from 1, to the arrays that fetches fill. The arrays must stay in
// place for as long as rows are fetched.
bool callDefine(DAMcursor& c, uint32_t position, void* buffer, int32_t size, uint16_t type, int16_t* indicators,
                uint16_t* lengths, uint16_t* codes, bool dynamic)
{
#ifdef OCIDAM7
    (void)dynamic;
    if (odefin(&c.v7CursorArea, int32_t(position), buffer, size, type, 0, indicators, nullptr, 0, 0, lengths, codes) != 0)
        return recorded(c, c.v7CursorArea.v7ReturnCode);
    return true;
#else
    ociDefine* d = nullptr;
    int32_t r = OCIDefineByPos(c.statementHandle, &d, c.connection->errorHandle, position, buffer, size, type,
                               indicators, lengths, codes, dynamic ? ociDefineDynamic : ociDefault);
    // Only a dynamic define keeps its handle, so an ordinary column does not displace the one
    // stored on the cursor.
    if (dynamic)
        c.defineHandle = d;
    recordResult(c, r);
    return r == ociSuccess;
#endif
}

int32_t callFetch(DAMcursor& c, uint32_t rows)
{
#ifdef OCIDAM7
    // Any non-zero answer, the end of the data included, comes back as ociError. The caller tells
    // the two apart by the cursor's errorCode.
    if (ofen(&c.v7CursorArea, int32_t(rows)) != 0) {
        recorded(c, c.v7CursorArea.v7ReturnCode);
        return ociError;
    }
    return ociSuccess;
#else
    int32_t r = OCIStmtFetch(c.statementHandle, c.connection->errorHandle, rows, ociFetchNext, ociDefault);
    // recordResult stores nothing for this result, so the code is set here. The last batch may
    // still have delivered rows, which is why callRowCount has to be consulted even after end of
    // data.
    if (r == ociNoData) {
        c.errorCode = ociErrNoData;
        return r;
    }
    recordResult(c, r);
    return r;
#endif
}

// The count runs on from the execution and is not the size of the last batch. Callers get the
// batch by subtracting the previous count.
uint32_t callRowCount(DAMcursor& c)
{
#ifdef OCIDAM7
    return c.v7CursorArea.rowsProcessed;
#else
    uint32_t n = 0;
    OCIAttrGet(c.statementHandle, ociHandleStatement, &n, nullptr, ociAttrRowCount, c.connection->errorHandle);
    // A row that is still being delivered in pieces is not in the library's count yet: with 3
    // complete rows and needData set, the answer is 4.
    return n + (c.needData ? 1 : 0);
#endif
}

}  // namespace oci

namespace oci {

// Collects the first column of a query as texts, on a statement of its own so that the cursor's
// statement is not disturbed. Null values are left out, so the list can be shorter than the
// result. After a failure it may still hold the rows read before it.
bool callQueryTexts(DAMcursor& c, const std::string& sql, std::vector<std::string>& out, int32_t width)
{
    out.clear();
    constexpr uint32_t rowsAtOnce = 40;
    // One block holds a whole batch, with row i starting at i * width. For a width of 1000 that
    // makes 40000 bytes, and row 3 starts at 3000.
    std::vector<char> buffer(size_t(width) * rowsAtOnce);
    std::vector<int16_t> indicators(rowsAtOnce);
    std::vector<uint16_t> lengths(rowsAtOnce), codes(rowsAtOnce);
#ifdef OCIDAM7
    ociCursorArea cda{};
    ociLogonArea& lda = c.connection->v7LogonArea;
    bool ok = oopen(&cda, &lda, nullptr, -1, -1, nullptr, -1) == 0 && oparse(&cda, sql.c_str(), -1, -1, 1) == 0 &&
              odefin(&cda, 1, buffer.data(), width, ociTypeVarchar2, 0, indicators.data(), nullptr, 0, 0,
                     lengths.data(), codes.data()) == 0 &&
              oexec(&cda) == 0;
    uint32_t seen = 0;
    while (ok) {
        int32_t r = ofen(&cda, int32_t(rowsAtOnce));
        // rowsProcessed is a running total. For 100 rows it reads 40, 80 and 100, so the batches
        // are 40, 40 and 20. The last 20 arrive together with the end-of-data code, so the rows
        // are copied before that code is looked at.
        uint32_t now = cda.rowsProcessed - seen;
        for (uint32_t i = 0; i < now; ++i)
            if (indicators[i] != -1)
                out.emplace_back(buffer.data() + size_t(i) * size_t(width), lengths[i]);
        seen = cda.rowsProcessed;
        if (r != 0) {
            ok = cda.v7ReturnCode == ociErrNoData;
            break;
        }
    }
    if (!ok)
        recorded(c, cda.v7ReturnCode ? cda.v7ReturnCode : int16_t(ociErrOther));
    oclose(&cda);
    return ok;
#else
    void* h = nullptr;
    ociErr* err = c.connection->errorHandle;
    if (OCIHandleAlloc(c.connection->envHandle, &h, ociHandleStatement, 0, nullptr) != ociSuccess)
        return false;
    auto* stmt = static_cast<ociStmt*>(h);
    ociDefine* d = nullptr;
    int32_t r = OCIStmtPrepare(stmt, err, sql.c_str(), uint32_t(sql.size()), ociSyntaxNative, ociDefault);
    if (r == ociSuccess)
        r = OCIDefineByPos(stmt, &d, err, 1, buffer.data(), width, ociTypeVarchar2, indicators.data(), lengths.data(),
                           codes.data(), ociDefault);
    // Zero iterations run the query without fetching, and the loop below brings in every row.
    if (r == ociSuccess)
        r = OCIStmtExecute(c.connection->serviceContext, stmt, err, 0, 0, nullptr, nullptr, ociDefault);
    uint32_t seen = 0;
    while (r == ociSuccess) {
        r = OCIStmtFetch(stmt, err, rowsAtOnce, ociFetchNext, ociDefault);
        uint32_t total = 0;
        // The total is read after each fetch, including the one that reports the end, because that
        // fetch can deliver a last, shorter batch.
        OCIAttrGet(stmt, ociHandleStatement, &total, nullptr, ociAttrRowCount, err);
        for (uint32_t i = 0; i < total - seen; ++i)
            if (indicators[i] != -1)
                out.emplace_back(buffer.data() + size_t(i) * size_t(width), lengths[i]);
        seen = total;
    }
    // Reading to the end is the only good way out of the loop; an error in an earlier step also
    // skips the loop and ends up here.
    bool ok = r == ociNoData;
    if (!ok)
        recordResult(c, r);
    OCIHandleFree(stmt, ociHandleStatement);
    return ok;
#endif
}

// Lists the names and types of a query's columns without reading a row, again on a separate
// statement. For a query with two columns, positions 1 and 2 are added and position 3 ends the
// loop.
bool callDescribeQuery(DAMcursor& c, const std::string& sql, std::vector<describedColumn>& out)
{
    out.clear();
#ifdef OCIDAM7
    ociCursorArea cda{};
    bool ok = oopen(&cda, &c.connection->v7LogonArea, nullptr, -1, -1, nullptr, -1) == 0 &&
              oparse(&cda, sql.c_str(), -1, -1, 1) == 0;
    for (int32_t p = 1; ok; ++p) {
        int32_t size = 0, nameLength = 63, display = 0;
        int16_t type = 0, precision = 0, scale = 0, nullOk = 0;
        char name[64] = {};
        if (odescr(&cda, p, &size, &type, name, &nameLength, &display, &precision, &scale, &nullOk) != 0)
            break;
        out.push_back({std::string(name, size_t(nameLength)), uint16_t(type)});
    }
    if (!ok)
        recorded(c, cda.v7ReturnCode);
    oclose(&cda);
    return ok;
#else
    void* h = nullptr;
    ociErr* err = c.connection->errorHandle;
    if (OCIHandleAlloc(c.connection->envHandle, &h, ociHandleStatement, 0, nullptr) != ociSuccess)
        return false;
    auto* stmt = static_cast<ociStmt*>(h);
    int32_t r = OCIStmtPrepare(stmt, err, sql.c_str(), uint32_t(sql.size()), ociSyntaxNative, ociDefault);
    if (r == ociSuccess)
        r = OCIStmtExecute(c.connection->serviceContext, stmt, err, 0, 0, nullptr, nullptr, ociDescribeOnly);
    // The result of OCIParamGet is kept out of r, so running past the last column leaves r at
    // success and the list counts as complete.
    for (uint32_t p = 1; r == ociSuccess; ++p) {
        void* param = nullptr;
        if (OCIParamGet(stmt, ociHandleStatement, err, &param, p) != ociSuccess)
            break;
        uint16_t type = 0;
        const char* name = nullptr;
        uint32_t nameLength = 0;
        OCIAttrGet(param, ociDescriptorParam, &type, nullptr, ociAttrDataType, err);
        OCIAttrGet(param, ociDescriptorParam, &name, &nameLength, ociAttrName, err);
        out.push_back({std::string(name ? name : "", nameLength), type});
    }
    bool ok = r == ociSuccess;
    if (!ok)
        recordResult(c, r);
    OCIHandleFree(stmt, ociHandleStatement);
    return ok;
#endif
}

}  // namespace oci
