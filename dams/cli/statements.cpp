// The CLI module's statements: prepare, parameters and execute, the result description, fetch.
//
// Parameters are always bound (never written into the text). Each host value is passed in the
// driver's form: characters as they are, dates and times as the driver's structures, numbers as
// doubles, integers as 32-bit integers, booleans as "1" or "0", anything else as binary. A long
// value (the host gives it a long-data length) is sent at execution, piece by piece as the
// host's procedure delivers it.
//
// Result columns are bound once per statement, to the buffers the host allocates after message
// 27, and filled by the driver a block at a time; the driver's lengths and date structures are
// rewritten into the host's forms after each fetch. A statement with a long column (a long
// character or binary type, or one longer than the host's buffers take) is read row by row with
// SQLGetData, its long values through one piece buffer; they go to the host's column procedure
// when the fetch names one, else they are kept and handed over with message 29.
//
// Every message 27 hands the host the description anew, so the columns are bound again at the
// next fetch: the driver never writes into buffers the host has let go.
#include <algorithm>
#include <cstring>

#include "dams/cli/clidam.h"

namespace cli {

namespace {

// ---- the host's date stamp and the driver's structures

// Rewrites the driver's structure at p (of the column's C type) as the host's stamp: a date has
// its date flag, a time its time and seconds flags, a timestamp all three; the fraction of a
// timestamp is dropped (hundredths 0).
void rewriteStamp(SQLSMALLINT cType, void* p)
{
    SQL_TIMESTAMP_STRUCT t{};
    bool hasDate = true, hasTime = true;
    if (cType == SQL_C_TYPE_DATE || cType == SQL_C_DATE) {
        SQL_DATE_STRUCT d;
        std::memcpy(&d, p, sizeof d);
        t.year = d.year, t.month = d.month, t.day = d.day;
        hasTime = false;
    } else if (cType == SQL_C_TYPE_TIME || cType == SQL_C_TIME) {
        SQL_TIME_STRUCT d;
        std::memcpy(&d, p, sizeof d);
        t.hour = d.hour, t.minute = d.minute, t.second = d.second;
        hasDate = false;
    } else {
        std::memcpy(&t, p, sizeof t);
    }
    DAMdateStamp s{int16_t(t.year), uint8_t(t.month), uint8_t(t.day), uint8_t(t.hour), uint8_t(t.minute),
                   uint8_t(t.second), 0, uint8_t(hasDate), uint8_t(hasTime), uint8_t(hasTime), 0};
    std::memcpy(p, &s, sizeof s);
}

// ---- statement handles

void applyCursorType(cursor& c)
{
    if (c.scrollable)
        SQLSetStmtAttr(c.statement, SQL_ATTR_CURSOR_TYPE, SQLPOINTER(SQL_CURSOR_STATIC), 0);
}

int32_t prepareText(cursor& c)
{
    if (!c.text)
        return DAMstatusRefused;
    if (!succeeded(SQLPrepare(c.statement, (SQLCHAR*)c.text->c_str(), SQL_NTS)))
        return DAMstatusRefused;
    c.state = statePrepared;
    c.bindMode = bindNone;
    return 0;
}

// ---- parameters

template <typename T>
T readAt(const void* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The host value in the driver's form: which C and SQL types, where its bytes are.
struct boundValue {
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLPOINTER data = nullptr;
    SQLLEN bufferLength = 0;
};

SQLSMALLINT characterType(const connection& k, SQLULEN size)
{
    return size < SQLULEN(varcharLimit) ? SQL_VARCHAR
           : size < SQLULEN(pieceSize)  ? SQL_LONGVARCHAR
           : k.serverClob               ? sqlClob
                                        : SQL_LONGVARCHAR;
}

// The scalar at p of a transfer type as a double; false for a type that holds none.
bool scalarOf(int16_t transfer, const void* p, int32_t element, double& out)
{
    switch (transfer) {
    case DAMxferInt16: if (element < 2) return false; out = readAt<int16_t>(p); return true;
    case DAMxferInt32: if (element < 4) return false; out = readAt<int32_t>(p); return true;
    case DAMxferFloat: if (element < 4) return false; out = readAt<float>(p); return true;
    case DAMxferDouble:
    case DAMxferNumber: if (element < 8) return false; out = readAt<double>(p); return true;
    case DAMxferUInt8: if (element < 1) return false; out = readAt<uint8_t>(p); return true;
    case DAMxferInt8: if (element < 1) return false; out = readAt<int8_t>(p); return true;
    default: return false;
    }
}

int32_t bindOne(cursor& c, int i, const DAMcolumn& p)
{
    parameter& slot = c.parameters[size_t(i)];
    int32_t length = p.lengths ? *p.lengths : 0;
    bool isNull = p.indicators && *p.indicators == DAMindicatorNull;
    int32_t longLength = p.longLengths ? *p.longLengths : 0;
    bool atExecution = !isNull && longLength > 0;
    if (!isNull && !atExecution && (length < 0 || length > p.elementSize || (length > 0 && !p.data)))
        return failWith(c, "A parameter's length passes its buffer.");
    boundValue v;
    v.data = p.data;
    v.bufferLength = length;
    slot.length = length;
    auto characters = [&](SQLSMALLINT sqlType) {
        v.cType = SQL_C_CHAR;
        if (p.transferType == DAMxferCounted && !atExecution && !isNull) {
            uint16_t n = length >= 2 ? readAt<uint16_t>(p.data) : 0;
            if (length < 2 || n + 2 > length)
                return false;
            v.data = static_cast<uint8_t*>(p.data) + 2;
            slot.length = v.bufferLength = n;
        }
        SQLULEN size = atExecution ? SQLULEN(length) : SQLULEN(std::max(p.elementSize, int32_t(slot.length)));
        v.size = size;
        v.sqlType = sqlType ? sqlType : characterType(*c.conn, size);
        return true;
    };
    // A value converted into the parameter's own bytes.
    auto own = [&](const void* bytes, size_t n, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN size) {
        std::memcpy(slot.data, bytes, n);
        v.data = slot.data;
        slot.length = v.bufferLength = SQLLEN(n);
        v.cType = cType;
        v.sqlType = sqlType;
        v.size = size;
    };
    bool isText = p.transferType == DAMxferChars || p.transferType == DAMxferCounted;
    bool isStamp = p.transferType == DAMxferDateTime || p.transferType == DAMxferDate || p.transferType == DAMxferTime;
    double scalar = 0;
    bool hasScalar = isNull || scalarOf(p.transferType, p.data, length, scalar);
    switch (p.hostType) {
    case hostChar:
        if (!characters(0))
            return failWith(c, "A counted parameter passes its length.");
        break;
    case hostDate:
        if (isNull) {
            own("", 0, SQL_C_CHAR, SQL_TYPE_TIMESTAMP, 26);
        } else if (isStamp) {
            if (length < int32_t(sizeof(DAMdateStamp)) || !p.data)
                return failWith(c, "A date parameter is too short.");
            DAMdateStamp s = readAt<DAMdateStamp>(p.data);
            if (p.transferType == DAMxferDate) {
                SQL_DATE_STRUCT d{s.year, s.month, s.day};
                own(&d, sizeof d, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10);
            } else if (p.transferType == DAMxferTime) {
                SQL_TIME_STRUCT t{s.hour, s.minute, s.second};
                own(&t, sizeof t, SQL_C_TYPE_TIME, SQL_TYPE_TIME, 8);
            } else {
                SQL_TIMESTAMP_STRUCT t{s.year,   s.month,  s.day, s.hour, s.minute,
                                       s.second, SQLUINTEGER(s.hundredths) * 10000000u};
                own(&t, sizeof t, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 22);
                v.digits = 2;
            }
        } else if (!characters(isText ? SQL_TYPE_TIMESTAMP : SQL_VARCHAR)) {
            // Text the host formatted with the connection's date-time format, or anything else.
            return failWith(c, "A counted parameter passes its length.");
        } else if (!isText) {
            v.size = 0;
        }
        break;
    case hostBool:
        if (!isNull && isText) {
            if (!characters(SQL_VARCHAR))
                return failWith(c, "A counted parameter passes its length.");
        } else {
            if (!hasScalar)
                return failWith(c, "A boolean parameter has no value.");
            char text = scalar != 0 ? '1' : '0';
            own(&text, 1, SQL_C_CHAR, SQL_VARCHAR, 0);
        }
        v.size = 0;
        break;
    case hostNumber:
        if (!hasScalar)
            return failWith(c, "A number parameter has no value.");
        // A double holds 15 digits: more than DECIMAL takes here.
        own(&scalar, sizeof scalar, SQL_C_DOUBLE, SQL_DOUBLE, 15);
        break;
    case hostSequence:
    case hostInteger: {
        if (!hasScalar)
            return failWith(c, "An integer parameter has no value.");
        int32_t n = scalar >= 2147483647.0 ? INT32_MAX : scalar <= -2147483648.0 ? INT32_MIN : int32_t(scalar);
        own(&n, sizeof n, SQL_C_SLONG, SQL_INTEGER, 0);
        break;
    }
    default:
        v.cType = SQL_C_BINARY;
        v.sqlType = c.conn->serverBlob ? sqlBlob : SQL_LONGVARBINARY;
        v.size = atExecution ? SQLULEN(length) : 0;
        break;
    }
    if (atExecution) {
        slot.length = SQL_DATA_AT_EXEC;
        slot.token = &slot;
        v.data = slot.token;
        v.bufferLength = 0;
    }
    if (isNull)
        slot.length = SQL_NULL_DATA;
    SQLRETURN rc = SQLBindParameter(c.statement, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, v.cType, v.sqlType, v.size,
                                    v.digits, v.data, v.bufferLength, &slot.length);
    return succeeded(rc) ? 0 : DAMstatusRefused;
}

// Sends the long values the driver asks for, piece by piece as the host's procedure hands them.
int32_t sendLongData(cursor& c, const DAMrowSet& set, SQLRETURN& rc)
{
    auto reader = reinterpret_cast<DAMhostBindDataFn>(set.procedure);
    for (;;) {
        SQLPOINTER token = nullptr;
        rc = SQLParamData(c.statement, &token);
        if (rc != SQL_NEED_DATA)
            return 0;
        auto* slot = static_cast<parameter*>(token);
        ptrdiff_t i = slot - c.parameters.data();
        if (!reader || i < 0 || i >= ptrdiff_t(c.parameters.size()) || i >= set.columnCount) {
            SQLCancel(c.statement);
            return failWith(c, "The driver asked for a parameter it was not given.");
        }
        DAMcolumn& p = set.columns[i];
        int32_t room = *p.longLengths;
        std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size_t(room)]);
        if (!buffer) {
            SQLCancel(c.statement);
            return DAMstatusNoMemory;
        }
        bool first = true;
        for (;;) {
            int32_t n = room;
            if (reader(int32_t(i), 0, buffer.get(), &n, &p) != 0 || n < 0 || n > room) {
                SQLCancel(c.statement);
                return failWith(c, "The host did not hand over a long value.");
            }
            // The first piece is sent even when it is empty, so that an empty value is not null.
            if ((n > 0 || first) && !succeeded(SQLPutData(c.statement, buffer.get(), n))) {
                SQLCancel(c.statement);
                return DAMstatusRefused;
            }
            first = false;
            if (n < room)
                break;
        }
    }
}

}  // namespace

