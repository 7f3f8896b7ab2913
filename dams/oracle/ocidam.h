// dams/oracle/ocidam: the OCI data access modules' records and the functions their files share.
//
// One source set builds two modules: ocidam over the newer call interface and, with OCIDAM7
// defined, ocidam7 over the older one (ocilayer.h declares both). The module keeps a global
// context per loaded library, a connection per logon and a cursor per host session; the cursors
// of one logon share its connection and are linked in a list. The workers live in one file each:
// entry.cpp (dispatch and cursors), hostvars.cpp, scanner.cpp, connection.cpp (logon, transactions
// and errors), statements.cpp (inspection, binding, execution), results.cpp (describe, fetch),
// lobs.cpp, catalog.cpp and keywords.cpp; calls.cpp is the one place where the two interfaces
// differ.
//
// The host's records (sql/damproto.h) are read and written only where the protocol says so;
// nothing is thrown out of sqlmain.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dams/oracle/hostcallback.h"
#include "dams/oracle/ocilayer.h"
#include "sql/damproto.h"

namespace oci {

// ---- statuses
inline constexpr int32_t statusOk = 0;
inline constexpr int32_t statusFailed = -1;
inline constexpr int32_t statusNoMemory = -3;
inline constexpr int32_t statusNoMoreRows = -5;
inline constexpr int32_t statusNoStatement = -999;
inline constexpr int32_t versionAnswer = 4;

// ---- the module's texts
#ifdef OCIDAM7
inline constexpr const char* versionText = "Oracle DAM - Oct  5 2005 15:26:11 ";
inline constexpr const char* vendorApiText = "Oracle 7 for NT Pro*C(OCI)";
#else
inline constexpr const char* versionText = "Oracle8 DAM - Nov 11 2005 14:24:31 ";
inline constexpr const char* vendorApiText = "OCI 8.1 for NT Pro*C";
#endif
inline constexpr const char* okText = "Ok";
inline constexpr const char* longInsertText = "Unable to insert to LONG type using ocidam dam.";

// ---- dialects (dbVersion) and transaction modes
enum : int16_t { dialectOracle5 = 1, dialectOracle6 = 2, dialectOracle7 = 7, dialectGateway = 99 };
enum : uint8_t { gatewaySimFlag = 1 };
enum : int16_t { modeGeneric = 0, modeAutomatic = 1, modeServer = 2 };
enum : int16_t { describeAll = 1, describeUser = 2 };
enum : int16_t { kindHost = 0, kindColumnList = 1, kindIndexList = 2 };

// ---- sizes and limits
inline constexpr int32_t defaultBatchSize = 10;
inline constexpr int32_t maxBatchSize = 255;
inline constexpr int32_t defaultPlsqlArraySize = 32512;
inline constexpr int32_t errorTextSize = 1024;
inline constexpr int32_t nameSize = 31;
inline constexpr int32_t userNameSize = 31;
inline constexpr int32_t longPieceSize = 65535;
inline constexpr int32_t lobPieceSize = 32767;
inline constexpr int32_t bigValueLimit = 100000000;
inline constexpr int32_t fetchRoom = 65536;
inline constexpr int32_t maxOutBinds = 19;
inline constexpr int32_t maxBindPoints = 676;
inline constexpr int32_t limitDialect7 = 2000;
inline constexpr int32_t limitOther = 255;
inline constexpr int32_t hostVarNameLimit = 30;
inline constexpr int32_t dateBytes = 7;
inline constexpr int32_t stampBytes = 12;

// The message that reopens a cursor for a new statement: the protocol keeps its code free (the
// host never sends it), and these modules still answer it.
inline constexpr int32_t eDAMmsgOpenCursor = 2;

// ---- host value types (ffttype) and the host's texts of type names
enum : int16_t {
    hostChar = 21, hostBool = 22, hostDate = 23, hostSequence = 24, hostNumber = 25, hostInteger = 26,
    hostPicture = 27, hostBinary = 28, hostList = 29, hostObject = 37
};
enum : int32_t {
    textNullable = 8756, textNotNull = 8757, textCharacter = 8760, textNumber = 8762, textLongRaw = 8767,
    textRaw = 8768, textDate = 8769, textLong = 8770, textFloat = 8777
};
inline constexpr int16_t floatingScale = 24;

// ---- the records
struct DAMsqlScanner {
    char* keywords[35] = {};
    char* text = nullptr;
    uint16_t position = 0;
    char extraIdentChar = 0;
    uint16_t lastToken = 0;
    uint16_t initialised = 0;
};

struct DAMhostVar {
    DAMhostVar* next = nullptr;
    char name[hostVarNameLimit] = {};
    char bindName[hostVarNameLimit + 2] = {};
    int16_t fieldRef = -1;
    uint16_t oracleType = 0;
    int16_t externalType = 0;
    std::vector<int16_t> indicators;
    int32_t valueSize = 0;
    std::vector<uint8_t> values;  // elementCount elements of valueSize + 1 bytes
    int16_t listRef = 0;
    int32_t elementCount = 1;
    std::vector<uint16_t> lengths;
    std::vector<uint16_t> returnCodes;
    uint32_t maxElements = 0;
    uint32_t currentElements = 0;
};

struct DAMglobalContext {
    DAMhostCallbackFn hostCallback = nullptr;
    DAMhostTypeMapFn rebindProcedure = nullptr;
};

struct DAMcursor;

struct DAMconnection {
    uint8_t loggedOn = 0;
    DAMcursor* firstCursor = nullptr;
    ociEnv* envHandle = nullptr;
    ociErr* errorHandle = nullptr;
    ociSvc* serviceContext = nullptr;
    ociLogonArea v7LogonArea{};
    uint8_t v7HostArea[256] = {};
    int16_t dbVersion = dialectOracle7;
    uint8_t dbFlags = 0;
    int16_t transactionMode = modeAutomatic;
    uint8_t commitOnSuccess = 0;
    uint8_t transactionPending = 0;
    uint8_t nullAsEmpty = 0;
    uint8_t nullAsEmptyExceptDate = 0;
    uint8_t trailingSpaces = 0;
    char userName[userNameSize + 1] = {};
    uint8_t defaultDate[dateBytes] = {120, 100, 1, 1, 1, 1, 1};
};

// A table of a FOR UPDATE query and its alias.
struct bindPair {
    std::string table, alias;
};
// The ROWID of a table of a FOR UPDATE query.
struct rowidRecord {
    std::string placeholder;  // "ROWID" and two hexadecimal digits
    char rowid[32] = {};
};
// A large value written after execution.
struct lobRecord {
    uint8_t isUpdate = 0;
    int16_t itemIndex = 0;
    std::string tableName, columnName, condition, placeholder;
    int16_t lobType = 0;
    std::string data;
    struct conditionBind {
        std::string name, value;
        int32_t size = 0;
        uint16_t type = 0;
    };
    std::vector<conditionBind> conditionBinds;
    ociLob* locator = nullptr;
};
struct returningBind {
    int16_t outIndex = 0;
    std::string placeholder, column;
    uint16_t externalType = 0;
};
struct bfileValue {
    int16_t item = 0;  // item number + 1
    std::string column;
    ociLob* locator = nullptr;
};
// What the module keeps of a result column beyond the host's record.
struct columnInfo {
    std::string name;
    std::vector<uint16_t> returnedLengths;
    std::vector<uint16_t> returnCodes;
    int16_t precision = 0;
    int16_t describedType = 0;
    std::vector<ociLob*> locators;
    // The buffers of a column the host does not see (the ROWIDs of a FOR UPDATE query).
    std::vector<uint8_t> hiddenData;
    std::vector<int16_t> hiddenIndicators;
};

struct DAMcursor {
    int16_t fetchState = -1;
    int32_t rowsInBatch = 0;
    DAMconnection* connection = nullptr;
    DAMcursor* next = nullptr;
    DAMcursor* previous = nullptr;
    DAMrowSet* selectList = nullptr;
    std::vector<DAMcolumn> selectColumns;  // the column array behind selectList
    std::vector<columnInfo> columnInfos;
    uint16_t described = 0;
    uint16_t returnsRows = 0, isBlock = 0, isTrigger = 0;
    uint16_t selectPending = 0;
    int16_t statementNumber = 0;
    int16_t placeholderBase = 0;
    int16_t placeholderCount = -1;
    uint16_t executed = 0;
    uint16_t moreStatements = 0;
    uint32_t sourceOffset = 0;
    std::string sourceText, sentText;
    int16_t hiddenColumns = 0;
    uint16_t rowidAppended = 0;
    std::vector<rowidRecord> rowidList;
    uint8_t currentOfBind = 0, hasReturningBinds = 0;
    std::string currentOfRowid;  // the ROWID text a CURRENT OF statement binds
    std::vector<returningBind> returningBinds;
    std::vector<bfileValue> bfileValues;
    std::string lobColumnNames;  // the spare buffer: the LOB columns an INSERT names, ";" between
    // The column each bind mark of an INSERT's values goes to when it is a LOB column, by the
    // mark's number from 1 (empty: no LOB column), so that a long value bound for a column that
    // is no LOB is never taken for one.
    std::vector<std::string> lobColumnOfMark;
    std::string returningClause;
    uint8_t needData = 0;
    uint8_t lobBindMode = 0;
    std::vector<lobRecord> lobLocators;  // newest first
    std::vector<bindPair> bindPairs;
    int16_t bindPairCount = 0;
    uint8_t statementOpen = 0;
    uint8_t isCatalog = 0;
    int16_t statementKind = kindHost;
    int32_t errorCode = 0;
    int16_t columnCount = 0;
    uint32_t rowCount = 0;
    ociStmt* statementHandle = nullptr;
    ociDefine* defineHandle = nullptr;
    uint8_t nameOwned = 0;
    ociCursorArea v7CursorArea{};
    int32_t batchSize = defaultBatchSize;
    int32_t rowsPerFetch = defaultBatchSize;
    DAMsqlScanner scanner;
    DAMhostCallbackFn hostCallback = nullptr;
    DAMhostVar* hostVars = nullptr;
    char name[nameSize + 1] = {};
    std::string errorText;
    int16_t describeTables = describeUser;
    std::vector<uint8_t> pieceBuffer;
    uint32_t pieceLength = 0;
    int32_t plsqlArraySize = defaultPlsqlArraySize;
    int32_t warningCode = 0;
    std::string warningText;
    DAMglobalContext* global = nullptr;
    // The temporary buffers of one execution (collected long values).
    std::vector<std::vector<uint8_t>> executeBuffers;
};

// ---- entry.cpp: cursors
int32_t reopenCursor(DAMcursor& c);
void closeStatement(DAMcursor& c);
void settlePending(DAMcursor& c, int32_t* status);

// ---- calls.cpp: the call interface (the two interfaces differ only here)
bool newConnection(DAMconnection& conn);
void freeConnection(DAMconnection& conn);
int32_t callLogon(DAMcursor& c, const char* connect, const char* user, const char* password);
void callLogoff(DAMconnection& conn);
bool callCommit(DAMcursor& c);
bool callRollback(DAMcursor& c);
void callTransactionMode(DAMcursor& c, int16_t mode);
bool openStatementHandle(DAMcursor& c);
void freeStatementHandle(DAMcursor& c);
bool callPrepare(DAMcursor& c, const std::string& text);
bool callBind(DAMcursor& c, const char* placeholder, void* value, int32_t size, uint16_t type, int16_t* indicator,
              uint16_t* lengths = nullptr, uint16_t* returnCodes = nullptr, uint32_t maxElements = 0,
              uint32_t* currentElements = nullptr, ociBind** handle = nullptr);
bool callExecute(DAMcursor& c, uint32_t iterations, bool describeOnly = false);
// Describes column position: false when there is none (error 24334 or 1007, not recorded).
bool describeColumn(DAMcursor& c, uint32_t position, uint16_t& type, int32_t& size, std::string& name,
                        int16_t& precision, int16_t& scale, bool& ended);
bool callDefine(DAMcursor& c, uint32_t position, void* buffer, int32_t size, uint16_t type, int16_t* indicators,
                uint16_t* lengths, uint16_t* codes, bool dynamic);
int32_t callFetch(DAMcursor& c, uint32_t rows);
uint32_t callRowCount(DAMcursor& c);
// A query of the module's own on a statement of its own: the first column of every row as text
// (at most width bytes each); false with the error in the cursor.
bool callQueryTexts(DAMcursor& c, const std::string& sql, std::vector<std::string>& out, int32_t width);
// The columns of a query of the module's own: their names and described types.
struct describedColumn {
    std::string name;
    uint16_t type = 0;
};
bool callDescribeQuery(DAMcursor& c, const std::string& sql, std::vector<describedColumn>& out);
// Records the result of a call of the newer interface (or the return code of the older one).
void recordResult(DAMcursor& c, int32_t result);
// Sets one of the module's own error numbers with the client library's text for it.
void setOwnError(DAMcursor& c, int32_t number);
void clearError(DAMcursor& c);
// The errors a fetch or an execution leaves that the module does not report.
bool isQuietError(int32_t code, bool rowidAppended, bool v7);

// ---- connection.cpp
int32_t DAMlogon(DAMcursor& c, const DAMlogonRecord* r);
int32_t DAMlogoff(DAMcursor& c);
int32_t DAMcommit(DAMcursor& c);
int32_t DAMrollback(DAMcursor& c);
int32_t DAMsetTransactionMode(DAMcursor& c, int16_t mode);
int32_t DAMgetError(DAMcursor& c, DAMstatusRecord* r);

// ---- hostvars.cpp
int32_t describeHostVar(DAMcursor& c, const std::string& name, const std::string& sizeText, int16_t& externalType,
                        uint16_t& oracleType, int32_t& size, int16_t& fieldRef, bool& arrayAllowed);
int32_t addHostVar(DAMcursor& c, const std::string& name, int32_t size, int16_t externalType, uint16_t oracleType,
                   int16_t fieldRef, int16_t listRef, int32_t arraySize);
int32_t copyOutHostVars(DAMcursor& c);
void freeHostVars(DAMcursor& c);
bool readStripSpaces(DAMhostCallbackFn callback);

// ---- scanner.cpp (token codes and the record's operations)
enum : uint16_t {
    tokEnd = 1000, tokString = 1001, tokIdentifier = 1004, tokComment = 1005, tokOther = 1006, tokHostVar = 1007,
    tokColonDigits = 1008, tokHostVarPart = 1009, tokSubscript = 1010, tokField = 1011, tokParenFirst = 1012,
    tokOpenString = 2000, tokOpenComment = 2002, tokBadHostVar = 2003
};
enum : uint16_t {
    kwSelect = 1, kwBindMark = 2, kwDeclare = 3, kwProcedure = 4, kwFunction = 5, kwSemicolon = 6, kwBegin = 9,
    kwEnd = 10, kwIf = 11, kwLoop = 12, kwUpdate = 13, kwDelete = 14, kwCurrent = 15, kwOf = 16, kwStar = 17,
    kwAll = 18, kwDistinct = 19, kwFor = 20, kwInsert = 21, kwFrom = 22, kwComma = 23, kwOr = 24, kwReplace = 25,
    kwTrigger = 26, kwPackage = 27, kwCreate = 28, kwWhere = 29, kwOrder = 30, kwHaving = 31, kwGroup = 32,
    kwConnect = 33, kwGrant = 34, keywordSlots = 35
};
enum : int32_t {
    scanSlotTaken = 3650, scanNoMemory = 3651, scanNoTarget = 3652, scanNoAppendTarget = 3653, scanNothingToFree = 3654
};
void initialise(DAMsqlScanner& s);
int32_t loadKeywords(DAMsqlScanner& s);
int32_t setKeyword(DAMsqlScanner& s, int slot, const char* text);
int32_t setText(DAMsqlScanner& s, const char* text);
void setExtraIdentChar(DAMsqlScanner& s, char ch);
uint16_t nextToken(DAMsqlScanner& s, uint16_t& start, uint16_t& end, bool advance);
void release(DAMsqlScanner& s);

// ---- statements.cpp
int32_t DAMprepare(DAMcursor& c, const DAMprepareRecord* r);
int32_t DAMexecute(DAMcursor& c, const DAMrowSet* items);
int32_t prepareStatement(DAMcursor& c, std::string text);
// The placeholder of a bind point: ":X" and two letters.
std::string placeholderName(int number);

// ---- results.cpp
int32_t DAMdescribeResults(DAMcursor& c, DAMresultsRecord* r);
int32_t buildSelectList(DAMcursor& c);
int32_t DAMfetch(DAMcursor& c, const DAMfetchRecord* r);
int32_t DAMdescribe(DAMcursor& c, DAMhostDescribeRowFn proc);
int32_t DAMprepareBind(DAMcursor& c, const DAMtypeMapRecord* r);
void freeSelectList(DAMcursor& c);

// ---- lobs.cpp
int32_t DAMreadPieces(DAMcursor& c, const DAMlongDataProcRecord* r);
int32_t prepareLobInsert(DAMcursor& c, const std::string& statement);
int32_t prepareLobUpdate(DAMcursor& c, const std::string& statement, const std::string& table);
int32_t bindTemporaryLob(DAMcursor& c, const std::string& placeholder, int16_t lobType, const uint8_t* data,
                         int32_t length, int itemNumber);
int32_t bindReturningBinds(DAMcursor& c);
int32_t writeLobValues(DAMcursor& c);
void freeLobRecords(DAMcursor& c);
void freeReturningBinds(DAMcursor& c);
void freeBfileValues(DAMcursor& c);
// Starts a LONG fetch that answered need-data: the piece buffer and its first piece.
int32_t startLongPiece(DAMcursor& c);

// ---- catalog.cpp
int32_t DAMgetTables(DAMcursor& c);
int32_t DAMgetViews(DAMcursor& c);
int32_t DAMgetColumns(DAMcursor& c, const char* table);
int32_t DAMgetIndexes(DAMcursor& c, const DAMindexesRecord* r);
// Rewrites the fetched rows of the column list into the host's text numbers.
void convertColumnList(DAMcursor& c);

// ---- keywords.cpp
int32_t DAMgetTypeName(DAMcursor& c, const DAMtypeNameRecord* r);
int32_t DAMgetInfoRow(DAMcursor& c, DAMinfoRowRecord* r);
int32_t DAMcommand(DAMcursor& c, DAMinfoRowRecord* r);

// ---- small helpers
std::string upperText(std::string s);
std::string trimText(const std::string& s);
inline int32_t limitOf(const DAMconnection& conn) { return conn.dbVersion == dialectOracle7 ? limitDialect7 : limitOther; }

}  // namespace oci
