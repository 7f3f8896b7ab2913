// The CLI data access module: the records it keeps and the functions its three files share.
//
// The module reaches SQL servers through the ODBC 3 call interface (unixODBC and a driver). It
// keeps one global context per loaded library (the environment handle and the host's
// procedures), one connection per logon, and one cursor per host session; cursors of one logon
// share its connection and are linked in a list. A cursor walks the states below: a statement
// handle is allocated on demand, prepared, executed, and its result fetched until its end;
// catalog queries put the cursor into states of their own, fetched through the same message.
//
// The host's records are read only within the sizes they give, and the module writes into them
// only where the protocol says so; values the driver needs in its own form (lengths, dates,
// data-at-execution tokens) live in the cursor's own arrays. Every failing call answers -1 and
// leaves the driver's diagnostics for message 9. Nothing is thrown out of sqlmain.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dams/cli/hostservices.h"
#include "sql/damproto.h"

namespace cli {

// ---- statuses the module answers beyond the protocol's own
inline constexpr int32_t statusUnknownKeyword = -8;
inline constexpr int32_t statusScrollEndV8 = -9;  // end of a scrollable cursor on a version 8 server
inline constexpr int32_t versionAnswer = 4;

// ---- host value types and the host's texts of type names
enum hostType : int16_t {
    hostChar = 21, hostBool = 22, hostDate = 23, hostSequence = 24, hostNumber = 25, hostInteger = 26,
    hostBinary = 28
};
enum typeText : int32_t {
    textNullable = 8756, textNotNull = 8757, textCharacter = 8760, textDecimal = 8762, textBoolean = 8763,
    textDate = 8764, textTime = 8765, textBinary = 8768, textTimestamp = 8769, textOther = 8772,
    textTinyInt = 8774, textSmallInt = 8775, textInteger = 8776, textFloat = 8777
};
// The decimal places of a floating number in the host.
inline constexpr int16_t floatingScale = 24;

// ---- the SQL types of the server that ODBC's headers do not name
inline constexpr SQLSMALLINT sqlClob = -99;
inline constexpr SQLSMALLINT sqlBlob = -98;
inline constexpr SQLSMALLINT sqlDbClob = -350;

// ---- sizes
inline constexpr int32_t pieceSize = 32700;      // long values travel in pieces of this size
inline constexpr int32_t varcharLimit = 4000;    // character parameters below this go as VARCHAR
inline constexpr int32_t sessionNameMax = 23;    // characters of a session name
inline constexpr int32_t blobSizeMax = 11;       // characters of the blob size text
inline constexpr int32_t dateFormatMax = 33;     // characters of the date-time format
inline constexpr int32_t errorTextSize = DAM_ERROR_TEXT_SIZE;
inline constexpr const char* versionText = "Windows DB2 UDB V ? ? ?";
inline constexpr const char* defaultBlobSize = "65535";
inline constexpr const char* defaultDateFormat = "y-M-D-H.N.S.s";

// ---- cursor states and bind modes
enum state : int32_t {
    stateNone = 0, stateAllocated = 1, statePrepared = 2, stateDone = 3, stateResult = 4, stateEnd = 5,
    stateTables = 6, stateColumns = 7, stateIndexesAll = 8, stateIndexesUnique = 9, stateIndexesNonUnique = 10
};
enum bindMode : int32_t { bindNone = 0, bindDescribed = 1, bindBound = 2, bindLong = 3 };

// Transaction modes of message 15.
enum transactionMode : int32_t { modeGeneric = 0, modeAutomatic = 1, modeServer = 2 };

struct globalContext {
    SQLHENV environment = SQL_NULL_HENV;
    DAMhostTypeMapFn rebind = nullptr;      // the host sends its type map again
    CLIhostServiceFn hostService = nullptr;  // the host's external-code services (may be null)
    int16_t boundSessions = 0;               // BIND_SESSION commands so far
};

struct connection {
    globalContext* global = nullptr;
    SQLHDBC handle = SQL_NULL_HDBC;
    std::string user;  // the logon's user name in upper case: the schema of catalog queries
    char sessionName[sessionNameMax + 1] = {};
    int16_t boundNumber = 0;
    bool connected = false;
    bool useSchemaNames = false;
    int32_t transactionMode = modeAutomatic;
    char blobSize[blobSizeMax + 1] = {};
    std::unique_ptr<std::string> dateTimeFormat;  // none until DATETIME_FORMAT
    int32_t serverVersion = 0;
    // Whether the server has its own long types; where it has not, long values go as ODBC's
    // LONG VARCHAR and LONG VARBINARY, which every driver takes.
    bool serverClob = false;
    bool serverBlob = false;
};

// What the module knows of a result column beyond the host's record.
struct resultColumn {
    SQLSMALLINT sqlType = 0;
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLUSMALLINT source = 0;  // the column number in the result; 0 when not bound
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
    int32_t element = 0;             // the bytes a value takes in the host's buffer
    bool isLong = false;             // read piece by piece with SQLGetData
    std::vector<SQLLEN> lengths;     // one per row, where the driver writes
    std::string longValue;           // the current row's long value, for message 29
    int32_t handedOver = 0;
};

// A parameter in the driver's form.
struct parameter {
    SQLLEN length = 0;
    SQLPOINTER token = nullptr;   // data at execution: the bind entry's number
    uint8_t data[16] = {};        // dates, times, booleans and small integers converted
};

struct cursor {
    connection* conn = nullptr;
    cursor* next = nullptr;
    cursor* previous = nullptr;
    int32_t state = stateNone;
    int32_t bindMode = bindNone;
    int32_t rowsPerFetch = 1;  // negative: pending, applied at the next describe
    int32_t previousRowsPerFetch = 0;
    int32_t rowCount = 0;
    SQLULEN rowsFetched = 0;
    int16_t columnCount = 0;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    bool scrollable = false;
    int32_t scrollRetryLimit = 0;
    int32_t scrollRetries = 0;
    // The error area.
    int32_t nativeError = 0;
    char sqlState[6] = {};
    std::string message;
    bool ownMessage = false;  // the text is the module's: the driver's diagnostics are not read
    // The result description handed to the host.
    DAMrowSet selectList{};
    std::vector<DAMcolumn> columns;
    std::vector<resultColumn> described;
    std::vector<SQLUSMALLINT> rowStatus;
    std::unique_ptr<std::string> text;  // the prepared text
    std::vector<parameter> parameters;
};

// ---- shared helpers
inline bool succeeded(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }
void resetError(cursor& c);
// Sets the cursor's own error text (not the driver's); the answer is -1.
int32_t failWith(cursor& c, const char* text);
// Copies at most size - 1 bytes and a terminating zero.
void copyText(char* out, size_t size, const std::string& text);

// ---- contexts, logon, transactions, the state record (entry.cpp)
int32_t logoff(cursor& c);

// ---- statements (statements.cpp)
// Allocates the statement handle when the state is 0 and the connection is connected.
bool allocateStatement(cursor& c);
int32_t closeStatement(cursor& c);
int32_t prepare(cursor& c, const DAMprepareRecord* r);
int32_t execute(cursor& c, const DAMrowSet* parameters);
int32_t describe(cursor& c, DAMhostDescribeRowFn proc);
int32_t describeResults(cursor& c, DAMresultsRecord* r);
int32_t fetch(cursor& c, const DAMfetchRecord* r);
int32_t longPiece(cursor& c, DAMlongDataRecord* r);
int32_t longPieces(cursor& c, DAMlongDataProcRecord* r);
// The result column set to one of the catalog layouts (a host record and what the module keeps).
void setColumn(cursor& c, int i, int16_t hostType, int16_t transfer, int32_t element, SQLSMALLINT cType,
               SQLUSMALLINT source);
// Sizes the select list to n columns (the column array reused when large enough).
bool sizeSelectList(cursor& c, int n);

// ---- catalogs, type names and keyword commands (catalog.cpp)
int32_t tables(cursor& c, bool views);
int32_t columnsOf(cursor& c, const char* table);
int32_t indexes(cursor& c, const DAMindexesRecord* r);
int32_t catalogLayout(cursor& c);
int32_t catalogFetch(cursor& c);
int32_t typeName(const cursor* c, const DAMtypeNameRecord* r);
int32_t command(cursor& c, DAMinfoRowRecord* r);
int32_t typeTextOf(SQLSMALLINT sqlType);
// Clears the connection's entry in the shared session block; 0 or -1.
int32_t unbindSession(cursor& c);

}  // namespace cli