// ---- statement handles ----------------------------------------------------------------------------

bool allocateStatement(cursor& c)
{
    if (c.state != stateNone)
        return true;
    if (!c.conn->connected)
        return false;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, c.conn->handle, &c.statement))) {
        c.statement = SQL_NULL_HSTMT;
        return false;
    }
    applyCursorType(c);
    c.state = stateAllocated;
    return true;
}

int32_t closeStatement(cursor& c)
{
    if (c.state < statePrepared)
        return 0;
    int32_t result = 0;
    if (!succeeded(SQLFreeStmt(c.statement, SQL_CLOSE)) || !succeeded(SQLFreeStmt(c.statement, SQL_UNBIND)) ||
        !succeeded(SQLFreeStmt(c.statement, SQL_RESET_PARAMS)))
        result = DAMstatusRefused;
    if (c.bindMode == bindBound) {
        // A new handle, so that the next fetch binds the columns again.
        SQLFreeHandle(SQL_HANDLE_STMT, c.statement);
        c.statement = SQL_NULL_HSTMT;
        c.state = stateNone;
        c.bindMode = bindDescribed;
        if (!allocateStatement(c))
            return DAMstatusRefused;
    }
    c.state = stateAllocated;
    c.scrollRetries = 0;
    return result;
}

int32_t prepare(cursor& c, const DAMprepareRecord* r)
{
    if (!allocateStatement(c))
        return DAMstatusRefused;
    if (!r || !r->text || r->length < 1)
        return 0;
    // Whatever was open goes first: no binding of the old statement outlives it.
    if (closeStatement(c) != 0)
        return DAMstatusRefused;
    size_t n = strnlen(r->text, size_t(r->length));
    try {
        c.text = std::make_unique<std::string>(r->text, n);
    } catch (...) {
        return DAMstatusNoMemory;
    }
    return prepareText(c);
}

int32_t execute(cursor& c, const DAMrowSet* set)
{
    if (c.state < statePrepared)
        return DAMstatusRefused;
    if (c.state >= stateDone && c.state <= stateEnd) {
        // Executed before: its result is closed and its columns unbound, but the statement stays
        // prepared on its handle (no new handle, no second prepare on the server). The columns
        // are bound again, to the host's new buffers, at the next fetch.
        if (!succeeded(SQLFreeStmt(c.statement, SQL_CLOSE)) || !succeeded(SQLFreeStmt(c.statement, SQL_UNBIND)))
            return DAMstatusRefused;
        if (c.bindMode == bindBound)
            c.bindMode = bindDescribed;
        c.scrollRetries = 0;
        c.state = statePrepared;
    }
    int count = set && set->columns ? std::max<int>(set->columnCount, 0) : 0;
    try {
        c.parameters.assign(size_t(count), parameter{});
    } catch (...) {
        return DAMstatusNoMemory;
    }
    SQLFreeStmt(c.statement, SQL_RESET_PARAMS);
    for (int i = 0; i < count; ++i)
        if (int32_t e = bindOne(c, i, set->columns[i]))
            return e;
    SQLRETURN rc = SQLExecute(c.statement);
    if (rc == SQL_NEED_DATA)
        if (int32_t e = sendLongData(c, *set, rc))
            return e;
    if (!succeeded(rc) && rc != SQL_NO_DATA)
        return DAMstatusRefused;
    SQLSMALLINT columns = 0;
    if (!succeeded(SQLNumResultCols(c.statement, &columns)))
        return DAMstatusRefused;
    c.columnCount = columns;
    c.rowCount = 0;
    if (columns > 0) {
        c.state = stateResult;
        return 0;
    }
    c.state = stateDone;
    SQLLEN rows = 0;
    if (!succeeded(SQLRowCount(c.statement, &rows)))
        return DAMstatusRefused;
    c.rowCount = int32_t(rows);
    return 0;
}

// ---- the result description ----------------------------------------------------------------------

bool sizeSelectList(cursor& c, int n)
{
    try {
        c.columns.assign(size_t(n), DAMcolumn{});
        c.described.assign(size_t(n), resultColumn{});
    } catch (...) {
        return false;
    }
    c.selectList = DAMrowSet{};
    c.selectList.columnCount = int16_t(n);
    c.selectList.rowsPerBatch = 1;
    c.selectList.columns = c.columns.data();
    c.columnCount = int16_t(n);
    return true;
}

void setColumn(cursor& c, int i, int16_t hostType, int16_t transfer, int32_t element, SQLSMALLINT cType,
               SQLUSMALLINT source)
{
    DAMcolumn& h = c.columns[size_t(i)];
    h.hostType = hostType;
    h.transferType = transfer;
    h.elementSize = element;
    resultColumn& d = c.described[size_t(i)];
    d.cType = cType;
    d.source = source;
    d.element = element;
}

int32_t describe(cursor& c, DAMhostDescribeRowFn proc)
{
    if (c.statement == SQL_NULL_HSTMT || c.state < statePrepared)
        return DAMstatusRefused;
    SQLSMALLINT n = 0;
    if (!succeeded(SQLNumResultCols(c.statement, &n)))
        return DAMstatusRefused;
    if (!sizeSelectList(c, n))
        return DAMstatusNoMemory;
    bool anyLong = false;
    for (int i = 0; i < n; ++i) {
        SQLCHAR name[64] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (!succeeded(SQLDescribeCol(c.statement, SQLUSMALLINT(i + 1), name, sizeof name, &nameLength, &type, &size,
                                      &digits, &nullable)))
            return DAMstatusRefused;
        resultColumn& d = c.described[size_t(i)];
        DAMcolumn& h = c.columns[size_t(i)];
        d.sqlType = type;
        d.size = size;
        d.digits = digits;
        d.nullable = nullable;
        d.source = SQLUSMALLINT(i + 1);
        int32_t element = size > SQLULEN(pieceSize) ? pieceSize : int32_t(size);
        switch (type) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_WCHAR:  // a Unicode driver's characters, converted to the client's by the driver
        case SQL_WVARCHAR:
            // A value passing the host's character buffers (32767 bytes) is read in pieces.
            setColumn(c, i, hostChar, DAMxferChars, element + 1, SQL_C_CHAR, d.source);
            // A size the driver does not know (0) bounds nothing either.
            d.isLong = size == 0 || size >= SQLULEN(pieceSize);
            break;
        case SQL_LONGVARCHAR:
        case SQL_WLONGVARCHAR:
        case sqlClob:
        case sqlDbClob:
            // The driver's size of a long type is no bound on its values: they come in pieces.
            setColumn(c, i, hostChar, DAMxferChars, element + 1, SQL_C_CHAR, d.source);
            d.isLong = true;
            break;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_BIGINT:  // beyond 32 bits: a number, exact up to 2^53
            setColumn(c, i, hostNumber, DAMxferDouble, 8, SQL_C_DOUBLE, d.source);
            h.scale = type == SQL_NUMERIC || type == SQL_DECIMAL ? digits : type == SQL_BIGINT ? 0 : floatingScale;
            break;
        case SQL_INTEGER: setColumn(c, i, hostInteger, DAMxferInt32, 4, SQL_C_SLONG, d.source); break;
        case SQL_SMALLINT: setColumn(c, i, hostInteger, DAMxferInt16, 2, SQL_C_SSHORT, d.source); break;
        case SQL_REAL:
            setColumn(c, i, hostNumber, DAMxferFloat, 4, SQL_C_FLOAT, d.source);
            h.scale = floatingScale;
            break;
        case SQL_DATE:
        case SQL_TYPE_DATE: setColumn(c, i, hostDate, DAMxferDateTime, 12, SQL_C_TYPE_DATE, d.source); break;
        case SQL_TIME:
        case SQL_TYPE_TIME: setColumn(c, i, hostDate, DAMxferDateTime, 12, SQL_C_TYPE_TIME, d.source); break;
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            setColumn(c, i, hostDate, DAMxferDateTime, 16, SQL_C_TYPE_TIMESTAMP, d.source);
            break;
        default:
            // Binary values: the host takes them only in pieces.
            setColumn(c, i, hostBinary, DAMxferBytes, std::max(element, 1), SQL_C_BINARY, d.source);
            d.isLong = true;
            break;
        }
        anyLong = anyLong || d.isLong;
        if (proc) {
            std::string text(reinterpret_cast<const char*>(name), strnlen(reinterpret_cast<const char*>(name),
                                                                          sizeof name));
            int16_t canBeNull = nullable == SQL_NULLABLE ? 1 : nullable == SQL_NO_NULLS ? 0 : -1;
            DAMdescribeRecord record{text.c_str(), typeTextOf(type), uint32_t(size), digits, canBeNull};
            proc(i + 1, &record);
        }
    }
    c.bindMode = anyLong ? bindLong : bindDescribed;
    return 0;
}

int32_t describeResults(cursor& c, DAMresultsRecord* r)
{
    if (!r)
        return DAMstatusRefused;
    r->rowSet = nullptr;
    if (c.state == stateDone)
        return 0;  // no result set: nothing to describe
    if (c.state == stateResult || c.state == stateEnd) {
        if (c.bindMode == bindNone)
            if (int32_t e = describe(c, nullptr))
                return e;
        int32_t rows = c.rowsPerFetch < 0 ? -c.rowsPerFetch : std::max(c.rowsPerFetch, 1);
        if (c.bindMode == bindLong) {
            if (rows != 1) {
                SQLSetStmtAttr(c.statement, SQL_ATTR_ROW_ARRAY_SIZE, SQLPOINTER(1), 0);
                c.rowsPerFetch = -rows;  // kept pending for a later statement
            }
            rows = 1;
        } else if (c.rowsPerFetch < 0) {
            if (!succeeded(SQLSetStmtAttr(c.statement, SQL_ATTR_ROW_ARRAY_SIZE, SQLPOINTER(intptr_t(rows)), 0))) {
                rows = c.previousRowsPerFetch > 0 ? c.previousRowsPerFetch : 1;
                SQLSetStmtAttr(c.statement, SQL_ATTR_ROW_ARRAY_SIZE, SQLPOINTER(intptr_t(rows)), 0);
            }
            c.rowsPerFetch = rows;
        }
        c.selectList.rowsPerBatch = rows;
    } else if (c.state >= stateTables && c.state <= stateIndexesNonUnique) {
        if (int32_t e = catalogLayout(c))
            return e;
    } else {
        return DAMstatusRefused;
    }
    try {
        for (resultColumn& d : c.described) {
            d.lengths.assign(size_t(c.selectList.rowsPerBatch), 0);
            d.longValue.clear();
            d.handedOver = 0;
        }
        c.rowStatus.assign(size_t(c.selectList.rowsPerBatch), 0);
    } catch (...) {
        return DAMstatusNoMemory;
    }
    // The host gives new buffers for this description: the columns are bound to them afresh.
    if (c.bindMode == bindBound) {
        SQLFreeStmt(c.statement, SQL_UNBIND);
        c.bindMode = bindDescribed;
    }
    c.selectList.rowsHeld = 0;
    c.selectList.nextRow = 0;
    c.rowCount = 0;
    r->rowSet = &c.selectList;
    r->isNew = 1;
    return 0;
}

// ---- fetch ------------------------------------------------------------------------------------------

namespace {

// Whether the host gave every column its buffers, each large enough for a value of a fixed size
// (characters and bytes may be cut to pieces, numbers and dates may not).
bool hostBuffersPresent(const cursor& c)
{
    for (size_t i = 0; i < c.columns.size(); ++i) {
        const DAMcolumn& h = c.columns[i];
        const resultColumn& d = c.described[i];
        if (!h.data || !h.lengths || !h.indicators || !h.longLengths || h.elementSize <= 0)
            return false;
        if (d.cType != SQL_C_CHAR && d.cType != SQL_C_BINARY && h.elementSize < d.element)
            return false;
    }
    return true;
}

int32_t bindColumns(cursor& c)
{
    if (!hostBuffersPresent(c))
        return failWith(c, "The host gave no buffers for the result.");
    for (size_t i = 0; i < c.columns.size(); ++i) {
        resultColumn& d = c.described[i];
        if (d.source == 0)
            continue;
        DAMcolumn& h = c.columns[i];
        if (!succeeded(SQLBindCol(c.statement, d.source, d.cType, h.data, h.elementSize, d.lengths.data())))
            return DAMstatusRefused;
    }
    if (!succeeded(SQLSetStmtAttr(c.statement, SQL_ATTR_ROW_STATUS_PTR, c.rowStatus.data(), 0)) ||
        !succeeded(SQLSetStmtAttr(c.statement, SQL_ATTR_ROWS_FETCHED_PTR, &c.rowsFetched, 0)))
        return DAMstatusRefused;
    c.bindMode = bindBound;
    return 0;
}

SQLSMALLINT orientation(const cursor& c, int16_t direction)
{
    if (c.selectList.rowsPerBatch != 1 || !c.scrollable)
        return SQL_FETCH_NEXT;
    switch (direction) {
    case 2: return SQL_FETCH_LAST;
    case 3: return SQL_FETCH_FIRST;
    case 4: return SQL_FETCH_PRIOR;
    default: return SQL_FETCH_NEXT;
    }
}

// One value the driver put into the host's buffer (row r of column i), in the host's form: the
// indicator, the length, a date structure rewritten as a stamp; false when the value was longer
// than the buffer.
bool deliverValue(cursor& c, size_t i, int32_t r, SQLLEN n, bool rowError)
{
    DAMcolumn& h = c.columns[i];
    const resultColumn& d = c.described[i];
    h.longLengths[r] = 0;
    if (n == SQL_NULL_DATA || rowError) {
        h.indicators[r] = DAMindicatorNull;
        h.lengths[r] = 0;
        return true;
    }
    h.indicators[r] = 0;
    if (h.hostType == hostDate) {
        rewriteStamp(d.cType, static_cast<uint8_t*>(h.data) + int64_t(r) * h.elementSize);
        h.lengths[r] = int32_t(sizeof(DAMdateStamp));
        return true;
    }
    int32_t room = d.cType == SQL_C_CHAR ? h.elementSize - 1 : h.elementSize;
    if (n == SQL_NO_TOTAL)
        n = room;
    if (n > room)
        return false;
    h.lengths[r] = int32_t(n);
    return true;
}

// The rows the driver put into the bound buffers, rewritten into the host's forms.
int32_t deliverBound(cursor& c, int32_t rows)
{
    int32_t delivered = 0;
    for (int32_t r = 0; r < rows; ++r) {
        if (c.rowStatus[size_t(r)] == SQL_ROW_NOROW)
            break;
        bool rowError = c.rowStatus[size_t(r)] == SQL_ROW_ERROR;
        for (size_t i = 0; i < c.columns.size(); ++i) {
            const resultColumn& d = c.described[i];
            if (d.source == 0)
                continue;
            if (!deliverValue(c, i, r, d.lengths[size_t(r)], rowError))
                return failWith(c, "A value is longer than its column's buffer.");
        }
        ++delivered;
    }
    return delivered;
}

// Reads one long value in pieces through one buffer: to the host's procedure when there is one,
// else into the column's keeping for message 29.
int32_t readLong(cursor& c, int i, DAMhostColumnProc writer)
{
    int32_t holder = 0;  // the host's word for this value
    DAMcolumn& h = c.columns[size_t(i)];
    resultColumn& d = c.described[size_t(i)];
    static thread_local uint8_t buffer[pieceSize];
    int32_t room = d.cType == SQL_C_CHAR ? pieceSize - 1 : pieceSize;
    d.longValue.clear();
    d.handedOver = 0;
    h.longLengths[0] = 0;
    h.lengths[0] = 0;
    h.indicators[0] = 0;
    for (bool first = true;; first = false) {
        SQLLEN n = 0;
        SQLRETURN rc = SQLGetData(c.statement, d.source, d.cType, buffer, pieceSize, &n);
        if (rc == SQL_NO_DATA)
            break;
        if (!succeeded(rc)) {
            if (writer)
                writer(i, &c.selectList, buffer, 0, &holder);
            return DAMstatusRefused;
        }
        if (n == SQL_NULL_DATA) {
            h.indicators[0] = DAMindicatorNull;
            return 0;
        }
        int32_t piece = n == SQL_NO_TOTAL || n < 0 || n > room ? room : int32_t(n);
        if (writer) {
            if (piece > 0 && writer(i, &c.selectList, buffer, piece, &holder) != 0)
                return DAMstatusRefused;
        } else {
            try {
                d.longValue.append(reinterpret_cast<const char*>(buffer), size_t(piece));
            } catch (...) {
                return DAMstatusNoMemory;
            }
        }
        (void)first;
        if (rc == SQL_SUCCESS)
            break;
    }
    if (writer) {
        if (writer(i, &c.selectList, buffer, 0, &holder) != 0)
            return DAMstatusRefused;
        h.indicators[0] = DAMindicatorKeep;
        return 0;
    }
    if (d.longValue.size() > size_t(INT32_MAX - 8))
        return DAMstatusNoMemory;
    h.lengths[0] = int32_t(d.longValue.size());
    h.longLengths[0] = int32_t(d.longValue.size());
    return 0;
}

// One row read column by column (a statement with long columns).
int32_t fetchUnbound(cursor& c, const DAMfetchRecord* r)
{
    if (!hostBuffersPresent(c))
        return failWith(c, "The host gave no buffers for the result.");
    SQLRETURN rc = SQLFetch(c.statement);
    if (rc == SQL_NO_DATA) {
        c.state = stateEnd;
        return DAMstatusNoResultSet;
    }
    if (!succeeded(rc))
        return DAMstatusRefused;
    auto writer = r ? reinterpret_cast<DAMhostColumnProc>(r->columnProc) : nullptr;
    for (size_t i = 0; i < c.columns.size(); ++i) {
        DAMcolumn& h = c.columns[i];
        resultColumn& d = c.described[i];
        if (d.isLong) {
            if (int32_t e = readLong(c, int(i), writer))
                return e;
            continue;
        }
        SQLLEN n = 0;
        if (!succeeded(SQLGetData(c.statement, d.source, d.cType, h.data, h.elementSize, &n)))
            return DAMstatusRefused;
        if (!deliverValue(c, i, 0, n, false))
            return failWith(c, "A value is longer than its column's buffer.");
    }
    c.selectList.rowsHeld = 1;
    c.rowCount += 1;
    return 0;
}

int32_t fetchBound(cursor& c, const DAMfetchRecord* r)
{
    SQLRETURN rc = SQLFetchScroll(c.statement, orientation(c, r ? r->mode : 0), 0);
    if (rc == SQL_NO_DATA) {
        if (c.scrollRetries < c.scrollRetryLimit) {
            ++c.scrollRetries;
            return DAMstatusRefused;
        }
        c.state = stateEnd;
        return c.scrollable && c.conn->serverVersion == 8 ? statusScrollEndV8 : DAMstatusNoResultSet;
    }
    if (!succeeded(rc))
        return DAMstatusRefused;
    int32_t rows = int32_t(std::min<SQLULEN>(c.rowsFetched, SQLULEN(c.selectList.rowsPerBatch)));
    int32_t delivered = deliverBound(c, rows);
    if (delivered < 0)
        return delivered;
    c.scrollRetries = 0;
    c.selectList.rowsHeld = delivered;
    c.rowCount += delivered;
    return 0;
}

}  // namespace

int32_t fetch(cursor& c, const DAMfetchRecord* r)
{
    c.selectList.rowsHeld = 0;
    c.selectList.nextRow = 0;
    if (c.state == stateEnd)
        return DAMstatusNoResultSet;
    if (c.bindMode == bindDescribed && c.state == stateResult && hostBuffersPresent(c)) {
        // A character column whose buffer the host made smaller than its values can be (its type
        // map caps them) is read in pieces instead.
        for (size_t i = 0; i < c.columns.size(); ++i)
            if (c.columns[i].hostType == hostChar && c.columns[i].elementSize < c.described[i].element)
                c.described[i].isLong = true, c.bindMode = bindLong;
        if (c.bindMode == bindLong)
            c.selectList.rowsPerBatch = 1;
    }
    if (c.bindMode == bindDescribed && c.state > stateDone)
        if (int32_t e = bindColumns(c))
            return e;
    if (c.state == stateResult) {
        if (c.bindMode == bindLong)
            return fetchUnbound(c, r);
        if (c.bindMode != bindBound)
            return failWith(c, "The result was not described.");
        return fetchBound(c, r);
    }
    if (c.state >= stateTables && c.state <= stateIndexesNonUnique)
        return catalogFetch(c);
    return DAMstatusRefused;
}

int32_t longPiece(cursor& c, DAMlongDataRecord* r)
{
    if (!r || r->column < 0 || size_t(r->column) >= c.described.size() || r->row != 0 || r->length < 0 ||
        (r->length > 0 && !r->buffer))
        return failWith(c, "No long value is at that place.");
    resultColumn& d = c.described[size_t(r->column)];
    int32_t left = int32_t(d.longValue.size()) - d.handedOver;
    int32_t n = std::min(r->length, std::max(left, 0));
    if (n > 0)
        std::memcpy(r->buffer, d.longValue.data() + d.handedOver, size_t(n));
    // A piece shorter than asked ends the value: the next request starts it over.
    d.handedOver = n < r->length ? 0 : d.handedOver + n;
    r->length = n;
    return 0;
}

int32_t longPieces(cursor& c, DAMlongDataProcRecord* r)
{
    if (!r || !r->proc || r->column < 0 || size_t(r->column) >= c.described.size() || r->row != 0)
        return failWith(c, "No long value is at that place.");
    resultColumn& d = c.described[size_t(r->column)];
    for (size_t at = 0; at < d.longValue.size(); at += size_t(pieceSize)) {
        size_t n = std::min(d.longValue.size() - at, size_t(pieceSize));
        if (r->proc(d.longValue.data() + at, int32_t(n), 0) != 0)
            return DAMstatusRefused;
    }
    return r->proc(d.longValue.data(), 0, 1) == 0 ? 0 : DAMstatusRefused;
}

}  // namespace cli
